// The laminate load editor LOADDLG with its thermal and moisture dialog
// THERMALLOADDLG and the statistical distributions LAMLOADSTATDLG. The
// external components are edited in VARIABLE1DLG (loadcomponents.cpp).
#include "editors/editors_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"
#include "laminate/laminate.h"

#include <cassert>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <ctime>

// Edits one loading through a main dialog and child dialogs that share the current loading as
// their data. LoadDlgProc opens a working copy, which becomes the current loading, and InitLoadDlg
// gives it a constant and a variable part. The thermal and statistics dialogs write into those
// parts on OK, after which the main dialog refreshes its marks; CommitLoading then hands the copy
// over for the stored loading. Throughout, DBL_MAX stands for an empty field or undefined value
// and -DBL_MAX for a field that could not be read. Editor and Thermal are single file-level
// states, set up again at each MSG_INIT.
Handle LoadPartOf(Handle loading, int which, bool create)
{
    if (loading == nullptr)
        return nullptr;
    Handle part = FindChildItemByIntVar(loading, VRD_Part, IT_LOADPART, which);
    if (part != nullptr || !create)
        return part;
    // CreateStoreItem receives only the item type and no parent, so a part may be created only
    // while the given loading is the current one. Callers that pass create as true must keep to
    // this.
    assert(loading == GetCurrentItem(IT_LOADING));
    part = CreateStoreItem(IT_LOADPART);
    if (part != nullptr) {
        // The part is tagged first, because VRD_Part is what the search above matches on. Without
        // it the next call would not find this part and would create another.
        SetItemIntVar(VRD_Part, which, part);
        ResetLoadPartComponents(part);
    }
    return part;
}

// ---- LOADDLG ----

namespace {

// These numbers must agree with the ids in the LOADDLG template. Each button has a mark label
// beside it that shows whether data of its kind exists.
enum LoadDlgControl : int {
    ExternalButton = 284, ThermalButton = 286, MoistureButton = 123,
    StatisticsButton = 1227, CommentButton = 327, ExternalMark = 283, ThermalMark = 285, MoistureMark = 122,
    StatisticsMark = 1228, CommentMark = 332,
};

enum LoadHelpTopic : int {
    HELPID_LOADSPEC = 145, HELPID_MOISTURELOAD = 148, HELPID_THERMALLOAD = 157, HELPID_LOADPROBAB = 209,
};

// The type buttons and the load type each sets.
struct LoadTypeButtonRow {
    int button;
    int type;
};
// The loops over this table count to a literal 4, so adding a type button means changing them as
// well.
const LoadTypeButtonRow LoadTypeButton[] = {
    {278, LOAD_FORCEM}, {279, LOAD_NORMALIZED}, {280, LOAD_FORCE0}, {281, LOAD_STRAINS}};

// Gives -1 for a type without a button, which ShowLoadTypeButtons turns into no button checked.
int FindLoadTypeRow(int type)
{
    for (int row = 0; row < 4; ++row)
        if (LoadTypeButton[row].type == type)
            return row;
    return -1;
}

// Also serves LoadDlgProc as the test for whether a control code is a type button at all; -1 means
// it is not.
int FindLoadTypeButtonRow(int button)
{
    for (int row = 0; row < 4; ++row)
        if (LoadTypeButton[row].button == button)
            return row;
    return -1;
}

// The stored loading the open editor edits (its working copy is the current
// loading).
EditorCopy Editor;

Handle CurrentLoading()
{
    return GetCurrentItem(IT_LOADING);
}

// Without a current loading the result is 0.
int CurrentLoadType()
{
    Handle loading = CurrentLoading();
    return loading != nullptr ? GetItemIntVar(loading, VRD_Type) : 0;
}

// Checks the button of the loading's type and unchecks the others.
void ShowLoadTypeButtons(kvDialog* dialog)
{
    const int current = FindLoadTypeRow(CurrentLoadType());
    for (int row = 0; row < 4; ++row) {
        // When current is -1 no row equals it, so all four buttons end up unchecked. Buttons
        // already in the right state are left alone.
        const int checked = row == current ? 1 : 0;
        if (DlgIsChecked(dialog, LoadTypeButton[row].button) != checked)
            AppSetCheck(dialog, LoadTypeButton[row].button, checked);
    }
}

// Each load mark looks at both parts, so a load in either one sets it. The predicates read the
// current loading, hence the working copy with its uncommitted changes.
void UpdateLoadDlgMarkers(kvDialog* dialog)
{
    SetDataMark(dialog, ExternalMark, HasConstExternalLoad() || HasVarExternalLoad());
    SetDataMark(dialog, ThermalMark, HasVarThermalLoad() || HasConstThermalLoad());
    SetDataMark(dialog, MoistureMark, HasConstMoistureLoad() || HasVarMoistureLoad());
    SetDataMark(dialog, StatisticsMark, HasLoadDistribution() != 0);
    SetDataMark(dialog, CommentMark, CurrentText(VRD_Comment)[0] != '\0');
}

void RefreshLoadDlg(kvDialog* dialog)
{
    ShowDialogItemInfo(IT_LOADING, dialog);
    UpdateLoadDlgMarkers(dialog);
}

void InitLoadDlg(kvDialog* dialog)
{
    Handle loading = CurrentLoading();
    // Both parts are created up front if absent, so later lookups that pass create as false, such
    // as those in ConfirmLoadTypeChange, find them.
    Handle constant = LoadPartOf(loading, LOAD_PART_CONSTANT, true);
    LoadPartOf(loading, LOAD_PART_VARIABLE, true);
    // Leaves the constant part as the current load part, whichever of the two had to be created.
    SetCurrentItem(constant);
    InitIdentFields(dialog, IT_LOADING);
    ShowLoadTypeButtons(dialog);
    UpdateLoadDlgMarkers(dialog);
    AppSetWaitCursor();
    ClearItemInfoLabels(IT_LOADING, dialog);
    ShowDialogItemInfo(IT_LOADING, dialog);
    AppRestoreCursor();
}

// Whether the loading may take the type of the button's row: at once for its
// own type or without external components; else after the question, which,
// confirmed, resets the components of both parts.
bool ConfirmLoadTypeChange(kvDialog* dialog, int row)
{
    if (LoadTypeButton[row].type == CurrentLoadType())
        return true;
    // With no external components there is nothing to lose, so the question is skipped. Thermal
    // and moisture values do not count here, since a type change leaves them as they are.
    if (!HasConstExternalLoad() && !HasVarExternalLoad())
        return true;
    if (AppQuestion(dialog, 2, 0, "%s", GetTxiText(TXI_GEN_NOLOADCHANGE)) == ANSWER_CANCEL)
        return false;
    // Zeroed because the same stored numbers would mean something else under the new type: a force
    // entered as f1 would otherwise be read as a stress or a strain.
    ResetLoadPartComponents(LoadPartOf(CurrentLoading(), LOAD_PART_VARIABLE, false));
    ResetLoadPartComponents(LoadPartOf(CurrentLoading(), LOAD_PART_CONSTANT, false));
    return true;
}

// The button must have a row in LoadTypeButton, since the row indexes the table unchecked.
// LoadDlgProc tests this before calling.
void ChangeLoadType(kvDialog* dialog, int button)
{
    const int row = FindLoadTypeButtonRow(button);
    if (!ConfirmLoadTypeChange(dialog, row)) {
        // The click may already have moved the check mark, so after a refusal the buttons are set
        // back to the type still stored.
        ShowLoadTypeButtons(dialog);
        return;
    }
    Handle loading = CurrentLoading();
    SetItemIntVar(VRD_Type, LoadTypeButton[row].type, loading);
    SetItemTimeVar(VRD_Time, loading, static_cast<int64_t>(std::time(nullptr)));
    ShowLoadTypeButtons(dialog);
    RefreshLoadDlg(dialog);
}

// 1 when the first design specification of the case lists the loading's name.
bool FirstDesignSpecUsesLoading(const char* name)
{
    // The count is tested first, so that no item is selected in a case without design
    // specifications.
    if (GetItemCount(IT_DESSPEC) == 0)
        return false;
    Handle spec = SetNthItem(IT_DESSPEC, 0);
    if (spec == nullptr)
        return false;
    for (int i = 0; i < GetItemTblCount(VRDS_Loadings, spec); ++i) {
        const char* entry = GetItemStrTblVar(VRDS_Loadings, spec, i);
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return true;
    }
    return false;
}

// Checks first, then stores the name, then commits; a failed check leaves the dialog open with the
// working copy unchanged.
void CommitLoading(kvDialog* dialog)
{
    if (!CheckObjectNameGiven(dialog))
        return;
    // A constant load alone is not enough. For external loads a component must be non-zero, while
    // for temperature and moisture a defined value suffices: a variable T_t of 0 passes, a
    // variable f1 of 0 does not.
    if (!HasVarExternalLoad() && !HasVarThermalLoad() && !HasVarMoistureLoad()) {
        AppMessage(dialog, "Variable load must be specified");
        return;
    }
    StoreObjectName(IT_LOADING, dialog);
    // Looked up after StoreObjectName, because it compares the name held by the current loading.
    const bool inDesignSpec = FirstDesignSpecUsesLoading(CurrentText(VRD_Name));
    // The design specification is marked once the loading is in the case, so
    // that a refused commit leaves it as it was.
    if (CommitEditedObject(dialog, Editor.stored, CurrentLoading()) && inDesignSpec)
        MarkItemChanged(IT_DESSPEC);
}

} // namespace

int LoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // Clears what an earlier run of the editor left behind before a new copy is opened.
        Editor = {};
        if (Editor.Open(dialog, IT_LOADING))
            InitLoadDlg(dialog);
        break;
    case DLG_OK:
        CommitLoading(dialog);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        Editor.Close(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_LOADSPEC);
        break;
    case ExternalButton:
        // The 0 passed here is no load part, which makes LoadComponentDlgProc edit the variable
        // part on a nested copy of this loading.
        if (value == EV_CLICKED && AppRunDialog(dialog, "VARIABLE1DLG", LoadComponentDlgProc, 0) == DLG_OK)
            RefreshLoadDlg(dialog);
        break;
    case ThermalButton:
    case MoistureButton:
        // Both buttons run the same dialog. The button's own code travels as the start value and
        // tells InitThermalLoadDlg which kind to edit.
        if (value == EV_CLICKED && AppRunDialog(dialog, "THERMALLOADDLG", ThermalLoadDlgProc, code) == DLG_OK)
            RefreshLoadDlg(dialog);
        break;
    case StatisticsButton:
        if (value == EV_CLICKED && AppRunDialog(dialog, "LAMLOADSTATDLG", LoadStatisticsDlgProc, 0) == DLG_OK)
            RefreshLoadDlg(dialog);
        break;
    case CommentButton:
        if (value == EV_CLICKED) {
            AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_LOADING);
            // Refreshes whatever the end code was, unlike the other child dialogs.
            RefreshLoadDlg(dialog);
        }
        break;
    default:
        if (HandleIdentControls(dialog, IT_LOADING, code, value))
            break;
        // Reached only when HandleIdentControls did not take the code. The row test keeps
        // unrelated controls out of ChangeLoadType.
        if (value == EV_CLICKED && FindLoadTypeButtonRow(code) >= 0)
            ChangeLoadType(dialog, code);
        break;
    }
    return 0;
}

// ---- THERMALLOADDLG ----

namespace {

enum ThermalControl : int {
    LoadNameLabel = 314, TopLabel = 180, TopField = 181, BottomLabel = 183, BottomField = 184,
    ConstantCheck = 198, VariableRadio = 341, ConstantRadio = 342,
};

// The kind the open dialog edits and the part its values go to.
struct ThermalKind {
    int button;
    const char* title;
    const char* topCaption;
    const char* bottomCaption;
    int topVar, bottomVar;
    QuantityCode quantity;
    int helpTopic;
};
// InitThermalLoadDlg picks the entries by index, so thermal must stay first and moisture second.
// Each caption must hold exactly one %s, for the unit.
const ThermalKind ThermalKinds[] = {
    {ThermalButton, "Thermal loads", "T_t (%s)", "T_b (%s)", VRD_tt, VRD_tb, QC_TEMPERATURE, HELPID_THERMALLOAD},
    {MoistureButton, "Moisture loads", "m_t (%s)", "m_b (%s)", VRD_mt, VRD_mb, QC_MOISTURE, HELPID_MOISTURELOAD},
};

// The kind starts at the thermal entry, so the pointer is never null.
struct ThermalState {
    const ThermalKind* kind = &ThermalKinds[0];
    int variable = 0; // 1: the values go to the variable part
};
ThermalState Thermal;

// Puts the unit label of the kind's quantity into the caption; text beyond 63 characters is cut
// off.
void SetCaption(kvDialog* dialog, int id, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, GetUnitLabel(Thermal.kind->quantity));
    DlgSetLabelText(dialog, id, text);
}

void EnableBottom(kvDialog* dialog, bool enable)
{
    DlgEnable(dialog, BottomField, enable);
    DlgEnable(dialog, BottomLabel, enable);
}

void InitThermalLoadDlg(kvDialog* dialog, intptr_t value)
{
    Thermal.kind = value == MoistureButton ? &ThermalKinds[1] : &ThermalKinds[0];
    const ThermalKind& kind = *Thermal.kind;
    AppSetWindowTitle(dialog, kind.title);
    SetCaption(dialog, TopLabel, kind.topCaption);
    SetCaption(dialog, BottomLabel, kind.bottomCaption);
    DlgSetLabelText(dialog, LoadNameLabel, CurrentText(VRD_Name));
    Handle variable = LoadPartOf(CurrentLoading(), LOAD_PART_VARIABLE, false);
    Handle source = nullptr;
    // The variable part wins if its top value is defined. Testing the top alone is enough for
    // values stored by this dialog, because StoreThermalLoad writes both values or neither.
    if (variable != nullptr && GetItemDoubleVar(kind.topVar, variable) != DBL_MAX) {
        source = variable;
        Thermal.variable = 1;
    } else {
        source = LoadPartOf(CurrentLoading(), LOAD_PART_CONSTANT, false);
        Thermal.variable = 0;
    }
    const double top = source != nullptr ? GetItemDoubleVar(kind.topVar, source) : DBL_MAX;
    const double bottom = source != nullptr ? GetItemDoubleVar(kind.bottomVar, source) : DBL_MAX;
    DlgSetEditDouble(dialog, TopField, kind.quantity, top);
    // Equal defined values are shown as constant through the thickness: 20 and 20 give a top of
    // 20, an empty disabled bottom field and a checked box. 20 and -30 fill both fields. Two
    // undefined values are also equal, but leave the box unchecked and both fields open for input.
    if (bottom != top || top == DBL_MAX) {
        DlgSetEditDouble(dialog, BottomField, kind.quantity, bottom);
        AppSetCheck(dialog, ConstantCheck, 0);
    } else {
        DlgSetEditDouble(dialog, BottomField, kind.quantity, DBL_MAX);
        EnableBottom(dialog, false);
        AppSetCheck(dialog, ConstantCheck, 1);
    }
    AppSetCheck(dialog, ConstantRadio, Thermal.variable == 0);
    AppSetCheck(dialog, VariableRadio, Thermal.variable == 1);
}

// Reads the two values and writes them into the chosen part; false, writing
// nothing, after a field's message or when only one value is given.
bool StoreThermalLoad(kvDialog* dialog)
{
    const ThermalKind& kind = *Thermal.kind;
    const double top = DlgGetEditDouble(dialog, TopField, kind.quantity, FieldReport::Report);
    if (top == -DBL_MAX)
        return false;
    // With the box checked the bottom field is not read and takes the top value, so the part still
    // stores two equal numbers.
    double bottom = top;
    if (!DlgIsChecked(dialog, ConstantCheck)) {
        bottom = DlgGetEditDouble(dialog, BottomField, kind.quantity, FieldReport::Report);
        if (bottom == -DBL_MAX)
            return false;
    }
    // Both empty is allowed and removes the load, since DBL_MAX is then stored for both. Only a
    // single missing value is refused, with the focus put on the empty field.
    if ((top == DBL_MAX) != (bottom == DBL_MAX)) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
        DlgSetFocus(dialog, top != DBL_MAX ? BottomField : TopField);
        return false;
    }
    Handle loading = CurrentLoading();
    const int target = Thermal.variable ? LOAD_PART_VARIABLE : LOAD_PART_CONSTANT;
    const int other = Thermal.variable ? LOAD_PART_CONSTANT : LOAD_PART_VARIABLE;
    Handle part = LoadPartOf(loading, target, true);
    SetItemDoubleVar(top, kind.topVar, part);
    SetItemDoubleVar(bottom, kind.bottomVar, part);
    // The values live in one part only. Switching from constant to variable therefore clears the
    // constant part's pair; otherwise the load would be present in both.
    if (Handle otherPart = LoadPartOf(loading, other, false)) {
        SetItemDoubleVar(DBL_MAX, kind.topVar, otherPart);
        SetItemDoubleVar(DBL_MAX, kind.bottomVar, otherPart);
    }
    return true;
}

} // namespace

int ThermalLoadDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitThermalLoadDlg(dialog, value);
        break;
    case ConstantCheck:
        if (value != EV_CLICKED)
            break;
        // Blanks the bottom field so that no old value shows while it is disabled. After
        // unchecking, the bottom value must be typed again.
        if (DlgIsChecked(dialog, ConstantCheck))
            AppEdit_SetText(" ", AppGetControl(dialog, BottomField));
        EnableBottom(dialog, !DlgIsChecked(dialog, ConstantCheck));
        break;
    case VariableRadio:
        // The radio buttons only note the target part; values move between the parts when OK
        // stores them.
        Thermal.variable = 1;
        break;
    case ConstantRadio:
        Thermal.variable = 0;
        break;
    case DLG_OK:
        // The dialog stays open when storing fails. Cancel needs no undo, because nothing is
        // written before this point.
        if (StoreThermalLoad(dialog))
            AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, Thermal.kind->helpTopic);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        break;
    default:
        break;
    }
    return 0;
}

// ---- LAMLOADSTATDLG ----

namespace {

// The controls of one part's distribution.
struct StatisticsRow {
    int part;
    int combo;
    int field;
};
// ReadLoadStatistics indexes this table with a fixed count of 2, in step with its local arrays.
const StatisticsRow StatisticsRows[] = {
    {LOAD_PART_CONSTANT, 402, 1231},
    {LOAD_PART_VARIABLE, 1298, 1300},
};

// The position in this list is the number stored in VRD_Distribution, so 3 is Weibull. Reordering
// the names would change the meaning of stored loadings.
const char* const DistributionNames[] = {"None", "Normal", "Log-normal", "Weibull", "EVD"};

// A coefficient can be entered only when a distribution other than "None", index 0, is chosen.
void EnableCoeffOfVarFields(kvDialog* dialog)
{
    for (const StatisticsRow& row : StatisticsRows)
        DlgEnable(dialog, row.field, DlgGetComboIndex(dialog, row.combo) != 0);
}

void InitLoadStatisticsDlg(kvDialog* dialog)
{
    for (const StatisticsRow& row : StatisticsRows) {
        Handle part = LoadPartOf(CurrentLoading(), row.part, false);
        kvWidget* combo = AppGetControl(dialog, row.combo);
        for (const char* name : DistributionNames)
            AppCombo_Insert(name, combo, -1);
        if (part == nullptr)
            continue;
        // A part that carries no load of any kind gets a disabled combo box, so no distribution
        // can be picked for it.
        if (!PartHasExternalLoad(part) && !PartHasThermalLoad(part) && !PartHasMoistureLoad(part)) {
            DlgEnable(dialog, row.combo, 0);
            DlgEnable(dialog, row.field, 0);
        }
        AppCombo_SetIndex(combo, GetItemIntVar(part, VRD_Distribution));
        DlgSetEditDouble(dialog, row.field, QC_PLAIN, GetItemDoubleVar(VRD_CoeffOfVar, part));
    }
    // Must come after the indexes are set, because it reads them back from the combo boxes.
    EnableCoeffOfVarFields(dialog);
}

// Reads both rows and stores them; false, storing nothing, after a message.
bool ReadLoadStatistics(kvDialog* dialog)
{
    int index[2];
    double coefficient[2];
    for (int r = 0; r < 2; ++r) {
        const StatisticsRow& row = StatisticsRows[r];
        index[r] = DlgGetComboIndex(dialog, row.combo);
        coefficient[r] = DlgGetEditDouble(dialog, row.field, QC_PLAIN, FieldReport::Report);
        if (coefficient[r] == -DBL_MAX)
            return false;
        // The coefficient is a fraction, not a percentage: 0.1 and 1 are accepted, 0 and 10 are
        // refused. An empty field passes here and is judged in the next loop.
        if (coefficient[r] != DBL_MAX && (coefficient[r] <= 0 || coefficient[r] > 1)) {
            AppMessage(dialog, "Coefficient of variation must be > 0 and <= 1");
            DlgSetFocus(dialog, row.field);
            return false;
        }
    }
    // An empty coefficient is an error only together with a chosen distribution; with "None" it is
    // stored as undefined.
    for (int r = 0; r < 2; ++r)
        if (index[r] != 0 && coefficient[r] == DBL_MAX) {
            AppMessage(dialog, "Value must be given");
            DlgSetFocus(dialog, StatisticsRows[r].field);
            return false;
        }
    // Storing waits until both rows have passed, so an error in the variable row does not leave
    // the constant row half updated.
    for (int r = 0; r < 2; ++r)
        if (Handle part = LoadPartOf(CurrentLoading(), StatisticsRows[r].part, true)) {
            SetItemIntVar(VRD_Distribution, index[r], part);
            SetItemDoubleVar(coefficient[r], VRD_CoeffOfVar, part);
        }
    return true;
}

} // namespace

int LoadStatisticsDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        InitLoadStatisticsDlg(dialog);
        break;
    // The two codes are the combo boxes of StatisticsRows and must follow any change of ids there.
    case 402:
    case 1298:
        if (value == EV_COMBO_PICKED)
            EnableCoeffOfVarFields(dialog);
        break;
    case DLG_OK:
        if (ReadLoadStatistics(dialog))
            AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_LOADPROBAB);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        break;
    default:
        break;
    }
    return 0;
}
