# Prints one line and then fails.
print("before the failure")
raise ValueError("batch script failed on purpose")
