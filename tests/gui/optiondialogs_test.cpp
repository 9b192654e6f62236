// Tests of the options dialogs (option defaults, display, help, application
// options and preferences), driven headlessly through their procedures.
#include "dialog_fixture.h"
#include "support/messages.h"

#include "gui/gui.h"

namespace {

// Drives the option dialog procedures without a screen and checks what they leave in the options
// item, the settings and the files. A test hands Run a body, which the dialogShown hook calls once
// the dialog is up; the body sets controls, sends messages through Click and ends with a click
// that closes the dialog. Setting a control and telling the procedure about it are separate steps
// here, so bodies often do both. The fixture points HOME, the user case folder and the application
// folder into one scratch folder, and puts the global settings back afterwards.
int Click(kvDialog* dialog, int id)
{
    return AppDispatchMessage(AnyWidget(dialog), id, EV_CLICKED);
}

// Sends no message of its own; a test that needs the field to be left dispatches EV_EDIT_FOCUS_OUT
// after it.
void Type(kvDialog* dialog, int id, const char* text)
{
    AppEdit_SetText(text, AppGetControl(dialog, id));
}

// Gives each test a fresh store and private folders, since the procedures work on global state.
class OptionDialogTest : public DialogTest {
protected:
    // HOME is built from folder_, so folder_ has to stay declared before home_: members are
    // initialised in declaration order.
    OptionDialogTest() : home_("HOME", (folder_ / "home").c_str())
    {
        std::filesystem::create_directories(folder_ / "home");
        InitStore();
        RegisterSharedDialogTemplates();
        // The handle comes from the store, so InitStore has to run first. Tests read and change
        // options through it while the dialogs look up the current item themselves.
        options = GetCurrentItem(IT_GENERAL);
        // Copied before the folder is overwritten below, so that the destructor restores the
        // settings as they were before this test.
        savedSettings_ = AppSettings;
        savedFolder_ = ApplicationFolder;
        AppSettings.UserCaseDir = folder_.path();
        ApplicationFolder = folder_.path();
        ResetAnalysisOptions();
    }
    ~OptionDialogTest() override
    {
        FreeOptionDefaults();
        FreeStore();
        AppSettings = savedSettings_;
        ApplicationFolder = savedFolder_;
    }

    // Returns the code the dialog closed with. The body has to end by closing the dialog, and a
    // refused click leaves it open, so a body that tries bad input must follow it with a click
    // that is accepted.
    int Run(const char* name, DialogProc proc, intptr_t value, std::function<void(kvDialog*)> body)
    {
        AppHooks.dialogShown = [body](kvDialog* dialog) { body(dialog); };
        const int code = AppRunDialog(nullptr, name, proc, value);
        // Cleared so that a dialog run later does not execute this body again.
        AppHooks.dialogShown = nullptr;
        return code;
    }
    int Int(int var) const { return GetItemIntVar(options, var); }

    ScratchFolder folder_;
    EnvSetting home_;
    SettingsRecord savedSettings_;
    std::string savedFolder_;
    TextTableLoaded texts;
    Handle options = nullptr;
};

// The first run saves through button 530, the second loads through button 310. In between the
// options are changed, so the second run has something to bring back.
TEST_F(OptionDialogTest, UserDefaultsSavedAndLoadedBackInTheirFormat)
{
    EXPECT_EQ(Run("OPTIONDLG", OptionDlgProc, 0,
                  [](kvDialog* dialog) {
                      // The scratch folder holds no defaults file yet, so there is nothing to
                      // load; the same button is enabled in the second run, after the save.
                      EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 310))) << "no user defaults yet";
                      EXPECT_EQ(AppGetCheck(AppGetControl(dialog, 107)), 1);
                      Click(dialog, 530);
                  }),
              530);
    const std::string saved = ReadFile(UserDefaultOptionsPath());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // file begins with this header, including its CR LF line end.
    EXPECT_EQ(saved.rfind("# Default values for Korvan Options (user defaults)\r\n[options]", 0), 0u) << saved;
    EXPECT_NE(saved.find("FileFormat=450"), std::string::npos);
    EXPECT_NE(saved.find("LineHeight=15"), std::string::npos);
    EXPECT_NE(saved.find("Autosave=5"), std::string::npos);
    EXPECT_GT(GetItemTblCount(VRG_Units, options), 0) << "the unit tables filled at opening";

    // 77 and 30 differ from the saved 15 and 5, so finding 15 and 5 again shows that they were
    // read from the file.
    SetItemIntVar(VRG_ROI_Height, 77, options);
    SetItemIntVar(VRG_AO_Autosave, 30, options);
    EXPECT_EQ(Run("OPTIONDLG", OptionDlgProc, 0,
                  [](kvDialog* dialog) {
                      EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 310)));
                      Click(dialog, 310);
                  }),
              310);
    EXPECT_EQ(Int(VRG_ROI_Height), 15);
    EXPECT_EQ(Int(VRG_AO_Autosave), 5);
    EXPECT_EQ(ReadFile(UserDefaultOptionsPath()), saved) << "loading writes nothing";
}

TEST_F(OptionDialogTest, UnwritableUserDefaultsAreReportedAndTheDialogStaysOpen)
{
    MessageRecorder recorder;
    WriteFile(UserDefaultOptionsPath(), "old");
    // The folder "missing" is not created, so the save behind button 530 has nowhere to write.
    AppSettings.UserCaseDir = folder_ / "missing";
    EXPECT_EQ(Run("OPTIONDLG", OptionDlgProc, 0,
                  [](kvDialog* dialog) {
                      Click(dialog, 530);
                      // A closed code of 0 means the dialog has not been closed; OK below then
                      // ends it normally.
                      EXPECT_EQ(AppGetClosedCode(dialog), 0) << "still open";
                      Click(dialog, DLG_OK);
                  }),
              DLG_OK);
    ASSERT_EQ(recorder.Lines().size(), 1u);
    const std::string& line = recorder.Lines()[0];
    EXPECT_EQ(line.rfind("The option defaults could not be saved in " + UserDefaultOptionsPath() + ": ", 0), 0u)
        << line;
    // The reason depends on the system, so the test asks only that some text follows the colon.
    EXPECT_GT(line.size(), ("The option defaults could not be saved in " + UserDefaultOptionsPath() + ": ").size())
        << "with the reason";
}

// Runs the dialog twice, first pressing OK alone and then moving the switch before OK. The
// expected modified flag is therefore the value of toggle itself.
TEST_F(OptionDialogTest, SaveWithCaseSwitchMarksTheCaseOnlyWhenItMoved)
{
    for (int toggle : {0, 1}) {
        // Cleared in each pass, so a flag found afterwards comes from this run of the dialog.
        SetItemIntVar(VRC_Modified, 0, CurrentCase);
        const int before = Int(VRG_SaveCaseOpt);
        Run("OPTIONDLG", OptionDlgProc, 0, [toggle, before](kvDialog* dialog) {
            if (toggle) {
                // Click delivers only the message, so the box is given its new state first, as a
                // real click would have done.
                AppSetCheck(dialog, 206, !before);
                Click(dialog, 206);
            }
            Click(dialog, DLG_OK);
        });
        EXPECT_EQ(Int(VRG_SaveCaseOpt), toggle ? !before : before);
        EXPECT_EQ(GetItemIntVar(CurrentCase, VRC_Modified), toggle);
    }
}

TEST_F(OptionDialogTest, DisplayOptionsRefuseSmallChartsAndCancelPutsTheMarginsBack)
{
    MessageRecorder recorder;
    // Starting values for the Cancel check: the combos move the layer option from 2 to 1 while the
    // dialog is open, and Cancel has to bring back 2 and 0.
    SetItemIntVar(VRG_ROF_Layer, 2, options);
    SetItemIntVar(VRG_ROF_Other, 0, options);
    EXPECT_EQ(Run("ROPTIONDLG", DisplayOptionDlgProc, 394,
                  [](kvDialog* dialog) {
                      // Button 530 is disabled when the dialog is opened with 394 and enabled in
                      // the second run, opened with 0.
                      EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 530)));
                      EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 415)), "15");
                      EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 160)), "1/RF");
                      AppCombo_SetIndex(AppGetControl(dialog, 160), 1);
                      AppDispatchMessage(AnyWidget(dialog), 160, EV_COMBO_PICKED);
                      AppCombo_SetIndex(AppGetControl(dialog, 528), 2);
                      AppDispatchMessage(AnyWidget(dialog), 528, EV_COMBO_PICKED);
                      EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_ROF_Layer), 1) << "at once";
                      // 9 is one below the smallest accepted height of 10, so OK reports it, keeps
                      // the dialog open and moves the focus to the field.
                      Type(dialog, 415, "9");
                      Click(dialog, DLG_OK);
                      EXPECT_EQ(AppGetClosedCode(dialog), 0);
                      EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 415));
                      Click(dialog, DLG_CANCEL);
                  }),
              DLG_CANCEL);
    EXPECT_EQ(recorder.Lines(), std::vector<std::string>{"Height: Value must at least 10"});
    EXPECT_EQ(Int(VRG_ROF_Layer), 2);
    EXPECT_EQ(Int(VRG_ROF_Other), 0);

    EXPECT_EQ(Run("ROPTIONDLG", DisplayOptionDlgProc, 0,
                  [](kvDialog* dialog) {
                      EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 530)));
                      Type(dialog, 428, "1");
                      AppSetCheck(dialog, 404, 1);
                      Click(dialog, DLG_OK);
                  }),
              DLG_OK);
    EXPECT_EQ(Int(VRG_ROB_BarWidth), 1);
    EXPECT_EQ(Int(VRG_ROG_Keywords), 1);
    ASSERT_NE(OptionsDefaultsItem, nullptr);
    EXPECT_EQ(GetItemIntVar(OptionsDefaultsItem, VRG_ROB_BarWidth), 1) << "new cases take the options";
}

TEST_F(OptionDialogTest, HelpOptionsStoreTheCategoryOnlyOnOk)
{
    SetItemIntVar(VRG_DesignHelp, 0, options);
    Run("HOPTIONDLG", HelpOptionDlgProc, 0, [](kvDialog* dialog) {
        EXPECT_EQ(AppGetCheck(AppGetControl(dialog, 190)), 1);
        // The category is seen to change in the dialog, yet Cancel leaves the option at 0; the
        // second run makes the same click and stores 1 through OK.
        Click(dialog, 193);
        EXPECT_EQ(AppGetCheck(AppGetControl(dialog, 193)), 1);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(Int(VRG_DesignHelp), 0);
    Run("HOPTIONDLG", HelpOptionDlgProc, 0, [](kvDialog* dialog) {
        Click(dialog, 193);
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(Int(VRG_DesignHelp), 1);
}

TEST_F(OptionDialogTest, AutosaveTakesOnlyAPositiveWholeNumber)
{
    MessageRecorder recorder;
    SetItemIntVar(VRG_AO_Autosave, 5, options);
    SetItemIntVar(VRG_SaveCaseOpt, 0, options);
    EXPECT_EQ(Run("APPOPTIONDLG", AppOptionDlgProc, 0,
                  [](kvDialog* dialog) {
                      EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 525)), "5");
                      // Zero, letters, an empty field, a number with a tail and a negative number;
                      // each must keep the dialog open and the stored 5 unchanged.
                      for (const char* text : {"0", "abc", "", "12ab", "-3"}) {
                          Type(dialog, 525, text);
                          AppDispatchMessage(AnyWidget(dialog), 525, EV_EDIT_FOCUS_OUT);
                          Click(dialog, DLG_OK);
                          EXPECT_EQ(AppGetClosedCode(dialog), 0) << text;
                          EXPECT_EQ(GetItemIntVar(GetCurrentItem(IT_GENERAL), VRG_AO_Autosave), 5) << text;
                      }
                      // Blanks around the number are accepted, and 12 is stored.
                      Type(dialog, 525, " 12 ");
                      AppSetCheck(dialog, 206, 1);
                      Click(dialog, 206);
                      Click(dialog, DLG_OK);
                  }),
              DLG_OK);
    // Each bad text was met twice, on leaving the field and on OK, but is reported once: five
    // texts, five messages.
    ASSERT_EQ(recorder.Lines().size(), 5u);
    EXPECT_EQ(recorder.Lines()[1], "Autosave interval (minutes): 'abc' is not a whole number of minutes of 1 or more");
    EXPECT_EQ(Int(VRG_AO_Autosave), 12);
    EXPECT_EQ(Int(VRG_SaveCaseOpt), 1);

    Run("APPOPTIONDLG", AppOptionDlgProc, 0, [](kvDialog* dialog) {
        AppSetCheck(dialog, 206, 0);
        Click(dialog, 206);
        // 40 is valid, so it is Cancel and not the check of the field that keeps the stored 12.
        Type(dialog, 525, "40");
        AppDispatchMessage(AnyWidget(dialog), 525, EV_EDIT_FOCUS_OUT);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(Int(VRG_SaveCaseOpt), 1) << "Cancel puts the switch back";
    EXPECT_EQ(Int(VRG_AO_Autosave), 12);
}

TEST_F(OptionDialogTest, PreferencesShowTheFoldersAndWriteTheFontKeys)
{
    AppSettings.ApplicationFont = "Sans";
    AppSettings.ApplicationFontSize = 10;
    AppSettings.ResultFont = "Serif";
    AppSettings.ResultFontSize = 11;
    AppSettings.FixedResultFont = "Mono";
    AppSettings.CompanyCaseDir = "/srv/cases";
    std::vector<std::string> asked;
    // Stands in for the font chooser: it notes the font offered, then answers Courier 14 as if the
    // user had accepted it.
    AppHooks.fontDialog = [&asked](std::string& family, int& size) {
        asked.push_back(family + " " + std::to_string(size));
        family = "Courier";
        size = 14;
        return true;
    };
    EXPECT_EQ(Run("RESOURCEDLG", PreferencesDlgProc, 0,
                  [](kvDialog* dialog) {
                      EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 1219)), "/srv/cases");
                      EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 1205)), AppSettings.UserCaseDir);
                      // The recorded "Serif 11" shows that this button offers the result font
                      // rather than the application font.
                      Click(dialog, 1207);
                      Click(dialog, DLG_OK);
                  }),
              DLG_OK);
    EXPECT_EQ(asked, std::vector<std::string>{"Serif 11"});
    EXPECT_EQ(AppSettings.ResultFont, "Courier");
    EXPECT_EQ(AppSettings.ResultFontSize, 14);
    const std::string rc = ReadFile(folder_ / "home/korvanrc");
    // The fonts that were not touched are expected in the file next to the changed one.
    for (const char* line : {"ApplicationFont=Sans", "ApplicationFontSize=10", "ResultFont=Courier",
                             "ResultFontSize=14", "FixedResultFont=Mono"})
        EXPECT_NE(rc.find(line), std::string::npos) << line << "\n" << rc;

    // The hook still answers Courier, so Serif can survive the second run only if Cancel drops the
    // choice.
    AppSettings.ResultFont = "Serif";
    Run("RESOURCEDLG", PreferencesDlgProc, 0, [](kvDialog* dialog) {
        Click(dialog, 1207);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(AppSettings.ResultFont, "Serif") << "Cancel stores nothing";
}

} // namespace
