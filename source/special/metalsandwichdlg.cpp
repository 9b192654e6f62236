// The metal sandwich editor METALSANDWICHDLG: face, web and filling plies,
// thicknesses, core kind and core dimensions of a metal sandwich laminate,
// edited on a working copy that OK builds into the three-layer lay-up and
// commits.
#include "special/metalsandwichdlg_internal.h"
#include "special/special.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Control numbers double as event codes: the ones the handler reacts to arrive in
// HandleMetalSandwichDlg as code, in the same switch as the MSG_ and DLG_ values, so each must
// stay distinct from those and from the other controls.
enum MetalSandwichControl : int {
    ID_TYPE = 130, ID_NAME = 314, ID_KEYWORDS = 313,
    ID_FACE = 1079, ID_FACE_BOTTOM = 1174, ID_WEB_PLY = 1080, ID_FILLING = 1178, ID_SAME = 1074,
    ID_T_F = 1071, ID_T_FB = 1171, ID_T_W = 1085, ID_H_C = 318, ID_H = 1077,
    ID_U_T_F = 1072, ID_U_T_FB = 1172, ID_U_T_W = 1086, ID_U_H_C = 1075, ID_U_H = 1078,
    ID_CT_I = 1055, ID_CT_O = 1056, ID_CT_V = 1057, ID_CT_C = 1176, ID_CT_Z = 1177, ID_PICTURE = 941,
    ID_2P = 1059, ID_F1 = 1091, ID_F2 = 1088, ID_GAP = 1065, ID_THETA = 1068,
    ID_U_2P = 1060, ID_L_F1 = 1093, ID_U_F1 = 1092, ID_L_F2 = 1089, ID_U_F2 = 1090, ID_L_GAP = 1064,
    ID_U_GAP = 1066, ID_L_THETA = 1067, ID_U_THETA = 1069,
    ID_COMMENT = 327, ID_COMMENT_MARK = 332, ID_UNITS = 155,
};

constexpr int HELPID_METALSANDWICH = 190;

// Controls with id -1 are fixed captions and frames that the code never addresses. The length unit
// labels start empty and are filled at run time from GetUnitLabel, while the theta unit is fixed
// text. The captions "2p" and "g/2" matter: the laminate stores p and g, so these two fields are
// scaled on every read and write. The CT_END row closes the table.
const ControlTemplate MetalSandwichControls[] = {
    {CT_LABEL, ID_TYPE, "DLG_TYPE", 6, 8, 64, 10, 0, "Metal sandwich:"},
    {CT_EDIT, ID_NAME, "DLG_IDENTIFICATION", 74, 6, 152, 13, 0, nullptr},
    {CT_PUSHBUTTON, ID_KEYWORDS, "DLG_KEYWORDS", 232, 5, 62, 14, 0, "Keywords..."},
    {CT_GROUPBOX, -1, nullptr, 4, 24, 290, 92, 0, "Plies"},
    {CT_LABEL, -1, nullptr, 10, 38, 70, 10, 0, "Top face sheet"},
    {CT_COMBOBOX, ID_FACE, "DLG_FACE_SHEET_CB", 84, 36, 160, 80, 0, nullptr},
    {CT_LABEL, -1, nullptr, 10, 54, 70, 10, 0, "Bottom face sheet"},
    {CT_COMBOBOX, ID_FACE_BOTTOM, "DLG_FACE_SHEET_CB2", 84, 52, 160, 80, 0, nullptr},
    {CT_LABEL, -1, nullptr, 10, 70, 70, 10, 0, "Web material"},
    {CT_COMBOBOX, ID_WEB_PLY, "DLG_CORE_CB", 84, 68, 160, 80, 0, nullptr},
    {CT_LABEL, -1, nullptr, 10, 86, 70, 10, 0, "Core filling"},
    {CT_COMBOBOX, ID_FILLING, "DLG_COREFILL_CB", 84, 84, 160, 80, 0, nullptr},
    {CT_CHECKBOX, ID_SAME, "DLG_CHECK", 84, 100, 120, 12, 0, "Use same material"},
    {CT_GROUPBOX, -1, nullptr, 4, 120, 290, 92, 0, "Thicknesses"},
    {CT_LABEL, -1, nullptr, 10, 134, 60, 10, 0, "Face sheet"},
    {CT_LABEL, -1, nullptr, 74, 134, 30, 10, 0, "t_ft"},
    {CT_EDIT, ID_T_F, "DLG_FACE_SHEET", 108, 132, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_T_F, "DLG_UNIT_T_F", 182, 134, 40, 10, 0, ""},
    {CT_LABEL, -1, nullptr, 74, 150, 30, 10, 0, "t_fb"},
    {CT_EDIT, ID_T_FB, "DLG_FACE_SHEET2", 108, 148, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_T_FB, "DLG_UNIT_T_FB", 182, 150, 40, 10, 0, ""},
    {CT_LABEL, -1, nullptr, 10, 166, 60, 10, 0, "Web"},
    {CT_LABEL, -1, nullptr, 74, 166, 30, 10, 0, "t_w"},
    {CT_EDIT, ID_T_W, "DLG_WEB", 108, 164, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_T_W, "DLG_UNIT_T_W", 182, 166, 40, 10, 0, ""},
    {CT_LABEL, -1, nullptr, 10, 182, 60, 10, 0, "Core"},
    {CT_LABEL, -1, nullptr, 74, 182, 30, 10, 0, "h_c"},
    {CT_EDIT, ID_H_C, "DLG_CORE", 108, 180, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_H_C, "DLG_UNIT_H_C", 182, 182, 40, 10, 0, ""},
    {CT_LABEL, -1, nullptr, 10, 198, 60, 10, 0, "Sandwich"},
    {CT_LABEL, -1, nullptr, 74, 198, 30, 10, 0, "h"},
    {CT_EDIT, ID_H, "DLG_SANDWICH", 108, 196, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_H, "DLG_UNIT_H", 182, 198, 40, 10, 0, ""},
    {CT_GROUPBOX, -1, nullptr, 4, 216, 120, 96, 0, "Core type"},
    {CT_RADIOBUTTON, ID_CT_I, "DLG_CT_I", 10, 230, 28, 12, 0, "I"},
    {CT_RADIOBUTTON, ID_CT_O, "DLG_CT_O", 10, 246, 28, 12, 0, "O"},
    {CT_RADIOBUTTON, ID_CT_V, "DLG_CT_V", 10, 262, 28, 12, 0, "V"},
    {CT_RADIOBUTTON, ID_CT_C, "DLG_CT_C", 10, 278, 28, 12, 0, "C"},
    {CT_RADIOBUTTON, ID_CT_Z, "DLG_CT_Z", 10, 294, 28, 12, 0, "Z"},
    {CT_BITMAP, ID_PICTURE, "DLG_BMP", 40, 232, 80, 50, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 128, 216, 166, 96, 0, "Dimensions"},
    {CT_LABEL, -1, nullptr, 134, 230, 30, 10, 0, "2p"},
    {CT_EDIT, ID_2P, "DLG_2P", 168, 228, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_2P, "DLG_UNIT_2P", 242, 230, 40, 10, 0, ""},
    {CT_LABEL, ID_L_F1, "DLG_LABEL_F1", 134, 246, 30, 10, 0, "f_1"},
    {CT_EDIT, ID_F1, "DLG_F1", 168, 244, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_F1, "DLG_UNIT_F1", 242, 246, 40, 10, 0, ""},
    {CT_LABEL, ID_L_F2, "DLG_LABEL_F2", 134, 262, 30, 10, 0, "f_2"},
    {CT_EDIT, ID_F2, "DLG_F2", 168, 260, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_F2, "DLG_UNIT_F2", 242, 262, 40, 10, 0, ""},
    {CT_LABEL, ID_L_GAP, "DLG_LABEL_GC", 134, 278, 30, 10, 0, "g/2"},
    {CT_EDIT, ID_GAP, "DLG_GC", 168, 276, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_GAP, "DLG_UNIT_GC", 242, 278, 40, 10, 0, ""},
    {CT_LABEL, ID_L_THETA, "DLG_LABEL_THETA", 134, 294, 30, 10, 0, "theta"},
    {CT_EDIT, ID_THETA, "DLG_THETA", 168, 292, 70, 13, 0, nullptr},
    {CT_LABEL, ID_U_THETA, "DLG_UNIT_THETA", 242, 294, 40, 10, 0, "\u00b0"},
    {CT_PUSHBUTTON, ID_COMMENT, "DLG_COMMENT", 4, 318, 60, 14, 0, "Comment..."},
    {CT_LABEL, ID_COMMENT_MARK, "DLG_CCOMMENT", 68, 320, 20, 10, 0, ">>"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 106, 336, 44, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 154, 336, 44, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 202, 336, 44, 14, 0, "Help"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 250, 336, 44, 14, 0, "Units..."},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The dialog's state: the stored laminate, the ply lists and the selections.
struct MetalSandwichEditor {
    // The laminate the dialog was opened on. While editing, the current laminate is a separate
    // copy, and this handle is what Cancel makes current again and what the commit is given as the
    // target.
    Handle stored = nullptr;
    // Parallel to the entries of the two face combos and the web combo: combo index i is
    // metalPlies[i]. The lists and the combos must therefore be filled together and in the same
    // order.
    std::vector<Handle> metalPlies;
    std::vector<Handle> fillingPlies;
    // Mirrors VRL_MS_SameMaterial. While set, the bottom face and web combos show the top face's
    // ply and are disabled.
    bool sameMaterial = false;
    // Combo positions, not handles. The first three index metalPlies; filling indexes
    // fillingPlies, or equals its size when "none" is selected.
    int top = 0, bottom = 0, web = 0, filling = 0;
};
// One instance shared by all the functions below, so only one such dialog can be open at a time.
// MSG_INIT resets it, which keeps handles from an earlier session out of the lists.
MetalSandwichEditor Editor;

// The position in this array is the number stored in VRL_MS_CoreType, so the order must agree with
// the MSCT_ constants and with CorePictures. Swapping two entries would store one kind while
// showing another.
constexpr int CoreRadios[5] = {ID_CT_I, ID_CT_O, ID_CT_V, ID_CT_C, ID_CT_Z};
constexpr const char* CorePictures[5] = {"MS-I-core.bmp", "MS-O-core.bmp", "MS-V-core.bmp", "MS-C-core.bmp",
                                         "MS-Z-core.bmp"};

// Both markers count as undefined: the edit reader gives DBL_MAX for an empty field and -DBL_MAX
// for a malformed one. Code that has to tell these two apart compares with the markers directly.
bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX;
}

// Resolves through the current item on each call. During editing that is the working copy, so the
// helpers below write to the copy only as long as nothing else has been made current.
Handle Laminate()
{
    return GetCurrentItem(IT_LAMINATE);
}

double Value(int var)
{
    return GetItemDoubleVar(var, Laminate());
}

void SetValue(int var, double value)
{
    SetItemDoubleVar(value, var, Laminate());
}

// Returns an owned string, with a null pointer and the store's NullText both turned into "". The
// copy stays valid and unchanged when the variable is later rewritten, which the OK handling
// relies on for the core ply's name.
std::string TextOf(int var, Handle item)
{
    const char* text = GetItemStringVar(var, item);
    return text != nullptr && text != NullText ? text : "";
}

// GetItemIntVar takes the item first and the variable second, the reverse of GetItemDoubleVar and
// GetItemStringVar.
int CoreType()
{
    return GetItemIntVar(Laminate(), VRL_MS_CoreType);
}

// The picture of the core kind; none without widgets (a batch run).
void ShowCorePicture(kvDialog* dialog, int kind)
{
    // The range test guards the array access, since the kind comes straight from the stored
    // laminate.
    if (kind >= 0 && kind < 5 && AppDialogHasWindow(dialog))
        AppSetLabelBitmap(dialog, ID_PICTURE, CorePictures[kind]);
}

// Rebuilds both ply lists from the children of the current case and finds the laminate's plies in
// them by name. If two plies share a name, the later one is selected. A face or web name without a
// match leaves its index as it was, which is 0 after initialisation; a filling without a match
// becomes "none".
void FillMetalSandwichPlyCombos(kvDialog* dialog)
{
    Handle laminate = Laminate();
    Editor.metalPlies.clear();
    Editor.fillingPlies.clear();
    // -1 means not found during the scan; it is replaced at the end by the position of "none".
    Editor.filling = -1;
    const std::string topName = TextOf(VRL_MS_faceSheet, laminate);
    const std::string bottomName = TextOf(VRL_MS_bottomFaceSheet, laminate);
    const std::string webName = TextOf(VRL_MS_coreMaterial, laminate);
    const std::string fillName = TextOf(VRL_MS_coreFilling, laminate);
    for (Handle ply = FirstChild(CurrentCase); ply != nullptr; ply = ply->next) {
        // Only plies with the mechanical kind 1 are offered. Of those, physical kind 3 goes to the
        // face and web lists and kind 1 to the filling list; any other kind is left out.
        if (ply->type != IT_PLY || GetItemIntVar(ply, VRP_Mechanical) != 1)
            continue;
        const int physical = GetItemIntVar(ply, VRP_Physical);
        const std::string name = TextOf(VRP_Name, ply);
        if (physical == 3) {
            const int index = static_cast<int>(Editor.metalPlies.size());
            Editor.metalPlies.push_back(ply);
            if (name == topName)
                Editor.top = index;
            if (name == bottomName)
                Editor.bottom = index;
            if (name == webName)
                Editor.web = index;
        } else if (physical == 1) {
            // The size is taken before the push, so it is the index this ply is about to get.
            if (name == fillName)
                Editor.filling = static_cast<int>(Editor.fillingPlies.size());
            Editor.fillingPlies.push_back(ply);
        }
    }
    for (int id : {ID_FACE, ID_FACE_BOTTOM, ID_WEB_PLY}) {
        kvWidget* combo = AppGetControl(dialog, id);
        AppCombo_Clear(combo);
        for (Handle ply : Editor.metalPlies)
            AppCombo_Insert(GetItemStringVar(VRP_Name, ply), combo, -1);
    }
    kvWidget* filling = AppGetControl(dialog, ID_FILLING);
    AppCombo_Clear(filling);
    for (Handle ply : Editor.fillingPlies)
        AppCombo_Insert(GetItemStringVar(VRP_Name, ply), filling, -1);
    // "none" goes in last, so its index equals fillingPlies.size(). With three filling plies it is
    // entry 3, and every smaller index is a real ply.
    AppCombo_Insert("none", filling, -1);
    if (Editor.filling < 0)
        Editor.filling = static_cast<int>(Editor.fillingPlies.size());
}

// Writes the selection to the combos without changing the indices in Editor. With the shared
// material on, all three metal combos show the top face's index; a store that follows reads them
// back and so gives the bottom face and the web the top ply too.
void ShowMetalSandwichPlySelection(kvDialog* dialog)
{
    AppCombo_SetIndex(AppGetControl(dialog, ID_FACE), Editor.top);
    const bool same = Editor.sameMaterial;
    AppCombo_SetIndex(AppGetControl(dialog, ID_FACE_BOTTOM), same ? Editor.top : Editor.bottom);
    AppCombo_SetIndex(AppGetControl(dialog, ID_WEB_PLY), same ? Editor.top : Editor.web);
    DlgEnable(dialog, ID_FACE_BOTTOM, !same);
    DlgEnable(dialog, ID_WEB_PLY, !same);
    AppSetCheck(dialog, ID_SAME, same);
    AppCombo_SetIndex(AppGetControl(dialog, ID_FILLING), Editor.filling);
}

// Takes the combos as the truth: reads their indices back into Editor and stores the matching ply
// names in the working copy. It must run after the combos have been filled and set, otherwise it
// would overwrite the names with whatever the combos hold.
void StoreMetalSandwichPlySelection(kvDialog* dialog)
{
    Handle laminate = Laminate();
    Editor.top = DlgGetComboIndex(dialog, ID_FACE);
    Editor.bottom = DlgGetComboIndex(dialog, ID_FACE_BOTTOM);
    Editor.web = DlgGetComboIndex(dialog, ID_WEB_PLY);
    Editor.filling = DlgGetComboIndex(dialog, ID_FILLING);
    // An index outside the list, as with an empty combo, gives an empty name instead of reading
    // past the vector.
    auto metalName = [](int index) {
        return index >= 0 && index < static_cast<int>(Editor.metalPlies.size())
                   ? TextOf(VRP_Name, Editor.metalPlies[index])
                   : std::string();
    };
    SetItemStringVar(VRL_MS_faceSheet, laminate, metalName(Editor.top).c_str());
    SetItemStringVar(VRL_MS_bottomFaceSheet, laminate, metalName(Editor.bottom).c_str());
    SetItemStringVar(VRL_MS_coreMaterial, laminate, metalName(Editor.web).c_str());
    // The "none" entry lies one past the last ply, so it fails this test and the filling name is
    // cleared.
    if (Editor.filling >= 0 && Editor.filling < static_cast<int>(Editor.fillingPlies.size()))
        SetItemStringVar(VRL_MS_coreFilling, laminate, GetItemStringVar(VRP_Name, Editor.fillingPlies[Editor.filling]));
    else
        SetItemStringVar(VRL_MS_coreFilling, laminate, nullptr);
    SetItemIntVar(VRL_MS_SameMaterial, Editor.sameMaterial ? 1 : 0, laminate);
}

// The thickness of the ply named by the variable; undefined without one.
double PlyThickness(int nameVar)
{
    const std::string name = TextOf(nameVar, Laminate());
    Handle ply = name.empty() ? nullptr : FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, name.c_str());
    return ply != nullptr ? GetItemDoubleVar(VRP_t, ply) : DBL_MAX;
}

// Refreshes the thickness fields and decides which may be typed in. A face or web field is locked
// when its ply brings a thickness of its own, or when the value was derived, meaning that the
// effective variable is defined while its _i input is not. A web ply with a thickness of 2 mm, for
// instance, locks the t_w field.
void ShowMetalSandwichThicknesses(kvDialog* dialog)
{
    Handle laminate = Laminate();
    // Has to come before the reads below, so that the fields show the thicknesses as they stand
    // after the update from the plies.
    UpdateMetalSandwichFromPlies(laminate, nullptr);
    const bool same = GetItemIntVar(laminate, VRL_MS_SameMaterial) != 0;
    const double topT = PlyThickness(VRL_MS_faceSheet);
    // With the shared material on, the top ply decides the locking of all three fields, whatever
    // names are stored for the bottom face and the web.
    const double bottomT = same ? topT : PlyThickness(VRL_MS_bottomFaceSheet);
    const double webT = same ? topT : PlyThickness(VRL_MS_coreMaterial);
    const struct {
        int id, unit, var, input;
        double plyT;
    } rows[] = {
        {ID_T_F, ID_U_T_F, VRL_MS_t_f, VRL_MS_t_f_i, topT},
        {ID_T_FB, ID_U_T_FB, VRL_MS_t_fb, VRL_MS_t_fb_i, bottomT},
        {ID_T_W, ID_U_T_W, VRL_MS_t_w, VRL_MS_t_w_i, webT},
    };
    const char* unit = GetUnitLabel(QC_THICKNESS);
    for (const auto& row : rows) {
        DlgSetEditDouble(dialog, row.id, QC_THICKNESS, Value(row.var));
        DlgSetLabelText(dialog, row.unit, unit);
        const bool derived = Defined(Value(row.var)) && !Defined(Value(row.input));
        DlgEnable(dialog, row.id, !(Defined(row.plyT) || derived));
    }
    DlgSetEditDouble(dialog, ID_H_C, QC_THICKNESS, Value(VRL_MS_h_c));
    DlgSetEditDouble(dialog, ID_H, QC_THICKNESS, Value(VRL_MS_h));
    DlgSetLabelText(dialog, ID_U_H_C, unit);
    DlgSetLabelText(dialog, ID_U_H, unit);
    const bool hcDerived = Defined(Value(VRL_MS_h_c)) && !Defined(Value(VRL_MS_h_c_i));
    const bool hDerived = Defined(Value(VRL_MS_h)) && !Defined(Value(VRL_MS_h_i));
    // Core height and total height are alternatives: typing one defines its input and locks the
    // other. Clearing the typed one undefines that input, which removes this reason for the lock.
    DlgEnable(dialog, ID_H_C, !(hcDerived || Defined(Value(VRL_MS_h_i))));
    DlgEnable(dialog, ID_H, !(hDerived || Defined(Value(VRL_MS_h_c_i))));
}

// With no radio checked the stored kind stays as it is.
void StoreCoreTypeFromRadios(kvDialog* dialog)
{
    for (int kind = 0; kind < 5; ++kind)
        if (DlgIsChecked(dialog, CoreRadios[kind]))
            SetItemIntVar(VRL_MS_CoreType, kind, Laminate());
}

// Sets the radios from the stored kind and wipes the dimensions that kind has no use for, both the
// effective value and the input. Switching from V to O and back therefore loses f2 and theta. V
// clears nothing, and p is kept for every kind.
void ShowCoreTypeAndClearUnused(kvDialog* dialog)
{
    const int kind = CoreType();
    for (int k = 0; k < 5; ++k)
        AppSetCheck(dialog, CoreRadios[k], k == kind);
    std::vector<int> unused;
    if (kind == MSCT_I)
        unused = {VRL_MS_f1, VRL_MS_f2, VRL_MS_g, VRL_MS_theta, VRL_MS_f1_i, VRL_MS_f2_i, VRL_MS_g_i, VRL_MS_theta_i};
    else if (kind == MSCT_O || kind == MSCT_C || kind == MSCT_Z)
        unused = {VRL_MS_f2, VRL_MS_theta, VRL_MS_f2_i, VRL_MS_theta_i};
    for (int var : unused)
        SetValue(var, DBL_MAX);
}

// Completes the core dimensions from the typed inputs, stores the results as effective values and
// redraws the fields. If exactly one dimension of the closing equation is missing, it is computed
// and its field locked; with two or more missing, nothing is derived and the fields stay open. The
// inputs themselves are never changed here.
void ShowMetalSandwichDimensions(kvDialog* dialog)
{
    const int kind = CoreType();
    // Starting from the _i inputs rather than the effective values keeps an earlier derived result
    // from counting as given, so it is computed anew whenever one of the others changes.
    double p = Value(VRL_MS_p_i), f1 = Value(VRL_MS_f1_i), f2 = Value(VRL_MS_f2_i), g = Value(VRL_MS_g_i);
    double theta = Value(VRL_MS_theta_i);
    bool enableP = true, enableF1 = true, enableF2 = true, enableG = true, enableTheta = true;
    // The V core closes by 2p = 2 hc/tan(theta) + g + f1 + 2 f2. With hc = 40, theta = 45 degrees,
    // g = 10, f1 = 20 and f2 = 15 in one length unit, this is 80 + 10 + 20 + 30 = 140, so p = 70.
    if (kind == MSCT_V) {
        const double h = Value(VRL_MS_h), tf = Value(VRL_MS_t_f), tfb = Value(VRL_MS_t_fb);
        const bool hcKnown = Defined(h) && Defined(tf) && Defined(tfb);
        // The core height is what the total leaves after both faces: h = 50 with faces of 5 and 5
        // gives 40. If one of the three is undefined, the missing dimension is still locked as
        // derived but its value stays undefined.
        const double hc = hcKnown ? h - tf - tfb : DBL_MAX;
        // Theta is held in degrees, hence the factor pi/180. At hc = 40 and 45 degrees the result
        // is 80.
        auto run = [&](double degrees) { return 2.0 * hc / std::tan(degrees * 0.017453292519943295); };
        bool go = true;
        if (!Defined(p)) {
            if (Defined(f1) && Defined(f2) && Defined(g) && Defined(theta)) {
                enableP = false;
                if (hcKnown)
                    p = (run(theta) + g + f1 + 2.0 * f2) / 2.0;
            }
            // Without a pitch, typed or derived, no other dimension can be solved for, so the
            // steps below are skipped.
            go = Defined(p);
        }
        if (go && !Defined(f1) && Defined(f2) && Defined(g) && Defined(theta)) {
            enableF1 = false;
            if (hcKnown)
                f1 = 2.0 * p - g - 2.0 * f2 - run(theta);
        }
        // Each test below needs the other dimensions defined, so at most one of them applies.
        // After f1 has been derived above, none does, because f2, g and theta were all given.
        if (go && Defined(f1)) {
            if (!Defined(f2) && Defined(g) && Defined(theta)) {
                enableF2 = false;
                if (hcKnown)
                    f2 = (2.0 * p - g - f1 - run(theta)) / 2.0;
            }
            if (Defined(f2) && !Defined(g) && Defined(theta)) {
                enableG = false;
                if (hcKnown)
                    g = 2.0 * p - f1 - 2.0 * f2 - run(theta);
            }
            if (Defined(f2) && Defined(g) && !Defined(theta)) {
                enableTheta = false;
                // The closing equation solved for the angle. With the numbers above, 2 hc = 80 and
                // 140 - 20 - 10 - 30 = 80, so the arctangent of 1 gives back 45 degrees.
                if (hcKnown)
                    theta = std::atan(2.0 * hc / (2.0 * p - f1 - g - 2.0 * f2)) / 0.017453292519943295;
            }
        }
    } else if (kind == MSCT_O || kind == MSCT_C || kind == MSCT_Z) {
        // These kinds close by 2p = g + f1, independent of the core height: g = 20 and f1 = 50
        // give p = 35, shown as 70. With p = 35 and g = 20 given instead, f1 comes out as 50.
        bool go = true;
        if (!Defined(p)) {
            if (Defined(f1) && Defined(g)) {
                enableP = false;
                p = (g + f1) / 2.0;
            }
            go = Defined(p);
        }
        if (go && !Defined(f1) && Defined(g)) {
            enableF1 = false;
            f1 = 2.0 * p - g;
        } else if (go && Defined(f1) && !Defined(g)) {
            enableG = false;
            g = 2.0 * p - f1;
        }
    }
    SetValue(VRL_MS_p, p);
    SetValue(VRL_MS_f1, f1);
    SetValue(VRL_MS_f2, f2);
    SetValue(VRL_MS_g, g);
    SetValue(VRL_MS_theta, theta);
    const bool flanged = kind != MSCT_I;
    const bool vCore = kind == MSCT_V;
    // The fields show 2p and g/2, so p = 70 appears as 140 and g = 10 as 5. ReadField and EditRows
    // apply the inverse factors; the three places must change together.
    DlgSetEditDouble(dialog, ID_2P, QC_THICKNESS, Defined(p) ? 2.0 * p : DBL_MAX);
    DlgSetEditDouble(dialog, ID_F1, QC_THICKNESS, flanged ? f1 : DBL_MAX);
    DlgSetEditDouble(dialog, ID_GAP, QC_THICKNESS, flanged && Defined(g) ? g / 2.0 : DBL_MAX);
    DlgSetEditDouble(dialog, ID_F2, QC_THICKNESS, vCore ? f2 : DBL_MAX);
    DlgSetEditDouble(dialog, ID_THETA, QC_PLAIN, vCore ? theta : DBL_MAX);
    DlgEnable(dialog, ID_2P, enableP);
    // Two conditions open a field: its value is not derived, and the core kind uses it.
    DlgEnable(dialog, ID_F1, enableF1 && flanged);
    DlgEnable(dialog, ID_GAP, enableG && flanged);
    DlgEnable(dialog, ID_F2, enableF2 && vCore);
    DlgEnable(dialog, ID_THETA, enableTheta && vCore);
    for (int id : {ID_L_F1, ID_L_GAP, ID_U_F1, ID_U_GAP})
        DlgEnable(dialog, id, flanged);
    for (int id : {ID_L_F2, ID_L_THETA, ID_U_F2, ID_U_THETA})
        DlgEnable(dialog, id, vCore);
    const char* unit = GetUnitLabel(QC_THICKNESS);
    for (int id : {ID_U_2P, ID_U_F1, ID_U_F2, ID_U_GAP})
        DlgSetLabelText(dialog, id, unit);
}

void ShowCommentMark(kvDialog* dialog)
{
    const bool hasComment = !TextOf(VRL_Comment, Laminate()).empty();
    DlgSetLabelText(dialog, ID_COMMENT_MARK, GetTxiText(hasComment ? TXI_GEN_DATAMARK_YES : TXI_GEN_DATAMARK_NO));
}

// The order matters. The combos are filled before a selection can be shown, and the selection is
// stored back so that the copy names the plies on screen, even where a stored name had no match.
// Thicknesses come before dimensions, because a V core needs h and the face thicknesses, and the
// unused inputs are cleared before the dimensions are completed from them.
void InitMetalSandwichDialog(kvDialog* dialog)
{
    Handle laminate = Laminate();
    Editor.sameMaterial = laminate != nullptr && GetItemIntVar(laminate, VRL_MS_SameMaterial) != 0;
    // The fill only sets these on a name match, so they need a start value: the first metal ply.
    Editor.top = Editor.bottom = Editor.web = 0;
    InitIdentFields(dialog, IT_LAMINATE);
    ShowCorePicture(dialog, CoreType());
    FillMetalSandwichPlyCombos(dialog);
    ShowMetalSandwichPlySelection(dialog);
    StoreMetalSandwichPlySelection(dialog);
    ShowMetalSandwichThicknesses(dialog);
    ShowCoreTypeAndClearUnused(dialog);
    ShowMetalSandwichDimensions(dialog);
    ShowCommentMark(dialog);
}

// A length field: undefined stays undefined, a malformed entry too (the
// reader has said why).
double ReadField(kvDialog* dialog, int id, QuantityCode quantity, double factor = 1.0)
{
    const double value = DlgGetEditDouble(dialog, id, quantity, FieldReport::Silent);
    // The factor is applied to real values only; scaling a marker would turn it into a number that
    // passes as defined.
    return Defined(value) ? value * factor : DBL_MAX;
}

// Writes the effective values, not the _i inputs. The inputs change only when a field is left with
// a new value, in EditFieldLeft, so a derived value read back here does not become a typed one.
void ReadMetalSandwichThicknessEdits(kvDialog* dialog)
{
    const int rows[5][2] = {{ID_T_F, VRL_MS_t_f}, {ID_T_FB, VRL_MS_t_fb}, {ID_T_W, VRL_MS_t_w},
                            {ID_H_C, VRL_MS_h_c}, {ID_H, VRL_MS_h}};
    for (const auto& row : rows)
        SetValue(row[1], ReadField(dialog, row[0], QC_THICKNESS));
}

// The factors undo the display scaling: a shown 2p of 140 is stored as p = 70, a shown g/2 of 5 as
// g = 10.
void ReadMetalSandwichDimensionEdits(kvDialog* dialog)
{
    SetValue(VRL_MS_p, ReadField(dialog, ID_2P, QC_THICKNESS, 0.5));
    SetValue(VRL_MS_f1, ReadField(dialog, ID_F1, QC_THICKNESS));
    SetValue(VRL_MS_f2, ReadField(dialog, ID_F2, QC_THICKNESS));
    SetValue(VRL_MS_g, ReadField(dialog, ID_GAP, QC_THICKNESS, 2.0));
    SetValue(VRL_MS_theta, ReadField(dialog, ID_THETA, QC_PLAIN));
}

// Carries the whole screen into the working copy. OK uses it before building the lay-up, the units
// button before the display units can change.
void ReadMetalSandwichDialog(kvDialog* dialog)
{
    StoreMetalSandwichPlySelection(dialog);
    ReadMetalSandwichThicknessEdits(dialog);
    StoreCoreTypeFromRadios(dialog);
    ReadMetalSandwichDimensionEdits(dialog);
}

// Fails with the message on the field.
bool Refuse(kvDialog* dialog, int id, const char* message)
{
    DlgReportField(dialog, id, message);
    return false;
}

// Checks the fields as shown, so derived values in locked fields count as given. What is required
// grows with the core kind: thicknesses and 2p for all, f1 and g/2 for O, C and Z, and also f2 and
// theta for V. An empty field is refused with a message; a malformed one just stops the OK here.
bool ValidateMetalSandwichDialog(kvDialog* dialog)
{
    auto empty = [dialog](int id) { return DlgGetEditDouble(dialog, id, QC_THICKNESS, FieldReport::Silent) == DBL_MAX; };
    auto malformed = [dialog](int id, QuantityCode q) {
        return DlgGetEditDouble(dialog, id, q, FieldReport::Silent) == -DBL_MAX;
    };
    for (int id : {ID_T_F, ID_T_FB, ID_T_W, ID_H_C, ID_H}) {
        if (malformed(id, QC_THICKNESS))
            return false;
        if (empty(id))
            return Refuse(dialog, id, "Thicknesses must be defined");
    }
    if (malformed(ID_2P, QC_THICKNESS))
        return false;
    if (empty(ID_2P))
        return Refuse(dialog, ID_2P, "Dimensions must be defined");
    // The radios are stored first so that the checks below follow the kind on screen.
    StoreCoreTypeFromRadios(dialog);
    const int kind = CoreType();
    if (kind == MSCT_I || kind > MSCT_Z)
        return true;
    for (int id : {ID_F1, ID_GAP}) {
        if (malformed(id, QC_THICKNESS))
            return false;
        if (empty(id))
            return Refuse(dialog, id, "Dimensions must be defined");
    }
    if (kind != MSCT_V)
        return true;
    if (malformed(ID_F2, QC_THICKNESS))
        return false;
    if (empty(ID_F2))
        return Refuse(dialog, ID_F2, "Dimensions must be defined");
    const double theta = DlgGetEditDouble(dialog, ID_THETA, QC_PLAIN, FieldReport::Silent);
    if (theta == -DBL_MAX)
        return false;
    if (theta == DBL_MAX)
        return Refuse(dialog, ID_THETA, "Dimensions must be defined");
    // Both ends of the range are accepted.
    if (theta < 0.0 || theta > 90.0)
        return Refuse(dialog, ID_THETA, "Value must be in range theta 0 ... 90");
    return true;
}

// The edit fields: what each is compared with, the input it sets and what
// is shown again.
struct EditRow {
    // The control whose focus-out event selects this row.
    int id;
    // The value in force, typed or derived, which is what the field shows.
    int effective;
    // The variable that records what the user typed; undefined means the value may be derived.
    int input;
    double factor; // shown value = factor x effective
    QuantityCode quantity;
    // True when the thickness fields must be redrawn too. The dimensions are redrawn in either
    // case.
    bool thicknesses;
};
// The factor is 2 for the pitch and 0.5 for the gap. Typing 140 into 2p sets the p input to 140 /
// 2 = 70; typing 5 into g/2 sets the g input to 5 / 0.5 = 10.
constexpr EditRow EditRows[] = {
    {ID_T_F, VRL_MS_t_f, VRL_MS_t_f_i, 1.0, QC_THICKNESS, true},
    {ID_T_FB, VRL_MS_t_fb, VRL_MS_t_fb_i, 1.0, QC_THICKNESS, true},
    {ID_T_W, VRL_MS_t_w, VRL_MS_t_w_i, 1.0, QC_THICKNESS, true},
    {ID_H_C, VRL_MS_h_c, VRL_MS_h_c_i, 1.0, QC_THICKNESS, true},
    {ID_H, VRL_MS_h, VRL_MS_h_i, 1.0, QC_THICKNESS, true},
    {ID_2P, VRL_MS_p, VRL_MS_p_i, 2.0, QC_THICKNESS, false},
    {ID_F1, VRL_MS_f1, VRL_MS_f1_i, 1.0, QC_THICKNESS, false},
    {ID_F2, VRL_MS_f2, VRL_MS_f2_i, 1.0, QC_THICKNESS, false},
    {ID_GAP, VRL_MS_g, VRL_MS_g_i, 0.5, QC_THICKNESS, false},
    {ID_THETA, VRL_MS_theta, VRL_MS_theta_i, 1.0, QC_PLAIN, false},
};

// Turns a changed field into an input and recomputes what depends on it. Emptying a field sets its
// input to undefined, which allows the value to be derived from the others again. A malformed
// entry leaves the laminate untouched.
void EditFieldLeft(kvDialog* dialog, const EditRow& row)
{
    const double value = DlgGetEditDouble(dialog, row.id, row.quantity, FieldReport::Report);
    if (value == -DBL_MAX)
        return;
    const double shown = Defined(Value(row.effective)) ? row.factor * Value(row.effective) : DBL_MAX;
    // Merely passing through a field must not make its value a typed input, so a text equal to the
    // shown value within 1e-8 is ignored. Without this, a derived value could become fixed and
    // then block the derivation.
    if (Defined(value) && Defined(shown) && std::fabs(value - shown) <= 1e-8)
        return;
    if (!Defined(value) && !Defined(shown))
        return;
    SetValue(row.input, Defined(value) ? value / row.factor : DBL_MAX);
    // Thicknesses are redrawn before the dimensions, since the V core equation reads the h, t_f
    // and t_fb this call has just updated.
    if (row.thicknesses)
        ShowMetalSandwichThicknesses(dialog);
    ShowMetalSandwichDimensions(dialog);
}

// The name of the laminate's own core ply before an OK, to be given back
// when the commit is refused.
void RestoreCorePlyName(Handle core, const std::string& name)
{
    if (core != nullptr && TextOf(VRP_Name, core) != name)
        SetItemStringVar(VRP_Name, core, name.c_str());
}

// Nothing but the core kind is stored until the name and the fields pass. Then the copy takes over
// the screen, the lay-up is built from it and the copy is committed against the stored laminate.
// If the build or the commit fails, the function returns with the working copy kept, so editing
// can go on.
void OkMetalSandwichDialog(kvDialog* dialog)
{
    if (!CheckObjectNameGiven(dialog) || !ValidateMetalSandwichDialog(dialog))
        return;
    StoreObjectName(IT_LAMINATE, dialog);
    ReadMetalSandwichDialog(dialog);
    Handle copy = Laminate();
    const std::string coreName = TextOf(VRL_MS_core, copy);
    // The core ply is looked up by its present name before the build. Afterwards the name may
    // differ, and the handle together with the saved string is what allows it to be put back.
    Handle core = coreName.empty() ? nullptr : FindChildItemByName(CurrentCase, IT_PLY, VRP_Name, coreName.c_str());
    const bool hadCore = core != nullptr;
    if (BuildMetalSandwichLayup() != 1)
        return;
    // The build may leave another item current, while the commit and the helpers here expect the
    // working copy.
    SetCurrentItem(copy);
    // Only a core ply that existed before the OK gets its old name back; one that was not there
    // has no earlier name to restore.
    if (CommitEditedObject(dialog, Editor.stored, copy) == 0 && hadCore) {
        RestoreCorePlyName(core, coreName);
        SetCurrentItem(copy);
    }
}

} // namespace

int HandleMetalSandwichDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        // Clears the lists and indices of the previous session before anything reads them.
        Editor = {};
        Editor.stored = GetCurrentItem(IT_LAMINATE);
        Handle copy = Editor.stored != nullptr ? CopyItem(Editor.stored) : nullptr;
        if (copy == nullptr) {
            AppMessage(dialog, "The object cannot be edited: no working copy of it can be made.");
            AppSetEndCode(dialog, DLG_CANCEL);
            break;
        }
        // From here on Laminate() yields the copy, so this has to precede the initialisation,
        // which already writes ply names and dimensions.
        SetCurrentItem(copy);
        InitMetalSandwichDialog(dialog);
        break;
    }
    case DLG_OK:
        OkMetalSandwichDialog(dialog);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL: {
        Handle copy = GetCurrentItem(IT_LAMINATE);
        // When no copy could be made, the current laminate is still the stored one, and this test
        // keeps it from being freed.
        if (Editor.stored != nullptr && copy != Editor.stored) {
            // The stored laminate becomes current before the copy is freed, so that the current
            // item does not refer to freed memory.
            SetCurrentItem(Editor.stored);
            FreeItem(copy);
        }
        AppSetEndCode(dialog, code);
        break;
    }
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_METALSANDWICH);
        break;
    case ID_UNITS:
        // The fields have to be read while their text still matches the old units. After OK in the
        // units dialog they are written again in the new ones.
        ReadMetalSandwichDialog(dialog);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            ShowMetalSandwichThicknesses(dialog);
            ShowMetalSandwichDimensions(dialog);
        }
        break;
    case ID_KEYWORDS:
        if (RunIdentDlg(dialog, IT_LAMINATE) == DLG_OK)
            InitIdentFields(dialog, IT_LAMINATE);
        break;
    case ID_NAME:
        // The name is stored when the field loses focus, not at each keystroke.
        if (value == EV_EDIT_FOCUS_OUT)
            StoreObjectName(IT_LAMINATE, dialog);
        break;
    case ID_COMMENT:
        if (AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_LAMINATE) == DLG_OK) {
            MarkItemChanged(IT_LAMINATE);
            ShowCommentMark(dialog);
        }
        break;
    case ID_SAME:
        // The state is toggled here and the check mark then set from it. Showing comes before
        // storing, so that with the option on all three combos already hold the top ply when their
        // indices are read back.
        Editor.sameMaterial = !Editor.sameMaterial;
        ShowMetalSandwichPlySelection(dialog);
        StoreMetalSandwichPlySelection(dialog);
        ShowMetalSandwichThicknesses(dialog);
        break;
    case ID_FACE:
    case ID_FACE_BOTTOM:
    case ID_WEB_PLY:
    case ID_FILLING:
        if (value == EV_COMBO_PICKED) {
            // The reverse order of the check box case: the pick exists only in the combo, so it
            // must be read before the selection is written to the combos again.
            StoreMetalSandwichPlySelection(dialog);
            ShowMetalSandwichPlySelection(dialog);
            ShowMetalSandwichThicknesses(dialog);
        }
        break;
    default:
        for (int kind = 0; kind < 5; ++kind)
            if (code == CoreRadios[kind] && value == EV_CLICKED) {
                // All five radios are set explicitly, because StoreCoreTypeFromRadios reads their
                // check marks right after and takes the last one it finds checked.
                for (int k = 0; k < 5; ++k)
                    AppSetCheck(dialog, CoreRadios[k], k == kind);
                ShowCorePicture(dialog, kind);
                StoreCoreTypeFromRadios(dialog);
                // Clears the inputs the new kind does not use before the dimensions are completed,
                // so that no leftover value enters the result.
                ShowCoreTypeAndClearUnused(dialog);
                ShowMetalSandwichDimensions(dialog);
            }
        // Each control id occurs once in EditRows, so one event updates at most one row; codes
        // without a row are ignored.
        if (value == EV_EDIT_FOCUS_OUT)
            for (const EditRow& row : EditRows)
                if (row.id == code)
                    EditFieldLeft(dialog, row);
        break;
    }
    return 0;
}

// The names in the first column are the keys of the dialogs, and the null row ends the table. The
// load dialog is registered here as well, although its controls are defined elsewhere.
const DialogTemplate MetalSandwichTemplates[] = {
    {"METALSANDWICHDLG", "Metal sandwich specification", MetalSandwichControls, 0},
    {"METALSWLOADDLG", "Metal sandwich point/line load", MetalSwLoadControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

void RegisterMetalSandwichDialogs()
{
    AppRegisterDialogTemplates(MetalSandwichTemplates);
}
