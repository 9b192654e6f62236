// The I-DEAS export target: universal-file datasets of the selected plies or
// laminates on the export dialog frame. The item type fixes the output macro
// and the parameter dialog (IDEASPLY or IDEASLAM); each item type has its own
// defaults, applied again whenever the other item type was prepared last.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <cfloat>
#include <climits>
#include <cstdio>

namespace {

using namespace export_frame;

// Exports plies or laminates through an output macro, with parameters kept on the FE export
// options item. Opening the export dialog fixes IdeasItemType, which then decides the macro, the
// parameter dialog and the field table. A table of IdeasField rows per item type drives defaults,
// display and storing, and the two tables share control ids and several variables. For that reason
// PrepareIdeasItemType runs before the parameters are edited or a file is written: it resets the
// fields when the other type was prepared last.
constexpr int IdeasSlot = 1;
constexpr int HelpIdeasExport = 30;
constexpr int HelpIdeasLam = 50;
constexpr int HelpIdeasPly = 51;
// This combo is no IdeasField row; InitIdeasLamDialog fills it and StoreIdeasLamParams stores it.
constexpr int FailureTheory = 160;

// A field of a parameter dialog: control, variable, default (for a number
// DBL_MAX is undefined), whether it holds a number and whether an empty field
// makes the value undefined (else it keeps its value).
struct IdeasField {
    // 0 ends a table. The same id can mean different variables: 181 is VRX_id_lamdef for laminates
    // and VRX_id_nsm for plies.
    int id;
    int var;
    double initial;
    bool number;
    // Read for number fields alone; a blank integer field keeps its stored value whatever this
    // says.
    bool blankUndefines;
};
// Ids must match the edits of IdeasLamControls, and the row order is the order of checking in
// StoreIdeasFields.
constexpr IdeasField IdeasLamFields[] = {
    {181, VRX_id_lamdef, 10, false, false},       {184, VRX_id_tbot, DBL_MAX, true, true},
    {187, VRX_id_nsm, 0, true, true},             {290, VRX_id_sbond, DBL_MAX, true, true},
    {292, VRX_id_damp, 0, true, true},            {294, VRX_id_mid, 10, false, false},
    {296, VRX_id_matref, 10, false, false},       {333, VRX_orientation, 0, true, false},
    {0, 0, 0, false, false},
};
// The variables here also stand in IdeasLamFields, so applying one item type's defaults overwrites
// the entries made for the other.
constexpr IdeasField IdeasPlyFields[] = {
    {181, VRX_id_nsm, 0, true, false},   {184, VRX_id_damp, 0, true, false},
    {187, VRX_id_mid, 10, false, false}, {290, VRX_id_matref, 10, false, false},
    {292, VRX_orientation, 0, true, false}, {0, 0, 0, false, false},
};

// The item type of the open export dialog, and the one whose defaults were
// applied last in the program run (0: none yet).
int IdeasItemType = IT_LAMINATE;
// Lives for the program run, not with the case: starting from 0, the first preparation applies
// defaults over stored fields too.
int IdeasPreparedType = 0;

void SetIdeasFieldDefaults(const IdeasField* fields)
{
    Handle options = CurrentExportOptions();
    if (options == nullptr)
        return;
    for (const IdeasField* field = fields; field->id != 0; ++field) {
        // Integer defaults pass through the cast to int, so DBL_MAX, which does not fit an int,
        // may stand in number rows alone.
        if (field->number)
            SetItemDoubleVar(field->initial, field->var, options);
        else
            SetItemIntVar(field->var, static_cast<int>(field->initial), options);
    }
}

void SetIdeasPlyDefaults()
{
    SetIdeasFieldDefaults(IdeasPlyFields);
}

void SetIdeasLamDefaults()
{
    SetIdeasFieldDefaults(IdeasLamFields);
}

void ApplyIdeasDefaults()
{
    if (IdeasItemType == IT_PLY)
        SetIdeasPlyDefaults();
    else
        SetIdeasLamDefaults();
    // Recorded here so that later calls of PrepareIdeasItemType keep what the user typed until the
    // other type is prepared.
    IdeasPreparedType = IdeasItemType;
}

// The defaults of the item type when the other one was prepared last.
void PrepareIdeasItemType()
{
    if (IdeasItemType != IdeasPreparedType)
        ApplyIdeasDefaults();
}

int GetIdeasExportMacro(int type, kvDialog* dialog)
{
    // An unsupported type gives -1 silently, a macro that is not found gives a negative result
    // with a message, so callers need not report it.
    if (type != IT_PLY && type != IT_LAMINATE)
        return -1;
    const int macro = FindMacroByViewType(type == IT_PLY ? 76 : 75);
    if (macro < 0)
        AppMessage(dialog, "No output macro for I-DEAS %s", type == IT_PLY ? "plies" : "laminates");
    return macro;
}

int InitIdeasExportDialog(kvDialog* dialog)
{
    DlgSetLabelText(dialog, ItemCaption, PluralCaption(IdeasItemType));
    kvWidget* list = AppGetControl(dialog, CardList);
    AppListBox_Clear(list);
    AppListBox_Insert(PluralCaption(IdeasItemType), list, -1);
    AppListBox_Select(0, list);
    Handle options = CurrentExportOptions();
    // 0 makes FeExportIdeasDlgProc cancel the dialog, since there is nowhere to keep the
    // parameters.
    if (options == nullptr)
        return 0;
    DefineFeScales(false);
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[IdeasSlot].c_str());
    ListPreselectedItems(dialog, IdeasItemType);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - I-DEAS");
    return 1;
}

void PreviewIdeasExport(kvDialog* dialog)
{
    if (!CheckExportApplies(dialog, IdeasItemType))
        return;
    const int macro = GetIdeasExportMacro(IdeasItemType, dialog);
    if (macro < 0)
        return;
    // A null window means there is no preview to register.
    if (void* window = RunReportMacro(dialog, macro, 1))
        RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
}

void WriteIdeasExport(kvDialog* dialog)
{
    if (CheckExportApplies(dialog, IdeasItemType))
        WriteOutputMacroFile(GetIdeasExportMacro(IdeasItemType, dialog), IdeasSlot, dialog);
}

// ---- the parameter dialogs ----

#define KV_ROW(id, name, y, text)                                                                                \
    {CT_LABEL, -1, nullptr, 6, (y) + 2, 120, 8, 0, text}, { CT_EDIT, id, name, 130, y, 56, 12, 0, nullptr }
// Ends with CT_END, so it must be the last entry of a control list.
#define KV_BUTTONS(y)                                                                                            \
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 28, y, 50, 14, 0, "OK"},                                                    \
        {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 82, y, 50, 14, 0, "Cancel"},                                    \
        {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 136, y, 50, 14, 0, "Help"},                                         \
    {                                                                                                             \
        CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr                                                                \
    }

// Rows stand 16 units apart, and KV_ROW sets the label 2 lower than its edit: "Bottom distance" is
// at 26 beside the edit at 24.
const ControlTemplate IdeasLamControls[] = {
    KV_ROW(181, "DLG_LAMDEF", 8, "Laminate definition number"),
    KV_ROW(184, "DLG_TBOT", 24, "Bottom distance"),
    KV_ROW(187, "DLG_MASS", 40, "Non structural mass"),
    KV_ROW(290, "DLG_SHEARSTRESS", 56, "Shear stress for bonding"),
    KV_ROW(292, "DLG_DAMPING", 72, "Damping coefficient"),
    KV_ROW(294, "DLG_MATERIALID", 88, "Material id number"),
    KV_ROW(296, "DLG_MATREF", 104, "Material reference number"),
    KV_ROW(333, "DLG_ANGLE", 120, "Laminate orientation (°)"),
    {CT_LABEL, -1, nullptr, 6, 138, 120, 8, 0, "Failure theory"},
    {CT_COMBOBOX, FailureTheory, "DLG_FAILURE", 130, 136, 56, 80, 0, nullptr},
    KV_BUTTONS(158),
};
const ControlTemplate IdeasPlyControls[] = {
    KV_ROW(181, "DLG_MASS", 8, "Non structural mass"),
    KV_ROW(184, "DLG_DAMPING", 24, "Damping coefficient"),
    KV_ROW(187, "DLG_MATERIALID", 40, "Material id number"),
    KV_ROW(290, "DLG_MATREF", 56, "Material reference number"),
    KV_ROW(292, "DLG_ANGLE", 72, "Ply orientation (°)"),
    KV_BUTTONS(94),
};
#undef KV_BUTTONS
#undef KV_ROW

const DialogTemplate IdeasTemplates[] = {
    {"IDEASLAM", "FE Export I-DEAS laminate parameters", IdeasLamControls, 0},
    {"IDEASPLY", "FE Export I-DEAS ply parameters", IdeasPlyControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Integers with "%d", numbers with "%.3f"; an undefined number (or the
// smallest normal double, which old options items hold for one) stays blank.
void ShowIdeasFields(kvDialog* dialog, const IdeasField* fields)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    for (const IdeasField* field = fields; field->id != 0; ++field) {
        if (!field->number) {
            DlgSetEditInt(dialog, field->id, GetItemIntVar(options, field->var));
            continue;
        }
        const double value = GetItemDoubleVar(field->var, options);
        char text[64] = "";
        // A stored 45 appears as "45.000"; both signs of DBL_MAX count as undefined.
        if (value != DBL_MAX && value != -DBL_MAX && value != DBL_MIN)
            std::snprintf(text, sizeof text, "%.3f", value);
        AppEdit_SetText(text, AppGetControl(dialog, field->id));
    }
}

// Stores the fields in table order through the field readers, the numbers as
// typed; 0 at the first malformed field (told, the focus on it), the fields
// before it stay stored.
int StoreIdeasFields(kvDialog* dialog, const IdeasField* fields)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    // Without an options item nothing can be stored, and 1 lets the dialog close.
    if (options == nullptr)
        return 1;
    for (const IdeasField* field = fields; field->id != 0; ++field) {
        if (!field->number) {
            const int value = DlgGetEditInt(dialog, field->id, FieldReport::Report);
            // The reader signals a malformed field by INT_MIN and a blank one by INT_MAX.
            if (value == INT_MIN)
                return 0;
            if (value != INT_MAX)
                SetItemIntVar(field->var, value, options);
            continue;
        }
        const double value = DlgGetEditDouble(dialog, field->id, QC_PLAIN, FieldReport::Report);
        if (value == -DBL_MAX)
            return 0;
        // DBL_MAX here is a blank field: a cleared "Bottom distance" is stored as undefined, a
        // cleared "Laminate orientation" keeps its old angle.
        if (value != DBL_MAX || field->blankUndefines)
            SetItemDoubleVar(value, field->var, options);
    }
    return 1;
}

int StoreIdeasPlyParams(kvDialog* dialog)
{
    return StoreIdeasFields(dialog, IdeasPlyFields);
}

int StoreIdeasLamParams(kvDialog* dialog)
{
    // A malformed edit stops here, before the failure theory is stored.
    if (!StoreIdeasFields(dialog, IdeasLamFields))
        return 0;
    if (Handle options = GetCurrentItem(IT_FEXPORT))
        SetItemIntVar(VRX_id_ft, DlgGetComboIndex(dialog, FailureTheory), options);
    return 1;
}

void InitIdeasLamDialog(kvDialog* dialog)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    // Replaces the name InitIdeasExportDialog took from the file name slot, each time this dialog
    // opens.
    if (options != nullptr)
        SetItemStringVar(VRX_FileName, options, "Korvan export.unv");
    ShowIdeasFields(dialog, IdeasLamFields);
    kvWidget* combo = AppGetControl(dialog, FailureTheory);
    AppCombo_Clear(combo);
    // The row number is what VRX_id_ft holds, "Tsai-Wu" being 2, so reordering the texts changes
    // the meaning of stored values.
    for (const char* text : {"Tsai-Hill", "Hoffmann", "Tsai-Wu", "Max Stress", "Max Strain", "User defined"})
        AppCombo_Insert(text, combo, -1);
    AppCombo_SetIndex(combo, options != nullptr ? GetItemIntVar(options, VRX_id_ft) : -1);
}

} // namespace

int IdeasPlyDlgProc(kvDialog* dialog, int code, intptr_t)
{
    // The ply dialog leaves OK, Cancel and close to ParamDialogMessage, unlike the laminate
    // dialog, which handles them itself.
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, HelpIdeasPly, StoreIdeasPlyParams);
    ShowIdeasFields(dialog, IdeasPlyFields);
    return 0;
}

int IdeasLamDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT:
        InitIdeasLamDialog(dialog);
        return 0;
    // A malformed field sets no end code, so the dialog stays open, even on Cancel, until the
    // entry is corrected.
    case DLG_OK:
    case DLG_CANCEL:
    case MSG_CLOSE:
        // Cancel and close keep the edits as OK does.
        if (StoreIdeasLamParams(dialog))
            AppSetEndCode(dialog, code);
        return 0;
    default:
        return ParamDialogMessage(dialog, code, HelpIdeasLam, StoreIdeasLamParams);
    }
}

int FeExportIdeasDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // For MSG_INIT value carries the item type; a value other than IT_PLY means laminates.
        IdeasItemType = value == IT_PLY ? IT_PLY : IT_LAMINATE;
        if (!InitIdeasExportDialog(dialog)) {
            AppSetEndCode(dialog, DLG_CANCEL);
            return 0;
        }
        // VRX_id_defaults marks an options item that has had its defaults, so reopening the dialog
        // does not apply them again here. InitIdeasExportDialog has already turned back a missing
        // item.
        if (Handle options = GetCurrentItem(IT_FEXPORT); GetItemIntVar(options, VRX_id_defaults) == 0) {
            ApplyIdeasDefaults();
            SetItemIntVar(VRX_id_defaults, 1, options);
        }
        return 0;
    case ParametersButton:
        // Must precede the parameter dialog, which shows what the item holds.
        PrepareIdeasItemType();
        if (IdeasItemType == IT_PLY)
            AppRunDialog(AnyWidget(dialog), "IDEASPLY", IdeasPlyDlgProc, 0);
        else
            AppRunDialog(AnyWidget(dialog), "IDEASLAM", IdeasLamDlgProc, 0);
        return 0;
    case PreviewButton:
        // The laminate angle is set before the macro runs, from the orientation kept with the
        // export options.
        if (Handle options = GetCurrentItem(IT_FEXPORT))
            SetDoubleVar(VRG_LamAngle, GetItemDoubleVar(VRX_orientation, options));
        PreviewIdeasExport(dialog);
        return 0;
    case DLG_OK:
        // A return of 0 leaves the export dialog open with nothing written or reset.
        if (AppFileDialog("Save", FK_IDEAS, ExportFolder, "Save as", ExportFileNameSlots[IdeasSlot]) == 0)
            return 0;
        PrepareIdeasItemType();
        WriteIdeasExport(dialog);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    default:
        ExportFrameMessage(dialog, code, IdeasItemType, HelpIdeasExport);
        return 0;
    }
}

void RegisterIdeasExportDialogs()
{
    AppRegisterDialogTemplates(IdeasTemplates);
}
