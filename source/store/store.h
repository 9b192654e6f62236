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

#include <optional>
#include <string>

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
// through AppMessage, every text read is discarded and the valid count is 0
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

// Creates an item where a user or an analysis expects it and makes it current.
// A case is appended to the list of cases and becomes the current case with
// VRC_Time set to now. Any other item is appended under the current item of its
// parent type (without one it stays unlinked, after "No current parent item
// (%s) for new %s" to the diagnostic hook), made current with SetCurrentItem,
// and its type's identity time variable, when there is one, is set to now on
// the current item of that variable's owner type. Returns the item, or null
// when it cannot be allocated.
Handle CreateStoreItem(int type);

// Sets the item's parent and appends it at the end of the parent's children.
// Returns 0, or -1 (nothing changed) for a null parent or item, or an item
// already among the children. The item must not be linked elsewhere.
int AppendChildItem(Handle parent, Handle item);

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

// Returns a deep copy of an item and its subtree (null for a null item or a
// failed allocation): texts, tables and data tables are copied, handles keep
// pointing where the source's do, except the current items of a copied case,
// which point to the copies (or null outside the copied subtree). Copying a
// plate alone also copies its stiffener cross-section (appended to the current
// case and renamed with MakeStiffenerName, the name stored in the plate copy's
// VRT_Stiffener).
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
// FE import named by its result name and time. A type outside the table is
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
// replaced ply first has LamUpdateAfterPlyChange run) and the old one is freed;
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

// provisional: walks the children of the type under the current item of its
// parent type directly; the finders of the object-identity family come later.
// Returns the first item of the type whose identity name equals the name
// exactly and whose identity time equals the seconds, or null.
Handle FindItemByNameAndTime(int type, const char* name, int64_t seconds);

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
// current item always. Nothing happens for a variable without evaluator.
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

// ---- cases and current items (current.cpp) ----

// The list of cases: cases chained through their next word, without parent.
extern Handle CaseList;
// The current case, possibly null and possibly not in the list of cases.
extern Handle CurrentCase;

// Returns the current item of the type: the current case for IT_CASE, else
// the element of the current case's VRC_CurrentItemList; null without a current
// case ("GetItemHandleTblVar: %s uninitialized") or for a short list ("Table %s
// index out of range (%d/%d): %d"), both to the diagnostic hook.
Handle GetCurrentItem(int type);

// Stores the item (or null) as the current item of the type with no other
// effect, growing the current case's list; for IT_CASE it sets the current case.
// Nothing happens without a current case or for a negative type.
void SetCurrentItemRaw(int type, Handle item);

// Makes the item current. A case becomes the current case and nothing else
// changes. Any other item becomes current when it is not already (a ply then
// makes IT_PLY the parent type of IT_STRESS) and, in both cases, the current
// items of its child types are cleared down the child-type lists. A null item
// does nothing.
void SetCurrentItem(Handle item);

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

