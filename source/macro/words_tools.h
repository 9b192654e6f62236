// The statement words that run a rule-engine analysis tool (the laminate
// design, sensitivity and envelope tools): each takes no arguments, runs its tool to the
// end, ignores the tool's result and lets the macro run go on.
#pragma once

#include "analysis/analysis.h"
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "rules/rules.h"

template <long long (*Launcher)()>
int RunToolWord(MacroContext*)
{
    Launcher();
    return 0;
}

// The carpet plot of the options item's specification into the double store.
inline int RunCarpetPlotWord(MacroContext*)
{
    CarpetPlotCalcResult();
    return 0;
}
