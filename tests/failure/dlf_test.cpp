// Tests of the degraded-laminate failure analysis: the reserve factors of the
// degraded laminate against classical laminate theory of its secant moduli
// written out by hand, the secant side each ply copy takes from the sign of
// its layer's response at the first-ply-failure load, the result kinds, the
// reserve-factor records, and that the results sit under the source laminate
// while the virtual laminate and its ply copies are gone and user items of
// their names stay.
#include "failure/crossply_fixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double NotChecked = std::numeric_limits<double>::quiet_NaN();

class DegradedLaminateTest : public CrossPlyFailureTest {
protected:
    void SetUp() override
    {
        CrossPlyFailureTest::SetUp();
        SetItemIntVar(VRG_DLF, 1, options);
        SetItemIntVar(VRG_ResType, FR_DLF, options);
    }

    // The first degraded-laminate model of the case, or null.
    static Handle DlfModel()
    {
        std::vector<Handle> models = ChildrenOf(CurrentCase, IT_DLFMOD);
        return models.empty() ? nullptr : models.front();
    }

    // Drops the laminate's results before another run.
    void DeleteResults() const
    {
        SetCurrentItem(laminate);
        LamDeleteResults();
    }
};

// The secant constants of the cross-ply's ply (CrossPlyAllowables): E1 kept
// on both sides, E2 a quarter in transverse tension and kept in compression,
// G12 a third.
constexpr PlyConstants TransverseTension = {CarbonEpoxy.E1, CarbonEpoxy.E2 / 4.0, CarbonEpoxy.G12 / 3.0,
                                            CarbonEpoxy.nu12, CarbonEpoxy.t};
constexpr PlyConstants TransverseCompression = {CarbonEpoxy.E1, CarbonEpoxy.E2, CarbonEpoxy.G12 / 3.0,
                                                CarbonEpoxy.nu12, CarbonEpoxy.t};

// Under N_x the 90 degree layers are stretched across their fibres; the 0
// degree layers carry a tensile sigma2 (the 90 degree layers hold them back
// from their Poisson contraction) while their eps2 is that contraction. So
// with the stress basis every ply copy takes the transverse tension secant,
// with the strain basis only those of the 90 degree layers, and the degraded
// laminate's reserve factor is its own maximum-stress value, now set by the
// fibres of the 0 degree layers.
TEST_F(DegradedLaminateTest, CrossPlyReserveFactorIsThatOfItsSecantModuli)
{
    const double N = 150e3;
    SetItemDoubleVar(N, VRD_f1, variablePart);
    struct Case {
        const char* what;
        int basis;
        std::vector<HandLayer> degraded;
    } cases[] = {
        {"stress basis", 1, HandLayers(hand.angles, TransverseTension)},
        {"strain basis", 0,
         {{0, TransverseCompression}, {90, TransverseTension}, {90, TransverseTension}, {0, TransverseCompression}}},
    };
    const double firstPly = LaminateMaxStressRF(HandLayers(hand.angles, CarbonEpoxy), {N, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetItemIntVar(VRG_DLFBase, c.basis, options);
        DeleteResults();
        RunFirstPlyFailure();

        const double rf = LaminateMaxStressRF(c.degraded, {N, 0, 0});
        ASSERT_GT(rf, firstPly * 1.5) << "the degraded laminate carries more than its first ply";
        std::vector<Handle> fpf = LamResults(FR_FPF_ONLY);
        ASSERT_EQ(fpf.size(), 1u);
        ExpectRelative(GetItemDoubleVar(VRL_RF, fpf[0]), firstPly, 1e-9, 0.0, "first-ply failure");
        for (int type : {FR_DLF_ONLY, FR_DLF}) {
            std::vector<Handle> dlf = LamResults(type);
            ASSERT_EQ(dlf.size(), 1u) << "type " << type;
            for (int var : {VRL_RF_v, VRL_RF, VRL_RF_r})
                ExpectRelative(GetItemDoubleVar(var, dlf[0]), rf, 1e-9, 0.0, "type " + std::to_string(type));
            ExpectRelative(GetItemDoubleVar(VRL_MS, dlf[0]), rf - 1.0, 1e-9, 1.0, "margin");
            EXPECT_EQ(GetItemDoubleVar(VRL_RF_c, dlf[0]), DBL_INF) << "the constant load part is zero";
            EXPECT_STREQ(GetItemStringVar(VRL_FailureMode, dlf[0]), "1t");
            EXPECT_STREQ(GetItemStringVar(VRL_CritLayers, dlf[0]), "(0\u00b0)");
        }

        std::array<double, 3> moduli = InPlaneModuli(c.degraded);
        Handle model = DlfModel();
        ASSERT_NE(model, nullptr);
        ExpectRelative(GetItemDoubleVar(VRLD_E_k_0_x, model), moduli[0], 1e-9, 0.0, "E_x");
        ExpectRelative(GetItemDoubleVar(VRLD_E_k_0_y, model), moduli[1], 1e-9, 0.0, "E_y");
        ExpectRelative(GetItemDoubleVar(VRLD_G_k_0_xy, model), moduli[2], 1e-9, 0.0, "G_xy");
        EXPECT_EQ(GetItemIntVar(model, VRLD_Obsolete), 0);

        for (int k = 0; k < 4; ++k) {
            std::string layer = "layer " + std::to_string(k);
            std::vector<Handle> results = LayerResults(k, FR_DLF_ONLY);
            ASSERT_EQ(results.size(), 1u) << layer;
            double layerRF = LayerMaxStressRF(c.degraded, k, {N, 0, 0});
            ExpectRelative(GetItemDoubleVar(VRY_RF, results[0]), layerRF, 1e-9, 0.0, layer + " minimum");
            for (int var : {VRY_RFt, VRY_RFb, VRY_RF_vt, VRY_RF_rb})
                ExpectRelative(GetItemDoubleVar(var, results[0]), layerRF, 1e-9, 0.0, layer + " point");
            ExpectRelative(GetItemDoubleVar(VRY_MSt, results[0]), layerRF - 1.0, 1e-9, 1.0, layer + " margin");
            ExpectRelative(GetItemDoubleVar(VRY_invRFb, results[0]), 1.0 / layerRF, 1e-9, 0.0, layer + " inverse");
            EXPECT_EQ(GetItemDoubleVar(VRY_RFm, results[0]), DBL_MAX) << layer << ": no middle point";
        }
    }
}

// Each result kind degrades the plies at its own first-ply-failure load and
// is analysed on its own; without a constant load part (a response of the
// mechanical loads alone) only the kinds 0, 1 and 2 are analysed, and kind 1
// has nothing to judge.
TEST_F(DegradedLaminateTest, EachResultKindIsAnalysedWithItsLoadParts)
{
    const double Nv = 100e3, Nc = 50e3, FoSv = 1.5, FoSc = 1.2;
    SetItemDoubleVar(FoSv, VRG_FoSv, options);
    SetItemDoubleVar(FoSc, VRG_FoSc, options);
    SetItemDoubleVar(Nv, VRD_f1, variablePart);
    SetItemDoubleVar(Nc, VRD_f1, constantPart);
    // Every kind stretches every layer across its fibres.
    std::vector<HandLayer> degraded = HandLayers(hand.angles, TransverseTension);
    const double v = FoSv * Nv, c = FoSc * Nc;
    // Per kind the scaled and the fixed N_x, or not analysed.
    struct KindLoad {
        bool analysed;
        double scaled, fixed;
    };
    struct Case {
        const char* what;
        bool mechanicalOnly;
        KindLoad kinds[5];
    } cases[] = {
        {"both load parts", false, {{true, v, 0.0}, {true, c, 0.0}, {true, v, c}, {true, c, v}, {true, v + c, 0.0}}},
        {"mechanical loads alone", true, {{true, v, 0.0}, {false, 0, 0}, {true, v, 0.0}, {false, 0, 0}, {false, 0, 0}}},
    };
    constexpr int KindRF[5] = {VRL_RF_v, VRL_RF_c, VRL_RF, VRL_RF_vc, VRL_RF_r};
    constexpr int LayerKindRF[5] = {VRY_RF_v, VRY_RF_c, VRY_RF, VRY_RF_vc, VRY_RF_r};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        DeleteResults();
        if (cs.mechanicalOnly)
            LamLoadCalcMechanical(0.0);
        RunFirstPlyFailure();
        EXPECT_EQ(resultKindCount, cs.mechanicalOnly ? 3 : 5);
        std::vector<Handle> results = LamResults(FR_DLF_ONLY);
        ASSERT_EQ(results.size(), 1u);
        std::vector<Handle> layer = LayerResults(1, FR_DLF_ONLY);
        ASSERT_EQ(layer.size(), 1u);
        for (int k = 0; k < 5; ++k) {
            std::string kind = "kind " + std::to_string(k);
            const KindLoad& load = cs.kinds[k];
            if (!load.analysed) {
                EXPECT_EQ(GetItemDoubleVar(KindRF[k], results[0]), DBL_MAX) << kind;
                EXPECT_EQ(GetItemDoubleVar(LayerKindRF[k], layer[0]), DBL_MAX) << kind;
                continue;
            }
            ExpectRelative(GetItemDoubleVar(KindRF[k], results[0]),
                           LaminateMaxStressRF(degraded, {load.scaled, 0, 0}, {load.fixed, 0, 0}), 1e-9, 0.0, kind);
            ExpectRelative(GetItemDoubleVar(LayerKindRF[k], layer[0]),
                           LayerMaxStressRF(degraded, 1, {load.scaled, 0, 0}, {load.fixed, 0, 0}), 1e-9, 0.0,
                           kind + " of layer 1");
        }
    }
}

// The results land under the source laminate, once per run, and nothing of
// the virtual laminate stays, whatever user items are named like it.
TEST_F(DegradedLaminateTest, ResultsSitUnderTheSourceAndTheVirtualItemsAreGone)
{
    // A model left obsolete by an earlier analysis describes the new values.
    Handle model = CreateStoreItem(IT_DLFMOD);
    SetItemIntVar(VRLD_Obsolete, 1, model);
    Handle userPly = MakePly("DLF_PLYVIRT0");
    Handle user = MakeLaminate(DLF_VIRTUAL_LAMINATE);
    Layer("DLF_PLYVIRT0", 45.0);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(150e3, VRD_f1, variablePart);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RunFirstPlyFailure();
        EXPECT_EQ(ChildrenOf(CurrentCase, IT_LAMINATE), (std::vector<Handle>{laminate, user}));
        EXPECT_EQ(ChildrenOf(CurrentCase, IT_PLY), (std::vector<Handle>{ply, userPly}));
        ASSERT_EQ(Stack(user).size(), 1u);
        EXPECT_EQ(GetItemPtrVar(VRY_LhPly, Stack(user)[0]), userPly);
        EXPECT_EQ(ChildrenOf(CurrentCase, IT_DLFMOD), std::vector<Handle>{model});
        EXPECT_EQ(GetItemIntVar(model, VRLD_Obsolete), 0);

        EXPECT_EQ(LamResults(FR_DLF_ONLY).size(), 1u);
        EXPECT_EQ(LamResults(FR_DLF).size(), 1u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(LayerResults(k, FR_DLF_ONLY).size(), 1u) << "layer " << k;

        EXPECT_EQ(activeFailureState, &FirstPlyFailureState);
        EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
        EXPECT_EQ(DegradedFailureState.layers, nullptr) << "the degraded state is released";
        EXPECT_EQ(DegradedFailureState.layerRFRecords, nullptr);
        EXPECT_EQ(DegradedFailureState.laminate, nullptr);
    }
}

// The secant side of each direction follows the sign of the layer's response
// at the first-ply-failure load of the kind: stresses or strains, the more
// highly loaded of top and bottom or the middle with the mid-plane option.
// A single 0 degree layer shows the moduli directly: its E_x, E_y and G_xy
// are the ply's E1, E2 and G12.
TEST_F(DegradedLaminateTest, PlyCopiesTakeTheSecantOfTheirSign)
{
    // First-failure secants E1 100 / 150, E2 5 / 8, G12 3 GPa (tension /
    // compression); the items in use 125 / 120, 4 / 10, 2 GPa. Both have the
    // same strengths.
    constexpr Allowables FirstFailure = {500e6, 1500e6, 40e6, 200e6, 60e6, 0.005, 0.01, 0.008, 0.025, 0.02};
    constexpr Allowables InUse = {500e6, 1500e6, 40e6, 200e6, 60e6, 0.004, 0.0125, 0.01, 0.02, 0.03};
    // Items in use without a transverse tension failure strain or with a
    // shear failure strain of 0: no secant there.
    constexpr Allowables NoE2t = {500e6, 1500e6, 40e6, 200e6, 60e6, 0.004, 0.0125, DBL_MAX, 0.02, 0.0};
    const PlyConstants k = CarbonEpoxy;
    Handle single = MakePly("P");
    laminate = MakeLaminate("U");
    Layer("P", 0.0);
    RebuildLaminateLayers(1, 0);

    // A bending moment that puts the top at -4 n / t and the bottom at
    // 2 n / t with the mid-plane at -n / t.
    const double n = 50e3, m = n * k.t / 2.0;
    struct Case {
        const char* what;
        int basis, midPlane, mechanical, criterion;
        const Allowables* inUse;
        double Nx, Ny, Mx;
        double E1, E2, G12;
    } cases[] = {
        {"tension both ways", 1, 0, 4, CRIT_MAX_STRESS, &InUse, 100e3, 1e3, 0.0, 125e9, 4e9, 2e9},
        {"fibre compression, transverse tension", 1, 0, 4, CRIT_MAX_STRESS, &InUse, -100e3, 1e3, 0.0, 120e9, 4e9, 2e9},
        // sigma1 = 8 MPa is tensile while eps1 is the Poisson contraction of
        // sigma2 = 80 MPa.
        {"stress basis", 1, 0, 4, CRIT_MAX_STRESS, &InUse, 1e3, 10e3, 0.0, 125e9, 4e9, 2e9},
        {"strain basis", 0, 0, 4, CRIT_MAX_STRESS, &InUse, 1e3, 10e3, 0.0, 120e9, 4e9, 2e9},
        {"bending: the tensile face governs", 1, 0, 4, CRIT_MAX_STRESS, &InUse, -n, 0.0, m, 125e9, NotChecked,
         NotChecked},
        {"bending, mid-plane: the middle is compressed", 1, 1, 4, CRIT_MAX_STRESS, &InUse, -n, 0.0, m, 120e9,
         NotChecked, NotChecked},
        {"no item in use: the first-failure secants", 1, 0, 4, CRIT_MAX_STRESS, nullptr, -100e3, 1e3, 0.0, 150e9, 5e9,
         3e9},
        {"no secant: the modulus stays", 1, 0, 4, CRIT_MAX_STRESS, &NoE2t, 100e3, 1e3, 0.0, 125e9, k.E2, k.G12},
        {"isotropic ply", 1, 0, 1, CRIT_MAX_STRESS, &InUse, 100e3, 1e3, 0.0, k.E1, NotChecked, NotChecked},
        {"criterion None", 1, 0, 4, CRIT_NONE, &InUse, 100e3, 1e3, 0.0, k.E1, k.E2, k.G12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetItemIntVar(VRG_DLFBase, c.basis, options);
        SetItemIntVar(VRG_StressPlaneM, c.midPlane, options);
        SetItemIntVar(VRG_FFuncNUD, c.criterion, options);
        MakeReinforcedClass(single, c.mechanical);
        DeleteChildItems(single, IT_STRESS);
        SetAllowables(AddStrengthItem(single, 1), FirstFailure);
        if (c.inUse != nullptr)
            SetAllowables(AddStrengthItem(single, 0), *c.inUse);
        SetItemDoubleVar(c.Nx, VRD_f1, variablePart);
        SetItemDoubleVar(c.Ny, VRD_f2, variablePart);
        SetItemDoubleVar(c.Mx, VRD_m1, variablePart);
        DeleteResults();
        RunFirstPlyFailure();

        Handle model = DlfModel();
        ASSERT_NE(model, nullptr);
        ExpectRelative(GetItemDoubleVar(VRLD_E_k_0_x, model), c.E1, 1e-9, 0.0, "E1");
        if (!std::isnan(c.E2))
            ExpectRelative(GetItemDoubleVar(VRLD_E_k_0_y, model), c.E2, 1e-9, 0.0, "E2");
        if (!std::isnan(c.G12))
            ExpectRelative(GetItemDoubleVar(VRLD_G_k_0_xy, model), c.G12, 1e-9, 0.0, "G12");
        EXPECT_EQ(GetItemDoubleVar(VRP_E_1, single), k.E1) << "the source ply keeps its moduli";
        EXPECT_EQ(GetItemDoubleVar(VRP_E_2, single), k.E2);
        EXPECT_EQ(LayerResults(0, FR_DLF_ONLY).size(), 1u);
    }
}

// The out-of-plane shear criterion judges eleven stations through a layer;
// in the degraded pass its layer minimum and point values go to the records
// like those of the points. One isotropic core layer under a transverse
// shear force carries the parabola tau13 = 1.5 Q / h at the middle, 0 at the
// faces, in its station tables.
TEST_F(DegradedLaminateTest, OutOfPlaneShearStationsGiveTheLayerMinimum)
{
    const double h = 2e-3, Q = 1e5, S13 = 60e6, E = 70e9, nu = 0.3;
    const PlyConstants isotropic = {E, E, E / (2.0 * (1.0 + nu)), nu, h};
    Handle iso = MakePly("ISO", isotropic);
    SetItemDoubleVar(isotropic.G12, VRP_G_31, iso);
    SetItemDoubleVar(isotropic.G12, VRP_G_23, iso);
    SetItemIntVar(VRP_Physical, 1, iso);
    SetItemIntVar(VRP_Mechanical, 1, iso);
    SetAllowables(AddStrengthItem(iso, 1), {300e6, 300e6, 300e6, 300e6, 150e6, 0.01, 0.01, 0.01, 0.01, 0.02});
    SetItemDoubleVar(S13, VRS_s5, StrengthItem(iso, 1));
    SetItemDoubleVar(S13, VRS_s4, StrengthItem(iso, 1));
    SetItemIntVar(VRG_FFuncNC, CRIT_OOP_SHEAR_MAX, options);
    laminate = MakeLaminate("H");
    Layer("ISO", 0.0, h);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(Q, VRD_q1, variablePart);
    RunFirstPlyFailure();

    const double rf = S13 / (1.5 * Q / h);
    std::vector<Handle> results = LayerResults(0, FR_DLF_ONLY);
    ASSERT_EQ(results.size(), 1u);
    ExpectRelative(GetItemDoubleVar(VRY_RF, results[0]), rf, 5e-6, 0.0, "layer minimum");
    ExpectRelative(GetItemDoubleVar(VRY_RFm, results[0]), rf, 5e-6, 0.0, "middle station");
    ExpectRelative(GetItemDoubleVar(VRY_MSm, results[0]), rf - 1.0, 5e-6, 1.0, "middle margin");
    EXPECT_GT(GetItemDoubleVar(VRY_RFt, results[0]), 1e3 * rf) << "the unloaded top face";
    EXPECT_GT(GetItemDoubleVar(VRY_RFb, results[0]), 1e3 * rf) << "the unloaded bottom face";
    EXPECT_STREQ(GetItemStringVar(VRY_FailureMode, results[0]), "cs");
    std::vector<Handle> laminateResults = LamResults(FR_DLF_ONLY);
    ASSERT_EQ(laminateResults.size(), 1u);
    ExpectRelative(GetItemDoubleVar(VRL_RF, laminateResults[0]), rf, 5e-6, 0.0, "laminate");
}

// ---------------------------------------------------------------------------
// The reserve-factor records of the layers
// ---------------------------------------------------------------------------

class LayerRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = DegradedFailureState;
        savedKindCount = resultKindCount;
        resultKindCount = 3;
        for (int i = 0; i < Layers; ++i)
            rows[i] = records[i];
        for (int k = 0; k < MAX_RESULT_KINDS; ++k)
            pointRows[k] = criticalPoints[k];
        Reset();
        FailureEvalState& state = DegradedFailureState;
        state.layerRFRecords = rows;
        state.criticalPoint = pointRows;
        state.layerCount = Layers;
        state.resultKind = Kind;
    }

    void TearDown() override
    {
        DegradedFailureState = saved;
        resultKindCount = savedKindCount;
    }

    // Every record undefined with the text "-", no critical points.
    void Reset()
    {
        for (auto& row : records)
            for (FailureResultRecord& record : row)
                record = {"-", DBL_MAX, DBL_MAX, DBL_MAX};
        for (auto& row : criticalPoints)
            std::fill(std::begin(row), std::end(row), 0);
    }

    void Store(int layer, int point, double rf)
    {
        FailureEvalState& state = DegradedFailureState;
        state.layerIndex = layer;
        state.point = point;
        state.kindValue[Kind] = rf;
        StoreLayerPointRF(&state);
    }

    const FailureResultRecord& Record(int layer, int slot) const
    {
        return records[layer][Kind * LAYER_RF_SLOTS + slot];
    }

    static constexpr int Layers = 3;
    static constexpr int Kind = 2;
    FailureResultRecord records[Layers][LAYER_RF_RECORDS];
    FailureResultRecord* rows[Layers];
    int criticalPoints[MAX_RESULT_KINDS][Layers];
    int* pointRows[MAX_RESULT_KINDS];
    FailureEvalState saved{};
    int savedKindCount = 0;
};

TEST_F(LayerRecordTest, ACriticalOrEqualOrSmallerValueBecomesTheLayerMinimum)
{
    struct Step {
        int point;
        double rf;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double minimum;
        int criticalPoint;
    } cases[] = {
        {"equal top and bottom: the bottom", {{1, 2.0}, {3, 2.0}}, 2.0, 3},
        {"the smaller one", {{1, 1.5}, {3, 2.0}}, 1.5, 1},
        {"infinite never wins", {{1, 2.0}, {3, DBL_INF}}, 2.0, 1},
        {"undefined never replaces a number", {{1, 3.0}, {3, DBL_MAX}}, 3.0, 1},
        {"a number replaces undefined", {{1, DBL_MAX}, {3, 3.0}}, 3.0, 3},
        {"a critical minimum stays", {{1, RF_CRIT}, {3, 0.5}}, RF_CRIT, 1},
        {"a critical value wins", {{1, 0.5}, {3, RF_CRIT}}, RF_CRIT, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        for (const Step& step : c.steps)
            Store(1, step.point, step.rf);
        EXPECT_EQ(Record(1, 0).rf, c.minimum);
        EXPECT_EQ(criticalPoints[Kind][1], c.criticalPoint);
        for (const Step& step : c.steps)
            EXPECT_EQ(Record(1, step.point).rf, step.rf) << "point " << step.point;
        EXPECT_EQ(Record(0, 0).rf, DBL_MAX) << "other layers untouched";
        EXPECT_EQ(criticalPoints[Kind][0], 0);
    }
}

TEST_F(LayerRecordTest, PointRecordsCarryTheirMargins)
{
    Store(0, 2, 1.25);
    EXPECT_DOUBLE_EQ(Record(0, 2).ms, 0.25);
    EXPECT_DOUBLE_EQ(Record(0, 2).invRf, 0.8);
    Store(0, 1, DBL_INF);
    EXPECT_EQ(Record(0, 1).ms, DBL_INF);
    EXPECT_EQ(Record(0, 1).invRf, 0.0);
    EXPECT_STREQ(Record(0, 1).modeText, "-");
    Store(0, 4, 0.5);
    EXPECT_EQ(Record(0, 0).rf, 1.25) << "no point 4";
}

TEST_F(LayerRecordTest, TheLaminateMinimumFoldsTheLayerMinimaInOrder)
{
    struct Case {
        const char* what;
        double minima[Layers];
        double expected;
    } cases[] = {
        {"the smallest number", {2.0, DBL_MAX, 1.0}, 1.0},
        {"a critical layer", {2.0, RF_CRIT, 1.0}, RF_CRIT},
        {"nothing defined", {DBL_MAX, DBL_MAX, DBL_MAX}, DBL_MAX},
        {"an infinite layer beside a number", {DBL_INF, 4.0, DBL_INF}, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < Layers; ++i)
            records[i][Kind * LAYER_RF_SLOTS].rf = c.minima[i];
        EXPECT_EQ(MinLayerRFOverLayers(Kind), c.expected);
    }
    DegradedFailureState.layerRFRecords = nullptr;
    EXPECT_EQ(MinLayerRFOverLayers(Kind), DBL_MAX) << "without records";
}

} // namespace
