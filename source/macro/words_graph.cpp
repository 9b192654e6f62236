// Report macro words that place graphs on the page: `graph.type` adds a graph
// element (an x-y graph also takes the double store's rows as series), the
// series words name the x axis and the series to draw, and the view words set
// how surface graphs show.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "gui/app.h"
#include "results/results.h"
#include "store/store.h"

#include "analysis/analysis.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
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


// ---- graph data loaders ----

// The variable-name prefixes of the object words of graph.data.
struct GraphObjectWord {
    const char* word;
    const char* prefix;
};
const GraphObjectWord GraphObjectWords[] = {
    {"ply", "VRP_"}, {"laminate", "VRL_"}, {"load", "VRL_"}, {"plate", "VRT_"}, {"layer", "VRY_"}, {"stiffener", "VRTB_"},
};

// The variable's value on the current item of its owner, computed first when
// it is undefined.
double EvaluatedValue(int var)
{
    EvaluateMacroVar(var);
    return GetDoubleVar(var);
}

// The numeric series of the name: found, or made with the quantity and,
// with `draw`, its name added to the draw names. `made` tells which.
GraphSeries* SeriesNamed(ResultPage* page, const std::string& name, int quantity, bool draw, bool* made)
{
    GraphSeries* series = FindGraphSeries(page, name.c_str());
    *made = series == nullptr;
    if (series == nullptr) {
        series = AddGraphSeries(SK_DBL_TBL, page);
        SetGraphSeriesName(series, name.c_str());
        series->quantity = quantity;
        if (draw)
            AddGraphDrawName(page, name.c_str());
    }
    return series;
}

// The value of the variable at every angle of the angle list: the laminate
// turned to each angle and its results read anew.
void LoadLaminateSeries(ResultPage* page, const std::string& name, int var)
{
    GraphSeries* series = AddGraphSeries(SK_DBL_TBL, page);
    SetGraphSeriesName(series, name.c_str());
    series->quantity = GetVarQuantity(var);
    AddGraphDrawName(page, name.c_str());
    const Array* angles = AnalysisSelection.values;
    if (angles == nullptr)
        return;
    const double previous = GetDoubleVar(VRG_LamAngle);
    for (int i = 0; i < angles->count; ++i) {
        SetLamAngle(GetDoubleArrayElem(angles, i));
        SetGraphSeriesValue(series, i, EvaluatedValue(var));
    }
    SetLamAngle(previous);
}

// The value of the variable for every layer of the current laminate, top
// down; the series "thickness" and "angle" are made beside it when missing.
void LoadLayerSeries(ResultPage* page, const std::string& name, int var)
{
    bool made = false, madeThickness = false, madeAngle = false;
    GraphSeries* series = SeriesNamed(page, name, GetVarQuantity(var), true, &made);
    GraphSeries* thickness = SeriesNamed(page, "thickness", GetVarQuantity(VRY_Lt), false, &madeThickness);
    GraphSeries* angle = SeriesNamed(page, "angle", GetVarQuantity(VRY_Ltheta), false, &madeAngle);
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (laminate == nullptr)
        return;
    Handle previous = GetCurrentItem(IT_LAYER);
    int i = 0;
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        SetCurrentItem(layer);
        PrepareLayerResults(layer);
        SetGraphSeriesValue(series, i, EvaluatedValue(var));
        if (madeThickness)
            SetGraphSeriesValue(thickness, i, GetItemDoubleVar(VRY_Lt, layer));
        if (madeAngle)
            SetGraphSeriesValue(angle, i, GetItemDoubleVar(VRY_Ltheta, layer));
        ++i;
    }
    if (previous != nullptr) {
        SetCurrentItem(previous);
        PrepareLayerResults(previous);
    }
}

// A beam point's reserve factor as the failure margin the options choose:
// 0 the margin RF - 1, 1 the reserve factor, 2 its inverse. Undefined,
// infinite and critical markers stay as they are.
double ShownReserveFactor(double rf)
{
    if (rf == DBL_MAX || rf == DBL_INF || rf == RF_CRIT)
        return rf;
    switch (GetIntVar(VRG_ROF_Other)) {
    case 1:
        return rf;
    case 2:
        return rf != 0.0 ? 1.0 / rf : DBL_INF;
    default:
        return rf - 1.0;
    }
}

// Loads the variable into the series of the name by the type of item that
// owns it; other owners load nothing.
void LoadGraphVariable(ResultPage* page, const std::string& name, int var)
{
    if (var <= 0)
        return;
    const int owner = GetVarOwnerTypeByName(GetVarName(var));
    if (owner == IT_LAMRES)
        LoadLaminateSeries(page, name, var);
    else if (owner == IT_LAYRESXX)
        LoadLayerSeries(page, name, var);
    else if (owner == IT_PFEARESXY || owner == IT_PFEARBEAM)
        LoadFePointSeries(page, name, var, owner);
}

// The variable of the menu's current choice (menu n counted from 1): the
// variable its attribute word listed for the chosen item; -1 when none.
int MenuSelectionVariable(const ResultPage* page, int menu)
{
    const std::vector<int>& selections = page->menuSelection[2];
    if (menu < 1 || menu > static_cast<int>(selections.size()))
        return -1;
    const std::vector<int>& values = page->menuSelection[0];
    const auto item = std::find(values.begin(), values.end(), selections[static_cast<size_t>(menu - 1)]);
    const std::vector<int>& variables = page->menuSelection[3];
    const size_t index = static_cast<size_t>(item - values.begin());
    return item != values.end() && index < variables.size() ? variables[index] : -1;
}

// The data word of graph.data, graph.surface and graph.contour: a selection
// list, a menu's choice or "object.attribute". `seriesName` names the series
// (the word itself when empty).
void LoadGraphDataWord(ResultPage* page, const std::string& word, const char* seriesName, bool selections)
{
    const std::string name = seriesName != nullptr ? seriesName : word;
    if (selections && (word == "selection" || word == "selected")) {
        const std::vector<int> variables = word == "selection" ? SelectCandidates() : ChosenIds();
        for (int var : variables)
            LoadGraphVariable(page, GetVarName(var) != nullptr ? GetVarName(var) : "", var);
        return;
    }
    const size_t dot = word.find('.');
    if (dot == std::string::npos)
        return;
    const std::string object = word.substr(0, dot), attribute = word.substr(dot + 1);
    if (object == "menuselection") {
        char* end = nullptr;
        const long menu = std::strtol(attribute.c_str(), &end, 10);
        if (end != attribute.c_str() && *end == '\0' && menu > 0 && menu < 1000)
            LoadGraphVariable(page, name, MenuSelectionVariable(page, static_cast<int>(menu)));
        return;
    }
    for (const GraphObjectWord& row : GraphObjectWords)
        if (object == row.word) {
            LoadGraphVariable(page, name, GetVarId((std::string(row.prefix) + attribute).c_str()));
            return;
        }
}

// The positions of a coordinate list by value: an open-addressing table of
// the values' bit patterns (0 and -0 alike; no not-a-number), each slot the
// first position of its value, `next` chaining later positions of the same
// value. A look-up costs a hash and a probe or two.
class CoordinateIndex {
public:
    explicit CoordinateIndex(const Array* list)
    {
        const int count = list->count;
        size_t size = 16;
        while (size < 2 * static_cast<size_t>(count))
            size *= 2;
        keys_.assign(size, 0);
        slots_.assign(size, -1);
        next_.assign(static_cast<size_t>(count), -1);
        for (int i = count - 1; i >= 0; --i) { // from the end: chains run in list order
            const double value = GetDoubleArrayElem(list, i);
            if (value != value)
                continue;
            size_t slot = Find(value);
            if (slots_[slot] >= 0)
                next_[static_cast<size_t>(i)] = slots_[slot];
            keys_[slot] = Key(value);
            slots_[slot] = i;
        }
    }

    // The first position of the value, or -1.
    int First(double value) const { return value == value ? slots_[Find(value)] : -1; }
    // The next position of the same value, or -1.
    int Next(int position) const { return next_[static_cast<size_t>(position)]; }

private:
    static uint64_t Key(double value)
    {
        uint64_t bits = 0;
        value += 0.0; // -0 becomes 0
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    // The slot of the value: its own or the empty one where it would go.
    size_t Find(double value) const
    {
        const uint64_t key = Key(value);
        const size_t mask = keys_.size() - 1;
        size_t slot = static_cast<size_t>((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull >> 32) & mask;
        while (slots_[slot] >= 0 && keys_[slot] != key)
            slot = (slot + 1) & mask;
        return slot;
    }

    std::vector<uint64_t> keys_;
    std::vector<int> slots_;
    std::vector<int> next_;
};

} // namespace

// The FE result points (or beam points) of the model as a table over the two
// coordinate lists: cell (i, j) the variable's value at the child whose
// coordinates are coordinate i of the first list and j of the second. One
// walk over the children places them by their coordinates. Without a
// variable the cells only mark the points (1).
void LoadFePointSeries(ResultPage* page, const std::string& name, int var, int childType)
{
    const Array* first = MacroCoordinateLists[0];
    const Array* second = MacroCoordinateLists[1];
    if (first == nullptr || second == nullptr)
        return;
    const int xVar = childType == IT_PFEARBEAM ? VRTB_x : VRT_x;
    const int yVar = childType == IT_PFEARBEAM ? VRTB_y : VRT_y;
    const int modelType = GetIntVar(VRG_iFM_Other);
    Handle model = modelType > 0 && modelType < ITEM_TYPE_COUNT ? GetCurrentItem(modelType) : nullptr;
    if (model == nullptr)
        model = GetCurrentItem(IT_PFEARES);
    GraphSeries* series = AddGraphTableSeries(page);
    SetGraphSeriesName(series, name.c_str());
    series->quantity = var >= 0 ? GetVarQuantity(var) : 51;
    if (model == nullptr)
        return;
    // One walk over the children: each child's coordinates are looked up in
    // the lists and its value goes to its cells; of two children at one
    // point the first counts.
    const CoordinateIndex rows(first);
    const CoordinateIndex columns(second);
    const size_t columnCount = static_cast<size_t>(second->count);
    series->rows.resize(static_cast<size_t>(first->count));
    std::vector<char> filled(series->rows.size() * columnCount, 0);
    for (Handle child = FirstChild(model); child != nullptr; child = child->next) {
        if (child->type != childType)
            continue;
        const int row = rows.First(GetItemDoubleVarDirect(xVar, child));
        const int column = row >= 0 ? columns.First(GetItemDoubleVarDirect(yVar, child)) : -1;
        if (column < 0)
            continue;
        double value = 1.0;
        if (var >= 0) {
            value = GetItemDoubleVarDirect(var, child);
            if (var == VRTB_RF)
                value = ShownReserveFactor(value);
        }
        for (int i = row; i >= 0; i = rows.Next(i))
            for (int j = column; j >= 0; j = columns.Next(j)) {
                char& done = filled[static_cast<size_t>(i) * columnCount + static_cast<size_t>(j)];
                if (done)
                    continue;
                done = 1;
                auto& cells = series->rows[static_cast<size_t>(i)];
                if (!cells)
                    cells = std::make_unique<std::vector<double>>(columnCount, 0.0);
                (*cells)[static_cast<size_t>(j)] = value;
            }
    }
    // Each row ends at its last point; a row without points stays missing.
    for (size_t i = 0; i < series->rows.size(); ++i)
        if (auto& cells = series->rows[i]) {
            size_t length = columnCount;
            while (length > 0 && !filled[i * columnCount + length - 1])
                --length;
            cells->resize(length);
        }
    while (!series->rows.empty() && !series->rows.back())
        series->rows.pop_back();
}

int RunGraphData(MacroContext* ctx)
{
    const char* word = NextTextArg();
    LoadGraphDataWord(ctx->page, word != nullptr ? word : "", nullptr, true);
    return 0;
}

int RunGraphSurface(MacroContext* ctx)
{
    const char* word = NextTextArg();
    LoadGraphDataWord(ctx->page, word != nullptr ? word : "", "surface", false);
    return 0;
}

int RunGraphContour(MacroContext* ctx)
{
    const char* word = NextTextArg();
    LoadGraphDataWord(ctx->page, word != nullptr ? word : "", "contour", false);
    return 0;
}

int RunGraphStiffeners(MacroContext* ctx)
{
    const char* word = NextTextArg();
    LoadFePointSeries(ctx->page, word != nullptr ? word : "", -1, IT_PFEARBEAM);
    return 0;
}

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
