// The ply and laminate behaviour specifications DEFPLY2DDLG and
// DEFPLAM25DDLG: how the properties of plies, laminates, theta laminates and
// p-laminates vary with the orientation (or the proportion of p-layers), over
// one value or a range, for one or several items.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

namespace {

// These ids also arrive as the code argument of BehaviorSpecDlgProc, so one number serves both to
// address a control and to recognise its event.
constexpr int ListLabelId = 435;
constexpr int ItemListId = 202;
constexpr int SelectId = 350;
constexpr int SingleRadioId = 489;
constexpr int MultipleRadioId = 490;
constexpr int CaptionId = 136;
constexpr int ValueFieldId = 358;
constexpr int RangeId = 354;
constexpr int VariableLabelId = 341;
constexpr int ParameterLabelId = 353;
constexpr int SwitchId = 356;
constexpr int MacroComboId = 1137;
constexpr int ApplyMessage = 1150;
constexpr int HelpPly2d = 178;
constexpr int HelpLam2d = 175;
constexpr int HelpSelectObjects = 180;
// Dimension code for the list of values, which holds angles or, for p-laminates, proportions.
// State.variable and State.parameter hold this code, the item code from ItemDimension, or 0 for a
// dimension not in use.
constexpr int ThetaDimension = 3;

// One variant of the dialogs by the item type it is opened with.
struct BehaviorVariant {
    int itemType;
    const char* templateName;
    const char* title;
    const char* listLabel;
    const char* caption; // null: the template's
    int menuSlot;        // also the analysis kind
    int laminateType;    // VRL_Type of the laminates offered; -1 plies
    // View types: {n = 1, v = 1}, {n = 1, v > 1}, {n > 1, v = 1}, {items
    // are the variable}, {values are the variable}.
    int viewTypes[5];
};

// Each item type appears once, since the lookup takes the first match. The ordinary laminate must
// stay at index 1, because VariantOf falls back to that position.
const BehaviorVariant Variants[] = {
    {IT_PLY, "DEFPLY2DDLG", "Ply 2/3D behavior - analysis specification", "Plies", nullptr, 62, -1,
     {1, 12, 2, 15, 16}},
    {IT_LAMINATE, "DEFPLY2DDLG", "Laminate 2.5D behavior - analysis specification", "Laminates", "Theta (°)", 26, 0,
     {1, 12, 18, 21, 26}},
    {IT_MS_LAMINATE, "DEFPLY2DDLG", "Laminate 2.5D behavior - analysis specification", "Laminates", "Theta (°)",
     27, 3, {1, 12, 18, 21, 26}},
    {IT_THETA_LAMINATE, "DEFPLY2DDLG", "Theta-laminate 2.5D behavior - analysis specification", "Laminates",
     "theta (°)", 26, 1, {1, 13, 18, 28, 27}},
    {IT_P_LAMINATE, "DEFPLAM25DDLG", "P-laminate 2.5D behavior - analysis specification", "Laminates", nullptr, 26,
     2, {1, 14, 18, 30, 29}},
};

const BehaviorVariant& VariantOf(int itemType)
{
    for (const BehaviorVariant& variant : Variants)
        if (variant.itemType == itemType)
            return variant;
    // An item type outside the table is treated as an ordinary laminate, so callers always get a
    // usable variant.
    return Variants[1];
}

// The remembered theta mode and dimensions of one class of dialogs.
struct RememberedDimensions {
    // 0 is a single value, 1 a range of values.
    int thetaMode = 0;
    int variable = 0;
    int parameter = 0;
};

// Working state shared by all the handlers of the dialog. The remembered dimensions outlive one
// opening of it, while the other fields are set up again by Initialise or by the first Refresh.
struct BehaviorState {
    RememberedDimensions plies;
    RememberedDimensions laminates; // every laminate kind
    int itemType = IT_LAMINATE;
    int thetaMode = 0;
    int variable = 0;
    int parameter = 0;
    // 0 means the last apply succeeded. It starts at 1 so that nothing counts as applied before
    // Apply has run.
    int applyResult = 1;
    SpecMacroChoice macros;
    SpecSnapshot lastRun;
    SpecSnapshot current;
};
BehaviorState State;

// The VRL_Type of the laminates the selection dialog offers.
int OfferedLaminateType = 0;

// Returns 0 for a laminate of the offered type and 1 for a null item or another type. The wanted
// type is read from OfferedLaminateType, which has to be set before the selection dialog runs.
int OfferedLaminateFilter(Handle item)
{
    return item != nullptr && GetItemIntVar(item, VRL_Type) == OfferedLaminateType ? 0 : 1;
}

RememberedDimensions& Remembered()
{
    return State.itemType == IT_PLY ? State.plies : State.laminates;
}

Array* ItemSelection()
{
    return State.itemType == IT_PLY ? AnalysisSelection.plies : AnalysisSelection.laminates;
}

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

// Dimension code of the items: 5 for plies, 1 for every laminate kind. Neither equals
// ThetaDimension, so the two dimensions can be told apart.
int ItemDimension()
{
    return State.itemType == IT_PLY ? 5 : 1;
}

// Picks the view from the number of items and values, and looks at State.variable only when
// neither count is 1. Example: 3 theta laminates over 5 angles give 28 when the laminates are the
// variable (code 1) and 27 when the angles are (code 3).
int GetBehaviorViewType()
{
    const int* types = VariantOf(State.itemType).viewTypes;
    const int n = Count(ItemSelection());
    const int v = Count(AnalysisSelection.values);
    if (n == 1)
        return v == 1 ? types[0] : types[1];
    if (v == 1)
        return types[2];
    return State.variable == ItemDimension() ? types[3] : types[4];
}

// Makes variable and parameter agree with the current selection, then updates their labels. It
// must run after each change to the item list or the value list, since it works from their counts.
void ResolveBehaviorAnalysis(kvDialog* dialog)
{
    const bool several = Count(ItemSelection()) > 1;
    const bool ranged = Count(AnalysisSelection.values) > 1;
    const int h = several + ranged;
    const int item = ItemDimension();
    if (h == 0) {
        // One item at one value leaves nothing to vary, so both codes are cleared.
        State.variable = State.parameter = 0;
    } else if (h == 1) {
        // With one dimension that varies, it has to be the variable. Example: 4 plies at one angle
        // give variable 5, one ply over a range gives variable 3, and parameter is 0 in both
        // cases.
        State.parameter = 0;
        State.variable = several ? item : ThetaDimension;
    } else {
        // With two dimensions an existing choice is kept and only a missing code is filled in.
        // Variable goes first because the second test relies on it: plies starting from 0 and 0
        // end with variable 5 and parameter 3.
        if (State.variable == 0)
            State.variable = State.parameter == item ? ThetaDimension : item;
        if (State.parameter == 0)
            State.parameter = State.variable == item ? ThetaDimension : item;
    }
    DlgSetLabelText(dialog, ParameterLabelId,
                    GetParameterKindText(State.parameter, State.itemType, State.variable, State.parameter));
    DlgSetLabelText(dialog, VariableLabelId,
                    GetParameterKindText(State.variable, State.itemType, State.variable, State.parameter));
    // Swapping makes sense only when both dimensions are in use.
    DlgEnable(dialog, SwitchId, h == 2);
}

// The range depends on the current variable and parameter, so a pointer obtained before they
// change may belong to another combination. EditRange treats null as no range to edit.
BehaviorParamRange* ApplicableRange()
{
    return GetBehaviorParamRange(State.itemType, State.variable, State.parameter);
}

void Apply(kvDialog* dialog)
{
    // A non-zero result leaves the remembered settings as they were, so only settings that were
    // applied come back at the next opening. The result is kept because the OK handler tests it.
    State.applyResult = ApplySingleThetaEdit(dialog, State.itemType, State.variable, State.parameter);
    if (State.applyResult != 0)
        return;
    Remembered().thetaMode = State.thetaMode;
    Remembered().variable = State.variable;
    Remembered().parameter = State.parameter;
}

void Refresh(kvDialog* dialog, bool first)
{
    // Applying comes first, so that the view type and the snapshot below are taken from the edited
    // value.
    AppSendMessage(AnyWidget(dialog), ApplyMessage, 0);
    RefreshSpecMacros(dialog, State.macros, VariantOf(State.itemType).menuSlot, GetBehaviorViewType(), first);
    TakeSpecSnapshot(State.current, ItemSelection(), nullptr, AnalysisSelection.values, {}, false);
    // If nothing differs from the last run, its results still match the specification and are
    // kept. Otherwise the stored ply and laminate results are dropped, after the list of open
    // result windows has been saved.
    if (SameSpecSnapshot(State.current, State.lastRun))
        return;
    SaveOpenResultWindowList();
    if (GetCurrentItem(IT_PLY) != nullptr)
        DeleteStoreItemsOfType(IT_PLYRES);
    if (GetCurrentItem(IT_LAMINATE) != nullptr)
        DeleteStoreItemsOfType(IT_LAMRES);
    MarkSpecificationChanged();
}

void FillItemList(kvDialog* dialog)
{
    FillListWithItemNames(dialog, ItemListId, ItemSelection(), nullptr, State.itemType == IT_PLY ? VRP_Name : VRL_Name);
}

void Initialise(kvDialog* dialog, intptr_t value)
{
    // Going through VariantOf turns an unknown type into the ordinary laminate. The item type has
    // to be set first, because Remembered, ItemSelection and ItemDimension all depend on it.
    State.itemType = VariantOf(static_cast<int>(value)).itemType;
    const BehaviorVariant& variant = VariantOf(State.itemType);
    State.thetaMode = Remembered().thetaMode;
    State.variable = Remembered().variable;
    State.parameter = Remembered().parameter;
    DlgSetLabelText(dialog, ListLabelId, variant.listLabel);
    AppSetWindowTitle(dialog, variant.title);
    if (variant.caption != nullptr)
        DlgSetLabelText(dialog, CaptionId, variant.caption);
    EnsureSelectionList(State.itemType == IT_PLY ? &AnalysisSelection.plies : &AnalysisSelection.laminates);
    FillItemList(dialog);
    DlgSetEditDouble(dialog, ValueFieldId, QC_PLAIN, *SingleThetaValue(State.itemType));
    DlgEnable(dialog, SwitchId, 0);
    SetThetaModeControls(dialog, State.thetaMode);
    // The value list is rebuilt before the dimensions are resolved, since resolving counts its
    // entries.
    SetThetaListFromRange(ApplicableRange());
    ResolveBehaviorAnalysis(dialog);
    // Theta laminates and p-laminates open in range mode whatever was remembered. The click is
    // posted, so ChooseThetaMode handles it as a separate event.
    if (State.itemType == IT_THETA_LAMINATE || State.itemType == IT_P_LAMINATE)
        AppPostMessage(AnyWidget(dialog), MultipleRadioId, EV_CLICKED);
    ResetSpecSnapshot(State.lastRun);
    ResetSpecSnapshot(State.current);
    State.macros.macros.clear();
    Refresh(dialog, true);
}

// First selected value, or 0.0 when the list is null or empty.
double FirstValue()
{
    return Count(AnalysisSelection.values) > 0 ? GetDoubleArrayElem(AnalysisSelection.values, 0) : 0.0;
}

// Last step of both run paths. The snapshot is stored as lastRun before the macro starts, so a
// later Refresh with the same input keeps the results. The selection is saved and restored around
// the macro, which leaves the dialog with the lists the user chose.
void RecordAndRunMacro(kvDialog* dialog)
{
    SaveAnalysisSelection();
    TakeSpecSnapshot(State.current, ItemSelection(), nullptr, AnalysisSelection.values, {}, false);
    CopySpecSnapshot(State.lastRun, State.current);
    RunSpecMacro(dialog, State.macros);
    RestoreAnalysisSelection();
}

void RunPlyBehaviorSpec(kvDialog* dialog)
{
    Handle options = OptionsItem();
    if (options != nullptr)
        SetItemDoubleVar(FirstValue(), VRG_PlyAngle, options);
    // The current ply and stress are cleared before the first selected ply is made current, and
    // the prerequisite check comes after that. A result of 0 ends the run with lastRun untouched.
    ClearCurrentItemTree(IT_PLY);
    ClearCurrentItemTree(IT_STRESS);
    SetItemByHandle(GetHandleArrayElem(AnalysisSelection.plies, 0));
    if (CheckAnalysisPrerequisites(dialog, 62) == 0)
        return;
    SetTransformationAngle(FirstValue());
    RecordAndRunMacro(dialog);
}

void RunLamBehaviorSpec(kvDialog* dialog)
{
    // For p-laminates the values are proportions, so they are copied to the fractions list as
    // well. That list must hold doubles, so one of another kind is deleted and created anew before
    // the copy.
    if (State.itemType == IT_P_LAMINATE) {
        Array* proportions = EnsureSelectionList(&AnalysisSelection.fractions);
        if (proportions->kind != SK_DBL_TBL) {
            DeleteArray(&AnalysisSelection.fractions);
            proportions = AnalysisSelection.fractions = CreateArray(0, SK_DBL_TBL);
        }
        CopyArray(proportions, AnalysisSelection.values);
    }
    if (PrepareSelectedLaminates(dialog, VariantOf(State.itemType).menuSlot, false) == 0)
        return;
    RecordAndRunMacro(dialog);
}

void EditRange(kvDialog* dialog)
{
    BehaviorParamRange* range = ApplicableRange();
    if (range == nullptr)
        return;
    // The role passed is 0 when the values are the variable and 3 when they are the parameter or
    // not in use.
    const int role = State.variable == ThetaDimension ? 0 : 3;
    if (RunAngleRangeDialog(dialog, range, State.itemType, role) == DLG_OK) {
        SetThetaListFromRange(range);
        ResolveBehaviorAnalysis(dialog);
    }
    Refresh(dialog, false);
}

// Moves the theta dimension in or out of the variable and parameter pair before the value list is
// rebuilt. Example for plies: going to a single value turns variable 3, parameter 5 into 5 and 0,
// and going back to a range turns that into 5 and 3.
void ChooseThetaMode(kvDialog* dialog, int multiple)
{
    State.thetaMode = multiple;
    SetThetaModeControls(dialog, multiple);
    if (multiple == 0) {
        if (State.variable == ThetaDimension) {
            State.variable = State.parameter;
            State.parameter = 0;
        } else if (State.parameter == ThetaDimension) {
            State.parameter = 0;
        }
    } else if (State.variable == 0) {
        State.variable = ThetaDimension;
    } else if (State.variable != ThetaDimension && State.parameter == 0) {
        State.parameter = ThetaDimension;
    }
    // The range is looked up with the adjusted codes. Resolving afterwards corrects them if the
    // new list has a different count than the mode suggests.
    SetThetaListFromRange(ApplicableRange());
    ResolveBehaviorAnalysis(dialog);
    Refresh(dialog, false);
}

} // namespace

void ResetBehaviorState()
{
    // The options held by both snapshots are freed before the assignment, which would otherwise
    // overwrite them. The assignment also forgets the remembered modes and dimensions.
    FreeAnalysisOptions(&State.lastRun.options);
    FreeAnalysisOptions(&State.current.options);
    State = BehaviorState{};
}

// Returns 1 only when the user confirmed at least one item. The dialog writes straight into the
// live selection, so a copy is kept to bring back the old items when an empty choice is confirmed.
int SelectSpecItemsDialog(int itemType, kvDialog* dialog)
{
    const bool plies = itemType == IT_PLY;
    Array* selection = EnsureSelectionList(plies ? &AnalysisSelection.plies : &AnalysisSelection.laminates);
    Array* copy = CopyArray(nullptr, selection);
    SelectRequest request;
    request.result = selection;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.helpTopic = HelpSelectObjects;
    // All laminate kinds are requested as IT_LAMINATE, and the filter narrows them to the kind of
    // this variant.
    request.itemType = plies ? IT_PLY : IT_LAMINATE;
    if (!plies) {
        OfferedLaminateType = VariantOf(itemType).laminateType;
        request.candidateFilter = OfferedLaminateFilter;
    }
    int accepted = 0;
    if (RunSelectDialog(dialog, "SELECTDLG", &request) == DLG_OK) {
        if (selection->count == 0) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_SELECT_SOMETHING));
            CopyArray(selection, copy);
        } else {
            accepted = 1;
        }
    }
    DeleteArray(&copy);
    return accepted;
}

int BehaviorSpecDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog, value);
        return 0;
    case ApplyMessage:
        Apply(dialog);
        return 0;
    case SelectId:
        if (SelectSpecItemsDialog(State.itemType, dialog) == 1) {
            FillItemList(dialog);
            ResolveBehaviorAnalysis(dialog);
        }
        Refresh(dialog, false);
        return 0;
    case RangeId:
        EditRange(dialog);
        return 0;
    case SwitchId:
        // The swapped pair survives resolving, because with two dimensions non-zero codes are left
        // alone.
        std::swap(State.variable, State.parameter);
        ResolveBehaviorAnalysis(dialog);
        Refresh(dialog, false);
        return 0;
    case SingleRadioId:
    case MultipleRadioId:
        ChooseThetaMode(dialog, code == MultipleRadioId);
        return 0;
    // The typed value is applied when the field loses focus, not at each keystroke.
    case ValueFieldId:
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, false);
        return 0;
    case MacroComboId:
        if (value == EV_COMBO_PICKED)
            State.macros.selected = DlgGetComboIndex(dialog, MacroComboId);
        return 0;
    case DLG_OK:
        // Refresh applies a value still being edited and sets applyResult. If that is non-zero
        // nothing runs, and the item selection dialog is opened through a posted click instead.
        Refresh(dialog, false);
        if (State.applyResult != 0)
            AppPostMessage(AnyWidget(dialog), SelectId, EV_CLICKED);
        else if (State.itemType == IT_PLY)
            RunPlyBehaviorSpec(dialog);
        else
            RunLamBehaviorSpec(dialog);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, State.itemType == IT_PLY ? HelpPly2d : HelpLam2d);
        return 0;
    case DLG_CANCEL:
        EndSpecDialog(dialog, code);
        return 0;
    // Closing the window also closes the open result windows, which Cancel does not do.
    case MSG_CLOSE:
        CloseOpenResultWindows();
        EndSpecDialog(dialog, code);
        return 0;
    default:
        return 0;
    }
}

// Entry point for the laminate kinds, so a ply class is mapped to the ordinary laminate. The
// selected items are collected before the dialog opens because Initialise fills its list from
// them. The dialog is modeless, so the return value 1 says nothing about its outcome.
int OpenLaminateBehaviorSpec(int, kvWidget*, int itemClass)
{
    const BehaviorVariant& variant = VariantOf(itemClass == IT_PLY ? IT_LAMINATE : itemClass);
    CollectSelectedItems(variant.itemType);
    AppOpenModelessDialog(variant.templateName, variant.title, BehaviorSpecDlgProc, variant.itemType);
    return 1;
}
