// The notes shown before imported objects replace objects of the case: which
// objects will be replaced, and which objects use them and will change.
#include "editors/editors.h"

#include "casefile/casefile.h"
#include "gui/gui.h"

#include <cstring>
#include <string>

namespace {

// The laminate kinds count as laminates for names.
int NamedType(int type)
{
    return type == IT_THETA_LAMINATE || type == IT_P_LAMINATE || type == IT_MS_LAMINATE ? IT_LAMINATE : type;
}

const char* NameOf(Handle item)
{
    const int nameVar = GetItemIdentVar(item->type, IDENT_NAME);
    const char* name = nameVar != 0 ? GetItemStringVar(nameVar, item) : nullptr;
    return name != nullptr && name != NullText ? name : "";
}

// Appends the grouped list of the items: per type, in the order the types
// first occur, the plural caption and then each name indented by five blanks.
void AppendGroupedList(Array* lines, std::vector<Handle> items)
{
    while (!items.empty()) {
        const int type = items.front()->type;
        SetStringArrayElem(lines->count, lines, GetItemTypeCaption(type, 1));
        std::vector<Handle> rest;
        for (Handle item : items) {
            if (item->type != type) {
                rest.push_back(item);
                continue;
            }
            const std::string line = std::string("     ") + NameOf(item);
            SetStringArrayElem(lines->count, lines, line.c_str());
        }
        items.swap(rest);
    }
}

// Shows the MULTINOTE with the two heading lines and the grouped list; true
// when it was closed with OK.
bool NoteAccepted(const char* first, const char* second, const std::vector<Handle>& items)
{
    Array* lines = CreateArray(0, SK_STR_TBL);
    SetStringArrayElem(0, lines, first);
    SetStringArrayElem(1, lines, second);
    AppendGroupedList(lines, items);
    AppRestoreCursor();
    const int closed = ShowMultiNoteList(nullptr, lines);
    DeleteArray(&lines);
    return closed == DLG_OK;
}

} // namespace

int ShowImportConflictNote(const Array* items)
{
    std::vector<Handle> replaced;
    for (int i = 0; items != nullptr && i < items->count; ++i) {
        Handle item = GetHandleArrayElem(items, i);
        if (item == nullptr || GetItemIdentVar(NamedType(item->type), IDENT_NAME) == 0)
            continue;
        Handle existing = FindItemByTypeName(NamedType(item->type), NameOf(item));
        if (existing != nullptr && existing != item)
            replaced.push_back(existing);
    }
    if (replaced.empty())
        return 1;
    if (!NoteAccepted("Following objects exist in case", "and will be replaced", replaced))
        return 0;

    Array* closure = CreateArray(0, SK_HND_TBL);
    for (Handle item : replaced)
        SetHandleArrayElem(closure->count, closure, item);
    CollectDependentItems(closure);
    std::vector<Handle> users;
    for (int i = 0; i < closure->count; ++i) {
        Handle user = GetHandleArrayElem(closure, i);
        bool isReplaced = false;
        for (Handle item : replaced)
            isReplaced = isReplaced || (user->type == item->type && strcmp(NameOf(user), NameOf(item)) == 0);
        if (!isReplaced)
            users.push_back(user);
    }
    DeleteArray(&closure);
    if (!users.empty() &&
        !NoteAccepted("Following objects use some of the", "imported objects and will be modified", users))
        return 0;
    return 1;
}
