// Notched laminate, moisture diffusion and metal sandwich analyses.
//
// This is the public header of source/special: it declares what other folders
// may call.
#pragma once

#include "gui/app.h"

#include <array>
#include <cstdint>

#include "store/store.h"

// ---- metal sandwich load response (metalsandwich.cpp) ----
//
// The metal-sandwich results of a laminate load response are IT_MSWRES
// children of the case, keyed by the laminate (VRMS_hLam), the loading
// (VRMS_hLoading), the load type (VRMS_loadtype) and the laminate angle
// (VRMS_Ltheta, compared exactly).

// The first metal-sandwich result of the current case with the four keys, or
// a new one with them appended to the case (current on return). Null without
// a current case or when the item cannot be made.
Handle FindOrCreateMetalSandwichResult(Handle laminate, Handle loading, int loadType, double angle);

// The metal-sandwich stresses of the current laminate under the current
// loading for the load type (0 variable, 12 constant part), in the result item
// of the laminate, loading, load type and VRG_LamAngle of the options item (0
// without one): the web axial stresses (E_w times the laminate strain at the
// web's top, middle and bottom), their bending parts, the web shear (the core
// layer's shear less the filling's share, over the web fraction), the outer
// face stresses and, with a filling ply, the filling's equivalent stresses.
// Returns 1; 0, writing nothing, when the laminate, loading, its layer results
// or its load response are missing or the sandwich cannot be described.
int ComputeMetalSandwichLoadResponse(int loadType);

// The result items of load types 0, 12 and 24 of the current laminate and
// loading at VRG_LamAngle (created when missing); the type-24 item gets the
// sums of the type-0 and type-12 web, bending and filling stresses (an
// undefined value counts as 0; undefined when both are). Returns the type-24
// item; null without a current laminate or loading, or when an item cannot
// be made.
Handle GetMetalSandwichLoadResult();

// ---- metal sandwich core ply (metalcore.cpp) ----

// Core kinds of a metal sandwich (VRL_MS_CoreType).
enum MetalSandwichCoreType : int { MSCT_I = 0, MSCT_O = 1, MSCT_V = 2, MSCT_C = 3, MSCT_Z = 4 };

// Creates in the current case the core ply of the metal sandwich laminate:
// "Metal core %s" with the laminate's VRL_Name, physical type 6, mechanical
// type 4, thickness VRL_MS_h_c, its default environment and strength sets and
// two strength records (first failure VRS_Type 1, then final failure 0),
// appended to the case and made current, and records its name in the laminate's
// VRL_MS_core. The laminate is current again afterwards. Returns the ply;
// null, after "Ply named '%s' already exist", when a ply of that name exists,
// or for a null laminate.
Handle CreateMetalCorePly(Handle laminate);

// Writes the homogenised core of the metal sandwich laminate (null: the
// current one) into its core ply (VRP_E_1, _E_2, _E_3, _nu_12, _G_12, _G_31,
// _G_23, _rho, _m_A; a value that cannot be formed, such as the density when
// a constituent density is undefined, is written undefined) and its web
// volume fraction into VRL_MS_V_w. Nothing is written to a missing core ply.
// Returns 1; 0, writing nothing, when the sandwich cannot be described (no
// laminate, a core kind outside 0 to 4). The current laminate is as before,
// and a metal sandwich context of an enclosing run is kept.
int UpdateMetalCorePlyProperties(Handle laminate);

// ---- metal sandwich lay-up (metalsandwichlayup.cpp) ----

// Builds the three-layer lay-up of the current metal sandwich laminate (the
// metal sandwich dialog's edited copy): top face ply VRL_MS_faceSheet with
// VRL_MS_t_f, the core ply "Metal core <VRL_Name>" with VRL_MS_h_c, bottom
// face ply (VRL_MS_bottomFaceSheet, or the top face with
// VRL_MS_SameMaterial) with VRL_MS_t_fb, all at angle 0; VRL_nplies the
// distinct top, bottom and web plies plus the core ply; the homogenised core
// written into the core ply and the laminate classified. The laminate's own
// core ply (named by VRL_MS_core) is kept, renamed after the laminate and
// given the core thickness; without one a new core ply is made. Returns 1; 0,
// after "Ply named '%s' already exist", when another ply has the core ply's
// name (nothing is changed), or without a current laminate.
int BuildMetalSandwichLayup();

// For a laminate copy made by the object duplication: a metal sandwich
// (VRL_MS_faceSheet set) gets a duplicate of its core ply, which its core
// layer then names; the lay-up is finished again. An ordinary laminate is
// left alone. When the core ply named by VRL_MS_core is missing a message
// says so and the copy's lay-up is left unchanged.
void RebuildMetalSandwichLayup(Handle laminate);

// ---- metal sandwich thicknesses (metalthickness.cpp) ----

// Writes the effective thicknesses of the metal sandwich laminate: VRL_MS_t_f,
// VRL_MS_t_fb and VRL_MS_t_w from the VRP_t of its top face, bottom face and
// web plies (named by VRL_MS_faceSheet, VRL_MS_bottomFaceSheet and
// VRL_MS_coreMaterial; with VRL_MS_SameMaterial all three by the top face),
// the edited ply standing for the ply of its name; an undefined thickness, an
// unset name or a missing ply falls back to the typed input (_i). VRL_MS_h_c and
// VRL_MS_h are the inputs, and a missing one of tf, tfb, h, hc is closed from
// the others (in that order). Nothing for a null item or a non-laminate.
void UpdateMetalSandwichFromPlies(Handle laminate, Handle editedPly);

// ---- metal sandwich core shear (metalsandwich.cpp) ----

// VRL_h of the current laminate times VRP_G_23 of the ply of the current case
// whose VRP_Name equals the laminate's VRL_MS_core: the transverse shear
// stiffness of a metal sandwich's core. DBL_MAX (undefined) when there is no
// current laminate, the core ply does not exist or a value is undefined.
// Changes no current item.
double GetMetalSandwichCoreShearTerm();

// ---- metal sandwich failure criteria (metalsandwichfailure.cpp) ----

struct FailureEvalState;

// The failure indices of the metal-sandwich failure modes (registry rows 24
// to 28) at the trial load of the failure-load search: yield, face buckling
// (the bottom face for layer 2, else the top face), web buckling, web
// collapse under the evaluated point load and local crushing under the
// plate's line loads. Each reads the stresses of the state's current point
// (trialStress) and the sandwich described by the failure run's context; it
// builds one for the call when no run holds one. The index is DBL_MAX (no
// index) when the sandwich cannot be described, DBL_INF for face buckling of
// an unloaded face.
void MsYieldAtLoad(FailureEvalState* state);
void MsFaceBucklingAtLoad(FailureEvalState* state);
void MsWebBucklingAtLoad(FailureEvalState* state);
void MsWebCollapseAtLoad(FailureEvalState* state);
void MsLocalCrushingAtLoad(FailureEvalState* state);

// The failure-load search's stress parts of the active state's current point
// and result kind (scaled s1, s2, t12, fixed s1, s2, t12, scaled t13, t23,
// fixed t13, t23): for the core layer the web stresses of the laminate's
// metal-sandwich results of load types 0 and 12 at VRG_LamAngle (axial
// stress, 0, 0; web shear and web bending in place of t13, t23), for a face
// layer the state's own stresses; the strain parts are zero. Also prepares
// the filling's equivalent stresses of the three points for the trial loads.
void GetMetalSandwichFailureStresses(double stressParts[10], double strainParts[8]);

// The filling's equivalent stresses at load factor `factor` from the parts
// GetMetalSandwichFailureStresses prepared.
void SetMetalSandwichTrialLoads(const double stressParts[10], double factor);

// ---- metal sandwich failure record (metalsandwichrecord.cpp) ----
//
// What the first-ply-failure evaluation calls for a metal-sandwich laminate
// (VRL_iLaminateType with LT_SANDW_METAL): the most critical reserve factors
// of face buckling (top and bottom face), web buckling and web collapse or
// local crushing per result kind and point, their results (types 5 and 6) and
// their merge with the ordinary result into type 2.

// Allocates the metal-sandwich failure record of the run: every reserve
// factor undefined, the three safety factors VRG_SF_l (0 without options).
// Non-zero on success, 0 when it cannot be made (the laminate is then
// evaluated like any other).
int CreateMetalSandwichFailureRecord();

// Builds the metal-sandwich context of the current laminate with the stresses
// of the load types 12 and 0 and freezes it for the run (every failure mode
// reads the same one) until FreeMetalSandwichFailureRecord; a context built
// before by the thread is set aside meanwhile. Non-zero on success; 0 when
// the sandwich cannot be described or its load response is missing (the
// modes then give no index).
int PrepareMetalSandwichFailureContext();

// Frees the failure record and the frozen context of the run.
void FreeMetalSandwichFailureRecord();

// Evaluates the metal-sandwich modes of every layer of the active evaluation
// state (FailureEvalLayer with mode 2 on the faces; 3, and 4 and 5 when the
// evaluated element or station carries a point or line load, on the core),
// then stores the results of types 6 and 5. Stops, storing nothing, when the
// state's stop flag is raised.
void RunMetalSandwichFailureLoads();

// Keeps the reserve factor of a layer point (mode 2 face buckling, 3 web
// buckling, 4 web collapse, 5 local crushing; kind the result kind 0 to 4;
// point 0 top, 1 middle, 2 bottom) when it is more critical than the value
// kept there; an undefined value is ignored. A plain web collapse or local
// crushing value (kind 2) more critical than the plate run's summary row also
// goes there, flagged.
void KeepMostCriticalValue(int mode, int kind, int pointIndex, int layerIndex, double value);

// The laminate failure result of type 2 with the current settings (found or
// created): every result kind takes the most critical reserve factor, margin
// and failure mode of the results of types 0, 5 and 6; the plain reserve
// factors update the plate run's summary rows 0 to 2.
void CalcMetalSandwichFailureModes();

// The mode bits of the core layer's result kind: 0x1000 top, 0x2000 middle,
// 0x4000 bottom, for the most critical point and those within 0.1 % of it.
int EvalMetalSandwichModeRow(int kind, int layerIndex);

// A new text (the caller frees it with free) naming the mode bits with the
// position suffixes "(t)", "(m)", "(b)"; an empty text for bits without a
// name; null when it cannot be made.
char* FormatMetalSandwichModeName(int bits);

// The more critical of the top and bottom face values with its bit (0x8000
// top, 0x10000 bottom), or their mean with both when they lie within 0.1 %
// (0.001 absolute below 1); (DBL_MAX, 0) when both are undefined.
struct FaceMargin {
    double value;
    int flags;
};
FaceMargin CompareFaceMargins(double top, double bottom);

// ---- metal sandwich results of a plate FE run (metalsandwichfe.cpp) ----

// The governing metal-sandwich reserve factors of a plate FE run with their
// positions. The failure evaluation of an element sets a row's flag when it
// updates the row's value; the plate's failure phase then enters the
// element centre as the row's position and clears the flag.
enum MetalSandwichFeRowIndex : int {
    MSFE_YIELD = 0,
    MSFE_FACE_SHEET = 1,
    MSFE_WEB_BUCKLING = 2,
    MSFE_WEB_COLLAPSE = 3,
    MSFE_LOCAL_CRUSHING = 4,
    MSFE_ROWS = 5,
};

struct MetalSandwichFeRow {
    double value;
    double x;
    double y;
    int flag;
};

extern MetalSandwichFeRow MetalSandwichFeSummary[MSFE_ROWS];

// Every row's value undefined (DBL_MAX), its position and flag 0.
void ResetMetalSandwichFeSummary();

// What the plate FE run hands to the local-load analysis of a metal sandwich
// plate for the element being evaluated: whether a point load lies in it
// (with that load's force) and whether a line load passes its reporting node.
// `active` is on from the start of the plate's failure phase to the end of
// its local-load analysis.
struct MetalSandwichLocalLoadState {
    int active;
    int pointLoad;
    int lineLoad;
    double pointForce;
};

extern MetalSandwichLocalLoadState MetalSandwichLocalLoad;

// The metal-sandwich stresses of a plate element result item (IT_PFEARESXY)
// from the laminate's metal-sandwich result for the loading at the angle (load
// type 0, found or created): VRT_c_sigx the core stress of VRMS_sig_xtc,
// VRMS_sig_xcc, VRMS_sig_xbc of the largest magnitude (sign kept), VRT_sig_eq_f
// the largest magnitude of the face equivalent stresses VRMS_sig_eqft,
// VRMS_sig_eqfm, VRMS_sig_eqfb, and from the item's own VRT_c_sigzx (0 when
// undefined, infinite or critical) VRT_c_sigzx, VRT_c_sigyz = 0 and
// VRT_c_sigpr = |VRT_c_sigzx|. Values outside the critical marker count as 0.
void EvaluateMetalSandwichPlateElement(double angle, Handle loading, Handle laminate, Handle item);

// Rows 0 to 2 of MetalSandwichFeSummary into the plate result item's
// (VRT_RF_crit_YLD, VRT_x_RF_crit_YLD, VRT_y_RF_crit_YLD), (VRT_RF_crit_FS, ...)
// and (VRT_RF_crit_WB, ...); row 3's value into the options' VRG_MS_RF_pc.
void StoreMetalSandwichFeResults(Handle result);

// ---- layer ply runs and moisture diffusion data (plyruns.cpp) ----

// The number of runs of neighbouring layers that use the same ply in the
// current laminate (its first VRL_n IT_LAYER children, the ply of each by
// VRY_LhPly): 0 without layers or current laminate, 1 when all layers use one
// ply, one more for each place where neighbouring layers use different plies.
int CountLaminatePlyRuns();

// 1 when the current laminate has two or more runs of plies and an
// environment that the moisture diffusion specification uses has different
// top and bottom temperatures: the initial environment of a saturated start,
// the final environment when the time to saturation is asked for, or any
// defined cycle (in use or not); else 0. The plies then need their
// through-thickness conductivity.
int HasVaryingDiffusionData();

// ---- moisture diffusion analysis (moisturediffusion.cpp) ----

// The moisture diffusion analysis of the current laminate for the
// specification that its dialog edits: replaces the case's IT_MOISTRES tree
// with the new one (an IT_ENVIRON per phase with its IT_TEMPDIST and
// IT_MOISTDIST profiles, one item per grid node and one repeating the last;
// IT_MOISTDIFF averages over time; VRMO_time999 the time to 99.9 % of the
// final saturation, or the end of the last cycle), fills the distance loop
// list with the node depths and the angle loop list with the result times.
// Returns 1. Returns 0 with the old results untouched, after a message, for a
// laminate without layers, of more than 100 material runs, with a ply lacking
// its density or diffusion data, or a used environment without temperature
// or at or below absolute zero. A step that cannot be solved is reported in
// the run and leaves VRMO_time999 undefined.
int RunMoistureDiffusion();

// A new IT_MOISTDIST under the current IT_ENVIRON with the values; nothing,
// after a console line, when the phase is not the environment's VRTM_cycle.
void CreateMoistDistribItem(double time, double z, double c, double m, int phase);

// The local-load analysis of the current metal sandwich laminate (mode 1 the
// current plate under the current plate load's point loads VRTL_aP; mode 0 a
// beam section under localLoad, the beam's point load at the evaluated
// station, or when that is DBL_MAX the beam load's point loads VRB_aP) in
// the case's approach (VRG_MS_approach 0 permanent deflection, 1 DNV wheel
// load), each load times VRG_FoSv: the most critical load's reserve factor
// into VRG_MS_RF_pl (beam mode also VRG_MS_RFB_pl) and, for DNV, the largest
// required face thickness into VRG_MS_tmin_pl (VRG_MS_tminB_pl); beam mode
// also takes VRG_MS_RFB_pc from the plate run's web-collapse summary row.
// A load without application area (VRG_MS_c_a, VRG_MS_c_b) is not rated; a
// sandwich that cannot be described leaves the mode's outputs undefined.
// A metal sandwich context of an enclosing run is kept.
void AnalyseMetalSandwichLocalLoad(int mode, double localLoad);

// Sets the six local-load results of the current options item (VRG_MS_RF_pl,
// VRG_MS_RF_pc, VRG_MS_tmin_pl, VRG_MS_RFB_pl, VRG_MS_tminB_pl,
// VRG_MS_RFB_pc) undefined; nothing without an options item. Called whenever
// the plate or beam results they belong to are discarded.
void ResetMetalSandwichResults();

// ---- notched laminate analysis (notched.cpp, notchsummary.cpp) ----
//
// The stresses, running loads and strains near a circular hole (VRG_ntc_shape
// 0, radius VRG_ntc_r) or an elliptic notch (semi-axes VRG_ntc_a along x and
// VRG_ntc_b along y) in an infinite plate of the current laminate under a
// uniform in-plane load, at the point at distance VRG_ntc_n (undefined: the
// characteristic distance VRG_ntc_d0) from the edge along the outward normal
// of the edge point at polar angle VRG_ntc_phi (degrees). The load is the
// current loading (VRG_ntc_loadtype 0 or below), a stress ratio (3, per unit
// ratio on the laminate thickness), a strain ratio (4), both from
// VRG_ntc_load_x, _y, _xy, or the far-field (9) or point (10) stresses of the
// last run. Lengths in one unit: only their ratios enter the stresses.
// Runs are GUI-thread only and not re-entrant: a nested run is refused.

// One run for the current specification: a new IT_NTCRES item of the case
// keyed by VRLN_phi and VRLN_n with the stresses in laminate axes and in the
// axes of the edge normal (n, delta), the running loads (h times the stresses)
// and the strains. Without a laminate, with a missing input, a load type other
// than those above, or a laminate without stiffness or response, a message
// says why and no item is written. Ends with the temporary loadings deleted,
// the laminate's layers rebuilt (its angle results and load responses are
// gone) and the loading current again that was current on entry.
void AnalyseNotchedLaminate();

// 1 when an IT_NTCRES item of the current case has VRLN_phi equal to
// VRG_ntc_phi and VRLN_n equal to VRG_ntc_n (VRG_ntc_d0 when that is
// undefined), both exactly; the first is made current. Else 0.
int SelectNotchedResultItem();

// 1 when the current IT_NTCRES has an IT_NTCRESRF child and the case an
// IT_NTCSUM item of the result type VRG_ResType; both are made current (the
// point item first). When the point has reserve-factor children but the case
// has no summary at all, those children are deleted. Else 0.
int SelectNotchedSummaryItems();

// The first-ply-failure values of the current IT_NTCRES point: creates the
// summaries (IT_NTCSUM per result type, with the nominal values of the
// far-field load) when the case has none, then one IT_NTCRESRF per result
// type under the point with its reserve factors and Kt = RF_nom / RF, and
// updates the summaries' minima and maxima. The loading current on entry is
// current again afterwards. Nothing without a current laminate and point.
void RefreshNotchSummary();

// Deletes every IT_NTCRES and IT_NTCSUM item of the case and the current
// laminate's analysis results.
void DeleteNotchResults();

// Fills the distance loop list (for.coord_2) with 60 or 61 distances from the
// notch edge: 0 in steps of a twentieth of the radius (the mean semi-axis for
// VRG_ntc_shape 1), growing by 10 % per entry after 40 entries, with
// VRG_ntc_d0 once at its sorted place; VRG_ntc_range gets the grid value that
// follows the last one.
void BuildNotchDistanceList();

// out = T in for an in-plane vector (x, y, xy) with T the stress rotation of
// the options item (VRG_T3) at the angle (radians), its inverse (VRG_T3_inv)
// when flags has bit value 2, transposed when flags has bit value 1. Returns
// in unchanged without an options item.
std::array<double, 3> TransformInPlaneVector(const std::array<double, 3>& in, int flags, double angle);

// ---- specification dialogs (notcheddlg.cpp, moisturedlg.cpp) ----

// Registers the templates of NOTCHEDLAM, LAMOISTUREDIFFDLG, METALSANDWICHDLG
// and METALSWLOADDLG and the openers
// of the notched laminate (kind 55) and moisture diffusion (kind 60)
// analyses with the analysis menu. Called once at start-up.
void RegisterSpecialAnalysisDialogs();

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// METALSANDWICHDLG edits the current metal sandwich laminate on a working
// copy: its face, web and filling plies (metal plies: physical 3, mechanical
// 1; filling plies: physical 1, mechanical 1; "Use same material" takes the
// top face ply for the bottom face and the webs), its thicknesses (a ply with
// a nominal thickness sets the field; one missing of t_ft, t_fb, h_c, h is
// derived from the others), its core kind I, O, V, C or Z with its picture
// and its core dimensions (2p, f_1, f_2, g/2, theta; one missing value of a
// flanged core is derived). OK checks the name and the fields, builds the
// lay-up with the core ply (BuildMetalSandwichLayup) and commits the copy;
// a refused core-ply name or commit leaves the dialog open and the stored
// laminate and its core ply as they were. Cancel and close drop the copy.
int HandleMetalSandwichDlg(kvDialog* dialog, int code, intptr_t value);

// METALSWLOADDLG sets the local-load settings of the case: the approach
// (VRG_MS_approach: permanent deflection or DNV wheel load), the allowed
// deflection delta/h (0 < delta/h <= 1) and the application areas of point
// loads (c_a, c_b) and line loads (c_x, c_y), enabled by the load kinds of the
// case's plate loads and checked against the current plate (c/a < 0.5) and
// its sandwich's web pitch. OK stores them, after deleting the plate FE
// results when they differ from the stored ones, and ends with 111; a refused
// field changes nothing. The value at message 4 is the opener's item type.
int HandleMetalSwLoadDlg(kvDialog* dialog, int code, intptr_t value);

// Registers the templates of METALSANDWICHDLG and METALSWLOADDLG.
void RegisterMetalSandwichDialogs();

// Checks local-load settings as OK of METALSWLOADDLG does for a plate load of
// the load kinds (VRTL_Type bits) on the plate (may be null): approach 0 needs
// 0 < deflection <= 1; point loads need c_a and c_b (areas[0], areas[1]),
// line loads along y c_x (areas[2]), along x c_y (areas[3]), each defined and
// within the plate and the web pitch of its sandwich. Returns null when they
// pass; else the message of the first refusal, with *field (when not null)
// 0 for the deflection or 1 to 4 for the area.
const char* CheckMetalSwLoadSettings(int approach, double deflection, const double areas[4], int kinds, Handle plate,
                                     int* field);

// The case's stored local-load settings checked for the current plate and
// plate load as OK of METALSWLOADDLG would check them, in runs that do not show
// the dialog. Returns 1 when they pass or nothing needs them (no metal
// sandwich plate, no point or line load); 0 after a message (the batch log in
// a windowless run) naming the refusal: the plate analysis must not run.
int CheckStoredMetalSwLoadSettings();

// provisional: the open cell editors are not built yet; each name stands for
// CommandNotAvailableDlgProc, which says at message 4 that the dialog is not
// available in this version and closes it.
inline constexpr DialogProc OpenCellUnitDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc OpenCellPanelDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc OpenCellLoadDlgProc = CommandNotAvailableDlgProc;
// ---- moisture diffusion results at a depth or a time (moisturedistribution.cpp) ----

// Make current the first temperature distribution item (IT_TEMPDIST, under
// the current environment) or moisture distribution item (IT_MOISTDIST) whose
// depth (VRTD_z, VRMD_z) lies within 1e-15 of VRG_ntc_n, or the first moisture
// history item (IT_MOISTDIFF) whose VRMT_time lies within 1e-15 of
// VRG_ntc_phi. Nothing changes when there is none.
void SelectTempDistItemAtZ();
void SelectMoistDistItemAtZ();
void SelectMoistDiffItemAtTime();
