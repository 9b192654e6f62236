// The option-defaults item that new cases copy as their options item.
#include "gui/gui.h"

Handle OptionsDefaultsItem = nullptr;
