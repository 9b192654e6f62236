// The item and variable store: item types, items in a tree under each case, the
// variable dictionary, typed arrays and the current item of every type.
//
// This is the public header of source/store: it declares what other folders may
// call. Internals (layout rules, the name index, template building) live in
// store_internal.h, which only this folder includes.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <initializer_list>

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
// a doubly linked list through `next` and `previous`, in insertion order, with
// the parent holding both ends, so that appending and unlinking take constant
// time; cases are chained through `next` into the list of cases and have no
// parent. Only the store's functions link and unlink items: code elsewhere
// reads the links and never writes them.
//
// An item's children may be pending: their producer (SetPendingChildrenProducer)
// knows them but has not created them yet. Code outside the store reads the
// children through FirstChild and LastChild, which have the producer create
// them first, so that every reader sees the same children in the same order as
// if they had been created at once.
struct Item {
    Item* next;       // next sibling
    Item* firstChild; // first child; read it through FirstChild
    Item* parent;
    int32_t type;     // item type number, 0 to ITEM_TYPE_COUNT - 1
    uint32_t flags;   // ITEM_CURRENT_ELSEWHERE, ITEM_CHILDREN_PENDING
    Item* previous;   // previous sibling; null for a first child and an unlinked item
    Item* lastChild;  // last child; null without children; read it through LastChild
};
using Handle = Item*;

// Item::flags. ITEM_CURRENT_ELSEWHERE is raised for good once the store has
// put the item into an element of a current-item list other than the element
// at its own type number; freeing an item without it looks at that one element
// of each list. ITEM_CHILDREN_PENDING marks children that a producer will
// create when they are first read.
constexpr uint32_t ITEM_CURRENT_ELSEWHERE = 1u;
constexpr uint32_t ITEM_CHILDREN_PENDING = 2u;

// Has the producer of the item's pending children create them (see
// SetPendingChildrenProducer); nothing for an item without pending children.
void MaterializePendingChildren(Handle item);

// The first and last child of an item, after any pending children have been
// created. The item must not be null.
inline Handle FirstChild(Handle item)
{
    if ((item->flags & ITEM_CHILDREN_PENDING) != 0) [[unlikely]]
        MaterializePendingChildren(item);
    return item->firstChild;
}
inline Handle LastChild(Handle item)
{
    if ((item->flags & ITEM_CHILDREN_PENDING) != 0) [[unlikely]]
        MaterializePendingChildren(item);
    return item->lastChild;
}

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

// The rows of the built-in variables, indexed by number; the inline accessors
// below read them.
extern VarDef BuiltinVars[BUILTIN_VAR_COUNT];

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

// Bytes of one element of an Array of the kind (2, 4, 6, 8, 12); 0 otherwise.
inline size_t ArrayElementSize(int kind)
{
    switch (kind) {
    case SK_DBL_TBL: return sizeof(double);
    case SK_HND_TBL: return sizeof(Handle);
    case SK_INT_TBL: return sizeof(int);
    case SK_LONG_TBL: return sizeof(int32_t);
    case SK_STR_TBL: return sizeof(char*);
    default: return 0;
    }
}

// The static "(NULL)" text that text getters return as fall-back. Compare with
// it; never free it.
extern const char* const NullText;

// ---- quantity codes, text identifiers and text-code tables ----

// The quantity code of a variable (VarDef::quantity). Codes with a unit
// category select the units, conversion and number format of a number; the
// others mark numbers shown as stored and the non-numeric kinds.
enum QuantityCode : int {
    QC_NONE = 0,                 // marker and reserved rows; values with no unit
    QC_NUMBER = 1,               // a number without unit
    QC_AREA = 2,
    QC_BEAM_AXIAL_STIFFNESS = 3,
    QC_BEAM_BENDING_STIFFNESS = 4,
    QC_BEAM_SHEAR_STIFFNESS = 5,
    QC_COMMENT = 6,              // a long text of several lines
    QC_CURRENCY = 7,
    QC_CURVATURE = 8,
    QC_DIRECTIONALITY = 9,       // percent
    QC_DISPLACEMENT = 10,
    QC_DENSITY = 12,
    QC_MOIST_DIFFUSION_D = 13,
    QC_MOIST_DIFFUSION_E = 14,
    QC_PLAIN = 15,               // a number without unit (angles in degrees among them)
    QC_PLAIN_2 = 16,             // a number without unit
    QC_TIME = 17,                // a duration
    QC_FIBER_VOLUME_CONTENT = 19, // percent
    QC_FORCE = 20,
    QC_FORCELAM = 21,            // force per length
    QC_FREQUENCY = 22,           // rad/s
    QC_HANDLE = 23,
    QC_HANDLE_TABLE = 24,
    QC_INPUT = 25,
    QC_INT = 26,
    QC_INT_TABLE = 27,           // int and long tables
    QC_LAMCOMPL = 28,
    QC_LAMCOMPLN = 29,
    QC_LAMSTIFF = 30,
    QC_LAMSTIFFN = 31,
    QC_LENGTH = 32,
    QC_LSTRAIN = 35,             // laminate and layer strains (signed)
    QC_LSTRESS = 36,             // laminate and layer stresses (signed)
    QC_MASS = 39,
    QC_MASSUNIT = 40,            // mass per area
    QC_MASS_PER_LENGTH = 41,
    QC_MODULUS = 42,
    QC_MOISTURE = 44,
    QC_MOISTUREEX = 45,
    QC_MOISTUREEXC = 46,
    QC_MOISTURESTR = 47,
    QC_MOMENT = 48,
    QC_MOMENTLAM = 49,           // moment per length
    QC_MS = 50,                  // margin of safety
    QC_FACTOR = 51,              // a plain factor, count or weight
    QC_PLY_ANGLE = 52,           // degrees, -90 to 90
    QC_PLYCOMPL = 53,
    QC_PLYSTIFF = 54,
    QC_POISSON = 55,
    QC_PREFERENCE = 56,
    QC_PRESSURE = 57,
    QC_PRESSURE_LOAD = 58,
    QC_RF = 60,                  // reserve factor
    QC_ROTATION = 61,
    QC_SHEAR_CORRECTION_FACTOR = 62,
    QC_STRAIN = 63,              // allowable strains
    QC_STRESS = 64,              // strengths and allowable stresses
    QC_STRING = 65,
    QC_STRING_TABLE = 66,
    QC_TEMPERATURE = 67,         // degrees Celsius
    QC_TEXT_CODE = 68,           // an int (or a set of ints) holding text-code rows
    QC_TEXT_CODE_TABLE = 69,     // an int table holding one text-code row per element
    QC_THERMAL_CONDUCTIVITY = 70,
    QC_THERMALEX = 71,
    QC_THERMALEXC = 72,
    QC_THERMALSTR = 73,
    QC_THICKNESS = 74,
    QC_TIME_STAMP = 75,
    QC_VACUUM = 76,
    QC_VOLUME = 77,
    QC_AREA_PRICE = 78,
    QC_MASS_PRICE = 79,
    QC_VOLUME_PRICE = 80,
};

// The user-interface text identifiers; the value of each is its row in the
// text table.
enum TxiId : int {
#define TXI(number, name) name = number,
#include "store/txi.def"
#undef TXI
    TXI_COUNT
};
static_assert(TXI_COUNT == 740, "the text table has 740 identifiers");

// One row of a text-code table. A text-code variable stores the row position,
// which equals the row's code.
struct TextCode {
    int code;          // the stored value; -1 ends the table
    const char* word;  // the word case files hold for the code ("A0", "AWL", ...)
    int text;          // TxiId of the text shown for the code; -1 for the empty text
};

// Returns the text-code table of a variable, its rows ended by code -1, or
// null (after "GetTCTable: No text code table for %s" to the diagnostic hook)
// for a variable without one.
const TextCode* GetTCTable(int var);

// ---- user-interface text table (texttable.cpp) ----

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// One row of the text table: the identifier's name (also the fall-back text)
// and the text read for it from the text file, if any. Rows 0 to 739 follow
// TxiId; a row with a null name ends the table.
struct TxiText {
    const char* name;                // "TXI_GEN_UNTITLED"
    std::optional<std::string> text; // from the text file; none before reading
};
extern TxiText TxiTexts[TXI_COUNT + 1];

// The number of leading rows that lookups may use: 0 before the text file is
// read, 740 after a good read, fewer after a failed one.
extern int TxiValidCount;

// Reads the text file beside the executable (ApplicationFolder, then
// ExecutableName with everything from the first '.' replaced by ".txi").
// Returns 0 when every identifier received a text. Returns 1 after a failure:
// the file cannot be read, a line names an unknown identifier or one already
// given (reading stops there), or an identifier has no line; each is reported
// through AppMessage, followed by "%s: the texts of this file are not used"
// with the path, every text read is discarded and the valid count is 0
// (k + 1 when row k is the first without a text). A text whose printf
// placeholders differ from those of its built-in text, or that uses %n, is
// reported with the file and line and replaced by the built-in text; that is
// not a failure. Earlier texts are discarded before reading.
int ReadTextTable();

// Frees the text of every row, so that every row falls back to its name. The
// valid count is left as it is.
void FreeTextTable();

// Returns the text of an identifier, borrowed: the empty text for -1; for 0 to
// the valid count - 1 the row's text, or its name when it has none; for any
// other index "TXI_index overflow (<index>)" in a shared buffer that stays
// valid only until the next overflowing lookup.
const char* GetTxiText(int index);

// Formats the arguments with the text GetTxiText gives for the index as the
// printf format. The texts read from the file have the placeholders of their
// built-in texts, so the arguments must fit those.
std::string FormatTxiText(int index, ...);

// Returns the built-in text of an identifier (the text of the shipped text
// file), or null for an index outside 0 to 739.
const char* GetTxiDefaultText(int index);

// Returns true when `format` is a well-formed printf format without %n whose
// placeholders take the same arguments, in the same order, as those of
// `reference` (flags, width and precision may differ). A format from a file is
// checked with it before it reaches printf.
bool FormatConversionsMatch(const char* format, const char* reference);

// ---- arrays: whole-array operations (array.cpp) ----

// Growth rule of every Array: the first buffer holds exactly position + 1
// elements; later growth adds the smallest multiple of 64 elements that makes
// the position fit. New elements are zero. Arrays never shrink.

// Returns a new empty array of the kind with room for capacity + 1 elements (65
// when capacity is 0 or negative); null for a kind other than the five table
// kinds, or after "CreateArray - array malloc failed" to the diagnostic hook.
Array* CreateArray(int capacity, int kind);

// Makes room in the array so that the position fits, by the growth rule and the
// element size of the kind. Returns 1, or 0 for a null array, a negative
// position or a failed allocation (the array is then unchanged). The count
// does not change.
int ReserveArray(int kind, int position, Array* array);

// Frees the texts of a text array, zeroes the whole buffer and sets the count
// to 0, keeping buffer and capacity. Returns 0, or -1 (nothing changed) for a
// null array or an unknown kind.
int ClearArray(Array* array);

// Frees every text of a text array (last to first) and the buffer of any
// array; capacity and count become 0, the kind stays. A null array is ignored.
void ReleaseStringArray(Array* array);

// Frees the array held by the cell (its texts, buffer and record) and sets the
// cell to null; a null cell or cell content does nothing.
void DeleteArray(Array** cell);

// Copies the source's elements (texts duplicated). With a target, the target is
// cleared and receives them through the setter of the source's kind, so a
// target of another kind stays empty; without one a new array of the source's
// kind is made. Returns the target, the new array, or null for a null source or
// a failed creation. A target equal to the source is returned unchanged.
Array* CopyArray(Array* target, const Array* source);

// Returns 1 when both arrays exist, have the same kind and count and equal
// elements (numbers by value, texts by exact content, two null texts equal),
// else 0.
int ArraysEqual(const Array* a, const Array* b);

// ---- arrays: element access (array.cpp) ----

// Element getters: the element at a position from 0 to count - 1; for another
// kind, a null array or any other position they return the fall-back silently:
// 0.0, null, 0, 0 and NullText (compare with it, never free it). A text comes
// back as stored (it belongs to the array and may be null).
double GetDoubleArrayElem(const Array* array, int position);
Handle GetHandleArrayElem(const Array* array, int position);
int GetIntArrayElem(const Array* array, int position);
int32_t GetLongArrayElem(const Array* array, int position);
const char* GetStringArrayElem(const Array* array, int position);

// Element setters: store at a position (growing the array and raising the count
// to position + 1 when it was lower; skipped elements read as zero). They
// return 1 when stored, 0 when nothing changed: a negative position, a failed
// allocation, or another kind (reported to the diagnostic hook as "Not a double
// array", "Not a handle array" or "Not an integer array"; the long and text
// setters are silent).
int SetDoubleArrayElem(int position, Array* array, double value);
int SetHandleArrayElem(int position, Array* array, Handle handle);
int SetIntArrayElem(int position, Array* array, int value);
int OrIntArrayElem(int position, Array* array, int bits);
int IncrementIntArrayElem(Array* array, int position);
int SetLongArrayElem(int position, Array* array, int32_t value);
// Stores a copy of the text (null stores null) and frees the text it replaces.
int SetStringArrayElem(int position, Array* array, const char* text);

// Inserts the value at the position (0 to count; beyond the count it is stored
// there like a setter does), moving the later elements up; the count grows by
// one. Returns 1, or 0 when nothing changed (another kind, reported as "Not a
// double array"; a negative position; a failed allocation).
int InsertDoubleArrayElem(Array* array, int position, double value);
// The same for a copy of the text (null stays null) in a text array; silent
// for another kind.
int InsertStringArrayElem(Array* array, int position, const char* text);

// Removes the element at a position from 0 to count - 1 of an int array,
// moving the rest down; the freed last slot becomes 0 and the count drops by
// one. Returns the position, or -1 (nothing changed) for another kind or
// position.
int RemoveIntArrayElem(int position, Array* array);
// The same for a text array: the removed text is freed, the freed slot nulled.
int RemoveStringArrayElem(int position, Array* array);

// Returns the position of the first element equal to the text (exact), or -1
// for another kind, a null text or none. Null elements never match.
int FindStringArrayElem(const Array* array, const char* text);

// When no element of the text array equals the text, stores a copy at the
// position (callers pass the count) and returns 1; otherwise, and for a null
// text or another kind, returns 0 and leaves the array untouched.
int AddUniqueString(Array* array, const char* text, int position);

// Appends the handle at the count unless the array already holds it; returns 1
// when appended, 0 when present. Another kind reports "Not a handle array" and
// returns 1 without appending.
int AddUniqueHandle(Array* array, Handle handle);

// Appends the value unless the int array already holds it; returns 1 when
// appended, 0 when present or when it could not be stored.
int AddUniqueInt(Array* array, int value);

// ---- arrays: matrix and grid allocators (array.cpp) ----

// Returns one zeroed block holding a table of rows row pointers followed by
// rows x columns doubles (row i starts at element i x columns), freed with one
// free(); null for an empty size or a failed allocation.
double** AllocDoubleMatrix(int rows, int columns);

// Returns a table of rows row pointers, each row a separate block of columns
// ints (not zeroed); the user frees every row, then the table. Null for an
// empty size or when any allocation fails (nothing is left allocated).
int** AllocIntRows(int rows, int columns);

struct FailureResultRecord;

// Returns a grid with one row per evaluation point of the active failure
// evaluation and n records per row; each record is allocated on its own, zeroed,
// with its leading text "-". Null when any allocation fails (nothing is left
// allocated). The point count must not change before FreeRecordGrid.
FailureResultRecord*** AllocRecordGrid(int n);

// Frees every record, every row and the table of a grid made by
// AllocRecordGrid with the same n; a null grid does nothing.
void FreeRecordGrid(FailureResultRecord*** grid, int n);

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

// Returns a new item of the type: a copy of the type's template with a clean
// header. A case also gets its options item (a deep copy of
// OptionsDefaultsItem when one exists, else a new IT_GENERAL item) as its first
// child and as element IT_GENERAL of its VRC_CurrentItemList. Returns null for
// a type without layout (after "Unknown item type %d" to the diagnostic hook)
// or when an allocation fails.
Handle AllocItem(int type);

// Copies bytes from `from` to `to` (distinct, not overlapping) as memcpy
// does, and returns `to`: made for the values of an item template (a few
// hundred bytes, whose size is known only at run time), which it copies in
// whole 32-byte pieces without memcpy's choice among sizes.
void* CopyItemBytes(void* to, const void* from, size_t bytes);

// CopyItemBytes of the same bytes into each of the count items (the null ones
// skipped), at `at` bytes from the item's start.
void CopyItemBytesToEach(const Handle* items, int count, size_t at, const void* from, size_t bytes);

// Creates an item where a user or an analysis expects it and makes it current.
// A case is appended to the list of cases and becomes the current case with
// VRC_Time set to now. Any other item is appended under the current item of its
// parent type (without one it stays unlinked, after "No current parent item
// (%s) for new %s" to the diagnostic hook), made current with SetCurrentItem,
// and its type's identity time variable, when there is one, is set to now on
// the current item of that variable's owner type. Returns the item, or null
// when it cannot be allocated.
Handle CreateStoreItem(int type);

// Creates count items of the type as that many CreateStoreItem calls in a
// row leave them, created[k] getting what the k-th call returns: the same
// items with the same serials, appended in that order, the last one made
// current. The type's template, the parent and the current-item list are
// looked up once for the usual run. Nothing for a count of 0 or less.
void CreateStoreItems(int type, int count, Handle* created);

// Sets the item's parent and appends it at the end of the parent's children.
// Returns 0, or -1 (nothing changed) for a null parent or item, or an item
// already among the children. The item must not be linked elsewhere.
int AppendChildItem(Handle parent, Handle item);

// Sets the item's parent and links it among the parent's children just before
// `before` (at the end when `before` is null). Returns 0, or -1 (nothing
// changed) for a null parent or item, an item already among the children, or
// a `before` that is not a child of the parent. The item must not be linked
// elsewhere.
int InsertChildItem(Handle parent, Handle item, Handle before);

// Inserts a lay-up layer into the current laminate before its n-th IT_FLAYER
// child (counted from 0, other children skipped), or at the end when it has
// fewer; sets the parent. Nothing happens without a current laminate or item.
void InsertLayerItem(int n, Handle item);

// Removes an item from its parent's children without freeing it; the item's
// parent becomes null, a removed first child gets a null next sibling and any
// other keeps its next sibling as it was. Nothing happens when the item is not
// among its parent's children.
void UnlinkChildItem(Handle item);

// Returns the number of direct children of the item with the type (0 for a
// null item).
int CountChildItemsOfType(Handle item, int type);

// The case an item belongs to (the item itself for a case), or null for an
// item outside every case.
Handle CaseOf(Handle item);

// ---- pending children ----
//
// A producer computes the results below an item of its parent type up front
// and creates the result items only when a reader asks for them. It marks the
// parent with MarkChildrenPending; the pending children then sit, as one
// block, where they would have been appended at that moment: children
// appended later come after them. The first FirstChild or LastChild of the
// parent (and every store function that walks, copies or sorts its children)
// calls `materialize`, which creates them with the ordinary functions
// (CreateStoreItem, AppendChildItem); while it runs, an item appended to the
// parent lands at the block's place. The current case and its current items
// are restored afterwards, so that reading does not change them. `drop` is
// called instead when the pending children are given up: when the parent is
// freed or DropPendingChildren is called; it must not touch the store.
// `leafType`, when not -1, is the type of every item the producer creates,
// each without children: a walk that deletes the items of another type
// (DeleteChildItems) then passes over the pending block without creating it.
// `otherLeafType`, when not -1, is a second type the producer's items may
// have (with leafType set), each without children.
struct PendingChildrenProducer {
    void (*materialize)(Handle parent);
    void (*drop)(Handle parent);
    int leafType = -1;
    int otherLeafType = -1;
};

// Registers the producer of pending children for items of the parent type,
// or removes it with null; the producer must outlive its registration.
void SetPendingChildrenProducer(int parentType, const PendingChildrenProducer* producer);

// Marks the item's children as pending at the end of its present children.
// Children already pending are created first, so that an item holds at most
// one pending block. Nothing for null or an item of a type without producer.
void MarkChildrenPending(Handle item);

// Gives up the item's pending children: the producer's drop is called and
// the mark is cleared. Nothing for null or an item without pending children.
void DropPendingChildren(Handle item);

// DropPendingChildren for the producer that has given up the item's pending
// children itself: the mark is cleared, without a call of its drop.
void ForgetPendingChildren(Handle item);

// The first and last child of the item among the children created so far,
// without creating pending ones: for a producer's own bookkeeping only.
inline Handle FirstCreatedChild(Handle item)
{
    return item->firstChild;
}
inline Handle LastCreatedChild(Handle item)
{
    return item->lastChild;
}

// The created child that the item's pending block precedes: null when the
// block is at the end of the children or the item has no pending children.
// For a producer's own bookkeeping only.
Handle PendingBlockBefore(Handle item);

// The live-item registry. Every item that AllocItem or CopyItem makes gets a
// serial, unique for the run and never 0, which it keeps until FreeItem frees
// it. GetItemSerial returns the serial of an allocated item, 0 for null or
// for an address that holds no item now. IsLiveItem returns 1 when the item
// is allocated and still carries `serial` (an address reused by a newer item
// carries another one), else 0. Both take constant time and change nothing;
// scripts and other outside callers check a handle they kept with them before
// using it.
uint64_t GetItemSerial(const Item* item);
int IsLiveItem(const Item* item, uint64_t serial);

// 1 when `address` is an item the store allocated and has not freed yet and,
// with `type` 0 or above, an item of that type; else 0 (also for null). The
// check for bare item addresses that come from outside the program (rule
// files): a freed or foreign address is never read.
int IsLiveItemOfType(const void* address, int type = -1);

// Returns a deep copy of an item and its subtree (null for a null item or a
// failed allocation): texts, tables and data tables are copied, handles keep
// pointing where the source's do, except the current items of a copied case,
// which point to the copies (or null outside the copied subtree). A plate
// alone brings a copy of its stiffener cross-section (appended to the current
// case, named by MakeStiffenerName, with " (n)" from 2 on when a section of
// the case has that name already; the name stored in its VRT_Stiffener).
Handle CopyItem(Handle item);

// Frees an item and its subtree without unlinking it: children first, then the
// storage each item owns; every reference to a freed item as a current item,
// in any case, is cleared (a freed current case leaves no current case).
void FreeItem(Handle item);

// Frees a chain of siblings from the given item on.
void FreeItemList(Handle first);

// Unlinks and frees an item with its subtree. A case leaves the list of cases.
// Side effects first: a plate deletes its stiffener cross-section unless
// KeepPlateCrossSections is raised; an IT_CYL_SPEC or IT_PANEL_SPEC deletes the
// FE import named by its result name and time; a ply or loading has the results
// and handles that depend on it dropped (LamForgetDeletedItem,
// laminate/laminate.h). A type outside the table is
// reported as "Internal error (invalid item type %d)" and nothing is deleted.
// Returns 0.
int DeleteStoreItem(Handle item);

// Deletes, under the item, every child of the type (every child for -1) like
// DeleteStoreItem; children of other types are searched in turn, so the first
// items of the type on every path below the item go.
void DeleteChildItems(Handle item, int type);

// Deletes every item of the type under the current item of its parent type
// (every listed case for IT_CASE) and clears the type's current item.
void DeleteStoreItemsOfType(int type);

// Puts a new item in the place of an old one and frees the old one. Without an
// old item the new one is appended under the current item of its parent type
// (unless already there); otherwise a linked new item is first unlinked from
// its parent. An old case is freed, the new case takes its place in
// the list of cases (when the old one was listed) and becomes current with
// SetCurrentItemOnly. Any other old item is looked for among the children of the
// current item of its parent type: the new one takes its place there (a
// replaced ply first has LamUpdateAfterPlyChange run; a replaced ply or loading
// then LamForgetDeletedItem) and the old one is freed;
// when it is not there, the new item stays unlinked and the old one is freed
// only when it has no parent. Returns 1, or 0 (nothing changed) for a null new
// item.
int ReplaceItem(Handle newItem, Handle oldItem);

// Moves the source's children whose type is in the list (ended by -1) to the
// end of the target's children: type by type in list order, within a type in
// child order. The source keeps its other children in order. A child whose
// subtree holds the target is not moved.
void MoveChildItems(Handle target, Handle source, const int* types);

// Data-table variables (kinds 15 to 18) of an item.
// Frees the table's cells (and texts, kind 17) and zeroes the whole record.
void FreeDataTableVar(int var, Handle item);
// Frees the old table and gives the variable a new zeroed table of rows x
// columns cells of the kind. Returns 1, or 0 (record left zeroed) for a bad
// variable, size or kind, or a failed allocation.
int AllocDataTableVar(int var, Handle item, int rows, int columns, int kind);
// Gives the target a new table of the source's size and kind holding a copy of
// the source's cells (texts duplicated). Returns 1, or 0 when the source has no
// cells or a copy fails.
int CopyDataTableVar(Handle source, int var, Handle target);

// ---- dictionary and store life cycle (dictionary.cpp, lifecycle.cpp) ----

// Returns the number of the variable with the name, ignoring letter case (a
// binary search over the built-in names, then the extension variables), or -1
// for a null, unknown or longer than 59 characters name.
int GetVarId(const char* name);

// For "object.variable", the object word (any letter case) selects a name
// prefix ("laminate" VRL_, "ply" VRP_, "beam" VRB_, "multiplateres" VRTU_,
// "bloadmulti" VRBU_, "crossecmulti" VRCU_, "bjointmulti" VRJM_, "mjointmulti"
// VRCM_, "plateload" VRTL_) and the result is GetVarId of prefix + variable.
// Another object word gives -1; a text without a point (or null) gives 0.
int GetVarIdByQualifiedName(const char* text);

// The row's name, storage kind, place and quantity code; for a number that
// names no variable: null, 0, -1 and 0 (after a report to the diagnostic hook).
const char* GetVarName(int var);
int GetVarStorageKind(int var);
int GetVarOffset(int var);
int GetVarQuantity(int var);

// The owner type of the named variable, or -1 when no variable has the name.
int GetVarOwnerTypeByName(const char* name);

// 1 for a variable of a table kind (2, 4, 6, 8, 12), else 0.
int IsTableVar(int var);

// Runs the variable's evaluator when the variable is undefined on the current
// item of its owner type: a double when it holds DBL_MAX, a double table when it
// is empty or holds only DBL_MAX, an int always, other kinds never; without a
// current item always. Nothing happens for a variable without evaluator. The
// results a cross-section keeps are first dropped when they are stale
// (DropStaleCrossSectionResults), so that they are computed anew.
void EvaluateVar(int var);

// Builds the store: per-type variable lists (extension variables included),
// child-type lists, the name index, the item layout, case-file keys, the
// templates and the start-up case (current, not listed) with its options item
// holding the settings folders and the login name. Returns 0, or -1 when a
// variable could not be laid out ("Variable '%s' not defined in 'DATAINT'" to
// the diagnostic hook for each). A store already built is freed first.
int InitStore();

// Reads the descriptions of the built-in variables from variable.txi in the
// application folder; a missing file is skipped silently.
void ReadVariableDescriptions();

// Releases the store: every case with its subtree, the type tables and
// templates, the descriptions and keywords of the built-in rows and the
// extension rows. The store can be built again afterwards.
void FreeStore();

// The current folder kind: 0 general folder, 1 company folder, 2 user folder.
extern int CurrentFolderKind;

// ---- variable accessors (accessors.cpp) ----
//
// Every read and write of item data goes through these, by variable number:
// on the current item of the variable's owner type (the current family) or on a
// given item (the GetItem/SetItem family). None of them stops the caller: a
// failure goes to the diagnostic hook and the accessor falls back. Common rules:
// - An unknown number is reported by the row lookup; a variable of a storage
//   kind the accessor does not serve is reported as "<accessor>: <var> is of
//   storage kind <k>", and an item of another type than the variable's owner as
//   "<accessor>: <var> is not a variable of <type>". All fall back.
// - Without a current item (current family) or for a null item (item family)
//   getters return their fall-back and setters change nothing; the accessors
//   that report it do so as "<accessor>: <var> uninitialized".
// - "callback" accessors take the address from the row's getter (reads) or
//   setter (writes) when it has one and it answers, else item + place; "direct"
//   accessors always use item + place.
// - Table getters report a position outside 0 to count - 1 as "Table %s index
//   out of range (%d/%d): %d" (name, count - 1, capacity - 1, position) and fall
//   back. Table setters grow the table by the Array growth rule and raise the
//   count to position + 1; they store nothing for a negative position.
// - Text setters store a copy and free the text they replace. Text getters
//   return the stored pointer, which belongs to the item (a text never set is
//   null), or NullText as fall-back.
// No accessor runs an evaluator: EvaluateVar does that for the callers that
// want derived values.

// Current family. Fall-backs: 0.0, 0, NullText, null. Reports: GetDoubleVar,
// GetIntVar, GetStringVar, GetTimeVar, GetTimeStr, GetTblCount, GetDoubleTblVar,
// GetIntTblVar, GetStrTblVar, SetIntVar, SetHandleVar, SetStringVar, SetTimeVar
// report a missing current item under their own name; GetVarAddress reports it
// as "GetIntVar: %s uninitialized"; the others are silent about it.

// A double (or a matrix-element alias), through the getter callback; 0.0.
double GetDoubleVar(int var);
// An int, through the getter callback; 0.
int GetIntVar(int var);
// A text, through the getter callback; NullText without a current item.
const char* GetStringVar(int var);
// A time in seconds since 1970, direct; 0.
int64_t GetTimeVar(int var);
// The time as local asctime text without its newline, direct, in a buffer of
// the calling thread that the next GetTimeStr or GetItemTimeStr overwrites;
// NullText without a current item or for a time that cannot be converted.
const char* GetTimeStr(int var);
// The element count of a table of any kind, through the getter callback; 0.
int GetTblCount(int var);
// An element of a double table, through the getter callback; 0.0.
double GetDoubleTblVar(int var, int position);
// An element of an int table, through the getter callback; 0.
int GetIntTblVar(int var, int position);
// An element of a handle table, through the getter callback; null. A handle
// does not fit an int on 64-bit Linux, so this is the handle half of
// GetIntTblVar, and it reports a missing current item as "GetIntTblVar: %s
// uninitialized".
Handle GetHandleTblVar(int var, int position);
// An element of a text table, through the getter callback; NullText (a null
// element comes back as null).
const char* GetStrTblVar(int var, int position);
// The address of the value in the current item (any kind), direct; null.
void* GetVarAddress(int var);

// Setters on the current item; nothing changes on any failure.
// A double or alias, through the setter callback.
void SetDoubleVar(int var, double value);
// An int, through the setter callback.
void SetIntVar(int var, int value);
// A handle, direct.
void SetHandleVar(int var, Handle handle);
// A copy of the text (null stores null), through the setter callback; the old
// text is freed.
void SetStringVar(int var, const char* text);
// A time in seconds since 1970, direct.
void SetTimeVar(int var, int64_t seconds);
// An element of a double table, through the setter callback, growing it.
void SetDoubleTblVar(int var, int position, double value);
// An element of an int table, through the setter callback, growing it.
void SetIntTblVar(int var, int position, int value);
// An element of a handle table, through the setter callback, growing it (the
// handle half of SetIntTblVar).
void SetHandleTblVar(int var, int position, Handle handle);
// A copy of the text (null for null) as an element of a text table, through
// the setter callback, growing it; the old element is freed.
void SetStrTblVar(int var, int position, const char* text);
// Empties a table of any kind with ClearArray (buffer and capacity stay),
// direct.
void ClearTblVar(int var);

// Item family. Fall-backs: 0.0, 0, null, NullText, and DBL_MAX for the double
// table getters. Reports of a null item: GetItemStringVar, GetItemTblCount,
// GetItemDoubleTblVar, GetItemIntTblVar, GetItemHandleTblVar,
// GetItemLongTblVar, GetItemStrTblVar, SetItemHandleVar and the three deleters
// (as "DeleteItemTblVar") under their names, GetItemTimeStr as "GetTimeStr";
// the others are silent about it.

// For the inline reads below: the value of a built-in variable of the storage
// kind at its place in the item, when the item is of the variable's owner
// type, the variable is laid out there and, unless withGetter, has no getter
// callback; null for any other read.
template <typename T>
inline const T* InlineVarValue(int var, Handle item, int kind, bool withGetter = false)
{
    if (static_cast<unsigned>(var) >= static_cast<unsigned>(BUILTIN_VAR_COUNT) || item == nullptr)
        return nullptr;
    const VarDef& def = BuiltinVars[var];
    if (def.kind != kind || (!withGetter && def.getter != nullptr) || item->type != def.ownerType || def.place < 0)
        return nullptr;
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(item) + def.place);
}

// A double or alias of the item, through the getter callback; 0.0. Inline for
// the usual read: a built-in double of the item's own type without getter is
// read at its place; any other read goes to GetItemDoubleVarChecked.
double GetItemDoubleVarChecked(int var, Handle item);
inline double GetItemDoubleVar(int var, Handle item)
{
    const double* value = InlineVarValue<double>(var, item, SK_DOUBLE);
    return value != nullptr ? *value : GetItemDoubleVarChecked(var, item);
}
// The same read at item + place; 0.0.
double GetItemDoubleVarDirect(int var, Handle item);
// An int of the item, through the getter callback; 0. Inline for the usual
// read, as GetItemDoubleVar: a built-in int of the item's own type without
// getter; any other read goes to GetItemIntVarChecked.
int GetItemIntVarChecked(Handle item, int var);
inline int GetItemIntVar(Handle item, int var)
{
    const int* value = InlineVarValue<int>(var, item, SK_INT);
    return value != nullptr ? *value : GetItemIntVarChecked(item, var);
}
// A handle of the item, direct (a getter is not called); null. Inline for a
// built-in handle of the item's own type; any other read goes to
// GetItemPtrVarChecked.
Handle GetItemPtrVarChecked(int var, Handle item);
inline Handle GetItemPtrVar(int var, Handle item)
{
    const Handle* value = InlineVarValue<Handle>(var, item, SK_HANDLE, true);
    return value != nullptr ? *value : GetItemPtrVarChecked(var, item);
}
// A text of the item, through the getter callback; NullText for a null item.
const char* GetItemStringVar(int var, Handle item);
// A time of the item, direct; 0.
int64_t GetItemTimeVar(int var, Handle item);
// As GetTimeStr, for the item; NullText.
const char* GetItemTimeStr(int var, Handle item);
// The address of the value in the item (any kind), through the getter
// callback; null for a null item or an unknown variable.
void* GetItemVarAddress(int var, Handle item);
// item + place (any kind), direct; null.
void* GetItemVarPtr(int var, Handle item);
// For readers: the addresses GetItemVarAddress and GetItemVarPtr give, as
// const, without counting a change of the item (StoreChangeCount), with the
// same fall-backs. Nothing may be written through them: a writer takes the
// writable address, which counts.
const void* GetItemVarAddressToRead(int var, Handle item);
const void* GetItemVarPtrToRead(int var, Handle item);
// The element count of a table of any kind: through the getter callback, or
// direct; 0.
int GetItemTblCount(int var, Handle item);
int GetItemTblCountDirect(int var, Handle item);
// An element of a double table: through the getter callback, or direct;
// DBL_MAX for a null item or a position out of range.
double GetItemDoubleTblVar(int var, Handle item, int position);
double GetItemDoubleTblVarDirect(int var, Handle item, int position);
// An element of an int table: through the getter callback, or direct; 0.
int GetItemIntTblVar(int var, Handle item, int position);
int GetItemIntTblVarDirect(int var, Handle item, int position);
// An element of a handle table, direct; null.
Handle GetItemHandleTblVar(int var, Handle item, int position);
// An element of a long table, direct; 0.
int32_t GetItemLongTblVar(int var, Handle item, int position);
// An element of a text table: through the getter callback, or direct;
// NullText (a null element comes back as null).
const char* GetItemStrTblVar(int var, Handle item, int position);
const char* GetItemStrTblVarDirect(int var, Handle item, int position);

// Setters on a given item; nothing changes on any failure.
// A double or alias: through the setter callback, or direct.
void SetItemDoubleVar(double value, int var, Handle item);
void SetItemDoubleVarDirect(double value, int var, Handle item);
// An int, through the setter callback.
void SetItemIntVar(int var, int value, Handle item);
// A handle, direct.
void SetItemHandleVar(int var, Handle item, Handle handle);
// Through the setter callback: a non-null text is stored as a copy, the old
// text is freed and null comes back. A null text empties the variable without
// freeing the old text and returns it: the caller then owns it and frees it
// with free(). Null on any failure.
char* SetItemStringVar(int var, Handle item, const char* text);
// A non-null text stored, as SetItemStringVar stores it without a setter
// callback, into the text cell at `place` bytes into the item: for a caller
// that has found the place of a laid-out text variable of the item's type
// that has no callbacks. An equal text already there is kept.
void SetItemStringAtPlace(Handle item, int place, const char* text);
// SetItemStringAtPlace for several cells at once: writes texts[k] into the
// text cell at places[k] (a byte offset into the item, as SetItemStringAtPlace
// takes it) of the item, for k below count, leaving each cell as SetItemStringAtPlace would: null stays null, "-" takes
// the shared text, any other text a block of its own. A cell that holds null
// (every cell of a new item) is written without comparing or releasing
// anything; a cell that holds a text goes through SetItemStringAtPlace. Each
// cell counts as one change of an item of the item's type. Each text that is
// not null may be read to readableBytes bytes from its start (0 where only
// its bytes up to its null may be read), so that a short one is measured and
// copied a few words at a time. The item must not be null; a copy that
// cannot be made leaves its cell null.
void SetFreshItemTextsAtPlaces(Handle item, const int* places, const char* const* texts, int count,
                               size_t readableBytes);
// A time in seconds since 1970, direct.
void SetItemTimeVar(int var, Handle item, int64_t seconds);
// An element of a double table, through the setter callback, growing it.
void SetItemDoubleTblVar(int position, double value, int var, Handle item);
// An element of an int table: through the setter callback, or direct; growing.
void SetItemIntTblVar(int var, int position, Handle item, int value);
void SetItemIntTblVarDirect(int var, Handle item, int position, int value);
// An element of a handle table, direct, growing it.
void SetItemHandleTblVar(int var, int position, Handle item, Handle handle);
// An element of a long table, direct, growing it.
void SetItemLongTblVar(int var, int position, Handle item, int32_t value);
// A copy of the text (null for null) as an element of a text table, through the
// setter callback, growing it; the old element is freed.
void SetItemStrTblVar(int var, Handle item, int position, const char* text);
// Empties a table of any kind with ClearArray, through the setter callback.
void ClearItemTblVar(int var, Handle item);
// Gives an int or handle table a new zeroed buffer of n elements (the old one is
// released) with capacity and count n, direct. Returns n; 0 (nothing changed)
// for a null item, n below 1 or another kind, and 0 with the table emptied when
// the buffer cannot be had.
int AllocItemTblVar(Handle item, int n, int var);
// Remove the element at a position from 0 to count - 1, moving the later ones
// down; the freed last slot becomes DBL_MAX (double table), 0 or null (int or
// handle table), or null after its text is freed (text table); direct. Return
// 1, or 0 (nothing changed) on any failure.
int DeleteItemDoubleTblVar(int var, Handle item, int position);
int DeleteItemTblVar(int var, Handle item, int position);
int DeleteItemStrTblVar(int var, int position, Handle item);

// Text codes (textaccess.cpp). A text-code variable (quantity QC_TEXT_CODE or
// QC_TEXT_CODE_TABLE) stores row positions of its GetTCTable table; its texts
// are those of the rows' TXI_ identifiers (GetTxiText: the empty text for -1).

// The number of rows of the variable's table, or -1 when it has none; -1 with
// "GetTextCount: %s is not a text code variable" for another quantity.
int GetTextCount(int var);
// The text of row n of the variable's table (borrowed); null with "GetTextN:
// Index %d (%s) out of range" for n outside the rows, null for a variable of
// another quantity or without table.
const char* GetTextN(int var, int n);
// For a QC_TEXT_CODE_TABLE variable, the text of the row that the element at the
// position of the current item's table names; null with "GetTextTableTextN:
// TextIndex %d (%s) out of range" when the element names no row, null for other
// variables.
const char* GetTextTableTextN(int var, int position);
// GetTextN (var, GetItemIntVar (item, var)).
const char* GetItemTextCodeText(Handle item, int var);
// GetTextN (var, GetItemIntTblVar (var, item, position)).
const char* GetItemTextTableText(int var, Handle item, int position);

// Formatting (formatvar.cpp).

// Writes the value of a variable of the item as text into a new buffer of 1024
// characters that it stores in *cell; the caller frees it with free(). Doubles
// "%f"; ints "%d", except the text of its code for a QC_TEXT_CODE variable, the
// panel information text for VRT_Type and the plate load kinds for VRTL_Type;
// texts as stored (empty for null); times as GetItemTimeStr (empty for time 0);
// any other kind, and an unknown variable, leave the text empty. A missing item
// gives the accessors' fall-backs. *cell is null when the buffer cannot be had.
void FormatItemVar(int var, Handle item, char** cell);

// ---- cases and current items (current.cpp) ----

// The list of cases: cases chained through their next word, without parent.
extern Handle CaseList;
// The current case, possibly null and possibly not in the list of cases.
extern Handle CurrentCase;

// Returns the current item of the type: the current case for IT_CASE, else
// the element of the current case's VRC_CurrentItemList; null without a current
// case ("GetItemHandleTblVar: %s uninitialized") or for a short list ("Table %s
// index out of range (%d/%d): %d"), both to the diagnostic hook. Inline for
// the usual call: a type other than a case whose element lies inside the
// current case's list; GetCurrentItemChecked does the rest.
Handle GetCurrentItemChecked(int type);
inline Handle GetCurrentItem(int type)
{
    if (CurrentCase != nullptr && type != IT_CASE) {
        const Array* list = reinterpret_cast<const Array*>(reinterpret_cast<const char*>(CurrentCase) +
                                                           BuiltinVars[VRC_CurrentItemList].place);
        if (static_cast<unsigned>(type) < static_cast<unsigned>(list->count) && list->data != nullptr)
            return static_cast<Handle const*>(list->data)[type];
    }
    return GetCurrentItemChecked(type);
}

// Stores the item (or null) as the current item of the type with no other
// effect, growing the current case's list; for IT_CASE it sets the current case.
// Nothing happens without a current case or for a negative type.
void SetCurrentItemRaw(int type, Handle item);

// The types below each type in the child-type tree: those of type t are
// first up to last (exclusive), the largest of them `largest` (-1 for none).
// Built at start-up from the child-type lists.
struct DescendantTypeRange {
    const int* first = nullptr;
    const int* last = nullptr;
    int largest = -1;
};
extern DescendantTypeRange DescendantTypeRanges[ITEM_TYPE_COUNT];

// Clears the elements (count of them) of a current-item list at the types
// below the type. A type's current item sits at its number in the list; no
// descendant type is IT_CASE, whose current item is CurrentCase.
[[gnu::always_inline]] inline void ClearDescendantElements(Handle* elements, int count, int type)
{
    const DescendantTypeRange range = DescendantTypeRanges[type];
    // A list with an element for every descendant (the usual one) needs no
    // check of each descendant's number.
    if (count > range.largest) {
        for (const int* descendant = range.first; descendant < range.last; ++descendant)
            elements[*descendant] = nullptr;
        return;
    }
    for (const int* descendant = range.first; descendant < range.last; ++descendant)
        if (*descendant < count)
            elements[*descendant] = nullptr;
}

// Makes the item current. A case becomes the current case and nothing else
// changes. Any other item becomes current when it is not already (a ply then
// makes IT_PLY the parent type of IT_STRESS) and, in both cases, the current
// items of its child types are cleared down the child-type lists. A null item
// does nothing. Inline for the usual call: an item of a type other than a
// case whose element lies inside the current case's list;
// SetCurrentItemChecked does the rest.
void SetCurrentItemChecked(Handle item);
inline void SetCurrentItem(Handle item)
{
    if (item != nullptr && CurrentCase != nullptr) {
        const int type = item->type;
        if (static_cast<unsigned>(type) < static_cast<unsigned>(ITEM_TYPE_COUNT) && type != IT_CASE) {
            const Array* list = reinterpret_cast<const Array*>(reinterpret_cast<const char*>(CurrentCase) +
                                                               BuiltinVars[VRC_CurrentItemList].place);
            const auto elements = static_cast<Handle*>(list->data);
            const int count = list->count;
            if (elements != nullptr && type < count) {
                // A ply that becomes current makes IT_PLY the parent type of
                // the strength items.
                if (type == IT_PLY && elements[type] != item)
                    ItemTypes[IT_STRESS].parentType = IT_PLY;
                elements[type] = item;
                ClearDescendantElements(elements, count, type);
                return;
            }
        }
    }
    SetCurrentItemChecked(item);
}

// Makes the item current (the current case for a case) without clearing
// anything; a fibre, matrix or ply makes its type the parent type of IT_STRESS.
// A null item or one already current does nothing.
void SetCurrentItemOnly(Handle item);

// Clears the current item of the type (no current case for IT_CASE).
void ClearCurrentItem(int type);

// Clears the current item of the type and, recursively, of its child types.
void ClearCurrentItemTree(int type);

// ClearCurrentItemTree for each child type of the type.
void ClearCurrentOfChildTypes(int type);

// Clears, for every item of the subtree (children before parents), its type's
// current item when that is the item.
void ClearCurrentInSubtree(Handle item);

// Makes the item current with SetCurrentItem and returns it; a null handle only
// reports "SetItemByHandle: NULL handle" to the diagnostic hook.
Handle SetItemByHandle(Handle item);

// Makes the first item of the type whose identity name equals the name exactly
// (read at its place, no callback) current with SetCurrentItem and returns it:
// for IT_CASE among the listed cases in order, otherwise among the children of
// the type under the current item of its parent type. Returns null when none
// matches (after "SetItemByName: Invalid item name" to the diagnostic hook for
// types other than IT_CASE), for a type without name variable, a null name, or
// without a current parent item (silently).
Handle SetItemByName(int type, const char* name);

// For IT_CASE makes the n-th listed case (from 0) current with SetCurrentItem;
// past the end (or for n < 0) shows "pCaseList overflow" with AppMessage and
// returns null. For other types makes GetNthItem (n, type) current (a null
// item changes nothing). Returns the item.
Handle SetNthItem(int type, int n);

// Makes the n-th listed case current with SetCurrentItemOnly, so every case
// keeps its current items; "pCaseList overflow" through AppMessage and null
// past the end (or for n < 0).
Handle SetNthCase(int n);

// The number of listed cases for IT_CASE; otherwise the number of children of
// the type under the current item of its parent type (0 without one).
int GetItemCount(int type);

// The n-th listed case, or the n-th child of the type under the current item
// of its parent type (from 0); null past the end, for n < 0 or without a
// parent item.
Handle GetNthItem(int n, int type);
// Every item GetNthItem counts, in the same order, found in one walk.
std::vector<Handle> GetItemsOfType(int type);

// The item's position among its parent's children of its own type (a case:
// among the listed cases), from 0; -1 for a null item or one not found there.
int GetItemIndex(Handle item);

// The shared selection list of the analysis dialogs for the type (the analysis
// set-up's AnalysisSelection): fibres, matrices, joints, joint loads, mechanical
// joints, plies, laminates, loadings, beams and beam loads (one list), plates,
// plate loads, cross sections and FE imports. Null for any other type, and for
// a list that does not exist yet.
Array* GetTypeSelectionList(int type);

// The cell of that shared selection list (null for the other types), for the
// analysis set-up, which creates and refills the lists.
Array** SelectionListCell(int type);

// When the type has exactly one item (GetItemCount) and its selection list
// exists and is empty, puts that item at position 0 of the list and returns 1;
// otherwise returns 0 and changes nothing.
int AutoSelectSingleItem(int type);

// Makes the first item of IT_PLY, IT_LAMINATE, IT_LOADING, IT_FIBER, IT_MATRIX,
// IT_PLATE, IT_PLATELOAD, IT_BEAM, IT_CROSSEC, IT_BEAMLOAD, IT_FEIMPORT,
// IT_JOINT, IT_MJOINT and IT_JOINTLOAD, in this order, current with
// SetCurrentItem, each under the current item of its parent type; a type
// without items changes nothing. Used after a case has been read.
void SelectFirstObjects();

// Records that the current item of the type changed (changed.cpp): runs the
// type's item-changed handler on it (a ply drops its IT_PLYRES and IT_PLYEVAL
// results, and the laminates that use it their results, LamDropResultsUsingPly
// in laminate/laminate.h; a layer its IT_LAYRES; a beam its IT_BEAMRES; mechanical joint loads
// their IT_MJFRES; a laminate the IT_LAYRES of its first VRL_n layers and its
// IT_LAMRES, IT_LAMLRSP, IT_LAMSEN and IT_STRENGTH; a cross-section its derived
// section properties, set to DBL_MAX; a plate its IT_PFEARES, IT_PFEARESXY and
// IT_PFEARBEAM, then its mass is recomputed), each result type deleted anywhere
// below the item; then stamps the identity time of the item and of the current
// items of its ancestor types, up to the case, with the present time, and sets
// VRC_Modified of the current case to 1. Nothing happens without a current item.
void MarkItemChanged(int type);

// Runs the item-changed handler of the item's type on the item (the drops of
// derived results that MarkItemChanged makes), without stamping times or
// marking the case: for a value a script or a batch command wrote straight
// into an item, so that no result computed from the old value is shown.
// Nothing for a null item.
void DropDerivedResults(Handle item);

// ---- units, quantities and number formats (units.cpp) ----
//
// Numbers are stored in one internal unit per quantity: the unit whose factor
// is 1 in its category (SI, except temperatures in °C and fibre fractions and
// directionality in percent). A quantity code with a unit category is shown
// and typed in the category's selected unit and written with its number
// format; the choices live per case in the int tables VRG_Units, VRG_Formats
// and VRG_Accuracies of the options item, indexed by category row.

// One unit of a category. Labels are UTF-8 ("mm²", "°C", "µm") and compare by
// exact bytes.
struct UnitEntry {
    const char* label; // null ends a category's list
    double factor;     // internal value of one unit; temperatures: an additive offset
};

// One unit category. Rows 0 to UNIT_CATEGORY_COUNT - 1; the end row has
// nameText -1. One row per quantity code.
struct UnitCategory {
    int nameText;           // TxiId of the name shown in the units dialog
    int quantity;           // the QuantityCode served
    const char* keyword;    // "stress", "temperature", ...
    const UnitEntry* units; // null-ended list, or null for a category without units
    int unitCount;          // entries of `units` before the end entry
    int selected;           // index of the unit in use
    int pending;            // unit chosen in the units dialog, not yet committed
    int notation;           // UNIT_NOTATION_*
    int digits;             // precision, 0 to UNIT_MAX_DIGITS
    char format[12];        // printf format built from notation and digits; empty until built
    int defaultUnit;        // the compiled selected unit, notation and digits
    int defaultNotation;
    int defaultDigits;
};

constexpr int UNIT_CATEGORY_COUNT = 56;
constexpr int UNIT_NOTATION_GENERAL = 0;    // printf "g"
constexpr int UNIT_NOTATION_FIXED = 1;      // printf "f"
constexpr int UNIT_NOTATION_SCIENTIFIC = 2; // printf "e"
constexpr int UNIT_MAX_DIGITS = 15;

// The category table in its fixed row order (the order of the options item's
// unit tables, not the order of the units dialog).
extern UnitCategory UnitCategories[UNIT_CATEGORY_COUNT + 1];

// One row of the value limits: the allowed range of a quantity in internal
// units. Flag bit 0 allows the minimum itself, bit 1 the maximum itself.
struct QuantityLimit {
    int quantity; // 0 ends the table
    int flags;
    double minimum;
    double maximum;
};
extern const QuantityLimit QuantityLimits[];

// Puts every category back to its compiled unit, notation and digits (pending
// unit included) and empties the cached formats.
void ResetUnitCategories();

// Returns the row of the first category serving the quantity code, or -1.
int FindUnitCategoryByQuantity(int quantity);

// Returns the row of the category with the keyword (exact, case-sensitive), or
// -1 for an unknown or null keyword.
int FindUnitCategory(const char* keyword);

// Returns the quantity code of the category with the keyword, or -1.
int GetQuantityByKeyword(const char* keyword);

// Converts a value given in the selected unit of the quantity into the internal
// unit. DBL_MAX passes unchanged; every other value is converted (DBL_INF and
// RF_CRIT included). A temperature is shifted by the unit's offset and, for a
// label ending in 'F' or 'R', divided by 1.8. A quantity without category or
// unit passes unchanged.
double ConvertFromUnit(int quantity, double value);

// Converts an internal value into the selected unit of the quantity. DBL_MAX,
// DBL_INF and RF_CRIT (exactly) pass unchanged; otherwise as ConvertFromUnit,
// inverted.
double ConvertToUnit(int quantity, double value);

// The temperature conversions of one given unit of the temperature category:
// the value in that unit turned into °C, and back. A null unit passes the
// value unchanged. ConvertFromUnit and ConvertToUnit use them for the selected
// unit; the exchange formats use them for a unit named in a file.
double TemperatureFromUnit(const UnitEntry* unit, double value);
double TemperatureToUnit(const UnitEntry* unit, double value);

// Returns the factor of the selected unit (for temperature: its offset); 1
// when the quantity has no category, the category has no units or the
// selected index names no unit.
double GetUnitFactor(int quantity);

// Returns the label of the selected unit, borrowed; the empty text when there
// is none.
const char* GetUnitLabel(int quantity);

// Returns the label of the selected unit of the category with the keyword,
// borrowed; the empty text for an unknown keyword or a category without units.
const char* GetUnitLabelByKeyword(const char* keyword);

// Returns the label of unit number index of the currency category (quantity
// 7), borrowed; the empty text for an index that names no unit (the currency
// category has none).
const char* GetCurrencyUnitLabel(int index);

// Returns the number format of the quantity's category, borrowed, building it
// first when the cache is empty; "%g" for a quantity without category; the
// empty text while the cache is empty and the notation is not 0 to 2. The
// format takes one double.
const char* GetUnitFormat(int quantity);

// Rebuilds the cached format of the category row from its notation and digits:
// "%.<digits>g", "%.<digits>f" or "%.<digits>e", the digits bounded to 0 to
// UNIT_MAX_DIGITS. A notation outside 0 to 2 or a row outside the table changes
// nothing.
void RebuildUnitFormat(int row);

// Writes the minimum and maximum of the first limits row of the quantity into
// the two doubles (either pointer may be null); both DBL_MAX when the quantity
// has no row.
void GetQuantityLimits(int quantity, double* minimum, double* maximum);

// Returns -1 when the value lies below the allowed range of the quantity, 1
// above it, 0 inside or for a quantity without limits. Every limits row of the
// quantity is checked; a bound the row's flags do not allow counts as outside.
// The undefined value DBL_MAX lies above every range.
int CheckQuantityLimits(int quantity, double value);
// The quantity comes first: a call with the arguments the other way round is
// an error, not a silent conversion.
int CheckQuantityLimits(double value, int quantity) = delete;

// Applies the unit tables of the current options item (IT_GENERAL) to the
// categories: element i of VRG_Units, VRG_Formats and VRG_Accuracies becomes the
// selected (and pending) unit, the notation and the digits of row i, for the i
// each table holds. Values from a file are clamped to the valid range (unit 0 to
// the category's unit count - 1, notation 0 to 2, digits 0 to 15), and the
// format of a row whose notation or digits were given is rebuilt. Without an
// options item nothing changes.
void ApplyUnitSettings();

// Makes the pending unit of every category its selected unit and writes unit,
// notation and digits of every row into VRG_Units, VRG_Formats and
// VRG_Accuracies of the current options item (the tables grow as needed;
// without an options item only the categories change).
void CommitUnitSettings();

// ---------------------------------------------------------------------------
// Object identity, finders and sorting
// ---------------------------------------------------------------------------

// ---- identity variables and item-type names (identity.cpp) ----

// Which identity variable GetItemIdentVar answers.
enum IdentVarKind : int {
    IDENT_NAME = 1,
    IDENT_TIME = 2,
    IDENT_KEYS = 3,
    IDENT_COMMENT = 4,
    IDENT_DEPENDENCY = 5,
};

// Returns the identity variable of the type (an IdentVarKind) from the object
// identity table; the laminate list types answer for IT_LAMINATE. Returns 0
// when the type has no row, the row has no such variable or `which` is out of
// range.
int GetItemIdentVar(int type, int which);

// Returns the number of the type named "IT_" followed by the word in upper
// case (exact comparison with the type names), or -1 for a null or unknown
// word. The caller's word is not changed.
int GetItemTypeByName(const char* word);

// Returns the singular (plural 0) or plural display text of an object type,
// borrowed from the text table (GetTxiText); null for a type that has no
// display name (only the object types shown in lists have one).
const char* GetItemTypeDisplayName(int type, int plural);

// Returns the name of the type's first variable up to and including its first
// "_" ("VRP_" for plies); the empty text for a type without variables or
// outside the table.
std::string GetItemTypeVarPrefix(int type);

// ---- finders (finders.cpp) ----
//
// A finder looks at the items of the type under the current item of the type's
// parent type, in list order, and returns the first that matches; null when
// none does, when there is no current parent item, or when the variable is not
// one of the type's variables of the kind searched. Values are read through
// the getter callbacks.

// The first item whose text variable equals the name exactly (case counts);
// null for a null name. Items whose text is null never match.
Handle FindItemByName(const char* name, int var, int type);


// FindItemByName with the type's identity name variable.
Handle FindItemByTypeName(int type, const char* name);

// The first item whose identity name equals the name exactly and whose
// identity time equals the seconds; for IT_CASE among the listed cases. Null
// for a null name or a type without identity name or time.
Handle FindItemByNameAndTime(int type, const char* name, int64_t seconds);

// How far a stored double key may lie from the value it is looked up by.
inline constexpr double DOUBLE_KEY_TOLERANCE = 1e-15;

// The first item whose double variable x lies within DOUBLE_KEY_TOLERANCE
// (1e-15) of the value, absolutely: value - 1e-15 <= x <= value + 1e-15.
// Result items keyed by an angle or another stored key are found with it.
Handle FindItemByDoubleVar(double value, int var, int type);

// The first item whose int variable equals the value.
Handle FindItemByIntVar(int value, int type, int var);

// The same searches among the direct children of the type of a given item
// (null for a null item; the name search also for a null name).
Handle FindChildItemByIntVar(Handle item, int var, int type, int value);
Handle FindChildItemByName(Handle item, int type, int var, const char* name);

// 1 when the item is one of the plies under the current item of IT_PLY's
// parent type (the current case), else 0.
int IsPlyOfCurrentCase(Handle item);

// Rebuilds the applied filter (the selected variables, object types and
// criteria that ItemPassesFilter and IsFilterVar of casefile/casefile.h
// answer) from the configuration item, replacing what an earlier call
// applied, so a second apply of the same item changes nothing. Returns 1,
// or 0 (nothing changed) for a null item or an item of another type.
int ApplyFilterConfig(Handle filterConfig);

// ---- sorting (sorting.cpp) ----

// Reorders the items of the variable's owner type under the current item of
// its parent type (for IT_CASE the list of cases) by the variable read at its
// place: ascending (or descending for ascending 0), equal values keeping their
// former order, followed by the parent's other children in their former order.
// Doubles, ints and times compare by value; texts without regard to ASCII
// letter case, a null text before any other; other kinds compare equal, so the
// order stays. Nothing happens for an unknown variable or without a current
// parent item.
void SortItemsByVar(int var, int ascending);

// For a variable owned by IT_PLY, IT_LAMINATE or IT_LOADING: puts the items of
// the handle array (the type's shared selection list when it is null) in the
// order SortItemsByVar gives them, writing from position 0 those items of the
// type, in sorted order, that the array held; then restores the items' own
// order with SortItemsByDefault. Nothing happens for another variable or when
// there is no array.
void SortSelectionByVar(Array* selection, int var, int ascending);

// Orders the objects of the current case by name (SortItemsByVar with each
// type's identity name variable, ascending): the object types whose parent
// type is IT_CASE, so that the case's children end up as the plies, the
// laminates, the loadings, the fibres, the matrices and then the other object
// types in type-number order, each sorted by name, followed by the case's
// other children (its options item among them) in their former order
// (objectlists.cpp). Nothing without a current case.
void SortAllObjectLists();

// ---------------------------------------------------------------------------
// Store utilities
// ---------------------------------------------------------------------------

// ---- ply-angle rotation matrices (rotation.cpp) ----

// Makes VRG_T, VRG_T3, VRG_T_inv and VRG_T3_inv of the current options item
// the stress transformation for a rotation by the angle (degrees) and records
// the angle in VRG_CurrentTable; when that already holds the angle nothing is
// written. The sines and cosines of every angle asked for are kept until
// FreeStore. Returns 0; -1 when they cannot be kept for a new angle, and then
// VRG_CurrentTable becomes DBL_MAX. Without a current options item nothing is
// written.
int SetTransformationAngle(double angle);

// Frees the kept sines and cosines; FreeStore calls it.
void FreeRotationNodes();

// ---- numbers and texts (utilities.cpp) ----

// The value of a number typed by a user: optional blanks, an optional sign,
// digits with an optional decimal point, an optional exponent ("e" or "E",
// optional sign, digits) and optional blanks (blanks, tabs and newlines).
// Returns DBL_MAX (undefined) for a null, empty or blank text, and -DBL_MAX
// for a malformed text or one whose value is not a finite double.
double TextToDouble(const char* text);

// The value as an int: values above 2147483647 give 2147483647 and values
// below -2147483648 give -2147483648; others are rounded to six decimals and
// their integer part is returned (2.9999996 gives 3, -2.5 gives -2).
int DoubleToIntClamped(double value);

// The value rounded half up to n significant digits; 0, any value with n above
// 14 and a value whose rounding would not be finite (DBL_MAX among them) come
// back unchanged.
double RoundToSignificant(int n, double value);

// Cuts the path at its last "/" or "\": the text before it goes to *folder and
// the text after it to *file (either may be null). Without a separator the
// folder is empty and the file is the whole path. Returns 1 when the separator
// stands after the first character, else 0.
int SplitPath(const char* path, std::string* folder, std::string* file);

// Appends the separator (when not null) and the word to the text, even to an
// empty text, unless the word is null or the text is not empty and contains
// the word anywhere. Returns the text.
std::string& AppendWordIfMissing(const char* separator, std::string& text, const char* word);

// Returns the position of the ply in the current laminate's VRL_PlyRefList
// plus 10000 when the table holds it; otherwise appends it and returns its new
// position (below 10000). Returns 9999 for a null ply, without a current
// laminate, or when the table cannot grow.
int AddUniquePlyRef(Handle ply);

// Writes the letter code of ply-reference position n (0 or more) into the
// buffer of at least 3 characters: "a" to "z" for 0 to 25, then two letters,
// 'a' + n / 26 and 'a' + n % 26 ("ba" for 26).
void LetterCode(int n, char* buffer);

// How ReadLimitedLine ended.
enum class LineRead {
    End,     // the end of the input: nothing was read
    Line,    // a line (the last one may lack its line end)
    TooLong, // more than `limit` bytes without a line end: `line` holds the
             // first `limit` bytes and the input stands inside the line
};

// Reads the next line of the input into `line` without its LF, holding no more
// than `limit` bytes of it, so that a huge line or an endless input (a device
// given as a file) is never read whole into memory. After TooLong a reader
// that goes on must skip the rest of the line itself (SkipRestOfLine).
LineRead ReadLimitedLine(std::istream& in, std::string& line, size_t limit);

// Skips the input up to and including the next LF.
void SkipRestOfLine(std::istream& in);

// ---- working folders (folders.cpp) ----

// Enters the folder of the kind held by the current options item (0
// VRG_GeneralDir, 1 VRG_CompanyDir, 2 VRG_UserDir) with SetWorkDirectory,
// passing `parent` for its messages; the current folder kind becomes the kind,
// or stays as it was when the folder cannot be entered. Nothing happens for
// another kind or an unset folder. The case current on entry is current again
// afterwards.
void SelectWorkDirectoryKind(int kind, void* parent);

// Refills VRG_DirList of the current options item with the sub-folders of the
// App layer's current folder, in listing order: never ".", ".." only when the
// current folder is neither "/" nor the root folder of the current folder kind
// (the data bank folder for kind 0, the company folder for kind 1, compared
// exactly but for a trailing "/"; the user kind has none), every other folder
// always; for the user kind the drive roots follow ("/" only). Nothing happens
// without a current options item.
void RefreshDirList();

// ---- diagnostic dumps (dump.cpp) ----

#include <cstdio>

// Writes "Item <type name> Dump at: <local time>" and then one line
// "%28s : %-46s" per variable of the item's type (tables one line per element,
// "-" for an undefined double or an empty table), flushing after every line.
// Nothing for a null item or file.
void DumpItem(Handle item, FILE* file);

// Writes one line per item of the subtree, indented by `indent` blanks (at most
// 50, 5 more per level), with the type name and the item's address; with
// `withValues` non-zero each line is followed by the item's DumpItem.
void DumpItemTree(Handle item, int indent, int withValues, FILE* file);

// ---------------------------------------------------------------------------
// List, tree and tolerance utilities (lists.cpp)
// ---------------------------------------------------------------------------

// The range of a fixed-step integration.
struct IntegrationRange {
    double lower;
    double upper;
    double step;
};

using IntegrandFn = double (*)(double x, void* context);

// The trapezoid-rule integral of f over the range with the fixed step: steps
// from the lower bound while the abscissa plus a small tolerance (1e-7,
// relative away from zero) lies below the upper bound, so the last step is
// never shortened and may end beyond the bound. Returns 0 for equal bounds, a
// lower bound above the upper one, or a step that is not positive; stops early
// when the step is too small to change the abscissa.
double IntegrateTrapezoid(const IntegrationRange& range, IntegrandFn f, void* context);

// 1 when b - c <= a <= b + c, else 0.
int IsWithinTolerance(double a, double b, double c);

// Compares b against a with the tolerance d = |c| when -c < a < c, else
// d = |c a|: 1 when b > a + d, -1 when b < a - d, else 0.
int CompareWithTolerance(double a, double b, double c);

// Appends the value to a list of doubles ended by DBL_MAX unless an element e
// already lies within d of it (d = tolerance when -tolerance < e < tolerance,
// else |e tolerance|); the caller provides room for one more value and the end
// marker. Returns the new number of values, or 0 when nothing was appended
// (DBL_MAX itself is never appended).
int AppendDistinctValue(double value, double tolerance, double* list);

// A node of a tree: children form a doubly linked sibling chain that starts at
// the parent's first child. Users put these fields first in records of their
// own.
struct TreeNode {
    void* data;
    intptr_t userWord;
    TreeNode* parent;
    TreeNode* firstChild;
    TreeNode* nextSibling;
    TreeNode* previousSibling;
};

using TreeNodeFn = void (*)(TreeNode* node);
using TreeDataFn = void (*)(void* data);

// Visits the sibling chain that starts at the node and every descendant: for
// each node in chain order its data (when it has data and dataFunction is not
// null), then its children, then the node itself (when nodeFunction is not
// null). The next sibling is read before the node function runs, so the node
// function may free the node: a visit can free a whole tree.
void VisitTree(TreeNode* node, TreeNodeFn nodeFunction, TreeDataFn dataFunction);

// Appends the node as the last child of the parent, whose first child is
// firstSibling (null when it has none yet), and returns the first child, which
// the caller stores in the parent.
TreeNode* InsertTreeNode(TreeNode* node, TreeNode* firstSibling, TreeNode* parent);

// A node of a singly linked list: two words of the user's, then the link.
struct ListNode {
    intptr_t userWords[2];
    ListNode* next; // null ends the list
};

// Appends the node at the end of the list that starts at head; with a null
// head nothing is linked (the node is then the new head).
void AppendListNode(ListNode* node, ListNode* head);

// Sets the double variable named by the first row {key, variable, ...} of the
// int row list (SplitIntListRows) whose key matches and whose variable is 0 or
// more on the item (SetItemDoubleVar). Nothing happens when no row matches.
void SetItemDoubleVarByKey(int key, int* rows, Handle item, double value);

// ---------------------------------------------------------------------------
// Extension variables (extension.cpp)
// ---------------------------------------------------------------------------
//
// Users add variables of their own to the item types at start-up. An extension
// variable has a row of its own, numbered EXT_VAR_FIRST + its position in the
// order of definition, named by the type's variable prefix followed by the
// defining word ("VRP_" + word), with the word as case-file keyword and no
// evaluator, callbacks or description. It is appended to its type's variable
// list after the built-in variables, so the item layout gives it a place like
// any other variable (tables included): the accessors, CopyItem and the case
// files treat it like a built-in one, and new items hold DBL_MAX, 0, null or an
// empty table. Definitions are possible only while InitStore builds the
// variable lists; they last until FreeStore.

// Defines an extension variable of the type from the word, storage kind,
// quantity code and keyword flag (1: written to case files) while InitStore
// builds the variable lists, and returns its number. Returns 0 after a message
// through AppMessage, defining nothing: "Cannot add extension variable to %s"
// (singular display name of a type without variable prefix), "Variable %s is
// defined multiple times" (a variable of that name, in any letter case, exists
// with the same storage kind and quantity), "Conflicting definitions for
// variable %s found" (it exists otherwise), "Invalid name for extension
// variable %s" (an empty word, or a name longer than the 59 characters that
// GetVarId finds), "Invalid storage kind %d for extension variable %s" (a kind
// without storage). Outside InitStore it defines nothing and returns the number
// of the variable that has the name (GetVarId), or -1.
int AddExtensionVar(int type, const char* word, int kind, int quantity, int keywordFlag);

// Returns the integer that the first variable.clp along the "ClipsPath"
// resource gives to the name: the line whose name between two asterisks equals
// the word exactly (blanks ignored) yields the decimal integer at the start of
// the text after its equals sign (as atoi reads it, bounded to int). Returns -1
// when no folder holds the file, no line has the name, or the word is null.
int GetVariableClpConstant(const char* word);

// Returns the number of the n-th extension variable (from 0, in definition
// order) owned by the type, or 0 when there is none.
int GetNthExtVarOfType(int type, int n);

// Returns 1 when at least one extension variable belongs to the type, else 0.
int IsExtVarOwnerType(int type);

// ---------------------------------------------------------------------------
// Ply property redirection (redirect.cpp)
// ---------------------------------------------------------------------------
//
// A ply's environment-dependent variables and the allowables of its strength
// items live in the environment set and strength set that the ply selects
// (editors/editors.h, ply environments). The getter and setter callbacks of
// these variables send every "callback" access there:
//   - VRP_E_1 ... VRP_lambda_3, VRP_Distribution, VRP_StatVar, VRP_StatVarName
//     and VRP_StdDev go to their VRPV_ counterpart in the ply's IT_PLYENVIRON
//     child whose temperature and moisture equal the ply's VRP_Env_Temp and
//     VRP_Env_Moist (FindPlyEnvironment), reads and writes alike;
//   - VRP_EnvironmentName and VRP_StrengthSetName read that set's VRPV_Name and
//     VRPV_StrengthSetName; writing them sets the ply's own fields;
//   - VRS_e1c ... VRS_is6 of an IT_STRESS item under a ply go to the same
//     VRSS_ allowable of the selected environment set's first IT_STRESSSET
//     child whose VRSS_Type equals the item's VRS_Type and whose VRSS_Name
//     equals the set's VRPV_StrengthSetName (a missing text counting as
//     "(NULL)"); strength items under fibres and matrices are never redirected.
// Without a matching set the ply's or strength item's own storage is used. The
// selection is evaluated on every access, so changing VRP_Env_Temp,
// VRP_Env_Moist or the strength-set name redirects the next access at once. The
// "Direct" accessors always use the item's own storage.

// The shared routine of the ply callbacks: given a cell holding a ply, returns
// the address of the target variable in the ply's selected environment set, or
// null (item + place) when the ply selects none or the cell holds no ply.
void* PlyEnvironmentAddress(Handle* itemCell, int target);

// The shared routine of the strength-item callbacks: given a cell holding an
// IT_STRESS item, returns the address of the target variable in the strength
// set its ply selects, or null (item + place) when there is none.
void* StrengthSetAddress(Handle* itemCell, int target);

// The strength set that StrengthSetAddress sends the allowables of the
// IT_STRESS item `strength` to, or null when they use the item's own storage
// (and for any other item). Its answer holds for all 36 allowables, so a
// reader of several of them searches once.
Handle SelectedStrengthSet(Handle strength);

// True when `getter` is the callback InstallPlyRedirection gave the strength
// allowable `var`: the address it gives is then SelectedStrengthSet's
// variable GetRedirectionTarget(var), or null without a set.
bool IsStrengthSetGetter(int var, VarAddressCallback getter);

// GetItemDoubleVar(var, ply), the same value: a redirected double of a ply
// (VRP_E_1 ... VRP_lambda_3) whose getter is the one InstallPlyRedirection
// gave it is read at the ply's own place when the ply selects no environment
// set without looking (none was ever linked under it and its children are all
// created); any other read goes through GetItemDoubleVar.
double GetPlyDoubleVar(int var, Handle ply);

// True when a write of the built-in variable lands where a read of it is
// taken from: its setter is its getter (or both are null), or they are the
// redirection's pair, which send both to the same set. The redirection's
// getters count no change of the set they read; its setters count one.
bool WritesGoWhereReadsGo(int var);

// Gives the redirected variables their getter and setter callbacks in the
// dictionary; InitStore calls it. Calling it again changes nothing.
void InstallPlyRedirection();

// Returns the counterpart of a redirected variable (VRPV_E_1 for VRP_E_1,
// VRSS_s1t for VRS_s1t, ...), or -1 for a variable that is not redirected.
int GetRedirectionTarget(int var);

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
#include <complex>

// A complex number: real part, then imaginary part (the layout of two doubles).
using Complex = std::complex<double>;

// z raised to the real power p in polar form: r^p (cos pθ + i sin pθ) with
// r^p = (re² + im²)^(p/2) and θ = atan2(im, re), θ = 0 for z = 0. p = 0.5 gives
// the principal square root.
Complex ComplexPower(Complex z, double p);

// The complex point pool: one process-wide scratch stack of complex points,
// shared by the notched-laminate and joint analyses. Points are handed out as
// consecutive runs at the top and given back by restoring the number in use to
// an earlier value. A handed-out point never moves while it is in use: the pool
// holds its whole storage from the moment it is created. Its capacity grows in
// steps of COMPLEX_POOL_STEP points; the number in use always stays below
// COMPLEX_POOL_LIMIT. One analysis at a time; no locking.
constexpr int COMPLEX_POOL_STEP = 256;
constexpr int COMPLEX_POOL_LIMIT = 10000;

// Frees the pool if it exists and creates it empty with a capacity of 256
// points. Returns 1, or 0 when the memory cannot be had (the pool then does not
// exist). Points handed out earlier are no longer valid.
int ResetComplexPoints();

// Hands out count consecutive points at the top of the pool (their content is
// not cleared), creating the pool when it does not exist and growing its
// capacity in steps of 256. Returns null, and leaves the pool as it was, when
// count is negative, when the number in use would reach 10000 or when the
// memory cannot be had.
Complex* ReserveComplexPoints(int count);

// The number of points in use; 0 when the pool does not exist.
int ComplexPointsInUse();

// The capacity of the pool in points; 0 when it does not exist.
int ComplexPointCapacity();

// Gives back every point above the first inUse ones. A value below 0 or above
// the number in use changes nothing.
void RestoreComplexPoints(int inUse);

// Frees the pool's storage: capacity and number in use become 0.
void FreeComplexPoints();

// Laguerre's method on the complex polynomial a[0] + a[1] z + ... + a[degree]
// z^degree: improves the start value *x (in and out) towards a root. Returns 1
// when it converged (|p(x)| at most 1e-7 times the bound on the rounding error
// of its evaluation, or a step that no longer changes x), 0 after 80
// iterations (*x then holds the last estimate) and 0, changing nothing, for a
// degree below 1. Uses no pool points.
int LaguerreRoot(const Complex* a, int degree, Complex* x);

// The four roots of the complex quartic c[0] + c[1] z + ... + c[4] z^4, found
// by Laguerre's method with deflation and polished on the full polynomial,
// written to roots[1] to roots[4] in ascending order of their real parts
// (roots[0] is not written). A root that did not converge keeps its last
// estimate. Uses no pool points.
void SolveComplexQuartic(const Complex c[5], Complex roots[5]);

// The roots of the real cubic c[0] z³ + c[1] z² + c[2] z + c[3] by the
// Jenkins–Traub three-stage method (ACM TOMS Algorithm 493, RPOLY): their real
// and imaginary parts go to re[] and im[] in the order found, zero roots first.
// Returns the number of roots found (3 when all were found); -1 when c[0] is 0
// (nothing written) or when only c[0] is non-zero (three zero roots written).
int SolveRealPolynomial(const double c[4], double re[3], double im[3]);

// ---- GDS data spaces (gds.cpp) ----
// A GDS data space is a self-describing work area that an analysis builds once
// and passes around: zeroed arrays of doubles, ints, owned texts and handles,
// plus typed tables, all freed together by GdsFreeDataSpace.

// Names of the entries of one array of a data space: {index, name} rows ended
// by {count, null} and {-1, null}; static, never freed.
struct GdsNameRow {
    int index;
    const char* name;
};

// Description of one table: a row with a negative index ends the list; a
// negative count describes an empty slot.
struct GdsTableRow {
    int index;
    const char* name;
    int type;   // GDS_TABLE_DOUBLE, ...
    int count;  // elements
    const char* note;
};

// Table element types. Doubles are the only type the double accessors accept;
// the cells of a matrix table each hold a DenseMatrix* released with the table;
// the cells of a text table each hold an owned text freed with the table; the
// types 24, 27 and 34 have 4-byte cells; any other type has no data block.
constexpr int GDS_TABLE_DOUBLE = 16;
constexpr int GDS_TABLE_MATRIX = 19101;
constexpr int GDS_TABLE_TEXT = 66;

// One table of a data space.
struct GdsTable {
    int type;          // element type; -1 for an empty slot
    int count;         // elements; -1 for an empty slot
    int owned;         // 1 when the data block was allocated here; -1 for an empty slot
    void* data;        // the zeroed elements, or null
    const char* note;  // the descriptor's note, or null
};

struct GdsDataSpace {
    int kind;          // 16 metal sandwich context, 1 beam section work area; < 0 empty
    int doubleCount;
    int intCount;
    int stringCount;
    int handleCount;
    int tableCount;
    const GdsNameRow* doubleNames;  // static descriptor tables, or null
    const GdsNameRow* intNames;
    const GdsNameRow* stringNames;
    const GdsNameRow* handleNames;
    double* doubles;
    int* ints;
    char** strings;    // owned texts (std::malloc, e.g. strdup), null until set
    Handle* handles;
    GdsTable* tables;
};

// Kinds of data space.
constexpr int GDS_KIND_BEAM_SECTION = 1;
constexpr int GDS_KIND_METAL_SANDWICH = 16;

// What GdsGetDouble answers for a bad access (not the store's undefined value).
constexpr double GDS_BAD_ACCESS = 1.5e300;

// The entries of the metal sandwich context (kind 16), by position.
enum MetalSandwichDouble : int {
    eMS_P, eMS_H, eMS_Hc, eMS_Tt, eMS_Tb, eMS_Tw, eMS_G, eMS_F, eMS_Ft, eMS_Fb,
    eMS_S, eMS_D, eMS_Dc, eMS_Vw, eMS_Bc, eMS_Theta, eMS_Ca, eMS_Cb, eMS_Cx, eMS_Cy,
    eMS_delta, eMS_C, eMS_Bb, eMS_Bbb, eMS_eX, eMS_eY, eMS_Et, eMS_nut, eMS_rhot, eMS_Gt,
    eMS_Ew, eMS_nuw, eMS_rhow, eMS_Gw, eMS_Eb, eMS_nub, eMS_rhob, eMS_Gb, eMS_Ev, eMS_Gv,
    eMS_nuv, eMS_rhov, eMS_rho, eMS_mAc, eMS_mA, eMS_E1c, eMS_E2c, eMS_E3c, eMS_G12c,
    eMS_G31c, eMS_G23c, eMS_nu12c, eMS_nu31c, eMS_nu23c, eMS_DQx, eMS_DQxs, eMS_DQxf,
    eMS_DQy, eMS_DQys, eMS_DQyf, eMS_ksc, eMS_rhoc, eMS_LamAng,
    eMS_DOUBLE_COUNT
};
enum MetalSandwichInt : int {
    eMS_CoreType, eMS_Flags, eMS_PlateLT, eMS_constResT, eMS_varResT,
    eMS_INT_COUNT
};
enum MetalSandwichString : int {
    eMS_PLY_NAME_TOP, eMS_PLY_NAME_WEB, eMS_PLY_NAME_BOT, eMS_PLY_NAME_FILL,
    eMS_PLY_NAME_MCORE, eMS_LAM_NAME,
    eMS_STRING_COUNT
};
enum MetalSandwichHandle : int {
    eMS_HPLY_TOP, eMS_HPLY_BOT, eMS_HPLY_MCORE, eMS_HPLY_WEB, eMS_HPLY_FILL,
    eMS_HLAY_TOP, eMS_HLAY_CORE, eMS_HLAY_BOT, eMS_HLAM, eMS_HLOAD, eMS_HPLATE,
    eMS_HPLATELD,
    eMS_HANDLE_COUNT
};
enum MetalSandwichTable : int {
    eMS_COORD_Z,
    eMS_HSTRENGTH_TOP, eMS_HSTRENGTH_WEB, eMS_HSTRENGTH_BOT, eMS_HSTRENGTH_FILL,
    eMS_HSTRESS_TOP_C, eMS_HSTRESS_TOP_V, eMS_HSTRESS_WEB_C, eMS_HSTRESS_WEB_V,
    eMS_HSTRESS_BOT_C, eMS_HSTRESS_BOT_V, eMS_HSTRESS_CORE_C, eMS_HSTRESS_CORE_V,
    eMS_HSTRESS_FILL_C, eMS_HSTRESS_FILL_V,
    eMS_HSTRAIN_LAM_C, eMS_HSTRAIN_LAM_V,
    eMS_PLOADLX, eMS_PLOADLY, eMS_PLOADDP, eMS_PLOADPZ,
    eMS_EMPTY_SLOT,
    eMS_TABLE_COUNT
};

// The empty data space: kind -1, every count 0, every pointer null.
GdsDataSpace GdsEmptyDataSpace();

// A new data space of the given kind with zeroed arrays of the given sizes (a
// count below 1 gives no array), no tables and no descriptor tables. Returns
// the empty data space when kind is negative or an allocation fails (nothing
// is then left allocated).
GdsDataSpace GdsInitDataSpace(int kind, int doubleCount, int intCount, int stringCount,
                              int handleCount);

// A new heap record holding the metal sandwich context (kind 16): 63 doubles,
// 5 ints, 6 texts and 12 handles, all zero, their descriptor tables, and 22
// tables of doubles (the last an empty slot). Null when the memory cannot be
// had. Free it with GdsFreeDataSpace and then delete.
GdsDataSpace* GdsCreateDataSpace();

// Frees everything the data space owns: its arrays, every text, every table's
// data where the table owns it (the texts of a text table and the matrices of a
// matrix table included) and the table records; then resets *ds to the empty
// data space. The record itself stays with the caller. Null does nothing.
void GdsFreeDataSpace(GdsDataSpace* ds);

// Element index of double table `table`. An index outside the table, a table
// number outside the data space or a table that does not hold doubles prints
// "GDS: Index out of bounds" or "GDS: Table type error" on the standard output
// and answers GDS_BAD_ACCESS.
double GdsGetDouble(int table, int index, const GdsDataSpace* ds);

// Sets element index of double table `table` to value. The bad accesses of
// GdsGetDouble print the same messages and change nothing.
void GdsSetDouble(int table, int index, GdsDataSpace* ds, double value);

// Splits an int row list (values >= 0 grouped into rows separated by one or
// more -1, the list ended by -99) into rows: a new null-ended array of pointers
// to the first element of each row, freed by the caller with FreeBlock (the
// rows are not copied). An empty row appears only when the list starts with -1.
// Null for a null list or when the memory cannot be had.
int** SplitIntListRows(int* list);

// A zeroed rows x columns array of doubles in one block: the row-pointer table
// followed by the rows. Freed with one FreeBlock. Null when rows or columns is
// below 1 or the memory cannot be had.
double** AllocRowArray(int columns, int rows);
// The same with ints.
int** AllocIntRowArray(int columns, int rows);

// Frees the non-null texts of an array of count texts (not the array itself)
// and sets them to null.
void FreeStringArray(char** strings, int count);

// Releases a heap block obtained from this family (null does nothing).
void FreeBlock(void* block);

// The integral of f(x, y, context) over [x0, x1] x [y0, y1] by an n-point
// Gauss–Legendre rule in each direction (exact for polynomials of degree up to
// 2n - 1 in each variable). n must lie between 1 and 6; any other n gives 0.
using GaussIntegrand = double (*)(double x, double y, void* context);
double GaussLegendre2D(GaussIntegrand f, void* context, int n, double x0, double x1,
                       double y0, double y1);


// ---- dense matrices (matrix.cpp) ----

#include <atomic>
#include <complex>
#include <cstddef>

// The counted heap blocks of the matrix library and the FE solver. Every block
// obtained through AllocCountedBlock adds 1 to MatrixLiveBlocks and every
// FreeCountedBlock subtracts 1; the count is informational (nothing depends on
// it) and may be updated from any thread.
extern std::atomic<int32_t> MatrixLiveBlocks;

// The allocator behind AllocCountedBlock: std::malloc, unless a test installs one
// that fails on purpose.
extern void* (*CountedBlockAllocator)(std::size_t bytes);

// Returns a new uninitialised block of `bytes` bytes (at least one) and counts
// it; returns null, counting nothing, when the allocator fails.
void* AllocCountedBlock(std::size_t bytes);

// Releases a block of AllocCountedBlock and uncounts it; nothing for null.
void FreeCountedBlock(void* block);

// DenseMatrix flag bits.
enum DenseMatrixFlag : int32_t {
    DM_OWNS_STORAGE = 1,   // FreeDenseMatrix releases the storage and the record
    DM_ELEMENT_BLOCK = 64, // the elements are one counted block at `data`; the row table is a block of its own
};

// A dense matrix of doubles held as a row table: element (i, j) is row[i][j],
// both counted from 0. Every constructor here makes a heap record with
// DM_OWNS_STORAGE whose rows are separate counted blocks, except
// CompactDenseMatrix, whose row table heads one block that holds every element,
// with `data` pointing at element (0, 0). A caller may wrap storage it keeps in a
// record of its own with DM_OWNS_STORAGE clear; FreeDenseMatrix leaves such a
// matrix alone. The whole-matrix operations skip rows whose pointer is null.
struct DenseMatrix {
    int32_t rows;  // at least 1 for matrices made here
    int32_t cols;  // at least 1 for matrices made here
    int32_t flags; // DenseMatrixFlag bits
    double** row;  // `rows` pointers, each to `cols` doubles
    double* data;  // element (0, 0) of a compacted or DM_ELEMENT_BLOCK matrix; null otherwise
};

// A dense matrix of complex numbers (real part, then imaginary part): element
// (i, j) is row[i][j]. Constructors set the flags to 0; FreeComplexDenseMatrix
// always releases the storage.
struct ComplexDenseMatrix {
    int32_t rows;
    int32_t cols;
    int32_t flags;
    std::complex<double>** row;
};

// Constructors and release. A constructor that fails (a size below 1, a null
// input or one without a row table, no memory) returns null and keeps nothing it
// obtained; its result belongs to the caller.

// Returns a new rows x cols matrix with uninitialised elements and flags
// DM_OWNS_STORAGE; null when rows < 1 or cols < 1 or memory runs out.
DenseMatrix* NewDenseMatrix(int rows, int cols);

// Releases a matrix made by this library (or any record with DM_OWNS_STORAGE):
// its rows, or its one element block, its row table and the record. Nothing for
// null, for a matrix without DM_OWNS_STORAGE or without a row table.
void FreeDenseMatrix(DenseMatrix* m);

// Returns a new n x n identity matrix; null as NewDenseMatrix.
DenseMatrix* NewIdentityDenseMatrix(int n);

// Returns a new matrix of the size of m holding a copy of its elements (a null
// row of m gives a zero row).
DenseMatrix* CloneDenseMatrix(const DenseMatrix* m);

// Returns a new m.cols x m.rows matrix with element (j, i) = m(i, j).
DenseMatrix* TransposeDenseMatrix(const DenseMatrix* m);

// Returns the new A.rows x B.cols product A B; null when A.cols differs from
// B.rows.
DenseMatrix* MultiplyDenseMatrices(const DenseMatrix* A, const DenseMatrix* B);

// Returns a new inverse of the square matrix A by Gaussian elimination without
// row exchanges. A is overwritten (the identity on success, partly eliminated on
// failure) and stays the caller's. Returns null, with nothing allocated, when A
// is not square, a pivot is exactly zero (A singular, or in need of a row
// exchange) or the inverse would hold a number that is not finite.
DenseMatrix* InvertDenseMatrix(DenseMatrix* A);

// Returns a new matrix of the size of m whose row table and elements lie in one
// zero-filled block (the row table first, then row after row), with `data` at
// element (0, 0) and the elements of m copied; m is then released with
// FreeDenseMatrix. On failure returns null and leaves m as it was.
DenseMatrix* CompactDenseMatrix(DenseMatrix* m);

// Returns a new complex rows x cols matrix with uninitialised elements and flags
// 0; null when rows < 1 or cols < 1 or memory runs out.
ComplexDenseMatrix* NewComplexDenseMatrix(int rows, int cols);

// Returns a new n x n complex identity matrix (1 + 0i on the diagonal, 0 elsewhere).
ComplexDenseMatrix* NewIdentityComplexDenseMatrix(int n);

// Releases every non-null row, the row table and the record; nothing for null or
// a matrix without a row table.
void FreeComplexDenseMatrix(ComplexDenseMatrix* m);

// Returns a new table of `rows` pointers, each to `cols` int32 set to 0 (a row of
// no elements for cols < 1); for rows < 1 a table without rows. Null when memory
// runs out. Release it with FreeIntRows.
int32_t** AllocZeroIntRows(int rows, int cols);

// Releases a table of AllocZeroIntRows with its `rows` rows; nothing for null.
void FreeIntRows(int32_t** table, int rows);

// Returns a counted heap copy of the text, released with FreeCountedBlock; null
// for a null text or when memory runs out.
char* DuplicateCountedString(const char* text);

// Releases the FE solver's work storage (FesScratchMatrices, fes/fes.h): its two
// matrices and its equation buffer; sets the three references to null.
void FreeFesScratchMatrices();

// Whole-matrix operations on existing matrices. Each does nothing when a matrix
// is null, has no row table or fails the size condition given; rows whose
// pointer is null are skipped.

// Sets every element to 0; returns m.
DenseMatrix* ZeroDenseMatrix(DenseMatrix* m);

// Sets every element to complex zero.
void ZeroComplexDenseMatrix(ComplexDenseMatrix* m);

// Multiplies every element by x.
void ScaleDenseMatrix(DenseMatrix* m, double x);

// dst(i, j) = src(i, j) for i < src.rows, j < src.cols, when src fits in dst; the
// rest of dst keeps its values.
void CopyDenseMatrix(const DenseMatrix* src, DenseMatrix* dst);

// dst(i, j) += src(i, j) over src, when src fits in dst.
void AddDenseMatrix(const DenseMatrix* src, DenseMatrix* dst);

// dst(i, j) += x * src(i, j) over src, when src fits in dst.
void AddScaledDenseMatrix(const DenseMatrix* src, double x, DenseMatrix* dst);

// dst(rowOffset + i, colOffset + j) = src(i, j), when src fits in dst at the
// (non-negative) offsets.
void CopyDenseMatrixBlock(const DenseMatrix* src, DenseMatrix* dst, int rowOffset, int colOffset);

// dst(i, j) = src(i + 1, colOffset + j) for i < dst.rows, j < dst.cols (row 0 of
// src is skipped), when src holds every element read.
void ExtractDenseMatrixBlock(const DenseMatrix* src, DenseMatrix* dst, int colOffset);

// dst(j, i) = src(i, j), when dst.cols equals src.rows and dst has at least
// src.cols rows.
void TransposeDenseMatrixInto(const DenseMatrix* src, DenseMatrix* dst);

// dst(i, j) = src(i, j) * dst(i, j), when both have the same size.
void MultiplyDenseMatrixElementwise(DenseMatrix* dst, const DenseMatrix* src);

// Copies the upper triangle of a square matrix onto the lower one: m(j, i) =
// m(i, j) for j > i.
void SymmetrizeDenseMatrixFromUpper(DenseMatrix* m);

// The largest (smallest) element, scanning from (0, 0) row by row; DBL_MAX (the
// undefined value) for a matrix without elements.
double MaxDenseMatrixElement(const DenseMatrix* m);
double MinDenseMatrixElement(const DenseMatrix* m);

// Sets to 0 every element whose magnitude is below 1e-12 times the larger
// magnitude of the largest and the smallest element.
void ClearSmallDenseMatrixElements(DenseMatrix* m);

// Returns 1 when every element lies in [v - |v| t, v + |v| t] (in [-t, t] when
// |v| t is 0), bounds included, else 0; 1 for a null matrix or one without a row
// table.
int DenseMatrixElementsWithin(const DenseMatrix* m, double v, double t);

// Writes the n x n element matrix E (n = E.rows) into the global matrix G:
// G(index[i], index[j]) = E(i, j) for every i, j whose index entries are both
// inside G; negative entries mark terms that have no place. A write, not a sum.
void ScatterDenseMatrixByIndex(const DenseMatrix* E, DenseMatrix* G, const int32_t* index);

// Writes the n x 1 vector V (n = V.rows) into column 0 of G: G(index[i], 0) =
// V(i, 0) for every i whose index entry is inside G.
void ScatterDenseVectorByIndex(const DenseMatrix* V, DenseMatrix* G, const int32_t* index);

// Kernels on row tables and explicit counts (rows whose pointer is null are
// skipped; a null row of B counts as zeros).

// R(i, j) = sum over k < n of A(i, k) B(k, j) for i < m, j < p; each R(i, j)
// starts from 0 and takes the terms in order of k. R shares no row with A or B.
void MultiplyDenseMatrixRows(int m, double* const* R, const double* const* A,
                             const double* const* B, int p, int n);

// R(i, j) += sum over k < n of A(i, k) B(k, j) for i < m, j < p, in complex
// arithmetic; R is not cleared first.
void MultiplyComplexDenseMatrixRows(int m, std::complex<double>* const* R,
                                    const std::complex<double>* const* A,
                                    const std::complex<double>* const* B, int p, int n);

// y(k) += a x(k) for k < n; nothing when a row is null.
void ComplexRowAxpy(std::complex<double> a, const std::complex<double>* x, int n,
                    std::complex<double>* y);

// Returns the determinant d = a11 a00 - a10 a01 of the 2 x 2 matrix given by its
// row table and, when d > 0, replaces the matrix by its inverse; for d <= 0 the
// matrix is unchanged.
double InvertPositive2x2(double* const* a);

// Gaussian elimination without row exchanges of the n x n matrix A, with the
// same row operations on the n x r right-hand sides B (B may be null). Returns 1
// when A is upper triangular with a non-zero diagonal; returns 0 when A is not
// square, B has fewer than n rows, or a pivot (the last one included) is exactly
// zero, in which case A and B keep the state reached.
int ForwardEliminateDenseMatrix(DenseMatrix* A, DenseMatrix* B);

// Completes the solution after ForwardEliminateDenseMatrix: A becomes the
// identity and B becomes A^-1 B. Returns 1 on success; returns 0 with nothing
// changed when A is not square, B has fewer than n rows or a diagonal element of
// A is zero, and 0 when the solution holds a number that is not finite.
int BackSubstituteDenseMatrix(DenseMatrix* A, DenseMatrix* B);

// The same pair in complex arithmetic; B may be null for the forward phase and
// is required for the back phase. Results as for the real pair (a pivot is zero
// when both its parts are exactly 0).
int ForwardEliminateComplexDenseMatrix(ComplexDenseMatrix* A, ComplexDenseMatrix* B);
int BackSubstituteComplexDenseMatrix(ComplexDenseMatrix* A, ComplexDenseMatrix* B);

// Solves K X = F for a symmetric band matrix K of n = K.rows equations held in
// b = K.cols band columns (K(i, d) is the term (i, i + d), the diagonal in column
// 0) and the r = F.cols right-hand sides of F, by an LDL^T factorisation in place
// without pivoting. Returns 1 with F holding the solution and K its factors.
// Returns 0 when K or F is null, lacks a row table or a row, or F has fewer than
// n rows; when a pivot is exactly zero; when FesRunStatus (fes/fes.h) is
// non-zero; and when the user cancels the analysis run. The cancel flag of
// AnalysisRunState is read once per row of the factorisation and of the back
// substitution (never in a pure batch run); a cancel sets FesRunStatus to
// FES_STATUS_STOPPED_BY_USER and FesUserStopped to 1 and reports
// " FES: Analysis stopped by user\n" through ShowAnalysisProgress.
int SolveBandedDenseMatrix(DenseMatrix* K, DenseMatrix* F);

// The first phase of SolveBandedDenseMatrix on row tables: factorises K (n rows,
// b band columns) and, unless F is null, runs the forward substitution on its r
// columns. Returns 1 on success, 0 as SolveBandedDenseMatrix.
int FactorBandedDenseMatrix(double* const* K, double* const* F, int n, int b, int r);

// The second phase: the back substitution on F with the factors of K. Returns 1
// on success, 0 on a non-zero FesRunStatus or a cancel.
int BackSubstituteBandedDenseMatrix(double* const* K, double* const* F, int n, int b, int r);

// The `wanted` lowest eigenvalues of the symmetric-definite band problem
// K x = lambda M x (K and M in the band form of SolveBandedDenseMatrix, same
// shape, M positive definite, K positive semi-definite), without reducing the
// whole band. Fills lambda ascending (min(wanted, n) values) and, unless vectors
// is null, their M-orthonormal eigenvectors one after another (n values each).
// Returns the number of values; -1 with both emptied when the arguments do not
// fit, memory runs out, the run must stop (FesRunStatus, a cancel: as
// SolveBandedDenseMatrix) or the solver cannot vouch that no eigenvalue below
// the last one returned was missed. K and M are not changed.
int LowestBandEigenvalues(const DenseMatrix* K, const DenseMatrix* M, int wanted, std::vector<double>& lambda,
                          std::vector<double>* vectors = nullptr);

// ---------------------------------------------------------------------------
// Filter configurations and FE unit conversions of the exchange formats
// ---------------------------------------------------------------------------

// ---- filter configurations (filterconfig.cpp) ----
//
// A filter configuration item (IT_FILTERCONF) selects variables
// (VRFC_filterVars), object types (VRFC_filterObjects) and criteria: element i
// of VRFC_itemType, VRFC_variable and VRFC_critVal says that an object of the
// type matches when the variable equals the text. One configuration at a time
// is applied for the whole process (ApplyFilterConfig).

// 1 when the item's type is a selected object type and the item matches its
// type's criteria, else 0 (also for null).
int ItemPassesFilter(Handle item);

// 1 when the item's type has no criteria or one of them holds (criteria are
// alternatives): a double criterion when the text read with atof equals the
// value exactly, an int one when atoi of the text equals it, a text one when
// the texts are equal; other kinds never hold. 0 otherwise and for null.
int ItemMatchesFilterCriteria(Handle item);

// 1 when the variable is among the applied selected variables, else 0.
int IsFilterVar(int var);

// Append to the configuration (nothing for a null item or another type):
// AddDefaultFilterVars the type's default filterable variables and its object
// types (IT_PLY adds IT_PLYENVIRON too, IT_STRESS IT_STRESSSET), then its
// extension variables; AddAllFilterVars every built-in variable of the type
// written to case files in number order, the type, then its extension
// variables; AddExtFilterVars the type's extension variables written to case
// files, in definition order.
void AddDefaultFilterVars(Handle filterConfig, int type);
void AddAllFilterVars(Handle filterConfig, int type);
void AddExtFilterVars(Handle filterConfig, int type);

// Creates a filter configuration under the current case with the default
// lists of every exchanged object type, applies it and returns it (null when
// it cannot be created).
Handle CreateDefaultFilterConfig();

// ---- FE unit system conversions (feunits.cpp) ----
//
// FE models, FE result files and XML exchange files carry their numbers in
// the unit system that the FE scale variables of the options item describe
// (VRG_fescale_force, _length, _mass, _modulus, _Tscale, _Toffset,
// _heatPower). Direction 1 converts from that system into the internal
// units, any other direction back.

// Computes the FE unit factors from the current options item: force, length,
// modulus and temperature scale are the inverses of their variables, mass,
// heat power and the temperature offset the values themselves; a value at or
// above RF_CRIT (or no options item) counts as 1, for the offset as 0. Every
// user calls it before its conversions; until then the factors are 0.
void SetupFEUnitScales();

// Converts a value of a variable (ConvertVarFEValue) or of a quantity code 0
// to 80 (ConvertQuantityValue, direction 1) through the FE conversion of the
// quantity: most multiply by their factor in direction 1 and divide in any
// other; a temperature is (x + offset) * scale one way and x / scale - offset
// the other; a code without conversion, or a negative one, passes the value
// unchanged.
double ConvertVarFEValue(int var, int direction, double value);
double ConvertQuantityValue(int quantity, double value);

// Converts a value of a variable from the unit named `unitName` into the
// internal unit (direction 1) or back (any other direction): the first unit
// of a category of the variable's quantity whose label equals the name
// exactly, temperatures with the unit's offset. Without a unit name the FE
// conversion (ConvertVarFEValue) applies. A value beyond RF_CRIT in magnitude
// (DBL_INF, DBL_MAX) and a value with an unknown unit name pass unchanged;
// RF_CRIT itself is converted.
double ConvertVarValue(int direction, double value, int var, const char* unitName);

// Small helpers.

// Sorts count doubles ascending in place by exchanges: for each position i, every
// later element strictly smaller than the one now at i is swapped with it.
void SortDoublesAscending(double* values, int count);

// The qsort comparison of two doubles: -1 when *a < *b, 1 when *a > *b, 0 when
// they are equal. A NaN sorts after every number and equal to another NaN.
int CompareDoubles(const void* a, const void* b);

// Returns the 1-based position (1 to 31) of the lowest set bit among bits 0 to 30
// of the word; 0 when none of them is set.
int LowestSetBitIndex(uint32_t word);

// A node of a planar outline.
struct OutlineNode {
    double x;
    double y;
};

// A planar outline: `count` nodes in order; the last one joins the first.
struct Outline {
    int32_t count;
    const OutlineNode* nodes;
};

// Returns 1 when (x, y) lies inside the outline (PointInPolygon, fes/fes.h), else
// 0; 0 for an outline of fewer than 3 nodes.
int IsPointInsideOutline(double x, double y, const Outline* outline);

// Returns 1 when the foot of the perpendicular from (x, y) on the segment from
// `previous` to `node` lies on the segment and the distance is strictly below
// the tolerance, else 0.
int IsPointNearSegment(const OutlineNode* node, const OutlineNode* previous, double x, double y,
                       double tolerance);

// Returns 1 when (x, y) lies inside the outline, within the tolerance (bound
// included) of one of its nodes, or strictly within it of one of its segments
// (the closing one from the last node to the first included), else 0.
int IsPointNearPolyline(const Outline* outline, double x, double y, double tolerance);

// A number that changes whenever the places of variables in items or their
// getter and setter callbacks may have changed (store set up or freed, ply
// redirection installed, a variable added): a lookup of places kept together
// with the number it was made at is valid while the number stays. Inline:
// computations ask for it at every step.
namespace store_layout {
inline uint64_t generation = 0;
}
inline uint64_t StoreLayoutGeneration()
{
    return store_layout::generation;
}

// A count per item type that grows whenever an item of the type may have
// changed: a value, a table, a text or a time written through the accessors
// (a scalar only when its bits differ), a writable address handed out
// (GetItemVarPtr, GetItemVarAddress, GetVarAddress; the read-only addresses of
// GetItemVarPtrToRead and GetItemVarAddressToRead count nothing), an item
// created, linked, unlinked, moved, sorted or freed, and every case read, made
// or freed. Work kept from the items of some types, with the sum of their
// counts at the time it was made, is valid while that sum stays: the sum grows
// with any of them. Computation code that writes results straight into item
// memory (at a place it looked up itself) leaves the count alone: keep nothing
// keyed on the types such code writes. Inline: computations ask for it at
// every step.
namespace store_changes {
inline uint64_t epoch = 0;                       // grows with every case read, made or freed
inline uint64_t counts[ITEM_TYPE_COUNT + 1] = {}; // the last row counts types out of range
} // namespace store_changes
inline uint64_t StoreChangeCount(int type)
{
    const unsigned row = static_cast<unsigned>(type) < static_cast<unsigned>(ITEM_TYPE_COUNT)
                             ? static_cast<unsigned>(type)
                             : static_cast<unsigned>(ITEM_TYPE_COUNT);
    return store_changes::epoch + store_changes::counts[row];
}
inline uint64_t StoreChangeCount(std::initializer_list<int> types)
{
    uint64_t sum = 0;
    for (int type : types)
        sum += StoreChangeCount(type);
    return sum;
}
// Records `times` changes of items of the type, or of every type.
inline void NoteItemTypeChanges(int type, uint64_t times)
{
    const unsigned row = static_cast<unsigned>(type) < static_cast<unsigned>(ITEM_TYPE_COUNT)
                             ? static_cast<unsigned>(type)
                             : static_cast<unsigned>(ITEM_TYPE_COUNT);
    store_changes::counts[row] += times;
}
// Records a change of an item of the type, or of every type.
inline void NoteItemTypeChanged(int type)
{
    NoteItemTypeChanges(type, 1);
}
inline void NoteItemChanged(const Item* item)
{
    if (item != nullptr)
        NoteItemTypeChanged(item->type);
}
inline void NoteAllItemsChanged()
{
    ++store_changes::epoch;
}

// A chain of load edits (MarkItemChanged of a load part or of its loading)
// that work kept across such edits follows. Armed with up to eight item types and an item
// it watches, it holds the sum of the epoch and the types' change counts and
// the change count of load parts as the last edit that found the sum as the
// chain held it left them (at arming, as they were then), and the number of
// those edits whose load part lies under the watched item. Any other change
// of those types leaves the chain's sum behind for good, as the counts only
// grow. Disarmed it costs MarkItemChanged one test.
struct LoadEditChain {
    static constexpr int MaxTypes = 8;
    const void* owner = nullptr; // who armed it; null when disarmed
    const Item* watched = nullptr;
    int types[MaxTypes] = {};    // unused rows repeat the first type
    uint64_t sum = 0;
    uint64_t loadParts = 0;
    uint64_t edits = 0; // the chain's edits of load parts under the watched item

    uint64_t Sum() const
    {
        uint64_t total = store_changes::epoch;
        for (int type : types)
            total += store_changes::counts[type];
        return total;
    }
    // Arms the chain for the owner with 1 to MaxTypes types of the table;
    // disarms it for any other list.
    void Arm(const void* by, const int* chained, int count, const Item* watch)
    {
        owner = nullptr;
        if (count < 1 || count > MaxTypes)
            return;
        for (int i = 0; i < MaxTypes; ++i) {
            const int type = chained[i < count ? i : 0];
            if (static_cast<unsigned>(type) >= static_cast<unsigned>(ITEM_TYPE_COUNT))
                return;
            types[i] = type;
        }
        owner = by;
        watched = watch;
        sum = Sum();
        loadParts = StoreChangeCount(IT_LOADPART);
        edits = 0;
    }
    // Arms the chain again as it is armed, at the counts now.
    void Rearm()
    {
        sum = Sum();
        loadParts = StoreChangeCount(IT_LOADPART);
        edits = 0;
    }
    // Whether the chain holds for whoever armed it.
    bool Held() const { return owner != nullptr && Holds(owner); }
    // Arms the chain again at the counts now, keeping the edits it counted:
    // for work done on the chain's behalf that moves the counts, such as
    // the making of a run's pending results, after Held() was true.
    void Carry()
    {
        const uint64_t counted = edits;
        Rearm();
        edits = counted;
    }
    void Disarm() { owner = nullptr; }
    // Whether the owner armed the chain and the counts are as it left them.
    bool Holds(const void* by) const
    {
        return owner == by && sum == Sum() && loadParts == StoreChangeCount(IT_LOADPART);
    }
};
namespace store_changes {
inline LoadEditChain loadEditChain;

// While it lives, work done on the chain's behalf (making a run's pending
// results, writing what no run reads): a chain that held when it was made
// is carried past that work's counts when it ends.
class CarriedLoadEditChain {
public:
    CarriedLoadEditChain() = default;
    CarriedLoadEditChain(const CarriedLoadEditChain&) = delete;
    CarriedLoadEditChain& operator=(const CarriedLoadEditChain&) = delete;
    ~CarriedLoadEditChain()
    {
        if (held_)
            loadEditChain.Carry();
    }

private:
    const bool held_ = loadEditChain.Held();
};
} // namespace store_changes
