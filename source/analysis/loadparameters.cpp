// Quantities of the load parameters of a failure or design envelope: which
// unit a load-parameter entry of a load type is shown in.
#include "analysis/analysis.h"

#include "store/store.h"

namespace {

// Quantity codes of the load-parameter positions 0 to 7, one row per load
// type 1 to 4 (forces, forces and moments, normalised stresses, strains).
constexpr int LoadParameterQuantities[4][8] = {
    {21, 21, 21, 67, 44, 0, 0, 0},   // 1: N_x, N_y, N_xy, temperature, moisture
    {21, 21, 21, 49, 49, 49, 67, 44}, // 2: N, M, temperature, moisture
    {36, 36, 36, 36, 36, 36, 67, 44}, // 3: normalised stresses
    {35, 35, 35, 8, 8, 8, 67, 44},    // 4: strains and curvatures
};

} // namespace

int GetLoadComponentQuantity(int position, int loadType)
{
    if (loadType < 1 || loadType > 4 || position < 0 || position > 7)
        return 0;
    return LoadParameterQuantities[loadType - 1][position];
}
