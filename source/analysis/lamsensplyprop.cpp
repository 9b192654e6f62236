// The laminate sensitivity to ply properties DEFLAMSENPLP: one laminate, for
// failure one load, one ply property and for each ply of the laminate a minus
// and a plus tolerance of it, written into the laminate (VRL_Variable,
// VRL_PlyName, VRL_TolMin, VRL_TolMax) for the report macro that studies the
// 2.5D behaviour or the first-ply failure within the tolerances. Tolerances
// belong to a ply and a property and stay for the program run.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "editors/editors.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

#include <array>
#include <cfloat>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

enum SensPlyPropControl : int {
    ID_LAMINATE = 206,
    ID_PROPERTY = 568,
    ID_UNITS = 155,
    ID_PLIES = 202,
    ID_VALUE = 572,
    ID_UNIT = 573,
    ID_MINUS = 569,
    ID_PLUS = 570,
    MSG_APPLY = 1150,
};

constexpr int HELP_SENS_PPRO_ADEF = 173;
constexpr int PropertyCount = 8;

const char* const SensPlyPropertyTexts[PropertyCount + 1] = {"E_1",     "E_2",     "G_12",   "nu_12", "alpha_1",
                                                             "alpha_2", "beta_1", "beta_2", nullptr};
constexpr int SensPlyProperties[PropertyCount] = {VRP_E_1,     VRP_E_2,     VRP_G_12,  VRP_nu_12,
                                                  VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2};

// A ply's {minus, plus} tolerance of each property in SI; DBL_MAX when not
// given.
struct Tolerance {
    double minus = DBL_MAX;
    double plus = DBL_MAX;
};
using PlyTolerances = std::array<Tolerance, PropertyCount>;

// What the dialog keeps from program start to exit: what both sensitivity
// dialogs keep, the tolerances by ply and the ply and property the fields
// show.
struct SensPlyPropState {
    SensSpecState spec;
    std::map<Handle, PlyTolerances> tolerances;
    Handle shownPly = nullptr;
    int shownProperty = -1;
    int rememberedProperty = 0;
};
SensPlyPropState State;

void ToleranceNumbers(Handle laminate, std::vector<double>& numbers)
{
    for (int var : {VRL_TolMin, VRL_TolMax})
        for (int i = 0; i < GetItemTblCount(var, laminate); ++i)
            numbers.push_back(GetItemDoubleTblVar(var, laminate, i));
    numbers.push_back(GetItemIntVar(laminate, VRL_Variable));
}

const SensSpecKind Kind = {
    "DEFLAMSENPLP", "Laminate sensitivity to ply properties - analysis specification",
    LamSensPlyPropDlgProc, 29, 30, HELP_SENS_PPRO_ADEF, false, ToleranceNumbers,
};

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

int Quantity(int property)
{
    return GetVarQuantity(SensPlyProperties[property]);
}

// The ply a row of the list stands for: the row's text as a ply name, else
// the text after its first blank.
Handle RowPly(const std::string& row)
{
    if (Handle ply = FindItemByTypeName(IT_PLY, row.c_str()))
        return ply;
    const size_t blank = row.find(' ');
    return blank == std::string::npos ? nullptr : FindItemByTypeName(IT_PLY, row.substr(blank + 1).c_str());
}

std::vector<std::string> Rows(kvDialog* dialog)
{
    return DlgGetListStrings(AppGetControl(dialog, ID_PLIES));
}

int SelectedProperty(kvDialog* dialog)
{
    const int index = DlgGetComboIndex(dialog, ID_PROPERTY);
    return index >= 0 && index < PropertyCount ? index : 0;
}

Handle SelectedPly(kvDialog* dialog)
{
    const std::optional<std::string> row = DlgGetListSelectionText(dialog, ID_PLIES);
    return row ? RowPly(*row) : nullptr;
}

// The fields go into the ply and property they show: an empty field is a
// tolerance not given.
void CommitTolerances(kvDialog* dialog)
{
    if (State.shownPly == nullptr || State.shownProperty < 0)
        return;
    const auto quantity = static_cast<QuantityCode>(Quantity(State.shownProperty));
    Tolerance& tolerance = State.tolerances[State.shownPly][static_cast<size_t>(State.shownProperty)];
    tolerance.minus = DlgGetEditDouble(dialog, ID_MINUS, quantity, FieldReport::Silent);
    tolerance.plus = DlgGetEditDouble(dialog, ID_PLUS, quantity, FieldReport::Silent);
}

// Value, unit and tolerances of the ply and property, in the display unit.
void ShowValues(kvDialog* dialog, Handle ply, int property)
{
    const int quantity = Quantity(property);
    const double value = ply != nullptr ? GetItemDoubleVar(SensPlyProperties[property], ply) : DBL_MAX;
    char text[64] = "-";
    if (value != DBL_MAX && value != -DBL_MAX)
        std::snprintf(text, sizeof text, "%g", value / GetUnitFactor(quantity));
    DlgSetLabelText(dialog, ID_VALUE, text);
    DlgSetLabelText(dialog, ID_UNIT, GetUnitLabel(quantity));
    Tolerance tolerance;
    if (auto found = State.tolerances.find(ply); ply != nullptr && found != State.tolerances.end())
        tolerance = found->second[static_cast<size_t>(property)];
    DlgSetEditDouble(dialog, ID_MINUS, static_cast<QuantityCode>(quantity), tolerance.minus);
    DlgSetEditDouble(dialog, ID_PLUS, static_cast<QuantityCode>(quantity), tolerance.plus);
}

// The show-and-commit step of every ply or property change.
void ShowPlyPropertyTolerance(kvDialog* dialog)
{
    if (Rows(dialog).empty()) {
        DlgSetLabelText(dialog, ID_VALUE, " ");
        DlgSetLabelText(dialog, ID_UNIT, " ");
        return;
    }
    CommitTolerances(dialog);
    State.shownPly = SelectedPly(dialog);
    State.shownProperty = SelectedProperty(dialog);
    State.rememberedProperty = State.shownProperty;
    ShowValues(dialog, State.shownPly, State.shownProperty);
}

void FillPlyList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, ID_PLIES);
    AppListBox_Clear(list);
    if (Count(AnalysisSelection.laminates) == 0)
        return;
    SetItemByHandle(GetHandleArrayElem(AnalysisSelection.laminates, 0));
    RebuildPlyNameList();
    FillPlyNameListWidget(dialog);
    if (AppListBox_Count(list) > 0)
        AppListBox_Select(0, list);
}

double Given(double tolerance)
{
    return tolerance == DBL_MAX || tolerance == -DBL_MAX ? 0.0 : tolerance;
}

// Apply (message 1150): the fields committed and shown again, the property
// and each row's tolerances written into the first selected laminate.
void Apply(kvDialog* dialog)
{
    AssignSelectionFailureCriteria();
    ShowPlyPropertyTolerance(dialog);
    if (Count(AnalysisSelection.laminates) > 0) {
        Handle laminate = GetHandleArrayElem(AnalysisSelection.laminates, 0);
        SetItemByHandle(laminate);
        const int property = SelectedProperty(dialog);
        SetItemIntVar(VRL_Variable, SensPlyProperties[property], laminate);
        ClearItemTblVar(VRL_PlyName, laminate);
        ClearItemTblVar(VRL_TolMin, laminate);
        ClearItemTblVar(VRL_TolMax, laminate);
        const std::vector<std::string> rows = Rows(dialog);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int position = static_cast<int>(i);
            Handle ply = RowPly(rows[i]);
            Tolerance tolerance;
            if (auto found = State.tolerances.find(ply); ply != nullptr && found != State.tolerances.end())
                tolerance = found->second[static_cast<size_t>(property)];
            const char* name = ply != nullptr ? GetItemStringVar(VRP_Name, ply) : rows[i].c_str();
            SetItemStrTblVar(VRL_PlyName, laminate, position, name);
            SetItemDoubleTblVar(position, Given(tolerance.minus), VRL_TolMin, laminate);
            SetItemDoubleTblVar(position, Given(tolerance.plus), VRL_TolMax, laminate);
        }
    }
    State.spec.remembered25D = !State.spec.failure;
}

void Refresh(kvDialog* dialog, bool first)
{
    RefreshSensSpec(dialog, Kind, State.spec, first);
}

// Shows the refused row's ply, selects it and focuses the failing field.
void ShowRefusedRow(kvDialog* dialog, int row, Handle ply, int property, bool minusPassed)
{
    AppListBox_Select(row, AppGetControl(dialog, ID_PLIES));
    AppCombo_SetIndex(AppGetControl(dialog, ID_PROPERTY), property);
    State.shownPly = ply;
    State.shownProperty = property;
    ShowValues(dialog, ply, property);
    DlgSetFocus(dialog, minusPassed ? ID_PLUS : ID_MINUS);
}

// One tolerance of a row: 1 when it keeps the value inside the quantity's
// limits (or is not given), 0 else, with the message for a number outside.
int ToleranceKeepsLimits(kvDialog* dialog, double value, double tolerance, double sign, int quantity)
{
    if (tolerance == DBL_MAX)
        return 1;
    if (tolerance == -DBL_MAX)
        return 0;
    if (CheckQuantityLimits(quantity, value + sign * tolerance) == 0)
        return 1;
    double minimum = DBL_MAX, maximum = DBL_MAX;
    GetQuantityLimits(quantity, &minimum, &maximum);
    const char* unit = GetUnitLabel(quantity);
    AppMessage(dialog, "%s",
               FormatTxiText(TXI_FMT_OUT_OF_RANGE, ConvertToUnit(quantity, minimum), ConvertToUnit(quantity, maximum),
                             unit != nullptr ? unit : "")
                   .c_str());
    return 0;
}

// Tolerance validation of OK: 1 when the tolerances may run.
int ValidateTolerances(kvDialog* dialog)
{
    const int property = State.shownProperty >= 0 ? State.shownProperty : SelectedProperty(dialog);
    const int quantity = Quantity(property);
    const std::vector<std::string> rows = Rows(dialog);
    int given = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        Handle ply = RowPly(rows[i]);
        if (ply == nullptr)
            continue;
        Tolerance tolerance;
        if (auto found = State.tolerances.find(ply); found != State.tolerances.end())
            tolerance = found->second[static_cast<size_t>(property)];
        const double value = GetItemDoubleVar(SensPlyProperties[property], ply);
        if (value != DBL_MAX) {
            const bool minusPassed = ToleranceKeepsLimits(dialog, value, tolerance.minus, -1.0, quantity) == 1;
            if (!minusPassed || ToleranceKeepsLimits(dialog, value, tolerance.plus, 1.0, quantity) == 0) {
                ShowRefusedRow(dialog, static_cast<int>(i), ply, property, minusPassed);
                return 0;
            }
            given += Given(tolerance.minus) > 0.0 ? 1 : 0;
            given += Given(tolerance.plus) > 0.0 ? 1 : 0;
        }
    }
    if (given == 0) {
        AppMessage(dialog, "No tolerances given");
        return 0;
    }
    return 1;
}

// Tolerances of plies deleted since the last opening go.
void ForgetDeletedPlies()
{
    const std::vector<Handle> plies = GetItemsOfType(IT_PLY);
    for (auto entry = State.tolerances.begin(); entry != State.tolerances.end();) {
        bool present = false;
        for (Handle ply : plies)
            present = present || ply == entry->first;
        entry = present ? std::next(entry) : State.tolerances.erase(entry);
    }
}

void Initialise(kvDialog* dialog)
{
    BeginSensSpecInit(dialog, State.spec);
    FillPlyList(dialog);
    FillComboWithTexts(dialog, ID_PROPERTY, SensPlyPropertyTexts, State.rememberedProperty);
    ForgetDeletedPlies();
    State.shownPly = nullptr;
    State.shownProperty = -1;
    ShowPlyPropertyTolerance(dialog);
    EndSensSpecInit(dialog, Kind, State.spec);
}

void RunUnits(kvDialog* dialog)
{
    CommitTolerances(dialog);
    if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK && State.shownProperty >= 0)
        ShowValues(dialog, State.shownPly, State.shownProperty);
}

} // namespace

int LamSensPlyPropDlgProc(kvDialog* dialog, int code, intptr_t value)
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
        ChooseFromCombo(dialog, ID_LAMINATE, &AnalysisSelection.laminates, IT_LAMINATE, OrdinaryLaminateFilter);
        CommitTolerances(dialog);
        State.shownPly = nullptr;
        FillPlyList(dialog);
        ShowPlyPropertyTolerance(dialog);
        Refresh(dialog, false);
        return 0;
    case ID_PLIES:
        if (value == EV_SELECTION) {
            ShowPlyPropertyTolerance(dialog);
            Refresh(dialog, false);
        }
        return 0;
    case ID_PROPERTY:
        if (value == EV_COMBO_PICKED) {
            ShowPlyPropertyTolerance(dialog);
            Refresh(dialog, false);
        }
        return 0;
    case ID_UNITS:
        RunUnits(dialog);
        return 0;
    case ID_MINUS:
    case ID_PLUS:
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, false);
        return 0;
    case DLG_OK:
        AppSendMessage(AnyWidget(dialog), MSG_APPLY, 0);
        if (Count(AnalysisSelection.laminates) == 0)
            return 0;
        if (State.spec.failure && !SensLoadChosen(dialog)) {
            AppMessage(dialog, "No suitable loadings in this case");
            return 0;
        }
        if (ValidateTolerances(dialog) == 0)
            return 0;
        RunSensSpec(dialog, Kind, State.spec);
        return 0;
    default:
        HandleSensSpecMessage(dialog, Kind, State.spec, code, value);
        return 0;
    }
}

int OpenLamSensPlyPropSpec(int, kvWidget*, int)
{
    return OpenSensSpec(Kind);
}

void ResetSensPlyPropState()
{
    ResetSensSpecState(State.spec);
    State = SensPlyPropState{};
}
