// The bonded joint analysis specification dialog BJLRSPDLG: the selected
// joints and joint loads, load response or failure, the adhesive model and
// the report macro; the checks of every joint/load pair; the runs of every
// pair, one after the other, on the analysis worker; the summary of several
// pairs and the chosen report in a result window.
#include "joint/joint.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Takes a bonded joint analysis from its specification to the report. Controls change Spec and the
// analysis selection, and RefreshBondedJointSpecDlg then refills the macro list and deletes
// results that no longer fit. OK checks the joint/load pairs before the first one starts;
// StartPair then gives one pair to the worker, and its end message leads to PairFinished, which
// starts the next pair or shows the report. Snapshot holds what the results were computed from, so
// an unchanged specification goes straight to its report. This state is file-wide, so there is one
// run at a time.
enum SpecControl : int {
    ID_JOINT_LIST = 668,
    ID_SELECT_JOINTS = 669,
    ID_LOAD_LIST = 653,
    ID_SELECT_LOADS = 351,
    ID_LOAD_RESPONSE = 488,
    ID_FAILURE = 347,
    ID_LINEAR = 764,
    ID_NONLINEAR = 765,
    ID_MACRO = 1137,
    ID_LABEL = 100,
    ID_OPTIONS = 357,
};

constexpr int HELP_BJOINT_SPEC = 73;
// These kinds choose the macros and the prerequisite check. The worker is told 8 or 9 by RunKind
// instead, so the two numberings must not be mixed.
constexpr int KIND_BJOINT_LRSP = 2;
constexpr int KIND_BJOINT_FAILURE = 3;

const ControlTemplate SpecControls[] = {
    {CT_LABEL, 620, nullptr, 12, 21, 70, 8, 0, "Bonded joints"},
    {CT_LISTBOX, ID_JOINT_LIST, nullptr, 94, 17, 192, 41, 0, nullptr},
    {CT_PUSHBUTTON, ID_SELECT_JOINTS, nullptr, 11, 32, 40, 14, 0, "Select..."},
    {CT_LABEL, 619, nullptr, 12, 66, 74, 8, 0, "Joint loads"},
    {CT_LISTBOX, ID_LOAD_LIST, nullptr, 94, 62, 193, 41, 0, nullptr},
    {CT_PUSHBUTTON, ID_SELECT_LOADS, nullptr, 11, 77, 40, 14, 0, "Select..."},
    {CT_GROUPBOX, -1, nullptr, 94, 109, 86, 63, 0, "Analysis type"},
    {CT_RADIOBUTTON, ID_LOAD_RESPONSE, nullptr, 107, 132, 62, 10, 0, "Load response"},
    {CT_RADIOBUTTON, ID_FAILURE, nullptr, 107, 149, 64, 10, 0, "Failure"},
    {CT_GROUPBOX, -1, nullptr, 194, 109, 82, 63, 0, "Adhesive model"},
    {CT_RADIOBUTTON, ID_LINEAR, nullptr, 211, 133, 62, 10, 0, "Linear elastic"},
    {CT_RADIOBUTTON, ID_NONLINEAR, nullptr, 211, 150, 62, 10, 0, "Nonlinear"},
    {CT_COMBOBOX, ID_MACRO, nullptr, 17, 176, 270, 147, 0, nullptr},
    {CT_LABEL, ID_LABEL, nullptr, 17, 194, 270, 16, 0, ""},
    {CT_PUSHBUTTON, ID_OPTIONS, nullptr, 15, 220, 80, 14, 0, "Analysis options..."},
    {CT_PUSHBUTTON, DLG_OK, nullptr, 153, 220, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, nullptr, 201, 220, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, nullptr, 249, 220, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The specification; it outlives the dialog. The selected joints and loads
// are the analysis selection's joint and joint-load lists.
struct BondedJointSpecRecord {
    int analysisType = 1;  // 1 load response, 0 failure
    int adhesiveModel = 0; // 0 linear elastic, 1 nonlinear
    // With 1, the pair check refuses N_xy loads. No control of this dialog changes it.
    int adherendModel = 0;
    AnalysisOptions options;
    // Refilled together with the macro combo box; macroChoice is the position in this list.
    std::vector<int> macros;
    int macroChoice = 0;
};
BondedJointSpecRecord Spec;

// The change count of the objects a bonded joint run reads: joints, loads,
// laminates and their lay-ups, plies with their strengths, matrices.
uint64_t InputChangeCount()
{
    // An edit to an item type that is not listed here does not make the results count as out of
    // date.
    return StoreChangeCount({IT_JOINT, IT_JOINTLOAD, IT_LAMINATE, IT_FLAYER, IT_PLY, IT_STRESS, IT_MATRIX});
}

// What the results on show were computed from.
struct BondedJointSnapshot {
    // While false, Unchanged is false whatever the other fields hold.
    bool taken = false;
    uint64_t inputChanges = 0;
    int analysisType = 0;
    int adhesiveModel = 0;
    int adherendModel = 0;
    // Compared element by element, so the same joints in another order count as a change.
    std::vector<Handle> joints;
    std::vector<Handle> loads;
    AnalysisOptions options;
};
BondedJointSnapshot Snapshot;

// The run of the pairs: the pairs in order and the next one to start.
struct PairRun {
    // True from the start of the first pair until EndPairRun. While it is set, the dialog handler
    // drops most messages and refreshes are put off.
    bool going = false;
    bool refreshPending = false;
    std::vector<std::pair<Handle, Handle>> pairs;
    // StartPair advances this as it starts a pair, so the running pair is at next - 1.
    size_t next = 0;
    // Set when there is more than one pair; each finished pair then adds a row to the summary.
    bool summary = false;
};
PairRun Run;

kvDialog* OpenDialog = nullptr;

// For callers that read the count or change the list at once and so need an array to exist. Code
// that only copies the handles can pass the selection's pointer to Handles, which accepts null.
Array* Joints()
{
    return EnsureSelectionList(&AnalysisSelection.joints);
}

Array* Loads()
{
    return EnsureSelectionList(&AnalysisSelection.jointLoads);
}

// Returns a copy, so the array may be cleared and refilled while the handles are still in use, as
// KeepLiveItems does. A null list gives an empty vector.
std::vector<Handle> Handles(const Array* list)
{
    std::vector<Handle> items;
    for (int i = 0; list != nullptr && i < list->count; ++i)
        items.push_back(GetHandleArrayElem(list, i));
    return items;
}

// 8 is load response and 9 is failure; PrepareBondedJointReport translates back with the same
// numbers.
int RunKind()
{
    return Spec.analysisType == 1 ? 8 : 9;
}

// A missing item or an unset string becomes an empty text, so the result can go straight to list
// boxes and tables.
std::string ItemText(Handle item, int var)
{
    const char* text = item != nullptr ? GetItemStringVar(var, item) : nullptr;
    return text != nullptr && text != NullText ? text : "";
}

void FillList(kvDialog* dialog, int id, const Array* list, int nameVar)
{
    kvWidget* widget = AppGetControl(dialog, id);
    AppListBox_Clear(widget);
    for (Handle item : Handles(list))
        AppListBox_Insert(ItemText(item, nameVar).c_str(), widget, -1);
}

// The analysis options matter only for failure, so the button and the summary text follow the
// type. The label is also handed to the analysis run, which is why EndPairRun calls this to put
// its text back.
void ShowTypeControls(kvDialog* dialog)
{
    AppSetCheck(dialog, ID_LOAD_RESPONSE, Spec.analysisType == 1);
    AppSetCheck(dialog, ID_FAILURE, Spec.analysisType == 0);
    DlgEnable(dialog, ID_OPTIONS, Spec.analysisType == 0);
    DlgSetLabelText(dialog, ID_LABEL, Spec.analysisType == 0 ? OptionsSummaryText(4, -1).c_str() : " ");
}

void ShowModelRadios(kvDialog* dialog)
{
    AppSetCheck(dialog, ID_LINEAR, Spec.adhesiveModel == 0);
    AppSetCheck(dialog, ID_NONLINEAR, Spec.adhesiveModel == 1);
}

bool Unchanged()
{
    // Comparing has a side effect: Spec.options is first brought up to date with the current
    // analysis options, and TakeSnapshot later copies what was read here.
    GetAnalysisOptions(&Spec.options);
    return Snapshot.taken && Snapshot.inputChanges == InputChangeCount() &&
           Snapshot.analysisType == Spec.analysisType &&
           Snapshot.adhesiveModel == Spec.adhesiveModel && Snapshot.adherendModel == Spec.adherendModel &&
           Snapshot.joints == Handles(AnalysisSelection.joints) && Snapshot.loads == Handles(AnalysisSelection.jointLoads) &&
           CompareAnalysisOptions(&Snapshot.options, &Spec.options) == 1;
}

void DeleteBondedJointResults()
{
    // The summary goes together with the single results, because its rows are copied from them.
    DeleteStoreItemsOfType(IT_JLRSPRES);
    ClearCurrentItemTree(IT_JLRSPRES);
    DeleteStoreItemsOfType(IT_JLRSMULTI);
}

// The applicable macros, OK's state and, when the specification changed
// since the results were made, their deletion. While the pairs run nothing
// happens until the run has ended.
void RefreshBondedJointSpecDlg(kvDialog* dialog, int init)
{
    // A refresh could delete the results while the pairs are still producing them, so it is only
    // noted here and made by EndPairRun.
    if (Run.going) {
        Run.refreshPending = true;
        return;
    }
    GetAnalysisOptions(&Spec.options);
    // Kept to see whether the list really changes: the same macros keep the user's choice, a
    // different list goes back to the first entry.
    const std::vector<int> previous = Spec.macros;
    Spec.macros.clear();
    const int joints = Joints()->count, loads = Loads()->count;
    // The view type tells single from multiple selections: 1 for one pair, 9 for several joints,
    // 10 for several loads, 11 for both. Three joints with one load give 9. An empty selection
    // counts like a single item.
    int viewType = 1;
    if (joints > 1 && loads <= 1)
        viewType = 9;
    else if (joints <= 1 && loads > 1)
        viewType = 10;
    else if (joints > 1 && loads > 1)
        viewType = 11;
    kvWidget* combo = AppGetControl(dialog, ID_MACRO);
    FillMacroComboBox(combo, Spec.analysisType == 1 ? KIND_BJOINT_LRSP : KIND_BJOINT_FAILURE, viewType, Spec.macros);
    // On opening, the kept choice must be put into the new combo box even when the list is the
    // same as last time.
    if (Spec.macros != previous || init != 0) {
        if (Spec.macros != previous)
            Spec.macroChoice = 0;
        AppCombo_SetIndex(combo, Spec.macroChoice);
    }
    DlgEnable(dialog, ID_MACRO, Spec.macros.size() > 1);
    if (Spec.macros.empty()) {
        AppCombo_Clear(combo);
        // This line only fills the box and is not a macro; the ID_MACRO case tests for an empty
        // list so that picking it does not change macroChoice.
        AppCombo_Insert("No applicable macros", combo, -1);
        AppCombo_SetIndex(combo, 0);
        DlgEnable(dialog, DLG_OK, 0);
    } else {
        // Only the loads decide here. A missing joint is reported by RunBondedJointSpec when it
        // finds no pairs.
        DlgEnable(dialog, DLG_OK, loads > 0);
    }
    if (!Unchanged()) {
        // The open result windows are noted first, while the results they belong to still exist.
        SaveOpenResultWindowList();
        DeleteBondedJointResults();
    }
}

void SelectBondedJointSpecObjects(kvDialog* dialog, int button)
{
    const bool joints = button == ID_SELECT_JOINTS;
    SelectRequest request;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.itemType = joints ? IT_JOINT : IT_JOINTLOAD;
    // The request works on the selection list itself, so nothing has to be copied back after OK.
    request.result = joints ? Joints() : Loads();
    // Leaving the selection without OK skips the refresh, so existing results stay.
    if (RunSelectDialog(dialog, "SELECTDLG", &request) != DLG_OK)
        return;
    if (joints)
        FillList(dialog, ID_JOINT_LIST, Joints(), VRJ_Name);
    else
        FillList(dialog, ID_LOAD_LIST, Loads(), VRJL_Name);
    RefreshBondedJointSpecDlg(dialog, 0);
}

// Fills the list from the main window's selection; without a selection to
// read, the first item of the type in the case.
void InitialSelection(Array** cell, int type)
{
    // With nothing collected, the first item of the type goes to position 0; a case without such
    // an item leaves the list as it is.
    if (CollectSelectedItems(type) == 0)
        if (Handle first = GetNthItem(0, type))
            SetHandleArrayElem(0, *cell, first);
}

void InitBondedJointSpecDlg(kvDialog* dialog)
{
    // Without a snapshot the refresh at the end of MSG_INIT finds the specification changed, so
    // each opening of the dialog deletes the results of earlier runs.
    Snapshot.taken = false;
    Snapshot.joints.clear();
    Snapshot.loads.clear();
    InitialSelection(&AnalysisSelection.joints, IT_JOINT);
    InitialSelection(&AnalysisSelection.jointLoads, IT_JOINTLOAD);
    FillList(dialog, ID_JOINT_LIST, Joints(), VRJ_Name);
    FillList(dialog, ID_LOAD_LIST, Loads(), VRJL_Name);
    ShowTypeControls(dialog);
    ShowModelRadios(dialog);
}

} // namespace

// Returns 1 when the pair may run, and 0 after telling the user why not. The rules form one chain,
// so the first that applies gives the only message.
int CheckBondedJointLoadPair(Handle load, Handle joint, void* dialog, int analysisType, int adhesiveModel,
                             int adherendModel)
{
    const double length = GetItemDoubleVar(VRJ_Length, joint);
    const int jointType = GetItemIntVar(joint, VRJ_Type);
    const double total = GetItemDoubleVar(VRJL_L_tot, load);
    const double centre = GetItemDoubleVar(VRJL_L_c, load);
    double l1 = GetItemDoubleVar(VRJL_L_1, load);
    double l2 = GetItemDoubleVar(VRJL_L_2, load);
    const int loadType = GetItemIntVar(load, VRJL_Type);
    const double nx = GetItemDoubleVar(VRJL_N_x_r, load);
    const double nxy = GetItemDoubleVar(VRJL_N_xy_r, load);
    // A given total length replaces the stored free lengths. The centre position takes precedence,
    // then L_1, then L_2. For a joint of 50 in a total of 300, a centre at 150 gives 125 on both
    // sides, while L_1 = 100 gives L_2 = 150.
    if (total != DBL_MAX) {
        if (centre != DBL_MAX) {
            l1 = centre - length / 2.0;
            l2 = total - centre - length / 2.0;
        } else if (l1 != DBL_MAX) {
            l2 = total - l1 - length;
        } else if (l2 != DBL_MAX) {
            l1 = total - l2 - length;
        }
    }
    // Both free lengths must agree within 1e-6, and the load type must be 0 or 1. This uses the
    // lengths derived above, so it has to follow them.
    const bool symmetric = l2 - 1e-6 <= l1 && l1 <= l2 + 1e-6 && (loadType == 0 || loadType == 1);
    const char* refusal = nullptr;
    // A name shared by a ply and a matrix counts as the ply, because the lookup tries plies first.
    auto namesMatrix = [](const char* name) {
        Handle item = name != nullptr && name != NullText ? FindPlyOrMatrixByName(name) : nullptr;
        return item != nullptr && item->type == IT_MATRIX;
    };
    if ((jointType == JT_SINGLESTRAP || jointType == JT_DOUBLESTRAP || jointType == JT_BONDEDDOUBLER) && !symmetric)
        refusal = "Only symmetric boundary conditions are applicable to strap joints and bonded doublers";
    else if (jointType == JT_DOUBLELAP && loadType == 1)
        refusal = "Simply supported boundary conditions are not allowed for double lap joints";
    else if (jointType == JT_DOUBLESTRAP && nx < 0.0)
        refusal = "Negative N_x may not be applied on double strap joints";
    else if (nxy != DBL_MAX && nxy != 0.0 && adherendModel == 1)
        refusal = "N_xy loads can be applied only when the plate model is used";
    else if (l1 <= 0.0 || l2 <= 0.0)
        refusal = "L_1 or L_2 is negative or zero. End supports have to be moved or joint length changed";
    else if ((namesMatrix(GetItemStringVar(VRJ_Adh1, joint)) || namesMatrix(GetItemStringVar(VRJ_Adh2, joint))) &&
             (analysisType == 0 || adhesiveModel == 1))
        refusal = "Failure and nonlinear analyses not allowed when matrix material in joint";
    if (refusal == nullptr) {
        // An adhesive that names neither a ply nor a matrix material.
        for (int var : {VRJ_Adh1, VRJ_Adh2}) {
            const char* name = GetItemStringVar(var, joint);
            // The second adhesive matters only for double lap and double strap joints; a leftover
            // name in another joint type must not stop the run.
            const bool used = var == VRJ_Adh1 || jointType == JT_DOUBLELAP || jointType == JT_DOUBLESTRAP;
            if (used && name != nullptr && name != NullText && *name != '\0' && FindPlyOrMatrixByName(name) == nullptr) {
                AppMessage(dialog, "Adhesive '%s' not found", name);
                return 0;
            }
        }
        return 1;
    }
    AppMessage(dialog, "%s", refusal);
    return 0;
}

namespace {

// Appends the results of the pair that ran last to the case's summary of
// several pairs (made when there is none): names, reserve factors, failure
// texts and the peak adhesive stresses of both adhesive layers.
void CollectBondedJointMultiResult(Handle joint, Handle load)
{
    // An existing summary is extended: its count of joint names is the next free row, so the third
    // pair goes to row 2. Writing the joint name is what moves the count on for the next pair.
    Handle summary = GetCurrentItem(IT_JLRSMULTI);
    int row = 0;
    if (summary != nullptr)
        row = GetItemTblCount(VRJM_JointName, summary);
    else if ((summary = CreateStoreItem(IT_JLRSMULTI)) == nullptr)
        return;
    if (joint != nullptr && load != nullptr) {
        SetItemStrTblVar(VRJM_JointName, summary, row, ItemText(joint, VRJ_Name).c_str());
        SetItemStrTblVar(VRJM_LoadName, summary, row, ItemText(load, VRJL_Name).c_str());
    }
    // Takes the first joint result in the store. Without one, the new row holds only the names.
    Handle result = nullptr;
    for (Handle item : GetItemsOfType(IT_JLRSPRES))
        result = result == nullptr ? item : result;
    if (result == nullptr)
        return;
    for (auto [from, to] : {std::pair{VRJR_RF_adh, VRJM_RF_adh}, std::pair{VRJR_RF_adh_prop, VRJM_RF_adh_prop},
                            std::pair{VRJR_RF_lam, VRJM_RF_lam}})
        SetItemDoubleTblVar(row, GetItemDoubleVar(from, result), to, summary);
    for (auto [from, to] : {std::pair{VRJR_FailureMode, VRJM_FailureMode}, std::pair{VRJR_CritLayers, VRJM_CritLayers},
                            std::pair{VRJR_CritLocation, VRJM_CritLocation}})
        SetItemStrTblVar(to, summary, row, ItemText(result, from).c_str());
    struct Extreme {
        int table, first, second;
    };
    // Elements 0 and 1 of each result table belong to the two adhesive layers and go to separate
    // columns of the summary, stresses and their positions alike.
    for (const Extreme& e : {Extreme{VRJR_sigma_max, VRJM_sigma_max, VRJM_sigma_max2},
                             Extreme{VRJR_sigma_x_max, VRJM_sigma_x_max, VRJM_sigma_x_max2},
                             Extreme{VRJR_taux_max, VRJM_taux_max, VRJM_taux_max2},
                             Extreme{VRJR_taux_x_max, VRJM_taux_x_max, VRJM_taux_x_max2},
                             Extreme{VRJR_tauy_max, VRJM_tauy_max, VRJM_tauy_max2},
                             Extreme{VRJR_tauy_x_max, VRJM_tauy_x_max, VRJM_tauy_x_max2}}) {
        SetItemDoubleTblVar(row, GetItemDoubleTblVar(e.table, result, 0), e.first, summary);
        SetItemDoubleTblVar(row, GetItemDoubleTblVar(e.table, result, 1), e.second, summary);
    }
}

// The results on show were computed from the specification as it is now.
void TakeSnapshot()
{
    Snapshot.taken = true;
    Snapshot.analysisType = Spec.analysisType;
    Snapshot.adhesiveModel = Spec.adhesiveModel;
    Snapshot.adherendModel = Spec.adherendModel;
    Snapshot.joints = Handles(AnalysisSelection.joints);
    Snapshot.loads = Handles(AnalysisSelection.jointLoads);
    // The options go through their own init and copy functions instead of an assignment, since
    // both records are later freed separately.
    InitAnalysisOptions(&Snapshot.options);
    CopyAnalysisOptions(&Snapshot.options, &Spec.options);
    Snapshot.inputChanges = InputChangeCount();
}

// The chosen macro on the results, into a registered result window.
void ShowBondedJointResults(kvDialog* dialog)
{
    TakeSnapshot();
    // The report macro may change the selection. It is put back because Unchanged compares it with
    // the snapshot just taken, and a difference would delete the results at the next refresh.
    SaveAnalysisSelection();
    RunChosenResultMacro(dialog, Spec.macros, Spec.macroChoice);
    RestoreAnalysisSelection();
    // What the report computed on the way is no change of the inputs.
    Snapshot.inputChanges = InputChangeCount();
}

// The run has ended (done, failed or cancelled): the controls as the
// specification shows them, and a refresh asked for during the run.
void EndPairRun(kvDialog* dialog)
{
    // Must come first: while the flag is set, the refresh below would only note the request and
    // return.
    Run.going = false;
    Run.pairs.clear();
    RestoreAnalysisRunDialog(dialog, RunKind());
    DlgEnable(dialog, ID_SELECT_JOINTS, 1);
    DlgEnable(dialog, ID_SELECT_LOADS, 1);
    ShowTypeControls(dialog);
    Run.refreshPending = false;
    // Refreshes whether or not a request was waiting. It deletes the results unless they match the
    // snapshot, so a successful run has to take its snapshot before coming here.
    RefreshBondedJointSpecDlg(dialog, 0);
}

// Needs a pair left in the list. The run call takes no handles, so joint and load are passed on by
// making them the current items.
void StartPair(kvDialog* dialog)
{
    const auto [joint, load] = Run.pairs[Run.next++];
    SetCurrentItem(joint);
    SetCurrentItem(load);
    StartAnalysisRunThread(dialog, RunKind(), ID_LABEL);
}

// Carries the verdict of CollectPair to PairFinished, as the callback has no return value.
bool PairFailed = false;

void CollectPair(kvDialog*)
{
    // A solver result of 0 means that the pair failed.
    PairFailed = AnalysisRunState.solverResult.load() == 0;
    // A single pair needs no summary; its report reads the result itself.
    if (!PairFailed && Run.summary) {
        const auto [joint, load] = Run.pairs[Run.next - 1];
        CollectBondedJointMultiResult(joint, load);
    }
}

// Message 2000: the pair's results, then the next pair or the report.
void PairFinished(kvDialog* dialog)
{
    // PairFailed is set by the callback during this call, so it may be read only afterwards.
    FinishAnalysisRunThread(dialog, CollectPair);
    if (PairFailed) {
        // One failed pair drops the results of the whole run, including summary rows of pairs that
        // succeeded, so that no partial summary is shown.
        DeleteBondedJointResults();
        const std::string error = BondedJointLastRunError();
        EndPairRun(dialog);
        // Shown after EndPairRun, when the controls are already usable again.
        AppMessage(dialog, "%s", error.empty() ? "Bonded joint analysis failed." : error.c_str());
        return;
    }
    if (Run.next < Run.pairs.size()) {
        StartPair(dialog);
        return;
    }
    // Has to precede EndPairRun, whose refresh would otherwise take the new results for outdated
    // ones and delete them.
    TakeSnapshot();
    EndPairRun(dialog);
    ShowBondedJointResults(dialog);
}

// A cancelled pair: no result of the run stays.
void PairStopped(kvDialog* dialog)
{
    DeleteBondedJointResults();
    EndPairRun(dialog);
}

// A closed dialog is no run's dialog any more: a report run later shows no
// progress in it.
void ForgetRunDialog(kvDialog* dialog)
{
    // A state that already belongs to another dialog is left alone; the run kind is kept, as
    // PrepareBondedJointReport compares it.
    if (AnalysisRunState.dialog == dialog)
        SetAnalysisRunState(nullptr, AnalysisRunState.runKind, 0);
}

// Leaves out of the list what is no longer an item of the case (an object
// edited since it was selected has been replaced by its edited copy); true
// when something was left out.
bool KeepLiveItems(Array* list, int type)
{
    // The selected handles are only compared with the live ones and not dereferenced, since an
    // item that was replaced may no longer exist.
    const std::vector<Handle> live = GetItemsOfType(type);
    std::vector<Handle> kept;
    for (Handle item : Handles(list))
        if (std::find(live.begin(), live.end(), item) != live.end())
            kept.push_back(item);
    if (kept.size() == static_cast<size_t>(list->count))
        return false;
    // The list shrinks to the remaining items in their old order: of three handles with one
    // replaced, two stay. The edited copy is not put in, so the user has to select it again.
    ClearArray(list);
    for (size_t i = 0; i < kept.size(); ++i)
        SetHandleArrayElem(static_cast<int>(i), list, kept[i]);
    return true;
}

void RunBondedJointSpec(kvDialog* dialog)
{
    // Both calls stand before the test, because joining them with || would skip the loads once a
    // joint was missing.
    const bool jointsGone = KeepLiveItems(Joints(), IT_JOINT);
    const bool loadsGone = KeepLiveItems(Loads(), IT_JOINTLOAD);
    if (jointsGone || loadsGone) {
        FillList(dialog, ID_JOINT_LIST, Joints(), VRJ_Name);
        FillList(dialog, ID_LOAD_LIST, Loads(), VRJL_Name);
        RefreshBondedJointSpecDlg(dialog, 0);
        AppMessage(dialog, "%s", "Objects changed or deleted since they were selected: select them again");
        return;
    }
    // Set again here because the analysis type may have changed since the dialog opened.
    SetAnalysisRunState(dialog, RunKind(), ID_LABEL);
    // The choices are also stored in the general options item. Its type is not counted by
    // InputChangeCount, so writing them does not make results outdated.
    if (Handle options = GetCurrentItem(IT_GENERAL)) {
        SetItemIntVar(VRG_bjAnalysisType, Spec.analysisType, options);
        SetItemIntVar(VRG_bjAdhesiveModel, Spec.adhesiveModel, options);
        SetItemIntVar(VRG_bjAdherendModel, Spec.adherendModel, options);
    }
    const std::vector<Handle> joints = Handles(AnalysisSelection.joints);
    const std::vector<Handle> loads = Handles(AnalysisSelection.jointLoads);
    // The whole set of pairs is checked before the first run, so a refusal of the last pair costs
    // no computing time and leaves existing results in place.
    for (Handle joint : joints)
        for (Handle load : loads)
            if (CheckBondedJointLoadPair(load, joint, dialog, Spec.analysisType, Spec.adhesiveModel,
                                         Spec.adherendModel) == 0)
                return;
    if (Handle options = GetCurrentItem(IT_GENERAL))
        SetItemIntVar(VRG_check_quiet, 0, options);
    for (Handle joint : joints) {
        // The prerequisite check is given no joint, so each one is made current before it is
        // called.
        SetCurrentItem(joint);
        if (CheckAnalysisPrerequisites(dialog, Spec.analysisType == 1 ? KIND_BJOINT_LRSP : KIND_BJOINT_FAILURE) == 0)
            return;
    }
    const bool summary = joints.size() > 1 || loads.size() > 1;
    Handle existing = nullptr;
    for (Handle item : GetItemsOfType(summary ? IT_JLRSMULTI : IT_JLRSPRES))
        existing = existing == nullptr ? item : existing;
    // Existing results are reused only if they match the specification and are of the needed sort:
    // the summary for several pairs, the single result for one.
    if (Unchanged() && existing != nullptr) {
        ShowBondedJointResults(dialog);
        return;
    }
    // Required before a new run, since the collection appends to any summary it finds and old rows
    // would mix with new ones.
    DeleteBondedJointResults();
    Run.pairs.clear();
    // Loads vary fastest: joints A and B with loads 1 and 2 run as A1, A2, B1, B2, which is also
    // the row order of the summary.
    for (Handle joint : joints)
        for (Handle load : loads)
            Run.pairs.emplace_back(joint, load);
    if (Run.pairs.empty()) {
        AppMessage(dialog, "%s", "No bonded joints selected");
        return;
    }
    Run.next = 0;
    Run.summary = summary;
    // Set before the first start, because the end messages of the worker are ignored while it is
    // false.
    Run.going = true;
    DlgEnable(dialog, ID_SELECT_JOINTS, 0);
    DlgEnable(dialog, ID_SELECT_LOADS, 0);
    DlgEnable(dialog, ID_MACRO, 0);
    StartPair(dialog);
}

} // namespace

const DialogTemplate BondedJointSpecTemplates[] = {
    {"BJLRSPDLG", "", SpecControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Handles the messages of the dialog and of the worker; each path returns 0.
int HandleBondedJointSpecDlg(kvDialog* dialog, int code, intptr_t value)
{
    // While the pairs run only Cancel and the run's own messages count.
    if (Run.going && code != DLG_CANCEL && code != MSG_THREAD_DONE && code != MSG_ANALYSIS_RUN_STOPPED &&
        code != MSG_ANALYSIS_RUN_DISPLAY && code != MSG_CLOSE)
        return 0;
    switch (code) {
    case MSG_INIT:
        OpenDialog = dialog;
        InitBondedJointSpecDlg(dialog);
        SetAnalysisRunState(dialog, RunKind(), ID_LABEL);
        // Both option records are initialised before the refresh, which reads the current options
        // into one of them and may compare the two.
        InitAnalysisOptions(&Spec.options);
        InitAnalysisOptions(&Snapshot.options);
        RefreshBondedJointSpecDlg(dialog, 1);
        return 0;
    case MSG_CLOSE:
        // The close request is turned into a cancel and then dropped. The stop message only ends
        // the run, so the user has to close the dialog once more.
        if (Run.going) {
            // The window stays until the run has stopped.
            CancelAnalysisRun();
            return 0;
        }
        ForgetRunDialog(dialog);
        CloseAnalysisSpecDialog(dialog, MSG_CLOSE, OpenDialog);
        return 0;
    case DLG_CANCEL:
        if (Run.going)
            CancelAnalysisRun();
        else {
            ForgetRunDialog(dialog);
            CloseAnalysisSpecDialog(dialog, DLG_CANCEL, OpenDialog);
        }
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_BJOINT_SPEC);
        return 0;
    case ID_LOAD_RESPONSE:
    case ID_FAILURE:
        Spec.analysisType = code == ID_LOAD_RESPONSE ? 1 : 0;
        ShowTypeControls(dialog);
        ShowModelRadios(dialog);
        RefreshBondedJointSpecDlg(dialog, 0);
        return 0;
    case ID_LINEAR:
    case ID_NONLINEAR:
        Spec.adhesiveModel = code == ID_LINEAR ? 0 : 1;
        // Both groups of radios again, whatever the platform made exclusive.
        ShowTypeControls(dialog);
        ShowModelRadios(dialog);
        RefreshBondedJointSpecDlg(dialog, 0);
        return 0;
    case ID_OPTIONS:
        // The return value is not needed: the refresh reads the options again and deletes the
        // results if they differ.
        AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0);
        ShowTypeControls(dialog);
        RefreshBondedJointSpecDlg(dialog, 0);
        return 0;
    case ID_SELECT_JOINTS:
    case ID_SELECT_LOADS:
        SelectBondedJointSpecObjects(dialog, code);
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED && !Spec.macros.empty())
            Spec.macroChoice = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case DLG_OK:
        RunBondedJointSpec(dialog);
        return 0;
    case MSG_THREAD_DONE:
        // An end message that arrives when no run is going has no pair to collect, so it is
        // dropped.
        if (Run.going)
            PairFinished(dialog);
        return 0;
    case MSG_ANALYSIS_RUN_STOPPED:
        if (Run.going)
            PairStopped(dialog);
        return 0;
    case MSG_ANALYSIS_RUN_DISPLAY:
        ApplyAnalysisRunDisplay(dialog);
        return 0;
    default:
        return 0;
    }
}

// Makes a result current for a report run. Returns 1 when one is ready or when the run kind is not
// a bonded joint one, and 0 when the analysis left no result.
int PrepareBondedJointReport(int runKind)
{
    if (runKind != 8 && runKind != 9)
        return 1;
    if (AnalysisRunState.runKind != runKind) {
        // Results of the other analysis are not the ones this report shows.
        DeleteBondedJointResults();
        AnalysisRunState.runKind = runKind;
    }
    if (Handle options = GetCurrentItem(IT_GENERAL))
        SetItemIntVar(VRG_bjAnalysisType, runKind == 8 ? 1 : 0, options);
    if (Handle summary = GetNthItem(0, IT_JLRSMULTI))
        SetCurrentItem(summary);
    // A result that is still there is used as it is; the analysis runs only when none exists.
    if (GetNthItem(0, IT_JLRSPRES) == nullptr)
        RunAnalysisWithProgress();
    // Looked up again, because the run above may just have created it.
    Handle result = GetNthItem(0, IT_JLRSPRES);
    if (result == nullptr)
        return 0;
    SetCurrentItem(result);
    return 1;
}

kvDialog* BondedJointSpecDialog()
{
    return OpenDialog;
}

int BondedJointSpecRunning()
{
    return Run.going ? 1 : 0;
}

void ForgetBondedJointSpecState()
{
    // The options are released before the assignments below replace the records that hold them.
    FreeAnalysisOptions(&Spec.options);
    FreeAnalysisOptions(&Snapshot.options);
    Spec = BondedJointSpecRecord();
    Snapshot = BondedJointSnapshot();
    Run = PairRun();
}

void RegisterBondedJointDialogs()
{
    AppRegisterDialogTemplates(BondedJointTemplates);
    AppRegisterDialogTemplates(LapLayoutTemplates);
    AppRegisterDialogTemplates(ScarfLayoutTemplates);
    AppRegisterDialogTemplates(BondedJointSpecTemplates);
    RegisterAnalysisSpecDialog(2, HandleBondedJointSpecDlg);
}
