// Degraded laminates: the virtual laminate copy and the degraded-laminate pass.
#include "failure/failure.h"

#include "laminate/laminate.h"

#include <cstdio>
#include <vector>

Handle CreateDegradedVirtualLaminate(Handle laminate)
{
    if (laminate == nullptr || CurrentCase == nullptr)
        return nullptr;
    int layerCount = GetItemIntVar(laminate, VRL_n);
    std::vector<Handle> layers;
    for (Handle child = laminate->child; child != nullptr; child = child->next)
        if (child->type == IT_LAYER)
            layers.push_back(child);

    Handle copy = CreateStoreItem(IT_LAMINATE);
    if (copy == nullptr)
        return nullptr;
    SetItemDoubleVar(GetItemDoubleVar(VRL_Tr, laminate), VRL_Tr, copy);
    SetItemDoubleVar(GetItemDoubleVar(VRL_mr, laminate), VRL_mr, copy);
    SetItemStringVar(VRL_Name, copy, "DLF_LAMVIRT");

    for (int i = 0; i < layerCount && i < static_cast<int>(layers.size()); ++i) {
        Handle ply = CopyItem(GetItemPtrVar(VRY_LhPly, layers[i]));
        char name[32];
        std::snprintf(name, sizeof name, "DLF_PLYVIRT%d", i);
        if (ply != nullptr) {
            if (ply->parent == nullptr)
                AppendChildItem(CurrentCase, ply);
            SetItemStringVar(VRP_Name, ply, name);
        }
        NewItemWithValues(ply != nullptr ? name : nullptr, MOD_REAL_LAYER, 0, GetItemDoubleVar(VRY_Lt, layers[i]),
                          GetItemDoubleVar(VRY_Ltheta, layers[i]));
        // The record keeps its own copy: another ply of the same name (the
        // copies of an enclosing pass) is never taken for it.
        Handle record = nullptr;
        for (Handle child = copy->child; child != nullptr; child = child->next)
            if (child->type == IT_FLAYER)
                record = child;
        SetItemHandleVar(VRY_FhPly, record, ply);
    }

    NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);
    RebuildLaminateLayers(1, 0);
    return copy;
}

// provisional: the degraded-laminate pass is not built yet.
int LamCalcDegradedFailure(double) { return 1; }
