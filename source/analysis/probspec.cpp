// The three probabilistic laminate specifications (2.5D behaviour, load
// response, strength): one laminate (and for the load response one load),
// the confidence and relative error from which the sample count follows, and
// the kinds of input that scatter. OK stores the specification in the
// probabilistic analysis item, checks it and samples on the analysis worker
// unless the item already holds the results of an unchanged specification;
// the report macro runs on the GUI thread once the worker is done.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum ProbControl : int {
    ID_OPTIONS_LABEL = 100,
    ID_SAMPLES = 101,
    ID_LAMINATE = 206,
    ID_LOAD = 214,
    ID_PROBABILITY = 1224,
    ID_ERROR = 1223,
    ID_ANGLE_ERROR = 1226,
    ID_MACRO = 1137,
    ID_OPTIONS = 357,
    MSG_STORE = 1150,
};

constexpr int HELP_PROBABILISTIC = 202;
constexpr int ViewTypeNone = 1;

// The varied kinds: their bit, check box and the variables whose statistical
// data offers them.
struct VariedKind {
    int bit;
    int checkId;
    std::vector<int> vars;
};
const VariedKind VariedKinds[] = {
    {1, 369, {VRP_E_1, VRP_E_2, VRP_G_12, VRP_G_23, VRP_G_31}},
    {2, 375, {VRP_alpha_1, VRP_alpha_2}},
    {4, 123, {VRP_beta_1, VRP_beta_2}},
    {8, 1220, {}},
    {16, 1235, {}},
    {32, 645, {}},
};
constexpr int BIT_ORIENTATIONS = 8;
constexpr int BIT_STRENGTHS = 16;
constexpr int BIT_LOADS = 32;

// One member of the family.
struct ProbMember {
    int kind;         // AnalysisKind and report-macro slot
    int runKind;
    int analysis;     // VRPB_Analysis
    int offered;      // the varied-kind bits the dialog has
    bool withLoad;
    bool withOptions;
};
const ProbMember Members[] = {
    {38, 12, 0, 1 | 2 | 4 | 8, false, false},
    {39, 13, 1, 1 | 2 | 4 | 8 | 16 | 32, true, true},
    {40, 14, 2, 1 | 2 | 4 | 8 | 16, false, true},
};

// What each dialog keeps from program start to exit: its last values, the
// macro choice, what its last run and its fields now specify, and whether
// a run of it is going on.
struct ProbDialogState {
    double error = 5.0;
    double probability = 90.0;
    double angleError = DBL_MAX;
    int varied = 0;
    SpecMacroChoice macros;
    SpecSnapshot lastRun;
    SpecSnapshot current;
    bool running = false;
};
ProbDialogState States[3];

int MemberIndex(const ProbMember& member)
{
    return static_cast<int>(&member - Members);
}

ProbDialogState& StateOf(const ProbMember& member)
{
    return States[MemberIndex(member)];
}

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

Handle Chosen(const Array* list)
{
    return Count(list) > 0 ? GetHandleArrayElem(list, 0) : nullptr;
}

// Theta- and p-laminates are not offered.
int ProbLaminateFilter(Handle laminate)
{
    const int type = GetItemIntVar(laminate, VRL_Type);
    return type == 1 || type == 2 ? 1 : 0;
}

bool PlyHasStatistics(Handle ply, const std::vector<int>& vars)
{
    for (int j = 0; j < GetItemTblCount(VRP_StatVarName, ply); ++j) {
        const char* name = GetItemStrTblVar(VRP_StatVarName, ply, j);
        const int var = name != nullptr && *name != '\0' ? GetVarId(name) : -1;
        for (int wanted : vars)
            if (var == wanted)
                return true;
    }
    return false;
}

bool LoadScatters(Handle load)
{
    for (int part : {1, 0}) {
        Handle item = load != nullptr ? FindChildItemByIntVar(load, VRD_Part, IT_LOADPART, part) : nullptr;
        if (item != nullptr && GetItemDoubleVar(VRD_CoeffOfVar, item) != DBL_MAX)
            return true;
    }
    return false;
}

// The varied-kind bits the laminate's plies (and the load) offer.
int AvailableKinds(const ProbMember& member, Handle laminate, Handle load)
{
    int bits = BIT_ORIENTATIONS;
    for (int i = 0; laminate != nullptr && i < GetItemTblCount(VRL_PlyRefList, laminate); ++i) {
        Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, i);
        if (ply == nullptr)
            continue;
        for (const VariedKind& kind : VariedKinds)
            if (!kind.vars.empty() && PlyHasStatistics(ply, kind.vars))
                bits |= kind.bit;
        if (ProbPlyHasStrengthVars(ply))
            bits |= BIT_STRENGTHS;
    }
    if (member.withLoad && LoadScatters(load))
        bits |= BIT_LOADS;
    return bits & member.offered;
}

// Varied-kind availability: a box whose kind is not offered is disabled and
// unchecked; the orientation box stays enabled.
void ShowAvailability(kvDialog* dialog, const ProbMember& member)
{
    Handle laminate = Chosen(AnalysisSelection.laminates);
    Handle load = member.withLoad ? Chosen(AnalysisSelection.loadings) : nullptr;
    if (load != nullptr)
        SetCurrentItem(load);
    const int bits = AvailableKinds(member, laminate, load);
    for (const VariedKind& kind : VariedKinds) {
        if ((member.offered & kind.bit) == 0 || AppGetControl(dialog, kind.checkId) == nullptr)
            continue;
        const bool available = (bits & kind.bit) != 0 || kind.bit == BIT_ORIENTATIONS;
        DlgEnable(dialog, kind.checkId, available);
        if (!available)
            AppSetCheck(dialog, kind.checkId, 0);
    }
}

int CheckedKinds(kvDialog* dialog, const ProbMember& member)
{
    int bits = 0;
    for (const VariedKind& kind : VariedKinds)
        if ((member.offered & kind.bit) != 0 && DlgIsChecked(dialog, kind.checkId))
            bits |= kind.bit;
    return bits;
}

double FieldValue(kvDialog* dialog, int id)
{
    return TextToDouble(AppGetText(AppGetControl(dialog, id)).c_str());
}

void ShowSampleSize(kvDialog* dialog)
{
    const int samples = ProbSampleCount(FieldValue(dialog, ID_PROBABILITY), FieldValue(dialog, ID_ERROR));
    char text[48];
    std::snprintf(text, sizeof text, "Sample size: %d", samples);
    DlgSetLabelText(dialog, ID_SAMPLES, text);
}

Handle ProbItem()
{
    std::vector<Handle> items = GetItemsOfType(IT_PROPABSA);
    return items.empty() ? nullptr : items.front();
}

// Store (message 1150): the probabilistic item of the case holds what the
// fields say. A malformed orientation error leaves the stored one as it was.
void Store(kvDialog* dialog, const ProbMember& member)
{
    Handle item = ProbItem();
    if (item == nullptr)
        item = CreateStoreItem(IT_PROPABSA);
    if (item == nullptr)
        return;
    SetCurrentItem(item);
    SetItemIntVar(VRPB_Analysis, member.analysis, item);
    if (Handle laminate = Chosen(AnalysisSelection.laminates)) {
        const char* name = GetItemStringVar(VRL_Name, laminate);
        SetItemStringVar(VRPB_LaminateName, item, name != nullptr ? name : "");
        SetCurrentItem(laminate);
    }
    if (member.withLoad)
        if (Handle load = Chosen(AnalysisSelection.loadings))
            SetCurrentItem(load);
    SetItemDoubleVar(FieldValue(dialog, ID_ERROR), VRPB_ErrorProc, item);
    SetItemDoubleVar(FieldValue(dialog, ID_PROBABILITY), VRPB_Confidence, item);
    SetItemIntVar(VRPB_VarFilter, CheckedKinds(dialog, member), item);
    const double angle = FieldValue(dialog, ID_ANGLE_ERROR);
    if (angle != -DBL_MAX)
        SetItemDoubleVar(angle, VRPB_LayAngErr, item);
    ShowSampleSize(dialog);
}

void TakeCurrentSnapshot(kvDialog* dialog, const ProbMember& member)
{
    ProbDialogState& state = StateOf(member);
    state.error = FieldValue(dialog, ID_ERROR);
    state.probability = FieldValue(dialog, ID_PROBABILITY);
    state.angleError = FieldValue(dialog, ID_ANGLE_ERROR);
    state.varied = CheckedKinds(dialog, member);
    TakeSpecSnapshot(state.current, AnalysisSelection.laminates, member.withLoad ? AnalysisSelection.loadings : nullptr,
                     nullptr, {state.error, state.probability, state.angleError, static_cast<double>(state.varied)},
                     member.withOptions);
}

// Macro-list refresh: a specification that differs from the last run's
// discards the stored results, so that the next run samples afresh.
void Refresh(kvDialog* dialog, const ProbMember& member, bool first)
{
    ProbDialogState& state = StateOf(member);
    if (CurrentProbResults() == nullptr)
        ResetSpecSnapshot(state.lastRun); // results of inputs since edited are gone
    Store(dialog, member);
    RefreshSpecMacros(dialog, state.macros, member.kind, ViewTypeNone, first);
    TakeCurrentSnapshot(dialog, member);
    if (!SameSpecSnapshot(state.current, state.lastRun)) {
        SaveOpenResultWindowList();
        DeleteStoreItemsOfType(IT_PROPABSA);
    }
}

void ShowOptionsLabel(kvDialog* dialog, const ProbMember& member)
{
    if (member.withOptions)
        RefreshOptionsSummaryLabel(dialog);
    else
        DlgSetLabelText(dialog, ID_OPTIONS_LABEL, " ");
}

void ShowField(kvDialog* dialog, int id, double value)
{
    char text[32] = "";
    if (value != DBL_MAX && value != -DBL_MAX)
        std::snprintf(text, sizeof text, "%g", value);
    AppEdit_SetText(text, AppGetControl(dialog, id));
}

void Initialise(kvDialog* dialog, const ProbMember& member)
{
    ProbDialogState& state = StateOf(member);
    DeleteStoreItemsOfType(IT_PROPABSA);
    DlgSetLabelText(dialog, ID_OPTIONS_LABEL, " ");
    ShowField(dialog, ID_PROBABILITY, state.probability);
    ShowField(dialog, ID_ERROR, state.error);
    ShowField(dialog, ID_ANGLE_ERROR, state.angleError);
    for (const VariedKind& kind : VariedKinds)
        if ((member.offered & kind.bit) != 0)
            AppSetCheck(dialog, kind.checkId, (state.varied & kind.bit) != 0);
    Array* laminates = EnsureSelectionList(&AnalysisSelection.laminates);
    ClearArray(laminates);
    if (Handle current = GetCurrentItem(IT_LAMINATE); current != nullptr && ProbLaminateFilter(current) == 0)
        SetHandleArrayElem(0, laminates, current);
    FillComboWithItems(dialog, ID_LAMINATE, IT_LAMINATE, laminates, ProbLaminateFilter);
    if (member.withLoad) {
        Array* loads = EnsureSelectionList(&AnalysisSelection.loadings);
        ClearArray(loads);
        if (Handle current = GetCurrentItem(IT_LOADING))
            SetHandleArrayElem(0, loads, current);
        if (FillComboWithItems(dialog, ID_LOAD, IT_LOADING, loads, nullptr) == 0) {
            kvWidget* combo = AppGetControl(dialog, ID_LOAD);
            AppCombo_Insert("No applicable loads in case", combo, -1);
            AppCombo_SetIndex(combo, 0);
            DlgEnable(dialog, DLG_OK, 0);
        }
    }
    ShowOptionsLabel(dialog, member);
    SetAnalysisRunState(dialog, member.runKind, ID_OPTIONS_LABEL);
    ShowAvailability(dialog, member);
    ResetSpecSnapshot(state.lastRun);
    ResetSpecSnapshot(state.current);
    state.macros.macros.clear();
    Refresh(dialog, member, true);
}

// Validation of OK: 1 when the specification may run.
int Validate(kvDialog* dialog, const ProbMember& member)
{
    const std::string angleText = AppGetText(AppGetControl(dialog, ID_ANGLE_ERROR));
    const double angle = TextToDouble(angleText.c_str());
    if (DlgIsChecked(dialog, 1220) && angle == DBL_MAX) {
        AppMessage(dialog, "Layer orientation must be defined when selected");
        return 0;
    }
    if (angle == -DBL_MAX) {
        DlgGetEditDouble(dialog, ID_ANGLE_ERROR, QC_FACTOR, FieldReport::Report);
        return 0;
    }
    const double probability = DlgGetEditDouble(dialog, ID_PROBABILITY, QC_FACTOR, FieldReport::Report);
    if (probability == -DBL_MAX)
        return 0;
    const double error = DlgGetEditDouble(dialog, ID_ERROR, QC_FACTOR, FieldReport::Report);
    if (error == -DBL_MAX)
        return 0;
    if (!(probability >= 0.1 && probability <= 99.9)) {
        AppMessage(dialog, "Probability must be in range 0.1 <= x <= 99.9");
        return 0;
    }
    if (!(error >= 1.0 && error <= 99.0)) {
        AppMessage(dialog, "Error must be in range 1 <= x <= 99");
        return 0;
    }
    if (ProbSampleCount(probability, error) <= 1) {
        AppMessage(dialog, "Sample size must be at least 2");
        return 0;
    }
    if (CheckedKinds(dialog, member) == 0) {
        AppMessage(dialog, "At least one varied type must be selected");
        return 0;
    }
    return 1;
}

void Report(kvDialog* dialog)
{
    for (const ProbMember& member : Members)
        if (AnalysisRunState.runKind == member.runKind)
            RunSpecMacro(dialog, StateOf(member).macros);
}

void Run(kvDialog* dialog, const ProbMember& member)
{
    ProbDialogState& state = StateOf(member);
    if (Validate(dialog, member) == 0)
        return;
    Refresh(dialog, member, false);
    Store(dialog, member);
    if (CheckAnalysisPrerequisites(dialog, member.kind) == 0)
        return;
    Handle item = ProbItem();
    if (item == nullptr)
        return;
    SetCurrentItem(item);
    CopySpecSnapshot(state.lastRun, state.current);
    if (GetItemIntVar(item, VRPB_NumResVars) != 0) {
        // Results of this very specification: only the report runs again.
        SetAnalysisRunState(dialog, member.runKind, ID_OPTIONS_LABEL);
        SaveAnalysisSelection();
        RunSpecMacro(dialog, state.macros);
        RestoreAnalysisSelection();
        return;
    }
    state.running = true;
    StartAnalysisRunThread(dialog, member.runKind, ID_OPTIONS_LABEL);
}

bool IsVariedKindBox(int id)
{
    for (const VariedKind& kind : VariedKinds)
        if (kind.checkId == id)
            return true;
    return false;
}

int ProbSpecDlgProc(const ProbMember& member, kvDialog* dialog, int code, intptr_t value)
{
    ProbDialogState& state = StateOf(member);
    // While the samples are drawn only Cancel and the run's own messages count.
    if (state.running && code != DLG_CANCEL && code != MSG_THREAD_DONE && code != MSG_ANALYSIS_RUN_STOPPED &&
        code != MSG_ANALYSIS_RUN_DISPLAY && code != MSG_CLOSE)
        return 0;
    switch (code) {
    case MSG_INIT:
        Initialise(dialog, member);
        return 0;
    case MSG_STORE:
        Store(dialog, member);
        return 0;
    case ID_LAMINATE:
    case ID_LOAD:
        if (value != EV_COMBO_PICKED && value != EV_SELECTION)
            return 0;
        if (code == ID_LAMINATE)
            ChooseFromCombo(dialog, ID_LAMINATE, &AnalysisSelection.laminates, IT_LAMINATE, ProbLaminateFilter);
        else
            ChooseFromCombo(dialog, ID_LOAD, &AnalysisSelection.loadings, IT_LOADING, nullptr);
        ShowAvailability(dialog, member);
        Refresh(dialog, member, false);
        return 0;
    case ID_PROBABILITY:
    case ID_ERROR:
    case ID_ANGLE_ERROR:
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, member, false);
        return 0;
    case ID_OPTIONS:
        if (member.withOptions && AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK)
            ShowOptionsLabel(dialog, member);
        Refresh(dialog, member, false);
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            state.macros.selected = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case DLG_OK:
        Run(dialog, member);
        return 0;
    case MSG_THREAD_DONE:
        if (!state.running)
            return 0;
        state.running = false;
        NoteProbResultsMade();
        FinishAnalysisRunThread(dialog, Report);
        ShowAvailability(dialog, member);
        return 0;
    case MSG_ANALYSIS_RUN_DISPLAY:
        ApplyAnalysisRunDisplay(dialog);
        return 0;
    case MSG_ANALYSIS_RUN_STOPPED:
        state.running = false;
        DeleteStoreItemsOfType(IT_PROPABSA);
        ResetSpecSnapshot(state.lastRun);
        ShowAvailability(dialog, member);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_PROBABILISTIC);
        return 0;
    case DLG_CANCEL:
        if (state.running)
            CancelAnalysisRun();
        else
            EndSpecDialog(dialog, code);
        return 0;
    case MSG_CLOSE:
        if (state.running) {
            // The window stays until the run has stopped.
            CancelAnalysisRun();
            return 0;
        }
        CloseOpenResultWindows();
        EndSpecDialog(dialog, code);
        return 0;
    default:
        if (IsVariedKindBox(code))
            Refresh(dialog, member, false);
        return 0;
    }
}

} // namespace

int ProbLam25DDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ProbSpecDlgProc(Members[0], dialog, code, value);
}

int ProbLoadResponseDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ProbSpecDlgProc(Members[1], dialog, code, value);
}

int ProbStrengthDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return ProbSpecDlgProc(Members[2], dialog, code, value);
}

int ProbSpecRunning()
{
    for (const ProbDialogState& state : States)
        if (state.running)
            return 1;
    return 0;
}

void ResetProbSpecState()
{
    for (ProbDialogState& state : States) {
        FreeAnalysisOptions(&state.lastRun.options);
        FreeAnalysisOptions(&state.current.options);
        state = ProbDialogState{};
    }
}

namespace {

#define GROUP(text, x, y, width, height) {CT_GROUPBOX, -1, "DLG_GROUP", x, y, width, height, 0, text}
#define BUTTON(id, text, x, y, width) {CT_PUSHBUTTON, id, "DLG_BUTTON", x, y, width, 14, 0, text}
#define CHECK(id, text, x, y, width) {CT_CHECKBOX, id, "DLG_CHECK", x, y, width, 10, 0, text}
#define LABEL(id, text, x, y, width, height) {CT_LABEL, id, "DLG_LABEL", x, y, width, height, 0, text}
#define EDIT(id, x, y, width) {CT_EDIT, id, "DLG_EDIT", x, y, width, 12, 0, nullptr}
#define COMBO(id, x, y, width) {CT_COMBOBOX, id, "DLG_COMBO", x, y, width, 60, 0, nullptr}
#define END {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr}

// The rows every member shares: laminate, the two numbers and the sample
// size, the varied kinds of the properties and orientations.
#define PROB_COMMON_TOP                                                                                            \
    GROUP("Laminate", 6, 4, 150, 30), COMBO(206, 12, 15, 138), GROUP("Sampling", 6, 38, 150, 56),                 \
        LABEL(-1, "Probability", 12, 52, 50, 8), EDIT(1224, 64, 50, 50), LABEL(1222, "%", 118, 52, 20, 8),         \
        LABEL(-1, "Error", 12, 68, 50, 8), EDIT(1223, 64, 66, 50), LABEL(1221, "%", 118, 68, 20, 8),               \
        LABEL(101, " ", 12, 82, 138, 8), GROUP("Varied", 162, 4, 150, 120),                                       \
        CHECK(369, "Engineering constants", 168, 16, 140), CHECK(375, "Thermal expansion coefficients", 168, 30, 140), \
        CHECK(123, "Moisture expansion coefficients", 168, 44, 140), CHECK(1220, "Layer orientations +-", 168, 58, 140), \
        LABEL(-1, "Orientation error (°)", 180, 74, 78, 8), EDIT(1226, 262, 72, 44)

#define PROB_COMMON_BOTTOM(y)                                                                                      \
    LABEL(-1, "Report", 6, (y) + 2, 40, 8), COMBO(1137, 48, y, 264), BUTTON(DLG_OK, "OK", 152, (y) + 20, 50),     \
        BUTTON(DLG_CANCEL, "Cancel", 207, (y) + 20, 50), BUTTON(DLG_HELP, "Help", 262, (y) + 20, 50), END

const ControlTemplate Prob25DControls[] = {
    PROB_COMMON_TOP,
    LABEL(100, " ", 6, 128, 306, 16),
    PROB_COMMON_BOTTOM(148),
};

const ControlTemplate ProbLoadResponseControls[] = {
    PROB_COMMON_TOP,
    CHECK(1235, "First failure stresses", 168, 88, 140),
    CHECK(645, "Load vectors", 168, 102, 140),
    GROUP("Load", 6, 98, 150, 30),
    COMBO(214, 12, 109, 138),
    BUTTON(357, "Analysis options...", 6, 132, 80),
    LABEL(100, " ", 6, 150, 306, 26),
    PROB_COMMON_BOTTOM(180),
};

const ControlTemplate ProbStrengthControls[] = {
    PROB_COMMON_TOP,
    CHECK(1235, "First failure stresses", 168, 88, 140),
    BUTTON(357, "Analysis options...", 6, 98, 80),
    LABEL(100, " ", 6, 128, 306, 26),
    PROB_COMMON_BOTTOM(158),
};

const DialogTemplate ProbTemplates[] = {
    {"DEFPLYPROPAB2DDLG", "Laminate 2.5D probabilistic - analysis specification", Prob25DControls, 0},
    {"LAMLRSPPROBABDLG", "Laminate load response probabilistic - analysis specification", ProbLoadResponseControls, 0},
    {"LAMSTRPROBABDLG", "Laminate strength probabilistic - analysis specification", ProbStrengthControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

#undef GROUP
#undef BUTTON
#undef CHECK
#undef LABEL
#undef EDIT
#undef COMBO
#undef END
#undef PROB_COMMON_TOP
#undef PROB_COMMON_BOTTOM

} // namespace

void RegisterProbSpecDialogs()
{
    AppRegisterDialogTemplates(ProbTemplates);
    RegisterAnalysisSpecDialog(38, ProbLam25DDlgProc);
    RegisterAnalysisSpecDialog(39, ProbLoadResponseDlgProc);
    RegisterAnalysisSpecDialog(40, ProbStrengthDlgProc);
}
