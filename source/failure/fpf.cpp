// The first-ply-failure analysis of the current laminate under the current
// loading.
//
// provisional: no evaluation yet; only the laminate failure result item of
// the current settings is provided under an existing load response, with its
// reserve factors undefined.
#include "failure/failure.h"

#include "laminate/laminate.h"

int LamCalcFPF(double theta)
{
    Handle loading = CurrentCase != nullptr ? GetCurrentItem(IT_LOADING) : nullptr;
    Handle response = LamFindLoadResponse(loading, theta);
    if (response == nullptr)
        return 1;
    LamFailureKeys k = CurrentLamFailureKeys(1);
    if (LamFindResRF(response, k.fN, k.fNUD, k.fNH, k.fNC, k.fNCH, k.fNADH, k.resType) == nullptr)
        LamResRFCreate(response, k.fN, k.fNUD, k.fNH, k.fNC, k.fNCH, k.fNADH, k.resType);
    return 1;
}
