// The result page record: creating a page, appending its elements and freeing it.
#include "results/results.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// Element blocks of freed pages, kept for the pages made next: a report run
// again (a refresh, a batch of pages) reuses warm memory instead of asking
// the system for fresh pages each time. Every kept element is in its default
// state. Pages may be freed on any thread, hence the lock.
using ElementBlock = std::unique_ptr<ResultElement[]>;
constexpr size_t kSpareBlockLimit = 128;
std::mutex spareBlocksMutex;
std::vector<ElementBlock> spareBlocks;

ElementBlock TakeElementBlock()
{
    {
        std::lock_guard lock(spareBlocksMutex);
        if (!spareBlocks.empty()) {
            ElementBlock block = std::move(spareBlocks.back());
            spareBlocks.pop_back();
            return block;
        }
    }
    return std::make_unique<ResultElement[]>(RESULT_ELEMENT_BLOCK);
}

// Puts the used elements of the page back in their default state and keeps
// its blocks while the spare list has room; the rest go with the page.
void KeepElementBlocks(ResultPage* page)
{
    for (int i = 0; i < page->count; ++i)
        page->Element(i) = ResultElement{};
    std::lock_guard lock(spareBlocksMutex);
    for (ElementBlock& block : page->blocks) {
        if (spareBlocks.size() >= kSpareBlockLimit)
            break;
        spareBlocks.push_back(std::move(block));
    }
}

} // namespace

ResultPage* CreateResultPage()
{
    return new ResultPage();
}

ResultPage* ReserveResultElement(ResultPage* page)
{
    if (page->count < page->capacity)
        return page;
    page->blocks.push_back(TakeElementBlock());
    page->capacity += RESULT_ELEMENT_BLOCK;
    return page;
}

namespace {

// The next free element of the page, counted as used.
ResultElement& NewElement(ResultPage* page)
{
    ReserveResultElement(page);
    return page->Element(page->count++);
}

struct GraphShape {
    int kind;
    double width;
    double height;
    bool surfaceView; // sets the page's surface view settings
};

constexpr std::array<GraphShape, 9> kGraphShapes = {{
    {RE_GRAPH_LINE, 400, 400, false},
    {RE_GRAPH_POLAR, 400, 400, false},
    {RE_GRAPH_LAYER, 500, 300, false},
    {RE_GRAPH_BAR, 500, 300, false},
    {RE_GRAPH_XY, 400, 400, false},
    {RE_GRAPH_SURFACE, 500, 450, true},
    {RE_GRAPH_FEMODEL, 500, 450, true},
    {RE_GRAPH_IMAGE, 500, 450, true},
    {RE_GRAPH_EMPTY, 400, 400, false},
}};

} // namespace

ResultPage* AppendReportText(ResultPage* page, int targets, int line, int column, int fontKind,
                             int textFlags, int colour, const char* text)
{
    ResultElement& element = NewElement(page);
    element.kind = RE_TEXT;
    element.targets = targets;
    element.wrappedLines = 1;
    element.text = text != nullptr ? text : "";
    std::erase(element.text, '\r');
    element.column = column;
    element.line = line;
    element.fontKind = fontKind;
    element.textFlags = textFlags;
    element.colour = colour;
    return page;
}

void AppendToReportText(ResultPage* page, int line, int column, const char* text)
{
    if (text == nullptr || *text == '\0')
        return;
    for (int i = 0; i < page->count; ++i) {
        ResultElement& element = page->Element(i);
        if ((element.kind == RE_TEXT || element.kind == RE_PLOT_TEXT) && element.line == line &&
            element.column == column) {
            element.text += text;
            return;
        }
    }
}

ResultPage* AddResultGraph(ResultPage* page, int kind, int layerCount)
{
    const auto shape = std::find_if(kGraphShapes.begin(), kGraphShapes.end(),
                                    [kind](const GraphShape& row) { return row.kind == kind; });
    if (shape == kGraphShapes.end())
        return page;
    ResultElement& element = NewElement(page);
    element.kind = kind;
    element.targets = TARGET_SCREEN | TARGET_PRINT;
    element.pictureWidth = shape->width;
    element.pictureHeight = shape->height;
    element.xMin = element.xMax = element.yMax = element.yMin = GRAPH_AUTOMATIC;
    if (kind == RE_GRAPH_LAYER)
        element.layerCount = layerCount;
    if (shape->surfaceView) {
        page->surfaceView[0] = 157;
        page->surfaceView[1] = 204;
        page->surfaceView[2] = 22;
    }
    return page;
}

bool PageHasElement(const ResultPage* page, int kind)
{
    for (int i = 0; i < page->count; ++i)
        if (page->Element(i).kind == kind)
            return true;
    return false;
}

void FreeResultPage(ResultPage* page)
{
    if (page == nullptr)
        return;
    if (page->macroTree != nullptr && page->freeMacroTree != nullptr)
        page->freeMacroTree(page->macroTree);
    if (page->extraMenu != nullptr && page->freeExtraMenu != nullptr)
        page->freeExtraMenu(page->extraMenu);
    KeepElementBlocks(page);
    delete page;
}
