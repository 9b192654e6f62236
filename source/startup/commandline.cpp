// The command line: the program's arguments joined into one line and parsed
// into the run-mode bits and the start-up data.
#include "startup/startup.h"

#include "batch/batch.h"
#include "gui/app.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

std::array<std::optional<std::string>, 10> BatchVariables;
std::string BatchFolder;
std::string StartCasePath;

namespace {

constexpr char CaseFileLetters[] = "kdf";

std::string LaunchFolder()
{
    return AppGetResource("LaunchPath", 0).value_or(".");
}

// True when the path names an existing file whose last three letters (before
// any characters after its last letter a-z, without regard to case) are those
// of the case-file extension.
bool IsCaseFilePath(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    size_t last = path.size();
    while (last > 0 && !std::isalpha(static_cast<unsigned char>(path[last - 1])))
        --last;
    if (last < 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(path[last - 3 + i])) != CaseFileLetters[i])
            return false;
    return true;
}

// The path of the whole line without one pair of enclosing quotes.
std::string Unquoted(const std::string& line)
{
    if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
        return line.substr(1, line.size() - 2);
    return line;
}

// Sets BatchFileName, BatchFolder and "WorkBatchPath" from the path of a batch
// or import file: the folder is the part before the last '/' or '\', made
// absolute against the launch folder; a bare name lies in the launch folder.
void TakeBatchPath(const std::string& path)
{
    size_t separator = path.find_last_of("/\\");
    std::string folder;
    if (separator == std::string::npos) {
        folder = LaunchFolder();
        BatchFileName = path;
    } else {
        std::filesystem::path directory = separator == 0 ? std::string("/") : path.substr(0, separator);
        if (directory.is_relative())
            directory = std::filesystem::path(LaunchFolder()) / directory;
        folder = directory.lexically_normal().string();
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        BatchFileName = path.substr(separator + 1);
    }
    BatchFolder = folder;
    AppSetResource("WorkBatchPath", folder.c_str());
}

// The four values whose bits make the run mode.
struct ModeParts {
    int service = 0;
    int window = 0;
    int batchOrImport = 0;
    int defaultWindow = RUN_WINDOWED;
};

// Takes the path after a file option; false (nothing changed) without one.
bool TakeFileOption(ModeParts& mode, int batchOrImport, int defaultWindow)
{
    std::optional<std::string> path = NextBatchToken(nullptr, 0);
    if (!path)
        return false;
    TakeBatchPath(*path);
    mode.batchOrImport = batchOrImport;
    mode.defaultWindow = defaultWindow;
    return true;
}

void TakeBatchVariables()
{
    for (size_t k = 0; k < BatchVariables.size() && !BatchTokensExhausted(); ++k)
        if (std::optional<std::string> value = NextBatchToken(nullptr, 0))
            BatchVariables[k] = std::move(*value);
}

} // namespace

std::optional<std::string> JoinArguments(int argc, const char* const* argv)
{
    if (argc <= 1)
        return std::nullopt;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.find(' ') != std::string_view::npos)
            line += '"' + std::string(argument) + '"';
        else
            line += argument;
        if (i + 1 < argc)
            line += ' ';
    }
    return line;
}

int ParseCommandLine(const char* commandLine)
{
    BatchVariables = {};
    BatchFileName.clear();
    BatchFolder.clear();
    StartCasePath.clear();
    AppSetResource("WorkBatchPath", LaunchFolder().c_str());
    if (!commandLine || !*commandLine)
        return RUN_WINDOWED;

    std::string whole = Unquoted(commandLine);
    if (IsCaseFilePath(whole)) {
        StartCasePath = whole;
        return RUN_WINDOWED;
    }

    ModeParts mode;
    std::string text = commandLine;
    bool first = true;
    while (true) {
        std::optional<std::string> token = NextBatchToken(first ? text.data() : nullptr, first);
        first = false;
        if (!token) {
            if (BatchTokensExhausted())
                break;
            continue;
        }
        if (token->size() < 2 || (*token)[0] != '-')
            continue;
        switch ((*token)[1]) {
        case 'b': TakeFileOption(mode, RUN_BATCH, 0); break;
        case 'p': TakeBatchVariables(); break;
        case 's':
            if (NextBatchToken(nullptr, 0)) {
                mode = ModeParts{RUN_SERVICE, 0, 0, 0};
            } else {
                std::printf("Service mode requires path parameter\n");
                std::fflush(stdout);
            }
            break;
        case 'w': mode.window = RUN_WINDOWED; break;
        case 'o':
            if (*token == "-od")
                TakeFileOption(mode, RUN_IMPORT, RUN_WINDOWED);
            else if (*token == "-odb")
                TakeFileOption(mode, RUN_IMPORT, 0);
            break;
        default: break;
        }
    }
    return mode.service | mode.window | mode.batchOrImport | mode.defaultWindow;
}
