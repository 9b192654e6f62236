// The batch log: batch_log.txt in the batch folder, written line by line at the
// levels of BatchLogLevel, with its header, its error and warning counters and
// the totals that close it.
#include "batch/batch.h"

#include "gui/app.h"
#include "rules/rules.h"
#include "startup/startup.h"

#include <csignal>
#include <cstdarg>

#include <sys/stat.h>

namespace {

struct BatchLogState {
    std::FILE* file = nullptr;
    int errors = 0;
    int warnings = 0;
    bool openFailureReported = false;
};

BatchLogState Log;

// The product name that the main window's title shows; the log's header.
constexpr char ProductName[] = "Korvan";

std::string LogFolder()
{
    std::optional<std::string> work = AppGetResource("WorkBatchPath", 0);
    if (work)
        return *work;
    return AppGetResource("LaunchPath", 0).value_or(".");
}

// Writes `text` to the log file, or to stderr while there is none; echoes it on
// stdout when asked and the console is on.
void PutLogText(const std::string& text, bool echo)
{
    if (echo)
        BatchLogPrint(Log.file, "%s", text.c_str());
    else if (Log.file)
        std::fputs(text.c_str(), Log.file);
    if (!Log.file && !(echo && AppSettings.Console))
        std::fputs(text.c_str(), stderr);
}

void OpenLog(bool append)
{
    CloseBatchLog();
    // A line past the file-size limit is lost, not the run: SIGXFSZ would
    // end the process before the log has its totals.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string path = LogFolder() + AppDirSeparator() + "batch_log.txt";
    Log.file = std::fopen(path.c_str(), append ? "a+" : "w");
    Log.errors = 0;
    Log.warnings = 0;
    if (!Log.file) {
        if (!Log.openFailureReported) {
            std::printf("Error opening log file '%s'\n", path.c_str());
            std::fflush(stdout);
        }
        Log.openFailureReported = true;
        return;
    }
    if (!append)
        BatchLogPrint(Log.file, "%s %s\n\n", ProductName, ProgramVersionText);
}

const char* LevelPrefix(int level)
{
    switch (level) {
    case BL_WARNING: return "Warning: ";
    case BL_ERROR: return "Error: ";
    default: return "";
    }
}

void WriteLine(int level, const std::string& message, bool echo)
{
    if (level == BL_OPEN_NEW || level == BL_OPEN_APPEND || !Log.file)
        OpenLog(level == BL_OPEN_APPEND);
    if (level == BL_WARNING)
        ++Log.warnings;
    else if (level == BL_ERROR)
        ++Log.errors;
    PutLogText(LevelPrefix(level) + message + '\n', echo);
    if (Log.file)
        std::fflush(Log.file);
    if (level != BL_CLOSE)
        return;
    if (Log.errors == 0 && Log.warnings == 0) {
        PutLogText("(No errors or warnings:)\n\n", echo);
    } else {
        PutLogText(std::to_string(Log.errors) + " error" + (Log.errors == 1 ? ' ' : 's') + '\n', echo);
        PutLogText(std::to_string(Log.warnings) + " warning" + (Log.warnings == 1 ? ' ' : 's') + "\n\n",
                   echo);
    }
    CloseBatchLog();
}

} // namespace

void BatchLog(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatText(format, args);
    va_end(args);
    WriteLine(level, message, true);
}

void BatchLogPrint(std::FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    if (file)
        std::fputs(text.c_str(), file);
    if (AppSettings.Console) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

void WriteBatchLogLine(int level, const char* text)
{
    WriteLine(level, text ? text : "", false);
}

void WriteScriptOutputToBatchLog(const char* line)
{
    BatchLog(BL_PLAIN, "%s", line);
}

void WriteScriptErrorToBatchLog(const char* line)
{
    BatchLog(BL_ERROR, "%s", line);
}

bool IsBatchLogFile(const std::string& path)
{
    struct stat logStatus {};
    struct stat pathStatus {};
    return Log.file != nullptr && ::fstat(fileno(Log.file), &logStatus) == 0 &&
           ::stat(path.c_str(), &pathStatus) == 0 && logStatus.st_dev == pathStatus.st_dev &&
           logStatus.st_ino == pathStatus.st_ino;
}

void CloseBatchLog()
{
    if (Log.file)
        std::fclose(Log.file);
    Log.file = nullptr;
}

int BatchLogErrorCount()
{
    return Log.errors;
}

int BatchLogWarningCount()
{
    return Log.warnings;
}
