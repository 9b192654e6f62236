// The one rule-engine environment of the process: its creation, clear and
// reset, and the batches of engine commands run in it.
// The batch header comes before the engine's, which declares a function named
// BatchCommand that would hide the command-table type.
#include "batch/batch.h"

#include "rules/rules.h"
#include "rules/rules_internal.h"

extern "C" {
#include <clips/prcdrfun.h>
#include <clips/constrct.h>
#include <clips/engine.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

bool RuleBatchStopRequested = false;

namespace {

void* Environment = nullptr;

// (exit [code]): ends the batch run after this command and then the program,
// through the batch runner, whose log gets its totals; the engine's own exit
// would end the process from inside the engine.
void RuleBatchExit(void* environment)
{
    const int count = EnvRtnArgCount(environment);
    BatchExitCode = 0;
    if (count >= 1) {
        DATA_OBJECT value;
        EnvRtnUnknown(environment, 1, &value);
        if (GetType(value) == INTEGER)
            BatchExitCode = static_cast<int>(DOToLong(value));
        else if (GetType(value) == FLOAT)
            BatchExitCode = static_cast<int>(DOToDouble(value));
    }
    BatchExitRequested = true;
    RuleBatchStopRequested = true;
    SetHaltExecution(environment, TRUE);
}

// Sets `reason` to why `path` cannot be run as a batch of engine commands and
// returns 0, or returns 1 when it opens for reading as a plain file.
int CheckBatchFileOpens(const char* path, std::string& reason)
{
    int error = 0;
    if (std::FILE* file = std::fopen(path, "r")) {
        struct stat status {};
        if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode))
            error = EISDIR;
        std::fclose(file);
    } else {
        error = errno;
    }
    if (error == 0)
        return 1;
    reason = "Cannot open rule batch file '";
    reason += path;
    reason += "' (";
    reason += std::strerror(error);
    reason += ")";
    return 0;
}

// A rule function that calls itself without end would exhaust the stack: calls
// of deffunctions and generic functions nest at most this deep, as a Python
// script's calls stop at its recursion limit.
constexpr int MaxRuleCallDepth = 1000;
int RuleCallDepth = 0;

using EvaluateCall = intBool (*)(void*, void*, DATA_OBJECT*);
EvaluateCall EvaluateDeffunctionCall = nullptr;
EvaluateCall EvaluateGenericCall = nullptr;

// The engine's evaluation of a call of the kind, within the depth bound: a
// call beyond it is an engine error (a counted error line), the evaluation
// stops and the next command runs.
template <EvaluateCall* Original>
intBool BoundedCall(void* environment, void* value, DATA_OBJECT* result)
{
    if (RuleCallDepth >= MaxRuleCallDepth) {
        if (!GetHaltExecution(environment)) {
            const std::string message = "[KORVAN1] Rule function calls nested deeper than " +
                                        std::to_string(MaxRuleCallDepth) + "; the evaluation stops.\n";
            EnvPrintRouter(environment, WERROR, message.c_str());
        }
        SetEvaluationError(environment, TRUE);
        SetHaltExecution(environment, TRUE);
        SetpType(result, SYMBOL);
        SetpValue(result, EnvFalseSymbol(environment));
        return FALSE;
    }
    ++RuleCallDepth;
    const intBool evaluated = (*Original)(environment, value, result);
    --RuleCallDepth;
    return evaluated;
}

// Puts the bounded evaluation in front of the engine's own for calls of
// deffunctions and of generic functions.
void BoundRuleCallDepth(void* environment)
{
    struct Kind {
        int type;
        EvaluateCall* original;
        EvaluateCall bounded;
    };
    const Kind kinds[] = {{PCALL, &EvaluateDeffunctionCall, BoundedCall<&EvaluateDeffunctionCall>},
                          {GCALL, &EvaluateGenericCall, BoundedCall<&EvaluateGenericCall>}};
    for (const Kind& kind : kinds) {
        entityRecord* record = EvaluationData(environment)->PrimitivesArray[kind.type];
        if (record == nullptr || record->evaluateFunction == nullptr || record->evaluateFunction == kind.bounded)
            continue;
        *kind.original = record->evaluateFunction;
        record->evaluateFunction = kind.bounded;
    }
}

// Runs when a clear goes through (from the program or a rule file's
// (clear)): the loaded files' constructs are gone, so their names are too.
void ForgetLoadedFilesOnClear(void*)
{
    ForgetLoadedClipsFiles();
}

} // namespace

int CreateClipsEnvironment()
{
    if (Environment)
        return 0;
    void* created = CreateEnvironment();
    if (!created)
        return 1;
    if (!InstallClipsRouter(created)) {
        DestroyEnvironment(created);
        return 1;
    }
    Environment = created;
    RegisterClipsFunctions();
    EnvDefineFunction2(created, "exit", 'v', reinterpret_cast<int (*)(void*)>(reinterpret_cast<void (*)()>(RuleBatchExit)),
                       "RuleBatchExit", "01n");
    BoundRuleCallDepth(created);
    EnvAddClearFunction(created, "korvan-loaded-files", ForgetLoadedFilesOnClear, 0);
    return 0;
}

void* GetClipsEnvironment()
{
    return Environment;
}

void ClearClipsEnvironment()
{
    if (!Environment)
        return;
    // Expressions the program evaluates outside any construct (tool start
    // facts, batch lines, rule functions' calls) count the constructs they
    // reference as dangling, and the engine refuses a clear while any are
    // counted; its own command loop forgets them after every top-level
    // command. Called at the top level, the clear does the same first.
    if (EvaluationData(Environment)->CurrentEvaluationDepth == 0 && EngineData(Environment)->ExecutingRule == nullptr)
        ConstructData(Environment)->DanglingConstructs = 0;
    EnvClear(Environment);
    FlushClipsOutput();
}

void ResetClipsEnvironment()
{
    if (!Environment)
        return;
    EnvReset(Environment);
    FlushClipsOutput();
}

int RunClipsBatchFile(const char* path, std::string& reason)
{
    if (!Environment) {
        reason = "The rule engine has no environment";
        return 0;
    }
    if (!CheckBatchFileOpens(path, reason))
        return 0;
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!file.is_open()) {
        reason = std::string("Cannot open rule batch file '") + path + "'";
        return 0;
    }
    if (!error && size > BATCH_MAX_INPUT_BYTES) {
        reason = std::string("Rule batch file '") + path + "' not read: larger than the " +
                 std::to_string(BATCH_MAX_INPUT_BYTES >> 20) + " MB a rule batch file may hold";
        return 0;
    }
    RuleBatchStopRequested = false;
    RuleCommandScanner scanner;
    std::string command;
    char block[4096];
    auto runCommand = [&] {
        RunRuleBatchCommand(Environment, command);
        command.clear();
        scanner = RuleCommandScanner();
    };
    while (!RuleBatchStopRequested) {
        file.read(block, sizeof block);
        const std::streamsize count = file.gcount();
        if (count <= 0)
            break;
        for (std::streamsize i = 0; i < count && !RuleBatchStopRequested; ++i) {
            command.push_back(block[i]);
            if (scanner.Take(block[i]))
                runCommand();
        }
    }
    if (!RuleBatchStopRequested && scanner.Pending())
        runCommand();
    FlushClipsOutput();
    return 1;
}

bool RuleCommandScanner::Take(char c)
{
    if (inComment) {
        if (c == '\n' || c == '\r')
            inComment = false;
        else
            return false;
    }
    if (inString) {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"') {
            inString = false;
            content = true;
        }
        return false;
    }
    switch (c) {
    case '\n':
    case '\r':
        return content && depth == 0;
    case '"':
        inString = true;
        return false;
    case ';':
        inComment = true;
        return false;
    case '(':
        if (depth > 0 || !content) {
            ++depth;
            content = true;
        }
        return false;
    case ')':
        if (depth > 0)
            --depth;
        return false;
    case ' ':
    case '\t':
    case '\f':
        return false;
    default:
        if (depth == 0)
            content = true;
        return false;
    }
}

bool RuleCommandScanner::Pending() const
{
    return content && depth == 0 && !inString;
}

void RunRuleBatchCommand(void* environment, const std::string& command)
{
    FlushPPBuffer(environment);
    SetPPBufferStatus(environment, OFF);
    SetEvaluationError(environment, FALSE);
    RouteCommand(environment, command.c_str(), FALSE);
    FlushPPBuffer(environment);
    SetHaltExecution(environment, FALSE);
    SetEvaluationError(environment, FALSE);
    FlushBindList(environment);
}
