// The bonded joint object dialog BONDEDJOINTDLG: the joint's name, its type
// (fixed once a lay-out value is given), the lay-out sub-dialog of the type
// and the comment, on an unlinked working copy committed at OK.
#include "joint/layout_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cfloat>

using namespace jointlayout;

namespace {

// The joint type radios have no names here; their numbers stand as literals in both
// BondedJointControls and JointTypes, and the two tables must agree.
enum BondedJointControl : int {
    ID_KEYWORDS = 313,
    ID_LAYOUT_MARK = 795,
    ID_LAYOUT = 793,
    ID_COMMENT_MARK = 332,
    ID_COMMENT = 327,
};

constexpr int HELP_JOINT = 70;

const ControlTemplate BondedJointControls[] = {
    {CT_LABEL, -1, nullptr, 10, 14, 47, 8, 0, "Bonded joint:"},
    {CT_EDIT, ID_NAME, "DLG_IDENTIFICATION", 61, 12, 112, 12, 0, nullptr},
    {CT_PUSHBUTTON, ID_KEYWORDS, "DLG_KEYWORDS", 179, 11, 56, 14, 0, "Keywords..."},
    {CT_GROUPBOX, -1, nullptr, 38, 43, 169, 98, 0, "Joint type"},
    {CT_RADIOBUTTON, 783, "DLG_SL", 53, 55, 126, 10, 0, "Single lap (SL)"},
    {CT_RADIOBUTTON, 785, "DLG_SS", 53, 67, 130, 10, 0, "Single strap (SS)"},
    {CT_RADIOBUTTON, 787, "DLG_DL", 53, 79, 143, 10, 0, "Double lap (DL)"},
    {CT_RADIOBUTTON, 789, "DLG_DS", 53, 91, 143, 10, 0, "Double strap (DS)"},
    {CT_RADIOBUTTON, 791, "DLG_SSC", 53, 103, 127, 10, 0, "Single scarf (SSC)"},
    {CT_RADIOBUTTON, 779, "DLG_DSC", 53, 115, 127, 10, 0, "Double scarf (DSC)"},
    {CT_RADIOBUTTON, 781, "DLG_BD", 53, 127, 127, 10, 0, "Bonded doubler (BD)"},
    {CT_LABEL, ID_LAYOUT_MARK, "DLG_CLAYOUT", 17, 153, 10, 8, 0, ">>"},
    {CT_PUSHBUTTON, ID_LAYOUT, "DLG_LAYOUT", 29, 151, 88, 14, 0, "Lay-out..."},
    {CT_LABEL, ID_COMMENT_MARK, "DLG_CCOMMENT", 127, 153, 10, 8, 0, ">>"},
    {CT_PUSHBUTTON, ID_COMMENT, "DLG_COMMENT", 139, 151, 88, 14, 0, "Comment..."},
    {CT_GROUPBOX, -1, nullptr, 17, 178, 212, 46, 0, "Description"},
    {CT_LABEL, 100, "DLG_INFO1", 21, 189, 206, 8, 0, ""},
    {CT_LABEL, 101, "DLG_INFO2", 21, 198, 206, 8, 0, ""},
    {CT_LABEL, 102, "DLG_INFO3", 21, 208, 206, 8, 0, ""},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 92, 238, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 140, 238, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 188, 238, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The type radios in VRJ_Type order, with the lay-out each type opens.
struct JointTypeRow {
    int radio;
    const char* layoutTemplate;
    DialogProc layoutProc;
};
// The index into this table is the value stored in VRJ_Type, so reordering rows would change the
// meaning of joints already stored. The radio numbers don't follow that order: type 5 uses radio
// 779 and type 6 uses 781, so a type can't be computed from its control number.
const JointTypeRow JointTypes[7] = {
    {783, "JOINTSLLAYOUTDLG", HandleJointLayoutDlg},       {785, "JOINTSSLAYOUTDLG", HandleJointLayoutDlg},
    {787, "JOINTDLLAYOUTDLG", HandleJointLayoutDlg},       {789, "JOINTDSLAYOUTDLG", HandleJointLayoutDlg},
    {791, "JOINTSSCLAYOUTDLG", HandleSingleScarfLayoutDlg}, {779, "JOINTDSCLAYOUTDLG", HandleDoubleScarfLayoutDlg},
    {781, "JOINTBDLAYOUTDLG", HandleJointLayoutDlg},
};

// The joint that was current when the dialog opened; the dialog edits a copy.
Handle StoredJoint = nullptr;

// Returns 0 when there is no current joint, which is also the index of the single lap row.
int JointType()
{
    Handle joint = CurrentJoint();
    return joint != nullptr ? GetItemIntVar(joint, VRJ_Type) : 0;
}

void ShowJointTypeRadios(kvDialog* dialog)
{
    const int type = JointType();
    // Once a lay-out value exists, only the radio of the stored type stays enabled. Without a
    // joint, IsJointLayoutSpecified returns 1 and the type reads as 0, so just the first radio is
    // checked and enabled.
    const bool specified = IsJointLayoutSpecified() != 0;
    for (int k = 0; k < 7; ++k) {
        AppSetCheck(dialog, JointTypes[k].radio, type == k);
        DlgEnable(dialog, JointTypes[k].radio, type == k || !specified);
    }
}

void StoreJointTypeFromRadios(kvDialog* dialog)
{
    Handle joint = CurrentJoint();
    // The null test sits in the loop condition, so without a joint nothing is written. If no radio
    // is checked, the stored type keeps its value.
    for (int k = 0; joint != nullptr && k < 7; ++k)
        if (DlgIsChecked(dialog, JointTypes[k].radio))
            SetItemIntVar(VRJ_Type, k, joint);
}

void ShowJointDataMarks(kvDialog* dialog)
{
    SetDataMark(dialog, ID_LAYOUT_MARK, IsJointLayoutSpecified() != 0);
    // The null test has to come first, since JointText is asked for the comment only when a joint
    // is current. Without one, both marks are set.
    SetDataMark(dialog, ID_COMMENT_MARK, CurrentJoint() == nullptr || !JointText(VRJ_Comment).empty());
}

void OpenJointLayoutDlg(kvDialog* dialog)
{
    // The radios are stored first because the lay-out is picked from the stored type, not from the
    // screen. With radio 787 checked, k = 2 is stored and JOINTDLLAYOUTDLG opens. The stored type
    // stays in the working copy even if the lay-out dialog is then cancelled.
    StoreJointTypeFromRadios(dialog);
    const int type = JointType();
    // Guards the index into the seven rows; a stored type outside 0 to 6 can get this far when no
    // radio is checked.
    if (type < 0 || type > 6) {
        AppMessage(dialog, "%s", "This lay-out type has not been implemented yet.");
        return;
    }
    const JointTypeRow& row = JointTypes[type];
    if (AppRunDialog(dialog, row.layoutTemplate, row.layoutProc, 0) != DLG_OK)
        return;
    MarkItemChanged(IT_JOINT);
    AppEdit_SetText(JointText(VRJ_Name).c_str(), AppGetControl(dialog, ID_NAME));
    ShowDialogItemInfo(IT_JOINT, dialog);
}

} // namespace

const DialogTemplate BondedJointTemplates[] = {
    {"BONDEDJOINTDLG", "Bonded joint specification", BondedJointControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

int IsJointLayoutSpecified()
{
    // Without a joint the answer is 1, which locks the type radios instead of inviting a choice
    // that couldn't be stored.
    Handle joint = CurrentJoint();
    if (joint == nullptr)
        return 1;
    // DBL_MAX marks a value not given. A single given value is enough for 1, so this tells whether
    // the lay-out has been started, not whether it is complete.
    for (int var : {VRJ_Adh1Ta, VRJ_Adh2Ta, VRJ_Length, VRJ_t1, VRJ_t2, VRJ_t_2t, VRJ_t_2b})
        if (GetItemDoubleVar(var, joint) != DBL_MAX)
            return 1;
    return 0;
}

int HandleBondedJointDlg(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // StoredJoint is handed over here and used again by the commit and the drop, so it must
        // keep its value while the dialog is open. If no working copy can be opened, the fields
        // are left unfilled.
        if (!OpenWorkingCopy(dialog, IT_JOINT, StoredJoint))
            return 0;
        InitIdentFields(dialog, IT_JOINT);
        ShowJointTypeRadios(dialog);
        ShowJointDataMarks(dialog);
        ShowDialogItemInfo(IT_JOINT, dialog);
        return 0;
    case DLG_OK:
        if (CheckObjectNameGiven(dialog) == 0)
            return 0;
        // Both checks come before the name and type are stored, so an OK refused here returns
        // without either store call.
        if (IsJointLayoutSpecified() == 0) {
            AppMessage(dialog, "%s", "Lay-out must be specified");
            return 0;
        }
        StoreObjectName(IT_JOINT, dialog);
        StoreJointTypeFromRadios(dialog);
        // The handle is cleared only after a successful commit. After a failed one it is kept, so
        // a later OK or Cancel still has the joint to work with.
        if (CommitEditedObject(dialog, StoredJoint, CurrentJoint()))
            StoredJoint = nullptr;
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
        DropWorkingCopy(IT_JOINT, StoredJoint);
        // Closing the window and pressing Cancel share this path, but the end code passed on is
        // the message that arrived, so the two remain distinguishable.
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_JOINT);
        return 0;
    case ID_KEYWORDS:
        if (RunIdentDlg(dialog, IT_JOINT) == DLG_OK) {
            InitIdentFields(dialog, IT_JOINT);
            ShowDialogItemInfo(IT_JOINT, dialog);
        }
        return 0;
    case ID_NAME:
        // The name goes into the working copy when the field loses focus; other edit events are
        // ignored.
        if (value == EV_EDIT_FOCUS_OUT)
            StoreObjectName(IT_JOINT, dialog);
        return 0;
    case ID_COMMENT:
        if (AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_JOINT) == DLG_OK) {
            MarkItemChanged(IT_JOINT);
            ShowDialogItemInfo(IT_JOINT, dialog);
            ShowJointDataMarks(dialog);
        }
        return 0;
    case ID_LAYOUT:
        OpenJointLayoutDlg(dialog);
        // The marks and radios are refreshed whatever the lay-out dialog returned. After the first
        // value is given, this is the step that disables the other type radios.
        ShowJointDataMarks(dialog);
        ShowJointTypeRadios(dialog);
        return 0;
    default:
        return 0;
    }
}
