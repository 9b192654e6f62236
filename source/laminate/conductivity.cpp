// Thermal conductivities of a ply in axes turned by an angle.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"

#include <cmath>

namespace {

// Rotates the current ply's in-plane conductivities by an angle in degrees and writes four values
// to a result item, with DBL_MAX in place of any that cannot be computed.
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

} // namespace

PlyConductivities ReadPlyConductivities(Handle ply)
{
    return {GetPlyDoubleVar(VRP_lambda_1, ply), GetPlyDoubleVar(VRP_lambda_2, ply),
            GetPlyDoubleVar(VRP_lambda_3, ply)};
}

void WriteRotatedConductivities(Handle plyResult, double theta, const PlyConductivities& ply,
                                const DoubleVarList<4>& vars)
{
    // Turning in the plane leaves lambda3 unchanged, so it is kept even when lambda1 or lambda2 is
    // invalid.
    double values[4] = {DBL_MAX, DBL_MAX, DBL_MAX, IsValidConductivity(ply.lambda3) ? ply.lambda3 : DBL_MAX};
    if (IsValidConductivity(ply.lambda1) && IsValidConductivity(ply.lambda2)) {
        double c = std::cos(theta * DEGREES_TO_RADIANS);
        double s = std::sin(theta * DEGREES_TO_RADIANS);
        // With lambda1 = 5, lambda2 = 1 and theta = 30, the values are 4, 2 and about 1.732; the
        // first two always sum to lambda1 + lambda2.
        values[0] = c * c * ply.lambda1 + s * s * ply.lambda2;
        values[1] = s * s * ply.lambda1 + c * c * ply.lambda2;
        values[2] = c * s * (ply.lambda1 - ply.lambda2);
    }
    vars.Write(plyResult, values);
}

void PlyCalcConductivity(Handle plyResult, double theta)
{
    if (plyResult == nullptr)
        return;
    // Without a current case the ply is null, yet the write below still runs.
    Handle ply = CurrentCase != nullptr ? GetCurrentItem(IT_PLY) : nullptr;
    WriteRotatedConductivities(plyResult, theta, ReadPlyConductivities(ply),
                               DoubleVarList<4>{RotatedConductivityVars});
}
