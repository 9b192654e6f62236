// Tests of the result evaluators: reading an undefined load-response, layer
// stress or margin variable through EvaluateVar computes it once and the
// accessor returns it; a later read finds the stored result; the angle and
// load-type keys; the laminate result item selection and the laminate
// property computation.
#include "laminate/maxstress_fixture.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class EvaluatorTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        ASSERT_NE(options, nullptr);
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
        SetItemIntVar(VRG_LoadResponse, LLR_VAR_ACT, options);
        SetItemIntVar(VRG_DDF, 0, options);
    }

    // A symmetric cross-ply under in-plane forces of the variable part.
    void BuildLoadedCrossPly()
    {
        Build(hand);
        SetItemDoubleVar(Nx, VRD_f1, variablePart);
        SetItemDoubleVar(Ny, VRD_f2, variablePart);
        SetCurrentItem(laminate);
    }

    // The hand value of the variable of the current item after EvaluateVar.
    static double ReadVar(int var)
    {
        EvaluateVar(var);
        return GetDoubleVar(var);
    }

    static double Strain(const std::array<double, 6>& deformation, int component, double z)
    {
        return deformation[component] + z * deformation[component + 3];
    }

    HandLaminate hand{{0, 90, 90, 0}};
    static constexpr double Nx = 1000.0;
    static constexpr double Ny = -250.0;
    Handle options = nullptr;
};

TEST_F(EvaluatorTest, ReadingALaminateStrainComputesTheResponseOnceAtTheLaminateAngle)
{
    BuildLoadedCrossPly();
    std::array<double, 6> expected = hand.Deformation({Nx, Ny, 0, 0, 0, 0});

    double strain = ReadVar(VRL_eps_x);
    ExpectRelative(strain, expected[0], 1e-9, 0.0, "eps_x");
    ASSERT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 1u);
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    Handle item = Part(response, LLR_VAR_ACT);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSXX), item);

    // A family member that stays undefined (no sandwich faces here) runs the
    // evaluator again: it finds the stored response and computes nothing.
    SetCurrentItem(laminate);
    EXPECT_EQ(ReadVar(VRL_sig_ft_x), DBL_MAX);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP), std::vector<Handle>{response});
    EXPECT_EQ(ChildrenOf(response, IT_LAMLRSXX).size(), 15u);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSXX), item);
    EXPECT_EQ(ReadVar(VRL_eps_y), GetItemDoubleVar(VRL_eps_y, item));
    ExpectRelative(GetDoubleVar(VRL_eps_y), expected[1], 1e-9, 0.0, "eps_y");
}

TEST_F(EvaluatorTest, TheLaminateAngleOutsideTheCircleIsZeroAndTheEndsAreTheirOwnKeys)
{
    BuildLoadedCrossPly();
    struct Row {
        double lamAngle;
        double keyAngle;
    };
    const Row rows[] = {{200.0, 0.0}, {-180.0, -180.0}, {180.0, 180.0}, {DBL_MAX, 0.0}, {30.0, 30.0}};
    for (const Row& row : rows) {
        SetItemDoubleVar(row.lamAngle, VRG_LamAngle, options);
        SetCurrentItem(laminate);
        EXPECT_NE(ReadVar(VRL_eps_x), DBL_MAX) << row.lamAngle;
        Handle response = GetCurrentItem(IT_LAMLRSP);
        ASSERT_NE(response, nullptr) << row.lamAngle;
        EXPECT_EQ(GetItemDoubleVar(VRL_Ltheta, response), row.keyAngle) << row.lamAngle;
        EXPECT_EQ(response, Response(loading, row.keyAngle)) << row.lamAngle;
    }
    // 0, -180, 180 and 30: one response each, 200 and the undefined angle
    // reused the one at 0.
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 4u);
    // Turned by 180 degrees a laminate is the same laminate: equal strains.
    ExpectRelative(GetItemDoubleVar(VRL_eps_x, Part(Response(loading, 180.0), LLR_VAR_ACT)),
                   GetItemDoubleVar(VRL_eps_x, Part(Response(loading, 0.0), LLR_VAR_ACT)), 1e-9, 0.0,
                   "eps_x at 180 and 0");
}

TEST_F(EvaluatorTest, AResponseWithoutTheRequestedLoadTypeLeavesNoItemToReadFrom)
{
    BuildLoadedCrossPly();
    LamLoadCalcMechanical(0.0); // only the variable part's INT, MECH and ACT items
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    SetItemIntVar(VRG_LoadResponse, LLR_RES_ACT, options);
    SetCurrentItem(laminate);

    // Nothing holds the value: the accessor has no item to read it from.
    EvaluateVar(VRL_eps_x);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSXX), nullptr);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP), std::vector<Handle>{response});
    EXPECT_EQ(ChildrenOf(response, IT_LAMLRSXX).size(), 3u);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);

    // The types it has are found.
    SetItemIntVar(VRG_LoadResponse, LLR_VAR_MECH, options);
    ExpectRelative(ReadVar(VRL_eps_x), hand.Deformation({Nx, Ny, 0, 0, 0, 0})[0], 1e-9, 0.0, "MECH eps_x");
}

TEST_F(EvaluatorTest, WithoutALoadingNothingIsComputed)
{
    BuildLoadedCrossPly();
    DeleteStoreItem(loading);
    loading = nullptr;
    SetCurrentItem(laminate);
    EXPECT_EQ(ComputeLaminateStrains(), 0);
    EvalLaminateStrains();
    EvalPlyStrains();
    EXPECT_TRUE(ChildrenOf(laminate, IT_LAMLRSP).empty());
    for (Handle layer : Stack(laminate))
        EXPECT_TRUE(ChildrenOf(layer, IT_LAYRES).empty());
}

TEST_F(EvaluatorTest, ReadingALayerStressComputesItOnceAndKeepsTheLayerCurrent)
{
    BuildLoadedCrossPly();
    std::array<double, 6> deformation = hand.Deformation({Nx, Ny, 0, 0, 0, 0});
    for (int k : {0, 1}) {
        Handle layer = Stack(laminate)[k];
        SetCurrentItem(layer);
        double z = hand.Top(k);
        std::array<double, 3> strain = {Strain(deformation, 0, z), Strain(deformation, 1, z),
                                        Strain(deformation, 2, z)};
        std::array<double, 3> stress = PlyStress(hand.ply, StrainToPlyAxes(strain, hand.angles[k]));
        ExpectRelative(ReadVar(VRY_sig_1t), stress[0], 1e-9, 1e3, "layer " + std::to_string(k) + " sig_1t");
        EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
        EXPECT_EQ(GetCurrentItem(IT_LAYRESXX), LayerItem(k, LLR_VAR_ACT));
    }
    // Both reads share one response; a third read of an undefined family
    // member finds the stored layer item.
    ASSERT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 1u);
    Handle layer = Stack(laminate)[1];
    Handle item = LayerItem(1, LLR_VAR_ACT);
    size_t results = ChildrenOf(layer, IT_LAYRES).size();
    size_t items = ChildrenOf(ChildrenOf(layer, IT_LAYRES)[0], IT_LAYRESXX).size();
    SetItemDoubleVar(DBL_MAX, VRY_sig_yzt, item);
    EXPECT_EQ(ReadVar(VRY_sig_yzt), DBL_MAX);
    EXPECT_EQ(GetCurrentItem(IT_LAYRESXX), item);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
    EXPECT_EQ(ChildrenOf(layer, IT_LAYRES).size(), results);
    EXPECT_EQ(ChildrenOf(ChildrenOf(layer, IT_LAYRES)[0], IT_LAYRESXX).size(), items);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 1u);
}

TEST_F(EvaluatorTest, SelectLayerLoadResponseFindsOnlyTheKeysOfTheCurrentSettings)
{
    BuildLoadedCrossPly();
    Handle layer = Stack(laminate)[0];
    SetCurrentItem(layer);
    EXPECT_EQ(SelectLayerLoadResponse(), 0);
    LamLoadCalc(30.0);
    SetCurrentItem(layer);
    EXPECT_EQ(SelectLayerLoadResponse(), 0); // computed at 30, asked at 0
    SetItemDoubleVar(30.0, VRG_LamAngle, options);
    EXPECT_EQ(SelectLayerLoadResponse(), 1);
    EXPECT_EQ(GetCurrentItem(IT_LAYRESXX), LayerItem(0, LLR_VAR_ACT, 30.0));
    SetItemIntVar(VRG_LoadResponse, LLR_RES_TEMP_RES, options);
    EXPECT_EQ(SelectLayerLoadResponse(), 1);
    EXPECT_EQ(GetCurrentItem(IT_LAYRESXX), LayerItem(0, LLR_RES_TEMP_RES, 30.0));
    SetItemIntVar(VRG_LoadResponse, 99, options);
    EXPECT_EQ(SelectLayerLoadResponse(), 0);
    // The angle result that matched stays current.
    EXPECT_EQ(GetItemDoubleVar(VRY_theta, GetCurrentItem(IT_LAYRES)), 30.0);
}

// The margins road: reading VRL_RF runs the first-ply-failure analysis of the
// current settings once, leaves its result current under the load response,
// and gives the hand reserve factor of the cross-ply; a second read finds it.
TEST_F(EvaluatorTest, ReadingAMarginComputesTheFailureResultOnceAndLeavesItCurrent)
{
    BuildLoadedCrossPly();
    GiveMaxStressStrengths(ply, options);
    SetCurrentItem(laminate);

    // Membrane strains only (symmetric lay-up); stresses in ply axes.
    std::array<double, 6> e = hand.Deformation({Nx, Ny, 0, 0, 0, 0});
    std::array<double, 9> q = QbarAt(hand.ply, 0.0);
    auto stress = [&](double e1, double e2) {
        return std::pair{q[0] * e1 + q[1] * e2, q[3] * e1 + q[4] * e2};
    };
    auto [a1, a2] = stress(e[0], e[1]); // 0° layers
    auto [b1, b2] = stress(e[1], e[0]); // 90° layers
    double expected = std::min(MaxStressRF(a1, a2, 0.0), MaxStressRF(b1, b2, 0.0));

    double rf = ReadVar(VRL_RF);
    ExpectRelative(rf, expected, 1e-9, 0.0, "VRL_RF");
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    Handle result = GetCurrentItem(IT_LAMRESRF);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->parent, response);
    LamFailureKeys keys = CurrentLamFailureKeys(1);
    EXPECT_EQ(GetItemIntVar(result, VRL_ResType), keys.resType);
    EXPECT_EQ(GetItemIntVar(result, VRL_FFuncNUD), 1);
    ExpectRelative(GetItemDoubleVar(VRL_MS, result), expected - 1.0, 1e-9, 0.0, "VRL_MS");

    // A second read of the family finds the stored result: a value planted
    // in it survives and no result is added.
    std::vector<Handle> results = ChildrenOf(response, IT_LAMRESRF);
    SetItemDoubleVar(2.5, VRL_RF, result);
    SetItemDoubleVar(DBL_MAX, VRL_invRF, result);
    SetCurrentItem(laminate);
    ReadVar(VRL_invRF);
    EXPECT_EQ(ChildrenOf(response, IT_LAMRESRF), results);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), result);
    EXPECT_EQ(GetDoubleVar(VRL_RF), 2.5);
}

TEST_F(EvaluatorTest, ReadingALayerMarginFindsItsResultAndKeepsTheLayerCurrent)
{
    BuildLoadedCrossPly();
    GiveMaxStressStrengths(ply, options);
    SetItemIntVar(VRG_ResType, FR_FPF_ONLY, options);
    EXPECT_NE(ReadVar(VRL_eps_x), DBL_MAX);

    // A layer failure result of the current keys is found and made current;
    // the laminate is not analysed for it.
    Handle layer = Stack(laminate)[1];
    SetCurrentItem(ChildrenOf(layer, IT_LAYRES)[0]);
    Handle failure = CreateStoreItem(IT_LAYRESRF);
    SetItemHandleVar(VRY_fLoading, failure, loading);
    SetItemIntVar(VRY_ResType, 0, failure);
    SetItemIntVar(VRY_FailureFunc, 1, failure);
    SetItemDoubleVar(1.75, VRY_RF, failure);
    SetCurrentItem(layer);
    EXPECT_EQ(ReadVar(VRY_RF), 1.75);
    EXPECT_EQ(GetCurrentItem(IT_LAYRESRF), failure);
    EXPECT_TRUE(ChildrenOf(Response(loading, 0.0), IT_LAMRESRF).empty());

    // Another layer has none: the laminate margins are made, the layer is
    // current again afterwards and its own result holds its reserve factor.
    Handle other = Stack(laminate)[2];
    SetCurrentItem(other);
    EvaluateVar(VRY_RF);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), other);
    Handle current = GetCurrentItem(IT_LAYRESRF);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->parent->parent, other);
    EXPECT_NE(GetDoubleVar(VRY_RF), DBL_MAX);
    EXPECT_EQ(LamFindFailureResult(1), 1);
}

TEST_F(EvaluatorTest, SelectLamResultItemFindsOrCreatesTheResultAtTheAngle)
{
    BuildLoadedCrossPly();
    SetItemDoubleVar(-45.0, VRG_LamAngle, options);
    EXPECT_EQ(SelectLamResultItem(), 0);
    std::vector<Handle> results = ChildrenOf(laminate, IT_LAMRES);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), results[0]);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, results[0]), -45.0);
    EXPECT_EQ(GetItemIntVar(results[0], VRL_EgnCalcStat), 0);

    SetCurrentItem(laminate);
    EXPECT_EQ(SelectLamResultItem(), 1);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), results[0]);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMRES).size(), 1u);

    SetItemIntVar(VRL_Type, LAM_TYPE_P, laminate);
    SetCurrentItem(laminate);
    SetItemDoubleVar(10.0, VRG_LamAngle, options);
    EXPECT_EQ(SelectLamResultItem(), 0);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMRES).size(), 1u);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), nullptr);
}

TEST_F(EvaluatorTest, ComputeLaminatePropertiesFillsTheFamiliesAtTheLaminateAngle)
{
    hand = HandLaminate{{0, 90}};
    Build(hand);
    SetItemDoubleVar(5.0, VRP_lambda_1, ply);
    SetItemDoubleVar(1.0, VRP_lambda_2, ply);
    SetItemDoubleVar(0.5, VRP_lambda_3, ply);
    SetItemDoubleVar(200.0, VRG_LamAngle, options); // outside the circle: 0
    SetCurrentItem(laminate);
    ComputeLaminateProperties();

    std::vector<Handle> results = ChildrenOf(laminate, IT_LAMRES);
    ASSERT_EQ(results.size(), 1u);
    Handle result = results[0];
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), 0.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
    std::array<double, 36> abd = hand.ABD();
    ExpectRelative(GetItemDoubleVar(VRL_SA_11, result), abd[0], 1e-9, 0.0, "A11");
    EXPECT_NE(GetItemDoubleVar(VRL_alpha_x, result), DBL_MAX);
    EXPECT_NE(GetItemDoubleVar(VRL_beta_y, result), DBL_MAX);
    // Cross-ply of 5 and 1 in equal parts: 3 both ways; 0.5 in series.
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_x, result), 3.0, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_y, result), 3.0, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_xy, result), 0.0, 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRL_lambda_z, result), 0.5, 1e-12);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);

    // Other kinds compute no classical families.
    Handle other = Build(hand, "M");
    SetItemIntVar(VRL_Type, LAM_TYPE_ALL, other);
    SetCurrentItem(other);
    ComputeLaminateProperties();
    EXPECT_TRUE(ChildrenOf(other, IT_LAMRES).empty());
}

// A laminate named for samples leaves out the plain out-of-plane shear
// stiffness, the correction factors and the conductivities; the shear
// stiffness made later by its reader (LamCalcOopShear) is the one every other
// laminate gets at once, to the bit.
TEST_F(EvaluatorTest, ALaminateNamedForSamplesLeavesOutTheFamiliesNoSampleReads)
{
    SetItemDoubleVar(5.0, VRP_lambda_1, ply);
    SetItemDoubleVar(1.0, VRP_lambda_2, ply);
    SetItemDoubleVar(0.5, VRP_lambda_3, ply);
    SetItemDoubleVar(3.5e9, VRP_G_23, ply);
    SetItemDoubleVar(4.5e9, VRP_G_31, ply);
    constexpr int OopShearVars[] = {VRL_SA_44, VRL_SA_45, VRL_SA_55, VRL_CA_44, VRL_CA_45, VRL_CA_55};
    auto oopShear = [&](Handle result) {
        std::vector<double> values;
        for (int var : OopShearVars)
            values.push_back(GetItemDoubleVar(var, result));
        return values;
    };
    std::vector<double> eager;
    enum Naming { OTHER_NAMED, NAMED, NAMED_THEN_CLEARED, NAMED_THEN_DELETED };
    struct Case {
        const char* what;
        Naming naming;
        bool complete;
    } cases[] = {{"another laminate named", OTHER_NAMED, true},
                 {"named", NAMED, false},
                 {"named, then none", NAMED_THEN_CLEARED, true},
                 {"a named laminate deleted, then a new one", NAMED_THEN_DELETED, true}};
    for (const Case& c : cases) {
        Handle computed = Build(hand, c.what);
        if (c.naming == NAMED_THEN_DELETED) {
            LamPropertiesForSamplesOnly(computed);
            DeleteStoreItem(computed);
            computed = Build(hand, c.what);
        } else {
            LamPropertiesForSamplesOnly(c.naming == OTHER_NAMED ? MakeLaminate("other") : computed);
            if (c.naming == NAMED_THEN_CLEARED)
                LamPropertiesForSamplesOnly(nullptr);
        }
        SetCurrentItem(computed);
        ComputeLaminateProperties();
        Handle result = GetCurrentItem(IT_LAMRES);
        ASSERT_NE(result, nullptr) << c.what;
        EXPECT_EQ(result->parent, computed) << c.what;
        EXPECT_NE(GetItemIntVar(result, VRL_EgnCalcStat) & CALC_SHEAR_STIFFNESS, 0) << c.what;
        EXPECT_EQ((GetItemIntVar(result, VRL_EgnCalcStat) & CALC_SHEAR_CORRECTION) != 0, c.complete) << c.what;
        EXPECT_EQ((GetItemIntVar(result, VRL_EgnCalcStat) & 2) != 0, c.complete) << c.what;
        EXPECT_EQ(GetItemDoubleVar(VRL_lambda_z, result) != DBL_MAX, c.complete) << c.what;
        EXPECT_EQ(GetItemDoubleVar(VRL_SA_44, result) != DBL_MAX, c.complete) << c.what;
        EXPECT_NE(GetItemDoubleVar(VRL_G_zx, result), DBL_MAX) << c.what;
        ExpectRelative(GetItemDoubleVar(VRL_SA_11, result), hand.ABD()[0], 1e-9, 0.0, c.what);
        if (!c.complete) {
            LamCalcOopShear(0.0);
            EXPECT_EQ(GetCurrentItem(IT_LAMRES), result) << c.what;
            EXPECT_NE(GetItemIntVar(result, VRL_EgnCalcStat) & 2, 0) << c.what;
        }
        if (eager.empty())
            eager = oopShear(result);
        else
            EXPECT_EQ(oopShear(result), eager) << c.what;
    }
    EXPECT_NE(eager[0], DBL_MAX);
    LamPropertiesForSamplesOnly(nullptr);
}

// A laminate named for samples ends its computation with its first result at
// the laminate angle current, also when results at other angles follow it.
TEST_F(EvaluatorTest, ALaminateNamedForSamplesEndsWithItsResultAtTheAngleCurrent)
{
    Handle computed = Build(hand, "samples");
    LamPropertiesForSamplesOnly(computed);
    for (double angle : {30.0, 0.0, 30.0, 0.0}) {
        SetItemDoubleVar(angle, VRG_LamAngle, options);
        SetCurrentItem(computed);
        ComputeLaminateProperties();
        Handle result = GetCurrentItem(IT_LAMRES);
        ASSERT_NE(result, nullptr) << angle;
        EXPECT_EQ(result->parent, computed) << angle;
        EXPECT_EQ(GetItemDoubleVar(VRL_theta, result), angle) << angle;
    }
    std::vector<Handle> results = ChildrenOf(computed, IT_LAMRES);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, results[0]), 30.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), results[1]);
    LamPropertiesForSamplesOnly(nullptr);
}

// Samples that read only expansions let the named laminate go without the
// transverse shear moduli; every other family is the one a full computation
// gives, to the bit, and any other naming or setting computes the moduli.
TEST_F(EvaluatorTest, SamplesReadingNoShearModuliLeaveOnlyThemOut)
{
    SetItemDoubleVar(3.5e9, VRP_G_23, ply);
    SetItemDoubleVar(4.5e9, VRP_G_31, ply);
    constexpr int KeptVars[] = {VRL_SA_11, VRL_SB_12, VRL_SD_22, VRL_CA_11, VRL_E_x,     VRL_G_f_xy,
                                VRL_alpha_x, VRL_alpha_y, VRL_beta_x, VRL_At_1, VRL_delta_x, VRL_zn_x};
    auto kept = [&](Handle result) {
        std::vector<uint64_t> bits;
        for (int var : KeptVars)
            bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(var, result)));
        return bits;
    };
    Handle full = Build(hand, "full");
    SetCurrentItem(full);
    ComputeLaminateProperties();
    Handle fullResult = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(fullResult, nullptr);
    ASSERT_NE(GetItemDoubleVar(VRL_G_zx, fullResult), DBL_MAX);
    enum Setting { ON, ON_THEN_OFF, ON_THEN_NAMED_AGAIN, ON_FOR_ANOTHER };
    struct Case {
        const char* what;
        Setting setting;
        bool leftOut;
    } cases[] = {{"on", ON, true},
                 {"on, then off", ON_THEN_OFF, false},
                 {"on, then named again", ON_THEN_NAMED_AGAIN, false},
                 {"on for another laminate", ON_FOR_ANOTHER, false}};
    for (const Case& c : cases) {
        Handle computed = Build(hand, c.what);
        LamPropertiesForSamplesOnly(c.setting == ON_FOR_ANOTHER ? MakeLaminate("other") : computed);
        LamSamplesReadNoShearModuli(true);
        if (c.setting == ON_THEN_OFF)
            LamSamplesReadNoShearModuli(false);
        if (c.setting == ON_THEN_NAMED_AGAIN)
            LamPropertiesForSamplesOnly(computed);
        SetCurrentItem(computed);
        ComputeLaminateProperties();
        Handle result = GetCurrentItem(IT_LAMRES);
        ASSERT_NE(result, nullptr) << c.what;
        EXPECT_EQ(result->parent, computed) << c.what;
        EXPECT_EQ(GetCurrentItem(IT_LAMINATE), computed) << c.what;
        EXPECT_EQ((GetItemIntVar(result, VRL_EgnCalcStat) & CALC_SHEAR_STIFFNESS) == 0, c.leftOut) << c.what;
        EXPECT_EQ(GetItemDoubleVar(VRL_G_zx, result) == DBL_MAX, c.leftOut) << c.what;
        if (!c.leftOut) {
            EXPECT_EQ(GetItemDoubleVar(VRL_G_zx, result), GetItemDoubleVar(VRL_G_zx, fullResult)) << c.what;
        }
        EXPECT_EQ(kept(result), kept(fullResult)) << c.what;
        LamPropertiesForSamplesOnly(nullptr);
    }
}

TEST_F(EvaluatorTest, ReadingAPropertyComputesEveryFamilyOnceAtTheLaminateAngle)
{
    Build(hand);
    SetCurrentItem(laminate);
    std::array<double, 36> abd = hand.ABD();
    ExpectRelative(ReadVar(VRL_SA_11), abd[0], 1e-12, 0.0, "A11");
    std::vector<Handle> results = ChildrenOf(laminate, IT_LAMRES);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), results[0]);
    // The other families came with it and are read without computing.
    EXPECT_NE(ReadVar(VRL_alpha_x), DBL_MAX);
    ExpectRelative(ReadVar(VRL_SD_11), abd[3 * 6 + 3], 1e-12, 0.0, "D11");
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMRES), results);

    // 180 and -180 are two keys; 200 is read at 0.
    for (double angle : {180.0, -180.0, 200.0}) {
        SetItemDoubleVar(angle, VRG_LamAngle, options);
        SetCurrentItem(laminate);
        ExpectRelative(ReadVar(VRL_SA_11), abd[0], 1e-9, 0.0, "A11 at " + std::to_string(angle));
    }
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMRES).size(), 3u);
}

// Where an item sits: the positions of it and its ancestors among their
// siblings, from the case down.
std::string PlaceOf(Handle item)
{
    std::string place;
    for (; item != nullptr && item->parent != nullptr; item = item->parent) {
        int position = 0;
        for (Handle sibling = FirstChild(item->parent); sibling != item; sibling = sibling->next)
            ++position;
        place = "/" + std::to_string(position) + place;
    }
    return place;
}

// The current item of every type, each by its place.
std::vector<std::string> CurrentPlaces()
{
    std::vector<std::string> places;
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        if (type != IT_CASE)
            places.push_back(std::to_string(type) + ":" + PlaceOf(GetCurrentItem(type)));
    return places;
}

// Computing the properties leaves the items and current items that looking
// the result up before and after the computation leaves, at keys that are
// the angle and one that is not (200 is read at 0).
TEST_F(EvaluatorTest, ComputedPropertiesLeaveTheCurrentItemsOfALookupAfterTheComputation)
{
    Build(hand);
    for (double angle : {0.0, 30.0, 200.0}) {
        SetItemDoubleVar(angle, VRG_LamAngle, options);
        auto clear = [this] {
            ProbClearSampleResults(laminate, 0, 1);
            SetCurrentItem(laminate);
        };
        clear();
        EvalLaminateProperties();
        const std::vector<std::string> evaluated = CurrentPlaces();
        const std::string shape = PlaceOf(GetCurrentItem(IT_LAMRES));
        clear();
        ASSERT_EQ(SelectLamResultItem(), 0);
        ComputeLaminateProperties();
        ASSERT_EQ(SelectLamResultItem(), 1);
        EXPECT_EQ(CurrentPlaces(), evaluated) << angle;
        EXPECT_EQ(PlaceOf(GetCurrentItem(IT_LAMRES)), shape) << angle;
        EXPECT_EQ(ChildrenOf(laminate, IT_LAMRES).size(), 1u) << angle;
    }
}

TEST_F(EvaluatorTest, AnExistingResultAtTheAngleIsTakenAsComputed)
{
    Build(hand);
    LamCalc2DStiff(0.0); // stiffness only
    SetCurrentItem(laminate);
    EvaluateVar(VRL_At_1);
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_At_1, result), DBL_MAX);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMRES), std::vector<Handle>{result});
}

TEST_F(EvaluatorTest, ReadingAFaceThicknessClassifiesTheLaminate)
{
    Build(hand);
    SetCurrentItem(laminate);
    EXPECT_EQ(GetItemDoubleVar(VRL_h_t, laminate), DBL_MAX);
    EXPECT_EQ(ReadVar(VRL_h_t), 0.0); // a solid laminate has no faces
    EXPECT_EQ(GetItemIntVar(laminate, VRL_iLaminateType) & LT_SOLID, LT_SOLID);
    EvaluateVar(VRL_iLaminateType);
    EXPECT_EQ(GetItemIntVar(laminate, VRL_iLaminateType) & LT_SOLID, LT_SOLID);
}

} // namespace

namespace {

// Reading a layer's thermal or moisture term of a laminate without results
// computes the laminate's properties: the layer's share of the resultants per
// unit change, gamma (zb - zt) with gamma = Q alpha of its 0° ply.
TEST_F(EvaluatorTest, ReadingALayerHygrothermalTermComputesTheLaminateProperties)
{
    Build(hand);
    ASSERT_TRUE(ChildrenOf(laminate, IT_LAMRES).empty());
    const Handle layer = Stack(laminate)[0];
    SetCurrentItem(layer);
    const ReducedQ q = ReducedStiffness(hand.ply);
    const double t = hand.LayerThickness(0);
    ExpectRelative(ReadVar(VRY_At0), (q.Q11 * Alpha1 + q.Q12 * Alpha2) * t, 1e-9, 0.0, "At0");
    ExpectRelative(ReadVar(VRY_Am1), (q.Q12 * Beta1 + q.Q22 * Beta2) * t, 1e-9, 0.0, "Am1");
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMRES).size(), 1u);
}

} // namespace
