// Graphs in result windows (Qt, offscreen) and the graph size and scaling
// dialog: every graph kind painted into a PNG and all of them onto a PDF page,
// a window with graphs that reruns, resizes and prints, and SCALINGDIALOG
// driven through its procedure.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "gui/dialog_internal.h"
#include "macro/macro_support.h"
#include "startup/startup.h"
#include "store/store.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Runs graphs through their whole path, from a macro to a painted window, PNG files and a PDF, and
// then through the dialog that sets their limits and sizes. The fixture opens the store and fills
// the text table before each test, and afterwards closes the windows and puts the run mode and
// platform back. The window tests switch to the Qt platform themselves, while the tests of dialog
// entries stay on the headless one. No person is needed: functions placed in AppHooks answer the
// print dialog and operate the scaling dialog from inside the call that opens it.
QWidget* WidgetOf(AnyWidget handle)
{
    return handle->asQWidget();
}

// A report that fills series with data. words and draws one graph of every
// kind that has a drawer.
const char* const GraphPageMacro =
    "\"Graphs of a laminate\"\n"
    "graph.type line\n"
    "graph.xaxis angle\n"
    "( \"angle\" 0 0 toarray ) ( \"angle\" 1 30 toarray ) ( \"angle\" 2 60 toarray ) ( \"angle\" 3 90 toarray )\n"
    "( \"E_x\" 0 140 toarray ) ( \"E_x\" 1 60 toarray ) ( \"E_x\" 2 20 toarray ) ( \"E_x\" 3 10 toarray )\n"
    "( \"E_y\" 0 10 toarray ) ( \"E_y\" 1 20 toarray ) ( \"E_y\" 2 60 toarray ) ( \"E_y\" 3 140 toarray )\n"
    "graph.type polar\n"
    "graph.type bar\n"
    "( \"layertop\" 0 120 toarray ) ( \"layertop\" 1 -40 toarray ) ( \"layertop\" 2 -40 toarray )\n"
    "( \"layertop\" 3 120 toarray )\n"
    "( \"layerbottom\" 0 100 toarray ) ( \"layerbottom\" 1 -30 toarray ) ( \"layerbottom\" 2 -30 toarray )\n"
    "( \"layerbottom\" 3 100 toarray )\n"
    "( \"thickness\" 0 0.125 toarray ) ( \"thickness\" 1 0.25 toarray ) ( \"thickness\" 2 0.25 toarray )\n"
    "( \"thickness\" 3 0.125 toarray )\n"
    "( \"angle2\" 0 0 toarray )\n"
    "graph.type layer\n"
    "\"End of the graphs\"\n";

class GraphWindowTest : public ::testing::Test {
protected:
    // The store must exist before the case item is created, because the case directory is stored
    // as a variable of that item. An ASSERT failing here skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        ASSERT_EQ(InitStore(), 0);
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        SetItemStringVar(VRC_CaseDir, CreateStoreItem(IT_CASE), scratch.path().c_str());
        // With the variable set, the pictures and the PDF go to that folder and outlive the test.
        // Unset or empty, they go to the scratch folder.
        const QString folder = qEnvironmentVariable("KORVAN_SCREENSHOT_DIR");
        outputs = folder.isEmpty() ? scratch.path() : folder.toStdString();
    }
    // The order matters. Closing the windows may leave widgets waiting for Qt's deferred deletion,
    // which needs an explicit delivery because no event loop runs here. The platform is switched
    // back after that, and the store goes last.
    void TearDown() override
    {
        CloseAllResultWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RunMode = 0;
        AppUseHeadlessPlatform();
        FreeTextTable();
        TxiValidCount = 0;
        FreeStore();
    }

    // The surface and x-y series of a page: a bowl and a closed envelope.
    static void AddSurfaceAndEnvelope(ResultPage* page)
    {
        GraphSeries* surface = AddGraphTableSeries(page);
        SetGraphSeriesName(surface, "surface");
        GraphSeries* contour = AddGraphTableSeries(page);
        SetGraphSeriesName(contour, "contour");
        // Both tables are 11 x 11 and hold one half sine wave in each direction. At the centre, r
        // = c = 5, w is 1, so the surface gets -0.5 and the contour 1; along the edges w is 0
        // apart from rounding.
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 11; ++c) {
                const double w = std::sin(M_PI * r / 10.0) * std::sin(M_PI * c / 10.0);
                SetGraphTableValue(surface, r, c, -0.5 * w);
                SetGraphTableValue(contour, r, c, w);
            }
        page->deformationScale = 10;
        GraphSeries* x = AddGraphSeries(SK_DBL_TBL, page);
        GraphSeries* y = AddGraphSeries(SK_DBL_TBL, page);
        SetGraphSeriesName(x, "ex");
        SetGraphSeriesName(y, "ey");
        // An ellipse in steps of 10 degrees with half axes 300 and 150, moved down by 20: k = 0
        // gives (300, -20) and k = 9 gives (0, 130). Point k of one series belongs to point k of
        // the other, so both must grow together.
        for (int k = 0; k < 36; ++k) {
            x->values.push_back(300.0 * std::cos(k * M_PI / 18.0));
            y->values.push_back(150.0 * std::sin(k * M_PI / 18.0) - 20.0);
        }
        AddResultGraph(page, RE_GRAPH_XY, 0);
        AddResultGraph(page, RE_GRAPH_SURFACE, 0);
    }

    ScratchFolder scratch;
    std::string outputs;
};

TEST_F(GraphWindowTest, EveryGraphKindPaintsIntoAPictureAndAllOfThemOntoAPdfPage)
{
    // Platform and run mode are set before the first painter or window is made. TearDown resets
    // both, even when an ASSERT leaves the test early.
    AppUseQtPlatform();
    RunMode = RUN_WINDOWED;
    MacroFolder macros;
    macros.Put("graphs.kmf", GraphPageMacro);
    ResultPage* page = ExecuteMacro(0, nullptr);
    ASSERT_NE(page, nullptr);
    // The x-y graph draws the pairs of its draw names: only the envelope.
    page->graphSeries->drawNames = {"E_x", "E_y"};
    AddSurfaceAndEnvelope(page);
    // Lay the page out with a Qt painter and paint each graph on its own.
    std::unique_ptr<AppPainter> measure = AppCreatePixmapPainter(10, 10);
    LayoutResultPage(measure.get(), page, 1);
    int drawn = 0;
    // The filter relies on the order of the kinds: the graph kinds lie between RE_GRAPH_LINE and
    // RE_GRAPH_EMPTY, and texts fall outside that range.
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& graph = page->Element(i);
        if (graph.kind < RE_GRAPH_LINE || graph.kind > RE_GRAPH_EMPTY)
            continue;
        // Layout drew this graph with the names E_x and E_y. It is drawn again with the envelope's
        // names, and the old names are put back because the window below draws from the same
        // series. `graph` refers to the page's own element, so the checks that follow see the new
        // picture.
        if (graph.kind == RE_GRAPH_XY) {
            // Its own page: the envelope series only.
            page->graphSeries->drawNames = {"ex", "ey"};
            DrawResultGraph(measure.get(), page, page->Element(i));
            page->graphSeries->drawNames = {"E_x", "E_y"};
        }
        ASSERT_NE(graph.picture, nullptr) << graph.kind;
        EXPECT_TRUE(graph.picture->drawn) << graph.kind;
        // One pixel more than the picture in both directions: a picture 500 wide has its right
        // edge at x = 500, which needs 501 columns.
        std::unique_ptr<AppPainter> painter =
            AppCreatePixmapPainter(static_cast<int>(graph.pictureWidth) + 1, static_cast<int>(graph.pictureHeight) + 1);
        PaintGraphPicture(painter.get(), graph, 0, 0, false);
        const std::string path = outputs + "/graph_kind_" + std::to_string(graph.kind) + ".png";
        EXPECT_EQ(AppSavePainterImage(painter.get(), path), 1);
        // The file is read back from disk, so a picture that was reported as saved but cannot be
        // loaded fails here with width 0.
        const QImage image(QString::fromStdString(path));
        EXPECT_EQ(image.width(), static_cast<int>(graph.pictureWidth) + 1);
        ++drawn;
    }
    // Four graphs come from the graph.type lines of the macro (line, polar, bar, layer) and two
    // from AddSurfaceAndEnvelope.
    EXPECT_EQ(drawn, 6);

    auto* view = static_cast<kvWidget*>(ShowResultWindow(0, page));
    ASSERT_NE(view, nullptr);
    AppDeliverPostedMessages();
    QWidget* window = view->asQWidget();
    window->resize(700, 900);
    // The size travels in one number, width in the low 16 bits and height above them: 700 + 65536
    // * 900 = 58983100. It must agree with the resize before it.
    AppDispatchMessage(view, 6, 700 + 65536 * 900);
    // grab() paints the widget at once, without waiting for a paint event, so paintCount can be
    // checked right after it.
    const QPixmap shot = window->grab();
    shot.save(QString::fromStdString(outputs + "/result_window_graphs.png"));
    EXPECT_GT(page->paintCount, 0);

    const std::string pdf = outputs + "/graphs.pdf";
    // Stands in for the print dialog: it fills in the path and the colour choice, and true means
    // accepted. It holds references to locals of this test, so it is taken out again as soon as
    // the print message has been handled.
    AppHooks.printDialog = [&](std::string& path, bool& colour) {
        path = pdf;
        colour = true;
        return true;
    };
    AppDispatchMessage(view, 380, 0);
    AppHooks.printDialog = nullptr;
    EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
    EXPECT_GT(std::filesystem::file_size(pdf), 10000u);

    // A rerun makes the page anew: its graphs are drawn again.
    AppDispatchMessage(view, 115, 0);
    // The page is asked from the view again because the earlier `page` pointer no longer stands
    // for what the window shows.
    ResultPage* rerun = static_cast<ResultPage*>(AppGetViewData(view));
    ASSERT_NE(rerun, nullptr);
    window->grab();
    bool redrawn = false;
    for (int i = 0; i < rerun->count; ++i)
        redrawn = redrawn || (rerun->Element(i).kind == RE_GRAPH_LINE && rerun->Element(i).picture != nullptr &&
                              rerun->Element(i).picture->drawn);
    EXPECT_TRUE(redrawn);
}

// A page with a line and a bar graph whose quantities are plain numbers.
ResultPage* LineAndBarPage()
{
    ResultPage* page = CreateResultPage();
    AddResultGraph(page, RE_GRAPH_LINE, 0);
    AddResultGraph(page, RE_GRAPH_BAR, 0);
    // Just the second graph gets a limit. The first stays automatic, so a dialog that shows 7 must
    // have taken it from the last graph.
    page->Element(1).yMax = 7.0;
    for (int i = 0; i < 2; ++i)
        page->Element(i).xQuantity = page->Element(i).yQuantity = 51;
    return page;
}

// Runs SCALINGDIALOG on the page with `drive` as the person at the dialog.
int RunScaling(ResultPage* page, std::function<void(kvDialog*)> drive)
{
    // The hook runs while RunGraphScalingDialog is still active, so `drive` has to do all its
    // work, including ending the dialog with OK or Cancel, before the call returns. The hook is
    // removed afterwards so that it does not act on a later dialog.
    AppHooks.dialogShown = [drive](kvDialog* dialog) { drive(dialog); };
    const int code = RunGraphScalingDialog(nullptr, page);
    AppHooks.dialogShown = nullptr;
    return code;
}

// Replaces the whole entry, so an empty text clears the field.
void Type(kvDialog* dialog, int id, const char* text)
{
    AppEdit_SetText(text, AppGetControl(dialog, id));
}

TEST_F(GraphWindowTest, TheScalingDialogWritesItsLimitsIntoEveryGraph)
{
    MessageRecorder messages;
    ResultPage* page = LineAndBarPage();
    std::string shownMax;
    bool xDisabled = false;
    // The shown values are copied out before anything is typed, and into locals because the
    // controls belong to the running dialog. As the checks below show, 1119 and 1120 are the lower
    // and upper y limit, 1009 is the width and 1121 the height.
    const int code = RunScaling(page, [&](kvDialog* dialog) {
        shownMax = AppEdit_GetText(AppGetControl(dialog, 1120));
        xDisabled = AppIsWidgetEnabled(AppGetControl(dialog, 1117)) == 0;
        Type(dialog, 1119, "-5");
        Type(dialog, 1120, "10");
        Type(dialog, 1009, "600");
        Type(dialog, 1121, "");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    });
    EXPECT_EQ(code, DLG_OK);
    EXPECT_EQ(shownMax, "7"); // the last graph's limit
    EXPECT_TRUE(xDisabled);
    for (int i = 0; i < 2; ++i) {
        const ResultElement& graph = page->Element(i);
        EXPECT_EQ(graph.yMin, -5.0);
        EXPECT_EQ(graph.yMax, 10.0);
        EXPECT_EQ(graph.xMin, GRAPH_AUTOMATIC);
        EXPECT_EQ(graph.pictureWidth, 600.0);
        EXPECT_EQ(graph.pictureHeight, i == 0 ? 400.0 : 300.0); // an empty size keeps each size
    }
    // An emptied limit is automatic again.
    RunScaling(page, [](kvDialog* dialog) {
        Type(dialog, 1120, "");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
    });
    EXPECT_EQ(page->Element(0).yMax, GRAPH_AUTOMATIC);
    EXPECT_EQ(page->Element(1).yMin, -5.0);
    EXPECT_TRUE(MessageRecorder::Lines().empty());
    FreeResultPage(page);
}

TEST_F(GraphWindowTest, TheScalingDialogRefusesBadEntriesAndCancelChangesNothing)
{
    MessageRecorder messages;
    ResultPage* page = LineAndBarPage();
    bool open = false;
    // Two refused attempts in one dialog. End code 0 after the first OK means that it is still
    // open. The bad limit is then replaced by a valid 1, so the second message can only concern
    // the width.
    RunScaling(page, [&](kvDialog* dialog) {
        Type(dialog, 1119, "abc");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        open = AppGetEndCode(dialog) == 0;
        Type(dialog, 1119, "1");
        Type(dialog, 1009, "-3");
        AppDispatchMessage(AnyWidget(dialog), DLG_OK, EV_CLICKED);
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    });
    ASSERT_EQ(MessageRecorder::Lines().size(), 2u);
    EXPECT_NE(MessageRecorder::Lines()[0].find("Min y value"), std::string::npos);
    EXPECT_NE(MessageRecorder::Lines()[0].find("abc"), std::string::npos);
    EXPECT_NE(MessageRecorder::Lines()[1].find("Graph Width"), std::string::npos);
    // The valid 1 must not have reached the page either: an OK refused for one entry writes none
    // of the others.
    EXPECT_EQ(page->Element(0).yMin, GRAPH_AUTOMATIC);
    EXPECT_EQ(page->Element(1).pictureWidth, 500.0);

    const int code = RunScaling(page, [](kvDialog* dialog) {
        Type(dialog, 1119, "2");
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    });
    EXPECT_EQ(code, DLG_CANCEL);
    EXPECT_EQ(page->Element(0).yMin, GRAPH_AUTOMATIC);
    FreeResultPage(page);
}

TEST_F(GraphWindowTest, TheScalingDialogOnScreen)
{
    // This test needs real Qt widgets, since it saves a picture of the dialog. adjustSize() gives
    // the dialog the size its contents ask for before it is grabbed.
    AppUseQtPlatform();
    RunMode = RUN_WINDOWED;
    ResultPage* page = LineAndBarPage();
    RunScaling(page, [&](kvDialog* dialog) {
        WidgetOf(dialog)->adjustSize();
        WidgetOf(dialog)->grab().save(QString::fromStdString(outputs + "/SCALINGDIALOG.png"));
        AppDispatchMessage(AnyWidget(dialog), DLG_CANCEL, EV_CLICKED);
    });
    FreeResultPage(page);
}

} // namespace
