// The command table of the batch command language and the handlers of the
// commands that need nothing but the runner, the rule engine and the App layer
// (include, init_clips, scenario, cd).
#include "batch/batch.h"

#include "gui/app.h"
#include "rules/rules.h"
#include "startup/startup.h"
#include "store/store.h"

#include <algorithm>
#include <cctype>
#include <vector>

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

// provisional: the commands that open, save and read cases and objects, select
// and delete objects, set variables, edit lay-ups and run analyses and report
// macros need the case files, the analyses and the report macros, which are
// not built yet. Until they are, such a command is an error that interrupts the
// batch file, so that nothing after it runs on a case it did not prepare.
int CommandNotAvailable(const char* name)
{
    BatchLog(BL_ERROR, "Command '%s' is not available in this version", name);
    return 0;
}

} // namespace

const BatchCommand BatchCommandTable[BATCH_COMMAND_COUNT + 1] = {
    {"open", [](char*) { return CommandNotAvailable("open"); }},
    {"save", [](char*) { return CommandNotAvailable("save"); }},
    {"read", [](char*) { return CommandNotAvailable("read"); }},
    {"select", [](char*) { return CommandNotAvailable("select"); }},
    {"do", [](char*) { return CommandNotAvailable("do"); }},
    {"initanalysis", [](char*) { return CommandNotAvailable("initanalysis"); }},
    {"set", [](char*) { return CommandNotAvailable("set"); }},
    {"delete", [](char*) { return CommandNotAvailable("delete"); }},
    {"add_layer", [](char*) { return CommandNotAvailable("add_layer"); }},
    {"delete_layer", [](char*) { return CommandNotAvailable("delete_layer"); }},
    {"modify_layer", [](char*) { return CommandNotAvailable("modify_layer"); }},
    {"include", IncludeCommand},
    {"init_clips", InitClipsCommand},
    {"scenario", ScenarioCommand},
    {"cd", ChangeDirCommand},
    {"read_ilss", [](char*) { return CommandNotAvailable("read_ilss"); }},
    {"dummy-I_am_last!", nullptr},
};

const BatchCommand* FindBatchCommand(std::string_view word)
{
    for (const BatchCommand* row = BatchCommandTable; row->handler; ++row)
        if (word == row->name)
            return row;
    return nullptr;
}
