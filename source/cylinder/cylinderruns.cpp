// Cylinder and pressure-vessel analyses run on the current objects.
#include "cylinder/cylinder.h"

#include "gui/app.h"

int RunCylinderAnalysis()
{
    AppMessage(nullptr, "Cylinder analysis not available in this version");
    return 0;
}

int RunPressureVesselAnalysis(const char*)
{
    AppMessage(nullptr, "Pressure vessel analysis not available in this version");
    return 0;
}
