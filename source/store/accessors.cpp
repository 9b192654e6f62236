// The variable accessors on the current item of a variable's owner type, and the
// reports and text helpers that every accessor shares.
#include "store/accessors_internal.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace accessors {

// Reads and writes a variable by its number on whichever item is current for the variable's owner
// type. An accessor passes its Accessor record to CurrentTarget, which returns the item and fills
// in the row; ValueAt or TableAt then gives the address, through a callback of the row or
// directly. When the access fails, one of the Report functions has run, a getter returns its
// fall-back and a setter writes nothing. Setters call NoteItemChanged before they touch the value.
void ReportBadRow(const Accessor& accessor, int var, const VarDef* def)
{
    if (def == nullptr)
        GetVarDef(var);
    else
        StoreDiagnosticHook(nullptr, "%s: %s is of storage kind %d", accessor.name, def->name, def->kind);
}

// Separates the two ways in which AccessItem can fail: a null item is reported with the accessor's
// own format, or silently dropped when that is null, while an item of the wrong type is reported
// in either case.
void ReportBadItem(const Accessor& accessor, const VarDef& def, Handle item)
{
    if (item == nullptr) {
        if (accessor.missingFormat != nullptr)
            StoreDiagnosticHook(nullptr, accessor.missingFormat, def.name);
        return;
    }
    // The type is checked at both ends before it indexes ItemTypes, because any value that differs
    // from the owner type can arrive here.
    const char* typeName = item->type >= 0 && item->type < ITEM_TYPE_COUNT ? ItemTypes[item->type].name : "(unknown)";
    StoreDiagnosticHook(nullptr, "%s: %s is not a variable of %s", accessor.name, def.name, typeName);
}

void ReportBadPosition(const VarDef& def, const Array* table, int position)
{
    // Both bounds are printed as last positions, not as sizes: count 3, capacity 8 and position 5
    // give "(2/7): 5", and an empty table shows -1 first.
    StoreDiagnosticHook(nullptr, "Table %s index out of range (%d/%d): %d", def.name, table->count - 1,
                        table->capacity - 1, position);
}

const char* LocalTimeText(int64_t seconds)
{
    // One buffer per thread lets the text outlive the call without threads overwriting each
    // other's result.
    thread_local char buffer[64];
    time_t when = static_cast<time_t>(seconds);
    tm local{};
    if (localtime_r(&when, &local) == nullptr || asctime_r(&local, buffer) == nullptr)
        return NullText;
    // asctime_r ends its text with a newline; strcspn gives its index, or the length when there is
    // none, so the write stays inside the text.
    buffer[strcspn(buffer, "\n")] = '\0';
    return buffer;
}

} // namespace accessors

using namespace accessors;

namespace {

constexpr uint32_t DOUBLE = KindBit(SK_DOUBLE);
constexpr uint32_t INT = KindBit(SK_INT);
constexpr uint32_t TEXT = KindBit(SK_STRING);
constexpr uint32_t TIME = KindBit(SK_TIME);
constexpr uint32_t HANDLE = KindBit(SK_HANDLE);

// The second field is a format that receives the variable's name as its one argument, so it must
// hold exactly one %s.
constexpr Accessor kGetDoubleVar{"GetDoubleVar", "GetDoubleVar: %s uninitialized", DOUBLE};
constexpr Accessor kGetIntVar{"GetIntVar", "GetIntVar: %s uninitialized", INT};
constexpr Accessor kGetStringVar{"GetStringVar", "GetStringVar: %s uninitialized", TEXT};
constexpr Accessor kGetTimeVar{"GetTimeVar", "GetTimeVar: %s uninitialized", TIME};
constexpr Accessor kGetTimeStr{"GetTimeStr", "GetTimeStr: %s uninitialized", TIME};
constexpr Accessor kGetTblCount{"GetTblCount", "GetTblCount: %s uninitialized", TABLE_KINDS};
constexpr Accessor kGetDoubleTblVar{"GetDoubleTblVar", "GetDoubleTblVar: %s uninitialized", KindBit(SK_DBL_TBL)};
constexpr Accessor kGetIntTblVar{"GetIntTblVar", "GetIntTblVar: %s uninitialized", KindBit(SK_INT_TBL)};
constexpr Accessor kGetHandleTblVar{"GetHandleTblVar", "GetIntTblVar: %s uninitialized", KindBit(SK_HND_TBL)};
constexpr Accessor kGetStrTblVar{"GetStrTblVar", "GetStrTblVar: %s uninitialized", KindBit(SK_STR_TBL)};
constexpr Accessor kGetVarAddress{"GetVarAddress", "GetIntVar: %s uninitialized", STORED_KINDS};
constexpr Accessor kSetDoubleVar{"SetDoubleVar", nullptr, DOUBLE};
constexpr Accessor kSetIntVar{"SetIntVar", "SetIntVar: %s uninitialized", INT};
constexpr Accessor kSetHandleVar{"SetHandleVar", "SetHandleVar: %s uninitialized", HANDLE};
constexpr Accessor kSetStringVar{"SetStringVar", "SetStringVar: %s uninitialized", TEXT};
constexpr Accessor kSetTimeVar{"SetTimeVar", "SetTimeVar: %s uninitialized", TIME};
constexpr Accessor kSetDoubleTblVar{"SetDoubleTblVar", nullptr, KindBit(SK_DBL_TBL)};
constexpr Accessor kSetIntTblVar{"SetIntTblVar", nullptr, KindBit(SK_INT_TBL)};
constexpr Accessor kSetHandleTblVar{"SetHandleTblVar", nullptr, KindBit(SK_HND_TBL)};
constexpr Accessor kSetStrTblVar{"SetStrTblVar", nullptr, KindBit(SK_STR_TBL)};
constexpr Accessor kClearTblVar{"ClearTblVar", nullptr, TABLE_KINDS};

// The element at a position of the current item's table, through the getter;
// the fall-back when there is no current item or the position is outside.
template <typename T>
T CurrentTableElement(const Accessor& accessor, int var, int position, T fallback)
{
    const VarDef* def;
    Handle item = CurrentTarget(accessor, var, &def);
    // A null item also covers a rejected variable, for which def is null, so def may be followed
    // only after this test.
    if (item == nullptr)
        return fallback;
    const Array* table = TableAt(*def, item, def->getter);
    return InTable(*def, table, position) ? TableElement<T>(table, position) : fallback;
}

// The current item's table, through the setter, or null when there is none.
Array* CurrentTableToWrite(const Accessor& accessor, int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(accessor, var, &def);
    // This runs before the null test, so NoteItemChanged is handed null when the access failed.
    // The table setters rely on this call and make none of their own.
    NoteItemChanged(item);
    return item != nullptr ? TableAt(*def, item, def->setter) : nullptr;
}

} // namespace

// Gives 0.0 for a stored zero and for a failed access alike; the return value does not tell them
// apart.
double GetDoubleVar(int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(kGetDoubleVar, var, &def);
    return item != nullptr ? ValueAt<double>(*def, item, def->getter) : 0.0;
}

int GetIntVar(int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(kGetIntVar, var, &def);
    return item != nullptr ? ValueAt<int>(*def, item, def->getter) : 0;
}

// Returns the stored pointer, not a copy, so the text still belongs to its slot. NullText stands
// for a failed access only: a null slot comes back as null.
const char* GetStringVar(int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(kGetStringVar, var, &def);
    return item != nullptr ? ValueAt<char*>(*def, item, def->getter) : NullText;
}

// Passes no callback, so a getter in the row is ignored; GetTimeStr and SetTimeVar do the same and
// therefore agree on the address.
int64_t GetTimeVar(int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(kGetTimeVar, var, &def);
    return item != nullptr ? ValueAt<int64_t>(*def, item, nullptr) : 0;
}

// The text lies in LocalTimeText's buffer, so copy it before the next call on the same thread,
// GetItemTimeStr included.
const char* GetTimeStr(int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(kGetTimeStr, var, &def);
    return item != nullptr ? LocalTimeText(ValueAt<int64_t>(*def, item, nullptr)) : NullText;
}

int GetTblCount(int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(kGetTblCount, var, &def);
    return item != nullptr ? TableAt(*def, item, def->getter)->count : 0;
}

// The fall-back is 0.0 here but DBL_MAX in GetItemDoubleTblVar, so a caller's test for failure
// does not carry over from one to the other.
double GetDoubleTblVar(int var, int position)
{
    return CurrentTableElement<double>(kGetDoubleTblVar, var, position, 0.0);
}

int GetIntTblVar(int var, int position)
{
    return CurrentTableElement<int>(kGetIntTblVar, var, position, 0);
}

Handle GetHandleTblVar(int var, int position)
{
    return CurrentTableElement<Handle>(kGetHandleTblVar, var, position, nullptr);
}

const char* GetStrTblVar(int var, int position)
{
    return CurrentTableElement<const char*>(kGetStrTblVar, var, position, NullText);
}

// Ignores the getter and serves every stored kind, so the caller must know the type behind the
// pointer. The item is noted as changed at once, since a later write through the pointer cannot be
// seen here.
void* GetVarAddress(int var)
{
    const VarDef* def;
    Handle item = CurrentTarget(kGetVarAddress, var, &def);
    NoteItemChanged(item);
    return item != nullptr ? VarAddress(item, *def) : nullptr;
}

// Notes a change even when the value stays the same, unlike SetItemValue on its direct path.
void SetDoubleVar(int var, double value)
{
    const VarDef* def;
    if (Handle item = CurrentTarget(kSetDoubleVar, var, &def)) {
        NoteItemChanged(item);
        ValueAt<double>(*def, item, def->setter) = value;
    }
}

void SetIntVar(int var, int value)
{
    const VarDef* def;
    if (Handle item = CurrentTarget(kSetIntVar, var, &def)) {
        NoteItemChanged(item);
        ValueAt<int>(*def, item, def->setter) = value;
    }
}

void SetHandleVar(int var, Handle handle)
{
    const VarDef* def;
    if (Handle item = CurrentTarget(kSetHandleVar, var, &def)) {
        NoteItemChanged(item);
        ValueAt<Handle>(*def, item, nullptr) = handle;
    }
}

void SetStringVar(int var, const char* text)
{
    const VarDef* def;
    if (Handle item = CurrentTarget(kSetStringVar, var, &def)) {
        NoteItemChanged(item);
        // The address of the slot is passed, not the text, so that the pointer in the item can be
        // replaced.
        ReplaceItemText(&ValueAt<char*>(*def, item, def->setter), text);
    }
}

void SetTimeVar(int var, int64_t seconds)
{
    const VarDef* def;
    if (Handle item = CurrentTarget(kSetTimeVar, var, &def)) {
        NoteItemChanged(item);
        ValueAt<int64_t>(*def, item, nullptr) = seconds;
    }
}

// The position is not checked with InTable, as the getters do; it goes to SetDoubleArrayElem as
// given. The other table setters follow the same pattern.
void SetDoubleTblVar(int var, int position, double value)
{
    if (Array* table = CurrentTableToWrite(kSetDoubleTblVar, var))
        SetDoubleArrayElem(position, table, value);
}

void SetIntTblVar(int var, int position, int value)
{
    if (Array* table = CurrentTableToWrite(kSetIntTblVar, var))
        SetIntArrayElem(position, table, value);
}

void SetHandleTblVar(int var, int position, Handle handle)
{
    if (Array* table = CurrentTableToWrite(kSetHandleTblVar, var))
        SetHandleArrayElem(position, table, handle);
}

void SetStrTblVar(int var, int position, const char* text)
{
    if (Array* table = CurrentTableToWrite(kSetStrTblVar, var))
        SetStringArrayElem(position, table, text);
}

void ClearTblVar(int var)
{
    const VarDef* def;
    if (Handle item = CurrentTarget(kClearTblVar, var, &def)) {
        NoteItemChanged(item);
        // The table is taken without the row's setter, which ClearItemTblVar does consult.
        ClearArray(TableAt(*def, item, nullptr));
    }
}
