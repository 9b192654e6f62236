// Tests of the built-in failure criteria: the linear component root, the
// quadratic load factor and principal values; the reserve factor of each
// criterion of a unidirectional ply under each uniaxial stress against
// strength over stress; failure indices at given stresses against hand
// values; and the first-ply failure of a symmetric cross-ply under an in-plane
// force against classical laminate theory worked out here.
#include "laminate/laminate_fixture.h"

#include "failure/criteria_internal.h"
#include "failure/failure.h"
#include "support/failuresetup.h"
#include "support/messages.h"
#include "gui/app.h"
#include "startup/startup.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Strengths (Pa) of the carbon/epoxy ply (Kaw, table 2.1, T300/5208, with a
// lower Xc so that the two fibre strengths differ), of an aluminium-like
// isotropic material and of a PMI foam.
struct Strengths {
    double Xt, Xc, Yt, Yc, S, S13, S23;
};
constexpr Strengths Carbon = {1500e6, 1200e6, 40e6, 246e6, 68e6, 60e6, 50e6};
constexpr Strengths Metal = {300e6, 300e6, 300e6, 300e6, 170e6, 0.0, 0.0};
constexpr Strengths Foam = {2.8e6, 1.7e6, 2.8e6, 1.7e6, 1.3e6, 1.3e6, 1.3e6};

// Failure strains of the carbon ply, chosen apart from strength / modulus.
constexpr double CarbonStrains[5] = {8.0e-3, 7.0e-3, 4.5e-3, 2.5e-2, 1.2e-2};
// Failure strains of the metal: e1t, e1c, e6.
constexpr double MetalStrains[5] = {4.0e-3, 3.0e-3, 4.0e-3, 3.0e-3, 5.2e-3};

constexpr PlyConstants MetalPly = {70e9, 70e9, 26.9e9, 0.3, 1e-3};

// Puck parameters of carbon: p-(par), p+(par), p-(perp), p+(perp), s, M.
constexpr double CarbonPuck[6] = {0.3, 0.35, 0.275, 0.275, 0.5, 0.5};

// One layer of one ply under evaluation on a state of its own, made the
// active state, with one result kind.
class CriterionTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        FreeFailureCriteria();
        registry = GetFailureCriteria();
        ASSERT_NE(registry, nullptr);
        carbonPly = MakePly("CE");
        metalPly = MakePly("AL", MetalPly);
        laminate = MakeLaminate();
        Layer("CE", 0.0);
        RebuildLaminateLayers(1, 0);
        savedState = activeFailureState;
        activeFailureState = &state;
        savedKinds = resultKindCount;
        resultKindCount = 1;
        Reset(Carbon, CarbonStrains, carbonPly);
    }

    void TearDown() override
    {
        activeFailureState = savedState;
        resultKindCount = savedKinds;
        outOfPlane = 0;
        FreeFailureCriteria();
        LaminateTest::TearDown();
    }

    // A fresh state for the strengths, failure strains and ply.
    void Reset(const Strengths& s, const double strains[5], Handle ply)
    {
        state = FailureEvalState{};
        state.laminate = state.sourceLaminate = laminate;
        state.layer = ChildrenOf(laminate, IT_LAYER).at(0);
        state.ply = ply;
        state.layerCount = 1;
        state.pointCount = 3;
        state.point = 1;
        const double strengths[9] = {s.Xt, s.Xc, s.Yt, s.Yc, s.S, s.S13, s.S23, 0.0, 0.0};
        std::copy(std::begin(strengths), std::end(strengths), state.strengths);
        std::copy(strains, strains + 5, state.strainAllowables);
        std::copy(std::begin(CarbonPuck), std::end(CarbonPuck), state.puckParams);
        std::strcpy(modeText[0], "-");
        modeTextRow[0] = modeText;
        state.modeTexts = modeTextRow;
        minRF[0] = DBL_MAX;
        minRFRow[0] = minRF;
        state.layerMinRF = minRFRow;
        criticalPointRow[0] = criticalPoint;
        state.criticalPoint = criticalPointRow;
        criticalityRow[0] = criticality;
        state.criticality = criticalityRow;
        std::fill(std::begin(trialStress), std::end(trialStress), 0.0);
        std::fill(std::begin(trialStrain), std::end(trialStrain), 0.0);
    }

    // The state's value and mode text after the criterion's evaluate function.
    double Evaluate(int criterion)
    {
        state.criterion = criterion;
        state.kindValue[0] = -1.0;
        registry[criterion].evaluate(&state);
        return state.kindValue[0];
    }

    // The failure index of the criterion at the trial stresses.
    double IndexAt(int criterion, const std::array<double, 5>& stress, double strain1 = 0.0)
    {
        state.criterion = criterion;
        std::copy(stress.begin(), stress.end(), trialStress);
        trialStrain[0] = strain1;
        state.kindValue[0] = -1.0;
        std::strcpy(modeText[0], "?");
        registry[criterion].evaluateAtLoad(&state);
        return state.kindValue[0];
    }

    std::string Text() const { return modeText[0]; }

    const FailureCriterion* registry = nullptr;
    Handle carbonPly = nullptr;
    Handle metalPly = nullptr;
    Handle laminate = nullptr;
    FailureEvalState state{};

private:
    char modeText[1][FAILURE_MODE_TEXT_SIZE] = {};
    char (*modeTextRow[1])[FAILURE_MODE_TEXT_SIZE] = {};
    double minRF[1] = {};
    double* minRFRow[1] = {};
    int criticalPoint[1] = {};
    int* criticalPointRow[1] = {};
    int criticality[1] = {};
    int* criticalityRow[1] = {};
    FailureEvalState* savedState = nullptr;
    int savedKinds = 3;
    MessageRecorder messages;
};

// ---- the linear root, the quadratic and principal values ----

TEST(LinearComponentRoot, PicksThePositiveRootOrMarksTheComponentCritical)
{
    struct Case {
        double A, B, Ft, Fc;
        double factor;
        int compression;
    } cases[] = {
        {100.0, 0.0, 1000.0, 500.0, 10.0, 0},    // tension alone
        {-100.0, 0.0, 1000.0, 500.0, 5.0, 1},    // compression alone
        {100.0, 200.0, 1000.0, 500.0, 8.0, 0},   // fixed part helps towards tension
        {100.0, 1200.0, 1000.0, 500.0, RF_CRIT, 1}, // fixed part alone beyond Xt: both roots negative
        {100.0, -800.0, 1000.0, 500.0, RF_CRIT, 0}, // fixed part beyond Xc: both roots at least 1
        {1000.0, -800.0, 1000.0, 500.0, 1.8, 0},    // back inside at 0.3, out at 1.8
        {-1000.0, 800.0, 500.0, 1000.0, 1.8, 1},
        {0.0, 100.0, 1000.0, 500.0, DBL_INF, 0}, // unloaded component inside the band
        {0.0, -600.0, 1000.0, 500.0, RF_CRIT, 1},
    };
    for (const Case& c : cases) {
        LinearRoot root = PickLinearRoot(c.A, c.B, c.Ft, c.Fc);
        EXPECT_DOUBLE_EQ(root.factor, c.factor) << c.A << " " << c.B;
        EXPECT_EQ(root.compression, c.compression) << c.A << " " << c.B;
    }
}

// The short test of two roots agrees with IsMoreCriticalRF on every pair of
// ordinary values, markers, infinities, zeros and NaN, either way round.
TEST(LinearComponentRoot, RootsCompareAsReserveFactors)
{
    const double nan = std::nan("");
    const double values[] = {0.5, 2.0, 2.0, -1.0, 0.0, -0.0, 1e300, RF_CRIT, DBL_INF, DBL_MAX,
                             std::nextafter(RF_CRIT, 0.0), HUGE_VAL, -HUGE_VAL, nan};
    for (double a : values)
        for (double b : values)
            EXPECT_EQ(IsMoreCriticalRoot(a, b), IsMoreCriticalRF(a, b) != 0) << a << " " << b;
}

// The report of three components: the most critical root, the earlier
// component on equal roots, a critical root over an ordinary one and an
// ordinary one over an unloaded component; with the text of its side.
TEST(LinearComponentRoot, ThreeComponentsReportTheMostCriticalRootAndItsSide)
{
    const ComponentAllowables allow[3] = {{1000.0, 500.0, "1t", "1c"}, {40.0, 200.0, "2t", "2c"},
                                          {60.0, 60.0, "s", "s"}};
    struct Case {
        double scaled[3], fixed[3];
        double rf;
        const char* text;
    } cases[] = {
        {{100.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, 10.0, "1t"},
        {{100.0, -40.0, 3.0}, {0.0, 0.0, 0.0}, 5.0, "2c"},
        {{100.0, 4.0, -6.0}, {0.0, 0.0, 0.0}, 10.0, "1t"},  // equal roots: the earlier one
        {{-100.0, 4.0, -12.0}, {0.0, 0.0, 0.0}, 5.0, "1c"}, // equal roots: the earlier one
        {{100.0, 2.0, 30.0}, {0.0, 0.0, 0.0}, 2.0, "s"},
        {{100.0, 2.0, 3.0}, {0.0, 50.0, 0.0}, RF_CRIT, "2c"}, // beyond Yt without load
        {{0.0, 0.0, 6.0}, {0.0, 0.0, 0.0}, 10.0, "s"},        // unloaded components are safe
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, DBL_INF, "1t"},
        {{0.0, 1.0, 0.0}, {-600.0, 0.0, 0.0}, RF_CRIT, "1c"},
    };
    for (const Case& c : cases) {
        const PlanePointReport report = PreparedPlaneCriterion::MostCriticalComponent(c.scaled, c.fixed, allow, 3);
        EXPECT_EQ(report.rf, c.rf) << c.scaled[0] << " " << c.scaled[1] << " " << c.scaled[2];
        EXPECT_STREQ(report.text, c.text) << c.scaled[0] << " " << c.scaled[1] << " " << c.scaled[2];
    }
}

TEST(QuadraticLoadFactor, HasRootsOnlyForAPositiveDiscriminantAndNonZeroLeadingTerm)
{
    FailureEvalState state{};
    struct Case {
        double a, b, c;
        int roots;
        double high, low;
    } cases[] = {
        {1.0, -3.0, 2.0, 1, 2.0, 1.0},
        {2.0, 0.0, -8.0, 1, 2.0, -2.0},
        {-1.0, 0.0, 4.0, 1, 2.0, -2.0},
        {1e-12, 1.0, -1.0, 1, 1.0, -1e12}, // no cancellation in the small root
        {0.0, 1.0, -1.0, 0, 0.0, 0.0},
        {1.0, 2.0, 1.0, 0, 0.0, 0.0},
        {1.0, 0.0, 1.0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        state.quadA = c.a;
        state.quadB = c.b;
        state.quadC = c.c;
        ASSERT_EQ(SolveQuadraticLoadFactor(&state), c.roots) << c.a << " " << c.b << " " << c.c;
        if (c.roots) {
            EXPECT_NEAR(state.rootHigh, c.high, 1e-9 * std::fabs(c.high));
            EXPECT_NEAR(state.rootLow, c.low, 1e-9 * std::fabs(c.low));
        }
    }
}

TEST(PrincipalValues, OfSymmetricTensorsIncludingRepeatedOnes)
{
    struct Case {
        double tensor[6]; // s11, s22, s33, s23, s13, s12
        double expected[3];
    } cases[] = {
        {{100.0, -100.0, 0.0, 0.0, 0.0, 0.0}, {100.0, 0.0, -100.0}},
        {{0.0, 0.0, 0.0, 0.0, 0.0, 50.0}, {50.0, 0.0, -50.0}},
        {{30.0, 30.0, 0.0, 0.0, 0.0, 0.0}, {30.0, 30.0, 0.0}},
        {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        // s11 = 2, s22 = s33 = 1 with s23 = 1: eigenvalues 2 (twice) and 0.
        {{2e6, 1e6, 1e6, 1e6, 0.0, 0.0}, {2e6, 2e6, 0.0}},
        // A general tensor: eigenvalues 4, 1, 1 of [[2,1,1],[1,2,1],[1,1,2]].
        {{2e6, 2e6, 2e6, 1e6, 1e6, 1e6}, {4e6, 1e6, 1e6}},
    };
    for (const Case& c : cases) {
        double values[3] = {-7.0, -7.0, -7.0};
        ASSERT_EQ(PrincipalValues3x3(c.tensor, values), 3) << c.tensor[0];
        std::sort(std::begin(values), std::end(values), std::greater<double>());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(values[k], c.expected[k], 1e-6 * (1.0 + std::fabs(c.expected[0]))) << c.tensor[0] << " " << k;
    }
}

// ---- reserve factors under uniaxial stress ----

// A uniaxial ply stress: component (0 s1, 1 s2, 2 t12) and value.
struct Uniaxial {
    int component;
    double stress;
};
constexpr Uniaxial UniaxialLoads[] = {
    {0, 100e6}, {0, -100e6}, {1, 10e6}, {1, -50e6}, {2, 20e6}, {2, -20e6},
};

// The strength the uniaxial stress is compared with.
double StrengthOf(const Strengths& s, const Uniaxial& u)
{
    switch (u.component) {
    case 0:
        return u.stress > 0.0 ? s.Xt : s.Xc;
    case 1:
        return u.stress > 0.0 ? s.Yt : s.Yc;
    default:
        return s.S;
    }
}

// The on-axis strains of an on-axis stress (Jones eq. 2.61).
std::array<double, 3> Strains(const PlyConstants& k, const std::array<double, 3>& s)
{
    return {s[0] / k.E1 - k.nu12 * s[1] / k.E1, -k.nu12 * s[0] / k.E1 + s[1] / k.E2, s[2] / k.G12};
}

TEST_F(CriterionTest, EachDirectCriterionGivesStrengthOverStressUnderUniaxialStress)
{
    const char* texts[3][2] = {{"1t", "1c"}, {"2t", "2c"}, {"s", "s"}};
    for (int criterion : {CRIT_MAX_STRESS, CRIT_TSAI_HILL, CRIT_TSAI_WU, CRIT_HOFFMAN})
        for (const Uniaxial& u : UniaxialLoads) {
            Reset(Carbon, CarbonStrains, carbonPly);
            state.stressScaled[u.component] = u.stress;
            const double rf = Evaluate(criterion);
            const double expected = StrengthOf(Carbon, u) / std::fabs(u.stress);
            EXPECT_NEAR(rf, expected, 1e-12 * expected) << criterion << " component " << u.component << " " << u.stress;
            if (criterion == CRIT_MAX_STRESS) {
                EXPECT_EQ(Text(), texts[u.component][u.stress < 0.0]) << u.component << " " << u.stress;
            }
        }
}

TEST_F(CriterionTest, TsaiWuIgnoresItsInteractionTermUnderUniaxialStress)
{
    SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, GetCurrentItem(IT_GENERAL));
    for (const Uniaxial& u : UniaxialLoads) {
        Reset(Carbon, CarbonStrains, carbonPly);
        state.stressScaled[u.component] = u.stress;
        const double expected = StrengthOf(Carbon, u) / std::fabs(u.stress);
        EXPECT_NEAR(Evaluate(CRIT_TSAI_WU), expected, 1e-12 * expected) << u.component << " " << u.stress;
    }
}

TEST_F(CriterionTest, TsaiWuWithoutItsInteractionSettingHasNoInteraction)
{
    // s1 = 500 MPa, s2 = 20 MPa: a l^2 + b l = 1 in MPa.
    const double a = 500.0 * 500.0 / (1500.0 * 1200.0) + 20.0 * 20.0 / (40.0 * 246.0);
    const double b = (1.0 / 1500.0 - 1.0 / 1200.0) * 500.0 + (1.0 / 40.0 - 1.0 / 246.0) * 20.0;
    const double expected = (-b + std::sqrt(b * b + 4.0 * a)) / (2.0 * a);
    for (double setting : {0.0, DBL_MAX})
        for (int criterion : {CRIT_TSAI_WU, CRIT_TSAI_WU_3D}) {
            SetItemDoubleVar(setting, VRG_Tsai_Wu_F_12, GetCurrentItem(IT_GENERAL));
            Reset(Carbon, CarbonStrains, carbonPly);
            state.stressScaled[0] = 500e6;
            state.stressScaled[1] = 20e6;
            EXPECT_NEAR(Evaluate(criterion), expected, 1e-12 * expected) << criterion << " " << setting;
        }
}

TEST_F(CriterionTest, QuadraticCriteriaWorkTheirCoefficientsOutAgainWhenTheirInputsChange)
{
    // One state evaluates the criteria in turn while the strengths and the
    // interaction setting change; each value must be a fresh state's.
    struct Step {
        int criterion;
        double Xt;
        double interaction;
    };
    const Step steps[] = {{CRIT_TSAI_WU, 1500e6, -0.5}, {CRIT_TSAI_WU, 1500e6, -0.5}, {CRIT_TSAI_WU, 1400e6, -0.5},
                          {CRIT_TSAI_WU, 1400e6, -0.3}, {CRIT_HOFFMAN, 1400e6, -0.3}, {CRIT_TSAI_HILL, 1400e6, -0.3},
                          {CRIT_TSAI_WU, 1400e6, -0.3}, {CRIT_HOFFMAN, 1500e6, -0.3}};
    const double stress[3] = {500e6, 20e6, 30e6};
    Reset(Carbon, CarbonStrains, carbonPly);
    FailureEvalState kept = state;
    for (const Step& step : steps) {
        SetItemDoubleVar(step.interaction, VRG_Tsai_Wu_F_12, GetCurrentItem(IT_GENERAL));
        Reset(Carbon, CarbonStrains, carbonPly);
        state.strengths[0] = step.Xt;
        std::copy(std::begin(stress), std::end(stress), state.stressScaled);
        const double fresh = Evaluate(step.criterion);
        std::swap(kept, state);
        std::copy(std::begin(stress), std::end(stress), state.stressScaled);
        state.strengths[0] = step.Xt;
        const double again = Evaluate(step.criterion);
        std::swap(kept, state);
        EXPECT_EQ(again, fresh) << step.criterion << " " << step.Xt << " " << step.interaction;
    }
}

TEST_F(CriterionTest, MaximumStrainComparesStrainsWithFailureStrains)
{
    const double allow[3][2] = {{CarbonStrains[0], CarbonStrains[1]},
                                {CarbonStrains[2], CarbonStrains[3]},
                                {CarbonStrains[4], CarbonStrains[4]}};
    const char* texts[3][2] = {{"1t", "1c"}, {"2t", "2c"}, {"s", "s"}};
    for (const Uniaxial& u : UniaxialLoads) {
        Reset(Carbon, CarbonStrains, carbonPly);
        std::array<double, 3> stress{};
        stress[u.component] = u.stress;
        std::array<double, 3> e = Strains(CarbonEpoxy, stress);
        std::copy(e.begin(), e.end(), state.strainScaled);
        // The loaded component governs: its Poisson strain stays far from its allowables.
        const double expected = allow[u.component][u.stress < 0.0] / std::fabs(e[u.component]);
        EXPECT_NEAR(Evaluate(CRIT_MAX_STRAIN), expected, 1e-12 * expected) << u.component << " " << u.stress;
        EXPECT_EQ(Text(), texts[u.component][u.stress < 0.0]);
    }
}

TEST_F(CriterionTest, MaximumFibreStressSeesOnlyTheFibreStress)
{
    struct Case {
        std::array<double, 3> stress;
        double rf;
        const char* text;
    } cases[] = {
        {{100e6, 30e6, 30e6}, 15.0, "1t"},
        {{-100e6, 30e6, 30e6}, 12.0, "1c"},
        {{0.0, 30e6, 0.0}, DBL_INF, "1t"},
    };
    for (const Case& c : cases) {
        Reset(Carbon, CarbonStrains, carbonPly);
        std::copy(c.stress.begin(), c.stress.end(), state.stressScaled);
        EXPECT_DOUBLE_EQ(Evaluate(CRIT_MAX_FIBER_STRESS), c.rf) << c.stress[0];
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(CriterionTest, MaximumStressPicksTheEarlierComponentOnEqualRatiosAndIsCriticalBeyondTheFixedPart)
{
    state.stressScaled[0] = 150e6; // Xt / 10
    state.stressScaled[1] = 4e6;   // Yt / 10
    state.stressScaled[2] = 6.8e6; // S / 10
    EXPECT_DOUBLE_EQ(Evaluate(CRIT_MAX_STRESS), 10.0);
    EXPECT_EQ(Text(), "1t");

    Reset(Carbon, CarbonStrains, carbonPly);
    state.stressScaled[1] = -24.6e6; // Yc / 10
    state.stressScaled[2] = -6.8e6;  // S / 10
    EXPECT_DOUBLE_EQ(Evaluate(CRIT_MAX_STRESS), 10.0);
    EXPECT_EQ(Text(), "2c");

    Reset(Carbon, CarbonStrains, carbonPly);
    state.stressScaled[0] = 100e6;
    state.stressFixed[0] = 1600e6;
    EXPECT_EQ(Evaluate(CRIT_MAX_STRESS), RF_CRIT);
}

TEST_F(CriterionTest, QuadraticCriteriaAreCriticalWithoutRootsOrBeyondTheFixedPart)
{
    for (int criterion : {CRIT_TSAI_WU, CRIT_HOFFMAN, CRIT_TSAI_HILL}) {
        Reset(Carbon, CarbonStrains, carbonPly);
        state.stressFixed[1] = 10e6; // no scaled stress: a = 0
        EXPECT_EQ(Evaluate(criterion), RF_CRIT) << criterion;
        Reset(Carbon, CarbonStrains, carbonPly);
        state.stressScaled[1] = 1e6;
        state.stressFixed[1] = 50e6; // beyond Yt already
        EXPECT_EQ(Evaluate(criterion), RF_CRIT) << criterion;
        Reset(Carbon, CarbonStrains, carbonPly);
        state.stressScaled[1] = 1e6;
        state.stressFixed[1] = 20e6; // half of Yt: 20 more to go
        EXPECT_NEAR(Evaluate(criterion), 20.0, 1e-9) << criterion;
    }
}

// The short form of a quadratic criterion at fixed values that are +0 gives
// the general form's reserve factor bit for bit wherever it works one out,
// and declines where a term of the fixed values could be other than a zero
// or the first linear term is a zero (whose sign the zeros could change).
TEST_F(CriterionTest, QuadraticCriteriaAtZeroFixedValuesGiveTheGeneralFormsValue)
{
    const double nan = std::nan("");
    struct Case {
        double scaled[3];
        bool shortForm;
    } cases[] = {
        {{100e6, 0.0, 0.0}, true},       {{-100e6, -20e6, 30e6}, true}, {{3e6, -0.0, -5e6}, true},
        {{0.0, 10e6, 0.0}, false},       {{-0.0, -10e6, 1e6}, false},   {{1e-320, 1e-320, 0.0}, false},
        {{1e300, 1e300, 1e300}, true},   {{HUGE_VAL, 1.0, 0.0}, false},  {{1.0, nan, 0.0}, false},
        {{1.0, 0.0, -HUGE_VAL}, false},
    };
    const double zeros[3] = {0.0, 0.0, 0.0};
    for (FailureCriterionFunc evaluate : {EvalTsaiWu, EvalHoffman, EvalTsaiHill}) {
        Reset(Carbon, CarbonStrains, carbonPly);
        PreparedPlaneCriterion prepared;
        ASSERT_TRUE(prepared.Prepare(&state, evaluate));
        for (const Case& c : cases) {
            PlanePointReport shortReport{-7.0, "x"};
            const bool taken = prepared.QuadraticReportOnZeros(c.scaled, shortReport);
            EXPECT_EQ(taken, c.shortForm && evaluate != EvalTsaiHill) << c.scaled[0] << " " << c.scaled[1];
            if (!taken) {
                EXPECT_EQ(shortReport.rf, -7.0);
                continue;
            }
            const PlanePointReport general = prepared.QuadraticReport(c.scaled, zeros);
            EXPECT_EQ(std::bit_cast<uint64_t>(shortReport.rf), std::bit_cast<uint64_t>(general.rf))
                << c.scaled[0] << " " << c.scaled[1] << " " << c.scaled[2];
            EXPECT_EQ(shortReport.text, nullptr);
        }
        // Uniaxial fibre tension: F1 s + F11 s^2 = 1 at Xt / s.
        PlanePointReport uniaxial{};
        const double fibre[3] = {100e6, 0.0, 0.0};
        if (evaluate != EvalTsaiHill) {
            ASSERT_TRUE(prepared.QuadraticReportOnZeros(fibre, uniaxial));
            EXPECT_NEAR(uniaxial.rf, Carbon.Xt / 100e6, 1e-12);
        }
    }
}

TEST_F(CriterionTest, TsaiHillTakesTheStrengthsOfTheQuadrantOfTheStress)
{
    // s1 = Xt / 2 with s2 = -Yc / 2 lies in the quadrant (Xt, Yc): the index
    // at the load 1 is 1/4 + 1/4 + s1 |s2| / Xt^2 and grows with the square.
    state.stressScaled[0] = 750e6;
    state.stressScaled[1] = -123e6;
    const double index = 0.25 + 0.25 + 750.0 * 123.0 / (1500.0 * 1500.0);
    EXPECT_NEAR(Evaluate(CRIT_TSAI_HILL), 1.0 / std::sqrt(index), 1e-12);
}

TEST_F(CriterionTest, NoneLeavesTheResultUndefined)
{
    state.stressScaled[0] = 100e6;
    EXPECT_EQ(Evaluate(CRIT_NONE), DBL_MAX);
}

TEST_F(CriterionTest, SearchedCriteriaFindStrengthOverStressUnderUniaxialStress)
{
    for (int criterion : {CRIT_PUCK_2D, CRIT_TSAI_HILL_3D, CRIT_MAX_STRESS_3D})
        for (const Uniaxial& u : UniaxialLoads) {
            Reset(Carbon, CarbonStrains, carbonPly);
            state.stressScaled[u.component] = u.stress;
            const double expected = StrengthOf(Carbon, u) / std::fabs(u.stress);
            EXPECT_NEAR(Evaluate(criterion), expected, 1e-5 * expected)
                << criterion << " component " << u.component << " " << u.stress;
        }
    for (const Uniaxial& u : UniaxialLoads) {
        Reset(Carbon, CarbonStrains, carbonPly);
        state.stressScaled[u.component] = u.stress;
        const double expected = StrengthOf(Carbon, u) / std::fabs(u.stress);
        EXPECT_NEAR(Evaluate(CRIT_TSAI_WU_3D), expected, 1e-12 * expected) << u.component << " " << u.stress;
    }
}

TEST_F(CriterionTest, TsaiWu3DTakesTheOtherShearStrengthForAMissingOne)
{
    outOfPlane = 1;
    state.strengths[5] = 0.0; // S13 missing
    state.shearScaled[0] = 25e6;
    EXPECT_NEAR(Evaluate(CRIT_TSAI_WU_3D), 2.0, 1e-12) << "t13 against S23 = 50 MPa";
    Reset(Carbon, CarbonStrains, carbonPly);
    state.shearScaled[1] = 25e6;
    EXPECT_NEAR(Evaluate(CRIT_TSAI_WU_3D), 2.0, 1e-12) << "t23 against S23";
    Reset(Carbon, CarbonStrains, carbonPly);
    state.shearScaled[0] = 30e6;
    EXPECT_NEAR(Evaluate(CRIT_TSAI_WU_3D), 2.0, 1e-12) << "t13 against S13 = 60 MPa";
}

// ---- failure indices at given stresses ----

TEST_F(CriterionTest, FailureIndicesAtGivenStresses)
{
    enum Material { CARBON, METAL, FOAM };
    struct Case {
        int criterion;
        Material material;
        std::array<double, 5> stress; // s1, s2, t12, t13, t23
        double index;
        const char* text; // null: the criterion names no mode
        double strain1 = 0.0;
    } cases[] = {
        // Von Mises, isotropic maximum stress, strain and shear stress.
        {CRIT_VON_MISES, METAL, {100e6, -100e6, 0, 0, 0}, std::sqrt(3.0) / 3.0, "-"},
        {CRIT_VON_MISES, METAL, {150e6, 0, 0, 0, 0}, 0.5, "-"},
        {CRIT_MAX_STRESS_ISOTROPIC, METAL, {0, 0, 100e6, 0, 0}, 100.0 / 170.0, nullptr},
        {CRIT_MAX_STRESS_ISOTROPIC, METAL, {-120e6, 0, 0, 0, 0}, 0.4, nullptr},
        {CRIT_MAX_SHEAR_STRESS, METAL, {0, 0, 100e6, 0, 0}, 200.0 / 300.0, nullptr},
        {CRIT_MAX_SHEAR_STRESS, METAL, {120e6, 60e6, 0, 0, 0}, 0.4, nullptr},
        // s1 = 140: principal strains (49 +- 91) / 70e3 and shear 182 / 70e3.
        {CRIT_MAX_STRAIN_ISOTROPIC, METAL, {140e6, 0, 0, 0, 0}, 0.5, nullptr},
        {CRIT_MAX_STRAIN_ISOTROPIC, METAL, {-140e6, 0, 0, 0, 0}, 2e-3 / 3e-3, nullptr},
        // Puck 2D: modes A, B and C and fibre failure.
        {CRIT_PUCK_2D, CARBON, {0, 0, 34e6, 0, 0}, 0.5, "iff(A)"},
        {CRIT_PUCK_2D, CARBON, {0, 20e6, 0, 0, 0}, 0.5, "iff(A)"},
        {CRIT_PUCK_2D, CARBON, {0, -20e6, 50e6, 0, 0}, 0.6523340183537748, "iff(B)"},
        {CRIT_PUCK_2D, CARBON, {0, -246e6, 0, 0, 0}, 1.0, "iff(C)"},
        {CRIT_PUCK_2D, CARBON, {1500e6, 0, 0, 0, 0}, 1.0, "fft"},
        {CRIT_PUCK_2D, CARBON, {-600e6, 0, 0, 0, 0}, 0.5, "ffc"},
        // Puck 3D: the fracture plane of transverse tension is 0 degrees.
        {CRIT_PUCK_3D, CARBON, {0, 20e6, 0, 0, 0}, 0.5, "iff(0)"},
        {CRIT_PUCK_3D, CARBON, {1800e6, 0, 0, 0, 0}, 1.2, "fft"},
        {CRIT_PUCK_3D, CARBON, {-1800e6, 0, 0, 0, 0}, 1.5, "ffc"},
        // Maximum stress 3D, by components and by principal stresses.
        {CRIT_MAX_STRESS_3D, CARBON, {1500e6, 0, 0, 0, 0}, 1.0, "1t"},
        {CRIT_MAX_STRESS_3D, CARBON, {-0.5, 0, 68e6, 0, 0}, 1.0, "12s"},
        {CRIT_MAX_STRESS_3D, CARBON, {0, 0, 0, 0, -25e6}, 0.5, "23s"},
        {CRIT_MAX_STRESS_3D, CARBON, {0, -123e6, 0, 30e6, 0}, 0.5, "2c"},
        {CRIT_MAX_STRESS_3D_PRINCIPAL, CARBON, {100e6, -100e6, 0, 0, 0}, 100.0 / 68.0, "s"},
        {CRIT_MAX_STRESS_3D_PRINCIPAL, METAL, {-150e6, 0, 0, 0, 0}, 0.5, "c"},
        // Tsai-Hill 3D with and without an out-of-plane strength.
        {CRIT_TSAI_HILL_3D, CARBON, {0, 0, 0, 0, 25e6}, 0.25, nullptr},
        {CRIT_TSAI_HILL_3D, METAL, {0, 0, 0, 0, 25e6}, 0.0, nullptr},
        {CRIT_TSAI_HILL_3D, CARBON, {750e6, -123e6, 0, 0, 0}, 0.5 + 750.0 * 123.0 / (1500.0 * 1500.0), nullptr},
        // Von Mises 3D: out-of-plane shear alone.
        {CRIT_VON_MISES_3D, METAL, {0, 0, 0, 100e6, 0}, std::sqrt(3.0) / 3.0, "-"},
        // ROHACELL: its three calibration points.
        {CRIT_ROHACELL, FOAM, {2.8e6, 0, 0, 0, 0}, 1.0, "cs"},
        {CRIT_ROHACELL, FOAM, {-1.7e6, 0, 0, 0, 0}, 1.0, "cs"},
        {CRIT_ROHACELL, FOAM, {0, 0, 1.3e6, 0, 0}, 1.0, "cs"},
        {CRIT_ROHACELL, FOAM, {0, 1.4e6, 0, 0, 0}, 0.5, "cs"},
        // Out-of-plane shear; none at all never fails.
        {CRIT_OOP_SHEAR_MAX, CARBON, {0, 0, 0, 30e6, 10e6}, 0.5, "cs"},
        {CRIT_OOP_SHEAR_MAX, CARBON, {100e6, 0, 0, 0, 0}, 0.0, "-"},
        {CRIT_OOP_SHEAR_ROOT, CARBON, {0, 0, 0, 30e6, 10e6}, std::sqrt(1000.0) / 60.0, "cs"},
        // LaRC03: matrix tension, fibre tension by strain and by stress.
        {CRIT_LARC03_05, CARBON, {0, 20e6, 0, 0, 0}, 0.3489280401333985, "mf"},
        {CRIT_LARC03_05, CARBON, {700e6, 0, 0, 0, 0}, 0.5, "fft", 4.0e-3},
        {CRIT_LARC03_09, CARBON, {750e6, 0, 0, 0, 0}, 0.5, "fft"},
    };
    SetItemDoubleVar(DBL_MAX, VRG_larc_alpha, GetCurrentItem(IT_GENERAL));
    SetItemDoubleVar(DBL_MAX, VRG_larc_g, GetCurrentItem(IT_GENERAL));
    SetItemDoubleVar(DBL_MAX, VRG_larc_eta_l, GetCurrentItem(IT_GENERAL));
    SetItemDoubleVar(DBL_MAX, VRG_larc_eta_t, GetCurrentItem(IT_GENERAL));
    for (const Case& c : cases) {
        if (c.material == METAL)
            Reset(Metal, MetalStrains, metalPly);
        else
            Reset(c.material == FOAM ? Foam : Carbon, CarbonStrains, carbonPly);
        const double index = IndexAt(c.criterion, c.stress, c.strain1);
        EXPECT_NEAR(index, c.index, 1e-9 * std::max(1.0, c.index))
            << "criterion " << c.criterion << " at " << c.stress[0] << " " << c.stress[1] << " " << c.stress[2] << " "
            << c.stress[3] << " " << c.stress[4];
        if (c.text != nullptr) {
            EXPECT_EQ(Text(), c.text) << "criterion " << c.criterion << " at " << c.stress[0] << " " << c.stress[1];
        }
    }
}

TEST_F(CriterionTest, LaRC03FindsTheFractureAngleOfPureTransverseCompression)
{
    // With the default fracture angle of 53 degrees the strength ST is set so
    // that pure transverse compression of Yc fails on the 53-degree plane.
    Handle options = GetCurrentItem(IT_GENERAL);
    for (int var : {VRG_larc_alpha, VRG_larc_g, VRG_larc_eta_l, VRG_larc_eta_t})
        SetItemDoubleVar(DBL_MAX, var, options);
    EXPECT_NEAR(IndexAt(CRIT_LARC03_05, {0, -246e6, 0, 0, 0}), 1.0, 1e-12);
    EXPECT_EQ(Text(), "mf(53)");
    EXPECT_NEAR(IndexAt(CRIT_LARC03_05, {0, -123e6, 0, 0, 0}), 0.25, 1e-12) << "quadratic in the stress";

    SetItemDoubleVar(60.0, VRG_larc_alpha, options);
    EXPECT_NEAR(IndexAt(CRIT_LARC03_05, {0, -246e6, 0, 0, 0}), 1.0, 1e-12);
    EXPECT_EQ(Text(), "mf(60)");
}

// ---- first-ply failure of a cross-ply ----

// A symmetric cross-ply [0/90]s of the carbon ply under the in-plane force Nx
// alone, evaluated with each plane-stress criterion as the criterion of
// unidirectional plies. The reserve factors are worked out here from
// classical laminate theory (Jones, Mechanics of Composite Materials, 2nd ed.,
// sections 2.6 and 4.2): symmetric, so B = 0 and no curvature; no shear
// coupling, so the mid-plane strains follow from the 2 x 2 block of A.
class CrossPlyTest : public LaminateTest {
protected:
    static constexpr double Nx = 1.0e5; // N/m

    void SetUp() override
    {
        LaminateTest::SetUp();
        FreeFailureCriteria();
        Handle ply = MakePly("CE");
        MakeUnidirectionalPly(ply);
        for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
            SetItemDoubleVar(0.0, var, ply);
        AddStrengthSets(ply, {
                                 {VRS_s1t, Carbon.Xt},        {VRS_s1c, Carbon.Xc},        {VRS_s2t, Carbon.Yt},
                                 {VRS_s2c, Carbon.Yc},        {VRS_s6, Carbon.S},          {VRS_s5, Carbon.S13},
                                 {VRS_s4, Carbon.S23},        {VRS_e1t, CarbonStrains[0]}, {VRS_e1c, CarbonStrains[1]},
                                 {VRS_e2t, CarbonStrains[2]}, {VRS_e2c, CarbonStrains[3]}, {VRS_e6, CarbonStrains[4]},
                             });
        laminate = MakeLaminate();
        for (double angle : {0.0, 90.0, 90.0, 0.0})
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(20.0, VRL_Tr, laminate);
        SetItemDoubleVar(0.0, VRL_mr, laminate);

        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, LOAD_PART_VARIABLE, part);
        SetItemIntVar(VRD_Choice, LOADING_A, part);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
            SetItemDoubleVar(0.0, var, part);
        SetItemDoubleVar(Nx, VRD_f1, part);
        for (int var : {VRD_tt, VRD_tb})
            SetItemDoubleVar(20.0, var, part);
        for (int var : {VRD_mt, VRD_mb})
            SetItemDoubleVar(0.0, var, part);

        Handle options = GetCurrentItem(IT_GENERAL);
        const std::pair<int, double> doubles[] = {{VRG_FoSv, 1.0}, {VRG_FoSc, 1.0}, {VRG_Tsai_Wu_F_12, -0.5}};
        for (const auto& [var, value] : doubles)
            SetItemDoubleVar(value, var, options);
        const std::pair<int, int> ints[] = {{VRG_StressPlaneM, 0}, {VRG_DLF, 0},         {VRG_Wrinkling, 0},
                                            {VRG_MultipleCrit, 0}, {VRG_FFuncN, 2},      {VRG_FFuncNC, 23},
                                            {VRG_FFuncNH, 6},      {VRG_FFuncNCH, 23},   {VRG_FFuncNADH, 23}};
        for (const auto& [var, value] : ints)
            SetItemIntVar(var, value, options);
    }

    void TearDown() override
    {
        FreeFailureCriteria();
        LaminateTest::TearDown();
    }

    // The on-axis ply stresses and strains of the 0 and 90 degree layers.
    struct PlyState {
        std::array<double, 3> stress, strain;
    };

    static std::array<PlyState, 2> HandPlyStates()
    {
        ReducedQ q = ReducedStiffness(CarbonEpoxy);
        const double t = CarbonEpoxy.t;
        // [0/90]s: two layers of each angle; Qbar(90) swaps Q11 and Q22.
        const double A11 = 2.0 * t * (q.Q11 + q.Q22);
        const double A22 = A11;
        const double A12 = 4.0 * t * q.Q12;
        const double det = A11 * A22 - A12 * A12;
        const double ex = A22 * Nx / det;
        const double ey = -A12 * Nx / det;
        auto at = [&](double e1, double e2) {
            return PlyState{{q.Q11 * e1 + q.Q12 * e2, q.Q12 * e1 + q.Q22 * e2, 0.0}, {e1, e2, 0.0}};
        };
        return {at(ex, ey), at(ey, ex)}; // 0 degrees: 1 along x; 90 degrees: 1 along y
    }

    // The reserve factor of a layer by each criterion, by hand.
    static double HandRF(int criterion, const PlyState& p)
    {
        const Strengths& k = Carbon;
        const double s1 = p.stress[0], s2 = p.stress[1];
        auto linear = [](double value, double tension, double compression) {
            return value > 0.0 ? tension / value : value < 0.0 ? compression / -value : DBL_MAX;
        };
        // a l^2 + b l - 1 = 0 for a quadratic criterion without a fixed part.
        auto quadratic = [](double a, double b) { return (-b + std::sqrt(b * b + 4.0 * a)) / (2.0 * a); };
        switch (criterion) {
        case CRIT_MAX_STRESS:
            return std::min(linear(s1, k.Xt, k.Xc), linear(s2, k.Yt, k.Yc));
        case CRIT_MAX_STRAIN:
            return std::min(linear(p.strain[0], CarbonStrains[0], CarbonStrains[1]),
                            linear(p.strain[1], CarbonStrains[2], CarbonStrains[3]));
        case CRIT_TSAI_WU: {
            const double F12 = -0.5 / std::sqrt(k.Xt * k.Xc * k.Yt * k.Yc);
            const double a = s1 * s1 / (k.Xt * k.Xc) + s2 * s2 / (k.Yt * k.Yc) + 2.0 * F12 * s1 * s2;
            const double b = (1.0 / k.Xt - 1.0 / k.Xc) * s1 + (1.0 / k.Yt - 1.0 / k.Yc) * s2;
            return quadratic(a, b);
        }
        case CRIT_HOFFMAN: {
            const double a = s1 * s1 / (k.Xt * k.Xc) + s2 * s2 / (k.Yt * k.Yc) - s1 * s2 / (k.Xt * k.Xc);
            const double b = (1.0 / k.Xt - 1.0 / k.Xc) * s1 + (1.0 / k.Yt - 1.0 / k.Yc) * s2;
            return quadratic(a, b);
        }
        case CRIT_TSAI_HILL: {
            const double X = s1 >= 0.0 ? k.Xt : k.Xc, Y = s2 >= 0.0 ? k.Yt : k.Yc;
            return 1.0 / std::sqrt(s1 * s1 / (X * X) - s1 * s2 / (X * X) + s2 * s2 / (Y * Y));
        }
        default: // Puck 2D in a layer under transverse tension without fibre weakening (mode A)
            return k.Yt / s2;
        }
    }

    // The type-0 laminate failure result under the loading's response at 0 degrees.
    Handle LaminateResult() const
    {
        for (Handle response : ChildrenOf(laminate, IT_LAMLRSP))
            if (GetItemPtrVar(VRL_hLoading, response) == loading)
                for (Handle result : ChildrenOf(response, IT_LAMRESRF))
                    if (GetItemIntVar(result, VRL_ResType) == 0)
                        return result;
        return nullptr;
    }

    // The type-0 failure result of layer k for the loading at 0 degrees.
    Handle LayerResult(int k) const { return LayerFailureResultAt(Stack(laminate)[k], loading, 0.0); }

    Handle laminate = nullptr;
    Handle loading = nullptr;
    MessageRecorder messages;
};

TEST_F(CrossPlyTest, FirstPlyFailureOfEachPlaneStressCriterionMatchesTheHandValueInThe90DegreeLayers)
{
    const std::array<PlyState, 2> plies = HandPlyStates();
    // Puck 2D by hand needs the 90-degree layer free of fibre weakening: its
    // fibre stress at failure stays below m Rc = 0.5 Xc.
    ASSERT_LT(std::fabs(plies[1].stress[0]) * HandRF(CRIT_PUCK_2D, plies[1]), 0.5 * Carbon.Xc);

    struct Case {
        int criterion;
        const char* mode; // null: the generic name of the dominant stress
        double tolerance;
    } cases[] = {
        {CRIT_MAX_STRESS, "2t", 1e-12}, {CRIT_MAX_STRAIN, "2t", 1e-12}, {CRIT_TSAI_WU, nullptr, 1e-12},
        {CRIT_TSAI_HILL, nullptr, 1e-12}, {CRIT_HOFFMAN, nullptr, 1e-12}, {CRIT_PUCK_2D, "iff(A)", 1e-5},
    };
    for (const Case& c : cases) {
        SetItemIntVar(VRG_FFuncNUD, c.criterion, GetCurrentItem(IT_GENERAL));
        LamDeleteResults();
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        ASSERT_EQ(LamCalcFPF(0.0), 1);

        const double rf0 = HandRF(c.criterion, plies[0]);
        const double rf90 = HandRF(c.criterion, plies[1]);
        ASSERT_LT(rf90, rf0) << c.criterion;
        const std::string mode = c.mode != nullptr ? c.mode : GetTxiText(TXI_FMODE_TENS_2);

        Handle result = LaminateResult();
        ASSERT_NE(result, nullptr) << c.criterion;
        EXPECT_NEAR(GetItemDoubleVar(VRL_RF, result), rf90, c.tolerance * rf90) << c.criterion;
        EXPECT_NEAR(GetItemDoubleVar(VRL_RF_v, result), rf90, c.tolerance * rf90) << c.criterion;
        EXPECT_NEAR(GetItemDoubleVar(VRL_MS, result), rf90 - 1.0, c.tolerance * rf90) << c.criterion;
        EXPECT_STREQ(GetItemStringVar(VRL_FailureMode, result), mode.c_str()) << c.criterion;
        EXPECT_EQ(std::string(GetItemStringVar(VRL_CritLayers, result)).rfind("(90", 0), 0u)
            << c.criterion << ": " << GetItemStringVar(VRL_CritLayers, result);
        for (int k = 0; k < 4; ++k) {
            Handle layer = LayerResult(k);
            ASSERT_NE(layer, nullptr) << c.criterion << " layer " << k;
            const bool is90 = k == 1 || k == 2;
            const double expected = is90 ? rf90 : rf0;
            // The 0-degree layers under Puck 2D are weakened by their fibre stress: not worked out here.
            if (is90 || c.criterion != CRIT_PUCK_2D) {
                EXPECT_NEAR(GetItemDoubleVar(VRY_RF, layer), expected, c.tolerance * expected)
                    << c.criterion << " layer " << k;
            }
            EXPECT_EQ(GetItemIntVar(layer, VRY_Criticality), is90 ? 1 : 2) << c.criterion << " layer " << k;
            if (is90) {
                EXPECT_STREQ(GetItemStringVar(VRY_FailureMode, layer), mode.c_str()) << c.criterion;
            }
        }
    }
}

// Each run reads the strengths and the load response as they are then: a
// strength edited between two runs, and a new load response, show in the
// reserve factor of the 90 degree layers (maximum stress: Yt over sigma2).
TEST_F(CrossPlyTest, EachRunReadsTheStrengthsAndStressesAsTheyAreThen)
{
    SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRESS, GetCurrentItem(IT_GENERAL));
    const double rf90 = HandRF(CRIT_MAX_STRESS, HandPlyStates()[1]);
    auto runAndCheck = [&](double expected, const char* what) {
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        ASSERT_EQ(LamCalcFPF(0.0), 1) << what;
        Handle layer = LayerResult(1);
        ASSERT_NE(layer, nullptr) << what;
        EXPECT_NEAR(GetItemDoubleVar(VRY_RF, layer), expected, 1e-12 * expected) << what;
    };
    runAndCheck(rf90, "first run");

    Handle ply = GetItemPtrVar(VRY_LhPly, Stack(laminate)[1]);
    for (Handle strength : ChildrenOf(ply, IT_STRESS))
        if (GetItemIntVar(strength, VRS_Type) == 1)
            SetItemDoubleVar(Carbon.Yt / 2.0, VRS_s2t, strength);
    runAndCheck(rf90 / 2.0, "half the transverse tensile strength");

    SetItemDoubleVar(2.0 * Nx, VRD_f1, ChildrenOf(loading, IT_LOADPART).front());
    SetCurrentItem(laminate);
    LamDeleteResults();
    runAndCheck(rf90 / 4.0, "and twice the load");
}

// Layer failure results left pending take the criticalities and modes of
// the run that wrote them last when they are read: after a second run that
// writes them again with other ranks (a strength edited in between, nothing
// read), they hold those ranks and the modes a run from scratch gives.
TEST_F(CrossPlyTest, PendingLayerResultsHoldTheRanksOfTheirLastRun)
{
    SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRESS, GetCurrentItem(IT_GENERAL));
    auto run = [&] {
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        return LamCalcFPF(0.0);
    };
    auto read = [&] {
        std::vector<std::string> values;
        for (int k = 0; k < 4; ++k) {
            Handle layer = LayerResult(k);
            if (layer == nullptr)
                return std::vector<std::string>{};
            for (int var : {VRY_Criticality_v, VRY_Criticality, VRY_Criticality_r})
                values.push_back(std::to_string(GetItemIntVar(layer, var)));
            for (int var : {VRY_FailureMode_v, VRY_FailureMode})
                values.emplace_back(GetItemStringVar(var, layer));
        }
        return values;
    };
    Handle ply = GetItemPtrVar(VRY_LhPly, Stack(laminate)[0]);
    auto setTransverseStrength = [&](double yt) {
        for (Handle strength : ChildrenOf(ply, IT_STRESS))
            if (GetItemIntVar(strength, VRS_Type) == 1)
                SetItemDoubleVar(yt, VRS_s2t, strength);
    };
    ASSERT_EQ(run(), 1);
    const std::vector<std::string> before = read();
    ASSERT_FALSE(before.empty());

    LamDeleteResults();
    ASSERT_EQ(run(), 1);
    setTransverseStrength(1.0e3 * Carbon.Yt);
    ASSERT_EQ(run(), 1);
    const std::vector<std::string> written = read();

    LamDeleteResults();
    ASSERT_EQ(run(), 1);
    const std::vector<std::string> scratch = read();
    EXPECT_EQ(written, scratch);
    // Five values a layer, the three criticalities first: the 90 degree
    // layers fail first, then the 0 degree layers with the stronger matrix.
    for (int k = 0; k < 4; ++k) {
        const bool is90 = k == 1 || k == 2;
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(before[5 * k + v], is90 ? "1" : "2") << "layer " << k;
            EXPECT_EQ(written[5 * k + v], is90 ? "2" : "1") << "layer " << k;
        }
    }
}

} // namespace
