// The finders: the first item of a type whose name, name and time, double
// value or int value matches, among the items under the current parent item or
// among the children of a given item.
#include "store/store_internal.h"

#include "casefile/casefile.h"

#include <cstring>

namespace {

// Absolute tolerance of FindItemByDoubleVar: the analyses store their keys
// (angles and the like) exactly and look them up again with it.

// True when the variable is one that items of the type hold, of the kind.
bool HoldsVar(int type, int var, int kind)
{
    const VarDef* def = FindVarDef(var);
    return def != nullptr && def->ownerType == type && def->kind == kind && def->place >= 0;
}

// Calls the function on every child of the type of the first item and its
// siblings, in order, until it returns true; returns that child, or null.
template <typename Match>
Handle FindAmong(Handle first, int type, Match match)
{
    for (Handle item = first; item != nullptr; item = item->next)
        if (item->type == type && match(item))
            return item;
    return nullptr;
}

// The first child of the current parent item of the type, or null without one.
Handle FirstUnderCurrentParent(int type)
{
    Handle parent = CurrentParentOf(type);
    return parent != nullptr ? FirstChild(parent) : nullptr;
}

// True when the item's text variable (read through the getter callback) equals
// the name exactly; a null text never does.
bool TextEquals(Handle item, int var, const char* name)
{
    const char* text = GetItemStringVar(var, item);
    return text != nullptr && text != NullText && strcmp(text, name) == 0;
}

} // namespace

Handle FindItemByName(const char* name, int var, int type)
{
    if (name == nullptr || !HoldsVar(type, var, SK_STRING))
        return nullptr;
    return FindAmong(FirstUnderCurrentParent(type), type,
                     [&](Handle item) { return TextEquals(item, var, name); });
}

Handle FindItemByTypeName(int type, const char* name)
{
    return FindItemByName(name, GetItemIdentVar(type, IDENT_NAME), type);
}

Handle FindItemByNameAndTime(int type, const char* name, int64_t seconds)
{
    int nameVar = GetItemIdentVar(type, IDENT_NAME);
    int timeVar = GetItemIdentVar(type, IDENT_TIME);
    if (name == nullptr || !HoldsVar(type, nameVar, SK_STRING) || !HoldsVar(type, timeVar, SK_TIME))
        return nullptr;
    Handle first = type == IT_CASE ? CaseList : FirstUnderCurrentParent(type);
    return FindAmong(first, type, [&](Handle item) {
        return TextEquals(item, nameVar, name) && GetItemTimeVar(timeVar, item) == seconds;
    });
}

Handle FindItemByDoubleVar(double value, int var, int type)
{
    if (!HoldsVar(type, var, SK_DOUBLE))
        return nullptr;
    const VarDef& def = *FindVarDef(var);
    const double low = value - DOUBLE_KEY_TOLERANCE;
    const double high = value + DOUBLE_KEY_TOLERANCE;
    auto near = [low, high](double x) { return low <= x && x <= high; };
    Handle first = FirstUnderCurrentParent(type);
    if (def.getter != nullptr)
        return FindAmong(first, type, [&](Handle item) { return near(GetItemDoubleVar(var, item)); });
    // Without a getter callback the value is read at its place: the walk
    // runs over every result of a parent, once per lookup.
    return FindAmong(first, type,
                     [&](Handle item) { return near(*reinterpret_cast<const double*>(VarAddress(item, def))); });
}

Handle FindItemByIntVar(int value, int type, int var)
{
    if (!HoldsVar(type, var, SK_INT))
        return nullptr;
    return FindAmong(FirstUnderCurrentParent(type), type,
                     [&](Handle item) { return GetItemIntVar(item, var) == value; });
}

Handle FindChildItemByIntVar(Handle item, int var, int type, int value)
{
    if (item == nullptr || !HoldsVar(type, var, SK_INT))
        return nullptr;
    return FindAmong(FirstChild(item), type, [&](Handle child) { return GetItemIntVar(child, var) == value; });
}

Handle FindChildItemByName(Handle item, int type, int var, const char* name)
{
    if (item == nullptr || name == nullptr || !HoldsVar(type, var, SK_STRING))
        return nullptr;
    return FindAmong(FirstChild(item), type, [&](Handle child) { return TextEquals(child, var, name); });
}

int IsPlyOfCurrentCase(Handle item)
{
    if (item == nullptr)
        return 0;
    return FindAmong(FirstUnderCurrentParent(IT_PLY), IT_PLY, [&](Handle ply) { return ply == item; }) != nullptr
               ? 1
               : 0;
}

