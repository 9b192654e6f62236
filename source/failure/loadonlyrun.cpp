// A first-ply-failure run whose only change since the last complete run of
// the laminate is the load: the switch that lets a run take that path, the
// template a complete run leaves for it and the key that tells such a run.
#include "failure/fpf_internal.h"

#include "laminate/laminate_internal.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

bool loadOnlyRunsOn = true;
int64_t keyHeldRuns = 0;
bool keyHeldAtStart = false; // the key held at the start of the run under way
LoadOnlyTemplate heldTemplate;

// The types whose items a load-part edit and a run change themselves: the
// edit drops the loading's response and the layers' results of the loading
// (and stamps the case), the run makes them again. Their counts follow the
// chain of load-part edits (MarkItemChanged), which the template arms.
// IT_LAMRESRF is among them for the readers that write a laminate result
// (the design-factor evaluation writes its reserve factors).
constexpr int ChainedTypes[] = {IT_CASE,     IT_LAMINATE, IT_LAYRES,   IT_LAYRESRF,
                                IT_LAYRESXX, IT_LAMLRSP,  IT_LAMLRSXX, IT_LAMRESRF};
constexpr int ChainedTypeCount = static_cast<int>(std::size(ChainedTypes));
static_assert(ChainedTypeCount <= LoadEditChain::MaxTypes);

// What a run reads besides the load and the items it makes: layers and
// their plies, strength items and environments, options, the laminate's
// angle results and ply interfaces, the loading. Neither an edit of the load
// nor a run changes them. The epoch, which every count holds, is left to the
// chain's sum.
uint64_t UnchangedCount()
{
    const uint64_t* counts = store_changes::counts;
    return counts[IT_LAYER] + counts[IT_FLAYER] + counts[IT_LAMPREF] + counts[IT_PLY] + counts[IT_PLYRES] +
           counts[IT_PLYENVIRON] + counts[IT_STRESS] + counts[IT_STRESSSET] + counts[IT_GENERAL] +
           counts[IT_LAMRES] + counts[IT_PLYINTERFACE] + counts[IT_LOADING];
}

// The places of the variables of a load part for the store's layout: the
// bytes the template keeps (from the byte `from`, `pairs` of words), in
// each pair the bytes of the variables that a run whose only change is the
// load finds as they were (every variable but the six resultants), and the
// places of the six resultants. Usable only when every variable of the type
// is an int or a double at its place and the words fit the template and the
// item.
struct LoadPartPlaces {
    typedef uint64_t Bits __attribute__((vector_size(16)));
    static constexpr int PairBytes = static_cast<int>(sizeof(Bits));
    bool usable = false;
    int from = 0;
    int pairs = 0;
    Bits compared[LOAD_ONLY_PART_BYTES / PairBytes] = {};
    // f1, f2, f3, m1, m2, m3, in the order a response reads them.
    static constexpr int Resultants[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
    int resultants[6] = {};

    LoadPartPlaces()
    {
        const Array* vars = ItemTypes[IT_LOADPART].varList;
        if (vars == nullptr || vars->data == nullptr)
            return;
        struct Place {
            int at, size;
            bool resultant;
        };
        Place places[64];
        int count = 0;
        int lowest = INT32_MAX, end = 0;
        for (int n = 0; n < vars->count; ++n) {
            const int var = static_cast<const int*>(vars->data)[n];
            if (var < 0)
                break;
            int place = DirectPlace(IT_LOADPART, var, SK_DOUBLE);
            int bytes = 8;
            if (place < 0) {
                place = DirectPlace(IT_LOADPART, var, SK_INT);
                bytes = 4;
            }
            if (place < 0 || count == static_cast<int>(std::size(places)))
                return;
            lowest = std::min(lowest, place);
            end = std::max(end, place + bytes);
            const bool resultant = std::find(std::begin(Resultants), std::end(Resultants), var) != std::end(Resultants);
            places[count++] = {place, bytes, resultant};
        }
        // Whole pairs from the lowest place, or from as far before it as the
        // last pair needs to end within the item.
        const int pairCount = (end - lowest + PairBytes - 1) / PairBytes;
        lowest = std::min(lowest, ItemTypes[IT_LOADPART].itemSize - pairCount * PairBytes);
        if (count == 0 || pairCount > static_cast<int>(std::size(compared)) || lowest < 0)
            return;
        for (int c = 0; c < 6; ++c)
            if ((resultants[c] = DirectPlace(IT_LOADPART, Resultants[c], SK_DOUBLE)) < 0)
                return;
        for (int k = 0; k < count; ++k)
            for (int b = 0; b < places[k].size && !places[k].resultant; ++b) {
                const int at = places[k].at - lowest + b;
                compared[at / PairBytes][at % PairBytes / 8] |= uint64_t{0xff} << (8 * (at % 8));
            }
        from = lowest;
        pairs = pairCount;
        usable = true;
    }

    int Bytes() const { return pairs * PairBytes; }

    // The six resultants of two load parts (of a usable layout), as
    // ReadLoadPartComponents reads them.
    void ReadResultants(const Handle (&parts)[2], double (&components)[2][6]) const
    {
        const char* first = reinterpret_cast<const char*>(parts[0]);
        const char* second = reinterpret_cast<const char*>(parts[1]);
#pragma GCC unroll 6
        for (int c = 0; c < 6; ++c) {
            std::memcpy(&components[0][c], first + resultants[c], sizeof(double));
            std::memcpy(&components[1][c], second + resultants[c], sizeof(double));
        }
    }

    // Whether the part holds the kept bytes in every compared place. The
    // kept bytes stay as they are: those compared are the part's when it is
    // the same, and a template whose key does not hold is kept again or
    // forgotten at the end of the run.
    bool Same(Handle part, const unsigned char* kept) const
    {
        const char* bytes = reinterpret_cast<const char*>(part) + from;
        switch (pairs) {
        case 8: return SameIn(bytes, kept, std::make_integer_sequence<int, 8>{});
        case 9: return SameIn(bytes, kept, std::make_integer_sequence<int, 9>{});
        case 10: return SameIn(bytes, kept, std::make_integer_sequence<int, 10>{});
        default: break;
        }
        Bits differ = {0, 0};
        for (int i = 0; i < pairs; ++i)
            differ |= PairDiffers(bytes, kept, i);
        return (differ[0] | differ[1]) == 0;
    }

private:
    // The compared bits of pair i that differ from the kept ones.
    [[gnu::always_inline]] Bits PairDiffers(const char* bytes, const unsigned char* kept, int i) const
    {
        Bits now, held;
        std::memcpy(&now, bytes + i * PairBytes, PairBytes);
        std::memcpy(&held, kept + i * PairBytes, PairBytes);
        return (now ^ held) & compared[i];
    }

    // Same for the pair counts of the layouts there are, unrolled.
    template <int... I>
    [[gnu::always_inline]] bool SameIn(const char* bytes, const unsigned char* kept,
                                       std::integer_sequence<int, I...>) const
    {
        const Bits differ = (PairDiffers(bytes, kept, I) | ...);
        return (differ[0] | differ[1]) == 0;
    }
};

// The options a plain run must have had that the state does not keep.
struct LoadOnlyOptionVars {
    VarAtPlace<int> multipleCrit{VRG_MultipleCrit};
};

// The registry's evaluate function of the criterion; null without one.
FailureCriterionFunc EvaluateOf(int criterion)
{
    const FailureCriterion* entry = FailureCriteriaCreated() != 0 ? FailureCriterionAt(criterion) : nullptr;
    return entry != nullptr ? entry->evaluate : nullptr;
}

// Whether a run in the state the run just ended left may be followed by one
// whose only change is the load, computed from what it kept. What each
// condition stands for:
// - every layer went through the plain layer loop (none through
//   FocusStateLayer and FailureEvalLayer): those are the layers that leave
//   their failure results from the state's point values and allowables
//   alone, which a later run can evaluate again on the same lists;
// - one criterion for all of them, a built-in plane criterion, whose
//   registry evaluate function is kept: replacing a registry entry (a
//   script, a rule file) changes no count;
// - no ILSS, wrinkling, degraded pass or metal sandwich: each adds a step
//   that reads more than the layers' point values (interfaces, the
//   wrinkling and degraded passes, the metal-sandwich record);
// - no request of external data (extRequest): that data is prepared per
//   run for rule and script criteria;
// - no multiple-criteria run: the criteria then come from the driver's
//   pass, which changes no count.
// The design-factor evaluation (VRG_DDF) needs no condition: it runs
// outside this run, writes the laminate result (a chained type) and the
// options (an unchanged type), so that no key holds after it. Nor does the
// claim of the state by another run: every run that claims it ends here
// (FailureEvalInit is called by RunFirstPlyFailure alone), keeping a new
// template or forgetting the held one.
// The options are read only when they may have changed since the held
// template (optionsKept: they had not).
bool RunIsPlain(const FailureEvalState* state, const PlainRunNote& plain, bool optionsKept)
{
    return state->stopFlag == 0 && state->layerCount > 0 && plain.plainLayers == state->layerCount &&
           plain.oneCriterion && state->hasILSS == 0 && state->wrinkling == 0 && state->degradedLaminate == 0 &&
           state->metalSandwich == 0 && state->degradedPass == 0 && extRequest == 0 &&
           state->layerResults != nullptr && state->layerResults->count >= state->layerCount &&
           (optionsKept || ForStoreLayout<LoadOnlyOptionVars>().multipleCrit.Of(GetCurrentItem(IT_GENERAL)) == 0);
}

// The load parts of the loading in child order into parts (up to the
// template's room): their count, -1 past the room.
int LoadPartsOf(Handle loading, Handle* parts)
{
    int count = 0;
    for (Handle child = FirstChild(loading); child != nullptr; child = child->next) {
        if (child->type != IT_LOADPART)
            continue;
        if (count == LOAD_ONLY_MAX_PARTS)
            return -1;
        parts[count++] = child;
    }
    return count;
}

} // namespace

void SetLoadOnlyRunsOn(bool on)
{
    // A run while the switch was off kept no template and forgot none.
    ForgetLoadOnlyTemplate();
    loadOnlyRunsOn = on;
}

bool LoadOnlyRunsOn()
{
    return loadOnlyRunsOn;
}

uint64_t LoadOnlyUnchangedCount()
{
    return UnchangedCount();
}

int LoadOnlyPartBytesFrom()
{
    return ForStoreLayout<LoadPartPlaces>().from;
}

const LoadOnlyTemplate* HeldLoadOnlyTemplate()
{
    return heldTemplate.held ? &heldTemplate : nullptr;
}

int64_t LoadOnlyKeyHeldRuns()
{
    return keyHeldRuns;
}

void ForgetLoadOnlyTemplate()
{
    heldTemplate.held = false;
    store_changes::loadEditChain.Disarm();
}

void KeepLoadOnlyTemplate(const FailureEvalState* state, double theta, bool laminateEntry, const PlainRunNote& plain)
{
    LoadOnlyTemplate& kept = heldTemplate;
    // A run that found the key of the held template ran on its laminate,
    // loading, angle, load parts and layer results (the edits keep those),
    // with the registry's criteria as they were: only the load parts' values
    // and the counts are new.
    const bool sameRun = std::exchange(keyHeldAtStart, false) && kept.held;
    kept.held = false;
    const LoadPartPlaces& places = ForStoreLayout<LoadPartPlaces>();
    if (!laminateEntry || !places.usable || state->loading == nullptr || !RunIsPlain(state, plain, sameRun)) {
        ForgetLoadOnlyTemplate();
        return;
    }
    if (!sameRun || plain.criterion != kept.criterion) {
        kept.partCount = LoadPartsOf(state->loading, kept.parts);
        kept.evaluate = EvaluateOf(plain.criterion);
        if (kept.partCount <= 0 || kept.evaluate == nullptr) {
            ForgetLoadOnlyTemplate();
            return;
        }
        const Handle* results = static_cast<const Handle*>(state->layerResults->data);
        kept.layerResults.assign(results, results + state->layerCount);
        kept.laminate = state->laminate;
        kept.loading = state->loading;
        kept.theta = theta;
        kept.criterion = plain.criterion;
        for (int k = 0; k < kept.partCount; ++k)
            std::memcpy(kept.partValues[k], reinterpret_cast<const char*>(kept.parts[k]) + places.from,
                        places.Bytes());
    }
    kept.layout = StoreLayoutGeneration();
    kept.unchanged = UnchangedCount();
    if (sameRun)
        store_changes::loadEditChain.Rearm();
    else
        store_changes::loadEditChain.Arm(&heldTemplate, ChainedTypes, ChainedTypeCount, kept.loading);
    kept.held = true;
}

bool LoadOnlyKeyHolds(double theta, Handle laminate, Handle loading)
{
    LoadOnlyTemplate& kept = heldTemplate;
    const LoadEditChain& chain = store_changes::loadEditChain;
    // Handles stand for their items without serials: freeing or making an
    // item of any type the key names moves that type's count, which an
    // edit of the load moves for results only (its drops), never for a
    // laminate, layer result, loading or load part. An edit of a part of the
    // loading on the chain (chain.edits, the loading watched) dropped the
    // laminate's response of the loading and, in the same walk
    // (ForgetLoading), the layer results' pending responses of the loading;
    // nothing on the chain makes them again.
    if (!kept.held || laminate != kept.laminate || loading != kept.loading ||
        std::memcmp(&theta, &kept.theta, sizeof theta) != 0 || kept.layout != StoreLayoutGeneration() ||
        chain.edits == 0 || !chain.Holds(&heldTemplate) || kept.unchanged != UnchangedCount() ||
        EvaluateOf(kept.criterion) != kept.evaluate)
        return false;
    // The same load parts, with the same values but the resultants.
    const LoadPartPlaces& places = ForStoreLayout<LoadPartPlaces>();
    int k = 0;
    for (Handle child = FirstChild(loading); child != nullptr; child = child->next) {
        if (child->type != IT_LOADPART)
            continue;
        if (k == kept.partCount || child != kept.parts[k] || !places.Same(child, kept.partValues[k]))
            return false;
        ++k;
    }
    return k == kept.partCount;
}

void NoteLoadOnlyKey(double theta, Handle loading)
{
    keyHeldAtStart = LoadOnlyKeyHolds(theta, GetCurrentItem(IT_LAMINATE), loading);
    if (keyHeldAtStart)
        ++keyHeldRuns;
}

// ---- the run whose only change is the load ----

namespace {

// The types whose counts a complete run of the load alone moves: the kinds
// of its results. A run on arrays moves them too, whichever of them its own
// writes already moved.
constexpr int RunMovedTypes[] = {IT_LAMINATE, IT_LAYRES, IT_LAYRESRF, IT_LAMLRSP, IT_LAMLRSXX};

// What a run whose only change is the load starts from, kept beside the
// template by the complete run that left it (CaptureLoadOnlyRun): the
// arrays and failure set-up of that run, each layer's block pattern, the
// case's current items at its end (the load response and the last layer's
// failure result standing for those of the next run), and the images of the
// last run made, kept for the next one.
struct LoadOnlyStart {
    bool held = false;
    LoadOnlyArrays arrays;
    LoadOnlyFailureSetUp setUp;
    std::vector<std::shared_ptr<const LoadOnlyLayerPattern>> patterns;
    std::vector<Handle> current;
    int responseAt = -1;    // the place of the load response in current
    int lastFailureAt = -1; // that of the last layer's failure result
    // The loading's variable and constant parts (LamFindLoadParts), which
    // a run whose key holds finds as they were.
    Handle parts[2] = {nullptr, nullptr};
    // The change counts at the start of the complete run.
    uint64_t countsAtStart[ITEM_TYPE_COUNT] = {};
    LoadOnlyRun run;
    LoadOnlyFailure failure;
    // Each layer's source of its last pend, kept to be taken again.
    std::vector<std::shared_ptr<LoadOnlyLayerSource>> sources;
    // Whether what the critical-layer step owed the failure image of every
    // source was forgotten at the start of the run under way.
    bool owedForgotten = false;
    // The failure images of the sources whose owed texts the run forgets,
    // kept for their room.
    std::vector<Handle> unheldFailures;
    // The blocks of responses whose items pend from run.responses.
    int responseHolders = 0;
};
LoadOnlyStart& start = *new LoadOnlyStart;

// The failure image of a source no block holds any more (the edit dropped
// its pend) is never created: what the critical-layer step owes it is
// forgotten before the run's step, which then lends the state's rows to this
// run's images with no note of the last run's left to copy them for or to
// move out of its way.
void ForgetOwedOfUnheldSources()
{
    bool all = true;
    std::vector<Handle>& unheld = start.unheldFailures;
    unheld.clear();
    for (const std::shared_ptr<LoadOnlyLayerSource>& source : start.sources) {
        if (source == nullptr || source->failure == nullptr)
            continue;
        if (source.use_count() == 1 || LoadOnlySourceOnlyParked(source))
            unheld.push_back(source->failure);
        else
            all = false;
    }
    ForgetPendingLayerModesOfEach(unheld.data(), static_cast<int>(unheld.size()));
    start.owedForgotten = all;
}
uint64_t loadOnlyRunsTaken = 0;
// The complete runs in a row (up to 2) that found the start the run before
// kept made in vain by an edit no run on arrays can take
// (NoteLoadOnlyRunStart).
int startsMadeInVain = 0;

const Array* CurrentItemsOfCase()
{
    return CurrentCase != nullptr ? static_cast<const Array*>(GetItemVarPtrToRead(VRC_CurrentItemList, CurrentCase))
                                  : nullptr;
}

// Whether a part of the loading carries a transverse shear force: the pass
// of those forces writes what a run on arrays leaves +0.
bool CarriesShear(Handle part)
{
    return GetItemDoubleVar(VRD_q1, part) != 0.0 || GetItemDoubleVar(VRD_q2, part) != 0.0;
}

// The template's counts as a run leaves them, the chain of load-part edits
// armed again. Its part values are those the key's check took
// (LoadPartPlaces::Same), which the run only reads.
void KeepTemplateAfterRun()
{
    heldTemplate.unchanged = UnchangedCount();
    keyHeldAtStart = false;
    store_changes::loadEditChain.Rearm();
}

} // namespace

void NoteLoadOnlyRunStart()
{
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        start.countsAtStart[type] = StoreChangeCount(type);
    // A complete run whose key holds follows edits of load parts alone: the
    // start it keeps serves the next such edit. One whose key does not hold
    // although a start was kept follows another edit, which made that start
    // in vain. A study that edits the loading itself (as its dialog's OK or a
    // script's write leaves it) makes every start in vain: after two in a
    // row no start is kept until a run's key holds again.
    if (keyHeldAtStart)
        startsMadeInVain = 0;
    else if (start.held && startsMadeInVain < 2)
        ++startsMadeInVain;
}

void CaptureLoadOnlyRun(double theta)
{
    start.held = false;
    if (startsMadeInVain >= 2)
        return;
    // The capture makes images of the records it keeps, which moves the
    // counts of their types as the run's own writes do: a chain that held
    // before it still holds after it.
    const store_changes::CarriedLoadEditChain carried;
    // A run that moved the counts of other types than those of its results
    // (the first run of a laminate, a run that writes its plies' results
    // again each time) is followed by a store-path run that may do so again.
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        if (StoreChangeCount(type) != start.countsAtStart[type] &&
            std::find(std::begin(RunMovedTypes), std::end(RunMovedTypes), type) == std::end(RunMovedTypes))
            return;
    const LoadOnlyTemplate* kept = HeldLoadOnlyTemplate();
    if (kept == nullptr)
        return;
    Handle parts[2];
    LamFindLoadParts(kept->loading, parts);
    Handle response = LamFindLoadResponse(kept->loading, theta);
    const Array* current = CurrentItemsOfCase();
    if (parts[0] == nullptr || parts[1] == nullptr || CarriesShear(parts[0]) || CarriesShear(parts[1]) ||
        response == nullptr || current == nullptr || kept->layerResults.empty() ||
        !CaptureLoadOnlyArrays(kept->laminate, kept->loading, theta, start.arrays) ||
        !CaptureLoadOnlyFailure(start.arrays, start.setUp) ||
        start.setUp.layerResults.size() != kept->layerResults.size()) {
        return;
    }
    // The response's items the run made at once: every one, or all but the
    // last sums, which it left pending (it wrote them from kept ones). A run
    // on arrays makes and leaves pending the same.
    int created = 0;
    for (Handle child = FirstCreatedChild(response); child != nullptr; child = child->next)
        created += child->type == IT_LAMLRSXX ? 1 : 0;
    if (created != LAM_RESPONSE_ITEM_COUNT && created != LAM_RESPONSE_ITEM_COUNT - MAX_PENDING_RESPONSE_ITEMS)
        return;
    start.patterns.clear();
    start.sources.clear();
    for (Handle result : kept->layerResults) {
        std::shared_ptr<LoadOnlyLayerSource> source = LoadOnlyLayerSourceOf(result, kept->loading);
        if (source == nullptr || source->pattern == nullptr) {
            return;
        }
        start.patterns.push_back(source->pattern);
    }
    Handle lastFailure = nullptr;
    for (Handle child = FirstCreatedChild(kept->layerResults.back()); child != nullptr; child = child->next)
        if (child->type == IT_LAYRESRF)
            lastFailure = child;
    const Handle* items = static_cast<const Handle*>(current->data);
    start.current.assign(items, items + current->count);
    std::copy(std::begin(parts), std::end(parts), std::begin(start.parts));
    start.responseAt = start.lastFailureAt = -1;
    for (int type = 0; type < current->count; ++type) {
        if (items[type] == response && response != nullptr)
            start.responseAt = type;
        if (items[type] == lastFailure && lastFailure != nullptr)
            start.lastFailureAt = type;
    }
    start.held = true;
}

bool TryLoadOnlyRun(double theta, Handle loading)
{
    NoteLoadOnlyKey(theta, loading);
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    if (!keyHeldAtStart || !start.held || start.arrays.laminate != laminate || start.arrays.loading != loading ||
        LamFindLoadResponse(loading, theta) != nullptr)
        return false;
    // The edits dropped the layers' pending responses of the loading.
    for (Handle result : heldTemplate.layerResults)
        if ((result->flags & ITEM_CHILDREN_PENDING) != 0)
            return false;
    // The key holds the loading's parts, their kinds among their values, and
    // the layout whose places it compared them at.
    const Handle (&parts)[2] = start.parts;
    const LoadPartPlaces& places = ForStoreLayout<LoadPartPlaces>();
    double components[2][6];
    if (places.usable && parts[0] != nullptr && parts[0]->type == IT_LOADPART && parts[1] != nullptr &&
        parts[1]->type == IT_LOADPART) {
        places.ReadResultants(parts, components);
    } else {
        ReadLoadPartComponents(parts[0], components[0]);
        ReadLoadPartComponents(parts[1], components[1]);
    }
    // The response's items made or left pending as the store path's
    // response would, and what it keeps from response to response left as
    // it would leave it; a response that would keep other responses takes
    // the store path.
    LoadOnlyKeptStep keptStep;
    const int latePending = LamLoadOnlyKeptStep(GetItemIntVar(loading, VRD_Type), components, keptStep);
    if (latePending < 0)
        return false;
    // The responses read the laminate result at theta, which the run leaves
    // current as a complete run does (the key holds it alive).
    SetCurrentItem(laminate);
    SetCurrentItem(start.arrays.laminateResult);
    ForgetOwedOfUnheldSources();
    // A block of an earlier run's response (of another case or laminate)
    // that still names the response images takes a copy of its own before
    // the run writes them.
    if (start.responseHolders != 0) [[unlikely]]
        LamUnshareResponseImages(reinterpret_cast<const double (*)[LAM_RESPONSE_VALUE_COUNT]>(start.run.responses[0].data()),
                                 start.responseHolders);
    if (!ComputeLoadOnlyArrays(start.arrays, components, start.run, &keptStep) ||
        !ComputeLoadOnlyFailure(start.setUp, start.run, start.failure) || start.failure.lamResults == nullptr ||
        LoadOnlyLamResultCount(*start.failure.lamResults) <= 0)
        return false;
    const std::vector<Handle>& layerResults = heldTemplate.layerResults;
    const size_t n = layerResults.size();
    if (start.run.actualImages.size() != 2 * n || start.failure.layerImages.size() != n ||
        start.patterns.size() != n)
        return false;

    static_assert(std::equal(std::begin(LoadOnlyResponseTypes), std::end(LoadOnlyResponseTypes),
                             std::begin(LamResponseItemTypes), std::end(LamResponseItemTypes)));
    // The run's response images as the items made of them take them: an
    // image is its array of values, one after the other.
    static_assert(sizeof(LoadResponseImage) == sizeof(double[LAM_RESPONSE_VALUE_COUNT]) &&
                  std::extent_v<decltype(LoadOnlyRun::responses)> == LAM_RESPONSE_ITEM_COUNT);
    const double (*responses)[LAM_RESPONSE_VALUE_COUNT] =
        reinterpret_cast<const double (*)[LAM_RESPONSE_VALUE_COUNT]>(start.run.responses[0].data());
    Handle response = LamCreateLoadResponse(theta);
    if (response == nullptr)
        return false;
    // Where the store path leaves the sums pending, a reader's first look
    // makes items and moves their type's count: every item pends then, made
    // from the run's images by that look (the block names them until then,
    // or takes a copy before a run writes them), and given up by the edit's
    // deletion with that count moved, as deleting made ones moves it. Where
    // the store path makes every item at once, a look makes none: so does
    // the run.
    if (latePending == 0 ||
        !PendLoadResponseOfImages(response, responses, start.responseHolders, LaterPassLoadTypeBits)) {
        const int created =
            latePending != 0 ? LAM_RESPONSE_ITEM_COUNT - MAX_PENDING_RESPONSE_ITEMS : LAM_RESPONSE_ITEM_COUNT;
        LamCreateResponseItemsOfImages(response, LamResponseItemTypes, responses, created, LaterPassLoadTypeBits);
        if (created < LAM_RESPONSE_ITEM_COUNT) {
            const double* late[LAM_RESPONSE_ITEM_COUNT];
            for (int k = created; k < LAM_RESPONSE_ITEM_COUNT; ++k)
                late[k - created] = responses[k];
            // Made after the others where they cannot be left pending, as
            // the store path makes them then.
            if (!PendLoadResponseItems(response, LamResponseItemTypes + created, late,
                                       LAM_RESPONSE_ITEM_COUNT - created))
                LamCreateResponseItemsOfImages(response, LamResponseItemTypes + created, responses + created,
                                               LAM_RESPONSE_ITEM_COUNT - created, LaterPassLoadTypeBits);
        }
    }
    if (!PendLoadOnlyLamResults(response, *start.failure.lamResults)) {
        // The store path makes the response again.
        DeleteStoreItem(response);
        return false;
    }
    const uint64_t layout = StoreLayoutGeneration();
    if (start.sources.size() != n)
        start.sources.resize(n);
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<LoadOnlyLayerSource>& source = start.sources[i];
        Handle* actual = &start.run.actualImages[2 * i];
        Handle& evaluated = start.failure.layerImages[i];
        // The source of the layer's last pend, which no block holds any
        // more but the one the edit parked (which reads none of it), and the
        // run change images: the source
        // takes this run's as they are, the run its old ones, which the next
        // run writes whole again. A source a block still holds keeps its
        // images, and a new one takes copies.
        const bool handOver = source != nullptr && (source.use_count() == 1 || LoadOnlySourceOnlyParked(source)) &&
                              source->layout == layout &&
                              source->actualImages[0] != nullptr && source->actualImages[1] != nullptr;
        if (handOver) {
            std::swap(source->actualImages[0], actual[0]);
            std::swap(source->actualImages[1], actual[1]);
        } else {
            source = std::make_shared<LoadOnlyLayerSource>();
            source->layout = layout;
            // The template's pattern, the same for every run of it.
            source->pattern = start.patterns[i];
            source->actualImages[0] = NewLoadOnlyActualImage(actual[0]);
            source->actualImages[1] = NewLoadOnlyActualImage(actual[1]);
        }
        if (i + 1 < n && handOver && source->failure != nullptr) {
            // The evaluated image stands for the pending result with what
            // the critical-layer step owes it; the old one goes back to the
            // evaluation, which keys and writes it again, owed nothing.
            std::swap(source->failure, evaluated);
            if (!start.owedForgotten)
                ForgetPendingLayerModes(evaluated);
        } else {
            FreeLoadOnlyImage(std::exchange(source->failure, nullptr), layout);
            // The copy standing for the pending result takes over what the
            // critical-layer step owes the image (paid at its creation).
            if (i + 1 < n && (source->failure = NewLoadOnlyFailureImage(evaluated)) != nullptr)
                MovePendingLayerModes(evaluated, source->failure);
        }
    }
    // The run's mid-planes go to the blocks' inputs alone.
    PendLoadOnlyLayerResponsesOfLayers(layerResults.data(), start.sources.data(), n, loading, start.run.midPlanes);
    // The last layer's result is created: what the step owes its image is
    // paid into it at once.
    Handle lastFailure = NewFailureResultOfImage(start.failure.layerImages[n - 1]);
    if (lastFailure != nullptr) {
        MovePendingLayerModes(start.failure.layerImages[n - 1], lastFailure);
        WritePendingLayerModes(lastFailure);
    }
    if (lastFailure != nullptr && AppendChildItem(layerResults[n - 1], lastFailure) != 0) {
        FreeItem(lastFailure);
        lastFailure = nullptr;
    }
    // The current items a complete run leaves, written where they differ.
    const Array* current = CurrentItemsOfCase();
    // The slots of this run's response and last result are written again
    // each run; the others hold what the template run left.
    Handle* want = start.current.data();
    const int count = static_cast<int>(start.current.size());
    if (start.lastFailureAt >= 0)
        want[start.lastFailureAt] = lastFailure;
    if (start.responseAt >= 0)
        want[start.responseAt] = response;
    const int held = current != nullptr && current->data != nullptr ? current->count : 0;
    const int both = std::min(held, count);
    const Handle* now = both > 0 ? static_cast<const Handle*>(current->data) : nullptr;
    for (int type = 0; type < both; ++type)
        if (now[type] != want[type] && type != IT_CASE) {
            SetCurrentItemRaw(type, want[type]);
            now = static_cast<const Handle*>(current->data);
        }
    for (int type = std::max(both, 0); type < count; ++type)
        if (type != IT_CASE)
            SetCurrentItemRaw(type, want[type]);
    // Noting the laminates changed changes none of the laminate's children:
    // the load responses found before stand.
    const uint64_t laminateChanges = StoreChangeCount(IT_LAMINATE);
    for (int type : RunMovedTypes)
        NoteItemTypeChanged(type);
    LamNoteLoadResponsesStand(laminate, laminateChanges);
    KeepTemplateAfterRun();
    // The parts' mechanical and actual responses among the images.
    constexpr auto at = [](int loadType) {
        return static_cast<int>(std::find(std::begin(LamResponseItemTypes), std::end(LamResponseItemTypes), loadType) -
                                std::begin(LamResponseItemTypes));
    };
    const double (*mechanical[2])[LAM_RESPONSE_VALUE_COUNT] = {&responses[at(LLR_VAR_MECH)],
                                                               &responses[at(LLR_CONST_MECH)]};
    const double (*actual[2])[LAM_RESPONSE_VALUE_COUNT] = {&responses[at(LLR_VAR_ACT)],
                                                           &responses[at(LLR_CONST_ACT)]};
    LamTakeLoadOnlyKeptStep(components, keptStep, mechanical, actual);
    ++loadOnlyRunsTaken;
    return true;
}

uint64_t LoadOnlyRunsTaken()
{
    return loadOnlyRunsTaken;
}
