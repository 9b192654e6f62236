// The FE unit system of a case: the scales of the options item that FE export
// macros and FE result readers apply, the unit tables they are chosen from and
// the dialog FEXPORTUNITS that chooses them.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "gui/gui.h"

#include <cmath>

namespace {

// Turns a choice of length, force and temperature unit into scale factors kept on the current
// IT_GENERAL item. The dialog works live: opening it copies the stored scales into Saved, each
// pick goes through CoupleInchPound and then UpdateFeUnitScales into the item, and Cancel or close
// writes Saved back. Combo rows double as table indexes, so combos and tables must keep the same
// order. GetFeScale supplies defaults for undefined values, and SetFeUnitScales derives the mass
// and modulus scales so that they stay in step with the others.
constexpr int LengthCombo = 523;
constexpr int ForceCombo = 524;
constexpr int TemperatureCombo = 1230;
constexpr int MassLabel = 154;
constexpr int TimeLabel = 525;
constexpr int HeatPowerLabel = 1302;
constexpr int DefaultsButton = 530;
constexpr int HelpFeUnits = 56;

// One unit: its factor (temperatures: scale) and second value (temperatures:
// offset). A table ends with a zero factor.
struct FeUnit {
    double factor;
    // The offset is added before the scale divides to reach °C: 212 °F gives (212 - 32) / 1.8 =
    // 100.
    double second;
    const char* name;
};

// Units per metre.
constexpr FeUnit FeLengthUnits[] = {
    {1.0, 0, "m"}, {1000.0, 0, "mm"}, {39.37007874015748, 0, "in"}, {0, 0, nullptr}};
// Units per newton.
constexpr FeUnit FeForceUnits[] = {{1e-6, 0, "MN"}, {0.001, 0, "kN"}, {1.0, 0, "N"}, {1000.0, 0, "mN"},
                                   {0.22480894311287594, 0, "lbf"}, {0, 0, nullptr}};
// Kilograms per unit.
constexpr FeUnit FeMassUnits[] = {{1e9, 0, "10^9 kg"},  {1e6, 0, "10^6 kg"}, {1000.0, 0, "10^3 kg"},
                                  {1.0, 0, "kg"},       {0.001, 0, "g"},     {1e-6, 0, "mg"},
                                  {1e-9, 0, "µg"},      {175.12683523622044, 0, "(lbf s^2)/in"},
                                  {0, 0, nullptr}};
// Scale and offset.
constexpr FeUnit FeTemperatureUnits[] = {
    {1.0, -273.15, "K"}, {1.0, 0.0, "°C"}, {1.8, -32.0, "°F"}, {1.8, -491.67, "°R"}, {0, 0, nullptr}};

// Rows of FeLengthUnits and FeForceUnits that CoupleInchPound ties together; they must follow when
// rows are inserted or moved.
constexpr int InchRow = 2;
constexpr int LbfRow = 4;

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-8;
}

const ControlTemplate FeUnitsControls[] = {
    {CT_LABEL, -1, nullptr, 6, 10, 50, 8, 0, "Length"},
    {CT_COMBOBOX, LengthCombo, "DLG_LENGTH", 60, 8, 70, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 6, 28, 50, 8, 0, "Force"},
    {CT_COMBOBOX, ForceCombo, "DLG_FORCE", 60, 26, 70, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 6, 46, 50, 8, 0, "Temperature"},
    {CT_COMBOBOX, TemperatureCombo, "DLG_TEMPERATURE", 60, 44, 70, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 6, 66, 50, 8, 0, "Mass"},
    {CT_LABEL, MassLabel, "DLG_MASS", 60, 66, 70, 8, 0, ""},
    {CT_LABEL, -1, nullptr, 6, 80, 50, 8, 0, "Time"},
    {CT_LABEL, TimeLabel, "DLG_TIME", 60, 80, 70, 8, 0, "s"},
    {CT_LABEL, -1, nullptr, 6, 94, 50, 8, 0, "Heat power"},
    {CT_LABEL, HeatPowerLabel, "DLG_HEATPOWER", 60, 94, 70, 8, 0, ""},
    {CT_PUSHBUTTON, DefaultsButton, "DLG_DEFAULTS", 140, 8, 50, 14, 0, "Defaults..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 36, 114, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 90, 114, 50, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 144, 114, 50, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate FeUnitsTemplates[] = {
    {"FEXPORTUNITS", "FE import/export unit options", FeUnitsControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The five scales as the dialog found them, restored by Cancel.
struct SavedScales {
    double length, force, tScale, tOffset, heatPower;
};
SavedScales Saved{1, 1, 1, 0, 1};

// Lists the names of the table in the combo and selects the last row whose
// factor (temperatures: offset) lies within 1e-8 of the value; none when no
// row does.
void FillUnitCombo(const FeUnit* table, kvDialog* dialog, int comboId, double value)
{
    kvWidget* combo = AppGetControl(dialog, comboId);
    AppCombo_Clear(combo);
    int selected = -1;
    // K and °C share the scale 1.0, °F and °R share 1.8, so a temperature row can be told apart by
    // its offset alone.
    const bool byOffset = table == FeTemperatureUnits;
    for (int row = 0; table[row].factor != 0; ++row) {
        AppCombo_Insert(table[row].name, combo, -1);
        if (Near(byOffset ? table[row].second : table[row].factor, value))
            selected = row;
    }
    AppCombo_SetIndex(combo, selected);
}

void ShowFeUnitChoice(kvDialog* dialog)
{
    // Saved rather than the item is read, so InitFeUnitsDialog must fill it first.
    FillUnitCombo(FeLengthUnits, dialog, LengthCombo, Saved.length);
    FillUnitCombo(FeForceUnits, dialog, ForceCombo, Saved.force);
    FillUnitCombo(FeTemperatureUnits, dialog, TemperatureCombo, Saved.tOffset);
    const bool inchPound = DlgGetComboIndex(dialog, ForceCombo) == LbfRow;
    // With in and lbf both stored, length is locked and force stays free as the way out; inch with
    // another force unit locks force instead.
    DlgEnable(dialog, LengthCombo, !inchPound);
    DlgEnable(dialog, ForceCombo, DlgGetComboIndex(dialog, LengthCombo) != InchRow || inchPound);
}

// The row of the combo in the table, or null when none is selected.
const FeUnit* SelectedUnit(const FeUnit* table, kvDialog* dialog, int comboId)
{
    const int row = DlgGetComboIndex(dialog, comboId);
    return row >= 0 ? &table[row] : nullptr;
}

// Sets the case's scales from the combos and shows the derived unit names. A
// combo without a selection (scales that match no unit) keeps its scale.
void UpdateFeUnitScales(kvDialog* dialog)
{
    const FeUnit* length = SelectedUnit(FeLengthUnits, dialog, LengthCombo);
    const FeUnit* force = SelectedUnit(FeForceUnits, dialog, ForceCombo);
    const FeUnit* temperature = SelectedUnit(FeTemperatureUnits, dialog, TemperatureCombo);
    const double L = length ? length->factor : GetFeScale(VRG_fescale_length);
    const double F = force ? force->factor : GetFeScale(VRG_fescale_force);
    const double S = temperature ? temperature->factor : GetFeScale(VRG_fescale_Tscale);
    const double O = temperature ? temperature->second : GetFeScale(VRG_fescale_Toffset);
    // mm with °C gives 1 / 1000 = 0.001; in with °F gives 0.000947813 / (39.37 * 1.8), about
    // 1.34e-5. The scale alone picks the branch, so K behaves as °C and °R as °F.
    const double H = S == 1.0 ? 1.0 / L : 0.000947813 / (L * S);
    SetFeUnitScales(L, F, S, O, H);
    // L / F is the mass unit in kilograms: mm and N give 1000 / 1, named "10^3 kg"; in and lbf
    // give 175.1268. A combination outside the table leaves the label blank.
    const char* mass = GetUnitNameByFactor(L / F);
    DlgSetLabelText(dialog, MassLabel, mass ? mass : "");
    DlgSetLabelText(dialog, HeatPowerLabel, GetHeatPowerUnitName(L, O));
}

void InitFeUnitsDialog(kvDialog* dialog)
{
    Saved = {GetFeScale(VRG_fescale_length), GetFeScale(VRG_fescale_force), GetFeScale(VRG_fescale_Tscale),
             GetFeScale(VRG_fescale_Toffset), GetFeScale(VRG_fescale_heatPower)};
    ShowFeUnitChoice(dialog);
    // Writing back at once replaces undefined scales by their defaults and near matches by exact
    // table factors, and recomputes heat power; Saved still holds what GetFeScale returned.
    UpdateFeUnitScales(dialog);
}

// Keeps inch and pound-force together: either one chosen sets and locks the
// other; leaving either one frees the other at its first unit.
void CoupleInchPound(kvDialog* dialog, int comboId)
{
    if (comboId == ForceCombo) {
        if (DlgGetComboIndex(dialog, ForceCombo) == LbfRow) {
            AppCombo_SetIndex(AppGetControl(dialog, LengthCombo), InchRow);
            DlgEnable(dialog, LengthCombo, 0);
        } else if (DlgGetComboIndex(dialog, LengthCombo) == InchRow) {
            DlgEnable(dialog, LengthCombo, 1);
            // Length falls back to m, not to the unit chosen before inch: from in and lbf, picking
            // N leaves m and N.
            AppCombo_SetIndex(AppGetControl(dialog, LengthCombo), 0);
        }
    } else if (comboId == LengthCombo) {
        if (DlgGetComboIndex(dialog, LengthCombo) == InchRow) {
            AppCombo_SetIndex(AppGetControl(dialog, ForceCombo), LbfRow);
            DlgEnable(dialog, ForceCombo, 0);
        } else if (DlgGetComboIndex(dialog, ForceCombo) == LbfRow) {
            DlgEnable(dialog, ForceCombo, 1);
            // The first force row is MN, so going from in to mm gives mm and MN until another
            // force is picked.
            AppCombo_SetIndex(AppGetControl(dialog, ForceCombo), 0);
        }
    }
}

} // namespace

double GetFeScale(int var)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    // An offset of 0 is a real value (°C), while a factor of 0 would break the divisions by length
    // and force, so just the offset may be zero.
    const double fallback = var == VRG_fescale_Toffset ? 0.0 : 1.0;
    if (options == nullptr)
        return fallback;
    const double value = GetItemDoubleVar(var, options);
    // Magnitudes from RF_CRIT up count as undefined, in either sign.
    if (value >= RF_CRIT || value <= -RF_CRIT || (value == 0.0 && var != VRG_fescale_Toffset))
        return fallback;
    return value;
}

double SetFeUnitScales(double length, double force, double tScale, double tOffset, double heatPower)
{
    // Needs a nonzero force; the result is returned even when there is no options item to store it
    // in.
    const double mass = length / force;
    if (Handle options = GetCurrentItem(IT_GENERAL)) {
        SetItemDoubleVar(length, VRG_fescale_length, options);
        SetItemDoubleVar(force, VRG_fescale_force, options);
        SetItemDoubleVar(tScale, VRG_fescale_Tscale, options);
        SetItemDoubleVar(tOffset, VRG_fescale_Toffset, options);
        SetItemDoubleVar(heatPower, VRG_fescale_heatPower, options);
        SetItemDoubleVar(mass, VRG_fescale_mass, options);
        // Stress scales as force over length squared: mm and N give 1 / 1000² = 1e-6, which turns
        // Pa into MPa.
        SetItemDoubleVar(force / (length * length), VRG_fescale_modulus, options);
    }
    return mass;
}

const char* GetUnitNameByFactor(double factor)
{
    for (const FeUnit* unit = FeMassUnits; unit->factor != 0; ++unit)
        if (Near(unit->factor, factor))
            return unit->name;
    return nullptr;
}

const char* GetHeatPowerUnitName(double lengthScale, double tOffset)
{
    auto within = [](double x, double low, double high) { return x >= low && x <= high; };
    if ((within(lengthScale, 0.99999999, 1.00000001) || within(lengthScale, 999.99999999, 1000.00000001)) &&
        (Near(tOffset, 0.0) || Near(tOffset, -273.15)))
        return "W";
    // The wide range accepts a rounded 39.37, although FillUnitCombo with its 1e-8 tolerance would
    // select no row for it.
    if (within(lengthScale, 39.36, 39.38) && (Near(tOffset, -32.0) || Near(tOffset, -491.67)))
        return "BTU/s";
    return "?";
}

// Codes are dialog messages or control ids; for a combo, value tells the event, and events other
// than a pick change nothing.
int FeUnitsDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitFeUnitsDialog(dialog);
        return 0;
    case LengthCombo:
    case ForceCombo:
    case TemperatureCombo:
        if (value == EV_COMBO_PICKED) {
            // Coupling comes first because the update reads both combos.
            CoupleInchPound(dialog, code);
            UpdateFeUnitScales(dialog);
        }
        return 0;
    case DLG_OK:
        AppSetEndCode(dialog, DLG_OK);
        SetupFEUnitScales();
        if (GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_SaveCaseOpt) != 0) {
            MarkItemChanged(IT_CASE);
            AppPostRefresh();
        }
        KeepNewCaseOptions();
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Goes through SetFeUnitScales so that mass and modulus return along with the five saved
        // scales.
        SetFeUnitScales(Saved.length, Saved.force, Saved.tScale, Saved.tOffset, Saved.heatPower);
        AppSetEndCode(dialog, code);
        return 0;
    case DefaultsButton:
        UpdateFeUnitScales(dialog);
        if (AppRunDialog(AnyWidget(dialog), "OPTIONDLG", OptionDlgProc, 0) != 0) {
            DlgEnable(dialog, DLG_CANCEL, 0);
            // The posted MSG_INIT takes the scales into Saved anew, so a later close returns to
            // these and not to the ones the dialog first found.
            AppPostMessage(AnyWidget(dialog), MSG_INIT, 0);
        }
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpFeUnits);
        return 0;
    default:
        return 0;
    }
}

void RegisterFeUnitsDialog()
{
    AppRegisterDialogTemplates(FeUnitsTemplates);
}
