// Plots of a result page: the 1-2-5 axis ranges, the palettes, a line plot
// built by a macro and laid out with the recording painter, the equal-scale
// and square plot blocks, and the CSV form of the plot's data.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "macro/macro_support.h"
#include "support/messages.h"
#include "support/scratch.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// Tests plotting in three layers. The axis and palette functions come first: they are plain calls
// that overwrite the limits they are given, so the tables hold input and expected output side by
// side. Next, small macros run through a fixture into a result page, whose elements are picked out
// by kind and compared in unit coordinates, in pixels after layout, as painted text or as CSV.
// Last, a plot block built by hand goes straight to the block layout. A page obtained from a macro
// run or built by hand belongs to the test, which frees it after its last look at the elements.
struct AxisCase {
    double lower, upper;
    double niceLower, niceUpper, step;
    int intervals;
};

TEST(PlotAxis, NiceRangesFollowTheOneTwoFiveSeries)
{
    // The columns are the given limits, the expected limits, the step and the interval count. The
    // count is the new width over the step: -0.37 .. 1.2 widens to -0.5 .. 1.5, and 2.0 / 0.5
    // gives 4. The fourth case mirrors the third, so negative ranges pull their upper limit to 0
    // in the same way.
    const AxisCase cases[] = {
        {0.0, 0.0, 0.0, 1.0, 0.2, 5},     // hi := lo + 1, m = 2
        {10.0, 30.0, 10.0, 30.0, 5.0, 4}, // ratio exactly 3 keeps the range
        {3.0, 10.0, 0.0, 10.0, 2.0, 5},   // ratio 5 takes the lower limit to 0
        {-10.0, -3.0, -10.0, 0.0, 2.0, 5},
        {-0.37, 1.2, -0.5, 1.5, 0.5, 4},
    };
    for (const AxisCase& c : cases) {
        // The limits are in-out arguments, so the call works on copies and the table keeps the
        // input for the failure message. The step starts at 0, which no case expects.
        double lower = c.lower, upper = c.upper, step = 0.0;
        EXPECT_EQ(NiceAxisRange(&lower, &upper, &step), c.intervals) << c.lower << " .. " << c.upper;
        EXPECT_DOUBLE_EQ(lower, c.niceLower);
        EXPECT_DOUBLE_EQ(upper, c.niceUpper);
        EXPECT_DOUBLE_EQ(step, c.step);
    }
}

TEST(PlotAxis, AngleRangesStayWithinAQuarterTurnEitherSide)
{
    // The limits move outward to a multiple of the step: -12 .. 33 with step 5 becomes -15 .. 35,
    // and 50 / 5 gives 10 intervals. Limits that already lie on a multiple stay, as 0 .. 45 does.
    const AxisCase cases[] = {
        {-95.0, 95.0, -90.0, 90.0, 30.0, 6}, // -100 clamped to -90: the step 20 becomes 30
        {0.0, 90.0, 0.0, 90.0, 10.0, 9},
        {0.0, 45.0, 0.0, 45.0, 5.0, 9},
        {45.0, 0.0, 0.0, 45.0, 5.0, 9},       // reversed limits
        {-12.0, 33.0, -15.0, 35.0, 5.0, 10},
    };
    for (const AxisCase& c : cases) {
        double lower = c.lower, upper = c.upper, step = 0.0;
        EXPECT_EQ(AngleAxisRange(&lower, &upper, &step), c.intervals) << c.lower << " .. " << c.upper;
        EXPECT_DOUBLE_EQ(lower, c.niceLower);
        EXPECT_DOUBLE_EQ(upper, c.niceUpper);
        EXPECT_DOUBLE_EQ(step, c.step);
    }
    // One angle: a range around it with at least one interval.
    for (double angle : {30.0, -90.0, 0.0, 89.5}) {
        // Equal limits have no width to divide, so the function has to open the range itself. At
        // -90 there is no room below and at 89.5 little above, which is why the angles near the
        // ends are tried too.
        double lower = angle, upper = angle, step = 0.0;
        const int intervals = AngleAxisRange(&lower, &upper, &step);
        EXPECT_GE(intervals, 1) << angle;
        EXPECT_TRUE(std::isfinite(lower) && std::isfinite(upper) && step > 0.0) << angle;
        EXPECT_LE(lower, angle);
        EXPECT_GE(upper, std::min(angle, 90.0));
    }
    // Limits that are not numbers give no axis, for angles and for any axis.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The last pair is finite at both ends, but its width 2e308 exceeds the largest double (about
    // 1.8e308) and becomes infinite. Checking the limits alone would let it through.
    const double bad[][2] = {{nan, 10.0}, {0.0, nan}, {-inf, inf}, {0.0, inf}, {-1e308, 1e308}};
    for (const auto& limits : bad)
        for (auto range : {AngleAxisRange, NiceAxisRange}) {
            // The step starts at 1 so that the check for 0 proves that a refused range writes the
            // step as well as returning 0 intervals.
            double lower = limits[0], upper = limits[1], step = 1.0;
            EXPECT_EQ(range(&lower, &upper, &step), 0) << limits[0] << " .. " << limits[1];
            EXPECT_EQ(step, 0.0);
        }
}

// The result is strictly larger in magnitude than the input: 1 goes to 2, not to 1. The exponent
// is the power of ten of the input, not of the result, so 7 gives 10 with exponent 0 and 150 gives
// 200 with exponent 2.
TEST(PlotAxis, NiceStepsAreTheNextOneTwoFiveNumberWithTheSign)
{
    struct {
        double x, nice;
        int exponent;
    } const cases[] = {
        {3.0, 5.0, 0}, {-0.03, -0.05, -2}, {1.0, 2.0, 0}, {7.0, 10.0, 0}, {150.0, 200.0, 2}, {0.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so an exponent left unwritten shows up, also for the input 0.
        int exponent = 99;
        EXPECT_DOUBLE_EQ(NiceStep(c.x, &exponent), c.nice) << c.x;
        EXPECT_EQ(exponent, c.exponent) << c.x;
    }
}

// The interval count is fixed by the caller and the step grows until the data fit. A zero index of
// -1 leaves the place of 0 open; otherwise it is the tick of 0 counted from the top. With 5
// intervals, index 3 and step 5 the range runs from -(5 - 3) * 5 = -10 to 3 * 5 = 15.
TEST(PlotAxis, FittedRangesHaveTheirIntervalCountAndTheirZeroTick)
{
    struct {
        double lower, upper;
        int intervals, zeroIndex;
        double fittedLower, fittedUpper;
    } const cases[] = {
        {12.0, 13.0, 4, -1, 12.0, 14.0},  // step 0.25 -> 0.5
        {1.9, 4.1, 2, -1, 0.0, 10.0},     // step 2 falls short: it grows to 5
        {3.0, 3.0, 4, -1, 0.0, 4.0},      // no width: from 0
        {-7.0, -1.0, 4, 0, -8.0, 0.0},    // 0 on top
        {1.0, 7.0, 4, 4, 0.0, 8.0},       // 0 at the bottom
        {-3.0, 9.0, 5, 3, -10.0, 15.0},   // steps 5 above and 2 below: 5
        {0.0, 7.0, 5, 2, -15.0, 10.0},    // shifted 0 .. 10 misses 7: step 2 -> 5
    };
    for (const auto& c : cases) {
        double lower = c.lower, upper = c.upper;
        EXPECT_EQ(FitAxisRange(&lower, &upper, c.intervals, c.zeroIndex), c.intervals);
        EXPECT_DOUBLE_EQ(lower, c.fittedLower) << c.lower << " .. " << c.upper << " z " << c.zeroIndex;
        EXPECT_DOUBLE_EQ(upper, c.fittedUpper) << c.lower << " .. " << c.upper << " z " << c.zeroIndex;
    }
}

// With data on both sides of 0, the two axes must have 0 at the same height, or one zero line
// could not serve both. In the second case that is two steps up on either side: -4 + 2 * 2 = 0 and
// -10 + 2 * 5 = 0. The widened ranges named there split alike around 0, 2 to 8 and 7.5 to 30, both
// 1 to 4.
TEST(PlotAxis, TwoAxesShareTheirIntervalCountAndTheirZeroLine)
{
    struct {
        double left[2], right[2];
        int intervals;
        double leftAxis[2], rightAxis[2];
    } const cases[] = {
        // Both of one sign: 4 intervals each.
        {{12.0, 18.0}, {20.0, 30.0}, 4, {12.0, 20.0}, {20.0, 40.0}},
        // Widened to -2 .. 8 and -7.5 .. 30; 8 intervals with 0 on tick 2
        // (steps 2 and 5) score 37.5/40 * 10/16, the best of counts 4 to 10.
        {{-2.0, 6.0}, {0.0, 30.0}, 8, {-4.0, 12.0}, {-10.0, 30.0}},
    };
    for (const auto& c : cases) {
        double leftLower = c.left[0], leftUpper = c.left[1], rightLower = c.right[0], rightUpper = c.right[1];
        EXPECT_EQ(TwoAxisRange(&leftLower, &leftUpper, &rightLower, &rightUpper), c.intervals);
        EXPECT_DOUBLE_EQ(leftLower, c.leftAxis[0]);
        EXPECT_DOUBLE_EQ(leftUpper, c.leftAxis[1]);
        EXPECT_DOUBLE_EQ(rightLower, c.rightAxis[0]);
        EXPECT_DOUBLE_EQ(rightUpper, c.rightAxis[1]);
    }
}

// Reduction subtracts one less than the palette size, so a wrapped index lands on 1 or above and
// the colour at index 0 is not used again. The two palettes start differently: 0x40B030 is at
// index 0 of the first and at index 1 of the second.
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

// Each test gets a fresh fixture and with it its own macro folder. Run hands back the page itself,
// which the caller must free; macros_.Run is the other way in and gives the rows as text.
class PlotMacroTest : public ::testing::Test {
protected:
    ResultPage* Run(const std::string& body)
    {
        // The file name is the same for every call, so one test can run several macros in turn.
        macros_.Put("p.kmf", body);
        return ExecuteMacro(0, nullptr);
    }
    MacroFolder macros_;
};

// The page must not be null, so the tests assert that before they count.
int CountKind(const ResultPage* page, int kind)
{
    int count = 0;
    for (int i = 0; i < page->count; ++i)
        count += page->Element(i).kind == kind ? 1 : 0;
    return count;
}

// Follows one plot through its stages: the macro leaves unit coordinates in the elements, the
// layout turns them into pixels, and painting issues the drawing calls. The order matters, because
// the pixel fields checked here are read after LayoutResultPage.
TEST_F(PlotMacroTest, ALinePlotGivesCurvesTicksAndLegendInsideItsBlock)
{
    ResultPage* page = Run(LinePlotMacro);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CountKind(page, RE_PLOT_BEGIN), 1);
    EXPECT_EQ(CountKind(page, RE_PLOT_END), 1);
    // The gap cuts the first curve into a piece of two points and a lone
    // point (no polyline); the second curve is whole.
    ASSERT_EQ(CountKind(page, RE_PLOT_POLYLINE), 2);
    // Both curves together run from 5 to 30, yet the axis starts at 0. Its minimum and span are
    // what the unit points below are scaled with.
    EXPECT_DOUBLE_EQ(page->plot.yMin, 0.0);
    EXPECT_DOUBLE_EQ(page->plot.ySpan, 30.0);

    std::vector<std::string> texts;
    const ResultElement* curve = nullptr;
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind == RE_PLOT_TEXT)
            texts.push_back(element.text);
        // Keeps the first polyline, which is the two-point piece of the first curve before the
        // gap. The pointer refers into the page and must not be used after the page is freed.
        if (element.kind == RE_PLOT_POLYLINE && curve == nullptr)
            curve = &element;
    }
    for (const char* expected : {"Modulus", "Step", "0", "10", "30", "stiff", "soft"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    ASSERT_NE(curve, nullptr);
    // Unit points are x, y pairs in ten-thousandths of the plot box, with y counted down from the
    // top and fractions cut off. The value 10 of 30 lies at 1 - 1/3, hence 6666, and x 1 of 3
    // gives 3333.
    EXPECT_EQ(curve->colour, 0x40B030);
    // (0, 10) and (1, 20) on x 0 .. 3 and y 0 .. 30.
    EXPECT_EQ(curve->unitPoints, (std::vector<int>{0, 6666, 3333, 3333}));

    AppRecordingPainter painter(8, 16);
    LayoutResultPage(&painter, page, 1);
    int boxX = 0, boxY = 0, boxRight = 0, boxBottom = 0, after = 0;
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& element = page->Element(i);
        // The page can hold other frames, so the plot box is recognised by this flag bit as well
        // as by its kind.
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
    // The product is formed before the division, since 6666 / 10000 alone would be 0 in integers.
    // Here 6666 * 320 / 10000 gives 213 px below the top of the box.
    EXPECT_EQ(curve->pxPoints[1], boxY + 6666 * (20 * 16) / 10000);
    // The text that follows must start more than one 16 px line below the box, so that it stays
    // clear of what is written under the axis.
    EXPECT_GT(after, boxBottom + 16);
    EXPECT_GE(page->contentWidth, boxRight);

    // The visible area is made as large as the content, so that the title at the top and the
    // closing text at the bottom both lie inside the view being painted.
    page->visibleWidth = page->contentWidth;
    page->visibleHeight = page->contentHeight;
    PaintResultPage(page, &painter, 1);
    // Joins the operations into one string, so that the search does not depend on which operation
    // carries the text or how it is written.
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

// Returns pointers into the page in element order. They own nothing and must not be used after
// FreeResultPage.
std::vector<const ResultElement*> ElementsOfKind(const ResultPage* page, int kind)
{
    std::vector<const ResultElement*> elements;
    for (int i = 0; i < page->count; ++i)
        if (page->Element(i).kind == kind)
            elements.push_back(&page->Element(i));
    return elements;
}

// Compares whole texts, so a label that merely contains the wanted words does not count, and text
// outside the plot is not looked at.
bool HasPlotText(const ResultPage* page, const std::string& text)
{
    for (const ResultElement* element : ElementsOfKind(page, RE_PLOT_TEXT))
        if (element->text == text)
            return true;
    return false;
}

// x 0 .. 3; E_x 0, 10, 30, 30 and, with `second`, a row of a Poisson ratio.
std::string SlopeMacro(bool second)
{
    // The first literal is wrapped in a std::string because the conditional yields a plain
    // pointer, and two character pointers cannot be added.
    return std::string("( 1 0 0 sto ) ( 0 0 1 sto ) ( 1 0 2 sto ) ( 2 0 3 sto ) ( 3 0 4 sto )\n"
                       "( 463 1 0 sto ) ( 0 1 1 sto ) ( 10 1 2 sto ) ( 30 1 3 sto ) ( 30 1 4 sto )\n") +
           (second ? "( 400 2 0 sto ) ( 0.1 2 1 sto ) ( 0.2 2 2 sto ) ( 0.3 2 3 sto ) ( 0.3 2 4 sto )\n" : "") +
           "plot.start\n( \"Ex\" 0 legendtext )\n"
           "plot.type \"line\"\nplot.xlabel \"Step\"\nplot.xunit \"mm\"\nplot.legend\nplot.end\n";
}

// The switch for slopes is a variable of the general item, so the store must exist and hold that
// item before the macro runs. The same setting stays on for both runs; the difference in outcome
// comes from the macro alone.
TEST_F(PlotMacroTest, DifferentiatedCurvesTakeTheRightAxisWithTheirSlopes)
{
    ASSERT_EQ(InitStore(), 0);
    ASSERT_NE(CreateStoreItem(IT_CASE), nullptr);
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options == nullptr)
        options = CreateStoreItem(IT_GENERAL);
    SetItemIntVar(VRG_ROI_Different, 1, options);
    ResultPage* page = Run(SlopeMacro(false));
    ASSERT_NE(page, nullptr);
    const std::vector<const ResultElement*> curves = ElementsOfKind(page, RE_PLOT_POLYLINE);
    // One polyline is the curve itself and the other its slopes, in that order.
    ASSERT_EQ(curves.size(), 2u);
    // Slopes 10, 20 and 0 at x 1, 2, 3 (the first from a value 0); the
    // shared axes 0 .. 35 with 7 intervals of 5 fit 0 .. 30 and 0 .. 20 best.
    EXPECT_DOUBLE_EQ(page->plot.yMinRight, 0.0);
    EXPECT_DOUBLE_EQ(page->plot.ySpanRight, 35.0);
    EXPECT_DOUBLE_EQ(page->plot.ySpan, 35.0);
    // Each slope stands at the right end of its interval, so four values give three points. On the
    // axis 0 .. 35 the slope 10 lies at 1 - 10/35, which is 7142, the slope 20 at 4285, and the
    // slope 0 at the bottom, 10000.
    EXPECT_EQ(curves[1]->unitPoints, (std::vector<int>{3333, 7142, 6666, 4285, 10000, 10000}));
    EXPECT_NE(curves[1]->colour, curves[0]->colour);
    EXPECT_TRUE(HasPlotText(page, "d(Ex)/d(Step)"));
    EXPECT_TRUE(HasPlotText(page, std::string(GetUnitLabel(42)) + "/mm"));
    FreeResultPage(page);

    // Two quantities: no slopes, a warning, the second quantity on the right.
    MessageRecorder recorder;
    page = Run(SlopeMacro(true));
    // The store is freed before the first assertion that could leave the test, so that it does not
    // stay behind for the next one. The page is still read afterwards.
    FreeStore();
    ASSERT_NE(page, nullptr);
    // Two polylines again, but now they are the two data rows. The count is the same as with
    // slopes, so the missing slope label has to tell the cases apart.
    EXPECT_EQ(ElementsOfKind(page, RE_PLOT_POLYLINE).size(), 2u);
    EXPECT_FALSE(HasPlotText(page, "d(Ex)/d(Step)"));
    const std::vector<std::string>& lines = MessageRecorder::Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(GetTxiText(TXI_GEN_DIFFERENTIATE_IGNORED)) != std::string::npos;
    }));
    // The ratios reach 0.3, so a right axis made for them spans at most 1, far below the 30 of the
    // first quantity.
    EXPECT_LE(page->plot.ySpanRight, 1.0);
    FreeResultPage(page);
}

TEST_F(PlotMacroTest, OnlyTheFirstCurveIsGreenAndTheSixthTakesTheSecondColour)
{
    std::string macro = "( 1 0 0 sto ) ( 0 0 1 sto ) ( 1 0 2 sto )\n";
    // Row n runs from the value n at x 0 to 1 at x 1, which gives seven separate curves with two
    // points each.
    for (int row = 1; row <= 7; ++row)
        macro += "( 463 " + std::to_string(row) + " 0 sto ) ( " + std::to_string(row) + " " + std::to_string(row) +
                 " 1 sto ) ( 1 " + std::to_string(row) + " 2 sto )\n";
    ResultPage* page = Run(macro + "plot.start\nplot.type \"line\"\nplot.end\n");
    ASSERT_NE(page, nullptr);
    std::vector<int> colours;
    for (const ResultElement* curve : ElementsOfKind(page, RE_PLOT_POLYLINE))
        colours.push_back(curve->colour);
    // The elements keep the order of the rows. The seventh curve is 0x0000FF like the sixth,
    // whereas PlotPaletteColour5(6) gives 0x000000, so the curve number does not go into that
    // function unchanged.
    EXPECT_EQ(colours, (std::vector<int>{0x40B030, 0x0000FF, 0x000000, 0x909090, 0xFF00FF, 0x0000FF, 0x0000FF}));
    FreeResultPage(page);
}

// A failure while the macro runs still makes a page, with the error as one of its rows. That is
// why `made` is expected to be true and the rows are searched.
TEST_F(PlotMacroTest, APlotWithoutDataOrTypeFails)
{
    bool made = false;
    const std::vector<std::string> rows = macros_.Run("plot.start\nplot.type \"line\"\nplot.end\n", &made);
    ASSERT_TRUE(made);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "RUNTIME ERROR"), rows.end());
    // An x row without any curve row counts as no data, just like an empty table.
    const std::vector<std::string> headerOnly =
        macros_.Run("( 1 0 0 sto ) ( 0 0 1 sto )\nplot.start\nplot.type \"line\"\nplot.end\n", &made);
    EXPECT_NE(std::find(headerOnly.begin(), headerOnly.end(), "RUNTIME ERROR"), headerOnly.end());
    macros_.Run("plot.start\nplot.end\n", &made);
    EXPECT_TRUE(made);
    // A plot word outside plot.start and plot.end is reported as an error in the file, in the
    // first row. The row must be known to exist before front() is used.
    const std::vector<std::string> outside = macros_.Run("plot.grid\n", &made);
    ASSERT_FALSE(outside.empty());
    EXPECT_NE(outside.front().find("Error in file"), std::string::npos);
}

// Every cell ends with a semicolon, the last one too. Three columns, x and two curves, therefore
// give three semicolons, and the header starts with one because the x column has no name.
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
    // Asserted step by step, because the checks below read through both pointers.
    ASSERT_NE(page->graphSeries->xAxis, nullptr);
    EXPECT_EQ(page->graphSeries->xAxis->name, "angle");
    EXPECT_EQ(page->graphSeries->xAxis->quantity, 52);
    EXPECT_EQ(page->graphSeries->drawNames, (std::vector<std::string>{"0", "E_x"}));
    EXPECT_EQ(page->surfaceViewContent, 1);
    EXPECT_EQ(page->contourColouring, 1);
    FreeResultPage(page);

    bool made = false;
    // The two bad macros fail at different stages: "bar" is accepted as a word and ends in a
    // runtime error, while "pie" is refused as an error in the file.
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
    // The page is still empty, so the begin marker appended next gets index 0.
    page->plot.beginIndex = 0;
    AppendPlotMarker(page, 3, RE_PLOT_BEGIN);
    if (square)
        AppendPlotMarker(page, 3, RE_PLOT_SQUARE);
    // Kind and flags are set first, because the call that appends the shape does not carry them.
    page->plot.draw.kind = RE_PLOT_FRAME;
    page->plot.draw.shapeFlags = 0x500;
    AppendPlotShape(page, 3, 0, 0, width, 2500);
    AppendPlotMarker(page, 1, RE_PLOT_SPANS);
    // The marker call takes no spans, so they are written into the element it has just put at the
    // end.
    page->Element(page->count - 1).xSpan = 10;
    page->Element(page->count - 1).ySpan = 5;
    AppendPlotMarker(page, 3, RE_PLOT_END);
    return page;
}

// Equal scales take the smaller number of pixels per unit: 400 / 10 = 40 against 400 / 5 = 80, so
// the height becomes 5 * 40 = 200 and the rest is split into a shift of 100. The square box takes
// the shorter side, 400 of 480, and shifts by 40. The square page carries the spans as well, and
// there the square form decides.
TEST(PlotBlock, EqualScalesAndSquareBoxesShrinkTheBoxAndCentreIt)
{
    AppRecordingPainter painter(8, 16);
    int slots[16] = {};
    for (bool square : {false, true}) {
        const int width = square ? 6000 : 5000; // 480 or 400 px
        ResultPage* page = SpansPage(square, width);
        PlotBlock block;
        // The shifts are counted from the block's own place: with x at 8 the first case still
        // expects a horizontal shift of 0.
        block.x = 8;
        block.top = 0;
        LayoutPlotBlock(0, &painter, page, block, slots);
        EXPECT_EQ(block.boxWidth, 400);
        EXPECT_EQ(block.boxHeight, square ? 400 : 200);
        EXPECT_EQ(block.shiftX, square ? 40 : 0);
        EXPECT_EQ(block.shiftY, square ? 0 : 100);
        // The stored width stays in hundredths and is not shrunk; the fitted size is found in the
        // block alone.
        EXPECT_EQ(page->Element(0).x2, width); // the plot box of RE_PLOT_BEGIN
        FreeResultPage(page);
    }
}

} // namespace
