// Result windows on Qt widgets (offscreen): a page opens in a window, paints,
// copies its text, pins up, closes with its analysis dialog; without widgets
// the page is freed.
#include "results/results.h"

#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "gui/gui.h"
#include "macro/macro_support.h"
#include "startup/startup.h"
#include "store/store.h"
#include "support/qtenvironment.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Drives real result windows without a user. ShowResultWindow puts a page into a window, posted
// messages are delivered by hand, and menu commands are sent as numbers; the effect is read from
// the title, the clipboard, the written files or the page. The window keeps its page as view data,
// and a rerun of the macro puts a new page there, so it has to be fetched again. The fixture
// switches to the Qt platform before a test and back to the headless one after it.
testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// The first two pieces share row 1 and are joined when copied, so the blank in front of 53000 is
// what separates them. The page is handed on to ShowResultWindow, and the tests do not free it.
ResultPage* SmallPage()
{
    ResultPage* page = CreateResultPage();
    page->macroTitle = "Laminate properties";
    AppendReportText(page, 3, 1, 0, 0, 0, 0, "E_x");
    AppendReportText(page, 3, 1, 1, 0, 0, 0, " 53000");
    AppendReportText(page, 3, 2, 0, 0, 0, 0, "nu_xy");
    return page;
}

class ResultWindowTest : public ::testing::Test {
protected:
    // The program reads its text table before any window opens; the menus of
    // the result windows take their titles from it.
    void SetUp() override
    {
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
    }
    // Qt carries out deferred deletions from its event loop, which does not run here, so they are
    // sent by hand. This has to happen while the Qt platform is still in use, hence the switch to
    // headless comes last.
    void TearDown() override
    {
        FreeTextTable();
        TxiValidCount = 0;
        CloseAllResultWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RunMode = 0;
        AppUseHeadlessPlatform();
    }
};

TEST_F(ResultWindowTest, APageOpensInAWindowThatPaintsAndCopiesItsText)
{
    ResultPage* page = SmallPage();
    auto* view = static_cast<kvWidget*>(ShowResultWindow(0, page));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(AppGetViewData(view), page);
    EXPECT_EQ(AppGetWindowTitle(view), "Laminate properties");
    // Opening alone paints nothing. The grab below forces a paint, and the content height and line
    // height are read after that.
    EXPECT_EQ(page->paintCount, 0);
    AppDeliverPostedMessages();
    QWidget* window = view->asQWidget();
    ASSERT_NE(window, nullptr);
    const QPixmap shot = window->grab();
    EXPECT_GT(page->paintCount, 0);
    EXPECT_GT(page->contentHeight, 2 * page->lh);

    // The copied text joins the pieces of a row and ends each row with CR LF.
    AppDispatchMessage(view, 2018, 0);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "E_x 53000\r\nnu_xy\r\n");

    AppDispatchMessage(view, 2046, 0);
    EXPECT_EQ(IsPinUpResultWindow(view), 1);
    EXPECT_EQ(AppGetWindowTitle(view), "Laminate properties - (pin-up)");
}

TEST_F(ResultWindowTest, PrintGoesToThePdfOrToTheTextFileThePrintDialogChose)
{
    ScratchFolder scratch;
    ASSERT_EQ(InitStore(), 0);
    // The case folder is set to the scratch folder, which is where the plain name out.txt ends up
    // later.
    SetItemStringVar(VRC_CaseDir, CreateStoreItem(IT_CASE), scratch.path().c_str());
    auto* view = static_cast<kvWidget*>(ShowResultWindow(0, SmallPage()));
    ASSERT_NE(view, nullptr);
    AppDeliverPostedMessages();

    // The print dialog's boxes hand the focus to the main window when they
    // close; the result window must come back on top afterwards.
    QWidget mainWindow;
    mainWindow.show();
    QWidget* resultWindow = view->asQWidget()->window();
    resultWindow->activateWindow();
    QApplication::processEvents();
    // Without this the check after printing would prove nothing, since the window might never have
    // been the active one.
    ASSERT_EQ(QApplication::activeWindow(), resultWindow);
    const std::string pdf = scratch / "page.pdf";
    // Takes the place of the print dialog: it moves the focus away as the real one would, fills in
    // path and colour, and returns true for a confirmed dialog.
    AppHooks.printDialog = [&](std::string& path, bool& colour) {
        mainWindow.activateWindow();
        QApplication::processEvents();
        path = pdf;
        colour = false;
        return true;
    };
    AppDispatchMessage(view, 380, 0);
    // A PDF file starts with these five characters, which shows that a PDF was written without
    // comparing its content.
    EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), resultWindow);

    // Fills in the next dialog while it is open: the choice of file output, the file name, the
    // append box and OK. It must be set before command 2059 opens the dialog.
    AppHooks.dialogShown = [](kvDialog* dialog) {
        AppDispatchMessage(AnyWidget(dialog), 246, EV_CLICKED);
        AppEdit_SetText("out.txt", AppGetControl(dialog, 218));
        AppSetCheck(dialog, 247, 1);
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    };
    AppDispatchMessage(view, 2059, 0);
    AppHooks.dialogShown = nullptr;
    AppDispatchMessage(view, 380, 0);
    // Printing twice shows the effect of the append box, as the file must then hold the page two
    // times.
    AppDispatchMessage(view, 380, 0);
    // These settings are global and outlive the window, so they are put back for the tests that
    // follow.
    ResultOutputToFile = 0;
    ResultOutputFileName = "result.txt";
    ResultOutputAppend = 0;
    AppHooks.printDialog = nullptr;
    EXPECT_EQ(ReadWholeFile(scratch / "out.txt"), "E_x 53000\nnu_xy\nE_x 53000\nnu_xy\n");
    CloseAllResultWindows();
    FreeStore();
}

// A first argument of 1 opens the window already pinned up.
TEST_F(ResultWindowTest, ClosingTheAnalysisDialogClosesOpenWindowsOnly)
{
    auto* open = static_cast<kvWidget*>(ShowResultWindow(0, SmallPage()));
    auto* pinned = static_cast<kvWidget*>(ShowResultWindow(1, SmallPage()));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(IsPinUpResultWindow(pinned), 1);
    CloseOpenResultWindows();
    // Pending deletions are carried out first, so that the pinned window is seen to survive them.
    // The pointer `open` must not be used from here on.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(IsPinUpResultWindow(pinned), 1);
    EXPECT_NE(AppGetViewData(pinned), nullptr);
}

// A page with a table, a line plot of two curves with a legend and a closing
// text.
const char* const PlotPageMacro =
    "\"Laminate stiffness over the angle\"\n"
    "( 1 0 0 sto ) ( 0 0 1 sto ) ( 15 0 2 sto ) ( 30 0 3 sto ) ( 45 0 4 sto ) ( 60 0 5 sto )\n"
    "( 463 1 0 sto ) ( 140 1 1 sto ) ( 90 1 2 sto ) ( 40 1 3 sto ) ( 20 1 4 sto ) ( 12 1 5 sto )\n"
    "( 463 2 0 sto ) ( 10 2 1 sto ) ( 12 2 2 sto ) ( 20 2 3 sto ) ( 40 2 4 sto ) ( 90 2 5 sto )\n"
    "plot.start\n"
    "( \"E_x\" 0 legendtext ) ( \"E_y\" 1 legendtext )\n"
    "plot.type \"line\"\n"
    "plot.title \"Moduli of the rotated ply\"\n"
    "plot.xlabel \"Angle\"\n"
    "plot.xunit \"deg\"\n"
    "plot.yunit \"GPa\"\n"
    "plot.size 50 20\n"
    "plot.grid\n"
    "plot.legend\n"
    "plot.frame\n"
    "plot.end\n"
    "\"End of report\"\n";

TEST_F(ResultWindowTest, APlotPageShowsItsMenusCopiesItsPictureAndKeepsItsSizeOnRerun)
{
    MacroFolder macros;
    macros.Put("plot.kmf", PlotPageMacro);
    ResultPage* page = ExecuteMacro(0, nullptr);
    ASSERT_NE(page, nullptr);
    auto* view = static_cast<kvWidget*>(ShowResultWindow(0, page));
    ASSERT_NE(view, nullptr);
    AppDeliverPostedMessages();
    QWidget* window = view->asQWidget();
    // The window is made a little larger than the content, but at most 900 by 700 px.
    window->resize(std::min(page->contentWidth + 30, 900), std::min(page->contentHeight + 60, 700));
    const QPixmap shot = window->grab();
    // With this environment variable set, the picture is also saved for viewing; without it
    // nothing is written.
    const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        shot.save(QDir(folder).filePath("result_window_plot.png"));
    EXPECT_GT(page->paintCount, 0);

    kvWidget* bar = AppMacroViewMenuBar(view);
    ASSERT_NE(bar, nullptr);
    // The menu titles are the texts of the text table, not "TXI_index overflow".
    QStringList titles;
    for (QAction* action : bar->asQWidget()->actions())
        titles << action->text().remove('&');
    EXPECT_EQ(titles.mid(0, 2), (QStringList{"File", "Edit"}));
    EXPECT_FALSE(titles.join(' ').contains("TXI_")) << titles.join(' ').toStdString();
    // Emptied first, so that the picture found afterwards can only come from the copy command.
    QApplication::clipboard()->clear();
    AppDispatchMessage(view, 2017, 0);
    const QImage picture = QApplication::clipboard()->image();
    EXPECT_EQ(picture.width(), page->contentWidth);
    EXPECT_EQ(picture.height(), page->contentHeight);
    EXPECT_EQ(page->cw, 0); // laid out again before the next paint

    AppDispatchMessage(view, 2140, 0);
    EXPECT_EQ(page->deformationScale, 100);
    page->surfaceViewChoice = 2;
    // The width is noted before the rerun, because the old page is replaced then. After that
    // `page` is merely compared as an address and no longer read.
    const int width = page->contentWidth;
    AppDispatchMessage(view, 115, 0);
    ResultPage* rerun = static_cast<ResultPage*>(AppGetViewData(view));
    ASSERT_NE(rerun, nullptr);
    EXPECT_NE(rerun, page);
    // The scale and the view choice were set on the old page, so finding them here shows that they
    // were carried over to the new one.
    EXPECT_EQ(rerun->deformationScale, 100);
    EXPECT_EQ(rerun->surfaceViewChoice, 2);
    EXPECT_EQ(rerun->contentWidth, width);
    EXPECT_GT(CanExportCsv(nullptr), 0);
}

TEST_F(ResultWindowTest, AMenuChoiceRerunsTheMacroWithTheChosenItem)
{
    MacroFolder macros;
    // The item followed by `def` is the default, so the first run shows "sigma 2" although "sigma
    // 1" comes first in the menu.
    macros.Put("menu.kmf", "menuselect \"Component\"\n\"sigma 1\" 1 \"sigma 2\" 2 def\n"
                           "menuselectend.component\nmenutext.component\n");
    auto* view = static_cast<kvWidget*>(ShowResultWindow(0, ExecuteMacro(0, nullptr)));
    ASSERT_NE(view, nullptr);
    AppDeliverPostedMessages();
    // Asks the view for its page at each call, since the choice of a menu item replaces the page.
    const auto shownText = [view] {
        return BuildResultPageClipboardText(static_cast<ResultPage*>(AppGetViewData(view)));
    };
    EXPECT_EQ(shownText(), "sigma 2\r\n");
    ASSERT_NE(AppMacroViewMenuBar(view), nullptr);
    kvWidget* menu = FindNamedWidget("Component");
    ASSERT_NE(menu, nullptr);
    // The first command number belongs to the first item, "sigma 1". The rerun is seen after the
    // posted messages have been delivered.
    EXPECT_EQ(AppTriggerMenuCommand(menu, MACRO_MENU_FIRST_COMMAND), 1);
    AppDeliverPostedMessages();
    EXPECT_EQ(shownText(), "sigma 1\r\n");
}

// The page is given away even when no window can be made, so the caller must not free it. A null
// page gives null as well.
TEST(ResultWindowHeadless, WithoutWidgetsThePageIsFreed)
{
    RunMode = 0;
    EXPECT_EQ(ShowResultWindow(0, SmallPage()), nullptr);
    EXPECT_EQ(ShowResultWindow(0, nullptr), nullptr);
}

} // namespace
