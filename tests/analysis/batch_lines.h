// Running lines as a batch file in a folder, as a batch run of the program
// does, and reading back its log.
#pragma once

#include "batch/batch.h"
#include "gui/app.h"
#include "startup/startup.h"

#include <fstream>
#include <sstream>
#include <string>

// Runs the lines with the folder as the batch and working folder; the text
// of the batch log afterwards. The working folder and run mode are restored.
inline std::string RunBatchLinesIn(const std::string& folder, const std::string& lines)
{
    const std::string savedFolder = AppGetCurrentDir();
    const int savedMode = RunMode;
    CloseBatchLog();
    RunMode = 0;
    AppSetResource("WorkBatchPath", folder.c_str());
    AppChangeDir(folder.c_str());
    std::istringstream file(lines);
    for (int number = 1; file.peek() != EOF; ++number)
        RunBatchLine(file, number);
    CloseBatchLog();
    AppChangeDir(savedFolder.c_str());
    RunMode = savedMode;
    std::ifstream log(folder + "/batch_log.txt");
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}
