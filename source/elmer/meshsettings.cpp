// The mesh settings of the Elmer-based analyses (elements on a panel's long
// side, element aspect ratio, nonlinear load sub-steps), the subdivision of a
// straight line into nodes and the small plane helpers of the model builders.
#include "elmer/elmer.h"

#include <cmath>

namespace {

const double ElementsOnLongSide[] = {40, 80, 120, 160, 200};
const double AspectRatios[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1,  2,  3,  4,  5, 6,
                               7,   8,   9,   10,  11,  12,  13,  14,  15,  16, 17, 18, 19, 20};
const int NonlinearSubsteps[] = {1, 3, 5, 10, 20};

// Entry `var` of the options item's choice in `table`; the first entry without
// an options item or for an index outside the table.
template <typename T, size_t N>
T OptionTableValue(int var, const T (&table)[N])
{
    const Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    const int index = options != nullptr ? GetItemIntVar(options, var) : 0;
    return index >= 0 && index < static_cast<int>(N) ? table[index] : table[0];
}

} // namespace

double GetPanelElementsOnLongSide()
{
    return OptionTableValue(VRG_PanelNElem, ElementsOnLongSide);
}

double GetPanelAspectRatio()
{
    return OptionTableValue(VRG_PanelAspRatio, AspectRatios);
}

int GetNonlinearSubsteps()
{
    return OptionTableValue(VRG_NL_substeps, NonlinearSubsteps);
}

int SubdivideLineIntoNodes(int nMin, Array* x, Array* y, Array* z, const double P0[3], const double P1[3],
                           int flags, double h)
{
    for (const Array* a : {x, y, z})
        if (a == nullptr || a->kind != SK_DBL_TBL)
            return 0;
    if (!(h > 0.0) || !std::isfinite(h))
        return 0;
    const double d[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double r = L / h;
    if (!std::isfinite(r))
        return 0;
    const double whole = std::floor(r);
    int count = static_cast<int>(r - whole > 0.5 ? whole + 1.0 : whole);
    count = std::max(count, nMin);
    if (count < 1)
        count = 1;
    // Step = (P1 - P0) / L x (L / count); a point line (L = 0) repeats P0.
    double step[3] = {0.0, 0.0, 0.0};
    if (L > 0.0)
        for (int i = 0; i < 3; ++i)
            step[i] = d[i] / L * (L / count);

    int appended = 0;
    auto append = [&](const double p[3]) {
        SetDoubleArrayElem(x->count, x, p[0]);
        SetDoubleArrayElem(y->count, y, p[1]);
        SetDoubleArrayElem(z->count, z, p[2]);
        ++appended;
    };
    if (!(flags & 1))
        append(P0);
    for (int k = 1; k < count; ++k) {
        const double p[3] = {P0[0] + k * step[0], P0[1] + k * step[1], P0[2] + k * step[2]};
        append(p);
    }
    if (!(flags & 2))
        append(L > 0.0 ? P1 : P0);
    return appended;
}

void ScaleUnitDirection(double t, const double direction[4], double out[3])
{
    double u[3] = {direction[0], direction[1], direction[2]};
    if (!(direction[3] > 0.9999999 && direction[3] < 1.0000001)) {
        const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (length > 0.0)
            for (double& c : u)
                c /= length;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = t * u[i];
}

double ComputeTriangleNormal(const double A[3], const double B[3], const double P[3], double normal[4])
{
    const double u[3] = {B[0] - P[0], B[1] - P[1], B[2] - P[2]};
    const double v[3] = {A[0] - P[0], A[1] - P[1], A[2] - P[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (normal != nullptr) {
        for (int i = 0; i < 3; ++i)
            normal[i] = length > 0.0 ? n[i] / length : 0.0;
        normal[3] = 1.0;
    }
    return length;
}

int ComputePlaneThroughPoints(const double A[3], const double B[3], const double C[3], double plane[4])
{
    const double u[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
    const double v[3] = {C[0] - B[0], C[1] - B[1], C[2] - B[2]};
    plane[0] = u[1] * v[2] - u[2] * v[1];
    plane[1] = u[2] * v[0] - u[0] * v[2];
    plane[2] = u[0] * v[1] - u[1] * v[0];
    plane[3] = plane[0] * B[0] + plane[1] * B[1] + plane[2] * B[2];
    return 1;
}

double InterpolateZOnPlane(double point[3], const double p0[3], const double p1[3], const double p2[3])
{
    double plane[4];
    ComputePlaneThroughPoints(p1, p0, p2, plane);
    point[2] = plane[2] == 0.0 ? plane[3] : (plane[3] - plane[0] * point[0] - plane[1] * point[1]) / plane[2];
    return point[2];
}
