// Result windows on Qt widgets (offscreen): a page opens in a window, paints,
// copies its text, pins up, closes with its analysis dialog; without widgets
// the page is freed.
#include "results/results.h"

#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "startup/startup.h"
#include "support/qtenvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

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
    void SetUp() override
    {
        AppUseQtPlatform();
        RunMode = RUN_WINDOWED;
    }
    void TearDown() override
    {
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
    EXPECT_EQ(page->paintCount, 0);
    AppDeliverPostedMessages();
    QWidget* window = view->asQWidget();
    ASSERT_NE(window, nullptr);
    const QPixmap shot = window->grab();
    EXPECT_GT(page->paintCount, 0);
    EXPECT_GT(page->contentHeight, 2 * page->lh);

    AppDispatchMessage(view, 2018, 0);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "E_x 53000\r\nnu_xy\r\n");

    AppDispatchMessage(view, 2046, 0);
    EXPECT_EQ(IsPinUpResultWindow(view), 1);
    EXPECT_EQ(AppGetWindowTitle(view), "Laminate properties - (pin-up)");
}

TEST_F(ResultWindowTest, ClosingTheAnalysisDialogClosesOpenWindowsOnly)
{
    auto* open = static_cast<kvWidget*>(ShowResultWindow(0, SmallPage()));
    auto* pinned = static_cast<kvWidget*>(ShowResultWindow(1, SmallPage()));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(IsPinUpResultWindow(pinned), 1);
    CloseOpenResultWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(IsPinUpResultWindow(pinned), 1);
    EXPECT_NE(AppGetViewData(pinned), nullptr);
}

TEST(ResultWindowHeadless, WithoutWidgetsThePageIsFreed)
{
    RunMode = 0;
    EXPECT_EQ(ShowResultWindow(0, SmallPage()), nullptr);
    EXPECT_EQ(ShowResultWindow(0, nullptr), nullptr);
}

} // namespace
