// Opening the case file named on the command line.
#include "casefile/casefile.h"

#include "gui/app.h"
#include "startup/startup.h"

#include <ctime>

// Splits the startup path into folder and file name, stores both in a new current case and reads
// it in the startup context; 0 means that the case could not be allocated or read.
int OpenCaseFromPath()
{
    const std::string& path = StartCasePath;
    size_t cut = path.rfind(AppDirSeparator());
    std::string folder;
    std::string file = path;
    if (cut != std::string::npos) {
        // For a file directly under the root the separator itself is kept, so "/a" gives folder
        // "/" instead of an empty one.
        folder = cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
        file = path.substr(cut + 1);
    }
    Handle caseItem = AllocItem(IT_CASE);
    if (caseItem == nullptr)
        return 0;
    SetCurrentItem(caseItem);
    if (!folder.empty())
        SetItemStringVar(VRC_CaseDir, caseItem, folder.c_str());
    SetItemStringVar(VRC_CaseFile, caseItem, file.c_str());
    SetItemTimeVar(VRC_OpenTime, caseItem, static_cast<int64_t>(std::time(nullptr)));
    CaseReadContext = (RunMode & RUN_WINDOWED) ? CRC_STARTUP_WINDOWED : CRC_STARTUP_BATCH;
    int result = ReadCaseFile(0, 1);
    if (result == 0)
        AppMessage(nullptr, "Failed to open casefile '%s'", path.c_str());
    return result;
}
