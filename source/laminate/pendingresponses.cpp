// Layer load-response items left pending under their layer result: the
// records that stand for them, their creation on first read and their drop.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

bool recordsOn = true;

// Record storage: blocks of the item size, kept for reuse once their record
// is created or dropped.
struct RecordSlots {
    std::vector<Handle> spare;
    size_t size = 0;

    RecordSlots() = default;
    RecordSlots(const RecordSlots&) = delete;
    RecordSlots& operator=(const RecordSlots&) = delete;
    ~RecordSlots()
    {
        for (Handle slot : spare)
            std::free(slot);
    }

    Handle Take()
    {
        const ItemType& type = ItemTypes[IT_LAYRESXX];
        const size_t itemSize = static_cast<size_t>(type.itemSize);
        if (itemSize > size) {
            for (Handle slot : spare)
                std::free(slot);
            spare.clear();
            size = itemSize;
        }
        Handle slot = nullptr;
        if (!spare.empty()) {
            slot = spare.back();
            spare.pop_back();
        } else if ((slot = static_cast<Handle>(std::malloc(size))) == nullptr) {
            return nullptr;
        }
        std::memcpy(slot, type.templateItem, itemSize);
        *slot = Item{nullptr, nullptr, nullptr, IT_LAYRESXX, 0, nullptr, nullptr};
        return slot;
    }

    void Give(Handle slot) { spare.push_back(slot); }
};
// The records of each layer result with pending children, in order; the
// lists of dropped blocks are kept for the next ones. The slots outlive the
// blocks, which give theirs back at exit.
RecordSlots slots;

struct Blocks : std::unordered_map<Handle, std::vector<Handle>> {
    Blocks() = default;
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks()
    {
        for (auto& [layerResult, records] : *this)
            for (Handle record : records)
                slots.Give(record);
    }
};
Blocks blocks;
std::vector<std::vector<Handle>> spareLists;

// The block last appended to, with the last child its parent had then: while
// the parent still ends with that child, nothing has been appended after the
// block, which is therefore still at the end. Forgotten when any block goes.
struct LastBlock {
    Handle parent = nullptr;
    Handle lastChild = nullptr;
    std::vector<Handle>* records = nullptr;
};
LastBlock lastBlock;

// The values of a record into its item: everything after the item's header,
// the keys included. A new item holds the template's values there, as the
// record did before it was written.
void WriteLayerRecord(Handle item, Handle record)
{
    const size_t size = static_cast<size_t>(ItemTypes[IT_LAYRESXX].itemSize);
    std::memcpy(reinterpret_cast<char*>(item) + sizeof(Item), reinterpret_cast<const char*>(record) + sizeof(Item),
                size - sizeof(Item));
}

void ReleaseList(std::vector<Handle>&& records)
{
    lastBlock = {};
    for (Handle record : records)
        slots.Give(record);
    records.clear();
    spareLists.push_back(std::move(records));
}

// The items of the records, appended to the layer result at the block's
// place in the records' order.
void CreateLayerItems(Handle layerResult)
{
    auto node = blocks.extract(layerResult);
    if (node.empty())
        return;
    for (Handle record : node.mapped()) {
        Handle item = AllocItem(IT_LAYRESXX);
        if (item == nullptr)
            continue;
        WriteLayerRecord(item, record);
        if (AppendChildItem(layerResult, item) != 0)
            FreeItem(item);
    }
    ReleaseList(std::move(node.mapped()));
}

void DropLayerRecords(Handle layerResult)
{
    auto node = blocks.extract(layerResult);
    if (!node.empty())
        ReleaseList(std::move(node.mapped()));
}

const PendingChildrenProducer LayerRecordProducer = {CreateLayerItems, DropLayerRecords, IT_LAYRESXX};

// The records of the layer result to append to: its pending block when that
// is at the end of its children, else a new one (any earlier block created
// first).
std::vector<Handle>& BlockAtEnd(Handle layerResult)
{
    if (layerResult == lastBlock.parent && LastCreatedChild(layerResult) == lastBlock.lastChild)
        return *lastBlock.records;
    lastBlock = {layerResult, LastCreatedChild(layerResult), nullptr};
    if ((layerResult->flags & ITEM_CHILDREN_PENDING) != 0 && PendingBlockBefore(layerResult) == nullptr)
        if (auto found = blocks.find(layerResult); found != blocks.end())
            return *(lastBlock.records = &found->second);
    static const bool registered = [] {
        SetPendingChildrenProducer(IT_LAYRES, &LayerRecordProducer);
        return true;
    }();
    (void)registered;
    MarkChildrenPending(layerResult);
    std::vector<Handle> records;
    if (!spareLists.empty()) {
        records = std::move(spareLists.back());
        spareLists.pop_back();
    }
    lastBlock = {layerResult, LastCreatedChild(layerResult), nullptr};
    return *(lastBlock.records = &blocks.insert_or_assign(layerResult, std::move(records)).first->second);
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
    Handle item = nullptr;
    if (pending && layerResult != nullptr) {
        if ((item = slots.Take()) != nullptr)
            BlockAtEnd(layerResult).push_back(item);
    } else {
        item = CreateStoreItem(IT_LAYRESXX);
    }
    if (item == nullptr)
        return nullptr;
    keys.loading.Set(item, loading);
    keys.loadType.Set(item, loadType);
    return item;
}

LayerRecordList PendingLayerRecords(Handle layerResult)
{
    auto found = blocks.find(layerResult);
    if (found == blocks.end())
        return {};
    return {found->second.data(), found->second.data() + found->second.size()};
}

void DropPendingLayerResponses(Handle layerResult, Handle loading)
{
    auto found = blocks.find(layerResult);
    if (found == blocks.end())
        return;
    const VarAtPlace<Handle> key{VRY_hLoading};
    std::vector<Handle>& records = found->second;
    size_t kept = 0;
    for (Handle record : records) {
        if (key.Of(record) == loading)
            slots.Give(record);
        else
            records[kept++] = record;
    }
    records.resize(kept);
    lastBlock = {};
    if (kept == 0)
        DropPendingChildren(layerResult);
}
