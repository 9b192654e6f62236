// The lay-out dialogs of the single lap, single strap, double lap, double
// strap and bonded doubler joints, the machinery every bonded joint lay-out
// shares (the laminate and adhesive candidates, the adhesive fields), and the
// working copy and data marks of the joint object dialogs.
#include "joint/layout_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cfloat>
#include <cstring>

namespace jointlayout {

// Runs the lay-out dialogs of the lap, strap and doubler joints on a copy of the current joint,
// and gives other dialogs the helpers to open, keep or drop such a copy. When a dialog starts, the
// handler picks the joint's kind, opens the copy, fills the candidate lists and combos, then
// selects the stored choices. The Store functions write the controls back into the copy, and OK or
// Cancel decides which of the two items survives. The candidate vectors are indexed by combo
// position, so they must be filled before a selection is shown or read.
std::vector<Handle> Laminates;
// Adhesive plies come first and matrix materials after them. The entries are handles to items of
// the case, not copies, so they are good only as long as those items exist.
std::vector<Handle> Adhesives;

// Turns the typed text into a stored value by multiplying it with the factor of the current unit:
// a typed 12.5 with a factor of 0.001 gives 0.0125. Reports nothing to the user, unlike
// CheckedField, so it suits storing half-finished input.
double ReadTypedField(kvDialog* dialog, int id, int quantity)
{
    const double value = TextToDouble(AppEdit_GetText(AppGetControl(dialog, id)).c_str());
    // The two markers must leave unscaled. DBL_MAX times 0.001 would no longer compare equal to
    // DBL_MAX, and a factor above 1 would overflow to infinity, so callers could not recognise an
    // empty or unreadable field.
    if (value == DBL_MAX || value == -DBL_MAX)
        return value;
    return value * GetUnitFactor(quantity);
}

// While a lay-out is open this is the working copy, because OpenWorkingCopy makes the copy
// current. The getters and setters below therefore reach the copy without being handed it.
Handle CurrentJoint()
{
    return GetCurrentItem(IT_JOINT);
}

// Folds three cases into an empty string, namely no current joint, a null pointer and the NullText
// marker, so that callers need only test for empty.
std::string JointText(int var)
{
    Handle joint = CurrentJoint();
    const char* text = joint != nullptr ? GetItemStringVar(var, joint) : nullptr;
    // NullText is recognised by its address, not by its characters.
    return text != nullptr && text != NullText ? text : "";
}

// Gives DBL_MAX without a joint, the same value that stands for an undefined number, so ShowField
// can take the result as it is.
double JointDouble(int var)
{
    Handle joint = CurrentJoint();
    return joint != nullptr ? GetItemDoubleVar(var, joint) : DBL_MAX;
}

void SetJointDouble(int var, double value)
{
    if (Handle joint = CurrentJoint())
        SetItemDoubleVar(value, var, joint);
}

// Leaves the original in `stored` and makes a copy of it the current item, so all later edits hit
// the copy. On false the dialog is already set to end with DLG_CANCEL and the caller must fill no
// controls. The caller owns the pair until KeepWorkingCopy or DropWorkingCopy settles it.
bool OpenWorkingCopy(kvDialog* dialog, int type, Handle& stored)
{
    stored = GetCurrentItem(type);
    Handle copy = stored != nullptr ? CopyItem(stored) : nullptr;
    if (copy == nullptr) {
        AppMessage(dialog, "The object cannot be edited: no working copy of it can be made.");
        AppSetEndCode(dialog, DLG_CANCEL);
        return false;
    }
    // Reached only with a valid copy. After a failure the original stays current, which
    // DropWorkingCopy detects by comparing the two handles.
    SetCurrentItem(copy);
    return true;
}

// Ends an edit without keeping it. It does nothing to the items when no edit is open or when the
// current item is the original itself, so it may also run after a failed OpenWorkingCopy.
void DropWorkingCopy(int type, Handle& stored)
{
    Handle copy = GetCurrentItem(type);
    if (stored != nullptr && copy != stored) {
        // The original becomes current again before the copy is freed, so the current item never
        // points to freed memory.
        SetCurrentItem(stored);
        FreeItem(copy);
    }
    stored = nullptr;
}

// Ends an edit in favour of the copy and closes the dialog with DLG_OK. The fields must have been
// stored in the copy before this call.
void KeepWorkingCopy(kvDialog* dialog, int type, Handle& stored)
{
    Handle copy = GetCurrentItem(type);
    if (stored != nullptr && stored != copy) {
        // An original with a parent is linked into the case, so the copy has to take its place
        // there. One without a parent is itself just a working copy of an outer dialog; it is
        // freed and the new copy simply stays current.
        if (stored->parent != nullptr && copy != nullptr)
            ReplaceItem(copy, stored);
        else
            FreeItem(stored);
    }
    // With the slot cleared, a later DropWorkingCopy finds nothing to undo and cannot free the
    // item just kept.
    stored = nullptr;
    AppSetEndCode(dialog, DLG_OK);
}

void SetDataMark(kvDialog* dialog, int id, bool hasData)
{
    DlgSetLabelText(dialog, id, GetTxiText(hasData ? TXI_GEN_DATAMARK_YES : TXI_GEN_DATAMARK_NO));
}

void ShowLayoutHeader(kvDialog* dialog, const char* picture)
{
    AppSetLabelBitmap(dialog, ID_PICTURE, picture);
    DlgSetLabelText(dialog, ID_NAME, JointText(VRJ_Name).c_str());
}

namespace {

// Picks the name variable by item type, since plies, matrices and laminates each keep their name
// under their own variable. Any type other than ply or matrix is read as a laminate, so pass only
// these three.
std::string ItemName(Handle item)
{
    const int var = item->type == IT_PLY ? VRP_Name : item->type == IT_MATRIX ? VRMA_Name : VRL_Name;
    const char* name = GetItemStringVar(var, item);
    return name != nullptr && name != NullText ? name : "";
}

} // namespace

// Collects the candidates and appends their names to the given combos. Call it once per opened
// dialog, before any selection: the vectors are cleared here, but the combos are not, so a second
// call would list the names twice and break the match between combo position and vector index.
void FillJointLayoutLists(kvDialog* dialog, const std::vector<int>& laminateCombos,
                          const std::vector<int>& adhesiveCombos, bool noSandwich)
{
    Laminates.clear();
    Adhesives.clear();
    // Plies qualify only with the physical type 5, while the matrix materials below are taken
    // without a test.
    for (Handle ply : GetItemsOfType(IT_PLY))
        if (GetItemIntVar(ply, VRP_Physical) == 5)
            Adhesives.push_back(ply);
    for (Handle matrix : GetItemsOfType(IT_MATRIX))
        Adhesives.push_back(matrix);
    const char* sandwich = GetTxiText(TXI_LAM_TYPE_SANDWICH);
    for (Handle laminate : GetItemsOfType(IT_LAMINATE)) {
        // Both the type and the role must be 0 for a laminate to be offered; either one being
        // different leaves it out.
        if (GetItemIntVar(laminate, VRL_Type) != 0 || GetItemIntVar(laminate, VRL_Role) != 0)
            continue;
        if (noSandwich) {
            const char* lamClass = GetItemStringVar(VRL_LaminateClass, laminate);
            // The class text is searched for the sandwich wording from the text table. The test
            // for an empty wording matters because strstr finds an empty string in every text,
            // which would drop each laminate that has a class.
            if (lamClass != nullptr && lamClass != NullText && sandwich != nullptr && *sandwich != '\0' &&
                std::strstr(lamClass, sandwich) != nullptr)
                continue;
        }
        Laminates.push_back(laminate);
    }
    // Every combo gets its names in vector order, so position 2 in a combo is element 2 of the
    // vector. A sorted combo would break this.
    for (int id : adhesiveCombos)
        for (Handle adhesive : Adhesives)
            AppCombo_Insert(ItemName(adhesive).c_str(), AppGetControl(dialog, id), -1);
    for (int id : laminateCombos)
        for (Handle laminate : Laminates)
            AppCombo_Insert(ItemName(laminate).c_str(), AppGetControl(dialog, id), -1);
}

// Returns an empty name when nothing is selected, which StoreJointLaminates takes as a sign to
// leave the stored name alone.
std::string ChosenLaminateName(kvDialog* dialog, int combo)
{
    const int index = DlgGetComboIndex(dialog, combo);
    if (index < 0 || index >= static_cast<int>(Laminates.size()))
        return "";
    return ItemName(Laminates[static_cast<size_t>(index)]);
}

// Reads the thickness from the laminate item itself rather than from a control, and gives DBL_MAX
// when nothing valid is selected.
double ChosenLaminateThickness(kvDialog* dialog, int combo)
{
    const int index = DlgGetComboIndex(dialog, combo);
    if (index < 0 || index >= static_cast<int>(Laminates.size()))
        return DBL_MAX;
    return GetItemDoubleVar(VRL_h, Laminates[static_cast<size_t>(index)]);
}

// Finds the first laminate of that name, so with duplicate names the earlier one is selected. An
// empty name yields -1 and is never matched to an unnamed laminate.
int LaminateIndex(const std::string& name)
{
    for (size_t i = 0; i < Laminates.size(); ++i)
        if (!name.empty() && ItemName(Laminates[i]) == name)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Ties the controls of one adhesive layer to the joint variables that keep its name and thickness,
// so that the show and store loops can treat both layers alike.
struct AdhesiveLayer {
    int combo;
    int field;
    int unitLabel;
    int nameVar;
    int thicknessVar;
};
// Holds two layers, so the `layers` argument of ShowJointAdhesive and StoreJointAdhesive must not
// exceed 2.
constexpr AdhesiveLayer AdhesiveLayers[2] = {{ID_ADH1, ID_TA1, ID_TA1_UNIT, VRJ_Adh1, VRJ_Adh1Ta},
                                             {ID_ADH2, ID_TA2, ID_TA2_UNIT, VRJ_Adh2, VRJ_Adh2Ta}};

} // namespace

// Both markers are passed on as DBL_MAX, so an unreadable entry that was stored as -DBL_MAX is
// never printed as a huge negative number.
void ShowField(kvDialog* dialog, int id, int quantity, double value)
{
    DlgSetEditDouble(dialog, id, static_cast<QuantityCode>(quantity), value == -DBL_MAX ? DBL_MAX : value);
}

void ShowUnit(kvDialog* dialog, int id, int quantity)
{
    const char* unit = GetUnitLabel(quantity);
    DlgSetLabelText(dialog, id, unit != nullptr ? unit : "");
}

// Selects each layer's stored adhesive by name and fills its thickness field. It reads from the
// joint, not from the combo, so a fresh choice must be stored before this is called.
void ShowJointAdhesive(kvDialog* dialog, int layers)
{
    for (int k = 0; k < layers; ++k) {
        const AdhesiveLayer& layer = AdhesiveLayers[k];
        // Without a match the first candidate is selected, and -1 means no selection when there
        // are no candidates at all.
        int chosen = Adhesives.empty() ? -1 : 0;
        const std::string name = JointText(layer.nameVar);
        if (!name.empty())
            for (size_t i = 0; i < Adhesives.size(); ++i)
                if (ItemName(Adhesives[i]) == name) {
                    chosen = static_cast<int>(i);
                    if (layers == 1)
                        break;
                }
        AppCombo_SetIndex(AppGetControl(dialog, layer.combo), chosen);
        Handle adhesive = chosen >= 0 ? Adhesives[static_cast<size_t>(chosen)] : nullptr;
        // Only a ply brings a thickness of its own. A matrix material, or a ply whose thickness is
        // undefined, leaves DBL_MAX here and so leads to the editable field below.
        const double plyThickness =
            adhesive != nullptr && adhesive->type == IT_PLY ? GetItemDoubleVar(VRP_t, adhesive) : DBL_MAX;
        if (plyThickness != DBL_MAX) {
            // The ply's thickness is shown but locked, because it belongs to the ply.
            // StoreJointAdhesive still reads it from the field, so the joint receives the same
            // number.
            DlgEnable(dialog, layer.field, 0);
            ShowField(dialog, layer.field, QC_THICKNESS, plyThickness);
        } else {
            DlgEnable(dialog, layer.field, 1);
            ShowField(dialog, layer.field, QC_THICKNESS, JointDouble(layer.thicknessVar));
        }
        ShowUnit(dialog, layer.unitLabel, QC_THICKNESS);
    }
}

// Writes the chosen names first and the thicknesses second. Without a valid selection a name stays
// as it was, whereas the thickness is always overwritten, also with DBL_MAX or -DBL_MAX when the
// field is empty or unreadable.
void StoreJointAdhesive(kvDialog* dialog, int layers)
{
    Handle joint = CurrentJoint();
    if (joint == nullptr)
        return;
    for (int k = 0; k < layers; ++k) {
        const int index = DlgGetComboIndex(dialog, AdhesiveLayers[k].combo);
        if (index >= 0 && index < static_cast<int>(Adhesives.size()))
            SetItemStringVar(AdhesiveLayers[k].nameVar, joint, ItemName(Adhesives[static_cast<size_t>(index)]).c_str());
    }
    for (int k = 0; k < layers; ++k)
        SetItemDoubleVar(ReadTypedField(dialog, AdhesiveLayers[k].field, QC_THICKNESS), AdhesiveLayers[k].thicknessVar,
                         joint);
}

// Returns 1 when there is at least one laminate and one adhesive, else shows a message and returns
// 0. It runs before the field checks because no input could complete the joint without candidates.
int CheckLayoutCandidates(kvDialog* dialog)
{
    if (Laminates.empty())
        return AppMessage(dialog, "%s", "No laminates in the active case"), 0;
    if (Adhesives.empty())
        return AppMessage(dialog, "%s", "No adhesive plies or matrix materials in the active case"), 0;
    return 1;
}

// Reads one required number. An empty field gives the caller's message, if there is one;
// unreadable text gets no message here, as the reading call is already asked to report. In both
// cases the focus moves to the field and the result is false, with the marker left in `value`.
bool CheckedField(kvDialog* dialog, int id, int quantity, const char* emptyText, double& value)
{
    value = DlgGetEditDouble(dialog, id, static_cast<QuantityCode>(quantity), FieldReport::Report);
    if (value == DBL_MAX && emptyText != nullptr)
        AppMessage(dialog, "%s", emptyText);
    if (value == DBL_MAX || value == -DBL_MAX) {
        DlgSetFocus(dialog, id);
        return false;
    }
    return true;
}

} // namespace jointlayout

using namespace jointlayout;

namespace {

// One lay-out of this file, chosen by the joint type it is opened for.
struct LapLayoutKind {
    int jointType;
    const char* picture;
    int laminates; // 2 or 3
    int adhesives; // 1 or 2
};

// One row per joint type. The counts decide which controls are touched, so a row with 3 laminates
// and 2 adhesives needs a template that has ID_LAM3, ID_ADH2 and ID_TA2. The first row also serves
// as the fallback.
const LapLayoutKind LapLayoutKinds[] = {
    {JT_SINGLELAP, "SL-joint.bmp", 2, 1},   {JT_SINGLESTRAP, "SS-joint.bmp", 2, 1},
    {JT_DOUBLELAP, "DL-joint.bmp", 3, 2},   {JT_DOUBLESTRAP, "DS-joint.bmp", 3, 2},
    {JT_BONDEDDOUBLER, "BD-joint.bmp", 2, 1},
};

// The kind of the open lay-out, taken from the joint at message 4.
const LapLayoutKind* OpenKind = &LapLayoutKinds[0];

// An unknown type, or no joint at all, falls back to the single lap row. The result refers to the
// static table, so the handler may keep its address.
const LapLayoutKind& KindOfJoint()
{
    Handle joint = CurrentJoint();
    const int type = joint != nullptr ? GetItemIntVar(joint, VRJ_Type) : 0;
    for (const LapLayoutKind& kind : LapLayoutKinds)
        if (kind.jointType == type)
            return kind;
    return LapLayoutKinds[0];
}

// The order of the ids matters: position k in this list belongs to LaminateVars[k].
std::vector<int> LaminateCombos(const LapLayoutKind& kind)
{
    return kind.laminates == 3 ? std::vector<int>{ID_LAM1, ID_LAM2, ID_LAM3} : std::vector<int>{ID_LAM1, ID_LAM2};
}

std::vector<int> AdhesiveCombos(const LapLayoutKind& kind)
{
    return kind.adhesives == 2 ? std::vector<int>{ID_ADH1, ID_ADH2} : std::vector<int>{ID_ADH1};
}

constexpr int LaminateVars[3] = {VRJ_Lam1, VRJ_Lam2, VRJ_Lam3};

// A stored name that is no longer among the candidates shows the first laminate instead, and OK
// then stores that one.
void SelectJointLaminates(kvDialog* dialog, const LapLayoutKind& kind)
{
    const std::vector<int> combos = LaminateCombos(kind);
    for (size_t k = 0; k < combos.size(); ++k) {
        const int index = LaminateIndex(JointText(LaminateVars[k]));
        AppCombo_SetIndex(AppGetControl(dialog, combos[k]), index >= 0 ? index : 0);
    }
}

void ShowJointLength(kvDialog* dialog)
{
    ShowField(dialog, ID_LENGTH, QC_LENGTH, JointDouble(VRJ_Length));
    ShowUnit(dialog, ID_LENGTH_UNIT, QC_LENGTH);
}

void StoreJointLength(kvDialog* dialog)
{
    SetJointDouble(VRJ_Length, ReadTypedField(dialog, ID_LENGTH, QC_LENGTH));
}

// The laminate names, the adhesives and the length into the working copy.
void StoreJointLaminates(kvDialog* dialog, const LapLayoutKind& kind)
{
    // Called on OK after the checks, but also unchecked before the units dialog opens. Incomplete
    // input may therefore sit in the working copy for a while, which is harmless to the original
    // because Cancel discards the copy.
    Handle joint = CurrentJoint();
    const std::vector<int> combos = LaminateCombos(kind);
    for (size_t k = 0; joint != nullptr && k < combos.size(); ++k) {
        const std::string name = ChosenLaminateName(dialog, combos[k]);
        if (!name.empty())
            SetItemStringVar(LaminateVars[k], joint, name.c_str());
    }
    StoreJointAdhesive(dialog, kind.adhesives);
    StoreJointLength(dialog);
}

// Stops at the first problem so that the user gets one message at a time. The values read are
// thrown away; StoreJointLaminates reads the fields again.
int CheckJointLayout(kvDialog* dialog, const LapLayoutKind& kind)
{
    if (CheckLayoutCandidates(dialog) == 0)
        return 0;
    double value = 0.0;
    if (!CheckedField(dialog, ID_LENGTH, QC_LENGTH, "Dimensions must be specified", value))
        return 0;
    if (!CheckedField(dialog, ID_TA1, QC_THICKNESS, "Value must be specified", value))
        return 0;
    // The second thickness is checked only for kinds with two adhesives, as the other templates
    // have no such field.
    if (kind.adhesives == 2 && !CheckedField(dialog, ID_TA2, QC_THICKNESS, "Value must be specified", value))
        return 0;
    return 1;
}

// The joint the lay-out dialog replaces on OK (the object dialog's copy).
Handle StoredJoint = nullptr;


// The name, picture and "xx" unit texts are placeholders which the handler replaces at start. The
// CT_END row closes the table and must stay last.
const ControlTemplate SLLayoutControls[] = {
    {CT_LABEL, 492, nullptr, 7, 7, 46, 8, 0, "Bonded joint:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 60, 7, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 43, 26, 185, 62, 0, ""},
    {CT_LABEL, 620, "DLG_TXT", 13, 108, 41, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAM1, "DLG_CB_LAM1", 63, 106, 128, 103, 0, nullptr},
    {CT_LABEL, 621, "DLG_TXT2", 13, 122, 43, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAM2, "DLG_CB_LAM2", 63, 121, 128, 96, 0, nullptr},
    {CT_LABEL, 623, "DLG_TXT3", 13, 138, 47, 8, 0, "Adhesive"},
    {CT_COMBOBOX, ID_ADH1, "DLG_CB_ADH", 63, 136, 128, 87, 0, nullptr},
    {CT_LABEL, 686, "DLG_TXT10", 197, 138, 11, 8, 0, "t_a"},
    {CT_EDIT, ID_TA1, "DLG_EB_TA", 215, 136, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA1_UNIT, "DLG_U_ADH", 246, 138, 17, 8, 0, "xx"},
    {CT_GROUPBOX, 491, nullptr, 44, 162, 182, 46, 0, "Joint length"},
    {CT_LABEL, 687, "DLG_TXT11", 57, 178, 8, 8, 0, "L"},
    {CT_EDIT, ID_LENGTH, "DLG_EB_L", 75, 176, 24, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, "DLG_U_L", 105, 178, 19, 8, 0, "xx"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 41, 218, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 97, 218, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 141, 218, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 185, 218, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The length is labelled 2L here. The entry goes to VRJ_Length without halving, so typing 50 for
// 2L stores the whole 50, converted only for its unit.
const ControlTemplate SSLayoutControls[] = {
    {CT_LABEL, 492, nullptr, 7, 7, 46, 8, 0, "Bonded joint:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 60, 7, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 44, 25, 169, 63, 0, ""},
    {CT_LABEL, 620, "DLG_TXT", 7, 99, 41, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAM1, "DLG_CB_LAM1", 57, 97, 128, 103, 0, nullptr},
    {CT_LABEL, 621, "DLG_TXT2", 7, 114, 43, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAM2, "DLG_CB_LAM2", 57, 113, 128, 96, 0, nullptr},
    {CT_LABEL, 623, "DLG_TXT3", 7, 129, 47, 8, 0, "Adhesive"},
    {CT_COMBOBOX, ID_ADH1, "DLG_CB_ADH", 57, 127, 128, 87, 0, nullptr},
    {CT_LABEL, 686, "DLG_TXT10", 191, 129, 11, 8, 0, "t_a"},
    {CT_EDIT, ID_TA1, "DLG_EB_TA", 205, 126, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA1_UNIT, "DLG_U_ADH", 235, 129, 11, 8, 0, "xx"},
    {CT_GROUPBOX, 491, nullptr, 36, 154, 177, 46, 0, "Joint length"},
    {CT_LABEL, 687, "DLG_TXT11", 49, 169, 12, 8, 0, "2L"},
    {CT_EDIT, ID_LENGTH, "DLG_EB_L", 67, 167, 24, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, "DLG_U_L", 97, 169, 19, 8, 0, "xx"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 33, 214, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 81, 214, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 127, 214, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 173, 214, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// Adds the third laminate and the second adhesive with its thickness and unit, matching the counts
// 3 and 2 of the double lap row.
const ControlTemplate DLLayoutControls[] = {
    {CT_LABEL, 492, nullptr, 7, 7, 46, 8, 0, "Bonded joint:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 60, 7, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 38, 23, 182, 72, 0, ""},
    {CT_LABEL, 620, "DLG_TXT", 7, 106, 41, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAM1, "DLG_CB_LAM1", 57, 104, 128, 103, 0, nullptr},
    {CT_LABEL, 621, "DLG_TXT2", 7, 120, 43, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAM2, "DLG_CB_LAM2", 57, 119, 128, 96, 0, nullptr},
    {CT_LABEL, 832, "DLG_TXT20", 7, 135, 43, 8, 0, "Laminate 3"},
    {CT_COMBOBOX, ID_LAM3, "DLG_CB_LAM3", 57, 133, 128, 96, 0, nullptr},
    {CT_LABEL, 623, "DLG_TXT3", 7, 151, 47, 8, 0, "Adhesive 1"},
    {CT_COMBOBOX, ID_ADH1, "DLG_CB_ADH", 57, 149, 128, 87, 0, nullptr},
    {CT_LABEL, 686, "DLG_TXT10", 191, 151, 15, 8, 0, "t_a1"},
    {CT_EDIT, ID_TA1, "DLG_EB_TA", 209, 147, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA1_UNIT, "DLG_U_ADH", 239, 151, 17, 8, 0, "xx"},
    {CT_LABEL, 809, "DLG_TXT15", 7, 167, 47, 8, 0, "Adhesive 2"},
    {CT_COMBOBOX, ID_ADH2, "DLG_CB_ADH2", 57, 163, 128, 87, 0, nullptr},
    {CT_LABEL, 688, "DLG_TXT12", 191, 167, 15, 8, 0, "t_a2"},
    {CT_EDIT, ID_TA2, "DLG_EB_TA2", 209, 163, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA2_UNIT, "DLG_U_ADH2", 239, 167, 17, 8, 0, "xx"},
    {CT_GROUPBOX, 491, nullptr, 32, 184, 184, 46, 0, "Joint length"},
    {CT_LABEL, 687, "DLG_TXT11", 46, 200, 8, 8, 0, "L"},
    {CT_EDIT, ID_LENGTH, "DLG_EB_L", 64, 197, 24, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, "DLG_U_L", 94, 200, 19, 8, 0, "xx"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 32, 240, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 86, 240, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 132, 240, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 178, 240, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// Carries the same set of input controls as the double lap table, but labels the length 2L.
const ControlTemplate DSLayoutControls[] = {
    {CT_LABEL, 492, nullptr, 7, 7, 46, 8, 0, "Bonded joint:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 60, 7, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 44, 24, 167, 72, 0, ""},
    {CT_LABEL, 620, "DLG_TXT", 7, 108, 41, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAM1, "DLG_CB_LAM1", 57, 106, 128, 103, 0, nullptr},
    {CT_LABEL, 621, "DLG_TXT2", 7, 124, 43, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAM2, "DLG_CB_LAM2", 57, 121, 128, 96, 0, nullptr},
    {CT_LABEL, 808, "DLG_TXT16", 7, 138, 43, 8, 0, "Laminate 3"},
    {CT_COMBOBOX, ID_LAM3, "DLG_CB_LAM3", 57, 135, 128, 96, 0, nullptr},
    {CT_LABEL, 623, "DLG_TXT3", 7, 151, 47, 8, 0, "Adhesive 1"},
    {CT_COMBOBOX, ID_ADH1, "DLG_CB_ADH", 57, 149, 128, 87, 0, nullptr},
    {CT_LABEL, 686, "DLG_TXT10", 187, 151, 15, 8, 0, "t_a1"},
    {CT_EDIT, ID_TA1, "DLG_EB_TA", 205, 149, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA1_UNIT, "DLG_U_ADH", 236, 151, 17, 8, 0, "xx"},
    {CT_LABEL, 809, "DLG_TXT15", 7, 167, 47, 8, 0, "Adhesive 2"},
    {CT_COMBOBOX, ID_ADH2, "DLG_CB_ADH2", 57, 164, 128, 87, 0, nullptr},
    {CT_LABEL, 688, "DLG_TXT12", 187, 167, 15, 8, 0, "t_a2"},
    {CT_EDIT, ID_TA2, "DLG_EB_TA2", 205, 164, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA2_UNIT, "DLG_U_ADH2", 236, 167, 17, 8, 0, "xx"},
    {CT_GROUPBOX, 491, nullptr, 28, 185, 183, 46, 0, "Joint length"},
    {CT_LABEL, 687, "DLG_TXT11", 41, 200, 8, 8, 0, "2L"},
    {CT_EDIT, ID_LENGTH, "DLG_EB_L", 59, 199, 24, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, "DLG_U_L", 89, 200, 19, 8, 0, "xx"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 27, 247, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 79, 247, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 125, 247, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 171, 247, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// Has the two laminates and single adhesive of the lap and strap tables, with the length labelled
// 2L.
const ControlTemplate BDLayoutControls[] = {
    {CT_LABEL, 492, nullptr, 7, 7, 46, 8, 0, "Bonded joint:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 60, 7, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 51, 23, 164, 62, 0, ""},
    {CT_LABEL, 620, "DLG_TXT", 7, 96, 41, 8, 0, "Laminate 1"},
    {CT_COMBOBOX, ID_LAM1, "DLG_CB_LAM1", 57, 94, 128, 103, 0, nullptr},
    {CT_LABEL, 621, "DLG_TXT2", 7, 111, 43, 8, 0, "Laminate 2"},
    {CT_COMBOBOX, ID_LAM2, "DLG_CB_LAM2", 57, 110, 128, 96, 0, nullptr},
    {CT_LABEL, 623, "DLG_TXT3", 7, 126, 47, 8, 0, "Adhesive"},
    {CT_COMBOBOX, ID_ADH1, "DLG_CB_ADH", 57, 124, 128, 87, 0, nullptr},
    {CT_LABEL, 686, "DLG_TXT10", 195, 127, 11, 8, 0, "t_a"},
    {CT_EDIT, ID_TA1, "DLG_EB_TA", 213, 126, 24, 12, 0, nullptr},
    {CT_LABEL, ID_TA1_UNIT, "DLG_U_ADH", 242, 128, 19, 8, 0, "xx"},
    {CT_GROUPBOX, 491, nullptr, 37, 151, 192, 42, 0, "Joint length"},
    {CT_LABEL, 687, "DLG_TXT11", 51, 166, 8, 8, 0, "2L"},
    {CT_EDIT, ID_LENGTH, "DLG_EB_L", 69, 164, 24, 12, 0, nullptr},
    {CT_LABEL, ID_LENGTH_UNIT, "DLG_U_L", 99, 166, 19, 8, 0, "xx"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 39, 203, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 95, 203, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 141, 203, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 187, 203, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};


} // namespace

// The template opened has to match the type of the current joint, since the handler chooses its
// controls from the joint and not from the template. The row of null pointers ends the list.
const DialogTemplate LapLayoutTemplates[] = {
    {"JOINTSLLAYOUTDLG", "Lay-out - single lap joint", SLLayoutControls, 0},
    {"JOINTSSLAYOUTDLG", "Lay-out - Single strap joint", SSLayoutControls, 0},
    {"JOINTDLLAYOUTDLG", "Lay-out - Double lap joint", DLLayoutControls, 0},
    {"JOINTDSLAYOUTDLG", "Lay-out - Double strap joint", DSLayoutControls, 0},
    {"JOINTBDLAYOUTDLG", "Lay-out - Bonded doubler joint", BDLayoutControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Serves all five lay-outs. Each message works on the kind fixed at start, and only OK lets the
// copy replace the original.
int HandleJointLayoutDlg(kvDialog* dialog, int code, intptr_t value)
{
    // Must happen before the reference below is taken, otherwise the start would still use the
    // kind of the lay-out opened before.
    if (code == MSG_INIT)
        OpenKind = &KindOfJoint();
    const LapLayoutKind& kind = *OpenKind;
    switch (code) {
    case MSG_INIT:
        if (!OpenWorkingCopy(dialog, IT_JOINT, StoredJoint))
            return 0;
        ShowLayoutHeader(dialog, kind.picture);
        // The combos must have their entries before the next two calls can select any of them.
        FillJointLayoutLists(dialog, LaminateCombos(kind), AdhesiveCombos(kind), false);
        SelectJointLaminates(dialog, kind);
        ShowJointAdhesive(dialog, kind.adhesives);
        ShowJointLength(dialog);
        return 0;
    case DLG_OK:
        // A failed check leaves the dialog open with the input untouched, as no end code is set.
        if (CheckJointLayout(dialog, kind)) {
            StoreJointLaminates(dialog, kind);
            KeepWorkingCopy(dialog, IT_JOINT, StoredJoint);
        }
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        DropWorkingCopy(IT_JOINT, StoredJoint);
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_JOINT_LAYOUT);
        return 0;
    case ID_UNITS:
        // The typed numbers are stored with the old unit factors before the units can change.
        // Afterwards the same values are shown with the new ones: 0.0125 that read as 12.5 mm then
        // reads as 1.25 cm.
        StoreJointLaminates(dialog, kind);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            ShowJointAdhesive(dialog, kind.adhesives);
            ShowJointLength(dialog);
        }
        return 0;
    case ID_ADH1:
    case ID_ADH2:
        if (value == EV_COMBO_PICKED) {
            // Storing comes first because the redisplay looks up the adhesive by the name in the
            // joint; in the other order the combo would jump back to the previous choice. Going
            // from a ply to a matrix, the ply's thickness thereby stays as the starting value.
            StoreJointAdhesive(dialog, kind.adhesives);
            ShowJointAdhesive(dialog, kind.adhesives);
        }
        return 0;
    default:
        return 0;
    }
}
