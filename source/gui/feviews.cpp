// The views of FE models and of the store that scripts open.
#include "gui/app.h"

void AppOpen3DViewer(void* parent)
{
    AppMessage(parent, "The 3D viewer is not available in this version.");
}

void AppOpenModelPreview(int, void* parent)
{
    AppMessage(parent, "The model preview is not available in this version.");
}

