// The item and variable store: item types, items in a tree under each case, the
// variable dictionary, typed arrays and the current item of every type.
//
// This is the public header of source/store: it declares what other folders may
// call. Internals (layout rules, the name index, template building) live in
// store_internal.h, which only this folder includes.
#pragma once

#include <cfloat>
#include <cstdint>
#include <ctime>

// ---------------------------------------------------------------------------
// Values with a meaning of their own
// ---------------------------------------------------------------------------

// A stored double equal to DBL_MAX is undefined; DBL_INF means infinite and
// RF_CRIT marks a critical value. Files and texts write them as "DBL_MAX",
// "DBL_INF" and "RF_CRIT".
#ifndef DBL_INF
#define DBL_INF (0.99 * DBL_MAX)
#endif
#ifndef RF_CRIT
#define RF_CRIT (0.98 * DBL_MAX)
#endif

// ---------------------------------------------------------------------------
// Items and item types
// ---------------------------------------------------------------------------

// Every object of a case is an Item: this header followed by the variables of
// its item type at the places the dictionary computes at start-up. Children form
// a singly linked list through `next`, in insertion order; cases are chained
// through `next` into the list of cases and have no parent.
struct Item {
    Item* next;    // next sibling
    Item* child;   // first child
    Item* parent;
    int32_t type;  // item type number, 0 to ITEM_TYPE_COUNT - 1
};
using Handle = Item*;

enum ItemTypeId : int {
#define ITEM_TYPE(name, number, parent) name = number,
#include "store/itemtypes.def"
#undef ITEM_TYPE
    ITEM_TYPE_COUNT
};
static_assert(ITEM_TYPE_COUNT == 107, "the item-type table has 107 rows");

struct Array;

// One row of the item-type table. Rows 0 to 106 follow ItemTypeId; a row with a
// null name ends the table.
struct ItemType {
    const char* name;    // "IT_CASE", ...
    Array* varList;      // int Array: the type's variables ascending, closed by -1
    int parentType;      // type under whose items new items are created; 0 none
    int itemSize;        // bytes of an item, computed at start-up; 0 = unknown type
    Array* childTypes;   // int Array: types whose parent type is this one
    Array* varsToFree;   // int Array: variables whose storage the item owns
    Handle templateItem; // fully initialised item copied by AllocItem
};
extern ItemType ItemTypes[ITEM_TYPE_COUNT + 1];

// Raised by the case reader while it post-processes a freshly read case: the
// deletion of a plate then keeps its stiffener cross-section.
extern bool KeepPlateCrossSections;

// ---------------------------------------------------------------------------
// Storage kinds and variables
// ---------------------------------------------------------------------------

// Storage-kind codes, shared by the dictionary, the item layout and Array
// (the table codes 2, 4, 6, 8 and 12 are also the Array kinds).
enum StorageKind : int {
    SK_NONE = 0,
    SK_DOUBLE = 1,
    SK_DBL_TBL = 2,
    SK_HANDLE = 3,
    SK_HND_TBL = 4,
    SK_INT = 5,
    SK_INT_TBL = 6,
    SK_LONG_TBL = 8,
    SK_MAT3 = 9,
    SK_MAT6 = 10,
    SK_STRING = 11,
    SK_STR_TBL = 12,
    SK_TIME = 13,
    SK_DATA_DBL = 15,
    SK_DATA_INT = 16,
    SK_DATA_STR = 17,
    SK_DATA_CELL = 18,
};

// The built-in variables, numbered 0 to 3617 (marker rows included);
// extension variables are numbered from 10000 (EXT_VAR_FIRST).
enum VarId : int {
#define VAR(number, name, owner, kind, quantity, evaluator) name = number,
#include "store/variables.def"
#undef VAR
    BUILTIN_VAR_COUNT
};
constexpr int EXT_VAR_FIRST = 10000;

// An evaluator computes a variable (usually a whole family) on the current items.
using Evaluator = void (*)();
// A getter or setter callback redirects a variable's storage: given a cell that
// holds the item, it returns the address to use, or null for item + place.
using VarAddressCallback = void* (*)(Handle* itemCell);

// One row of the variable dictionary.
struct VarDef {
    const char* name;          // "VRL_E_x"
    Evaluator evaluator;       // null when the variable is never computed
    VarAddressCallback getter; // null: read at item + place
    VarAddressCallback setter; // null: write at item + place
    int quantity;              // quantity code; 68 text-code int, 69 their table
    int ownerType;             // owning item type; -1 for the marker rows
    int place;                 // byte offset inside an owner item; -1 until laid out
    int kind;                  // StorageKind; 0 for the marker rows
    char* description;         // from variable.txi, or null
    char* keyword;             // case-file keyword, or null
    int keywordFlag;           // 1 when the variable is written to case files
};

// Returns the dictionary row of a variable number, or null (after a message to
// the diagnostic hook) for a number that names no variable.
VarDef* GetVarDef(int var);

// ---------------------------------------------------------------------------
// Typed arrays
// ---------------------------------------------------------------------------

// The one dynamic array of the system. Table variables of items are Array
// headers inside the item; free-standing arrays are heap records freed with
// DeleteArray. Elements from count to capacity - 1 are zero.
struct Array {
    void* data;        // element buffer, or null before the first allocation
    int32_t capacity;  // elements the buffer holds
    int32_t count;     // elements in use
    int32_t kind;      // SK_DBL_TBL, SK_HND_TBL, SK_INT_TBL, SK_LONG_TBL, SK_STR_TBL
};

// The static "(NULL)" text that text getters return as fall-back. Compare with
// it; never free it.
extern const char* const NullText;

// ---- arrays: whole-array operations (array.cpp) ----
// ---- arrays: element access (array.cpp) ----
// ---- arrays: matrix and grid allocators (array.cpp) ----

// ---------------------------------------------------------------------------
// Data tables (variables of kinds 15 to 18, defined by the rule engine)
// ---------------------------------------------------------------------------

// The data-table record inside an item.
struct DataTable {
    void* rows;         // row-pointer table followed by the cells, or null
    int32_t rowCount;
    int32_t columnCount;
    int32_t kind;       // SK_DATA_DBL .. SK_DATA_CELL
    int32_t byteSize;   // bytes of the cells
};

// ---- items: creation, linking, copying, deletion (item.cpp) ----

// ---- dictionary and store life cycle (dictionary.cpp) ----

// ---- cases and current items (current.cpp) ----

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

// The diagnostic hook of the store: every silent failure path (an unknown
// variable, a missing current item, a bad table index) formats its message for
// it. By default it is NoOp, which discards the message; tests may install a
// hook of their own.
using DiagnosticHookFn = void (*)(void* unused, const char* format, ...);
extern DiagnosticHookFn StoreDiagnosticHook;

// ---------------------------------------------------------------------------
// Numeric helpers: complex numbers and polynomial roots, GDS data spaces,
// dense, complex and banded matrices
// ---------------------------------------------------------------------------

// ---- complex numbers and polynomial roots (roots.cpp) ----


// ---- GDS data spaces (gds.cpp) ----


// ---- dense matrices (matrix.cpp) ----

