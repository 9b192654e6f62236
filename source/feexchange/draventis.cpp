// The Draventis export target: Bulk Data property and material cards of the
// selected laminates or plies in a .fem file, on the export dialog frame, with
// the card parameter dialogs in their Draventis modes and its own defaults for
// the card options it shares with the NASTRAN target.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <cfloat>

namespace {

using namespace export_frame;

constexpr int DraventisSlot = 11;
constexpr int HelpDraventisExport = 34;
constexpr int MenuSlotPlies = 25;
constexpr int MenuSlotLaminates = 24;

// A card type: entry text, whether it exports plies, the view type of its
// output macro and its parameter dialog with the dialog's user value.
struct DraventisCard {
    const char* text;
    bool plies;
    int viewType;
    const char* paramDialog;
    DialogProc paramProc;
    int paramMode;
};
const DraventisCard DraventisCards[] = {
    {"PCOMP", false, 78, "FEPCOMPDLG", FePcompDlgProc, 2},
    {"PCOMPG", false, 79, "FEPCOMPGDLG", FePcompgDlgProc, 2},
    {"PCOMPP", false, 80, "FEPCOMPPDLG", FePcomppDlgProc, 2},
    {"PCOMPEXT", false, 81, "FEPCOMPDLG", FePcompDlgProc, 2},
    {"PSHELL", false, 82, "FEPSHELLDLG", FePshellDlgProc, 1},
    {"MAT (for shell elements)", true, 85, "FEPCOMPDLG", FePcompDlgProc, 3},
    {"PSOLID (MAT9)", true, 83, "FEPSOLIDDLG", FePsolidDlgProc, 1},
    {"PSOLID (MAT9OR)", true, 84, "FEPSOLIDDLG", FePsolidDlgProc, 1},
};

// The item type of the open export dialog (modal, so one at a time).
int DraventisItemType = IT_LAMINATE;

const DraventisCard* SelectedDraventisCard(kvDialog* dialog)
{
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, CardList);
    if (!text)
        return nullptr;
    for (const DraventisCard& card : DraventisCards)
        if (card.plies == (DraventisItemType == IT_PLY) && *text == card.text)
            return &card;
    return nullptr;
}

void SetDraventisExportDefaults(Handle options)
{
    if (ExportFileNameSlots[DraventisSlot].empty())
        ExportFileNameSlots[DraventisSlot] = GetTxiText(TXI_GEN_FEXPORT_FILE);
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[DraventisSlot].c_str());
    SetItemDoubleVar(0.0, VRX_theta, options);
    SetItemIntVar(VRX_na_pid, 1, options);
    SetItemIntVar(VRX_na_gplyid, 1, options);
    for (int var : {VRX_na_refdist, VRX_na_nsm, VRX_na_sbond, VRX_na_ge})
        SetItemDoubleVar(DBL_MAX, var, options);
    SetItemIntVar(VRX_na_mid, 1, options);
    for (int var : {VRX_na_sym, VRX_na_sout, VRX_na_ft, VRX_na_fstress})
        SetItemIntVar(var, 0, options);
    SetItemDoubleVar(1.0, VRX_na_bstiff, options);
    SetItemDoubleVar(1.0, VRX_na_sthick, options);
    for (int var : {VRX_na_mcs, VRX_na_csys, VRX_na_in, VRX_na_grid, VRX_na_isop})
        SetItemIntVar(var, 0, options);
    SetItemIntVar(VRX_na_plyid, 1, options);
}

int InitDraventisExportDialog(kvDialog* dialog)
{
    DlgSetLabelText(dialog, ItemCaption, PluralCaption(DraventisItemType));
    kvWidget* list = AppGetControl(dialog, CardList);
    AppListBox_Clear(list);
    for (const DraventisCard& card : DraventisCards)
        if (card.plies == (DraventisItemType == IT_PLY))
            AppListBox_Insert(card.text, list, -1);
    AppListBox_Select(0, list);
    Handle options = CurrentExportOptions();
    if (options == nullptr)
        return 0;
    if (GetItemIntVar(options, VRX_dv_defaults) == 0) {
        SetDraventisExportDefaults(options);
        SetItemIntVar(VRX_na_defaults, 0, options);
        SetItemIntVar(VRX_dv_defaults, 1, options);
    }
    DefineFeScales();
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[DraventisSlot].c_str());
    if (AnalysisSelection.values != nullptr)
        ClearArray(AnalysisSelection.values);
    else
        AnalysisSelection.values = CreateArray(64, SK_DBL_TBL);
    ListPreselectedItems(dialog, DraventisItemType);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - Draventis Bulk Data");
    return 1;
}

// The first output macro of the card's view type under the menu slot of the
// exported item type; -1 without a selected card, or after saying so.
int GetDraventisCardMacro(kvDialog* dialog)
{
    const DraventisCard* card = SelectedDraventisCard(dialog);
    if (card == nullptr)
        return -1;
    const int macro =
        FindMacroBySlotType(DraventisItemType == IT_PLY ? MenuSlotPlies : MenuSlotLaminates, card->viewType);
    if (macro < 0)
        AppMessage(dialog, "No output macro for Draventis %s", DraventisItemType == IT_PLY ? "plies" : "laminates");
    return macro;
}

void OpenDraventisCardParams(kvDialog* dialog)
{
    if (const DraventisCard* card = SelectedDraventisCard(dialog))
        AppRunDialog(AnyWidget(dialog), card->paramDialog, card->paramProc, card->paramMode);
}

void PreviewDraventisExport(kvDialog* dialog)
{
    if (!PrepareExport(dialog, DraventisItemType))
        return;
    const int macro = GetDraventisCardMacro(dialog);
    if (macro < 0)
        return;
    if (void* window = RunReportMacro(dialog, macro, 1))
        RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
}

void WriteDraventisExport(kvDialog* dialog)
{
    if (PrepareExport(dialog, DraventisItemType))
        WriteOutputMacroFile(GetDraventisCardMacro(dialog), DraventisSlot, dialog);
}

} // namespace

int FeExportDraventisDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        DraventisItemType = value == IT_PLY ? IT_PLY : IT_LAMINATE;
        if (!InitDraventisExportDialog(dialog))
            AppSetEndCode(dialog, DLG_CANCEL);
        return 0;
    case ParametersButton:
        OpenDraventisCardParams(dialog);
        return 0;
    case PreviewButton:
        PreviewDraventisExport(dialog);
        return 0;
    case DLG_OK:
        if (AppFileDialog("Save", FK_FEM, ExportFolder, "Save as", ExportFileNameSlots[DraventisSlot]) == 0)
            return 0;
        WriteDraventisExport(dialog);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    default:
        ExportFrameMessage(dialog, code, DraventisItemType, HelpDraventisExport);
        return 0;
    }
}
