import korvan as k
for m, o in (("parts.kmf", "out.txt"), ("missing.kmf", "x.txt"), ("parts.kmf", "nowhere/o.txt")):
    try:
        k.RunMacro(m, o)
    except k.error as e:
        print(e)
c = k.GetCase()
print(hasattr(c, "Nonsense"), getattr(c, "Name", None), len(dir(c)) > 0)
