// The laminate editor LAMINATEDIALOG and its reference environment page
// REFENVDLG. The editor holds the name; the lay-up, the reference
// environment, the interlaminar data, the comment, the keywords and the
// extension variables are edited in the dialogs its buttons open.
#include "editors/editors_internal.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cfloat>

// ---- LAMINATEDIALOG ----

namespace {

// Runs the laminate editor and its reference environment page on a working copy, which is the
// current laminate while the editor is open. Buttons open further dialogs that act on that current
// laminate, and the editor then refreshes its marks and drops results the edit has outdated. OK
// commits the copy over the stored laminate once a name is given and there is at least one layer.
// The ply that was current at opening is remembered in shared state and restored after a commit or
// cancel.
enum LaminateDlgControl : int {
    LayupButton = 117, RefEnvButton = 400, ShearsButton = 1122,
    CommentButton = 327, ExtVarButton = 1461, LayupMark = 116, RefEnvMark = 401, ShearsMark = 1123,
    CommentMark = 332, ExtVarMark = 1462,
};

enum LaminateHelpTopic : int { HELPID_LAMINATE = 146, HELPID_LAMREFENV = 151 };

// The open editor: the stored laminate and its working copy, and the ply that
// was current when it opened.
EditorCopy Editor;
Handle RememberedPly = nullptr;

// Asked for anew at each use instead of being kept in a variable, because the extension variable
// dialog may replace the item and leave an old handle stale.
Handle WorkingCopy()
{
    return GetCurrentItem(IT_LAMINATE);
}

// Only the shear strength counts: one interface with a value other than DBL_MAX is enough, while
// toughness values alone give false.
bool HasInterlaminarShearStrength(Handle laminate)
{
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next)
        if (child->type == IT_PLYINTERFACE && GetItemDoubleVar(VRPI_ILSS, child) != DBL_MAX)
            return true;
    return false;
}

void UpdateLaminateDlgMarkers(kvDialog* dialog)
{
    Handle laminate = WorkingCopy();
    const bool layers = GetItemIntVar(laminate, VRL_n) != 0;
    SetDataMark(dialog, CommentMark, CurrentText(VRL_Comment)[0] != '\0');
    SetDataMark(dialog, LayupMark, layers);
    // Either value is enough: a temperature with the moisture still at DBL_MAX sets the mark.
    SetDataMark(dialog, RefEnvMark,
                GetItemDoubleVar(VRL_Tr, laminate) != DBL_MAX || GetItemDoubleVar(VRL_mr, laminate) != DBL_MAX);
    SetDataMark(dialog, ShearsMark, HasInterlaminarShearStrength(laminate));
    SetDataMark(dialog, ExtVarMark, IsExtVarOwnerType(IT_LAMINATE) != 0);
    // The interlaminar dialog works on pairs of layers, so its button stays disabled while the
    // laminate has none.
    DlgEnable(dialog, ShearsButton, layers);
    DlgEnable(dialog, ShearsMark, layers);
}

void InitLaminateDlg(kvDialog* dialog)
{
    InitIdentFields(dialog, IT_LAMINATE);
    UpdateLaminateDlgMarkers(dialog);
}

// Runs only after the lay-up dialog closed with OK, so a cancelled edit keeps the layer results.
void AfterLayupEdit(kvDialog* dialog)
{
    ShowDialogItemInfo(IT_LAMINATE, dialog);
    // Deleting the children of a layer leaves the laminate's own child list alone, so layer->next
    // stays valid during the walk.
    for (Handle layer = FirstChild(WorkingCopy()); layer != nullptr; layer = layer->next)
        if (layer->type == IT_LAYER)
            DeleteChildItems(layer, IT_LAYRES);
    UpdateLaminateDlgMarkers(dialog);
}

// Here the results to drop hang on the laminate itself, not on its layers as in AfterLayupEdit.
void AfterRefEnvEdit(kvDialog* dialog)
{
    DeleteChildItems(WorkingCopy(), IT_LAMLRSP);
    DeleteChildItems(WorkingCopy(), IT_LAMRES);
    UpdateLaminateDlgMarkers(dialog);
}

// Does nothing when no ply was current at opening.
void RestoreRememberedPly()
{
    if (RememberedPly != nullptr)
        SetCurrentItem(RememberedPly);
}

void CommitLaminate(kvDialog* dialog)
{
    if (!CheckObjectNameGiven(dialog))
        return;
    // A laminate without layers gets a message and is not committed; the end of the dialog is not
    // requested here.
    if (GetItemIntVar(WorkingCopy(), VRL_n) < 1) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_NO_LAYERS_IN_LAMINATE));
    } else {
        // The name goes into the working copy first, so that the commit carries it. Plates are
        // refreshed only when the commit succeeds.
        StoreObjectName(IT_LAMINATE, dialog);
        if (CommitEditedObject(dialog, Editor.stored, WorkingCopy()))
            RefreshPlatesAfterRead();
    }
    RestoreRememberedPly();
}

void CloseLaminateDlg(kvDialog* dialog, int code)
{
    Editor.Close(dialog, code);
    RestoreRememberedPly();
}

} // namespace

int LaminateDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Editor = {};
        // Taken before the editor opens, since the dialogs started from it may change the current
        // ply.
        RememberedPly = GetCurrentItem(IT_PLY);
        // When opening fails, the fields are not filled.
        if (Editor.Open(dialog, IT_LAMINATE)) {
            ShowDialogItemInfo(IT_LAMINATE, dialog);
            InitLaminateDlg(dialog);
        }
        break;
    case DLG_OK:
        CommitLaminate(dialog);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        CloseLaminateDlg(dialog, code);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_LAMINATE);
        break;
    case LayupButton:
        if (value == EV_CLICKED && AppRunDialog(dialog, "LAYUPDLG", LayupDlgProc, 0) == DLG_OK)
            AfterLayupEdit(dialog);
        break;
    case RefEnvButton:
        if (value == EV_CLICKED && AppRunDialog(dialog, "REFENVDLG", RefEnvDlgProc, 0) == DLG_OK)
            AfterRefEnvEdit(dialog);
        break;
    case ShearsButton:
        if (value == EV_CLICKED) {
            // The result is not tested: this dialog rebuilds the ply interfaces as it opens, so
            // the marks are worked out again even after Cancel.
            AppRunDialog(dialog, "INTERLAMINARSHEARSDLG", InterlaminarShearDlgProc, 0);
            UpdateLaminateDlgMarkers(dialog);
        }
        break;
    case CommentButton:
        if (value == EV_CLICKED && AppRunDialog(dialog, "COMMENTDLG", CommentDlgProc, IT_LAMINATE) == DLG_OK) {
            ShowDialogItemInfo(IT_LAMINATE, dialog);
            UpdateLaminateDlgMarkers(dialog);
        }
        break;
    case ExtVarButton:
        // The dialog may put a new item in the copy's place: the working copy
        // is the current laminate afterwards.
        if (value == EV_CLICKED) {
            AppRunDialog(dialog, "OBJEXTVARDLG", ObjExtVarDlgProc, reinterpret_cast<intptr_t>(WorkingCopy()));
            UpdateLaminateDlgMarkers(dialog);
        }
        break;
    default:
        // Codes not handled above, such as those of the name controls, go to the handler shared
        // with other object types.
        HandleIdentControls(dialog, IT_LAMINATE, code, value);
        break;
    }
    return 0;
}

// ---- REFENVDLG ----

namespace {

enum RefEnvControl : int {
    RefEnvName = 314, TemperatureLabel = 180, TemperatureField = 181, MoistureLabel = 167, MoistureField = 168,
};

// The unit is part of the caption text here, so the caption is formatted anew from the unit label.
void SetUnitCaption(kvDialog* dialog, int id, int txi, QuantityCode quantity)
{
    DlgSetLabelText(dialog, id, FormatTxiText(txi, GetUnitLabel(quantity)).c_str());
}

// Reads the current laminate, which is the working copy when the editor opens this page.
void InitRefEnvDlg(kvDialog* dialog)
{
    DlgSetLabelText(dialog, RefEnvName, CurrentText(VRL_Name));
    SetUnitCaption(dialog, TemperatureLabel, TXI_FMT_REFTEMPERATURE, QC_TEMPERATURE);
    SetUnitCaption(dialog, MoistureLabel, TXI_FMT_REFMOISTURE, QC_MOISTURE);
    DlgSetEditDouble(dialog, TemperatureField, QC_TEMPERATURE, GetDoubleVar(VRL_Tr));
    DlgSetEditDouble(dialog, MoistureField, QC_MOISTURE, GetDoubleVar(VRL_mr));
}

// Stores both fields, or nothing after a field's message, so that Cancel
// after a refused OK leaves the laminate as the page found it.
bool StoreRefEnv(kvDialog* dialog)
{
    const double temperature = DlgGetEditDouble(dialog, TemperatureField, QC_TEMPERATURE, FieldReport::Report);
    if (temperature == -DBL_MAX)
        return false;
    const double moisture = DlgGetEditDouble(dialog, MoistureField, QC_MOISTURE, FieldReport::Report);
    if (moisture == -DBL_MAX)
        return false;
    // Reached only when both fields were accepted. With a valid temperature and a refused
    // moisture, neither is written.
    SetDoubleVar(VRL_Tr, temperature);
    SetDoubleVar(VRL_mr, moisture);
    return true;
}

} // namespace

int RefEnvDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT:
        InitRefEnvDlg(dialog);
        break;
    case DLG_OK:
        // The end code DLG_OK is what makes the editor call AfterRefEnvEdit. After a refused field
        // no end code is set, so the entry can be corrected.
        if (StoreRefEnv(dialog))
            AppSetEndCode(dialog, DLG_OK);
        break;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELPID_LAMREFENV);
        break;
    case MSG_CLOSE:
    case DLG_CANCEL:
        // Passes the closing code on; as it is not DLG_OK, the editor keeps the laminate's
        // results.
        AppSetEndCode(dialog, code);
        break;
    default:
        break;
    }
    return 0;
}
