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

// ---------------------------------------------------------------------------
// Shared selection lists (selection.cpp) and the case environment
// (environment.cpp)
// ---------------------------------------------------------------------------

struct Array;

// The shared selection lists of the analysis specification dialogs: one handle
// Array of selected items per kind of object (beams and beam loads share one),
// the fraction and directionality values of the micromechanics analysis
// (double Arrays, percent) and the value list (double Array; its first value
// is the angle theta of a carpet plot). A list is null until the analysis
// set-up first needs it; the store's GetTypeSelectionList reads the per-type
// lists.
// provisional: the lists are only declared here; the analysis set-up that
// creates, fills, clears and frees them, and the pre-run copies of the item,
// load and ply lists with SaveAnalysisSelection and RestoreAnalysisSelection,
// come with the analysis specification dialogs.
struct AnalysisSelectionLists {
    Array* fibers;
    Array* matrices;
    Array* joints;
    Array* jointLoads;
    Array* mechanicalJoints;
    Array* plies;
    Array* laminates;
    Array* loadings;
    Array* beams; // beams and beam loads
    Array* plates;
    Array* plateLoads;
    Array* crossSections;
    Array* feImports;
    Array* fractions;
    Array* directionalities;
    Array* values;
};
extern AnalysisSelectionLists AnalysisSelection;

// Returns 1 when the current case's VRC_Env_Temp_top differs from
// VRC_Env_Temp_bottom or VRC_Env_Moist_top from VRC_Env_Moist_bottom (exact
// comparison; two undefined values are equal), else 0. Without a current case
// every value reads as 0, so the answer is 0.
int IsEnvironmentDistributed();

// ---------------------------------------------------------------------------
// The failure-criterion texts of the options (failureparams.cpp)
// ---------------------------------------------------------------------------

// 1 when a ply class of the current options item uses the criterion
// (registry index): VRG_FFuncNUD, or any element of VRG_FailureFunctionsI in
// a multiple-criteria run for unidirectional plies (VRG_MultiFFPlyType 1);
// VRG_FFuncN, or the list in a run for the other reinforced plies (12);
// VRG_FFuncNC, VRG_FFuncNH, VRG_FFuncNCH, VRG_FFuncNADH. 0 otherwise and
// without an options item.
int IsFailureCriterionInUse(int criterion);

// Rewrites the options item's failure-criterion description texts (nothing
// without an options item). VRG_FailureFuncDesc: "Multiple" or
// VRG_FailureFuncUD, "; Multiple" or "; " and the registry name of VRG_FFuncN
// ("(NULL)" when unknown), then "; " and VRG_FailureFuncH, VRG_FailureFuncCH,
// VRG_FailureFuncC, VRG_FailureFuncADH. VRG_FailureFuncCritDesc: the Puck
// parameters of carbon and other plies when Puck 2D or 3D is in use, and
// "Tsai-Wu F_12*=%.6g" when Tsai-Wu is, joined by ";"; empty when neither is.
void FormatFailureParamsText();

// ---------------------------------------------------------------------------
// Evaluation objects for a through-thickness environment (analysisobject.cpp)
// ---------------------------------------------------------------------------
