// The shipped bonded joint reports in a batch run: a case file with two
// laminates, an adhesive ply, a joint and a joint load is opened and both
// reports run the analysis they show, without error lines; the adherend
// force at the loaded end is the applied end load.
#include "laminate/laminate_fixture.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include "casefile/casefile.h"
#include "joint/joint.h"

#include <cfloat>
#include <cstdlib>
#include <sys/wait.h>

namespace {

// Builds a bonded joint case in the store, saves it as a case file and runs the korvan program on
// it in a child process. SetUp fills the store and a private home folder; a test then calls
// WriteCaseFile, hands batch text to RunBatch and reads the pages left in the work folder. The
// program sees the case only through that file, so a change to the store has to come before
// WriteCaseFile.
class BondedJointMacroTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // RunBatch passes this folder as HOME, which lets the batch text name the shipped macros
        // without a path.
        home_.Write("korvanrc", "MacroPath=\"" + std::string(KORVAN_BIN_DIR) + "/macros\"\n");
        MakePly("CFRP");
        for (const char* name : {"Skin", "Doubler"}) {
            MakeLaminate(name);
            for (double theta : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
                Layer("CFRP", theta);
        }
        Handle adhesive = MakePly("Film", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        SetItemIntVar(VRP_Physical, 5, adhesive);
        SetItemDoubleVar(0.35, VRP_nu_13, adhesive);
        // The case file keeps the strengths as typed.
        AddStrengthItem(adhesive, 1, {{VRS_is1t, 30e6}, {VRS_is1c, 60e6}, {VRS_ie1t, 0.01}});
        AddStrengthItem(adhesive, 0, {{VRS_is1t, 120e6}, {VRS_is1c, 240e6}, {VRS_ie1t, 0.05}});
        Handle joint = CreateStoreItem(IT_JOINT);
        SetItemStringVar(VRJ_Name, joint, "Splice");
        // The joint refers to its laminates and adhesive by name, so these strings must match the
        // names given above.
        SetItemStringVar(VRJ_Lam1, joint, "Skin");
        SetItemStringVar(VRJ_Lam2, joint, "Doubler");
        SetItemStringVar(VRJ_Adh1, joint, "Film");
        SetItemDoubleVar(0.0002, VRJ_Adh1Ta, joint);
        SetItemDoubleVar(0.025, VRJ_Length, joint);
        SetItemIntVar(VRJ_Type, JT_SINGLELAP, joint);
        Handle load = CreateStoreItem(IT_JOINTLOAD);
        SetItemStringVar(VRJL_Name, load, "Pull");
        SetItemIntVar(VRJL_Type, JLT_BC1, load);
        // In N/m: 1e5 N/m is the 100 N/mm that the first test looks for in the report.
        SetItemDoubleVar(1e5, VRJL_N_x_r, load);
        for (int var : {VRJL_N_xy_r, VRJL_M_x_r, VRJL_Q_x_r})
            SetItemDoubleVar(0.0, var, load);
        // In metres: 0.05 puts the loaded end at -50 mm in the report.
        SetItemDoubleVar(0.05, VRJL_L_1, load);
        SetItemDoubleVar(0.05, VRJL_L_2, load);
    }

    int RunBatch(const std::string& batch)
    {
        work_.Write("run.kba", batch);
        // The cd makes the relative file names in the batch text resolve in the work folder. HOME
        // is set for the child only, and both output streams go to a file in the home folder.
        const std::string command = "cd '" + work_.path() + "' && HOME='" + home_.path() + "' '" + KORVAN_BIN_DIR +
                                    "/korvan' -b run.kba >'" + (home_ / "output.txt") + "' 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A shell that did not exit normally
        // gives -1, which no exit code (0 to 255) can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Log() const { return ReadWholeFile(work_ / "batch_log.txt"); }

    ScratchFolder home_;
    ScratchFolder work_;
};

} // namespace

TEST_F(BondedJointMacroTest, BothReportsRunTheirAnalysisOnAnOpenedCase)
{
    std::string error;
    ASSERT_EQ(WriteCaseFile((work_ / "joint.kdf").c_str(), &error), 1) << error;
    ASSERT_EQ(RunBatch("open joint.kdf\n"
                       "do bjoint_lrsp.kmf lrsp.txt\n"
                       "do bjoint_failure.kmf failure.txt\n"),
              0)
        << Log();
    const std::string lrsp = ReadWholeFile(work_ / "lrsp.txt");
    const std::string failure = ReadWholeFile(work_ / "failure.txt");
    for (const std::string* page : {&lrsp, &failure})
        for (const char* bad : {"Error in file", "RUNTIME ERROR", "PARSE file", "Error: "})
            EXPECT_EQ(page->find(bad), std::string::npos) << *page;
    EXPECT_NE(lrsp.find("Bonded joint Splice"), std::string::npos) << lrsp;
    EXPECT_NE(lrsp.find("Joint load Pull"), std::string::npos);
    // Adherend 1 carries the end load of 100 N/mm at its loaded end, 50 mm
    // before the overlap.
    EXPECT_NE(lrsp.find("-50"), std::string::npos) << lrsp;
    // The leading spaces keep the tail of a longer number, such as 2100, from matching.
    EXPECT_NE(lrsp.find("  100"), std::string::npos) << lrsp;
    // The failure report has a reserve factor of the adhesive.
    const size_t rf = failure.find("Adhesive reserve factor  ");
    ASSERT_NE(rf, std::string::npos) << failure;
    // The label with its two spaces is 25 characters long; any further padding is skipped. atof
    // gives 0 for text that is not a number, which the next check rejects.
    const double value = std::atof(failure.c_str() + failure.find_first_not_of(' ', rf + 25));
    EXPECT_GT(value, 0.0) << failure.substr(rf, 80);
}

TEST_F(BondedJointMacroTest, AJointThatCannotRunGivesItsReasonInsteadOfAReport)
{
    // Changes the joint from SetUp to name a ply that the case does not have.
    SetItemStringVar(VRJ_Adh1, GetNthItem(0, IT_JOINT), "Nowhere");
    std::string error;
    ASSERT_EQ(WriteCaseFile((work_ / "joint.kdf").c_str(), &error), 1) << error;
    EXPECT_NE(RunBatch("open joint.kdf\ndo bjoint_lrsp.kmf lrsp.txt\n"), 0);
    // The page is written even though the run fails, and it carries the missing name as the
    // reason.
    const std::string lrsp = ReadWholeFile(work_ / "lrsp.txt");
    EXPECT_NE(lrsp.find("Nowhere"), std::string::npos) << lrsp;
    EXPECT_EQ(lrsp.find("Peak adhesive stresses"), std::string::npos) << lrsp;
}
