// Tests of the units dialog UNITSDIALOG, driven headlessly through its
// procedure: pending units, formats that take effect at once, the commit and
// the case's changed mark, the category kept between openings.
#include "dialog_fixture.h"

#include "gui/gui.h"

namespace {

// Control ids of the lists and the button in the dialog template, named so that the tests read
// without the numbers.
constexpr int CategoryList = 255;
constexpr int UnitList = 155;
constexpr int AccuracyList = 385;
constexpr int FormatList = 387;
constexpr int Defaults = 530;

// Fixture with a fresh store and fresh unit categories. The tests do their work inside Run, which
// opens the dialog and hands it to the given body while it is open.
class UnitsDialogTest : public DialogTest {
protected:
    UnitsDialogTest()
    {
        InitStore();
        // The category table is global and not part of the store, so it is reset here and again in
        // the destructor. Otherwise a unit or format chosen in one test would show in the next.
        ResetUnitCategories();
        RegisterSharedDialogTemplates();
        // The options item exists only once the store has been initialised, and the handle is of
        // use only until FreeStore.
        options = GetCurrentItem(IT_GENERAL);
    }
    ~UnitsDialogTest() override
    {
        ResetUnitCategories();
        FreeStore();
    }

    // Picks the row of a list as a person would: selection, then the event.
    static void Pick(kvDialog* dialog, int id, int row)
    {
        // The row must be selected before the event is sent, because the procedure finds the
        // choice in the list when the event arrives.
        AppListBox_Select(row, AppGetControl(dialog, id));
        AppDispatchMessage(AnyWidget(dialog), id, EV_SELECTION);
    }
    static void PickCategory(kvDialog* dialog, const char* keyword)
    {
        kvWidget* list = AppGetControl(dialog, CategoryList);
        // The row is looked up by the text shown, so the tests do not depend on the order in which
        // the dialog lists the categories.
        const std::string name = GetTxiText(UnitCategories[FindUnitCategory(keyword)].nameText);
        const std::vector<std::string> rows = DlgGetListStrings(list);
        const auto row = std::find(rows.begin(), rows.end(), name);
        // A failed ASSERT leaves only this helper, not the test that called it. It does keep Pick
        // from getting a row past the end.
        ASSERT_NE(row, rows.end()) << keyword;
        Pick(dialog, CategoryList, static_cast<int>(row - rows.begin()));
    }
    static int Run(intptr_t value, std::function<void(kvDialog*)> body)
    {
        // The hook stays set for the whole run, so a second dialog opened from within the first
        // also reaches the body. The body must then tell the two apart.
        AppHooks.dialogShown = [body](kvDialog* dialog) { body(dialog); };
        const int code = AppRunDialog(nullptr, "UNITSDIALOG", UnitsDlgProc, value);
        AppHooks.dialogShown = nullptr;
        return code;
    }

    // Members are constructed before the constructor's body runs, so the texts are already loaded
    // when the store and the templates are set up.
    TextTableLoaded texts;
    Handle options = nullptr;
};

TEST_F(UnitsDialogTest, ListsEveryCategoryWithItsUnitsFormatAndDigits)
{
    Run(0, [](kvDialog* dialog) {
        EXPECT_EQ(AppGetWindowTitle(dialog), "Unit / format options");
        EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, CategoryList)), UNIT_CATEGORY_COUNT);
        PickCategory(dialog, "input");
        EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, CategoryList)), 0) << "input first";
        EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, UnitList)), 0) << "input has no units";
        EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, FormatList)),
                  (std::vector<std::string>{"Gen", "Fix", "Sci"}));
        // Sixteen rows stand for 0 to 15 digits, so the row number is the number of digits.
        EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, AccuracyList)), 16);
        EXPECT_EQ(AppListBox_GetText(AppGetControl(dialog, AccuracyList), 15), "15");
        EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, Defaults)));
        PickCategory(dialog, "stress");
        EXPECT_EQ(DlgGetListStrings(AppGetControl(dialog, UnitList)).at(2), "MPa");
        EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, UnitList)), 2);
        // Row 1 is "Fix" in the list Gen, Fix, Sci, and accuracy row 2 means two digits.
        EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, FormatList)), 1);
        EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, AccuracyList)), 2);
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    });
    // Opened with a value other than 0, here 394, the dialog has its Defaults button disabled.
    // Closing the window gives MSG_CLOSE as the result instead of DLG_CANCEL.
    EXPECT_EQ(Run(394, [](kvDialog* dialog) {
                  EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, Defaults)));
                  AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
              }),
              MSG_CLOSE);
}

TEST_F(UnitsDialogTest, CancelDropsTheUnitButKeepsTheFormatAndTheCategory)
{
    const int stress = FindUnitCategory("stress");
    EXPECT_EQ(Run(0, [](kvDialog* dialog) {
                  PickCategory(dialog, "stress");
                  Pick(dialog, UnitList, 3); // GPa
                  // Row 2 is "Sci" and the next pick is four digits, which together give the
                  // "%.4e" expected below. Neither waits for OK, unlike the unit.
                  Pick(dialog, FormatList, 2);
                  Pick(dialog, AccuracyList, 4);
                  AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
              }),
              DLG_CANCEL);
    EXPECT_STREQ(GetUnitLabel(QC_STRESS), "MPa");
    EXPECT_STREQ(GetUnitFormat(QC_STRESS), "%.4e");
    EXPECT_EQ(UnitCategories[stress].pending, 2) << "the pending unit dropped";
    EXPECT_EQ(GetItemTblCount(VRG_Units, options), 0) << "nothing written into the options";

    // The second opening shows what was kept outside the dialog: the category and the format from
    // the cancelled run, but the unit from before it.
    Run(0, [stress](kvDialog* dialog) {
        kvWidget* categories = AppGetControl(dialog, CategoryList);
        EXPECT_EQ(AppListBox_GetText(categories, AppListBox_GetSelectedRow(categories)),
                  GetTxiText(UnitCategories[stress].nameText))
            << "the category last shown";
        EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, UnitList)), 2) << "pending starts as selected";
        EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, FormatList)), 2);
        EXPECT_EQ(AppListBox_GetSelectedRow(AppGetControl(dialog, AccuracyList)), 4);
        AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
    });
}

TEST_F(UnitsDialogTest, OkCommitsAndMarksTheCaseOnlyWhenOptionsAreSavedWithIt)
{
    const int length = FindUnitCategory("length");
    // The two passes pick different rows, 3 - 0 = 3 and 3 - 1 = 2, so the second commit is a real
    // change as well.
    for (int saveWithCase : {0, 1}) {
        SetItemIntVar(VRG_SaveCaseOpt, saveWithCase, options);
        // The mark is cleared in each pass, so its value afterwards comes from this OK alone.
        SetItemIntVar(VRC_Modified, 0, CurrentCase);
        EXPECT_EQ(Run(0, [saveWithCase](kvDialog* dialog) {
                      PickCategory(dialog, "length");
                      Pick(dialog, UnitList, 3 - saveWithCase); // m, then cm
                      AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
                  }),
                  DLG_OK);
        EXPECT_STREQ(GetUnitLabel(QC_LENGTH), saveWithCase ? "cm" : "m");
        // The table has one entry per category, found by the category's index, so its count must
        // exceed that index before the entry is read.
        ASSERT_GT(GetItemTblCount(VRG_Units, options), length);
        EXPECT_EQ(GetItemIntTblVar(VRG_Units, options, length), 3 - saveWithCase);
        EXPECT_EQ(GetItemIntVar(CurrentCase, VRC_Modified), saveWithCase);
    }
}

TEST_F(UnitsDialogTest, DefaultsCommitsFirstAndDisablesCancelAfterTheDefaultsDialog)
{
    int optionDialogs = 0;
    Run(0, [&optionDialogs](kvDialog* dialog) {
        // The hook is called for the option defaults dialog too. The title tells them apart, and
        // that one is only counted and closed with OK.
        if (AppGetWindowTitle(dialog) != "Unit / format options") {
            ++optionDialogs;
            AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
            return;
        }
        PickCategory(dialog, "temperature");
        Pick(dialog, UnitList, 0);
        AppDispatchMessage(AnyWidget(dialog), Defaults, EV_CLICKED);
        // Messages posted in answer to the click are delivered by hand, so the checks below see
        // the dialog in its final state.
        AppDeliverPostedMessages();
        // The pending units have already been committed at this point, so Cancel could no longer
        // take them back.
        EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, DLG_CANCEL)));
        EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, CategoryList)), UNIT_CATEGORY_COUNT) << "filled anew";
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    });
    EXPECT_EQ(optionDialogs, 1);
    EXPECT_EQ(GetItemIntTblVar(VRG_Units, options, FindUnitCategory("temperature")), 0)
        << "committed before the option defaults dialog opened";
}

} // namespace
