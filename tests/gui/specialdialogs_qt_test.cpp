// The specification dialogs of the special laminate analyses with real
// widgets under the offscreen platform: each opens from its opener, shows its
// controls and closes; a picture of it is saved for scripts/dialog-screenshots.sh.
#include "laminate/laminate_fixture.h"

#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "special/moisturedlg_internal.h"
#include "special/notcheddlg_internal.h"
#include "startup/startup.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace {

class QtSpecDialogTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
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
        AppUseHeadlessPlatform();
        RunMode = savedRunMode;
        LaminateTest::TearDown();
    }

    // Lets the offscreen window manager show the window, then saves its
    // picture when KORVAN_SCREENSHOT_DIR names a folder.
    static void Screenshot(kvDialog* dialog, const char* name)
    {
        QWidget* window = AnyWidget(dialog)->asQWidget();
        for (int i = 0; i < 50 && !window->isActiveWindow(); ++i)
            QApplication::processEvents();
        QApplication::processEvents();
        QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(QString(name) + ".png"));
    }

    int savedRunMode = 0;
};

TEST_F(QtSpecDialogTest, TheTemplateOfTheNotchedLaminateDialogShowsItsControls)
{
    NotchedSpec() = NotchedSpecState();
    NotchedSpec().r = 0.005;
    NotchedSpec().distance = 0.001;
    NotchedSpec().distanceRatio = 1.0;
    ASSERT_EQ(OpenNotchedSpecDialog(0, nullptr, IT_LAMINATE), 1);
    kvDialog* dialog = NotchedSpecDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(dialog));
    EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, 707)), "1");
    EXPECT_TRUE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 715))));
    EXPECT_FALSE(AppIsWidgetEnabled(AnyWidget(AppGetControl(dialog, 716))));
    Screenshot(dialog, "NOTCHEDLAM");
    AppDispatchMessage(AnyWidget(dialog), 149, EV_CLICKED);
    EXPECT_EQ(NotchedSpecDialog(), nullptr);
}

TEST_F(QtSpecDialogTest, TheTemplateOfTheMoistureDiffusionDialogShowsItsControls)
{
    ForgetMoistureDialogOpening();
    ASSERT_EQ(OpenMoistureDiffusionSpecDialog(0, nullptr, IT_LAMINATE), 1);
    kvDialog* dialog = MoistureDiffusionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppDialogHasWindow(dialog));
    AppDispatchMessage(AnyWidget(dialog), MD_RB_SAT, EV_CLICKED);
    AppEdit_SetText("23", AppGetControl(dialog, MD_TT_1));
    AppDispatchMessage(AnyWidget(dialog), MD_TT_1, EV_EDIT_FOCUS_OUT);
    EXPECT_EQ(AppEdit_GetText(AppGetControl(dialog, MD_TB_1)), "23");
    Screenshot(dialog, "LAMOISTUREDIFFDLG");
    AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    EXPECT_EQ(MoistureDiffusionDialog(), nullptr);
    ForgetMoistureDialogOpening();
}

} // namespace
