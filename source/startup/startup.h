// Start-up: the program entry's record of where the program runs from.
#pragma once

#include <string>

// The folder of the executable (no trailing separator) and the executable's
// file name; the program entry fills them before initialisation, and readers of
// the run-time data beside the program build their paths from them.
extern std::string ApplicationFolder;
extern std::string ExecutableName;

// Fills ApplicationFolder and ExecutableName from the running executable (or,
// when it cannot be found, from argv0).
void RecordApplicationPaths(const char* argv0);
