// The run of the program: the settings, the initialisation of every subsystem
// in its fixed order, the run modes served one after another, and the release
// of what the run built.
#include "startup/startup.h"

#include "analysis/analysis.h"
#include "beam/beam.h"
#include "batch/batch.h"
#include "casefile/casefile.h"
#include "failure/failure.h"
#include "feexchange/feexchange.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "joint/joint.h"
#include "macro/macro.h"
#include "python/python.h"
#include "special/special.h"
#include "results/results.h"
#include "rules/rules.h"
#include "store/store.h"

#include <cstdio>
#include <cstdlib>

int RunFailed = 0;

namespace {

// The scenario the main window opens a case on when the case names none.
constexpr int DefaultScenario = 206;

std::optional<std::string> ClipsFolder(int index)
{
    return AppGetResource("ClipsPath", index);
}

std::optional<std::string> PythonFolder(int index)
{
    return AppGetResource("PythonPath", index);
}

} // namespace

void ConnectOutputRoutes()
{
    AppSetBatchLogSink(WriteBatchLogLine);
    SetClipsOutputSink(WriteScriptOutputToBatchLog);
    SetClipsErrorSink(WriteScriptErrorToBatchLog);
    SetPythonOutputSink(WriteScriptOutputToBatchLog);
    SetClipsPathSource(ClipsFolder);
    SetPythonPathSource(PythonFolder);
}

namespace {

// The import named with -od or -odb: a new FE import item of the current case
// receives the Ondravelix CSV file.
void RunImport()
{
    CreateStoreItem(IT_FEIMPORT);
    OndravelixImport = OndravelixImportOptions{',', false, false};
    const std::string path = BatchFolder + AppDirSeparator() + BatchFileName;
    ImportOndravelixCsvFile(path.c_str(), 1);
}

// The user's case folder of a windowed run: the setting, else "Korvan" in the
// home folder, created when missing, so the window starts in a folder of the
// user's own without asking.
void PrepareUserCaseFolder()
{
    if (AppSettings.UserCaseDir.empty()) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0')
            return;
        AppSettings.UserCaseDir = std::string(home) + "/Korvan";
    }
    AppCreateDir(AppSettings.UserCaseDir.c_str());
}

int RunWindowed()
{
    ReadSessionData();
    PrepareUserCaseFolder();
    CreateMainWindow();
    if (!StartCasePath.empty() && OpenCaseFromPath() == 1)
        UpdateMainWindowTitle();
    if (GetIntVar(VRC_Scenario) == 0)
        SetIntVar(VRC_Scenario, DefaultScenario);
    ShowInitialScenario(GetIntVar(VRC_Scenario));
    int status = AppRunEventLoop();
    WriteSessionData();
    return status;
}

// A batch run whose start-up failed still gets a log that says so and carries
// its totals.
void LogFailedStartUp()
{
    BatchLog(BL_ERROR, "Start-up failed; batch file '%s' not run", BatchFileName.c_str());
    BatchLog(BL_CLOSE, "Interrupted batch file '%s'\n", BatchFileName.c_str());
}

} // namespace

int RunApplication()
{
    RunFailed = 0;
    ConnectOutputRoutes();
    ::setenv("KORVAN_HOME", ApplicationFolder.c_str(), 1);
    if (!ReadSettingsFile()) {
        AppMessage(nullptr, "Initialization of Korvan failed due to\nerror while reading file "
                            "'korvanrc'.\nPlease consult Readme.txt for details.");
        RunFailed = (RunMode & RUN_BATCH) ? 1 : 0;
        return 0;
    }
    if (RunMode & RUN_WINDOWED)
        ShowSplashScreen();
    if (!AppSettings.ApplicationFont.empty())
        AppApplyApplicationFont(AppSettings.ApplicationFont, AppSettings.ApplicationFontSize);
    CheckSettingsDuplicates();
    CheckSettingsFolders();

    const int runMode = RunMode;
    if (int failure = InitApplication(); failure != 0) {
        if (runMode & RUN_BATCH) {
            LogFailedStartUp();
            RunFailed = 1;
        }
        ShutDownApplication();
        return failure;
    }
    SetUpConsole();

    int status = 0;
    if (runMode & RUN_BATCH) {
        status = RunBatchFile(1);
        RunFailed = status ? 0 : 1;
    }
    // The rule engine's (exit) ends the program with the batch run.
    const int laterModes = BatchExitRequested ? 0 : runMode;
    if (laterModes & RUN_SERVICE)
        status = AppRunEventLoop();
    if (laterModes & RUN_IMPORT)
        RunImport();
    if (laterModes & RUN_WINDOWED)
        status = RunWindowed();

    if (Handle currentCase = GetCurrentItem(IT_CASE))
        DeleteStoreItem(currentCase);
    ShutDownApplication();
    return status;
}

int InitApplication()
{
    if (CreateClipsEnvironment() != 0) {
        AppMessage(nullptr, "The rule engine could not be started");
        return 1;
    }
    ClearClipsEnvironment();
    LoadClipsFile("variable.clp");
    std::string reason;
    if (InitPython(ApplicationFolder.c_str(), reason) != 0) {
        AppMessage(nullptr, "The Python interpreter could not be started:\n%s", reason.c_str());
        return 1;
    }
    ReadTextTable();
    if (int store = InitStore(); store != 0) {
        AppMessage(nullptr, "The item store could not be built");
        FreeTextTable();
        return store;
    }
    ReadVariableDescriptions();
    if (int help = ReadHelpIdFile(); help != 0)
        return help;
    RegisterClipsFunctions();
    RegisterLaminateSpecDialogs();
    RegisterSpecialAnalysisDialogs();
    RegisterJointDialogs();
    RegisterFeExchangeDialogs();
    RegisterBeamDialogs();
    RegisterDesignDialogTemplates();
    if (!LoadGeneralRuleFiles())
        return 1;
    LoadClipsFile("envfdobj.clp");
    LoadClipsFile("envcvobj.clp");
    ResetAnalysisOptions();
    ReadSystemDefaultOptions(0);
    KeepSystemOptionsSnapshot();
    if (ReadUserDefaultOptions(0))
        ReadUserDefaultOptions(1);
    return 0;
}

void SetUpConsole()
{
    if (!AppSettings.Console)
        return;
    std::printf("Korvan console\n");
    std::fflush(stdout);
}

void ShutDownApplication()
{
    if (RunMode & RUN_WINDOWED)
        ResetClipsEnvironment();
    FreeMacroData();
    ShutDownPython();
    FreeMacroSelectionAndCriteria();
    FreeOptionDefaults();
    FreeStore();
    FreeTextTable();
    CloseBatchLog();
}
