// The shared selection lists of the analysis specification dialogs.
#include "analysis/analysis.h"

AnalysisSelectionLists AnalysisSelection = {};
