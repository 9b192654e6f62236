// The laminate failure results left pending under a load response: the
// images of the results a run does not read again and of the load-response
// items ahead of them, created from them on the first read of the
// response's children or given up with them, the first-ply result written
// while pending, and the laminate results of a load-only evaluation.
#include "failure/lamresults_internal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>


constexpr uint32_t AllImageTexts = (uint32_t{1} << (4 * MAX_RESULT_KINDS)) - 1;
constexpr uint32_t AllImageValues = (uint32_t{1} << (3 * MAX_RESULT_KINDS)) - 1;
PendingFirstPly pendingFirstPly;

// The images of a load response's pending results, in order; the first
// count are in use, the others keep their texts' room. response is the
// load response while the block is in resultBlocks, else null. Ahead of the
// results, the block creates the first responseCount load-response items
// left pending (PendLoadResponseItems): of the load types responseTypes,
// with the values responseImages (as the block of an item holds them), or
// every item of a response of LamResponseItemTypes with the values of the
// shared images that the block names (PendLoadResponseOfImages), whose
// holders it counts in; those of the load types of maximaZeroTypes with +0
// at their shear maxima.
struct LamResultBlock {
    std::vector<LamResultImage> images;
    int count = 0;
    // Images before this one are items already (with the load-response
    // items), made by a reader that asked for one result
    // (LamCreatePendingResRFThrough); the others stay pending after them.
    int created = 0;
    Handle response = nullptr;
    int responseCount = 0;
    uint64_t maximaZeroTypes = 0;
    const double (*shared)[LAM_RESPONSE_VALUE_COUNT] = nullptr;
    int* sharedHolders = nullptr; // null while shared are its own copies
    std::unique_ptr<double[][LAM_RESPONSE_VALUE_COUNT]> ownImages;
    int responseTypes[MAX_PENDING_RESPONSE_ITEMS];
    double responseImages[MAX_PENDING_RESPONSE_ITEMS][LAM_RESPONSE_VALUE_COUNT];
};

using LamResultBlocks = std::unordered_map<Handle, LamResultBlock>;

// The blocks by load response, a response with one block at most: the
// block added last is kept ahead of the table, so that a run that adds a
// block which is given up or created before the next one is added does not
// go through the table.
class ResultBlockTable {
public:
    using Node = LamResultBlocks::node_type;

    // The response's block; null without one.
    LamResultBlock* Find(Handle response)
    {
        if (!front_.empty() && front_.key() == response)
            return &front_.mapped();
        if (table_.empty())
            return nullptr;
        auto found = table_.find(response);
        return found != table_.end() ? &found->second : nullptr;
    }

    // Takes the response's block out: an empty node without one.
    Node Extract(Handle response)
    {
        if (!front_.empty() && front_.key() == response)
            return std::move(front_);
        return table_.empty() ? Node{} : table_.extract(response);
    }

    // Adds the node's block under its key, a response without a block.
    LamResultBlock* Add(Node node)
    {
        if (!front_.empty())
            table_.insert(std::move(front_));
        front_ = std::move(node);
        return &front_.mapped();
    }

    // Adds a new block under the response, which has none.
    LamResultBlock* AddNew(Handle response)
    {
        Node node = table_.extract(table_.try_emplace(response).first);
        return Add(std::move(node));
    }

    // Calls the function on every block.
    template <typename Function>
    void ForEach(Function function)
    {
        if (!front_.empty())
            function(front_.mapped());
        for (auto& [response, block] : table_)
            function(block);
    }

private:
    LamResultBlocks table_;
    Node front_;
};

ResultBlockTable resultBlocks;
// Nodes of given-up blocks, kept with their room for the next ones.
std::vector<LamResultBlocks::node_type> spareResultNodes;

LentImageTexts lentImageTexts;


// Forgets the texts lent to an image of the block, which is given up or
// emptied.
void ForgetLentImageTexts(const LamResultBlock* block)
{
    if (lentImageTexts.block == block)
        lentImageTexts.block = nullptr;
}

// Text t (KindTextVars) of the kind that a copy of the image gets, as
// TextOrNone reads it from the image's item: "-" for a text not written or
// empty.
const char* CopiedImageText(const LamResultImage& image, int kind, int t)
{
    const std::string& text = image.texts[kind][t];
    const bool set = (image.textsSet >> (4 * kind + t) & 1) != 0 && !text.empty();
    return set ? text.c_str() : NoText;
}

// The response whose block holds load-response items and no result image
// (PendLoadResponseItems), null for none: the block is given up, created or
// gets a result image before another response's block is made so. Whether
// any of those items is of a load type that a later pass of a run reads
// (IsLaterPassLoadType).
Handle itemsOnlyResponse = nullptr;
bool itemsOnlyOfLaterPasses = false;

// Empties the block's load-response items: the shared images it names are
// no longer held by it.
void ReleaseResponseItems(LamResultBlock& block)
{
    if (block.shared != nullptr) {
        block.shared = nullptr;
        if (block.sharedHolders != nullptr)
            --*std::exchange(block.sharedHolders, nullptr);
        block.ownImages.reset();
    }
    block.responseCount = 0;
}

void ReleaseResultBlock(LamResultBlocks::node_type node)
{
    if (node.mapped().response == itemsOnlyResponse)
        itemsOnlyResponse = nullptr;
    ForgetLentImageTexts(&node.mapped());
    node.mapped().count = 0;
    node.mapped().created = 0;
    ReleaseResponseItems(node.mapped());
    node.mapped().response = nullptr;
    spareResultNodes.push_back(std::move(node));
}

// The texts of an image gathered for its item, with their places: those of
// image `image` of a block (-1 for none), which a copy of it gets alike
// where copiedAlike (every text of it set and not empty).
struct GatheredTexts {
    const char* texts[4 * MAX_RESULT_KINDS];
    int places[4 * MAX_RESULT_KINDS];
    int count = 0;
    int image = -1;
    bool copiedAlike = false;
};

// Writes the texts and values of image i of the block into its new item,
// whose text cells all hold null: where the texts lie at their places, all
// of them at once, as writing them one by one leaves them. With gathered,
// the texts of the image written last before it from the block, unchanged
// since (a copy of that image takes them as they are), which then become
// those of image i.
void WriteResultImage(const LamResultBlock& block, int i, Handle item, const DoubleVarList<3 * MAX_RESULT_KINDS>& rf,
                      GatheredTexts* gathered = nullptr)
{
    const LamResultImage& image = block.images[static_cast<size_t>(i)];
    // A copy gets every text and value of the earlier image, which nothing
    // has changed since the copy was taken; a reset result "-" and undefined
    // values throughout (ResetLamKindResults).
    const LamResultImage* source =
        !image.reset && image.copyOf >= 0 ? &block.images[static_cast<size_t>(image.copyOf)] : nullptr;
    // Text t of kind k the item gets, null for none.
    auto textOf = [&image, source](int k, int t) -> const char* {
        return image.reset        ? NoText
               : source != nullptr ? CopiedImageText(*source, k, t)
               : (image.textsSet >> (4 * k + t) & 1) != 0 ? image.texts[k][t].c_str()
                                                          : nullptr;
    };
    const LamTextPlaces& textPlaces = LayoutLists<LamTextPlaces>();
    if (textPlaces.In(item)) {
        GatheredTexts own;
        GatheredTexts& g = gathered != nullptr ? *gathered : own;
        if (source == nullptr || g.image != image.copyOf || !g.copiedAlike) {
            g.count = 0;
            for (int k = 0; k < MAX_RESULT_KINDS; ++k)
                for (int t = 0; t < 4; ++t)
                    if (const char* text = textOf(k, t); text != nullptr) {
                        g.texts[g.count] = text;
                        g.places[g.count] = textPlaces.places[k][t];
                        ++g.count;
                    }
            // A copy reads a text not set or empty as "-" (CopiedImageText).
            g.copiedAlike = !image.reset && source == nullptr && image.textsSet == AllImageTexts &&
                            std::none_of(&image.texts[0][0], &image.texts[0][0] + 4 * MAX_RESULT_KINDS,
                                         [](const std::string& text) { return text.empty(); });
            g.image = i;
        }
        SetFreshItemTextsAtPlaces(item, g.places, g.texts, g.count, 0);
    } else {
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            int t = 0;
            for (int var : KindTextVars(k))
                if (const char* text = textOf(k, t++); text != nullptr)
                    SetItemStringVar(var, item, text);
        }
    }
    if (image.reset) {
        double undefined[3 * MAX_RESULT_KINDS];
        std::fill(std::begin(undefined), std::end(undefined), DBL_MAX);
        rf.Write(item, undefined);
    } else if (source != nullptr) {
        rf.Write(item, source->values);
    } else if (image.valuesSet == AllImageValues) {
        rf.Write(item, image.values);
    } else {
        rf.WriteSome(item, image.values, image.valuesSet);
    }
}

// The result a reader asked for (LamCreatePendingResRFThrough): the index of
// its image in the block of response, and its item once made.
struct PendingResultAsked {
    Handle response = nullptr;
    int index = -1;
    Handle item = nullptr;
};
PendingResultAsked askedResult;

// Creates the response's pending load-response items and results, or, for
// the result a reader asked for, those up to it: the results after it stay
// pending at the end of the response's children.
void CreatePendingResults(Handle response)
{
    LamResultBlock* found = resultBlocks.Find(response);
    if (found == nullptr)
        return;
    const bool asked = response == askedResult.response;
    const int end = asked ? askedResult.index + 1 : found->count;
    LamResultBlocks::node_type node;
    if (end >= found->count) {
        node = resultBlocks.Extract(response);
        found = &node.mapped();
    }
    LamResultBlock& block = *found;
    if (lentImageTexts.block == &block)
        SettleLentImageTexts();
    if (block.shared != nullptr)
        LamCreateResponseItemsOfImages(response, LamResponseItemTypes, block.shared, LAM_RESPONSE_ITEM_COUNT,
                                       block.maximaZeroTypes);
    else
        LamCreateResponseItemsOfImages(response, block.responseTypes, block.responseImages, block.responseCount,
                                       block.maximaZeroTypes);
    const DoubleVarList<3 * MAX_RESULT_KINDS>& rf = LayoutLists<LamRFLists>().all;
    GatheredTexts gathered;
    for (int i = block.created; i < end; ++i) {
        const LamResultImage& image = block.images[static_cast<size_t>(i)];
        const int* c = image.criteria;
        Handle item = LamResRFCreate(response, c[0], c[1], c[4], c[2], c[3], c[5], image.resType);
        if (response == pendingFirstPly.response && i == pendingFirstPly.index) {
            // Created during its evaluation: its later steps write the item.
            pendingFirstPly.state->lamResult = item;
            pendingFirstPly = {};
        }
        if (item != nullptr)
            WriteResultImage(block, i, item, rf, &gathered);
        if (asked && i == askedResult.index)
            askedResult.item = item;
    }
    if (!node.empty()) {
        ReleaseResultBlock(std::move(node));
        return;
    }
    // The items made stay made; the rest pends after them.
    ReleaseResponseItems(block);
    block.created = end;
    MarkChildrenPending(response);
}

void DropPendingResults(Handle response)
{
    if (response == pendingFirstPly.response)
        pendingFirstPly = {};
    auto node = resultBlocks.Extract(response);
    if (node.empty())
        return;
    // The items of a whole response stand for items made at once: given up,
    // they move their type's count as deleting made ones does.
    if (node.mapped().shared != nullptr)
        NoteItemTypeChanged(IT_LAMLRSXX);
    ReleaseResultBlock(std::move(node));
}

const PendingChildrenProducer LamResultProducer = {CreatePendingResults, DropPendingResults, IT_LAMRESRF,
                                                   IT_LAMLRSXX};

// The pending block of the response when it is at the end of its children,
// else a new one (any earlier pending children created first).
LamResultBlock& ResultBlockAtEnd(Handle response)
{
    if ((response->flags & ITEM_CHILDREN_PENDING) != 0 && PendingBlockBefore(response) == nullptr)
        if (LamResultBlock* found = resultBlocks.Find(response))
            return *found;
    static const bool registered = [] {
        SetPendingChildrenProducer(IT_LAMLRSP, &LamResultProducer);
        return true;
    }();
    (void)registered;
    MarkChildrenPending(response);
    LamResultBlock* block = resultBlocks.Find(response);
    if (block != nullptr) {
        // A block the response holds still is a new one (from a new node)
        // or stays as it is (a spare node is dropped).
        if (spareResultNodes.empty()) {
            ForgetLentImageTexts(block);
            ReleaseResponseItems(*block);
            *block = LamResultBlock{};
        } else {
            spareResultNodes.pop_back();
        }
    } else if (spareResultNodes.empty()) {
        block = resultBlocks.AddNew(response);
    } else {
        LamResultBlocks::node_type node = std::move(spareResultNodes.back());
        spareResultNodes.pop_back();
        node.key() = response;
        block = resultBlocks.Add(std::move(node));
    }
    block->response = response;
    ReleaseResponseItems(*block);
    if (response == itemsOnlyResponse)
        itemsOnlyResponse = nullptr;
    return *block;
}

// Whether the response's only pending children are load-response items
// (none of its results pending): its block is that of itemsOnlyResponse.
bool OnlyResponseItemsPending(Handle response)
{
    return response == itemsOnlyResponse && (response->flags & ITEM_CHILDREN_PENDING) != 0 &&
           PendingBlockBefore(response) == nullptr;
}


// Whether the kept text (a C string, no null inside) equals the text,
// without measuring the text first.
bool SameText(const std::string& kept, const char* text)
{
    return std::strcmp(kept.c_str(), text) == 0;
}


// CreateLamResultCopy, or with pending the result left pending at the end of
// the current load response's children (null comes back then), in the block
// of target (found first when it has none).
Handle NewLamResult(Handle source, int copy, int type, bool pending, PendingResultsTarget& target)
{
    if (!pending)
        return CreateLamResultCopy(source, copy, type);
    if (target.block == nullptr) {
        target.response = CurrentCase != nullptr ? GetCurrentItem(IT_LAMLRSP) : nullptr;
        if (target.response == nullptr)
            return nullptr;
        target.block = &ResultBlockAtEnd(target.response);
    }
    Handle response = target.response;
    LamResultBlock& block = *target.block;
    if (static_cast<size_t>(block.count) == block.images.size())
        block.images.emplace_back();
    if (response == itemsOnlyResponse)
        itemsOnlyResponse = nullptr;
    LamResultImage& image = block.images[static_cast<size_t>(block.count++)];
    static_assert(sizeof image.criteria == sizeof activeFailureState->classDefaults);
    std::memcpy(image.criteria, activeFailureState->classDefaults, sizeof image.criteria);
    image.resType = type;
    image.reset = copy == 0;
    image.copyOf = -1;
    image.textsSet = AllImageTexts;
    image.valuesSet = AllImageValues;
    if (image.reset)
        return nullptr;
    if (source == nullptr && pendingFirstPly.response == response && pendingFirstPly.index >= 0) {
        // The copy of the pending first-ply result, an earlier image of the
        // block, which the evaluation no longer writes.
        image.copyOf = pendingFirstPly.index;
        return nullptr;
    }
    // An image taken again keeps the texts of its last use: most are the
    // same and are left as they are.
    const LamTextPlaces& places = LayoutLists<LamTextPlaces>();
    const bool direct = places.In(source);
    for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
        int t = 0;
        for (int var : KindTextVars(k)) {
            const char* text = direct ? places.Text(source, k, t) : GetItemStringVar(var, source);
            if (text == nullptr || text == NullText || *text == '\0')
                text = NoText;
            std::string& kept = image.texts[k][t];
            if (!SameText(kept, text)) {
                kept = text;
                image.textCodes[k][t] = 0;
            }
            ++t;
        }
    }
    LayoutLists<LamRFLists>().all.Read(source, image.values);
    return nullptr;
}

// The image of the state's first-ply result while it is pending; null when
// it is an item or none.
LamResultImage* PendingFirstPlyImage(const FailureEvalState* state)
{
    if (state == nullptr || pendingFirstPly.state != state || state->lamResult != nullptr)
        return nullptr;
    // The block it was left in, while that is the response's block (as
    // found in resultBlocks: a block left there is the response's until
    // given up, and a given-up one holds no response).
    LamResultBlock* block = pendingFirstPly.block;
    if (block == nullptr || block->response != pendingFirstPly.response || pendingFirstPly.index >= block->count)
        return nullptr;
    return &block->images[static_cast<size_t>(pendingFirstPly.index)];
}

// Text t (KindTextVars) of the kind written into an image as
// SetItemStringVar would write it into the item; with the text's code (not
// 0) an image text of that code is left as it is, else compared.
[[gnu::always_inline]] inline void SetImageText(LamResultImage& image, int kind, int t, const char* text,
                                                uint64_t code = 0)
{
    uint64_t& held = image.textCodes[kind][t];
    if (code == 0 || held != code) {
        std::string& kept = image.texts[kind][t];
        if (!SameText(kept, text))
            kept = text;
        held = code;
    }
    image.textsSet |= uint32_t{1} << (4 * kind + t);
}

// SetImageModes where the texts held may change.
[[gnu::noinline]] void SetImageModesAnew(LamResultImage& image, int kind, const char* mode)
{
    std::string& kept = image.texts[kind][0];
    uint64_t& code = image.textCodes[kind][0];
    if (!SameText(kept, mode)) {
        kept = mode;
        code = NewTextCode();
    } else if (code == 0) {
        code = NewTextCode();
    }
    image.textsSet |= uint32_t{1} << (4 * kind);
    SetImageText(image, kind, 1, mode, code);
}

// The mode text of the kind written into both mode texts of an image
// (KindTextVars 0 and 1): the second is left as it is where it holds what
// the first holds by their codes. A mode the image holds already in both,
// by their codes, only marks them set.
[[gnu::always_inline]] inline void SetImageModes(LamResultImage& image, int kind, const char* mode)
{
    const uint64_t code = image.textCodes[kind][0];
    if (code != 0 && image.textCodes[kind][1] == code && SameText(image.texts[kind][0], mode)) {
        image.textsSet |= uint32_t{3} << (4 * kind);
        return;
    }
    SetImageModesAnew(image, kind, mode);
}

// Writes the lent texts into their image, in the order the steps write
// them, which they then no longer are.
void SettleLentImageTexts()
{
    LentImageTexts& lent = lentImageTexts;
    LamResultBlock* block = std::exchange(lent.block, nullptr);
    if (block == nullptr) [[likely]]
        return;
    LamResultImage& image = block->images[static_cast<size_t>(lent.index)];
    // KindTextVars: critLayers 2, critLay 3.
    for (int k = 0; k < lent.criticalKinds; ++k) {
        const CriticalLayerTexts& texts = *lent.critical[k];
        SetImageText(image, k, 3, texts.last, texts.code);
        SetImageText(image, k, 2, texts.layers.c_str(), texts.code);
    }
    for (int k = 0; k < lent.modeKinds; ++k)
        SetImageModes(image, k, lent.modes[k]);
}



// The lent texts of the image of the pending first-ply result, those lent
// to another image written first.
LentImageTexts& ImageTextsToLend()
{
    LentImageTexts& lent = lentImageTexts;
    if (lent.block != pendingFirstPly.block || lent.index != pendingFirstPly.index) {
        SettleLentImageTexts();
        lent.block = pendingFirstPly.block;
        lent.index = pendingFirstPly.index;
        lent.criticalKinds = lent.modeKinds = 0;
    }
    return lent;
}


bool firstPlyPendingOn = true;

void SetFirstPlyResultPendingOn(bool on)
{
    firstPlyPendingOn = on;
}

namespace {

// The block of the response with count load-response items left pending by
// takeItems(block), which tells whether any is of a load type of
// IsLaterPassLoadType; the response's block holds no result image. Nothing
// (false) as PendLoadResponseItems says.
template <typename TakeItems>
bool PendItems(Handle response, int count, int maxCount, uint64_t maximaZeroTypes, TakeItems takeItems)
{
    if (response == nullptr || response->type != IT_LAMLRSP || CurrentCase == nullptr || count <= 0 ||
        count > maxCount || (response->flags & ITEM_CHILDREN_PENDING) != 0)
        return false;
    LamResultBlock& block = ResultBlockAtEnd(response);
    block.responseCount = count;
    block.maximaZeroTypes = maximaZeroTypes;
    itemsOnlyOfLaterPasses = takeItems(block);
    itemsOnlyResponse = response;
    return true;
}

} // namespace

bool PendLoadResponseItems(Handle response, const int* loadTypes, const double* const* images, int count)
{
    return PendItems(response, count, MAX_PENDING_RESPONSE_ITEMS, 0, [&](LamResultBlock& block) {
        uint64_t types = 0;
        for (int i = 0; i < count; ++i) {
            block.responseTypes[i] = loadTypes[i];
            std::memcpy(block.responseImages[i], images[i], sizeof block.responseImages[i]);
            types |= uint64_t{1} << (static_cast<unsigned>(loadTypes[i]) & 63u);
        }
        return (types & LaterPassLoadTypeBits) != 0;
    });
}

bool PendLoadResponseOfImages(Handle response, const double (*images)[LAM_RESPONSE_VALUE_COUNT], int& holders,
                              uint64_t maximaZeroTypes)
{
    static_assert(LaterPassLoadTypeBits != 0);
    return images != nullptr &&
           PendItems(response, LAM_RESPONSE_ITEM_COUNT, LAM_RESPONSE_ITEM_COUNT, maximaZeroTypes,
                     [&](LamResultBlock& block) {
                         block.shared = images;
                         block.sharedHolders = &holders;
                         ++holders;
                         return true;
                     });
}

void LamUnshareResponseImages(const double (*images)[LAM_RESPONSE_VALUE_COUNT], int& holders)
{
    if (images == nullptr || holders == 0)
        return;
    resultBlocks.ForEach([&](LamResultBlock& block) {
        if (block.shared != images || block.sharedHolders != &holders)
            return;
        block.ownImages = std::make_unique<double[][LAM_RESPONSE_VALUE_COUNT]>(LAM_RESPONSE_ITEM_COUNT);
        std::memcpy(block.ownImages.get(), images, sizeof(double[LAM_RESPONSE_ITEM_COUNT][LAM_RESPONSE_VALUE_COUNT]));
        block.shared = block.ownImages.get();
        block.sharedHolders = nullptr;
        --holders;
    });
}

bool PendLoadResponse(Handle response, SharedResponseImages& images, uint64_t maximaZeroTypes)
{
    return PendLoadResponseOfImages(response, images.images, images.holders, maximaZeroTypes);
}

bool OnlyLoadResponseItemsPending(Handle response)
{
    return response != nullptr && OnlyResponseItemsPending(response) && !itemsOnlyOfLaterPasses;
}

Handle LoadResponseItemsFrom(Handle response)
{
    if (response == nullptr)
        return nullptr;
    return OnlyLoadResponseItemsPending(response) ? FirstCreatedChild(response) : FirstChild(response);
}

namespace {

// The values of the laminate RF lists (LamRFLists::all) in a new laminate
// failure result, read once per layout from its type's template item, which
// a layout builds and nothing writes after.
struct BlankLamRFValues {
    Handle blank = nullptr; // the template item read, null when none was
    double values[3 * MAX_RESULT_KINDS];

    BlankLamRFValues()
    {
        Handle item = ItemTypes[IT_LAMRESRF].templateItem;
        if (item == nullptr || item->type != IT_LAMRESRF)
            return;
        LayoutLists<LamRFLists>().all.Read(item, values);
        blank = item;
    }
};

// The first-ply result image the state's evaluation writes next, appended
// to the block under key; its values not written read as the new item
// holds them.
void StartFirstPlyImage(FailureEvalState* state, Handle key, LamResultBlock& block, const LamRFLists& lists,
                        Handle blank)
{
    const int index = block.count++;
    LamResultImage& image = block.images[static_cast<size_t>(index)];
    static_assert(sizeof image.criteria == sizeof state->classDefaults);
    std::memcpy(image.criteria, state->classDefaults, sizeof image.criteria);
    image.resType = FR_FPF_ONLY;
    image.reset = false;
    image.copyOf = -1;
    image.textsSet = 0;
    image.valuesSet = 0;
    if (const BlankLamRFValues& read = LayoutLists<BlankLamRFValues>(); read.blank == blank && blank != nullptr)
        std::copy_n(read.values, 3 * MAX_RESULT_KINDS, image.values);
    else
        lists.all.Read(blank, image.values);
    pendingFirstPly = {state, key, index, &block};
}

} // namespace

bool PendFirstPlyResult(FailureEvalState* state, Handle response)
{
    if (!firstPlyPendingOn || state == nullptr || response == nullptr || response->type != IT_LAMLRSP || CurrentCase == nullptr ||
        pendingFirstPly.state != nullptr ||
        ((response->flags & ITEM_CHILDREN_PENDING) != 0 && !OnlyResponseItemsPending(response)))
        return false;
    const LamRFLists& lists = LayoutLists<LamRFLists>();
    Handle blank = ItemTypes[IT_LAMRESRF].templateItem;
    if (!lists.all.AllDirect() || !LayoutLists<LamTextPlaces>().In(blank))
        return false;
    LamResultBlock& block = ResultBlockAtEnd(response);
    if (static_cast<size_t>(block.count) == block.images.size())
        block.images.emplace_back();
    if (response == itemsOnlyResponse)
        itemsOnlyResponse = nullptr;
    StartFirstPlyImage(state, response, block, lists, blank);
    // Creating the result would have made it current, which the load
    // response made current again clears: the case's current-item list
    // reaches its type as it would have. The list is read without counting
    // a change of the case; only a list still short of the type is written.
    const auto* currentItems = static_cast<const Array*>(GetItemVarPtrToRead(VRC_CurrentItemList, CurrentCase));
    if (currentItems != nullptr && currentItems->count <= IT_LAMRESRF)
        SetHandleArrayElem(IT_LAMRESRF, static_cast<Array*>(GetItemVarPtr(VRC_CurrentItemList, CurrentCase)), nullptr);
    return true;
}

void EndFirstPlyResultWrites(const FailureEvalState* state)
{
    if (pendingFirstPly.state == state)
        pendingFirstPly = {};
}


namespace {

// The keys of a laminate failure result in the order of LamFindResRF's
// comparisons.
constexpr int ResultKeyCount = 7;
using ResultKeys = std::array<int, ResultKeyCount>;

// The first created IT_LAMRESRF child of the response with the keys; null
// for none.
Handle CreatedResultWithKeys(Handle response, const ResultKeys& keys)
{
    constexpr int keyVars[ResultKeyCount] = {VRL_FFuncN,  VRL_FFuncNUD,  VRL_FFuncNH, VRL_FFuncNC,
                                             VRL_FFuncNCH, VRL_FFuncNADH, VRL_ResType};
    for (Handle child = FirstCreatedChild(response); child != nullptr; child = child->next) {
        if (child->type != IT_LAMRESRF)
            continue;
        bool same = true;
        for (int k = 0; k < ResultKeyCount && same; ++k)
            same = GetItemIntVar(child, keyVars[k]) == keys[static_cast<size_t>(k)];
        if (same)
            return child;
    }
    return nullptr;
}

// The index of the block's first image not yet created with the keys; -1
// for none.
int PendingImageWithKeys(const LamResultBlock& block, const ResultKeys& keys)
{
    for (int i = block.created; i < block.count; ++i) {
        const LamResultImage& image = block.images[static_cast<size_t>(i)];
        // CreatePendingResults passes the criteria in this order.
        const int* c = image.criteria;
        if (keys == ResultKeys{c[0], c[1], c[4], c[2], c[3], c[5], image.resType})
            return i;
    }
    return -1;
}

} // namespace

bool LamResRFValuesWithoutCreating(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH,
                                   int resType, const int* vars, int count, double* values)
{
    if (loadResponse == nullptr || loadResponse->type != IT_LAMLRSP)
        return false;
    const bool pending = (loadResponse->flags & ITEM_CHILDREN_PENDING) != 0;
    // Created children after the pending block would come after its results.
    if (pending && PendingBlockBefore(loadResponse) != nullptr)
        return false;
    const ResultKeys keys = {fN, fNUD, fNH, fNC, fNCH, fNADH, resType};
    if (Handle child = CreatedResultWithKeys(loadResponse, keys)) {
        for (int i = 0; i < count; ++i)
            values[i] = GetItemDoubleVar(vars[i], child);
        return true;
    }
    if (!pending)
        return false;
    const LamResultBlock* found = resultBlocks.Find(loadResponse);
    const int index = found != nullptr ? PendingImageWithKeys(*found, keys) : -1;
    if (index < 0)
        return false;
    const LamResultBlock& block = *found;
    const LamResultImage& image = block.images[static_cast<size_t>(index)];
    // Only the values the image writes, read back as stored; those of the
    // image it copies for a copy.
    const LamResultImage& held = image.copyOf >= 0 ? block.images[static_cast<size_t>(image.copyOf)] : image;
    const LamRFLists& lists = LayoutLists<LamRFLists>();
    const std::array<int, 3 * MAX_RESULT_KINDS>& all = lists.allVars;
    for (int v = 0; v < count; ++v) {
        const int* at = std::find(all.begin(), all.end(), vars[v]);
        if (at == all.end() || !lists.allDirect[static_cast<size_t>(at - all.begin())])
            return false;
        values[v] = image.reset ? DBL_MAX : held.values[at - all.begin()];
    }
    return true;
}

Handle LamCreatePendingResRFThrough(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH,
                                    int resType)
{
    if (loadResponse == nullptr || loadResponse->type != IT_LAMLRSP ||
        (loadResponse->flags & ITEM_CHILDREN_PENDING) == 0 || PendingBlockBefore(loadResponse) != nullptr ||
        askedResult.response != nullptr)
        return nullptr;
    const LamResultBlock* block = resultBlocks.Find(loadResponse);
    const ResultKeys keys = {fN, fNUD, fNH, fNC, fNCH, fNADH, resType};
    const int index = block != nullptr ? PendingImageWithKeys(*block, keys) : -1;
    if (index < 0 || CreatedResultWithKeys(loadResponse, keys) != nullptr)
        return nullptr;
    askedResult = {loadResponse, index, nullptr};
    MaterializePendingChildren(loadResponse);
    return std::exchange(askedResult, {}).item;
}

// The block of a load-only evaluation's laminate results, keyed by its
// laminate in place of the load response the run has not made yet.
struct LoadOnlyLamResults {
    LamResultBlock block;

    ~LoadOnlyLamResults() { ForgetLentImageTexts(&block); }
};

bool PendLoadOnlyFirstPlyResult(FailureEvalState* state, LoadOnlyFailure& failure)
{
    Handle key = state->laminate;
    if (!firstPlyPendingOn || key == nullptr || pendingFirstPly.state != nullptr)
        return false;
    const LamRFLists& lists = LayoutLists<LamRFLists>();
    Handle blank = ItemTypes[IT_LAMRESRF].templateItem;
    if (!lists.all.AllDirect() || !LayoutLists<LamTextPlaces>().In(blank))
        return false;
    if (failure.lamResults == nullptr)
        failure.lamResults = std::make_shared<LoadOnlyLamResults>();
    LamResultBlock& block = failure.lamResults->block;
    // Texts still lent to the block from its last run are its own again.
    if (lentImageTexts.block == &block)
        SettleLentImageTexts();
    block.count = 0;
    block.responseCount = 0;
    block.response = key;
    if (block.images.empty())
        block.images.emplace_back();
    StartFirstPlyImage(state, key, block, lists, blank);
    return true;
}

void CombineLoadOnlyResultTypes(FailureEvalState* state, LoadOnlyFailure& failure)
{
    // With the first-ply result pending alone under a new response, the
    // combination leaves its copy and the reset interlaminar shear and
    // wrinkling results pending after it (CombineResultTypes).
    if (failure.lamResults == nullptr || PendingFirstPlyImage(state) == nullptr)
        return;
    PendingResultsTarget target{pendingFirstPly.response, &failure.lamResults->block};
    NewLamResult(nullptr, 1, FR_FPF, true, target);
    NewLamResult(nullptr, 0, FR_ILSS, true, target);
    NewLamResult(nullptr, 0, FR_WRINK, true, target);
    // The texts lent to the first-ply image are written into it while the
    // state's rows hold them.
    if (lentImageTexts.block == target.block)
        SettleLentImageTexts();
}

int LoadOnlyLamResultCount(const LoadOnlyLamResults& results)
{
    return results.block.count;
}

Handle NewItemOfLoadOnlyLamResult(const LoadOnlyLamResults& results, int i)
{
    if (i < 0 || i >= results.block.count)
        return nullptr;
    Handle item = AllocItem(IT_LAMRESRF);
    if (item == nullptr)
        return nullptr;
    const LamResultImage& image = results.block.images[static_cast<size_t>(i)];
    const int* c = image.criteria;
    // The keys in LamResRFCreate's order.
    const int keys[7][2] = {{VRL_FFuncN, c[0]},  {VRL_FFuncNUD, c[1]},  {VRL_FFuncNH, c[4]},   {VRL_FFuncNC, c[2]},
                            {VRL_FFuncNCH, c[3]}, {VRL_FFuncNADH, c[5]}, {VRL_ResType, image.resType}};
    for (const auto& [var, value] : keys)
        SetItemIntVar(var, value, item);
    WriteResultImage(results.block, i, item, LayoutLists<LamRFLists>().all);
    return item;
}

bool PendLoadOnlyLamResults(Handle response, LoadOnlyLamResults& results)
{
    LamResultBlock& from = results.block;
    if (response == nullptr || response->type != IT_LAMLRSP || CurrentCase == nullptr || from.count <= 0 ||
        pendingFirstPly.state != nullptr ||
        ((response->flags & ITEM_CHILDREN_PENDING) != 0 && !OnlyResponseItemsPending(response)))
        return false;
    LamResultBlock& block = ResultBlockAtEnd(response);
    if (response == itemsOnlyResponse)
        itemsOnlyResponse = nullptr;
    // The block holds no results (above): it takes the run's images as they
    // are, in their places (a copy names its image by index), and hands its
    // own back for the next run to write. Texts lent to an image follow it.
    ForgetLentImageTexts(&block);
    block.images.swap(from.images);
    block.count = std::exchange(from.count, 0);
    if (lentImageTexts.block == &from)
        lentImageTexts.block = &block;
    // As PendFirstPlyResult: the case's current-item list reaches the type.
    const auto* currentItems = static_cast<const Array*>(GetItemVarPtrToRead(VRC_CurrentItemList, CurrentCase));
    if (currentItems != nullptr && currentItems->count <= IT_LAMRESRF)
        SetHandleArrayElem(IT_LAMRESRF, static_cast<Array*>(GetItemVarPtr(VRC_CurrentItemList, CurrentCase)), nullptr);
    return true;
}

