// Internals of the variable accessors shared by accessors.cpp, accessors_item.cpp
// and textaccess.cpp: how an accessor finds the row, the item and the address of
// a value, and how it reports a failure to the diagnostic hook.
//
// Every accessor runs the same short path, which must stay O(1) and free of
// allocation because analyses call accessors in their inner loops:
//
//   | step                | what                                              | on failure                        |
//   |---------------------|---------------------------------------------------|-----------------------------------|
//   | row                 | FindVarDef: an index into the built-in table or   | GetVarDef's report; fall-back     |
//   |                     |   the extension list                              |                                   |
//   | kind                | the row's storage kind is one the accessor serves | "<accessor>: <var> is of storage  |
//   |                     |   and the variable is laid out                    |   kind <k>"; fall-back            |
//   | item                | the current item of the owner type, or the given  | the accessor's "uninitialized"    |
//   |                     |   item                                            |   message when it has one         |
//   | owner               | the item's type is the variable's owner type      | "<accessor>: <var> is not a       |
//   |                     |                                                   |   variable of <type>"; fall-back  |
//   | address             | the getter or setter callback when the accessor   | (none: a null answer means        |
//   |                     |   consults it, else item + place                  |   item + place)                   |
//   | table position      | 0 to count - 1 for table getters                  | "Table %s index out of range      |
//   |                     |                                                   |   (%d/%d): %d"; fall-back         |
#pragma once

#include "store/store_internal.h"

#include <cstdint>

namespace accessors {

// A set of storage kinds as bits over the kind codes.
constexpr uint32_t KindBit(int kind)
{
    return uint32_t{1} << kind;
}
constexpr uint32_t TABLE_KINDS =
    KindBit(SK_DBL_TBL) | KindBit(SK_HND_TBL) | KindBit(SK_INT_TBL) | KindBit(SK_LONG_TBL) | KindBit(SK_STR_TBL);
// Every kind that has storage in an item (the marker rows have none).
constexpr uint32_t STORED_KINDS = ~KindBit(SK_NONE);

// What an accessor is: its name for the reports, the format of its report for a
// missing item (null when the accessor is silent about it) and the storage kinds
// it serves.
struct Accessor {
    const char* name;
    const char* missingFormat;
    uint32_t kinds;
};

// Reports an unknown variable number, or a row of a kind the accessor does not
// serve; out of line, so that the fast path stays small.
void ReportBadRow(const Accessor& accessor, int var, const VarDef* def);

// Reports a missing item (when the accessor names a message) or an item of
// another type than the variable's owner.
void ReportBadItem(const Accessor& accessor, const VarDef& def, Handle item);

// Reports a table position outside 0 to count - 1.
void ReportBadPosition(const VarDef& def, const Array* table, int position);

// The row of a variable when the accessor serves its kind and it is laid out;
// null after a report otherwise.
inline const VarDef* AccessRow(const Accessor& accessor, int var)
{
    const VarDef* def = FindVarDef(var);
    if (def != nullptr && (KindBit(def->kind) & accessor.kinds) != 0 && def->place >= 0)
        return def;
    ReportBadRow(accessor, var, def);
    return nullptr;
}

// The item when it exists and holds the variable; null after a report otherwise.
inline Handle AccessItem(const Accessor& accessor, const VarDef& def, Handle item)
{
    if (item != nullptr && item->type == def.ownerType)
        return item;
    ReportBadItem(accessor, def, item);
    return nullptr;
}

// Resolves an access to the current item of the variable's owner type: returns
// the item and sets *def, or returns null (reported) when there is none.
inline Handle CurrentTarget(const Accessor& accessor, int var, const VarDef** def)
{
    *def = AccessRow(accessor, var);
    return *def != nullptr ? AccessItem(accessor, **def, CurrentItemOf((*def)->ownerType)) : nullptr;
}

// Resolves an access to a given item: returns the item and sets *def, or returns
// null (reported) for an unknown variable or a missing or foreign item.
inline Handle ItemTarget(const Accessor& accessor, int var, Handle item, const VarDef** def)
{
    *def = AccessRow(accessor, var);
    return *def != nullptr ? AccessItem(accessor, **def, item) : nullptr;
}

// The address of a value: the callback's answer when there is a callback and it
// answers, else item + place. Pass null as callback for a direct access.
inline void* ValueAddress(const VarDef& def, Handle item, VarAddressCallback callback)
{
    if (callback != nullptr) {
        Handle cell = item;
        if (void* address = callback(&cell))
            return address;
    }
    return VarAddress(item, def);
}

template <typename T>
T& ValueAt(const VarDef& def, Handle item, VarAddressCallback callback)
{
    return *static_cast<T*>(ValueAddress(def, item, callback));
}

inline Array* TableAt(const VarDef& def, Handle item, VarAddressCallback callback)
{
    return static_cast<Array*>(ValueAddress(def, item, callback));
}

// True when the position lies inside the table; reported otherwise.
inline bool InTable(const VarDef& def, const Array* table, int position)
{
    if (position >= 0 && position < table->count && table->data != nullptr)
        return true;
    ReportBadPosition(def, table, position);
    return false;
}

// The element at a position that InTable accepted.
template <typename T>
T TableElement(const Array* table, int position)
{
    return static_cast<const T*>(table->data)[position];
}

// The local time of the seconds as asctime text without its newline, in a
// buffer of the calling thread that the next call overwrites; NullText when the
// time cannot be converted.
const char* LocalTimeText(int64_t seconds);

} // namespace accessors
