// Layout helpers of a result page: text measurement, wrapping, fitting a text
// to a width and the column positions of a table.
#include "results/results_internal.h"

#include "gui/app.h"

#include <algorithm>

void MeasureText(AppPainter* painter, std::string_view text, int* width, int* height)
{
    AppTextExtent(painter, std::string(text), width, height);
}

namespace {

int TextWidth(AppPainter* painter, std::string_view text)
{
    int width = 0;
    MeasureText(painter, text, &width, nullptr);
    return width;
}

} // namespace

// Returns the bytes to consume, while `length` receives the bytes that belong to the line. They
// differ when a line feed or blank is dropped at the break: "ab\ncd" with room for "ab" gives
// length 2 and returns 3.
size_t NextWrappedLine(AppPainter* painter, std::string_view text, int width, size_t* length)
{
    const size_t lineFeed = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, lineFeed);
    if (TextWidth(painter, line) <= width) {
        *length = line.size();
        return lineFeed < text.size() ? lineFeed + 1 : text.size();
    }
    // The last blank before which the line still fits.
    size_t cut = 0;
    for (size_t blank = line.find_first_of(" \t"); blank != std::string_view::npos;
         blank = line.find_first_of(" \t", blank + 1)) {
        // A blank at position 0 leaves `cut` at 0, which counts as no break found, so a line never
        // ends before its first character.
        if (blank > 0 && TextWidth(painter, line.substr(0, blank)) > width)
            break;
        cut = blank;
    }
    if (cut > 0) {
        *length = cut;
        return cut + 1;
    }
    // Not even the first word fits: cut it by the width of "X".
    const int characters = std::max(1, width / std::max(1, TextWidth(painter, "X")) - 1);
    *length = std::max<size_t>(1, Utf8Prefix(line, static_cast<size_t>(characters)));
    // No blank is dropped here, so both values agree. Taking at least one byte keeps
    // CountWrappedLines moving forward even when the width is tiny.
    return *length;
}

int CountWrappedLines(AppPainter* painter, std::string_view text, int width)
{
    int lines = 0;
    // An empty text counts 0 lines and a final line feed adds none: "a\n" gives 1, "a\n\nb" gives
    // 3.
    while (!text.empty()) {
        size_t length = 0;
        text.remove_prefix(NextWrappedLine(painter, text, width, &length));
        ++lines;
    }
    return lines;
}

std::string FitTextToWidth(AppPainter* painter, std::string_view text, int limit)
{
    std::string copy(text.substr(0, Utf8Prefix(text, 255)));
    if (TextWidth(painter, copy) <= limit)
        return copy;
    // The mark's width is reserved first: with a limit of 50 and a mark 6 wide, the text is
    // shortened until it measures at most 44.
    const int room = limit - TextWidth(painter, "»");
    if (room <= 0)
        return "»";
    // Each pass drops one whole character, not one byte, so a multi-byte character is never split.
    while (!copy.empty() && TextWidth(painter, copy) > room)
        copy.resize(Utf8Prefix(copy, Utf8Length(copy) - 1));
    return copy + "»";
}

void LayoutTableColumns(AppPainter* painter, const ResultPage* page, int first, std::vector<int>& columns, int mode)
{
    columns.assign(1, 0);
    for (int i = first; i < page->count; ++i) {
        const ResultElement& cell = page->Element(i);
        if (cell.kind != RE_TEXT || (cell.textFlags & TEXT_TABLE_CELL) == 0)
            break;
        if (cell.column < 0)
            continue;
        // Widths are stored one entry up, so that after summing, columns[c] is the left edge of
        // column c and columns[c + 1] its right edge.
        const size_t entry = static_cast<size_t>(cell.column) + 1;
        if (columns.size() <= entry)
            columns.resize(entry + 1, 0);
        if ((cell.targets & mode) == 0 || (cell.textFlags & TEXT_AFTER_PREVIOUS) != 0)
            continue;
        AppSetResultFont(painter, cell.fontKind);
        columns[entry] = std::max(columns[entry], TextWidth(painter, cell.text));
    }
    columns[0] = page->cw;
    // With page->cw at 10 and widths of 40 and 25, the entries become 10, 50 and 75.
    for (size_t i = 1; i < columns.size(); ++i)
        columns[i] += columns[i - 1];
    // Measuring may have left another cell's font selected, so the first cell's font is set again.
    if (first < page->count)
        AppSetResultFont(painter, page->Element(first).fontKind);
}
