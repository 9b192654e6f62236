// The export dialogs of the targets without card parameters with real widgets
// under the offscreen platform: each shows its title, entries and Parameters
// button as its target has them; a picture of each is saved for
// scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "feexchange/feexchange.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <string>

namespace {

// Fixture that runs the export dialogs on real widgets, with a current case in the store and fresh
// export state. What it changes in global state is undone in TearDown, before the base teardown.
class QtTextExportsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        // A case is created only when none is current, so one made by the base set-up is kept.
        if (GetCurrentItem(IT_CASE) == nullptr)
            CreateStoreItem(IT_CASE);
        RegisterFeExchangeDialogs();
        ResetTextExportState();
    }
    void TearDown() override
    {
        // The test's hook captures local variables by reference, so it must not stay installed
        // once the test body has ended.
        AppHooks.dialogShown = nullptr;
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        // These selection lists are global. Freeing them keeps one test's selection from reaching
        // the next.
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.plies, &AnalysisSelection.values})
            DeleteArray(list);
        ResetTextExportState();
        LaminateTest::TearDown();
    }
    int savedRunMode = 0;
};

TEST_F(QtTextExportsTest, TheTemplateOfTheExportFrameShowsEachTarget)
{
    MakePly("CFRP");
    MakeLaminate("Quasi-isotropic");
    struct Case {
        DialogProc proc;
        int type;
        const char* picture;
        const char* title;
        int entries;
        bool visible, enabled;
    };
    // Visible and enabled are separate expectations for the button 353: for ACP it is hidden yet
    // enabled, for NISA it is shown but disabled.
    const Case cases[] = {
        {FeExportAcpDlgProc, IT_LAMINATE, "FEXPORTNASTRANDLG_ACP", "FE Export - ANSYS Composite PrepPost", 2, false,
         true},
        {FeExportRavelinxDlgProc, IT_PLY, "FEXPORTNASTRANDLG_RAVELINX", "FE Export - Ravelinx", 0, false, true},
        {FeExportWorkbenchDlgProc, IT_PLY, "FEXPORTNASTRANDLG_WORKBENCH", "FE Export - Ansys Workbench/ACP", 0, false,
         true},
        {FeExportRadthermDlgProc, IT_LAMINATE, "FEXPORTNASTRANDLG_RADTHERM", "FE Export - RadTherm", 0, false, true},
        {FeExportLaminateModelerDlgProc, IT_PLY, "FEXPORTNASTRANDLG_LAMINATEMODELER",
         "FE Export - MSC.Laminate Modeler", 0, true, false},
        {FeExportNisaDlgProc, IT_LAMINATE, "FEXPORTNASTRANDLG_NISA", "FE Export - NISA", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        std::string title;
        // No count or flag can be -1, so the comparisons below fail if the hook never ran.
        int entries = -1, visible = -1, enabled = -1;
        AppHooks.dialogShown = [&](kvDialog* dialog) {
            // Pending layout and show events are handled first, so that the visibility read below
            // is that of the dialog on screen.
            SettleDialog(dialog);
            title = AppGetWindowTitle(AnyWidget(dialog));
            entries = AppListBox_Count(AppGetControl(dialog, 224));
            visible = AppIsWidgetVisible(AppGetControl(dialog, 353));
            enabled = AppIsWidgetEnabled(AppGetControl(dialog, 353));
            SaveDialogScreenshot(dialog, c.picture);
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
        // The template is the same for every target. The differences come from the procedure and
        // the item type passed here.
        EXPECT_EQ(AppRunDialog(nullptr, "FEXPORTNASTRANDLG", c.proc, c.type), DLG_CANCEL);
        AppHooks.dialogShown = nullptr;
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(visible, c.visible ? 1 : 0);
        EXPECT_EQ(enabled, c.enabled ? 1 : 0);
    }
}

} // namespace
