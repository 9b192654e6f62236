// The layer graph: through-the-thickness distributions of a laminate, one band
// per layer from the top down, each quantity a translucent area between the
// zero line and the line from its value at the layer's top to the bottom.
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>

namespace {

// Colours are written 0xBBGGRR, as the blue and red entries of the table below show.
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlack = 0x000000;
// The area colours of the first three quantities: green, blue, red.
constexpr uint32_t kQuantityColours[3] = {0x00FF00, 0xFF0000, 0x0000FF};

// Whether the ply of the name (among the plies under the current parent) is
// a core: physical kinds 1, 2 and 6.
bool IsCoreLayer(const char* plyName)
{
    // A name without a matching ply counts as no core, so its layer keeps its real thickness.
    Handle ply = FindItemByTypeName(IT_PLY, plyName);
    if (ply == nullptr)
        return false;
    const int physical = GetItemIntVar(ply, VRP_Physical);
    return physical == 1 || physical == 2 || physical == 6;
}

} // namespace

// `thickness` gives the number of layers, and `layertop` and `layerbottom` hold the values to
// draw. If one of these is missing, or no value is defined, it returns before anything is added
// and `picture.drawn` is left as it was.
void DrawLayerGraph(ResultPage* page, ResultElement& graph, AppPainter* painter)
{
    GraphPicture& picture = *graph.picture;
    const GraphSeries* tops = FindGraphSeries(page, "layertop");
    const GraphSeries* bottoms = FindGraphSeries(page, "layerbottom");
    const GraphSeries* thickness = FindGraphSeries(page, "thickness");
    const GraphSeries* angles = FindGraphSeries(page, "angle");
    const GraphSeries* plies = FindGraphSeries(page, "ply");
    const GraphSeries* legendTexts = FindGraphSeries(page, "legendstr");
    const int n = thickness != nullptr ? static_cast<int>(thickness->values.size()) : 0;
    if (tops == nullptr || bottoms == nullptr || n == 0)
        return;
    // The number of quantities per layer. Values are stored layer by layer, so quantity i of layer
    // k is at k * m + i: with 3 layers and 6 values m is 2, and the second quantity of the second
    // layer has index 3.
    const int m = static_cast<int>(tops->values.size()) / n;
    graph.yQuantity = tops->quantity;

    // Top and bottom values share one range, as they are drawn along the same horizontal axis.
    // DBL_MAX means that no value has been found yet.
    double maximum = DBL_MAX, minimum = DBL_MAX;
    GraphSeriesRange(tops, &maximum, &minimum);
    GraphSeriesRange(bottoms, &maximum, &minimum);
    if (maximum == DBL_MAX)
        return;
    // Done before the test for equal values: a constant 5 becomes 0 .. 5 and is still drawn, while
    // all zeros stay without a graph.
    if (GetIntVar(VRG_ROA_ZeroScale) == 1)
        minimum = std::min(minimum, 0.0), maximum = std::max(maximum, 0.0);
    if (minimum == maximum)
        return; // all values equal: no graph
    GraphAxis& axis = picture.x;
    axis.quantity = tops->quantity;
    ScaleGraphAxis(axis, minimum, maximum, axis.quantity == 52);
    // User limits have to be in place before the tick texts are made and the values mapped.
    ApplyGraphUserLimits(axis, graph.xMin, graph.xMax);
    MakeGraphTickTexts(axis, "%g", true);

    // The band heights: thicknesses, a core (when ignored) as thick as the
    // layer above it.
    const bool ignoreCore = GetIntVar(VRG_ROA_IgnoreCore) == 1;
    std::vector<double> bandThickness(static_cast<size_t>(n));
    double total = 0.0;
    for (int k = 0; k < n; ++k) {
        double t = thickness->values[static_cast<size_t>(k)];
        // Reads the band above, not its measured thickness, so several cores in a row all take the
        // last value before them. Thicknesses 1, 20, 1 with a core in the middle become 1, 1, 1
        // with a total of 3. A core at the very top gets 0.
        if (ignoreCore && IsCoreLayer(GraphSeriesText(plies, k)))
            t = k > 0 ? bandThickness[static_cast<size_t>(k - 1)] : 0.0;
        bandThickness[static_cast<size_t>(k)] = t;
        total += t;
    }

    const double W = picture.width, H = picture.height, u = picture.unit;
    const double T = 40 * u; // the top of the plot area
    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    std::vector<std::string> numbers, angleTexts;
    // The widest number and angle pair of a single layer sets the left margin; the widest number
    // and the widest angle, measured separately below, place the two text columns.
    int widestSum = 0;
    for (int k = 0; k < n; ++k) {
        numbers.push_back(std::to_string(k + 1));
        angleTexts.push_back(GraphNumberText("%g", GraphSeriesValue(angles, k)));
        int wNumber = 0, wAngle = 0;
        MeasureText(painter, numbers.back(), &wNumber, nullptr);
        MeasureText(painter, angleTexts.back(), &wAngle, nullptr);
        widestSum = std::max(widestSum, wNumber + wAngle);
    }
    const int wn = WidestText(painter, numbers);
    const int wa = WidestText(painter, angleTexts);
    const double L = widestSum + 30 * u;
    picture.plotLeft = L;
    picture.plotTop = T;
    picture.plotWidth = W - L - 20 * u;
    // T is part of the 82 units, so 42 units and m + 2 text lines remain below the plot. The
    // legend starts two lines down and its last row ends 42 units above the lower edge.
    picture.plotHeight = H - 82 * u - (m + 2) * lh;
    const double PW = picture.plotWidth, PH = picture.plotHeight;

    AddGraphOutline(picture, 0, 0, W, H, kGreen);
    AddGraphOutline(picture, L, T, PW, PH, kGreen);
    for (int k = 0; k <= axis.intervals; ++k) {
        const double x = GraphMapX(picture, axis, GraphTickValue(axis, k));
        AddGraphShape(picture, GraphShape::LINE_STRIP, kGreen, {{x, T - 4 * u}, {x, T + PH + 4 * u}});
    }
    for (int i = 0; i < m; ++i) {
        const uint32_t colour = kQuantityColours[std::min(i, 2)];
        AddGraphLegendBox(picture, L - 20 * u, T + PH + 2 * lh + i * lh, lh, colour, GraphLegendText(legendTexts, i));
        // The box just added gets the same half opacity as the areas it explains.
        picture.shapes.back().opacity = 0.5;
    }

    // The test of the total keeps the division by it below from dividing by zero.
    const bool plyScale = GetIntVar(VRG_ROA_PlyScale) == 1 && total > 0.0;
    // A layer count given by the graph sets the height of even bands. With 6 there and n = 3 the
    // bands are PH / 6 high and fill the upper half of the plot.
    const int bandCount = graph.layerCount > 0 ? graph.layerCount : n;
    double bandTop = T;
    for (int k = 0; k < n; ++k) {
        // In ply scale the bands follow one another: thicknesses 1, 2, 1 with PH = 300 end at T +
        // 75, T + 225 and T + 300. This relies on `bandTop` being moved on at the end of the loop.
        // Even bands are computed from k instead.
        const double bandBottom = plyScale ? bandTop + PH * bandThickness[static_cast<size_t>(k)] / total
                                           : T + (k + 1) * PH / bandCount;
        if (!plyScale)
            bandTop = T + k * PH / bandCount;
        picture.bands.emplace_back(bandTop, bandBottom);
        const double zero = GraphMapX(picture, axis, 0.0);
        for (int i = 0; i < m; ++i) {
            const double vt = GraphMapX(picture, axis, GraphSeriesValue(tops, k * m + i));
            const double vb = GraphMapX(picture, axis, GraphSeriesValue(bottoms, k * m + i));
            // The corners run from zero to the top value, down to the bottom value and back to
            // zero. When the two values have opposite signs the sides cross at the zero line and
            // the area falls into two triangles.
            GraphShape& area = AddGraphShape(picture, GraphShape::FILL_POLYGON, i < 3 ? kQuantityColours[i] : kBlack,
                                             {{zero, bandTop}, {vt, bandTop}, {vb, bandBottom}, {zero, bandBottom}});
            area.clipped = true;
            area.opacity = i < 3 ? 0.5 : 1.0;
            // The outline is a separate shape added after the area, so the edge doesn't share the
            // area's opacity.
            AddGraphShape(picture, GraphShape::LINE_LOOP, kBlack,
                          {{zero, bandTop}, {vt, bandTop}, {vb, bandBottom}, {zero, bandBottom}})
                .clipped = true;
        }
        // Number and angle stand at the upper edge of the band, in two right-aligned columns.
        AddGraphText(picture, wn + 10 * u, bandTop, TA_RIGHT, numbers[static_cast<size_t>(k)].c_str());
        AddGraphText(picture, wn + wa + 20 * u, bandTop, TA_RIGHT, angleTexts[static_cast<size_t>(k)].c_str());
        bandTop = bandBottom;
    }

    DrawCentredGraphText(picture, painter, GetStringVar(VRG_PlotTitle), T, W);
    for (int i = 0; i < m; ++i)
        AddGraphText(picture, L + 8 * u, T + PH + 2 * lh + i * lh, 0, GraphLegendText(legendTexts, i));
    AddGraphText(picture, L + PW, T + PH + 0.75 * (H - T - PH) - lh / 2.0, TA_HCENTER, GetUnitLabel(axis.quantity));
    for (int k = 0; k <= axis.intervals; ++k)
        AddGraphText(picture, GraphMapX(picture, axis, GraphTickValue(axis, k)), T + PH + 10 * u, TA_HCENTER,
                     axis.tickTexts[static_cast<size_t>(k)].c_str());
    picture.drawn = true;
}
