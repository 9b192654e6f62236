// Finding the laminate and layer failure results of the current failure
// settings, and merging the reserve factors of a second first-ply-failure run
// with neutral safety factors.
#include "laminate/laminate.h"
#include "laminate/results_internal.h"

#include "failure/failure.h"

#include <cmath>

namespace {

// The criterion ("None") of a ply whose VRP_Physical is outside 1 to 6.
constexpr int NO_CRITERION = 23;

// The two result types under which layer failure results are stored.
int LayerResultType(int resType)
{
    return resType == FR_DLF_ONLY || resType == FR_DLF ? FR_DLF_ONLY : FR_FPF_ONLY;
}

// The reserve factors that LamEvalFailureResult merges.
constexpr int ReserveFactorVars[] = {VRL_RF_v, VRL_RF_c, VRL_RF, VRL_RF_vc, VRL_RF_r};
constexpr int RESERVE_FACTOR_COUNT = sizeof ReserveFactorVars / sizeof ReserveFactorVars[0];

// The failure settings of the options item that the failure keys read.
struct FailureOptionVars {
    VarAtPlace<int> resType{VRG_ResType};
    VarAtPlace<int> multipleCrit{VRG_MultipleCrit};
    VarAtPlace<int> fN{VRG_FFuncN};
    VarAtPlace<int> fNUD{VRG_FFuncNUD};
    VarAtPlace<int> fNH{VRG_FFuncNH};
    VarAtPlace<int> fNC{VRG_FFuncNC};
    VarAtPlace<int> fNCH{VRG_FFuncNCH};
    VarAtPlace<int> fNADH{VRG_FFuncNADH};
};

// ToOrthotropicCriterion, which depends on the criterion alone: the
// criterion asked for last at a place is answered there again without
// asking.
class OrthotropicOf {
public:
    int operator()(int criterion)
    {
        // The flag covers the first call: from_ starts at 0, so without it criterion 0 would be
        // answered with the initial 0 and ToOrthotropicCriterion never asked.
        if (!asked_ || criterion != from_) {
            to_ = ToOrthotropicCriterion(criterion);
            from_ = criterion;
            asked_ = true;
        }
        return to_;
    }

private:
    bool asked_ = false;
    int from_ = 0;
    int to_ = 0;
};

} // namespace

// Without an options item the keys come back value-initialized. With useEffectiveType nonzero the
// result type passes through EffectiveResultType, so the keys then also depend on the current
// laminate.
LamFailureKeys CurrentLamFailureKeys(int useEffectiveType)
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return {};
    const FailureOptionVars& vars = ForStoreLayout<FailureOptionVars>();
    int resType = vars.resType.Of(options);
    // Outside a multiple-criteria run the reinforced plies take the criteria
    // as set (GetReinforcedFailureFunc).
    const bool multiple = vars.multipleCrit.Of(options) == 1;
    int fN = multiple ? GetReinforcedFailureFunc(0) : vars.fN.Of(options);
    int fNUD = multiple ? GetReinforcedFailureFunc(1) : vars.fNUD.Of(options);
    // Each setting has its own memory, since one OrthotropicOf holds a single criterion: shared by
    // three settings that differ, it would be overwritten on each call and ask every time.
    thread_local OrthotropicOf orthotropicNH, orthotropicNC, orthotropicNADH;
    const int fNH = orthotropicNH(vars.fNH.Of(options));
    const int fNC = orthotropicNC(vars.fNC.Of(options));
    const int fNCH = vars.fNCH.Of(options);
    const int fNADH = orthotropicNADH(vars.fNADH.Of(options));
    return {fN, fNUD, fNH, fNC, fNCH, fNADH, useEffectiveType != 0 ? EffectiveResultType(resType) : resType};
}

// For a laminate with the LT_SANDW_METAL bit, FR_DLF and FR_WRINK become FR_FPF; other types, and
// calls with no current laminate, get resType back unchanged.
int EffectiveResultType(int resType)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || (GetItemIntVar(laminate, VRL_iLaminateType) & LT_SANDW_METAL) == 0)
        return resType;
    return resType == FR_DLF || resType == FR_WRINK ? FR_FPF : resType;
}

// Goes from the load response of the current loading and analysis angle to the failure result
// beneath it that matches the current keys. Returns 1 with that result current, or 0.
int LamFindFailureResult(int useEffectiveType)
{
    double angle = LaminateAnalysisAngle();
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || LamFirstLoadResponse(laminate) == nullptr)
        return 0;
    Handle loading = GetCurrentItem(IT_LOADING);
    LamFailureKeys keys = CurrentLamFailureKeys(useEffectiveType);
    Handle response = LamFindLoadResponse(loading, angle);
    if (response == nullptr)
        return 0;
    // Read after the response look-up, so a miss puts back the failure result that was current at
    // this point, not the one at entry.
    Handle before = GetCurrentItem(IT_LAMRESRF);
    Handle result = LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH,
                                 keys.resType);
    if (result == nullptr) {
        SetCurrentItemRaw(IT_LAMRESRF, before);
        return 0;
    }
    SetCurrentItem(result);
    return 1;
}

int LayerFindFailureResult()
{
    Handle layer = CurrentCase != nullptr ? GetCurrentItem(IT_LAYER) : nullptr;
    if (layer == nullptr)
        return 0;
    Handle loading = GetCurrentItem(IT_LOADING);
    double angle = LaminateAnalysisAngle();
    // The order matters: for a metal sandwich FR_DLF first becomes FR_FPF and then FR_FPF_ONLY,
    // while other laminates get FR_DLF_ONLY. Swapped, FR_DLF would turn into FR_DLF_ONLY, which
    // EffectiveResultType leaves as it is.
    int resType = LayerResultType(EffectiveResultType(GetItemIntVar(OptionsItem(), VRG_ResType)));
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    int physical = GetItemIntVar(ply, VRP_Physical);
    int criterion = physical >= 1 && physical <= 6
                        ? GetDefaultFailureFunc(physical - 1, GetItemIntVar(ply, VRP_Mechanical),
                                                GetItemIntVar(ply, VRP_Reinforcement))
                        : NO_CRITERION;
    Handle layerResult = FindItemByDoubleVar(angle, VRY_theta, IT_LAYRES);
    if (layerResult == nullptr)
        return 0;
    // The layer result stays current even when no failure result matches and 0 is returned.
    SetCurrentItem(layerResult);
    Handle result = FirstChildWhere(layerResult, IT_LAYRESRF, [&](Handle item) {
        return GetItemPtrVar(VRY_fLoading, item) == loading && GetItemIntVar(item, VRY_ResType) == resType &&
               GetItemIntVar(item, VRY_FailureFunc) == criterion;
    });
    if (result == nullptr)
        return 0;
    SetCurrentItem(result);
    return 1;
}

double MergedReserveFactor(double previous, double fresh)
{
    if (fresh == DBL_MAX || fresh == DBL_INF || std::isinf(fresh))
        return previous;
    if (previous == RF_CRIT)
        return previous;
    if (fresh < previous || fresh == RF_CRIT)
        return fresh;
    return previous;
}

void LamEvalFailureResult(double theta)
{
    Handle options = OptionsItem();
    double savedFoSc = GetItemDoubleVar(VRG_FoSc, options);
    double savedFoSv = GetItemDoubleVar(VRG_FoSv, options);
    int savedDLF = GetItemIntVar(options, VRG_DLF);
    int savedResType = GetItemIntVar(options, VRG_ResType);
    SetItemDoubleVar(1.0, VRG_FoSc, options);
    SetItemDoubleVar(1.0, VRG_FoSv, options);
    SetItemIntVar(VRG_DLF, 0, options);
    // Has to hold until the search after LamCalcFPF is done: LamFindFailureResult builds its keys
    // from this same options item, so restoring the old type sooner could make it look for another
    // result.
    SetItemIntVar(VRG_ResType, FR_FPF, options);

    Handle previous = CurrentCase != nullptr ? GetCurrentItem(IT_LAMRESRF) : nullptr;
    double saved[RESERVE_FACTOR_COUNT];
    // Copied before LamDeleteResults, after which the handle in previous is no longer used.
    // DBL_MAX stands for no earlier factor, so a fresh 1.5 is then taken as it is.
    for (int i = 0; i < RESERVE_FACTOR_COUNT; ++i)
        saved[i] = previous != nullptr ? GetItemDoubleVar(ReserveFactorVars[i], previous) : DBL_MAX;

    LamDeleteResults();
    LamCalcFPF(theta);
    if (LamFindFailureResult(1) != 0) {
        Handle result = GetCurrentItem(IT_LAMRESRF);
        for (int i = 0; i < RESERVE_FACTOR_COUNT; ++i) {
            double fresh = GetItemDoubleVar(ReserveFactorVars[i], result);
            SetItemDoubleVar(MergedReserveFactor(saved[i], fresh), ReserveFactorVars[i], result);
        }
    }

    SetItemDoubleVar(savedFoSc, VRG_FoSc, options);
    SetItemDoubleVar(savedFoSv, VRG_FoSv, options);
    SetItemIntVar(VRG_DLF, savedDLF, options);
    SetItemIntVar(VRG_ResType, savedResType, options);
}
