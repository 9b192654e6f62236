// The design tool dialog DSPLAMEVALDLG that the Tools menu opens for the
// laminate evaluation (command 2025) and the ply evaluation that starts the
// laminate creation (2026): the objects to rate, the specification pages with
// their marks, the analysis options, the result macros and the run.
#include "failure/failure.h"

#include "analysis/analysis.h"
#include "beam/beam.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "panel/panel.h"
#include "results/results.h"
#include "rules/rules.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The values must equal the ids in DesignToolControls, as nothing ties the two together at compile
// time. The enumeration is unscoped over int so that its members compare directly with the code
// that DesignToolDlgProc receives, where control ids and dialog messages share one switch.
enum DesignToolControl : int {
    ID_SUMMARY = 100,
    ID_PAGE_LAYUP = 117,
    ID_SELECT = 350,
    ID_OPTIONS = 357,
    ID_OBJECTS_LABEL = 381,
    ID_VIEW = 394,
    ID_OBJECTS = 206,
    ID_PAGE_LOADS = 578,
    ID_PAGE_DEFORMATIONS = 579,
    ID_PAGE_QUALITATIVE = 581,
    ID_PAGE_STRENGTH = 347,
    ID_LAMINATE_TARGET = 550,
    ID_PLATE_TARGET = 766,
    ID_DIMENSIONS = 1101,
    ID_DIMENSIONS_MARK = 1102,
    ID_TARGET_GROUP = 1091,
    ID_MACRO = 1137,
    ID_CLOSE = 149,
    ID_OPTIMIZE = 657,
};

// The macro types asked for together with the slot from ToolKind. The report combo offers type 2
// in the ply evaluation and type 1 in the laminate evaluation, while the View button asks for type
// 66 in both.
constexpr int VIEW_TYPE_NONE = 1;
constexpr int VIEW_TYPE_PLY = 2;
constexpr int VIEW_TYPE_DESSPEC = 66;
constexpr int HELP_PLY_EVALUATION = 177;
constexpr int HELP_LAMINATE_EVALUATION = 167;

// What the dialog keeps besides the DesignState.
struct DesignToolDialog {
    kvDialog* dialog = nullptr;
    kvWidget* specView = nullptr;   // the specification view window, or none
    std::vector<int> macros;        // registry indexes offered in combo 1137
    // A position in macros, not a registry index. It goes back to 0 when the offered list changes,
    // because the old position could then mean another macro.
    int chosen = 0;
    long long specTime = 0;         // VRDS_Time of the case's first IT_DESSPEC
    int guardType = 0;              // item type while the dialog is being opened
};
// There is one instance, so the file serves one design tool dialog at a time. Initialise resets
// the dialog, the view, the macros and the choice; specTime is carried over from the previous
// dialog and brought up to date by FillDesignResultMacroCombo.
DesignToolDialog Tool;

// A selection list can be null until EnsureSelectionList has been called for it, and counts as
// empty here.
int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

bool IsPlyMode()
{
    return DesignState.mode == DESIGN_MODE_PLY_EVALUATION;
}

// The number is used both as the slot of the macro lookup and as the kind handed to the analysis
// checks, so it has to follow the mode in both places.
int ToolKind()
{
    return IsPlyMode() ? 48 : 47;
}

// Takes a snapshot of the list, so that callers can compare the contents before and after a
// selection dialog. The comparison is by position, so a changed order counts as a change as well.
// Null handles are kept, which is why the loops over the result test for them.
std::vector<Handle> Handles(const Array* list)
{
    std::vector<Handle> items;
    for (int i = 0; i < Count(list); ++i)
        items.push_back(GetHandleArrayElem(list, i));
    return items;
}

// List 206: the selected laminates or plies.
void FillObjectList(kvDialog* dialog)
{
    if (IsPlyMode())
        FillListWithItemNames(dialog, ID_OBJECTS, AnalysisSelection.plies, nullptr, VRP_Name);
    else
        FillListWithItemNames(dialog, ID_OBJECTS, AnalysisSelection.laminates, nullptr, VRL_Name);
}

// The pointer alone is not enough: the window counts as long as the pin-up registry still lists
// it. This keeps the callers from closing or messaging a window that is no longer registered
// there.
bool SpecViewPinned()
{
    return Tool.specView != nullptr && IsPinUpResultWindow(Tool.specView);
}

// The pointer is dropped even when the window is no longer pinned, so a stale one does not survive
// this call.
void CloseSpecView()
{
    if (SpecViewPinned())
        AppCloseResultWindow(Tool.specView);
    Tool.specView = nullptr;
}

// The tool runs before the message is posted, so that the specification data are renewed by the
// time the window handles the refresh. Without a pinned view nothing is computed.
void RefreshSpecView()
{
    if (!SpecViewPinned())
        return;
    RunViewDesignSpecTool();
    AppPostMessage(AnyWidget(Tool.specView), MSG_REFRESH, 0);
}

// Drops the previous view, then goes by the number of macros for the slot: none gives a message,
// exactly one runs at once and is pinned, and two or more lead to the selection dialog. The
// specification tool runs before either kind of report, so that the report finds current data.
void ViewSpecification(kvDialog* dialog)
{
    CloseSpecView();
    const int slot = ToolKind();
    if (CountMacrosForSlot(VIEW_TYPE_DESSPEC, slot) == 0) {
        AppMessage(dialog, "No result macro for this operation");
        return;
    }
    RunViewDesignSpecTool();
    if (CountMacrosForSlot(VIEW_TYPE_DESSPEC, slot) == 1) {
        const int index = LookupMacroBySlotType(slot, VIEW_TYPE_DESSPEC);
        if (index < 0) {
            AppMessage(dialog, "No result macro for this operation");
            return;
        }
        // Both registrations matter. The first puts the window among the open result windows,
        // which the Close button closes; the second makes SpecViewPinned true, without which
        // RefreshSpecView would skip the window.
        Tool.specView = static_cast<kvWidget*>(RunReportMacro(dialog, index, 0));
        RegisterOpenResultWindow(Tool.specView);
        RegisterPinUpResultWindow(Tool.specView);
        return;
    }
    // The request lives on the stack and travels as an integer. That holds because AppRunDialog
    // returns the dialog's end code, so the dialog is over before the request goes out of scope.
    MacroSelectRequest request{slot, VIEW_TYPE_DESSPEC, 1, nullptr};
    AppRunDialog(dialog, "SELECTMACRODLG", SelectMacroDlgProc, reinterpret_cast<intptr_t>(&request));
}

// Target 1 is the plate and 0 the laminate. The choice is stored in the state and in the current
// specification, which is created with a lay-up child if the case has none yet.
void SetTarget(kvDialog* dialog, int target)
{
    DesignStateRecord& s = DesignState;
    const int old = s.target;
    s.target = target;
    if (GetNthItem(0, IT_DESSPEC) == nullptr) {
        CreateStoreItem(IT_DESSPEC);
        Handle spec = GetCurrentItem(IT_DESSPEC);
        if (spec != nullptr && CountChildItemsOfType(spec, IT_DESLAYUP) == 0) {
            DesignLayupWrite();
            // Makes the specification current again after the lay-up has been written, since the
            // next step looks up the current IT_DESSPEC to store the target.
            SetCurrentItem(spec);
        }
    }
    if (Handle spec = GetCurrentItem(IT_DESSPEC))
        SetItemIntVar(VRDS_Target, target, spec);
    UpdateDesignTargetControls(dialog);
    // A plate target switches both stacking flags on, in line with PlateTargetAcceptable, which
    // turns down laminates that are not symmetric.
    if (target == 1)
        s.stacking[0] = s.stacking[1] = 1;
    // Laminates and plates take their loads from different lists, so a real change of target
    // empties both. Pressing the button of the target already set, say 1 while old is 1, keeps the
    // chosen loads.
    if (target != old) {
        ClearArray(EnsureSelectionList(&AnalysisSelection.loadings));
        ClearArray(EnsureSelectionList(&AnalysisSelection.plateLoads));
        UpdateDesignPageMarks(dialog);
        RefreshSpecView();
    }
}

// After the plate dialog: the plate data of the specification into the
// state, the marks and the pinned view brought up to date.
void TakePlateData(kvDialog* dialog)
{
    Handle spec = GetCurrentItem(IT_DESSPEC);
    if (spec == nullptr)
        return;
    DesignStateRecord& s = DesignState;
    s.plateA = GetItemDoubleVar(VRDS_plate_a, spec);
    s.plateB = GetItemDoubleVar(VRDS_plate_b, spec);
    const int edgeVars[4] = {VRDS_edge_up, VRDS_edge_down, VRDS_edge_left, VRDS_edge_right};
    for (int i = 0; i < 4; ++i)
        s.edges[i] = GetItemIntVar(spec, edgeVars[i]);
    UpdateDesignPageMarks(dialog);
    RefreshSpecView();
}

void ChooseLoads(kvDialog* dialog)
{
    // The address of the list pointer is kept rather than the pointer itself, so that a list
    // allocated during the dialog is still seen by the comparison afterwards.
    Array** cell = DesignState.target == 1 ? &AnalysisSelection.plateLoads : &AnalysisSelection.loadings;
    const std::vector<Handle> before = Handles(*cell);
    SelectSpecObjectsDialog(dialog, DesignState.target == 1 ? 971 : 646, nullptr, 0, 0, 0);
    // The specification is written and marked as changed just when the loads differ, so a
    // cancelled or unchanged selection does not touch the item. The page marks are renewed either
    // way.
    if (Handles(*cell) != before) {
        DesignSpecWrite();
        MarkItemChanged(IT_DESSPEC);
        AppPostRefresh();
    }
    UpdateDesignPageMarks(dialog);
}

void SelectObjects(kvDialog* dialog)
{
    Array** cell = IsPlyMode() ? &AnalysisSelection.plies : &AnalysisSelection.laminates;
    const std::vector<Handle> before = Handles(*cell);
    SelectSpecItemsDialog(IsPlyMode() ? IT_PLY : IT_LAMINATE, dialog);
    // Another set of objects disables the optimization, as any earlier evaluation was made for the
    // old set. An unchanged selection leaves the button as it was.
    if (Handles(*cell) != before) {
        DlgEnable(dialog, ID_OPTIMIZE, 0);
        FillObjectList(dialog);
    }
}

// The first selected ply without a price or an applicability, or null.
Handle FindPlyWithoutPrice()
{
    // DBL_MAX stands for a value not given, and fabs lets the negative form count as missing too.
    // A price of 0 counts as given.
    for (Handle ply : Handles(AnalysisSelection.plies))
        if (ply != nullptr && std::fabs(GetItemDoubleVar(VRP_PricePerArea, ply)) == DBL_MAX)
            return ply;
    return nullptr;
}

Handle FindPlyWithoutApplicability()
{
    // The count is tested first, so that entry 0 is not read from an empty table. A first entry of
    // 0 counts as missing, whatever follows it.
    for (Handle ply : Handles(AnalysisSelection.plies))
        if (ply != nullptr &&
            (GetItemTblCount(VRP_Applicability, ply) == 0 || GetItemIntTblVar(VRP_Applicability, ply, 0) == 0))
            return ply;
    return nullptr;
}

bool PriceSelected()
{
    int group = 0;
    int position = 0;
    // The group and position are used as indexes just after a successful search; the short circuit
    // keeps the initial zeros from being mistaken for the price.
    return FindDesignAttribute(VRL_PricePerUnit, &group, &position) &&
           DesignState.criteria[group][position].selected;
}

// The checks of a plate target: dimensions given, every laminate symmetric
// and balanced or symmetric and cross-ply.
bool PlateTargetAcceptable(kvDialog* dialog)
{
    Handle spec = GetCurrentItem(IT_DESSPEC);
    // Without a specification the dimensions take the value for not given, so that case ends in
    // the same message as missing dimensions.
    const double a = spec != nullptr ? GetItemDoubleVar(VRDS_plate_a, spec) : DBL_MAX;
    const double b = spec != nullptr ? GetItemDoubleVar(VRDS_plate_b, spec) : DBL_MAX;
    if (std::fabs(a) == DBL_MAX || std::fabs(b) == DBL_MAX) {
        AppMessage(dialog, "Plate dimensions must be given");
        return false;
    }
    // The loop goes on after a failure, so that each unsuitable laminate is named. With three
    // laminates of which two fail, two messages appear and the result is false.
    bool allPass = true;
    for (Handle laminate : Handles(AnalysisSelection.laminates)) {
        if (laminate == nullptr)
            continue;
        if (TestLaminateClass(laminate, LC_SYMMETRIC | LC_BALANCED) ||
            TestLaminateClass(laminate, LC_SYMMETRIC | LC_CROSSPLY))
            continue;
        AppMessage(dialog, "Only symmetric and balanced laminates allowed (check '%s')",
                   GetItemStringVar(VRL_Name, laminate));
        allPass = false;
    }
    return allPass;
}

// Goes through the preconditions and stops at the first that fails; the macro starts when all are
// met. A missing selection or load posts a click on the matching button instead of a message. The
// click opens the selection but does not resume the run, so OK has to be pressed again.
void Run(kvDialog* dialog)
{
    DesignStateRecord& s = DesignState;
    if (IsPlyMode() && Count(AnalysisSelection.plies) == 0) {
        AppPostMessage(AnyWidget(dialog), ID_SELECT, EV_CLICKED);
        return;
    }
    // Called without a dialog for its result alone: 0 means that no page holds a criterion.
    if (UpdateDesignPageMarks(nullptr) == 0) {
        AppMessage(dialog, "No specification given - please specify some criteria");
        return;
    }
    if (!CheckDesignToolRun(dialog, DLG_OK))
        return;
    if (IsPlyMode() && s.target == 1) {
        AppMessage(dialog, "Plates not allowed in laminate creation");
        return;
    }
    if (!IsPlyMode() && Count(AnalysisSelection.laminates) == 0) {
        AppPostMessage(AnyWidget(dialog), ID_SELECT, EV_CLICKED);
        return;
    }
    // For a laminate target, deformation criteria need at least one load, so the load selection is
    // opened when the list is empty.
    if (s.target == 0 && Count(AnalysisSelection.loadings) == 0 && IsDesignPageSpecified(ID_PAGE_DEFORMATIONS)) {
        AppPostMessage(AnyWidget(dialog), ID_PAGE_LOADS, EV_CLICKED);
        return;
    }
    if (PriceSelected())
        if (Handle ply = FindPlyWithoutPrice()) {
            AppMessage(dialog, "Price is missing for ply '%s'", GetItemStringVar(VRP_Name, ply));
            return;
        }
    if (IsDesignPageSpecified(ID_PAGE_QUALITATIVE))
        if (Handle ply = FindPlyWithoutApplicability()) {
            AppMessage(dialog, "Applicability is missing for ply '%s'", GetItemStringVar(VRP_Name, ply));
            return;
        }
    if (s.target == 1 && !PlateTargetAcceptable(dialog))
        return;
    // Clears the computed flag before the run. With strength criteria the environment temperature
    // and moisture are also set to DBL_MAX, the marker for a value not given.
    if (Handle options = GetCurrentItem(IT_GENERAL)) {
        SetItemIntVar(VRG_IsComputed, 0, options);
        if (IsDesignPageSpecified(ID_PAGE_STRENGTH)) {
            SetItemDoubleVar(DBL_MAX, VRG_env_temp, options);
            SetItemDoubleVar(DBL_MAX, VRG_env_moist, options);
        }
    }
    // The ply evaluation starts from plies, so laminates left in the selection are removed before
    // RunDesignMacroChoice looks at the lists.
    if (IsPlyMode())
        ClearArray(EnsureSelectionList(&AnalysisSelection.laminates));
    RunDesignResultMacro(dialog);
}

void EndDesignToolDialog(kvDialog* dialog, int code)
{
    // The view is closed before the dialog ends, while Tool still refers to it. Clearing
    // Tool.dialog at the end makes DesignToolDialogOpen report null.
    CloseSpecView();
    AppSetEndCode(dialog, code);
    MainMenuEnable();
    Tool.dialog = nullptr;
}

void Initialise(kvDialog* dialog, int command)
{
    DesignStateRecord& s = DesignState;
    Tool.dialog = dialog;
    Tool.specView = nullptr;
    // The mode comes first, because IsPlyMode and ToolKind, used by the steps below, depend on it.
    // Every command other than 2025 is treated as the ply evaluation.
    s.mode = command == 2025 ? DESIGN_MODE_LAMINATE_EVALUATION : DESIGN_MODE_PLY_EVALUATION;
    if (IsPlyMode()) {
        AppSetWindowTitle(AnyWidget(dialog), "Laminate creation - ply evaluation");
        DlgEnable(dialog, ID_OPTIMIZE, 0);
    } else {
        AppSetWindowTitle(AnyWidget(dialog), "Laminate evaluation");
    }
    DlgSetLabelText(dialog, ID_OBJECTS_LABEL, GetTxiText(IsPlyMode() ? TXI_ITEM_PLIES : TXI_ITEM_LAMINATES));
    DesignStateOpenCase();
    if (Handle spec = GetNthItem(0, IT_DESSPEC)) {
        SetCurrentItem(spec);
        bool layupSeen = false;
        bool criterionSeen = false;
        // Makes the first lay-up child and the first criterion child current, with one flag for
        // each type. With the children criterion A, lay-up B, criterion C, items A and B become
        // current and C is passed over.
        for (Handle child = FirstChild(spec); child != nullptr; child = child->next) {
            bool& seen = child->type == IT_DESLAYUP ? layupSeen : criterionSeen;
            if ((child->type == IT_DESLAYUP || child->type == IT_DESCRIT) && !seen) {
                SetCurrentItem(child);
                seen = true;
            }
        }
    }
    DesignSpecLoad();
    UpdateDesignTargetControls(dialog);
    DesignLoadSelectionLoad();
    UpdateDesignPageMarks(dialog);
    if (IsPlyMode()) {
        Array* plies = EnsureSelectionList(&AnalysisSelection.plies);
        // With a single ply in the case and nothing selected there is no choice to make, so that
        // ply is taken.
        if (GetItemCount(IT_PLY) == 1 && plies->count == 0)
            SetHandleArrayElem(0, plies, GetNthItem(0, IT_PLY));
    }
    FillObjectList(dialog);
    RefreshOptionsSummaryLabel(dialog);
    Tool.macros.clear();
    Tool.chosen = 0;
    // The list was just emptied, so a case without macros would look unchanged; the force argument
    // has the combo cleared and set up even then.
    FillDesignResultMacroCombo(dialog, 1);
    // Comes after UpdateDesignTargetControls and the other set-up calls, so that hiding has the
    // last word over what they do to these controls.
    for (int id : {ID_TARGET_GROUP, ID_LAMINATE_TARGET, ID_PLATE_TARGET, ID_DIMENSIONS, ID_DIMENSIONS_MARK,
                   ID_OPTIMIZE})
        SetWidgetVisible(AppGetControl(dialog, id), 0);
}

// The pages' dialogs by button.
void RunPage(kvDialog* dialog, int button)
{
    // The start value differs by page: the lay-up page receives the mode, the others the button
    // id. The marks are renewed after the dialog however it ended.
    if (button == ID_PAGE_LAYUP)
        AppRunDialog(dialog, "DSPLAMEVALAYUPDLG", DesignLayupPageProc, DesignState.mode);
    else if (button == ID_PAGE_QUALITATIVE)
        AppRunDialog(dialog, "DSPLAMEVAOQUALDLG", DesignQualitativePageProc, button);
    else
        AppRunDialog(dialog, "DSPLAMEVAPARADLG", DesignAttributePageProc, button);
    UpdateDesignPageMarks(dialog);
}

bool IsAttributePage(int id)
{
    // The buttons come from the table of attribute groups, so a group added there is dispatched to
    // RunPage without a change here.
    for (const DesignAttributeGroup& group : DesignAttributeGroups)
        if (group.pageButton == id)
            return true;
    return false;
}

} // namespace

void CloseDesignSpecView()
{
    CloseSpecView();
}

void RefreshDesignSpecView()
{
    RefreshSpecView();
}

// Runs when the dialog opens, with force, and after each handled click, without it. The combo is
// rebuilt just when the macro list changed or force is set.
void FillDesignResultMacroCombo(kvDialog* dialog, int force)
{
    const std::vector<int> old = Tool.macros;
    kvWidget* combo = AppGetControl(dialog, ID_MACRO);
    FillMacroComboBox(combo, ToolKind(), IsPlyMode() ? VIEW_TYPE_PLY : VIEW_TYPE_NONE, Tool.macros);
    if (Tool.macros != old || force) {
        // The entries are inserted in the order of Tool.macros, so a combo index can serve
        // directly as a position in that list; DesignToolDlgProc stores it as the choice.
        AppCombo_Clear(combo);
        for (int index : Tool.macros)
            AppCombo_Insert(MacroRegistry[static_cast<std::size_t>(index)].title.c_str(), combo, -1);
        // A forced rebuild of an equal list keeps the choice. With macros {4, 9} and choice 1, the
        // list {4, 7, 9} resets the choice to 0, since position 1 would now be macro 7.
        if (Tool.macros != old)
            Tool.chosen = 0;
        AppCombo_SetIndex(combo, Tool.chosen);
    }
    if (Handle spec = GetNthItem(0, IT_DESSPEC)) {
        const long long time = GetItemTimeVar(VRDS_Time, spec);
        // A new time stamp means that the specification was changed since the last look, so the
        // optimization is disabled until it is enabled anew elsewhere.
        if (time != Tool.specTime) {
            Tool.specTime = time;
            DlgEnable(dialog, ID_OPTIMIZE, 0);
        }
    }
}

void RunDesignMacroChoice(kvDialog* dialog, int kind, const std::vector<int>& macros, int chosen)
{
    // The first item of each filled list is set through its handle before the checks and the macro
    // run.
    for (const Array* list : {AnalysisSelection.laminates, AnalysisSelection.plies, AnalysisSelection.loadings})
        if (Count(list) > 0 && GetHandleArrayElem(list, 0) != nullptr)
            SetItemByHandle(GetHandleArrayElem(list, 0));
    if (IsEnvironmentDistributed() && !CheckDistributedEnvironment(dialog, kind))
        return;
    if (!CheckAnalysisApplicability(dialog, kind))
        return;
    if (macros.empty()) {
        AppMessage(dialog, "No result macro for this operation");
        return;
    }
    // The selection is saved before the macro and restored after it, so that changes the report
    // makes to the lists do not reach the dialog. No return may be placed between the two calls.
    SaveAnalysisSelection();
    // A choice outside the list, such as -1 for nothing picked or 3 with three macros, falls back
    // to the first entry. That entry exists, as an empty list has already returned above.
    const std::size_t index = chosen >= 0 && chosen < static_cast<int>(macros.size()) ? chosen : 0;
    void* window = RunReportMacro(dialog, macros[index], 0);
    RegisterOpenResultWindow(static_cast<kvWidget*>(window));
    RestoreAnalysisSelection();
}

void RunDesignResultMacro(kvDialog* dialog)
{
    RunDesignMacroChoice(dialog, ToolKind(), Tool.macros, Tool.chosen);
}

// The switch handles its codes whatever the value is, while the buttons after it react to
// EV_CLICKED alone. For MSG_INIT the value is the menu command that OpenDesignToolDialog passed
// on.
int DesignToolDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog, static_cast<int>(value));
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            Tool.chosen = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case ID_VIEW:
        ViewSpecification(dialog);
        return 0;
    case DLG_OK:
        Run(dialog);
        return 0;
    case ID_CLOSE:
        // The result is ignored, so the check cannot keep the dialog open. Unlike MSG_CLOSE, the
        // button also closes the open result windows.
        CheckDesignToolRun(dialog, ID_CLOSE);
        CloseOpenResultWindows();
        EndDesignToolDialog(dialog, code);
        return 0;
    case MSG_CLOSE:
        EndDesignToolDialog(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, IsPlyMode() ? HELP_PLY_EVALUATION : HELP_LAMINATE_EVALUATION);
        return 0;
    case ID_OPTIMIZE:
        AppRunDialog(dialog, "LAMCPLYEVALDLG", LaminateCreationDlgProc, 0);
        return 0;
    default:
        break;
    }
    if (value != EV_CLICKED)
        return 0;
    if (code == ID_SELECT) {
        SelectObjects(dialog);
    } else if (code == ID_PAGE_LAYUP || code == ID_PAGE_QUALITATIVE || IsAttributePage(code)) {
        RunPage(dialog, code);
    } else if (code == ID_PAGE_LOADS) {
        ChooseLoads(dialog);
    } else if (code == ID_OPTIONS) {
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK)
            RefreshOptionsSummaryLabel(dialog);
    } else if (code == ID_LAMINATE_TARGET || code == ID_PLATE_TARGET) {
        SetTarget(dialog, code == ID_PLATE_TARGET ? 1 : 0);
    } else if (code == ID_DIMENSIONS) {
        const int ended = AppRunDialog(dialog, "PLATEDLG", DesignPlateDlgProc, 18);
        // The plate data are taken over unless the dialog failed to run, was cancelled or was
        // closed by its window.
        if (ended != 0 && ended != DLG_CANCEL && ended != MSG_CLOSE)
            TakePlateData(dialog);
    } else {
        return 0;
    }
    // The pages and selections can change the specification or the macros on offer, so the combo
    // and the Optimize button are checked after each handled click. Unknown codes have returned
    // before this.
    FillDesignResultMacroCombo(dialog, 0);
    return 0;
}

void OpenDesignToolDialog(int command)
{
    // The lists are collected before the dialog opens, because Initialise fills the object list
    // from them.
    ResetSpecValueList(0.0);
    CollectSelectedItems(IT_LAMINATE);
    CollectSelectedPlies();
    CollectSelectedLoads(0);
    AppOpenModelessDialog("DSPLAMEVALDLG",
                          command == 2025 ? "Laminate evaluation" : "Laminate creation - ply evaluation",
                          DesignToolDlgProc, command);
}

void LamEvalDisplayOpen(kvWidget* parent, int command)
{
    // The guard is non-zero just while a dialog is being opened, so it stops a second command that
    // arrives during that time. The message names the item type of the opening under way.
    if (Tool.guardType != 0) {
        AppMessage(parent, "Close %s analysis first", GetItemTypeCaption(Tool.guardType, 0));
        return;
    }
    Tool.guardType = command == 2025 ? IT_LAMINATE : IT_PLY;
    ClearArray(EnsureSelectionList(&AnalysisSelection.laminates));
    EnsureSelectionList(&AnalysisSelection.plateLoads);
    OpenDesignToolDialog(command);
    // Must be reached after each opening, or all later commands would be refused. The dialog is
    // modeless, so this runs while it is still on the screen.
    Tool.guardType = 0;
}

kvDialog* DesignToolDialogOpen()
{
    return Tool.dialog;
}
