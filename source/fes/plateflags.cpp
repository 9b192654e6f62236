// The plate analysis choice of the in-house solver.
#include "fes/fes.h"

int FesPlateMode = 0;
int FesPlateLoadResponse = 0;
