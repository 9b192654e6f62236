// Deferred layer load-response items of the thermal and moisture terms in
// the pending blocks of layer results.
//
// Their differences sit in inputs of their own, shared by the deferred
// items of one loading that a layer result's block gets from one load
// response; a layer pass that finds them has them take their point values
// from its inputs (PendLayerResponses).
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/layeritems_internal.h"
#include "laminate/pendingblocks_internal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace pending_blocks;

namespace {

// True when the entry is a deferred item of the thermal and moisture terms
// of the loading.
bool IsDeferredDifferences(const Block& block, const Entry& entry, Handle loading)
{
    return entry.record == nullptr && block.inputs[entry.inputs].differences &&
           block.inputs[entry.inputs].loading == loading;
}

// Appends a deferred item of the loading and load type, whose differences
// sit in the slot (part, quantity), to the block, at the end of its layer
// result's children: into the inputs of the terms' differences of the
// loading last added, unless a layer pass has added its own since. Returns
// the place of those inputs.
[[gnu::always_inline]] inline int AppendDeferredDifferences(Block& block, Handle loading, int loadType, int part,
                                                            int quantity, const std::array<double, 3>& differences)
{
    block.NoteLoading(loading);
    if (block.inputs.empty() || !block.inputs.back().differences || block.inputs.back().loading != loading ||
        block.inputs.back().pass >= 0) {
        DeferredInputs& added = block.inputs.emplace_back();
        added.loading = loading;
        added.differences = true;
        ++block.differencesInputsCount;
        block.lastDifferencesInputs = static_cast<int>(block.inputs.size()) - 1;
    }
    const int place = static_cast<int>(block.inputs.size()) - 1;
    block.owedStamp = 0;
    block.inputs[place].inputs.differences[part][quantity] = differences;
    block.NoteDifferences(loading, loadType);
    block.entries.push_back({nullptr, loadType, place});
    return place;
}

// AppendDeferredDifferences to the block kept in place while it is still the
// block at the end of the layer result's children: no block has gone since
// (any that goes forgets the last blocks) and the layer result still ends
// with the child it ended with then, as BlockAtEnd checks its last blocks;
// else to BlockAtEnd, which place keeps then. While the block has got no
// inputs since, the item's differences go into the inputs of the last
// append, for the same loading: a block that gets inputs, or whose entries
// of a loading go, changes its count of inputs or forgets the last blocks.
[[gnu::always_inline]] inline void AppendAtKeptBlock(Handle layerResult, Handle loading, int loadType, int part,
                                                     int quantity, const std::array<double, 3>& differences,
                                                     DeferredDifferencesPlace& place)
{
    if (place.parent == layerResult && place.block != nullptr && place.generation == lastBlockGeneration &&
        place.lastChild == LastCreatedChild(layerResult) && static_cast<Block*>(place.block)->failure == nullptr) {
        Block& block = *static_cast<Block*>(place.block);
        if (place.loading == loading && block.inputs.size() == place.inputsCount) {
            block.owedStamp = 0;
            block.inputs[place.inputs].inputs.differences[part][quantity] = differences;
            // The last append noted the loading of these inputs, and no
            // entry has gone since.
            block.differencesTypes |= uint64_t{1} << loadType;
            block.entries.push_back({nullptr, loadType, place.inputs});
            return;
        }
        place.inputs = AppendDeferredDifferences(block, loading, loadType, part, quantity, differences);
        place.loading = loading;
        place.inputsCount = block.inputs.size();
        return;
    }
    Block& block = BlockAtEnd(layerResult);
    place.parent = layerResult;
    place.block = &block;
    place.lastChild = LastCreatedChild(layerResult);
    place.generation = lastBlockGeneration;
    place.inputs = AppendDeferredDifferences(block, loading, loadType, part, quantity, differences);
    place.loading = loading;
    place.inputsCount = block.inputs.size();
}

} // namespace

bool DeferLayerDifferences(Handle layerResult, Handle loading, int loadType, const std::array<double, 3>& differences,
                           bool earlier)
{
    int part = 0, quantity = 0;
    if (layerResult == nullptr || !DifferencesSlot(loadType, part, quantity))
        return false;
    if (earlier) {
        auto found = blocks.find(layerResult);
        if (found == blocks.end() || found->second.released)
            return false;
        Block& block = found->second;
        for (const Entry& entry : block.entries)
            if (entry.loadType == loadType && IsDeferredDifferences(block, entry, loading)) {
                block.owedStamp = 0;
                block.heldPattern.reset();
                block.inputs[entry.inputs].inputs.differences[part][quantity] = differences;
                return true;
            }
        return false;
    }
    AppendDeferredDifferences(BlockAtEnd(layerResult), loading, loadType, part, quantity, differences);
    return true;
}

bool DeferLayerDifferencesAt(Handle layerResult, Handle loading, int loadType,
                             const std::array<double, 3>& differences, DeferredDifferencesPlace& place)
{
    int part = 0, quantity = 0;
    if (layerResult == nullptr || !DifferencesSlot(loadType, part, quantity))
        return false;
    AppendAtKeptBlock(layerResult, loading, loadType, part, quantity, differences, place);
    return true;
}

[[gnu::flatten]] void DeferOwedLayerDifferences(Handle layerResult, Handle loading, const OwedLayerDifferences& owed,
                                                DeferredDifferencesPlace& place)
{
    int part = 0, quantity = 0;
    if (layerResult == nullptr || owed.count == 0 || !DifferencesSlot(owed.loadTypes[0], part, quantity))
        return;
    AppendAtKeptBlock(layerResult, loading, owed.loadTypes[0], part, quantity, owed.differences[0], place);
    // The block is still the one at the end of the layer result, and the
    // inputs appended to the last of its inputs, of the loading: the next
    // calls would find them kept in place.
    Block& block = *static_cast<Block*>(place.block);
    // The first noted the loading of the entries: the later ones, of the
    // same loading, add their load types only. The differences' slots lie
    // in order, part by part, without padding.
    using Slots = std::array<double, 3>[2][2];
    static_assert(sizeof(Slots) == 4 * sizeof(std::array<double, 3>));
    char* slots = reinterpret_cast<char*>(&block.inputs[place.inputs].inputs.differences);
    uint64_t laterTypes = 0;
    for (int k = 1; k < owed.count; ++k) {
        const int loadType = owed.loadTypes[k];
        if (!DifferencesSlot(loadType, part, quantity))
            continue;
        std::memcpy(slots + (2 * part + quantity) * sizeof(std::array<double, 3>), &owed.differences[k],
                    sizeof(std::array<double, 3>));
        laterTypes |= uint64_t{1} << loadType;
        block.entries.push_back({nullptr, loadType, place.inputs});
    }
    block.differencesTypes |= laterTypes;
}

namespace {

// The stamp of the last terms' deferral of the layers, and what it appended
// to an empty block: the loading, the load types of its entries in order and
// the differences of its inputs. A deferral that appends other ones, bit for
// bit, takes the next stamp.
struct OwedStampKey {
    uint64_t stamp = 0;
    Handle loading = nullptr;
    int entryCount = 0;
    int loadTypes[4] = {};
    std::array<double, 3> differences[2][2]{};
};

OwedStampKey owedStampKey;

// The stamp of a deferral appending the entries (their load types) to new
// inputs, added.
uint64_t OwedStampOf(const DeferredInputs& added, const Entry* entries, int entryCount)
{
    OwedStampKey& key = owedStampKey;
    bool same = key.stamp != 0 && key.loading == added.loading && key.entryCount == entryCount &&
                std::memcmp(key.differences, added.inputs.differences, sizeof(key.differences)) == 0;
    for (int e = 0; e < entryCount && same; ++e)
        same = key.loadTypes[e] == entries[e].loadType;
    if (same)
        return key.stamp;
    static uint64_t lastStamp = 0;
    key.stamp = ++lastStamp;
    key.loading = added.loading;
    key.entryCount = entryCount;
    for (int e = 0; e < entryCount; ++e)
        key.loadTypes[e] = entries[e].loadType;
    std::memcpy(key.differences, added.inputs.differences, sizeof(key.differences));
    return key.stamp;
}

} // namespace

// The owed differences and loading of the last terms' deferral of the
// layers, bit for bit, and what it made of them: the inputs and entries
// that every block gets, as one call a layer appends them to new inputs
// (only the place of the inputs differs), the slots and values of the
// differences, the load types of the entries (a bit each) and the stamp.
struct OwedCall {
    Handle loading = nullptr;
    int count = -1;
    int loadTypes[4] = {};
    std::array<double, 3> differences[4]{};
    DeferredInputs added;
    Entry entries[4];
    int slots[4] = {};
    std::array<double, 3> values[4]{};
    int entryCount = 0;
    uint64_t types = 0;
    uint64_t stamp = 0;

    bool Same(Handle callLoading, const OwedLayerDifferences& owed) const
    {
        const size_t n = static_cast<size_t>(owed.count);
        return count == owed.count && loading == callLoading &&
               std::memcmp(loadTypes, owed.loadTypes, n * sizeof(int)) == 0 &&
               std::memcmp(differences, owed.differences, n * sizeof(differences[0])) == 0;
    }

    // Makes the inputs and entries of the owed differences and loading.
    [[gnu::noinline]] void Make(Handle callLoading, const OwedLayerDifferences& owed)
    {
        loading = callLoading;
        count = owed.count;
        std::memcpy(loadTypes, owed.loadTypes, static_cast<size_t>(owed.count) * sizeof(int));
        std::memcpy(differences, owed.differences, static_cast<size_t>(owed.count) * sizeof(differences[0]));
        added = DeferredInputs{};
        added.loading = callLoading;
        added.differences = true;
        entryCount = 0;
        types = 0;
        int part = 0, quantity = 0;
        for (int k = 0; k < owed.count; ++k) {
            const int loadType = owed.loadTypes[k];
            if (!DifferencesSlot(loadType, part, quantity))
                continue;
            added.inputs.differences[part][quantity] = owed.differences[k];
            slots[entryCount] = 2 * part + quantity;
            values[entryCount] = owed.differences[k];
            entries[entryCount++] = {nullptr, loadType, -1};
            types |= uint64_t{1} << loadType;
        }
        stamp = OwedStampOf(added, entries, entryCount);
    }
};

OwedCall owedCall;

void DeferOwedDifferencesOfLayers(HygroLayer* layers, size_t count, Handle loading, const OwedLayerDifferences& owed)
{
    int part = 0, quantity = 0;
    if (owed.count == 0 || !DifferencesSlot(owed.loadTypes[0], part, quantity))
        return;
    // Owed differences and a loading that are the last call's, bit for bit,
    // make the same inputs and entries, which the last call kept.
    OwedCall& made = owedCall;
    if (!made.Same(loading, owed))
        made.Make(loading, owed);
    const DeferredInputs& added = made.added;
    Entry* const entries = made.entries;
    const int entryCount = made.entryCount;
    const uint64_t types = made.types;
    const uint64_t stamp = made.stamp;
    takingUpStamp = stamp;
    for (HygroLayer* layer = layers; layer != layers + count; ++layer) {
        if (layer->result == nullptr)
            continue;
        // The block this deferral appended to last, when it is still the
        // layer result's in blocks (its owner), released in place with the
        // layer result's pending children all dropped and holding what is
        // appended below, is the block BlockAtEnd takes up: no last block of
        // the layer result is kept since its release (which forgot the last
        // blocks), so BlockAtEnd revives the layer result's block in blocks,
        // found at its place or else through NewBlockAtEnd, which keeps it at
        // its place as it is kept here. Blocks stay where they are until
        // exit, so the pointer kept stays a block's.
        Block* held = static_cast<Block*>(layer->deferred.block);
        Block* taken = nullptr;
        if (held != nullptr && held->owner == layer->result && held->released && held->heldOwedStamp == stamp &&
            (layer->result->flags & ITEM_CHILDREN_PENDING) == 0) {
            MarkChildrenPending(layer->result);
            Unrelease(*held); // it holds what the deferral appends
            OwnedBlockPlace(layer->result) = held;
            taken = &KeepLastBlock(layer->result, *held);
        }
        Block& block = taken != nullptr ? *taken : BlockAtEnd(layer->result);
        if (block.heldOwedStamp == stamp && !block.released) {
            // Revived just now, the block holds what is appended below to
            // its new inputs, but for the pass that found those: it is
            // noted as the appending notes it.
            block.heldOwedStamp = 0;
            block.owedStamp = stamp;
            block.owedEntries = entryCount;
            block.inputs.front().pass = -1;
            block.loading = loading;
            block.oneLoading = true;
            block.differencesInputsCount = 1;
            block.lastDifferencesInputs = 0;
            block.NoteDifferences(loading, entries[0].loadType);
            block.differencesTypes |= types;
            layer->deferred = {layer->result, &block, LastCreatedChild(layer->result), lastBlockGeneration,
                               loading,       0,      1};
            continue;
        }
        // Appended to the empty block, the entries and inputs get the stamp.
        block.owedStamp = block.inputs.empty() && block.entries.empty() ? stamp : 0;
        block.owedEntries = entryCount;
        block.NoteLoading(loading);
        if (block.inputs.empty() || !block.inputs.back().differences || block.inputs.back().loading != loading ||
            block.inputs.back().pass >= 0) {
            block.inputs.push_back(added);
            ++block.differencesInputsCount;
            block.lastDifferencesInputs = static_cast<int>(block.inputs.size()) - 1;
        } else {
            // Into the inputs of the last append, slot by slot in the
            // order of the calls.
            std::array<double, 3>* into = &block.inputs.back().inputs.differences[0][0];
            for (int e = 0; e < entryCount; ++e)
                into[made.slots[e]] = made.values[e];
        }
        const int place = static_cast<int>(block.inputs.size()) - 1;
        block.NoteDifferences(loading, entries[0].loadType);
        block.differencesTypes |= types;
        // At most four entries, each a term's load type.
#pragma GCC unroll 4
        for (int e = 0; e < 4; ++e)
            entries[e].inputs = place;
        block.entries.insert(block.entries.end(), entries, entries + entryCount);
        layer->deferred = {layer->result, &block, LastCreatedChild(layer->result), lastBlockGeneration,
                           loading,       place,  block.inputs.size()};
    }
    takingUpStamp = 0;
}

void DeferEachLayerDifferences(Handle loading, int loadType, const LayerDifferencesToDefer* layers, int count)
{
    int part = 0, quantity = 0;
    if (!DifferencesSlot(loadType, part, quantity))
        return;
    for (const LayerDifferencesToDefer* layer = layers; layer != layers + count; ++layer)
        if (layer->layerResult != nullptr)
            AppendAtKeptBlock(layer->layerResult, loading, loadType, part, quantity, layer->differences,
                              *layer->place);
}

Handle DifferencesStandIn(int loadType)
{
    return StandIn(loadType);
}

void DeferredLayerDifferences(Handle layerResult, Handle loading, Handle* items)
{
    // The block last appended to, which the terms' is until the layer pass
    // appends, is taken without a lookup.
    const Block* kept = nullptr;
    if (const LastBlock& last = LastBlockOf(layerResult);
        last.parent == layerResult && last.generation == lastBlockGeneration)
        kept = last.block;
    else if (auto found = blocks.find(layerResult); found != blocks.end() && !found->second.released)
        kept = &found->second;
    if (kept == nullptr)
        return;
    const Block& block = *kept;
    const DeferredInputs* inputs = block.inputs.data();
    for (const Entry& entry : block.entries)
        if (entry.record == nullptr) {
            const DeferredInputs& source = inputs[entry.inputs];
            if (source.differences && source.loading == loading && items[entry.loadType] == nullptr)
                items[entry.loadType] = StandIn(entry.loadType);
        }
}

const LayerResponseInputs* PendingLayerPassInputs(Handle layerResult, Handle loading)
{
    const Block* block = FindBlock(layerResult);
    if (block == nullptr)
        return nullptr;
    for (auto input = block->inputs.rbegin(); input != block->inputs.rend(); ++input)
        if (input->loading == loading && !input->differences)
            return &input->inputs;
    return nullptr;
}
