// Plots of a result page: the 1-2-5 axis ranges, the palettes, a line plot
// built by a macro and laid out with the recording painter, the equal-scale
// and square plot blocks, and the CSV form of the plot's data.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "macro/macro_support.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct AxisCase {
    double lower, upper;
    double niceLower, niceUpper, step;
    int intervals;
};

TEST(PlotAxis, NiceRangesFollowTheOneTwoFiveSeries)
{
    const AxisCase cases[] = {
        {0.0, 0.0, 0.0, 1.0, 0.2, 5},     // hi := lo + 1, m = 2
        {10.0, 30.0, 10.0, 30.0, 5.0, 4}, // ratio exactly 3 keeps the range
        {3.0, 10.0, 0.0, 10.0, 2.0, 5},   // ratio 5 takes the lower limit to 0
        {-10.0, -3.0, -10.0, 0.0, 2.0, 5},
        {-0.37, 1.2, -0.5, 1.5, 0.5, 4},
    };
    for (const AxisCase& c : cases) {
        double lower = c.lower, upper = c.upper, step = 0.0;
        EXPECT_EQ(NiceAxisRange(&lower, &upper, &step), c.intervals) << c.lower << " .. " << c.upper;
        EXPECT_DOUBLE_EQ(lower, c.niceLower);
        EXPECT_DOUBLE_EQ(upper, c.niceUpper);
        EXPECT_DOUBLE_EQ(step, c.step);
    }
    double lower = -95.0, upper = 95.0, step = 0.0;
    EXPECT_EQ(AngleAxisRange(&lower, &upper, &step), 6);
    EXPECT_DOUBLE_EQ(lower, -90.0);
    EXPECT_DOUBLE_EQ(upper, 90.0);
    EXPECT_DOUBLE_EQ(step, 30.0);
}

TEST(PlotAxis, PalettesReduceTheirIndexAsPrescribed)
{
    EXPECT_EQ(PlotPaletteColour5(0), 0x40B030);
    EXPECT_EQ(PlotPaletteColour5(5), 0x0000FF); // 5 - 4 = 1
    EXPECT_EQ(PlotPaletteColour5(6), 0x000000); // 6 - 4 = 2
    EXPECT_EQ(PlotPaletteColour7(7), 0x40B030); // 7 - 6 = 1
    EXPECT_EQ(PlotPaletteColourPly(2), 0x909090);
    EXPECT_EQ(PlotPaletteColourPly(-1), 0x000000);
}

// x 0 .. 3 in the header row, one curve of E_x (variable 463) with a gap.
const char* const LinePlotMacro =
    "( 1 0 0 sto ) ( 0 0 1 sto ) ( 1 0 2 sto ) ( 2 0 3 sto ) ( 3 0 4 sto )\n"
    "( 463 1 0 sto ) ( 10 1 1 sto ) ( 20 1 2 sto ) ( VALUE_UNDEFINED 1 3 sto ) ( 30 1 4 sto )\n"
    "( 463 2 0 sto ) ( 5 2 1 sto ) ( 6 2 2 sto ) ( 7 2 3 sto ) ( 8 2 4 sto )\n"
    "plot.start\n"
    "( \"stiff\" 0 legendtext ) ( \"soft\" 1 legendtext )\n"
    "plot.type \"line\"\n"
    "plot.title \"Modulus\"\n"
    "plot.xlabel \"Step\"\n"
    "plot.size 40 20\n"
    "plot.grid\n"
    "plot.legend\n"
    "plot.end\n"
    "\"after the plot\"\n";

class PlotMacroTest : public ::testing::Test {
protected:
    ResultPage* Run(const std::string& body)
    {
        macros_.Put("p.kmf", body);
        return ExecuteMacro(0, nullptr);
    }
    MacroFolder macros_;
};

int CountKind(const ResultPage* page, int kind)
{
    int count = 0;
    for (int i = 0; i < page->count; ++i)
        count += page->Element(i).kind == kind ? 1 : 0;
    return count;
}

TEST_F(PlotMacroTest, ALinePlotGivesCurvesTicksAndLegendInsideItsBlock)
{
    ResultPage* page = Run(LinePlotMacro);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CountKind(page, RE_PLOT_BEGIN), 1);
    EXPECT_EQ(CountKind(page, RE_PLOT_END), 1);
    // The gap cuts the first curve into a piece of two points and a lone
    // point (no polyline); the second curve is whole.
    ASSERT_EQ(CountKind(page, RE_PLOT_POLYLINE), 2);
    EXPECT_DOUBLE_EQ(page->plot.yMin, 0.0);
    EXPECT_DOUBLE_EQ(page->plot.ySpan, 30.0);

    std::vector<std::string> texts;
    const ResultElement* curve = nullptr;
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind == RE_PLOT_TEXT)
            texts.push_back(element.text);
        if (element.kind == RE_PLOT_POLYLINE && curve == nullptr)
            curve = &element;
    }
    for (const char* expected : {"Modulus", "Step", "0", "10", "30", "stiff", "soft"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->colour, 0x40B030);
    // (0, 10) and (1, 20) on x 0 .. 3 and y 0 .. 30.
    EXPECT_EQ(curve->unitPoints, (std::vector<int>{0, 6666, 3333, 3333}));

    AppRecordingPainter painter(8, 16);
    LayoutResultPage(&painter, page, 1);
    int boxX = 0, boxY = 0, boxRight = 0, boxBottom = 0, after = 0;
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind == RE_PLOT_FRAME && (element.shapeFlags & 0x200) != 0) {
            boxX = element.x1;
            boxY = element.y1;
            boxRight = element.x2;
            boxBottom = element.y2;
        }
        if (element.kind == RE_TEXT && element.text == "after the plot")
            after = element.y;
    }
    // plot.size 40 20: 40 character widths by 20 line heights.
    EXPECT_EQ(boxRight - boxX, 40 * 8);
    EXPECT_EQ(boxBottom - boxY, 20 * 16);
    EXPECT_EQ(curve->pxPoints[0], boxX);
    EXPECT_EQ(curve->pxPoints[1], boxY + 6666 * (20 * 16) / 10000);
    EXPECT_GT(after, boxBottom + 16);
    EXPECT_GE(page->contentWidth, boxRight);

    page->visibleWidth = page->contentWidth;
    page->visibleHeight = page->contentHeight;
    PaintResultPage(page, &painter, 1);
    const std::string drawn = [&] {
        std::ostringstream all;
        for (const std::string& operation : painter.operations)
            all << operation << '\n';
        return all.str();
    }();
    EXPECT_NE(drawn.find("Modulus"), std::string::npos);
    EXPECT_NE(drawn.find("after the plot"), std::string::npos);
    FreeResultPage(page);
}

TEST_F(PlotMacroTest, APlotWithoutDataOrTypeFails)
{
    bool made = false;
    const std::vector<std::string> rows = macros_.Run("plot.start\nplot.type \"line\"\nplot.end\n", &made);
    ASSERT_TRUE(made);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "RUNTIME ERROR"), rows.end());
    const std::vector<std::string> headerOnly =
        macros_.Run("( 1 0 0 sto ) ( 0 0 1 sto )\nplot.start\nplot.type \"line\"\nplot.end\n", &made);
    EXPECT_NE(std::find(headerOnly.begin(), headerOnly.end(), "RUNTIME ERROR"), headerOnly.end());
    macros_.Run("plot.start\nplot.end\n", &made);
    EXPECT_TRUE(made);
    const std::vector<std::string> outside = macros_.Run("plot.grid\n", &made);
    ASSERT_FALSE(outside.empty());
    EXPECT_NE(outside.front().find("Error in file"), std::string::npos);
}

TEST_F(PlotMacroTest, CsvHoldsTheUnitRowAndTheValuesWithTheChosenDecimalMark)
{
    ResultPage* page = Run(LinePlotMacro);
    ASSERT_NE(page, nullptr);
    ScratchFolder scratch;
    const std::string path = scratch / "plot.csv";
    ASSERT_TRUE(WritePageCsv(page, path, 1));
    std::ifstream file(path);
    std::string header, units, first, second;
    std::getline(file, header);
    std::getline(file, units);
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_EQ(header, ";stiff;soft;");
    EXPECT_EQ(std::count(units.begin(), units.end(), ';'), 3);
    EXPECT_EQ(first, "0;10;5;");
    EXPECT_EQ(second, "1;20;6;");
    ASSERT_TRUE(WritePageCsv(page, path, 2));
    FreeResultPage(page);
}

TEST_F(PlotMacroTest, GraphWordsAddGraphsAndNameTheirSeries)
{
    ResultPage* page = Run("( 0 0 0 sto ) ( 1.5 0 1 sto ) ( 2.5 0 2 sto )\n"
                           "graph.type xy\ngraph.type polar\ngraph.xaxis angle\ngraph.draw E_x\n"
                           "graph.view loads\ncontour.coloring down\ngraph.end\n");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CountKind(page, RE_GRAPH_XY), 1);
    EXPECT_EQ(CountKind(page, RE_GRAPH_POLAR), 1);
    const GraphSeries* row = FindGraphSeries(page, "0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->values, (std::vector<double>{1.5, 2.5}));
    ASSERT_NE(page->graphSeries, nullptr);
    ASSERT_NE(page->graphSeries->xAxis, nullptr);
    EXPECT_EQ(page->graphSeries->xAxis->name, "angle");
    EXPECT_EQ(page->graphSeries->xAxis->quantity, 52);
    EXPECT_EQ(page->graphSeries->drawNames, (std::vector<std::string>{"0", "E_x"}));
    EXPECT_EQ(page->surfaceViewContent, 1);
    EXPECT_EQ(page->contourColouring, 1);
    FreeResultPage(page);

    bool made = false;
    const std::vector<std::string> rows = macros_.Run("graph.type bar\ngraph.draw E_x\n", &made);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "RUNTIME ERROR"), rows.end());
    const std::vector<std::string> bad = macros_.Run("graph.type pie\n", &made);
    ASSERT_FALSE(bad.empty());
    EXPECT_NE(bad.front().find("Error in file"), std::string::npos);
}

// A plot block of its own: an outer frame of `width` by 25 hundredths (cw 8,
// lh 16: 50 gives 400 by 400 px) with the spans 10 and 5 and the equal-scale
// switch, or a square box.
ResultPage* SpansPage(bool square, int width)
{
    ResultPage* page = CreateResultPage();
    page->cw = 8;
    page->lh = 16;
    page->plot.beginIndex = 0;
    AppendPlotMarker(page, 3, RE_PLOT_BEGIN);
    if (square)
        AppendPlotMarker(page, 3, RE_PLOT_SQUARE);
    page->plot.draw.kind = RE_PLOT_FRAME;
    page->plot.draw.shapeFlags = 0x500;
    AppendPlotShape(page, 3, 0, 0, width, 2500);
    AppendPlotMarker(page, 1, RE_PLOT_SPANS);
    page->Element(page->count - 1).xSpan = 10;
    page->Element(page->count - 1).ySpan = 5;
    AppendPlotMarker(page, 3, RE_PLOT_END);
    return page;
}

TEST(PlotBlock, EqualScalesAndSquareBoxesShrinkTheBoxAndCentreIt)
{
    AppRecordingPainter painter(8, 16);
    int slots[16] = {};
    for (bool square : {false, true}) {
        const int width = square ? 6000 : 5000; // 480 or 400 px
        ResultPage* page = SpansPage(square, width);
        PlotBlock block;
        block.x = 8;
        block.top = 0;
        LayoutPlotBlock(0, &painter, page, block, slots);
        EXPECT_EQ(block.boxWidth, 400);
        EXPECT_EQ(block.boxHeight, square ? 400 : 200);
        EXPECT_EQ(block.shiftX, square ? 40 : 0);
        EXPECT_EQ(block.shiftY, square ? 0 : 100);
        EXPECT_EQ(page->Element(0).x2, width); // the plot box of RE_PLOT_BEGIN
        FreeResultPage(page);
    }
}

} // namespace
