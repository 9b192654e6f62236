// The GUI platform's services to the core beyond the App layer: the option
// defaults. The App functions and the settings are declared in gui/app.h.
#pragma once

#include "store/store.h"

// The IT_GENERAL item kept by the option-defaults code, or null; a new case
// gets a deep copy of it as its options item.
extern Handle OptionsDefaultsItem;
