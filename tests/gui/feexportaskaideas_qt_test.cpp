// The ASKA and I-DEAS export dialogs with real widgets under the offscreen
// platform: the family and item-type parameter dialogs show the defaults of a
// new export, and the export frame each target's entries; a picture of each is
// saved for scripts/dialog-screenshots.sh.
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

class QtAskaIdeasDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        if (GetCurrentItem(IT_CASE) == nullptr)
            CreateStoreItem(IT_CASE);
        RegisterFeExchangeDialogs();
        MakePly("CFRP");
        MakeLaminate("Quasi-isotropic");
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.plies, &AnalysisSelection.values})
            DeleteArray(list);
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    // Runs the dialog, keeps its title and the texts of `probe`, saves its
    // picture as `picture` and cancels it.
    int RunPictured(const char* name, DialogProc proc, intptr_t value, const std::string& picture, int probe = 0)
    {
        AppHooks.dialogShown = [this, picture, probe](kvDialog* dialog) {
            SettleDialog(dialog);
            title = AppGetWindowTitle(AnyWidget(dialog));
            probed = probe != 0 ? AppGetText(AppGetControl(dialog, probe)) : "";
            SaveDialogScreenshot(dialog, picture.c_str());
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
        const int end = AppRunDialog(nullptr, name, proc, value);
        AppHooks.dialogShown = nullptr;
        return end;
    }

    int savedRunMode = 0;
    std::string title, probed;
};

TEST_F(QtAskaIdeasDialogTest, TheTemplatesShowTheDefaultsOfANewExport)
{
    // The export dialogs apply the defaults into a new export options item.
    ASSERT_EQ(RunPictured("FEXPORTNASTRANDLG", FeExportAskaDlgProc, IT_LAMINATE, "FEXPORTNASTRANDLG_ASKA"), DLG_CANCEL);
    EXPECT_EQ(title, "FE Export - ASKA");
    struct Case {
        const char* name;
        DialogProc proc;
        const char* title;
        int probe;
        const char* text; // of the probed control
    };
    const Case askaCases[] = {
        {"ASKASHELLDLG", AskaShellDlgProc, "FE Export ASKA shell element parameters", 738, "TRUMP"},
        {"ASKALAYEREDDLG", AskaLayeredDlgProc, "FE Export ASKA layered element parameters", 736, "QUAD4L"},
        {"ASKASANDWICHDLG", AskaSandwichDlgProc, "FE Export ASKA sandwich element parameters", 737, "TRIB3"},
        {"ASKASOLIDDLG", AskaSolidDlgProc, "FE Export ASKA solid element parameters", 740, "0.00"},
    };
    for (const Case& c : askaCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunPictured(c.name, c.proc, 0, c.name, c.probe), DLG_CANCEL);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(probed, c.text);
    }

    ASSERT_EQ(RunPictured("FEXPORTNASTRANDLG", FeExportIdeasDlgProc, IT_LAMINATE, "FEXPORTNASTRANDLG_IDEAS"),
              DLG_CANCEL);
    EXPECT_EQ(title, "FE Export - I-DEAS");
    EXPECT_EQ(RunPictured("IDEASLAM", IdeasLamDlgProc, 0, "IDEASLAM", 181), DLG_CANCEL);
    EXPECT_EQ(title, "FE Export I-DEAS laminate parameters");
    EXPECT_EQ(probed, "10");
    EXPECT_EQ(RunPictured("IDEASPLY", IdeasPlyDlgProc, 0, "IDEASPLY", 181), DLG_CANCEL);
    EXPECT_EQ(title, "FE Export I-DEAS ply parameters");
    EXPECT_EQ(probed, "0.000");
}

} // namespace
