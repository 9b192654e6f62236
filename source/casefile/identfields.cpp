// The name field of the object editors and the rename locks: objects that
// others use by name keep their identification.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "gui/app.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Fills, checks and stores the name field of the object editors, and decides whether an object's
// name is locked because other objects refer to it by name. InitIdentFields shows the name and
// enables the controls, CheckObjectNameGiven refuses a missing name, and StoreObjectName writes
// the text back. IsRenameLocked runs the tests that its table assigns to the type; most of them
// search the objects of other types through AnyObject and compare stored names.
constexpr int NameFieldId = 314;
constexpr int IdentButtonId = 313;

// Null when there is no item of the type to name.
const char* CurrentObjectName(int type)
{
    int nameVar = NO_IDENT_VAR;
    Handle item = IdentifiedItem(type, &nameVar);
    return item != nullptr ? StoredText(nameVar, item) : nullptr;
}

// Stops at the first object that passes, so the test should not count on seeing the rest.
template <typename Test>
bool AnyObject(int type, Test test)
{
    for (Handle item : ObjectsOfType(type))
        if (test(item))
            return true;
    return false;
}

} // namespace

// Looks for the name in FE imports, plates, shells, cross sections and joints, some of which hold
// one laminate name and others a table of them. A new object type that refers to laminates by name
// needs a line here, or the rename lock will miss it.
int IsLaminateUsed(const char* name)
{
    return AnyObject(IT_FEIMPORT,
                     [&](Handle i) { return VarIsName(VRIM_Lam, i, name) || TableHoldsName(VRIM_LaminateRef, i, name); }) ||
           AnyObject(IT_PLATE, [&](Handle i) { return VarIsName(VRT_Lam, i, name); }) ||
           AnyObject(IT_CPLATE, [&](Handle i) { return VarIsName(VRCT_Lam, i, name); }) ||
           AnyObject(IT_CYLSHELL, [&](Handle i) { return TableHoldsName(VRSH_Laminate, i, name); }) ||
           AnyObject(IT_CROSSEC, [&](Handle i) { return SectionNamesLaminate(i, name); }) ||
           AnyObject(IT_JOINT,
                     [&](Handle i) {
                         return VarIsName(VRJ_Lam1, i, name) || VarIsName(VRJ_Lam2, i, name) ||
                                VarIsName(VRJ_Lam3, i, name);
                     }) ||
           AnyObject(IT_MJOINT, [&](Handle i) { return VarIsName(VRMJ_Lam1, i, name) || VarIsName(VRMJ_Lam2, i, name); });
}

int IsAdhesiveOfJoint(const char* name)
{
    return AnyObject(IT_JOINT, [&](Handle i) { return VarIsName(VRJ_Adh1, i, name) || VarIsName(VRJ_Adh2, i, name); });
}

// A ply is held here by a laminate that is itself in use. If laminate L contains ply P and no
// object names L, this test lets P be renamed; once a plate names L, P is locked. Empty places in
// the ply list are skipped.
int IsPlyLaminateUsed(const char* name)
{
    return AnyObject(IT_LAMINATE, [&](Handle laminate) {
        const int count = GetItemTblCount(VRL_PlyRefList, laminate);
        for (int i = 0; i < count; ++i) {
            Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, i);
            if (ply != nullptr && VarIsName(VRP_Name, ply, name) && IsLaminateUsed(StoredText(VRL_Name, laminate)))
                return true;
        }
        return false;
    });
}

int IsPlyInMetalSandwich(const char* name)
{
    return AnyObject(IT_LAMINATE, [&](Handle i) {
        return VarIsName(VRL_MS_faceSheet, i, name) || VarIsName(VRL_MS_coreMaterial, i, name);
    });
}

// Looks at one design specification, the item at index 0, and makes it the current item. That
// selection is not undone, so a caller that relies on the current item has to set it again.
int IsLoadInDesignSpec(const char* name)
{
    Handle spec = GetNthItem(0, IT_DESSPEC);
    if (spec == nullptr)
        return 0;
    SetCurrentItem(spec);
    return TableHoldsName(VRDS_Loadings, spec, name);
}

int IsSectionPlateStiffener(const char* name)
{
    return AnyObject(IT_PLATE, [&](Handle i) { return VarIsName(VRT_Stiffener, i, name); }) ||
           AnyObject(IT_CPLATE, [&](Handle i) {
               return TableHoldsName(VRCT_XStiffName, i, name) || TableHoldsName(VRCT_YStiffName, i, name);
           });
}

int IsSectionCylinderStiffener(const char* name)
{
    return AnyObject(IT_CYLSHELL, [&](Handle i) {
        return TableHoldsName(VRSH_RadialStfName, i, name) || TableHoldsName(VRSH_AxialStfName, i, name);
    });
}

// Returns 1 when the object's name must not change. With show set it also tells the reason;
// InitIdentFields passes 0 to ask silently.
int IsRenameLocked(int type, kvDialog* dialog, int show)
{
    struct Lock {
        int type;
        int (*test)(const char* name);
        const char* message;
    };
    // Order matters for types with several rows: a ply used both in a joint and in a metal
    // sandwich gives the joint message alone, as that row comes first.
    static const Lock Locks[] = {
        {IT_MATRIX, IsAdhesiveOfJoint,
         "Matrix material identification cannot be changed. Matrix material used in bonded joints."},
        {IT_PLY, IsAdhesiveOfJoint, "Ply identification cannot be changed. Ply used in bonded joints."},
        {IT_PLY, IsPlyLaminateUsed,
         "Ply identification cannot be changed. Associated laminates used in other objects."},
        {IT_PLY, IsPlyInMetalSandwich, "Ply identification cannot be changed. Ply used in metal sandwiches."},
        {IT_LAMINATE, IsLaminateUsed, "Laminate identification cannot be changed. Laminate used in other objects."},
        {IT_LOADING, IsLoadInDesignSpec,
         "Laminate load identification cannot be changed. Load used in design specifications."},
        {IT_CROSSEC, IsSectionPlateStiffener,
         "Beam crossection identification cannot be changed. Beam crossection used as plate stiffener."},
        {IT_CROSSEC, IsSectionCylinderStiffener,
         "Beam crossection identification cannot be changed. Beam crossection used as cylinder stiffener."},
    };
    // These types have no row in the table, so the answer is the same as the loop's, without
    // looking up a name.
    if (type == IT_THETA_LAMINATE || type == IT_P_LAMINATE || type == IT_MS_LAMINATE)
        return 0;
    const char* name = CurrentObjectName(type);
    int locked = 0;
    for (const Lock& lock : Locks) {
        // The type is compared first, so tests of other types do not run. This also confines the
        // change of current item in IsLoadInDesignSpec to IT_LOADING.
        if (lock.type != type || !lock.test(name))
            continue;
        locked = 1;
        if (show)
            AppMessage(DialogParent(dialog), "%s", lock.message);
        // A cross section says both of its reasons; every other type stops at
        // the first.
        if (type != IT_CROSSEC)
            break;
    }
    return locked;
}

void InitIdentFields(kvDialog* dialog, int type)
{
    const char* name = CurrentObjectName(type);
    kvWidget* field = AppGetControl(dialog, NameFieldId);
    if (field != nullptr)
        AppEdit_SetText(name != nullptr ? name : "", field);
    // The tree is read just to learn whether the type has keywords, and is freed at once. Without
    // any, the identification button is disabled. A keyword file that cannot be opened shows its
    // message here, as the editor's fields are set up.
    Handle tree = ReadKeywordTree(dialog, type);
    DlgEnable(dialog, IdentButtonId, tree != nullptr);
    FreeItemList(tree);
    // A name with ';' is made of keywords and can be edited in the identification dialog alone.
    // Typed text goes through StoreObjectName, which would turn "Carbon;T300" into "Carbon:T300"
    // and lose the keyword.
    const bool locked = (name != nullptr && std::strchr(name, ';') != nullptr) || IsRenameLocked(type, dialog, 0);
    DlgEnable(dialog, NameFieldId, !locked);
}

// Returns 1 when the field holds a real name. An empty text, the untitled placeholder and a
// missing field all count as no name; the user is then told and the focus goes to the field.
int CheckObjectNameGiven(kvDialog* dialog)
{
    kvWidget* field = AppGetControl(dialog, NameFieldId);
    const std::string text = field != nullptr ? AppEdit_GetText(field) : std::string();
    const bool untitled = text == GetTxiText(TXI_GEN_UNTITLED);
    if (!text.empty() && !untitled)
        return 1;
    AppMessage(DialogParent(dialog), "Object name must be given");
    // The placeholder is removed so that the user can type without deleting it first.
    if (untitled && field != nullptr)
        AppEdit_SetText("", field);
    DlgSetFocus(dialog, NameFieldId);
    return 0;
}

void StoreObjectName(int type, kvDialog* dialog)
{
    int nameVar = NO_IDENT_VAR;
    Handle item = IdentifiedItem(type, &nameVar);
    kvWidget* field = AppGetControl(dialog, NameFieldId);
    if (item == nullptr || field == nullptr)
        return;
    std::string text = AppEdit_GetText(field);
    if (text.empty()) {
        // An empty field clears the stored name to null, and the pointer the call returns is
        // freed.
        std::free(SetItemStringVar(nameVar, item, nullptr));
        return;
    }
    // ';' is kept for separating keywords, so a typed "A;B" is stored as "A:B" and does not lock
    // the field on the next opening.
    for (char& c : text)
        if (c == ';')
            c = ':';
    SetItemStringVar(nameVar, item, text.c_str());
}
