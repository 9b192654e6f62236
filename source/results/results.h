// Result pages: the display list a report macro run produces, its text forms,
// its layout and painting through the App painter, and the windows that show it.
//
// This is the public header of source/results: it declares what other folders
// may call. Layout internals live in results_internal.h. The folder is Qt-free;
// it draws only through the App painter of source/gui/app.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct Item;
struct GraphPicture;
class kvWidget;
class kvDialog;
class AppPainter;

// ---------------------------------------------------------------------------
// Elements
// ---------------------------------------------------------------------------

// The kinds of a page element. Kinds 2 and 12 are never made.
enum ResultElementKind : int {
    RE_PLOT_BEGIN = 0,
    RE_PLOT_END = 1,
    RE_PLOT_FRAME = 3,
    RE_PLOT_LINE = 4,
    RE_PLOT_POLYLINE = 5,
    RE_PLOT_AXIS = 6,
    RE_PLOT_BAR = 7,
    RE_PLOT_TEXT = 8,
    RE_PLOT_POLYGON = 9,
    RE_PLOT_SQUARE = 10,
    RE_PLOT_SPANS = 11,
    RE_TEXT = 13,
    RE_GRAPH_LINE = 14,
    RE_GRAPH_POLAR = 15,
    RE_GRAPH_LAYER = 16,
    RE_GRAPH_BAR = 17,
    RE_GRAPH_XY = 18,
    RE_GRAPH_SURFACE = 19,
    RE_GRAPH_FEMODEL = 20,
    RE_GRAPH_IMAGE = 21,
    RE_GRAPH_EMPTY = 22,
};

// Bits of an element's targets word.
enum ResultTarget : int {
    TARGET_SCREEN = 1,     // drawn on the screen, taken into the clipboard text
    TARGET_PRINT = 2,      // printed, taken into the text file outputs
    TARGET_PLOT_TITLE = 4, // plot texts only: the text is a plot title
};

// Text flags of RE_TEXT.
enum ResultTextFlag : int {
    TEXT_CENTRED = 0x1,
    TEXT_RIGHT = 0x2,
    TEXT_MIDDLE = 0x4,
    TEXT_BOTTOM = 0x8,
    TEXT_TABLE_CELL = 0x100,
    TEXT_AFTER_PREVIOUS = 0x800,
};

// Colours are 0x00BBGGRR.
enum ResultColour : int {
    COLOUR_BLACK = 0,
    COLOUR_RED = 0x0000FF,
    COLOUR_GREEN = 0x00FF00,
    COLOUR_BLUE = 0xFF0000,
    COLOUR_GREY = 0x909090,
};

// The undefined value of a graph's scaling limits: automatic scaling.
inline constexpr double GRAPH_AUTOMATIC = 1.7976931348623157e308;

// One element of a page. Every element has the same record; which fields mean
// something depends on the kind. Plot units run 0 to 10000 across the plot box;
// px fields are device pixels that the layout fills in.
struct ResultElement {
    int kind = 0;
    int targets = 0; // ResultTarget bits; RE_PLOT_SPANS: the equal-scale switch
    std::string text; // RE_TEXT, RE_PLOT_TEXT
    int colour = 0;
    int fontKind = 0;

    // RE_TEXT
    int line = 0;
    int column = 0;
    int textFlags = 0;

    // Placed text (RE_TEXT, RE_PLOT_TEXT) and graphs: position and size in px.
    int x = 0;
    int y = 0;
    int width = 0;
    int lineHeight = 0;
    int wrapWidth = 0;
    int wrappedLines = 0;

    // RE_PLOT_TEXT
    int unitX = 0;
    int unitY = 0;
    int abbreviationWidth = 0;
    int abbreviationUnits = 0;
    int alignFlags = 0;
    int marginSlots = 0;
    int placementFlags = 0;
    double visibleFraction = 0.0;

    // Shapes and bars: the four corners in plot units and in px. RE_PLOT_BEGIN
    // keeps its plot box in x1, y1 (corner) and x2, y2 (width, height).
    int unitX1 = 0, unitY1 = 0, unitX2 = 0, unitY2 = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int shapeFlags = 0;
    int lineStyle = 0;
    int lineWidth = 0;
    int fillPattern = 0;

    // RE_PLOT_POLYLINE, RE_PLOT_POLYGON: point pairs in plot units and in px,
    // and the origin the px points were last shifted to.
    std::vector<int> unitPoints;
    std::vector<int> pxPoints;
    int originX = 0;
    int originY = 0;

    // RE_PLOT_SPANS
    int xSpan = 0;
    int ySpan = 0;

    // Graphs: picture size in px, size in text columns and lines, scaling.
    double pictureWidth = 0.0;
    double pictureHeight = 0.0;
    int textColumns = 0;
    int textLines = 0;
    double xMin = 0.0, xMax = 0.0, yMax = 0.0, yMin = 0.0;
    int yQuantity = 0;
    int xQuantity = 0;
    int layerCount = 0;
    // The geometry and shapes the graph's drawer made at the last layout
    // (null: the empty frame is painted).
    std::shared_ptr<GraphPicture> picture;
};

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

// Elements are allocated in blocks of this many; an element never moves.
inline constexpr int RESULT_ELEMENT_BLOCK = 100;

// The drawing state of the plot construction: the plot builders copy the
// settings of the next element from here. Margins and sizes are hundredths of
// a character width (x) and of a line height (y).
struct PlotDrawState {
    std::string text;     // text of the next plot text
    int lineColour = 0;   // lines, curves and bars
    int textColour = 0;
    int leftMargin = 0;
    int topMargin = 0;
    int x = 0, y = 0;     // position of the next text in plot units
    int width = 0;        // plot size
    int height = 0;
    int marginSlots = 0;  // 16-bit slot mask of the next text
    int fontKind = 0;
    int alignment = 0;    // 1 centred, 2 right, 4 middle, 8 bottom
    int lineStyle = 0;    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    int fillPattern = 0;
    int lineWidth = 1;
    int shapeFlags = 0;   // shape and placement flags of the next element
    int kind = 3;         // RE_PLOT_FRAME, RE_PLOT_LINE or RE_PLOT_AXIS for shapes
    int abbreviationWidth = 0; // plot units
    double visibility = 0.0;
};

// The plot being defined by the plot statements of a macro run and, after its
// construction, the data it was built from (the CSV export reads them).
struct PlotDefinition {
    int type = 0; // 1 bar, 2 line, 3 ply value, 4 polar, 5 x-y

    // Copies taken when the plot was built: the rows of the macro's double
    // store, its legend texts and its string store (each flagged when the
    // source existed).
    std::vector<std::vector<double>> rows;
    std::vector<std::string> legendTexts;
    std::vector<std::string> stringStore;
    bool hasRows = false;
    bool hasLegendTexts = false;
    bool hasStringStore = false;

    // Final axis ranges: a value v lies at (v - minimum) / span of the box.
    double xMin = 0.0, xSpan = 0.0;
    double yMin = 0.0, ySpan = 0.0;
    double yMinRight = 0.0, ySpanRight = 0.0;

    bool frameDrawn = false;
    bool boxDrawn = false;
    bool xTicks = true;
    bool xUnit = true;
    bool grid = false;
    bool gridGiven = false;
    int zeroInScale = 1; // 1: from the result options; 0 off
    bool equalScale = false;
    bool closed = false;
    bool legend = false;
    bool yUnitGiven = false;
    bool yUnitRightGiven = false;

    // Font kinds; -1: the font current at plot end.
    int legendFont = -1, unitFont = -1, titleFont = -1, endFont = -1, labelFont = -1;
    int colour = 0;
    bool sizeGiven = false; // plot.size ran
    int beginIndex = -1;    // the RE_PLOT_BEGIN element of the plot being built
    PlotDrawState draw;
};

struct GraphSeriesList;
struct GraphSeriesListDeleter {
    void operator()(GraphSeriesList* list) const;
};

// The output of one report macro run: its elements in the order the macro made
// them and the page's own settings. A page has one owner at a time: the run
// that builds it, then a result window, the text writer or the printer.
struct ResultPage {
    Item* runItem = nullptr; // item current when the macro ran

    // The plot being defined: unit buffer, the six axis texts (x unit, x label,
    // y unit, y label, right y unit, right y label), title, frame switches.
    std::string plotUnit;
    std::string axisTexts[6];
    std::string plotTitle;
    int plotFrameSwitches = 0; // bit 0 plot.frame, bit 1 plot.gframe; kept for later plots
    PlotDefinition plot;

    int surfaceView[3] = {0, 0, 0}; // set to 157, 204, 22 by surface graphs

    std::string macroPath;  // the macro file; used to re-run
    std::string macroTitle; // registry title; "ExecuteMacro" when unreadable
    std::string helpTopic;  // empty: no Help menu
    std::string outputFile; // empty: the page is shown, not written

    // Drawing state (px), kept by the window and the layout.
    int originX = 0, originY = 0;
    int contentWidth = 0, contentHeight = 0;
    int visibleWidth = 0, visibleHeight = 0;

    int paintCount = 0;
    int chosenIndex = 0;
    int chosenSlot = 0;

    bool imageFlag = false;
    int surfaceViewChoice = 0; // 0 to 3
    int deformationScale = 0;  // 0, 1, 10, 100, 1000, 10000
    int surfaceViewContent = 0;
    int contourColouring = 0;
    // A graph drawer's error of the last layout (a surface graph without its
    // series), said once per page by ReportResultGraphErrors.
    std::string graphError;
    bool graphErrorShown = false;

    // Layout results: width and line spacing of "X" in the normal result font
    // (cw is also the left margin; 0 means lay out again before painting) and
    // the page-break flags of the printed layout.
    int cw = 0;
    int lh = 0;
    bool tooWide = false;
    bool severalPages = false;

    int64_t macroFileSize = 0;
    int64_t macroFileTime = 0;
    int viewType = -1;

    // Menu selection of the macro run: choice indexes, choice values, option
    // values, a fourth integer table and the choice texts.
    std::vector<int> menuSelection[4];
    std::vector<std::string> menuTexts;

    // Extra menu that the macro run attached (owned until the window takes it).
    void* extraMenu = nullptr;
    void (*freeExtraMenu)(void* menu) = nullptr;

    // The compiled macro, kept for re-runs, and the function that frees it.
    void* macroTree = nullptr;
    void (*freeMacroTree)(void* tree) = nullptr;

    // Rows of the laid-out page in flow order, for painting a visible region:
    // the top of a row, the lowest bottom of it and every row before it, and
    // its first element.
    struct Row {
        int top;
        int bottomSoFar;
        int first;
    };
    std::vector<Row> rows;

    // The named data series of the page's graphs (graphseries.cpp); made
    // with the first series.
    std::unique_ptr<GraphSeriesList, GraphSeriesListDeleter> graphSeries;

    int count = 0;    // elements in use
    int capacity = 0; // element slots allocated (a multiple of the block size)
    std::vector<std::unique_ptr<ResultElement[]>> blocks;

    ResultElement& Element(int index) const
    {
        return blocks[static_cast<size_t>(index / RESULT_ELEMENT_BLOCK)][index % RESULT_ELEMENT_BLOCK];
    }
};

// A new empty page: no element slots, empty menu-selection tables.
ResultPage* CreateResultPage();

// Guarantees a free element slot after the last used one, adding a block of
// RESULT_ELEMENT_BLOCK fresh elements when all are used, and returns the page.
// Elements already made keep their addresses.
ResultPage* ReserveResultElement(ResultPage* page);

// Appends one RE_TEXT element with the given targets mask, line, column, font
// kind, text flags and colour; its text is a copy of `text` (null reads as
// empty) with every carriage return removed; wrapped line count 1. This is the
// door through which the output statement and every error and diagnostic line
// of the macro language reach the page. Returns the page.
ResultPage* AppendReportText(ResultPage* page, int targets, int line, int column, int fontKind,
                             int textFlags, int colour, const char* text);

// Appends `text` to the text of the first RE_TEXT or RE_PLOT_TEXT element whose
// line and column equal the given ones. Nothing happens for a null or empty
// text or when no element matches; no element is added.
void AppendToReportText(ResultPage* page, int line, int column, const char* text);

// Appends a graph element of a graph kind (RE_GRAPH_LINE to RE_GRAPH_EMPTY):
// targets 3, its picture size (400 x 400, 500 x 300 for layer and bar graphs,
// 500 x 450 for surface, FE-model and image graphs), automatic scaling. Surface,
// FE-model and image graphs set the page's surface view settings to 157, 204,
// 22; a layer graph records `layerCount`. Returns the page.
ResultPage* AddResultGraph(ResultPage* page, int kind, int layerCount);

// ---------------------------------------------------------------------------
// Plot elements (plot.cpp): the builders copy the page's plot drawing state
// and the arguments into a new element with the given targets. Plot units run
// 0 to 10000 across the plot box. Each returns the page.
// ---------------------------------------------------------------------------

// A frame, line or axis line (kind from the drawing state) from (x1, y1) to
// (x2, y2) with the state's colour, shape flags, line style and width. Shape
// flag 0x400 also makes it the plot box of the plot's RE_PLOT_BEGIN element.
ResultPage* AppendPlotShape(ResultPage* page, int targets, int x1, int y1, int x2, int y2);
// A plot text: the state's text, text colour, position, abbreviation width,
// font, alignment, margin slots, placement flags and visibility fraction.
ResultPage* AppendPlotText(ResultPage* page, int targets);
// An open curve through the points (pairs in plot units).
ResultPage* AppendPlotPolyline(ResultPage* page, int targets, std::vector<int> unitPoints);
// A filled polygon of 5 points (pairs in plot units), the last equal to the
// first.
ResultPage* AppendPlotPolygon(ResultPage* page, int targets, std::vector<int> unitPoints);
// A filled bar from (x1, y1) to (x2, y2): line style 0, the state's colour,
// fill pattern and shape flags.
ResultPage* AppendPlotBar(ResultPage* page, int targets, int x1, int y1, int x2, int y2);
// An element of a kind that carries nothing else (RE_PLOT_BEGIN, RE_PLOT_END,
// RE_PLOT_SQUARE).
ResultPage* AppendPlotMarker(ResultPage* page, int targets, int kind);

// The plot colours by index (0x00BBGGRR): curves and legend samples, bars,
// and the layers of ply-value plots by ply code.
int PlotPaletteColour5(int index);
int PlotPaletteColour7(int index);
int PlotPaletteColourPly(int index);

// The 1-2-5 axis over lower .. upper: the limits become multiples of the
// step, a range of one sign more than 3 times as far from 0 as wide is taken
// to 0; returns the number of intervals and sets *step. A non-finite limit or
// span gives 0 intervals and step 0 with the limits unchanged.
int NiceAxisRange(double* lower, double* upper, double* step);
// The axis of an angle in degrees, kept within -90 .. 90; returns the number of
// intervals and sets *step. Equal limits are first widened to the unit range
// above them; a non-finite limit or span gives 0 intervals and step 0 with the
// limits unchanged.
int AngleAxisRange(double* lower, double* upper, double* step);
// The 1-2-5 number at or above |x| (2, 5 or 10 times a power of ten; the next
// one up for a number of the series) with the sign of x; *exponent gets the
// power. 0 for 0.
double NiceStep(double x, int* exponent);
// A range of `intervals` intervals of one 1-2-5 step over lower .. upper.
// With zeroIndex -1 the range starts at a multiple of the step and just covers
// the data (a range of zero width is first taken to 0); otherwise 0 lies on
// the tick with `zeroIndex` intervals above it (FitZeroAlignedRange). Returns
// `intervals`; a non-finite span or no intervals leave the limits unchanged.
int FitAxisRange(double* lower, double* upper, int intervals, int zeroIndex);
// The range of `intervals` intervals with `zeroIndex` of them above 0 that
// covers lower .. upper (ends on 0 for 0 and `intervals`); a range that ends
// on 0 and must hold 0 inside is fitted freely and then shifted, its step
// enlarged once when the shifted range no longer covers the data.
void FitZeroAlignedRange(int intervals, int zeroIndex, double* lower, double* upper);
// The left and right y axes of one plot: one interval count (4 to 10) for
// both with 0 on the same tick line when either range holds 0 or touches it;
// two ranges of one sign each get 4 intervals. Each range is replaced by its
// axis; returns the interval count.
int TwoAxisRange(double* leftLower, double* leftUpper, double* rightLower, double* rightUpper);

// Builds the elements of the plot the page's plot definition describes (type
// 1 bar, 2 line, 3 ply value, 4 polar, 5 x-y) from its data copies: box,
// frames, titles, labels, units, axes with ticks, curves, bars or layers and
// the legend, then RE_PLOT_END; `targets`, `font` and `colour` are the macro
// run's current ones. Returns 0, or -1 after a message (no data, more
// quantities than axes, undefined data, a negative header) with the elements
// made so far left in the page. The plot variables VRG_Plot... and the page's
// plot title and axis texts are emptied.
int BuildResultPlot(ResultPage* page, int targets, int font, int colour);

// Frees the page with everything it owns: elements, texts, tables, the extra
// menu and the compiled macro (through their free functions). Its element
// blocks, emptied, serve the pages made next (up to 128 blocks are kept). A
// null page is ignored.
void FreeResultPage(ResultPage* page);

// Whether the page holds an element of `kind`.
bool PageHasElement(const ResultPage* page, int kind);

// The colour scales of contour plots, as 0xBBGGRR. The hue scale runs from
// red at `low` through green to magenta at `high` (saturation 0.9, lightness
// 0.5); the band scale has nine bands, blue to red over low .. high with
// `order` not 0, red to blue with order 0; the undefined value DBL_MAX is
// white. A value that no band or hue takes (not a number, or low equal to
// high with the value at it) is blue (0, 0, 248).
uint32_t ContourColourHue(double value, double low, double high);
uint32_t ContourColourBand(int order, double value, double low, double high);
// The same colours made the painter's solid brush and the line pen's colour
// (for the FE model viewer's result colours).
void SetContourColorHue(AppPainter* painter, double value, double low, double high);
void SetContourColorBand(AppPainter* painter, int order, double value, double low, double high);

// ---------------------------------------------------------------------------
// Text forms
// ---------------------------------------------------------------------------

// Writes the page's printed report texts (targets bit 1) to an open stream: one
// "\n" per change of line number, table cells padded to their column's widest
// printed text (right-aligned with text flag 0x2), a final "\n". Plot and graph
// elements have no text form.
void WriteResultPageText(const ResultPage* page, std::FILE* file);

// The same text built from the screen texts (targets bit 0), with "\r\n" line
// ends, for the clipboard. Column widths still come from the printed cells.
std::string BuildResultPageClipboardText(const ResultPage* page);

// Writes the page's printed text to the file `path`, replacing it through the
// safe writer or, with `append`, appending to it. Returns true on success;
// otherwise false with the system's text for the failure in *error (when not
// null), a replaced file then unchanged.
bool SaveResultPageTextFile(const ResultPage* page, const std::string& path, bool append,
                            std::string* error);

// The program version cut short: cut before the second number when it reads as
// 0, else before the third when it reads as 0, else before the fourth:
// "7.0.0.12" gives "7", "7.1.0.4" gives "7.1", "7.1.2.4" gives "7.1.2".
std::string GetShortVersionText();

// ---------------------------------------------------------------------------
// Layout and painting
// ---------------------------------------------------------------------------

// Measures and places every element of the page for `mode` (1 screen, 2
// printer) with the App painter `painter`: report text flows in rows, table
// cells in aligned columns, long texts wrap (80 character widths on the screen,
// the printable width on paper), graphs stand in blocks of their own. Fills the
// page's cw, lh, content size and, on paper, the page-break flags and the page
// frame. The printer pass expects the printable size as content size.
void LayoutResultPage(AppPainter* painter, ResultPage* page, int mode);

// Says the graph error the last layout of the page found ("Surface graph
// error: no surface defined.") unless the page said it before; the window
// calls it after a layout outside painting, so a paint never opens a message.
void ReportResultGraphErrors(ResultPage* page);

// Draws the laid-out page. On the screen only the rows that meet the visible
// rectangle (origin, visible size) are drawn. On paper (mode 2) the page is cut
// into printer pages, each with its frame and, when the page breaks, a label;
// at most 50 printer pages are printed.
void PaintResultPage(ResultPage* page, AppPainter* painter, int mode);

// Frees the printed page frame's lines (end of a print job, window closed).
void FreePageFrame();

// ---------------------------------------------------------------------------
// Result windows
// ---------------------------------------------------------------------------

// The handler of a result window: 4 takes the page as view data, 5 lays it out
// and sizes the window, 7 frees the page and the window's records, 111 closes,
// 380 prints (to a PDF, or as text to the file PRINTDOSDLG chose), 1151 saves
// "saved-macro.txt", 2018 copies the text, 2046 pins the window up, 2059 runs
// PRINTDOSDLG, 2097 runs SCALINGDIALOG (and lays the page out again after OK),
// 2137 to 2146 set the deformation scale and the
// surface view. Every message is dropped while a print job runs; a close that
// arrives then is carried out after the job. Returns 0.
int ResultWindowAction(kvWidget* view, int event, intptr_t value);

// Paints the page in the window's visible region (origin and visible size set).
void PaintResultWindow(AppPainter* painter, ResultPage* page);

// Prints the page on an A4 PDF page through the App printer: laid out for the
// printable area, cut into pages with their frames. Returns 1, or 0 when the
// print could not begin. The page is laid out again before its next paint.
int PrintResultPage(ResultPage* page);


// The procedure of SCALINGDIALOG over the page given at message 4: the
// graphs' fields are filled from the last graph on the page (x limits
// disabled by line, polar and bar graphs, y limits by layer graphs); OK
// writes the size (an empty field keeps it) and the four limits (an empty
// field is automatic; each graph converts them from its own units) into every
// graph but images and ends with 111. A malformed entry or a size not within
// 1 to 100000 pixels gets a message naming the field and nothing changes.
// Cancel and close end with their code; Help opens the scaling help topic.
int GraphScalingDlgProc(kvDialog* dialog, int code, intptr_t value);

// Runs SCALINGDIALOG on the page and returns its end code (111 after the
// graphs changed). Without widgets the dialog closes unchanged.
int RunGraphScalingDialog(void* parent, ResultPage* page);

// 1 when the window is null or the macro language's double store has a row:
// the enable predicate of the CSV export.
int CanExportCsv(const kvWidget* window);

// Exports the data of the page's last plot as a semicolon-separated file for
// spreadsheets after asking for the file and the decimal mark (dialog
// EXCELEXPORTDLG), then has the desktop open it. Returns the dialog's end code
// when it did not end with OK (nothing written), else the result of opening
// the file; 0 after "Could not write file: \n%s" when it cannot be written.
int ExportPageCsv(const ResultPage* page);

// Writes the CSV form of the page's last plot to `path` with a comma (decimal
// mark 1) or a period (2) as decimal mark. Returns true, or false when the
// file cannot be written (a replaced file then unchanged).
bool WritePageCsv(const ResultPage* page, const std::string& path, int decimalMark);

// Shows a finished page in a result window: mode 0 an open window, 1 a pinned-up
// window, with the menu bar of its mode, the page's macro menus, the graph
// controls when it holds a surface graph and Help when it has a help topic.
// Returns the window, which owns the page from then on. Without widgets
// (batch runs, headless tests) no window is made: a log line names the macro,
// the page is freed and null is returned. A null page gives null.
void* ShowResultWindow(int mode, ResultPage* page);

// ---------------------------------------------------------------------------
// The result-window registry: 32 pin-up slots, 32 open slots and 32 slots of
// open windows remembered when an analysis dialog opened. A null window is
// ignored by every registering call.
// ---------------------------------------------------------------------------

// Puts the window into the first empty open slot (a second time when it is
// there already); "Too many open result windows" when all are taken.
void RegisterOpenResultWindow(kvWidget* window);

// Moves the window from its first open slot to the first empty pin-up slot;
// nothing more when it is pinned up already; "Too many pin-up result windows"
// when all are taken (the window then stays out of the open slots).
void RegisterPinUpResultWindow(kvWidget* window);

// Clears the first open slot that holds the window.
void UnregisterOpenResultWindow(kvWidget* window);

// Clears the first open, pin-up and remembered slot that holds the window (a
// window that closes).
void ForgetResultWindow(kvWidget* window);

// 1 when the window is pinned up, else 0 (also for null).
int IsPinUpResultWindow(const kvWidget* window);

// 1 when the window is neither pinned up nor remembered (also for null): the
// enable predicate of a result page's interactive menu items.
int IsLiveResultWindow(const kvWidget* window);

// 1 when the window is null or not pinned up: the enable predicate of Pin up.
int CanPinUpWindow(const kvWidget* window);

// Remembers every open window that is not pinned up and not remembered yet
// (an analysis dialog opens); a full list takes no more.
void SaveOpenResultWindowList();

// Closes every open window, empties the open slots and the remembered list (an
// analysis dialog or the macro selection closes). Pinned-up windows stay.
void CloseOpenResultWindows();

// Closes the open and the pinned-up windows (the main window closes).
void CloseAllResultWindows();

// ---------------------------------------------------------------------------
// Choosing report macros (macroselect.cpp)
// ---------------------------------------------------------------------------

// What SELECTMACRODLG lists and how it shows a chosen macro: the menu slot
// and view type of the macros, 1 to show them pinned up (0 open), and the
// last window the dialog opened (none once it closes).
struct MacroSelectRequest {
    int menuSlot;
    int viewType;
    int pinUp;
    void* window;
};

// Refills the combo box with the titles of the registry entries of the menu
// slot and view type, in registry order, and `indexes` with their registry
// indexes; the current row is kept when there was one. Menu slot -1 leaves
// it empty.
void FillMacroComboBox(kvWidget* combo, int menuSlot, int viewType, std::vector<int>& indexes);

// Appends the titles of those entries to the list box; returns their registry
// indexes (empty for none or menu slot -1).
std::vector<int> FillMacroList(kvWidget* list, int menuSlot, int viewType);

// The procedure of SELECTMACRODLG: lists the macros of the request; none
// shows TXI_GEN_NO_RESULT_MACROS and ends the dialog, a single one is shown
// at once; "View results" (394, or a double click) runs the selected macro
// into a window (RunReportMacro) that becomes the request's window; the
// dialog stays open until Close, which closes the open result windows.
int SelectMacroDlgProc(kvDialog* dialog, int code, intptr_t value);

// Runs SELECTMACRODLG modally on the request; returns its end code.
int RunSelectMacroDialog(void* parent, MacroSelectRequest* request);

// Runs the view macro of the view type into a window (pinned up when `pinUp`
// is 1) and returns it: null without such a macro; with several the user picks
// them in SELECTMACRODLG (menu slot 0), and null is returned.
void* ShowViewMacro(void* parent, int viewType, int pinUp);

// Runs the lay-up view macro (view type 17) of the current laminate into a
// pinned-up window and returns it: null without such a macro; with several
// the user picks them in SELECTMACRODLG (menu slot 0), and null is returned.
void* ShowLayupViewMacro(void* parent);

// Frees the laminate, load and ply lists of the analysis selection and the
// failure-criterion registry (program end).
void FreeMacroSelectionAndCriteria();

// ---------------------------------------------------------------------------
// Graph data series (graphseries.cpp)
// ---------------------------------------------------------------------------

// One named column of numbers or texts (shape 0), or a table of rows of
// numbers (shape 1), that graphs draw and the macro language fills. The
// undefined value DBL_MAX marks a missing number.
struct GraphSeries {
    std::string name;      // empty until named; an unnamed series is never found
    bool named = false;
    int quantity = 51;     // quantity code of the values (the data type)
    int shape = 0;         // 0 a list of values, 1 a table
    bool isText = false;   // shape 0: texts instead of numbers
    std::vector<double> values;
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<std::vector<double>>> rows; // shape 1; a missing row is null
};

// The series of a page: the names `graph.draw` listed, the x-axis series and
// every series in creation order.
struct GraphSeriesList {
    std::vector<std::string> drawNames;
    GraphSeries* xAxis = nullptr;
    std::vector<std::unique_ptr<GraphSeries>> series;
};

// A new unnamed list series of numbers (kind SK_DBL_TBL) or texts (kind
// SK_STR_TBL) with quantity 51, appended to the page's series; null for a null
// page.
GraphSeries* AddGraphSeries(int kind, ResultPage* page);

// A new unnamed table series with quantity 51 and no rows, appended; null for
// a null page.
GraphSeries* AddGraphTableSeries(ResultPage* page);

// The first series in creation order whose name equals `name` byte by byte;
// null when none (unnamed series never match), or for a null page or name.
GraphSeries* FindGraphSeries(const ResultPage* page, const char* name);

// The series' name becomes a copy of the text (null: the series is unnamed).
void SetGraphSeriesName(GraphSeries* series, const char* name);

// Appends a copy of the name to the page's draw names; returns 1 (0 for a null
// page or name).
int AddGraphDrawName(ResultPage* page, const char* name);

// Value `index` of a numeric list series; 0 outside its values, for a text or
// table series or a null series.
double GraphSeriesValue(const GraphSeries* series, int index);

// Stores the value at `index` of a numeric list series, growing it with zeros;
// nothing for a negative index, a text or table series or a null series.
void SetGraphSeriesValue(GraphSeries* series, int index, double value);

// Element `index` of a text series; "(NULL)" outside it or for another series.
const char* GraphSeriesText(const GraphSeries* series, int index);

// Stores a copy of the text at `index` of a text series, growing it with empty
// texts; nothing for a negative index or another series.
void SetGraphSeriesText(GraphSeries* series, int index, const char* text);

// Stores the value at [row][column] of a table series: a missing row is made
// (rows between stay missing), the row grows with zeros. Nothing for a negative
// row or column, a list series or a null series.
void SetGraphTableValue(GraphSeries* series, int row, int column, double value);

// Widens *maximum and *minimum over the numbers of a list series, skipping
// DBL_MAX; a limit that is still DBL_MAX first takes the value.
void GraphSeriesRange(const GraphSeries* series, double* maximum, double* minimum);

// The same over a table series: rows 0 to count - 1, as many columns as row 0
// has (none when row 0 is missing); a missing row or element counts as 0.
// Note the order: minimum first.
void GraphTableRange(const GraphSeries* series, double* minimum, double* maximum);

// The same over the numbers of a double Array.
void ArrayRange(const struct Array* array, double* maximum, double* minimum);

// Frees the page's series and draw names.
void FreeGraphSeriesList(ResultPage* page);
