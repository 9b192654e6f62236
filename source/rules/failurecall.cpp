// The rule-engine call of an external failure criterion defined by a rule
// file.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "failure/failure.h"

void CallFailureCriterionRule(int index)
{
    void* environment = GetClipsEnvironment();
    if (environment == nullptr || !IsFailureCriterionIndex(index))
        return;
    const FailureCriterion& entry = GetFailureCriteria()[index];
    if (entry.code == nullptr)
        return;
    CallMainRuleFunction(environment, "failure-criterion", entry.code);
}
