// The parameter dialogs of the FE export targets with real widgets under the
// offscreen platform: each shows its fields filled from a new export's options
// and closes; a picture of each is saved for scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "feexchange/feexchange.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "analysis/analysis.h"
#include "gui/gui.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <string>

namespace {

// Opens the parameter dialogs of the NASTRAN, Draventis and ABAQUS targets, and the export frame
// they share, and checks the window titles. SetUp creates an options item, makes it current and
// fills it, because the parameter dialogs are opened here without an export dialog before them.
// The tests are tables of cases passed to RunPictured, whose hook reads the title, saves the
// picture and cancels, which lets the blocking AppRunDialog return. TearDown clears the hook and
// restores the platform and run mode.
class QtFeExportParamsTest : public LaminateTest {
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
        Handle options = CreateStoreItem(IT_FEXPORT);
        // The item has to be current as well as created, since the dialogs are given no handle to
        // it.
        SetCurrentItem(options);
        // Starting values are written out one by one, so the pictures do not depend on what a bare
        // new item holds.
        for (int var : {VRX_na_pid, VRX_na_mid, VRX_as_eid, VRX_ab_mid, VRX_ab_fstress})
            SetItemIntVar(var, 1, options);
        SetItemIntVar(VRX_ab_ninteg, 5, options);
        SetItemIntVar(VRX_ab_stdir, 3, options);
        SetItemDoubleVar(1.0, VRX_na_bstiff, options);
        SetItemDoubleVar(1.0, VRX_na_sthick, options);
        SetItemDoubleVar(0.0, VRX_theta, options);
    }
    void TearDown() override
    {
        AppHooks.dialogShown = nullptr;
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    // Runs the dialog, saves its picture as `picture` and cancels it.
    int RunPictured(const char* name, DialogProc proc, intptr_t value, const std::string& picture,
                    std::string* title = nullptr)
    {
        // The picture name is copied into the hook, but the title is a pointer to the caller's
        // string, which must live until the run has ended.
        AppHooks.dialogShown = [picture, title](kvDialog* dialog) {
            SettleDialog(dialog);
            if (title != nullptr)
                *title = AppGetWindowTitle(AnyWidget(dialog));
            // Title and picture are taken before Cancel, which ends the dialog.
            SaveDialogScreenshot(dialog, picture.c_str());
            AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
        };
        const int end = AppRunDialog(nullptr, name, proc, value);
        AppHooks.dialogShown = nullptr;
        return end;
    }

    int savedRunMode = 0;
};

TEST_F(QtFeExportParamsTest, TheTemplatesOfTheNastranCardParametersShowTheirFields)
{
    struct Case {
        const char* name;
        DialogProc proc;
        int value;
        const char* picture;
        const char* title;
    };
    // The first two rows share template and procedure; the start value 0 or 1 alone decides
    // between the PCOMP and MAT titles. Their picture names differ so that the second does not
    // overwrite the first, and the trace uses the picture name for the same reason.
    const Case cases[] = {
        {"FEPCOMPDLG", FePcompDlgProc, 0, "FEPCOMPDLG", "FE Export - NASTRAN PCOMP Parameters"},
        {"FEPCOMPDLG", FePcompDlgProc, 1, "FEPCOMPDLG_MAT", "FE Export - NASTRAN MAT Parameters"},
        {"FEPCOMPGDLG", FePcompgDlgProc, 0, "FEPCOMPGDLG", "FE Export - Draventis PCOMPG Parameters"},
        {"FEPCOMPPDLG", FePcomppDlgProc, 0, "FEPCOMPPDLG", "FE Export - Draventis PCOMPP Parameters"},
        {"FEPSHELLDLG", FePshellDlgProc, 0, "FEPSHELLDLG", "FE Export - NASTRAN PSHELL Parameters"},
        {"FEPSOLIDDLG", FePsolidDlgProc, 0, "FEPSOLIDDLG", "FE Export - NASTRAN PSOLID Parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        std::string title;
        EXPECT_EQ(RunPictured(c.name, c.proc, c.value, c.picture, &title), DLG_CANCEL);
        EXPECT_EQ(title, c.title);
    }
}

TEST_F(QtFeExportParamsTest, TheTemplatesOfTheAbaqusParametersShowTheirFields)
{
    struct Case {
        const char* name;
        DialogProc proc;
        const char* title;
    };
    const Case cases[] = {
        {"ABAQUSLAYEREDSHELL", AbaqusLayeredShellDlgProc, "FE Export ABAQUS layered shell parameters"},
        {"ABAQUSLAYEREDSOLID", AbaqusLayeredSolidDlgProc, "FE Export ABAQUS layered solid parameters"},
        {"ABAQUSSOLIDELEMENT", AbaqusSolidElementDlgProc, "FE Export ABAQUS solid element parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string title;
        EXPECT_EQ(RunPictured(c.name, c.proc, 0, c.name, &title), DLG_CANCEL);
        EXPECT_EQ(title, c.title);
    }
}

// The export dialogs of the targets on the shared frame: each lists its own
// element or card kinds under its own title.
TEST_F(QtFeExportParamsTest, TheTemplateOfTheExportFrameShowsEachTargetsKinds)
{
    // SetUp makes no laminate, and the export frame is opened for IT_LAMINATE, so this test
    // supplies one.
    MakePly("CFRP");
    MakeLaminate("Quasi-isotropic");
    struct Case {
        DialogProc proc;
        const char* picture;
        const char* title;
    };
    const Case cases[] = {
        {FeExportAbaqusDlgProc, "FEXPORTNASTRANDLG_ABAQUS", "FE Export - ABAQUS"},
        {FeExportDraventisDlgProc, "FEXPORTNASTRANDLG_DRAVENTIS", "FE Export - Draventis Bulk Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        std::string title;
        // The template is the same for both targets, so the title shows that the procedure has
        // adapted the frame.
        EXPECT_EQ(RunPictured("FEXPORTNASTRANDLG", c.proc, IT_LAMINATE, c.picture, &title), DLG_CANCEL);
        EXPECT_EQ(title, c.title);
    }
    // TearDown in this fixture leaves the selection lists alone, so the test that opens the export
    // frame deletes them itself.
    for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.values})
        DeleteArray(list);
}

} // namespace
