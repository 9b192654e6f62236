// The probabilistic laminate specifications on real widgets (offscreen): a
// typed specification samples on the worker thread while the Qt event loop
// runs, and the three dialogs are rendered for scripts/dialog-screenshots.sh.
#include "analysis/spec_fixture.h"

#include "gui/dialog_internal.h"
#include "support/qtdialogs.h"
#include "startup/startup.h"
#include "support/scratch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <thread>

namespace {

QWidget* WidgetOf(kvDialog* dialog, int id)
{
    return AppGetControl(dialog, id)->asQWidget();
}

void ClickOn(kvDialog* dialog, int id)
{
    static_cast<QAbstractButton*>(WidgetOf(dialog, id))->click();
    SettleEvents();
}

// Typing, then the focus moves on (the field is left).
void TypeInto(kvDialog* dialog, int id, const char* text)
{
    auto* edit = static_cast<QLineEdit*>(WidgetOf(dialog, id));
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(text));
    AppDispatchMessage(AnyWidget(dialog), id, EV_EDIT_FOCUS_OUT);
    SettleEvents();
}

class QtProbSpecDialogTest : public SpecDialogTest {
protected:
    void SetUp() override
    {
        SpecDialogTest::SetUp();
        recorder.reset(); // messages would show as boxes: none are expected
        AppUseQtPlatform();
        savedMode = RunMode;
        RunMode = RUN_WINDOWED;
        for (Handle ply : {plyA, plyB})
            SetItemStringVar(VRP_StrengthSetName, ply, "Nominal");
        SetItemStrTblVar(VRP_StatVarName, plyA, 0, GetVarName(VRP_E_1));
        SetItemDoubleVar(0.1, VRD_CoeffOfVar, constantPart);
        SetCurrentItem(laminate);
    }
    void TearDown() override
    {
        AppJoinThreads();
        SettleEvents();
        CloseOpened();
        Opened() = nullptr;
        SettleEvents();
        CloseOpenResultWindows();
        ProbFixedSeed = 0;
        RunMode = savedMode;
        AppUseHeadlessPlatform();
        SpecDialogTest::TearDown();
    }
    int savedMode = 0;
    ScratchFolder folder;
};

// Typed fields and clicked boxes sample on the worker while the event loop
// runs; the run leaves its results, the dialog its specification title and
// the shipped report its page in a result window.
TEST_F(QtProbSpecDialogTest, TheTemplatesSampleOnTheWorkerAndRender)
{
    ProbFixedSeed = 4711;
    MacroRegistry.push_back(
        MacroFileEntry{0, -1, std::string(KORVAN_TEST_DATA_DIR "/../../data/macros/lamprob_25d.kmf"), {}, {}});
    ASSERT_EQ(LoadMacroHeaders(1), 1);
    Open<ProbLam25DDlgProc>("DEFPLYPROPAB2DDLG", 0);
    ASSERT_TRUE(AppDialogHasWindow(Opened()));
    SettleEvents();
    EXPECT_TRUE(WidgetOf(Opened(), 369)->isEnabled());
    EXPECT_FALSE(WidgetOf(Opened(), 375)->isEnabled());
    TypeInto(Opened(), 1224, "50");
    TypeInto(Opened(), 1223, "99");
    ClickOn(Opened(), 1220);
    TypeInto(Opened(), 1226, "2");
    EXPECT_EQ(AppGetText(AppGetControl(Opened(), 101)), "Sample size: 5");
    SaveDialogScreenshot(Opened(), "DEFPLYPROPAB2DDLG");
    ClickOn(Opened(), DLG_OK);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ProbSpecRunning() && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    AppJoinThreads();
    SettleEvents();
    ASSERT_EQ(ProbSpecRunning(), 0);
    Handle item = GetNthItem(0, IT_PROPABSA);
    ASSERT_NE(item, nullptr);
    EXPECT_GT(GetItemIntVar(item, VRPB_NumResVars), 0);
    EXPECT_EQ(GetItemIntVar(item, VRPB_VarFilter), 8);
    EXPECT_EQ(AppGetWindowTitle(AnyWidget(Opened())), "Laminate 2.5D probabilistic - analysis specification");
    EXPECT_TRUE(WidgetOf(Opened(), 1224)->isEnabled());
    QWidget* page = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().contains("Probabilistic 2.5D behavior"))
            page = widget;
    ASSERT_NE(page, nullptr);
    const QString folderName = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (!folderName.isEmpty()) {
        page->resize(1000, 520);
        SettleEvents();
        page->grab().save(QDir(folderName).filePath("RESULT_lamprob_25d.png"));
    }
    CloseOpened();

    Open<ProbLoadResponseDlgProc>("LAMLRSPPROBABDLG", 0);
    SettleEvents();
    ClickOn(Opened(), 369);
    ClickOn(Opened(), 645);
    SaveDialogScreenshot(Opened(), "LAMLRSPPROBABDLG");
    CloseOpened();
    Open<ProbStrengthDlgProc>("LAMSTRPROBABDLG", 0);
    SettleEvents();
    SaveDialogScreenshot(Opened(), "LAMSTRPROBABDLG");
}

} // namespace
