// The number of distinct layer angles of a laminate's stack.
#include "laminate/laminate.h"

#include <vector>

// Gathers the current laminate's layer angles into a list without repeats and returns the list's
// size, or 0 when no laminate is current.
int CountLaminateOrientations()
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (laminate == nullptr)
        return 0;
    RebuildLaminateLayers(1, 0);
    std::vector<double> angles;
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        double angle = GetItemDoubleVar(VRY_Ltheta, layer);
        bool known = false;
        // Equality is exact: 45, -45, 45 gives two, while angles that differ only by rounding
        // count separately.
        for (double seen : angles)
            known = known || seen == angle;
        if (!known)
            angles.push_back(angle);
    }
    return static_cast<int>(angles.size());
}
