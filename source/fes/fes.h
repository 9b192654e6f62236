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

// How the next RunFesAnalysis takes its model: FesInputFromStore 1 builds it
// from the store (the current IT_PLATE with its laminate VRT_Lam, dimensions
// VRT_a, VRT_b and edge codes, and the current plate load), 0 reads the
// solver's input file; FesAnalysisKind 0 (or 1) selects the linear static
// plate analysis. The callers set both before each run.
extern std::atomic<int> FesInputFromStore;
extern std::atomic<int> FesAnalysisKind;

// Runs the solver on the caller's thread and returns 1 after "End of FE
// Analysis", else 0. With FesInputFromStore 0 it reads fes.in of
// FesRunDirectory, runs every analysis case in it and writes fes.rfe (and
// fes.log) there; a run the user stopped also returns 1, with FesUserStopped
// set. Only one run at a time: a call while a run goes on returns 0 at once.
// Progress and errors go to ShowAnalysisProgress as " FES: <text>".
// provisional: the plate model from the store (FesInputFromStore 1) is not
// built yet; such a run computes nothing, writes no result and returns 0.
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

// The plate analysis that the next plate run of the solver makes, as set by a
// batch `initanalysis`: FesPlateMode 1 runs the solver on a plate (0 on
// other models); FesPlateLoadResponse chooses the plate analysis: 0 failure
// under a transverse load, 1 load response under a transverse load, 2
// buckling under an in-plane load, 3 failure under an in-plane load, 4 natural
// frequencies.
extern int FesPlateMode;
extern int FesPlateLoadResponse;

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
