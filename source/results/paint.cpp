// The paint pass of a result page: the laid-out elements drawn on the screen
// (the visible region only) or cut into printer pages with their frames.
#include "results/results_internal.h"

#include "gui/app.h"

#include <algorithm>

namespace {

constexpr int kMaxPrintedPages = 50;
constexpr int kGraphFrameColour = 0x909090;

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
        AppDrawText(painter, x, y, flags, text.text);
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

// The outline of a graph's picture until its drawer paints one.
void DrawGraphFrame(AppPainter* painter, const ResultPage* page, const ResultElement& graph)
{
    const int x = graph.x - page->originX;
    const int y = graph.y - page->originY - Drawing.bodyOffset;
    if (y + graph.lineHeight < 0 || y > page->visibleHeight || x > page->visibleWidth)
        return;
    AppSetLinePen(0, kGraphFrameColour, Drawing.printing ? 1 : 0);
    const int right = x + graph.width;
    const int bottom = y + graph.lineHeight;
    const AppPoint box[] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}, {x, y}};
    AppDrawPolyline(painter, box, 5);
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
    return (element.kind == RE_TEXT || element.kind >= RE_GRAPH_LINE) && top >= page->originY + page->visibleHeight;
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
        if (element.kind == RE_TEXT) {
            if (element.text.empty())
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
            DrawGraphFrame(painter, page, element);
        }
        if (mode == MODE_PRINTER && i == page->count - 1 && Drawing.continuation) {
            --i;
            breakPending = true;
        }
    }
    page->originX = rememberedOriginX;
    page->severalPages = false;
}
