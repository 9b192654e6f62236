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

// ---------------------------------------------------------------------------
// Graph pictures (graphpicture.cpp and the drawers graph*.cpp)
// ---------------------------------------------------------------------------

// A point of a graph picture in picture pixels from its top-left corner, y
// downwards. Values mapped from undefined data may lie far outside.
struct GraphPoint {
    double x, y;
};

// One drawing step of a graph picture, replayed by the painting.
struct GraphShape {
    enum Kind : int {
        LINE_STRIP,   // lines through the points
        LINE_LOOP,    // lines through the points and back to the first
        FILL_POLYGON, // filled polygon through the points, no outline
        TEXT,         // text anchored at points[0] (AppDrawText flags)
    };
    int kind = LINE_STRIP;
    uint32_t colour = 0;    // 0xBBGGRR
    double opacity = 1.0;   // 0.5 for translucent areas
    bool clipped = false;   // clipped to the plot area
    int lineWidth = 1;
    int anchor = 0;         // TEXT: TA_HCENTER, TA_RIGHT, TA_VCENTER, TA_BOTTOM
    std::vector<GraphPoint> points;
    std::string text;
};

// One axis of a graph: its final limits (user limits applied), step and
// interval count, the quantity of its values and its tick texts.
struct GraphAxis {
    double minimum = 0.0, maximum = 0.0;
    double step = 0.0;
    int intervals = 0;
    int quantity = 51;
    std::vector<std::string> tickTexts;
};

// A legend entry: its colour box and its text.
struct GraphLegendBox {
    double left, top, width, height;
    uint32_t colour;
    std::string text;
};

// The geometry a graph drawer computed and the shapes it paints. The drawer
// fills it at layout; the painting reads only this record.
struct GraphPicture {
    int kind = 0;
    // Device pixels per picture pixel: 1 on the screen, the printer's
    // resolution over 96 dots per inch on paper. Sizes below are device pixels.
    double unit = 1.0;
    double width = 0.0, height = 0.0;
    bool drawn = false; // false: only the empty frame is painted
    double plotLeft = 0.0, plotTop = 0.0, plotWidth = 0.0, plotHeight = 0.0;
    GraphAxis x, y, right;
    bool hasRight = false;
    std::vector<std::vector<GraphPoint>> curves; // every unbroken curve piece
    std::vector<GraphLegendBox> legend;
    std::vector<std::pair<double, double>> bands; // layer graphs: band top and bottom
    std::vector<GraphShape> shapes;
};

// The graph colour sequence, index 0 to 8, as 0xBBGGRR; index modulo 9.
uint32_t GraphColourSequence(int index);

// Lays out the graph element of the page with its kind's drawer at `unit`
// device pixels per picture pixel: its picture gets the geometry and the
// shapes. The surface graph keeps a missing series' error in the page (see
// ReportResultGraphErrors); kinds without a drawer keep no picture (the empty
// frame is painted).
void DrawResultGraph(AppPainter* painter, ResultPage* page, ResultElement& graph, double unit = 1.0);

// Paints the graph's picture with its top-left corner at (x, y) of the
// painter, or the empty frame when it has none.
void PaintGraphPicture(AppPainter* painter, const ResultElement& graph, int x, int y, bool printing);

// The drawers: each measures with the painter in font kind 0 and fills the
// element's picture.
void DrawXyGraph(ResultPage* page, ResultElement& graph, AppPainter* painter);
void DrawLineGraph(ResultPage* page, ResultElement& graph, AppPainter* painter);
void DrawLayerGraph(ResultPage* page, ResultElement& graph, AppPainter* painter);
void DrawBarGraph(ResultPage* page, ResultElement& graph, AppPainter* painter);
void DrawPolarGraph(ResultPage* page, ResultElement& graph, AppPainter* painter);
void DrawSurfaceGraph(ResultPage* page, ResultElement& graph, AppPainter* painter);

// Helpers of the drawers (graphpicture.cpp).
GraphShape& AddGraphShape(GraphPicture& picture, int kind, uint32_t colour, std::vector<GraphPoint> points);
// The title text centred in a box at the picture's top-left corner.
void DrawCentredGraphText(GraphPicture& picture, AppPainter* painter, const char* text, double boxHeight,
                          double boxWidth);
// A text at (x, y) with the AppDrawText anchor; nothing for a null text.
void AddGraphText(GraphPicture& picture, double x, double y, int anchor, const char* text);
// The frame around the whole picture and the outline of a rectangle.
void AddGraphOutline(GraphPicture& picture, double left, double top, double width, double height, uint32_t colour);
// The text of a tick value with a fixed format ("%g", "%.3g" or a unit format
// of the store, which takes one double).
std::string GraphNumberText(const char* format, double value);
// The widest of the texts in the painter's font.
int WidestText(AppPainter* painter, const std::vector<std::string>& texts);
// An axis over minimum .. maximum: 0 intervals for 0 .. 0 or an undefined
// limit (then the axis 0 .. 0), else the angle axis (`angleAxis`) or the
// 1-2-5 axis.
void ScaleGraphAxis(GraphAxis& axis, double minimum, double maximum, bool angleAxis);
// The value of the tick `k` of the axis (a tick that should be 0 is 0).
double GraphTickValue(const GraphAxis& axis, int k);
// Text `index` of a text series; empty outside it or for a null series.
const char* GraphLegendText(const GraphSeries* texts, int index);
// Whether a scaling limit of a graph element is given (not automatic).
bool GraphLimitGiven(double value);
// The span of an axis; 1 for an axis of no width.
double GraphAxisSpan(const GraphAxis& axis);
// The series the page's draw names list, in their order, without
// "legendstr"; a name without a series is left out.
std::vector<GraphSeries*> DrawnGraphSeries(const ResultPage* page);
// The tick texts of the axis: each tick value (converted to the unit of the
// axis quantity with `convert`) written with the format.
void MakeGraphTickTexts(GraphAxis& axis, const char* format, bool convert);
// The user's limits replace the rounded ones where given; the step follows.
void ApplyGraphUserLimits(GraphAxis& axis, double userMinimum, double userMaximum);
// A value's place across or up the plot area on the axis.
double GraphMapX(const GraphPicture& picture, const GraphAxis& axis, double value);
double GraphMapY(const GraphPicture& picture, const GraphAxis& axis, double value);
// A legend box 20 picture pixels wide with its colour and text, filled.
void AddGraphLegendBox(GraphPicture& picture, double left, double top, double height, uint32_t colour,
                       const char* text);
