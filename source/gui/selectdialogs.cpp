// The two shared item selection dialogs: SELECTDLG (and its taller-buttoned
// twin SELECTLOADDLG) moves entries from a list of candidates into a list of
// chosen entries, SELECT1DLG picks one entry. Candidates are a given list of
// names or items, or every item of a type under the current parent item; the
// choice is written into the caller's result array on OK.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "gui/gui.h"
#include "startup/startup.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

// The ids are shared by the dialog templates below, so the same helpers can address the candidate
// list and its label in any of them. The dialog procedures also compare them with the incoming
// message code, since an event of a control arrives with the control's id as the code.
constexpr int ListLabelId = 100;
constexpr int ChosenLabelId = 101;
constexpr int CandidateListId = 106;
constexpr int ChosenListId = 224;
constexpr int AddId = 220;
constexpr int RemoveId = 221;

// The entry that closes the chosen list; new entries go above it.
constexpr const char* BlankEntry = " ";

const ControlTemplate SelectControls[] = {
    {CT_LABEL, ListLabelId, "DLG_INFO1", 6, 6, 232, 8, 0, ""},
    {CT_LISTBOX, CandidateListId, "DLG_LIST", 6, 18, 232, 144, CS_MULTI, nullptr},
    {CT_LABEL, ChosenLabelId, "DLG_INFO2", 6, 166, 232, 8, 0, ""},
    {CT_LISTBOX, ChosenListId, "DLG_LISTX", 6, 176, 232, 56, CS_MULTI, nullptr},
    {CT_PUSHBUTTON, AddId, "DLG_ADD", 6, 242, 40, 14, 0, "Add"},
    {CT_PUSHBUTTON, RemoveId, "DLG_REMOVE", 54, 242, 40, 14, 0, "Remove"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 102, 242, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 150, 242, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 198, 242, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// Holds the same controls and ids as SelectControls, which lets SelectDlgProc serve both dialogs.
// The layout differs: the candidate list is 102 high instead of 144, so the chosen list and the
// buttons sit further up.
const ControlTemplate SelectLoadControls[] = {
    {CT_LABEL, ListLabelId, "DLG_INFO1", 6, 12, 232, 8, 0, ""},
    {CT_LISTBOX, CandidateListId, "DLG_LIST", 6, 22, 232, 102, CS_MULTI, nullptr},
    {CT_LABEL, ChosenLabelId, "DLG_INFO2", 6, 127, 232, 8, 0, ""},
    {CT_LISTBOX, ChosenListId, "DLG_LISTX", 6, 137, 232, 56, CS_MULTI, nullptr},
    {CT_PUSHBUTTON, AddId, "DLG_ADD", 6, 203, 40, 14, 0, "Add"},
    {CT_PUSHBUTTON, RemoveId, "DLG_REMOVE", 54, 203, 40, 14, 0, "Remove"},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 102, 203, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 150, 203, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 198, 203, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The candidate list lacks CS_MULTI here because one entry is picked, and there is no chosen list
// and no Add or Remove button. Its list keeps CandidateListId, so FillList and SetLabels find it
// as in the larger dialogs.
const ControlTemplate Select1Controls[] = {
    {CT_LABEL, ListLabelId, "DLG_INFO1", 6, 6, 227, 8, 0, ""},
    {CT_LISTBOX, CandidateListId, "DLG_LIST", 6, 18, 232, 144, 0, nullptr},
    {CT_PUSHBUTTON, DLG_OK, "DLG_OK", 52, 172, 40, 14, 0, "OK"},
    {CT_PUSHBUTTON, DLG_CANCEL, "DLG_CANCEL", 102, 172, 40, 14, 0, "Cancel"},
    {CT_PUSHBUTTON, DLG_HELP, "DLG_HELP", 152, 172, 40, 14, 0, "Help"},
    {CT_END, 0, nullptr, 0, 0, 0, 0, 0, nullptr},
};

const DialogTemplate SelectTemplates[] = {
    {"SELECTDLG", "Select Objects", SelectControls, 0},
    {"SELECTLOADDLG", "Select Objects", SelectLoadControls, 0},
    {"SELECT1DLG", "Select data item", Select1Controls, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Gives back the pointer that InitSelect or InitSelect1 stored. The request is not copied, so the
// caller's record has to live until the dialog has ended.
SelectRequest* RequestOf(kvDialog* dialog)
{
    return static_cast<SelectRequest*>(AppGetDialogData(dialog));
}

// An item that is null, has no name variable or has no name text yields NullText, so each item
// still produces a row. The lists hold these texts and no handles; StoreEntry later finds the item
// again by its name.
std::string NameOf(const SelectRequest& request, Handle item)
{
    int var = GetItemIdentVar(request.itemType, IDENT_NAME);
    const char* name = item != nullptr && var > 0 ? GetItemStringVar(var, item) : nullptr;
    return name != nullptr ? name : NullText;
}

// The texts of an array of strings or of items (their names).
std::vector<std::string> EntryTexts(const SelectRequest& request, const Array* array)
{
    std::vector<std::string> texts;
    // A null array gives an empty result. Otherwise each element gives one text, missing ones as
    // NullText, so the text at index n belongs to array element n.
    for (int n = 0; array != nullptr && n < array->count; ++n) {
        if (array->kind == SK_STR_TBL) {
            const char* text = GetStringArrayElem(array, n);
            texts.emplace_back(text != nullptr ? text : NullText);
        } else {
            texts.push_back(NameOf(request, GetHandleArrayElem(array, n)));
        }
    }
    return texts;
}

// The candidates: the given list, else the items of the type under the current
// parent in store order, less those the filter refuses.
std::vector<std::string> CandidateTexts(const SelectRequest& request)
{
    // A given list is taken whole: candidateFilter is not asked about it.
    if (request.candidates != nullptr)
        return EntryTexts(request, request.candidates);
    std::vector<std::string> texts;
    int count = GetItemCount(request.itemType);
    for (int n = 0; n < count; ++n) {
        Handle item = GetNthItem(n, request.itemType);
        // The filter returns 0 for an item to keep, the opposite sense of removalCheck in
        // RemoveChosen, where nonzero permits the action.
        if (request.candidateFilter == nullptr || request.candidateFilter(item) == 0)
            texts.push_back(NameOf(request, item));
    }
    return texts;
}

// The name of the current case, the untitled text without one, "(NULL)"
// without a current case.
std::string CaseNameText()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    if (caseItem == nullptr)
        return NullText;
    const char* name = GetItemStringVar(VRC_Name, caseItem);
    return name != nullptr && *name != '\0' ? name : GetTxiText(TXI_GEN_UNTITLED);
}

// Labels from the request are shown unchanged. Without them the texts are built from the plural
// caption of the item type, and the built list label also names the current case.
void SetLabels(kvDialog* dialog, const SelectRequest& request)
{
    const char* plural = GetItemTypeCaption(request.itemType, 1);
    std::string listLabel = request.listLabel != nullptr
                                ? request.listLabel
                                : FormatTxiText(TXI_FMT_IN_CASE, plural, CaseNameText().c_str());
    // Just the built label is capitalised, as it may begin with a lower-case caption. The cast to
    // unsigned char is needed because toupper is undefined for negative char values other than
    // EOF.
    if (request.listLabel == nullptr && !listLabel.empty())
        listLabel[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(listLabel[0])));
    DlgSetLabelText(dialog, ListLabelId, listLabel.c_str());
    std::string chosenLabel =
        request.chosenLabel != nullptr ? request.chosenLabel : FormatTxiText(TXI_FMT_SELECTED, plural);
    DlgSetLabelText(dialog, ChosenLabelId, chosenLabel.c_str());
}

// Replaces the whole content of the list; position -1 appends, so rows come out in the order of
// the texts.
void FillList(kvWidget* list, const std::vector<std::string>& texts)
{
    AppListBox_Clear(list);
    for (const std::string& text : texts)
        AppListBox_Insert(text.c_str(), list, -1);
}

// Lists the texts afresh with exactly one row selected.
void RefillChosen(kvWidget* chosen, const std::vector<std::string>& texts, int selectedRow)
{
    FillList(chosen, texts);
    // std::clamp needs an upper bound not below the lower one, so texts must hold at least one
    // entry. The closing BlankEntry that InitSelect appends, and that RemoveChosen refuses to
    // erase, guarantees this.
    AppListBox_Select(std::clamp(selectedRow, 0, static_cast<int>(texts.size()) - 1), chosen);
}

// Ascending order matters to both callers: AddChosen inserts candidates in the order they are
// listed, and RemoveChosen walks the rows backwards to erase from the bottom up.
std::vector<int> SortedSelection(const kvWidget* list)
{
    std::vector<int> rows = AppListBox_GetSelectedRows(list);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Inserts the selected candidates above the first selected chosen row, skipping texts already
// present. With A, B and the blank entry listed, B selected and candidates C and D marked, row
// starts at 1, C goes to 1 and D to 2, giving A, C, D, B, blank. The row ends at 3, so B is
// selected again and the next Add continues after D.
void AddChosen(kvDialog* dialog)
{
    kvWidget* candidates = AppGetControl(dialog, CandidateListId);
    kvWidget* chosen = AppGetControl(dialog, ChosenListId);
    std::vector<std::string> texts = DlgGetListStrings(chosen);
    std::vector<int> chosenRows = SortedSelection(chosen);
    // The blank entry is the last row, so even when it is the selected one the insertion lands
    // above it. Without a selection the new entries go to the top.
    int row = chosenRows.empty() ? 0 : chosenRows.front();
    for (int candidate : SortedSelection(candidates)) {
        std::string text = AppListBox_GetText(candidates, candidate);
        // Duplicates are judged by text, and entries added earlier in this loop count too, so two
        // candidates of equal name give one chosen row.
        if (std::find(texts.begin(), texts.end(), text) != texts.end())
            continue;
        texts.insert(texts.begin() + row, text);
        ++row;
    }
    RefillChosen(chosen, texts, row);
}

// Rebuilds the chosen list without the selected rows that may go. Rows 0 and 2 of A, B, C, blank
// are erased as 2, then 0, leaving B and the blank entry with row 0 selected.
void RemoveChosen(kvDialog* dialog, const SelectRequest& request)
{
    kvWidget* chosen = AppGetControl(dialog, ChosenListId);
    std::vector<std::string> texts = DlgGetListStrings(chosen);
    std::vector<int> rows = SortedSelection(chosen);
    if (rows.empty())
        return;
    // Erasing from the bottom keeps the smaller row numbers valid; going upwards, each erase would
    // shift the rows still to be visited.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const std::string& text = texts[static_cast<size_t>(*row)];
        if (text == BlankEntry)
            continue;
        // A missing check permits the removal; a check that returns 0 keeps the row in the list.
        if (request.removalCheck == nullptr || request.removalCheck(text.c_str()) != 0)
            texts.erase(texts.begin() + *row);
    }
    RefillChosen(chosen, texts, rows.front());
}

// Writes one chosen text into the result at `position`: a text, or the item of
// that name when it exists. True when something was written.
bool StoreEntry(const SelectRequest& request, int position, const std::string& text)
{
    // The kind of the result array decides what is stored, regardless of whether the candidates
    // were given or came from the items.
    if (request.result->kind == SK_STR_TBL)
        return SetStringArrayElem(position, request.result, text.c_str()) == 1;
    Handle item = FindItemByTypeName(request.itemType, text.c_str());
    return item != nullptr && SetHandleArrayElem(position, request.result, item) == 1;
}

void StoreChosen(kvDialog* dialog, const SelectRequest& request)
{
    if (request.result == nullptr)
        return;
    // The array is emptied before writing, so entries that were removed in the dialog do not
    // survive from the previous choice.
    ClearArray(request.result);
    // For chosen texts A, B, C where B has no item, a handle result gets A at 0 and C at 1 when
    // the candidates came from the store. With given candidates C goes to position 2 and nothing
    // is written at 1.
    int position = 0;
    for (const std::string& text : DlgGetListStrings(AppGetControl(dialog, ChosenListId))) {
        if (text == BlankEntry)
            continue;
        bool stored = StoreEntry(request, position, text);
        // With given candidates every entry keeps its place; items looked up
        // by name leave no gaps for names without an item.
        if (request.candidates != nullptr || stored)
            ++position;
    }
}

// Stores the request first, because the later messages depend on it, then fills both lists. The
// chosen list starts from the present content of the result array, so reopening the dialog shows
// the earlier choice, with the closing blank entry selected so that Add appends.
void InitSelect(kvDialog* dialog, SelectRequest* request)
{
    AppSetDialogData(dialog, request);
    AppSetWindowTitle(AnyWidget(dialog), request->title != nullptr ? request->title : NullText);
    SetLabels(dialog, *request);
    FillList(AppGetControl(dialog, CandidateListId), CandidateTexts(*request));
    std::vector<std::string> chosen = EntryTexts(*request, request->result);
    chosen.emplace_back(BlankEntry);
    RefillChosen(AppGetControl(dialog, ChosenListId), chosen, static_cast<int>(chosen.size()) - 1);
}

// Preselects the candidate whose text equals the first entry of the result array. Unlike
// InitSelect it does not apply the request's title, so the window keeps the one from the template.
void InitSelect1(kvDialog* dialog, SelectRequest* request)
{
    AppSetDialogData(dialog, request);
    kvWidget* list = AppGetControl(dialog, CandidateListId);
    SetLabels(dialog, *request);
    std::vector<std::string> current = EntryTexts(*request, request->result);
    std::vector<std::string> texts = CandidateTexts(*request);
    FillList(list, texts);
    // Row 0 stays selected when there is no earlier choice or it matches no candidate. The loop
    // runs to the end, so of several equal texts the last one wins.
    int selected = 0;
    for (size_t row = 0; !current.empty() && row < texts.size(); ++row)
        if (texts[row] == current.front())
            selected = static_cast<int>(row);
    AppListBox_Select(selected, list);
}

void StoreOne(kvDialog* dialog, const SelectRequest& request)
{
    if (request.result == nullptr)
        return;
    // The result is emptied before the selection is read, so confirming without a selected row
    // leaves a cleared array.
    ClearArray(request.result);
    std::optional<std::string> text = DlgGetListSelectionText(dialog, CandidateListId);
    if (text)
        StoreEntry(request, 0, *text);
}

} // namespace

// Routes the messages of the two multiple-selection dialogs. A double click on a candidate acts
// like Add, and one on a chosen row acts like Remove. The result array is written on OK alone;
// Cancel and closing leave it untouched and end the dialog with their own code, so the caller can
// tell them from DLG_OK.
int SelectDlgProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == MSG_INIT) {
        InitSelect(dialog, reinterpret_cast<SelectRequest*>(value));
        return 0;
    }
    // Until MSG_INIT has stored a request there is nothing to work on, so a message that finds no
    // data is ignored.
    SelectRequest* request = RequestOf(dialog);
    if (request == nullptr)
        return 0;
    if ((code == CandidateListId && value == EV_DOUBLE_CLICK) || (code == AddId && value == EV_CLICKED))
        AddChosen(dialog);
    else if ((code == RemoveId && value == EV_CLICKED) || (code == ChosenListId && value == EV_DOUBLE_CLICK))
        RemoveChosen(dialog, *request);
    else if (code == DLG_OK && value == EV_CLICKED) {
        StoreChosen(dialog, *request);
        AppSetEndCode(dialog, DLG_OK);
    } else if (code == DLG_HELP && value == EV_CLICKED)
        ShowHelpTopic(dialog, request->helpTopic);
    else if (code == MSG_CLOSE || (code == DLG_CANCEL && value == EV_CLICKED))
        AppSetEndCode(dialog, code);
    return 0;
}

int Select1DlgProc(kvDialog* dialog, int code, intptr_t value)
{
    if (code == MSG_INIT) {
        InitSelect1(dialog, reinterpret_cast<SelectRequest*>(value));
        return 0;
    }
    SelectRequest* request = RequestOf(dialog);
    if (request == nullptr)
        return 0;
    // A double click on an entry confirms it at once, with the same steps as OK.
    if ((code == DLG_OK && value == EV_CLICKED) || (code == CandidateListId && value == EV_DOUBLE_CLICK)) {
        StoreOne(dialog, *request);
        AppSetEndCode(dialog, DLG_OK);
    } else if (code == DLG_HELP && value == EV_CLICKED)
        ShowHelpTopic(dialog, request->helpTopic);
    else if (code == MSG_CLOSE || (code == DLG_CANCEL && value == EV_CLICKED))
        AppSetEndCode(dialog, code);
    return 0;
}

// Runs the named dialog and returns its end code. The request travels to the procedure as the
// integer value of MSG_INIT, where it is cast back to a pointer.
int RunSelectDialog(void* parent, const char* name, SelectRequest* request)
{
    AppRegisterDialogTemplates(SelectTemplates);
    // Names other than SELECT1DLG get the multiple-selection procedure, so a new single-choice
    // template needs its own case here. The name must not be null, as string_view reads it.
    DialogProc proc = std::string_view(name) == "SELECT1DLG" ? Select1DlgProc : SelectDlgProc;
    // A wait cursor would stay over the dialog while the user is meant to choose, so it is lifted
    // first and set again afterwards if there was one.
    bool hadWaitCursor = CurrentAppPlatform->releaseOverrideCursor();
    int code = AppRunDialog(static_cast<kvWidget*>(parent), name, proc, reinterpret_cast<intptr_t>(request));
    if (hadWaitCursor)
        AppSetWaitCursor();
    return code;
}

// Both conditions are needed: a batch run counts as unattended even when the windowed flag is set
// too.
bool PersonCanAnswer()
{
    return (RunMode & RUN_WINDOWED) && !(RunMode & RUN_BATCH);
}
