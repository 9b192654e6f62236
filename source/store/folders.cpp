// The working folders of the options item: switching between the data bank,
// company and user folders, and the list of sub-folders shown in file dialogs.
#include "store/store_internal.h"

#include "casefile/casefile.h"
#include "gui/app.h"

#include <string>

namespace {

// The folder variables of the options item by folder kind.
constexpr int FolderKindVars[3] = {VRG_GeneralDir, VRG_CompanyDir, VRG_UserDir};

// The path without trailing "/" (except for "/" itself), so that a folder
// written with and without one compares equal.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder above which ".." is not offered for the current folder kind.
std::string RootFolderOfKind(int kind)
{
    switch (kind) {
    case 0: return WithoutTrailingSlash(AppSettings.DataBankDir);
    case 1: return WithoutTrailingSlash(AppSettings.CompanyCaseDir);
    default: return {};
    }
}

void AppendDirListEntry(Handle options, const std::string& name)
{
    SetItemStrTblVar(VRG_DirList, options, GetItemTblCount(VRG_DirList, options), name.c_str());
}

} // namespace

void SelectWorkDirectoryKind(int kind, void* parent)
{
    if (kind < 0 || kind > 2)
        return;
    Handle entryCase = CurrentCase;
    const char* folder = ItemText(CurrentItemOf(IT_GENERAL), FolderKindVars[kind]);
    if (folder != nullptr && folder[0] != '\0') {
        // SetWorkDirectory stores the folder into the very variable it came from.
        std::string path = folder;
        int previousKind = CurrentFolderKind;
        CurrentFolderKind = kind;
        if (SetWorkDirectory(path.c_str(), parent) == 0)
            CurrentFolderKind = previousKind;
    }
    SetCurrentItemOnly(entryCase);
}

void RefreshDirList()
{
    Handle options = CurrentItemOf(IT_GENERAL);
    if (options == nullptr)
        return;
    ClearItemTblVar(VRG_DirList, options);
    std::string current = WithoutTrailingSlash(AppGetCurrentDir());
    bool offerParent = current != "/" && current != RootFolderOfKind(CurrentFolderKind);
    AppSetDirFilter(DIR_FOLDERS);
    std::string name;
    for (int n = 0; AppListDir(n, name) != 0; ++n) {
        if (name == "." || (name == ".." && !offerParent))
            continue;
        AppendDirListEntry(options, name);
    }
    if (CurrentFolderKind == 2)
        for (int n = 0; std::optional<std::string> drive = AppGetDrive(n); ++n)
            AppendDirListEntry(options, *drive);
}
