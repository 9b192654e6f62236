// The bonded joint runs on the store: input from the joint objects, results in
// the case's joint result item, refusals, and the scarf segment laminates.
#include "joint/joint.h"

#include "laminate/laminate_fixture.h"
#include "startup/startup.h"
#include "failure/failure.h"
#include "support/failuresetup.h"

#include <cfloat>

namespace {

// Sets up a complete single lap joint that runs as it stands; a test changes a few values and runs
// again. The run functions take no arguments: they work on the stored items and options, leave
// results in a child item of the current case, and report through their return value and
// BondedJointLastRunError.
class JointRunTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedMode_ = RunMode;
        RunMode = RUN_BATCH;
        MakePly("CFRP");
        for (const char* name : {"L1", "L2"}) {
            MakeLaminate(name);
            // A symmetric stack of eight layers of 0.125 mm each, 1.0 mm in all. The scarf test
            // depends on that total.
            for (double theta : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
                Layer("CFRP", theta);
            Mark(MOD_STOP);
        }
        Handle adhesive = MakePly("ADH", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        SetItemDoubleVar(0.35, VRP_nu_13, adhesive);
        // Two stress points, 30 MPa at strain 0.01 and 120 MPa at 0.05, the same numbers as in
        // kernel_test.cpp. A failure run needs them; a load response does not.
        AddStrengthItem(adhesive, 1, {{VRS_s1t, 30e6}, {VRS_s1c, 60e6}, {VRS_e1t, 0.01}});
        AddStrengthItem(adhesive, 0, {{VRS_s1t, 120e6}, {VRS_s1c, 240e6}, {VRS_e1t, 0.05}});

        joint_ = CreateStoreItem(IT_JOINT);
        SetItemStringVar(VRJ_Name, joint_, "J");
        SetItemStringVar(VRJ_Lam1, joint_, "L1");
        SetItemStringVar(VRJ_Lam2, joint_, "L2");
        SetItemStringVar(VRJ_Adh1, joint_, "ADH");
        SetItemDoubleVar(0.0002, VRJ_Adh1Ta, joint_);
        SetItemDoubleVar(0.025, VRJ_Length, joint_);
        SetItemIntVar(VRJ_Type, JT_SINGLELAP, joint_);

        load_ = CreateStoreItem(IT_JOINTLOAD);
        SetItemIntVar(VRJL_Type, JLT_BC1, load_);
        SetItemDoubleVar(1e5, VRJL_N_x_r, load_);
        // The unused loads are set to zero explicitly, because a new item holds DBL_MAX in
        // variables that were never set.
        for (int var : {VRJL_N_xy_r, VRJL_M_x_r, VRJL_Q_x_r})
            SetItemDoubleVar(0.0, var, load_);
        // Two of the four lengths are given and the other two are marked undefined.
        SetItemDoubleVar(0.05, VRJL_L_1, load_);
        SetItemDoubleVar(0.05, VRJL_L_2, load_);
        SetItemDoubleVar(DBL_MAX, VRJL_L_c, load_);
        SetItemDoubleVar(DBL_MAX, VRJL_L_tot, load_);

        Handle options = GetCurrentItem(IT_GENERAL);
        // 1 selects the load response; the tests write 0 here before the failure runs they expect
        // to succeed.
        SetItemIntVar(VRG_bjAnalysisType, 1, options);
        SetItemIntVar(VRG_bjAdhesiveModel, 0, options);
        SetItemIntVar(VRG_bjAdherendModel, 1, options);
        SetItemDoubleVar(1.5, VRG_FoSv, options);
    }

    void TearDown() override
    {
        RunMode = savedMode_;
        LaminateTest::TearDown();
    }

    // Gives nullptr as long as no run has stored anything, which is how the refusal test proves
    // that nothing was written.
    static Handle ResultItem()
    {
        std::vector<Handle> items = ChildrenOf(GetCurrentItem(IT_CASE), IT_JLRSPRES);
        return items.empty() ? nullptr : items.front();
    }

    static double Table(Handle item, int var, int i) { return GetItemDoubleTblVar(var, item, i); }

    Handle joint_ = nullptr;
    Handle load_ = nullptr;
    int savedMode_ = 0;
};

} // namespace

// Runs the load response first and then a failure run on the same joint, which must refill the
// existing result item instead of adding another.
TEST_F(JointRunTest, LoadResponseFillsTheJointResultItem)
{
    ASSERT_EQ(RunBondedJointLoadResponse(), 1) << BondedJointLastRunError();
    Handle item = ResultItem();
    ASSERT_NE(item, nullptr);
    const int count = GetItemIntVar(item, VRJR_x_1_no);
    // Each 50 mm free length has 10 intervals of 5 mm and the 25 mm overlap has 125 of 0.2 mm. One
    // closing point makes 146.
    EXPECT_EQ(count, 10 + 125 + 10 + 1);
    EXPECT_EQ(GetItemIntVar(item, VRJR_x_2_no), count);
    EXPECT_EQ(GetItemIntVar(item, VRJR_adh_x_no1), 126);
    EXPECT_EQ(GetItemTblCount(VRJR_taux1, item), count);
    EXPECT_EQ(GetItemTblCount(VRJR_u3, item), count);
    // The adhesive shear along the overlap carries the load across.
    double integral = 0;
    // Adhesive values use the station index of the whole joint, so the overlap runs from point 10
    // to point 135. The loop stops at 134 because it also reads i + 1.
    for (int i = 10; i < 135; i++)
        integral += 0.5 * (Table(item, VRJR_taux1, i) + Table(item, VRJR_taux1, i + 1)) *
                    (Table(item, VRJR_x_adh1, i + 1) - Table(item, VRJR_x_adh1, i));
    EXPECT_NEAR(integral, 1e5, 3e2);
    EXPECT_NEAR(Table(item, VRJR_N_x1, 0), 1e5, 1e-1);
    // The origin is the start of the overlap, so the free end of adherend 1 lies at minus L_1.
    EXPECT_NEAR(Table(item, VRJR_x1, 0), -0.05, 1e-12);
    // Set 3 is empty: its tables hold undefined values, the coordinates those of set 2.
    EXPECT_EQ(Table(item, VRJR_N_x3, 0), DBL_MAX);
    EXPECT_EQ(Table(item, VRJR_x3, count - 1), Table(item, VRJR_x2, count - 1));
    // A load response computes no reserve factor and leaves the field undefined.
    EXPECT_EQ(GetItemDoubleVar(VRJR_RF_adh, item), DBL_MAX);
    EXPECT_EQ(ChildrenOf(GetCurrentItem(IT_CASE), IT_LAMINATE).size(), 2u);

    // A failure run scales the load by the variable factor of safety and stores
    // the adhesive reserve factor.
    SetItemIntVar(VRG_bjAnalysisType, 0, GetCurrentItem(IT_GENERAL));
    ASSERT_EQ(RunBondedJointFailure(), 1) << BondedJointLastRunError();
    EXPECT_EQ(ResultItem(), item);
    double rf = GetItemDoubleVar(VRJR_RF_adh, item);
    EXPECT_GT(rf, 0.0);
    // The upper bound matters because DBL_MAX, the value for "not computed", would pass the check
    // above.
    EXPECT_LT(rf, DBL_MAX);
}

TEST_F(JointRunTest, RefusedJointsStoreNothing)
{
    SetItemStringVar(VRJ_Lam2, joint_, "L9");
    EXPECT_EQ(RunBondedJointLoadResponse(), 0);
    EXPECT_STREQ(BondedJointLastRunError(), "Laminate 'L9' of joint 'J' not found");
    // The laminate is restored first so that the adhesive is the only thing wrong in the next run.
    SetItemStringVar(VRJ_Lam2, joint_, "L2");
    SetItemStringVar(VRJ_Adh1, joint_, "GLUE");
    EXPECT_EQ(RunBondedJointFailure(), 0);
    EXPECT_STREQ(BondedJointLastRunError(), "Adhesive 'GLUE' of joint 'J' not found");
    EXPECT_EQ(ResultItem(), nullptr);

    // A matrix-material adhesive has no stress points: refused by a failure run.
    SetItemIntVar(VRG_bjAnalysisType, 0, GetCurrentItem(IT_GENERAL));
    // The matrix takes the name the joint already refers to, so the joint itself needs no change;
    // the lookup finds matrix materials as well as plies.
    Handle matrix = CreateStoreItem(IT_MATRIX);
    SetItemStringVar(VRMA_Name, matrix, "GLUE");
    SetItemDoubleVar(3e9, VRMA_E, matrix);
    SetItemDoubleVar(0.35, VRMA_nu, matrix);
    EXPECT_EQ(FindPlyOrMatrixByName("GLUE"), matrix);
    EXPECT_EQ(RunBondedJointFailure(), 0);
    EXPECT_NE(std::string(BondedJointLastRunError()).find("stress point"), std::string::npos);
    EXPECT_EQ(ResultItem(), nullptr);
    // The same joint passes as a load response, which shows that the refusal came from the missing
    // stress points and not from the matrix material.
    SetItemIntVar(VRG_bjAnalysisType, 1, GetCurrentItem(IT_GENERAL));
    EXPECT_EQ(RunBondedJointLoadResponse(), 1) << BondedJointLastRunError();
}

// A scarf run needs extra laminates for its segments. The count of two after a run, L1 and L2,
// shows that they were removed again.
TEST_F(JointRunTest, ScarfJointsBuildAndDeleteTheirSegmentLaminates)
{
    SetItemIntVar(VRJ_Type, JT_SINGLESCARF, joint_);
    SetItemDoubleVar(0.0003, VRJ_t1, joint_);
    SetItemDoubleVar(0.0007, VRJ_t2, joint_);
    // An overlap of 1.2 mm in steps of 0.05 mm gives 24 intervals, hence the 25 adhesive points
    // below.
    SetItemDoubleVar(0.0012, VRJ_Length, joint_);
    ASSERT_EQ(RunBondedJointLoadResponse(), 1) << BondedJointLastRunError();
    EXPECT_EQ(ChildrenOf(GetCurrentItem(IT_CASE), IT_LAMINATE).size(), 2u);
    EXPECT_EQ(GetItemIntVar(ResultItem(), VRJR_adh_x_no1), 25);

    // The laminate is 1.0 mm thick, so this value equals h1 and just misses the strict upper
    // limit.
    SetItemDoubleVar(0.001, VRJ_t1, joint_); // the whole laminate
    EXPECT_EQ(RunBondedJointLoadResponse(), 0);
    EXPECT_STREQ(BondedJointLastRunError(), "Value must be in range 0 <= t_1 < h1");

    SetItemIntVar(VRJ_Type, JT_DOUBLESCARF, joint_);
    SetItemDoubleVar(0.0004, VRJ_t1, joint_);
    SetItemDoubleVar(0.0001, VRJ_t_2t, joint_);
    SetItemDoubleVar(0.0001, VRJ_t_2b, joint_);
    ASSERT_EQ(RunBondedJointLoadResponse(), 1) << BondedJointLastRunError();
    EXPECT_EQ(ChildrenOf(GetCurrentItem(IT_CASE), IT_LAMINATE).size(), 2u);
}

// AddLayerToLaminate names no target: it adds to the current laminate, which is `part` once
// MakeLaminate has created it.
TEST_F(JointRunTest, SubLaminatesCopyStackLayers)
{
    Handle source = FindItemByName("L1", VRL_Name, IT_LAMINATE);
    std::vector<Handle> layers = Stack(source);
    ASSERT_EQ(layers.size(), 8u);
    Handle part = MakeLaminate("part");
    // Source layers 1 to 3 (45, -45, 90) go to positions 0 to 2; rising positions keep their
    // order.
    for (int p = 0; p < 3; p++)
        AddLayerToLaminate(layers[static_cast<size_t>(p + 1)], p);
    std::vector<Handle> copied = Stack(part);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, copied[0]), 45.0);
    EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, copied[2]), 90.0);
    EXPECT_NEAR(LaminateStackThickness(), 0.375e-3, 1e-15);
    // Position 0 inserts first.
    AddLayerToLaminate(layers[0], 0);
    // The 0 degree layer now leads and the others have moved up, giving four layers of 0.125 mm.
    EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, Stack(part)[0]), 0.0);
    EXPECT_NEAR(LaminateStackThickness(), 0.5e-3, 1e-15);
}

// Runs the same joint without and then with ply strengths, to separate a laminate check that was
// skipped from one that was carried out.
TEST_F(JointRunTest, FailureRunEvaluatesTheLaminatesAtTheStations)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    SetItemIntVar(VRG_bjAnalysisType, 0, options);
    Handle ply = FindItemByName("CFRP", VRP_Name, IT_PLY);
    MakeUnidirectionalPly(ply);

    // Without strength data the silent check stops the evaluation.
    ASSERT_EQ(RunBondedJointFailure(), 1) << BondedJointLastRunError();
    Handle item = ResultItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRJR_RF_lam_1j, item), DBL_MAX);
    // The error text can be filled even though the run returned 1, so a caller that needs the
    // laminate results has to look at both.
    EXPECT_NE(std::string(BondedJointLastRunError()).find("not evaluated"), std::string::npos);

    AddStrengthSets(ply, {{VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 50e6}, {VRS_s2c, 200e6},
                          {VRS_s6, 70e6}, {VRS_s5, 70e6}});
    ASSERT_EQ(RunBondedJointFailure(), 1) << BondedJointLastRunError();
    // A run with nothing to report empties the text, so the earlier message does not linger.
    EXPECT_STREQ(BondedJointLastRunError(), "");
    // Only adherends 1 and 2 exist in a single lap, each with a "j" and an "e" value; those of
    // adherend 3 stay undefined, with "-" as failure mode.
    double rf[4] = {GetItemDoubleVar(VRJR_RF_lam_1j, item), GetItemDoubleVar(VRJR_RF_lam_2j, item),
                    GetItemDoubleVar(VRJR_RF_lam_1e, item), GetItemDoubleVar(VRJR_RF_lam_2e, item)};
    for (double v : rf) {
        EXPECT_GT(v, 0.0);
        EXPECT_LT(v, DBL_MAX);
    }
    EXPECT_EQ(GetItemDoubleVar(VRJR_RF_lam_3j, item), DBL_MAX);
    EXPECT_STREQ(GetItemStringVar(VRJR_FailureMode_3e, item), "-");
    // The overall factor is the smallest of the four, compared exactly because it must be one of
    // these values. Which of them governs is left open, so the location check accepts all four
    // names.
    double smallest = std::min(std::min(rf[0], rf[1]), std::min(rf[2], rf[3]));
    EXPECT_EQ(GetItemDoubleVar(VRJR_RF_lam, item), smallest);
    const std::string location = GetItemStringVar(VRJR_CritLocation, item);
    EXPECT_TRUE(location == "1j" || location == "2j" || location == "1e" || location == "2e") << location;
    // No station or check load remains.
    EXPECT_TRUE(ChildrenOf(GetCurrentItem(IT_CASE), IT_LOADING).empty());
}
