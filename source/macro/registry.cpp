// The report macro registry: the scan of the macro folders for macro files,
// their headers and the order of the entries.
#include "macro/macro_internal.h"

#include "analysis/analysis.h"
#include "gui/app.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Callers address entries by position. Loading headers closes gaps and sorting reorders, so an
// index holds only until the next reload.
std::vector<MacroFileEntry> MacroRegistry;
// True after a completed scan even when it found no file, so an empty registry can be told from
// one not yet built.
bool MacroRegistryExists = false;

namespace {

bool IsMacroFileName(const std::string& name)
{
    // Without this test size() - 4 would wrap around for short names.
    if (name.size() < 4)
        return false;
    std::string_view extension = std::string_view(name).substr(name.size() - 4);
    return extension == ".kmf" || extension == ".KMF";
}

// Reads the header of an open macro file into the entry. Each of menuid (1),
// title (2) and type (4) must come once and sortkey (8) at most once; the
// header ends at the first other token once a key was read. Returns 1 for a
// good header, else 0.
int ReadMacroHeader(MacroContext* ctx, const std::string& path, MacroFileEntry& entry)
{
    entry.viewType = -1;
    CurrentMacroRun().tokenizer.lineCount = 0;
    // Sum of the weights of the keys read: menuid, title and type make 7, and sortkey raises it to
    // 15. A header with only menuid and title stops at 3 and is refused.
    int sum = 0;
    std::string token;
    for (;;) {
        // A failed read refuses the header even when all keys were read, because only a further
        // token closes it.
        if (!ReadMacroToken(ctx, MTM_NORMAL, token))
            return 0;
        const std::string key = MacroLowerCase(token);
        if (key == "menuid") {
            if (!ReadMacroToken(ctx, MTM_NORMAL, token))
                return 0;
            const std::string name = MacroLowerCase(token);
            const int row = FindAnalysisMenuId(name.c_str());
            if (row < 0) {
                AppMessage(nullptr, "Bad menuid '%s' in file \n%s", name.c_str(), path.c_str());
                return 0;
            }
            entry.menuSlot = AnalysisMenuIdTable[row].kind;
            sum += 1;
        } else if (key == "title") {
            if (!ReadMacroToken(ctx, MTM_LINE, token))
                return 0;
            // An opening quote is removed, and a closing one only together with it. The second
            // empty test covers a title that is a lone quote.
            if (!token.empty() && token.front() == '"') {
                token.erase(0, 1);
                if (!token.empty() && token.back() == '"')
                    token.pop_back();
            }
            entry.title = token;
            sum += 2;
        } else if (key == "type") {
            if (!ReadMacroToken(ctx, MTM_NORMAL, token))
                return 0;
            const std::string name = MacroLowerCase(token);
            // An unknown name adds nothing, so the sum falls short. Each matching row adds 4, so
            // the names in MacroViewTypes must differ by more than case.
            for (const MacroViewType& row : MacroViewTypes)
                if (MacroLowerCase(row.name) == name) {
                    entry.viewType = row.code;
                    sum += 4;
                }
        } else if (key == "sortkey") {
            if (!ReadMacroToken(ctx, MTM_QUOTE, token))
                return 0;
            entry.sortKey = token;
            sum += 8;
        } else if (key != "\n" && sum != 0) {
            // Other tokens before the first key are skipped, and line ends never close the header.
            return sum == 7 || sum == 15 ? 1 : 0;
        }
    }
}

// A kept entry with the menu slot, view type and title of an earlier kept
// entry stays, but no lookup by view type finds it.
void MarkDuplicateMacro(int kept)
{
    MacroFileEntry& entry = MacroRegistry[static_cast<size_t>(kept)];
    // Only earlier entries are compared, so the first of several equal files keeps its view type.
    // A third copy still matches the first, not the second, whose type is already -1.
    for (int n = 0; n < kept; ++n) {
        const MacroFileEntry& earlier = MacroRegistry[static_cast<size_t>(n)];
        if (earlier.menuSlot == entry.menuSlot && earlier.viewType == entry.viewType &&
            earlier.title == entry.title) {
            entry.viewType = -1;
            return;
        }
    }
}

} // namespace

int ScanMacroPath(const char* resource, int quiet)
{
    FreeMacroRegistry();
    // MacroPath must be defined even when another resource is scanned; otherwise the registry
    // stays empty and marked as not built.
    std::optional<std::string> macroPath = AppGetResource("MacroPath", -1);
    if (!macroPath) {
        AppMessage(nullptr, "macropath not defined");
        return 0;
    }
    std::vector<std::string> paths;
    for (int n = 0;; ++n) {
        std::optional<std::string> folder = AppGetResource(resource, n);
        if (!folder)
            break;
        // AppListDir is given no folder, so the folder is entered first. One that cannot be
        // entered is skipped.
        if (AppChangeDir(folder->c_str()) != 0)
            continue;
        AppSetDirFilter(DIR_FILES);
        std::string name;
        for (int index = 0; AppListDir(index, name); ++index)
            if (IsMacroFileName(name))
                paths.push_back(*folder + AppDirSeparator() + name);
    }
    // The quiet flag silences this message only, not the one for an undefined path.
    if (paths.empty() && !quiet)
        AppMessage(nullptr,
                   "No macro files found in directory '%s'\nPlease check 'macropath' in file 'korvanrc'.",
                   macroPath->c_str());
    // Entries hold only their path at this stage; LoadMacroHeaders fills in the rest.
    for (std::string& path : paths)
        MacroRegistry.push_back(MacroFileEntry{0, -1, std::move(path), {}, {}});
    MacroRegistryExists = true;
    return static_cast<int>(MacroRegistry.size());
}

int LoadMacroHeaders(int count)
{
    // Good entries are packed to the front in place. Since kept never exceeds n, a write cannot
    // overwrite an entry still to be read: if the second of three files is bad, the third moves to
    // slot 1.
    const int total = std::clamp(count, 0, static_cast<int>(MacroRegistry.size()));
    int kept = 0;
    for (int n = 0; n < total; ++n) {
        const std::string path = MacroRegistry[static_cast<size_t>(n)].path;
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) {
            AppMessage(nullptr, "%s: %s", path.c_str(), std::strerror(errno));
            continue;
        }
        MacroContext ctx;
        ctx.file = file;
        ResetMacroTokenizer(path);
        MacroFileEntry entry{0, -1, path, {}, {}};
        const int good = ReadMacroHeader(&ctx, path, entry);
        std::fclose(file);
        if (!good) {
            AppMessage(nullptr, "Bad macro file: %s", path.c_str());
            continue;
        }
        MacroRegistry[static_cast<size_t>(kept)] = std::move(entry);
        // Runs after the entry is in its slot, since it compares registry entries with each other.
        MarkDuplicateMacro(kept);
        ++kept;
    }
    // Cuts off the leftovers of refused files and any entry beyond count.
    MacroRegistry.resize(static_cast<size_t>(kept));
    return kept;
}

void SortMacroRegistry(int count)
{
    auto end = MacroRegistry.begin() + std::clamp<std::ptrdiff_t>(count, 0, std::ssize(MacroRegistry));
    std::stable_sort(MacroRegistry.begin(), end, [](const MacroFileEntry& a, const MacroFileEntry& b) {
        // Entries with a sort key come before those without: "b", none, "a" becomes "a", "b",
        // none. Keys compare as text, so "10" precedes "9". The stable sort keeps ties in scan
        // order.
        if (a.sortKey.empty() || b.sortKey.empty())
            return !a.sortKey.empty() && b.sortKey.empty();
        return a.sortKey < b.sortKey;
    });
}

int ReloadMacroFiles(int quiet, const char* resource)
{
    // During a run the registry is left untouched, and only its state is returned: 1 when empty,
    // else 0.
    if (CurrentMacroRun().running)
        return MacroRegistry.empty() ? 1 : 0;
    int found = ScanMacroPath(resource, quiet);
    SortMacroRegistry(LoadMacroHeaders(found));
    // Counts the files found, not those with a good header, so 0 can come with an empty registry.
    return found == 0 ? 1 : 0;
}

int ReloadBatchMacroFiles()
{
    if (CurrentMacroRun().running)
        return MacroRegistry.empty() ? 1 : 0;
    // The batch folder is scanned last: a scan leaves the current folder in the
    // last folder it entered, and the batch file's relative paths need it.
    ReloadMacroFiles(1, "MacroPath");
    // Moved aside because the second scan begins by freeing the registry.
    std::vector<MacroFileEntry> shippedMacros = std::move(MacroRegistry);
    ReloadMacroFiles(1, "WorkBatchPath");
    // Batch macros go in front of the others. Each part is sorted and checked for duplicates by
    // itself, not across the two.
    MacroRegistry.insert(MacroRegistry.end(), std::make_move_iterator(shippedMacros.begin()),
                         std::make_move_iterator(shippedMacros.end()));
    // Set again because a scan that ended early leaves it false.
    MacroRegistryExists = true;
    return MacroRegistry.empty() ? 1 : 0;
}

void FreeMacroRegistry()
{
    MacroRegistry.clear();
    MacroRegistry.shrink_to_fit();
    MacroRegistryExists = false;
}

void FreeMacroData()
{
    FreeMacroRegistry();
    FreeDoubleStore();
    FreeStringStore();
    FreeLegendTexts();
}
