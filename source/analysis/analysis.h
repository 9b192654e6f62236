// Analysis set-up and run control: the state of the one long analysis run, its
// cancel flag and its progress texts.
//
// This is the public header of source/analysis: it declares what other folders
// may call.
#pragma once

#include "gui/app.h"

#include "store/store.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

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

class kvDialog;

// The state of the long analysis run. One run exists at a time. The GUI
// thread sets it up (SetAnalysisRunState) and writes only `cancel` while the
// run goes on; the run's thread writes the rest. The fields both threads
// touch during a run are atomic.
struct AnalysisRun {
    void* dialog;                   // the run's kvDialog; null for a run without dialog
    int runKind;                    // 1 to 14
    int progressLabelId;            // control id of the dialog's progress label
    std::atomic<int> solverResult;  // what the solver step returned
    std::atomic<int> running;       // 1 while the solver step runs
    std::atomic<int> cancel;        // 1 once the user asked to cancel the run
    std::atomic<int> progressCalls; // progress texts shown in this run
};
extern AnalysisRun AnalysisRunState;

// The solver step of each run kind (index 1 to 14; index 0 unused): 1 the FE
// post-processing, 2 to 7 the FE solver, 8 and 9 the bonded joint, 10 and 11
// the mechanical joint, 12 to 14 the probabilistic runs. A step takes the
// run kind, polls AnalysisRunState.cancel and returns its result (0 failed
// or cancelled). Tests may put a step of their own in a slot.
using AnalysisSolverStep = int (*)(int runKind);
extern AnalysisSolverStep AnalysisSolverSteps[15];

// The message a run on a worker thread posts to its dialog when the title,
// the controls or the progress label are to change. The procedure of a dialog
// that runs analyses passes it to ApplyAnalysisRunDisplay.
constexpr int MSG_ANALYSIS_RUN_DISPLAY = 2001;

// The message a threaded run posts to its dialog once a cancelled run has
// stopped and the selection lists are back (after the last display message).
constexpr int MSG_ANALYSIS_RUN_STOPPED = 2002;

// The longest progress text shown, with its terminating zero.
constexpr int AnalysisProgressTextSize = 140;

// Prepares AnalysisRunState for a new run: stores the dialog (null for none),
// the run kind and the progress label id, and clears the solver result, the
// running flag, the cancel flag and the progress counter.
void SetAnalysisRunState(void* dialog, int runKind, int progressLabelId);

// Runs the solver step of the current run kind (nothing for a kind outside 1
// to 14): clears the cancel flag and sets the running flag; shows the "in
// progress" title and disables the kind's controls; runs the step and keeps
// its result; clears the running flag; for the kinds it restores (2, 5 to 14)
// shows the specification title and enables the controls again. Without a
// dialog no title or control changes. Runs on the GUI thread or a worker.
void RunAnalysisWithProgress();

// Writes the text a progress call shows into the buffer
// (AnalysisProgressTextSize bytes) and returns its length: after a cancel
// "Analysis canceled, waiting for analysis to stop"; otherwise the text (cut
// to fit), and when it is longer than two characters and ends with "..",
// (counter mod 60) more periods.
int FormatAnalysisProgress(const char* text, int counter, int cancelled, char* buffer);

// Reports a progress text of the running analysis. Nothing in a pure batch
// run (RunMode exactly RUN_BATCH). With a dialog its progress label shows
// FormatAnalysisProgress of the text with the run's counter; the counter then
// grows by one. Allocates nothing; callable from the run's thread.
void ShowAnalysisProgress(const char* text);

// On the GUI thread: applies to the dialog what the run asked to show since
// the last call (the "in progress" state, the progress label, the restored
// specification state). A control id the dialog does not have is skipped.
void ApplyAnalysisRunDisplay(kvDialog* dialog);

// Asks the running analysis to stop (the dialog's Cancel while the run goes
// on; GUI thread): sets the cancel flag, which the solver steps poll; the
// progress label shows "Analysis canceled, waiting for analysis to stop.";
// control 111 is disabled, and 112 for the run kinds 2 and 8 to 11 or 149 for
// the others.
void CancelAnalysisRun();

// Starts the threaded run of a specification dialog (after its checks, on the
// GUI thread): sets the run state, saves the selection lists and runs
// RunAnalysisWithProgress on a worker; when a failure criterion in use is
// defined by rules or a script, the run stays on the GUI thread (the engines
// are used there only) and returns when it is done. A completed run posts message 2000 to
// the dialog; a cancelled one clears the progress label and restores the
// selection lists and posts MSG_ANALYSIS_RUN_STOPPED instead.
void StartAnalysisRunThread(kvDialog* dialog, int runKind, int progressLabelId);

// The dialog's handling of message 2000 (GUI thread): clears the progress
// label; a failed probabilistic run shows ProbLastRunError, any other run
// calls the report function (null: none), which runs the dialog's report
// macro; then the selection lists are restored.
void FinishAnalysisRunThread(kvDialog* dialog, void (*report)(kvDialog* dialog));

// Shows the specification title, the enabled controls and the label of the
// run kind again; for the dialogs that restore themselves (run kinds 1, 3, 4).
void RestoreAnalysisRunDialog(kvDialog* dialog, int runKind);

// ---------------------------------------------------------------------------
// Shared selection lists (selection.cpp) and the case environment
// (environment.cpp)
// ---------------------------------------------------------------------------

struct Array;

// The shared selection lists of the analysis specification dialogs: one handle
// Array of selected items per kind of object (beams and beam loads share one;
// the laminates are the item list of the laminate analyses), the fraction and
// directionality values of the micromechanics analysis (double Arrays,
// percent) and the value list (double Array; its first value is the angle
// theta of a carpet plot). A list is null until the analysis set-up first
// needs it and then lives for the program; the store's GetTypeSelectionList
// and SelectionListCell read the per-type lists. The saved copies of the
// laminate, load and ply lists exist only between SaveAnalysisSelection and
// RestoreAnalysisSelection.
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
    Array* savedLaminates;
    Array* savedLoadings;
    Array* savedPlies;
};
extern AnalysisSelectionLists AnalysisSelection;

// The handle list in the cell (one of AnalysisSelection's lists), created empty
// when the cell holds none. Null when it cannot be created.
Array* EnsureSelectionList(Array** cell);

// Empties (or creates empty) the lists an analysis menu entry of the class
// hands to its dialog: fibres the two micromechanics value lists; plies the
// ply list and the value list; laminates (also the virtual laminate classes)
// the value, laminate and load lists. Other classes have none.
void ResetClassSelectionLists(int itemClass);

// The value list holds exactly the value afterwards.
void ResetSpecValueList(double value);

// Refill the list of the type (laminates for the laminate classes), the ply,
// the load or the bonded-joint list from the main window's selection: on the
// Active Case tab the selection of the type's object list, on the Database
// tab (when the active case's object tree had the focus last) the object
// selected in that tree when it has the type; else the list stays empty.
// Non-zero when a selection source was available. CollectSelectedLoads with
// its flag set leaves out the loads FreeEdgeLoadFilter rejects.
int CollectSelectedItems(int type);
int CollectSelectedPlies();
int CollectSelectedLoads(int filterFlag);
int CollectSelectedJoints();

// Empties every object list of AnalysisSelection (the value lists stay), for
// when the case whose objects they hold goes.
void ForgetAllSelected();

// Copies the laminate, load and ply lists into their saved copies.
void SaveAnalysisSelection();

// Copies each saved copy back into its list, frees it and forgets it. Called
// at the end of every specification run.
void RestoreAnalysisSelection();

// The free-edge load filter: 0 accepts a loading of type 1, 2 or 3 with at
// least one load part none of whose VRD_f2, VRD_f3, VRD_m2, VRD_m3 is
// defined and non-zero; 1 rejects any other (strains and curvatures, type 4,
// included). The load becomes current.
int FreeEdgeLoadFilter(Handle load);

// A range of the theta (or p) values of a behaviour or load-response study:
// from, to and step; DBL_MAX in `to` or `step` means the value is not given.
struct BehaviorParamRange {
    double from;
    double to;
    double step;
};

// The theta range that applies to a study of the item type whose variable
// (else whose parameter) dimension is theta (3): plies {0, 90, 1} and
// {0, 90, 45}; laminates and metal-sandwich laminates (one pair for both)
// and theta laminates {-90, 90, 1} and {-90, 90, 45}; p-laminates {0, 100, 1}
// and {0, 100, 50}. Each is a module triple that lives for the program and
// that the study dialogs change in place. Null for any other item type or
// when neither code is 3.
BehaviorParamRange* GetBehaviorParamRange(int type, int variable, int parameter);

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
// fired, -1 when the engine did not run. It is also the evaluator of the
// envelope points VRE_XRes and VRE_YRes (EvalEnvelopeResults): reading them
// while the case holds no envelope draws it.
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
// The applicability check (applicability.cpp, applicabilityhandlers.cpp)
// ---------------------------------------------------------------------------
//
// Before an analysis runs, the check collects the objects it will use (the
// selected laminates with their plies, plies, loads, fibres, matrices, or the
// objects a structure refers to), gives each a 64-bit mask of the data the
// analysis requires, tests every required item and lists whatever is missing
// in one NOTE list. The analysis may run only when the check returns 1.

// One ply, fibre or matrix of the check.
struct ApplicabilityItemEntry {
    Handle item;
    int physical;      // plies: VRP_Physical (1 core, 2 honeycomb, 3 homogeneous, 4 reinforced, 5 adhesive, 6 metal)
    int mechanical;    // plies: VRP_Mechanical (1 isotropic .. 4 orthotropic)
    int reinforcement; // plies: VRP_Reinforcement (1 to 3 unidirectional)
    int kind;          // 1 ply, 2 fibre, 4 matrix
    int headingWritten;
    uint64_t required;
    uint64_t failed;
};

// One laminate of the check.
struct ApplicabilityLaminateEntry {
    Handle laminate;
    int laminateType; // VRL_iLaminateType after LamClassify
    int headingWritten;
    uint64_t required;
    uint64_t failed;
    // Per element of VRL_PlyRefList: the position of the ply's first item
    // entry, or -1.
    std::vector<int> plyEntries;
};

// The one record of the check; empty between checks.
struct ApplicabilityContext {
    int unchecked;     // no handler, or nothing to check: the check passes untested
    int kind;          // the AnalysisKind being checked
    Array* itemKinds;  // int Array parallel to items: 1 ply, 2 fibre, 4 matrix
    Array* laminates;  // handle Array
    Array* items;      // handle Array: plies, fibres, matrices
    Array* loads;      // handle Array
    Array* notes;      // text Array: the NOTE list's lines
    std::vector<ApplicabilityItemEntry> itemEntries;
    std::vector<ApplicabilityLaminateEntry> laminateEntries;
    int passCode;      // 1, 4 or 8 during CheckAnalysisApplicabilityPasses
    int notesExist;    // some required data is missing
};
extern ApplicabilityContext Applicability;

// The kind whose handler DispatchApplicabilityHandler last called.
extern int ApplicabilityDispatchedKind;

// The analysis kinds that accept an environment that differs between the top
// and the bottom of the laminates.
bool IsDistributedEnvironmentKind(int kind);

// The whole check for one kind: begin, dispatch, (for the probabilistic kinds
// 38 to 40 the nominal strength sets,) the requirement test and, when data is
// missing, the NOTE list over the parent (left out when VRG_check_quiet is
// set). Returns 1 when the analysis may run (also when the kind has no
// handler or there is nothing to check), 0 when it must not. The context is
// released on every path.
int CheckAnalysisApplicability(void* parent, int kind);

// The check of the bonded-joint kinds 2 and 3 in passes: pass 1 (laminates and
// ply adhesives), pass 4 (matrix adhesives) and, for kind 3 or with
// VRG_bjAdhesiveModel 1, pass 8 (the failure data of the ply adhesives, as
// kind 3). Every pass runs; returns 1 only when all returned 1.
int CheckAnalysisApplicabilityPasses(void* parent, int kind);

// The steps of the check, for callers that run them one by one, in this
// order: Begin; Dispatch; when the unchecked flag is clear
// CheckItemRequirements, and when notes exist ShowApplicabilityNotes, then
// FreeApplicabilityNotes; finally FreeApplicabilityLists.
void BeginApplicabilityCheck(int kind);
void DispatchApplicabilityHandler(int kind);
void CheckItemRequirements();
void ShowApplicabilityNotes(void* parent);
// Releases the entries, the lists and the note lines of the context.
void FreeApplicabilityNotes();
// Releases the selection copies the check took at its beginning.
void FreeApplicabilityLists();

// Services of the handlers.
// Collects by the collect mask (0x1 loads, 0x2 laminates and their plies, 0x4
// plies, 0x200/0x400 fibres and matrices); 1 when done, 0 when there is
// nothing to check (the unchecked flag is then set).
int CollectApplicabilityItems(int collectMask);
// ORs the mask into every item entry (plies all of it, fibres 0x100000 and
// 0x400000, matrices 0x200000 and 0x800000); the marker 0x20000 in the mask
// adds the requirements of the failure criteria in force under the analysis
// flags (0x20 wrinkling, 0x40 degraded, 0x1000000 transverse shear).
void AddPlyRequirements(uint64_t mask, int analysisFlags);
// ORs the mask, with 0x40000000 for a distributed environment under a kind
// that accepts one, into every laminate entry.
void AddLaminateRequirements(uint64_t mask);
// The load flags of the load list: 0x10 moisture, 0x8 thermal, 0x40000000
// thermal gradient, 0x1000000 transverse shear.
int CollectLoadFlags();
// 1 when some ply entry requires the transverse shear moduli (0x4).
int AnyPlyNeedsTransverseShear();
// 1 when a laminate of the laminate list whose laminate type is a core type
// (bits 0x4, 0x8, 0x10, 0x20) refers to the entry's item.
int IsPlyInCoreLaminate(const ApplicabilityItemEntry& entry);

// 1 when every double variable of the list (ended by -1) is defined on the
// item (differs from DBL_MAX), else 0.
int AllDoubleVarsDefined(Handle item, const int* ids);
// 1 when for every position either ids[k] or alternates[k] is defined; the
// lists end with a negative id.
int EachDefinedOrAlternate(Handle item, const int* ids, const int* alternates);
// 1 when for every position both ids[k] and partners[k] are defined.
int EachDefinedWithPartner(Handle item, const int* ids, const int* partners);

// The strength set of the ply of the type (VRS_Type 1 first-ply failure, 0
// final failure): its first such IT_STRESS child, found with the ply made
// current; null when it has none.
Handle FindPlyStrengthSet(Handle ply, int setType);

// ---------------------------------------------------------------------------
// Distributed-environment and strength-set checks (envchecks.cpp)
// ---------------------------------------------------------------------------

// Whether the kind may run under the current case's distributed environment:
// a temperature (or moisture) counts when both values are finite and the
// bottom one lies outside 1 % of the top one; every ply of the selected
// laminates then needs 1 + (temperature) + (moisture) environment sets, with
// strength sets for the strength and failure kinds. Returns 1 when the kind
// may run, 0 after the NOTE list over the parent (null for scripts; left out
// when VRG_check_quiet is set). Callers call it only when
// IsEnvironmentDistributed returns 1.
int CheckDistributedEnvironment(void* parent, int kind);

// Appends to the lines what keeps the kind from running with that many
// environment sets per ply (the three "not applicable" lines for a kind that
// does not accept a distributed environment). Returns 1 when it appended a
// problem, else 0.
int CheckEnvironmentSets(int kind, int setsNeeded, Array* lines);

// Appends the note of a ply of a laminate with too few environment sets, and
// the missing set type when one is given.
void AddEnvironmentSetNote(Handle ply, Handle laminate, const char* setType, Array* lines);

// 1 when every ply of the applicability item list uses its strength set
// "Nominal" (exact); otherwise 0 after a NOTE list naming the other plies
// (left out when VRG_check_quiet is set).
int CheckNominalStrengthSets(void* parent);

// The environment check (when the environment is distributed) and the
// applicability check (in passes for the bonded-joint kinds 2 and 3) in one
// call. 1 when the analysis may run.
int CheckAnalysisPrerequisites(void* parent, int kind);

// The laminates a structure analysis of the kind uses (each once) replace the
// check's laminate selection copy. Returns flag 1 when transverse shear
// deformation is considered and flag 2 when one of them is a core laminate.
int CollectStructureLaminates(int kind);

// 1 when the laminate's name begins with "CPV " (a pressure-vessel laminate).
int IsPressureVesselLaminate(Handle laminate);

// ---------------------------------------------------------------------------
// The result windows of the modeless specification dialogs (specwindows.cpp)
// ---------------------------------------------------------------------------

// Runs the report macro of `macroIndexes` at `chosen` into a registered result
// window, or says that there is none to run.
void RunChosenResultMacro(kvDialog* dialog, const std::vector<int>& macroIndexes, int chosen);

// Closes the dialog's result windows, forgets the open dialog (`openDialog`
// becomes null) and the open specification class, releases the main menu and
// ends the dialog with `code`.
void CloseAnalysisSpecDialog(kvDialog* dialog, int code, kvDialog*& openDialog);

// ---------------------------------------------------------------------------
// The analysis menu dispatch (menudispatch.cpp)
// ---------------------------------------------------------------------------

class kvWidget;

// A specification dialog's procedure, as the App layer runs it.
using AnalysisDialogProc = int (*)(kvDialog* dialog, int code, intptr_t value);

// An opening function of an analysis whose dialog needs more than one
// modeless opening: (menu row, parent, item class of the menu) -> 1 when its
// dialog stays open, 0 when none opened.
using AnalysisSpecOpener = int (*)(int row, kvWidget* parent, int itemClass);

// The subsystems that build a specification dialog register its procedure
// (or its opening function) for the AnalysisKind; kinds outside 1 to 105 are
// ignored. An analysis nothing is registered for answers "This analysis is
// not available in this version."
void RegisterAnalysisSpecDialog(int kind, AnalysisDialogProc proc);
void RegisterAnalysisSpecOpener(int kind, AnalysisSpecOpener opener);

// The analysis menu entry: row `row` of AnalysisMenuIdTable for the item
// class (the virtual laminate classes count as IT_LAMINATE). Without an item
// of the class in the case: "No %s in case" with the plural caption, and the
// selection lists stay untouched. While a specification dialog is open:
// "Close %s analysis first" with its class's caption. An unknown class: "%d".
// Otherwise the class's selection lists are reset and its opener opens the
// dialog of the row's kind ("Bad menu type %d" for a kind the class does not
// offer); the dialog is modeless and the call returns once it shows.
void OpenAnalysisSpecDialog(int itemClass, kvWidget* parent, int row);

// The class opener: opens the dialog of the row's kind for the item class
// (the collectors of the kind first); 1 when a dialog stays open. Part of
// OpenAnalysisSpecDialog.
int OpenClassAnalysis(int itemClass, int row, kvWidget* parent);

// The item class of the specification dialog open now, 0 when none is.
int OpenAnalysisSpecClass();

// Forgets the open specification dialog; called when it closes (the dialogs
// opened through OpenAnalysisSpecDialog do so by themselves).
void AnalysisSpecDialogClosed();

// ---------------------------------------------------------------------------
// Envelope load parameters (loadparameters.cpp)
// ---------------------------------------------------------------------------

// The quantity code of load-parameter entry `position` (0 to 7) of a load type
// (1 to 4): forces 21, moments 49, normalised stresses 36, strains 35,
// curvatures 8, temperature 67, moisture 44. 0 for a position the type does
// not have, a position outside 0 to 7 or a load type outside 1 to 4.
int GetLoadComponentQuantity(int position, int loadType);

// ---------------------------------------------------------------------------
// The specification dialogs of the laminate analyses and their shared helpers
// (spechelpers.cpp, angledlg.cpp, optionsdlg.cpp, multicrit.cpp,
// lamloadresp.cpp, lamstrength.cpp, behaviorspec.cpp, spectemplates.cpp)
// ---------------------------------------------------------------------------

// Registers the templates of the laminate specification dialogs, the
// analysis options dialog and its sub-dialogs, and the dialog procedures (or
// openers) of the analysis kinds they serve with the menu dispatch. Called
// once at start-up and by the test fixtures; a second call changes nothing.
void RegisterLaminateSpecDialogs();

// Puts the choices the laminate specification dialogs remember for the
// program's run (analysis types, theta modes, dimensions, the multiple
// criteria) back to their start values.
void ResetLaminateSpecDialogs();

// The range dialog ANGLEDLG: run modally with the address of a
// BehaviorParamRange as user value, after RunAngleRangeDialog (or the caller)
// has recorded the range's item type (13 ply, 15 laminate, 76 theta laminate,
// 77 p-laminate, 78 metal-sandwich laminate) and role (3 parameter, else
// variable). OK ends with 111 once ValidateAngleRange accepts the fields;
// Cancel and close put the range back as it was at opening.
int AngleDlgProc(kvDialog* dialog, int code, intptr_t value);

// Records the item type and role and runs ANGLEDLG on the range over the
// parent; returns the dialog's closed code (111 after OK).
int RunAngleRangeDialog(void* parent, BehaviorParamRange* range, int itemType, int role);

// Reads fields 358 (from), 359 (to) and 360 (step) of ANGLEDLG into the range
// the dialog edits (written even when the check then fails) and checks them:
// from not above to; a step from span / 1000 to the span; from and to within
// the limits of the recorded item type (plies 0 to 90, laminates -90 to 90,
// p-laminates 0 to 100 percent). 1 when acceptable; 0 after a message with
// the focus on the offending field.
int ValidateAngleRange(kvDialog* dialog);

// A filter of the selection helpers: non-zero rejects the item.
using ItemFilter = int (*)(Handle item);

// Clears combo `comboId` and lists the identity names of the items of the
// type under the current parent that the filter (null: none) lets pass. With
// a selection given that is empty, the first listed item is put into it. The
// current entry is the last whose name equals the selection's first item's
// name, else entry 0. Returns the number listed; 0 without the control.
int FillComboWithItems(kvDialog* dialog, int comboId, int type, Array* selection, ItemFilter filter);

// Clears the combo and lists the texts up to the first null one; makes the
// index current when it is not negative.
void FillComboWithTexts(kvDialog* dialog, int comboId, const char* const* texts, int current);

// Clears list `listId` (nothing without the control) and lists the text of
// the name variable of every handle of the Array that the filter lets pass;
// without an Array the list stays empty.
void FillListWithItemNames(kvDialog* dialog, int listId, const Array* handles, ItemFilter filter, int nameVar);

// List 206 the names of the selected laminates, list 214 the names of the
// selected loads that the load filter (null: none) lets pass.
void FillSpecSelectionLists(kvDialog* dialog, ItemFilter loadFilter);

// Lets the user change one shared selection in SELECTDLG (loads for buttons
// 351 and 646, plate loads in SELECTLOADDLG for 971, laminates for any other
// button), offering the items the filter lets pass. Returns 1 when the new
// selection is accepted. 0 after Cancel; after fewer than `minimum` chosen
// items (TXI_GEN_SELECT_SOMETHING); or after several items while both
// dimension codes are non-zero and neither is the selection's own (1 for
// laminates, 2 otherwise; TXI_GEN_SELECT_ONLY_ONE); the old selection is
// then kept.
int SelectSpecObjectsDialog(kvDialog* dialog, int buttonId, ItemFilter filter, int minimum, int variable,
                            int parameter);

// Assigns the layers of every selected laminate their failure criteria; the
// laminate current before is current again.
void AssignSelectionFailureCriteria();

// The laminate filters of the specification dialogs: ordinary laminates
// (VRL_Type 0) pass OrdinaryLaminateFilter, metal-sandwich laminates
// (VRL_Type 3) MetalSandwichLaminateFilter; the filter of a dialog item type
// (IT_MS_LAMINATE, else ordinary).
int OrdinaryLaminateFilter(Handle laminate);
int MetalSandwichLaminateFilter(Handle laminate);
ItemFilter LaminateFilterOf(int itemType);

// Rebuilds the shared value list (AnalysisSelection.values) from the range:
// {from} when `to` is not given or equals from, {from, to} without a step,
// else from, from + step, ... by repeated addition with an exact 0 where a
// value falls below 1e-13 times its predecessor, the count bounded; a zero or
// non-finite step gives {from}. A range with to below from is reordered in
// place and its step made positive. Null empties the list.
void SetThetaListFromRange(BehaviorParamRange* range);

// Checks 489 (single) or 490 (multiple) to match, toggling only a button
// whose state differs; enables 354 for multiple and 358 and 136 for single.
void SetThetaModeControls(kvDialog* dialog, int multiple);

// The single theta (or p) value of field 358 for the item type, unless a
// theta dimension is in use (then the value list is rebuilt from its range).
// 0 accepted (the value list holds the value), 1 nothing selected, 2 refused
// (after the reader's message, TXI_GEN_VALUE_NEEDED, TXI_GEN_INVALID_PLYANGLE
// or "Value must be between 0 and 100", with the focus on 358). Variable and
// parameter are the dialog's dimension codes.
int ApplySingleThetaEdit(kvDialog* dialog, int itemType, int variable, int parameter);

// The remembered single value of the item type: laminates and
// metal-sandwich laminates share one (initially 0), plies (0), theta
// laminates (45) and p-laminates (50, percent) have their own.
double* SingleThetaValue(int itemType);

// Label 100: the options summary of the mode (OptionsSummaryText).
void SetOptionsSummaryLabel(kvDialog* dialog, int mode, int variable);
// Label 100: the summary of mode 0 with the multiple flag set.
void RefreshOptionsSummaryLabel(kvDialog* dialog);
// Label 1313: the chosen criteria of the multiple-criteria ply type.
void ShowMultipleCriteriaLabel(kvDialog* dialog);

// The analysis options dialog LAMADLG (command 2010 and every "Analysis
// options..." button), run with AppRunDialog; ends with 111, 112 or 2.
int OptionDlgCallback(kvDialog* dialog, int code, intptr_t value);

// The failure-criterion parameter dialog FAILFUNCPARAMDLG, run modally from
// LAMADLG: Tsai-Wu F_12*, the Puck parameters of carbon and other plies and
// the LaRC03 parameters, each checked and stored in order on OK.
int FailureParamsDlgProc(kvDialog* dialog, int code, intptr_t value);

// The multiple-criteria dialog MULTIFAILCRITDLG and its working lists, which
// live for the program: per ply type (0 unidirectional, 1 other reinforced)
// the chosen criterion names.
int MultiFailCritDlgProc(kvDialog* dialog, int code, intptr_t value);
// Writes the working list of the current ply type into the options item:
// VRG_MultiFFPlyType 1 or 12 and, in order, the registry indexes (-1 for a
// name no longer registered for the class) and names into
// VRG_FailureFunctionsI and VRG_FailureFunctionsC. Nothing without options.
void CommitMultipleCriteria();
// Empties VRG_FailureFunctionsI and VRG_FailureFunctionsC and sets
// VRG_MultiFFPlyType to 0; the working lists stay.
void LeaveMultipleCriteria();
void ShowPlyTypeCriteria(kvDialog* dialog);
void AddChosenCriterion(kvDialog* dialog);
void RemoveChosenCriterion(kvDialog* dialog);
// The current ply type of the multiple-criteria choice (0 or 1) and its
// working list (null before the dialog first opened).
int MultipleCriteriaPlyType();
const Array* MultipleCriteriaWorkingList();
// Forgets the working lists and the ply type (tests; the end of the program).
void ResetMultipleCriteriaLists();

// The laminate load response and failure specification DEFLAMLRSP (kind 34),
// modeless; message 4 carries the item type (IT_LAMINATE or IT_MS_LAMINATE).
int LamLoadRespDlgProc(kvDialog* dialog, int code, intptr_t value);

// The laminate strength specification DEFLAMSTRENGTH (kind 49).
int LamStrengthDlgProc(kvDialog* dialog, int code, intptr_t value);

// The ply and laminate behaviour specifications DEFPLY2DDLG and DEFPLAM25DDLG
// (kinds 62 and 26); message 4 carries the item type (13, 15, 76, 77, 78).
int BehaviorSpecDlgProc(kvDialog* dialog, int code, intptr_t value);

// The opener of the laminate 2.5D behaviour (kind 26) for the menu's item
// class: collects the selected laminates and opens DEFPLAM25DDLG for
// p-laminates (in range mode), else DEFPLY2DDLG. Returns 1.
int OpenLaminateBehaviorSpec(int row, kvWidget* parent, int itemClass);

// Runs SELECTDLG on the ply selection (type 13) or on the laminate selection
// offering the laminates of the class; 1 when a non-empty choice was
// accepted, 0 after Cancel or an empty choice (TXI_GEN_SELECT_SOMETHING).
int SelectSpecItemsDialog(int itemType, kvDialog* dialog);

// The view type of the report macros for the dimension codes of the load
// response (1 laminate, 2 load, 3 theta, 4 criterion; 0 none): Vnone for
// none, 0 where no macro matches.
int LoadResponseViewType(int variable, int parameter);

// ---------------------------------------------------------------------------
// The laminate free-edge analysis (freeedgespec.cpp, freeedgemesh.cpp,
// freeedgeresult.cpp, freeedgetemplates.cpp)
// ---------------------------------------------------------------------------

// Registers the templates FESDLG, FESOLMESHDLG and FERESULTDLG and the
// openers of the analysis kinds 36 (specification) and 37 (results). Part of
// RegisterLaminateSpecDialogs.
void RegisterFreeEdgeDialogs();

// The free-edge laminate filter: 0 accepts an ordinary laminate (VRL_Type 0)
// of more than one layer; 1 rejects any other item.
int FreeEdgeLaminateFilter(Handle laminate);

// 1 when a loading of the current case passes FreeEdgeLoadFilter, else 0.
int AnyFreeEdgeLoad();

// The mesh summary of the options item: "NZE=%d;Z-BIAS=%g" with the first
// thickness, "/%g" for each further one up to NZE, ";Y-BIAS/NYE=%g/%d" with
// the first width section and ",%g/%d" for the second and third while their
// width is not 0. Empty without an options item.
std::string FormatFreeEdgeMeshText();

// The mesh sub-dialog FESOLMESHDLG, run modally; ends with 111 once
// StoreFreeEdgeMesh accepted the fields, with 112 or 2 storing nothing.
int FreeEdgeMeshDlgProc(kvDialog* dialog, int code, intptr_t value);

// Checks the fields of FESOLMESHDLG in order (thicknesses of the chosen NZE,
// the three widths, whose sum may be adjusted to 100 after a question, the
// element counts of the sections of non-zero width) and stores VRG_nze,
// VRG_bias1 .. 5, VRG_ar_11 .. 31 and the counts read. 1 when stored; 0 after
// the first refusal (its message, the focus on its field), nothing stored.
int StoreFreeEdgeMesh(kvDialog* dialog);

// The specification FESDLG (kind 36), modeless.
int FreeEdgeSpecDlgProc(kvDialog* dialog, int code, intptr_t value);

// Kind 36: collects the selected laminates the laminate filter accepts and
// the selected loads the load filter accepts, and opens FESDLG. Returns 1.
int OpenFreeEdgeSpecDialog(int row, kvWidget* parent, int itemClass);

// Runs every pair of the selected laminates (outer) and loads (inner): the
// selections hold the pair alone, the first macro of menu slot 36 and view
// type VlamPload writes fes.in into the case folder ("No macro for creating
// FES input file" and the pair is skipped without one), the solver runs on
// the analysis worker (run kind 2) and at message 2000 its result file is
// read into an IT_FESRES item; then the next pair. After the last pair, or a
// cancel (which skips the rest), the selections are as before; after the last
// pair the result dialog opens, or "Analysis failed." (". FE model was too
// large." after the solver refused its size) tells that no result came.
void RunFreeEdgeCases(kvDialog* dialog);

// The result dialog FERESULTDLG (kind 37), modeless.
int FreeEdgeResultDlgProc(kvDialog* dialog, int code, intptr_t value);

// The open result dialog; null when none is open.
kvDialog* FreeEdgeResultDialog();

// Kind 37: collects the selected laminates and loads and opens FERESULTDLG.
// Returns 1.
int OpenFreeEdgeResultDialog(int row, kvWidget* parent, int itemClass);

// ---------------------------------------------------------------------------
// The parameter range dialog (paramrange.cpp)
// ---------------------------------------------------------------------------

// The controls of PARARANGEDLG besides OK and Cancel.
enum ParameterRangeControl : int {
    DLG_FROM = 2101,
    DLG_TO = 2102,
    DLG_STEP = 2103,
    DLG_UNIT_FROM = 2104,
    DLG_UNIT_TO = 2105,
    DLG_UNIT_STEP = 2106,
};

// The procedure of the modal range dialog PARARANGEDLG; the opener's value is
// the ParameterRange (laminate.h) to edit, which must outlive the dialog.
// The title names the range by its kind (1 fibre fraction, 2
// directionality). OK checks the fields in order: from within 0..100 %, to
// given, different from from and within 0..100 %, the step empty (none) or
// not 0 and not larger than |to - from|; the first field at fault gets the
// message and the focus and the dialog stays open. The range changes only
// when all three are accepted; Cancel and closing change nothing. The
// caller rebuilds its value list with FillRangeValues.
int ParameterRangeDlgProc(kvDialog* dialog, int code, intptr_t value);

// Registers the template PARARANGEDLG. Part of RegisterLaminateSpecDialogs.
void RegisterParameterRangeDialog();

// ---------------------------------------------------------------------------
// The laminate sensitivity specifications (lamsensorient.cpp)
// ---------------------------------------------------------------------------

// The analysis-type switch of the sensitivity dialogs: radio 571 ("2.5D
// behavior") or 347 ("Failure, FPF") checked, the options button 357 and the
// load combo 214 enabled for failure only, label 100 the options summary for
// failure and a blank otherwise; in a case without loads OK is enabled for
// the 2.5D behaviour only.
void SetSensAnalysisType(kvDialog* dialog, int failure);

// Keeps in list box `listId` only the entries whose value occurs in the
// double Array, in their order; "theta" stands for 1000, "-theta" for -1000,
// any other entry for its number. Nothing without the list.
void FilterOrientationList(int listId, kvDialog* dialog, const Array* values);

// The orientation sensitivity DEFLAMSENLOR (kinds 32 and 33), modeless: the
// laminate's orientations with a tolerance each (kept by list position and
// growing with the list), written into VRL_ThetaSen and VRL_Tolerance of the
// laminate at every apply; OK refuses a tolerance outside 0 to 90 and a list
// without any tolerance ("No tolerances given"), then runs the report macro
// of slot 32 (2.5D behaviour) or 33 (first-ply failure).
int LamSensOrientDlgProc(kvDialog* dialog, int code, intptr_t value);

// Kinds 32 and 33: collects the selected laminates and loads, sets the value
// list to {0} and opens DEFLAMSENLOR. Returns 1.
int OpenLamSensOrientSpec(int row, kvWidget* parent, int itemClass);

// ---- the failure/design envelope specification (envelopespec.cpp) ----

// The range of the envelope's load parameter: From, To, Step in SI values of
// the parameter's quantity, and that quantity code (as a double). It lives
// for the program; a change of load type sets From, To and Step to 0.
struct EnvelopeParameterRange {
    double from = 0.0;
    double to = 0.0;
    double step = 0.0;
    double quantity = 0.0;
};
// The range the envelope dialog keeps.
EnvelopeParameterRange& EnvelopeRange();

// The name of a load component of the load type (1 forces without
// curvature, 2 forces and moments, 3 normalized stresses, 4 strains and
// curvatures) at positions 0 to 5 (the axis components) and 6, 7 ("temp",
// "moist"); "" where the type has none or out of range.
const char* GetEnvelopeComponentName(int position, int loadType);
// The quantity code of a load-parameter list position of the load type (the
// zero-curvature list has temperature at 3 and moisture at 4); 0 outside.
int GetLoadComponentQuantity(int position, int loadType);

// Writes the dialog's choices into the current envelope specification item
// (VRE_ExtLoadType, the axes, VRE_EnvType, VRE_EnvPara and the load
// parameter with its range) and the options (VRG_DLF, VRG_env_temp,
// VRG_env_moist, the plot unit labels). With `check` it first refuses an
// undefined or empty load range, a step not positive and finite, a load
// parameter that is an axis, a moment axis without curvature and fewer than
// two failure criteria (each with its message), and with no laminate chosen
// posts the laminate selection. 1 stored, 0 refused.
int StoreEnvelopeSpec(kvDialog* dialog, const EnvelopeParameterRange* range, int check);
// The run on OK: the laminates prepared and checked for kind 45, the report
// macro run into a result window.
void RunEnvelopeSpec(kvDialog* dialog);
// DEFENVFD (kind 45), modeless.
int EnvelopeSpecDlgProc(kvDialog* dialog, int code, intptr_t value);
// ENVLOADPARADLG, modal, its value the EnvelopeParameterRange: From, To and
// Step in the quantity's display unit; OK refuses them in order (From or To
// outside the quantity's limits, To equal to or below From, a step not
// positive, larger than the range, or giving more than five envelopes).
int EnvelopeRangeDlgProc(kvDialog* dialog, int code, intptr_t value);
// Kind 45: collects the selected laminates, sets the value list to {0} and
// opens DEFENVFD. Returns 1.
int OpenEnvelopeSpecDialog(int row, kvWidget* parent, int itemClass);
// Forgets what the envelope dialog keeps between openings.
void ResetEnvelopeSpecState();

// ---------------------------------------------------------------------------
// The probabilistic laminate specifications (probspec.cpp)
// ---------------------------------------------------------------------------

// DEFPLYPROPAB2DDLG (kind 38, run kind 12), LAMLRSPPROBABDLG (39, 13) and
// LAMSTRPROBABDLG (40, 14), modeless: one laminate (theta- and p-laminates
// left out), for the load response one load, Probability and Error (label
// 101 "Sample size: %d") and the varied kinds the plies' statistical data
// (and the load's coefficient of variation) offer. Every change is stored in
// the case's IT_PROPABSA item; a specification that differs from the last
// run's deletes the item. OK validates, checks the analysis and samples on
// the analysis worker (StartAnalysisRunThread), or with results of an
// unchanged specification only runs the report macro of the kind's slot.
int ProbLam25DDlgProc(kvDialog* dialog, int code, intptr_t value);
int ProbLoadResponseDlgProc(kvDialog* dialog, int code, intptr_t value);
int ProbStrengthDlgProc(kvDialog* dialog, int code, intptr_t value);

// 1 while the samples of one of the three dialogs are drawn.
int ProbSpecRunning();

// Registers the three templates and procedures; forgets the dialogs' kept
// values (ResetLaminateSpecDialogs).
void RegisterProbSpecDialogs();
void ResetProbSpecState();
// The ply-property sensitivity DEFLAMSENPLP (kinds 29 and 30), modeless: a
// property of the eight (E_1 ... beta_2) and for each ply of the laminate a
// minus and a plus tolerance of it, kept by ply and property for the program
// run (a deleted ply takes its tolerances with it), written into
// VRL_Variable, VRL_PlyName, VRL_TolMin and VRL_TolMax (0 where not given) of
// the laminate at every apply; OK refuses a tolerance that takes the ply's
// value outside its quantity's limits and a laminate without any tolerance
// ("No tolerances given"), then runs the report macro of slot 29 (2.5D
// behaviour) or 30 (first-ply failure).
int LamSensPlyPropDlgProc(kvDialog* dialog, int code, intptr_t value);

// Kinds 29 and 30: collects the selected laminates and loads, sets the value
// list to {0} and opens DEFLAMSENPLP. Returns 1.
int OpenLamSensPlyPropSpec(int row, kvWidget* parent, int itemClass);

// The carpet plot specification DEFPLYCARPLOT (kind 63), modeless: a
// fibre-reinforced ply, the angle theta (strictly between 0 and 90 degrees),
// the laminate property and the three grid steps, written into the options
// item (VRG_crp_PlyName, VRG_crp_failurefunc, VRG_crp_resitem,
// VRG_crp_resname, VRG_crp_delta0, VRG_crp_delta90, VRG_crp_deltath) and the
// value list {theta} at every apply; OK runs the report macro of slot 63.
int CarpetPlotDlgProc(kvDialog* dialog, int code, intptr_t value);

// The micromechanics specification MICROMECHANICSPEC (kind 61), modeless:
// fibres and matrices, the fibre fraction (volume or weight) and the
// directionality as single values or ranges, the fibre areal mass, the
// correction factors, the model and its Halpin-Tsai parameter. The state
// (MicSpecState, laminate.h) is written into the case's IT_PLYMIC item at
// every change; OK runs the report macro of slot 61 and the view type of the
// roles, "Create ply..." the modal MICROMECHCREATEPLY.
int MicromechanicsSpecProc(kvDialog* dialog, int code, intptr_t value);
// Registers its template and the procedure for kind 61 (part of
// RegisterSweepSpecDialogs).
void RegisterMicromechanicsSpecDialog();
