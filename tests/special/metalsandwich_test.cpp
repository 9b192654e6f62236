// Tests of metal sandwich laminates: the three-layer lay-up and its core ply,
// the core geometry of the five core kinds and the homogenised core against
// hand values, the face and web stresses of a load response against
// classical laminate theory written out here, the face and web buckling
// reserve factors against the plasticity-corrected closed forms, the failure
// record's bookkeeping, and the local-load analysis.
#include "laminate/response_fixture.h"

#include "beam/beam.h"
#include "casefile/casefile.h"
#include "fes/fes.h"
#include "special/metalsandwich_internal.h"
#include "special/special.h"
#include "support/messages.h"
#include "panel/panel.h"
#include "analysis/analysis.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr double Ew = 210e9, NuW = 0.3, RhoW = 7850.0, Yield = 355e6;
constexpr double Gw = Ew / (2.0 * (1.0 + NuW));
constexpr double P = 0.05, Tw = 0.005, H = 0.04, Tf = 0.003; // the I-core example
constexpr double Hc = H - 2.0 * Tf;

class MetalSandwichTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        steel = MetalPly("Steel");
        Handle options = GetCurrentItem(IT_GENERAL);
        SetPlainFailureOptions(options, CRIT_MAX_STRESS);
        SetItemDoubleVar(1.0, VRG_SF_l, options);
    }

    void TearDown() override
    {
        ReleaseMetalSandwichContext();
        ResponseTest::TearDown();
    }

    // A metal ply (physical 3, mechanical 1) of steel without nominal
    // thickness, with a first-failure set of the yield strength.
    Handle MetalPly(const char* name)
    {
        Handle metal = MakePly(name, {Ew, Ew, Gw, NuW, DBL_MAX});
        SetItemIntVar(VRP_Physical, 3, metal);
        SetItemIntVar(VRP_Mechanical, 1, metal);
        SetItemDoubleVar(RhoW, VRP_rho, metal);
        AddStrengthSets(metal, {{VRS_s1t, Yield}, {VRS_s1c, Yield}, {VRS_s2t, Yield}, {VRS_s2c, Yield}});
        return metal;
    }

    // A filling ply (physical 1, mechanical 1).
    Handle FillingPly(double E, double G, double nu, double rho)
    {
        Handle fill = MakePly("Foam", {E, E, G, nu, DBL_MAX});
        SetItemIntVar(VRP_Physical, 1, fill);
        SetItemIntVar(VRP_Mechanical, 1, fill);
        SetItemDoubleVar(rho, VRP_rho, fill);
        return fill;
    }

    // A metal sandwich of the current case with the typed inputs of the
    // I-core example, its effective values derived, not yet built.
    Handle Sandwich(const char* name = "MS", int coreType = MSCT_I, const char* top = "Steel",
                    const char* bottom = "Steel", const char* web = "Steel")
    {
        laminate = MakeLaminate(name);
        SetItemIntVar(VRL_Type, 3, laminate);
        SetItemIntVar(VRL_MS_CoreType, coreType, laminate);
        SetItemStringVar(VRL_MS_faceSheet, laminate, top);
        SetItemStringVar(VRL_MS_bottomFaceSheet, laminate, bottom);
        SetItemStringVar(VRL_MS_coreMaterial, laminate, web);
        const std::pair<int, double> inputs[] = {{VRL_MS_t_f_i, Tf}, {VRL_MS_t_fb_i, Tf}, {VRL_MS_t_w_i, Tw},
                                                 {VRL_MS_h_i, H}, {VRL_MS_p, P}};
        for (const auto& [var, value] : inputs)
            SetItemDoubleVar(value, var, laminate);
        UpdateMetalSandwichFromPlies(laminate, nullptr);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        return laminate;
    }

    Handle Built(const char* name = "MS")
    {
        Sandwich(name);
        EXPECT_EQ(BuildMetalSandwichLayup(), 1);
        return laminate;
    }

    static Handle PlyNamed(const char* name) { return FindItemByTypeName(IT_PLY, name); }

    // The case's local-load settings: the approach (0 permanent deflection,
    // 1 DNV wheel load), the point-load area c_a x c_b and delta/h, with
    // FoS_v 1. Returns the options item.
    static Handle LocalLoadSettings(int approach, double ca, double cb, double deflection)
    {
        Handle options = GetCurrentItem(IT_GENERAL);
        SetItemIntVar(VRG_MS_approach, approach, CurrentCase);
        SetItemDoubleVar(ca, VRG_MS_c_a, options);
        SetItemDoubleVar(cb, VRG_MS_c_b, options);
        SetItemDoubleVar(deflection, VRG_MS_deflection, options);
        SetItemDoubleVar(1.0, VRG_FoSv, options);
        return options;
    }

    // The laminate failure result of the type under the load response.
    Handle FailureResult(int resultType) const
    {
        Handle response = Response(loading, 0.0);
        if (response == nullptr)
            return nullptr;
        for (Handle item : ChildrenOf(response, IT_LAMRESRF))
            if (GetItemIntVar(item, VRL_ResType) == resultType)
                return item;
        return nullptr;
    }

    Handle steel = nullptr;
};

// ---- lay-up and core ply ----

TEST_F(MetalSandwichTest, TheLayupHasThreeLayersAndAGeneratedCorePly)
{
    Built();
    std::vector<Handle> formal = ChildrenOf(laminate, IT_FLAYER);
    ASSERT_EQ(formal.size(), 3u);
    const char* names[3] = {"Steel", "Metal core MS", "Steel"};
    const double thicknesses[3] = {Tf, Hc, Tf};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(GetItemStringVar(VRY_FPly, formal[i]), names[i]) << i;
        EXPECT_NEAR(GetItemDoubleVar(VRY_Ft, formal[i]), thicknesses[i], 1e-15) << i;
    }
    Handle core = PlyNamed("Metal core MS");
    ASSERT_NE(core, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRL_MS_core, laminate), "Metal core MS");
    EXPECT_EQ(GetItemIntVar(core, VRP_Physical), 6);
    EXPECT_EQ(GetItemIntVar(core, VRP_Mechanical), 4);
    EXPECT_NEAR(GetItemDoubleVar(VRP_t, core), Hc, 1e-15);
    std::vector<int> strengthTypes;
    for (Handle strength : ChildrenOf(core, IT_STRESS))
        strengthTypes.push_back(GetItemIntVar(strength, VRS_Type));
    EXPECT_EQ(strengthTypes, (std::vector<int>{1, 0}));
    EXPECT_EQ(Stack(laminate).size(), 3u);
    EXPECT_NEAR(GetItemDoubleVar(VRL_h, laminate), H, 1e-12);
}

TEST_F(MetalSandwichTest, PlyCountFollowsTheSharedPlies)
{
    MetalPly("Steel B");
    MetalPly("Steel C");
    const struct {
        const char *top, *bottom, *web;
        int sameMaterial;
        int plies;
    } cases[] = {
        {"Steel", "Steel", "Steel", 0, 2},
        {"Steel", "Steel", "Steel B", 0, 3},
        {"Steel", "Steel B", "Steel C", 0, 4},
        {"Steel", "Steel B", "Steel C", 1, 2}, // bottom and web follow the top face
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "M" + std::to_string(n++);
        Sandwich(name.c_str(), MSCT_I, c.top, c.bottom, c.web);
        SetItemIntVar(VRL_MS_SameMaterial, c.sameMaterial, laminate);
        ASSERT_EQ(BuildMetalSandwichLayup(), 1) << name;
        EXPECT_EQ(GetItemIntVar(laminate, VRL_nplies), c.plies) << name;
    }
}

TEST_F(MetalSandwichTest, ARenamedSandwichKeepsItsCorePlyAndAForeignNameRefuses)
{
    Built("A");
    Handle core = PlyNamed("Metal core A");
    SetItemStringVar(VRL_Name, laminate, "B");
    ASSERT_EQ(BuildMetalSandwichLayup(), 1);
    EXPECT_EQ(PlyNamed("Metal core B"), core);
    EXPECT_EQ(PlyNamed("Metal core A"), nullptr);

    MetalPly("Metal core C"); // a ply of the user's that happens to bear the name
    SetItemStringVar(VRL_Name, laminate, "C");
    const size_t layers = ChildrenOf(laminate, IT_FLAYER).size();
    EXPECT_EQ(BuildMetalSandwichLayup(), 0);
    EXPECT_EQ(PlyNamed("Metal core B"), core);
    EXPECT_STREQ(GetItemStringVar(VRL_MS_core, laminate), "Metal core B");
    EXPECT_EQ(ChildrenOf(laminate, IT_FLAYER).size(), layers);
}

TEST_F(MetalSandwichTest, DuplicatingASandwichDuplicatesItsCorePly)
{
    Built("A");
    Handle copy = DuplicateObject(laminate);
    ASSERT_NE(copy, nullptr);
    Handle coreCopy = PlyNamed("Metal core A (duplicate 1)");
    ASSERT_NE(coreCopy, nullptr);
    std::vector<Handle> formal = ChildrenOf(copy, IT_FLAYER);
    ASSERT_EQ(formal.size(), 3u);
    EXPECT_STREQ(GetItemStringVar(VRY_FPly, formal[1]), "Metal core A (duplicate 1)");
    EXPECT_EQ(GetItemPtrVar(VRY_FhPly, formal[1]), coreCopy);
    EXPECT_NE(PlyNamed("Metal core A"), nullptr);

    Handle ordinary = MakeLaminate("Plain");
    Layer("CE", 0.0);
    const size_t plies = ChildrenOf(CurrentCase, IT_PLY).size();
    ASSERT_NE(DuplicateObject(ordinary), nullptr);
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLY).size(), plies);
}

// ---- geometry and homogenised core ----

TEST_F(MetalSandwichTest, TheICoreExampleGivesItsGeometry)
{
    Built();
    ASSERT_EQ(BuildMetalSandwichContext(MSS_BASE), 1);
    const double* d = CurrentMetalSandwichContext()->doubles;
    EXPECT_NEAR(d[eMS_Hc], 0.034, 1e-15);
    EXPECT_NEAR(d[eMS_D], 0.037, 1e-15);
    EXPECT_NEAR(d[eMS_G], 0.095, 1e-15);
    EXPECT_NEAR(d[eMS_Vw], 0.05, 1e-15);
    EXPECT_NEAR(d[eMS_ksc], 0.1 / 0.095, 1e-12);
}

TEST_F(MetalSandwichTest, EachCoreKindHasItsGapWebFractionShearCorrectionAndFieldWidth)
{
    // f1 = 20 mm, f2 = 10 mm, theta = 60 degrees on the I-core example's
    // faces, web and pitch; values worked out by hand from the section.
    const struct {
        int kind;
        double g, Vw, ksc, B;
    } cases[] = {
        {MSCT_I, 0.095, 0.05, 0.1 / 0.095, 0.1},
        {MSCT_O, 0.08, 0.00022 / 0.0017, 0.0034 / 0.00148, 0.1},
        {MSCT_C, 0.08, 0.00032 / 0.0034, 0.0034 / 0.00308, 0.1},
        {MSCT_Z, 0.08, 0.00032 / 0.0034, 0.0034 / 0.00308, 0.1},
        {MSCT_V, 0.020740181695105445, 0.14033180270912363, 1.1632394953673517, 0.06925981830489455},
    };
    for (const auto& c : cases) {
        Sandwich("K", c.kind);
        SetItemDoubleVar(0.02, VRL_MS_f1, laminate);
        SetItemDoubleVar(0.01, VRL_MS_f2, laminate);
        SetItemDoubleVar(60.0, VRL_MS_theta, laminate);
        ASSERT_EQ(BuildMetalSandwichContext(MSS_BASE), 1) << c.kind;
        const double* d = CurrentMetalSandwichContext()->doubles;
        EXPECT_NEAR(d[eMS_G], c.g, 1e-12) << c.kind;
        EXPECT_NEAR(d[eMS_Vw], c.Vw, 1e-12) << c.kind;
        EXPECT_NEAR(d[eMS_ksc], c.ksc, 1e-9) << c.kind;
        EXPECT_NEAR(d[eMS_Bb], c.B, 1e-12) << c.kind;
        ReleaseMetalSandwichContext();
        DeleteStoreItem(laminate);
    }
}

TEST_F(MetalSandwichTest, TheCorePlyHoldsTheHomogenisedCore)
{
    Built();
    Handle core = PlyNamed("Metal core MS");
    const double Vw = 0.05;
    // Without filling only the webs carry in-plane load; the transverse
    // moduli take their floor of 1 Pa.
    EXPECT_NEAR(GetItemDoubleVar(VRP_E_1, core), Vw * Ew, 1e-6 * Ew);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_2, core), 1.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_G_12, core), 1.0);
    EXPECT_NEAR(GetItemDoubleVar(VRP_G_31, core), Vw * Gw, 1e-6 * Gw);
    EXPECT_NEAR(GetItemDoubleVar(VRP_rho, core), Vw * RhoW, 1e-9);
    EXPECT_NEAR(GetItemDoubleVar(VRP_m_A, core), Vw * RhoW * Hc, 1e-9);
    EXPECT_NEAR(GetItemDoubleVar(VRL_MS_V_w, laminate), Vw, 1e-15);

    // A filling: rule of mixtures along the webs, in series across them.
    const double Ev = 100e6, Gv = 40e6, rhoV = 100.0;
    FillingPly(Ev, Gv, 0.25, rhoV);
    SetItemStringVar(VRL_MS_coreFilling, laminate, "Foam");
    ASSERT_EQ(UpdateMetalCorePlyProperties(laminate), 1);
    EXPECT_NEAR(GetItemDoubleVar(VRP_E_1, core), Ev + (Ew - Ev) * Vw, 1e-6 * Ew);
    EXPECT_NEAR(GetItemDoubleVar(VRP_E_2, core), 1.0 / (Vw / Ew + (1.0 - Vw) / Ev), 1e-6 * Ev);
    EXPECT_NEAR(GetItemDoubleVar(VRP_G_12, core), 1.0 / (Vw / Gw + (1.0 - Vw) / Gv), 1e-6 * Gv);
    EXPECT_NEAR(GetItemDoubleVar(VRP_rho, core), Vw * RhoW + (1.0 - Vw) * rhoV, 1e-9);

    // An undefined constituent density leaves the core's mass undefined
    // rather than too low.
    SetItemDoubleVar(DBL_MAX, VRP_rho, PlyNamed("Foam"));
    ASSERT_EQ(UpdateMetalCorePlyProperties(laminate), 1);
    EXPECT_EQ(GetItemDoubleVar(VRP_rho, core), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_m_A, core), DBL_MAX);
}

TEST_F(MetalSandwichTest, ASandwichThatCannotBeDescribedWritesNothing)
{
    Built();
    Handle core = PlyNamed("Metal core MS");
    const double E1 = GetItemDoubleVar(VRP_E_1, core);
    const struct {
        int coreType, var;
        double value;
    } cases[] = {
        {5, VRL_MS_p, P},             // a core kind from a file outside the five
        {MSCT_I, VRL_MS_p, DBL_MAX},  // the pitch left undefined
        {MSCT_O, VRL_MS_f1, DBL_MAX}, // a flanged core without its flange
    };
    for (const auto& c : cases) {
        SetItemIntVar(VRL_MS_CoreType, c.coreType, laminate);
        SetItemDoubleVar(c.value, c.var, laminate);
        EXPECT_EQ(UpdateMetalCorePlyProperties(laminate), 0) << c.coreType;
        EXPECT_EQ(GetItemDoubleVar(VRP_E_1, core), E1) << c.coreType;
        EXPECT_EQ(CurrentMetalSandwichContext(), nullptr) << c.coreType;
        SetItemDoubleVar(P, VRL_MS_p, laminate);
    }
}

// ---- load response ----

// The in-plane strains of the sandwich under (Nx, Ny): A = sum Q t over the
// faces (isotropic steel) and the core (E1 = Vw Ew, E2 = G12 = 1,
// nu12 = Vw nuw), symmetric, so B = 0.
std::array<double, 2> SandwichStrains(double Nx, double Ny)
{
    const PlyConstants face = {Ew, Ew, Gw, NuW, Tf};
    const PlyConstants core = {0.05 * Ew, 1.0, 1.0, 0.05 * NuW, Hc};
    const std::array<double, 9> Qf = QbarAt(face, 0.0), Qc = QbarAt(core, 0.0);
    const double A11 = 2.0 * Tf * Qf[0] + Hc * Qc[0];
    const double A12 = 2.0 * Tf * Qf[1] + Hc * Qc[1];
    const double A22 = 2.0 * Tf * Qf[4] + Hc * Qc[4];
    const double det = A11 * A22 - A12 * A12;
    return {(A22 * Nx - A12 * Ny) / det, (A11 * Ny - A12 * Nx) / det};
}

TEST_F(MetalSandwichTest, TheWebStressIsTheWebModulusTimesTheStrain)
{
    Built();
    const double Nx = -1e5;
    SetLoads({Nx, 0, 0, 0, 0, 0}, {Nx / 2.0, 0, 0, 0, 0, 0});
    SetCurrentItem(loading);
    SetCurrentItem(laminate);
    ASSERT_EQ(LamLoadCalc(0.0), 1);
    Handle variable = FindOrCreateMetalSandwichResult(laminate, loading, 0, 0.0);
    Handle both = FindOrCreateMetalSandwichResult(laminate, loading, 24, 0.0);
    const double ex = SandwichStrains(Nx, 0.0)[0];
    EXPECT_NEAR(GetItemDoubleVar(VRMS_sig_xcc, variable), Ew * ex, 1e-6 * std::fabs(Ew * ex));
    EXPECT_NEAR(GetItemDoubleVar(VRMS_sig_xtc, variable), Ew * ex, 1e-6 * std::fabs(Ew * ex));
    EXPECT_NEAR(GetItemDoubleVar(VRMS_sig_bxt, variable), 0.0, 1e-6 * std::fabs(Ew * ex));
    // The face's outer stress: plane stress of steel at the laminate strains.
    const std::array<double, 2> e = SandwichStrains(Nx, 0.0);
    const double Q = Ew / (1.0 - NuW * NuW);
    EXPECT_NEAR(GetItemDoubleVar(VRMS_sig_xfst, variable), Q * (e[0] + NuW * e[1]), 1e-6 * std::fabs(Q * e[0]));
    // Both parts summed for the web; the faces and a missing filling are
    // not.
    EXPECT_NEAR(GetItemDoubleVar(VRMS_sig_xcc, both), 1.5 * Ew * ex, 1e-6 * std::fabs(Ew * ex));
    EXPECT_EQ(GetItemDoubleVar(VRMS_sig_xfst, both), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRMS_sig_eqfm, variable), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRMS_sig_eqfm, both), DBL_MAX);
}

// ---- failure modes ----

TEST_F(MetalSandwichTest, FaceAndWebBucklingMatchThePlasticityCorrectedClosedForms)
{
    Built();
    const double Nx = -1e5, Ny = 2e4;
    SetLoads({Nx, Ny, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    FailureRun();
    const std::array<double, 2> e = SandwichStrains(Nx, Ny);
    const double Q = Ew / (1.0 - NuW * NuW);
    const double sx = Q * (e[0] + NuW * e[1]), sy = Q * (e[1] + NuW * e[0]);
    ASSERT_LT(sx, 0.0);
    ASSERT_GE(sy, 0.0); // no transverse compression: the index is |sx| / sigma_cx
    // Face: 0.9 E (t/B)^2 times the foundation factor 4 (no filling),
    // against the yield strength (Johnson-Ostenfeld).
    const double faceElastic = 0.9 * Ew * (Tf / (2.0 * P)) * (Tf / (2.0 * P)) * 4.0;
    const double faceCritical = Yield - Yield * Yield / (4.0 * faceElastic);
    Handle face = FailureResult(FR_MSFSB);
    ASSERT_NE(face, nullptr);
    EXPECT_NEAR(GetItemDoubleVar(VRL_RF, face), faceCritical / std::fabs(sx), 1e-4 * faceCritical / std::fabs(sx));
    EXPECT_STREQ(GetItemStringVar(VRL_FailureMode, face), "Top face buckling (t)(b)");
    EXPECT_STREQ(GetItemStringVar(VRL_CritLayers, face), "-");
    // Web: 0.9 Ew (tw/Hc)^2 times 4 against the yield strength, under the
    // web stress Ew ex.
    const double webElastic = 0.9 * Ew * (Tw / Hc) * (Tw / Hc) * 4.0;
    const double webCritical = Yield - Yield * Yield / (4.0 * webElastic);
    Handle web = FailureResult(FR_MSWB);
    ASSERT_NE(web, nullptr);
    const double webRF = webCritical / std::fabs(Ew * e[0]);
    EXPECT_NEAR(GetItemDoubleVar(VRL_RF, web), webRF, 1e-4 * webRF);
    EXPECT_STREQ(GetItemStringVar(VRL_FailureMode, web), "Web buckling");
    // The combined result takes the most critical of the ordinary result and
    // both buckling results.
    Handle combined = FailureResult(FR_FPF);
    ASSERT_NE(combined, nullptr);
    EXPECT_LE(GetItemDoubleVar(VRL_RF, combined), std::min(webRF, faceCritical / std::fabs(sx)) * (1.0 + 1e-4));
}

TEST_F(MetalSandwichTest, FaceMarginsAndModeNames)
{
    const struct {
        double top, bottom, value;
        int flags;
    } margins[] = {
        {DBL_MAX, DBL_MAX, DBL_MAX, 0},
        {2.0, 2.0005, 2.00025, 0x18000},
        {2.0, 1.5, 1.5, 0x10000},
        {1.5, 2.0, 1.5, 0x8000},
        {DBL_MAX, 1.5, 1.5, 0x10000},
    };
    for (const auto& m : margins) {
        const FaceMargin got = CompareFaceMargins(m.top, m.bottom);
        EXPECT_DOUBLE_EQ(got.value, m.value) << m.top << " " << m.bottom;
        EXPECT_EQ(got.flags, m.flags) << m.top << " " << m.bottom;
    }
    const struct {
        int flags;
        const char* name;
    } names[] = {
        {0x18000, "Top face buckling (t)(b)"},
        {0x10000, "Top face buckling (b)"},
        {0x3000, "Core yielding at the top (t)(m)"},
        {0x20000, "Web buckling"},
        {0, ""},
    };
    for (const auto& n : names) {
        char* text = FormatMetalSandwichModeName(n.flags);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, n.name) << std::hex << n.flags;
        std::free(text);
    }
}

// ---- local loads ----

TEST_F(MetalSandwichTest, TheDnvMaterialFactorFollowsItsBands)
{
    const struct {
        double sigma, f1;
    } cases[] = {
        {200e6, 200.0 * 0.00266667 + 0.3733}, {235e6, 1.0}, {300e6, 1.08}, {315e6, 1.28},
        {355e6, 1.39},                        {390e6, 1.43}, {DBL_MAX, DBL_MAX / 1e6 * 0.00266667 + 0.3733},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DnvMaterialFactor(c.sigma), c.f1) << c.sigma;
}

TEST_F(MetalSandwichTest, TheLargerRequiredThicknessOfTwoWheelLoadsSetsTheReserveFactor)
{
    Built();
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemIntVar(VRG_MS_approach, 1, CurrentCase);
    SetItemDoubleVar(0.2, VRG_MS_c_a, options);
    SetItemDoubleVar(0.1, VRG_MS_c_b, options);
    SetItemDoubleVar(1.0, VRG_FoSv, options);
    Handle plate = CreateStoreItem(IT_PLATE);
    SetItemDoubleVar(1.0, VRT_a, plate);
    SetItemDoubleVar(1.0, VRT_b, plate);
    Handle load = CreateStoreItem(IT_PLATELOAD);
    SetItemIntVar(VRTL_Type, 1, load);
    SetItemDoubleTblVar(0, 50e3, VRTL_aP, load);
    SetItemDoubleTblVar(1, 100e3, VRTL_aP, load);
    SetCurrentItem(laminate);
    AnalyseMetalSandwichLocalLoad(1, DBL_MAX);
    // ca/B = 2 > 1.94: ka = 1; cb/B = 1: m = 38/(1 - 4.7 cb/(2p) + 6.5).
    const double B = 2.0 * P, ca = 0.2, cb = 0.1;
    const double m = 38.0 / (1.0 - 4.7 * cb / (2.0 * P) + 6.5);
    const double sigmaF = 3.2e8 * 1.39;
    const double t = 2.4476 * std::sqrt(100e3 / (ca * cb) * B * B) / std::sqrt(m * sigmaF);
    EXPECT_NEAR(GetItemDoubleVar(VRG_MS_tmin_pl, options), t, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRG_MS_RF_pl, options), (Tf / t) * (Tf / t), 1e-9);
    EXPECT_EQ(CurrentMetalSandwichContext(), nullptr);

    ResetMetalSandwichResults();
    for (int var : {VRG_MS_RF_pl, VRG_MS_RF_pc, VRG_MS_tmin_pl, VRG_MS_RFB_pl, VRG_MS_tminB_pl, VRG_MS_RFB_pc})
        EXPECT_EQ(GetItemDoubleVar(var, options), DBL_MAX) << var;
}

TEST_F(MetalSandwichTest, APermanentDeflectionRatingLeavesNoRequiredThickness)
{
    Built();
    Handle options = LocalLoadSettings(0, 0.05, 0.05, 0.1);
    SetCurrentItem(laminate);
    AnalyseMetalSandwichLocalLoad(0, 20e3);
    // Face capacities of the field B = 2p with c = 0.05 (yield lines); the
    // webs alone resist more than the deflected face, so Q = u2.
    const double B = 2.0 * P, c = 0.05, delta = 0.1 * H;
    const double L = Yield * Tf * Tf / (4.0 * B * B), h = 16.0 * B / c;
    const double u1 = L * (h + 8.0), u2 = L * (delta / Tf) * (h + 24.0);
    const double capacity = (u2 + u1) * c * c;
    EXPECT_NEAR(GetItemDoubleVar(VRG_MS_RFB_pl, options), capacity / 20e3, 1e-9 * capacity / 20e3);
    EXPECT_EQ(GetItemDoubleVar(VRG_MS_tminB_pl, options), DBL_MAX);
}

// A simply supported 1 m x 0.8 m plate of the built I-core sandwich under a
// 20 kPa pressure and a 30 kN wheel load at its centre, both current, with
// local-load settings that pass (permanent deflection delta/h = 0.1, c_a 80
// and c_b 50 mm, within twice the web pitch) and the plate analysis options
// of the plate tests.
class SandwichPlateTest : public MetalSandwichTest {
protected:
    static constexpr double a = 1.0, b = 0.8;

    void SandwichPlate()
    {
        for (int var : {VRP_G_23, VRP_G_31})
            SetItemDoubleVar(Gw, var, steel);
        Built();
        options = LocalLoadSettings(0, 0.08, 0.05, 0.1);
        for (int var : {VRG_plate_k44, VRG_plate_k55})
            SetItemDoubleVar(5.0 / 6.0, var, options);
        SetItemDoubleVar(1.0, VRG_plate_k45, options);
        SetItemIntVar(VRG_plate_lrsp, 0, options);
        SetCurrentItem(CurrentCase);
        plate = CreateStoreItem(IT_PLATE);
        SetItemStringVar(VRT_Name, plate, "Deck");
        SetItemStringVar(VRT_Lam, plate, "MS");
        SetItemDoubleVar(a, VRT_a, plate);
        SetItemDoubleVar(b, VRT_b, plate);
        for (int var : {VRT_edge_up, VRT_edge_down, VRT_edge_left, VRT_edge_right})
            SetItemIntVar(var, 1, plate);
        SetCurrentItem(CurrentCase);
        load = CreateStoreItem(IT_PLATELOAD);
        SetItemStringVar(VRTL_Name, load, "Wheel");
        for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
            SetItemDoubleVar(20e3, var, load);
        SetItemDoubleTblVar(0, 30e3, VRTL_aP, load);
        SetItemDoubleTblVar(0, 0.5, VRTL_axp, load);
        SetItemDoubleTblVar(0, 0.5, VRTL_ayp, load);
        SetItemIntVar(VRTL_Type, 1 | 8, load);
        SetItemDoubleVar(DBL_MAX, VRG_MS_RF_pc, options);
        SetCurrentItem(plate);
        SetCurrentItem(load);
        SetCurrentItem(laminate);
        FesRunStatus = 0;
        FesUserStopped = 0;
    }

    static Handle PlateResult()
    {
        for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next)
            if (item->type == IT_PFEARES)
                return item;
        return nullptr;
    }

    Handle options = nullptr, plate = nullptr, load = nullptr;
};

TEST_F(SandwichPlateTest, APlateRunOfASandwichPlateFillsItsGoverningModesAndWebCollapse)
{
    // The most stressed faces and webs lie at the centre, where the wheel load
    // also rates web collapse.
    SandwichPlate();
    FesPlateMode = 1;
    PlateAnalysisKind = 0;
    const int ran = RunFesAnalysis();
    FesPlateMode = 0;
    ASSERT_EQ(ran, 1);
    Handle result = PlateResult();
    ASSERT_NE(result, nullptr);
    const struct {
        const char* mode;
        int rf, x, y;
    } rows[] = {{"yield", VRT_RF_crit_YLD, VRT_x_RF_crit_YLD, VRT_y_RF_crit_YLD},
                {"face buckling", VRT_RF_crit_FS, VRT_x_RF_crit_FS, VRT_y_RF_crit_FS},
                {"web buckling", VRT_RF_crit_WB, VRT_x_RF_crit_WB, VRT_y_RF_crit_WB}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        const double rf = GetItemDoubleVar(row.rf, result);
        EXPECT_GT(rf, 0.0);
        EXPECT_LT(rf, RF_CRIT);
        EXPECT_NEAR(GetItemDoubleVar(row.x, result), a / 2, 0.1 * a);
        EXPECT_NEAR(GetItemDoubleVar(row.y, result), b / 2, 0.1 * b);
        // No mode rates the plate above the governing reserve factor.
        EXPECT_GE(rf, GetItemDoubleVar(VRT_RF_crit, result) * (1 - 1e-9));
    }
    const double collapse = GetItemDoubleVar(VRG_MS_RF_pc, options);
    EXPECT_GT(collapse, 0.0);
    EXPECT_LT(collapse, RF_CRIT);
}

TEST_F(MetalSandwichTest, ABeamFailureAtAPointLoadStationRatesTheLocalLoadAndWebCollapse)
{
    // A simply supported 1 m sandwich strip, 0.2 m wide, with a 20 kN point
    // load at mid-span: read at that station the face patch and the webs
    // under it are rated; at another station neither is, whatever ran before.
    Built();
    Handle options = LocalLoadSettings(0, 0.05, 0.05, 0.1);
    SetItemIntVar(VRG_beam_shear, 0, options);
    SetCurrentItem(CurrentCase);
    Handle section = CreateStoreItem(IT_CROSSEC);
    SetItemStringVar(VRCS_Name, section, "Strip");
    SetItemIntVar(VRCS_Type, CS_STRIP, section);
    SetItemStringVar(VRCS_lm1, section, "MS");
    SetItemDoubleVar(0.2, VRCS_ao, section);
    SetCurrentItem(CurrentCase);
    Handle beam = CreateStoreItem(IT_BEAM);
    SetItemStringVar(VRB_Name, beam, "B");
    SetItemDoubleVar(1.0, VRB_Length, beam);
    SetItemIntVar(VRB_BCond, BS_SS, beam);
    Handle part = CreateStoreItem(IT_BEAMLOAD);
    SetItemIntVar(VRB_LdType, 15, part);
    SetItemDoubleTblVar(0, 20e3, VRB_aP, part);
    SetItemDoubleTblVar(0, 0.5, VRB_aa, part);

    MetalSandwichFeSummary[MSFE_WEB_COLLAPSE].value = 0.5; // left by an earlier run
    for (double station : {0.5, 0.25}) {
        SCOPED_TRACE(station);
        ResetMetalSandwichResults();
        SetItemDoubleVar(station, VRG_ntc_n, options);
        SetCurrentItem(section);
        SetCurrentItem(beam);
        EvaluateVar(VRB_RF);
        const double patch = GetItemDoubleVar(VRG_MS_RFB_pl, options);
        const double collapse = GetItemDoubleVar(VRG_MS_RFB_pc, options);
        if (station == 0.5) {
            EXPECT_GT(patch, 0.0);
            EXPECT_LT(patch, RF_CRIT);
            EXPECT_GT(collapse, 0.0);
            EXPECT_LT(collapse, RF_CRIT);
            EXPECT_NE(collapse, 0.5);
        } else {
            EXPECT_EQ(patch, DBL_MAX);
            EXPECT_EQ(collapse, DBL_MAX);
        }
    }
}

TEST_F(SandwichPlateTest, ABatchPlateRunChecksTheStoredLocalLoadSettings)
{
    SandwichPlate();
    const struct {
        double deflection, ca;
        const char* refusal; // null: the run goes on
    } cases[] = {
        {1.5, 0.08, "Allowed range: 0 < delta/h <= 1"},
        {1.0, 0.6, "c_a/a < 0.5 and c_b/b < 0.5"},
        {1.0, 0.2, "c_a <= 2p and c_b <= 2p"},
        {DBL_MAX, 0.08, "Delta/h must be defined"},
        {1.0, 0.08, nullptr},
    };
    MessageRecorder recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deflection);
        RecordedMessages().clear();
        SetItemDoubleVar(c.deflection, VRG_MS_deflection, options);
        SetItemDoubleVar(c.ca, VRG_MS_c_a, options);
        SetCurrentItem(plate);
        SetCurrentItem(load);
        SetAnalysisRunState(nullptr, 4, 0);
        EvalPlateExtremes();
        if (c.refusal != nullptr) {
            EXPECT_EQ(PlateResult(), nullptr);
            ASSERT_EQ(RecordedMessages().size(), 1u);
            EXPECT_NE(RecordedMessages()[0].find(c.refusal), std::string::npos) << RecordedMessages()[0];
        } else {
            EXPECT_TRUE(RecordedMessages().empty());
            ASSERT_NE(PlateResult(), nullptr);
            EXPECT_LT(GetItemDoubleVar(VRT_RF_crit, PlateResult()), RF_CRIT);
        }
    }
}

} // namespace
