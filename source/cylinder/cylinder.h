// Cylindrical shells and pressure vessels: shell objects and analyses, shell
// meshes, and the pressure vessel FE import and analysis.
//
// This is the public header of source/cylinder: it declares what other folders
// may call.
#pragma once

#include "gui/app.h"

#include <cstdint>

#include "store/store.h"

// ---------------------------------------------------------------------------
// Values of shells derived after reading (cylinderupdate.cpp)
// ---------------------------------------------------------------------------

// Computes the cylinder's mass VRSH_m (segments times the laminates' areal
// mass plus the axial and ring stiffeners) and returns it; the undefined value
// when a part is undefined.
// provisional: the mass needs the segment geometry and the stiffener sections
// of the shell analyses, which are not built yet; it returns the stored
// VRSH_m and changes nothing (DBL_MAX for a null item or another type).
double CalcCylinderMass(Handle cylinder);

// Sets each shell's VRSH_Type of the current case from its stiffener tables.
// provisional: the stiffener kinds come with the shell objects; until then the
// stored VRSH_Type stays as read.
void SetCylinderStiffenerKinds();

// ---------------------------------------------------------------------------
// Cylinder FE runs and models, the pressure vessel analysis (cylinderfe.cpp)
// ---------------------------------------------------------------------------

// Runs the cylindrical-shell analysis that FeAnalysisFlags (elmer/elmer.h)
// chooses on the current cylinder, boundary condition and load, synchronously;
// the results go into a new FE import item that is current afterwards
// ("ELMER_POST" for an eigenvalue run).
// provisional: the cylinder FE analyses are not built; it reports "Cylinder FE
// analysis is not available in this version." to the batch log and creates
// nothing.
void RunCylinderAnalysis();

// Builds the current cylinder's FE model without solving, as a new FE import
// item named "ELMER_POST"; returns it, or null when none was made.
// provisional: reports "FE model generation is not available in this
// version." and returns null.
Handle CreateCylinderFeModel();

// Runs the pressure-vessel analysis on the model in the folder; returns the FE
// import item that holds the results, or null.
// provisional: reports "Pressure vessel analysis is not available in this
// version." and returns null.
Handle RunPressureVesselAnalysis(const char* folder);

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// provisional: the cylindrical shell editors are not built yet; each name
// stands for CommandNotAvailableDlgProc, which says at message 4 that the
// dialog is not available in this version and closes it.
inline constexpr DialogProc CylShellDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc CylBcondDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc CylLoadDlgProc = CommandNotAvailableDlgProc;
