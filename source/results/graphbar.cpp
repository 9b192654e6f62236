// The bar graph: the page's numeric series as groups of vertical bars, one
// group per value index, with a left y axis for the series of the first
// quantity and a right one for a second quantity.
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>

namespace {

// Colours are written 0xBBGGRR; green looks the same in either byte order.
constexpr uint32_t kGreen = 0x00FF00;

} // namespace

// Works in a fixed order: the value ranges give the axes, the axes their tick texts, the widths of
// those texts the plot area, and GraphMapY needs both axis and plot area before a shape can be
// placed. Without drawable series on the page it returns and leaves `picture.drawn` as it was.
void DrawBarGraph(ResultPage* page, ResultElement& graph, AppPainter* painter)
{
    GraphPicture& picture = *graph.picture;
    if (!page->graphSeries)
        return;
    const GraphSeries* groupNames = FindGraphSeries(page, "groupname");
    std::vector<GraphSeries*> bars;
    for (GraphSeries* series : DrawnGraphSeries(page))
        if (!series->isText && series->shape == 0)
            bars.push_back(series);
    const int N = static_cast<int>(page->graphSeries->drawNames.size());
    // The number of groups, taken from the last bar series.
    const int g = bars.empty() ? 0 : static_cast<int>(bars.back()->values.size());

    // The first bar series decides the left quantity; series of a different quantity go to the
    // right axis.
    const int leftQuantity = bars.empty() ? 51 : bars[0]->quantity;
    graph.yQuantity = leftQuantity;
    int rightQuantity = 0, leftCount = 0, rightCount = 0;
    // DBL_MAX stands for "no value yet" in all four limits. Those still unset after the loop
    // become 0 below, giving a range of 0 .. 0.
    double lMax = DBL_MAX, lMin = DBL_MAX, rMax = DBL_MAX, rMin = DBL_MAX;
    std::vector<bool> onRight;
    for (const GraphSeries* series : bars) {
        const bool right = series->quantity != leftQuantity;
        onRight.push_back(right);
        if (right) {
            rightQuantity = series->quantity;
            ++rightCount;
            GraphSeriesRange(series, &rMax, &rMin);
        } else {
            ++leftCount;
            GraphSeriesRange(series, &lMax, &lMin);
        }
    }
    picture.hasRight = rightQuantity != 0;
    for (double* limit : {&lMax, &lMin, &rMax, &rMin})
        if (*limit == DBL_MAX)
            *limit = 0.0;
    // Stretches both ranges to include zero: 3 .. 8 becomes 0 .. 8, and -5 .. -2 becomes -5 .. 0.
    if (GetIntVar(VRG_ROB_ZeroScale) == 1) {
        lMin = std::min(lMin, 0.0), lMax = std::max(lMax, 0.0);
        rMin = std::min(rMin, 0.0), rMax = std::max(rMax, 0.0);
    }
    picture.y.quantity = leftQuantity;
    picture.right.quantity = rightQuantity;
    // Two real ranges get one common interval count, so the grid lines drawn for the left axis
    // also meet the ticks of the right one. If either range is 0 .. 0 the axes are scaled
    // separately.
    if (picture.hasRight && !(lMin == 0.0 && lMax == 0.0) && !(rMin == 0.0 && rMax == 0.0)) {
        const int count = TwoAxisRange(&lMin, &lMax, &rMin, &rMax);
        picture.y.minimum = lMin, picture.y.maximum = lMax, picture.y.intervals = count;
        picture.right.minimum = rMin, picture.right.maximum = rMax, picture.right.intervals = count;
    } else {
        ScaleGraphAxis(picture.y, lMin, lMax, leftQuantity == 52);
        if (picture.hasRight)
            ScaleGraphAxis(picture.right, rMin, rMax, rightQuantity == 52);
    }
    // Both spans are taken before a limit is changed, so that the lower and the upper user limit
    // use the same ratio.
    const double leftSpan = GraphAxisSpan(picture.y), rightSpan = picture.right.maximum - picture.right.minimum;
    if (GraphLimitGiven(graph.yMin)) {
        // Keeps the two axes aligned. With left 0 .. 10, right 0 .. 100 and a user minimum of 5,
        // the right minimum becomes 0 - 10 * (0 - 5) = 50.
        picture.right.minimum -= rightSpan / leftSpan * (picture.y.minimum - graph.yMin);
        picture.y.minimum = graph.yMin;
    }
    if (GraphLimitGiven(graph.yMax)) {
        picture.right.maximum -= rightSpan / leftSpan * (picture.y.maximum - graph.yMax);
        picture.y.maximum = graph.yMax;
    }
    // The interval count stays while the limits may have moved, so the step has to follow: 5 .. 10
    // in 5 intervals gives 1. It must be done before the tick texts are made.
    for (GraphAxis* axis : {&picture.y, &picture.right})
        axis->step = axis->intervals > 0 ? (axis->maximum - axis->minimum) / axis->intervals : 0.0;
    MakeGraphTickTexts(picture.y, "%g", true);
    if (picture.hasRight)
        MakeGraphTickTexts(picture.right, "%g", true);

    const double W = picture.width, H = picture.height, u = picture.unit;
    const double T = 40 * u; // the top of the plot area
    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    const int wl = WidestText(painter, picture.y.tickTexts);
    const int wr = picture.hasRight ? WidestText(painter, picture.right.tickTexts) : 0;
    // Left and right legends stand side by side, so the longer one decides how many rows to
    // reserve below the plot.
    const int m = std::max(leftCount, rightCount);
    const double L = wl + 10 * u;
    picture.plotLeft = L;
    picture.plotTop = T;
    picture.plotWidth = W - 20 * u - wl - wr;
    picture.plotHeight = H - T - (m + 2) * lh;
    const double PW = picture.plotWidth, PH = picture.plotHeight;
    // The width of one bar. A group takes N + 1 slots, the first left blank as a gap: with N = 3,
    // g = 4 and PW = 320 a bar is 20 wide and a group 80. Without groups it is 0, which avoids
    // dividing by zero.
    const double s = g > 0 ? PW / ((N + 1) * g) : 0.0;

    AddGraphOutline(picture, 0, 0, W, H, kGreen);
    AddGraphOutline(picture, L, T, PW, PH, kGreen);
    for (int k = 0; k <= picture.y.intervals; ++k) {
        const double y = GraphMapY(picture, picture.y, GraphTickValue(picture.y, k));
        AddGraphShape(picture, GraphShape::LINE_STRIP, kGreen, {{L, y}, {L + PW, y}});
    }

    // Rows are counted per side, while the colour follows the position among all bars, so left and
    // right series don't restart the colours.
    int leftBox = 0, rightBox = 0;
    for (size_t j = 0; j < bars.size(); ++j) {
        const uint32_t colour = GraphColourSequence(static_cast<int>(j));
        const char* name = bars[j]->name.c_str();
        const double top = T + PH + 20 * u + (onRight[j] ? rightBox++ : leftBox++) * lh;
        if (!onRight[j]) {
            AddGraphLegendBox(picture, L - 20 * u, top, lh, colour, name);
            AddGraphText(picture, L + 8 * u, top, 0, name);
        } else {
            AddGraphLegendBox(picture, L + PW, top, lh, colour, name);
            AddGraphText(picture, L + PW - 8 * u, top, TA_RIGHT, name);
        }
        const GraphAxis& axis = onRight[j] ? picture.right : picture.y;
        // Bars grow from the zero of their own axis, so negative values hang below it.
        const double zero = GraphMapY(picture, axis, 0.0);
        for (int i = 0; i < g; ++i) {
            // With the numbers above, bar j = 0 of group i = 1 starts at L + 20 * (4 + 0 + 1) = L
            // + 100.
            const double left = L + s * ((N + 1) * i + static_cast<int>(j) + 1);
            const double height = GraphMapY(picture, axis, GraphSeriesValue(bars[j], i));
            GraphShape& bar = AddGraphShape(picture, GraphShape::FILL_POLYGON, colour,
                                            {{left, zero}, {left + s, zero}, {left + s, height}, {left, height}});
            // User limits can put zero or the value outside the plot area.
            bar.clipped = true;
        }
    }

    DrawCentredGraphText(picture, painter, GetStringVar(VRG_PlotTitle), T, W);
    // The name is centred on the whole group width, blank slot included.
    for (int i = 0; i < g; ++i)
        AddGraphText(picture, L + (i + 0.5) * (N + 1) * s, T + PH + lh / 2.0, TA_HCENTER,
                     GraphLegendText(groupNames, i));
    for (int k = 0; k <= picture.y.intervals; ++k)
        AddGraphText(picture, L - 6 * u, GraphMapY(picture, picture.y, GraphTickValue(picture.y, k)),
                     TA_RIGHT | TA_VCENTER, picture.y.tickTexts[static_cast<size_t>(k)].c_str());
    if (picture.hasRight)
        for (int k = 0; k <= picture.right.intervals; ++k)
            AddGraphText(picture, L + PW + 5 * u, GraphMapY(picture, picture.right, GraphTickValue(picture.right, k)),
                         TA_VCENTER, picture.right.tickTexts[static_cast<size_t>(k)].c_str());
    AddGraphText(picture, L / 2, 20 * u, TA_HCENTER | TA_VCENTER, GetUnitLabel(leftQuantity));
    if (picture.hasRight)
        AddGraphText(picture, L + PW + (W - L - PW) / 2, 20 * u, TA_VCENTER, GetUnitLabel(rightQuantity));
    picture.drawn = true;
}
