// Tests of the distributed-environment check and the nominal strength sets of
// the probabilistic analyses.
#include "applicability_fixture.h"
#include "support/plyenvironments.h"

namespace {

class EnvironmentCheckTest : public ApplicabilityTest {
protected:
    void SetEnvironment(double temperatureTop, double temperatureBottom, double moistureTop, double moistureBottom)
    {
        SetItemDoubleVar(temperatureTop, VRC_Env_Temp_top, CurrentCase);
        SetItemDoubleVar(temperatureBottom, VRC_Env_Temp_bottom, CurrentCase);
        SetItemDoubleVar(moistureTop, VRC_Env_Moist_top, CurrentCase);
        SetItemDoubleVar(moistureBottom, VRC_Env_Moist_bottom, CurrentCase);
    }

    // Every ply of the case gets `count` environment sets (with strength sets
    // named).
    void GiveEnvironmentSets(int count)
    {
        for (Handle ply : {plyA, plyB})
            for (int k = 0; k < count; ++k)
                AddPlyEnvironment(ply, 20.0 + 50.0 * k, 0.0, "env");
        for (Handle ply : {plyA, plyB})
            for (Handle set = FirstChild(ply); set != nullptr; set = set->next)
                if (set->type == IT_PLYENVIRON)
                    SetItemStringVar(VRPV_StrengthSetName, set, "S");
    }
};

// One set per ply plus one per distributed quantity; within 1 % a value does
// not count as distributed.
TEST_F(EnvironmentCheckTest, SetsNeededFollowTheDistributedQuantities)
{
    struct Case {
        double tTop, tBottom, mTop, mBottom;
        int setsGiven;
        int expected;
    };
    const Case cases[] = {
        {300.0, 350.0, 0.1, 0.1, 1, 0},   {300.0, 350.0, 0.1, 0.1, 2, 1},   {350.0, 300.0, 0.1, 0.1, 1, 0},
        {350.0, 300.0, 0.1, 0.1, 2, 1},   {300.0, 302.0, 0.1, 0.5, 1, 0},   {300.0, 302.0, 0.1, 0.5, 2, 1},
        {300.0, 350.0, 0.1, 0.5, 2, 0},   {300.0, 350.0, 0.1, 0.5, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tTop << "/" << c.tBottom << " " << c.mTop << "/" << c.mBottom
                                        << " sets " << c.setsGiven);
        for (Handle ply : {plyA, plyB})
            DeleteChildItems(ply, IT_PLYENVIRON);
        GiveEnvironmentSets(c.setsGiven);
        SetEnvironment(c.tTop, c.tBottom, c.mTop, c.mBottom);
        RecordedMessages().clear();
        EXPECT_EQ(CheckDistributedEnvironment(nullptr, 34), c.expected);
        EXPECT_EQ(NoteLists().size(), c.expected == 1 ? 0u : 1u);
    }
}

TEST_F(EnvironmentCheckTest, NotesOfRefusedKindsAndMissingStrengthSets)
{
    SetEnvironment(300.0, 350.0, 0.1, 0.1);
    GiveEnvironmentSets(2);
    EXPECT_EQ(CheckDistributedEnvironment(nullptr, 36), 0);
    const std::vector<std::vector<std::string>> refused = {
        {"Distributed environment", "(different T/m top/bottom values)", "is not applicable to this analysis"}};
    EXPECT_EQ(NoteLists(), refused);

    RecordedMessages().clear();
    for (Handle set = FirstChild(plyB); set != nullptr; set = set->next)
        if (set->type == IT_PLYENVIRON) {
            free(SetItemStringVar(VRPV_StrengthSetName, set, nullptr));
            break;
        }
    EXPECT_EQ(CheckDistributedEnvironment(nullptr, 34), 1);
    EXPECT_EQ(CheckDistributedEnvironment(nullptr, 41), 0);
    const std::vector<std::vector<std::string>> missing = {
        {"Not enough environment data sets to perform", "analysis with distributed environment",
         "ply : B in laminate : L1", "missing set type:  strength"}};
    EXPECT_EQ(NoteLists(), missing);

    // The quiet flag leaves these notes out too; the refusal stands.
    RecordedMessages().clear();
    SetItemIntVar(VRG_check_quiet, 1, options);
    EXPECT_EQ(CheckDistributedEnvironment(nullptr, 36), 0);
    EXPECT_TRUE(MessageRecorder::Lines().empty());
}

// The prerequisites stop at the environment check before the applicability
// check runs; without a distributed environment only the latter decides.
TEST_F(EnvironmentCheckTest, PrerequisitesJoinBothChecks)
{
    SetEnvironment(300.0, 350.0, 0.1, 0.1);
    SetItemDoubleVar(DBL_MAX, VRP_nu_12, plyB);
    EXPECT_EQ(CheckAnalysisPrerequisites(nullptr, 34), 0);
    ASSERT_EQ(NoteLists().size(), 1u);
    EXPECT_EQ(NoteLists()[0][0], "Not enough environment data sets to perform");

    RecordedMessages().clear();
    SetEnvironment(300.0, 300.0, 0.1, 0.1);
    EXPECT_EQ(CheckAnalysisPrerequisites(nullptr, 34), 0);
    ASSERT_EQ(NoteLists().size(), 1u);
    EXPECT_EQ(NoteLists()[0][0], Txi(TXI_MIPD_HEADER));
}

// A probabilistic run needs every ply on its "Nominal" strength set, spelt
// exactly so.
TEST_F(EnvironmentCheckTest, ProbabilisticRunsNeedNominalStrengthSets)
{
    SetCurrentItem(CurrentCase);
    Handle analysis = CreateStoreItem(IT_PROPABSA);
    SetItemStringVar(VRPB_LaminateName, analysis, "L1");
    SetItemStringVar(VRP_StrengthSetName, plyA, "Nominal");
    SetItemStringVar(VRP_StrengthSetName, plyB, "nominal");
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 38), 0);
    const std::vector<std::vector<std::string>> expected = {{"Strength sets must be set to nominal in:", "B"}};
    EXPECT_EQ(NoteLists(), expected);

    RecordedMessages().clear();
    SetItemStringVar(VRP_StrengthSetName, plyB, "Nominal");
    EXPECT_EQ(CheckAnalysisApplicability(nullptr, 38), 1);
    EXPECT_TRUE(NoteLists().empty());
}

} // namespace
