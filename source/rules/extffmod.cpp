// The extension rule file extffmod.clp, which defines external failure
// criteria and extension values and leads on to the micromechanical models.
#include "rules/rules.h"
#include "rules/rules_internal.h"

int InitExtendedFailureModes()
{
    void* environment = GetClipsEnvironment();
    if (environment == nullptr || !LoadFromClipsPath("extffmod.clp"))
        return 0;
    DATA_OBJECT result;
    EnvFunctionCall(environment, "init-ffmode-ext", "", &result);
    EnvFunctionCall(environment, "init-extended-data-ffunc", "", &result);
    FlushClipsOutput();
    return InitMicromechanicsExtension();
}
