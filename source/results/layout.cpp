// The layout pass of a result page: every element measured and placed, on the
// screen or on the printer.
#include "results/results_internal.h"

#include "gui/app.h"

#include <algorithm>
#include <climits>

// Places the elements of a page in one walk from first to last and records the rows by which the
// paint pass finds its first visible element. LayoutResultPage sets the character cell and the
// limits in the shared Drawing, then hands each text, graph or plot to its placing function, while
// a Flow carries position, row height and extents from one to the next. The placing functions
// store coordinates in the elements, and the furthest right and bottom edges become the content
// size. PaintResultPage reads these results and Drawing, so layout has to run before it, in the
// same mode.
ResultDrawing Drawing;

namespace {

bool IsGraph(int kind)
{
    // A range test, so the graph kinds must stay contiguous in their enumeration, with
    // RE_GRAPH_LINE first and RE_GRAPH_EMPTY last.
    return kind >= RE_GRAPH_LINE && kind <= RE_GRAPH_EMPTY;
}

// The running values of one layout walk.
struct Flow {
    int x = 0;
    int y = 0;
    // Tallest single line of the row; the further lines of a wrapped text are added to y instead.
    int rowHeight = 0;
    int line = INT_MIN; // none
    int right = 0;
    int bottom = 0;
    bool inTable = false;
    const ResultElement* previous = nullptr; // last placed text
    // Column starts of the current table, reused by its cells while inTable is true.
    std::vector<int> columns;
};

// Starts a new row at element `first`: the next text goes below the tallest
// text of the current row.
void NewRow(ResultPage* page, Flow& flow, int first)
{
    flow.y += flow.rowHeight;
    flow.x = page->cw;
    flow.rowHeight = 0;
    // Carrying the larger bottom forward keeps bottomSoFar from ever falling between rows, which
    // the binary search in FirstVisibleElement needs. After a row that reached 140, a row starting
    // at 120 still records 140.
    const int bottomSoFar = page->rows.empty() ? flow.y : std::max(page->rows.back().bottomSoFar, flow.y);
    page->rows.push_back({flow.y, bottomSoFar, first});
}

// Raises the current row's bottom.
void ExtendRow(ResultPage* page, int bottom)
{
    page->rows.back().bottomSoFar = std::max(page->rows.back().bottomSoFar, bottom);
}

void PlaceText(AppPainter* painter, ResultPage* page, Flow& flow, int index, int mode)
{
    ResultElement& text = page->Element(index);
    if (text.line != flow.line) {
        NewRow(page, flow, index);
        flow.line = text.line;
    }
    AppSetResultFont(painter, text.fontKind);
    MeasureText(painter, text.text, &text.width, &text.lineHeight);
    flow.rowHeight = std::max(flow.rowHeight, text.lineHeight);
    text.wrappedLines = 1;
    text.y = flow.y;
    int left = 0;
    int rightEdge = 0;
    if ((text.textFlags & TEXT_TABLE_CELL) != 0) {
        // The columns are worked out once, at the first cell of a run; a plain text, graph or plot
        // clears inTable, so the next cell starts a new table.
        if (!flow.inTable) {
            LayoutTableColumns(painter, page, index, flow.columns, mode);
            flow.inTable = true;
        }
        const size_t column = static_cast<size_t>(std::max(0, text.column));
        const int start = column < flow.columns.size() ? flow.columns[column] : flow.x;
        // A cell ends where the next column starts; the last column has no such limit and ends at
        // its own text width. With columns at 10 and 110, a right-aligned text 30 wide in column 0
        // gets x 110 and left 80.
        const int end = column + 1 < flow.columns.size() ? flow.columns[column + 1] : start + text.width;
        if ((text.textFlags & TEXT_AFTER_PREVIOUS) != 0) {
            text.x = left = flow.x;
            rightEdge = left + text.width;
        } else if ((text.textFlags & TEXT_RIGHT) != 0) {
            text.x = rightEdge = end;
            left = end - text.width;
        } else if ((text.textFlags & TEXT_CENTRED) != 0) {
            // For centred and right-aligned cells x is the anchor, not the left edge; TextLeft in
            // the paint pass subtracts the width again.
            text.x = (start + end) / 2;
            left = text.x - text.width / 2;
            rightEdge = text.x + text.width / 2;
        } else {
            text.x = left = start;
            rightEdge = start + text.width;
        }
        // Halving an odd width loses a pixel: centred at 60, a width of 31 gives left 45 and
        // rightEdge 75, so left + width, 76, is taken.
        flow.x = std::max(rightEdge, left + text.width);
    } else {
        flow.inTable = false;
        left = text.column > 0 && flow.previous != nullptr ? flow.previous->x + flow.previous->width : page->cw;
        text.x = left;
        if (text.text.find('\n') != std::string::npos || text.width > Drawing.lineWidthLimit) {
            // The text wraps in what is left of the line, but never in less than one character
            // cell: with limit 800 and cw 10, left 200 gives 600 and left 795 gives 10.
            text.wrapWidth = std::max(Drawing.lineWidthLimit - left, page->cw);
            text.wrappedLines = std::max(1, CountWrappedLines(painter, text.text, text.wrapWidth));
            text.width = std::min(text.width, text.wrapWidth);
            // Only the lines after the first are added here, as rowHeight holds the first. Three
            // lines of 16 at y 100 move flow.y to 132, and the next row starts at 148, just below
            // the text.
            flow.y += (text.wrappedLines - 1) * text.lineHeight;
        }
        rightEdge = left + text.width;
        flow.x = rightEdge;
    }
    flow.previous = &text;
    const int bottom = text.y + text.wrappedLines * text.lineHeight;
    flow.right = std::max(flow.right, rightEdge);
    flow.bottom = std::max(flow.bottom, bottom);
    ExtendRow(page, bottom);
    if (mode == MODE_PRINTER && rightEdge > page->visibleWidth)
        page->tooWide = true;
}

// Device pixels per picture pixel of a graph: 1 on the screen; on paper the
// printer's resolution over the screen's 96 dots per inch (from the printed
// margin of 12 mm), so that a printed graph keeps its size beside the text.
double GraphUnit(int mode)
{
    if (mode != MODE_PRINTER)
        return 1.0;
    const int margin = AppPrinterMargins().x;
    const int screenMargin = PrinterMarginPixels(96);
    // A printer margin of 270 against a screen margin of 45 gives 6, so a picture 400 wide takes
    // 2400 pixels. A margin of zero or less falls back to 1 and avoids a division by zero.
    return margin > 0 && screenMargin > 0 ? static_cast<double>(margin) / screenMargin : 1.0;
}

// Graphs stand in a row of their own: at x 32 below the text before them.
// Their drawers make their pictures at the picture size.
void PlaceGraph(AppPainter* painter, ResultPage* page, Flow& flow, int index, int mode)
{
    ResultElement& graph = page->Element(index);
    const double unit = GraphUnit(mode);
    DrawResultGraph(painter, page, graph, unit);
    NewRow(page, flow, index);
    // Forces the next text into a new row, even if it has the same line number as the text before
    // the graph.
    flow.line = INT_MIN;
    flow.inTable = false;
    const int width = static_cast<int>(graph.pictureWidth * unit);
    const int height = static_cast<int>(graph.pictureHeight * unit);
    graph.textColumns = width / page->cw;
    graph.textLines = height / page->lh;
    graph.x = 32;
    graph.width = width;
    graph.lineHeight = height;
    page->imageFlag = true;
    const int lines = graph.textLines;
    if (mode == MODE_PRINTER) {
        graph.y = flow.y + 4 * page->lh;
        flow.y += (lines + 4) * page->lh;
    } else {
        graph.y = flow.y;
        // The division to whole lines drops a remainder, and the extra line covers it: height 410
        // with lh 16 gives 25 lines, and 26 * 16 = 416 clears the picture.
        flow.y += (lines + 1) * page->lh;
    }
    flow.right = std::max(flow.right, width + 50);
    flow.bottom = std::max(flow.bottom, flow.y);
    ExtendRow(page, std::max(flow.y, graph.y + height));
    if (mode == MODE_PRINTER && width + 32 > page->visibleWidth)
        page->tooWide = true;
}

// A plot stands in a block of its own below everything before it.
int PlacePlot(AppPainter* painter, ResultPage* page, Flow& flow, int index, int mode)
{
    NewRow(page, flow, index);
    flow.line = INT_MIN;
    flow.inTable = false;
    flow.previous = nullptr;
    int right = 0;
    int bottom = 0;
    // Starts from flow.bottom, the lowest edge so far, rather than from the current row, so the
    // plot clears taller neighbours too.
    const int last = PlaceResultPlot(painter, page, index, flow.bottom + page->lh, mode, &right, &bottom);
    // NewRow recorded the text position as the top; the plot's real y is known only after it has
    // been placed.
    page->rows.back().top = page->Element(index).y;
    flow.y = bottom;
    flow.rowHeight = 0;
    flow.right = std::max(flow.right, right);
    flow.bottom = std::max(flow.bottom, bottom);
    ExtendRow(page, bottom);
    if (mode == MODE_PRINTER && right > page->visibleWidth)
        page->tooWide = true;
    return last;
}

} // namespace

void LayoutResultPage(AppPainter* painter, ResultPage* page, int mode)
{
    AppSetResultFont(painter, 0);
    MeasureText(painter, "X", &page->cw, &page->lh);
    // Both are divisors in PlaceGraph, so a measured size of zero must not get through.
    page->cw = std::max(page->cw, 1);
    page->lh = std::max(page->lh, 1);
    if (mode == MODE_PRINTER) {
        // For the printer, contentWidth and contentHeight bring the page size in and are
        // overwritten with the measured size at the end, so they must be set again before each
        // printer layout.
        Drawing.lineWidthLimit = Drawing.pageWidth = page->contentWidth;
        Drawing.pageBodyHeight = page->contentHeight;
        BuildPageFrame(painter, page);
    } else {
        Drawing.lineWidthLimit = 80 * page->cw;
        Drawing.pageBodyHeight = 0;
        Drawing.headerHeight = Drawing.footerHeight = 0;
    }
    page->tooWide = false;
    page->rows.clear();

    Flow flow;
    const bool screen = mode == MODE_SCREEN;
    flow.x = page->cw;
    flow.y = screen ? page->lh : 0;
    flow.right = screen ? page->cw : 0;
    flow.bottom = screen ? page->lh : 0;
    // ExtendRow and NewRow build on the last row, so one exists before the first element is
    // placed.
    page->rows.push_back({flow.y, flow.y, 0});
    for (int i = 0; i < page->count; ++i) {
        const ResultElement& element = page->Element(i);
        if (element.kind == RE_TEXT) {
            // The mode values double as target bits. A text for the other target, or an empty one,
            // takes no space, and the paint pass skips it too.
            if ((element.targets & mode) != 0 && !element.text.empty())
                PlaceText(painter, page, flow, i, mode);
        } else if (IsGraph(element.kind)) {
            PlaceGraph(painter, page, flow, i, mode);
        } else if (element.kind == RE_PLOT_BEGIN) {
            // PlacePlot returns the plot's last element, so the loop goes on after the whole
            // block.
            i = PlacePlot(painter, page, flow, i, mode);
        }
    }
    page->contentWidth = flow.right + page->cw;
    page->contentHeight = flow.bottom + page->lh;
    if (mode == MODE_PRINTER)
        page->severalPages =
            page->contentHeight + Drawing.headerHeight + Drawing.footerHeight > Drawing.pageBodyHeight;
}
