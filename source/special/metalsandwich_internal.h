// The metal sandwich analysis context inside source/special: how the context
// is built, frozen and released, and the helpers its users share.
//
// Context layout (a GDS data space of kind 16, see store.h):
//   doubles  eMS_P ... eMS_LamAng   geometry, materials, homogenised core (SI)
//   ints     eMS_CoreType, eMS_PlateLT, eMS_constResT, eMS_varResT
//   handles  the constituent plies, the three layers, the laminate, the loading
//   tables   layer coordinates, strengths, stresses per component and load
//            part (_C constant-type, _V variable-type), laminate strains and
//            the plate's local loads
// The current context and its step mask belong to the thread that built
// them: the failure run of a plate on an analysis worker and a read of a
// result value on the GUI thread each see their own.
#pragma once

#include "store/store.h"

#include <cfloat>

// Build steps of a context (bits of the step mask).
enum MetalSandwichStep : int {
    MSS_IDENTITY = 0x1,
    MSS_PLIES = 0x2,
    MSS_MASS_STIFFNESS = 0x4,
    MSS_GEOMETRY = 0x8,
    MSS_STRESSES = 0x20,
    MSS_KEEP = 0x1000,
};
// The steps of a set-up without stresses, the failure run's frozen mask and
// the local-load analysis's frozen mask.
constexpr int MSS_BASE = 0x100F;
constexpr int MSS_FAILURE_FROZEN = 0x103F;
constexpr int MSS_LOCAL_LOAD_FROZEN = 0x101F;

// Columns of the context tables.
enum MetalSandwichZColumn : int {
    eMS_ZT_TOP, eMS_ZM_TOP, eMS_ZB_TOP, eMS_ZT_CORE, eMS_ZM_CORE, eMS_ZB_CORE, eMS_ZT_BOT, eMS_ZM_BOT, eMS_ZB_BOT,
};
enum MetalSandwichStrengthColumn : int { eMS_Xx, eMS_Xs };
// Stress tables: sigma x, sigma y, tau xy, tau zx, tau yz and the bending
// part of sigma x at the top (T), middle (M) and bottom (B).
enum MetalSandwichStressColumn : int {
    eMS_SIGXT, eMS_SIGYT, eMS_SIGXYT, eMS_SIGZXT, eMS_SIGYZT, eMS_SIGXBT,
    eMS_SIGXM, eMS_SIGYM, eMS_SIGXYM, eMS_SIGZXM, eMS_SIGYZM, eMS_SIGXBM,
    eMS_SIGXB, eMS_SIGYB, eMS_SIGXYB, eMS_SIGZXB, eMS_SIGYZB, eMS_SIGXBB,
};
constexpr int MS_STRESS_COLUMNS = 18;
constexpr int MS_POINT_COLUMNS = 6; // columns per point in a stress table
// Laminate strain tables: mid-plane and outer-surface bending strains.
enum MetalSandwichStrainColumn : int { eMS_EPSS, eMS_EPSX, eMS_EPSY, eMS_EPSSF, eMS_EPSXF, eMS_EPSYF };
// Local load tables.
enum MetalSandwichLoadColumn : int { eMS_PZ, eMS_Q1, eMS_Q2, eMS_Q3, eMS_Q4, eMS_X, eMS_Y };

// The current context of this thread; null when none.
GdsDataSpace* CurrentMetalSandwichContext();

// The step mask of this thread: steps the current context already holds.
int MetalSandwichStepMask();
void SetMetalSandwichStepMask(int mask);

// Builds or refreshes the current context for the current laminate, running
// the steps of flags not in the step mask. Returns 1 with the context
// current; 0, with no context left, when there is no current laminate, the
// core kind is outside 0 to 4, a dimension the kind needs is undefined or
// memory runs out.
int BuildMetalSandwichContext(int flags);

// Frees the current context (if any) and clears the step mask.
void ReleaseMetalSandwichContext();

// The current context with the stresses of the two load types filled
// (constType -1: no constant-type tables): BuildMetalSandwichContext with the
// base steps, then, unless the mask holds the stresses, the loading, the layer
// stresses and the web, filling and core-shear stresses. Null, after
// releasing the context, when a step fails (no laminate, loading, layer,
// layer result or laminate load response).
GdsDataSpace* SetUpMetalSandwichContext(int constType, int varType);

// Sets the current context of the thread aside for the life of the stash, so
// that a task can build and release its own; the one set aside is current
// again afterwards.
class MetalSandwichContextStash {
public:
    MetalSandwichContextStash();
    ~MetalSandwichContextStash();
    MetalSandwichContextStash(const MetalSandwichContextStash&) = delete;
    MetalSandwichContextStash& operator=(const MetalSandwichContextStash&) = delete;

private:
    GdsDataSpace* context_;
    int mask_;
};

// Holds a context built for one task: released (mask cleared) when the holder
// goes, unless the context was already frozen by an enclosing run when the
// holder was made.
class MetalSandwichContextHold {
public:
    MetalSandwichContextHold() : owned_((MetalSandwichStepMask() & MSS_KEEP) == 0 || CurrentMetalSandwichContext() == nullptr) {}
    ~MetalSandwichContextHold()
    {
        if (owned_)
            ReleaseMetalSandwichContext();
    }
    MetalSandwichContextHold(const MetalSandwichContextHold&) = delete;
    MetalSandwichContextHold& operator=(const MetalSandwichContextHold&) = delete;

private:
    bool owned_;
};

// A context cell as a value: GDS_BAD_ACCESS (a bad table read) and the
// store's undefined value both count as undefined.
inline bool MsDefined(double value)
{
    return value < DBL_INF && value > -DBL_INF && value != GDS_BAD_ACCESS;
}

// The loading steps of a context set-up (metalsandwich.cpp): the current
// loading, the layer stress tables, then the web, filling and core shear
// tables. Each returns 1, or 0 when a required item is missing.
int SetMetalSandwichLoading(GdsDataSpace& c);
int FetchSandwichLayerStresses(GdsDataSpace& c);
int ComputeWebStresses(GdsDataSpace& c);

// The plasticity correction (Johnson-Ostenfeld): a critical stress c against
// the yield value Y becomes Y - Y^2/(4c) when c/Y > 0.5.
double PlasticityCorrected(double c, double Y);

// The face foundation factor 2 (1 + sqrt(1 + (12/pi^2)(B/t)^3 k B/E)) with the
// filling's foundation modulus k = max(Ev/Hc, 0.28 Ev sqrt(Ev/D)) and
// D = E t^3/(12 (1 - nu^2)).
double FaceFoundationFactor(double E, double Ev, double nu, double t, double Hc, double B);

// The face-buckling and web-collapse safety factors and the filling's
// equivalent stresses of the failure run (metalsandwichrecord.cpp); null
// outside a metal sandwich failure run.
struct MetalSandwichFailureRecord;
MetalSandwichFailureRecord* ActiveMetalSandwichFailureRecord();

// The three safety factors (face buckling, web buckling, web collapse and
// local crushing) of the run's record; 0 without a record.
double MetalSandwichSafetyFactor(int which);

// The point load of the element or beam station being evaluated, as the
// calling analysis handed it over; DBL_MAX when none.
double MetalSandwichEvaluatedPointLoad();

// The filling's equivalent stress at the trial load for point 1 to 3 (top,
// middle, bottom), 0 while no metal sandwich stresses are prepared.
double MetalSandwichTrialFillingStress(int point);

// ---- local-load formulas (metallocalload.cpp) ----

// The DNV material factor f1 of a face of tensile strength sigma (Pa).
double DnvMaterialFactor(double sigma);

// The plastic patch capacity (N/m^2 of patch) of a face field of width B and
// thickness t at the permanent deflection dl (m) for a patch of side c; k
// weighs the deflection-independent part.
double FacePlasticPatchCapacity(double sigma, double t, double B, double c, double dl, double k);

// The stiffness of a web of height L as a beam on the filling's elastic
// foundation k.
double WebFoundationStiffness(double E, double t, double L, double k);

struct CorePatchInput {
    double Et, Ew, Ev, nut, sigma, tt, tw, p, Hc, B, a, b, ca, cb, dl;
};
// The core's share of the patch capacity; 0 when the deflection or a hinge
// extent is 0.
double CorePatchCapacity(const CorePatchInput& in);

// The patch-load capacity (N) of the current sandwich for the allowed
// permanent deflection, a and b the plate sides (beam: length and section
// width); DBL_MAX when the sandwich cannot be described. Uses the frozen
// local-load context when there is one.
double PermanentDeflectionCapacity(double a, double b);

// The face thickness the DNV rule requires for the plate's line load along x
// (0 without one); kind is 1.
double DnvLineLoadThickness(int kind, double a, double FoSv);
