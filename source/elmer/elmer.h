// FE model generation and the coupling to the Elmer solver: what the rest of
// the program calls of it.
//
// This is the public header of source/elmer.
#pragma once

// At the end of the program: deletes the solver run files and the temporary
// folders recorded in TempDirList (gui/app.h) during the run, and empties the
// list. A folder that cannot be deleted is left as it is.
// provisional: the Elmer run files (mesh, templates, solver input, side files
// and output in the Elmer data folder) and the in-house solver files are
// deleted here once the solvers write them; today only the recorded temporary
// folders are removed.
void DeleteSolverRunFiles();
