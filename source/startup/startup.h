// Start-up: the run mode of the process and the few start-up facts that other
// folders read (where the program runs from, the batch file being run).
//
// This is the public header of source/startup: it declares what other folders
// may call.
#pragma once

#include <array>
#include <optional>
#include <string>

// The bits of RunMode. Both the windowed and the batch bit are set while a
// batch file started from the main window runs.
enum RunModeBit : int {
    RUN_WINDOWED = 1, // the main window (the default, also -w)
    RUN_BATCH = 2,    // a batch file without a window (-b)
    RUN_SERVICE = 4,  // the event loop without a window (-s)
    RUN_IMPORT = 8,   // an FE result import (-od, -odb)
};

// The run-mode bits of this process: 0 until the command line is parsed; the
// batch runner adds RUN_BATCH while a batch file runs and restores the previous
// bits afterwards. Written on the GUI thread before any worker runs. A value of
// exactly RUN_BATCH is a pure batch run, in which the solvers ignore the cancel
// flag and nothing shows progress.
extern int RunMode;

// The folder of the executable (no trailing '/') and the executable's file
// name; the program entry fills them before initialisation, and readers of the
// run-time data beside the program build their paths from them.
extern std::string ApplicationFolder;
extern std::string ExecutableName;

// Fills ApplicationFolder and ExecutableName from the running executable (or,
// when it cannot be found, from argv0).
void RecordApplicationPaths(const char* argv0);

// The file name (without folder) of the batch file named on the command line or
// being run; empty when none.
extern std::string BatchFileName;

// ---------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------

// The batch variables $0 to $9, set by the option -p; nothing means undefined.
extern std::array<std::optional<std::string>, 10> BatchVariables;

// The absolute folder of the batch or import file named with -b, -od or -odb
// (the launch folder for a bare file name); empty when none was named.
extern std::string BatchFolder;

// The case file to open in the main window when the whole command line names
// an existing case file; empty otherwise.
extern std::string StartCasePath;

// Joins the program's arguments after the program name into one command line:
// each argument unchanged, separated by one blank, an argument holding a blank
// enclosed in double quotes. No arguments give nothing.
std::optional<std::string> JoinArguments(int argc, const char* const* argv);

// Parses the command line (nothing: no arguments) and returns the run-mode
// bits; sets BatchVariables, BatchFileName, BatchFolder, StartCasePath and the
// path resource "WorkBatchPath" (which starts as the launch folder), starting
// from empty values. A line that, without one pair of enclosing quotes, names
// an existing file ending in "kdf" (any case) becomes StartCasePath and gives
// RUN_WINDOWED. Otherwise the line is cut into batch tokens ($-substitution
// included, so a value set by -p serves later tokens) and the options, known by
// their second character, are served in order; other tokens are skipped:
// - -b <file>: a batch file (RUN_BATCH, no window unless -w);
// - -p <values>: the next ten tokens, whatever they are, become $0 to $9
//   (fewer at the end of the line leave the rest as they are);
// - -s <path>: service mode (RUN_SERVICE), clearing what earlier options set
//   for the window, batch and import; without a path it prints
//   "Service mode requires path parameter" on stdout and changes nothing;
// - -w: the main window (RUN_WINDOWED);
// - exactly -od <file> or -odb <file>: an import (RUN_IMPORT), with or without
//   the window.
// A later option overrides what an earlier one set; a file option without its
// file changes nothing. The file of -b, -od and -odb gives BatchFileName and
// BatchFolder (and "WorkBatchPath"); a relative folder is made absolute
// against "LaunchPath".
int ParseCommandLine(const char* commandLine);

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

// Sends the App layer's batch-log lines and the output of the rule engine and
// the Python interpreter to the batch log, and makes the path resources
// "ClipsPath" and "PythonPath" the folders of the rule engine and the
// interpreter. RunApplication does it first.
void ConnectOutputRoutes();

// The run: connects the output routes, sets the environment variable
// KORVAN_HOME to the application folder (the installation's korvanrc names the
// program's own folders through it), reads the settings, initialises the
// program, serves the run modes in the order batch, service, import, windowed
// and shuts down (after a failed initialisation too, releasing what was built;
// a batch run then closes its log with an error and "Interrupted batch file").
// Returns 0 when the settings cannot be read, InitApplication's
// non-zero code when initialisation fails, else the status of the last mode
// served (the batch result or the event loop's exit value). Sets RunFailed.
int RunApplication();

// 1 after a run with the batch bit whose start-up failed or whose batch file did
// not run to its end; 0 otherwise. The process ends with it as its exit code.
extern int RunFailed;

// Initialises the rule engine, the Python interpreter, the text table, the
// store, the help topics, the rule files and the option defaults, in this
// order. Returns 0 on success, else non-zero after the failing part's message:
// the rule engine or interpreter cannot start, the store cannot be built, the
// help topic file or the general rule files cannot be read.
int InitApplication();

// With the Console setting on, prints "Korvan console" on stdout.
void SetUpConsole();

// Releases what the run built: the macro data, the rule engine's facts after a
// windowed run, the interpreter, the option defaults, the store, the text
// table and the batch log.
void ShutDownApplication();
