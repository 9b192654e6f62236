// Strength allowables of a laminate: the first-failure values of each in-plane
// resultant acting alone, found by running the laminate failure analysis for
// fourteen unit load cases on a temporary loading, and held in the laminate's
// allowables item.
#include "laminate/laminate.h"
#include "laminate/results_internal.h"

#include "analysis/analysis.h"
#include "failure/failure.h"

#include <iterator>

namespace {

// Kinds of the allowables rows: how the nominal stress follows from the
// resultant (N/h for forces, 6 M/h^2 for moments).
enum AllowablesRowKind : int {
    ROW_FORCE = 0,
    ROW_MOMENT = 1,
};

// Absent variable of a row.
constexpr int NO_VAR = -1;

// One unit load case and the allowables variables it fills.
struct AllowablesLoadCase {
    int component;       // the VRD_ component of the variable part that is loaded
    double value;        // its unit value (internal SI units)
    int loadType;        // VRD_Type of the temporary loading
    int kind;            // AllowablesRowKind
    int resultant;       // VRSA_ resultant allowable
    int stress;          // nominal stress allowable
    int strain;          // strain allowable, or NO_VAR
    int curvature;       // curvature allowable, or NO_VAR
    int modulus;         // laminate modulus of the laminate result, or NO_VAR
    int degradedModulus; // the same quantity of the degraded-laminate model item
    int failureMode;     // failure-mode text
    int criticalLayers;  // critical-layers text
};

constexpr AllowablesLoadCase AllowablesLoadCases[] = {
    {VRD_f1, +1.0, LOAD_FORCE0, ROW_FORCE, VRSA_nxt_FPF, VRSA_sig_xt_FPF, VRSA_eps_xt_FPF, NO_VAR, VRL_E_k_0_x,
     VRLD_E_k_0_x, VRSA_nxt_fm, VRSA_nxt_cl},
    {VRD_f1, -1.0, LOAD_FORCE0, ROW_FORCE, VRSA_nxc_FPF, VRSA_sig_xc_FPF, VRSA_eps_xc_FPF, NO_VAR, VRL_E_k_0_x,
     VRLD_E_k_0_x, VRSA_nxc_fm, VRSA_nxc_cl},
    {VRD_f2, +1.0, LOAD_FORCE0, ROW_FORCE, VRSA_nyt_FPF, VRSA_sig_yt_FPF, VRSA_eps_yt_FPF, NO_VAR, VRL_E_k_0_y,
     VRLD_E_k_0_y, VRSA_nyt_fm, VRSA_nyt_cl},
    {VRD_f2, -1.0, LOAD_FORCE0, ROW_FORCE, VRSA_nyc_FPF, VRSA_sig_yc_FPF, VRSA_eps_yc_FPF, NO_VAR, VRL_E_k_0_y,
     VRLD_E_k_0_y, VRSA_nyc_fm, VRSA_nyc_cl},
    {VRD_f3, +1.0, LOAD_FORCE0, ROW_FORCE, VRSA_nxyp_FPF, VRSA_sig_sp_FPF, VRSA_eps_sp_FPF, NO_VAR, VRL_G_k_0_xy,
     VRLD_G_k_0_xy, VRSA_nxyp_fm, VRSA_nxyp_cl},
    {VRD_f3, -1.0, LOAD_FORCE0, ROW_FORCE, VRSA_nxyn_FPF, VRSA_sig_sn_FPF, VRSA_eps_sn_FPF, NO_VAR, VRL_G_k_0_xy,
     VRLD_G_k_0_xy, VRSA_nxyn_fm, VRSA_nxyn_cl},
    {VRD_m1, +1.0, LOAD_FORCEM, ROW_MOMENT, VRSA_mxp_FPF, VRSA_sigf_xp_FPF, VRSA_epsf_xp_FPF, VRSA_kappa_xp_FPF,
     VRL_E_f_x, VRLD_E_f_x, VRSA_mxp_fm, VRSA_mxp_cl},
    {VRD_m1, -1.0, LOAD_FORCEM, ROW_MOMENT, VRSA_mxn_FPF, VRSA_sigf_xn_FPF, VRSA_epsf_xn_FPF, VRSA_kappa_xn_FPF,
     VRL_E_f_x, VRLD_E_f_x, VRSA_mxn_fm, VRSA_mxn_cl},
    {VRD_m2, +1.0, LOAD_FORCEM, ROW_MOMENT, VRSA_myp_FPF, VRSA_sigf_yp_FPF, VRSA_epsf_yp_FPF, VRSA_kappa_yp_FPF,
     VRL_E_f_y, VRLD_E_f_y, VRSA_myp_fm, VRSA_myp_cl},
    {VRD_m2, -1.0, LOAD_FORCEM, ROW_MOMENT, VRSA_myn_FPF, VRSA_sigf_yn_FPF, VRSA_epsf_yn_FPF, VRSA_kappa_yn_FPF,
     VRL_E_f_y, VRLD_E_f_y, VRSA_myn_fm, VRSA_myn_cl},
    {VRD_m3, +1.0, LOAD_FORCEM, ROW_MOMENT, VRSA_mxyp_FPF, VRSA_sigf_sp_FPF, VRSA_epsf_sp_FPF, VRSA_kappa_xyp_FPF,
     VRL_G_f_xy, VRLD_G_f_xy, VRSA_mxyp_fm, VRSA_mxyp_cl},
    {VRD_m3, -1.0, LOAD_FORCEM, ROW_MOMENT, VRSA_mxyn_FPF, VRSA_sigf_sn_FPF, VRSA_epsf_sn_FPF, VRSA_kappa_xyn_FPF,
     VRL_G_f_xy, VRLD_G_f_xy, VRSA_mxyn_fm, VRSA_mxyn_cl},
    {VRD_q1, +1.0, LOAD_FORCE0, ROW_FORCE, VRSA_qzxp_FPF, VRSA_sig_qzxp_FPF, NO_VAR, NO_VAR, NO_VAR, NO_VAR,
     VRSA_qzxp_fm, VRSA_qzxp_cl},
    {VRD_q2, +1.0, LOAD_FORCE0, ROW_FORCE, VRSA_qyzp_FPF, VRSA_sig_qyzp_FPF, NO_VAR, NO_VAR, NO_VAR, NO_VAR,
     VRSA_qyzp_fm, VRSA_qyzp_cl},
};
static_assert(std::size(AllowablesLoadCases) == 14, "fourteen unit load cases");

// The eight components of the variable part; every load case sets all of them.
constexpr int LoadedComponents[] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3, VRD_q1, VRD_q2};

// A reserve factor at or above this means that the load case does not fail
// the laminate.
constexpr double NO_FAILURE_RF = 1e40;

// The state of one allowables run.
struct AllowablesContext {
    Handle laminate = nullptr;
    Handle options = nullptr;
    int loadCase = 0;
    bool failed = false;
    int resultType = FR_FPF;
    int laminateType = 0;
    TemporaryItem loading;          // the temporary loading, deleted with its parts
    Handle variablePart = nullptr;
    Handle constantPart = nullptr;  // null without an environment
    Handle allowables = nullptr;    // the new IT_STRENGTH item
    Handle userLoading = nullptr;   // the loading current before the run
    double savedFoSc = DBL_MAX;
    double savedFoSv = DBL_MAX;
    bool savedFactors = false;
};

// The temporary loading "Virtual" with its variable part and, when the
// options item gives an environment temperature or moisture, a constant part
// that carries it on both surfaces.
void CreateAllowablesLoading(AllowablesContext& context)
{
    double T = context.options != nullptr ? GetItemDoubleVar(VRG_env_temp, context.options) : 0.0;
    double M = context.options != nullptr ? GetItemDoubleVar(VRG_env_moist, context.options) : 0.0;
    context.loading.Reset(CreateStoreItem(IT_LOADING));
    if (context.loading.Get() == nullptr || (context.variablePart = CreateStoreItem(IT_LOADPART)) == nullptr) {
        context.failed = true;
        return;
    }
    if (IsDefined(T) || IsDefined(M)) {
        if ((context.constantPart = CreateStoreItem(IT_LOADPART)) == nullptr) {
            context.failed = true;
            return;
        }
    }
    SetItemStringVar(VRD_Name, context.loading.Get(), "Virtual");
    SetItemIntVar(VRD_Type, LOAD_FORCE0, context.loading.Get());
    SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, context.variablePart);
    if (context.constantPart == nullptr)
        return;
    SetItemIntVar(VRD_Part, LOAD_PART_CONSTANT, context.constantPart);
    if (IsDefined(T)) {
        SetItemDoubleVar(T, VRD_tt, context.constantPart);
        SetItemDoubleVar(T, VRD_tb, context.constantPart);
    }
    if (IsDefined(M)) {
        SetItemDoubleVar(M, VRD_mt, context.constantPart);
        SetItemDoubleVar(M, VRD_mb, context.constantPart);
    }
}

// The result type of the load cases: first-ply failure, or the degraded
// laminate when the options ask for it (with wrinkling for a sandwich); a
// metal sandwich always first-ply failure.
int AllowablesResultType(int laminateType, int degraded, int wrinkling)
{
    if ((laminateType & LT_SANDW_METAL) != 0)
        return FR_FPF;
    if ((laminateType & (LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM)) != 0 && wrinkling != 0)
        return degraded != 0 ? FR_DLF : FR_FPF;
    return degraded != 0 ? FR_DLF_ONLY : FR_FPF;
}

// Creates the temporary loading, sets both safety factors to 1 (the old ones
// are kept) and reads the settings that choose the result type.
void InitAllowablesContext(AllowablesContext& context)
{
    CreateAllowablesLoading(context);
    if (context.failed)
        return;
    if (context.options != nullptr) {
        context.savedFoSc = GetItemDoubleVar(VRG_FoSc, context.options);
        context.savedFoSv = GetItemDoubleVar(VRG_FoSv, context.options);
        context.savedFactors = true;
        SetItemDoubleVar(1.0, VRG_FoSc, context.options);
        SetItemDoubleVar(1.0, VRG_FoSv, context.options);
    }
    int degraded = context.options != nullptr ? GetItemIntVar(context.options, VRG_DLF) : 0;
    int wrinkling = context.options != nullptr ? GetItemIntVar(context.options, VRG_Wrinkling) : 0;
    context.laminateType = GetItemIntVar(context.laminate, VRL_iLaminateType);
    context.resultType = AllowablesResultType(context.laminateType, degraded, wrinkling);
}

// Deletes the temporary loading, puts the safety factors back and makes the
// loading current that was current before the run.
void RestoreAllowablesContext(AllowablesContext& context)
{
    context.loading.Reset();
    if (context.savedFactors) {
        SetItemDoubleVar(context.savedFoSc, VRG_FoSc, context.options);
        SetItemDoubleVar(context.savedFoSv, VRG_FoSv, context.options);
    }
    if (context.userLoading != nullptr)
        SetCurrentItem(context.userLoading);
}

// Rebuilds the laminate's layer stack, which drops the results of the last
// load case, and gives it back the laminate type bits of the start.
void RefreshAllowablesLaminate(const AllowablesContext& context)
{
    SetCurrentItem(context.laminate);
    RebuildLaminateLayers(1, 0);
    SetItemIntVar(VRL_iLaminateType, context.laminateType, context.laminate);
}

// Loads the variable part with the row's unit component (every component 0
// when unloaded) and rebuilds the laminate for the load case.
void SetAllowablesLoadCase(AllowablesContext& context, int row, bool unloaded)
{
    const AllowablesLoadCase& load = AllowablesLoadCases[row];
    context.loadCase = row;
    SetItemIntVar(VRD_Type, load.loadType, context.loading.Get());
    for (int component : LoadedComponents)
        SetItemDoubleVar(component == load.component && !unloaded ? load.value : 0.0, component,
                         context.variablePart);
    SetCurrentItem(context.loading.Get());
    RefreshAllowablesLaminate(context);
}

// The failure result of the current settings for the laminate after an
// evaluation of its margins, or null when the evaluation made none.
Handle EvaluateLoadCaseFailure(const AllowablesContext& context)
{
    SetCurrentItem(context.laminate);
    EvalLaminateMargins();
    SetCurrentItem(context.laminate);
    return LamFindFailureResult(1) != 0 ? GetCurrentItem(IT_LAMRESRF) : nullptr;
}

// 1 when the environment alone (the constant part with the variable part
// unloaded) fails the laminate; 0 without a constant part. A laminate that
// cannot be evaluated at all is not taken as failed: its load cases then
// stay undefined one by one.
int ConstantPartFails(AllowablesContext& context)
{
    if (context.constantPart == nullptr)
        return 0;
    SetAllowablesLoadCase(context, 0, true);
    SetItemIntVar(VRG_ResType, FR_FPF_ONLY, context.options);
    Handle result = EvaluateLoadCaseFailure(context);
    double rf = result != nullptr ? GetItemDoubleVar(VRL_RF_c, result) : DBL_MAX;
    RefreshAllowablesLaminate(context);
    return rf != RF_CRIT && rf >= 1.0 ? 0 : 1;
}

// Every double allowable of every row set to the value; the texts untouched.
void FillAllowables(const AllowablesContext& context, double value)
{
    for (const AllowablesLoadCase& load : AllowablesLoadCases)
        for (int var : {load.resultant, load.stress, load.strain, load.curvature})
            if (var != NO_VAR)
                SetItemDoubleVar(value, var, context.allowables);
}

// The current row's double allowables undefined and its texts "-".
void ClearLoadCaseAllowables(const AllowablesContext& context)
{
    const AllowablesLoadCase& load = AllowablesLoadCases[context.loadCase];
    for (int var : {load.resultant, load.stress, load.strain, load.curvature})
        if (var != NO_VAR)
            SetItemDoubleVar(DBL_MAX, var, context.allowables);
    SetItemStringVar(load.failureMode, context.allowables, "-");
    SetItemStringVar(load.criticalLayers, context.allowables, "-");
}

// Copies a text variable of source into the target variable of target; an
// unset text empties it.
void CopyText(Handle source, int sourceVar, Handle target, int targetVar)
{
    const char* text = ItemTextOrNull(sourceVar, source);
    if (text != nullptr)
        SetItemStringVar(targetVar, target, text);
    else
        ClearItemText(targetVar, target);
}

bool IsDegradedRun(const AllowablesContext& context)
{
    return context.resultType == FR_DLF_ONLY || context.resultType == FR_DLF;
}

// The modulus of the row: the laminate's angle result, or in a degraded-
// laminate run the degraded model's value when the load case left a model
// that is not obsolete. Undefined when neither gives a usable value.
double LoadCaseModulus(const AllowablesContext& context, const AllowablesLoadCase& load)
{
    Handle result = NthChildOfType(context.laminate, IT_LAMRES, 0);
    double E = result != nullptr ? GetItemDoubleVar(load.modulus, result) : DBL_MAX;
    Handle model = IsDegradedRun(context) ? NthChildOfType(CurrentCase, IT_DLFMOD, 0) : nullptr;
    if (model != nullptr && GetItemIntVar(model, VRLD_Obsolete) == 0)
        E = GetItemDoubleVar(load.degradedModulus, model);
    return IsDefined(E) && E != 0.0 ? E : DBL_MAX;
}

// Writes the allowables of the current row from the failure result of its
// load case: the resultant RF times the unit value, the nominal stress, the
// strain and (moment rows) the surface curvature, and the failure mode and
// critical layers. A load case that does not fail, or that has no failure
// result, leaves the row undefined with "-" texts.
void StoreLoadCaseAllowables(const AllowablesContext& context, Handle failure)
{
    const AllowablesLoadCase& load = AllowablesLoadCases[context.loadCase];
    double rf = failure != nullptr ? GetItemDoubleVar(VRL_RF, failure) : DBL_MAX;
    if (!(rf < NO_FAILURE_RF)) {
        ClearLoadCaseAllowables(context);
        return;
    }
    double N = rf * load.value;
    double h = GetItemDoubleVar(VRL_h, context.laminate);
    bool thick = IsDefined(h) && h > 0.0;
    double E = load.modulus != NO_VAR ? LoadCaseModulus(context, load) : DBL_MAX;
    double sigma = !thick ? DBL_MAX : load.kind == ROW_MOMENT ? 6.0 * N / (h * h) : N / h;
    double epsilon = IsDefined(sigma) && IsDefined(E) ? sigma / E : DBL_MAX;
    double kappa = IsDefined(epsilon) ? epsilon * 2.0 / h : DBL_MAX;

    SetItemDoubleVar(N, load.resultant, context.allowables);
    SetItemDoubleVar(sigma, load.stress, context.allowables);
    if (load.strain != NO_VAR)
        SetItemDoubleVar(epsilon, load.strain, context.allowables);
    CopyText(failure, VRL_FailureMode, context.allowables, load.failureMode);
    CopyText(failure, VRL_CritLayers, context.allowables, load.criticalLayers);
    if (load.curvature != NO_VAR)
        SetItemDoubleVar(kappa, load.curvature, context.allowables);
}

// Runs the load cases of every row into the allowables item, or marks them
// all critical when the environment alone fails the laminate. The degraded
// model items a load case leaves are deleted after it, so that the next load
// case never reads a model of an earlier one.
void RunAllowablesLoadCases(AllowablesContext& context)
{
    if (ConstantPartFails(context) != 0) {
        FillAllowables(context, RF_CRIT);
        return;
    }
    SetItemIntVar(VRG_ResType, context.resultType, context.options);
    for (int row = 0; row < static_cast<int>(std::size(AllowablesLoadCases)); ++row) {
        SetAllowablesLoadCase(context, row, false);
        StoreLoadCaseAllowables(context, EvaluateLoadCaseFailure(context));
        if (IsDegradedRun(context))
            DeleteStoreItemsOfType(IT_DLFMOD);
    }
}

// Deletes the allowables items of the current laminate.
void DeleteAllowablesItems()
{
    DeleteStoreItemsOfType(IT_STRENGTH);
}

} // namespace

void LamCalcStrengthAllowables()
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    if (Handle existing = NthChildOfType(laminate, IT_STRENGTH, 0)) {
        SetCurrentItem(existing);
        return;
    }
    AllowablesContext context;
    context.laminate = laminate;
    context.options = OptionsItem();
    context.userLoading = GetCurrentItem(IT_LOADING);
    if (context.options != nullptr)
        SetItemDoubleVar(0.0, VRG_LamAngle, context.options);
    InitAllowablesContext(context);
    SetCurrentItem(laminate);
    context.allowables = CreateStoreItem(IT_STRENGTH);
    if (!context.failed && context.allowables != nullptr)
        RunAllowablesLoadCases(context);
    RestoreAllowablesContext(context);
    SetCurrentItem(laminate);
    if (context.allowables != nullptr)
        SetCurrentItem(context.allowables);
}

void LamStrengthSetItems()
{
    if (AnalysisSelection.laminates == nullptr)
        return;
    SetItemIntVar(VRG_ResType, FR_FPF_ONLY, OptionsItem());
    ForEachSelectedLaminate(DeleteAllowablesItems);
}
