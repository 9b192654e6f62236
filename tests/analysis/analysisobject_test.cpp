// Tests of the evaluation objects for a through-thickness environment: with
// the case's top and bottom temperatures apart, a laminate computation runs on
// a copy whose layers carry the ply data of their own depth, and its results
// end up under the laminate itself; with equal values it runs directly.
#include "laminate/response_fixture.h"
#include "support/plyenvironments.h"

#include "analysis/analysis.h"
#include "failure/failure.h"

#include <cstring>

namespace {

// Four layers between 100 (top) and 0 (bottom), of equal thickness and
// without through-thickness conductivity (so the drop is shared by
// thickness): interfaces 100, 75, 50, 25, 0, layer means 87.5 to 12.5. The
// ply's data at each mean temperature differ in the fibre modulus only.
constexpr double TopTemperature = 100.0;
constexpr double BottomTemperature = 0.0;
constexpr double LayerTemperatures[4] = {87.5, 62.5, 37.5, 12.5};
constexpr double LayerModuli[4] = {120e9, 140e9, 160e9, 180e9};

class AnalysisObjectTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        SetItemDoubleVar(0.0, VRG_LamAngle, options);
        SetItemIntVar(VRG_LoadResponse, LLR_VAR_ACT, options);
        SetItemIntVar(VRG_DDF, 0, options);
        for (int k = 0; k < 4; ++k)
            AddConstants(AddPlyEnvironment(ply, LayerTemperatures[k], 0.0), LayerConstants(k));
        Build(hand);
        SetItemDoubleVar(Nx, VRD_f1, variablePart);
        SetItemDoubleVar(Ny, VRD_f2, variablePart);
        SetItemDoubleVar(Mx, VRD_m1, variablePart);
        SetCurrentItem(laminate);
    }

    static PlyConstants LayerConstants(int k)
    {
        PlyConstants constants = CarbonEpoxy;
        constants.E1 = LayerModuli[k];
        return constants;
    }

    // The in-plane and expansion data of an environment set.
    static void AddConstants(Handle environment, const PlyConstants& k)
    {
        SetItemDoubleVar(k.E1, VRPV_E_1, environment);
        SetItemDoubleVar(k.E2, VRPV_E_2, environment);
        SetItemDoubleVar(k.G12, VRPV_G_12, environment);
        SetItemDoubleVar(k.nu12, VRPV_nu_12, environment);
        SetItemDoubleVar(Alpha1, VRPV_alpha_1, environment);
        SetItemDoubleVar(Alpha2, VRPV_alpha_2, environment);
        SetItemDoubleVar(Beta1, VRPV_beta_1, environment);
        SetItemDoubleVar(Beta2, VRPV_beta_2, environment);
    }

    static void SetEnvironment(double tTop, double tBottom)
    {
        SetDoubleVar(VRC_Env_Temp_top, tTop);
        SetDoubleVar(VRC_Env_Temp_bottom, tBottom);
        SetDoubleVar(VRC_Env_Moist_top, 0.0);
        SetDoubleVar(VRC_Env_Moist_bottom, 0.0);
    }

    // A laminate of four plies that carry the data of the layer means
    // directly: what the copy must compute. The laminate under test is
    // current again afterwards.
    Handle ReferenceLaminate()
    {
        for (int k = 0; k < 4; ++k) {
            Handle reference = MakePly(("P" + std::to_string(k)).c_str(), LayerConstants(k));
            SetItemDoubleVar(Alpha1, VRP_alpha_1, reference);
            SetItemDoubleVar(Alpha2, VRP_alpha_2, reference);
            SetItemDoubleVar(Beta1, VRP_beta_1, reference);
            SetItemDoubleVar(Beta2, VRP_beta_2, reference);
        }
        Handle reference = MakeLaminate("REF");
        for (int k = 0; k < 4; ++k)
            Layer(("P" + std::to_string(k)).c_str(), hand.angles[k]);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, reference);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, reference);
        LamLoadCalc(0.0);
        SetCurrentItem(laminate);
        return reference;
    }

    static Handle ReferenceItem(Handle reference, int k)
    {
        Handle result = ChildrenOf(Stack(reference)[k], IT_LAYRES)[0];
        for (Handle item : ChildrenOf(result, IT_LAYRESXX))
            if (GetItemIntVar(item, VRY_loadtype) == LLR_VAR_ACT)
                return item;
        return nullptr;
    }

    static double ReadVar(int var)
    {
        EvaluateVar(var);
        return GetDoubleVar(var);
    }

    // No virtual laminate or ply copy is left, and the ply kept its
    // environments and its selection.
    void ExpectNoCopiesLeft(size_t laminates, size_t plies)
    {
        EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE).size(), laminates);
        EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLY).size(), plies);
        for (Handle item : ChildrenOf(CurrentCase, IT_LAMINATE))
            EXPECT_STRNE(GetItemStringVar(VRL_Name, item), "DLF_LAMVIRT");
        for (Handle item : ChildrenOf(CurrentCase, IT_PLY))
            EXPECT_NE(std::strncmp(GetItemStringVar(VRP_Name, item), "DLF_PLYVIRT", 11), 0);
        EXPECT_EQ(ChildrenOf(ply, IT_PLYENVIRON).size(), 4u);
        EXPECT_EQ(GetItemDoubleVarDirect(VRP_Env_Temp, ply), plySelection);
    }

    HandLaminate hand{{0, 0, 90, 0}};
    static constexpr double Nx = 1000.0;
    static constexpr double Ny = -250.0;
    static constexpr double Mx = 2.0;
    Handle options = nullptr;
    double plySelection = DBL_MAX;
};

TEST_F(AnalysisObjectTest, EqualTopAndBottomComputeDirectlyWithThePlysOwnData)
{
    plySelection = GetItemDoubleVarDirect(VRP_Env_Temp, ply);
    SetEnvironment(62.5, 62.5); // an environment the ply has: not used
    std::array<double, 6> expected = hand.Deformation({Nx, Ny, 0, Mx, 0, 0});
    ExpectRelative(ReadVar(VRL_eps_x), expected[0], 1e-9, 0.0, "eps_x");
    ExpectNoCopiesLeft(1, 1);
}

TEST_F(AnalysisObjectTest, PropertiesOfFourLayersUseTheDataAtTheirMeanTemperatures)
{
    plySelection = GetItemDoubleVarDirect(VRP_Env_Temp, ply);
    SetEnvironment(TopTemperature, BottomTemperature);
    double a11 = ReadVar(VRL_SA_11);

    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    std::vector<Handle> results = ChildrenOf(laminate, IT_LAMRES);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), results[0]);
    EXPECT_EQ(GetItemDoubleVar(VRL_SA_11, results[0]), a11);
    // A11 = sum of Q11 t over the layers; A22 takes Q22 of the 90-degree layer
    // as Q11 (Jones eq. 4.22).
    double A11 = 0.0, A22 = 0.0;
    for (int k = 0; k < 4; ++k) {
        ReducedQ q = ReducedStiffness(LayerConstants(k));
        A11 += (hand.angles[k] == 0 ? q.Q11 : q.Q22) * hand.ply.t;
        A22 += (hand.angles[k] == 0 ? q.Q22 : q.Q11) * hand.ply.t;
    }
    ExpectRelative(GetItemDoubleVar(VRL_SA_11, results[0]), A11, 1e-12, 0.0, "A11");
    ExpectRelative(GetItemDoubleVar(VRL_SA_22, results[0]), A22, 1e-12, 0.0, "A22");
    for (Handle layer : Stack(laminate))
        EXPECT_EQ(ChildrenOf(layer, IT_LAYRES).size(), 1u);
    ExpectNoCopiesLeft(1, 1);
}

TEST_F(AnalysisObjectTest, ReadingAStrainOnADistributedEnvironmentGivesTheResponseOfTheLayerData)
{
    Handle reference = ReferenceLaminate();
    Handle expected = Part(ChildrenOf(reference, IT_LAMLRSP)[0], LLR_VAR_ACT);
    SetEnvironment(TopTemperature, BottomTemperature);

    double strain = ReadVar(VRL_eps_x);
    ExpectRelative(strain, GetItemDoubleVar(VRL_eps_x, expected), 1e-12, 0.0, "eps_x");
    ExpectRelative(GetDoubleVar(VRL_kappa_x), GetItemDoubleVar(VRL_kappa_x, expected), 1e-12, 0.0, "kappa_x");
    std::vector<Handle> responses = ChildrenOf(laminate, IT_LAMLRSP);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), responses[0]);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSXX), Part(responses[0], LLR_VAR_ACT));
    EXPECT_NE(strain, hand.Deformation({Nx, Ny, 0, Mx, 0, 0})[0]);
    // The layer results came along: a layer stress is found, not computed.
    for (int k = 0; k < 4; ++k) {
        SetCurrentItem(Stack(laminate)[k]);
        ExpectRelative(ReadVar(VRY_sig_1t), GetItemDoubleVar(VRY_sig_1t, ReferenceItem(reference, k)), 1e-12, 1e3,
                       "layer " + std::to_string(k) + " sig_1t");
    }
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP), responses);
    ExpectNoCopiesLeft(2, 5);
}

TEST_F(AnalysisObjectTest, ALayerStressLeavesTheSameLayerCurrent)
{
    Handle reference = ReferenceLaminate();
    SetEnvironment(TopTemperature, BottomTemperature);
    Handle layer = Stack(laminate)[2];
    SetCurrentItem(layer);

    double stress = ReadVar(VRY_sig_2b);
    ExpectRelative(stress, GetItemDoubleVar(VRY_sig_2b, ReferenceItem(reference, 2)), 1e-12, 1e3, "sig_2b");
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
    Handle item = GetCurrentItem(IT_LAYRESXX);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent->parent, layer);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 1u);
    ExpectNoCopiesLeft(2, 5);
}

TEST_F(AnalysisObjectTest, ResultsOfTheSameTypesAreReplacedNotDuplicated)
{
    Handle reference = ReferenceLaminate();
    Handle expected = Part(ChildrenOf(reference, IT_LAMLRSP)[0], LLR_VAR_ACT);
    SetEnvironment(20.0, 20.0);
    LamLoadCalc(0.0); // the uniform response, now out of date
    LamCalc2DStiff(45.0);
    SetEnvironment(TopTemperature, BottomTemperature);

    for (int run = 0; run < 2; ++run) {
        SetCurrentItem(laminate);
        ASSERT_EQ(RunAnalysisObject(AO_LAMINATE_STRAINS), 1) << run;
        std::vector<Handle> responses = ChildrenOf(laminate, IT_LAMLRSP);
        ASSERT_EQ(responses.size(), 1u) << run;
        ExpectRelative(GetItemDoubleVar(VRL_eps_x, Part(responses[0], LLR_VAR_ACT)),
                       GetItemDoubleVar(VRL_eps_x, expected), 1e-12, 0.0, "eps_x");
        // The result at 45 was one of the replaced angle results.
        ASSERT_EQ(ChildrenOf(laminate, IT_LAMRES).size(), 1u) << run;
        EXPECT_EQ(GetItemDoubleVar(VRL_theta, ChildrenOf(laminate, IT_LAMRES)[0]), 0.0);
        for (Handle layer : Stack(laminate))
            EXPECT_EQ(ChildrenOf(layer, IT_LAYRES).size(), 1u) << run;
    }
    ExpectNoCopiesLeft(2, 5);
}

TEST_F(AnalysisObjectTest, TheResultsOfTheLaminateAngleAreMovedBack)
{
    SetEnvironment(TopTemperature, BottomTemperature);
    SetItemDoubleVar(-30.0, VRG_LamAngle, options);
    EXPECT_NE(ReadVar(VRL_eps_y), DBL_MAX);
    ASSERT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 1u);
    EXPECT_EQ(GetItemDoubleVar(VRL_Ltheta, GetCurrentItem(IT_LAMLRSP)), -30.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, ChildrenOf(laminate, IT_LAMRES)[0]), -30.0);
}

// Metal-sandwich results hang under the case keyed by their laminate: those
// of the copy are keyed to the laminate and replace the laminate's own.
TEST_F(AnalysisObjectTest, MetalSandwichResultsEndUpKeyedByTheLaminate)
{
    auto metalResults = [] {
        std::vector<Handle> results;
        for (Handle item : ChildrenOf(CurrentCase, IT_MSWRES))
            results.push_back(item);
        return results;
    };
    // Faces of 1 mm and a 2 mm core between 100 and 0: layer means 87.5, 50
    // and 12.5, where both plies have data.
    SetItemIntVar(VRP_Physical, 4, ply);
    const PlyConstants aluminium = {70e9, 70e9, 26e9, 0.33, 2e-3};
    Handle metal = MakePly("M", aluminium);
    SetItemIntVar(VRP_Physical, 6, metal);
    AddConstants(AddPlyEnvironment(metal, 50.0, 0.0), aluminium);
    Handle sandwich = MakeLaminate("MS");
    Layer("CE", 0.0, 1e-3);
    Layer("M", 0.0);
    Layer("CE", 0.0, 1e-3);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(ReferenceTemperature, VRL_Tr, sandwich);
    SetItemDoubleVar(ReferenceMoisture, VRL_mr, sandwich);
    LamLoadCalc(0.0);
    ASSERT_EQ(metalResults().size(), 3u);

    SetEnvironment(TopTemperature, BottomTemperature);
    ASSERT_EQ(RunAnalysisObject(AO_LAMINATE_STRAINS), 1);
    std::vector<Handle> results = metalResults();
    ASSERT_EQ(results.size(), 3u);
    for (Handle result : results)
        EXPECT_EQ(GetItemPtrVar(VRMS_hLam, result), sandwich);
    Handle current = GetCurrentItem(IT_MSWRES);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(GetItemIntVar(current, VRMS_loadtype), LLR_RES_ACT);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), sandwich);

    // Properties move no load responses: the copy's metal-sandwich results,
    // if any, do not outlive it.
    ASSERT_EQ(RunAnalysisObject(AO_LAMINATE_PROPERTIES), 1);
    for (Handle result : metalResults())
        EXPECT_EQ(GetItemPtrVar(VRMS_hLam, result), sandwich);
    ExpectNoCopiesLeft(2, 2);
}

// The failure analysis is provisional (a result item without reserve
// factors), so the margin phase is stood in for by what it leaves: a load
// response and a failure result on the copy, current.
TEST_F(AnalysisObjectTest, MovingBackLeavesTheFailureResultOfTheCopyCurrentUnderTheLaminate)
{
    // First-failure strengths, without which the failure analysis makes no
    // result.
    SetCurrentItem(ply);
    Handle strength = CreateStoreItem(IT_STRESS);
    SetItemIntVar(VRS_Type, 1, strength);
    for (int var : {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s6})
        SetItemDoubleVar(100.0e6, var, strength);
    SetCurrentItem(laminate);
    SetEnvironment(TopTemperature, BottomTemperature);
    AnalysisObject object{};
    object.kind = AO_LAMINATE_MARGINS;
    InitAnalysisObject(&object);
    ASSERT_NE(object.phase1, nullptr);
    ASSERT_NE(object.phase2, nullptr);
    ASSERT_NE(object.phase3, nullptr);
    object.phase1(&object);
    Handle copy = GetCurrentItem(IT_LAMINATE);
    ASSERT_NE(copy, laminate);
    EXPECT_EQ(object.count, 1);
    EXPECT_EQ(GetHandleArrayElem(object.copies, 0), copy);
    EXPECT_EQ(GetHandleArrayElem(object.sources, 0), laminate);
    LamLoadCalc(0.0);
    LamCalcFPF(0.0);
    ASSERT_EQ(LamFindFailureResult(1), 1);
    Handle failure = GetCurrentItem(IT_LAMRESRF);
    Handle response = failure->parent;

    object.phase3(&object);
    FreeAnalysisObject(&object);
    EXPECT_EQ(object.sources, nullptr);
    EXPECT_EQ(object.copies, nullptr);
    EXPECT_EQ(response->parent, laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), failure);

    // With the result in place a margin read on the distributed environment
    // only selects it.
    SetCurrentItem(laminate);
    EvaluateVar(VRL_RF);
    EXPECT_EQ(GetCurrentItem(IT_LAMRESRF), failure);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP), std::vector<Handle>{response});
    ExpectNoCopiesLeft(1, 1);
}

TEST_F(AnalysisObjectTest, TheLayerObjectNotesTheLayerAndItsCopy)
{
    SetEnvironment(TopTemperature, BottomTemperature);
    Handle layer = Stack(laminate)[3];
    SetCurrentItem(layer);
    AnalysisObject object{};
    object.kind = AO_LAYER_STRAINS;
    InitAnalysisObject(&object);
    object.phase1(&object);
    Handle copy = GetHandleArrayElem(object.copies, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(object.count, 2);
    EXPECT_EQ(object.types[0], IT_LAMINATE);
    EXPECT_EQ(object.types[1], IT_LAYER);
    EXPECT_EQ(GetHandleArrayElem(object.sources, 1), layer);
    EXPECT_EQ(GetHandleArrayElem(object.copies, 1), Stack(copy)[3]);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), Stack(copy)[3]);
    // Each copy layer's ply selects the environment of its mean temperature.
    for (int k = 0; k < 4; ++k) {
        Handle copyPly = GetItemPtrVar(VRY_LhPly, Stack(copy)[k]);
        EXPECT_EQ(GetItemDoubleVarDirect(VRP_Env_Temp, copyPly), LayerTemperatures[k]) << k;
        EXPECT_EQ(GetItemDoubleVar(VRP_E_1, copyPly), LayerModuli[k]) << k;
    }
    object.phase2();
    object.phase3(&object);
    FreeAnalysisObject(&object);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), layer);
    EXPECT_EQ(ChildrenOf(layer, IT_LAYRES).size(), 1u);
    ExpectNoCopiesLeft(1, 1);
}

TEST_F(AnalysisObjectTest, KindsWithoutPhasesAndMissingLaminatesComputeNothing)
{
    SetEnvironment(TopTemperature, BottomTemperature);
    AnalysisObject object{};
    object.kind = 3;
    InitAnalysisObject(&object);
    EXPECT_EQ(object.phase1, nullptr);
    EXPECT_EQ(object.phase2, nullptr);
    EXPECT_EQ(object.phase3, nullptr);
    EXPECT_EQ(RunAnalysisObject(3), 0);
    EXPECT_TRUE(ChildrenOf(laminate, IT_LAMRES).empty());

    ClearCurrentItemTree(IT_LAMINATE);
    EXPECT_EQ(RunAnalysisObject(AO_LAMINATE_STRAINS), 0);
    MoveBackResults(laminate, nullptr, nullptr, nullptr);
    EXPECT_TRUE(ChildrenOf(laminate, IT_LAMLRSP).empty());
    ExpectNoCopiesLeft(1, 1);
}

} // namespace
