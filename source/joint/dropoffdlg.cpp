// The layer drop-off specification dialog LAYERDROPOFF: the laminate and its
// load, the layers marked as dropped, the resin layers with their thicknesses,
// the base surface and the transition length. Every input left rebuilds the
// case's drop-off item; OK checks the input and runs the chosen report macro,
// whose analyse.layerdropoff runs the analysis. Also the opener of the
// analysis menu and the folder's dialog registration.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The values double as the codes HandleLayerDropOffDlg switches on. The resin rows are addressed
// as ID_ADHESIVE1 + k and ID_THICKNESS1 + k with k from 0 to 2, so each group of three must stay
// consecutive and in the same row order.
enum DropOffControl : int {
    ID_LAMINATE = 206,
    ID_LOAD = 214,
    ID_LAYERS = 147,
    ID_TOGGLE = 618,
    ID_ADHESIVE1 = 612, // 613, 614 follow
    ID_THICKNESS1 = 615, // 616, 617 follow
    ID_ROW1_LABEL = 656,
    ID_T1_LABEL = 659,
    ID_T1_UNIT = 649,
    ID_ROW2_LABEL = 496,
    ID_T2_LABEL = 503,
    ID_T2_UNIT = 505,
    ID_ROW3_LABEL = 497,
    ID_T3_LABEL = 504,
    ID_T3_UNIT = 502,
    ID_TOP = 107,
    ID_BOTTOM = 108,
    ID_TRANSITION = 523,
    ID_LENGTH_UNIT = 337,
    ID_MACRO = 1137,
    ID_CLOSE = 149,
    ID_UNITS = 155,
    // A message the dialog sends to itself from RefreshLayerDropOffDlg. It leads to a rebuild that
    // is skipped when the inputs are unchanged.
    MSG_REBUILD = 1150,
};

constexpr int HELP_LAYER_DROPOFF = 168;
// One kind number ties the dialog together: it selects the macros offered, the prerequisites
// checked before a run and the opener registered in RegisterJointDialogs.
constexpr int KIND_LAYER_DROPOFF = 54;

// The literal ids 612 to 617 are the resin combos and thickness fields of the enum above and must
// change with it. The "mm" texts are first values that ShowUnitLabels overwrites with the labels
// of the chosen units.
const ControlTemplate DropOffControls[] = {
    {CT_LABEL, 639, nullptr, 10, 17, 60, 14, 0, "Laminate"},
    {CT_COMBOBOX, ID_LAMINATE, "DLG_CB_LAM", 78, 19, 261, 55, 0, nullptr},
    {CT_LABEL, 638, nullptr, 10, 41, 50, 10, 0, "Load"},
    {CT_COMBOBOX, ID_LOAD, "DLG_CB_LOAD", 78, 39, 261, 55, 0, nullptr},
    {CT_GROUPBOX, 494, nullptr, 10, 62, 61, 157, 0, "Lay-up"},
    {CT_LISTBOX, ID_LAYERS, "DLG_LAYERS", 15, 73, 50, 118, CS_MULTI, nullptr},
    {CT_PUSHBUTTON, ID_TOGGLE, "DLG_DROP", 14, 196, 53, 14, 0, "Drop/Insert"},
    {CT_GROUPBOX, 491, nullptr, 77, 63, 264, 60, 0, "Adhesive layer/resin"},
    {CT_LABEL, ID_ROW1_LABEL, nullptr, 79, 78, 120, 8, 0, "Original laminate top interface"},
    {CT_COMBOBOX, 612, "DLG_CB_ADH1", 201, 76, 78, 56, 0, nullptr},
    {CT_LABEL, ID_T1_LABEL, nullptr, 281, 79, 12, 8, 0, "t_1"},
    {CT_EDIT, 615, "DLG_T1", 295, 76, 27, 13, 0, nullptr},
    {CT_LABEL, ID_T1_UNIT, nullptr, 325, 78, 14, 8, 0, "mm"},
    {CT_LABEL, ID_ROW2_LABEL, nullptr, 79, 92, 120, 8, 0, "Original laminate base interface"},
    {CT_COMBOBOX, 613, "DLG_CB_ADH2", 201, 90, 78, 56, 0, nullptr},
    {CT_LABEL, ID_T2_LABEL, nullptr, 281, 93, 13, 8, 0, "t_2"},
    {CT_EDIT, 616, "DLG_T2", 295, 90, 27, 13, 0, nullptr},
    {CT_LABEL, ID_T2_UNIT, nullptr, 325, 92, 14, 8, 0, "mm"},
    {CT_LABEL, ID_ROW3_LABEL, nullptr, 79, 106, 120, 8, 0, "Modified laminate interface"},
    {CT_COMBOBOX, 614, "DLG_CB_ADH3", 201, 104, 78, 56, 0, nullptr},
    {CT_LABEL, ID_T3_LABEL, nullptr, 281, 108, 13, 8, 0, "t_3"},
    {CT_EDIT, 617, "DLG_T3", 295, 105, 27, 13, 0, nullptr},
    {CT_LABEL, ID_T3_UNIT, nullptr, 325, 107, 14, 8, 0, "mm"},
    {CT_GROUPBOX, 498, nullptr, 111, 133, 78, 39, 0, "Base surface"},
    {CT_RADIOBUTTON, ID_TOP, "DLG_RB_TOP", 114, 143, 39, 10, 0, "Top"},
    {CT_RADIOBUTTON, ID_BOTTOM, "DLG_RB_BOTTOM", 114, 156, 39, 10, 0, "Bottom"},
    {CT_GROUPBOX, 499, nullptr, 217, 134, 83, 38, 0, "Transition length"},
    {CT_EDIT, ID_TRANSITION, "DLG_TRANSITION", 225, 153, 32, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, nullptr, 260, 155, 20, 8, 0, "mm"},
    {CT_COMBOBOX, ID_MACRO, "DLG_RESULTMACRO", 94, 176, 229, 117, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 89, 196, 56, 14, 0, "OK"},
    {CT_PUSHBUTTON, ID_CLOSE, "DLG_CLOSE", 153, 196, 56, 14, 0, "Close"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 215, 196, 56, 14, 0, "Help"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 276, 196, 56, 14, 0, "Units..."},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate JointTemplates[] = {
    {"LAYERDROPOFF", "", DropOffControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// What the dialog restores when it opens again on the same laminate. Lengths
// in metres, DBL_MAX undefined; a first dropped layer of -1 is no drop.
struct LayerDropOffDlgState {
    // The inclusive row range of the drop, counted from 0. Marks of kept, dropped, dropped, kept
    // are stored as 1 and 2.
    int firstDropped = -1;
    int lastDropped = -1;
    int baseIsTop = 0;
    double transition = DBL_MAX;
    double thickness[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    // Positions in the Adhesives list, not handles, so they mean something only while that list
    // keeps its order.
    int adhesive[3] = {0, 0, 0};
    Handle laminate = nullptr;
    Handle loading = nullptr;
    // Lets RefreshLayerDropOffDlg compare Saved with LastRun. Undefined lengths are all DBL_MAX
    // and so compare equal.
    bool operator==(const LayerDropOffDlgState&) const = default;
};

// One mark per layer row, DROP_KEPT, DROP_DROPPED or DROP_CORE. The index is the row in the layer
// list, so Marks has to be set for the laminate before the rows are drawn.
std::vector<int> Marks;
// This list, Laminates and Loadings run parallel to the rows of their combo boxes, so a combo
// index is used directly as a position in the list. A message row such as "No applicable loads"
// has no entry here.
std::vector<Handle> Adhesives;
std::vector<Handle> Laminates;
std::vector<Handle> Loadings;
std::vector<int> Macros;
// Position in Macros. It is reset to 0 when the macro list changes, since the old number could
// then point at another macro.
int MacroChoice = 0;
// The laminate the marks belong to. At the next opening, Saved is restored only when the same
// laminate is chosen again, and the core block count for the controls is taken from it.
Handle LastLaminate = nullptr;
LayerDropOffDlgState Saved;
// A copy of Saved taken when a run starts; valid only while HaveLastRun is true.
LayerDropOffDlgState LastRun;
bool HaveLastRun = false;
// The inputs the drop-off item was last built from; a refresh with the same
// inputs builds nothing.
DropOffDlgInputs Built;
// False whenever Built does not describe the present drop-off item, which forces the next rebuild
// to build.
bool HaveBuilt = false;
kvDialog* OpenDialog = nullptr;

// Numbers are compared exactly. Two empty fields both read as DBL_MAX and count as equal, so an
// incomplete but unchanged specification does not trigger a build.
bool SameInputs(const DropOffDlgInputs& a, const DropOffDlgInputs& b)
{
    return a.laminate == b.laminate && a.marks == b.marks && std::equal(a.adhesives, a.adhesives + 3, b.adhesives) &&
           std::equal(a.thickness, a.thickness + 3, b.thickness) && a.transition == b.transition &&
           a.loading == b.loading && a.baseIsTop == b.baseIsTop;
}

// Null for an index outside the list. This covers a combo without a choice and one that shows only
// its message row, where index 0 meets an empty list.
Handle At(const std::vector<Handle>& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

// Reads the analysis selection and not the combo box. SetOnlySelected must therefore run before
// anything that draws or reads the laminate.
Handle SelectedLaminate()
{
    const Array* list = AnalysisSelection.laminates;
    return list != nullptr && list->count > 0 ? GetHandleArrayElem(list, 0) : nullptr;
}

// Leaves the list with the one item, or empty when the item is null. It takes the address of the
// list pointer because EnsureSelectionList works on the cell itself.
void SetOnlySelected(Array** cell, Handle item)
{
    Array* list = EnsureSelectionList(cell);
    if (list == nullptr)
        return;
    ClearArray(list);
    if (item != nullptr)
        SetHandleArrayElem(0, list, item);
}

int ThicknessField(int k)
{
    return ID_THICKNESS1 + k;
}

// A field's number, read as a plain decimal number in the display unit of
// the quantity, in SI; undefined when the field is empty or holds no number.
double FieldValue(kvDialog* dialog, int id, QuantityCode quantity)
{
    const std::optional<std::string> text = DlgGetEditText(dialog, id);
    if (!text)
        return DBL_MAX;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // Trailing blanks are accepted but no other text: "0.2 " reads as 0.2, while "0.2mm" stops at
    // the m and is undefined.
    while (end != nullptr && *end == ' ')
        ++end;
    // strtod also accepts words such as "inf" and "nan", which the finite test turns into
    // undefined.
    if (end == text->c_str() || *end != '\0' || !std::isfinite(value))
        return DBL_MAX;
    return ConvertFromUnit(quantity, value);
}

// As FieldValue; a text that is no number is reported as the field readers
// report it (-DBL_MAX).
double CheckedFieldValue(kvDialog* dialog, int id, QuantityCode quantity)
{
    // The first read is silent. Only a field that has text but gave no number is read again with
    // reporting on, so an empty field stays DBL_MAX without a message and the caller can word its
    // own.
    const double value = FieldValue(dialog, id, quantity);
    if (value == DBL_MAX && DlgGetEditText(dialog, id))
        return DlgGetEditDouble(dialog, id, quantity, FieldReport::Report) == -DBL_MAX ? -DBL_MAX : value;
    return value;
}

// An undefined value leaves the field untouched instead of clearing it, so text that could not be
// read stays as the user typed it.
void ShowField(kvDialog* dialog, int id, QuantityCode quantity, double value)
{
    if (value != DBL_MAX)
        DlgSetEditDouble(dialog, id, quantity, value);
}

int CoreBlocksOfLastLaminate()
{
    return LastLaminate != nullptr ? CoreBlockCount(LastLaminate) : 0;
}

// ---- the layer list ----

void UpdateLayerListMarks(kvDialog* dialog)
{
    // The rows are read back, cleared and inserted again with a new first character. The selection
    // is lost on the way, so a caller must read the selected rows before this.
    kvWidget* list = AppGetControl(dialog, ID_LAYERS);
    std::vector<std::string> rows = DlgGetListStrings(list);
    AppListBox_Clear(list);
    for (size_t k = 0; k < rows.size(); ++k) {
        // An empty row is replaced by eight blanks so that column 0 exists to be overwritten.
        std::string row = rows[k].empty() ? std::string(8, ' ') : rows[k];
        // A row beyond the end of Marks is shown as kept.
        const int mark = k < Marks.size() ? Marks[k] : DROP_KEPT;
        row[0] = mark == DROP_DROPPED ? '>' : mark == DROP_CORE ? '*' : ' ';
        AppListBox_Insert(row.c_str(), list, -1);
    }
}

// One row per stack layer, 8 characters: the mark in column 0, the angle
// without decimals ending in column 3 (a negative angle begins in column 1,
// 0 to 9 stand in column 3, 10 to 99 begin in column 2), a blank and the first
// letter of the ply code.
void FillLayerList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, ID_LAYERS);
    AppListBox_Clear(list);
    Handle laminate = SelectedLaminate();
    if (laminate == nullptr)
        return;
    // RebuildLaminateLayers is given no laminate, so the laminate is made current first. The
    // layers are then read from its rebuilt children.
    SetCurrentItem(laminate);
    RebuildLaminateLayers(1, 0);
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
        // Other children take no row, which keeps row k equal to the k-th layer and to Marks[k].
        if (layer->type != IT_LAYER)
            continue;
        // Adding 0.0 turns a negative zero into a plain zero, which would otherwise print as "-0".
        const double angle = GetItemDoubleVar(VRY_Ltheta, layer) + 0.0;
        const char* code = GetItemStringVar(VRY_LCode, layer);
        char printed[64];
        // An angle of 45 with code "C..." gives two blanks, 45, a blank and C, six characters in
        // all, which are then padded to 8. A missing or empty code leaves a blank in place of the
        // letter.
        std::snprintf(printed, sizeof printed, "%4.0f %c", angle,
                      code != nullptr && code != NullText && *code != '\0' ? *code : ' ');
        std::string row = printed;
        row.resize(8, ' ');
        AppListBox_Insert(row.c_str(), list, -1);
    }
    UpdateLayerListMarks(dialog);
}

// ---- resin layers, base surface and units ----

void ApplyAdhesiveChoice(kvDialog* dialog, int k)
{
    if (Adhesives.empty())
        return;
    // A ply with a defined thickness supplies the value and locks the field. A matrix material, or
    // a ply without a thickness, leaves the number to the user.
    Handle adhesive = At(Adhesives, DlgGetComboIndex(dialog, ID_ADHESIVE1 + k));
    const bool plyThickness =
        adhesive != nullptr && adhesive->type == IT_PLY && GetItemDoubleVar(VRP_t, adhesive) != DBL_MAX;
    if (plyThickness)
        DlgSetEditDouble(dialog, ThicknessField(k), QC_THICKNESS, GetItemDoubleVar(VRP_t, adhesive));
    DlgEnable(dialog, ThicknessField(k), !plyThickness);
    // The second and third resin rows count only for a drop of kind 2, so their fields stay locked
    // otherwise, whatever resin is chosen.
    if (k > 0 && DropOffKind(Marks) != 2)
        DlgEnable(dialog, ThicknessField(k), 0);
}

void SetBase(kvDialog* dialog, int top)
{
    AppSetCheck(dialog, ID_TOP, top);
    AppSetCheck(dialog, ID_BOTTOM, !top);
}

// The controls of the second and third resin rows and of the transition length, which are open
// only when DropOffKind gives 2. The first resin row is not among them because each kind of drop
// needs it.
constexpr int EmbeddedControls[] = {ID_T3_UNIT, ID_ROW2_LABEL, ID_ROW3_LABEL, ID_T2_LABEL, ID_T3_LABEL, ID_T2_UNIT,
                                    613, 614, 616, 617, ID_LENGTH_UNIT, ID_TRANSITION};

void UpdateDropOffControls(kvDialog* dialog)
{
    const int kind = DropOffKind(Marks);
    for (int id : EmbeddedControls)
        DlgEnable(dialog, id, kind == 2);
    const int cores = CoreBlocksOfLastLaminate();
    // The base surface is a free choice only for kind 2 when the core block count is neither 1 nor
    // 2. In the forced cases DropOffBaseIsTop decides and both buttons are locked; with no drop
    // they are locked too, but keep their state.
    const bool forced = kind == 1 || (kind == 2 && (cores == 1 || cores == 2));
    DlgEnable(dialog, ID_TOP, kind == 2 && !forced);
    DlgEnable(dialog, ID_BOTTOM, kind == 2 && !forced);
    if (forced)
        SetBase(dialog, DropOffBaseIsTop(Marks, cores, DlgIsChecked(dialog, ID_TOP)));
    // The loop above has just opened or closed the thickness fields by kind alone. Applying the
    // resin choice again locks those whose thickness comes from a ply.
    for (int k = 1; k < 3; ++k)
        ApplyAdhesiveChoice(dialog, k);
}

void ShowUnitLabels(kvDialog* dialog)
{
    const char* thickness = GetUnitLabel(QC_THICKNESS);
    for (int id : {ID_T1_UNIT, ID_T2_UNIT, ID_T3_UNIT})
        DlgSetLabelText(dialog, id, thickness != nullptr ? thickness : "");
    const char* length = GetUnitLabel(QC_LENGTH);
    DlgSetLabelText(dialog, ID_LENGTH_UNIT, length != nullptr ? length : "");
}

// The fields read in the old unit, the units dialog when asked, the labels
// and the fields in the new unit.
void RefreshDropOffUnits(kvDialog* dialog, int ask)
{
    // The values are held in SI across the units dialog. Reading them after the unit has changed
    // would take the old digits for numbers in the new unit.
    double thickness[3];
    for (int k = 0; k < 3; ++k)
        thickness[k] = FieldValue(dialog, ThicknessField(k), QC_THICKNESS);
    const double transition = FieldValue(dialog, ID_TRANSITION, QC_LENGTH);
    // FillDropOffLists passes 0 to refresh labels and fields without opening the units dialog.
    if (ask == 1)
        AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0);
    ShowUnitLabels(dialog);
    for (int k = 0; k < 3; ++k)
        ShowField(dialog, ThicknessField(k), QC_THICKNESS, thickness[k]);
    ShowField(dialog, ID_TRANSITION, QC_LENGTH, transition);
}

// ---- the lists ----

// A loading the drop-off takes: forces and moments or stresses, with an N_x or
// M_x and nothing else in either part.
bool IsLoadingApplicable(Handle loading)
{
    // Makes the tested loading current, a side effect the caller has to undo; FillDropOffLists
    // does so after its loop.
    SetCurrentItem(loading);
    const int type = GetItemIntVar(loading, VRD_Type);
    if (type != LOAD_FORCEM && type != LOAD_NORMALIZED)
        return false;
    // Undefined and zero both count as no load, so a component set to 0 does not rule a loading
    // out.
    auto definedNonZero = [](double value) { return value != DBL_MAX && value != 0.0; };
    bool loaded = false;
    for (Handle part = FirstChild(loading); part != nullptr; part = part->next) {
        if (part->type != IT_LOADPART)
            continue;
        const int which = GetItemIntVar(part, VRD_Part);
        // Parts other than the variable and the constant one are ignored and can neither qualify
        // nor disqualify the loading.
        if (which != LOAD_PART_VARIABLE && which != LOAD_PART_CONSTANT)
            continue;
        for (int var : {VRD_dz, VRD_f2, VRD_f3, VRD_h, VRD_m2, VRD_m3, VRD_mb, VRD_mt, VRD_tb, VRD_tt})
            if (definedNonZero(GetItemDoubleVar(var, part)))
                return false;
        // One part with a non-zero VRD_f1 or VRD_m1 is enough. The loop still goes on, because a
        // later part may hold a component that refuses the loading.
        loaded = loaded || definedNonZero(GetItemDoubleVar(VRD_f1, part)) ||
                 definedNonZero(GetItemDoubleVar(VRD_m1, part));
    }
    return loaded;
}

// The laminates offered: ordinary user laminates with at most one core block.
void FillLaminateCombo(kvDialog* dialog)
{
    Laminates.clear();
    kvWidget* combo = AppGetControl(dialog, ID_LAMINATE);
    AppCombo_Clear(combo);
    // The same test as offered in ChooseLaminate. If the two drift apart, the selected laminate
    // can be missing from the combo, which then shows row 0 while the analysis selection holds
    // another laminate.
    for (Handle laminate : GetItemsOfType(IT_LAMINATE))
        if (GetItemIntVar(laminate, VRL_Type) == 0 && GetItemIntVar(laminate, VRL_Role) == 0 &&
            CoreBlockCount(laminate) != 2) {
            Laminates.push_back(laminate);
            AppCombo_Insert(GetItemStringVar(VRL_Name, laminate), combo, -1);
        }
    // The message row is not added to Laminates, so picking it yields null and UpdateRunControls
    // still sees an empty list.
    if (Laminates.empty()) {
        AppCombo_Insert("No applicable laminates in the active case", combo, -1);
        AppCombo_SetIndex(combo, 0);
        return;
    }
    const auto chosen = std::find(Laminates.begin(), Laminates.end(), SelectedLaminate());
    AppCombo_SetIndex(combo, chosen != Laminates.end() ? static_cast<int>(chosen - Laminates.begin()) : 0);
}

void FillDropOffLists(kvDialog* dialog)
{
    Loadings.clear();
    kvWidget* loads = AppGetControl(dialog, ID_LOAD);
    AppCombo_Clear(loads);
    const Array* selected = AnalysisSelection.loadings;
    Handle first = selected != nullptr && selected->count > 0 ? GetHandleArrayElem(selected, 0) : nullptr;
    // Remembered here because IsLoadingApplicable makes each loading it tests the current one.
    Handle current = GetCurrentItem(IT_LOADING);
    for (Handle loading : GetItemsOfType(IT_LOADING))
        if (IsLoadingApplicable(loading)) {
            Loadings.push_back(loading);
            AppCombo_Insert(GetItemStringVar(VRD_Name, loading), loads, -1);
        }
    if (current != nullptr)
        SetCurrentItem(current);
    if (Loadings.empty())
        AppCombo_Insert("No applicable loads in the active case", loads, -1);
    // The first selected loading is preselected when it is applicable; otherwise row 0 is, which
    // is the message row when the list is empty.
    const auto chosen = std::find(Loadings.begin(), Loadings.end(), first);
    AppCombo_SetIndex(loads, chosen != Loadings.end() ? static_cast<int>(chosen - Loadings.begin()) : 0);
    FillLayerList(dialog);
    // Everything that depends on the kind of drop is closed here. The callers reopen what applies
    // through UpdateDropOffControls once the marks are final.
    for (int id : EmbeddedControls)
        DlgEnable(dialog, id, 0);
    DlgEnable(dialog, ID_TOP, 0);
    DlgEnable(dialog, ID_BOTTOM, 0);
    // Must be filled before ApplyAdhesiveChoice runs below, which does nothing while the list is
    // empty.
    Adhesives = DropOffAdhesiveCandidates();
    for (int k = 0; k < 3; ++k) {
        kvWidget* combo = AppGetControl(dialog, ID_ADHESIVE1 + k);
        AppCombo_Clear(combo);
        // The candidates mix plies and matrix materials, whose names are kept in different
        // variables.
        for (Handle adhesive : Adhesives)
            AppCombo_Insert(GetItemStringVar(adhesive->type == IT_PLY ? VRP_Name : VRMA_Name, adhesive), combo, -1);
    }
    const bool haveAdhesives = !Adhesives.empty();
    if (!haveAdhesives)
        AppMessage(dialog, "%s", "No adhesive plies or matrix materials in the active case.");
    for (int id : {ID_ROW1_LABEL, ID_T1_LABEL, ID_T1_UNIT, ID_ADHESIVE1, ID_THICKNESS1})
        DlgEnable(dialog, id, haveAdhesives);
    for (int k = 0; k < 3; ++k) {
        AppCombo_SetIndex(AppGetControl(dialog, ID_ADHESIVE1 + k), Saved.adhesive[k]);
        ApplyAdhesiveChoice(dialog, k);
    }
    RefreshDropOffUnits(dialog, 0);
}

// OK, the layer list and its button need a laminate, a load, a resin and a
// report macro.
void UpdateRunControls(kvDialog* dialog)
{
    // Tests the lists and not the combo boxes, since an empty list still shows a message row.
    const bool specifiable = !Laminates.empty() && !Loadings.empty();
    DlgEnable(dialog, ID_LAYERS, specifiable);
    DlgEnable(dialog, ID_TOGGLE, specifiable);
    DlgEnable(dialog, DLG_OK, specifiable && !Adhesives.empty() && !Macros.empty());
}

// ---- the state kept between openings ----

DropOffDlgInputs ReadInputs(kvDialog* dialog)
{
    DropOffDlgInputs in;
    // A combo that shows only its message row gives a null handle, and an unreadable field gives
    // DBL_MAX. The result may therefore be incomplete; CheckLayerDropOffSpec does the checking
    // before a run.
    in.laminate = SelectedLaminate();
    in.marks = Marks;
    for (int k = 0; k < 3; ++k) {
        in.adhesives[k] = At(Adhesives, DlgGetComboIndex(dialog, ID_ADHESIVE1 + k));
        in.thickness[k] = FieldValue(dialog, ThicknessField(k), QC_THICKNESS);
    }
    in.transition = FieldValue(dialog, ID_TRANSITION, QC_LENGTH);
    in.loading = At(Loadings, DlgGetComboIndex(dialog, ID_LOAD));
    in.baseIsTop = DlgIsChecked(dialog, ID_TOP);
    return in;
}

void SaveDropOffDlgState(kvDialog* dialog)
{
    // Without a drop-off item in the store, Saved keeps its earlier contents.
    if (GetItemsOfType(IT_LDROPOFF).empty()) {
        AppMessage(dialog, "%s", "Can not restore window state");
        return;
    }
    const auto first = std::find(Marks.begin(), Marks.end(), DROP_DROPPED);
    Saved.firstDropped = first != Marks.end() ? static_cast<int>(first - Marks.begin()) : -1;
    Saved.lastDropped = Saved.firstDropped;
    // Extends the range over the unbroken run after the first dropped row. With rows 1 and 2 of
    // four dropped, the last row moves from 1 to 2 and stops at the kept row 3.
    while (Saved.firstDropped >= 0 && Saved.lastDropped + 1 < static_cast<int>(Marks.size()) &&
           Marks[static_cast<size_t>(Saved.lastDropped + 1)] == DROP_DROPPED)
        ++Saved.lastDropped;
    Saved.baseIsTop = DlgIsChecked(dialog, ID_TOP);
    Saved.transition = FieldValue(dialog, ID_TRANSITION, QC_LENGTH);
    for (int k = 0; k < 3; ++k) {
        Saved.thickness[k] = FieldValue(dialog, ThicknessField(k), QC_THICKNESS);
        Saved.adhesive[k] = DlgGetComboIndex(dialog, ID_ADHESIVE1 + k);
    }
    Saved.laminate = At(Laminates, DlgGetComboIndex(dialog, ID_LAMINATE));
    Saved.loading = At(Loadings, DlgGetComboIndex(dialog, ID_LOAD));
}

// The saved drop comes back only onto kept layers and as a valid pattern.
void RestoreDropOffDlgState(kvDialog* dialog)
{
    // The drop is rebuilt on a copy, so a pattern that is no longer valid leaves the initial marks
    // in place.
    std::vector<int> marks = Marks;
    // A saved first row of -1 ends the loop at once. The size limit covers a laminate that has
    // fewer layers than when the state was saved.
    for (int k = Saved.firstDropped; k >= 0 && k <= Saved.lastDropped && k < static_cast<int>(marks.size()); ++k)
        if (marks[static_cast<size_t>(k)] == DROP_KEPT)
            marks[static_cast<size_t>(k)] = DROP_DROPPED;
    if (IsValidDropPattern(marks))
        Marks = marks;
    if (DropOffKind(Marks) == 2)
        ShowField(dialog, ID_TRANSITION, QC_LENGTH, Saved.transition);
    SetBase(dialog, Saved.baseIsTop);
    // The order matters: the saved thickness is shown first, then the resin is chosen and applied,
    // so a ply with its own thickness replaces the saved number.
    for (int k = 0; k < 3; ++k) {
        ShowField(dialog, ThicknessField(k), QC_THICKNESS, Saved.thickness[k]);
        AppCombo_SetIndex(AppGetControl(dialog, ID_ADHESIVE1 + k), Saved.adhesive[k]);
        ApplyAdhesiveChoice(dialog, k);
    }
}

// ---- refresh, build and run ----

void RefreshLayerDropOffDlg(kvDialog* dialog, int init)
{
    // The previous list is kept to tell whether the macros changed. The combo index is set again
    // only after a change or at opening, so a user's choice survives ordinary refreshes.
    const std::vector<int> previous = Macros;
    Macros.clear();
    // Skipped at opening, where InitLayerDropOffDlg has just created an empty item. The first
    // change or OK then builds it.
    if (init == 0)
        AppSendMessage(dialog, MSG_REBUILD, 0);
    kvWidget* combo = AppGetControl(dialog, ID_MACRO);
    FillMacroComboBox(combo, KIND_LAYER_DROPOFF, 1, Macros);
    if (Macros != previous || init != 0) {
        if (Macros != previous)
            MacroChoice = 0;
        if (Macros.empty()) {
            AppCombo_Clear(combo);
            AppCombo_Insert("No applicable macros", combo, -1);
            AppCombo_SetIndex(combo, 0);
        } else {
            AppCombo_SetIndex(combo, MacroChoice);
        }
    }
    // With one macro there is nothing to choose, and with none the combo shows only its message.
    DlgEnable(dialog, ID_MACRO, Macros.size() > 1);
    UpdateRunControls(dialog);
    // While the saved specification still equals that of the last run, the stored list of open
    // result windows is left alone.
    if (!HaveLastRun || !(Saved == LastRun))
        SaveOpenResultWindowList();
}

void RebuildDropOffItem(kvDialog* dialog, bool always)
{
    const DropOffDlgInputs inputs = ReadInputs(dialog);
    // OK passes always as true and builds in any case. The self-sent message passes false and
    // builds only when an input differs from Built.
    if (always || !HaveBuilt || !SameInputs(inputs, Built)) {
        BuildLayerDropOffItem(dialog, inputs);
        Built = inputs;
        HaveBuilt = true;
    }
    // Done even when nothing was built, so that Saved follows the dialog and can be copied to
    // LastRun by the run.
    SaveDropOffDlgState(dialog);
}

// Returns 0 so that the checks can hand the refusal straight back to their caller.
int Refuse(kvDialog* dialog, int id, const char* text)
{
    AppMessage(dialog, "%s", text);
    DlgSetFocus(dialog, id);
    return 0;
}

// 1 when the specification may run, else 0 after one message (the focus on
// the field it names).
int CheckLayerDropOffSpec(kvDialog* dialog)
{
    const int kind = DropOffKind(Marks);
    if (kind == 0)
        return AppMessage(dialog, "%s", "Drop-off must be specified"), 0;
    if (Adhesives.empty())
        return AppMessage(dialog, "%s", "No adhesive plies or matrix materials in this case"), 0;
    if (Loadings.empty())
        return AppMessage(dialog, "%s", "No loads applicable to layer drop-off in this case"), 0;
    // Kind 2 uses all three resin layers, other drops only the first.
    for (int k = 0; k < (kind == 2 ? 3 : 1); ++k) {
        const int id = ThicknessField(k);
        const double t = CheckedFieldValue(dialog, id, QC_THICKNESS);
        // -DBL_MAX means the field reader has already shown its message, so no second one follows.
        if (t == -DBL_MAX)
            return 0;
        if (t == DBL_MAX)
            return Refuse(dialog, id, "Thickness must be specified for adhesive layer");
        // Lengths are in metres: 1e-6 is 0.001 mm, so 0.0005 mm reads as 5e-7 and is refused.
        if (t < 1e-6)
            return Refuse(dialog, id, "The minimum adhesive layer thickness is 0.001 mm");
        // 0.002 is 2 mm. This is a note, not a refusal: a layer of 3 mm is reported and the check
        // continues.
        if (t > 0.002)
            AppMessage(dialog, "%s", "Note: Adhesive/resin layer is relatively thick for the analysis");
    }
    // Read for each kind of drop, so unreadable text stops the run even where the length is not
    // required. An empty field is refused only for kind 2.
    const double transition = DlgGetEditDouble(dialog, ID_TRANSITION, QC_LENGTH, FieldReport::Report);
    if (transition == -DBL_MAX)
        return 0;
    if (kind == 2 && transition == DBL_MAX)
        return Refuse(dialog, ID_TRANSITION, "Transition length must be specified");
    Handle laminate = SelectedLaminate();
    const double h = laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : DBL_MAX;
    // With h of 0.004 m the limit is 0.02 m, so a transition of 0.025 m is refused. The test is
    // skipped when either length is undefined.
    if (transition != DBL_MAX && h != DBL_MAX && transition > 5.0 * h)
        return Refuse(dialog, ID_TRANSITION, "Transition length must be < 5h");
    return 1;
}

void RunLayerDropOffReport(kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    const Array* values = AnalysisSelection.values;
    if (options != nullptr) {
        // The computed flag is cleared and the laminate angle takes the first value of the
        // analysis selection, or 0 when there is none.
        SetItemIntVar(VRG_IsComputed, 0, options);
        SetItemDoubleVar(values != nullptr && values->count > 0 ? GetDoubleArrayElem(values, 0) : 0.0, VRG_LamAngle,
                         options);
    }
    ClearCurrentItemTree(IT_LAMRES);
    {
        // The inner block limits the wait cursor to the preparation, so it is gone before the
        // macro runs and also on the early return.
        AppWaitCursor wait;
        Handle laminate = SelectedLaminate();
        if (laminate != nullptr) {
            SetCurrentItem(laminate);
            RebuildLaminateLayers(0, 0);
        }
        // A failed check leaves before the selection is saved and before LastRun is set, so the
        // attempt does not count as a run.
        if (CheckAnalysisPrerequisites(dialog, KIND_LAYER_DROPOFF) == 0)
            return;
    }
    // Saved before the macro and restored after it, so the dialog finds its own laminate and
    // loading selected again whatever the macro does to the selection.
    SaveAnalysisSelection();
    // Relies on RebuildDropOffItem having refreshed Saved just before, as the OK branch does.
    LastRun = Saved;
    HaveLastRun = true;
    RunChosenResultMacro(dialog, Macros, MacroChoice);
    RestoreAnalysisSelection();
}

// ---- opening, laminate change and toggling ----

// The laminate to analyse: the first selected one when it is offered, else
// the current laminate when it is, else the first offered (null without).
Handle ChooseLaminate()
{
    auto offered = [](Handle laminate) {
        return laminate != nullptr && GetItemIntVar(laminate, VRL_Type) == 0 &&
               GetItemIntVar(laminate, VRL_Role) == 0 && CoreBlockCount(laminate) != 2;
    };
    Handle current = GetCurrentItem(IT_LAMINATE);
    if (Handle selected = SelectedLaminate(); offered(selected))
        return selected;
    if (offered(current))
        return current;
    for (Handle laminate : GetItemsOfType(IT_LAMINATE))
        if (offered(laminate))
            return laminate;
    return nullptr;
}

void InitLayerDropOffDlg(kvDialog* dialog)
{
    // The layer rows are columns of characters.
    AppSetWidgetFont(AnyWidget(AppGetControl(dialog, ID_LAYERS)), "Monospace");
    // Items left from an earlier opening are removed and one new item is created with the current
    // case set. SaveDropOffDlgState needs that item to exist.
    DeleteStoreItemsOfType(IT_LDROPOFF);
    DeleteStoreItemsOfType(IT_DROPRES);
    if (Handle caseItem = GetCurrentItem(IT_CASE))
        SetCurrentItem(caseItem);
    CreateStoreItem(IT_LDROPOFF);
    // Built described an item that has just been deleted. Were the flag left true, unchanged
    // inputs would skip the build and leave the new item empty.
    HaveBuilt = false;
    SetBase(dialog, 0);
    Adhesives.clear();
    Handle laminate = ChooseLaminate();
    SetOnlySelected(&AnalysisSelection.laminates, laminate);
    const bool same = laminate != nullptr && laminate == LastLaminate;
    // For another laminate the resin choices start at row 0. The other saved values stay in Saved
    // but are not restored.
    if (!same)
        std::fill(Saved.adhesive, Saved.adhesive + 3, 0);
    // LastLaminate and Marks are set before the lists are filled, because the layer rows and the
    // resin fields are drawn from them.
    LastLaminate = laminate;
    Marks = InitialDropOffMarks(laminate);
    FillLaminateCombo(dialog);
    FillDropOffLists(dialog);
    // Comes after the lists are filled, since it sets combo indices. It can change Marks, which is
    // why the rows are marked again right after.
    if (same)
        RestoreDropOffDlgState(dialog);
    UpdateLayerListMarks(dialog);
    UpdateDropOffControls(dialog);
    RefreshLayerDropOffDlg(dialog, 1);
}

void ChangeDropOffLaminate(kvDialog* dialog)
{
    Handle laminate = At(Laminates, DlgGetComboIndex(dialog, ID_LAMINATE));
    if (laminate == nullptr)
        return;
    // The selection is changed first because FillDropOffLists draws the layers of the selected
    // laminate, not of the combo row.
    SetOnlySelected(&AnalysisSelection.laminates, laminate);
    SetBase(dialog, 0);
    LastLaminate = laminate;
    Marks = InitialDropOffMarks(laminate);
    FillDropOffLists(dialog);
    UpdateDropOffControls(dialog);
    RefreshLayerDropOffDlg(dialog, 0);
}

// Toggles the selected rows between kept and dropped. A refused row ends the
// toggle with its message and leaves every mark as it was.
void ToggleDropOffSelectedLayers(kvDialog* dialog)
{
    const std::vector<int> rows = AppListBox_GetSelectedRows(AppGetControl(dialog, ID_LAYERS));
    if (rows.empty()) {
        AppMessage(dialog, "%s", "Select layer(s) first");
        return;
    }
    // The toggles are made on a copy that replaces Marks only after the last row has passed.
    std::vector<int> marks = Marks;
    for (int row : rows) {
        // Rows without a mark are skipped without a message.
        if (row < 0 || row >= static_cast<int>(marks.size()))
            continue;
        int& mark = marks[static_cast<size_t>(row)];
        const char* refusal = nullptr;
        if (row == static_cast<int>(marks.size()) - 1)
            refusal = "Laminate bottom layer may not be dropped";
        else if (mark == DROP_CORE)
            refusal = "Cannot drop core layers";
        else {
            mark = mark == DROP_KEPT ? DROP_DROPPED : DROP_KEPT;
            // The pattern is tested after each toggled row, not once at the end. Dropping rows 1
            // and 2 together therefore needs row 1 alone to be valid as well.
            if (!IsValidDropPattern(marks))
                refusal = "Illegal selection";
        }
        if (refusal != nullptr) {
            AppMessage(dialog, "%s", refusal);
            return;
        }
    }
    Marks = marks;
}

void CloseLayerDropOffDlg(kvDialog* dialog, int code)
{
    CloseAnalysisSpecDialog(dialog, code, OpenDialog);
}

} // namespace

// Each branch returns 0. A changed input goes through RefreshLayerDropOffDlg, which sends
// MSG_REBUILD back here; that rebuilds the item if needed and saves the state. The controls must
// be brought up to date before the refresh, because the rebuild reads them.
int HandleLayerDropOffDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        OpenDialog = dialog;
        InitLayerDropOffDlg(dialog);
        return 0;
    case MSG_CLOSE:
        CloseLayerDropOffDlg(dialog, MSG_CLOSE);
        return 0;
    case ID_CLOSE:
        // The Close button forgets the laminate, so the next opening starts with fresh marks.
        // Closing by MSG_CLOSE keeps it, and the saved drop can come back.
        LastLaminate = nullptr;
        Marks.clear();
        Loadings.clear();
        CloseLayerDropOffDlg(dialog, DLG_CANCEL);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_LAYER_DROPOFF);
        return 0;
    case ID_UNITS:
        RefreshDropOffUnits(dialog, 1);
        return 0;
    case DLG_OK:
        // The item is built only from a checked specification, and the run follows on that fresh
        // item.
        if (CheckLayerDropOffSpec(dialog) == 1) {
            RebuildDropOffItem(dialog, true);
            RunLayerDropOffReport(dialog);
        }
        return 0;
    case ID_LAYERS:
        // Other events of the list, such as a change of selection, do nothing; a double click acts
        // like the Drop/Insert button.
        if (value != EV_DOUBLE_CLICK)
            return 0;
        [[fallthrough]];
    case ID_TOGGLE:
        ToggleDropOffSelectedLayers(dialog);
        // May force the base surface, which the refresh below then reads as an input.
        UpdateDropOffControls(dialog);
        UpdateLayerListMarks(dialog); // the rows are rewritten without selection
        RefreshLayerDropOffDlg(dialog, 0);
        return 0;
    case ID_LAMINATE:
        if (value == EV_COMBO_PICKED)
            ChangeDropOffLaminate(dialog);
        return 0;
    case ID_LOAD:
        if (value == EV_COMBO_PICKED)
            RefreshLayerDropOffDlg(dialog, 0);
        return 0;
    case ID_TOP:
    case ID_BOTTOM:
        SetBase(dialog, code == ID_TOP);
        RefreshLayerDropOffDlg(dialog, 0);
        return 0;
    case ID_TRANSITION:
    case ID_THICKNESS1:
    case ID_THICKNESS1 + 1:
    case ID_THICKNESS1 + 2:
        // Handled when the focus leaves the field, so a half-typed number does not cause a build.
        if (value == EV_EDIT_FOCUS_OUT)
            RefreshLayerDropOffDlg(dialog, 0);
        return 0;
    case ID_ADHESIVE1:
    case ID_ADHESIVE1 + 1:
    case ID_ADHESIVE1 + 2:
        if (value == EV_COMBO_PICKED) {
            // Puts the ply's thickness into the field before the refresh reads it.
            ApplyAdhesiveChoice(dialog, code - ID_ADHESIVE1);
            RefreshLayerDropOffDlg(dialog, 0);
        }
        return 0;
    case ID_MACRO:
        // The message row of an empty macro list is not taken as a choice.
        if (value == EV_COMBO_PICKED && !Macros.empty())
            MacroChoice = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case MSG_REBUILD:
        RebuildDropOffItem(dialog, false);
        return 0;
    default:
        return 0;
    }
}

kvDialog* LayerDropOffDialog()
{
    return OpenDialog;
}

int OpenLayerDropOffSpecDialog(int, kvWidget*, int)
{
    // The selected values, laminates and loads are collected before the dialog opens, because its
    // initialisation reads them from AnalysisSelection.
    ResetSpecValueList(0.0);
    CollectSelectedItems(IT_LAMINATE);
    CollectSelectedLoads(0);
    AppRegisterDialogTemplates(JointTemplates);
    AppOpenModelessDialog("LAYERDROPOFF", "Laminate layer drop-off - Analysis specification", HandleLayerDropOffDlg,
                          0);
    // OpenDialog is set while the dialog handles MSG_INIT, so a non-null pointer stands for
    // success.
    return OpenDialog != nullptr;
}

// Drops the handles, list positions and saved states together, since each refers to items or lists
// that the others also depend on. OpenDialog is not touched.
void ForgetLayerDropOffDlgState()
{
    Marks.clear();
    Adhesives.clear();
    Laminates.clear();
    Loadings.clear();
    Macros.clear();
    MacroChoice = 0;
    LastLaminate = nullptr;
    Saved = LayerDropOffDlgState();
    LastRun = LayerDropOffDlgState();
    HaveLastRun = false;
    Built = DropOffDlgInputs();
    HaveBuilt = false;
}

void RegisterJointDialogs()
{
    AppRegisterDialogTemplates(JointTemplates);
    AppRegisterDialogTemplates(JointLoadTemplates);
    RegisterBondedJointDialogs();
    // Connects the analysis kind to its opener, so the dialog can be opened by kind number.
    RegisterAnalysisSpecOpener(KIND_LAYER_DROPOFF, OpenLayerDropOffSpecDialog);
    RegisterMechJointDialogs();
}
