// The mechanical (fastened) joint analysis inside source/joint: the joint
// model of one run (fasteners, the two laminates, the specification), the
// fastener flexibility and load distribution, the bearing stresses at a hole
// and the critical-location tracker. One MechJointRun lives for one run; the
// tests build and inspect them directly.
//
// Units as stored: lengths m, moduli Pa, forces N.
#pragma once

#include "store/store.h"

#include <cfloat>
#include <string>

constexpr int MECHJOINT_MAX_FASTENERS = 5;

// One fastener j of the row.
struct MechFastener {
    double d = 0.0;     // diameter
    double A = 0.0;     // cross-section (pi/4) d^2
    double As = 0.0;    // shear area AsD2 d^2
    double I = 0.0;     // second moment (pi/64) d^4
    double f = 0.0;     // flexibility, both laminates
    double pitch = 0.0; // distance to fastener j + 1; 0 for the last one
    double F = 0.0;     // load carried (distribution)
};

// One joined laminate i at lamination angle 0.
struct MechJointLaminate {
    Handle item = nullptr;
    double h = 0.0;
    double A = 0.0; // h W; h W / 2 for the middle laminate of a double lap
    double Ex = 0.0, Ey = 0.0, nuxy = 0.0, nuyx = 0.0, Gxy = 0.0;
    double cs = 0.0; // 1 / (CA_55 h)
    double SA11 = 0.0, SA12 = 0.0, SA22 = 0.0, SA66 = 0.0;
};

// The specification a run reads from the options item, and the joint type of
// the joint.
struct MechJointSpecValues {
    int analysisType = 1; // 0 failure, otherwise load response
    int loadType = 0;     // 0 force, 1 running load, 2 / 3 unit loads of +/-1000 N
    double loadP = DBL_MAX;
    double loadN = DBL_MAX;
    double d0 = 0.0;
    double mu = 0.0;
    int finiteWidth = 0;
    int jointType = 0; // VRMJ_Type: 0 single lap, 2 double lap
};

struct MechJointModel {
    MechJointSpecValues spec;
    int n = 0;
    double Ef = 0.0, Gf = 0.0, nuf = 0.0, ks = 0.0, AsD2 = 0.0, k = 0.0, Cr = 0.0;
    double W = 0.0, eLeft = 0.0, eRight = 0.0;
    double P = 0.0; // load of one shear plane
    MechFastener fastener[MECHJOINT_MAX_FASTENERS];
    MechJointLaminate laminate[2];
};

// Largest inverse reserve factors per laminate and fastener, and the
// critical and co-critical locations of one run.
struct CriticalTracker {
    double maxInvRF[2 * MECHJOINT_MAX_FASTENERS];
    double thetaCrit[2 * MECHJOINT_MAX_FASTENERS];
    double RFcrit[2 * MECHJOINT_MAX_FASTENERS];
    double MScrit[2 * MECHJOINT_MAX_FASTENERS];
    int critLam = 0, critFast = 0, coLam = -1, coFast = -1;
    double mirrorAngle = -99.0;
    double mirrorValue = 0.0;
};

// The laminate and fastener constants of the closed-form bearing solution.
struct BearingModelState {
    double h = 0.0, nu = 0.0, nuyx = 0.0, s1 = 0.0, s2 = 0.0, c = 0.0, g = 0.0;
    double D1 = 0.0, D2 = 0.0, K = 0.0;
    double Ex = 0.0;
    bool degenerate = false;
    double rd = 0.0, Ck = 0.0, P = 0.0, A = 0.0;
};

struct MechJointRun {
    MechJointModel model;
    CriticalTracker tracker;
    BearingModelState bearing;
};

// ---- flexibility and load distribution (mechjointmodel.cpp) ----

// The specification of the options item, with the joint type of the joint.
MechJointSpecValues ReadMechJointSpec(Handle joint);

// The load P of one shear plane: load type 0 the force, 1 the running load
// times the width, 3 -1000 N, any other +1000 N; halved for a double lap.
double GetShearPlaneLoad(const MechJointSpecValues& spec, double width);

// The two roots of a x^2 + b x + c; for a = 0 the root -c/b and DBL_MAX
// (both DBL_MAX when b is 0 too).
void QuadraticRoots(double a, double b, double c, Complex& r1, Complex& r2);

// (c3 z^3 + c2 z^2 + c1 z + c0) e^(z x).
Complex PolyTimesExp(double c3, double c2, double c1, double c0, Complex z, double x);

// Sum over k of C[k] e^(lambda[k] x).
Complex SumExpTerms(const Complex C[4], const Complex lambda[4], double x);

// Laminate i's share of fastener j's flexibility (>= 0): the shank as a
// Timoshenko beam on an elastic foundation over the laminate's thickness,
// loaded at the shear plane and restrained at the head. -DBL_MAX after "Linear
// solver failed - no results available" when the solve fails.
double FastenerFlexibilityInLaminate(const MechJointModel& model, int j, int i);

// Solves the fastener loads F of the row (compatibility of the two laminates
// between the fasteners, the loads adding up to P). 0 when the solve meets a
// zero pivot (the loads are then left as they were).
int SolveFastenerLoads(MechJointModel& model);

// Reads the joint, its laminates and the specification into the model and
// writes the load, flexibility and fastener results under the current
// IT_MJLOADS item (one IT_MJFRES per laminate and fastener). Returns 1 when
// complete; 0 after a message (a laminate not found, a failed solve, a
// fastener result that cannot be made).
int SetUpMechJointModel(MechJointRun& run, Handle joint);

// Stores VRCL_Flexibility and VRCL_Stiffness of the joint in the item; 0
// (nothing stored) when P is 0, 0 with only the flexibility when it is 0.
int ComputeJointFlexibility(const MechJointModel& model, Handle loads);

// ---- bearing stresses (mechbearing.cpp) ----

// The laminate constants of the bearing solution for laminate i.
void SetBearingLaminate(BearingModelState& state, const MechJointLaminate& laminate, double mu);

// The fastener constants: hole radius plus characteristic distance, the
// absolute fastener load.
void SetBearingFastener(BearingModelState& state, double d, double d0, double load);

// The running loads (Nr, Nt, Nrt) of the fastener load alone at hole angle
// theta (degrees); Etheta is the laminate's E_y at lamination angle theta.
struct BearingLoads {
    double Nr, Nt, Nrt;
};
BearingLoads BearingRunningLoads(const BearingModelState& state, double theta, double Etheta);

// The stress concentration of an infinite orthotropic plate with an open
// circular hole loaded along x, from the membrane stiffnesses.
double OpenHoleFactor(double SA11, double SA12, double SA22, double SA66);

// The finite-width factors of a hole of diameter d in a strip of width W:
// bearing wf and bypass wb. 0 (outputs untouched) when W is 0.
int FiniteWidthFactors(double d, double W, const MechJointLaminate& laminate, double& wf, double& wb);

// Starts laminate i of the run (trackers reset, laminate current, bearing
// constants). 0 after "Error in mech. joint load response: c*g=zero".
int PrepareBearingLaminate(MechJointRun& run, int i);

// Starts fastener j of laminate i: its result item current, the fastener
// constants set.
void PrepareBearingFastener(MechJointRun& run, int i, int j);

// One hole angle: a new IT_MJLRSPRES under the current fastener result with
// the angle, the radius and the fastener-load stresses (undefined for a
// degenerate laminate).
void EvalBearingStresses(MechJointRun& run, int i, int j, double theta);

// ---- the run (mechjointrun.cpp) ----

// The text that keys results on every input of the run: the joint's values
// and time, both laminates' times and stiffness at angle 0, the options the
// run reads. False, with the reason in *error, when a laminate is missing.
// Leaves the current laminate and VRG_LamAngle as they were.
bool MechJointInputKey(Handle joint, std::string& key, std::string* error);

// 1 when the case has no joint-load result, or one that the current joint and
// specification would no longer give (its input key differs); 0 when it is up
// to date, when there is no current joint, or for a result without key (made
// elsewhere than by the run).
int MechJointResultsAreStale();

// Scales the unit-load results under the joint-load item to the failure load,
// the load at which the critical inverse reserve factor of the tracker
// reaches 1: the load (also VRG_mjLoad_p and VRG_mjLoad_n), the fastener loads,
// stresses and inverse reserve factors times s = 1/maxInvRF, reserve factors
// divided by s, margins RF - 1. A critical value that is not positive leaves
// the failure load undefined after "Joint '%s' is not critical: no failure
// load" and scales nothing.
void ScaleToFailureLoad(const MechJointRun& run, Handle loads);

// The nine-character progress bar of a hole angle.
std::string MechJointProgressBar(double theta);

// The failure mode (0..6) of a critical angle under a shear-plane load P.
int FailureModeFromAngle(double theta, double P);

// One angle (theta < DBL_MAX) or the end of a fastener (DBL_MAX) for the
// critical tracker; writes the item values as the run does. x is the inverse
// reserve factor of the angle (unused at the end of a fastener).
void TrackCriticalAngle(CriticalTracker& tracker, int i, int j, double theta, double x, double RF, double MS);

// ---- the lay-out dialog's spacing rule (mechjointlayoutdlg.cpp) ----

// The spacing of a row of n fasteners: edge distances and pitches (m;
// DBL_MAX undefined) and which of their fields are open for typing.
struct MechJointSpacing {
    double el = DBL_MAX, er = DBL_MAX;
    double p[MECHJOINT_MAX_FASTENERS - 1] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    bool elEnabled = true, erEnabled = true;
    bool pEnabled[MECHJOINT_MAX_FASTENERS - 1] = {true, true, true, true};
};

// Keeps edge distances, pitches and the joint length L (DBL_MAX or 0: not
// given) consistent: pitches beyond n - 1 go; without options a single
// missing value takes what L leaves; symmetric mirrors e_r and the outer
// pitches and puts what L leaves into the middle pitch(es); equal pitch
// spreads L evenly. Values not above 0 end up undefined.
void ApplyMechJointSpacingRule(MechJointSpacing& s, int n, bool symmetric, bool equalPitch, double L);

// The number in an edit field of the mechanical joint dialogs through the
// field reader, without its message (DlgGetEditDouble): DBL_MAX for an empty
// field, -DBL_MAX for a text that is no number or a value out of range.
class kvDialog;
double ReadMechJointDialogNumber(kvDialog* dialog, int id, int quantity);

// Registers the template of JOINTMCLAYOUTDLG.
void RegisterMechJointLayoutDialog();
