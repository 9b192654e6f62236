// The laminate sensitivity to layer orientations DEFLAMSENLOR: one laminate,
// for failure one load, and a tolerance for each of the laminate's layer
// orientations, written into the laminate (VRL_ThetaSen, VRL_Tolerance) for
// the report macro that studies the 2.5D behaviour or the first-ply failure
// within the tolerances. Also the orientation list filter.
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
    ID_ORIENTATIONS = 135,
    ID_TOLERANCE = 569,
    MSG_APPLY = 1150,
};

constexpr int HELP_SENS_ORIENT_ADEF = 172;
constexpr int ThetaCode = 1000;

// What the dialog keeps from program start to exit: what both sensitivity
// dialogs keep, the tolerance of each orientation entry by position (growing
// with the longest list seen) and the entry the field shows.
struct SensOrientState {
    SensSpecState spec;
    std::vector<double> tolerances;
    int shownEntry = -1;
};
SensOrientState State;

void ToleranceNumbers(Handle laminate, std::vector<double>& numbers)
{
    for (int i = 0; i < GetItemTblCount(VRL_Tolerance, laminate); ++i)
        numbers.push_back(GetItemDoubleTblVar(VRL_Tolerance, laminate, i));
}

const SensSpecKind Kind = {
    "DEFLAMSENLOR", "Laminate sensitivity to layer orientations - analysis specification",
    LamSensOrientDlgProc, 32, 33, HELP_SENS_ORIENT_ADEF, true, ToleranceNumbers,
};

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

// Apply (message 1150).
void Apply(kvDialog* dialog)
{
    if (State.spec.failure && !SensLoadChosen(dialog)) {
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
    State.spec.remembered25D = !State.spec.failure;
}

void Refresh(kvDialog* dialog, bool first)
{
    RefreshSensSpec(dialog, Kind, State.spec, first);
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

void Initialise(kvDialog* dialog)
{
    State.shownEntry = -1;
    BeginSensSpecInit(dialog, State.spec);
    FillOrientationList(dialog);
    ToleranceFieldStep(dialog);
    EndSensSpecInit(dialog, Kind, State.spec);
}

} // namespace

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
    case ID_ORIENTATIONS:
        if (value == EV_SELECTION)
            ToleranceFieldStep(dialog);
        return 0;
    case ID_TOLERANCE:
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, false);
        return 0;
    case DLG_OK:
        if (ValidateTolerances(dialog) == 0)
            return 0;
        AppSendMessage(AnyWidget(dialog), MSG_APPLY, 0);
        RunSensSpec(dialog, Kind, State.spec);
        return 0;
    default:
        HandleSensSpecMessage(dialog, Kind, State.spec, code, value);
        return 0;
    }
}

int OpenLamSensOrientSpec(int, kvWidget*, int)
{
    return OpenSensSpec(Kind);
}

void ResetSensOrientState()
{
    ResetSensSpecState(State.spec);
    State = SensOrientState{};
}
