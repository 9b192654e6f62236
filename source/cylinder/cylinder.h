// Cylindrical shells and pressure vessels: shell objects and analyses, shell
// meshes, and the pressure vessel FE import and analysis.
//
// This is the public header of source/cylinder: it declares what other folders
// may call.
#pragma once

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
// Cylinder and pressure-vessel analyses (cylinderruns.cpp)
// ---------------------------------------------------------------------------

// Runs the analysis of the current cylinder, load and boundary condition as
// FeAnalysisFlags says. Returns 1 when results were imported, else 0.
// provisional: the cylinder FE analyses are not built yet; reports "Cylinder
// analysis not available in this version" and creates nothing.
int RunCylinderAnalysis();

// Runs the pressure-vessel analysis of the model folder. Returns 1 when
// results were imported, else 0.
// provisional: reports "Pressure vessel analysis not available in this
// version" and creates nothing.
int RunPressureVesselAnalysis(const char* folder);
