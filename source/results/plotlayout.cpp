// The layout of plots on a result page: margin slots sized by the plot's
// texts, the block a plot stands in, and every plot element mapped from plot
// units (0 to 10000 across the plot box) into device pixels.
#include "results/results_internal.h"

#include "gui/app.h"

#include <algorithm>
#include <cstdint>

namespace {

// Applies only to texts with flag 0x8000, whose visibleFraction is their share of the box height:
// the text goes when that share is lower than one line. With lh 16 and fraction 0.05, a box of 200
// px gives 10 and drops the text, one of 400 px gives 20 and keeps it.
bool IsDropped(const ResultElement& text, int boxHeight, int lh)
{
    return (text.placementFlags & 0x8000) != 0 && text.visibleFraction * boxHeight < lh;
}

// Returns the lowest set bit among bits 0 to 15, or -1 when none is set, which PlaceText takes as
// "not in a margin".
int FirstSlot(int slots)
{
    for (int j = 0; j < 16; ++j)
        if ((slots & (1 << j)) != 0)
            return j;
    return -1;
}

// The outer frame of a plot (shape flag 0x400) in hundredths of cw and lh.
const ResultElement* OuterFrame(const ResultPage* page, int first)
{
    // The scan stops at the plot's end marker, so a frame of a later plot on the same page is not
    // picked up. The first match wins.
    for (int i = first; i < page->count && page->Element(i).kind != RE_PLOT_END; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind == RE_PLOT_FRAME && (element.shapeFlags & 0x400) != 0)
            return &element;
    }
    return nullptr;
}

// The sum of slots from `from` to `to` inclusive.
int SlotSum(const int slots[16], int from, int to)
{
    // An empty range (from greater than to) gives 0. PlaceText relies on this for the last slot of
    // a side, such as slot 3, where it asks for 4 to 3.
    int sum = 0;
    for (int j = from; j <= to; ++j)
        sum += slots[j];
    return sum;
}

// Plot units to px along one side of the box.
int MapX(const PlotBlock& block, int64_t u)
{
    // The 64-bit product keeps large units from overflowing before the division. Units below 0 or
    // above 10000 are allowed and land outside the box, as the outward ticks of TickEnds do. With
    // boxX 100 and boxWidth 400, unit 2500 gives 200.
    return block.boxX + static_cast<int>(u * block.boxWidth / 10000);
}
int MapY(const PlotBlock& block, int64_t u)
{
    return block.boxY + static_cast<int>(u * block.boxHeight / 10000);
}

// The ends of a tick or grid line (shape flag 0x20) in plot units from its edge bits.
void TickEnds(ResultElement& line, const PlotBlock& block, int cw, int lh)
{
    // Flag 0x800 stretches the line over the whole box; otherwise it is a tick a quarter line high
    // or one character wide. These are fractions of the box, so the pixel length stays about the
    // same whatever the box size: lh 20 and height 500 give 0.01, that is 100 units or 5 px.
    const bool across = (line.shapeFlags & 0x800) != 0;
    const double t = across ? 1.0 : static_cast<double>(lh) / 4.0 / std::max(block.boxHeight, 1);
    const double u = across ? 1.0 : static_cast<double>(cw) / std::max(block.boxWidth, 1);
    const int edges = line.shapeFlags & 0xF;
    // Only the first set edge bit counts, tested in the order 1, 2, 4, 8. Just the coordinate
    // along the tick is rewritten; the other one keeps its position on the axis.
    if ((edges & 1) != 0) {
        line.unitY1 = 0;
        line.unitY2 = static_cast<int>(t * 10000.0);
    } else if ((edges & 2) != 0) {
        line.unitX1 = 0;
        line.unitX2 = static_cast<int>(u * 10000.0);
    } else if ((edges & 4) != 0 && (line.shapeFlags & 0x4000) != 0) {
        // With 0x4000 the tick points out of the box by a fifth of a line, on the side nearer to
        // its present unitY1. The new unitY1 is 0 or 10000, so laying the page out again picks the
        // same side.
        const int length = static_cast<int>(static_cast<double>(lh) / 5.0 / std::max(block.boxHeight, 1) * 10000.0);
        const bool below = line.unitY1 >= 5000;
        line.unitY1 = below ? 10000 : 0;
        line.unitY2 = below ? 10000 + length : -length;
    } else if ((edges & 4) != 0) {
        line.unitY1 = static_cast<int>((1.0 - t) * 10000.0);
        line.unitY2 = 10000;
    } else if ((edges & 8) != 0) {
        line.unitX1 = static_cast<int>((1.0 - u) * 10000.0);
        line.unitX2 = 10000;
    }
}

// Places a plot text: beside the box in its margin slot, on a legend line, or
// at its plot point.
void PlaceText(AppPainter* painter, ResultElement& text, const PlotBlock& block, const int slots[16], int cw, int lh)
{
    AppSetResultFont(painter, text.fontKind);
    MeasureText(painter, text.text, &text.width, &text.lineHeight);
    text.textFlags = text.alignFlags & (TEXT_CENTRED | TEXT_RIGHT | TEXT_MIDDLE | TEXT_BOTTOM);
    // A count of 0 marks a dropped text. The test uses the final box height, which may be smaller
    // than the height the slots were measured with.
    text.wrappedLines = IsDropped(text, block.boxHeight, lh) ? 0 : 1;
    text.abbreviationWidth = static_cast<int>(static_cast<int64_t>(text.abbreviationUnits) * block.boxWidth / 10000);
    const int slot = FirstSlot(text.marginSlots);
    const int right = block.boxX + block.boxWidth;
    const int bottom = block.boxY + block.boxHeight;
    // Slots run from the outside inwards on each side, so the highest number stands next to the
    // box and a text is pushed out by the slots after its own. With boxY 200, lh 20 and slot 3
    // holding 20, a slot 2 text gets y = 200 - 5 - 20 = 175.
    if (slot >= 0 && slot < 4) {
        text.x = MapX(block, text.unitX);
        text.y = block.boxY - lh / 4 - SlotSum(slots, slot + 1, 3);
    } else if (slot >= 4 && slot < 8) {
        text.x = block.boxX - cw / 2 - SlotSum(slots, slot + 1, 7);
        text.y = MapY(block, text.unitY);
    } else if (slot >= 8 && slot < 12) {
        text.x = MapX(block, text.unitX);
        text.y = bottom + lh / 4 + SlotSum(slots, slot + 1, 11);
    } else if (slot >= 12) {
        text.x = right + cw / 2 + SlotSum(slots, slot + 1, 15);
        text.y = MapY(block, text.unitY);
    } else if ((text.placementFlags & 0x1000) != 0) {
        text.x = MapX(block, text.unitX);
        text.y = block.legendTop + text.unitY * lh + lh / 2;
    } else {
        text.x = MapX(block, text.unitX);
        text.y = MapY(block, text.unitY);
    }
}

} // namespace

// Must run before LayoutPlotBlock, which turns the slot sizes into margins. The box is not laid
// out yet at this point, so the caller passes a height taken from the outer frame.
void MeasureMarginSlots(int first, AppPainter* painter, const ResultPage* page, int slots[16], int boxHeight)
{
    std::fill(slots, slots + 16, 0);
    bool firstEnd = true;
    for (int i = first; i < page->count && page->Element(i).kind != RE_PLOT_END; ++i) {
        const ResultElement& text = page->Element(i);
        if (text.kind != RE_PLOT_TEXT || IsDropped(text, boxHeight, page->lh))
            continue;
        int width = 0;
        int height = 0;
        AppSetResultFont(painter, text.fontKind);
        MeasureText(painter, text.text, &width, &height);
        if ((text.placementFlags & 0x2000) != 0 && text.abbreviationUnits > 0)
            width = std::min(width, text.abbreviationUnits * std::max(boxHeight, 1) / 10000);
        // A text may name several slots and then enlarges each of them; a slot ends up as large as
        // its largest text.
        for (int j = 0; j < 16; ++j) {
            if ((text.marginSlots & (1 << j)) == 0)
                continue;
            // Slots at the left and right stack sideways and need the text's width; those above
            // and below stack vertically and need its height.
            const bool side = (j >= 4 && j < 8) || j >= 12;
            slots[j] = std::max(slots[j], side ? width : height);
        }
        // Half of such a text may stick out past the box, so that half is reserved at the left for
        // the first one in element order and at the right for those after it. A width of 60
        // reserves 30.
        if ((text.placementFlags & 0x40) != 0) {
            const int slot = firstEnd ? 4 : 12;
            slots[slot] = std::max(slots[slot], width / 2);
            firstEnd = false;
        }
    }
}

void LayoutPlotBlock(int first, AppPainter* painter, const ResultPage* page, PlotBlock& block, const int slots[16])
{
    const int cw = page->cw;
    const int lh = page->lh;
    const ResultElement* frame = OuterFrame(page, first);
    // Without an outer frame the box defaults to 40 character widths by 20 lines: with cw 8 and lh
    // 16 that is 320 by 320 px.
    const int x1 = frame != nullptr ? frame->unitX1 : 0;
    const int y1 = frame != nullptr ? frame->unitY1 : 0;
    const int x2 = frame != nullptr ? frame->unitX2 : 4000;
    const int y2 = frame != nullptr ? frame->unitY2 : 2000;
    block.marginTop = SlotSum(slots, 0, 3);
    block.marginLeft = SlotSum(slots, 4, 7);
    block.marginBottom = SlotSum(slots, 8, 11);
    block.marginRight = SlotSum(slots, 12, 15);
    const int X1 = block.x + cw * x1 / 100;
    const int X2 = block.x + cw * x2 / 100;
    const int Y1 = block.top + lh * y1 / 100;
    const int Y2 = block.top + lh * y2 / 100;
    // The frame's size becomes the size of the box itself; margins, two character widths at the
    // left and one line at the top are added around it, so long labels enlarge the block and do
    // not squeeze the plot.
    block.boxX = X1 + 2 * cw + block.marginLeft;
    block.boxY = Y1 + lh + block.marginTop;
    block.boxWidth = X2 - X1;
    block.boxHeight = Y2 - Y1;
    bool square = false;
    const ResultElement* spans = nullptr;
    bool titleSeen = false;
    for (int i = first; i < page->count && page->Element(i).kind != RE_PLOT_END; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind == RE_PLOT_SQUARE)
            square = true;
        else if (element.kind == RE_PLOT_SPANS)
            spans = &element;
        else if (element.kind == RE_PLOT_TEXT && (element.targets & TARGET_PLOT_TITLE) != 0 && !titleSeen) {
            int width = 0;
            AppSetResultFont(painter, element.fontKind);
            MeasureText(painter, element.text, &width, nullptr);
            // The first title widens a box that is narrower than it. This has to happen before the
            // square and equal-scale steps, which work from the widened width.
            block.boxWidth = std::max(block.boxWidth, width);
            titleSeen = true;
        }
    }
    block.shiftX = block.shiftY = 0;
    // References into the block: the steps below change the box size in place.
    int& w = block.boxWidth;
    int& h = block.boxHeight;
    if (square) {
        // The longer side shrinks to the shorter one and the box is centred in the room left over:
        // 320 by 200 becomes 200 by 200 with shiftX 60.
        if (h < w) {
            block.shiftX = (w - h) / 2;
            w = h;
        } else {
            block.shiftY = (h - w) / 2;
            h = w;
        }
    } else if (spans != nullptr && spans->targets == 1 && spans->xSpan > 0 && spans->ySpan > 0) {
        // Pixels per data unit in each direction. The direction with more is shrunk until both
        // agree: 400 by 200 px over spans 10 and 10 gives ex 40 and ey 20, so w becomes 200 and
        // shiftX 100. The span checks above keep the divisions from a zero divisor.
        const double ey = static_cast<double>(h) / spans->ySpan;
        const double ex = static_cast<double>(w) / spans->xSpan;
        if (ey < ex) {
            block.shiftX = static_cast<int>(w * (1.0 - ey / ex)) / 2;
            w = static_cast<int>(w * ey / ex);
        } else {
            block.shiftY = static_cast<int>(h * (1.0 - ex / ey)) / 2;
            h = static_cast<int>(h * ex / ey);
        }
    }
    // Width and height come from the frame's size, not the shrunk box, so the space a shrunk box
    // was centred in still belongs to the block.
    block.width = 2 * cw + (X2 - X1) + block.marginRight + block.marginLeft;
    block.height = lh + (Y2 - Y1) + block.marginBottom + block.marginTop;
    // Covers a box that the title made wider than the frame.
    block.width = std::max(block.width, 2 * cw + w + block.marginRight + block.marginLeft);
    block.boxX += block.shiftX;
    block.boxY += block.shiftY;
    // The legend starts right below the bottom margin, at the same height whether or not the box
    // was shrunk.
    block.legendTop = Y1 + block.height;
}

int PlaceResultPlot(AppPainter* painter, ResultPage* page, int first, int top, int mode, int* right, int* bottom)
{
    const int cw = page->cw;
    const int lh = page->lh;
    int end = first;
    int legendLines = 0;
    while (end < page->count && page->Element(end).kind != RE_PLOT_END) {
        const ResultElement& element = page->Element(end);
        // Legend elements carry their line number in unitY, so the highest number plus one is the
        // count of lines to reserve.
        if (element.kind == RE_PLOT_TEXT && (element.placementFlags & 0x1000) != 0)
            legendLines = std::max(legendLines, element.unitY + 1);
        ++end;
    }
    // A plot without an end marker runs to the last element of the page; the clamp keeps the index
    // valid.
    const int last = std::min(end, page->count - 1);

    PlotBlock block;
    block.x = cw;
    block.top = top;
    const ResultElement* frame = OuterFrame(page, first);
    const int boxHeight = frame != nullptr ? lh * (frame->unitY2 - frame->unitY1) / 100 : 0;
    int slots[16];
    MeasureMarginSlots(first, painter, page, slots, boxHeight);
    LayoutPlotBlock(first, painter, page, block, slots);
    int height = block.height + legendLines * lh;

    // A block that would straddle a printer page moves to the next page when
    // it fits on one.
    if (mode == MODE_PRINTER && Drawing.pageBodyHeight > 0) {
        const int B = Drawing.pageBodyHeight;
        const int H = Drawing.headerHeight + (page->severalPages ? Drawing.labelHeight : 0);
        const int F = Drawing.footerHeight;
        const int topPage = (H + top + F) / B;
        const int bottomPage = (H + top + height + F) / B;
        // A block too tall for one page stays where it is. Example: B 1000, H and F 50, top 800,
        // height 300 give pages 0 and 1, so shift is 1000 - 900 = 100 and the block starts exactly
        // at page 1.
        if (topPage != bottomPage && height < B - F - H) {
            const int shift = bottomPage * B - (H + top + F);
            // These fields are absolute positions already computed from the old top, so they must
            // move together or box and legend would part from the block.
            block.top += shift;
            block.boxY += shift;
            block.legendTop += shift;
            // From here on the label height counts in H, also for the plots placed after this one.
            page->severalPages = true;
        }
    }

    page->Element(first).y = block.top;
    const int blockLeft = block.x;
    const int blockTop = block.top;
    for (int i = first; i <= last; ++i) {
        ResultElement& element = page->Element(i);
        switch (element.kind) {
        case RE_PLOT_FRAME:
            // Flag 0x200 marks the frame drawn around the plot box. Other frames start at their
            // own offset but take the size of the whole block, legend lines included.
            if ((element.shapeFlags & 0x200) != 0) {
                element.x1 = block.boxX;
                element.y1 = block.boxY;
                element.x2 = block.boxX + block.boxWidth;
                element.y2 = block.boxY + block.boxHeight;
            } else {
                element.x1 = blockLeft + cw * element.unitX1 / 100;
                element.y1 = blockTop + lh * element.unitY1 / 100;
                element.x2 = element.x1 + block.width;
                element.y2 = element.y1 + height;
            }
            break;
        case RE_PLOT_AXIS:
            // Tick ends must be settled in plot units before the shared code below maps them to
            // pixels.
            if ((element.shapeFlags & 0x20) != 0)
                TickEnds(element, block, cw, lh);
            [[fallthrough]];
        case RE_PLOT_LINE:
        case RE_PLOT_BAR:
            element.x1 = MapX(block, element.unitX1);
            element.x2 = MapX(block, element.unitX2);
            if ((element.shapeFlags & 0x1000) != 0) {
                element.y1 = block.legendTop + element.unitY1 * lh + (element.kind == RE_PLOT_BAR ? 2 : lh / 2);
                element.y2 = block.legendTop + element.unitY2 * lh + (element.kind == RE_PLOT_BAR ? lh - 2 : lh / 2);
            } else {
                element.y1 = MapY(block, element.unitY1);
                element.y2 = MapY(block, element.unitY2);
            }
            break;
        case RE_PLOT_POLYLINE:
        case RE_PLOT_POLYGON:
            element.pxPoints.resize(element.unitPoints.size());
            // Coordinates go in x, y pairs; the bound k + 1 also keeps an empty list or an odd
            // last value from being read past the end.
            for (size_t k = 0; k + 1 < element.unitPoints.size(); k += 2) {
                element.pxPoints[k] = MapX(block, element.unitPoints[k]);
                element.pxPoints[k + 1] = MapY(block, element.unitPoints[k + 1]);
            }
            // The points were just computed afresh and carry no shift, so the recorded origin has
            // to return to 0 with them.
            element.originX = element.originY = 0;
            break;
        case RE_PLOT_TEXT:
            PlaceText(painter, element, block, slots, cw, lh);
            break;
        default:
            break;
        }
    }
    *right = block.x + std::max(block.width, block.boxX + block.boxWidth + block.marginRight - block.x);
    *bottom = block.top + height;
    // The index of the plot's last element, so that a caller can go on with the one after it.
    return last;
}
