// The state of the one long analysis run: its solver step by run kind, the
// "in progress" title and disabled controls of its dialog, the progress texts
// and the cancel request. A run on a worker thread reaches its dialog only
// through posted messages; the dialog applies them on the GUI thread.
#include "analysis/analysis.h"

#include "failure/failure.h"
#include "feexchange/feexchange.h"
#include "fes/fes.h"
#include "gui/app.h"
#include "joint/joint.h"
#include "startup/startup.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>

AnalysisRun AnalysisRunState = {};

namespace {

// The probabilistic runs (kinds 12 to 14: properties, load response,
// strength) on the current probabilistic analysis item.
int RunProbabilistic(int runKind)
{
    ProbAnalysisContext* context = ProbCreateContext();
    if (context == nullptr)
        return 0;
    int itemKind = 0;
    if (ProbReadAnalysisItem(context, &itemKind) == nullptr) {
        ProbFreeContext(context);
        return 0;
    }
    return ProbAnalysisRun(context, runKind - 12);
}

int RunFes(int)
{
    return RunFesAnalysis();
}

int RunFePostProcessingStep(int)
{
    return RunFePostProcessing();
}

int RunBondedJoint(int runKind)
{
    return runKind == 8 ? RunBondedJointLoadResponse() : RunBondedJointFailure();
}

int RunMechJoint(int)
{
    return RunMechJointAnalysis();
}

// What label 100 shows when the title is restored.
enum LabelAfterRun : int { LABEL_KEEP, LABEL_BLANK, LABEL_OPTIONS_MODE4, LABEL_LAMINATE_OPTIONS };

constexpr int MaxControls = 16;

// One run kind: its "in progress" title and the controls disabled at the
// start; whether this file restores the dialog at the end, with the
// specification title, the controls enabled again and the label text.
struct RunKindRow {
    int kind;
    const char* progressTitle;
    int disabled[MaxControls]; // ended by 0
    bool restoredHere;
    const char* specTitle;
    int enabled[MaxControls];  // ended by 0
    LabelAfterRun labelAtStart;
    LabelAfterRun labelAtEnd;
    bool enable357AtEnd;
};

const RunKindRow RunKindTable[] = {
    {1, "FE post-processing - analysis in progress", {491, 918, 111, 357}, false,
     "FE post-processing - analysis specification", {491, 918, 111, 149, 357}, LABEL_KEEP, LABEL_KEEP, false},
    {2, "Laminate free edge - analysis in progress", {107, 350, 351, 111}, true,
     "Laminate free edge - analysis specification", {107, 350, 351, 111, 112}, LABEL_KEEP, LABEL_KEEP, false},
    {3, "Plate under transverse load - analysis in progress", {357, 111, 1001, 713, 488, 347, 901}, false,
     "Plate under transverse load - analysis specification", {111, 149, 1001, 713, 488, 347, 901}, LABEL_KEEP,
     LABEL_BLANK, false},
    {4, "Plate under transverse load - analysis in progress", {357, 111, 1001, 713, 488, 347, 901}, false,
     "Plate under transverse load - analysis specification", {111, 149, 1001, 713, 488, 347, 901}, LABEL_KEEP,
     LABEL_OPTIONS_MODE4, true},
    {5, "Plate under in-plane load - analysis in progress", {357, 111, 1001, 713, 488, 347, 901}, true,
     "Plate under in-plane load - analysis specification", {357, 111, 149, 1001, 713, 488, 347, 901}, LABEL_BLANK,
     LABEL_KEEP, false},
    {6, "Plate under in-plane load - analysis in progress", {357, 111, 1001, 713, 488, 347, 901}, true,
     "Plate under in-plane load - analysis specification", {357, 111, 149, 1001, 713, 488, 347, 901},
     LABEL_OPTIONS_MODE4, LABEL_KEEP, false},
    {7, "Plate natural frequencies - analysis in progress", {111, 1001, 901}, true,
     "Plate natural frequencies - analysis specification", {111, 149, 1001, 901}, LABEL_KEEP, LABEL_BLANK, false},
    {8, "Bonded joint load response/failure - analysis in progress",
     {357, 111, 642, 776, 488, 347, 764, 765, 766, 767, 669, 351}, true,
     "Bonded joint load response/failure - analysis specification",
     {111, 112, 642, 776, 488, 347, 764, 765, 766, 767, 669, 351}, LABEL_KEEP, LABEL_BLANK, false},
    {9, "Bonded joint load response/failure - analysis in progress",
     {357, 111, 642, 776, 488, 347, 764, 765, 766, 767, 669, 351}, true,
     "Bonded joint load response/failure - analysis specification",
     {111, 112, 642, 776, 488, 347, 764, 765, 766, 767, 669, 351}, LABEL_KEEP, LABEL_OPTIONS_MODE4, true},
    {10, "Mechanical joint load response/failure - analysis in progress",
     {1006, 488, 347, 734, 735, 739, 736, 737, 738, 958, 298, 155, 357, 113, 111}, true,
     "Mechanical joint load response/failure - analysis specification",
     {1006, 488, 347, 734, 735, 739, 736, 737, 738, 958, 298, 155, 113, 111, 112}, LABEL_KEEP, LABEL_BLANK, false},
    {11, "Mechanical joint load response/failure - analysis in progress",
     {1006, 488, 347, 734, 735, 739, 736, 737, 738, 958, 298, 155, 357, 113, 111}, true,
     "Mechanical joint load response/failure - analysis specification",
     {1006, 488, 347, 734, 735, 739, 736, 737, 738, 958, 298, 155, 113, 111, 112}, LABEL_KEEP,
     LABEL_LAMINATE_OPTIONS, true},
    {12, "Laminate 2.5D probabilistic - analysis in progress", {206, 1224, 1223, 369, 375, 123, 1220, 1226, 1137, 111},
     true, "Laminate 2.5D probabilistic - analysis specification", {206, 1224, 1223, 1220, 1226, 1137, 111},
     LABEL_KEEP, LABEL_KEEP, false},
    {13, "Laminate load response probabilistic - analysis in progress",
     {206, 1224, 1223, 369, 1235, 375, 123, 1220, 1226, 1137, 111}, true,
     "Laminate load response probabilistic - analysis specification", {206, 1224, 1223, 1220, 1226, 1137, 111},
     LABEL_KEEP, LABEL_KEEP, false},
    {14, "Laminate strength probabilistic - analysis in progress",
     {206, 1224, 1223, 369, 1235, 375, 123, 1220, 1226, 1137, 111}, true,
     "Laminate strength probabilistic - analysis specification", {206, 1224, 1223, 1220, 1226, 1137, 111},
     LABEL_KEEP, LABEL_KEEP, false},
};

const RunKindRow* FindRunKind(int kind)
{
    for (const RunKindRow& row : RunKindTable)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

constexpr int OptionsLabelId = 100;

// What the dialog is to show next, written by the run's thread and applied on
// the GUI thread.
struct PendingDisplay {
    std::mutex lock;
    const RunKindRow* start = nullptr; // the "in progress" state to show
    const RunKindRow* end = nullptr;   // the specification state to restore
    bool labelPending = false;
    char label[AnalysisProgressTextSize] = {};
};
PendingDisplay Pending;

void SetLabel(kvDialog* dialog, int id, const char* text)
{
    if (AppGetControl(dialog, id) != nullptr)
        DlgSetLabelText(dialog, id, text);
}

void EnableControls(kvDialog* dialog, const int* ids, int enabled)
{
    for (; *ids != 0; ++ids)
        if (AppGetControl(dialog, *ids) != nullptr)
            DlgEnable(dialog, *ids, enabled);
}

void ShowAfterRunLabel(kvDialog* dialog, LabelAfterRun label)
{
    switch (label) {
    case LABEL_BLANK:
        SetLabel(dialog, OptionsLabelId, " ");
        break;
    case LABEL_OPTIONS_MODE4:
        SetLabel(dialog, OptionsLabelId, OptionsSummaryText(4, -1).c_str());
        break;
    case LABEL_LAMINATE_OPTIONS: {
        std::string text;
        FormatLaminateOptionsText(text);
        SetLabel(dialog, OptionsLabelId, text.c_str());
        break;
    }
    case LABEL_KEEP:
        break;
    }
}

void ShowRunStart(kvDialog* dialog, const RunKindRow& row)
{
    AppSetWindowTitle(dialog, row.progressTitle);
    EnableControls(dialog, row.disabled, 0);
    ShowAfterRunLabel(dialog, row.labelAtStart);
}

void ShowRunEnd(kvDialog* dialog, const RunKindRow& row)
{
    AppSetWindowTitle(dialog, row.specTitle);
    EnableControls(dialog, row.enabled, 1);
    if (row.enable357AtEnd && AppGetControl(dialog, 357) != nullptr)
        DlgEnable(dialog, 357, 1);
    ShowAfterRunLabel(dialog, row.labelAtEnd);
}

// Hands the pending changes to the dialog: at once on the GUI thread, else by
// a message that the dialog applies on the GUI thread.
void Deliver()
{
    kvDialog* dialog = static_cast<kvDialog*>(AnalysisRunState.dialog);
    if (dialog == nullptr)
        return;
    if (AppOnGuiThread())
        ApplyAnalysisRunDisplay(dialog);
    else
        AppPostMessage(reinterpret_cast<kvWidget*>(dialog), MSG_ANALYSIS_RUN_DISPLAY, 0);
}

void Request(const RunKindRow* start, const RunKindRow* end)
{
    if (AnalysisRunState.dialog == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(Pending.lock);
        if (start != nullptr)
            Pending.start = start;
        if (end != nullptr)
            Pending.end = end;
    }
    Deliver();
}

} // namespace

AnalysisSolverStep AnalysisSolverSteps[15] = {
    nullptr,          RunFePostProcessingStep, RunFes,           RunFes,           RunFes,
    RunFes,           RunFes,                  RunFes,           RunBondedJoint,   RunBondedJoint,
    RunMechJoint,     RunMechJoint,            RunProbabilistic, RunProbabilistic, RunProbabilistic,
};

void SetAnalysisRunState(void* dialog, int runKind, int progressLabelId)
{
    AnalysisRunState.dialog = dialog;
    AnalysisRunState.runKind = runKind;
    AnalysisRunState.progressLabelId = progressLabelId;
    AnalysisRunState.solverResult.store(0);
    AnalysisRunState.running.store(0);
    AnalysisRunState.cancel.store(0);
    AnalysisRunState.progressCalls.store(0);
    std::lock_guard<std::mutex> guard(Pending.lock);
    Pending.start = nullptr;
    Pending.end = nullptr;
    Pending.labelPending = false;
}

void RunAnalysisWithProgress()
{
    const int runKind = AnalysisRunState.runKind;
    const RunKindRow* row = FindRunKind(runKind);
    if (row == nullptr)
        return;
    AnalysisRunState.solverResult.store(0);
    AnalysisRunState.cancel.store(0);
    AnalysisRunState.running.store(1);
    Request(row, nullptr);
    AnalysisRunState.solverResult.store(AnalysisSolverSteps[runKind](runKind));
    AnalysisRunState.running.store(0);
    if (row->restoredHere)
        Request(nullptr, row);
}

int FormatAnalysisProgress(const char* text, int counter, int cancelled, char* buffer)
{
    if (cancelled)
        return std::snprintf(buffer, AnalysisProgressTextSize, "%s", "Analysis canceled, waiting for analysis to stop");
    int length = std::snprintf(buffer, AnalysisProgressTextSize, "%s", text != nullptr ? text : "");
    length = length < AnalysisProgressTextSize ? length : AnalysisProgressTextSize - 1;
    if (length > 2 && buffer[length - 1] == '.' && buffer[length - 2] == '.') {
        for (int dots = counter % 60; dots > 0 && length < AnalysisProgressTextSize - 1; --dots)
            buffer[length++] = '.';
        buffer[length] = '\0';
    }
    return length;
}

void ShowAnalysisProgress(const char* text)
{
    if (RunMode == RUN_BATCH)
        return;
    const int cancelled = AnalysisRunState.cancel.load();
    const int counter = AnalysisRunState.progressCalls.load();
    if (AnalysisRunState.dialog != nullptr) {
        {
            std::lock_guard<std::mutex> guard(Pending.lock);
            FormatAnalysisProgress(text, counter, cancelled, Pending.label);
            Pending.labelPending = true;
        }
        Deliver();
    }
    AnalysisRunState.progressCalls.fetch_add(1);
}

void ApplyAnalysisRunDisplay(kvDialog* dialog)
{
    const RunKindRow* start;
    const RunKindRow* end;
    bool labelPending;
    char label[AnalysisProgressTextSize];
    {
        std::lock_guard<std::mutex> guard(Pending.lock);
        start = Pending.start;
        end = Pending.end;
        labelPending = Pending.labelPending;
        std::memcpy(label, Pending.label, sizeof label);
        Pending.start = nullptr;
        Pending.end = nullptr;
        Pending.labelPending = false;
    }
    if (dialog == nullptr)
        return;
    if (start != nullptr)
        ShowRunStart(dialog, *start);
    if (labelPending)
        SetLabel(dialog, AnalysisRunState.progressLabelId, label);
    if (end != nullptr)
        ShowRunEnd(dialog, *end);
}

void CancelAnalysisRun()
{
    AnalysisRunState.cancel.store(1);
    kvDialog* dialog = static_cast<kvDialog*>(AnalysisRunState.dialog);
    if (dialog == nullptr)
        return;
    SetLabel(dialog, AnalysisRunState.progressLabelId, "Analysis canceled, waiting for analysis to stop.");
    const int kind = AnalysisRunState.runKind;
    const bool closeButton = kind == 2 || (kind >= 8 && kind <= 11);
    for (int id : {111, closeButton ? 112 : 149})
        if (AppGetControl(dialog, id) != nullptr)
            DlgEnable(dialog, id, 0);
}

namespace {

// The worker of a threaded run: the solver step only; completion reaches the
// dialog as message 2000, a cancel clears the label, gives the selection back
// and then tells the dialog that the run has stopped.
void AnalysisWorker(void*)
{
    RunAnalysisWithProgress();
    kvDialog* dialog = static_cast<kvDialog*>(AnalysisRunState.dialog);
    if (AnalysisRunState.cancel.load()) {
        {
            std::lock_guard<std::mutex> guard(Pending.lock);
            Pending.label[0] = '\0';
            Pending.labelPending = true;
        }
        Deliver();
        RestoreAnalysisSelection();
        if (dialog != nullptr)
            AppPostMessage(reinterpret_cast<kvWidget*>(dialog), MSG_ANALYSIS_RUN_STOPPED, 0);
        return;
    }
    AppPostMessage(reinterpret_cast<kvWidget*>(dialog), MSG_THREAD_DONE, 0);
}

// True when a failure criterion that rules or a script define is in use: the
// rule engine and the interpreter run on the GUI thread only.
bool UsesScriptCriteria()
{
    const FailureCriterion* registry = GetFailureCriteria();
    for (int i = 0; registry != nullptr && i < FailureCriterionCount(); ++i)
        if (registry[i].extKind != 0 && IsFailureCriterionInUse(i))
            return true;
    return false;
}

} // namespace

void StartAnalysisRunThread(kvDialog* dialog, int runKind, int progressLabelId)
{
    SetAnalysisRunState(dialog, runKind, progressLabelId);
    SaveAnalysisSelection();
    if (UsesScriptCriteria())
        AnalysisWorker(nullptr);
    else
        AppStartThread(AnalysisWorker);
}

void FinishAnalysisRunThread(kvDialog* dialog, void (*report)(kvDialog* dialog))
{
    SetLabel(dialog, AnalysisRunState.progressLabelId, "");
    const int kind = AnalysisRunState.runKind;
    const char* error = kind >= 12 && kind <= 14 ? ProbLastRunError() : "";
    if (AnalysisRunState.solverResult.load() == 0 && error != nullptr && error[0] != '\0')
        AppMessage(dialog, "%s", error);
    else if (report != nullptr)
        report(dialog);
    RestoreAnalysisSelection();
}

void RestoreAnalysisRunDialog(kvDialog* dialog, int runKind)
{
    const RunKindRow* row = FindRunKind(runKind);
    if (dialog != nullptr && row != nullptr)
        ShowRunEnd(dialog, *row);
}
