// Panel analyses run on the current objects.
#include "panel/panel.h"

#include "gui/app.h"

int CheckPanelLoadNoPatch()
{
    AppMessage(nullptr, "Panel analysis is not available in this version.");
    return 0;
}
