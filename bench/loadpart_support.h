// The load parts of the laminate benchmarks: zero components and uniform
// surface temperature and moisture, on the current loading.
#pragma once

#include "laminate/laminate.h"

// A new load part (LOAD_PART_VARIABLE or LOAD_PART_CONSTANT) of the current
// loading, loading kind A, with zero forces and moments and the temperature
// and moisture on both surfaces.
inline Handle MakeUniformLoadPart(int part, double temperature, double moisture)
{
    Handle item = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, part, item);
    SetItemIntVar(VRD_Choice, LOADING_A, item);
    for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
        SetItemDoubleVar(0.0, var, item);
    for (int var : {VRD_tt, VRD_tb})
        SetItemDoubleVar(temperature, var, item);
    for (int var : {VRD_mt, VRD_mb})
        SetItemDoubleVar(moisture, var, item);
    return item;
}
