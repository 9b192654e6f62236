// The Delete command: the usage checks that refuse to delete an object other
// objects still name, the confirmation for one and for several objects, and
// what goes together with a deleted object.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "gui/gui.h"
#include "laminate/laminate.h"

#include <array>
#include <string>
#include <vector>

namespace {

// One group of a refusal note: the objects of `scanType` whose fields name
// the used object. A text field counts once when it holds the name; a text
// table counts once per entry that does. `perMatch` lists an object once per
// match, else once.
struct UsersGroup {
    // Heading line of the group in the note; the names of its users follow as " - " lines.
    const char* title;
    int scanType;
    int nameVar;
    // Filled from the front. Entries that a table row leaves out are zero, and CountMatches stops
    // at the first zero.
    std::array<int, 4> fields;
    // Holds for each field of the row, so one row cannot mix plain text fields with text tables.
    bool tables;
    bool perMatch;
};

// A cross section with the laminate in both VRCS_lm1 and VRCS_lm3 is listed twice, as its row
// lists per match. A bonded joint with it in two of its three fields is listed once.
const UsersGroup LaminateUsers[] = {
    {"Plates", IT_PLATE, VRT_Name, {VRT_Lam}, false, false},
    {"FEImports", IT_FEIMPORT, VRIM_Name, {VRIM_Lam}, false, false},
    {"Bonded joints", IT_JOINT, VRJ_Name, {VRJ_Lam1, VRJ_Lam2, VRJ_Lam3}, false, false},
    {"Beam cross sections", IT_CROSSEC, VRCS_Name, {VRCS_lm1, VRCS_lm2, VRCS_lm3, VRCS_lm4}, false, true},
    {"Mechanical joints", IT_MJOINT, VRMJ_Name, {VRMJ_Lam1, VRMJ_Lam2}, false, true},
    {"Panels", IT_CPLATE, VRCT_Name, {VRCT_Lam}, false, false},
    {"Cylinders", IT_CYLSHELL, VRSH_Name, {VRSH_Laminate}, true, true},
};

const UsersGroup AdhesiveUsers[] = {
    {"Bonded joints", IT_JOINT, VRJ_Name, {VRJ_Adh1, VRJ_Adh2}, false, false},
};

// A panel that names the section twice in VRCT_XStiffName and once in VRCT_YStiffName shows up
// three times in the note; a plate has a single field and shows up once.
const UsersGroup SectionUsers[] = {
    {"Plates", IT_PLATE, VRT_Name, {VRT_Stiffener}, false, false},
    {"Panels", IT_CPLATE, VRCT_Name, {VRCT_XStiffName, VRCT_YStiffName}, true, true},
    {"Cylinders", IT_CYLSHELL, VRSH_Name, {VRSH_AxialStfName, VRSH_RadialStfName}, true, true},
};

// How often the fields of the item name `name`.
int CountMatches(const UsersGroup& group, Handle item, const char* name)
{
    int matches = 0;
    for (int field : group.fields) {
        if (field == 0)
            break;
        if (!group.tables) {
            matches += VarIsName(field, item, name) ? 1 : 0;
            continue;
        }
        // The entry count is read for each field, so the tables of one item may differ in length.
        for (int i = 0, n = GetItemTblCount(field, item); i < n; ++i)
            matches += SameName(GetItemStrTblVar(field, item, i), name) ? 1 : 0;
    }
    return matches;
}

// The names of the users of the group in case order.
std::vector<std::string> ListUsers(const UsersGroup& group, const char* name)
{
    std::vector<std::string> users;
    // Only children of the current parent item are searched. With no current parent the list is
    // empty, which ShowRefusal reads as no users.
    Handle parent = GetCurrentItem(ItemTypes[group.scanType].parentType);
    for (Handle item = parent ? FirstChild(parent) : nullptr; item != nullptr; item = item->next) {
        if (item->type != group.scanType)
            continue;
        const int matches = CountMatches(group, item, name);
        // With three matches the name is pushed three times for a perMatch row and once otherwise;
        // with no match nothing is pushed.
        for (int k = 0; k < (group.perMatch ? matches : std::min(matches, 1)); ++k)
            users.push_back(NameText(group.nameVar, item));
    }
    return users;
}

using Group = std::pair<const char*, std::vector<std::string>>;

// Shows the refusal note when a group is not empty; 1 when all are empty.
int ShowRefusal(kvWidget* parent, const char* first, const char* second, const char* name,
                const std::vector<Group>& groups)
{
    bool used = false;
    for (const Group& group : groups)
        used = used || !group.second.empty();
    if (!used)
        return 1;
    NoteList notes;
    notes.add(first);
    char line[1024];
    // The text in `second` is itself the format and must hold exactly one %s for the name. A
    // longer result is cut at 1023 characters.
    snprintf(line, sizeof line, second, name);
    notes.add(line);
    for (const Group& group : groups)
        if (!group.second.empty()) {
            notes.add(group.first);
            notes.addNames(" - ", group.second);
        }
    // The note list keeps ownership of the array and frees it when this function returns.
    ShowNoteList(parent, notes.get());
    return 0;
}

// The row count comes from the array type, so a row added to a user table is checked without any
// change here.
template <size_t N>
std::vector<Group> UserGroups(const UsersGroup (&table)[N], const char* name)
{
    std::vector<Group> groups;
    for (const UsersGroup& group : table)
        groups.emplace_back(group.title, ListUsers(group, name));
    return groups;
}

// Gives an empty text for a type without a name variable and for an unset name, so a caller can
// build a std::string from it, which a null pointer would not allow.
const char* ObjectName(Handle item)
{
    const int nameVar = GetItemIdentVar(item->type, IDENT_NAME);
    const char* name = nameVar ? GetItemStringVar(nameVar, item) : nullptr;
    return name != nullptr && name != NullText ? name : "";
}

// A load named by the first design specification of the case is refused.
int CheckLoadDeletable(kvWidget* parent, Handle load)
{
    Handle design = GetNthItem(0, IT_DESSPEC);
    // Without a design specification nothing can name the load.
    if (design == nullptr)
        return 1;
    // The design specification stays current after the check, whatever the answer is.
    SetCurrentItem(design);
    const char* name = GetItemStringVar(VRD_Name, load);
    for (int i = 0, n = GetItemTblCount(VRDS_Loadings, design); i < n; ++i)
        if (SameName(GetItemStrTblVar(VRDS_Loadings, design, i), name)) {
            AppMessage(parent, "%s", FormatTxiText(TXI_LOAD_IN_USE, "Design specification", name).c_str());
            return 0;
        }
    return 1;
}

// The FE specifications of the type whose name variable names the object.
void DeleteSpecsNaming(int specType, int nameVar, const char* name)
{
    // The matches are gathered before the first deletion, because the walk follows item->next and
    // must not step on from a deleted item.
    std::vector<Handle> specs;
    Handle parent = GetCurrentItem(ItemTypes[specType].parentType);
    for (Handle item = parent ? FirstChild(parent) : nullptr; item != nullptr; item = item->next)
        if (item->type == specType && VarIsName(nameVar, item, name))
            specs.push_back(item);
    for (Handle spec : specs)
        DeleteStoreItem(spec);
}

constexpr int MetalSandwich = 3;   // VRL_Type
constexpr int MetalCorePly = 6;    // VRP_Physical

// The generated core ply of a metal sandwich laminate, "Metal core <name>",
// goes with its laminate when no other laminate uses it (a duplicated
// sandwich may still share the core ply of its source).
void DeleteOwnMetalCorePly(const std::string& laminateName)
{
    const std::string coreName = "Metal core " + laminateName;
    Handle core = FindItemByName(coreName.c_str(), VRP_Name, IT_PLY);
    // The name alone does not decide: a ply that bears it but is not of the metal core kind stays.
    if (core == nullptr || GetItemIntVar(core, VRP_Physical) != MetalCorePly)
        return;
    // The laminate must already be gone from the store here. Otherwise it would count as a user of
    // its own core ply, and the ply would stay.
    Array* users = LamListUsingPly(core);
    const int userCount = users != nullptr ? users->count : 0;
    DeleteArray(&users);
    if (userCount == 0)
        DeleteStoreItem(core);
}

// Deletes the object with what belongs to it.
void DeleteObject(Handle item)
{
    // Type and name are read before DeleteStoreItem, as the item cannot be asked afterwards; the
    // name is a copy for the same reason.
    const bool sandwich = item->type == IT_LAMINATE && GetItemIntVar(item, VRL_Type) == MetalSandwich;
    const std::string name = ObjectName(item);
    // The specifications are found by the name stored in the object, so they have to go while it
    // still exists.
    if (item->type == IT_CYLSHELL)
        DeleteCylinderSpecs(item);
    else if (item->type == IT_CPLATE)
        DeletePanelSpecs(item);
    DeleteStoreItem(item);
    if (sandwich)
        DeleteOwnMetalCorePly(name);
}

// The question of DELETECONFIRMDLG, set just before it runs.
std::string PreparedQuestion;

std::string DeleteQuestion(Handle item)
{
    return FormatTxiText(TXI_FMT_DELETEITEM, GetItemTypeCaption(item->type, 0), ObjectName(item));
}

// The label starts empty and gets its text at MSG_INIT. The CT_END row closes the list.
const ControlTemplate DeleteConfirmControls[] = {
    {CT_LABEL, 250, "DLG_QUESTION", 10, 10, 230, 20, 0, ""},
    {CT_PUSHBUTTON, 1054, "DLG_YES", 10, 40, 50, 14, 0, "Yes"},
    {CT_PUSHBUTTON, 1052, "DLG_YESTOALL", 66, 40, 56, 14, 0, "Yes to all"},
    {CT_PUSHBUTTON, 1053, "DLG_NO", 128, 40, 50, 14, 0, "No"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 184, 40, 50, 14, 0, "Cancel"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate DeleteConfirmTemplates[] = {
    {"DELETECONFIRMDLG", "Korvan", DeleteConfirmControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// These repeat the button ids of DeleteConfirmControls and double as the end codes of the dialog,
// so both places have to change together.
constexpr int DeleteYes = 1054, DeleteYesToAll = 1052, DeleteNo = 1053;

} // namespace

int CheckPlyDeletable(kvWidget* parent, Handle ply)
{
    const char* name = GetItemStringVar(VRP_Name, ply);
    std::vector<Group> groups;
    std::vector<std::string> laminates;
    // The list is freed here once its names are copied. A null list counts as no laminates.
    Array* users = LamListUsingPly(ply);
    for (int i = 0; users != nullptr && i < users->count; ++i)
        laminates.emplace_back(GetStringArrayElem(users, i));
    DeleteArray(&users);
    groups.emplace_back("Laminates", laminates);
    groups.emplace_back("Bonded joints", ListUsers(AdhesiveUsers[0], name));
    return ShowRefusal(parent, "Ply cannot be deleted. The following", "objects use ply %s", name, groups);
}

int CheckLaminateDeletable(kvWidget* parent, Handle laminate)
{
    const char* name = GetItemStringVar(VRL_Name, laminate);
    return ShowRefusal(parent, "Laminate cannot be deleted. The following", "objects use laminate %s", name,
                       UserGroups(LaminateUsers, name));
}

// A matrix material is used through the same two adhesive fields as a ply, so both checks share
// the AdhesiveUsers row.
int CheckMatrixDeletable(kvWidget* parent, Handle matrix)
{
    const char* name = GetItemStringVar(VRMA_Name, matrix);
    return ShowRefusal(parent, "Matrix material cannot be deleted. The following", "objects use matrix material %s",
                       name, UserGroups(AdhesiveUsers, name));
}

int CheckSectionDeletable(kvWidget* parent, Handle section)
{
    const char* name = GetItemStringVar(VRCS_Name, section);
    return ShowRefusal(parent, "Beam cannot be deleted. The following", "objects use beam %s", name,
                       UserGroups(SectionUsers, name));
}

// Returns 1 when the deletion may go on. On 0 the user has already been told why, so the caller
// adds no message. Types without a case here have no usage check.
int CanDeleteObject(Handle item, kvWidget* parent)
{
    switch (item->type) {
    case IT_PLY:
        return CheckPlyDeletable(parent, item);
    case IT_LAMINATE:
        return CheckLaminateDeletable(parent, item);
    case IT_MATRIX:
        return CheckMatrixDeletable(parent, item);
    case IT_CROSSEC:
        return CheckSectionDeletable(parent, item);
    case IT_LOADING:
        return CheckLoadDeletable(parent, item);
    default:
        return 1;
    }
}

void DeleteCylinderSpecs(Handle cylinder)
{
    DeleteSpecsNaming(IT_CYL_SPEC, VRYS_CylinderName, GetItemStringVar(VRSH_Name, cylinder));
}

void DeletePanelSpecs(Handle panel)
{
    DeleteSpecsNaming(IT_PANEL_SPEC, VRPS_PanelName, GetItemStringVar(VRCT_Name, panel));
}

int DeleteConfirmDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT:
        DlgSetLabelText(dialog, 250, PreparedQuestion.c_str());
        AppSetFocus(AppGetControl(dialog, DeleteYes));
        return 0;
    case DLG_CANCEL:
    // Each button closes the dialog with its own id, which DeleteObjects compares with the
    // constants above.
    case DeleteYesToAll:
    case DeleteNo:
    case DeleteYes:
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

int DeleteObjects(kvWidget* parent, const Array* handles)
{
    bool askEach = true;
    bool deleted = false;
    const int count = handles != nullptr ? handles->count : 0;
    for (int i = 0; i < count; ++i) {
        Handle item = GetHandleArrayElem(handles, i);
        // The handle is tested first because an earlier turn may have deleted this item too, such
        // as the core ply of a sandwich laminate. Use is checked anew at each turn: a ply listed
        // after its only laminate can go once that laminate is deleted, while a ply listed before
        // it is refused.
        if (!IsLiveItemOfType(item) || CanDeleteObject(item, parent) == 0)
            continue;
        // This is the size of the list passed in, not the number of objects that pass the check,
        // so a single deletable object among three still gets the dialog with "Yes to all".
        if (count == 1) {
            if (AppQuestion(parent, 1, 0, "%s", DeleteQuestion(item).c_str()) != ANSWER_YES)
                continue;
        } else if (askEach) {
            // The dialog procedure reads this text at MSG_INIT, so it must be in place before
            // AppRunDialog.
            PreparedQuestion = DeleteQuestion(item);
            AppRegisterDialogTemplates(DeleteConfirmTemplates);
            const int answer = AppRunDialog(parent, "DELETECONFIRMDLG", DeleteConfirmDlgProc, 0);
            // Cancel ends the loop but does not bring back objects deleted in earlier turns.
            if (answer == DLG_CANCEL)
                break;
            // This object is deleted as well, and later ones go without a question, though the
            // usage check still runs for each of them.
            if (answer == DeleteYesToAll)
                askEach = false;
            else if (answer != DeleteYes)
                continue;
        }
        DeleteObject(item);
        deleted = true;
    }
    // One deleted object is enough for 1, even when others were refused or skipped.
    return deleted ? 1 : 0;
}

int DeleteSelectedObjects(kvWidget* parent)
{
    Array* selection = GetSelectedItems();
    // Both ways out of this function free the selection array.
    if (selection == nullptr || selection->count == 0) {
        DeleteArray(&selection);
        AppMessage(parent, "%s", GetTxiText(TXI_GEN_SELECT_SOMETHING));
        return 0;
    }
    const int result = DeleteObjects(parent, selection);
    DeleteArray(&selection);
    return result;
}
