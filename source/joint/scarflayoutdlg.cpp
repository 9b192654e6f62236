// The lay-out dialogs of the single and double scarf joints: the two
// laminates and the adhesive as every lay-out has them, and the scarf
// geometry: the tip thickness the user gives and those derived from the
// laminate thicknesses, the scarf angle of the double scarf, and the range
// checks against the laminate thicknesses.
#include "joint/layout_internal.h"

#include "gui/gui.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

using namespace jointlayout;

namespace {

// Both templates share these ids, and the dialog procedures receive them again as `code`, so a
// switch case names the control that raised the event. ID_T2 belongs to the single scarf; ID_T2T,
// ID_T2B, ID_MIDPLANE and ID_ALPHA belong to the double scarf.
enum ScarfControl : int {
    ID_LAM1_THICKNESS = 869,
    ID_LAM2_THICKNESS = 870,
    ID_T1 = 830,
    ID_T1_UNIT = 833,
    ID_T2 = 816,
    ID_T2_UNIT = 838,
    ID_T2T = 843,
    ID_T2T_UNIT = 845,
    ID_T2B = 844,
    ID_T2B_UNIT = 846,
    ID_MIDPLANE = 298,
    ID_ALPHA = 841,
};

// The "xxx" and "xx" texts are placeholders that the show functions overwrite with laminate
// thicknesses and unit labels. The CT_END row closes the table and has to stay last.
const ControlTemplate SingleScarfControls[] = {
    {CT_LABEL, 492, nullptr, 7, 7, 46, 8, 0, "Bonded joint:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 60, 7, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 40, 21, 179, 75, 0, ""},
    {CT_LABEL, 620, "DLG_TXT", 7, 110, 41, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAM1, "DLG_CB_LAM1", 57, 108, 128, 103, 0, nullptr},
    {CT_LABEL, ID_LAM1_THICKNESS, "DLG_LAM_TXT", 194, 111, 52, 8, 0, "xxx"},
    {CT_LABEL, 621, "DLG_TXT2", 7, 126, 43, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAM2, "DLG_CB_LAM2", 57, 124, 128, 96, 0, nullptr},
    {CT_LABEL, ID_LAM2_THICKNESS, "DLG_LAM_TXT2", 194, 126, 52, 8, 0, "xxx"},
    {CT_LABEL, 623, "DLG_TXT3", 7, 139, 47, 8, 0, "Adhesive 1"},
    {CT_COMBOBOX, ID_ADH1, "DLG_CB_ADH", 57, 137, 128, 87, 0, nullptr},
    {CT_LABEL, 686, "DLG_TXT10", 194, 140, 15, 8, 0, "t_a1"},
    {CT_EDIT, ID_TA1, "DLG_EB_TA", 212, 138, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA1_UNIT, "DLG_U_ADH", 240, 140, 19, 8, 0, "xx"},
    {CT_GROUPBOX, 491, nullptr, 31, 158, 187, 48, 0, "Dimensions"},
    {CT_LABEL, 687, "DLG_TXT11", 45, 174, 8, 8, 0, "L"},
    {CT_EDIT, ID_LENGTH, "DLG_EB_L", 63, 171, 24, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, "DLG_U_L", 93, 174, 19, 8, 0, "xx"},
    {CT_LABEL, 688, "DLG_TXT12", 120, 174, 11, 8, 0, "t_1"},
    {CT_EDIT, ID_T1, "DLG_EB_T1", 138, 171, 24, 12, 0, nullptr},
    {CT_LABEL, ID_T1_UNIT, "DLG_U_T1", 169, 174, 19, 8, 0, "xx"},
    {CT_LABEL, 689, "DLG_TXT13", 120, 187, 11, 8, 0, "t_2"},
    {CT_EDIT, ID_T2, "DLG_EB_T2", 138, 185, 24, 12, 0, nullptr},
    {CT_LABEL, ID_T2_UNIT, "DLG_U_T2", 169, 187, 19, 8, 0, "xx"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 31, 215, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 89, 215, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 134, 215, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 179, 215, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The ID_ALPHA edit is output only: the show function writes the derived angle into it and the
// store function does not read it back.
const ControlTemplate DoubleScarfControls[] = {
    {CT_LABEL, 492, nullptr, 7, 7, 46, 8, 0, "Bonded joint:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 60, 7, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 44, 22, 171, 84, 0, ""},
    {CT_LABEL, 620, "DLG_TXT", 6, 118, 41, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAM1, "DLG_CB_LAM1", 56, 116, 128, 103, 0, nullptr},
    {CT_LABEL, ID_LAM1_THICKNESS, "DLG_LAM_TXT", 191, 119, 52, 8, 0, "xxx"},
    {CT_LABEL, 621, "DLG_TXT2", 6, 133, 43, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAM2, "DLG_CB_LAM2", 56, 131, 128, 96, 0, nullptr},
    {CT_LABEL, ID_LAM2_THICKNESS, "DLG_LAM_TXT2", 191, 134, 52, 8, 0, "xxx"},
    {CT_LABEL, 623, "DLG_TXT3", 6, 148, 47, 8, 0, "Adhesive"},
    {CT_COMBOBOX, ID_ADH1, "DLG_CB_ADH", 56, 146, 128, 87, 0, nullptr},
    {CT_LABEL, 686, "DLG_TXT10", 190, 150, 11, 8, 0, "t_a"},
    {CT_EDIT, ID_TA1, "DLG_EB_TA", 208, 147, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA1_UNIT, "DLG_U_ADH", 236, 150, 19, 8, 0, "xx"},
    {CT_GROUPBOX, 491, nullptr, 9, 173, 240, 49, 0, "Dimensions"},
    {CT_LABEL, 687, "DLG_TXT11", 22, 188, 8, 8, 0, "L"},
    {CT_EDIT, ID_LENGTH, "DLG_EB_L", 40, 186, 24, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, "DLG_U_L", 70, 188, 19, 8, 0, "xx"},
    {CT_LABEL, 688, "DLG_TXT12", 23, 204, 11, 8, 0, "t_1"},
    {CT_EDIT, ID_T1, "DLG_EB_T1", 40, 202, 24, 12, 0, nullptr},
    {CT_LABEL, ID_T1_UNIT, "DLG_U_T1", 70, 204, 19, 8, 0, "xx"},
    {CT_GROUPBOX, -1, nullptr, 91, 178, 154, 38, 0, ""},
    {CT_LABEL, 689, "DLG_TXT13", 99, 188, 13, 8, 0, "t_2t"},
    {CT_EDIT, ID_T2T, "DLG_EB_T2T", 116, 186, 24, 12, 0, nullptr},
    {CT_LABEL, ID_T2T_UNIT, "DLG_U_T2T", 147, 189, 19, 8, 0, "xx"},
    {CT_LABEL, 810, "DLG_TXT17", 169, 189, 15, 8, 0, "t_2b"},
    {CT_EDIT, ID_T2B, "DLG_EB_T2B", 186, 186, 24, 12, 0, nullptr},
    {CT_LABEL, ID_T2B_UNIT, "DLG_U_T2B", 217, 189, 19, 8, 0, "xx"},
    {CT_CHECKBOX, ID_MIDPLANE, "DLG_CHECK1", 98, 202, 120, 10, 0, "Midplane symmetric"},
    {CT_LABEL, 840, "DLG_TXT21", 17, 228, 20, 8, 0, "alpha"},
    {CT_EDIT, ID_ALPHA, "DLG_EB_T3", 47, 226, 40, 12, 0, nullptr},
    {CT_LABEL, 842, "DLG_U_T3", 92, 228, 19, 8, 0, "\xC2\xB0"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 57, 247, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 107, 247, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 153, 247, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 198, 247, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The joint the open scarf lay-out replaces on OK.
Handle StoredJoint = nullptr;

// VRL_h of the laminate of the case named `name`; DBL_MAX when there is none.
double NamedLaminateThickness(const std::string& name)
{
    // DBL_MAX stands for "undefined" throughout these dialogs, so callers compare against it
    // before they calculate with the result.
    Handle laminate = name.empty() ? nullptr : FindItemByName(name.c_str(), VRL_Name, IT_LAMINATE);
    return laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : DBL_MAX;
}

// A laminate thickness in the thickness unit with the unit label; empty when
// undefined.
void ShowThicknessLabel(kvDialog* dialog, int id, double h)
{
    if (h == DBL_MAX || h == -DBL_MAX || !std::isfinite(h)) {
        DlgSetLabelText(dialog, id, "");
        return;
    }
    // The number is first written in the current unit, then read back as text so that the unit can
    // be appended: "2.5" becomes "2.5 mm". A missing unit label adds just the blank.
    DlgSetLabelQuantity(dialog, id, QC_THICKNESS, h);
    const char* unit = GetUnitLabel(QC_THICKNESS);
    const std::string text = AppGetText(AppGetControl(dialog, id)) + " " + (unit != nullptr ? unit : "");
    DlgSetLabelText(dialog, id, text.c_str());
}

void SelectScarfLaminates(kvDialog* dialog)
{
    // Row 0 is only a default. It is replaced below when the joint's own laminate name is found in
    // the list.
    AppCombo_SetIndex(AppGetControl(dialog, ID_LAM1), 0);
    AppCombo_SetIndex(AppGetControl(dialog, ID_LAM2), 0);
    Handle joint = CurrentJoint();
    const std::string first = Laminates.empty() ? "" : GetItemStringVar(VRL_Name, Laminates[0]);
    // A joint without laminate names gets the first laminate for each empty one, so the
    // thicknesses can be derived at once. A name that is already set stays, even if it matches no
    // laminate, because the check on OK needs it for its message.
    for (int var : {VRJ_Lam1, VRJ_Lam2})
        if (joint != nullptr && JointText(var).empty() && !first.empty())
            SetItemStringVar(var, joint, first.c_str());
    // The names are read again here because the loop above may just have filled them in.
    const std::string lam1 = JointText(VRJ_Lam1), lam2 = JointText(VRJ_Lam2);
    if (const int index = LaminateIndex(lam1); index >= 0)
        AppCombo_SetIndex(AppGetControl(dialog, ID_LAM1), index);
    if (const int index = LaminateIndex(lam2); index >= 0)
        AppCombo_SetIndex(AppGetControl(dialog, ID_LAM2), index);
    // A name that finds no laminate shows no thickness; OK refuses it.
    ShowThicknessLabel(dialog, ID_LAM1_THICKNESS, NamedLaminateThickness(lam1));
    ShowThicknessLabel(dialog, ID_LAM2_THICKNESS, NamedLaminateThickness(lam2));
}

// The two laminate names from their combos.
void StoreScarfLaminates(kvDialog* dialog)
{
    Handle joint = CurrentJoint();
    if (joint == nullptr)
        return;
    // A combo that yields no name leaves the stored one untouched, so an empty choice cannot erase
    // a laminate from the joint.
    for (auto [combo, var] : {std::pair{ID_LAM1, VRJ_Lam1}, std::pair{ID_LAM2, VRJ_Lam2}}) {
        const std::string name = ChosenLaminateName(dialog, combo);
        if (!name.empty())
            SetItemStringVar(var, joint, name.c_str());
    }
}

// 0 after "Laminate '%s' not found" when a laminate name of the joint finds
// no laminate of the case; else 1.
int CheckScarfLaminatesExist(kvDialog* dialog)
{
    if (CheckLayoutCandidates(dialog) == 0)
        return 0;
    // The names tested are those in the joint, not the combo rows: with an unknown name the combo
    // still shows its default row, which would hide the mismatch. A laminate whose thickness is
    // undefined is refused in the same way.
    for (int var : {VRJ_Lam1, VRJ_Lam2}) {
        const std::string name = JointText(var);
        if (NamedLaminateThickness(name) == DBL_MAX) {
            AppMessage(dialog, "Laminate '%s' not found: choose the laminate again", name.c_str());
            return 0;
        }
    }
    return 1;
}

// The thickness a t field shows or stores as typed: the field's text read by
// TextToDouble, a number times the thickness unit factor.
double TypedThickness(kvDialog* dialog, int id)
{
    return ReadTypedField(dialog, id, QC_THICKNESS);
}

// ---- single scarf ----

void DeriveSingleScarfThicknesses()
{
    Handle joint = CurrentJoint();
    if (joint == nullptr)
        return;
    // The input variables hold what the user typed, with DBL_MAX for "not typed"; VRJ_t1 and
    // VRJ_t2 hold the resulting pair. Keeping them apart is what tells a typed thickness from a
    // derived one.
    const double in1 = GetItemDoubleVar(VRJ_input_t1, joint);
    const double in2 = GetItemDoubleVar(VRJ_input_t2, joint);
    const double h1 = NamedLaminateThickness(JointText(VRJ_Lam1));
    const double h2 = NamedLaminateThickness(JointText(VRJ_Lam2));
    if (h1 == DBL_MAX || h2 == DBL_MAX)
        return;
    // Both laminates are scarfed to the same depth, h1 - t1 = h2 - t2, so one tip thickness fixes
    // the other. With h1 = 4, h2 = 5 and t2 = 1.5 typed, t1 becomes 4 - 5 + 1.5 = 0.5. With both
    // or neither typed, the stored pair stays as it is. The result can be negative; the range
    // check on OK catches that.
    if (in1 == DBL_MAX && in2 != DBL_MAX) {
        SetItemDoubleVar(h1 - h2 + in2, VRJ_t1, joint);
        SetItemDoubleVar(in2, VRJ_t2, joint);
    } else if (in1 != DBL_MAX && in2 == DBL_MAX) {
        SetItemDoubleVar(in1, VRJ_t1, joint);
        SetItemDoubleVar(h2 - h1 + in1, VRJ_t2, joint);
    }
}

void ShowSingleScarfDimensions(kvDialog* dialog)
{
    // The derivation runs first because the locked field below shows its result from the joint.
    DeriveSingleScarfThicknesses();
    ShowField(dialog, ID_LENGTH, QC_LENGTH, JointDouble(VRJ_Length));
    // Typing one tip thickness locks the other field, which then shows the derived value. Emptying
    // the typed field sets its input back to DBL_MAX and unlocks the other one.
    const bool t2Typed = JointDouble(VRJ_input_t2) != DBL_MAX;
    const bool t1Typed = JointDouble(VRJ_input_t1) != DBL_MAX;
    DlgEnable(dialog, ID_T1, !t2Typed);
    ShowField(dialog, ID_T1, QC_THICKNESS, JointDouble(t2Typed ? VRJ_t1 : VRJ_input_t1));
    DlgEnable(dialog, ID_T2, !t1Typed);
    ShowField(dialog, ID_T2, QC_THICKNESS, JointDouble(t1Typed ? VRJ_t2 : VRJ_input_t2));
    ShowUnit(dialog, ID_LENGTH_UNIT, QC_LENGTH);
    ShowUnit(dialog, ID_T1_UNIT, QC_THICKNESS);
    ShowUnit(dialog, ID_T2_UNIT, QC_THICKNESS);
}

// Both tip fields are read, the locked one too, since it shows the derived value. The input
// variables are left alone here; they change only when a tip field loses the focus, otherwise a
// derived value would count as typed.
void StoreSingleScarfDimensions(kvDialog* dialog)
{
    SetJointDouble(VRJ_Length, ReadTypedField(dialog, ID_LENGTH, QC_LENGTH));
    SetJointDouble(VRJ_t1, TypedThickness(dialog, ID_T1));
    SetJointDouble(VRJ_t2, TypedThickness(dialog, ID_T2));
}

// A tip thickness field: a thickness of 0 (a sharp tip) is allowed, so the
// quantity's lower limit does not apply. Empty gives `emptyText`, a text that
// is no number the bad-number message; both leave the focus on the field.
bool TipThicknessGiven(kvDialog* dialog, int id, const char* emptyText, double& value)
{
    // Two sentinels come back from the field: DBL_MAX for an empty one and -DBL_MAX for text that
    // is no number. A negative number passes this function, so the caller has to check the range.
    value = TypedThickness(dialog, id);
    // This call is made for its error message alone; its result is not used.
    if (value == -DBL_MAX)
        DlgGetEditDouble(dialog, id, QC_PLAIN, FieldReport::Report);
    else if (value == DBL_MAX)
        AppMessage(dialog, "%s", emptyText);
    if (value == DBL_MAX || value == -DBL_MAX) {
        DlgSetFocus(dialog, id);
        return false;
    }
    return true;
}

int CheckSingleScarfLayout(kvDialog* dialog)
{
    if (CheckScarfLaminatesExist(dialog) == 0)
        return 0;
    double length = 0.0, t1 = 0.0, t2 = 0.0, ta = 0.0;
    // The conditions short-circuit, so the user gets one message at a time, for the first field
    // that fails in this order.
    if (!CheckedField(dialog, ID_LENGTH, QC_LENGTH, "Dimensions must be specified", length) ||
        !TipThicknessGiven(dialog, ID_T1, "Value must be specified", t1) ||
        !TipThicknessGiven(dialog, ID_T2, "Value must be specified", t2) ||
        !CheckedField(dialog, ID_TA1, QC_THICKNESS, "Value must be specified", ta))
        return 0;
    const double h1 = NamedLaminateThickness(JointText(VRJ_Lam1));
    const double h2 = NamedLaminateThickness(JointText(VRJ_Lam2));
    // The upper limit is exclusive, as t_1 = h1 would leave no scarf at all. Both tips are checked
    // because one of them is usually derived: h1 = 3, h2 = 5 and t_2 = 1 give t_1 = -1, which is
    // refused here.
    if (t1 < 0.0 || t1 >= h1)
        return AppMessage(dialog, "%s", "Value must be in range 0 <= t_1 < h1"), 0;
    if (t2 < 0.0 || t2 >= h2)
        return AppMessage(dialog, "%s", "Value must be in range 0 <= t_2 < h2"), 0;
    return 1;
}

void StoreSingleScarfLayout(kvDialog* dialog)
{
    StoreScarfLaminates(dialog);
    StoreJointAdhesive(dialog, 1);
    StoreSingleScarfDimensions(dialog);
}

// The laminates come first: selecting them can fill empty names in the joint, and the dimensions
// are derived from those names.
void ShowSingleScarfLayout(kvDialog* dialog)
{
    SelectScarfLaminates(dialog);
    ShowJointAdhesive(dialog, 1);
    ShowSingleScarfDimensions(dialog);
}

// ---- double scarf ----

void DeriveDoubleScarfGeometry()
{
    Handle joint = CurrentJoint();
    if (joint == nullptr || JointText(VRJ_Lam1).empty() || JointText(VRJ_Lam2).empty())
        return;
    // The geometry is worked out only from values held by the joint, so callers store the fields
    // before they show them again. If one of the five values is undefined, the angle and outer
    // thicknesses already stored stay unchanged.
    const double h1 = NamedLaminateThickness(JointText(VRJ_Lam1));
    const double h2 = NamedLaminateThickness(JointText(VRJ_Lam2));
    const double t1 = GetItemDoubleVar(VRJ_t1, joint);
    const double length = GetItemDoubleVar(VRJ_Length, joint);
    const double ta = GetItemDoubleVar(VRJ_Adh1Ta, joint);
    for (double v : {h1, h2, t1, length, ta})
        if (v == DBL_MAX || v == -DBL_MAX)
            return;
    // Laminate 1 tapers from h1 to t1 on both faces, so each face drops by half the difference
    // over the length. With h1 = 4, t1 = 1 and a length of 30 the angle is atan(1.5 / 30), about
    // 0.05 rad or 2.86 degrees.
    const double alpha = std::atan((h1 - t1) * 0.5 / length);
    // The adhesive thickness is measured at right angles to the sloping bond line; through the
    // laminate thickness it takes up ta / cos(alpha), for example 0.2 becomes about 0.20025 at
    // 2.86 degrees.
    const double taEffective = ta / std::cos(alpha);
    const double inTop = GetItemDoubleVar(VRJ_input_t_2t, joint);
    const double inBottom = GetItemDoubleVar(VRJ_input_t_2b, joint);
    double top = DBL_MAX, bottom = DBL_MAX;
    // The stack has to add up: h2 = top + bottom + h1 + two adhesive layers. With h2 = 8, h1 = 4,
    // a typed bottom of 1 and an effective adhesive of 0.20025, the top becomes 8 - 4 - 1 - 0.4005
    // = 2.5995.
    if (inTop == DBL_MAX && inBottom != DBL_MAX) {
        top = h2 - h1 - inBottom - 2.0 * taEffective;
        bottom = inBottom;
    } else if (inTop != DBL_MAX && inBottom == DBL_MAX) {
        top = inTop;
        bottom = h2 - h1 - inTop - 2.0 * taEffective;
    } else if (inTop != DBL_MAX && inBottom != DBL_MAX) {
        // With both thicknesses typed nothing is left to derive, so the stored pair is written
        // back unchanged.
        top = GetItemDoubleVar(VRJ_t_2t, joint);
        bottom = GetItemDoubleVar(VRJ_t_2b, joint);
    }
    // When neither outer thickness was typed, top and bottom are still DBL_MAX here, and this
    // clears the stored pair.
    SetItemDoubleVar(alpha, VRJ_alpha, joint);
    SetItemDoubleVar(top, VRJ_t_2t, joint);
    SetItemDoubleVar(bottom, VRJ_t_2b, joint);
}

void ShowDoubleScarfDimensions(kvDialog* dialog)
{
    DeriveDoubleScarfGeometry();
    ShowField(dialog, ID_LENGTH, QC_LENGTH, JointDouble(VRJ_Length));
    ShowField(dialog, ID_T1, QC_THICKNESS, JointDouble(VRJ_t1));
    ShowField(dialog, ID_T2T, QC_THICKNESS, JointDouble(VRJ_t_2t));
    ShowField(dialog, ID_T2B, QC_THICKNESS, JointDouble(VRJ_t_2b));
    const double alpha = JointDouble(VRJ_alpha);
    // The joint keeps the angle in radians and the field shows degrees. DBL_MAX is passed on as it
    // is, since scaling it would destroy the "undefined" mark.
    ShowField(dialog, ID_ALPHA, QC_PLAIN, alpha == DBL_MAX ? DBL_MAX : alpha * 180.0 / M_PI);
    Handle joint = CurrentJoint();
    const int midplane = joint != nullptr ? GetItemIntVar(joint, VRJ_midplane) : 0;
    AppSetCheck(dialog, ID_MIDPLANE, midplane != 0);
    ShowUnit(dialog, ID_LENGTH_UNIT, QC_LENGTH);
    for (int id : {ID_T1_UNIT, ID_T2T_UNIT, ID_T2B_UNIT})
        ShowUnit(dialog, id, QC_THICKNESS);
    // These thicknesses come from the combos rather than from the joint, so the laminates must
    // have been selected before this function runs.
    const double h1 = ChosenLaminateThickness(dialog, ID_LAM1);
    const double h2 = ChosenLaminateThickness(dialog, ID_LAM2);
    // Each outer thickness can be edited only while the opposite one has not been typed, because
    // the pair has a single degree of freedom.
    bool topEnabled = JointDouble(VRJ_input_t_2b) == DBL_MAX;
    bool bottomEnabled = JointDouble(VRJ_input_t_2t) == DBL_MAX;
    bool midplaneEnabled = true;
    if (midplane == 1) {
        // Meaningful once the scarf angle is known; empty until then.
        const double ta = JointDouble(VRJ_Adh1Ta);
        // Laminate 1 sits in the middle, so both outer parts are equal: half the thickness
        // difference less one adhesive layer. With h1 = 4, h2 = 8 and an effective adhesive of
        // 0.20025 each gets 1.79975.
        const double v = alpha == DBL_MAX || ta == DBL_MAX || h1 == DBL_MAX || h2 == DBL_MAX
                             ? DBL_MAX
                             : (h2 - h1) * 0.5 - ta / std::cos(alpha);
        // The value goes into the fields only; the joint receives it with the next store. The
        // typed inputs are not touched, so clearing the check box brings back the thicknesses
        // derived from them.
        ShowField(dialog, ID_T2T, QC_THICKNESS, v);
        ShowField(dialog, ID_T2B, QC_THICKNESS, v);
        topEnabled = bottomEnabled = false;
    }
    // Equal laminates leave no outer parts on laminate 2, so both are shown as 0 and locked
    // together with the check box. The block comes last because it overrides the midplane case.
    // The DBL_MAX test keeps two undefined thicknesses from counting as equal.
    if (h1 != DBL_MAX && h1 == h2) {
        ShowField(dialog, ID_T2T, QC_THICKNESS, 0.0);
        ShowField(dialog, ID_T2B, QC_THICKNESS, 0.0);
        topEnabled = bottomEnabled = midplaneEnabled = false;
    }
    DlgEnable(dialog, ID_T2T, topEnabled);
    DlgEnable(dialog, ID_T2B, bottomEnabled);
    DlgEnable(dialog, ID_MIDPLANE, midplaneEnabled);
}

void StoreDoubleScarfDimensions(kvDialog* dialog)
{
    SetJointDouble(VRJ_Length, ReadTypedField(dialog, ID_LENGTH, QC_LENGTH));
    SetJointDouble(VRJ_t1, TypedThickness(dialog, ID_T1));
    // The outer thicknesses are taken from the fields as shown, which is how the midplane values
    // and the zeros for equal laminates reach the joint.
    SetJointDouble(VRJ_t_2t, TypedThickness(dialog, ID_T2T));
    SetJointDouble(VRJ_t_2b, TypedThickness(dialog, ID_T2B));
    if (Handle joint = CurrentJoint())
        SetItemIntVar(VRJ_midplane, DlgIsChecked(dialog, ID_MIDPLANE) ? 1 : 0, joint);
}

void StoreDoubleScarfLayout(kvDialog* dialog)
{
    StoreScarfLaminates(dialog);
    StoreJointAdhesive(dialog, 1);
    StoreDoubleScarfDimensions(dialog);
}

// The order matters twice: the dimensions need the laminate names in the joint for the derivation
// and the combo rows for the comparison of h1 and h2.
void ShowDoubleScarfLayout(kvDialog* dialog)
{
    SelectScarfLaminates(dialog);
    ShowJointAdhesive(dialog, 1);
    ShowDoubleScarfDimensions(dialog);
}

// An outer thickness of laminate 2: not below 0, and given.
bool OuterThicknessGiven(kvDialog* dialog, int id)
{
    // The text is read without the unit factor, which is enough here: only the sign and the
    // presence of a number count.
    const double value = TextToDouble(AppEdit_GetText(AppGetControl(dialog, id)).c_str());
    // -DBL_MAX is itself below 0, so it has to be tested first, or text that is no number would
    // get the message for negative values.
    if (value == -DBL_MAX)
        DlgGetEditDouble(dialog, id, QC_PLAIN, FieldReport::Report);
    else if (value < 0.0)
        AppMessage(dialog, "%s", "Value must be >= 0");
    else if (value == DBL_MAX)
        AppMessage(dialog, "%s", "Dimensions must be specified");
    // Locked fields pass through here too. If laminate 2 is too thin for the stack, the derived
    // thickness is negative and OK is refused.
    if (value == DBL_MAX || value < 0.0) {
        DlgSetFocus(dialog, id);
        return false;
    }
    return true;
}

int CheckDoubleScarfLayout(kvDialog* dialog)
{
    if (CheckScarfLaminatesExist(dialog) == 0)
        return 0;
    double length = 0.0, t1 = 0.0, ta = 0.0;
    if (!CheckedField(dialog, ID_LENGTH, QC_LENGTH, "Dimensions must be specified", length) ||
        !TipThicknessGiven(dialog, ID_T1, "Dimensions must be specified", t1) ||
        !CheckedField(dialog, ID_TA1, QC_THICKNESS, "Value must be specified", ta) ||
        !OuterThicknessGiven(dialog, ID_T2T) || !OuterThicknessGiven(dialog, ID_T2B))
        return 0;
    const double h1 = ChosenLaminateThickness(dialog, ID_LAM1);
    // A tip of 0 is accepted, a tip as thick as the laminate is not. The focus goes back to the
    // field so the user can correct it directly.
    if (t1 < 0.0 || t1 >= h1) {
        AppMessage(dialog, "%s", "Allowed range: 0 <= t_1 < h_1");
        DlgSetFocus(dialog, ID_T1);
        return 0;
    }
    return 1;
}

// The common messages of both scarf lay-outs; true when handled.
bool HandleScarfCommon(kvDialog* dialog, int code, void (*store)(kvDialog*), void (*show)(kvDialog*))
{
    switch (code) {
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Closing and cancelling both give up the working copy, so edits stored in it while the
        // dialog was open do not reach the stored joint.
        DropWorkingCopy(IT_JOINT, StoredJoint);
        AppSetEndCode(dialog, code);
        return true;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_JOINT_LAYOUT);
        return true;
    case ID_UNITS:
        // The fields are stored while the old units still apply. Done after the units dialog, the
        // typed numbers would be read with the new factors; in this order 25.4 typed in mm comes
        // back as 1 in inches. If that dialog is cancelled, the fields stay as they are.
        store(dialog);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK)
            show(dialog);
        return true;
    default:
        return false;
    }
}

bool InitScarfLayout(kvDialog* dialog, const char* picture)
{
    // Without a working copy there is no joint to show, so the caller skips filling the fields
    // when this returns false.
    if (!OpenWorkingCopy(dialog, IT_JOINT, StoredJoint))
        return false;
    ShowLayoutHeader(dialog, picture);
    // The lists must be filled before the show functions run, since those select rows in them.
    FillJointLayoutLists(dialog, {ID_LAM1, ID_LAM2}, {ID_ADH1}, true);
    return true;
}

// The typed value of a t field into its input variable.
void StoreTypedInput(kvDialog* dialog, int id, int var)
{
    // An emptied field stores DBL_MAX, which means "not typed" and so releases the opposite field
    // at the next show.
    SetJointDouble(var, TypedThickness(dialog, id));
}

} // namespace

// The row of null pointers ends the table.
const DialogTemplate ScarfLayoutTemplates[] = {
    {"JOINTSSCLAYOUTDLG", "Lay-out - Single scarf joint", SingleScarfControls, 0},
    {"JOINTDSCLAYOUTDLG", "Lay-out - Double scarf joint", DoubleScarfControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

int HandleSingleScarfLayoutDlg(kvDialog* dialog, int code, intptr_t value)
{
    // Messages common to both lay-outs are handled first; the store and show functions passed
    // along are used around the units dialog.
    if (HandleScarfCommon(dialog, code, StoreSingleScarfLayout, ShowSingleScarfLayout))
        return 0;
    switch (code) {
    case MSG_INIT:
        if (InitScarfLayout(dialog, "SSC-joint.bmp"))
            ShowSingleScarfLayout(dialog);
        return 0;
    case DLG_OK:
        // The check works on the fields and the joint's laminate names before anything is stored.
        // If it fails, the dialog stays open for correction.
        if (CheckSingleScarfLayout(dialog)) {
            StoreSingleScarfLayout(dialog);
            KeepWorkingCopy(dialog, IT_JOINT, StoredJoint);
        }
        return 0;
    case ID_LAM1:
    case ID_LAM2:
        if (value == EV_COMBO_PICKED) {
            // The names go into the joint first because both calls after it read them from there,
            // not from the combos.
            StoreScarfLaminates(dialog);
            ShowSingleScarfDimensions(dialog);
            SelectScarfLaminates(dialog);
        }
        return 0;
    case ID_ADH1:
        if (value == EV_COMBO_PICKED) {
            StoreJointAdhesive(dialog, 1);
            ShowJointAdhesive(dialog, 1);
        }
        return 0;
    case ID_T1:
    case ID_T2:
        // The value is taken when the field loses the focus, so a half-typed number neither locks
        // the other field nor triggers a derivation.
        if (value == EV_EDIT_FOCUS_OUT) {
            StoreTypedInput(dialog, code, code == ID_T1 ? VRJ_input_t1 : VRJ_input_t2);
            // The other dimensions are stored as well, because the show that follows rewrites all
            // the dimension fields from the joint and would otherwise discard a length just typed.
            StoreSingleScarfDimensions(dialog);
            ShowSingleScarfDimensions(dialog);
        }
        return 0;
    default:
        return 0;
    }
}

int HandleDoubleScarfLayoutDlg(kvDialog* dialog, int code, intptr_t value)
{
    if (HandleScarfCommon(dialog, code, StoreDoubleScarfLayout, ShowDoubleScarfLayout))
        return 0;
    switch (code) {
    case MSG_INIT:
        if (InitScarfLayout(dialog, "DSC-joint.bmp"))
            ShowDoubleScarfLayout(dialog);
        return 0;
    case DLG_OK:
        if (CheckDoubleScarfLayout(dialog)) {
            StoreDoubleScarfLayout(dialog);
            KeepWorkingCopy(dialog, IT_JOINT, StoredJoint);
        }
        return 0;
    case ID_MIDPLANE:
        // Everything typed so far is stored along with the new state of the box, since the show
        // reads both from the joint.
        StoreDoubleScarfLayout(dialog);
        ShowDoubleScarfDimensions(dialog);
        return 0;
    case ID_LAM1:
    case ID_LAM2:
        if (value == EV_COMBO_PICKED) {
            StoreDoubleScarfLayout(dialog);
            // The rows are selected before the dimensions are shown, because that function
            // compares the thicknesses of the laminates chosen in the combos.
            SelectScarfLaminates(dialog);
            ShowDoubleScarfDimensions(dialog);
        }
        return 0;
    case ID_ADH1:
        if (value == EV_COMBO_PICKED) {
            StoreJointAdhesive(dialog, 1);
            ShowJointAdhesive(dialog, 1);
            // The geometry takes the adhesive thickness from the joint, not from the field, so the
            // adhesive is stored again after the show and before the dimensions are derived.
            StoreJointAdhesive(dialog, 1);
            ShowDoubleScarfDimensions(dialog);
        }
        return 0;
    // The adhesive thickness enters the stack through ta / cos(alpha), so a new value shifts the
    // derived outer thickness.
    case ID_TA1:
        if (value == EV_EDIT_FOCUS_OUT) {
            StoreDoubleScarfLayout(dialog);
            ShowDoubleScarfDimensions(dialog);
        }
        return 0;
    case ID_T2T:
    case ID_T2B:
        // A field counts as typed only while the opposite input is undefined. Otherwise it shows a
        // derived value, and leaving it must not turn that value into an input.
        if (value == EV_EDIT_FOCUS_OUT && JointDouble(code == ID_T2T ? VRJ_input_t_2b : VRJ_input_t_2t) == DBL_MAX) {
            StoreTypedInput(dialog, code, code == ID_T2T ? VRJ_input_t_2t : VRJ_input_t_2b);
            SetJointDouble(code == ID_T2T ? VRJ_input_t_2b : VRJ_input_t_2t, DBL_MAX);
            // The opposite field may still hold its old text when it is stored here; the show
            // right after derives it anew from the typed input.
            StoreDoubleScarfLayout(dialog);
            ShowDoubleScarfDimensions(dialog);
        }
        return 0;
    default:
        return 0;
    }
}
