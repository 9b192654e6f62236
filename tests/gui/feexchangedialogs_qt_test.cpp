// The FE export and import dialogs with real widgets under the offscreen
// platform: each shows its controls filled as a user meets them and closes; a
// picture of each is saved for scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"
#include "mainwindow_fixture.h"

#include "analysis/analysis.h"
#include "feexchange/feexchange.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the FE exchange dialogs against a small laminate model and checks their texts and list
// counts, then drives one whole export from the main window. SetUp switches the platform and run
// mode and builds the model; TearDown clears the global state and switches back. AppRunDialog does
// not return until the dialog ends, so RunPictured installs a hook beforehand that inspects and
// cancels it. The last test uses the main window fixture instead and does its own macro cleanup.
class QtFeExchangeDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        if (GetCurrentItem(IT_GENERAL) == nullptr)
            CreateStoreItem(IT_GENERAL);
        MakePly("CFRP");
        MakeLaminate("Quasi-isotropic");
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            Layer("CFRP", angle);
        // These calls work on the finished stack, so they come after the four layers have been
        // added.
        LamRebuildPlyRefs();
        AssignPlyCodes(95);
        RebuildLaminateLayers(1, 0);
        RegisterFeExchangeDialogs();
        RegisterSharedDialogTemplates();
        // The units test expects control 154 to read "10^3 kg", so a change to these scales has to
        // be matched there.
        SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001);
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        // The registry, selection lists, element sets and import state are globals that outlive
        // the fixture; left filled, they would show up in the next test's dialogs.
        FreeMacroRegistry();
        MacroRegistryExists = false;
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.values})
            DeleteArray(list);
        FreeAbaqusElementSets();
        FeImportDialogState = FeImportDialogStateData();
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    // Runs the dialog; the hook takes the picture of each template in
    // `pictured` (after `prepare`) and cancels every dialog.
    int RunPictured(const char* name, DialogProc proc, intptr_t value, std::vector<std::string> pictured,
                    void (*prepare)(kvDialog*) = nullptr)
    {
        AppHooks.dialogShown = [pictured, prepare](kvDialog* dialog) {
            SettleDialog(dialog);
            const std::string shown = dialog->templateName;
            // The hook also fires for a selection dialog that comes up during the run. This one is
            // answered with OK on its first entry, because cancelling it would refuse the choice
            // the export asks for.
            if (shown == "SELECTDLG") {
                AppListBox_Select(0, AppGetControl(dialog, 106));
                AppDispatchMessage(AnyWidget(dialog), 220, EV_CLICKED);
                AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
                return;
            }
            if (prepare != nullptr)
                prepare(dialog);
            for (const std::string& name : pictured)
                if (name == shown)
                    SaveDialogScreenshot(dialog, name.c_str());
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
        const int end = AppRunDialog(nullptr, name, proc, value);
        AppHooks.dialogShown = nullptr;
        return end;
    }

    int savedRunMode = 0;
};

TEST_F(QtFeExchangeDialogTest, TheTemplateOfTheNastranExportShowsItsControls)
{
    MacroRegistry.clear();
    for (const char* macro : {"fxna_pcomp", "fxna_pcomp_ext", "fxna_pshell"})
        MacroRegistry.push_back(MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/" + macro + ".kmf", {}, {}});
    ASSERT_EQ(LoadMacroHeaders(3), 3);
    // The registry is filled by hand here, so the flag that goes with it is set by hand too;
    // TearDown resets both.
    MacroRegistryExists = true;
    EXPECT_EQ(RunPictured("FEXPORTNASTRANDLG", FeExportNastranDlgProc, IT_LAMINATE, {"FEXPORTNASTRANDLG"},
                          [](kvDialog* dialog) {
                              // Gives queued events a fixed twenty passes before the controls are
                              // read; it does not wait for an idle state.
                              for (int i = 0; i < 20; ++i)
                                  QApplication::processEvents();
                              EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "FE Export - NASTRAN");
                              // One entry more than the three macros registered above.
                              EXPECT_EQ(AppListBox_Count(AppGetControl(dialog, 224)), 4);
                          }),
              DLG_CANCEL);
}

TEST_F(QtFeExchangeDialogTest, TheTemplateOfTheFeUnitsShowsItsControls)
{
    EXPECT_EQ(RunPictured("FEXPORTUNITS", FeUnitsDlgProc, 0, {"FEXPORTUNITS"},
                          [](kvDialog* dialog) {
                              EXPECT_EQ(AppGetText(AppGetControl(dialog, 154)), "10^3 kg");
                              EXPECT_EQ(AppGetText(AppGetControl(dialog, 1302)), "W");
                          }),
              DLG_CANCEL);
}

TEST_F(QtFeExchangeDialogTest, TheTemplatesOfTheNewFeImportShowTheirControls)
{
    CreateStoreItem(IT_FEIMPORT);
    FeImportDialogState.fileNames[0] = KORVAN_TEST_DATA_DIR "/feimport/abaqus/two_sets_mm.fil";
    FeImportDialogState.referenceDistance = 0.001;
    EXPECT_EQ(RunPictured("FEIMPORTNEWDLG", FeImportNewDlgProc, IT_FEIMPORT, {"FEIMPORTNEWDLG"}), DLG_CANCEL);

    // The element set dialog shows what this read has stored, so the read must succeed first. Its
    // return value of 3 is not the number of sets: the combo box below holds 2.
    ASSERT_EQ(ReadAbaqusResultsFile(KORVAN_TEST_DATA_DIR "/feimport/abaqus/two_sets_mm.fil", nullptr), 3);
    EXPECT_EQ(RunPictured("FEIMPORTELSETDLG", AbaqusElementSetDlgProc, 0, {"FEIMPORTELSETDLG"},
                          [](kvDialog* dialog) { EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 627)), 2); }),
              DLG_CANCEL);
}

// The export from the main window: the laminate selected in its list is the
// one exported, without asking; the chosen file holds the PCOMP deck.
TEST_F(QtMainWindowTest, TheNastranExportTakesTheLaminateSelectedInTheList)
{
    RegisterFeExchangeDialogs();
    ScratchFolder home;
    // HOME must point to the scratch folder before the settings are read, so that MacroPath comes
    // from the korvanrc written here and not from the user's own. The macros can be reloaded only
    // after that.
    EnvSetting homeSetting("HOME", home.path().c_str());
    home.Write("korvanrc", "MacroPath=\"" + std::string(KORVAN_TEST_DATA_DIR) + "/../../data/macros\"\n");
    ReadSettingsFile();
    ASSERT_EQ(ReloadMacroFiles(1, "MacroPath"), 0);
    ActiveItemView = FindItemViewColumns(IT_LAMINATE);
    Handle laminate = GetNthItem(0, IT_LAMINATE);
    SetItemViewSelection({laminate}, IT_LAMINATE);
    const std::string path = home / "deck.bdf";
    fileAnswers_ = {path};
    std::vector<std::string> listed;
    answerDialog_ = [&listed](kvDialog* dialog) {
        if (dialog->templateName != "FEXPORTNASTRANDLG")
            return;
        // The list is read after posted messages have been delivered, so that work the dialog has
        // put off is done before the check and before OK.
        AppDeliverPostedMessages();
        listed = DlgGetListStrings(AppGetControl(dialog, 106));
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    const Recorded record = Run(2039);
    EXPECT_FALSE(record.Has("dialog SELECTDLG")) << record.All();
    EXPECT_EQ(listed, std::vector<std::string>{GetItemStringVar(VRL_Name, laminate)});
    std::ifstream deck(path);
    std::string first, second;
    std::getline(deck, first);
    std::getline(deck, second);
    // Reads into the same string again, so the variable ends up with the third line of the deck,
    // and that is the line which must begin with the PCOMP card.
    std::getline(deck, second);
    EXPECT_EQ(second.rfind("PCOMP   1", 0), 0u) << second;
    // This fixture is not the one above, whose TearDown frees the registry, so the test has to do
    // it.
    FreeMacroRegistry();
    MacroRegistryExists = false;
}

} // namespace
