// The cylinder FE analyses and FE model, and the pressure vessel analysis.
#include "cylinder/cylinder.h"

#include "batch/batch.h"
#include "gui/app.h"

void RunCylinderAnalysis()
{
    BatchLog(BL_PLAIN, "Cylinder FE analysis is not available in this version.");
}

Handle CreateCylinderFeModel()
{
    BatchLog(BL_PLAIN, "FE model generation is not available in this version.");
    return nullptr;
}

Handle RunPressureVesselAnalysis(const char*)
{
    BatchLog(BL_PLAIN, "Pressure vessel analysis is not available in this version.");
    return nullptr;
}
