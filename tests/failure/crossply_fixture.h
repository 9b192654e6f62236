// Shared helpers of the degraded-laminate and at-load failure tests: a
// laminate of a carbon/epoxy ply with first-failure and in-use strengths and
// failure strains, judged by the maximum stress criterion, and the in-plane
// response and maximum-stress reserve factors of symmetric laminates under
// in-plane forces written out by hand, each layer with constants of its own
// (Jones, Mechanics of Composite Materials, 2nd ed., sections 2.6 and 4.2:
// eps0 = A^-1 N, layer stresses uniform through the thickness).
#pragma once

#include "laminate/response_fixture.h"

#include "failure/failure.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

// Strengths and failure strains of a strength item.
struct Allowables {
    double s1t, s1c, s2t, s2c, s6;
    double e1t, e1c, e2t, e2c, e6;
};

// First-failure strengths of the carbon/epoxy ply (Kaw, Mechanics of
// Composite Materials, table 2.1, T300/5208).
constexpr double Xt = 1500e6, Xc = 1500e6, Yt = 40e6, Yc = 246e6, S12 = 68e6;

// One layer of a hand laminate: its angle and its ply's constants.
struct HandLayer {
    double angle;
    PlyConstants ply;
};

// The inverse of a 3 x 3 matrix (row by row), by cofactors.
inline std::array<double, 9> Inverse3(const std::array<double, 9>& m)
{
    double c00 = m[4] * m[8] - m[5] * m[7], c01 = m[5] * m[6] - m[3] * m[8], c02 = m[3] * m[7] - m[4] * m[6];
    double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    return {c00 / det,
            (m[2] * m[7] - m[1] * m[8]) / det,
            (m[1] * m[5] - m[2] * m[4]) / det,
            c01 / det,
            (m[0] * m[8] - m[2] * m[6]) / det,
            (m[2] * m[3] - m[0] * m[5]) / det,
            c02 / det,
            (m[1] * m[6] - m[0] * m[7]) / det,
            (m[0] * m[4] - m[1] * m[3]) / det};
}

// The in-plane compliance a = A^-1 (order x, y, s) of the layers, with
// A = sum Qbar_k t_k.
inline std::array<double, 9> InPlaneCompliance(const std::vector<HandLayer>& layers)
{
    std::array<double, 9> A{};
    for (const HandLayer& layer : layers) {
        std::array<double, 9> Q = QbarAt(layer.ply, layer.angle);
        for (int i = 0; i < 9; ++i)
            A[i] += Q[i] * layer.ply.t;
    }
    return Inverse3(A);
}

inline double TotalThickness(const std::vector<HandLayer>& layers)
{
    double h = 0.0;
    for (const HandLayer& layer : layers)
        h += layer.ply.t;
    return h;
}

// The zero-curvature engineering constants E_x, E_y, G_xy: 1 / (h a_ii).
inline std::array<double, 3> InPlaneModuli(const std::vector<HandLayer>& layers)
{
    std::array<double, 9> a = InPlaneCompliance(layers);
    double h = TotalThickness(layers);
    return {1.0 / (h * a[0]), 1.0 / (h * a[4]), 1.0 / (h * a[8])};
}

// The ply-axis stresses (sigma1, sigma2, tau12) of every layer of a
// symmetric laminate under the forces N (x, y, xy).
inline std::vector<std::array<double, 3>> LayerStresses(const std::vector<HandLayer>& layers,
                                                        const std::array<double, 3>& N)
{
    std::array<double, 9> a = InPlaneCompliance(layers);
    std::array<double, 3> eps0 = {a[0] * N[0] + a[1] * N[1] + a[2] * N[2], a[3] * N[0] + a[4] * N[1] + a[5] * N[2],
                                  a[6] * N[0] + a[7] * N[1] + a[8] * N[2]};
    std::vector<std::array<double, 3>> stresses;
    for (const HandLayer& layer : layers)
        stresses.push_back(PlyStress(layer.ply, StrainToPlyAxes(eps0, layer.angle)));
    return stresses;
}

// The maximum-stress reserve factor of stresses l scaled + fixed: per
// component the factor at which it reaches its allowable of its sign, the
// smallest over the components; components that do not grow are left out.
inline double MaxStressRF(const std::array<double, 3>& scaled, const std::array<double, 3>& fixed)
{
    const double tension[3] = {Xt, Yt, S12}, compression[3] = {Xc, Yc, S12};
    double rf = DBL_INF;
    for (int j = 0; j < 3; ++j) {
        if (scaled[j] > 0.0)
            rf = std::min(rf, (tension[j] - fixed[j]) / scaled[j]);
        else if (scaled[j] < 0.0)
            rf = std::min(rf, (-compression[j] - fixed[j]) / scaled[j]);
    }
    return rf;
}

// The layer's reserve factor under the scaled forces plus the fixed ones.
inline double LayerMaxStressRF(const std::vector<HandLayer>& layers, int k, const std::array<double, 3>& scaledN,
                               const std::array<double, 3>& fixedN = {0.0, 0.0, 0.0})
{
    return MaxStressRF(LayerStresses(layers, scaledN)[k], LayerStresses(layers, fixedN)[k]);
}

// The laminate's reserve factor: the smallest of its layers'.
inline double LaminateMaxStressRF(const std::vector<HandLayer>& layers, const std::array<double, 3>& scaledN,
                                  const std::array<double, 3>& fixedN = {0.0, 0.0, 0.0})
{
    double rf = DBL_INF;
    for (int k = 0; k < static_cast<int>(layers.size()); ++k)
        rf = std::min(rf, LayerMaxStressRF(layers, k, scaledN, fixedN));
    return rf;
}

// The hand layers of angles, all of the ply.
inline std::vector<HandLayer> HandLayers(const std::vector<double>& angles, const PlyConstants& ply)
{
    std::vector<HandLayer> layers;
    for (double angle : angles)
        layers.push_back({angle, ply});
    return layers;
}

// A cross-ply [0/90/90/0] of the carbon/epoxy ply "CE" under the maximum
// stress criterion, with factors of safety 1 at the angle 0 and no thermal or
// moisture load; the ply's first-failure (VRS_Type 1) and in-use (0) strength
// items hold the strengths above and the failure strains of
// CrossPlyAllowables.
class CrossPlyFailureTest : public ResponseTest {
protected:
    // Failure strains whose secant moduli keep E1, take a quarter of E2 in
    // transverse tension (E2 in compression) and a third of G12.
    static constexpr Allowables CrossPlyAllowables = {
        Xt, Xc, Yt, Yc, S12,
        Xt / CarbonEpoxy.E1, Xc / CarbonEpoxy.E1, Yt / (CarbonEpoxy.E2 / 4.0), Yc / CarbonEpoxy.E2,
        S12 / (CarbonEpoxy.G12 / 3.0)};

    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        const std::pair<int, int> settings[] = {
            {VRG_FFuncNUD, CRIT_MAX_STRESS}, {VRG_MultipleCrit, 0}, {VRG_Wrinkling, 0}, {VRG_DLF, 0},
            {VRG_DLFBase, 1}, {VRG_DDF, 0}, {VRG_StressPlaneM, 0}, {VRG_ResType, FR_FPF}};
        for (const auto& [var, value] : settings)
            SetItemIntVar(var, value, options);
        SetItemDoubleVar(1.0, VRG_FoSv, options);
        SetItemDoubleVar(1.0, VRG_FoSc, options);
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
        MakeReinforcedClass(ply);
        for (int type : {1, 0})
            SetAllowables(AddStrengthItem(ply, type), CrossPlyAllowables);
        Build(hand);
    }

    // A unidirectional reinforced ply with orthotropic in-plane behaviour.
    static void MakeReinforcedClass(Handle item, int mechanical = 4)
    {
        SetItemIntVar(VRP_Physical, 4, item);
        SetItemIntVar(VRP_Reinforcement, 1, item);
        SetItemIntVar(VRP_Mechanical, mechanical, item);
    }

    static Handle AddStrengthItem(Handle item, int type)
    {
        SetCurrentItem(item);
        Handle strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, type, strength);
        return strength;
    }

    static void SetAllowables(Handle strength, const Allowables& a)
    {
        const std::pair<int, double> values[] = {
            {VRS_s1t, a.s1t}, {VRS_s1c, a.s1c}, {VRS_s2t, a.s2t}, {VRS_s2c, a.s2c}, {VRS_s6, a.s6},
            {VRS_e1t, a.e1t}, {VRS_e1c, a.e1c}, {VRS_e2t, a.e2t}, {VRS_e2c, a.e2c}, {VRS_e6, a.e6}};
        for (const auto& [var, value] : values)
            SetItemDoubleVar(value, var, strength);
    }

    // The ply's strength item of the type, or null.
    static Handle StrengthItem(Handle item, int type)
    {
        for (Handle strength : ChildrenOf(item, IT_STRESS))
            if (GetItemIntVar(strength, VRS_Type) == type)
                return strength;
        return nullptr;
    }

    // The laminate failure results of the type under the laminate's load
    // response for the loading at theta, for the current settings.
    std::vector<Handle> LamResults(int type, double theta = 0.0) const
    {
        std::vector<Handle> results;
        Handle response = Response(loading, theta);
        if (response == nullptr)
            return results;
        for (Handle result : ChildrenOf(response, IT_LAMRESRF))
            if (GetItemIntVar(result, VRL_ResType) == type)
                results.push_back(result);
        return results;
    }

    // The failure results of the type in stack layer k's result at theta.
    std::vector<Handle> LayerResults(int k, int type, double theta = 0.0) const
    {
        std::vector<Handle> results;
        for (Handle result : ChildrenOf(Stack(laminate)[k], IT_LAYRES))
            if (GetItemDoubleVar(VRY_theta, result) == theta)
                for (Handle item : ChildrenOf(result, IT_LAYRESRF))
                    if (GetItemPtrVar(VRY_fLoading, item) == loading && GetItemIntVar(item, VRY_ResType) == type)
                        results.push_back(item);
        return results;
    }

    // Runs the first-ply-failure analysis of the laminate under the loading.
    void RunFirstPlyFailure(double theta = 0.0)
    {
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        EXPECT_EQ(LamCalcFPF(theta), 1);
    }

    HandLaminate hand{{0, 90, 90, 0}};
    Handle options = nullptr;
};
