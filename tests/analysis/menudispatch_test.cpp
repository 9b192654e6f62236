// Tests of the analysis menu dispatch: refusals, the lists handed to a
// dialog, and the one open specification dialog.
#include "applicability_fixture.h"

#include "gui/app.h"
#include "gui/gui.h"

namespace {

// Drives OpenAnalysisSpecDialog with an item class and a table row, then judges the outcome by the
// recorded messages, the AnalysisSelection lists and OpenAnalysisSpecClass. A stub dialog
// procedure stores the dialog it is given in two globals, through which the tests and TearDown
// close it. SetUp clears these globals, and TearDown takes back the registration and the value
// list.
kvDialog* openedDialog = nullptr;
intptr_t openedValue = -1;

int TestSpecDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == MSG_INIT) {
        openedDialog = dialog;
        openedValue = value;
    }
    return 0;
}

class MenuDispatchTest : public ApplicabilityTest {
protected:
    void SetUp() override
    {
        ApplicabilityTest::SetUp();
        openedDialog = nullptr;
        openedValue = -1;
    }

    void TearDown() override
    {
        // Closes a dialog left behind when an ASSERT ends a test early. A test that closes its own
        // dialog must null openedDialog first.
        if (openedDialog != nullptr)
            AppDispatchMessage(AnyWidget(openedDialog), MSG_CLOSE, 0);
        AnalysisSpecDialogClosed();
        RegisterAnalysisSpecDialog(34, nullptr);
        DeleteArray(&AnalysisSelection.values);
        ApplicabilityTest::TearDown();
    }

    // Returns the table index, not the position n: "ply2d" is found at n = 0 and gives 24. The
    // search stays within one class because names recur; the first "lam2d" row belongs to
    // IT_THETA_LAMINATE. The end row's null name stops the loop.
    static int Row(const char* name, int itemClass)
    {
        for (int n = 0;; ++n) {
            int index = 0;
            const AnalysisMenuId entry = GetMenuIdEntry(itemClass, n, &index);
            if (entry.name == nullptr)
                return -1;
            if (std::string(entry.name) == name)
                return index;
        }
    }
};

TEST_F(MenuDispatchTest, AClassWithoutObjectsIsRefusedAndKeepsTheLists)
{
    SetCurrentItem(CurrentCase);
    CreateStoreItem(IT_CASE);
    Select(&AnalysisSelection.plies, {plyA});
    OpenAnalysisSpecDialog(IT_PLY, nullptr, Row("ply2d", IT_PLY));
    ASSERT_EQ(MessageRecorder::Lines().size(), 1u);
    EXPECT_EQ(MessageRecorder::Lines()[0], std::string("No ") + GetTxiText(TXI_ITEM_PLIES) + " in case");
    // The refusal comes before any list is reset, so the ply selected above is still there.
    ASSERT_EQ(AnalysisSelection.plies->count, 1);
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);
}

// The strength opener of a theta-laminate row counts the laminates, resets the
// lists and leaves the value list holding 0; without its dialog it says so.
TEST_F(MenuDispatchTest, StrengthOpenerLeavesTheValueListAtZero)
{
    ResetSpecValueList(45.0);
    // With 45 and 90 stored, a count of 1 and a first value of 0 prove that the opener replaced
    // the list.
    SetDoubleArrayElem(1, AnalysisSelection.values, 90.0);
    OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("lamstrength", IT_LAMINATE));
    ASSERT_EQ(AnalysisSelection.values->count, 1);
    EXPECT_EQ(GetDoubleArrayElem(AnalysisSelection.values, 0), 0.0);
    EXPECT_EQ(AnalysisSelection.loadings->count, 0);
    ASSERT_EQ(MessageRecorder::Lines().size(), 1u);
    EXPECT_EQ(MessageRecorder::Lines()[0], "This analysis is not available in this version.");
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);

    RecordedMessages().clear();
    OpenAnalysisSpecDialog(IT_THETA_LAMINATE, nullptr, Row("lam2d", IT_THETA_LAMINATE));
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"This analysis is not available in this version."});
}

TEST_F(MenuDispatchTest, AnOpenDialogRefusesASecondRequestUntilItCloses)
{
    // The 34 is not the row of "lamloadrsp"; row 34 of the table holds "lamenv_fd".
    RegisterAnalysisSpecDialog(34, TestSpecDlgProc);
    OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("lamloadrsp", IT_LAMINATE));
    ASSERT_NE(openedDialog, nullptr);
    EXPECT_EQ(openedValue, IT_LAMINATE);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(openedDialog)), "Laminate load response/failure - analysis specification");
    EXPECT_EQ(OpenAnalysisSpecClass(), IT_LAMINATE);
    EXPECT_TRUE(MessageRecorder::Lines().empty());

    OpenAnalysisSpecDialog(IT_PLY, nullptr, Row("ply2d", IT_PLY));
    // The message names the class of the open dialog, laminate, not the ply class just requested.
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{std::string("Close ") + GetTxiText(TXI_ITEM_LAMINATE) + " analysis first"});

    AppDispatchMessage(AnyWidget(openedDialog), MSG_CLOSE, 0);
    // Closing does not reset this pointer, and TearDown would otherwise send MSG_CLOSE to the
    // closed dialog again.
    openedDialog = nullptr;
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);
}

TEST_F(MenuDispatchTest, RowsAClassDoesNotServeAndUnsavedFreeEdgeRuns)
{
    // A laminate row is passed with the ply class. The 26 in the message is the row's kind, since
    // table row 26 belongs to IT_THETA_LAMINATE.
    OpenAnalysisSpecDialog(IT_PLY, nullptr, Row("lam2d", IT_LAMINATE));
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"Bad menu type 26"});

    RecordedMessages().clear();
    OpenAnalysisSpecDialog(IT_LAMINATE, nullptr, Row("freeedgefesolve", IT_LAMINATE));
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"Case must be saved before running free edge analysis"});

    RecordedMessages().clear();
    OpenAnalysisSpecDialog(IT_LOADING, nullptr, 65);
    // For this class the whole message is the class number.
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{std::to_string(IT_LOADING)});
    EXPECT_EQ(OpenAnalysisSpecClass(), 0);
}

} // namespace
