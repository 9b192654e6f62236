// The bonded joint analysis specification dialog opened from the analysis
// menu and run on the analysis worker: the checks of a joint/load pair, the
// report views of the selection sizes, every pair run in order into the
// summary, nothing selectable while the pairs run, Cancel leaving no result,
// an unchanged specification shown again without a run, and a changed one
// dropping its results at once.
#include "laminate/laminate_fixture.h"
#include "support/failuresetup.h"
#include "support/messages.h"
#include "support/scratch.h"

#include "analysis/analysis.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "joint/joint.h"
#include "macro/macro.h"
#include "startup/startup.h"

#include <atomic>
#include <cfloat>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

// Counts the solver steps started. The worker thread adds to it while the test thread reads it,
// hence the atomic.
std::atomic<int> KernelRuns{0};
// The solver step that CountingStep passes its calls on to. SetUp fills it before the worker can
// start.
AnalysisSolverStep RealStep = nullptr;
// When not 0, CountingStep waits for a cancel instead of solving, which gives a test a run that is
// certain to be still going.
std::atomic<int> HoldUntilCancel{0};

// Takes the place of solver step 8: it counts the call, then either runs the real step or waits
// for the cancel flag.
int CountingStep(int runKind)
{
    ++KernelRuns;
    if (HoldUntilCancel.load() != 0) {
        // Only the cancel flag ends this wait; setting HoldUntilCancel back to 0 does not. A test
        // that holds the run must therefore cancel it.
        while (AnalysisRunState.cancel.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The real step has not been called, so this pair has computed nothing.
        return 0;
    }
    return RealStep(runKind);
}

AnalysisSolverStep RealFailureStep = nullptr;

// The same count for solver step 9, without the hold.
int CountingFailureStep(int runKind)
{
    ++KernelRuns;
    return RealFailureStep(runKind);
}

// Fixture with three joints, two loads and the macros of the joint reports, and with both joint
// solver steps wrapped so that runs can be counted. Open, SelectAll and WaitForRun drive the
// dialog; TearDown also copes with a test that stopped in the middle of a run.
class BondedJointSpecTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedMode_ = RunMode;
        RunMode = RUN_WINDOWED;
        RegisterSharedDialogTemplates();
        RegisterJointDialogs();
        // The dialog's remembered state lives longer than a test, so it is dropped here and again
        // in TearDown.
        ForgetBondedJointSpecState();
        MacroRegistry.clear();
        for (const char* name : {"bjoint_lrsp.kmf", "bjoint_lrsp_joints.kmf", "bjoint_lrsp_loads.kmf",
                                 "bjoint_lrsp_pairs.kmf", "bjoint_failure.kmf", "bjoint_failure_pairs.kmf"})
            MacroRegistry.push_back(
                MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/" + name, {}, {}});
        // The registry was cleared before the loop, so its size covers just the files added there.
        LoadMacroHeaders(static_cast<int>(MacroRegistry.size()));
        // The real steps must be kept before the table is changed. Read afterwards, they would be
        // the wrappers, which would then call themselves without end.
        RealStep = AnalysisSolverSteps[8];
        RealFailureStep = AnalysisSolverSteps[9];
        AnalysisSolverSteps[8] = CountingStep;
        AnalysisSolverSteps[9] = CountingFailureStep;
        KernelRuns = 0;
        HoldUntilCancel = 0;

        MakePly("CFRP");
        for (const char* name : {"L1", "L2"}) {
            MakeLaminate(name);
            // The angles mirror about the middle of the eight layers, which makes both laminates
            // symmetric.
            for (double theta : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
                Layer("CFRP", theta);
            Mark(MOD_STOP);
        }
        Handle adhesive = MakePly("ADH", {3e9, 3e9, 1.1e9, 0.35, 0.0002});
        SetItemIntVar(VRP_Physical, 5, adhesive);
        SetItemDoubleVar(0.35, VRP_nu_13, adhesive);
        // The values of the first set agree with a linear material: 30e6 / 3e9 = 0.01. The second
        // set allows more.
        AddStrengthItem(adhesive, 1, {{VRS_s1t, 30e6}, {VRS_s1c, 60e6}, {VRS_e1t, 0.01}});
        AddStrengthItem(adhesive, 0, {{VRS_s1t, 120e6}, {VRS_s1c, 240e6}, {VRS_e1t, 0.05}});
        Handle resin = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, resin, "Resin");
        // Three joints and two loads make the six pairs that the tests count on.
        for (auto [name, length] : {std::pair{"J1", 0.025}, std::pair{"J2", 0.03}, std::pair{"J3", 0.02}})
            MakeJoint(name, JT_SINGLELAP, length);
        // P2 is exactly half of P1, which the check of the linear response relies on.
        for (auto [name, nx] : {std::pair{"P1", 1e5}, std::pair{"P2", 5e4}})
            MakeLoad(name, JLT_BC1, nx);
        Handle options = GetCurrentItem(IT_GENERAL);
        SetItemIntVar(VRG_bjAdherendModel, 0, options);
        SetItemDoubleVar(1.5, VRG_FoSv, options);
    }

    // A failed assertion can end a test while the worker is still running. The run is therefore
    // stopped and joined first, and only then are the globals it uses put back.
    void TearDown() override
    {
        // Keeps further steps from waiting. A step already waiting is released by the Cancel click
        // below.
        HoldUntilCancel = 0;
        if (kvDialog* dialog = BondedJointSpecDialog()) {
            // During a run Cancel stops the pairs but leaves the dialog open, so the dialog is
            // closed separately with MSG_CLOSE.
            if (BondedJointSpecRunning())
                Click(dialog, DLG_CANCEL);
            // Joined before the delivery: only when the worker has ended are all its messages in
            // the queue.
            AppJoinThreads();
            AppDeliverPostedMessages();
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
            AppDeliverPostedMessages();
        }
        // The table goes back only after the worker has ended, so it does not change under a
        // running analysis.
        AnalysisSolverSteps[8] = RealStep;
        AnalysisSolverSteps[9] = RealFailureStep;
        // The scratch folder exists only if UseShippedMacroFolder was called. Otherwise nothing
        // was saved, and HOME and the folder must be left alone.
        if (scratch != nullptr) {
            ::setenv("HOME", savedHome.c_str(), 1);
            ApplicationFolder = savedFolder;
        }
        SetAnalysisRunState(nullptr, 0, 0);
        ForgetBondedJointSpecState();
        FreeMacroRegistry();
        for (Array** list : {&AnalysisSelection.joints, &AnalysisSelection.jointLoads})
            DeleteArray(list);
        // Replacing the whole table also removes a hook that a failed test left behind.
        AppHooks = AppHookTable();
        RunMode = savedMode_;
        LaminateTest::TearDown();
    }

    // Makes a joint of L1 and L2 bonded with 0.2 mm of ADH. Joints differ just in name, type and
    // length, so a difference in results comes from these.
    static Handle MakeJoint(const char* name, int type, double length)
    {
        if (Handle caseItem = GetCurrentItem(IT_CASE))
            SetCurrentItem(caseItem);
        Handle joint = CreateStoreItem(IT_JOINT);
        SetItemStringVar(VRJ_Name, joint, name);
        SetItemStringVar(VRJ_Lam1, joint, "L1");
        SetItemStringVar(VRJ_Lam2, joint, "L2");
        SetItemStringVar(VRJ_Lam3, joint, "L1");
        SetItemStringVar(VRJ_Adh1, joint, "ADH");
        SetItemDoubleVar(0.0002, VRJ_Adh1Ta, joint);
        SetItemDoubleVar(length, VRJ_Length, joint);
        SetItemIntVar(VRJ_Type, type, joint);
        return joint;
    }

    // Makes a load with nx as its one nonzero component. The others are written as 0 rather than
    // left at what a new item holds.
    static Handle MakeLoad(const char* name, int type, double nx)
    {
        Handle load = CreateStoreItem(IT_JOINTLOAD);
        SetItemStringVar(VRJL_Name, load, name);
        SetItemIntVar(VRJL_Type, type, load);
        SetItemDoubleVar(nx, VRJL_N_x_r, load);
        for (int var : {VRJL_N_xy_r, VRJL_M_x_r, VRJL_Q_x_r})
            SetItemDoubleVar(0.0, var, load);
        SetItemDoubleVar(0.05, VRJL_L_1, load);
        SetItemDoubleVar(0.05, VRJL_L_2, load);
        return load;
    }

    static void Click(kvDialog* dialog, int id) { AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED); }

    // The state is asked of the widget itself, so it is what a user would meet at that moment.
    static bool Enabled(kvDialog* dialog, int id) { return AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, id))); }

    // Opens the dialog from the joints' analysis menu (load response row).
    static kvDialog* Open()
    {
        // The opener's result is not used. Callers check the returned dialog for null instead.
        OpenAnalysisSpecDialog(IT_JOINT, nullptr, 1);
        return BondedJointSpecDialog();
    }

    // Chooses every object the selection dialog of the button offers.
    static void SelectAll(kvDialog* dialog, int button)
    {
        // The click on the button returns only after the selection dialog has closed, so the hook
        // that works in it must be set before the click.
        AppHooks.dialogShown = [](kvDialog* select) {
            kvWidget* offered = AppGetControl(select, 106);
            // The count is read anew for each row, so the loop stays within the list if adding an
            // object changes it. An object that was already selected does not appear twice
            // afterwards.
            for (int row = 0; row < AppListBox_Count(offered); ++row) {
                AppListBox_Select(row, offered);
                AppDispatchMessage(AnyWidget(select), 220, EV_CLICKED);
            }
            AppDispatchMessage(AnyWidget(select), DLG_OK, EV_CLICKED);
        };
        Click(dialog, button);
        // Cleared at once, so that dialogs opened later by the test are not taken for a selection
        // dialog.
        AppHooks.dialogShown = nullptr;
    }

    // Delivers posted messages until the pairs have run (or 60 s passed);
    // remembers whether a progress text reached the label.
    bool WaitForRun(kvDialog* dialog)
    {
        // A steady clock is used because a change of the system time must not shorten or lengthen
        // the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (BondedJointSpecRunning() && std::chrono::steady_clock::now() < end) {
            // The worker reports through posted messages. Without this delivery neither the
            // progress text nor the end of the run would reach the dialog.
            AppDeliverPostedMessages();
            // A delivered message may have closed the dialog, so it is compared before its label
            // is read. Searching backwards from position 0 tests whether the text begins with
            // "Iterating".
            if (BondedJointSpecDialog() == dialog &&
                AppGetText(AppGetControl(dialog, 100)).rfind("Iterating", 0) == 0)
                progressSeen = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Messages posted just before the worker ended can still be in the queue, so they are
        // delivered once more after the join.
        AppJoinThreads();
        AppDeliverPostedMessages();
        return !BondedJointSpecRunning();
    }

    // Gives null when the store holds no item of the type, which the tests use to show that
    // results are gone.
    static Handle First(int type) { return GetNthItem(0, type); }

    // The shipped macros become the only macro folder, so that their
    // includes are found (until the test ends).
    void UseShippedMacroFolder()
    {
        scratch = std::make_unique<ScratchFolder>();
        const char* home = std::getenv("HOME");
        // Copied at once, because the pointer from getenv need not stay valid after setenv.
        savedHome = home != nullptr ? home : "";
        savedFolder = ApplicationFolder;
        ::setenv("HOME", scratch->path().c_str(), 1);
        // Nothing is ever written under this name, so macros can be found only through the
        // MacroPath in the settings file.
        ApplicationFolder = *scratch / "none";
        scratch->Write("korvanrc", "MacroPath=\"" + std::string(KORVAN_BIN_DIR) + "/macros\"\n");
        // Comes last, because it needs both the new HOME and the file just written there.
        ReadSettingsFile();
    }

    // Also tells TearDown whether HOME and the application folder were changed.
    std::unique_ptr<ScratchFolder> scratch;
    std::string savedHome;
    std::string savedFolder;

    // Set by WaitForRun and not cleared, so it covers every run of the test.
    bool progressSeen = false;
    int savedMode_ = 0;
};

} // namespace

TEST_F(BondedJointSpecTest, PairChecksRefuseWhatTheJointModelCannotCarry)
{
    // One row of the table: the joint and load settings, the analysis options and the one message
    // expected, if any.
    struct Case {
        int jointType;
        const char* adhesive;
        int loadType;
        double l1, l2, lTot, lC, nx, nxy;
        int analysisType, adhesiveModel, adherendModel;
        const char* refusal; // null: passes
    };
    // Marks a length as not given. The check then has to derive it from the lengths that are
    // given.
    const double u = DBL_MAX;
    const Case cases[] = {
        // Free lengths equal within a micrometre: symmetric for a strap joint.
        {JT_SINGLESTRAP, "ADH", JLT_BC1, 0.1, 0.1 + 0.5e-6, u, u, 1e5, 0, 1, 0, 0, nullptr},
        {JT_SINGLESTRAP, "ADH", JLT_BC3, 0.1, 0.1 + 0.5e-6, u, u, 1e5, 0, 1, 0, 0,
         "Only symmetric boundary conditions are applicable to strap joints and bonded doublers"},
        {JT_BONDEDDOUBLER, "ADH", JLT_BC1, 0.1, 0.2, u, u, 1e5, 0, 1, 0, 0,
         "Only symmetric boundary conditions are applicable to strap joints and bonded doublers"},
        {JT_DOUBLELAP, "ADH", JLT_BC2, 0.1, 0.1, u, u, 1e5, 0, 1, 0, 0,
         "Simply supported boundary conditions are not allowed for double lap joints"},
        {JT_DOUBLESTRAP, "ADH", JLT_BC1, 0.1, 0.1, u, u, -1.0, 0, 1, 0, 0,
         "Negative N_x may not be applied on double strap joints"},
        {JT_SINGLELAP, "ADH", JLT_BC1, 0.1, 0.1, u, u, 1e5, 5e3, 1, 0, 1,
         "N_xy loads can be applied only when the plate model is used"},
        // L_tot 200 mm, L_c 50 mm, overlap 100 mm: L_1 = 50 - 100 / 2 = 0.
        {JT_SINGLELAP, "ADH", JLT_BC1, u, u, 0.2, 0.05, 1e5, 0, 1, 0, 0,
         "L_1 or L_2 is negative or zero. End supports have to be moved or joint length changed"},
        // L_tot 200 mm with L_1 50 mm: L_2 = 200 - 50 - 100 = 50 mm.
        {JT_SINGLELAP, "ADH", JLT_BC1, 0.05, u, 0.2, u, 1e5, 0, 1, 0, 0, nullptr},
        {JT_SINGLELAP, "Resin", JLT_BC1, 0.1, 0.1, u, u, 1e5, 0, 1, 0, 0, nullptr},
        {JT_SINGLELAP, "Resin", JLT_BC1, 0.1, 0.1, u, u, 1e5, 0, 0, 0, 0,
         "Failure and nonlinear analyses not allowed when matrix material in joint"},
        {JT_SINGLELAP, "Resin", JLT_BC1, 0.1, 0.1, u, u, 1e5, 0, 1, 1, 0,
         "Failure and nonlinear analyses not allowed when matrix material in joint"},
        {JT_SINGLELAP, "Nowhere", JLT_BC1, 0.1, 0.1, u, u, 1e5, 0, 1, 0, 0, "Adhesive 'Nowhere' not found"},
    };
    // One joint and one load serve all rows, each row rewriting the values that vary. The overlap
    // stays 0.1 m, the 100 mm used in the worked lengths above.
    Handle joint = MakeJoint("Check", JT_SINGLELAP, 0.1);
    Handle load = MakeLoad("Check", JLT_BC1, 1e5);
    for (const Case& c : cases) {
        SetItemIntVar(VRJ_Type, c.jointType, joint);
        SetItemStringVar(VRJ_Adh1, joint, c.adhesive);
        SetItemIntVar(VRJL_Type, c.loadType, load);
        SetItemDoubleVar(c.l1, VRJL_L_1, load);
        SetItemDoubleVar(c.l2, VRJL_L_2, load);
        SetItemDoubleVar(c.lTot, VRJL_L_tot, load);
        SetItemDoubleVar(c.lC, VRJL_L_c, load);
        SetItemDoubleVar(c.nx, VRJL_N_x_r, load);
        SetItemDoubleVar(c.nxy, VRJL_N_xy_r, load);
        // A recorder for each row, so that only messages of this row are compared.
        MessageRecorder messages;
        const int passed =
            CheckBondedJointLoadPair(load, joint, nullptr, c.analysisType, c.adhesiveModel, c.adherendModel);
        EXPECT_EQ(passed, c.refusal == nullptr ? 1 : 0) << c.jointType << " " << c.adhesive;
        // Comparing the whole list also shows that a refused pair gives exactly one message and a
        // passing pair none.
        EXPECT_EQ(messages.Lines(), c.refusal == nullptr ? Lines{} : Lines{c.refusal});
    }
}

TEST_F(BondedJointSpecTest, EveryPairRunsOnTheWorkerIntoTheSummaryAndTheReportShowsIt)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Without a main-window selection: the first joint and the first load.
    EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 668)), Lines{"J1"});
    EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 653)), Lines{"P1"});
    // One joint with one load has the detailed report. As soon as several joints are chosen below,
    // the view changes to the summary.
    EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 1137)).value_or(""), "Bonded joint load response");
    EXPECT_TRUE(Enabled(dialog, DLG_OK));
    SelectAll(dialog, 669);
    EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 1137)).value_or(""), "Bonded joint load response, summary");
    EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 668)), (Lines{"J1", "J2", "J3"}));
    SelectAll(dialog, 351);
    EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 653)), (Lines{"P1", "P2"}));

    UseShippedMacroFolder();
    const ScratchFolder& folder = *scratch;
    // Sends the report into a file that the test can read.
    ForcedMacroOutputFile = folder / "page.txt";
    Click(dialog, DLG_OK);
    // Checked straight after the click, before any message is delivered: the run is under way when
    // the click returns.
    ASSERT_TRUE(BondedJointSpecRunning());
    EXPECT_FALSE(Enabled(dialog, 669));
    EXPECT_FALSE(Enabled(dialog, 351));
    // A click on Select... while the pairs run changes nothing.
    AppDispatchMessage(AnyWidget(dialog), 669, EV_CLICKED);
    ASSERT_TRUE(WaitForRun(dialog));
    EXPECT_TRUE(progressSeen);
    // Three joints times two loads; the click made during the run added nothing.
    EXPECT_EQ(KernelRuns.load(), 6);
    EXPECT_TRUE(Enabled(dialog, 669));

    Handle summary = First(IT_JLRSMULTI);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(GetItemTblCount(VRJM_JointName, summary), 6);
    // The loads vary fastest: the row is 2 * joint + load, both counted from 0, so row 3 is J2
    // with P2.
    const char* joints[] = {"J1", "J1", "J2", "J2", "J3", "J3"};
    const char* loads[] = {"P1", "P2", "P1", "P2", "P1", "P2"};
    for (int row = 0; row < 6; ++row) {
        EXPECT_STREQ(GetItemStrTblVar(VRJM_JointName, summary, row), joints[row]) << row;
        EXPECT_STREQ(GetItemStrTblVar(VRJM_LoadName, summary, row), loads[row]) << row;
    }
    // Linear elastic adhesive: half the end load, half the peak stresses.
    for (int row : {0, 2, 4}) {
        // The next row has the same joint with P2, whose 5e4 is half of the 1e5 of P1. The
        // tolerance scales with the value, as stresses are large numbers.
        for (int var : {VRJM_sigma_max, VRJM_taux_max}) {
            const double full = GetItemDoubleTblVar(var, summary, row);
            // Without this, two zeros would also pass the comparison below.
            EXPECT_GT(full, 0.0);
            EXPECT_NEAR(GetItemDoubleTblVar(var, summary, row + 1), 0.5 * full, 1e-6 * full) << row;
        }
    }
    const std::string page = ReadWholeFile(folder / "page.txt");
    EXPECT_NE(page.find("J3"), std::string::npos) << page;
    EXPECT_NE(page.find("P2"), std::string::npos) << page;

    // OK again without a change: the report once more, no run.
    std::filesystem::remove(folder / "page.txt");
    // The page was removed first, so finding it again proves that the report was written by this
    // click.
    Click(dialog, DLG_OK);
    EXPECT_FALSE(BondedJointSpecRunning());
    EXPECT_EQ(KernelRuns.load(), 6);
    EXPECT_NE(ReadWholeFile(folder / "page.txt").find("J3"), std::string::npos);
    // A ply edited since: the pairs run anew.
    SetItemDoubleVar(150e9, VRP_E_1, FindItemByName("CFRP", VRP_Name, IT_PLY));
    Click(dialog, DLG_OK);
    ASSERT_TRUE(WaitForRun(dialog));
    // Six runs from before and six new ones: a changed ply makes the results of all pairs out of
    // date.
    EXPECT_EQ(KernelRuns.load(), 12);
    ForcedMacroOutputFile.clear();

    // Another analysis type: the results go at once.
    Click(dialog, 347);
    // Both kinds of result are gone on the click alone, without OK.
    EXPECT_EQ(First(IT_JLRSMULTI), nullptr);
    EXPECT_EQ(First(IT_JLRSPRES), nullptr);
    EXPECT_TRUE(Enabled(dialog, 357));

    // A joint edited since it was selected is a new item: it is left out of
    // the selection, which is to be made again.
    Handle edited = CopyItem(First(IT_JOINT));
    // The copy keeps the name J1, so only the identity of the item can tell the dialog that it has
    // changed.
    ReplaceItem(edited, First(IT_JOINT));
    {
        MessageRecorder messages;
        Click(dialog, DLG_OK);
        EXPECT_EQ(messages.Lines(), Lines{"Objects changed or deleted since they were selected: select them again"});
    }
    EXPECT_FALSE(BondedJointSpecRunning());
    // J1 is dropped although an item of that name exists, and the two untouched joints stay
    // selected.
    EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 668)), (Lines{"J2", "J3"}));
}

TEST_F(BondedJointSpecTest, CancelStopsTheRunAndLeavesNoResult)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    SelectAll(dialog, 669);
    // Must be set before OK, because the worker may reach the solver step at once.
    HoldUntilCancel = 1;
    Click(dialog, DLG_OK);
    ASSERT_TRUE(BondedJointSpecRunning());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the first pair is inside the solver step. A cancel before that could leave the
    // count at 0, and the test would not show a running pair being stopped.
    while (KernelRuns.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    AppDeliverPostedMessages();
    // DLG_OK is cast because all elements of the braced list must have the same type.
    for (int id : {669, 351, 488, 347, 764, 765, int(DLG_OK)})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_TRUE(Enabled(dialog, DLG_CANCEL));
    Click(dialog, DLG_CANCEL);
    // The click only asks for the stop. The worker ends by itself once it sees the flag, so the
    // test still has to wait.
    ASSERT_TRUE(WaitForRun(dialog));
    // Six pairs were selected, so a count of 1 shows that the remaining five were skipped.
    EXPECT_EQ(KernelRuns.load(), 1) << "the pairs after the cancelled one do not run";
    EXPECT_EQ(First(IT_JLRSMULTI), nullptr);
    EXPECT_EQ(First(IT_JLRSPRES), nullptr);
    EXPECT_EQ(BondedJointSpecDialog(), dialog) << "Cancel during a run keeps the dialog";
    EXPECT_EQ(AppGetWindowTitle(dialog), "Bonded joint load response/failure - analysis specification");
    // The controls switched off during the run are usable again, so a new run can be started from
    // the same dialog.
    EXPECT_TRUE(Enabled(dialog, DLG_OK));
    EXPECT_TRUE(Enabled(dialog, 669));
}

TEST_F(BondedJointSpecTest, ViewTypesFollowTheSelectionSizesAndOkNeedsALoad)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // One joint, both loads: the loads view.
    SelectAll(dialog, 351);
    EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 1137)).value_or(""), "Bonded joint load response, summary");
    // Failure has a summary only for several joints and loads: none here.
    Click(dialog, 347);
    EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 1137)).value_or(""), "No applicable macros");
    // Without a macro for the view there is nothing to show, so OK is off even though a joint and
    // loads are selected.
    EXPECT_FALSE(Enabled(dialog, DLG_OK));
    Click(dialog, 488);
    EXPECT_TRUE(Enabled(dialog, DLG_OK));
    // No load selected: OK stays off.
    AppHooks.dialogShown = [](kvDialog* select) {
        kvWidget* chosen = AppGetControl(select, 224);
        // Goes from the end, so that removing a row does not shift those still to come. It starts
        // one row above the last; the empty list checked below shows that this last row holds no
        // load.
        for (int row = AppListBox_Count(chosen) - 2; row >= 0; --row) {
            AppListBox_Select(row, chosen);
            AppDispatchMessage(AnyWidget(select), 221, EV_CLICKED);
        }
        AppDispatchMessage(AnyWidget(select), DLG_OK, EV_CLICKED);
    };
    Click(dialog, 351);
    AppHooks.dialogShown = nullptr;
    // Lists that show no load and an OK that is off belong together: without a load there is no
    // pair to run.
    EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, 653)), Lines{});
    EXPECT_FALSE(Enabled(dialog, DLG_OK));
}

TEST_F(BondedJointSpecTest, AFailureReportShownAgainWithoutAChangeRunsNothing)
{
    kvDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The failure analysis is chosen before OK, so the first run already stores what the failure
    // report reads.
    Click(dialog, 347);
    UseShippedMacroFolder();
    ForcedMacroOutputFile = *scratch / "page.txt";
    Click(dialog, DLG_OK);
    ASSERT_TRUE(WaitForRun(dialog));
    // One joint and one load are selected by default, so a single step is enough.
    EXPECT_EQ(KernelRuns.load(), 1);
    const std::string page = ReadWholeFile(*scratch / "page.txt");
    EXPECT_NE(page.find("Adhesive reserve factor"), std::string::npos) << page;
    Click(dialog, DLG_OK);
    // A worker started by the second OK would show here at once, while the count below might not
    // have changed yet.
    EXPECT_FALSE(BondedJointSpecRunning());
    EXPECT_EQ(KernelRuns.load(), 1) << "the report reads what the run stored";
    // The path lies in the scratch folder, which goes away with the fixture, so later reports must
    // not be sent there.
    ForcedMacroOutputFile.clear();
}
