// The mechanical joint object dialog JOINTMCLAYOUTDLG: joint type, the two
// joined laminates, length and width, the row of fasteners with its edge
// distances and pitches (kept consistent with the length by the spacing
// rule), each fastener's diameter and the fastener material with its
// stiffness parameters. It edits an unlinked working copy of the joint and
// commits it on OK.
#include "joint/mechjoint_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"
#include "joint/joint.h"
#include "laminate/laminate.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The handler switches on these ids next to the MSG_ and DLG_ codes, so each value must differ
// from the others and from those codes.
enum MechJointLayoutControl : int {
    ID_SINGLE_LAP = 916,
    ID_DOUBLE_LAP = 1008,
    ID_LAMINATE1 = 797,
    ID_LAMINATE2 = 769,
    ID_LENGTH = 523,
    ID_WIDTH = 1009,
    ID_COUNT = 627,
    ID_EL = 1004,
    ID_ER = 1005,
    ID_P1 = 258,
    ID_P2 = 260,
    ID_P3 = 267,
    ID_P4 = 291,
    ID_SYMMETRIC = 588,
    ID_EQUAL_PITCH = 1010,
    ID_FASTENER = 622,
    ID_DIAMETER = 1017,
    ID_LIBRARY = 326,
    ID_USER = 203,
    ID_MATERIAL = 624,
    ID_E = 1011,
    ID_G = 1012,
    ID_NU = 1013,
    ID_ASD2 = 1014,
    ID_K = 1016,
    ID_CR = 1015,
    ID_ROTATION = 1018,
    ID_LENGTH_UNIT = 288,
    ID_WIDTH_UNIT = 289,
    ID_EDGE_UNIT = 745,
    ID_DIAMETER_UNIT = 973,
    ID_E_UNIT = 746,
    ID_G_UNIT = 972,
    ID_CR_UNIT = 1031,
    ID_COMMENT = 327,
    ID_COMMENT_MARK = 332,
    ID_UNITS = 155,
    ID_KEYWORDS = 313,
    ID_NAME = 314,
    ID_PICTURE = 941,
};

constexpr int HELP_MECH_JOINT_LAYOUT = 72;
// Entry k is the edit field for spacing.p[k], so p_1 on screen is index 0. n fasteners use the
// first n - 1 entries.
constexpr int PITCH_FIELDS[MECHJOINT_MAX_FASTENERS - 1] = {ID_P1, ID_P2, ID_P3, ID_P4};
constexpr const char* USER_SPECIFIED = "User specified";

// CT_END ends the list. Rows with id -1 are texts and frames that the code does not address. The
// unit labels have ids because ShowUnitLabels replaces their initial text with the label of the
// unit in force.
const ControlTemplate MechJointLayoutControls[] = {
    {CT_LABEL, 130, "DLG_TYPE", 8, 10, 60, 8, 0, "Mechanical joint:"},
    {CT_EDIT, ID_NAME, "DLG_IDENTIFICATION", 70, 8, 150, 12, 0, nullptr},
    {CT_PUSHBUTTON, ID_KEYWORDS, "DLG_KEYWORDS", 228, 7, 56, 14, 0, "Keywords..."},
    {CT_GROUPBOX, -1, nullptr, 8, 28, 100, 40, 0, "Joint type"},
    {CT_RADIOBUTTON, ID_SINGLE_LAP, "DLG_RB_SINGLELAP", 14, 40, 80, 10, 0, "Single lap"},
    {CT_RADIOBUTTON, ID_DOUBLE_LAP, "DLG_RB_DOUBLELAP", 14, 53, 80, 10, 0, "Double lap"},
    {CT_GROUPBOX, -1, nullptr, 114, 28, 240, 40, 0, "Laminates"},
    {CT_LABEL, -1, nullptr, 120, 40, 55, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAMINATE1, "DLG_CB_LAM1", 180, 38, 168, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 120, 54, 55, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAMINATE2, "DLG_CB_LAM2", 180, 52, 168, 60, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 8, 74, 346, 84, 0, "Geometry and spacing"},
    {CT_LABEL, -1, nullptr, 14, 88, 40, 8, 0, "Length L"},
    {CT_EDIT, ID_LENGTH, "DLG_LENGTH", 58, 86, 40, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, nullptr, 101, 88, 20, 8, 0, "mm"},
    {CT_LABEL, -1, nullptr, 14, 103, 40, 8, 0, "Width W"},
    {CT_EDIT, ID_WIDTH, "DLG_WIDTH", 58, 101, 40, 12, 0, nullptr},
    {CT_LABEL, ID_WIDTH_UNIT, nullptr, 101, 103, 20, 8, 0, "mm"},
    {CT_LABEL, -1, nullptr, 14, 118, 40, 8, 0, "Fasteners"},
    {CT_COMBOBOX, ID_COUNT, "DLG_CB_COUNT", 58, 116, 40, 80, 0, nullptr},
    {CT_CHECKBOX, ID_SYMMETRIC, "DLG_SYMMETRIC", 14, 136, 60, 10, 0, "symmetric"},
    {CT_CHECKBOX, ID_EQUAL_PITCH, "DLG_EQUALPITCH", 76, 136, 60, 10, 0, "equal pitch"},
    {CT_LABEL, -1, nullptr, 140, 88, 14, 8, 0, "e_l"},
    {CT_EDIT, ID_EL, "DLG_EL", 156, 86, 40, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 140, 103, 14, 8, 0, "e_r"},
    {CT_EDIT, ID_ER, "DLG_ER", 156, 101, 40, 12, 0, nullptr},
    {CT_LABEL, ID_EDGE_UNIT, nullptr, 199, 95, 20, 8, 0, "mm"},
    {CT_LABEL, -1, nullptr, 226, 88, 14, 8, 0, "p_1"},
    {CT_EDIT, ID_P1, "DLG_P1", 242, 86, 40, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 226, 103, 14, 8, 0, "p_2"},
    {CT_EDIT, ID_P2, "DLG_P2", 242, 101, 40, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 226, 118, 14, 8, 0, "p_3"},
    {CT_EDIT, ID_P3, "DLG_P3", 242, 116, 40, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 226, 133, 14, 8, 0, "p_4"},
    {CT_EDIT, ID_P4, "DLG_P4", 242, 131, 40, 12, 0, nullptr},
    {CT_BITMAP, ID_PICTURE, "DLG_PICTURE", 287, 90, 62, 40, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 8, 164, 346, 104, 0, "Fasteners and material"},
    {CT_LABEL, -1, nullptr, 14, 178, 34, 8, 0, "Fastener"},
    {CT_COMBOBOX, ID_FASTENER, "DLG_CB_FASTENER", 50, 176, 30, 80, 0, nullptr},
    {CT_LABEL, -1, nullptr, 90, 178, 40, 8, 0, "Diameter d"},
    {CT_EDIT, ID_DIAMETER, "DLG_DIAMETER", 132, 176, 40, 12, 0, nullptr},
    {CT_LABEL, ID_DIAMETER_UNIT, nullptr, 175, 178, 20, 8, 0, "mm"},
    {CT_RADIOBUTTON, ID_LIBRARY, "DLG_RB_LIBRARY", 14, 195, 50, 10, 0, "Library"},
    {CT_COMBOBOX, ID_MATERIAL, "DLG_CB_MATERIAL", 70, 193, 200, 100, 0, nullptr},
    {CT_RADIOBUTTON, ID_USER, "DLG_RB_USER", 14, 209, 80, 10, 0, "  User specified"},
    {CT_LABEL, -1, nullptr, 14, 227, 10, 8, 0, "E"},
    {CT_EDIT, ID_E, "DLG_E", 28, 225, 44, 12, 0, nullptr},
    {CT_LABEL, ID_E_UNIT, nullptr, 75, 227, 22, 8, 0, "GPa"},
    {CT_LABEL, -1, nullptr, 104, 227, 10, 8, 0, "G"},
    {CT_EDIT, ID_G, "DLG_G", 118, 225, 44, 12, 0, nullptr},
    {CT_LABEL, ID_G_UNIT, nullptr, 165, 227, 22, 8, 0, "GPa"},
    {CT_LABEL, -1, nullptr, 196, 227, 12, 8, 0, "nu"},
    {CT_EDIT, ID_NU, "DLG_NU", 212, 225, 44, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 14, 246, 26, 8, 0, "As/D^2"},
    {CT_EDIT, ID_ASD2, "DLG_ASD2", 42, 244, 36, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 86, 246, 16, 8, 0, "k/E"},
    {CT_EDIT, ID_K, "DLG_K", 104, 244, 36, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 148, 246, 12, 8, 0, "Cr"},
    {CT_EDIT, ID_CR, "DLG_CR", 162, 244, 44, 12, 0, nullptr},
    {CT_LABEL, ID_CR_UNIT, nullptr, 209, 246, 24, 8, 0, "Nm"},
    {CT_CHECKBOX, ID_ROTATION, "DLG_ROTATION", 244, 245, 100, 10, 0, "Rotation constrained"},
    {CT_LABEL, ID_COMMENT_MARK, "DLG_CCOMMENT", 8, 281, 10, 8, 0, ">>"},
    {CT_PUSHBUTTON, ID_COMMENT, "DLG_COMMENT", 20, 278, 56, 14, 0, "Comment..."},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 82, 278, 48, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 214, 278, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 262, 278, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 310, 278, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// A fastener material: moduli in Pa; DBL_MAX undefined.
struct FastenerMaterial {
    const char* name;
    // AsD2, k and C belong to the fields As/D^2, k/E and Cr. The library rows leave them
    // undefined, so these three are taken from State.user whichever row is selected.
    double E, G, nu, AsD2, k, C;
};

constexpr double U = DBL_MAX;
constexpr double GPA = 1e9;
const FastenerMaterial FastenerMaterialLibrary[] = {
    {"Aluminum 2017-T4", 71.7 * GPA, 27.2 * GPA, 0.33, U, U, U},
    {"Aluminum 2024-T4", 72.4 * GPA, 27.6 * GPA, 0.33, U, U, U},
    {"Aluminum 5056-H32", 71.0 * GPA, 25.9 * GPA, 0.33, U, U, U},
    {"Aluminum 7050-T73", 71.0 * GPA, 26.9 * GPA, 0.33, U, U, U},
    {"Steel A-286", 201 * GPA, 76.5 * GPA, 0.31, U, U, U},
    {"Steel, Low-Alloy", 200 * GPA, 75.8 * GPA, 0.32, U, U, U},
    {"Steel, PH13-8Mo-H1000", 195 * GPA, 75.8 * GPA, 0.28, U, U, U},
    {"Steel, AISI 300 series ('18-8'), full hard", 179 * GPA, 72.4 * GPA, 0.27, U, U, U},
    {"Titanium Ti-6Al-4V", 117 * GPA, 42.7 * GPA, 0.31, U, U, U},
    {"Titanium Ti-6Al-6V-2Sn", 110 * GPA, 42.7 * GPA, 0.31, U, U, U},
    {"Inconel 600", 207 * GPA, 75.8 * GPA, 0.29, U, U, U},
    {"Inconel 718", 203 * GPA, 78.6 * GPA, 0.29, U, U, U},
};
constexpr int LIBRARY_ROWS = static_cast<int>(std::size(FastenerMaterialLibrary));
// Index into the library table, counted from 0. Inserting or reordering rows above it changes
// which material a new joint starts with.
constexpr int DEFAULT_ROW = 4; // Steel A-286

// What the dialog keeps between openings.
struct MechJointLayoutState {
    int type = 0;
    // Number of fasteners, kept within 1 to MECHJOINT_MAX_FASTENERS by loading and by the count
    // combo. Loops over pitches run to n - 1.
    int n = 1;
    // Zero-based index of the fastener whose diameter the dialog shows. It must stay below n, so a
    // change of the count sets it back to 0.
    int fastener = 0;
    double d[MECHJOINT_MAX_FASTENERS] = {U, U, U, U, U};
    int library = DEFAULT_ROW; // -1 for the user row
    // The library row shown last. The Library button returns to it, and an empty user row takes
    // its E, G and nu from it.
    int lastLibrary = DEFAULT_ROW;
    FastenerMaterial user{USER_SPECIFIED, U, U, U, 0.1, 0.18, U};
    // Holds Cr while the rotation box is ticked and the field is blank, so that unticking the box
    // brings the value back.
    double savedCr = U;
    int rotation = 1;
    bool symmetric = false;
    bool equalPitch = false;
    MechJointSpacing spacing;
    // Laminates offered in both combos, in combo order: a combo index is used directly as an index
    // here, so the list and the combos must be filled together.
    std::vector<Handle> laminates;
    // The joint as it was when the dialog opened. During editing the current IT_MJOINT item is the
    // working copy, and this handle is what Cancel returns to and OK commits into.
    Handle stored = nullptr;
};

MechJointLayoutState State;
// The library rows as the dialog shows them (completed values kept).
std::array<FastenerMaterial, LIBRARY_ROWS> Rows = [] {
    std::array<FastenerMaterial, LIBRARY_ROWS> rows{};
    for (int k = 0; k < LIBRARY_ROWS; ++k)
        rows[static_cast<size_t>(k)] = FastenerMaterialLibrary[k];
    return rows;
}();

// DBL_MAX marks an undefined value and -DBL_MAX a field whose text is no number. Both are finite,
// so std::isfinite alone would let them through as real values.
bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX && std::isfinite(value);
}

// An undefined value empties the field; otherwise the DBL_MAX marker itself would be shown as a
// number.
void ShowValue(kvDialog* dialog, int id, QuantityCode quantity, double value)
{
    if (Defined(value))
        DlgSetEditDouble(dialog, id, quantity, value);
    else
        AppEdit_SetText("", AppGetControl(dialog, id));
}

// Returns 0 in every case, so a checking function can report the field and fail in one return
// statement.
int ValueNeeded(kvDialog* dialog, int id)
{
    DlgSetFocus(dialog, id);
    AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
    return 0;
}

// During editing this is the working copy, because initialisation makes the copy current. Writes
// through this handle therefore leave the stored joint alone until OK.
Handle Joint()
{
    return GetCurrentItem(IT_MJOINT);
}

// Returns a reference, so completing the shown material changes Rows or State.user itself.
FastenerMaterial& ShownRow()
{
    return State.library >= 0 ? Rows[static_cast<size_t>(State.library)] : State.user;
}

// ---- spacing ----

// Reads e_l, e_r and the pitches in this order; false at the first field that
// is no number (the values before it are kept).
bool ReadSpacing(kvDialog* dialog, bool check)
{
    const int ids[2 + MECHJOINT_MAX_FASTENERS - 1] = {ID_EL, ID_ER, ID_P1, ID_P2, ID_P3, ID_P4};
    double* values[2 + MECHJOINT_MAX_FASTENERS - 1] = {&State.spacing.el, &State.spacing.er, &State.spacing.p[0],
                                                       &State.spacing.p[1], &State.spacing.p[2], &State.spacing.p[3]};
    // Two edge distances plus n - 1 pitches: one fastener reads 2 fields, three read 4. Fields
    // past that are not read, and the spacing rule clears their values.
    const int fields = 2 + State.n - 1;
    for (int k = 0; k < fields; ++k) {
        const double value = ReadMechJointDialogNumber(dialog, ids[k], QC_LENGTH);
        if (value == -DBL_MAX) {
            // The first read was silent. Reading the field again with Report tells the user what
            // is wrong with the text.
            if (check)
                DlgGetEditDouble(dialog, ids[k], QC_LENGTH, FieldReport::Report);
            return false;
        }
        if (check && !Defined(value))
            return ValueNeeded(dialog, ids[k]) != 0;
        *values[k] = value;
    }
    return true;
}

// Writes all pitch fields, including those beyond the count. The spacing rule has set those to
// undefined, so they come out empty and disabled.
void ShowSpacing(kvDialog* dialog)
{
    MechJointSpacing& s = State.spacing;
    ShowValue(dialog, ID_EL, QC_LENGTH, s.el);
    ShowValue(dialog, ID_ER, QC_LENGTH, s.er);
    DlgEnable(dialog, ID_EL, s.elEnabled);
    DlgEnable(dialog, ID_ER, s.erEnabled);
    for (int k = 0; k < MECHJOINT_MAX_FASTENERS - 1; ++k) {
        ShowValue(dialog, PITCH_FIELDS[k], QC_LENGTH, s.p[k]);
        DlgEnable(dialog, PITCH_FIELDS[k], s.pEnabled[k]);
    }
}

// Undefined distances count as zero, so the sum equals the joint length only once every distance
// is known.
double SpacingSum()
{
    const MechJointSpacing& s = State.spacing;
    double sum = 0.0;
    for (double value : {s.el, s.er})
        if (Defined(value))
            sum += value;
    for (int k = 0; k < State.n - 1; ++k)
        if (Defined(s.p[k]))
            sum += s.p[k];
    return sum;
}

// Takes the fields into the state, runs the rule and writes the result back. Because ShowSpacing
// overwrites the fields, anything typed has to be read first. A missing or zero length is passed
// on as DBL_MAX, and the length stored in the working copy then stays as it was.
void ApplySpacingRules(kvDialog* dialog)
{
    ReadSpacing(dialog, false);
    const double L = ReadMechJointDialogNumber(dialog, ID_LENGTH, QC_LENGTH);
    const bool present = Defined(L) && L != 0.0;
    if (present)
        SetItemDoubleVar(L, VRMJ_Length, Joint());
    ApplyMechJointSpacingRule(State.spacing, State.n, State.symmetric, State.equalPitch, present ? L : DBL_MAX);
    ShowSpacing(dialog);
}

// ---- material ----

// E, G and nu of the row completed from the two given; nu is kept only
// inside the limits of a Poisson ratio.
void CompleteMaterial(FastenerMaterial& row)
{
    // Uses E = 2 (1 + nu) G. With E = 70 GPa and nu = 0.3 the missing G becomes 70 / 2.6 = 26.9231
    // GPa. With fewer than two values given, no branch applies and the row is left as it is.
    if (!Defined(row.E) && Defined(row.G) && Defined(row.nu))
        row.E = RoundToSignificant(6, 2.0 * (1.0 + row.nu) * row.G);
    else if (!Defined(row.G) && Defined(row.E) && Defined(row.nu))
        row.G = RoundToSignificant(6, row.E / (2.0 * (1.0 + row.nu)));
    else if (Defined(row.E) && Defined(row.G)) {
        // When both moduli are given they win over nu, even if nu was already set. Steel A-286
        // with 201 and 76.5 GPa gives 201 / 153 - 1 = 0.313725. To make an entered nu count, one
        // modulus has to be undefined before the call.
        double nu = row.E / (2.0 * row.G) - 1.0;
        // Rounds nu to six significant digits. Zero is left out because its logarithm is not
        // finite and would spoil the scale factor.
        if (nu != 0.0) {
            const double f = std::pow(10.0, 6 - std::ceil(std::log10(std::fabs(nu))));
            nu = std::floor(nu * f + 0.5) / f;
        }
        row.nu = CheckQuantityLimits(QC_POISSON, nu) == 0 ? nu : DBL_MAX;
    }
}

void FillMaterialCombo(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, ID_MATERIAL);
    AppCombo_Clear(combo);
    // For a user material the combo stays empty and disabled. Filling it and selecting an index
    // only make sense with a library row, since State.library is then -1.
    if (State.library < 0) {
        DlgEnable(dialog, ID_MATERIAL, 0);
        return;
    }
    for (const FastenerMaterial& row : Rows)
        AppCombo_Insert(row.name, combo, -1);
    AppCombo_SetIndex(combo, State.library);
    DlgEnable(dialog, ID_MATERIAL, 1);
}

// Brings the state into order before showing it: the diameter gets its default, the user row its
// starting moduli, and the row is completed. Call it after each change of material, fastener or
// rotation. It overwrites the fields, so unread input is lost.
void ShowFastenerMaterial(kvDialog* dialog)
{
    // A reference, so the default is kept in the state: if fastener 1 has 6 mm and fastener 3 has
    // no diameter yet, selecting fastener 3 gives it 6 mm.
    double& d = State.d[State.fastener];
    if (!Defined(d) || d <= 0.0)
        d = State.d[0];
    if (State.library >= 0)
        State.lastLibrary = State.library;
    else if (!Defined(State.user.E) && !Defined(State.user.G) && !Defined(State.user.nu)) {
        const FastenerMaterial& last = Rows[static_cast<size_t>(State.lastLibrary)];
        State.user.E = last.E;
        State.user.G = last.G;
        State.user.nu = last.nu;
    }
    FastenerMaterial& row = ShownRow();
    CompleteMaterial(row);
    AppSetCheck(dialog, ID_LIBRARY, State.library >= 0);
    AppSetCheck(dialog, ID_USER, State.library < 0);
    for (int id : {ID_E, ID_G, ID_NU})
        DlgEnable(dialog, id, State.library < 0);
    ShowValue(dialog, ID_DIAMETER, QC_LENGTH, d);
    ShowValue(dialog, ID_E, QC_MODULUS, row.E);
    ShowValue(dialog, ID_G, QC_MODULUS, row.G);
    ShowValue(dialog, ID_NU, QC_POISSON, row.nu);
    // As/D^2, k/E and Cr come from State.user for library materials too, because the library rows
    // do not define them.
    ShowValue(dialog, ID_ASD2, QC_FACTOR, State.user.AsD2);
    ShowValue(dialog, ID_K, QC_FACTOR, State.user.k);
    // With rotation constrained the field is blank, but State.user.C keeps its value.
    ShowValue(dialog, ID_CR, QC_MOMENT, State.rotation != 0 ? DBL_MAX : State.user.C);
    AppSetCheck(dialog, ID_ROTATION, State.rotation != 0);
    DlgEnable(dialog, ID_CR, State.rotation == 0);
}

// The material fields into the state; with check a missing As/D^2, k/E or
// (without rotation constraint) Cr is reported and 0 returned.
int ReadFastenerMaterial(kvDialog* dialog, bool check)
{
    // E, G and nu are read only for the user material. With a library row the fields merely
    // display the table, and reading them back would replace the user's own values.
    if (State.library < 0) {
        State.user.E = ReadMechJointDialogNumber(dialog, ID_E, QC_MODULUS);
        State.user.G = ReadMechJointDialogNumber(dialog, ID_G, QC_MODULUS);
        State.user.nu = ReadMechJointDialogNumber(dialog, ID_NU, QC_POISSON);
        if (check && !(Defined(State.user.E) && Defined(State.user.G) && Defined(State.user.nu)))
            return ValueNeeded(dialog, !Defined(State.user.E) ? ID_E : !Defined(State.user.G) ? ID_G : ID_NU);
    }
    for (auto [id, value] : {std::pair{ID_ASD2, &State.user.AsD2}, std::pair{ID_K, &State.user.k}}) {
        const double read = ReadMechJointDialogNumber(dialog, id, QC_FACTOR);
        if (check && !Defined(read))
            return ValueNeeded(dialog, id);
        // Without check, an empty or unreadable field leaves the previous value in place.
        if (Defined(read))
            *value = read;
    }
    State.rotation = DlgIsChecked(dialog, ID_ROTATION) ? 1 : 0;
    // A constrained rotation needs no Cr: the field is emptied and the function succeeds without
    // reading it, so the last Cr stays in the state.
    if (State.rotation != 0) {
        AppEdit_SetText("", AppGetControl(dialog, ID_CR));
        return 1;
    }
    const double Cr = ReadMechJointDialogNumber(dialog, ID_CR, QC_MOMENT);
    if (check && !Defined(Cr))
        return ValueNeeded(dialog, ID_CR);
    if (Defined(Cr))
        State.user.C = Cr;
    return 1;
}

// Stores into the fastener currently selected, so it has to run before State.fastener changes.
// With check the diameter must be above zero; without it, unreadable text makes the diameter
// undefined.
int ReadDiameter(kvDialog* dialog, bool check)
{
    const double d = ReadMechJointDialogNumber(dialog, ID_DIAMETER, QC_LENGTH);
    if (check && !(Defined(d) && d > 0.0))
        return ValueNeeded(dialog, ID_DIAMETER);
    State.d[State.fastener] = Defined(d) ? d : DBL_MAX;
    return 1;
}

// ---- laminates, length and store ----

std::string LaminateName(int index)
{
    return index >= 0 && index < static_cast<int>(State.laminates.size())
               ? GetItemStringVar(VRL_Name, State.laminates[static_cast<size_t>(index)])
               : std::string();
}

// Writes laminates, length and width to the working copy and takes lap type and spacing into the
// state. It returns 0 if something is missing or unreadable; by then earlier values may already be
// written, which is harmless as they reach only the copy and the state. With check, the length
// must also equal the sum of the distances.
int StoreLayoutAndCheckLength(kvDialog* dialog, bool check)
{
    Handle joint = Joint();
    const int first = DlgGetComboIndex(dialog, ID_LAMINATE1);
    if (State.laminates.empty() || first < 0)
        return 0;
    SetItemStringVar(VRMJ_Lam1, joint, LaminateName(first).c_str());
    SetItemStringVar(VRMJ_Lam2, joint, LaminateName(DlgGetComboIndex(dialog, ID_LAMINATE2)).c_str());
    State.type = DlgIsChecked(dialog, ID_SINGLE_LAP) ? 0 : JT_DOUBLELAP;
    if (!ReadSpacing(dialog, check))
        return 0;
    const char* unit = GetUnitLabel(QC_LENGTH);
    // Without check the length is not compared with the spacing, so a half-filled dialog can be
    // saved before the units change.
    if (!check) {
        for (auto [id, var] : {std::pair{ID_LENGTH, VRMJ_Length}, std::pair{ID_WIDTH, VRMJ_Width}}) {
            const double value = ReadMechJointDialogNumber(dialog, id, QC_LENGTH);
            if (value == -DBL_MAX)
                return 0;
            if (!Defined(value))
                return ValueNeeded(dialog, id);
            SetItemDoubleVar(value, var, joint);
        }
        return 1;
    }
    double L = DlgGetEditDouble(dialog, ID_LENGTH, QC_LENGTH, FieldReport::Report);
    if (L == -DBL_MAX)
        return 0;
    const double S = SpacingSum();
    // An empty length is taken from the spacing: edges of 20 mm and pitches of 30 mm with three
    // fasteners give 20 + 30 + 30 + 20 = 100 mm. If no distance is known either, the length is
    // asked for.
    if (!Defined(L) || L <= 0.0) {
        if (!(S > 0.0))
            return ValueNeeded(dialog, ID_LENGTH);
        AppMessage(dialog, "Length will be set according to spacing (%.3g %s)", ConvertToUnit(QC_LENGTH, S),
                   unit != nullptr ? unit : "");
        DlgSetEditDouble(dialog, ID_LENGTH, QC_LENGTH, S);
        L = S;
    }
    // The tolerance only absorbs rounding in the additions. A real difference stops OK, since the
    // rule leaves distances that exceed the length unchanged.
    if (std::fabs(L - S) > 1e-12) {
        DlgSetFocus(dialog, ID_LENGTH);
        AppMessage(dialog, "Length does not match spacing (%.3g %s)", ConvertToUnit(QC_LENGTH, S),
                   unit != nullptr ? unit : "");
        return 0;
    }
    // Stores the sum instead of the typed length, so the stored length agrees exactly with the
    // stored distances.
    SetItemDoubleVar(S, VRMJ_Length, joint);
    const double W = DlgGetEditDouble(dialog, ID_WIDTH, QC_LENGTH, FieldReport::Report);
    if (W == -DBL_MAX)
        return 0;
    if (!Defined(W))
        return ValueNeeded(dialog, ID_WIDTH);
    SetItemDoubleVar(W, VRMJ_Width, joint);
    return 1;
}

// Writes the rest of the state to the working copy. Laminates, length and width are not written
// here: StoreLayoutAndCheckLength must have run successfully before.
void StoreMechJointDlgState()
{
    Handle joint = Joint();
    const int n = State.n;
    SetItemIntVar(VRMJ_n, n, joint);
    SetItemIntVar(VRMJ_Type, State.type, joint);
    SetItemIntVar(VRMJ_symmetric, State.symmetric ? 1 : 0, joint);
    SetItemIntVar(VRMJ_equal_pitch, State.equalPitch ? 1 : 0, joint);
    SetItemDoubleVar(State.spacing.el, VRMJ_e_left, joint);
    SetItemDoubleVar(State.spacing.er, VRMJ_e_right, joint);
    // Emptied first, so a joint that now has fewer fasteners keeps no old pitches. With one
    // fastener the table stays empty.
    ClearItemTblVar(VRMJ_p_n, joint);
    for (int k = 0; k < n - 1; ++k)
        SetItemDoubleTblVar(k, State.spacing.p[k], VRMJ_p_n, joint);
    ClearItemTblVar(VRMJ_d, joint);
    for (int j = 0; j < n; ++j) {
        const double d = State.d[j];
        // Fasteners that were never selected may have no diameter of their own and are stored with
        // that of fastener 1.
        SetItemDoubleTblVar(j, Defined(d) && d > 0.0 ? d : State.d[0], VRMJ_d, joint);
    }
    const FastenerMaterial& row = ShownRow();
    SetItemStringVar(VRMJ_FastMater, joint, State.library >= 0 ? row.name : USER_SPECIFIED);
    SetItemDoubleVar(row.E, VRMJ_E, joint);
    SetItemDoubleVar(row.G, VRMJ_G, joint);
    SetItemDoubleVar(row.nu, VRMJ_nu, joint);
    SetItemDoubleVar(State.user.AsD2, VRMJ_AsD2, joint);
    SetItemDoubleVar(State.user.k, VRMJ_k, joint);
    SetItemDoubleVar(State.user.C, VRMJ_C, joint);
    SetItemIntVar(VRMJ_rotation, State.rotation, joint);
}

// ---- initialisation ----

void LoadMechJointDlgState(Handle joint)
{
    // The integer getter takes the item first, while the double and string getters take the
    // variable first. Mind this when adding a variable.
    const int n = GetItemIntVar(joint, VRMJ_n);
    State.fastener = 0;
    State.spacing = MechJointSpacing();
    // A count of 0 means a joint without a layout so far. It gets the defaults: one fastener,
    // single lap, constrained rotation and the default library material.
    if (n == 0) {
        State.library = DEFAULT_ROW;
        State.user = FastenerMaterial{USER_SPECIFIED, U, U, U, 0.1, 0.18, U};
        State.rotation = 1;
        State.n = 1;
        State.type = 0;
        State.symmetric = State.equalPitch = false;
        for (double& d : State.d)
            d = U;
        return;
    }
    State.type = GetItemIntVar(joint, VRMJ_Type) == JT_DOUBLELAP ? JT_DOUBLELAP : 0;
    // A count outside the supported range is loaded as 1, which keeps the fixed-size arrays within
    // bounds.
    State.n = n >= 1 && n <= MECHJOINT_MAX_FASTENERS ? n : 1;
    State.symmetric = GetItemIntVar(joint, VRMJ_symmetric) != 0;
    State.equalPitch = GetItemIntVar(joint, VRMJ_equal_pitch) != 0;
    State.user = FastenerMaterial{USER_SPECIFIED,
                                  GetItemDoubleVar(VRMJ_E, joint),
                                  GetItemDoubleVar(VRMJ_G, joint),
                                  GetItemDoubleVar(VRMJ_nu, joint),
                                  GetItemDoubleVar(VRMJ_AsD2, joint),
                                  GetItemDoubleVar(VRMJ_k, joint),
                                  GetItemDoubleVar(VRMJ_C, joint)};
    State.rotation = GetItemIntVar(joint, VRMJ_rotation);
    // The library row is found by exact comparison of E, G and nu; the stored material name plays
    // no part. The first match ends the search, and without a match the values are shown as a user
    // material.
    State.library = -1;
    for (int k = 0; k < LIBRARY_ROWS && State.library < 0; ++k) {
        const FastenerMaterial& row = Rows[static_cast<size_t>(k)];
        if (row.E == State.user.E && row.G == State.user.G && row.nu == State.user.nu)
            State.library = k;
    }
    // The table may be shorter than the count. Fasteners without an entry stay undefined and take
    // the diameter of fastener 1 when shown or stored.
    for (int j = 0; j < MECHJOINT_MAX_FASTENERS; ++j)
        State.d[j] = j < State.n && j < GetItemTblCount(VRMJ_d, joint) ? GetItemDoubleTblVar(VRMJ_d, joint, j) : U;
    State.spacing.el = GetItemDoubleVar(VRMJ_e_left, joint);
    State.spacing.er = GetItemDoubleVar(VRMJ_e_right, joint);
    for (int k = 0; k < State.n - 1 && k < GetItemTblCount(VRMJ_p_n, joint); ++k)
        State.spacing.p[k] = GetItemDoubleTblVar(VRMJ_p_n, joint, k);
}

// Lists the numbers 1 to count, while selected is a zero-based index: three fasteners are selected
// with 2.
void FillNumberCombo(kvDialog* dialog, int id, int count, int selected)
{
    kvWidget* combo = AppGetControl(dialog, id);
    AppCombo_Clear(combo);
    for (int k = 1; k <= count; ++k) {
        char text[8];
        std::snprintf(text, sizeof text, "%i", k);
        AppCombo_Insert(text, combo, -1);
    }
    AppCombo_SetIndex(combo, selected);
}

void SelectLaminate(kvDialog* dialog, int id, const char* name)
{
    // A name that is missing or no longer in the list selects the first laminate. If several
    // laminates share the name, the last of them is selected.
    int index = 0;
    for (size_t k = 0; k < State.laminates.size(); ++k)
        if (name != nullptr && name != NullText && LaminateName(static_cast<int>(k)) == name)
            index = static_cast<int>(k);
    AppCombo_SetIndex(AppGetControl(dialog, id), index);
}

void ShowUnitLabels(kvDialog* dialog)
{
    for (int id : {ID_LENGTH_UNIT, ID_WIDTH_UNIT, ID_EDGE_UNIT, ID_DIAMETER_UNIT})
        DlgSetLabelText(dialog, id, GetUnitLabel(QC_LENGTH));
    for (int id : {ID_E_UNIT, ID_G_UNIT})
        DlgSetLabelText(dialog, id, GetUnitLabel(QC_MODULUS));
    DlgSetLabelText(dialog, ID_CR_UNIT, GetUnitLabel(QC_MOMENT));
}

void ShowCommentMark(kvDialog* dialog)
{
    const char* comment = GetItemStringVar(VRMJ_Comment, Joint());
    const bool data = comment != nullptr && comment != NullText && *comment != '\0';
    DlgSetLabelText(dialog, ID_COMMENT_MARK, GetTxiText(data ? TXI_GEN_DATAMARK_YES : TXI_GEN_DATAMARK_NO));
}

void ShowLengthAndWidth(kvDialog* dialog)
{
    Handle joint = Joint();
    double L = GetItemDoubleVar(VRMJ_Length, joint);
    // With no stored length the sum of the distances is proposed; if that is zero too, the field
    // stays empty.
    if (!Defined(L) || L == 0.0)
        L = SpacingSum() != 0.0 ? SpacingSum() : DBL_MAX;
    ShowValue(dialog, ID_LENGTH, QC_LENGTH, L);
    ShowValue(dialog, ID_WIDTH, QC_LENGTH, GetItemDoubleVar(VRMJ_Width, joint));
}

// Makes the working copy current, loads the state from it and fills the controls. The order
// matters: the laminate list must exist before the laminates are selected, and the state must be
// loaded before anything is shown.
bool InitMechJointLayoutDlg(kvDialog* dialog)
{
    State.stored = Joint();
    Handle copy = State.stored != nullptr ? CopyItem(State.stored) : nullptr;
    // Without a copy the dialog ends as cancelled. The current joint is then still the stored one,
    // and DropWorkingCopy frees nothing.
    if (copy == nullptr) {
        AppMessage(dialog, "The object cannot be edited: no working copy of it can be made.");
        AppSetEndCode(dialog, DLG_CANCEL);
        return false;
    }
    SetCurrentItem(copy);
    State.laminates.clear();
    LoadMechJointDlgState(copy);
    AppSetCheck(dialog, ID_SYMMETRIC, State.symmetric);
    AppSetCheck(dialog, ID_EQUAL_PITCH, State.equalPitch);
    DlgEnable(dialog, ID_SYMMETRIC, !State.equalPitch);

    kvWidget* first = AppGetControl(dialog, ID_LAMINATE1);
    kvWidget* second = AppGetControl(dialog, ID_LAMINATE2);
    AppCombo_Clear(first);
    AppCombo_Clear(second);
    // Noted before the loop and set again after it, so that opening this dialog leaves the current
    // laminate unchanged.
    Handle current = GetCurrentItem(IT_LAMINATE);
    for (Handle laminate : GetItemsOfType(IT_LAMINATE)) {
        if (GetItemIntVar(laminate, VRL_Type) != 0 || GetItemIntVar(laminate, VRL_Role) != 0)
            continue;
        // Classification comes before the type flags are read, and laminates with one of the four
        // tested flags are not offered.
        LamClassify(laminate);
        if ((GetItemIntVar(laminate, VRL_iLaminateType) & (4 | 8 | 16 | 32)) != 0)
            continue;
        State.laminates.push_back(laminate);
        AppCombo_Insert(GetItemStringVar(VRL_Name, laminate), first, -1);
        AppCombo_Insert(GetItemStringVar(VRL_Name, laminate), second, -1);
    }
    if (current != nullptr)
        SetCurrentItem(current);
    FillNumberCombo(dialog, ID_COUNT, MECHJOINT_MAX_FASTENERS, State.n - 1);
    FillNumberCombo(dialog, ID_FASTENER, State.n, 0);
    FillMaterialCombo(dialog);
    if (State.laminates.empty())
        AppMessage(dialog, "%s", "No applicable laminates in the active case");

    // The rule starts by reading the fields back into the state, so the loaded distances must be
    // on screen first. Otherwise leftover or empty fields would replace them.
    ShowSpacing(dialog);
    // With an empty length field the rule neither derives distances from a length nor overwrites
    // the stored one. ShowLengthAndWidth fills the field later.
    AppEdit_SetText("", AppGetControl(dialog, ID_LENGTH));
    ApplySpacingRules(dialog);
    ShowFastenerMaterial(dialog);
    InitIdentFields(dialog, IT_MJOINT);
    SelectLaminate(dialog, ID_LAMINATE1, GetItemStringVar(VRMJ_Lam1, copy));
    SelectLaminate(dialog, ID_LAMINATE2, GetItemStringVar(VRMJ_Lam2, copy));
    AppSetCheck(dialog, ID_SINGLE_LAP, State.type == 0);
    AppSetCheck(dialog, ID_DOUBLE_LAP, State.type != 0);
    ShowLengthAndWidth(dialog);
    ShowUnitLabels(dialog);
    ShowCommentMark(dialog);
    AppSetLabelBitmap(dialog, ID_PICTURE, "MechJoint-DL.bmp");
    return true;
}

// The working copy goes and the stored joint is current again.
void DropWorkingCopy()
{
    Handle copy = Joint();
    // Frees only a joint that differs from the stored one. The stored joint is made current first,
    // so the current item never refers to freed memory.
    if (State.stored != nullptr && copy != State.stored) {
        SetCurrentItem(State.stored);
        FreeItem(copy);
    }
}

void OkMechJointLayout(kvDialog* dialog)
{
    if (State.laminates.empty()) {
        AppMessage(dialog, "%s", "No applicable laminates in the active case");
        return;
    }
    // Each step reports its own problem, and the first failure stops the chain with the dialog
    // still open for correction. The remaining state is written and committed only after all four
    // have passed.
    if (StoreLayoutAndCheckLength(dialog, true) == 0 || CheckObjectNameGiven(dialog) == 0 ||
        ReadFastenerMaterial(dialog, true) == 0 || ReadDiameter(dialog, true) == 0)
        return;
    StoreObjectName(IT_MJOINT, dialog);
    StoreMechJointDlgState();
    CommitEditedObject(dialog, State.stored, Joint());
}

} // namespace

// Reads without a message, so half-typed input does not disturb the user. The callers test for
// -DBL_MAX, or use Defined to treat unreadable and empty fields alike.
double ReadMechJointDialogNumber(kvDialog* dialog, int id, int quantity)
{
    return DlgGetEditDouble(dialog, id, static_cast<QuantityCode>(quantity), FieldReport::Silent);
}

// Works on s in place: it sets which fields may be edited and derives what follows from the
// length. An L of 0 or DBL_MAX means no length is known; mirroring still takes place then, but
// nothing is computed from L. n has to lie between 1 and MECHJOINT_MAX_FASTENERS.
void ApplyMechJointSpacingRule(MechJointSpacing& s, int n, bool symmetric, bool equalPitch, double L)
{
    const bool present = Defined(L) && L != 0.0;
    const int pitches = n - 1;
    auto sum = [&] {
        double total = 0.0;
        for (double value : {s.el, s.er})
            if (Defined(value))
                total += value;
        for (int k = 0; k < pitches; ++k)
            if (Defined(s.p[k]))
                total += s.p[k];
        return total;
    };
    // The one undefined value among e_l, e_r and the pitches takes what L leaves.
    auto singleMissing = [&] {
        double* missing = nullptr;
        int count = 0;
        for (double* value : {&s.el, &s.er})
            if (!Defined(*value))
                missing = value, ++count;
        for (int k = 0; k < pitches; ++k)
            if (!Defined(s.p[k]))
                missing = &s.p[k], ++count;
        // With two or more unknowns the split would be arbitrary, so nothing is filled. For L =
        // 100 mm, edges of 20 mm and p_1 = 30 mm, p_2 becomes 100 - 70 = 30 mm.
        if (count == 1)
            *missing = L - sum();
    };

    s.elEnabled = s.erEnabled = true;
    for (int k = 0; k < MECHJOINT_MAX_FASTENERS - 1; ++k) {
        // Pitches beyond the count are cleared as well as disabled, so they cannot return with an
        // old value when the count grows again.
        s.pEnabled[k] = k + 1 <= pitches;
        if (!s.pEnabled[k])
            s.p[k] = DBL_MAX;
    }
    if (!symmetric && !equalPitch) {
        if (present)
            singleMissing();
    }
    if (symmetric || equalPitch) {
        s.erEnabled = false;
        // A single fastener in a symmetric row can only sit in the middle, so both edge distances
        // are L / 2 and neither can be edited.
        if (present && n == 1) {
            s.elEnabled = false;
            s.el = L / 2.0;
        }
        if (!Defined(s.el))
            s.el = s.er;
        // The left edge distance leads. The right one is used only if the left is undefined, and
        // is then overwritten so that both agree.
        s.er = s.el;
        if (!equalPitch) {
            for (int k = 1; k <= pitches; ++k) {
                // Only the first half of the row, including a middle pitch, can be edited. With
                // five fasteners these are p_1 and p_2; p_3 copies p_2 and p_4 copies p_1.
                s.pEnabled[k - 1] = k <= n / 2;
                if (k - 1 > (n - 2) / 2) {
                    double& mirror = s.p[n - k - 1];
                    // An undefined left pitch takes over the value on the right; otherwise the
                    // left one wins.
                    if (!Defined(mirror))
                        mirror = s.p[k - 1];
                    else
                        s.p[k - 1] = mirror;
                }
            }
            // Runs after mirroring, when outer distances are defined or undefined in pairs. The
            // single unknown can then only be the middle pitch of an odd number of pitches.
            if (present)
                singleMissing();
            const double total = sum();
            // Surplus length goes into the middle of the row. If the distances already exceed L,
            // they are left alone and the length check on OK reports the difference.
            if (n > 1 && present && L > total) {
                const int q = pitches;
                if (q % 2 == 1) {
                    double& middle = s.p[(q + 1) / 2 - 1];
                    const double M = Defined(middle) ? middle : 0.0;
                    // For L = 120 mm, edges of 20 mm and pitches 25, 20, 25 mm the total is 110
                    // mm; without the middle it is 90 mm, so the middle becomes 30 mm.
                    middle = L - (total - M);
                } else {
                    double& left = s.p[q / 2 - 1];
                    double& right = s.p[q / 2];
                    const double M = (Defined(left) ? left : 0.0) + (Defined(right) ? right : 0.0);
                    // An even number of pitches has two in the middle, which share the rest
                    // equally to stay symmetric. L = 100 mm with edges of 20 mm and pitches of 25
                    // mm gives (100 - 40) / 2 = 30 mm each.
                    left = right = (L - (total - M)) / 2.0;
                }
            }
        }
    }
    if (equalPitch) {
        // One pitch stands for all, so only p_1 can be edited, and only if there are at least two
        // fasteners.
        for (int k = 0; k < MECHJOINT_MAX_FASTENERS - 1; ++k)
            s.pEnabled[k] = k == 0 && n > 1;
        if (present && !Defined(s.el)) {
            if (n > 1 && Defined(s.p[0])) {
                // The edges share what the pitches leave: L = 100 mm, three fasteners and p_1 = 30
                // mm give (100 - 60) / 2 = 20 mm.
                s.el = s.er = (L - (n - 1) * s.p[0]) / 2.0;
            } else {
                // With neither edge nor pitch known, the length is divided into n + 1 equal parts:
                // 100 mm and three fasteners give 25 mm throughout.
                s.el = s.er = L / (n + 1);
                for (int k = 0; k < pitches; ++k)
                    s.p[k] = L / (n + 1);
            }
        }
        // A known edge distance decides the pitch: 100 mm with edges of 20 mm and three fasteners
        // gives 60 / 2 = 30 mm. A pitch typed next to a known edge and length is therefore
        // replaced.
        if (n > 1 && present && Defined(s.el))
            for (int k = 0; k < pitches; ++k)
                s.p[k] = (L - (s.el + s.er)) / (n - 1);
    }
    // Distances must be positive. If the others use up the length, the derived one is zero or
    // negative, for example 100 - 110 = -10 mm, and is shown as an empty field instead.
    for (double* value : {&s.el, &s.er, &s.p[0], &s.p[1], &s.p[2], &s.p[3]})
        if (Defined(*value) && *value <= 0.0)
            *value = DBL_MAX;
}

const DialogTemplate MechJointLayoutTemplates[] = {
    {"JOINTMCLAYOUTDLG", "Mechanical joint specification", MechJointLayoutControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

int HandleMechJointLayoutDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitMechJointLayoutDlg(dialog);
        return 0;
    case DLG_OK:
        OkMechJointLayout(dialog);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        DropWorkingCopy();
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_MECH_JOINT_LAYOUT);
        return 0;
    case ID_UNITS:
        // The fields hold text in the old units, so they are read before the units can change.
        // Read afterwards, 25.4 typed as millimetres would count as 25.4 of the new unit. After
        // OK, labels and values are shown again from the stored numbers.
        StoreLayoutAndCheckLength(dialog, false);
        ReadFastenerMaterial(dialog, false);
        ReadDiameter(dialog, false);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            ShowUnitLabels(dialog);
            ShowLengthAndWidth(dialog);
            ShowSpacing(dialog);
            ShowFastenerMaterial(dialog);
        }
        return 0;
    case ID_KEYWORDS:
        if (RunIdentDlg(dialog, IT_MJOINT) == DLG_OK)
            InitIdentFields(dialog, IT_MJOINT);
        return 0;
    case ID_NAME:
        if (value == EV_EDIT_FOCUS_OUT)
            StoreObjectName(IT_MJOINT, dialog);
        return 0;
    case ID_COMMENT:
        if (AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_MJOINT) == DLG_OK) {
            MarkItemChanged(IT_MJOINT);
            ShowCommentMark(dialog);
        }
        return 0;
    case ID_LIBRARY:
        // Has to run while State.library is still -1, because only then are E, G and nu saved in
        // the user row for a later return to it.
        ReadFastenerMaterial(dialog, false);
        State.library = State.lastLibrary;
        FillMaterialCombo(dialog);
        ShowFastenerMaterial(dialog);
        return 0;
    case ID_USER:
        State.library = -1;
        FillMaterialCombo(dialog);
        ShowFastenerMaterial(dialog);
        return 0;
    case ID_MATERIAL:
        // The combo is meaningful only in library mode. ShowFastenerMaterial then also records the
        // picked row as the last library row.
        if (value == EV_COMBO_PICKED && State.library >= 0) {
            const int row = DlgGetComboIndex(dialog, ID_MATERIAL);
            if (row >= 0 && row < LIBRARY_ROWS)
                State.library = row;
            ShowFastenerMaterial(dialog);
        }
        return 0;
    case ID_FASTENER:
        if (value != EV_COMBO_PICKED)
            return 0;
        // ShowFastenerMaterial rewrites the material fields below, so their input is saved first.
        ReadFastenerMaterial(dialog, false);
        // The diameter goes to the fastener being left, which needs a valid one. If it fails, the
        // combo is set back so that it matches the diameter still shown.
        if (ReadDiameter(dialog, true) == 0) {
            AppCombo_SetIndex(AppGetControl(dialog, ID_FASTENER), State.fastener);
            return 0;
        }
        State.fastener = std::max(0, std::min(State.n - 1, DlgGetComboIndex(dialog, ID_FASTENER)));
        ShowFastenerMaterial(dialog);
        return 0;
    case ID_COUNT:
        // Picking the same count again does nothing, so the selected fastener is not reset.
        if (value == EV_COMBO_PICKED && DlgGetComboIndex(dialog, ID_COUNT) + 1 != State.n) {
            // The clamp turns a missing selection, index -1, into one fastener.
            State.n = std::max(1, std::min(MECHJOINT_MAX_FASTENERS, DlgGetComboIndex(dialog, ID_COUNT) + 1));
            State.fastener = 0;
            FillNumberCombo(dialog, ID_FASTENER, State.n, 0);
            ApplySpacingRules(dialog);
            ShowFastenerMaterial(dialog);
        }
        return 0;
    case ID_EL:
    case ID_ER:
    case ID_P1:
    case ID_P2:
    case ID_P3:
    case ID_P4:
    case ID_LENGTH:
        // Applied on leaving a field, not while typing. If a distance is no number the rule is
        // skipped, so the faulty text stays visible for correction.
        if (value == EV_EDIT_FOCUS_OUT && ReadSpacing(dialog, false))
            ApplySpacingRules(dialog);
        return 0;
    case ID_SYMMETRIC:
        State.symmetric = DlgIsChecked(dialog, ID_SYMMETRIC) != 0;
        ApplySpacingRules(dialog);
        return 0;
    case ID_EQUAL_PITCH:
        State.equalPitch = DlgIsChecked(dialog, ID_EQUAL_PITCH) != 0;
        if (State.equalPitch) {
            // Equal pitch implies symmetry, so that box is ticked and locked. Unticking equal
            // pitch unlocks it but leaves symmetry on.
            State.symmetric = true;
            AppSetCheck(dialog, ID_SYMMETRIC, 1);
        }
        DlgEnable(dialog, ID_SYMMETRIC, !State.equalPitch);
        ApplySpacingRules(dialog);
        return 0;
    case ID_DIAMETER:
        if (value == EV_EDIT_FOCUS_OUT)
            ReadDiameter(dialog, false);
        return 0;
    case ID_ROTATION:
        if (DlgIsChecked(dialog, ID_ROTATION)) {
            const double Cr = ReadMechJointDialogNumber(dialog, ID_CR, QC_MOMENT);
            // Keeps the typed Cr, or the last known one if the field holds no number, before the
            // field is emptied.
            State.savedCr = Defined(Cr) ? Cr : State.user.C;
            AppEdit_SetText("", AppGetControl(dialog, ID_CR));
            DlgEnable(dialog, ID_CR, 0);
            State.rotation = 1;
        } else {
            if (Defined(State.savedCr))
                State.user.C = State.savedCr;
            ShowValue(dialog, ID_CR, QC_MOMENT, State.user.C);
            DlgEnable(dialog, ID_CR, 1);
            State.rotation = 0;
        }
        return 0;
    case ID_E:
    case ID_G:
    case ID_NU:
        // Reacts only for the user material, since library values are not editable.
        if (value != EV_EDIT_FOCUS_OUT || State.library >= 0)
            return 0;
        if (code == ID_NU) {
            State.user.nu = ReadMechJointDialogNumber(dialog, ID_NU, QC_POISSON);
            if (Defined(State.user.nu) && Defined(State.user.E) && Defined(State.user.G))
                State.user.G = DBL_MAX;
        } else {
            const double modulus = DlgGetEditDouble(dialog, code, QC_MODULUS, FieldReport::Report);
            // Unreadable text has already been reported by the read. The state and the field stay
            // as they are, so the user can correct the entry.
            if (modulus == -DBL_MAX)
                return 0;
            (code == ID_E ? State.user.E : State.user.G) = modulus;
        }
        ShowFastenerMaterial(dialog);
        return 0;
    default:
        return 0;
    }
}

void RegisterMechJointLayoutDialog()
{
    AppRegisterDialogTemplates(MechJointLayoutTemplates);
}
