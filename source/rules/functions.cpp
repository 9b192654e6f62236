// The table of the program's rule functions and their registration in the
// engine environment.
#include "rules/rules.h"
#include "rules/rules_internal.h"

namespace {

// One rule function: the name rules call it by, the engine's return-type code
// ('v' none, 'i' integer, 'd' float, 's' string, 'm' multifield, 'u' any), the
// implementing function, its name as a text (the engine shows it in listings)
// and the argument restriction in the engine's format (minimum and maximum
// count, then the default argument type and the types of arguments 1, 2, ...),
// or null for none.
struct ClipsFunction {
    const char* name;
    char returnType;
    int (*function)(void* environment);
    const char* functionName;
    const char* restriction;
};

// Closed by a row with a null name. The families of rule functions add their
// rows here.
constexpr ClipsFunction ClipsFunctionTable[] = {
    {nullptr, 0, nullptr, nullptr, nullptr},
};

} // namespace

void RegisterClipsFunctions()
{
    void* environment = GetClipsEnvironment();
    if (!environment)
        return;
    for (const ClipsFunction* row = ClipsFunctionTable; row->name; ++row) {
        const bool restricted = row->restriction && row->restriction[0] && row->restriction[1];
        EnvDefineFunction2(environment, row->name, row->returnType, row->function,
                           row->functionName, restricted ? row->restriction : nullptr);
    }
}
