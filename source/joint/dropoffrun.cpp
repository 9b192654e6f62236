// The layer drop-off analysis run of the current drop-off item, started from
// report macros and the analysis menus.
#include "joint/joint.h"

int RunLayerDropOffAnalysis()
{
    return 0;
}
