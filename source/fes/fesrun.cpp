// The run status and the work storage of the in-house FE solver.
#include "fes/fes.h"

std::atomic<int> FesRunStatus{0};
std::atomic<int> FesStoppedByUser{0};
FesScratch FesScratchMatrices = {};
