// The probabilistic laminate specifications driven headless: the sample
// size and the checks of OK, the varied kinds the plies' statistical data
// offer, the stored specification, and runs on a real worker thread with
// progress, cancel and the reuse of results of an unchanged specification.
#include "batch_lines.h"
#include "report_lines.h"
#include "spec_fixture.h"

#include "startup/startup.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <atomic>
#include <cfloat>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> StepsRun{0};
std::atomic<int> Hold{0};

// A solver step standing in for the sampling: counts, shows progress and,
// when asked, runs until the cancel flag is set.
int CountingStep(int)
{
    StepsRun.fetch_add(1);
    ShowAnalysisProgress("Sampling..");
    while (Hold.load() && !AnalysisRunState.cancel.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (AnalysisRunState.cancel.load())
        return 0;
    if (Handle item = GetNthItem(0, IT_PROPABSA))
        SetItemIntVar(VRPB_NumResVars, 3, item);
    return 1;
}

class ProbSpecTest : public SpecDialogTest {
protected:
    void SetUp() override
    {
        SpecDialogTest::SetUp();
        for (int i = 12; i <= 14; ++i)
            savedSteps[i - 12] = AnalysisSolverSteps[i];
        StepsRun = 0;
        Hold = 0;
        savedMode = RunMode;
        for (Handle ply : {plyA, plyB})
            SetItemStringVar(VRP_StrengthSetName, ply, "Nominal");
        SetCurrentItem(laminate);
    }
    void TearDown() override
    {
        Hold = 0;
        AppJoinThreads();
        AppDeliverPostedMessages();
        RunMode = savedMode;
        for (int i = 12; i <= 14; ++i)
            AnalysisSolverSteps[i] = savedSteps[i - 12];
        SpecDialogTest::TearDown();
    }
    static void AddStatistics(Handle ply, int var)
    {
        SetItemStrTblVar(VRP_StatVarName, ply, GetItemTblCount(VRP_StatVarName, ply), GetVarName(var));
    }
    // Posted messages delivered until no probabilistic run goes on.
    static bool WaitForRun(const std::function<void()>& each = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ProbSpecRunning() && std::chrono::steady_clock::now() < end) {
            AppDeliverPostedMessages();
            if (each)
                each();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Hold = 0;
        AppJoinThreads();
        AppDeliverPostedMessages();
        return ProbSpecRunning() == 0;
    }
    // Progress texts reach the label only outside a batch run.
    static void Windowed() { RunMode = RUN_WINDOWED; }
    static Handle Item() { return GetNthItem(0, IT_PROPABSA); }
    AnalysisSolverStep savedSteps[3] = {};
    int savedMode = 0;
};

// The sample size follows Probability and Error; OK refuses what cannot
// run, each with its own message, and a malformed orientation is neither
// stored nor sampled.
TEST_F(ProbSpecTest, SampleSizeAndTheChecksOfOk)
{
    Open<ProbLam25DDlgProc>("DEFPLYPROPAB2DDLG", 0);
    EXPECT_EQ(Text(1224), "90");
    EXPECT_EQ(Text(1223), "5");
    EXPECT_EQ(Text(1226), "");
    EXPECT_EQ(Text(101), "Sample size: 14401");
    Type(1224, "50");
    Type(1223, "99");
    EXPECT_EQ(Text(101), "Sample size: 5");

    const struct {
        const char* probability;
        const char* error;
        const char* angle;
        int orientations;
        const char* said;
    } cases[] = {
        {"50", "99", "", 1, "Layer orientation must be defined when selected"},
        {"0.1", "99", "2", 1, "Sample size must be at least 2"},
        {"99.95", "5", "2", 1, "Probability must be in range 0.1 <= x <= 99.9"},
        {"90", "0.5", "2", 1, "Error must be in range 1 <= x <= 99"},
        {"90", "5", "2", 0, "At least one varied type must be selected"},
        {"90", "5", "2x", 1, "Orientation error (°): '2x'"},
    };
    AnalysisSolverSteps[12] = CountingStep;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        Type(1224, c.probability);
        Type(1223, c.error);
        Type(1226, c.angle);
        Press(1220, c.orientations);
        RecordedMessages().clear();
        Click(DLG_OK);
        EXPECT_TRUE(Said(c.said));
        EXPECT_EQ(ProbSpecRunning(), 0);
    }
    EXPECT_EQ(StepsRun.load(), 0);
    EXPECT_EQ(Item(), nullptr);
}

// Only the kinds the plies' statistical data (or the load) offer can be
// checked; theta-laminates are not offered; without loads the load
// response says so and cannot run.
TEST_F(ProbSpecTest, VariedKindsFollowTheStatisticalData)
{
    Handle theta = BuildLaminate("T1", {"A"});
    SetItemIntVar(VRL_Type, 1, theta);
    SetCurrentItem(laminate);
    Open<ProbLoadResponseDlgProc>("LAMLRSPPROBABDLG", 0);
    EXPECT_EQ(AppCombo_Count(AppGetControl(Opened(), 206)), 1);
    for (int id : {369, 375, 123, 1235, 645})
        EXPECT_EQ(Enabled(id), 0) << id;
    EXPECT_EQ(Enabled(1220), 1);
    EXPECT_EQ(Text(101), "Sample size: 14401");
    CloseOpened();

    AddStatistics(plyB, VRP_E_2);
    AddStatistics(plyA, VRP_beta_1);
    SetItemDoubleVar(0.1, VRD_CoeffOfVar, constantPart);
    Open<ProbLoadResponseDlgProc>("LAMLRSPPROBABDLG", 0);
    for (auto [id, enabled] : {std::pair{369, 1}, {375, 0}, {123, 1}, {1235, 0}, {645, 1}})
        EXPECT_EQ(Enabled(id), enabled) << id;
    Press(369);
    Press(645);
    CloseOpened();

    DeleteStoreItem(loading);
    Open<ProbLoadResponseDlgProc>("LAMLRSPPROBABDLG", 0);
    EXPECT_EQ(AppCombo_GetText(AppGetControl(Opened(), 214)).value_or(""), "No applicable loads in case");
    EXPECT_EQ(Enabled(DLG_OK), 0);
}

// A run samples on the worker: the progress text reaches the label, the
// report follows message 2000; an unchanged second OK only reports again, a
// changed Error samples anew.
TEST_F(ProbSpecTest, RunsOnTheWorkerOnceForAnUnchangedSpecification)
{
    AnalysisSolverSteps[12] = CountingStep;
    Hold = 1;
    Windowed();
    Open<ProbLam25DDlgProc>("DEFPLYPROPAB2DDLG", 0);
    Type(1224, "50");
    Type(1223, "99");
    Press(1220);
    Type(1226, "2");
    RecordedMessages().clear();
    Click(DLG_OK);
    std::string progress;
    ASSERT_TRUE(WaitForRun([&] {
        if (Text(100).rfind("Sampling", 0) == 0) {
            progress = Text(100);
            RunMode = savedMode; // the report's message is then recorded
            Hold = 0;
        }
    }));
    EXPECT_EQ(StepsRun.load(), 1);
    EXPECT_EQ(progress.rfind("Sampling..", 0), 0u);
    EXPECT_TRUE(Said("No result macros for this specification"));
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(Opened())), "Laminate 2.5D probabilistic - analysis specification");
    EXPECT_EQ(Enabled(1224), 1);

    RecordedMessages().clear();
    Click(DLG_OK);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(StepsRun.load(), 1);
    EXPECT_TRUE(Said("No result macros for this specification"));

    Type(1223, "90");
    EXPECT_EQ(Item(), nullptr);
    Click(DLG_OK);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(StepsRun.load(), 2);
}

// Cancel stops the sampling, deletes the probabilistic items and shows no
// report.
TEST_F(ProbSpecTest, CancelStopsTheRunAndDeletesItsItems)
{
    AnalysisSolverSteps[12] = CountingStep;
    Hold = 1;
    Windowed();
    Open<ProbLam25DDlgProc>("DEFPLYPROPAB2DDLG", 0);
    Type(1224, "50");
    Type(1223, "99");
    Press(1220);
    Type(1226, "2");
    Click(DLG_OK);
    ASSERT_EQ(ProbSpecRunning(), 1);
    for (int i = 0; i < 30000 && StepsRun.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    AppDeliverPostedMessages();
    EXPECT_EQ(Enabled(1224), 0);
    Click(DLG_CANCEL);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(GetItemCount(IT_PROPABSA), 0);
    EXPECT_EQ(AppGetClosedCode(Opened()), 0);
    EXPECT_EQ(Enabled(1224), 1);
}

} // namespace

namespace {

// The real sampling of the 2.5D behaviour with scattering orientations runs
// on the worker and leaves its results on the probabilistic item.
TEST_F(ProbSpecTest, TheRealSamplingLeavesResults)
{
    ProbFixedSeed = 4711;
    Open<ProbLam25DDlgProc>("DEFPLYPROPAB2DDLG", 0);
    Type(1224, "50");
    Type(1223, "99");
    Press(1220);
    Type(1226, "2");
    Click(DLG_OK);
    ASSERT_TRUE(WaitForRun());
    ProbFixedSeed = 0;
    ASSERT_NE(Item(), nullptr);
    EXPECT_GT(GetItemIntVar(Item(), VRPB_NumResVars), 0);
    EXPECT_EQ(GetItemIntVar(Item(), VRPB_NumSamples), 5);
    EXPECT_EQ(GetItemDoubleVar(VRPB_LayAngErr, Item()), 2.0);
    EXPECT_EQ(GetItemIntVar(Item(), VRPB_VarFilter), 8);
}

} // namespace

namespace {

// The shipped probabilistic reports, found by their headers as the program
// finds them, printed after real runs on the worker of the fixture's
// laminate [A 0 / B 0] of carbon plies.
class ProbReportTest : public ProbSpecTest {
protected:
    void SetUp() override
    {
        ProbSpecTest::SetUp();
        for (const char* file : {"lamprob_25d.kmf", "lamprob_lrsp.kmf", "lamprob_strength.kmf"})
            MacroRegistry.push_back(
                MacroFileEntry{0, -1, std::string(KORVAN_TEST_DATA_DIR "/../../data/macros/") + file, {}, {}});
        ASSERT_EQ(LoadMacroHeaders(3), 3);
        ProbFixedSeed = 4711;
        for (Handle ply : {plyA, plyB}) {
            MakeUnidirectionalPly(ply);
            AddCarbonStrengthSets(ply);
        }
        SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    }
    void TearDown() override
    {
        ProbFixedSeed = 0;
        ForcedMacroOutputFile.clear();
        ProbSpecTest::TearDown();
    }
    // Zero-spread statistics of E_1 on both plies: every sample is the
    // nominal laminate.
    void ZeroSpreadModulus()
    {
        for (Handle ply : {plyA, plyB}) {
            AddStatistics(ply, VRP_E_1);
            SetItemIntTblVar(VRP_Distribution, 0, ply, PD_NORMAL);
            SetItemDoubleTblVar(0, 0.0, VRP_StdDev, ply);
        }
    }
    // OK with the probability and error typed and the varied kind boxes
    // pressed; the page printed once the run is done, with no error shown.
    std::string RunToPage(const char* probability, const char* error, std::initializer_list<int> boxes)
    {
        Type(1224, probability);
        Type(1223, error);
        for (int box : boxes)
            Press(box);
        ForcedMacroOutputFile = folder.path() + "/page.txt";
        RecordedMessages().clear();
        Click(DLG_OK);
        EXPECT_TRUE(WaitForRun());
        EXPECT_TRUE(MessageRecorder::Lines().empty()) << ::testing::PrintToString(MessageRecorder::Lines());
        return ReadPage(ForcedMacroOutputFile);
    }
    // The in-plane compliance a11 of the laminate [0/0] of carbon plies:
    // A = 2 Q t, a11 = A22 / (A11 A22 - A12^2).
    static double A11Compliance()
    {
        const std::array<double, 9> q = QbarAt(CarbonEpoxy, 0.0);
        const double t2 = 2.0 * CarbonEpoxy.t;
        return q[4] * t2 / (q[0] * t2 * q[4] * t2 - q[1] * t2 * q[1] * t2);
    }
    ScratchFolder folder;
};

// Each dialog offers its own report.
TEST_F(ProbReportTest, EachSpecificationOffersItsReport)
{
    const struct {
        DialogProc proc;
        const char* templateName;
        const char* title;
    } cases[] = {
        {Capture<ProbLam25DDlgProc>, "DEFPLYPROPAB2DDLG", "Probabilistic 2.5D behavior"},
        {Capture<ProbLoadResponseDlgProc>, "LAMLRSPPROBABDLG", "Probabilistic load response"},
        {Capture<ProbStrengthDlgProc>, "LAMSTRPROBABDLG", "Probabilistic strength"},
    };
    for (const auto& c : cases) {
        CloseOpened();
        AppOpenModelessDialog(c.templateName, "test", c.proc, 0);
        EXPECT_EQ(MacroTitles(), std::vector<std::string>{c.title}) << c.templateName;
    }
}

// A batch run in a case without probabilistic results: each report says
// so and prints no row, with no error.
TEST_F(ProbReportTest, WithoutResultsEachReportSaysSo)
{
    for (const char* macro : {"lamprob_25d.kmf", "lamprob_lrsp.kmf", "lamprob_strength.kmf"}) {
        SCOPED_TRACE(macro);
        const std::string log =
            RunBatchLinesIn(folder.path(), "select laminate L1\ndo " + std::string(macro) + " none.txt\n");
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        const std::string page = ReadPage(folder.path() + "/none.txt");
        EXPECT_NE(page.find("The case holds no probabilistic results"), std::string::npos) << page;
        EXPECT_TRUE(RowWords(page, "E_x").empty()) << page;
    }
}

// A normal load of coefficient of variation 0.05: the printed mean and
// deviation of eps_x are a11 N_x and a11 N_x 0.05 within four standard
// errors, the nominal is a11 N_x.
TEST_F(ProbReportTest, TheLoadResponseReportPrintsTheMomentsOfANormalLoad)
{
    const double nx = 200e3, cov = 0.05;
    SetItemDoubleVar(0.0, VRD_f1, constantPart);
    Handle variablePart = AddVariableForces(loading, nx, 0.0);
    SetItemDoubleVar(cov, VRD_CoeffOfVar, variablePart);
    SetItemIntVar(VRD_Distribution, PD_NORMAL, variablePart);
    SetCurrentItem(laminate);
    Open<ProbLoadResponseDlgProc>("LAMLRSPPROBABDLG", 0);
    const std::string page = RunToPage("50", "5", {645});

    const std::vector<std::string> row = RowWords(page, "eps_x");
    ASSERT_EQ(row.size(), 11u) << page;
    const double eps0 = A11Compliance() * nx;
    const int n = 1601;
    EXPECT_NE(page.find("Samples 1601"), std::string::npos) << page;
    // Strains print in the display unit of strains.
    const double shown = ConvertToUnit(QC_LSTRAIN, eps0);
    EXPECT_EQ(row[1], GetUnitLabel(QC_LSTRAIN));
    ExpectRelative(RowNumber(row, 2), shown, 1e-4, 0.0, "nominal eps_x");
    ExpectRelative(RowNumber(row, 3), shown, 4.0 * cov / std::sqrt(n), 0.0, "mean eps_x");
    ExpectRelative(RowNumber(row, 4), shown * cov, 4.0 / std::sqrt(2.0 * n), 0.0, "deviation of eps_x");
    ExpectRelative(RowNumber(row, 5), cov, 4.0 / std::sqrt(2.0 * n), 0.0, "CoV of eps_x");
    EXPECT_LT(RowNumber(row, 6), RowNumber(row, 8));
    EXPECT_LT(RowNumber(row, 9), RowNumber(row, 7));
    EXPECT_EQ(row[10], "Normal");
    EXPECT_NE(page.find("Varied: loads"), std::string::npos) << page;
    EXPECT_EQ(page.find("no probabilistic results"), std::string::npos) << page;
    EXPECT_NE(page.find("Load P1"), std::string::npos) << page;

    // A batch run prints the statistics the case holds, with no error.
    CloseOpened();
    Opened() = nullptr;
    const std::string log = RunBatchLinesIn(folder.path(), "select laminate L1\ndo lamprob_lrsp.kmf batch.txt\n");
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_EQ(RowWords(ReadPage(folder.path() + "/batch.txt"), "eps_x"), row) << log;

    // Statistics of a ply since edited are not shown: the report asks for a
    // new run, and the dialog samples again.
    SetItemDoubleVar(1.1 * GetItemDoubleVar(VRP_E_1, plyA), VRP_E_1, plyA);
    const std::string edited = RunBatchLinesIn(folder.path(), "select laminate L1\ndo lamprob_lrsp.kmf edited.txt\n");
    const std::string stale = ReadPage(folder.path() + "/edited.txt");
    EXPECT_NE(stale.find("The case holds no probabilistic results"), std::string::npos) << stale;
    EXPECT_TRUE(RowWords(stale, "eps_x").empty()) << stale;
}

// Without spread every sample is the nominal laminate: the 2.5D report
// prints E_x = 1 / (h a11) as nominal, mean, minimum and maximum with no
// deviation, and the strength report the allowable N_x = X_t h of the
// laminate of 0 degree plies under the maximum stress criterion.
TEST_F(ProbReportTest, WithoutSpreadTheReportsPrintTheNominalLaminate)
{
    ZeroSpreadModulus();
    const double h = 2.0 * CarbonEpoxy.t;
    const struct {
        DialogProc proc;
        const char* templateName;
        const char* variable;
        double expected;
    } cases[] = {
        {Capture<ProbLam25DDlgProc>, "DEFPLYPROPAB2DDLG", "E_x", ConvertToUnit(QC_MODULUS, 1.0 / (h * A11Compliance()))},
        {Capture<ProbStrengthDlgProc>, "LAMSTRPROBABDLG", "N_x,t", ConvertToUnit(QC_FORCELAM, 1500e6 * h)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName);
        CloseOpened();
        AppOpenModelessDialog(c.templateName, "test", c.proc, 0);
        const std::string page = RunToPage("50", "20", {369});
        const std::vector<std::string> row = RowWords(page, c.variable);
        ASSERT_EQ(row.size(), 11u) << page;
        for (size_t column : {2u, 3u, 6u, 7u})
            ExpectRelative(RowNumber(row, column), c.expected, 1e-4, 0.0, row[0] + " column " + std::to_string(column));
        EXPECT_LE(std::fabs(RowNumber(row, 4)), 1e-9 * c.expected) << page;
        EXPECT_NE(page.find("Varied: elastic constants"), std::string::npos) << page;
    }
}

} // namespace
