// The notch normal angle: the direction of the normal to the notch edge at
// the polar angle of the options item.
#include "special/special.h"

#include <cfloat>
#include <cmath>

void EvalNotchDelta()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    auto read = [options](int var) {
        return options != nullptr ? GetItemDoubleVar(var, options) : 0.0;
    };
    const int shape = options != nullptr ? GetItemIntVar(options, VRG_ntc_shape) : 0;
    const double phi = read(VRG_ntc_phi);
    double delta = phi;
    if (shape != 0 && phi != DBL_MAX) {
        // The normal of the ellipse x = a cos t, y = b sin t at the polar
        // angle phi: tan(delta) = (a / b)^2 tan(phi).
        const double a = read(VRG_ntc_a), b = read(VRG_ntc_b);
        const double ratio = (a / b) * (a / b);
        const double sign = phi >= 0.0 ? 1.0 : -1.0;
        delta = sign * std::fabs(std::atan(ratio * std::tan(phi * 0.017453292519943295))) * 180.0 / 3.14159265358979323846;
    }
    if (!std::isfinite(delta) || (shape != 0 && (read(VRG_ntc_a) == DBL_MAX || read(VRG_ntc_b) == DBL_MAX)))
        delta = DBL_MAX; // no angle without the notch's shape: undefined
    if (options != nullptr)
        SetItemDoubleVar(delta, VRG_ntc_delta, options);
}
