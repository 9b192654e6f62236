// The ANSYS MAPDL export target: the export dialog frame with the ANSYS
// element types, their KEYOPT dialogs and the defaults each type brings when
// the user switches to it.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <iterator>

namespace {

using namespace export_frame;

constexpr int EntryList = CardList;
constexpr int AnsysSlot = 2;
constexpr int HelpAnsysExport = 28;

// The element types: plies list SOLID64, laminates the others in this order.
const ExportEntry AnsysEntryRows[] = {
    {"SOLID64", 10, 94, "No output macro for ANSYS SOLID64", "ANSYSSOLID64", AnsysSolid64DlgProc},
    {"SHELL91", 4, 92, "No output macro for ANSYS SHELL91", "ANSYSSHELL91", AnsysShell91DlgProc},
    {"SHELL99", 5, 93, "No output macro for ANSYS SHELL99", "ANSYSSHELL99", AnsysShell99DlgProc},
    {"SHELL131", 6, 96, "No output macro for ANSYS SHELL131", "ANSYSSHELL131", AnsysShell131DlgProc},
    {"SHELL181", 7, 97, "No output macro for ANSYS SHELL181", "ANSYSSHELL181", AnsysShell181DlgProc},
    {"SHELL181EXT", 8, 98, "No output macro for ANSYS SHELL181 Ext", "ANSYSSHELL181", AnsysShell181DlgProc},
    {"SHELL281", 9, 99, "No output macro for ANSYS SHELL281", "ANSYSSHELL281", AnsysShell281DlgProc},
    {"SOLID46", 11, 95, "No output macro for ANSYS SOLID46", "ANSYSSOLID46", AnsysSolid46DlgProc},
};
const ExportEntries AnsysEntries{AnsysEntryRows, static_cast<int>(std::size(AnsysEntryRows)), 10};

// The item type of the open export dialog and the code of its selected entry.
int AnsysItemType = IT_LAMINATE;
int AnsysEntryCode = -1;
// The element type the KEYOPT defaults were last applied for, for the run.
int LastPreparedCode = -1;

// Another element type than the one prepared last brings its defaults.
void PrepareAnsysEntry(kvDialog* dialog)
{
    AnsysEntryCode = AnsysEntries.SelectedCode(dialog);
    if (AnsysEntryCode != LastPreparedCode) {
        SetAnsysKeyoptDefaults(AnsysEntryCode);
        LastPreparedCode = AnsysEntryCode;
    }
}

int GetAnsysExportMacro(kvDialog* dialog)
{
    return AnsysEntries.Macro(dialog, AnsysEntryCode);
}

void OpenAnsysCardParams(kvDialog* dialog)
{
    if (const ExportEntry* entry = AnsysEntries.OfCode(AnsysEntryCode))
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
        if (!AnsysEntries.InitDialog(dialog, AnsysItemType, AnsysSlot, "FE Export - ANSYS MAPDL")) {
            AppSetEndCode(dialog, DLG_CANCEL);
            return 0;
        }
        AnsysEntryCode = AnsysEntries.SelectedCode(dialog);
        if (Handle options = GetCurrentItem(IT_FEXPORT); GetItemIntVar(options, VRX_an_defaults) == 0) {
            SetAnsysKeyoptDefaults(AnsysEntryCode);
            SetItemIntVar(VRX_an_defaults, 1, options);
            LastPreparedCode = AnsysEntryCode;
        }
        return 0;
    case EntryList:
        if (value == EV_SELECTION)
            AnsysEntryCode = AnsysEntries.SelectedCode(dialog);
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
