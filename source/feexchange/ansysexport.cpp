// The ANSYS MAPDL export target: the export dialog frame with the ANSYS
// element types, their KEYOPT dialogs and the defaults each type brings when
// the user switches to it.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

namespace {

using namespace export_frame;

constexpr int EntryList = CardList;
constexpr int AnsysSlot = 2;
constexpr int HelpAnsysExport = 28;

// An element type of the entry list: its text, code, output macro view type,
// the message when that macro is missing and its KEYOPT dialog.
struct AnsysEntry {
    const char* text;
    int code;
    int viewType;
    const char* missing;
    const char* paramDialog;
    DialogProc paramProc;
};

// Plies list the first, laminates the others in this order.
const AnsysEntry AnsysEntries[] = {
    {"SOLID64", 10, 94, "No output macro for ANSYS SOLID64", "ANSYSSOLID64", AnsysSolid64DlgProc},
    {"SHELL91", 4, 92, "No output macro for ANSYS SHELL91", "ANSYSSHELL91", AnsysShell91DlgProc},
    {"SHELL99", 5, 93, "No output macro for ANSYS SHELL99", "ANSYSSHELL99", AnsysShell99DlgProc},
    {"SHELL131", 6, 96, "No output macro for ANSYS SHELL131", "ANSYSSHELL131", AnsysShell131DlgProc},
    {"SHELL181", 7, 97, "No output macro for ANSYS SHELL181", "ANSYSSHELL181", AnsysShell181DlgProc},
    {"SHELL181EXT", 8, 98, "No output macro for ANSYS SHELL181 Ext", "ANSYSSHELL181", AnsysShell181DlgProc},
    {"SHELL281", 9, 99, "No output macro for ANSYS SHELL281", "ANSYSSHELL281", AnsysShell281DlgProc},
    {"SOLID46", 11, 95, "No output macro for ANSYS SOLID46", "ANSYSSOLID46", AnsysSolid46DlgProc},
};

// The item type of the open export dialog and the code of its selected entry.
int AnsysItemType = IT_LAMINATE;
int AnsysEntryCode = -1;
// The element type the KEYOPT defaults were last applied for, for the run.
int LastPreparedCode = -1;

const AnsysEntry* EntryOfCode(int code)
{
    for (const AnsysEntry& entry : AnsysEntries)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

int GetAnsysEntryCode(kvDialog* dialog)
{
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, EntryList);
    if (!text)
        return -1;
    for (const AnsysEntry& entry : AnsysEntries)
        if (*text == entry.text)
            return entry.code;
    return -1;
}

// Another element type than the one prepared last brings its defaults.
void PrepareAnsysEntry(kvDialog* dialog)
{
    AnsysEntryCode = GetAnsysEntryCode(dialog);
    if (AnsysEntryCode != LastPreparedCode) {
        SetAnsysKeyoptDefaults(AnsysEntryCode);
        LastPreparedCode = AnsysEntryCode;
    }
}

int GetAnsysExportMacro(kvDialog* dialog)
{
    const AnsysEntry* entry = EntryOfCode(AnsysEntryCode);
    if (entry == nullptr)
        return -1;
    const int macro = FindMacroByViewType(entry->viewType);
    if (macro < 0)
        AppMessage(dialog, "%s", entry->missing);
    return macro;
}

int InitAnsysExportDialog(kvDialog* dialog)
{
    DlgSetLabelText(dialog, ItemCaption, PluralCaption(AnsysItemType));
    kvWidget* list = AppGetControl(dialog, EntryList);
    AppListBox_Clear(list);
    for (const AnsysEntry& entry : AnsysEntries)
        if ((entry.code == 10) == (AnsysItemType == IT_PLY))
            AppListBox_Insert(entry.text, list, -1);
    AppListBox_Select(0, list);
    Handle options = CurrentExportOptions();
    if (options == nullptr)
        return 0;
    DefineFeScales();
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[AnsysSlot].c_str());
    ListPreselectedItems(dialog, AnsysItemType);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - ANSYS MAPDL");
    return 1;
}

void OpenAnsysCardParams(kvDialog* dialog)
{
    if (const AnsysEntry* entry = EntryOfCode(AnsysEntryCode))
        AppRunDialog(AnyWidget(dialog), entry->paramDialog, entry->paramProc, 0);
}

void PreviewAnsysExport(kvDialog* dialog)
{
    if (!PrepareExport(dialog, AnsysItemType, VRX_orientation))
        return;
    const int macro = GetAnsysExportMacro(dialog);
    if (macro < 0)
        return;
    if (void* window = RunReportMacro(dialog, macro, 1))
        RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
}

void WriteAnsysExport(kvDialog* dialog)
{
    if (PrepareExport(dialog, AnsysItemType, VRX_orientation))
        WriteOutputMacroFile(GetAnsysExportMacro(dialog), AnsysSlot, dialog);
}

} // namespace

int FeExportAnsysDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        AnsysItemType = value == IT_PLY ? IT_PLY : IT_LAMINATE;
        if (!InitAnsysExportDialog(dialog)) {
            AppSetEndCode(dialog, DLG_CANCEL);
            return 0;
        }
        AnsysEntryCode = GetAnsysEntryCode(dialog);
        if (Handle options = GetCurrentItem(IT_FEXPORT); GetItemIntVar(options, VRX_an_defaults) == 0) {
            SetAnsysKeyoptDefaults(AnsysEntryCode);
            SetItemIntVar(VRX_an_defaults, 1, options);
            LastPreparedCode = AnsysEntryCode;
        }
        return 0;
    case EntryList:
        if (value == EV_SELECTION)
            AnsysEntryCode = GetAnsysEntryCode(dialog);
        return 0;
    case ParametersButton:
        PrepareAnsysEntry(dialog);
        OpenAnsysCardParams(dialog);
        return 0;
    case PreviewButton:
        PrepareAnsysEntry(dialog);
        PreviewAnsysExport(dialog);
        return 0;
    case DLG_OK:
        if (AppFileDialog("Save", FK_ANSYS, ExportFolder, "Save as", ExportFileNameSlots[AnsysSlot]) == 0)
            return 0;
        PrepareAnsysEntry(dialog);
        WriteAnsysExport(dialog);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    default:
        ExportFrameMessage(dialog, code, AnsysItemType, HelpAnsysExport);
        return 0;
    }
}
