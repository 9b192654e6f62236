// Rule files: the search over the rule-file folders, the once-per-name rule,
// the version check of variable.clp and the general rule files of start-up.
#include "rules/rules.h"
#include "rules/rules_internal.h"

#include "gui/app.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

FolderEntrySource ClipsPathSource = nullptr;

// Every name LoadClipsFile was asked for, as the caller passed it, with the
// result of its one load. Names stay while the engine keeps their constructs:
// resetting keeps them, clearing the engine forgets them.
struct LoadedClipsFile {
    std::string name;
    int result;
};
std::vector<LoadedClipsFile> LoadedClipsFiles;

// Records the result of the name's load and returns it. A file that cleared
// the engine while it loaded has emptied the list: the name is entered again.
int RememberLoadResult(const std::string& name, int result)
{
    const auto known = std::find_if(LoadedClipsFiles.begin(), LoadedClipsFiles.end(),
                                    [&name](const LoadedClipsFile& file) { return file.name == name; });
    if (known != LoadedClipsFiles.end())
        known->result = result;
    else
        LoadedClipsFiles.push_back({name, result});
    return result;
}

// The version CheckVariableClpVersion read last.
std::string VersionRead;

// Loaded after "dedu_ocl.clp", in this order.
constexpr const char* GeneralRuleFiles[] = {
    "variable.clp", "db-filter-api.clp", "fe-export-api.clp", "analysis-spec.clp",
    "dedu_tmp.clp", "dedu_gen.clp",      "dedu_fun.clp",      "dedu_ge2.clp",
    "dedu_fu2.clp", "dedu_ctr.clp",
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A batch of engine commands is named by ".bat" at its very end, and by no
// earlier ".bat".
bool IsClipsBatchName(std::string_view name)
{
    const size_t found = name.find(".bat");
    return found != std::string_view::npos && found + 4 == name.size();
}

bool OpensForReading(const std::string& path)
{
    return std::ifstream(path).is_open();
}

// Warns when the variable.clp at `path` carries another version; a file that
// does not open is left to the load.
void WarnOnVariableClpVersion(const std::string& path)
{
    std::ifstream file(path);
    if (file.is_open() && !CheckVariableClpVersion(file))
        AppMessage(nullptr, "Variable.clp ( %s ) not in synch. with current version: %s",
                   VersionRead.c_str(), ProgramVersionText);
}

// Loads one folder's copy of `name`: the engine's load result (1 without
// errors, -1 with errors, 0 not opened).
int LoadClipsFileFrom(void* environment, const std::string& path, bool isBatch)
{
    int result = 0;
    if (!isBatch)
        result = EnvLoad(environment, path.c_str());
    else if (OpensForReading(path))
        result = EnvBatchStar(environment, path.c_str());
    FlushClipsOutput();
    return result;
}

} // namespace

void ForgetLoadedClipsFiles()
{
    LoadedClipsFiles.clear();
}

void SetClipsPathSource(FolderEntrySource source)
{
    ClipsPathSource = source;
}

std::vector<std::string> FolderEntries(FolderEntrySource source)
{
    std::vector<std::string> entries;
    if (!source)
        return entries;
    for (int index = 0;; ++index) {
        std::optional<std::string> entry = source(index);
        if (!entry)
            break;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::string FindClipsFile(const char* name)
{
    for (const std::string& folder : FolderEntries(ClipsPathSource)) {
        std::string path = folder + '/' + name;
        if (OpensForReading(path))
            return path;
    }
    return {};
}

int LoadClipsFile(const char* name)
{
    const auto known = std::find_if(LoadedClipsFiles.begin(), LoadedClipsFiles.end(),
                                    [name](const LoadedClipsFile& file) { return file.name == name; });
    if (known != LoadedClipsFiles.end())
        return known->result;
    void* environment = GetClipsEnvironment();
    if (!environment) {
        AppMessage(nullptr, "Error opening Clips file '%s'", name);
        return 0;
    }
    LoadedClipsFiles.push_back({name, 0});

    const bool isBatch = IsClipsBatchName(name);
    const bool isVariableClp = EqualsIgnoringCase(name, "variable.clp");
    int result = 0;
    for (const std::string& folder : FolderEntries(ClipsPathSource)) {
        const std::string path = folder + '/' + name;
        if (isVariableClp)
            WarnOnVariableClpVersion(path);
        result = LoadClipsFileFrom(environment, path, isBatch);
        if (result > 0)
            return RememberLoadResult(name, result);
        if (result < 0)
            AppMessage(nullptr, "Error loading clips file '%s'", path.c_str());
    }
    if (result == 0)
        AppMessage(nullptr, "Error opening Clips file '%s'", name);
    return RememberLoadResult(name, result);
}

int LoadFromClipsPath(const char* name)
{
    void* environment = GetClipsEnvironment();
    if (!environment)
        return 0;
    for (const std::string& folder : FolderEntries(ClipsPathSource)) {
        const int loaded = EnvLoad(environment, (folder + '/' + name).c_str());
        FlushClipsOutput();
        if (loaded == 1)
            return 1;
    }
    return 0;
}

int LoadGeneralRuleFiles()
{
    if (LoadClipsFile("dedu_ocl.clp") == 0) {
        std::string folders;
        for (const std::string& folder : FolderEntries(ClipsPathSource))
            folders += folder + ' ';
        AppMessage(nullptr,
                   "Error initializing Clips.\nPlease check 'clppath' in file 'korvanrc'.\n"
                   "(clppath points now to '%s')",
                   folders.c_str());
        return 0;
    }
    for (const char* name : GeneralRuleFiles)
        LoadClipsFile(name);
    return 1;
}

int CheckVariableClpVersion(std::istream& file)
{
    constexpr char VersionCharacters[] = "0123456789.";
    const std::string_view programVersion = ProgramVersionText;
    VersionRead.clear();
    std::string line;
    while (std::getline(file, line)) {
        const size_t word = line.find("version");
        if (word == std::string::npos)
            continue;
        const size_t start = line.find_first_of(VersionCharacters, word);
        if (start == std::string::npos)
            continue;
        VersionRead = line.substr(start, line.find_first_not_of(VersionCharacters, start) - start);
        if (programVersion.find(VersionRead) != std::string_view::npos)
            return 1;
    }
    return 0;
}

const std::string& VariableClpVersionRead()
{
    return VersionRead;
}
