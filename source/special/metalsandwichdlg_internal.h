// The metal sandwich dialogs inside source/special: the local-load dialog's
// controls for the one template table of both dialogs.
#pragma once

#include "gui/app.h"

extern const ControlTemplate MetalSwLoadControls[];
