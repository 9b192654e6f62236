// Notched laminate, moisture diffusion and metal sandwich analyses.
//
// This is the public header of source/special: it declares what other folders
// may call.
#pragma once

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
