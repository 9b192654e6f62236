// Tests of the mechanical joint result levels as reports read them: which
// fastener result and hole-angle result become current, and when the
// analysis runs first.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "laminate/laminate_fixture.h"

namespace {

// Checks which fastener result and hole-angle result become current when joint results are
// evaluated. The fixture puts MakeResultsStep into slot 11 of AnalysisSolverSteps, so a run
// triggered by an evaluation builds a tiny result tree instead of solving, and StepRuns counts
// those runs. Each test sets the run state and the wanted angle VRG_ntc_phi, evaluates, and then
// reads the angle of the current item.
int StepRuns = 0;

// Stands in for the mechanical joint run: makes the joint-load item with one
// fastener result and one hole-angle result.
int MakeResultsStep(int)
{
    ++StepRuns;
    Handle loads = CreateStoreItem(IT_MJLOADS);
    // The value -1 stands for no laminate or fastener chosen yet.
    for (int var : {VRCL_critical_lam, VRCL_critical_fast, VRCL_current_lam, VRCL_current_fast})
        SetItemIntVar(var, -1, loads);
    Handle fastener = CreateStoreItem(IT_MJFRES);
    SetItemIntVar(VRCF_Laminate_i, 0, fastener);
    SetItemIntVar(VRCF_Fastener, 0, fastener);
    SetItemDoubleVar(2.5, VRCR_theta, CreateStoreItem(IT_MJLRSPRES));
    SetCurrentItem(loads);
    return 1;
}

class MechJointResultTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedStep_ = AnalysisSolverSteps[11];
        AnalysisSolverSteps[11] = MakeResultsStep;
        StepRuns = 0;
        joint = CreateStoreItem(IT_MJOINT);
        SetItemStringVar(VRMJ_Lam1, joint, "skin");
        SetItemStringVar(VRMJ_Lam2, joint, "doubler");
    }
    void TearDown() override
    {
        AnalysisSolverSteps[11] = savedStep_;
        // Clears the run state, so the next test starts outside a joint run.
        SetAnalysisRunState(nullptr, 0, 0);
        LaminateTest::TearDown();
    }

    // A fastener result of the current joint-load item with hole-angle
    // results at the angles.
    static Handle FastenerResult(Handle loads, int laminate, int fastener, std::initializer_list<double> angles)
    {
        // Made current before the create calls, so that the new result belongs to this joint-load
        // item and not to whichever was current before.
        SetCurrentItem(loads);
        Handle result = CreateStoreItem(IT_MJFRES);
        SetItemIntVar(VRCF_Laminate_i, laminate, result);
        SetItemIntVar(VRCF_Fastener, fastener, result);
        for (double angle : angles)
            SetItemDoubleVar(angle, VRCR_theta, CreateStoreItem(IT_MJLRSPRES));
        return result;
    }

    // Returns -1 when no hole-angle result is current, a value that no angle used in these tests
    // can equal.
    static double CurrentAngle()
    {
        Handle item = GetCurrentItem(IT_MJLRSPRES);
        return item != nullptr ? GetItemDoubleVar(VRCR_theta, item) : -1.0;
    }

    Handle joint = nullptr;

private:
    AnalysisSolverStep savedStep_ = nullptr;
};

TEST_F(MechJointResultTest, OutsideAJointRunNothingRunsOrChanges)
{
    // The angle is the one MakeResultsStep would create, so an unwanted run would have a matching
    // item to select.
    SetDoubleVar(VRG_ntc_phi, 2.5);
    EvalMechJointResults();
    EXPECT_EQ(StepRuns, 0);
    EXPECT_EQ(GetNthItem(0, IT_MJLOADS), nullptr);
}

TEST_F(MechJointResultTest, TheFirstReadRunsTheAnalysisOnceAndFindsTheAngle)
{
    // Run state 11 matches the replaced slot, and no joint-load item exists yet, so the first
    // evaluation has to run the step. The second finds results present and only searches them.
    SetAnalysisRunState(nullptr, 11, 0);
    SetDoubleVar(VRG_ntc_phi, 2.5);
    EvalMechJointResults();
    EXPECT_EQ(CurrentAngle(), 2.5);
    SetDoubleVar(VRG_ntc_phi, 2.4);
    EvalMechJointResults();
    EXPECT_EQ(StepRuns, 1);
    EXPECT_EQ(CurrentAngle(), 2.5) << "no item at 2.4: the current one stays";
}

TEST_F(MechJointResultTest, ReadingAResultOfAnyLevelRunsTheAnalysisOnce)
{
    SetAnalysisRunState(nullptr, 11, 0);
    SetDoubleVar(VRG_ntc_phi, 2.5);
    EvaluateVar(VRCL_RF_crit);
    EXPECT_EQ(StepRuns, 1);
    // Drops the current fastener result but not the stored items, so the next evaluation must
    // select one again without a second run.
    ClearCurrentItemTree(IT_MJFRES);
    EvaluateVar(VRCF_P);
    EXPECT_NE(GetCurrentItem(IT_MJFRES), nullptr);
    ClearCurrentItemTree(IT_MJFRES);
    EvaluateVar(VRCR_sig_r_f);
    EXPECT_EQ(CurrentAngle(), 2.5);
    EXPECT_EQ(StepRuns, 1);
}

// Each fastener result has one angle of its own besides 0, so the angle found tells which result
// was chosen. In the first row the critical pair, laminate 1 and fastener 2, leads to the result
// holding 30 although "skin" is current. In the second row "doubler" gives laminate 1 and the
// unset fastener falls back to 0, which leads to 20.
TEST_F(MechJointResultTest, TheReportedFastenerResultFollowsResultTypeAndLaminate)
{
    SetAnalysisRunState(nullptr, 10, 0);
    Handle loads = CreateStoreItem(IT_MJLOADS);
    SetItemIntVar(VRCL_critical_lam, 1, loads);
    SetItemIntVar(VRCL_critical_fast, 2, loads);
    SetItemIntVar(VRCL_current_lam, -1, loads);
    SetItemIntVar(VRCL_current_fast, -1, loads);
    FastenerResult(loads, 0, 0, {0.0, 10.0});
    FastenerResult(loads, 1, 0, {0.0, 20.0});
    FastenerResult(loads, 1, 2, {0.0, 30.0});
    SetCurrentItem(loads);
    struct Case {
        int resultType;
        const char* laminate;
        double angle;
        double expected;
    } cases[] = {
        {2, "skin", 30.0, 30.0},    // the critical location, whatever laminate is current
        {0, "doubler", 20.0, 20.0}, // laminate 1 by its name in the joint, fastener 0
        {0, "skin", 10.0, 10.0},
        {0, "other", 10.0, 10.0},   // neither name: laminate 0
    };
    for (const Case& c : cases) {
        SetIntVar(VRG_ResType, c.resultType);
        SetCurrentItem(MakeLaminate(c.laminate));
        // Set for each row, because the search needs the angle that exists only in the expected
        // result.
        SetDoubleVar(VRG_ntc_phi, c.angle);
        EvalMechJointResults();
        EXPECT_EQ(CurrentAngle(), c.expected) << c.resultType << " " << c.laminate;
    }
    EXPECT_EQ(StepRuns, 0) << "results exist: nothing runs";
}

} // namespace
