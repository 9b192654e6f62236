// The interpreter of compiled macros: the run context, the argument cursor
// through which run functions read their arguments, the walk over the node
// tree, the text output of statements and the report lines of the compiler
// and the runtime.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "gui/app.h"
#include "results/results.h"

#include <cstdarg>

void InitMacroContext(MacroContext* ctx, ResultPage* page, void* widget)
{
    *ctx = MacroContext{};
    ResetMacroLoopState(ctx->loops);
    ctx->page = page;
    ctx->view = widget;
    ctx->table = MacroStatementTable;
}

void SetMacroArgCursor(MacroArg** cell)
{
    CurrentMacroRun().argCursor = cell;
}

namespace {

// The argument under the cursor when it is of one of the kinds, moving the
// cursor on past it in any case; null when there is none.
const MacroArg* NextArg(std::initializer_list<int> kinds)
{
    MacroArg**& cursor = CurrentMacroRun().argCursor;
    if (cursor == nullptr || *cursor == nullptr)
        return nullptr;
    const MacroArg* arg = *cursor;
    cursor = &(*cursor)->next;
    for (int kind : kinds)
        if (arg->kind == kind)
            return arg;
    return nullptr;
}

// Links a new argument at the cursor; null when the cursor is unset or taken.
MacroArg* LinkArg(int kind)
{
    MacroArg**& cursor = CurrentMacroRun().argCursor;
    if (cursor == nullptr || *cursor != nullptr)
        return nullptr;
    *cursor = new MacroArg;
    (*cursor)->kind = kind;
    MacroArg* arg = *cursor;
    cursor = &arg->next;
    return arg;
}

void FreeMacroArgs(MacroArg* arg)
{
    while (arg != nullptr) {
        MacroArg* next = arg->next;
        if (arg->array != nullptr)
            DeleteArray(&arg->array);
        FreeMacroNodes(&arg->tree);
        delete arg;
        arg = next;
    }
}

} // namespace

int AddIntArg(int value)
{
    MacroArg* arg = LinkArg(MA_INT);
    if (arg == nullptr)
        return -1;
    arg->integer = value;
    return 0;
}

int AddColourArg(int32_t colour)
{
    MacroArg* arg = LinkArg(MA_COLOUR);
    if (arg == nullptr)
        return -1;
    arg->integer = colour;
    return 0;
}

int AddDoubleArg(double value)
{
    MacroArg* arg = LinkArg(MA_DOUBLE);
    if (arg == nullptr)
        return -1;
    arg->number = value;
    return 0;
}

int AddTextArg(const char* text)
{
    if (text == nullptr)
        return -1;
    MacroArg* arg = LinkArg(MA_TEXT);
    if (arg == nullptr)
        return -1;
    arg->text = text;
    return 0;
}

int AddArrayArg(Array* array)
{
    MacroArg* arg = LinkArg(MA_ARRAY);
    if (arg == nullptr)
        return -1;
    arg->array = array;
    return 0;
}

int AddIncludeArg(MacroNode* tree)
{
    MacroArg* arg = LinkArg(MA_INCLUDE);
    if (arg == nullptr)
        return -1;
    arg->tree = tree;
    return 0;
}

int NextIntArg()
{
    const MacroArg* arg = NextArg({MA_INT, MA_COLOUR});
    return arg != nullptr ? arg->integer : 0;
}

double NextDoubleArg()
{
    const MacroArg* arg = NextArg({MA_DOUBLE});
    return arg != nullptr ? arg->number : 0.0;
}

const char* NextTextArg()
{
    const MacroArg* arg = NextArg({MA_TEXT});
    return arg != nullptr ? arg->text.c_str() : nullptr;
}

Array* NextArrayArg()
{
    const MacroArg* arg = NextArg({MA_ARRAY});
    return arg != nullptr ? arg->array : nullptr;
}

MacroNode* NextIncludeArg()
{
    const MacroArg* arg = NextArg({MA_INCLUDE});
    return arg != nullptr ? arg->tree : nullptr;
}

int RunMacroNodes(MacroContext* ctx, MacroNode* node)
{
    int result = 0;
    while (node != nullptr && result == 0) {
        int answer = 0;
        if (node->run != nullptr) {
            SetMacroArgCursor(&node->args);
            answer = node->run(ctx);
            if (answer == 2) {
                node = node->child;
                continue;
            }
            result = answer;
        }
        if (node->child != nullptr && (node->run == nullptr || answer == 1)) {
            do
                result = RunMacroNodes(ctx, node->child);
            while (result == 1);
        }
        node = node->next;
    }
    return result;
}

void FreeMacroNodes(MacroNode** list)
{
    if (list == nullptr)
        return;
    std::vector<MacroNode*> pending{*list};
    *list = nullptr;
    while (!pending.empty()) {
        MacroNode* node = pending.back();
        pending.pop_back();
        while (node != nullptr) {
            MacroNode* next = node->next;
            if (node->child != nullptr)
                pending.push_back(node->child);
            FreeMacroArgs(node->args);
            delete node;
            node = next;
        }
    }
}

void AddMacroPageText(MacroContext* ctx, int row, int column, int font, int flags, int32_t colour,
                      const char* text)
{
    if (ctx->page == nullptr)
        return;
    ctx->page = AppendReportText(ctx->page, ctx->elementMode, row, column, font, flags, colour, text);
    ctx->lastText = ctx->page->count - 1;
}

namespace {

// "+": the text joins the text printed last at the row and the column before
// the current one. The run's rows only grow, so that text is the first at its
// place and is found without walking the page; anything else goes through the
// page's search.
void AppendMacroText(MacroContext* ctx, const char* text)
{
    ResultPage* page = ctx->page;
    if (ctx->lastText >= 0 && ctx->lastText < page->count && text != nullptr) {
        ResultElement& last = page->Element(ctx->lastText);
        if (last.kind == RE_TEXT && last.line == ctx->row && last.column == ctx->column - 1) {
            last.text += text;
            return;
        }
    }
    AppendToReportText(page, ctx->row, ctx->column - 1, text);
}

} // namespace

void PrintMacroText(MacroContext* ctx, const char* text)
{
    ctx->noLineBreak = false;
    if (ctx->append) {
        if (ctx->page != nullptr)
            AppendMacroText(ctx, text);
        ctx->append = false;
        return;
    }
    if (text == nullptr || *text == '\0')
        text = " ";
    int flags = 0;
    if (ctx->block) {
        const bool inRange = ctx->column >= 0 && ctx->column < static_cast<int>(ctx->columnAlign.size());
        flags = ctx->blockSuspended ? 0x100 : 0x100 + (inRange ? ctx->columnAlign[static_cast<size_t>(ctx->column)] : 0);
    }
    if (ctx->blockSuspended)
        flags += 0x800;
    AddMacroPageText(ctx, ctx->row, ctx->column, ctx->font, flags, ctx->colour, text);
    ++ctx->column;
}

void AddMacroReportLine(MacroContext* ctx, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    ++ctx->row;
    AddMacroPageText(ctx, ctx->row, 0, 12, 0, 0, text.c_str());
}
