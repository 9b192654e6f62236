// Tests of the NOTE and MULTINOTE dialogs and of the item type captions.
#include "scratch.h"

#include "gui/gui.h"

namespace {

class NoteDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMode = RunMode;
        RunMode = RUN_WINDOWED;
        lines = CreateArray(0, SK_STR_TBL);
        for (const char* line : {"first", "second"})
            SetStringArrayElem(lines->count, lines, line);
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        DeleteArray(&lines);
        RunMode = savedMode;
    }

    // Runs the dialog, clicking `button` once it shows; the rows it listed
    // end up in `rows`.
    int RunClicking(const char* name, DialogProc proc, int button)
    {
        AppHooks.dialogShown = [this, button](kvDialog* dialog) {
            kvWidget* list = AppGetControl(dialog, 106);
            for (int row = 0; list != nullptr && row < AppListBox_Count(list); ++row)
                rows.push_back(AppListBox_GetText(list, row));
            AppDispatchMessage(AnyWidget(dialog), 220, reinterpret_cast<intptr_t>("appended"));
            if (list != nullptr)
                rows.push_back(AppListBox_GetText(list, AppListBox_Count(list) - 1));
            AppDispatchMessage(AnyWidget(dialog), button, EV_CLICKED);
        };
        return AppRunDialog(nullptr, name, proc, reinterpret_cast<intptr_t>(lines));
    }

    int savedMode = 0;
    Array* lines = nullptr;
    std::vector<std::string> rows;
};

TEST_F(NoteDialogTest, NoteListsTheLinesAndEndsOnOk)
{
    ShowNoteList(nullptr, nullptr); // registers the templates; closes at once without a hook
    EXPECT_EQ(RunClicking("NOTE", NoteDlgProc, DLG_OK), DLG_OK);
    EXPECT_EQ(rows, (std::vector<std::string>{"first", "second", "appended"}));
}

TEST_F(NoteDialogTest, MultiNoteEndsOnCancelWhereNoteDoesNot)
{
    EXPECT_EQ(RunClicking("MULTINOTE", MultiNoteDlgProc, DLG_CANCEL), DLG_CANCEL);
    rows.clear();
    EXPECT_EQ(RunClicking("NOTE", NoteDlgProc, DLG_CANCEL), MSG_CLOSE) << "Cancel does not end NOTE";
}

TEST(ItemTypeCaptionTest, SingularPluralAndFixedCaptions)
{
    struct Case {
        int type;
        int plural;
        const char* expected;
    };
    const Case cases[] = {
        {IT_PLY, 0, GetTxiText(TXI_ITEM_PLY)},
        {IT_PLY, 1, GetTxiText(TXI_ITEM_PLIES)},
        {IT_BEAM, 1, GetTxiText(TXI_ITEM_BEAMLOADS)},
        {IT_THETA_LAMINATE, 0, GetTxiText(TXI_ITEM_THETA_LAMINATE)},
        {IT_FIRST_STRESS, 1, "Ply first failure"},
        {IT_FINAL_STRESS, 0, "Ply final failure"},
        {IT_GENERAL, 0, GetTxiText(TXI_CODE_AP_A0)},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetItemTypeCaption(c.type, c.plural), c.expected) << c.type;
}

} // namespace
