// Drawing services over the App painter: anchored text, the result fonts, the
// text and line pens and the fill brush with their printer colours, and the
// recording painter that layout tests read.
#include "gui/app.h"
#include "gui/painter_internal.h"

#include <cassert>
#include <cmath>
#include <cstdio>

// Keeps the text pen, line pen, result font and printer settings as process-wide state that later
// drawing calls read. Choosing a text colour or line style only changes that state; the text,
// polyline and polygon functions put the matching pen on the painter just before they draw. The
// result font and the fill brush go to the painter at once, so the font must be chosen before text
// is measured or drawn. Printed colours are settled when a colour is set, so a later change of
// printer leaves the pens as they are. The recording painter instead turns drawing calls into
// lines of text with fixed character sizes.
AppPen TextPen;
AppPen LinePen;
AppFont CurrentResultFont;
PrinterState Printer;

namespace {

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;

// The colour a print shows: the colour itself unless printing without a
// colour printer, where lines and text turn black.
uint32_t PrintedColor(uint32_t color, int printing)
{
    return printing && !AppPrinterInColour() ? BLACK : color;
}

std::string Hex(uint32_t color)
{
    char text[16];
    // The mask drops the top byte so the colour fits six digits: 0xFF becomes 0000ff.
    std::snprintf(text, sizeof text, "%06x", color & 0xFFFFFF);
    return text;
}

} // namespace

// ---- the recording painter ----

AppRecordingPainter::AppRecordingPainter(int charWidth, int lineHeight)
    : charWidth_(charWidth), lineHeight_(lineHeight)
{
}

void AppRecordingPainter::setFont(const AppFont& f)
{
    font = f;
    operations.push_back("font " + f.family + " " + std::to_string(f.pointSize) + (f.bold ? " bold" : "") +
                         (f.italic ? " italic" : ""));
}

void AppRecordingPainter::setPen(const AppPen& p)
{
    // A pen change adds no entry of its own; the colour shows up in the text, line and polygon
    // entries that follow.
    pen = p;
}

void AppRecordingPainter::setBrush(uint32_t color, int pattern)
{
    brushColor = color;
    brushPattern = pattern;
}

void AppRecordingPainter::drawText(int x, int baseline, const std::string& text)
{
    operations.push_back("text " + std::to_string(x) + " " + std::to_string(baseline) + " " + Hex(pen.color) + " " +
                         text);
}

int AppRecordingPainter::textWidth(const std::string& text)
{
    // Counts bytes, not characters, so a two-byte UTF-8 letter measures twice as wide as an ASCII
    // one.
    return charWidth_ * static_cast<int>(text.size());
}

int AppRecordingPainter::lineSpacing()
{
    return lineHeight_;
}

void AppRecordingPainter::drawLine(int x1, int y1, int x2, int y2)
{
    operations.push_back("line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                         std::to_string(y2) + " " + Hex(pen.color) + " " + std::to_string(pen.style));
}

void AppRecordingPainter::drawPolyline(const AppPoint* points, int count)
{
    // Recorded as separate lines: three points give two line entries, and a count of 0 or 1 gives
    // none.
    for (int i = 1; i < count; ++i)
        drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void AppRecordingPainter::drawPolygon(const AppPoint* points, int count)
{
    std::string line = "polygon";
    for (int i = 0; i < count; ++i)
        line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    operations.push_back(line + " " + Hex(pen.color) + " fill " + Hex(brushColor) + " " + std::to_string(brushPattern));
}

void AppRecordingPainter::drawRect(int x, int y, int width, int height)
{
    operations.push_back("rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                         std::to_string(height));
}

void AppRecordingPainter::fillRect(int x, int y, int width, int height, uint32_t color)
{
    operations.push_back("fill " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                         std::to_string(height) + " " + Hex(color));
}

void AppRecordingPainter::translate(int dx, int dy)
{
    operations.push_back("translate " + std::to_string(dx) + " " + std::to_string(dy));
}

void AppRecordingPainter::rotate(double degrees)
{
    char text[32];
    // %g drops trailing zeros, so 90.0 is recorded as "rotate 90".
    std::snprintf(text, sizeof text, "rotate %g", degrees);
    operations.push_back(text);
}

void AppRecordingPainter::save() { operations.push_back("save"); }
void AppRecordingPainter::restore() { operations.push_back("restore"); }
void AppRecordingPainter::newPage() { operations.push_back("page"); }

void AppRecordingPainter::clipRect(int x, int y, int width, int height)
{
    operations.push_back("clip " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                         std::to_string(height));
}

void AppRecordingPainter::setOpacity(double opacity)
{
    char text[32];
    std::snprintf(text, sizeof text, "opacity %g", opacity);
    operations.push_back(text);
}

// ---- text ----

void AppTextExtent(AppPainter* painter, const std::string& text, int* width, int* height)
{
    // Either result pointer may be null when the caller needs one measure only.
    if (width)
        *width = painter->textWidth(text);
    if (height)
        *height = painter->lineSpacing();
}

// Moves the anchor (x, y) to the left end of the baseline. With a text 32 wide, a line spacing of
// 16 and the anchor (100, 50), TA_RIGHT and TA_BOTTOM give x = 68 and y = 34, and the text is
// drawn at baseline 34 + 16 = 50. Without flags the anchor is the top left corner and the baseline
// lies at 66.
void AppDrawText(AppPainter* painter, int x, int y, int flags, const std::string& text)
{
    std::string shown = text;
    // Tabs are replaced before measuring, so the width used for the anchor belongs to the text
    // that is drawn.
    for (char& c : shown)
        if (c == '\t')
            c = ' ';
    int w = 0, h = 0;
    AppTextExtent(painter, shown, &w, &h);
    if (!(flags & TA_ROTATED)) {
        if (flags & TA_RIGHT)
            x -= w;
        else if (flags & TA_HCENTER)
            x -= w / 2;
        if (flags & TA_BOTTOM)
            y -= h;
        else if (flags & TA_VCENTER)
            y -= h / 2;
    } else {
        // For rotated text the width runs along y and the line height along x, so the two offsets
        // swap axes.
        if (flags & TA_RIGHT)
            y += w;
        else if (flags & TA_HCENTER)
            y += w / 2;
        if (flags & TA_BOTTOM)
            x -= h;
        else if (flags & TA_VCENTER)
            x -= h / 2;
    }
    // The text pen stays on the painter afterwards; a line drawn directly on it takes this pen,
    // not LinePen.
    painter->setPen(TextPen);
    painter->drawText(x, y + h, shown);
}

// Builds the font from the settings on each call, so changed settings show at the next call. The
// kind indexes a table of 15 rows and must lie in 0 to 14. With a ResultFontSize of 10, kind 8
// gives 12 point bold and kind 13 gives the fixed font at 8 point.
AppFont ResultFontOfKind(int kind)
{
    assert(kind >= 0 && kind <= 14);
    // size offset, bold, italic; kinds 12 and 13 are fixed-pitch
    static const struct {
        int sizeOffset;
        bool bold;
        bool italic;
    } kinds[15] = {
        {0, false, false},  {0, false, true},  {0, true, false},  {-1, false, false}, {-1, false, true},
        {-1, true, false},  {2, false, false}, {2, false, true},  {2, true, false},   {4, false, false},
        {4, false, true},   {4, true, false},  {0, false, false}, {-2, false, false}, {-4, false, false},
    };
    bool fixed = kind == 12 || kind == 13;
    return {fixed ? AppSettings.FixedResultFont : AppSettings.ResultFont,
            AppSettings.ResultFontSize + kinds[kind].sizeOffset, kinds[kind].bold, kinds[kind].italic};
}

void AppSetResultFont(AppPainter* painter, int kind)
{
    CurrentResultFont = ResultFontOfKind(kind);
    painter->setFont(CurrentResultFont);
}

// ---- pens and brushes ----

void AppSetTextColor(uint32_t color, int printing)
{
    TextPen.color = PrintedColor(color, printing);
}

void AppSetLinePen(int style, uint32_t color, int printing)
{
    // A style outside 0 to 4 keeps the style of the previous call, while width and colour are
    // still replaced.
    if (style >= 0 && style <= 4)
        LinePen.style = style;
    LinePen.width = 1;
    LinePen.color = PrintedColor(color, printing);
}

void AppSetFillBrush(uint32_t color, AppPainter* painter, int pattern, int printing)
{
    // Unlike pens, fills keep white when printing without colour, so white areas don't turn into
    // black blocks. The mask makes the test ignore the top byte.
    if (printing && !AppPrinterInColour())
        color = (color & 0xFFFFFF) == WHITE ? WHITE : BLACK;
    painter->setBrush(color, pattern >= 0 && pattern <= 6 ? pattern : -1);
}

void AppDrawPolyline(AppPainter* painter, const AppPoint* points, int count)
{
    painter->setPen(LinePen);
    painter->drawPolyline(points, count);
}

void AppDrawPolygon(int count, const AppPoint* points, AppPainter* painter)
{
    painter->setPen(LinePen);
    // The last point is left out because a polygon closes itself. Callers pass the first point
    // again at the end: a triangle comes as 4 points and 3 are drawn. Without that repeat a corner
    // would be lost.
    painter->drawPolygon(points, count - 1);
}

// ---- the printer ----

bool AppPrinterInColour()
{
    return Printer.exists && Printer.colour;
}

void AppSetPrinterResolution(int dotsPerInch)
{
    // Takes effect at the next AppBeginPrint, which reads it for the page resolution and the
    // margins.
    Printer.dotsPerInch = dotsPerInch;
}

int PrinterMarginPixels(int dotsPerInch)
{
    // 25.4 millimetres make an inch, so this is 12 mm in printer pixels, rounded to the nearest:
    // 600 dots per inch give 283.46, hence 283.
    return static_cast<int>(std::lround(dotsPerInch * 12 / 25.4));
}

AppPoint AppPrinterMargins()
{
    return Printer.margins;
}
