// Results that depend on a ply or a loading: dropping them when the ply changes
// and forgetting every reference when the ply or loading is freed, so that a
// later item at the same address never matches a stale result.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

bool IsListedCase(Handle caseItem)
{
    for (Handle listed = CaseList; listed != nullptr; listed = listed->next)
        if (listed == caseItem)
            return true;
    return false;
}

// Calls the function on each open case once: the listed ones in order, then
// the current case and the item's own case when they are not listed. The
// function deletes results only, never a case.
template <typename Function>
void ForEachOpenCase(Handle item, Function function)
{
    const Handle current = CurrentCase, own = CaseOf(item);
    for (Handle listed = CaseList; listed != nullptr; listed = listed->next)
        function(listed);
    if (current != nullptr && !IsListedCase(current))
        function(current);
    if (own != nullptr && own != current && !IsListedCase(own))
        function(own);
}

bool NamesEqual(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// True when the laminate uses the ply: by handle in a formal layer, a stack
// layer, a ply reference or VRL_PlyRefList, or by name in a stack layer
// without ply handle (the stiffness finds plies of such layers by name).
bool LaminateUsesPly(Handle laminate, Handle ply, const char* plyName)
{
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next) {
        if (child->type == IT_FLAYER && GetItemPtrVar(VRY_FhPly, child) == ply)
            return true;
        if (child->type == IT_LAMPREF && GetItemPtrVar(VRLR_hPly, child) == ply)
            return true;
        if (child->type == IT_LAYER) {
            Handle layerPly = GetItemPtrVar(VRY_LhPly, child);
            if (layerPly == ply || (layerPly == nullptr && NamesEqual(ItemTextOrNull(VRY_LPly, child), plyName)))
                return true;
        }
    }
    int count = GetItemTblCount(VRL_PlyRefList, laminate);
    for (int k = 0; k < count; ++k)
        if (GetItemHandleTblVar(VRL_PlyRefList, laminate, k) == ply)
            return true;
    return false;
}

bool IsLaminateResult(int type)
{
    return type == IT_LAMRES || type == IT_LAMLRSP || type == IT_LAMSEN || type == IT_STRENGTH || type == IT_LAYRES;
}

// Appends the result items below the item that no other result item holds;
// a child without children is not searched.
void CollectResults(Handle item, std::vector<Handle>& results)
{
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        if (IsLaminateResult(child->type))
            results.push_back(child);
        else if (FirstChild(child) != nullptr)
            CollectResults(child, results);
}

// Deletes the laminate's derived results, those of its stack layers included,
// in one walk (result items delete nothing beside their own subtree).
void DropLaminateResults(Handle laminate)
{
    // The list's buffer is kept for the next call; a nested call finds none
    // and makes its own.
    thread_local std::vector<Handle> spare;
    std::vector<Handle> results = std::move(spare);
    results.clear();
    CollectResults(laminate, results);
    for (Handle result : results)
        DeleteStoreItem(result);
    spare = std::move(results);
}

// Replaces every handle of the ply held by the laminate by null.
void ForgetPlyHandles(Handle laminate, Handle ply)
{
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next) {
        int var = child->type == IT_FLAYER ? VRY_FhPly
                : child->type == IT_LAYER  ? VRY_LhPly
                : child->type == IT_LAMPREF ? VRLR_hPly
                                            : -1;
        if (var >= 0 && GetItemPtrVar(var, child) == ply)
            SetItemHandleVar(var, child, nullptr);
    }
    int count = GetItemTblCount(VRL_PlyRefList, laminate);
    for (int k = 0; k < count; ++k)
        if (GetItemHandleTblVar(VRL_PlyRefList, laminate, k) == ply)
            SetItemHandleTblVar(VRL_PlyRefList, k, laminate, nullptr);
}

// The results keyed by a loading, by the parent they sit under: the case,
// a laminate and a layer result; each key is the handle variable that names
// the loading the result depends on.
struct LoadingKeys {
    VarAtPlace<Handle> switchResult{VRMS_hLoading};  // IT_MSWRES under the case
    VarAtPlace<Handle> response{VRL_hLoading};       // IT_LAMLRSP under a laminate
    VarAtPlace<Handle> layerResponse{VRY_hLoading};  // IT_LAYRESXX under a layer result
    VarAtPlace<Handle> layerFailure{VRY_fLoading};   // IT_LAYRESRF under a layer result
};

// Deletes the created children of a layer result keyed by the loading, after
// dropping its pending layer responses of the loading without creating them.
// A deleted child deletes nothing beside its own subtree, so the walk goes on
// from the sibling after it.
[[gnu::always_inline]] inline void ForgetLayerResultLoading(Handle result, const LoadingKeys& keys, Handle loading)
{
    if ((result->flags & ITEM_CHILDREN_PENDING) != 0)
        DropPendingLayerResponses(result, loading);
    for (Handle child = FirstCreatedChild(result); child != nullptr;) {
        Handle next = child->next;
        if ((child->type == IT_LAYRESRF && keys.layerFailure.Of(child) == loading) ||
            (child->type == IT_LAYRESXX && keys.layerResponse.Of(child) == loading))
            DeleteStoreItem(child);
        child = next;
    }
}

// Deletes the laminate's load responses of the loading and those of its
// layers' results, in one walk over the laminate's children. The deletions
// remove results only, never a layer or layer result that the walk stands on.
// True when a load response (of another loading) is left.
bool ForgetLaminateLoading(Handle laminate, const LoadingKeys& keys, Handle loading)
{
    // The layer results' load-only pends of the loading go in one pass
    // first; the walk finds them no longer pending.
    DropLoadOnlyLayerPends(laminate, loading);
    bool responseLeft = false;
    for (Handle child = FirstChild(laminate); child != nullptr;) {
        Handle next = child->next;
        if (child->type == IT_LAYER) {
            for (Handle result = FirstChild(child); result != nullptr; result = result->next)
                if (result->type == IT_LAYRES)
                    ForgetLayerResultLoading(result, keys, loading);
        } else if (child->type == IT_LAMLRSP) {
            if (keys.response.Of(child) == loading)
                DeleteStoreItem(child);
            else
                responseLeft = true;
        }
        child = next;
    }
    return responseLeft;
}

// Out of line, like ForgetPly, so that LamForgetDeletedItem returns for any
// other item without saving registers.
[[gnu::noinline]] void ForgetLoading(Handle loading)
{
    const LoadingKeys& keys = ForStoreLayout<LoadingKeys>();
    // The current laminate, once the walk has left it without load
    // responses: the later deletions add none, so that it has none at the
    // end, which LamFindLoadResponse is told.
    const Handle current = CurrentLaminate();
    Handle currentWithout = nullptr;
    // One walk over each case's children: its switch results of the loading
    // are deleted, its laminates lose theirs. The deletions remove results
    // only, never a laminate that the walk stands on.
    ForEachOpenCase(loading, [&](Handle caseItem) {
        for (Handle child = FirstChild(caseItem); child != nullptr;) {
            Handle next = child->next;
            if (child->type == IT_LAMINATE) {
                if (!ForgetLaminateLoading(child, keys, loading) && child == current)
                    currentWithout = child;
            } else if (child->type == IT_MSWRES && keys.switchResult.Of(child) == loading) {
                DeleteStoreItem(child);
            }
            child = next;
        }
    });
    if (currentWithout != nullptr)
        LamNoteNoLoadResponses(currentWithout);
}

[[gnu::noinline]] void ForgetPly(Handle ply)
{
    const char* name = ItemTextOrNull(VRP_Name, ply);
    ForEachOpenCase(ply, [&](Handle caseItem) {
        for (Handle laminate : ChildrenOfType(caseItem, IT_LAMINATE))
            if (LaminateUsesPly(laminate, ply, name)) {
                DropLaminateResults(laminate);
                ForgetPlyHandles(laminate, ply);
            }
    });
}

} // namespace

void LamDropResultsOfLoading(Handle loading)
{
    if (loading != nullptr)
        ForgetLoading(loading);
}

void LamDropResultsUsingPly(Handle ply)
{
    if (ply == nullptr)
        return;
    const char* name = ItemTextOrNull(VRP_Name, ply);
    Handle caseItem = CaseOf(ply);
    // Dropping results deletes items below the laminates only, so the walk
    // over the case's children stays valid.
    for (Handle laminate = caseItem != nullptr ? FirstChild(caseItem) : nullptr; laminate != nullptr;
         laminate = laminate->next)
        if (laminate->type == IT_LAMINATE && LaminateUsesPly(laminate, ply, name))
            DropLaminateResults(laminate);
}

void LamForgetDeletedItem(Handle item)
{
    if (item == nullptr)
        return;
    if (item->type == IT_PLY)
        ForgetPly(item);
    else if (item->type == IT_LOADING)
        ForgetLoading(item);
}
