// The metal-sandwich results of a plate FE run: the governing reserve factors
// with their positions, the local-load hand-over of the evaluated element, and
// the core and face stresses of an element result.
#include "special/special.h"

#include <cfloat>
#include <cmath>

// The row order matters: StoreMetalSandwichFeResults maps rows 0 to 2 to the yield, FS and WB
// variables by position, and takes the web-collapse row by its own index.
MetalSandwichFeRow MetalSandwichFeSummary[MSFE_ROWS] = {};
MetalSandwichLocalLoadState MetalSandwichLocalLoad = {};

namespace {

// A value beyond the critical marker (undefined, infinite, critical) as 0.
double Defined(double value)
{
    // Both limits are excluded, and a NaN fails the comparisons, so it becomes 0 too.
    return value > -RF_CRIT && value < RF_CRIT ? value : 0.0;
}

} // namespace

void ResetMetalSandwichFeSummary()
{
    // The reserve factor starts at DBL_MAX, so a row that nothing updates is stored as undefined.
    for (MetalSandwichFeRow& row : MetalSandwichFeSummary)
        row = {DBL_MAX, 0.0, 0.0, 0};
}

void EvaluateMetalSandwichPlateElement(double angle, Handle loading, Handle laminate, Handle item)
{
    Handle result = FindOrCreateMetalSandwichResult(laminate, loading, 0, angle);
    double shear = Defined(GetItemDoubleVar(VRT_c_sigzx, item));
    double core = 0.0, face = 0.0;
    // Without a result, core and face stay 0 and are still written to the item.
    if (result != nullptr) {
        for (int var : {VRMS_sig_xtc, VRMS_sig_xcc, VRMS_sig_xbc}) {
            double value = Defined(GetItemDoubleVar(var, result));
            // Compares sizes but keeps the sign: -80, 50 and 30 give -80.
            if (std::fabs(value) > std::fabs(core))
                core = value;
        }
        for (int var : {VRMS_sig_eqft, VRMS_sig_eqfm, VRMS_sig_eqfb}) {
            // The filling's equivalent stress counts by size, and an undefined value as 0.
            double value = std::fabs(GetItemDoubleVar(var, result));
            face = std::fmax(face, value > DBL_INF ? 0.0 : value);
        }
    }
    SetItemDoubleVar(shear, VRT_c_sigzx, item);
    SetItemDoubleVar(0.0, VRT_c_sigyz, item);
    // With the yz shear set to 0, the resulting shear is simply the size of the zx part.
    SetItemDoubleVar(std::fabs(shear), VRT_c_sigpr, item);
    SetItemDoubleVar(core, VRT_c_sigx, item);
    SetItemDoubleVar(face, VRT_sig_eq_f, item);
}

void StoreMetalSandwichFeResults(Handle result)
{
    const int vars[3][3] = {{VRT_RF_crit_YLD, VRT_x_RF_crit_YLD, VRT_y_RF_crit_YLD},
                            {VRT_RF_crit_FS, VRT_x_RF_crit_FS, VRT_y_RF_crit_FS},
                            {VRT_RF_crit_WB, VRT_x_RF_crit_WB, VRT_y_RF_crit_WB}};
    for (int row = 0; row < 3; ++row) {
        const MetalSandwichFeRow& source = MetalSandwichFeSummary[row];
        SetItemDoubleVar(source.value, vars[row][0], result);
        SetItemDoubleVar(source.x, vars[row][1], result);
        SetItemDoubleVar(source.y, vars[row][2], result);
    }
    // The web-collapse factor goes to the general options item, not to the result, and is skipped
    // when there is none.
    Handle options = CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
    if (options != nullptr)
        SetItemDoubleVar(MetalSandwichFeSummary[MSFE_WEB_COLLAPSE].value, VRG_MS_RF_pc, options);
}
