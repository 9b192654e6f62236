// Deleting the analysis results of the current laminate before a new
// first-ply-failure run.
#include "failure/failure.h"

#include "store/store.h"

#include <vector>

namespace {

// Deletes the item's children of the type and, of its other children, their
// children of the type.
void DeleteChildrenAndGrandchildren(Handle item, int type)
{
    std::vector<Handle> doomed;
    for (Handle child = FirstChild(item); child != nullptr; child = child->next) {
        if (child->type == type) {
            doomed.push_back(child);
            continue;
        }
        for (Handle grandchild = FirstChild(child); grandchild != nullptr; grandchild = grandchild->next)
            if (grandchild->type == type)
                doomed.push_back(grandchild);
    }
    for (Handle victim : doomed)
        DeleteStoreItem(victim);
}

// Deletes the metal-sandwich results of the laminate: they are children of its
// case, keyed by the laminate's handle.
void DeleteMetalSandwichResults(Handle laminate)
{
    Handle caseItem = laminate->parent;
    if (caseItem == nullptr)
        return;
    std::vector<Handle> doomed;
    for (Handle child = FirstChild(caseItem); child != nullptr; child = child->next)
        if (child->type == IT_MSWRES && GetItemPtrVar(VRMS_hLam, child) == laminate)
            doomed.push_back(child);
    for (Handle victim : doomed)
        DeleteStoreItem(victim);
}

} // namespace

void LamDeleteResults()
{
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return;
    DeleteChildrenAndGrandchildren(laminate, IT_LAMLRSP);
    DeleteMetalSandwichResults(laminate);
    int layerCount = GetItemIntVar(laminate, VRL_n);
    int index = 0;
    for (Handle layer = FirstChild(laminate); layer != nullptr && index < layerCount; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        ++index;
        for (Handle result = FirstChild(layer); result != nullptr; result = result->next) {
            if (result->type != IT_LAYRES)
                continue;
            // Its pending children are layer load responses.
            DropPendingChildren(result);
            DeleteChildrenAndGrandchildren(result, IT_LAYRESXX);
            DeleteChildrenAndGrandchildren(result, IT_LAYRESRF);
        }
    }
}
