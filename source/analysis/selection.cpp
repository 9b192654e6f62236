// The shared selection lists of the analysis specification dialogs.
#include "analysis/analysis.h"

AnalysisSelectionLists AnalysisSelection = {};

Array* EnsureSelectionList(Array** cell)
{
    if (*cell == nullptr)
        *cell = CreateArray(0, SK_HND_TBL);
    return *cell;
}
