// Internals of source/results shared by its files: text measures in
// characters, the table-column helpers and the short version rule.
#pragma once

#include "results/results.h"

#include "gui/app.h"

#include <string_view>

// The number of characters (UTF-8 code points) of `text`.
size_t Utf8Length(std::string_view text);

// The byte length of the first `characters` characters of `text` (the whole
// text when it is shorter).
size_t Utf8Prefix(std::string_view text, size_t characters);

// For the run of consecutive table cells (text flag 0x100) that starts at
// element `first`: every printed cell without text flag 0x800 widens entry
// `column` of `widths` to its length in characters, growing the table as
// needed. Returns the index after the run.
int TextTableColumnWidths(const ResultPage* page, int first, std::vector<int>& widths);

// `version` (points between numbers) cut short by the rule of
// GetShortVersionText.
std::string ShortVersionText(std::string_view version);

// ---------------------------------------------------------------------------
// Layout and painting (layout.cpp, paint.cpp, frame.cpp, wrap.cpp)
// ---------------------------------------------------------------------------

// The modes of the layout and paint passes; each is also the targets bit of
// the elements it shows.
enum ResultMode : int {
    MODE_SCREEN = 1,
    MODE_PRINTER = 2,
};

// The drawing state of one layout or paint pass. The GUI thread runs one pass
// at a time, so there is one for the process.
struct ResultDrawing {
    int lineWidthLimit = 0; // 80 character widths on the screen, the printable width on paper
    int pageWidth = 0;      // printer: printable width
    int pageBodyHeight = 0; // printer: printable height; 0 on the screen
    int headerHeight = 0;
    int footerHeight = 0;
    int labelHeight = 0;
    int bodyOffset = 0; // elements are drawn at y - origin y - bodyOffset
    int pageCounter = 1;
    char pageLetter = 0; // 0: none
    bool continuation = false;
    bool printing = false; // colours follow the printer's colour mode
};
extern ResultDrawing Drawing;

// The width and line spacing of `text` in the painter's current font.
void MeasureText(AppPainter* painter, std::string_view text, int* width, int* height);

// The number of lines `text` needs at `width` px: 0 for an empty text, else at
// least 1. Lines break at blanks and line feeds; a word wider than the width is
// cut by the width of "X".
int CountWrappedLines(AppPainter* painter, std::string_view text, int width);

// The first line of `text` at `width` px: its length in bytes goes to *length
// (at least one character of a non-empty text) and the offset where the rest
// begins is returned (after the blank or line feed that ended the line).
size_t NextWrappedLine(AppPainter* painter, std::string_view text, int width, size_t* length);

// For the run of table cells starting at `first`: the start of every column in
// px, entry 0 the page's left margin, entry i + 1 the start of column i + 1,
// from the widest cell of each column shown in `mode`.
void LayoutTableColumns(AppPainter* painter, const ResultPage* page, int first, std::vector<int>& columns, int mode);

// The text cut to `limit` px: unchanged when it fits, else shortened and ended
// with "»"; "»" alone when nothing else fits.
std::string FitTextToWidth(AppPainter* painter, std::string_view text, int limit);

// The geometry of one plot block (LayoutPlotBlock): its left edge and top
// (input), the plot box in px, the block's size and margins, and the top of
// the legend lines below the box.
struct PlotBlock {
    int x = 0;
    int top = 0;
    int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    int width = 0, height = 0;
    int marginTop = 0, marginLeft = 0, marginRight = 0, marginBottom = 0;
    int shiftX = 0, shiftY = 0;
    int legendTop = 0;
};

// The margin slot sizes of the plot whose RE_PLOT_BEGIN is `first`: for every
// plot text up to RE_PLOT_END (a text with placement flag 0x8000 only while
// its visibility fraction of `boxHeight` px is at least one line), slots
// 0 to 3 (above the box) and 8 to 11 (below) take the tallest, 4 to 7 (left)
// and 12 to 15 (right) the widest text that occupies them; a first or last
// tick text (placement flag 0x40) also reserves half its width, the first
// such text on the left, every later one on the right.
void MeasureMarginSlots(int first, AppPainter* painter, const ResultPage* page, int slots[16], int boxHeight);

// Fills the block from the plot's outer frame (hundredths of cw and lh), the
// margin sums of `slots`, the first plot title's width, a square box
// (RE_PLOT_SQUARE) and equal scales (RE_PLOT_SPANS with its switch on).
void LayoutPlotBlock(int first, AppPainter* painter, const ResultPage* page, PlotBlock& block, const int slots[16]);

// Lays out the plot that begins at element `first` (RE_PLOT_BEGIN) as a block
// whose top is `top`: every element of the plot gets its px coordinates.
// Returns the index of its RE_PLOT_END (the last element when it has none)
// and the block's right edge and bottom.
int PlaceResultPlot(AppPainter* painter, ResultPage* page, int first, int top, int mode, int* right, int* bottom);

// Builds the header and footer lines of the printed page frame once per print
// job and sets their heights.
void BuildPageFrame(AppPainter* painter, const ResultPage* page);

// Draws the frame of one printer page (a label when the page breaks, header,
// footer), starting a new printer page when needed, and sets the label height
// and body offset.
void DrawPageFrame(AppPainter* painter, const ResultPage* page, bool continuation);

// The page label "Page %3d%c" of the drawing's page counter and letter.
std::string PageLabelText();

// ---------------------------------------------------------------------------
// Result windows (windowmenus.cpp)
// ---------------------------------------------------------------------------

// The menu bar table of a result window of `mode` (0 open, 1 pinned up, other
// no base menu) for the page: the base menus, the page's macro menus, the
// graph controls (a surface graph on the page) and Help (a help topic), owned
// by the caller (MenuFree); null when there is nothing.
MenuEntry* BuildResultWindowMenus(int mode, const ResultPage* page);
