// The in-house finite-element solver: its run status, its work storage and the
// planar geometry tests it shares with the matrix library.
//
// This is the public header of source/fes: it declares what other folders may
// call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct Item;
using Handle = Item*;

struct DenseMatrix;

// FesRunStatus value of a run that the user stopped.
constexpr int FES_STATUS_STOPPED_BY_USER = 512;

// The error word of the current solver run: 0 while all is well, 1 once the run
// failed, FES_STATUS_STOPPED_BY_USER when the user stopped it. Every solver step
// (the banded solver among them) ends early once it is non-zero. RunFesAnalysis
// clears it at the start of a run.
extern std::atomic<int> FesRunStatus;

// 1 once the solver honoured a user's stop; the solver then reports the stop
// instead of a solver error. Cleared at the start of a run.
extern std::atomic<int> FesUserStopped;

// 1 once the last free-edge run refused its model because the banded stiffness
// would need more than 1.8e9 bytes; the free-edge analysis then reports
// "Analysis failed. FE model was too large.". Cleared at the start of a run.
extern std::atomic<int> FesModelTooLarge;

// The free-edge run directory: the folder that holds fes.in and receives
// fes.log, fes.tmp and fes.rfe. Set by the free-edge analysis before a run.
extern std::string FesRunDirectory;

// The work storage that the solver keeps for a whole run; FreeFesScratchMatrices
// (store.h) releases it and sets the three references to null.
struct FesScratch {
    DenseMatrix* jacobian;     // 2 x 2 Jacobian of the element routines
    DenseMatrix* work;         // 3 x 3 work matrix
    int32_t* elementEquations; // counted block: equation numbers of one element, ended by -2
};
extern FesScratch FesScratchMatrices;

// How the next RunFesAnalysis takes its model: FesPlateMode 1 builds a plate
// model from the store (the current IT_PLATE with its laminate VRT_Lam, its
// stiffener cross-section VRT_Stiffener, the current plate load and, for
// buckling, the loading VRT_IP_Load), 0 reads fes.in of FesRunDirectory.
// PlateAnalysisKind chooses the plate analysis: 0 static with first-ply
// failure, 1 static load response, 2 buckling, 3 static with failure and
// buckling (stiffened plates; buckling alone for plain ones), 4 natural
// frequencies. The callers set both before each run.
extern std::atomic<int> FesPlateMode;
extern std::atomic<int> PlateAnalysisKind;

// Runs the solver on the caller's thread and returns 1 after "End of FE
// Analysis", else 0. Only one run at a time: a call while a run goes on
// returns 0 at once. Progress and errors go to ShowAnalysisProgress as
// " FES: <text>".
// Free-edge mode (FesPlateMode 0): reads fes.in of FesRunDirectory, runs every
// analysis case in it and writes fes.rfe (and fes.log) there; a run the user
// stopped also returns 1, with FesUserStopped set.
// Plate mode: sets VRG_plate_lrsp (1 for kinds 1 and 2, else 0), runs the
// plate model of the kind and leaves its results in one new IT_PFEARES of the
// current case (with IT_PFEARESXY node and IT_PFEARBEAM stiffener items for
// the static kinds), current on return. A run that fails or that the user
// stops (FesUserStopped set) returns 0 and leaves no IT_PFEARES of its own.
int RunFesAnalysis();

// The paths of the result files of FesRunDirectory: every entry named exactly
// "fes.rfe", joined to the directory with "/". Empty when the directory cannot
// be read.
std::vector<std::string> ListFesResultFiles();

// ReadFesResultFile for every path.
void ReadFesResultFiles(const std::vector<std::string>& paths);

// Reads one fes.rfe into a new IT_FESRES item of the current case and leaves it
// current: names and times of case, laminate and load, the mesh description
// (VRFR_MeshName) and one table row per interface node. An unreadable file gets
// "Could not open FES result file: <path>" and no item. A result of another
// case (VRFR_CaseName differs from VRC_Name) is deleted and its file kept; a
// result whose laminate or load is missing from the current case, or carries
// another time (VRL_Time, VRD_Time), is deleted with its file.
void ReadFesResultFile(const char* path);

// 1 when the IT_PFEARES item is the one the last successful plate run made for
// the kind, the current plate, the laminate its VRT_Lam names and the current
// plate load (else laminate load), none of them is another item than then, and
// nothing the result depends on (plate, loads and load parts, laminate,
// lay-up, plies with their strengths and environments, stiffener sections,
// options) has changed since the run ended, judged by the store's change
// counts; else 0 (always for null).
int PlateResultIsCurrent(Handle result, int kind);

// Deletes the plate results of the current case when one of them is not
// current for the kind (PlateResultIsCurrent), so that a read of a result
// runs the analysis anew. Returns 1 when it deleted, else 0.
int DropStalePlateResults(int kind);

// The y coordinates of the stiffener lines of the last stiffened plate model,
// and the node column (x) and row (y) coordinates of the last plate static
// result, for the report language and the graphs.
extern std::vector<double> PlateStiffenerYArray;
extern std::vector<double> PlateGridXArray;
extern std::vector<double> PlateGridYArray;

// 2 when the current plate's VRT_Stiffener names a cross-section of the case
// (it becomes current and its properties are computed), else 1.
int QueryPlateStiffener();

// Make the laminate named by the current plate's VRT_Lam, or the loading named
// by its VRT_IP_Load, current and return it; null (nothing changed) when there
// is none.
Handle MakePlateLaminateCurrent();
Handle MakePlateInPlaneLoadCurrent();

// The ply of the current plate's laminate that keeps every plate run from
// having the laminate's transverse shear stiffness (the plate elements always
// carry transverse shear): the first layer whose ply lacks VRP_G_23 or
// VRP_G_31, a metal ply for instance. Null when every layer's ply has both,
// and when there is no plate or laminate (the run says so itself).
Handle PlateLaminatePlyWithoutShearModuli();

// Before a plate run that shows no other refusal: 1 when the laminate's plies
// give its transverse shear stiffness; 0 after a message (the batch log in a
// windowless run) naming the ply without VRP_G_23 or VRP_G_31: the plate
// analysis must not run.
int CheckPlateTransverseShearModuli();

// A temporary loading "PFEA_VIRT" (VRD_Type 2) with one load part (VRD_Part 0)
// holding the eight resultants Nx, Ny, Nxy, Mx, My, Mxy, Qx, Qy in VRD_f1 ..
// VRD_q2; an undefined, infinite or critical resultant is entered as 0. The
// loading and its part are current; the caller deletes the loading. Null when
// there is no current case.
Handle CreateVirtualLoading(const double resultants[8]);

// Append one row to the current IT_PFEAMULTI for the current plate and plate
// load (VRTU_Plate, VRTU_Load, VRTU_NumPlates from the second row on) and copy
// the current IT_PFEARES into it: the static values (of a max/min pair the
// one of larger magnitude) with the failure texts, the five frequencies, or
// the six buckling values. Nothing without a current IT_PFEAMULTI and plate.
void AddPlateStaticMultiRow();
void AddPlateFrequencyMultiRow();
void AddPlateBucklingMultiRow();

// Crossing-number test of the point (x, y) against the closed polygon of `count`
// corners, each three doubles (x, y, z; z is not used); the last corner joins the
// first. Returns 1 when the point is inside, 0 when it is outside; a point on an
// edge may fall either way.
int PointInPolygon(double x, double y, int count, const double* corners);

// Projects `point` on the segment from `start` to `end` (three doubles each).
// Returns 1 and writes the distance from the point to the foot of the
// perpendicular to *distance when the foot lies on the segment; returns 0 and
// leaves *distance unchanged when it lies beyond either end or the segment has
// no length.
int DistancePointToSegment(const double* point, const double* start, const double* end,
                           double* distance);

// ---------------------------------------------------------------------------
// Laminate evaluation of the element results of Elmer runs (feelementeval.cpp)
// ---------------------------------------------------------------------------

struct FeWorkModel;

// Per shell element of the model: the element's laminate (laminates by
// elemLaminate) under a temporary loading of its eight resultants, with
// analysisFlags 0x100 the first-ply failure (VRIM_RF, VRIM_FailureMode,
// VRIM_CritLayers of feItem), with 0x80 the load response; the strains of
// both into the strain tables. Per beam element (type 2, failure only) the
// cross-section's wall laminates under the element's section strains. An
// element whose laminate or cross-section is not in the table, a shell
// evaluated with neither flag and a beam whose section matrix is singular get
// undefined results. With an IT_PFEARES current each shell element also gets
// its position item. Stores the analysis options into feItem first; stops
// when the run is cancelled. The temporary loadings are deleted.
void EvaluateFeElementFailures(const FeWorkModel& model);
// The pressure vessel's variant: always failure, every row undefined first.
void EvaluateVesselElementFailures(const FeWorkModel& model);
// The position item (IT_PFEARESXY) of element i under the current IT_PFEARES:
// first node, centre of its nodes, element number. Nothing without one.
void CreateElementResultItem(const FeWorkModel& model, int i);
// VRIM_RF and the two texts of element i from the current laminate failure
// result; undefined without one.
void StoreElementFailureTexts(const FeWorkModel& model, int i);
// The top strains of the first layer, the bottom strains of the last and the
// mid-plane strains and curvatures of the current laminate's response to the
// current loading into the element's rows.
void StoreElementStrains(const FeWorkModel& model, int i);
// The failure of beam element i through its cross-section's wall laminates.
void EvaluateBeamElementFailure(const FeWorkModel& model, int i);
// The inverse of the current cross-section's diagonal section matrix (EA,
// EIy, GJ, k_z GA_z) into C. Returns 1; 0 with C zero when a stiffness is
// zero, undefined or not finite.
int SectionCompliance(double C[4][4]);

