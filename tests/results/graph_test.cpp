// Graphs of result pages: the contour colour scales, and the geometry each
// graph drawer records (plot area from the measured tick texts, axes, curves,
// legend boxes, bands) when the page is laid out with the recording painter.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store_fixture.h"
#include "support/messages.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Red goes into the lowest byte and blue into the third: Rgb(0, 176, 248) is 0xF8B000. Nothing is
// masked, so a component above 255 would spill into the next one.
constexpr uint32_t Rgb(int red, int green, int blue)
{
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

TEST(ContourColours, NineBandsRunBlueToRedOrBackAndUndefinedIsWhite)
{
    const uint32_t upwards[9] = {Rgb(0, 0, 248),   Rgb(0, 176, 248), Rgb(0, 248, 248),
                                 Rgb(0, 248, 176), Rgb(0, 248, 0),   Rgb(176, 248, 0),
                                 Rgb(248, 248, 0), Rgb(248, 176, 0), Rgb(248, 0, 0)};
    // Over the range 0 .. 9 each band is one unit wide, and k + 0.5 is its middle. With a first
    // argument of 0 the order is reversed: 0.5 gives upwards[8], red.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(ContourColourBand(1, k + 0.5, 0.0, 9.0), upwards[k]) << k;
        EXPECT_EQ(ContourColourBand(0, k + 0.5, 0.0, 9.0), upwards[8 - k]) << k;
    }
    EXPECT_EQ(ContourColourBand(1, 1.0, 0.0, 9.0), upwards[0]); // d = 1 is still the first band
    // Only DBL_MAX, the mark of an undefined value, is painted white. A NaN is not treated as
    // undefined and ends in the first band.
    EXPECT_EQ(ContourColourBand(1, DBL_MAX, 0.0, 9.0), Rgb(255, 255, 255));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ContourColourBand(1, nan, 0.0, 9.0), Rgb(0, 0, 248));
    EXPECT_EQ(ContourColourBand(1, 2.0, 2.0, 2.0), Rgb(0, 0, 248)); // one value: 0 / 0
    // Here the division is 1 / 0, which is infinite and ends in the last band, unlike the 0 / 0
    // above.
    EXPECT_EQ(ContourColourBand(1, 3.0, 2.0, 2.0), upwards[8]);
}

TEST(ContourColours, TheHueScaleRunsFromRedToMagentaAndFallsBackWithoutARange)
{
    // The components are scaled by 255 and cut off, not rounded: 0.95 * 255 = 242.25 gives 242,
    // 0.05 * 255 = 12.75 gives 12, and 0.5 * 255 = 127.5 gives 127 in the next case.
    EXPECT_EQ(ContourColourHue(0.0, 0.0, 1.0), Rgb(242, 12, 12));
    // h = 330: chroma 0.9, x = 0.45, (c, 0, x) + 0.05.
    EXPECT_EQ(ContourColourHue(1.0, 0.0, 1.0), Rgb(242, 12, 127));
    // h = 120: pure green, (x, c, 0) with x = 0.
    EXPECT_EQ(ContourColourHue(120.0 / 330.0, 0.0, 1.0), Rgb(12, 242, 12));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With minimum equal to maximum there is nothing to divide by, so the value no longer matters
    // and the fallback is blue.
    for (double value : {0.0, 1.0, nan})
        EXPECT_EQ(ContourColourHue(value, 5.0, 5.0), Rgb(0, 0, 248)) << value;
    EXPECT_EQ(ContourColourHue(nan, 0.0, 1.0), Rgb(0, 0, 248));
}

// A page from CreateResultPage has to go back through FreeResultPage, which the default deleter of
// unique_ptr would not call.
struct PageDeleter {
    void operator()(ResultPage* page) const { FreeResultPage(page); }
};
using PagePtr = std::unique_ptr<ResultPage, PageDeleter>;

constexpr int cw = 8;  // the recording painter's character width
constexpr int lh = 16; // and line spacing

class GraphDrawing : public StoreTest {
protected:
    // A numeric series of the name, quantity and values; drawn when `draw`.
    GraphSeries* Series(const char* name, int quantity, std::vector<double> values, bool draw = true)
    {
        // The page keeps the series and the tests never free it. The returned pointer serves to
        // set it as the x axis.
        GraphSeries* series = AddGraphSeries(SK_DBL_TBL, page.get());
        SetGraphSeriesName(series, name);
        series->quantity = quantity;
        series->values = std::move(values);
        if (draw)
            AddGraphDrawName(page.get(), name);
        return series;
    }

    // Lays the page out on the screen and returns the picture of its graph
    // element `index`.
    const GraphPicture& LayOut(int index = 0)
    {
        LayoutResultPage(&painter, page.get(), 1);
        const ResultElement& graph = page->Element(index);
        // A gtest ASSERT cannot be used in a function that returns a value, so a missing picture
        // is recorded as a failure and an empty static one is returned to keep the reference
        // valid. The usual result refers into the page, so a number needed after another layout
        // should be copied first.
        EXPECT_NE(graph.picture, nullptr);
        static const GraphPicture none;
        return graph.picture != nullptr ? *graph.picture : none;
    }

    PagePtr page{CreateResultPage()};
    AppRecordingPainter painter{cw, lh};
};

// One small distance checks both coordinates of a point at once.
double Distance(const GraphPoint& a, double x, double y)
{
    return std::hypot(a.x - x, a.y - y);
}

TEST_F(GraphDrawing, ALineGraphMeasuresItsTicksAndBreaksItsCurveAtAnUndefinedValue)
{
    // The list must exist before xAxis can be set through it, and it is replaced before any series
    // is added.
    page->graphSeries.reset(new GraphSeriesList);
    GraphSeries* angle = Series("angle", 52, {0.0, 30.0, 60.0, 90.0}, false);
    page->graphSeries->xAxis = angle;
    // The undefined third value splits the curve into a piece of two points and a piece of one.
    Series("s1", 51, {1.0, 2.0, DBL_MAX, 4.0});
    AddResultGraph(page.get(), RE_GRAPH_LINE, 0);
    const GraphPicture& picture = LayOut();
    ASSERT_TRUE(picture.drawn);
    EXPECT_EQ(picture.x.intervals, 9); // the angle axis 0 .. 90 in steps of 10
    EXPECT_DOUBLE_EQ(picture.x.step, 10.0);
    EXPECT_EQ(picture.x.tickTexts.front(), "0");
    EXPECT_EQ(picture.x.tickTexts.back(), "90");
    EXPECT_DOUBLE_EQ(picture.y.minimum, 0.0); // 1 .. 4 is more than 3 times as far from 0 as wide
    EXPECT_DOUBLE_EQ(picture.y.maximum, 4.0);
    EXPECT_EQ(picture.y.intervals, 4);
    EXPECT_EQ(picture.y.tickTexts, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_FALSE(picture.hasRight);
    // One character of tick text: L = 8 + 16, PW = 400 - 8 - 32, PH = 400 - 40 - 4 lh.
    EXPECT_DOUBLE_EQ(picture.plotLeft, 24.0);
    EXPECT_DOUBLE_EQ(picture.plotWidth, 360.0);
    // With lh = 16 this is 400 - 40 - 64 = 296, so the bottom of the plot lies at 40 + 296 = 336;
    // y grows downwards.
    EXPECT_DOUBLE_EQ(picture.plotHeight, 400.0 - 40.0 - 4 * lh);
    const double bottom = 40.0 + picture.plotHeight;
    ASSERT_EQ(picture.curves.size(), 2u);
    ASSERT_EQ(picture.curves[0].size(), 2u);
    // The value 1 on the axis 0 .. 4 lies a quarter of the height above the bottom: 336 - 74 =
    // 262.
    EXPECT_LT(Distance(picture.curves[0][0], 24.0, bottom - picture.plotHeight / 4), 1e-9);
    // The angle 30 of 90 lies a third of the way across, 120 of 360, and the value 2 at half
    // height, 336 - 148 = 188.
    EXPECT_LT(Distance(picture.curves[0][1], 24.0 + 120.0, bottom - picture.plotHeight / 2), 1e-9);
    ASSERT_EQ(picture.curves[1].size(), 1u);
    // The last point has both maxima, the angle 90 and the value 4, and so falls on the top right
    // corner of the plot, 24 + 360 = 384 and 40.
    EXPECT_LT(Distance(picture.curves[1][0], 384.0, 40.0), 1e-9);
    ASSERT_EQ(picture.legend.size(), 1u);
    EXPECT_DOUBLE_EQ(picture.legend[0].left, 4.0);
    EXPECT_DOUBLE_EQ(picture.legend[0].top, bottom + 2 * lh);
    EXPECT_EQ(picture.legend[0].text, "s1");
    // The element takes the quantity of the drawn series, not the 52 of the angle on the x axis.
    EXPECT_EQ(page->Element(0).yQuantity, 51);
}

TEST_F(GraphDrawing, ASecondQuantityTakesTheRightAxisWithTheSameIntervals)
{
    page->graphSeries.reset(new GraphSeriesList);
    page->graphSeries->xAxis = Series("x", 51, {0.0, 1.0, 2.0}, false);
    Series("left", 51, {-1.0, 2.0, 3.0});
    // Quantity 15 differs from the 51 of the first curve, and this is what calls for a second
    // axis.
    Series("right", 15, {10.0, -20.0, 40.0});
    AddResultGraph(page.get(), RE_GRAPH_LINE, 0);
    const GraphPicture& picture = LayOut();
    ASSERT_TRUE(picture.hasRight);
    EXPECT_EQ(picture.y.intervals, picture.right.intervals);
    // Zero lies on the same tick line of both axes.
    const double leftZero = -picture.y.minimum / (picture.y.maximum - picture.y.minimum);
    // Each fraction tells how far up its axis zero lies; an axis of -1 .. 3 would give 1 / 4.
    // Equal fractions together with equal interval counts let both axes share their tick lines.
    const double rightZero = -picture.right.minimum / (picture.right.maximum - picture.right.minimum);
    EXPECT_NEAR(leftZero, rightZero, 1e-12);
    ASSERT_EQ(picture.legend.size(), 2u);
    // The entry of the right axis starts at the right edge of the plot, which tells it apart from
    // the entries on the left.
    EXPECT_DOUBLE_EQ(picture.legend[1].left, picture.plotLeft + picture.plotWidth);
}

TEST_F(GraphDrawing, AnXyGraphTakesTheWiderRangeOnBothAxesAndClosesItsCurve)
{
    // The series named "0" supplies the x values and "1" the y values of the same points, here the
    // corners of a rectangle 2 wide and 4 high.
    Series("0", 51, {-1.0, 1.0, 1.0, -1.0});
    Series("1", 51, {-2.0, -2.0, 2.0, 2.0});
    AddResultGraph(page.get(), RE_GRAPH_XY, 0);
    const GraphPicture& picture = LayOut();
    ASSERT_TRUE(picture.drawn);
    EXPECT_DOUBLE_EQ(picture.x.minimum, -2.0); // the y range holds the x range: both -2 .. 2
    EXPECT_DOUBLE_EQ(picture.x.maximum, 2.0);
    EXPECT_EQ(picture.x.intervals, 4);
    EXPECT_EQ(picture.y.intervals, 4);
    // The left margin follows the longest y tick text. If that is "-2", L = 2 * 8 + 10 = 26 and
    // the plot is 400 - 16 - 40 = 344 wide.
    size_t widest = 0;
    for (const std::string& text : picture.y.tickTexts)
        widest = std::max(widest, text.size());
    const double L = cw * static_cast<double>(widest) + 10;
    EXPECT_DOUBLE_EQ(picture.plotLeft, L);
    EXPECT_DOUBLE_EQ(picture.plotWidth, 400 - cw * static_cast<double>(widest) - 40);
    EXPECT_DOUBLE_EQ(picture.plotHeight, 400 - 50 - 4 * lh);
    ASSERT_EQ(picture.curves.size(), 1u);
    ASSERT_EQ(picture.curves[0].size(), 4u);
    // x = -1 on the axis -2 .. 2 lies a quarter of the way across, and y = -2 on the bottom line,
    // 50 + 286 = 336.
    EXPECT_LT(Distance(picture.curves[0][0], L + picture.plotWidth / 4, 50 + picture.plotHeight), 1e-9);
    // The curve holds only its four points. It is closed by the kind of shape, a loop that joins
    // the last point to the first, and not by a repeated point.
    bool loop = false;
    for (const GraphShape& shape : picture.shapes)
        loop = loop || (shape.kind == GraphShape::LINE_LOOP && shape.clipped);
    EXPECT_TRUE(loop);
}

TEST_F(GraphDrawing, AnXyGraphOfLegendTextsAloneHasAxesOfNoIntervals)
{
    // A text series supplies legend lines but no numbers, so there is no range to divide into
    // ticks, and the graph still counts as drawn.
    GraphSeries* legend = AddGraphSeries(SK_STR_TBL, page.get());
    SetGraphSeriesName(legend, "legendstr");
    SetGraphSeriesText(legend, 0, "first ply failure");
    AddGraphDrawName(page.get(), "legendstr");
    AddResultGraph(page.get(), RE_GRAPH_XY, 0);
    const GraphPicture& picture = LayOut();
    ASSERT_TRUE(picture.drawn);
    EXPECT_EQ(picture.x.intervals, 0);
    EXPECT_EQ(picture.y.intervals, 0);
    EXPECT_TRUE(picture.curves.empty());
    ASSERT_EQ(picture.legend.size(), 1u);
    EXPECT_EQ(picture.legend[0].text, "first ply failure");
    for (const std::string& tick : picture.x.tickTexts)
        EXPECT_EQ(tick, "0");
}

TEST_F(GraphDrawing, LayerBandsFollowTheLayerCountOrThePlyThicknesses)
{
    // None of these series is put on the list of drawn names; the layer graph finds them by their
    // fixed names.
    Series("layertop", 51, {1.0, -1.0, 2.0, 0.0}, false);
    Series("layerbottom", 51, {1.0, -1.0, 2.0, 0.0}, false);
    Series("thickness", 32, {1e-3, 3e-3}, false);
    Series("angle", 52, {0.0, 90.0}, false);
    AddResultGraph(page.get(), RE_GRAPH_LAYER, 2);
    // The setting is given here although it may be the default, so that the result does not depend
    // on it.
    SetIntVar(VRG_ROA_PlyScale, 0);
    const GraphPicture& equal = LayOut();
    ASSERT_TRUE(equal.drawn);
    EXPECT_DOUBLE_EQ(equal.x.minimum, -1.0);
    EXPECT_DOUBLE_EQ(equal.x.maximum, 2.0);
    EXPECT_EQ(equal.x.intervals, 3);
    // Widest number and angle "2" + "90": 3 characters, + 30.
    EXPECT_DOUBLE_EQ(equal.plotLeft, 3 * cw + 30);
    // 300 - 82 - 64 = 154. Two equal bands are 77 high each and end at 117 and 194.
    EXPECT_DOUBLE_EQ(equal.plotHeight, 300 - 82 - 4 * lh);
    ASSERT_EQ(equal.bands.size(), 2u);
    // Copied, because the second layout works on the same page and the checks after it still need
    // this height.
    const double PH = equal.plotHeight;
    EXPECT_DOUBLE_EQ(equal.bands[0].second, 40 + PH / 2);
    EXPECT_DOUBLE_EQ(equal.bands[1].second, 40 + PH);

    // Only the setting changes; the next layout reads it again without the graph being added anew.
    SetIntVar(VRG_ROA_PlyScale, 1);
    const GraphPicture& scaled = LayOut();
    ASSERT_EQ(scaled.bands.size(), 2u);
    // The first ply is 1e-3 of a total of 4e-3, a quarter: 40 + 154 / 4 = 78.5. The next band
    // starts exactly there, so no gap is left between them.
    EXPECT_DOUBLE_EQ(scaled.bands[0].second, 40 + PH / 4);
    EXPECT_DOUBLE_EQ(scaled.bands[1].first, 40 + PH / 4);
    EXPECT_DOUBLE_EQ(scaled.bands[1].second, 40 + PH);
}

TEST_F(GraphDrawing, LayerValuesAllEqualDrawNoGraph)
{
    Series("layertop", 51, {0.0, 0.0}, false);
    Series("layerbottom", 51, {0.0, 0.0}, false);
    Series("thickness", 32, {1e-3, 1e-3}, false);
    AddResultGraph(page.get(), RE_GRAPH_LAYER, 2);
    // All values are 0, so the range has no width and no scale can be formed. The element still
    // gets a picture, with drawn left false.
    SetIntVar(VRG_ROA_ZeroScale, 1);
    EXPECT_FALSE(LayOut().drawn);
}

TEST_F(GraphDrawing, BarsStandInSlotsWithAnEmptySlotBeforeAndAfterEachGroup)
{
    Series("a", 51, {1.0, 2.0});
    Series("b", 51, {3.0, -1.0});
    Series("c", 51, {2.0, 1.0});
    AddResultGraph(page.get(), RE_GRAPH_BAR, 0);
    const GraphPicture& picture = LayOut();
    ASSERT_TRUE(picture.drawn);
    // Each group takes one slot per name and one more for the gap, so 4 * 2 = 8 slots fill the
    // plot.
    const double s = picture.plotWidth / 8.0; // (3 names + 1) slots times 2 groups
    // Clipped filled polygons are the bars; the filter leaves out filled shapes that are not
    // clipped to the plot. Three names in two groups make 6.
    std::vector<const GraphShape*> bars;
    for (const GraphShape& shape : picture.shapes)
        if (shape.kind == GraphShape::FILL_POLYGON && shape.clipped)
            bars.push_back(&shape);
    ASSERT_EQ(bars.size(), 6u);
    // The bars are stored name by name, so bars[2 * name + group] stands in slot 4 * group + name
    // + 1, counted from 0. For a in group 1 that is slot 5, for b in group 0 slot 2.
    EXPECT_DOUBLE_EQ(bars[0]->points[0].x, picture.plotLeft + s);     // a, group 0
    EXPECT_DOUBLE_EQ(bars[1]->points[0].x, picture.plotLeft + 5 * s); // a, group 1
    EXPECT_DOUBLE_EQ(bars[2]->points[0].x, picture.plotLeft + 2 * s); // b, group 0
    // b's negative value in group 1 reaches below the zero line.
    EXPECT_GT(bars[3]->points[2].y, bars[3]->points[0].y);
    EXPECT_EQ(picture.legend.size(), 3u);
    EXPECT_DOUBLE_EQ(picture.plotHeight, 300 - 40 - 5 * lh);
}

TEST_F(GraphDrawing, APolarGraphOfEqualValuesHasARadiusAxisAndDrawsEachCurveTwice)
{
    page->graphSeries.reset(new GraphSeriesList);
    page->graphSeries->xAxis = Series("angle", 52, {0.0, 45.0, 90.0}, false);
    Series("E", 42, {3.0, 3.0, 3.0});
    AddResultGraph(page.get(), RE_GRAPH_POLAR, 0);
    const GraphPicture& picture = LayOut();
    ASSERT_TRUE(picture.drawn);
    // Three equal values have no spread of their own, so the axis starts at 0 and runs on to 4,
    // which keeps the radius 3 inside the circle.
    EXPECT_DOUBLE_EQ(picture.y.minimum, 0.0);
    EXPECT_DOUBLE_EQ(picture.y.maximum, 4.0);
    // D = 400 - 128 = 272, which puts the centre at 64 + 136 = 200 from the top.
    const double D = 400.0 - 8 * lh;
    EXPECT_DOUBLE_EQ(picture.plotWidth, D);
    const double cx = picture.plotLeft + D / 2, cy = 4 * lh + D / 2;
    // One series gives two curves, one from each pass around the circle. Every point lies at 3 / 4
    // of the outer radius, 136 * 3 / 4 = 102.
    ASSERT_EQ(picture.curves.size(), 2u);
    for (const auto& curve : picture.curves)
        for (const GraphPoint& point : curve)
            EXPECT_NEAR(Distance(point, cx, cy), D / 2 * 3.0 / 4.0, 1e-9);
    // 0 degrees lies to the left in the first pass and to the right in the
    // second; 90 degrees straight down and straight up.
    EXPECT_NEAR(picture.curves[0][0].y, cy, 1e-9);
    EXPECT_LT(picture.curves[0][0].x, cx);
    EXPECT_GT(picture.curves[1][0].x, cx);
    EXPECT_NEAR(picture.curves[0][2].x, cx, 1e-9);
    EXPECT_GT(picture.curves[0][2].y, cy);
}

TEST_F(GraphDrawing, APolarCurveBreaksAtAnUndefinedRadius)
{
    page->graphSeries.reset(new GraphSeriesList);
    page->graphSeries->xAxis = Series("angle", 52, {0.0, 30.0, 60.0, 90.0}, false);
    Series("E", 51, {1.0, DBL_MAX, 2.0, 3.0});
    AddResultGraph(page.get(), RE_GRAPH_POLAR, 0);
    const GraphPicture& picture = LayOut();
    // The undefined second radius leaves the pieces {1} and {2, 3}. The pieces of the first pass
    // come first, so curves[0] and curves[1] belong to it.
    ASSERT_EQ(picture.curves.size(), 4u); // two pieces in each pass
    EXPECT_EQ(picture.curves[0].size(), 1u);
    EXPECT_EQ(picture.curves[1].size(), 2u);
}

TEST_F(GraphDrawing, ASurfaceWithoutItsSeriesIsReportedOncePerPage)
{
    // The recorder has to exist before the first layout, or a message sent too early would go
    // unnoticed.
    MessageRecorder messages;
    AddResultGraph(page.get(), RE_GRAPH_SURFACE, 0);
    LayOut();
    EXPECT_TRUE(MessageRecorder::Lines().empty()); // not from a layout that a paint may run
    // Layout only keeps the error; this call sends it. The second layout and second report check
    // that laying out again does not make the error new.
    ReportResultGraphErrors(page.get());
    LayoutResultPage(&painter, page.get(), 1);
    ReportResultGraphErrors(page.get());
    ASSERT_EQ(MessageRecorder::Lines().size(), 1u);
    EXPECT_NE(MessageRecorder::Lines()[0].find("Surface graph error: no surface defined."), std::string::npos);
    EXPECT_FALSE(page->Element(0).picture->drawn);
    painter.operations.clear();
    // A large visible area lets the paint reach the graph, so the unchanged count shows that
    // painting sends no message either.
    page->visibleWidth = page->visibleHeight = 1000;
    PaintResultPage(page.get(), &painter, 1);
    EXPECT_EQ(MessageRecorder::Lines().size(), 1u);
}

TEST_F(GraphDrawing, ASurfacePaintsItsCellsInBandColours)
{
    GraphSeries* surface = AddGraphTableSeries(page.get());
    SetGraphSeriesName(surface, "surface");
    GraphSeries* contour = AddGraphTableSeries(page.get());
    SetGraphSeriesName(contour, "contour");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The surface table gives the heights and the contour table the colours. The contour
            // values r + c run from 0 to 4, which are the end ticks expected below.
            SetGraphTableValue(surface, r, c, 0.1 * r * c);
            SetGraphTableValue(contour, r, c, r + c);
        }
    AddResultGraph(page.get(), RE_GRAPH_SURFACE, 0);
    page->deformationScale = 10;
    const GraphPicture& picture = LayOut();
    ASSERT_TRUE(picture.drawn);
    // Nine colour bands have ten limits, listed from the maximum down to the minimum.
    EXPECT_EQ(picture.y.tickTexts.size(), 10u);
    EXPECT_EQ(picture.y.tickTexts.front(), "4");
    EXPECT_EQ(picture.y.tickTexts.back(), "0");
    int cells = 0;
    for (const GraphShape& shape : picture.shapes)
        cells += shape.kind == GraphShape::FILL_POLYGON && shape.clipped ? 1 : 0;
    // A grid of 3 x 3 points has 2 x 2 cells. The colour legend also consists of filled shapes,
    // but these are not clipped.
    EXPECT_EQ(cells, 4);
}

// A 3 x 3 grid of surface and contour values for the plate views.
void PlateGrid(ResultPage* page)
{
    GraphSeries* surface = AddGraphTableSeries(page);
    SetGraphSeriesName(surface, "surface");
    GraphSeries* contour = AddGraphTableSeries(page);
    SetGraphSeriesName(contour, "contour");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            SetGraphTableValue(surface, r, c, 0.0);
            // The contour varies so that cells coloured by it would show up as coloured in the
            // counts; with one value they would all be the same blue as the plain mesh.
            SetGraphTableValue(contour, r, c, r + c);
        }
    AddResultGraph(page, RE_GRAPH_SURFACE, 0);
}

struct ShapeCounts {
    int meshCells = 0, translucent = 0, opaqueBlack = 0, coloured = 0, strips = 0, loops = 0;
};

// Each clipped polygon is counted once, by the first test that fits: blue counts as mesh at any
// opacity, and black counts as opaque only after the translucent ones are taken out. The mesh blue
// is also the lowest contour band, so a contour cell of that band would count as mesh. Strips are
// counted whether clipped or not, loops only when clipped.
ShapeCounts CountShapes(const GraphPicture& picture)
{
    ShapeCounts n;
    for (const GraphShape& shape : picture.shapes) {
        if (shape.kind == GraphShape::LINE_STRIP)
            ++n.strips;
        if (shape.kind == GraphShape::LINE_LOOP && shape.clipped)
            ++n.loops;
        if (shape.kind != GraphShape::FILL_POLYGON || !shape.clipped) // the colour legend is not clipped
            continue;
        if (shape.colour == Rgb(0, 0, 248))
            ++n.meshCells;
        else if (shape.opacity < 1.0)
            ++n.translucent;
        else if (shape.colour == Rgb(0, 0, 0))
            ++n.opaqueBlack;
        else
            ++n.coloured;
    }
    return n;
}

TEST_F(GraphDrawing, TheLoadsViewShowsTheMeshAndEveryLoadOfThePlateLoad)
{
    PlateGrid(page.get());
    page->surfaceViewContent = 1;
    Handle load = CreateStoreItem(IT_PLATELOAD);
    // The view takes its loads from the current item of this type, so the new item must be made
    // current before the layout.
    SetCurrentItem(load);
    // A point load, a line load along x and a corner pressure.
    SetItemIntVar(VRTL_Type, 1 | 2 | 8, load);
    SetItemDoubleTblVar(0, 100.0, VRTL_aP, load);
    SetItemDoubleTblVar(0, 0.5, VRTL_axp, load);
    SetItemDoubleTblVar(0, 0.5, VRTL_ayp, load);
    // The first pair names its type, and the plain braces after it take the same type. The value
    // comes before the variable in the setter.
    for (const auto& [var, value] : {std::pair{VRTL_qxA, 1.0}, {VRTL_qxB, 2.0}, {VRTL_yq, 0.5}, {VRTL_p00, 1.0},
                                     {VRTL_pa0, 2.0}, {VRTL_p0b, 3.0}, {VRTL_pab, 4.0}})
        SetItemDoubleVar(value, var, load);
    const ShapeCounts n = CountShapes(LayOut());
    EXPECT_EQ(n.meshCells, 4);    // the flat mesh, not coloured by the contour
    EXPECT_EQ(n.coloured, 0);
    EXPECT_EQ(n.translucent, 3);  // the line load's wedge (two faces) and the pressure surface
    EXPECT_EQ(n.opaqueBlack, 5);  // the heads of the point load and the four corner arrows
    EXPECT_EQ(n.strips, 5 + 3);   // their shafts and the axis triad
    // The amounts stay stored and only the type bits are cleared, which shows that the bits alone
    // decide what is drawn. The strips are not compared, since the axis triad remains.
    SetItemIntVar(VRTL_Type, 0, load);
    const ShapeCounts none = CountShapes(LayOut());
    EXPECT_EQ(none.meshCells, 4);
    EXPECT_EQ(none.translucent + none.opaqueBlack, 0);
}

TEST_F(GraphDrawing, TheStiffenerViewStandsAWallOnEachStiffenerLine)
{
    PlateGrid(page.get());
    page->surfaceViewContent = 2;
    Handle plate = CreateStoreItem(IT_PLATE);
    SetCurrentItem(plate);
    // Two stiffeners 0.05 m and 0.15 m across a 0.2 m plate.
    for (const auto& [var, value] : {std::pair{VRT_n_s, 2.0}, {VRT_b, 0.2}, {VRT_b_el, 0.05}, {VRT_b_s, 0.1}})
        SetItemDoubleVar(value, var, plate);
    const GraphPicture& picture = LayOut();
    const ShapeCounts n = CountShapes(picture);
    EXPECT_EQ(n.meshCells, 0);
    // The grid has two steps along a stiffener, so two stiffeners give four faces, each with an
    // outline; the plate's own outline makes the fifth loop.
    EXPECT_EQ(n.coloured, 2 * 2); // one wall face per grid step along each stiffener
    EXPECT_EQ(n.loops, 2 * 2 + 1); // their outlines and the plate's
    // The number of stiffeners is stored as a double, and 0 leaves no walls.
    SetItemDoubleVar(0.0, VRT_n_s, plate);
    EXPECT_EQ(CountShapes(LayOut()).coloured, 0);
}

} // namespace
