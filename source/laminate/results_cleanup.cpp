// Dropping angle results, deleting a temporary laminate with its plies and
// handing strength items on to a temporary ply.
#include "laminate/laminate.h"
#include "laminate/results_internal.h"

#include <algorithm>

int CopyFlaggedStressItems(Handle source, Handle target)
{
    if (SetItemByHandle(source) == nullptr || target == nullptr)
        return 0;
    int copied = 0;
    for (int stressType : {1, 0}) {
        Handle copy = CopyItem(FindChildItemByIntVar(source, VRS_Type, IT_STRESS, stressType));
        if (copy == nullptr)
            continue;
        if (AppendChildItem(target, copy) != 0) {
            FreeItem(copy);
            continue;
        }
        ++copied;
    }
    return copied;
}

void LamDeleteWithPlies(Handle laminate)
{
    if (laminate == nullptr)
        return;
    // Deleting a ply may null its entries in the list; an entry that repeats
    // an item already deleted is passed over all the same.
    std::vector<Handle> deleted;
    for (int k = 0; k < GetItemTblCount(VRL_PlyRefList, laminate); ++k) {
        Handle item = GetItemHandleTblVar(VRL_PlyRefList, laminate, k);
        if (item == nullptr || std::find(deleted.begin(), deleted.end(), item) != deleted.end())
            continue;
        deleted.push_back(item);
        DeleteStoreItem(item);
    }
    DeleteStoreItem(laminate);
}

void LamDeleteAllAngleResults()
{
    if (CurrentCase == nullptr)
        return;
    for (Handle laminate : ChildrenOfType(CurrentCase, IT_LAMINATE)) {
        SetCurrentItem(laminate);
        DeleteChildItems(laminate, IT_LAMRES);
        for (Handle layer : ChildrenOfType(laminate, IT_LAYER)) {
            SetCurrentItem(layer);
            DeleteChildItems(layer, IT_LAYRES);
        }
    }
}
