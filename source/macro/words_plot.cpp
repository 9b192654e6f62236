// Report macro words that draw plots: `plot.start` ... `plot.end` collect the
// settings of a plot in the page's plot definition, and `plot.end` builds the
// plot from the double store, the legend texts and the string store.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "gui/app.h"
#include "results/results.h"

#include <cstdlib>
#include <cstring>

namespace {

// The plot types that `plot.type` names; "xyclosed" also closes the curves.
// Only types 1 to 5 are built; "line2" and "surface" compile but set nothing.
struct PlotTypeWord {
    const char* word;
    int type;
};
const PlotTypeWord PlotTypeWords[] = {
    {"line", 2}, {"polar", 4}, {"xy", 5}, {"xyclosed", 5}, {"bar", 1}, {"plyvalue", 3}, {"line2", 6}, {"surface", 7},
};

// The texts of a store as the page keeps them; a missing text reads "(NULL)".
std::vector<std::string> StoreTexts(const std::vector<std::optional<std::string>>& store)
{
    std::vector<std::string> texts;
    for (const std::optional<std::string>& text : store)
        texts.push_back(text ? *text : std::string(NullText));
    return texts;
}

// Needs a page: ctx->page is used without a test, so a caller has to be sure there is one.
PlotDefinition& Plot(MacroContext* ctx)
{
    return ctx->page->plot;
}

// The statements that need an open plot fail to compile outside one.
int RequireOpenPlot(MacroContext* ctx)
{
    return ctx->plot ? 0 : -1;
}

// The quoted text of a statement; false when the line ends first.
bool ReadQuoted(MacroContext* ctx, std::string& text)
{
    // The token must be read first; a text of just a newline is how the reader reports the end of
    // the line.
    return ReadMacroToken(ctx, MTM_QUOTE, text) && text != "\n";
}

// The next token as an integer argument.
int CompileIntegerArg(MacroContext* ctx)
{
    std::string token;
    if (!ReadMacroToken(ctx, MTM_NORMAL, token) || token == "\n")
        return -1;
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    // end stays at the start when no digit was read, as for "abc". The upper limit also keeps the
    // later multiplication by 100 within an int: 100000 becomes 10000000.
    if (end == token.c_str() || value < 0 || value > 100000)
        return -1;
    return AddIntArg(static_cast<int>(value)) == 0 ? 0 : -1;
}

// The plot texts: the settings variable and the page's copy of each.
struct PlotTextWord {
    const char* keyword;
    int var;
    int axisText; // index of ResultPage::axisTexts; -1 the title
};
const PlotTextWord PlotTextWords[] = {
    {"plot.title", VRG_PlotTitle, -1},     {"plot.xlabel", VRG_PlotXLabel, 1}, {"plot.ylabel", VRG_PlotYLabel, 3},
    {"plot.ylabelr", VRG_PlotYLabelR, 5},  {"plot.xunit", VRG_PlotXUnit, 0},   {"plot.yunit", VRG_PlotYUnit, 2},
    {"plot.yunitr", VRG_PlotYUnitR, 4},
};

const PlotTextWord& TextWord(const char* keyword)
{
    // A keyword that is not in the table falls back to the title row, so callers get a valid row
    // in any case.
    for (const PlotTextWord& word : PlotTextWords)
        if (std::strcmp(word.keyword, keyword) == 0)
            return word;
    return PlotTextWords[0];
}

// The text a unit statement shows: "unit.<category>" names the selected unit
// of the category, any other text stands as it is.
std::string UnitText(const char* text)
{
    // Five characters are the length of "unit.", so "unit.force" asks for the label of "force".
    if (std::strncmp(text, "unit.", 5) == 0)
        return GetUnitLabelByKeyword(text + 5);
    return text;
}

} // namespace

int CompilePlotStart(MacroContext* ctx)
{
    ctx->plot = true;
    // 0 means that no type has been named yet; CompilePlotEnd refuses a plot that still has it.
    ctx->plotType = 0;
    if (ctx->page != nullptr)
        ctx->page->plotFrameSwitches = 0;
    return 0;
}

int RunPlotStart(MacroContext* ctx)
{
    ResultPage* page = ctx->page;
    // The settings are built anew and moved over the old ones, so that no size, unit or switch of
    // an earlier plot on the page carries over. Colours start from the current text colour and the
    // first palette colour.
    PlotDefinition fresh;
    fresh.draw.textColour = ctx->colour;
    fresh.draw.lineColour = PlotPaletteColour5(0);
    fresh.colour = ctx->colour;
    page->plot = std::move(fresh);
    FreeLegendTexts();
    return 0;
}

int CompilePlotType(MacroContext* ctx)
{
    if (RequireOpenPlot(ctx) != 0)
        return -1;
    std::string word;
    if (!ReadQuoted(ctx, word))
        return -1;
    for (const PlotTypeWord& row : PlotTypeWords) {
        if (word == row.word) {
            // Kept while compiling as well, because CompilePlotEnd checks it. The two arguments
            // added next, type and closed flag, are read by RunPlotType in the same order.
            ctx->plotType = row.type;
            const bool closed = word == "xyclosed";
            return AddIntArg(row.type) == 0 && AddIntArg(closed ? 1 : 0) == 0 ? 0 : -1;
        }
    }
    return -1;
}

int RunPlotType(MacroContext* ctx)
{
    const int type = NextIntArg();
    // Both arguments are fetched before the type is tested, so a type that is not built uses up
    // its arguments too.
    const int closed = NextIntArg();
    if (type >= 1 && type <= 5) {
        ctx->plotType = type;
        if (closed != 0)
            Plot(ctx).closed = true;
    }
    return 0;
}

int CompilePlotEnd(MacroContext* ctx)
{
    if (RequireOpenPlot(ctx) != 0)
        return -1;
    ctx->plot = false;
    // Leaving out the type is reported while compiling, so such a plot never reaches RunPlotEnd.
    if (ctx->plotType == 0) {
        AppMessage(nullptr, "%s", GetTxiText(TXI_GEN_PLOT_TYPE_UNDEFINED));
        return -1;
    }
    return 0;
}

int RunPlotEnd(MacroContext* ctx)
{
    ResultPage* page = ctx->page;
    PlotDefinition& plot = page->plot;
    plot.type = ctx->plotType;
    const MacroRunState& run = CurrentMacroRun();
    // The page gets copies of the run's stores, so its plot does not change when the run fills or
    // clears them later. The flags record whether each store held anything.
    plot.rows = run.doubleStore;
    plot.hasRows = !run.doubleStore.empty();
    plot.legendTexts = StoreTexts(run.legendTexts);
    plot.hasLegendTexts = !run.legendTexts.empty();
    plot.stringStore = StoreTexts(run.stringStore);
    plot.hasStringStore = !run.stringStore.empty();
    if (plot.type >= 1 && plot.type <= 5)
        return BuildResultPlot(page, ctx->elementMode, ctx->font, ctx->colour) == 0 ? 0 : -1;
    // Reached only with a type outside 1 to 5. The plot is marked as drawn, the text variables are
    // emptied and the word fails, whether or not there are rows.
    if (!plot.hasRows)
        AppMessage(nullptr, "%s", GetTxiText(TXI_GEN_NO_PLOT_DATA_DEFINED));
    plot.frameDrawn = plot.boxDrawn = true;
    for (const PlotTextWord& word : PlotTextWords)
        SetStringVar(word.var, "");
    return -1;
}

int RunPlotSwitch(MacroContext* ctx)
{
    PlotDefinition& plot = Plot(ctx);
    switch (NextIntArg()) {
    case PS_FRAME:
        // Frame and gframe are separate bits, 1 and 2, so giving both statements leaves 3.
        ctx->page->plotFrameSwitches |= 1;
        break;
    case PS_GFRAME:
        ctx->page->plotFrameSwitches |= 2;
        break;
    case PS_GRID:
        plot.grid = plot.gridGiven = true;
        break;
    case PS_LEGEND:
        plot.legend = true;
        // Font and colour are taken as they stand at this statement; a font change further down
        // the macro does not reach the legend. The title, label and unit cases below work the same
        // way.
        plot.legendFont = ctx->font;
        plot.colour = ctx->colour;
        break;
    case PS_NOZEROSCALE:
        plot.zeroInScale = 0;
        break;
    case PS_UNISCALE:
        plot.equalScale = true;
        break;
    case PS_XTICKS_OFF:
        plot.xTicks = false;
        break;
    case PS_XUNIT_OFF:
        plot.xUnit = false;
        break;
    case PS_TITLE_AUTO:
        plot.titleFont = ctx->font;
        break;
    case PS_LABEL_AUTO:
        plot.labelFont = ctx->font;
        break;
    case PS_UNIT_AUTO:
        plot.unitFont = ctx->font;
        break;
    default:
        break;
    }
    return 0;
}

int CompilePlotSwitchOf(int code, bool needsOpenPlot, MacroContext* ctx)
{
    // The keyword decides whether it may stand outside a plot; the code it adds is what
    // RunPlotSwitch branches on.
    if (needsOpenPlot && RequireOpenPlot(ctx) != 0)
        return -1;
    return AddIntArg(code) == 0 ? 0 : -1;
}

int CompilePlotLeftMargin(MacroContext* ctx)
{
    return RequireOpenPlot(ctx) == 0 ? CompileIntegerArg(ctx) : -1;
}

int RunPlotLeftMargin(MacroContext* ctx)
{
    // The macro's number is stored a hundredfold: 25 becomes 2500.
    Plot(ctx).draw.leftMargin = NextIntArg() * 100;
    return 0;
}

int CompilePlotSize(MacroContext* ctx)
{
    // Width is read first and height second; the height is not read when the width fails.
    if (RequireOpenPlot(ctx) != 0 || CompileIntegerArg(ctx) != 0)
        return -1;
    return CompileIntegerArg(ctx);
}

int RunPlotSize(MacroContext* ctx)
{
    PlotDefinition& plot = Plot(ctx);
    // Two separate statements keep the order in which the arguments were compiled. "150 100" gives
    // a width of 15000 and a height of 10000.
    plot.draw.width = NextIntArg() * 100;
    plot.draw.height = NextIntArg() * 100;
    plot.sizeGiven = true;
    return 0;
}

int CompilePlotTextOf(const char* keyword, MacroContext* ctx)
{
    const PlotTextWord& word = TextWord(keyword);
    // In axisTexts the even places 0, 2 and 4 are units and the odd ones labels; the title has -1.
    // Only units demand an open plot.
    const bool unit = word.axisText == 0 || word.axisText == 2 || word.axisText == 4;
    if (unit && RequireOpenPlot(ctx) != 0)
        return -1;
    std::string text;
    if (!ReadQuoted(ctx, text))
        return -1;
    // Titles and labels are set while compiling already. A unit is not, since its text may be a
    // "unit." keyword that RunPlotTextOf resolves with UnitText.
    if (!unit)
        SetStringVar(word.var, text.c_str());
    return AddTextArg(text.c_str()) == 0 ? 0 : -1;
}

int RunPlotTextOf(const char* keyword, MacroContext* ctx)
{
    const PlotTextWord& word = TextWord(keyword);
    const char* argument = NextTextArg();
    const std::string text = word.axisText == 0 || word.axisText == 2 || word.axisText == 4
                                 ? UnitText(argument != nullptr ? argument : "")
                                 : std::string(argument != nullptr ? argument : "");
    // The text goes to two places, the settings variable and the page's copy, so both have to be
    // written together.
    SetStringVar(word.var, text.c_str());
    if (word.axisText < 0)
        ctx->page->plotTitle = text;
    else
        ctx->page->axisTexts[word.axisText] = text;
    // Only the two y units record that they were given; the x unit has no such flag here.
    if (word.axisText == 2)
        Plot(ctx).yUnitGiven = true;
    else if (word.axisText == 4)
        Plot(ctx).yUnitRightGiven = true;
    return 0;
}
