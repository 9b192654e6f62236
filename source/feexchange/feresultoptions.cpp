// The rotation of shell element resultants into another frame and the
// snapshot of the analysis options kept with an FE import's results.
#include "feexchange/feexchange.h"

#include <cmath>

// Turns eight shell resultants by an angle in degrees and, separately, copies analysis settings
// onto the current FE import item. Entries 0-2 and 3-5 of the resultants turn as x, y, xy tensor
// components, 6-7 as a vector; at 90 degrees x and y swap and xy changes sign. Keep in and out
// apart, because out[6] is written before in[6] is read again for out[7].
void RotateShellResultants(double degrees, const double in[8], double out[8])
{
    const double a = degrees * 3.141592653589793 / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    for (int first : {0, 3}) {
        const double x = in[first], y = in[first + 1], xy = in[first + 2];
        out[first] = c * c * x + s * s * y - 2 * s * c * xy;
        out[first + 1] = s * s * x + c * c * y + 2 * s * c * xy;
        out[first + 2] = s * c * x - s * c * y + (c * c - s * s) * xy;
    }
    out[6] = c * in[6] - s * in[7];
    out[7] = s * in[6] + c * in[7];
}

void StoreFeImportAnalysisOptions()
{
    const Handle item = GetCurrentItem(IT_FEIMPORT);
    // With no current FE import there is nothing to store on.
    if (item == nullptr)
        return;
    SetItemIntVar(VRIM_FPFresults, 1, item);
    for (const auto& [target, source] : {std::pair{VRIM_FoSc, VRG_FoSc}, {VRIM_FoSv, VRG_FoSv}, {VRIM_SF_l, VRG_SF_l}})
        SetItemDoubleVar(GetDoubleVar(source), target, item);
    for (const auto& [target, source] : {std::pair{VRIM_Wrinkling, VRG_Wrinkling}, {VRIM_StressPlaneM, VRG_StressPlaneM}})
        SetItemIntVar(target, GetIntVar(source), item);
    for (const auto& [target, source] :
         {std::pair{VRIM_FailureFuncDesc, VRG_FailureFuncDesc}, {VRIM_FailureFuncCritDesc, VRG_FailureFuncCritDesc}})
        SetItemStringVar(target, item, GetStringVar(source));
}
