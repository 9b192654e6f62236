// Choosing report macros: the macro combo boxes and lists of the analysis
// dialogs, the macro selection dialog SELECTMACRODLG, the lay-up view of the
// laminate editor, and the clean-up of the analysis selection at program end.
#include "results/results.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "store/store.h"

namespace {

// Offers the report macros that match a menu slot and view type and runs the chosen one through
// RunReportMacro. The fill functions filter MacroRegistry and keep registry indexes in the order
// of the rows shown, so a row number leads back to its macro. ShowViewMacro runs a single match
// directly and otherwise opens the modal dialog through RunSelectMacroDialog. The dialog procedure
// receives the request at MSG_INIT and shares it, together with the listed indexes, with
// ViewSelectedMacro through two file-wide variables. Freeing the analysis selection stands apart
// from this.
constexpr int MacroListId = 106;
constexpr int ViewResultsId = 394;
constexpr int DisplayId = 357;
constexpr int UnitsId = 155;
constexpr int LayupViewType = 17;
constexpr int HelpSelectResults = 179;

// Each push button's id is a case in SelectMacroDlgProc, so a button added here needs its case
// there.
const ControlTemplate SelectMacroControls[] = {
    {CT_LISTBOX, MacroListId, "DLG_MACROS", 6, 6, 180, 110, 0, nullptr},
    {CT_GROUPBOX, -1, nullptr, 192, 4, 76, 50, 0, "Options"},
    {CT_PUSHBUTTON, DisplayId, "DLG_DISPLAY", 200, 16, 60, 14, 0, "Display..."},
    {CT_PUSHBUTTON, UnitsId, "DLG_UNITS", 200, 34, 60, 14, 0, "Unit/format..."},
    {CT_PUSHBUTTON, ViewResultsId, "DLG_VIEW", 200, 64, 60, 14, 0, "View results"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 200, 84, 60, 14, 0, "Help"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 200, 102, 60, 14, 0, "Close"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate SelectMacroTemplates[] = {
    {"SELECTMACRODLG", "Select result macros", SelectMacroControls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// The request and the registry indexes of the list rows of the open
// SELECTMACRODLG (one runs at a time: it is modal).
MacroSelectRequest* Request = nullptr;
// If entries 2, 5 and 9 match, row 1 stands for macro 5. The indexes hold only while the order of
// MacroRegistry stays unchanged.
std::vector<int> ListedMacros;

// Calls `add` with the registry index and title of every entry of the menu
// slot and view type, in registry order.
template <typename Add>
void ForEachMacro(int menuSlot, int viewType, Add add)
{
    for (size_t index = 0; index < MacroRegistry.size(); ++index) {
        const MacroFileEntry& entry = MacroRegistry[index];
        if (entry.menuSlot == menuSlot && entry.viewType == viewType)
            add(static_cast<int>(index), entry.title);
    }
}

void ViewSelectedMacro(kvDialog* dialog)
{
    const int row = AppListBox_GetSelectedRow(AppGetControl(dialog, MacroListId));
    // Covers a negative row as well as a list that has been cleared.
    if (row < 0 || static_cast<size_t>(row) >= ListedMacros.size())
        return;
    void* window = RunReportMacro(dialog, ListedMacros[static_cast<size_t>(row)], Request->pinUp);
    // A run that yields no window leaves the one from an earlier run in place.
    if (window != nullptr)
        Request->window = window;
}

} // namespace

void FillMacroComboBox(kvWidget* combo, int menuSlot, int viewType, std::vector<int>& indexes)
{
    // The selection is kept by position, not by title: after a refill, row 2 is selected again
    // whichever macro it now names. An empty combo gives -1, and nothing is restored.
    const int current = AppCombo_Count(combo) > 0 ? AppCombo_GetIndex(combo) : -1;
    AppCombo_Clear(combo);
    indexes.clear();
    if (menuSlot == -1)
        return;
    // Index and title are added in the same step, so that row k of the combo belongs to
    // indexes[k].
    ForEachMacro(menuSlot, viewType, [&](int index, const std::string& title) {
        indexes.push_back(index);
        AppCombo_Insert(title.c_str(), combo, -1);
    });
    if (current >= 0)
        AppCombo_SetIndex(combo, current);
}

// Unlike the combo version this does not clear the control, so the list must be empty on entry or
// its rows will not match the returned indexes.
std::vector<int> FillMacroList(kvWidget* list, int menuSlot, int viewType)
{
    std::vector<int> indexes;
    if (menuSlot == -1)
        return indexes;
    ForEachMacro(menuSlot, viewType, [&](int index, const std::string& title) {
        indexes.push_back(index);
        AppListBox_Insert(title.c_str(), list, -1);
    });
    return indexes;
}

// The meaning of value depends on code: the request pointer at MSG_INIT, the kind of event for the
// macro list.
int SelectMacroDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT: {
        Request = reinterpret_cast<MacroSelectRequest*>(value);
        kvWidget* list = AppGetControl(dialog, MacroListId);
        ListedMacros = FillMacroList(list, Request->menuSlot, Request->viewType);
        if (ListedMacros.empty()) {
            AppMessage(dialog, "%s", GetTxiText(TXI_GEN_NO_RESULT_MACROS));
            AppSetEndCode(dialog, DLG_CANCEL);
        } else {
            AppListBox_Select(0, list);
            // A lone macro is shown without a click, by way of the same ViewResultsId case that
            // the button and a double click use.
            if (ListedMacros.size() == 1)
                AppPostMessage(dialog, ViewResultsId, 0);
        }
        return 0;
    }
    case MacroListId:
        if (value == EV_DOUBLE_CLICK)
            AppPostMessage(dialog, ViewResultsId, 0);
        return 0;
    case ViewResultsId:
        ViewSelectedMacro(dialog);
        return 0;
    case DisplayId:
        AppRunDialog(dialog, "ROPTIONDLG", DisplayOptionDlgProc, ViewResultsId);
        return 0;
    case UnitsId:
        AppRunDialog(dialog, "UNITSDIALOG", UnitsDlgProc, ViewResultsId);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpSelectResults);
        return 0;
    case MSG_CLOSE:
    case DLG_CANCEL:
    case DLG_OK:
        // The result windows are closed next, so the caller must not be left with a handle to one;
        // ShowViewMacro then returns null even if a macro ran.
        Request->window = nullptr;
        CloseOpenResultWindows();
        // A ViewResultsId handled after this fails the range test in ViewSelectedMacro and runs
        // nothing.
        ListedMacros.clear();
        AppSetEndCode(dialog, code);
        return 0;
    default:
        return 0;
    }
}

// The request must not be null and has to live until the dialog ends, since the procedure keeps
// the pointer and writes the window through it.
int RunSelectMacroDialog(void* parent, MacroSelectRequest* request)
{
    AppRegisterDialogTemplates(SelectMacroTemplates);
    RegisterSharedDialogTemplates();
    return AppRunDialog(static_cast<kvWidget*>(parent), "SELECTMACRODLG", SelectMacroDlgProc,
                        reinterpret_cast<intptr_t>(request));
}

void* ShowViewMacro(void* parent, int viewType, int pinUp)
{
    int count = 0;
    int only = -1;
    for (size_t index = 0; index < MacroRegistry.size(); ++index)
        if (MacroRegistry[index].viewType == viewType) {
            ++count;
            // Holds the last match, so it is meaningful only when count ends at 1.
            only = static_cast<int>(index);
        }
    if (count == 0)
        return nullptr;
    if (count == 1)
        return RunReportMacro(parent, only, pinUp);
    // A local request is enough because the dialog is modal and ends before this function returns.
    MacroSelectRequest request{0, viewType, pinUp, nullptr};
    RunSelectMacroDialog(parent, &request);
    return request.window;
}

void* ShowLayupViewMacro(void* parent)
{
    return ShowViewMacro(parent, LayupViewType, 1);
}

// Call this only when no analysis or report will read the selection's laminates, loadings or plies
// again.
void FreeMacroSelectionAndCriteria()
{
    DeleteArray(&AnalysisSelection.laminates);
    DeleteArray(&AnalysisSelection.loadings);
    DeleteArray(&AnalysisSelection.plies);
    FreeFailureCriteria();
}
