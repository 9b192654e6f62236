// Thermal conductivities of a ply in axes turned by an angle.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <cmath>

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

} // namespace

void PlyCalcConductivity(Handle plyResult, double theta)
{
    if (plyResult == nullptr)
        return;
    Handle ply = CurrentCase != nullptr ? GetCurrentItem(IT_PLY) : nullptr;
    double lambda1 = GetItemDoubleVar(VRP_lambda_1, ply);
    double lambda2 = GetItemDoubleVar(VRP_lambda_2, ply);
    double lambda3 = GetItemDoubleVar(VRP_lambda_3, ply);
    double c = std::cos(theta * DEGREES_TO_RADIANS);
    double s = std::sin(theta * DEGREES_TO_RADIANS);
    bool inPlane = IsValidConductivity(lambda1) && IsValidConductivity(lambda2);
    const int vars[4] = {VRP_lambda_x, VRP_lambda_y, VRP_lambda_xy, VRP_lambda_z};
    const double values[4] = {inPlane ? c * c * lambda1 + s * s * lambda2 : DBL_MAX,
                              inPlane ? s * s * lambda1 + c * c * lambda2 : DBL_MAX,
                              inPlane ? c * s * (lambda1 - lambda2) : DBL_MAX,
                              IsValidConductivity(lambda3) ? lambda3 : DBL_MAX};
    DoubleVarList<4>{vars}.Write(plyResult, values);
}
