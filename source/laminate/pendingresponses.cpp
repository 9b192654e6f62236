// Layer load-response items left pending under their layer result: the
// records and deferred entries that stand for them, their creation on first
// read and their drop.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/layeritems_internal.h"
#include "laminate/pendingblocks_internal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace pending_blocks;

namespace pending_blocks {

// The stand-ins of DifferencesStandIn, one a load type, made before any
// code runs (constant initialization).
constinit std::array<Item, LOAD_TYPE_COUNT> standIns = [] {
    std::array<Item, LOAD_TYPE_COUNT> items{};
    for (Item& item : items)
        item = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, nullptr, nullptr};
    return items;
}();

// The blocks' records of LastLayerPassRecords hold for this run only (at 0
// for none).
uint64_t layerPassRun = 1;

// The slots, defined before the blocks (below), outlive them: the blocks give
// theirs back at exit.
RecordSlots slots;

} // namespace pending_blocks

namespace {

bool recordsOn = true;

// ---- pending layer failure results ----

// The places of the texts and tables that a layer failure result owns, and
// whether those are all it owns (else a given-up result is freed, not kept);
// the text that every text variable set to "-" shares (null when there is
// none), which releasing leaves alone; the layout they belong to.
struct FailureOwnedPlaces {
    bool keepable = false;
    std::vector<int> texts;
    std::vector<int> tables;
    // The places of the tables, padded with the first one to a multiple of
    // four, for the check of their buffers four at a time.
    std::vector<int> tableScan;
    // The places of the texts and the tables likewise, for the check that
    // the item holds no text and no buffer at all.
    std::vector<int> ownedScan;
    const char* sharedText = nullptr;
    uint64_t layout = StoreLayoutGeneration();
    // Where the item's table cells begin when they end it, one after the
    // other, and the template's hold no element (else the item's size): a
    // cell without buffer holds the template's bytes, since the store gives
    // every table whose buffer it releases, or whose buffer it fails to
    // make, capacity and count 0, and writes no table's kind. A result that
    // holds no text and no buffer gets the template's bytes up to there.
    size_t resetEnd = 0;
    // The usual layout of the result's texts and tables: UsualTexts texts
    // one after the other from textRun, and UsualTables table cells one
    // after the other from tableRun (else both -1), which the scan for
    // texts and buffers reads at fixed steps.
    static constexpr int UsualTexts = 5;
    static constexpr int UsualTables = 15;
    int textRun = -1;
    int tableRun = -1;

    FailureOwnedPlaces()
    {
        Find();
        if (keepable && !texts.empty())
            FindSharedText();
        FindTableTail();
        FindRuns();
        tableScan = tables;
        while (!tables.empty() && tableScan.size() % 4 != 0)
            tableScan.push_back(tables.front());
        ownedScan = texts;
        ownedScan.insert(ownedScan.end(), tables.begin(), tables.end());
        while (!ownedScan.empty() && ownedScan.size() % 4 != 0)
            ownedScan.push_back(ownedScan.front());
    }

    // Two text cells set to "-" at once hold the same text when it is
    // shared (two copies are two blocks).
    void FindSharedText()
    {
        const ItemType& type = ItemTypes[IT_LAYRESRF];
        const int place = texts.front();
        std::vector<char> images[2];
        Handle scratch[2];
        for (int k = 0; k < 2; ++k) {
            images[k].assign(reinterpret_cast<const char*>(type.templateItem),
                             reinterpret_cast<const char*>(type.templateItem) + type.itemSize);
            scratch[k] = reinterpret_cast<Handle>(images[k].data());
            SetItemStringAtPlace(scratch[k], place, "-");
        }
        const char* first = *reinterpret_cast<char**>(images[0].data() + place);
        if (first != nullptr && first == *reinterpret_cast<char**>(images[1].data() + place))
            sharedText = first;
        for (Handle item : scratch)
            SetItemStringAtPlace(item, place, nullptr);
    }

    // The first of the places when there are count of them, each step after
    // the one before, else -1.
    static int RunStart(std::vector<int> places, int count, size_t step)
    {
        if (static_cast<int>(places.size()) != count)
            return -1;
        std::sort(places.begin(), places.end());
        for (size_t k = 1; k < places.size(); ++k)
            if (static_cast<size_t>(places[k] - places[0]) != k * step)
                return -1;
        return places[0];
    }

    void FindRuns()
    {
        if (!keepable)
            return;
        const int textStart = RunStart(texts, UsualTexts, sizeof(char*));
        const int tableStart = RunStart(tables, UsualTables, sizeof(Array));
        if (textStart >= 0 && tableStart >= 0) {
            textRun = textStart;
            tableRun = tableStart;
        }
    }

    void FindTableTail()
    {
        const ItemType& type = ItemTypes[IT_LAYRESRF];
        const size_t itemSize = type.itemSize > 0 ? static_cast<size_t>(type.itemSize) : 0;
        resetEnd = itemSize;
        if (!keepable || tables.empty())
            return;
        std::vector<int> sorted = tables;
        std::sort(sorted.begin(), sorted.end());
        const size_t first = static_cast<size_t>(sorted.front());
        if (first < sizeof(Item) || first + sorted.size() * sizeof(Array) != itemSize)
            return;
        const char* image = reinterpret_cast<const char*>(type.templateItem);
        for (size_t k = 0; k < sorted.size(); ++k) {
            const Array* cell = reinterpret_cast<const Array*>(image + first + k * sizeof(Array));
            if (static_cast<size_t>(sorted[k]) != first + k * sizeof(Array) || cell->capacity != 0 ||
                cell->count != 0)
                return;
        }
        // No other variable lies among the cells.
        for (int i = 0; type.varList != nullptr && i < type.varList->count; ++i) {
            const VarDef* def = GetVarDef(GetIntArrayElem(type.varList, i));
            if (def != nullptr && def->ownerType == IT_LAYRESRF && def->place >= static_cast<int>(first) &&
                std::find(tables.begin(), tables.end(), def->place) == tables.end())
                return;
        }
        resetEnd = first;
    }

    void Find()
    {
        const ItemType& type = ItemTypes[IT_LAYRESRF];
        if (type.templateItem == nullptr || type.itemSize <= static_cast<int>(sizeof(Item)) ||
            type.varsToFree == nullptr)
            return;
        for (int i = 0; i < type.varsToFree->count; ++i) {
            const VarDef* def = GetVarDef(GetIntArrayElem(type.varsToFree, i));
            if (def == nullptr || def->ownerType != IT_LAYRESRF || def->place < static_cast<int>(sizeof(Item)))
                return;
            const bool table = def->kind == SK_DBL_TBL || def->kind == SK_HND_TBL || def->kind == SK_INT_TBL ||
                               def->kind == SK_LONG_TBL || def->kind == SK_STR_TBL;
            if (def->kind != SK_STRING && !table)
                return;
            // The template holds no text and no table buffer.
            const char* image = reinterpret_cast<const char*>(type.templateItem) + def->place;
            if (table ? reinterpret_cast<const Array*>(image)->data != nullptr
                      : *reinterpret_cast<char* const*>(image) != nullptr)
                return;
            (table ? tables : texts).push_back(def->place);
        }
        keepable = true;
    }
};

// Given-up pending failure results, each as AllocItem makes one, kept for
// the next ones while the store's layout stays (those of an earlier layout
// are set aside, never used again). Allocated once and never destroyed, so
// that the kept items stay reachable at exit.
struct SpareFailures {
    std::vector<Handle> items;
    std::vector<Handle> setAside;
    uint64_t layout = 0;
};

SpareFailures& spareFailures = *new SpareFailures;

// While raised, a pending failure result may be the current one of its
// type (a first-ply run makes its layers' results current in turn): one
// given up then is freed, which clears it from the current items.
bool failuresMayBeCurrent = false;

// The writer of pending failure results (SetPendingFailureWriter), or null.
void (*pendingFailureWriter)(Handle failure, bool created) = nullptr;

} // namespace

namespace pending_blocks {

// Gives up a pending failure result: kept, its texts and tables released
// and its values those of a new item again, or freed.
void GiveUpFailure(Handle item)
{
    if (pendingFailureWriter != nullptr)
        pendingFailureWriter(item, false);
    const FailureOwnedPlaces& owned = ForStoreLayout<FailureOwnedPlaces>();
    if (failuresMayBeCurrent || (item->flags & ITEM_CURRENT_ELSEWHERE) != 0 || !owned.keepable) {
        FreeItem(item);
        return;
    }
    // Only the texts and table buffers the item holds are released (the
    // shared text needs no release): the template holds none. A text and a
    // table's buffer are a pointer first in their cells: most results hold
    // neither, which one pass over them all finds.
    char* bytes = reinterpret_cast<char*>(item);
    auto pointer = [bytes](int place) {
        uintptr_t value;
        std::memcpy(&value, bytes + place, sizeof value);
        return value;
    };
    static_assert(offsetof(Array, data) == 0, "a table's buffer first in its cell");
    uintptr_t anyOwned = 0;
    if (owned.textRun >= 0) {
        // The usual layout: every pointer at a fixed offset from the start
        // of its run, no place read.
        const char* const textsAt = bytes + owned.textRun;
        const char* const tablesAt = bytes + owned.tableRun;
        auto pointerAt = [](const char* at) {
            uintptr_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        };
#pragma GCC unroll 16
        for (size_t k = 0; k < FailureOwnedPlaces::UsualTexts; ++k)
            anyOwned |= pointerAt(textsAt + k * sizeof(char*));
#pragma GCC unroll 16
        for (size_t k = 0; k < FailureOwnedPlaces::UsualTables; ++k)
            anyOwned |= pointerAt(tablesAt + k * sizeof(Array));
    } else {
        for (const int *place = owned.ownedScan.data(), *end = place + owned.ownedScan.size(); place != end;
             place += 4)
            anyOwned |= pointer(place[0]) | pointer(place[1]) | pointer(place[2]) | pointer(place[3]);
    }
    const ItemType& type = ItemTypes[IT_LAYRESRF];
    // Without a text or a buffer, the table cells hold the template's bytes
    // (FailureOwnedPlaces::resetEnd).
    size_t resetEnd = owned.resetEnd;
    if (anyOwned != 0) {
        resetEnd = static_cast<size_t>(type.itemSize);
        for (int place : owned.texts)
            if (const char* text = *reinterpret_cast<char**>(bytes + place);
                text != nullptr && text != owned.sharedText)
                SetItemStringAtPlace(item, place, nullptr);
        // Most results hold no table buffer: one pass finds whether any does.
        auto buffer = [bytes](int place) {
            return reinterpret_cast<uintptr_t>(reinterpret_cast<const Array*>(bytes + place)->data);
        };
        uintptr_t anyTable = 0;
        for (const int *place = owned.tableScan.data(), *end = place + owned.tableScan.size(); place != end;
             place += 4)
            anyTable |= buffer(place[0]) | buffer(place[1]) | buffer(place[2]) | buffer(place[3]);
        if (anyTable != 0)
            for (int place : owned.tables)
                if (Array* table = reinterpret_cast<Array*>(bytes + place); table->data != nullptr)
                    ReleaseStringArray(table);
    }
    CopyItemBytes(bytes + sizeof(Item), reinterpret_cast<const char*>(type.templateItem) + sizeof(Item),
                  resetEnd - sizeof(Item));
    *item = Item{nullptr, nullptr, nullptr, IT_LAYRESRF, 0, nullptr, nullptr};
    const uint64_t layout = owned.layout;
    if (spareFailures.layout != layout) {
        spareFailures.setAside.insert(spareFailures.setAside.end(), spareFailures.items.begin(),
                                      spareFailures.items.end());
        spareFailures.items.clear();
        spareFailures.layout = layout;
    }
    spareFailures.items.push_back(item);
}

} // namespace pending_blocks

namespace {

// A new layer failure result as AllocItem makes one: a kept one of the
// store's layout, else a new one; null when none can be made.
Handle NewFailureItem()
{
    if (spareFailures.layout == StoreLayoutGeneration() && !spareFailures.items.empty()) {
        Handle item = spareFailures.items.back();
        spareFailures.items.pop_back();
        return item;
    }
    return AllocItem(IT_LAYRESRF);
}

// ---- images of load-only pends ----

// Whether the item's owned places hold anything: a text, or a table with a
// buffer, a capacity or a count. A byte copy of an item that holds none owns
// all its texts and tables already (none). In the usual layout every place
// is at a fixed offset from the start of its run, no place read.
bool HoldsOwnedStorage(const char* bytes, const FailureOwnedPlaces& owned)
{
    auto word = [](const char* at) {
        uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    static_assert(offsetof(Array, data) == 0 && offsetof(Array, capacity) == sizeof(void*) &&
                      offsetof(Array, count) == offsetof(Array, capacity) + sizeof(int32_t),
                  "a table's buffer, capacity and count in the first two words of its cell");
    uint64_t any = 0;
    if (owned.textRun >= 0) {
        const char* const textsAt = bytes + owned.textRun;
        const char* const tablesAt = bytes + owned.tableRun;
#pragma GCC unroll 16
        for (size_t k = 0; k < FailureOwnedPlaces::UsualTexts; ++k)
            any |= word(textsAt + k * sizeof(char*));
#pragma GCC unroll 16
        for (size_t k = 0; k < FailureOwnedPlaces::UsualTables; ++k)
            any |= word(tablesAt + k * sizeof(Array)) | word(tablesAt + k * sizeof(Array) + sizeof(void*));
        return any != 0;
    }
    for (int place : owned.texts)
        any |= word(bytes + place);
    for (int place : owned.tables)
        any |= word(bytes + place) | word(bytes + place + sizeof(void*));
    return any != 0;
}

// Gives a byte copy of a layer failure result texts and tables of its own
// (the owned places of the layout, keepable): each text stored again as a
// text variable stores it, each table a buffer of the same capacity holding
// the same elements (texts copied). A copy that cannot be made leaves its
// text null or its table empty.
void OwnFailureStorage(Handle item, const FailureOwnedPlaces& owned)
{
    char* bytes = reinterpret_cast<char*>(item);
    if (!HoldsOwnedStorage(bytes, owned))
        return;
    for (int place : owned.texts)
        if (const char* text = std::exchange(*reinterpret_cast<char**>(bytes + place), nullptr); text != nullptr)
            SetItemStringAtPlace(item, place, text);
    for (int place : owned.tables) {
        Array& table = *reinterpret_cast<Array*>(bytes + place);
        const void* from = std::exchange(table.data, nullptr);
        const size_t size = ArrayElementSize(table.kind);
        if (from == nullptr || table.capacity <= 0 || size == 0 ||
            (table.data = std::malloc(static_cast<size_t>(table.capacity) * size)) == nullptr) {
            table.capacity = table.count = 0;
            continue;
        }
        std::memcpy(table.data, from, static_cast<size_t>(table.capacity) * size);
        if (table.kind == SK_STR_TBL) {
            char** texts = static_cast<char**>(table.data);
            for (int i = 0; i < table.capacity; ++i)
                texts[i] = i < table.count && texts[i] != nullptr ? strdup(texts[i]) : nullptr;
        }
    }
}

// The layer failure result made from a failure image on its creation: a
// new one (NewFailureItem) holding the image's values, texts and tables of
// its own; null when none can be made.
Handle FailureFromImage(Handle image)
{
    const FailureOwnedPlaces& owned = ForStoreLayout<FailureOwnedPlaces>();
    Handle item = NewFailureItem();
    if (item == nullptr)
        return nullptr;
    const size_t size = static_cast<size_t>(ItemTypes[IT_LAYRESRF].itemSize);
    CopyItemBytes(reinterpret_cast<char*>(item) + sizeof(Item), reinterpret_cast<const char*>(image) + sizeof(Item),
                  size - sizeof(Item));
    OwnFailureStorage(item, owned);
    return item;
}

// Sources and images kept until exit: those of blocks left at exit (whose
// release may not touch the store) and failure images of an earlier layout,
// whose places are gone. Allocated once and never destroyed.
struct SetAsideSources {
    std::vector<std::shared_ptr<LoadOnlyLayerSource>> sources;
    std::vector<Handle> images;
};

SetAsideSources& setAsideSources = *new SetAsideSources;

// Releases what a load-only pend left in the block: its failure image (the
// source's) and its source.
[[gnu::noinline]] void ReleaseLoadOnly(Block& block)
{
    if (block.failureIsImage) {
        block.failure = nullptr;
        block.failureLoading = nullptr;
        block.failureIsImage = false;
    }
    block.unmadeFromSource = false;
    block.ForgetParked();
    block.loadOnly.reset();
}

} // namespace

namespace pending_blocks {

Blocks::~Blocks()
{
    for (auto& [layerResult, block] : *this) {
        for (const Entry& entry : block.entries)
            if (entry.record != nullptr)
                slots.Give(entry.record);
        slots.GiveAll(block.keptRecords);
        // Set aside without touching the store, which may be gone.
        if (block.failureIsImage)
            block.failure = nullptr;
        if (block.loadOnly != nullptr)
            setAsideSources.sources.push_back(std::move(block.loadOnly));
        if (block.failure != nullptr)
            spareFailures.setAside.push_back(std::exchange(block.failure, nullptr));
    }
}

Blocks blocks;
std::vector<Blocks::node_type> spareNodes;

std::array<LastBlock, size_t{1} << LAST_BLOCK_PLACE_BITS> lastBlocks;
// Starts at 1, so that no place holds a block of the current generation
// before it is kept there.
uint64_t lastBlockGeneration = 1;
std::array<Block*, size_t{1} << LAST_BLOCK_PLACE_BITS> ownedBlocks{};

// The layer result's block in blocks unless released, or null.
[[gnu::noinline]] Block* PendingBlockInBlocks(Handle layerResult)
{
    Block* block = BlockInBlocks(layerResult);
    return block != nullptr && !block->released ? block : nullptr;
}

} // namespace pending_blocks

namespace {

// FindBlock for a caller that seldom needs it.
[[gnu::noinline]] Block* FindBlockOutOfLine(Handle layerResult)
{
    return FindBlock(layerResult);
}

// The values of a record into its item: everything after the item's header,
// the keys included. A new item holds the template's values there, as the
// record did before it was written.
void WriteLayerRecord(Handle item, Handle record)
{
    const size_t size = static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize);
    std::memcpy(reinterpret_cast<char*>(item) + sizeof(Item), reinterpret_cast<const char*>(record) + sizeof(Item),
                size - sizeof(Item));
}

} // namespace

namespace pending_blocks {

// Blocks left released in blocks: they stand for none, and are taken out
// (SweepReleased) once there are many of them.
size_t releasedCount = 0;

} // namespace pending_blocks

namespace {

// Clears the block, its records given back and its failure result given up.
// With keepRecords, the block keeps its records for its next pass instead,
// unless it keeps some already (Block::keptRecords).
[[gnu::always_inline]] inline void ClearBlock(Block& block, bool keepRecords = false)
{
    if (block.loadOnly != nullptr) [[unlikely]]
        ReleaseLoadOnly(block);
    ForgetLastBlocks();
    block.passRecordsRun = 0;
    // The records are those of the entries that have one.
    if (keepRecords && block.keptRecords.empty()) {
        block.records.swap(block.keptRecords);
    } else {
        slots.GiveAll(block.records);
        if (!keepRecords) {
            slots.GiveAll(block.keptRecords);
            block.keptRecords.clear();
        }
    }
    if (keepRecords && block.owedStamp != 0) {
        // The block, released in place, holds what the deferral appended,
        // for the next deferral of the stamp to take up again.
        block.entries.erase(block.entries.begin() + block.owedEntries, block.entries.end());
        block.inputs.erase(block.inputs.begin() + 1, block.inputs.end());
        block.heldOwedStamp = block.owedStamp;
    } else {
        block.DropHeld();
    }
    block.owedStamp = 0;
    block.records.clear();
    block.ForgetUnmade();
    block.ForgetDifferences();
    block.differencesInputsCount = 0;
    block.lastDifferencesInputs = -1;
    if (block.failure != nullptr)
        GiveUpFailure(std::exchange(block.failure, nullptr));
    block.failureLoading = nullptr;
}

void ReleaseBlock(Blocks::node_type&& node)
{
    Block& block = node.mapped();
    block.owner = nullptr;
    if (block.released) {
        block.released = false;
        --releasedCount;
    }
    ClearBlock(block);
    spareNodes.push_back(std::move(node));
}

} // namespace

namespace pending_blocks {

// The stamp of the deferral that takes up the blocks it revives with what
// they hold (0 outside DeferOwedDifferencesOfLayers).
uint64_t takingUpStamp = 0;

} // namespace pending_blocks

namespace {

// Makes a released block a block of its key again, empty unless it holds
// what the deferral taking it up appends (Block::heldOwedStamp).
void Revive(Block& block)
{
    Unrelease(block);
    block.ForgetParked();
    if ((block.heldOwedStamp != 0 && block.heldOwedStamp != takingUpStamp) || block.heldPattern != nullptr)
        block.DropHeld();
}

} // namespace

namespace pending_blocks {

// Takes the released blocks out of blocks.
[[gnu::noinline]] void SweepAllReleased()
{
    for (auto at = blocks.begin(); at != blocks.end();) {
        auto next = std::next(at);
        if (at->second.released) {
            at->second.released = false;
            at->second.owner = nullptr;
            slots.GiveAll(at->second.keptRecords);
            at->second.keptRecords.clear();
            at->second.DropHeld();
            spareNodes.push_back(blocks.extract(at));
        }
        at = next;
    }
    releasedCount = 0;
}

} // namespace pending_blocks

namespace {

// The items of the entries, appended to the layer result at the block's
// place in the entries' order: a record's with its values, a deferred one's
// with its keys, and the values left to their creation computed from their
// inputs, those of one layer pass once.
void CreateLayerItems(Handle layerResult)
{
    auto node = blocks.extract(layerResult);
    if (node.empty())
        return;
    // A block released in place stands for none.
    if (node.mapped().released) {
        ReleaseBlock(std::move(node));
        return;
    }
    // The block is no longer the layer result's for FindBlock.
    ForgetLastBlocks();
    node.mapped().owner = nullptr;
    MakeAnyUnmadeRecords(node.mapped());
    const Block& block = node.mapped();
    const LayerResponseKeys keys;
    std::vector<Handle> items(block.entries.size(), nullptr);
    for (size_t k = 0; k < block.entries.size(); ++k) {
        const Entry& entry = block.entries[k];
        Handle item = items[k] = AllocItem(IT_LAYRESXX);
        if (item == nullptr)
            continue;
        if (entry.record != nullptr) {
            WriteLayerRecord(item, entry.record);
        } else {
            keys.loading.Set(item, block.inputs[entry.inputs].loading);
            keys.loadType.Set(item, entry.loadType);
        }
    }
    std::vector<DeferredLayerItem> deferred;
    for (size_t i = 0; i < block.inputs.size(); ++i) {
        deferred.clear();
        for (size_t k = 0; k < block.entries.size(); ++k)
            if (block.entries[k].inputs == static_cast<int>(i) && items[k] != nullptr)
                deferred.push_back({items[k], block.entries[k].loadType, block.entries[k].record != nullptr});
        if (deferred.empty())
            continue;
        const DeferredInputs& source = block.inputs[i];
        if (!source.differences)
            WriteLayerResponseValues(source.inputs, deferred.data(), deferred.data() + deferred.size());
        else if (source.pass >= 0)
            WriteLayerResponseValues(block.inputs[source.pass].inputs, deferred.data(),
                                     deferred.data() + deferred.size());
        if (source.differences)
            for (const DeferredLayerItem& item : deferred)
                WriteLayerDifferences(item.item, item.loadType, source.inputs);
    }
    for (Handle item : items)
        if (item != nullptr && AppendChildItem(layerResult, item) != 0)
            FreeItem(item);
    // The failure result follows the entries' items: a load-only pend's is
    // made from its image, written first.
    if (node.mapped().failureIsImage) [[unlikely]] {
        Handle image = std::exchange(node.mapped().failure, nullptr);
        node.mapped().failureIsImage = false;
        if (pendingFailureWriter != nullptr)
            pendingFailureWriter(image, true);
        node.mapped().failure = FailureFromImage(image);
    } else if (node.mapped().failure != nullptr && pendingFailureWriter != nullptr) {
        pendingFailureWriter(node.mapped().failure, true);
    }
    if (Handle failure = std::exchange(node.mapped().failure, nullptr);
        failure != nullptr && AppendChildItem(layerResult, failure) != 0)
        FreeItem(failure);
    ReleaseBlock(std::move(node));
}

void DropLayerRecords(Handle layerResult)
{
    auto node = blocks.extract(layerResult);
    if (!node.empty())
        ReleaseBlock(std::move(node));
}

// Drops the layer result's pending children, the block being its: the block
// is released where it is, for a next block of the layer result to take up
// without a new entry in blocks.
[[gnu::always_inline]] inline void DropReleasingInPlace(Handle layerResult, Block& block)
{
    if ((layerResult->flags & ITEM_CHILDREN_PENDING) == 0) {
        DropPendingChildren(layerResult);
        return;
    }
    ClearBlock(block, true);
    block.released = true;
    ++releasedCount;
    // The block is given up already: the store only clears the mark.
    ForgetPendingChildren(layerResult);
    SweepReleased();
}

} // namespace

namespace pending_blocks {

// Gives back the records of a load-only pend's block made since the pend,
// their entries left unmade again, and those it kept from an earlier pass.
[[gnu::noinline]] void GiveBackLoadOnlyRecords(Block& block)
{
    const LoadOnlyLayerPattern* pattern = block.heldPattern.get();
    if (!block.records.empty()) {
        slots.GiveAll(block.records);
        block.records.clear();
        for (int u = 0; pattern != nullptr && u < pattern->unmadeCount; ++u)
            if (const size_t at = pattern->unmadeFirst + (pattern->unmadeOffsets >> (8 * u) & 0xff);
                at < block.entries.size())
                block.entries[at].record = nullptr;
    }
    if (!block.keptRecords.empty()) {
        slots.GiveAll(block.keptRecords);
        block.keptRecords.clear();
    }
}

} // namespace pending_blocks

namespace {

// Drops a load-only pend's block (Block::loadOnly), all of it of the
// loading: released where it is, with its entries and inputs kept while they
// are still its pattern's (Block::heldPattern) for the next load-only pend
// to take up; its failure image and source let go. Only records made since
// the pend are given back, and a failure result pended after it given up.
// Entries or inputs appended since the pend, and the pend's notes
// (Block::ForgetPendNotes), stay with the pattern held: every taker of a
// released block drops them all (Revive and SweepReleased through DropHeld)
// or writes the notes again after checking the counts
// (PendLoadOnlyLayerResponses); nothing reads a released block's notes.
[[gnu::noinline]] void DropLoadOnlyInPlace(Handle layerResult, Block& block)
{
    if ((layerResult->flags & ITEM_CHILDREN_PENDING) == 0) {
        DropPendingChildren(layerResult);
        return;
    }
    ForgetLastBlocks();
    ReleaseLoadOnlyInPlace(block);
    SweepReleased();
    // The block is given up already: the store only clears the mark.
    ForgetPendingChildren(layerResult);
}

// The blocks hold load responses and layer failure results: a walk for items
// of any type has them created.
const PendingChildrenProducer LayerRecordProducer = {CreateLayerItems, DropLayerRecords, -1};

} // namespace

namespace pending_blocks {

// The block of the layer result to append to: its pending block when that
// is at the end of its children, else a new one (any earlier block created
// first).
Block& BlockAtEnd(Handle layerResult)
{
    // A block with a failure result takes no more entries.
    if (const LastBlock& last = LastBlockOf(layerResult);
        layerResult == last.parent && last.generation == lastBlockGeneration &&
        LastCreatedChild(layerResult) == last.lastChild && last.block->failure == nullptr)
        return *last.block;
    if ((layerResult->flags & ITEM_CHILDREN_PENDING) == 0) {
        // The layer result's block released in place (its pending children
        // all dropped) is taken up again, as NewBlockAtEnd takes it up: a
        // block gets into blocks through NewBlockAtEnd only, which has set
        // the producer up before.
        if (Block* owned = OwnedBlock(layerResult); owned != nullptr && owned->released) {
            MarkChildrenPending(layerResult);
            Revive(*owned);
            return KeepLastBlock(layerResult, *owned);
        }
    } else if (FirstCreatedChild(layerResult) == nullptr || PendingBlockBefore(layerResult) == nullptr) {
        // A pending block precedes a created child, or sits at the end of none.
        if (Block* found = BlockInBlocks(layerResult);
            found != nullptr && !found->released && found->failure == nullptr)
            return KeepLastBlock(layerResult, *found);
    }
    return NewBlockAtEnd(layerResult);
}

// BlockAtEnd past the layer result's pending block at the end and its block
// released in place: its children marked pending, and its block in blocks
// taken up again or a new one.
[[gnu::noinline]] Block& NewBlockAtEnd(Handle layerResult)
{
    static const bool registered = [] {
        SetPendingChildrenProducer(IT_LAYRES, &LayerRecordProducer);
        return true;
    }();
    (void)registered;
    MarkChildrenPending(layerResult);
    // The layer result's block released in place is taken up again, as
    // blocks would give it.
    if (Block* owned = OwnedBlock(layerResult); owned != nullptr && owned->released) {
        Revive(*owned);
        return KeepLastBlock(layerResult, *owned);
    }
    Blocks::iterator place;
    if (spareNodes.empty()) {
        bool added = false;
        std::tie(place, added) = blocks.try_emplace(layerResult);
        if (!added) {
            if (place->second.released) {
                Revive(place->second);
            } else {
                ClearBlock(place->second);
                place->second = Block{};
            }
        }
    } else {
        Blocks::node_type node = std::move(spareNodes.back());
        spareNodes.pop_back();
        node.key() = layerResult;
        auto inserted = blocks.insert(std::move(node));
        place = inserted.position;
        if (!inserted.inserted) {
            if (place->second.released) {
                // The released block, cleared, is taken up again.
                Revive(place->second);
                spareNodes.push_back(std::move(inserted.node));
            } else {
                std::swap(place->second, inserted.node.mapped());
                ReleaseBlock(std::move(inserted.node));
            }
        }
    }
    place->second.owner = layerResult;
    OwnedBlockPlace(layerResult) = &place->second;
    return KeepLastBlock(layerResult, place->second);
}

} // namespace pending_blocks

namespace {

// The entries that PendLayerResponses appends for a list of items whose
// deferred ones and records of later values name the inputs at a place, with
// their records still null, and the places of the items that get records:
// kept from call to call, as the layers of a pass mostly leave the same
// items pending with their inputs at the same place of their blocks.
struct EntryPattern {
    std::vector<PendingLayerItem> items;
    // The mark of the list the items are (see PendLayerResponses), else 0.
    uint64_t itemsMark = 0;
    int inputsPlace = -1;
    std::vector<Entry> entries;
    std::vector<int> recordPlaces;
    // The load types of the shear pass among the items with records (a bit
    // a load type), and the places of the items of LLR_VAR_MECH and
    // LLR_CONST_MECH with records, and of LLR_VAR_ACT and LLR_CONST_ACT
    // (else -1).
    uint64_t shearTypes = 0;
    int mechanicalPlaces[2] = {-1, -1};
    int actingPlaces[2] = {-1, -1};
    // The places of the items whose records are left unmade (of the first
    // Block::MAX_UNMADE such items among the first 256 items; a layer pass
    // leaves no more), which count among the items with records in
    // shearTypes but have no place among recordPlaces nor in
    // mechanicalPlaces; and the same a byte each, in order (as
    // Block::unmadeOffsets).
    std::vector<int> unmadePlaces;
    uint64_t unmadeOffsets = 0;
    // Which of the items at actingPlaces are records of the actual loads
    // left unmade (as Block::unmadeActual), counted among those left unmade
    // above.
    unsigned unmadeActual = 0;
};

// The pattern of the items, with the mark of their list (0 for none).
const EntryPattern& PreparedPattern(const PendingLayerItem* items, int count, int inputsPlace, uint64_t itemsMark)
{
    static EntryPattern pattern;
    static_assert(sizeof(PendingLayerItem) == sizeof(int) + sizeof(PendingLayerKind), "items compare as bytes");
    if (inputsPlace == pattern.inputsPlace && static_cast<int>(pattern.items.size()) == count &&
        ((itemsMark != 0 && itemsMark == pattern.itemsMark) || count == 0 ||
         std::memcmp(items, pattern.items.data(), count * sizeof(PendingLayerItem)) == 0)) {
        pattern.itemsMark = itemsMark;
        return pattern;
    }
    pattern.items.assign(items, items + count);
    pattern.itemsMark = itemsMark;
    pattern.inputsPlace = inputsPlace;
    pattern.entries.clear();
    pattern.recordPlaces.clear();
    pattern.unmadePlaces.clear();
    pattern.unmadeOffsets = 0;
    pattern.unmadeActual = 0;
    pattern.shearTypes = 0;
    pattern.mechanicalPlaces[0] = pattern.mechanicalPlaces[1] = -1;
    pattern.actingPlaces[0] = pattern.actingPlaces[1] = -1;
    for (int k = 0; k < count; ++k) {
        const PendingLayerItem& item = items[k];
        // A record of an actual load left unmade is one of the items at
        // actingPlaces: only the first of each load type is.
        const bool actual = (item.loadType == LLR_VAR_ACT && pattern.actingPlaces[0] < 0) ||
                            (item.loadType == LLR_CONST_ACT && pattern.actingPlaces[1] < 0);
        if (item.kind == PendingLayerKind::Deferred) {
            pattern.entries.push_back({nullptr, item.loadType, inputsPlace});
        } else if ((item.kind == PendingLayerKind::UnmadeRecordOfLaterValues ||
                    (item.kind == PendingLayerKind::UnmadeRecordOfActualLoad && actual)) &&
                   pattern.unmadePlaces.size() < Block::MAX_UNMADE && k < 256) {
            pattern.entries.push_back({nullptr, item.loadType, inputsPlace});
            pattern.unmadeOffsets |= static_cast<uint64_t>(k) << (8 * pattern.unmadePlaces.size());
            pattern.unmadePlaces.push_back(k);
            if (item.loadType >= 0 && item.loadType < 64 && (ShearPassTypes >> item.loadType & 1) != 0)
                pattern.shearTypes |= uint64_t{1} << item.loadType;
            if (item.kind == PendingLayerKind::UnmadeRecordOfActualLoad) {
                const int m = item.loadType == LLR_VAR_ACT ? 0 : 1;
                pattern.actingPlaces[m] = k;
                pattern.unmadeActual |= 1u << m;
            }
        } else {
            const int valuesPlace = item.kind != PendingLayerKind::Record ? inputsPlace : -1;
            pattern.entries.push_back({nullptr, item.loadType, valuesPlace});
            pattern.recordPlaces.push_back(k);
            if (item.loadType >= 0 && item.loadType < 64 && (ShearPassTypes >> item.loadType & 1) != 0)
                pattern.shearTypes |= uint64_t{1} << item.loadType;
            if (item.loadType == LLR_VAR_MECH)
                pattern.mechanicalPlaces[0] = k;
            else if (item.loadType == LLR_CONST_MECH)
                pattern.mechanicalPlaces[1] = k;
            else if (item.loadType == LLR_VAR_ACT)
                pattern.actingPlaces[0] = k;
            else if (item.loadType == LLR_CONST_ACT)
                pattern.actingPlaces[1] = k;
        }
    }
    return pattern;
}

// The point values of a layer load-response item. A record that
// PendLayerResponses makes gets its point values before anything reads them:
// the layer pass writes them into a record of the kinds Record and
// RecordOfLaterLaminateStresses, and those of a record of later values are
// computed when it is created or completed (readers complete it first).
constexpr int RecordPointVars[] = {
    VRY_eps_1b, VRY_eps_1m, VRY_eps_1t, VRY_eps_2b, VRY_eps_2m, VRY_eps_2t, VRY_eps_6b, VRY_eps_6m, VRY_eps_6t,
    VRY_eps_sb, VRY_eps_sm, VRY_eps_st, VRY_eps_xb, VRY_eps_xm, VRY_eps_xt, VRY_eps_yb, VRY_eps_ym, VRY_eps_yt,
    VRY_sig_1b, VRY_sig_1m, VRY_sig_1t, VRY_sig_2b, VRY_sig_2m, VRY_sig_2t, VRY_sig_6b, VRY_sig_6m, VRY_sig_6t,
    VRY_sig_sb, VRY_sig_sm, VRY_sig_st, VRY_sig_xb, VRY_sig_xm, VRY_sig_xt, VRY_sig_yb, VRY_sig_ym, VRY_sig_yt,
};

// The keys of the records and the runs of bytes after the header that the
// template must supply to a reused record of PendLayerResponses: every byte
// but those of the point values (none found when a point value is not a
// double at its place in the item, or when the runs are too many to pay).
struct RecordLayout {
    LayerResponseKeys keys;
    // The places of the keys when they are written there, else -1.
    int loadingPlace = DirectPlace(IT_LAYRESXX, VRY_hLoading, SK_HANDLE);
    int loadTypePlace = DirectPlace(IT_LAYRESXX, VRY_loadtype, SK_INT);
    struct Run {
        size_t offset;
        size_t size;
    };
    // The point values (strains, then stresses) lie in two runs with other
    // values between them, right after the header: the bytes between the
    // runs and after them make two runs of their own.
    static constexpr int MAX_RUNS = 2;
    std::array<Run, MAX_RUNS> runs{};
    int runCount = 0;
    bool found = false;

    RecordLayout()
    {
        const int itemSize = ItemTypes[IT_LAYRESXX].itemSize;
        constexpr int header = static_cast<int>(sizeof(Item));
        if (itemSize <= header)
            return;
        std::vector<char> supplied(static_cast<size_t>(itemSize), 1);
        for (int var : RecordPointVars) {
            const int place = DirectPlace(IT_LAYRESXX, var, SK_DOUBLE);
            if (place < header || place + static_cast<int>(sizeof(double)) > itemSize)
                return;
            std::fill_n(supplied.begin() + place, sizeof(double), 0);
        }
        for (int at = header; at < itemSize;) {
            if (supplied[static_cast<size_t>(at)] == 0) {
                ++at;
                continue;
            }
            int end = at;
            while (end < itemSize && supplied[static_cast<size_t>(end)] != 0)
                ++end;
            if (runCount == MAX_RUNS)
                return;
            runs[static_cast<size_t>(runCount++)] = {static_cast<size_t>(at), static_cast<size_t>(end - at)};
            at = end;
        }
        // A missing run copies nothing.
        found = true;
        usual = loadingPlace >= 0 && loadTypePlace >= 0 && runs[0].size >= 16 && runs[0].size <= 32;
    }

    // The usual layout (see PendLayerResponsesAt): found, the keys at their
    // places and a short first run (RecordTaker::ShortFirstRun).
    bool usual = false;
};

// Takes the records of one pass from the slots, the slots' count and the
// template kept in locals while it does (Finish writes the count back).
// The template's bytes that a record of the usual layout (RecordLayout) is
// given when it is taken (its first run, of 16 to 32 bytes, as two copies
// of 16 that may overlap, and its second run), with its keys written, the
// places held in locals: the stores into the records and the copies may
// write anywhere, as far as the compiler knows.
struct KeyedRecordImage {
    const char* image;
    size_t firstAt, firstLast, secondAt, secondSize, secondLast, loadingPlace, loadTypePlace;
    // A second run of 128 to 256 bytes (the layout's own) is copied in line
    // as two copies of 128 that may overlap, without a call that the
    // record loop would keep its locals across.
    static constexpr size_t MID_RUN = 128;
    bool midSecondRun;

    KeyedRecordImage(Handle templateItem, const std::array<RecordLayout::Run, RecordLayout::MAX_RUNS>& runs,
                     const RecordLayout& layout)
        : image(reinterpret_cast<const char*>(templateItem)), firstAt(runs[0].offset),
          firstLast(runs[0].offset + runs[0].size - 16), secondAt(runs[1].offset), secondSize(runs[1].size),
          secondLast(runs[1].offset + runs[1].size - MID_RUN), loadingPlace(static_cast<size_t>(layout.loadingPlace)),
          loadTypePlace(static_cast<size_t>(layout.loadTypePlace)),
          midSecondRun(runs[1].size >= MID_RUN && runs[1].size <= 2 * MID_RUN)
    {
    }

    // Write with the second run copied in line (midSecondRun) or not.
    template <bool MidSecondRun>
    [[gnu::always_inline]] void WriteAs(Handle record, Handle loading, int loadType) const
    {
        char* bytes = reinterpret_cast<char*>(record);
        std::memcpy(bytes + firstAt, image + firstAt, 16);
        std::memcpy(bytes + firstLast, image + firstLast, 16);
        if constexpr (MidSecondRun) {
            std::memcpy(bytes + secondAt, image + secondAt, MID_RUN);
            std::memcpy(bytes + secondLast, image + secondLast, MID_RUN);
        } else {
            std::memcpy(bytes + secondAt, image + secondAt, secondSize);
        }
        std::memcpy(bytes + loadingPlace, &loading, sizeof loading);
        std::memcpy(bytes + loadTypePlace, &loadType, sizeof loadType);
    }

    [[gnu::always_inline]] void Write(Handle record, Handle loading, int loadType) const
    {
        if (midSecondRun)
            WriteAs<true>(record, loading, loadType);
        else
            WriteAs<false>(record, loading, loadType);
    }
};

class RecordTaker {
public:
    // Takes the records the block keeps (Block::keptRecords) first.
    RecordTaker(RecordSlots& slots, const RecordLayout& layout, std::vector<PendingLayerEntry>& kept)
        : slots_(slots), kept_(kept)
    {
        const ItemType& type = ItemTypes[IT_LAYRESXX];
        itemSize_ = static_cast<size_t>(type.itemSize);
        image_ = type.templateItem;
        if (itemSize_ > slots.size) {
            slots.FreeSpare();
            slots.size = itemSize_;
            // Kept ones are of the old size too.
            for (const PendingLayerEntry& entry : kept)
                std::free(entry.record);
            kept.clear();
        }
        spare_ = slots.spare.data();
        count_ = slots.count;
        keptRecords_ = kept.data();
        keptCount_ = kept.size();
        runsFound_ = layout.found;
        runs_ = layout.runs;
        shortFirstRun_ = runs_[0].size >= 16 && runs_[0].size <= 32;
    }

    // As RecordSlots::Take.
    [[gnu::always_inline]] Handle Take()
    {
        Handle slot = nullptr;
        if (count_ > 0) {
            slot = spare_[--count_];
        } else if ((slot = static_cast<Handle>(std::malloc(slots_.size))) == nullptr) {
            return nullptr;
        }
        std::memcpy(slot, image_, itemSize_);
        *slot = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, nullptr, nullptr};
        return slot;
    }

    // Take for a record of PendLayerResponses: a spare one gets the
    // template's bytes but those of the point values (the layout's runs),
    // which hold the values it had until its own are written.
    [[gnu::always_inline]] Handle TakeWritten()
    {
        Handle slot = nullptr;
        if (!runsFound_)
            return Take();
        if (keptCount_ > 0)
            slot = keptRecords_[--keptCount_].record;
        else if (count_ > 0)
            slot = spare_[--count_];
        else
            return Take();
        char* bytes = reinterpret_cast<char*>(slot);
        const char* image = reinterpret_cast<const char*>(image_);
        // A first run of 16 to 32 bytes as two copies of 16 that may overlap.
        if (shortFirstRun_) {
            const size_t at = runs_[0].offset, size = runs_[0].size;
            std::memcpy(bytes + at, image + at, 16);
            std::memcpy(bytes + at + size - 16, image + at + size - 16, 16);
        } else {
            std::memcpy(bytes + runs_[0].offset, image + runs_[0].offset, runs_[0].size);
        }
        std::memcpy(bytes + runs_[1].offset, image + runs_[1].offset, runs_[1].size);
        *slot = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, nullptr, nullptr};
        return slot;
    }

    void Finish()
    {
        slots_.count = count_;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(keptCount_), kept_.end());
    }

    bool ShortFirstRun() const { return runsFound_ && shortFirstRun_; }

    // The records of the items at the places (of the kinds that get one),
    // taken as TakeWritten takes them for a layout with a short first run
    // (ShortFirstRun) and the keys at their places, their keys written, into
    // records at their places and their entries (appended), and appends
    // those entries to out, in order. An item whose record cannot be made
    // gets none and its entry the load type -1. Returns how many records it
    // took.
    size_t TakeKeyed(Handle loading, const PendingLayerItem* items, const std::vector<int>& places,
                     const RecordLayout& layout, Entry* appended, Handle* records, std::vector<PendingLayerEntry>& out)
    {
        const KeyedRecordImage keyed{image_, runs_, layout};
        PendingLayerEntry* const keptRecords = keptRecords_;
        out.reserve(out.size() + places.size());
        Handle* const spare = spare_;
        size_t keptCount = keptCount_, count = count_;
        size_t taken = 0;
        for (const int k : places) {
            Handle slot;
            if (keptCount > 0) {
                slot = keptRecords[--keptCount].record;
            } else if (count > 0) {
                slot = spare[--count];
            } else {
                count_ = count;
                keptCount_ = keptCount;
                slot = Take();
                count = count_;
                if (slot == nullptr) {
                    appended[k].loadType = -1; // left out
                    continue;
                }
                // Take wrote the template's bytes: the short run again is the same.
            }
            *slot = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, nullptr, nullptr};
            const int loadType = items[k].loadType;
            keyed.Write(slot, loading, loadType);
            records[k] = slot;
            Entry& entry = appended[k];
            entry.record = slot;
            out.push_back({slot, loadType, entry.inputs});
            ++taken;
        }
        count_ = count;
        keptCount_ = keptCount;
        return taken;
    }

private:
    RecordSlots& slots_;
    std::vector<PendingLayerEntry>& kept_;
    size_t itemSize_ = 0;
    Handle image_ = nullptr;
    Handle* spare_ = nullptr;
    size_t count_ = 0;
    PendingLayerEntry* keptRecords_ = nullptr;
    size_t keptCount_ = 0;
    bool runsFound_ = false;
    bool shortFirstRun_ = false;
    std::array<RecordLayout::Run, RecordLayout::MAX_RUNS> runs_{};
};

// A new record of the loading and load type, or null.
[[gnu::always_inline]] inline Handle NewRecord(const LayerResponseKeys& keys, Handle loading, int loadType)
{
    Handle record = slots.Take();
    if (record != nullptr) {
        keys.loading.Set(record, loading);
        keys.loadType.Set(record, loadType);
    }
    return record;
}

// The transverse shear values of a layer load-response item, one after
// another in its layout (in any order) at place, else place is -1.
struct ShearZerosPlace {
    int place = -1;

    ShearZerosPlace()
    {
        constexpr int Vars[12] = {VRY_sig_4t,  VRY_sig_4m,  VRY_sig_4b,  VRY_sig_5t,  VRY_sig_5m,  VRY_sig_5b,
                                  VRY_sig_zxt, VRY_sig_zxm, VRY_sig_zxb, VRY_sig_yzt, VRY_sig_yzm, VRY_sig_yzb};
        std::array<int, 12> places;
        for (size_t k = 0; k < places.size(); ++k)
            if ((places[k] = DirectPlace(IT_LAYRESXX, Vars[k], SK_DOUBLE)) < static_cast<int>(sizeof(Item)))
                return;
        std::sort(places.begin(), places.end());
        for (size_t k = 1; k < places.size(); ++k)
            if (places[k] != places[0] + static_cast<int>(k * sizeof(double)))
                return;
        place = places[0];
    }
};

} // namespace

namespace pending_blocks {

// Makes the records the block leaves unmade, in the order of their entries:
// each a new record with its keys (the loading of its inputs) and, unless it
// is a mechanical one that the shear pass has not cleared, +0 at the
// transverse shear values (UnmadeRecordShearPlace); its point values are
// left to its creation or completion, as those of every record of later
// values. The block's records are those of its entries again, in order,
// and the pass's note (LastLayerPassRecords) holds them while it held every
// record before. A record of an actual load left unmade is made from its
// image instead: the image's bytes after the header, then its keys, which
// give it what the pass wrote into the image as it would have written them
// into the record (the pass's note then holds the record, not the image).
// A record that cannot be made leaves its entry out, as
// PendLayerResponses leaves it out. With passRecords, each made record is
// written there at its entry's place less passFirst.
[[gnu::noinline]] void MakeUnmadeRecords(Block& block, Handle* passRecords, size_t passFirst)
{
    const int count = block.unmadeCount;
    const bool cleared = block.unmadeMechanicalCleared;
    const unsigned actual = block.unmadeActual;
    const bool fromSource = block.unmadeFromSource;
    block.ForgetUnmade();
    const bool noted = block.passRecordsRun != 0 && block.records.size() == block.passRecordsCount;
    const LayerResponseKeys& keys = ForStoreLayout<RecordLayout>().keys;
    const int shearPlace = ForStoreLayout<ShearZerosPlace>().place;
    const size_t itemSize = static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize);
    bool leftOut = false;
    for (int u = 0; u < count; ++u) {
        const size_t at = block.UnmadePlace(u);
        Entry& entry = block.entries[at];
        const Handle loading = block.inputs[static_cast<size_t>(entry.inputs)].loading;
        const int m = entry.loadType == LLR_VAR_ACT ? 0 : entry.loadType == LLR_CONST_ACT ? 1 : -1;
        if (m >= 0 && (actual >> m & 1) != 0) {
            // The images are of the layout of the pend that left the record
            // unmade, as the block's other records are.
            Handle record = slots.Take();
            if (record == nullptr) {
                entry.loadType = -1; // left out below
                leftOut = true;
                continue;
            }
            const ActualImage image = ActualImageOf(block, m, fromSource);
            std::memcpy(reinterpret_cast<char*>(record) + sizeof(Item),
                        reinterpret_cast<const char*>(image.image) + sizeof(Item),
                        std::min(itemSize, image.size) - sizeof(Item));
            keys.loading.Set(record, loading);
            keys.loadType.Set(record, entry.loadType);
            entry.record = record;
            if (passRecords != nullptr)
                passRecords[at - passFirst] = record;
            if (noted)
                block.passActing[m] = record;
            continue;
        }
        Handle record = NewRecord(keys, loading, entry.loadType);
        if (record == nullptr) {
            entry.loadType = -1; // left out below
            leftOut = true;
            continue;
        }
        const bool mechanical = entry.loadType == LLR_VAR_MECH || entry.loadType == LLR_CONST_MECH;
        if ((!mechanical || cleared) && shearPlace >= 0) {
            constexpr double Zeros[12] = {};
            std::memcpy(reinterpret_cast<char*>(record) + shearPlace, Zeros, sizeof Zeros);
        }
        entry.record = record;
        if (passRecords != nullptr)
            passRecords[at - passFirst] = record;
        if (noted && mechanical)
            block.passRecords.mechanical[entry.loadType == LLR_VAR_MECH ? 0 : 1] = record;
    }
    if (leftOut) {
        std::erase_if(block.entries, [](const Entry& entry) { return entry.record == nullptr && entry.loadType < 0; });
        block.heldPattern.reset();
    }
    block.records.clear();
    for (const Entry& entry : block.entries)
        if (entry.record != nullptr)
            block.records.push_back(entry);
    if (noted)
        block.passRecordsCount = block.records.size();
}

} // namespace pending_blocks

namespace {

// Refills the block, released in place, with the records it keeps
// (Block::keptRecords), one an item at the places, in their order, as
// TakeKeyed takes records for the usual layout (RecordLayout::usual), and
// makes the kept list, its entries rewritten, the block's records, as the
// appends would make it (the block holds none before, and keeps as many
// records as there are places, of the slots' size). Which slot a record
// takes is seen by no reader. A kept record holds the header it was given
// when it was taken: nothing links a record, makes it current or frees it.
[[gnu::always_inline]] inline void RefillKeptRecords(Block& block, const RecordLayout& layout, Handle loading,
                                                     const PendingLayerItem* items, const std::vector<int>& places,
                                                     Entry* appended, Handle* records)
{
    const KeyedRecordImage keyed{ItemTypes[IT_LAYRESXX].templateItem, layout.runs, layout};
    auto refill = [&]<bool MidSecondRun>() {
        const int* place = places.data();
        for (PendingLayerEntry *entry = block.keptRecords.data(), *end = entry + block.keptRecords.size();
             entry != end; ++entry, ++place) {
            const int k = *place;
            Handle slot = entry->record;
            const int loadType = items[k].loadType;
            keyed.WriteAs<MidSecondRun>(slot, loading, loadType);
            records[k] = slot;
            appended[k].record = slot;
            entry->loadType = loadType;
            entry->inputs = appended[k].inputs;
        }
    };
    if (keyed.midSecondRun)
        refill.template operator()<true>();
    else
        refill.template operator()<false>();
    block.records.swap(block.keptRecords);
}

} // namespace

bool LaminateResponsesMayPend(Handle laminate)
{
    // A laminate that stores only the failure items gets two items a layer,
    // which cost less to create than a pending block costs to keep.
    constexpr int SandwichBits = LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM | LT_SANDW_METAL;
    return recordsOn && laminate != nullptr && (GetItemIntVar(laminate, VRL_iLaminateType) & SandwichBits) == 0 &&
           !LamStoresFailureItemsOnly(laminate);
}

bool LayerPlyMayPend(Handle layer)
{
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    return !IsCorePlyKind(ply != nullptr ? GetItemIntVar(ply, VRP_Physical) : 0);
}

void SetLayerResponsesPending(bool on)
{
    recordsOn = on;
}

Handle NewLayerResponseItem(Handle layerResult, Handle loading, int loadType, bool pending)
{
    const LayerResponseKeys& keys = ForStoreLayout<LayerResponseKeys>();
    if (pending && layerResult != nullptr) {
        Handle record = NewRecord(keys, loading, loadType);
        if (record != nullptr) {
            Block& block = BlockAtEnd(layerResult);
            MakeAnyUnmadeRecords(block);
            block.NoteLoading(loading);
            block.Append({record, loadType, -1});
        }
        return record;
    }
    return NewLayerResponseItemOf(keys, loading, loadType);
}

namespace {

// The block of the layer result to append to, as BlockAtEnd gives it: the
// view's while it is still at the end of the layer result's children and
// the layer result's (no block has gone since), else BlockAtEnd's.
[[gnu::always_inline]] inline Block& BlockToAppendTo(Handle layerResult, const LayerPassBlock* view)
{
    if (view != nullptr && view->appendTo != nullptr && view->generation == lastBlockGeneration &&
        LastCreatedChild(layerResult) == view->lastChild && static_cast<Block*>(view->appendTo)->failure == nullptr)
        return *static_cast<Block*>(view->appendTo);
    return BlockAtEnd(layerResult);
}

// Notes the records a pend made for the pattern's items (those made, in
// records; every one when everyRecord) for LastLayerPassRecords, unless the
// block held records of the loading of the shear pass's load types before
// (earlier).
[[gnu::always_inline]] inline void NotePassRecords(Block& block, Handle loading, const PendingLayerItem* items,
                                                   const EntryPattern& pattern, const Handle* records,
                                                   bool everyRecord, bool earlier)
{
    if (earlier) {
        block.passRecordsRun = 0;
        return;
    }
    LayerPassRecords& noted = block.passRecords;
    if (everyRecord) {
        noted.types = pattern.shearTypes;
        for (int m = 0; m < 2; ++m) {
            noted.mechanical[m] = pattern.mechanicalPlaces[m] >= 0 ? records[pattern.mechanicalPlaces[m]] : nullptr;
            block.passActing[m] = pattern.actingPlaces[m] >= 0 ? records[pattern.actingPlaces[m]] : nullptr;
        }
    } else {
        noted.types = 0;
        noted.mechanical[0] = noted.mechanical[1] = nullptr;
        block.passActing[0] = block.passActing[1] = nullptr;
        // Those left unmade are made on a pend that misses a record.
        for (const std::vector<int>* places : {&pattern.recordPlaces, &pattern.unmadePlaces})
            for (const int k : *places) {
                const int loadType = items[k].loadType;
                if (records[k] == nullptr || loadType < 0 || loadType >= 64 ||
                    (ShearPassTypes >> loadType & 1) == 0)
                    continue;
                noted.types |= uint64_t{1} << loadType;
                if (loadType == LLR_VAR_MECH)
                    noted.mechanical[0] = records[k];
                else if (loadType == LLR_CONST_MECH)
                    noted.mechanical[1] = records[k];
                else if (loadType == LLR_VAR_ACT)
                    block.passActing[0] = records[k];
                else if (loadType == LLR_CONST_ACT)
                    block.passActing[1] = records[k];
            }
    }
    block.passRecordsRun = layerPassRun;
    block.passRecordsLoading = loading;
    block.passRecordsCount = block.records.size();
}

void PendLayerResponsesAt(Handle layerResult, Handle loading, const LayerResponseInputs& inputs,
                          const PendingLayerItem* items, int count, Handle* records, const Handle* earlierRecords,
                          int earlierCount, const LayerPassBlock* view, uint64_t givenStandInTypes = 0,
                          uint64_t itemsMark = 0)
{
    std::fill(records, records + count, nullptr);
    if (layerResult == nullptr)
        return;
    const RecordLayout& layout = ForStoreLayout<RecordLayout>();
    const LayerResponseKeys& keys = layout.keys;
    Block& block = BlockToAppendTo(layerResult, view);
    MakeAnyUnmadeRecords(block);
    // Whether the block holds records of the loading of the shear pass's
    // load types already (LastLayerPassRecords).
    bool earlierShearRecords = false;
    for (const PendingLayerEntry& entry : block.records)
        if (entry.loadType >= 0 && entry.loadType < 64 && (ShearPassTypes >> entry.loadType & 1) != 0 &&
            keys.loading.Of(entry.record) == loading) {
            earlierShearRecords = true;
            break;
        }
    block.NoteLoading(loading);
    const int inputsPlace = static_cast<int>(block.inputs.size());
    block.inputs.emplace_back(loading, inputs);
    if (earlierCount > 0 || givenStandInTypes != 0) {
        // The load types of the stand-ins among the earlier records, those
        // given as bits among them, and whether they hold any record.
        uint64_t standInTypes = givenStandInTypes;
        bool anyRecord = false;
        const uintptr_t standInsStart = reinterpret_cast<uintptr_t>(standIns.data());
        for (const Handle* earlier = earlierRecords; earlier != earlierRecords + earlierCount; ++earlier) {
            const uintptr_t offset = reinterpret_cast<uintptr_t>(*earlier) - standInsStart;
            if (offset < standIns.size() * sizeof(Item))
                standInTypes |= uint64_t{1} << (offset / sizeof(Item));
            else if (*earlier != nullptr)
                anyRecord = true;
        }
        static_assert(LOAD_TYPE_COUNT <= 64, "a bit a load type");
        DeferredInputs* blockInputs = block.inputs.data();
        // Without earlier records, the deferred items of the terms that take
        // the pass's inputs are those of the stand-ins' load types; while the
        // block holds one list of differences, theirs are those inputs, and
        // their load types of the loading those noted (differencesTypes), as
        // the walk of the entries below finds them.
        if (!anyRecord && block.differencesInputsCount <= 1 && block.differencesOneLoading) {
            if (block.differencesInputsCount == 1 && block.differencesLoading == loading &&
                (block.differencesTypes & standInTypes) != 0)
                blockInputs[block.lastDifferencesInputs].pass = inputsPlace;
        } else {
            for (Entry& entry : block.entries) {
                // A deferred item of the thermal and moisture terms is found
                // by its stand-in and takes the pass's inputs through its own.
                if (entry.record == nullptr) {
                    DeferredInputs& differences = blockInputs[entry.inputs];
                    if (differences.differences && differences.loading == loading && entry.loadType >= 0 &&
                        entry.loadType < LOAD_TYPE_COUNT && (standInTypes >> entry.loadType & 1) != 0)
                        differences.pass = inputsPlace;
                } else if (anyRecord &&
                           std::find(earlierRecords, earlierRecords + earlierCount, entry.record) !=
                               earlierRecords + earlierCount) {
                    entry.inputs = inputsPlace;
                }
            }
        }
        if (anyRecord)
            for (PendingLayerEntry& entry : block.records)
                if (std::find(earlierRecords, earlierRecords + earlierCount, entry.record) !=
                    earlierRecords + earlierCount)
                    entry.inputs = inputsPlace;
    }
    // The entries are appended as prepared, then given their records; an
    // item whose record cannot be made is left out.
    const EntryPattern& pattern = PreparedPattern(items, count, inputsPlace, itemsMark);
    const size_t first = block.entries.size();
    block.entries.insert(block.entries.end(), pattern.entries.begin(), pattern.entries.end());
    Entry* appended = block.entries.data() + first;
    // The records the pattern leaves unmade (the block left none before:
    // MakeAnyUnmadeRecords above); a pend that misses a record makes them.
    block.unmadeCount = static_cast<int>(pattern.unmadePlaces.size());
    block.unmadeFirst = first;
    block.unmadeOffsets = pattern.unmadeOffsets;
    // The records of the actual loads left unmade have their images in
    // their places among the records, for the pass to write; without
    // images, those left unmade are made at once (the pass writes every
    // value of an actual load's record that its image would hold).
    if (const unsigned actual = pattern.unmadeActual; actual != 0) {
        if (Handle* images = block.actualImages.Ready(); images != nullptr) [[likely]] {
            block.unmadeActual = actual;
            for (int m = 0; m < 2; ++m)
                if ((actual >> m & 1) != 0)
                    records[pattern.actingPlaces[m]] = images[m];
        } else {
            MakeUnmadeRecords(block, records, first);
        }
    }
    // Nothing to take: every record the pattern has is left unmade. The
    // records the block keeps, which its passes no longer take, are given
    // back, so that its release keeps its records again (ClearBlock).
    if (pattern.recordPlaces.empty()) {
        if (!block.keptRecords.empty()) [[unlikely]] {
            slots.GiveAll(block.keptRecords);
            block.keptRecords.clear();
        }
        NotePassRecords(block, loading, items, pattern, records, true, earlierShearRecords);
        return;
    }
    // A block released in place, which keeps a record for each of the
    // pattern's, takes them up in order (RefillKeptRecords), as the taker
    // below would take them, every one.
    if (layout.usual && block.records.empty() && block.keptRecords.size() == pattern.recordPlaces.size() &&
        static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize) <= slots.size) {
        RefillKeptRecords(block, layout, loading, items, pattern.recordPlaces, appended, records);
        NotePassRecords(block, loading, items, pattern, records, true, earlierShearRecords);
        return;
    }
    RecordTaker taker(slots, layout, block.keptRecords);
    // The usual layout: the keys written at their places, as their Set
    // writes them into an item of their type, and the template's bytes in a
    // short run and a long one.
    if (layout.found && layout.loadingPlace >= 0 && layout.loadTypePlace >= 0 && taker.ShortFirstRun()) {
        const size_t taken = taker.TakeKeyed(loading, items, pattern.recordPlaces, layout, appended, records,
                                             block.records);
        taker.Finish();
        if (taken != pattern.recordPlaces.size()) {
            MakeAnyUnmadeRecordsOfPend(block, records, first);
            block.entries.erase(std::remove_if(block.entries.begin() + static_cast<std::ptrdiff_t>(first),
                                               block.entries.end(),
                                               [](const Entry& entry) { return entry.loadType < 0; }),
                                block.entries.end());
        }
        NotePassRecords(block, loading, items, pattern, records, taken == pattern.recordPlaces.size(),
                        earlierShearRecords);
        return;
    }
    block.records.reserve(block.records.size() + pattern.recordPlaces.size());
    bool everyRecord = true;
    const bool directKeys = layout.loadingPlace >= 0 && layout.loadTypePlace >= 0;
    for (int k : pattern.recordPlaces) {
        Handle record = taker.TakeWritten();
        if (record == nullptr) {
            appended[k].loadType = -1; // left out below
            everyRecord = false;
            continue;
        }
        if (directKeys) {
            *reinterpret_cast<Handle*>(reinterpret_cast<char*>(record) + layout.loadingPlace) = loading;
            *reinterpret_cast<int*>(reinterpret_cast<char*>(record) + layout.loadTypePlace) = items[k].loadType;
        } else {
            keys.loading.Set(record, loading);
            keys.loadType.Set(record, items[k].loadType);
        }
        records[k] = record;
        appended[k].record = record;
        block.records.push_back(appended[k]);
    }
    taker.Finish();
    if (!everyRecord) {
        MakeAnyUnmadeRecordsOfPend(block, records, first);
        block.entries.erase(std::remove_if(block.entries.begin() + static_cast<std::ptrdiff_t>(first),
                                           block.entries.end(),
                                           [](const Entry& entry) { return entry.loadType < 0; }),
                            block.entries.end());
    }
    NotePassRecords(block, loading, items, pattern, records, everyRecord, earlierShearRecords);
}

} // namespace

void PendLayerResponses(Handle layerResult, Handle loading, const LayerResponseInputs& inputs,
                        const PendingLayerItem* items, int count, Handle* records, const Handle* earlierRecords,
                        int earlierCount)
{
    PendLayerResponsesAt(layerResult, loading, inputs, items, count, records, earlierRecords, earlierCount, nullptr);
}

void PendLayerResponses(Handle layerResult, Handle loading, const LayerResponseInputs& inputs,
                        const PendingLayerItem* items, int count, Handle* records, const Handle* earlierRecords,
                        int earlierCount, const LayerPassBlock& view, uint64_t standInTypes, uint64_t itemsMark)
{
    PendLayerResponsesAt(layerResult, loading, inputs, items, count, records, earlierRecords, earlierCount, &view,
                         standInTypes, itemsMark);
}

uint64_t NewPendingItemsMark()
{
    static uint64_t lastMark = 0;
    return ++lastMark;
}

bool HasDeferredLayerResponses(Handle layerResult, Handle loading)
{
    const Block* block = FindBlock(layerResult);
    if (block == nullptr)
        return false;
    const std::vector<DeferredInputs>& inputs = block->inputs;
    return std::any_of(inputs.begin(), inputs.end(), [&](const DeferredInputs& deferred) {
        return deferred.loading == loading && !deferred.differences;
    });
}

LayerRecordList PendingLayerRecords(Handle layerResult)
{
    Block* block = FindBlock(layerResult);
    if (block == nullptr)
        return {};
    MakeAnyUnmadeRecords(*block);
    const std::vector<PendingLayerEntry>& records = block->records;
    return {records.data(), records.data() + records.size(), block->failure};
}

bool LastLayerPassRecords(Handle layerResult, Handle loading, LayerPassRecords& out)
{
    Block* block = FindBlock(layerResult);
    if (block == nullptr || block->passRecordsRun != layerPassRun || block->passRecordsLoading != loading ||
        block->records.size() != block->passRecordsCount)
        return false;
    MakeAnyUnmadeRecords(*block);
    out = block->passRecords;
    return true;
}

bool ClearLayerPassRecords(Handle layerResult, Handle loading, uint64_t types, LayerPassRecords& out)
{
    Block* block = FindBlock(layerResult);
    if (block == nullptr || block->passRecordsRun != layerPassRun || block->passRecordsLoading != loading ||
        block->records.size() != block->passRecordsCount || (types & ~block->passRecords.types) != 0)
        return false;
    out = block->passRecords;
    if (block->unmadeCount != 0)
        block->unmadeMechanicalCleared = true;
    return true;
}

int UnmadeRecordShearPlace()
{
    return ForStoreLayout<ShearZerosPlace>().place;
}

LayerRecordList PendingLayerRecords(Handle layerResult, Handle loading, LayerActingRecords& acting)
{
    acting = {};
    Block* block = FindBlock(layerResult);
    if (block == nullptr)
        return {};
    const std::vector<PendingLayerEntry>& records = block->records;
    // Every change of the block's records since the pend that noted them
    // cleared passRecordsRun; ending the pass's records leaves their keys.
    if (block->passRecordsRun != 0 && block->passRecordsLoading == loading &&
        records.size() == block->passRecordsCount) {
        acting.noted = true;
        acting.images = block->unmadeActual != 0;
        acting.variable = block->passActing[0];
        acting.constant = block->passActing[1];
    } else {
        MakeAnyUnmadeRecords(*block);
    }
    return {records.data(), records.data() + records.size(), block->failure};
}

void EndLayerPassRecords()
{
    ++layerPassRun;
}

LayerPassBlock LayerPassBlockOf(Handle layerResult, Handle loading)
{
    LayerPassBlock view;
    view.appendTo = nullptr;
    view.lastChild = nullptr;
    view.generation = 0;
    // The block last appended to, as FindBlock finds it; while the layer
    // result still ends with the child it ended with then, the block is at
    // the end of its children, as BlockAtEnd finds it.
    Block* block = nullptr;
    if (layerResult == nullptr) {
    } else if (const LastBlock& last = LastBlockOf(layerResult);
               last.parent == layerResult && last.generation == lastBlockGeneration) {
        block = last.block;
        if (LastCreatedChild(layerResult) == last.lastChild && block->failure == nullptr) {
            view.appendTo = last.block;
            view.lastChild = last.lastChild;
            view.generation = lastBlockGeneration;
        }
    } else {
        block = PendingBlockInBlocks(layerResult);
    }
    if (block == nullptr) {
        view.deferred = false;
        view.records = {};
        view.termStandIns = {};
        view.termTypes = 0;
        return view;
    }
    MakeAnyUnmadeRecords(*block);
    view.deferred = false;
    for (const DeferredInputs& deferred : block->inputs)
        if (deferred.loading == loading && !deferred.differences) {
            view.deferred = true;
            break;
        }
    view.records = {block->records.data(), block->records.data() + block->records.size(), block->failure};
    uint64_t types = 0;
    if (block->differencesOneLoading) {
        if (block->differencesLoading == loading)
            types = block->differencesTypes;
    } else {
        const DeferredInputs* inputs = block->inputs.data();
        for (const Entry& entry : block->entries)
            if (entry.record == nullptr && inputs[entry.inputs].differences && inputs[entry.inputs].loading == loading)
                types |= uint64_t{1} << entry.loadType;
    }
    constexpr int TermTypes[4] = {LLR_VAR_TEMP, LLR_VAR_MOIST, LLR_CONST_TEMP, LLR_CONST_MOIST};
    constexpr uint64_t TermBits = uint64_t{1} << LLR_VAR_TEMP | uint64_t{1} << LLR_VAR_MOIST |
                                  uint64_t{1} << LLR_CONST_TEMP | uint64_t{1} << LLR_CONST_MOIST;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        view.termStandIns[k] = (types >> TermTypes[k] & 1) != 0 ? &standIns[TermTypes[k]] : nullptr;
    view.termTypes = types & TermBits;
    return view;
}

void CompleteLayerRecord(Handle layerResult, Handle item)
{
    if (item == nullptr || layerResult == nullptr || (layerResult->flags & ITEM_CHILDREN_PENDING) == 0)
        return;
    auto found = blocks.find(layerResult);
    if (found == blocks.end() || found->second.released)
        return;
    Block& block = found->second;
    auto isItem = [item](const auto& entry) { return entry.record == item; };
    auto record = std::find_if(block.records.begin(), block.records.end(), isItem);
    if (record == block.records.end() || record->inputs < 0)
        return;
    block.passRecordsRun = 0;
    block.heldPattern.reset();
    const DeferredLayerItem completed = {item, record->loadType, true};
    WriteLayerResponseValues(block.inputs[record->inputs].inputs, &completed, &completed + 1);
    // Its creation takes the values from the record now.
    record->inputs = -1;
    std::find_if(block.entries.begin(), block.entries.end(), isItem)->inputs = -1;
}

namespace {

// DropReleasingInPlace out of line, so that DropPendingLayerResponses keeps
// no frame on its way to DropLoadOnlyInPlace.
[[gnu::noinline]] void DropWholeBlock(Handle layerResult, Block& block)
{
    DropReleasingInPlace(layerResult, block);
}

// DropPendingLayerResponses of a block with entries or a failure result of
// another loading: those of the loading go, the block stays pending unless
// nothing is left.
[[gnu::noinline]] void DropLoadingOfBlock(Handle layerResult, Block& block, Handle loading)
{
    std::vector<Entry>& entries = block.entries;
    MakeAnyUnmadeRecords(block);
    block.heldPattern.reset();
    if (block.failure != nullptr && block.failureLoading == loading) {
        if (block.failureIsImage) {
            block.failure = nullptr;
            block.failureIsImage = false;
        } else {
            GiveUpFailure(std::exchange(block.failure, nullptr));
        }
        block.failureLoading = nullptr;
    }
    block.passRecordsRun = 0;
    block.owedStamp = 0;
    const VarAtPlace<Handle>& key = ForStoreLayout<LayerResponseKeys>().loading;
    std::erase_if(block.records, [&](const PendingLayerEntry& entry) { return key.Of(entry.record) == loading; });
    size_t kept = 0;
    for (const Entry& entry : entries) {
        if (entry.record == nullptr ? block.inputs[entry.inputs].loading != loading : key.Of(entry.record) != loading)
            entries[kept++] = entry;
        else if (entry.record != nullptr)
            slots.Give(entry.record);
    }
    entries.resize(kept);
    block.ForgetDifferences();
    for (const Entry& entry : entries)
        if (entry.record == nullptr && block.inputs[entry.inputs].differences)
            block.NoteDifferences(block.inputs[entry.inputs].loading, entry.loadType);
    block.oneLoading = false;
    for (DeferredInputs& deferred : block.inputs)
        if (deferred.loading == loading)
            deferred.loading = nullptr;
    ForgetLastBlocks();
    if (kept == 0 && block.failure == nullptr)
        DropReleasingInPlace(layerResult, block);
}

} // namespace

void DropPendingLayerResponses(Handle layerResult, Handle loading)
{
    Block* found = BlockInBlocks(layerResult);
    if (found == nullptr || found->released)
        return;
    Block& block = *found;
    // A block whose entries and failure result are all of the loading goes
    // whole, its records given back as the entries are.
    if (block.oneLoading && (block.loading == loading || (block.entries.empty() && block.failure == nullptr))) {
        if (block.loadOnly != nullptr)
            DropLoadOnlyInPlace(layerResult, block);
        else
            DropWholeBlock(layerResult, block);
        return;
    }
    DropLoadingOfBlock(layerResult, block, loading);
}

Handle PendLayerFailureResult(Handle layerResult, Handle loading)
{
    if (layerResult == nullptr || (layerResult->flags & ITEM_CHILDREN_PENDING) == 0)
        return nullptr;
    // The block last appended to while the children still end with it, as
    // BlockAtEnd finds it, else the block when it ends the children.
    Block* block = nullptr;
    if (const LastBlock& last = LastBlockOf(layerResult); layerResult == last.parent &&
                                                          last.generation == lastBlockGeneration &&
                                                          LastCreatedChild(layerResult) == last.lastChild)
        block = last.block;
    else if (PendingBlockBefore(layerResult) == nullptr)
        block = FindBlockOutOfLine(layerResult);
    if (block == nullptr || block->failure != nullptr)
        return nullptr;
    Handle item = NewFailureItem();
    if (item == nullptr)
        return nullptr;
    block->NoteLoading(loading);
    block->failure = item;
    block->failureLoading = loading;
    return item;
}

void SetPendingFailuresMayBeCurrent(bool on)
{
    failuresMayBeCurrent = on;
}

void SetPendingFailureWriter(void (*writer)(Handle failure, bool created))
{
    pendingFailureWriter = writer;
}

// ---- images of load-only pends ----

namespace {

// An unlinked copy of from (else of the type's template item) in memory of
// its own, its header that of a new item of the type; null for an item of
// another type or without a template.
Handle NewImageOfType(int itemType, Handle from)
{
    const ItemType& type = ItemTypes[itemType];
    if (type.templateItem == nullptr || type.itemSize <= static_cast<int>(sizeof(Item)) ||
        (from != nullptr && from->type != itemType))
        return nullptr;
    const size_t size = static_cast<size_t>(type.itemSize);
    Handle image = static_cast<Handle>(std::malloc(size));
    if (image == nullptr)
        return nullptr;
    std::memcpy(image, from != nullptr ? from : type.templateItem, size);
    *image = Item{nullptr, nullptr, nullptr, itemType, 0, nullptr, nullptr};
    return image;
}

} // namespace

Handle NewLoadOnlyActualImage(Handle from)
{
    Handle image = NewImageOfType(IT_LAYRESXX, from);
    if (image != nullptr)
        image->previous = image; // IsActualLoadImage
    return image;
}

Handle NewLoadOnlyFailureImage(Handle from)
{
    const FailureOwnedPlaces& owned = ForStoreLayout<FailureOwnedPlaces>();
    if (!owned.keepable)
        return nullptr;
    Handle image = NewImageOfType(IT_LAYRESRF, from);
    if (image != nullptr)
        OwnFailureStorage(image, owned);
    return image;
}

Handle NewFailureResultOfImage(Handle image)
{
    if (image == nullptr || image->type != IT_LAYRESRF || !ForStoreLayout<FailureOwnedPlaces>().keepable)
        return nullptr;
    return FailureFromImage(image);
}

void FreeLoadOnlyImage(Handle image, uint64_t layout)
{
    if (image == nullptr)
        return;
    if (image->type == IT_LAYRESRF) {
        if (pendingFailureWriter != nullptr)
            pendingFailureWriter(image, false);
        // The places of an earlier layout are gone with it.
        if (layout != StoreLayoutGeneration()) {
            setAsideSources.images.push_back(image);
            return;
        }
        const FailureOwnedPlaces& owned = ForStoreLayout<FailureOwnedPlaces>();
        char* bytes = reinterpret_cast<char*>(image);
        for (int place : owned.texts)
            if (*reinterpret_cast<char**>(bytes + place) != nullptr)
                SetItemStringAtPlace(image, place, nullptr);
        for (int place : owned.tables)
            ReleaseStringArray(reinterpret_cast<Array*>(bytes + place));
    }
    std::free(image);
}

LoadOnlyLayerSource::~LoadOnlyLayerSource()
{
    for (Handle image : actualImages)
        FreeLoadOnlyImage(image, layout);
    FreeLoadOnlyImage(failure, layout);
}
