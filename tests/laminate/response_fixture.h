// Shared helpers of the load-response tests: a laminate of one carbon/epoxy
// ply with expansion coefficients, a loading with both load parts, and
// classical laminate theory written out independently of the code (Jones,
// Mechanics of Composite Materials, 2nd ed., sections 2.6 and 4.2 to 4.4; z
// grows downward from -h/2 at the top surface).
#pragma once

#include "laminate/laminate_fixture.h"
#include "failure/failure.h"
#include "support/failuresetup.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

// Expansion coefficients of the ply (Kaw, Mechanics of Composite Materials,
// table 2.1, graphite/epoxy): thermal per degree, moisture per unit moisture.
constexpr double Alpha1 = 0.02e-6, Alpha2 = 22.5e-6;
constexpr double Beta1 = 0.0, Beta2 = 0.6;

constexpr double ReferenceTemperature = 20.0;
constexpr double ReferenceMoisture = 0.0;

// The layer stack of a hand laminate: angles (degrees) of layers from the
// top, of the given thicknesses or else of the ply's nominal thickness.
struct HandLaminate {
    std::vector<double> angles;
    PlyConstants ply = CarbonEpoxy;
    std::vector<double> thicknesses = {};

    int Count() const { return static_cast<int>(angles.size()); }
    double LayerThickness(int k) const { return thicknesses.empty() ? ply.t : thicknesses[k]; }
    double Thickness() const { return Top(Count()) - Top(0); }
    double Top(int k) const
    {
        double above = 0.0, total = 0.0;
        for (int j = 0; j < Count(); ++j) {
            total += LayerThickness(j);
            above += j < k ? LayerThickness(j) : 0.0;
        }
        return -total / 2.0 + above;
    }
    double Bottom(int k) const { return Top(k) + LayerThickness(k); }

    // [[A, B], [B, D]] row by row.
    std::array<double, 36> ABD() const
    {
        std::array<double, 36> abd{};
        for (int k = 0; k < Count(); ++k) {
            std::array<double, 9> Q = QbarAt(ply, angles[k]);
            double zt = Top(k), zb = Bottom(k);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    double q = Q[i * 3 + j];
                    abd[i * 6 + j] += q * (zb - zt);
                    abd[i * 6 + j + 3] += q * (zb * zb - zt * zt) / 2.0;
                    abd[(i + 3) * 6 + j] += q * (zb * zb - zt * zt) / 2.0;
                    abd[(i + 3) * 6 + j + 3] += q * (zb * zb * zb - zt * zt * zt) / 3.0;
                }
        }
        return abd;
    }

    // (eps0, kappa) under the resultants (N, M).
    std::array<double, 6> Deformation(const std::array<double, 6>& resultants) const
    {
        std::array<double, 36> a = ABD();
        std::array<double, 6> x = resultants;
        // Gaussian elimination with partial pivoting.
        for (int col = 0; col < 6; ++col) {
            int pivot = col;
            for (int r = col + 1; r < 6; ++r)
                if (std::fabs(a[r * 6 + col]) > std::fabs(a[pivot * 6 + col]))
                    pivot = r;
            for (int j = 0; j < 6; ++j)
                std::swap(a[col * 6 + j], a[pivot * 6 + j]);
            std::swap(x[col], x[pivot]);
            for (int r = col + 1; r < 6; ++r) {
                double f = a[r * 6 + col] / a[col * 6 + col];
                for (int j = col; j < 6; ++j)
                    a[r * 6 + j] -= f * a[col * 6 + j];
                x[r] -= f * x[col];
            }
        }
        for (int r = 5; r >= 0; --r) {
            for (int j = r + 1; j < 6; ++j)
                x[r] -= a[r * 6 + j] * x[j];
            x[r] /= a[r * 6 + r];
        }
        return x;
    }

    // The resultants of a uniform free expansion e (laminate axes, engineering
    // shear) per layer: N = sum Qbar e t, M = sum Qbar e (zb^2 - zt^2)/2.
    template <typename Expansion>
    std::array<double, 6> ExpansionResultants(Expansion expansionOfLayer) const
    {
        std::array<double, 6> resultants{};
        for (int k = 0; k < Count(); ++k) {
            std::array<double, 9> Q = QbarAt(ply, angles[k]);
            std::array<double, 3> e = expansionOfLayer(angles[k]);
            double zt = Top(k), zb = Bottom(k);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    resultants[i] += Q[i * 3 + j] * e[j] * (zb - zt);
                    resultants[i + 3] += Q[i * 3 + j] * e[j] * (zb * zb - zt * zt) / 2.0;
                }
        }
        return resultants;
    }
};

// Principal expansion (e1, e2) in laminate axes at theta: (e1 c^2 + e2 s^2,
// e1 s^2 + e2 c^2, 2 (e1 - e2) c s).
inline std::array<double, 3> RotatedExpansion(double e1, double e2, double theta)
{
    double c = std::cos(theta * PI / 180.0), s = std::sin(theta * PI / 180.0);
    return {e1 * c * c + e2 * s * s, e1 * s * s + e2 * c * c, 2.0 * (e1 - e2) * c * s};
}

// Laminate-axis strains (x, y, s) to ply axes (1, 2, 6) at theta.
inline std::array<double, 3> StrainToPlyAxes(const std::array<double, 3>& e, double theta)
{
    double c = std::cos(theta * PI / 180.0), s = std::sin(theta * PI / 180.0);
    return {c * c * e[0] + s * s * e[1] + c * s * e[2], s * s * e[0] + c * c * e[1] - c * s * e[2],
            -2.0 * c * s * e[0] + 2.0 * c * s * e[1] + (c * c - s * s) * e[2]};
}

// On-axis ply stresses of ply-axis strains.
inline std::array<double, 3> PlyStress(const PlyConstants& k, const std::array<double, 3>& e)
{
    ReducedQ q = ReducedStiffness(k);
    return {q.Q11 * e[0] + q.Q12 * e[1], q.Q12 * e[0] + q.Q22 * e[1], q.Q66 * e[2]};
}

// Ply-axis stresses back to laminate axes at theta.
inline std::array<double, 3> StressToLaminateAxes(const std::array<double, 3>& s1, double theta)
{
    double c = std::cos(theta * PI / 180.0), s = std::sin(theta * PI / 180.0);
    return {c * c * s1[0] + s * s * s1[1] - 2.0 * c * s * s1[2], s * s * s1[0] + c * c * s1[1] + 2.0 * c * s * s1[2],
            c * s * s1[0] - c * s * s1[1] + (c * c - s * s) * s1[2]};
}

// The variables of a load-response item and of the points of a layer item.
constexpr int LamStrains[3] = {VRL_eps_x, VRL_eps_y, VRL_eps_s};
constexpr int LamCurvatures[3] = {VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
constexpr int LamForces[3] = {VRL_N_x, VRL_N_y, VRL_N_xy};
constexpr int LamMoments[3] = {VRL_M_x, VRL_M_y, VRL_M_xy};

struct LayerPointVars {
    int lamStrain[3], plyStrain[3], lamStress[3], plyStress[3];
};
constexpr LayerPointVars LayerTop = {{VRY_eps_xt, VRY_eps_yt, VRY_eps_st},
                                     {VRY_eps_1t, VRY_eps_2t, VRY_eps_6t},
                                     {VRY_sig_xt, VRY_sig_yt, VRY_sig_st},
                                     {VRY_sig_1t, VRY_sig_2t, VRY_sig_6t}};
constexpr LayerPointVars LayerBottom = {{VRY_eps_xb, VRY_eps_yb, VRY_eps_sb},
                                        {VRY_eps_1b, VRY_eps_2b, VRY_eps_6b},
                                        {VRY_sig_xb, VRY_sig_yb, VRY_sig_sb},
                                        {VRY_sig_1b, VRY_sig_2b, VRY_sig_6b}};
constexpr LayerPointVars LayerMiddle = {{VRY_eps_xm, VRY_eps_ym, VRY_eps_sm},
                                        {VRY_eps_1m, VRY_eps_2m, VRY_eps_6m},
                                        {VRY_sig_xm, VRY_sig_ym, VRY_sig_sm},
                                        {VRY_sig_1m, VRY_sig_2m, VRY_sig_6m}};

class ResponseTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ply = MakePly("CE");
        SetItemDoubleVar(Alpha1, VRP_alpha_1, ply);
        SetItemDoubleVar(Alpha2, VRP_alpha_2, ply);
        SetItemDoubleVar(Beta1, VRP_beta_1, ply);
        SetItemDoubleVar(Beta2, VRP_beta_2, ply);
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        variablePart = MakeLoadPart(LOAD_PART_VARIABLE);
        constantPart = MakeLoadPart(LOAD_PART_CONSTANT);
    }

    // A new case for failure runs: the ply "CE" with the expansions of
    // SetUp and then the constants given, in their order, unidirectional
    // with the carbon strength sets, Tsai-Wu the criterion, and a loading of
    // forces and moments with both parts zero at the reference.
    void NewFailureCase(std::initializer_list<std::pair<int, double>> plyConstants = {})
    {
        CreateStoreItem(IT_CASE);
        ply = MakePly("CE");
        for (const auto& [var, value] : std::initializer_list<std::pair<int, double>>{
                 {VRP_alpha_1, Alpha1}, {VRP_alpha_2, Alpha2}, {VRP_beta_1, Beta1}, {VRP_beta_2, Beta2}})
            SetItemDoubleVar(value, var, ply);
        for (const auto& [var, value] : plyConstants)
            SetItemDoubleVar(value, var, ply);
        MakeUnidirectionalPly(ply);
        AddCarbonStrengthSets(ply);
        SetPlainFailureOptions(GetCurrentItem(IT_GENERAL), CRIT_TSAI_WU);
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        variablePart = MakeLoadPart(LOAD_PART_VARIABLE);
        constantPart = MakeLoadPart(LOAD_PART_CONSTANT);
    }

    // A load part of the current loading with zero components and surface
    // values at the laminate's reference.
    static Handle MakeLoadPart(int part)
    {
        Handle item = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, part, item);
        SetItemIntVar(VRD_Choice, LOADING_A, item);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, item);
        SetSurfaceValues(item, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture, ReferenceMoisture);
        return item;
    }

    static void SetSurfaceValues(Handle part, double tt, double tb, double mt, double mb)
    {
        SetItemDoubleVar(tt, VRD_tt, part);
        SetItemDoubleVar(tb, VRD_tb, part);
        SetItemDoubleVar(mt, VRD_mt, part);
        SetItemDoubleVar(mb, VRD_mb, part);
    }

    // The resultants f1, f2, f3, m1, m2, m3 of the variable and the constant
    // load part, written without an edit.
    void SetLoads(const std::array<double, 6>& variable, const std::array<double, 6>& constant)
    {
        for (int c = 0; c < 6; ++c) {
            SetItemDoubleVar(variable[c], ResultantVars[c], variablePart);
            SetItemDoubleVar(constant[c], ResultantVars[c], constantPart);
        }
    }

    // SetLoads as an edit of the variable part leaves them, and the two
    // parts' resultants as a run reads them (variable part first).
    void EditLoads(const std::array<double, 6>& variable, const std::array<double, 6>& constant,
                   double (&components)[2][6])
    {
        SetLoads(variable, constant);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        for (int c = 0; c < 6; ++c) {
            components[0][c] = GetItemDoubleVar(ResultantVars[c], variablePart);
            components[1][c] = GetItemDoubleVar(ResultantVars[c], constantPart);
        }
    }

    // A first-ply failure run of the loading on the laminate at 0 degrees.
    void FailureRun()
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    // A new current laminate of the ply with the hand laminate's stack.
    Handle Build(const HandLaminate& hand, const char* name = "L")
    {
        laminate = MakeLaminate(name);
        for (double angle : hand.angles)
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        return laminate;
    }

    // The laminate's load response for the loading at theta (null: none).
    Handle Response(Handle forLoading, double theta) const
    {
        for (Handle response : ChildrenOf(laminate, IT_LAMLRSP))
            if (GetItemPtrVar(VRL_hLoading, response) == forLoading && GetItemDoubleVar(VRL_Ltheta, response) == theta)
                return response;
        return nullptr;
    }

    // The response's item of the load type.
    static Handle Part(Handle response, int loadType)
    {
        for (Handle item : ChildrenOf(response, IT_LAMLRSXX))
            if (GetItemIntVar(item, VRL_loadtype) == loadType)
                return item;
        return nullptr;
    }

    // Stack layer k's item of the load type for the loading at theta.
    Handle LayerItem(int k, int loadType, double theta = 0.0) const
    {
        for (Handle result : ChildrenOf(Stack(laminate)[k], IT_LAYRES))
            if (GetItemDoubleVar(VRY_theta, result) == theta)
                for (Handle item : ChildrenOf(result, IT_LAYRESXX))
                    if (GetItemPtrVar(VRY_hLoading, item) == loading && GetItemIntVar(item, VRY_loadtype) == loadType)
                        return item;
        return nullptr;
    }

    static std::array<double, 3> Read(Handle item, const int vars[3])
    {
        return {GetItemDoubleVar(vars[0], item), GetItemDoubleVar(vars[1], item), GetItemDoubleVar(vars[2], item)};
    }

    // Each component within the tolerance relative to the larger of its
    // expected magnitude and the scale.
    static void ExpectTriple(Handle item, const int vars[3], const std::array<double, 3>& expected, double scale,
                             const std::string& what, double tolerance = 1e-6)
    {
        ASSERT_NE(item, nullptr) << what;
        std::array<double, 3> actual = Read(item, vars);
        for (int c = 0; c < 3; ++c)
            ExpectRelative(actual[c], expected[c], tolerance, scale, what + " component " + std::to_string(c));
    }

    static constexpr int ResultantVars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};

    Handle ply = nullptr;
    Handle laminate = nullptr;
    Handle loading = nullptr;
    Handle variablePart = nullptr;
    Handle constantPart = nullptr;
};
