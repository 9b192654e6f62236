// Plates, stiffened panels and delamination: the services other subsystems use.
#pragma once

#include "store/store.h"

#include <cstddef>

// Writes "Stiffener for plate %s" with the plate's VRT_Name into the buffer of
// size bytes (cut to fit); "(untitled)" stands for the name of a null plate or
// of a plate without name.
void MakeStiffenerName(Handle plate, char* buffer, size_t size);

// Recomputes the mass VRT_m and the mass per area VRT_m_A of a plate: with a, b
// its VRT_a and VRT_b, n its VRT_n_s stiffeners, m_L the mass per length
// VRCS_mL of the cross-section that VRT_Stiffener names (0 without one) and
// m_A the VRL_m_A of the laminate that VRT_Lam names (both looked for in the
// plate's case), VRT_m = m_A a b + n m_L a and VRT_m_A = VRT_m / (a b)
// (undefined for a b = 0). When a or b is undefined nothing changes; when the
// laminate is missing or a value the sum needs is undefined, both become
// undefined. An undefined m_L or m_A of a section or laminate of the current
// case is computed first (the section analysis, the laminate's layer stack);
// the current cross-section and laminate stay as they were. A null item or one
// that is not a plate does nothing.
void ComputeStiffenedPlateMass(Handle plate);

// ---------------------------------------------------------------------------
// Values of plates, panels, their loads and boundary conditions and of hat
// stiffeners derived after a case was read (panelupdate.cpp)
// ---------------------------------------------------------------------------

// Converts the old plate objects of the current case to panel and panel
// boundary-condition objects (with a notice); 1 when something was converted.
// provisional: the conversion comes with the panel objects; until then it
// converts nothing and returns 0, so old plates stay as they were read.
int ConvertPlatesToPanels();

// Recomputes a plate load's totals.
// provisional: comes with the plate loads; changes nothing yet.
void UpdatePlateLoadTotals(Handle plateLoad);

// Moves a plate load's single point load into its point-load table.
// provisional: comes with the plate loads; changes nothing yet.
void ConvertPlatePointLoadToTable(Handle plateLoad);

// Widens an old four-row panel boundary condition: when its VRBC_Condition
// table has exactly 4 rows, rows 4 to 7 become 0 and rows 4 to 7 of
// VRBC_BoundID 9, 10, 11, 12; other tables stay. Nothing for a null item or one
// that is not a boundary condition.
void ExpandPanelBcEdgeTables(Handle boundaryCondition);

// Complete a curved panel's width, opening angle and radius, convert its
// stiffener positions between arc length and angle, set its reference planes
// and FE radius, and compute its mass VRCT_m.
// provisional: these come with the panel analyses; they change nothing yet, so
// the derived values stay as they are.
void CompletePanelArcDimensions(Handle panel);
void ConvertStiffenerPositions(Handle panel);
void ComputePanelReferencePlanes(Handle panel);
void ComputePanelMass(Handle panel);

// Complete the geometry of a bonded (VRCS_Type 10) or integral (11) hat
// stiffener cross section.
// provisional: these come with the cross-section analyses; they change nothing
// yet.
void ComputeHatBondedGeometry(Handle crossSection);
void ComputeHatIntegralGeometry(Handle crossSection);

// ---------------------------------------------------------------------------
// Plate and panel analyses run on the current objects (structureruns.cpp)
// ---------------------------------------------------------------------------

// The plate result extremes: when the current plate has no FE result item
// yet, one is created and the analysis of the current run kind runs. Returns
// 1 when the extremes are there, 0 when they are not.
// provisional: the plate FE analysis is not built yet; reports "Plate analysis
// not available in this version" and creates nothing.
int EvalPlateExtremes();

// 1 when the current panel load has no patch loads; 0 after its message
// otherwise.
// provisional: the panel loads are not built yet; reports "Panel analysis not
// available in this version" and gives 0.
int CheckPanelLoadNoPatch();

// Runs the Elmer analysis of the current panel, load and boundary condition
// as FeAnalysisFlags says. Returns 1 when results were imported, else 0.
// provisional: reports "Panel analysis not available in this version" and
// creates nothing.
int RunPanelElmerAnalysis();
