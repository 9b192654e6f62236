// The mechanical joint dialogs with real widgets under the offscreen
// platform: each opens, shows its controls and closes; a picture of it is
// saved for scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "joint/joint.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "support/qtdialogs.h"

#include <QApplication>

namespace {

// Opens the two mechanical joint dialogs on real Qt widgets, over a store that holds one ply
// material, two single-layer laminates and a three-row joint between them. SetUp swaps the run
// mode, the data bank folder and the platform, and TearDown puts them back, so the tests leave
// these globals as they found them. The specification dialog stays open beside the test, which
// drives it line by line. The layout dialog runs inside AppRunDialog, so its checks sit in the
// dialogShown hook, which must also cancel it.
class QtMechJointDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        savedBank = AppSettings.DataBankDir;
        AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
        ForgetMechJointSpecDlgState();
        MakePly("Al", {70e9, 70e9, 26.9e9, 0.3, 1e-3});
        for (const char* name : {"Skin 4 mm", "Doubler 3 mm"}) {
            MakeLaminate(name);
            Layer("Al", 0.0);
            RebuildLaminateLayers(1, 0);
        }
        joint = CreateStoreItem(IT_MJOINT);
        SetItemStringVar(VRMJ_Name, joint, "Splice row");
        SetItemStringVar(VRMJ_Lam1, joint, "Skin 4 mm");
        SetItemStringVar(VRMJ_Lam2, joint, "Doubler 3 mm");
        SetItemIntVar(VRMJ_n, 3, joint);
        SetItemDoubleVar(0.05, VRMJ_Width, joint);
        for (int var : {VRG_FoSc, VRG_FoSv})
            SetItemDoubleVar(1.5, var, GetCurrentItem(IT_GENERAL));
        RegisterJointDialogs();
        MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/mjoint_lrsp.kmf", {}, {}},
                         MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/mjoint_failure.kmf", {}, {}}};
        LoadMacroHeaders(2);
    }
    void TearDown() override
    {
        FreeMacroRegistry();
        for (Array** list : {&AnalysisSelection.laminates, &AnalysisSelection.mechanicalJoints})
            DeleteArray(list);
        // The remembered dialog state outlives a test, so it is dropped here as well as in SetUp.
        ForgetMechJointSpecDlgState();
        AppUseHeadlessPlatform();
        AppSettings.DataBankDir = savedBank;
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    Handle joint = nullptr;
    int savedRunMode = 0;
    std::string savedBank;
};

TEST_F(QtMechJointDialogTest, TheTemplateOfTheSpecificationDialogShowsItsControls)
{
    ASSERT_EQ(OpenMechJointSpecDlg(3, nullptr, IT_MJOINT), 1);
    kvDialog* dialog = MechJointSpecDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(dialog));
    AppDispatchMessage(AnyWidget(dialog), 347, EV_CLICKED);
    DlgSetEditDouble(dialog, 734, QC_FORCE, 5000.0);
    // Setting the text from code does not move the focus, so the focus-out that ends an edit is
    // sent by hand.
    AppDispatchMessage(AnyWidget(dialog), 734, EV_EDIT_FOCUS_OUT);
    DlgSetEditDouble(dialog, 739, QC_LENGTH, 0.5e-3);
    // The force is spread over the joint width: 5000 / 0.05 = 1e5.
    EXPECT_NEAR(DlgGetEditDouble(dialog, 735, QC_FORCELAM, FieldReport::Silent), 1e5, 1e-6);
    EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 357))));
    SettleDialog(dialog);
    SaveDialogScreenshot(dialog, "MJOINTLRSPDLG");
    AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    // Cancel must also clear the pointer to the open dialog.
    EXPECT_EQ(MechJointSpecDialog(), nullptr);
    AnalysisSpecDialogClosed();
}

TEST_F(QtMechJointDialogTest, TheTemplateOfTheLayOutDialogShowsItsControls)
{
    // The picture of the joint comes from the data beside the program.
    const std::string savedFolder = ApplicationFolder;
    ApplicationFolder = KORVAN_BIN_DIR;
    SetItemDoubleVar(0.01, VRMJ_e_left, joint);
    SetItemDoubleVar(0.01, VRMJ_e_right, joint);
    // VRMJ_n is 3, so VRMJ_p_n gets two entries, one for each gap between neighbours, while VRMJ_d
    // below gets three.
    for (int k = 0; k < 2; ++k)
        SetItemDoubleTblVar(k, 0.025, VRMJ_p_n, joint);
    for (int k = 0; k < 3; ++k)
        SetItemDoubleTblVar(k, 6e-3, VRMJ_d, joint);
    SetItemIntVar(VRMJ_symmetric, 1, joint);
    SetCurrentItem(joint);
    // Set before the dialog runs, because AppRunDialog returns only once the dialog is closed and
    // the hook is what closes it.
    AppHooks.dialogShown = [](kvDialog* dialog) {
        SettleDialog(dialog);
        EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 1005)))) << "e_r follows e_l";
        SaveDialogScreenshot(dialog, dialog->templateName.c_str());
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "JOINTMCLAYOUTDLG", HandleMechJointLayoutDlg, IT_MJOINT), DLG_CANCEL);
    // The hook is global and would otherwise run for the next dialog shown.
    AppHooks.dialogShown = nullptr;
    ApplicationFolder = savedFolder;
}

} // namespace
