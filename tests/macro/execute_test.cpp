// Tests of macro runs: refreshing a page from its compiled tree while the file
// is unchanged, the object a single-object window remembers, nested runs on
// their own state, and runs refused off the main thread.
#include "macro_support.h"
#include "macro/macro_internal.h"
#include "support/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using Rows = std::vector<std::string>;

// Runs one-line macros from a scratch folder and checks the page rows, the messages and the
// current items they leave behind. Each test starts on a fresh store holding one case, files a
// macro with Put and runs it as index 0. A refresh starts from the page in shown_, which TearDown
// frees, so a test that moves on to a new page frees the old one first. The fixture's own address
// stands in for the window that remembers an object. Run state outlives a fixture, so tests that
// alter it put it back.
class MacroExecuteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitStore(), 0);
        ASSERT_NE(CreateStoreItem(IT_CASE), nullptr);
    }
    void TearDown() override
    {
        FreeResultPage(shown_);
        // The memory is keyed by this address, which a later fixture may get again.
        ForgetViewObject(this);
        FreeStore();
    }

    // The new laminate also becomes the current one, which the window test relies on.
    Handle Laminate(const char* name)
    {
        Handle laminate = CreateStoreItem(IT_LAMINATE);
        EXPECT_NE(laminate, nullptr);
        SetItemStringVar(VRL_Name, laminate, name);
        return laminate;
    }

    MacroFolder macros_;
    ResultPage* shown_ = nullptr;
};

TEST_F(MacroExecuteTest, RefreshReusesTheTreeUntilTheFileChanges)
{
    const std::string path = macros_.Put("r.kmf", "\"first\"\n");
    shown_ = ExecuteMacro(0, nullptr);
    ASSERT_NE(shown_, nullptr);
    ASSERT_NE(shown_->macroTree, nullptr);

    // Same size and modification time: the file is not read again.
    const auto stamp = std::filesystem::last_write_time(path);
    // Both texts have five letters, so the size stays equal, and the next line puts the old time
    // back.
    macros_.folder().Write("r.kmf", "\"other\"\n");
    std::filesystem::last_write_time(path, stamp);
    ResultPage* page = RefreshMacroPage(shown_, this);
    ASSERT_NE(page, nullptr);
    // The file now says "other", so this row can only come from the kept tree.
    EXPECT_EQ(PageRows(page), Rows{"first"});
    // The tree moves to the new page, so freeing the old page does not take it along.
    EXPECT_EQ(shown_->macroTree, nullptr);
    ASSERT_NE(page->macroTree, nullptr);
    FreeResultPage(shown_);
    shown_ = page;

    // An edited file is compiled again; the view type stays.
    shown_->viewType = 1;
    // The longer text changes the file size, so the edit shows even if the time stamp does not
    // move. The postfix sum 1 1 + prints as 2.
    macros_.folder().Write("r.kmf", "\"edited\" ( 1 1 + )\n");
    page = RefreshMacroPage(shown_, this);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageRows(page), Rows{"edited|2"});
    EXPECT_EQ(page->viewType, 1);
    FreeResultPage(page);
}

TEST_F(MacroExecuteTest, ASingleLaminateWindowRefreshesOnItsRememberedLaminate)
{
    Handle first = Laminate("L1");
    macros_.Put("lam.kmf", "\"laminate\"\n", 43);
    shown_ = ExecuteMacro(0, this);
    ASSERT_NE(shown_, nullptr);
    // Must come before L2 is created, while L1 is still current.
    RememberViewObject(this, 43);

    Handle second = Laminate("L2");
    ASSERT_EQ(GetCurrentItem(IT_LAMINATE), second);
    EXPECT_EQ(CheckViewObject(43, this), 1);
    // Select and restore work as a pair: L1 is current only between them.
    SelectViewObject(43, this);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), first);
    RestoreViewObjects(this);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), second);

    ResultPage* page = RefreshMacroPage(shown_, this);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageRows(page), Rows{"laminate"});
    // The refresh does its own select and restore, so the user's current laminate is unchanged.
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), second);
    FreeResultPage(shown_);
    shown_ = page;

    MessageRecorder recorder;
    // The item is still in the store, but a new name is enough for the window to lose it.
    SetItemStringVar(VRL_Name, first, "renamed");
    EXPECT_EQ(RefreshMacroPage(shown_, this), nullptr);
    EXPECT_EQ(recorder.Lines(), Rows{"Cannot update view window - object does not exist in active case"});
    // A refused refresh leaves the tree on the shown page.
    EXPECT_NE(shown_->macroTree, nullptr);
}

TEST_F(MacroExecuteTest, ANestedRunLeavesTheOuterRunsStateAlone)
{
    // The first cell prints 1 only if slot 0 0 is undefined in the nested run, although the outer
    // run holds 1.5 there. The macro then stores 5 in its own slot.
    macros_.Put("n.kmf", "( 0 0 rcl VALUE_UNDEFINED = ) ( 5 0 0 sto ) ( 7 )\n");
    MacroRunState& outer = CurrentMacroRun();
    // Marked as running by hand, so the ExecuteMacro call below counts as nested.
    outer.running = true;
    MacroStoreDouble(0, 0, 1.5);
    MacroStoreString("kept", 0);
    MacroContext ctx;
    ASSERT_EQ(MacroPushNumber(&ctx, 3.0), 0);

    ResultPage* page = ExecuteMacro(0, nullptr);
    EXPECT_EQ(PageRows(page), Rows{"1|7"});
    FreeResultPage(page);

    EXPECT_EQ(&CurrentMacroRun(), &outer);
    // Still 1.5, not the 5 that the nested macro stored.
    EXPECT_EQ(MacroRecallDouble(0, 0), 1.5);
    EXPECT_STREQ(MacroRecallString(0), "kept");
    EXPECT_EQ(CurrentMacroStack().count, 1);
    // The outer state is shared with later tests, so its stack and stores are emptied here.
    MacroStackReset();
    FreeDoubleStore();
    FreeStringStore();
    outer.running = false;
}

TEST_F(MacroExecuteTest, RunsNestOnlyEightDeep)
{
    macros_.Put("n.kmf", "\"x\"\n");
    CurrentMacroRun().running = true;
    // Eight pushes on top of the outer run use up the allowed depth; ExecuteMacro would need a
    // ninth.
    for (int depth = 0; depth < 8; ++depth) {
        ASSERT_TRUE(PushMacroRun());
        CurrentMacroRun().running = true;
    }
    MessageRecorder recorder;
    EXPECT_EQ(ExecuteMacro(0, nullptr), nullptr);
    EXPECT_EQ(recorder.Lines(), Rows{"Report macro not run: too many nested macro runs"});
    // One pop for each push, then the outermost run is cleared.
    for (int depth = 0; depth < 8; ++depth)
        PopMacroRun();
    CurrentMacroRun().running = false;
}

TEST_F(MacroExecuteTest, ACaseViewRunsOnlyWhileTheMainMenuIsFree)
{
    macros_.Put("case.kmf", "\"case\"\n", 57);
    MainMenuDisable();
    ResultPage* locked = ExecuteMacro(0, nullptr);
    // Enabled again before the first assertion, so a failure cannot leave the menu disabled for
    // later tests.
    MainMenuEnable();
    ASSERT_NE(locked, nullptr);
    // The refused view still returns a page, but one without rows.
    EXPECT_EQ(PageRows(locked), Rows{});
    FreeResultPage(locked);

    shown_ = ExecuteMacro(0, nullptr);
    ASSERT_NE(shown_, nullptr);
    EXPECT_EQ(PageRows(shown_), Rows{"case"});
}

TEST_F(MacroExecuteTest, ARunFromAnotherThreadIsRefused)
{
    macros_.Put("n.kmf", "\"x\"\n");
    MessageRecorder recorder;
    // Starts as a non-null value that is never dereferenced, so the null checked below must come
    // from the call.
    ResultPage* page = reinterpret_cast<ResultPage*>(1);
    testing::internal::CaptureStderr();
    std::thread worker([&] { page = ExecuteMacro(0, nullptr); });
    // The join makes it safe to read page and the captured text.
    worker.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Report macros run on the main thread only; the macro was not run\n");
    EXPECT_EQ(page, nullptr);
    // The refusal goes to stderr alone and not through the message path.
    EXPECT_TRUE(recorder.Lines().empty());
}

TEST_F(MacroExecuteTest, OutputFilesAndThePendingPage)
{
    macros_.Put("o.kmf", "\"text\"\n");
    const std::string forced = macros_.folder() / "forced.txt";
    ForcedMacroOutputFile = forced;
    // With a forced output file the rows go to that file and no page is returned.
    EXPECT_EQ(RunReportMacro(nullptr, 0, 0), nullptr);
    // This is global, so leaving it set would redirect the next run too.
    ForcedMacroOutputFile.clear();
    EXPECT_EQ(ReadWholeFile(forced), "text\n");

    EXPECT_EQ(RunReportMacroToFile(nullptr, 0), 1);
    // Taking the page hands it to the caller to free, and a second take finds nothing.
    ResultPage* pending = TakePendingResultPage();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(PageRows(pending), Rows{"text"});
    FreeResultPage(pending);
    EXPECT_EQ(TakePendingResultPage(), nullptr);
}

TEST_F(MacroExecuteTest, VariablesPushByStorageKind)
{
    ASSERT_NE(Laminate("L1"), nullptr);
    SetDoubleTblVar(VRL_TolMin, 0, 1.5);
    SetDoubleTblVar(VRL_TolMin, 1, 2.5);
    SetIntTblVar(VRL_IntTbl, 0, 7);
    MacroContext ctx;
    InitMacroContext(&ctx, CreateResultPage(), nullptr);

    EXPECT_EQ(MacroPushVariable(&ctx, VRL_Name), 0);
    // The index of a table variable is popped from the stack and cut to an integer: 1.9 reads
    // entry 1, which is 2.5.
    ASSERT_EQ(MacroPushNumber(&ctx, 1.9), 0);
    EXPECT_EQ(MacroPushVariable(&ctx, VRL_TolMin), 0);
    ASSERT_EQ(MacroPushNumber(&ctx, 0), 0);
    EXPECT_EQ(MacroPushVariable(&ctx, VRL_IntTbl), 0);
    const MacroStack& stack = CurrentMacroStack();
    // Five pushes leave three slots, because the two indexes were used up.
    ASSERT_EQ(stack.count, 3);
    EXPECT_EQ(stack.slots[0].text, "L1");
    EXPECT_EQ(stack.slots[1].number, 2.5);
    EXPECT_EQ(stack.slots[2].number, 7.0);

    // The top of the stack is the number 7, which a string variable does not accept.
    ASSERT_EQ(MacroPopToVariable(&ctx, VRL_Name), -1);
    MacroStackPop(1);
    ASSERT_EQ(MacroPushText(&ctx, "L9"), 0);
    EXPECT_EQ(MacroPopToVariable(&ctx, VRL_Name), 0);
    EXPECT_STREQ(GetStringVar(VRL_Name), "L9");

    // With an empty stack the table read below finds no index and fails with an underflow.
    MacroStackReset();
    EXPECT_EQ(MacroPushVariable(&ctx, VRL_TolMin), -1);
    EXPECT_EQ(MacroPushVariable(&ctx, VRC_TestHandle), -1);
    // Each of the three failures dumps the stack, top first, before its message: five rows for the
    // wrong type, three for the underflow and three for the handle variable.
    EXPECT_EQ(PageRows(ctx.page), (Rows{"Stack dumped.", " double stack[2] = 7", " double stack[1] = 2.5",
                                        " string stack[0] = L1", "Incorrect stack item type.",
                                        "Stack dumped.", "Empty stack.", "Stack underflow.", "Stack dumped.",
                                        "Empty stack.", "Not a double or integer variable."}));
    FreeResultPage(ctx.page);
}

} // namespace
