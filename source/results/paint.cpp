// The paint pass of a result page: the laid-out elements drawn on the screen
// (the visible region only) or cut into printer pages with their frames.
#include "results/results_internal.h"

#include "gui/app.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMaxPrintedPages = 50;

// The top of a text from its y and its vertical alignment.
int TextTop(const ResultElement& text)
{
    if ((text.textFlags & TEXT_BOTTOM) != 0)
        return text.y - text.lineHeight;
    if ((text.textFlags & TEXT_MIDDLE) != 0)
        return text.y - text.lineHeight / 2;
    return text.y;
}

// The left end of a text from its x and its horizontal alignment.
int TextLeft(const ResultElement& text)
{
    if ((text.textFlags & TEXT_RIGHT) != 0)
        return text.x - text.width;
    if ((text.textFlags & TEXT_CENTRED) != 0)
        return text.x - text.width / 2;
    return text.x;
}

// Draws a laid-out text; returns false to ask for a page break (printer only)
// and then draws nothing.
bool DrawResultText(AppPainter* painter, const ResultPage* page, const ResultElement& text, int mode)
{
    const int top = TextTop(text);
    const int height = text.wrappedLines * text.lineHeight;
    if (mode == MODE_PRINTER) {
        const int rightEnd = text.x - page->originX + ((text.textFlags & TEXT_RIGHT) != 0 ? 0 : text.width);
        if (rightEnd > Drawing.lineWidthLimit && text.wrappedLines <= 1)
            Drawing.continuation = true;
        if (top + height - page->originY - Drawing.bodyOffset >= Drawing.pageBodyHeight - Drawing.footerHeight)
            return false;
    }
    if (text.text.find_first_not_of(' ') == std::string::npos)
        return true;
    const int left = TextLeft(text) - page->originX;
    if (top + height <= page->originY || top >= page->originY + page->visibleHeight || left >= page->visibleWidth ||
        left + text.width <= 0)
        return true;
    const int x = text.x - page->originX;
    int y = text.y - page->originY - Drawing.bodyOffset;
    const int flags = text.textFlags & (TEXT_CENTRED | TEXT_RIGHT | TEXT_MIDDLE | TEXT_BOTTOM);
    if (text.wrappedLines <= 1) {
        const bool abbreviated = text.kind == RE_PLOT_TEXT && (text.placementFlags & 0x2000) != 0;
        AppDrawText(painter, x, y, flags,
                    abbreviated ? FitTextToWidth(painter, text.text, text.abbreviationWidth) : text.text);
        return true;
    }
    std::string_view rest = text.text;
    while (!rest.empty()) {
        size_t length = 0;
        const size_t next = NextWrappedLine(painter, rest, text.wrapWidth, &length);
        const std::string line(rest.substr(0, std::min(length, Utf8Prefix(rest, 255))));
        AppDrawText(painter, x, y, flags, line);
        rest.remove_prefix(next);
        y += text.lineHeight;
    }
    return true;
}

// A graph's picture at its place on the screen or the printer page, or its
// empty frame while it has none.
void DrawGraphFrame(AppPainter* painter, const ResultPage* page, const ResultElement& graph)
{
    const int x = graph.x - page->originX;
    const int y = graph.y - page->originY - Drawing.bodyOffset;
    if (y + graph.lineHeight < 0 || y > page->visibleHeight || x > page->visibleWidth)
        return;
    PaintGraphPicture(painter, graph, x, y, Drawing.printing);
}

// The pen of a plot element: its colour and line style (a printer without
// colour draws black).
void SetResultElementPen(const ResultElement& element)
{
    AppSetLinePen(element.lineStyle, static_cast<uint32_t>(element.colour), Drawing.printing ? 1 : 0);
}

// A line of a plot in drawing coordinates; skipped when it lies wholly outside
// the visible rectangle.
void DrawResultLine(AppPainter* painter, const ResultPage* page, int x1, int y1, int x2, int y2)
{
    x1 -= page->originX;
    x2 -= page->originX;
    y1 -= page->originY + Drawing.bodyOffset;
    y2 -= page->originY + Drawing.bodyOffset;
    if ((x1 < 0 && x2 < 0) || (x1 > page->visibleWidth && x2 > page->visibleWidth) || (y1 < 0 && y2 < 0) ||
        (y1 > page->visibleHeight && y2 > page->visibleHeight))
        return;
    const AppPoint line[] = {{x1, y1}, {x2, y2}};
    AppDrawPolyline(painter, line, 2);
}

// The four sides of a plot frame. On paper a frame that reaches the footer
// asks for a page break (false) and draws nothing.
bool DrawResultTableBox(AppPainter* painter, const ResultPage* page, const ResultElement& frame, int mode)
{
    if (mode == MODE_PRINTER &&
        frame.y2 - page->originY - Drawing.bodyOffset >= Drawing.pageBodyHeight - Drawing.footerHeight)
        return false;
    if (frame.x1 < frame.x2 && frame.y1 < frame.y2) {
        DrawResultLine(painter, page, frame.x1, frame.y1, frame.x2, frame.y1);
        DrawResultLine(painter, page, frame.x2, frame.y1, frame.x2, frame.y2);
        DrawResultLine(painter, page, frame.x2, frame.y2, frame.x1, frame.y2);
        DrawResultLine(painter, page, frame.x1, frame.y2, frame.x1, frame.y1);
    }
    return true;
}

// The hatch of a fill pattern: none for pattern 0, else the App brush pattern.
int HatchOf(int pattern)
{
    static const int hatches[] = {-1, 0, 1, 3, 2, 4, 5};
    return hatches[((pattern % 7) + 7) % 7];
}

// A bar or polygon: white underneath, then its hatch in its colour, then (a
// polygon) its outline.
void DrawResultFill(AppPainter* painter, const ResultPage* page, const ResultElement& element)
{
    const int dx = page->originX;
    const int dy = page->originY + Drawing.bodyOffset;
    std::vector<AppPoint> points;
    if (element.kind == RE_PLOT_BAR) {
        const int left = std::min(element.x1, element.x2) - dx, right = std::max(element.x1, element.x2) - dx;
        const int top = std::min(element.y1, element.y2) - dy, bottom = std::max(element.y1, element.y2) - dy;
        if (right < 0 || left > page->visibleWidth || bottom < 0 || top > page->visibleHeight)
            return;
        points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    } else {
        for (size_t k = 0; k + 1 < element.pxPoints.size(); k += 2)
            points.push_back({element.pxPoints[k] - dx, element.pxPoints[k + 1] - dy});
    }
    if (points.size() < 3)
        return;
    const int count = static_cast<int>(points.size());
    SetResultElementPen(element);
    AppSetFillBrush(0xFFFFFF, painter, 6, Drawing.printing ? 1 : 0);
    AppDrawPolygon(count, points.data(), painter);
    const int hatch = HatchOf(element.fillPattern);
    if (hatch >= 0) {
        AppSetFillBrush(static_cast<uint32_t>(element.colour), painter, hatch, Drawing.printing ? 1 : 0);
        AppDrawPolygon(count, points.data(), painter);
    }
    AppSetFillBrush(0, painter, -1, 0);
}

// An open curve of a plot.
void DrawResultPolyline(AppPainter* painter, const ResultPage* page, const ResultElement& element)
{
    std::vector<AppPoint> points;
    for (size_t k = 0; k + 1 < element.pxPoints.size(); k += 2)
        points.push_back({element.pxPoints[k] - page->originX,
                          element.pxPoints[k + 1] - page->originY - Drawing.bodyOffset});
    SetResultElementPen(element);
    AppDrawPolyline(painter, points.data(), static_cast<int>(points.size()));
}

// The first element to draw on the screen: the first row that reaches below
// the top of the visible region.
int FirstVisibleElement(const ResultPage* page)
{
    const auto row = std::upper_bound(page->rows.begin(), page->rows.end(), page->originY,
                                      [](int y, const ResultPage::Row& r) { return y < r.bottomSoFar; });
    return row == page->rows.end() ? page->count : row->first;
}

// Whether the screen paint may stop before element `index`: it starts a row
// below the visible region.
bool BelowVisibleRegion(const ResultPage* page, const ResultElement& element)
{
    const int top = element.kind == RE_TEXT ? TextTop(element) : element.y;
    return (element.kind == RE_TEXT || element.kind == RE_PLOT_BEGIN || element.kind >= RE_GRAPH_LINE) &&
           top >= page->originY + page->visibleHeight;
}

} // namespace

void PaintResultPage(ResultPage* page, AppPainter* painter, int mode)
{
    Drawing.pageCounter = 1;
    Drawing.pageLetter = 0;
    Drawing.continuation = false;
    Drawing.bodyOffset = 0;
    Drawing.printing = mode == MODE_PRINTER;
    int first = 0;
    if (mode == MODE_PRINTER) {
        DrawPageFrame(painter, page, page->tooWide);
        page->originY = 0;
    } else {
        first = FirstVisibleElement(page);
    }
    const int rememberedOriginX = page->originX;
    int bandFirst = first;
    bool breakPending = false;
    for (int i = first; i < page->count; ++i) {
        if (breakPending) {
            if (!Drawing.continuation && ++Drawing.pageCounter > kMaxPrintedPages)
                break;
            const bool continuation = Drawing.continuation;
            DrawPageFrame(painter, page, continuation);
            if (continuation) {
                page->originX += Drawing.pageWidth;
                Drawing.continuation = false;
                i = bandFirst;
            } else {
                page->originX = rememberedOriginX;
                bandFirst = i;
            }
            breakPending = false;
        }
        const ResultElement& element = page->Element(i);
        if ((element.targets & mode) == 0)
            continue;
        if (mode == MODE_SCREEN && BelowVisibleRegion(page, element))
            break;
        if (element.kind == RE_TEXT || element.kind == RE_PLOT_TEXT) {
            if (element.text.empty() || (element.kind == RE_PLOT_TEXT && element.wrappedLines == 0))
                continue;
            AppSetResultFont(painter, element.fontKind);
            AppSetTextColor(element.colour, Drawing.printing ? 1 : 0);
            if (!DrawResultText(painter, page, element, mode)) {
                if (!Drawing.continuation)
                    page->originY = TextTop(element);
                --i;
                breakPending = true;
            }
        } else if (element.kind >= RE_GRAPH_LINE && element.kind <= RE_GRAPH_EMPTY) {
            // On paper a graph that would cross the page's foot starts the next
            // page, unless it stands at the top of this one already.
            const int gap = 2 * page->lh; // kept above a graph that opens a page
            if (mode == MODE_PRINTER && element.y - page->originY > gap &&
                element.y + element.lineHeight - page->originY - Drawing.bodyOffset >=
                    Drawing.pageBodyHeight - Drawing.footerHeight) {
                if (!Drawing.continuation)
                    page->originY = element.y - gap;
                --i;
                breakPending = true;
                continue;
            }
            DrawGraphFrame(painter, page, element);
        } else if (element.kind == RE_PLOT_FRAME) {
            if ((element.shapeFlags & 0x100) != 0)
                continue;
            SetResultElementPen(element);
            if (!DrawResultTableBox(painter, page, element, mode)) {
                page->originY = element.y1;
                --i;
                breakPending = true;
            }
        } else if (element.kind == RE_PLOT_LINE || element.kind == RE_PLOT_AXIS) {
            if ((element.shapeFlags & 0x100) != 0)
                continue;
            SetResultElementPen(element);
            DrawResultLine(painter, page, element.x1, element.y1, element.x2, element.y2);
        } else if (element.kind == RE_PLOT_BAR || element.kind == RE_PLOT_POLYGON) {
            DrawResultFill(painter, page, element);
        } else if (element.kind == RE_PLOT_POLYLINE) {
            DrawResultPolyline(painter, page, element);
        }
        if (mode == MODE_PRINTER && i == page->count - 1 && Drawing.continuation) {
            --i;
            breakPending = true;
        }
    }
    page->originX = rememberedOriginX;
    page->severalPages = false;
}
