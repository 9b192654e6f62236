// The report macro registry: the scan of the macro folders for macro files,
// their headers and the order of the entries.
#include "macro/macro.h"

#include "gui/app.h"

#include <algorithm>

std::vector<MacroFileEntry> MacroRegistry;
bool MacroRegistryExists = false;

namespace {

bool IsMacroFileName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string_view extension = std::string_view(name).substr(name.size() - 4);
    return extension == ".kmf" || extension == ".KMF";
}

} // namespace

int ScanMacroPath(const char* resource, int quiet)
{
    FreeMacroRegistry();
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
        if (AppChangeDir(folder->c_str()) != 0)
            continue;
        AppSetDirFilter(DIR_FILES);
        std::string name;
        for (int index = 0; AppListDir(index, name); ++index)
            if (IsMacroFileName(name))
                paths.push_back(*folder + AppDirSeparator() + name);
    }
    if (paths.empty() && !quiet)
        AppMessage(nullptr,
                   "No macro files found in directory '%s'\nPlease check 'macropath' in file 'korvanrc'.",
                   macroPath->c_str());
    for (std::string& path : paths)
        MacroRegistry.push_back(MacroFileEntry{0, -1, std::move(path), {}, {}});
    MacroRegistryExists = true;
    return static_cast<int>(MacroRegistry.size());
}

int LoadMacroHeaders(int count)
{
    int kept = std::clamp(count, 0, static_cast<int>(MacroRegistry.size()));
    MacroRegistry.resize(static_cast<size_t>(kept));
    return kept;
}

void SortMacroRegistry(int count)
{
    auto end = MacroRegistry.begin() + std::clamp<std::ptrdiff_t>(count, 0, std::ssize(MacroRegistry));
    std::stable_sort(MacroRegistry.begin(), end, [](const MacroFileEntry& a, const MacroFileEntry& b) {
        if (a.sortKey.empty() || b.sortKey.empty())
            return !a.sortKey.empty() && b.sortKey.empty();
        return a.sortKey < b.sortKey;
    });
}

int ReloadMacroFiles(int quiet, const char* resource)
{
    int found = ScanMacroPath(resource, quiet);
    SortMacroRegistry(LoadMacroHeaders(found));
    return found == 0 ? 1 : 0;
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
}
