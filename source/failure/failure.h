// Laminate failure analysis: the failure-evaluation state and its result
// records, shared by the criteria, the failure-load search and the store's
// record grids.
#pragma once

#include "store/store.h"
#include <string>

// A failure-evaluation result record: a reserve factor with its margin and
// inverse, led by a failure-mode text. The store's record grids set the text
// to "-" and the values to 0; the degraded pass keeps per layer, kind and
// point one record whose values start undefined.
struct FailureResultRecord {
    char modeText[40]; // failure-mode text, "-" when none
    double rf;         // reserve factor
    double ms;         // margin of safety
    double invRf;      // inverse reserve factor
};

// Texts of failure modes are held in fixed 40-character cells.
constexpr int FAILURE_MODE_TEXT_SIZE = 40;

// The failure-mode texts an evaluation has named, by their mode bits, so that
// each text is put together once per evaluation (NameFailureMode).
constexpr int NAMED_MODE_TEXTS = 8;
struct NamedModeTexts {
    int count;
    uint32_t bits[NAMED_MODE_TEXTS];
    char texts[NAMED_MODE_TEXTS][FAILURE_MODE_TEXT_SIZE];
};

// Per-layer copies of what the evaluation reads of the store (fpf_internal.h).
struct LayerPointValues;
struct LayerAllowables;
struct EvalTables;

// The state of one laminate failure evaluation: the laminate, layer, point and
// result kind under evaluation, the stresses and strengths of the current
// point, and the per-layer result tables. Lists hold one element per layer;
// the kind x layer tables have resultKindCount rows of layerCount elements.
struct FailureEvalState {
    Handle laminate;         // laminate under evaluation
    Handle sourceLaminate;   // laminate whose results are written
    Handle layer;            // current IT_LAYER
    Handle ply;              // ply of the current layer
    Handle loading;          // the IT_LOADING evaluated
    Handle lamLoadResponse;  // IT_LAMLRSP of the loading at the angle
    Handle lamConstPart;     // its constant part (12); null without one
    Handle lamVarPart;       // its variable part (0)
    Handle lamResult;        // laminate failure result IT_LAMRESRF, type 0
    Array* layerResults;     // per layer its IT_LAYRES at the angle
    // Per layer its load response, constant and variable part. While every
    // layer's criterion is a plain built-in one, an entry may be the image
    // of a record its layer result has not made yet (IsActualLoadImage):
    // values at the record's places, no keys; LayerResponsePartItems makes
    // the records.
    Array* layerConstParts;
    Array* layerVarParts;
    Array* layerRFResults;   // per layer its IT_LAYRESRF
    Array* layers;           // per layer the IT_LAYER item
    Array* firstFailureStrengths; // per layer the ply's IT_STRESS with VRS_Type 1
    Array* strengthsInUse;   // per layer the strength item in use
    Array* ilssByBottom;     // per layer the ILSS of the interface it is the bottom layer of
    Array* ilssByTop;        // per layer the ILSS of the interface it is the top layer of
    char (**modeTexts)[FAILURE_MODE_TEXT_SIZE]; // kind x layer failure-mode texts, "-" initially
    double rootHigh, rootLow;          // roots of the quadratic load-factor equation
    double fosVariable, fosConstant;   // FoS^v and FoS^c
    double quadA, quadB, quadC;        // a*l^2 + b*l + c = 0
    double stressScaled[3];  // s1, s2, t12 scaled part of the current point and kind
    double stressFixed[3];   // s1, s2, t12 fixed part
    double shearScaled[2];   // t13, t23 scaled part
    double shearFixed[2];    // always zero
    double strainScaled[3];  // e1, e2, g12 scaled part
    double strainFixed[3];   // e1, e2, g12 fixed part
    double shearStrains[2];  // always zero
    double failureStress[3]; // s1, s2, t12 at the failure load (mode naming)
    double failureStrain[3]; // e1, e2, g12 at the failure load
    double quadCoeffs[7];    // F1, F2, F6, F11, F22, F66, F12
    double strengths[9];     // s1t, s1c, s2t, s2c, s6, s5, s4, ILSS bottom, ILSS top
    double puckParams[6];    // p_TII(-), p_TII(+), p_TT(-), p_TT(+), p_s, p_M
    double strainAllowables[7]; // e1t, e1c, e2t, e2c, e6, 0, 0
    double kindValue[5];     // per kind: failure index during a search, then RF
    double** shearTables[4]; // per layer VRY_sig_31 (const, var), VRY_sig_23 (const, var) data
    double* shearProfile31;  // 11 combined t31 of the current layer per station
    double* shearProfile23;  // 11 combined t23
    double** layerMinRF;     // kind x layer most critical RF
    FailureResultRecord** layerRFRecords; // per layer a row of LAYER_RF_RECORDS records, degraded pass only
    int** criticality;       // kind x layer criticality rank
    int** criticalPoint;     // kind x layer point of the layer minimum
    int kindGoverning[5];    // per kind 0x800 when wrinkling governs
    int criterion;           // registry index of the current layer's criterion
    int layerCount;          // VRL_n
    int resultKind;          // current kind
    int layerIndex;          // current layer, from 0
    int classDefaults[6];    // VRL_FFuncN, NUD, NC, NCH, NH, NADH
    int point;               // current point 1, 2 or 3
    int midPlane;            // VRG_StressPlaneM
    int wrinkling;           // VRG_Wrinkling
    int degradedLaminate;    // VRG_DLF
    int dlfBasis;            // VRG_DLFBase
    int metalSandwich;       // the laminate is evaluated as a metal sandwich
    int hasILSS;             // some ply interface has a valid ILSS
    int degradedPass;        // 0 in the first-ply-failure state
    int stopFlag;            // set on a failed allocation and while a layer is evaluated
    void* extData;           // extended data for rule and script criteria
    int pointCount;          // evaluation points per layer for record grids: 3, or 5
    LayerPointValues* pointValues; // per layer the point values of its load-response parts, read once
    LayerAllowables* allowables;   // the allowables of the strength items read, once per item
    int layerTableRoom;            // layers pointValues and allowables have room for
    EvalTables* evalTables;        // the storage of the result tables and shear tables
    NamedModeTexts namedModes;     // the mode texts named since the state was claimed
    Handle moduliPly;              // the ply plyModuli were read of since the state was claimed
    double plyModuli[3];           // its E1, E2 and G12
    int tsaiWuRead;                // 1 once tsaiWuInteraction was read since the state was claimed
    double tsaiWuInteraction;      // the Tsai-Wu interaction term read then
    int namingDeferred;            // 1 while a point loop names each kind's mode at its end
    int pendingNamePoint[5];       // per kind the point whose mode is still to be named, 0 for none
    double pendingNameValue[5];    // per kind the load factor to name it at
    int quadForm;                  // the quadratic form quadCoeffs were worked out for, 0 for none
    double quadInputs[6];          // the strengths and interaction term they were worked out of
};

extern FailureEvalState* activeFailureState;

// ---- failure-criterion registry (registry.cpp) ----
//
// One process-wide table of 64 entries: the 29 built-in criteria at fixed
// positions 0 to 28, then the external criteria that rule files and Python
// scripts define, in the order of their definition; the entry after the last
// one has index -1 and a null code. Positions never change once given, so
// layer variables (VRY_FFunc) and settings (VRG_FFuncN ...) hold them.

// Registry positions of the built-in criteria.
enum BuiltinFailureCriterion : int {
    CRIT_MAX_STRAIN = 0,
    CRIT_MAX_STRESS = 1,
    CRIT_TSAI_HILL = 2,
    CRIT_TSAI_WU = 3,
    CRIT_HOFFMAN = 4,
    CRIT_PUCK_2D = 5,
    CRIT_VON_MISES = 6,
    CRIT_MAX_STRAIN_ISOTROPIC = 7,
    CRIT_MAX_STRESS_ISOTROPIC = 8,
    CRIT_OOP_SHEAR_MAX = 9,
    CRIT_OOP_SHEAR_ROOT = 10,
    CRIT_MAX_STRESS_3D = 11,
    CRIT_MAX_STRESS_3D_PRINCIPAL = 12,
    CRIT_TSAI_HILL_3D = 13,
    CRIT_TSAI_WU_3D = 14,
    CRIT_PUCK_3D = 15,
    CRIT_VON_MISES_3D = 16,
    CRIT_MAX_SHEAR_STRESS = 17,
    CRIT_ROHACELL = 18,
    CRIT_WRINKLING = 19,
    CRIT_LARC03_05 = 20,
    CRIT_LARC03_09 = 21,
    CRIT_MAX_FIBER_STRESS = 22,
    CRIT_NONE = 23,
    CRIT_MS_YIELD = 24,
    CRIT_MS_FACE_BUCKLING = 25,
    CRIT_MS_WEB_BUCKLING = 26,
    CRIT_MS_WEB_COLLAPSE = 27,
    CRIT_MS_LOCAL_CRUSHING = 28,
    BUILTIN_FAILURE_CRITERIA = 29,
};

// Entries of the registry; one of them ends the table, so at most 63
// criteria are registered.
constexpr int FAILURE_CRITERIA_CAPACITY = 64;

// Bits of FailureCriterion::flags. The six class bits decide in which
// per-class list a criterion is offered.
enum FailureCriterionFlag : uint32_t {
    FCF_REINFORCED = 0x1,         // reinforced plies that are not unidirectional
    FCF_CORE = 0x2,               // core plies, foam or other
    FCF_HOMOGENEOUS = 0x4,        // homogeneous plies
    FCF_METAL_SANDWICH = 0x8,     // the metal-sandwich yield criterion; not consulted
    FCF_OUT_OF_PLANE = 0x10,      // needs the out-of-plane shear stresses
    FCF_UNIDIRECTIONAL = 0x20,    // unidirectional reinforced plies
    FCF_HONEYCOMB = 0x40,         // honeycomb core plies
    FCF_ADHESIVE = 0x80,          // adhesive plies
    FCF_ISOTROPIC = 0x400,        // a criterion for isotropic materials; not consulted
    FCF_OWN_MODE = 0x800,         // names its own failure mode
    FCF_EXT_DATA = 0x1000,        // external: asks for the extended evaluation data
    FCF_EXT_DATA_LAMINATE = 0x2000, // external: the same with the laminate-axis stresses
    FCF_EXT_DATA_OTHER = 0x4000,  // external: asks for the extended evaluation data
    FCF_EXT_REQUEST = 0x7000,     // the three request bits
    FCF_CLASSES = 0xe7,           // the six class bits
};

// How a criterion is called: on the evaluation state in use.
using FailureCriterionFunc = void (*)(FailureEvalState* state);

// One entry of the failure-criterion registry.
struct FailureCriterion {
    int32_t index;                       // own position; -1 ends the table
    char* code;                          // short code, owned; null in the end entry
    char* name;                          // display name, owned
    uint32_t flags;                      // class and behaviour bits
    FailureCriterionFunc evaluate;       // evaluates at the state's layer, point and kind
    FailureCriterionFunc evaluateAtLoad; // failure index at the search's trial values, or null
    int32_t extKind;                     // external criteria: 1 rule file, 2 Python script
};

// The registry (its first entry). Created on the first call: 64 zeroed
// entries, the built-in rows, then the criteria that the rule files and the
// Python scripts define. Null when it cannot be allocated; the program then
// runs without criteria.
FailureCriterion* GetFailureCriteria();

// Copies the built-in rows into positions 0 to 28 of the registry (code and
// name duplicated, earlier texts there freed) and ends the table at 29,
// dropping any external criterion. Nothing without a registry.
void InitBuiltinFailureCriteria();

// Appends an external criterion (extKind 1 rule file, 2 Python script): its
// evaluate function is the failure-load search, it has no at-load function.
// Nothing changes for a null code or name, a code already registered (the
// first definition stays) or a full registry (63 criteria).
void AddExtFailureCriterion(const char* code, const char* name, uint32_t flags, int extKind);

// Frees the registry with every code and name, and the per-class lists; the
// next GetFailureCriteria creates it afresh. Called once at program clean-up.
void FreeFailureCriteria();

// The number of registered criteria (the position of the end entry), creating
// the registry; 0 without one.
int FailureCriterionCount();

// 1 when index is the position of a registered criterion, else 0; creates
// the registry.
int IsFailureCriterionIndex(int index);

// The entry of a registered criterion. Any other index (from a file, a script
// or a setting) gives the entry of "None" (23) after the message "Failure
// criterion %d is not defined; the criterion None is used"; null only when
// the registry cannot be created. Use it wherever an index is turned into an
// entry.
const FailureCriterion* FailureCriterionAt(int index);

// The index itself when it is registered; otherwise CRIT_NONE after the
// message of FailureCriterionAt.
int CheckedFailureCriterionIndex(int index);

// The name lists of the failure-settings choices, one per class bit, in this
// order: 0x20 unidirectional, 0x40 honeycomb, 0x1 other reinforced, 0x2 core,
// 0x4 homogeneous, 0x80 adhesive.
constexpr int FAILURE_CRITERION_LIST_COUNT = 6;

// Creates the registry when needed and refills the six per-class lists: each
// is emptied, then receives the name of every entry carrying its class bit,
// in registry order (row n of a list is ordinal n of its mask).
void BuildFailureCriterionLists();

// The string Array of the per-class list with the class bit (one of the six);
// null for another bit or before BuildFailureCriterionLists.
Array* GetFailureCriterionList(uint32_t classBit);

// The registry index of the n-th entry (from 0) among those whose flags share
// a bit with mask; -1 when there are fewer or for n < 0. These three ordinal
// functions create the registry when needed (-1 when it cannot be created).
int GetFailureCriterionByOrdinal(int n, uint32_t mask);

// The number of masked entries at positions 0 to i, minus 1: the row of
// entry i in the list of mask; -1 when i is not a registered position.
int GetFailureCriterionOrdinal(int i, uint32_t mask);

// The ordinal among the masked entries of the first masked entry named name
// exactly; -1 when none or for a null name.
int FindFailureCriterionOrdinal(const char* name, uint32_t mask);

// The registry index of the first entry whose flags share a bit with mask and
// whose name equals name exactly; -1 when none, for a null name or when the
// registry has not been created (it is not created here).
int FindFailureCriterion(const char* name, uint32_t mask);

// ---- evaluation state and first-ply failure (evalstate.cpp, fpf.cpp, pointhelpers.cpp, failuremodes.cpp) ----
//
// One evaluation runs at a time in the whole process: the two states, the
// active-state pointer, resultKindCount, outOfPlane, extRequest and the trial
// values of the failure-load search are process-wide and unlocked. A state is
// claimed by FailureEvalInit and given back by FailureEvalRelease; claiming a
// state that is in use is a caller's bug (assert). Result kinds k = 0 to 4
// (suffixes "_v", "_c", none, "_vc", "_r") combine the variable part V and the
// constant part C of the loading: at load factor l the stress is
// l (scaled part) + (fixed part), with kind 0: FoS^v V scaled; 1: FoS^c C
// scaled; 2: FoS^v V scaled, FoS^c C fixed; 3: FoS^c C scaled, FoS^v V fixed;
// 4: FoS^v V + FoS^c C scaled. Points 1, 2, 3 are a layer's top, middle and
// bottom (variable suffixes t, m, b).

// The evaluation points of a layer.
constexpr int EVAL_POINT_TOP = 1;
constexpr int EVAL_POINT_MIDDLE = 2;
constexpr int EVAL_POINT_BOTTOM = 3;
// The stations through the thickness of the out-of-plane shear criteria;
// stations 0 to 3 belong to point 1, 4 to 6 to point 2, 7 to 10 to point 3.
constexpr int SHEAR_STATION_COUNT = 11;
// The records per layer of layerRFRecords in the degraded pass: kind x 4 +
// slot, slot 0 the layer minimum and 1 to 3 the points top, middle, bottom.
// Each layer's row is one malloc block of LAYER_RF_RECORDS records, and the
// table of rows another; FailureEvalRelease frees the rows, then the table.
constexpr int LAYER_RF_RECORDS = 20;
constexpr int LAYER_RF_SLOTS = 4;

// The first-ply-failure state and the state of the degraded-laminate pass,
// which runs inside a first-ply-failure run on its own laminate copy.
extern FailureEvalState FirstPlyFailureState;
extern FailureEvalState DegradedFailureState;

// The number of result kinds of the evaluation: 3, or 5 with a constant part.
extern int resultKindCount;
// The current layer needs its out-of-plane shear stresses.
extern int outOfPlane;
// The extended-data request bits (0x1000, 0x2000, 0x4000) of the assigned criteria.
extern uint32_t extRequest;

// 1 when a is more critical than b: a is neither undefined nor infinite, b is
// not critical, and a < b or a is critical; else 0. A critical value thus
// beats every number, and undefined or infinite values never win.
inline int IsMoreCriticalRF(double a, double b)
{
    if (a == DBL_MAX || a == DBL_INF || b == RF_CRIT)
        return 0;
    return a < b || a == RF_CRIT ? 1 : 0;
}

// MS and 1/RF of a reserve factor: undefined gives both undefined, infinite
// gives MS infinite and 1/RF 0, critical gives both critical, else RF - 1 and
// 1 / RF.
inline void RFToMargins(double rf, double* ms, double* invRf)
{
    if (rf == DBL_MAX || rf == RF_CRIT) {
        *ms = rf;
        *invRf = rf;
    } else if (rf == DBL_INF) {
        *ms = DBL_INF;
        *invRf = 0.0;
    } else {
        *ms = rf - 1.0;
        *invRf = 1.0 / rf;
    }
}

// Fills the first-ply-failure state for the current laminate, loading and
// settings at theta (claiming it): the per-layer lists, the ILSS lists, the
// settings, the layer and laminate result items (created when missing), the
// result tables, the criteria of the layers. Sets stopFlag and stops when an
// allocation fails or a layer lacks its layer result, layer failure result or
// first-failure strength item, or the laminate its load response.
void FailureEvalInit(double theta);

// Marks one of the two states as in use by an evaluation (FailureEvalInit
// claims the first-ply-failure state; the degraded pass claims its own);
// FailureEvalRelease gives it back. Claiming a state that is in use is a
// caller's bug (assert): one evaluation at a time per state.
void ClaimFailureEvalState(FailureEvalState* state);

// Sets hasILSS and fills ilssByTop and ilssByBottom (layerCount zeros first)
// from the laminate's ply interfaces whose VRPI_ILSS lies strictly between 0
// and RF_CRIT; an interface whose layer index is not a layer of the laminate
// is skipped.
void InitIlssLists(FailureEvalState* state);

// Reads the failure settings of the options item into the state (midPlane,
// FoS^c, FoS^v, degradedLaminate, dlfBasis, wrinkling; 0 without an options
// item) and clears metalSandwich and extRequest. A metal-sandwich laminate
// whose failure record can be made gets metalSandwich 1, wrinkling and the
// degraded pass off.
void ReadFailureSettings(FailureEvalState* state);

// Evaluates every layer of the active state in turn (FailureEvalLayer), then
// the metal-sandwich modes and, with wrinkling asked for, the wrinkling step.
// Stops at the first layer that leaves stopFlag set.
void FailureEvalLayers(double theta);

// Evaluates the active state's current layer (layer, ply and layerIndex set):
// mode 0 normal laminates, 1 the layers of a metal sandwich, 2 to 5 the
// metal-sandwich modes. Each point (and kind) is evaluated with the layer's
// criterion, its reserve factor, margin and inverse written to the layer
// failure result and the layer minimum kept. stopFlag is 1 while it runs.
void FailureEvalLayer(int mode);

// The scaled and fixed stresses and strains of the active state's current
// layer, point and kind (values at or beyond the markers read as 0, a missing
// load part as zeros); the out-of-plane shear stresses when outOfPlane is set.
void FetchPointStresses();

// The scaled out-of-plane shear stresses (tau31, tau23) of station 0 to 10 of
// the current layer and kind from its transverse shear tables (an empty table
// counts as zeros), also kept in shearProfile31 and shearProfile23; the
// in-plane parts are zero.
void FetchShearStation(int station);

// The point (1 to 3) a shear station belongs to.
int ShearStationPoint(int station);

// 1 when the current point (station >= 0: that station) is loaded enough to
// evaluate: the criterion is None, or a scaled stress exceeds 0.001 in
// magnitude (with outOfPlane also the shear stresses). Otherwise the current
// kind's value becomes infinite and the answer is 0.
int PointIsLoaded(int station);

// After the current kind was evaluated: with a constant load part, an
// infinite kind 2 becomes critical when the constant load alone fails (kind 1
// below 1), an infinite kind 3 when the variable load alone fails (kind 0
// below 1); without one (in the loading or the layer), kinds 1 and 3 are
// undefined.
void AdjustCombinedKinds();

// Writes the current kind's value as RF, MS and 1/RF of the current point on
// the layer failure result; when the layer minimum is not more critical, the
// value becomes the layer minimum (VRY_RF of the kind, layerMinRF) and the
// point the critical point.
void StorePointRF();

// The same for a shear station: the station's elements of the VRY_RF_oops
// tables and, at stations 0, 5 and 10, the point variables; a new layer
// minimum also sets the layer's mode text "cs". In the degraded pass the layer
// minimum and the point values also go to the layer's RF records (slot 0 and
// the point's slot), in place of layerMinRF.
void StoreShearStationRF(int station);

// How a criterion reports on the active state: value becomes the current
// kind's value. fixedMode 0: a value more critical than the layer minimum
// (0 counting as undefined) becomes the layer minimum and its mode is named
// (NameFailureMode; while namingDeferred, at the end of the point loop, for
// the last such value of the kind). Otherwise the text, when given, becomes
// the layer's mode text of the kind, else the mode is named. Outside an
// evaluation (no tables) only the value is kept.
void SetFailureFuncValue(const char* text, int fixedMode, double value);

// Names the failure mode of the active state's current layer and kind at
// load factor x into modeTexts: "-" for the criterion None, a critical,
// infinite or undefined x, a layer without allowables or negligible failure
// stresses; otherwise the texts of the dominant stress and strain components
// (ModeBitsText).
void NameFailureMode(double x);

// The dominant components of an orthotropic ply: for sigma1, sigma2, tau12
// (v) the ratio to its allowable (allow: tension 1, compression 1, tension 2,
// compression 2, shear, as positive magnitudes, chosen by sign); the largest
// ratio in *ratio and the bits of the components within 0.1 % of it (0x1
// tension 1, 0x2 compression 1, 0x4 tension 2, 0x8 compression 2, 0x10
// shear). Ratio 0 and no bits when a needed allowable is undefined or 0.
int DominantModeBits(const double v[3], const double allow[5], double* ratio);

// The same for an isotropic ply from the principal values of v: 0x100
// tension (allow[0]), 0x200 compression (allow[1]) and 0x10 for the largest
// shear (allow[4], not counted when undefined or 0). With strains not 0, v
// are stresses turned into principal strains with the modulus E and Poisson's
// ratio nu (ratio 0 and no bits when E is undefined or 0).
int DominantModeBitsIsotropic(const double v[3], const double allow[5], int strains, double E, double nu,
                              double* ratio);

// The texts of the mode bits, in mode-table order, each once, joined by "/";
// the empty text without bits.
std::string ModeBitsText(uint32_t bits);

// ModeBitsText written into the cell, cut to the cell's size.
void CopyModeBitsText(char (&cell)[FAILURE_MODE_TEXT_SIZE], uint32_t bits);

// Reads the first-failure strengths and strain allowables of the active
// state's current layer into strengths[0..6] and strainAllowables (an
// undefined strength derived from the allowable times the ply's modulus and
// the reverse; out-of-plane strengths not below RF_CRIT read as 0). Nothing for
// the criteria None and 26, or a layer without the item.
void LoadLayerStrengths(int criterion);

// The Puck parameters of the active state's current ply (carbon or glass set
// of the options item, defaults for 0 and values above RF_CRIT) into
// puckParams; a missing tension parameter p_TT(+) of the set is first set to
// its compression parameter in the options item.
void SetPuckParameters();

// The multipliers of the constant (*Kc) and variable (*Kv) layer responses
// for the state's result kind at load factor d (0: the laminate reserve
// factor of the kind from lamResult): kind 0 (0, d FoS^v), 1 (d FoS^c, 0), 2
// (FoS^c, d FoS^v), 3 (d FoS^c, FoS^v), 4 (d FoS^c, d FoS^v). An undefined or
// infinite d gives (0, 0); a critical d gives for kind 2 (LamRFForResultKind
// (2) FoS^c, 0), for kind 3 (0, LamRFForResultKind (3) FoS^v), for the other
// kinds (0, 0).
void ResultKindLoadFactors(const FailureEvalState* state, double d, double* Kc, double* Kv);

// The laminate reserve factor of the kind on the laminate failure result;
// a critical value of kind 2 (3) is replaced by that of kind 1 (0); a value
// still critical, undefined or infinite, or a null item, gives 1.
double LamRFForResultKind(Handle item, int kind);

// failureStress and failureStrain of the state's current layer and point at
// load factor d: Kc times the constant part plus Kv times the variable part
// (ResultKindLoadFactors; a missing part as zeros, marker values as 0).
void CombineLayerPointResponse(FailureEvalState* state, double d);

// Fills the state's strengths (s1t, s1c, s2t, s2c, s6, s5, s4, the ILSS of
// the interfaces above and below the layer; the last four 0 when above
// RF_CRIT) and strain allowables (e1t, e1c, e2t, e2c, e6, 0, 0) of its current
// layer from the layer's first-failure strength item (which = 1) or its
// strength item in use (which = 0). Returns 1; 0, reading nothing, when the
// layer has no such item.
int ReadLayerAllowables(FailureEvalState* state, int which);

// Frees everything the state allocated (lists, tables, records, shear
// tables, the metal-sandwich record, the extended data) and nulls it, and
// gives the state back; the per-layer point values and allowables of the two
// process-wide states are kept for their next evaluation. Returns 1.
int FailureEvalRelease(FailureEvalState* state);

// ---- failure-load search (loadsearch.cpp) ----
//
// Criteria without a closed-form reserve factor report only a failure index
// (FI) for the trial stresses; the search finds the load factor l at which FI
// reaches 1, the stresses at l being l (scaled part) + (fixed part): it
// doubles or halves l from 1 until FI crosses 1, then narrows the bracket by
// golden-section steps to 5e-6 of its lower end. It always ends: at most
// MAX_SEARCH_STEPS steps, each with at most one evaluation. A criterion that
// reports no failure index (or not a number) gives an undefined factor.

// The state of one search.
struct SearchState {
    double stressParts[10]; // s1, s2, t12 scaled; fixed; t13, t23 scaled; fixed
    double strainParts[8];  // e1, e2, g12 scaled; fixed; two out-of-plane values
    double lowFactor;       // the other end of the bracket
    double factor;          // the current load factor; the result
    double tolerance;       // absolute width used by the states
    double goldenFactor;    // the golden-section trial point
    double index;           // FI at the last trial
    int criterion;          // registry index
    int state;              // handler to run next; 0 ends the phase
};
extern SearchState failureSearch;

// The largest number of steps of one search (doubling from 1 to the upper
// limit takes about 2050); a search that reaches it ends with an undefined
// factor while bracketing, with the middle of its bracket while refining.
constexpr int MAX_SEARCH_STEPS = 4000;

// The trial values of the failure-load search: stresses s1, s2, t12, t13,
// t23; strains e1, e2, g12 and two zeros; the trial load factor.
extern double trialStress[5];
extern double trialStrain[5];
extern double trialFactor;

// Set while a metal-sandwich mode is evaluated: the search then takes its
// stress parts from the metal-sandwich record.
extern int msStressFlag;

// The evaluate function of the search-based criteria: searches the load
// factor of the state's criterion for the state's stress and strain parts and
// reports it as the value of the current kind; a criterion that names its own
// mode (0x800) keeps its text, the others report through SetFailureFuncValue
// (no text, 0, factor).
void EvalCriterionByLoadSearch(FailureEvalState* state);

// Runs the search for failureSearch.criterion on failureSearch's parts and
// leaves the load factor in failureSearch.factor: infinite when the point is
// unloaded or a trial stress overflows, RF_CRIT when FI exceeds 1 at every
// factor down to 1e-20, undefined when the criterion reports nothing. A
// search must not start inside another (assert).
void FailureLoadSearch();

// The failure index of criterion i at the trial values, as the criterion
// leaves it in the active state's value of the current kind (undefined when
// it reports nothing): built-in entries through their at-load function,
// external ones through the rule engine or the Python interpreter.
double FailureCritAtLoad(int criterion);

// Sets the trial values at load factor l from failureSearch's parts (the
// out-of-plane stresses only with outOfPlane). Returns 1 when usable; 0 when a
// trial stress squared reaches 0.891 DBL_MAX or no trial stress exceeds 1 in
// magnitude.
int ApplyTrialLoadFactor(double factor);

// ---- what rule and script criteria read and report (extaccess.cpp) ----
//
// A criterion defined by a rule file or a Python script is called once per
// trial load factor of the failure-load search. These functions are its view
// of the evaluation in progress: outside one (no claimed state) the readers
// give 0 and the reporters change nothing, so that a rule or script run on its
// own cannot reach a state that is not set up.

// 1 while the active state is claimed by an evaluation, else 0.
int IsFailureEvalActive();

// The trial stress of the current point by position 1 to 5 (s1, s2, t12, t13,
// t23); the codes 12, 31 and 23 name positions 3, 4 and 5. 0 for any other
// value or outside an evaluation.
double GetExtPointStress(int component);

// The trial strain of the current point by position 1 to 3 (e1, e2, g12); the
// code 12 names position 3. 0 for any other value or outside an evaluation.
double GetExtPointStrain(int component);

// The strength-limit position (0 s1t, 1 s1c, 2 s2t, 3 s2c, 4 s12, 5 s31,
// 6 s23) that a letter and a kind name: no letter (null or empty) 4; "T" or
// "t" with kind 1 0; "C" or "c" with kind 1 1 and kind 2 3; another letter
// with 12, 31, 23 the positions 4, 5, 6; otherwise the kind itself when it is
// a position 0 to 6, else -1 (no limit).
int GetStressLimitKind(const char* letter, int kind);

// The current layer's strength limit (strains 0) or failure-strain limit
// (strains not 0) that GetStressLimitKind names; 0 when it names none or
// outside an evaluation.
double GetExtStressLimit(const char* letter, int kind, int strains);

// Reports a criterion's failure index for the current result kind at the
// current trial load. Nothing outside an evaluation.
void SetExtFailureIndex(double value);

// The same with a failure-mode text, which becomes the mode text of the
// current layer and kind (SetFailureFuncValue with a fixed mode). A null text
// reports the index alone. Nothing outside an evaluation.
void SetExtFailureIndexWithMode(double value, const char* text);

// The ply of the layer under evaluation; null outside an evaluation.
Handle GetExtEvalPly();

// The position of s in a list of names ended by a null entry, compared
// exactly; -1 when absent or for a null list or text.
int FindStringInList(const char* const* list, const char* s);

// Appends name to the options item's extension-name table of layer values
// (laminate 0) or laminate values (laminate not 0) chosen by type: "double",
// "int" or "string", exactly. Returns the position of the new entry (the
// table's count before); -1, with nothing changed, for another type, a null
// or empty name or without an options item.
int AddFailureFuncExtValue(int laminate, const char* type, const char* name);

// ---- failure-mode definitions of rule files (failuremodetable.cpp) ----

// Replaces the failure-mode table by count free entries. Returns 1; 0, with
// the old table kept, for a count below 1 or above 100000 or when it cannot be
// allocated.
int AllocFailureModeArray(int count);
// The index of the entry named name exactly (its text unchanged), else the
// first free entry, which gets copies of name and text. -1 without a table,
// for a null name or text, or when the table is full.
int AddFailureMode(const char* name, const char* text);
// The number of entries of the table, free ones included; 0 without one.
int FailureModeCount();
// The name and text of entry index; null for a free entry or an index
// outside the table.
const char* FailureModeName(int index);
const char* FailureModeText(int index);

// The text code (TXI_FMODE_...) of the first failure-mode bit of the mode
// table (ordinary modes, then the metal-sandwich modes, then interlaminar
// shear) that bits holds; -1 when it holds none.
int FailureModeBitText(uint32_t bits);

// ---- extended evaluation data for rules and scripts (extdata.cpp) ----
//
// When an assigned criterion asks for it (extRequest), the evaluation keeps in
// extData the ply-axis and laminate-axis stresses and strains of every layer
// and point for both load parts, their combination at the trial load factor of
// the current result kind, the laminate loads, and the extension values named
// in the options item (names that are no variable are skipped). The readers
// below look at the active evaluation; outside one, or without the data, they
// give 0 (the named-value readers their stated fallbacks). A layer argument
// below 0 means the current layer, a point argument below 0 the current point
// (0 top, 1 middle, 2 bottom); a layer or point outside gives 0.

// Prepares the extended data of the active state (earlier data freed); sets
// stopFlag when it cannot be allocated.
void PrepareExtEvalData();
// Combines the extended data at the trial load factor for the active state's
// result kind: ply stresses and strains, with laminateAxes not 0 also the
// laminate-axis ones, and the laminate loads. Nothing without data.
void CombineExtDataAtLoad(double factor, int laminateAxes);
// Frees the state's extended data; nothing without.
void FreeExtEvalData(FailureEvalState* state);

// The combined ply stress at the trial load: component 1 s1, 2 s2, 3 or 12
// t12, 4 or 31 t13, 5 or 23 t23; 0 for another component.
double GetEvalStressComponent(int component, int layer, int point);
// The combined ply strain at the trial load: component 1 e1, 2 e2, 3 or 12
// g12; 0 for another component.
double GetEvalStrainComponent(int component, int layer, int point);
// The combined laminate-axis stress named "xx", "yy", "xy", "zx" or "yz"; 0
// for another name or without the laminate-axis request (0x2000).
double GetFailureStateValue(int layer, int point, const char* name);
// The combined laminate-axis strain named "xx", "yy" or "xy"; 0 otherwise.
double GetFailureStateStrain(int layer, int point, const char* name);
// The combined laminate load named "eps_x", "eps_y", "eps_s", "eps_x_f",
// "eps_y_f", "eps_s_f", "sig_zx" or "sig_yz" (the last two the transverse
// shear forces over the thickness); 0 for another name.
double GetExtLaminateLoad(const char* name);
// The layer's extension values by declared name: DBL_MAX, -1 and NullText
// when the name is not declared (or without data).
double GetExtLayerDouble(int layer, const char* name);
int GetExtLayerInt(int layer, const char* name);
std::string GetExtLayerText(int layer, const char* name);
// The laminate's extension values: DBL_MAX, 0 and NullText when undeclared.
double GetExtLaminateDouble(const char* name);
int GetExtLaminateInt(const char* name);
std::string GetExtLaminateText(const char* name);

// ---- built-in plane-stress criteria (planestress.cpp) ----
//
// The criteria themselves are reached through their registry entries.

// The real principal values of the symmetric tensor (s11, s22, s33, s23, s13,
// s12), the roots of l^3 - I1 l^2 + I2 l - I3 = 0, into values in the order
// the polynomial solver finds them; returns how many were written (3 for a
// well-formed tensor, fewer only when the solver fails).
int PrincipalValues3x3(const double tensor[6], double values[3]);

// ---- laminate failure results (lamresults.cpp) ----
//
// After the layers of a laminate have been evaluated, the per-layer minima and
// mode texts of the evaluation state become laminate results: the critical
// layers and their description, the laminate reserve factor, margin and
// inverse per result kind, the interlaminar shear results of the ply
// interfaces, and the family of laminate failure results (VRL_ResType
// FR_FPF_ONLY to FR_ILSS, laminate/laminate.h) under the load response. The
// variables of kind k carry the suffix of that kind: 0 "_v", 1 "_c", 2 none,
// 3 "_vc", 4 "_r". The steps run in this order: CriticalLayersStep,
// LaminateRFStep, IlssStep, and after wrinkling and the degraded pass
// CombineResultTypes.

// The largest number of result kinds.
constexpr int MAX_RESULT_KINDS = 5;
// The result kind without suffix: variable load with the constant load fixed.
constexpr int PLAIN_RESULT_KIND = 2;
// Rank of a layer that is not ranked (its minimum is undefined or infinite).
constexpr int UNRANKED_LAYER = -2;

// Ranks and describes the critical layers of every kind (DistinctSortedRF,
// RankLayers and the description of VRL_CritLay and VRL_CritLayers per kind),
// then StoreLayerCriticality. A kind whose layer minima are those of an
// earlier kind bit for bit takes its snapped minima, ranks and descriptions.
// Sets stopFlag and ranks nothing when its work array cannot be allocated.
void CriticalLayersStep(FailureEvalState* state);

// Snaps every layer minimum of the kind that lies within 2^-23 of an earlier
// distinct one to that value (in layerMinRF itself) and writes the distinct
// values into distinct (room for layerCount values), most critical first:
// critical before numbers, smaller numbers before larger ones, undefined and
// infinite last. Returns the number of distinct values.
int DistinctSortedRF(FailureEvalState* state, int kind, double* distinct);

// criticality[kind]: UNRANKED_LAYER for every layer when every minimum is
// undefined, infinite or critical; otherwise UNRANKED_LAYER for undefined and
// infinite minima and, for the others, the position of the minimum in the
// sorted distinct values (0 for the most critical layers).
void RankLayers(FailureEvalState* state, int kind, const double* distinct, int distinctCount);

// VRY_Criticality (rank + 1) and VRY_FailureMode (the mode text) of every
// kind on each layer's failure result.
void StoreLayerCriticality(FailureEvalState* state);

// Makes the load response and then the laminate failure result current and
// stores per kind VRL_FailureMode and VRL_FailureM2 (the mode text of the last
// critical layer, "-" without one) and VRL_RF, VRL_MS, VRL_invRF (the most
// critical layer minimum and its margins).
// Right after CriticalLayersStep of the same state, with no minimum or rank
// written in between, it takes what that step found of them.
void LaminateRFStep(FailureEvalState* state);

// With the active state's hasILSS set: per kind and layer the reserve factors
// of the interlaminar shear strength of the interfaces above (t) and below
// (b) the layer, ILSS / |(t13, t23)| of the scaled out-of-plane stresses at
// the top and bottom points (undefined for an interface without strength or
// an unloaded point), into VRY_RF_ILS (with VRY_MS_ILS and VRY_invRF_ILS for
// the plain kind) of the layer failure results; then the laminate failure
// result FR_ILSS of the state's class criteria (found or created) gets per
// kind the most critical of them with the descriptions of its interface
// (FormatLayerInterfaceText, forms 0 and 1) and the mode TXI_FMODE_ILS, or
// "-" without one. outOfPlane is as before afterwards.
void IlssStep();

// From the active state's results of type FR_FPF_ONLY (t) and FR_DLF_ONLY
// (u) under its load response, looked up by its class criteria: creates
// FR_FPF as a copy of t and FR_DLF as a copy of u when missing; takes into
// FR_FPF every kind where FR_ILSS is more critical (creating a reset FR_ILSS
// when missing); creates a reset FR_WRINK when missing; where u is more
// critical than t, gives u (and its layers' type 1 results, CopyLayerKindResults)
// the values of t and marks the first IT_DLFMOD of the case obsolete (plain
// kind); with wrinkling and the degraded pass both asked for, takes into
// FR_DLF the FR_WRINK kinds where wrinkling governs, else the FR_FPF kinds
// below it. Steps whose items are missing are skipped. Without u, an FR_ILSS
// found and the wrinkling step, the results it makes are left pending under
// the response (MarkChildrenPending): created with the values of this call on
// the first read of the response's children, in their places among them.
void CombineResultTypes(double theta);

// The double variables vars (count of them) of the IT_LAMRESRF that
// LamFindResRF would find under the load response with the seven keys, as
// GetItemDoubleVar would read them, into values, without creating the
// response's pending results and without changing any current item. True
// with the values; false when there is no such result, when it is pending
// and a variable is not one of the RF, MS and 1/RF it gets (or is read
// through a callback), or when created children follow the pending ones.
bool LamResRFValuesWithoutCreating(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH,
                                   int resType, const int* vars, int count, double* values);

// The IT_LAMRESRF that LamFindResRF would find under the load response with
// the seven keys, when no created child has them and it is one of the
// response's pending results at the end of its children: the pending
// children are created up to it, as reading them creates them, and those
// after it stay pending. Null, with nothing created, in any other case
// (LamFindResRF then finds it among all the children).
Handle LamCreatePendingResRFThrough(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH,
                                    int resType);

// Copies the laminate failure values of one kind from source to target:
// VRL_FailureMode, VRL_FailureM2, VRL_CritLayers, VRL_CritLay ("-" where the
// source has no text), VRL_RF, VRL_MS and VRL_invRF. Nothing for a null item
// or a kind outside 0 to 4.
void CopyKindResult(Handle source, int kind, Handle target);
// CopyKindResult for all five kinds.
void CopyAllKindResults(Handle source, Handle target);
// Every kind's VRL_RF, VRL_MS, VRL_invRF undefined and its four texts "-".
void ResetLamKindResults(Handle item);

// A new IT_LAMRESRF under the current load response with VRL_ResType type and
// the active state's class criteria, holding a copy of source's values (copy
// not 0) or reset values. Null, with nothing created, without a current load
// response.
Handle CreateLamResultCopy(Handle source, int copy, int type);

// For each of the first n layers of the current laminate (each made current):
// copies VRY_RF, the nine point values (RF, MS, 1/RF at t, m, b) and
// VRY_FailureMode of the kind from the layer failure result of type 0 to that
// of type 1, both of the current loading and of the criterion of the layer's
// ply (PlyFailureFunc), in the layer's result at theta. Layers without both
// are skipped.
void CopyLayerKindResults(int kind, int n, double theta);

// The reserve factor of the core of the current sandwich laminate against
// the transverse shear stress tau: |VRS_s4 / tau| of the first-failure
// strength item of the ply of layer VRL_iLastFaceT + 1 (VRG_PlyAngle is set to
// 0 first). Undefined (DBL_MAX) for |tau| < 0.1, without that layer or item,
// or when VRS_s4 is above a tenth of the undefined value.
double CoreShearRF(double tau);

// ---- sandwich face wrinkling (wrinkling.cpp) ----
//
// Each face of a sandwich laminate is cut out as a virtual face laminate
// ("WRN_LAMVIRT", held and deleted by its handle only, so that a user
// laminate of that name is never touched), its flexural constants and its
// membrane stresses under the loading are read, and the failure-load search
// with the wrinkling criterion (CRIT_WRINKLING) finds per result kind the
// factor at which the face wrinkles on the core. The results go into a
// laminate failure result of type FR_WRINK and into a copy of the laminate's
// result (type + 2) with wrinkling taken into account.

// The name of the virtual face laminate.
constexpr const char* WRINKLING_FACE_LAMINATE = "WRN_LAMVIRT";

// The process-wide values of the wrinkling check, one set reused by every
// step. Undefined values are DBL_MAX.
struct WrinklingValues {
    int face;                          // 1 top, 2 bottom while a face is processed
    Handle faceLaminate;               // the virtual face laminate, or null
    double hTop, hBottom, hCore;       // VRL_h_t, VRL_h_b, VRL_h_c of the laminate
    double Ex, Ey, G, nu;              // flexural constants of the face laminate
    double Ec;                         // VRP_E_3 of the core ply
    double G31, G23;                   // VRP_G_31, VRP_G_23 of the core ply (1 for honeycomb)
    double k, p, r;                    // constant, exponent and thickness ratio of the formula
    double variableLoad[3];            // face stresses x, y, xy of the variable load part
    double constantLoad[3];            // the same of the constant load part
    double stressParts[10];            // search stress parts: x, y, xy scaled; x, y, xy fixed; 4 unused
    double strainParts[8];             // search strain parts: zeros
    double topRF[MAX_RESULT_KINDS];    // per result kind the reserve factor of the top face
    double bottomRF[MAX_RESULT_KINDS]; // the same of the bottom face
};
extern WrinklingValues wrinklingValues;

// Face moduli in axes turned by an angle.
struct WrinklingModuli {
    double E1, E2, G12, nu12, nu21;
};

// The wrinkling step of a first-ply-failure evaluation on the active state,
// after the layers: for a sandwich laminate the reserve factors of both faces
// for every result kind (wrinklingValues.topRF and bottomRF; the state's
// kindValue holds the bottom face's). A kind whose scaled face stresses are
// all below 1 in magnitude is infinite; a face or core without the constants
// the formula needs is undefined. The face laminates are deleted again, by
// handle, before it returns; the state's laminate and load response are
// current afterwards. Nothing for a laminate that is not a sandwich.
void LamWrinklingStep(double theta);
// The same for result kind k inside the degraded pass, on the active
// (degraded) state, the search run for every kind; kind 0 starts the values
// afresh.
void DlfWrinklingStep(int k, double theta);
// When the state asks for wrinkling and its laminate is a sandwich: a new
// FR_WRINK result under the state's load response (StoreWrinklingResult) and
// the combined copy of its laminate result (CombineWrinklingResult); the load
// response is current afterwards. Writes nothing without a load response. A
// face laminate still held is deleted on every path.
void LamStoreWrinklingResult(FailureEvalState* state, double theta);
// The registry's at-load function of the wrinkling criterion: the failure
// index of the trial face stresses (trialStress x, y, xy) into the state's
// kindValue of its kind.
void EvalWrinkling(FailureEvalState* state);
// The registry's evaluate function of the wrinkling criterion: the
// failure-load search (FailureLoadSearch) with CRIT_WRINKLING on the current
// face stresses (wrinklingValues.stressParts and strainParts); the factor
// goes into the state's kindValue of its kind.
void EvalWrinklingSearch(FailureEvalState* state);

// The helpers of the steps.
// The state's kindValue and both faces' reserve factors undefined, face and
// core values, loads and stresses 0, the three thicknesses of the state's
// laminate.
void WrinklingInit(FailureEvalState* state);
// WrinklingCoreProperties of the core layer, then replaces the face laminate
// (the previous one deleted by its handle) with a new one of the layers of
// wrinklingValues.face, made current; none for a face without layers.
void WrinklingFaceLaminate(FailureEvalState* state);
// The core values from the ply of layer j of the laminate (made current): a
// honeycomb core (VRP_Physical 2) gives k 0.33, p 0.5, G31 = G23 = 1 and r =
// face thickness / core thickness (top or bottom face by wrinklingValues.face);
// any other core k 0.5, p 1/3, r 1 and its VRP_G_31, VRP_G_23. E_c is the
// ply's VRP_E_3; undefined without such a layer or ply.
void WrinklingCoreProperties(Handle laminate, int j);
// The flexural constants of the face laminate at theta (the angle of the load
// response, so that moduli and face stresses share their axes), computed with
// the face laminate current; undefined without a face laminate or when it
// cannot be computed.
void WrinklingFaceProperties(double theta);
// The face stresses of wrinklingValues.face from the constant (12) and
// variable (0) parts of the load response of the state's loading at theta; 0
// where a part or the response is missing.
void WrinklingFaceLoads(FailureEvalState* state, double theta);
// The search's stress parts of the state's result kind: scaled and fixed
// face stresses from the face loads times FoS^v or FoS^c of the state and the
// local stability factor VRG_SF_l (1 when it is not set).
void WrinklingFaceStresses(FailureEvalState* state);
// The face moduli in axes turned by phi degrees.
WrinklingModuli WrinklingFaceModuli(double phi);
// The (negative) critical wrinkling stress for the modulus E in a direction
// at angle degrees, with nuProduct = nu12 nu21 of the face in those axes.
double WrinklingCriticalStress(double E, double angle, double nuProduct);
// Fills the FR_WRINK result item from both faces' reserve factors of every
// result kind, with the state's class criteria.
void StoreWrinklingResult(Handle item, FailureEvalState* state);
// Appends a copy of the state's laminate result (its type + 2) under its load
// response and copies into it, per kind, the governing one of the laminate
// result and the wrinkling result W (kindGoverning 0x400 or 0x800). Returns
// the copy; null without a laminate result, load response or W.
Handle CombineWrinklingResult(FailureEvalState* state, Handle W);

// ---- degraded laminates (degraded.cpp) ----
//
// After a first-ply-failure evaluation the degraded pass answers how much
// load the laminate carries once its plies have lost stiffness: a virtual copy
// of the laminate, each layer with a ply copy of its own whose E1, E2 and G12
// become secant moduli (strength over failure strain, tension or compression
// by the sign of the layer's stress or strain at the first-ply-failure load of
// the kind), is analysed once per result kind under the same loading, angle
// and criteria on DegradedFailureState. Its results are type FR_DLF_ONLY (and
// FR_DLF with wrinkling) under the source laminate's load response and layer
// results; the virtual laminate and ply copies are deleted, by handle, before
// the pass returns.

// The names of the virtual laminate and of its ply copies (followed by the
// layer index).
constexpr const char* DLF_VIRTUAL_LAMINATE = "DLF_LAMVIRT";
constexpr const char* DLF_VIRTUAL_PLY = "DLF_PLYVIRT";

// Builds a virtual copy of the laminate and returns it; it is the current
// laminate afterwards. The copy, "DLF_LAMVIRT" under the current case, takes
// the laminate's VRL_Tr and VRL_mr and one lay-up layer per stack layer (the
// first VRL_n, in order) with that layer's thickness and angle and a full copy
// of its ply of its own, appended to the current case as "DLF_PLYVIRT<i>" (i
// from 0; a layer without ply gets none); its lay-up is then finished (ply
// references, stack, stiffness at 0 or VRL_SMClassif "-", lay-up text) and the
// stack rebuilt. The caller deletes it with LamDeleteWithPlies. Null, with
// nothing created, for a null laminate, without a current case or when the
// laminate item cannot be created.
Handle CreateDegradedVirtualLaminate(Handle laminate);

// The degraded-laminate pass at theta, run by the first-ply-failure driver
// after its laminate steps, with FirstPlyFailureState filled (laminate, layer
// lists, load response and laminate result). Claims DegradedFailureState and
// makes it the active state while it runs; the active state before is active
// again on return. Writes per source layer one IT_LAYRESRF of type
// FR_DLF_ONLY into its layer result and the laminate's IT_LAMRESRF of that
// type (and of FR_DLF when wrinkling was checked) under the source's load
// response, replacing results of the same keys that an earlier run left
// there, and the degraded laminate's constants into the first IT_DLFMOD of the
// case (created when missing). A failed allocation, a virtual laminate that
// cannot be made (reported) or a layer without its result items skips the
// rest of the pass. On every path the virtual laminate and its ply copies are
// deleted, the source laminate is current and the state is released. Returns
// the value of FailureEvalRelease.
int LamCalcDegradedFailure(double theta);

// Records the state's kindValue of its resultKind as the reserve factor (with
// margin and inverse) of its current layer, kind and point in layerRFRecords.
// The layer minimum of the kind (slot 0) and criticalPoint take it when the
// minimum is undefined or infinite, the value is critical, or the value is at
// most the minimum while that is not critical: a critical value always wins,
// equal values go to the later point, and an undefined value never replaces a
// defined one. Nothing without records or outside the state's layers, kinds
// and points.
void StoreLayerPointRF(FailureEvalState* state);

// The most critical layer minimum of result kind k over the layers of the
// degraded state, folded in layer order by the rule of StoreLayerPointRF from
// undefined; undefined without records.
double MinLayerRFOverLayers(int k);

// ---- failure analysis at a given load (atload.cpp) ----

// The first-ply-failure analysis of the current laminate under the current
// loading at theta (degrees) for a caller that judges a laminate under given
// forces (the finite-element solver and result import): sets VRG_ResType of
// the options item to FR_FPF (nothing without an options item), computes a
// missing load response from the mechanical loads alone
// (LamLoadCalcMechanical; an existing one at theta is used as it is), runs the
// evaluation of LamCalcFPF (for a metal sandwich with its mode step, which
// updates the plate run's governing rows), and makes the
// laminate failure result of the current settings at theta current. Returns
// 1 with that result current; 0, with no IT_LAMRESRF current, when the
// evaluation left no such result (no current laminate or loading, a failed
// allocation, a layer without its strengths).
int LamCalcFailureAtLoad(double theta);

// ---- failure settings (settings.cpp) ----

// Makes sure the first-ply-failure result of the current laminate for the
// current loading and failure settings exists at LaminateAnalysisAngle: when
// LamFindFailureResult (1) finds none, runs LamCalcFPF at that angle and looks
// again (the result is then current); with VRG_DDF set, then evaluates the
// design-factor result (LamEvalFailureResult).
void ApplyFailureSettings();

// ApplyFailureSettings for a caller that makes the laminate current right
// after it, which clears the load response and result that it selects:
// without VRG_DDF the computed result is not looked up, so that the load
// response's results left pending stay pending.
void ApplyFailureSettingsBeforeLaminate();

// The display name of registry entry index (the registry is created when
// missing); null when no entry has that index.
const char* FailureCriterionName(int index);

// Resets the criterion of every ply class on the options item to its default
// (VRG_FFuncN 2 Tsai-Hill, VRG_FFuncNC 23 None, VRG_FFuncNH 6 Von Mises,
// VRG_FFuncNCH 23, VRG_FFuncNUD 5 Puck 2D, VRG_FFuncNADH 23) with the registry
// name in its name variable (VRG_FailureFunc ...), empties
// VRG_FailureFunctionsC and sets VRG_MultipleCrit and VRG_MultiFFPlyType to 0.
// Returns 1 when every class got its index and name; 0 when a name is
// missing from the registry (the index is still set) or without an options
// item (nothing changed).
int ResetFailureCriterionSelection();

// The criteria of the six classes as one line, joined by "; ": the
// unidirectional one (the name of entry index in a multiple-criteria run for
// that class, VRG_MultiFFPlyType 1, else VRG_FailureFuncUD), the other
// reinforced one (entry index in a run for that class, 12, else the name of
// entry VRG_FFuncN), then VRG_FailureFuncH, VRG_FailureFuncCH,
// VRG_FailureFuncC and VRG_FailureFuncADH. A missing text or name is "(NULL)".
std::string FailureSettingsText(int index);

// Makes each laminate of the analysis selection (AnalysisSelection.laminates)
// current in turn and runs the action on it; entries that are null or not
// laminates are skipped. The laminate current before is current again
// afterwards when there was one. Nothing without the selection.
void ForEachSelectedLaminate(void (*action)());

// LamDeleteResults for every laminate of the analysis selection
// (AnalysisSelection.laminates); the laminate current before is current again
// afterwards when there was one. Items of other types are skipped.
void LamListDeleteResults();

// LamAssignFailureFuncs for every laminate of the analysis selection, like
// LamListDeleteResults.
void ReassignSelectedLaminateCriteria();

// ---- ply-class criteria, result clean-up, first-ply failure (criteria.cpp, deleteresults.cpp, fpf.cpp) ----

// The substitutions between the homogeneous-material and orthotropic forms of
// a criterion (registry indices). To orthotropic: 6 (Von Mises) becomes 2
// (Tsai-Hill), 8 becomes 1 and 7 becomes 0 (maximum stress and strain), 23
// (None) stays; to homogeneous: 1 becomes 8 and 0 becomes 7. Every other
// number passes unchanged.
int ToOrthotropicCriterion(int criterion);
int ToHomogeneousCriterion(int criterion);

// The criterion of the reinforced plies of the options item, unidirectional
// (unidirectional not 0: VRG_FFuncNUD) or other (VRG_FFuncN); in a
// multiple-criteria run (VRG_MultipleCrit 1) for the class it runs for
// (VRG_MultiFFPlyType 1 unidirectional, 12 other) element VRG_MultipleCritInd
// of VRG_FailureFunctionsI instead. 0 without an options item.
int GetReinforcedFailureFunc(int unidirectional);

// The failure criterion that the options item sets for plies of the class
// (classIndex = VRP_Physical - 1: 0 core, 1 honeycomb core, 2 homogeneous, 3
// reinforced, 4 adhesive, 5 metal sandwich), the mechanical behaviour
// (VRP_Mechanical; 1 and 2 are isotropic) and the reinforcement
// (VRP_Reinforcement; 1 to 3 unidirectional). Core, homogeneous and adhesive
// plies take VRG_FFuncNC, VRG_FFuncNH, VRG_FFuncNADH, in the orthotropic form
// unless isotropic; honeycomb cores VRG_FFuncNCH; reinforced plies
// GetReinforcedFailureFunc, the other ones in the homogeneous form when
// isotropic; metal sandwich plies 24. 23 (None) for any other class. The
// value is returned as set, registered or not (see LamAssignFailureFuncs).
int GetDefaultFailureFunc(int classIndex, int mechanical, int reinforcement);

// The criterion of a ply: GetDefaultFailureFunc of its class (VRP_Physical
// 1 to 6), else 23 (None); null ply gives 23.
int PlyFailureFunc(Handle ply);

// Stores in VRY_FFunc of each of the first VRL_n layers of the current
// laminate the criterion of its ply (PlyFailureFunc); an index that is not
// registered becomes 23 (None) after one message per distinct index and call.
// ORs the extended-data request bits of those criteria into extRequest (the
// evaluation clears it first). The last layer stays the current layer.
// Nothing without a current laminate.
void LamAssignFailureFuncs();

// Deletes the analysis results of the current laminate: its load responses
// (IT_LAMLRSP, with their parts and failure results) and IT_MSWRES items, as
// children or grandchildren, and the layer load responses (IT_LAYRESXX) and
// layer failure results (IT_LAYRESRF) of the results of its first VRL_n
// layers, as children or grandchildren. Nothing without a current laminate.
void LamDeleteResults();

// The first-ply-failure analysis of the current laminate for the current
// loading at theta (degrees), on FirstPlyFailureState: finds the laminate load
// response (computing it when missing), evaluates every layer, point and
// result kind with the layer's criterion, then the laminate steps (critical
// layers, laminate reserve factors, interlaminar shear, wrinkling, the
// degraded pass when VRG_DLF asks for it, the combination of result types)
// and releases the state. The results are items under the load response and
// the layer results; a step that cannot run (an allocation, a layer without
// its result items or strengths) stops the evaluation, skipping the later
// steps but not the combination and the release. Does nothing without a
// current laminate and loading. Returns 1.
int LamCalcFPF(double theta);

// ---- probabilistic analysis: distributions, random numbers, random variables, run context (distributions.cpp, uniform.cpp, randomvars.cpp, probcontext.cpp, probresults.cpp) ----

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Distribution identifiers: the codes of VRP_Distribution, VRD_Distribution
// and VRPB_ResDistrib, whose text-code rows carry the file words "NONE",
// "NORMAL", "LOGNORMAL", "WEIBULL" and "EVD".
enum ProbDistributionId : int {
    PD_NONE = 0,
    PD_NORMAL = 1,        // parameters: mean mu, standard deviation sigma
    PD_LOGNORMAL = 2,     // mu and sigma of ln x
    PD_WEIBULL = 3,       // scale lambda, shape k
    PD_EXTREME_VALUE = 4, // largest extreme value (Gumbel): location u, scale alpha
};

// A density, distribution function or inverse distribution function, called
// as (x or p, parameter 1, parameter 2).
using ProbDistFn = double (*)(double x, double parameter1, double parameter2);

// One row of the distribution table.
struct ProbDistribution {
    int id;            // ProbDistributionId; -1 ends the table
    ProbDistFn density;
    ProbDistFn cdf;
    ProbDistFn inverse;
};

// The four distributions in identifier order, ended by a row with id -1.
extern const ProbDistribution ProbDistributions[];

// The row of the identifier; null for any other identifier (0 included).
const ProbDistribution* FindProbDistribution(int id);

// Converts a mean and a standard deviation into the two parameters of the
// distribution: normal (mean, sd); log-normal mu = ln(mean / sqrt(d)), sigma =
// sqrt(ln d), d = 1 + (sd / mean)^2; Weibull shape k = (sd / mean)^-1.08 and
// scale lambda = mean / GammaFunction(1 + 1/k) (parameter 1 lambda, 2 k);
// extreme value alpha = 1.283 / sd, u = mean - 0.577 / alpha (parameter 1 u,
// 2 alpha). Returns 1; returns 0 and changes nothing when mean or sd is not
// positive or the identifier names no distribution.
int ProbMomentsToParams(int id, double mean, double sd, double* parameter1, double* parameter2);

// The densities, distribution functions and inverses of the table, each with
// the distribution's two parameters. A non-positive sigma, lambda, k or
// alpha, an x below 0 for the log-normal and Weibull distributions (x of 0
// too for the log-normal density) and a p outside the open interval (0, 1)
// for the inverses give NaN.
double NormalPdf(double x, double mu, double sigma);
double NormalCdf(double x, double mu, double sigma);
double NormalInverse(double p, double mu, double sigma);
double LogNormalPdf(double x, double mu, double sigma);
double LogNormalCdf(double x, double mu, double sigma);
double LogNormalInverse(double p, double mu, double sigma);
double WeibullPdf(double x, double lambda, double k);
double WeibullCdf(double x, double lambda, double k);
double WeibullInverse(double p, double lambda, double k);
double ExtremeValuePdf(double x, double u, double alpha);
double ExtremeValueCdf(double x, double u, double alpha);
double ExtremeValueInverse(double p, double u, double alpha);

// The standard normal distribution function at x >= 0 (a polynomial
// approximation, absolute error below 7.5e-8), and at any z by symmetry.
double StdNormalCdfAbs(double x);
double StdNormalCdf(double z);

// The standard normal quantile Z(p) (a rational approximation, error below
// 1.5e-8); NaN for p outside the open interval (0, 1).
double StdNormalInverse(double p);

// The gamma function for x >= 1 (a polynomial approximation on [1, 2] after
// reduction, relative error below 3e-7); infinity when it overflows. Smaller
// x are outside its domain.
double GammaFunction(double x);

// The mean of n values, accumulated as a running mean; 0 for n < 1.
double RunningMean(const double* values, int n);

// The sample standard deviation of n values about the mean (divisor n - 1);
// 0 for fewer than two values, which show no spread.
double SampleStdDev(int n, const double* values, double mean);

// Completes a standard deviation and a coefficient of variation from each
// other for a variable of absolute mean absMean >= 0: a deviation not above
// 1e-7 becomes absMean * cov (cov itself when absMean is 0); then a
// coefficient not above 1e-7 becomes sd / absMean (sd itself when absMean is
// 0). Returns 1 when both are positive afterwards, else 0.
int ProbCompleteDeviation(double absMean, double* sd, double* cov);

// The number of samples for a confidence c and an admissible relative error
// e of the mean, both in percent: trunc((200 / e)^2 p / (1 - p)) + 1 with p =
// c / 100. Returns 0, no valid count, for c outside [0, 100), e not positive
// or a count beyond the int range.
int ProbSampleCount(double confidence, double error);

// Writes n uniform deviates in (0, 1) (at most 0.99999988) into out, from the
// combined generator whose first value is the caller's seed cell: a cell
// that is not positive starts the generator afresh from -seed (0 behaves as
// 1), so the same seed always gives the same deviates; the cell holds the
// generator's value after every deviate. The rest of the state is
// process-wide: one probabilistic run at a time.
void ProbRandomUniform(double* out, int32_t* seedCell, int n);

// Variable filter bits of a probabilistic analysis (VRPB_VarFilter).
enum ProbFilterBit : int {
    PF_ELASTIC = 1,       // ply elastic constants
    PF_THERMAL = 2,       // ply thermal expansion
    PF_MOISTURE = 4,      // ply moisture expansion
    PF_LAYER_ANGLES = 8,
    PF_STRENGTHS = 16,
    PF_LOADS = 32,
};

// A set carries at most this many random variables.
constexpr int PROB_MAX_SET_VARS = 20;

// The 15 ply properties a ply sample writes, in the order of
// PlyPropertyVars: E_1, E_2, E_3, G_12, G_23, G_31, nu_12, nu_23, nu_13,
// alpha_1..3, beta_1..3.
constexpr int PLY_PROPERTY_COUNT = 15;
extern const int PlyPropertyVars[PLY_PROPERTY_COUNT];

// One random variable of a set. Before ProbPrepareDistParams parameter2
// holds the standard deviation; afterwards a drawn value is
// (F^-1(u; parameter1, parameter2) - shift) * sign, which has the mean (sign
// included) and the standard deviation of the variable.
struct RandomVar {
    int var = -1;            // variable number
    int distribution = 0;    // ProbDistributionId
    bool random = false;     // false: the variable keeps its nominal value
    double mean = 0.0;       // nominal value
    double cov = 0.0;        // coefficient of variation
    double parameter1 = 0.0;
    double parameter2 = 0.0;
    double shift = 0.0;
    double sign = 1.0;
};

// The random variables of one item: a sample ply (IT_PLY), its first-failure
// strength item (IT_STRESS), a layer of the sample laminate (IT_LAYER) or a
// load part of the sample loading (IT_LOADPART).
struct RandomVarSet {
    Handle item = nullptr;
    int itemType = 0;
    std::vector<RandomVar> vars;  // at most PROB_MAX_SET_VARS
    // Ply sets: the 15 properties of the ply when the set was built, the
    // nominal values of every sample.
    double plyNominal[PLY_PROPERTY_COUNT] = {};
};

// Indices of the integer settings of a run.
enum ProbSettingIndex : int {
    PS_KIND = 0,               // VRPB_Analysis: 0 properties, 1 load response, 2 strength
    PS_VAR_FILTER = 1,         // VRPB_VarFilter, ProbFilterBit
    PS_PROPERTY_SETS = 2,      // property sets: plies, then layers
    PS_PROPERTY_VARS = 3,
    PS_LAM_RESULTS = 4,        // laminate-property result variables
    PS_SAMPLES = 5,            // n
    PS_SET_BITS = 6,           // 2 plies carry random variables, 1 layers do
    PS_STRENGTH_SETS = 9,
    PS_STRENGTH_VARS = 10,
    PS_ALLOWABLE_RESULTS = 11, // strength-allowable result variables
    PS_LOAD_SETS = 13,
    PS_LOAD_VARS = 14,
    PS_LOAD_RESULTS = 15,      // load-response result variables
    PS_FAILURE_RESULTS = 16,   // failure result variables
    PROB_SETTING_COUNT = 17,
};

// Indices of the real settings, the names and the run objects of a run.
enum ProbRealIndex : int { PR_CONFIDENCE = 0, PR_ERROR = 1, PR_LAYER_ANGLE_ERROR = 2, PROB_REAL_COUNT = 3 };
enum ProbNameIndex : int { PN_SAMPLE_LAMINATE = 0, PN_LAMINATE = 1, PN_SAMPLE_LOADING = 2, PN_LOADING = 3, PROB_NAME_COUNT = 4 };
enum ProbRunObjectIndex : int {
    PO_ANALYSIS = 0,          // the IT_PROPABSA item
    PO_SAMPLE_LAMINATE = 1,
    PO_SAMPLE_LOADING = 2,
    PO_LAM_RESULT = 3,        // IT_LAMRES of the sample laminate at angle 0
    PO_STRENGTH = 4,          // IT_STRENGTH of the sample laminate
    PO_LOAD_RESPONSE_PART = 5, // IT_LAMLRSXX of the sample
    PO_FAILURE_RESULT = 6,    // IT_LAMRESRF of the sample
    PROB_RUN_OBJECT_COUNT = 7,
};

// The lists of a run, by their tags: result-variable lists 4 to 7 and
// random-variable set lists 8 to 10.
enum ProbListTag : int {
    PT_LAM_RESULTS = 4,
    PT_ALLOWABLE_RESULTS = 5,
    PT_LOAD_RESULTS = 6,
    PT_FAILURE_RESULTS = 7,
    PT_PROPERTY_SETS = 8,
    PT_STRENGTH_SETS = 9,
    PT_LOAD_SETS = 10,
};

// Temporary sample files: 0 laminate properties, 1 strength allowables, 2
// load response, 3 failure margins.
constexpr int PROB_SAMPLE_FILE_COUNT = 4;

// Everything one probabilistic run works with. Freeing it (ProbFreeContext)
// closes the sample files still open and removes every sample file made.
struct ProbAnalysisContext {
    int32_t seed = 0;                       // seed of the last sample loop
    int32_t settings[PROB_SETTING_COUNT] = {};
    double reals[PROB_REAL_COUNT] = {};     // confidence %, admissible error %, layer angle error (degrees)
    std::string names[PROB_NAME_COUNT];     // sample laminate, analysed laminate, sample loading, analysed loading
    Handle runObjects[PROB_RUN_OBJECT_COUNT] = {};
    FILE* sampleFiles[PROB_SAMPLE_FILE_COUNT] = {};
    std::string sampleFilePaths[PROB_SAMPLE_FILE_COUNT]; // empty until the file is made
    // Per sample file, the values its lines give when read back, in the
    // order written (ProbWriteSampleLine); emptied when the file is made.
    std::vector<double> sampleValues[PROB_SAMPLE_FILE_COUNT];
    std::vector<int> resultLists[4];        // tags 4 to 7: variable numbers in output order
    std::vector<RandomVarSet> varSets[3];   // tags 8 to 10

    ProbAnalysisContext() = default;
    ProbAnalysisContext(const ProbAnalysisContext&) = delete;
    ProbAnalysisContext& operator=(const ProbAnalysisContext&) = delete;
    ~ProbAnalysisContext();
};

// A new context, all settings zero and all lists empty; null when memory
// runs out.
ProbAnalysisContext* ProbNewContext();

// The probabilistic results of the case, or null. Results whose laminates,
// layers, plies, strengths, constituents or loadings changed since their run
// made them are deleted first: they no longer describe what the case holds.
Handle CurrentProbResults();
// Called when a run has made its results: their inputs as they stand now.
void NoteProbResultsMade();

// A new context for the current IT_PROPABSA item of the current case, stored
// as run object PO_ANALYSIS; null (nothing made) when there is no such item.
ProbAnalysisContext* ProbCreateContext();

// Fills the context from its analysis item: VRPB_Confidence, VRPB_ErrorProc
// and VRPB_LayAngErr into the reals, VRPB_Analysis and VRPB_VarFilter into
// the settings, VRPB_LaminateName into name PN_LAMINATE (empty when the item
// has none) and the sample count (ProbSampleCount) into PS_SAMPLES; reports
// the kind in *kind. Returns the item; null without an analysis item, or
// when the confidence and error give no valid sample count (no run may then
// take place).
Handle ProbReadAnalysisItem(ProbAnalysisContext* context, int* kind);

// Deletes the context (null does nothing), closing its open sample files and
// removing the sample files it made.
void ProbFreeContext(ProbAnalysisContext* context);

// The result-variable list (tags 4 to 7) or the set list (tags 8 to 10) of
// the context; null for another tag.
std::vector<int>* ProbResultList(ProbAnalysisContext* context, int tag);
std::vector<RandomVarSet>* ProbVarSets(ProbAnalysisContext* context, int tag);

// Makes sample file k (0 to 3) as a new temporary file with a unique name
// in the temporary folder and opens it for writing; its path is kept in the
// context. Returns 1; 0 (nothing open) for a bad index or when the file
// cannot be made. A file of that index made before is closed and removed,
// and the values kept of it are dropped.
int ProbOpenSampleFile(ProbAnalysisContext* context, int fileIndex);

// Closes the sample files of the context that are open; their paths stay.
void ProbCloseSampleFiles(ProbAnalysisContext* context);

// Closes and removes every sample file of the context and forgets its path.
void ProbRemoveTempFiles(ProbAnalysisContext* context);

// The result-variable lists of a run. Each replaces its list in the
// context and stores its length in the setting named: ProbLamResultList
// (tag 4, PS_LAM_RESULTS) the 13 laminate properties, only the four
// expansion coefficients when the variable filter has no bit besides
// PF_THERMAL and PF_MOISTURE; ProbAllowableResultList (tag 5,
// PS_ALLOWABLE_RESULTS) the 14 first-ply-failure strength allowables;
// ProbLoadResultLists (tags 6 and 7, PS_LOAD_RESULTS and PS_FAILURE_RESULTS)
// the 9 load-response strains and curvatures and the 3 failure margins.
// They return the length, the sum of both for ProbLoadResultLists.
int ProbLamResultList(ProbAnalysisContext* context);
int ProbAllowableResultList(ProbAnalysisContext* context);
int ProbLoadResultLists(ProbAnalysisContext* context);

// 1 when the variable filter accepts the ply variable as a random property:
// PF_ELASTIC E_1, E_2, G_12, G_23, G_31, nu_12, nu_13, nu_23; PF_THERMAL
// alpha_1, alpha_2; PF_MOISTURE beta_1, beta_2. Else 0.
int ProbVarFilterAccepts(int var, int filter);

// 1 for the strength variables that can be random: VRS_s1c, VRS_s1t,
// VRS_s2c, VRS_s2t, VRS_s4, VRS_s5, VRS_s6.
int ProbIsStrengthVar(int var);

// Gives the set count zeroed variables and no item. Returns 1; 0 (set
// empty) when count lies outside 0 to PROB_MAX_SET_VARS or memory runs out.
int ProbAllocVarSet(RandomVarSet* set, int count);

// The random ply properties of a sample ply: the entries of VRP_StatVarName
// that name a variable the filter accepts, in table order and at most
// PROB_MAX_SET_VARS (empty and unknown names are skipped), each with the
// ply's current value as mean, the distribution of VRP_Distribution and the
// standard deviation of VRP_StdDev at the same position (no distribution and
// the undefined deviation when those tables are shorter), and the
// coefficient of variation sd / |mean|
// (sd when the mean is 0). Also keeps the ply's 15 property values as the
// nominal values of its samples. Parameters are not prepared. Returns 1, 0
// when the set cannot be allocated.
int ProbPlyVarSet(Handle ply, RandomVarSet* set, int filter);

// The angle set of a layer: VRY_Ltheta, normal with mean the layer's angle
// theta and standard deviation sigma (the parameters are built around 720
// and shifted back, so no preparation follows). Returns 1, 0 when the set
// cannot be allocated.
int ProbLayerAngleVarSet(Handle layer, RandomVarSet* set, double sigma);

// 1 when an entry of the ply's VRP_StatVarName names a strength variable
// (ProbIsStrengthVar), else 0 (also for a null ply).
int ProbPlyHasStrengthVars(Handle ply);

// The strength set of a sample ply on its first IT_STRESS child of VRS_Type 1:
// the strength variables named in VRP_StatVarName (at most
// PROB_MAX_SET_VARS), mean the strength item's value, distribution and
// standard deviation from the ply's tables; the parameters are prepared. The
// ply becomes current. Returns the number of variables; 0 (set empty) when
// the ply has no such strength item.
int ProbStrengthVarSet(Handle ply, RandomVarSet* set);

// With PF_STRENGTHS in the filter: one strength set (tag 9) per ply of the
// sample laminate (found by name PN_SAMPLE_LAMINATE) that
// ProbPlyHasStrengthVars, PS_STRENGTH_SETS and PS_STRENGTH_VARS set; no sets
// without such a laminate or ply. Then, for the strength kind (2), sample
// file 1 is opened, and the strength-allowable result list is made. Returns
// the number of strength variables (0 when none); -1 when sample file 1
// cannot be opened or memory runs out.
int ProbPrepareStrengths(ProbAnalysisContext* context);

// VRD_Distribution of the load part; 0 for a null part.
int ProbLoadPartDistribution(Handle part);

// The load set of a load part: each of the 12 load components VRD_f1 ..
// VRD_tt whose value v has |v| >= 1 and lies strictly inside the limits of
// the quantity of VRD_f1, with mean v, standard deviation VRD_CoeffOfVar *
// |v|, the part's distribution and coefficient of variation VRD_CoeffOfVar;
// the parameters are prepared. Returns the number of variables.
int ProbLoadPartVarSet(RandomVarSet* set, Handle part);

// With PF_LOADS in the filter: one load set (tag 10) per load part of the
// current loading (the sample loading) with a distribution, the part with
// VRD_Part 1 first, then VRD_Part 0; PS_LOAD_SETS and PS_LOAD_VARS set.
// Returns the number of load variables, -1 when memory runs out.
int ProbLoadVarSets(ProbAnalysisContext* context);

// Prepares the distribution parameters of every variable of the set: sign
// and absolute mean a; the deviation completed (ProbCompleteDeviation);
// shift = 10 sd when a / sd < 10; the parameters for mean a + shift. A
// variable without a known distribution or without a usable deviation, or
// whose mean or deviation is not a finite value below the undefined marker,
// is not random. Returns the number of random variables.
int ProbPrepareDistParams(RandomVarSet* set);

// Draws one sample of each of the sets and writes it into their items: a
// load part takes one deviate for all its components, every other set one
// per variable in variable order (non-random variables use theirs up too).
// Ply sets write all 15 properties, drawn or nominal (the values kept when
// the set was built), related by the ply's mechanical class
// (VRP_Mechanical); strength sets write the drawn
// strengths and copy them within the class's groups; layer angles are
// brought back into -90 to 90 by one turn of 180; non-random variables of
// the other sets are not written.
void ProbDrawSample(RandomVarSet* sets, int32_t* seedCell, int setCount);

// ---- probabilistic run, sample objects and statistics (probrun.cpp, probsample.cpp, probstats.cpp) ----

// When not 0, every sample loop starts its generator from minus the absolute
// value of this seed instead of the clock, so that a run can be repeated.
extern int32_t ProbFixedSeed;

// The message of the last ProbAnalysisRun that failed ("Failure to init
// propabilistic analysis" for a failed preparation, "Unspecified propabilistic
// analysis error" for a failed sample or statistics step); empty after a
// completed or cancelled run. The run may execute on the analysis worker, so
// it shows no message itself: the caller reports this text on the GUI thread.
const char* ProbLastRunError();

// Outside a batch run (RunMode RUN_BATCH) with the cancel flag of
// AnalysisRunState set: shows "Analysis stopped by user" and returns 0.
// Otherwise shows the text, followed by " <percent>%" when percent >= 0,
// through ShowAnalysisProgress and returns 1.
int ProbShowProgress(const char* text, int percent);

// The progress step of a loop of n samples: 10 percent up to 10000 samples,
// 5 up to 20000, 2 up to 100000, else 1, and n div (100 div step) samples
// per step.
void ProbProgressStep(int n, int* percentStep, int* samplesPerStep);

// Appends one line to a sample file: per variable of the list, in order, its
// value in the item as " %-14.6e", a value above 1.7e308 (a marker) or not
// finite as 0; then a line end. With kept, appends to it the values the
// line's texts give when read back as ProbReadSampleFile reads them. Returns
// 1; 0 for a null file or item or a failed write.
int ProbWriteSampleLine(FILE* file, const std::vector<int>& list, Handle item, std::vector<double>* kept = nullptr);

// Makes the sample laminate of the laminate named PN_LAMINATE
// (ProbLamCreatePlies) with only the properties samples read
// (LamPropertiesForSamplesOnly), sets its ply classes, makes it current, builds the
// property sets (tag 8: one per ply when the filter has a ply-property bit,
// one per stack layer when it has PF_LAYER_ANGLES) with their parameters,
// opens sample file 0 and makes the laminate-property list. Returns 1; 0 when
// the laminate is not found, a set cannot be built or the file cannot be
// made (run object PO_SAMPLE_LAMINATE is set as soon as the copy exists).
int ProbPrepare(ProbAnalysisContext* context);

// The sample loop of the kind (0 properties, 1 load response, 2 strength):
// with VRG_LamAngle at 0 (restored afterwards), for each of PS_SAMPLES
// samples draws the sets of the kind, evaluates the sample objects, filters
// the result lists at the first sample and appends a line to each sample
// file of the kind; progress "Random variable analysis" at each step, where
// the cancel flag is read. Returns 1 with the files complete and closed; 0
// with the files closed when the cancel flag stopped the loop or a sample
// could not be evaluated or written (ProbLastRunError says which).
int ProbRunSamples(ProbAnalysisContext* context, int kind);
int ProbRunLamProperties(ProbAnalysisContext* context);
int ProbRunLoadResponse(ProbAnalysisContext* context);
int ProbRunStrength(ProbAnalysisContext* context);

// Runs the analysis of the kind on a context filled by ProbReadAnalysisItem:
// preparation, sample loop, statistics into the analysis item and ProbFinish.
// Returns 1 when all completed. Returns 0 for another kind, a failed
// preparation, a failed sample, a cancel or failed statistics; the sample
// objects are then removed and the analysed laminate and loading made current
// again. Always frees the context, which removes the sample files.
int ProbAnalysisRun(ProbAnalysisContext* context, int kind);

// A copy "__pro_lam_" of the laminate, linked as the last child of the
// current case, with copies "__pro_lam_ply0", "__pro_lam_ply1", ... of the
// plies of its VRL_PlyRefList (each also linked to the case, with a second
// copy of its strength items of VRS_Type 1 and 0 appended) that its
// reference lists, stack layers and formal layers name instead of the
// originals; its stack is rebuilt and classified. The current laminate and
// ply are as before. Null for a null laminate, without a current case or when
// the copy cannot be made.
Handle ProbLamCreatePlies(Handle laminate);

// Completes the elastic constants of every ply of the laminate's
// VRL_PlyRefList by the class their given constants fit (MatClassifyConstants,
// MatCompleteByClass) and stores the class of that material code in
// VRP_Mechanical when different; a ply whose constants fit no class is left
// as it is.
void ProbSetPlyClasses(Handle laminate);

// Deletes the results cached on the laminate: its IT_LAMRES items, the
// IT_PLYRES items of its plies and, when bit 1 of setBits is set or the kind
// is 1 or 2, the IT_LAYRES items of its VRL_n stack layers, and with bit 1
// the kept rotation terms. Nothing for a null laminate.
void ProbClearSampleResults(Handle laminate, int setBits, int kind);

// The sample loading of a load-response run: the current loading's name into
// PN_LOADING, a copy "__pro_load__" (not linked to the case) made current and
// run object PO_SAMPLE_LOADING, the sample laminate's load responses limited
// to the items the first-ply failure reads (LamLoadCalcFailureItemsOnly), its
// load sets (ProbLoadVarSets), sample files 2 and 3 opened and the
// load-response and failure lists made. Returns the
// number of their result variables; 0 when there is no loading, it cannot be
// copied, a set or a file cannot be made.
int ProbPrepareLoading(ProbAnalysisContext* context);

// The load response and first-ply-failure result of the sample laminate
// under the sample loading at angle 0 (its old load responses deleted first;
// EvalLaminateMargins), into run objects PO_LOAD_RESPONSE_PART (load type 24)
// and PO_FAILURE_RESULT (the IT_LAMRESRF of the current criterion keys and
// FR_FPF). Returns 1; 0 when a sample object or one of the results is
// missing.
int ProbSampleLoadResponse(ProbAnalysisContext* context);

// The strength allowables of the sample laminate, computed on a temporary
// copy and kept as the sample laminate's only IT_STRENGTH child, run object
// PO_STRENGTH. Returns 1 when there is one, else 0.
int ProbSampleAllowables(ProbAnalysisContext* context);

// Deletes the sample laminate with its ply copies (every laminate's
// properties and load responses computed in full again) and the sample loading, clears the run
// objects they fill and makes the analysed laminate (and the
// analysed loading, when one was noted) current again.
void ProbDeleteSampleObjects(ProbAnalysisContext* context);

// After the statistics of a completed run: ProbDeleteSampleObjects, then the
// nominal values of the analysed objects into VRPB_Nominal (laminate
// properties; load response and failure for kind 1; allowables for kind 2).
void ProbFinish(ProbAnalysisContext* context, int kind);

// Slots of a statistics row.
enum ProbStatsSlot : int {
    PSR_MEAN = 0,
    PSR_LOG_MU = 1,
    PSR_EV_U = 2,
    PSR_STD_DEV = 3,
    PSR_LOG_SIGMA = 4,
    PSR_EV_ALPHA = 5,
    PSR_COV = 6,
    PSR_WEIBULL_LAMBDA = 7,
    PSR_WEIBULL_K = 8,
    PSR_FIT = 9,      // goodness-of-fit statistic of the selected distribution
    PSR_CONF_P = 10,  // value at cumulative probability 1 - confidence
    PSR_CONF_N = 11,  // value at cumulative probability confidence
    PSR_MEDIAN = 12,
    PSR_MAX = 13,
    PSR_MIN = 14,
    PROB_STATS_ROW_SIZE = 19,
};

// Estimator status: the sample has mean and standard deviation 0.
constexpr int PROB_STATS_DEGENERATE = 1;

// An estimator: (row, values sorted ascending, in/out distribution, n, in/out
// status). ProbEstMean the running mean; ProbEstStdDev the sample deviation
// and coefficient of variation (1 for a mean of 0; a sample of mean and
// deviation 0 is degenerate); ProbEstDistParams the log-normal, extreme-value
// and Weibull parameters from the mean and deviation (ProbMomentsToParams;
// left 0 where that refuses); ProbEstGoodnessOfFit the Anderson-Darling
// statistics of the normal, log-normal and Weibull candidates (the last two
// only for positive samples) and the selected distribution, no
// distribution and the undefined statistic below a coefficient of variation
// of 1e-7; ProbEstQuantiles the values at the row's three probabilities from
// the selected distribution, else the sample quantiles (x[trunc(q n)] for odd
// n, the mean of it and the value below for even n), and the extremes.
using ProbEstimator = void (*)(double* row, const double* sorted, int* distribution, int n, int* status);
void ProbEstMean(double* row, const double* sorted, int* distribution, int n, int* status);
void ProbEstStdDev(double* row, const double* sorted, int* distribution, int n, int* status);
void ProbEstDistParams(double* row, const double* sorted, int* distribution, int n, int* status);
void ProbEstGoodnessOfFit(double* row, const double* sorted, int* distribution, int n, int* status);
void ProbEstQuantiles(double* row, const double* sorted, int* distribution, int n, int* status);

// The whole row of n values (sorted in place): probabilities 1 - p, p and
// 0.5 (p = confidence / 100) into the quantile slots, then the estimators in
// order; a degenerate sample keeps zero quantiles and distribution 0.
void ProbEstimateRow(double* row, double* values, int* distribution, int n, double confidence);

// The Anderson-Darling statistic of n sorted values (of their logarithms
// when logarithmic) against the normal distribution (mu, sigma), with the
// small-sample factor 1 + 0.75 / n + 2.25 / n^2, and against the Weibull
// distribution (shape k, scale lambda) with 1 + 0.2 / sqrt(n). DBL_MAX (the
// undefined value) when a parameter is not positive or the sum is not finite.
double AndersonDarlingNormal(int n, const double* sorted, double mu, double sigma, int logarithmic);
double AndersonDarlingWeibull(int n, const double* sorted, double k, double lambda);

// Of the normal, log-normal and Weibull statistics the one with the smallest
// ratio to its critical value at significance 0.05 (the earlier on a tie);
// *distribution is its identifier when the ratio is below 1, else PD_NONE.
// Returns that statistic.
double ProbSelectBestFit(int* distribution, const double statistics[3]);

// Keeps of the list the variables whose value in the item is below 1.7e308,
// in order, and returns their count; a null item empties the list.
int ProbFilterResultVars(std::vector<int>* list, Handle item);

// Reads n lines of count values of sample file k into matrix element (j, i)
// = matrix[j n + i]. Returns 1; 0 when the file cannot be opened or holds
// fewer values.
int ProbReadSampleFile(const ProbAnalysisContext* context, int fileIndex, double* matrix, int count, int n);

// Writes the rows (PROB_STATS_ROW_SIZE doubles each) and distributions of the
// list into the analysis item's tables from startRow on, VRPB_NumResVars =
// startRow + the list's count and VRPB_NumSamples.
void ProbStoreStatistics(ProbAnalysisContext* context, int listTag, const double* rows, const int* distributions,
                         int settingIndex, int startRow);

// The statistics of one list from its sample file, stored from startRow on:
// the file's values as the run kept them when it kept them all, else as read
// from the file. Returns startRow + the count (startRow for an empty list);
// -1 when memory runs out or the sample file cannot be read completely.
int ProbStatistics(int settingIndex, ProbAnalysisContext* context, int listTag, int fileIndex, int startRow,
                   int total);

// The statistics of every list of the kind after the analysis item's tables
// are emptied: the laminate properties, then load response and failure
// (kind 1) or allowables (kind 2). Returns the number of rows, -1 on failure.
int ProbStatsForKind(ProbAnalysisContext* context, int kind);
int ProbStatsLamProperties(ProbAnalysisContext* context);
int ProbStatsLoadResponse(ProbAnalysisContext* context);
int ProbStatsStrength(ProbAnalysisContext* context);

// The nominal values of the analysed laminate (current) at angle 0 into
// VRPB_Nominal: its properties (rows of the laminate-property list), its
// strength allowables (the rows after them) and its load response and
// failure result under the current loading (the rows after them).
void ProbNominalLamValues(ProbAnalysisContext* context);
void ProbNominalStrengthValues(ProbAnalysisContext* context);
void ProbNominalLoadValues(ProbAnalysisContext* context);

// ---- laminate design specification (designspec.cpp) ----

// Design modes of the design tool dialog.
constexpr int DESIGN_MODE_PLY_EVALUATION = 13;
constexpr int DESIGN_MODE_LAMINATE_EVALUATION = 15;

constexpr int DESIGN_GROUP_COUNT = 6;       // attribute groups, one page each
constexpr int DESIGN_MAX_ATTRIBUTES = 10;   // attributes of a group
constexpr int DESIGN_MAX_VALUES = 10;       // allowed values of a qualitative attribute
constexpr int DESIGN_PLY_TYPE_COUNT = 5;    // rows of the ply type table
constexpr int DESIGN_STACKING_COUNT = 2;    // symmetric, balanced
constexpr int DESIGN_PAGE_COUNT = 9;        // pages of the design tool dialog
constexpr int DESIGN_GROUP_DEFORMATIONS = 1;
constexpr int DESIGN_GROUP_QUALITATIVE = 5;

// One attribute of a group: the store variable, the name shown, whether a
// lower ("from") and an upper ("to") constraint bound may be given, and for a
// qualitative attribute the number of its value codes (1 to valueCount).
// A null name ends the group's list.
struct DesignAttribute {
    int var;
    const char* name;
    int lowerAllowed;
    int upperAllowed;
    int valueCount;
};

// One attribute group: its page button, mark label, help topic, title word
// and attributes. The group code is the row number.
struct DesignAttributeGroup {
    int pageButton;
    int markLabel;
    int qualitative;
    int helpTopic;
    const char* titleWord;
    DesignAttribute attributes[DESIGN_MAX_ATTRIBUTES];
};

// The groups; the fourth deformation slot holds VRT_w_max only while the
// target is a plate (UpdateDesignTargetControls).
extern DesignAttributeGroup DesignAttributeGroups[DESIGN_GROUP_COUNT];

// The page buttons of the design tool dialog in page order.
extern const int DesignPageButtons[DESIGN_PAGE_COUNT];

// The VRDL_PlyType code of each row of the ply type table, and the
// VRDL_Stacking code of the symmetric and balanced flags.
extern const int DesignPlyTypeCodes[DESIGN_PLY_TYPE_COUNT];
extern const int DesignStackingCodes[DESIGN_STACKING_COUNT];

// The state of one attribute of a group; bounds are DBL_MAX when not given.
struct DesignCriterionState {
    int selected;
    double constraintLower;
    double constraintUpper;
    double objectiveLower;
    double objectiveUpper;
    int goal;       // 0 none, 1 objective range, 2 minimise, 3 maximise
    double weight;  // ]0,1]
    int allowed[DESIGN_MAX_VALUES]; // qualitative: flag per value code 1..n
};

// The working form of the design specification that the design dialogs edit.
// The candidate angle list is AnalysisSelection.values; the load selections
// are AnalysisSelection.loadings and AnalysisSelection.plateLoads.
struct DesignStateRecord {
    int mode;
    int target;            // 0 laminate, 1 plate
    double plateA;
    double plateB;
    int edges[4];          // up, down, left, right
    int plyTypeAllowed[DESIGN_PLY_TYPE_COUNT];
    int stacking[DESIGN_STACKING_COUNT];
    int angleMode;         // 0 range, 1 set
    double rangeLowest;    // degrees
    double rangeHighest;
    std::vector<double> allowedAngles; // committed allowed set, degrees
    std::vector<double> workingAngles; // the lay-up page's allowed set
    DesignCriterionState criteria[DESIGN_GROUP_COUNT][DESIGN_MAX_ATTRIBUTES];
    int pageMarks[DESIGN_PAGE_COUNT];
    int rememberedRow[DESIGN_GROUP_COUNT];
    int resetPending[DESIGN_GROUP_COUNT];
    int layupResetPending;
    std::string caseName;
    std::string caseOpenTime;
};
extern DesignStateRecord DesignState;

// Puts the whole state back to its start-up defaults (no case remembered,
// laminate target, every group reset, no marks) and empties the fourth
// deformation slot.
void ResetDesignState();

// Resets every attribute of the group to unselected, bounds undefined, goal
// 0, weight 1 and no allowed values. Nothing for a code outside 0 to 5.
void ResetDesignGroup(int group);

// The group and the position in it of the variable; 0 and *group, *position
// unchanged when the variable is in no group's list.
int FindDesignAttribute(int var, int* group, int* position);

// Replaces the case's design specification items by the state: deletes the
// lay-up and criteria under the current IT_DESSPEC and every IT_DESSPEC of
// the case, creates a new one (current) with its lay-up, criteria, target and
// load names. When no page holds a specification the new item is deleted
// again; VRG_DesignSpec of the options item says which happened.
// A pinned specification view window is then refreshed, or closed when the
// case holds no specification any more.
void DesignSpecWrite();

// The writers DesignSpecWrite uses, on the current IT_DESSPEC: the
// IT_DESLAYUP child, the quantitative criteria with the target and plate
// data, and the qualitative criteria.
void DesignLayupWrite();
void DesignCriteriaWriteQuantitative();
void DesignCriteriaWriteQualitative();

// Loads the lay-up part of the state for the mode: from the first IT_DESLAYUP
// of the current IT_DESSPEC when one exists and the lay-up reset is pending
// (the flag is then cleared), else the defaults (range 0 to 90, every ply
// type allowed, no stacking rule). A stored range with one element gives the
// lowest angle only (the highest stays 90). The committed allowed set ends as
// a copy of the working one.
void DesignLayupLoad(int mode);

// Loads target, plate data and criteria of the current IT_DESSPEC into the
// state when it has at least one IT_DESCRIT; otherwise changes nothing. The
// target is read first, so a plate criterion on w_max is matched. Criteria
// whose attribute is unknown or not in their group are skipped; a stored
// attribute name takes precedence over the number, which is brought up to
// date when the name is known.
void DesignSpecLoad();

// Replaces the load selection (the plate-load selection for the plate target)
// by the loads named in VRDS_Loadings of the current IT_DESSPEC, in order;
// names that name no load are left out. Empty without a specification.
void DesignLoadSelectionLoad();

// Computes which pages hold a specification and returns their number. With a
// dialog the marks are stored in the state; without one they stay as stored.
// With a dialog its mark labels show TXI_GEN_DATAMARK_YES or _NO and its View
// button is enabled when some page holds one and the case has a specification.
int UpdateDesignPageMarks(void* dialog);

// The stored mark of the page with the button id; 0 for an unknown id.
int IsDesignPageSpecified(int pageButton);

// Fills the fourth deformation slot with VRT_w_max for the plate target and
// empties it otherwise.
// With a dialog the target radio buttons follow the target and the
// Dimensions button and its mark are enabled only for the plate.
void UpdateDesignTargetControls(void* dialog);

// Called when the design tools open: when the current case's name or open
// time differs from the remembered one, or it has no name, every reset is
// made pending, remembered rows become -1, the case is remembered and the
// lay-up part is loaded; then every group with a pending reset is reset.
// Target and plate data are kept.
void DesignStateOpenCase();

// Makes sure the current case has a design specification and the state
// matches it: an existing IT_DESSPEC (the first one) becomes current and is
// loaded with its lay-up part; without one, the state is written as a new
// IT_DESSPEC with its lay-up and criteria, which stays current.
void DesignSpecCreate();

// ---- ply evaluation and laminate creation (plyeval.cpp) ----

// The rule tools the ply evaluation and the laminate creation run, each
// returning the number of rules fired or -1. They start as
// RunPlyEvaluationTool and RunLaminateCreationTool (rules/rules.h); tests put
// their own in place.
struct DesignToolTable {
    long long (*plyEvaluation)();
    long long (*laminateCreation)();
    // The analysis prerequisites of the ply evaluation (parent, kind): 1 to
    // go on. CheckAnalysisPrerequisites (analysis/analysis.h) by default.
    int (*prerequisites)(void* parent, int kind);
};
extern DesignToolTable DesignTools;

// The check the design tool dialog runs before a tool runs (message 111) and
// when it closes (149). A plate target without plate loads asks whether to
// change to the laminate target: no stops; yes changes the target and, for
// 111 with the deformation page marked and no load selected, stops so that
// loads can be chosen. Then the ply evaluations under the current ply are
// deleted and, for 111 in ply evaluation mode, stress-kind loads are dropped
// from the selection, the reference environments are checked and the ply
// evaluation runs. Returns 1 to go on, 0 to stop.
// In ply evaluation mode OK also needs the analysis prerequisites of the
// ply evaluation, and the reference environments the loads need are asked
// for in LAMCENVDLG (in a batch run a missing one stops the run with
// TXI_GEN_VALUE_NEEDED and the ply's name in the log). Choosing loads is
// posted to the dialog (event 578) when the deformations need them. A pinned
// specification view is closed.
int CheckDesignToolRun(void* dialog, int message);

// Removes every load of the stress kind from the load selection (later loads
// move up), each with the message "Normalized stresses not applicable: load
// '<name>' is left out". Returns the number removed.
int DropStressLoadsFromSelection(void* dialog);

// 1 when some selected ply has a VRP_Physical other than 1 and 2 and some
// selected load has a constant or variable thermal or moisture part; else 0.
int NeedsReferenceEnvironments();

// For each selected ply: its IT_PLYEVAL items are replaced by three new empty
// ones; then the ply evaluation tool runs and the plies are ordered by
// preference (SortPliesByPreference). The current ply is the last selected.
void RunPlyEvaluation();

// Orders the ply selection: the plies with a VRP_PValue below 0 in ascending
// order (equal values keep their order), then the others in their previous
// order. An empty entry counts as a ply without a negative value.
void SortPliesByPreference();

// Deletes, by handle, every laminate of the current case with VRL_Role 1 and
// then every ply with VRP_Role 1: what the laminate creation tool generated.
// Items of other roles stay, whatever their names. Returns the number deleted.
int DeleteCreatedDesignObjects();

// One run of the laminate creation for the chosen ply: deletes the results of
// the selected laminates and the objects of the previous run
// (DeleteCreatedDesignObjects), runs the laminate creation tool and puts the
// chosen ply at index 0 of the ply selection.
// The creation dialog then runs its result macro (RunCreationResultMacro).
void RunLaminateCreation(Handle chosenPly);

// The caption of an angle of a ply's representative laminate: "p_(±45°) ="
// for any angle other than 0 and 90 (rounded to whole degrees), "p_(0°) =" and
// "p_(90°) =" for those, "p_(-°) =" for an undefined angle.
std::string PlyEvaluationAngleCaption(double angle);

// The share of an angle as a percentage text ("%3.0f%%" of share * 100, so
// 0.25 gives " 25%"); "-" for an undefined share.
std::string PlyEvaluationShareText(double share);

class kvWidget;
class kvDialog;

// ---- the design tool dialog and its pages (designtools.cpp, designpages.cpp,
// plyevaldlg.cpp, designtemplates.cpp) ----

// The templates DSPLAMEVALDLG, DSPLAMEVALAYUPDLG, DSPLAMEVAPARADLG,
// DSPLAMEVAOQUALDLG, LAMCENVDLG and LAMCPLYEVALDLG (start-up).
void RegisterDesignDialogTemplates();

// Commands 2025 (laminate evaluation) and 2026 (ply evaluation, the start of
// the laminate creation): empties the laminate selection, makes sure the
// plate-load selection exists and opens the design tool dialog. While the
// dialog is being opened a second call refuses with "Close %s analysis
// first".
void LamEvalDisplayOpen(kvWidget* parent, int command);

// Resets the candidate angle list to 0, collects the laminates, plies and
// loads selected in the case browser and opens DSPLAMEVALDLG modeless with
// the command as its value.
void OpenDesignToolDialog(int command);

// The procedure of DSPLAMEVALDLG (message 4: the command). It holds the menu
// lock while open.
int DesignToolDlgProc(kvDialog* dialog, int code, intptr_t value);

// The open design tool dialog, or null.
kvDialog* DesignToolDialogOpen();

// Refills combo 1137 with the result macros of the mode (slot 47 view type 1,
// or slot 48 view type 2); unchanged unless the list changed or `force` is
// set, the chosen entry back to 0 when the list changed. A changed
// modification time of the case's specification disables Optimize.
void FillDesignResultMacroCombo(kvDialog* dialog, int force);

// Runs the chosen result macro of the mode (kind 47 or 48) after the
// environment and applicability checks, into a new open result window, with
// the selections saved around the run; "No result macro for this operation"
// when none is offered.
void RunDesignResultMacro(kvDialog* dialog);
// The same for the analysis kind with a dialog's own macro list and chosen
// entry (the laminate creation dialog's).
void RunDesignMacroChoice(kvDialog* dialog, int kind, const std::vector<int>& macros, int chosen);

// The specification view window of the design tool dialog: refreshed (the
// view tool run again) or closed when it is pinned up; nothing otherwise.
void RefreshDesignSpecView();
void CloseDesignSpecView();

// The pages. DesignLayupPageProc: message 4 with the mode initialises,
// message 2000 with the mode loads the lay-up part (DesignLayupLoad).
// DesignAttributePageProc and DesignQualitativePageProc: message 4 with the
// page button. An accepted OK rewrites the case's specification
// (DesignSpecWrite) and ends with 111; Cancel and close change nothing but
// what the lay-up page's Add and Remove did to its angle lists.
int DesignLayupPageProc(kvDialog* dialog, int code, intptr_t value);
int DesignAttributePageProc(kvDialog* dialog, int code, intptr_t value);
int DesignQualitativePageProc(kvDialog* dialog, int code, intptr_t value);

// Reads an angle field: the value when defined and within lowest..highest;
// otherwise TXI_GEN_INVALID_PLYANGLE1 with the focus on the field and the
// undefined value.
double ReadLayupAngleField(double lowest, double highest, kvDialog* dialog, int field);

// The attribute page's helpers. ValidateAttributePage returns the row of
// list 224 of the first selected attribute that fails (after its message,
// with the control to focus in *focusControl), or -1 when all pass.
// CommitAttributeField takes over the field last edited into the attribute
// the fields show; 0 when it was refused. UpdateAttributePageControls enables
// the fields and boxes for the attribute (its allowed bounds) and the boxes.
int ValidateAttributePage(kvDialog* dialog, int* focusControl);
int CommitAttributeField(kvDialog* dialog);
void UpdateAttributePageControls(kvDialog* dialog, int pageButton, int attribute);

// LAMCENVDLG: the reference temperature and moisture of the non-core plies
// of the selection; OK refuses (TXI_GEN_VALUE_NEEDED, field focused) while a
// needed value is undefined. Showing a ply stores 0 for its undefined
// reference moisture.
int ReferenceEnvDlgProc(kvDialog* dialog, int code, intptr_t value);

// LAMCPLYEVALDLG: the evaluated candidate plies, the representative laminate
// of the chosen one; OK runs the laminate creation and its result macro;
// closing removes what the creation made and restores the ply selection.
int LaminateCreationDlgProc(kvDialog* dialog, int code, intptr_t value);

// Shows the preference value and the representative laminate of the ply.
void ShowPlyEvaluation(kvDialog* dialog, Handle ply);

// Runs the chosen result macro of LAMCPLYEVALDLG (kind 48).
void RunCreationResultMacro(kvDialog* dialog);
