// The failure analysis of a laminate under given forces: the first-ply-failure
// evaluation as the finite-element solver and result import run it per
// element, with the mechanical loads alone and the result left current.
#include "failure/fpf_internal.h"

#include "laminate/laminate.h"

int LamCalcFailureAtLoad(double theta)
{
    if (CurrentCase == nullptr)
        return 0;
    if (Handle options = GetCurrentItem(IT_GENERAL))
        SetItemIntVar(VRG_ResType, FR_FPF, options);
    RunFirstPlyFailure(theta, FirstPlyEntry::AtLoad);

    // The result of the angle analysed: the caller reads the current result
    // as this laminate's, so one that the run did not leave must not stay
    // current.
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    Handle loading = GetCurrentItem(IT_LOADING);
    Handle result = nullptr;
    if (laminate != nullptr && loading != nullptr) {
        LamFailureKeys keys = CurrentLamFailureKeys(1);
        Handle response = LamFindLoadResponse(loading, theta);
        if (response != nullptr)
            result = LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH,
                                  keys.resType);
    }
    if (result == nullptr) {
        SetCurrentItemRaw(IT_LAMRESRF, nullptr);
        return 0;
    }
    SetCurrentItem(result);
    return 1;
}
