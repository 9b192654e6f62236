// Analysis set-up and run control: the state of the one long analysis run, its
// cancel flag and its progress texts.
//
// This is the public header of source/analysis: it declares what other folders
// may call.
#pragma once

#include "store/store.h"

#include <atomic>
#include <string>

// ---------------------------------------------------------------------------
// The analysis menu identifier table (menuids.cpp)
// ---------------------------------------------------------------------------

// One analysis an item class offers. The AnalysisKind numbers the analysis
// (0 for a separator or no analysis); the menu dialogs, the applicability
// check and the report macros' menu slots share that numbering.
struct AnalysisMenuId {
    int itemClass;    // item type; the virtual laminate types have rows of their own
    int menuText;     // TxiId of the menu text; -1: no menu shows the row
                      // (TXI_MENU_SEPARATOR shows as a separator line)
    int kind;         // AnalysisKind
    const char* name; // lower case; the report macros' `menuid` value
};

constexpr int AnalysisMenuIdCount = 107;

// Rows 0 to 106, then the end row {0, 0, 0, null}.
extern const AnalysisMenuId AnalysisMenuIdTable[AnalysisMenuIdCount + 1];

// The first row (table order) whose name equals the name exactly (the caller
// lower-cases a macro's value first); -1 for a null or unknown name.
int FindAnalysisMenuId(const char* name);

// The n-th row (from 0) whose item class is the class, as a copy, with its row
// number in *index (when index is not null). For n past the class's last row,
// a negative n or a class without rows: the end row {0, 0, 0, null} and
// *index 0.
AnalysisMenuId GetMenuIdEntry(int itemClass, int n, int* index);

// The state of the long analysis run. One run exists at a time. Its worker
// thread writes every field except `cancel`, which only CancelAnalysisRun on the
// GUI thread sets; the fields that both threads touch while the run goes on are
// atomic.
struct AnalysisRun {
    void* dialog;                   // the run's progress dialog; null when the run has none
    int runKind;                    // 1 to 14
    int progressLabelId;            // control id of the dialog's progress label
    int solverResult;               // result of the run's solver
    std::atomic<int> running;       // 1 while the worker runs
    std::atomic<int> cancel;        // 1 once the user asked to cancel the run
    std::atomic<int> progressCalls; // ShowAnalysisProgress calls since the run was set
};
extern AnalysisRun AnalysisRunState;

// Prepares AnalysisRunState for a new run: stores the dialog (null for none), the
// run kind and the progress label id, and clears the solver result, the running
// flag, the cancel flag and the progress-call counter.
void SetAnalysisRunState(void* dialog, int runKind, int progressLabelId);

// Asks the running analysis to stop: sets the cancel flag, which the solvers poll
// and honour at their next check. Called on the GUI thread.
// provisional: the progress label does not yet show "Analysis canceled, waiting
// for analysis to stop." and the dialog's buttons are not disabled (no GUI yet).
void CancelAnalysisRun();

// Reports a progress text of the running analysis. Does nothing in a pure batch
// run (RunMode exactly RUN_BATCH); otherwise counts the call in
// AnalysisRunState.progressCalls. Callable from the worker thread.
// provisional: the text is shown nowhere yet; the dialog's progress label (with
// the growing row of dots and the cancel text) comes with the GUI.
void ShowAnalysisProgress(const char* text);

// ---------------------------------------------------------------------------
// Shared selection lists (selection.cpp) and the case environment
// (environment.cpp)
// ---------------------------------------------------------------------------

struct Array;

// The shared selection lists of the analysis specification dialogs: one handle
// Array of selected items per kind of object (beams and beam loads share one),
// the fraction and directionality values of the micromechanics analysis
// (double Arrays, percent) and the value list (double Array; its first value
// is the angle theta of a carpet plot). A list is null until the analysis
// set-up first needs it; the store's GetTypeSelectionList reads the per-type
// lists.
// provisional: only EnsureSelectionList creates a list here; the analysis
// set-up that fills, clears and frees them, and the pre-run copies of the item,
// load and ply lists with SaveAnalysisSelection and RestoreAnalysisSelection,
// come with the analysis specification dialogs.
struct AnalysisSelectionLists {
    Array* fibers;
    Array* matrices;
    Array* joints;
    Array* jointLoads;
    Array* mechanicalJoints;
    Array* plies;
    Array* laminates;
    Array* loadings;
    Array* beams; // beams and beam loads
    Array* plates;
    Array* plateLoads;
    Array* crossSections;
    Array* feImports;
    Array* fractions;
    Array* directionalities;
    Array* values;
};
extern AnalysisSelectionLists AnalysisSelection;

// The handle list in the cell (one of AnalysisSelection's lists), created empty
// when the cell holds none. Null when it cannot be created.
Array* EnsureSelectionList(Array** cell);

// Returns 1 when the current case's VRC_Env_Temp_top differs from
// VRC_Env_Temp_bottom or VRC_Env_Moist_top from VRC_Env_Moist_bottom (exact
// comparison; two undefined values are equal), else 0. Without a current case
// every value reads as 0, so the answer is 0.
int IsEnvironmentDistributed();

// ---------------------------------------------------------------------------
// The failure-criterion texts of the options (failureparams.cpp)
// ---------------------------------------------------------------------------

// 1 when a ply class of the current options item uses the criterion
// (registry index): VRG_FFuncNUD, or any element of VRG_FailureFunctionsI in
// a multiple-criteria run for unidirectional plies (VRG_MultiFFPlyType 1);
// VRG_FFuncN, or the list in a run for the other reinforced plies (12);
// VRG_FFuncNC, VRG_FFuncNH, VRG_FFuncNCH, VRG_FFuncNADH. 0 otherwise and
// without an options item.
int IsFailureCriterionInUse(int criterion);

// Rewrites the options item's failure-criterion description texts (nothing
// without an options item). VRG_FailureFuncDesc: "Multiple" or
// VRG_FailureFuncUD, "; Multiple" or "; " and the registry name of VRG_FFuncN
// ("(NULL)" when unknown), then "; " and VRG_FailureFuncH, VRG_FailureFuncCH,
// VRG_FailureFuncC, VRG_FailureFuncADH. VRG_FailureFuncCritDesc: the Puck
// parameters of carbon and other plies when Puck 2D or 3D is in use, and
// "Tsai-Wu F_12*=%.6g" when Tsai-Wu is, joined by ";"; empty when neither is.
void FormatFailureParamsText();

// ---------------------------------------------------------------------------
// Evaluation objects for a through-thickness environment (analysisobject.cpp)
// ---------------------------------------------------------------------------
//
// When the case environment differs between the laminate's top and bottom
// surface, each layer sees the temperature and moisture of its own depth. A
// laminate computation then runs through an AnalysisObject in three phases:
// phase 1 builds a private copy of the current laminate whose layers carry the
// ply data of their depth and makes it current, phase 2 computes on the copy,
// phase 3 moves the results back under the laminate itself, deletes the copy
// and leaves the laminate current. The phases never nest and are never
// interrupted; only one evaluation runs at a time.

// The kinds of evaluation objects: what phase 2 computes.
enum AnalysisObjectKind : int {
    AO_LAMINATE_PROPERTIES = 1, // ComputeLaminateProperties
    AO_LAMINATE_STRAINS = 7,    // ComputeLaminateStrains
    AO_LAMINATE_MARGINS = 8,    // ApplyFailureSettings
    AO_LAYER_STRAINS = 9,       // LamLoadCalcAtLamAngle, for the current layer
};

struct AnalysisObject;

// Phases 1 and 3 take the object; phase 2 works on the current items.
using AnalysisObjectPhase = void (*)(AnalysisObject* object);
using AnalysisComputePhase = void (*)();

// One evaluation through a laminate copy; lives on the caller's stack from
// InitAnalysisObject to FreeAnalysisObject.
struct AnalysisObject {
    int kind;                    // an AnalysisObjectKind, set by the caller
    int count;                   // entries in the lists: 1, or 2 for AO_LAYER_STRAINS
    int types[2];                // item type of each entry: IT_LAMINATE, then IT_LAYER
    AnalysisObjectPhase phase1;  // builds the copy
    AnalysisComputePhase phase2; // computes on the copy
    AnalysisObjectPhase phase3;  // moves the results back
    Array* sources;              // the laminate evaluated, then its current layer
    Array* copies;               // the laminate copy, then the copy's layer
};

// Sets the three phase functions of the object from the phase tables by its
// kind (null for a kind without a row) and clears its other fields. The caller
// then runs phase1 (object), phase2 (), phase3 (object) in this order and
// finally FreeAnalysisObject.
void InitAnalysisObject(AnalysisObject* object);

// Phase 1 of kinds 1, 7 and 8: a virtual copy of the current laminate (its
// stack built first when missing; CreateDegradedVirtualLaminate) whose every
// layer's ply copy selects the ply environment of the current case's strength
// set (VRC_StrengthSetName) at the mean temperature and moisture of the
// layer's two faces in the through-thickness profiles of the case environment
// (found or created with FindOrCreatePlyEnvironment; the ply copy's results
// are dropped first). The copy becomes current. sources[0] is the laminate and
// copies[0] the copy, null when there is no current laminate or the copy
// cannot be made (then the current items are as before).
void BuildEnvironmentCopy(AnalysisObject* object);

// Phase 1 of kind 9: BuildEnvironmentCopy, then the copy's stack layer with
// the VRY_Index of the current layer becomes current; sources[1] is the
// current layer and copies[1] that copy layer.
void BuildLayerEnvironmentCopy(AnalysisObject* object);

// Moves the results of the copy back under the source laminate: deletes the
// source's children of the laminate-level types (a list ended by -1) and moves
// the copy's children of those types to the end of the source's children; the
// same per stack layer i below the copy's VRL_n with the layer-level types;
// when IT_LAMLRSP is among the laminate-level types, replaces the source's
// metal-sandwich results (IT_MSWRES keyed by VRMS_hLam) by the copy's, keyed
// to the source, and else deletes the copy's; deletes the copy with its plies
// (LamDeleteWithPlies); makes the source current and then each item that was current as IT_LAMRES, IT_LAMLRSP,
// IT_LAMLRSXX or IT_LAMRESRF before the move and now lies under the source.
// Nothing for a null source or copy.
void MoveBackResults(Handle source, Handle copy, const int* laminateTypes, const int* layerTypes);

// Phase 3 of kind 1 (IT_LAMRES; IT_LAYRES), of kinds 7 and 8 (IT_LAMRES,
// IT_LAMLRSP; IT_LAYRES) and of kind 9 (as kinds 7 and 8, then sources[1], the
// layer that was current, is current again).
void MoveBackLaminateResults(AnalysisObject* object);
void MoveBackLoadResults(AnalysisObject* object);
void MoveBackLayerResults(AnalysisObject* object);

// Releases the two handle arrays of the object; they are null afterwards.
void FreeAnalysisObject(AnalysisObject* object);

// One whole evaluation of the kind: InitAnalysisObject, the three phases and
// FreeAnalysisObject. Phases 2 and 3 run only when phase 1 made a copy.
// Returns 1 when they ran, 0 when nothing was computed.
int RunAnalysisObject(int kind);

// ---------------------------------------------------------------------------
// The envelope rule tools (envelopetools.cpp)
// ---------------------------------------------------------------------------

// The failure and design envelope tool: loads its rule file "envfdctr.clp"
// (LoadClipsFile: once per program run) and starts it with the fact
// "(tool-is fd-envelope)" (RunClipsTool); the rules compute the envelope and
// store it through the program's rule functions. Returns the number of rules
// fired, -1 when the engine did not run.
long long RunFdEnvelopeTool();

// The envelope of carpet values: the same with "envcvctr.clp" and
// "(tool-is cv-envelope)".
long long RunCvEnvelopeTool();

// ---------------------------------------------------------------------------
// Analysis options (options.cpp)
// ---------------------------------------------------------------------------

// A snapshot of the options item's failure settings, which a specification
// takes when an analysis is specified and compares later to learn whether the
// options changed. The record owns its criteria array.
struct AnalysisOptions {
    Array* criteria = nullptr;    // text Array: VRG_FailureFunctionsC
    int criterionOther = 0;       // VRG_FFuncN: reinforced plies, not unidirectional
    int criterionUD = 0;          // VRG_FFuncNUD: unidirectional reinforced plies
    int criterionCore = 0;        // VRG_FFuncNC
    int criterionHoneycomb = 0;   // VRG_FFuncNCH
    int criterionHomogeneous = 0; // VRG_FFuncNH
    int criterionAdhesive = 0;    // VRG_FFuncNADH
    double FoSc = 0.0;            // VRG_FoSc
    double FoSv = 0.0;            // VRG_FoSv
    double SF_l = 0.0;            // VRG_SF_l, local safety factor (wrinkling)
    double SF_g = 0.0;            // VRG_SF_g, global safety factor
    int stressPlaneMode = 0;      // VRG_StressPlaneM: nonzero mid-plane
    int multipleCriteria = 0;     // VRG_MultipleCrit
    int wrinkling = 0;            // VRG_Wrinkling
    double tsaiWuF12 = 0.0;       // VRG_Tsai_Wu_F_12
};

// Empties the record's criteria array (names freed, storage kept), or creates
// it empty with room for 65 names. Call before the first GetAnalysisOptions or
// CopyAnalysisOptions into the record.
void InitAnalysisOptions(AnalysisOptions* record);

// Frees the record's criteria array; the owner calls it when the record ends.
void FreeAnalysisOptions(AnalysisOptions* record);

// Takes a snapshot of the current options item: the names of
// VRG_FailureFunctionsC and every other field from its variable. Without an
// options item every number is 0 and no names are taken.
void GetAnalysisOptions(AnalysisOptions* record);

// Copies the source's names into the target's criteria array (the target keeps
// its own array) and every other field.
void CopyAnalysisOptions(AnalysisOptions* target, const AnalysisOptions* source);

// 1 when both criteria arrays hold the same names in the same order and every
// other field is equal (doubles compared exactly), else 0.
int CompareAnalysisOptions(const AnalysisOptions* a, const AnalysisOptions* b);

// The options summary. Mode 0 replaces the text by "FoS^c = %g; FoS^v = %g;",
// mode 4 by "FoS^v = %g;", other modes append to it; then " SF_l = %g;" with
// wrinkling on or " No wrinkl.;", " SF_g = %g;" when the variable is VRG_SF_g,
// the stress-plane text, a blank (mode 1) or a line feed, and the criteria
// (with the multiple flag, "Multiple" where a multiple-criteria run covers the
// ply class). Without an options item numbers are 0 and texts "(NULL)".
void FormatAnalysisOptionsText(std::string& text, int mode, int variable, int multipleFlag);

// The summary of the laminate strength specification: "FoS^v = %g; ", the
// stress-plane text and a line feed, the multiple-criteria text when
// VRG_FailureFunctionsI holds more than one criterion or else the name of
// VRG_FFuncN (with ", F_12*=%g" for Tsai-Wu), then "; " and VRG_FailureFuncH.
void FormatLaminateOptionsText(std::string& text);

// The summary a dialog's label 100 shows for the mode: modes 0, 1 and 4
// FormatAnalysisOptionsText without the multiple flag, mode 3
// FormatLaminateOptionsText, mode 5 "FoS^v = %g; SF_g = %g;"; empty for any
// other mode.
std::string OptionsSummaryText(int mode, int variable);

// The label text of a list of selected criteria names: the names joined by
// ", ", with a line feed after the names at positions 4, 8, 12 ... and line
// feeds appended until there are at least two; "-\n\n" for a null or empty
// list.
std::string FormatMultipleCriteriaText(const Array* names);

// ---------------------------------------------------------------------------
// Envelope load parameters (loadparameters.cpp)
// ---------------------------------------------------------------------------

// The quantity code of load-parameter entry `position` (0 to 7) of a load type
// (1 to 4): forces 21, moments 49, normalised stresses 36, strains 35,
// curvatures 8, temperature 67, moisture 44. 0 for a position the type does
// not have, a position outside 0 to 7 or a load type outside 1 to 4.
int GetLoadComponentQuantity(int position, int loadType);
