// The work folder: entering a folder, recording it in the options item and
// rebuilding the list of cases that stand for its case files.
#include "casefile/casefile.h"

#include "gui/app.h"

#include <string>

int SetWorkDirectory(const char* path, void* parent)
{
    Handle entryCase = CurrentCase;
    bool entryCaseListed = false;
    for (Handle listed = CaseList; listed != nullptr; listed = listed->next)
        entryCaseListed = entryCaseListed || listed == entryCase;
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
    if (!entryCaseListed)
        SetCurrentItemOnly(entryCase);
    if (path != nullptr) {
        RefreshDirList();
        SortItemsByVar(VRC_Name, 1);
    }
    return 1;
}
