// The moisture diffusion result items that a report reads at a position or a
// time: the depth (VRG_ntc_n) or the time (VRG_ntc_phi) set on the options item
// picks the distribution or history item of that key.
#include "special/special.h"

namespace {

// Makes current the first item of the type, under the current item of its
// parent type, whose key variable lies within 1e-15 of the option's value;
// nothing changes when there is none.
void SelectItemAtOption(int type, int keyVar, int optionVar)
{
    Handle item = FindItemByDoubleVar(GetDoubleVar(optionVar), keyVar, type);
    if (item != nullptr)
        SetCurrentItem(item);
}

} // namespace

void SelectTempDistItemAtZ()
{
    SelectItemAtOption(IT_TEMPDIST, VRTD_z, VRG_ntc_n);
}

void SelectMoistDistItemAtZ()
{
    SelectItemAtOption(IT_MOISTDIST, VRMD_z, VRG_ntc_n);
}

void SelectMoistDiffItemAtTime()
{
    SelectItemAtOption(IT_MOISTDIFF, VRMT_time, VRG_ntc_phi);
}
