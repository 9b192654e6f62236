// What the two laminate sensitivity dialogs (layer orientations, ply
// properties) share: the analysis-type switch, the refresh of the macro list
// and of the change check, the opening steps around each dialog's own lists,
// the run of OK, the messages both handle alike and the opener.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "editors/editors.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "results/results.h"
#include "store/store.h"

#include <optional>
#include <string>
#include <vector>

namespace {

enum SensControl : int {
    ID_LAMINATE = 206,
    ID_LOAD = 214,
    ID_BEHAVIOR = 571,
    ID_FAILURE = 347,
    ID_MACRO = 1137,
    ID_SUMMARY = 100,
    ID_OPTIONS = 357,
    MSG_APPLY = 1150,
};

constexpr int ViewTypeNone = 1;
constexpr int ViewTypeLam = 18;

int Count(const Array* list)
{
    return list != nullptr ? list->count : 0;
}

Handle FirstLaminate()
{
    return Count(AnalysisSelection.laminates) > 0 ? GetHandleArrayElem(AnalysisSelection.laminates, 0) : nullptr;
}

void TakeSnapshot(const SensSpecKind& kind, SensSpecState& state)
{
    std::vector<double> numbers;
    if (Handle laminate = FirstLaminate())
        kind.toleranceNumbers(laminate, numbers);
    numbers.push_back(state.remembered25D ? 1.0 : 0.0);
    TakeSpecSnapshot(state.current, AnalysisSelection.laminates, AnalysisSelection.loadings, nullptr,
                     std::move(numbers), true);
}

// For failure the load of the selection is made current.
void MakeLoadCurrent(const SensSpecState& state)
{
    if (state.failure && Count(AnalysisSelection.loadings) > 0)
        SetItemByHandle(GetHandleArrayElem(AnalysisSelection.loadings, 0));
}

} // namespace

int SensSpecSlot(const SensSpecKind& kind, const SensSpecState& state)
{
    return state.remembered25D ? kind.slot25D : kind.slotFailure;
}

int SensLoadChosen(kvDialog* dialog)
{
    kvWidget* combo = AppGetControl(dialog, ID_LOAD);
    return AppCombo_Count(combo) > 0 && AppCombo_GetIndex(combo) >= 0 && Count(AnalysisSelection.loadings) > 0;
}

void RefreshSensSpec(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state, bool first)
{
    AppSendMessage(AnyWidget(dialog), MSG_APPLY, 0);
    const bool several = kind.laminateViewForSeveral && Count(AnalysisSelection.laminates) > 1;
    RefreshSpecMacros(dialog, state.macros, SensSpecSlot(kind, state), several ? ViewTypeLam : ViewTypeNone, first);
    TakeSnapshot(kind, state);
    if (!SameSpecSnapshot(state.current, state.lastRun)) {
        if (Handle laminate = GetCurrentItem(IT_LAMINATE))
            DeleteChildItems(laminate, IT_LAMLRSP);
        MarkSpecificationChanged();
    }
}

void BeginSensSpecInit(kvDialog* dialog, SensSpecState& state)
{
    ResetSpecSnapshot(state.lastRun);
    ResetSpecSnapshot(state.current);
    state.failure = !state.remembered25D;
    SetSensAnalysisType(dialog, state.failure ? 1 : 0);
    FillComboWithItems(dialog, ID_LAMINATE, IT_LAMINATE, EnsureSelectionList(&AnalysisSelection.laminates),
                       OrdinaryLaminateFilter);
    FillComboWithItems(dialog, ID_LOAD, IT_LOADING, EnsureSelectionList(&AnalysisSelection.loadings), nullptr);
}

void EndSensSpecInit(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state)
{
    if (GetItemCount(IT_LOADING) == 0) {
        kvWidget* combo = AppGetControl(dialog, ID_LOAD);
        AppCombo_Insert("No loads in the active case", combo, -1);
        AppCombo_SetIndex(combo, AppCombo_Count(combo) - 1);
        DlgEnable(dialog, DLG_OK, 0);
    }
    state.macros.macros.clear();
    RefreshSensSpec(dialog, kind, state, true);
}

void RunSensSpec(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state)
{
    MakeLoadCurrent(state);
    if (PrepareSelectedLaminates(dialog, SensSpecSlot(kind, state), false) == 0)
        return;
    MakeLoadCurrent(state);
    SaveAnalysisSelection();
    TakeSnapshot(kind, state);
    CopySpecSnapshot(state.lastRun, state.current);
    RunSpecMacro(dialog, state.macros);
    RestoreAnalysisSelection();
}

bool HandleSensSpecMessage(kvDialog* dialog, const SensSpecKind& kind, SensSpecState& state, int code,
                           intptr_t value)
{
    switch (code) {
    case ID_LOAD:
        if (value == EV_COMBO_PICKED || value == EV_SELECTION) {
            ChooseFromCombo(dialog, ID_LOAD, &AnalysisSelection.loadings, IT_LOADING, nullptr);
            RefreshSensSpec(dialog, kind, state, false);
        }
        return true;
    case ID_BEHAVIOR:
    case ID_FAILURE:
        state.failure = code == ID_FAILURE;
        SetSensAnalysisType(dialog, state.failure ? 1 : 0);
        RefreshSensSpec(dialog, kind, state, false);
        return true;
    case ID_OPTIONS:
        if (AppRunDialog(dialog, "LAMADLG", OptionDlgCallback, 0) == DLG_OK)
            RefreshOptionsSummaryLabel(dialog);
        RefreshSensSpec(dialog, kind, state, false);
        return true;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            state.macros.selected = DlgGetComboIndex(dialog, ID_MACRO);
        return true;
    case DLG_HELP:
        ShowHelpTopic(dialog, kind.helpTopic);
        return true;
    case DLG_CANCEL:
        EndSpecDialog(dialog, code);
        return true;
    case MSG_CLOSE:
        CloseOpenResultWindows();
        EndSpecDialog(dialog, code);
        return true;
    default:
        return false;
    }
}

int OpenSensSpec(const SensSpecKind& kind)
{
    CollectSelectedItems(IT_LAMINATE);
    CollectSelectedLoads(0);
    ResetSpecValueList(0.0);
    AppOpenModelessDialog(kind.templateName, kind.title, kind.proc, 0);
    return 1;
}

void ResetSensSpecState(SensSpecState& state)
{
    FreeAnalysisOptions(&state.lastRun.options);
    FreeAnalysisOptions(&state.current.options);
    state = SensSpecState{};
}

// Choosing a combo entry puts that object alone into the selection.
void ChooseFromCombo(kvDialog* dialog, int comboId, Array** cell, int type, ItemFilter filter)
{
    const std::optional<std::string> name = AppCombo_GetText(AppGetControl(dialog, comboId));
    if (!name)
        return;
    for (Handle item : GetItemsOfType(type)) {
        if ((filter != nullptr && filter(item) != 0) ||
            *name != GetItemStringVar(GetItemIdentVar(type, IDENT_NAME), item))
            continue;
        Array* list = EnsureSelectionList(cell);
        ClearArray(list);
        SetHandleArrayElem(0, list, item);
        return;
    }
}

void SetSensAnalysisType(kvDialog* dialog, int failure)
{
    if (DlgIsChecked(dialog, ID_BEHAVIOR) != (failure == 0 ? 1 : 0))
        AppSetCheck(dialog, ID_BEHAVIOR, failure == 0);
    if (DlgIsChecked(dialog, ID_FAILURE) != (failure != 0 ? 1 : 0))
        AppSetCheck(dialog, ID_FAILURE, failure != 0);
    DlgEnable(dialog, ID_OPTIONS, failure != 0);
    DlgEnable(dialog, ID_LOAD, failure != 0);
    if (failure != 0) {
        RefreshOptionsSummaryLabel(dialog);
    } else {
        DlgSetLabelText(dialog, ID_SUMMARY, " ");
    }
    if (GetItemCount(IT_LOADING) == 0)
        DlgEnable(dialog, DLG_OK, failure == 0);
}
