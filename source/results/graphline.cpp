// The x-y graph (closed curves through pairs of series, failure envelopes) and
// the line graph (series over an equally spaced x axis with up to two y axes).
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>

namespace {

constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kBlack = 0x000000;

// The quantity of one axis of the envelope: components from 3 up give 49, lower ones 21. Without a
// current envelope it is 21 as well.
int EnvelopeQuantity(int componentVar)
{
    Handle envelope = GetCurrentItem(IT_ENV);
    return envelope != nullptr && GetItemIntVar(envelope, componentVar) >= 3 ? 49 : 21;
}

} // namespace

// Takes the drawn series in pairs, x first and then y, and draws each pair as one closed curve.
// Ranges, axes, tick texts and plot area are settled in that order, because the mapping of points
// needs all of them. The number of legend rows comes from `legendstr`, not from the number of
// curves.
void DrawXyGraph(ResultPage* page, ResultElement& graph, AppPainter* painter)
{
    GraphPicture& picture = *graph.picture;
    const std::vector<GraphSeries*> series = DrawnGraphSeries(page);
    const GraphSeries* legendTexts = FindGraphSeries(page, "legendstr");
    const int n = legendTexts != nullptr ? static_cast<int>(legendTexts->texts.size()) : 0;

    double xMax = DBL_MAX, xMin = DBL_MAX, yMax = DBL_MAX, yMin = DBL_MAX;
    // Even positions hold x values and odd ones y values, so each axis gets a range over all the
    // curves.
    for (size_t i = 0; i < series.size(); ++i)
        if (i % 2 == 0)
            GraphSeriesRange(series[i], &xMax, &xMin);
        else
            GraphSeriesRange(series[i], &yMax, &yMin);
    graph.xQuantity = EnvelopeQuantity(VRE_XComponent);
    graph.yQuantity = EnvelopeQuantity(VRE_YComponent);
    // Axes of the same quantity get the same range if one range lies wholly inside the other: x
    // -100 .. 200 and y -50 .. 80 both become -100 .. 200. Ranges that merely overlap, such as
    // -100 .. 50 and 0 .. 80, stay as they are.
    if (graph.xQuantity == graph.yQuantity) {
        if (xMin < yMin && xMax > yMax && yMax != DBL_MAX)
            yMin = xMin, yMax = xMax;
        else if (yMin < xMin && yMax > xMax && xMax != DBL_MAX)
            xMin = yMin, xMax = yMax;
    }
    picture.x.quantity = graph.xQuantity;
    picture.y.quantity = graph.yQuantity;
    ScaleGraphAxis(picture.x, xMin, xMax, false);
    ScaleGraphAxis(picture.y, yMin, yMax, false);
    // Limits come before the tick texts, whose widths then set the left margin.
    ApplyGraphUserLimits(picture.x, graph.xMin, graph.xMax);
    ApplyGraphUserLimits(picture.y, graph.yMin, graph.yMax);
    MakeGraphTickTexts(picture.y, GetUnitFormat(picture.y.quantity), true);
    MakeGraphTickTexts(picture.x, "%g", true);

    const double W = picture.width, H = picture.height, u = picture.unit;
    const double T = 50 * u; // the top of the plot area
    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    const int widest = WidestText(painter, picture.y.tickTexts);
    const double L = widest + 10 * u;
    picture.plotLeft = L;
    picture.plotTop = T;
    picture.plotWidth = W - widest - 40 * u;
    // Leaves n + 4 text lines below the plot. The legend uses rows 3 to n + 2, so its last row
    // ends one line above the lower edge.
    picture.plotHeight = H - T - (n + 4) * lh;
    const double PW = picture.plotWidth, PH = picture.plotHeight;

    AddGraphOutline(picture, 0, 0, W, H, kGreen);
    for (int k = 0; k <= picture.y.intervals; ++k) {
        const double y = GraphMapY(picture, picture.y, GraphTickValue(picture.y, k));
        AddGraphShape(picture, GraphShape::LINE_STRIP, kBlue, {{L, y}, {L + PW, y}});
    }
    for (int k = 0; k <= picture.x.intervals; ++k) {
        const double x = GraphMapX(picture, picture.x, GraphTickValue(picture.x, k));
        AddGraphShape(picture, GraphShape::LINE_STRIP, kBlue, {{x, T}, {x, T + PH}});
    }
    for (int k = 0; k < n; ++k)
        AddGraphLegendBox(picture, L - 20 * u, T + PH + (3 + k) * lh, lh, GraphColourSequence(k),
                     GraphLegendText(legendTexts, k));

    for (size_t j = 0; 2 * j < series.size(); ++j) {
        const GraphSeries* xs = series[2 * j];
        // With an odd number of series the last x series has no partner, and `ys` is null for it.
        const GraphSeries* ys = 2 * j + 1 < series.size() ? series[2 * j + 1] : nullptr;
        std::vector<GraphPoint> curve;
        // The x series decides the number of points; y values are looked up by the same index.
        for (size_t i = 0; i < xs->values.size(); ++i)
            curve.push_back({GraphMapX(picture, picture.x, xs->values[i]),
                             GraphMapY(picture, picture.y, GraphSeriesValue(ys, static_cast<int>(i)))});
        if (curve.empty())
            continue;
        // Stored as a copy first, since the points are moved into the shape right after.
        picture.curves.push_back(curve);
        // The loop joins the last point to the first, so the series needn't repeat its starting
        // point. Curves from the tenth on are black.
        GraphShape& loop = AddGraphShape(picture, GraphShape::LINE_LOOP, j < 9 ? GraphColourSequence(static_cast<int>(j)) : kBlack,
                                         std::move(curve));
        loop.clipped = true;
    }

    for (int k = 0; k < n; ++k)
        AddGraphText(picture, L + 8 * u, T + PH + (3 + k) * lh, 0, GraphLegendText(legendTexts, k));
    DrawCentredGraphText(picture, painter, GetStringVar(VRG_PlotTitle), T, W);
    AddGraphText(picture, L / 2, T - 2.5 * lh, TA_HCENTER, GetStringVar(VRG_PlotYUnit));
    // Three quarters down the margin below the plot, raised by half a line to centre the text
    // there. With n = 2 and lh = 10 the margin is 60, and the text starts 45 - 5 = 40 below the
    // plot.
    AddGraphText(picture, L + PW, T + PH + 0.75 * (n + 4) * lh - lh / 2.0, TA_HCENTER, GetStringVar(VRG_PlotXUnit));
    AddGraphText(picture, L / 2, T - 1.5 * lh, TA_HCENTER, GetStringVar(VRG_PlotYLabel));
    AddGraphText(picture, W / 2, T + PH + 10 * u + lh, TA_HCENTER, GetStringVar(VRG_PlotXLabel));
    for (int k = 0; k <= picture.y.intervals; ++k)
        AddGraphText(picture, L - 5 * u, GraphMapY(picture, picture.y, GraphTickValue(picture.y, k)), TA_RIGHT | TA_VCENTER,
                     picture.y.tickTexts[static_cast<size_t>(k)].c_str());
    for (int k = 0; k <= picture.x.intervals; ++k)
        AddGraphText(picture, GraphMapX(picture, picture.x, GraphTickValue(picture.x, k)), T + PH + 10 * u, TA_HCENTER,
                     picture.x.tickTexts[static_cast<size_t>(k)].c_str());
    picture.drawn = true;
}

// Draws each series as one or more open lines against the left or the right y axis. The x series
// supplies the range and the ticks of the x axis, while the points are placed by their index
// alone. Both y axes must have their final limits before the tick texts are made, as the widths of
// these texts fix the plot area that GraphMapY works with.
void DrawLineGraph(ResultPage* page, ResultElement& graph, AppPainter* painter)
{
    GraphPicture& picture = *graph.picture;
    const std::vector<GraphSeries*> series = DrawnGraphSeries(page);
    const GraphSeries* xAxis = page->graphSeries ? page->graphSeries->xAxis : nullptr;

    double xMax = DBL_MAX, xMin = DBL_MAX;
    GraphSeriesRange(xAxis, &xMax, &xMin);
    // The first series decides the left quantity; a series of another quantity goes to the right
    // axis.
    const int leftQuantity = series.empty() ? 51 : series[0]->quantity;
    graph.yQuantity = leftQuantity;
    int rightQuantity = 0;
    int leftCount = 0, rightCount = 0;
    double lMax = DBL_MAX, lMin = DBL_MAX, rMax = DBL_MAX, rMin = DBL_MAX;
    // Remembers the side of each series, index for index with `series`, for the drawing loop
    // further down.
    std::vector<bool> onRight;
    for (const GraphSeries* s : series) {
        const bool right = s->quantity != leftQuantity;
        onRight.push_back(right);
        if (!right) {
            ++leftCount;
        } else if (rightQuantity == 0 || s->quantity == rightQuantity) {
            rightQuantity = s->quantity;
            ++rightCount;
        }
        if (right)
            GraphSeriesRange(s, &rMax, &rMin);
        else
            GraphSeriesRange(s, &lMax, &lMin);
    }
    picture.hasRight = rightQuantity != 0;
    // A range without a defined value is 0 .. 0: an axis of no intervals.
    for (double* limit : {&lMax, &lMin, &rMax, &rMin})
        if (*limit == DBL_MAX)
            *limit = 0.0;
    // Both ranges are stretched to include zero: 20 .. 50 becomes 0 .. 50. A range that is 0 .. 0
    // doesn't change.
    if (GetIntVar(VRG_ROI_ZeroScale) == 1) {
        lMin = std::min(lMin, 0.0), lMax = std::max(lMax, 0.0);
        rMin = std::min(rMin, 0.0), rMax = std::max(rMax, 0.0);
    }
    picture.y.quantity = leftQuantity;
    picture.right.quantity = rightQuantity;
    // With the same interval count on both sides the horizontal grid lines, drawn from the left
    // axis, also fit the right ticks. That needs two ranges other than 0 .. 0; otherwise the axes
    // are scaled one by one.
    if (picture.hasRight && !(lMin == 0.0 && lMax == 0.0) && !(rMin == 0.0 && rMax == 0.0)) {
        const int count = TwoAxisRange(&lMin, &lMax, &rMin, &rMax);
        picture.y.minimum = lMin, picture.y.maximum = lMax, picture.y.intervals = count;
        picture.right.minimum = rMin, picture.right.maximum = rMax, picture.right.intervals = count;
    } else {
        ScaleGraphAxis(picture.y, lMin, lMax, leftQuantity == 52);
        if (picture.hasRight)
            ScaleGraphAxis(picture.right, rMin, rMax, rightQuantity == 52);
    }
    // User limits: the left axis takes them, the right one moves by the same
    // share of its span.
    const double leftSpan = GraphAxisSpan(picture.y), rightSpan = picture.right.maximum - picture.right.minimum;
    if (GraphLimitGiven(graph.yMin)) {
        picture.right.minimum -= rightSpan / leftSpan * (picture.y.minimum - graph.yMin);
        picture.y.minimum = graph.yMin;
    }
    if (GraphLimitGiven(graph.yMax)) {
        // With left 0 .. 50, right 0 .. 10 and a user maximum of 100, the right maximum becomes 10
        // - 0.2 * (50 - 100) = 20, so both axes double.
        picture.right.maximum -= rightSpan / leftSpan * (picture.y.maximum - graph.yMax);
        picture.y.maximum = graph.yMax;
    }
    // The limits may have changed but not the interval count: 0 .. 100 in 5 intervals now has a
    // step of 20. An axis of no intervals gets a step of 0 instead of a division by zero.
    for (GraphAxis* axis : {&picture.y, &picture.right})
        axis->step = axis->intervals > 0 ? (axis->maximum - axis->minimum) / axis->intervals : 0.0;
    picture.x.quantity = xAxis != nullptr ? xAxis->quantity : 51;
    ScaleGraphAxis(picture.x, xMin, xMax, picture.x.quantity == 52);
    MakeGraphTickTexts(picture.x, "%g", false);
    MakeGraphTickTexts(picture.y, "%.3g", true);
    if (picture.hasRight)
        MakeGraphTickTexts(picture.right, "%.3g", true);

    const double W = picture.width, H = picture.height, u = picture.unit;
    const double T = 40 * u; // the top of the plot area
    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    const int wl = WidestText(painter, picture.y.tickTexts);
    const int wr = picture.hasRight ? WidestText(painter, picture.right.tickTexts) : 0;
    const int m = std::max(leftCount, rightCount);
    const double L = wl + 16 * u;
    picture.plotLeft = L;
    picture.plotTop = T;
    // The 32 units are four gaps of 8, one on either side of the left tick texts and of the right
    // ones.
    picture.plotWidth = W - wl - wr - 32 * u;
    // The right legend starts three lines below the plot, so with m rows it ends exactly at the
    // lower edge. The left one starts a line higher.
    picture.plotHeight = H - T - (m + 3) * lh;
    const double PW = picture.plotWidth, PH = picture.plotHeight;

    AddGraphOutline(picture, 0, 0, W, H, kGreen);
    for (int k = 0; k <= picture.y.intervals; ++k) {
        const double y = GraphMapY(picture, picture.y, GraphTickValue(picture.y, k));
        AddGraphShape(picture, GraphShape::LINE_STRIP, kGreen, {{L, y}, {L + PW, y}});
    }
    for (int k = 0; k <= picture.x.intervals; ++k) {
        const double x = GraphMapX(picture, picture.x, GraphTickValue(picture.x, k));
        AddGraphShape(picture, GraphShape::LINE_STRIP, kGreen, {{x, T}, {x, T + PH}});
    }
    // Added after the grid, so the blue frame lies over the ends of the green lines.
    AddGraphOutline(picture, L, T, PW, PH, kBlue);

    // Each side counts its own legend rows, while the colour follows the position among all
    // series.
    int leftBox = 0, rightBox = 0;
    for (size_t i = 0; i < series.size(); ++i) {
        const uint32_t colour = GraphColourSequence(static_cast<int>(i));
        const char* name = series[i]->name.c_str();
        if (!onRight[i]) {
            const double top = T + PH + 2 * lh + leftBox++ * lh;
            AddGraphLegendBox(picture, L - 20 * u, top, lh, colour, name);
            AddGraphText(picture, L + 8 * u, top, 0, name);
        } else {
            const double top = T + PH + 3 * lh + rightBox++ * lh;
            AddGraphLegendBox(picture, L + PW, top, lh, colour, name);
            AddGraphText(picture, L + PW - 8 * u, top, TA_RIGHT, name);
        }
        // The curve: equally spaced points, broken at every undefined value.
        const GraphAxis& axis = onRight[i] ? picture.right : picture.y;
        const size_t count = series[i]->values.size();
        std::vector<GraphPoint> piece;
        // Closes the current piece of the curve, if it has points, as a line of its own. The
        // points are copied to `picture.curves` before they are moved into the shape, and `clear`
        // puts the moved-from vector back into a known empty state for the next piece.
        auto endPiece = [&]() {
            if (!piece.empty()) {
                picture.curves.push_back(piece);
                AddGraphShape(picture, GraphShape::LINE_STRIP, colour, std::move(piece)).clipped = true;
                piece.clear();
            }
        };
        for (size_t p = 0; p < count; ++p) {
            const double value = series[i]->values[p];
            // DBL_MAX marks an undefined value. The values 1, 2, undefined, 4 give a piece of two
            // points and a piece of one; the gap keeps its width, because x is computed from the
            // index.
            if (value == DBL_MAX) {
                endPiece();
                continue;
            }
            // Five points on a width of 400 stand at 0, 100, 200, 300 and 400 from the left edge.
            // A single point is put on that edge, as count - 1 would be zero.
            const double x = count > 1 ? L + PW * static_cast<double>(p) / static_cast<double>(count - 1) : L;
            piece.push_back({x, GraphMapY(picture, axis, value)});
        }
        // The last piece isn't followed by an undefined value, so it has to be closed here.
        endPiece();
    }

    DrawCentredGraphText(picture, painter, GetStringVar(VRG_PlotTitle), T, W);
    for (int k = 0; k <= picture.x.intervals; ++k)
        AddGraphText(picture, GraphMapX(picture, picture.x, GraphTickValue(picture.x, k)), T + PH + 8 * u, TA_HCENTER,
                     picture.x.tickTexts[static_cast<size_t>(k)].c_str());
    AddGraphText(picture, L + PW, T + PH + 30 * u, TA_RIGHT, GetStringVar(VRG_PlotXUnit));
    AddGraphText(picture, L + PW / 2, T + PH + 30 * u, TA_HCENTER, GetStringVar(VRG_PlotXLabel));
    for (int k = picture.y.intervals; k >= 0; --k)
        AddGraphText(picture, L - 8 * u, GraphMapY(picture, picture.y, GraphTickValue(picture.y, k)), TA_RIGHT | TA_VCENTER,
                     picture.y.tickTexts[static_cast<size_t>(k)].c_str());
    if (picture.hasRight)
        for (int k = picture.right.intervals; k >= 0; --k)
            AddGraphText(picture, L + PW + 8 * u, GraphMapY(picture, picture.right, GraphTickValue(picture.right, k)),
                         TA_VCENTER, picture.right.tickTexts[static_cast<size_t>(k)].c_str());
    AddGraphText(picture, L / 2, 20 * u - lh, TA_HCENTER, GetUnitLabel(leftQuantity));
    // Centred over the right tick texts, which start 8 units beyond the plot and are up to `wr`
    // wide.
    if (picture.hasRight)
        AddGraphText(picture, L + PW + 8 * u + wr / 2.0, 20 * u - lh, TA_HCENTER, GetUnitLabel(rightQuantity));
    // Set at the very end, after all shapes and texts have been added.
    picture.drawn = true;
}
