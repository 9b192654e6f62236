// The variables and load-part coefficients that the first-ply-failure
// evaluation reads and writes, per result kind and evaluation point; used
// only inside source/failure.
//
// Result kinds (index k) and their variable suffixes:
//   0 "_v"  variable load alone            scaled FoS^v V
//   1 "_c"  constant load alone            scaled FoS^c C
//   2 ""    variable load, constant fixed  scaled FoS^v V, fixed FoS^c C
//   3 "_vc" constant load, variable fixed  scaled FoS^c C, fixed FoS^v V
//   4 "_r"  both loads together            scaled FoS^v V + FoS^c C
// Evaluation points (index p - 1): 1 top "t", 2 middle "m", 3 bottom "b".
#pragma once

#include "failure/failure.h"
#include "laminate/laminate_internal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// The stress and strain variables of one point of a layer load response
// (IT_LAYRESXX): in-plane ply stresses and strains, then tau13 and tau23.
struct PointResponseVars {
    int stress[3]; // VRY_sig_1, VRY_sig_2, VRY_sig_6
    int strain[3]; // VRY_eps_1, VRY_eps_2, VRY_eps_6
    int shear[2];  // VRY_sig_5 (tau13), VRY_sig_4 (tau23)
};
inline constexpr PointResponseVars PointResponse[3] = {
    {{VRY_sig_1t, VRY_sig_2t, VRY_sig_6t}, {VRY_eps_1t, VRY_eps_2t, VRY_eps_6t}, {VRY_sig_5t, VRY_sig_4t}},
    {{VRY_sig_1m, VRY_sig_2m, VRY_sig_6m}, {VRY_eps_1m, VRY_eps_2m, VRY_eps_6m}, {VRY_sig_5m, VRY_sig_4m}},
    {{VRY_sig_1b, VRY_sig_2b, VRY_sig_6b}, {VRY_eps_1b, VRY_eps_2b, VRY_eps_6b}, {VRY_sig_5b, VRY_sig_4b}},
};

// The stresses and strains of one load-response part of a layer at the three
// points as the evaluation reads them (ResponseValue); zeros for no part.
struct PartPointValues {
    double stress[3][3]; // [point][j]: sig_1, sig_2, sig_6
    double strain[3][3]; // eps_1, eps_2, eps_6
    double shear[3][2];  // tau13, tau23
};
inline constexpr PartPointValues NoPartValues{};

// The values of a layer's constant and variable load-response parts, read
// once when the parts are set (SetLayerResponseParts).
struct LayerPointValues {
    PartPointValues constant, variable;
};

// The allowables of a strength item as the store gives them: s1t, s1c, s2t,
// s2c, s6, s5, s4 and e1t, e1c, e2t, e2c, e6. item is the strength item they
// were read from (null before the first read). LoadLayerStrengths keeps what
// it completes of them for a ply: strengths[0..6] and strainAllowables[0..6]
// of the state, valid for completedPly once completed is set.
struct StrengthValues {
    Handle item;
    double strengths[7];
    double strains[5];
    bool completed;
    Handle completedPly;
    double completedStrengths[7];
    double completedStrains[7];
};

// The allowables of the strength items in use (0) and first-failure strength
// items (1) of a state's layers, indexed by ReadLayerAllowables' which: entry
// j of a set holds the j-th item read during the evaluation.
struct LayerAllowables {
    StrengthValues sets[2];
};

// RF, MS and 1/RF variables of one point and kind on a layer failure result.
struct MarginVars {
    int rf, ms, invRf;
};

// The layer failure result (IT_LAYRESRF) variables of one result kind.
struct KindResultVars {
    int layerRF;         // the layer minimum
    int mode;            // the layer's failure-mode text
    MarginVars stations; // the 11 out-of-plane shear stations (tables)
    MarginVars points[3];
    int lamRF;           // the laminate reserve factor (IT_LAMRESRF)
};
inline constexpr KindResultVars KindResult[MAX_RESULT_KINDS] = {
    {VRY_RF_v, VRY_FailureMode_v, {VRY_RF_oops_v, VRY_MS_oops_v, VRY_invRF_oops_v},
     {{VRY_RF_vt, VRY_MS_vt, VRY_invRF_vt}, {VRY_RF_vm, VRY_MS_vm, VRY_invRF_vm}, {VRY_RF_vb, VRY_MS_vb, VRY_invRF_vb}},
     VRL_RF_v},
    {VRY_RF_c, VRY_FailureMode_c, {VRY_RF_oops_c, VRY_MS_oops_c, VRY_invRF_oops_c},
     {{VRY_RF_ct, VRY_MS_ct, VRY_invRF_ct}, {VRY_RF_cm, VRY_MS_cm, VRY_invRF_cm}, {VRY_RF_cb, VRY_MS_cb, VRY_invRF_cb}},
     VRL_RF_c},
    {VRY_RF, VRY_FailureMode, {VRY_RF_oops, VRY_MS_oops, VRY_invRF_oops},
     {{VRY_RFt, VRY_MSt, VRY_invRFt}, {VRY_RFm, VRY_MSm, VRY_invRFm}, {VRY_RFb, VRY_MSb, VRY_invRFb}},
     VRL_RF},
    {VRY_RF_vc, VRY_FailureMode_vc, {VRY_RF_oops_vc, VRY_MS_oops_vc, VRY_invRF_oops_vc},
     {{VRY_RF_vct, VRY_MS_vct, VRY_invRF_vct}, {VRY_RF_vcm, VRY_MS_vcm, VRY_invRF_vcm}, {VRY_RF_vcb, VRY_MS_vcb, VRY_invRF_vcb}},
     VRL_RF_vc},
    {VRY_RF_r, VRY_FailureMode_r, {VRY_RF_oops_r, VRY_MS_oops_r, VRY_invRF_oops_r},
     {{VRY_RF_rt, VRY_MS_rt, VRY_invRF_rt}, {VRY_RF_rm, VRY_MS_rm, VRY_invRF_rm}, {VRY_RF_rb, VRY_MS_rb, VRY_invRF_rb}},
     VRL_RF_r},
};

// How the two load parts of a result kind combine at load factor l: the
// stress is l (c V + d C) + (b V + a C), V the variable and C the constant
// part.
struct KindCoefficients {
    double a; // constant part, fixed
    double b; // variable part, fixed
    double c; // variable part, scaled
    double d; // constant part, scaled
};

inline KindCoefficients KindLoadCoefficients(int kind, double fosVariable, double fosConstant)
{
    switch (kind) {
    case 0:
        return {0.0, 0.0, fosVariable, 0.0};
    case 1:
        return {0.0, 0.0, 0.0, fosConstant};
    case 2:
        return {fosConstant, 0.0, fosVariable, 0.0};
    case 3:
        return {0.0, fosVariable, 0.0, fosConstant};
    case 4:
        return {0.0, 0.0, fosVariable, fosConstant};
    default:
        return {0.0, 0.0, 0.0, 0.0};
    }
}

// A stored stress or strain as the evaluation reads it: values at or beyond
// the markers (undefined, infinite, critical) in magnitude read as 0 (NaN
// stays); one comparison, so that a loop of them runs on several at once.
inline double ResponseValue(double value)
{
    return std::fabs(value) >= RF_CRIT ? 0.0 : value;
}

// 1 when the state's current layer and kind address its kind x layer tables.
inline int HasLayerCell(const FailureEvalState* state)
{
    return state->layerMinRF != nullptr && state->modeTexts != nullptr && state->layerIndex >= 0 &&
                   state->layerIndex < state->layerCount && state->resultKind >= 0 &&
                   state->resultKind < resultKindCount
               ? 1
               : 0;
}

// Copies text into a fixed mode-text cell, cut to fit.
void CopyModeText(char (&cell)[FAILURE_MODE_TEXT_SIZE], const char* text);

// Makes layer i of the state's list and its ply current and the state's
// current layer, ply and layer index; returns the layer (null past the list).
Handle FocusStateLayer(FailureEvalState* state, int i);

// SetNthItem(IT_LAYER, n) for a walk over the layers of the current laminate:
// with previous, the layer n - 1 of that laminate, the search starts after it.
Handle SetNextLayer(Handle previous, int n);

// 1 when the registry of failure criteria has been created, else 0; creates
// nothing (unlike IsFailureCriterionIndex).
int FailureCriteriaCreated();

// LamAssignFailureFuncs for the layers in the state's list (every layer of
// its laminate, found by SetUpLayerResultItems): the same criteria, messages
// and request bits, and the last of them the current layer, as when the walk
// made each current in turn.
void AssignStateFailureFuncs(const FailureEvalState* state);

// ---- state allocation shared by the first-ply-failure and degraded passes (evalstate.cpp) ----

// Creates the state's seven handle lists and two ILSS lists with room for
// layerCount elements (64 for none), and its per-layer point values and
// allowables. Returns 1; 0 when one cannot be created.
int CreateLayerLists(FailureEvalState* state);

// Forgets the bits of the layers' constant load-response parts that the
// set-up of a first-ply-failure run keeps with their point values from run
// to run, so that the next run reads every constant part afresh.
void ForgetKeptConstantPartBits();

// Sets layer i's constant and variable load-response parts in the state's
// lists and reads their point values into its pointValues.
void SetLayerResponseParts(FailureEvalState* state, int i, Handle constantPart, Handle variablePart);

// Layer i's constant and variable load-response parts as items (parts[0],
// [1]): the set-up of a first-ply-failure run leaves the images of records
// left unmade in the lists (IsActualLoadImage) while every layer's criterion
// is a plain one that reads the layers' point values alone; for those, the
// layer's records are made and put in the lists in their place.
void LayerResponsePartItems(const FailureEvalState* state, int i, Handle parts[2]);

// Whether the state's mode-text and rank rows are those of its table storage,
// which keeps them as the critical-layer step leaves them until the state's
// tables are taken again (StateEvalTables) or freed.
bool StateRowsInTables(const FailureEvalState* state);

// Copies the rows of the critical-layer step that notes of pending layer
// failure results read in place, before the tables that hold them are taken
// again or freed.
void SettleKeptModeRows();

// Drops what the last CriticalLayersStep found for LaminateRFStep when it was
// found on this state, so that a state released between the two steps (or a
// new state at its address) never takes it.
void ForgetCriticalStepFindings(const FailureEvalState* state);

// The point values of the state's current layer: its pointValues entry, or,
// for a state without them, the values of the parts in its lists read into
// scratch.
const LayerPointValues& CurrentLayerPointValues(const FailureEvalState* state, LayerPointValues& scratch);

// The constant and variable parts of a layer at one point: the rows p of
// both (zeros outside the points 1 to 3).
struct PointPartValues {
    const PartPointValues& constant;
    const PartPointValues& variable;
    int p;
};

// A layer's parts at a point.
inline PointPartValues PointParts(const LayerPointValues& values, int point)
{
    int p = point - 1;
    if (p < 0 || p > 2)
        return {NoPartValues, NoPartValues, 0};
    return {values.constant, values.variable, p};
}

// The parts of the state's current layer at its current point
// (CurrentLayerPointValues).
inline PointPartValues CurrentPointParts(const FailureEvalState* state, LayerPointValues& scratch)
{
    return PointParts(CurrentLayerPointValues(state, scratch), state->point);
}

// The allowables of the strength item of the state's current layer in the
// list ReadLayerAllowables' which selects, read once per item and evaluation
// into the state's allowables (into scratch for a state without them); null
// when the layer has no such item.
StrengthValues* CurrentLayerStrengthValues(FailureEvalState* state, int which, StrengthValues& scratch);

// LoadLayerStrengths from the allowables of the state's current layer that
// CurrentLayerStrengthValues gave (not null), without making their item
// current.
void LoadStrengthValues(FailureEvalState* state, StrengthValues* values);

// What the naming of failure modes reads of a ply and its allowables, kept
// from layer to layer while they stay the same (NamePendingFailureModes):
// the mechanical class of the ply (-1 before it is read), the usable
// strengths and strain allowables (bits 1 << index, read with the class) and
// the failure stresses and strains of the last naming with the mode bits
// they gave.
struct ModeNamingCache {
    Handle ply = nullptr;
    const StrengthValues* allowables = nullptr;
    int mechanical = -1;
    int usableStrengths = 0;
    int usableStrains = 0;
    bool hasLast = false;
    double lastStress[3];
    double lastStrain[3];
    int lastBits = 0;
};

// NamePendingFailureModes for a layer of the first-ply-failure pass (the
// state's current layer, whose mode cells it addresses) with a criterion
// other than None, not of a metal sandwich, whose allowables
// (CurrentLayerStrengthValues of its first-failure strength item, not null)
// and point values are given: what the naming reads of the ply and those
// allowables is taken from the cache when it holds them and kept there.
void NamePlainLayerModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                         const LayerPointValues& values);

// NamePlainLayerModes for a layer whose kinds 0, 2 and 4 are left to name at
// one point and load factor, bit for bit, and kinds 1 and 3 are not (of five
// result kinds).
void NamePlainLayerAlikeModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                              const LayerPointValues& values);

// NamePlainLayerAlikeModes for kinds 0, 2 and 4 left alike to name at the
// point (1 to 3) and load factor x of a layer whose variable part is given,
// for the cases in which it names them from the variable part alone: x below
// the critical marker and not 0, +0 times FoS^c and times x FoS^c both +0,
// and the constant part's stresses and strains +0, bit for bit, at the point.
void NameVariableAlikeModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                            const PartPointValues& variable, int point, double x);

// Namings of a load-only evaluation left owed to its mode cells: what
// NameVariableAlikeModes reads is kept as the evaluation reads it, and the
// cells are written from that when something reads them, as the naming
// would have written them then.
// - StartOwedModeNamings: an evaluation of the state that may leave namings
//   owed begins (those of the one before forgotten), its rows allocated;
// - OweVariableAlikeModes: NameVariableAlikeModes left owed for the state's
//   current layer, whose allowables stay as they are until the loop reaches
//   a layer of another ply or allowables; false (nothing owed) where it
//   names them at once;
// - PayOwedModeNaming: the layer's cells of the rows written, when the rows
//   are those owed to (a layer owed nothing is left as it is);
// - PayOwedModeNamings: every owed cell written, before the rows are copied;
// - PayOwedCriticalModeNamings: those of the state's last critical layer of
//   each kind owed (after the critical-layer step), whose modes the laminate
//   results take;
// - ForgetOwedModeNamings: nothing owed any more, before the rows are
//   written again or freed.
void StartOwedModeNamings(const FailureEvalState* state);
bool OweVariableAlikeModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                           const PartPointValues& variable, int point, double x);
void PayOwedModeNaming(const char (*const* rows)[FAILURE_MODE_TEXT_SIZE], int layer);
void PayOwedModeNamings();
void PayOwedCriticalModeNamings(const FailureEvalState* state);
void ForgetOwedModeNamings();

// Allocates layerMinRF (every element undefined), criticality, criticalPoint
// (zeros) and modeTexts ("-") with resultKindCount rows of layerCount
// elements. Returns 1; 0 when one cannot be allocated (or for no layers).
int AllocResultTables(FailureEvalState* state);

// Allocates layerRFRecords: layerCount rows of LAYER_RF_RECORDS records, each
// with the text "-" and undefined values. Returns 1; 0 when an allocation
// fails (what was allocated is freed by FailureEvalRelease) or for no layers.
int AllocLayerRFRecords(FailureEvalState* state);

// The record of layer, kind and slot (0 the layer minimum, 1 to 3 the points)
// in the state's layerRFRecords; null without records or outside them.
FailureResultRecord* LayerRFRecord(const FailureEvalState* state, int layer, int kind, int slot);

// Sets the record's reserve factor with its margin and inverse
// (RFToMargins); nothing for a null record.
void SetRecordRF(FailureResultRecord* record, double rf);

// Allocates the four shearTables lists (layerCount null entries each) and the
// two station profiles. Returns 1; 0 when an allocation fails.
int AllocShearLists(FailureEvalState* state);

// Sets shear table `table` of layer i in the state's lists (AllocShearLists)
// to a copy of the 11 stations of the table var of a layer response (a
// shorter table padded with zeros, marker values as 0), or to null when the
// response or its table is missing or empty.
void SetShearTable(FailureEvalState* state, int table, int i, Handle response, int var);

// The layer failure result of the loading, criterion and result type in the
// layer result: found, the caller's search for it, or when that is null a new
// one (the layer result made current first); its layer minima start
// undefined, so that a minimum left by an earlier evaluation cannot hide the
// new one. Null when it cannot be created.
Handle LayerFailureResultFor(Handle layerResult, Handle found, Handle loading, int criterion, int resType);

// Leaves the first-ply result (FR_FPF_ONLY) of the state's evaluation
// pending as the first result of a new block at the end of the load
// response's children, the state's lamResult null: the critical-layer and
// laminate RF steps write its image, CombineResultTypes leaves its copies
// pending after it, and a read of the response's children creates it (the
// state's lamResult then). Only for a response without pending children, a
// store whose failure-result texts and reserve factors lie at their places,
// and one evaluation at a time; false (nothing done) otherwise.
bool PendFirstPlyResult(FailureEvalState* state, Handle response);

// The state's evaluation writes no more into a pending first-ply result.
void EndFirstPlyResultWrites(const FailureEvalState* state);

// Whether PendFirstPlyResult may leave results pending (on by default); off,
// every first-ply result is created at once.
void SetFirstPlyResultPendingOn(bool on);

// ---- the first-ply-failure driver and the layer evaluation of the degraded pass (fpf.cpp) ----

// The two entries of the first-ply-failure analysis: the laminate analyses
// (a missing load response computed in full, the metal-sandwich mode step)
// and the analysis at a given load (a missing load response from the
// mechanical loads alone, no metal-sandwich mode step).
enum class FirstPlyEntry { Laminate, AtLoad };

// The first-ply-failure analysis of the current laminate and loading at theta
// on FirstPlyFailureState: load response, evaluation, laminate steps, the
// degraded pass when asked for, the combination of result types and the
// release. Nothing without a current laminate and loading.
void RunFirstPlyFailure(double theta, FirstPlyEntry entry);

// Evaluates result kind k of the active (degraded) state's current layer
// (layer, ply and layerIndex set): its criterion, Puck parameters and
// out-of-plane flag as the first-ply-failure evaluation sets them, the
// allowables of its strength item in use (else its first-failure item), then
// the shear stations (criteria 9 and 10) or the points (every criterion but
// wrinkling), each value going to the layer's RF records.
void DlfEvalLayer(int k);

// A layer failure result left pending that takes the critical-layer step's
// mode texts when it is created gets them now (nothing for another result):
// for a run that writes the result again before it is created.
void WritePendingLayerModes(Handle result);

// The texts and criticalities owed to a pending layer failure result become
// owed to to, a copy of it made since the step (nothing for a result owed
// none); those owed to to before are forgotten.
void MovePendingLayerModes(Handle from, Handle to);

// Forgets what is owed to a pending layer failure result, before it is freed.
void ForgetPendingLayerModes(Handle result);

// ForgetPendingLayerModes for each of count distinct results, those of
// layers in the order of their layers where they are so.
void ForgetPendingLayerModesOfEach(const Handle* results, int count);

// CriticalLayersStep of a load-only run (ComputeLoadOnlyFailure), whose
// layer failure results are all images, owed the step's texts and looked up
// mostly in the order of their layers (forgotten so by the next run): what
// is owed them is kept by layer for up to LoadOnlyFrontLayers layers, as it
// is for a few layers in any run, instead of by result. What a reader sees
// is the same.
constexpr int LoadOnlyFrontLayers = 256;
void LoadOnlyCriticalLayersStep(FailureEvalState* state);

// ---- runs whose only change since the last complete run is the load (loadonlyrun.cpp) ----

// Whether a first-ply-failure run of the laminate entry may take the fast
// path of a run whose only change is the load (on by default; off, every
// run takes the full path).
void SetLoadOnlyRunsOn(bool on);
bool LoadOnlyRunsOn();
// What the layer loop of a first-ply-failure run found of its layers
// (EvaluateLayers): how many it evaluated through the plain layer loop and
// the criterion they had, when they all had the same one.
struct PlainRunNote {
    int plainLayers = 0;
    int criterion = -1;       // the registry index of the first plain layer's criterion
    bool oneCriterion = true; // false once a plain layer had another one
};
constexpr int LOAD_ONLY_MAX_PARTS = 4;
constexpr int LOAD_ONLY_PART_BYTES = 256;
// What a complete first-ply-failure run of the laminate entry leaves for the
// next run of the same laminate, loading and angle whose only change is the
// load, captured at its end (KeepLoadOnlyTemplate). Held only after a run
// that every layer took through the plain layer loop with one built-in plane
// criterion, no ILSS, wrinkling, degraded pass, metal sandwich, multiple
// criteria or request of external data, and forgotten by every other run
// that claims the first-ply-failure state. Readers take it through
// HeldLoadOnlyTemplate while LoadOnlyKeyHolds for the run at hand.
struct LoadOnlyTemplate {
    bool held = false;
    Handle laminate = nullptr;
    Handle loading = nullptr;
    double theta = 0.0;
    // The loading's load parts in child order, with their values: the bytes
    // from LoadOnlyPartBytesFrom() of each, as the run's end left them (the
    // six resultants f1, f2, f3, m1, m2, m3 at their places among them).
    int partCount = 0;
    Handle parts[LOAD_ONLY_MAX_PARTS] = {};
    unsigned char partValues[LOAD_ONLY_MAX_PARTS][LOAD_ONLY_PART_BYTES] = {};
    std::vector<Handle> layerResults; // per layer its IT_LAYRES at theta (the state's list)
    int criterion = -1;                      // the layers' criterion (registry index)
    FailureCriterionFunc evaluate = nullptr; // its evaluate function at the run
    uint64_t layout = 0;                     // StoreLayoutGeneration()
    uint64_t unchanged = 0;                  // LoadOnlyUnchangedCount()
};
// Whether the run at theta of the current laminate and loading (given) finds
// the held template's key: the same laminate, loading, angle and load parts,
// nothing changed since the template but the load parts' resultants through
// load-part edits (MarkItemChanged), each of which dropped the loading's
// results, and the layout of the store as it was. Writes nothing but the
// template's load-part values, which it takes from the parts as it compares
// them: the run that asks ends with KeepLoadOnlyTemplate, which keeps a
// template whose key did not hold afresh.
bool LoadOnlyKeyHolds(double theta, Handle laminate, Handle loading);
// The template and key at the start of a run of the laminate entry: counts
// the run when the key holds (LoadOnlyKeyHeldRuns).
void NoteLoadOnlyKey(double theta, Handle loading);
// At the end of a run on the state that claimed it (before its release):
// keeps the template of the run when it is one of the laminate entry that
// a run whose only change is the load may start from, else forgets the
// held one.
void KeepLoadOnlyTemplate(const FailureEvalState* state, double theta, bool laminateEntry, const PlainRunNote& plain);
void ForgetLoadOnlyTemplate();
// The held template; null when there is none.
const LoadOnlyTemplate* HeldLoadOnlyTemplate();
// The sum of the change counts of the types that a load-only run must find
// as the template left them (neither the edit nor the run changes them).
uint64_t LoadOnlyUnchangedCount();
// The first byte of a load part that LoadOnlyTemplate::partValues holds.
int LoadOnlyPartBytesFrom();
// The runs whose key held since the program started.
int64_t LoadOnlyKeyHeldRuns();
// At the start of a complete run of the laminate entry (the switch on): the
// change counts, whose moves by the run the capture at its end keeps.
void NoteLoadOnlyRunStart();
// At the end of a complete run of the laminate entry that kept a template
// (after the state's release): what a run whose only change is the load
// starts from besides the template; without it the template is forgotten.
void CaptureLoadOnlyRun(double theta);
// The run of the current laminate and loading at theta on arrays when its
// key holds and what it starts from was captured: its results left pending
// as a complete run leaves them, its current items and moved counts those
// of a complete run. False when the run is the store path's to make (no
// item made then).
bool TryLoadOnlyRun(double theta, Handle loading);
// The runs that took that path since the program started.
uint64_t LoadOnlyRunsTaken();

// ---- the arrays of a run whose only change is the load (loadonlyarrays.cpp) ----

// What a first-ply-failure run of a laminate at theta computes, on local
// arrays, when the only change since its last complete run is the six
// resultants f1..m3 of its load parts: LoadOnlyArrays holds what does not
// change with them, captured after that run (CaptureLoadOnlyArrays);
// ComputeLoadOnlyArrays makes from it and the new resultants the numbers
// the run stores, bit for bit as the store path stores them, into a
// LoadOnlyRun. Layout of the arrays handed on:
// - a response image: the 27 values of a load-response item (IT_LAMLRSXX)
//   in the order of their variables' numbers, as
//   LamCreateResponseItemOfImage takes them;
// - responses[k]: the image of the item of load type
//   LoadOnlyResponseTypes[k], in the order in which a run makes the fifteen
//   items, each holding what the item holds at the end of the run;
// - per stack layer i (the order of the laminate's layer children, VRL_n of
//   them): its layer pass's inputs (LoadOnlyArrays::layers[i] with the
//   run's midPlanes); actualImages[2 i] and [2 i + 1] the images
//   of its LLR_VAR_ACT and LLR_CONST_ACT items (IsActualLoadImage: an
//   IT_LAYRESXX item of the store's layout, linked nowhere, its keys those
//   of the template, holding what the layer pass writes into the image of
//   such a record: every value the item gets but the laminate-axis
//   stresses, left out as the pass leaves them out, which the record gets
//   with its point values from its block's inputs when it is created or
//   completed); points[i] its point values as the failure set-up reads them
//   from those.
inline constexpr int LoadOnlyResponseTypes[15] = {
    LLR_VAR_TEMP,   LLR_VAR_MOIST,   LLR_VAR_INT,   LLR_VAR_MECH,   LLR_VAR_ACT,
    LLR_CONST_TEMP, LLR_CONST_MOIST, LLR_CONST_INT, LLR_CONST_MECH, LLR_CONST_ACT,
    LLR_RES_ACT,    LLR_RES_MECH,    LLR_RES_INT,   LLR_RES_MOIST,  LLR_RES_TEMP};

using LoadResponseImage = std::array<double, LAM_RESPONSE_VALUE_COUNT>;

// What a run whose only change is the load takes from the last complete run
// as it is: the laminate, loading and angle it was captured for, the
// laminate result current after the run (whose matrices the responses
// read), the loading's definition type, the fifteen response images (those
// of the parts' thermal, moisture and internal responses and of their sums;
// the other five, which a run computes, hold zeros), the values a new
// load-response item holds (what the definition reads of the mechanical
// item), the mid-planes of the six steps of the layer pass, each layer's
// inputs of it (mid-planes null) and their optics.
struct LoadOnlyArrays {
    Handle laminate = nullptr;
    Handle loading = nullptr;
    double theta = 0.0;
    Handle laminateResult = nullptr;
    int loadingType = -1;
    LoadResponseImage responses[15]{};
    LoadResponseImage newItemValues{};
    ResponseMidPlanes midPlanes{};
    std::vector<LayerResponseInputs> layers;
    std::shared_ptr<const LayerOpticsList> optics;
    // A number of the capture's own (0 for arrays not captured), by which a
    // run knows the response images it already took from it.
    uint64_t capture = 0;
};

// The per-layer tables of a failure evaluation as the state holds them
// (FailureEvalState::pointValues with the bits its walk keeps after the rows,
// and allowables), owned here: a load-only run writes its point values into
// its rows, and the set-up lends them to the state for the evaluation
// (LoadOnlyFailureEvalInit), which gives them back when it is released
// (FailureEvalRelease), never into the state's spare tables (evalstate.cpp).
class LayerPointTable {
public:
    LayerPointTable() = default;
    LayerPointTable(const LayerPointTable&) = delete;
    LayerPointTable& operator=(const LayerPointTable&) = delete;
    ~LayerPointTable();

    // Rows for n layers, their values unset (those kept where the room
    // allows); false, with none, when they cannot be allocated.
    bool Resize(size_t n);
    size_t size() const { return size_; }
    LayerPointValues* data() const { return rows_; }
    LayerPointValues& operator[](size_t i) const { return rows_[i]; }
    int Room() const { return room_; }
    LayerAllowables* Allowables() const { return allowables_; }

private:
    LayerPointValues* rows_ = nullptr;
    LayerAllowables* allowables_ = nullptr;
    size_t size_ = 0;
    int room_ = 0;
};

// The numbers of one run (see above); its images are made once for the
// store's layout and freed with it (a load-only run hands them to its
// layers' sources for the sources' old ones, made and freed alike).
struct LoadOnlyRun {
    LoadResponseImage responses[15]{};
    std::shared_ptr<const ResponseMidPlanes> midPlanes;
    std::vector<Handle> actualImages;
    LayerPointTable points;
    uint64_t layout = 0; // StoreLayoutGeneration of the images
    // Per layer the actual-load images the layer pass wrote as zeros
    // (WriteActualLoadsOfLayers' zeroParts).
    std::vector<uint8_t> zeroParts;
    // The mid-planes of the last two runs, midPlanes one of them.
    std::shared_ptr<ResponseMidPlanes> midPlaneSets[2];
    // The capture (LoadOnlyArrays::capture) whose response images that no
    // run changes (the parts' thermal, moisture and internal ones and their
    // sums) responses holds; 0 for none.
    uint64_t responsesOf = 0;

    LoadOnlyRun() = default;
    LoadOnlyRun(const LoadOnlyRun&) = delete;
    LoadOnlyRun& operator=(const LoadOnlyRun&) = delete;
    ~LoadOnlyRun() { FreeImages(); }
    void FreeImages();
};

// Captures into arrays what a complete first-ply-failure run of the laminate
// entry on the laminate and loading at theta left, right after the run (its
// load response with its created items, its layers' pending blocks with the
// inputs of their layer pass); reads only, creates nothing. False (arrays
// unusable) when the run left no such response or blocks.
bool CaptureLoadOnlyArrays(Handle laminate, Handle loading, double theta, LoadOnlyArrays& arrays);

// The run of the captured arrays with the load parts' components (f1, f2,
// f3, m1, m2, m3 as read, variable part first) into run: the response images,
// the mid-planes and each layer's actual-load images and point values, with
// the thickness and matrices of the laminate and laminate result current
// (those of the capture, else false). False (run unusable) also when the
// loading's definition reads more than the components (LamDefinePartImages)
// or an image cannot be made. With the step the response takes
// (LamLoadOnlyKeptStep of the same components), a part that takes its kept
// responses gets them as they are kept (LamDefinePartImages).
bool ComputeLoadOnlyArrays(const LoadOnlyArrays& arrays, const double (&components)[2][6], LoadOnlyRun& run,
                           const LoadOnlyKeptStep* step = nullptr);

// The six components of a load part as a load response reads them.
void ReadLoadPartComponents(Handle part, double (&components)[6]);

// The point values of a layer's constant and variable parts (items or
// images of its layer load-response items) as the failure set-up reads them
// (evalstate.cpp).
void ReadPartsPointValues(Handle constantPart, Handle variablePart, LayerPointValues* values);

// The point values of n layers' actual-load images as ReadPartsPointValues
// reads them: images[2 i] layer i's variable part, images[2 i + 1] its
// constant part, a part whose bit of zeroParts[i] is set (bit 0 the
// variable, bit 1 the constant part) known to hold +0 throughout, so that
// its values are zeros without reading it (evalstate.cpp).
void ReadActualLoadPointValues(const Handle* images, const uint8_t* zeroParts, size_t n, LayerPointValues* values);

// The failure evaluation of such a run, on images: what the evaluation takes
// from the last complete run as it is, the state's lists as its set-up left
// them (CaptureLoadOnlyFailure), and the evaluation of the layers, the
// critical-layer step, the laminate RF step and the combination of result
// types run on them (ComputeLoadOnlyFailure) with the point values of a
// LoadOnlyRun, writing every layer's failure result into an image and the
// laminate results into images of their own, never an item of the store:
// - layerImages[i]: the failure result of stack layer i, an IT_LAYRESRF item
//   of the store's layout linked nowhere (made by NewLoadOnlyFailureImage,
//   freed by FreeLoadOnlyImage, so that a load-only run may hand it to a
//   layer's source for the source's old one), its keys those of the run's
//   new result, holding after the run every value and text the run's result
//   holds once created but the critical-layer step's mode texts and
//   criticalities: those are owed to it as to a pending result of the store
//   path, paid by the writer of pending failure results at its creation
//   (WritePendingLayerModes). A copy of the image made to stand for the
//   result (NewLoadOnlyFailureImage, an item made of it) takes them over
//   with MovePendingLayerModes(image, copy), right after it is made; the
//   image's are forgotten when it is freed or rewritten by the next
//   evaluation. An image taken back from a source may hold what was paid
//   into it: the evaluation keys it and writes every other place again;
// - lamResults: the images of the laminate results the run leaves pending
//   under its load response (first-ply result, then the combination's),
//   as the response's block of pending results holds them
//   (LoadOnlyLamResultCount, NewItemOfLoadOnlyLamResult).
struct LoadOnlyFailureSetUp {
    Handle laminate = nullptr;
    Handle loading = nullptr;
    double theta = 0.0;
    int classDefaults[6]{};
    int kinds = 0; // the result kinds of the run
    std::vector<Handle> layers, layerResults, firstFailure, inUse;
    std::vector<int> criteria; // the key of each layer's failure result
    // Of each set-up captured, another (CaptureLoadOnlyFailure); 0 for none.
    uint64_t generation = 0;
};

struct LoadOnlyLamResults; // lamresults.cpp

struct LoadOnlyFailure {
    std::vector<Handle> layerImages;
    uint64_t layout = 0; // StoreLayoutGeneration of the images
    std::shared_ptr<LoadOnlyLamResults> lamResults;

    LoadOnlyFailure() = default;
    LoadOnlyFailure(const LoadOnlyFailure&) = delete;
    LoadOnlyFailure& operator=(const LoadOnlyFailure&) = delete;
    ~LoadOnlyFailure() { FreeImages(); }
    void FreeImages();
};

// Captures the set-up of the first-ply-failure run that the arrays were
// captured after, right after it; false when that run was not one of plain
// layers alone (a layer of another criterion than one registered plain
// one, interface strengths, wrinkling, a degraded pass, a metal sandwich,
// an extended request) or left other lists.
bool CaptureLoadOnlyFailure(const LoadOnlyArrays& arrays, LoadOnlyFailureSetUp& setUp);

// The failure evaluation of the run's point values into failure's images,
// on the first-ply state (claimed and released as a run does); no current
// item changes. False (images unusable) while an evaluation is active, when
// a layer is not one the plain loop evaluates or the evaluation stops.
bool ComputeLoadOnlyFailure(const LoadOnlyFailureSetUp& setUp, const LoadOnlyRun& run, LoadOnlyFailure& failure);

// The set-up of the state for ComputeLoadOnlyFailure (evalstate.cpp): the
// state claimed, its lists, point values and tables, the images made and
// keyed; false with the state to release.
bool LoadOnlyFailureEvalInit(const LoadOnlyFailureSetUp& setUp, const LoadOnlyRun& run, LoadOnlyFailure& failure);

// The laminate results of a load-only evaluation (lamresults.cpp): the
// first-ply result left as an image of failure's own block before the
// steps, the combination's images after them.
bool PendLoadOnlyFirstPlyResult(FailureEvalState* state, LoadOnlyFailure& failure);
void CombineLoadOnlyResultTypes(FailureEvalState* state, LoadOnlyFailure& failure);

// The number of laminate result images, and a new item (linked nowhere,
// for FreeItem) holding the keys, texts and values image i gives the item
// made of it.
int LoadOnlyLamResultCount(const LoadOnlyLamResults& results);
Handle NewItemOfLoadOnlyLamResult(const LoadOnlyLamResults& results, int i);

// Leaves the laminate results of a load-only evaluation pending under the
// response after its pending load-response items (PendLoadResponse), in
// their order, as a run that evaluated under the response leaves them.
// The images move to the response's block, results left without any (its
// block's count 0). False (nothing done) for a response whose block holds
// results, or while a first-ply result is written pending.
bool PendLoadOnlyLamResults(Handle response, LoadOnlyLamResults& results);
