// The run-mode bit set of the process.
#include "startup/startup.h"

int RunMode = RM_WINDOWED;
