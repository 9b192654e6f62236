// What the files of source/elmer share among themselves only.
#pragma once

#include <string>

// Writes the start file ELMERSOLVER_STARTINFO of the current run directory:
// the line `inputFile`, then the line "1". Without a run directory, or when
// the file cannot be created, nothing is written (the solver run then fails
// and says so).
void WriteElmerStartFile(const char* inputFile);

// Leaves `text` in ElmerRunFailureText and, on the GUI thread, shows it.
void ReportRunFailure(const char* text);

// Reports "Could not write the solver file <path>" as ReportRunFailure does
// and returns 0: the writers' answer when a file cannot be created or written.
int ReportElmerFileFailure(const std::string& path);
