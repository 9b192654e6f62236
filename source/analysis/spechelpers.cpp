// The helpers the laminate specification dialogs share: the selection lists
// and the selection dialog, the laminate filters, the theta value list and
// single-theta field, and the options summary labels.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "results/results.h"
#include "store/store.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr int LaminateListId = 206;
constexpr int LoadListId = 214;
constexpr int SingleThetaId = 358;
constexpr int SingleRadioId = 489;
constexpr int MultipleRadioId = 490;
constexpr int RangeButtonId = 354;
constexpr int SingleCaptionId = 136;
constexpr int SummaryLabelId = 100;
constexpr int CriteriaLabelId = 1313;
constexpr int HelpSelectObjects = 180;
constexpr int HelpSelectLoad = 169;
constexpr int ThetaDimension = 3;

// The remembered single values.
double LaminateSingleValue = 0.0;
double PlySingleValue = 0.0;
double ThetaLaminateSingleValue = 45.0;
double PLaminateSingleValue = 50.0;

Array* ValueList()
{
    if (AnalysisSelection.values == nullptr)
        AnalysisSelection.values = CreateArray(0, SK_DBL_TBL);
    return AnalysisSelection.values;
}

int LaminateOfType(Handle laminate, int type)
{
    return laminate != nullptr && laminate->type == IT_LAMINATE && GetItemIntVar(laminate, VRL_Type) == type ? 0
                                                                                                               : 1;
}

} // namespace

int OrdinaryLaminateFilter(Handle laminate)
{
    return LaminateOfType(laminate, 0);
}

int MetalSandwichLaminateFilter(Handle laminate)
{
    return LaminateOfType(laminate, 3);
}

ItemFilter LaminateFilterOf(int itemType)
{
    return itemType == IT_MS_LAMINATE ? MetalSandwichLaminateFilter : OrdinaryLaminateFilter;
}

int FillComboWithItems(kvDialog* dialog, int comboId, int type, Array* selection, ItemFilter filter)
{
    kvWidget* combo = AppGetControl(dialog, comboId);
    if (combo == nullptr)
        return 0;
    AppCombo_Clear(combo);
    const int nameVar = GetItemIdentVar(type, IDENT_NAME);
    std::vector<Handle> listed;
    for (Handle item : GetItemsOfType(type)) {
        if (filter != nullptr && filter(item) != 0)
            continue;
        listed.push_back(item);
        AppCombo_Insert(GetItemStringVar(nameVar, item), combo, -1);
    }
    if (selection != nullptr && selection->count == 0 && !listed.empty())
        SetHandleArrayElem(0, selection, listed.front());
    const Handle chosen = selection != nullptr ? GetHandleArrayElem(selection, 0) : nullptr;
    const std::string chosenName = chosen != nullptr ? GetItemStringVar(nameVar, chosen) : "";
    int current = 0;
    for (size_t i = 0; i < listed.size(); ++i)
        if (chosenName == GetItemStringVar(nameVar, listed[i]))
            current = static_cast<int>(i);
    AppCombo_SetIndex(combo, current);
    return static_cast<int>(listed.size());
}

void FillComboWithTexts(kvDialog* dialog, int comboId, const char* const* texts, int current)
{
    kvWidget* combo = AppGetControl(dialog, comboId);
    AppCombo_Clear(combo);
    for (int i = 0; texts[i] != nullptr; ++i)
        AppCombo_Insert(texts[i], combo, -1);
    if (current >= 0)
        AppCombo_SetIndex(combo, current);
}

void FillListWithItemNames(kvDialog* dialog, int listId, const Array* handles, ItemFilter filter, int nameVar)
{
    kvWidget* list = AppGetControl(dialog, listId);
    if (list == nullptr)
        return;
    AppListBox_Clear(list);
    for (int i = 0; handles != nullptr && i < handles->count; ++i) {
        Handle item = GetHandleArrayElem(handles, i);
        if (item == nullptr || (filter != nullptr && filter(item) != 0))
            continue;
        AppListBox_Insert(GetItemStringVar(nameVar, item), list, -1);
    }
}

void FillSpecSelectionLists(kvDialog* dialog, ItemFilter loadFilter)
{
    FillListWithItemNames(dialog, LaminateListId, AnalysisSelection.laminates, nullptr, VRL_Name);
    FillListWithItemNames(dialog, LoadListId, AnalysisSelection.loadings, loadFilter, VRD_Name);
}

int SelectSpecObjectsDialog(kvDialog* dialog, int buttonId, ItemFilter filter, int minimum, int variable,
                            int parameter)
{
    Array** cell = &AnalysisSelection.laminates;
    int type = IT_LAMINATE;
    int ownDimension = 1;
    const char* templateName = "SELECTDLG";
    int title = TXI_TITLE_SELECTOBJECT;
    int help = HelpSelectObjects;
    if (buttonId == 351 || buttonId == 646) {
        cell = &AnalysisSelection.loadings;
        type = IT_LOADING;
        ownDimension = 2;
    } else if (buttonId == 971) {
        cell = &AnalysisSelection.plateLoads;
        type = IT_PLATELOAD;
        ownDimension = 2;
        templateName = "SELECTLOADDLG";
        title = TXI_TITLE_SELECTLOAD;
        help = HelpSelectLoad;
    }
    Array* selection = EnsureSelectionList(cell);
    Array* copy = CopyArray(nullptr, selection);
    SelectRequest request;
    request.result = selection;
    request.title = GetTxiText(title);
    request.helpTopic = help;
    request.itemType = type;
    request.candidateFilter = filter;
    int accepted = 0;
    if (RunSelectDialog(dialog, templateName, &request) == DLG_OK) {
        accepted = 1;
        if (selection->count < minimum) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_SELECT_SOMETHING));
            accepted = 0;
        } else if (selection->count > 1 && variable != 0 && parameter != 0 && variable != ownDimension &&
                   parameter != ownDimension) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_SELECT_ONLY_ONE));
            accepted = 0;
        }
        if (accepted == 0)
            CopyArray(selection, copy);
    }
    DeleteArray(&copy);
    return accepted;
}

void AssignSelectionFailureCriteria()
{
    ReassignSelectedLaminateCriteria();
}

void SetThetaListFromRange(BehaviorParamRange* range)
{
    Array* values = ValueList();
    ClearArray(values);
    if (range == nullptr)
        return;
    // One expansion serves every range of the program: FillRangeValues keeps
    // the count bounded and gives {from} for a zero or non-finite step.
    ParameterRange expansion{range->from, range->to, range->step, 0.0};
    if (range->step != DBL_MAX && !std::isfinite(range->step))
        expansion.step = 0.0;
    FillRangeValues(values, &expansion);
    range->from = expansion.from;
    range->to = expansion.to;
    if (range->step != DBL_MAX && std::isfinite(range->step))
        range->step = expansion.step;
}

void SetThetaModeControls(kvDialog* dialog, int multiple)
{
    if (DlgIsChecked(dialog, SingleRadioId) != (multiple == 0 ? 1 : 0))
        AppSetCheck(dialog, SingleRadioId, multiple == 0);
    if (DlgIsChecked(dialog, MultipleRadioId) != (multiple != 0 ? 1 : 0))
        AppSetCheck(dialog, MultipleRadioId, multiple != 0);
    DlgEnable(dialog, RangeButtonId, multiple != 0);
    DlgEnable(dialog, SingleThetaId, multiple == 0);
    DlgEnable(dialog, SingleCaptionId, multiple == 0);
}

double* SingleThetaValue(int itemType)
{
    switch (itemType) {
    case IT_PLY:
        return &PlySingleValue;
    case IT_THETA_LAMINATE:
        return &ThetaLaminateSingleValue;
    case IT_P_LAMINATE:
        return &PLaminateSingleValue;
    default:
        return &LaminateSingleValue;
    }
}

int ApplySingleThetaEdit(kvDialog* dialog, int itemType, int variable, int parameter)
{
    const Array* selection = itemType == IT_PLY ? AnalysisSelection.plies : AnalysisSelection.laminates;
    if (selection == nullptr || selection->count == 0)
        return 1;
    if (BehaviorParamRange* range = GetBehaviorParamRange(itemType, variable, parameter)) {
        SetThetaListFromRange(range);
        return 0;
    }
    const double value = DlgGetEditDouble(dialog, SingleThetaId, QC_PLAIN, FieldReport::Report);
    if (value == -DBL_MAX)
        return 2;
    if (value == DBL_MAX) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_VALUE_NEEDED));
        DlgSetFocus(dialog, SingleThetaId);
        return 2;
    }
    if (itemType == IT_P_LAMINATE) {
        if (Handle options = OptionsItem())
            SetItemDoubleVar(value, VRG_Fraction, options);
        if (value > 100.0 || value < 0.0) {
            AppMessage(dialog, "Value must be between 0 and 100");
            DlgSetFocus(dialog, SingleThetaId);
            return 2;
        }
    } else if (value > 90.0 || value < -90.0) {
        AppMessage(dialog, "%s", GetTxiText(TXI_GEN_INVALID_PLYANGLE));
        DlgSetFocus(dialog, SingleThetaId);
        return 2;
    }
    Array* values = ValueList();
    ClearArray(values);
    *SingleThetaValue(itemType) = value;
    SetDoubleArrayElem(0, values, value);
    return 0;
}

void SetOptionsSummaryLabel(kvDialog* dialog, int mode, int variable)
{
    DlgSetLabelText(dialog, SummaryLabelId, OptionsSummaryText(mode, variable).c_str());
}

void RefreshOptionsSummaryLabel(kvDialog* dialog)
{
    std::string text;
    FormatAnalysisOptionsText(text, 0, 0, 1);
    DlgSetLabelText(dialog, SummaryLabelId, text.c_str());
}

void ShowMultipleCriteriaLabel(kvDialog* dialog)
{
    DlgSetLabelText(dialog, CriteriaLabelId, FormatMultipleCriteriaText(MultipleCriteriaWorkingList()).c_str());
}

std::vector<Handle> HandlesOf(const Array* list)
{
    std::vector<Handle> handles;
    for (int i = 0; list != nullptr && i < list->count; ++i)
        handles.push_back(GetHandleArrayElem(list, i));
    return handles;
}

namespace {

constexpr int MacroComboId = 1137;

std::vector<double> DoublesOf(const Array* list)
{
    std::vector<double> values;
    for (int i = 0; list != nullptr && i < list->count; ++i)
        values.push_back(GetDoubleArrayElem(list, i));
    return values;
}

} // namespace

void RefreshSpecMacros(kvDialog* dialog, SpecMacroChoice& choice, int menuSlot, int viewType, bool first)
{
    const std::vector<int> previous = choice.macros;
    kvWidget* combo = AppGetControl(dialog, MacroComboId);
    std::vector<int> macros;
    FillMacroComboBox(combo, viewType != 0 ? menuSlot : -1, viewType, macros);
    if (macros != previous || first) {
        if (macros != previous)
            choice.selected = 0;
        if (choice.selected >= static_cast<int>(macros.size()))
            choice.selected = 0;
    }
    choice.macros = macros;
    if (!macros.empty())
        AppCombo_SetIndex(combo, choice.selected);
    DlgEnable(dialog, MacroComboId, macros.size() >= 2);
}

int RunSpecMacro(kvDialog* dialog, const SpecMacroChoice& choice)
{
    if (choice.macros.empty()) {
        AppMessage(dialog, "No result macros for this specification");
        return 0;
    }
    const int selected = choice.selected >= 0 && choice.selected < static_cast<int>(choice.macros.size())
                             ? choice.selected
                             : 0;
    void* window = RunReportMacro(dialog, choice.macros[static_cast<size_t>(selected)], 0);
    RegisterOpenResultWindow(static_cast<kvWidget*>(window));
    return 1;
}

void TakeSpecSnapshot(SpecSnapshot& snapshot, const Array* items, const Array* loads, const Array* values,
                      std::vector<double> numbers, bool withOptions)
{
    snapshot.items = HandlesOf(items);
    snapshot.loads = HandlesOf(loads);
    snapshot.values = DoublesOf(values);
    snapshot.numbers = std::move(numbers);
    snapshot.withOptions = withOptions;
    InitAnalysisOptions(&snapshot.options);
    if (withOptions)
        GetAnalysisOptions(&snapshot.options);
}

void ResetSpecSnapshot(SpecSnapshot& snapshot)
{
    snapshot.items.clear();
    snapshot.loads.clear();
    snapshot.values.clear();
    snapshot.numbers.clear();
    snapshot.withOptions = false;
    InitAnalysisOptions(&snapshot.options);
}

bool SameSpecSnapshot(const SpecSnapshot& a, const SpecSnapshot& b)
{
    if (a.items != b.items || a.loads != b.loads || a.values != b.values || a.numbers != b.numbers ||
        a.withOptions != b.withOptions)
        return false;
    return !a.withOptions || CompareAnalysisOptions(&a.options, &b.options) == 1;
}

void CopySpecSnapshot(SpecSnapshot& target, const SpecSnapshot& source)
{
    target.items = source.items;
    target.loads = source.loads;
    target.values = source.values;
    target.numbers = source.numbers;
    target.withOptions = source.withOptions;
    InitAnalysisOptions(&target.options);
    CopyAnalysisOptions(&target.options, &source.options);
}

void MarkSpecificationChanged()
{
    SaveOpenResultWindowList();
    if (Handle options = OptionsItem())
        SetItemIntVar(VRG_IsComputed, 0, options);
}

void EndSpecDialog(kvDialog* dialog, int code)
{
    AppSetEndCode(dialog, code);
    MainMenuEnable();
    AnalysisSpecDialogClosed();
}

int PrepareSelectedLaminates(kvDialog* dialog, int kind, bool deleteResults)
{
    const Array* values = AnalysisSelection.values;
    if (Handle options = OptionsItem())
        SetItemDoubleVar(values != nullptr && values->count > 0 ? GetDoubleArrayElem(values, 0) : 0.0, VRG_LamAngle,
                         options);
    ClearCurrentItemTree(IT_LAMRES);
    AppWaitCursor wait;
    const Array* laminates = AnalysisSelection.laminates;
    for (int i = 0; laminates != nullptr && i < laminates->count; ++i) {
        SetItemByHandle(GetHandleArrayElem(laminates, i));
        RebuildLaminateLayers(1, 0);
    }
    SetItemByHandle(GetHandleArrayElem(laminates, 0));
    if (deleteResults)
        LamListDeleteResults();
    if (IsEnvironmentDistributed() == 1 && CheckDistributedEnvironment(dialog, kind) == 0)
        return 0;
    return CheckAnalysisApplicability(dialog, kind);
}
