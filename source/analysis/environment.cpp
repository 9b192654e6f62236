// Whether the case environment varies through the laminate thickness.
#include "analysis/analysis.h"

#include "store/store.h"

int IsEnvironmentDistributed()
{
    return GetDoubleVar(VRC_Env_Temp_top) != GetDoubleVar(VRC_Env_Temp_bottom) ||
                   GetDoubleVar(VRC_Env_Moist_top) != GetDoubleVar(VRC_Env_Moist_bottom)
               ? 1
               : 0;
}
