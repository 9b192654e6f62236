# A Python batch script: run it with ./run.sh -b examples/quickstart.py
# What it prints goes into batch_log.txt, line by line.
import korvan

print("Korvan", korvan.KorvanVersion())
print("An undefined value is stored as DBL_MAX =", korvan.DBL_MAX)
