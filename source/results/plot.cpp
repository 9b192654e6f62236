// Plots of a result page: the builders of plot elements, the plot palettes,
// the 1-2-5 axis ranges and the construction that turns the data rows of a
// plot definition into a box, axes, ticks, curves, bars or layers, labels and
// a legend, all in plot units (0 to 10000 across the plot box, y downwards).
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Takes the slot at page->count and then raises the count, so right after any append the new
// element sits at count - 1. Several callers below use that index to fill in fields that the draw
// state does not carry.
ResultElement& NewElement(ResultPage* page, int kind, int targets)
{
    ReserveResultElement(page);
    ResultElement& element = page->Element(page->count++);
    element.kind = kind;
    element.targets = targets;
    return element;
}

} // namespace

// Copies the current draw state into a new element, so kind, colour, style, width and flags must
// be set in page->plot.draw before the call.
ResultPage* AppendPlotShape(ResultPage* page, int targets, int x1, int y1, int x2, int y2)
{
    const PlotDrawState& state = page->plot.draw;
    ResultElement& shape = NewElement(page, state.kind, targets);
    shape.unitX1 = x1;
    shape.unitY1 = y1;
    shape.unitX2 = x2;
    shape.unitY2 = y2;
    shape.colour = state.lineColour;
    shape.shapeFlags = state.shapeFlags;
    shape.lineStyle = state.lineStyle;
    shape.lineWidth = state.lineWidth;
    // Flag 0x400 marks the outer frame, whose place is also stored in the RE_PLOT_BEGIN element.
    // There x2 and y2 hold width and height, not a corner: a frame from x 500 to 4500 gives x1 =
    // 500 and x2 = 4000. A negative beginIndex means that no plot is under construction.
    if ((state.shapeFlags & 0x400) != 0 && page->plot.beginIndex >= 0) {
        ResultElement& begin = page->Element(page->plot.beginIndex);
        begin.x1 = x1;
        begin.y1 = y1;
        begin.x2 = x2 - x1;
        begin.y2 = y2 - y1;
    }
    return page;
}

ResultPage* AppendPlotText(ResultPage* page, int targets)
{
    const PlotDrawState& state = page->plot.draw;
    ResultElement& text = NewElement(page, RE_PLOT_TEXT, targets);
    text.text = state.text;
    text.colour = state.textColour;
    text.unitX = state.x;
    text.unitY = state.y;
    text.abbreviationUnits = state.abbreviationWidth;
    text.fontKind = state.fontKind;
    text.alignFlags = state.alignment;
    // Only the low 16 bits of the slot mask are kept.
    text.marginSlots = state.marginSlots & 0xFFFF;
    text.wrappedLines = 1;
    text.placementFlags = state.shapeFlags;
    text.visibleFraction = state.visibility;
    return page;
}

ResultPage* AppendPlotPolyline(ResultPage* page, int targets, std::vector<int> unitPoints)
{
    const PlotDrawState& state = page->plot.draw;
    ResultElement& line = NewElement(page, RE_PLOT_POLYLINE, targets);
    // Must come before the move on the next line, which takes the contents of unitPoints and with
    // them the size needed here. The pixel list starts at zero with one entry per unit coordinate.
    line.pxPoints.assign(unitPoints.size(), 0);
    line.unitPoints = std::move(unitPoints);
    line.colour = state.lineColour;
    line.lineStyle = state.lineStyle;
    line.lineWidth = state.lineWidth;
    return page;
}

ResultPage* AppendPlotPolygon(ResultPage* page, int targets, std::vector<int> unitPoints)
{
    // A polygon is a polyline element that is then changed in place, so it takes its line colour,
    // style and width from the same draw state and adds only the fill pattern.
    AppendPlotPolyline(page, targets, std::move(unitPoints));
    ResultElement& polygon = page->Element(page->count - 1);
    polygon.kind = RE_PLOT_POLYGON;
    polygon.fillPattern = page->plot.draw.fillPattern;
    return page;
}

ResultPage* AppendPlotBar(ResultPage* page, int targets, int x1, int y1, int x2, int y2)
{
    const PlotDrawState& state = page->plot.draw;
    ResultElement& bar = NewElement(page, RE_PLOT_BAR, targets);
    bar.colour = state.lineColour;
    bar.unitX1 = x1;
    bar.unitY1 = y1;
    bar.unitX2 = x2;
    bar.unitY2 = y2;
    bar.fillPattern = state.fillPattern;
    bar.shapeFlags = state.shapeFlags;
    return page;
}

ResultPage* AppendPlotMarker(ResultPage* page, int targets, int kind)
{
    NewElement(page, kind, targets);
    return page;
}

int PlotPaletteColour5(int i)
{
    // Folds higher indices back without returning to entry 0: 5 becomes 1 and 8 becomes 4. An
    // index that is still outside the table, such as a negative one, gets 0xFFFF00.
    if (i >= 5)
        i -= 4 * (i / 5);
    static const int colours[] = {0x40B030, 0x0000FF, 0x000000, 0x909090, 0xFF00FF};
    return i >= 0 && i < 5 ? colours[i] : 0xFFFF00;
}

int PlotPaletteColour7(int i)
{
    // The same folding as in PlotPaletteColour5 with seven entries: 7 becomes 1 and 12 becomes 6.
    // Here the fallback is 0x000000.
    if (i >= 7)
        i -= 6 * (i / 7);
    static const int colours[] = {0x0000FF, 0x40B030, 0xFF00FF, 0x000000, 0x909090, 0xFF0000, 0xFFFF00};
    return i >= 0 && i < 7 ? colours[i] : 0x000000;
}

int PlotPaletteColourPly(int i)
{
    // Differs from PlotPaletteColour7 in the order of the table: 0x909090 and 0xFF00FF have
    // changed places.
    if (i >= 7)
        i -= 6 * (i / 7);
    static const int colours[] = {0x0000FF, 0x40B030, 0x909090, 0x000000, 0xFF00FF, 0xFF0000, 0xFFFF00};
    return i >= 0 && i < 7 ? colours[i] : 0x000000;
}

namespace {

bool Plottable(double value)
{
    // DBL_MAX is the filler for undefined cells in this file, so it must count as missing although
    // it is finite. Comparing magnitudes rejects the special values with either sign.
    return std::isfinite(value) && std::fabs(value) != DBL_MAX && std::fabs(value) != DBL_INF &&
           std::fabs(value) != RF_CRIT;
}

// One axis range: a value v lies at (v - min) / span of the box.
struct Range {
    // The inverted start values make defined() false until the first plottable value arrives, and
    // let that value set both ends.
    double min = DBL_MAX;
    double max = -DBL_MAX;
    bool defined() const { return min <= max; }
    void widen(double v)
    {
        if (Plottable(v)) {
            min = std::min(min, v);
            max = std::max(max, v);
        }
    }
};

// The construction of one plot.
class PlotBuilder {
public:
    // The builder works directly on the page's plot definition and draw state through references,
    // so its changes to them stay after it is gone. Quantities, ranges and curve styles accumulate
    // in its fields, so one builder serves one Build call.
    PlotBuilder(ResultPage* page, int targets, int font, int colour)
        : page_(page), plot_(page->plot), state_(page->plot.draw), targets_(targets), font_(font), colour_(colour)
    {
    }

    int Build();

private:
    // Returns -1 so that functions with an int result can report and leave in one statement;
    // PrepareRows uses just the message and returns false itself.
    int Fail(int txi)
    {
        AppMessage(nullptr, "%s", GetTxiText(txi));
        return -1;
    }
    // Sets each state field that AppendPlotText reads, so nothing leaks in from an earlier text.
    // This also overwrites shapeFlags, which bars read too, so code that draws bars after a text
    // must set the flags again. Abbreviation width and visibility are reset here; callers that
    // need them write to the appended element afterwards.
    void Text(const std::string& text, int x, int y, int slots, int alignment, int font, int colour, int flags,
              int extraTargets = 0)
    {
        state_.text = text;
        state_.x = x;
        state_.y = y;
        state_.marginSlots = slots;
        state_.alignment = alignment;
        state_.fontKind = font;
        state_.textColour = colour;
        state_.shapeFlags = flags;
        state_.abbreviationWidth = 0;
        state_.visibility = 0.0;
        AppendPlotText(page_, targets_ | extraTargets);
    }
    // Leaves its line style and colour behind in the draw state, where a following polyline would
    // pick them up; lineWidth is not touched.
    void Shape(int kind, int flags, int style, int colour, int x1, int y1, int x2, int y2)
    {
        state_.kind = kind;
        state_.shapeFlags = flags;
        state_.lineStyle = style;
        state_.lineColour = colour;
        AppendPlotShape(page_, targets_, x1, y1, x2, y2);
    }
    int Font(int kind) const { return kind >= 0 ? kind : font_; }
    std::string UnitOf(int quantity) const { return GetUnitLabel(quantity); }

    bool PrepareRows();
    void Differentiate();
    // Type 5 keeps its rows in pairs, x values in an even row and the y values in the odd row
    // after it, so row must be odd there. The other types share row 0.
    const std::vector<double>& XsOf(size_t row) const { return plot_.type == 5 ? plot_.rows[row - 1] : plot_.rows[0]; }
    bool IsCurveRow(size_t row) const { return row >= headerRows_ && (plot_.type != 5 || row % 2 == 1); }
    void Curve(const std::vector<double>& xs, const std::vector<double>& ys, int axis);
    // The first curve is solid in 0x40B030; each next one takes the next line
    // style and the palette colour of the previous style + 1.
    void UseNextCurveStyle()
    {
        // The stored style and colour are used first and advanced afterwards. The sixth curve, for
        // example, is back at style 0 but in 0x0000FF, since style 4 led to palette index 5, which
        // folds to 1.
        state_.lineColour = curveColour_;
        state_.lineStyle = curveStyle_;
        curveColour_ = PlotPaletteColour5(curveStyle_ + 1);
        curveStyle_ = (curveStyle_ + 1) % 5;
    }
    void Frames(bool visible);
    void TitlesAndUnits();
    void Ticks(int intervals, int axisCode, int tickFlags, bool texts, double start, double step, double min,
               double span, int slot, int alignment, bool mirrored = false);
    void XAxis(const Range& range, bool angle);
    int YScale();
    void Curves();
    void Bars();
    void Layers();
    void Polar();
    void Legend();
    // The legend's sample line of entry `entry` on the left or right side.
    void SampleLine(int side, int line, int entry)
    {
        Shape(RE_PLOT_LINE, 0x1000, entry % 5, PlotPaletteColour5(entry), side == 0 ? 0 : 10000, line,
              side == 0 ? 1000 : 9000, line);
    }
    // Maps a value to plot units and cuts off the fraction; vertical positions are flipped because
    // y runs downwards. With min 0 and span 100, the value 25 gives 2500 across but 7500 down. The
    // span must not be 0, and values outside the range land outside 0 to 10000.
    int Position(double v, double min, double span, bool vertical) const
    {
        const double p = (v - min) / span * 10000.0;
        return static_cast<int>(vertical ? 10000.0 - p : p);
    }

    ResultPage* page_;
    PlotDefinition& plot_;
    PlotDrawState& state_;
    int targets_;
    int font_;
    int colour_;
    // Number of leading rows that hold x values or layer data instead of plotted values.
    size_t headerRows_ = 0;
    // Common row length after padding, including column 0, which holds the variable code; values
    // start at column 1.
    size_t columns_ = 0;
    // The quantity shown on the left and right axis; -1 means the axis is not in use, and scaling,
    // labels and units test for that.
    int quantities_[2] = {-1, -1};
    std::vector<int> axisOfRow_; // 0 left, 1 right
    Range y_[2];
    // Differentiated plots: the slope of each curve row (by row index), drawn
    // against the right axis after its curve.
    bool differentiated_ = false;
    std::vector<std::vector<double>> slopes_;
    // The style of the next curve (0 to 4) and its colour.
    int curveStyle_ = 0;
    int curveColour_ = 0x40B030;
};

// Brings the rows to one length, assigns each value row to an axis by the quantity of its
// variable, and collects the value range of each axis. Scaling and drawing rely on all three
// results, so it runs before them.
bool PlotBuilder::PrepareRows()
{
    const int type = plot_.type;
    headerRows_ = type == 2 || type == 4 ? 1 : type == 3 ? 2 : 0;
    for (const std::vector<double>& row : plot_.rows)
        columns_ = std::max(columns_, row.size());
    // A closed type 5 plot gets one more column that repeats the first point. Rows with a header
    // and 4 points have 5 columns, grow to 6, and cell 5 then copies cell 1.
    if (type == 5 && plot_.closed)
        ++columns_;
    for (std::vector<double>& row : plot_.rows) {
        // Short rows are filled with DBL_MAX, which Plottable rejects, so later loops can run to
        // columns_ without checking the length of each row.
        row.resize(columns_, DBL_MAX);
        if (type == 5 && plot_.closed && columns_ > 1)
            row[columns_ - 1] = row[1];
    }
    axisOfRow_.assign(plot_.rows.size(), 0);
    for (size_t j = headerRows_; j < plot_.rows.size(); ++j) {
        if (type == 5 && j % 2 == 0)
            continue;
        const double header = plot_.rows[j][0];
        if (header < 0.0) {
            AppMessage(nullptr, "Row 0 value negative");
            return false;
        }
        // The header is tested before the cast because a padded header holds DBL_MAX, which does
        // not fit an int.
        const int quantity = Plottable(header) ? GetVarQuantity(static_cast<int>(header)) : -1;
        int axis = quantity == quantities_[0] ? 0 : quantity == quantities_[1] ? 1 : -1;
        // A quantity not seen before takes the left axis if that is free, otherwise the right one.
        // Rows with quantities A, B, A therefore go left, right, left, and a third quantity C ends
        // the plot with a message.
        if (axis < 0) {
            axis = quantities_[0] == -1 ? 0 : 1;
            if (axis == 1 && quantities_[1] != -1) {
                Fail(TXI_GEN_TOO_MANY_PLOT_TYPES);
                return false;
            }
            // Types 3 and 4 draw against a single scale, so a second quantity is refused.
            if (axis == 1 && (type == 4 || type == 3)) {
                Fail(TXI_GEN_ONE_PLOT_TYPE_IN_GRAPH);
                return false;
            }
            quantities_[axis] = quantity;
        }
        axisOfRow_[j] = axis;
        for (size_t i = 1; i < columns_; ++i)
            y_[axis].widen(plot_.rows[j][i]);
    }
    return true;
}

// The slopes (y[i] - y[i-1]) / (x[i] - x[i-1]) of every curve into slopes_,
// which the right axis takes (the rows keep their values; column 1 has no
// slope): 0 where the two values agree to 1e-13 of the earlier one, undefined
// where a value is not plottable or the x values coincide. Curves of two
// quantities are not differentiated (a warning says so).
void PlotBuilder::Differentiate()
{
    if (quantities_[1] != -1) {
        AppMessage(nullptr, "%s", GetTxiText(TXI_GEN_DIFFERENTIATE_IGNORED));
        return;
    }
    slopes_.assign(plot_.rows.size(), {});
    for (size_t j = headerRows_; j < plot_.rows.size(); ++j) {
        if (!IsCurveRow(j))
            continue;
        const std::vector<double>& xs = XsOf(j);
        const std::vector<double>& ys = plot_.rows[j];
        std::vector<double>& slope = slopes_[j];
        // Cells that are skipped below keep DBL_MAX and so become gaps in the slope curve.
        slope.assign(columns_, DBL_MAX);
        slope[0] = ys[0];
        // Starts at 2 because column 0 is the header and column 1 has no point before it. For x
        // values 1 and 3 with y values 2 and 8 the slope is 6 / 2 = 3, stored at the later point.
        for (size_t i = 2; i < columns_; ++i) {
            if (!Plottable(xs[i]) || !Plottable(xs[i - 1]) || !Plottable(ys[i]) || !Plottable(ys[i - 1]))
                continue;
            // The ratio test keeps rounding noise between practically equal values from showing up
            // as a slope. It needs a nonzero earlier value; two zeros reach the quotient below and
            // give 0 there if the x values differ.
            if (ys[i - 1] != 0.0 && std::fabs(ys[i] / ys[i - 1] - 1.0) < 1e-13)
                slope[i] = 0.0;
            else if (xs[i] != xs[i - 1])
                slope[i] = (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]);
            y_[1].widen(slope[i]);
        }
    }
    if (!y_[1].defined())
        return;
    differentiated_ = true;
    // Any value other than -1 switches the right axis on for YScale and TitlesAndUnits, so this
    // has to happen before they run. Without a single valid slope the method has already returned
    // and the axis stays off.
    quantities_[1] = quantities_[0];
}

// Called twice by Build: first for the box and frame that the page switches ask for, then at the
// end for whichever has not been drawn, with 0x100 added to its flags. The drawn marks keep the
// second call from adding a duplicate.
void PlotBuilder::Frames(bool visible)
{
    if (visible ? (page_->plotFrameSwitches & 1) != 0 : !plot_.boxDrawn) {
        Shape(RE_PLOT_FRAME, visible ? 0x200 : 0x300, 0, colour_, 0, 0, 10000, 10000);
        plot_.boxDrawn = true;
    }
    if (visible ? (page_->plotFrameSwitches & 2) != 0 : !plot_.frameDrawn) {
        // Both flag values contain 0x400, so AppendPlotShape records the frame's place in the
        // begin element even on the second call. Margins and size must have their final values by
        // then.
        Shape(RE_PLOT_FRAME, visible ? 0x400 : 0x500, 0, colour_, state_.leftMargin, state_.topMargin,
              state_.leftMargin + state_.width, state_.topMargin + state_.height);
        plot_.frameDrawn = true;
    }
}

// Empty texts add no element. The quantities must already be assigned, and Differentiate must have
// run, because both decide whether the right axis has a label and which unit it shows.
void PlotBuilder::TitlesAndUnits()
{
    if (!page_->plotTitle.empty())
        Text(page_->plotTitle, 5000, 0, 1, 9, Font(plot_.titleFont), colour_, 0, TARGET_PLOT_TITLE);
    const std::string* texts = page_->axisTexts; // x unit, x label, y unit, y label, right y unit, right y label
    if (!texts[1].empty())
        Text(texts[1], 5000, 10000, 256, 1, Font(plot_.labelFont), colour_, 0);
    if (!texts[3].empty())
        Text(texts[3], 0, 0, 1, 8, Font(plot_.labelFont), colour_, 0);
    if (!texts[5].empty() && quantities_[1] != -1)
        Text(texts[5], 10000, 0, 1, 10, Font(plot_.labelFont), colour_, 0);
    const int unitFont = Font(plot_.unitFont);
    const bool xUnit = plot_.type != 3 || plot_.xUnit;
    if (xUnit && !texts[0].empty() && plot_.type != 4)
        Text(texts[0], 10000, 10000, 256, 2, unitFont, colour_, 0);
    // A unit given by the plot definition wins over the one derived from the quantity, even if the
    // given text is empty; in that case no unit is shown.
    const std::string left = plot_.yUnitGiven ? texts[2] : UnitOf(quantities_[0]);
    if (plot_.type != 3 && !left.empty())
        Text(left, 0, 0, 2, 8, unitFont, colour_, 0);
    // The unit of a slope is the left unit over the x unit, for example "N" and "mm" give "N/mm".
    if (differentiated_ && !plot_.yUnitRightGiven)
        page_->plotUnit = UnitOf(quantities_[0]) + "/" + texts[0];
    const std::string right = plot_.yUnitRightGiven ? texts[4]
                              : differentiated_     ? page_->plotUnit
                                                    : UnitOf(quantities_[1]);
    if (quantities_[1] != -1 && !right.empty())
        Text(right, 10000, 0, 2, 10, unitFont, colour_, 0);
}

// Places abs(intervals) + 1 ticks, starting at start and going on by step, each with an optional
// number. Axis code 2 is the left axis, 8 the right one and 4 the x axis; min and span must be
// those used for the curves, or the ticks would not fit them.
void PlotBuilder::Ticks(int intervals, int axisCode, int tickFlags, bool texts, double start, double step, double min,
                        double span, int slot, int alignment, bool mirrored)
{
    const bool vertical = axisCode == 2 || axisCode == 8;
    double v = start;
    for (int i = 0; i <= std::abs(intervals); ++i) {
        if (i > 0) {
            const double previous = v;
            v += step;
            // Repeated addition rarely hits zero exactly: from -0.3 in steps of 0.1 the fourth
            // tick comes out near 3e-17. Snapping it to 0 gives the label "0" and lets the zero
            // test below succeed.
            if (previous != 0.0 && std::fabs(v / previous) < 1e-10)
                v = 0.0;
        }
        const int at = Position(v, min, span, vertical);
        if (texts) {
            char number[64];
            // Mirrored axes show magnitudes, so a polar plot reads as a radius in both directions
            // from its centre.
            std::snprintf(number, sizeof number, "%g", mirrored ? std::fabs(v) : v);
            // The first and last number of a horizontal axis carry the extra flag 0x40 (0xD0
            // instead of 0x90).
            const bool end = (i == 0 || i == std::abs(intervals)) && !vertical;
            Text(number, vertical ? (axisCode == 2 ? 0 : 10000) : at, vertical ? at : (axisCode == 4 ? 0 : 10000),
                 1 << slot, alignment, font_, colour_, (end ? 0xD0 : 0x90) + axisCode);
        }
        const bool zero = v == 0.0 && !mirrored;
        const bool grid = plot_.grid && plot_.type != 4;
        // With a grid, the left axis already supplies the horizontal lines, so the right axis adds
        // just its numbers, which were placed above.
        if (grid && axisCode == 8)
            continue;
        int flags = 0x20 + (axisCode == 4 && (tickFlags & 0x4000) == 0 && !vertical ? 4 : axisCode) + tickFlags;
        int style = 0;
        // Flag 0x800 goes to grid lines and to the zero line. The zero line keeps style 0, so it
        // stands out from the grid in style 2.
        if (grid || zero)
            flags |= 0x800;
        if (grid && !zero)
            style = 2;
        // Both ends are the same point: the element records a position along the axis, and its
        // flags tell which axis it belongs to.
        Shape(RE_PLOT_AXIS, flags, style, colour_, vertical ? 0 : at, vertical ? at : 0, vertical ? 0 : at,
              vertical ? at : 0);
    }
}

void PlotBuilder::XAxis(const Range& range, bool angle)
{
    double lower = range.defined() ? range.min : 0.0;
    double upper = range.defined() ? range.max : 0.0;
    // Zero is not forced into an angle axis or into the x range of a type 5 plot.
    if (plot_.zeroInScale == 1 && !angle && plot_.type != 5) {
        lower = std::min(lower, 0.0);
        upper = std::max(upper, 0.0);
    }
    double step = 0.0;
    const int intervals = angle && lower != upper ? AngleAxisRange(&lower, &upper, &step)
                                                  : NiceAxisRange(&lower, &upper, &step);
    // Taken after the range call, which works on lower and upper through pointers. Curves places
    // its points with these two values, so this method must run first.
    plot_.xMin = lower;
    plot_.xSpan = upper - lower;
    Ticks(intervals, 4, 0, true, lower, step, lower, plot_.xSpan, 9, 1);
}

// Fixes the value scales that Curve and Bars use and draws the vertical axes. It returns 0, or -1
// after a message if an axis in use has no plottable value.
int PlotBuilder::YScale()
{
    double lowers[2] = {0.0, 0.0}, uppers[2] = {0.0, 0.0};
    for (int axis = 0; axis < 2; ++axis) {
        if (quantities_[axis] == -1)
            continue;
        if (!y_[axis].defined())
            return Fail(TXI_GEN_UNDEFINED_DATA);
        double lower = y_[axis].min;
        double upper = y_[axis].max;
        if (plot_.zeroInScale == 1 || plot_.type == 4) {
            lower = std::min(lower, 0.0);
            upper = std::max(upper, 0.0);
        }
        if (plot_.type == 4) {
            upper = std::max(std::fabs(lower), std::fabs(upper));
            lower = -upper;
        }
        // Data that is zero throughout would give a span of 0 and a division by zero in Position,
        // so the scale becomes 0 to 1.
        if (lower == 0.0 && upper == 0.0)
            upper = 1.0;
        lowers[axis] = lower;
        uppers[axis] = upper;
    }
    const bool twoAxes = quantities_[1] != -1;
    double step = 0.0;
    // Two axes share one interval count, so their ticks fall at the same heights although their
    // steps differ. Each step is therefore taken below as span / intervals.
    const int intervals = twoAxes ? TwoAxisRange(&lowers[0], &uppers[0], &lowers[1], &uppers[1])
                                  : NiceAxisRange(&lowers[0], &uppers[0], &step);
    plot_.yMin = lowers[0];
    plot_.ySpan = uppers[0] - lowers[0];
    plot_.yMinRight = lowers[1];
    plot_.ySpanRight = uppers[1] - lowers[1];
    if (plot_.type == 4)
        return 0;
    for (int axis = 0; axis < (twoAxes ? 2 : 1); ++axis) {
        const double span = uppers[axis] - lowers[axis];
        Ticks(intervals, axis == 0 ? 2 : 8, 0, true, lowers[axis], span / intervals, lowers[axis], span,
              axis == 0 ? 4 : 12, axis == 0 ? 6 : 4);
    }
    // A plot with one scale repeats its left ticks on the right side without numbers.
    if (!twoAxes && !plot_.grid && plot_.type != 3)
        Ticks(intervals, 8, 0, false, plot_.yMin, plot_.ySpan / intervals, plot_.yMin, plot_.ySpan, 12, 4);
    return 0;
}

// One curve: its pieces between points that are not plottable, each of at
// least two points a polyline in the next curve style and colour.
void PlotBuilder::Curve(const std::vector<double>& xs, const std::vector<double>& ys, int axis)
{
    const double yMin = axis == 0 ? plot_.yMin : plot_.yMinRight;
    const double ySpan = axis == 0 ? plot_.ySpan : plot_.ySpanRight;
    // Taken once per curve and before any point is looked at, so all pieces of an interrupted
    // curve look alike and a curve without points still uses up a style.
    UseNextCurveStyle();
    std::vector<int> points;
    auto flush = [&] {
        // The list holds x and y in turn, so 4 entries are two points. A lone point between two
        // gaps is dropped.
        if (points.size() >= 4)
            AppendPlotPolyline(page_, targets_, points);
        points.clear();
    };
    for (size_t i = 1; i < columns_; ++i) {
        if (!Plottable(xs[i]) || !Plottable(ys[i])) {
            flush();
            continue;
        }
        points.push_back(Position(xs[i], plot_.xMin, plot_.xSpan, false));
        points.push_back(Position(ys[i], yMin, ySpan, true));
    }
    // The last piece has no gap after it to trigger the flush.
    flush();
}

void PlotBuilder::Curves()
{
    for (size_t j = headerRows_; j < plot_.rows.size(); ++j) {
        if (!IsCurveRow(j))
            continue;
        Curve(XsOf(j), plot_.rows[j], axisOfRow_[j]);
        // Each slope curve directly follows its own curve and so takes the next style; Legend
        // lists the two in the same order.
        if (differentiated_)
            Curve(XsOf(j), slopes_[j], 1);
    }
}

void PlotBuilder::Bars()
{
    const int slots = columns_ > 1 ? static_cast<int>(columns_) - 1 : 1;
    const int d = 10000 / slots;
    const int series = static_cast<int>(plot_.rows.size());
    // Dividing by series + 1 leaves one bar width free per slot, half on each side. With 3 slots
    // and 2 series, d is 3333 and e is 1111, so the bars of the second slot start at 3333 + 555 =
    // 3888 and at 4999.
    const int e = d / (series + 1);
    for (int slot = 0; slot < slots; ++slot) {
        const std::string text =
            static_cast<size_t>(slot) < plot_.stringStore.size() ? plot_.stringStore[static_cast<size_t>(slot)]
                                                                 : std::string(NullText);
        Text(text, d / 2 + slot * d, 10000, 512, 1, font_, colour_, 0x2094);
        // Set on the element because Text resets the width in the draw state; each label gets the
        // width of one slot.
        page_->Element(page_->count - 1).abbreviationUnits = d;
    }
    for (int j = 0; j < series; ++j) {
        const std::vector<double>& row = plot_.rows[static_cast<size_t>(j)];
        const int axis = axisOfRow_[static_cast<size_t>(j)];
        const double yMin = axis == 0 ? plot_.yMin : plot_.yMinRight;
        const double ySpan = axis == 0 ? plot_.ySpan : plot_.ySpanRight;
        // Bars start from zero if the scale contains it, otherwise from the edge nearest to zero:
        // the bottom (10000) for a positive scale and the top (0) for a negative one.
        const int base = yMin <= 0.0 && yMin + ySpan >= 0.0 ? Position(0.0, yMin, ySpan, true)
                         : yMin > 0.0                       ? 10000
                                                            : 0;
        // Set after the slot labels because Text changes the shape flags. Legend builds its
        // samples with the same colour and pattern rule, so the two must be changed together.
        state_.lineColour = PlotPaletteColour7(j);
        state_.fillPattern = j;
        state_.shapeFlags = 0;
        for (int slot = 0; slot < slots; ++slot) {
            const double value = static_cast<size_t>(slot + 1) < row.size() ? row[static_cast<size_t>(slot + 1)] : DBL_MAX;
            if (!Plottable(value))
                continue;
            const int left = slot * d + e / 2 + j * e;
            const int top = Position(value, yMin, ySpan, true);
            // Puts the upper edge first for negative values too. On a scale from -10 to 10 the
            // base is 5000 and the value -5 lies at 7500, so the bar runs from 5000 to 7500.
            AppendPlotBar(page_, targets_, left, std::min(top, base), left + e, std::max(top, base));
        }
    }
}

// Draws the layers from top to bottom, each as high as its share of the total thickness. Row 0
// holds thicknesses, row 1 codes, and the rows after them come in pairs with the value at the top
// and at the bottom of each layer. Build makes sure that there are at least four rows.
void PlotBuilder::Layers()
{
    const std::vector<double>& thickness = plot_.rows[0];
    const std::vector<double>& codes = plot_.rows[1];
    double smallest = DBL_MAX;
    for (size_t i = 1; i < columns_; ++i)
        if (Plottable(thickness[i]) && thickness[i] != 0.0)
            smallest = std::min(smallest, std::fabs(thickness[i]));
    if (smallest == DBL_MAX)
        smallest = 1.0;
    std::vector<double> t(columns_, 0.0);
    double total = 0.0;
    for (size_t i = 1; i < columns_; ++i) {
        // A missing or zero thickness takes the smallest real one, so the layer stays visible.
        // Thicknesses 0.2, 0 and 0.4 become 0.2, 0.2 and 0.4 with a total of 0.8.
        t[i] = Plottable(thickness[i]) && thickness[i] != 0.0 ? std::fabs(thickness[i]) : smallest;
        total += t[i];
    }
    // Limits the height so that the thinnest layer gets at most 100; for the thicknesses 0.2, 0.2
    // and 0.4 the limit is 400. A smaller height is kept.
    state_.height = std::min(state_.height, static_cast<int>(100.0 * total / smallest));
    double lower = y_[0].defined() ? y_[0].min : 0.0;
    double upper = y_[0].defined() ? y_[0].max : 0.0;
    // Zero must lie within the scale because each polygon starts from the zero line at x0.
    lower = std::min(lower, 0.0);
    upper = std::max(upper, 0.0);
    double step = 0.0;
    const int intervals = NiceAxisRange(&lower, &upper, &step);
    plot_.xMin = lower;
    plot_.xSpan = upper - lower;
    if (plot_.xTicks)
        Ticks(intervals, 4, 0x4000, true, lower, step, lower, plot_.xSpan, 3, 9);
    const int x0 = Position(0.0, plot_.xMin, plot_.xSpan, false);
    double before = 0.0;
    for (size_t i = 1; i < columns_; ++i) {
        // With thicknesses 0.2, 0.2 and 0.4 the second layer runs from 2500 to 5000.
        const int top = static_cast<int>(before / total * 10000.0);
        const int bottom = static_cast<int>((before + t[i]) / total * 10000.0);
        const std::string label = i - 1 < plot_.stringStore.size() ? plot_.stringStore[i - 1] : std::string();
        if (!label.empty()) {
            Text(label, 0, static_cast<int>((before + t[i] / 2.0) / total * 10000.0), 1 << 5, 6, font_, colour_,
                 0x8092);
            // The layer's share of the total height, written to the element because Text resets
            // the visibility in the draw state.
            page_->Element(page_->count - 1).visibleFraction = t[i] / total;
        }
        for (size_t j = headerRows_; j + 1 < plot_.rows.size(); j += 2) {
            const double valueTop = plot_.rows[j][i];
            const double valueBottom = plot_.rows[j + 1][i];
            if (!Plottable(valueTop) || !Plottable(valueBottom))
                continue;
            const int code = Plottable(codes[i]) ? static_cast<int>(codes[i]) : 0;
            state_.fillPattern = code % 10;
            // The last digit of the code picks pattern and colour: 1 gives the first palette
            // entry, while 0 leads to index -1 and so to the fallback 0x000000.
            state_.lineColour = PlotPaletteColourPly(code % 10 - 1);
            const int xt = Position(valueTop, plot_.xMin, plot_.xSpan, false);
            const int xb = Position(valueBottom, plot_.xMin, plot_.xSpan, false);
            // A four-sided shape between the zero line and the line from top value to bottom
            // value; the first point is repeated to close it.
            AppendPlotPolygon(page_, targets_, {x0, top, xt, top, xb, bottom, x0, bottom, x0, top});
        }
        // Advanced once per layer, after all its value pairs, because they share the same top and
        // bottom.
        before += t[i];
    }
}

// Draws radius over angle around the centre of the box. On entry yMin and ySpan hold the raw data
// range set by Build; they are replaced by one range for both directions, so a circle has equal
// extents in plot units.
void PlotBuilder::Polar()
{
    double radius = std::max(std::fabs(plot_.yMin), std::fabs(plot_.yMin + plot_.ySpan));
    if (radius == 0.0)
        radius = 1.0;
    double lower = -radius, upper = radius, step = 0.0;
    const int intervals = NiceAxisRange(&lower, &upper, &step);
    plot_.xMin = plot_.yMin = lower;
    plot_.xSpan = plot_.ySpan = upper - lower;
    if (plot_.grid) {
        state_.lineStyle = 2;
        // The range covers the diameter, so half of its intervals give the circles from the centre
        // outwards.
        for (int k = 1; k <= intervals / 2; ++k) {
            const double r = step * k;
            std::vector<int> upperHalf, lowerHalf;
            for (int a = 0; a <= 180; a += 5) {
                const double angle = a * M_PI / 180.0;
                upperHalf.push_back(Position(r * std::cos(angle), lower, plot_.xSpan, false));
                upperHalf.push_back(Position(-r * std::sin(angle), lower, plot_.xSpan, false));
                // The lower half is the upper one mirrored through the centre at 5000, which
                // requires a range symmetric about zero. The entry at size - 2 is the x value just
                // added and back() is the y value.
                lowerHalf.push_back(10000 - upperHalf[upperHalf.size() - 2]);
                lowerHalf.push_back(10000 - upperHalf.back());
            }
            AppendPlotPolyline(page_, targets_, std::move(upperHalf));
            AppendPlotPolyline(page_, targets_, std::move(lowerHalf));
        }
    }
    Ticks(intervals, 2, 0, true, lower, step, lower, plot_.ySpan, 4, 6, true);
    Ticks(intervals, 4, 0, true, lower, step, lower, plot_.xSpan, 9, 1, true);
    for (size_t j = headerRows_; j < plot_.rows.size(); ++j) {
        UseNextCurveStyle();
        std::vector<int> points;
        for (size_t i = 1; i < columns_; ++i) {
            const double r = plot_.rows[j][i];
            const double a = plot_.rows[0][i];
            // Unlike in Curve, a missing point does not split the line; its neighbours are joined.
            if (!Plottable(r) || !Plottable(a))
                continue;
            // Angles are in degrees from the right, counterclockwise. The sine is negated because
            // y runs downwards: on a range of -1 to 1, radius 1 at 90 degrees lies at x 5000, y 0.
            points.push_back(Position(r * std::cos(a * M_PI / 180.0), plot_.xMin, plot_.xSpan, false));
            points.push_back(Position(-r * std::sin(a * M_PI / 180.0), plot_.xMin, plot_.xSpan, false));
        }
        if (points.size() >= 4) {
            // The data is repeated turned by 180 degrees, so angles from 0 to 180 fill the whole
            // circle. Both lines are appended under one style.
            std::vector<int> mirrored(points.size());
            for (size_t k = 0; k < points.size(); ++k)
                mirrored[k] = 10000 - points[k];
            AppendPlotPolyline(page_, targets_, points);
            AppendPlotPolyline(page_, targets_, std::move(mirrored));
        }
    }
}

void PlotBuilder::Legend()
{
    // Next free line on the left and right side. Legend elements, marked by flag 0x1000, carry
    // this line number as their y value instead of plot units.
    int lines[2] = {0, 0};
    int entry = 0;
    const int font = Font(plot_.legendFont);
    for (size_t j = headerRows_; j < plot_.rows.size(); ++j) {
        if (plot_.type == 5 && j % 2 == 0)
            continue;
        // Numbers the curves without their x rows: row 3 of a type 5 plot is curve 1, and row 1 of
        // a type 2 plot is curve 0.
        const size_t index = plot_.type == 5 ? j / 2 : j - headerRows_;
        std::string text = index < plot_.legendTexts.size() ? plot_.legendTexts[index]
                           : index < plot_.stringStore.size() ? plot_.stringStore[index]
                                                              : std::string();
        // Types 1 and 3 list their entries on the left; the others use the side of the curve's
        // axis.
        const int side = plot_.type == 1 || plot_.type == 3 ? 0 : axisOfRow_[j];
        Text(text, side == 0 ? 1100 : 8900, lines[side], 0, side == 0 ? 4 : 6, font, plot_.colour, 0x1004);
        if (plot_.type == 1) {
            state_.lineColour = PlotPaletteColour7(static_cast<int>(j));
            state_.fillPattern = static_cast<int>(j);
            state_.shapeFlags = 0x1000;
            AppendPlotBar(page_, targets_, 0, lines[side], 1000, lines[side]);
        } else if (plot_.type != 3) {
            SampleLine(side, lines[side], entry);
        }
        ++lines[side];
        ++entry;
        // The slope gets its own entry on the right, named for example "d(Force)/d(Time)", and
        // advances the entry number just as its curve advances the style.
        if (differentiated_) {
            const std::string curve = index < plot_.stringStore.size() ? plot_.stringStore[index] : text;
            Text("d(" + curve + ")/d(" + page_->axisTexts[1] + ")", 8900, lines[1], 0, 6, font, plot_.colour,
                 0x1004);
            SampleLine(1, lines[1], entry);
            ++lines[1];
            ++entry;
        }
    }
}

// Settles options and sizes, opens the plot, reads the rows, fixes the scales, then draws frames,
// texts, data and legend between the begin and end markers. Each stage uses values that the one
// before it left in the plot definition or the draw state. Returns 0, or -1 after a message.
int PlotBuilder::Build()
{
    const int type = plot_.type;
    if (!plot_.hasRows || plot_.rows.empty() || std::all_of(plot_.rows.begin(), plot_.rows.end(),
                                                            [](const auto& row) { return row.empty(); }))
        return Fail(TXI_GEN_NO_PLOT_DATA_DEFINED);
    const int group = type == 1 ? 0 : type == 3 ? 2 : 1;
    static const int zeroScale[] = {VRG_ROB_ZeroScale, VRG_ROI_ZeroScale, VRG_ROA_ZeroScale};
    static const int gridOption[] = {VRG_ROB_Grid, VRG_ROI_Grid, VRG_ROA_Grid};
    static const int widthOption[] = {VRG_ROB_BarWidth, VRG_ROI_Width, VRG_ROA_Width};
    static const int heightOption[] = {VRG_ROB_Height, VRG_ROI_Height, VRG_ROA_Height};
    // The option can switch the zero off but not on: a definition that already has something other
    // than 1 here keeps it.
    if (plot_.zeroInScale == 1)
        plot_.zeroInScale = GetIntVar(zeroScale[group]) != 0 ? 1 : 0;
    if (!plot_.gridGiven)
        plot_.grid = GetIntVar(gridOption[group]) != 0;
    if (!plot_.sizeGiven) {
        state_.width = 100 * GetIntVar(widthOption[group]);
        state_.height = 100 * GetIntVar(heightOption[group]);
    }
    // A size that is missing or not positive falls back to 4000 by 2000.
    state_.width = state_.width > 0 ? state_.width : 4000;
    state_.height = state_.height > 0 ? state_.height : 2000;
    for (int* fontKind : {&plot_.legendFont, &plot_.unitFont, &plot_.titleFont, &plot_.labelFont})
        if (*fontKind == -1)
            *fontKind = font_;
    plot_.endFont = font_;

    // Read before the append, so it is the index that the begin marker is about to get;
    // AppendPlotShape finds the marker through it.
    plot_.beginIndex = page_->count;
    AppendPlotMarker(page_, targets_, RE_PLOT_BEGIN);
    if (type == 4)
        AppendPlotMarker(page_, targets_, RE_PLOT_SQUARE);
    if (!PrepareRows())
        return -1;
    // For bars the width is meant per bar, so it grows with rows times value columns: 2 rows of 3
    // values make the plot 6 times as wide. Frames needs the result.
    if (type == 1)
        state_.width *= std::max<int>(1, static_cast<int>(plot_.rows.size() * (columns_ > 1 ? columns_ - 1 : 1)));
    if (quantities_[0] == -1 || (type == 3 && plot_.rows.size() < 4))
        return Fail(TXI_GEN_UNDEFINED_DATA);
    // Must come before YScale, which scales the right axis from the slopes collected here.
    if ((type == 2 || type == 5) && GetIntVar(VRG_ROI_Different) != 0)
        Differentiate();
    if (type != 3 && type != 4 && YScale() != 0)
        return -1;
    if (type == 4 && !y_[0].defined())
        return Fail(TXI_GEN_UNDEFINED_DATA);
    if (type == 4) {
        plot_.yMin = y_[0].min;
        plot_.ySpan = y_[0].max - y_[0].min;
    }
    Frames(true);
    TitlesAndUnits();
    if (type == 1) {
        Bars();
    } else if (type == 2 || type == 5) {
        Range x;
        // The x range comes from row 0, and for type 5 from each even row as well, so that all its
        // curves fit one axis.
        for (size_t j = 0; j < plot_.rows.size(); ++j)
            if (j == 0 || (type == 5 && j % 2 == 0))
                for (size_t i = 1; i < columns_; ++i)
                    x.widen(plot_.rows[j][i]);
        if (!x.defined())
            return Fail(TXI_GEN_UNDEFINED_DATA);
        // A header of 0 in the x row of a type 2 plot marks its values as angles.
        XAxis(x, type == 2 && plot_.rows[0][0] == 0.0);
        if (type == 5) {
            // This marker's targets depend on equalScale instead of targets_. It carries both axis
            // spans rounded to integers, so it has to follow XAxis and YScale.
            ResultElement& spans = page_->Element(AppendPlotMarker(page_, plot_.equalScale ? 1 : 0, RE_PLOT_SPANS)->count - 1);
            spans.xSpan = static_cast<int>(std::lround(plot_.xSpan));
            spans.ySpan = static_cast<int>(std::lround(plot_.ySpan));
        }
        Curves();
    } else if (type == 3) {
        Layers();
    } else {
        Polar();
    }
    if (plot_.legend)
        Legend();
    // Comes last before the end marker, when sizes are final and it is known which frames are
    // still to be added.
    Frames(false);
    AppendPlotMarker(page_, targets_, RE_PLOT_END);
    return 0;
}

} // namespace

// Builds the plot from the page's definition and then clears its texts whether or not that
// succeeded, so titles, labels and units do not carry over to the next plot. Returns the result of
// Build.
int BuildResultPlot(ResultPage* page, int targets, int font, int colour)
{
    const int result = PlotBuilder(page, targets, font, colour).Build();
    for (int var : {VRG_PlotTitle, VRG_PlotXLabel, VRG_PlotXUnit, VRG_PlotYLabel, VRG_PlotYUnit, VRG_PlotYLabelR,
                    VRG_PlotYUnitR})
        SetStringVar(var, "");
    page->plotTitle.clear();
    for (std::string& text : page->axisTexts)
        text.clear();
    // From here on AppendPlotShape no longer writes frame geometry into this plot's begin element.
    page->plot.beginIndex = -1;
    return result;
}
