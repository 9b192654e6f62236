// The mechanical joint analysis specification dialog MJOINTLRSPDLG: the
// selected joints, load response or failure, the load (a force, a running
// load, or a unit load to find the failure load in tension or compression),
// the characteristic distance, the pin friction and the finite-width
// correction. OK writes the specification into the options item, runs the
// analysis of every selected joint on the GUI thread through the run control
// and shows the chosen report macro; several joints are gathered into one
// summary item. Also the opener of the analysis menu row.
#include "joint/joint.h"
#include "joint/mechjoint_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "results/results.h"
#include "special/special.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// These ids arrive as the code argument of HandleMechJointSpecDlg, in the same switch as the DLG_
// and MSG_ values, so a new id must not collide with either set.
enum MechJointSpecControl : int {
    ID_JOINTS = 668,
    ID_SELECT = 669,
    ID_LOAD_RESPONSE = 488,
    ID_FAILURE = 347,
    ID_MODE_P = 736,
    ID_P = 734,
    ID_P_UNIT = 288,
    ID_MODE_N = 737,
    ID_N = 735,
    ID_N_UNIT = 289,
    ID_MODE_TENSION = 738,
    ID_MODE_COMPRESSION = 958,
    ID_FINITE_WIDTH = 298,
    ID_D0 = 739,
    ID_D0_UNIT = 745,
    ID_MU = 1332,
    ID_MACRO = 1137,
    ID_SUMMARY = 100,
    ID_UNITS = 155,
    ID_OPTIONS = 357,
};

constexpr int HELP_MECH_JOINT = 74;
constexpr int KIND_MECH_JOINT_MENU = 4;    // the analysis menu's kind of the dialog
constexpr int KIND_MECH_JOINT_CHECK = 57;  // the applicability rows of the analysis
// The slot follows the analysis type and picks which macros fill the result list.
constexpr int SLOT_LOAD_RESPONSE = 4;      // mjoint_lrsp
constexpr int SLOT_FAILURE = 5;            // mjoint_failure
constexpr int VIEW_NONE = 1, VIEW_JOINT = 9;
// Posted by MechJointRunBody to its own dialog when a run ends without a cancel. It shares the
// dialog's switch with the control ids and must stay distinct from them.
constexpr int MSG_RESULTS = 2000;

// The CT_END row closes the table, so new controls go above it. Rows with id -1 are never
// addressed by the handler; a control whose text or state changes needs an id of its own.
const ControlTemplate MechJointSpecControls[] = {
    {CT_LABEL, 620, nullptr, 12, 21, 61, 8, 0, "Mechanical joints"},
    {CT_LISTBOX, ID_JOINTS, "DLG_MJOINTS", 84, 17, 202, 41, 0, nullptr},
    {CT_PUSHBUTTON, ID_SELECT, "DLG_SELECT", 11, 32, 40, 14, 0, "Select..."},
    {CT_GROUPBOX, -1, nullptr, 18, 65, 100, 63, 0, "Analysis type"},
    {CT_RADIOBUTTON, ID_LOAD_RESPONSE, "DLG_RB_LRSP", 24, 87, 62, 10, 0, "Load response"},
    {CT_RADIOBUTTON, ID_FAILURE, "DLG_RB_FAILURE", 24, 102, 64, 10, 0, "Failure"},
    {CT_GROUPBOX, -1, nullptr, 138, 65, 148, 81, 0, "Load"},
    {CT_RADIOBUTTON, ID_MODE_P, "DLG_RB_PX", 145, 80, 25, 10, 0, "P_x"},
    {CT_EDIT, ID_P, "DLG_PX", 178, 79, 40, 12, 0, nullptr},
    {CT_LABEL, ID_P_UNIT, nullptr, 222, 81, 31, 10, 0, "kN"},
    {CT_RADIOBUTTON, ID_MODE_N, "DLG_RB_NX", 145, 97, 25, 10, 0, "N_x"},
    {CT_EDIT, ID_N, "DLG_NX", 178, 96, 40, 12, 0, nullptr},
    {CT_LABEL, ID_N_UNIT, nullptr, 222, 98, 29, 10, 0, "N/m"},
    {CT_RADIOBUTTON, ID_MODE_TENSION, "DLG_RB_FLT", 145, 115, 138, 9, 0, "Compute failure load, tension"},
    {CT_RADIOBUTTON, ID_MODE_COMPRESSION, "DLG_RB_FLC", 145, 130, 138, 9, 0, "Compute failure load, compression"},
    {CT_CHECKBOX, ID_FINITE_WIDTH, "DLG_FWCORR", 145, 152, 120, 11, 0, "Finite width correction"},
    {CT_GROUPBOX, -1, nullptr, 18, 132, 100, 38, 0, "Characteristic distance"},
    {CT_LABEL, -1, nullptr, 27, 150, 16, 9, 0, "d_0"},
    {CT_EDIT, ID_D0, "DLG_D0", 46, 148, 40, 12, 0, nullptr},
    {CT_LABEL, ID_D0_UNIT, nullptr, 90, 150, 25, 10, 0, "mm"},
    {CT_GROUPBOX, -1, nullptr, 18, 173, 100, 38, 0, "Coefficient of friction"},
    {CT_LABEL, -1, nullptr, 27, 191, 16, 9, 0, "mu"},
    {CT_EDIT, ID_MU, "DLG_MU", 46, 189, 40, 12, 0, nullptr},
    {CT_COMBOBOX, ID_MACRO, "DLG_RESULTMACRO", 15, 216, 271, 147, 0, nullptr},
    {CT_LABEL, ID_SUMMARY, nullptr, 14, 234, 270, 16, 0, ""},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 14, 256, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, ID_OPTIONS, "DLG_OPTIONS", 14, 277, 80, 14, 0, "Analysis options..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 147, 277, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 195, 277, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 243, 277, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate MechJointSpecTemplates[] = {
    {"MJOINTLRSPDLG", "", MechJointSpecControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The specification the dialog keeps between openings. Lengths and forces in
// SI; DBL_MAX undefined.
struct MechJointSpecState {
    // Handles are held, not names. The first one supplies the width that ties P to N and becomes
    // the current item again before a run and before the report.
    std::vector<Handle> joints;
    int analysisType = 1; // 1 load response, 0 failure
    int loadMode = 0;     // 0 P, 1 N, 2 failure load in tension, 3 in compression
    // P and N describe one load in two forms, and SyncMechJointLoads recomputes the one that is
    // not being entered. Either may be undefined while the dialog is open.
    double P = DBL_MAX;
    double N = DBL_MAX;
    double d0 = 0.0;
    double mu = 0.0;
    int finiteWidth = 0;
    // Memberwise comparison, used by SpecUnchanged. Two undefined loads compare equal because both
    // hold DBL_MAX; a new member takes part automatically, so changing it discards the results.
    bool operator==(const MechJointSpecState&) const = default;
};

MechJointSpecState Spec;
// The specification behind the results last shown. It means something only while HaveSnapshot is
// true.
MechJointSpecState Snapshot;
bool HaveSnapshot = false;
// Working copy of the analysis options, fetched again at each refresh so that a change made in the
// options dialog shows up in the comparison with SnapshotOptions.
AnalysisOptions Options;
AnalysisOptions SnapshotOptions;
bool OptionsReady = false;
// The macros offered in the combo box; MacroChoice indexes this list. When it is empty the combo
// shows a placeholder row that has no entry here.
std::vector<int> Macros;
int MacroChoice = 0;
kvDialog* OpenDialog = nullptr;

// Both DBL_MAX signs are tested explicitly because they are finite numbers: isfinite alone would
// catch only NaN and the infinities.
bool Defined(double value)
{
    return value != DBL_MAX && value != -DBL_MAX && std::isfinite(value);
}

// Drops the joint loads, the summary of several joints and the notch results together, so that no
// report can mix old and new figures.
void DeleteMechJointResults()
{
    DeleteStoreItemsOfType(IT_MJLOADS);
    DeleteStoreItemsOfType(IT_MJLDMULTI);
    DeleteNotchResults();
}

Handle CurrentJoint()
{
    return GetCurrentItem(IT_MJOINT);
}

void FillJointList(kvDialog* dialog)
{
    kvWidget* list = AppGetControl(dialog, ID_JOINTS);
    AppListBox_Clear(list);
    for (Handle joint : Spec.joints)
        AppListBox_Insert(GetItemStringVar(VRMJ_Name, joint), list, -1);
}

void ShowOptionsSummary(kvDialog* dialog)
{
    // The options matter here only for a failure analysis. For load response a single blank
    // overwrites the summary left from the other type.
    const std::string text = Spec.analysisType == 0 ? OptionsSummaryText(0, 0) : std::string(" ");
    DlgSetLabelText(dialog, ID_SUMMARY, text.c_str());
}

void ShowMechJointTypeControls(kvDialog* dialog)
{
    AppSetCheck(dialog, ID_LOAD_RESPONSE, Spec.analysisType == 1);
    AppSetCheck(dialog, ID_FAILURE, Spec.analysisType == 0);
    DlgEnable(dialog, ID_OPTIONS, Spec.analysisType == 0);
    ShowOptionsSummary(dialog);
}

void ShowLoads(kvDialog* dialog)
{
    DlgSetEditDouble(dialog, ID_P, QC_FORCE, Spec.P);
    DlgSetEditDouble(dialog, ID_N, QC_FORCELAM, Spec.N);
}

} // namespace

// Redraws units, load mode and loads from Spec. The edit fields are overwritten, so typed text
// must be read into Spec before the call or it is lost.
void ShowMechJointSpecOptions(kvDialog* dialog)
{
    DlgSetLabelText(dialog, ID_P_UNIT, GetUnitLabel(QC_FORCE));
    DlgSetLabelText(dialog, ID_N_UNIT, GetUnitLabel(QC_FORCELAM));
    // The array position is the loadMode value, so the order must match the numbering in
    // MechJointSpecState.
    const int radios[4] = {ID_MODE_P, ID_MODE_N, ID_MODE_TENSION, ID_MODE_COMPRESSION};
    for (int mode = 0; mode < 4; ++mode)
        AppSetCheck(dialog, radios[mode], Spec.loadMode == mode);
    DlgEnable(dialog, ID_P, Spec.loadMode == 0);
    DlgEnable(dialog, ID_N, Spec.loadMode == 1);
    // The two failure load modes exist only for a failure analysis. The switch to load response
    // therefore moves loadMode off 2 and 3 before calling here.
    DlgEnable(dialog, ID_MODE_TENSION, Spec.analysisType == 0);
    DlgEnable(dialog, ID_MODE_COMPRESSION, Spec.analysisType == 0);
    ShowLoads(dialog);
    if (Spec.analysisType == 0)
        ShowOptionsSummary(dialog);
}

namespace {

// Kept apart from ShowMechJointSpecOptions, which does not touch d_0; after a change of units both
// have to be called.
void ShowCharDistance(kvDialog* dialog)
{
    DlgSetLabelText(dialog, ID_D0_UNIT, GetUnitLabel(QC_LENGTH));
    DlgSetEditDouble(dialog, ID_D0, QC_LENGTH, Spec.d0);
}

// P and N follow each other over the width of the current joint.
void SyncMechJointLoads(kvDialog* dialog)
{
    Handle joint = CurrentJoint();
    const double w = joint != nullptr ? GetItemDoubleVar(VRMJ_Width, joint) : 0.0;
    // Without a usable width there is no conversion, and a zero width would divide by zero. P and
    // N then keep their values and the fields are not redrawn.
    if (joint == nullptr || !Defined(w) || w == 0.0)
        return;
    // In mode 1 N leads: with N = 10000 N/m and w = 0.05 m, P becomes 500 N. In mode 0 this step
    // is skipped and the next one derives N from P. In modes 2 and 3 both steps run, so a defined
    // N sets P and then gets its own value back, apart from rounding.
    if (Defined(Spec.N) && Spec.loadMode != 0)
        Spec.P = Spec.N * w;
    if (Defined(Spec.P) && Spec.loadMode != 1)
        Spec.N = Spec.P / w;
    ShowLoads(dialog);
}

// Returns 0, the failure value of the readers below, so that a caller can refuse and return in one
// statement.
int Refuse(kvDialog* dialog, int id, const char* text)
{
    DlgSetFocus(dialog, id);
    AppMessage(dialog, "%s", text);
    return 0;
}

int ReadCharDistance(kvDialog* dialog, bool report)
{
    // Two sentinels come back: -DBL_MAX is treated as a failed read and refused at once, DBL_MAX
    // as an undefined value. A negative distance is refused as well, whatever report says.
    const double d0 = ReadMechJointDialogNumber(dialog, ID_D0, QC_LENGTH);
    if (d0 == -DBL_MAX || (Defined(d0) && d0 < 0.0))
        return Refuse(dialog, ID_D0, d0 == -DBL_MAX ? "Specify value" : "Value must not be negative");
    // An undefined distance is tolerated while editing and stored as such; only the check before a
    // run insists on a number.
    if (!Defined(d0) && report)
        return Refuse(dialog, ID_D0, "Specify value");
    Spec.d0 = d0;
    return 1;
}

int ReadFriction(kvDialog* dialog, bool report)
{
    const double mu = ReadMechJointDialogNumber(dialog, ID_MU, QC_PLAIN);
    // With report set, anything outside 0 to 1, both ends allowed, stops the run. Without it a bad
    // entry is passed over silently and Spec.mu keeps its last good value: after 0.2, typing 1.5
    // leaves 0.2.
    if (report && !(Defined(mu) && mu >= 0.0 && mu <= 1.0))
        return Refuse(dialog, ID_MU, "Value must be between 0 and 1");
    if (Defined(mu) && mu >= 0.0 && mu <= 1.0)
        Spec.mu = mu;
    return 1;
}

int CheckMechJointLoadInput(kvDialog* dialog, bool report)
{
    const FieldReport reporting = report ? FieldReport::Report : FieldReport::Silent;
    // Only the field of the active mode is read. In the failure load modes 2 and 3 no load is
    // entered, so the check goes straight on to the distance and friction.
    if (Spec.loadMode == 0 || Spec.loadMode == 1) {
        const bool force = Spec.loadMode == 0;
        const int id = force ? ID_P : ID_N;
        const double value = DlgGetEditDouble(dialog, id, force ? QC_FORCE : QC_FORCELAM, reporting);
        if (value == -DBL_MAX)
            return 0;
        (force ? Spec.P : Spec.N) = value;
        SyncMechJointLoads(dialog);
        // The value is already in Spec at this point, even if it is refused here. Zero is accepted
        // while editing but not for a run.
        if (!Defined(value) || (value == 0.0 && report))
            return Refuse(dialog, id, "Specify load");
    }
    return ReadCharDistance(dialog, report) == 1 && ReadFriction(dialog, report) == 1 ? 1 : 0;
}

void StoreMechJointSpecOptions()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options == nullptr)
        return;
    SetItemIntVar(VRG_mjAnalysisType, Spec.analysisType, options);
    SetItemDoubleVar(Spec.mu, VRG_mjMu, options);
    SetItemIntVar(VRG_mjLoadType, Spec.loadMode, options);
    // P and N are written only when the user gives a load; in modes 2 and 3 the options item keeps
    // the loads it had.
    if (Spec.loadMode == 0 || Spec.loadMode == 1) {
        SetItemDoubleVar(Spec.P, VRG_mjLoad_p, options);
        SetItemDoubleVar(Spec.N, VRG_mjLoad_n, options);
    }
    SetItemDoubleVar(Spec.d0, VRG_mj_d_0, options);
    SetItemIntVar(VRG_mj_fWcorr, Spec.finiteWidth, options);
    SetItemIntVar(VRG_ntc_lrsp, Spec.analysisType == 1 ? 1 : 0, options);
}

// The laminate selection of the reports: the joint's two laminates.
void SetMechJointLaminateSelection(Handle joint)
{
    Array* laminates = EnsureSelectionList(&AnalysisSelection.laminates);
    if (laminates == nullptr)
        return;
    // The list is shared analysis state, so it is emptied before the joint's laminates are
    // appended. A laminate that cannot be found is skipped, leaving one entry or none.
    ClearArray(laminates);
    for (int var : {VRMJ_Lam1, VRMJ_Lam2}) {
        const char* name = GetItemStringVar(var, joint);
        Handle laminate = name != nullptr && name != NullText ? FindItemByName(name, VRL_Name, IT_LAMINATE) : nullptr;
        if (laminate != nullptr)
            SetHandleArrayElem(laminates->count, laminates, laminate);
    }
}

bool SpecUnchanged()
{
    // Without a snapshot the answer is false, so each refresh before the first completed run
    // clears the results.
    return HaveSnapshot && Spec == Snapshot && CompareAnalysisOptions(&Options, &SnapshotOptions) == 1;
}

void RefreshMechJointSpecDlg(kvDialog* dialog, bool init)
{
    GetAnalysisOptions(&Options);
    // The old list is kept for comparison: the user's choice survives a refresh as long as the
    // applicable macros stay the same, and falls back to the first entry when they change.
    const std::vector<int> previous = Macros;
    Macros.clear();
    kvWidget* combo = AppGetControl(dialog, ID_MACRO);
    // Several joints are shown through the summary item, which calls for macros of the joint view;
    // a single joint uses the plain ones.
    FillMacroComboBox(combo, Spec.analysisType == 1 ? SLOT_LOAD_RESPONSE : SLOT_FAILURE,
                      Spec.joints.size() > 1 ? VIEW_JOINT : VIEW_NONE, Macros);
    if (Macros != previous || init) {
        if (Macros != previous)
            MacroChoice = 0;
        if (Macros.empty()) {
            AppCombo_Clear(combo);
            AppCombo_Insert("No applicable macros", combo, -1);
            AppCombo_SetIndex(combo, 0);
        } else {
            AppCombo_SetIndex(combo, MacroChoice);
        }
    }
    DlgEnable(dialog, ID_MACRO, Macros.size() > 1);
    // OK stays disabled without a macro, since a run would have nothing to show its results with.
    DlgEnable(dialog, DLG_OK, !Macros.empty());
    // Results stay only while the specification and options equal those they were computed from.
    // Changing the friction from 0.1 to 0.2 after a run, for example, deletes them here.
    if (!SpecUnchanged()) {
        SaveOpenResultWindowList();
        DeleteMechJointResults();
    }
}

// One row of the summary of several joints, from the current joint and its
// results.
void CollectMechJointMultiResult()
{
    Handle summary = GetNthItem(0, IT_MJLDMULTI);
    if (summary == nullptr) {
        if (Handle kase = GetCurrentItem(IT_CASE))
            SetCurrentItem(kase);
        summary = CreateStoreItem(IT_MJLDMULTI);
        if (summary == nullptr)
            return;
    }
    // The number of joint names already stored is the next row: after two named joints it is 2.
    // All columns of the joint must use this same index.
    const int row = GetItemTblCount(VRCM_MJointName, summary);
    Handle joint = CurrentJoint();
    Handle loads = GetNthItem(0, IT_MJLOADS);
    if (joint != nullptr && loads != nullptr) {
        SetItemStrTblVar(VRCM_MJointName, summary, row, GetItemStringVar(VRMJ_Name, joint));
        SetItemStrTblVar(VRCM_MJLoadName, summary, row, GetItemStringVar(VRCL_Name, loads));
        SetItemStrTblVar(VRCM_Criticals, summary, row, GetItemStringVar(VRCL_Criticals, loads));
    }
    const std::pair<int, int> doubles[] = {{VRCM_invRF_crit, VRCL_invRF_crit},
                                           {VRCM_RF_crit, VRCL_RF_crit},
                                           {VRCM_MS_crit, VRCL_MS_crit},
                                           {VRCM_theta_crit, VRCL_theta_crit}};
    // A joint without loads gets undefined values, DBL_MAX, rather than zeros that could pass for
    // computed reserve factors.
    for (const auto& [to, from] : doubles)
        SetItemDoubleTblVar(row, loads != nullptr ? GetItemDoubleVar(from, loads) : DBL_MAX, to, summary);
    SetItemIntTblVar(VRCM_failure_mode, row, summary, loads != nullptr ? GetItemIntVar(loads, VRCL_failure_mode) : 0);
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleTblVar(row, options != nullptr ? GetItemDoubleVar(VRG_mjLoad_p, options) : 0.0, VRCM_mjLoad_p,
                        summary);
    SetItemDoubleTblVar(row, options != nullptr ? GetItemDoubleVar(VRG_mjLoad_n, options) : 0.0, VRCM_mjLoad_n,
                        summary);
}

// The analysis of every selected joint; each run reuses results that are up
// to date. Several joints start a fresh summary.
void MechJointRunBody()
{
    if (Spec.joints.size() > 1)
        DeleteStoreItemsOfType(IT_MJLDMULTI);
    for (Handle joint : Spec.joints) {
        // The analysis works on the current joint, so each one is made current before its run, and
        // CollectMechJointMultiResult reads the name from it afterwards.
        SetCurrentItem(joint);
        RunAnalysisWithProgress();
        if (Spec.joints.size() > 1)
            CollectMechJointMultiResult();
        if (AnalysisRunState.cancel.load() != 0)
            break;
    }
    // A cancel discards everything, including the joints already finished, and posts no message,
    // so neither a report nor a snapshot follows.
    if (AnalysisRunState.cancel.load() != 0) {
        DeleteMechJointResults();
        return;
    }
    // The report is requested by a posted message instead of a direct call, so
    // ShowMechJointResults runs from the dialog's handler after this function has returned.
    if (AnalysisRunState.dialog != nullptr)
        AppPostMessage(AnyWidget(static_cast<kvDialog*>(AnalysisRunState.dialog)), MSG_RESULTS, 0);
}

// Input is read and stored first, then every joint is checked, and only then does the run start;
// one joint that fails its prerequisites stops the whole set before anything is computed.
void RunMechJointSpec(kvDialog* dialog)
{
    SetAnalysisRunState(dialog, Spec.analysisType == 1 ? 10 : 11, ID_SUMMARY);
    if (Spec.joints.empty()) {
        AppMessage(dialog, "%s", "Select a mechanical joint");
        return;
    }
    // Must come before the input check, because SyncMechJointLoads converts between P and N with
    // the width of the current joint.
    SetCurrentItem(Spec.joints.front());
    if (CheckMechJointLoadInput(dialog, true) == 0)
        return;
    StoreMechJointSpecOptions();
    FillMechJointFastenerList(Spec.joints.front());
    for (Handle joint : Spec.joints) {
        SetCurrentItem(joint);
        SetMechJointLaminateSelection(joint);
        if (CheckAnalysisPrerequisites(dialog, KIND_MECH_JOINT_CHECK) == 0)
            return;
    }
    // The checking loop leaves the last joint current, so the first is restored together with its
    // laminates.
    SetCurrentItem(Spec.joints.front());
    SetMechJointLaminateSelection(Spec.joints.front());
    ResetSpecValueList(-90.0);
    // Fills indices 1 to 72 in steps of 2.5, index 0 being left to the reset above: k = 1 gives
    // -87.5, k = 36 gives 0 and k = 72 gives 90.
    for (int k = 1; k <= 72; ++k)
        SetDoubleArrayElem(k, AnalysisSelection.values, -90.0 + 2.5 * k);
    MechJointRunBody();
}

void ShowMechJointResults(kvDialog* dialog)
{
    if (Handle options = GetCurrentItem(IT_GENERAL))
        SetItemIntVar(VRG_IsComputed, 0, options);
    SaveAnalysisSelection();
    // Taken before the macro runs, so that a later refresh finds the specification unchanged and
    // keeps the results on show.
    Snapshot = Spec;
    CopyAnalysisOptions(&SnapshotOptions, &Options);
    HaveSnapshot = true;
    if (!Spec.joints.empty())
        SetCurrentItem(Spec.joints.front());
    RunChosenResultMacro(dialog, Macros, MacroChoice);
    RestoreAnalysisSelection();
}

// The joints are chosen afresh at each opening, while type, loads, distance, friction and width
// correction carry over from the last one. Old results and the snapshot are dropped, so the first
// OK starts clean.
void InitMechJointSpecDlg(kvDialog* dialog)
{
    if (!OptionsReady) {
        InitAnalysisOptions(&Options);
        InitAnalysisOptions(&SnapshotOptions);
        OptionsReady = true;
    }
    Spec.joints.clear();
    // The joints come from the analysis selection, or, if that is empty, from the items selected
    // in the program. If neither yields a joint, the first one in the store is used.
    Array* selected = EnsureSelectionList(&AnalysisSelection.mechanicalJoints);
    if (selected != nullptr && selected->count == 0)
        CollectSelectedItems(IT_MJOINT);
    for (int k = 0; selected != nullptr && k < selected->count; ++k)
        if (Handle joint = GetHandleArrayElem(selected, k); joint != nullptr && joint->type == IT_MJOINT)
            Spec.joints.push_back(joint);
    if (Spec.joints.empty())
        if (Handle first = GetNthItem(0, IT_MJOINT))
            Spec.joints.push_back(first);
    if (!Spec.joints.empty())
        SetCurrentItem(Spec.joints.front());
    FillJointList(dialog);
    AppSetCheck(dialog, ID_FINITE_WIDTH, Spec.finiteWidth == 1);
    DlgEnable(dialog, ID_FINITE_WIDTH, 1);
    ShowMechJointSpecOptions(dialog);
    ShowMechJointTypeControls(dialog);
    ShowCharDistance(dialog);
    DlgSetEditDouble(dialog, ID_MU, QC_PLAIN, Spec.mu);
    HaveSnapshot = false;
    DeleteMechJointResults();
}

void SelectMechJoints(kvDialog* dialog)
{
    Array* chosen = CreateArray(0, SK_HND_TBL);
    if (chosen == nullptr)
        return;
    // The present joints are put into the array first, so the select dialog is handed the current
    // choice. The array belongs to this function and is freed whether or not the user confirms.
    for (Handle joint : Spec.joints)
        SetHandleArrayElem(chosen->count, chosen, joint);
    SelectRequest request;
    request.result = chosen;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.itemType = IT_MJOINT;
    if (RunSelectDialog(dialog, "SELECTDLG", &request) == DLG_OK) {
        // Confirming an empty choice is possible and leaves no joints; RunMechJointSpec then asks
        // for one instead of running.
        Spec.joints.clear();
        for (int k = 0; k < chosen->count; ++k)
            Spec.joints.push_back(GetHandleArrayElem(chosen, k));
        if (!Spec.joints.empty())
            SetCurrentItem(Spec.joints.front());
        FillJointList(dialog);
    }
    DeleteArray(&chosen);
}

void CloseMechJointSpecDlg(kvDialog* dialog, int code)
{
    CloseAnalysisSpecDialog(dialog, code, OpenDialog);
}

} // namespace

// Cases that end in break have changed the specification or options and go on to the refresh,
// which updates the macro list and drops outdated results. Cases that return 0 skip it, so a new
// case that alters Spec has to break.
int HandleMechJointSpecDlg(kvDialog* dialog, int code, intptr_t value)
{
    // While a run goes on only Cancel counts.
    if (AnalysisRunState.running.load() != 0 && AnalysisRunState.dialog == dialog && code != DLG_CANCEL)
        return 0;
    switch (code) {
    case MSG_INIT:
        OpenDialog = dialog;
        InitMechJointSpecDlg(dialog);
        RefreshMechJointSpecDlg(dialog, true);
        return 0;
    case MSG_CLOSE:
        CloseMechJointSpecDlg(dialog, MSG_CLOSE);
        return 0;
    case DLG_OK:
        RunMechJointSpec(dialog);
        return 0;
    case DLG_CANCEL:
        // Cancel has two meanings: during a run it only requests the stop and leaves the dialog
        // open, otherwise it deletes the results, detaches the run state and closes.
        if (AnalysisRunState.running.load() != 0) {
            CancelAnalysisRun();
            ShowMechJointSpecOptions(dialog);
            return 0;
        }
        DeleteMechJointResults();
        SetAnalysisRunState(nullptr, 0, 0);
        CloseMechJointSpecDlg(dialog, DLG_CANCEL);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_MECH_JOINT);
        return 0;
    case ID_UNITS:
        // The fields are read while the old units still apply. Spec holds SI values, so redrawing
        // from it afterwards converts the display without changing the quantities.
        CheckMechJointLoadInput(dialog, false);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            ShowMechJointSpecOptions(dialog);
            ShowCharDistance(dialog);
        }
        return 0;
    case ID_FINITE_WIDTH:
        Spec.finiteWidth = DlgIsChecked(dialog, ID_FINITE_WIDTH) ? 1 : 0;
        break;
    case ID_OPTIONS:
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) != DLG_OK)
            return 0;
        ShowOptionsSummary(dialog);
        DeleteMechJointResults();
        break;
    case ID_LOAD_RESPONSE:
        // Load response needs a given load, so the failure load modes give way to P if it is
        // defined and non-zero, otherwise to N.
        if (Spec.loadMode == 2 || Spec.loadMode == 3)
            Spec.loadMode = Defined(Spec.P) && Spec.P != 0.0 ? 0 : 1;
        Spec.analysisType = 1;
        ShowMechJointTypeControls(dialog);
        ShowMechJointSpecOptions(dialog);
        break;
    case ID_FAILURE:
        Spec.analysisType = 0;
        ShowMechJointTypeControls(dialog);
        ShowMechJointSpecOptions(dialog);
        break;
    case ID_SELECT:
        SelectMechJoints(dialog);
        break;
    case ID_MODE_P:
    case ID_MODE_N:
    case ID_MODE_TENSION:
    case ID_MODE_COMPRESSION:
        Spec.loadMode = code == ID_MODE_P ? 0 : code == ID_MODE_N ? 1 : code == ID_MODE_TENSION ? 2 : 3;
        ShowMechJointSpecOptions(dialog);
        break;
    case ID_P:
    case ID_N: {
        // Edits are taken over when the field loses focus, not on each keystroke, so half-typed
        // numbers neither raise messages nor discard results.
        if (value != EV_EDIT_FOCUS_OUT)
            return 0;
        const bool force = code == ID_P;
        const double read = DlgGetEditDouble(dialog, code, force ? QC_FORCE : QC_FORCELAM, FieldReport::Report);
        // A failed read leaves Spec as it was. An undefined value is stored, which is how emptying
        // a load takes effect.
        if (read == -DBL_MAX)
            return 0;
        (force ? Spec.P : Spec.N) = read;
        SyncMechJointLoads(dialog);
        break;
    }
    case ID_D0:
        if (value != EV_EDIT_FOCUS_OUT)
            return 0;
        ReadCharDistance(dialog, false);
        break;
    case ID_MU:
        if (value != EV_EDIT_FOCUS_OUT)
            return 0;
        ReadFriction(dialog, false);
        break;
    case ID_MACRO:
        // The placeholder row shown when no macro applies must not become a choice, hence the test
        // for an empty list.
        if (value == EV_COMBO_PICKED && !Macros.empty())
            MacroChoice = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case MSG_RESULTS:
        ShowMechJointResults(dialog);
        return 0;
    default:
        return 0;
    }
    RefreshMechJointSpecDlg(dialog, false);
    return 0;
}

kvDialog* MechJointSpecDialog()
{
    return OpenDialog;
}

int OpenMechJointSpecDlg(int, kvWidget*, int)
{
    EnsureSelectionList(&AnalysisSelection.laminates);
    if (AnalysisSelection.values == nullptr)
        ResetSpecValueList(0.0);
    AppRegisterDialogTemplates(MechJointSpecTemplates);
    AppOpenModelessDialog("MJOINTLRSPDLG", "Mech. joint load response / failure - analysis spec.",
                          HandleMechJointSpecDlg, 0);
    // OpenDialog is set while the dialog handles MSG_INIT, so a non-null value tells the caller
    // that it came up.
    return OpenDialog != nullptr;
}

void RegisterMechJointDialogs()
{
    AppRegisterDialogTemplates(MechJointSpecTemplates);
    RegisterMechJointLayoutDialog();
    RegisterAnalysisSpecOpener(KIND_MECH_JOINT_MENU, OpenMechJointSpecDlg);
}

// Returns the specification to its defaults and lets go of the joint handles in both copies. The
// analysis options and OpenDialog are left as they are.
void ForgetMechJointSpecDlgState()
{
    Spec = MechJointSpecState();
    Snapshot = MechJointSpecState();
    HaveSnapshot = false;
    Macros.clear();
    MacroChoice = 0;
}
