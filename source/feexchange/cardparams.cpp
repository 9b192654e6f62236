// The card parameter dialogs of the NASTRAN-style export targets: the
// composite property and material cards (FEPCOMPDLG and the ply-based
// FEPCOMPGDLG and FEPCOMPPDLG), the shell property card (FEPSHELLDLG) and the
// solid property card (FEPSOLIDDLG). Each shows options of the current export
// options item and stores them back on OK; the output macros read them.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <climits>
#include <iterator>

namespace {

// Ids need to be distinct only within one dialog: StressAllowables and Z1 are both 461, but one is
// on the composite dialogs and the other on the shell dialog. Some ids also arrive as message
// codes in the dialog procedures, such as AnalysisType and the coordinate radio buttons.
constexpr int PropertyId = 506;
constexpr int RefDistance = 507;
constexpr int RefDistanceLabel = 508;
constexpr int Mass = 154;
constexpr int MassLabel = 515;
constexpr int ShearStress = 516;
constexpr int ShearStressLabel = 509;
constexpr int Damping = 510;
constexpr int MaterialId = 512;
constexpr int Angle = 136;
constexpr int SymmOption = 514;
constexpr int StressOutput = 119;
constexpr int FailureTheory = 347;
constexpr int StressAllowables = 461;
constexpr int GlobalPlyId = 1535;
constexpr int PlyId = 1536;
constexpr int Bending = 517;
constexpr int ShearThickness = 134;
constexpr int Z1 = 461;
constexpr int Z1Label = 518;
constexpr int Z2 = 463;
constexpr int Z2Label = 519;
constexpr int MaterialCoordinates = 520;
constexpr int AnalysisType = 160;
constexpr int Temperature = 121;
constexpr int Network = 521;
constexpr int Grid = 363;
constexpr int Scheme = 522;
constexpr int ElementCoordinates = 190;
constexpr int BaseCoordinates = 193;
constexpr int CoordinateSystem = 196;
constexpr int CoordinateNumber = 218;

constexpr int HelpPcomp = 52;
constexpr int HelpPshell = 53;
constexpr int HelpPsolid = 54;

// The label sits two units below the given y, so that a label and an edit field or combo box given
// the same y line up as one row.
#define KV_LABEL(id, y, text) {CT_LABEL, id, nullptr, 6, (y) + 2, 118, 8, 0, text}
#define KV_EDIT(id, name, y) {CT_EDIT, id, name, 128, y, 64, 12, 0, nullptr}
#define KV_COMBO(id, name, y) {CT_COMBOBOX, id, name, 128, y, 100, 60, 0, nullptr}
#define KV_CHECK(id, name, y, text) {CT_CHECKBOX, id, name, 6, y, 180, 10, 0, text}
// Includes the CT_END row that closes the control list, so nothing may follow it in a template.
#define KV_BUTTONS(y)                                                                                            \
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 70, y, 50, 14, 0, "OK"},                                                    \
        {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 124, y, 50, 14, 0, "Cancel"},                                   \
        {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 178, y, 50, 14, 0, "Help"},                                         \
    {                                                                                                             \
        CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr                                                                \
    }

// The rows the composite property dialogs share; `extra` rows of 16 units
// stand between the orientation and the check boxes.
#define KV_PCOMP_ROWS(extra)                                                                                     \
    KV_LABEL(-1, 8, "Property id number from"), KV_EDIT(PropertyId, "DLG_PROPERTYID", 8),                        \
        KV_LABEL(RefDistanceLabel, 24, "Reference distance (m)"), KV_EDIT(RefDistance, "DLG_REFDISTANCE", 24),   \
        KV_LABEL(MassLabel, 40, "Non structural mass (kg)"), KV_EDIT(Mass, "DLG_MASS", 40),                      \
        KV_LABEL(ShearStressLabel, 56, "Shear stress for bonding (MPa)"),                                        \
        KV_EDIT(ShearStress, "DLG_SHEARSTRESS", 56), KV_LABEL(-1, 72, "Damping coefficient"),                     \
        KV_EDIT(Damping, "DLG_DAMPING", 72), KV_LABEL(-1, 88, "Material id number from"),                         \
        KV_EDIT(MaterialId, "DLG_MATERIALID", 88), KV_LABEL(-1, 104, "Laminate orientation (°)"),                 \
        KV_EDIT(Angle, "DLG_ANGLE", 104),                                                                        \
        KV_CHECK(SymmOption, "DLG_SYMMOPTION", 124 + 16 * (extra), "Symmetric definition option"),                \
        KV_CHECK(StressOutput, "DLG_STRESS", 138 + 16 * (extra), "Stress output for layers"),                     \
        KV_LABEL(-1, 154 + 16 * (extra), "Failure theory"),                                                      \
        KV_COMBO(FailureTheory, "DLG_FAILURE", 154 + 16 * (extra)),                                              \
        KV_LABEL(-1, 170 + 16 * (extra), "Stress allowables"),                                                   \
        KV_COMBO(StressAllowables, "DLG_STRESS1", 170 + 16 * (extra))

// With no extra row the check boxes start at 124 and the last combo box stands at 170, which
// leaves the buttons their place at 192.
const ControlTemplate PcompControls[] = {KV_PCOMP_ROWS(0), KV_BUTTONS(192)};
// One extra row moves the check boxes from 124 to 140, and the global ply id takes the gap at 120.
// The buttons move by the same 16 units, from 192 to 208. The order in the array does not affect
// the position, since each control carries its own y.
const ControlTemplate PcompgControls[] = {KV_PCOMP_ROWS(1), KV_LABEL(-1, 120, "Global ply id number from"),
                                          KV_EDIT(GlobalPlyId, "DLG_GPLY_ID", 120), KV_BUTTONS(208)};
const ControlTemplate PcomppControls[] = {KV_PCOMP_ROWS(1), KV_LABEL(-1, 120, "Ply id number from"),
                                          KV_EDIT(PlyId, "DLG_PLY_ID", 120), KV_BUTTONS(208)};

// The analysis type stands first because it decides which of the fields below can be edited; see
// ApplyPshellEnabling.
const ControlTemplate PshellControls[] = {
    KV_LABEL(-1, 8, "Analysis type"),
    KV_COMBO(AnalysisType, "DLG_COMBO", 8),
    KV_LABEL(-1, 26, "Property id number from"),
    KV_EDIT(PropertyId, "DLG_PROPERTYID", 26),
    KV_LABEL(-1, 42, "Material id number from"),
    KV_EDIT(MaterialId, "DLG_MATERIALID", 42),
    KV_LABEL(-1, 58, "Material coordinate system"),
    KV_EDIT(MaterialCoordinates, "DLG_MATERIALCOO", 58),
    KV_LABEL(MassLabel, 74, "Non structural mass (kg)"),
    KV_EDIT(Mass, "DLG_MASS", 74),
    KV_LABEL(-1, 90, "Bending stiffness"),
    KV_EDIT(Bending, "DLG_BENDING", 90),
    KV_LABEL(-1, 106, "Shear thickness t_s/t"),
    KV_EDIT(ShearThickness, "DLG_THICKNESS", 106),
    KV_LABEL(Z1Label, 122, "Stress recovery z1 (mm)"),
    KV_EDIT(Z1, "DLG_STRESS1", 122),
    KV_LABEL(Z2Label, 138, "Stress recovery z2 (mm)"),
    KV_EDIT(Z2, "DLG_STRESS2", 138),
    KV_LABEL(-1, 154, "Damping coefficient"),
    KV_EDIT(Damping, "DLG_DAMPING", 154),
    KV_LABEL(-1, 170, "Laminate orientation (°)"),
    KV_EDIT(Angle, "DLG_ANGLE", 170),
    KV_BUTTONS(192),
};

// The edit field for the coordinate system number belongs to the third radio button. Neither it
// nor the radio buttons are in PsolidEntries; ShowSolidCoordinates and CommitPsolid handle them.
const ControlTemplate PsolidControls[] = {
    KV_LABEL(-1, 8, "Property id number from"),
    KV_EDIT(PropertyId, "DLG_PROPERTYID", 8),
    KV_LABEL(-1, 24, "Material id number from"),
    KV_EDIT(MaterialId, "DLG_MATERIALID", 24),
    KV_LABEL(-1, 40, "Damping coefficient"),
    KV_EDIT(Damping, "DLG_DAMPING", 40),
    KV_LABEL(-1, 56, "Reference temperature (°C)"),
    KV_EDIT(Temperature, "DLG_TEMP", 56),
    KV_LABEL(-1, 72, "Material orientation (°)"),
    KV_EDIT(Angle, "DLG_ANGLE", 72),
    KV_LABEL(-1, 88, "Integration network"),
    KV_COMBO(Network, "DLG_NETWORK", 88),
    KV_LABEL(-1, 104, "Stress output"),
    KV_COMBO(Grid, "DLG_GRID", 104),
    KV_LABEL(-1, 120, "Integration scheme"),
    KV_COMBO(Scheme, "DLG_SCHEME", 120),
    {CT_GROUPBOX, -1, nullptr, 6, 138, 222, 52, 0, "Material coordinates"},
    {CT_RADIOBUTTON, ElementCoordinates, "DLG_C1", 12, 150, 120, 10, 0, "Element coordinates"},
    {CT_RADIOBUTTON, BaseCoordinates, "DLG_C2", 12, 162, 120, 10, 0, "Base coordinates"},
    {CT_RADIOBUTTON, CoordinateSystem, "DLG_C3", 12, 174, 100, 10, 0, "Coordinate system"},
    {CT_EDIT, CoordinateNumber, "DLG_EDIT", 128, 172, 40, 12, 0, nullptr},
    KV_BUTTONS(198),
};

#undef KV_PCOMP_ROWS
#undef KV_BUTTONS
#undef KV_CHECK
#undef KV_COMBO
#undef KV_EDIT
#undef KV_LABEL

// The names are the keys by which the dialogs are run, and the row of nulls ends the list. The
// titles given here are replaced when a dialog opens, because each procedure sets its own window
// title.
const DialogTemplate CardParamTemplates[] = {
    {"FEPCOMPDLG", "PCOMP Parameters", PcompControls, 0},
    {"FEPCOMPGDLG", "PCOMPG Parameters", PcompgControls, 0},
    {"FEPCOMPPDLG", "PCOMPP Parameters", PcomppControls, 0},
    {"FEPSHELLDLG", "PSHELL Parameters", PshellControls, 0},
    {"FEPSOLIDDLG", "PSOLID Parameters", PsolidControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The unit labels of the fields whose quantity has a unit.
const UnitLabelEntry PcompUnitLabels[] = {
    {RefDistanceLabel, -1, VRX_na_refdist, TXI_FMT_FX_REFDIST},
    {MassLabel, -1, VRX_na_nsm, TXI_FMT_FX_MASS},
    {ShearStressLabel, -1, VRX_na_sbond, TXI_FMT_FX_SHEARSTRESS},
    {-1, -1, 0, -1},
};
// Only the labels that have an id in the template can be listed here; those made with -1 keep
// their fixed text. The row starting with -1 ends the list.
const UnitLabelEntry PshellUnitLabels[] = {
    {MassLabel, -1, VRX_na_nsm, TXI_FMT_FX_MASS},
    {Z1Label, -1, VRX_na_z1, TXI_FMT_FX_Z1},
    {Z2Label, -1, VRX_na_z2, TXI_FMT_FX_Z2},
    {-1, -1, 0, -1},
};

// The composite property dialog's entries in the order the NASTRAN target
// stores them: the choices, then the ids, then the numbers.
const ParamEntry NastranPcompEntries[] = {
    {CT_COMBOBOX, FailureTheory, VRX_na_ft},      {CT_COMBOBOX, StressAllowables, VRX_na_fstress},
    {CT_CHECKBOX, SymmOption, VRX_na_sym},        {CT_CHECKBOX, StressOutput, VRX_na_sout},
    {CT_EDIT, PropertyId, VRX_na_pid, true},      {CT_EDIT, MaterialId, VRX_na_mid, true},
    {CT_EDIT, RefDistance, VRX_na_refdist},       {CT_EDIT, Mass, VRX_na_nsm},
    {CT_EDIT, ShearStress, VRX_na_sbond},         {CT_EDIT, Damping, VRX_na_ge},
    {CT_EDIT, Angle, VRX_theta, true},            {-1, 0, 0},
};

// The same dialog's entries in control order, as the ply-based targets store
// them; `extraId` and `extraVar` stand after the orientation when not 0.
#define KV_PCOMP_MAP(extraId, extraVar)                                                                          \
    {CT_EDIT, PropertyId, VRX_na_pid, true}, {CT_EDIT, RefDistance, VRX_na_refdist}, {CT_EDIT, Mass, VRX_na_nsm}, \
        {CT_EDIT, ShearStress, VRX_na_sbond}, {CT_EDIT, Damping, VRX_na_ge},                                      \
        {CT_EDIT, MaterialId, VRX_na_mid, true}, {CT_EDIT, Angle, VRX_theta, true},                               \
        {CT_EDIT, extraId, extraVar, true}, {CT_CHECKBOX, SymmOption, VRX_na_sym},                                \
        {CT_CHECKBOX, StressOutput, VRX_na_sout}, {CT_COMBOBOX, FailureTheory, VRX_na_ft},                        \
        {CT_COMBOBOX, StressAllowables, VRX_na_fstress},                                                         \
    {                                                                                                             \
        -1, 0, 0                                                                                                  \
    }
// Passing 0 for both arguments leaves a row whose variable is 0. ShowParamEntries and
// CommitParamDataMap skip such a row, so the three tables can share one macro.
const ParamEntry PcompMapEntries[] = {KV_PCOMP_MAP(0, 0)};
const ParamEntry PcompgMapEntries[] = {KV_PCOMP_MAP(GlobalPlyId, VRX_na_gplyid)};
const ParamEntry PcomppMapEntries[] = {KV_PCOMP_MAP(PlyId, VRX_na_plyid)};
#undef KV_PCOMP_MAP

// The order is the order of storing: the analysis type comes last and is written only after all
// the edit fields were accepted. The required flag matters only for variables stored as doubles,
// since CommitParamDataMap never accepts an empty integer field.
const ParamEntry PshellEntries[] = {
    {CT_EDIT, PropertyId, VRX_na_pid, true},
    {CT_EDIT, MaterialId, VRX_na_mid, true},
    {CT_EDIT, MaterialCoordinates, VRX_na_mcs, true},
    {CT_EDIT, Bending, VRX_na_bstiff, true},
    {CT_EDIT, Mass, VRX_na_nsm},
    {CT_EDIT, ShearThickness, VRX_na_sthick, true, QC_PLAIN}, // a ratio, t_s/t
    {CT_EDIT, Z1, VRX_na_z1},
    {CT_EDIT, Z2, VRX_na_z2},
    {CT_EDIT, Damping, VRX_na_ge},
    {CT_EDIT, Angle, VRX_theta, true},
    {CT_COMBOBOX, AnalysisType, VRX_na_analysisType},
    {-1, 0, 0},
};

// The solid card's numbers are plain: the temperature in degrees Celsius as
// typed, whatever the display unit.
const ParamEntry PsolidEntries[] = {
    {CT_EDIT, PropertyId, VRX_na_pid, true},
    {CT_EDIT, Damping, VRX_na_ge, false, QC_PLAIN},
    {CT_EDIT, MaterialId, VRX_na_mid, true},
    {CT_EDIT, Temperature, VRX_na_temp, false, QC_PLAIN},
    {CT_EDIT, Angle, VRX_theta, true, QC_PLAIN},
    {CT_COMBOBOX, Network, VRX_na_in},
    {CT_COMBOBOX, Grid, VRX_na_grid},
    {CT_COMBOBOX, Scheme, VRX_na_isop},
    {-1, 0, 0},
};

// The composite property dialog's mode (modal, so one at a time): 0 NASTRAN
// PCOMP, 1 NASTRAN MAT, 2 Draventis PCOMP, 3 Draventis MAT.
int PcompMode = 0;

// This and the two functions below bind a table to the commit signature ParamDialogMessage
// expects, which has room for the dialog only.
int CommitPcompMap(kvDialog* dialog)
{
    return CommitParamDataMap(dialog, PcompMapEntries);
}

int CommitPcompgMap(kvDialog* dialog)
{
    return CommitParamDataMap(dialog, PcompgMapEntries);
}

int CommitPcomppMap(kvDialog* dialog)
{
    return CommitParamDataMap(dialog, PcomppMapEntries);
}

// "Structural" enables the structural fields; "Heat transfer" (or no choice)
// leaves the property id and the orientation.
void ApplyPshellEnabling(kvDialog* dialog)
{
    // Index 0 is "Structural" because FePshellDlgProc inserts it first; changing the order there
    // would turn this test around. No selection gives a different index and disables the fields
    // too.
    const int structural = DlgGetComboIndex(dialog, AnalysisType) == 0;
    // Disabling does not clear a field. CommitPshell still reads every row of its table, so the
    // disabled fields must keep acceptable contents for OK to succeed.
    for (int id : {Mass, Bending, ShearThickness, Z1, Z2, Damping, MaterialId, MaterialCoordinates})
        DlgEnable(dialog, id, structural);
}

int CommitPshell(kvDialog* dialog)
{
    return CommitParamDataMap(dialog, PshellEntries);
}

// The coordinate choice of the solid dialog: -1 element, 0 base, n > 0 system n.
int SolidCoordinates = 0;

// Brings the three radio buttons and the number field in line with SolidCoordinates. With -1 or 0
// the number is cleared, as it has a meaning only for a numbered system; a value of 5 checks the
// third button and shows 5.
void ShowSolidCoordinates(kvDialog* dialog)
{
    AppSetCheck(dialog, ElementCoordinates, SolidCoordinates == -1);
    AppSetCheck(dialog, BaseCoordinates, SolidCoordinates == 0);
    AppSetCheck(dialog, CoordinateSystem, SolidCoordinates != -1 && SolidCoordinates != 0);
    if (SolidCoordinates == -1 || SolidCoordinates == 0)
        AppEdit_SetText("", AppGetControl(dialog, CoordinateNumber));
    else
        DlgSetEditInt(dialog, CoordinateNumber, SolidCoordinates);
}

// The number field is read only when a numbered system is chosen, so its content cannot block OK
// for element or base coordinates. The choice itself comes from SolidCoordinates and not from the
// radio buttons.
int CommitPsolid(kvDialog* dialog)
{
    if (SolidCoordinates != -1 && SolidCoordinates != 0) {
        const int number = DlgGetEditInt(dialog, CoordinateNumber, FieldReport::Report);
        if (number == INT_MAX || number == INT_MIN)
            return 0; // an empty field keeps the dialog open; a bad one was reported
        SolidCoordinates = number;
    }
    // Stored before the table is processed, so the coordinate choice is kept even if a later field
    // is refused and the dialog stays open.
    SetIntVar(VRX_na_csys, SolidCoordinates);
    return CommitParamDataMap(dialog, PsolidEntries);
}

} // namespace

// Common handling for parameter dialogs after their start: each passes its help topic and a commit
// function. The return value is 0 in every case; the outcome is passed on through the end code.
int ParamDialogMessage(kvDialog* dialog, int code, int helpTopic, int (*commit)(kvDialog*))
{
    switch (code) {
    case DLG_OK:
        // A commit result of 0 means a field was refused, so no end code is set and the user can
        // correct the input. Commit functions must therefore return nonzero to let the dialog
        // close.
        if (commit(dialog))
            AppSetEndCode(dialog, DLG_OK);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, helpTopic);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // The message code itself becomes the end code, so closing the window and pressing Cancel
        // remain distinguishable. Nothing is committed on either path.
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

// Goes through the table up to the row of kind -1, which every table must have. The storage kind
// of the variable, not the table, decides whether an edit field is filled as a double or as an
// integer.
void ShowParamEntries(kvDialog* dialog, const ParamEntry* entries)
{
    for (const ParamEntry* entry = entries; entry->kind != -1; ++entry) {
        if (entry->var == 0)
            continue; // a row the dialog does not have
        switch (entry->kind) {
        case CT_EDIT:
            // A quantity in the entry overrides the variable's own. The solid card uses this:
            // QC_PLAIN keeps the temperature out of unit conversion, while an entry with 0 follows
            // the quantity of its variable.
            if (GetVarStorageKind(entry->var) == SK_DOUBLE)
                DlgSetEditDouble(dialog, entry->id, entry->quantity != 0 ? entry->quantity : static_cast<QuantityCode>(GetVarQuantity(entry->var)),
                                 GetDoubleVar(entry->var));
            else
                DlgSetEditInt(dialog, entry->id, GetCurrentItem(IT_FEXPORT) != nullptr ? GetIntVar(entry->var) : 0);
            break;
        case CT_CHECKBOX:
            AppSetCheck(dialog, entry->id, GetIntVar(entry->var) != 0);
            break;
        case CT_COMBOBOX: {
            kvWidget* combo = AppGetControl(dialog, entry->id);
            // Only variables of this quantity have texts to fill the list from. Any other combo
            // box must already have its rows when this runs, which is why FePshellDlgProc inserts
            // them first.
            if (GetVarQuantity(entry->var) == QC_TEXT_CODE) {
                AppCombo_Clear(combo);
                for (int n = 0; n < GetTextCount(entry->var); ++n)
                    AppCombo_Insert(GetTextN(entry->var, n), combo, -1);
            }
            // The selection is set after the list is filled, because clearing and inserting rows
            // would not keep it. The stored value is the row index itself, so the order of the
            // texts is part of the stored data.
            AppCombo_SetIndex(combo, GetIntVar(entry->var));
            break;
        }
        default:
            break;
        }
    }
}

// Stores row by row and stops at the first refused field, so rows before it are already stored
// when 0 is returned. The order of a table thus decides both which error the user sees first and
// what has been stored by then. Needs the closing row of kind -1.
int CommitParamDataMap(kvDialog* dialog, const ParamEntry* entries)
{
    for (const ParamEntry* entry = entries; entry->kind != -1; ++entry) {
        if (entry->var == 0)
            continue; // a row the dialog does not have
        if (entry->kind == CT_CHECKBOX) {
            // Check boxes and combo boxes are stored without a check, so a combo box with no
            // selection stores whatever index DlgGetComboIndex gives for that.
            SetIntVar(entry->var, DlgIsChecked(dialog, entry->id));
        } else if (entry->kind == CT_COMBOBOX) {
            SetIntVar(entry->var, DlgGetComboIndex(dialog, entry->id));
        } else if (GetVarStorageKind(entry->var) == SK_DOUBLE) {
            // Must follow the same rule as ShowParamEntries. If the two chose different
            // quantities, a value would be shown in one unit and read back in another.
            const QuantityCode quantity = entry->quantity != 0 ? entry->quantity : static_cast<QuantityCode>(GetVarQuantity(entry->var));
            const double value = DlgGetEditDouble(dialog, entry->id, quantity, FieldReport::Report);
            if (value == -DBL_MAX)
                return 0; // reported by the reader
            // An empty field is refused only for entries marked required. An optional one, such as
            // the non structural mass, goes on to the store below, and DBL_MAX becomes its value.
            if (value == DBL_MAX && entry->required) {
                DlgReportField(dialog, entry->id, "Value must be given");
                return 0;
            }
            SetDoubleVar(entry->var, value);
        } else {
            const int value = DlgGetEditInt(dialog, entry->id, FieldReport::Report);
            if (value == INT_MIN)
                return 0; // reported by the reader
            // Unlike the doubles, an empty integer field is refused whether or not the entry is
            // marked required, because INT_MAX must not be stored as an id.
            if (value == INT_MAX) {
                DlgReportField(dialog, entry->id, "Value must be given");
                return 0;
            }
            SetIntVar(entry->var, value);
        }
    }
    return 1;
}

// Uses the same controls as PcompMapEntries in another order. With both a bad reference distance
// and a bad material id, this reports the material id first, while the control order reports the
// reference distance first.
int CommitNastranPcompParams(kvDialog* dialog)
{
    return CommitParamDataMap(dialog, NastranPcompEntries);
}

// Serves four uses of one template, told apart by the start value. Only MSG_INIT carries that
// value, so it is kept in PcompMode, and the commit function for OK is chosen from it: modes 0 and
// 1 use the NASTRAN order, 2 and 3 the control order.
int FePcompDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, HelpPcomp,
                             PcompMode <= 1 ? CommitNastranPcompParams : CommitPcompMap);
    static const char* const titles[] = {
        "FE Export - NASTRAN PCOMP Parameters", "FE Export - NASTRAN MAT Parameters",
        "FE Export - Draventis PCOMP Parameters", "FE Export - Draventis MAT Parameters"};
    // The range check keeps PcompMode a valid index into the titles; a start value of 7, for
    // example, becomes 0.
    PcompMode = value >= 0 && value <= 3 ? static_cast<int>(value) : 0;
    // This table serves for showing in every mode, since the order of rows matters only when
    // storing.
    ShowParamEntries(dialog, PcompMapEntries);
    DlgSetUnitLabels(dialog, PcompUnitLabels);
    // The material modes leave only the shear-independent entries open: damping, material id and
    // stress allowables. The disabled fields are filled all the same, because the commit still
    // reads them and refuses an empty id.
    if (PcompMode == 1 || PcompMode == 3)
        for (int id : {PropertyId, RefDistance, Mass, ShearStress, FailureTheory, Angle, SymmOption, StressOutput})
            DlgEnable(dialog, id, 0);
    AppSetWindowTitle(AnyWidget(dialog), titles[PcompMode]);
    return 0;
}

// Showing and committing must use the same table, here the one with the global ply id row. The
// start value is not needed, as this dialog has a single use.
int FePcompgDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, HelpPcomp, CommitPcompgMap);
    ShowParamEntries(dialog, PcompgMapEntries);
    DlgSetUnitLabels(dialog, PcompUnitLabels);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - Draventis PCOMPG Parameters");
    return 0;
}

// Differs from the PCOMPG dialog in its table, whose additional row is the ply id, and in its
// title. The unit labels are shared, because the rows with units are the same on all composite
// dialogs.
int FePcomppDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, HelpPcomp, CommitPcomppMap);
    ShowParamEntries(dialog, PcomppMapEntries);
    DlgSetUnitLabels(dialog, PcompUnitLabels);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - Draventis PCOMPP Parameters");
    return 0;
}

// The order at the start matters. The combo box gets its two rows first, ShowParamEntries then
// selects one from the stored index, and only after that can ApplyPshellEnabling read the
// selection.
int FePshellDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        kvWidget* combo = AppGetControl(dialog, AnalysisType);
        AppCombo_Clear(combo);
        AppCombo_Insert("Structural", combo, -1);
        AppCombo_Insert("Heat transfer", combo, -1);
        ShowParamEntries(dialog, PshellEntries);
        DlgSetUnitLabels(dialog, PshellUnitLabels);
        ApplyPshellEnabling(dialog);
        AppSetWindowTitle(AnyWidget(dialog), value == 0 ? "FE Export - NASTRAN PSHELL Parameters"
                                                        : "FE Export - Draventis PSHELL Parameters");
        return 0;
    }
    // A message with the combo box's id as its code: the enabling is worked out again from the
    // selection. No values are stored until OK.
    case AnalysisType:
        ApplyPshellEnabling(dialog);
        return 0;
    default:
        return ParamDialogMessage(dialog, code, HelpPshell, CommitPshell);
    }
}

// The coordinate choice is kept in SolidCoordinates while the dialog is open. The radio buttons
// change only that variable, and CommitPsolid writes it to the options, so Cancel leaves the
// stored choice alone.
int FePsolidDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        ShowParamEntries(dialog, PsolidEntries);
        // Without an export options item the variable is not read and the choice falls back to 0,
        // base coordinates.
        SolidCoordinates = GetCurrentItem(IT_FEXPORT) != nullptr ? GetIntVar(VRX_na_csys) : 0;
        ShowSolidCoordinates(dialog);
        AppSetWindowTitle(AnyWidget(dialog), value == 0 ? "FE Export - NASTRAN PSOLID Parameters"
                                                        : "FE Export - Draventis PSOLID Parameters");
        return 0;
    case ElementCoordinates:
    case BaseCoordinates:
    case CoordinateSystem:
        // Only the button that is now checked counts, so a message from one being unchecked does
        // not change the choice.
        if (DlgIsChecked(dialog, code)) {
            // Choosing the numbered system starts with 1, the smallest number that is neither
            // element (-1) nor base (0). ShowSolidCoordinates puts it in the field, where the user
            // can replace it; the typed number is read on OK.
            SolidCoordinates = code == ElementCoordinates ? -1 : code == BaseCoordinates ? 0 : 1;
            ShowSolidCoordinates(dialog);
        }
        return 0;
    default:
        return ParamDialogMessage(dialog, code, HelpPsolid, CommitPsolid);
    }
}

// Must run before any of these dialogs is opened by name, since the names are known only through
// the registered templates.
void RegisterCardParamDialogs()
{
    AppRegisterDialogTemplates(CardParamTemplates);
}
