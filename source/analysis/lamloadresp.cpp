// The laminate load response and failure specification DEFLAMLRSP: the
// laminates, loads, theta values and failure criteria of a multiple
// analysis (at most two of them several), the analysis type, and the report
// macro that OK runs into a result window.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

#include <vector>

namespace {

// The list and select button ids 206, 350, 214 and 351 are the same numbers as in the free-edge
// specification. Both dialogs hand the button id to SelectSpecObjectsDialog, so renumbering one
// dialog alone would break that shared use.
constexpr int LaminateListId = 206;
constexpr int LaminateSelectId = 350;
constexpr int LoadListId = 214;
constexpr int LoadSelectId = 351;
constexpr int LoadResponseId = 488;
constexpr int FpfId = 549;
constexpr int DlfId = 554;
constexpr int SingleThetaRadioId = 489;
constexpr int MultipleThetaRadioId = 490;
constexpr int ThetaFieldId = 358;
constexpr int RangeId = 354;
constexpr int VariableLabelId = 341;
constexpr int ParameterLabelId = 353;
constexpr int SwitchId = 356;
constexpr int MultipleCheckId = 1312;
constexpr int MultipleSelectId = 1308;
constexpr int PlyTypeLabelId = 1314;
constexpr int SummaryLabelId = 100;
constexpr int OptionsId = 357;
constexpr int MacroComboId = 1137;
// A message the dialog sends to itself from Refresh to have its fields applied; it belongs to no
// control, and its number must not meet a control id in the switch of LamLoadRespDlgProc.
constexpr int ApplyMessage = 1150;
constexpr int HelpLoadResponse = 171;

// What the variable and the parameter of an analysis can be. The numbers index the rows and
// columns of the table in LoadResponseViewType, so they cannot be reordered on their own.
constexpr int DimNone = 0;
constexpr int DimLaminate = 1;
constexpr int DimLoad = 2;
constexpr int DimTheta = 3;
constexpr int DimCriterion = 4;

const char* const Title = "Laminate load response/failure - analysis specification";

// The dialog's state, kept for the program's run.
struct LoadResponseState {
    // Holds the id of the checked radio button itself: LoadResponseId, FpfId or DlfId.
    int analysisType = LoadResponseId;
    int thetaMode = 0; // 0 single, 1 multiple
    int variable = DimNone;
    int parameter = DimNone;
    // The saved values are written by each apply and read back when the dialog is next
    // initialised.
    int savedThetaMode = 0;
    int savedVariable = DimNone;
    int savedParameter = DimNone;
    int multipleCriteria = 0;
    int itemType = IT_LAMINATE;
    int applyResult = 1; // of the last apply: 0 accepted, 1 nothing selected, 2 refused
    SpecMacroChoice macros;
    // The specification as it was at the last run; Refresh compares the current one with it to
    // tell whether the specification has changed since.
    SpecSnapshot lastRun;
    SpecSnapshot current;
};
LoadResponseState State;

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

// Criteria are counted in the options item's table, not in a selection list; without an options
// item the count is 0.
int CriteriaCount()
{
    Handle options = OptionsItem();
    return options != nullptr ? GetItemTblCount(VRG_FailureFunctionsI, options) : 0;
}

// Laminates and loads already take both the variable and the parameter, so several criteria on top
// would be a third dimension.
bool AllThreeMultiple()
{
    return Count(AnalysisSelection.laminates) > 1 && Count(AnalysisSelection.loadings) > 1 && CriteriaCount() > 1;
}

void SetOption(int var, int value)
{
    if (Handle options = OptionsItem())
        SetItemIntVar(var, value, options);
}

bool IsFailureType(int type)
{
    return type == FpfId || type == DlfId;
}

void CheckAnalysisTypeRadios(kvDialog* dialog)
{
    for (int id : {LoadResponseId, FpfId, DlfId})
        AppSetCheck(dialog, id, id == State.analysisType);
}

// The options controls of a failure type (enabled, summary shown) or of the
// load response.
void ShowOptionsControls(kvDialog* dialog, bool failure)
{
    DlgEnable(dialog, OptionsId, failure);
    if (failure)
        RefreshOptionsSummaryLabel(dialog);
    else
        DlgSetLabelText(dialog, SummaryLabelId, " ");
    CheckAnalysisTypeRadios(dialog);
}

// Changes the mode and its controls only. The value list stays as it is, so callers clear or
// rebuild it themselves.
void SetThetaMode(kvDialog* dialog, int multiple)
{
    State.thetaMode = multiple;
    SetThetaModeControls(dialog, multiple);
}

// The value list from the range of the theta dimension in use, else empty.
void RebuildThetaList()
{
    SetThetaListFromRange(GetBehaviorParamRange(IT_LAMINATE, State.variable, State.parameter));
}

// Fits variable and parameter to what is really several at the moment, and must run after every
// change to the selections, theta values or criteria. It counts the dimensions with more than one
// entry, keeps the user's order where that is still valid, then updates labels, switch button and
// theta radio. A theta range that yields a single value does not count as a dimension.
void ResolveMultipleAnalysis(kvDialog* dialog)
{
    const bool L = Count(AnalysisSelection.laminates) > 1;
    const bool D = Count(AnalysisSelection.loadings) > 1;
    const bool T = Count(AnalysisSelection.values) > 1;
    const bool M = State.multipleCriteria != 0;
    const int h = L + D + T + M;
    int& v = State.variable;
    int& p = State.parameter;
    // Only meaningful when laminates or loads are several; the branches that use it make sure of
    // that.
    const int item = L ? DimLaminate : DimLoad;
    if (h == 0) {
        v = p = DimNone;
    } else if (h == 1) {
        p = DimNone;
        v = L ? DimLaminate : D ? DimLoad : T ? DimTheta : DimCriterion;
    } else if (h == 2 && L && D) {
        // Entries other than laminate or load are dropped and the gaps filled. With variable 3 and
        // parameter 2, the variable becomes 1 and the parameter stays 2; with variable 2 and
        // parameter 0, the parameter becomes 1.
        v = v == DimLaminate || v == DimLoad ? v : DimNone;
        p = p == DimLaminate || p == DimLoad ? p : DimNone;
        if (v == DimNone)
            v = DimLaminate;
        if (p == DimNone || p == v)
            p = v == DimLaminate ? DimLoad : DimLaminate;
    } else if (h == 2 && (L || D)) {
        const int other = T ? DimTheta : DimCriterion;
        // Theta or criterion stays the variable if it already was; otherwise the laminate or load
        // takes that place. Variable 3 with several laminates gives parameter 1.
        if (v == other) {
            p = item;
        } else {
            v = item;
            p = other;
        }
    } else if (h == 2) {
        if (v == DimCriterion) {
            p = DimTheta;
        } else {
            v = DimTheta;
            p = DimCriterion;
        }
    } else if (h == 3 && !(L && D)) {
        if (v == DimCriterion)
            v = item;
        else
            p = item;
        SetThetaMode(dialog, 0);
        ClearArray(AnalysisSelection.values);
    } else {
        // Laminates and loads take precedence over theta and criteria. Emptying the value list
        // makes theta count as single on the next call.
        v = DimLaminate;
        p = DimLoad;
        SetThetaMode(dialog, 0);
        ClearArray(AnalysisSelection.values);
        ShowOptionsControls(dialog, false);
    }
    DlgSetLabelText(dialog, ParameterLabelId, GetParameterKindText(p, IT_LAMINATE, v, p));
    DlgSetLabelText(dialog, VariableLabelId, GetParameterKindText(v, IT_LAMINATE, v, p));
    DlgEnable(dialog, SwitchId, h >= 2);
    // Both places are taken by something other than theta, so multiple theta cannot be chosen.
    // With laminates against loads the radio is disabled; once one of them is single again it is
    // enabled.
    if (h >= 2 && v != DimTheta && p != DimTheta) {
        DlgEnable(dialog, MultipleThetaRadioId, 0);
        SetThetaMode(dialog, 0);
    } else {
        DlgEnable(dialog, MultipleThetaRadioId, 1);
    }
}

// The slot selects the macros on offer and is also passed to the laminate preparation. For
// IT_MS_LAMINATE both failure types share slot 43, while other laminates have 41 and 42.
int MenuSlot()
{
    if (State.itemType == IT_MS_LAMINATE)
        return State.analysisType == LoadResponseId ? 35 : 43;
    return State.analysisType == LoadResponseId ? 34 : State.analysisType == FpfId ? 41 : 42;
}

void TakeCurrentSnapshot()
{
    TakeSpecSnapshot(State.current, AnalysisSelection.laminates, AnalysisSelection.loadings, AnalysisSelection.values,
                     {double(State.analysisType), double(State.variable), double(State.parameter)}, true);
}

// The order matters: the fields are applied first, then the macros are looked up for the resulting
// variable and parameter, and only then is the snapshot taken and compared. The apply message is
// sent, not posted, because the OK handler reads State.applyResult straight after this returns.
void Refresh(kvDialog* dialog, bool first)
{
    AppSendMessage(AnyWidget(dialog), ApplyMessage, 0);
    RefreshSpecMacros(dialog, State.macros, MenuSlot(), LoadResponseViewType(State.variable, State.parameter), first);
    TakeCurrentSnapshot();
    if (!SameSpecSnapshot(State.current, State.lastRun))
        MarkSpecificationChanged();
}

void Apply(kvDialog* dialog)
{
    State.savedThetaMode = State.thetaMode;
    State.savedVariable = State.variable;
    State.savedParameter = State.parameter;
    State.applyResult = ApplySingleThetaEdit(dialog, IT_LAMINATE, State.variable, State.parameter);
    // Criteria are assigned only once the theta value has been accepted.
    if (State.applyResult == 0)
        AssignSelectionFailureCriteria();
}

void ShowMultipleCriteria(kvDialog* dialog)
{
    DlgSetLabelText(dialog, PlyTypeLabelId,
                    MultipleCriteriaPlyType() == 0 ? "Reinforced ply, UD" : "Reinforced ply, other");
    ShowMultipleCriteriaLabel(dialog);
}

void FillLists(kvDialog* dialog)
{
    FillSpecSelectionLists(dialog, nullptr);
    // Without loads there is nothing to select or run, so the list gives the reason and both
    // buttons are disabled.
    if (GetItemCount(IT_LOADING) == 0) {
        kvWidget* loads = AppGetControl(dialog, LoadListId);
        AppListBox_Clear(loads);
        AppListBox_Insert("No loads in the active case", loads, -1);
        DlgEnable(dialog, LoadSelectId, 0);
        DlgEnable(dialog, DLG_OK, 0);
    }
}

void Initialise(kvDialog* dialog, intptr_t value)
{
    State.itemType = value == IT_MS_LAMINATE ? IT_MS_LAMINATE : IT_LAMINATE;
    // The saved dimensions are restored before the theta list is rebuilt, since the range is
    // looked up by them, and the list is rebuilt before the dimensions are resolved, since its
    // length is counted there.
    State.thetaMode = State.savedThetaMode;
    State.variable = State.savedVariable;
    State.parameter = State.savedParameter;
    DlgSetEditDouble(dialog, ThetaFieldId, QC_PLAIN, *SingleThetaValue(IT_LAMINATE));
    SetThetaModeControls(dialog, State.thetaMode);
    EnsureSelectionList(&AnalysisSelection.laminates);
    EnsureSelectionList(&AnalysisSelection.loadings);
    RebuildThetaList();
    ResolveMultipleAnalysis(dialog);
    AutoSelectSingleItem(IT_LOADING);
    AppSetWindowTitle(dialog, Title);
    const bool failure = IsFailureType(State.analysisType);
    ShowOptionsControls(dialog, failure);
    DlgEnable(dialog, MultipleCheckId, failure);
    DlgEnable(dialog, MultipleSelectId, failure);
    FillLists(dialog);
    ShowMultipleCriteria(dialog);
    SetOption(VRG_DLF, State.analysisType == DlfId ? 1 : 0);
    ResetSpecSnapshot(State.lastRun);
    ResetSpecSnapshot(State.current);
    State.macros.macros.clear();
    Refresh(dialog, true);
    AppSetCheck(dialog, MultipleCheckId, State.multipleCriteria);
    // Close switches this option off but keeps the state, so it is switched on again here.
    if (State.multipleCriteria != 0)
        SetOption(VRG_MultipleCrit, 1);
}

// Runs LAMADLG; while laminates, loads and criteria are all several, asks for
// a single criterion and runs it again as long as each pass shrinks the
// criteria list (a pass that changes nothing ends the asking). 1 when the
// first run ended with OK.
int RunOptionsDialog(kvDialog* dialog)
{
    const int closed = AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0);
    if (AllThreeMultiple()) {
        AppMessage(dialog, "Select single failure criterion");
        // For example, going from 3 criteria to 2 asks again, and reaching 1 ends the loop.
        // Cancelling, or an OK that leaves 2 at 2, ends it too, so the user is never held in the
        // dialog.
        for (int before = CriteriaCount(); CriteriaCount() > 1;) {
            if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) != DLG_OK || CriteriaCount() >= before)
                break;
            before = CriteriaCount();
        }
    }
    return closed == DLG_OK;
}

void ChangeAnalysisType(kvDialog* dialog, int id)
{
    // DLF is cleared for every type and set again below for DlfId alone, so no earlier choice
    // remains.
    SetOption(VRG_DLF, 0);
    if (id == LoadResponseId) {
        DlgEnable(dialog, MultipleCheckId, 0);
        DlgEnable(dialog, MultipleSelectId, 0);
    }
    if (id == DlfId)
        SetOption(VRG_DLF, 1);
    if (IsFailureType(id)) {
        DlgEnable(dialog, MultipleCheckId, 1);
        DlgEnable(dialog, MultipleSelectId, 1);
        if (AllThreeMultiple()) {
            Array* note = CreateArray(0, SK_STR_TBL);
            // Writing at index count appends the line to the note.
            for (const char* line : {"You have already selected a variable", "and a parameter.You must select a single",
                                     "criterion from the analysis options to use", "FPF or DLF analysis."})
                SetStringArrayElem(note->count, note, line);
            for (int before = CriteriaCount(); CriteriaCount() > 1;) {
                if (ShowMultiNoteList(dialog, note) != DLG_OK) {
                    DeleteArray(&note);
                    // The user declined, so the note is freed and a click on the load response
                    // radio is posted. It arrives after this call has returned and runs this
                    // method again for that type, which also redraws the radios.
                    AppPostMessage(AnyWidget(dialog), LoadResponseId, EV_CLICKED);
                    return;
                }
                if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) != DLG_OK || CriteriaCount() >= before)
                    break;
                before = CriteriaCount();
            }
            DeleteArray(&note);
        }
    }
    // Set only after the questions above, so that a declined change leaves the old type in place
    // until the posted click is handled.
    State.analysisType = id;
    ShowOptionsControls(dialog, IsFailureType(id));
    ResolveMultipleAnalysis(dialog);
    Refresh(dialog, false);
}

void ToggleMultipleCriteria(kvDialog* dialog)
{
    if (DlgIsChecked(dialog, MultipleCheckId)) {
        CommitMultipleCriteria();
        State.multipleCriteria = 1;
    } else {
        LeaveMultipleCriteria();
        State.multipleCriteria = 0;
    }
    SetOption(VRG_MultipleCrit, State.multipleCriteria);
    ResolveMultipleAnalysis(dialog);
    Refresh(dialog, false);
    RefreshOptionsSummaryLabel(dialog);
    FormatFailureParamsText();
}

void ChooseMultipleCriteria(kvDialog* dialog)
{
    if (AppRunDialog(dialog, "MULTIFAILCRITDLG", MultiFailCritDlgProc, 0) != DLG_OK)
        return;
    // Choosing criteria implies using them. Setting the check does not by itself commit anything,
    // so a click is sent as well, and ToggleMultipleCriteria then finds the box checked and
    // commits the criteria.
    if (!DlgIsChecked(dialog, MultipleCheckId)) {
        AppSetCheck(dialog, MultipleCheckId, 1);
        AppSendMessage(AnyWidget(dialog), MultipleCheckId, EV_CLICKED);
    }
    ShowMultipleCriteria(dialog);
    ResolveMultipleAnalysis(dialog);
    Refresh(dialog, false);
    RefreshOptionsSummaryLabel(dialog);
    FormatFailureParamsText();
}

void SelectObjects(kvDialog* dialog, int buttonId)
{
    // Only laminates are filtered, by the item type the dialog was opened for; loads pass a null
    // filter.
    const ItemFilter filter = buttonId == LaminateSelectId ? LaminateFilterOf(State.itemType) : nullptr;
    if (SelectSpecObjectsDialog(dialog, buttonId, filter, 1, State.variable, State.parameter) == 1) {
        FillLists(dialog);
        ResolveMultipleAnalysis(dialog);
    }
    Refresh(dialog, false);
}

void EditRange(kvDialog* dialog)
{
    const int role = State.variable == DimTheta ? 0 : 3;
    BehaviorParamRange* range = GetBehaviorParamRange(IT_LAMINATE, State.variable, State.parameter);
    // No range belongs to the current variable and parameter, so there is nothing to edit.
    if (range == nullptr)
        return;
    if (RunAngleRangeDialog(dialog, range, State.itemType, role) == DLG_OK) {
        SetThetaListFromRange(range);
        ResolveMultipleAnalysis(dialog);
    }
    Refresh(dialog, false);
}

void ChooseSingleTheta(kvDialog* dialog)
{
    SetThetaMode(dialog, 0);
    // When theta leaves the variable, the parameter moves up, because a parameter without a
    // variable has no view type: variable 3 with parameter 1 becomes 1 with 0.
    if (State.variable == DimTheta) {
        State.variable = State.parameter;
        State.parameter = DimNone;
    } else if (State.parameter == DimTheta) {
        State.parameter = DimNone;
    }
    RebuildThetaList();
    ResolveMultipleAnalysis(dialog);
    Refresh(dialog, false);
}

void ChooseMultipleTheta(kvDialog* dialog)
{
    SetThetaMode(dialog, 1);
    // Theta has to take its place before the list is rebuilt, because the range is found through
    // variable and parameter. Variable 1 with parameter 0 becomes variable 3 with parameter 1. If
    // both places are taken already, they stay.
    if (State.variable == DimNone) {
        State.variable = DimTheta;
    } else if (State.variable != DimTheta && State.parameter == DimNone) {
        State.parameter = State.variable;
        State.variable = DimTheta;
    }
    RebuildThetaList();
    ResolveMultipleAnalysis(dialog);
    Refresh(dialog, false);
}

void Run(kvDialog* dialog)
{
    if (State.multipleCriteria != 0 && CriteriaCount() < 2) {
        AppMessage(dialog, "Atleast two failure functions must be selected in multiple failure criterion mode");
        return;
    }
    // An empty selection opens the matching selection through a posted click and ends this run;
    // the user has to press OK again.
    if (Count(AnalysisSelection.laminates) == 0) {
        AppPostMessage(AnyWidget(dialog), LaminateSelectId, EV_CLICKED);
        return;
    }
    if (Count(AnalysisSelection.loadings) == 0) {
        AppPostMessage(AnyWidget(dialog), LoadSelectId, EV_CLICKED);
        return;
    }
    if (Count(AnalysisSelection.laminates) == 1)
        SetItemByHandle(GetHandleArrayElem(AnalysisSelection.laminates, 0));
    if (Count(AnalysisSelection.loadings) == 1)
        SetItemByHandle(GetHandleArrayElem(AnalysisSelection.loadings, 0));
    LamDeleteAllAngleResults();
    if (State.macros.macros.empty()) {
        AppMessage(dialog, "No result macros for this specification");
        return;
    }
    if (PrepareSelectedLaminates(dialog, MenuSlot(), true) == 0)
        return;
    // The selection is saved around the macro and restored after it, so that changes the macro
    // makes to it do not stay in the dialog.
    SaveAnalysisSelection();
    TakeCurrentSnapshot();
    // Recorded as the last run, so that the next Refresh reports a change only if something
    // differs from what was run here.
    CopySpecSnapshot(State.lastRun, State.current);
    RunSpecMacro(dialog, State.macros);
    RestoreAnalysisSelection();
}

void Close(kvDialog* dialog, int code)
{
    SetOption(VRG_MultipleCrit, 0);
    FormatFailureParamsText();
    // Cancel leaves the result windows open; only closing the window takes them down.
    if (code == MSG_CLOSE)
        CloseOpenResultWindows();
    EndSpecDialog(dialog, code);
}

} // namespace

void ResetLoadResponseState()
{
    // The options held by both snapshots are freed first, because the assignment below overwrites
    // the references to them.
    FreeAnalysisOptions(&State.lastRun.options);
    FreeAnalysisOptions(&State.current.options);
    State = LoadResponseState{};
}

int LoadResponseViewType(int variable, int parameter)
{
    // Rows: variable 0 to 4; columns: parameter 0 to 4.
    static const int ViewTypes[5][5] = {
        {1, 0, 0, 0, 0},
        {18, 0, 20, 21, 22},
        {19, 23, 0, 24, 25},
        {12, 26, 31, 0, 32},
        {33, 34, 35, 36, 0},
    };
    // A 0 means no view type, both for values out of range and for pairs such as the same
    // dimension twice or a parameter without a variable. Laminate against load gives 20, load
    // against laminate 23.
    if (variable < 0 || variable > 4 || parameter < 0 || parameter > 4)
        return 0;
    return ViewTypes[variable][parameter];
}

int LamLoadRespDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog, value);
        return 0;
    case ApplyMessage:
        Apply(dialog);
        return 0;
    case LaminateSelectId:
    case LoadSelectId:
        SelectObjects(dialog, code);
        return 0;
    case RangeId:
        EditRange(dialog);
        return 0;
    case SwitchId:
        // ResolveMultipleAnalysis accepts either order, so the swap lasts: laminate 1 and load 2
        // become 2 and 1.
        if (State.variable != DimTheta)
            std::swap(State.variable, State.parameter);
        ResolveMultipleAnalysis(dialog);
        Refresh(dialog, false);
        return 0;
    case OptionsId:
        if (RunOptionsDialog(dialog))
            RefreshOptionsSummaryLabel(dialog);
        ResolveMultipleAnalysis(dialog);
        Refresh(dialog, false);
        return 0;
    case ThetaFieldId:
        // Applied when the field loses focus, not on each keystroke, so half-typed values are not
        // checked.
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, false);
        return 0;
    case LoadResponseId:
    case FpfId:
    case DlfId:
        ChangeAnalysisType(dialog, code);
        return 0;
    case SingleThetaRadioId:
        ChooseSingleTheta(dialog);
        return 0;
    case MultipleThetaRadioId:
        ChooseMultipleTheta(dialog);
        return 0;
    case MacroComboId:
        if (value == EV_COMBO_PICKED)
            State.macros.selected = DlgGetComboIndex(dialog, MacroComboId);
        return 0;
    case MultipleSelectId:
        ChooseMultipleCriteria(dialog);
        return 0;
    case MultipleCheckId:
        ToggleMultipleCriteria(dialog);
        return 0;
    case DLG_OK:
        // The fields are applied first, so that a value typed just before OK
        // counts; a refused theta value stops the run.
        Refresh(dialog, false);
        // Result 1, nothing selected, still goes on, because Run then opens the missing selection.
        if (State.applyResult != 2)
            Run(dialog);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpLoadResponse);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        Close(dialog, code);
        return 0;
    default:
        return 0;
    }
}
