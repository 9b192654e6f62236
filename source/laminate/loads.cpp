// Load definition modes and conversions: the conversions of a load part
// between its input forms, the response operations on load-response items
// (resultants from deformations and back, nominal stresses, sums and
// differences of whole responses) and the load definition that turns a load
// part into the actual and mechanical responses of a laminate.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <cmath>

const int LamResponseVarList[] = {
    VRL_N_x,     VRL_N_y,     VRL_N_xy,    VRL_M_x,     VRL_M_y,     VRL_M_xy,    VRL_sig_x,
    VRL_sig_y,   VRL_sig_s,   VRL_sig_f_x, VRL_sig_f_y, VRL_sig_f_s, VRL_eps_x,   VRL_eps_y,
    VRL_eps_s,   VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s, VRL_kappa_x, VRL_kappa_y, VRL_kappa_s,
    VRL_cs_zx_t, VRL_cs_zx_b, VRL_cs_zx_m, VRL_cs_yz_t, VRL_cs_yz_b, VRL_cs_yz_m, -1,
};

const int LayerResponseVarList[] = {
    VRY_eps_xt,  VRY_eps_xb,  VRY_eps_xm,  VRY_eps_yt,  VRY_eps_yb,  VRY_eps_ym,  VRY_eps_st,
    VRY_eps_sb,  VRY_eps_sm,  VRY_eps_1t,  VRY_eps_1b,  VRY_eps_1m,  VRY_eps_2t,  VRY_eps_2b,
    VRY_eps_2m,  VRY_eps_6t,  VRY_eps_6b,  VRY_eps_6m,  VRY_sig_xt,  VRY_sig_xb,  VRY_sig_xm,
    VRY_sig_yt,  VRY_sig_yb,  VRY_sig_ym,  VRY_sig_st,  VRY_sig_sb,  VRY_sig_sm,  VRY_sig_1t,
    VRY_sig_1b,  VRY_sig_1m,  VRY_sig_2t,  VRY_sig_2b,  VRY_sig_2m,  VRY_sig_6t,  VRY_sig_6b,
    VRY_sig_6m,  VRY_sig_yzt, VRY_sig_yzb, VRY_sig_yzm, VRY_sig_zxt, VRY_sig_zxb, VRY_sig_zxm,
    VRY_sig_4t,  VRY_sig_4b,  VRY_sig_4m,  VRY_sig_5t,  VRY_sig_5b,  VRY_sig_5m,  -1,
};

static_assert(sizeof(LamResponseVarList) / sizeof(int) == LAM_RESPONSE_VALUE_COUNT + 1);
static_assert(sizeof(LayerResponseVarList) / sizeof(int) == LAYER_RESPONSE_VALUE_COUNT + 1);

namespace {

// The variable groups of a load-response item, each (x, y, s).
constexpr int Forces[3] = {VRL_N_x, VRL_N_y, VRL_N_xy};
constexpr int Moments[3] = {VRL_M_x, VRL_M_y, VRL_M_xy};
constexpr int MembraneStresses[3] = {VRL_sig_x, VRL_sig_y, VRL_sig_s};
constexpr int BendingStresses[3] = {VRL_sig_f_x, VRL_sig_f_y, VRL_sig_f_s};
constexpr int Strains[3] = {VRL_eps_x, VRL_eps_y, VRL_eps_s};
constexpr int Curvatures[3] = {VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
constexpr int SurfaceStrains[3] = {VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s};

// The in-plane components of a load part.
constexpr int ForceComponents[3] = {VRD_f1, VRD_f2, VRD_f3};
constexpr int MomentComponents[3] = {VRD_m1, VRD_m2, VRD_m3};

double ZeroIfUndefined(double value)
{
    return IsDefined(value) ? value : 0.0;
}

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// Reads three variables of the item, undefined ones as 0.
void Read3(Handle item, const int vars[3], double out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = ZeroIfUndefined(GetItemDoubleVar(vars[c], item));
}

void Write3(Handle item, const int vars[3], const double values[3])
{
    for (int c = 0; c < 3; ++c)
        SetItemDoubleVar(values[c], vars[c], item);
}

void Write3Undefined(Handle item, const int vars[3])
{
    const double undefined[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    Write3(item, vars, undefined);
}

double DifferenceWithCut(double a, double b)
{
    return SumWithCut(a, 0.0 - ZeroIfUndefined(b));
}

// VRL_h of the current laminate; 0 without one (may be undefined).
double CurrentLaminateThickness()
{
    Handle laminate = CurrentLaminate();
    return laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : 0.0;
}

// A 3 x 3 matrix of the current laminate result item; null when there is
// none or the matrix is undefined.
const double* CurrentLamMatrix(int var)
{
    const double* M = ItemMatrix(CurrentOrNull(IT_LAMRES), var);
    return M != nullptr && IsDefined(M[0]) ? M : nullptr;
}

// [[P, Q], [Q^T, R]] of the current laminate result item, or all DBL_MAX.
int AssembleLamMatrix6(int varP, int varQ, int varR, double out[36])
{
    const double* P = CurrentLamMatrix(varP);
    const double* Q = CurrentLamMatrix(varQ);
    const double* R = CurrentLamMatrix(varR);
    if (P == nullptr || Q == nullptr || R == nullptr) {
        for (int i = 0; i < 36; ++i)
            out[i] = DBL_MAX;
        return 0;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            out[r * 6 + c] = P[r * 3 + c];
            out[r * 6 + c + 3] = Q[r * 3 + c];
            out[(r + 3) * 6 + c] = Q[c * 3 + r];
            out[(r + 3) * 6 + c + 3] = R[r * 3 + c];
        }
    return 1;
}

// y = M x for a 3 x 3 matrix of the current result item, or undefined.
void WriteProduct3(Handle item, int matrixVar, const double x[3], const int outVars[3])
{
    const double* M = CurrentLamMatrix(matrixVar);
    if (M == nullptr) {
        Write3Undefined(item, outVars);
        return;
    }
    double y[3];
    MatVec3Sorted(M, x, y);
    Write3(item, outVars, y);
}

// ---- conversions of the current load part ----

// The current load part and the value of its variable that a conversion
// needs; null when there is no part, the value is undefined or, for a
// thickness, zero.
Handle ConversionPart(int var, bool nonZero, double* value)
{
    Handle part = CurrentOrNull(IT_LOADPART);
    if (part == nullptr)
        return nullptr;
    *value = GetItemDoubleVar(var, part);
    if (!IsDefined(*value) || (nonZero && *value == 0.0))
        return nullptr;
    return part;
}

// Multiplies each defined component of the group by the factor.
void ScaleComponents(Handle part, const int vars[3], double factor)
{
    for (int c = 0; c < 3; ++c) {
        double value = GetItemDoubleVar(vars[c], part);
        if (IsDefined(value))
            SetItemDoubleVar(value * factor, vars[c], part);
    }
}

// m_i += sign dz f_i where both are defined.
int ShiftMoments(double sign)
{
    double dz;
    Handle part = ConversionPart(VRD_dz, false, &dz);
    if (part == nullptr)
        return 0;
    for (int c = 0; c < 3; ++c) {
        double f = GetItemDoubleVar(ForceComponents[c], part);
        double m = GetItemDoubleVar(MomentComponents[c], part);
        if (IsDefined(f) && IsDefined(m))
            SetItemDoubleVar(m + sign * dz * f, MomentComponents[c], part);
    }
    return 1;
}

// Scales forces and moments by factors of the reference thickness VRD_h.
int ScaleByThickness(double (*forceFactor)(double h), double (*momentFactor)(double h))
{
    double h;
    Handle part = ConversionPart(VRD_h, true, &h);
    if (part == nullptr)
        return 0;
    if (forceFactor != nullptr)
        ScaleComponents(part, ForceComponents, forceFactor(h));
    ScaleComponents(part, MomentComponents, momentFactor(h));
    return 1;
}

// ---- the load definition ----

// The three load-response items of one load part.
struct PartResponses {
    Handle actual;
    Handle mechanical;
    Handle internal;
};

void DefineForcesZeroCurvature(const PartResponses& r)
{
    SetCurrentItem(r.mechanical);
    CopyLoadPartToResultants();
    LamCombineMembraneResultants(r.mechanical, r.internal, r.actual);
    SetCurrentItem(r.actual);
    LamStrainsCurvatureSuppressed();
    LamRestraintMoments();
    LamNominalStressesFromResultants();
    LamSubtractMoments(r.actual, r.internal, r.mechanical);
    SetCurrentItem(r.mechanical);
    LamStrainsFromResultants();
    LamNominalStressesFromResultants();
}

// ACT = MECH + INT, then the deformations and nominal stresses of both, with
// MECH current on entry.
void CompleteFromMechanicalResultants(const PartResponses& r)
{
    ZeroLamResponse(r.actual);
    AddLamResponse(r.actual, r.mechanical);
    AddLamResponse(r.actual, r.internal);
    LamStrainsFromResultants();
    LamNominalStressesFromResultants();
    SetCurrentItem(r.actual);
    LamStrainsFromResultants();
    LamNominalStressesFromResultants();
}

void DefineForcesAndMoments(const PartResponses& r)
{
    SetCurrentItem(r.mechanical);
    CopyLoadPartToResultants();
    CompleteFromMechanicalResultants(r);
}

void DefineNominalStresses(const PartResponses& r)
{
    SetCurrentItem(r.mechanical);
    CopyLoadPartToStresses();
    LamResultantsFromNominalStresses();
    CompleteFromMechanicalResultants(r);
}

void DefineStrains(const PartResponses& r)
{
    SetCurrentItem(r.actual);
    CopyLoadPartToStrains();
    LamResultantsFromStrains();
    LamNominalStressesFromResultants();
    ZeroLamResponse(r.mechanical);
    AddLamResponse(r.mechanical, r.actual);
    SubtractLamResponse(r.mechanical, r.internal);
}

// One load definition type: the conversions that turn a form-B part into the
// type's natural form (in order, null-ended) and the definition itself.
struct LoadDefinition {
    int type;
    int (*formB[3])();
    void (*define)(const PartResponses&);
};

constexpr LoadDefinition LoadDefinitions[] = {
    {LOAD_FORCE0, {LoadPartFromNominalStresses, LoadPartMomentsAddOffset, nullptr}, DefineForcesZeroCurvature},
    {LOAD_FORCEM, {LoadPartFromNominalStresses, LoadPartMomentsAddOffset, nullptr}, DefineForcesAndMoments},
    {LOAD_NORMALIZED, {LoadPartToNominalStresses, nullptr, nullptr}, DefineNominalStresses},
    {LOAD_STRAINS, {LoadPartScaleInvHalfHeight, nullptr, nullptr}, DefineStrains},
};

// While it lives, a copy of the load part is the current load part; then the
// part is current again and the copy is freed.
class LoadPartWorkCopy {
public:
    explicit LoadPartWorkCopy(Handle part) : part_(part), copy_(CopyItem(part))
    {
        SetCurrentItem(copy_);
    }
    LoadPartWorkCopy(const LoadPartWorkCopy&) = delete;
    LoadPartWorkCopy& operator=(const LoadPartWorkCopy&) = delete;
    ~LoadPartWorkCopy()
    {
        if (copy_ == nullptr)
            return;
        SetCurrentItem(part_);
        FreeItem(copy_);
    }
    bool Made() const { return copy_ != nullptr; }

private:
    Handle part_;
    Handle copy_;
};

} // namespace

int LoadPartMomentsAddOffset()
{
    return ShiftMoments(1.0);
}

int LoadPartMomentsSubOffset()
{
    return ShiftMoments(-1.0);
}

int LoadPartToNominalStresses()
{
    return ScaleByThickness([](double h) { return 1.0 / h; }, [](double h) { return 6.0 / (h * h); });
}

int LoadPartFromNominalStresses()
{
    return ScaleByThickness([](double h) { return h; }, [](double h) { return h * h / 6.0; });
}

int LoadPartScaleHalfHeight()
{
    return ScaleByThickness(nullptr, [](double h) { return h / 2.0; });
}

int LoadPartScaleInvHalfHeight()
{
    return ScaleByThickness(nullptr, [](double h) { return 2.0 / h; });
}

int BuildLamStiffness6(double out[36])
{
    return AssembleLamMatrix6(VRL_SA, VRL_SB, VRL_SD, out);
}

int BuildLamCompliance6(double out[36])
{
    return AssembleLamMatrix6(VRL_CA, VRL_CB, VRL_CD, out);
}

int GetTransposedT3(double out[9])
{
    const double* T3 = ItemMatrix(CurrentOrNull(IT_GENERAL), VRG_T3);
    if (T3 == nullptr)
        return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = T3[j * 3 + i];
    return 1;
}

void LamResultantsFromStrains()
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    double deformation[6];
    Read3(item, Strains, deformation);
    Read3(item, Curvatures, deformation + 3);
    double stiffness[36];
    if (!BuildLamStiffness6(stiffness)) {
        Write3Undefined(item, Forces);
        Write3Undefined(item, Moments);
        return;
    }
    double resultants[6];
    MatVec6Sorted(stiffness, deformation, resultants);
    Write3(item, Forces, resultants);
    Write3(item, Moments, resultants + 3);
}

void LamStrainsFromResultants()
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    double resultants[6];
    Read3(item, Forces, resultants);
    Read3(item, Moments, resultants + 3);
    double compliance[36];
    if (!BuildLamCompliance6(compliance)) {
        for (const int* vars : {Strains, Curvatures, SurfaceStrains})
            Write3Undefined(item, vars);
        return;
    }
    double deformation[6];
    MatVec6Sorted(compliance, resultants, deformation);
    Write3(item, Strains, deformation);
    Write3(item, Curvatures, deformation + 3);
    double h = CurrentLaminateThickness();
    if (!IsDefined(h)) {
        Write3Undefined(item, SurfaceStrains);
        return;
    }
    const double surface[3] = {h / 2.0 * deformation[3], h / 2.0 * deformation[4], h / 2.0 * deformation[5]};
    Write3(item, SurfaceStrains, surface);
}

void LamStrainsCurvatureSuppressed()
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    double N[3];
    Read3(item, Forces, N);
    WriteProduct3(item, VRL_CA0, N, Strains);
    const double zero[3] = {0.0, 0.0, 0.0};
    Write3(item, Curvatures, zero);
    Write3(item, SurfaceStrains, zero);
}

void LamRestraintMoments()
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    double strain[3];
    Read3(item, Strains, strain);
    WriteProduct3(item, VRL_SB, strain, Moments);
}

void LamNominalStressesFromResultants()
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    double h = CurrentLaminateThickness();
    if (!IsDefined(h) || h == 0.0) {
        Write3Undefined(item, MembraneStresses);
        Write3Undefined(item, BendingStresses);
        return;
    }
    double N[3], M[3], membrane[3], bending[3];
    Read3(item, Forces, N);
    Read3(item, Moments, M);
    for (int c = 0; c < 3; ++c) {
        membrane[c] = N[c] / h;
        bending[c] = 6.0 * M[c] / (h * h);
    }
    Write3(item, MembraneStresses, membrane);
    Write3(item, BendingStresses, bending);
}

void LamResultantsFromNominalStresses()
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    double h = CurrentLaminateThickness();
    if (!IsDefined(h)) {
        Write3Undefined(item, Forces);
        Write3Undefined(item, Moments);
        return;
    }
    double membrane[3], bending[3], N[3], M[3];
    Read3(item, MembraneStresses, membrane);
    Read3(item, BendingStresses, bending);
    for (int c = 0; c < 3; ++c) {
        N[c] = membrane[c] * h;
        M[c] = bending[c] * h * h / 6.0;
    }
    Write3(item, Forces, N);
    Write3(item, Moments, M);
}

void LamCombineMembraneResultants(Handle first, Handle second, Handle target)
{
    if (first == nullptr || second == nullptr || target == nullptr)
        return;
    for (int c = 0; c < 3; ++c) {
        double N = SumWithCut(GetItemDoubleVar(Forces[c], first), GetItemDoubleVar(Forces[c], second));
        double M = ZeroIfUndefined(GetItemDoubleVar(Moments[c], second));
        SetItemDoubleVar(N, Forces[c], target);
        SetItemDoubleVar(M, Moments[c], target);
    }
}

void LamSubtractMoments(Handle first, Handle second, Handle target)
{
    if (first == nullptr || second == nullptr || target == nullptr)
        return;
    for (int c = 0; c < 3; ++c)
        SetItemDoubleVar(DifferenceWithCut(GetItemDoubleVar(Moments[c], first), GetItemDoubleVar(Moments[c], second)),
                         Moments[c], target);
}

void AddLamResponse(Handle first, Handle second)
{
    if (second != nullptr)
        CombineResponses(first, second, 1.0, DoubleVarList<LAM_RESPONSE_VALUE_COUNT>{LamResponseVarList});
}

void SubtractLamResponse(Handle first, Handle second)
{
    if (second != nullptr)
        CombineResponses(first, second, -1.0, DoubleVarList<LAM_RESPONSE_VALUE_COUNT>{LamResponseVarList});
}

namespace {

// Sets every variable of the list to 0 in the item, or in the current item of
// the type for a null item.
template <int N>
void ZeroResponse(Handle item, int type, const int* vars)
{
    if (item == nullptr)
        item = CurrentOrNull(type);
    const double zeros[N] = {};
    DoubleVarList<N>{vars}.Write(item, zeros);
}

} // namespace

void ZeroLamResponse(Handle item)
{
    ZeroResponse<LAM_RESPONSE_VALUE_COUNT>(item, IT_LAMLRSXX, LamResponseVarList);
}

void ZeroLayerResponse(Handle item)
{
    ZeroResponse<LAYER_RESPONSE_VALUE_COUNT>(item, IT_LAYRESXX, LayerResponseVarList);
}

namespace {

// Copies the six in-plane components of the current load part into the
// current load-response item; undefined ones (or all, without a part, whose
// getters give 0) as 0.
void CopyLoadPartTo(const int forceVars[3], const int momentVars[3])
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    Handle part = CurrentOrNull(IT_LOADPART);
    double f[3], m[3];
    Read3(part, ForceComponents, f);
    Read3(part, MomentComponents, m);
    Write3(item, forceVars, f);
    Write3(item, momentVars, m);
}

} // namespace

void CopyLoadPartToResultants()
{
    CopyLoadPartTo(Forces, Moments);
}

void CopyLoadPartToStresses()
{
    CopyLoadPartTo(MembraneStresses, BendingStresses);
}

void CopyLoadPartToStrains()
{
    CopyLoadPartTo(Strains, Curvatures);
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    double h = CurrentLaminateThickness();
    if (!IsDefined(h)) {
        Write3Undefined(item, SurfaceStrains);
        return;
    }
    double kappa[3];
    Read3(item, Curvatures, kappa);
    const double surface[3] = {kappa[0] * h / 2.0, kappa[1] * h / 2.0, kappa[2] * h / 2.0};
    Write3(item, SurfaceStrains, surface);
}

int LamApplyLoadDefinition()
{
    Handle part = CurrentOrNull(IT_LOADPART);
    Handle loading = CurrentOrNull(IT_LOADING);
    int type = loading != nullptr ? GetItemIntVar(loading, VRD_Type) : LOAD_AXIAL;
    const LoadDefinition* definition = nullptr;
    for (const LoadDefinition& row : LoadDefinitions)
        if (row.type == type)
            definition = &row;
    if (definition == nullptr)
        return 1;

    int base = part != nullptr && GetItemIntVar(part, VRD_Part) != LOAD_PART_VARIABLE ? LLR_CONST_ACT : LLR_VAR_ACT;
    Handle response = CurrentOrNull(IT_LAMLRSP);
    PartResponses responses = {
        FindChildItemByIntVar(response, VRL_loadtype, IT_LAMLRSXX, base + LLR_VAR_ACT),
        FindChildItemByIntVar(response, VRL_loadtype, IT_LAMLRSXX, base + LLR_VAR_MECH),
        FindChildItemByIntVar(response, VRL_loadtype, IT_LAMLRSXX, base + LLR_VAR_INT),
    };
    if (responses.actual == nullptr || responses.mechanical == nullptr || responses.internal == nullptr)
        return 0;

    if (part == nullptr || GetItemIntVar(part, VRD_Choice) == LOADING_A) {
        definition->define(responses);
        return 1;
    }
    LoadPartWorkCopy copy(part);
    if (!copy.Made())
        return 0;
    for (int (*convert)() : definition->formB)
        if (convert != nullptr)
            convert();
    definition->define(responses);
    return 1;
}
