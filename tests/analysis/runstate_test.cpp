// Tests of the run state: progress texts, a fake solver on a real worker
// thread reaching its dialog through posted messages, cancel and completion.
#include "applicability_fixture.h"

#include "gui/app.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int ProgressLabelId = 1300;

const ControlTemplate RunControls[] = {
    {CT_LABEL, 100, "DLG_OPTIONS", 6, 6, 200, 8, 0, "options"},
    {CT_LABEL, ProgressLabelId, "DLG_PROGRESS", 6, 20, 200, 8, 0, ""},
    {CT_PUSHBUTTON, 206, "DLG_A", 6, 40, 40, 14, 0, "A"},
    {CT_PUSHBUTTON, 111, "DLG_OK", 6, 60, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, 112, "DLG_CANCEL", 50, 60, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, 149, "DLG_CLOSE", 94, 60, 40, 14, 0, "Close"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate RunTemplates[] = {
    {"TESTRUNDLG", "Test run", RunControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// What the test dialog saw.
struct DialogLog {
    kvDialog* dialog = nullptr;
    int completions = 0;
    bool completionOnGuiThread = false;
} Seen;

int TestRunDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code == MSG_INIT)
        Seen.dialog = dialog;
    if (code == MSG_ANALYSIS_RUN_DISPLAY)
        ApplyAnalysisRunDisplay(dialog);
    if (code == MSG_THREAD_DONE) {
        ++Seen.completions;
        Seen.completionOnGuiThread = AppOnGuiThread();
        FinishAnalysisRunThread(dialog, nullptr);
    }
    return 0;
}

// The fake solver: shows "Sampling.." until it is released or cancelled,
// changing the laminate selection as a run may.
std::atomic<int> solverSteps{0};
std::atomic<int> releaseSolver{0};

int FakeSolver(int)
{
    SetHandleArrayElem(0, AnalysisSelection.laminates, nullptr);
    while (!releaseSolver.load()) {
        if (AnalysisRunState.cancel.load())
            return 0;
        ShowAnalysisProgress("Sampling..");
        ++solverSteps;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 1;
}

class RunStateTest : public ApplicabilityTest {
protected:
    void SetUp() override
    {
        ApplicabilityTest::SetUp();
        RunMode = RUN_WINDOWED;
        AppRegisterDialogTemplates(RunTemplates);
        savedStep = AnalysisSolverSteps[12];
        AnalysisSolverSteps[12] = FakeSolver;
        Seen = DialogLog();
        solverSteps = 0;
        releaseSolver = 0;
        AppOpenModelessDialog("TESTRUNDLG", "Laminate 2.5D probabilistic - analysis specification", TestRunDlgProc, 0);
        ASSERT_NE(Seen.dialog, nullptr);
    }

    void TearDown() override
    {
        releaseSolver = 1;
        AppJoinThreads();
        AnalysisSolverSteps[12] = savedStep;
        AppDispatchMessage(AnyWidget(Seen.dialog), MSG_CLOSE, 0);
        AppDeliverPostedMessages();
        SetAnalysisRunState(nullptr, 0, 0);
        ApplicabilityTest::TearDown();
    }

    // Delivers posted messages until the condition holds (or 5 s passed).
    template <typename Condition>
    static bool DeliverUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition() && std::chrono::steady_clock::now() < end) {
            AppDeliverPostedMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        AppDeliverPostedMessages();
        return condition();
    }

    std::string Label(int id) const { return AppGetText(AppGetControl(Seen.dialog, id)); }
    int Enabled(int id) const { return AppIsWidgetEnabled(AppGetControl(Seen.dialog, id)); }

    AnalysisSolverStep savedStep = nullptr;
};

TEST(ProgressTextTest, RepeatedTextsGrowTheirDotsAndWrapAfterSixtyCalls)
{
    char buffer[AnalysisProgressTextSize];
    for (int counter = 0; counter < 61; ++counter) {
        const int length = FormatAnalysisProgress("Sampling..", counter, 0, buffer);
        const int dots = counter == 60 ? 2 : counter + 2;
        EXPECT_EQ(std::string(buffer), "Sampling" + std::string(dots, '.')) << counter;
        EXPECT_EQ(length, 8 + dots);
    }
    FormatAnalysisProgress("Done", 7, 0, buffer);
    EXPECT_STREQ(buffer, "Done");
    FormatAnalysisProgress("..", 7, 0, buffer);
    EXPECT_STREQ(buffer, "..") << "two characters are not longer than two";
    FormatAnalysisProgress("Sampling..", 7, 1, buffer);
    EXPECT_STREQ(buffer, "Analysis canceled, waiting for analysis to stop");

    const std::string eighty = std::string(78, 'x') + "..";
    EXPECT_EQ(FormatAnalysisProgress(eighty.c_str(), 59, 0, buffer), AnalysisProgressTextSize - 1);
    const std::string tooLong(300, 'y');
    EXPECT_EQ(FormatAnalysisProgress(tooLong.c_str(), 0, 0, buffer), AnalysisProgressTextSize - 1);
}

TEST_F(RunStateTest, ABatchRunShowsNoProgress)
{
    RunMode = RUN_BATCH;
    SetAnalysisRunState(Seen.dialog, 12, ProgressLabelId);
    ShowAnalysisProgress("Sampling..");
    EXPECT_EQ(AnalysisRunState.progressCalls.load(), 0);
    EXPECT_EQ(Label(ProgressLabelId), "");
}

// A run without dialog changes nothing on screen but stops at the cancel flag.
TEST_F(RunStateTest, ARunWithoutDialogHonoursTheCancelFlag)
{
    SetAnalysisRunState(nullptr, 12, ProgressLabelId);
    std::thread canceller([] {
        while (solverSteps.load() < 3)
            std::this_thread::yield();
        AnalysisRunState.cancel.store(1);
    });
    RunAnalysisWithProgress();
    canceller.join();
    EXPECT_EQ(AnalysisRunState.solverResult.load(), 0);
    EXPECT_EQ(AnalysisRunState.running.load(), 0);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(Seen.dialog)), "Laminate 2.5D probabilistic - analysis specification");
}

TEST_F(RunStateTest, CancelStopsTheWorkerWithoutCompletionAndRestoresTheSelection)
{
    StartAnalysisRunThread(Seen.dialog, 12, ProgressLabelId);
    ASSERT_TRUE(DeliverUntil([] { return solverSteps.load() >= 70; }));
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(Seen.dialog)), "Laminate 2.5D probabilistic - analysis in progress");
    EXPECT_EQ(Enabled(206), 0);
    EXPECT_EQ(Enabled(111), 0);
    const std::string progress = Label(ProgressLabelId);
    EXPECT_EQ(progress.rfind("Sampling..", 0), 0u) << progress;

    CancelAnalysisRun();
    EXPECT_EQ(Label(ProgressLabelId), "Analysis canceled, waiting for analysis to stop.");
    EXPECT_EQ(Enabled(149), 0);
    EXPECT_EQ(Enabled(112), 1);
    AppJoinThreads();
    AppDeliverPostedMessages();
    EXPECT_EQ(Seen.completions, 0);
    EXPECT_EQ(Label(ProgressLabelId), "");
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(Seen.dialog)), "Laminate 2.5D probabilistic - analysis specification");
    EXPECT_EQ(Enabled(206), 1);
    ASSERT_EQ(AnalysisSelection.laminates->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), laminate);
}

TEST_F(RunStateTest, ACompletedRunPostsCompletionHandledOnTheGuiThread)
{
    StartAnalysisRunThread(Seen.dialog, 12, ProgressLabelId);
    ASSERT_TRUE(DeliverUntil([] { return solverSteps.load() >= 3; }));
    releaseSolver = 1;
    ASSERT_TRUE(DeliverUntil([] { return Seen.completions == 1; }));
    AppJoinThreads();
    EXPECT_TRUE(Seen.completionOnGuiThread);
    EXPECT_EQ(AnalysisRunState.solverResult.load(), 1);
    EXPECT_EQ(Label(ProgressLabelId), "");
    EXPECT_EQ(Enabled(111), 1);
    ASSERT_EQ(AnalysisSelection.laminates->count, 1);
    EXPECT_EQ(GetHandleArrayElem(AnalysisSelection.laminates, 0), laminate);
}

} // namespace
