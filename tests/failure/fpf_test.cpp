// Tests of the first-ply-failure evaluation: the reserve-factor rules, the
// mode texts, the Puck parameters, the point bookkeeping, and whole runs on a
// cross-ply laminate with a test criterion whose reserve factor is known in
// closed form (result kinds, factors of safety, unloaded points, the
// mid-plane option, a critical combined kind, out-of-plane shear stations, a
// layer without strengths).
#include "laminate/response_fixture.h"

#include "failure/criteria_internal.h"
#include "failure/failure.h"
#include "failure/fpf_internal.h"
#include "laminate/laminate_internal.h"
#include "support/failuresetup.h"
#include "support/plyenvironments.h"

#include "testcriterion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Reserve factors and margins
// ---------------------------------------------------------------------------

TEST(ReserveFactorRules, MoreCriticalFollowsTheMarkers)
{
    struct Case {
        double a, b;
        int expected;
    } cases[] = {
        {1.0, 2.0, 1},         {2.0, 1.0, 0},          {1.5, 1.5, 0},           {0.0, 1.0, 1},
        {RF_CRIT, 1.0, 1},     {RF_CRIT, 1e-9, 1},     {1.0, RF_CRIT, 0},       {RF_CRIT, RF_CRIT, 0},
        {DBL_MAX, 1.0, 0},     {DBL_INF, 1.0, 0},      {1e300, DBL_MAX, 1},     {1.0, DBL_INF, 1},
        {RF_CRIT, DBL_MAX, 1}, {RF_CRIT, DBL_INF, 1},  {DBL_INF, DBL_MAX, 0},   {DBL_MAX, DBL_INF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMoreCriticalRF(c.a, c.b), c.expected) << c.a << " against " << c.b;
}

TEST(ReserveFactorRules, MarginsOfEveryKindOfReserveFactor)
{
    struct Case {
        double rf, ms, invRf;
    } cases[] = {
        {2.0, 1.0, 0.5}, {0.8, -0.2, 1.25}, {1.0, 0.0, 1.0},
        {DBL_MAX, DBL_MAX, DBL_MAX}, {DBL_INF, DBL_INF, 0.0}, {RF_CRIT, RF_CRIT, RF_CRIT},
    };
    for (const Case& c : cases) {
        double ms = 0.0, invRf = 0.0;
        RFToMargins(c.rf, &ms, &invRf);
        EXPECT_DOUBLE_EQ(ms, c.ms) << c.rf;
        EXPECT_DOUBLE_EQ(invRf, c.invRf) << c.rf;
    }
}

// ---------------------------------------------------------------------------
// Mode bits and texts
// ---------------------------------------------------------------------------

TEST(ModeBits, TheDominantOrthotropicComponentsWithinATenthOfAPercent)
{
    // Allowables: Xt, Xc, Yt, Yc, S.
    const double allow[5] = {1500.0, 1200.0, 40.0, 246.0, 68.0};
    struct Case {
        const char* what;
        double v[3];
        int bits;
        double ratio;
    } cases[] = {
        {"fibre tension", {750.0, 10.0, 0.0}, 0x1, 0.5},
        {"fibre compression", {-600.0, 0.0, 3.4}, 0x2, 0.5},
        {"matrix tension", {100.0, 30.0, 10.0}, 0x4, 0.75},
        {"matrix compression", {0.0, -123.0, 17.0}, 0x8, 0.5},
        {"shear", {0.0, 0.0, -34.0}, 0x10, 0.5},
        {"three equal ratios", {1500.0, 40.0, 68.0}, 0x1 | 0x4 | 0x10, 1.0},
        {"0.05 % apart: both", {1500.0, 40.02, 0.0}, 0x1 | 0x4, 1.0},
        {"0.25 % apart: the larger", {1500.0, 40.1, 0.0}, 0x4, 40.1 / 40.0},
    };
    for (const Case& c : cases) {
        double ratio = -1.0;
        EXPECT_EQ(DominantModeBits(c.v, allow, &ratio), c.bits) << c.what;
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.what;
    }

    const double missingShear[5] = {1500.0, 1200.0, 40.0, 246.0, DBL_MAX};
    const double zeroCompression[5] = {1500.0, 0.0, 40.0, 246.0, 68.0};
    const double v[3] = {-100.0, 1.0, 1.0};
    for (const double* a : {missingShear, zeroCompression}) {
        double ratio = -1.0;
        EXPECT_EQ(DominantModeBits(v, a, &ratio), 0);
        EXPECT_EQ(ratio, 0.0);
    }
}

TEST(ModeBits, IsotropicPliesCompareTheirPrincipalValues)
{
    // Tension allowable 200, compression 300, shear 150 (stresses); failure
    // strains 0.01, 0.008 and 0.02 with E = 70e3 and nu = 0.3.
    const double stressAllow[5] = {200.0, 300.0, 0.0, 0.0, 150.0};
    const double strainAllow[5] = {0.01, 0.008, 0.0, 0.0, 0.02};
    const double E = 70e3, nu = 0.3;
    struct Case {
        const char* what;
        double v[3];
        int strains;
        int bits;
        double ratio;
    } cases[] = {
        // Uniaxial 100: principal values 100 and 0, largest shear 50.
        {"uniaxial tension", {100.0, 0.0, 0.0}, 0, 0x100, 0.5},
        // Pure shear 100: principal values +-100, largest shear 100.
        {"pure shear", {0.0, 0.0, 100.0}, 0, 0x10, 100.0 / 150.0},
        {"biaxial compression", {-240.0, -240.0, 0.0}, 0, 0x200, 0.8},
        // Uniaxial 100 by Hooke's law: e1 = 100/E, e2 = -nu 100/E, the largest
        // shear strain e1 - e2 = (1 + nu) 100/E.
        {"uniaxial tension, strains", {100.0, 0.0, 0.0}, 1, 0x100, 100.0 / E / 0.01},
        // Uniaxial -400: e2 = nu 400/E = 1.714e-3 in tension (ratio 0.171),
        // e1 = -400/E (0.714), shear 1.3 x 400/E (0.371).
        {"uniaxial compression, strains", {-400.0, 0.0, 0.0}, 1, 0x200, 400.0 / E / 0.008},
    };
    for (const Case& c : cases) {
        double ratio = -1.0;
        int bits = DominantModeBitsIsotropic(c.v, c.strains ? strainAllow : stressAllow, c.strains, E, nu, &ratio);
        EXPECT_EQ(bits, c.bits) << c.what;
        EXPECT_NEAR(ratio, c.ratio, 1e-12 * c.ratio) << c.what;
    }
    double ratio = -1.0;
    const double v[3] = {100.0, 0.0, 0.0};
    EXPECT_EQ(DominantModeBitsIsotropic(v, strainAllow, 1, 0.0, nu, &ratio), 0) << "no modulus";
    EXPECT_EQ(ratio, 0.0);
}

class ModeTextTest : public LaminateTest {};

TEST_F(ModeTextTest, TextsFollowTheModeTableEachOnce)
{
    struct Case {
        uint32_t bits;
        std::string text;
    } cases[] = {
        {0x0, ""},
        {0x4, "Matrix tension"},
        {0x10 | 0x1, "Fiber tension/Shear"},
        {0x8 | 0x2, "Fiber compression/Matrix compression"},
        {0x20 | 0x200, "Compression/Wrinkling of the top face"},
        {0x100000 | 0x200000, "Interlaminar shear"},
        {0x80 | 0x100, "Tension/No wrinkling"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModeBitsText(c.bits), c.text) << std::hex << c.bits;
}

TEST_F(ModeTextTest, CellTextIsCutToTheCellAndEndedOverOldContents)
{
    struct Case {
        uint32_t bits;
        std::string text; // before cutting
    } cases[] = {
        {0x0, ""},
        {0x400000, ""}, // no bit of the mode table
        {0x8, "Matrix compression"},
        {0x21, "Fiber tension/Wrinkling of the top face"},  // one short of the cell
        {0x24, "Matrix tension/Wrinkling of the top face"}, // one over
        {0x1f, "Fiber tension/Fiber compression/Matrix tension/Matrix compression/Shear"},
        {0x300000, "Interlaminar shear"},
    };
    for (const Case& c : cases) {
        char cell[FAILURE_MODE_TEXT_SIZE];
        std::memset(cell, 'x', sizeof cell);
        CopyModeBitsText(cell, c.bits);
        ASSERT_NE(std::memchr(cell, '\0', sizeof cell), nullptr) << std::hex << c.bits;
        EXPECT_EQ(std::string(cell), c.text.substr(0, FAILURE_MODE_TEXT_SIZE - 1)) << std::hex << c.bits;
    }
}

// ---------------------------------------------------------------------------
// Puck parameters
// ---------------------------------------------------------------------------

class PuckParameterTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        for (int var : {VRG_pTIIc_c, VRG_pTIIt_c, VRG_pTTc_c, VRG_pTTt_c, VRG_p_s_c, VRG_p_M_c, VRG_pTIIc_g,
                        VRG_pTIIt_g, VRG_pTTc_g, VRG_pTTt_g, VRG_p_s_g, VRG_p_M_g})
            SetItemDoubleVar(0.0, var, options);
        savedState = activeFailureState;
        activeFailureState = &state;
        state.ply = MakePly("P");
    }

    void TearDown() override
    {
        activeFailureState = savedState;
        LaminateTest::TearDown();
    }

    std::vector<double> Parameters()
    {
        SetPuckParameters();
        return {std::begin(state.puckParams), std::end(state.puckParams)};
    }

    Handle options = nullptr;
    FailureEvalState state{};
    FailureEvalState* savedState = nullptr;
};

TEST_F(PuckParameterTest, UnsetParametersTakeTheDefaultsOfTheFibreKind)
{
    EXPECT_EQ(Parameters(), (std::vector<double>{0.25, 0.3, 0.225, 0.225, 0.5, 0.5})) << "glass";
    SetItemStringVar(VRP_Keys, state.ply, "T300 CARBON/epoxy");
    EXPECT_EQ(Parameters(), (std::vector<double>{0.3, 0.35, 0.275, 0.275, 0.5, 0.5})) << "carbon by its keys";
    SetItemStringVar(VRP_Keys, state.ply, "prepreg");
    SetItemStringVar(VRP_Comment, state.ply, "a carbon fibre ply");
    EXPECT_EQ(Parameters()[0], 0.3) << "carbon by its comment";
}

TEST_F(PuckParameterTest, SetValuesAreKeptAndMarkersReplaced)
{
    SetItemDoubleVar(0.31, VRG_pTIIc_g, options);
    SetItemDoubleVar(DBL_MAX, VRG_pTIIt_g, options);
    SetItemDoubleVar(0.6, VRG_p_M_g, options);
    EXPECT_EQ(Parameters(), (std::vector<double>{0.31, 0.3, 0.225, 0.225, 0.5, 0.6}));
}

TEST_F(PuckParameterTest, AMissingTensionParameterTakesTheCompressionValue)
{
    SetItemStringVar(VRP_Keys, state.ply, "carbon");
    SetItemDoubleVar(0.25, VRG_pTTc_c, options);
    std::vector<double> p = Parameters();
    EXPECT_EQ(p[2], 0.25);
    EXPECT_EQ(p[3], 0.25);
    EXPECT_EQ(GetItemDoubleVar(VRG_pTTt_c, options), 0.25) << "the setting itself changes";
    EXPECT_EQ(GetItemDoubleVar(VRG_pTTt_g, options), 0.0) << "the glass setting stays";
}

// ---------------------------------------------------------------------------
// The point bookkeeping of a layer
// ---------------------------------------------------------------------------

class PointStoreTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedState = activeFailureState;
        savedKindCount = resultKindCount;
        activeFailureState = &state;
        resultKindCount = 3;
        result = AllocItem(IT_LAYRESRF);
        state.layerRFResults = CreateArray(1, SK_HND_TBL);
        SetHandleArrayElem(0, state.layerRFResults, result);
        state.layerMinRF = minima;
        state.criticalPoint = points;
        state.layerCount = 1;
        state.resultKind = 2;
    }

    void TearDown() override
    {
        DeleteArray(&state.layerRFResults);
        FreeItem(result);
        activeFailureState = savedState;
        resultKindCount = savedKindCount;
        LaminateTest::TearDown();
    }

    void Store(int point, double rf)
    {
        state.point = point;
        state.kindValue[2] = rf;
        StorePointRF();
    }

    double Minimum() const { return GetItemDoubleVar(VRY_RF, result); }

    Handle result = nullptr;
    double rows[3][1] = {{DBL_MAX}, {DBL_MAX}, {DBL_MAX}};
    double* minima[3] = {rows[0], rows[1], rows[2]};
    int pointRows[3][1] = {{0}, {0}, {0}};
    int* points[3] = {pointRows[0], pointRows[1], pointRows[2]};
    FailureEvalState state{};
    FailureEvalState* savedState = nullptr;
    int savedKindCount = 0;
};

TEST_F(PointStoreTest, AnEqualOrMoreCriticalPointBecomesTheLayerMinimum)
{
    Store(EVAL_POINT_TOP, 2.0);
    EXPECT_EQ(Minimum(), 2.0);
    EXPECT_EQ(points[2][0], EVAL_POINT_TOP);
    Store(EVAL_POINT_BOTTOM, 2.0);
    EXPECT_EQ(points[2][0], EVAL_POINT_BOTTOM) << "an equal value moves the critical point";
    Store(EVAL_POINT_MIDDLE, 3.0);
    EXPECT_EQ(points[2][0], EVAL_POINT_BOTTOM) << "a larger value does not";
    Store(EVAL_POINT_MIDDLE, DBL_INF);
    Store(EVAL_POINT_MIDDLE, DBL_MAX);
    EXPECT_EQ(Minimum(), 2.0) << "infinite and undefined never win";
    Store(EVAL_POINT_TOP, RF_CRIT);
    EXPECT_EQ(Minimum(), RF_CRIT);
    EXPECT_EQ(rows[2][0], RF_CRIT);
    Store(EVAL_POINT_BOTTOM, 0.5);
    EXPECT_EQ(Minimum(), RF_CRIT) << "a critical minimum stays";
    EXPECT_EQ(points[2][0], EVAL_POINT_TOP);

    // Each point keeps its own triple.
    EXPECT_EQ(GetItemDoubleVar(VRY_RFb, result), 0.5);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRY_MSb, result), -0.5);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRY_invRFb, result), 2.0);
    EXPECT_EQ(GetItemDoubleVar(VRY_RFm, result), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRY_RF_v, result), DBL_MAX) << "other kinds untouched";
}

// ---------------------------------------------------------------------------
// What the evaluation reads about a layer
// ---------------------------------------------------------------------------

class LayerDataTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedState = activeFailureState;
        savedKindCount = resultKindCount;
        activeFailureState = &state;
        resultKindCount = 5;
        state.laminate = MakeLaminate();
        state.layerCount = 3;
        state.ilssByTop = CreateArray(3, SK_DBL_TBL);
        state.ilssByBottom = CreateArray(3, SK_DBL_TBL);
        state.firstFailureStrengths = CreateArray(3, SK_HND_TBL);
        state.fosVariable = 1.5;
        state.fosConstant = 1.2;
        state.ply = MakePly("P");
        SetCurrentItem(state.ply);
        strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 1, strength);
        for (int i = 0; i < 3; ++i)
            SetHandleArrayElem(i, state.firstFailureStrengths, strength);
    }

    void TearDown() override
    {
        for (Array** list : {&state.ilssByTop, &state.ilssByBottom, &state.firstFailureStrengths})
            DeleteArray(list);
        FreeItem(lamResult);
        activeFailureState = savedState;
        resultKindCount = savedKindCount;
        LaminateTest::TearDown();
    }

    void AddInterface(double ilss, int top, int bottom)
    {
        Handle item = AllocItem(IT_PLYINTERFACE);
        AppendChildItem(state.laminate, item);
        SetItemDoubleVar(ilss, VRPI_ILSS, item);
        SetItemIntVar(VRPI_TopLayerIndex, top, item);
        SetItemIntVar(VRPI_BottomLayerIndex, bottom, item);
    }

    FailureEvalState state{};
    FailureEvalState* savedState = nullptr;
    int savedKindCount = 0;
    Handle strength = nullptr;
    Handle lamResult = nullptr;
};

TEST_F(LayerDataTest, InterfaceStrengthsGoToTheLayersAboveAndBelow)
{
    AddInterface(50e6, 0, 1);
    AddInterface(0.0, 1, 2);      // no strength
    AddInterface(DBL_MAX, 1, 2);  // undefined
    AddInterface(40e6, 1, 5);     // a layer the laminate does not have
    AddInterface(30e6, -1, 0);
    InitIlssLists(&state);
    EXPECT_EQ(state.hasILSS, 1);
    const double top[3] = {50e6, 0.0, 0.0};
    const double bottom[3] = {0.0, 50e6, 0.0};
    ASSERT_EQ(state.ilssByTop->count, 3);
    ASSERT_EQ(state.ilssByBottom->count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetDoubleArrayElem(state.ilssByTop, i), top[i]) << i;
        EXPECT_EQ(GetDoubleArrayElem(state.ilssByBottom, i), bottom[i]) << i;
    }

    // The allowables of layer 1: the interface above it is the one whose
    // bottom layer it is.
    SetItemDoubleVar(1500e6, VRS_s1t, strength);
    SetItemDoubleVar(DBL_MAX, VRS_s5, strength);
    SetItemDoubleVar(50e6, VRS_s4, strength);
    SetItemDoubleVar(0.012, VRS_e1t, strength);
    state.layerIndex = 1;
    ASSERT_EQ(ReadLayerAllowables(&state, 1), 1);
    EXPECT_EQ(state.strengths[0], 1500e6);
    EXPECT_EQ(state.strengths[5], 0.0) << "undefined s5 reads as 0";
    EXPECT_EQ(state.strengths[6], 50e6);
    EXPECT_EQ(state.strengths[7], 50e6);
    EXPECT_EQ(state.strengths[8], 0.0);
    EXPECT_EQ(state.strainAllowables[0], 0.012);
    EXPECT_EQ(ReadLayerAllowables(&state, 0), 0) << "no strength item in use";

    DeleteChildItems(state.laminate, IT_PLYINTERFACE);
    InitIlssLists(&state);
    EXPECT_EQ(state.hasILSS, 0);
    EXPECT_EQ(GetDoubleArrayElem(state.ilssByTop, 0), 0.0);
}

// A walk that finds a laminate without ply interfaces is not walked again
// while no ply interface may have changed: each way an interface comes under
// the laminate afterwards is found, as a laminate walked for the first time
// finds it.
TEST_F(LayerDataTest, AnInterfaceThatComesUnderALaminateFoundWithoutOneIsFound)
{
    enum class Way { Appended, InsertedFirst, MovedFromAnotherLaminate, Copied };
    const std::pair<Way, const char*> ways[] = {{Way::Appended, "appended"},
                                                {Way::InsertedFirst, "inserted before the first child"},
                                                {Way::MovedFromAnotherLaminate, "moved from another laminate"},
                                                {Way::Copied, "a copy of another laminate's appended"}};
    Handle other = MakeLaminate("M");
    for (const auto& [way, what] : ways) {
        DeleteChildItems(state.laminate, IT_PLYINTERFACE);
        DeleteChildItems(other, IT_PLYINTERFACE);
        // Layers before and after, so that an interface has a place among
        // other children.
        if (FirstChild(state.laminate) == nullptr)
            for (int k = 0; k < 3; ++k)
                AppendChildItem(state.laminate, AllocItem(IT_LAYER));
        // Found without interfaces, twice (the second time as kept).
        for (int run = 0; run < 2; ++run) {
            InitIlssLists(&state);
            EXPECT_EQ(state.hasILSS, 0) << what;
        }
        Handle item = AllocItem(IT_PLYINTERFACE);
        SetItemDoubleVar(50e6, VRPI_ILSS, item);
        SetItemIntVar(VRPI_TopLayerIndex, 1, item);
        SetItemIntVar(VRPI_BottomLayerIndex, 2, item);
        switch (way) {
        case Way::Appended: AppendChildItem(state.laminate, item); break;
        case Way::InsertedFirst: InsertChildItem(state.laminate, item, FirstChild(state.laminate)); break;
        case Way::MovedFromAnotherLaminate:
            AppendChildItem(other, item);
            InitIlssLists(&state);
            EXPECT_EQ(state.hasILSS, 0) << what;
            UnlinkChildItem(item);
            AppendChildItem(state.laminate, item);
            break;
        case Way::Copied:
            AppendChildItem(other, item);
            InitIlssLists(&state);
            AppendChildItem(state.laminate, CopyItem(item));
            break;
        }
        InitIlssLists(&state);
        EXPECT_EQ(state.hasILSS, 1) << what;
        EXPECT_EQ(GetDoubleArrayElem(state.ilssByTop, 1), 50e6) << what;
        EXPECT_EQ(GetDoubleArrayElem(state.ilssByBottom, 2), 50e6) << what;
        EXPECT_EQ(GetDoubleArrayElem(state.ilssByTop, 2), 0.0) << what;
    }
}

TEST_F(LayerDataTest, AMissingStrengthOrFailureStrainFollowsFromTheOther)
{
    // E1 = 181 GPa, E2 = 10.3 GPa, G12 = 7.17 GPa (the fixture's ply).
    SetItemDoubleVar(1500e6, VRS_s1t, strength);   // e1t from it
    SetItemDoubleVar(0.01, VRS_e1c, strength);     // s1c from it
    SetItemDoubleVar(40e6, VRS_s2t, strength);     // both given
    SetItemDoubleVar(0.5, VRS_e2t, strength);
    SetItemDoubleVar(0.02, VRS_e6, strength);      // s6 from it; s2c, e2c both missing
    SetItemDoubleVar(DBL_MAX, VRS_s5, strength);
    SetItemDoubleVar(25e6, VRS_s4, strength);
    state.layerIndex = 2;
    LoadLayerStrengths(CRIT_MAX_STRESS);
    EXPECT_DOUBLE_EQ(state.strengths[0], 1500e6);
    EXPECT_DOUBLE_EQ(state.strainAllowables[0], 1500e6 / 181e9);
    EXPECT_DOUBLE_EQ(state.strengths[1], 0.01 * 181e9);
    EXPECT_DOUBLE_EQ(state.strengths[2], 40e6);
    EXPECT_DOUBLE_EQ(state.strainAllowables[2], 0.5) << "a given pair stays as it is";
    EXPECT_EQ(state.strengths[3], DBL_MAX);
    EXPECT_EQ(state.strainAllowables[3], DBL_MAX);
    EXPECT_DOUBLE_EQ(state.strengths[4], 0.02 * 7.17e9);
    EXPECT_EQ(state.strengths[5], 0.0);
    EXPECT_EQ(state.strengths[6], 25e6);

    state.strengths[0] = -1.0;
    LoadLayerStrengths(CRIT_NONE);
    EXPECT_EQ(state.strengths[0], -1.0) << "None reads nothing";
}

TEST_F(LayerDataTest, AllowablesAreReadOncePerItemAndCompletedPerPly)
{
    // A state with allowables tables: layers 0 and 2 share the strength item,
    // layer 2 with a ply of another E1.
    std::vector<LayerAllowables> tables(3);
    for (LayerAllowables& entry : tables)
        entry.sets[0].item = entry.sets[1].item = nullptr;
    state.allowables = tables.data();
    state.layerTableRoom = 3;
    Handle plyP = state.ply;
    Handle plyQ = MakePly("Q");
    SetItemDoubleVar(100e9, VRP_E_1, plyQ);
    SetItemDoubleVar(1500e6, VRS_s1t, strength);

    state.layerIndex = 0;
    LoadLayerStrengths(CRIT_MAX_STRAIN);
    EXPECT_DOUBLE_EQ(state.strainAllowables[0], 1500e6 / 181e9);
    state.layerIndex = 2;
    state.ply = plyQ;
    LoadLayerStrengths(CRIT_MAX_STRAIN);
    EXPECT_DOUBLE_EQ(state.strainAllowables[0], 1500e6 / 100e9) << "completed again for another ply";
    EXPECT_EQ(tables[0].sets[1].item, strength);
    EXPECT_EQ(tables[1].sets[1].item, nullptr) << "an item read once";

    state.layerIndex = 0;
    state.ply = plyP;
    LoadLayerStrengths(CRIT_MAX_STRAIN);
    EXPECT_DOUBLE_EQ(state.strainAllowables[0], 1500e6 / 181e9);
    EXPECT_EQ(GetCurrentItem(IT_STRESS), strength);
    state.allowables = nullptr;
    state.layerTableRoom = 0;
}

TEST_F(LayerDataTest, LoadPartMultipliersOfEachKind)
{
    lamResult = AllocItem(IT_LAMRESRF);
    state.lamResult = lamResult;
    const double fv = 1.5, fc = 1.2, d = 2.0;
    struct Case {
        int kind;
        double d;
        double Kc, Kv;
    } cases[] = {
        {0, d, 0.0, d * fv},       {1, d, d * fc, 0.0},     {2, d, fc, d * fv},
        {3, d, d * fc, fv},        {4, d, d * fc, d * fv},
        {2, DBL_MAX, 0.0, 0.0},    {4, DBL_INF, 0.0, 0.0},
        {0, RF_CRIT, 0.0, 0.0},    {1, RF_CRIT, 0.0, 0.0},  {4, RF_CRIT, 0.0, 0.0},
        // d = 0: the laminate reserve factor of the kind, here VRL_RF_r = 3.
        {4, 0.0, 3.0 * fc, 3.0 * fv},
        // A critical kind 2 (VRL_RF critical) takes the constant load at its
        // own failure, VRL_RF_c = 0.8; kind 3 (VRL_RF_vc critical) the
        // variable load at VRL_RF_v, critical too, so at 1.
        {2, RF_CRIT, 0.8 * fc, 0.0}, {3, RF_CRIT, 0.0, 1.0 * fv},
        {2, 0.0, 0.8 * fc, 0.0},
    };
    SetItemDoubleVar(3.0, VRL_RF_r, lamResult);
    SetItemDoubleVar(RF_CRIT, VRL_RF, lamResult);
    SetItemDoubleVar(0.8, VRL_RF_c, lamResult);
    SetItemDoubleVar(RF_CRIT, VRL_RF_vc, lamResult);
    SetItemDoubleVar(RF_CRIT, VRL_RF_v, lamResult);
    for (const Case& c : cases) {
        state.resultKind = c.kind;
        double Kc = -1.0, Kv = -1.0;
        ResultKindLoadFactors(&state, c.d, &Kc, &Kv);
        EXPECT_DOUBLE_EQ(Kc, c.Kc) << c.kind << " " << c.d;
        EXPECT_DOUBLE_EQ(Kv, c.Kv) << c.kind << " " << c.d;
    }
}

// ---------------------------------------------------------------------------
// Whole first-ply failure runs
// ---------------------------------------------------------------------------

// First-failure strengths of the carbon/epoxy ply (Kaw, Mechanics of
// Composite Materials, table 2.1, T300/5208), and an out-of-plane shear
// strength.
constexpr double Xt = 1500e6, Xc = 1500e6, Yt = 40e6, Yc = 246e6, S12 = 68e6, S13 = 60e6;

// Every (layer, point, kind) the test criterion was called at.
struct Call {
    int layer, point, kind;
};
std::vector<Call> Calls;

// A direct test criterion on the transverse stress alone: sigma2 = l A + B
// reaches Yt (or -Yc) at l = (Yt - B) / A; critical when that is not
// positive. Reports without a mode text, so the mode is named generically.
void TransverseStressRF(FailureEvalState* state)
{
    Calls.push_back({state->layerIndex, state->point, state->resultKind});
    double A = state->stressScaled[1], B = state->stressFixed[1];
    double rf = DBL_INF;
    if (A > 0.0)
        rf = (state->strengths[2] - B) / A;
    else if (A < 0.0)
        rf = (-state->strengths[3] - B) / A;
    if (rf <= 0.0)
        rf = RF_CRIT;
    SetFailureFuncValue(nullptr, 0, rf);
}

// The at-load function of a test out-of-plane shear criterion: the
// resultant trial shear stress over S13.
void ShearResultantIndex(FailureEvalState* state)
{
    state->kindValue[state->resultKind] = std::hypot(trialStress[3], trialStress[4]) / state->strengths[5];
}

class FirstPlyFailureTest : public ResponseTest {
protected:
    void SetUp() override
    {
        ResponseTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        SetPlainFailureOptions(options, CRIT_MAX_STRESS);
        MakeUnidirectionalPly(ply);
        AddStrengthSets(ply, {{VRS_s1t, Xt}, {VRS_s1c, Xc}, {VRS_s2t, Yt}, {VRS_s2c, Yc}, {VRS_s6, S12}, {VRS_s5, S13}});
        Build(hand);
        Calls.clear();
    }

    // The transverse stress of a 90 degree layer of the laminate per unit
    // force Nx, by classical laminate theory written out in the fixture.
    double Sigma2PerNx() const
    {
        std::array<double, 6> deformation = hand.Deformation({1.0, 0, 0, 0, 0, 0});
        std::array<double, 3> strain = {deformation[0], deformation[1], deformation[2]};
        return PlyStress(hand.ply, StrainToPlyAxes(strain, 90))[1];
    }

    // The layer failure result of stack layer k for the loading at angle 0.
    Handle LayerFailureResult(int k) const { return LayerFailureResultAt(Stack(laminate)[k], loading, 0.0); }

    void Run()
    {
        InstalledCriterion criterion(CRIT_MAX_STRESS, TransverseStressRF, nullptr);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        EXPECT_EQ(LamCalcFPF(0.0), 1);
    }

    HandLaminate hand{{0, 90, 90, 0}};
    Handle options = nullptr;
};

// The variables of one kind: layer minimum and (RF, MS, 1/RF) at top,
// middle, bottom.
struct KindVars {
    int layer;
    int rf[3], ms[3], invRf[3];
};
constexpr KindVars Kinds[5] = {
    {VRY_RF_v, {VRY_RF_vt, VRY_RF_vm, VRY_RF_vb}, {VRY_MS_vt, VRY_MS_vm, VRY_MS_vb}, {VRY_invRF_vt, VRY_invRF_vm, VRY_invRF_vb}},
    {VRY_RF_c, {VRY_RF_ct, VRY_RF_cm, VRY_RF_cb}, {VRY_MS_ct, VRY_MS_cm, VRY_MS_cb}, {VRY_invRF_ct, VRY_invRF_cm, VRY_invRF_cb}},
    {VRY_RF, {VRY_RFt, VRY_RFm, VRY_RFb}, {VRY_MSt, VRY_MSm, VRY_MSb}, {VRY_invRFt, VRY_invRFm, VRY_invRFb}},
    {VRY_RF_vc, {VRY_RF_vct, VRY_RF_vcm, VRY_RF_vcb}, {VRY_MS_vct, VRY_MS_vcm, VRY_MS_vcb}, {VRY_invRF_vct, VRY_invRF_vcm, VRY_invRF_vcb}},
    {VRY_RF_r, {VRY_RF_rt, VRY_RF_rm, VRY_RF_rb}, {VRY_MS_rt, VRY_MS_rm, VRY_MS_rb}, {VRY_invRF_rt, VRY_invRF_rm, VRY_invRF_rb}},
};

TEST_F(FirstPlyFailureTest, EachResultKindScalesItsLoadPartsByTheirFactorsOfSafety)
{
    const double Nv = 100e3, Nc = 50e3, FoSv = 1.5, FoSc = 1.2;
    SetItemDoubleVar(Nv, VRD_f1, variablePart);
    SetItemDoubleVar(Nc, VRD_f1, constantPart);
    SetItemDoubleVar(FoSv, VRG_FoSv, options);
    SetItemDoubleVar(FoSc, VRG_FoSc, options);
    Run();

    // sigma2 of the 90 degree layers is uniform through the thickness of
    // the symmetric laminate: s per unit force, times each part.
    double s = Sigma2PerNx();
    double v = FoSv * s * Nv, c = FoSc * s * Nc;
    const double expected[5] = {Yt / v, Yt / c, (Yt - c) / v, (Yt - v) / c, Yt / (v + c)};
    ASSERT_EQ(resultKindCount, 5);
    Handle result = LayerFailureResult(1);
    ASSERT_NE(result, nullptr);
    for (int k = 0; k < 5; ++k) {
        double rf = expected[k];
        for (int p : {0, 2}) {
            ExpectRelative(GetItemDoubleVar(Kinds[k].rf[p], result), rf, 1e-6, 0.0, "RF kind " + std::to_string(k));
            ExpectRelative(GetItemDoubleVar(Kinds[k].ms[p], result), rf - 1.0, 1e-6, 1.0, "MS kind " + std::to_string(k));
            ExpectRelative(GetItemDoubleVar(Kinds[k].invRf[p], result), 1.0 / rf, 1e-6, 0.0,
                           "1/RF kind " + std::to_string(k));
        }
        ExpectRelative(GetItemDoubleVar(Kinds[k].layer, result), rf, 1e-6, 0.0, "minimum kind " + std::to_string(k));
        EXPECT_EQ(GetItemDoubleVar(Kinds[k].rf[1], result), DBL_MAX) << "no middle point by default";
    }
    EXPECT_STREQ(GetItemStringVar(VRY_FailureMode_v, result), "Matrix tension");
}

// A ply whose environment set selects a strength set is judged by that set's
// allowables, not by its strength items' own storage, in every run: the
// set's transverse strength changed between runs gives the RF it alone gives.
TEST_F(FirstPlyFailureTest, TheStrengthSetThePlySelectsGivesTheAllowables)
{
    // The ply's constants move with it into the environment set it selects.
    const int constants[] = {VRP_E_1,     VRP_E_2,     VRP_E_3,     VRP_G_12,    VRP_G_23,     VRP_G_31,
                             VRP_nu_12,   VRP_nu_13,   VRP_nu_23,   VRP_alpha_1, VRP_alpha_2,  VRP_alpha_3,
                             VRP_beta_1,  VRP_beta_2,  VRP_beta_3,  VRP_lambda_1, VRP_lambda_2, VRP_lambda_3};
    double values[std::size(constants)];
    for (size_t j = 0; j < std::size(constants); ++j)
        values[j] = GetItemDoubleVar(constants[j], ply);
    std::vector<Handle> strengths;
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next)
        if (child->type == IT_STRESS)
            strengths.push_back(child);
    ASSERT_EQ(strengths.size(), 2u);
    SetItemDoubleVar(80.0, VRP_Env_Temp, ply);
    SetItemDoubleVar(0.01, VRP_Env_Moist, ply);
    Handle hot = AddPlyEnvironment(ply, 80.0, 0.01, "Hot");
    SetItemStringVar(VRPV_StrengthSetName, hot, "Hot");
    for (size_t j = 0; j < std::size(constants); ++j)
        SetItemDoubleVar(values[j], constants[j], ply);
    for (int type : {1, 0})
        AddStrengthSet(hot, "Hot", type);
    const double Nv = 100e3;
    SetItemDoubleVar(Nv, VRD_f1, variablePart);
    for (double yt : {0.5 * Yt, 0.25 * Yt}) {
        for (Handle strength : strengths)
            for (auto [var, value] : {VarValue{VRS_s1t, Xt}, {VRS_s1c, Xc}, {VRS_s2t, yt}, {VRS_s2c, Yc},
                                      {VRS_s6, S12}, {VRS_s5, S13}})
                SetItemDoubleVar(value, var, strength);
        for (Handle strength : strengths)
            ASSERT_EQ(GetItemDoubleVarDirect(VRS_s2t, strength), Yt) << "the items' own storage keeps its value";
        Run();
        Handle result = LayerFailureResult(1);
        ASSERT_NE(result, nullptr);
        ExpectRelative(GetItemDoubleVar(VRY_RF_v, result), yt / (Sigma2PerNx() * Nv), 1e-6, 0.0,
                       "RF at transverse strength " + std::to_string(yt));
    }
}

TEST_F(FirstPlyFailureTest, ALoadingWithoutConstantPartHasThreeKindsAndNoConstantResults)
{
    const double Nv = 100e3;
    SetItemDoubleVar(Nv, VRD_f1, variablePart);
    SetItemDoubleVar(1.5, VRG_FoSv, options);
    SetCurrentItem(laminate);
    LamLoadCalcMechanical(0.0); // a response of the variable mechanical load alone
    Run();

    EXPECT_EQ(resultKindCount, 3);
    for (const Call& call : Calls)
        EXPECT_LT(call.kind, 3);
    Handle result = LayerFailureResult(1);
    ASSERT_NE(result, nullptr);
    double rf = Yt / (1.5 * Sigma2PerNx() * Nv);
    for (int p : {0, 2}) {
        ExpectRelative(GetItemDoubleVar(Kinds[0].rf[p], result), rf, 1e-6, 0.0, "kind 0");
        EXPECT_EQ(GetItemDoubleVar(Kinds[2].rf[p], result), GetItemDoubleVar(Kinds[0].rf[p], result));
        EXPECT_EQ(GetItemDoubleVar(Kinds[1].rf[p], result), DBL_MAX) << "_c undefined";
        EXPECT_EQ(GetItemDoubleVar(Kinds[1].ms[p], result), DBL_MAX);
        EXPECT_EQ(GetItemDoubleVar(Kinds[1].invRf[p], result), DBL_MAX);
        EXPECT_EQ(GetItemDoubleVar(Kinds[3].rf[p], result), DBL_MAX) << "no kind 3";
    }
    EXPECT_EQ(GetItemDoubleVar(VRY_RF_c, result), DBL_MAX);
}

TEST_F(FirstPlyFailureTest, AnUnloadedLaminateIsInfiniteEverywhere)
{
    Run();
    EXPECT_TRUE(Calls.empty()) << "no point is loaded enough to evaluate";
    for (int i = 0; i < 4; ++i) {
        Handle result = LayerFailureResult(i);
        ASSERT_NE(result, nullptr) << i;
        for (const KindVars& kind : Kinds) {
            for (int p : {0, 2}) {
                EXPECT_EQ(GetItemDoubleVar(kind.rf[p], result), DBL_INF) << i;
                EXPECT_EQ(GetItemDoubleVar(kind.ms[p], result), DBL_INF) << i;
                EXPECT_EQ(GetItemDoubleVar(kind.invRf[p], result), 0.0) << i;
            }
            EXPECT_EQ(GetItemDoubleVar(kind.layer, result), DBL_INF) << i;
        }
    }
}

TEST_F(FirstPlyFailureTest, TheMidPlaneOptionWritesOnlyTheMiddlePoint)
{
    const double Nv = 100e3;
    SetItemDoubleVar(Nv, VRD_f1, variablePart);
    Run();
    Handle result = LayerFailureResult(1);
    ASSERT_NE(result, nullptr);
    // Values an earlier evaluation left: they must neither be overwritten
    // nor hide the new minimum.
    for (int var : {VRY_RFt, VRY_RFb, VRY_RF})
        SetItemDoubleVar(0.25, var, result);

    SetItemIntVar(VRG_StressPlaneM, 1, options);
    Calls.clear();
    Run();

    for (const Call& call : Calls)
        EXPECT_EQ(call.point, EVAL_POINT_MIDDLE);
    double rf = Yt / (Sigma2PerNx() * Nv);
    ExpectRelative(GetItemDoubleVar(VRY_RFm, result), rf, 1e-6, 0.0, "middle");
    ExpectRelative(GetItemDoubleVar(VRY_RF, result), rf, 1e-6, 0.0, "minimum");
    EXPECT_EQ(GetItemDoubleVar(VRY_RFt, result), 0.25);
    EXPECT_EQ(GetItemDoubleVar(VRY_RFb, result), 0.25);
}

TEST_F(FirstPlyFailureTest, AConstantLoadThatFailsAloneMakesTheUnloadedCombinedKindCritical)
{
    // The constant load alone exceeds Yt in the 90 degree layers; the
    // variable load is 0.
    const double Nc = 1.5 * Yt / Sigma2PerNx();
    SetItemDoubleVar(Nc, VRD_f1, constantPart);
    Run();
    Handle result = LayerFailureResult(1);
    ASSERT_NE(result, nullptr);
    ExpectRelative(GetItemDoubleVar(VRY_RF_c, result), 1.0 / 1.5, 1e-6, 0.0, "constant alone");
    EXPECT_EQ(GetItemDoubleVar(VRY_RF_v, result), DBL_INF);
    EXPECT_EQ(GetItemDoubleVar(VRY_RFt, result), RF_CRIT);
    EXPECT_EQ(GetItemDoubleVar(VRY_MSt, result), RF_CRIT);
    EXPECT_EQ(GetItemDoubleVar(VRY_RF, result), RF_CRIT);
}

TEST_F(FirstPlyFailureTest, OutOfPlaneShearIsEvaluatedAtElevenStations)
{
    SetItemIntVar(VRG_FFuncNUD, CRIT_OOP_SHEAR_MAX, options);
    SetItemDoubleVar(100e3, VRD_f1, variablePart);
    SetCurrentItem(laminate);
    LamLoadCalc(0.0);
    // A parabolic tau31 through layer 1: 10 MPa in the middle, 0 at the
    // faces.
    constexpr double tau0 = 10e6;
    auto tau = [](int s) { return tau0 * s * (10 - s) / 25.0; };
    Handle variable = LayerItem(1, LLR_VAR_ACT);
    ASSERT_NE(variable, nullptr);
    for (int s = 0; s < SHEAR_STATION_COUNT; ++s)
        SetItemDoubleTblVar(s, tau(s), VRY_sig_31, variable);

    {
        InstalledCriterion criterion(CRIT_OOP_SHEAR_MAX, EvalCriterionByLoadSearch, ShearResultantIndex);
        SetCurrentItem(loading);
        LamCalcFPF(0.0);
    }

    Handle result = LayerFailureResult(1);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(GetItemTblCount(VRY_RF_oops, result), SHEAR_STATION_COUNT);
    for (int s = 0; s < SHEAR_STATION_COUNT; ++s) {
        double rf = GetItemDoubleTblVar(VRY_RF_oops, result, s);
        double ms = GetItemDoubleTblVar(VRY_MS_oops, result, s);
        if (tau(s) == 0.0) {
            EXPECT_EQ(rf, DBL_INF) << s;
            EXPECT_EQ(GetItemDoubleTblVar(VRY_invRF_oops, result, s), 0.0) << s;
        } else {
            ExpectRelative(rf, S13 / tau(s), 5e-6, 0.0, "station " + std::to_string(s));
            ExpectRelative(ms, S13 / tau(s) - 1.0, 5e-6, 1.0, "station " + std::to_string(s));
        }
        EXPECT_EQ(GetItemDoubleTblVar(VRY_RF_oops_v, result, s), rf) << "FoS^v 1: kind 0 the same";
    }
    EXPECT_EQ(GetItemDoubleVar(VRY_RFt, result), DBL_INF) << "station 0";
    EXPECT_EQ(GetItemDoubleVar(VRY_RFm, result), GetItemDoubleTblVar(VRY_RF_oops, result, 5));
    EXPECT_EQ(GetItemDoubleVar(VRY_RFb, result), DBL_INF) << "station 10";
    ExpectRelative(GetItemDoubleVar(VRY_RF, result), S13 / tau0, 5e-6, 0.0, "layer minimum");
    EXPECT_STREQ(GetItemStringVar(VRY_FailureMode, result), "cs");
}

TEST_F(FirstPlyFailureTest, ALayerWithoutFirstFailureStrengthsStopsTheEvaluation)
{
    SetItemDoubleVar(100e3, VRD_f1, variablePart);
    for (Handle strength : ChildrenOf(ply, IT_STRESS))
        if (GetItemIntVar(strength, VRS_Type) == 1)
            DeleteStoreItem(strength);
    Run();
    EXPECT_TRUE(Calls.empty());
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr) << "the load response is computed";
    EXPECT_TRUE(ChildrenOf(response, IT_LAMRESRF).empty()) << "no laminate failure result";
    EXPECT_EQ(FirstPlyFailureState.layers, nullptr) << "the state is released";
    EXPECT_EQ(FirstPlyFailureState.layerMinRF, nullptr);
    Run(); // and can be claimed again
}

// What the scripted criterion reports at the top and at the bottom point: a
// mode text with the value (fixed mode), or the value alone, to have the mode
// named.
struct PointReport {
    const char* text;
    double rf;
};
PointReport TopReport, BottomReport;

void ScriptedReports(FailureEvalState* state)
{
    const PointReport& report = state->point == EVAL_POINT_TOP ? TopReport : BottomReport;
    SetFailureFuncValue(report.text, report.text != nullptr ? 1 : 0, report.rf);
}

TEST_F(FirstPlyFailureTest, TheLastReportOfALayerDecidesItsModeText)
{
    // The 90 degree layers under Nx fail in matrix tension at both points.
    SetItemDoubleVar(100e3, VRD_f1, variablePart);
    struct Case {
        PointReport top, bottom;
        const char* mode;
    } cases[] = {
        {{nullptr, 2.0}, {nullptr, 1.5}, "Matrix tension"},
        {{nullptr, 1.5}, {nullptr, 2.0}, "Matrix tension"},
        {{"top text", 2.0}, {nullptr, 1.5}, "Matrix tension"},
        {{nullptr, 1.5}, {"bottom text", 2.0}, "bottom text"},
        {{"top text", 1.5}, {nullptr, 2.0}, "top text"},
    };
    InstalledCriterion criterion(CRIT_MAX_STRESS, ScriptedReports, nullptr);
    for (const Case& c : cases) {
        TopReport = c.top;
        BottomReport = c.bottom;
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        LamCalcFPF(0.0);
        Handle result = LayerFailureResult(1);
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(GetItemStringVar(VRY_FailureMode_v, result), c.mode)
            << (c.top.text != nullptr ? c.top.text : "-") << " " << c.top.rf << ", "
            << (c.bottom.text != nullptr ? c.bottom.text : "-") << " " << c.bottom.rf;
        EXPECT_EQ(GetItemDoubleVar(VRY_RF_v, result), std::min(c.top.rf, c.bottom.rf));
    }
}

TEST_F(FirstPlyFailureTest, ModeTextsAndPlyModuliAreReadAfreshByEachEvaluation)
{
    SetItemDoubleVar(100e3, VRD_f1, variablePart);
    std::optional<std::string> savedText = TxiTexts[TXI_FMODE_TENS_2].text;
    for (const char* text : {"Matrix tension", "Transverse tension"}) {
        TxiTexts[TXI_FMODE_TENS_2].text = text;
        Run();
        EXPECT_STREQ(GetItemStringVar(VRY_FailureMode_v, LayerFailureResult(1)), text);
    }
    TxiTexts[TXI_FMODE_TENS_2].text = savedText;

    // Yt follows from the failure strain and E2.
    const double e2t = 0.004;
    Handle strength = nullptr;
    for (Handle item : ChildrenOf(ply, IT_STRESS))
        if (GetItemIntVar(item, VRS_Type) == 1)
            strength = item;
    ASSERT_NE(strength, nullptr);
    SetItemDoubleVar(DBL_MAX, VRS_s2t, strength);
    SetItemDoubleVar(e2t, VRS_e2t, strength);
    double E2 = GetItemDoubleVar(VRP_E_2, ply);
    for (double factor : {1.0, 1.25}) {
        SetItemDoubleVar(factor * E2, VRP_E_2, ply);
        Run();
        double sigma2 = GetItemDoubleVar(VRY_sig_2t, LayerItem(1, LLR_VAR_ACT)) * GetItemDoubleVar(VRG_FoSv, options);
        ExpectRelative(GetItemDoubleVar(VRY_RF_v, LayerFailureResult(1)), e2t * factor * E2 / sigma2, 1e-12, 0.0,
                       "E2 times " + std::to_string(factor));
    }
}

// The Tsai-Wu reserve factor of the 0 degree layer under biaxial tension,
// by the quadratic a l^2 + b l = 1 written out (Tsai and Wu, J. Composite
// Materials 5, 1971), each evaluation with the interaction setting of its
// time: an evaluation keeps the setting while it runs, never beyond.
TEST_F(FirstPlyFailureTest, TheTsaiWuInteractionSettingIsReadAfreshByEachEvaluation)
{
    SetItemIntVar(VRG_FFuncNUD, CRIT_TSAI_WU, options);
    SetItemDoubleVar(100e3, VRD_f1, variablePart);
    SetItemDoubleVar(50e3, VRD_f2, variablePart);
    double previous = 0.0;
    for (double setting : {-0.5, 0.0, -0.5}) {
        SetItemDoubleVar(setting, VRG_Tsai_Wu_F_12, options);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        ASSERT_EQ(LamCalcFPF(0.0), 1);
        Handle response = LayerItem(0, LLR_VAR_ACT);
        const double s1 = GetItemDoubleVar(VRY_sig_1t, response), s2 = GetItemDoubleVar(VRY_sig_2t, response);
        const double s6 = GetItemDoubleVar(VRY_sig_6t, response);
        const double F12 = setting / std::sqrt(Xt * Xc * Yt * Yc);
        const double a = s1 * s1 / (Xt * Xc) + s2 * s2 / (Yt * Yc) + s6 * s6 / (S12 * S12) + 2.0 * F12 * s1 * s2;
        const double b = (1.0 / Xt - 1.0 / Xc) * s1 + (1.0 / Yt - 1.0 / Yc) * s2;
        const double expected = (-b + std::sqrt(b * b + 4.0 * a)) / (2.0 * a);
        const double rf = GetItemDoubleVar(VRY_RF_v, LayerFailureResult(0));
        ExpectRelative(rf, expected, 1e-12, 0.0, "F12* " + std::to_string(setting));
        EXPECT_GT(std::fabs(rf - previous), 1e-3 * rf) << setting;
        previous = rf;
    }
}

// The evaluate function that NamedAtOnce calls: a wrapper the point loop does
// not know, so that the layer's points go one by one through the state and
// each new layer minimum is named at once.
FailureCriterionFunc Wrapped = nullptr;

void NamedAtOnce(FailureEvalState* state)
{
    state->namingDeferred = 0;
    Wrapped(state);
}

// Every reserve factor, margin and mode text of a layer failure result, per
// kind: layer minimum and (RF, MS, 1/RF) at top and bottom.
struct KindOutcome {
    double values[7];
    std::string mode;
};

std::vector<KindOutcome> Outcomes(Handle result, int kinds)
{
    const int modes[5] = {VRY_FailureMode_v, VRY_FailureMode_c, VRY_FailureMode, VRY_FailureMode_vc, VRY_FailureMode_r};
    std::vector<KindOutcome> outcomes;
    for (int k = 0; k < kinds; ++k) {
        const KindVars& v = Kinds[k];
        outcomes.push_back({{GetItemDoubleVar(v.layer, result), GetItemDoubleVar(v.rf[0], result),
                             GetItemDoubleVar(v.ms[0], result), GetItemDoubleVar(v.invRf[0], result),
                             GetItemDoubleVar(v.rf[2], result), GetItemDoubleVar(v.ms[2], result),
                             GetItemDoubleVar(v.invRf[2], result)},
                            GetItemStringVar(modes[k], result)});
    }
    return outcomes;
}

// The plane criteria that the point loop prepares once per layer give what
// their evaluate functions give point by point, bit for bit, with the same
// mode texts as when each is named at once: on layers of two plies of other
// strengths in turn, under a variable load alone (the combined kinds equal
// the variable one) and with a constant load of its own.
TEST_F(FirstPlyFailureTest, PreparedPlaneCriteriaReportAsTheirEvaluateFunctions)
{
    Handle other = MakePly("CF");
    MakeUnidirectionalPly(other);
    AddStrengthSets(other, {{VRS_s1t, 0.8 * Xt}, {VRS_s1c, 0.6 * Xc}, {VRS_s2t, 1.5 * Yt}, {VRS_s2c, 0.9 * Yc},
                            {VRS_s6, 0.7 * S12}, {VRS_s5, S13}});
    laminate = MakeLaminate("M");
    for (auto [name, angle] : {std::pair{"CE", 0.0}, {"CF", 45.0}, {"CE", -45.0}, {"CF", 90.0}})
        Layer(name, angle);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
    SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
    SetItemDoubleVar(1.3, VRG_FoSv, options);
    SetItemDoubleVar(1.1, VRG_FoSc, options);
    SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, options);

    const struct {
        int criterion;
        FailureCriterionFunc evaluate;
    } criteria[] = {{CRIT_MAX_STRESS, EvalMaxStress}, {CRIT_MAX_STRAIN, EvalMaxStrain},
                    {CRIT_MAX_FIBER_STRESS, EvalMaxFiberStress}, {CRIT_TSAI_WU, EvalTsaiWu},
                    {CRIT_HOFFMAN, EvalHoffman}, {CRIT_TSAI_HILL, EvalTsaiHill}};
    const struct {
        double variable[3], constant[3];
    } loads[] = {{{120e3, -60e3, 40e3}, {0.0, 0.0, 0.0}}, {{120e3, -60e3, 40e3}, {-150e3, 80e3, -30e3}}};
    const int forces[3] = {VRD_f1, VRD_f2, VRD_f3};
    for (const auto& c : criteria) {
        SetItemIntVar(VRG_FFuncNUD, c.criterion, options);
        for (const auto& load : loads) {
            for (int j = 0; j < 3; ++j) {
                SetItemDoubleVar(load.variable[j], forces[j], variablePart);
                SetItemDoubleVar(load.constant[j], forces[j], constantPart);
            }
            for (Handle part : {variablePart, constantPart}) {
                SetCurrentItem(part);
                MarkItemChanged(IT_LOADPART);
            }
            std::vector<std::vector<KindOutcome>> prepared, pointwise;
            for (auto* outcomes : {&prepared, &pointwise}) {
                Wrapped = c.evaluate;
                std::optional<InstalledCriterion> wrapper;
                if (outcomes == &pointwise)
                    wrapper.emplace(c.criterion, NamedAtOnce, nullptr);
                SetCurrentItem(laminate);
                SetCurrentItem(loading);
                ASSERT_EQ(LamCalcFPF(0.0), 1);
                for (Handle layer : Stack(laminate)) {
                    Handle result = CriterionFailureResultAt(layer, loading, 0.0);
                    ASSERT_NE(result, nullptr);
                    outcomes->push_back(Outcomes(result, resultKindCount));
                }
            }
            const std::string where = "criterion " + std::to_string(c.criterion) +
                                      (load.constant[0] != 0.0 ? ", constant load" : ", variable load");
            ASSERT_EQ(prepared.size(), pointwise.size()) << where;
            for (size_t i = 0; i < prepared.size(); ++i) {
                for (size_t k = 0; k < prepared[i].size(); ++k) {
                    for (int v = 0; v < 7; ++v)
                        EXPECT_EQ(prepared[i][k].values[v], pointwise[i][k].values[v])
                            << where << ", layer " << i << ", kind " << k << ", value " << v;
                    EXPECT_EQ(prepared[i][k].mode, pointwise[i][k].mode) << where << ", layer " << i << ", kind " << k;
                }
            }
            // The loads reach failure, and the constant load makes the kinds
            // differ.
            EXPECT_LT(prepared[1][0].values[0], RF_CRIT) << where;
            if (load.constant[0] != 0.0)
                EXPECT_NE(prepared[1][1].values[0], prepared[1][0].values[0]) << where;
            else
                EXPECT_EQ(prepared[1][2].values[0], prepared[1][0].values[0]) << where;
        }
    }
}

TEST_F(FirstPlyFailureTest, TheSetUpAddsMissingLayerResultsLastAndEndsOnTheLastLayer)
{
    // Which stack layers keep the failure result of an earlier run; the
    // others are deleted and made again by the set-up.
    struct Case {
        std::vector<bool> kept;
    };
    const Case cases[] = {
        {{false, false, false, false}}, {{true, true, true, true}},
        {{true, true, true, false}},    {{false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.kept));
        SetItemDoubleVar(100e3, VRD_f1, variablePart);
        Run();
        std::vector<Handle> layers = Stack(laminate);
        std::vector<Handle> kept(layers.size(), nullptr);
        for (size_t k = 0; k < layers.size(); ++k) {
            if (c.kept[k])
                kept[k] = LayerFailureResult(static_cast<int>(k));
            else
                DeleteStoreItem(LayerFailureResult(static_cast<int>(k)));
        }
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        SetCurrentItem(options);
        FailureEvalInit(0.0);
        FailureEvalState& state = FirstPlyFailureState;
        ASSERT_EQ(state.stopFlag, 0);
        for (size_t k = 0; k < layers.size(); ++k) {
            Handle layerResult = LayerResultAt(layers[k], 0.0);
            Handle result = GetHandleArrayElem(state.layerRFResults, static_cast<int>(k));
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->parent, layerResult);
            if (c.kept[k]) {
                EXPECT_EQ(result, kept[k]);
            } else {
                EXPECT_EQ(LastChild(layerResult), result) << "a new result comes after the other children";
                EXPECT_EQ(GetItemPtrVar(VRY_fLoading, result), loading);
                EXPECT_EQ(GetItemIntVar(result, VRY_ResType), FR_FPF_ONLY);
                EXPECT_EQ(GetItemIntVar(result, VRY_FailureFunc), CRIT_MAX_STRESS);
            }
            for (const KindVars& kind : Kinds)
                EXPECT_EQ(GetItemDoubleVar(kind.layer, result), DBL_MAX) << "layer minima start undefined";
        }
        EXPECT_EQ(GetCurrentItem(IT_LAYER), layers.back());
        // The last layer made current last: none of its results is current,
        // whichever failure results the set-up made.
        EXPECT_EQ(GetCurrentItem(IT_LAYRES), nullptr);
        EXPECT_EQ(GetCurrentItem(IT_LAYRESRF), nullptr);
        FailureEvalRelease(&state);
    }
}

#ifndef NDEBUG
TEST_F(FirstPlyFailureTest, ClaimingTheStateTwiceIsACallersBug)
{
    SetCurrentItem(laminate);
    SetCurrentItem(loading);
    LamLoadCalc(0.0);
    EXPECT_DEATH(
        {
            FailureEvalInit(0.0);
            FailureEvalInit(0.0);
        },
        "already in use");
}
#endif

// The laminate-axis stresses that a criterion asking for them is given, per
// call: the combined table at factor 1 for the evaluated layer and point,
// and whether its variable part was still a pending record.
struct LaminateAxisReport {
    int layer, point, kind;
    double xx, yy, xy;
};
std::vector<LaminateAxisReport> LaminateAxisReports;
bool SawPendingPart = false;

std::string Hex(double value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(value)));
    return text;
}

void LaminateAxisStressRF(FailureEvalState* state)
{
    SawPendingPart = SawPendingPart || IsLayerRecord(GetHandleArrayElem(state->layerVarParts, state->layerIndex));
    CombineExtDataAtLoad(1.0, 1);
    LaminateAxisReports.push_back({state->layerIndex, state->point, state->resultKind,
                                   GetFailureStateValue(-1, -1, "xx"), GetFailureStateValue(-1, -1, "yy"),
                                   GetFailureStateValue(-1, -1, "xy")});
    TransverseStressRF(state);
}

TEST_F(FirstPlyFailureTest, TheLaminateAxisStressesOfPendingLayersAreThoseOfCreatedOnes)
{
    SetItemDoubleVar(100e3, VRD_f1, variablePart);
    SetItemDoubleVar(-40e3, VRD_f2, variablePart);
    SetItemDoubleVar(20e3, VRD_f3, constantPart);
    SetItemDoubleVar(15.0, VRD_m1, constantPart);
    FailureCriterion& entry = GetFailureCriteria()[CRIT_MAX_STRESS];
    const uint32_t savedFlags = entry.flags;
    entry.flags |= FCF_EXT_DATA_LAMINATE;
    // Per run the reports and the laminate-axis stresses of the layers'
    // actual loads as stored afterwards.
    struct RunValues {
        std::vector<LaminateAxisReport> reports;
        std::vector<double> stored;
        bool sawPending;
    };
    auto run = [&](bool pending) {
        SetLayerResponsesPending(pending);
        LaminateAxisReports.clear();
        SawPendingPart = false;
        {
            InstalledCriterion criterion(CRIT_MAX_STRESS, LaminateAxisStressRF, nullptr);
            SetCurrentItem(laminate);
            SetCurrentItem(loading);
            EXPECT_EQ(LamCalcFPF(0.0), 1);
        }
        RunValues result{LaminateAxisReports, {}, SawPendingPart};
        for (int k = 0; k < 4; ++k)
            for (int loadType : {LLR_VAR_ACT, LLR_CONST_ACT}) {
                Handle item = LayerItem(k, loadType);
                EXPECT_NE(item, nullptr);
                for (int var : {VRY_sig_xt, VRY_sig_ym, VRY_sig_sb, VRY_sig_xb, VRY_sig_yt, VRY_sig_sm})
                    result.stored.push_back(item != nullptr ? GetItemDoubleVar(var, item) : 0.0);
            }
        return result;
    };
    // Pending first, so that its pass finds no items of an earlier run.
    const RunValues pending = run(true);
    const RunValues created = run(false);
    SetLayerResponsesPending(true);
    entry.flags = savedFlags;

    EXPECT_FALSE(created.sawPending);
    EXPECT_TRUE(pending.sawPending) << "the run leaves layers pending";
    ASSERT_EQ(pending.reports.size(), created.reports.size());
    ASSERT_FALSE(created.reports.empty());
    bool loaded = false;
    for (size_t n = 0; n < created.reports.size(); ++n) {
        const LaminateAxisReport& a = created.reports[n];
        const LaminateAxisReport& b = pending.reports[n];
        EXPECT_EQ(Hex(b.xx) + Hex(b.yy) + Hex(b.xy), Hex(a.xx) + Hex(a.yy) + Hex(a.xy))
            << "layer " << a.layer << " point " << a.point << " kind " << a.kind;
        loaded = loaded || (a.xx != 0.0 && a.yy != 0.0 && a.xy != 0.0);
    }
    EXPECT_TRUE(loaded) << "the stresses are not all 0";
    ASSERT_EQ(pending.stored.size(), created.stored.size());
    for (size_t n = 0; n < created.stored.size(); ++n)
        EXPECT_EQ(Hex(pending.stored[n]), Hex(created.stored[n])) << n;
}

// What readers find among a load response's children after the run: the
// type of each, and of each laminate failure result its keys, the RF, MS
// and 1/RF of every kind as bits and its texts ("null" for none).
std::vector<std::string> ResponseChildrenImage(Handle response)
{
    const int keys[] = {VRL_FFuncN, VRL_FFuncNUD, VRL_FFuncNH, VRL_FFuncNC, VRL_FFuncNCH, VRL_FFuncNADH, VRL_ResType};
    const int values[] = {VRL_RF_v, VRL_MS_v, VRL_invRF_v, VRL_RF_c,  VRL_MS_c,  VRL_invRF_c,  VRL_RF,   VRL_MS,
                          VRL_invRF, VRL_RF_vc, VRL_MS_vc, VRL_invRF_vc, VRL_RF_r, VRL_MS_r, VRL_invRF_r};
    const int texts[] = {VRL_FailureMode_v,  VRL_FailureM2_v,  VRL_CritLayers_v,  VRL_CritLay_v,
                         VRL_FailureMode_c,  VRL_FailureM2_c,  VRL_CritLayers_c,  VRL_CritLay_c,
                         VRL_FailureMode,    VRL_FailureM2,    VRL_CritLayers,    VRL_CritLay,
                         VRL_FailureMode_vc, VRL_FailureM2_vc, VRL_CritLayers_vc, VRL_CritLay_vc,
                         VRL_FailureMode_r,  VRL_FailureM2_r,  VRL_CritLayers_r,  VRL_CritLay_r};
    std::vector<std::string> image;
    for (Handle child = FirstChild(response); child != nullptr; child = child->next) {
        std::string entry = std::to_string(child->type);
        if (child->type == IT_LAMRESRF) {
            for (int var : keys)
                entry += " " + std::to_string(GetItemIntVar(child, var));
            for (int var : values)
                entry += " " + Hex(GetItemDoubleVar(var, child));
            for (int var : texts) {
                const char* text = GetItemStringVar(var, child);
                entry += text == nullptr ? std::string(" null") : " [" + std::string(text) + "]";
            }
        }
        image.push_back(entry);
    }
    return image;
}

// The point values the evaluation reads of a layer load response: each
// stress, strain and out-of-plane shear stress at its point and direction, a
// value whose magnitude reaches the critical marker as +0, every other one
// (NaN and -0 too) with its bits; no part reads as zeros.
TEST_F(FirstPlyFailureTest, ALayerResponseIsReadAtItsPointsWithMarkersAsZero)
{
    Handle part = AllocItem(IT_LAYRESXX);
    ASSERT_NE(part, nullptr);
    const double nan = std::bit_cast<double>(uint64_t{0x7ff8000000000123});
    // Value n of the 24 in the order stresses, strains, shear stresses, and
    // what the evaluation reads of it.
    struct Marked {
        int n;
        double stored;
        double read;
    };
    const Marked marked[] = {{1, RF_CRIT, 0.0},     {4, -RF_CRIT, 0.0}, {6, DBL_MAX, 0.0},
                             {10, -DBL_INF, 0.0},    {12, nan, nan},     {15, -0.0, -0.0},
                             {19, std::nextafter(RF_CRIT, 0.0), std::nextafter(RF_CRIT, 0.0)},
                             {22, -DBL_MAX, 0.0}};
    auto stored = [&](int n) {
        for (const Marked& m : marked)
            if (m.n == n)
                return m.stored;
        return (n % 2 != 0 ? -1.0 : 1.0) * (n + 1) * 1.25e6;
    };
    auto expected = [&](int n) {
        for (const Marked& m : marked)
            if (m.n == n)
                return m.read;
        return stored(n);
    };
    std::vector<int> vars;
    for (int p = 0; p < 3; ++p)
        vars.insert(vars.end(), std::begin(PointResponse[p].stress), std::end(PointResponse[p].stress));
    for (int p = 0; p < 3; ++p)
        vars.insert(vars.end(), std::begin(PointResponse[p].strain), std::end(PointResponse[p].strain));
    for (int p = 0; p < 3; ++p)
        vars.insert(vars.end(), std::begin(PointResponse[p].shear), std::end(PointResponse[p].shear));
    for (int n = 0; n < static_cast<int>(vars.size()); ++n)
        SetItemDoubleVar(stored(n), vars[n], part);

    FailureEvalState state{};
    state.layerCount = 1;
    state.layerConstParts = CreateArray(1, SK_HND_TBL);
    state.layerVarParts = CreateArray(1, SK_HND_TBL);
    SetHandleArrayElem(0, state.layerConstParts, part);
    LayerPointValues scratch;
    const LayerPointValues& values = CurrentLayerPointValues(&state, scratch);
    for (int p = 0; p < 3; ++p) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(Hex(values.constant.stress[p][j]), Hex(expected(3 * p + j))) << "stress " << p << " " << j;
            EXPECT_EQ(Hex(values.constant.strain[p][j]), Hex(expected(9 + 3 * p + j))) << "strain " << p << " " << j;
            EXPECT_EQ(Hex(values.variable.stress[p][j]), Hex(0.0));
        }
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(Hex(values.constant.shear[p][j]), Hex(expected(18 + 2 * p + j))) << "shear " << p << " " << j;
    }
    DeleteArray(&state.layerConstParts);
    DeleteArray(&state.layerVarParts);
    FreeItem(part);
}

TEST_F(FirstPlyFailureTest, AFirstPlyResultLeftPendingIsReadAsOneMadeAtOnce)
{
    // Each case runs on a fresh load response, then again: after a load
    // change (the response deleted first), or on the response of the first
    // run, which then holds the results.
    // With the mechanical load alone there are three result kinds, whose
    // texts the others do not get. A reader that finds the combined result
    // first has the children made up to it, the two companions after it
    // still pending.
    struct Case {
        const char* name;
        bool deleteResponse;
        double secondLoad;
        bool mechanicalOnly;
        bool findFirst = false;
    };
    const Case cases[] = {{"a new response", true, -80e3, false},
                          {"the same response", false, 100e3, false},
                          {"three kinds", true, 60e3, true},
                          {"the combined result found first", true, -80e3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> images[2];
        Handle current[2][3] = {};
        for (bool pend : {false, true}) {
            SetFirstPlyResultPendingOn(pend);
            if (Handle old = Response(loading, 0.0))
                DeleteStoreItem(old);
            auto run = [&](double load) {
                SetItemDoubleVar(load, VRD_f1, variablePart);
                if (c.mechanicalOnly) {
                    SetCurrentItem(laminate);
                    SetCurrentItem(loading);
                    LamLoadCalcMechanical(0.0);
                }
                Run();
            };
            run(100e3);
            if (c.deleteResponse)
                DeleteStoreItem(Response(loading, 0.0));
            run(c.secondLoad);
            Handle response = Response(loading, 0.0);
            ASSERT_NE(response, nullptr);
            // The combined result, a copy of the pending first-ply result,
            // read without creating it: as its item holds the values later.
            const int rfVars[] = {VRL_RF_v, VRL_MS_v,  VRL_invRF_v,  VRL_RF_c, VRL_MS_c, VRL_invRF_c,
                                  VRL_RF,   VRL_MS,    VRL_invRF,    VRL_RF_vc, VRL_MS_vc, VRL_invRF_vc,
                                  VRL_RF_r, VRL_MS_r,  VRL_invRF_r};
            constexpr int rfCount = static_cast<int>(std::size(rfVars));
            double unread[rfCount] = {};
            const LamFailureKeys keys = CurrentLamFailureKeys(0);
            const bool readPending = pend && c.deleteResponse;
            if (readPending) {
                EXPECT_NE(response->flags & ITEM_CHILDREN_PENDING, 0u) << "left pending";
                EXPECT_TRUE(LamResRFValuesWithoutCreating(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH,
                                                          keys.fNADH, FR_FPF, rfVars, rfCount, unread));
                EXPECT_NE(response->flags & ITEM_CHILDREN_PENDING, 0u) << "still pending";
            }
            Handle found = nullptr;
            if (c.findFirst) {
                found = LamFindResRF(response, keys.fN, keys.fNUD, keys.fNH, keys.fNC, keys.fNCH, keys.fNADH, FR_FPF);
                ASSERT_NE(found, nullptr);
                EXPECT_EQ(found->parent, response);
                EXPECT_NE(response->flags & ITEM_CHILDREN_PENDING, 0u) << "the companions after it";
            }
            current[pend][0] = GetCurrentItem(IT_LAMLRSP);
            current[pend][1] = GetCurrentItem(IT_LAMRESRF);
            current[pend][2] = GetCurrentItem(IT_LAYRESRF);
            images[pend] = ResponseChildrenImage(response);
            if (readPending) {
                Handle combined = FirstChild(response);
                while (combined != nullptr &&
                       (combined->type != IT_LAMRESRF || GetItemIntVar(combined, VRL_ResType) != FR_FPF))
                    combined = combined->next;
                ASSERT_NE(combined, nullptr);
                if (c.findFirst)
                    EXPECT_EQ(combined, found);
                for (int v = 0; v < rfCount; ++v)
                    EXPECT_EQ(Hex(unread[v]), Hex(GetItemDoubleVar(rfVars[v], combined))) << rfVars[v];
            }
        }
        SetFirstPlyResultPendingOn(true);
        EXPECT_EQ(images[1], images[0]);
        EXPECT_EQ(current[1][0], current[0][0]);
        EXPECT_EQ(current[1][1], nullptr);
        EXPECT_EQ(current[0][1], nullptr);
        EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), current[1][0]) << "the read makes nothing current";
        EXPECT_EQ(std::count_if(images[1].begin(), images[1].end(),
                                [](const std::string& entry) { return entry.rfind(std::to_string(IT_LAMRESRF) + " ", 0) == 0; }),
                  4)
            << "the first-ply result, its combination and two companions";
    }
}

TEST_F(FirstPlyFailureTest, APendingFirstPlyResultKeepsTheModesOfItsRunWhileLaterRunsTakeTheTables)
{
    // The first-ply result of loading A left pending is read after none,
    // one or two runs of loading B, whose other layers fail in other modes
    // and which take the evaluation's tables again and describe other
    // critical layers; each run's results read as those made at once. B's
    // second run reads its first run's results first.
    const Handle loadingA = loading;
    const Handle partA = variablePart;
    const Handle loadingB = CreateStoreItem(IT_LOADING);
    SetItemIntVar(VRD_Type, LOAD_FORCEM, loadingB);
    const Handle partB = MakeLoadPart(LOAD_PART_VARIABLE);
    MakeLoadPart(LOAD_PART_CONSTANT);
    SetItemDoubleVar(100e3, VRD_f1, partA);
    SetItemDoubleVar(-150e3, VRD_f2, partB);
    auto runFor = [&](Handle forLoading) {
        loading = forLoading;
        Run();
    };
    for (int later : {0, 1, 2}) {
        SCOPED_TRACE(later);
        std::vector<std::string> images[2][2];
        for (bool pend : {false, true}) {
            SetFirstPlyResultPendingOn(pend);
            for (Handle forLoading : {loadingA, loadingB})
                if (Handle old = Response(forLoading, 0.0))
                    DeleteStoreItem(old);
            runFor(loadingA);
            if (pend) {
                EXPECT_NE(Response(loadingA, 0.0)->flags & ITEM_CHILDREN_PENDING, 0u) << "left pending";
            }
            for (int n = 0; n < later; ++n)
                runFor(loadingB);
            images[pend][0] = ResponseChildrenImage(Response(loadingA, 0.0));
            if (later > 0)
                images[pend][1] = ResponseChildrenImage(Response(loadingB, 0.0));
        }
        EXPECT_EQ(images[1][0], images[0][0]);
        EXPECT_EQ(images[1][1], images[0][1]);
        if (later > 0) {
            EXPECT_NE(images[0][0], images[0][1]) << "the loadings fail otherwise";
        }
    }
    SetFirstPlyResultPendingOn(true);
    loading = loadingA;
}

TEST_F(FirstPlyFailureTest, APendingFirstPlyResultOfAThreadThatEndedReadsAsOneMadeAtOnce)
{
    // Run on a thread of its own, which ends before the result is read.
    std::vector<std::string> images[2];
    for (bool pend : {false, true}) {
        SetFirstPlyResultPendingOn(pend);
        if (Handle old = Response(loading, 0.0))
            DeleteStoreItem(old);
        SetItemDoubleVar(100e3, VRD_f1, variablePart);
        std::thread([this] { Run(); }).join();
        images[pend] = ResponseChildrenImage(Response(loading, 0.0));
    }
    SetFirstPlyResultPendingOn(true);
    EXPECT_EQ(images[1], images[0]);
}

} // namespace
