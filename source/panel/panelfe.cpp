// The panel FE analyses and FE model.
#include "panel/panel.h"

#include "batch/batch.h"
#include "gui/app.h"

void RunPanelElmerAnalysis()
{
    BatchLog(BL_PLAIN, "Panel FE analysis is not available in this version.");
}

Handle CreatePanelFeModel()
{
    BatchLog(BL_PLAIN, "FE model generation is not available in this version.");
    return nullptr;
}
