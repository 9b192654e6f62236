// The rule-file half of the batch command `include`: load a rule file, reset
// the engine and call one of its functions with the command's arguments.
#include "rules/rules.h"
#include "rules/rules_internal.h"

int IncludeClipsFile(const std::vector<std::string>& arguments, const char* fileName)
{
    std::string joined;
    for (size_t i = 1; i < arguments.size(); ++i)
        joined += arguments[i] + ' ';
    const int loaded = LoadClipsFile(fileName);
    void* environment = GetClipsEnvironment();
    if (!environment || arguments.empty() || loaded != 1)
        return 0;
    EnvReset(environment);
    DATA_OBJECT result;
    const int failed = EnvFunctionCall(environment, arguments[0].c_str(), joined.c_str(), &result);
    FlushClipsOutput();
    return failed ? 0 : 1;
}
