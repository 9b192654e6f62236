// The reading of rule-function arguments and the call of a rule function of
// the module MAIN, shared by the families of rule functions.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "gui/app.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

// Converts between the engine's argument and result values and the program's C++ types for the
// rule functions. Readers fetch an argument by its position, check its type tag and fall back to a
// neutral value when the type does not fit; writers store the value in the engine before handing
// it back. Text printed to the engine's router is followed by a flush.
std::string LexemeArgument(void* environment, int position)
{
    DATA_OBJECT value;
    EnvRtnUnknown(environment, position, &value);
    if (GetType(value) != STRING && GetType(value) != SYMBOL)
        return {};
    return DOToString(value);
}

// On false `number` is left untouched, so a caller may preset it.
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
    assert(AppOnGuiThread());
    // The engine looks the function name up from the current module, so MAIN is selected first; it
    // stays current after the call.
    if (void* mainModule = EnvFindDefmodule(environment, "MAIN"))
        EnvSetCurrentModule(environment, mainModule);
    DATA_OBJECT result;
    EnvFunctionCall(environment, name, arguments, &result);
    FlushClipsOutput();
}

int IntArgument(void* environment, int position)
{
    DATA_OBJECT value;
    EnvRtnUnknown(environment, position, &value);
    if (GetType(value) == INTEGER) {
        const long long number = DOToLong(value);
        // The engine's integers are 64 bits wide: 3000000000 becomes INT_MAX instead of wrapping.
        return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
    }
    if (GetType(value) == FLOAT) {
        const double number = DOToDouble(value);
        // NaN passes through clamp unchanged, and casting it to int is undefined.
        if (std::isnan(number))
            return 0;
        // Clamping precedes the cast, which then drops the fraction: 2.9 gives 2, -2.9 gives -2.
        return static_cast<int>(std::clamp(number, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    return 0;
}

double DoubleArgument(void* environment, int position, double fallback)
{
    double number = fallback;
    return NumberArgument(environment, position, number) ? number : fallback;
}

// Returns null after a warning unless the argument is an external address that the liveness check
// accepts for `type`.
Handle ItemArgument(void* environment, int position, int type, const char* function)
{
    DATA_OBJECT value;
    EnvRtnUnknown(environment, position, &value);
    void* address = GetType(value) == EXTERNAL_ADDRESS ? DOToExternalAddress(value) : nullptr;
    if (IsLiveItemOfType(address, type))
        return static_cast<Handle>(address);
    std::string text = std::string(function) + ": argument " + std::to_string(position);
    // A live item here failed only on its type, so the warning can name the type wanted.
    if (type >= 0 && IsLiveItemOfType(address))
        text += " is not an item of type " + std::to_string(type);
    else
        text += " is not a live item";
    WarnRuleFunction(environment, text);
    return nullptr;
}

int TypeArgument(void* environment, int position)
{
    const int type = IntArgument(environment, position);
    return type >= 0 && type < ITEM_TYPE_COUNT ? type : -1;
}

void WarnRuleFunction(void* environment, const std::string& text)
{
    EnvPrintRouter(environment, WWARNING, "[KORVAN] ");
    EnvPrintRouter(environment, WWARNING, text.c_str());
    EnvPrintRouter(environment, WWARNING, "\n");
    FlushClipsOutput();
}

void ReturnItem(void* environment, DATA_OBJECT* result, Handle item)
{
    SetpType(result, EXTERNAL_ADDRESS);
    SetpValue(result, EnvAddExternalAddress(environment, item, 0));
}

void ReturnFloats(void* environment, DATA_OBJECT* result, const double* values, int count)
{
    void* list = EnvCreateMultifield(environment, count);
    // Multifield positions count from 1, the C array from 0.
    for (int i = 0; i < count; ++i) {
        SetMFType(list, i + 1, FLOAT);
        SetMFValue(list, i + 1, EnvAddDouble(environment, values[i]));
    }
    SetpType(result, MULTIFIELD);
    SetpValue(result, list);
    SetpDOBegin(result, 1);
    // With a count of 0 the end lies before the beginning, which the engine reads as an empty
    // multifield.
    SetpDOEnd(result, count);
}

void* ReturnText(void* environment, const char* text)
{
    return EnvAddSymbol(environment, text ? text : "(NULL)");
}
