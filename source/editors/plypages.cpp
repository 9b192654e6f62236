// The pages of the ply editor: composition, the mechanical data hub with its
// environment list, engineering constants, expansion coefficients, thermal
// conductivities and moisture diffusion. Each edits a nested copy of the
// current ply; the environment-dependent values go to the environment the
// hub selects.
#include "editors/editors_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each dialog procedure first takes the field and button events it treats specially. Composition
// then manages its own copy of the ply, while the other pages pass what is left to RunPlyPage and
// the shared property-dialog runner. Filling goes from the ply's variables to the controls, and
// reading goes back and refuses at the first bad field. Numbers carry two markers throughout:
// DBL_MAX for an empty value and -DBL_MAX for text that cannot be read. The mechanical behaviour
// decides which fields can be edited, and disabled ones copy the text of enabled ones. State
// between messages sits in file-level objects, reset at MSG_INIT or when a page is filled.
constexpr int NameLabel = 314;
constexpr int UnitsButton = 155;

Handle CurrentPly()
{
    return GetCurrentItem(IT_PLY);
}

// Values 1 to 4 pick a column of the enable tables and a list of mirrors. With another value
// EnableByBehaviour disables the fields of its table and no text is mirrored.
int Behaviour()
{
    return GetIntVar(VRP_Mechanical);
}

std::string TitleOf(int txi)
{
    return std::string(GetTxiText(txi)) + " - " + GetTextN(VRP_Mechanical, Behaviour());
}

void ShowPlyName(kvDialog* dialog)
{
    DlgSetLabelText(dialog, NameLabel, CurrentText(VRP_Name));
}

// A changed-since-focus flag of the fields that complete others when left.
struct FieldTyping {
    // One flag serves a whole group of fields. That relies on a field being left before the next
    // one gets the focus, because entering a field clears the flag.
    bool changed = false;
    // True when the event is a changed field being left.
    bool Left(intptr_t event)
    {
        // Entering a field discards earlier typing, so tabbing through it without a change gives
        // false on leaving. Leaving does not clear the flag; the next focus-in does.
        if (event == EV_EDIT_FOCUS_IN)
            changed = false;
        else if (event == EV_EDIT_CHANGED)
            changed = true;
        return event == EV_EDIT_FOCUS_OUT && changed;
    }
};

// ---- composition ----

enum CompositionControl : int {
    ThicknessField = 134, DensityField = 152, MassField = 154, FibreField = 157, Dir1Field = 158, Dir2Field = 159,
    FormCombo = 160, CellField = 389, WallField = 391,
};

struct CompositionState {
    NestedCopy copy;
    FieldTyping typing;
    std::vector<int> formCodes; // combo row -> VRP_Reinforcement code
    // The value passed with MSG_INIT; 1309 limits the reinforcement list to codes 1 to 3.
    int radio = 0;
};
CompositionState Composition;

// Serves both the first fill and the refill after a change of units, so it sets captions as well
// as values. It leaves the reinforcement combo alone, whose rows and formCodes have to be rebuilt
// together.
void FillCompositionFields(kvDialog* dialog)
{
    const FieldVar common[] = {
        {ThicknessField, VRP_t, QC_THICKNESS}, {DensityField, VRP_rho, QC_DENSITY}, {MassField, VRP_m_A, QC_MASSUNIT}};
    FillFields(dialog, common, std::size(common));
    DlgSetLabelText(dialog, 150, UnitCaption(TXI_FMT_THICKNESS, QC_THICKNESS).c_str());
    DlgSetLabelText(dialog, 151, UnitCaption(TXI_FMT_DENSITY, QC_DENSITY).c_str());
    DlgSetLabelText(dialog, 153, UnitCaption(TXI_FMT_MASSPERUNIT, QC_MASSUNIT).c_str());
    const int physical = GetIntVar(VRP_Physical);
    if (physical == 4) {
        const FieldVar reinforced[] = {{FibreField, VRP_V_f, QC_FIBER_VOLUME_CONTENT},
                                       {Dir1Field, VRP_f_1, QC_DIRECTIONALITY},
                                       {Dir2Field, VRP_f_2, QC_DIRECTIONALITY}};
        FillFields(dialog, reinforced, std::size(reinforced));
    } else if (physical == 2) {
        DlgSetLabelText(dialog, 388, UnitCaption(TXI_FMT_TCELL, QC_THICKNESS).c_str());
        DlgSetLabelText(dialog, 390, UnitCaption(TXI_FMT_TWALL, QC_THICKNESS).c_str());
        const FieldVar honeycomb[] = {{CellField, VRP_D_cell, QC_THICKNESS}, {WallField, VRP_t_cell, QC_THICKNESS}};
        FillFields(dialog, honeycomb, std::size(honeycomb));
        FillCoreCellFormCombo(dialog);
    }
}

void InitComposition(kvDialog* dialog)
{
    ShowPlyName(dialog);
    Composition.formCodes.clear();
    if (GetIntVar(VRP_Physical) == 4) {
        kvWidget* combo = AppGetControl(dialog, FormCombo);
        AppCombo_Clear(combo);
        const bool unidirectional = Composition.radio == 1309;
        int selected = 0;
        for (int code = 0; code < GetTextCount(VRP_Reinforcement); ++code) {
            // Keeps codes 1 to 3 for radio 1309 and the others for any other radio. With 1309,
            // code 2 compares true with true and stays, while code 5 compares true with false and
            // is skipped.
            if (unidirectional != (code >= 1 && code <= 3))
                continue;
            // The size before the push is the row this code is about to take. If the stored code
            // is filtered out, row 0 stays selected, and OK stores that row's code unless another
            // is picked.
            if (code == GetIntVar(VRP_Reinforcement))
                selected = static_cast<int>(Composition.formCodes.size());
            Composition.formCodes.push_back(code);
            AppCombo_Insert(GetTextN(VRP_Reinforcement, code), combo, -1);
        }
        AppCombo_SetIndex(combo, selected);
    }
    const std::string title =
        std::string(GetTxiText(TXI_TITLE_COMPOSITION)) + " - " + GetTextN(VRP_Physical, GetIntVar(VRP_Physical));
    AppSetWindowTitle(dialog, title.c_str());
    FillCompositionFields(dialog);
}

// Thickness, density and areal mass: two given complete the third.
void CompleteThicknessDensityMass(kvDialog* dialog)
{
    const double t = RawSi(dialog, ThicknessField, QC_THICKNESS);
    const double rho = RawSi(dialog, DensityField, QC_DENSITY);
    const double mass = RawSi(dialog, MassField, QC_MASSUNIT);
    // Unreadable text in one of the three stops the completion; ReadCompositionFields reports it
    // when the page is read.
    if (t == -DBL_MAX || rho == -DBL_MAX || mass == -DBL_MAX)
        return;
    // Each comparison adds 0 or 1. One value is too little to derive the others from, and with
    // three nothing is overwritten: a mismatch among them is refused later by
    // ReadCompositionFields.
    const int given = (t != DBL_MAX) + (rho != DBL_MAX) + (mass != DBL_MAX);
    if (given != 2)
        return;
    // Areal mass is density times thickness: 1500 kg/m³ and 0.002 m give 3 kg/m², and 3 / 1500
    // gives the 0.002 m back.
    if (t == DBL_MAX)
        DlgSetEditDouble(dialog, ThicknessField, QC_THICKNESS, mass / rho);
    else if (mass == DBL_MAX)
        DlgSetEditDouble(dialog, MassField, QC_MASSUNIT, rho * t);
    else
        DlgSetEditDouble(dialog, DensityField, QC_DENSITY, mass / t);
}

// Called when the quantity a price depends on has become empty: thickness for price unit 1,
// density for price unit 0.
void ClearPlyPrice(kvDialog* dialog)
{
    SetIntVar(VRP_PriceUnit, 2);
    SetDoubleVar(VRP_Price, DBL_MAX);
    AppMessage(dialog, "Ply price will be cleared");
}

// Reads the composition into the current ply; the field to focus at the
// first refusal, else 0.
int ReadCompositionFields(kvDialog* dialog)
{
    // Taken before the variable is overwritten, because the price is cleared only when a thickness
    // that was defined becomes empty.
    const double oldThickness = GetDoubleVar(VRP_t);
    const double t = DlgGetEditDouble(dialog, ThicknessField, QC_THICKNESS, FieldReport::Report);
    if (t == -DBL_MAX)
        return ThicknessField;
    // Values are stored as they are read, so a later refusal leaves the earlier ones in the nested
    // copy. They go no further until the dialog procedure accepts that copy.
    SetDoubleVar(VRP_t, t);
    if (oldThickness != DBL_MAX && t == DBL_MAX && GetIntVar(VRP_PriceUnit) == 1 && GetDoubleVar(VRP_Price) != DBL_MAX)
        ClearPlyPrice(dialog);
    const double rho = DlgGetEditDouble(dialog, DensityField, QC_DENSITY, FieldReport::Report);
    if (rho == -DBL_MAX)
        return DensityField;
    SetDoubleVar(VRP_rho, rho);
    // Unlike the thickness case, this does not ask whether a density was defined before; an empty
    // density together with a price in unit 0 is enough.
    if (GetDoubleVar(VRP_Price) != DBL_MAX && rho == DBL_MAX && GetIntVar(VRP_PriceUnit) == 0)
        ClearPlyPrice(dialog);
    const double mass = DlgGetEditDouble(dialog, MassField, QC_MASSUNIT, FieldReport::Report);
    if (mass == -DBL_MAX)
        return MassField;
    SetDoubleVar(VRP_m_A, mass);
    if (mass != DBL_MAX) {
        // The tolerance is absolute, in units of density. Mass 3 and thickness 0.002 give 1500, so
        // a density of 1500 passes and 1501 is refused.
        if (t != DBL_MAX && rho != DBL_MAX && std::fabs(mass / t - rho) > 1e-6) {
            AppMessage(dialog, "Thickness, density and mass per unit area do not match. Remove one. It will be "
                               "calculated automatically.");
            return MassField;
        }
        // A mass with just one of thickness and density passes, since the third value follows from
        // the two. A mass alone determines neither.
        if (t == DBL_MAX && rho == DBL_MAX) {
            AppMessage(dialog, "Mass per unit area requires ply thickness.");
            return ThicknessField;
        }
    }
    const int physical = GetIntVar(VRP_Physical);
    if (physical == 2) {
        const FieldVar honeycomb[] = {{CellField, VRP_D_cell, QC_THICKNESS}, {WallField, VRP_t_cell, QC_THICKNESS}};
        if (int bad = ReadFields(dialog, honeycomb, std::size(honeycomb)))
            return bad;
        // The combo row itself is stored as the code here, whereas the filtered reinforcement list
        // has to go through formCodes.
        SetIntVar(VRP_CoreCellForm, DlgGetComboIndex(dialog, 392));
    } else if (physical == 4) {
        const double fibre = DlgGetEditDouble(dialog, FibreField, QC_FIBER_VOLUME_CONTENT, FieldReport::Report);
        if (fibre == -DBL_MAX)
            return FibreField;
        SetDoubleVar(VRP_V_f, fibre);
        const double f1 = DlgGetEditDouble(dialog, Dir1Field, QC_DIRECTIONALITY, FieldReport::Report);
        if (f1 == -DBL_MAX)
            return Dir1Field;
        const double f2 = DlgGetEditDouble(dialog, Dir2Field, QC_DIRECTIONALITY, FieldReport::Report);
        if (f2 == -DBL_MAX)
            return Dir2Field;
        // Both values are percentages: 60 and 40 pass, 60 and 50 are refused. Neither is stored
        // until the pair has passed, and the sum is tested only when both are given.
        if (f1 != DBL_MAX && f2 != DBL_MAX && f1 + f2 > 100) {
            AppMessage(dialog, "f_1+f_2 must not be greater than 100%%");
            return Dir1Field;
        }
        SetDoubleVar(VRP_f_1, f1);
        SetDoubleVar(VRP_f_2, f2);
        const int row = DlgGetComboIndex(dialog, FormCombo);
        // Without a valid row the reinforcement code already in the ply is kept.
        if (row >= 0 && row < static_cast<int>(Composition.formCodes.size()))
            SetIntVar(VRP_Reinforcement, Composition.formCodes[static_cast<size_t>(row)]);
    }
    return 0;
}

// A result of 0 means there is no topic for this kind of ply, and CompositionDlgProc then shows
// none.
int CompositionHelp()
{
    switch (GetIntVar(VRP_Physical)) {
    case 2:
        return HELPID_PLYCOMP_COREHONEY;
    case 4:
        return HELPID_PLYCOMP_REINFORCED;
    case 1:
    case 3:
    case 5:
        return HELPID_PLYCOMP_HOMOGENEOUS;
    default:
        return 0;
    }
}

// ---- engineering constants ----

const FieldVar PlyEngFields[] = {
    {258, VRP_E_1, QC_MODULUS},  {260, VRP_E_2, QC_MODULUS},  {267, VRP_E_3, QC_MODULUS},
    {261, VRP_G_12, QC_MODULUS}, {268, VRP_G_31, QC_MODULUS}, {270, VRP_G_23, QC_MODULUS},
    {263, VRP_nu_12, QC_POISSON}, {274, VRP_nu_13, QC_POISSON}, {276, VRP_nu_23, QC_POISSON},
};

// A field, its label and for each behaviour 1 to 4 whether it is enabled.
struct EnabledField {
    int id, label;
    // Indexed by behaviour minus 1, so {false, true, false, true} enables the field for behaviours
    // 2 and 4.
    bool enabled[4];
};

// A field disabled for a behaviour has to be a target in that behaviour's mirror list, since it is
// still read on OK and would otherwise keep an outdated value. For behaviour 1, the three enabled
// fields feed the other six.
const EnabledField EngEnabled[] = {
    {258, 257, {true, true, true, true}},   {261, 262, {true, true, true, true}},
    {263, 264, {true, true, true, true}},   {260, 259, {false, false, true, true}},
    {270, 271, {false, false, true, true}}, {276, 277, {false, false, true, true}},
    {267, 266, {false, true, false, true}}, {268, 269, {false, true, false, true}},
    {274, 275, {false, true, false, true}},
};
const EnabledField ExpEnabled[] = {
    {163, 162, {true, true, true, true}},   {168, 167, {true, true, true, true}},
    {165, 164, {false, false, true, true}}, {170, 169, {false, false, true, true}},
    {173, 172, {false, true, false, true}}, {176, 175, {false, true, false, true}},
};
// Here 173 is the field enabled for all four behaviours, not 163 as in ExpEnabled, so
// ConductivityMirrors copies from 173 for behaviours 1 and 3.
const EnabledField CondEnabled[] = {
    {163, 619, {false, true, true, true}},
    {165, 621, {false, false, false, true}},
    {173, 623, {true, true, true, true}},
};

// The row count is deduced from the table, so adding a row needs no change here.
template <size_t N>
void EnableByBehaviour(kvDialog* dialog, const EnabledField (&fields)[N])
{
    const int behaviour = Behaviour();
    for (const EnabledField& field : fields) {
        // The range test has to come first: a behaviour of 0 would otherwise read element -1.
        const bool on = behaviour >= 1 && behaviour <= 4 && field.enabled[behaviour - 1];
        DlgEnable(dialog, field.id, on);
        DlgEnable(dialog, field.label, on);
    }
}

// Copies the text of each master field into its dependents.
struct Mirror {
    int from, to;
};

void MirrorTexts(kvDialog* dialog, const std::vector<Mirror>& mirrors)
{
    // The text is copied as it stands, without a detour through a number, so nothing is rounded
    // and an empty or unreadable master is passed on too. In the lists of this file no target is
    // also a source, so the order of the copies does not matter.
    for (const Mirror& m : mirrors)
        AppEdit_SetText(AppEdit_GetText(AppGetControl(dialog, m.from)).c_str(), AppGetControl(dialog, m.to));
}

// The engineering fields that follow their masters by behaviour.
std::vector<Mirror> EngineeringMirrors(int behaviour)
{
    // Each list covers exactly the fields that EngEnabled disables. For behaviour 2 these are 260,
    // 270 and 276, taken from 258, 268 and 274; behaviour 4 has all nine enabled and needs no
    // copies.
    switch (behaviour) {
    case 1:
        return {{258, 260}, {258, 267}, {261, 268}, {261, 270}, {263, 274}, {263, 276}};
    case 2:
        return {{258, 260}, {268, 270}, {274, 276}};
    case 3:
        return {{260, 267}, {261, 268}, {263, 274}};
    default:
        return {};
    }
}

FieldTyping EngineeringTyping;

// Runs once a changed field is left. The completion goes before the mirroring, so that a value it
// puts into a master field is carried on to the dependents in the same pass.
void MirrorEngineeringFields(kvDialog* dialog, int edited)
{
    const int behaviour = Behaviour();
    const bool plane12 = edited == 258 || edited == 261 || edited == 263;
    const bool plane23 = edited == 260 || edited == 270 || edited == 276;
    // Each group is handed over only for behaviours in which all three of its fields are enabled:
    // 258, 261 and 263 for 1 and 2, and 260, 270 and 276 for 3.
    if (plane12 && (behaviour == 1 || behaviour == 2))
        CompleteTransverseIsotropy(dialog, edited, {258, 261, 263});
    else if (plane23 && behaviour == 3)
        CompleteTransverseIsotropy(dialog, edited, {260, 270, 276});
    MirrorTexts(dialog, EngineeringMirrors(behaviour));
}

void FillEngineering(kvDialog* dialog, int)
{
    ShowPlyName(dialog);
    AppSetWindowTitle(dialog, TitleOf(TXI_TITLE_ENG_CONST).c_str());
    const std::string moduli = UnitCaption(TXI_FMT_MODULI, QC_MODULUS);
    DlgSetLabelText(dialog, 256, moduli.c_str());
    DlgSetLabelText(dialog, 265, moduli.c_str());
    EnableByBehaviour(dialog, EngEnabled);
    FillFields(dialog, PlyEngFields, std::size(PlyEngFields));
}

// The admissibility checks of the constants, each only with all its values
// defined; the text and the field of the first that fails, else {0, 0}.
std::pair<int, int> InadmissibleConstants()
{
    // The values come from the ply's variables and not from the controls, so ReadFields must have
    // stored the page before this is called.
    const double e1 = GetDoubleVar(VRP_E_1), e2 = GetDoubleVar(VRP_E_2), e3 = GetDoubleVar(VRP_E_3);
    const double nu12 = GetDoubleVar(VRP_nu_12), nu13 = GetDoubleVar(VRP_nu_13), nu23 = GetDoubleVar(VRP_nu_23);
    auto all = [](std::initializer_list<double> values) {
        for (double value : values)
            if (value == DBL_MAX)
                return false;
        return true;
    };
    // Written as !(x > 0) so that a NaN fails as well. E_1 = 10, E_2 = 100 and nu_12 = 0.4 give
    // 0.1 - 0.16 = -0.06 and are refused; with nu_12 = 0.3 the result is 0.01 and passes.
    if (all({e1, e2, nu12}) && !(e1 / e2 - nu12 * nu12 > 0))
        return {TXI_FMT_NOSENSE1, 258};
    if (all({e1, e3, nu13}) && !(e1 / e3 - nu13 * nu13 > 0))
        return {TXI_FMT_NOSENSE2, 258};
    // Passing the three pair tests is not enough. With equal moduli and all ratios at 0.5 each
    // pair gives 0.75, yet the determinant below is 1 - 0.25 - 0.25 - 0.5 = 0 and fails.
    if (all({e2, e3, nu23}) && !(e2 / e3 - nu23 * nu23 > 0))
        return {TXI_FMT_NOSENSE3, 260};
    // The determinant of the compliance matrix scaled by E_1 E_2 E_3.
    if (all({e1, e2, e3, nu12, nu13, nu23})
        && !(1 - e2 * nu12 * nu12 / e1 - e3 * nu23 * nu23 / e2 - e3 * nu13 * (nu13 + 2 * nu23 * nu12) / e1 > 0))
        return {TXI_FMT_NOSENSE4, 260};
    // Also reached when values are missing, so a partly filled page can be accepted.
    return {0, 0};
}

bool ReadEngineeringFields(kvDialog* dialog)
{
    if (int bad = ReadFields(dialog, PlyEngFields, std::size(PlyEngFields))) {
        DlgSetFocus(dialog, bad);
        return false;
    }
    // The constants are already in the nested copy at this point. Returning false keeps the copy
    // from being accepted but does not restore the former values.
    const auto [txi, field] = InadmissibleConstants();
    if (txi != 0) {
        AppMessage(dialog, "%s", GetTxiText(txi));
        DlgSetFocus(dialog, field);
        return false;
    }
    return true;
}

// Gives ReadEngineeringFields the signature a PropertyDialog takes. EngineeringDlgProc calls the
// function directly for OK.
bool ReadEngineering(kvDialog* dialog, int)
{
    return ReadEngineeringFields(dialog);
}

PropertyDialog EngineeringPage{0, {}, FillEngineering, ReadEngineering, &ConstituentVars::helpEngineering};

// ---- expansion coefficients and conductivities ----

const FieldVar PlyExpFields[] = {
    {163, VRP_alpha_1, QC_THERMALEX}, {165, VRP_alpha_2, QC_THERMALEX}, {173, VRP_alpha_3, QC_THERMALEX},
    {168, VRP_beta_1, QC_MOISTUREEX}, {170, VRP_beta_2, QC_MOISTUREEX}, {176, VRP_beta_3, QC_MOISTUREEX},
};

std::vector<Mirror> ExpansionMirrors(int behaviour)
{
    // Thermal and moisture coefficients follow the same pattern side by side. For behaviour 2, 163
    // feeds 165 and 168 feeds 170, while 173 and 176 stay editable.
    switch (behaviour) {
    case 1:
        return {{163, 165}, {163, 173}, {168, 170}, {168, 176}};
    case 2:
        return {{163, 165}, {168, 170}};
    case 3:
        return {{165, 173}, {170, 176}};
    default:
        return {};
    }
}

void FillExpansion(kvDialog* dialog, int)
{
    ShowPlyName(dialog);
    AppSetWindowTitle(dialog, TitleOf(TXI_TITLE_EXP_COEFF).c_str());
    EnableByBehaviour(dialog, ExpEnabled);
    FillFields(dialog, PlyExpFields, std::size(PlyExpFields));
    for (int label : {161, 171})
        DlgSetLabelText(dialog, label, UnitCaption(TXI_FMT_THERMALEX, QC_THERMALEX).c_str());
    for (int label : {166, 174})
        DlgSetLabelText(dialog, label, UnitCaption(TXI_FMT_MOISTUREEX, QC_MOISTUREEX).c_str());
}

bool ReadExpansion(kvDialog* dialog, int)
{
    // ReadFields gives the id of the refused field, or 0 when all were read.
    return ReadFields(dialog, PlyExpFields, std::size(PlyExpFields)) == 0;
}

PropertyDialog ExpansionPage{0, {}, FillExpansion, ReadExpansion, &ConstituentVars::helpExpansion};

const FieldVar PlyCondFields[] = {
    {163, VRP_lambda_1, QC_THERMAL_CONDUCTIVITY},
    {165, VRP_lambda_2, QC_THERMAL_CONDUCTIVITY},
    {173, VRP_lambda_3, QC_THERMAL_CONDUCTIVITY},
};

std::vector<Mirror> ConductivityMirrors(int behaviour)
{
    // The targets are the fields CondEnabled disables. For behaviour 3 only 165 is disabled and
    // follows 173, while 163 is entered separately.
    switch (behaviour) {
    case 1:
        return {{173, 163}, {173, 165}};
    case 2:
        return {{163, 165}};
    case 3:
        return {{173, 165}};
    default:
        return {};
    }
}

void FillConductivity(kvDialog* dialog, int)
{
    ShowPlyName(dialog);
    AppSetWindowTitle(dialog, TitleOf(TXI_TITLE_THERMAL_CON).c_str());
    EnableByBehaviour(dialog, CondEnabled);
    for (int label : {288, 289, 745})
        DlgSetLabelText(dialog, label, GetUnitLabel(QC_THERMAL_CONDUCTIVITY));
    FillFields(dialog, PlyCondFields, std::size(PlyCondFields));
}

bool ReadConductivity(kvDialog* dialog, int)
{
    return ReadFields(dialog, PlyCondFields, std::size(PlyCondFields)) == 0;
}

PropertyDialog ConductivityPage{0, {}, FillConductivity, ReadConductivity, &ConstituentVars::helpExpansion};

// ---- moisture diffusion ----

// The gas constant in J/(mol K).
constexpr double GasConstant = 8.314472;
// C_0 is stored in °C, but the energy is proportional to the absolute temperature, so the offset
// is added one way and subtracted the other.
constexpr double KelvinOffset = 273.15;

// The value rounded half up to the significant digits.
double RoundSignificant(double value, int digits)
{
    // Zero has no logarithm, and DBL_MAX marks an empty value that has to come through unchanged.
    if (value == 0 || value == DBL_MAX)
        return value;
    // The scale moves the last digit to be kept in front of the decimal point. For 2437.38747 and
    // 7 digits the floored logarithm is 3 and the scale 10^3; 2437387.47 then becomes 2437387, and
    // the result is 2437.387.
    const double scale = std::pow(10.0, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(value)))));
    return std::floor(value * scale + 0.5) / scale;
}

// The activation energy of C_0 (°C) and back, rounded as the page shows them.
double ActivationEnergy(double c0)
{
    // For 20 °C this is 8.314472 * 293.15 = 2437.38747, rounded to 2437.387.
    return c0 == DBL_MAX ? DBL_MAX : RoundSignificant(GasConstant * (c0 + KelvinOffset), 7);
}
double ActivationTemperature(double e0)
{
    // Keeping fewer digits than the energy makes the way back settle: 2437.387 gives about
    // 19.99994, which rounds to 20. Without this, leaving the fields in turn could make the shown
    // values drift.
    return e0 == DBL_MAX ? DBL_MAX : RoundSignificant(e0 / GasConstant - KelvinOffset, 5);
}

// The activation-energy field held malformed text when it was last left.
bool BadEnergy = false;

void FillMoisture(kvDialog* dialog, int)
{
    // The fields are about to be refilled from the ply, so malformed text from an earlier run no
    // longer counts.
    BadEnergy = false;
    ShowPlyName(dialog);
    DlgSetEditDouble(dialog, 168, QC_MOIST_DIFFUSION_D, GetDoubleVar(VRP_diffus_d));
    DlgSetEditDouble(dialog, 170, QC_TEMPERATURE, GetDoubleVar(VRP_diffus_c));
    // The energy has no variable of its own; it is derived from the stored temperature each time
    // the page is filled.
    DlgSetEditDouble(dialog, 176, QC_MOIST_DIFFUSION_E, ActivationEnergy(GetDoubleVar(VRP_diffus_c)));
    DlgSetEditDouble(dialog, 1046, QC_MOISTURE, GetDoubleVar(VRP_moist_max_a));
    DlgSetEditDouble(dialog, 1047, QC_PLAIN, GetDoubleVar(VRP_moist_max_b));
    const std::pair<int, QuantityCode> units[] = {
        {288, QC_MOIST_DIFFUSION_D}, {289, QC_TEMPERATURE}, {745, QC_MOIST_DIFFUSION_E}, {746, QC_MOISTURE}};
    for (const auto& [label, quantity] : units)
        DlgSetLabelText(dialog, label, GetUnitLabel(quantity));
}

// Runs whenever one of the two fields is left, changed or not. The field just left determines the
// other. If it is empty it is rebuilt from the other, so it cannot be emptied while the other
// holds a usable value.
void MoistureFieldLeft(kvDialog* dialog, int id)
{
    const double c0 = RawSi(dialog, 170, QC_TEMPERATURE);
    const double e0 = RawSi(dialog, 176, QC_MOIST_DIFFUSION_E);
    if (id == 170) {
        // An unreadable temperature is left in place for ReadMoisture to refuse, and the energy
        // stays as it was.
        if (c0 == -DBL_MAX)
            return;
        if (c0 == DBL_MAX && Usable(e0))
            DlgSetEditDouble(dialog, 170, QC_TEMPERATURE, ActivationTemperature(e0));
        else if (c0 != DBL_MAX && !BadEnergy)
            DlgSetEditDouble(dialog, 176, QC_MOIST_DIFFUSION_E, ActivationEnergy(c0));
        return;
    }
    if (e0 == -DBL_MAX) {
        // Remembered so that leaving the temperature field does not replace the malformed text
        // with a computed energy. The flag holds until the energy field is left with readable or
        // empty text.
        BadEnergy = true;
        return;
    }
    BadEnergy = false;
    if (e0 != DBL_MAX)
        DlgSetEditDouble(dialog, 170, QC_TEMPERATURE, ActivationTemperature(e0));
    else if (Usable(c0))
        DlgSetEditDouble(dialog, 176, QC_MOIST_DIFFUSION_E, ActivationEnergy(c0));
}

bool ReadMoisture(kvDialog* dialog, int)
{
    // The fields are split around the energy so that they are checked in the order 168, 170, 176,
    // 1046, 1047 and the first bad one is the one refused.
    const FieldVar before[] = {{168, VRP_diffus_d, QC_MOIST_DIFFUSION_D}, {170, VRP_diffus_c, QC_TEMPERATURE}};
    if (ReadFields(dialog, before, std::size(before)) != 0)
        return false;
    // The energy is only checked for being readable. What gets stored is the temperature, which
    // the read above has already taken.
    if (DlgGetEditDouble(dialog, 176, QC_MOIST_DIFFUSION_E, FieldReport::Report) == -DBL_MAX)
        return false;
    const FieldVar after[] = {{1046, VRP_moist_max_a, QC_MOISTURE}, {1047, VRP_moist_max_b, QC_PLAIN}};
    return ReadFields(dialog, after, std::size(after)) == 0;
}

PropertyDialog MoisturePage{0, {}, FillMoisture, ReadMoisture, &ConstituentVars::helpExpansion};

// Runs a property page of the ply with its own help topic.
int RunPlyPage(PropertyDialog& page, kvDialog* dialog, int code, int help)
{
    // Answered ahead of the runner with the ply's own topic, so the help member of the page is not
    // used for this message.
    if (code == DLG_HELP) {
        ShowHelpTopic(dialog, help);
        return 0;
    }
    return RunPropertyDialog(page, dialog, code, IT_PLY);
}

// ---- mechanical data hub ----

enum MechanicalControl : int {
    EnvironmentCombo = 1232, DefineButton = 245, EngineeringButton = 369, FirstStressButton = 372,
    FinalStressButton = 374, ExpansionButton = 375, ThermalButton = 286, StatisticsButton = 1227,
    ToughnessButton = 1529,
};

// One entry of the environment list.
struct EnvironmentEntry {
    std::string name;
    double temperature;
    double moisture;
};

struct MechanicalState {
    NestedCopy copy;
    // Runs parallel to the combo: row n shows entries[n], so the two have to be rebuilt together.
    std::vector<EnvironmentEntry> entries;
};
MechanicalState Mechanical;

// Appends without clearing, so that several plies can be gathered into one list. Environments with
// a VRPV_type of 1 are left out, and of several with the same conditions the first one found gives
// the name.
void CollectEnvironments(Handle ply, std::vector<EnvironmentEntry>& entries)
{
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next) {
        if (child->type != IT_PLYENVIRON || GetItemIntVar(child, VRPV_type) == 1)
            continue;
        const double temperature = GetItemDoubleVar(VRPV_temperature, child);
        const double moisture = GetItemDoubleVar(VRPV_moisture, child);
        bool known = false;
        // The comparison is exact: 23 and 23.0001 degrees make two entries.
        for (const EnvironmentEntry& entry : entries)
            known = known || (entry.temperature == temperature && entry.moisture == moisture);
        if (!known) {
            const char* name = GetItemStringVar(VRPV_Name, child);
            entries.push_back({name != nullptr && name != NullText ? name : "", temperature, moisture});
        }
    }
}

void EnvironmentChosen(kvDialog* dialog);

void FillEnvironmentCombo(kvDialog* dialog)
{
    Handle ply = CurrentPly();
    Mechanical.entries.clear();
    kvWidget* combo = AppGetControl(dialog, EnvironmentCombo);
    AppCombo_Clear(combo);
    // The edited ply goes first, so its names win over those other plies give to the same
    // conditions.
    CollectEnvironments(ply, Mechanical.entries);
    // The case still holds the edited ply as it was: environments deleted
    // in the editor are not offered again from there.
    if (Handle caseItem = GetCurrentItem(IT_CASE))
        for (Handle other = FirstChild(caseItem); other != nullptr; other = other->next)
            if (other->type == IT_PLY && other != PlyBeingEdited())
                CollectEnvironments(other, Mechanical.entries);
    // Saved because the loop below borrows these two variables; they are set again after it.
    const double temperature = GetItemDoubleVar(VRP_Env_Temp, ply);
    const double moisture = GetItemDoubleVar(VRP_Env_Moist, ply);
    int current = 0;
    for (size_t n = 0; n < Mechanical.entries.size(); ++n) {
        const EnvironmentEntry& entry = Mechanical.entries[n];
        // The data marks are worked out for the environment selected in the ply, so each entry is
        // selected in turn to find out whether its line gets an (x).
        SetItemDoubleVar(entry.temperature, VRP_Env_Temp, ply);
        SetItemDoubleVar(entry.moisture, VRP_Env_Moist, ply);
        const bool data = UpdateMechanicalDataMarks(0, dialog) != 0;
        const std::string line = std::string(data ? "(x)" : "(  )") + " " + DisplayText(QC_TEMPERATURE, entry.temperature)
                                 + " " + GetUnitLabel(QC_TEMPERATURE) + " / " + DisplayText(QC_MOISTURE, entry.moisture)
                                 + " " + GetUnitLabel(QC_MOISTURE) + " - " + entry.name;
        AppCombo_Insert(line.c_str(), combo, -1);
        // If no entry matches, row 0 is chosen, and EnvironmentChosen then makes the first entry
        // the ply's selection.
        if (entry.temperature == temperature && entry.moisture == moisture)
            current = static_cast<int>(n);
    }
    SetItemDoubleVar(temperature, VRP_Env_Temp, ply);
    SetItemDoubleVar(moisture, VRP_Env_Moist, ply);
    AppCombo_SetIndex(combo, current);
    // The current line is chosen at once, with the list complete and the
    // ply's selection set again; a deferred message could arrive after a
    // page opened meanwhile changed the environments.
    EnvironmentChosen(dialog);
}

void EnvironmentChosen(kvDialog* dialog)
{
    const int row = DlgGetComboIndex(dialog, EnvironmentCombo);
    // With an empty list or no chosen row the ply's selection stays as it is.
    if (row < 0 || row >= static_cast<int>(Mechanical.entries.size()))
        return;
    const EnvironmentEntry entry = Mechanical.entries[static_cast<size_t>(row)];
    Handle ply = CurrentPly();
    // An entry collected from another ply may have no counterpart here yet. It is created with the
    // listed name and default strength sets, so that the pages opened next find an environment
    // matching the selection. This can happen as soon as the hub opens, because filling the list
    // ends in this function.
    if (FindPlyEnvironment(ply, entry.temperature, entry.moisture) == nullptr) {
        Handle environment = AllocItem(IT_PLYENVIRON);
        // Leaving before the selection is set keeps it from naming conditions the ply has no
        // environment for.
        if (environment == nullptr)
            return;
        AppendChildItem(ply, environment);
        SetItemStringVar(VRPV_Name, environment, entry.name.c_str());
        SetItemDoubleVar(entry.temperature, VRPV_temperature, environment);
        SetItemDoubleVar(entry.moisture, VRPV_moisture, environment);
        CreateDefaultStrengthSets(environment);
    }
    SetItemDoubleVar(entry.temperature, VRP_Env_Temp, ply);
    SetItemDoubleVar(entry.moisture, VRP_Env_Moist, ply);
    UpdateMechanicalDataMarks(1, dialog);
}

void FillMechanical(kvDialog* dialog, int)
{
    const std::string caption = std::string("Ply: ") + CurrentText(VRP_Name);
    DlgSetLabelText(dialog, NameLabel, caption.c_str());
    FillEnvironmentCombo(dialog);
    // EnvironmentChosen has already done this if a row was chosen; the call here also covers an
    // empty list.
    UpdateMechanicalDataMarks(1, dialog);
}

// The hub has no input fields to check. Its data was written before OK by the pages it opened and
// by EnvironmentChosen.
bool AcceptHub(kvDialog*, int)
{
    return true;
}

PropertyDialog MechanicalPage{0, {}, FillMechanical, AcceptHub, &ConstituentVars::helpMechanical};

// The pages the hub opens: button, template, procedure.
struct HubPage {
    int button;
    const char* name;
    DialogProc proc;
};

// MechanicalDlgProc searches this table for the clicked button, so a further page needs a row here
// and a control id, but no case of its own.
const HubPage HubPages[] = {
    {EngineeringButton, "ENGINEERINGDLG", EngineeringDlgProc},
    {ExpansionButton, "EXPDLG", ExpansionDlgProc},
    {ThermalButton, "THERMALCONDLG", ThermalConductivityDlgProc},
    {FirstStressButton, "STRAINDLG", FirstFailureStressDlgProc},
    {FinalStressButton, "USTRAINDLG", UltimateStressDlgProc},
    {DefineButton, "PLYENVIRONMENTDLG", PlyEnvironmentDlgProc},
    {ToughnessButton, "FRACTOUGHDLG", FractureToughnessDlgProc},
    {StatisticsButton, "PLYPROPABDLG", PlyStatDistDlgProc},
};

void RunHubPage(kvDialog* dialog, const HubPage& page)
{
    // The first argument follows VRS_Type, where 1 stands for first failure and 0 for the ultimate
    // values.
    if (page.button == FirstStressButton)
        FindPlyStressItem(1, 1);
    if (page.button == FinalStressButton) {
        FindPlyStressItem(0, 1);
        // Ultimate values are checked against those of first failure, so their page stays closed
        // until the latter are given.
        if (FirstFailureAllowablesGiven(FindChildItemByIntVar(CurrentPly(), VRS_Type, IT_STRESS, 1)) != 1) {
            AppMessage(dialog, "Corresponding first failure stresses/strains must be specified first");
            return;
        }
    }
    // After OK the list is built again, since the page may have added or removed environments or
    // changed which lines carry the (x). Any other result leaves the hub as it was.
    if (AppRunDialog(dialog, page.name, page.proc, 0) == DLG_OK) {
        UpdateMechanicalDataMarks(1, dialog);
        FillEnvironmentCombo(dialog);
    }
}

} // namespace

void ClearInconsistentUltimateValues(kvDialog* dialog, Handle firstFailure, Handle ultimate)
{
    // With either item missing there is nothing to compare.
    if (ultimate == nullptr || firstFailure == nullptr)
        return;
    ResolvePlyStressType(ultimate);
    ResolvePlyStressType(firstFailure);
    // The stress and strain variables of an allowables field.
    auto clearField = [ultimate](int field) {
        // A row holds a stress field with its two variables, then a strain field with one. Field
        // 184 is in the first column of its row and clears VRS_is2t and VRS_s2t; field 182 is in
        // the fourth column and clears VRS_ie1t together with the Completed entry VRS_e1t.
        static const int Fields[][5] = {
            {181, VRS_is1t, VRS_s1t, 182, VRS_ie1t}, {190, VRS_is1c, VRS_s1c, 191, VRS_ie1c},
            {184, VRS_is2t, VRS_s2t, 185, VRS_ie2t}, {193, VRS_is2c, VRS_s2c, 194, VRS_ie2c},
            {226, VRS_is6, VRS_s6, 227, VRS_ie6},    {187, VRS_is3t, VRS_s3t, 188, VRS_ie3t},
            {196, VRS_is3c, VRS_s3c, 197, VRS_ie3c}, {232, VRS_is5, VRS_s5, 233, VRS_ie5},
            {229, VRS_is4, VRS_s4, 230, VRS_ie4},
        };
        // The second variable of each strain field, found by the row number in Fields, so both
        // tables have to keep the same order.
        static const int Completed[] = {VRS_e1t, VRS_e1c, VRS_e2t, VRS_e2c, VRS_e6, VRS_e3t, VRS_e3c, VRS_e5, VRS_e4};
        for (size_t n = 0; n < std::size(Fields); ++n) {
            if (Fields[n][0] == field) {
                SetItemDoubleVar(DBL_MAX, Fields[n][1], ultimate);
                SetItemDoubleVar(DBL_MAX, Fields[n][2], ultimate);
            } else if (Fields[n][3] == field) {
                SetItemDoubleVar(DBL_MAX, Fields[n][4], ultimate);
                SetItemDoubleVar(DBL_MAX, Completed[n], ultimate);
            }
        }
    };
    using Test = int (*)(Handle, Handle);
    // The strain tests run after the stresses have been cleared. The secant modulus test needs the
    // ultimate item alone, so a lambda without captures adapts it to the common function pointer
    // type.
    const std::pair<Test, const char*> tests[] = {
        {UltimateStressBelowFirstFailure, "Some ultimate stress values will be cleared"},
        {UltimateStrainBelowFirstFailure, "Some ultimate strain values will be cleared"},
        {[](Handle, Handle u) { return UltimateSecantModulusTooLarge(u); }, "Some ultimate strain values will be cleared"},
    };
    for (const auto& [test, message] : tests) {
        // The message appears once per test, before its first value is cleared. Each round clears
        // the field the test names and asks again until it returns 0. The limit of 18 matches nine
        // rows of two fields and ends the loop even if a test keeps naming the same field.
        bool announced = false;
        for (int field = test(firstFailure, ultimate), guard = 0; field != 0 && guard < 18;
             field = test(firstFailure, ultimate), ++guard) {
            if (!announced)
                AppMessage(dialog, "%s", message);
            announced = true;
            clearField(field);
        }
    }
}

int CompositionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Composition.typing = {};
        // For MSG_INIT the value is the radio code. It has to be stored before InitComposition,
        // which filters the reinforcement list by it.
        Composition.radio = static_cast<int>(value);
        if (Composition.copy.Open(dialog, IT_PLY))
            InitComposition(dialog);
        break;
    case DLG_OK:
        // A refusal keeps the dialog open with the focus on the field returned. A result of 0
        // means everything is stored, and only then is the copy accepted.
        if (int bad = ReadCompositionFields(dialog)) {
            DlgSetFocus(dialog, bad);
        } else {
            Composition.copy.Accept();
            AppSetEndCode(dialog, DLG_OK);
        }
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        Composition.copy.Drop();
        AppSetEndCode(dialog, code);
        break;
    case DLG_HELP:
        if (int help = CompositionHelp())
            ShowHelpTopic(dialog, help);
        break;
    case UnitsButton:
        // The entries are stored first, because the refill writes the fields from the variables
        // and would otherwise lose what was typed. An unreadable field therefore blocks the change
        // of units.
        if (int bad = ReadCompositionFields(dialog))
            DlgSetFocus(dialog, bad);
        else if (RunUnitsFromEditor(dialog))
            FillCompositionFields(dialog);
        break;
    case ThicknessField:
    case DensityField:
    case MassField:
        if (Composition.typing.Left(value))
            CompleteThicknessDensityMass(dialog);
        break;
    default:
        break;
    }
    return 0;
}

int MechanicalDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == EnvironmentCombo) {
        // Other events of the combo arrive under the same code and are dropped here.
        if (value == EV_COMBO_PICKED)
            EnvironmentChosen(dialog);
        return 0;
    }
    if (code == UnitsButton)
        return 0;
    for (const HubPage& page : HubPages)
        if (page.button == code) {
            if (value == EV_CLICKED)
                RunHubPage(dialog, page);
            return 0;
        }
    return RunPlyPage(MechanicalPage, dialog, code, HELPID_PLYMECHANICAL);
}

int EngineeringDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    // Forgets typing from an earlier run; the message then goes on to RunPlyPage like any other.
    if (code == MSG_INIT)
        EngineeringTyping = {};
    for (const FieldVar& field : PlyEngFields)
        if (field.id == code) {
            if (EngineeringTyping.Left(value))
                MirrorEngineeringFields(dialog, code);
            return 0;
        }
    // Taken here and not left to the runner, because the ultimate values have to be checked
    // against the new constants after they are read and before the copy is accepted.
    if (code == DLG_OK) {
        if (ReadEngineeringFields(dialog)) {
            ClearInconsistentUltimateValues(dialog, FindChildItemByIntVar(CurrentPly(), VRS_Type, IT_STRESS, 1),
                                            FindChildItemByIntVar(CurrentPly(), VRS_Type, IT_STRESS, 0));
            EngineeringPage.copy.Accept();
            AppSetEndCode(dialog, DLG_OK);
        }
        return 0;
    }
    return RunPlyPage(EngineeringPage, dialog, code, HELPID_PLYENGINEERING);
}

int ExpansionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    for (const FieldVar& field : PlyExpFields)
        if (field.id == code) {
            // No typing flag is needed here: copying the same text again changes nothing, and no
            // value is computed from another.
            if (value == EV_EDIT_FOCUS_OUT)
                MirrorTexts(dialog, ExpansionMirrors(Behaviour()));
            return 0;
        }
    return RunPlyPage(ExpansionPage, dialog, code, HELPID_PLYEXPANSION);
}

int ThermalConductivityDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    for (const FieldVar& field : PlyCondFields)
        if (field.id == code) {
            if (value == EV_EDIT_FOCUS_OUT)
                MirrorTexts(dialog, ConductivityMirrors(Behaviour()));
            return 0;
        }
    return RunPlyPage(ConductivityPage, dialog, code, HELPID_PLYTHERMAL);
}

int MoistureDiffusionDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    // Only these two fields depend on each other; events of the others go on to the runner.
    if (code == 170 || code == 176) {
        if (value == EV_EDIT_FOCUS_OUT)
            MoistureFieldLeft(dialog, code);
        return 0;
    }
    return RunPlyPage(MoisturePage, dialog, code, HELPID_PLYMOISTURE);
}
