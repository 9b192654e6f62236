// Reordering of items by a variable: the children of the type under the current
// parent item (or the list of cases) sorted stably, and a selection list put in
// the order of such a sort.
#include "store/store_internal.h"

#include "gui/gui.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A text in lower case (ASCII letters only, so the result does not depend on
// the locale).
std::string LowerCase(const char* text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

template <typename T>
int Sign(T a, T b)
{
    return a > b ? 1 : a < b ? -1 : 0;
}

// Compares two items of the variable's owner type by the variable read at its
// place: numbers and times by value, texts in lower case with a null text
// before any other; other kinds compare equal. Negative when a comes first in
// ascending order; the sign is reversed when ascending is 0.
int CompareItemsByVar(Handle a, Handle b, const VarDef& def, int ascending)
{
    const char* x = VarAddress(a, def);
    const char* y = VarAddress(b, def);
    int result = 0;
    switch (def.kind) {
    case SK_DOUBLE: {
        double difference = *reinterpret_cast<const double*>(x) - *reinterpret_cast<const double*>(y);
        result = difference > 0 ? 1 : difference < 0 ? -1 : 0;
        break;
    }
    case SK_INT: result = Sign(*reinterpret_cast<const int*>(x), *reinterpret_cast<const int*>(y)); break;
    case SK_TIME: result = Sign(*reinterpret_cast<const int64_t*>(x), *reinterpret_cast<const int64_t*>(y)); break;
    case SK_STRING: {
        const char* s = *reinterpret_cast<char* const*>(x);
        const char* t = *reinterpret_cast<char* const*>(y);
        if (s == nullptr || t == nullptr)
            result = Sign(s != nullptr, t != nullptr);
        else
            result = Sign(LowerCase(s).compare(LowerCase(t)), 0);
        break;
    }
    default: break;
    }
    return ascending != 0 ? result : -result;
}

} // namespace

void SortItemsByVar(int var, int ascending)
{
    const VarDef* def = FindVarDef(var);
    if (def == nullptr || def->place < 0 || def->ownerType <= 0 || def->ownerType >= ITEM_TYPE_COUNT)
        return;
    int type = def->ownerType;
    Handle parent = type == IT_CASE ? nullptr : CurrentParentOf(type);
    if (type != IT_CASE && parent == nullptr)
        return;
    if (type != IT_CASE)
        MaterializePendingChildren(parent);
    Handle& head = type == IT_CASE ? CaseList : parent->firstChild;
    NoteItemTypeChanged(type);
    NoteItemChanged(parent);

    std::vector<Handle> remaining;
    Handle others = nullptr;
    Handle* othersTail = &others;
    for (Handle item = head; item != nullptr; item = item->next) {
        if (item->type == type) {
            remaining.push_back(item);
        } else {
            *othersTail = item;
            othersTail = &item->next;
        }
    }
    *othersTail = nullptr;

    // Take out the last of the greatest remaining items and put it in front, so
    // that the chain ends up ordered with equal items in their former order.
    Handle result = others;
    while (!remaining.empty()) {
        size_t candidate = 0;
        for (size_t i = 1; i < remaining.size(); ++i)
            if (CompareItemsByVar(remaining[candidate], remaining[i], *def, ascending) <= 0)
                candidate = i;
        Handle item = remaining[candidate];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(candidate));
        item->next = result;
        result = item;
    }
    head = result;
    if (parent == nullptr)
        return;
    Handle previous = nullptr;
    for (Handle item = head; item != nullptr; previous = item, item = item->next)
        item->previous = previous;
    parent->lastChild = previous;
}

void SortSelectionByVar(Array* selection, int var, int ascending)
{
    const VarDef* def = FindVarDef(var);
    if (def == nullptr)
        return;
    int type = def->ownerType;
    if (type != IT_PLY && type != IT_LAMINATE && type != IT_LOADING)
        return;
    if (selection == nullptr && (selection = GetTypeSelectionList(type)) == nullptr)
        return;
    Array* selected = CopyArray(nullptr, selection);
    if (selected == nullptr)
        return;
    SortItemsByVar(var, ascending);
    int position = 0;
    Handle parent = CurrentParentOf(type);
    for (Handle item = parent != nullptr ? FirstChild(parent) : nullptr; item != nullptr; item = item->next) {
        if (item->type != type)
            continue;
        for (int i = 0; i < selected->count; ++i) {
            if (GetHandleArrayElem(selected, i) == item) {
                SetHandleArrayElem(position++, selection, item);
                break;
            }
        }
    }
    DeleteArray(&selected);
    SortItemsByDefault(type);
}
