// Report macros: the registry of report macro files found in the macro
// folders, the macro language (compiler, interpreter, value stack, value
// stores, named constants) and the runs that turn a macro into a result page.
//
// This is the public header of source/macro: it declares what other folders
// may call. The registry is rebuilt by the main window and around batch runs
// and lives until the program ends. Macros run on the GUI thread only.
#pragma once

#include "results/results.h"
#include "store/store.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One report macro file of the registry.
struct MacroFileEntry {
    int menuSlot = 0;     // AnalysisKind of the header's menuid
    int viewType = -1;    // view-type code of the header's type; -1 none
    std::string path;     // folder, separator and file name
    std::string title;    // the header's title
    std::string sortKey;  // the header's sortkey; empty when it has none
};

// The registry in registry order, and whether it exists (no registry before
// the first scan, after a scan with "MacroPath" undefined, after
// FreeMacroRegistry).
extern std::vector<MacroFileEntry> MacroRegistry;
extern bool MacroRegistryExists;

// Replaces the registry by one entry (path only) per file ending in exactly
// ".kmf" or ".KMF" in the folders of the path resource `resource`, folder by
// folder in listing order, and returns their number. Changes the current
// folder to each folder scanned; folders that cannot be entered are skipped.
// With "MacroPath" undefined: "macropath not defined", no registry, 0. With no
// file found and `quiet` 0: "No macro files found in directory
// '%s'\nPlease check 'macropath' in file 'korvanrc'." with the whole
// "MacroPath" value.
int ScanMacroPath(const char* resource, int quiet);

// Reads the headers of the first `count` entries, keeps the good ones at the
// front of the registry, ends the registry after them and returns their
// number. A file that cannot be opened is reported as "%s: %s" (path, system
// error), a bad header as "Bad macro file: %s"; both are left out. A kept entry
// with the menu slot, view type and title of an earlier one keeps view type -1.
int LoadMacroHeaders(int count);

// Orders the first `count` entries, stably: entries with a sort key first, in
// ascending byte order of their keys, then those without one.
void SortMacroRegistry(int count);

// Scans the folders of `resource`, then reads and sorts the headers. Returns 1
// when the scan found no file (the registry is then empty), else 0. While a
// macro runs the registry stays as it is, so the indexes the run holds stay
// valid (1 when it is empty, else 0).
int ReloadMacroFiles(int quiet, const char* resource);

// The registry of a batch run, quietly: the macros of the batch folder
// ("WorkBatchPath") first, each folder's sorted, then those of "MacroPath",
// so that a batch-folder macro wins over a shipped one of the same title or
// file name. 1 when the registry is empty, else 0; unchanged while a macro runs.
int ReloadBatchMacroFiles();

// Frees the registry; it no longer exists.
void FreeMacroRegistry();

// Frees what the report macros keep for the whole run (end of the program):
// the registry, the value stores and the legend texts.
void FreeMacroData();

// The index of the first registry entry whose title equals `title` exactly,
// or -1 (also for a null title or without registry).
int FindMacroByTitle(const char* title);

// The index of the first registry entry whose path holds `name` at its start
// or right after a folder separator, or -1 (also for a null or empty name or
// without registry).
int FindMacroByFileName(const char* name);


// The MacroViewType rows {name, code}: 133 view types with the codes 1 to 133.
struct MacroViewType {
    const char* name;
    int code;
};
extern const MacroViewType MacroViewTypes[133];

// The code of the view type named `name` (any letter case), or -1.
int FindMacroViewType(const char* name);

// Registry lookups; every one scans from index 0 and takes the first hit, and
// answers -1 (or 0 for the counts) without a registry.
int FindMacroByViewType(int viewType);
int FindMacroBySlotType(int menuSlot, int viewType);
// FindMacroBySlotType for callers that may run before any registry exists.
int LookupMacroBySlotType(int menuSlot, int viewType);
// The first index after `index` whose entry has the menu slot, or -1.
int FindNextMacroForSlot(int index, int menuSlot);
int CountMacrosOfViewType(int viewType);
int CountMacrosForSlot(int viewType, int menuSlot);
// The number of entries of menu slot 41 (lamfpf) that have a view type.
int CountLamFpfMacros();

// ---------------------------------------------------------------------------
// The macro language: keyword tables, nodes and the run context
// ---------------------------------------------------------------------------

struct MacroContext;
struct MacroNode;

// A compile function reads what its keyword needs (through the tokenizer and
// the context's attribute text), adds arguments to the node and answers a
// block code: negative fails the block; 0 the node gets the run function; 1 it
// gets it and the block ends; 2 as 1, with close status 1 when the block met
// no `else`; 3 a nested block becomes the node's child; 4 as 3 and the node
// gets the run function; any other value (5) the node gets nothing.
using MacroCompileFn = int (*)(MacroContext* ctx);
// A run function reads its arguments through the argument cursor and answers
// 0 go on, 1 run the node's child block (again while the block answers 1), 2
// continue inside the child block instead of the node's successors, -1 stop
// with "RUNTIME ERROR", -2 stop without a page.
using MacroRunFn = int (*)(MacroContext* ctx);

// One row of a keyword table. A keyword that ends in "." or begins with '"'
// matches every token that begins with it; any other must equal the token.
struct MacroKeyword {
    const char* keyword;
    MacroCompileFn compile;
    MacroRunFn run;
};

// The statement table (top level of a macro) and the calculator table
// (between "(" and ")"), each ended by an all-null row.
extern const MacroKeyword MacroStatementTable[];
extern const MacroKeyword MacroCalculatorTable[];

// Argument kinds of MacroArg.
enum MacroArgKind : int {
    MA_INT = 0,      // codes, variable numbers, indexes
    MA_COLOUR = 1,   // a colour 0x00BBGGRR
    MA_DOUBLE = 2,   // numbers, named constants, factors
    MA_TEXT = 3,
    MA_ARRAY = 4,    // an owned Array
    MA_INCLUDE = 5,  // the tree of an included file
};

// One compiled argument of a node.
struct MacroArg {
    int kind = MA_INT;
    int integer = 0;             // MA_INT, MA_COLOUR
    double number = 0.0;         // MA_DOUBLE
    std::string text;            // MA_TEXT
    Array* array = nullptr;      // MA_ARRAY (owned)
    MacroNode* tree = nullptr;   // MA_INCLUDE (owned)
    MacroArg* next = nullptr;
};

// One compiled statement: its run function, its arguments, the nested block
// (which begins with a head node) and the next node of the same block.
struct MacroNode {
    MacroRunFn run = nullptr;
    MacroArg* args = nullptr;
    MacroNode* child = nullptr;
    MacroNode* next = nullptr;
};

// The loop kinds of the `for.` words, in the order of their rows; the context
// keeps the current index of each.
enum MacroLoopKind : int {
    ML_ANGLE, ML_ALLLAMINATE, ML_BJOINT, ML_BJOINTX1, ML_BLOAD, ML_COORD_1, ML_COORD_2,
    ML_STIFFENER_Y, ML_CROSSEC, ML_PANEL, ML_PANELBCOND, ML_PANELSTIFFAXIAL, ML_PANELSTIFFRING,
    ML_CYLINDER, ML_CYLBCOND, ML_CYLSEGMENT, ML_CYLSTIFFAXIAL, ML_CYLSTIFFRING, ML_CYLLOAD,
    ML_DESCRIT, ML_DIRECTION, ML_DROPX1, ML_ENVIRON, ML_FAILUREFUNC, ML_FASTENER, ML_FEDATAPOINT,
    ML_FEIMPORT, ML_FESY, ML_FESZ, ML_FIBER, ML_FRACTION, ML_LAMINATE, ML_LAMSEN, ML_STRENGTH,
    ML_JLOAD, ML_LAYER, ML_LAYERINTERFACE, ML_LOAD, ML_LOADPAR, ML_MATREF, ML_MATRIX, ML_MJOINT,
    ML_NTHETA, ML_PLATE, ML_PLATELOAD, ML_PLY, ML_PLYEVAL, ML_PLYENV, ML_PROBABVAR,
    ML_PROBABRESVAR, ML_SELECT, ML_STRENGTHSET, ML_TABLEVAR,
    ML_COUNT
};
static_assert(ML_COUNT == 53, "one loop kind per for. word");

// The value lists that analyses with grid or hole results leave for the loops:
// the two coordinate lists of for.coord_1 and for.coord_2 and the stiffener
// positions of for.stiffener_y (double Arrays), and the fastener indexes of
// for.fastener (an int Array). Whoever fills a list first creates it; it lives
// for the program. A null list counts as empty.
extern Array* MacroCoordinateLists[2];
extern Array* MacroStiffenerPositions;
extern Array* MacroFastenerList;

// Index slots: 0 to 48 are the kinds that `index.` reads; the loops over
// panels, boundary conditions, cylinders, cylinder loads and material
// references keep slots of their own after them.
enum MacroLoopSlot : int {
    SLOT_PLY = 0, SLOT_ANGLE = 1, SLOT_LAYER = 2, SLOT_LAMINATE = 3, SLOT_SELECT = 4, SLOT_LOAD = 5,
    MACRO_LOOP_KIND_COUNT = 49,
    SLOT_PANEL = MACRO_LOOP_KIND_COUNT, SLOT_PANELBCOND, SLOT_CYLINDER, SLOT_CYLBCOND, SLOT_CYLLOAD,
    SLOT_MATREF, MACRO_LOOP_SLOT_COUNT
};

// The loop positions of one macro run. A children loop keeps the item it
// stands on, so that the next pass moves to the following sibling instead of
// counting from the first child again.
struct MacroLoopState {
    int index[MACRO_LOOP_SLOT_COUNT];
    Handle cursor[MACRO_LOOP_SLOT_COUNT];
    int tableVar = -1;                 // variable of the running for.tablevar
    Handle plyEnvPly = nullptr;        // for.plyenv: the ply and its environment at the start
    double plyEnvTemp = 0.0, plyEnvMoist = 0.0;
    Handle strengthSetEnv = nullptr;   // for.strengthset: the environment set and its name at the start
    std::string strengthSetName;
    std::vector<std::string> visitedInterfaces; // for.layerinterface: "top\nbottom" pairs seen
    int chosenCount = 0;               // variables chosen by the last selectend (for.select)
};

// The run context of one macro execution: what the compiler and the run
// functions share. ExecuteMacro prepares it; everything not named here starts
// zero.
struct MacroContext {
    std::FILE* file = nullptr;            // file being compiled
    void* view = nullptr;                 // result window refreshed, or the caller's widget
    std::string attribute;                // token text after the matched keyword
    std::string availablePrompt;          // prompts of the current select block
    std::string selectedPrompt;
    std::string path;                     // path of the file being compiled
    char undefinedMark = 0;               // printed for an undefined value; 0 none
    ResultPage* page = nullptr;           // the page being filled
    const MacroKeyword* table = nullptr;  // active keyword table
    const MacroKeyword* opener = nullptr; // row whose block is being compiled
    int tableVariable = 0;                // variable of the for.tablevar loop
    int32_t colour = 0;                   // text colour 0x00BBGGRR
    int loadResult = 0;                   // value kept by loadres.
    int closeStatus = 0;                  // handed from a nested block to its parent
    bool block = false;                   // inside block ... blockend
    bool blockSuspended = false;          // block.suspend
    bool elseMarker = false;
    bool condition = false;               // between if and then
    bool menuCollect = false;             // a menuselect list is collected
    bool plot = false;                    // between plot.start and plot.end
    bool append = false;                  // "+": append the next text
    bool select = false;                  // inside select ... selectend
    bool noLineBreak = false;             // ";": ignore the next line end
    std::array<int, 100> columnAlign{};   // alignment code per block column
    std::string numberFormat;             // page number format (at most 31 characters)
    int textQuoting = 0;                  // MacroTextQuoting of printed text variables
    int plotType = 0;
    int font = 0;                         // font code
    int openLoops = 0;
    int openIfs = 0;
    int column = 0;                       // output position
    int row = 0;
    int selectEntries = 0;                // ids per entry of the select block
    int selectIds = 0;                    // ids collected since the last label
    int elementMode = 3;                  // display and print bits of every element
    int lastText = -1;                    // page element of the last text printed
    MacroLoopState loops;                 // positions of the running loops
};

// Prepares a zero context for a run: the loop indexes of ply, angle, layer,
// laminate, load, select and material reference -1, the others 0, element
// mode 3, black text, the statement table, and the page and widget given.
void InitMacroContext(MacroContext* ctx, ResultPage* page, void* widget);

// Argument builders of compile functions: each links a new argument at the
// argument cursor, which moves on to its next field. Each returns 0, or -1 when
// the cursor is unset or occupied (AddTextArg also for a null text); the
// include argument takes over the tree.
int AddIntArg(int value);
int AddColourArg(int32_t colour);
int AddDoubleArg(double value);
int AddTextArg(const char* text);
int AddArrayArg(Array* array);
int AddIncludeArg(MacroNode* tree);

// Argument readers of run functions: each returns the argument under the
// cursor (0, 0.0, null when there is none or it is of another kind) and moves
// the cursor on.
int NextIntArg();
double NextDoubleArg();
const char* NextTextArg();
Array* NextArrayArg();
MacroNode* NextIncludeArg();

// Reads the next token of the file being compiled in the given mode (see
// MacroTokenMode) into `token`; false at the end of the file.
enum MacroTokenMode : int {
    MTM_NORMAL = 0,  // one token; the line end is the token "\n"
    MTM_LINE = 1,    // the rest of the line; the line end is consumed
    MTM_QUOTE = 2,   // the text between double quotes, without them
};
bool ReadMacroToken(MacroContext* ctx, MacroTokenMode mode, std::string& token);

// The row index of `token` in the table (see MacroKeyword), or -1; the text
// after a prefix keyword becomes the context's attribute text when `ctx` is
// given.
int LookupMacroKeyword(const MacroKeyword* table, const char* token, MacroContext* ctx = nullptr);

// Compiles from the current file position to the end of the current block (or
// of the file) and returns the block's first node, or null on failure with
// the error report in the page. The outermost call stores the tree in the page.
MacroNode* CompileMacroBlock(MacroContext* ctx);

// Runs a node list and returns its result code (see MacroRunFn).
int RunMacroNodes(MacroContext* ctx, MacroNode* node);

// Frees a node list with its arguments, nested blocks and included trees; the
// list head becomes null.
void FreeMacroNodes(MacroNode** list);

// Prints a text in the current cell of the page and moves to the next column,
// or appends it to the previous cell after "+".
void PrintMacroText(MacroContext* ctx, const char* text);

// Adds one line to the page on a new row in the code font (compile and
// runtime reports): the row counter grows, the line lies at column 0.
void AddMacroReportLine(MacroContext* ctx, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// ---------------------------------------------------------------------------
// The value stack and runtime errors
// ---------------------------------------------------------------------------

// Kinds of MacroValue.
enum MacroValueKind : int { MV_FREE = 0, MV_INT = 0, MV_NUMBER = 2, MV_TEXT = 3 };

// One stack slot: an integer, a number or a text (possibly unset).
struct MacroValue {
    int kind = MV_FREE;
    int integer = 0;
    double number = 0.0;
    bool textSet = false;
    std::string text;
};

// The value stack: 20 slots, of which at most 19 hold values.
constexpr int MacroStackSlots = 20;
struct MacroStack {
    std::array<MacroValue, MacroStackSlots> slots;
    int count = 0;
};

// The stack of the current run.
MacroStack& CurrentMacroStack();

// Runtime error codes (MacroRuntimeError).
enum MacroErrorCode : int {
    MRE_EXTRA_ITEMS = 1, MRE_UNDERFLOW = 2, MRE_DIVISION_BY_ZERO = 3, MRE_BAD_SCALE = 4,
    MRE_BAD_FORMAT = 5, MRE_OVERFLOW = 6, MRE_NOT_NUMERIC_VARIABLE = 7, MRE_UNKNOWN_INDEX = 8,
    MRE_UNDEFINED_CHECK = 9, MRE_STORE_INDEX = 10, MRE_ITEM_TYPE = 11, MRE_DOUBLE_UNDEFINED = 12,
    MRE_OUT_OF_RANGE = 13,
};

// Stack helpers. A null context makes each return -1 and change nothing.
void MacroStackPop(int n);
int MacroPushNumber(MacroContext* ctx, double x);
int MacroPushText(MacroContext* ctx, const char* text);
int MacroPushInteger(MacroContext* ctx, int value);
// Pushes the value of a store variable of the current item of its owner type
// by its storage kind; table variables replace the index on top by the
// element. Returns 0, or -1 after an error report.
int MacroPushVariable(MacroContext* ctx, int var);
// Stores the top value into the variable (number into a double, truncated
// into an int, text into a string variable) and pops it; 0, or -1 after an
// error report.
int MacroPopToVariable(MacroContext* ctx, int var);
// The value `depth` places below the top (1 = top) as a truth value 1 or 0,
// without popping; -1 after "Stack underflow." or "Incorrect stack item type.".
int MacroPopTruth(MacroContext* ctx, int depth);
// The value `depth` places below the top as an int, without popping: an
// integer unchanged, a number truncated toward zero when it lies in the int
// range. Returns 0, or -1 after an error report ("Value out of allowed range
// for this operation." for NaN or a number outside the int range).
int MacroPeekInteger(MacroContext* ctx, int depth, int* value);
// A store index from the value `depth` places below the top: a defined number
// from 0 to 10^6, truncated. Returns 0, or -1 after an error report ("Store
// index out of range." for a negative, undefined or too large index).
int MacroPeekStoreIndex(MacroContext* ctx, int depth, int* index);
// The undefined-operand check over the top n values: 0 all defined, 1 an
// operand was undefined (the n values popped and k DBL_MAX pushed), -1 error.
int MacroCheckUndefined(MacroContext* ctx, int n, int k);
// Writes "Stack dumped.", the stack listing and the error's message; -1.
int MacroRuntimeError(MacroContext* ctx, int code);
// Writes the stack listing; also the run function of `dump` (answers 0).
int MacroStackDump(MacroContext* ctx);
// Releases every slot; the stack is empty.
void MacroStackReset();
// Prints the top value in the current cell as the closing parenthesis does
// (the undefined mark, the page or one-shot format, texts piece by piece).
// Returns 0, or -1 after "Incorrect stack item type.".
int MacroPrintValue(MacroContext* ctx, const MacroValue& value);

// The one-shot number format (at most 19 characters) that the next closing
// parenthesis uses once; every closing parenthesis empties it.
std::string& MacroOneShotFormat();

// ---------------------------------------------------------------------------
// Checked number formats
// ---------------------------------------------------------------------------

// Checks a format from macro text: literal text, "%%" and exactly one
// conversion %[flags][width][.precision][l] of e, E, f, F, g or G. Returns 1
// when it is one, else 0.
int CheckMacroNumberFormat(const char* format);
// Formats one double with a checked format; an unchecked one gives the empty
// text and false.
bool FormatCheckedNumber(const char* format, double value, std::string& text);
// Formats a number by the page number format: "dyna" (10-character field),
// "nastran" (8-character field) or a checked printf format. A format that is
// not valid gives false and the empty text. The id fields "nastranid" (8
// characters) and "dynaid" (10) hold a whole number left-justified; a value
// that is not whole or needs more characters gives false and the empty text.
bool FormatMacroNumber(const char* format, double value, std::string& text);
// The width of an id field format ("nastranid" 8, "dynaid" 10), else 0.
int MacroIdFieldWidth(const char* format);
// The error of a number the page format refused: for an id field "Value %s
// does not fit the %d-column id field of card %s." naming the card of the
// current line (the first word of the nearest line above or at it that
// starts with one; without one the card is not named), kept as the run's
// outcome message; else the bad format error. Returns -1.
int MacroFormatError(MacroContext* ctx, double value);

// ---------------------------------------------------------------------------
// Quoted texts (textquoting.cpp)
// ---------------------------------------------------------------------------

// How the word `quote` (followed by "none", "python", "xml" or "csv") makes the
// macro print the values of text variables (names, comments) from then on, so
// that a file another program parses or runs reads them back as they stand.
enum MacroTextQuoting { MTQ_NONE = 0, MTQ_PYTHON = 1, MTQ_XML = 2, MTQ_CSV = 3 };
// The text in the form of the quoting: MTQ_PYTHON a single-quoted Python
// string literal (backslash, quotes and control characters as escapes,
// letters beyond ASCII as they are); MTQ_XML with &amp; &lt; &gt; &quot;
// &apos;, tab and line ends as character references and the control
// characters XML cannot hold as U+FFFD; MTQ_CSV a CSV field in double
// quotes, each quote doubled; MTQ_NONE unchanged. Byte sequences
// that are not UTF-8 become U+FFFD in both quoted forms.
std::string QuoteMacroText(int quoting, const std::string& text);

// ---------------------------------------------------------------------------
// Value stores (sto, rcl, legend texts)
// ---------------------------------------------------------------------------

// The selection list of the running macro: the entry labels its select block
// collected; a carpet plot leaves its curve labels there.
std::vector<std::string>& MacroSelectionList();

// Rows and columns above this are refused by the stores.
constexpr int MacroStoreLimit = 1000000;

// Stores a value at [row][column] of the double store, growing it (new
// elements 0). Returns 0, or -1 and stores nothing for a negative row or
// column or one above MacroStoreLimit.
int MacroStoreDouble(int column, int row, double value);
// The value at [row][column]; DBL_MAX when the store, the row or the column
// does not exist.
double MacroRecallDouble(int row, int column);
// The number of rows and the length of the longest row (0 and 0 without store).
void MacroStoreSize(int* rows, int* columns);
void FreeDoubleStore();
// Sets element `index` of the string store (or of the legend texts) to a copy
// of the text. Returns 0, or -1 for an index outside 0 to MacroStoreLimit.
int MacroStoreString(const char* text, int index);
int MacroStoreLegendText(const char* text, int index);
// The stored text, or null when the store or the element does not exist.
const char* MacroRecallString(int index);
const char* MacroLegendText(int index);
int MacroLegendTextCount();
void FreeStringStore();
void FreeLegendTexts();

// ---------------------------------------------------------------------------
// Named constants
// ---------------------------------------------------------------------------

struct MacroConstant {
    const char* name;
    double value;
};
extern const MacroConstant MacroConstants[];
// The value of the named constant spelled exactly `name`, or false.
bool FindMacroConstant(const char* name, double* value);
// Adds the constant named by the token as a double argument: 0, or -1 when the
// token is no constant or the argument cannot be added.
int LookupMacroConstant(const char* token);

// ---------------------------------------------------------------------------
// Macro execution
// ---------------------------------------------------------------------------

// Runs the macro of registry entry `index` into a new page, or with -1 reruns
// the macro of the page that `widget` (a result window) shows, reusing its
// compiled tree while the file is unchanged. Returns the page, or null (no
// page made, a run that ended with -2, a failed refresh, a call from another
// thread than the GUI thread, or more than 8 nested runs).
ResultPage* ExecuteMacro(int index, void* widget);

// Reruns the macro of the page a result window shows (`shown`, which the
// window keeps): while the file's size and modification time are unchanged
// and the page holds its compiled tree, the new page takes the tree, menus and
// view type over and runs the tree on the page's case and the window's
// remembered object; otherwise the file is compiled anew. Returns the new
// page, or null (the old page then keeps its tree).
ResultPage* RefreshMacroPage(ResultPage* shown, void* window);

// Answers the page a result window shows (null: none); the result window code
// installs it, and ExecuteMacro(-1, window) reruns that page.
using ResultWindowPageFn = ResultPage* (*)(void* window);
extern ResultWindowPageFn ResultWindowPageReader;

// Compiles (or takes the page's tree) and runs the macro of the context;
// returns the page or null.
ResultPage* CompileAndRunMacro(MacroContext* ctx);

// Runs a macro and hands its page on: to the forced output file or the page's
// output file (written as text and freed; null), else to a result window
// (ShowResultWindow with `pinUp`), which is returned.
void* RunReportMacro(void* parent, int index, int pinUp);

// As RunReportMacro without wait cursor and forced output file; a page without
// output file becomes the pending result page. 1 when a page was made, else 0.
int RunReportMacroToFile(void* parent, int index);

// The page that RunReportMacroToFile left to be shown; the caller takes it.
ResultPage* TakePendingResultPage();

// The labels chosen in the select block of the macro run in progress, in
// order (a script that the macro starts with runbatch reads them); empty when
// no macro runs.
std::vector<std::string> MacroSelectionLabels();

// While not empty, every page RunReportMacro makes goes to this file.
extern std::string ForcedMacroOutputFile;

// Writes the page as text to the file `path` (appended with `append`); 0, or
// -1 after "%s: %s" (path, system error) through AppMessage.
int WriteMacroPageFile(ResultPage* page, const std::string& path, bool append);

// Result windows that show one object remember it by name.
void RememberViewObject(void* window, int viewType);
void ForgetViewObject(void* window);
int CheckViewObject(int viewType, void* window);
void SelectViewObject(int viewType, void* window);
void RestoreViewObjects(void* window);

// The outcome of the last finished run, for callers that report it.
struct MacroRunOutcome {
    bool compileFailed = false;
    bool runtimeError = false;
    std::string file;   // file of the first compile error
    int line = 0;       // its line (from 1)
    std::string message; // what a refused id field said, else empty
};
const MacroRunOutcome& LastMacroRunOutcome();

// ---------------------------------------------------------------------------
// Result-page menus built by macros (words_menus.cpp)
// ---------------------------------------------------------------------------

// Item k among all menu items of a page has the command number 2159 + k.
constexpr int MACRO_MENU_FIRST_COMMAND = 2159;

// The menus a macro gave its page (the page's extra menu): one title and its
// items per `menuselect` block. An item with `whileLive` is enabled only while
// its window is live (IsLiveResultWindow); the others always.
struct MacroPageMenus {
    struct Item {
        std::string text;
        int command;
        bool whileLive;
    };
    struct Menu {
        std::string title;
        std::vector<Item> items;
    };
    std::vector<Menu> menus;
};

// The menus of the page, or null when its macro defined none.
const MacroPageMenus* GetMacroPageMenus(const ResultPage* page);

// Records the choice of the menu item with the command number: the page's
// chosen item and value, and the selection of the item's menu. Returns 1, or
// 0 (nothing changed) for a command that names no item of the page. The
// caller then reruns the macro.
int ChooseMacroMenuItem(ResultPage* page, int command);
