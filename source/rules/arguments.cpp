// The reading of rule-function arguments and the call of a rule function of
// the module MAIN, shared by the families of rule functions.
#include "rules/rules.h"
#include "rules/rules_internal.h"

std::string LexemeArgument(void* environment, int position)
{
    DATA_OBJECT value;
    EnvRtnUnknown(environment, position, &value);
    if (GetType(value) != STRING && GetType(value) != SYMBOL)
        return {};
    return DOToString(value);
}

bool NumberArgument(void* environment, int position, double& number)
{
    DATA_OBJECT value;
    EnvRtnUnknown(environment, position, &value);
    if (GetType(value) == FLOAT)
        number = DOToDouble(value);
    else if (GetType(value) == INTEGER)
        number = static_cast<double>(DOToLong(value));
    else
        return false;
    return true;
}

void CallMainRuleFunction(void* environment, const char* name, const char* arguments)
{
    if (void* mainModule = EnvFindDefmodule(environment, "MAIN"))
        EnvSetCurrentModule(environment, mainModule);
    DATA_OBJECT result;
    EnvFunctionCall(environment, name, arguments, &result);
    FlushClipsOutput();
}
