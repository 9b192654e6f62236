// Bonded joints and layer drop-offs: the flat input and result records of the
// solver kernels, the kernels' entries, and the bonded joint runs on the store.
//
// This is the public header of source/joint: it declares what other folders may
// call.
#pragma once

#include "gui/app.h"

#include "store/store.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

// Joint types (VRJ_Type) and support cases (VRJL_Type).
enum JointTypeCode {
    JT_SINGLELAP = 0,
    JT_SINGLESTRAP = 1,
    JT_DOUBLELAP = 2,
    JT_DOUBLESTRAP = 3,
    JT_SINGLESCARF = 4,
    JT_DOUBLESCARF = 5,
    JT_BONDEDDOUBLER = 6,
};
enum JointSupportCode { JLT_BC1 = 0, JLT_BC2 = 1, JLT_BC3 = 2 };

// The flat input record of the kernel: 327 doubles in SI units followed by 10
// ints. Value-initialised, so an element no writer fills reads 0.
struct JointKernelInput {
    double d[327] = {};
    int32_t i[10] = {};

    // Laminate stiffness block k (0..9): A, B, D as 3 x 3 in row order with rows
    // (11, 12, 16), (21, 22, 26), (61, 62, 66); only the upper terms are read.
    double* LamBlock(int k) { return d + 27 * k; }
    const double* LamBlock(int k) const { return d + 27 * k; }
    // LamThickness[k] for k = 1..9 (elements 270..274, 294..297).
    double& LamThickness(int k);
    double LamThickness(int k) const;

    // The six values of an adhesive stress point: s1t, s1c, e1t, e1c, s6, e6.
    double* Adh1First() { return d + 303; }
    double* Adh1Final() { return d + 309; }
    double* Adh2First() { return d + 315; }
    double* Adh2Final() { return d + 321; }
    const double* Adh1First() const { return d + 303; }
    const double* Adh1Final() const { return d + 309; }
};

// Element indices of the scalar part of JointKernelInput.
enum JointInputElement {
    JI_CoreThickness = 275,
    JI_CoreModulus = 276,
    JI_CorePoisson = 277,
    JI_Adh1Thickness = 278,
    JI_Adh1Modulus = 279,
    JI_Adh1Poisson = 280,
    JI_Adh2Thickness = 281,
    JI_Adh2Modulus = 282,
    JI_Adh2Poisson = 283,
    JI_Adh3Thickness = 284,
    JI_Adh3Modulus = 285,
    JI_Adh3Poisson = 286,
    JI_TransitionLength = 287,
    JI_LoadNx = 288,
    JI_LoadNxy = 289,
    JI_LoadMx = 290,
    JI_LoadMxOpposite = 291,
    JI_LoadQx = 292,
    JI_OverlapLength = 298,
    JI_LengthL1 = 299,
    JI_LengthL2 = 300,
    JI_LengthLc = 301,
    JI_LengthLtot = 302,
};
// Int fields of JointKernelInput.
enum JointInputInt {
    JI_SupportCase = 0,
    JI_AnalysisType = 1,  // 1 load response, 0 failure
    JI_AdhesiveModel = 2, // 0 linear, otherwise nonlinear
    JI_AdherendModel = 3, // 0 plate, otherwise beam
    JI_JointType = 4,
    JI_Embedded = 5,
    JI_OrigLamType = 6,
    JI_CoreBeforeDrop = 7,
    JI_IsTopBase = 8,
};

// The flat result record of the kernel: 470018 doubles in SI units; point
// counts are 32-bit ints in the first bytes of their 8-byte slots.
class JointKernelResult {
public:
    static constexpr int kSize = 470018;
    static constexpr int kCurvePoints = 10000;
    JointKernelResult() : d_(kSize, 0.0) {}

    double* data() { return d_.data(); }
    const double* data() const { return d_.data(); }
    double& at(int element) { return d_[static_cast<size_t>(element)]; }
    double at(int element) const { return d_[static_cast<size_t>(element)]; }

    // Adhesive curves of layer a (1, 2), point i (0..9999).
    static int AdhTauX(int a, int i) { return 10000 * (a - 1) + i; }
    static int AdhTauY(int a, int i) { return 20000 + 10000 * (a - 1) + i; }
    static int AdhSigma(int a, int i) { return 40000 + 10000 * (a - 1) + i; }
    static int AdhX(int a, int i) { return 60000 + 10000 * (a - 1) + i; }
    static int AdhSigmaMax(int a) { return 80000 + a - 1; }
    static int AdhSigmaMaxX(int a) { return 80002 + a - 1; }
    static int AdhTauXMax(int a) { return 80004 + a - 1; }
    static int AdhTauXMaxX(int a) { return 80006 + a - 1; }
    static int AdhTauYMax(int a) { return 80008 + a - 1; }
    static int AdhTauYMaxX(int a) { return 80010 + a - 1; }
    static constexpr int kAdhPointCount = 80012;
    static constexpr int kRFAdh = 80013;
    static constexpr int kRFAdhProp = 80014;
    // Adherend set s (1..3), curve j (0 U, 1 W, 2 Beta, 3 V, 4 Nx, 5 Mx, 6 Qx,
    // 7 Nxy, 8 Ny, 9 My, 10 Mxy, 11 Qy, 12 X), point i.
    static int Adherend(int s, int j, int i) { return 80015 + 130001 * (s - 1) + 10000 * j + i; }
    static int PointCountSlot(int s) { return 80015 + 130001 * (s - 1) + 130000; }

    int AdhPointCount(int a) const;
    void SetAdhPointCount(int a, int count);
    int PointCount(int s) const;
    void SetPointCount(int s, int count);

private:
    std::vector<double> d_;
};

enum AdherendCurve {
    AC_U = 0, AC_W, AC_Beta, AC_V, AC_Nx, AC_Mx, AC_Qx, AC_Nxy, AC_Ny, AC_My, AC_Mxy, AC_Qy, AC_X
};

// Counters of the last kernel call (for benchmarks): interval integrations,
// integrated columns, stiff steps and the time spent integrating.
struct JointKernelStatistics {
    long transferMatrices = 0;
    long columnIntegrations = 0;
    long steps = 0;
    double integrationSeconds = 0.0; // wall time inside the stiff integrator
};

// Runs the bonded joint kernel on `input` and writes `result` (the input is only
// read). Returns 1 when the run completed; 0 when the kernel detected a failure
// (its text goes to the error stream and to *errorText) or the run was cancelled
// through AnalysisRunState (never read when RunMode is exactly the batch mode);

// the result's values are then not to be used. `statistics` may be null.
int RunBondedJointModule(const JointKernelInput& input, JointKernelResult& result, std::string* errorText = nullptr,
                         JointKernelStatistics* statistics = nullptr);

// The flat result record of the layer drop-off kernel: 330026 doubles in SI
// units; point counts are 32-bit ints in the first bytes of their slots.
class DropOffKernelResult {
public:
    static constexpr int kSize = 330026;
    DropOffKernelResult() : d_(kSize, 0.0) {}

    double& at(int element) { return d_[static_cast<size_t>(element)]; }
    double at(int element) const { return d_[static_cast<size_t>(element)]; }

    // Resin layer a (1..3), station i (0..9999).
    static int AdhTau(int a, int i) { return 10000 * (a - 1) + i; }
    static int AdhSigma(int a, int i) { return 30000 + 10000 * (a - 1) + i; }
    static int AdhX(int a, int i) { return 60000 + 10000 * (a - 1) + i; }
    static int AdhSigmaMax(int a) { return 90000 + a - 1; }
    static int AdhSigmaMaxX(int a) { return 90003 + a - 1; }
    static int AdhTauMax(int a) { return 90006 + a - 1; }
    static int AdhTauMaxX(int a) { return 90009 + a - 1; }
    // Core, station i; extremes k = 1 largest, 2 smallest.
    static int CoreTau(int i) { return 90014 + i; }
    static int CoreSigma(int i) { return 100014 + i; }
    static int CoreX(int i) { return 110014 + i; }
    static int CoreSigmaMax(int k) { return 120014 + k - 1; }
    static int CoreSigmaMaxX(int k) { return 120016 + k - 1; }
    static int CoreTauMax(int k) { return 120018 + k - 1; }
    static int CoreTauMaxX(int k) { return 120020 + k - 1; }
    static constexpr int kCoreWindowCount = 120022;
    // Laminate set s (1..3), curve k (0 U, 1 W, 2 Beta, 3 N, 4 M, 5 Q, 6 X), station i.
    static int Lam(int s, int k, int i) { return 120023 + 70001 * (s - 1) + 10000 * k + i; }
    static int PointCountSlot(int s) { return 120023 + 70001 * (s - 1) + 70000; }

    int AdhPointCount(int a) const;
    void SetAdhPointCount(int a, int count);
    int PointCount(int s) const;
    void SetPointCount(int s, int count);
    int CoreWindowCount() const;
    void SetCoreWindowCount(int count);

private:
    std::vector<double> d_;
};

// Runs the layer drop-off kernel on the drop-off fields of `input` (the
// laminate blocks 0 to 3, their thicknesses, core, resin layers, transition
// length, Nx, Mx and the int fields Embedded, OrigLamType and IsTopBase) and
// writes `result`. Returns 1 when the run completed; 0 when the kernel refused
// the input or detected a failure (its text goes to the error stream and to
// *errorText), the result's values are then not to be used. `statistics` may be
// null.
int RunLayerDropOffModule(const JointKernelInput& input, DropOffKernelResult& result, std::string* errorText = nullptr,
                          JointKernelStatistics* statistics = nullptr);

// ---------------------------------------------------------------------------
// The layer drop-off analysis item (dropoffitem.cpp)
// ---------------------------------------------------------------------------

struct Array;

// Marks of the layers of a laminate's stack, top layer first.
enum DropOffMark : int { DROP_KEPT = 0, DROP_DROPPED = 1, DROP_CORE = 2 };

// What the drop-off specification holds, as the dialog reads it from its
// controls (or a script gives it). Lengths in metres; DBL_MAX is undefined.
struct DropOffDlgInputs {
    Handle laminate = nullptr;     // the analysed laminate
    std::vector<int> marks;        // one DropOffMark per stack layer, top first
    Handle adhesives[3] = {};      // resin layer 1 to 3: an adhesive ply or a matrix material
    double thickness[3] = {DBL_MAX, DBL_MAX, DBL_MAX}; // undefined: the ply's own VRP_t
    double transition = DBL_MAX;   // transition length of an embedded drop
    Handle loading = nullptr;      // the load; null keeps VRLO_Nx and VRLO_Mx
    int baseIsTop = 0;             // the base surface is the top surface
};

// The classifications of a mark list (scanned from the top). DropOffKind: 0
// when no layer is dropped; 1 a drop at a surface (the first or last mark is
// not kept); 2 an embedded drop. DropIsAboveCore: 1 when a dropped layer comes
// before the first core layer and a core layer follows it. DropCoreBeforeDrop:
// 1 when a core layer comes before the first dropped layer. IsValidDropPattern:
// 1 when some layer is kept, the dropped layers form one run and none of them
// lies next to a core layer.
int DropOffKind(const std::vector<int>& marks);
int DropIsAboveCore(const std::vector<int>& marks);
int DropCoreBeforeDrop(const std::vector<int>& marks);
int IsValidDropPattern(const std::vector<int>& marks);

// The base surface a drop forces, else the user's choice: a surface drop has
// its base on the face that keeps its layers (bottom when the top layer is
// dropped); an embedded drop in a sandwich face has its base on the core side
// of the laminate (bottom when the drop lies above the core). 1 for the top.
int DropOffBaseIsTop(const std::vector<int>& marks, int coreBlocks, int userBaseIsTop);

// The number of separate core blocks in the laminate's stack (a layer whose
// ply has VRP_Physical 1 or 2): 0, 1, or 2 for two and more. The laminate
// becomes current.
int CoreBlockCount(Handle laminate);

// The marks of the laminate's stack with every core layer marked and every
// other layer kept; the laminate becomes current and its stack is rebuilt.
std::vector<int> InitialDropOffMarks(Handle laminate);

// The resin layer candidates of the current case: the adhesive plies
// (VRP_Physical 5) in case order, then every matrix material in case order.
std::vector<Handle> DropOffAdhesiveCandidates();

// Builds the case's layer drop-off item (its first IT_LDROPOFF child) from the
// inputs: the configuration laminates of the drop are made from the
// laminate's stack, measured and deleted again (a user laminate is never
// touched, whatever its name). The loading becomes the only element of the
// shared load selection and the current loading. Returns 0; -1 after "Couldn't
// locate IT_LDROPOFF item" (nothing made) or "Select adhesive/resin layer" (the
// item keeps what was written before the missing resin layer). Messages go to
// AppMessage(parent, ...).
int BuildLayerDropOffItem(void* parent, const DropOffDlgInputs& inputs);

// nu_xz of the layer's ply at the layer's angle (VRG_PlyAngle is set to it);
// 0 when the ply has no result item.
double LayerPoissonXZ(Handle layer);

// ---------------------------------------------------------------------------
// Layer drop-off analysis of the store (dropoffrun.cpp)
// ---------------------------------------------------------------------------

// Runs the layer drop-off analysis of the current case's drop-off item and
// stores its results in a new IT_DROPRES item under the case, which becomes
// current. Returns 1 when results were made; 0 when not (no drop-off item,
// the result item could not be made, or the kernel refused or failed): the
// reason is then kept for LayerDropOffLastRunError and, in a batch run,
// written to the batch log. Runs on the calling thread without progress.
int RunLayerDropOffAnalysis();

// The reason the last drop-off run made no results; empty after a run that
// made them.
const char* LayerDropOffLastRunError();

// ---------------------------------------------------------------------------
// The layer drop-off specification dialog (dropoffdlg.cpp)
// ---------------------------------------------------------------------------

class kvWidget;

// The procedure of LAYERDROPOFF.
int HandleLayerDropOffDlg(kvDialog* dialog, int code, intptr_t value);

// The open LAYERDROPOFF dialog, or null.
kvDialog* LayerDropOffDialog();

// The opener of analysis kind 54: the value list reset to 0, the selected
// laminates and loads collected, the dialog opened modelessly. 1 when it
// stays open.
int OpenLayerDropOffSpecDialog(int row, kvWidget* parent, int itemClass);

// Forgets what the dialog keeps between openings (tests).
void ForgetLayerDropOffDlgState();

// Registers the joint folder's dialog templates and the opener of kind 54.
// A second call changes nothing.
void RegisterJointDialogs();

// ---- runs on the store (jointruns.cpp) ----

// The ply of the current case whose name equals the name exactly; failing
// that the matrix material of that name; null when neither exists or for a
// null name.
Handle FindPlyOrMatrixByName(const char* name);

// Sum of the thicknesses VRY_Lt of the current laminate's stack layers; 0
// without a current laminate or layers.
double LaminateStackThickness();

// Inserts into the current laminate, before its position-th lay-up layer (or at
// the end), one plain lay-up layer with the thickness, angle and ply of the
// stack layer `layer`, and brings the laminate up to date (ply references and
// codes, stack, stiffness at angle 0 when every ply has its in-plane constants,
// else VRL_SMClassif "-", lay-up text). Nothing without a current laminate.
void AddLayerToLaminate(Handle layer, int position);

// Copies the kernel result into the VRJR_ variables of the result item.
void StoreBondedJointResults(Handle item, const JointKernelResult& result);

// The load response and failure runs of the current bonded joint under the
// current joint load (failure: loads times VRG_FoSv). Return 1 when the results
// were stored in the case's IT_JLRSPRES item (created when missing), 0 when
// not: a refused input (a laminate or adhesive of the joint missing, scarf tip
// thicknesses out of range), a kernel failure or a cancelled run. Temporary
// laminates of scarf joints are deleted on every path. The run shows no
// message box: the reason is kept for BondedJointLastRunError and, in a batch
// run, written to the batch log.
int RunBondedJointLoadResponse();
int RunBondedJointFailure();

// First-ply failure of the joint's adherend laminates at its stations, from the
// resultants stored in the result item by a failure run: station loads (the
// resultants divided by VRG_FoSv, and by VRJR_RF_adh when that is below 1),
// the laminate failure analysis per station, the station variables and the
// most critical station (VRJR_RF_lam, VRJR_FailureMode, VRJR_CritLayers,
// VRJR_CritLocation). topRight and bottomRight are the double scarf's segment
// laminates (null for other types). The stations are reset first; a station
// whose position matches no result row keeps the reset values. Returns 1 when
// evaluated; 0 when the silent data check of the laminates failed (*warning,
// when given, then names the missing data).
int EvaluateBondedJointLaminateFailure(const JointKernelInput& input, Handle item, Handle topRight,
                                       Handle bottomRight, std::string* warning);

// The reason the last bonded joint run failed; empty after a stored or a
// cancelled run.
const char* BondedJointLastRunError();

// The evaluator of the bonded joint results (IT_JLRSPRES): when the current
// case has no result item yet, the analysis of the current run kind runs
// (RunAnalysisWithProgress); then the case's first result item becomes
// current. A run that stores nothing leaves the current item as it was.
void EvalBondedJointResults();

// The mechanical joint load response/failure run (run kinds 10 and 11,
// mechjointrun.cpp) of the current joint under the specification in the
// options item (VRG_mj...): the case's joint-load result (IT_MJLOADS) with a
// fastener result per laminate and fastener and a hole-angle result per angle
// of the value list (-90 to 90 degrees in steps of 2.5 when the list is
// empty). Returns 1 when the results are up to date (keyed on every input:
// the joint, both laminates, the options it reads) or were computed; 0 after a
// message when a laminate of the joint is missing or a solve fails (the
// joint-load item then holds its name and settings only) and when the run is
// cancelled (the results so far stay, and count as stale).
int RunMechJointAnalysis();

// The fastener index list of the report loops (for.fastener): 0 to VRMJ_n - 1
// of the joint (at most 5); empty for a null joint.
void FillMechJointFastenerList(Handle joint);

// ---- the mechanical joint specification dialog (mechjointspecdlg.cpp) ----

// The procedure of MJOINTLRSPDLG, its opener (kind 4 of the analysis menu,
// registered by RegisterJointDialogs) and the open dialog, or null.
int HandleMechJointSpecDlg(kvDialog* dialog, int code, intptr_t value);
int OpenMechJointSpecDlg(int row, kvWidget* parent, int itemClass);
kvDialog* MechJointSpecDialog();

// Shows the load definition of the dialog's specification: the unit labels,
// the load-mode radios, which load field is open, the loads, and the options
// summary of a failure analysis.
void ShowMechJointSpecOptions(kvDialog* dialog);

// Registers MJOINTLRSPDLG and the opener; forgets what the dialog keeps
// between openings (tests).
void RegisterMechJointDialogs();
void ForgetMechJointSpecDlgState();

// ---------------------------------------------------------------------------
// Dialogs the main window opens
// ---------------------------------------------------------------------------

// The mechanical joint object dialog JOINTMCLAYOUTDLG (mechjointlayoutdlg.cpp),
// run modally with the joint to edit current: it edits an unlinked copy and OK
// commits it (CommitEditedObject) once the laminates, the spacing, the length,
// the width, the name, the material and the diameters are given; Cancel and
// close free the copy and make the stored joint current again. Its template
// is registered by RegisterJointDialogs.
int HandleMechJointLayoutDlg(kvDialog* dialog, int code, intptr_t value);

// The bonded joint object dialog BONDEDJOINTDLG (run modally with the joint
// to edit current): it edits an unlinked copy; the type radios are locked to
// the joint's type once a lay-out value is given; Lay-out stores the chosen
// type and opens the type's lay-out dialog, which edits a copy of its own
// that replaces the object dialog's copy on OK. OK refuses a joint without
// name or lay-out values, else commits (CommitEditedObject); Cancel and close
// free whatever copy is current and make the stored joint current again.
int HandleBondedJointDlg(kvDialog* dialog, int code, intptr_t value);
// The lay-outs of the single lap, single strap, double lap, double strap and
// bonded doubler joints (the kind follows VRJ_Type of the current joint).
int HandleJointLayoutDlg(kvDialog* dialog, int code, intptr_t value);
// The single and double scarf lay-outs: the tip thickness typed, the others
// derived from the laminate thicknesses.
int HandleSingleScarfLayoutDlg(kvDialog* dialog, int code, intptr_t value);
int HandleDoubleScarfLayoutDlg(kvDialog* dialog, int code, intptr_t value);
// 0 when the current joint has none of its seven lay-out values (VRJ_Adh1Ta,
// VRJ_Adh2Ta, VRJ_Length, VRJ_t1, VRJ_t2, VRJ_t_2t, VRJ_t_2b); 1 when it has
// one, and 1 without a current joint.
int IsJointLayoutSpecified();
extern const DialogTemplate BondedJointTemplates[];
extern const DialogTemplate LapLayoutTemplates[];
extern const DialogTemplate ScarfLayoutTemplates[];

// The bonded joint analysis specification dialog BJLRSPDLG (analysis kind 2,
// modeless): the selected joints and joint loads, load response or failure,
// the adhesive model and the report macro. OK checks every joint/load pair
// and the analysis prerequisites on the GUI thread, then runs the pairs one
// after the other on the analysis worker (run kind 8 or 9), gathering several
// pairs into an IT_JLRSMULTI summary, and shows the chosen report. While the
// pairs run only Cancel counts; a cancelled or failed run leaves no result
// item. An unchanged specification shows the report again without a run.
int HandleBondedJointSpecDlg(kvDialog* dialog, int code, intptr_t value);
extern const DialogTemplate BondedJointSpecTemplates[];
// The open BJLRSPDLG, or null; 1 while its pairs run.
kvDialog* BondedJointSpecDialog();
int BondedJointSpecRunning();
// Forgets what the dialog keeps between openings (tests).
void ForgetBondedJointSpecState();

// The check of one joint/load pair before a run: 1 to go on, else 0 after one
// message (AppMessage(dialog, ...)): strap joints and doublers need a
// symmetric support, a double lap no simple support, a double strap no
// negative N_x, N_xy needs the plate model, both free lengths must be
// positive, a matrix material as adhesive allows only the linear load
// response, and an adhesive name must find a ply or a matrix material.
int CheckBondedJointLoadPair(Handle load, Handle joint, void* dialog, int analysisType, int adhesiveModel,
                             int adherendModel);

// What the report macros' analyse.bjointloadresp (run kind 8) and
// analyse.bjointfailure (9) do before the report reads its results: results
// made by another run kind are deleted and VRG_bjAnalysisType follows the
// kind; without a result item the run of the kind runs once on the current
// joint and joint load; the case's first summary of several pairs and its
// result item become current. Returns 1 when a result item is there to
// report, 0 when the run made none (BondedJointLastRunError says why). Other
// kinds: 1, nothing done.
int PrepareBondedJointReport(int runKind);

// Registers the bonded joint dialog templates and BJLRSPDLG for kind 2.
void RegisterBondedJointDialogs();

// The joint load object dialog JOINTLOADDLG (run modally with the joint load
// to edit current): it edits an unlinked copy, and OK commits it once the name
// is given (CommitEditedObject); Cancel and close free the copy and make the
// stored load current again. Its sub-dialog JOINTLOADSPECDLG edits the model
// lengths (two of L_tot, L_1, L_2, L_c) and the end loads of the support case
// on a copy of its own that replaces the object dialog's copy on OK.
int HandleJointLoadDlg(kvDialog* dialog, int code, intptr_t value);
int HandleJointLoadSpecDlg(kvDialog* dialog, int code, intptr_t value);
extern const DialogTemplate JointLoadTemplates[];
// ---- mechanical joint results as reports read them (mechjointresults.cpp) ----

// The first fastener result (IT_MJFRES) of the current IT_MJLOADS item with
// VRCF_Laminate_i `laminate` and VRCF_Fastener `fastener`; null when there is
// none (also without a current IT_MJLOADS item).
Handle GetFastenerResultItem(int laminate, int fastener);

// Runs the analysis of the current run kind (RunAnalysisWithProgress, the run
// state unchanged) when the current case has no IT_MJLOADS child, or, during a
// mechanical joint run kind, when its results no longer fit the current joint
// and specification; else nothing.
void CheckMechJointResultPrereq();

// After CheckMechJointResultPrereq, makes current the fastener result a report
// reads: with VRG_ResType 2 that of the critical laminate and fastener
// (VRCL_critical_lam, VRCL_critical_fast), else that of VRCL_current_lam and
// VRCL_current_fast; a laminate index other than 0 or 1 falls back to the
// current laminate's place in the joint (VRMJ_Lam1 0, VRMJ_Lam2 1, else 0), a
// fastener index outside 0 to 100 to VRCL_current_fast and then 0. Nothing
// changes when that result is current already or does not exist.
void EvalMechJointLoadResults();

// Only while a mechanical joint analysis (run kind 10 or 11) is the run kind:
// EvalMechJointLoadResults, then makes current the hole-angle result
// (IT_MJLRSPRES) of the current fastener result whose VRCR_theta lies within
// 1e-15 of VRG_ntc_phi. Nothing changes when there is no such item.
void EvalMechJointResults();
