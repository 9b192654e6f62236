// Plates, stiffened panels and delamination: the services other subsystems use.
#pragma once

#include "gui/app.h"

#include <cstdint>

#include "store/store.h"

#include <cstddef>
#include <string>
#include <vector>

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

// Recomputes the load-kind mask VRTL_Type of the given plate load from its
// variables: 1 point-load rows (VRTL_aP), 2 and 4 a line load along x or y with
// an end value set and not 0, 8 a corner pressure set and not 0, 16 patch rows
// (VRTL_patch_P), and 32 / 256 / 64 / 128 as soon as one edge normal load,
// bending moment, shear load or twisting moment is set (0 counts). A null item
// or one that is not a plate load changes nothing.
void UpdatePlateLoadKinds(Handle plateLoad);

// Moves the plate load's single point load (VRTL_P at VRTL_xp, VRTL_yp) into
// row 0 of its point-load table VRTL_aP, VRTL_axp, VRTL_ayp when the table is
// empty, 0 < P < undefined and both positions lie in 0..1; the single values
// then become undefined. VRTL_PSum becomes the sum of the table in any case.
// Returns 1 when a load was moved, else 0 (also for a null item or one that is
// not a plate load, which changes nothing).
int ConvertPlatePointLoadToTable(Handle plateLoad);

// The stiffener positions across a plate of width b whose first stiffener lies
// at b_el from y = 0, the last at b_er from y = b, the others every b_s in
// between. With l = b - b_el - b_er and t = 1e-7 b: |l| <= t gives the one
// position b_el; l < -t none; otherwise b_el and b - b_er, then b_el + k b_s
// (k = 1, 2, ...) while below b - b_er - t (none of these when b_s <= 0).
// Writes them into positions (room for the count) unless it is null, and
// returns their count.
int LayOutStiffenerPositions(double* positions, double b, double b_el, double b_er, double b_s);

// Widens an old four-row panel boundary condition: when its VRBC_Condition
// table has exactly 4 rows, rows 4 to 7 become 0 and rows 4 to 7 of
// VRBC_BoundID 9, 10, 11, 12; other tables stay. Nothing for a null item or one
// that is not a boundary condition.
void ExpandPanelBcEdgeTables(Handle boundaryCondition);

// ---------------------------------------------------------------------------
// Derived values of a panel (IT_CPLATE) (panelmodel.cpp). Each does nothing
// for a null item or one that is not a panel; undefined inputs give
// undefined (DBL_MAX) results. Call them in this order: each uses what the
// ones before it derived.
// ---------------------------------------------------------------------------

// Completes the width VRCT_b, radius VRCT_r and opening angle VRCT_theta
// (degrees) from the two of VRCT_b_i, VRCT_r_i, VRCT_theta_i that are given
// (w = 2 pi r theta / 360). A flat panel (VRCT_FlatPlate) is a curved one of
// radius 1000 b and angle 360 / (2000 pi) degrees. What cannot be completed
// stays undefined.
void CompletePanelArcDimensions(Handle panel);

// Every row of VRCT_XStiffTheta_i with an angle and no arc length (or an arc
// length in VRCT_XStiffB_i and no angle) gets both in VRCT_XStiffTheta and
// VRCT_XStiffB, converted on the radius VRCT_r. Rows with both or neither
// are left as they are.
void ConvertStiffenerPositions(Handle panel);

// The radius VRCT_r_fea of the FE reference surface: VRCT_r (1000 VRCT_b for
// a flat panel) moved to the laminate's mid-plane (+ h/2 when VRCT_RefPlane
// is 0, - h/2 when it is 2) and, with VRCT_RefPlane2 1 and a hat stiffener
// (the last one of the X, then Y tables), to the interface with that hat: a
// bonded hat's side of the laminate (flag row 1: - h/2, else + h/2), an
// integral hat's first (flag 1) or last VRCS_n_hat layers.
void ComputePanelReferencePlanes(Handle panel);

// The mass VRCT_m: the laminate's VRL_m_A times VRCT_a times the width (for
// a curved panel the arc at the laminate's mid-plane), plus every stiffener's
// StiffenerMassPerLength over a (X stiffeners) or that width (Y stiffeners).
// Undefined when the laminate, its areal mass or any stiffener's mass is.
void ComputePanelMass(Handle panel);

// The mass of one stiffener of the cross-section and the length on the
// panel: its flanges, webs and feet (types T, I, C, Z, bonded hat) times the
// areal masses of the part laminates VRCS_lm1 .. VRCS_lm4 (an empty name adds
// nothing), an integral hat with the panel laminate's first (flag) or last
// VRCS_n_hat layers; other types their section mass per length VRCS_mL.
// DBL_MAX when a value it needs is undefined, a part laminate is missing, or
// the items are not a cross-section and a panel.
double StiffenerMassPerLength(Handle section, Handle panel, bool flag, double length);

// Sum of thickness x ply density over the laminate's layers first .. last
// (indices from 0, clipped to the layers; 0 when first > last); DBL_MAX when a
// density or thickness of them is undefined.
double LaminateLayersMassPerArea(Handle laminate, int first, int last);

// Sum of the thicknesses of the laminate's layers first .. last (as above).
double SumLayerThickness(Handle laminate, int first, int last);

// Complete the geometry of a bonded (VRCS_Type 10) or integral (11) hat
// stiffener cross section.
// provisional: these come with the cross-section analyses; they change nothing
// yet.
void ComputeHatBondedGeometry(Handle crossSection);
void ComputeHatIntegralGeometry(Handle crossSection);

// The evaluator of the plate FE result variables of IT_PFEARES. Outside batch
// mode it does nothing while an analysis runs. The plate analysis is the one
// of the run kind in AnalysisRunState (3 load response, 4 failure, 5
// buckling, 6 in-plane failure, 7 natural frequencies; another kind does
// nothing). When the case's first IT_PFEARES was made by that analysis of the
// current plate, laminate and plate load, unchanged since, it becomes current
// and nothing runs. Otherwise the case's plate results are deleted,
// VRG_LamAngle becomes 0, the plate's laminate current, and the analysis runs
// (RunAnalysisWithProgress) into a new current IT_PFEARES; a run that fails
// or is stopped leaves none. A failure run of a metal sandwich plate whose
// stored local-load settings are refused (CheckStoredMetalSwLoadSettings)
// does not run and leaves no result.
void EvalPlateExtremes();

// The evaluator of the plate and stiffener point results (IT_PFEARESXY,
// IT_PFEARBEAM): after a cancelled run (unless in batch mode only) it does
// nothing. It makes the current case's first IT_PFEARES current, then the
// point among its children whose VRT_x and VRT_y match VRG_ntc_phi and
// VRG_ntc_n, and the stiffener point whose VRTB_x and VRTB_y match
// VRG_ntc_phi and VRG_pstiff_Y (undefined coordinates count as 0), each
// within CompareWithTolerance of 1e-7 times the plate's VRT_a; the current
// point is tried first. A point without a match keeps the current item.
void EvalPlatePointResults();

// Runs the panel FE analysis that FeAnalysisFlags (elmer/elmer.h) chooses on the
// current panel, panel load and boundary condition, synchronously; the results
// go into a new FE import item that is current afterwards.
// provisional: the panel FE analyses are not built; it reports "Panel FE
// analysis is not available in this version." to the batch log and creates
// nothing.
void RunPanelElmerAnalysis();

// Builds the current panel's FE model without solving, as a new FE import item
// named "ELMER_POST"; returns it, or null when none was made.
// provisional: the FE model generation is not built; it reports "FE model
// generation is not available in this version." and returns null.
Handle CreatePanelFeModel();

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// provisional: the plate, panel and delamination editors are not built yet;
// each name stands for CommandNotAvailableDlgProc, which says at message 4
// that the dialog is not available in this version and closes it.
inline constexpr DialogProc HandlePlateDlg = CommandNotAvailableDlgProc;
inline constexpr DialogProc HandlePlateLoadDlg = CommandNotAvailableDlgProc;
inline constexpr DialogProc HandleCurvedPlateDlg = CommandNotAvailableDlgProc;
inline constexpr DialogProc HandlePanelBcDlg = CommandNotAvailableDlgProc;
inline constexpr DialogProc HandleDelaminationDlg = CommandNotAvailableDlgProc;
// provisional: the plate data of a design specification (PLATEDLG with value
// 18) are not edited yet; the design tool dialog does not offer the plate
// target, so its Dimensions button stays hidden.
inline constexpr DialogProc DesignPlateDlgProc = CommandNotAvailableDlgProc;

// 1 when the current panel load has no patch loads; 0 after its message
// otherwise.
// provisional: the panel loads are not built yet; says "Panel analysis is not
// available in this version." and gives 0.
int CheckPanelLoadNoPatch();

// ---------------------------------------------------------------------------
// The stiffener lay-out of a panel (stiffenerlayout.cpp). Positions are those
// the panel's derived values hold: VRCT_XStiffB across the panel for the X
// stiffeners, VRCT_YStiffA along it for the Y stiffeners. Dimensions that are
// undefined count as 0; t_k is the thickness VRL_h of the section's part
// laminate VRCS_lm<k> (0 when it has no name).
// ---------------------------------------------------------------------------

// Checks, in this order, that no X and Y stiffener have flanges on one
// z-level (within 1e-6 m), that no two stiffeners of a direction overlap
// (neighbours by position, whatever the table order; touching passes), that
// every footprint lies within the panel (1e-8 m), and that no integral hat
// takes more layers than the panel laminate has. Returns 1 when all pass;
// else shows the first failure's message with AppMessage and the given parent
// (the batch log in a windowless run) and returns 0. Nothing in the panel
// changes; 0 without message for a null item or one that is not a panel.
int CheckPanelStiffenerLayout(Handle panel, void* parent);

// The interval [lo, hi] a stiffener of the cross-section at the position p
// covers on the skin: T and I sections max(ao, ai) centred, C from p to
// p + max(ao, ai), Z from p - ai to p + ao, a bonded hat w_b / 2 + w_L each
// side (its foot width without lands), an integral hat its foot width; other
// types the point p.
void ComputeStiffenerFootprint(Handle section, Handle panel, int flags, double p, double& lo, double& hi);

// Appends the z-levels of the stiffener's flanges to `levels`: 0 for a foot on
// the skin, the top flange's level with the sign of the stiffener's side (+
// when flag bit 1 is set).
void CollectStiffenerFlangeLevels(Handle section, Handle panel, int flags, std::vector<double>& levels);

// The mid-plane level of a hat's top flange: VRCS_h_tot - t3/2, plus half the
// panel laminate's thickness when the panel's VRCT_RefPlane2 is 0; of an I, C
// or Z section's top flange: VRCS_bo - t3/2.
double ComputeHatTopZ(Handle section, Handle panel);
double ComputeFlangeTopZ(Handle section, Handle panel);

// The width of a hat's foot on the skin without lands: (t1 + t4) / cos(phi) +
// w_b for a bonded hat, (t4 + T) / cos(phi) + w_b for an integral one, with
// phi = atan2((w_b - w_t) / 2, top level) and T the thickness of the panel
// laminate's last (flag bit 0 set) or first VRCS_n_hat layers.
double BondedHatFootWidth(Handle section, Handle panel);
double IntegralHatFootWidth(Handle section, Handle panel, int flags);

// ---------------------------------------------------------------------------
// Services of the panel analyses (panelsummary.cpp)
// ---------------------------------------------------------------------------

// The summary a panel analysis dialog shows in its label 100: for mode 0 or 3
// the options summary (FormatAnalysisOptionsText of that mode) and a line
// feed, for mode 2 "FoS^v = %g; SF_g = %g;" and two line feeds, for any other
// mode two line feeds; then "Mesh: elem. on long side=%.0f;Aspect ratio=%.1f"
// of the mesh settings, and for modes 5 and 6 ";Substeps=%d".
std::string PanelAnalysisSummaryText(int mode);

// Sets the dialog's label 100 to PanelAnalysisSummaryText(mode).
void UpdatePanelAnalysisSummary(kvDialog* dialog, int mode);

// Makes the cross-section (null: the current one) the current cross-section
// and computes its properties. Returns 1, or 0 (nothing changed) when there is
// none or the item is not a cross-section.
int EnsureCrossSectionProperties(Handle section);

// ---------------------------------------------------------------------------
// A panel load on a panel's FE work model (panelloads.cpp). The loads'
// relative positions become panel coordinates with dims = {a, b}; a value
// counts as given up to 0.98 x DBL_MAX.
// ---------------------------------------------------------------------------

struct FeWorkModel;

// With the model's IT_PLATELOAD load item: records its point loads, line and
// edge loads, whole-panel pressure and patches (in this order) with the model's
// dimA and dimB and stores their counts in pointLoadCount, lineLoadCount,
// pressureLoadCount and patchLoadCount. Returns 1; 0 when some but not all
// corner pressures are given (the pressure is not recorded and `report`, when
// not null, names each missing corner): the caller must not run then. Without
// a panel load it changes nothing and returns 1.
int ApplyPanelLoadsToModel(FeWorkModel& model, std::string* report);

// One point-load record per row of VRTL_aP (one undefined record when only
// VRTL_P is given, none and no tables when neither is): magnitude in pointFz
// (0 becomes 1e-10), position times a and b with relative 0 and 1 moved to
// 1e-10 and 0.9999999999. Returns the number of records.
int ApplyPanelPointLoads(FeWorkModel& model, const double dims[2]);

// One line-load record per given component: qx and qy when both their end
// values are given (on the edge when at relative 0 or 1), then each edge
// component whose A value is set, in the order n, n_xy, m, m_xy over the
// edges 1 to 4; the tables are made anew (room for 64 when none). Returns the
// number of records.
int ApplyPanelEdgeAndLineLoads(FeWorkModel& model, const double dims[2]);

// The whole-panel pressure record 0 (bilinear between the corner pressures,
// corners (0, 0), (a, 0), (a, b), (0, b)) when all four corner pressures are
// given: returns 1. Otherwise 0, nothing recorded, and when some are given a
// line naming each missing corner is appended to `report` (when not null).
int ApplyPanelCornerPressures(FeWorkModel& model, const double dims[2], std::string* report);

// One uniform pressure record per row of VRTL_patch_P, from record
// firstRecord on (after the whole-panel pressure, which the distribution
// reads alone): the patch's pressure at its four corners around its centre.
// Returns the number of patches.
int ApplyPanelPatchLoad(FeWorkModel& model, const double dims[2], int firstRecord);

// Writes the nodes (gridX[i], gridY[j], 0) of the tensor grid at index
// i x gridCountY + j (i outer), making the node tables when missing. Returns
// the number of nodes written.
int GenerateTensorGridNodes(FeWorkModel& model);

// ---------------------------------------------------------------------------
// Stiffener lay-out dialogs (opened by the cross-section editor)
// ---------------------------------------------------------------------------

// The lay-out dialogs of the stiffener cross-sections: PLATESTIFFENERLAYOUTDLG
// (T-, I-, C- and Z-stiffeners; user value the current cross-section, edited
// in place), STHATBONDEDDLG and STHATINTEGRALDLG (hat stiffeners, edited on a
// copy that becomes the current cross-section on OK); 111 when accepted.
// provisional: the stiffener lay-out editors are not built yet; each name
// stands for StiffenerLayoutNotBuiltDlgProc, which says at message 4 that the
// lay-out of stiffener cross sections is not available in this version and
// ends the dialog with 112, leaving the cross-section unchanged.
int StiffenerLayoutNotBuiltDlgProc(kvDialog* dialog, int code, intptr_t value);
inline constexpr DialogProc HandleStiffenerLayoutDlg = StiffenerLayoutNotBuiltDlgProc;
inline constexpr DialogProc HandleHatBondedDlg = StiffenerLayoutNotBuiltDlgProc;
inline constexpr DialogProc HandleHatIntegralDlg = StiffenerLayoutNotBuiltDlgProc;
