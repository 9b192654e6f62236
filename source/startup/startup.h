// Start-up: the run mode of the process.
//
// This is the public header of source/startup: it declares what other folders
// may call.
#pragma once

// The run-mode bits of the process, parsed from the command line at start-up.
enum RunModeBit : int {
    RM_WINDOWED = 1, // the main window (the default, also -w)
    RM_BATCH = 2,    // a batch file without a window (-b)
    RM_SERVICE = 4,  // the event loop without a window (-s)
    RM_IMPORT = 8,   // an FE result import (-od, -odb)
};

// The run-mode bit set of the process. Windowed until the command line has been
// read; written once at start-up before any worker thread runs, read from any
// thread afterwards. A value of exactly RM_BATCH is a pure batch run, in which
// the solvers ignore the cancel flag and nothing shows progress.
extern int RunMode;
