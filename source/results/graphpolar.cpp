// The polar graph: each series as a curve of radius over direction, drawn
// twice (turned by a quarter and by three quarters of a turn) so that values
// over half a turn fill the whole circle.
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr uint32_t kGreen = 0x00FF00;
constexpr double kPi = 3.14159265358979323846;

} // namespace

// Works out the radius axis, then the layout, then adds grid, curves, legend and labels as shapes.
// Graph.picture must already exist with its size and unit, as DrawResultGraph arranges.
void DrawPolarGraph(ResultPage* page, ResultElement& graph, AppPainter* painter)
{
    GraphPicture& picture = *graph.picture;
    const std::vector<GraphSeries*> series = DrawnGraphSeries(page);
    const GraphSeries* directions = page->graphSeries ? page->graphSeries->xAxis : nullptr;
    const int n = static_cast<int>(series.size());

    // DBL_MAX means no value yet. GraphSeriesRange widens the same pair for each series, so all
    // curves share one radius axis.
    double maximum = DBL_MAX, minimum = DBL_MAX;
    for (const GraphSeries* s : series)
        GraphSeriesRange(s, &maximum, &minimum);
    if (maximum == DBL_MAX || !std::isfinite(maximum) || !std::isfinite(minimum))
        minimum = maximum = 0.0;
    FitAxisRange(&minimum, &maximum, 2, -1);
    GraphAxis& radius = picture.y;
    // One axis serves all curves, so its labels and unit follow the last series drawn.
    radius.quantity = series.empty() ? 51 : series.back()->quantity;
    graph.yQuantity = radius.quantity;
    radius.minimum = GraphLimitGiven(graph.yMin) ? graph.yMin : minimum;
    radius.maximum = GraphLimitGiven(graph.yMax) ? graph.yMax : maximum;
    radius.intervals = 2;
    radius.step = (radius.maximum - radius.minimum) / 2.0;
    const double middle = radius.minimum + (radius.maximum - radius.minimum) / 2.0;
    const std::string labels[5] = {
        GraphNumberText("%g", ConvertToUnit(radius.quantity, radius.maximum)),
        GraphNumberText("%g", ConvertToUnit(radius.quantity, middle)),
        GraphNumberText("%g", ConvertToUnit(radius.quantity, radius.minimum)),
    };
    // The five texts run along a diameter: maximum at both ends, minimum at the centre.
    radius.tickTexts = {labels[0], labels[1], labels[2], labels[1], labels[0]};

    const double W = picture.width, H = picture.height, u = picture.unit;
    int lh = 0;
    MeasureText(painter, "X", nullptr, &lh);
    // Of the n + 7 text lines left free, four lie above the square and n + 3 below. With H = 400,
    // two series and lh = 10, D is 310, the square ends at 350 and the legend rows fill 370 to
    // 390.
    const double D = H - (n + 7) * lh;
    const double top = 4.0 * lh;
    // The same as (W - D) / 2, which centres the square horizontally.
    const double x0 = ((n + 7) * lh + W - H) / 2.0;
    const double cx = x0 + D / 2.0, cy = top + D / 2.0;
    picture.plotLeft = x0;
    picture.plotTop = top;
    picture.plotWidth = picture.plotHeight = D;

    AddGraphOutline(picture, 0, 0, W, H, kGreen);
    AddGraphOutline(picture, x0, top, D, D, kGreen);
    AddGraphShape(picture, GraphShape::LINE_STRIP, kGreen, {{x0, cy}, {x0 + D, cy}});
    AddGraphShape(picture, GraphShape::LINE_STRIP, kGreen, {{cx, top}, {cx, top + D}});
    // The inner circle marks the middle value of the axis, the outer one its maximum.
    for (double r : {D / 4.0, D / 2.0}) {
        std::vector<GraphPoint> circle;
        // A full turn is about 6.28 radians, so the last steps overlap the start and leave no gap.
        for (int step = 0; step <= 66; ++step) // angles 0 to 6.6 radians
            circle.push_back({cx + r * std::cos(0.1 * step), cy + r * std::sin(0.1 * step)});
        AddGraphShape(picture, GraphShape::LINE_STRIP, kGreen, std::move(circle));
    }

    // Equal limits would divide by zero below.
    const double span = radius.maximum != radius.minimum ? radius.maximum - radius.minimum : 1.0;
    for (int k = 0; k < n; ++k) {
        const uint32_t colour = GraphColourSequence(k);
        const double boxTop = top + 2 * lh + D + k * lh;
        AddGraphLegendBox(picture, x0 - 20 * u, boxTop, lh, colour, series[static_cast<size_t>(k)]->name.c_str());
        AddGraphText(picture, x0 + 8 * u, boxTop, 0, series[static_cast<size_t>(k)]->name.c_str());
        const std::vector<double>& radii = series[static_cast<size_t>(k)]->values;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<GraphPoint> piece;
            // Ends the current run of points, so an undefined value leaves a gap and no line is
            // drawn across it. The copy into picture.curves has to precede the move, and clear
            // makes the vector reusable.
            auto endPiece = [&]() {
                if (!piece.empty()) {
                    picture.curves.push_back(piece);
                    AddGraphShape(picture, GraphShape::LINE_STRIP, colour, std::move(piece));
                    piece.clear();
                }
            };
            for (size_t p = 0; p < radii.size(); ++p) {
                const double r = radii[p];
                if (r == DBL_MAX || !std::isfinite(r)) {
                    endPiece();
                    continue;
                }
                // Radii below the axis minimum collapse to the centre, while larger ones than the
                // maximum run past the outer circle. With D = 200 and an axis 0 to 10, the radius
                // 5 gives rho = 50.
                const double rho = D / 2.0 * (std::max(r, radius.minimum) - radius.minimum) / span;
                // Missing directions read as 0, which puts those points on the horizontal line
                // through the centre.
                const double a = GraphSeriesValue(directions, static_cast<int>(p));
                const double theta = (a + (pass == 0 ? 270.0 : 90.0)) * kPi / 180.0;
                // Picture y grows downwards. In the first pass direction 0 points left and 90
                // points down; the second pass puts them right and up.
                piece.push_back({cx + rho * std::sin(theta), cy + rho * std::cos(theta)});
            }
            endPiece();
        }
    }

    DrawCentredGraphText(picture, painter, GetStringVar(VRG_PlotTitle), 4.0 * lh, W);
    // The same five texts label the left side from top to bottom and the lower side from left to
    // right.
    for (int k = 0; k <= 4; ++k) {
        const char* label = radius.tickTexts[static_cast<size_t>(k)].c_str();
        AddGraphText(picture, x0 - 11 * u, top + k * D / 4.0, TA_RIGHT | TA_VCENTER, label);
        AddGraphText(picture, x0 + k * D / 4.0, top + D + 10 * u, TA_HCENTER, label);
    }
    const char* unit = GetUnitLabel(radius.quantity);
    AddGraphText(picture, x0 + D, top + D + 30 * u, TA_RIGHT, unit);
    AddGraphText(picture, x0 / 2.0, 2.0 * lh, TA_HCENTER | TA_VCENTER, unit);
    // Without this flag PaintGraphPicture shows only the empty frame.
    picture.drawn = true;
}
