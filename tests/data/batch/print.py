# Prints a plain line, a line built from two parts, and a line with a per-cent sign.
print("first line")
print("a", 1)
print("100% done")
