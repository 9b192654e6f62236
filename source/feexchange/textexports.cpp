// The export targets without card parameters, on the export dialog frame: the
// composite pre-processor scripts and material file (ANSYS Composite PrepPost
// and Ravelinx .py, Ansys Workbench/ACP .xml) that share the orientation
// defaults of the ANSYS family, and the RadTherm .csv, MSC.Laminate Modeler
// .txt and NISA .neu files. One table row a target holds what differs.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <cfloat>
#include <span>

namespace {

using namespace export_frame;

constexpr int MenuSlotPlies = 25;
constexpr int MenuSlotLaminates = 24;

enum class ParamsButton { Hidden, Disabled };
// Which FE scales the target defines: all seven, or all but the heat power.
enum class Scales { All, NoHeatPower };
// Where the export angle (VRX_orientation) goes before a preview or a write:
// nowhere, into the case's ply or laminate angle, or there and into the first
// analysis angle; the ANSYS family resets it first when the entry changed.
enum class Angle { None, CaseOnly, CaseAndList, AnsysFamily };

// An entry of the list below the items: its text for plies or laminates, its
// macro's view type and its entry code (-1 none).
struct TargetEntry {
    const char* text;
    bool plies;
    int viewType;
    int code;
    const char* missing; // the message when no macro has the view type
};

// A target; with no entries the macro is found by item type alone.
struct TextTarget {
    const char* title;
    int slot;
    int fileKind;
    int helpTopic;
    ParamsButton params;
    Scales scales;
    Angle angle;
    bool clearAngles; // the analysis angle list emptied at initialisation
    int plyViewType, laminateViewType; // without entries (-1: no such export)
    const char* plyMissing;
    const char* laminateMissing;
    bool bySlot;   // the first macro of the view type under the item type's menu slot
    int fixedCode; // the entry code without entries (ANSYS family), else -1
    std::span<const TargetEntry> entries;
};

const TargetEntry AcpEntries[] = {
    {"Sub Laminate", false, 90, 28, "No output macro for ANSYS ACP sub laminates"},
    {"Stackup", false, 91, 29, "No output macro for ANSYS ACP stackup"},
};
const TargetEntry NisaEntries[] = {
    {"MATERIAL", true, 111, -1, "No output macro for NISA MATERIAL"},
    {"NKTP32", false, 109, -1, "No output macro for NISA NKTP32"},
    {"NKTP33", false, 110, -1, "No output macro for NISA NKTP33"},
};

enum TargetId { Acp, Ravelinx, Workbench, Radtherm, LaminateModeler, Nisa, TargetCount };

const TextTarget Targets[TargetCount] = {
    {"FE Export - ANSYS Composite PrepPost", 8, FK_PYTHON, 28, ParamsButton::Hidden, Scales::All,
     Angle::AnsysFamily, true, 89, -1, "No output macro for ANSYS ACP plies", nullptr, false, -1, AcpEntries},
    {"FE Export - Ravelinx", 8, FK_PYTHON, 33, ParamsButton::Hidden, Scales::All, Angle::AnsysFamily, true, 77,
     -1, "No output macro for Ravelinx plies", nullptr, false, 30, {}},
    {"FE Export - Ansys Workbench/ACP", 9, FK_XML, 28, ParamsButton::Hidden, Scales::All, Angle::AnsysFamily,
     true, 88, -1, "No output macro for Ansys Workbench plies", nullptr, false, 31, {}},
    {"FE Export - RadTherm", 12, FK_CSV, 35, ParamsButton::Hidden, Scales::All, Angle::CaseAndList, true, 86,
     87, "No output macro for RadTherm plies", "No output macro for RadTherm laminates", false, -1, {}},
    {"FE Export - MSC.Laminate Modeler", 5, FK_TEXT, 27, ParamsButton::Disabled, Scales::NoHeatPower,
     Angle::None, false, 106, 106, "No output macro for MSC.Laminate Modeler",
     "No output macro for MSC.Laminate Modeler", true, -1, {}},
    {"FE Export - NISA", 6, FK_NISA, 32, ParamsButton::Disabled, Scales::NoHeatPower, Angle::CaseOnly, false,
     -1, -1, nullptr, nullptr, false, -1, NisaEntries},
};

// The open dialog (modal, so one at a time): its item type and entry code.
int ItemType = IT_LAMINATE;
int EntryCode = -1;
// The entry code each ANSYS-family dialog prepared last in this program run.
int LastPreparedCode[TargetCount] = {-1, -1, -1, -1, -1, -1};

const TargetEntry* SelectedEntry(const TextTarget& target, kvDialog* dialog)
{
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, CardList);
    if (!text)
        return nullptr;
    for (const TargetEntry& entry : target.entries)
        if (entry.plies == (ItemType == IT_PLY) && *text == entry.text)
            return &entry;
    return nullptr;
}

int SelectedEntryCode(const TextTarget& target, kvDialog* dialog)
{
    if (target.fixedCode >= 0)
        return target.fixedCode;
    const TargetEntry* entry = SelectedEntry(target, dialog);
    return entry != nullptr ? entry->code : -1;
}

int InitTextExportDialog(const TextTarget& target, kvDialog* dialog)
{
    DlgSetLabelText(dialog, ItemCaption, PluralCaption(ItemType));
    kvWidget* list = AppGetControl(dialog, CardList);
    AppListBox_Clear(list);
    for (const TargetEntry& entry : target.entries)
        if (entry.plies == (ItemType == IT_PLY))
            AppListBox_Insert(entry.text, list, -1);
    AppListBox_Select(0, list);
    Handle options = CurrentExportOptions();
    if (options == nullptr)
        return 0;
    DefineFeScales(target.scales == Scales::All);
    SetItemStringVar(VRX_FileName, options, ExportFileNameSlots[target.slot].c_str());
    if (target.clearAngles) {
        if (AnalysisSelection.values != nullptr)
            ClearArray(AnalysisSelection.values);
        else
            AnalysisSelection.values = CreateArray(64, SK_DBL_TBL);
    }
    ListPreselectedItems(dialog, ItemType);
    AppSetWindowTitle(AnyWidget(dialog), target.title);
    kvWidget* params = AppGetControl(dialog, ParametersButton);
    if (target.params == ParamsButton::Hidden)
        SetWidgetVisible(params, 0);
    else
        AppEnableWidget(params, 0);
    return 1;
}

// The export angle of the target into the case (and the first analysis
// angle); an undefined orientation counts as 0.
void PrepareTextExportAngle(const TextTarget& target, TargetId id)
{
    Handle options = GetCurrentItem(IT_FEXPORT);
    if (target.angle == Angle::None || options == nullptr)
        return;
    if (target.angle == Angle::AnsysFamily && EntryCode != LastPreparedCode[id]) {
        SetAnsysKeyoptDefaults(EntryCode); // for these codes: the orientation 0 alone
        LastPreparedCode[id] = EntryCode;
    }
    double angle = GetItemDoubleVar(VRX_orientation, options);
    if (angle >= RF_CRIT)
        angle = 0.0;
    SetDoubleVar(ItemType == IT_PLY ? VRG_PlyAngle : VRG_LamAngle, angle);
    if (target.angle == Angle::CaseOnly)
        return;
    if (AnalysisSelection.values == nullptr)
        AnalysisSelection.values = CreateArray(64, SK_DBL_TBL);
    SetDoubleArrayElem(0, AnalysisSelection.values, angle);
}

// The target's output macro for the item type or the selected entry; -1
// after the target's message, or silently without a selected entry.
int GetTextExportMacro(const TextTarget& target, kvDialog* dialog)
{
    int viewType = ItemType == IT_PLY ? target.plyViewType : target.laminateViewType;
    const char* missing = ItemType == IT_PLY ? target.plyMissing : target.laminateMissing;
    if (viewType < 0) {
        const TargetEntry* entry = SelectedEntry(target, dialog);
        if (entry == nullptr)
            return -1;
        viewType = entry->viewType;
        missing = entry->missing;
    }
    const int macro = target.bySlot
                          ? FindMacroBySlotType(ItemType == IT_PLY ? MenuSlotPlies : MenuSlotLaminates, viewType)
                          : FindMacroByViewType(viewType);
    if (macro < 0)
        AppMessage(dialog, "%s", missing);
    return macro;
}

void PreviewTextExport(const TextTarget& target, TargetId id, kvDialog* dialog)
{
    PrepareTextExportAngle(target, id);
    if (!CheckExportApplies(dialog, ItemType))
        return;
    const int macro = GetTextExportMacro(target, dialog);
    if (macro < 0)
        return;
    if (void* window = RunReportMacro(dialog, macro, 1))
        RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
}

void WriteTextExport(const TextTarget& target, TargetId id, kvDialog* dialog)
{
    if (AppFileDialog("Save", target.fileKind, ExportFolder, "Save as", ExportFileNameSlots[target.slot]) == 0)
        return;
    PrepareTextExportAngle(target, id);
    if (CheckExportApplies(dialog, ItemType))
        WriteOutputMacroFile(GetTextExportMacro(target, dialog), target.slot, dialog);
    AppSetEndCode(dialog, DLG_OK);
}

template <TargetId Id>
int TextExportDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    const TextTarget& target = Targets[Id];
    switch (code) {
    case MSG_INIT: {
        ItemType = value == IT_PLY ? IT_PLY : IT_LAMINATE;
        if (!InitTextExportDialog(target, dialog)) {
            AppSetEndCode(dialog, DLG_CANCEL);
            return 0;
        }
        if (target.angle != Angle::AnsysFamily)
            return 0;
        EntryCode = SelectedEntryCode(target, dialog);
        Handle options = GetCurrentItem(IT_FEXPORT);
        if (GetItemIntVar(options, VRX_an_defaults) == 0) {
            SetAnsysKeyoptDefaults(EntryCode);
            SetItemIntVar(VRX_an_defaults, 1, options);
            LastPreparedCode[Id] = EntryCode;
        }
        return 0;
    }
    case CardList:
        if (target.angle == Angle::AnsysFamily && value == EV_SELECTION)
            EntryCode = SelectedEntryCode(target, dialog);
        return 0;
    case PreviewButton:
        PreviewTextExport(target, Id, dialog);
        return 0;
    case DLG_OK:
        WriteTextExport(target, Id, dialog);
        return 0;
    default:
        ExportFrameMessage(dialog, code, ItemType, target.helpTopic);
        return 0;
    }
}

} // namespace

int FeExportAcpDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return TextExportDlgProc<Acp>(dialog, code, value);
}

int FeExportRavelinxDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return TextExportDlgProc<Ravelinx>(dialog, code, value);
}

int FeExportWorkbenchDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return TextExportDlgProc<Workbench>(dialog, code, value);
}

int FeExportRadthermDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return TextExportDlgProc<Radtherm>(dialog, code, value);
}

int FeExportLaminateModelerDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return TextExportDlgProc<LaminateModeler>(dialog, code, value);
}

int FeExportNisaDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    return TextExportDlgProc<Nisa>(dialog, code, value);
}

void ResetTextExportState()
{
    for (int& code : LastPreparedCode)
        code = -1;
}
