// The variable accessors on a given item: getters, setters, table growth and
// the table deleters of the GetItem/SetItem family.
#include "store/accessors_internal.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

using namespace accessors;

namespace {

// Reads, writes, allocates and shortens the variables of an item that the caller names. ItemValue,
// SetItemValue and ItemAddress first try DirectRow, which answers quickly and without reports for
// a built-in variable, and otherwise fall back to CheckedAddress, which repeats the checks and
// reports. Table accesses go through ItemTable, which takes the reporting path at once. Via
// selects the getter, the setter or neither. Direct scalar stores call NoteItemChanged only when
// the bits differ, whereas the table writers call it before they check anything.
constexpr uint32_t DOUBLE = KindBit(SK_DOUBLE);
constexpr uint32_t DOUBLE_TABLE = KindBit(SK_DBL_TBL);
constexpr uint32_t INT_TABLE = KindBit(SK_INT_TBL);
constexpr uint32_t HANDLE_TABLE = KindBit(SK_HND_TBL);
constexpr uint32_t TEXT_TABLE = KindBit(SK_STR_TBL);

// A null second field makes the accessor silent about a null item only; a wrong kind or a foreign
// item is still reported under the name in the first field.
constexpr Accessor kGetItemDoubleVar{"GetItemDoubleVar", nullptr, DOUBLE};
constexpr Accessor kGetItemDoubleVarDirect{"GetItemDoubleVarDirect", nullptr, DOUBLE};
constexpr Accessor kGetItemIntVar{"GetItemIntVar", nullptr, KindBit(SK_INT)};
constexpr Accessor kGetItemPtrVar{"GetItemPtrVar", nullptr, KindBit(SK_HANDLE)};
constexpr Accessor kGetItemStringVar{"GetItemStringVar", "GetItemStringVar: %s uninitialized", KindBit(SK_STRING)};
constexpr Accessor kGetItemTimeVar{"GetItemTimeVar", nullptr, KindBit(SK_TIME)};
constexpr Accessor kGetItemTimeStr{"GetItemTimeStr", "GetTimeStr: %s uninitialized", KindBit(SK_TIME)};
constexpr Accessor kGetItemVarAddress{"GetItemVarAddress", nullptr, STORED_KINDS};
constexpr Accessor kGetItemVarPtr{"GetItemVarPtr", nullptr, STORED_KINDS};
constexpr Accessor kGetItemTblCount{"GetItemTblCount", "GetItemTblCount: %s uninitialized", TABLE_KINDS};
constexpr Accessor kGetItemTblCountDirect{"GetItemTblCountDirect", nullptr, TABLE_KINDS};
constexpr Accessor kGetItemDoubleTblVar{"GetItemDoubleTblVar", "GetItemDoubleTblVar: %s uninitialized", DOUBLE_TABLE};
constexpr Accessor kGetItemDoubleTblVarDirect{"GetItemDoubleTblVarDirect", nullptr, DOUBLE_TABLE};
constexpr Accessor kGetItemIntTblVar{"GetItemIntTblVar", "GetItemIntTblVar: %s uninitialized", INT_TABLE};
constexpr Accessor kGetItemIntTblVarDirect{"GetItemIntTblVarDirect", nullptr, INT_TABLE};
constexpr Accessor kGetItemHandleTblVar{"GetItemHandleTblVar", "GetItemHandleTblVar: %s uninitialized", HANDLE_TABLE};
constexpr Accessor kGetItemLongTblVar{"GetItemLongTblVar", "GetItemLongTblVar: %s uninitialized", KindBit(SK_LONG_TBL)};
constexpr Accessor kGetItemStrTblVar{"GetItemStrTblVar", "GetItemStrTblVar: %s uninitialized", TEXT_TABLE};
constexpr Accessor kGetItemStrTblVarDirect{"GetItemStrTblVarDirect", nullptr, TEXT_TABLE};
constexpr Accessor kSetItemDoubleVar{"SetItemDoubleVar", nullptr, DOUBLE};
constexpr Accessor kSetItemDoubleVarDirect{"SetItemDoubleVarDirect", nullptr, DOUBLE};
constexpr Accessor kSetItemIntVar{"SetItemIntVar", nullptr, KindBit(SK_INT)};
constexpr Accessor kSetItemHandleVar{"SetItemHandleVar", "SetItemHandleVar: %s uninitialized", KindBit(SK_HANDLE)};
constexpr Accessor kSetItemStringVar{"SetItemStringVar", nullptr, KindBit(SK_STRING)};
constexpr Accessor kSetItemTimeVar{"SetItemTimeVar", nullptr, KindBit(SK_TIME)};
constexpr Accessor kSetItemDoubleTblVar{"SetItemDoubleTblVar", nullptr, DOUBLE_TABLE};
constexpr Accessor kSetItemIntTblVar{"SetItemIntTblVar", nullptr, INT_TABLE};
constexpr Accessor kSetItemIntTblVarDirect{"SetItemIntTblVarDirect", nullptr, INT_TABLE};
constexpr Accessor kSetItemHandleTblVar{"SetItemHandleTblVar", nullptr, HANDLE_TABLE};
constexpr Accessor kSetItemLongTblVar{"SetItemLongTblVar", nullptr, KindBit(SK_LONG_TBL)};
constexpr Accessor kSetItemStrTblVar{"SetItemStrTblVar", nullptr, TEXT_TABLE};
constexpr Accessor kClearItemTblVar{"ClearItemTblVar", nullptr, TABLE_KINDS};
constexpr Accessor kAllocItemTblVar{"AllocItemTblVar", nullptr, INT_TABLE | HANDLE_TABLE};
// Shared by the three deleters, so a missing item is reported under one name, while their other
// reports carry each accessor's own name.
constexpr const char* kDeleteMissing = "DeleteItemTblVar: %s uninitialized";
constexpr Accessor kDeleteItemDoubleTblVar{"DeleteItemDoubleTblVar", kDeleteMissing, DOUBLE_TABLE};
constexpr Accessor kDeleteItemTblVar{"DeleteItemTblVar", kDeleteMissing, INT_TABLE | HANDLE_TABLE};
constexpr Accessor kDeleteItemStrTblVar{"DeleteItemStrTblVar", kDeleteMissing, TEXT_TABLE};

// Which callback of the row an access consults.
enum class Via { Getter, Setter, Direct };

// Null means that the value lies at item + place, either because the access is direct or because
// the row has no such callback.
VarAddressCallback CallbackOf(const VarDef& def, Via via)
{
    return via == Via::Getter ? def.getter : via == Via::Setter ? def.setter : nullptr;
}

// The row of a variable on the good path of an access: a built-in variable
// of a kind the accessor serves, laid out and owned by the item's type. Null
// sends the access the full way, with its reports.
inline const VarDef* DirectRow(const Accessor& accessor, int var, Handle item)
{
    // The cast turns a negative number into a very large one, so a single comparison rejects both
    // ends: -1 becomes 4294967295. Extension variables are turned away here too and are served by
    // the checked way.
    if (static_cast<unsigned>(var) >= static_cast<unsigned>(BUILTIN_VAR_COUNT) || item == nullptr)
        return nullptr;
    const VarDef& def = BuiltinVars[var];
    // These are the tests of AccessRow and AccessItem without the reports. Keep them in step, or
    // the two ways will disagree about which accesses are valid.
    if ((KindBit(def.kind) & accessor.kinds) == 0 || def.place < 0 || item->type != def.ownerType)
        return nullptr;
    return &def;
}

// The address that a callback gives, or item + place when it gives none; out
// of line, like CheckedAddress.
[[gnu::noinline]] char* CallbackAddress(const VarDef& def, Handle item, VarAddressCallback callback)
{
    return static_cast<char*>(ValueAddress(def, item, callback));
}

// The address of the item's value through the callback that the access
// consults, or null (reported) when the access fails; out of line, so that the
// good path of the accessors keeps no frame.
[[gnu::noinline]] char* CheckedAddress(const Accessor& accessor, int var, Handle item, Via via)
{
    const VarDef* def;
    // All checks are repeated because DirectRow does not say which one failed. A valid extension
    // variable passes them and gets its address without a report.
    item = ItemTarget(accessor, var, item, &def);
    return item != nullptr ? static_cast<char*>(ValueAddress(*def, item, CallbackOf(*def, via))) : nullptr;
}

// The address of the item's value, or null (reported) when the access fails.
inline char* ItemAddress(const Accessor& accessor, int var, Handle item, Via via)
{
    if (const VarDef* def = DirectRow(accessor, var, item)) {
        VarAddressCallback callback = CallbackOf(*def, via);
        return callback == nullptr ? VarAddress(item, *def) : CallbackAddress(*def, item, callback);
    }
    return CheckedAddress(accessor, var, item, via);
}

// The ways of ItemValue and SetItemValue past the good path, out of line and
// reached by tail calls, so that the good path keeps no frame. A read asks
// the callback itself, with no frame of CallbackAddress between.
template <typename T>
[[gnu::noinline]] T ValueThroughCallback(const VarDef& def, Handle item, VarAddressCallback callback)
{
    return ValueAt<T>(def, item, callback);
}

template <typename T>
[[gnu::noinline]] T CheckedItemValue(const Accessor& accessor, int var, Handle item, Via via, T fallback)
{
    const char* address = CheckedAddress(accessor, var, item, via);
    // A null address means a failed access. A null pointer stored at a valid address is a value
    // like any other and is returned as it is.
    return address != nullptr ? *reinterpret_cast<const T*>(address) : fallback;
}

template <typename T>
[[gnu::noinline]] void StoreThroughCallback(const VarDef& def, Handle item, VarAddressCallback callback, T value)
{
    // Noted before the callback runs and without comparing values, so storing an equal value
    // counts as a change here.
    NoteItemChanged(item);
    *reinterpret_cast<T*>(CallbackAddress(def, item, callback)) = value;
}

template <typename T>
[[gnu::noinline]] void CheckedSetItemValue(const Accessor& accessor, int var, Handle item, Via via, T value)
{
    // The address is resolved first, so a failed access is not noted as a change.
    if (char* address = CheckedAddress(accessor, var, item, via)) {
        NoteItemChanged(item);
        *reinterpret_cast<T*>(address) = value;
    }
}

// The item's value, or the fall-back when the access fails.
template <typename T>
T ItemValue(const Accessor& accessor, int var, Handle item, Via via, T fallback)
{
    // T has to be the stored type of the kinds in the accessor's mask. Nothing here compares the
    // two, and a wrong pairing would read the wrong number of bytes.
    if (const VarDef* def = DirectRow(accessor, var, item)) {
        VarAddressCallback callback = CallbackOf(*def, via);
        if (callback == nullptr)
            return *reinterpret_cast<const T*>(VarAddress(item, *def));
        return ValueThroughCallback<T>(*def, item, callback);
    }
    return CheckedItemValue<T>(accessor, var, item, via, fallback);
}

// Writes the value over the one at the address when their bits differ, and
// then counts the item's type as changed.
template <typename T>
inline void StoreChangedBits(Handle item, char* address, T value)
{
    // Bits are compared, not values: -0.0 over 0.0 is a change although the two compare equal, and
    // a NaN over the same NaN is none although it never equals itself.
    if (memcmp(address, &value, sizeof(T)) != 0) {
        memcpy(address, &value, sizeof(T));
        NoteItemChanged(item);
    }
}

// Whether an equal value counts as a change depends on the way taken: it does not for a built-in
// variable without a callback, but it does through a callback and for an extension variable.
template <typename T>
void SetItemValue(const Accessor& accessor, int var, Handle item, Via via, T value)
{
    if (const VarDef* def = DirectRow(accessor, var, item)) {
        VarAddressCallback callback = CallbackOf(*def, via);
        if (callback == nullptr)
            StoreChangedBits(item, VarAddress(item, *def), value);
        else
            StoreThroughCallback<T>(*def, item, callback, value);
        return;
    }
    CheckedSetItemValue<T>(accessor, var, item, via, value);
}

// The item's table, or null when the access fails; *def names its row.
Array* ItemTable(const Accessor& accessor, int var, Handle item, Via via, const VarDef** def)
{
    // The checked item replaces the given one, so one null test covers a bad variable, a null item
    // and a foreign item. After a bad variable *def is null.
    item = ItemTarget(accessor, var, item, def);
    return item != nullptr ? TableAt(**def, item, CallbackOf(**def, via)) : nullptr;
}

template <typename T>
T ItemTableElement(const Accessor& accessor, int var, Handle item, int position, Via via, T fallback)
{
    const VarDef* def;
    const Array* table = ItemTable(accessor, var, item, via, &def);
    // InTable reads the table's count, so the null test must come first. It also means that a
    // failed access is not followed by a second report about the position.
    return table != nullptr && InTable(*def, table, position) ? TableElement<T>(table, position) : fallback;
}

// Removes the element at the position from the item's table, moving the later
// ones down and filling the freed last slot with `empty`. Returns 1, or 0.
template <typename T>
int DeleteTableElement(const Accessor& accessor, int var, Handle item, int position, T empty)
{
    // Called ahead of the checks, so a call that ends with 0 has made this note as well.
    NoteItemChanged(item);
    const VarDef* def;
    Array* table = ItemTable(accessor, var, item, Via::Direct, &def);
    if (table == nullptr || !InTable(*def, table, position))
        return 0;
    T* elements = static_cast<T*>(table->data);
    // The string must be freed before the move overwrites its pointer. Elements of the other types
    // are simply dropped, so deleting a handle leaves its item alone.
    if constexpr (std::is_same_v<T, char*>)
        free(elements[position]);
    // With count 5 and position 1, the 5 - 1 - 1 = 3 elements at 2 to 4 move to 1 to 3. At the
    // last position the length is 0 and nothing moves.
    memmove(elements + position, elements + position + 1, (table->count - position - 1) * sizeof(T));
    // The count drops first, so it then indexes the freed slot. Without the fill, that slot would
    // keep a second copy of the last element, which for a text is a second pointer to the same
    // string.
    elements[--table->count] = empty;
    // Each handle that moved has a new position, which NoteCurrentListElement is told, from the
    // deleted position to the new end. Deleting the last element leaves nothing to tell.
    if constexpr (std::is_same_v<T, Handle>)
        for (int moved = position; moved < table->count; ++moved)
            NoteCurrentListElement(table, moved, elements[moved]);
    return 1;
}

} // namespace

double GetItemDoubleVarChecked(int var, Handle item)
{
    return ItemValue<double>(kGetItemDoubleVar, var, item, Via::Getter, 0.0);
}

double GetItemDoubleVarDirect(int var, Handle item)
{
    return ItemValue<double>(kGetItemDoubleVarDirect, var, item, Via::Direct, 0.0);
}

// Takes the item before the variable, the reverse of GetItemDoubleVarChecked.
int GetItemIntVarChecked(Handle item, int var)
{
    return ItemValue<int>(kGetItemIntVar, var, item, Via::Getter, 0);
}

Handle GetItemPtrVarChecked(int var, Handle item)
{
    return ItemValue<Handle>(kGetItemPtrVar, var, item, Via::Direct, nullptr);
}

// Returns the pointer held in the slot, not a copy. NullText marks a failed access only, so
// callers must still expect null from an empty slot.
const char* GetItemStringVar(int var, Handle item)
{
    return ItemValue<const char*>(kGetItemStringVar, var, item, Via::Getter, NullText);
}

int64_t GetItemTimeVar(int var, Handle item)
{
    return ItemValue<int64_t>(kGetItemTimeVar, var, item, Via::Direct, 0);
}

// Uses ItemTarget instead of ItemValue, because a fall-back of 0 seconds would be turned into a
// valid date; a failed access has to give NullText.
const char* GetItemTimeStr(int var, Handle item)
{
    const VarDef* def;
    item = ItemTarget(kGetItemTimeStr, var, item, &def);
    return item != nullptr ? LocalTimeText(ValueAt<int64_t>(*def, item, nullptr)) : NullText;
}

// The change is noted before the address is handed out, since writes through it cannot be seen
// here. Callers that only read should use GetItemVarAddressToRead, which makes no such note.
void* GetItemVarAddress(int var, Handle item)
{
    NoteItemChanged(item);
    return ItemAddress(kGetItemVarAddress, var, item, Via::Getter);
}

void* GetItemVarPtr(int var, Handle item)
{
    NoteItemChanged(item);
    return ItemAddress(kGetItemVarPtr, var, item, Via::Direct);
}

// Shares the record of GetItemVarAddress, so its reports carry that name. The const result is what
// justifies leaving out the change note.
const void* GetItemVarAddressToRead(int var, Handle item)
{
    return ItemAddress(kGetItemVarAddress, var, item, Via::Getter);
}

const void* GetItemVarPtrToRead(int var, Handle item)
{
    return ItemAddress(kGetItemVarPtr, var, item, Via::Direct);
}

// Gives 0 for an empty table and for a failed access alike.
int GetItemTblCount(int var, Handle item)
{
    const VarDef* def;
    const Array* table = ItemTable(kGetItemTblCount, var, item, Via::Getter, &def);
    return table != nullptr ? table->count : 0;
}

int GetItemTblCountDirect(int var, Handle item)
{
    const VarDef* def;
    const Array* table = ItemTable(kGetItemTblCountDirect, var, item, Via::Direct, &def);
    return table != nullptr ? table->count : 0;
}

// DBL_MAX lets a caller tell a failed read from a stored 0.0, provided the table does not hold
// DBL_MAX itself.
double GetItemDoubleTblVar(int var, Handle item, int position)
{
    return ItemTableElement<double>(kGetItemDoubleTblVar, var, item, position, Via::Getter, DBL_MAX);
}

double GetItemDoubleTblVarDirect(int var, Handle item, int position)
{
    return ItemTableElement<double>(kGetItemDoubleTblVarDirect, var, item, position, Via::Direct, DBL_MAX);
}

// The fall-back 0 looks like a stored 0, so compare the position with GetItemTblCount first where
// the difference matters.
int GetItemIntTblVar(int var, Handle item, int position)
{
    return ItemTableElement<int>(kGetItemIntTblVar, var, item, position, Via::Getter, 0);
}

int GetItemIntTblVarDirect(int var, Handle item, int position)
{
    return ItemTableElement<int>(kGetItemIntTblVarDirect, var, item, position, Via::Direct, 0);
}

// Consults no callback although its name lacks "Direct"; GetItemLongTblVar works the same way.
Handle GetItemHandleTblVar(int var, Handle item, int position)
{
    return ItemTableElement<Handle>(kGetItemHandleTblVar, var, item, position, Via::Direct, nullptr);
}

int32_t GetItemLongTblVar(int var, Handle item, int position)
{
    return ItemTableElement<int32_t>(kGetItemLongTblVar, var, item, position, Via::Direct, 0);
}

const char* GetItemStrTblVar(int var, Handle item, int position)
{
    return ItemTableElement<const char*>(kGetItemStrTblVar, var, item, position, Via::Getter, NullText);
}

const char* GetItemStrTblVarDirect(int var, Handle item, int position)
{
    return ItemTableElement<const char*>(kGetItemStrTblVarDirect, var, item, position, Via::Direct, NullText);
}

void SetItemDoubleVar(double value, int var, Handle item)
{
    SetItemValue<double>(kSetItemDoubleVar, var, item, Via::Setter, value);
}

void SetItemDoubleVarDirect(double value, int var, Handle item)
{
    SetItemValue<double>(kSetItemDoubleVarDirect, var, item, Via::Direct, value);
}

void SetItemIntVar(int var, int value, Handle item)
{
    SetItemValue<int>(kSetItemIntVar, var, item, Via::Setter, value);
}

void SetItemHandleVar(int var, Handle item, Handle handle)
{
    SetItemValue<Handle>(kSetItemHandleVar, var, item, Via::Direct, handle);
}

// Replaces the text and returns null, or, when the text is null, empties the slot and returns what
// OwnItemText makes of the old string. A failed access returns null too, so null does not prove
// that the text was stored.
char* SetItemStringVar(int var, Handle item, const char* text)
{
    NoteItemChanged(item);
    // A plain replacement needs neither a callback nor the old pointer, so it can finish here. A
    // setter in the row or a null text needs the longer way below.
    if (const VarDef* direct = DirectRow(kSetItemStringVar, var, item);
        direct != nullptr && direct->setter == nullptr && text != nullptr) {
        ReplaceItemText(reinterpret_cast<char**>(VarAddress(item, *direct)), text);
        return nullptr;
    }
    const VarDef* def;
    if ((item = ItemTarget(kSetItemStringVar, var, item, &def)) == nullptr)
        return nullptr;
    // Holding the slot by reference keeps the reading and the emptying on one address, with a
    // single call of the setter callback.
    char*& slot = ValueAt<char*>(*def, item, def->setter);
    if (text != nullptr) {
        ReplaceItemText(&slot, text);
        return nullptr;
    }
    char* old = slot;
    // The slot is emptied before the old string is handed on, so the item no longer points to text
    // that it has given up.
    slot = nullptr;
    return OwnItemText(old);
}

void SetItemTimeVar(int var, Handle item, int64_t seconds)
{
    SetItemValue<int64_t>(kSetItemTimeVar, var, item, Via::Direct, seconds);
}

// The position comes first and the variable third, unlike in SetItemIntTblVar. Both are ints, so
// the compiler accepts them swapped.
void SetItemDoubleTblVar(int position, double value, int var, Handle item)
{
    NoteItemChanged(item);
    const VarDef* def;
    // ItemTable vouches for the table only; the position reaches SetDoubleArrayElem unchecked, as
    // in the setters below.
    if (Array* table = ItemTable(kSetItemDoubleTblVar, var, item, Via::Setter, &def))
        SetDoubleArrayElem(position, table, value);
}

void SetItemIntTblVar(int var, int position, Handle item, int value)
{
    NoteItemChanged(item);
    const VarDef* def;
    if (Array* table = ItemTable(kSetItemIntTblVar, var, item, Via::Setter, &def))
        SetIntArrayElem(position, table, value);
}

void SetItemIntTblVarDirect(int var, Handle item, int position, int value)
{
    NoteItemChanged(item);
    const VarDef* def;
    if (Array* table = ItemTable(kSetItemIntTblVarDirect, var, item, Via::Direct, &def))
        SetIntArrayElem(position, table, value);
}

void SetItemHandleTblVar(int var, int position, Handle item, Handle handle)
{
    NoteItemChanged(item);
    const VarDef* def;
    if (Array* table = ItemTable(kSetItemHandleTblVar, var, item, Via::Direct, &def))
        SetHandleArrayElem(position, table, handle);
}

void SetItemLongTblVar(int var, int position, Handle item, int32_t value)
{
    NoteItemChanged(item);
    const VarDef* def;
    if (Array* table = ItemTable(kSetItemLongTblVar, var, item, Via::Direct, &def))
        SetLongArrayElem(position, table, value);
}

void SetItemStrTblVar(int var, Handle item, int position, const char* text)
{
    NoteItemChanged(item);
    const VarDef* def;
    if (Array* table = ItemTable(kSetItemStrTblVar, var, item, Via::Setter, &def))
        SetStringArrayElem(position, table, text);
}

void ClearItemTblVar(int var, Handle item)
{
    NoteItemChanged(item);
    const VarDef* def;
    if (Array* table = ItemTable(kClearItemTblVar, var, item, Via::Setter, &def))
        ClearArray(table);
}

// Replaces the table by one of n zeroed elements without carrying over the old ones. Returns n, or
// 0 when n is below 1, the access fails or memory runs out.
int AllocItemTblVar(Handle item, int n, int var)
{
    NoteItemChanged(item);
    const VarDef* def;
    // An n below 1 skips ItemTable, so the table stays as it was and nothing is reported. def is
    // then unset and must not be read.
    Array* table = n >= 1 ? ItemTable(kAllocItemTblVar, var, item, Via::Direct, &def) : nullptr;
    if (table == nullptr)
        return 0;
    // The size comes from the table's own kind, which lets one function serve ints and handles.
    // The zeroed elements read as 0 or as null handles.
    void* buffer = calloc(static_cast<size_t>(n), ArrayElementSize(table->kind));
    // This comes before the failure test, so the old elements are given up even when calloc
    // returned null. It must also precede the assignment of data, or it would work on the new
    // buffer and lose the old one.
    ReleaseStringArray(table);
    if (buffer == nullptr)
        return 0;
    table->data = buffer;
    // All n elements count as used at once, so InTable accepts positions 0 to n - 1 straight away.
    table->capacity = table->count = n;
    return n;
}

int DeleteItemDoubleTblVar(int var, Handle item, int position)
{
    return DeleteTableElement<double>(kDeleteItemDoubleTblVar, var, item, position, DBL_MAX);
}

int DeleteItemTblVar(int var, Handle item, int position)
{
    // The kind is looked up first because it decides the element type: moving handles with the
    // width of an int would tear them apart.
    const VarDef* def = FindVarDef(var);
    if (def != nullptr && def->kind == SK_HND_TBL)
        return DeleteTableElement<Handle>(kDeleteItemTblVar, var, item, position, nullptr);
    // An unknown variable or one of another kind ends up here as well; the accessor's mask then
    // rejects it with a report before any element moves.
    return DeleteTableElement<int>(kDeleteItemTblVar, var, item, position, 0);
}

int DeleteItemStrTblVar(int var, int position, Handle item)
{
    // The type must be exactly char*, since DeleteTableElement compares against it to decide
    // whether to free the string; with const char* the text would leak.
    return DeleteTableElement<char*>(kDeleteItemStrTblVar, var, item, position, nullptr);
}
