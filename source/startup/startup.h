// Start-up: the run mode of the process and the few start-up facts that other
// folders read (where the program runs from, the batch file being run).
//
// This is the public header of source/startup: it declares what other folders
// may call.
#pragma once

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
