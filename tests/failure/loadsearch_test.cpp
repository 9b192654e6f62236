// Tests of the failure-load search: the load factor at which known failure
// index functions reach 1, the unloaded, overflowing, critical and silent
// cases, the end of the search in every case, and the trial values it sets.
#include "store/store_fixture.h"

#include "failure/failure.h"

#include "testcriterion.h"

#include <cmath>
#include <limits>

namespace {

// The failure index as a function of the trial load factor, and the number
// of times the search asked for it.
double (*IndexOfFactor)(double factor) = nullptr;
int IndexCalls = 0;

void IndexAtTrialFactor(FailureEvalState* state)
{
    ++IndexCalls;
    state->kindValue[state->resultKind] = IndexOfFactor(trialFactor);
}

// A criterion that never reports a failure index.
void ReportNothing(FailureEvalState*)
{
    ++IndexCalls;
}

class LoadSearchTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        savedState = activeFailureState;
        savedOutOfPlane = outOfPlane;
        savedExtRequest = extRequest;
        savedKindCount = resultKindCount;
        activeFailureState = &state;
        outOfPlane = 0;
        extRequest = 0;
        resultKindCount = 3;
        state.resultKind = 2;
        failureSearch = SearchState{};
        failureSearch.stressParts[0] = 1000.0; // sigma1 scaled: the trial state is loaded
        IndexCalls = 0;
    }

    void TearDown() override
    {
        activeFailureState = savedState;
        outOfPlane = savedOutOfPlane;
        extRequest = savedExtRequest;
        resultKindCount = savedKindCount;
        StoreTest::TearDown();
    }

    // The factor the search finds for the index function, with the function
    // standing in for a criterion that names its own mode.
    double Search(double (*index)(double))
    {
        IndexOfFactor = index;
        InstalledCriterion criterion(CRIT_VON_MISES, EvalCriterionByLoadSearch, IndexAtTrialFactor);
        failureSearch.criterion = CRIT_VON_MISES;
        FailureLoadSearch();
        return failureSearch.factor;
    }

    FailureEvalState state{};
    FailureEvalState* savedState = nullptr;
    int savedOutOfPlane = 0;
    uint32_t savedExtRequest = 0;
    int savedKindCount = 0;
};

TEST_F(LoadSearchTest, FindsTheFactorAtWhichTheIndexReachesOne)
{
    struct Case {
        const char* what;
        double (*index)(double);
        double root;
        double tolerance; // relative; 0 means exactly
    } cases[] = {
        {"0.4 l, bracket [2, 4]", [](double l) { return 0.4 * l; }, 2.5, 5e-6},
        {"2 l, halving hits 1", [](double l) { return 2.0 * l; }, 0.5, 0.0},
        {"3 l, bracket [1/4, 1/2]", [](double l) { return 3.0 * l; }, 1.0 / 3.0, 5e-6},
        {"l, 1 at the start", [](double l) { return l; }, 1.0, 0.0},
        {"l^2 / 4, doubling hits 1", [](double l) { return l * l / 4.0; }, 2.0, 0.0},
        {"exp(l - 5)", [](double l) { return std::exp(l - 5.0); }, 5.0, 5e-6},
        {"(l / 1000)^3", [](double l) { return l * l * l / 1e9; }, 1000.0, 5e-6},
        {"100 l", [](double l) { return 100.0 * l; }, 0.01, 5e-6},
    };
    for (const Case& c : cases) {
        double factor = Search(c.index);
        if (c.tolerance == 0.0)
            EXPECT_EQ(factor, c.root) << c.what;
        else
            EXPECT_NEAR(factor, c.root, c.tolerance * c.root) << c.what;
        EXPECT_LT(IndexCalls, 100) << c.what;
        IndexCalls = 0;
    }
}

TEST_F(LoadSearchTest, GoldenStepsReachTheToleranceWithinTwentyFourSteps)
{
    // FI = 0.4 l: 1 at l = 1, doubled to 2 and 4; each golden step keeps at
    // least 0.618 of [2, 4], and 2 x 0.618^24 < 2e-5, twice the tolerance.
    Search([](double l) { return 0.4 * l; });
    EXPECT_LE(IndexCalls, 3 + 24);
}

TEST_F(LoadSearchTest, AnIndexAboveOneAtEveryFactorIsCritical)
{
    failureSearch.stressParts[3] = 10.0; // a fixed part keeps the trial stresses loaded
    EXPECT_EQ(Search([](double) { return 2.0; }), RF_CRIT);
    // 1, 1/2, ..., 2^-67 < 1e-20: one evaluation at the start, 67 halvings.
    EXPECT_EQ(IndexCalls, 68);
}

TEST_F(LoadSearchTest, UnloadedOrOverflowingTrialsGiveAnInfiniteFactor)
{
    failureSearch.stressParts[0] = 0.4; // 0.8 at twice the load: negligible
    EXPECT_EQ(Search([](double) { return 0.5; }), DBL_INF) << "negligible stresses";

    failureSearch.stressParts[0] = 1e150; // squared beyond 0.891 DBL_MAX from l = 2^14
    EXPECT_EQ(Search([](double l) { return 1e-300 * l; }), DBL_INF) << "overflow";
}

TEST_F(LoadSearchTest, AnIndexThatNeverReachesOneEndsAtTheDoublingLimit)
{
    // A fixed stress alone: the trial state neither vanishes nor overflows,
    // so the factor doubles to 2^1023, the first beyond DBL_MAX / 2.1.
    failureSearch.stressParts[0] = 0.0;
    failureSearch.stressParts[3] = 10.0;
    double factor = Search([](double) { return 0.5; });
    EXPECT_GT(factor, 8.56044349934436e307);
    EXPECT_LE(factor, std::ldexp(1.0, 1023));
    EXPECT_LE(IndexCalls, MAX_SEARCH_STEPS);
}

TEST_F(LoadSearchTest, AFlatIndexOfOneGivesAnInfiniteFactor)
{
    // FI = 1 at l = 1 and still 1 just below it: the hit is not a crossing.
    EXPECT_EQ(Search([](double) { return 1.0; }), DBL_INF);
}

TEST_F(LoadSearchTest, ACriterionWithoutAnIndexGivesAnUndefinedFactor)
{
    state.kindValue[2] = 0.5; // a value left by an earlier point is not taken as the index
    {
        InstalledCriterion criterion(CRIT_VON_MISES, EvalCriterionByLoadSearch, ReportNothing);
        failureSearch.criterion = CRIT_VON_MISES;
        FailureLoadSearch();
    }
    EXPECT_EQ(failureSearch.factor, DBL_MAX);
    EXPECT_EQ(IndexCalls, 1);

    EXPECT_EQ(Search([](double) { return std::numeric_limits<double>::quiet_NaN(); }), DBL_MAX) << "not a number";
}

TEST_F(LoadSearchTest, HalvingBelowTheToleranceEndsWithARefinedBracket)
{
    // FI > 1 down to l = 2^-16, below 1 from 2^-17 = 7.6e-6, under twice the
    // first tolerance (1e-5): the halving stops there and the bracket
    // [2^-17, 2^-16] is refined to the step at 1e-5.
    failureSearch.stressParts[0] = 1e9; // still loaded at the smallest trial
    double factor = Search([](double l) { return l > 1e-5 ? 2.0 : 0.5; });
    EXPECT_NEAR(factor, 1e-5, 5e-6 * 1e-5);
    EXPECT_LE(IndexCalls, MAX_SEARCH_STEPS);
}

TEST_F(LoadSearchTest, ApplyTrialLoadFactorCombinesScaledAndFixedParts)
{
    const double stress[10] = {100.0, -50.0, 20.0, 10.0, 0.0, 0.0, 30.0, 40.0, 1.0, 2.0};
    const double strain[8] = {1e-3, 2e-3, 3e-3, 1e-4, 0.0, -1e-4, 0.0, 0.0};
    std::copy(stress, stress + 10, failureSearch.stressParts);
    std::copy(strain, strain + 8, failureSearch.strainParts);
    std::fill(trialStress, trialStress + 5, 0.0);

    EXPECT_EQ(ApplyTrialLoadFactor(2.0), 1);
    EXPECT_EQ(trialFactor, 2.0);
    const double inPlane[3] = {210.0, -100.0, 40.0};
    const double strains[3] = {2.1e-3, 4e-3, 5.9e-3};
    for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(trialStress[j], inPlane[j]) << j;
        EXPECT_DOUBLE_EQ(trialStrain[j], strains[j]) << j;
    }
    EXPECT_EQ(trialStress[3], 0.0) << "out-of-plane stresses only when asked for";
    EXPECT_EQ(trialStress[4], 0.0);

    outOfPlane = 1;
    trialStrain[3] = trialStrain[4] = 7.0;
    EXPECT_EQ(ApplyTrialLoadFactor(2.0), 1);
    EXPECT_DOUBLE_EQ(trialStress[3], 61.0);
    EXPECT_DOUBLE_EQ(trialStress[4], 82.0);
    EXPECT_EQ(trialStrain[3], 0.0);
    EXPECT_EQ(trialStrain[4], 0.0);
}

TEST_F(LoadSearchTest, ApplyTrialLoadFactorRefusesNegligibleAndOverflowingStates)
{
    struct Case {
        const char* what;
        double scaled[3];
        double shear;
        int outOfPlane;
        int usable;
    } cases[] = {
        {"all within 1", {0.1, -0.2, 0.3}, 0.0, 0, 0},
        {"one beyond 1", {0.1, -2.0, 0.3}, 0.0, 0, 1},
        {"in-plane overflow", {1e160, 0.0, 0.0}, 0.0, 0, 0},
        {"shear overflow", {10.0, 0.0, 0.0}, 1e160, 1, 0},
        {"shear overflow not asked for", {10.0, 0.0, 0.0}, 1e160, 0, 1},
        {"only shear loaded", {0.0, 0.0, 0.0}, 5.0, 1, 1},
    };
    for (const Case& c : cases) {
        failureSearch = SearchState{};
        std::copy(c.scaled, c.scaled + 3, failureSearch.stressParts);
        failureSearch.stressParts[6] = c.shear;
        outOfPlane = c.outOfPlane;
        EXPECT_EQ(ApplyTrialLoadFactor(1.0), c.usable) << c.what;
    }
}

// The evaluate function takes the state's parts: FI = sigma1 / 4000 with
// sigma1 = 1000 l fails at l = 4.
void QuarterOfSigma1OverStrength(FailureEvalState* state)
{
    state->kindValue[state->resultKind] = trialStress[0] / 4000.0;
}

TEST_F(LoadSearchTest, ACriterionNamingItsModeKeepsTheFactorAsItsValue)
{
    failureSearch = SearchState{};
    state.stressScaled[0] = 1000.0;
    state.criterion = CRIT_VON_MISES;
    InstalledCriterion criterion(CRIT_VON_MISES, EvalCriterionByLoadSearch, QuarterOfSigma1OverStrength);
    EvalCriterionByLoadSearch(&state);
    EXPECT_NEAR(state.kindValue[2], 4.0, 5e-6 * 4.0);
}

TEST_F(LoadSearchTest, AnyOtherCriterionReportsTheFactorAsTheLayerMinimum)
{
    // One layer, three kinds: the tables a report needs.
    double rows[3][1] = {{DBL_MAX}, {DBL_MAX}, {DBL_MAX}};
    double* minima[3] = {rows[0], rows[1], rows[2]};
    char cells[3][1][FAILURE_MODE_TEXT_SIZE] = {{"-"}, {"-"}, {"-"}};
    char(*texts[3])[FAILURE_MODE_TEXT_SIZE] = {cells[0], cells[1], cells[2]};
    state.layerMinRF = minima;
    state.modeTexts = texts;
    state.layerCount = 1;
    state.layerIndex = 0;
    state.stressScaled[0] = 1000.0;
    state.criterion = CRIT_TSAI_HILL_3D;

    InstalledCriterion criterion(CRIT_TSAI_HILL_3D, EvalCriterionByLoadSearch, QuarterOfSigma1OverStrength);
    EvalCriterionByLoadSearch(&state);
    EXPECT_NEAR(state.kindValue[2], 4.0, 5e-6 * 4.0);
    EXPECT_EQ(rows[2][0], state.kindValue[2]);
    EXPECT_EQ(rows[0][0], DBL_MAX) << "other kinds untouched";
}

#ifndef NDEBUG
void SearchAgain(FailureEvalState*)
{
    FailureLoadSearch();
}

TEST_F(LoadSearchTest, ASearchInsideASearchIsRefused)
{
    InstalledCriterion criterion(CRIT_VON_MISES, EvalCriterionByLoadSearch, SearchAgain);
    failureSearch.criterion = CRIT_VON_MISES;
    EXPECT_DEATH(FailureLoadSearch(), "inside another");
}
#endif

} // namespace
