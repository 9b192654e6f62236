// The program entry: parses the command line, creates the application object
// the run mode needs, runs the program and cleans up after it. The exit code is
// 1 when a batch run's start-up failed or its batch file was interrupted, else 0.
#include "startup/startup.h"

#include "elmer/elmer.h"
#include "gui/app.h"
#include "gui/gui.h"

int main(int argc, char** argv)
{
    RecordApplicationPaths(argc > 0 ? argv[0] : nullptr);
    AppSetResource("LaunchPath", AppGetCurrentDir().c_str());
    std::optional<std::string> commandLine = JoinArguments(argc, argv);
    RunMode = ParseCommandLine(commandLine ? commandLine->c_str() : nullptr);
    AppCreateApplication(argc, argv, RunMode & RUN_WINDOWED);
    TempDirList.clear();
    RunApplication();
    DeleteSolverRunFiles();
    AppDeleteApplication();
    return RunFailed;
}
