// The extension rule file extffmod.clp, which defines external failure
// criteria and extension values and leads on to the micromechanical models.
#include "rules/rules.h"
#include "rules/rules_internal.h"

int InitExtendedFailureModes()
{
    void* environment = GetClipsEnvironment();
    if (environment == nullptr || !LoadFromClipsPath("extffmod.clp"))
        return 0;
    CallMainRuleFunction(environment, "init-ffmode-ext", "");
    CallMainRuleFunction(environment, "init-extended-data-ffunc", "");
    return InitMicromechanicsExtension();
}
