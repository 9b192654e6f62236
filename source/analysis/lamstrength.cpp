// The laminate strength specification DEFLAMSTRENGTH: the strength
// allowables of the selected laminates by first-ply failure or the degraded
// laminate, optionally at an operating temperature and moisture.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>

namespace {

constexpr int LaminateListId = 206;
constexpr int SelectId = 350;
constexpr int FpfId = 549;
constexpr int DlfId = 554;
constexpr int TemperatureLabelId = 120;
constexpr int TemperatureId = 121;
constexpr int MoistureLabelId = 122;
constexpr int MoistureId = 123;
constexpr int MacroComboId = 1137;
constexpr int OptionsId = 357;
constexpr int ApplyMessage = 1150;
constexpr int HelpStrength = 174;

struct StrengthState {
    int rememberedFpf = 1;
    int fpf = 1;
    int itemType = IT_LAMINATE;
    int applied = 0;
    SpecMacroChoice macros;
    SpecSnapshot lastRun;
    SpecSnapshot current;
};
StrengthState State;

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

double OptionDouble(int var)
{
    Handle options = OptionsItem();
    return options != nullptr ? GetItemDoubleVar(var, options) : DBL_MAX;
}

int ReadStrengthEnvironment(kvDialog* dialog)
{
    Handle options = OptionsItem();
    const double temperature = DlgGetEditDouble(dialog, TemperatureId, QC_TEMPERATURE, FieldReport::Report);
    if (temperature == -DBL_MAX) {
        DlgSetFocus(dialog, TemperatureId);
        return 0;
    }
    if (options != nullptr)
        SetItemDoubleVar(temperature, VRG_env_temp, options);
    const double moisture = DlgGetEditDouble(dialog, MoistureId, QC_MOISTURE, FieldReport::Report);
    if (moisture == -DBL_MAX) {
        DlgSetFocus(dialog, MoistureId);
        return 0;
    }
    if (options != nullptr)
        SetItemDoubleVar(moisture, VRG_env_moist, options);
    return 1;
}

int MenuSlot()
{
    if (State.itemType == IT_MS_LAMINATE)
        return 53;
    return State.rememberedFpf != 0 ? 51 : 52;
}

void TakeCurrentSnapshot()
{
    Handle options = OptionsItem();
    const double dlf = options != nullptr ? GetItemIntVar(options, VRG_DLF) : 0;
    TakeSpecSnapshot(State.current, AnalysisSelection.laminates, nullptr, nullptr,
                     {OptionDouble(VRG_env_temp), OptionDouble(VRG_env_moist), dlf}, true);
}

void Apply(kvDialog* dialog)
{
    if (Count(AnalysisSelection.laminates) == 0)
        return;
    State.applied = ReadStrengthEnvironment(dialog);
    if (State.applied == 0)
        return;
    AssignSelectionFailureCriteria();
    LamStrengthSetItems();
    State.rememberedFpf = State.fpf;
    if (Handle options = OptionsItem())
        SetItemIntVar(VRG_DLF, State.fpf != 0 ? 0 : 1, options);
}

void Refresh(kvDialog* dialog, bool first)
{
    AppSendMessage(AnyWidget(dialog), ApplyMessage, 0);
    RefreshSpecMacros(dialog, State.macros, MenuSlot(), Count(AnalysisSelection.laminates) > 1 ? 18 : 1, first);
    TakeCurrentSnapshot();
    if (!SameSpecSnapshot(State.current, State.lastRun))
        MarkSpecificationChanged();
}

void ShowEnvironment(kvDialog* dialog)
{
    DlgSetLabelText(dialog, TemperatureLabelId, FormatTxiText(TXI_FMT_TEMP, GetUnitLabel(QC_TEMPERATURE)).c_str());
    DlgSetLabelText(dialog, MoistureLabelId, FormatTxiText(TXI_FMT_MOISTURE, GetUnitLabel(QC_MOISTURE)).c_str());
    DlgSetEditDouble(dialog, TemperatureId, QC_TEMPERATURE, OptionDouble(VRG_env_temp));
    DlgSetEditDouble(dialog, MoistureId, QC_MOISTURE, OptionDouble(VRG_env_moist));
}

void Initialise(kvDialog* dialog, intptr_t value)
{
    State.itemType = value == IT_MS_LAMINATE ? IT_MS_LAMINATE : IT_LAMINATE;
    State.fpf = State.rememberedFpf;
    State.applied = 0;
    EnsureSelectionList(&AnalysisSelection.laminates);
    FillListWithItemNames(dialog, LaminateListId, AnalysisSelection.laminates, nullptr, VRL_Name);
    ShowEnvironment(dialog);
    AppSetCheck(dialog, FpfId, State.fpf != 0);
    AppSetCheck(dialog, DlfId, State.fpf == 0);
    SetOptionsSummaryLabel(dialog, 1, 0);
    ResetSpecSnapshot(State.lastRun);
    ResetSpecSnapshot(State.current);
    State.macros.macros.clear();
    Refresh(dialog, true);
}

void Run(kvDialog* dialog)
{
    if (PrepareSelectedLaminates(dialog, MenuSlot(), false) == 0)
        return;
    SaveAnalysisSelection();
    TakeCurrentSnapshot();
    CopySpecSnapshot(State.lastRun, State.current);
    RunSpecMacro(dialog, State.macros);
    RestoreAnalysisSelection();
}

} // namespace

void ResetStrengthState()
{
    FreeAnalysisOptions(&State.lastRun.options);
    FreeAnalysisOptions(&State.current.options);
    State = StrengthState{};
}

int LamStrengthDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog, value);
        return 0;
    case ApplyMessage:
        Apply(dialog);
        return 0;
    case SelectId:
        if (SelectSpecObjectsDialog(dialog, SelectId, LaminateFilterOf(State.itemType), 1, 0, 0) == 1)
            FillListWithItemNames(dialog, LaminateListId, AnalysisSelection.laminates, nullptr, VRL_Name);
        Refresh(dialog, false);
        return 0;
    case FpfId:
    case DlfId:
        State.fpf = code == FpfId;
        AppSetCheck(dialog, FpfId, State.fpf != 0);
        AppSetCheck(dialog, DlfId, State.fpf == 0);
        Refresh(dialog, false);
        return 0;
    case TemperatureId:
    case MoistureId:
        if (value == EV_EDIT_FOCUS_OUT)
            Refresh(dialog, false);
        return 0;
    case OptionsId:
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK)
            SetOptionsSummaryLabel(dialog, 1, 0);
        Refresh(dialog, false);
        return 0;
    case MacroComboId:
        if (value == EV_COMBO_PICKED)
            State.macros.selected = DlgGetComboIndex(dialog, MacroComboId);
        return 0;
    case DLG_OK:
        if (Count(AnalysisSelection.laminates) == 0)
            AppSendMessage(AnyWidget(dialog), SelectId, EV_CLICKED);
        else {
            // The fields are applied first, so that a value typed just
            // before OK counts.
            Refresh(dialog, false);
            if (State.applied == 1)
                Run(dialog);
        }
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpStrength);
        return 0;
    case DLG_CANCEL:
        EndSpecDialog(dialog, code);
        return 0;
    case MSG_CLOSE:
        CloseOpenResultWindows();
        EndSpecDialog(dialog, code);
        return 0;
    default:
        return 0;
    }
}
