// Ply references of laminates: the distinct plies of a lay-up with their letter
// codes, the update of laminates after a ply changed or was replaced, and the
// list of laminates that use a ply.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "editors/editors.h"

namespace {

// The letter code of ply-reference position n.
std::string PlyRefCode(int n)
{
    // Zeroed, so a code of up to three letters is still terminated when it becomes a string.
    char code[4] = {};
    LetterCode(n, code);
    return code;
}

// The laminates of the current case, in case order.
std::vector<Handle> LaminatesOfCurrentCase()
{
    return ChildrenOfType(CurrentCase, IT_LAMINATE);
}

// Compares handles, not names, so two plies of the same name count as different.
bool PlyRefListHolds(Handle laminate, Handle ply)
{
    int count = GetItemTblCount(VRL_PlyRefList, laminate);
    for (int k = 0; k < count; ++k)
        if (GetItemHandleTblVar(VRL_PlyRefList, laminate, k) == ply)
            return true;
    return false;
}

// Adds the ply named by a text variable of the laminate to its ply references.
void AddNamedPlyRef(Handle laminate, int nameVar)
{
    const char* name = ItemTextOrNull(nameVar, laminate);
    Handle ply = name != nullptr ? FindItemByName(name, GetItemIdentVar(IT_PLY, IDENT_NAME), IT_PLY) : nullptr;
    if (ply != nullptr)
        AddUniquePlyRef(ply);
}

} // namespace

// Builds the list anew from the formal layers of the current laminate, in their order, so the
// letter codes follow the positions at which the plies are added. Without a current laminate
// nothing changes.
void LamRebuildPlyRefs()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    ClearItemTblVar(VRL_PlyRefList, laminate);
    DeleteStoreItemsOfType(IT_LAMPREF);
    for (Handle record : ChildrenOfType(laminate, IT_FLAYER)) {
        if (GetItemIntVar(record, VRY_FModifier) != MOD_REAL_LAYER)
            continue;
        Handle ply = FormalLayerPly(record);
        if (ply == nullptr)
            continue;
        // LamUpdateAfterPlyChange later matches records by this handle, so it is stored even when
        // the ply is already listed.
        SetItemHandleVar(VRY_FhPly, record, ply);
        int position = AddUniquePlyRef(ply);
        // 9999 means no position: the record keeps its old code. Below that the ply is new at that
        // position; from 10000 on it was already listed at position - 10000. So 2 and 10002 both
        // give the code of position 2, but only 2 creates a reference item.
        if (position == 9999)
            continue;
        bool isNew = position < 10000;
        std::string code = PlyRefCode(isNew ? position : position - 10000);
        if (isNew) {
            Handle reference = CreateStoreItem(IT_LAMPREF);
            if (reference != nullptr) {
                SetItemStringVar(VRLR_Code, reference, code.c_str());
                SetItemStringVar(VRLR_PlyName, reference, ItemTextOrNull(VRY_FPly, record));
                SetItemHandleVar(VRLR_hPly, reference, ply);
            }
        }
        SetItemStringVar(VRY_FCode, record, code.c_str());
    }
    // Core plies come after the layers and so do not shift their codes. They get a list entry but
    // no reference item; the entry lets LamUpdateAfterPlyChange and LamListUsingPly find a
    // laminate that uses a ply only in its core.
    AddNamedPlyRef(laminate, VRL_MS_coreMaterial);
    AddNamedPlyRef(laminate, VRL_MS_coreFilling);
}

void LamRebuildAllPlyRefs()
{
    Handle current = CurrentLaminate();
    for (Handle laminate : LaminatesOfCurrentCase()) {
        // LamRebuildPlyRefs takes no laminate and works on the current one.
        SetCurrentItem(laminate);
        LamRebuildPlyRefs();
        FormatLayupText();
        SetItemStringVar(VRL_LaminateClass, laminate, GetCurrentLaminateTypeText().c_str());
    }
    if (current != nullptr)
        SetCurrentItem(current);
}

// A null newPly means that oldPly was edited in place: its name and thickness are copied again and
// the results renewed. Laminates are found through their reference lists, so these must be up to
// date beforehand.
void LamUpdateAfterPlyChange(Handle newPly, Handle oldPly)
{
    if (oldPly == nullptr)
        return;
    if (newPly == nullptr)
        newPly = oldPly;
    const char* name = ItemTextOrNull(VRP_Name, newPly);
    double t = GetItemDoubleVar(VRP_t, newPly);
    Handle current = CurrentLaminate();
    for (Handle laminate : LaminatesOfCurrentCase()) {
        int count = GetItemTblCount(VRL_PlyRefList, laminate);
        int position = 0;
        while (position < count && GetItemHandleTblVar(VRL_PlyRefList, laminate, position) != oldPly)
            ++position;
        if (position == count)
            continue;
        SetItemHandleTblVar(VRL_PlyRefList, position, laminate, newPly);
        SetCurrentItem(laminate);
        std::vector<Handle> records = ChildrenOfType(laminate, IT_FLAYER);
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            if (GetItemIntVar(*record, VRY_FModifier) != MOD_REAL_LAYER || GetItemPtrVar(VRY_FhPly, *record) != oldPly)
                continue;
            SetItemHandleVar(VRY_FhPly, *record, newPly);
            if (name != nullptr)
                SetItemStringVar(VRY_FPly, *record, name);
            else
                ClearItemText(VRY_FPly, *record);
            // An undefined ply thickness leaves the record's own thickness.
            if (IsDefined(t))
                SetItemDoubleVar(t, VRY_Ft, *record);
        }
        // Runs after the records are updated, because it reads their plies and names.
        LamRebuildPlyRefs();
        for (int type : {IT_LAMRES, IT_LAMLRSP, IT_LAYER})
            DeleteStoreItemsOfType(type);
        RebuildLaminateLayers(1, 0);
        // The stiffness is computed only when the plies of the rebuilt stack have their in-plane
        // constants; otherwise the classification is shown as "-".
        if (CheckLaminatePlies(CheckPlyInPlaneConstants))
            LamCalc2DStiff(0.0);
        else
            SetItemStringVar(VRL_SMClassif, laminate, "-");
        FormatLayupText();
        MarkItemChanged(IT_LAMINATE);
    }
    if (current != nullptr)
        SetCurrentItem(current);
}

// Null only when the array cannot be created; a null ply gives an empty list.
Array* LamListUsingPly(Handle ply)
{
    Array* names = CreateArray(0, SK_STR_TBL);
    if (names == nullptr)
        return nullptr;
    for (Handle laminate : LaminatesOfCurrentCase())
        if (ply != nullptr && PlyRefListHolds(laminate, ply)) {
            const char* name = ItemTextOrNull(VRL_Name, laminate);
            // Writing at index count appends; a laminate without a name still gets an entry.
            SetStringArrayElem(names->count, names, name != nullptr ? name : NullText);
        }
    return names;
}
