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

// ---------------------------------------------------------------------------
// Structure FE runs (feruns.cpp)
// ---------------------------------------------------------------------------

// The kind of the next panel or cylinder FE run, read by the drivers and the
// solver input writers: 0x81 load response, 0x101 failure, 0x2 natural
// frequency, 0x84 buckling, 0x88 nonlinear load response, 0x108 nonlinear
// failure, 0x1004 an eigenvalue run whose mode shape becomes an imperfection,
// 0x8 the nonlinear load response run after it.
extern int FeAnalysisFlags;
// The buckling mode the cylinder nonlinear runs take as imperfection shape.
extern int FeImperfectionMode;

// Prepares the Elmer run directory for one solver run (folder, sub-folders,
// start file, templates).
// provisional: the Elmer coupling is not built; it reports "Elmer FE analysis
// is not available in this version." to the batch log and prepares nothing.
void PrepareElmerRunDirectory();

// The services through which the rule functions and the Python module run an
// FE analysis on the current objects once they have set FeAnalysisFlags (or
// the plate switches): for a panel or cylinder run, prepare the run
// directory, run the panel or the cylinder analysis and compute the result
// extremes; the plate run evaluates its extremes (creating and running its
// result when missing); the panel run first checks its load; the pressure
// vessel runs on a model folder and answers its result item.
struct FeRunDriver {
    void (*prepareRunDirectory)();
    void (*runPanelAnalysis)();
    void (*runCylinderAnalysis)();
    void (*computeResultExtremes)();
    void (*evalPlateExtremes)();
    int (*checkPanelLoadNoPatch)();
    struct Item* (*runPressureVesselAnalysis)(const char* folder);
};

// The driver in use: the program's own services unless another was installed.
const FeRunDriver& FeDriver();

// Installs `driver` (kept by pointer; it must outlive its use); null installs
// the program's own services again. Tests install recording fakes.
void SetFeRunDriver(const FeRunDriver* driver);

// Finds, for the current FE import item, the minimum and maximum of every
// result quantity over the shell elements and where they occur.
// provisional: the FE results are not read yet; it changes nothing.
void ComputeFeResultExtremes();

// The kind of FE result the 3D viewer shows or the next run produces, in the
// numbering of VRIM_ResultType (1 to 6 cylinder analyses, 8 to 13 panel
// analyses), 7 for a cylinder preview and 14 for a panel preview.
extern int FeResultKind;
