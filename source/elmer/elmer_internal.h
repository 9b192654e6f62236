// What the files of source/elmer share among themselves only.
#pragma once

// Writes the start file ELMERSOLVER_STARTINFO of the current run directory:
// the line `inputFile`, then the line "1". Without a run directory, or when
// the file cannot be created, nothing is written (the solver run then fails
// and says so).
void WriteElmerStartFile(const char* inputFile);
