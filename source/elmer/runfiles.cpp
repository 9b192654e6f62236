// The clean-up of the files and folders that the solver runs leave behind.
#include "elmer/elmer.h"

#include "gui/app.h"

#include <filesystem>

void DeleteSolverRunFiles()
{
    for (const std::string& folder : TempDirList) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    TempDirList.clear();
}
