// The runs of neighbouring layers that use one ply, and whether a moisture
// diffusion run sees a temperature gradient across them.
#include "special/moisture_internal.h"

#include <vector>

namespace {

// The plies of the current laminate's first VRL_n layers, top to bottom.
std::vector<Handle> LayerPlies()
{
    std::vector<Handle> plies;
    Handle laminate = CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
    if (laminate == nullptr)
        return plies;
    const int layerCount = GetItemIntVar(laminate, VRL_n);
    for (Handle layer = FirstChild(laminate); layer != nullptr && static_cast<int>(plies.size()) < layerCount;
         layer = layer->next)
        if (layer->type == IT_LAYER)
            plies.push_back(GetItemPtrVar(VRY_LhPly, layer));
    return plies;
}

} // namespace

int CountLaminatePlyRuns()
{
    const std::vector<Handle> plies = LayerPlies();
    int runs = 0;
    for (std::size_t k = 0; k < plies.size(); ++k)
        if (k == 0 || plies[k] != plies[k - 1])
            ++runs;
    return runs;
}

int HasVaryingDiffusionData()
{
    if (CountLaminatePlyRuns() < 2)
        return 0;
    auto varies = [](double Tt, double Tb) { return Tt != Tb; };
    if (MoistureSpec.initialState == 1 && varies(MoistureSpec.initial.Tt, MoistureSpec.initial.Tb))
        return 1;
    if (MoistureSpec.finalState == 1 && varies(MoistureSpec.final.Tt, MoistureSpec.final.Tb))
        return 1;
    for (const MoistureCycle& cycle : MoistureSpec.cycles)
        if (cycle.number > 0 && varies(cycle.Tt, cycle.Tb))
            return 1;
    return 0;
}
