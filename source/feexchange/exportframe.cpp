// The FE export dialog FEXPORTNASTRANDLG: the items to export, their
// selection, the card types of the NASTRAN target with their output macros,
// the preview and the export into a file; and the routines every export target
// shares.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "results/results.h"

#include <string_view>

namespace {

using namespace export_frame;

constexpr int HelpSelectObjects = 180;
constexpr int HelpNastranExport = 31;
constexpr int NastranSlot = 0;

const ControlTemplate ExportControls[] = {
    {CT_LABEL, ItemCaption, "DLG_LABEL", 6, 8, 100, 8, 0, "Laminates"},
    {CT_PUSHBUTTON, SelectButton, "DLG_SELECT", 120, 5, 50, 14, 0, "Select..."},
    {CT_LISTBOX, ItemList, "DLG_LIST", 6, 22, 164, 70, 0, nullptr},
    {CT_LABEL, -1, nullptr, 6, 100, 100, 8, 0, "Element/Property"},
    {CT_LISTBOX, CardList, "DLG_LISTX", 6, 112, 164, 56, 0, nullptr},
    {CT_PUSHBUTTON, ParametersButton, "DLG_PARAMETER", 180, 112, 56, 14, 0, "Parameters"},
    {CT_PUSHBUTTON, UnitsButton, "DLG_UNITS", 180, 130, 56, 14, 0, "FE Units"},
    {CT_PUSHBUTTON, PreviewButton, "DLG_VIEW", 180, 148, 56, 14, 0, "Preview"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 70, 178, 52, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 127, 178, 52, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 184, 178, 52, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate ExportTemplates[] = {
    {"FEXPORTNASTRANDLG", "FE Export MSC.Nastran", ExportControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// A NASTRAN card type: its entry text, the view type of its output macro and
// its parameter dialog with the dialog's user value. The first four export
// laminates, the last two plies.
struct NastranCard {
    const char* text;
    int viewType;
    const char* paramDialog;
    DialogProc paramProc;
    int paramMode;
};
constexpr NastranCard NastranCards[] = {
    {"PCOMP", 69, "FEPCOMPDLG", FePcompDlgProc, 0},
    {"PCOMPEXT", 70, "FEPCOMPDLG", FePcompDlgProc, 0},
    {"PCOMPEXT_short_format", 71, "FEPCOMPDLG", FePcompDlgProc, 0},
    {"PSHELL", 72, "FEPSHELLDLG", FePshellDlgProc, 0},
    {"MAT (for shell elements)", 74, "FEPCOMPDLG", FePcompDlgProc, 1},
    {"PSOLID (MAT9)", 73, "FEPSOLIDDLG", FePsolidDlgProc, 0},
};

// The item type of the open export dialog (modal, so one at a time).
int ExportItemType = IT_LAMINATE;

Array** SelectionCell(int type)
{
    return type == IT_PLY ? &AnalysisSelection.plies : &AnalysisSelection.laminates;
}

void AddCard(kvDialog* dialog, const char* text)
{
    AppListBox_Insert(text, AppGetControl(dialog, CardList), -1);
}

// Lists the card types of the item type that have macros; 1 when any.
int FillNastranCardTypes(int type, kvDialog* dialog)
{
    AppListBox_Clear(AppGetControl(dialog, CardList));
    if (type == IT_PLY) {
        if (CountMacrosOfViewType(73) == 0) {
            AppMessage(dialog, "No output macro for %s", "PSOLID (MAT9)");
            return 0;
        }
        AddCard(dialog, "MAT (for shell elements)");
        AddCard(dialog, "PSOLID (MAT9)");
    } else {
        const int pshell = CountMacrosOfViewType(72), pcomp = CountMacrosOfViewType(69), pcompExt = CountMacrosOfViewType(70);
        if (pshell == 0 && pcomp == 0) {
            AppMessage(dialog, "No output macros for %s or %s", "PCOMP", "PSHELL");
            return 0;
        }
        if (pcomp > 0)
            AddCard(dialog, "PCOMP");
        if (pcompExt > 0) {
            AddCard(dialog, "PCOMPEXT");
            AddCard(dialog, "PCOMPEXT_short_format");
        }
        if (pshell > 0)
            AddCard(dialog, "PSHELL");
    }
    AppListBox_Select(0, AppGetControl(dialog, CardList));
    return 1;
}

const NastranCard* SelectedCard(kvDialog* dialog)
{
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, CardList);
    if (!text)
        return nullptr;
    for (const NastranCard& card : NastranCards)
        if (*text == card.text)
            return &card;
    return nullptr;
}

int GetNastranCardMacro(kvDialog* dialog)
{
    const NastranCard* card = SelectedCard(dialog);
    return card != nullptr ? FindMacroByViewType(card->viewType) : -1;
}

// The selected card's parameter dialog, modal over the export dialog.
void OpenNastranCardParams(kvDialog* dialog)
{
    if (const NastranCard* card = SelectedCard(dialog))
        AppRunDialog(AnyWidget(dialog), card->paramDialog, card->paramProc, card->paramMode);
}

void SetNastranExportDefaults(Handle options)
{
    SetItemDoubleVar(0.0, VRX_theta, options);
    SetItemIntVar(VRX_na_pid, 1, options);
    SetItemIntVar(VRX_na_mid, 1, options);
    for (int var : {VRX_na_refdist, VRX_na_nsm, VRX_na_sbond, VRX_na_ge})
        SetItemDoubleVar(DBL_MAX, var, options);
    for (int var : {VRX_na_sym, VRX_na_sout, VRX_na_ft, VRX_na_fstress, VRX_na_mcs, VRX_na_csys, VRX_na_in,
                    VRX_na_grid, VRX_na_isop})
        SetItemIntVar(var, 0, options);
    SetItemDoubleVar(1.0, VRX_na_bstiff, options);
    SetItemDoubleVar(1.0, VRX_na_sthick, options);
    if (ExportFileNameSlots[NastranSlot].empty())
        ExportFileNameSlots[NastranSlot] = GetTxiText(TXI_GEN_FEXPORT_FILE);
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[NastranSlot].c_str());
}

int InitNastranExportDialog(kvDialog* dialog, int type)
{
    if (!FillNastranCardTypes(type, dialog))
        return 0;
    DlgSetLabelText(dialog, ItemCaption, PluralCaption(type));
    Handle options = CurrentExportOptions();
    if (options == nullptr)
        return 0;
    if (GetItemIntVar(options, VRX_na_defaults) == 0) {
        SetNastranExportDefaults(options);
        SetItemIntVar(VRX_na_defaults, 1, options);
        SetItemIntVar(VRX_dv_defaults, 0, options);
    }
    DefineFeScales();
    if (Handle laminate = GetCurrentItem(IT_LAMINATE))
        GetItemDoubleVar(VRL_h, laminate);
    SetItemDoubleVar(DBL_MAX, VRX_na_z1, options);
    SetItemDoubleVar(DBL_MAX, VRX_na_z2, options);
    SetItemStringVar(VRX_FileName, options, PluralCaption(type));
    Array* angles = AnalysisSelection.values;
    if (angles != nullptr)
        ClearArray(angles);
    else
        AnalysisSelection.values = CreateArray(64, SK_DBL_TBL);
    ListPreselectedItems(dialog, type);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - NASTRAN");
    return 1;
}

void PreviewExport(kvDialog* dialog, int type)
{
    if (!PrepareExport(dialog, type))
        return;
    const int macro = GetNastranCardMacro(dialog);
    if (macro < 0) {
        const NastranCard* card = SelectedCard(dialog);
        AppMessage(dialog, "No output macro for %s", card != nullptr ? card->text : "");
        return;
    }
    if (void* window = RunReportMacro(dialog, macro, 1))
        RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
}

void ExportToFile(kvDialog* dialog, int type)
{
    if (AppFileDialog("Save", FK_NASTRAN, ExportFolder, "Save as", ExportFileNameSlots[NastranSlot]) == 0)
        return;
    if (PrepareExport(dialog, type))
        WriteOutputMacroFile(GetNastranCardMacro(dialog), NastranSlot, dialog);
    AppSetEndCode(dialog, DLG_OK);
}

} // namespace

int PrepareExport(kvDialog* dialog, int type, int angleVar)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    const double theta = options != nullptr ? GetItemDoubleVar(angleVar, options) : 0.0;
    SetDoubleVar(type == IT_PLY ? VRG_PlyAngle : VRG_LamAngle, theta);
    if (AnalysisSelection.values == nullptr)
        AnalysisSelection.values = CreateArray(64, SK_DBL_TBL);
    SetDoubleArrayElem(0, AnalysisSelection.values, theta);
    return CheckExportApplies(dialog, type);
}

const char* PluralCaption(int type)
{
    const char* caption = GetItemTypeCaption(type, 1);
    return caption != nullptr ? caption : "";
}

// The first export options item of the current case, made when there is none,
// as the current item of its type.
Handle CurrentExportOptions()
{
    Handle options = GetNthItem(0, IT_FEXPORT);
    if (options == nullptr)
        options = CreateStoreItem(IT_FEXPORT);
    if (options != nullptr)
        SetCurrentItem(options);
    return options;
}

// Every FE scale of the options item that is undefined becomes 1 (the
// temperature offset 0); the heat-power scale only with `heatPower`.
void DefineFeScales(bool heatPower)
{
    Handle general = GetCurrentItem(IT_GENERAL);
    if (general == nullptr)
        return;
    for (int var : {VRG_fescale_length, VRG_fescale_force, VRG_fescale_mass, VRG_fescale_modulus,
                    VRG_fescale_Tscale, VRG_fescale_heatPower, VRG_fescale_Toffset})
        if ((heatPower || var != VRG_fescale_heatPower) && GetItemDoubleVar(var, general) >= RF_CRIT)
            SetItemDoubleVar(var == VRG_fescale_Toffset ? 0.0 : 1.0, var, general);
}

// Makes the first listed item current, its type's current items cleared.
void MakeFirstSelectedCurrent(int type, const Array* handles)
{
    ClearCurrentItemTree(type);
    if (Handle first = GetHandleArrayElem(handles, 0))
        SetCurrentItem(first);
}

void ListPreselectedItems(kvDialog* dialog, int type)
{
    const Array* selected = CollectPreselectedItems(type);
    if (FillExportItemList(dialog, type, selected) == 0)
        AppPostMessage(AnyWidget(dialog), SelectButton, EV_CLICKED);
    else
        MakeFirstSelectedCurrent(type, selected);
}

int CheckExportApplies(kvDialog* dialog, int type)
{
    const int kind = type == IT_PLY ? 25 : 24;
    if (IsEnvironmentDistributed() && !CheckDistributedEnvironment(dialog, kind))
        return 0;
    return CheckAnalysisApplicability(dialog, kind) != 0;
}

const Array* CollectPreselectedItems(int type)
{
    if (type == IT_PLY)
        CollectSelectedPlies();
    else
        CollectSelectedItems(type);
    return EnsureSelectionList(SelectionCell(type));
}

int FillExportItemList(kvDialog* dialog, int type, const Array* handles)
{
    kvWidget* list = AppGetControl(dialog, ItemList);
    AppListBox_Clear(list);
    const int nameVar = GetItemIdentVar(type, IDENT_NAME);
    const int count = handles != nullptr ? handles->count : 0;
    for (int i = 0; i < count; ++i) {
        const char* name = GetItemStringVar(nameVar, GetHandleArrayElem(handles, i));
        AppListBox_Insert(name != nullptr ? name : "", list, -1);
    }
    return count;
}

void SelectExportItems(int type, kvDialog* dialog, int messageId)
{
    if (GetItemCount(type) == 0) {
        AppMessage(dialog, "No %s available", PluralCaption(type));
        return;
    }
    Array* handles = EnsureSelectionList(SelectionCell(type));
    SelectRequest request;
    request.result = handles;
    request.title = GetTxiText(TXI_TITLE_SELECTOBJECT);
    request.helpTopic = HelpSelectObjects;
    request.itemType = type;
    if (type != IT_PLY)
        request.candidateFilter = LamFilterTypeNot0Or3;
    if (RunSelectDialog(dialog, "SELECTDLG", &request) != DLG_OK)
        return;
    if (handles->count == 0) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_SELECT_SOMETHING));
        AppPostMessage(AnyWidget(dialog), messageId, EV_CLICKED);
        return;
    }
    FillExportItemList(dialog, type, handles);
    MakeFirstSelectedCurrent(type, handles);
}

int ExportFrameMessage(kvDialog* dialog, int code, int type, int helpTopic)
{
    switch (code) {
    case SelectButton:
        SelectExportItems(type, dialog, SelectButton);
        return 1;
    case UnitsButton:
        AppRunDialog(AnyWidget(dialog), "FEXPORTUNITS", FeUnitsDlgProc, 0);
        return 1;
    case DLG_HELP:
        ShowHelpTopic(dialog, helpTopic);
        return 1;
    case MSG_CLOSE:
    case DLG_CANCEL:
        AppSetEndCode(dialog, code);
        return 1;
    default:
        return 0;
    }
}

int FeExportNastranDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        ExportItemType = value == IT_PLY ? IT_PLY : IT_LAMINATE;
        if (!InitNastranExportDialog(dialog, ExportItemType))
            AppSetEndCode(dialog, DLG_CANCEL);
        return 0;
    case ParametersButton:
        OpenNastranCardParams(dialog);
        return 0;
    case PreviewButton:
        PreviewExport(dialog, ExportItemType);
        return 0;
    case DLG_OK:
        ExportToFile(dialog, ExportItemType);
        return 0;
    default:
        ExportFrameMessage(dialog, code, ExportItemType, HelpNastranExport);
        return 0;
    }
}

void RegisterFeExportDialogs()
{
    AppRegisterDialogTemplates(ExportTemplates);
}

const ExportEntry* ExportEntries::OfCode(int code) const
{
    for (int k = 0; k < count; ++k)
        if (rows[k].code == code)
            return &rows[k];
    return nullptr;
}

int ExportEntries::SelectedCode(kvDialog* dialog) const
{
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, export_frame::CardList);
    if (!text)
        return -1;
    for (int k = 0; k < count; ++k)
        if (*text == rows[k].text)
            return rows[k].code;
    return -1;
}

int ExportEntries::Macro(kvDialog* dialog, int code) const
{
    const ExportEntry* entry = OfCode(code);
    if (entry == nullptr)
        return -1;
    const int macro = FindMacroByViewType(entry->viewType);
    if (macro < 0)
        AppMessage(dialog, "%s", entry->missing);
    return macro;
}

int ExportEntries::InitDialog(kvDialog* dialog, int itemType, int slot, const char* title) const
{
    DlgSetLabelText(dialog, export_frame::ItemCaption, PluralCaption(itemType));
    kvWidget* list = AppGetControl(dialog, export_frame::CardList);
    AppListBox_Clear(list);
    for (int k = 0; k < count; ++k)
        if ((rows[k].code == plyCode) == (itemType == IT_PLY))
            AppListBox_Insert(rows[k].text, list, -1);
    AppListBox_Select(0, list);
    Handle options = CurrentExportOptions();
    if (options == nullptr)
        return 0;
    DefineFeScales();
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[slot].c_str());
    ListPreselectedItems(dialog, itemType);
    AppSetWindowTitle(AnyWidget(dialog), title);
    return 1;
}

