// Tests of sandwich face wrinkling: the failure index against the closed-form
// wrinkling stresses of foam and honeycomb cores, the face moduli in turned
// axes, the reserve factors the steps find with the failure-load search, the
// stored and combined results, and that the virtual face laminates are gone
// afterwards, on every path, while a user laminate of their name stays.
#include "laminate/response_fixture.h"

#include "failure/failure.h"
#include "support/failuresetup.h"

#include <functional>
#include <string>

namespace {

constexpr double MM = 1e-3;

// Physical classes of a ply (VRP_Physical).
constexpr int FoamCoreClass = 1, HoneycombCoreClass = 2, HomogeneousClass = 3;

// The face: an isotropic aluminium sheet.
constexpr double Ef = 70e9, NuF = 0.3;
constexpr PlyConstants Aluminium = {Ef, Ef, Ef / (2.0 * (1.0 + NuF)), NuF, 0.5 * MM};

// A foam core; in plane it has the Poisson ratio of the face, so that a force
// N_x alone strains every layer of a symmetric sandwich by N_x / sum (E t)
// and the face stress is E_f N_x / sum (E t).
constexpr double EcFoam = 75e6, G31Foam = 24e6, G23Foam = 18e6;
constexpr PlyConstants Foam = {EcFoam, EcFoam, EcFoam / (2.0 * (1.0 + NuF)), NuF, 10 * MM};

// A honeycomb core: stiff through the thickness, soft in plane.
constexpr double EcHoneycomb = 300e6;
constexpr PlyConstants Honeycomb = {1e6, 1e6, 0.4e6, NuF, 12 * MM};

// Closed-form wrinkling stresses (magnitudes) of a face with modulus E and
// Poisson ratios nu_xy nu_yx = nuProduct, written out independently:
// foam cores 0.5 (E / (1 - nu^2) Ec Gc)^(1/3) (Hoff and Mautner, 1945, with
// the plane-strain face modulus), honeycomb cores
// 0.33 (E / (1 - nu^2) Ec tf / tc)^(1/2).
double FoamWrinklingStress(double E, double nuProduct, double Ec, double Gc)
{
    return 0.5 * std::cbrt(E / (1.0 - nuProduct) * Ec * Gc);
}

double HoneycombWrinklingStress(double E, double nuProduct, double Ec, double tFace, double tCore)
{
    return 0.33 * std::sqrt(E / (1.0 - nuProduct) * Ec * tFace / tCore);
}

// The class criteria of the hand state (classDefaults order: N, NUD, NC, NCH,
// NH, NADH).
constexpr int ClassDefaults[6] = {2, 5, 23, 23, 6, 23};

// The reserve factor variables of the five result kinds.
constexpr int KindRF[5] = {VRL_RF_v, VRL_RF_c, VRL_RF, VRL_RF_vc, VRL_RF_r};
constexpr int KindMS[5] = {VRL_MS_v, VRL_MS_c, VRL_MS, VRL_MS_vc, VRL_MS_r};
constexpr int KindInvRF[5] = {VRL_invRF_v, VRL_invRF_c, VRL_invRF, VRL_invRF_vc, VRL_invRF_r};
constexpr int KindMode[5] = {VRL_FailureMode_v, VRL_FailureMode_c, VRL_FailureMode, VRL_FailureMode_vc,
                             VRL_FailureMode_r};
constexpr int KindMode2[5] = {VRL_FailureM2_v, VRL_FailureM2_c, VRL_FailureM2, VRL_FailureM2_vc, VRL_FailureM2_r};

class WrinklingTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        savedState = activeFailureState;
        savedKindCount = resultKindCount;
        wrinklingValues = WrinklingValues{};
        options = GetCurrentItem(IT_GENERAL);
        SetItemDoubleVar(1.0, VRG_SF_l, options);
        MakeClassPly("AL", HomogeneousClass, Aluminium);
        Handle foam = MakeClassPly("FOAM", FoamCoreClass, Foam);
        SetItemDoubleVar(EcFoam, VRP_E_3, foam);
        SetItemDoubleVar(G31Foam, VRP_G_31, foam);
        SetItemDoubleVar(G23Foam, VRP_G_23, foam);
        Handle honeycomb = MakeClassPly("HC", HoneycombCoreClass, Honeycomb);
        SetItemDoubleVar(EcHoneycomb, VRP_E_3, honeycomb);
    }

    void TearDown() override
    {
        activeFailureState = savedState;
        resultKindCount = savedKindCount;
        ResponseTest::TearDown();
    }

    // A ply of the physical class without thermal or moisture expansion.
    static Handle MakeClassPly(const char* name, int physical, const PlyConstants& k)
    {
        Handle ply = MakePly(name, k);
        SetItemIntVar(VRP_Physical, physical, ply);
        for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
            SetItemDoubleVar(0.0, var, ply);
        return ply;
    }

    // A new current laminate of the layers (ply name, thickness, angle).
    struct LayerSpec {
        const char* ply;
        double t;
        double theta;
    };
    Handle BuildLayers(const char* name, const std::vector<LayerSpec>& layers)
    {
        laminate = MakeLaminate(name);
        for (const LayerSpec& layer : layers)
            Layer(layer.ply, layer.theta, layer.t);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        return laminate;
    }

    Handle BuildSandwich(const char* core, double tTop, double tCore, double tBottom)
    {
        return BuildLayers("S", {{"AL", tTop, 0.0}, {core, tCore, 0.0}, {"AL", tBottom, 0.0}});
    }

    // The first-ply-failure state of the current laminate under the loading
    // at theta as the evaluation leaves it after the layers: load response,
    // factors of safety, class criteria and a type-0 laminate result whose
    // reserve factors are laminateRF; it is the active state.
    void SetUpState(double theta, double laminateRF, double fosVariable = 1.0, double fosConstant = 1.0)
    {
        SetCurrentItem(laminate);
        LamLoadCalc(theta);
        state = FailureEvalState{};
        state.laminate = state.sourceLaminate = laminate;
        state.loading = loading;
        state.lamLoadResponse = Response(loading, theta);
        ASSERT_NE(state.lamLoadResponse, nullptr);
        state.lamConstPart = Part(state.lamLoadResponse, LLR_CONST_ACT);
        state.lamVarPart = Part(state.lamLoadResponse, LLR_VAR_ACT);
        state.fosVariable = fosVariable;
        state.fosConstant = fosConstant;
        state.wrinkling = 1;
        state.pointCount = 3;
        std::copy(std::begin(ClassDefaults), std::end(ClassDefaults), state.classDefaults);
        state.lamResult = LamResRFCreate(state.lamLoadResponse, 2, 5, 6, 23, 23, 23, FR_FPF_ONLY);
        ASSERT_NE(state.lamResult, nullptr);
        for (int k = 0; k < 5; ++k) {
            SetItemDoubleVar(laminateRF, KindRF[k], state.lamResult);
            SetItemStringVar(KindMode[k], state.lamResult, "laminate");
        }
        activeFailureState = &state;
        resultKindCount = state.lamConstPart != nullptr ? 5 : 3;
    }

    // The laminate failure result of the state's response of the type.
    Handle Result(int type) const
    {
        return LamFindResRF(state.lamLoadResponse, 2, 5, 6, 23, 23, 23, type);
    }

    // The face stress x of the top (face 1) or bottom face of a load part.
    double FaceStressX(int face, int loadType) const
    {
        return GetItemDoubleVar(face == 1 ? VRL_sig_ft_x : VRL_sig_fb_x, Part(state.lamLoadResponse, loadType));
    }

    static std::vector<std::string> LaminateNames()
    {
        std::vector<std::string> names;
        for (Handle item : ChildrenOf(CurrentCase, IT_LAMINATE))
            names.emplace_back(GetItemStringVar(VRL_Name, item));
        return names;
    }

    // Sets the face and core values for the failure index by hand.
    static void SetFaceAndCore(const PlyConstants& face, double Ec, double G31, double G23, double k, double p,
                               double r)
    {
        WrinklingValues& w = wrinklingValues;
        w.Ex = face.E1;
        w.Ey = face.E2;
        w.G = face.G12;
        w.nu = face.nu12;
        w.Ec = Ec;
        w.G31 = G31;
        w.G23 = G23;
        w.k = k;
        w.p = p;
        w.r = r;
    }

    // The failure index of the trial face stresses.
    double IndexAt(double sx, double sy, double txy)
    {
        trialStress[0] = sx;
        trialStress[1] = sy;
        trialStress[2] = txy;
        state.resultKind = 2;
        state.kindValue[2] = -1.0;
        EvalWrinkling(&state);
        return state.kindValue[2];
    }

    FailureEvalState state{};
    FailureEvalState* savedState = nullptr;
    int savedKindCount = 3;
    Handle options = nullptr;
};

// ---------------------------------------------------------------------------
// Failure index and face moduli
// ---------------------------------------------------------------------------

// Under one compressive principal stress the index is the stress over the
// closed-form wrinkling stress, with the core's G31 for the x direction and
// G23 for y; two compressive principal stresses interact by the cube of the
// smaller ratio; a tensile state does not wrinkle.
TEST_F(WrinklingTest, FailureIndexIsTheStressOverTheClosedFormWrinklingStress)
{
    const double s = 40e6;
    const PlyConstants orthotropic = {60e9, 20e9, 5e9, 0.3, 0.5 * MM};
    const double nuIso = NuF * NuF;
    const double nuOrtho = 0.3 * 0.3 * 20e9 / 60e9; // nu_xy nu_yx
    const double wrX = FoamWrinklingStress(Ef, nuIso, EcFoam, G31Foam);
    const double wrY = FoamWrinklingStress(Ef, nuIso, EcFoam, G23Foam);
    const double r = 0.6 * MM / (12 * MM);
    const double wrHoneycomb = HoneycombWrinklingStress(Ef, nuIso, EcHoneycomb, 0.6 * MM, 12 * MM);
    struct Case {
        const char* label;
        PlyConstants face;
        bool honeycomb;
        double sx, sy, txy;
        double expected;
    } cases[] = {
        {"x compression", Aluminium, false, -s, 0, 0, s / wrX},
        {"y compression", Aluminium, false, 0, -s, 0, s / wrY},
        {"pure shear", Aluminium, false, 0, 0, s, s / wrX},
        {"negative shear", Aluminium, false, 0, 0, -s, s / wrX},
        {"equal biaxial compression", Aluminium, false, -s, -s, 0, s / wrX + std::pow(s / wrX, 3)},
        {"unequal biaxial compression", Aluminium, false, -s, -s / 2, 0, s / wrX + std::pow(s / 2 / wrY, 3)},
        {"x tension", Aluminium, false, s, 0, 0, 0.0},
        {"biaxial tension", Aluminium, false, s, s / 2, 0, 0.0},
        {"orthotropic face, x compression", orthotropic, false, -s, 0, 0,
         s / FoamWrinklingStress(60e9, nuOrtho, EcFoam, G31Foam)},
        {"orthotropic face, y compression", orthotropic, false, 0, -s, 0,
         s / FoamWrinklingStress(20e9, nuOrtho, EcFoam, G23Foam)},
        {"honeycomb, x compression", Aluminium, true, -s, 0, 0, s / wrHoneycomb},
        {"honeycomb, y compression", Aluminium, true, 0, -s, 0, s / wrHoneycomb},
    };
    for (const Case& c : cases) {
        if (c.honeycomb)
            SetFaceAndCore(c.face, EcHoneycomb, 1.0, 1.0, 0.33, 0.5, r);
        else
            SetFaceAndCore(c.face, EcFoam, G31Foam, G23Foam, 0.5, 1.0 / 3.0, 1.0);
        ExpectRelative(IndexAt(c.sx, c.sy, c.txy), c.expected, 1e-12, 1e-12, c.label);
    }
}

// The face moduli in turned axes are those of the rotated compliance (Jones,
// eq. 2.88): E1 = 1 / S11', E2 = 1 / S22', G12 = 1 / S66', nu12 = -S12' / S11'.
TEST_F(WrinklingTest, FaceModuliInTurnedAxesFollowTheRotatedCompliance)
{
    const PlyConstants face = {60e9, 20e9, 5e9, 0.3, 0.5 * MM};
    SetFaceAndCore(face, EcFoam, G31Foam, G23Foam, 0.5, 1.0 / 3.0, 1.0);
    for (double phi : {0.0, 30.0, 45.0, -60.0, 90.0, 135.0}) {
        std::array<double, 9> S = SbarAt(face, phi);
        WrinklingModuli m = WrinklingFaceModuli(phi);
        std::string what = "at " + std::to_string(phi);
        ExpectRelative(m.E1, 1.0 / S[0], 1e-12, 0.0, what + " E1");
        ExpectRelative(m.E2, 1.0 / S[4], 1e-12, 0.0, what + " E2");
        ExpectRelative(m.G12, 1.0 / S[8], 1e-12, 0.0, what + " G12");
        ExpectRelative(m.nu12, -S[1] / S[0], 1e-12, 1e-12, what + " nu12");
        ExpectRelative(m.nu21, -S[1] / S[4], 1e-12, 1e-12, what + " nu21");
    }
}

// ---------------------------------------------------------------------------
// The steps and the stored results
// ---------------------------------------------------------------------------

// A foam-core sandwich under compression: per result kind the reserve factor
// of each face is the closed-form wrinkling stress over the face stress of
// the kind (factors of safety and the local stability factor included); the
// wrinkling result (type 4) holds them with their margins, and the combined
// result (type 2) takes wrinkling where it governs.
TEST_F(WrinklingTest, FoamSandwichGetsTheClosedFormWrinklingReserveFactors)
{
    const double tf = 0.5 * MM, tc = 10 * MM;
    BuildSandwich("FOAM", tf, tc, tf);
    const double Nv = -20000.0, Nc = -5000.0; // N/m
    SetItemDoubleVar(Nv, VRD_f1, variablePart);
    SetItemDoubleVar(Nc, VRD_f1, constantPart);
    const double fosV = 1.5, fosC = 1.2, SF = 1.1;
    const double laminateRF = 20.0;
    SetItemDoubleVar(SF, VRG_SF_l, options);
    SetUpState(0.0, laminateRF, fosV, fosC);
    ASSERT_EQ(resultKindCount, 5);

    const double perN = Ef / (2.0 * Ef * tf + EcFoam * tc); // face stress per unit N_x
    const double wr = FoamWrinklingStress(Ef, NuF * NuF, EcFoam, G31Foam);
    const double v = fosV * SF * std::fabs(Nv) * perN, c = fosC * SF * std::fabs(Nc) * perN;
    const double expected[5] = {wr / v, wr / c, (wr - c) / v, (wr - v) / c, wr / (v + c)};
    ExpectRelative(FaceStressX(1, LLR_VAR_ACT), Nv * perN, 1e-9, 0.0, "face stress of the variable part");

    LamWrinklingStep(0.0);
    ExpectRelative(wrinklingValues.Ex, Ef, 1e-9, 0.0, "flexural E_x of the face laminate");
    ExpectRelative(wrinklingValues.nu, NuF, 1e-9, 0.0, "flexural nu of the face laminate");
    for (int k = 0; k < 5; ++k) {
        std::string what = "kind " + std::to_string(k);
        ExpectRelative(wrinklingValues.topRF[k], expected[k], 2e-5, 0.0, what + " top");
        ExpectRelative(wrinklingValues.bottomRF[k], expected[k], 2e-5, 0.0, what + " bottom");
    }
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), state.lamLoadResponse);

    LamStoreWrinklingResult(&state, 0.0);
    Handle wrinkling = Result(FR_WRINK);
    ASSERT_NE(wrinkling, nullptr);
    Handle combined = Result(FR_FPF);
    ASSERT_NE(combined, nullptr);
    for (int k = 0; k < 5; ++k) {
        std::string what = "kind " + std::to_string(k);
        double rf = GetItemDoubleVar(KindRF[k], wrinkling);
        ExpectRelative(rf, expected[k], 2e-5, 0.0, what + " RF");
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(KindMS[k], wrinkling), rf - 1.0) << what;
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(KindInvRF[k], wrinkling), 1.0 / rf) << what;
        EXPECT_STREQ(GetItemStringVar(KindMode[k], wrinkling), "Wrinkling of the top face, Wrinkling of the bottom face")
            << what;
        EXPECT_STREQ(GetItemStringVar(KindMode2[k], wrinkling), "Top face, Bottom face") << what;

        bool governs = expected[k] < laminateRF;
        EXPECT_EQ(state.kindGoverning[k], governs ? 0x800 : 0x400) << what;
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(KindRF[k], combined), governs ? rf : laminateRF) << what;
        EXPECT_STREQ(GetItemStringVar(KindMode[k], combined), governs ? GetItemStringVar(KindMode[k], wrinkling)
                                                                      : "laminate")
            << what;
    }
    ASSERT_LT(expected[0], laminateRF) << "wrinkling governs some kinds";
    ASSERT_GT(expected[1], laminateRF) << "and the laminate others";
    const int classCriteria[6] = {VRL_FFuncN, VRL_FFuncNUD, VRL_FFuncNC, VRL_FFuncNCH, VRL_FFuncNH, VRL_FFuncNADH};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetItemIntVar(wrinkling, classCriteria[i]), ClassDefaults[i]) << GetVarName(classCriteria[i]);
    EXPECT_EQ(GetItemIntVar(wrinkling, VRL_ResType), FR_WRINK);
    EXPECT_EQ(GetItemIntVar(combined, VRL_ResType), FR_FPF);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), state.lamLoadResponse);
    EXPECT_EQ(LaminateNames(), std::vector<std::string>{"S"}) << "no face laminate is left";
}

// The whole first-ply-failure analysis of a foam-core sandwich with
// wrinkling asked for: the wrinkling result and the combined result carry the
// closed-form wrinkling reserve factor, and afterwards the case holds no face
// laminate while the user laminate named like it is untouched.
TEST_F(WrinklingTest, FirstPlyFailureOfAFoamSandwichCarriesTheWrinklingResult)
{
    SetPlainFailureOptions(options, CRIT_NONE);
    const std::pair<int, int> settings[] = {
        {VRG_Wrinkling, 1}, {VRG_FFuncNH, CRIT_NONE}, {VRG_FFuncNC, CRIT_NONE}, {VRG_FFuncNCH, CRIT_NONE}};
    for (const auto& [var, value] : settings)
        SetItemIntVar(var, value, options);
    for (Handle ply : ChildrenOf(CurrentCase, IT_PLY)) {
        SetItemIntVar(VRP_Mechanical, 1, ply);
        SetCurrentItem(ply);
        Handle strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 1, strength);
    }
    Handle user = BuildLayers(WRINKLING_FACE_LAMINATE, {{"AL", 1 * MM, 30.0}});
    const double tf = 0.5 * MM, tc = 10 * MM, N = -20000.0;
    Handle sandwich = BuildSandwich("FOAM", tf, tc, tf);
    SetItemDoubleVar(N, VRD_f1, variablePart);

    SetCurrentItem(sandwich);
    SetCurrentItem(loading);
    ASSERT_EQ(LamCalcFPF(0.0), 1);

    const double faceStress = -N * Ef / (2.0 * Ef * tf + EcFoam * tc);
    const double expected = FoamWrinklingStress(Ef, NuF * NuF, EcFoam, G31Foam) / faceStress;
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    LamFailureKeys keys = CurrentLamFailureKeys(0);
    for (int type : {FR_WRINK, FR_FPF}) {
        Handle result = LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, type);
        ASSERT_NE(result, nullptr) << "result type " << type;
        for (int k : {0, 2, 4})
            ExpectRelative(GetItemDoubleVar(KindRF[k], result), expected, 2e-5, 0.0,
                           "type " + std::to_string(type) + " kind " + std::to_string(k));
    }
    Handle wrinkling = LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, FR_WRINK);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF_c, wrinkling), DBL_INF) << "the constant load part is zero";
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE), (std::vector<Handle>{user, sandwich}));
    EXPECT_EQ(Stack(user).size(), 1u);
}

// In the degraded pass each face wrinkles at its secant modulus. Faces whose
// secant is a twentieth of their modulus wrinkle at a lower stress while the
// soft core takes a larger share of the load; with strengths between the two,
// the first ply fails in the faces first, while the degraded laminate
// wrinkles before its faces fail, and its result with wrinkling carries the
// closed-form value of the degraded faces.
TEST_F(WrinklingTest, DegradedPassWrinklesTheFacesAtTheirSecantModulus)
{
    SetPlainFailureOptions(options, CRIT_NONE);
    const std::pair<int, int> settings[] = {
        {VRG_Wrinkling, 1}, {VRG_DLF, 1}, {VRG_DLFBase, 1}, {VRG_ResType, FR_DLF},
        {VRG_FFuncNH, CRIT_MAX_STRESS_ISOTROPIC}, {VRG_FFuncNC, CRIT_NONE}, {VRG_FFuncNCH, CRIT_NONE}};
    for (const auto& [var, value] : settings)
        SetItemIntVar(var, value, options);
    const double Esec = Ef / 20.0, Gsec = Esec / (2.0 * (1.0 + NuF)), S = 105e6;
    for (Handle ply : ChildrenOf(CurrentCase, IT_PLY)) {
        bool isFace = std::string(GetItemStringVar(VRP_Name, ply)) == "AL";
        SetItemIntVar(VRP_Mechanical, isFace ? 4 : 1, ply);
        SetCurrentItem(ply);
        Handle strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 1, strength);
        if (!isFace)
            continue;
        for (int var : {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s6})
            SetItemDoubleVar(S, var, strength);
        for (int var : {VRS_e1t, VRS_e1c, VRS_e2t, VRS_e2c})
            SetItemDoubleVar(S / Esec, var, strength);
        SetItemDoubleVar(S / Gsec, VRS_e6, strength);
    }
    const double tf = 0.5 * MM, tc = 10 * MM, N = -20000.0;
    Handle sandwich = BuildSandwich("FOAM", tf, tc, tf);
    SetItemDoubleVar(N, VRD_f1, variablePart);

    SetCurrentItem(sandwich);
    SetCurrentItem(loading);
    ASSERT_EQ(LamCalcFPF(0.0), 1);

    const double faceStress = -N * Esec / (2.0 * Esec * tf + EcFoam * tc);
    const double expected = FoamWrinklingStress(Esec, NuF * NuF, EcFoam, G31Foam) / faceStress;
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    LamFailureKeys keys = CurrentLamFailureKeys(0);
    auto result = [&](int type) {
        return LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, type);
    };
    ASSERT_NE(result(FR_FPF), nullptr);
    ASSERT_NE(result(FR_DLF_ONLY), nullptr);
    ASSERT_NE(result(FR_DLF), nullptr);
    EXPECT_LT(GetItemDoubleVar(VRL_RF, result(FR_FPF)), expected) << "the first ply fails first";
    EXPECT_GT(GetItemDoubleVar(VRL_RF, result(FR_DLF_ONLY)), expected) << "the degraded faces fail later";
    ExpectRelative(GetItemDoubleVar(VRL_RF, result(FR_DLF)), expected, 2e-5, 0.0, "degraded with wrinkling");
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE), std::vector<Handle>{sandwich});
}

// A honeycomb core with faces of different thickness: each face uses its own
// thickness over the core thickness, and the stored result names the face
// that governs.
TEST_F(WrinklingTest, HoneycombSandwichUsesEachFaceThicknessOverTheCore)
{
    const double tTop = 0.4 * MM, tBottom = 1.0 * MM, tc = 12 * MM;
    BuildSandwich("HC", tTop, tc, tBottom);
    SetItemDoubleVar(-30000.0, VRD_f1, variablePart);
    SetUpState(0.0, 100.0);

    double topStress = FaceStressX(1, LLR_VAR_ACT), bottomStress = FaceStressX(2, LLR_VAR_ACT);
    ASSERT_LT(topStress, -1.0);
    ASSERT_LT(bottomStress, -1.0);
    double top = HoneycombWrinklingStress(Ef, NuF * NuF, EcHoneycomb, tTop, tc) / -topStress;
    double bottom = HoneycombWrinklingStress(Ef, NuF * NuF, EcHoneycomb, tBottom, tc) / -bottomStress;

    LamWrinklingStep(0.0);
    ExpectRelative(wrinklingValues.topRF[0], top, 2e-5, 0.0, "top face");
    ExpectRelative(wrinklingValues.bottomRF[0], bottom, 2e-5, 0.0, "bottom face");

    LamStoreWrinklingResult(&state, 0.0);
    Handle wrinkling = Result(FR_WRINK);
    ASSERT_NE(wrinkling, nullptr);
    bool topGoverns = top < bottom;
    ExpectRelative(GetItemDoubleVar(VRL_RF_v, wrinkling), std::min(top, bottom), 2e-5, 0.0, "stored RF");
    EXPECT_STREQ(GetItemStringVar(VRL_FailureMode_v, wrinkling),
                 topGoverns ? "Wrinkling of the top face" : "Wrinkling of the bottom face");
    EXPECT_STREQ(GetItemStringVar(VRL_FailureM2_v, wrinkling), topGoverns ? "Top face" : "Bottom face");
}

// The step of the degraded pass finds, kind by kind, the factors of the
// first-ply-failure step, the search run even for an unloaded kind.
TEST_F(WrinklingTest, DegradedPassStepGivesTheFactorsOfEachKind)
{
    BuildSandwich("FOAM", 0.5 * MM, 10 * MM, 0.5 * MM);
    SetItemDoubleVar(-20000.0, VRD_f1, variablePart);
    SetItemDoubleVar(-8000.0, VRD_f2, constantPart);
    SetUpState(0.0, 100.0);
    LamWrinklingStep(0.0);
    double top[5], bottom[5];
    std::copy(std::begin(wrinklingValues.topRF), std::end(wrinklingValues.topRF), top);
    std::copy(std::begin(wrinklingValues.bottomRF), std::end(wrinklingValues.bottomRF), bottom);

    for (int k = 0; k < resultKindCount; ++k) {
        DlfWrinklingStep(k, 0.0);
        EXPECT_EQ(state.resultKind, k);
        EXPECT_EQ(state.kindValue[k], bottom[k]) << k;
    }
    for (int k = 0; k < resultKindCount; ++k) {
        EXPECT_EQ(wrinklingValues.topRF[k], top[k]) << k;
        EXPECT_EQ(wrinklingValues.bottomRF[k], bottom[k]) << k;
        EXPECT_LT(top[k], 1e6) << "every kind is loaded: " << k;
    }
    EXPECT_EQ(LaminateNames(), std::vector<std::string>{"S"});
}

// Face stresses below 1 in magnitude do not wrinkle (infinite reserve factor,
// MS infinite, 1/RF 0); a core without its through-thickness constants cannot
// be judged (undefined, not a reserve factor that looks safe).
TEST_F(WrinklingTest, UnloadedFacesAreInfiniteAndACoreWithoutConstantsIsUndefined)
{
    BuildSandwich("FOAM", 0.5 * MM, 10 * MM, 0.5 * MM);
    SetUpState(0.0, 100.0);
    LamWrinklingStep(0.0);
    LamStoreWrinklingResult(&state, 0.0);
    Handle wrinkling = Result(FR_WRINK);
    ASSERT_NE(wrinkling, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_RF, wrinkling), DBL_INF);
    EXPECT_EQ(GetItemDoubleVar(VRL_MS, wrinkling), DBL_INF);
    EXPECT_EQ(GetItemDoubleVar(VRL_invRF, wrinkling), 0.0);
    EXPECT_STREQ(GetItemStringVar(VRL_FailureMode, wrinkling), "No wrinkling");
    EXPECT_STREQ(GetItemStringVar(VRL_FailureM2, wrinkling), "No wrinkling");

    Handle bare = MakeClassPly("BARE", FoamCoreClass, Foam);
    ASSERT_NE(bare, nullptr);
    BuildSandwich("BARE", 0.5 * MM, 10 * MM, 0.5 * MM);
    SetItemDoubleVar(-20000.0, VRD_f1, variablePart);
    SetUpState(0.0, 100.0);
    LamWrinklingStep(0.0);
    for (int k = 0; k < resultKindCount; ++k) {
        EXPECT_EQ(wrinklingValues.topRF[k], DBL_MAX) << k;
        EXPECT_EQ(wrinklingValues.bottomRF[k], DBL_MAX) << k;
    }
}

// The face that is more critical names the result; equal faces are both
// named; with neither face a number there is no wrinkling.
TEST_F(WrinklingTest, StoredResultNamesTheGoverningFace)
{
    BuildSandwich("FOAM", 0.5 * MM, 10 * MM, 0.5 * MM);
    SetUpState(0.0, 100.0);
    const std::string top = "Wrinkling of the top face", bottom = "Wrinkling of the bottom face";
    struct Case {
        double top, bottom;
        double rf;
        std::string mode, mode2;
    } cases[] = {
        {2.0, 3.0, 2.0, top, "Top face"},
        {3.0, 2.0, 2.0, bottom, "Bottom face"},
        {2.5, 2.5, 2.5, top + ", " + bottom, "Top face, Bottom face"},
        {DBL_INF, 4.0, 4.0, bottom, "Bottom face"},
        {RF_CRIT, 1.5, RF_CRIT, top, "Top face"},
        {DBL_INF, DBL_INF, DBL_INF, "No wrinkling", "No wrinkling"},
        {DBL_MAX, DBL_INF, DBL_MAX, "No wrinkling", "No wrinkling"},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(wrinklingValues.topRF), std::end(wrinklingValues.topRF), c.top);
        std::fill(std::begin(wrinklingValues.bottomRF), std::end(wrinklingValues.bottomRF), c.bottom);
        Handle item = LamResRFCreate(state.lamLoadResponse, 0, 0, 0, 0, 0, 0, 99);
        StoreWrinklingResult(item, &state);
        std::string what = std::to_string(c.top) + " / " + std::to_string(c.bottom);
        for (int k = 0; k < resultKindCount; ++k) {
            EXPECT_EQ(GetItemDoubleVar(KindRF[k], item), c.rf) << what;
            EXPECT_EQ(GetItemStringVar(KindMode[k], item), c.mode) << what;
            EXPECT_EQ(GetItemStringVar(KindMode2[k], item), c.mode2) << what;
        }
        EXPECT_EQ(GetItemIntVar(item, VRL_ResType), FR_WRINK);
    }
}

// ---------------------------------------------------------------------------
// Face laminates
// ---------------------------------------------------------------------------

// The face laminates are deleted by their handle on every path: after the
// first-ply-failure step and the result, after each kind of the degraded
// pass, and when a face laminate is still held as the result is stored with
// no load response or without wrinkling. A user laminate named like them
// keeps its lay-up.
TEST_F(WrinklingTest, UserLaminateNamedLikeTheFaceLaminateSurvivesEveryPath)
{
    Handle user = BuildLayers(WRINKLING_FACE_LAMINATE, {{"AL", 1 * MM, 30.0}, {"AL", 1 * MM, -30.0}});
    Handle sandwich = BuildSandwich("FOAM", 0.5 * MM, 10 * MM, 0.5 * MM);
    SetItemDoubleVar(-20000.0, VRD_f1, variablePart);
    SetUpState(0.0, 100.0);

    const std::pair<const char*, std::function<void()>> paths[] = {
        {"first-ply-failure step and result",
         [&] {
             LamWrinklingStep(0.0);
             LamStoreWrinklingResult(&state, 0.0);
         }},
        {"degraded pass",
         [&] {
             for (int k = 0; k < resultKindCount; ++k)
                 DlfWrinklingStep(k, 0.0);
         }},
        {"held face laminate, no load response",
         [&] {
             wrinklingValues.face = 2;
             WrinklingFaceLaminate(&state);
             ASSERT_NE(wrinklingValues.faceLaminate, nullptr);
             Handle response = state.lamLoadResponse;
             state.lamLoadResponse = nullptr;
             LamStoreWrinklingResult(&state, 0.0);
             state.lamLoadResponse = response;
         }},
        {"held face laminate, wrinkling not asked for",
         [&] {
             wrinklingValues.face = 1;
             WrinklingFaceLaminate(&state);
             ASSERT_NE(wrinklingValues.faceLaminate, nullptr);
             state.wrinkling = 0;
             LamStoreWrinklingResult(&state, 0.0);
             state.wrinkling = 1;
         }},
    };
    for (const auto& [label, run] : paths) {
        run();
        EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE), (std::vector<Handle>{user, sandwich})) << label;
        EXPECT_EQ(wrinklingValues.faceLaminate, nullptr) << label;
        std::vector<double> angles;
        for (Handle layer : Stack(user))
            angles.push_back(GetItemDoubleVar(VRY_Ltheta, layer));
        EXPECT_EQ(angles, (std::vector<double>{30.0, -30.0})) << label;
    }
}

// The face laminate holds the layers of its face: the top face's for face 1,
// the bottom face's for face 2.
TEST_F(WrinklingTest, FaceLaminateHoldsTheLayersOfItsFace)
{
    BuildLayers("S", {{"AL", 0.3 * MM, 0.0},
                      {"AL", 0.4 * MM, 45.0},
                      {"FOAM", 10 * MM, 0.0},
                      {"AL", 0.5 * MM, 90.0}});
    SetUpState(0.0, 100.0);
    const std::pair<int, std::vector<double>> faces[] = {{1, {0.0, 45.0}}, {2, {90.0}}};
    for (const auto& [face, angles] : faces) {
        wrinklingValues.face = face;
        WrinklingFaceLaminate(&state);
        Handle faceLaminate = wrinklingValues.faceLaminate;
        ASSERT_NE(faceLaminate, nullptr);
        EXPECT_EQ(GetCurrentItem(IT_LAMINATE), faceLaminate);
        EXPECT_STREQ(GetItemStringVar(VRL_Name, faceLaminate), WRINKLING_FACE_LAMINATE);
        std::vector<double> stack;
        for (Handle layer : Stack(faceLaminate))
            stack.push_back(GetItemDoubleVar(VRY_Ltheta, layer));
        EXPECT_EQ(stack, angles) << "face " << face;
    }
    EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE).size(), 2u) << "the first face laminate was replaced";
    LamStoreWrinklingResult(&state, 0.0);
    EXPECT_EQ(LaminateNames(), std::vector<std::string>{"S"});
}

// A laminate that is not a sandwich gets no wrinkling result and no face
// laminate.
TEST_F(WrinklingTest, SolidLaminateIsNotChecked)
{
    BuildLayers("solid", {{"AL", 1 * MM, 0.0}, {"AL", 1 * MM, 90.0}});
    SetItemDoubleVar(-20000.0, VRD_f1, variablePart);
    SetUpState(0.0, 100.0);
    wrinklingValues.topRF[0] = 42.0;
    LamWrinklingStep(0.0);
    LamStoreWrinklingResult(&state, 0.0);
    EXPECT_EQ(wrinklingValues.topRF[0], 42.0);
    EXPECT_EQ(Result(FR_WRINK), nullptr);
    EXPECT_EQ(Result(FR_FPF), nullptr);
    EXPECT_EQ(LaminateNames(), std::vector<std::string>{"solid"});
}

} // namespace
