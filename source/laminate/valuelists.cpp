// The value lists of parameter ranges: a range (from, to, step) of fibre
// fractions or directionalities expanded into the explicit values the report
// macros of a multiple micromechanics analysis run over.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <cmath>
#include <utility>

namespace {

// The number of values of a range from `from` to `to` (to >= from) by a step
// above 0: the steps rounded to the nearest whole number, halves upward, plus
// one; 1 when that cannot be counted, at most MaxRangeValues.
int RangeValueCount(double from, double to, double step)
{
    double count = std::trunc((to - from + step / 2.0) / step) + 1.0;
    if (!(count >= 1.0))
        return 1;
    return count < MaxRangeValues ? static_cast<int>(count) : MaxRangeValues;
}

} // namespace

void FillRangeValues(Array* values, ParameterRange* range)
{
    ClearArray(values);
    if (!IsDefined(range->to) || range->from == range->to) {
        SetDoubleArrayElem(0, values, range->from);
        return;
    }
    if (range->to < range->from)
        std::swap(range->from, range->to);
    if (!IsDefined(range->step)) {
        range->step = range->to - range->from;
        SetDoubleArrayElem(0, values, range->from);
        SetDoubleArrayElem(1, values, range->to);
        return;
    }
    range->step = std::fabs(range->step);
    const int count = range->step > 0.0 ? RangeValueCount(range->from, range->to, range->step) : 1;
    double x = range->from;
    double previous = range->from;
    for (int n = 0; n < count; ++n) {
        SetDoubleArrayElem(n, values, x);
        x += range->step;
        if (previous != 0.0) {
            if (std::fabs(x / previous) < 1e-13) {
                x = 0.0;
                previous = 0.0;
            } else {
                previous = x;
            }
        }
    }
}
