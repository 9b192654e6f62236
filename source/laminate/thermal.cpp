// Laminate thermal and moisture terms: the resultants per unit temperature or
// moisture change that the free expansion of the plies produces, the layers'
// shares of them, and the laminate's expansion and curvature coefficients.
//
// With z growing downward and layer k between zt and zb (Jones, Mechanics of
// Composite Materials, 2nd ed., section 4.4), per unit change:
//   N = sum gamma_k (zb - zt),  M = 1/2 sum gamma_k (zb^2 - zt^2),
//   D = 1/3 sum gamma_k (zb^3 - zt^3),
// where gamma_k = Qbar_k alpha_k are the ply's stress coefficients at the
// layer's angle. The free laminate deforms by [[a, b], [b^T, d]] (N, M); with
// the curvature held at zero the strains are A^-1 N.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <array>
#include <vector>

namespace {

// The variables of one family, each as (x, y, s).
struct HygroFamily {
    int (*plyCalc)(double theta);
    int plyStress[3];             // gamma at the layer's angle (IT_PLYRES)
    int layerA[3], layerB[3], layerD[3]; // IT_LAYRES
    int lamA[3], lamB[3], lamD[3];       // IT_LAMRES
    int strain[3], curvature[3], zeroCurvatureStrain[3];
    int computedBit;
};

constexpr HygroFamily Thermal = {
    PlyCalc2DThermal,
    {VRP_gamma_t_x, VRP_gamma_t_y, VRP_gamma_t_s},
    {VRY_At0, VRY_At1, VRY_At2},
    {VRY_Bt0, VRY_Bt1, VRY_Bt2},
    {VRY_Dt0, VRY_Dt1, VRY_Dt2},
    {VRL_At_1, VRL_At_2, VRL_At_3},
    {VRL_Bt_1, VRL_Bt_2, VRL_Bt_3},
    {VRL_Dt_1, VRL_Dt_2, VRL_Dt_3},
    {VRL_alpha_x, VRL_alpha_y, VRL_alpha_s},
    {VRL_delta_x, VRL_delta_y, VRL_delta_s},
    {VRL_alpha_k_0_x, VRL_alpha_k_0_y, VRL_alpha_k_0_s},
    4,
};

constexpr HygroFamily Moisture = {
    PlyCalc2DMoisture,
    {VRP_gamma_m_x, VRP_gamma_m_y, VRP_gamma_m_s},
    {VRY_Am0, VRY_Am1, VRY_Am2},
    {VRY_Bm0, VRY_Bm1, VRY_Bm2},
    {VRY_Dm0, VRY_Dm1, VRY_Dm2},
    {VRL_Am_1, VRL_Am_2, VRL_Am_3},
    {VRL_Bm_1, VRL_Bm_2, VRL_Bm_3},
    {VRL_Dm_1, VRL_Dm_2, VRL_Dm_3},
    {VRL_beta_x, VRL_beta_y, VRL_beta_s},
    {VRL_phi_x, VRL_phi_y, VRL_phi_s},
    {VRL_beta_k_0_x, VRL_beta_k_0_y, VRL_beta_k_0_s},
    8,
};

void SetTriple(Handle item, const int vars[3], const double values[3])
{
    for (int c = 0; c < 3; ++c)
        SetItemDoubleVar(values[c], vars[c], item);
}

void SetTripleUndefined(Handle item, const int vars[3])
{
    const double undefined[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    SetTriple(item, vars, undefined);
}

void SetFamilyUndefined(Handle result, const HygroFamily& family)
{
    for (const int* vars : {family.lamA, family.lamB, family.lamD, family.strain, family.curvature,
                            family.zeroCurvatureStrain})
        SetTripleUndefined(result, vars);
}


// The stress coefficients of the layer's ply at the angle, with the ply, the
// layer result and the ply result current. False when the ply is missing or
// lacks in-plane or expansion constants.
bool LayerStressCoefficients(const HygroFamily& family, Handle layer, double theta, double angle,
                             double gamma[3])
{
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    if (ply == nullptr)
        return false;
    SetCurrentItem(ply);
    if (FindOrCreateLayerResult(theta) == nullptr)
        return false;
    if (!PlyCalc2DEng(angle) || !family.plyCalc(angle))
        return false;
    Handle plyResult = GetCurrentItem(IT_PLYRES);
    for (int c = 0; c < 3; ++c)
        if (!IsDefined(gamma[c] = GetItemDoubleVar(family.plyStress[c], plyResult)))
            return false;
    return true;
}

// The family at theta, computed into the laminate result item (current).
// False when a layer's data are missing; the laminate-level family is then
// left for the caller to make undefined.
bool ComputeFamily(const HygroFamily& family, Handle laminate, Handle result, double theta)
{
    int layerCount = GetItemIntVar(laminate, VRL_n);
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    if (layerCount < 0 || static_cast<int>(layers.size()) < layerCount)
        return false;

    // One term per layer for each component of the three sums.
    std::array<std::vector<double>, 3> A, B, D;
    for (auto* sums : {&A, &B, &D})
        for (auto& terms : *sums)
            terms.assign(layerCount, 0.0);
    for (int k = 0; k < layerCount; ++k) {
        Handle layer = layers[k];
        SetCurrentItem(layer);
        double layerAngle = GetItemDoubleVar(VRY_Ltheta, layer);
        double t = GetItemDoubleVar(VRY_Lt, layer);
        double zt = GetItemDoubleVar(VRY_Lzt, layer);
        double zb = GetItemDoubleVar(VRY_Lzb, layer);
        if (!IsDefined(layerAngle) || !IsDefined(t) || !IsDefined(zt) || !IsDefined(zb))
            return false;
        double gamma[3];
        if (!LayerStressCoefficients(family, layer, theta, theta + layerAngle, gamma))
            return false;
        double layerA[3], layerB[3], layerD[3];
        for (int c = 0; c < 3; ++c) {
            layerA[c] = A[c][k] = t * gamma[c];
            layerB[c] = B[c][k] = gamma[c] * (zb * zb - zt * zt) / 2.0;
            layerD[c] = D[c][k] = gamma[c] * (zb * zb * zb - zt * zt * zt) / 3.0;
        }
        Handle layerResult = GetCurrentItem(IT_LAYRES);
        SetTriple(layerResult, family.layerA, layerA);
        SetTriple(layerResult, family.layerB, layerB);
        SetTriple(layerResult, family.layerD, layerD);
    }

    double N[3], M[3], third[3];
    for (int c = 0; c < 3; ++c) {
        N[c] = SortedSum(A[c].data(), layerCount);
        M[c] = SortedSum(B[c].data(), layerCount);
        third[c] = SortedSum(D[c].data(), layerCount);
    }
    double compliance[36];
    SetCurrentItem(result);
    const double* A0 = ItemMatrix(result, VRL_CA0);
    if (!BuildLamCompliance6(compliance) || A0 == nullptr || !IsDefined(A0[0]))
        return false;
    const double resultants[6] = {N[0], N[1], N[2], M[0], M[1], M[2]};
    double deformation[6];
    MatVec6Sorted(compliance, resultants, deformation);
    double zeroCurvatureStrain[3];
    MatVec3Sorted(A0, N, zeroCurvatureStrain);

    SetTriple(result, family.lamA, N);
    SetTriple(result, family.lamB, M);
    SetTriple(result, family.lamD, third);
    SetTriple(result, family.strain, deformation);
    SetTriple(result, family.curvature, deformation + 3);
    SetTriple(result, family.zeroCurvatureStrain, zeroCurvatureStrain);
    return true;
}

int LamCalc2DHygro(const HygroFamily& family, double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return 0;
    Handle result = FindOrCreateLamResult(theta);
    if (result == nullptr)
        return 0;
    auto setComputed = [&] {
        SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | family.computedBit, result);
    };
    if (IsDefined(GetItemDoubleVar(family.lamA[0], result))) {
        setComputed();
        return 1;
    }
    if (GetItemIntVar(laminate, VRL_n) == 0) {
        // No layers: no resultants, and no stiffness to give coefficients.
        SetFamilyUndefined(result, family);
        const double zero[3] = {0.0, 0.0, 0.0};
        for (const int* vars : {family.lamA, family.lamB, family.lamD})
            SetTriple(result, vars, zero);
        setComputed();
        return 1;
    }
    bool stiffnessKnown = (GetItemIntVar(result, VRL_EgnCalcStat) & 1) != 0 || LamCalc2DStiff(theta) != 0;
    bool ok = stiffnessKnown && ComputeFamily(family, laminate, result, theta);
    SetCurrentItem(result);
    if (!ok) {
        SetFamilyUndefined(result, family);
        return 0;
    }
    setComputed();
    return 1;
}

} // namespace

int LamCalc2DThermal(double theta)
{
    return LamCalc2DHygro(Thermal, theta);
}

int LamCalc2DMoisture(double theta)
{
    return LamCalc2DHygro(Moisture, theta);
}
