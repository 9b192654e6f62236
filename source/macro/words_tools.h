// The statement words that run a rule-engine analysis tool (the laminate
// design and sensitivity tools): each takes no arguments, runs its tool to the
// end, ignores the tool's result and lets the macro run go on.
#pragma once

#include "macro/macro.h"
#include "rules/rules.h"

template <long long (*Launcher)()>
int RunToolWord(MacroContext*)
{
    Launcher();
    return 0;
}
