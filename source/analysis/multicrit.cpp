// The multiple failure criteria: one ply type, unidirectional or other
// reinforced plies, analysed with a list of criteria. The dialog
// MULTIFAILCRITDLG edits the working lists, which live for the program, and
// committing writes the current ply type's list into the options item.
#include "analysis/analysis.h"
#include "analysis/analysis_internal.h"

#include "failure/failure.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "store/store.h"

namespace {

// Keeps two lists of criterion names in memory, one per ply type, and translates the current one
// into option variables. Opening the dialog creates missing lists and takes a copy of both;
// picking a ply type, adding and removing then act on the working lists at once. OK writes the
// current list into the options item, while Cancel and closing copy the saved lists back.
// CurrentPlyType selects the list, class bit and stored code throughout.
constexpr int PlyTypeComboId = 1314;
constexpr int OfferedListId = 1315;
constexpr int ChosenListId = 251;
constexpr int AddId = 220;
constexpr int RemoveId = 221;
constexpr int HelpMultiFailCrit = 205;
// PlyTypeClassBits, PlyTypeCodes, PlyTypeTexts and the list arrays share one index, the combo
// position, so their order must agree. Position 1, for instance, means class bit 0x1 and stored
// code 12.
constexpr uint32_t PlyTypeClassBits[2] = {0x20, 0x1};
constexpr int PlyTypeCodes[2] = {1, 12};
const char* const PlyTypeTexts[] = {"Reinforced ply, UD", "Reinforced ply, other", nullptr};

// The chosen names per ply type, and their copies taken at opening.
Array* WorkingLists[2] = {nullptr, nullptr};
Array* SavedLists[2] = {nullptr, nullptr};
// Indexes the two-element arrays without a check, so it must stay 0 or 1.
int CurrentPlyType = 0;

void ShowList(kvDialog* dialog, int listId, const Array* names)
{
    kvWidget* list = AppGetControl(dialog, listId);
    AppListBox_Clear(list);
    for (int i = 0; names != nullptr && i < names->count; ++i)
        AppListBox_Insert(GetStringArrayElem(names, i), list, -1);
}

// Turns the stored code back into an index: 1 gives 0 and 12 gives 1. Any other code, such as the
// 0 that LeaveMultipleCriteria writes, gives the fallback.
int PlyTypeOfOptions(int fallback)
{
    Handle options = OptionsItem();
    const int code = options != nullptr ? GetItemIntVar(options, VRG_MultiFFPlyType) : 0;
    return code == 1 ? 0 : code == 12 ? 1 : fallback;
}

} // namespace

int MultipleCriteriaPlyType()
{
    return CurrentPlyType;
}

// Hands out the live list, not a copy; it is null until the dialog has first been opened.
const Array* MultipleCriteriaWorkingList()
{
    return WorkingLists[CurrentPlyType];
}

void ResetMultipleCriteriaLists()
{
    for (int type = 0; type < 2; ++type) {
        // MSG_INIT creates a working list only where the pointer is null, so it relies on
        // DeleteArray, which gets the pointer's address, to clear it.
        DeleteArray(&WorkingLists[type]);
        DeleteArray(&SavedLists[type]);
    }
    CurrentPlyType = 0;
}

void ShowPlyTypeCriteria(kvDialog* dialog)
{
    const int index = DlgGetComboIndex(dialog, PlyTypeComboId);
    // Any combo index other than 1, including a negative one, selects the first ply type and so
    // keeps the array index in range.
    CurrentPlyType = index == 1 ? 1 : 0;
    ShowList(dialog, OfferedListId, GetFailureCriterionList(PlyTypeClassBits[CurrentPlyType]));
    ShowList(dialog, ChosenListId, WorkingLists[CurrentPlyType]);
}

void AddChosenCriterion(kvDialog* dialog)
{
    const std::optional<std::string> name = DlgGetListSelectionText(dialog, OfferedListId);
    Array* chosen = WorkingLists[CurrentPlyType];
    if (!name || chosen == nullptr)
        return;
    // A name already in the list is not added again. New names go in at position count, so the
    // list keeps the order in which they were chosen.
    if (FindStringArrayElem(chosen, name->c_str()) < 0)
        SetStringArrayElem(chosen->count, chosen, name->c_str());
    ShowList(dialog, ChosenListId, chosen);
}

void RemoveChosenCriterion(kvDialog* dialog)
{
    const std::optional<std::string> name = DlgGetListSelectionText(dialog, ChosenListId);
    Array* chosen = WorkingLists[CurrentPlyType];
    if (!name || chosen == nullptr)
        return;
    // The entry is found by its text, which is unambiguous because AddChosenCriterion admits no
    // duplicates.
    const int position = FindStringArrayElem(chosen, name->c_str());
    if (position >= 0)
        RemoveStringArrayElem(position, chosen);
    ShowList(dialog, ChosenListId, chosen);
}

void CommitMultipleCriteria()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return;
    // Stores the code 1 or 12, not the index; PlyTypeOfOptions does the reverse.
    SetItemIntVar(VRG_MultiFFPlyType, PlyTypeCodes[CurrentPlyType], options);
    // Both tables are emptied first, because the loop only writes as many rows as there are names.
    // Going from four names to two would otherwise leave rows 2 and 3 behind.
    ClearItemTblVar(VRG_FailureFunctionsI, options);
    ClearItemTblVar(VRG_FailureFunctionsC, options);
    GetFailureCriteria();
    const Array* chosen = WorkingLists[CurrentPlyType];
    for (int i = 0; chosen != nullptr && i < chosen->count; ++i) {
        const char* name = GetStringArrayElem(chosen, i);
        // Row i of the two tables describes the same criterion, its number in one and its name in
        // the other.
        SetItemIntTblVar(VRG_FailureFunctionsI, i, options,
                         FindFailureCriterion(name, PlyTypeClassBits[CurrentPlyType]));
        SetItemStrTblVar(VRG_FailureFunctionsC, options, i, name);
    }
}

// Empties the options item's tables and sets the ply type code to 0. The working lists are
// untouched, so the names chosen there remain for the next opening.
void LeaveMultipleCriteria()
{
    Handle options = OptionsItem();
    if (options == nullptr)
        return;
    ClearItemTblVar(VRG_FailureFunctionsI, options);
    ClearItemTblVar(VRG_FailureFunctionsC, options);
    SetItemIntVar(VRG_MultiFFPlyType, 0, options);
}

int MultiFailCritDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    switch (code) {
    case MSG_INIT:
        // The combo has to be filled before ShowPlyTypeCriteria runs below, since that takes the
        // ply type from the combo.
        FillComboWithTexts(dialog, PlyTypeComboId, PlyTypeTexts, PlyTypeOfOptions(CurrentPlyType));
        GetFailureCriteria();
        BuildFailureCriterionLists();
        for (int type = 0; type < 2; ++type) {
            if (WorkingLists[type] == nullptr)
                WorkingLists[type] = CreateArray(0, SK_STR_TBL);
            // The copy from an earlier opening is released before its pointer is replaced. Cancel
            // thus goes back to the state at this opening, not at the first one.
            DeleteArray(&SavedLists[type]);
            SavedLists[type] = CopyArray(nullptr, WorkingLists[type]);
        }
        ShowPlyTypeCriteria(dialog);
        return 0;
    case PlyTypeComboId:
        if (value == EV_COMBO_PICKED)
            ShowPlyTypeCriteria(dialog);
        return 0;
    case OfferedListId:
        if (value == EV_DOUBLE_CLICK)
            AddChosenCriterion(dialog);
        return 0;
    case ChosenListId:
        if (value == EV_DOUBLE_CLICK)
            RemoveChosenCriterion(dialog);
        return 0;
    case AddId:
        AddChosenCriterion(dialog);
        return 0;
    case RemoveId:
        RemoveChosenCriterion(dialog);
        return 0;
    case DLG_OK:
        CommitMultipleCriteria();
        AppSetEndCode(dialog, DLG_OK);
        return 0;
    case DLG_CANCEL:
    case MSG_CLOSE:
        // Both lists are restored, not just the visible one, because the user may have edited each
        // of them by switching the ply type.
        for (int type = 0; type < 2; ++type)
            CopyArray(WorkingLists[type], SavedLists[type]);
        CurrentPlyType = PlyTypeOfOptions(CurrentPlyType);
        AppSetEndCode(dialog, code);
        return 0;
    case DLG_HELP:
        ShowHelpTopic(dialog, HelpMultiFailCrit);
        return 0;
    default:
        return 0;
    }
}
