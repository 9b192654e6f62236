// The vocabulary of report macros that reads the case: attribute keywords and
// their variables, the fixed word lists of the choice keywords, the text form
// of a variable's value, the object loops and the calculator built-ins.
//
// Used only inside source/macro (the keyword tables and their handlers) and by
// the tests of this folder.
#pragma once

#include "macro/macro.h"
#include "store/store.h"

#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Attribute keywords (attributes.cpp)
// ---------------------------------------------------------------------------

// One attribute keyword ("ply.") and the prefix of its variables ("VRP").
struct MacroAttributeRow {
    const char* keyword;
    const char* prefix;
};
constexpr int MACRO_ATTRIBUTE_ROWS = 56;
extern const MacroAttributeRow MacroAttributeRows[MACRO_ATTRIBUTE_ROWS];

// The variable that the attribute text names for the attribute keyword
// (matched without letter case): prefix + "_" + attribute, looked up without
// letter case. -1 for a keyword that is no attribute keyword, an empty
// attribute or a name that no variable has.
int AttributeVariable(const char* keyword, const char* attribute);

// The variable of an object-prefixed name ("laminate.h" gives VRL_h): the
// first prefix of the short prefix table that begins the text selects the
// variable prefix; -1 when none fits or no variable has the name.
int AttributeToVariable(const char* text);

// How the word of a choice keyword becomes its node argument.
enum MacroWordArgKind : int {
    MWA_INT = 0,       // one integer argument
    MWA_DOUBLE = 1,    // one double argument
    MWA_INT0_DOUBLE = 2, // an integer 0, then the double code (loadres.)
    MWA_NONE = 3,      // the word adds nothing
};

// One word of a choice keyword and its code.
struct MacroWord {
    const char* word;
    int code;
};

// The word list of one choice keyword ("adhesive.", "loadres.", ...).
struct MacroWordList {
    const char* keyword;
    const MacroWord* words;
    int wordCount;
    int argKind;         // MacroWordArgKind
    bool foldCase;       // the attribute is lower-cased before the comparison
    bool otherWordsPass; // an unlisted word compiles and adds nothing
};

// The word list of the keyword (exact, lower-case keyword), or null.
const MacroWordList* FindMacroWordList(const char* keyword);

// The code of the word in the list (letter case as the list says), or -1 when
// the word is not listed.
int LookupMacroWord(const MacroWordList* list, const char* word);

// ---------------------------------------------------------------------------
// Value texts (valuetext.cpp)
// ---------------------------------------------------------------------------

// Formats a double (already in the user's unit) with a number format given in
// macro text; returns false when the format cannot be used for one double.
using MacroNumberFormatter = bool (*)(const char* format, double value, std::string& text);

// Runs the evaluator of a variable of the current item of its owner type when
// its value is undefined, as every macro word that reads a variable does. A
// laminate's reserve factor (VRL_RF) read outside the window that comes out
// undefined or beyond any bound becomes the counted warning the analyses log
// for it (LogMissingReserveFactor), once for each failure result.
void EvaluateMacroVar(int var);

// The printed form of a variable of the current item of its owner type, with
// its evaluator run first when the value is undefined. Doubles: the undefined
// value gives `undefinedMark` when it is set, else TXI_RCLA_UNDEFINED; DBL_INF
// TXI_RCLA_INFINITE; RF_CRIT TXI_RCLA_RFCRITICAL; any other value is converted
// into the user's unit of its quantity and written with `numberFormat` through
// `formatter` when both are set, else with the quantity's own format. Ints:
// the text of the code for a text-code variable, else "%d". Text-code tables:
// the texts joined by ";"; other int tables give the empty text. Texts: the
// text (empty when unset). Times: the time text. Returns 1 with `text` set, 0
// for a kind that has no text form (or a format the formatter refused).
int MacroVariableText(int var, const char* numberFormat, const char* undefinedMark,
                      MacroNumberFormatter formatter, std::string& text);

// ---------------------------------------------------------------------------
// Object loops (loops.cpp)
// ---------------------------------------------------------------------------

// Puts every index to its start value: -1 for ply, angle, layer, laminate,
// load, select and material reference, 0 for the others.
void ResetMacroLoopState(MacroLoopState& state);

// The index of a loop kind (0 to 48) as `index.` reads it: -1 for the kinds 11
// and 12, above 48 or below 0; 0 for kind 21.
int GetLoopIndex(const MacroLoopState& state, int kind);

// The loop kind of a loop word of `index.` ("ply" 0 ... "cylindersegment"
// 48), or -1 for a word that names no kind.
int FindLoopKind(const char* word);

// The loop of a `for.`/`forend.` word ("laminate" gives ML_LAMINATE), -1
// when there is none.
int FindMacroLoop(const char* word);

// Starts a loop: prepares its first object and answers 1 (run the block), 0
// (nothing to walk: skip it) or -1 (the run ends).
int MacroLoopStart(MacroLoopState& state, int loop);

// Advances a loop past its last pass: answers 1 (run the block again) or 0
// (the loop is over; its index is then -1, except for plyenv, strengthset
// and tablevar), or -1 (the run ends).
int MacroLoopNext(MacroLoopState& state, int loop);

// The laminate angle and ply angle helpers of the loops.
void SetPlyAngle(double angle);
void SetLamAngle(double angle);
// Clears the current load result items (and their children).
void ClearLoadResultItems();
// Readies the results of the layer (the current layer): its layer results
// cleared, its ply current, the ply angle set to the layer's angle.
void PrepareLayerResults(Handle layer);

// ---------------------------------------------------------------------------
// Calculator built-ins without arguments and calculations at an angle
// (predicates.cpp)
// ---------------------------------------------------------------------------

// A word that asks about (or converts) the current objects: 1 or 0.
struct MacroPredicateRow {
    const char* word;
    int (*test)();
};
constexpr int MACRO_PREDICATE_ROWS = 32;
extern const MacroPredicateRow MacroPredicateRows[];

// A word that computes the current laminate or ply at an angle (degrees) and
// answers 1 when the calculation was made.
struct MacroAngleCalcRow {
    const char* word;
    int (*calc)(double theta);
};
constexpr int MACRO_ANGLE_CALC_ROWS = 9;
extern const MacroAngleCalcRow MacroAngleCalcRows[];

// The row of the word, or -1.
int FindMacroPredicate(const char* word);
int FindMacroAngleCalc(const char* word);

// ---------------------------------------------------------------------------
// Keyword rows of the vocabulary (words_*.cpp)
// ---------------------------------------------------------------------------

// A keyword as a template argument, so that one compile or run function
// serves every row of a family: CompileAttribute<"ply.">.
template <size_t N>
struct MacroWordName {
    char text[N];
    constexpr MacroWordName(const char (&word)[N])
    {
        for (size_t n = 0; n < N; ++n)
            text[n] = word[n];
    }
};

// The selection lists of the current run: the labels and variable ids
// collected in the select block (also the ids of attribute words inside a
// menu block), and the chosen ids with their labels.
std::vector<int>& SelectCandidates();
std::vector<int>& ChosenIds();
std::vector<std::string>& SelectLabels();
std::vector<std::string>& ChosenLabels();

// Object attributes: the variable of the attribute as the node's argument;
// fails for a name that no variable has.
int CompileAttributeOf(const char* keyword, MacroContext* ctx);
template <MacroWordName K>
int CompileAttribute(MacroContext* ctx)
{
    return CompileAttributeOf(K.text, ctx);
}
// Prints the value text of a variable of its current item in the current
// cell with the run's number format and undefined mark; 1 when printed, 0 for
// a variable that has no text form.
int PrintMacroVariable(MacroContext* ctx, int var);
// Statement: collects the variable in a select or menu block, else prints its
// value text (-1 when it has none). Calculator: pushes the value.
int RunPrintAttribute(MacroContext* ctx);
int RunPushAttribute(MacroContext* ctx);
// The same for micromechanics results, which are evaluated first.
int RunPrintMicromechanics(MacroContext* ctx);
int RunPushMicromechanics(MacroContext* ctx);

// Choice keywords: the word's code as the node's argument(s).
int CompileWordCodeOf(const char* keyword, MacroContext* ctx);
template <MacroWordName K>
int CompileWordCode(MacroContext* ctx)
{
    return CompileWordCodeOf(K.text, ctx);
}

// Loops.
int RunLoopStart(MacroContext* ctx, int loop);
int RunLoopNext(MacroContext* ctx, int loop);
template <int Loop>
int RunFor(MacroContext* ctx)
{
    return RunLoopStart(ctx, Loop);
}
template <int Loop>
int RunForEnd(MacroContext* ctx)
{
    return RunLoopNext(ctx, Loop);
}
int RunForTableVar(MacroContext* ctx);

// Related objects and choices (words_objects.cpp).
int RunAdhesive(MacroContext* ctx);
int RunPushAdhesiveKind(MacroContext* ctx);
int RunAnalyse(MacroContext* ctx);
int RunMetalSwSelect(MacroContext* ctx);
int RunBjointSelect(MacroContext* ctx);
int RunPushBjointKind(MacroContext* ctx);
int RunCrossecSelect(MacroContext* ctx);
int RunMjointSelect(MacroContext* ctx);
int RunPushMjointKind(MacroContext* ctx);
int RunStiffenerSelect(MacroContext* ctx);
int RunBloadSelect(MacroContext* ctx);
int RunFeImportSelect(MacroContext* ctx);
int RunFeImportSort(MacroContext* ctx);
int RunFailureRes(MacroContext* ctx);

// Layout, formats, output and the statement words that print (words_layout.cpp).
int CompileBlock(MacroContext* ctx);
int CompileBlockEnd(MacroContext* ctx);
int RunBlock(MacroContext* ctx);
int RunBlockEnd(MacroContext* ctx);
int RunBlockSuspend(MacroContext* ctx);
int RunBlockEndSuspend(MacroContext* ctx);
int CompileAlignRight(MacroContext* ctx);
int RunAlignRight(MacroContext* ctx);
int CompileColour(MacroContext* ctx);
int RunColour(MacroContext* ctx);
int CompileFont(MacroContext* ctx);
int RunFont(MacroContext* ctx);
int CompileFormat(MacroContext* ctx);
int CompileQuote(MacroContext* ctx);
int RunQuote(MacroContext* ctx);
int RunFormat(MacroContext* ctx);
int CompileFormatOf(MacroContext* ctx);
int RunPushFormatOf(MacroContext* ctx);
int RunFormatOfSelect(MacroContext* ctx);
int RunPushFormatOfSelect(MacroContext* ctx);
int CompileOutput(MacroContext* ctx);
int CompileOutputFile(MacroContext* ctx);
// As outputfile, into a new temporary folder "FreeEdge-<pid>(n)" that becomes the
// free-edge run folder of the FE solver.
int CompileFeOutputFile(MacroContext* ctx);
int CompileHelpId(MacroContext* ctx);
int RunHelpId(MacroContext* ctx);
int CompileNextTokenText(MacroContext* ctx);
int CompilePing(MacroContext* ctx);
int CompileVersion(MacroContext* ctx);
int RunNothing(MacroContext* ctx);
int RunPrintTextArg(MacroContext* ctx);
int CompileStringCut(MacroContext* ctx);
int RunStringCut(MacroContext* ctx);
int RunDate(MacroContext* ctx);
int RunTime(MacroContext* ctx);
int RunNow(MacroContext* ctx);
int RunSection(MacroContext* ctx);
int RunCaseDump(MacroContext* ctx);
int CompileIndex(MacroContext* ctx);
int RunPrintIndex(MacroContext* ctx);
int RunPushIndex(MacroContext* ctx);
int CompileTableVarCount(MacroContext* ctx);
int RunPrintTableVarCount(MacroContext* ctx);
int RunPushTableVarCount(MacroContext* ctx);
int RunPrintObjectCount(MacroContext* ctx);
int RunPushObjectCount(MacroContext* ctx);
int CompileUnit(MacroContext* ctx);
int RunPrintUnit(MacroContext* ctx);
int RunPushUnit(MacroContext* ctx);
int RunPrintLoadParUnit(MacroContext* ctx);
int RunPushLoadParUnit(MacroContext* ctx);
int RunPrintLoadParValue(MacroContext* ctx);
int RunPushLoadParValue(MacroContext* ctx);
int RunPrintValueAngle(MacroContext* ctx);
int RunPrintNthetaAngle(MacroContext* ctx);
int RunPushValueAngle(MacroContext* ctx);
int RunPushNthetaAngle(MacroContext* ctx);
int CompileScaleBy(MacroContext* ctx);
int RunScaleBy(MacroContext* ctx);

// Calculator words (words_calc.cpp).
int RunPredicateOf(MacroContext* ctx, const char* word);
int RunAngleCalcOf(MacroContext* ctx, const char* word);
int RunPushCaseEnvironments(MacroContext* ctx);
int RunPushCaseStrengthSets(MacroContext* ctx);
int RunSprintf(MacroContext* ctx);
int RunLegendText(MacroContext* ctx);
int RunPrintStoredString(MacroContext* ctx);
int CompileStoreString(MacroContext* ctx);
int RunStoreString(MacroContext* ctx);
int CompileSetVariable(MacroContext* ctx);
int RunSetVariable(MacroContext* ctx);
int RunPushSelectId(MacroContext* ctx);
int RunPushSelectText(MacroContext* ctx);
int RunPushSelectValue(MacroContext* ctx);
int RunPushSelectUnit(MacroContext* ctx);
int RunPushNumSelectUnits(MacroContext* ctx);
int RunPrintSelect(MacroContext* ctx);
int RunToArray(MacroContext* ctx);
int RunToTable(MacroContext* ctx);
int RunSetDataType(MacroContext* ctx);
int CompileData(MacroContext* ctx);
int RunData(MacroContext* ctx);

// Sections, selections, load parts and batch files (words_select.cpp).
int RunIfDisplay(MacroContext* ctx);
int RunIfPrint(MacroContext* ctx);
int RunEndSection(MacroContext* ctx);
int CompileSelect(MacroContext* ctx);
int CompileSelectEnd(MacroContext* ctx);
int RunSelect(MacroContext* ctx);
int RunSelectEnd(MacroContext* ctx);
int RunSelectEndAll(MacroContext* ctx);
int RunSelectEndOne(MacroContext* ctx);
int CompileDef(MacroContext* ctx);
int RunDef(MacroContext* ctx);
int CloseSelectEntry(MacroContext* ctx, const char* label);
int CollectSelectNumber(MacroContext* ctx, double number);
int RunLoadPart(MacroContext* ctx);
int RunLoadRes(MacroContext* ctx);
int RunRunBatch(MacroContext* ctx);

template <MacroWordName K>
int RunPredicate(MacroContext* ctx)
{
    return RunPredicateOf(ctx, K.text);
}
template <MacroWordName K>
int RunAngleCalc(MacroContext* ctx)
{
    return RunAngleCalcOf(ctx, K.text);
}
int RunPlateSelect(MacroContext* ctx);
int RunPanelSelect(MacroContext* ctx);
int RunStressGroupFirst(MacroContext* ctx);
int RunStressGroupUltimate(MacroContext* ctx);
int CompileLoadResFromStack(MacroContext* ctx);

// Page menus (words_menus.cpp).
int CompileMenuSelect(MacroContext* ctx);
int CompileMenuDefault(MacroContext* ctx);
int CompileMenuSelectEnd(MacroContext* ctx);
int CompileMenuName(MacroContext* ctx);
int RunMenuSelect(MacroContext* ctx);
int RunMenuSelectEnd(MacroContext* ctx);
int RunMenuText(MacroContext* ctx);
int RunPushMenuSelection(MacroContext* ctx);

// ---------------------------------------------------------------------------
// Plot words (words_plot.cpp)
// ---------------------------------------------------------------------------

// The switches of the plot definition that one-word plot statements set.
enum PlotSwitch : int {
    PS_FRAME, PS_GFRAME, PS_GRID, PS_LEGEND, PS_NOZEROSCALE, PS_UNISCALE, PS_XTICKS_OFF, PS_XUNIT_OFF,
    PS_TITLE_AUTO, PS_LABEL_AUTO, PS_UNIT_AUTO,
};

int CompilePlotStart(MacroContext* ctx);
int RunPlotStart(MacroContext* ctx);
// "line", "polar", "xy", "xyclosed", "bar", "plyvalue" (built), "line2" and
// "surface" (compile, set nothing at run); any other word fails to compile.
int CompilePlotType(MacroContext* ctx);
int RunPlotType(MacroContext* ctx);
// Closes the plot; fails to compile without a plot type. The run builds the
// plot (BuildResultPlot) and fails when that fails.
int CompilePlotEnd(MacroContext* ctx);
int RunPlotEnd(MacroContext* ctx);
// One switch (PlotSwitch) as the node's argument; with `needsOpenPlot` only
// inside plot.start ... plot.end.
int CompilePlotSwitchOf(int code, bool needsOpenPlot, MacroContext* ctx);
template <int Code, bool NeedsOpenPlot>
int CompilePlotSwitch(MacroContext* ctx)
{
    return CompilePlotSwitchOf(Code, NeedsOpenPlot, ctx);
}
int RunPlotSwitch(MacroContext* ctx);
int CompilePlotLeftMargin(MacroContext* ctx);
int RunPlotLeftMargin(MacroContext* ctx);
int CompilePlotSize(MacroContext* ctx);
int RunPlotSize(MacroContext* ctx);
// The title, label and unit statements: a quoted text (a unit "unit.<category>"
// shows the category's selected unit) into its settings variable and the
// page's copy.
int CompilePlotTextOf(const char* keyword, MacroContext* ctx);
int RunPlotTextOf(const char* keyword, MacroContext* ctx);
template <MacroWordName K>
int CompilePlotText(MacroContext* ctx)
{
    return CompilePlotTextOf(K.text, ctx);
}
template <MacroWordName K>
int RunPlotText(MacroContext* ctx)
{
    return RunPlotTextOf(K.text, ctx);
}

// ---------------------------------------------------------------------------
// Graph words (words_graph.cpp)
// ---------------------------------------------------------------------------

// "line", "polar", "layer", "bar", "surface", "xy", "empty", "femodel",
// "image": the graph element's kind as the argument; other words fail. The
// run adds the graph (a layer graph records the current laminate's layers; an
// x-y graph takes every row of the double store as the series named by its
// row number).
int CompileGraphType(MacroContext* ctx);
int RunGraphType(MacroContext* ctx);
// The next token as a text argument (graph.source drops its double quotes).
int CompileGraphText(MacroContext* ctx);
int CompileGraphSource(MacroContext* ctx);
// Loads the image file named, in the macro file's folder, as the picture of
// an image graph.
int RunGraphSource(MacroContext* ctx);
// A new numeric series of the name, quantity 52, becomes the x-axis series.
int RunGraphXAxis(MacroContext* ctx);
// The loaders of a data word ("selection", "selected", "menuselection.n" or
// "object.attribute"): by the owner of the variable, a laminate result over
// the angle list, a layer result over the current laminate's layers (with
// "thickness" and "angle"), or FE result or beam points as a table over the
// two coordinate lists. graph.data names the series by the word (a selection
// by each variable's name), graph.surface "surface", graph.contour
// "contour"; graph.stiffeners marks the beam points in a table of the word's
// name. A word whose variable does not exist loads nothing.
int RunGraphData(MacroContext* ctx);
// The FE result points (childType IT_PFEARESXY) or beam points (IT_PFEARBEAM)
// of the FE model item as a new table series of the name over the two
// coordinate lists: cell (i, j) holds the variable's value (VRTB_RF as the
// failure margin the options choose) at the child whose coordinates equal
// coordinate i of the first list and j of the second, or 1 without a
// variable (var -1); a grid point without a child keeps no value. Nothing
// without both coordinate lists. One walk over the children indexes them.
void LoadFePointSeries(ResultPage* page, const std::string& name, int var, int childType);
int RunGraphSurface(MacroContext* ctx);
int RunGraphContour(MacroContext* ctx);
int RunGraphStiffeners(MacroContext* ctx);
// Appends the name to the series to draw; fails without a line or polar graph
// on the page.
int RunGraphDraw(MacroContext* ctx);
// graph.view: "loads" 1, "stiffeners" 2, other words 0, the surface view
// content; contour.coloring: "up" 0, "down" 1 (other words set nothing).
int CompileGraphView(MacroContext* ctx);
int RunGraphView(MacroContext* ctx);
int CompileContourColoring(MacroContext* ctx);
int RunContourColoring(MacroContext* ctx);
