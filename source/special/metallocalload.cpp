// The local-load analysis of metal sandwich laminates.
#include "special/special.h"

void AnalyseMetalSandwichLocalLoad(int, double) {}
