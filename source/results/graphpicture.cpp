// Graph pictures: the record a graph drawer fills at layout (geometry and the
// shapes to paint), the helpers the drawers share, the contour colour scales
// and the painting of a picture through the App painter.
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Picture coordinates are clamped to this before they become device
// integers: points mapped from undefined values lie far outside the plot
// area, where the clip cuts them off.
constexpr double kFarOutside = 1.0e6;

// Rounds to the nearest integer, halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
// Infinities end up at plus or minus kFarOutside.
int DevicePixel(double value)
{
    // This test has to come first: std::clamp hands a NaN through unchanged, and std::lround has
    // no defined result for it.
    if (!(value == value)) // not a number
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -kFarOutside, kFarOutside)));
}

// A closed outline repeats its first point at the end, so the four corners of a box become five
// device points. An empty list stays empty even when closed.
std::vector<AppPoint> DevicePoints(const std::vector<GraphPoint>& points, bool closed)
{
    std::vector<AppPoint> device;
    device.reserve(points.size() + 1);
    for (const GraphPoint& point : points)
        device.push_back({DevicePixel(point.x), DevicePixel(point.y)});
    if (closed && !device.empty())
        device.push_back(device.front());
    return device;
}

// Red sits in the lowest byte, so Rgb(0, 0, 248) is 0xF80000. The components are not masked and
// must lie in 0 to 255.
constexpr uint32_t Rgb(int red, int green, int blue)
{
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// Runs from blue for the lowest band to red for the highest. GraphColourSequence holds the same
// nine colours in reverse.
constexpr uint32_t kBandColours[9] = {
    Rgb(0, 0, 248),   Rgb(0, 176, 248), Rgb(0, 248, 248), Rgb(0, 248, 176), Rgb(0, 248, 0),
    Rgb(176, 248, 0), Rgb(248, 248, 0), Rgb(248, 176, 0), Rgb(248, 0, 0),
};
// Equals the first entry of kBandColours, so a value that can't be scaled looks like one in the
// blue band.
constexpr uint32_t kNoBandColour = Rgb(0, 0, 248);

// The graph frame painted while a graph has no picture (grey).
constexpr uint32_t kEmptyFrameColour = 0x909090;

// Paints one stored shape in picture coordinates. The painter must already be translated to the
// picture's corner, as PaintGraphPicture does.
void PaintShape(AppPainter* painter, const GraphPicture& picture, const GraphShape& shape, bool printing)
{
    // The same flag guards save and restore, which keeps them paired. Without the restore, the
    // clip or opacity of this shape would carry over to the next ones.
    const bool own = shape.clipped || shape.opacity < 1.0;
    if (own) {
        painter->save();
        if (shape.clipped)
            painter->clipRect(DevicePixel(picture.plotLeft), DevicePixel(picture.plotTop),
                              DevicePixel(picture.plotWidth), DevicePixel(picture.plotHeight));
        if (shape.opacity < 1.0)
            painter->setOpacity(shape.opacity);
    }
    switch (shape.kind) {
    case GraphShape::LINE_STRIP:
    case GraphShape::LINE_LOOP: {
        const auto points = DevicePoints(shape.points, shape.kind == GraphShape::LINE_LOOP);
        AppSetLinePen(0, shape.colour, printing ? 1 : 0);
        // LinePen is shared by all painting code, so the width goes back to 1 once the line is
        // drawn. The width is used as stored and is not scaled here.
        LinePen.width = shape.lineWidth;
        AppDrawPolyline(painter, points.data(), static_cast<int>(points.size()));
        LinePen.width = 1;
        break;
    }
    case GraphShape::FILL_POLYGON: {
        const auto points = DevicePoints(shape.points, true);
        // Pen and brush take the same colour, so a filled polygon has no contrasting edge. Drawers
        // that want one add a separate LINE_LOOP.
        AppSetLinePen(0, shape.colour, printing ? 1 : 0);
        AppSetFillBrush(shape.colour, painter, 6, printing ? 1 : 0);
        AppDrawPolygon(static_cast<int>(points.size()), points.data(), painter);
        break;
    }
    case GraphShape::TEXT:
        if (!shape.points.empty()) {
            AppSetTextColor(shape.colour, printing ? 1 : 0);
            AppDrawText(painter, DevicePixel(shape.points[0].x), DevicePixel(shape.points[0].y), shape.anchor,
                        shape.text);
        }
        break;
    default:
        break;
    }
    if (own)
        painter->restore();
}

using GraphDrawer = void (*)(ResultPage* page, ResultElement& graph, AppPainter* painter);

// DrawResultGraph takes the first row whose kind matches the element. A kind without a row gets no
// picture.
struct GraphDrawerRow {
    int kind;
    GraphDrawer draw;
};

// provisional: FE-model graphs keep their empty frame until the FE model
// viewer gives them a picture; image graphs keep theirs too.
const GraphDrawerRow GraphDrawers[] = {
    {RE_GRAPH_LINE, DrawLineGraph},   {RE_GRAPH_POLAR, DrawPolarGraph}, {RE_GRAPH_LAYER, DrawLayerGraph},
    {RE_GRAPH_BAR, DrawBarGraph},     {RE_GRAPH_XY, DrawXyGraph},       {RE_GRAPH_SURFACE, DrawSurfaceGraph},
};

} // namespace

// Gives the k-th curve of a graph its colour, from red to blue, and starts again after nine: index
// 9 is red like index 0.
uint32_t GraphColourSequence(int index)
{
    static constexpr uint32_t colours[9] = {
        Rgb(248, 0, 0),   Rgb(248, 176, 0), Rgb(248, 248, 0), Rgb(176, 248, 0), Rgb(0, 248, 0),
        Rgb(0, 248, 176), Rgb(0, 248, 248), Rgb(0, 176, 248), Rgb(0, 0, 248),
    };
    // The remainder of a negative number is negative in C++, so 9 is added before the second
    // remainder: -1 gives 8, the last colour.
    return colours[((index % 9) + 9) % 9];
}

// Spreads low to high over hues 0 to 330 degrees and turns the hue into red, green and blue by
// 60-degree sectors. A value halfway gives hue 165, x = 0.675 and the colour (12, 242, 184).
uint32_t ContourColourHue(double value, double low, double high)
{
    const double h = 330.0 * (value - low) / (high - low);
    // Equal limits divide by zero, and a DBL_MAX value overflows in the product. Both would
    // otherwise reach the integer conversion below or be clamped to an end colour.
    if (!std::isfinite(h))
        return kNoBandColour;
    const double hue = std::clamp(h, 0.0, 330.0);
    const double c = 0.9;
    const double x = c * (1.0 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1.0));
    const double m = 0.05;
    // These starting values serve the last sector, 300 to 330 degrees, which has no branch of its
    // own.
    double r = c, g = 0.0, b = x;
    if (hue < 60.0)
        r = c, g = x, b = 0.0;
    else if (hue < 120.0)
        r = x, g = c, b = 0.0;
    else if (hue < 180.0)
        r = 0.0, g = c, b = x;
    else if (hue < 240.0)
        r = 0.0, g = x, b = c;
    else if (hue < 300.0)
        r = x, g = 0.0, b = c;
    // Adding m keeps each component between 12 and 242. The conversion truncates and does not
    // round.
    auto component = [m](double v) { return static_cast<int>((v + m) * 255.0); };
    return Rgb(component(r), component(g), component(b));
}

// Sorts the value into nine equal bands. With limits 0 and 90, the value 25 gives d = 2.5 and band
// 2, which is (0, 248, 248) for a nonzero order and (248, 248, 0) for order 0, where the scale is
// reversed. DBL_MAX, the mark for an undefined value, gives white.
uint32_t ContourColourBand(int order, double value, double low, double high)
{
    if (value == DBL_MAX)
        return Rgb(255, 255, 255);
    const double d = 9.0 * (value - low) / (high - low);
    // Happens when value, low and high are all equal, as in a constant field. The colour is then
    // the same for both orders.
    if (d != d) // not a number: no band applies
        return kNoBandColour;
    // An upper edge belongs to the lower band, since the test is d <= k. Values below low fall
    // into band 0, and those above high keep the preset 8.
    int band = 8;
    for (int k = 1; k <= 8; ++k)
        if (d <= k) {
            band = k - 1;
            break;
        }
    return kBandColours[order != 0 ? band : 8 - band];
}

// Sets brush and pen to one colour, so fill and edge match. LinePen keeps the colour after the
// return.
void SetContourColorHue(AppPainter* painter, double value, double low, double high)
{
    const uint32_t colour = ContourColourHue(value, low, high);
    painter->setBrush(colour, 6);
    LinePen.color = colour;
}

void SetContourColorBand(AppPainter* painter, int order, double value, double low, double high)
{
    const uint32_t colour = ContourColourBand(order, value, low, high);
    painter->setBrush(colour, 6);
    // The pen follows the brush, as in SetContourColorHue, and stays changed for later drawing.
    LinePen.color = colour;
}

// Shapes are painted in the order they are added, so later ones cover earlier ones. The returned
// reference points into picture.shapes; set further fields through it before adding another shape.
GraphShape& AddGraphShape(GraphPicture& picture, int kind, uint32_t colour, std::vector<GraphPoint> points)
{
    GraphShape& shape = picture.shapes.emplace_back();
    shape.kind = kind;
    shape.colour = colour;
    shape.points = std::move(points);
    return shape;
}

// Null or empty text adds no shape, so callers can pass labels unchecked. The text colour is 0,
// black.
void AddGraphText(GraphPicture& picture, double x, double y, int anchor, const char* text)
{
    if (text == nullptr || *text == '\0')
        return;
    GraphShape& shape = AddGraphShape(picture, GraphShape::TEXT, 0, {{x, y}});
    shape.anchor = anchor;
    shape.text = text;
    std::replace(shape.text.begin(), shape.text.end(), '\t', ' ');
}

// Centres one line in a box whose corner is the picture's origin. For a box 200 wide and 40 high
// and a text 50 wide with spacing 10, the anchor is x = 75, y = 25, the bottom of the line. The
// painter is used only for measuring.
void DrawCentredGraphText(GraphPicture& picture, AppPainter* painter, const char* text, double boxHeight,
                          double boxWidth)
{
    if (text == nullptr)
        return;
    std::string line = text;
    // Tabs are replaced before measuring, so the measured width belongs to the text that is
    // stored.
    std::replace(line.begin(), line.end(), '\t', ' ');
    int width = 0, spacing = 0;
    MeasureText(painter, line, &width, &spacing);
    const double x = std::round((boxWidth - width) / 2.0);
    const double baseline = std::round((boxHeight - spacing) / 2.0) + spacing;
    AddGraphText(picture, x, baseline, TA_BOTTOM, line.c_str());
}

// Stores four corners only; the LINE_LOOP kind makes PaintShape close the outline.
void AddGraphOutline(GraphPicture& picture, double left, double top, double width, double height, uint32_t colour)
{
    AddGraphShape(picture, GraphShape::LINE_LOOP, colour,
                  {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}});
}

// A null or empty format falls back to "%g". Any other format must consume exactly one double, and
// the result is cut at 63 characters.
std::string GraphNumberText(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format != nullptr && *format != '\0' ? format : "%g", value);
    return text;
}

// Returns 0 for an empty list. The result depends on the font selected in the painter at the time.
int WidestText(AppPainter* painter, const std::vector<std::string>& texts)
{
    int widest = 0;
    for (const std::string& text : texts) {
        int width = 0;
        MeasureText(painter, text, &width, nullptr);
        widest = std::max(widest, width);
    }
    return widest;
}

// Prepares limits, step and interval count. Missing data and a range of exactly 0 to 0 both leave
// step and intervals at 0, so such an axis has a single tick.
void ScaleGraphAxis(GraphAxis& axis, double minimum, double maximum, bool angleAxis)
{
    const bool undefined = minimum == DBL_MAX || maximum == DBL_MAX;
    axis.minimum = undefined ? 0.0 : minimum; // no data: the axis 0 .. 0
    axis.maximum = undefined ? 0.0 : maximum;
    axis.step = 0.0;
    axis.intervals = 0;
    if (undefined || (minimum == 0.0 && maximum == 0.0))
        return;
    // The helpers receive the limits by address and may move them, so read the axis afterwards,
    // not the arguments.
    axis.intervals = angleAxis ? AngleAxisRange(&axis.minimum, &axis.maximum, &axis.step)
                               : NiceAxisRange(&axis.minimum, &axis.maximum, &axis.step);
}

// Snaps rounding residue to a clean zero. With minimum -0.3, step 0.1 and k = 3 the sum is about
// 5.6e-17, which "%g" would otherwise print as such.
double GraphTickValue(const GraphAxis& axis, int k)
{
    const double value = axis.minimum + k * axis.step;
    return axis.step != 0.0 && std::fabs(value) < 1e-10 * std::fabs(axis.step) ? 0.0 : value;
}

// Gives an empty string for a missing series, a number series or an index out of range. Otherwise
// the pointer belongs to the series and lasts only as long as that text is unchanged.
const char* GraphLegendText(const GraphSeries* texts, int index)
{
    if (texts == nullptr || !texts->isText || index < 0 || index >= static_cast<int>(texts->texts.size()))
        return "";
    return texts->texts[static_cast<size_t>(index)].c_str();
}

bool GraphLimitGiven(double value)
{
    return value != GRAPH_AUTOMATIC;
}

// Replaces a zero span by 1 so that the mapping functions can divide by it. A span is negative
// when the limits are swapped, which mirrors the axis.
double GraphAxisSpan(const GraphAxis& axis)
{
    const double span = axis.maximum - axis.minimum;
    return span != 0.0 ? span : 1.0;
}

// The series the draw names list, in their order, without "legendstr"; a
// name without a series is left out.
std::vector<GraphSeries*> DrawnGraphSeries(const ResultPage* page)
{
    std::vector<GraphSeries*> drawn;
    if (!page->graphSeries)
        return drawn;
    // A name listed twice yields its series twice. The pointers stay owned by the page.
    for (const std::string& name : page->graphSeries->drawNames)
        if (name != "legendstr")
            if (GraphSeries* series = FindGraphSeries(page, name.c_str()))
                drawn.push_back(series);
    return drawn;
}

// The tick texts of an axis: each tick value converted to the unit of the
// axis quantity (with `convert`) and written with the format.
void MakeGraphTickTexts(GraphAxis& axis, const char* format, bool convert)
{
    axis.tickTexts.clear();
    // Runs through both ends, so n intervals give n + 1 texts and an axis without intervals gets
    // one text for its minimum.
    for (int k = 0; k <= axis.intervals; ++k) {
        const double value = GraphTickValue(axis, k);
        axis.tickTexts.push_back(GraphNumberText(format, convert ? ConvertToUnit(axis.quantity, value) : value));
    }
}

// Replaces the rounded limits by the user's where the user gave them, and
// takes the step anew.
void ApplyGraphUserLimits(GraphAxis& axis, double userMinimum, double userMaximum)
{
    if (GraphLimitGiven(userMinimum))
        axis.minimum = userMinimum;
    if (GraphLimitGiven(userMaximum))
        axis.maximum = userMaximum;
    // The interval count from ScaleGraphAxis is kept, so that function must run first. Five
    // intervals from 0 to a user maximum of 8 give a step of 1.6.
    axis.step = axis.intervals > 0 ? (axis.maximum - axis.minimum) / axis.intervals : 0.0;
}

// Linear and unclamped: with plotLeft 100, plotWidth 200 and an axis 0 to 50, the value 25 lands
// at 200 and 60 lands beyond the plot at 340.
double GraphMapX(const GraphPicture& picture, const GraphAxis& axis, double value)
{
    return picture.plotLeft + picture.plotWidth * (value - axis.minimum) / GraphAxisSpan(axis);
}

// Picture y grows downwards, so the axis minimum sits on the bottom edge. With plotTop 50,
// plotHeight 100 and an axis 0 to 10, the value 2.5 lands at 125.
double GraphMapY(const GraphPicture& picture, const GraphAxis& axis, double value)
{
    return picture.plotTop + picture.plotHeight - picture.plotHeight * (value - axis.minimum) / GraphAxisSpan(axis);
}

// Records the legend entry and adds the coloured box. The text is only recorded; a drawer that
// wants it visible adds it with AddGraphText.
void AddGraphLegendBox(GraphPicture& picture, double left, double top, double height, uint32_t colour, const char* text)
{
    const double width = 20.0 * picture.unit;
    picture.legend.push_back({left, top, width, height, colour, text != nullptr ? text : ""});
    AddGraphShape(picture, GraphShape::FILL_POLYGON, colour,
                  {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}});
}

// Builds the picture at layout time. PaintGraphPicture later paints it without running the drawer
// again.
void DrawResultGraph(AppPainter* painter, ResultPage* page, ResultElement& graph, double unit)
{
    // Dropped first, so an element whose kind has no drawer doesn't keep a stale picture.
    graph.picture.reset();
    for (const GraphDrawerRow& row : GraphDrawers)
        if (row.kind == graph.kind) {
            auto picture = std::make_shared<GraphPicture>();
            picture->kind = graph.kind;
            picture->unit = unit > 0.0 ? unit : 1.0;
            picture->width = graph.pictureWidth * picture->unit;
            picture->height = graph.pictureHeight * picture->unit;
            // Must be set before the drawer runs, because drawers fill the picture through
            // graph.picture.
            graph.picture = picture;
                    // Drawers measure text during layout, so they need the same font that
                    // PaintGraphPicture selects for painting.
                    AppSetResultFont(painter, 0);
            row.draw(page, graph, painter);
            return;
        }
}

void ReportResultGraphErrors(ResultPage* page)
{
    if (page == nullptr || page->graphError.empty() || page->graphErrorShown)
        return;
    // Set before the message appears, so a call that arrives while it is showing returns at once.
    page->graphErrorShown = true;
    // The error goes through "%s", so a percent sign in it is not read as a format.
    AppMessage(nullptr, "%s", page->graphError.c_str());
}

// Without a finished picture only a grey frame is drawn. A drawer that returns before setting
// drawn ends up here too, whatever shapes it has already added.
void PaintGraphPicture(AppPainter* painter, const ResultElement& graph, int x, int y, bool printing)
{
    const GraphPicture* picture = graph.picture.get();
    if (picture == nullptr || !picture->drawn) {
        AppSetLinePen(0, kEmptyFrameColour, printing ? 1 : 0);
        const int right = x + graph.width;
        const int bottom = y + graph.lineHeight;
        // Five points, because AppDrawPolyline gets them directly and nothing closes the box for
        // it.
        const AppPoint box[] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}, {x, y}};
        AppDrawPolyline(painter, box, 5);
        return;
    }
    // Shapes are stored relative to the picture's corner, so the translation puts them at x, y.
    // The restore removes it for whatever is painted next.
    painter->save();
    painter->translate(x, y);
    AppSetResultFont(painter, 0);
    for (const GraphShape& shape : picture->shapes)
        PaintShape(painter, *picture, shape, printing);
    painter->restore();
}
