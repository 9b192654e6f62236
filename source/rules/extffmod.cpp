// The external failure criteria that the rule file extffmod.clp defines.
#include "rules/rules.h"

// provisional: without def-failure-function no rule file can define a
// criterion yet; nothing is loaded.
void InitExtendedFailureModes() {}
