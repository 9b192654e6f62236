// Running one report macro from start to finish: the page, the run context,
// the macro file, compiling and running, the refresh of a result window that
// reuses its compiled tree while the file is unchanged, the objects that
// single-object windows remember, and handing the page to a file or window.
#include "macro/macro_internal.h"

#include "analysis/analysis.h"
#include "gui/app.h"
#include "results/results.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>

std::string ForcedMacroOutputFile;
ResultWindowPageFn ResultWindowPageReader = nullptr;

namespace {

// Macros run on the thread that started the program.
const std::thread::id MacroGuiThread = std::this_thread::get_id();

ResultPage* PendingResultPage = nullptr;
MacroRunOutcome LastOutcome;

// The single-object views and the item each remembers by name.
struct ViewObjectKind {
    int viewType;
    int itemType;
    int nameVar;
};
constexpr ViewObjectKind ViewObjectKinds[] = {
    {37, IT_PLY, VRP_Name},       {43, IT_LAMINATE, VRL_Name}, {47, IT_JOINT, VRJ_Name},
    {49, IT_MJOINT, VRMJ_Name},   {53, IT_CROSSEC, VRCS_Name}, {58, IT_PLATE, VRT_Name},
    {125, IT_FEIMPORT, VRIM_Name},
};

const ViewObjectKind* FindViewObjectKind(int viewType)
{
    for (const ViewObjectKind& kind : ViewObjectKinds)
        if (kind.viewType == viewType)
            return &kind;
    return nullptr;
}

struct ViewObjectRecord {
    void* window = nullptr;
    int itemType = 0;
    std::vector<std::string> names;
    Handle previous = nullptr;
};
std::array<std::optional<ViewObjectRecord>, 100> ViewObjectTable;

// The file's size and modification time in nanoseconds; false when it cannot
// be read.
bool MacroFileStamp(const std::string& path, int64_t* size, int64_t* time)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    *size = static_cast<int64_t>(status.st_size);
    *time = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

// One run on its own record: a run started while another runs gets a fresh
// record, which is dropped afterwards so the outer run keeps its state.
class MacroRunScope {
public:
    MacroRunScope()
    {
        if (CurrentMacroRun().running) {
            pushed_ = PushMacroRun();
            ok_ = pushed_;
        }
        if (!ok_) {
            AppMessage(nullptr, "Report macro not run: too many nested macro runs");
            return;
        }
        CurrentMacroRun().running = true;
        CurrentMacroRun().outcome = MacroRunOutcome{};
    }
    ~MacroRunScope()
    {
        if (!ok_)
            return;
        LastOutcome = CurrentMacroRun().outcome;
        CurrentMacroRun().running = false;
        if (pushed_)
            PopMacroRun();
    }
    MacroRunScope(const MacroRunScope&) = delete;
    MacroRunScope& operator=(const MacroRunScope&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
    bool pushed_ = false;
};

// A run from another thread is refused; the user-message door belongs to the
// GUI thread, so the refusal goes to the error stream.
bool OnMacroThread()
{
    if (std::this_thread::get_id() == MacroGuiThread)
        return true;
    std::fputs("Report macros run on the main thread only; the macro was not run\n", stderr);
    return false;
}

// The selection lists that a view_case run replaces by every item of the case.
struct CaseViewList {
    Array* AnalysisSelectionLists::*list;
    int type;
};
constexpr CaseViewList CaseViewLists[] = {
    {&AnalysisSelectionLists::plies, IT_PLY},       {&AnalysisSelectionLists::laminates, IT_LAMINATE},
    {&AnalysisSelectionLists::loadings, IT_LOADING}, {&AnalysisSelectionLists::fibers, IT_FIBER},
    {&AnalysisSelectionLists::matrices, IT_MATRIX}, {&AnalysisSelectionLists::plateLoads, IT_PLATELOAD},
};
std::array<Array*, std::size(CaseViewLists)> SavedCaseViewLists{};
// The angle list, which a view_case run goes without.
Array* SavedCaseViewAngles = nullptr;

void PrepareCaseViewSelection()
{
    for (size_t n = 0; n < std::size(CaseViewLists); ++n) {
        Array*& list = AnalysisSelection.*CaseViewLists[n].list;
        SavedCaseViewLists[n] = list;
        const int type = CaseViewLists[n].type;
        const int count = GetItemCount(type);
        list = CreateArray(count, SK_HND_TBL);
        for (int k = 0; k < count && list != nullptr; ++k)
            SetHandleArrayElem(k, list, GetNthItem(k, type));
    }
    SavedCaseViewAngles = AnalysisSelection.values;
    AnalysisSelection.values = nullptr;
    if (Handle design = GetNthItem(0, IT_DESSPEC))
        SetCurrentItem(design);
}

void RestoreCaseViewSelection()
{
    for (size_t n = 0; n < std::size(CaseViewLists); ++n) {
        Array*& list = AnalysisSelection.*CaseViewLists[n].list;
        DeleteArray(&list);
        list = SavedCaseViewLists[n];
        SavedCaseViewLists[n] = nullptr;
    }
    // An angle list the run made for itself goes; the saved one comes back.
    DeleteArray(&AnalysisSelection.values);
    AnalysisSelection.values = SavedCaseViewAngles;
    SavedCaseViewAngles = nullptr;
}

// Runs the compiled or compiled-now macro of the context; a view_case macro
// on selection lists of everything in the case, and not at all while the main
// menu is locked.
ResultPage* RunMacroOfView(MacroContext* ctx, int viewType)
{
    if (viewType != 57)
        return CompileAndRunMacro(ctx);
    // While a modal dialog or a running analysis holds the main menu the case
    // is not walked: the page stays empty.
    if (MainMenuLockCount() > 0)
        return ctx->page;
    PrepareCaseViewSelection();
    ResultPage* page = CompileAndRunMacro(ctx);
    RestoreCaseViewSelection();
    return page;
}

// The error page of a macro file that cannot be opened.
ResultPage* FileErrorPage(MacroContext* ctx, const std::string& path, int error)
{
    ctx->page->macroTitle = "ExecuteMacro";
    const char* texts[] = {"Error: ", std::strerror(error), ": ", path.c_str()};
    for (int column = 0; column < 4; ++column)
        AddMacroPageText(ctx, 0, column, 2, 0, 255, texts[column]);
    MacroRunOutcome& outcome = CurrentMacroRun().outcome;
    outcome.compileFailed = true;
    outcome.file = path;
    return ctx->page;
}

// Compiles the page's macro file into the context's page and runs it.
ResultPage* RunMacroFile(MacroContext* ctx, const std::string& path, const std::string& title, int viewType)
{
    ResultPage* page = ctx->page;
    page->runItem = GetCurrentItem(IT_CASE);
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return FileErrorPage(ctx, path, errno);
    MacroFileStamp(path, &page->macroFileSize, &page->macroFileTime);
    page->macroTitle = title;
    page->macroPath = path;
    page->helpTopic.clear();
    SetStringVar(VRG_MacroFile, path.c_str());
    SetStringVar(VRG_MacroTitle, title.c_str());
    ctx->file = file;
    ctx->path = path;
    ResetMacroTokenizer(path);
    CurrentMacroRun().includeChain = {path};
    ResultPage* result = RunMacroOfView(ctx, viewType);
    std::fclose(file);
    ctx->file = nullptr;
    if (result == nullptr)
        FreeResultPage(ctx->page);
    return result;
}

// Starts the page of a run: the string store and legend texts of earlier runs
// go, and the context is prepared on a new page.
void BeginMacroPage(MacroContext* ctx, void* widget)
{
    FreeStringStore();
    FreeLegendTexts();
    InitMacroContext(ctx, CreateResultPage(), widget);
}

// Moves what a refresh reuses from the old page to the new one (or back).
void MoveReusedPageState(ResultPage* from, ResultPage* to)
{
    to->macroPath = from->macroPath;
    to->macroTitle = from->macroTitle;
    to->helpTopic = from->helpTopic;
    to->viewType = from->viewType;
    to->macroFileSize = from->macroFileSize;
    to->macroFileTime = from->macroFileTime;
    to->runItem = from->runItem;
    to->chosenIndex = from->chosenIndex;
    for (size_t n = 0; n < std::size(to->menuSelection); ++n)
        std::swap(to->menuSelection[n], from->menuSelection[n]);
    std::swap(to->menuTexts, from->menuTexts);
    std::swap(to->extraMenu, from->extraMenu);
    std::swap(to->freeExtraMenu, from->freeExtraMenu);
    std::swap(to->macroTree, from->macroTree);
    std::swap(to->freeMacroTree, from->freeMacroTree);
}

ResultPage* RefreshWithTree(MacroContext* ctx, ResultPage* shown, void* window)
{
    ResultPage* page = ctx->page;
    MoveReusedPageState(shown, page);
    Handle previousCase = GetCurrentItem(IT_CASE);
    if (page->runItem != nullptr)
        SetCurrentItem(page->runItem);
    ResultPage* result = nullptr;
    if (page->viewType == 57) {
        result = RunMacroOfView(ctx, 57);
    } else if (CheckViewObject(page->viewType, window)) {
        SelectViewObject(page->viewType, window);
        result = CompileAndRunMacro(ctx);
        RestoreViewObjects(window);
    }
    if (previousCase != nullptr)
        SetCurrentItem(previousCase);
    if (result == nullptr) {
        MoveReusedPageState(ctx->page, shown);
        FreeResultPage(ctx->page);
    }
    return result;
}

} // namespace

ResultPage* CompileAndRunMacro(MacroContext* ctx)
{
    MacroRunState& run = CurrentMacroRun();
    FreeDoubleStore();
    for (auto& list : run.runInts)
        list.clear();
    for (auto& list : run.runTexts)
        list.clear();
    run.tokenizer.lineCount = 0;
    MacroNode* tree = static_cast<MacroNode*>(ctx->page->macroTree);
    if (tree == nullptr)
        tree = CompileMacroBlock(ctx);
    ResultPage* result = ctx->page;
    if (tree != nullptr) {
        const int code = RunMacroNodes(ctx, tree);
        MacroStackReset();
        MacroOneShotFormat().clear();
        if (code == -2) {
            result = nullptr;
        } else if (code == -1) {
            run.outcome.runtimeError = true;
            ++ctx->row;
            AddMacroPageText(ctx, ctx->row, 0, 12, 0, 0, "RUNTIME ERROR");
            ++ctx->row;
            result = ctx->page;
        }
    } else if (ctx->closeStatus == -2) {
        result = nullptr;
    }
    for (auto& list : run.runInts)
        list.clear();
    for (auto& list : run.runTexts)
        list.clear();
    return result;
}

ResultPage* RefreshMacroPage(ResultPage* shown, void* window)
{
    if (shown == nullptr || shown->macroPath.empty() || !OnMacroThread())
        return nullptr;
    MacroRunScope scope;
    if (!scope.ok())
        return nullptr;
    MacroContext ctx;
    BeginMacroPage(&ctx, window);
    ResetMacroTokenizer(shown->macroPath);
    int64_t size = 0;
    int64_t time = 0;
    const bool unchanged = MacroFileStamp(shown->macroPath, &size, &time) && size == shown->macroFileSize &&
                           time == shown->macroFileTime;
    if (unchanged && shown->macroTree != nullptr)
        return RefreshWithTree(&ctx, shown, window);
    ctx.page->viewType = shown->viewType;
    return RunMacroFile(&ctx, shown->macroPath, shown->macroTitle, shown->viewType);
}

ResultPage* ExecuteMacro(int index, void* widget)
{
    if (index < 0)
        return RefreshMacroPage(ResultWindowPageReader != nullptr ? ResultWindowPageReader(widget) : nullptr, widget);
    if (static_cast<size_t>(index) >= MacroRegistry.size() || !OnMacroThread())
        return nullptr;
    MacroRunScope scope;
    if (!scope.ok())
        return nullptr;
    const MacroFileEntry entry = MacroRegistry[static_cast<size_t>(index)];
    MacroContext ctx;
    BeginMacroPage(&ctx, widget);
    ctx.page->macroPath = entry.path;
    ctx.page->macroTitle = entry.title;
    ctx.page->viewType = entry.viewType;
    return RunMacroFile(&ctx, entry.path, entry.title, entry.viewType);
}

const MacroRunOutcome& LastMacroRunOutcome()
{
    return LastOutcome;
}

int WriteMacroPageFile(ResultPage* page, const std::string& path, bool append)
{
    std::string error;
    if (SaveResultPageTextFile(page, path, append, &error))
        return 0;
    AppMessage(nullptr, "%s: %s", path.c_str(), error.c_str());
    return -1;
}

void* RunReportMacro(void* parent, int index, int pinUp)
{
    ResultPage* page = nullptr;
    {
        AppWaitCursor wait;
        page = ExecuteMacro(index, parent);
    }
    void* window = nullptr;
    if (page != nullptr) {
        if (!ForcedMacroOutputFile.empty())
            page->outputFile = ForcedMacroOutputFile;
        if (!page->outputFile.empty()) {
            WriteMacroPageFile(page, page->outputFile, false);
            FreeResultPage(page);
        } else {
            window = ShowResultWindow(pinUp, page);
        }
    }
    return window;
}

int RunReportMacroToFile(void* parent, int index)
{
    ResultPage* page = ExecuteMacro(index, parent);
    if (page == nullptr)
        return 0;
    if (!page->outputFile.empty()) {
        WriteMacroPageFile(page, page->outputFile, false);
        FreeResultPage(page);
        FreeResultPage(PendingResultPage);
        PendingResultPage = nullptr;
        return 1;
    }
    FreeResultPage(PendingResultPage);
    PendingResultPage = page;
    return 1;
}

ResultPage* TakePendingResultPage()
{
    ResultPage* page = PendingResultPage;
    PendingResultPage = nullptr;
    return page;
}

// ---------------------------------------------------------------------------
// Objects remembered by single-object windows
// ---------------------------------------------------------------------------

void RememberViewObject(void* window, int viewType)
{
    const ViewObjectKind* kind = FindViewObjectKind(viewType);
    if (kind == nullptr)
        return;
    for (std::optional<ViewObjectRecord>& slot : ViewObjectTable) {
        if (slot)
            continue;
        Handle item = GetCurrentItem(kind->itemType);
        const char* name = item != nullptr ? GetItemStringVar(kind->nameVar, item) : nullptr;
        slot = ViewObjectRecord{window, kind->itemType, {name != nullptr ? name : NullText}, nullptr};
        return;
    }
}

void ForgetViewObject(void* window)
{
    for (std::optional<ViewObjectRecord>& slot : ViewObjectTable)
        if (slot && slot->window == window)
            slot.reset();
}

int CheckViewObject(int viewType, void* window)
{
    const ViewObjectKind* kind = FindViewObjectKind(viewType);
    if (kind == nullptr)
        return 1;
    if (GetCurrentItem(kind->itemType) == nullptr) {
        AppMessage(window, "Can not update view window");
        return 0;
    }
    for (const std::optional<ViewObjectRecord>& slot : ViewObjectTable) {
        if (!slot || slot->window != window || slot->names.empty())
            continue;
        const int count = GetItemCount(kind->itemType);
        for (int n = 0; n < count; ++n) {
            const char* name = GetItemStringVar(kind->nameVar, GetNthItem(n, kind->itemType));
            if (name != nullptr && slot->names.front() == name)
                return 1;
        }
        break;
    }
    AppMessage(window, "Cannot update view window - object does not exist in active case");
    return 0;
}

void SelectViewObject(int viewType, void* window)
{
    const ViewObjectKind* kind = FindViewObjectKind(viewType);
    if (kind == nullptr)
        return;
    for (std::optional<ViewObjectRecord>& slot : ViewObjectTable) {
        if (!slot || slot->window != window || slot->itemType != kind->itemType)
            continue;
        slot->previous = GetCurrentItem(kind->itemType);
        if (Handle item = FindItemByName(slot->names.front().c_str(), kind->nameVar, kind->itemType))
            SetCurrentItem(item);
    }
}

void RestoreViewObjects(void* window)
{
    for (std::optional<ViewObjectRecord>& slot : ViewObjectTable)
        if (slot && slot->window == window && slot->previous != nullptr)
            SetCurrentItem(slot->previous);
}
