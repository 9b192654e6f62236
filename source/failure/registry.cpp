// The failure-criterion registry: built-in and external criteria by position.
#include "failure/failure.h"

// provisional: the registry is not built yet; no criteria, nothing assigned.
FailureCriterion* GetFailureCriteria() { return nullptr; }

int FindFailureCriterion(const char*, uint32_t) { return -1; }

void LamAssignFailureFuncs() {}
