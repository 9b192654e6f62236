// Parametric laminates: the properties of a theta laminate or a percentage
// laminate for one value of its parameter.
//
// provisional: the virtual laminates that carry the parameter are not built
// yet; both evaluations leave the laminate as it is.
#include "laminate/laminate.h"

void LamCalcThetaLaminate(double) {}

void LamCalcPercentLaminate(double) {}
