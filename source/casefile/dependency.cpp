// The use relation between the objects of a case (which object is built on
// which, by name) and the collectors and list marks built on it.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "laminate/laminate.h"

#include <cassert>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// FE imports of these types name one laminate per data row in VRIM_LaminateRef.
bool HasLaminatePerRow(Handle feImport)
{
    // Imports of the other types are asked through VRIM_Lam alone, in both directions of the
    // relation.
    switch (GetItemIntVar(feImport, VRIM_Type)) {
    case 2: case 5: case 9: case 10: return true;
    default: return false;
    }
}

// True when the cross section of the current case named by the text names the
// laminate among its four laminates.
bool NamedSectionUsesLaminate(const char* sectionName, const char* laminateName)
{
    if (sectionName == nullptr)
        return false;
    // A name without a matching cross section counts as no use, not as an error.
    Handle section = FindItemByName(sectionName, VRCS_Name, IT_CROSSEC);
    return section != nullptr && SectionNamesLaminate(section, laminateName);
}

// True when a cross section named by an entry of the string table uses the
// laminate.
bool StiffenerTableUsesLaminate(int var, Handle item, const char* laminateName)
{
    const int count = GetItemTblCount(var, item);
    for (int i = 0; i < count; ++i)
        if (NamedSectionUsesLaminate(GetItemStrTblVar(var, item, i), laminateName))
            return true;
    return false;
}

// The names of the laminates that use each ply, while an ItemRelationCache
// lives; null otherwise.
std::unordered_map<Handle, std::unordered_set<std::string>>* LaminateUsersOfPly = nullptr;

// True when the laminate name is among the laminates that use the ply.
bool PlyUsedByLaminateName(Handle ply, const char* laminateName)
{
    // Guards the set lookup below, which builds a std::string from the name.
    if (laminateName == nullptr)
        return false;
    if (LaminateUsersOfPly != nullptr) {
        // The set is filled at the first question about a ply. An empty set is kept too, so a ply
        // without users is not searched for again. Changes to laminates are not seen once the set
        // is filled, so a cache must span only code that leaves the plies of laminates alone.
        auto [cell, added] = LaminateUsersOfPly->try_emplace(ply);
        if (added) {
            Array* names = LamListUsingPly(ply);
            for (int i = 0; names != nullptr && i < names->count; ++i)
                if (const char* name = GetStringArrayElem(names, i))
                    cell->second.insert(name);
            DeleteArray(&names);
        }
        return cell->second.count(laminateName) != 0;
    }
    // Without a cache the list is built and freed again for each question.
    Array* names = LamListUsingPly(ply);
    const bool found = FindStringArrayElem(names, laminateName) >= 0;
    DeleteArray(&names);
    return found;
}

// An adhesive field may name a ply or a matrix material, so callers pass the name of either.
bool JointAdhesiveIs(Handle joint, const char* name)
{
    return VarIsName(VRJ_Adh1, joint, name) || VarIsName(VRJ_Adh2, joint, name);
}

// The test of the rows whose used object is the laminate named `name`, by the
// type of the user.
int UserOfLaminate(Handle user, const char* name)
{
    switch (user->type) {
    // For a ply the link runs the other way round: the laminate uses the ply, and the pair still
    // counts as related.
    case IT_PLY: return PlyUsedByLaminateName(user, name);
    case IT_JOINT: return VarIsName(VRJ_Lam1, user, name) || VarIsName(VRJ_Lam2, user, name);
    case IT_MJOINT: return VarIsName(VRMJ_Lam1, user, name) || VarIsName(VRMJ_Lam2, user, name);
    case IT_CROSSEC: return SectionNamesLaminate(user, name);
    case IT_PLATE:
        // A plate counts directly or through its stiffener: when the plate names section S and S
        // names laminate A, the plate matches A.
        return VarIsName(VRT_Lam, user, name) || NamedSectionUsesLaminate(StoredText(VRT_Stiffener, user), name);
    case IT_CPLATE:
        return VarIsName(VRCT_Lam, user, name) || StiffenerTableUsesLaminate(VRCT_XStiffName, user, name) ||
               StiffenerTableUsesLaminate(VRCT_YStiffName, user, name);
    case IT_CYLSHELL:
        return TableHoldsName(VRSH_Laminate, user, name) ||
               StiffenerTableUsesLaminate(VRSH_RadialStfName, user, name) ||
               StiffenerTableUsesLaminate(VRSH_AxialStfName, user, name);
    case IT_FEIMPORT:
        // VRIM_Lam is asked for every import, the row table only for types 2, 5, 9 and 10.
        return VarIsName(VRIM_Lam, user, name) ||
               (HasLaminatePerRow(user) && TableHoldsName(VRIM_LaminateRef, user, name));
    default: return 0;
    }
}

} // namespace

// Chooses the test by the type of b, then by that of a; a pair without a rule gives 0. The order
// of the arguments matters: a panel as a matches a laminate as b through its stiffeners too, while
// the laminate as a matches the panel as b only through VRCT_Lam.
int ItemRefersTo(Handle a, Handle b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    switch (b->type) {
    case IT_LAMINATE: return UserOfLaminate(a, StoredText(VRL_Name, b));
    case IT_PLY:
        if (a->type == IT_LAMINATE)
            return PlyUsedByLaminateName(b, StoredText(VRL_Name, a));
        return a->type == IT_JOINT && JointAdhesiveIs(a, StoredText(VRP_Name, b));
    case IT_MATRIX: return a->type == IT_JOINT && JointAdhesiveIs(a, StoredText(VRMA_Name, b));
    case IT_JOINT:
        switch (a->type) {
        case IT_PLY: return JointAdhesiveIs(b, StoredText(VRP_Name, a));
        case IT_MATRIX: return JointAdhesiveIs(b, StoredText(VRMA_Name, a));
        case IT_LAMINATE: {
            const char* name = StoredText(VRL_Name, a);
            return VarIsName(VRJ_Lam1, b, name) || VarIsName(VRJ_Lam2, b, name);
        }
        default: return 0;
        }
    case IT_MJOINT:
        if (a->type != IT_LAMINATE)
            return 0;
        return VarIsName(VRMJ_Lam1, b, StoredText(VRL_Name, a)) || VarIsName(VRMJ_Lam2, b, StoredText(VRL_Name, a));
    case IT_CROSSEC: return a->type == IT_LAMINATE && SectionNamesLaminate(b, StoredText(VRL_Name, a));
    case IT_PLATE:
        // Plates share the test of the laminate case, so the laminates of the stiffener count in
        // this order too, unlike for panels and cylinders.
        if (a->type == IT_LAMINATE)
            return UserOfLaminate(b, StoredText(VRL_Name, a));
        return a->type == IT_CROSSEC && VarIsName(VRT_Stiffener, b, StoredText(VRCS_Name, a));
    case IT_CPLATE:
        if (a->type == IT_LAMINATE)
            return VarIsName(VRCT_Lam, b, StoredText(VRL_Name, a));
        return a->type == IT_CROSSEC && (TableHoldsName(VRCT_XStiffName, b, StoredText(VRCS_Name, a)) ||
                                         TableHoldsName(VRCT_YStiffName, b, StoredText(VRCS_Name, a)));
    case IT_CYLSHELL:
        if (a->type == IT_LAMINATE)
            return TableHoldsName(VRSH_Laminate, b, StoredText(VRL_Name, a));
        return a->type == IT_CROSSEC && (TableHoldsName(VRSH_AxialStfName, b, StoredText(VRCS_Name, a)) ||
                                         TableHoldsName(VRSH_RadialStfName, b, StoredText(VRCS_Name, a)));
    case IT_FEIMPORT:
        if (a->type != IT_LAMINATE)
            return 0;
        // In this order the table alone decides for an import with rows; its VRIM_Lam counts only
        // when the import is passed as a.
        if (HasLaminatePerRow(b))
            return TableHoldsName(VRIM_LaminateRef, b, StoredText(VRL_Name, a));
        return VarIsName(VRIM_Lam, b, StoredText(VRL_Name, a));
    default: return 0;
    }
}

ItemRelationCache::ItemRelationCache()
{
    // One cache may live at a time: a second would replace the pointer and lose the first map.
    assert(LaminateUsersOfPly == nullptr);
    LaminateUsersOfPly = new std::unordered_map<Handle, std::unordered_set<std::string>>;
}

ItemRelationCache::~ItemRelationCache()
{
    delete LaminateUsersOfPly;
    // Back to null, so that later questions build their own list instead of reading the freed map.
    LaminateUsersOfPly = nullptr;
}

// The used object goes in as a, so for a laminate this finds panels and cylinders by their own
// laminates, not by those of their stiffeners.
void CollectUsersOfType(int type, Handle used, Array* list)
{
    for (Handle item : ObjectsOfType(type))
        if (ItemRefersTo(used, item))
            AddUniqueHandle(list, item);
}

void CollectUsedOfType(int type, Handle user, Array* list)
{
    // A link is asked either way round: a laminate answers for its plies as
    // the user, a joint or structure for its laminates as the used.
    for (Handle item : ObjectsOfType(type))
        if (ItemRefersTo(item, user) || ItemRefersTo(user, item))
            AddUniqueHandle(list, item);
}

// The list is both input and work queue: it grows while the loop runs, and added objects get their
// turn. Starting from [P] with a ply P, it may become [P, L], and at index 1 laminate L adds plate
// T. Adding each handle just once is what lets the loop end.
int CollectDependentItems(Array* list)
{
    static const int PlyUsers[] = {IT_LAMINATE, IT_JOINT};
    static const int LaminateUsers[] = {IT_PLATE, IT_CROSSEC, IT_FEIMPORT, IT_MJOINT, IT_JOINT};
    for (int i = 0; i < list->count; ++i) {
        Handle item = GetHandleArrayElem(list, i);
        if (item == nullptr)
            continue;
        // A chain ends at anything that is neither a ply nor a laminate.
        if (item->type == IT_PLY)
            for (int type : PlyUsers)
                CollectUsersOfType(type, item, list);
        else if (item->type == IT_LAMINATE)
            for (int type : LaminateUsers)
                CollectUsersOfType(type, item, list);
    }
    return list->count;
}

// Works on a growing list like CollectDependentItems, but towards the parts: a plate adds its
// cross section and laminates, the cross section adds its own laminates, and these add their
// plies.
int CollectUsedItems(Array* list)
{
    static const int JointUses[] = {IT_LAMINATE, IT_PLY, IT_MATRIX};
    static const int StructureUses[] = {IT_CROSSEC, IT_LAMINATE};
    for (int i = 0; i < list->count; ++i) {
        Handle item = GetHandleArrayElem(list, i);
        if (item == nullptr)
            continue;
        switch (item->type) {
        // For a mechanical joint only the laminate pass can match, as ItemRefersTo has no rule
        // between it and a ply or a matrix material.
        case IT_JOINT:
        case IT_MJOINT:
            for (int type : JointUses)
                CollectUsedOfType(type, item, list);
            break;
        case IT_LAMINATE:
        case IT_THETA_LAMINATE:
        case IT_P_LAMINATE:
        case IT_MS_LAMINATE: CollectUsedOfType(IT_PLY, item, list); break;
        case IT_PLATE:
        case IT_CPLATE:
        case IT_CYLSHELL:
            for (int type : StructureUses)
                CollectUsedOfType(type, item, list);
            break;
        case IT_CROSSEC:
        case IT_FEIMPORT: CollectUsedOfType(IT_LAMINATE, item, list); break;
        default: break;
        }
    }
    return list->count;
}

void MarkRelatedItems(const Array* source, Array* found, int type)
{
    std::vector<Handle> candidates;
    // Cases come from the global case list, as they do not lie under a current case.
    if (type == IT_CASE) {
        for (Handle caseItem = CaseList; caseItem != nullptr; caseItem = caseItem->next)
            candidates.push_back(caseItem);
    } else if (type == IT_THETA_LAMINATE || type == IT_P_LAMINATE || type == IT_MS_LAMINATE) {
        // The laminate list types hold IT_LAMINATE items told apart by VRL_Type: IT_THETA_LAMINATE
        // picks VRL_Type 1, the constant after it 2. The order of these constants must therefore
        // follow the VRL_Type values.
        for (Handle laminate : ObjectsOfType(IT_LAMINATE))
            if (GetItemIntVar(laminate, VRL_Type) == type - IT_THETA_LAMINATE + 1)
                candidates.push_back(laminate);
    } else {
        candidates = ObjectsOfType(type);
    }
    // Taken from the requested type, not from the candidate, so each laminate list type sets its
    // own variable on the laminate items. A type without such a variable only fills `found`.
    const int mark = GetItemIdentVar(type, IDENT_DEPENDENCY);
    for (int i = 0; source != nullptr && i < source->count; ++i) {
        Handle item = GetHandleArrayElem(source, i);
        for (Handle candidate : candidates) {
            if (!ItemRefersTo(candidate, item))
                continue;
            // Writing at index count appends. A candidate related to two source items is appended
            // twice, as duplicates are not removed here.
            SetHandleArrayElem(found->count, found, candidate);
            // Marks left by an earlier call are not cleared here.
            if (mark != NO_IDENT_VAR)
                SetItemStringVar(mark, candidate, ">");
        }
    }
}
