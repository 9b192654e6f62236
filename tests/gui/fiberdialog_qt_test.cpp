// The fibre and matrix editor on real Qt widgets (offscreen): button clicks
// open the pages, typed text reaches the working copy, OK commits; every page
// is rendered for scripts/dialog-screenshots.sh.
#include "dialog_fixture.h"
#include "widget_input.h"
#include "support/qtdialogs.h"

#include "editors/editors.h"
#include "gui/gui.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <map>

namespace {

// Drives the fibre and matrix editor through its widgets. Each test stores an item, makes it
// current and runs the dialog with a table from template names to driver functions; a hook called
// for each page shown looks up the driver, so pages opened from the main one are served by the
// same table. The fixture sets the platform, run mode, store and keyword folder before a test and
// puts them back after it. Results are read from the store once the dialog has closed.
class QtEditorTest : public DialogTest {
protected:
    QtEditorTest() : oldRunMode_(RunMode)
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        InitStore();
        ResetUnitCategories();
        RegisterMainWindowTemplates();
        savedBank_ = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
    }
    // Unwinds the constructor from the end: the store is freed while the Qt platform is still in
    // use, and the run mode goes back last.
    ~QtEditorTest() override
    {
        AppSettings.DataBankDir = savedBank_;
        ResetUnitCategories();
        FreeStore();
        AppUseHeadlessPlatform();
        RunMode = oldRunMode_;
    }

    // Runs FIBERDLG for the type; each page is settled, saved as a picture
    // and driven by the driver of its template, or cancelled.
    static int Run(int type, std::map<std::string, std::function<void(kvDialog*)>> drivers)
    {
        // The table is copied into the hook. Each driver ends by clicking OK or Cancel and a page
        // without a driver is cancelled here, so no page stays open waiting for a person.
        AppHooks.dialogShown = [drivers, type](kvDialog* dialog) {
            SettleDialog(dialog);
            const std::string name = dialog->templateName;
            // Both item types use the same templates, so the suffix keeps the matrix picture
            // (FIBERDLG_matrix) apart from the fibre one (FIBERDLG).
            SaveDialogScreenshot(dialog, (name + (type == IT_MATRIX ? "_matrix" : "")).c_str());
            const auto driver = drivers.find(name);
            if (driver != drivers.end())
                driver->second(dialog);
            else
                AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
        const int code = AppRunDialog(nullptr, "FIBERDLG", FiberDlgProc, type);
        // The hook is global; left set, it would drive dialogs opened by later tests.
        AppHooks.dialogShown = nullptr;
        return code;
    }

    TextTableLoaded texts;
    std::string savedBank_;
    int oldRunMode_;
};

TEST_F(QtEditorTest, TheFibreEditorTakesClicksAndEditsOnWidgets)
{
    Handle fibre = CreateStoreItem(IT_FIBER);
    SetItemStringVar(VRFI_Name, fibre, "Carbon");
    SetCurrentItem(fibre);
    EXPECT_EQ(Run(IT_FIBER,
                  {{"FIBERDLG",
                    [](kvDialog* dialog) {
                        EXPECT_TRUE(AppDialogHasWindow(dialog));
                        for (int button : {323, 324, 603, 326})
                            ClickWidget(dialog, button);
                        EXPECT_EQ(AppGetText(AppGetControl(dialog, 328)), GetTxiText(TXI_GEN_DATAMARK_YES));
                        TypeWidget(dialog, 314, "Carbon T300");
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"FIBERCOMPDLG",
                    [](kvDialog* dialog) {
                        TypeWidget(dialog, 658, "0.007");
                        TypeWidget(dialog, 659, "1760");
                        // Uses the name the hook gave the page before typing, so the picture kept
                        // is the one with the values filled in.
                        SaveDialogScreenshot(dialog, "FIBERCOMPDLG");
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"FIBERMATRIXMECHDLG",
                    [](kvDialog* dialog) {
                        ClickWidget(dialog, 369);
                        ClickWidget(dialog, 375);
                        ClickWidget(dialog, DLG_OK);
                    }},
                   {"FIBERENGCONSTDLG",
                    [](kvDialog* dialog) {
                        TypeWidget(dialog, 258, "230");
                        ClickWidget(dialog, DLG_OK);
                    }}}),
              DLG_OK);
    // Fetched again instead of reusing the handle from above, so the checks read whatever item OK
    // left current.
    Handle stored = GetCurrentItem(IT_FIBER);
    EXPECT_STREQ(GetItemStringVar(VRFI_Name, stored), "Carbon T300");
    // Typed values are converted from the units shown: 0.007 is stored as 7e-6 and 230 as 230e9,
    // while 1760 stays as it is.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_t, stored), 7e-6);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_rho, stored), 1760);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRFI_E_l, stored), 230e9);
}

TEST_F(QtEditorTest, TheMatrixPagesRender)
{
    Handle matrix = CreateStoreItem(IT_MATRIX);
    SetItemStringVar(VRMA_Name, matrix, "Epoxy");
    SetItemDoubleVar(1200, VRMA_rho, matrix);
    SetCurrentItem(matrix);
    EXPECT_EQ(Run(IT_MATRIX, {{"FIBERDLG",
                               [](kvDialog* dialog) {
                                   // Only the mechanical page has a driver here; other pages that
                                   // these buttons open are cancelled by the hook.
                                   for (int button : {323, 324, 603, 325, 326})
                                       ClickWidget(dialog, button);
                                   ClickWidget(dialog, DLG_CANCEL);
                               }},
                              {"FIBERMATRIXMECHDLG",
                               [](kvDialog* dialog) {
                                   ClickWidget(dialog, 369);
                                   ClickWidget(dialog, 375);
                                   ClickWidget(dialog, DLG_CANCEL);
                               }}}),
              DLG_CANCEL);
    EXPECT_EQ(GetCurrentItem(IT_MATRIX), matrix);
}

} // namespace
