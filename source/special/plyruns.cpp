// The runs of neighbouring layers that use one ply, and whether the plies of a
// laminate diffuse moisture alike.
#include "special/special.h"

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
    if (CountLaminatePlyRuns() <= 1)
        return 0;
    const std::vector<Handle> plies = LayerPlies();
    for (Handle ply : plies) {
        for (int var : {VRP_diffus_c, VRP_diffus_d, VRP_moist_max_a, VRP_moist_max_b})
            if (GetItemDoubleVar(var, ply) != GetItemDoubleVar(var, plies.front()))
                return 1;
    }
    return 0;
}
