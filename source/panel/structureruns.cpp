// Plate and panel analyses run on the current objects.
#include "panel/panel.h"

#include "gui/app.h"

int EvalPlateExtremes()
{
    AppMessage(nullptr, "Plate analysis not available in this version");
    return 0;
}

int CheckPanelLoadNoPatch()
{
    AppMessage(nullptr, "Panel analysis not available in this version");
    return 0;
}

int RunPanelElmerAnalysis()
{
    AppMessage(nullptr, "Panel analysis not available in this version");
    return 0;
}
