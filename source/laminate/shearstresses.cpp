// The transverse shear stresses of a laminate load response and the core
// shear stresses of a sandwich.
//
// provisional: both steps do nothing yet; the transverse shear stresses of
// the layers, their maxima and the sandwich core shear come with the
// transverse shear analysis, which replaces this file.
#include "laminate/laminate.h"

void LamCalcTransverseShearStresses() {}

void LamCalcSandwichCoreShear(Handle item) {}
