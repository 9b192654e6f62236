// The command table of the batch command language, the argument helpers the
// handlers share, and the handlers of the commands that need nothing but the
// runner, the rule engine and the App layer (include, init_clips, scenario,
// cd).
#include "batch/batch.h"
#include "batch/batch_internal.h"

#include "gui/app.h"
#include "rules/rules.h"
#include "startup/startup.h"
#include "store/store.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <ctime>
#include <vector>

std::vector<std::string> ReadBatchArguments(char* text, size_t most)
{
    std::vector<std::string> arguments;
    int restart = 1;
    while (arguments.size() < most) {
        std::optional<std::string> token = NextBatchToken(text, restart);
        restart = 0;
        if (token)
            arguments.push_back(std::move(*token));
        else if (BatchTokensExhausted())
            break;
        else
            arguments.emplace_back();
    }
    return arguments;
}

bool HasFolderPart(const std::string& name)
{
    return name.size() > 1 && name.find_first_of("/\\", 1) != std::string::npos;
}

std::string BatchArgumentPath(const std::string& name)
{
    if (HasFolderPart(name))
        return name;
    return AppGetResource("WorkBatchPath", 0).value_or("") + AppDirSeparator() + name;
}

int64_t BatchNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

bool ParseBatchNumber(const std::string& text, double* value)
{
    const double number = TextToDouble(text.c_str());
    if (number == DBL_MAX || number == -DBL_MAX)
        return false;
    *value = number;
    return true;
}

namespace {

// More than the include line's file name and 31 arguments are not read.
constexpr size_t MaxIncludeArguments = 31;

// The FE-import scenario of the main window.
constexpr int FeImportScenario = 918;

bool EndsWithClp(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".clp";
}

// include file [arguments]: runs a command-language file of the batch folder,
// or loads a rule file and calls the rule function that the first argument
// names with the others.
int IncludeCommand(char* arguments)
{
    std::optional<std::string> file = NextBatchToken(arguments, 1);
    std::vector<std::string> further;
    while (further.size() < MaxIncludeArguments && !BatchTokensExhausted())
        if (std::optional<std::string> token = NextBatchToken(nullptr, 0))
            further.push_back(std::move(*token));
    if (!file) {
        BatchLog(BL_ERROR, "Missing filename in include");
        return 0;
    }
    BatchLog(BL_PLAIN, "\n      Reading include file '%s'", file->c_str());
    int result = 0;
    if (EndsWithClp(*file)) {
        if (further.empty()) {
            BatchLog(BL_ERROR, "'include' requires two parameters\n");
            BatchLog(BL_PLAIN, "      Interrupted '%s'\n", file->c_str());
            return 0;
        }
        result = IncludeClipsFile(further, file->c_str());
    } else {
        result = RunOwnBatchFile(file->c_str(), 0);
    }
    BatchLog(BL_PLAIN, result ? "      End of '%s'\n" : "      Interrupted '%s'\n", file->c_str());
    return result;
}

// init_clips: registers the rule functions again and loads the general rule
// files and the object definitions of the envelope tools.
int InitClipsCommand(char*)
{
    BatchLog(BL_PLAIN, "Initializing Clips expert system");
    RegisterClipsFunctions();
    if (!LoadGeneralRuleFiles()) {
        BatchLog(BL_ERROR, "Error initializing Clips ");
        return 0;
    }
    LoadClipsFile("envfdobj.clp");
    LoadClipsFile("envcvobj.clp");
    return 1;
}

// scenario feimport: in a windowed run, opens the main window on the FE-import
// scenario; ignored with a warning otherwise.
int ScenarioCommand(char* arguments)
{
    if (!(RunMode & RUN_WINDOWED)) {
        BatchLog(BL_WARNING, "Command 'scenario' ignored, Korvan not running in windowed mode");
        return 1;
    }
    std::optional<std::string> word = NextBatchToken(arguments, 1);
    if (!word || *word != "feimport") {
        BatchLog(BL_ERROR, "Unknown parameter: %s for command 'scenario'", word ? word->c_str() : "");
        return 0;
    }
    SetIntVar(VRC_Scenario, FeImportScenario);
    return 1;
}

// cd folder: changes the current folder; the batch folder stays.
int ChangeDirCommand(char* arguments)
{
    std::optional<std::string> folder = NextBatchToken(arguments, 1);
    if (!folder) {
        BatchLog(BL_ERROR, "Command 'cd' requires path as a parameter");
        return 0;
    }
    if (AppChangeDir(folder->c_str()) != 0) {
        BatchLog(BL_ERROR, "Could not change path to: %s", folder->c_str());
        return 0;
    }
    return 1;
}

} // namespace

const BatchCommand BatchCommandTable[BATCH_COMMAND_COUNT + 1] = {
    {"open", OpenCommand},
    {"save", SaveCommand},
    {"read", ReadCommand},
    {"select", SelectCommand},
    {"do", DoCommand},
    {"initanalysis", InitAnalysisCommand},
    {"set", SetCommand},
    {"delete", DeleteCommand},
    {"add_layer", AddLayerCommand},
    {"delete_layer", DeleteLayerCommand},
    {"modify_layer", ModifyLayerCommand},
    {"include", IncludeCommand},
    {"init_clips", InitClipsCommand},
    {"scenario", ScenarioCommand},
    {"cd", ChangeDirCommand},
    {"read_ilss", ReadIlssCommand},
    {"dummy-I_am_last!", nullptr},
};

const BatchCommand* FindBatchCommand(std::string_view word)
{
    for (const BatchCommand* row = BatchCommandTable; row->handler; ++row)
        if (word == row->name)
            return row;
    return nullptr;
}
