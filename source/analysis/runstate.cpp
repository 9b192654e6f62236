// The state of the long analysis run: set-up, cancel request and progress texts.
#include "analysis/analysis.h"

#include "startup/startup.h"

AnalysisRun AnalysisRunState = {};

void SetAnalysisRunState(void* dialog, int runKind, int progressLabelId)
{
    AnalysisRunState.dialog = dialog;
    AnalysisRunState.runKind = runKind;
    AnalysisRunState.progressLabelId = progressLabelId;
    AnalysisRunState.solverResult = 0;
    AnalysisRunState.running.store(0);
    AnalysisRunState.cancel.store(0);
    AnalysisRunState.progressCalls.store(0);
}

void CancelAnalysisRun()
{
    AnalysisRunState.cancel.store(1);
}

void ShowAnalysisProgress(const char* text)
{
    if (RunMode == RUN_BATCH) {
        return;
    }
    AnalysisRunState.progressCalls.fetch_add(1, std::memory_order_relaxed);
}
