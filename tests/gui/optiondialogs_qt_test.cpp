// The units and options dialogs on real Qt widgets (offscreen): a category
// picked in the focused list shows its units, OK commits; each dialog is
// rendered for scripts/dialog-screenshots.sh.
#include "dialog_fixture.h"
#include "support/qtdialogs.h"

#include "gui/gui.h"

namespace {

// Runs the units dialog and the options dialogs on real Qt widgets and saves a picture of each.
// The constructor selects the Qt platform, then builds the store, the unit categories and the
// dialog templates, and last resets the options, which need the store. The tests go through Run,
// which blocks until the dialog closes, so the body passed to it does the checks and must end by
// closing the dialog. The unit categories are global and are reset before and after each test.
class QtOptionDialogTest : public DialogTest {
protected:
    QtOptionDialogTest() : oldRunMode_(RunMode)
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        InitStore();
        ResetUnitCategories();
        RegisterSharedDialogTemplates();
        ResetAnalysisOptions();
    }
    ~QtOptionDialogTest() override
    {
        ResetUnitCategories();
        FreeStore();
        AppUseHeadlessPlatform();
        RunMode = oldRunMode_;
    }
    static int Run(const char* name, DialogProc proc, std::function<void(kvDialog*)> body)
    {
        // The events are settled before the body runs, so it finds the widgets laid out.
        AppHooks.dialogShown = [body](kvDialog* dialog) {
            SettleDialog(dialog);
            body(dialog);
        };
        const int code = AppRunDialog(nullptr, name, proc, 0);
        // Cleared so that the captured body is not run for a later dialog.
        AppHooks.dialogShown = nullptr;
        return code;
    }

    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the texts are loaded the whole time.
    TextTableLoaded texts;
    int oldRunMode_;
};

TEST_F(QtOptionDialogTest, TheUnitsDialogPicksAUnitOnWidgets)
{
    EXPECT_EQ(Run("UNITSDIALOG", UnitsDlgProc,
                  [](kvDialog* dialog) {
                      EXPECT_TRUE(AppDialogHasWindow(dialog));
                      kvWidget* categories = AppGetControl(dialog, 255);
                      AppSetFocus(categories);
                      // The row is found by its displayed text, so the test does not depend on the
                      // order of the categories.
                      const std::string stress = GetTxiText(UnitCategories[FindUnitCategory("stress")].nameText);
                      AppListBox_Select(AppListBox_FindText(stress.c_str(), categories), categories);
                      kvWidget* units = AppGetControl(dialog, 155);
                      // Selecting the category has already refilled the units list and marked the
                      // current unit for stress.
                      EXPECT_EQ(AppListBox_GetText(units, AppListBox_GetSelectedRow(units)), "MPa");
                      AppSetFocus(units);
                      AppListBox_Select(3, units);
                      SaveDialogScreenshot(dialog, "UNITSDIALOG");
                      AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
                  }),
              DLG_OK);
    // Read after the dialog has closed, to show that OK stored the unit picked in row 3.
    EXPECT_STREQ(GetUnitLabel(QC_STRESS), "GPa");
}

TEST_F(QtOptionDialogTest, TheTemplatesOfTheOptionsDialogsShowTheOptions)
{
    const std::pair<const char*, DialogProc> dialogs[] = {
        {"OPTIONDLG", OptionDlgProc},         {"ROPTIONDLG", DisplayOptionDlgProc},
        {"HOPTIONDLG", HelpOptionDlgProc},    {"APPOPTIONDLG", AppOptionDlgProc},
        {"RESOURCEDLG", PreferencesDlgProc},
    };
    // The name is copied into the lambda by an initialiser because C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto& [name, proc] : dialogs)
        Run(name, proc, [name = name](kvDialog* dialog) {
            EXPECT_TRUE(AppDialogHasWindow(dialog)) << name;
            SaveDialogScreenshot(dialog, name);
            AppDispatchMessage(AnyWidget(dialog), MSG_CLOSE, 0);
        });
    // Opened a second time to check two of the values shown, and closed through Cancel so that
    // nothing is committed.
    Run("ROPTIONDLG", DisplayOptionDlgProc, [](kvDialog* dialog) {
        EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 416)), "45");
        EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 160)), "1/RF");
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    });
}

} // namespace
