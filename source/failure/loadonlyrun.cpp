// A first-ply-failure run whose only change since the last complete run of
// the laminate is the load: the switch that lets a run take that path, the
// template a complete run leaves for it and the key that tells such a run.
#include "failure/fpf_internal.h"

#include "laminate/laminate_internal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool loadOnlyRunsOn = false;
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
// bytes the template keeps (from the byte `from`, `pairs` of words) and in
// each pair the bytes of the variables that a run whose only change is the
// load finds as they were (every variable but the six resultants). Usable
// only when every variable of the type is an int or a double at its place
// and the words fit the template and the item.
struct LoadPartPlaces {
    typedef uint64_t Bits __attribute__((vector_size(16)));
    static constexpr int PairBytes = static_cast<int>(sizeof(Bits));
    bool usable = false;
    int from = 0;
    int pairs = 0;
    Bits compared[LOAD_ONLY_PART_BYTES / PairBytes] = {};

    LoadPartPlaces()
    {
        static constexpr int Resultants[] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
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

    // Whether the part holds the kept bytes in every compared place; the
    // part's bytes are kept in their place meanwhile (a template whose key
    // does not hold is kept again or forgotten at the end of the run).
    bool Same(Handle part, unsigned char* kept) const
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
    // The compared bits of pair i that differ from the kept ones, the pair
    // kept.
    [[gnu::always_inline]] Bits PairDiffers(const char* bytes, unsigned char* kept, int i) const
    {
        Bits now, held;
        std::memcpy(&now, bytes + i * PairBytes, PairBytes);
        std::memcpy(&held, kept + i * PairBytes, PairBytes);
        std::memcpy(kept + i * PairBytes, &now, PairBytes);
        return (now ^ held) & compared[i];
    }

    // Same for the pair counts of the layouts there are, unrolled.
    template <int... I>
    [[gnu::always_inline]] bool SameIn(const char* bytes, unsigned char* kept, std::integer_sequence<int, I...>) const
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
