// The free-edge result dialog FERESULTDLG: a result chosen by laminate, load
// and mesh, its ply interfaces selected, and the result macro of one or of
// several interfaces run on them.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "gui/app.h"
#include "gui/gui.h"
#include "results/results.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum ResultControl : int {
    ID_LAMINATE = 627,
    ID_LOAD = 622,
    ID_MESH = 624,
    ID_INTERFACES = 106,
    ID_MACRO = 1137,
    MSG_RESELECT = 1150,
};

constexpr int HELP_FESPOSTPR = 166;
constexpr int KindFreeEdgeResult = 37;
constexpr int MenuSlotResult = 37;
constexpr int ViewTypeOneInterface = 67;   // Vy
constexpr int ViewTypeInterfaces = 68;     // VyPinterface

// What the dialog keeps between its openings: the state saved by Close, the
// macro choice, the open dialog and whether the menu opened it.
struct ResultDialogState {
    bool saved = false;
    int laminateRow = 0;
    int loadRow = 0;
    std::vector<int> interfaceRows;
    SpecMacroChoice macros;
    kvDialog* open = nullptr;
    bool fromMenu = false;
};
ResultDialogState State;

std::string Text(Handle item, int var)
{
    const char* text = GetItemStringVar(var, item);
    return text != nullptr && text != NullText ? text : "";
}

std::string SelectedText(kvDialog* dialog, int id)
{
    return DlgGetListSelectionText(dialog, id).value_or("");
}

// Fills the list with the texts and selects the row (the first when the row
// is outside).
void FillList(kvDialog* dialog, int id, const std::vector<std::string>& texts, int row)
{
    kvWidget* list = AppGetControl(dialog, id);
    AppListBox_Clear(list);
    for (const std::string& text : texts)
        AppListBox_Insert(text.c_str(), list, -1);
    if (!texts.empty())
        AppListBox_Select(row >= 0 && row < static_cast<int>(texts.size()) ? row : 0, list);
}

void AddDistinct(std::vector<std::string>& texts, const std::string& text)
{
    if (std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(text);
}

// The result whose laminate, load and mesh are the three selections; null
// when none is.
Handle ChosenResult(kvDialog* dialog)
{
    const std::string laminate = SelectedText(dialog, ID_LAMINATE);
    const std::string load = SelectedText(dialog, ID_LOAD);
    const std::string mesh = SelectedText(dialog, ID_MESH);
    for (Handle result : GetItemsOfType(IT_FESRES))
        if (Text(result, VRFR_LamName) == laminate && Text(result, VRFR_LoadName) == load &&
            Text(result, VRFR_MeshName) == mesh)
            return result;
    return nullptr;
}

void FillLaminates(kvDialog* dialog)
{
    std::vector<std::string> names;
    for (Handle result : GetItemsOfType(IT_FESRES))
        AddDistinct(names, Text(result, VRFR_LamName));
    int row = 0;
    if (Handle current = GetCurrentItem(IT_LAMINATE)) {
        const auto found = std::find(names.begin(), names.end(), Text(current, VRL_Name));
        if (found != names.end())
            row = static_cast<int>(found - names.begin());
    }
    FillList(dialog, ID_LAMINATE, names, row);
}

void FillLoads(kvDialog* dialog, int row)
{
    const std::string laminate = SelectedText(dialog, ID_LAMINATE);
    std::vector<std::string> names;
    for (Handle result : GetItemsOfType(IT_FESRES))
        if (Text(result, VRFR_LamName) == laminate)
            AddDistinct(names, Text(result, VRFR_LoadName));
    FillList(dialog, ID_LOAD, names, row);
}

void FillMeshes(kvDialog* dialog)
{
    const std::string laminate = SelectedText(dialog, ID_LAMINATE);
    const std::string load = SelectedText(dialog, ID_LOAD);
    std::vector<std::string> names;
    for (Handle result : GetItemsOfType(IT_FESRES))
        if (Text(result, VRFR_LamName) == laminate && Text(result, VRFR_LoadName) == load)
            AddDistinct(names, Text(result, VRFR_MeshName));
    FillList(dialog, ID_MESH, names, 0);
}

// The interfaces of the chosen result, with `selectFirst` the first selected.
void FillInterfaces(kvDialog* dialog, bool selectFirst = true)
{
    kvWidget* list = AppGetControl(dialog, ID_INTERFACES);
    AppListBox_Clear(list);
    Handle result = ChosenResult(dialog);
    if (result == nullptr) {
        AppMessage(dialog, "Could not locate selected result item");
        return;
    }
    const int count = GetItemIntVar(result, VRFR_zn) - 2;
    char row[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(row, sizeof row, "Interface %d", i);
        AppListBox_Insert(row, list, -1);
    }
    if (count > 0 && selectFirst)
        AppListBox_Select(0, list);
}

// The interface numbers (from 0) of the selected rows.
std::vector<int> SelectedInterfaces(kvDialog* dialog)
{
    std::vector<int> numbers;
    for (const std::string& text : AppListBox_GetSelectedTexts(AppGetControl(dialog, ID_INTERFACES))) {
        const size_t digits = text.find_last_of(' ');
        if (digits != std::string::npos)
            numbers.push_back(std::atoi(text.c_str() + digits + 1) - 1);
    }
    return numbers;
}

void RefreshMacros(kvDialog* dialog, bool first)
{
    const int viewType = SelectedInterfaces(dialog).size() == 1 ? ViewTypeOneInterface : ViewTypeInterfaces;
    RefreshSpecMacros(dialog, State.macros, MenuSlotResult, viewType, first);
}

void Initialise(kvDialog* dialog)
{
    AppWaitCursor wait;
    State.open = dialog;
    if (GetItemCount(IT_FESRES) == 0) {
        DlgEnable(dialog, DLG_OK, 0);
        AppMessage(dialog, "No free edge results for this case");
        return;
    }
    FillLaminates(dialog);
    if (State.saved)
        AppListBox_Select(State.laminateRow, AppGetControl(dialog, ID_LAMINATE));
    FillLoads(dialog, State.saved ? State.loadRow : 0);
    FillMeshes(dialog);
    FillInterfaces(dialog, !State.saved);
    if (State.saved) {
        kvWidget* list = AppGetControl(dialog, ID_INTERFACES);
        for (int row : State.interfaceRows)
            AppListBox_Select(row, list);
    }
    RefreshMacros(dialog, true);
}

// Items of the type named so, put alone into the selection list and made
// current; an empty list when none is named so.
void SelectNamed(Array** cell, int type, int nameVar, const std::string& name)
{
    Array* list = EnsureSelectionList(cell);
    ClearArray(list);
    if (Handle item = FindItemByName(name.c_str(), nameVar, type)) {
        SetHandleArrayElem(0, list, item);
        SetCurrentItem(item);
    }
}

// 111 and 1150: the chosen result current, its laminate and load selected,
// the rows of the selected interfaces marked; with `run` the chosen macro
// runs on them.
void ShowChosen(kvDialog* dialog, bool run)
{
    Handle result = ChosenResult(dialog);
    if (result == nullptr) {
        AppMessage(dialog, "Could not locate selected result item");
        return;
    }
    SetCurrentItem(result);
    SelectNamed(&AnalysisSelection.laminates, IT_LAMINATE, VRL_Name, Text(result, VRFR_LamName));
    SelectNamed(&AnalysisSelection.loadings, IT_LOADING, VRD_Name, Text(result, VRFR_LoadName));
    SetCurrentItem(result);
    const std::vector<int> interfaces = SelectedInterfaces(dialog);
    const int rows = GetItemIntVar(result, VRFR_yn);
    for (int row = 0; row < rows; ++row) {
        const int number = GetItemIntTblVar(VRFR_IF, result, row);
        const bool selected = std::find(interfaces.begin(), interfaces.end(), number) != interfaces.end();
        SetItemIntTblVar(VRFR_IFsel, row, result, selected ? 1 : 0);
    }
    if (interfaces.empty()) {
        AppMessage(dialog, "Select interface(s) first");
        return;
    }
    if (!run)
        return;
    if (Handle options = OptionsItem())
        SetItemIntVar(VRG_IsComputed, 0, options);
    if (PrepareSelectedLaminates(dialog, KindFreeEdgeResult, false) == 0)
        return;
    SetCurrentItem(result);
    RunSpecMacro(dialog, State.macros);
}

void Close(kvDialog* dialog, int code)
{
    State.open = nullptr;
    AppSetEndCode(dialog, code);
    if (State.fromMenu)
        EndSpecDialog(dialog, code);
    else
        MainMenuEnable();
    State.fromMenu = false;
}

} // namespace

int FreeEdgeResultDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        Initialise(dialog);
        return 0;
    case ID_LAMINATE:
        if (value != EV_SELECTION)
            return 0;
        FillLoads(dialog, 0);
        FillMeshes(dialog);
        FillInterfaces(dialog);
        RefreshMacros(dialog, false);
        return 0;
    case ID_LOAD:
        if (value == EV_SELECTION) {
            FillMeshes(dialog);
            FillInterfaces(dialog);
        }
        RefreshMacros(dialog, false);
        return 0;
    case ID_INTERFACES:
        if (value == EV_SELECTION)
            RefreshMacros(dialog, false);
        return 0;
    case ID_MACRO:
        if (value == EV_COMBO_PICKED)
            State.macros.selected = DlgGetComboIndex(dialog, ID_MACRO);
        return 0;
    case DLG_OK:
        ShowChosen(dialog, true);
        return 0;
    case MSG_RESELECT:
        ShowChosen(dialog, false);
        return 0;
    case DLG_CANCEL: {
        State.saved = true;
        State.laminateRow = AppListBox_GetSelectedRow(AppGetControl(dialog, ID_LAMINATE));
        State.loadRow = AppListBox_GetSelectedRow(AppGetControl(dialog, ID_LOAD));
        State.interfaceRows = AppListBox_GetSelectedRows(AppGetControl(dialog, ID_INTERFACES));
        Close(dialog, DLG_CANCEL);
        return 0;
    }
    case MSG_CLOSE:
        CloseOpenResultWindows();
        Close(dialog, MSG_CLOSE);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HELP_FESPOSTPR);
        return 0;
    default:
        return 0;
    }
}

void OpenFreeEdgeResults(bool fromMenu)
{
    if (State.open != nullptr)
        AppDispatchMessage(AnyWidget(State.open), MSG_CLOSE, 0);
    State.fromMenu = fromMenu;
    AppOpenModelessDialog("FERESULTDLG", "Laminate free edge - FE result", FreeEdgeResultDlgProc, 0);
}

kvDialog* FreeEdgeResultDialog()
{
    return State.open;
}

int OpenFreeEdgeResultDialog(int, kvWidget*, int)
{
    CollectSelectedItems(IT_LAMINATE);
    CollectSelectedLoads(0);
    OpenFreeEdgeResults(true);
    ResetSpecValueList(0.0);
    return 1;
}

void ResetFreeEdgeResultState()
{
    State = ResultDialogState{};
}
