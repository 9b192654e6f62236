// The batch runner: one batch run with its log frame, the choice of runner by
// the file's extension, and the three runners (command language, rule-engine
// batch, Python script) with the line reader and dispatcher of the command
// language.
#include "batch/batch.h"
#include "feexchange/feexchange.h"

#include "gui/app.h"
#include "macro/macro.h"
#include "python/python.h"
#include "rules/rules.h"
#include "startup/startup.h"
#include "store/store.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// Takes a batch file from log header to closing line. RunBatchFile refuses a file already under
// way, writes the header and hands over to the runner that matches the file's suffix. For the
// command language, RunOwnBatchFile then reads one joined line after another, and RunBatchLine
// passes its arguments to the handler found in the command table. A result of 0 interrupts the
// file, and BatchExitRequested also ends the command-language files around it. ActiveBatchFiles,
// RunMode, OwnBatchNesting and CurrentBatchFilePath describe the run under way and are put back
// when it ends, so that runs can nest.
bool FirstBatchRun = true;
bool BatchExitRequested = false;
int BatchExitCode = 0;
double BatchLengthScale = 1.0;
double BatchForceScale = 1.0;
double BatchMassScale = 1.0;

namespace {

std::string WorkBatchFolder()
{
    return AppGetResource("WorkBatchPath", 0).value_or("");
}

std::string BatchFilePath(const std::string& name)
{
    return WorkBatchFolder() + AppDirSeparator() + name;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    // The size test above keeps the start iterator inside the text: "RUN.KBA" against ".kba"
    // compares from offset 3. The casts are needed because tolower is undefined for negative char
    // values.
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// With `makeCase` set, makes sure there is a current case: the current one
// again (keeping the current items below it), or a new one.
void ApplyMakeCase(int makeCase)
{
    if (!makeCase)
        return;
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (!caseItem)
        caseItem = AllocItem(IT_CASE);
    SetCurrentItemOnly(caseItem);
}

// The local time in the classic 24-character form, with its newline.
std::string LocalTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64] = "";
    // If the conversion fails, the text stays empty and the log gets an empty entry.
    if (localtime_r(&now, &local))
        asctime_r(&local, text);
    return text;
}

using BatchRunner = int (*)(int makeCase);

// The batch files of the runs under way, outermost first: a run that a macro
// starts inside another one writes into the same log, and a file already
// under way is not run again (a cycle through macros and batch files).
std::vector<std::string> ActiveBatchFiles;

// The file's identity for the cycle test: its canonical path when it exists.
std::string BatchFileIdentity(const std::string& path)
{
    std::error_code error;
    // Resolves links and dot parts even where the end of the path does not exist, so two spellings
    // of one file compare equal. The error_code form reports a failure without throwing.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

int RunOwnBatchFileOfRun(int makeCase)
{
    return RunOwnBatchFile(BatchFileName.c_str(), makeCase);
}

// The runners by the end of the batch file's name.
const struct {
    const char* extension;
    BatchRunner run;
} Runners[] = {
    {".kba", RunOwnBatchFileOfRun},
    {".kvb", RunRuleBatchFile},
    {".py", RunPythonBatchFile},
};

} // namespace

int RunBatchFile(int makeCase)
{
    const std::string identity = BatchFileIdentity(BatchFilePath(BatchFileName));
    // Taken before this run is pushed, so it tells whether another run encloses this one. The
    // refusal below returns before RunMode or the list is touched and has nothing to undo.
    const bool nested = !ActiveBatchFiles.empty();
    if (std::find(ActiveBatchFiles.begin(), ActiveBatchFiles.end(), identity) != ActiveBatchFiles.end()) {
        BatchLog(BL_ERROR, "Batch file '%s' not run: it is already running (batch files and macros call each other "
                           "in a cycle)", BatchFileName.c_str());
        return 0;
    }
    const int savedRunMode = RunMode;
    RunMode |= RUN_BATCH;
    const std::string workFolder = WorkBatchFolder();

    // A nested run leaves the exit request alone; once set there, it must survive to stop the
    // outer files too.
    if (!nested) {
        BatchExitRequested = false;
        BatchExitCode = 0;
    }
    if (FirstBatchRun) {
        FirstBatchRun = false;
        // The scales are read on the first run and kept for later ones.
        BatchLengthScale = GetFeScale(VRG_fescale_length);
        BatchForceScale = GetFeScale(VRG_fescale_force);
        BatchMassScale = GetFeScale(VRG_fescale_mass);
    } else if (nested) {
        // A run inside a run (a macro's runbatch) goes on in the same log.
        AppChangeDir(workFolder.c_str());
        BatchLog(BL_PLAIN, "%s", BatchLogSeparator);
    } else {
        AppChangeDir(workFolder.c_str());
        BatchLog(BL_OPEN_APPEND, "%s", BatchLogSeparator);
    }
    // Must be matched by the pop below: an entry left behind would make later runs count as nested
    // and this file be refused as a cycle.
    ActiveBatchFiles.push_back(identity);
    BatchLog(BL_PLAIN, "%s", LocalTimeText().c_str());
    BatchLog(BL_PLAIN, "Working directory: %s", workFolder.c_str());
    if (!nested) {
        ReloadBatchMacroFiles();
        BatchLog(BL_PLAIN, "%s", GetTxiText(TXI_GEN_READING_MACROS));
    }
    if (BatchVariables[0]) {
        BatchLog(BL_PLAIN, "\nBatch file variables:");
        // Stops at the first unset variable: with $0 and $2 set but $1 unset, just $0 is listed.
        for (size_t i = 0; i < BatchVariables.size() && BatchVariables[i]; ++i)
            BatchLog(BL_PLAIN, "$%d = '%s'", static_cast<int>(i), BatchVariables[i]->c_str());
    }
    BatchLog(BL_PLAIN, "\nReading batch file '%s'", BatchFileName.c_str());

    int result = 1;
    // Tested here for all three runners. RunOwnBatchFile tests again because the include command
    // reaches it without passing through here.
    const std::string refusal = BatchLogInputRefusal(BatchFilePath(BatchFileName));
    if (!refusal.empty()) {
        BatchLog(BL_ERROR, "%s", refusal.c_str());
        result = 0;
    } else {
        for (const auto& runner : Runners)
            if (EndsWithIgnoringCase(BatchFileName, runner.extension)) {
                result = runner.run(makeCase);
                break;
            }
    }
    // An exit with a nonzero code counts as an interruption even if the last command succeeded;
    // with code 0 the runner's result stands.
    if (BatchExitRequested && BatchExitCode != 0)
        result = 0;

    ActiveBatchFiles.pop_back();
    // The outermost run closes the log; a nested one must leave it open for the run around it.
    BatchLog(nested ? BL_PLAIN : BL_CLOSE, result ? "End of batch file '%s'\n" : "Interrupted batch file '%s'\n",
             BatchFileName.c_str());
    // Restored before the test below, which asks for exactly RUN_WINDOWED: with RUN_BATCH still
    // set it would fail. In a nested run the saved mode already holds RUN_BATCH, so the reload
    // waits for the outermost run.
    RunMode = savedRunMode;
    if (RunMode == RUN_WINDOWED)
        ReloadMacroFiles(1, "MacroPath");
    return result;
}

// Returns an empty string when the file may be read, otherwise the message to log.
std::string BatchLogInputRefusal(const std::string& path)
{
    if (!IsBatchLogFile(path))
        return {};
    return "Input file '" + path + "' not read: it is the batch log being written";
}

namespace {

// Nested include files end here, so that a file that includes itself cannot
// exhaust the stack.
constexpr int MaxOwnBatchNesting = 16;
int OwnBatchNesting = 0;

// The command-language file being run, named by the messages of its lines.
std::string CurrentBatchFilePath;

} // namespace

int RunOwnBatchFile(const char* fileName, int makeCase)
{
    const std::string path = BatchFilePath(fileName ? fileName : "");
    std::error_code error;
    std::ifstream file;
    // A directory can be opened as a stream on POSIX systems though it cannot be read, so it is
    // kept from open and reported as an opening error.
    if (!std::filesystem::is_directory(path, error))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        BatchLog(BL_ERROR, "Error opening batch file '%s'", path.c_str());
        return 0;
    }
    // Tested before the increment, so 16 files may be under way and the 17th is refused.
    if (OwnBatchNesting >= MaxOwnBatchNesting) {
        BatchLog(BL_ERROR, "Batch file '%s' not run: included files nested more than %d deep",
                 path.c_str(), MaxOwnBatchNesting);
        return 0;
    }
    if (const std::string refusal = BatchLogInputRefusal(path); !refusal.empty()) {
        BatchLog(BL_ERROR, "%s", refusal.c_str());
        return 0;
    }
    // Done after the refusals above, so a file that is not run leaves the current case as it was.
    ApplyMakeCase(makeCase);
    ++OwnBatchNesting;
    // Kept so that, after an include returns, messages name the including file again.
    const std::string outerPath = CurrentBatchFilePath;
    CurrentBatchFilePath = path;
    int result = 1;
    // Counts joined lines, not physical ones: if the first line continues on the second, the third
    // is number 2. An empty file skips the loop and gives 1.
    for (int lineNumber = 1; file.peek() != std::char_traits<char>::eof(); ++lineNumber) {
        result = RunBatchLine(file, lineNumber);
        if (result == 0 || BatchExitRequested)
            break;
    }
    CurrentBatchFilePath = outerPath;
    --OwnBatchNesting;
    return result;
}

int RunRuleBatchFile(int makeCase)
{
    const std::string path = BatchFilePath(BatchFileName);
    ApplyMakeCase(makeCase);
    std::string reason;
    // Errors logged while the rules run make the result 0 even when RunClipsBatchFile itself
    // reports success.
    const int errorsBefore = BatchLogErrorCount();
    if (!RunClipsBatchFile(path.c_str(), reason)) {
        BatchLog(BL_ERROR, "%s", reason.c_str());
        return 0;
    }
    return BatchLogErrorCount() == errorsBefore ? 1 : 0;
}

int RunPythonBatchFile(int makeCase)
{
    const std::string path = BatchFilePath(BatchFileName);
    ApplyMakeCase(makeCase);
    std::string reason;
    if (RunPythonFile(path.c_str(), reason))
        return 1;
    BatchLog(BL_ERROR, "Error reading file '%s'", BatchFileName.c_str());
    // The reason may span several lines; each becomes its own log entry.
    std::istringstream lines(reason);
    for (std::string line; std::getline(lines, line);)
        BatchLog(BL_PLAIN, "%s", line.c_str());
    return 0;
}

// Appends a blank in place of the newline, so an empty line has size 1 and a return of 0 means end
// of input. The lines "ab\" and "cd" come back as "ab cd ".
size_t ReadBatchLine(std::string& line, std::istream& file)
{
    line.clear();
    std::streambuf* buffer = file.rdbuf();
    constexpr int End = std::char_traits<char>::eof();
    int c = buffer->sgetc();
    if (c == End) {
        // Reading through the buffer bypasses the stream's own state, so the end has to be marked
        // by hand.
        file.setstate(std::ios::eofbit);
        return 0;
    }
    // Lets the line grow to one character past the limit, which is how RunBatchLine recognises an
    // overlong line without reading it whole.
    while (line.size() <= BATCH_MAX_LINE) {
        c = buffer->sbumpc();
        if (c == End) {
            file.setstate(std::ios::eofbit);
            break;
        }
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        // The file is opened in binary mode, so the carriage return of a CRLF ending must go
        // before the test for a trailing backslash.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool joined = !line.empty() && line.back() == '\\';
        if (joined)
            line.back() = ' ';
        else
            line += ' ';
        if (!joined || buffer->sgetc() == End)
            break;
    }
    return line.size();
}

int RunBatchLine(std::istream& file, int lineNumber)
{
    if (file.peek() == std::char_traits<char>::eof())
        return 0;
    std::string line;
    if (ReadBatchLine(line, file) == 0)
        return 1;
    if (line.size() > BATCH_MAX_LINE) {
        BatchLog(BL_ERROR, "%s:%d: line longer than %zu characters; the batch file is interrupted",
                 CurrentBatchFilePath.c_str(), lineNumber, BATCH_MAX_LINE);
        return 0;
    }
    BatchLog(BL_PLAIN, "(%3d) %s", lineNumber, line.c_str());

    size_t start = line.find_first_not_of(" \t\n");
    if (start == std::string::npos || line[start] == '#')
        return 1;
    size_t wordEnd = line.find_first_of(" \t\n", start);
    // "CD  sub " splits into the word "CD" and the arguments " sub ". Lowercasing touches the word
    // alone, so names and paths keep their case.
    std::string word = line.substr(start, wordEnd == std::string::npos ? std::string::npos : wordEnd - start);
    std::string arguments = wordEnd == std::string::npos ? std::string() : line.substr(wordEnd + 1);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    const BatchCommand* command = FindBatchCommand(word);
    if (!command) {
        BatchLog(BL_WARNING, "Check syntax (unknown command '%s')", word.c_str());
        return 1;
    }
    const int errorsBefore = BatchLogErrorCount();
    // The handler's tokenizer writes terminators into this buffer and keeps a pointer into it, so
    // the string must be writable and outlive the call.
    const int result = command->handler(arguments.data());
    // Adds a general message if the handler failed without logging an error of its own.
    if (result == 0 && BatchLogErrorCount() == errorsBefore)
        BatchLog(BL_ERROR, "Command '%s' failed; the batch file is interrupted", word.c_str());
    return result;
}
