// Load-only pends: the pending blocks of a run that only the loading's
// values changed since its template run, pended from their sources and
// dropped, layer by layer, in one pass.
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

// The pass run of a pass's note that has ended and is no run's: what the
// notes of a complete run's blocks hold once its shear pass has ended
// (LastLayerPassRecords gives nothing, PendingLayerRecords with acting
// records gives the noted ones). Runs count up from 1 and never reach it.
constexpr uint64_t EndedPassRun = ~uint64_t{0};

// The loading key of a layer failure result.
struct FailureLoadingKey {
    VarAtPlace<Handle> loading{VRY_fLoading};
};

// The layer results and blocks of the last PendLoadOnlyLayerResponsesOfLayers,
// in its order, for the edit's drop of them all (DropLoadOnlyLayerPends);
// each still the layer result's pend while the block's owner is the layer
// result and the block is not released (a block stays where it is until
// exit, and a layer result freed or made has its block released first).
struct LoadOnlyPend {
    Handle layerResult;
    Block* block;
};

std::vector<LoadOnlyPend> loadOnlyPends;

} // namespace

std::shared_ptr<LoadOnlyLayerSource> LoadOnlyLayerSourceOf(Handle layerResult, Handle loading)
{
    if (layerResult == nullptr || (layerResult->flags & ITEM_CHILDREN_PENDING) == 0)
        return nullptr;
    const Block* found = BlockInBlocks(layerResult);
    if (found == nullptr || found->released)
        return nullptr;
    const Block& block = *found;
    if (!block.records.empty() || !block.oneLoading || block.loading != loading ||
        (block.differencesTypes != 0 && (!block.differencesOneLoading || block.differencesLoading != loading)))
        return nullptr;
    const int inputsCount = static_cast<int>(block.inputs.size());
    for (const Entry& entry : block.entries)
        if (entry.record != nullptr || entry.inputs < 0 || entry.inputs >= inputsCount)
            return nullptr;
    std::shared_ptr<const ResponseMidPlanes> midPlanes;
    for (const DeferredInputs& inputs : block.inputs) {
        if (inputs.loading != loading || (inputs.inputs.midPlanes != nullptr && midPlanes != nullptr &&
                                          inputs.inputs.midPlanes != midPlanes))
            return nullptr;
        if (inputs.inputs.midPlanes != nullptr)
            midPlanes = inputs.inputs.midPlanes;
    }
    // The images of the records of the actual loads left unmade, which the
    // pass's note names.
    const bool imagesOfLayout = block.unmadeFromSource || block.actualImages.layout == StoreLayoutGeneration();
    Handle images[2] = {nullptr, nullptr};
    for (int m = 0; m < 2; ++m)
        if ((block.unmadeActual >> m & 1) != 0 &&
            (!imagesOfLayout || (images[m] = ActualImageOf(block, m, block.unmadeFromSource).image) == nullptr))
            return nullptr;
    const bool noted = block.passRecordsRun != 0;
    if (noted && (block.passRecordsLoading != loading || block.passRecordsCount != 0 ||
                  block.passRecords.mechanical[0] != nullptr || block.passRecords.mechanical[1] != nullptr ||
                  block.passActing[0] != images[0] || block.passActing[1] != images[1]))
        return nullptr;
    auto pattern = std::make_shared<LoadOnlyLayerPattern>();
    pattern->entries.reserve(block.entries.size());
    for (const Entry& entry : block.entries)
        pattern->entries.push_back({nullptr, entry.loadType, entry.inputs});
    pattern->inputs.reserve(block.inputs.size());
    for (const DeferredInputs& inputs : block.inputs) {
        LoadOnlyLayerInputs& kept = pattern->inputs.emplace_back();
        kept.inputs = inputs.inputs;
        kept.inputs.midPlanes = nullptr;
        kept.differences = inputs.differences;
        kept.pass = inputs.pass;
        kept.takesMidPlanes = inputs.inputs.midPlanes != nullptr;
    }
    pattern->unmadeCount = block.unmadeCount;
    pattern->unmadeFirst = block.unmadeFirst;
    pattern->unmadeOffsets = block.unmadeOffsets;
    pattern->unmadeActual = block.unmadeActual;
    pattern->unmadeMechanicalCleared = block.unmadeMechanicalCleared;
    pattern->differencesTypes = block.differencesTypes;
    pattern->differencesInputsCount = block.differencesInputsCount;
    pattern->lastDifferencesInputs = block.lastDifferencesInputs;
    pattern->passNoted = noted;
    pattern->passTypes = noted ? block.passRecords.types : 0;
    auto source = std::make_shared<LoadOnlyLayerSource>();
    source->layout = StoreLayoutGeneration();
    source->pattern = std::move(pattern);
    source->midPlanes = std::move(midPlanes);
    for (int m = 0; m < 2; ++m)
        if (images[m] != nullptr && (source->actualImages[m] = NewLoadOnlyActualImage(images[m])) == nullptr)
            return nullptr;
    return source;
}

namespace {

// The source's images in the block its pend takes: those of the records of
// the actual loads left unmade that the pass's note names (acting), and the
// failure image standing for the block's failure result, keyed by the
// loading.
[[gnu::always_inline]] inline void TakeRunImages(Block& block, const Handle (&acting)[2],
                                                 const LoadOnlyLayerSource& source, Handle loading,
                                                 const FailureLoadingKey& failureKey)
{
    block.passActing[0] = acting[0];
    block.passActing[1] = acting[1];
    if (Handle failure = source.failure) {
        failureKey.loading.Set(failure, loading);
        block.failure = failure;
        block.failureIsImage = true;
        block.failureLoading = loading;
    }
}

// PendLoadOnlyLayerResponses with the store's layout and the failure
// result's loading key of it given.
[[gnu::always_inline]] inline bool PendLoadOnlyLayer(Handle layerResult, Handle loading,
                                                     const std::shared_ptr<LoadOnlyLayerSource>& source,
                                                     const std::shared_ptr<const ResponseMidPlanes>& midPlanes,
                                                     uint64_t layout, const FailureLoadingKey& failureKey)
{
    if (layerResult == nullptr || source == nullptr || source->pattern == nullptr ||
        (layerResult->flags & ITEM_CHILDREN_PENDING) != 0 || source->layout != layout)
        return false;
    const LoadOnlyLayerPattern& pattern = *source->pattern;
    // The images of the records of the actual loads left unmade, which the
    // pass's note names.
    Handle acting[2] = {nullptr, nullptr};
    for (int m = 0; m < 2; ++m)
        if ((pattern.unmadeActual >> m & 1) != 0 && (acting[m] = source->actualImages[m]) == nullptr)
            return false;
    // The layer result's block released in place is taken up as it is: the
    // block of the source's last pend while it is still the layer result's,
    // else the one at its place or in blocks, whose entries and inputs a
    // layer result sharing its place must not cost it. Else one as
    // BlockAtEnd would take.
    Block* taken = static_cast<Block*>(source->block);
    if (taken == nullptr || taken->owner != layerResult)
        taken = BlockInBlocks(layerResult);
    if (taken != nullptr && taken->released) {
        MarkChildrenPending(layerResult);
        Unrelease(*taken);
        OwnedBlockPlace(layerResult) = taken;
        KeepLastBlock(layerResult, *taken);
    } else {
        taken = &NewBlockAtEnd(layerResult);
    }
    source->block = taken;
    Block& block = *taken;
    if (block.parked) {
        // Parked by the last drop with what this source's pend gave it: only
        // the run's inputs are new (its mid-planes, its images of the actual
        // loads and its failure image).
        block.parked = false;
        block.loadOnly->parked = false;
        if (block.loadOnly == source && block.loading == loading && block.heldPattern == source->pattern &&
            block.entries.size() == pattern.entries.size() && block.inputs.size() == pattern.inputs.size()) {
            DeferredInputs* inputs = block.inputs.data();
            for (const LoadOnlyLayerInputs& kept : pattern.inputs) {
                if (kept.takesMidPlanes)
                    inputs->inputs.midPlanes = midPlanes;
                ++inputs;
            }
            TakeRunImages(block, acting, *source, loading, failureKey);
            return true;
        }
    }
    if (!block.keptRecords.empty()) [[unlikely]] {
        slots.GiveAll(block.keptRecords);
        block.keptRecords.clear();
    }
    // Entries and inputs held from the last load-only pend of the pattern
    // are taken as they are.
    if (block.heldPattern != source->pattern || block.heldOwedStamp != 0 || !block.records.empty() ||
        block.entries.size() != pattern.entries.size() || block.inputs.size() != pattern.inputs.size()) {
        block.DropHeld();
        slots.GiveAll(block.records);
        block.records.clear();
        block.entries.reserve(pattern.entries.size());
        for (const PendingLayerEntry& entry : pattern.entries)
            block.entries.push_back({nullptr, entry.loadType, entry.inputs});
        block.inputs.resize(pattern.inputs.size());
        for (size_t k = 0; k < pattern.inputs.size(); ++k) {
            block.inputs[k].inputs = pattern.inputs[k].inputs;
            block.inputs[k].differences = pattern.inputs[k].differences;
        }
        block.heldPattern = source->pattern;
    }
    DeferredInputs* inputs = block.inputs.data();
    for (const LoadOnlyLayerInputs& kept : pattern.inputs) {
        inputs->loading = loading;
        inputs->pass = kept.pass;
        if (kept.takesMidPlanes)
            inputs->inputs.midPlanes = midPlanes;
        ++inputs;
    }
    block.loading = loading;
    block.oneLoading = true;
    block.owedStamp = 0;
    block.differencesTypes = pattern.differencesTypes;
    block.differencesLoading = pattern.differencesTypes != 0 ? loading : nullptr;
    block.differencesOneLoading = true;
    block.differencesInputsCount = pattern.differencesInputsCount;
    block.lastDifferencesInputs = pattern.lastDifferencesInputs;
    block.unmadeCount = pattern.unmadeCount;
    block.unmadeFirst = pattern.unmadeFirst;
    block.unmadeOffsets = pattern.unmadeOffsets;
    block.unmadeActual = pattern.unmadeActual;
    block.unmadeMechanicalCleared = pattern.unmadeMechanicalCleared;
    block.unmadeFromSource = pattern.unmadeActual != 0;
    block.passRecordsRun = pattern.passNoted ? EndedPassRun : 0;
    block.passRecordsLoading = loading;
    block.passRecordsCount = 0;
    block.passRecords.types = pattern.passTypes;
    block.passRecords.mechanical[0] = block.passRecords.mechanical[1] = nullptr;
    block.loadOnly = source;
    TakeRunImages(block, acting, *source, loading, failureKey);
    return true;
}

} // namespace

bool PendLoadOnlyLayerResponses(Handle layerResult, Handle loading, const std::shared_ptr<LoadOnlyLayerSource>& source)
{
    return source != nullptr && PendLoadOnlyLayer(layerResult, loading, source, source->midPlanes,
                                                  StoreLayoutGeneration(), ForStoreLayout<FailureLoadingKey>());
}

int PendLoadOnlyLayerResponsesOfLayers(const Handle* layerResults, const std::shared_ptr<LoadOnlyLayerSource>* sources,
                                       size_t count, Handle loading,
                                       const std::shared_ptr<const ResponseMidPlanes>& midPlanes)
{
    const uint64_t layout = StoreLayoutGeneration();
    const FailureLoadingKey& failureKey = ForStoreLayout<FailureLoadingKey>();
    loadOnlyPends.clear();
    for (size_t k = 0; k < count; ++k)
        if (PendLoadOnlyLayer(layerResults[k], loading, sources[k], midPlanes, layout, failureKey))
            loadOnlyPends.push_back({layerResults[k], static_cast<Block*>(sources[k]->block)});
    return static_cast<int>(loadOnlyPends.size());
}

void DropLoadOnlyLayerPends(Handle laminate, Handle loading)
{
    if (loadOnlyPends.empty())
        return;
    size_t left = 0;
    bool dropped = false;
    for (const LoadOnlyPend& pend : loadOnlyPends) {
        Block& block = *pend.block;
        Handle result = pend.layerResult;
        // The block first: while it is the layer result's pend, the layer
        // result is alive. Then what DropPendingLayerResponses drops whole
        // (DropLoadOnlyInPlace), under a layer of the laminate.
        if (block.owner != result || block.released || block.loadOnly == nullptr) [[unlikely]]
            continue;
        if (!block.oneLoading || block.loading != loading || (result->flags & ITEM_CHILDREN_PENDING) == 0 ||
            result->parent == nullptr || result->parent->type != IT_LAYER || result->parent->parent != laminate)
            [[unlikely]] {
            loadOnlyPends[left++] = pend;
            continue;
        }
        if (!dropped)
            ForgetLastBlocks();
        dropped = true;
        ReleaseLoadOnlyInPlace(block, true);
        // The block is given up already: the store only clears the mark.
        ForgetPendingChildren(result);
    }
    loadOnlyPends.resize(left);
    if (dropped)
        SweepReleased();
}
