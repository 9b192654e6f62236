// Session data and the recent cases: the file "sessiondata" that one windowed
// session hands to the next, and the list of recently used case files.
#include "gui/app.h"
#include "gui/app_internal.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// Newest first; ReadSessionData and AddRecentCase both hold it to RECENT_CASES_MAX paths.
std::vector<std::string> RecentCases;
std::string LastSelectedDirectory;

namespace {

const std::string RecentCaseKey = "RecentCase=";
const std::string LastDirectoryKey = "LastSelectedDirectory=";

// Follows the "TempPath" resource, so the settings should be read before the session data; until
// then the system's temporary folder is used.
std::string SessionDataPath()
{
    return TempFolder() + AppDirSeparator() + "sessiondata";
}

// The file name of a path: the text after its last '/' or '\'.
std::string FileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ValueAfterKey(const std::string& line, const std::string& key)
{
    return StripWhite(std::string_view(line).substr(key.size()));
}

} // namespace

void ReadSessionData()
{
    // Cleared before reading, so a missing file leaves an empty session and not the old one.
    RecentCases.clear();
    LastSelectedDirectory.clear();
    std::vector<std::string> lines;
    if (!ReadTextLines(SessionDataPath(), lines))
        return;
    for (const std::string& line : lines) {
        if (line.compare(0, RecentCaseKey.size(), RecentCaseKey) == 0) {
            std::string path = ValueAfterKey(line, RecentCaseKey);
            // Paths beyond the tenth are dropped, which keeps the newest since the file is in list
            // order.
            if (!path.empty() && RecentCases.size() < RECENT_CASES_MAX)
                RecentCases.push_back(path);
        } else if (line.compare(0, LastDirectoryKey.size(), LastDirectoryKey) == 0) {
            LastSelectedDirectory = ValueAfterKey(line, LastDirectoryKey);
        }
    }
}

// Writes the same keys that ReadSessionData looks for, one per line and the cases in list order,
// so that reading restores the order.
bool WriteSessionData()
{
    std::string text = LastDirectoryKey + LastSelectedDirectory + "\n";
    for (const std::string& path : RecentCases)
        text += RecentCaseKey + path + "\n";
    return AppReplaceFile(SessionDataPath(), text, nullptr) == REPLACE_DONE;
}

void AddRecentCase(const std::string& path)
{
    // Removing the path first moves a known case to the front without a duplicate. A new path
    // added to ten makes eleven, and the resize drops the oldest.
    RecentCases.erase(std::remove(RecentCases.begin(), RecentCases.end(), path), RecentCases.end());
    RecentCases.insert(RecentCases.begin(), path);
    if (RecentCases.size() > RECENT_CASES_MAX)
        RecentCases.resize(RECENT_CASES_MAX);
    FillRecentCasesTree();
}

std::vector<RecentCaseMenuEntry> RecentCasesMenuEntries()
{
    std::vector<RecentCaseMenuEntry> entries;
    size_t count = std::min<size_t>(RecentCases.size(), RECENT_CASES_MAX);
    for (size_t i = 0; i < count; ++i) {
        std::error_code ec;
        // The error_code form does not throw; a path that cannot be checked is left out. The
        // command keeps the list position, so when the second of three files is gone the commands
        // are 2147 and 2149.
        if (fs::exists(RecentCases[i], ec))
            entries.push_back({CMD_RECENT_CASE_FIRST + static_cast<int>(i), FileNameOf(RecentCases[i])});
    }
    return entries;
}

