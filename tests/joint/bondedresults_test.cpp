// The evaluator of bonded joint results: the analysis runs once, when the
// case has no result yet, and the case's result becomes current.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "store/store_fixture.h"

#include <cfloat>

namespace {

int StepRuns = 0;

// Stands in for the bonded joint run: stores one result in the case.
int StoreResultStep(int)
{
    ++StepRuns;
    SetCurrentItem(GetCurrentItem(IT_CASE));
    SetItemDoubleVar(1.25, VRJR_RF_adh, CreateStoreItem(IT_JLRSPRES));
    return 1;
}

class BondedJointResultTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        savedStep_ = AnalysisSolverSteps[8];
        AnalysisSolverSteps[8] = StoreResultStep;
        SetAnalysisRunState(nullptr, 8, 0);
        StepRuns = 0;
    }
    void TearDown() override
    {
        AnalysisSolverSteps[8] = savedStep_;
        SetAnalysisRunState(nullptr, 0, 0);
        StoreTest::TearDown();
    }

private:
    AnalysisSolverStep savedStep_ = nullptr;
};

TEST_F(BondedJointResultTest, ReadingAResultTwiceRunsTheAnalysisOnce)
{
    for (int read = 0; read < 2; ++read) {
        ClearCurrentItemTree(IT_JLRSPRES);
        EvaluateVar(VRJR_RF_adh);
        ASSERT_NE(GetCurrentItem(IT_JLRSPRES), nullptr);
        EXPECT_EQ(GetDoubleVar(VRJR_RF_adh), 1.25);
    }
    EXPECT_EQ(StepRuns, 1);
}

TEST_F(BondedJointResultTest, ARunThatStoresNothingLeavesNoResult)
{
    AnalysisSolverSteps[8] = [](int) { return ++StepRuns, 0; };
    EvaluateVar(VRJR_RF_adh);
    EXPECT_EQ(GetCurrentItem(IT_JLRSPRES), nullptr);
    EXPECT_EQ(StepRuns, 1);
}

} // namespace
