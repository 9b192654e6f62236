// The ABAQUS export target: the export dialog frame with the element kinds of
// an ABAQUS input file (layered shell, layered solid, solid), their parameter
// dialogs and the defaults each kind brings when the user switches to it.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <climits>
#include <iterator>

namespace {

using namespace export_frame;

constexpr int EntryList = CardList;
constexpr int AbaqusSlot = 4;
constexpr int HelpAbaqusExport = 26;
constexpr int HelpLayeredShell = 36;
constexpr int HelpLayeredSolid = 37;
constexpr int HelpSolidElement = 38;

constexpr int ElementSetId = 734;
constexpr int IntegrationPoints = 735;
constexpr int MaterialId = 739;
constexpr int FirstCombo = 627;
constexpr int SecondCombo = 622;

// The element kinds: laminates list the first three in this order, plies the
// last.
const ExportEntry AbaqusEntryRows[] = {
    {"Layered shell", 0, 104, "No output macro for ABAQUS LAYERED SHELL", "ABAQUSLAYEREDSHELL", AbaqusLayeredShellDlgProc},
    {"Layered solid", 2, 107, "No output macro for ABAQUS LAYERED SOLID", "ABAQUSLAYEREDSOLID", AbaqusLayeredSolidDlgProc},
    {"Layered shell ext", 1, 105, "No output macro for ABAQUS LAYERED SHELL EXT", "ABAQUSLAYEREDSHELL",
     AbaqusLayeredShellDlgProc},
    {"SOLID", 3, 108, "No output macro for ABAQUS SOLID ELEMENT", "ABAQUSSOLIDELEMENT", AbaqusSolidElementDlgProc},
};
const ExportEntries AbaqusEntries{AbaqusEntryRows, static_cast<int>(std::size(AbaqusEntryRows)), 3};

// The item type of the open export dialog and the code of its selected entry.
int AbaqusItemType = IT_LAMINATE;
int AbaqusEntryCode = -1;
// The entry code the defaults were last applied for, for the program run.
int LastPreparedCode = -1;

void SetAbaqusExportDefaults(int code)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return;
    SetItemIntVar(VRX_ab_fstress, 1, options);
    SetItemIntVar(VRX_as_eid, 1, options);
    SetItemIntVar(VRX_ab_mid, 1, options);
    SetItemIntVar(VRX_ab_ninteg, 5, options);
    SetItemIntVar(VRX_ab_orienopt, 0, options);
    if (code >= 0 && code <= 2) {
        SetItemIntVar(VRX_ab_stdir, 3, options);
        SetItemIntVar(VRX_ab_nintegG, 1, options);
    }
}

// Switching to another element kind brings that kind's defaults.
void PrepareAbaqusEntry()
{
    if (AbaqusEntryCode != LastPreparedCode) {
        SetAbaqusExportDefaults(AbaqusEntryCode);
        LastPreparedCode = AbaqusEntryCode;
    }
}

int GetAbaqusExportMacro(kvDialog* dialog)
{
    return AbaqusEntries.Macro(dialog, AbaqusEntryCode);
}

void OpenAbaqusCardParams(kvDialog* dialog)
{
    const ExportEntry* entry = AbaqusEntries.OfCode(AbaqusEntryCode);
    if (entry == nullptr) {
        AppMessage(dialog, "Select element/property");
        return;
    }
    AppRunDialog(AnyWidget(dialog), entry->paramDialog, entry->paramProc, 0);
}

void PreviewAbaqusExport(kvDialog* dialog)
{
    if (!CheckExportApplies(dialog, AbaqusItemType))
        return;
    const int macro = GetAbaqusExportMacro(dialog);
    if (macro < 0)
        return;
    if (void* window = RunReportMacro(dialog, macro, 1))
        RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
}

void WriteAbaqusExport(kvDialog* dialog)
{
    if (!CheckExportApplies(dialog, AbaqusItemType))
        return;
    WriteOutputMacroFile(GetAbaqusExportMacro(dialog), AbaqusSlot, dialog);
}

// ---- the parameter dialogs ----

#define KV_ROW(id, name, y, text)                                                                                \
    {CT_LABEL, -1, nullptr, 6, (y) + 2, 110, 8, 0, text}, { CT_EDIT, id, name, 120, y, 50, 12, 0, nullptr }
#define KV_COMBO_ROW(id, name, y, text)                                                                          \
    {CT_LABEL, -1, nullptr, 6, (y) + 2, 110, 8, 0, text}, { CT_COMBOBOX, id, name, 120, y, 70, 60, 0, nullptr }
#define KV_BUTTONS(y)                                                                                            \
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 30, y, 50, 14, 0, "OK"},                                                    \
        {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 84, y, 50, 14, 0, "Cancel"},                                    \
        {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 138, y, 50, 14, 0, "Help"},                                         \
    {                                                                                                             \
        CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr                                                                \
    }

const ControlTemplate LayeredShellControls[] = {
    KV_ROW(ElementSetId, "DLG_ELSETID", 8, "Element set id number"),
    KV_ROW(IntegrationPoints, "DLG_NINTEG", 24, "Number of integration points"),
    KV_ROW(MaterialId, "DLG_MATERIALID", 40, "Material id number"),
    KV_COMBO_ROW(FirstCombo, "DLG_FAILURE", 56, "Failure limits"),
    KV_BUTTONS(78),
};
const ControlTemplate LayeredSolidControls[] = {
    KV_ROW(ElementSetId, "DLG_ELSETID", 8, "Element set id number"),
    KV_ROW(IntegrationPoints, "DLG_NINTEG", 24, "Number of integration points"),
    KV_COMBO_ROW(FirstCombo, "DLG_STACKING", 40, "Stacking direction"),
    KV_ROW(MaterialId, "DLG_MATERIALID", 56, "Material id number"),
    KV_COMBO_ROW(SecondCombo, "DLG_FAILURE", 72, "Failure limits"),
    KV_BUTTONS(94),
};
// The solid element's material id sits in the field the layered kinds use for
// the number of integration points.
const ControlTemplate SolidElementControls[] = {
    KV_ROW(ElementSetId, "DLG_ELSETID", 8, "Element set id number"),
    KV_ROW(IntegrationPoints, "DLG_MATERIALID", 24, "Material id number"),
    KV_COMBO_ROW(FirstCombo, "DLG_FAILURE", 40, "Failure limits"),
    KV_BUTTONS(62),
};
#undef KV_BUTTONS
#undef KV_COMBO_ROW
#undef KV_ROW

const DialogTemplate AbaqusTemplates[] = {
    {"ABAQUSLAYEREDSHELL", "FE Export ABAQUS layered shell parameters", LayeredShellControls, 0},
    {"ABAQUSLAYEREDSOLID", "FE Export ABAQUS layered solid parameters", LayeredSolidControls, 0},
    {"ABAQUSSOLIDELEMENT", "FE Export ABAQUS solid element parameters", SolidElementControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// An integer field or a combo of a parameter dialog; a combo stores its row
// plus `offset` and shows the row of the stored value less it.
struct AbaqusField {
    int id;
    int var;
    bool combo;
    int offset;
};
constexpr AbaqusField LayeredShellFields[] = {
    {ElementSetId, VRX_as_eid, false, 0}, {IntegrationPoints, VRX_ab_ninteg, false, 0},
    {MaterialId, VRX_ab_mid, false, 0},   {FirstCombo, VRX_ab_fstress, true, 0},
    {0, 0, false, 0},
};
constexpr AbaqusField LayeredSolidFields[] = {
    {ElementSetId, VRX_as_eid, false, 0}, {IntegrationPoints, VRX_ab_ninteg, false, 0},
    {FirstCombo, VRX_ab_stdir, true, 1},  {MaterialId, VRX_ab_mid, false, 0},
    {SecondCombo, VRX_ab_fstress, true, 0}, {0, 0, false, 0},
};
constexpr AbaqusField SolidElementFields[] = {
    {ElementSetId, VRX_as_eid, false, 0},
    {IntegrationPoints, VRX_ab_mid, false, 0},
    {FirstCombo, VRX_ab_fstress, true, 0},
    {0, 0, false, 0},
};

void FillCombo(kvDialog* dialog, int id, std::initializer_list<const char*> texts, int initial)
{
    kvWidget* combo = AppGetControl(dialog, id);
    AppCombo_Clear(combo);
    for (const char* text : texts)
        AppCombo_Insert(text, combo, -1);
    AppCombo_SetIndex(combo, initial);
}

void ShowAbaqusFields(kvDialog* dialog, const AbaqusField* fields)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    for (const AbaqusField* field = fields; field->id != 0; ++field) {
        const int value = options != nullptr ? GetItemIntVar(options, field->var) : 0;
        if (field->combo)
            AppCombo_SetIndex(AppGetControl(dialog, field->id), value - field->offset);
        else
            DlgSetEditInt(dialog, field->id, value);
    }
}

// Stores the fields in order; 0 at the first field refused (a malformed or
// empty number), after its message with the focus on it.
int StoreAbaqusFields(kvDialog* dialog, const AbaqusField* fields)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (options == nullptr)
        return 1;
    for (const AbaqusField* field = fields; field->id != 0; ++field) {
        if (field->combo) {
            const int row = DlgGetComboIndex(dialog, field->id);
            SetItemIntVar(field->var, row < 0 ? -1 : row + field->offset, options);
            continue;
        }
        const int value = DlgGetEditInt(dialog, field->id, FieldReport::Report);
        if (value == INT_MIN)
            return 0;
        if (value == INT_MAX) {
            DlgReportField(dialog, field->id, "Value must be given");
            return 0;
        }
        SetItemIntVar(field->var, value, options);
    }
    return 1;
}

int StoreLayeredShell(kvDialog* dialog)
{
    return StoreAbaqusFields(dialog, LayeredShellFields);
}
int StoreLayeredSolid(kvDialog* dialog)
{
    return StoreAbaqusFields(dialog, LayeredSolidFields);
}
int StoreSolidElement(kvDialog* dialog)
{
    return StoreAbaqusFields(dialog, SolidElementFields);
}

} // namespace

int AbaqusLayeredShellDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, HelpLayeredShell, StoreLayeredShell);
    FillCombo(dialog, FirstCombo, {"None", "Stress", "Strain"}, 1);
    ShowAbaqusFields(dialog, LayeredShellFields);
    return 0;
}

int AbaqusLayeredSolidDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, HelpLayeredSolid, StoreLayeredSolid);
    FillCombo(dialog, FirstCombo, {"1", "2", "3"}, 0);
    FillCombo(dialog, SecondCombo, {"None", "Stress", "Strain"}, 1);
    ShowAbaqusFields(dialog, LayeredSolidFields);
    return 0;
}

int AbaqusSolidElementDlgProc(kvDialog* dialog, int code, intptr_t)
{
    if (code != MSG_INIT)
        return ParamDialogMessage(dialog, code, HelpSolidElement, StoreSolidElement);
    FillCombo(dialog, FirstCombo, {"None", "Stress", "Strain"}, 1);
    ShowAbaqusFields(dialog, SolidElementFields);
    return 0;
}

int FeExportAbaqusDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        AbaqusItemType = value == IT_PLY ? IT_PLY : IT_LAMINATE;
        if (!AbaqusEntries.InitDialog(dialog, AbaqusItemType, AbaqusSlot, "FE Export - ABAQUS")) {
            AppSetEndCode(dialog, DLG_CANCEL);
            return 0;
        }
        AbaqusEntryCode = AbaqusEntries.SelectedCode(dialog);
        if (Handle options = GetCurrentItem(IT_FEXPORT); GetItemIntVar(options, VRX_ab_defaults) == 0) {
            SetAbaqusExportDefaults(AbaqusEntryCode);
            SetItemIntVar(VRX_ab_defaults, 1, options);
            LastPreparedCode = AbaqusEntryCode;
        }
        return 0;
    case EntryList:
        if (value == EV_SELECTION)
            AbaqusEntryCode = AbaqusEntries.SelectedCode(dialog);
        return 0;
    case ParametersButton:
        AbaqusEntryCode = AbaqusEntries.SelectedCode(dialog);
        PrepareAbaqusEntry();
        OpenAbaqusCardParams(dialog);
        return 0;
    case PreviewButton:
        AbaqusEntryCode = AbaqusEntries.SelectedCode(dialog);
        PrepareAbaqusEntry();
        PreviewAbaqusExport(dialog);
        return 0;
    case DLG_OK:
        if (AppFileDialog("Save", FK_ABAQUS, ExportFolder, "Save as", ExportFileNameSlots[AbaqusSlot]) == 0)
            return 0;
        AbaqusEntryCode = AbaqusEntries.SelectedCode(dialog);
        PrepareAbaqusEntry();
        WriteAbaqusExport(dialog);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    default:
        ExportFrameMessage(dialog, code, AbaqusItemType, HelpAbaqusExport);
        return 0;
    }
}

void RegisterAbaqusExportDialogs()
{
    AppRegisterDialogTemplates(AbaqusTemplates);
}
