// Joint and layer drop-off analyses.
//
// This is the public header of source/joint: it declares what other folders
// may call.
#pragma once

#include "store/store.h"

// The ply of the current case whose name equals the name exactly; failing
// that the matrix material of that name; null when neither exists or for a
// null name.
Handle FindPlyOrMatrixByName(const char* name);
