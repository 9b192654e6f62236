// The work folder and its list of cases: entering a folder, recording it in
// the options item, listing the case files it holds with their case sections,
// and reading a listed case in full.
#include "casefile/casefile.h"

#include "gui/app.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

bool IsListed(Handle caseItem)
{
    for (Handle listed = CaseList; listed != nullptr; listed = listed->next)
        if (listed == caseItem)
            return true;
    return false;
}

// Copies a text variable of one case to another; no text stays no text.
void CopyCaseText(int var, Handle from, Handle to)
{
    const char* text = GetItemStringVar(var, from);
    if (text == nullptr || text == NullText)
        std::free(SetItemStringVar(var, to, nullptr));
    else
        SetItemStringVar(var, to, text);
}

} // namespace

void ScanCaseDirectory()
{
    const char* folderText = GetItemStringVar(VRG_CurrentDir, GetCurrentItem(IT_GENERAL));
    const std::string folder = folderText && folderText != NullText ? folderText : "";
    std::vector<std::string> names;
    AppSetDirFilter(DIR_FILES);
    std::string name;
    for (int n = 0; AppListDir(n, name) != 0; ++n)
        if (IsCaseFileName(name))
            names.push_back(name);
    for (const std::string& file : names) {
        Handle listed = CreateStoreItem(IT_CASE);
        if (listed == nullptr)
            return;
        SetItemStringVar(VRC_CaseDir, listed, folder.c_str());
        SetItemStringVar(VRC_CaseFile, listed, file.c_str());
        CaseFileReader reader;
        int parsed = 0;
        if (OpenCaseFileReader(reader, GetCaseFilePath()))
            parsed = ParseCaseSections(reader, 1, 0, 0);
        if (parsed == 0)
            DeleteStoreItem(listed);
    }
}

int SetWorkDirectory(const char* path, void* parent)
{
    Handle entryCase = CurrentCase;
    bool entryCaseListed = IsListed(entryCase);
    if (path != nullptr) {
        if (AppChangeDir(path) != 0) {
            AppMessage(parent, "Invalid directory %s", path);
            SetCurrentItemOnly(entryCase);
            return 0;
        }
        Handle options = GetCurrentItem(IT_GENERAL);
        std::string folder = AppGetCurrentDir();
        SetItemStringVar(VRG_CurrentDir, options, folder.c_str());
        constexpr int kindVars[3] = {VRG_GeneralDir, VRG_CompanyDir, VRG_UserDir};
        if (CurrentFolderKind >= 0 && CurrentFolderKind <= 2)
            SetItemStringVar(kindVars[CurrentFolderKind], options, folder.c_str());
    }
    while (CaseList != nullptr)
        DeleteStoreItem(CaseList);
    if (path != nullptr)
        ScanCaseDirectory();
    if (!entryCaseListed)
        SetCurrentItemOnly(entryCase);
    if (path != nullptr) {
        RefreshDirList();
        SortItemsByVar(VRC_Name, 1);
    }
    return 1;
}

int ReadListedCase(int n)
{
    if (CurrentCase == nullptr) {
        Handle fresh = AllocItem(IT_CASE);
        if (fresh == nullptr)
            return 0;
        SetCurrentItem(fresh);
    }
    Handle target = CurrentCase;
    Handle listed = SetNthCase(n);
    SetCurrentItemOnly(target);
    if (listed == nullptr)
        return 0;
    CopyCaseText(VRC_CaseDir, listed, target);
    CopyCaseText(VRC_CaseFile, listed, target);
    SetItemTimeVar(VRC_OpenTime, target, static_cast<int64_t>(std::time(nullptr)));
    return ReadCaseFile(0, 0);
}
