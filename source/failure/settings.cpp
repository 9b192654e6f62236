// The failure settings of the options item around an analysis: making sure a
// first-ply-failure result exists for the current settings.
#include "failure/failure.h"

#include "laminate/laminate.h"

void ApplyFailureSettings()
{
    double theta = LaminateAnalysisAngle();
    if (LamFindFailureResult(1) == 0) {
        LamCalcFPF(theta);
        LamFindFailureResult(1);
    }
    if (GetIntVar(VRG_DDF) != 0)
        LamEvalFailureResult(theta);
}
