// The specification dialogs of the special laminate analyses with real
// widgets under the offscreen platform: each opens from its opener, shows its
// controls and closes; a picture of it is saved for scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "special/moisturedlg_internal.h"
#include "special/notcheddlg_internal.h"
#include "special/special.h"
#include "startup/startup.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace {

// Fixture for the tests below: it fills the store with one ply and a four-layer laminate, then
// switches to real widgets and the windowed mode, in which the openers create their dialogs. The
// base fixture is set up first and torn down last.
class QtSpecDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // RunMode is global and outlives the test, so its old value is kept here before it is
        // overwritten and is put back by TearDown.
        savedRunMode = RunMode;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
        Handle ply = MakePly("CE");
        MakeLaminate("Quasi-isotropic");
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        (void)ply;
        RegisterSpecialAnalysisDialogs();
    }
    void TearDown() override
    {
        // Platform and run mode go back before the base teardown, so that it runs under the
        // settings that its own set-up had.
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    // Lets the offscreen window manager show the window, then saves its
    // picture when KORVAN_SCREENSHOT_DIR names a folder.
    static void Screenshot(kvDialog* dialog, const char* name)
    {
        QWidget* window = AnyWidget(dialog)->asQWidget();
        // The loop ends once the window is active and after 50 rounds at the latest, so a window
        // that is never activated cannot hang the test.
        for (int i = 0; i < 50 && !window->isActiveWindow(); ++i)
            QApplication::processEvents();
        // One more round handles events that the activation itself queued, before the picture is
        // taken.
        QApplication::processEvents();
        QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(QString(name) + ".png"));
    }

    int savedRunMode = 0;
};

TEST_F(QtSpecDialogTest, TheTemplateOfTheNotchedLaminateDialogShowsItsControls)
{
    // The specification state outlives the dialog, so it is reset through the returned reference
    // before the values are set. Otherwise entries from an earlier opening could show.
    NotchedSpec() = NotchedSpecState();
    NotchedSpec().r = 0.005;
    NotchedSpec().distance = 0.001;
    NotchedSpec().distanceRatio = 1.0;
    ASSERT_EQ(OpenNotchedSpecDialog(0, nullptr, IT_LAMINATE), 1);
    kvDialog* dialog = NotchedSpecDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(dialog));
    EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 707)), "1");
    // Of these two controls the fresh state enables one and disables the other, so the test sees
    // the opener's enabling logic as well as the template.
    EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 715))));
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 716))));
    Screenshot(dialog, "NOTCHEDLAM");
    // The opener has returned with the dialog still open, so the test must close it itself. The
    // null pointer afterwards shows that the dialog is gone.
    AppDispatchMessage(AnyWidget(dialog), 149, EV_CLICKED);
    EXPECT_EQ(NotchedSpecDialog(), nullptr);
}

TEST_F(QtSpecDialogTest, TheTemplateOfTheMoistureDiffusionDialogShowsItsControls)
{
    // The remembered opening is dropped before and after the test, so nothing is carried in from
    // an earlier test or out to a later one.
    ForgetMoistureDialogOpening();
    ASSERT_EQ(OpenMoistureDiffusionSpecDialog(0, nullptr, IT_LAMINATE), 1);
    kvDialog* dialog = MoistureDiffusionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(dialog));
    AppDispatchMessage(AnyWidget(dialog), MD_RB_SAT, EV_CLICKED);
    AppEdit_SetText("23", AppGetControl(dialog, MD_TT_1));
    // Setting the text does not move the focus, so the focus-out event is sent by hand. After it
    // the value typed in MD_TT_1 must also stand in MD_TB_1.
    AppDispatchMessage(AnyWidget(dialog), MD_TT_1, EV_EDIT_FOCUS_OUT);
    EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, MD_TB_1)), "23");
    Screenshot(dialog, "LAMOISTUREDIFFDLG");
    AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    EXPECT_EQ(MoistureDiffusionDialog(), nullptr);
    ForgetMoistureDialogOpening();
}

// A metal sandwich of steel plies with a V core, its dimensions typed in.
TEST_F(QtSpecDialogTest, TheTemplateOfTheMetalSandwichDialogShowsItsControls)
{
    // Both folders are globals that the test redirects. The copies put them back at the end.
    const std::string savedBank = AppSettings.DataBankDir;
    const std::string savedFolder = ApplicationFolder;
    AppSettings.DataBankDir = KORVAN_TEST_DATA_DIR "/keywords";
    ApplicationFolder = KORVAN_BIN_DIR; // the core pictures of Data/
    // The constants fit an isotropic metal: 210e9 / (2 * (1 + 0.3)) is about 80.8e9.
    Handle steel = MakePly("Steel", {210e9, 210e9, 80.8e9, 0.3, 0.003});
    SetItemIntVar(VRP_Physical, 3, steel);
    SetItemIntVar(VRP_Mechanical, 1, steel);
    Handle laminate = MakeLaminate("Deck panel");
    SetItemIntVar(VRL_Type, 3, laminate);
    SetItemIntVar(VRL_MS_CoreType, 2, laminate);
    const std::pair<int, double> inputs[] = {{VRL_MS_t_w_i, 0.004}, {VRL_MS_h_i, 0.04}, {VRL_MS_p_i, 0.06},
                                             {VRL_MS_f1_i, 0.02}, {VRL_MS_f2_i, 0.015}, {VRL_MS_theta_i, 60.0}};
    // The value comes first in SetItemDoubleVar but second in SetItemIntVar, so the order of the
    // arguments matters here.
    for (const auto& [var, value] : inputs)
        SetItemDoubleVar(value, var, laminate);
    // AppRunDialog returns only after the dialog has closed, so the checks run from this hook
    // while it is open. The Cancel click at its end is what lets the call return.
    AppHooks.dialogShown = [](kvDialog* dialog) {
        EXPECT_TRUE(AppDialogHasWindow(dialog));
        Screenshot(dialog, "METALSANDWICHDLG");
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    EXPECT_EQ(AppRunDialog(nullptr, "METALSANDWICHDLG", HandleMetalSandwichDlg, IT_LAMINATE), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
    AppSettings.DataBankDir = savedBank;
    ApplicationFolder = savedFolder;
}

TEST_F(QtSpecDialogTest, TheTemplateOfTheMetalSandwichLoadDialogShowsItsControls)
{
    Handle load = CreateStoreItem(IT_PLATELOAD);
    SetItemIntVar(VRTL_Type, 0x1 | 0x4, load);
    AppHooks.dialogShown = [](kvDialog* dialog) {
        EXPECT_TRUE(AppDialogHasWindow(dialog));
        Screenshot(dialog, "METALSWLOADDLG");
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    };
    // The returned code shows that it was the hook's Cancel click that ended the dialog.
    EXPECT_EQ(AppRunDialog(nullptr, "METALSWLOADDLG", HandleMetalSwLoadDlg, IT_PLATE), DLG_CANCEL);
    AppHooks.dialogShown = nullptr;
}

} // namespace
