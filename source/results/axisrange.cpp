// Axis ranges of plots: a data range made into "nice" limits and a tick step
// from the 1-2-5 series, angle axes kept within -90 .. 90 degrees, ranges with
// a given number of intervals (optionally with 0 on a given tick), and the
// common interval count of a left and a right y axis that share their 0 line.
#include "results/results.h"

#include <algorithm>
#include <cmath>

namespace {

// The 1-2-5 multiplier of a mantissa exponent r in [0, 1): 2 below log10 2,
// 5 below log10 5, else 10.
double OneTwoFive(double r)
{
    return r < std::log10(2.0) ? 2.0 : r < std::log10(5.0) ? 5.0 : 10.0;
}

// The fit of one axis in a trial of TwoAxisRange.
struct AxisFit {
    double lower, upper;
};

} // namespace

int NiceAxisRange(double* lower, double* upper, double* step)
{
    const double lo = std::min(*lower, *upper);
    double hi = std::max(*lower, *upper);
    if (!std::isfinite(*lower) || !std::isfinite(*upper) || !std::isfinite(hi - lo)) {
        *step = 0.0;
        return 0;
    }
    if (lo == hi)
        hi = lo + 1.0;
    const double g = (hi - lo) / 3.0;
    const double h = std::pow(10.0, std::floor(std::log10(g)));
    const double m = g / h >= 5.0 ? 5.0 : g / h >= 2.0 ? 2.0 : 1.0;
    double newLower = h * m * std::floor(lo / h / m);
    double newUpper = h * m * std::ceil(hi / h / m);
    if (newLower * newUpper > 0.0) {
        if (newLower > 0.0 && newUpper / newLower > 3.0)
            newLower = 0.0;
        else if (newUpper < 0.0 && newLower / newUpper > 3.0)
            newUpper = 0.0;
    }
    const int intervals = static_cast<int>((newUpper - newLower) / (h * m) + 0.5);
    *lower = newLower;
    *upper = newUpper;
    *step = (newUpper - newLower) / intervals;
    return intervals;
}

int AngleAxisRange(double* lower, double* upper, double* step)
{
    const double lo = std::min(*lower, *upper);
    double hi = std::max(*lower, *upper);
    if (!std::isfinite(*lower) || !std::isfinite(*upper) || !std::isfinite(hi - lo)) {
        *step = 0.0;
        return 0;
    }
    if (lo == hi) // one angle: the unit range above it, as for any axis
        hi = lo + 1.0;
    const double e = std::log10(hi - lo);
    const double f = std::floor(e);
    const double m = OneTwoFive(e - f);
    const double h = std::pow(10.0, f - 1.0);
    *step = h * m;
    double newLower = std::floor(lo / *step) * *step;
    if (newLower < -90.0) {
        newLower = -90.0;
        if (m == 2.0)
            *step = 3.0 * h;
    }
    // The step is at least a twentieth of the range, so the walk to the upper
    // limit ends after a few dozen steps; the bound only guards rounding.
    double newUpper = newLower;
    for (int steps = 0; newUpper < hi && steps < 1000; ++steps) {
        const double previous = newUpper;
        newUpper += *step;
        if (previous != 0.0 && std::fabs(newUpper / previous) < 1e-10)
            newUpper = 0.0;
    }
    newUpper = std::min(newUpper, 90.0);
    *lower = newLower;
    *upper = newUpper;
    return std::max(0, static_cast<int>((newUpper - newLower) / *step));
}

double NiceStep(double x, int* exponent)
{
    if (x == 0.0) {
        *exponent = 0;
        return 0.0;
    }
    const double e = std::log10(std::fabs(x));
    const double p = std::floor(e);
    *exponent = static_cast<int>(p);
    const double nice = std::pow(10.0, p) * OneTwoFive(e - p);
    return x < 0.0 ? -nice : nice;
}

int FitAxisRange(double* lower, double* upper, int intervals, int zeroIndex)
{
    if (zeroIndex >= 0) {
        FitZeroAlignedRange(intervals, zeroIndex, lower, upper);
        return intervals;
    }
    double d = *upper - *lower;
    if (!std::isfinite(d) || intervals <= 0)
        return intervals; // no axis can be fitted: the limits stay
    if (d == 0.0) {
        if (*upper > 0.0) {
            *lower = 0.0;
            d = *upper;
        } else {
            *upper = 0.0;
            d = -*lower;
        }
        if (d == 0.0) { // 0 .. 0: the unit range
            *upper = 1.0;
            d = 1.0;
        }
    }
    const double f = std::log10(d / intervals);
    const double h = std::pow(10.0, std::floor(f));
    double m = OneTwoFive(f - std::floor(f));
    double fittedLower = std::floor(*lower / (m * h)) * (m * h);
    // m at least doubles each time, so a few dozen passes reach any range.
    for (int grown = 0; grown < 200 && fittedLower + intervals * m * h < *upper - m * h / 10000.0; ++grown) {
        m = m == 2.0 ? 5.0 : 2.0 * m;
        fittedLower = std::floor(*lower / (m * h)) * (m * h);
    }
    *lower = fittedLower;
    *upper = fittedLower + intervals * m * h;
    return intervals;
}

void FitZeroAlignedRange(int intervals, int zeroIndex, double* lower, double* upper)
{
    const int n = intervals;
    const int z = zeroIndex;
    int exponent = 0;
    if (z == 0) {
        *upper = 0.0;
        *lower = NiceStep(*lower / n, &exponent) * n;
    } else if (z == n) {
        *lower = 0.0;
        *upper = NiceStep(*upper / n, &exponent) * n;
    } else if (*lower == 0.0 || *upper == 0.0) {
        double fittedLower = *lower, fittedUpper = *upper;
        FitAxisRange(&fittedLower, &fittedUpper, n, -1);
        double s = (fittedUpper - fittedLower) / n;
        // The zero tick moved: enlarge the step once, to the next 1-2-5 value,
        // when the range no longer covers the data.
        if (s * z < *upper || s * (z - n) > *lower)
            s = NiceStep(s, &exponent);
        *upper = s * z;
        *lower = s * (z - n);
    } else {
        const double s = std::max(NiceStep(*upper / z, &exponent), std::fabs(NiceStep(*lower / (n - z), &exponent)));
        *upper = s * z;
        *lower = -s * (n - z);
    }
}

int TwoAxisRange(double* leftLower, double* leftUpper, double* rightLower, double* rightUpper)
{
    double* lowers[2] = {leftLower, rightLower};
    double* uppers[2] = {leftUpper, rightUpper};
    if (*leftLower * *leftUpper > 0.0 && *rightLower * *rightUpper > 0.0) {
        for (int axis = 0; axis < 2; ++axis)
            FitAxisRange(lowers[axis], uppers[axis], 4, -1);
        if (*leftLower * *leftUpper > 0.0 && *rightLower * *rightUpper > 0.0)
            return 4;
    }
    // Both axes take 0 in and the same share of their span above and below it.
    double above = 0.0, below = 0.0;
    for (int axis = 0; axis < 2; ++axis) {
        *lowers[axis] = std::min(*lowers[axis], 0.0);
        *uppers[axis] = std::max(*uppers[axis], 0.0);
        const double span = *uppers[axis] - *lowers[axis];
        if (span > 0.0) {
            above = std::max(above, *uppers[axis] / span);
            below = std::max(below, -*lowers[axis] / span);
        }
    }
    AxisFit widened[2];
    for (int axis = 0; axis < 2; ++axis) {
        const double span = *uppers[axis] - *lowers[axis];
        widened[axis] = {-below * span, above * span};
    }
    // Trials: the first axis fitted freely, the other with 0 on its zero tick.
    int bestCount = 4;
    double bestScore = -1.0;
    AxisFit best[2] = {widened[0], widened[1]};
    for (int count = 4; count <= 10; ++count)
        for (int first = 0; first < 2; ++first) {
            AxisFit fit[2] = {widened[0], widened[1]};
            AxisFit& free = fit[first];
            AxisFit& aligned = fit[1 - first];
            FitAxisRange(&free.lower, &free.upper, count, -1);
            const int zeroIndex = static_cast<int>(count * free.upper / (free.upper - free.lower) + 0.5);
            FitAxisRange(&aligned.lower, &aligned.upper, count, zeroIndex);
            double score = 1.0;
            for (int axis = 0; axis < 2; ++axis)
                score *= (widened[axis].upper - widened[axis].lower) / (fit[axis].upper - fit[axis].lower);
            if (score > bestScore) {
                bestScore = score;
                bestCount = count;
                best[0] = fit[0];
                best[1] = fit[1];
            }
        }
    for (int axis = 0; axis < 2; ++axis) {
        *lowers[axis] = best[axis].lower;
        *uppers[axis] = best[axis].upper;
    }
    return bestCount;
}
