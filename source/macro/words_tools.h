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

// The carpet plot of the options item's specification into the double store;
// the curve labels also go into the string store, one per curve in row order,
// so that a line plot of the store that follows shows them in its legend.
inline int RunCarpetPlotWord(MacroContext*)
{
    CarpetPlotCalcResult();
    FreeStringStore();
    const std::vector<std::string>& labels = MacroSelectionList();
    for (size_t i = 0; i < labels.size(); ++i)
        MacroStoreString(labels[i].c_str(), static_cast<int>(i));
    return 0;
}
