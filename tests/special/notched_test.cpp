// Tests of the notched laminate analysis: the point solution against the
// closed forms of an infinite plate with a circular hole or an elliptic notch
// (Kirsch; Inglis; Lekhnitskii, Anisotropic Plates, ch. 6), the traction-free
// edge and the far field; the stored point, running loads and strains; the
// reserve factors, Kt and the summaries read through the evaluators; the
// distance list of the reports; bad input; and the notched carpet plot.
#include "laminate/maxstress_fixture.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "special/notched_internal.h"
#include "store/evaluators.h"
#include "store/store_internal.h"
#include "support/messages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr double E_ISO = 70e9, NU_ISO = 0.3;
constexpr PlyConstants Isotropic = {E_ISO, E_ISO, E_ISO / (2.0 * (1.0 + NU_ISO)), NU_ISO, 1e-3};

// The normalized compliance (a11, a12, a16, a22, a26, a66) of a one-ply
// laminate of the constants at theta degrees.
NotchPointInput PlateOf(const PlyConstants& k, double theta)
{
    std::array<double, 9> S = SbarAt(k, theta);
    NotchPointInput input;
    const double a[6] = {S[0], S[1], S[2], S[4], S[5], S[8]};
    std::copy(a, a + 6, input.a);
    input.A = input.B = 1.0;
    return input;
}

std::array<double, 3> Stresses(NotchPointInput input, double phiDegrees, double n, std::array<double, 3> farField)
{
    input.phi = phiDegrees * PI / 180.0;
    input.n = n;
    std::copy(farField.begin(), farField.end(), input.farField);
    std::array<double, 3> stress{};
    EXPECT_TRUE(NotchPointStresses(input, stress.data(), nullptr));
    return stress;
}

// The normal and shear stress on the plane whose normal lies at delta.
std::array<double, 2> NormalAndShear(const std::array<double, 3>& s, double delta)
{
    const double c = std::cos(delta), n = std::sin(delta);
    return {c * c * s[0] + n * n * s[1] + 2.0 * c * n * s[2], -c * n * s[0] + c * n * s[1] + (c * c - n * n) * s[2]};
}

// Lekhnitskii's stress concentration of an orthotropic plate at the top of a
// hole under x tension: 1 + sqrt(2 (sqrt(a22/a11) + a12/a11) + a66/a11).
double OrthotropicFactor(const NotchPointInput& p)
{
    return std::sqrt(2.0 * (std::sqrt(p.a[3] / p.a[0]) + p.a[1] / p.a[0]) + p.a[5] / p.a[0]);
}

constexpr double S0 = 1e6; // far-field stress of the point tests, Pa

TEST(NotchPointTest, AnIsotropicPlateWithAHoleGivesKirschsValues)
{
    const NotchPointInput plate = PlateOf(Isotropic, 0.0);
    EXPECT_NEAR(Stresses(plate, 90.0, 0.0, {S0, 0, 0})[0], 3.0 * S0, 1e-9 * S0);
    EXPECT_EQ(Stresses(plate, 90.0, 0.0, {S0, 0, 0})[1], 0.0);
    EXPECT_NEAR(Stresses(plate, 0.0, 0.0, {S0, 0, 0})[1], -S0, 1e-9 * S0);
    EXPECT_EQ(Stresses(plate, 0.0, 0.0, {S0, 0, 0})[0], 0.0);
    EXPECT_NEAR(Stresses(plate, 90.0, 1.0, {S0, 0, 0})[0], 39.0 / 32.0 * S0, 1e-9 * S0);
    EXPECT_NEAR(Stresses(plate, -90.0, 1.0, {S0, 0, 0})[0], 39.0 / 32.0 * S0, 1e-9 * S0);
}

TEST(NotchPointTest, EllipsesAndOrthotropicPlatesGiveTheClosedForms)
{
    NotchPointInput plate = PlateOf(CarbonEpoxy, 0.0);
    const double k = OrthotropicFactor(plate);
    EXPECT_NEAR(Stresses(plate, 90.0, 0.0, {S0, 0, 0})[0], (1.0 + k) * S0, 1e-9 * S0);
    // An ellipse of semi-axes A along x and B along y: 1 + (B/A) k, with k = 2
    // for an isotropic plate (Inglis).
    for (auto [A, B] : {std::pair{1.0, 2.0}, std::pair{2.0, 1.0}}) {
        plate.A = A;
        plate.B = B;
        EXPECT_NEAR(Stresses(plate, 90.0, 0.0, {S0, 0, 0})[0], (1.0 + B / A * k) * S0, 1e-9 * S0) << A << " " << B;
        NotchPointInput iso = PlateOf(Isotropic, 0.0);
        iso.A = A;
        iso.B = B;
        EXPECT_NEAR(Stresses(iso, 90.0, 0.0, {S0, 0, 0})[0], (1.0 + 2.0 * B / A) * S0, 1e-9 * S0);
        EXPECT_NEAR(Stresses(iso, 0.0, 0.0, {0, S0, 0})[1], (1.0 + 2.0 * A / B) * S0, 1e-9 * S0);
    }
}

TEST(NotchPointTest, TheEdgeIsFreeOfTractionAndTheFarFieldIsReachedFarAway)
{
    const std::array<double, 3> load = {S0, 0.3 * S0, 0.2 * S0};
    for (const auto& [plate, what] : {std::pair{PlateOf(Isotropic, 0.0), "isotropic"},
                                      std::pair{PlateOf(CarbonEpoxy, 0.0), "orthotropic"},
                                      std::pair{PlateOf(CarbonEpoxy, 30.0), "anisotropic"}}) {
        for (auto [A, B] : {std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{1.0, 3.0}}) {
            NotchPointInput p = plate;
            p.A = A;
            p.B = B;
            for (double phi : {-75.0, -40.0, -10.0, 0.0, 20.0, 55.0, 85.0}) {
                const std::array<double, 3> s = Stresses(p, phi, 0.0, load);
                const auto [normal, shear] = NormalAndShear(s, NotchNormalAngle(A, B, phi * PI / 180.0));
                EXPECT_NEAR(normal, 0.0, 1e-6 * S0) << what << " " << A << "x" << B << " at " << phi;
                EXPECT_NEAR(shear, 0.0, 1e-6 * S0) << what << " " << A << "x" << B << " at " << phi;
                const std::array<double, 3> far = Stresses(p, phi, 1e5, load);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(far[c], load[c], 1e-6 * S0) << what << " far at " << phi << " component " << c;
            }
        }
    }
}

// A case with a one-ply isotropic laminate (1 mm) with maximum-stress
// strengths, a loading of its own and the notch settings of a hole of 5 mm.
class NotchedAnalysisTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        ply = MakePly("ISO", Isotropic);
        GiveMaxStressStrengths(ply, options);
        laminate = MakeLaminate("L");
        Layer("ISO", 0.0);
        RebuildLaminateLayers(1, 0);
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCE0, loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3, VRD_q1, VRD_q2})
            SetItemDoubleVar(0.0, var, part);
        SetItemDoubleVar(2e6, VRD_f1, part); // 2e9 Pa on 1 mm
        SetCurrentItem(laminate);
        SetItemIntVar(VRG_ntc_shape, 0, options);
        SetItemDoubleVar(5.0, VRG_ntc_r, options);
        SetItemDoubleVar(1.0, VRG_ntc_d0, options);
        SetStressRatio(1.0, 0.0, 0.0);
    }

    void SetStressRatio(double x, double y, double xy)
    {
        SetItemIntVar(VRG_ntc_loadtype, 3, options);
        SetItemDoubleVar(x, VRG_ntc_load_x, options);
        SetItemDoubleVar(y, VRG_ntc_load_y, options);
        SetItemDoubleVar(xy, VRG_ntc_load_xy, options);
    }

    // The point's item after a read through the evaluators, as a report
    // loop reads it (the current point cleared first).
    Handle ReadPoint(double phi, double n, int var = VRLN_sig_x)
    {
        SetItemDoubleVar(phi, VRG_ntc_phi, options);
        SetItemDoubleVar(n, VRG_ntc_n, options);
        ClearCurrentItemTree(IT_NTCRES);
        EvaluateVar(var);
        return GetCurrentItem(var >= VRLN_Kt && var <= VRLN_invRF ? IT_NTCRESRF : IT_NTCRES);
    }

    static int Count(int type) { return static_cast<int>(GetItemsOfType(type).size()); }

    Handle options = nullptr;
    Handle ply = nullptr;
    Handle laminate = nullptr;
    Handle loading = nullptr;
};

TEST_F(NotchedAnalysisTest, AStressRatioGivesStressesPerUnitRatioAndRunningLoadsOfTheThickness)
{
    const double h = 1e-3;
    Handle top = ReadPoint(90.0, 0.0);
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_sig_x, top), 3.0, 1e-9);
    EXPECT_EQ(GetItemDoubleVar(VRLN_sig_y, top), 0.0);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_N_x, top), 3.0 * h, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_delta, top), 90.0, 1e-9);
    // In the axes of the edge normal the hoop stress is sigma_delta.
    EXPECT_NEAR(GetItemDoubleVar(VRLN_sig_delta, top), 3.0, 1e-9);
    EXPECT_EQ(GetItemDoubleVar(VRLN_sig_n, top), 0.0);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_N_delta, top), 3.0 * h, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_eps_x, top), 3.0 / E_ISO, 1e-9 * 3.0 / E_ISO);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_eps_y, top), -NU_ISO * 3.0 / E_ISO, 1e-9 * 3.0 / E_ISO);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_eps_delta, top), 3.0 / E_ISO, 1e-9 * 3.0 / E_ISO);

    Handle side = ReadPoint(0.0, 0.0);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_sig_y, side), -1.0, 1e-9);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_N_y, side), -h, 1e-12);
    Handle inside = ReadPoint(90.0, 5.0);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_sig_x, inside), 39.0 / 32.0, 1e-9);
    EXPECT_EQ(Count(IT_NTCRES), 3);
    // A second read of a point computes nothing.
    EXPECT_EQ(ReadPoint(90.0, 0.0), top);
    EXPECT_EQ(Count(IT_NTCRES), 3);
    // Every edge point is free of normal and shear stress.
    for (double phi : {-60.0, -30.0, 15.0, 45.0}) {
        Handle edge = ReadPoint(phi, 0.0);
        EXPECT_EQ(GetItemDoubleVar(VRLN_sig_n, edge), 0.0) << phi;
        EXPECT_EQ(GetItemDoubleVar(VRLN_tau_ndelta, edge), 0.0) << phi;
        EXPECT_NEAR(GetItemDoubleVar(VRLN_N_x, edge), h * GetItemDoubleVar(VRLN_sig_x, edge), 1e-15) << phi;
    }
    // The laminate and the user's loading are as before.
    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_n), 1);
    EXPECT_EQ(GetItemsOfType(IT_LOADING).size(), 1u);
}

TEST_F(NotchedAnalysisTest, TheCurrentLoadingAndAnUndefinedDistanceGiveThePointAtTheCharacteristicDistance)
{
    SetItemIntVar(VRG_ntc_loadtype, 0, options);
    SetCurrentItem(loading);
    SetItemDoubleVar(5.0, VRG_ntc_d0, options);
    Handle point = ReadPoint(90.0, DBL_MAX);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRLN_n, point), 5.0);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_sig_x, point), 39.0 / 32.0 * 2e9, 1e-9 * 2e9);
    EXPECT_NEAR(GetItemDoubleVar(VRLN_N_x, point), 39.0 / 32.0 * 2e6, 1e-9 * 2e6);
}

TEST_F(NotchedAnalysisTest, ReserveFactorsGiveKtAndTheSummariesFollowThePointsRead)
{
    SetItemIntVar(VRG_ResType, FR_FPF, options);
    // Far field 1e6 Pa per unit ratio: nominal RF = S1t / 1e6.
    Handle top = ReadPoint(90.0, 0.0, VRLN_RF);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Count(IT_NTCRES), 1);
    ExpectRelative(GetItemDoubleVar(VRLN_RF, top), S1t / 3e6, 1e-9, 0.0, "RF at the top");
    ExpectRelative(GetItemDoubleVar(VRLN_Kt, top), 3.0, 1e-9, 0.0, "Kt at the top");
    Handle summary = FindItemByIntVar(FR_FPF, IT_NTCSUM, VRLN_Restype);
    ASSERT_NE(summary, nullptr);
    ExpectRelative(GetItemDoubleVar(VRLN_RF_nom, summary), S1t / 1e6, 1e-9, 0.0, "nominal RF");

    Handle side = ReadPoint(0.0, 0.0, VRLN_RF);
    ASSERT_NE(side, nullptr);
    ExpectRelative(GetItemDoubleVar(VRLN_RF, side), S2c / 1e6, 1e-9, 0.0, "RF at the side");
    ExpectRelative(GetItemDoubleVar(VRLN_Kt, side), S1t / S2c, 1e-9, 0.0, "Kt at the side");
    ExpectRelative(GetItemDoubleVar(VRLN_RF_min, summary), S2c / 1e6, 1e-9, 0.0, "minimum");
    EXPECT_EQ(GetItemDoubleVar(VRLN_phi_min, summary), 0.0);
    ExpectRelative(GetItemDoubleVar(VRLN_Kt_min, summary), S1t / S2c, 1e-9, 0.0, "Kt of the minimum");
    ExpectRelative(GetItemDoubleVar(VRLN_RF_max, summary), S1t / 3e6, 1e-9, 0.0, "maximum");
    EXPECT_EQ(GetItemDoubleVar(VRLN_phi_max, summary), 90.0);
    EXPECT_EQ(Count(IT_NTCRES), 2);
    EXPECT_EQ(Count(IT_NTCSUM) >= 1, true);
    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    EXPECT_EQ(GetItemsOfType(IT_LOADING).size(), 1u);

    DeleteNotchResults();
    EXPECT_EQ(Count(IT_NTCRES), 0);
    EXPECT_EQ(Count(IT_NTCSUM), 0);
}

TEST_F(NotchedAnalysisTest, BadInputGivesAMessageAndNoResult)
{
    struct BadCase {
        const char* what;
        std::function<void()> set;
    };
    const BadCase cases[] = {
        {"load type 5", [&] { SetItemIntVar(VRG_ntc_loadtype, 5, options); }},
        {"no radius", [&] { SetItemDoubleVar(DBL_MAX, VRG_ntc_r, options); }},
        {"no laminate", [&] { ClearCurrentItemTree(IT_LAMINATE); }},
    };
    for (const BadCase& bad : cases) {
        MessageRecorder messages;
        SetStressRatio(1.0, 0.0, 0.0);
        SetItemDoubleVar(5.0, VRG_ntc_r, options);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        bad.set();
        SetItemDoubleVar(90.0, VRG_ntc_phi, options);
        SetItemDoubleVar(0.0, VRG_ntc_n, options);
        AnalyseNotchedLaminate();
        EXPECT_EQ(Count(IT_NTCRES), 0) << bad.what;
        EXPECT_EQ(messages.Lines().size(), 1u) << bad.what;
        EXPECT_EQ(GetCurrentItem(IT_LOADING), loading) << bad.what;
        EXPECT_EQ(GetItemsOfType(IT_LOADING).size(), 1u) << bad.what;
        EXPECT_EQ(GetItemIntVar(laminate, VRL_n), 1) << bad.what;
    }
}

TEST_F(NotchedAnalysisTest, TheDistanceListHoldsTheCharacteristicDistanceOnceAtItsPlace)
{
    SetItemDoubleVar(20.0, VRG_ntc_r, options);
    SetItemDoubleVar(1.0, VRG_ntc_d0, options);
    BuildNotchDistanceList();
    const Array* list = MacroCoordinateLists[1];
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 60);
    // 0, 1, ..., 40 in steps of r/20; then the step grows by 10 % per entry.
    for (int k = 0; k <= 40; ++k)
        EXPECT_NEAR(GetDoubleArrayElem(list, k), k, 1e-12) << k;
    double x = 40.0, step = 1.0;
    for (int k = 41; k < 60; ++k) {
        step *= 1.1;
        x += step;
        EXPECT_NEAR(GetDoubleArrayElem(list, k), x, 1e-9) << k;
    }
    EXPECT_NEAR(GetItemDoubleVar(VRG_ntc_range, options), x + step * 1.1, 1e-9);
    // A distance between grid values is listed once, at its place.
    SetItemDoubleVar(2.5, VRG_ntc_d0, options);
    BuildNotchDistanceList();
    EXPECT_EQ(GetDoubleArrayElem(list, 2), 2.0);
    EXPECT_EQ(GetDoubleArrayElem(list, 3), 2.5);
    EXPECT_EQ(GetDoubleArrayElem(list, 4), 3.0);
    EXPECT_EQ(list->count, 60);
}

} // namespace

namespace {

void DefineNotchOptions()
{
    AddExtensionVarRow(IT_GENERAL, "VRG_NC_edge_distance", "NC_edge_distance", SK_DOUBLE, 32, 1);
    AddExtensionVarRow(IT_GENERAL, "VRG_NC_radius", "NC_radius", SK_DOUBLE, 32, 1);
}

// A carpet plot of an isotropic ply with maximum-stress strengths whose shear
// strength is twice the normal ones, on a store with the notch options.
class NotchedCarpetTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        FreeStore();
        ASSERT_EQ(InitStoreWith(DefineNotchOptions), 0);
        options = GetCurrentItem(IT_GENERAL);
        ResetAnalysisOptions();
        Handle ply = MakePly("ISO", Isotropic);
        SetPlainFailureOptions(options, CRIT_MAX_STRESS);
        MakeUnidirectionalPly(ply);
        AddStrengthSets(ply, {{VRS_s1t, St}, {VRS_s1c, 4 * St}, {VRS_s2t, St}, {VRS_s2c, 4 * St}, {VRS_s6, 2 * St}});
        SetItemStringVar(VRG_crp_PlyName, options, "ISO");
        SetItemIntVar(VRG_crp_resitem, VRG_crp_sigxt, options);
        for (int var : {VRG_crp_deltath, VRG_crp_delta0, VRG_crp_delta90})
            SetItemDoubleVar(100.0, var, options);
        // The list is the process's own: an earlier test may have left one.
        DeleteArray(&AnalysisSelection.values);
        AnalysisSelection.values = Doubles({45.0});
        FreeDoubleStore();
    }
    void TearDown() override
    {
        DeleteArray(&AnalysisSelection.values);
        FreeDoubleStore();
        MacroSelectionList().clear();
        LaminateTest::TearDown();
    }

    static constexpr double St = 500e6;
    Handle options = nullptr;
};

TEST_F(NotchedCarpetTest, AHoleGivesTheNotchedStrengthOfEveryLaminate)
{
    CarpetPlotCalcResult();
    const double unnotched = GetItemDoubleVar(VRG_crp_RF_0100, options);
    ExpectRelative(unnotched, ConvertToUnit(GetVarQuantity(VRG_crp_sigxt), St), 1e-9, 0.0, "unnotched");

    // At the hole edge the only stress is the hoop stress (Kirsch) s (1 - 2
    // cos 2 psi) along the tangent at psi + 90 degrees; every ply of an
    // isotropic laminate carries it. The strength is the smallest
    // maximum-stress reserve factor over the 73 angles of the plot.
    SetItemDoubleVar(0.0, GetVarId("VRG_NC_edge_distance"), options);
    SetItemDoubleVar(5.0, GetVarId("VRG_NC_radius"), options);
    CarpetPlotCalcResult();
    auto notchedStrength = [](std::initializer_list<double> plyAngles) {
        double strength = DBL_MAX;
        for (int k = 0; k <= 72; ++k) {
            const double psi = (-90.0 + 2.5 * k) * PI / 180.0;
            const double hoop = 1.0 - 2.0 * std::cos(2.0 * psi);
            for (double angle : plyAngles) {
                const double beta = psi + PI / 2.0 - angle * PI / 180.0;
                const double c = std::cos(beta), s = std::sin(beta);
                for (double stress : {hoop * c * c, hoop * s * s})
                    if (std::fabs(stress) > 1e-12)
                        strength = std::min(strength, (stress > 0.0 ? St : 4.0 * St) / std::fabs(stress));
                if (std::fabs(hoop * s * c) > 1e-12)
                    strength = std::min(strength, 2.0 * St / std::fabs(hoop * s * c));
            }
        }
        return ConvertToUnit(GetVarQuantity(VRG_crp_sigxt), strength);
    };
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_0100, options), notchedStrength({0.0}), 1e-6, 0.0, "0");
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_0100, options), unnotched / 3.0, 1e-6, 0.0, "0 against Kt");
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_90100, options), notchedStrength({90.0}), 1e-6, 0.0, "90");
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_th100, options), notchedStrength({45.0, -45.0}), 1e-6, 0.0, "+-45");
    EXPECT_TRUE(GetItemsOfType(IT_NTCRES).empty());
    EXPECT_TRUE(GetItemsOfType(IT_NTCSUM).empty());
    EXPECT_TRUE(GetItemsOfType(IT_LOADING).empty());
}

} // namespace
