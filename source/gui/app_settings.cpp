// The settings file korvanrc: reading the installation's and the user's file
// into AppSettings and the path resources, writing single keys back, and the
// start-up checks of the configured folders.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "startup/startup.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

SettingsRecord AppSettings;

namespace {

const char* const SettingsFileName = "korvanrc";

// The three folder lists that the duplicate and folder checks look at.
const char* const CheckedLists[] = {"MacroPath", "ClipsPath", "PythonPath"};

// `part` must not be empty, since an empty text is found at every position and the loop would not
// end.
std::string RemoveAll(std::string text, std::string_view part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// A decimal integer as atoi reads it (leading number, else 0), held to the
// range of int.
int SettingsInt(const std::string& text)
{
    // "12pt" gives 12 and "abc" gives 0. strtol stops at the limits of long, and the clamp then
    // brings 99999999999 down to 2147483647.
    long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// The value of a single path resource: the text between the first two double
// quotes when the value has quotes, else the whole value.
std::string SingleResourceValue(const std::string& value)
{
    size_t open = value.find('"');
    if (open == std::string::npos)
        return value;
    size_t close = value.find('"', open + 1);
    // A missing closing quote takes everything after the opening one, as substr accepts npos as a
    // length.
    return value.substr(open + 1, close == std::string::npos ? close : close - open - 1);
}

} // namespace

std::string UserSettingsFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    // getpwuid returns storage that a later call may overwrite, so the folder is copied into a
    // string at once.
    const passwd* account = ::getpwuid(::getuid());
    return account && account->pw_dir ? std::string(account->pw_dir) : std::string();
}

// Returns the value of the first line that starts with `key`, stripped of white space, or an empty
// text. A file that cannot be read counts as one without the key.
std::string ReadFileKeyValue(const std::string& path, const std::string& key)
{
    // The closing '=' keeps "ResultFont=" from matching a line that starts with "ResultFontSize=".
    assert(!key.empty() && key.back() == '=');
    std::vector<std::string> lines;
    ReadTextLines(path, lines);
    for (const std::string& line : lines)
        if (line.compare(0, key.size(), key) == 0)
            return StripWhite(std::string_view(line).substr(line.find('=') + 1));
    return std::string();
}

// Replaces the first '$' reference, whose name runs up to the next space or '/'. With HOME set to
// /home/u, "$HOME/macros" becomes "/home/u/macros". An unset variable is replaced by nothing, and
// a name with no space or '/' after it leaves the value unchanged.
std::string ExpandEnvReference(const std::string& value)
{
    size_t dollar = value.find('$');
    if (dollar == std::string::npos)
        return value;
    size_t end = value.find_first_of(" /", dollar + 1);
    if (end == std::string::npos)
        return value;
    std::string name = value.substr(dollar + 1, end - dollar - 1);
    const char* setting = std::getenv(name.c_str());
    return value.substr(0, dollar) + (setting ? setting : "") + value.substr(end);
}

// The user's file goes first and the installation's file fills in. An empty value counts as
// absent, so a user's "HelpDir=" with nothing after it does not hide the installation's setting.
std::string ReadSettingsValue(const std::string& key)
{
    std::string userFolder = UserSettingsFolder();
    if (!userFolder.empty()) {
        std::string user = ExpandEnvReference(
            ReadFileKeyValue(userFolder + AppDirSeparator() + SettingsFileName, key));
        if (!user.empty())
            return user;
    }
    if (ApplicationFolder.empty())
        return std::string();
    return ExpandEnvReference(
        ReadFileKeyValue(ApplicationFolder + AppDirSeparator() + SettingsFileName, key));
}

// Collects the quoted parts of the value, so "/a" "/b" gives two entries and text outside quotes
// is ignored. Reading stops at an empty pair of quotes or an unclosed quote, and the entries found
// before it are kept.
std::vector<std::string> ReadSettingsList(const std::string& key)
{
    std::string value = ReadSettingsValue(key);
    std::vector<std::string> entries;
    size_t open = value.find('"');
    while (open != std::string::npos) {
        size_t close = value.find('"', open + 1);
        if (close == std::string::npos || close == open + 1)
            break;
        entries.push_back(value.substr(open + 1, close - open - 1));
        open = value.find('"', close + 1);
    }
    return entries;
}

int ReadSettingsFile()
{
    // Starting from a fresh record lets a second call forget keys that have since been removed
    // from the files.
    AppSettings = SettingsRecord{};
    SettingsRecord& s = AppSettings;

    // Text values, straight from the files.
    struct FolderKey {
        const char* key;
        std::string SettingsRecord::*field;
    };
    static const FolderKey folderKeys[] = {
        {"UserCaseDir=", &SettingsRecord::UserCaseDir},
        {"CompanyCaseDir=", &SettingsRecord::CompanyCaseDir},
        {"DataBankDir=", &SettingsRecord::DataBankDir},
        {"DemoCaseDir=", &SettingsRecord::DemoCaseDir},
        {"HelpDir=", &SettingsRecord::HelpDir},
    };
    // These folders are used as bare paths, so quotes around them are dropped.
    for (const FolderKey& f : folderKeys)
        s.*f.field = RemoveAll(ReadSettingsValue(f.key), "\"");

    struct IntKey {
        const char* key;
        int SettingsRecord::*field;
    };
    static const IntKey intKeys[] = {
        {"WindowHeight=", &SettingsRecord::WindowHeight},
        {"WindowWidth=", &SettingsRecord::WindowWidth},
        {"PreviewWindowHeight=", &SettingsRecord::PreviewWindowHeight},
        {"PreviewWindowWidth=", &SettingsRecord::PreviewWindowWidth},
        {"ApplicationFontSize=", &SettingsRecord::ApplicationFontSize},
        {"ResultFontSize=", &SettingsRecord::ResultFontSize},
    };
    for (const IntKey& i : intKeys) {
        std::string value = ReadSettingsValue(i.key);
        // An absent key leaves the record's default, where converting the empty text would store
        // 0.
        if (!value.empty())
            s.*i.field = SettingsInt(value);
    }

    // Console accepts "Yes" or "YES" too, while DesignSystem has to be exactly "yes".
    s.Console = Lowered(ReadSettingsValue("Console=")) == "yes";
    s.DesignSystem = ReadSettingsValue("DesignSystem=") == "yes";
    s.ExternalBrowser = ReadSettingsValue("ExternalBrowser=");
    s.ApplicationFont = ReadSettingsValue("ApplicationFont=");
    s.ResultFont = ReadSettingsValue("ResultFont=");
    s.FixedResultFont = ReadSettingsValue("FixedResultFont=");

    // Path resources.
    // Without a solver installation of its own the program runs its own
    // solver, installed beside it in the folder "elmer".
    std::string elmerHome = ReadSettingsValue("ElmerDir=");
    if (elmerHome.empty() && !ApplicationFolder.empty())
        elmerHome = ApplicationFolder + AppDirSeparator() + "elmer";
    // The lookups are not checked for null: each name used here must stay in the table in
    // app_resource.cpp.
    FindPathResource("ElmerHome")->value = SingleResourceValue(elmerHome);
    FindPathResource("MacroPath")->entries = ReadSettingsList("MacroPath=");
    FindPathResource("ClipsPath")->entries = ReadSettingsList("ClpPath=");
    FindPathResource("PythonPath")->entries = ReadSettingsList("PythonPath=");
    std::vector<std::string> temp = ReadSettingsList("TempDir=");
    // Gives the "TempPath" list at least one entry, so code that reads the resource directly also
    // finds a folder.
    if (temp.empty())
        temp.push_back(SystemTempFolder());
    FindPathResource("TempPath")->entries = temp;
    return 1;
}

// Rewrites the user's file with this one key changed. Unlike the read functions it takes `key`
// without the '='. Other lines keep their text and order, blank lines are dropped, and an empty
// value changes nothing and counts as success.
bool UpdateSettingsValue(const std::string& key, const std::string& value)
{
    if (value.empty())
        return true;
    std::string folder = UserSettingsFolder();
    if (folder.empty()) {
        AppMessage(nullptr, "Cannot open temporary resource file for writing");
        return false;
    }
    std::string path = folder + AppDirSeparator() + SettingsFileName;
    std::vector<std::string> lines;
    std::error_code ec;
    // A missing file is fine and starts empty. One that exists but cannot be read in full must
    // stop here, because the rewrite would lose the lines that were not read.
    if (!ReadTextLines(path, lines) && fs::exists(path, ec)) {
        AppMessage(nullptr, "Cannot read resource file %s", path.c_str());
        return false;
    }

    std::string newLine = key + "=" + value + "\n";
    std::string text;
    bool written = false;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        size_t equals = line.find('=');
        // Compares the whole text before '=', so "ApplicationFont" leaves the line
        // "ApplicationFontSize=12" alone.
        if (equals != std::string::npos && line.compare(0, equals, key) == 0) {
            text += newLine;
            written = true;
        } else {
            text += line + "\n";
        }
    }
    // A key that the file did not have yet goes at the end.
    if (!written)
        text += newLine;

    switch (AppReplaceFile(path, text, nullptr)) {
    case REPLACE_NO_TEMP:
        AppMessage(nullptr, "Cannot open temporary resource file for writing");
        return false;
    case REPLACE_WRITE_FAILED:
        AppMessage(nullptr, "Writing resource file %s failed", path.c_str());
        return false;
    default:
        return true;
    }
}

FontSettingCopy AppGetApplicationFontSetting()
{
    return {AppSettings.ApplicationFont, AppSettings.ApplicationFontSize};
}

FontSettingCopy AppGetResultFontSetting()
{
    return {AppSettings.ResultFont, AppSettings.ResultFontSize};
}

FontSettingCopy AppGetFixedFontSetting()
{
    // The fixed font has no size of its own in the settings, so the size is 0.
    return {AppSettings.FixedResultFont, 0};
}

// Stores the font in AppSettings and then in the user's file. Kind 1 is the application font and
// also takes effect at once, 2 is the result font, and 3 is the fixed font, which ignores
// `pointSize`. Other kinds change nothing.
void SetFontSetting(const std::string& family, int kind, int pointSize)
{
    struct FontWrite {
        const char* key;
        std::string value;
    };
    std::vector<FontWrite> writes;
    switch (kind) {
    case 1:
        AppSettings.ApplicationFont = family;
        AppSettings.ApplicationFontSize = pointSize;
        CurrentAppPlatform->applyApplicationFont(family, pointSize);
        writes = {{"ApplicationFont", family}, {"ApplicationFontSize", std::to_string(pointSize)}};
        break;
    case 2:
        AppSettings.ResultFont = family;
        AppSettings.ResultFontSize = pointSize;
        writes = {{"ResultFont", family}, {"ResultFontSize", std::to_string(pointSize)}};
        break;
    case 3:
        AppSettings.FixedResultFont = family;
        writes = {{"FixedResultFont", family}};
        break;
    default:
        return;
    }
    // The keys are written one by one, so a failure with the family does not keep the size from
    // being written.
    for (const FontWrite& w : writes)
        if (!UpdateSettingsValue(w.key, w.value))
            AppMessage(nullptr, "Resource update failed");
}

void CheckSettingsDuplicates()
{
    for (const char* name : CheckedLists) {
        // A reference into the resource table, so the assignment below changes what AppGetResource
        // returns; korvanrc itself is not touched.
        std::vector<std::string>& entries = FindPathResource(name)->entries;
        std::vector<std::string> unique;
        // Keeps the first of equal entries and their order: /a, /b, /a becomes /a, /b. Only the
        // text is compared, so /a and /a/ count as different.
        for (const std::string& entry : entries)
            if (std::find(unique.begin(), unique.end(), entry) == unique.end())
                unique.push_back(entry);
        if (unique.size() != entries.size()) {
            entries = unique;
            AppMessage(nullptr, "korvanrc contains duplicate directories in %s. Duplicate entries are ignored",
                       name);
        }
    }
}

// Creates the missing folders among the user's case folder and those list entries that contain its
// root. Entries elsewhere are neither reported nor created, and without a UserCaseDir nothing is
// checked.
void CheckSettingsFolders()
{
    std::vector<std::string> folders;
    if (!AppSettings.UserCaseDir.empty()) {
        folders.push_back(AppSettings.UserCaseDir);
        // "/home/u/Cases" gives the root "/home/u/", which an entry such as "/home/u/macros"
        // contains.
        std::string root = RemoveAll(AppSettings.UserCaseDir, "Cases");
        for (const char* name : CheckedLists)
            for (int n = 0; !root.empty(); ++n) {
                std::optional<std::string> entry = AppGetResource(name, n);
                if (!entry)
                    break;
                if (entry->find(root) != std::string::npos)
                    folders.push_back(*entry);
            }
    }
    bool announced = false;
    for (const std::string& folder : folders) {
        if (folder.empty() || IsFolder(folder))
            continue;
        // The general notice appears once, before the first folder is created.
        if (!announced) {
            AppMessage(nullptr, "Some directories defined in korvanrc do not exist\nand will be created.");
            announced = true;
        }
        if (AppCreateDir(folder.c_str()))
            AppMessage(nullptr, "%s\nwas created.", folder.c_str());
    }
}
