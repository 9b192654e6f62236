// Tests of the NOTE and MULTINOTE dialogs, the item type and study dimension
// captions and the small list and value helpers of the dialogs.
#include "dialog_fixture.h"
#include "scratch.h"

#include "analysis/analysis.h"
#include "gui/gui.h"

#include <cfloat>

namespace {

// The note tests run a real dialog in windowed mode, with a hook playing the user: it copies the
// listed rows, sends one more line and clicks a button, whose effect shows in the return value of
// AppRunDialog. The caption tests call their functions directly and compare texts, in one case
// after overwriting an entry of the range table. The helper tests add an item store and check list
// insertion, the search for defined values and the clearing of ply forms.
class NoteDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RunMode is global, so the old value is kept here for TearDown to restore.
        savedMode = RunMode;
        RunMode = RUN_WINDOWED;
        lines = CreateArray(0, SK_STR_TBL);
        for (const char* line : {"first", "second"})
            SetStringArrayElem(lines->count, lines, line);
    }
    void TearDown() override
    {
        // The hook captures this fixture and must not outlive it.
        AppHooks.dialogShown = nullptr;
        DeleteArray(&lines);
        RunMode = savedMode;
    }

    // Runs the dialog, clicking `button` once it shows; the rows it listed
    // end up in `rows`.
    int RunClicking(const char* name, DialogProc proc, int button)
    {
        // Set before AppRunDialog, which calls it once the dialog shows. The button is captured by
        // value, the rows go to the fixture through this.
        AppHooks.dialogShown = [this, button](kvDialog* dialog) {
            kvWidget* list = AppGetControl(dialog, 106);
            // A dialog without control 106 is tolerated and simply adds no rows.
            for (int row = 0; list != nullptr && row < AppListBox_Count(list); ++row)
                rows.push_back(AppListBox_GetText(list, row));
            // Message 220 carries a text that the dialog adds to its list. The last row is read
            // again afterwards to prove that it arrived.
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
    // RunClicking only appends to rows, so the rows of the first run are removed.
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
    // The two failure types have fixed captions: the plural flag makes no difference to "Ply first
    // failure".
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

TEST(ParameterKindTextTest, CaptionsAndRangeTexts)
{
    BehaviorParamRange* range = GetBehaviorParamRange(IT_LAMINATE, 1, 3);
    ASSERT_NE(range, nullptr);
    // The pointer leads into the shared range table, and the loop below overwrites that entry. The
    // copy is put back afterwards so that later checks see the real ranges.
    const BehaviorParamRange saved = *range;
    struct Case {
        int kind;
        BehaviorParamRange range;
        std::string expected;
    };
    // DBL_MAX marks an undefined end or step. Without a step the text is "0 to 90"; without an end
    // the step is dropped too, which leaves "-45". Only kind 3 shows the range, so the other rows
    // leave it empty.
    const Case cases[] = {
        {3, {0, 90, 15}, "0 to 90 step 15"},
        {3, {0, 90, DBL_MAX}, "0 to 90"},
        {3, {-45, DBL_MAX, 5}, "-45"}, // no step without an end
        {4, {}, "Failure Criterion"},
        {0, {}, " "},
        {1, {}, GetTxiText(TXI_ITEM_LAMINATE)},
        {2, {}, GetTxiText(TXI_ITEM_LOADING)},
        {5, {}, GetTxiText(TXI_ITEM_PLY)},
    };
    for (const Case& c : cases) {
        *range = c.range;
        EXPECT_EQ(GetParameterKindText(c.kind, IT_LAMINATE, 1, 3), c.expected) << c.kind;
    }
    *range = saved;
    EXPECT_EQ(std::string(GetParameterKindText(3, IT_LAMINATE, 1, 2)), "") << "no theta dimension, no range";
    // This range was not overwritten above, so the text comes from the table's own values.
    EXPECT_EQ(std::string(GetParameterKindText(3, IT_P_LAMINATE, 3, 0)), "0 to 100 step 1");
    // Comparing pointers shows that both types use the same entry, so a change for one applies to
    // the other.
    EXPECT_EQ(GetBehaviorParamRange(IT_MS_LAMINATE, 3, 0), GetBehaviorParamRange(IT_LAMINATE, 3, 0))
        << "laminates and metal sandwiches share their ranges";
    EXPECT_NE(GetBehaviorParamRange(IT_THETA_LAMINATE, 3, 0), GetBehaviorParamRange(IT_LAMINATE, 3, 0));
}

class SharedHelperTest : public DialogTest {
protected:
    // The store has to exist before a test creates items. The destructor frees it, so the tests
    // don't delete their items themselves.
    SharedHelperTest() { InitStore(); }
    ~SharedHelperTest() override { FreeStore(); }
};

TEST_F(SharedHelperTest, InsertUniqueComparesTheWholeTextWithItsCase)
{
    // The rows are copied out inside the dialog, because the list belongs to it and the comparison
    // comes after it has closed.
    std::vector<std::string> rows;
    RunWith(TestDialogProc, [&](kvDialog* dialog) {
        kvWidget* list = AppGetControl(dialog, LIST_ID);
        // The result is 1 for an inserted text and 0 for one already listed. Position -1 appends
        // and 0 puts the text in front, so "Laminate" ends up first.
        EXPECT_EQ(AppListBox_InsertUnique(list, -1, "Ply"), 1);
        EXPECT_EQ(AppListBox_InsertUnique(list, -1, "Ply"), 0);
        EXPECT_EQ(AppListBox_InsertUnique(list, -1, "ply"), 1);
        EXPECT_EQ(AppListBox_InsertUnique(list, 0, "Laminate"), 1);
        // An edit field is not a list, so nothing is inserted and the result is 0.
        EXPECT_EQ(AppListBox_InsertUnique(AppGetControl(dialog, EDIT_ID), -1, "x"), 0);
        for (int row = 0; row < AppListBox_Count(list); ++row)
            rows.push_back(AppListBox_GetText(list, row));
        AppSetEndCode(dialog, DLG_OK);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"Laminate", "Ply", "ply"}));
}

TEST_F(SharedHelperTest, AnyVarDefinedStopsAtADefinedValueOrAMissingItem)
{
    // The lists end with -1.
    const int plyVars[] = {VRP_E_1, VRP_E_2, -1};
    const int withLaminate[] = {VRP_E_1, VRL_h, -1};
    // AnyVarDefined gets no item and looks at the current one. The new ply is current but has no
    // values yet, hence 0 for plyVars, while the missing laminate alone gives 1 for the second
    // list.
    Handle ply = CreateStoreItem(IT_PLY);
    EXPECT_EQ(AnyVarDefined(plyVars), 0);
    EXPECT_EQ(AnyVarDefined(withLaminate), 1) << "no current laminate";
    SetItemDoubleVar(70e9, VRP_E_2, ply);
    EXPECT_EQ(AnyVarDefined(plyVars), 1);
}

TEST_F(SharedHelperTest, ClearPlyFormValuesClearsOnlyTheValuesOfTheForm)
{
    struct Case {
        int form;
        bool reinforcementCleared;
        bool coreCleared;
    };
    // Forms 1309 and 315 clear the reinforcement values and 317 those of the core. Form 316 clears
    // neither.
    const Case cases[] = {{1309, true, false}, {315, true, false}, {317, false, true}, {316, false, false}};
    for (const Case& c : cases) {
        // ClearPlyFormValues takes only the form, so it works on the current ply. A new one in
        // each round keeps the cases apart.
        Handle ply = CreateStoreItem(IT_PLY);
        // Both groups are filled every time, so clearing too much is noticed as well as clearing
        // too little.
        for (int var : {VRP_V_f, VRP_f_1, VRP_f_2, VRP_D_cell, VRP_t_cell})
            SetItemDoubleVar(0.5, var, ply);
        SetItemIntVar(VRP_Reinforcement, 2, ply);
        SetItemIntVar(VRP_CoreCellForm, 1, ply);
        SetItemStringVar(VRP_CorePly, ply, "Nomex");
        ClearPlyFormValues(c.form);
        // A cleared double reads as DBL_MAX, a cleared integer as 0.
        for (int var : {VRP_V_f, VRP_f_1, VRP_f_2})
            EXPECT_EQ(GetItemDoubleVar(var, ply) == DBL_MAX, c.reinforcementCleared) << c.form << " " << var;
        EXPECT_EQ(GetItemIntVar(ply, VRP_Reinforcement) == 0, c.reinforcementCleared) << c.form;
        for (int var : {VRP_D_cell, VRP_t_cell})
            EXPECT_EQ(GetItemDoubleVar(var, ply) == DBL_MAX, c.coreCleared) << c.form << " " << var;
        EXPECT_EQ(GetItemIntVar(ply, VRP_CoreCellForm) == 0, c.coreCleared) << c.form;
        const char* core = GetItemStringVar(VRP_CorePly, ply);
        // A null pointer, NullText and an empty string all count as no core ply. The null test
        // comes first because the last one dereferences the pointer.
        EXPECT_EQ(core == nullptr || core == NullText || *core == '\0', c.coreCleared) << c.form;
    }
}

} // namespace
