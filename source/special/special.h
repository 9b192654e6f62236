// Notched laminate, moisture diffusion and metal sandwich analyses.
//
// This is the public header of source/special: it declares what other folders
// may call.
#pragma once

#include "gui/app.h"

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
// loading for the load type, in the result item of the laminate, loading,
// load type and VRG_LamAngle of the options item (0 without one). Returns 1;
// 0, writing nothing, without a current laminate or loading.
// provisional: only the result item is found or created; the web, face and
// filling stresses stay undefined until the metal sandwich context is built.
int ComputeMetalSandwichLoadResponse(int loadType);

// The result items of load types 0, 12 and 24 of the current laminate and
// loading at VRG_LamAngle (created when missing); the type-24 item gets the
// sums of the type-0 and type-12 web, bending and filling stresses (an
// undefined value counts as 0; undefined when both are). Returns the type-24
// item; null without a current laminate or loading, or when an item cannot
// be made.
Handle GetMetalSandwichLoadResult();

// ---- metal sandwich core ply (metalcore.cpp) ----

// Creates in the current case the core ply of the metal sandwich laminate:
// "Metal core %s" with the laminate's VRL_Name, physical type 6, mechanical
// type 4, thickness VRL_MS_h_c, its default environment and strength sets and
// a first-failure stress item, and records its name in the laminate's
// VRL_MS_core. The laminate is current again afterwards. Returns the ply;
// null, after "Ply named '%s' already exist", when a ply of that name exists,
// or for a null laminate.
Handle CreateMetalCorePly(Handle laminate);

// Computes the homogenised properties of the metal sandwich core into its core
// ply and VRL_MS_V_w into the laminate.
// provisional: the core homogenisation comes with the metal sandwich analysis;
// until then the core ply keeps the values it was given.
void UpdateMetalCorePlyProperties(Handle laminate);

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

// The evaluators of the metal-sandwich failure modes (registry rows 24 to 28):
// face yield, face buckling, web buckling, web collapse and local crushing.
// provisional: the metal-sandwich failure record is not built yet; each
// leaves the value of the state's current result kind undefined, as the
// criterion None does.
void EvalMetalSandwichYield(FailureEvalState* state);
void EvalMetalSandwichFaceBuckling(FailureEvalState* state);
void EvalMetalSandwichWebBuckling(FailureEvalState* state);
void EvalMetalSandwichWebCollapse(FailureEvalState* state);
void EvalMetalSandwichLocalCrushing(FailureEvalState* state);

// ---- metal sandwich failure record (metalsandwichrecord.cpp) ----
//
// What the first-ply-failure evaluation calls for a metal-sandwich laminate
// (VRL_iLaminateType with LT_SANDW_METAL).
// provisional: the metal-sandwich failure analysis is off: no failure record
// can be made, so the evaluation treats such a laminate like any other and
// none of the functions below after the first is reached; they do nothing.

// Allocates the metal-sandwich failure record of the run (per mode tables of
// 5 result kinds x 3 points, undefined, and the safety factor VRG_SF_l).
// Non-zero on success, 0 when it cannot be made.
// provisional: always 0.
int CreateMetalSandwichFailureRecord();

// Frees the failure record and the analysis context of the run.
void FreeMetalSandwichFailureRecord();

// Builds and computes the metal-sandwich analysis context of the current
// laminate; non-zero on success, 0 (context freed) when it fails.
int SetUpMetalSandwichContext();

// Evaluates the metal-sandwich modes of every layer of the active evaluation
// state (FailureEvalLayer with modes 2 to 5), then the results of types 6
// and 5.
void RunMetalSandwichFailureLoads();

// Keeps value in the record table of the mode at (kind, point index 0 to 2)
// for the layer when it is more critical than the value kept there.
void KeepMostCriticalValue(int mode, int kind, int pointIndex, int layerIndex, double value);

// Finds or creates the laminate failure result of type 2 with the state's
// class criteria and merges the results of types 0, 5 and 6 into it.
void CalcMetalSandwichFailureModes();

// The mode bits of a metal-sandwich layer and kind: every mode whose reserve
// factor lies within 0.1 % of the smallest.
int EvalMetalSandwichModeRow(int kind, int layerIndex);

// A new text (the caller frees it with free) naming the mode bits with the
// location suffix "(t)", "(m)" or "(b)"; null when it cannot be made.
char* FormatMetalSandwichModeName(int bits);

// The failure-load search's stress parts (s1, s2, t12 scaled and fixed, t13,
// t23 scaled and fixed) and strain parts of the current metal-sandwich loads.
void GetMetalSandwichFailureStresses(double stressParts[10], double strainParts[8]);

// The record's three trial load components at load factor l: l scaled +
// fixed of the stress parts, componentwise.
void SetMetalSandwichTrialLoads(const double stressParts[10], double factor);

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

// 1 when the current laminate has more than one run of plies and the moisture
// diffusion data of its layer plies (VRP_diffus_c, VRP_diffus_d,
// VRP_moist_max_a, VRP_moist_max_b) differ, else 0.
int HasVaryingDiffusionData();

// The local-load analysis of the current metal sandwich laminate (mode 0 a
// beam section, 1 a plate) under the local load (DBL_MAX: none).
// In plate mode (1) the element flags and the point-load force come from
// MetalSandwichLocalLoad, which the plate FE run fills.
// provisional: the metal sandwich local-load analysis is not built yet; this
// computes nothing, so a metal sandwich strip's core record keeps its initial
// values.
void AnalyseMetalSandwichLocalLoad(int mode, double localLoad);

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// provisional: the metal sandwich and open cell editors are not built yet;
// each name stands for CommandNotAvailableDlgProc, which says at message 4
// that the dialog is not available in this version and closes it.
inline constexpr DialogProc HandleMetalSandwichDlg = CommandNotAvailableDlgProc;
inline constexpr DialogProc OpenCellUnitDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc OpenCellPanelDlgProc = CommandNotAvailableDlgProc;
inline constexpr DialogProc OpenCellLoadDlgProc = CommandNotAvailableDlgProc;
// ---- the notch normal angle (notchdelta.cpp) ----

// The evaluator of VRG_ntc_delta on the options item: with VRG_ntc_shape 0
// the angle VRG_ntc_phi itself, else the angle of the normal to the ellipse
// of semi-axes VRG_ntc_a and VRG_ntc_b at the polar angle phi (degrees),
// |atan((a / b)^2 tan phi)| with the sign of phi. Undefined (DBL_MAX) when
// phi, a or b is undefined or the angle is not a number (a = b = 0).
void EvalNotchDelta();

// ---- moisture diffusion results at a depth or a time (moisturedistribution.cpp) ----

// Make current the first temperature distribution item (IT_TEMPDIST, under
// the current environment) or moisture distribution item (IT_MOISTDIST) whose
// depth (VRTD_z, VRMD_z) lies within 1e-15 of VRG_ntc_n, or the first moisture
// history item (IT_MOISTDIFF) whose VRMT_time lies within 1e-15 of
// VRG_ntc_phi. Nothing changes when there is none.
void SelectTempDistItemAtZ();
void SelectMoistDistItemAtZ();
void SelectMoistDiffItemAtTime();
