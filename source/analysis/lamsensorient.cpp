// The laminate sensitivity to layer orientations DEFLAMSENLOR: one laminate,
// for failure one load, and a tolerance for each of the laminate's layer
// orientations, written into the laminate (VRL_ThetaSen, VRL_Tolerance) for
// the report macro that studies the 2.5D behaviour or the first-ply failure
// within the tolerances. Also the analysis-type switch the ply-property
// sensitivity shares and the orientation list filter.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "editors/editors.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum SensOrientControl : int {
    ID_LAMINATE = 206,
    ID_LOAD = 214,
    ID_BEHAVIOR = 571,
    ID_FAILURE = 347,
    ID_ORIENTATIONS = 135,
    ID_TOLERANCE = 569,
    ID_MACRO = 1137,
    ID_SUMMARY = 100,
    ID_OPTIONS = 357,
    MSG_APPLY = 1150,
};

constexpr int HELP_SENS_ORIENT_ADEF = 172;
constexpr int ViewTypeNone = 1;
constexpr int ViewTypeLam = 18;
constexpr int ThetaCode = 1000;

// What the dialog keeps from program start to exit: the analysis type, the
// tolerance of each orientation entry by position (growing with the longest
// list seen), the entry the field shows, the macro choice and the
// snapshots of the last run and of now.
struct SensOrientState {
    bool remembered25D = true;
    bool failure = false;
    std::vector<double> tolerances;
    int shownEntry = -1;
    SpecMacroChoice macros;
    SpecSnapshot lastRun;
    SpecSnapshot current;
};
SensOrientState State;

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

double& ToleranceAt(int entry)
{
    if (static_cast<size_t>(entry) >= State.tolerances.size())
        State.tolerances.resize(static_cast<size_t>(entry) + 1, 0.0);
    return State.tolerances[static_cast<size_t>(entry)];
}

// The value of an orientation entry: theta and -theta are the codes of the
// symbolic angles.
double EntryValue(const std::string& text)
{
    if (text == "theta")
        return ThetaCode;
    if (text == "-theta")
        return -ThetaCode;
    return std::atof(text.c_str());
}

std::vector<std::string> Entries(kvDialog* dialog)
{
    return DlgGetListStrings(AppGetControl(dialog, ID_ORIENTATIONS));
}

void ShowTolerance(kvDialog* dialog, int entry)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", ToleranceAt(entry));
    AppEdit_SetText(text, AppGetControl(dialog, ID_TOLERANCE));
    State.shownEntry = entry;
}

// Tolerance-field step 2: the field goes into the entry it shows; an empty
// field leaves it as it was.
void CommitTolerance(kvDialog* dialog)
{
    if (State.shownEntry < 0)
        return;
    const double value = DlgGetEditDouble(dialog, ID_TOLERANCE, QC_FACTOR, FieldReport::Report);
    if (value != DBL_MAX)
        ToleranceAt(State.shownEntry) = value;
}

// The selection of the orientation list changed (and at opening).
void ToleranceFieldStep(kvDialog* dialog)
{
    if (Entries(dialog).empty())
        return;
    CommitTolerance(dialog);
    const int selected = AppListBox_GetSelectedRow(AppGetControl(dialog, ID_ORIENTATIONS));
    ShowTolerance(dialog, selected >= 0 ? selected : 0);
}

// The laminate's own layer orientations, by absolute value, each positive
// value before its negative, the symbolic angles last.
void FillOrientationList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, ID_ORIENTATIONS);
    AppListBox_Clear(list);
    const Array* laminates = AnalysisSelection.laminates;
    if (Count(laminates) == 0)
        return;
    SetItemByHandle(GetHandleArrayElem(laminates, 0));
    ResetSpecValueList(0.0);
    Array* values = AnalysisSelection.values;
    ClearArray(values);
    CollectLaminateAngles(values, 1, 1);
    for (const std::string& row : AngleListRows(values, 1))
        AppListBox_Insert(row.c_str(), list, -1);
    Array* signedAngles = CreateArray(0, SK_DBL_TBL);
    CollectLaminateAngles(signedAngles, 0, 0);
    FilterOrientationList(ID_ORIENTATIONS, dialog, signedAngles);
    DeleteArray(&signedAngles);
    if (AppListBox_Count(list) > 0)
        AppListBox_Select(0, list);
}

int LoadChosen(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, ID_LOAD);
    return AppCombo_Count(combo) > 0 && AppCombo_GetIndex(combo) >= 0 && Count(AnalysisSelection.loadings) > 0;
}

// Apply (message 1150).
void Apply(kvDialog* dialog)
{
    if (State.failure && !LoadChosen(dialog)) {
        AppMessage(dialog, "No suitable loadings in this case");
        return;
    }
    AssignSelectionFailureCriteria();
    CommitTolerance(dialog);
    if (State.shownEntry >= 0)
        ShowTolerance(dialog, State.shownEntry);
    const Array* laminates = AnalysisSelection.laminates;
    if (Count(laminates) > 0) {
        Handle laminate = GetHandleArrayElem(laminates, 0);
        SetItemByHandle(laminate);
        const std::vector<std::string> entries = Entries(dialog);
        ClearItemTblVar(VRL_ThetaSen, laminate);
        ClearItemTblVar(VRL_Tolerance, laminate);
        for (size_t i = 0; i < entries.size(); ++i) {
            SetItemDoubleTblVar(static_cast<int>(i), EntryValue(entries[i]), VRL_ThetaSen, laminate);
            SetItemDoubleTblVar(static_cast<int>(i), ToleranceAt(static_cast<int>(i)), VRL_Tolerance, laminate);
        }
    }
    State.remembered25D = !State.failure;
}

int MenuSlot()
{
    return State.remembered25D ? 32 : 33;
}

void TakeCurrentSnapshot()
{
    std::vector<double> numbers;
    Handle laminate = Count(AnalysisSelection.laminates) > 0 ? GetHandleArrayElem(AnalysisSelection.laminates, 0)
                                                              : nullptr;
    for (int i = 0; laminate != nullptr && i < GetItemTblCount(VRL_Tolerance, laminate); ++i)
        numbers.push_back(GetItemDoubleTblVar(VRL_Tolerance, laminate, i));
    numbers.push_back(State.remembered25D ? 1.0 : 0.0);
    TakeSpecSnapshot(State.current, AnalysisSelection.laminates, AnalysisSelection.loadings, nullptr,
                     std::move(numbers), true);
}

void Refresh(kvDialog* dialog, bool first)
{
    AppSendMessage(AnyWidget(dialog), MSG_APPLY, 0);
    RefreshSpecMacros(dialog, State.macros, MenuSlot(),
                      Count(AnalysisSelection.laminates) > 1 ? ViewTypeLam : ViewTypeNone, first);
    TakeCurrentSnapshot();
    if (!SameSpecSnapshot(State.current, State.lastRun)) {
        if (Handle laminate = GetCurrentItem(IT_LAMINATE))
            DeleteChildItems(laminate, IT_LAMLRSP);
        MarkSpecificationChanged();
    }
}

// Tolerance validation of OK: 1 when the tolerances may run.
int ValidateTolerances(kvDialog* dialog)
{
    const std::vector<std::string> entries = Entries(dialog);
    if (entries.empty())
        return 0;
    CommitTolerance(dialog);
    bool anyGiven = false;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const double tolerance = ToleranceAt(i);
        if (tolerance < 0.0 || tolerance > 90.0) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_INVALID_PLYANGLE1));
            AppListBox_Select(i, AppGetControl(dialog, ID_ORIENTATIONS));
            ShowTolerance(dialog, i);
            DlgSetFocus(dialog, ID_TOLERANCE);
            return 0;
        }
        anyGiven = anyGiven || tolerance > 0.0;
    }
    if (!anyGiven) {
        AppMessage(dialog, "No tolerances given");
        return 0;
    }
    return 1;
}

void Run(kvDialog* dialog)
{
    if (State.failure && Count(AnalysisSelection.loadings) > 0)
        SetItemByHandle(GetHandleArrayElem(AnalysisSelection.loadings, 0));
    if (PrepareSelectedLaminates(dialog, MenuSlot(), false) == 0)
        return;
    if (State.failure && Count(AnalysisSelection.loadings) > 0)
        SetItemByHandle(GetHandleArrayElem(AnalysisSelection.loadings, 0));
    SaveAnalysisSelection();
    TakeCurrentSnapshot();
    CopySpecSnapshot(State.lastRun, State.current);
    RunSpecMacro(dialog, State.macros);
    RestoreAnalysisSelection();
}

void Initialise(kvDialog* dialog)
{
    State.failure = !State.remembered25D;
    State.shownEntry = -1;
    SetSensAnalysisType(dialog, State.failure ? 1 : 0);
    FillComboWithItems(dialog, ID_LAMINATE, IT_LAMINATE, EnsureSelectionList(&AnalysisSelection.laminates),
                       OrdinaryLaminateFilter);
    FillComboWithItems(dialog, ID_LOAD, IT_LOADING, EnsureSelectionList(&AnalysisSelection.loadings), nullptr);
    FillOrientationList(dialog);
    ToleranceFieldStep(dialog);
    if (GetItemCount(IT_LOADING) == 0) {
        kvWidget* combo = AppGetControl(dialog, ID_LOAD);
        AppCombo_Insert("No loads in the active case", combo, -1);
        AppCombo_SetIndex(combo, AppCombo_Count(combo) - 1);
        DlgEnable(dialog, DLG_OK, 0);
    }
    ResetSpecSnapshot(State.lastRun);
    ResetSpecSnapshot(State.current);
    State.macros.macros.clear();
    Refresh(dialog, true);
}

} // namespace

// Choosing a combo entry puts that object alone into the selection.
void ChooseFromCombo(kvDialog* dialog, int comboId, Array** cell, int type, ItemFilter filter)
{
    const std::optional<std::string> name = AppCombo_GetText(AppGetControl(dialog, comboId));
    if (!name)
        return;
    for (Handle item : GetItemsOfType(type)) {
        if ((filter != nullptr && filter(item) != 0) ||
            *name != GetItemStringVar(GetItemIdentVar(type, IDENT_NAME), item))
            continue;
        Array* list = EnsureSelectionList(cell);
        ClearArray(list);
        SetHandleArrayElem(0, list, item);
        return;
    }
}

void SetSensAnalysisType(kvDialog* dialog, int failure)
{
    if (DlgIsChecked(dialog, ID_BEHAVIOR) != (failure == 0 ? 1 : 0))
        AppSetCheck(dialog, ID_BEHAVIOR, failure == 0);
    if (DlgIsChecked(dialog, ID_FAILURE) != (failure != 0 ? 1 : 0))
        AppSetCheck(dialog, ID_FAILURE, failure != 0);
    DlgEnable(dialog, ID_OPTIONS, failure != 0);
    DlgEnable(dialog, ID_LOAD, failure != 0);
    if (failure != 0) {
        RefreshOptionsSummaryLabel(dialog);
    } else {
        DlgSetLabelText(dialog, ID_SUMMARY, " ");
    }
    if (GetItemCount(IT_LOADING) == 0)
        DlgEnable(dialog, DLG_OK, failure == 0);
}

void FilterOrientationList(int listId, kvDialog* dialog, const Array* values)
{
    kvWidget* list = AppGetControl(dialog, listId);
    if (list == nullptr)
        return;
    const std::vector<std::string> entries = DlgGetListStrings(list);
    AppListBox_Clear(list);
    for (const std::string& entry : entries) {
        const double value = EntryValue(entry);
        bool kept = false;
        for (int i = 0; values != nullptr && i < values->count && !kept; ++i)
            kept = GetDoubleArrayElem(values, i) == value;
        if (kept)
            AppListBox_Insert(entry.c_str(), list, -1);
    }
}

int LamSensOrientDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog);
        return 0;
    case MSG_APPLY:
        Apply(dialog);
        return 0;
    case ID_LAMINATE:
        if (value != EV_COMBO_PICKED && value != EV_SELECTION)
            return 0;
        State.shownEntry = -1;
        AppEdit_SetText("0", AppGetControl(dialog, ID_TOLERANCE));
        ChooseFromCombo(dialog, ID_LAMINATE, &AnalysisSelection.laminates, IT_LAMINATE, OrdinaryLaminateFilter);
        FillOrientationList(dialog);
        Refresh(dialog, false);
        return 0;
    case ID_LOAD:
        if (value != EV_COMBO_PICKED && value != EV_SELECTION)
            return 0;
        ChooseFromCombo(dialog, ID_LOAD, &AnalysisSelection.loadings, IT_LOADING, nullptr);
        Refresh(dialog, false);
        return 0;
    case ID_ORIENTATIONS:
        if (value == EV_SELECTION)
            ToleranceFieldStep(dialog);
        return 0;
    case ID_BEHAVIOR:
    case ID_FAILURE:
        State.failure = code == ID_FAILURE;
        SetSensAnalysisType(dialog, State.failure ? 1 : 0);
        Refresh(dialog, false);
        return 0;
    case ID_TOLERANCE:
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, false);
        return 0;
    case ID_OPTIONS:
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK)
            RefreshOptionsSummaryLabel(dialog);
        Refresh(dialog, false);
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            State.macros.selected = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case DLG_OK:
        if (ValidateTolerances(dialog) == 0)
            return 0;
        AppSendMessage(AnyWidget(dialog), MSG_APPLY, 0);
        Run(dialog);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_SENS_ORIENT_ADEF);
        return 0;
    case DLG_CANCEL:
        EndSpecDialog(dialog, code);
        return 0;
    case MSG_CLOSE:
        CloseOpenResultWindows();
        EndSpecDialog(dialog, code);
        return 0;
    default:
        return 0;
    }
}

int OpenLamSensOrientSpec(int, kvWidget*, int)
{
    CollectSelectedItems(IT_LAMINATE);
    CollectSelectedLoads(0);
    ResetSpecValueList(0.0);
    AppOpenModelessDialog("DEFLAMSENLOR", "Laminate sensitivity to layer orientations - analysis specification",
                          LamSensOrientDlgProc, 0);
    return 1;
}

void ResetSensOrientState()
{
    FreeAnalysisOptions(&State.lastRun.options);
    FreeAnalysisOptions(&State.current.options);
    State = SensOrientState{};
}
