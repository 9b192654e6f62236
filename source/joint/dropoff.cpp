// The layer drop-off analysis run from report macros and the analysis menus.
#include "joint/joint.h"

int RunLayerDropOffAnalysis()
{
    return 0;
}
