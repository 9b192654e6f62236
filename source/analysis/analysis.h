// Analysis set-up and run control: the state of the one long analysis run, its
// cancel flag and its progress texts.
//
// This is the public header of source/analysis: it declares what other folders
// may call.
#pragma once

#include <atomic>

// The state of the long analysis run. One run exists at a time. Its worker
// thread writes every field except `cancel`, which only CancelAnalysisRun on the
// GUI thread sets; the fields that both threads touch while the run goes on are
// atomic.
struct AnalysisRun {
    void* dialog;                   // the run's progress dialog; null when the run has none
    int runKind;                    // 1 to 14
    int progressLabelId;            // control id of the dialog's progress label
    int solverResult;               // result of the run's solver
    std::atomic<int> running;       // 1 while the worker runs
    std::atomic<int> cancel;        // 1 once the user asked to cancel the run
    std::atomic<int> progressCalls; // ShowAnalysisProgress calls since the run was set
};
extern AnalysisRun AnalysisRunState;

// Prepares AnalysisRunState for a new run: stores the dialog (null for none), the
// run kind and the progress label id, and clears the solver result, the running
// flag, the cancel flag and the progress-call counter.
void SetAnalysisRunState(void* dialog, int runKind, int progressLabelId);

// Asks the running analysis to stop: sets the cancel flag, which the solvers poll
// and honour at their next check. Called on the GUI thread.
// provisional: the progress label does not yet show "Analysis canceled, waiting
// for analysis to stop." and the dialog's buttons are not disabled (no GUI yet).
void CancelAnalysisRun();

// Reports a progress text of the running analysis. Does nothing in a pure batch
// run (RunMode exactly RUN_BATCH); otherwise counts the call in
// AnalysisRunState.progressCalls. Callable from the worker thread.
// provisional: the text is shown nowhere yet; the dialog's progress label (with
// the growing row of dots and the cancel text) comes with the GUI.
void ShowAnalysisProgress(const char* text);
