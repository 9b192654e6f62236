// The small pieces that the use relation, the identification helpers and the
// commit checks share: objects by type, name comparison, the note list and its
// dialogs, and the record of modification times.
#include "casefile/casefile.h"
#include "casefile/commit_internal.h"

#include "gui/app.h"
#include "gui/gui.h"

#include <cstring>

Handle IdentifiedItem(int type, int* nameVar)
{
    *nameVar = GetItemIdentVar(type, IDENT_NAME);
    const VarDef* def = *nameVar != NO_IDENT_VAR ? GetVarDef(*nameVar) : nullptr;
    return def != nullptr ? GetCurrentItem(def->ownerType) : nullptr;
}

std::vector<Handle> ObjectsOfType(int type)
{
    std::vector<Handle> items;
    const int count = GetItemCount(type);
    for (int i = 0; i < count; ++i)
        if (Handle item = GetNthItem(i, type))
            items.push_back(item);
    return items;
}

const char* StoredText(int var, Handle item)
{
    if (item == nullptr)
        return nullptr;
    const char* text = GetItemStringVar(var, item);
    return text == NullText ? nullptr : text;
}

std::string NameText(int var, Handle item)
{
    const char* text = StoredText(var, item);
    return text != nullptr ? text : NullText;
}

bool SameName(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && a != NullText && b != NullText && std::strcmp(a, b) == 0;
}

bool VarIsName(int var, Handle item, const char* name)
{
    return SameName(StoredText(var, item), name);
}

bool TableHoldsName(int var, Handle item, const char* name)
{
    const int count = GetItemTblCount(var, item);
    for (int i = 0; i < count; ++i)
        if (SameName(GetItemStrTblVar(var, item, i), name))
            return true;
    return false;
}

bool SectionNamesLaminate(Handle section, const char* name)
{
    for (int var : {VRCS_lm1, VRCS_lm2, VRCS_lm3, VRCS_lm4})
        if (VarIsName(var, section, name))
            return true;
    return false;
}

NoteList::NoteList() : lines_(CreateArray(0, SK_STR_TBL)) {}

NoteList::~NoteList()
{
    DeleteArray(&lines_);
}

void NoteList::add(const char* line)
{
    SetStringArrayElem(lines_->count, lines_, line);
}

void NoteList::addNames(const char* prefix, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        add(prefix + name);
}

void* DialogParent(kvDialog* dialog)
{
    return dialog != nullptr ? AnyWidget(dialog).widget : nullptr;
}

int AskMultiNote(kvDialog* dialog, const NoteList& notes)
{
    if (notes.empty())
        return DLG_OK;
    return ShowMultiNoteList(DialogParent(dialog), notes.get());
}

void ShowNote(kvDialog* dialog, const NoteList& notes)
{
    ShowNoteList(DialogParent(dialog), notes.get());
}

namespace {

// Visits every item of the chain from `item` on, with its subtree, that has an
// identity time.
template <typename Visit>
void ForEachTimedItem(Handle item, Visit visit)
{
    for (; item != nullptr; item = item->next) {
        const int timeVar = GetItemIdentVar(item->type, IDENT_TIME);
        if (timeVar != NO_IDENT_VAR)
            visit(item, timeVar);
        ForEachTimedItem(FirstChild(item), visit);
    }
}

} // namespace

TimeRecord::TimeRecord(Handle caseItem) : case_(caseItem)
{
    if (case_ == nullptr)
        return;
    modified_ = GetItemIntVar(case_, VRC_Modified);
    times_[case_] = GetItemTimeVar(VRC_Time, case_);
    ForEachTimedItem(FirstChild(case_), [this](Handle item, int timeVar) { times_[item] = GetItemTimeVar(timeVar, item); });
}

void TimeRecord::restore() const
{
    if (case_ == nullptr)
        return;
    SetItemTimeVar(VRC_Time, case_, times_.at(case_));
    // Only items that are still in the case are touched: the record never
    // reaches an item freed since it was taken.
    ForEachTimedItem(FirstChild(case_), [this](Handle item, int timeVar) {
        if (auto found = times_.find(item); found != times_.end())
            SetItemTimeVar(timeVar, item, found->second);
    });
    SetItemIntVar(VRC_Modified, modified_, case_);
}
