// Internals of source/beam shared between its files: the terms of a wall
// laminate, the save-and-restore of the current ply, laminate and angles, the
// failure evaluation of the current laminate under a temporary loading.
#pragma once

#include "beam/beam.h"

// The stiffness terms of one wall laminate at 0 degrees. Compliances: CA0 the
// inverse of A alone, NCA0 of A/h, a, b, d the blocks of the inverted ABD.
// Curved-wall terms of the 11 components: det = a11 d11 - b11^2, Ew = d11/det,
// Dw = a11/det, Bw = -b11/det.
struct WallTerms {
    Handle laminate = nullptr;
    Handle result = nullptr;
    double h = 0.0, mA = DBL_MAX, rho = 0.0;
    double CA0_11 = 0.0, CA0_66 = 0.0, NCA0_11 = 0.0;
    double a11 = 0.0, a66 = 0.0, b11 = 0.0, d11 = 0.0, d66 = 0.0;
    double A11 = 0.0, A12 = 0.0, A22 = 0.0, A66 = 0.0, B12 = 0.0, B16 = 0.0;
    double D[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}; // 11, 12, 16, 22, 26, 66
    double det = 0.0, Ew = 0.0, Dw = 0.0, Bw = 0.0;
};

// Makes the laminate current and reads its terms from its result at 0
// degrees (computed when missing). A null laminate gives zero terms.
WallTerms ReadWallTerms(Handle laminate);

// Remembers the current ply and laminate and VRG_PlyAngle, VRG_LamAngle, and
// restores them (the items only when they existed, the angles unless they were
// undefined) when it goes out of scope.
class CurrentLaminateGuard {
public:
    CurrentLaminateGuard();
    ~CurrentLaminateGuard();
    CurrentLaminateGuard(const CurrentLaminateGuard&) = delete;
    CurrentLaminateGuard& operator=(const CurrentLaminateGuard&) = delete;

private:
    Handle ply_;
    Handle laminate_;
    double plyAngle_;
    double lamAngle_;
};

// Sets an option of the case's options item (nothing without one).
void SetOptionDouble(int var, double value);
double GetOptionDouble(int var, double fallback);
int GetOptionInt(int var);

// A new loading of the current case named name with VRD_Type type and one
// load part of VRD_Part 0 (returned in part); the loading is current.
Handle CreateVirtualLoading(const char* name, int type, Handle* part);

// Evaluates the first-ply failure of the current laminate under the current
// loading (through an analysis object when the environment varies through the
// thickness) and returns the current laminate failure result, or null.
Handle EvaluateCurrentLaminateFailure();

// The text, or "-" when it is not set.
std::string TextOrDash(const char* text);

// The beam's current load part when it is the beam's, else its first; null
// for a null beam or one without load part.
Handle BeamLoadPartOf(Handle beam);

// The first child of the item of the type, or null.
Handle FirstChildOfType(Handle item, int type);

// True when the beam's transverse result exists and was made after the last
// edit of any beam or beam load part (judged by the store's change counts);
// a stale one is computed anew by EvalBeamTransverseResponse into the same
// result item.
bool HasFreshTransverseResult(Handle beam);
