// The LS-DYNA export target: the selected laminates as composite parts of a
// keyword file, with the part options of the parameter dialog LSDYNADLG. The
// laminate results of the current laminate are a cache the export clears
// before its preview or file.
#include "feexchange/feexchange.h"
#include "feexchange/feexchange_internal.h"

#include "analysis/analysis.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "results/results.h"

#include <cfloat>
#include <climits>

namespace {

using namespace export_frame;

// Writes or previews laminates as LS-DYNA composite parts by running an output macro, with the
// parameters kept on the FE export options item. The selected list entry decides the macro; the
// parameter dialog fills the item through LsDynaOptionTable for combos and LsDynaFields for edits.
// Before a preview or a file, PrepareLsDynaLaminate drops the cached laminate results and hands
// the orientation to the analysis variables, so it has to come ahead of the macro. The two
// material rows of the dialog share ApplyModelRow, which enables one of two combos by the chosen
// model.
constexpr int EntryList = CardList;
// This target's place in ExportFileNameSlots, used for the file dialog and the writing alike.
constexpr int LsDynaSlot = 7;
constexpr int HelpLsDyna = 55;
// Entry code of "PART_COMP"; GetLsDynaEntryCode returns it, and it is not the view type by which
// the macro is looked up.
constexpr int PartComposite = 27;
constexpr int PartCompositeViewType = 112;

constexpr int PartId = 1321;
// Its values skip numbers, so row and value differ: "6-S/R Hughes-Liu" is row 4 but stores 6.
constexpr int Elform = 1322;
constexpr int Shrf = 1320;
constexpr int Nloc = 1323;
constexpr int Hgid = 1324;
// One set of ids per material row: "Reinforced ply, UD" stores the VRX_ls_RU variables,
// "Reinforced ply, other" the VRX_ls_RO ones.
constexpr int UdModel = 627, UdMatrixFailure = 622, UdFailureSurface = 624;
constexpr int OtherModel = 626, OtherMatrixFailure = 629, OtherFailureSurface = 631;
constexpr int MaterialId = 512;
constexpr int Orientation = 1220;

// The entries of the parameter dialog's combos and the values they store.
const OptionTable LsDynaOptionTable[] = {
    {Elform, "1-Hughes-Liu", 1, VRX_ls_elform},
    {Elform, "2-Belytschko-Tsai", 2, VRX_ls_elform},
    {Elform, "3-BCIZ triangular shell", 3, VRX_ls_elform},
    {Elform, "4-C0 triangular shell", 4, VRX_ls_elform},
    {Elform, "6-S/R Hughes-Liu", 6, VRX_ls_elform},
    {Elform, "7-S/R co-rotational Hughes-Liu", 7, VRX_ls_elform},
    {Elform, "8-Belytschko-Leviathan shell", 8, VRX_ls_elform},
    {Elform, "9-Fully integrated Belytschko-Tsai membrane", 9, VRX_ls_elform},
    {Elform, "10-Belytschko-Wong-Chiang", 10, VRX_ls_elform},
    {Elform, "11-Fast (co-rotational) Hughes-Liu", 11, VRX_ls_elform},
    {Elform, "16-Fully integrated shell element", 16, VRX_ls_elform},
    {Shrf, "0", 0, VRX_ls_shrf},
    {Shrf, "1", 1, VRX_ls_shrf},
    {Shrf, "isotropic", 2, VRX_ls_shrf},
    {Shrf, "mean", 3, VRX_ls_shrf},
    {Shrf, "k_zx", 4, VRX_ls_shrf},
    {Shrf, "k_yz", 5, VRX_ls_shrf},
    {Nloc, "top surface", 0, VRX_ls_nloc},
    {Nloc, "mid-surface", 1, VRX_ls_nloc},
    {Nloc, "bottom surface", 2, VRX_ls_nloc},
    {UdModel, "54", 0, VRX_ls_RU_mm},
    {UdModel, "58", 1, VRX_ls_RU_mm},
    {UdMatrixFailure, "tension", 0, VRX_ls_RU_mf},
    {UdMatrixFailure, "compression", 1, VRX_ls_RU_mf},
    {UdMatrixFailure, "minimum", 2, VRX_ls_RU_mf},
    {UdMatrixFailure, "mean", 3, VRX_ls_RU_mf},
    {UdFailureSurface, "interaction", 0, VRX_ls_RU_fs},
    {UdFailureSurface, "UD", 1, VRX_ls_RU_fs},
    {UdFailureSurface, "independent", 2, VRX_ls_RU_fs},
    {OtherModel, "54", 0, VRX_ls_RO_mm},
    {OtherModel, "58", 1, VRX_ls_RO_mm},
    {OtherMatrixFailure, "tension", 0, VRX_ls_RO_mf},
    {OtherMatrixFailure, "compression", 1, VRX_ls_RO_mf},
    {OtherMatrixFailure, "minimum", 2, VRX_ls_RO_mf},
    {OtherMatrixFailure, "mean", 3, VRX_ls_RO_mf},
    {OtherFailureSurface, "interaction", 0, VRX_ls_RO_fs},
    {OtherFailureSurface, "UD", 1, VRX_ls_RO_fs},
    {OtherFailureSurface, "independent", 2, VRX_ls_RO_fs},
    {0, nullptr, 0, 0},
};

// The fields of the parameter dialog in the order they are checked; all must
// be given.
const ParamEntry LsDynaFields[] = {
    {CT_EDIT, PartId, VRX_ls_pid, true},
    {CT_EDIT, Hgid, VRX_ls_hgid, true},
    {CT_EDIT, MaterialId, VRX_ls_mid, true},
    {CT_EDIT, Orientation, VRX_orientation, true, QC_PLAIN},
    {-1, 0, 0},
};

int GetLsDynaEntryCode(kvDialog* dialog)
{
    const std::optional<std::string> text = DlgGetListSelectionText(dialog, EntryList);
    // The text must equal the one InitLsDynaExportDialog inserts; with no selection or another
    // text the result is -1, which stops the preview and keeps the parameter dialog shut.
    return text && *text == "PART_COMP" ? PartComposite : -1;
}

int GetLsDynaExportMacro(kvDialog* dialog)
{
    // No entry gives -1 without a message; a missing macro gives a negative result with one.
    if (GetLsDynaEntryCode(dialog) != PartComposite)
        return -1;
    const int macro = FindMacroByViewType(PartCompositeViewType);
    if (macro < 0)
        AppMessage(dialog, "No output macro for LS-DYNA Part Composite");
    return macro;
}

void InitLsDynaExportDialog(kvDialog* dialog)
{
    Handle options = CurrentExportOptions();
    // An undefined orientation marks options that were not set up yet. Setting it to 0 ends that
    // state, so later openings keep the user's values.
    if (options != nullptr && GetItemDoubleVar(VRX_orientation, options) == DBL_MAX) {
        SetItemDoubleVar(0.0, VRX_orientation, options);
        SetItemIntVar(VRX_ls_pid, 1, options);
        SetItemIntVar(VRX_ls_mid, 1, options);
        // These are stored values, not rows: 2 is "isotropic", the 1 below is "mid-surface" and
        // the 2 after it "2-Belytschko-Tsai".
        SetItemIntVar(VRX_ls_shrf, 2, options);
        SetItemIntVar(VRX_ls_nloc, 1, options);
        SetItemIntVar(VRX_ls_elform, 2, options);
    }
    // The macro reads the FE scales of the case; undefined ones are the SI
    // units GetFeScale takes them for.
    DefineFeScales();
    kvWidget* list = AppGetControl(dialog, EntryList);
    AppListBox_Clear(list);
    AppListBox_Insert("PART_COMP", list, -1);
    AppListBox_Select(0, list);
    AppSetWindowTitle(AnyWidget(dialog), "FE Export - LS-DYNA");
    DlgSetLabelText(dialog, ItemCaption, GetTxiText(TXI_ITEM_LAMINATES));
    ListPreselectedItems(dialog, IT_LAMINATE);
}

// The laminate results of the current laminate go (the export's orientation
// changes what they would hold) and the orientation becomes the laminate angle
// and the first analysis angle.
void PrepareLsDynaLaminate()
{
    DeleteStoreItemsOfType(IT_LAMRES);
    Handle options = GetCurrentItem(IT_FEXPORT);
    const double orientation = options != nullptr ? GetItemDoubleVar(VRX_orientation, options) : 0.0;
    SetDoubleVar(VRG_LamAngle, orientation);
    // The angle array may not exist. Clearing it first leaves the orientation as the sole analysis
    // angle: angles 0, 45 and 90 with an orientation of 30 become just 30.
    if (AnalysisSelection.values != nullptr) {
        ClearArray(AnalysisSelection.values);
        SetDoubleArrayElem(0, AnalysisSelection.values, orientation);
    }
}

void WriteLsDynaExport(kvDialog* dialog)
{
    if (CheckExportApplies(dialog, IT_LAMINATE))
        WriteOutputMacroFile(GetLsDynaExportMacro(dialog), LsDynaSlot, dialog);
}

// ---- the parameter dialog ----

// A material row: model "54" chooses the matrix failure, "58" the failure
// surface.
void ApplyModelRow(kvDialog* dialog, int model, int matrixFailure, int failureSurface)
{
    // An empty combo counts as not first, so the failure surface is enabled then, as it is for
    // "58" in row 1.
    const bool first = AppCombo_Count(AppGetControl(dialog, model)) > 0 && DlgGetComboIndex(dialog, model) == 0;
    // Exactly one of the two is enabled; the disabled combo is not cleared here, so its choice is
    // still there when the model is switched back.
    DlgEnable(dialog, matrixFailure, first);
    DlgEnable(dialog, failureSurface, !first);
}

void LoadLsDynaParams(kvDialog* dialog)
{
    // Entries must exist before ShowOptionCombos can select one, and the model rows depend on the
    // selection that results.
    FillOptionCombos(dialog, LsDynaOptionTable);
    ShowOptionCombos(LsDynaOptionTable, dialog);
    ApplyModelRow(dialog, UdModel, UdMatrixFailure, UdFailureSurface);
    ApplyModelRow(dialog, OtherModel, OtherMatrixFailure, OtherFailureSurface);
    ShowParamEntries(dialog, LsDynaFields);
}

int StoreLsDynaParams(kvDialog* dialog)
{
    // There is nothing to store into, so 1 lets the dialog close.
    if (GetCurrentItem(IT_FEXPORT) == nullptr)
        return 1;
    // The edits go first because they can be refused; on 0 the combo values and the laminate angle
    // stay as they were.
    if (!CommitParamDataMap(dialog, LsDynaFields))
        return 0;
    StoreOptionCombos(LsDynaOptionTable, dialog);
    // Keeps the laminate angle equal to the orientation just stored, ahead of a preview or export.
    SetDoubleVar(VRG_LamAngle, GetDoubleVar(VRX_orientation));
    return 1;
}

// Makes two controls from one row: for y = 16 the label sits at 18 and the edit at 16.
#define KV_ROW(id, y, text)                                                                                      \
    {CT_LABEL, -1, nullptr, 12, (y) + 2, 60, 8, 0, text}, { CT_EDIT, id, nullptr, 80, y, 60, 12, 0, nullptr }
// Combo version of KV_ROW; its width of 170 instead of 60 makes room for the long Elform texts.
#define KV_COMBO_ROW(id, y, text)                                                                                \
    {CT_LABEL, -1, nullptr, 12, (y) + 2, 60, 8, 0, text}, { CT_COMBOBOX, id, nullptr, 80, y, 170, 80, 0, nullptr }
// The ids tie the controls to LsDynaOptionTable and LsDynaFields: an edit or combo needs its rows
// there to be filled and stored.
const ControlTemplate LsDynaControls[] = {
    {CT_GROUPBOX, -1, nullptr, 4, 4, 282, 104, 0, "Variable"},
    KV_ROW(PartId, 16, "Part ID"),
    KV_COMBO_ROW(Elform, 32, "Elform"),
    KV_COMBO_ROW(Shrf, 48, "Shrf"),
    KV_COMBO_ROW(Nloc, 64, "Nloc"),
    KV_ROW(Hgid, 80, "Hgid"),
    {CT_GROUPBOX, -1, nullptr, 4, 112, 282, 100, 0, "Material data"},
    {CT_LABEL, -1, nullptr, 96, 124, 58, 8, 0, "Material model"},
    {CT_LABEL, -1, nullptr, 158, 124, 58, 8, 0, "Matrix failure"},
    {CT_LABEL, -1, nullptr, 220, 124, 60, 8, 0, "Failure surface"},
    {CT_LABEL, -1, nullptr, 12, 140, 80, 8, 0, "Reinforced ply, UD"},
    {CT_COMBOBOX, UdModel, nullptr, 96, 138, 58, 60, 0, nullptr},
    {CT_COMBOBOX, UdMatrixFailure, nullptr, 158, 138, 58, 60, 0, nullptr},
    {CT_COMBOBOX, UdFailureSurface, nullptr, 220, 138, 60, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 12, 158, 80, 8, 0, "Reinforced ply, other"},
    {CT_COMBOBOX, OtherModel, nullptr, 96, 156, 58, 60, 0, nullptr},
    {CT_COMBOBOX, OtherMatrixFailure, nullptr, 158, 156, 58, 60, 0, nullptr},
    {CT_COMBOBOX, OtherFailureSurface, nullptr, 220, 156, 60, 60, 0, nullptr},
    {CT_LABEL, -1, nullptr, 12, 178, 80, 8, 0, "Material ID from"},
    {CT_EDIT, MaterialId, nullptr, 96, 176, 50, 12, 0, nullptr},
    {CT_LABEL, -1, nullptr, 12, 194, 80, 8, 0, "Laminate orientation"},
    {CT_EDIT, Orientation, nullptr, 96, 192, 50, 12, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 128, 218, 50, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 182, 218, 50, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 236, 218, 50, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};
#undef KV_COMBO_ROW
#undef KV_ROW

// The null row ends the table; the dialog name must equal the one FeExportLsDynaDlgProc runs.
const DialogTemplate LsDynaTemplates[] = {
    {"LSDYNADLG", "FE Export LS-DYNA Parameters", LsDynaControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

int LsDynaParamsDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        LoadLsDynaParams(dialog);
        return 0;
    case UdModel:
        if (value == EV_COMBO_PICKED)
            ApplyModelRow(dialog, UdModel, UdMatrixFailure, UdFailureSurface);
        return 0;
    case OtherModel:
        if (value == EV_COMBO_PICKED)
            ApplyModelRow(dialog, OtherModel, OtherMatrixFailure, OtherFailureSurface);
        return 0;
    default:
        // OK and Cancel arrive here too; StoreLsDynaParams is handed over as the function that
        // stores the fields.
        return ParamDialogMessage(dialog, code, HelpLsDyna, StoreLsDynaParams);
    }
}

int FeExportLsDynaDlgProc(kvDialog* dialog, int code, intptr_t)
{
    switch (code) {
    case MSG_INIT:
        InitLsDynaExportDialog(dialog);
        return 0;
    case ParametersButton:
        if (GetLsDynaEntryCode(dialog) == PartComposite)
            AppRunDialog(AnyWidget(dialog), "LSDYNADLG", LsDynaParamsDlgProc, 0);
        return 0;
    case PreviewButton: {
        // Runs before the macro lookup, so results and angle are reset even if no macro is found.
        PrepareLsDynaLaminate();
        const int macro = GetLsDynaExportMacro(dialog);
        if (macro >= 0)
            if (void* window = RunReportMacro(dialog, macro, 1))
                RegisterPinUpResultWindow(static_cast<kvWidget*>(window));
        return 0;
    }
    case DLG_OK:
        // Happens before the file dialog, so cancelling that dialog still leaves the cached
        // results deleted and the angles set.
        PrepareLsDynaLaminate();
        if (AppFileDialog("Save", FK_LSDYNA, ExportFolder, "Save as", ExportFileNameSlots[LsDynaSlot]) == 0)
            return 0;
        WriteLsDynaExport(dialog);
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    default:
        ExportFrameMessage(dialog, code, IT_LAMINATE, HelpLsDyna);
        return 0;
    }
}

void RegisterLsDynaDialogs()
{
    AppRegisterDialogTemplates(LsDynaTemplates);
}
