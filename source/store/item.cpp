// Items and item types: the item-type table, the template items, and the
// operations that create, link, copy, replace, move and delete items, with the
// data-table variables that items own.
#include "store/itemtext_internal.h"
#include "store/store_internal.h"

#include "casefile/casefile.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "laminate/laminate.h"
#include "panel/panel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <string>
#include <unordered_map>
#include <vector>


ItemType ItemTypes[ITEM_TYPE_COUNT + 1] = {
#define ITEM_TYPE(name, number, parent) {#name, nullptr, parent, 0, nullptr, nullptr, nullptr},
#include "store/itemtypes.def"
#undef ITEM_TYPE
    {nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr},
};

bool KeepPlateCrossSections = false;

namespace {

constexpr int TypeNumbers[] = {
#define ITEM_TYPE(name, number, parent) number,
#include "store/itemtypes.def"
#undef ITEM_TYPE
};

constexpr bool TypesInOrder()
{
    int index = 0;
    for (int number : TypeNumbers)
        if (number != index++)
            return false;
    return index == ITEM_TYPE_COUNT;
}
static_assert(TypesInOrder(), "itemtypes.def: rows out of number order");

// Counts the items that deletions removed as side effects of deleting another
// item, so that walks over a child list know when to start again.
int sideEffectDeletions = 0;

// A table from item addresses to values by open addressing (linear probing,
// deletion by backward shift), so that lookups and updates allocate nothing
// once it has grown to its number of entries. It answers like the standard
// maps: find gives the entry of an item (`first` the item, `second` its
// value) or end(); an erasure may move the entries after it. With
// keyRange, it also keeps the lowest and highest address among its entries
// since it was last empty, so that an item outside them is answered without
// a look at the slots (for a table of a few entries, most lookups miss).
template <typename Value, bool keyRange = false>
class ItemAddressMap {
public:
    struct Entry {
        const Item* first = nullptr;
        Value second{};
    };

    Entry* end() const { return nullptr; }

    Entry* find(const Item* item)
    {
        // An empty table (also one that has never grown) holds no entry:
        // no look at the slots.
        if (used_ == 0 || item == nullptr)
            return nullptr;
        if constexpr (keyRange) {
            const uintptr_t key = reinterpret_cast<uintptr_t>(item);
            if (key < lowest_ || key > highest_)
                return nullptr;
        }
        for (size_t i = Home(item);; i = (i + 1) & Mask()) {
            if (slots_[i].first == item)
                return &slots_[i];
            if (slots_[i].first == nullptr)
                return nullptr;
        }
    }

    // The value of the item (not null); a new entry holds Value{}.
    Value& operator[](const Item* item)
    {
        if (2 * (used_ + 1) > slots_.size()) [[unlikely]]
            Grow();
        size_t i = Home(item);
        while (slots_[i].first != nullptr && slots_[i].first != item)
            i = (i + 1) & Mask();
        if (slots_[i].first == nullptr) {
            slots_[i] = Entry{item, Value{}};
            ++used_;
            if constexpr (keyRange) {
                const uintptr_t key = reinterpret_cast<uintptr_t>(item);
                lowest_ = std::min(lowest_, key);
                highest_ = std::max(highest_, key);
            }
        }
        return slots_[i].second;
    }

    void erase(Entry* entry)
    {
        size_t hole = static_cast<size_t>(entry - slots_.data());
        // Moves back every later entry of the run that may not skip the hole.
        for (size_t i = (hole + 1) & Mask(); slots_[i].first != nullptr; i = (i + 1) & Mask()) {
            if (((i - Home(slots_[i].first)) & Mask()) >= ((i - hole) & Mask())) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = Entry{};
        if (--used_ == 0 && keyRange) {
            lowest_ = UINTPTR_MAX;
            highest_ = 0;
        }
    }

    void erase(const Item* item)
    {
        if (Entry* entry = find(item))
            erase(entry);
    }

private:
    size_t Mask() const { return slots_.size() - 1; }

    size_t Home(const Item* item) const
    {
        uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item) >> 4) * 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(key >> 32) & Mask();
    }

    // Out of line, so that an insertion into a table with room saves no
    // registers for it.
    [[gnu::noinline]] void Grow()
    {
        std::vector<Entry> old(slots_.empty() ? 1024 : 2 * slots_.size());
        old.swap(slots_);
        used_ = 0;
        for (const Entry& entry : old)
            if (entry.first != nullptr)
                (*this)[entry.first] = entry.second;
    }

    std::vector<Entry> slots_;
    size_t used_ = 0;
    // The range of the entries' addresses (keyRange only): empty while the
    // table is.
    uintptr_t lowest_ = UINTPTR_MAX;
    uintptr_t highest_ = 0;
};

// The producers of pending children, by parent type.
const PendingChildrenProducer* pendingProducers[ITEM_TYPE_COUNT] = {};

// Where the pending block of each item with pending children sits: the child
// it precedes, null when it is at the end. A block at the end may have no
// entry (an item whose children become pending gets none), so that marking
// and dropping the usual block, which stays at the end, add and remove none.
constinit ItemAddressMap<Handle, true> pendingBlockBefore;

// The item whose pending children are being created and the child they
// precede: what an append to that item links before.
struct Materializing {
    Handle parent = nullptr;
    Handle before = nullptr;
};
Materializing materializing;

// Keeps the place of the parent's pending block when the item is linked just
// before `before`: an item that lands right after the block becomes the
// child the block precedes.
void NotePendingBlockInsert(Handle parent, Handle item, Handle before)
{
    auto found = pendingBlockBefore.find(parent);
    if (found != pendingBlockBefore.end()) {
        if (found->second == before)
            found->second = item;
    } else if (before == nullptr) {
        pendingBlockBefore[parent] = item;
    }
}

// Keeps the place of the parent's pending block when the item leaves the
// parent's children.
void NotePendingBlockUnlink(Handle parent, Handle item)
{
    auto found = pendingBlockBefore.find(parent);
    if (found != pendingBlockBefore.end() && found->second == item)
        found->second = item->next;
}

bool IsValidType(int type)
{
    return type >= 0 && type < ITEM_TYPE_COUNT;
}

int64_t Now()
{
    return static_cast<int64_t>(time(nullptr));
}

// The row of a variable that the item's type owns and lays out, or null.
const VarDef* OwnedVar(Handle item, int var, int kind)
{
    const VarDef* def = FindVarDef(var);
    if (item == nullptr || def == nullptr || def->ownerType != item->type || def->place < 0)
        return nullptr;
    return kind == SK_NONE || def->kind == kind ? def : nullptr;
}

DataTable* DataTableOf(int var, Handle item)
{
    const VarDef* def = OwnedVar(item, var, SK_NONE);
    if (def == nullptr || DataTableCellSize(def->kind) == 0)
        return nullptr;
    return reinterpret_cast<DataTable*>(VarAddress(item, *def));
}

// The cells of a data table: they follow the row-pointer table.
char* DataTableCells(const DataTable* table)
{
    return static_cast<char*>(table->rows) + table->rowCount * sizeof(void*);
}

// One variable whose storage the items of a type own: the type's varsToFree
// row with the variable's place.
struct OwnedSlot {
    int var;
    int place;
};

// A run of tables laid out one after the other: the place of the first one's
// buffer pointer and the number of tables.
struct TableRun {
    int place;
    int count;
};

// The owned slots of one type, in varsToFree order within each storage class:
// texts, tables (Array) and data tables; and the places of the tables' buffer
// pointers, as runs of adjacent tables, which freeing reads at once to pass
// over tables without buffers.
struct TypeOwnedSlots {
    std::vector<OwnedSlot> texts;
    std::vector<OwnedSlot> tables;
    std::vector<OwnedSlot> dataTables;
    std::vector<TableRun> tableBufferRuns;
};

// The owned slots of every type; built with the templates, so that freeing and
// copying an item look up no dictionary row and test no storage kind.
struct OwnedSlotLists {
    TypeOwnedSlots types[ITEM_TYPE_COUNT];
};
constinit OwnedSlotLists ownedSlots;

// The tables whose buffer pointers a plan lists one by one; a type with more
// lists them as runs.
constexpr int FEW_TABLES = 4;
static_assert(FEW_TABLES == 4, "FreeOwnedStorage reads the four places at once");
constexpr int NO_TABLE_BUFFER = static_cast<int>(offsetof(Item, firstChild));

// What freeing an item of a type reads, in one record: its owned slots as
// arrays, and the size with which its block enters the item pool (0: it is
// freed, as a case is). The buffer pointers of a type with up to FEW_TABLES
// tables are read at tableBuffers, whose unused places are that of
// Item::firstChild, null in every item whose storage is freed (its children
// are gone by then); those of a type with more, by the runs. Built with the
// templates; empty (nothing owned, nothing pooled) without them.
struct FreePlan {
    const OwnedSlot* texts = nullptr;
    const TableRun* tableRuns = nullptr;
    int textCount = 0;
    int tableRunCount = 0;
    int tableBuffers[FEW_TABLES] = {NO_TABLE_BUFFER, NO_TABLE_BUFFER, NO_TABLE_BUFFER, NO_TABLE_BUFFER};
    bool dataTables = false;
    // Whether an item of the type owns nothing beside its up to FEW_TABLES
    // tables and its block enters the pool: FreeUsualItem's items.
    bool usual = false;
    uint32_t poolSize = 0;
};
FreePlan freePlans[ITEM_TYPE_COUNT];

// The plan of an item's type; an empty one for a type outside the table.
const FreePlan& FreePlanOf(Handle item)
{
    static const FreePlan none;
    return IsValidType(item->type) ? freePlans[item->type] : none;
}

// Per type, the identity time variable that CreateStoreItem stamps, or
// NO_IDENT_VAR when the type has none in the dictionary; built with the
// templates.
int creationTimeVars[ITEM_TYPE_COUNT];

// Per type, whether CreateStoreItem may serve it from the pool without more
// checks of the type: not a case, a ply or an environment set, and stamping
// no creation time. Built with the templates; all false without them.
bool pooledCreationTypes[ITEM_TYPE_COUNT];

template <typename T>
T& SlotValue(Handle item, const OwnedSlot& slot)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(item) + slot.place);
}

// The bits of the buffer pointers of a run of count tables whose first
// buffer pointer is at `first`: 0 when no table of the run holds a buffer.
// Sixteen at a time, then the rest without a loop.
[[gnu::always_inline]] inline uintptr_t RunBufferBits(const char* first, int count)
{
    constexpr int Batch = 16;
    auto word = [&first](int k) { return *reinterpret_cast<const uintptr_t*>(first + k * sizeof(Array)); };
    uintptr_t bits = 0;
    for (; count > Batch; count -= Batch, first += Batch * sizeof(Array)) {
#pragma GCC unroll 16
        for (int k = 0; k < Batch; ++k)
            bits |= word(k);
    }
    switch (count) {
    case 16: bits |= word(15); [[fallthrough]];
    case 15: bits |= word(14); [[fallthrough]];
    case 14: bits |= word(13); [[fallthrough]];
    case 13: bits |= word(12); [[fallthrough]];
    case 12: bits |= word(11); [[fallthrough]];
    case 11: bits |= word(10); [[fallthrough]];
    case 10: bits |= word(9); [[fallthrough]];
    case 9: bits |= word(8); [[fallthrough]];
    case 8: bits |= word(7); [[fallthrough]];
    case 7: bits |= word(6); [[fallthrough]];
    case 6: bits |= word(5); [[fallthrough]];
    case 5: bits |= word(4); [[fallthrough]];
    case 4: bits |= word(3); [[fallthrough]];
    case 3: bits |= word(2); [[fallthrough]];
    case 2: bits |= word(1); [[fallthrough]];
    case 1: bits |= word(0); [[fallthrough]];
    default: break;
    }
    return bits;
}

// Frees what the item's texts, tables and data tables hold. The item's block
// is released next, so the texts are not reset and a table that holds nothing
// is passed over.
[[gnu::always_inline]] inline void FreeOwnedStorage(Handle item, const FreePlan& plan)
{
    // The list of text slots is held at hand: keeping a text could otherwise be
    // taken to change it.
    const OwnedSlot* const texts = plan.texts;
    const OwnedSlot* const textsEnd = texts + plan.textCount;
    for (const OwnedSlot* slot = texts; slot != textsEnd; ++slot) {
        char* text = SlotValue<char*>(item, *slot);
        if (text != nullptr && !IsSharedItemText(text))
            KeepOrFreeText(text);
    }
    // The tables of most items hold no buffer: one look at every buffer
    // pointer tells.
    const char* bytes = reinterpret_cast<const char*>(item);
    auto at = [bytes](int place) { return *reinterpret_cast<const uintptr_t*>(bytes + place); };
    uintptr_t buffers = (at(plan.tableBuffers[0]) | at(plan.tableBuffers[1])) |
                        (at(plan.tableBuffers[2]) | at(plan.tableBuffers[3]));
    for (int r = 0; r < plan.tableRunCount; ++r) {
        const TableRun& run = plan.tableRuns[r];
        buffers |= RunBufferBits(bytes + run.place, run.count);
    }
    if (buffers == 0 && !plan.dataTables) [[likely]]
        return;
    const TypeOwnedSlots& slots = ownedSlots.types[item->type];
    if (buffers != 0) {
        for (const OwnedSlot& slot : slots.tables) {
            Array& table = SlotValue<Array>(item, slot);
            if (table.data != nullptr)
                ReleaseStringArray(&table);
        }
    }
    for (const OwnedSlot& slot : slots.dataTables)
        FreeDataTableVar(slot.var, item);
}

// Gives the table of the copy a buffer of its own holding the source's
// elements; a failed allocation leaves it empty without buffer.
void CopyTableBuffer(Array* table)
{
    size_t size = ArrayElementSize(table->kind);
    void* source = table->data;
    table->data = nullptr;
    if (source == nullptr || table->capacity <= 0) {
        table->capacity = table->count = 0;
        return;
    }
    table->data = malloc(table->capacity * size);
    if (table->data == nullptr) {
        table->capacity = table->count = 0;
        return;
    }
    memcpy(table->data, source, table->capacity * size);
    if (table->kind != SK_STR_TBL)
        return;
    char** texts = static_cast<char**>(table->data);
    for (int i = 0; i < table->capacity; ++i)
        texts[i] = i < table->count && texts[i] != nullptr ? strdup(texts[i]) : nullptr;
}

// After a byte copy of the source's block, gives the copy its own texts, tables
// and data tables.
void CopyOwnedStorage(Handle source, Handle copy)
{
    const TypeOwnedSlots& slots = ownedSlots.types[copy->type];
    for (const OwnedSlot& slot : slots.texts) {
        char*& text = SlotValue<char*>(copy, slot);
        text = text != nullptr ? CopyItemText(text) : nullptr;
    }
    for (const OwnedSlot& slot : slots.tables)
        CopyTableBuffer(&SlotValue<Array>(copy, slot));
    for (const OwnedSlot& slot : slots.dataTables) {
        DataTable& table = SlotValue<DataTable>(copy, slot);
        table = DataTable{nullptr, 0, 0, table.kind, 0};
        CopyDataTableVar(source, slot.var, copy);
    }
}

// Every item block sits after a head of its own that holds the serial of
// the item it serves: the serial the item got when it was allocated, 0 while
// the block waits in the item pool. Serials only grow, so an address that a
// new item reuses carries a new serial. The head keeps the item at the
// alignment of the block.
struct alignas(16) ItemBlockHead {
    uint64_t serial;
};

ItemBlockHead& HeadOf(const Item* item)
{
    return *reinterpret_cast<ItemBlockHead*>(reinterpret_cast<uintptr_t>(item) - sizeof(ItemBlockHead));
}

// A new block for an item of the size, after its head; null when the
// allocation fails.
Handle NewItemBlock(size_t size)
{
    char* block = static_cast<char*>(malloc(sizeof(ItemBlockHead) + size));
    return block != nullptr ? reinterpret_cast<Handle>(block + sizeof(ItemBlockHead)) : nullptr;
}

// Frees an item's block with its head.
void FreeItemBlock(Handle item)
{
    free(&HeadOf(item));
}

// The registry of item blocks: every block allocated for an item and not yet
// freed, the pooled ones included, so that the head of any address it holds
// may be read. Constant-initialised, so that it outlives every item freed at
// exit.
struct NoValue {};
constinit ItemAddressMap<NoValue> itemBlocks;

uint64_t LastItemSerial = 0;

// A block taken for a new item, and whether it was pooled (so registered).
struct TakenBlock {
    Handle item;
    bool pooled;
};

// Registers a block taken for a new item and gives the item its serial.
[[gnu::always_inline]] inline void RegisterTakenBlock(const TakenBlock& block)
{
    if (!block.pooled)
        itemBlocks[block.item];
    HeadOf(block.item).serial = ++LastItemSerial;
}

// Freed items kept for reuse by AllocItem and CopyItem, per type, up to
// ITEM_POOL_BYTES in all; FreeItemTemplates releases them when the layout
// ends. A pooled item's memory is poisoned for the address sanitizer, so a
// use of a freed item is caught while its block waits in the pool (once the
// block serves a new item, a stale handle reaches that item, as with any
// reused allocation). Only items allocated under the current
// layout (serial from firstLayoutSerial on) have the type's size and enter.
// Cases stay out: a new case is told from the case it replaces by its address.
constexpr size_t ITEM_POOL_BYTES = size_t{8} << 20;

// The pooled blocks of a type form a list linked through their `next`
// fields, most recently freed first.
struct ItemPool {
    Handle first[ITEM_TYPE_COUNT] = {};
    size_t bytes = 0;
    uint64_t firstLayoutSerial = 1;
};
constinit ItemPool itemPool;

// A block for a new item of the type: a pooled one, else a new allocation
// (null item when it fails).
[[gnu::always_inline]] inline TakenBlock TakeItemBlock(int type)
{
    size_t size = static_cast<size_t>(ItemTypes[type].itemSize);
    Handle item = itemPool.first[type];
    if (item == nullptr)
        return {NewItemBlock(size), false};
    ASAN_UNPOISON_MEMORY_REGION(item, size);
    itemPool.first[type] = item->next;
    itemPool.bytes -= size;
    return {item, true};
}

// Pools a freed item's block (its serial 0), or frees it and forgets it in
// the registry when the pool is full or the item is not of the current
// layout.
[[gnu::always_inline]] inline void ReleaseItemBlock(Handle item, const FreePlan& plan)
{
    ItemBlockHead& head = HeadOf(item);
    const int type = item->type;
    const size_t size = plan.poolSize;
    if (head.serial < itemPool.firstLayoutSerial || size == 0 || itemPool.bytes + size > ITEM_POOL_BYTES) {
        itemBlocks.erase(item);
        FreeItemBlock(item);
        return;
    }
    head.serial = 0;
    item->next = itemPool.first[type];
    itemPool.first[type] = item;
    itemPool.bytes += size;
    ASAN_POISON_MEMORY_REGION(item, size);
}

// Frees every pooled block; items allocated from now on belong to a new
// layout.
void ReleaseItemPool()
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        while (Handle item = itemPool.first[type]) {
            ASAN_UNPOISON_MEMORY_REGION(item, ItemTypes[type].itemSize);
            itemPool.first[type] = item->next;
            itemBlocks.erase(item);
            FreeItemBlock(item);
        }
    }
    itemPool.bytes = 0;
    itemPool.firstLayoutSerial = LastItemSerial + 1;
}

// A new item of the type holding a copy of the template, clean header.
[[gnu::always_inline]] inline Handle CloneTemplate(int type)
{
    const ItemType& itemType = ItemTypes[type];
    const TakenBlock block = TakeItemBlock(type);
    Handle item = block.item;
    if (item == nullptr)
        return nullptr;
    CopyItemBytes(item, itemType.templateItem, itemType.itemSize);
    *item = Item{nullptr, nullptr, nullptr, type, 0, nullptr, nullptr};
    RegisterTakenBlock(block);
    return item;
}

// True when the item is linked among the parent's children: its parent is the
// parent and it is the first child or its previous sibling leads to it (an
// item may carry a parent without being linked there yet).
bool IsLinkedChild(Handle parent, Handle item)
{
    return item->parent == parent &&
           (parent->firstChild == item || (item->previous != nullptr && item->previous->next == item));
}

// Links the item among the parent's children just before `before` (a child
// of the parent), or at the end when `before` is null.
[[gnu::always_inline]] inline void LinkBefore(Handle parent, Handle item, Handle before)
{
    if (before == nullptr && parent == materializing.parent)
        before = materializing.before;
    if ((parent->flags & ITEM_CHILDREN_PENDING) != 0)
        NotePendingBlockInsert(parent, item, before);
    if (item->type == IT_PLYENVIRON)
        parent->flags |= ITEM_HAD_PLY_ENVIRONMENT;
    NoteItemChanged(parent);
    NoteItemChanged(item);
    Handle after = before != nullptr ? before->previous : parent->lastChild;
    item->parent = parent;
    item->next = before;
    item->previous = after;
    (after != nullptr ? after->next : parent->firstChild) = item;
    (before != nullptr ? before->previous : parent->lastChild) = item;
}

// Copies one item and its subtree, recording each source and its copy.
// Returns null (nothing left allocated) when an item cannot be allocated.
Handle CopySubtree(Handle source, std::unordered_map<Handle, Handle>* copies)
{
    MaterializePendingChildren(source);
    if (!IsValidType(source->type) || ItemTypes[source->type].itemSize == 0) {
        StoreDiagnosticHook(nullptr, "Unknown item type %d", source->type);
        return nullptr;
    }
    const TakenBlock block = TakeItemBlock(source->type);
    Handle copy = block.item;
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, source, ItemTypes[source->type].itemSize);
    copy->next = copy->firstChild = copy->parent = copy->previous = copy->lastChild = nullptr;
    copy->flags = 0;
    RegisterTakenBlock(block);
    CopyOwnedStorage(source, copy);
    if (copy->type == IT_CASE)
        RegisterCase(copy);
    if (copies != nullptr)
        (*copies)[source] = copy;
    for (Handle child = FirstChild(source); child != nullptr; child = child->next) {
        Handle childCopy = CopySubtree(child, copies);
        if (childCopy == nullptr) {
            FreeItem(copy);
            return nullptr;
        }
        LinkBefore(copy, childCopy, nullptr);
    }
    return copy;
}

// The identity variable (a field of the identity row) of a type, or
// NO_IDENT_VAR when the type has none.
int IdentityVar(int type, int ObjectIdentity::*field)
{
    const ObjectIdentity* row = FindObjectIdentity(type);
    return row != nullptr ? row->*field : NO_IDENT_VAR;
}

// The identity name of an item.
const char* IdentityName(Handle item)
{
    return ItemText(item, IdentityVar(item->type, &ObjectIdentity::nameVar));
}

// The stiffener cross-section of a plate: the first IT_CROSSEC child of the
// current case whose identity name equals the plate's VRT_Stiffener.
Handle FindPlateStiffener(Handle plate)
{
    const char* stiffener = ItemText(plate, VRT_Stiffener);
    if (stiffener == nullptr || CurrentCase == nullptr)
        return nullptr;
    for (Handle child = FirstChild(CurrentCase); child != nullptr; child = child->next) {
        if (child->type != IT_CROSSEC)
            continue;
        const char* name = IdentityName(child);
        if (name != nullptr && strcmp(name, stiffener) == 0)
            return child;
    }
    return nullptr;
}

// True when a cross-section of the current case other than `except` is named
// `name`.
bool CrossSectionNameTaken(const std::string& name, Handle except)
{
    for (Handle child = FirstChild(CurrentCase); child != nullptr; child = child->next) {
        const char* childName = child != except && child->type == IT_CROSSEC ? IdentityName(child) : nullptr;
        if (childName != nullptr && name == childName)
            return true;
    }
    return false;
}

// A copied plate gets a copy of its stiffener cross-section of its own,
// appended to the current case and named after the source plate; a name that
// another cross-section of the case has already (the source plate's own
// stiffener, named the same way) takes the first free " (n)" from 2 on, so
// that deleting the copy never takes the source's stiffener along.
void CopyPlateStiffener(Handle sourcePlate, Handle plateCopy)
{
    Handle stiffener = FindPlateStiffener(sourcePlate);
    if (stiffener == nullptr)
        return;
    Handle stiffenerCopy = CopyItem(stiffener);
    if (stiffenerCopy == nullptr)
        return;
    AppendChildItem(CurrentCase, stiffenerCopy);
    char base[1024];
    MakeStiffenerName(sourcePlate, base, sizeof base);
    std::string name = base;
    for (int n = 2; CrossSectionNameTaken(name, stiffenerCopy); ++n)
        name = std::string(base) + " (" + std::to_string(n) + ")";
    SetItemText(stiffenerCopy, VRCS_Name, name.c_str());
    SetItemText(plateCopy, VRT_Stiffener, name.c_str());
}

// Points every current item of a copied case at the copy of that item, or at
// nothing when the item lies outside the copied subtree.
void RemapCurrentItems(Handle caseCopy, const std::unordered_map<Handle, Handle>& copies)
{
    Array* list = CurrentItemList(caseCopy);
    for (int i = 0; i < list->count; ++i) {
        Handle current = GetHandleArrayElem(list, i);
        if (current == nullptr)
            continue;
        auto found = copies.find(current);
        SetHandleArrayElem(i, list, found != copies.end() ? found->second : nullptr);
    }
}

// Takes a child that is linked among the parent's children out of them. A
// removed first child loses its next sibling, any other keeps it.
[[gnu::always_inline]] inline void UnlinkListedChild(Handle parent, Handle item)
{
    NoteItemChanged(parent);
    NoteItemChanged(item);
    Handle previous = item->previous;
    Handle next = item->next;
    (previous != nullptr ? previous->next : parent->firstChild) = next;
    (next != nullptr ? next->previous : parent->lastChild) = previous;
    if (previous == nullptr)
        item->next = nullptr;
    item->previous = nullptr;
    item->parent = nullptr;
}

// Takes the item out of the parent's children; false when it is not there. A
// removed first child loses its next sibling, any other keeps it.
bool Unlink(Handle parent, Handle item)
{
    if (parent == nullptr || !IsLinkedChild(parent, item))
        return false;
    if ((parent->flags & ITEM_CHILDREN_PENDING) != 0)
        NotePendingBlockUnlink(parent, item);
    UnlinkListedChild(parent, item);
    return true;
}

// Takes a case out of the list of cases; false when it is not listed.
bool UnlinkCase(Handle caseItem)
{
    for (Handle* link = &CaseList; *link != nullptr; link = &(*link)->next) {
        if (*link == caseItem) {
            *link = caseItem->next;
            caseItem->next = nullptr;
            return true;
        }
    }
    return false;
}

// True when the item is the ancestor (or the same) of the other item.
bool Encloses(Handle item, Handle other)
{
    for (; other != nullptr; other = other->parent)
        if (other == item)
            return true;
    return false;
}

void DeleteAsSideEffect(Handle item)
{
    if (item == nullptr)
        return;
    ++sideEffectDeletions;
    DeleteStoreItem(item);
}

// The FE import named by a result name and time of the item.
Handle FindResultImport(Handle item, int nameVar, int timeVar)
{
    const VarDef* time = OwnedVar(item, timeVar, SK_TIME);
    if (time == nullptr)
        return nullptr;
    return FindItemByNameAndTime(IT_FEIMPORT, ItemText(item, nameVar),
                                 *reinterpret_cast<const int64_t*>(VarAddress(item, *time)));
}

} // namespace

const char* ItemText(Handle item, int var)
{
    const VarDef* def = OwnedVar(item, var, SK_STRING);
    return def != nullptr ? *reinterpret_cast<char**>(VarAddress(item, *def)) : nullptr;
}

void SetItemText(Handle item, int var, const char* text)
{
    const VarDef* def = OwnedVar(item, var, SK_STRING);
    if (def == nullptr)
        return;
    NoteItemChanged(item);
    ReplaceItemText(reinterpret_cast<char**>(VarAddress(item, *def)), text);
}

void SetItemTime(Handle item, int var, int64_t seconds)
{
    const VarDef* def = OwnedVar(item, var, SK_TIME);
    if (def != nullptr)
        *reinterpret_cast<int64_t*>(VarAddress(item, *def)) = seconds;
}

void BuildItemTemplates()
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        int timeVar = IdentityVar(type, &ObjectIdentity::timeVar);
        creationTimeVars[type] = FindVarDef(timeVar) != nullptr ? timeVar : NO_IDENT_VAR;
        pooledCreationTypes[type] = type != IT_CASE && type != IT_PLY && type != IT_PLYENVIRON &&
                                    creationTimeVars[type] == NO_IDENT_VAR;
        ItemType& itemType = ItemTypes[type];
        if (itemType.itemSize == 0 || (itemType.templateItem = static_cast<Handle>(calloc(1, itemType.itemSize))) == nullptr)
            continue;
        Handle item = itemType.templateItem;
        item->type = type;
        for (int i = 0; GetIntArrayElem(itemType.varList, i) != -1; ++i) {
            int var = GetIntArrayElem(itemType.varList, i);
            const VarDef* def = OwnedVar(item, var, SK_NONE);
            if (def == nullptr)
                continue;
            char* address = VarAddress(item, *def);
            int values = def->kind == SK_DOUBLE ? 1 : def->kind == SK_MAT3 ? 9 : def->kind == SK_MAT6 ? 36 : 0;
            for (int k = 0; k < values; ++k)
                reinterpret_cast<double*>(address)[k] = DBL_MAX;
            std::vector<OwnedSlot>* slots = nullptr;
            if (def->kind == SK_STRING) {
                slots = &ownedSlots.types[type].texts;
            } else if (ArrayElementSize(def->kind) != 0) {
                reinterpret_cast<Array*>(address)->kind = def->kind;
                slots = &ownedSlots.types[type].tables;
            } else if (DataTableCellSize(def->kind) != 0) {
                reinterpret_cast<DataTable*>(address)->kind = def->kind;
                slots = &ownedSlots.types[type].dataTables;
            }
            if (slots != nullptr) {
                SetIntArrayElem(itemType.varsToFree->count, itemType.varsToFree, var);
                slots->push_back(OwnedSlot{var, def->place});
                if (slots == &ownedSlots.types[type].tables) {
                    std::vector<TableRun>& runs = ownedSlots.types[type].tableBufferRuns;
                    const int place = def->place + static_cast<int>(offsetof(Array, data));
                    if (!runs.empty() &&
                        runs.back().place + runs.back().count * static_cast<int>(sizeof(Array)) == place)
                        ++runs.back().count;
                    else
                        runs.push_back(TableRun{place, 1});
                }
            }
        }
    }
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        const TypeOwnedSlots& slots = ownedSlots.types[type];
        const bool laidOut = ItemTypes[type].templateItem != nullptr;
        FreePlan& plan = freePlans[type];
        plan = FreePlan{};
        plan.texts = slots.texts.data();
        plan.textCount = static_cast<int>(slots.texts.size());
        if (slots.tables.size() <= static_cast<size_t>(FEW_TABLES)) {
            for (size_t k = 0; k < slots.tables.size(); ++k)
                plan.tableBuffers[k] = slots.tables[k].place + static_cast<int>(offsetof(Array, data));
        } else {
            plan.tableRuns = slots.tableBufferRuns.data();
            plan.tableRunCount = static_cast<int>(slots.tableBufferRuns.size());
        }
        plan.dataTables = !slots.dataTables.empty();
        plan.poolSize = laidOut && type != IT_CASE ? static_cast<uint32_t>(ItemTypes[type].itemSize) : 0u;
        plan.usual = plan.poolSize != 0 && plan.textCount == 0 && plan.tableRunCount == 0 && !plan.dataTables;
    }
}

void FreeItemTemplates()
{
    ReleaseItemPool();
    ReleaseKeptTexts();
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
        ownedSlots.types[type] = TypeOwnedSlots{};
        freePlans[type] = FreePlan{};
        pooledCreationTypes[type] = false;
        free(ItemTypes[type].templateItem);
        ItemTypes[type].templateItem = nullptr;
        ItemTypes[type].itemSize = 0;
    }
}

namespace {

// A piece of CopyItemBytes: one register of the widest kind the copy's
// clone has (two of 16 bytes without AVX).
using CopyPiece = char __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void CopyPieceAt(char* to, const char* from, size_t at)
{
    CopyPiece piece;
    __builtin_memcpy(&piece, from + at, sizeof piece);
    __builtin_memcpy(to + at, &piece, sizeof piece);
}

} // namespace

// On x86-64 a clone for AVX, taken where the processor has it, and one for
// any other processor.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx", "default")]]
#endif
void* CopyItemBytes(void* to, const void* from, size_t bytes)
{
    constexpr size_t Piece = sizeof(CopyPiece);
    if (bytes < Piece)
        return memcpy(to, from, bytes);
    char* out = static_cast<char*>(to);
    const char* in = static_cast<const char*>(from);
    char* const end = out + bytes;
    // The last piece ends the bytes; the whole pieces before it (the last
    // of them may overlap it) are copied eight at a time while more than
    // 32 are left (an item of more than 1 kB), then the rest without a loop.
    CopyPiece last;
    __builtin_memcpy(&last, in + bytes - Piece, Piece);
    size_t pieces = (bytes - 1) / Piece;
    for (; pieces > 32; pieces -= 8, in += 8 * Piece, out += 8 * Piece) {
#pragma GCC unroll 8
        for (size_t k = 0; k < 8; ++k)
            CopyPieceAt(out, in, k * Piece);
    }
    switch (pieces) {
    case 32: CopyPieceAt(out, in, 31 * Piece); [[fallthrough]];
    case 31: CopyPieceAt(out, in, 30 * Piece); [[fallthrough]];
    case 30: CopyPieceAt(out, in, 29 * Piece); [[fallthrough]];
    case 29: CopyPieceAt(out, in, 28 * Piece); [[fallthrough]];
    case 28: CopyPieceAt(out, in, 27 * Piece); [[fallthrough]];
    case 27: CopyPieceAt(out, in, 26 * Piece); [[fallthrough]];
    case 26: CopyPieceAt(out, in, 25 * Piece); [[fallthrough]];
    case 25: CopyPieceAt(out, in, 24 * Piece); [[fallthrough]];
    case 24: CopyPieceAt(out, in, 23 * Piece); [[fallthrough]];
    case 23: CopyPieceAt(out, in, 22 * Piece); [[fallthrough]];
    case 22: CopyPieceAt(out, in, 21 * Piece); [[fallthrough]];
    case 21: CopyPieceAt(out, in, 20 * Piece); [[fallthrough]];
    case 20: CopyPieceAt(out, in, 19 * Piece); [[fallthrough]];
    case 19: CopyPieceAt(out, in, 18 * Piece); [[fallthrough]];
    case 18: CopyPieceAt(out, in, 17 * Piece); [[fallthrough]];
    case 17: CopyPieceAt(out, in, 16 * Piece); [[fallthrough]];
    case 16: CopyPieceAt(out, in, 15 * Piece); [[fallthrough]];
    case 15: CopyPieceAt(out, in, 14 * Piece); [[fallthrough]];
    case 14: CopyPieceAt(out, in, 13 * Piece); [[fallthrough]];
    case 13: CopyPieceAt(out, in, 12 * Piece); [[fallthrough]];
    case 12: CopyPieceAt(out, in, 11 * Piece); [[fallthrough]];
    case 11: CopyPieceAt(out, in, 10 * Piece); [[fallthrough]];
    case 10: CopyPieceAt(out, in, 9 * Piece); [[fallthrough]];
    case 9: CopyPieceAt(out, in, 8 * Piece); [[fallthrough]];
    case 8: CopyPieceAt(out, in, 7 * Piece); [[fallthrough]];
    case 7: CopyPieceAt(out, in, 6 * Piece); [[fallthrough]];
    case 6: CopyPieceAt(out, in, 5 * Piece); [[fallthrough]];
    case 5: CopyPieceAt(out, in, 4 * Piece); [[fallthrough]];
    case 4: CopyPieceAt(out, in, 3 * Piece); [[fallthrough]];
    case 3: CopyPieceAt(out, in, 2 * Piece); [[fallthrough]];
    case 2: CopyPieceAt(out, in, 1 * Piece); [[fallthrough]];
    case 1: CopyPieceAt(out, in, 0); [[fallthrough]];
    default: break;
    }
    __builtin_memcpy(end - Piece, &last, Piece);
    return to;
}

namespace {

// CopyItemBytesToEach for pieces whole pieces before the last: the
// template's pieces are read once and held while each item is written.
template <size_t Pieces>
[[gnu::always_inline]] inline void CopyPiecesToEach(const Handle* items, int count, size_t at, const char* from,
                                                    size_t bytes)
{
    constexpr size_t Piece = sizeof(CopyPiece);
    CopyPiece pieces[Pieces];
#pragma GCC unroll 16
    for (size_t k = 0; k < Pieces; ++k)
        __builtin_memcpy(&pieces[k], from + k * Piece, Piece);
    CopyPiece last;
    __builtin_memcpy(&last, from + bytes - Piece, Piece);
    for (int i = 0; i < count; ++i) {
        if (items[i] == nullptr)
            continue;
        char* const out = reinterpret_cast<char*>(items[i]) + at;
#pragma GCC unroll 16
        for (size_t k = 0; k < Pieces; ++k)
            __builtin_memcpy(out + k * Piece, &pieces[k], Piece);
        __builtin_memcpy(out + bytes - Piece, &last, Piece);
    }
}

} // namespace

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx", "default")]]
#endif
void CopyItemBytesToEach(const Handle* items, int count, size_t at, const void* from, size_t bytes)
{
    const char* const in = static_cast<const char*>(from);
    // Up to 15 pieces (480 bytes) held at once, as many as the registers
    // of AVX hold; each item on its own beyond.
    switch (bytes >= sizeof(CopyPiece) ? (bytes - 1) / sizeof(CopyPiece) : 0) {
    case 1: return CopyPiecesToEach<1>(items, count, at, in, bytes);
    case 2: return CopyPiecesToEach<2>(items, count, at, in, bytes);
    case 3: return CopyPiecesToEach<3>(items, count, at, in, bytes);
    case 4: return CopyPiecesToEach<4>(items, count, at, in, bytes);
    case 5: return CopyPiecesToEach<5>(items, count, at, in, bytes);
    case 6: return CopyPiecesToEach<6>(items, count, at, in, bytes);
    case 7: return CopyPiecesToEach<7>(items, count, at, in, bytes);
    case 8: return CopyPiecesToEach<8>(items, count, at, in, bytes);
    case 9: return CopyPiecesToEach<9>(items, count, at, in, bytes);
    case 10: return CopyPiecesToEach<10>(items, count, at, in, bytes);
    case 11: return CopyPiecesToEach<11>(items, count, at, in, bytes);
    case 12: return CopyPiecesToEach<12>(items, count, at, in, bytes);
    case 13: return CopyPiecesToEach<13>(items, count, at, in, bytes);
    case 14: return CopyPiecesToEach<14>(items, count, at, in, bytes);
    default:
        for (int i = 0; i < count; ++i)
            if (items[i] != nullptr)
                CopyItemBytes(reinterpret_cast<char*>(items[i]) + at, in, bytes);
    }
}

namespace {

// AllocItem for every item that AllocItem's pooled path leaves.
[[gnu::noinline]] Handle AllocOtherItem(int type)
{
    if (!IsValidType(type) || ItemTypes[type].itemSize == 0 || ItemTypes[type].templateItem == nullptr) {
        StoreDiagnosticHook(nullptr, "Unknown item type %d", type);
        return nullptr;
    }
    Handle item = CloneTemplate(type);
    if (item == nullptr || type != IT_CASE)
        return item;
    RegisterCase(item);
    Handle options = OptionsDefaultsItem != nullptr && OptionsDefaultsItem->type == IT_GENERAL
        ? CopyItem(OptionsDefaultsItem)
        : AllocItem(IT_GENERAL);
    if (options == nullptr) {
        FreeItem(item);
        return nullptr;
    }
    AppendChildItem(item, options);
    if (!SetHandleArrayElem(IT_GENERAL, CurrentItemList(item), options)) {
        FreeItem(item);
        return nullptr;
    }
    return item;
}

} // namespace

Handle AllocItem(int type)
{
    // The usual item, not a case, of a type with a pooled block (so a
    // template of the current layout): given its serial and a clean header
    // before the template's values are copied in after it.
    if (static_cast<unsigned>(type) < static_cast<unsigned>(ITEM_TYPE_COUNT) && type != IT_CASE) {
        if (Handle item = itemPool.first[type]) {
            const ItemType& itemType = ItemTypes[type];
            const size_t size = static_cast<size_t>(itemType.itemSize);
            ASAN_UNPOISON_MEMORY_REGION(item, size);
            HeadOf(item).serial = ++LastItemSerial;
            itemPool.first[type] = item->next;
            itemPool.bytes -= size;
            *item = Item{nullptr, nullptr, nullptr, type, 0, nullptr, nullptr};
            void* values = CopyItemBytes(reinterpret_cast<char*>(item) + sizeof(Item),
                                         reinterpret_cast<const char*>(itemType.templateItem) + sizeof(Item),
                                         size - sizeof(Item));
            return reinterpret_cast<Handle>(static_cast<char*>(values) - sizeof(Item));
        }
    }
    return AllocOtherItem(type);
}

namespace {

// Where a new item of the type goes in the case's current-item list: the
// list's elements and count, and the current item of the parent type; the
// parent is null when the list does not reach both types or no parent item
// is current.
struct NewItemPlace {
    Handle* elements;
    int count;
    Handle parent;
};

[[gnu::always_inline]] inline NewItemPlace PlaceOfNewItem(Handle caseItem, int type, int parentType)
{
    const Array* list = CurrentItemList(caseItem);
    const auto elements = static_cast<Handle*>(list->data);
    const int count = list->count;
    if (elements == nullptr || type >= count || parentType <= 0 || parentType >= count)
        return {elements, count, nullptr};
    return {elements, count, parentType == IT_CASE ? caseItem : elements[parentType]};
}

// CreateStoreItem for the usual item: of a laid-out type other than a case
// or a ply, with a current case whose current-item list holds the element of
// its type and that of its parent type, and a current parent item. The
// current-item list is read once for the parent, the new item's element and
// those of its descendant types, which SetCurrentItem clears. False (nothing
// done) for any other item; true with the new item, or null when its block
// could not be allocated.
[[gnu::always_inline]] inline bool CreateUsualItem(int type, Handle& created)
{
    if (!IsValidType(type) || type == IT_CASE || type == IT_PLY || CurrentCase == nullptr)
        return false;
    const ItemType& itemType = ItemTypes[type];
    if (itemType.templateItem == nullptr || itemType.itemSize == 0)
        return false;
    const auto [elements, count, parent] = PlaceOfNewItem(CurrentCase, type, itemType.parentType);
    if (parent == nullptr)
        return false;
    Handle item = created = CloneTemplate(type);
    if (item == nullptr)
        return true;
    LinkBefore(parent, item, nullptr);
    // SetCurrentItem(item): its own element takes it; the elements of its
    // descendant types are cleared.
    elements[type] = item;
    ClearDescendantElements(elements, count, type);
    if (int timeVar = creationTimeVars[type]; timeVar != NO_IDENT_VAR)
        SetItemTime(CurrentItemOf(FindVarDef(timeVar)->ownerType), timeVar, Now());
    return true;
}

// CreateStoreItem for every item that CreatePooledItem leaves.
[[gnu::noinline]] Handle CreateOtherItem(int type)
{
    if (Handle created = nullptr; CreateUsualItem(type, created))
        return created;
    Handle item = AllocItem(type);
    if (item == nullptr)
        return nullptr;
    if (type == IT_CASE) {
        Handle* link = &CaseList;
        while (*link != nullptr)
            link = &(*link)->next;
        *link = item;
        Handle listed = CaseList;
        while (listed != nullptr && listed != item)
            listed = listed->next;
        if (listed != nullptr)
            CurrentCase = listed;
        else
            AppMessage(nullptr, "pCaseList overflow");
        SetItemTime(CurrentCase, VRC_Time, Now());
        return item;
    }
    // The new item is linked nowhere yet, so it goes straight to the end of
    // the parent's children.
    Handle parent = CurrentParentOf(type);
    if (parent != nullptr)
        LinkBefore(parent, item, nullptr);
    else
        StoreDiagnosticHook(nullptr, "No current parent item (%s) for new %s",
                            ItemTypes[ItemTypes[type].parentType].name, ItemTypes[type].name);
    SetCurrentItem(item);
    if (int timeVar = creationTimeVars[type]; timeVar != NO_IDENT_VAR)
        SetItemTime(CurrentItemOf(FindVarDef(timeVar)->ownerType), timeVar, Now());
    return item;
}

// CreateUsualItem for the most usual item: one whose type stamps no
// creation time and has a pooled block (so a template of the current
// layout), under a parent without pending children that no producer is
// filling ahead of other children (a producer filling the end of the
// children appends as any item is appended), and not an environment set. The block is given its serial, linked at
// the end of the parent's children and made current before the template's
// values are copied in after the header, so that little is kept across the
// copy. Null (nothing done) for any other item.
[[gnu::always_inline]] inline Handle CreatePooledItem(int type)
{
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(ITEM_TYPE_COUNT) || !pooledCreationTypes[type])
        return nullptr;
    Handle item = itemPool.first[type];
    const Handle caseItem = CurrentCase;
    if (item == nullptr || caseItem == nullptr)
        return nullptr;
    // The type's row is read once, before any store.
    const ItemType& itemType = ItemTypes[type];
    const size_t size = static_cast<size_t>(itemType.itemSize);
    const char* const values = reinterpret_cast<const char*>(itemType.templateItem) + sizeof(Item);
    const auto [elements, count, parent] = PlaceOfNewItem(caseItem, type, itemType.parentType);
    if (parent == nullptr || (parent->flags & ITEM_CHILDREN_PENDING) != 0 ||
        (parent == materializing.parent && materializing.before != nullptr))
        return nullptr;
    ASAN_UNPOISON_MEMORY_REGION(item, size);
    HeadOf(item).serial = ++LastItemSerial;
    itemPool.first[type] = item->next;
    itemPool.bytes -= size;
    Handle after = parent->lastChild;
    NoteItemChanged(parent);
    NoteItemTypeChanged(type);
    *item = Item{nullptr, nullptr, parent, type, 0, after, nullptr};
    (after != nullptr ? after->next : parent->firstChild) = item;
    parent->lastChild = item;
    elements[type] = item;
    ClearDescendantElements(elements, count, type);
    // The item is found again from what the copy returns, so that nothing
    // needs keeping across it.
    void* copied = CopyItemBytes(reinterpret_cast<char*>(item) + sizeof(Item), values, size - sizeof(Item));
    return reinterpret_cast<Handle>(static_cast<char*>(copied) - sizeof(Item));
}

} // namespace

Handle CreateStoreItem(int type)
{
    if (Handle item = CreatePooledItem(type)) [[likely]]
        return item;
    return CreateOtherItem(type);
}

namespace {

// CreateStoreItems for a run of the items that CreatePooledItem makes, or
// that CreateUsualItem makes of the same types once the pool has no block
// left: the type's row, the current-item list and the parent are looked up
// once. Each item takes its block (pooled or new) and its serial and is
// linked after the one before; the last one made ends the parent's children
// and becomes current, the elements of the types below cleared once; then
// the template's values are copied into all of them at once (nothing reads
// them in between). An item whose block cannot be allocated is null and
// changes nothing, as CreateUsualItem leaves it. False (nothing done) for
// any other run.
[[gnu::always_inline]] inline bool CreatePooledRun(int type, int count, Handle* created)
{
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(ITEM_TYPE_COUNT) || !pooledCreationTypes[type])
        return false;
    const Handle caseItem = CurrentCase;
    if (caseItem == nullptr)
        return false;
    const ItemType& itemType = ItemTypes[type];
    const size_t size = static_cast<size_t>(itemType.itemSize);
    const char* const values = reinterpret_cast<const char*>(itemType.templateItem) + sizeof(Item);
    const auto [elements, listCount, parent] = PlaceOfNewItem(caseItem, type, itemType.parentType);
    if (parent == nullptr || (parent->flags & ITEM_CHILDREN_PENDING) != 0 ||
        (parent == materializing.parent && materializing.before != nullptr))
        return false;
    Handle after = parent->lastChild;
    NoteItemChanged(parent);
    NoteItemTypeChanged(type);
    for (int k = 0; k < count; ++k) {
        const TakenBlock block = TakeItemBlock(type);
        Handle item = created[k] = block.item;
        if (item == nullptr)
            continue;
        RegisterTakenBlock(block);
        *item = Item{nullptr, nullptr, parent, type, 0, after, nullptr};
        (after != nullptr ? after->next : parent->firstChild) = item;
        after = item;
    }
    CopyItemBytesToEach(created, count, sizeof(Item), values, size - sizeof(Item));
    if (after != parent->lastChild) {
        parent->lastChild = after;
        elements[type] = after;
        ClearDescendantElements(elements, listCount, type);
    }
    return true;
}

} // namespace

void CreateStoreItems(int type, int count, Handle* created)
{
    if (count <= 0 || CreatePooledRun(type, count, created))
        return;
    for (int k = 0; k < count; ++k)
        created[k] = CreateStoreItem(type);
}

int AppendChildItem(Handle parent, Handle item)
{
    if (parent == nullptr || item == nullptr || parent == item || IsLinkedChild(parent, item))
        return -1;
    LinkBefore(parent, item, nullptr);
    return 0;
}

int InsertChildItem(Handle parent, Handle item, Handle before)
{
    if (parent == nullptr || item == nullptr || parent == item || IsLinkedChild(parent, item) ||
        (before != nullptr && !IsLinkedChild(parent, before)))
        return -1;
    LinkBefore(parent, item, before);
    return 0;
}

void InsertLayerItem(int n, Handle item)
{
    Handle laminate = CurrentParentOf(IT_FLAYER);
    if (laminate == nullptr || item == nullptr)
        return;
    int layers = 0;
    Handle before = FirstChild(laminate);
    for (; before != nullptr; before = before->next)
        if (before->type == IT_FLAYER && layers++ == n)
            break;
    LinkBefore(laminate, item, before);
}

void UnlinkChildItem(Handle item)
{
    if (item != nullptr)
        Unlink(item->parent, item);
}

int CountChildItemsOfType(Handle item, int type)
{
    int count = 0;
    for (Handle child = item != nullptr ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        count += child->type == type ? 1 : 0;
    return count;
}

void SetPendingChildrenProducer(int parentType, const PendingChildrenProducer* producer)
{
    if (IsValidType(parentType))
        pendingProducers[parentType] = producer;
}

void MarkChildrenPending(Handle item)
{
    if (item == nullptr || !IsValidType(item->type) || pendingProducers[item->type] == nullptr)
        return;
    NoteItemChanged(item);
    // An earlier block is created first (most items have none: no call).
    if ((item->flags & ITEM_CHILDREN_PENDING) != 0)
        MaterializePendingChildren(item);
    // The new block sits at the end: no entry.
    item->flags |= ITEM_CHILDREN_PENDING;
}

void DropPendingChildren(Handle item)
{
    if (item == nullptr || (item->flags & ITEM_CHILDREN_PENDING) == 0)
        return;
    ForgetPendingChildren(item);
    const PendingChildrenProducer* producer = IsValidType(item->type) ? pendingProducers[item->type] : nullptr;
    if (producer != nullptr && producer->drop != nullptr)
        producer->drop(item);
}

void ForgetPendingChildren(Handle item)
{
    if (item == nullptr || (item->flags & ITEM_CHILDREN_PENDING) == 0)
        return;
    NoteItemChanged(item);
    item->flags &= ~ITEM_CHILDREN_PENDING;
    pendingBlockBefore.erase(item);
}

Handle PendingBlockBefore(Handle item)
{
    if (item == nullptr || (item->flags & ITEM_CHILDREN_PENDING) == 0)
        return nullptr;
    auto found = pendingBlockBefore.find(item);
    return found != pendingBlockBefore.end() ? found->second : nullptr;
}

void MaterializePendingChildren(Handle item)
{
    if (item == nullptr || (item->flags & ITEM_CHILDREN_PENDING) == 0)
        return;
    item->flags &= ~ITEM_CHILDREN_PENDING;
    Handle before = nullptr;
    if (auto found = pendingBlockBefore.find(item); found != pendingBlockBefore.end()) {
        before = found->second;
        pendingBlockBefore.erase(found);
    }
    const PendingChildrenProducer* producer = IsValidType(item->type) ? pendingProducers[item->type] : nullptr;
    if (producer == nullptr || producer->materialize == nullptr)
        return;
    // The producer works on the item's case through current items; what it
    // makes current is put back afterwards.
    Handle savedCase = CurrentCase;
    Handle caseItem = CaseOf(item);
    Array* list = caseItem != nullptr ? CurrentItemList(caseItem) : nullptr;
    // A list of the usual length (one element per type) is kept on the stack.
    Handle keptShort[ITEM_TYPE_COUNT];
    std::vector<Handle> keptLong;
    Handle* kept = keptShort;
    int keptCount = 0;
    if (list != nullptr && list->data != nullptr) {
        keptCount = list->count;
        if (keptCount > ITEM_TYPE_COUNT) {
            keptLong.resize(static_cast<size_t>(keptCount));
            kept = keptLong.data();
        }
        std::copy_n(static_cast<const Handle*>(list->data), keptCount, kept);
    }
    if (caseItem != nullptr)
        CurrentCase = caseItem;
    Materializing outer = materializing;
    materializing = {item, before};
    {
        // The items made here are the work of the run that left them
        // pending: a chain of load-part edits that held before takes the
        // counts they move as that run's.
        const store_changes::CarriedLoadEditChain carried;
        producer->materialize(item);
    }
    materializing = outer;
    if (list != nullptr && list->data != nullptr) {
        auto elements = static_cast<Handle*>(list->data);
        const int restored = std::min(list->count, keptCount);
        std::copy_n(kept, restored, elements);
        std::fill(elements + restored, elements + list->count, nullptr);
        if (list->count > keptCount)
            list->count = keptCount;
    }
    CurrentCase = savedCase;
}

Handle CaseOf(Handle item)
{
    while (item != nullptr && item->type != IT_CASE)
        item = item->parent;
    return item;
}

uint64_t GetItemSerial(const Item* item)
{
    return itemBlocks.find(item) != itemBlocks.end() ? HeadOf(item).serial : 0;
}

int IsLiveItem(const Item* item, uint64_t serial)
{
    return item != nullptr && serial != 0 && GetItemSerial(item) == serial ? 1 : 0;
}

int IsLiveItemOfType(const void* address, int type)
{
    const Item* item = static_cast<const Item*>(address);
    if (GetItemSerial(item) == 0)
        return 0;
    return type < 0 || item->type == type ? 1 : 0;
}

Handle CopyItem(Handle item)
{
    if (item == nullptr)
        return nullptr;
    if (item->type != IT_CASE) {
        Handle copy = CopySubtree(item, nullptr);
        if (copy != nullptr && copy->type == IT_PLATE)
            CopyPlateStiffener(item, copy);
        return copy;
    }
    std::unordered_map<Handle, Handle> copies;
    Handle copy = CopySubtree(item, &copies);
    if (copy != nullptr)
        RemapCurrentItems(copy, copies);
    return copy;
}

namespace {

// With one live case, its current-item list as read once for the items that
// one FreeItem frees: such an item without ITEM_CURRENT_ELSEWHERE can sit
// only in the element at its type number. Null elements with several cases
// or none.
struct OnlyCaseElements {
    Handle* elements = nullptr;
    unsigned count = 0;

    // Read again after anything that may have freed a case.
    void Read()
    {
        const Array* list = LiveCases.size() == 1 ? CurrentItemList(LiveCases.front()) : nullptr;
        elements = list != nullptr ? static_cast<Handle*>(list->data) : nullptr;
        count = elements != nullptr ? static_cast<unsigned>(list->count) : 0;
    }
};

// Frees an item whose children are gone: its storage, its current-item
// references (a case, the current case and an item current elsewhere as
// ForgetCurrentReferences does) and its block.
[[gnu::noinline]] void FreeChildlessItem(Handle item, OnlyCaseElements& only)
{
    NoteItemChanged(item);
    const FreePlan& plan = FreePlanOf(item);
    FreeOwnedStorage(item, plan);
    const unsigned type = static_cast<unsigned>(item->type);
    if (only.elements != nullptr && type != IT_CASE && item != CurrentCase &&
        (item->flags & ITEM_CURRENT_ELSEWHERE) == 0) [[likely]] {
        if (type < only.count && only.elements[type] == item)
            only.elements[type] = nullptr;
    } else {
        ForgetCurrentReferences(item);
    }
    if (type == IT_CASE) {
        ForgetCase(item);
        only.Read();
    }
    ReleaseItemBlock(item, plan);
}

// FreeChildlessItem for the usual item, in fewer steps: of a type whose plan
// is usual, its tables without buffers, neither the current case nor current
// elsewhere, with one live case, and with a block that enters the pool. False
// (nothing done) for any other item.
[[gnu::always_inline]] inline bool FreeUsualItem(Handle item, OnlyCaseElements& only)
{
    const unsigned type = static_cast<unsigned>(item->type);
    if (type >= static_cast<unsigned>(ITEM_TYPE_COUNT))
        return false;
    const FreePlan& plan = freePlans[type];
    const char* bytes = reinterpret_cast<const char*>(item);
    auto at = [bytes](int place) { return *reinterpret_cast<const uintptr_t*>(bytes + place); };
    const uintptr_t buffers = (at(plan.tableBuffers[0]) | at(plan.tableBuffers[1])) |
                              (at(plan.tableBuffers[2]) | at(plan.tableBuffers[3]));
    if (!plan.usual || buffers != 0 || only.elements == nullptr || item == CurrentCase ||
        (item->flags & ITEM_CURRENT_ELSEWHERE) != 0)
        return false;
    ItemBlockHead& head = HeadOf(item);
    const size_t size = plan.poolSize;
    if (head.serial < itemPool.firstLayoutSerial || itemPool.bytes + size > ITEM_POOL_BYTES)
        return false;
    if (type < only.count && only.elements[type] == item)
        only.elements[type] = nullptr;
    NoteItemTypeChanged(static_cast<int>(type));
    head.serial = 0;
    item->next = itemPool.first[type];
    itemPool.first[type] = item;
    itemPool.bytes += size;
    ASAN_POISON_MEMORY_REGION(item, size);
    return true;
}

// FreeUsualItem for the run of children from `child` on that have no
// children, created or pending, and are of child's type: the type's plan and
// the checks that hold for the whole run are read once. Returns the first
// child it left, which is `child` itself when it freed none (FreeUsualItem
// would free none either), null when it freed the rest of the list.
[[gnu::always_inline]] inline Handle FreeUsualRun(Handle child, OnlyCaseElements& only)
{
    const unsigned type = static_cast<unsigned>(child->type);
    if (type >= static_cast<unsigned>(ITEM_TYPE_COUNT))
        return child;
    const FreePlan& plan = freePlans[type];
    // A usual plan is of a type other than a case, so no item of the run is
    // the current case.
    if (!plan.usual || only.elements == nullptr)
        return child;
    // What the run reads of the plan, the pool and the current item of the
    // type is held at hand (the items' stores could otherwise be taken to
    // change it); the pool's list and size and the type's change count are
    // written back once, as the steps item by item would leave them.
    const int buffers[FEW_TABLES] = {plan.tableBuffers[0], plan.tableBuffers[1], plan.tableBuffers[2],
                                     plan.tableBuffers[3]};
    const size_t size = plan.poolSize;
    const uint64_t firstLayoutSerial = itemPool.firstLayoutSerial;
    Handle pooled = itemPool.first[type];
    size_t pooledBytes = itemPool.bytes;
    Handle* const element = type < only.count ? &only.elements[type] : nullptr;
    const Handle current = element != nullptr ? *element : nullptr;
    uint64_t freed = 0;
    Handle item = child;
    // The loop with or without the check of the table buffers.
    auto run = [&]<bool Tables>() {
        while (item != nullptr && static_cast<unsigned>(item->type) == type && item->firstChild == nullptr &&
               (item->flags & (ITEM_CHILDREN_PENDING | ITEM_CURRENT_ELSEWHERE)) == 0) {
            if constexpr (Tables) {
                const char* bytes = reinterpret_cast<const char*>(item);
                auto at = [bytes](int place) { return *reinterpret_cast<const uintptr_t*>(bytes + place); };
                if (((at(buffers[0]) | at(buffers[1])) | (at(buffers[2]) | at(buffers[3]))) != 0)
                    break;
            }
            ItemBlockHead& head = HeadOf(item);
            if (head.serial < firstLayoutSerial || pooledBytes + size > ITEM_POOL_BYTES)
                break;
            Handle next = item->next;
            if (item == current) [[unlikely]]
                *element = nullptr;
            head.serial = 0;
            item->next = pooled;
            pooled = item;
            pooledBytes += size;
            ++freed;
            ASAN_POISON_MEMORY_REGION(item, size);
            item = next;
        }
    };
    if (buffers[0] != NO_TABLE_BUFFER)
        run.template operator()<true>();
    else
        run.template operator()<false>();
    if (freed == 0)
        return item;
    NoteItemTypeChanges(static_cast<int>(type), freed);
    itemPool.first[type] = pooled;
    itemPool.bytes = pooledBytes;
    return item;
}

} // namespace

namespace {

// FreeItem's work, inline for DeleteStoreItem's usual deletion.
[[gnu::always_inline]] inline void FreeSubtree(Handle item)
{
    if ((item->flags & ITEM_CHILDREN_PENDING) != 0)
        DropPendingChildren(item);
    // Children without children of their own, created or pending (most
    // result items), are freed in the loop that frees the item last, rather
    // than by a call each: a run of such children of one type at once.
    Handle child = item->firstChild;
    item->firstChild = item->lastChild = nullptr;
    OnlyCaseElements only;
    only.Read();
    while (child != nullptr) {
        Handle next = child->next;
        if (child->firstChild != nullptr || (child->flags & ITEM_CHILDREN_PENDING) != 0) {
            FreeItem(child);
            only.Read();
        } else if (Handle left = FreeUsualRun(child, only); left != child) {
            next = left;
        } else {
            FreeChildlessItem(child, only);
        }
        child = next;
    }
    if (!FreeUsualItem(item, only))
        FreeChildlessItem(item, only);
}

} // namespace

void FreeItem(Handle item)
{
    if (item != nullptr)
        FreeSubtree(item);
}

void FreeItemList(Handle first)
{
    while (first != nullptr) {
        Handle next = first->next;
        FreeItem(first);
        first = next;
    }
}

namespace {

// Per type, whether deleting an item of it does more than take it out of its
// parent's children and free its subtree: a case leaves the list of cases; a
// plate, cylinder or panel specification deletes an item it names; a ply or
// loading drops the results that depend on it.
constexpr auto deletionSideEffects = [] {
    std::array<bool, ITEM_TYPE_COUNT> types{};
    for (int type : {IT_CASE, IT_PLATE, IT_CYL_SPEC, IT_PANEL_SPEC, IT_PLY, IT_LOADING})
        types[static_cast<size_t>(type)] = true;
    return types;
}();

} // namespace

int DeleteStoreItem(Handle item)
{
    if (item == nullptr)
        return 0;
    if (const int type = item->type; IsValidType(type) && !deletionSideEffects[static_cast<size_t>(type)]) [[likely]] {
        // Unlink inline for a linked child without pending siblings.
        Handle parent = item->parent;
        if (parent != nullptr && (parent->flags & ITEM_CHILDREN_PENDING) == 0 &&
            (parent->firstChild == item || (item->previous != nullptr && item->previous->next == item))) {
            UnlinkListedChild(parent, item);
        } else {
            Unlink(parent != nullptr ? parent : CurrentParentOf(type), item);
        }
        FreeSubtree(item);
        return 0;
    }
    if (item->type == IT_CASE) {
        UnlinkCase(item);
        FreeItem(item);
        return 0;
    }
    if (!IsValidType(item->type)) {
        StoreDiagnosticHook(nullptr, "Internal error (invalid item type %d)", item->type);
        return 0;
    }
    if (item->type == IT_PLATE && !KeepPlateCrossSections) {
        Handle stiffener = FindPlateStiffener(item);
        if (stiffener != nullptr && !Encloses(stiffener, item))
            DeleteAsSideEffect(stiffener);
    } else if (item->type == IT_CYL_SPEC) {
        DeleteAsSideEffect(FindResultImport(item, VRYS_ResultName, VRYS_ResultTime));
    } else if (item->type == IT_PANEL_SPEC) {
        DeleteAsSideEffect(FindResultImport(item, VRPS_ResultName, VRPS_ResultTime));
    }
    // Only plies and loadings have results and handles that depend on them.
    if (item->type == IT_PLY || item->type == IT_LOADING)
        LamForgetDeletedItem(item);
    Unlink(item->parent != nullptr ? item->parent : CurrentParentOf(item->type), item);
    // FreeItem clears every current-item reference to the item and to each
    // item of its subtree, in every case.
    FreeItem(item);
    return 0;
}

namespace {

// The first child of the item for a walk that looks for items of the type
// (-1 any): without creating pending children that cannot be of the type nor
// hold one.
Handle FirstChildFor(Handle item, int type)
{
    if ((item->flags & ITEM_CHILDREN_PENDING) != 0) {
        const PendingChildrenProducer* producer = pendingProducers[item->type];
        if (type != -1 && producer != nullptr && producer->leafType != -1 && producer->leafType != type &&
            producer->otherLeafType != type)
            return item->firstChild;
    }
    return FirstChild(item);
}

} // namespace

void DeleteChildItems(Handle item, int type)
{
    if (item == nullptr)
        return;
    Handle survivor = nullptr;
    Handle child = FirstChildFor(item, type);
    while (child != nullptr) {
        int sideEffectsBefore = sideEffectDeletions;
        if (type == -1 || child->type == type) {
            DeleteStoreItem(child);
        } else {
            // A child without children, created or pending, holds none.
            if (child->firstChild != nullptr || (child->flags & ITEM_CHILDREN_PENDING) != 0)
                DeleteChildItems(child, type);
            survivor = child;
        }
        if (sideEffectDeletions != sideEffectsBefore)
            survivor = nullptr;
        child = survivor != nullptr ? survivor->next : FirstChildFor(item, type);
    }
}

void DeleteStoreItemsOfType(int type)
{
    if (type == IT_CASE) {
        for (;;) {
            Handle caseItem = CaseList;
            while (caseItem != nullptr && caseItem->type != IT_CASE)
                caseItem = caseItem->next;
            if (caseItem == nullptr)
                break;
            DeleteStoreItem(caseItem);
        }
        ClearCurrentItem(IT_CASE);
        return;
    }
    if (!IsValidType(type))
        return;
    // The walk goes on after the last item passed over, unless a deletion
    // removed other items too or changed the parent: then it starts again.
    Handle passed = nullptr;
    for (Handle parent = CurrentParentOf(type); parent != nullptr;) {
        Handle child = passed != nullptr ? passed->next : FirstChild(parent);
        for (; child != nullptr && child->type != type; child = child->next)
            passed = child;
        if (child == nullptr)
            break;
        int sideEffectsBefore = sideEffectDeletions;
        DeleteStoreItem(child);
        Handle nextParent = CurrentParentOf(type);
        if (sideEffectDeletions != sideEffectsBefore || nextParent != parent)
            passed = nullptr;
        parent = nextParent;
    }
    ClearCurrentItem(type);
}

int ReplaceItem(Handle newItem, Handle oldItem)
{
    if (newItem == nullptr)
        return 0;
    if (newItem == oldItem)
        return 1;
    if (oldItem == nullptr) {
        if (IsValidType(newItem->type))
            AppendChildItem(CurrentParentOf(newItem->type), newItem);
        return 1;
    }
    UnlinkChildItem(newItem);
    if (oldItem->type == IT_CASE) {
        bool newListed = false;
        for (Handle listed = CaseList; listed != nullptr; listed = listed->next)
            newListed = newListed || listed == newItem;
        for (Handle* link = &CaseList; !newListed && *link != nullptr; link = &(*link)->next) {
            if (*link == oldItem) {
                newItem->next = oldItem->next;
                *link = newItem;
                oldItem->next = nullptr;
                break;
            }
        }
        UnlinkCase(oldItem);
        FreeItem(oldItem);
        SetCurrentItemOnly(newItem);
        return 1;
    }
    Handle parent = IsValidType(oldItem->type) ? CurrentParentOf(oldItem->type) : nullptr;
    if (parent == nullptr || !IsLinkedChild(parent, oldItem)) {
        if (oldItem->parent == nullptr) {
            LamForgetDeletedItem(oldItem);
            FreeItem(oldItem);
        }
        return 1;
    }
    LinkBefore(parent, newItem, oldItem);
    Unlink(parent, oldItem);
    oldItem->next = nullptr;
    if (oldItem->type == IT_PLY)
        LamUpdateAfterPlyChange(newItem, oldItem);
    LamForgetDeletedItem(oldItem);
    FreeItem(oldItem);
    return 1;
}

void MoveChildItems(Handle target, Handle source, const int* types)
{
    if (target == nullptr || source == nullptr || types == nullptr)
        return;
    for (const int* type = types; *type != -1; ++type) {
        std::vector<Handle> moving;
        for (Handle child = FirstChild(source); child != nullptr; child = child->next)
            if (child->type == *type && !Encloses(child, target))
                moving.push_back(child);
        for (Handle child : moving) {
            Unlink(source, child);
            child->next = nullptr;
            AppendChildItem(target, child);
        }
    }
}

void FreeDataTableVar(int var, Handle item)
{
    DataTable* table = DataTableOf(var, item);
    if (table == nullptr)
        return;
    NoteItemChanged(item);
    if (table->rows != nullptr && table->byteSize != 0) {
        if (table->kind == SK_DATA_STR) {
            auto texts = reinterpret_cast<char**>(DataTableCells(table));
            for (int i = 0; i < table->rowCount * table->columnCount; ++i)
                free(texts[i]);
        }
        free(table->rows);
    }
    *table = DataTable{nullptr, 0, 0, 0, 0};
}

int AllocDataTableVar(int var, Handle item, int rows, int columns, int kind)
{
    DataTable* table = DataTableOf(var, item);
    if (table == nullptr)
        return 0;
    NoteItemChanged(item);
    FreeDataTableVar(var, item);
    size_t cellSize = DataTableCellSize(kind);
    if (cellSize == 0 || rows <= 0 || columns <= 0)
        return 0;
    size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    if (cells * cellSize > INT32_MAX)
        return 0;
    void* block = calloc(1, rows * sizeof(void*) + cells * cellSize);
    if (block == nullptr)
        return 0;
    *table = DataTable{block, rows, columns, kind, static_cast<int32_t>(cells * cellSize)};
    char* firstCell = DataTableCells(table);
    for (int i = 0; i < rows; ++i)
        static_cast<void**>(block)[i] = firstCell + static_cast<size_t>(i) * columns * cellSize;
    return 1;
}

int CopyDataTableVar(Handle source, int var, Handle target)
{
    const DataTable* from = DataTableOf(var, source);
    if (from == nullptr || from->rows == nullptr || from->byteSize == 0 || source == target ||
        !AllocDataTableVar(var, target, from->rowCount, from->columnCount, from->kind))
        return 0;
    DataTable* to = DataTableOf(var, target);
    if (from->kind != SK_DATA_STR) {
        memcpy(DataTableCells(to), DataTableCells(from), from->byteSize);
        return 1;
    }
    auto fromTexts = reinterpret_cast<char* const*>(DataTableCells(from));
    auto toTexts = reinterpret_cast<char**>(DataTableCells(to));
    for (int i = 0; i < from->rowCount * from->columnCount; ++i) {
        if (fromTexts[i] != nullptr && (toTexts[i] = strdup(fromTexts[i])) == nullptr)
            return 0;
    }
    return 1;
}
