// The rule functions of laminate and ply computations: properties and load
// responses at a rotation angle, first-ply failure and strength allowables,
// building a lay-up layer by layer, ply strength data, and the laminate
// analyses of the analysis menus run on named objects.
// The batch header comes before the engine's, which declares a function named
// BatchCommand that would hide the command-table type.
#include "batch/batch.h"

#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "laminate/laminate.h"
#include "store/store.h"

#include <array>
#include <cfloat>
#include <string>

namespace {

// Makes the laminate named by argument `position` current; null, changing
// nothing, when the current case has none of that name.
Handle SelectLaminate(void* environment, int position)
{
    Handle laminate = FindItemByName(LexemeArgument(environment, position).c_str(), VRL_Name, IT_LAMINATE);
    return laminate != nullptr ? SetItemByHandle(laminate) : nullptr;
}

// VRG_DLF from a degraded flag: 0 and 1 are stored, any other flag leaves it.
void SetDegradedFlag(int flag)
{
    if (flag == 0 || flag == 1)
        SetIntVar(VRG_DLF, flag);
}

// The five strength values of a kind: 1 the stress allowables, 2 the strain
// allowables; null for another kind.
const std::array<int, 5>* StrengthVariables(int kind)
{
    static const std::array<int, 5> stresses = {VRS_s1c, VRS_s1t, VRS_s2c, VRS_s2t, VRS_s6};
    static const std::array<int, 5> strains = {VRS_e1c, VRS_e1t, VRS_e2c, VRS_e2t, VRS_e6};
    return kind == 1 ? &stresses : kind == 2 ? &strains : nullptr;
}

// Makes the item of the type (argument 1) and name (argument 2) current when
// there is one, then the first strength item (IT_STRESS, VRS_Type 1) under
// the current item of that type; returns it, or null when there is none.
Handle SelectPlyStrengthItem(void* environment)
{
    const int type = TypeArgument(environment, 1);
    if (type < 0)
        return nullptr;
    if (Handle item = FindItemByTypeName(type, LexemeArgument(environment, 2).c_str()))
        SetItemByHandle(item);
    Handle strength = FindChildItemByIntVar(GetCurrentItem(type), VRS_Type, IT_STRESS, 1);
    return strength != nullptr ? SetItemByHandle(strength) : nullptr;
}

// Writes the five values of the kind into the current item's strength item.
void WritePlyStrength(void* environment, const double* values)
{
    const std::array<int, 5>* vars = StrengthVariables(IntArgument(environment, 3));
    Handle strength = vars != nullptr ? SelectPlyStrengthItem(environment) : nullptr;
    if (strength == nullptr)
        return;
    for (size_t i = 0; i < vars->size(); ++i)
        SetItemDoubleVar(values[i], (*vars)[i], strength);
}

} // namespace

int LamCalcOopShearClp(void* environment)
{
    LamCalcOopShear(DoubleArgument(environment, 1, 0.0));
    return 0;
}

int LamCalcFPFClp(void* environment)
{
    LamDeleteResults();
    return LamCalcFPF(DoubleArgument(environment, 1, 0.0));
}

void LamCalcFailureClp(void* environment)
{
    SetDoubleVar(VRG_LamAngle, DoubleArgument(environment, 1, 0.0));
    LamDeleteResults();
    if (IsEnvironmentDistributed())
        RunAnalysisObject(AO_LAMINATE_MARGINS);
    else
        ApplyFailureSettings();
}

void CalcLamStrengthClp(void* environment, DATA_OBJECT* result)
{
    SelectLaminate(environment, 1);
    if (Handle laminate = GetCurrentItem(IT_LAMINATE))
        DeleteChildItems(laminate, IT_STRENGTH);
    SetDoubleVar(VRG_LamAngle, 0.0);
    SetDegradedFlag(IntArgument(environment, 2));
    LamCalcStrengthAllowables();
    static const int allowables[] = {VRSA_sig_xt_FPF, VRSA_sig_xc_FPF, VRSA_sig_yt_FPF,
                                     VRSA_sig_yc_FPF, VRSA_sig_sp_FPF, VRSA_sig_sn_FPF};
    double values[6];
    Handle strength = GetCurrentItem(IT_STRENGTH);
    for (int i = 0; i < 6; ++i)
        values[i] = strength != nullptr ? GetItemDoubleVar(allowables[i], strength) : DBL_MAX;
    if (strength != nullptr)
        DeleteStoreItem(strength);
    ReturnFloats(environment, result, values, 6);
}

// The plate results after the shear-correction set-up, then the plate FE
// result items are deleted; an empty list when the set-up fails.
void PlateCalcFailureClp(void* environment, DATA_OBJECT* result)
{
    if (!SetPlateShearCorrectionData()) {
        ReturnFloats(environment, result, nullptr, 0);
        return;
    }
    static const int results[] = {
        VRT_RF_crit,   VRT_w_max,     VRT_Nx_max,    VRT_Ny_max,    VRT_Nxy_max,   VRT_Nx_min,    VRT_Ny_min,
        VRT_Nxy_min,   VRT_x_max_Nx,  VRT_y_max_Nx,  VRT_x_max_Ny,  VRT_y_max_Ny,  VRT_x_max_Nxy, VRT_y_max_Nxy,
        VRT_x_min_Nx,  VRT_y_min_Nx,  VRT_x_min_Ny,  VRT_y_min_Ny,  VRT_x_min_Nxy, VRT_y_min_Nxy,
    };
    static_assert(sizeof results / sizeof results[0] == 20, "twenty plate results");
    double values[20];
    for (int i = 0; i < 20; ++i) {
        Handle owner = GetCurrentItem(GetVarDef(results[i])->ownerType);
        values[i] = owner != nullptr ? GetItemDoubleVar(results[i], owner) : 0.0;
    }
    DeleteStoreItemsOfType(IT_PFEARESXY);
    DeleteStoreItemsOfType(IT_PFEARES);
    ReturnFloats(environment, result, values, 20);
}

// Appends a lay-up layer of the kind to the current laminate, or with kind 1
// finishes the lay-up and brings its stack, thickness variables and layer
// criteria up to date. Returns 1, or 0 without a current laminate.
int AddNewFLayerClp(void* environment)
{
    if (GetCurrentItem(IT_LAMINATE) == nullptr)
        return 0;
    const int kind = IntArgument(environment, 4);
    NewItemWithValues(LexemeArgument(environment, 1).c_str(), kind, IntArgument(environment, 5),
                      DoubleArgument(environment, 2, DBL_MAX), DoubleArgument(environment, 3, 0.0));
    if (kind == MOD_STOP) {
        RebuildLaminateLayers(0, 0);
        EvalLaminateThickness();
        LamAssignFailureFuncs();
    }
    return 1;
}

// The second argument of RebuildLaminateLayers is the alternative rule: the
// plain chain rebuilds with it off, the second variant with it on.
void UpdateLayerChainClp(void* environment)
{
    RebuildLaminateLayers(IntArgument(environment, 1), 0);
}

void UpdateLayerChain2Clp(void* environment)
{
    RebuildLaminateLayers(IntArgument(environment, 1), 1);
}

void LamSetStressItemClp(void* environment)
{
    Handle loadResponse = GetCurrentItem(IT_LAMLRSP);
    if (loadResponse == nullptr)
        return;
    if (Handle part = LamFindLoadResponsePart(loadResponse, IntArgument(environment, 1)))
        SetItemByHandle(part);
}

void LamStrengthSetItemsClp(void*)
{
    LamStrengthSetItems();
}

int LamSolidEva(void*)
{
    if (GetCurrentItem(IT_LAMINATE) == nullptr)
        return 0;
    LamSolidEvaluate();
    return 1;
}

void SetLamFailFuncClp(void* environment)
{
    SelectLaminate(environment, 1);
    if (GetCurrentItem(IT_LAMINATE) != nullptr)
        LamAssignFailureFuncs();
}

void GetPlyFailureClp(void* environment, DATA_OBJECT* result)
{
    double values[5] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    const std::array<int, 5>* vars = StrengthVariables(IntArgument(environment, 3));
    Handle strength = SelectPlyStrengthItem(environment);
    for (size_t i = 0; strength != nullptr && vars != nullptr && i < vars->size(); ++i)
        values[i] = GetItemDoubleVar((*vars)[i], strength);
    ReturnFloats(environment, result, values, 5);
}

void SetPlyFailureClp(void* environment)
{
    double values[5];
    for (int i = 0; i < 5; ++i)
        if (!NumberArgument(environment, 4 + i, values[i]))
            return;
    WritePlyStrength(environment, values);
}

void SetPlyFailureUndefinedClp(void* environment)
{
    const double values[5] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    WritePlyStrength(environment, values);
}

void RunLaminate25dAnalysisClp(void* environment)
{
    if (SelectLaminate(environment, 1) == nullptr)
        return;
    SetDoubleVar(VRG_LamAngle, DoubleArgument(environment, 2, 0.0));
    EvalLaminateProperties();
}

void RunLaminateLrspAnalysisClp(void* environment)
{
    if (SelectLaminate(environment, 1) == nullptr)
        return;
    Handle loading = FindItemByTypeName(IT_LOADING, LexemeArgument(environment, 2).c_str());
    if (loading == nullptr)
        return;
    SetItemByHandle(loading);
    SetDoubleVar(VRG_LamAngle, 0.0);
    const std::string word = LexemeArgument(environment, 3);
    if (word == "load-response")
        EvalLaminateStrains();
    else if (word == "failure") {
        EvalLaminateMargins();
        LogMissingReserveFactor(GetCurrentItem(IT_LAMINATE), loading, GetCurrentItem(IT_LAMRESRF));
    }
}

void RunLaminateStrengthAnalysisClp(void* environment)
{
    if (SelectLaminate(environment, 1) == nullptr)
        return;
    SetDegradedFlag(IntArgument(environment, 2));
    LamCalcStrengthAllowables();
}
