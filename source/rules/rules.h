// The rule engine: the one CLIPS environment of the process, the routing of its
// output, rule files loaded from the rule-file folders, batches of engine
// commands, and the registration of the program's rule functions.
//
// This is the public header of source/rules; it never exposes the engine's own
// headers. Everything here runs on the GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program version text: rule files, case files, the batch log and result
// pages carry it, and the version line of variable.clp is compared with it.
inline constexpr char ProgramVersionText[] = "2020.0.0.22";

// ---------------------------------------------------------------------------
// Connections start-up makes
// ---------------------------------------------------------------------------

// Receives one complete line of script or engine output, without its newline.
// The text is never a format. Start-up connects the sinks of the rule engine
// and of the Python interpreter to the batch log.
using ScriptOutputSink = void (*)(const char* line);

// The default sink: writes the line and a newline to stderr.
void WriteOutputLineToStderr(const char* line);

// Gathers output that arrives in pieces (a print writes its parts and its
// newline separately) and hands every complete line to a sink.
class OutputLineBuffer {
public:
    // Appends `text`; each line it completes goes to `sink` without its
    // newline, in order. A line of any length is handed on whole.
    void Append(std::string_view text, ScriptOutputSink sink);

    // Hands the unfinished line, when there is one, to `sink`.
    void Flush(ScriptOutputSink sink);

    // True when no unfinished line is held.
    bool Empty() const { return pending_.empty(); }

private:
    std::string pending_;
};

// Sends the engine's output lines (printouts, the engine's own warnings and
// error messages) to `sink`; null restores WriteOutputLineToStderr.
void SetClipsOutputSink(ScriptOutputSink sink);

// Sends the engine's error messages (a line that begins with the engine's
// error id on its error channel: a missing function, a parse error, a failed
// call) to `sink` instead of the output sink; null (the default) sends them
// with the other output. Start-up connects it to the batch log's error lines.
void SetClipsErrorSink(ScriptOutputSink sink);

// Entry `index` (0 first) of a list of folders, or nothing past the last entry.
// Start-up connects this to the path resource "ClipsPath" of the settings.
using FolderEntrySource = std::optional<std::string> (*)(int index);

// The entries of `source` from index 0 up to the first index that gives
// nothing; none for a null source.
std::vector<std::string> FolderEntries(FolderEntrySource source);

// Makes `source` the list of rule-file folders searched by LoadClipsFile,
// LoadFromClipsPath and FindClipsFile; null (the default) means no folder.
void SetClipsPathSource(FolderEntrySource source);

// ---------------------------------------------------------------------------
// The environment
// ---------------------------------------------------------------------------

// Creates the engine environment when there is none: routes its output to the
// sink and registers the program's rule functions. Returns 0 on success, also
// when the environment already exists; returns 1 when the engine cannot create
// one (nothing is created).
int CreateClipsEnvironment();

// The engine environment, or null before CreateClipsEnvironment succeeded. It
// lives until the process ends. Rule functions and the Python module use it.
void* GetClipsEnvironment();

// Removes every construct and fact from the environment (the engine's clear).
// A clear that goes through, this one or a rule file's, also forgets which
// rule files were loaded, so LoadClipsFile loads them again; a clear the
// engine refuses (constructs in use) keeps both. Does nothing without an
// environment.
void ClearClipsEnvironment();

// Resets the environment: removes the facts and instances, keeps the loaded
// constructs. Does nothing without an environment.
void ResetClipsEnvironment();

// Defines the program's rule functions in the environment, table row by table
// row; registering again replaces the earlier definitions and adds none. Called
// when the environment is created, again by start-up once the store and the
// help topics exist, and by the batch command that re-initialises the engine.
// Does nothing without an environment.
void RegisterClipsFunctions();

// The rule-engine names of the program's rule functions, in table order.
std::vector<std::string> ClipsFunctionNames();

// ---------------------------------------------------------------------------
// Rule tools (tools.cpp)
// ---------------------------------------------------------------------------

// Starts a tool written in rules whose rule files are loaded: sets the
// engine's conflict-resolution strategy to breadth (the agenda is reordered
// only when that changes the strategy), resets the engine, asserts the start
// fact (engine syntax, for instance "(tool-is fd-envelope)") and runs the
// engine until its agenda is empty. Returns the number of rules fired; -1,
// with nothing run, without an environment, when the engine refuses the
// fact (its error reaches the sink) or while the engine runs already (a
// message says so; the running rules keep their facts).
long long RunClipsTool(const char* startFact);

// ---------------------------------------------------------------------------
// Batches of engine commands and rule files
// ---------------------------------------------------------------------------

// Runs the file at `path` as a batch of engine commands; the engine's output
// reaches the sink line by line, its last unfinished line included. Returns 1
// when the file was opened and its commands executed (an engine error inside a
// command is engine output, not a failure). Returns 0 and sets `reason` (one
// line naming the file) when there is no environment or the file cannot be
// opened; nothing ran.
int RunClipsBatchFile(const char* path, std::string& reason);

// Loads the rule file `name` (a bare file name) from the first rule-file folder
// that holds it, once per name per process. Returns 1 when it loaded without
// errors; -1 when the last folder tried held the file but the engine reported
// errors ("Error loading clips file '%s'" for each such folder); 0 when no
// folder held it ("Error opening Clips file '%s'"). A later request for the
// same name returns the result of its one load again, without touching the
// folders. A name whose only ".bat" is its end runs
// as a batch of engine commands instead. Loading "variable.clp" (any case)
// first compares its version line with ProgramVersionText and warns on a
// mismatch ("Variable.clp ( %s ) not in synch. with current version: %s"); the
// load goes on. Messages go through AppMessage.
int LoadClipsFile(const char* name);

// Loads the optional rule file `name` from each rule-file folder in turn and
// returns 1 at the first load without errors, else 0. No message, no version
// check, no once-per-name rule: every call loads the file again.
int LoadFromClipsPath(const char* name);

// The rule-file half of the batch command `include`: loads the rule file
// `fileName` (LoadClipsFile), resets the engine and calls the rule function
// named by arguments[0] with arguments[1], arguments[2], ... joined into one
// text, each followed by one blank. Returns 1 when the call ran; 0 when the
// file did not load, the engine reports the call as failed (an undefined
// function; its own error reaches the sink), there is no environment or no
// function name.
int IncludeClipsFile(const std::vector<std::string>& arguments, const char* fileName);

// Loads the general rule files in their fixed order. Returns 0 after the
// message "Error initializing Clips..." naming the rule-file folders when the
// first of them, "dedu_ocl.clp", is in no folder (nothing else is loaded);
// returns 1 otherwise, whatever the later files gave.
int LoadGeneralRuleFiles();

// Reads the lines of a variable.clp and compares its version with
// ProgramVersionText: in each line holding the word "version", the first run of
// digits and points after that word is the version read. Returns 1 at the first
// version read that ProgramVersionText contains, else 0 (also for a file
// without a version line). Lines of any length are read whole.
int CheckVariableClpVersion(std::istream& file);

// The last version CheckVariableClpVersion read; empty when none was read.
const std::string& VariableClpVersionRead();

// The full path of `name` in the first rule-file folder where it opens for
// reading; empty when none holds it.
std::string FindClipsFile(const char* name);

// ---------------------------------------------------------------------------
// External failure criteria
// ---------------------------------------------------------------------------

// Loads the rule file "extffmod.clp" from the rule-file folders
// (LoadFromClipsPath) and runs its rule functions init-ffmode-ext and
// init-extended-data-ffunc, which define external failure criteria
// (def-failure-function) and extension values (add-layer-ffext); then
// InitMicromechanicsExtension. Returns 0, with nothing else loaded, when no
// folder holds a loadable "extffmod.clp" (silently, or without an
// environment); otherwise what InitMicromechanicsExtension returns. Called once,
// when the failure-criterion registry is created.
int InitExtendedFailureModes();

// ---- failure criteria called by the failure-load search (failurecall.cpp) ----

// Calls the rule function failure-criterion of the module MAIN with the code
// of failure-criterion registry entry index as its argument text (the whole
// code, however long); the rule reports the failure index through
// set-ffunc-value or set-ffunc-valffm. Nothing for an index that is not a
// registered criterion or without an environment; a missing failure-criterion
// is reported by the engine through the output sink and no index is reported.
void CallFailureCriterionRule(int index);

// ---------------------------------------------------------------------------
// Micromechanical models (micromechanics.cpp)
// ---------------------------------------------------------------------------

// Loads the rule file "extmmmod.clp" from the rule-file folders
// (LoadFromClipsPath) and runs its rule functions init-micmec-models and
// load-micromechanic-clp, which declare the rule models (define-micmec-model).
// Returns 1, or 0 when there is no environment or no folder holds a loadable
// file (silently).
int InitMicromechanicsExtension();

// Calls the micromechanical model of row `index` of the model table
// (MicMecGetModel, laminate/laminate.h): a rule model through the rule
// function micromechanics of the module MAIN, with the model's function name as
// its argument; a Python model by running "<function>()"
// (CallPythonMicromechanicsModel). Nothing is called for an index outside the
// table, another kind, or without the engine or interpreter. The engine's and
// the interpreter's own reports reach their output sinks.
void CallMicromechanicsModel(int index);

// ---------------------------------------------------------------------------
// Laminate design and sensitivity tools (designtools.cpp)
// ---------------------------------------------------------------------------
//
// Each launcher loads its tool's rule files (LoadClipsFile, so each only the
// first time in the process) and starts the tool with its start fact
// (RunClipsTool). It returns the number of rules fired, -1 when the engine did
// not run. A missing rule file gives LoadClipsFile's message and the tool runs
// with the rules that did load.

// The laminate evaluation: the 15 common design files and "ladelect.clp";
// "(laminate-design (tool plate-evaluation))" when the current design
// specification's VRDS_Target is 1, else "(laminate-design (tool
// laminate-evaluation))" (also without a design specification).
long long RunLaminateEvaluationTool();

// The ply evaluation tool: loads the 15 common laminate-design rule files and
// "ladelcct.clp" (LoadClipsFile) and starts it with the fact
// "(laminate-design (tool ply-evaluation))" (RunClipsTool). Its rules fill
// VRP_PValue, VRP_Status and VRP_SelectedCore of the evaluated plies and the
// tables of their first IT_PLYEVAL. Returns the number of rules fired, -1 when
// the engine did not run.
long long RunPlyEvaluationTool();

// The laminate creation tool: the same with "ladelcoc.clp" and
// "(laminate-design (tool laminate-creation))"; its rules mark what they
// generate with VRL_Role or VRP_Role 1.
long long RunLaminateCreationTool();

// The view of a design specification: "ladelein.clp", "viewdspc.clp" and
// "(laminate-design (tool view-desspec))".
long long RunViewDesignSpecTool();

// The simplification of a layer list: "lasimsim.clp", "lasimobj.clp",
// "lasimmod.clp", then "lasimctr.clp" loaded again at every run
// (LoadFromClipsPath), and "(laminate-design (tool simplify-layerlist))".
long long RunSimplifyLayerListTool();

// The sensitivity studies: the 4 common sensitivity files, then "lasepctr.clp"
// (ply properties) or "laseoctr.clp" (layer orientations), and the fact
// "(sensitivity (analysis 25D-behavior|fpf)(variable ply-property|
// layer-orientation))".
long long RunSensitivity25dPlyPropertyTool();
long long RunSensitivity25dOrientationTool();
long long RunSensitivityFpfPlyPropertyTool();
long long RunSensitivityFpfOrientationTool();

// ---------------------------------------------------------------------------
// Dialogs built by rules (dialogs.cpp)
// ---------------------------------------------------------------------------

class kvDialog;

// The dialog procedure of every rule-built dialog (AppRunRuleDialog): asserts
// the fact "(<name> <slot> <event> <value>)" with the dialog's registry name
// and slot, the event word "INITDLG" for message 4 and otherwise the code in
// decimal, runs the engine until its agenda is empty and retracts the fact.
// The procedure never ends the dialog itself; `close-dialog` does. Returns 0.
// GUI thread only.
int ClipsDlgProc(kvDialog* dialog, int code, intptr_t value);

// Loads "ply-ext-dialog.clp" (LoadClipsFile, so only the first time) and calls
// its rule function OpenPlyExtDialog without arguments. Returns 0 when the
// call ran, non-zero when the function is not defined, the call failed or
// there is no environment.
int OpenPlyExtensionDialog();
