// The progress text of a run shows in the real label of a dialog built with
// Qt widgets (offscreen platform).
#include "applicability_fixture.h"

#include "gui/app.h"

#include <QApplication>
#include <QLabel>

namespace {

const ControlTemplate QtRunControls[] = {
    {CT_LABEL, 1301, "DLG_PROGRESS", 6, 6, 200, 8, 0, ""},
    {CT_PUSHBUTTON, 111, "DLG_OK", 6, 20, 40, 14, 0, "OK"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate QtRunTemplates[] = {
    {"TESTQTRUNDLG", "Test run", QtRunControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

kvDialog* qtDialog = nullptr;

int QtRunDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code == MSG_INIT)
        qtDialog = dialog;
    return 0;
}

QLabel* ProgressLabel()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (QLabel* label = window->findChild<QLabel*>("1301"))
            return label;
    return nullptr;
}

using RunStateQtTest = ApplicabilityTest;

TEST_F(RunStateQtTest, ProgressTextShowsInARealLabel)
{
    int argc = 1;
    char name[] = "korvan_analysis_tests";
    char* argv[] = {name, nullptr};
    {
        QApplication application(argc, argv);
        AppUseQtPlatform();
        const int savedMode = RunMode;
        RunMode = RUN_WINDOWED;
        AppRegisterDialogTemplates(QtRunTemplates);
        AppOpenModelessDialog("TESTQTRUNDLG", "Laminate free edge - analysis specification", QtRunDlgProc, 0);
        ASSERT_NE(qtDialog, nullptr);
        ASSERT_TRUE(AppDialogHasWindow(qtDialog));
        SetAnalysisRunState(qtDialog, 2, 1301);
        ShowAnalysisProgress("Meshing..");
        ShowAnalysisProgress("Meshing..");
        QLabel* label = ProgressLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), "Meshing...");
        AppDispatchMessage(AnyWidget(qtDialog), MSG_CLOSE, 0);
        SetAnalysisRunState(nullptr, 0, 0);
        RunMode = savedMode;
        AppUseHeadlessPlatform();
    }
}

} // namespace
