// The transverse shear steps that the FE stiffness terms call.
//
// provisional: each does nothing yet; the out-of-plane shear stiffness, the
// transverse shear moduli and the shear correction factors come with the
// transverse shear analysis, which replaces this file.
#include "laminate/laminate.h"
#include "laminate/results_internal.h"

void LamCalcOopShear(double theta) {}

int LamCalcTransverseShearModuli(double angle)
{
    Handle options = OptionsItem();
    if (options != nullptr)
        SetItemDoubleVar(angle, VRG_LamAngle, options);
    return 0;
}

void LamCalcShearCorrection() {}
