// The rule-engine call of an external failure criterion defined by a rule
// file.
//
// provisional: rule files cannot define failure criteria yet; nothing is
// called.
#include "rules/rules.h"

void CallFailureCriterionRule(int) {}
