// Report macro words that steer a run rather than print: display and print
// sections, the choice of variables in a select block, load parts and load
// responses, stress groups and the objects a plate or panel names, and batch
// files run from a macro.
#include "macro/macro_internal.h"
#include "macro/words_internal.h"

#include "batch/batch.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

// ---------------------------------------------------------------------------
// Display and print sections
// ---------------------------------------------------------------------------

int RunIfDisplay(MacroContext* ctx)
{
    // Bit 1 stands for display and bit 2 for print. Clearing bit 2 turns 3 into 1, so what follows
    // is for the display alone; RunIfPrint does the reverse and leaves 2.
    ctx->elementMode &= ~2;
    return 0;
}

int RunIfPrint(MacroContext* ctx)
{
    ctx->elementMode &= ~1;
    return 0;
}

int RunEndSection(MacroContext* ctx)
{
    // Sets both bits whatever was open, so sections do not nest: one end closes them all.
    ctx->elementMode |= 3;
    return 0;
}

// ---------------------------------------------------------------------------
// select ... selectend
// ---------------------------------------------------------------------------

int CompileSelect(MacroContext* ctx)
{
    // With an opener set the word leaves before it reads a prompt or marks the block as open.
    if (ctx->opener != nullptr)
        return 5;
    if (ctx->select)
        return -1;
    ctx->select = true;
    std::string prompt;
    ReadMacroToken(ctx, MTM_QUOTE, prompt);
    if (prompt == "\n")
        prompt.clear();
    // Both prompts are made from the one text and cut to 59 characters. RunSelect fetches them in
    // this order, available first.
    std::string available = FormatTxiText(TXI_FMT_AVAILABLE, prompt.c_str()).substr(0, 59);
    std::string selected = FormatTxiText(TXI_FMT_SELECTED, prompt.c_str()).substr(0, 59);
    return AddTextArg(available.c_str()) == 0 && AddTextArg(selected.c_str()) == 0 ? 4 : -1;
}

int CompileSelectEnd(MacroContext* ctx)
{
    if (!ctx->select)
        return -1;
    ctx->select = false;
    return 1;
}

int RunSelect(MacroContext* ctx)
{
    if (ctx->select)
        return -1;
    const char* available = NextTextArg();
    const char* selected = NextTextArg();
    ctx->select = true;
    // All four lists start empty, so the choice of an earlier select block is gone once a new one
    // begins.
    SelectCandidates().clear();
    SelectLabels().clear();
    ChosenIds().clear();
    ChosenLabels().clear();
    // selectIds counts the ids since the last label. selectEntries is the number of ids in one
    // entry, despite its name, and stays 0 until the first label fixes it.
    ctx->selectIds = 0;
    ctx->selectEntries = 0;
    ctx->availablePrompt = available != nullptr ? available : "";
    ctx->selectedPrompt = selected != nullptr ? selected : "";
    return 1;
}

namespace {

// Every candidate becomes a chosen id with the label of its entry.
void ChooseAll(const MacroContext* ctx)
{
    ChosenIds().clear();
    ChosenLabels().clear();
    const std::vector<std::string>& labels = SelectLabels();
    // Without a closed entry there is no entry size, and the division below would be by zero.
    if (ctx->selectEntries <= 0 || labels.empty())
        return;
    const std::vector<int>& candidates = SelectCandidates();
    for (size_t n = 0; n < candidates.size(); ++n) {
        // Candidates lie entry after entry. With two ids per entry, candidates 0 to 5 belong to
        // entries 0, 0, 1, 1, 2, 2.
        size_t entry = n / static_cast<size_t>(ctx->selectEntries);
        // Ids collected after the last label have no entry and are left out.
        if (entry >= labels.size())
            break;
        ChosenIds().push_back(candidates[n]);
        ChosenLabels().push_back(labels[entry]);
    }
}

// The choice of a run without a person: the entries `def` preselected, taken
// as an OK without changes; without a preselection the run ends like a
// cancel.
int ChoosePreselected(MacroContext* ctx, bool one)
{
    const std::string& macro = ctx->page != nullptr ? ctx->page->macroPath : ctx->path;
    if (ChosenIds().empty()) {
        AppMessage(nullptr, "Error: macro %s: no entry preselected for \"%s\"; the run ends", macro.c_str(),
                   ctx->availablePrompt.c_str());
        // The same -2 that ChooseInDialog returns for a cancel, so both ways end the run alike.
        return -2;
    }
    // For a single choice only the first preselected entry is kept: with three ids per entry, six
    // chosen ids are cut to three. Ids and labels are cut to the same length to stay parallel.
    if (one && ctx->selectEntries > 0 && static_cast<int>(ChosenIds().size()) > ctx->selectEntries) {
        ChosenIds().resize(static_cast<size_t>(ctx->selectEntries));
        ChosenLabels().resize(static_cast<size_t>(ctx->selectEntries));
    }
    AppMessage(nullptr, "Macro %s: \"%s\" takes the preselected entries", macro.c_str(),
               ctx->availablePrompt.c_str());
    return 0;
}

// A text array of the texts; null when it cannot be made.
Array* TextArray(const std::vector<std::string>& texts)
{
    Array* array = CreateArray(static_cast<int>(texts.size()), SK_STR_TBL);
    // The null test stands in the loop condition, so a failed creation skips the filling and null
    // is returned. The caller has to delete the array.
    for (size_t n = 0; array != nullptr && n < texts.size(); ++n)
        SetStringArrayElem(static_cast<int>(n), array, texts[n].c_str());
    return array;
}

// The chosen lists from the labels a dialog chose: for each label the
// variables of the first entry with that label.
void ChooseLabels(const MacroContext* ctx, const Array* labels)
{
    ChosenIds().clear();
    ChosenLabels().clear();
    const std::vector<int>& candidates = SelectCandidates();
    const std::vector<std::string>& entryLabels = SelectLabels();
    size_t entries = static_cast<size_t>(std::max(ctx->selectEntries, 0));
    for (int n = 0; n < labels->count; ++n) {
        const char* label = GetStringArrayElem(labels, n);
        // A missing label is compared as an empty one. Entries that share a label cannot be told
        // apart here, so the first of them is taken.
        auto entry = std::find(entryLabels.begin(), entryLabels.end(), label != nullptr ? label : "");
        if (entry == entryLabels.end())
            continue;
        // The entry's place times its size gives its first candidate: entry 2 with three ids per
        // entry covers candidates 6, 7 and 8.
        size_t first = static_cast<size_t>(entry - entryLabels.begin()) * entries;
        for (size_t k = first; k < first + entries && k < candidates.size(); ++k) {
            ChosenIds().push_back(candidates[k]);
            ChosenLabels().push_back(*entry);
        }
    }
}

// The choice of a person in SELECTDLG (several entries) or SELECT1DLG (one):
// the labels `def` preselected are shown as chosen; OK with nothing chosen
// asks again; a cancel ends the run without a page.
int ChooseInDialog(MacroContext* ctx, bool one)
{
    Array* labels = TextArray(SelectLabels());
    std::vector<std::string> preselected;
    // At least 1, because the loop below steps by this number and would not end with 0.
    size_t entries = static_cast<size_t>(std::max(ctx->selectEntries, 1));
    // ChosenLabels repeats a label for each id of its entry, so stepping by the entry size takes
    // it once: A, A, B, B becomes A, B.
    for (size_t n = 0; n < ChosenLabels().size(); n += entries)
        preselected.push_back(ChosenLabels()[n]);
    Array* chosen = TextArray(preselected);
    if (labels == nullptr || chosen == nullptr) {
        DeleteArray(&labels);
        DeleteArray(&chosen);
        return -1;
    }
    // Kept in a string of this function because the request holds only pointers; title and prompts
    // must last until the dialog loop ends.
    std::string title = GetTxiText(TXI_TITLE_SELECTDATA);
    SelectRequest request;
    request.candidates = labels;
    // The array goes in with the preselected labels and comes back with the chosen ones, so it
    // serves as start and result.
    request.result = chosen;
    request.listLabel = ctx->availablePrompt.c_str();
    request.chosenLabel = ctx->selectedPrompt.c_str();
    request.title = title.c_str();
    request.helpTopic = HELPID_SELECTMACRODATA;
    int result = 0;
    for (;;) {
        // Any answer but OK counts as a cancel. The loop ends only here or with a choice that is
        // not empty.
        if (RunSelectDialog(ctx->view, one ? "SELECT1DLG" : "SELECTDLG", &request) != DLG_OK) {
            result = -2;
            break;
        }
        if (chosen->count > 0) {
            ChooseLabels(ctx, chosen);
            break;
        }
        AppMessage(ctx->view, "%s", GetTxiText(TXI_GEN_SELECT_SOMETHING));
    }
    DeleteArray(&labels);
    DeleteArray(&chosen);
    return result;
}

// Mode 0 lets several entries be chosen, 1 takes all of them without asking, and 2 takes one.
// Where nobody can answer, modes 0 and 2 use what `def` preselected.
template <int Mode>
int RunSelectEndMode(MacroContext* ctx)
{
    if (!ctx->select)
        return -1;
    // The block is closed before the choice is made, so it is no longer open even when the choice
    // fails or is cancelled.
    ctx->select = false;
    if (Mode == 1) {
        // Replaces what `def` preselected, as ChooseAll clears the chosen lists first.
        ChooseAll(ctx);
        return 0;
    }
    if (PersonCanAnswer())
        return ChooseInDialog(ctx, Mode == 2);
    return ChoosePreselected(ctx, Mode == 2);
}

} // namespace

int RunSelectEnd(MacroContext* ctx)
{
    return RunSelectEndMode<0>(ctx);
}
int RunSelectEndAll(MacroContext* ctx)
{
    return RunSelectEndMode<1>(ctx);
}
int RunSelectEndOne(MacroContext* ctx)
{
    return RunSelectEndMode<2>(ctx);
}

int CompileDef(MacroContext* ctx)
{
    // The word serves two blocks. In a select block it needs no argument, since RunDef works from
    // the run's lists; in a menu block the default is settled while compiling.
    if (ctx->select)
        return 0;
    if (ctx->menuCollect)
        return CompileMenuDefault(ctx);
    return -1;
}

int RunDef(MacroContext* ctx)
{
    // Only right after a complete entry: its label closed it, no id since.
    if (!ctx->select || ctx->selectIds != 0 || ctx->selectEntries <= 0 || SelectLabels().empty())
        return -1;
    const std::vector<int>& candidates = SelectCandidates();
    size_t entries = static_cast<size_t>(ctx->selectEntries);
    // The newest label marks the entry meant. With three labels and two ids per entry, first is 4,
    // so candidates 4 and 5 are chosen.
    size_t first = (SelectLabels().size() - 1) * entries;
    for (size_t n = first; n < first + entries && n < candidates.size(); ++n) {
        ChosenIds().push_back(candidates[n]);
        ChosenLabels().push_back(SelectLabels().back());
    }
    return 0;
}

int CloseSelectEntry(MacroContext* ctx, const char* label)
{
    // The first entry fixes how many ids an entry has.
    if (ctx->selectEntries == 0)
        ctx->selectEntries = ctx->selectIds;
    // Each later entry must have the same number, because the other functions find an entry's ids
    // by multiplying. After a first entry of two ids, one with three fails, and so does a label
    // without ids.
    if (ctx->selectIds <= 0 || ctx->selectIds != ctx->selectEntries)
        return -1;
    ctx->selectIds = 0;
    SelectLabels().emplace_back(label != nullptr ? label : "");
    return 0;
}

int CollectSelectNumber(MacroContext* ctx, double number)
{
    // The fraction is dropped, so 2.9 is collected as 2. The number counts as an id of the entry
    // just like a variable.
    SelectCandidates().push_back(static_cast<int>(number));
    ++ctx->selectIds;
    return 0;
}

// ---------------------------------------------------------------------------
// Load parts and load responses
// ---------------------------------------------------------------------------

namespace {

// In a condition a failure pushes 0 and a success 1; elsewhere a failure ends
// the run.
int ConditionResult(MacroContext* ctx, bool succeeded)
{
    if (ctx->condition)
        return MacroPushNumber(ctx, succeeded ? 1 : 0);
    return succeeded ? 0 : -1;
}

} // namespace

int RunLoadPart(MacroContext* ctx)
{
    int part = static_cast<int>(NextDoubleArg());
    SetIntVar(VRG_LoadPart, part);
    // The load part is set and the old results are cleared even when no such part exists; only the
    // current item depends on the search.
    ClearLoadResultItems();
    Handle found = nullptr;
    // The walk goes along the siblings of the first load part and skips those of other types; it
    // stops at the first match.
    for (Handle item = GetNthItem(0, IT_LOADPART); item != nullptr && found == nullptr; item = item->next)
        if (item->type == IT_LOADPART && GetItemIntVar(item, VRD_Part) == part)
            found = item;
    if (found != nullptr)
        SetCurrentItem(found);
    return ConditionResult(ctx, found != nullptr);
}

int CompileLoadResFromStack(MacroContext*)
{
    // The 1 tells RunLoadRes to take the value from the stack and not from a compiled double.
    return AddIntArg(1) == 0 ? 0 : -1;
}

int RunLoadRes(MacroContext* ctx)
{
    int kind = 0;
    if (NextIntArg() == 0) {
        kind = static_cast<int>(NextDoubleArg());
    } else {
        MacroStack& stack = CurrentMacroStack();
        // The stack must hold something and its top must not be a text. This is kept apart from
        // status so that the errors below can name the cause.
        bool usable = stack.count > 0 && stack.slots[static_cast<size_t>(stack.count - 1)].kind != MV_TEXT;
        int status = usable ? MacroPeekInteger(ctx, 1, &kind) : -1;
        // The range 0 to 35 is tested only for a value from the stack, which is not known until
        // the macro runs.
        if (usable && status == 0 && (kind < 0 || kind > 35))
            status = -1;
        if (ctx->condition && status != 0) {
            // In a condition a bad value is no error: it is removed, if there is one, and 0 takes
            // its place, so the condition finds exactly one result.
            MacroStackPop(stack.count > 0 ? 1 : 0);
            return MacroPushNumber(ctx, 0);
        }
        // The order matters: an empty stack also counts as not usable, and both leave status at
        // -1, so the more specific causes are tested first.
        if (stack.count <= 0)
            return MacroRuntimeError(ctx, MRE_UNDERFLOW);
        if (!usable)
            return MacroRuntimeError(ctx, MRE_ITEM_TYPE);
        if (status != 0)
            return MacroRuntimeError(ctx, MRE_OUT_OF_RANGE);
        // The value was only peeked at, so it is removed here once it has proved good.
        MacroStackPop(1);
    }
    SetIntVar(VRG_LoadResponse, kind);
    // Without a current loading only the variable is set; the old results and ctx->loadResult
    // stay.
    if (GetCurrentItem(IT_LOADING) != nullptr) {
        ClearLoadResultItems();
        ctx->loadResult = kind;
    }
    return ConditionResult(ctx, true);
}

// ---------------------------------------------------------------------------
// Objects named by plates and panels, stress groups
// ---------------------------------------------------------------------------

int RunPlateSelect(MacroContext*)
{
    // 2 asks for the stiffener's cross-section, any other code for the plate's laminate. A name
    // that is not found keeps the current item and the run goes on.
    bool stiffener = NextIntArg() == 2;
    Handle item = stiffener ? FindItemByTypeName(IT_CROSSEC, GetStringVar(VRT_Stiffener))
                            : FindItemByTypeName(IT_LAMINATE, GetStringVar(VRT_Lam));
    if (item != nullptr)
        SetCurrentItem(item);
    return 0;
}

int RunPanelSelect(MacroContext*)
{
    // Only code 1 selects something; other codes pass without effect.
    if (NextIntArg() == 1) {
        Handle laminate = FindItemByTypeName(IT_LAMINATE, GetStringVar(VRCT_Lam));
        if (laminate != nullptr)
            SetCurrentItem(laminate);
    }
    return 0;
}

namespace {

int SelectStressGroup(int stressType)
{
    // The owner is the current item of the type that the item table gives as parent of a stress
    // group.
    Handle owner = GetCurrentItem(ItemTypes[IT_STRESS].parentType);
    if (owner == nullptr)
        return 0;
    for (Handle item = FirstChild(owner); item != nullptr; item = item->next)
        if (item->type == IT_STRESS && GetItemIntVar(item, VRS_Type) == stressType) {
            SetCurrentItem(item);
            return 0;
        }
    // A group that does not exist yet is created, so selecting can change the case. Its type is
    // set before it joins the owner's children. Each way out returns 0, even when no group could
    // be selected.
    Handle group = AllocItem(IT_STRESS);
    if (group == nullptr)
        return 0;
    SetItemIntVar(VRS_Type, stressType, group);
    AppendChildItem(owner, group);
    SetCurrentItem(group);
    return 0;
}

} // namespace

int RunStressGroupFirst(MacroContext*)
{
    // Type 1 is the first group and 0 the ultimate one; these are the values looked for in
    // VRS_Type.
    return SelectStressGroup(1);
}

int RunStressGroupUltimate(MacroContext*)
{
    return SelectStressGroup(0);
}

// ---------------------------------------------------------------------------
// Batch files run from a macro
// ---------------------------------------------------------------------------

namespace {

bool FileExists(const std::string& path)
{
    struct stat info {};
    // Only a regular file counts, so a folder of the same name is not taken; stat follows symbolic
    // links.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool EndsWithPy(const std::string& name)
{
    // Without this test the subtraction below would wrap around for a name shorter than three
    // characters.
    if (name.size() < 3)
        return false;
    std::string end = name.substr(name.size() - 3);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".py";
}

} // namespace

int RunRunBatch(MacroContext* ctx)
{
    const char* argument = NextTextArg();
    std::string text = argument != nullptr ? argument : "";
    // Quotes are removed wherever they stand, before the path is split at its last slash:
    // "runs/a.txt" gives folder "runs" and name "a.txt".
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    size_t slash = text.rfind('/');
    std::string folder = slash != std::string::npos ? text.substr(0, slash) : "";
    std::string name = slash != std::string::npos ? text.substr(slash + 1) : text;
    if (folder.empty()) {
        const std::string& macro = ctx->page != nullptr ? ctx->page->macroPath : ctx->path;
        size_t macroSlash = macro.rfind('/');
        // A name without a folder is looked for beside the macro, or in the current folder if the
        // macro's path has none.
        folder = macroSlash != std::string::npos ? macro.substr(0, macroSlash) : AppGetCurrentDir();
        // The search path is tried only for Python files that are not beside the macro.
        if (!FileExists(folder + "/" + name) && EndsWithPy(name)) {
            // The numbered entries are read from 0 until one is missing, and the first folder that
            // has the file wins. If none has it, the folder chosen above stays.
            for (int n = 0;; ++n) {
                std::optional<std::string> candidate = AppGetResource("PythonPath", n);
                if (!candidate)
                    break;
                if (FileExists(*candidate + "/" + name)) {
                    folder = *candidate;
                    break;
                }
            }
        }
    }
    // The batch run changes into its folder and joins file names to it: a
    // relative folder would be taken twice.
    if (folder.empty() || folder[0] != '/')
        folder = AppGetCurrentDir() + (folder.empty() ? "" : "/" + folder);
    // The batch run works through shared state: the file name, the work path and the current
    // folder. All three are saved before any is changed.
    std::optional<std::string> savedWorkPath = AppGetResource("WorkBatchPath", -1);
    std::string savedName = BatchFileName;
    std::string savedDir = AppGetCurrentDir();
    BatchFileName = name;
    AppSetResource("WorkBatchPath", folder.c_str());
    const int ran = RunBatchFile(0);
    // Put back whether or not the batch file succeeded, so the rest of the macro finds its own
    // name and folder. A work path that was not set before comes back as an empty text.
    BatchFileName = savedName;
    AppSetResource("WorkBatchPath", savedWorkPath ? savedWorkPath->c_str() : "");
    AppChangeDir(savedDir.c_str());
    // An interrupted batch file (its error is in the log) stops the macro.
    return ran ? 0 : -1;
}
