// The pending blocks of layer results shared by the files of their jobs: a
// block's entries, records, inputs and notes, where blocks are kept and
// found, and the release of a load-only pend's block (pendingresponses.cpp
// holds the blocks and the layer pass's pends, pendingdifferences.cpp the
// deferred items of the thermal and moisture terms, loadonlypends.cpp the
// load-only pends of a run).
#pragma once

#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/layeritems_internal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pending_blocks {

// The stand-ins of DifferencesStandIn, one a load type, made before any
// code runs (constant initialization).
extern std::array<Item, LOAD_TYPE_COUNT> standIns;

inline Handle StandIn(int loadType)
{
    return loadType >= 0 && loadType < LOAD_TYPE_COUNT ? &standIns[loadType] : nullptr;
}

// Record storage: blocks of the item size, kept for reuse once their record
// is created or dropped. The spare ones are the first `count` of `spare`,
// which is only ever grown, so that giving back writes no more than the slot.
struct RecordSlots {
    std::vector<Handle> spare;
    size_t count = 0;
    size_t size = 0;

    RecordSlots() = default;
    RecordSlots(const RecordSlots&) = delete;
    RecordSlots& operator=(const RecordSlots&) = delete;
    ~RecordSlots() { FreeSpare(); }

    void FreeSpare()
    {
        for (size_t k = 0; k < count; ++k)
            std::free(spare[k]);
        count = 0;
    }

    [[gnu::always_inline]] Handle Take()
    {
        const ItemType& type = ItemTypes[IT_LAYRESXX];
        const size_t itemSize = static_cast<size_t>(type.itemSize);
        if (itemSize > size) {
            FreeSpare();
            size = itemSize;
        }
        Handle slot = nullptr;
        if (count > 0) {
            slot = spare[--count];
        } else if ((slot = static_cast<Handle>(std::malloc(size))) == nullptr) {
            return nullptr;
        }
        std::memcpy(slot, type.templateItem, itemSize);
        *slot = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, nullptr, nullptr};
        return slot;
    }

    // Room for `more` slots after the spare ones.
    void Reserve(size_t more)
    {
        if (spare.size() - count < more)
            spare.resize(std::max(count + more, 2 * spare.size()));
    }

    void Give(Handle slot)
    {
        Reserve(1);
        spare[count++] = slot;
    }

    // Gives back the records of the entries, in their order.
    void GiveAll(const std::vector<PendingLayerEntry>& entries)
    {
        Reserve(entries.size());
        Handle* to = spare.data() + count;
        for (const PendingLayerEntry& entry : entries)
            *to++ = entry.record;
        count += entries.size();
    }
};

// The images of a block's records of the actual loads (LLR_VAR_ACT, then
// LLR_CONST_ACT) left unmade: each a copy of the template of the store's
// layout (made anew for another layout), its header marking it an image
// (IsActualLoadImage); a pass writes a record's values into its image as
// into the record, which nothing else writes. An image thus holds every
// byte of the record the pass would have written but for its header and
// keys (what a record is taken with, RecordSlots::Take).
struct ActualLoadImages {
    Handle images[2] = {nullptr, nullptr};
    uint64_t layout = 0;
    size_t size = 0;

    ActualLoadImages() = default;
    ActualLoadImages(ActualLoadImages&& other) noexcept
        : images{std::exchange(other.images[0], nullptr), std::exchange(other.images[1], nullptr)},
          layout(other.layout), size(other.size)
    {
    }
    ActualLoadImages& operator=(ActualLoadImages&& other) noexcept
    {
        if (this != &other) {
            Free();
            images[0] = std::exchange(other.images[0], nullptr);
            images[1] = std::exchange(other.images[1], nullptr);
            layout = other.layout;
            size = other.size;
        }
        return *this;
    }
    ~ActualLoadImages() { Free(); }

    void Free()
    {
        for (Handle& image : images)
            std::free(std::exchange(image, nullptr));
    }

    // The images of the store's layout, made when missing; null when they
    // cannot be made.
    [[gnu::always_inline]] Handle* Ready()
    {
        if (images[1] != nullptr && layout == StoreLayoutGeneration()) [[likely]]
            return images;
        return Make();
    }

    [[gnu::noinline]] Handle* Make()
    {
        Free();
        const ItemType& type = ItemTypes[IT_LAYRESXX];
        if (type.templateItem == nullptr || type.itemSize <= static_cast<int>(sizeof(Item)))
            return nullptr;
        const size_t size = static_cast<size_t>(type.itemSize);
        for (Handle& image : images) {
            if ((image = static_cast<Handle>(std::malloc(size))) == nullptr) {
                Free();
                return nullptr;
            }
            std::memcpy(image, type.templateItem, size);
            *image = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, image, nullptr};
        }
        layout = StoreLayoutGeneration();
        this->size = size;
        return images;
    }
};

// An entry of a block, as PendingLayerEntry holds it but without default
// values: runs of entries are copied as bytes.
struct Entry {
    Handle record;
    int loadType;
    int inputs;

    operator PendingLayerEntry() const { return {record, loadType, inputs}; }
};

static_assert(std::is_trivial_v<Entry>);

// A layer pass's inputs of its deferred items, with their loading (null
// once they are dropped). Those of the deferred items of the thermal and
// moisture terms (differences) hold only their differences, and the place of
// the inputs of the layer pass that found them (pass, else -1).
struct DeferredInputs {
    Handle loading = nullptr;
    LayerResponseInputs inputs;
    bool differences = false;
    int pass = -1;

    DeferredInputs() = default;
    // A layer pass's inputs, copied in place.
    DeferredInputs(Handle passLoading, const LayerResponseInputs& passInputs)
        : loading(passLoading), inputs(passInputs)
    {
    }
};

// The pending block of a layer result: its entries in order, those with a
// record among them again (records, which the readers of the records walk
// without passing the deferred ones), the inputs its deferred entries name,
// the loading of every entry while they all have one (oneLoading), and the
// layer failure result that follows the entries, with its loading: an item
// linked nowhere until the block's items are created (PendLayerFailureResult).
// A block with a failure result takes no more entries.
struct Block {
    std::vector<Entry> entries;
    std::vector<PendingLayerEntry> records;
    std::vector<DeferredInputs> inputs;
    Handle loading = nullptr;
    bool oneLoading = true;
    Handle failure = nullptr;
    Handle failureLoading = nullptr;
    // Dropped, cleared and left in blocks for the next block of its key.
    bool released = false;
    // Its key in blocks, null while it is in none (OwnedBlock).
    Handle owner = nullptr;
    // The load types of its deferred entries of the thermal and moisture
    // terms, and their loading while they all have one (else
    // differencesOneLoading is false and the entries tell).
    uint64_t differencesTypes = 0;
    Handle differencesLoading = nullptr;
    bool differencesOneLoading = true;
    // How many of its inputs hold differences, and the place of the last.
    int differencesInputsCount = 0;
    int lastDifferencesInputs = -1;
    // The records of its entries when it was last released in place, kept
    // for its next pass to take before the spare slots (their values are
    // those of given-back records: the pass writes them as it writes those).
    std::vector<PendingLayerEntry> keptRecords;
    // What the terms' deferral of the layers (DeferOwedDifferencesOfLayers)
    // appended to the block while it was empty, when its entries and inputs
    // begin with that still: the deferral's stamp (owedStamp, else 0) and
    // its count of entries (owedEntries; one inputs). Any other write into
    // those entries or inputs sets the stamp to 0.
    uint64_t owedStamp = 0;
    int owedEntries = 0;
    // While released in place, the stamp of what its entries and inputs
    // still hold, the deferral's only (else 0, and they are empty): only a
    // deferral of the same stamp takes them up again; a block taken up
    // otherwise (Revive) is emptied first.
    uint64_t heldOwedStamp = 0;

    // Empties the entries and inputs, and what they held, with the notes
    // of a load-only pend that a drop leaves with them (ForgetPendNotes) and
    // the source a parked block keeps (parked).
    void DropHeld()
    {
        entries.clear();
        inputs.clear();
        heldOwedStamp = 0;
        heldPattern.reset();
        ForgetPendNotes();
        ForgetParked();
    }

    // Lets go the source of a block released in place as parked.
    void ForgetParked()
    {
        if (parked) {
            parked = false;
            loadOnly->parked = false;
            loadOnly.reset();
        }
    }

    // Forgets what a pend noted of its entries: the pass's note, the
    // deferral's stamp, the records left unmade and the differences.
    void ForgetPendNotes()
    {
        passRecordsRun = 0;
        owedStamp = 0;
        ForgetUnmade();
        ForgetDifferences();
        differencesInputsCount = 0;
        lastDifferencesInputs = -1;
    }

    // Of a load-only pend (PendLoadOnlyLayerResponses): its source, which
    // holds the images its records of the actual loads left unmade are made
    // from (while unmadeFromSource) and, with failureIsImage, the failure
    // image that stands for its failure result; null for any other block.
    std::shared_ptr<LoadOnlyLayerSource> loadOnly;
    bool unmadeFromSource = false;
    bool failureIsImage = false;
    // Released in place by the drop of a run's load-only pends while it held
    // what its pend gave it and nothing else (DropLoadOnlyLayerPends): its
    // entries, inputs and notes are still the pend's, and it keeps its
    // source (loadOnly), so that the next pend of the same source and
    // loading gives it the run's inputs alone. Every other taker of a
    // released block lets the source go first (ForgetParked, through
    // DropHeld or ClearBlock).
    bool parked = false;
    // The pattern whose entries and inputs the block holds as a load-only
    // pend gave them (but for the records of those left unmade, once made,
    // and entries and inputs appended after them), else null: kept while the
    // block is released in place, for the next load-only pend of the pattern
    // to take them up. Any other write into them resets it.
    std::shared_ptr<const LoadOnlyLayerPattern> heldPattern;

    // What LastLayerPassRecords gives: the records of the shear pass's load
    // types that the last pend left for its loading, while passRecordsRun
    // is layerPassRun and the block holds passRecordsCount records (0 when
    // anything else changed them).
    uint64_t passRecordsRun = 0;
    Handle passRecordsLoading = nullptr;
    size_t passRecordsCount = 0;
    LayerPassRecords passRecords;
    // The records of LLR_VAR_ACT and LLR_CONST_ACT among them (null where
    // there is none), which hold their keys after the pass (passRecordsRun
    // not 0).
    Handle passActing[2] = {nullptr, nullptr};
    // The records of later values that the last pend left unmade
    // (PendingLayerKind::UnmadeRecordOfLaterValues), whose entries look
    // deferred (no record, the pass's inputs) until a reader of the records
    // has them made (MakeUnmadeRecords): how many, the place of the pend's
    // first entry and, a byte each in order, the places of theirs after it;
    // and whether the shear pass cleared the mechanical ones among them
    // (ClearLayerPassRecords).
    static constexpr int MAX_UNMADE = 8;
    int unmadeCount = 0;
    size_t unmadeFirst = 0;
    uint64_t unmadeOffsets = 0;
    bool unmadeMechanicalCleared = false;
    // Of the records left unmade, those of the actual loads
    // (PendingLayerKind::UnmadeRecordOfActualLoad), made from their images:
    // bit 0 LLR_VAR_ACT's, bit 1 LLR_CONST_ACT's. passActing holds the
    // images of those while the pass's note holds.
    unsigned unmadeActual = 0;
    ActualLoadImages actualImages;

    // The place among the entries of the u-th record left unmade.
    size_t UnmadePlace(int u) const { return unmadeFirst + (unmadeOffsets >> (8 * u) & 0xff); }

    // Forgets the records left unmade, their entries gone or made.
    void ForgetUnmade()
    {
        unmadeCount = 0;
        unmadeMechanicalCleared = false;
        unmadeActual = 0;
        unmadeFromSource = false;
    }

    // Notes the loading of entries about to be appended.
    void NoteLoading(Handle entryLoading)
    {
        if (entries.empty()) {
            loading = entryLoading;
            oneLoading = true;
        } else if (entryLoading != loading) {
            oneLoading = false;
        }
    }

    // Notes a deferred entry of the thermal and moisture terms of the
    // loading and load type about to be appended.
    void NoteDifferences(Handle entryLoading, int loadType)
    {
        if (differencesTypes == 0)
            differencesLoading = entryLoading;
        else if (entryLoading != differencesLoading)
            differencesOneLoading = false;
        differencesTypes |= uint64_t{1} << loadType;
    }

    // Forgets the deferred entries of the terms noted.
    void ForgetDifferences()
    {
        differencesTypes = 0;
        differencesLoading = nullptr;
        differencesOneLoading = true;
    }

    // Appends the entry (to records as well when it has one).
    void Append(const PendingLayerEntry& entry)
    {
        passRecordsRun = 0;
        entries.push_back({entry.record, entry.loadType, entry.inputs});
        if (entry.record != nullptr)
            records.push_back(entry);
    }
};

// The load types whose layer items the transverse shear pass writes (a bit
// a load type).
constexpr uint64_t ShearPassTypes = uint64_t{1} << LLR_VAR_MECH | uint64_t{1} << LLR_VAR_ACT |
                                    uint64_t{1} << LLR_CONST_MECH | uint64_t{1} << LLR_CONST_ACT |
                                    uint64_t{1} << LLR_RES_MECH | uint64_t{1} << LLR_RES_ACT;
static_assert(LLR_RES_ACT < 64 && LLR_RES_MECH < 64 && LLR_CONST_ACT < 64, "a bit a load type");

// Makes the records the block leaves unmade (Block::unmade), see below.
void MakeUnmadeRecords(Block& block, Handle* passRecords = nullptr, size_t passFirst = 0);

// Makes them when the block leaves any.
[[gnu::always_inline]] inline void MakeAnyUnmadeRecords(Block& block)
{
    if (block.unmadeCount != 0)
        MakeUnmadeRecords(block);
}

// MakeAnyUnmadeRecords for a pend that misses a record, whose entries begin
// at first: each made record at its item's place in records.
inline void MakeAnyUnmadeRecordsOfPend(Block& block, Handle* records, size_t first)
{
    if (block.unmadeCount != 0)
        MakeUnmadeRecords(block, records, first);
}

// The blocks' records of LastLayerPassRecords hold for this run only (at 0
// for none).
extern uint64_t layerPassRun;

// Record storage of the blocks (the slots outlive the blocks, which give
// theirs back at exit).
extern RecordSlots slots;

// Gives up a pending failure result: kept, its texts and tables released
// and its values those of a new item again, or freed.
void GiveUpFailure(Handle item);

// The block's image of the record of an actual load (m 0 LLR_VAR_ACT, 1
// LLR_CONST_ACT) left unmade, and the size of the block's images.
struct ActualImage {
    Handle image;
    size_t size;
};

inline ActualImage ActualImageOf(const Block& block, int m, bool fromSource)
{
    if (fromSource)
        return {block.loadOnly->actualImages[m], static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize)};
    return {block.actualImages.images[m], block.actualImages.size};
}

struct Blocks : std::unordered_map<Handle, Block> {
    Blocks() = default;
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    // Gives the blocks' records back and sets their failure results and
    // sources aside, without touching the store, which may be gone.
    ~Blocks();
};

// The block of each layer result with pending children; the map nodes of
// dropped blocks, with their storage, are kept for the next ones.
extern Blocks blocks;
extern std::vector<Blocks::node_type> spareNodes;

// A block last appended to, with the last child its parent had then: while
// the parent still ends with that child, nothing has been appended after the
// block, which is therefore still at the end. The last ones are kept, one a
// place (LastBlockOf), so that passes that go from layer to layer find them;
// all are forgotten when any block goes.
struct LastBlock {
    Handle parent = nullptr;
    Handle lastChild = nullptr;
    Block* block = nullptr;
    uint64_t generation = 0; // lastBlockGeneration when it was kept
};

constexpr int LAST_BLOCK_PLACE_BITS = 7;
extern std::array<LastBlock, size_t{1} << LAST_BLOCK_PLACE_BITS> lastBlocks;

// The place of the parent's last block: the top bits of its address times
// 2^64 / golden ratio, which spreads items of any size over the places.
inline LastBlock& LastBlockOf(Handle parent)
{
    constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15;
    return lastBlocks[(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(parent)) * Multiplier) >>
                      (64 - LAST_BLOCK_PLACE_BITS)];
}

// Starts at 1, so that no place holds a block of the current generation
// before it is kept there.
extern uint64_t lastBlockGeneration;

// The block in blocks of a parent, released or not, one a place as the last
// blocks: a block found at the parent's place is the parent's while its
// owner is the parent. Blocks stay where they are until exit (those taken
// out of blocks wait in spareNodes), so the places never point at freed ones.
extern std::array<Block*, size_t{1} << LAST_BLOCK_PLACE_BITS> ownedBlocks;

inline Block*& OwnedBlockPlace(Handle parent)
{
    constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15;
    return ownedBlocks[(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(parent)) * Multiplier) >>
                       (64 - LAST_BLOCK_PLACE_BITS)];
}

// The parent's block in blocks (released or not), when its place holds it,
// else null (it may still be in blocks).
inline Block* OwnedBlock(Handle parent)
{
    Block* block = OwnedBlockPlace(parent);
    return block != nullptr && block->owner == parent ? block : nullptr;
}

// The parent's block in blocks (released or not), or null.
inline Block* BlockInBlocks(Handle parent)
{
    if (Block* owned = OwnedBlock(parent))
        return owned;
    auto found = blocks.find(parent);
    return found != blocks.end() ? &found->second : nullptr;
}

inline void ForgetLastBlocks()
{
    ++lastBlockGeneration;
}

// The layer result's block in blocks unless released, or null.
Block* PendingBlockInBlocks(Handle layerResult);

// The pending block of the layer result, or null: the block last appended
// to when it is the layer result's, without a map lookup.
[[gnu::always_inline]] inline Block* FindBlock(Handle layerResult)
{
    if (const LastBlock& last = LastBlockOf(layerResult);
        last.parent == layerResult && last.generation == lastBlockGeneration)
        return last.block;
    return PendingBlockInBlocks(layerResult);
}

// Keeps the block as the last one appended to of the parent, which ends
// with its block now.
inline Block& KeepLastBlock(Handle parent, Block& block)
{
    LastBlockOf(parent) = {parent, LastCreatedChild(parent), &block, lastBlockGeneration};
    return block;
}

// Blocks left released in blocks: they stand for none, and are taken out
// (SweepReleased) once there are many of them.
extern size_t releasedCount;

// The stamp of the deferral that takes up the blocks it revives with what
// they hold (0 outside DeferOwedDifferencesOfLayers).
extern uint64_t takingUpStamp;

// Makes a released block a block of its key again, as it is.
inline void Unrelease(Block& block)
{
    block.released = false;
    --releasedCount;
}

// Takes the released blocks out of blocks.
void SweepAllReleased();

// Takes the released blocks out of blocks once they are many.
[[gnu::always_inline]] inline void SweepReleased()
{
    if (releasedCount > 64 && releasedCount > blocks.size() / 2) [[unlikely]]
        SweepAllReleased();
}

// Gives back the records of a load-only pend's block made since the pend,
// their entries left unmade again, and those it kept from an earlier pass.
void GiveBackLoadOnlyRecords(Block& block);

// The block's part of DropLoadOnlyInPlace: its records given back, its
// failure image and source let go, the block released where it is. With
// park, a block that holds no record, its pattern and no failure result of
// its own keeps its source, parked (Block::parked): every change of a
// pended block's entries, inputs or notes made a record (of those left
// unmade), let its pattern go, appended entries or inputs (which the next
// pend finds by their counts) or gave it a failure result of its own; the
// pass's note of a load-only pend is no run's, so no pass clears its
// records.
[[gnu::always_inline]] inline void ReleaseLoadOnlyInPlace(Block& block, bool park = false)
{
    if (!block.records.empty() || !block.keptRecords.empty()) [[unlikely]] {
        GiveBackLoadOnlyRecords(block);
        park = false;
    }
    if (block.heldPattern == nullptr) [[unlikely]] {
        block.DropHeld();
        park = false;
    }
    if (block.failure != nullptr && !block.failureIsImage) {
        GiveUpFailure(block.failure);
        park = false;
    }
    block.failure = nullptr;
    block.failureIsImage = false;
    block.failureLoading = nullptr;
    if (park) {
        block.parked = true;
        block.loadOnly->parked = true;
    } else {
        block.loadOnly.reset();
    }
    block.released = true;
    ++releasedCount;
}

// The block of the layer result to append to: its pending block when that
// is at the end of its children, else a new one (any earlier block created
// first).
Block& BlockAtEnd(Handle layerResult);
// BlockAtEnd past the layer result's pending block at the end and its block
// released in place: its children marked pending, and its block in blocks
// taken up again or a new one.
Block& NewBlockAtEnd(Handle layerResult);

} // namespace pending_blocks

