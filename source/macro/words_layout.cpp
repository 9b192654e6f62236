// Report macro words that shape and direct the page: tables and column
// alignment, colours, fonts, number formats, output files, help topics,
// version and date texts, loop counters, units and the other statement words
// that print one cell.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "analysis/analysis.h"
#include "fes/fes.h"
#include "gui/app.h"
#include "rules/rules.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

// Reads the next token of the macro in the mode; false at the end of the file.
bool NextToken(MacroContext* ctx, std::string& token, MacroTokenMode mode = MTM_NORMAL)
{
    // The token lands in the caller's string, and a line end arrives as the token "\n", so words
    // that need an argument on the same line must test for it themselves.
    return ReadMacroToken(ctx, mode, token);
}

// Turns the status of adding an argument into the result of a compile word: 0 stays 0, and any
// other status, positive or negative, becomes -1.
int Added(int status)
{
    return status == 0 ? 0 : -1;
}

// Prints a number with "%d".
int PrintInteger(MacroContext* ctx, long long value)
{
    PrintMacroText(ctx, std::to_string(value).c_str());
    return 0;
}

// Prints a double with a format the program built (a unit format).
void PrintWithUnitFormat(MacroContext* ctx, int quantity, double value)
{
    char text[128];
    // The value must already be in the display unit, since only the format is looked up here. The
    // text is cut at 127 characters.
    std::snprintf(text, sizeof text, GetUnitFormat(quantity), value);
    PrintMacroText(ctx, text);
}

// The local time in the standard date text form, without its line feed.
std::string StandardDateText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // RunDate and RunTime cut this text by position, so each field needs a fixed width. %e pads
    // the day with a space: "Www Mmm  5 09:07:03 yyyy" keeps the time at 11 and the year at 20.
    // This also relies on three-letter day and month names, as in the C locale.
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables: block, align.right
// ---------------------------------------------------------------------------

int CompileBlock(MacroContext* ctx)
{
    // Blocks do not nest: a second opening before the end fails. CompileAlignRight reads this flag
    // to refuse an alignment outside a block.
    if (ctx->block)
        return -1;
    ctx->block = true;
    return 0;
}

// An end without an open block is refused, so the flag strictly alternates between the two words.
int CompileBlockEnd(MacroContext* ctx)
{
    if (!ctx->block)
        return -1;
    ctx->block = false;
    return 0;
}

// Uses the same context flag as CompileBlock, so the flag must be false again before a run starts
// on that context.
int RunBlock(MacroContext* ctx)
{
    if (ctx->block)
        return -1;
    ctx->block = true;
    // Clears the marks RunAlignRight left for the previous table, which would otherwise carry over
    // into this one.
    ctx->columnAlign.fill(0);
    return 0;
}

int RunBlockEnd(MacroContext* ctx)
{
    if (!ctx->block)
        return -1;
    ctx->block = false;
    return 0;
}

// Suspension has its own flag and leaves the block flag and the column marks alone, so the table
// goes on with the same alignment afterwards. Suspending twice without an end fails.
int RunBlockSuspend(MacroContext* ctx)
{
    if (ctx->blockSuspended)
        return -1;
    ctx->blockSuspended = true;
    return 0;
}

int RunBlockEndSuspend(MacroContext* ctx)
{
    if (!ctx->blockSuspended)
        return -1;
    ctx->blockSuspended = false;
    return 0;
}

// Compile words append arguments to the node, and the matching run word takes them back with
// NextIntArg or NextTextArg. Both sides must agree on number, type and order.
int CompileAlignRight(MacroContext* ctx)
{
    std::string token;
    if (!ctx->block || !NextToken(ctx, token))
        return -1;
    char* end = nullptr;
    long column = std::strtol(token.c_str(), &end, 10);
    // The end pointer equals the start when the token holds no number. The upper limit is the size
    // of the mark array, because the column becomes an index into it.
    if (end == token.c_str() || column < 1 || column > static_cast<long>(ctx->columnAlign.size()))
        return -1;
    // Macros count columns from 1, the array from 0: column 3 is stored as 2.
    return Added(AddIntArg(static_cast<int>(column - 1)));
}

// Checks the range again before indexing, as the column now comes from the node. The mark holds
// until the next RunBlock resets it to 0.
int RunAlignRight(MacroContext* ctx)
{
    int column = NextIntArg();
    if (column < 0 || column >= static_cast<int>(ctx->columnAlign.size()))
        return -1;
    ctx->columnAlign[static_cast<size_t>(column)] = 2;
    return 0;
}

// ---------------------------------------------------------------------------
// Colours and fonts
// ---------------------------------------------------------------------------

int CompileColour(MacroContext* ctx)
{
    // Red sits in the lowest byte, green in the next and blue in the third: 65280 is 0x00FF00 and
    // grey is 0x909090. "default" gives the same value as "black".
    static const struct {
        const char* word;
        int32_t colour;
    } Colours[] = {{"black", 0}, {"red", 255}, {"green", 65280}, {"blue", 16711680}, {"grey", 9474192}, {"default", 0}};
    for (const auto& colour : Colours)
        if (ctx->attribute == colour.word)
            return Added(AddColourArg(colour.colour));
    return -1;
}

// The colour stays in the context until another colour word replaces it.
int RunColour(MacroContext* ctx)
{
    ctx->colour = NextIntArg();
    return 0;
}

int CompileFont(MacroContext* ctx)
{
    // The first twelve codes follow a pattern: three per size in the order normal, small, large,
    // xlarge, then plus 1 for italic and plus 2 for bold. So "large.bold" is 2 * 3 + 2 = 8. The
    // two code fonts follow as 12 and 13.
    static const struct {
        const char* word;
        int code;
    } Fonts[] = {{"normal", 0},  {"normal.italic", 1}, {"normal.bold", 2}, {"small", 3},        {"small.italic", 4},
                 {"small.bold", 5}, {"large", 6},      {"large.italic", 7}, {"large.bold", 8}, {"xlarge", 9},
                 {"xlarge.italic", 10}, {"xlarge.bold", 11}, {"code", 12}, {"code.small", 13}};
    for (const auto& font : Fonts)
        if (ctx->attribute == font.word)
            return Added(AddIntArg(font.code));
    return -1;
}

int RunFont(MacroContext* ctx)
{
    ctx->font = NextIntArg();
    return 0;
}

// ---------------------------------------------------------------------------
// Number formats
// ---------------------------------------------------------------------------

int CompileFormat(MacroContext* ctx)
{
    std::string format;
    if (!NextToken(ctx, format) || format == "\n")
        return -1;
    // The empty format stands for automatic: PrintLoopAngle then falls back to the unit's own
    // format.
    if (format == "auto")
        format.clear();
    // Field forms are not number formats, so they skip CheckMacroNumberFormat, but the limit of 31
    // characters still applies to them.
    bool fieldForm = format == "dyna" || format == "nastran" || MacroIdFieldWidth(format.c_str()) > 0;
    if (!format.empty() && (format.size() > 31 || (!fieldForm && !CheckMacroNumberFormat(format.c_str())))) {
        AddMacroReportLine(ctx, "Bad format type.");
        return -1;
    }
    return Added(AddTextArg(format.c_str()));
}

// The format stays in force for later numbers until another format word changes it, unlike
// RunPushFormatOf, which sets the separate one-shot format.
int RunFormat(MacroContext* ctx)
{
    const char* format = NextTextArg();
    ctx->numberFormat = format != nullptr ? format : "";
    return 0;
}

// The unit format is looked up while compiling. The select variants below look it up at run time
// instead, because the chosen variable is only known inside the loop.
int CompileFormatOf(MacroContext* ctx)
{
    int quantity = GetQuantityByKeyword(ctx->attribute.c_str());
    if (quantity < 0)
        return MacroRuntimeError(ctx, MRE_BAD_FORMAT);
    return Added(AddTextArg(GetUnitFormat(quantity)));
}

int RunPushFormatOf(MacroContext*)
{
    const char* format = NextTextArg();
    MacroOneShotFormat() = format != nullptr ? format : "";
    return 0;
}

// The quantity of the current chosen variable; -1 outside a for.select loop.
int ChosenQuantity(const MacroContext* ctx)
{
    int entry = ctx->loops.index[SLOT_SELECT];
    if (entry < 0)
        return -1;
    const std::vector<int>& ids = ChosenIds();
    // A counter past the end of the list falls back to id 0 instead of reading outside the vector.
    return GetVarQuantity(entry < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(entry)] : 0);
}

int RunFormatOfSelect(MacroContext* ctx)
{
    int quantity = ChosenQuantity(ctx);
    if (quantity < 0)
        return -1;
    ctx->numberFormat = GetUnitFormat(quantity);
    return 0;
}

int RunPushFormatOfSelect(MacroContext* ctx)
{
    int quantity = ChosenQuantity(ctx);
    if (quantity < 0)
        return -1;
    MacroOneShotFormat() = GetUnitFormat(quantity);
    return 0;
}

// Takes effect while compiling and adds no argument to the node. The first token must be the
// literal word DBL_MAX.
int CompileOutput(MacroContext* ctx)
{
    std::string marker, mark;
    if (!NextToken(ctx, marker) || marker != "DBL_MAX" || !NextToken(ctx, mark) || mark.size() < 2)
        return -1;
    // The mark is the second character of its token, hence the minimum length of 2: a token '-'
    // written with its quotes gives the hyphen.
    ctx->undefinedMark = mark[1];
    return 5;
}

// ---------------------------------------------------------------------------
// Output files, help topic, texts compiled into the node
// ---------------------------------------------------------------------------

namespace {

// Reads the name of an output file: the page is written into a given folder,
// so a plain file name only. False for anything else.
bool ReadOutputFileName(MacroContext* ctx, std::string& name)
{
    return NextToken(ctx, name) && name != "\n" && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

int CompileOutputFile(MacroContext* ctx)
{
    std::string name;
    if (!ReadOutputFileName(ctx, name))
        return -1;
    // The name is read and checked even without a page, so a bad name fails either way. The path
    // is set at compile time, not when the page runs.
    if (ctx->page != nullptr)
        ctx->page->outputFile = AppGetCurrentDir() + "/" + name;
    return 5;
}

int CompileFeOutputFile(MacroContext* ctx)
{
    std::string name;
    if (!ReadOutputFileName(ctx, name))
        return -1;
    // The process id in the folder name keeps programs running side by side apart. The file name
    // is checked first, so a bad one creates no folder.
    std::string folder = AppCreateTempDir(("FreeEdge-" + std::to_string(getpid())).c_str());
    if (folder.empty())
        return -1;
    // This is program-wide state, set even when there is no page; a later use of the word replaces
    // it.
    FesRunDirectory = folder;
    if (ctx->page != nullptr)
        ctx->page->outputFile = folder + "/" + name;
    return 5;
}

// The topic is optional: a line end in its place compiles to an empty text, and RunHelpId then
// clears the page's topic.
int CompileHelpId(MacroContext* ctx)
{
    std::string topic;
    NextToken(ctx, topic, MTM_QUOTE);
    if (topic == "\n")
        topic.clear();
    return Added(AddTextArg(topic.c_str()));
}

int RunHelpId(MacroContext* ctx)
{
    const char* topic = NextTextArg();
    if (ctx->page != nullptr)
        ctx->page->helpTopic = topic != nullptr ? topic : "";
    return 0;
}

// Unlike the help topic, the token is required here, and a line end fails.
int CompileNextTokenText(MacroContext* ctx)
{
    std::string token;
    if (!NextToken(ctx, token) || token == "\n")
        return -1;
    return Added(AddTextArg(token.c_str()));
}

int CompilePing(MacroContext*)
{
    return Added(AddTextArg("moop"));
}

int CompileVersion(MacroContext*)
{
    return Added(AddTextArg(ProgramVersionText));
}

int RunNothing(MacroContext*)
{
    return 0;
}

// A missing text is an error here, whereas RunFormat and RunHelpId treat it as empty.
int RunPrintTextArg(MacroContext* ctx)
{
    const char* text = NextTextArg();
    if (text == nullptr)
        return -1;
    PrintMacroText(ctx, text);
    return 0;
}

// Adds the name first and the length second, the order in which RunStringCut reads them. The name
// is not checked until the run.
int CompileStringCut(MacroContext* ctx)
{
    std::string name, length;
    if (!NextToken(ctx, name) || AddTextArg(name.c_str()) != 0 || !NextToken(ctx, length))
        return -1;
    // A length that is not a number reads as 0, which RunStringCut takes as the default of 8.
    // Negative values are refused because the later cast to size_t would make them huge.
    int n = std::atoi(length.c_str());
    if (n < 0)
        return -1;
    return Added(AddIntArg(n));
}

int RunStringCut(MacroContext* ctx)
{
    const char* name = NextTextArg();
    int length = NextIntArg();
    int var = name != nullptr ? GetVarId(name) : -1;
    if (var < 0 || GetVarStorageKind(var) != SK_STRING)
        return -1;
    const char* text = GetStringVar(var);
    // NullText is recognised by its address, not by its content.
    if (text == nullptr || text == NullText)
        return -1;
    std::string cut = text;
    // Length 0 means 8, so "laminate-01" prints as "laminate". A text shorter than the length is
    // printed whole. The count is in bytes, not characters.
    cut = cut.substr(0, static_cast<size_t>(length == 0 ? 8 : length));
    PrintMacroText(ctx, cut.c_str());
    return 0;
}

int RunDate(MacroContext* ctx)
{
    std::string date = StandardDateText();
    // "Www Mmm dd hh:mm:ss yyyy": month and day, then the year.
    PrintMacroText(ctx, (date.substr(4, 6) + " " + date.substr(20, 4)).c_str());
    return 0;
}

int RunTime(MacroContext* ctx)
{
    PrintMacroText(ctx, StandardDateText().substr(11, 8).c_str());
    return 0;
}

int RunNow(MacroContext* ctx)
{
    PrintMacroText(ctx, StandardDateText().c_str());
    return 0;
}

int RunSection(MacroContext* ctx)
{
    // The counter lives as long as the program and is never reset here, so numbering continues
    // across pages. It also advances when there is no laminate.
    static int counter = 0;
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    std::string name = "(NULL)";
    if (laminate != nullptr) {
        const char* text = GetItemStringVar(VRL_Name, laminate);
        name = text != nullptr && text != NullText ? text : "section";
    }
    char number[16];
    std::snprintf(number, sizeof number, "%2d", counter++);
    // At most six characters of the name are kept, then the number padded to two places:
    // "Baseline" with counter 3 prints "Baseli 3". From 100 on the number takes three places.
    PrintMacroText(ctx, (name.substr(0, 6) + number).c_str());
    return 0;
}

int RunCaseDump(MacroContext*)
{
    std::FILE* file = std::fopen((AppGetCurrentDir() + "/casedump.txt").c_str(), "w");
    // A dump file that cannot be opened is not an error, so the macro carries on.
    if (file == nullptr)
        return 0;
    DumpItemTree(CurrentCase, 0, 1, file);
    std::fclose(file);
    return 0;
}

// ---------------------------------------------------------------------------
// Loop counters, counts, units
// ---------------------------------------------------------------------------

int CompileIndex(MacroContext* ctx)
{
    // The loop kind is resolved to a number once, at compile time; an unknown name fails there and
    // not during the run.
    int kind = FindLoopKind(ctx->attribute.c_str());
    return kind >= 0 ? Added(AddIntArg(kind)) : -1;
}

// Prints the counter from 1 and prints nothing outside the loop. In the third pass the index is 2
// and the text is "3".
int RunPrintIndex(MacroContext* ctx)
{
    int index = GetLoopIndex(ctx->loops, NextIntArg());
    return index < 0 ? 0 : PrintInteger(ctx, index + 1);
}

// Pushes the counter from 0, so the third pass gives 2 where RunPrintIndex shows 3. Outside the
// loop this is an error, since an expression needs a value.
int RunPushIndex(MacroContext* ctx)
{
    int index = GetLoopIndex(ctx->loops, NextIntArg());
    if (index < 0)
        return MacroRuntimeError(ctx, MRE_UNKNOWN_INDEX);
    return MacroPushNumber(ctx, index);
}

// Only the variable id is stored. The count is taken at run time, so it follows the table's
// current size.
int CompileTableVarCount(MacroContext* ctx)
{
    std::string name;
    if (!NextToken(ctx, name))
        return -1;
    int var = AttributeToVariable(name.c_str());
    return var >= 0 ? Added(AddIntArg(var)) : -1;
}

int RunPrintTableVarCount(MacroContext* ctx)
{
    return PrintInteger(ctx, GetTblCount(NextIntArg()));
}

int RunPushTableVarCount(MacroContext* ctx)
{
    return MacroPushNumber(ctx, GetTblCount(NextIntArg()));
}

int LoadingCount()
{
    return GetItemCount(IT_LOADING);
}

// 22 is the only object kind accepted here and in RunPushObjectCount; any other argument fails.
int RunPrintObjectCount(MacroContext* ctx)
{
    return NextIntArg() == 22 ? PrintInteger(ctx, LoadingCount()) : -1;
}

int RunPushObjectCount(MacroContext* ctx)
{
    return NextIntArg() == 22 ? MacroPushNumber(ctx, LoadingCount()) : -1;
}

int CompileUnit(MacroContext* ctx)
{
    // The row goes into the node without a check. CategoryUnitLabel turns one outside the table
    // into an empty text at run time.
    return Added(AddIntArg(FindUnitCategory(ctx->attribute.c_str())));
}

namespace {

// The label of the selected unit of a category row; null when the selected
// unit has no label, "" for a category without units or an unknown row.
const char* CategoryUnitLabel(int row)
{
    if (row < 0 || row >= UNIT_CATEGORY_COUNT)
        return "";
    const UnitCategory& category = UnitCategories[row];
    if (category.units == nullptr)
        return "";
    // Null makes the unit words fail, while the empty text above lets them print or push nothing
    // visible and go on.
    if (category.selected < 0 || category.selected >= category.unitCount)
        return nullptr;
    return category.units[category.selected].label;
}

// The quantity of the current envelope's load parameter.
int LoadParameterQuantity()
{
    // The quantity depends on two variables and is worked out again on each call, so a changed
    // load parameter takes effect at once.
    return GetLoadComponentQuantity(GetIntVar(VRE_EnvLoadPara), GetIntVar(VRE_ExtLoadType));
}

} // namespace

int RunPrintUnit(MacroContext* ctx)
{
    const char* label = CategoryUnitLabel(NextIntArg());
    if (label == nullptr)
        return -1;
    PrintMacroText(ctx, label);
    return 0;
}

int RunPushUnit(MacroContext* ctx)
{
    const char* label = CategoryUnitLabel(NextIntArg());
    if (label == nullptr)
        return -1;
    return MacroPushText(ctx, label);
}

int RunPrintLoadParUnit(MacroContext* ctx)
{
    PrintMacroText(ctx, GetUnitLabel(LoadParameterQuantity()));
    return 0;
}

int RunPushLoadParUnit(MacroContext* ctx)
{
    return MacroPushText(ctx, GetUnitLabel(LoadParameterQuantity()));
}

// Start plus counter times step, each converted to the display unit before the sum: with 10, a
// step of 5 and counter 3 the value is 25.
double LoadParameterValue(const MacroContext* ctx)
{
    int quantity = LoadParameterQuantity();
    return ConvertToUnit(quantity, GetDoubleVar(VRE_EnvParaFrom)) +
           ctx->loops.index[24] * ConvertToUnit(quantity, GetDoubleVar(VRE_EnvParaStep));
}

int RunPrintLoadParValue(MacroContext* ctx)
{
    // The value is already converted, which is what PrintWithUnitFormat expects; converting again
    // would scale it twice.
    PrintWithUnitFormat(ctx, LoadParameterQuantity(), LoadParameterValue(ctx));
    return 0;
}

// Pushes the value in display units, unlike PushLoopAngle, which pushes its angle as stored.
int RunPushLoadParValue(MacroContext* ctx)
{
    return MacroPushNumber(ctx, LoadParameterValue(ctx));
}

namespace {

// The value of `value.angle` (quantity 51) or `ntheta.angle` (52): element
// [counter] of its list, 0 past its end; false outside its loop.
bool LoopAngle(const MacroContext* ctx, int quantity, double& value)
{
    if (quantity == 51) {
        int counter = ctx->loops.index[SLOT_ANGLE];
        const Array* angles = AnalysisSelection.values;
        if (angles == nullptr || counter < 0)
            return false;
        value = counter < angles->count ? GetDoubleArrayElem(angles, counter) : 0.0;
        return true;
    }
    // Any quantity other than 51 ends up here. The list belongs to the current laminate, so one
    // must exist before the table is read.
    int counter = ctx->loops.index[16];
    if (counter < 0 || GetCurrentItem(IT_LAMINATE) == nullptr)
        return false;
    value = counter < GetTblCount(VRL_ThetaSen) ? GetDoubleTblVar(VRL_ThetaSen, counter) : 0.0;
    return true;
}

// The quantity does double duty: it picks the list in LoopAngle and names the unit whose factor
// and format apply.
int PrintLoopAngle(MacroContext* ctx, int quantity)
{
    double value = 0.0;
    if (!LoopAngle(ctx, quantity, value))
        return -1;
    // These special values must stay exact. Dividing them would turn them into ordinary numbers
    // that an equality test no longer finds.
    if (value != DBL_MAX && value != DBL_INF && value != RF_CRIT)
        value /= GetUnitFactor(quantity);
    std::string text;
    // A format set by a macro word wins over the unit's own format, and one that cannot be applied
    // is reported as a runtime error.
    if (!ctx->numberFormat.empty()) {
        if (!FormatMacroNumber(ctx->numberFormat.c_str(), value, text))
            return MacroRuntimeError(ctx, MRE_BAD_FORMAT);
        PrintMacroText(ctx, text.c_str());
    } else {
        PrintWithUnitFormat(ctx, quantity, value);
    }
    return 0;
}

int PushLoopAngle(MacroContext* ctx, int quantity)
{
    double value = 0.0;
    if (!LoopAngle(ctx, quantity, value))
        return -1;
    // The angle is pushed without the division PrintLoopAngle does, so a macro that wants display
    // units has to scale it.
    return MacroPushNumber(ctx, value);
}

} // namespace

int RunPrintValueAngle(MacroContext* ctx)
{
    return PrintLoopAngle(ctx, 51);
}
int RunPrintNthetaAngle(MacroContext* ctx)
{
    return PrintLoopAngle(ctx, 52);
}
int RunPushValueAngle(MacroContext* ctx)
{
    return PushLoopAngle(ctx, 51);
}
int RunPushNthetaAngle(MacroContext* ctx)
{
    return PushLoopAngle(ctx, 52);
}

// ---------------------------------------------------------------------------
// Scaling to display units
// ---------------------------------------------------------------------------

int CompileScaleBy(MacroContext* ctx)
{
    // -1 defers the choice to the run. It cannot clash with a keyword's quantity, because negative
    // lookups are refused below.
    if (ctx->attribute == "select")
        return Added(AddIntArg(-1));
    int quantity = GetQuantityByKeyword(ctx->attribute.c_str());
    if (quantity < 0)
        return MacroRuntimeError(ctx, MRE_BAD_SCALE);
    return Added(AddIntArg(quantity));
}

int RunScaleBy(MacroContext* ctx)
{
    // The argument is taken before any check can leave the function.
    int quantity = NextIntArg();
    MacroStack& stack = CurrentMacroStack();
    if (stack.count <= 0)
        return MacroRuntimeError(ctx, MRE_UNDERFLOW);
    if (quantity < 0) {
        // Resolves the deferred "select" case. Outside a for.select loop there is no chosen
        // variable, and the word fails.
        quantity = ChosenQuantity(ctx);
        if (quantity < 0)
            return MacroRuntimeError(ctx, MRE_BAD_SCALE);
    }
    int undefined = MacroCheckUndefined(ctx, 1, 1);
    // A negative result is a failure. A positive one ends the word successfully without scaling
    // the top value here.
    if (undefined != 0)
        return undefined < 0 ? -1 : 0;
    MacroValue& top = stack.slots[static_cast<size_t>(stack.count - 1)];
    if (top.kind == MV_TEXT)
        return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
    // Read the value before changing the kind, which decides the field that holds it. An integer
    // on top, such as 5, is widened and leaves as an MV_NUMBER.
    double value = top.kind == MV_NUMBER ? top.number : top.integer;
    top.kind = MV_NUMBER;
    top.number = ConvertToUnit(quantity, value);
    return 0;
}
