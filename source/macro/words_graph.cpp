// Report macro words that place graphs on the page: `graph.type` adds a graph
// element (an x-y graph also takes the double store's rows as series), the
// series words name the x axis and the series to draw, and the view words set
// how surface graphs show.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "gui/app.h"
#include "results/results.h"
#include "store/store.h"

#include <algorithm>
#include <cfloat>
#include <string>

namespace {

// The graph kinds that `graph.type` names, by their word.
struct GraphTypeWord {
    const char* word;
    int kind;
};
const GraphTypeWord GraphTypeWords[] = {
    {"line", RE_GRAPH_LINE},       {"polar", RE_GRAPH_POLAR},     {"layer", RE_GRAPH_LAYER},
    {"bar", RE_GRAPH_BAR},         {"surface", RE_GRAPH_SURFACE}, {"xy", RE_GRAPH_XY},
    {"empty", RE_GRAPH_EMPTY},     {"femodel", RE_GRAPH_FEMODEL}, {"image", RE_GRAPH_IMAGE},
};

// The next token of the line as a text argument; fails at the line end.
int CompileTokenArg(MacroContext* ctx, bool dropQuotes)
{
    std::string token;
    if (!ReadMacroToken(ctx, MTM_NORMAL, token) || token == "\n")
        return -1;
    if (dropQuotes)
        token.erase(std::remove(token.begin(), token.end(), '"'), token.end());
    return AddTextArg(token.c_str()) == 0 ? 0 : -1;
}

// Every row of the double store becomes (or extends) the numeric series named
// by its row number: its values from column 1 on, up to the row's end or its
// first undefined value. A series made here is also drawn.
void LoadXyGraphSeries(ResultPage* page)
{
    const std::vector<std::vector<double>>& rows = CurrentMacroRun().doubleStore;
    for (size_t j = 0; j < rows.size(); ++j) {
        const std::string name = std::to_string(j);
        GraphSeries* series = FindGraphSeries(page, name.c_str());
        if (series == nullptr) {
            series = AddGraphSeries(SK_DBL_TBL, page);
            SetGraphSeriesName(series, name.c_str());
            AddGraphDrawName(page, name.c_str());
        }
        for (size_t i = 1; i < rows[j].size() && rows[j][i] != DBL_MAX; ++i)
            series->values.push_back(rows[j][i]);
    }
}

int LayersOfCurrentLaminate()
{
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    return laminate != nullptr ? CountChildItemsOfType(laminate, IT_LAYER) : 0;
}

// The code of a word in a list of (word, code) rows; `otherwise` when absent.
int WordCode(const std::string& word, std::initializer_list<std::pair<const char*, int>> words, int otherwise)
{
    for (const auto& [text, code] : words)
        if (word == text)
            return code;
    return otherwise;
}

int CompileWordArg(MacroContext* ctx, std::initializer_list<std::pair<const char*, int>> words, int otherwise)
{
    std::string word;
    if (!ReadMacroToken(ctx, MTM_NORMAL, word) || word == "\n")
        return -1;
    return AddIntArg(WordCode(word, words, otherwise)) == 0 ? 0 : -1;
}

} // namespace

int CompileGraphType(MacroContext* ctx)
{
    std::string word;
    if (!ReadMacroToken(ctx, MTM_NORMAL, word))
        return -1;
    for (const GraphTypeWord& row : GraphTypeWords)
        if (word == row.word)
            return AddIntArg(row.kind) == 0 ? 0 : -1;
    return -1;
}

int RunGraphType(MacroContext* ctx)
{
    const int kind = NextIntArg();
    ctx->page = AddResultGraph(ctx->page, kind, kind == RE_GRAPH_LAYER ? LayersOfCurrentLaminate() : 0);
    if (kind == RE_GRAPH_XY)
        LoadXyGraphSeries(ctx->page);
    return 0;
}

int CompileGraphText(MacroContext* ctx)
{
    return CompileTokenArg(ctx, false);
}

int CompileGraphSource(MacroContext* ctx)
{
    return CompileTokenArg(ctx, true);
}

int RunGraphSource(MacroContext* ctx)
{
    const char* name = NextTextArg();
    std::string folder = ctx->page->macroPath;
    const size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    AppLoadImage(folder + "/" + (name != nullptr ? name : ""));
    return 0;
}

int RunGraphXAxis(MacroContext* ctx)
{
    GraphSeries* series = AddGraphSeries(SK_DBL_TBL, ctx->page);
    SetGraphSeriesName(series, NextTextArg());
    series->quantity = 52;
    ctx->page->graphSeries->xAxis = series;
    return 0;
}

int RunGraphDraw(MacroContext* ctx)
{
    if (!PageHasElement(ctx->page, RE_GRAPH_LINE) && !PageHasElement(ctx->page, RE_GRAPH_POLAR))
        return -1;
    AddGraphDrawName(ctx->page, NextTextArg());
    return 0;
}

int CompileGraphView(MacroContext* ctx)
{
    return CompileWordArg(ctx, {{"loads", 1}, {"stiffeners", 2}}, 0);
}

int RunGraphView(MacroContext* ctx)
{
    ctx->page->surfaceViewContent = NextIntArg();
    return 0;
}

int CompileContourColoring(MacroContext* ctx)
{
    return CompileWordArg(ctx, {{"up", 0}, {"down", 1}}, -1);
}

int RunContourColoring(MacroContext* ctx)
{
    const int order = NextIntArg();
    if (order >= 0)
        ctx->page->contourColouring = order;
    return 0;
}
