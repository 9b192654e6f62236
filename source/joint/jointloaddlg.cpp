// The joint load object dialogs: JOINTLOADDLG (name, support case of the
// model ends, comment) and its sub-dialog JOINTLOADSPECDLG (model lengths and
// end loads). Both edit an unlinked working copy; the object dialog commits
// it on OK.
#include "joint/layout_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cfloat>

namespace {

using jointlayout::DropWorkingCopy;
using jointlayout::KeepWorkingCopy;
using jointlayout::OpenWorkingCopy;
using jointlayout::SetDataMark;

// Edits a joint load in two nested dialogs, each on its own copy. The object dialog copies the
// stored load, and the length and load dialog copies that copy in turn; its OK makes the inner
// copy the current item, which the object dialog later commits. The support case set by the radio
// buttons must be stored before the inner dialog opens, because it decides which load fields are
// enabled there. Typed lengths are kept twice, as input values that drive the fields and as
// analysis values written on OK or before a unit change.
enum JointLoadControl : int {
    ID_NAME = 314,
    ID_KEYWORDS = 313,
    ID_BC1 = 771, // 772, 773 follow
    ID_LOAD_MARK = 777,
    ID_LENGTH_AND_LOAD = 776,
    ID_COMMENT_MARK = 332,
    ID_COMMENT = 327,
    ID_PICTURE = 941,
    ID_L_TOT = 778,
    ID_L_1 = 784,
    ID_L_2 = 788,
    ID_L_C = 792,
    ID_N_X = 796,
    ID_N_XY = 800,
    ID_Q_X = 804,
    ID_M_X = 807,
    ID_UNITS = 155,
};

constexpr int HELP_JOINTLOAD = 98;
constexpr int HELP_JOINTLOAD_SPEC = 71;

// The radio ids 771 to 773 have to stay consecutive and in this order, as the code computes the
// support case from the distance to ID_BC1: 0 is C-C, 1 is S-S and 2 is C-F.
const ControlTemplate JointLoadControls[] = {
    {CT_LABEL, 130, "DLG_TYPE", 8, 15, 35, 8, 0, "Joint load:"},
    {CT_EDIT, ID_NAME, "DLG_IDENTIFICATION", 49, 13, 116, 12, 0, nullptr},
    {CT_PUSHBUTTON, ID_KEYWORDS, "DLG_KEYWORDS", 172, 12, 56, 14, 0, "Keywords..."},
    {CT_GROUPBOX, -1, nullptr, 38, 43, 169, 65, 0, "End supports"},
    {CT_RADIOBUTTON, 771, "DLG_BC1", 53, 56, 126, 10, 0, "C-C - clamped"},
    {CT_RADIOBUTTON, 772, "DLG_BC2", 53, 70, 130, 10, 0, "S-S - simply supported"},
    {CT_RADIOBUTTON, 773, "DLG_BC3", 53, 85, 143, 10, 0, "C-F - clamped-free"},
    {CT_LABEL, ID_LOAD_MARK, "DLG_CJOINTLOAD", 17, 124, 10, 8, 0, ">>"},
    {CT_PUSHBUTTON, ID_LENGTH_AND_LOAD, "DLG_JOINTLOAD", 29, 121, 88, 14, 0, "Length and load..."},
    {CT_LABEL, ID_COMMENT_MARK, "DLG_CCOMMENT", 127, 124, 10, 8, 0, ">>"},
    {CT_PUSHBUTTON, ID_COMMENT, "DLG_COMMENT", 139, 121, 88, 14, 0, "Comment..."},
    {CT_GROUPBOX, -1, nullptr, 17, 148, 212, 46, 0, "Description"},
    {CT_LABEL, 100, "DLG_INFO1", 21, 159, 206, 8, 0, ""},
    {CT_LABEL, 101, "DLG_INFO2", 21, 169, 206, 8, 0, ""},
    {CT_LABEL, 102, "DLG_INFO3", 21, 178, 206, 8, 0, ""},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 92, 209, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 140, 209, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 188, 209, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The unit labels 756 to 763 are found through the Field tables below, so a changed id must be
// changed in both places. The "xx" texts are replaced when the fields are shown.
const ControlTemplate JointLoadSpecControls[] = {
    {CT_LABEL, -1, nullptr, 17, 16, 34, 8, 0, "Joint load:"},
    {CT_LABEL, ID_NAME, "DLG_IDENTIFICATION", 58, 16, 143, 8, 0, "(UNTILTED)"},
    {CT_LABEL, ID_PICTURE, "DLG_BMP", 7, 30, 268, 84, 0, ""},
    {CT_GROUPBOX, -1, nullptr, 37, 124, 96, 80, 0, "Length"},
    {CT_LABEL, 780, "DLG_L1", 43, 138, 18, 8, 0, "L_tot"},
    {CT_EDIT, ID_L_TOT, "DLG_EB_L1", 66, 137, 32, 12, 0, nullptr},
    {CT_LABEL, 756, "DLG_L1U", 103, 138, 26, 8, 0, "xx"},
    {CT_LABEL, 782, "DLG_L2", 43, 154, 15, 8, 0, "L_1"},
    {CT_EDIT, ID_L_1, "DLG_EB_L2", 66, 153, 32, 12, 0, nullptr},
    {CT_LABEL, 757, "DLG_L1U2", 103, 154, 26, 8, 0, "xx"},
    {CT_LABEL, 786, "DLG_L3", 43, 170, 15, 8, 0, "L_2"},
    {CT_EDIT, ID_L_2, "DLG_EB_L3", 66, 169, 32, 12, 0, nullptr},
    {CT_LABEL, 758, "DLG_L1U3", 103, 170, 26, 8, 0, "xx"},
    {CT_LABEL, 790, "DLG_L4", 43, 186, 15, 8, 0, "L_c"},
    {CT_EDIT, ID_L_C, "DLG_EB_L4", 66, 185, 32, 12, 0, nullptr},
    {CT_LABEL, 759, "DLG_L1U4", 103, 186, 26, 8, 0, "xx"},
    {CT_GROUPBOX, -1, nullptr, 147, 124, 96, 80, 0, "Load"},
    {CT_LABEL, 794, "DLG_Nx", 153, 138, 15, 8, 0, "N_x"},
    {CT_EDIT, ID_N_X, "DLG_EB_L5", 176, 137, 32, 12, 0, nullptr},
    {CT_LABEL, 760, "DLG_NxU", 214, 138, 26, 8, 0, "xx"},
    {CT_LABEL, 798, "DLG_Nxy", 153, 154, 18, 8, 0, "N_xy"},
    {CT_EDIT, ID_N_XY, "DLG_EB_L6", 176, 153, 32, 12, 0, nullptr},
    {CT_LABEL, 761, "DLG_NxyU", 214, 154, 26, 8, 0, "xx"},
    {CT_LABEL, 802, "DLG_Qx", 153, 170, 15, 8, 0, "Q_x"},
    {CT_EDIT, ID_Q_X, "DLG_EB_L7", 176, 169, 32, 12, 0, nullptr},
    {CT_LABEL, 762, "DLG_QxU", 214, 170, 26, 8, 0, "xx"},
    {CT_LABEL, 806, "DLG_Mx", 153, 186, 15, 8, 0, "M_x"},
    {CT_EDIT, ID_M_X, "DLG_EB_L8", 176, 185, 32, 12, 0, nullptr},
    {CT_LABEL, 763, "DLG_MxU", 214, 186, 26, 8, 0, "xx"},
    {CT_PUSHBUTTON, ID_UNITS, "DLG_UNITS", 27, 214, 40, 14, 0, "Units..."},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 118, 214, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 166, 214, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 214, 214, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The length fields with the input variable each one keeps, and the load
// fields with their variables and quantities.
struct Field {
    int id;
    int var;
    int quantity;
    int unitLabel;
};
// The variables here are the input lengths, which are updated whenever a field loses the focus.
// The order L_tot, L_1, L_2, L_c is relied on by index in the functions below.
constexpr Field LengthFields[4] = {{ID_L_TOT, VRJL_input_L_tot, QC_LENGTH, 756},
                                   {ID_L_1, VRJL_input_L_1, QC_LENGTH, 757},
                                   {ID_L_2, VRJL_input_L_2, QC_LENGTH, 758},
                                   {ID_L_C, VRJL_input_L_c, QC_LENGTH, 759}};
// Runs parallel to LengthFields: entry k receives the number typed in field k, so both tables must
// keep the same order.
constexpr int AnalysisLengths[4] = {VRJL_L_tot, VRJL_L_1, VRJL_L_2, VRJL_L_c};
constexpr Field LoadFields[4] = {{ID_N_X, VRJL_N_x_r, QC_FORCELAM, 760},
                                 {ID_N_XY, VRJL_N_xy_r, QC_FORCELAM, 761},
                                 {ID_Q_X, VRJL_Q_x_r, QC_FORCELAM, 762},
                                 {ID_M_X, VRJL_M_x_r, QC_MOMENTLAM, 763}};

// The joint load the object dialog edits (its stored item), and the copy the
// length and load dialog replaces.
Handle StoredLoad = nullptr;
// A slot of its own is needed because both dialogs are open at once. Sharing StoredLoad would lose
// the object dialog's original.
Handle SpecStoredLoad = nullptr;

// A field's number in SI; `empty` for an empty field, -DBL_MAX for a text
// that is no number.
double ReadTyped(kvDialog* dialog, int id, int quantity, double empty)
{
    const double value = jointlayout::ReadTypedField(dialog, id, quantity);
    // Only the empty marker is exchanged for the caller's default; unreadable text still comes
    // back as -DBL_MAX.
    return value == DBL_MAX ? empty : value;
}

// Without a current load this gives 0, the same as the clamped-clamped case.
int LoadType()
{
    Handle load = GetCurrentItem(IT_JOINTLOAD);
    return load != nullptr ? GetItemIntVar(load, VRJL_Type) : 0;
}

void SetLoadType(int type)
{
    if (Handle load = GetCurrentItem(IT_JOINTLOAD))
        SetItemIntVar(VRJL_Type, type, load);
}

// A type outside 0 to 2 leaves all three buttons unchecked.
void ShowJointLoadTypeRadios(kvDialog* dialog)
{
    const int type = LoadType();
    for (int k = 0; k < 3; ++k)
        AppSetCheck(dialog, ID_BC1 + k, type == k);
}

// With no button checked nothing is written, so a type outside 0 to 2 survives unchanged until the
// user picks a support case.
void StoreJointLoadTypeFromRadios(kvDialog* dialog)
{
    for (int k = 0; k < 3; ++k)
        if (DlgIsChecked(dialog, ID_BC1 + k))
            SetLoadType(k);
}

void ShowJointLoadDataMarks(kvDialog* dialog)
{
    Handle load = GetCurrentItem(IT_JOINTLOAD);
    if (load == nullptr) {
        SetDataMark(dialog, ID_LOAD_MARK, true);
        SetDataMark(dialog, ID_COMMENT_MARK, true);
        return;
    }
    // One defined number is enough to set the mark. A stored 0 counts as data too, since only
    // DBL_MAX means undefined. The four displacement variables are included although the dialogs
    // here have no fields for them.
    bool data = false;
    for (int var : {VRJL_L_tot, VRJL_L_1, VRJL_L_2, VRJL_L_c, VRJL_N_x_r, VRJL_N_xy_r, VRJL_Q_x_r, VRJL_M_x_r,
                    VRJL_u_r, VRJL_v_r, VRJL_w_r, VRJL_beta_r})
        data = data || GetItemDoubleVar(var, load) != DBL_MAX;
    SetDataMark(dialog, ID_LOAD_MARK, data);
    const char* comment = GetItemStringVar(VRJL_Comment, load);
    SetDataMark(dialog, ID_COMMENT_MARK, comment != nullptr && comment != NullText && *comment != '\0');
}

// The length fields from the input lengths, enabled so that at most two of
// them can be given and never L_c with L_1 or L_2.
void ShowJointLoadLengths(kvDialog* dialog)
{
    // Works from the input lengths in the item and not from the field texts, so an entry must be
    // stored before its effect on the other fields can show.
    Handle load = GetCurrentItem(IT_JOINTLOAD);
    bool given[4] = {};
    for (int k = 0; k < 4; ++k) {
        const double value = load != nullptr ? GetItemDoubleVar(LengthFields[k].var, load) : DBL_MAX;
        given[k] = value != DBL_MAX;
        if (value == DBL_MAX || value == -DBL_MAX)
            AppEdit_SetText("", AppGetControl(dialog, LengthFields[k].id));
        else
            DlgSetEditDouble(dialog, LengthFields[k].id, QC_LENGTH, value);
        // Every field is enabled first and the rules below only disable. A field locked by an
        // earlier entry is thus freed again once that entry has been cleared.
        DlgEnable(dialog, LengthFields[k].id, 1);
    }
    const bool total = given[0], first = given[1], second = given[2], centre = given[3];
    // With the total given, one more length completes the pair. For example L_tot and L_1 lock L_2
    // and L_c, whereas L_tot alone locks nothing and leaves the choice open.
    if (total) {
        if (centre) {
            DlgEnable(dialog, ID_L_1, 0);
            DlgEnable(dialog, ID_L_2, 0);
        }
        if (first) {
            DlgEnable(dialog, ID_L_2, 0);
            DlgEnable(dialog, ID_L_C, 0);
        }
        if (second) {
            DlgEnable(dialog, ID_L_1, 0);
            DlgEnable(dialog, ID_L_C, 0);
        }
    }
    // L_1 or L_2 alone already rules out L_c, while the total and the other part remain open.
    if (first || second)
        DlgEnable(dialog, ID_L_C, 0);
    // L_1 and L_2 together are a complete pair, so the total is locked; L_c was locked just above.
    if (first && second)
        DlgEnable(dialog, ID_L_TOT, 0);
    // L_c can be combined with the total only, so both parts are locked even before a total is
    // given.
    if (centre) {
        DlgEnable(dialog, ID_L_1, 0);
        DlgEnable(dialog, ID_L_2, 0);
    }
    const char* unit = GetUnitLabel(QC_LENGTH);
    for (const Field& f : LengthFields)
        DlgSetLabelText(dialog, f.unitLabel, unit != nullptr ? unit : "");
}

// The load fields, enabled as the support case admits them (N_xy always).
void ShowJointLoadForces(kvDialog* dialog)
{
    Handle load = GetCurrentItem(IT_JOINTLOAD);
    for (const Field& f : LoadFields) {
        const double value = load != nullptr ? GetItemDoubleVar(f.var, load) : DBL_MAX;
        // Unreadable entries kept as -DBL_MAX are shown like undefined ones.
        DlgSetEditDouble(dialog, f.id, static_cast<QuantityCode>(f.quantity), value == -DBL_MAX ? DBL_MAX : value);
        const char* unit = GetUnitLabel(f.quantity);
        DlgSetLabelText(dialog, f.unitLabel, unit != nullptr ? unit : "");
    }
    // Clamped-clamped (0) enables N_x only, simply supported (1) adds M_x, and clamped-free (2)
    // adds both M_x and Q_x.
    const int type = LoadType();
    DlgEnable(dialog, ID_N_X, type >= 0 && type <= 2);
    DlgEnable(dialog, ID_Q_X, type == 2);
    DlgEnable(dialog, ID_M_X, type == 1 || type == 2);
}

// The analysis lengths and the loads from the fields: an empty length is
// undefined, an empty load 0.
void StoreJointLoadSpec(kvDialog* dialog)
{
    Handle load = GetCurrentItem(IT_JOINTLOAD);
    if (load == nullptr)
        return;
    // This fills the analysis lengths and leaves the input lengths alone, as those were already
    // stored when the fields lost the focus.
    for (int k = 0; k < 4; ++k)
        SetItemDoubleVar(ReadTyped(dialog, LengthFields[k].id, QC_LENGTH, DBL_MAX), AnalysisLengths[k], load);
    // An empty load becomes 0.0 and is from then on a defined value, so it is shown as a number
    // when the fields are filled again.
    for (const Field& f : LoadFields)
        SetItemDoubleVar(ReadTyped(dialog, f.id, f.quantity, 0.0), f.var, load);
}

// Returns 1 when exactly two lengths and at least one non-zero load are given, and otherwise 0. It
// changes nothing in the item, so a refused OK leaves the copy as it was.
int CheckJointLoadSpec(kvDialog* dialog)
{
    double lengths[4];
    double loads[4];
    bool malformed = false;
    // All eight fields are read before any decision, so each unreadable one is reported in the
    // same pass instead of one per click on OK.
    for (int k = 0; k < 4; ++k) {
        lengths[k] = DlgGetEditDouble(dialog, LengthFields[k].id, QC_LENGTH, FieldReport::Report);
        malformed = malformed || lengths[k] == -DBL_MAX;
    }
    for (int k = 0; k < 4; ++k) {
        loads[k] = DlgGetEditDouble(dialog, LoadFields[k].id, static_cast<QuantityCode>(LoadFields[k].quantity),
                                    FieldReport::Report);
        malformed = malformed || loads[k] == -DBL_MAX;
    }
    // No further message is shown here, and stopping now keeps the marker -DBL_MAX out of the
    // comparisons below.
    if (malformed)
        return 0;
    int given = 0;
    // Each comparison adds 1 for a filled field. L_tot = 0.3 and L_1 = 0.1 count as 2 and pass,
    // while L_tot alone counts as 1 and is refused.
    for (double length : lengths)
        given += length != DBL_MAX;
    if (given != 2)
        return AppMessage(dialog, "%s", "Length must be specified"), 0;
    static const char* const Longer[4] = {nullptr, "L_1 must be less than L_tot", "L_2 must be less than L_tot",
                                          "L_c must be less than L_tot"};
    // Equal lengths are refused as well: L_1 = 0.3 with L_tot = 0.3 fails. For the pair L_1 and
    // L_2 the total is empty, so nothing is compared. Index 0 is the total itself, which is why
    // its text is null.
    for (int k : {3, 1, 2})
        if (lengths[k] != DBL_MAX && lengths[0] != DBL_MAX && lengths[k] >= lengths[0])
            return AppMessage(dialog, "%s", Longer[k]), 0;
    // The first non-zero load settles the check, and a typed 0 counts for as little as an empty
    // field.
    for (double load : loads)
        if (load != DBL_MAX && load != 0.0)
            return 1;
    return AppMessage(dialog, "%s", "Load must be specified"), 0;
}

// Opens the length and load dialog on top of the object dialog and marks the load as changed only
// when it ends with OK.
void OpenJointLoadSpecDlg(kvDialog* dialog)
{
    // The support case must be in the item first, because the inner dialog copies the item and
    // enables its load fields by the type found there.
    StoreJointLoadTypeFromRadios(dialog);
    const int type = LoadType();
    if (GetCurrentItem(IT_JOINTLOAD) != nullptr && (type < 0 || type > 2)) {
        AppMessage(dialog, "%s", "This joint load type has not been implemented yet.");
        return;
    }
    if (AppRunDialog(dialog, "JOINTLOADSPECDLG", HandleJointLoadSpecDlg, 0) == DLG_OK) {
        // After OK the current item is the inner dialog's copy, so the mark and the description
        // refer to the new data.
        MarkItemChanged(IT_JOINTLOAD);
        ShowDialogItemInfo(IT_JOINTLOAD, dialog);
    }
}

} // namespace

// The second name is the one OpenJointLoadSpecDlg passes to AppRunDialog, so the two must agree.
// The row of null pointers ends the list.
const DialogTemplate JointLoadTemplates[] = {
    {"JOINTLOADDLG", "Joint load and boundary condition specification", JointLoadControls, 0},
    {"JOINTLOADSPECDLG", "Model length and load specification", JointLoadSpecControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Handles the object dialog. Everything up to OK changes only the working copy, including what the
// comment, keyword and length dialogs write to the current load.
int HandleJointLoadDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        if (!OpenWorkingCopy(dialog, IT_JOINTLOAD, StoredLoad))
            return 0;
        InitIdentFields(dialog, IT_JOINTLOAD);
        ShowJointLoadTypeRadios(dialog);
        ShowJointLoadDataMarks(dialog);
        ShowDialogItemInfo(IT_JOINTLOAD, dialog);
        return 0;
    case DLG_OK:
        // Without a valid name nothing is committed and the dialog stays open.
        if (CheckObjectNameGiven(dialog)) {
            StoreObjectName(IT_JOINTLOAD, dialog);
            StoreJointLoadTypeFromRadios(dialog);
            // The current item is fetched at this moment and not remembered from the start, since
            // the inner dialog may have replaced the copy in between. Name and support case have
            // to be in it before it is committed.
            CommitEditedObject(dialog, StoredLoad, GetCurrentItem(IT_JOINTLOAD));
        }
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Frees whichever copy is current by now and makes the stored load current again.
        DropWorkingCopy(IT_JOINTLOAD, StoredLoad);
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_JOINTLOAD);
        return 0;
    case ID_KEYWORDS:
        if (RunIdentDlg(dialog, IT_JOINTLOAD) == DLG_OK) {
            InitIdentFields(dialog, IT_JOINTLOAD);
            ShowDialogItemInfo(IT_JOINTLOAD, dialog);
        }
        return 0;
    case ID_NAME:
        // Other notifications of the name field are ignored; the name is taken over once editing
        // has ended.
        if (value == EV_EDIT_FOCUS_OUT)
            StoreObjectName(IT_JOINTLOAD, dialog);
        return 0;
    case ID_COMMENT:
        if (AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_JOINTLOAD) == DLG_OK) {
            MarkItemChanged(IT_JOINTLOAD);
            ShowDialogItemInfo(IT_JOINTLOAD, dialog);
            ShowJointLoadDataMarks(dialog);
        }
        return 0;
    case ID_BC1:
    case ID_BC1 + 1:
    case ID_BC1 + 2:
        // The clicked support case, whether or not the radio was checked yet.
        SetLoadType(code - ID_BC1);
        ShowJointLoadTypeRadios(dialog);
        ShowDialogItemInfo(IT_JOINTLOAD, dialog);
        return 0;
    case ID_LENGTH_AND_LOAD:
        OpenJointLoadSpecDlg(dialog);
        // Refreshed after OK and Cancel alike, as the function called above does not return the
        // outcome.
        ShowJointLoadDataMarks(dialog);
        return 0;
    default:
        return 0;
    }
}

// Handles the length and load dialog. Its original is the object dialog's copy, so Cancel here
// gives up only the lengths and loads of this session and leaves the other edits in place.
int HandleJointLoadSpecDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        if (!OpenWorkingCopy(dialog, IT_JOINTLOAD, SpecStoredLoad))
            return 0;
        AppSetLabelBitmap(dialog, ID_PICTURE, "Jointload-CF.bmp");
        if (Handle load = GetCurrentItem(IT_JOINTLOAD)) {
            const char* name = GetItemStringVar(VRJL_Name, load);
            DlgSetLabelText(dialog, ID_NAME, name != nullptr && name != NullText ? name : "");
        }
        // Both functions read the new copy, so they may run only after OpenWorkingCopy has
        // succeeded.
        ShowJointLoadLengths(dialog);
        ShowJointLoadForces(dialog);
        return 0;
    case DLG_OK:
        // Checking comes before storing, so the copy that is kept holds a complete pair of lengths
        // and at least one non-zero load.
        if (CheckJointLoadSpec(dialog)) {
            StoreJointLoadSpec(dialog);
            // The object dialog's copy gives way to this one.
            KeepWorkingCopy(dialog, IT_JOINTLOAD, SpecStoredLoad);
        }
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        DropWorkingCopy(IT_JOINTLOAD, SpecStoredLoad);
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_JOINTLOAD_SPEC);
        return 0;
    case ID_UNITS:
        // The numbers are stored with the old units first, as the redisplay converts from the
        // item. This fills the analysis lengths and loads; the length fields come back from the
        // input lengths.
        StoreJointLoadSpec(dialog);
        if (AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, 0) == DLG_OK) {
            ShowJointLoadLengths(dialog);
            ShowJointLoadForces(dialog);
        }
        return 0;
    case ID_L_TOT:
    case ID_L_1:
    case ID_L_2:
    case ID_L_C:
        // Waiting for the loss of focus avoids rewriting the field and switching its neighbours
        // while the user is still typing.
        if (value != EV_EDIT_FOCUS_OUT)
            return 0;
        // Finds the row of the field that was left and stores its number as an input length. An
        // emptied field stores DBL_MAX, which unlocks the fields it had blocked.
        for (const Field& f : LengthFields)
            if (f.id == code)
                if (Handle load = GetCurrentItem(IT_JOINTLOAD))
                    SetItemDoubleVar(ReadTyped(dialog, code, QC_LENGTH, DBL_MAX), f.var, load);
        // Has to follow the store above, as the locks are worked out from the item.
        ShowJointLoadLengths(dialog);
        return 0;
    default:
        return 0;
    }
}
