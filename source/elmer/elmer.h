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

// The kind of the next panel or cylinder FE run, a bit set: 1 cylinder load
// response, 2 natural frequencies, 4 buckling, 8 nonlinear, 0x80 load response
// results, 0x100 failure results, 0x1000/0x2000/0x4000 coarse, medium and fine
// mesh. The structure runners set it before they prepare a run.
extern int FeAnalysisFlags;

// Prepares the Elmer run folder for the run FeAnalysisFlags describes. Returns
// 1 when the folder is ready, 0 when it is not.
// provisional: the Elmer coupling is not built yet; reports "Elmer run folder
// not available in this version" and prepares nothing.
int PrepareElmerRunDirectory();
