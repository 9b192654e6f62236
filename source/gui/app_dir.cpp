// The App layer's current folder: changing it, its path and the sorted,
// filtered listing of its entries; the drive list.
#include "gui/app.h"
#include "gui/app_internal.h"

#include <algorithm>
#include <string>
#include <vector>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The App layer's current folder: its absolute path (empty until first used:
// then the process's working folder), the listing filter and the last listing.
struct AppDirectory {
    std::string path;
    int filter = DIR_ALL;
    std::vector<std::string> entries;
    bool listed = false; // entries belong to the present path and filter
};
AppDirectory AppDir;

std::string WorkingFolder()
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string() : cwd.string();
}

const std::string& CurrentPath()
{
    if (AppDir.path.empty())
        AppDir.path = WorkingFolder();
    return AppDir.path;
}

// Orders names without regard to case; names equal but for case keep a fixed
// order.
bool NameLessIgnoringCase(const std::string& a, const std::string& b)
{
    int byCase = Lowered(a).compare(Lowered(b));
    return byCase != 0 ? byCase < 0 : a < b;
}

bool Admits(int filter, const fs::directory_entry& entry)
{
    std::error_code ec;
    switch (filter) {
    case DIR_FILES: return entry.is_regular_file(ec);
    case DIR_FOLDERS: return entry.is_directory(ec);
    default: return true;
    }
}

void ReadListing()
{
    AppDir.entries.clear();
    if (AppDir.filter != DIR_FILES) {
        AppDir.entries.push_back(".");
        AppDir.entries.push_back("..");
    }
    std::error_code ec;
    for (fs::directory_iterator it(CurrentPath(), ec), end; !ec && it != end; it.increment(ec))
        if (Admits(AppDir.filter, *it))
            AppDir.entries.push_back(it->path().filename().string());
    std::sort(AppDir.entries.begin(), AppDir.entries.end(), NameLessIgnoringCase);
    AppDir.listed = true;
}

} // namespace

void AppSetDirFilter(int filter)
{
    AppDir.filter = filter;
    AppDir.listed = false;
}

int AppChangeDir(const char* path)
{
    if (::chdir(path) != 0)
        return 1;
    AppDir.path = WorkingFolder();
    AppDir.listed = false;
    return 0;
}

std::string AppGetCurrentDir()
{
    return CurrentPath();
}

std::string AppAbsoluteFolder(const std::string& path)
{
    std::string bare;
    for (char c : path)
        if (c != '"' && c != '\'')
            bare += c;
    fs::path file(bare);
    if (file.is_relative())
        file = fs::path(CurrentPath()) / file;
    return file.lexically_normal().parent_path().string();
}

int AppListDir(int index, std::string& name)
{
    if (index == 0 || !AppDir.listed)
        ReadListing();
    if (index < 0 || static_cast<size_t>(index) >= AppDir.entries.size())
        return 0;
    name = AppDir.entries[static_cast<size_t>(index)];
    return name.empty() ? 0 : 1;
}

int AppIsCurrentDirWritable()
{
    return ::access(CurrentPath().c_str(), W_OK) == 0 ? 1 : 0;
}

char AppDirSeparator()
{
    return '/';
}

std::optional<std::string> AppGetDrive(int index)
{
    if (index == 0)
        return std::string("/");
    return std::nullopt;
}
