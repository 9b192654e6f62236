// Internals of the item store shared by the files of source/store only.
//
// Item layout on 64-bit Linux (computed at start-up, never hard-coded):
//
//   | place                      | what                                        |
//   |----------------------------|---------------------------------------------|
//   | 0                          | Item header {next, child, parent, type}     |
//   | sizeof(Item)               | running place of the first variable         |
//   | running rounded up to the  | each variable of the type's variable list,  |
//   |   alignment of its kind    |   in ascending number, extension ones last  |
//   | running + size of the kind | next running place; the last one is the     |
//   |                            |   item size of the type                     |
//
//   | kind                  | size                | alignment            |
//   |-----------------------|---------------------|----------------------|
//   | double, time          | 8                   | 8                    |
//   | handle, text          | pointer             | pointer              |
//   | int                   | 4                   | 4                    |
//   | 3 x 3, 6 x 6 matrices | 72, 288             | alignof(double)      |
//   | tables (2,4,6,8,12)   | sizeof(Array)       | alignof(Array)       |
//   | data tables (15..18)  | sizeof(DataTable)   | alignof(DataTable)   |
//
// A matrix-element alias (numbers 1597 to 1884) takes no room: its place is the
// place of one element of the matrix whose name it extends by "_rc".
// Table elements: doubles 8 bytes, handles and texts pointer-sized, ints and
// longs 4 bytes. Data-table cells: doubles for kind 15, texts pointer-sized for
// kind 17, 4-byte ints for kinds 16 and 18.
#pragma once

#include "store/store.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// ---- the dictionary (dictionary.cpp) ----

// The rows of the built-in variables, indexed by number.
extern VarDef BuiltinVars[BUILTIN_VAR_COUNT];

// The extension rows: a handle Array whose elements are VarDef pointers; null
// until the first definition.
extern Array* ExtensionVars;

// Raised by InitStore only while extension variables may be defined.
extern bool DefiningExtensionVars;

// The row of an extension variable number without any report, or null.
VarDef* FindExtensionVarDef(int var);

// The row of a variable number without any report, or null. Inline: every
// accessor starts here.
inline VarDef* FindVarDef(int var)
{
    if (var >= 0 && var < BUILTIN_VAR_COUNT)
        return &BuiltinVars[var];
    return FindExtensionVarDef(var);
}

// The storage kind that the number ranges give a built-in variable (0 for the
// marker rows and for numbers outside the table).
constexpr int BuiltinStorageKind(int var)
{
    struct Range { int first, last, kind; };
    constexpr Range ranges[] = {
        {1, 30, SK_MAT3},         {33, 36, SK_MAT6},       {39, 1885, SK_DOUBLE},
        {1888, 1915, SK_HANDLE},  {1918, 2471, SK_INT},    {2476, 2859, SK_STRING},
        {2863, 3378, SK_DBL_TBL}, {3381, 3393, SK_HND_TBL}, {3396, 3476, SK_INT_TBL},
        {3479, 3479, SK_LONG_TBL}, {3482, 3554, SK_STR_TBL}, {3568, 3616, SK_TIME},
    };
    for (const Range& range : ranges)
        if (var >= range.first && var <= range.last)
            return range.kind;
    return SK_NONE;
}

// The numbers of the matrix-element aliases.
constexpr int FIRST_MATRIX_ALIAS = 1597;
constexpr int LAST_MATRIX_ALIAS = 1884;

// Defines an extension variable while DefiningExtensionVars is raised: a new row
// (name and keyword copied, no evaluator or callbacks, place -1) appended to the
// extension list and to the owner type's variable list. Returns its number, or
// -1 (nothing defined) outside the window, for an unknown type, a null name or
// a failed allocation. The checks on names and kinds belong to the caller.
int AddExtensionVarRow(int type, const char* name, const char* keyword, int kind,
                       int quantity, int keywordFlag);

// Defines the extension variables of the user's files; InitStore calls it with
// DefiningExtensionVars raised.
void ReadUserExtensionVariables();

// Defines the variables of one userextvar.txt (ReadUserExtensionVariables
// reads one per folder); a missing file is skipped, and a line of 1023
// characters or more ends the reading without more of it held in memory.
void ReadExtensionFile(const std::string& path);

// InitStore with another definer of the extension variables in place of
// ReadUserExtensionVariables (InitStore itself passes that one).
int InitStoreWith(void (*defineExtensionVariables)());

// ---- item layout (dictionary.cpp) ----

// Bytes and alignment of a value of a storage kind inside an item; 0 for a kind
// that has no storage.
int KindSize(int kind);
int KindAlignment(int kind);

// Places a value of the kind at the running place rounded up to its alignment,
// advances the running place past it and returns the place; -1 (nothing
// changed) for a kind without storage.
int NextPlace(int* runningPlace, int kind);

// Bytes of one cell of a data table of the kind (15 to 18); 0 otherwise.
size_t DataTableCellSize(int kind);

// ---- items (item.cpp) ----

// An Item::flags bit of the store's own, beside the public ones: raised on an
// item when a child of type IT_PLYENVIRON is linked under it, and never
// lowered (an item copy gets it from the children linked under the copy).
// The redirection of a ply's variables looks for environment sets only under
// a ply that has it.
constexpr uint32_t ITEM_HAD_PLY_ENVIRONMENT = 4u;

// Builds every type's template item and list of variables to free, once the
// places are known.
void BuildItemTemplates();

// Frees every template item and resets the types' layout fields.
void FreeItemTemplates();

// Address of a variable's value inside an item (item + place); no callbacks.
inline char* VarAddress(Handle item, const VarDef& def)
{
    return reinterpret_cast<char*>(item) + def.place;
}

// The text of a text variable of an item, read at its place, or null when the
// item is null or the variable is not a laid-out text of the item's type.
const char* ItemText(Handle item, int var);

// The shared text "-", which analyses write into many new items as the
// placeholder of an empty result. A text variable of an item may point at it
// instead of a block of its own; it is never written through and never
// freed, and any other text written to the variable replaces the pointer
// (copy on write). Its bytes are read-only.
inline constexpr char SharedItemTexts[2] = {'-', '\0'};

// True when the text is the shared text.
inline bool IsSharedItemText(const char* text)
{
    return text == SharedItemTexts;
}

// The shared text when the text equals it, else null. The cells of text
// variables hold char*; no one writes through the shared text.
inline char* SharedItemTextFor(const char* text)
{
    return text[0] == '-' && text[1] == '\0' ? const_cast<char*>(SharedItemTexts) : nullptr;
}

// A text variable's text for a holder that frees it with free(): the text
// itself, or a malloc copy of a shared text (null when the allocation fails).
char* OwnItemText(char* text);

// A text for a text variable of an item: the shared text when it equals it,
// else a malloc block holding a copy; null when the allocation fails. Short texts
// take a block that an item's text released before, when one is kept.
char* CopyItemText(const char* text);

// ReleaseItemText for a text that is neither null nor shared.
void ReleaseOwnItemText(char* text);

// Releases a text that a text variable of an item held (null and the shared
// text are passed over): a short one is kept for CopyItemText, a longer one
// freed.
inline void ReleaseItemText(char* text)
{
    if (text != nullptr && !IsSharedItemText(text))
        ReleaseOwnItemText(text);
}

// The part of ReplaceItemText that makes a block: stores a copy of the text
// (null for null) in the cell and releases the old text; nothing changes when
// no copy can be made.
void StoreItemTextCopy(char** cell, const char* text);

// Stores a copy of the text (null for null; the shared text for "-")
// in the cell of a text variable and releases the old text (CopyItemText,
// ReleaseItemText). A cell that already holds an equal text keeps it; nothing
// changes when no copy can be made.
inline void ReplaceItemText(char** cell, const char* text)
{
    char* old = *cell;
    if (text != nullptr) {
        if (char* shared = SharedItemTextFor(text)) {
            if (old != shared) {
                *cell = shared;
                ReleaseItemText(old);
            }
            return;
        }
        if (old != nullptr && old[0] == text[0] && std::strcmp(old, text) == 0)
            return;
    }
    StoreItemTextCopy(cell, text);
}

// Stores a copy of the text (or null) in a text variable of the item and frees
// the old one (ReplaceItemText); nothing happens for a null item or a variable
// that is not a laid-out text of the item's type.
void SetItemText(Handle item, int var, const char* text);

// Stores the seconds in a time variable of the item at its place; nothing for
// a null item or a variable that is not a laid-out time of the item's type.
void SetItemTime(Handle item, int var, int64_t seconds);

// ---- cases and current items (current.cpp) ----

// The current-item list of a case (its VRC_CurrentItemList header).
inline Array* CurrentItemList(Handle caseItem)
{
    return reinterpret_cast<Array*>(VarAddress(caseItem, BuiltinVars[VRC_CurrentItemList]));
}

// The element of a current-item list at a type number from 0 on, or null past
// its count. The list is a handle table by its layout, so its kind needs no
// check.
inline Handle CurrentListElement(const Array* list, int type)
{
    return type < list->count && list->data != nullptr ? static_cast<Handle const*>(list->data)[type] : nullptr;
}

// The current item of a type without any report: the current case for IT_CASE,
// else the element of its current-item list, or null. A parent type of 0 (none)
// yields null.
inline Handle CurrentItemOf(int type)
{
    if (type == IT_CASE)
        return CurrentCase;
    if (type < 0 || CurrentCase == nullptr)
        return nullptr;
    return CurrentListElement(CurrentItemList(CurrentCase), type);
}

// The current item of a type's parent type, or null when the type has none.
inline Handle CurrentParentOf(int type)
{
    if (type < 0 || type >= ITEM_TYPE_COUNT || ItemTypes[type].parentType <= 0)
        return nullptr;
    return CurrentItemOf(ItemTypes[type].parentType);
}

// Flattens the child-type lists into each type's list of descendant types,
// which ClearCurrentOfChildTypes clears; InitStore calls it once the child-type
// lists are built.
void BuildDescendantTypes();

// Every case that is allocated and not yet freed, listed or not. AllocItem
// and CopyItem register a case; FreeItem forgets it.
void RegisterCase(Handle caseItem);
void ForgetCase(Handle caseItem);

// Called for every handle that SetHandleArrayElem or a deletion from a handle
// table puts into an element of a table: when the table is the current-item
// list of a live case and the handle a live item whose type number is not the
// element's position, it raises the item's ITEM_CURRENT_ELSEWHERE.
void NoteCurrentListElement(const Array* table, int position, Handle handle);

// Every case allocated and not yet freed, listed or not, so that no case
// keeps a current item that has been freed (RegisterCase, ForgetCase).
extern std::vector<Handle> LiveCases;

// ForgetCurrentReferences for any item: the current case and every element
// of every live case's list are looked at as the item's flags require.
void ForgetCurrentReferencesEverywhere(Handle item);

// Clears every reference to the item as a current item: its entry in the
// current-item list of every live case and, for a case, the current case. An
// item without ITEM_CURRENT_ELSEWHERE can sit only in the element at its type
// number; any other item is searched for in every element. Inline for the
// items that FreeItem frees by the dozen: no case and no flag.
inline void ForgetCurrentReferences(Handle item)
{
    if (item == CurrentCase || (item->flags & ITEM_CURRENT_ELSEWHERE) != 0)
        return ForgetCurrentReferencesEverywhere(item);
    const unsigned type = static_cast<unsigned>(item->type);
    for (Handle caseItem : LiveCases) {
        const Array* list = CurrentItemList(caseItem);
        auto elements = static_cast<Handle*>(list->data);
        if (type < static_cast<unsigned>(list->count) && elements != nullptr && elements[type] == item)
            elements[type] = nullptr;
    }
}

// Frees every live case with its subtree and forgets the list of cases and the
// current case.
void FreeAllCases();

// What StoreLayoutGeneration returns; advanced by every change of variable
// places or callbacks.
inline uint64_t& LayoutGeneration = store_layout::generation;
