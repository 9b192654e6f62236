// Start-up: the run-mode bits and the few start-up facts that other folders
// read (the program folder, the batch file being run).
#pragma once

#include <string>

// The bits of RunMode. Both the windowed and the batch bit are set while a
// batch file started from the main window runs.
enum RunModeBit : int {
    RUN_WINDOWED = 1,
    RUN_BATCH = 2,
    RUN_SERVICE = 4,
    RUN_IMPORT = 8,
};

// The run-mode bits of this process: 0 until the command line is parsed; the
// batch runner adds RUN_BATCH while a batch file runs and restores the previous
// bits afterwards.
extern int RunMode;

// The folder that holds the program's executable, without a trailing '/';
// empty until start-up records it. The installation's settings file and the
// Data folder are found there.
extern std::string ProgramFolder;

// The file name (without folder) of the batch file named on the command line or
// being run; empty when none.
extern std::string BatchFileName;
