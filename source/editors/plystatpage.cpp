// The statistical distributions page of the ply editor (PLYPROPABDLG): a
// distribution and a standard deviation or coefficient of variation for each
// ply constant and first-failure strength that probabilistic analyses vary.
#include "editors/editors_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The enumerators convert to int, so they serve both as control ids in the calls below and as case
// labels beside the DLG_ codes in the dialog procedure.
enum StatControl : int {
    VariableList = 106, DistributionCombo = 1250, VariableLabel = 1251, ValueField = 1252, ValueUnit = 1253,
    DeviationUnit = 1254, DeviationField = 1255, CoefficientField = 1256,
};

// This order becomes the order of Stat.rows, and through it the order of the list and of the rows
// stored in the ply.
constexpr int StatVars[] = {VRP_E_1,     VRP_E_2,     VRP_E_3,    VRP_G_12,   VRP_G_23, VRP_G_31, VRP_nu_12,
                            VRP_nu_23,   VRP_nu_13,   VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2, VRS_s1c,
                            VRS_s1t,     VRS_s2c,     VRS_s2t,    VRS_s4,     VRS_s5,   VRS_s6};

// One row of the page's table.
struct StatRow {
    int var;
    // DBL_MAX means that no deviation is entered. Such a row is not stored on OK.
    double deviation = DBL_MAX;
    // Held as a fraction of the value, not stored in the ply but worked out again from the
    // deviation when the page opens.
    double coefficient = DBL_MAX;
    // Index into the distribution combo: 0 None, 1 Normal, 2 Log-normal, 3 Weibull, 4 EVD. The
    // combo must be filled in that order.
    int distribution = 0;
};

struct StatPage {
    std::vector<StatRow> rows;
    // Holds indices into rows, not variable numbers. With shown = {0, 3}, the second list line
    // stands for rows[3].
    std::vector<size_t> shown; // table rows in list order
};
// Shared by all functions of the page and refilled at MSG_INIT. The number of rows does not change
// after that, so pointers from SelectedRow stay valid while the list is rebuilt.
StatPage Stat;

QuantityCode QuantityOf(int var)
{
    return static_cast<QuantityCode>(GetVarQuantity(var));
}

std::string Description(int var)
{
    const VarDef* def = GetVarDef(var);
    return def != nullptr && def->description != nullptr ? def->description : GetVarName(var);
}

// The variable's value: the ply's or its first-failure allowables item's.
double ValueOf(int var)
{
    // The strengths belong to an IT_STRESS item, so their value depends on which one is current.
    // InitStatPage selects it before the first value is read. Without an owner the value counts as
    // not set.
    const VarDef* def = GetVarDef(var);
    Handle owner = GetCurrentItem(def != nullptr && def->ownerType == IT_STRESS ? IT_STRESS : IT_PLY);
    return owner != nullptr ? GetItemDoubleVar(var, owner) : DBL_MAX;
}

bool Has(std::initializer_list<int> vars, int var)
{
    for (int each : vars)
        if (each == var)
            return true;
    return false;
}

// A variable that has no row on the page also answers false.
bool HasDeviation(int var)
{
    for (const StatRow& row : Stat.rows)
        if (row.var == var)
            return row.deviation != DBL_MAX;
    return false;
}

// Whether the row's variable is listed for the behaviour.
bool Listed(int var, int behaviour)
{
    // Without a value there is nothing to spread, so this test comes before the behaviour and
    // applies to the default case too.
    if (ValueOf(var) == DBL_MAX)
        return false;
    // In an isotropic plane G = E / (2 (1 + nu)), so two of the three settle the third. Once E_1
    // and G_12 have deviations, nu_12 leaves the list, and it returns when one of the two is
    // cleared.
    auto excluded = [var](int e, int g, int nu) {
        return (var == e && HasDeviation(g) && HasDeviation(nu)) || (var == g && HasDeviation(e) && HasDeviation(nu))
               || (var == nu && HasDeviation(e) && HasDeviation(g));
    };
    switch (behaviour) {
    case 1:
        return Has({VRP_alpha_1, VRP_beta_1, VRP_E_1, VRP_G_12, VRP_nu_12, VRS_s1c, VRS_s1t, VRS_s6}, var)
               && !excluded(VRP_E_1, VRP_G_12, VRP_nu_12);
    case 2:
        return Has({VRP_alpha_1, VRP_beta_1, VRP_E_1, VRP_E_3, VRP_G_12, VRP_G_31, VRP_nu_12, VRP_nu_13, VRS_s1t,
                    VRS_s1c, VRS_s6, VRS_s5},
                   var)
               && !excluded(VRP_E_1, VRP_G_12, VRP_nu_12);
    case 3:
        return Has({VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2, VRP_E_1, VRP_E_2, VRP_G_12, VRP_G_23, VRP_nu_12,
                    VRP_nu_23, VRS_s1t, VRS_s1c, VRS_s2c, VRS_s2t, VRS_s6, VRS_s4},
                   var)
               && !excluded(VRP_E_2, VRP_G_23, VRP_nu_23);
    // Other behaviours list each variable that has a value and tie no constants together.
    default:
        return true;
    }
}

// The absolute value keeps the result positive for negative constants: deviation 5 with value -50
// gives 0.1. A value of 0 gives DBL_MAX instead of a division by zero.
double Coefficient(double deviation, double value)
{
    return deviation == DBL_MAX || value == DBL_MAX || value == 0 ? DBL_MAX : std::fabs(deviation / value);
}

// Translates the list line through Stat.shown, so the list and shown must be filled together.
// Returns null when no line is selected.
StatRow* SelectedRow(kvDialog* dialog)
{
    const int row = AppListBox_GetSelectedRow(AppGetControl(dialog, VariableList));
    return row >= 0 && row < static_cast<int>(Stat.shown.size()) ? &Stat.rows[Stat.shown[static_cast<size_t>(row)]]
                                                                : nullptr;
}

// Without a selected row the fields are emptied, the combo goes to None and both entry fields are
// disabled. It reads only Stat and the current values, so it can be called after any change.
void ShowRowFields(kvDialog* dialog)
{
    const StatRow* row = SelectedRow(dialog);
    const int var = row ? row->var : -1;
    const double value = row ? ValueOf(var) : DBL_MAX;
    DlgSetLabelText(dialog, VariableLabel, row ? (Description(var) + " value").c_str() : "Variable value");
    DlgSetEditDouble(dialog, ValueField, row ? QuantityOf(var) : QC_NUMBER, value);
    DlgSetEditDouble(dialog, DeviationField, row ? QuantityOf(var) : QC_NUMBER, row ? row->deviation : DBL_MAX);
    DlgSetEditDouble(dialog, CoefficientField, QC_FACTOR, row ? row->coefficient : DBL_MAX);
    for (int id : {ValueUnit, DeviationUnit})
        DlgSetLabelText(dialog, id, row ? GetUnitLabel(QuantityOf(var)) : "");
    AppCombo_SetIndex(AppGetControl(dialog, DistributionCombo), row ? row->distribution : 0);
    const bool distributed = row != nullptr && row->distribution != 0;
    DlgEnable(dialog, DeviationField, distributed);
    // A coefficient cannot be turned into a deviation when the value is 0, so then only the
    // deviation can be entered.
    DlgEnable(dialog, CoefficientField, distributed && value != 0);
}

void FillStatList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, VariableList);
    // Read before the list is cleared, which would lose it. The position is kept, not the
    // variable: if a line above drops out, the selection lands on the next variable, and a
    // position past the end falls back to the first line.
    const int selected = AppListBox_GetSelectedRow(list);
    AppListBox_Clear(list);
    Stat.shown.clear();
    const int behaviour = GetIntVar(VRP_Mechanical);
    for (size_t n = 0; n < Stat.rows.size(); ++n) {
        if (!Listed(Stat.rows[n].var, behaviour))
            continue;
        Stat.shown.push_back(n);
        const std::string description = Description(Stat.rows[n].var);
        const std::string text = Stat.rows[n].deviation != DBL_MAX ? description + " (defined)" : description;
        AppListBox_Insert(text.c_str(), list, -1);
    }
    AppListBox_Select(selected >= 0 && selected < static_cast<int>(Stat.shown.size()) ? selected : 0, list);
}

void InitStatPage(kvDialog* dialog)
{
    Handle ply = GetCurrentItem(IT_PLY);
    Stat.rows.clear();
    for (int var : StatVars)
        Stat.rows.push_back({var});
    if (Handle environment =
            FindPlyEnvironment(ply, GetItemDoubleVar(VRP_Env_Temp, ply), GetItemDoubleVar(VRP_Env_Moist, ply)))
        SetItemStringVar(VRPV_StrengthSetName, environment, NOMINAL_NAME);
    // ValueOf takes strengths from the current IT_STRESS item, so the item must be chosen before
    // the coefficients are computed and the list is filled.
    if (Handle first = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1))
        SetCurrentItem(first);
    DlgEnable(dialog, ValueField, 0);
    kvWidget* combo = AppGetControl(dialog, DistributionCombo);
    AppCombo_Clear(combo);
    for (const char* name : {"None", "Normal", "Log-normal", "Weibull", "EVD"})
        AppCombo_Insert(name, combo, -1);
    for (int n = 0; n < GetItemTblCount(VRP_StdDev, ply); ++n) {
        const char* name = GetItemStrTblVar(VRP_StatVarName, ply, n);
        // Stored rows are matched by variable, not by position, because the ply holds only the
        // variables with a deviation. A missing name becomes -1 and finds no row.
        const int var = name != nullptr ? GetVarId(name) : -1;
        for (StatRow& row : Stat.rows)
            if (row.var == var) {
                row.distribution = GetItemIntTblVar(VRP_Distribution, ply, n);
                row.deviation = GetItemDoubleTblVar(VRP_StdDev, ply, n);
                row.coefficient = Coefficient(row.deviation, ValueOf(var));
            }
    }
    FillStatList(dialog);
    ShowRowFields(dialog);
}

// Updates the selected row from the fields after the control changed.
void UpdateRow(kvDialog* dialog, int changed)
{
    StatRow* row = SelectedRow(dialog);
    if (row == nullptr)
        return;
    const double value = ValueOf(row->var);
    const int distribution = DlgGetComboIndex(dialog, DistributionCombo);
    // With None, or no combo selection, both stay at DBL_MAX, so picking None erases the deviation
    // and the coefficient.
    double s = DBL_MAX, c = DBL_MAX;
    if (distribution > 0) {
        s = DlgGetEditDouble(dialog, DeviationField, QuantityOf(row->var), FieldReport::Report);
        // -DBL_MAX ends the update before the row is touched, whereas DBL_MAX is a field without
        // an entry.
        if (s == -DBL_MAX)
            return;
        c = DlgGetEditDouble(dialog, CoefficientField, QC_FACTOR, FieldReport::Report);
        if (c == -DBL_MAX)
            return;
        const bool valueUsable = value != DBL_MAX && value != 0;
        if (changed == DeviationField) {
            // The edited field decides the other one: with value 200, a deviation of 10 gives the
            // coefficient 0.05. Clearing the deviation clears the coefficient too.
            c = s == DBL_MAX ? DBL_MAX : valueUsable ? std::fabs(s / value) : c;
        } else if (changed == CoefficientField) {
            // The reverse direction: with value 200, a coefficient of 0.1 gives the deviation 20.
            s = c == DBL_MAX ? DBL_MAX : valueUsable ? std::fabs(value * c) : s;
        } else if (valueUsable) {
            // After a combo pick neither field is the newer one, so only a missing number is
            // filled in from the other.
            if (c == DBL_MAX && s != DBL_MAX)
                c = std::fabs(s / value);
            else if (c != DBL_MAX && s == DBL_MAX)
                s = std::fabs(value * c);
        }
    }
    row->distribution = distribution < 0 ? 0 : distribution;
    row->deviation = s;
    row->coefficient = c;
    // A new deviation can change the "(defined)" mark and which constants are listed. Picking a
    // distribution other than None skips the rebuild.
    if (changed != DistributionCombo || distribution == 0)
        FillStatList(dialog);
    // The rebuilt list may have another variable at the selected position, so the fields are
    // loaded from the selection and not from row.
    ShowRowFields(dialog);
}

void StatOk(kvDialog* dialog)
{
    int position = 0;
    // All rows are checked before the ply is touched, so a refusal leaves its tables as they were
    // and the dialog open. A coefficient of 0.05 passes and 1.2 is refused, while DBL_MAX counts
    // as not entered.
    for (const StatRow& row : Stat.rows) {
        if (ValueOf(row.var) == DBL_MAX)
            continue;
        const char* refusal = nullptr;
        if (row.deviation != DBL_MAX && row.distribution == 0)
            refusal = "Distribution type must be defined";
        else if (row.coefficient != DBL_MAX && !(row.coefficient > 0 && row.coefficient <= 1))
            refusal = "Coefficient of variation must be > 0 and <= 1";
        if (refusal != nullptr) {
            AppMessage(dialog, "%s", refusal);
            AppListBox_Select(position, AppGetControl(dialog, VariableList));
            ShowRowFields(dialog);
            return;
        }
        ++position;
    }
    Handle ply = GetCurrentItem(IT_PLY);
    // Cleared first so that no old rows remain when fewer variables are stored than before.
    for (int var : {VRP_StatVarName, VRP_Distribution, VRP_StdDev})
        ClearItemTblVar(var, ply);
    // Counts stored rows apart from page rows, so the tables have no gaps: deviations in page rows
    // 0 and 3 go to table rows 0 and 1.
    int stored = 0;
    for (const StatRow& row : Stat.rows) {
        if (row.deviation == DBL_MAX)
            continue;
        // The three setters take item, row and value in different orders, so a call cannot be
        // copied from one to another by changing the name alone.
        SetItemStrTblVar(VRP_StatVarName, ply, stored, GetVarName(row.var));
        SetItemIntTblVar(VRP_Distribution, stored, ply, row.distribution);
        SetItemDoubleTblVar(stored, row.deviation, VRP_StdDev, ply);
        ++stored;
    }
    // The ids are looked up from the names, so this must follow the writing of the names.
    RebuildPlyStatVarIds(ply);
    AppSetEndCode(dialog, DLG_OK);
}

} // namespace

int PlyStatDistDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitStatPage(dialog);
        break;
    case DLG_OK:
        StatOk(dialog);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // The statistical tables are written only on OK, so dropping the rows here discards the
        // edits.
        Stat = {};
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_PLYSTATISTICALDIST);
        break;
    case VariableList:
        if (value == EV_SELECTION)
            ShowRowFields(dialog);
        break;
    case DistributionCombo:
        if (value == EV_COMBO_PICKED)
            UpdateRow(dialog, DistributionCombo);
        break;
    case DeviationField:
    case CoefficientField:
        // Converting when the focus leaves the field, not while typing, keeps half-typed numbers
        // out of the row. The code is the control id, which tells UpdateRow which field leads.
        if (value == EV_EDIT_FOCUS_OUT)
            UpdateRow(dialog, code);
        break;
    default:
        break;
    }
    return 0;
}
