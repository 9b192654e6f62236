// The thermal and moisture loads of a load part: the temperature or moisture
// profile through the laminate, the resultants it produces and the surface
// values of every layer.
//
// The difference to the reference value runs piecewise linearly from the top
// surface (z = -h/2) to the bottom surface; in a layer between zt and zb it is
// Delta(z) = Delta0 + Delta1 z, and with the layer's terms per unit difference
// (A, B, D of the thermal step) the layer adds A Delta0 + B Delta1 to the force
// and B Delta0 + D Delta1 to the moment resultants.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/layerterms_internal.h"
#include "laminate/plyangle_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The variables of one load kind.
struct HygroLoad {
    int top;       // surface values of the load part
    int bottom;
    int reference; // of the laminate
    PlyPredicate expansionCheck;
    int terms[9];  // A, B, D of the layer result
    int values[3]; // mean, top, bottom of the layer load-response item
    double scale;  // applied to the moisture resultants
};

constexpr HygroLoad ThermalLoad = {
    VRD_tt, VRD_tb, VRL_Tr, CheckPlyThermalExpansion,
    {VRY_At0, VRY_At1, VRY_At2, VRY_Bt0, VRY_Bt1, VRY_Bt2, VRY_Dt0, VRY_Dt1, VRY_Dt2},
    {VRY_ta, VRY_tt, VRY_tb}, 1.0,
};

constexpr HygroLoad MoistureLoad = {
    VRD_mt, VRD_mb, VRL_mr, CheckPlyMoistureExpansion,
    {VRY_Am0, VRY_Am1, VRY_Am2, VRY_Bm0, VRY_Bm1, VRY_Bm2, VRY_Dm0, VRY_Dm1, VRY_Dm2},
    {VRY_ma, VRY_mt, VRY_mb}, 100.0,
};

// The variable lists of both load kinds and the keys of layer items.
struct HygroLists {
    DoubleVarList<9> thermalTerms{ThermalLoad.terms};
    DoubleVarList<9> moistureTerms{MoistureLoad.terms};
    // The place of both kinds' terms in a layer result (see PlaceOfTerms).
    int termsPlace = PlaceOfTerms(ThermalLoad.terms, MoistureLoad.terms);
    DoubleVarList<3> thermalValues{ThermalLoad.values};
    DoubleVarList<3> moistureValues{MoistureLoad.values};
    LayerResponseKeys keys;
    VarAtPlace<double> theta{VRY_theta};
    VarAtPlace<Handle> ply{VRY_LhPly};
    VarAtPlace<double> zt{VRY_Lzt};
    VarAtPlace<double> t{VRY_Lt};
    VarAtPlace<int> part{VRD_Part};
    // The load type of laminate load-response items.
    VarAtPlace<int> loadType{VRL_loadtype};
    // Per load kind (thermal, moisture) the surface values of a load part
    // and the reference value of the laminate.
    VarAtPlace<double> top[2] = {VarAtPlace<double>(ThermalLoad.top), VarAtPlace<double>(MoistureLoad.top)};
    VarAtPlace<double> bottom[2] = {VarAtPlace<double>(ThermalLoad.bottom), VarAtPlace<double>(MoistureLoad.bottom)};
    VarAtPlace<double> reference[2] = {VarAtPlace<double>(ThermalLoad.reference),
                                       VarAtPlace<double>(MoistureLoad.reference)};
};

// A difference smaller than this fraction of the top-to-bottom difference is
// exactly 0.
constexpr double CANCELLATION = 1e-13;

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// Whether the terms as read are all finite, an undefined one (DBL_MAX) as
// the 0 it stands for: a finite term times 0 is a zero, an infinite or NaN
// one NaN, which the sum keeps.
bool FiniteTerms(const std::array<double, 9>& terms)
{
    double timesZero = 0.0;
#pragma GCC unroll 9
    for (double term : terms)
        timesZero += term * 0.0;
    return timesZero == 0.0;
}

typedef uint64_t Bits __attribute__((vector_size(16)));

// The bits in which the terms at the layer result's place of terms differ
// from the layer's held ones (see ReadTerms): all clear when they are the
// same bit for bit.
[[gnu::always_inline]] inline Bits RawTermsDiffer(const HygroLists& lists, const HygroLayer& layer)
{
    const char* values = reinterpret_cast<const char*>(layer.result) + lists.termsPlace;
    Bits differ = {0, 0};
#pragma GCC unroll 9
    for (int k = 0; k < 9; ++k) {
        Bits now, held;
        std::memcpy(&now, values + 16 * k, sizeof(now));
        std::memcpy(&held, layer.raw.data() + 2 * k, sizeof(held));
        differ |= now ^ held;
    }
    return differ;
}

// Whether the terms at the layer result's place of terms are the layer's
// held ones bit for bit.
[[gnu::always_inline]] inline bool SameRawTerms(const HygroLists& lists, const HygroLayer& layer)
{
    const Bits differ = RawTermsDiffer(lists, layer);
    return (differ[0] | differ[1]) == 0;
}

// The thermal and moisture terms of the layer's result into its terms, as
// the kinds' lists read them, and whether those of each kind are all finite
// (see FiniteTerms). Where the terms sit as PlaceOfTerms finds them, they are
// taken two at a time, a row's moisture terms and then its thermal ones, and
// the products with 0 are summed in the same lanes: a sum is a zero exactly
// when no product is NaN, in any order; terms there that are the layer's held
// ones bit for bit leave the layer's terms as they are (see HygroLayer::raw).
// Either way the terms are as read unless termsDefined.
[[gnu::always_inline]] inline void ReadTerms(const HygroLists& lists, HygroLayer& layer)
{
    std::array<double, 9>& thermal = layer.terms[0];
    std::array<double, 9>& moisture = layer.terms[1];
    if (layer.result->type != IT_LAYRES || lists.termsPlace < 0) {
        lists.thermalTerms.Read(layer.result, thermal.data());
        lists.moistureTerms.Read(layer.result, moisture.data());
        for (int k = 0; k < 2; ++k)
            layer.termsFinite[k] = FiniteTerms(layer.terms[k]);
        layer.termsDefined[0] = false;
        layer.termsDefined[1] = false;
        layer.rawHeld = false;
        return;
    }
    typedef double Pair __attribute__((vector_size(16)));
    const double* values = reinterpret_cast<const double*>(reinterpret_cast<const char*>(layer.result) +
                                                           lists.termsPlace);
    static_assert(sizeof(layer.raw) == 18 * sizeof(double));
    // The terms as held when they sit there bit for bit.
    if (layer.rawHeld && SameRawTerms(lists, layer))
        return;
    std::memcpy(layer.raw.data(), values, sizeof(layer.raw));
    layer.rawHeld = true;
    layer.termsDefined[0] = false;
    layer.termsDefined[1] = false;
    const Pair zeros = {0.0, 0.0};
    // Per row: moisture 0 and 1 (a), moisture 2 and thermal 0 (b), thermal
    // 1 and 2 (c).
    Pair sumA = zeros, sumB = zeros, sumC = zeros;
    auto row = [&](int r) {
        Pair a, b, c;
        std::memcpy(&a, values + 6 * r, sizeof(a));
        std::memcpy(&b, values + 6 * r + 2, sizeof(b));
        std::memcpy(&c, values + 6 * r + 4, sizeof(c));
        std::memcpy(moisture.data() + 3 * r, &a, sizeof(a));
        moisture[3 * r + 2] = b[0];
        thermal[3 * r] = b[1];
        std::memcpy(thermal.data() + 3 * r + 1, &c, sizeof(c));
        sumA += a * zeros;
        sumB += b * zeros;
        sumC += c * zeros;
    };
    row(0);
    row(1);
    row(2);
    layer.termsFinite[1] = (sumA[0] + sumA[1]) + sumB[0] == 0.0;
    layer.termsFinite[0] = (sumB[1] + sumC[0]) + sumC[1] == 0.0;
}

// The layer's terms of the kind with undefined ones as 0, and whether they
// are all zeros (of either sign: the magnitude bits clear), made so on first
// use.
void DefineTerms(HygroLayer& layer, int kind)
{
    if (layer.termsDefined[kind])
        return;
    uint64_t bits = 0;
    for (double& term : layer.terms[kind]) {
        term = IsDefined(term) ? term : 0.0;
        bits |= std::bit_cast<uint64_t>(term);
    }
    layer.termsZero[kind] = (bits << 1) == 0;
    layer.termsDefined[kind] = true;
}

// Whether the item's type has child types, whose current items making the
// item current clears.
inline bool HasChildTypes(Handle item)
{
    const DescendantTypeRange& range = DescendantTypeRanges[item->type];
    return range.first != range.last;
}

// Whether the two pairs of handles are the same.
inline bool SameHandles(const Handle (&a)[2], const Handle (&b)[2])
{
    return a[0] == b[0] && a[1] == b[1];
}

// The first n stack layers of the laminate (fewer when the stack is shorter).
std::vector<Handle> FirstLayers(Handle laminate, int n)
{
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    if (n < 0)
        n = 0;
    if (static_cast<int>(layers.size()) > n)
        layers.resize(n);
    return layers;
}

double SumOfResistances(const std::vector<Handle>& layers)
{
    double sum = 0.0;
    for (Handle layer : layers) {
        double resistance = LayerThermalResistance(layer);
        if (resistance == 0.0)
            return 0.0;
        sum += resistance;
    }
    return sum;
}

// SumOfResistances of the stack, kept with each layer's resistance when the
// sum is not 0 (the plies and the stack do not change while one load
// response is computed).
double KnownSumOfResistances(HygroTermsShared& known)
{
    if (known.resistanceKnown)
        return known.resistance;
    known.resistances.clear();
    double sum = 0.0;
    for (Handle layer : known.stack) {
        double resistance = LayerThermalResistance(layer);
        if (resistance == 0.0) {
            sum = 0.0;
            break;
        }
        known.resistances.push_back(resistance);
        sum += resistance;
    }
    known.resistance = sum;
    known.resistanceKnown = true;
    return sum;
}

// LayerPlyMayPend of the stack layers in turn, asked again only for a layer
// whose ply differs from the last one asked about, when the plies of the
// layers are known.
class PlyPendings {
public:
    explicit PlyPendings(const std::vector<Handle>* plies) : plies_(plies) {}

    bool MayPend(int i, Handle layer)
    {
        if (plies_ == nullptr)
            return LayerPlyMayPend(layer);
        const Handle ply = (*plies_)[i];
        if (!known_ || ply != ply_) {
            mayPend_ = LayerPlyMayPend(layer);
            ply_ = ply;
            known_ = true;
        }
        return mayPend_;
    }

private:
    const std::vector<Handle>* plies_;
    Handle ply_ = nullptr;
    bool mayPend_ = false;
    bool known_ = false;
};

// The layer's load-response item for the loading and load type under the
// layer result, which is current, made with its keys when missing (with
// pending, records among the children and a new one left pending); an item
// is current on return.
Handle FindOrCreateLayerItem(const LayerResponseKeys& keys, Handle layerResult, Handle loading, int loadType,
                             bool pending)
{
    Handle item = keys.FirstAmongChildren(layerResult, loading, loadType, pending);
    if (item == nullptr)
        return NewLayerResponseItem(layerResult, loading, loadType, pending);
    if (!IsLayerRecord(item))
        SetCurrentItem(item);
    return item;
}

// The layer as a new one (HygroLayer()) in what a first call reads of it
// before it sets it, made so in place: its other values are all set at the
// top of the call's walk, its terms and their finiteness before they are
// read.
void MakeUnread(HygroLayer& layer)
{
    layer.pending = false;
    layer.items[LLR_VAR_TEMP] = nullptr;
    layer.items[LLR_VAR_MOIST] = nullptr;
    layer.items[LLR_CONST_TEMP] = nullptr;
    layer.items[LLR_CONST_MOIST] = nullptr;
    layer.otherItems = 0;
    layer.deferred = DeferredDifferencesPlace();
    layer.owed.count = 0;
}

// The layer's item slot of the load type (0 <= loadType < LOAD_TYPE_COUNT),
// made null on first use unless one of HygroLayerItemTypes, which are from
// the start.
inline Handle& ItemSlot(HygroLayer& layer, int loadType)
{
    const uint64_t bit = uint64_t{1} << loadType;
    if (((HygroLayerItemTypes | layer.otherItems) & bit) == 0) {
        layer.items[loadType] = nullptr;
        layer.otherItems |= bit;
    }
    return layer.items[loadType];
}

// Per load type the first load-response item of the loading among the
// layer result's children into the items of the layer, as made (no slot
// set), in one walk; with records the pending records count among them,
// else pending children are created first.
[[gnu::always_inline]] inline void CollectLayerItems(const LayerResponseKeys& keys, HygroLayer& layer, Handle loading,
                                                     bool records)
{
    uint64_t taken = 0;
    ForEachChildOrRecordIf(records, layer.result, [&](Handle child) {
        if (child->type != IT_LAYRESXX || keys.loading.Of(child) != loading)
            return false;
        const int loadType = keys.loadType.Of(child);
        if (loadType >= 0 && loadType < LOAD_TYPE_COUNT && (taken & (uint64_t{1} << loadType)) == 0) {
            taken |= uint64_t{1} << loadType;
            layer.items[loadType] = child;
        }
        return false;
    });
    layer.otherItems |= taken & ~HygroLayerItemTypes;
}

// The layer's load-response item of the loading and load type: the one
// collected, current unless a record, or else a new one (a record when the
// layer's items pend), which the layer keeps.
Handle LayerItem(HygroLayer& layer, Handle loading, int loadType)
{
    Handle& item = ItemSlot(layer, loadType);
    if (item == nullptr)
        item = NewLayerResponseItem(layer.result, loading, loadType, layer.pending);
    else if (!IsLayerRecord(item))
        SetCurrentItem(item);
    return item;
}

// SortedSum of the n terms. Terms that are all 0 (of either sign) sum to +0,
// as SortedSum's sum from +0 does, and are not sorted: a load without
// temperature or moisture differences gives such terms.
double SumOfTerms(double terms[], int n)
{
    bool zero = true;
    for (int i = 0; i < n; ++i)
        zero = zero && terms[i] == 0.0;
    return zero ? 0.0 : SortedSum(terms, n);
}

// The layer's profile Delta0, Delta1 between the differences P at its top
// and Q at its bottom. A layer of zero thickness takes no share of the drop
// and adds nothing; its profile is the constant P.
std::array<double, 2> ProfileOf(const HygroLayer& layer, double P, double Q)
{
    const double delta1 = layer.hasThickness ? (Q - P) / layer.t : 0.0;
    const double delta0 = layer.hasThickness ? P - delta1 * layer.zt : P;
    return {delta0, delta1};
}

// True when a layer's contributions scale (A Delta0 + B Delta1) and
// scale (B Delta0 + D Delta1) are zeros (of either sign): profile values
// that are zeros with finite terms A, B, D, or terms that are zeros with a
// finite profile. A load part without a difference to the reference gives
// the first, plies without expansion the second.
bool AddsZeros(HygroLayer& layer, int kind, double delta0, double delta1)
{
    if (delta0 == 0.0 && delta1 == 0.0 && layer.termsFinite[kind])
        return true;
    DefineTerms(layer, kind);
    return layer.termsZero[kind] && std::isfinite(delta0) && std::isfinite(delta1);
}

// What the ply checks of a first call found (see CheckPliesOnce), with the
// stack layers and plies they walked, kept from response to response while
// nothing the walk read can have changed: the store's layout, the change
// counts of the layers, the plies and the environment sets that ply
// variables may be read from, the laminate walked and its VRL_n. The
// laminate's own count is not asked: a response made or dropped under it
// changes it every run, and the walk reads of it only VRL_n and its layer
// children (a layer linked, unlinked, moved or freed counts as a change of
// the layers). Counts that change from response to response (as in a run of
// samples of a ply constant) are only noted: the checks are kept once a walk
// finds the counts it noted last.
struct KeptPlyChecks {
    bool held = false;
    uint64_t layout = 0;
    uint64_t changes = 0;
    Handle laminate = nullptr;
    int layerCount = 0;
    bool pass[3] = {};
    bool stackChecked = false;
    std::vector<Handle> stack;
    std::vector<Handle> plies;

    static uint64_t Changes() { return StoreChangeCount({IT_LAYER, IT_PLY, IT_PLYENVIRON}); }

    // Whether checks are held for the counts.
    bool HeldFor(uint64_t layout_, uint64_t changes_) const
    {
        return held && changes == changes_ && layout == layout_;
    }

    // Whether the checks held for the counts are those a walk from the
    // laminate would make now. A laminate with pending children has them
    // created by the walk.
    bool HeldFor(Handle laminate_) const
    {
        return laminate_ == laminate && (laminate_->flags & ITEM_CHILDREN_PENDING) == 0 &&
               GetItemIntVar(laminate_, VRL_n) == layerCount;
    }

    // Notes the counts of a walk about to be made; true when they are those
    // noted last.
    bool Note(uint64_t layout_, uint64_t changes_)
    {
        held = false;
        const bool again = layout == layout_ && changes == changes_;
        layout = layout_;
        changes = changes_;
        return again;
    }

    // Notes the laminate that the walk noted went from; true when it is the
    // one noted last.
    bool NoteLaminate(Handle laminate_) { return std::exchange(laminate, laminate_) == laminate_; }

    // Keeps what the walk noted found.
    void Keep(const bool (&pass_)[3], const HygroTermsShared& known)
    {
        held = true;
        layerCount = GetItemIntVar(laminate, VRL_n);
        std::copy(pass_, pass_ + 3, pass);
        stackChecked = known.stackChecked;
        stack.assign(known.checkedStack.begin(), known.checkedStack.end());
        plies.assign(known.plies.begin(), known.plies.end());
    }
};

thread_local KeptPlyChecks keptPlyChecks;

// The ply checks of a load response's first call: whether the plies of the
// current laminate's first VRL_n stack layers all have their in-plane
// constants, and their thermal and moisture expansion coefficients, in one
// walk over the stack as CheckLaminatePlies takes it (a missing stack built
// first). The predicates only read the plies, so checking all three where
// the first fails changes nothing. With a stack in place the later checks
// would rebuild nothing and find the same (the plies and the stack do not
// change while one load response is computed), so the expansions are known
// here; without a stack layer they are left to their own checks, which
// rebuild as ever. layout and changes: the store's layout and
// KeptPlyChecks::Changes now.
void CheckPliesOnce(HygroTermsShared& known, uint64_t layout, uint64_t changes)
{
    KeptPlyChecks& kept = keptPlyChecks;
    const Handle laminate = kept.HeldFor(layout, changes) ? CurrentLaminate() : nullptr;
    if (laminate != nullptr && kept.HeldFor(laminate)) {
        known.inPlane = kept.pass[0] ? 1 : 0;
        known.stackChecked = kept.stackChecked;
        known.checkedLaminate = laminate;
        known.checkedStack.assign(kept.stack.begin(), kept.stack.end());
        known.checkedPlies = &kept.plies;
        for (int k = 0; k < 2; ++k)
            known.expansion[k] = kept.pass[1 + k] ? 1 : 0;
        return;
    }
    // Noted before the walk: whatever changes from here on changes the
    // counts noted.
    const bool again = kept.Note(layout, changes);
    constexpr PlyPredicate predicates[3] = {CheckPlyInPlaneConstants, CheckPlyThermalExpansion,
                                            CheckPlyMoistureExpansion};
    bool pass[3];
    const bool sawLayer = CheckLaminatePliesOfStack(predicates, 3, pass, known.checkedStack, known.plies);
    known.checkedPlies = &known.plies;
    known.inPlane = pass[0] ? 1 : 0;
    // A walk that found its layers passing went through the whole stack.
    known.stackChecked = sawLayer && (pass[0] || pass[1] || pass[2]);
    known.checkedLaminate = CurrentLaminate();
    const bool sameLaminate = kept.NoteLaminate(known.checkedLaminate);
    if (!sawLayer)
        return;
    for (int k = 0; k < 2; ++k)
        known.expansion[k] = pass[1 + k] ? 1 : 0;
    // A walk that changed nothing (built no stack, created no pending
    // children) is kept for the laminate it went from.
    if (again && sameLaminate && known.checkedLaminate != nullptr && KeptPlyChecks::Changes() == changes &&
        StoreLayoutGeneration() == layout)
        kept.Keep(pass, known);
}

// The values of laminate load-response items (LamResponseVarList) as one run
// of 8-byte words from the first value's place, when they all sit there at
// their places (words is 0 when they do not).
struct ZeroResponsePlaces {
    static constexpr int MAX_WORDS = 64;
    static_assert(LAM_RESPONSE_VALUE_COUNT <= MAX_WORDS);
    int first = 0;
    int words = 0;
    int wordOf[LAM_RESPONSE_VALUE_COUNT] = {};

    ZeroResponsePlaces()
    {
        int places[LAM_RESPONSE_VALUE_COUNT];
        int low = -1, high = -1;
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            places[i] = DirectPlace(IT_LAMLRSXX, LamResponseVarList[i], SK_DOUBLE);
            if (places[i] < 0)
                return;
            low = low < 0 ? places[i] : std::min(low, places[i]);
            high = std::max(high, places[i] + static_cast<int>(sizeof(double)));
        }
        constexpr int word = static_cast<int>(sizeof(double));
        if ((high - low) % word != 0 || (high - low) / word > MAX_WORDS)
            return;
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            if ((places[i] - low) % word != 0)
                return;
            wordOf[i] = (places[i] - low) / word;
        }
        first = low;
        words = (high - low) / word;
    }
};

// The run of ZeroResponsePlaces as a response writes it, kept from response
// to response while the response and the store's layout are the same bit
// for bit: an item takes the response as a copy of each run of words that
// it writes.
class ZeroResponseImage {
public:
    // The image of the response, made unless held: the stamp of the image,
    // never 0 but for none (the values do not sit as one run).
    uint64_t Hold(const ComputedLamResponse& response)
    {
        const ZeroResponsePlaces& places = ForStoreLayout<ZeroResponsePlaces>();
        if (places.words == 0)
            return 0;
        if (Stamp() != 0 && std::memcmp(&response, &response_, sizeof(response)) == 0)
            return stamp_;
        std::memcpy(&response_, &response, sizeof(response));
        first_ = places.first;
        uint64_t written = 0;
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            if ((response.written >> i) & 1) {
                std::memcpy(&bytes_[places.wordOf[i]], &response.values[i], sizeof(double));
                written |= uint64_t{1} << places.wordOf[i];
            }
        // The runs of written words, each copied at once.
        runCount_ = 0;
        for (int k = 0; k < places.words;) {
            if (((written >> k) & 1) == 0) {
                ++k;
                continue;
            }
            const int start = k;
            while (k < places.words && ((written >> k) & 1) != 0)
                ++k;
            runStart_[runCount_] = start;
            runBytes_[runCount_++] = static_cast<int>(sizeof(double)) * (k - start);
        }
        layout_ = StoreLayoutGeneration();
        stamp_ = ++stamps_;
        return stamp_;
    }

    // The stamp of the image held for the store's layout now (0: none).
    uint64_t Stamp() const { return layout_ == StoreLayoutGeneration() ? stamp_ : 0; }

    // The held response into the item, of type IT_LAMLRSXX, as
    // LamSetComputedResponse writes it: its runs of written words.
    void CopyInto(Handle item) const
    {
        char* run = reinterpret_cast<char*>(item) + first_;
        for (int r = 0; r < runCount_; ++r)
            std::memcpy(run + sizeof(double) * runStart_[r], &bytes_[runStart_[r]], runBytes_[r]);
    }

private:
    static constexpr int MAX_WORDS = ZeroResponsePlaces::MAX_WORDS;
    uint64_t stamps_ = 0;
    uint64_t stamp_ = 0;
    uint64_t layout_ = 0;
    ComputedLamResponse response_;
    int first_ = 0;
    uint64_t bytes_[MAX_WORDS] = {};
    // The runs of words that the held response writes: their first words
    // and sizes in bytes.
    int runCount_ = 0;
    int runStart_[MAX_WORDS] = {};
    int runBytes_[MAX_WORDS] = {};
};

thread_local ZeroResponseImage zeroResponseImage;

// The response of zero resultants of the calls (known.zeroResponse) into
// the item: copies of its image (see ZeroResponseImage), looked for by the
// first of them to write it; else as LamSetComputedResponse writes it.
// The stamp of the image copied, or 0 where the response was written
// otherwise.
uint64_t WriteKnownZeroResponse(HygroTermsShared& known, Handle item)
{
    if (item == nullptr || item->type != IT_LAMLRSXX) {
        LamSetComputedResponse(item, known.zeroResponse);
        return 0;
    }
    ZeroResponseImage& image = zeroResponseImage;
    if (known.zeroImageStamp == 0 || known.zeroImageStamp != image.Stamp())
        known.zeroImageStamp = image.Hold(known.zeroResponse);
    if (known.zeroImageStamp == 0) {
        LamSetComputedResponse(item, known.zeroResponse);
        return 0;
    }
    image.CopyInto(item);
    return known.zeroImageStamp;
}

// The response of zero resultants into the item: the calls of one load
// response share the laminate and its result, and so that response, which
// the first of them to need it computes. The stamp of the image copied,
// or 0 where the response was written otherwise.
[[gnu::noinline]] uint64_t WriteZeroResponseOfAfresh(HygroTermsShared& known, Handle laminate, Handle item)
{
    const Handle zeroResponseOf[2] = {laminate, CurrentOrNull(IT_LAMRES)};
    if (!known.zeroResponseKnown || !SameHandles(zeroResponseOf, known.zeroResponseOf)) {
        const double zeros[6] = {};
        known.zeroResponse = LamComputeResultantsWithStresses(zeros);
        known.zeroImageStamp = 0;
        known.zeroResponseKnown = true;
        std::copy(zeroResponseOf, zeroResponseOf + 2, known.zeroResponseOf);
    }
    return WriteKnownZeroResponse(known, item);
}

// WriteZeroResponseOfAfresh, inline where the response known is the
// laminate's and its result's and its image is held: a copy of the image.
[[gnu::always_inline]] inline uint64_t WriteZeroResponseOf(HygroTermsShared& known, Handle laminate, Handle item)
{
    const ZeroResponseImage& image = zeroResponseImage;
    if (known.zeroResponseKnown && known.zeroResponseOf[0] == laminate && item != nullptr &&
        item->type == IT_LAMLRSXX && known.zeroImageStamp != 0 && known.zeroImageStamp == image.Stamp() &&
        known.zeroResponseOf[1] == CurrentOrNull(IT_LAMRES)) {
        image.CopyInto(item);
        return known.zeroImageStamp;
    }
    return WriteZeroResponseOfAfresh(known, laminate, item);
}

// The zero response of a load kind that cannot be computed.
void WriteZeroResponse(Handle item)
{
    ZeroLamResponse(item);
    LamStrainsFromResultants();
}

// The differences of one load part and kind down the stack, layer by layer:
// P is the difference at the top of the next layer. Without a drop and with
// a zero (of either sign) at the top, every layer's differences are that
// zero and their mean its mean.
struct DifferencesDown {
    double drop;
    double atTop;
    double P;
    bool noDrop;
    bool zeroDifferences;
    double zeroMean;

    DifferencesDown(double top, double bottom, double reference)
        : drop(bottom - top), atTop(top - reference), P(atTop), noDrop(drop == 0.0),
          zeroDifferences(noDrop && atTop == 0.0), zeroMean((atTop + atTop) / 2.0)
    {
    }

    // The difference at the bottom of stack layer i of thickness t, with P
    // cut to the one at its top; the caller makes P the returned value after
    // using both. The drop is shared by the layers' thermal resistances when
    // their sum is not 0 (temperatures: the sum of the stack of thermal, read
    // at the first drop to share), else by their thicknesses.
    double Bottom(int i, double t, double h, HygroTermsShared* thermal)
    {
        if (noDrop) {
            // Without a drop every layer takes the top's difference, whatever
            // its share.
            P = atTop;
            return atTop;
        }
        const double resistance = thermal != nullptr ? KnownSumOfResistances(*thermal) : 0.0;
        double share = 0.0;
        if (resistance != 0.0)
            share = thermal->resistances[i] / resistance;
        else if (IsDefined(h) && h > 0.0 && IsDefined(t))
            share = t / h;
        double Q = P + drop * share;
        if (std::fabs(P / drop) < CANCELLATION)
            P = 0.0;
        if (std::fabs(Q / drop) < CANCELLATION)
            Q = 0.0;
        return Q;
    }

    double Mean(double Q) const { return zeroDifferences ? zeroMean : (P + Q) / 2.0; }

    // Whether the layer (with a result) adds only zeros to the resultants of
    // the kind (see AddsZeros), given its profile between P and Q unless the
    // differences are zeros. The profile of a zero difference, (0 / t) and
    // the zero less (0 / t) zt, is a pair of zeros where the depth is finite
    // (see ProfileOf), and AddsZeros then asks only for finite terms; a NaN
    // depth gives a NaN profile, which adds more than zeros.
    bool AddsOnlyZeros(HygroLayer& layer, int kind, const std::array<double, 2>& profile) const
    {
        if (zeroDifferences)
            return AddsZerosOfZeroDifferences(layer, kind);
        return AddsZeros(layer, kind, profile[0], profile[1]);
    }

    // AddsOnlyZeros of zero differences, which takes no profile.
    static bool AddsZerosOfZeroDifferences(const HygroLayer& layer, int kind)
    {
        return layer.termsFinite[kind] && (!layer.hasThickness || std::isfinite(layer.zt));
    }
};

// The resultants N_x, N_y, N_xy, M_x, M_y, M_xy of the kind: per resultant
// the sorted sum of the contributions of the layers with a result, each from
// its profile.
void SumResultants(std::vector<HygroLayer>& layers, int kind, double scale,
                   const std::vector<std::array<double, 2>>& profiles, double resultants[6])
{
    const int n = static_cast<int>(layers.size());
    std::vector<double> contributions(6 * static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        HygroLayer& layer = layers[i];
        if (layer.result == nullptr)
            continue;
        DefineTerms(layer, kind);
        const std::array<double, 9>& terms = layer.terms[kind];
        const auto [delta0, delta1] = profiles[i];
        for (int c = 0; c < 3; ++c) {
            const double A = terms[c], B = terms[3 + c], D = terms[6 + c];
            contributions[c * n + i] = scale * (A * delta0 + B * delta1);
            contributions[(3 + c) * n + i] = scale * (B * delta0 + D * delta1);
        }
    }
    for (int j = 0; j < 6; ++j)
        resultants[j] = SumOfTerms(contributions.data() + j * n, n);
}

// The load types whose differences the first call of a load response takes
// along with its own (LLR_VAR_TEMP), by load part and kind.
constexpr int WalkedLoadTypes[2][2] = {{LLR_VAR_TEMP, LLR_VAR_MOIST}, {LLR_CONST_TEMP, LLR_CONST_MOIST}};

// The layers' differences of the variable part's moisture and the constant
// part's temperature and moisture in WalkOtherLoadTypes when each has zero
// differences, in one walk over the layers: per layer and load type in turn
// as the walk of each load type takes them (every layer's differences are
// the load type's zeros, see DifferencesDown::Bottom), owed to the pending
// layers whose item of the load type is still to be made. Whether every
// layer with items had them owed so. downs: the three load types' profiles
// down the layers, from their walked slots.
bool WalkZeroDifferences(HygroTermsShared& known, bool layerItems, const DifferencesDown (&downs)[3])
{
    const int n = static_cast<int>(known.layers.size());
    auto zerosOf = [](const DifferencesDown& down) {
        return std::array<double, 3>{down.atTop, down.atTop, down.Mean(down.atTop)};
    };
    const std::array<double, 3> varMoist = zerosOf(downs[0]);
    const std::array<double, 3> constTemp = zerosOf(downs[1]);
    const std::array<double, 3> constMoist = zerosOf(downs[2]);
    // Every layer's differences are the zeros, but for those of the layers
    // without a result: each written in the walk below, over what the list
    // held.
    auto layersOf = [&known, n](int part, int kind) {
        std::vector<std::array<double, 3>>& layers = known.responseDifferences[part][kind].layers;
        layers.resize(n);
        return layers.data();
    };
    std::array<double, 3>* __restrict varMoistOut = layersOf(LOAD_PART_VARIABLE, 1);
    std::array<double, 3>* __restrict constTempOut = layersOf(LOAD_PART_CONSTANT, 0);
    std::array<double, 3>* __restrict constMoistOut = layersOf(LOAD_PART_CONSTANT, 1);
    constexpr std::array<double, 3> none = {DBL_MAX, DBL_MAX, DBL_MAX};
    bool everyLayer = true;
    for (int i = 0; i < n; ++i) {
        HygroLayer& layer = known.layers[i];
        if (layer.result == nullptr) {
            varMoistOut[i] = none;
            constTempOut[i] = none;
            constMoistOut[i] = none;
            continue;
        }
        varMoistOut[i] = varMoist;
        constTempOut[i] = constTemp;
        constMoistOut[i] = constMoist;
        if (!layerItems)
            continue;
        if (!layer.pending) {
            everyLayer = false;
            continue;
        }
        Handle* items = layer.items.data();
        const Handle standIns[3] = {DifferencesStandIn(LLR_VAR_MOIST), DifferencesStandIn(LLR_CONST_TEMP),
                                    DifferencesStandIn(LLR_CONST_MOIST)};
        const bool owes[3] = {items[LLR_VAR_MOIST] == nullptr, items[LLR_CONST_TEMP] == nullptr,
                              items[LLR_CONST_MOIST] == nullptr};
        if (owes[0] && owes[1] && owes[2]) {
            // The usual case: all three owed, in the order of their calls.
            OwedLayerDifferences& owed = layer.owed;
            const int count = owed.count;
            owed.loadTypes[count] = LLR_VAR_MOIST;
            owed.loadTypes[count + 1] = LLR_CONST_TEMP;
            owed.loadTypes[count + 2] = LLR_CONST_MOIST;
            owed.differences[count] = varMoist;
            owed.differences[count + 1] = constTemp;
            owed.differences[count + 2] = constMoist;
            owed.count = count + 3;
            items[LLR_VAR_MOIST] = standIns[0];
            items[LLR_CONST_TEMP] = standIns[1];
            items[LLR_CONST_MOIST] = standIns[2];
            continue;
        }
        everyLayer = false;
        const int loadTypes[3] = {LLR_VAR_MOIST, LLR_CONST_TEMP, LLR_CONST_MOIST};
        const std::array<double, 3>* zeros[3] = {&varMoist, &constTemp, &constMoist};
        for (int s = 0; s < 3; ++s)
            if (owes[s]) {
                layer.owed.Add(loadTypes[s], *zeros[s]);
                items[loadTypes[s]] = standIns[s];
            }
    }
    return everyLayer;
}

// The differences of the other three load types of a full load response
// (the variable part's moisture, the constant part's temperature and
// moisture), taken by its first call (the variable part's temperature)
// after its own walk, when their calls will find their data complete and
// their surface and reference values defined (the constant part as
// LamSelectLoadPart finds it): their walks are the same but for these
// values, and the stack, the layers, their results and items do not change
// between the calls. A pending layer's item of such a load type that is
// still to be made is owed to the layer after the first call's own (see
// DeferOwedOf), as the type's call would defer it. Unless every layer with
// items has them deferred so (walkedAll), the later calls walk the layers
// again and take these as items deferred before. zerosOfZeroDifferences:
// per kind whether the layers with a result add only zeros under zero
// differences, the same for every walk of zero differences, as the first
// call's walk found it.
void WalkOtherLoadTypes(const HygroLists& lists, HygroTermsShared& known, Handle variablePart, Handle laminate,
                        Handle loading, double h, bool layerItems, const bool (&zerosOfZeroDifferences)[2])
{
    static_assert(LOAD_PART_VARIABLE == 0 && LOAD_PART_CONSTANT == 1);
    if (known.inPlane != 1 || known.expansion[0] != 1 || known.expansion[1] != 1 || variablePart == nullptr)
        return;
    // The first load part of the loading that is its constant part, as
    // FindChildItemByIntVar finds it.
    const Handle constantPart = FirstChildWhere(
        loading, IT_LOADPART, [&lists](Handle child) { return lists.part.Of(child) == LOAD_PART_CONSTANT; });
    if (constantPart == nullptr)
        return;
    constexpr std::pair<int, int> slots[3] = {
        {LOAD_PART_VARIABLE, 1}, {LOAD_PART_CONSTANT, 0}, {LOAD_PART_CONSTANT, 1}};
    for (const auto& [part, kind] : slots) {
        const Handle partItem = part == LOAD_PART_VARIABLE ? variablePart : constantPart;
        HygroTermsShared::WalkedSlot& slot = known.walked[part][kind];
        slot.top = lists.top[kind].Of(partItem);
        slot.bottom = lists.bottom[kind].Of(partItem);
        slot.reference = lists.reference[kind].Of(laminate);
        if (!IsDefined(slot.top) || !IsDefined(slot.bottom) || !IsDefined(slot.reference))
            return;
    }
    const int n = static_cast<int>(known.layers.size());
    bool everyLayer = true;
    // Zero differences in all three load types: one walk over the layers
    // takes them all (see WalkZeroDifferences).
    static_assert(WalkedLoadTypes[LOAD_PART_VARIABLE][1] == LLR_VAR_MOIST &&
                  WalkedLoadTypes[LOAD_PART_CONSTANT][0] == LLR_CONST_TEMP &&
                  WalkedLoadTypes[LOAD_PART_CONSTANT][1] == LLR_CONST_MOIST);
    // Each load type's profile down the layers, found once from its slot.
    auto downOf = [&known](int part, int kind) {
        const HygroTermsShared::WalkedSlot& slot = known.walked[part][kind];
        return DifferencesDown(slot.top, slot.bottom, slot.reference);
    };
    const DifferencesDown downs[3] = {downOf(slots[0].first, slots[0].second),
                                      downOf(slots[1].first, slots[1].second),
                                      downOf(slots[2].first, slots[2].second)};
    const bool allZeroDifferences =
        downs[0].zeroDifferences && downs[1].zeroDifferences && downs[2].zeroDifferences;
    if (allZeroDifferences)
        everyLayer = WalkZeroDifferences(known, layerItems, downs);
    for (int s = 0; s < 3; ++s) {
        const auto [part, kind] = slots[s];
        HygroTermsShared::WalkedSlot& slot = known.walked[part][kind];
        const int loadType = WalkedLoadTypes[part][kind];
        // Taken by the walk below only.
        const Handle standIn = allZeroDifferences ? nullptr : DifferencesStandIn(loadType);
        std::vector<std::array<double, 3>>& differences = known.responseDifferences[part][kind].layers;
        if (!allZeroDifferences)
            differences.resize(n);
        DifferencesDown down = downs[s];
        HygroTermsShared* thermal = kind == 0 ? &known : nullptr;
        // With zero differences, known for all layers up front.
        bool zero = down.zeroDifferences ? zerosOfZeroDifferences[kind] : true;
        for (int i = 0; i < (allZeroDifferences ? 0 : n); ++i) {
            HygroLayer& layer = known.layers[i];
            // Zero differences are the same for every layer (see Bottom).
            const double Q = down.zeroDifferences ? down.atTop
                                                  : down.Bottom(i, layer.t, h, thermal);
            const double P = down.zeroDifferences ? down.atTop : down.P;
            if (layer.result == nullptr) {
                differences[i] = {DBL_MAX, DBL_MAX, DBL_MAX};
                down.P = Q;
                continue;
            }
            if (zero && !down.zeroDifferences)
                zero = down.AddsOnlyZeros(layer, kind, ProfileOf(layer, P, Q));
            const std::array<double, 3> layerDifferences = {P, Q, down.Mean(Q)};
            differences[i] = layerDifferences;
            if (layerItems) {
                if (layer.pending && layer.items[loadType] == nullptr) {
                    layer.owed.Add(loadType, layerDifferences);
                    layer.items[loadType] = standIn;
                } else {
                    everyLayer = false;
                }
            }
            down.P = Q;
        }
        // The resultants from the profiles as the type's walk takes them.
        slot.zero = zero;
        std::fill(slot.resultants, slot.resultants + 6, 0.0);
        if (!zero) {
            std::vector<std::array<double, 2>>& profiles = known.profiles;
            profiles.resize(n);
            for (int i = 0; i < n; ++i)
                if (known.layers[i].result != nullptr)
                    profiles[i] = ProfileOf(known.layers[i], differences[i][0], differences[i][1]);
            SumResultants(known.layers, kind, kind == 0 ? ThermalLoad.scale : MoistureLoad.scale, profiles,
                          slot.resultants);
        }
        slot.walked = true;
    }
    known.walkedAll = everyLayer;
}

// Defers the differences that the first call of a response owes its
// pending layers, layer by layer, each layer's in the order of their calls.
// The first call appends nothing else to the layers' blocks, and each block
// is its layer result's, so that the entries and inputs of each block are
// those of deferring every load type's in turn over the layers.
void DeferOwedOf(std::vector<HygroLayer>& layers, Handle loading)
{
    for (HygroLayer& layer : layers)
        if (layer.owed.count > 0) {
            DeferOwedLayerDifferences(layer.result, loading, layer.owed, layer.deferred);
            layer.owed.count = 0;
        }
}

// What a first call's walk read the stack layers, their depths, thicknesses
// and plies, and whether their items pend, from: the laminate, the store's
// layout and the change counts of the layers and plies (see
// KeptPlyChecks::Changes) before it read any, and whether the laminate's
// items may pend and the last layer's.
struct LayersRead {
    Handle laminate = nullptr;
    uint64_t layout = 0;
    uint64_t changes = 0;
    bool laminatePends = false;
    bool lastMayPend = false;
};

// What the last walk of a full response's first call over the layers found,
// when it can be taken again without walking: every difference of the four
// load types was a zero, every layer with a result added only zeros, and
// every such layer with items was pending and had none of the loading, so
// that the walk owed each of them the differences of all four load types in
// the order of their calls (zeros) and wrote no item. The layers it left are
// those of layers, and the differences it wrote those of differences (the
// lists of the response's HygroTermsShared, shared, whose room the responses
// pass on), while no call has walked layers or written differences since
// (generation); and what it read the layers from (read).
struct ZeroWalk {
    bool held = false;
    uint64_t generation = 0;
    const HygroTermsShared* shared = nullptr;
    const HygroLayer* layers = nullptr;
    size_t count = 0;
    bool layerItems = false;
    LayersRead read;
    const std::array<double, 3>* differences[4] = {};
    std::array<double, 3> zeros[4] = {};
    // The first of the layers that the walk made current (count when none):
    // its layers with a result pend, and so only the last one is made
    // current as a rule.
    size_t firstCurrent = 0;
};

thread_local ZeroWalk zeroWalk;
// Advanced by every walk over the layers and every write of differences but
// those of RetakeZeroWalk.
thread_local uint64_t layerWalks = 0;

// Whether the differences of the four load types are the same bit for bit.
bool SameBits(const std::array<double, 3> (&a)[4], const std::array<double, 3> (&b)[4])
{
    uint64_t differ = 0;
#pragma GCC unroll 12
    for (int k = 0; k < 12; ++k)
        differ |= std::bit_cast<uint64_t>(a[k / 3][k % 3]) ^ std::bit_cast<uint64_t>(b[k / 3][k % 3]);
    return differ == 0;
}

// The load types of a full response's thermal and moisture items in the
// order of their calls, and their slots of the response's differences.
constexpr int ResponseLoadTypes[4] = {LLR_VAR_TEMP, LLR_VAR_MOIST, LLR_CONST_TEMP, LLR_CONST_MOIST};
constexpr std::pair<int, int> ResponseSlots[4] = {
    {LOAD_PART_VARIABLE, 0}, {LOAD_PART_VARIABLE, 1}, {LOAD_PART_CONSTANT, 0}, {LOAD_PART_CONSTANT, 1}};

// Keeps the walk of the first call of a full response that found zero
// differences in its own load type (down) and every layer with a result
// retakable (see ZeroWalk), when the other three load types' walks found
// zeros too, with the zeros that every layer with a result has in each list.
[[gnu::noinline]] void KeepZeroWalk(HygroTermsShared& known, const DifferencesDown& down, bool layerItems,
                                    const LayersRead& layersRead)
{
    ZeroWalk& kept = zeroWalk;
    kept.zeros[0] = {down.atTop, down.atTop, down.zeroMean};
    for (int s = 1; s < 4; ++s) {
        const auto [p, k] = ResponseSlots[s];
        const HygroTermsShared::WalkedSlot& slot = known.walked[p][k];
        const DifferencesDown other(slot.top, slot.bottom, slot.reference);
        if (!slot.walked || !slot.zero || !other.zeroDifferences)
            return;
        kept.zeros[s] = {other.atTop, other.atTop, other.zeroMean};
    }
    kept.held = true;
    kept.generation = layerWalks;
    kept.shared = &known;
    kept.layers = known.layers.data();
    kept.count = known.layers.size();
    kept.layerItems = layerItems;
    kept.read = layersRead;
    kept.firstCurrent = kept.count;
    for (size_t i = 0; i < kept.count && kept.firstCurrent == kept.count; ++i)
        if (known.layers[i].becomesCurrent)
            kept.firstCurrent = i;
    for (int s = 0; s < 4; ++s) {
        const auto [p, k] = ResponseSlots[s];
        kept.differences[s] = known.responseDifferences[p][k].layers.data();
    }
}

// The surface and reference values of the other three load types of a full
// response (see WalkOtherLoadTypes) into values (top, bottom, reference per
// slot), and their differences at every layer into zeros, when they all give
// zero differences; false when they do not or cannot be taken along with the
// first call.
bool OtherZeroDifferences(const HygroLists& lists, const HygroTermsShared& known, Handle variablePart,
                          Handle laminate, Handle loading, double (&values)[3][3], std::array<double, 3> (&zeros)[3])
{
    if (known.inPlane != 1 || known.expansion[0] != 1 || known.expansion[1] != 1 || variablePart == nullptr)
        return false;
    const Handle constantPart = FirstChildWhere(
        loading, IT_LOADPART, [&lists](Handle child) { return lists.part.Of(child) == LOAD_PART_CONSTANT; });
    if (constantPart == nullptr)
        return false;
    for (int s = 0; s < 3; ++s) {
        const auto [part, kind] = ResponseSlots[1 + s];
        const Handle partItem = part == LOAD_PART_VARIABLE ? variablePart : constantPart;
        values[s][0] = lists.top[kind].Of(partItem);
        values[s][1] = lists.bottom[kind].Of(partItem);
        values[s][2] = lists.reference[kind].Of(laminate);
        if (!IsDefined(values[s][0]) || !IsDefined(values[s][1]) || !IsDefined(values[s][2]))
            return false;
        const DifferencesDown down(values[s][0], values[s][1], values[s][2]);
        if (!down.zeroDifferences)
            return false;
        zeros[s] = {down.atTop, down.atTop, down.zeroMean};
    }
    return true;
}


// Whether a walk finds a load-response item of the loading under the pending
// layer result (see CollectLayerItems): a child or pending record, or a
// deferred item of the terms.
bool FindsLayerItems(const LayerResponseKeys& keys, Handle result, Handle loading)
{
    const bool pendingChildren = (result->flags & ITEM_CHILDREN_PENDING) != 0;
    if (!pendingChildren && FirstCreatedChild(result) == nullptr)
        return false;
    bool found = false;
    ForEachChildOrRecordIf(true, result, [&](Handle child) {
        if (child->type != IT_LAYRESXX || keys.loading.Of(child) != loading)
            return false;
        const int loadType = keys.loadType.Of(child);
        found = loadType >= 0 && loadType < LOAD_TYPE_COUNT;
        return found;
    });
    if (found || !pendingChildren)
        return found;
    std::array<Handle, LOAD_TYPE_COUNT> standIns{};
    DeferredLayerDifferences(result, loading, standIns.data());
    return std::any_of(standIns.begin(), standIns.end(), [](Handle item) { return item != nullptr; });
}

// The first call of a full response as the last walk (zeroWalk) made it,
// when the layers read now are those it read, bit for bit, and the
// differences of all four load types are zeros: the layers are left as that
// walk left them, with their items' stand-ins, the differences are written
// unless the lists hold them, the pending layers are owed them, the layers
// made current and the other load types' slots filled as the walk does.
// False, with nothing changed, when the walk must be made.
bool RetakeZeroWalk(const HygroLists& lists, HygroTermsShared& known, const DifferencesDown& down,
                    Handle variablePart, Handle laminate, Handle loading, double theta, bool layerItems,
                    bool laminatePends, bool lastMayPend, const std::vector<Handle>& plies)
{
    const ZeroWalk& kept = zeroWalk;
    const std::vector<Handle>& layers = known.stack;
    const size_t n = layers.size();
    if (!kept.held || kept.generation != layerWalks || kept.shared != &known || kept.layers != known.layers.data() ||
        kept.count != n || kept.layerItems != layerItems || !down.zeroDifferences || plies.size() != n)
        return false;
    double values[3][3];
    std::array<double, 3> otherZeros[3];
    if (!OtherZeroDifferences(lists, known, variablePart, laminate, loading, values, otherZeros))
        return false;
    // The stack, the layers' depths, thicknesses and plies and whether
    // their items pend are those the walk read while the counts of the
    // layers and plies stay (the stack comes from the same laminate and
    // counts, see KeptPlyChecks); the layers' results and their terms and
    // items, which the run itself changes, are read again.
    const bool sameLayers = kept.read.laminate == laminate && kept.read.layout == StoreLayoutGeneration() &&
                            kept.read.changes == KeptPlyChecks::Changes() &&
                            kept.read.laminatePends == laminatePends && kept.read.lastMayPend == lastMayPend;
    PlyPendings plyPendings(&plies);
    // The bits in which the layers' terms differ from their held ones, and
    // whether a layer result may hold items (pending children or a child),
    // gathered over the layers and asked once: both only read.
    Bits differ = {0, 0};
    uint64_t mayHoldItems = 0;
    for (size_t i = 0; i < n; ++i) {
        const HygroLayer& layer = known.layers[i];
        const Handle stackLayer = layers[i];
        if (!sameLayers) {
            const double zt = lists.zt.Of(stackLayer);
            const double t = lists.t.Of(stackLayer);
            if (layer.layer != stackLayer || std::bit_cast<uint64_t>(zt) != std::bit_cast<uint64_t>(layer.zt) ||
                std::bit_cast<uint64_t>(t) != std::bit_cast<uint64_t>(layer.t))
                return false;
        }
        if (FindChildByKey(stackLayer, IT_LAYRES, lists.theta, theta) != layer.result)
            return false;
        if (layer.result == nullptr)
            continue;
        if (!sameLayers &&
            (laminatePends && (lastMayPend || i + 1 < n) && plyPendings.MayPend(static_cast<int>(i), stackLayer)) !=
                layer.pending)
            return false;
        if (!layer.rawHeld)
            return false;
        differ |= RawTermsDiffer(lists, layer);
        mayHoldItems |= (layer.result->flags & ITEM_CHILDREN_PENDING) |
                        static_cast<uint64_t>(FirstCreatedChild(layer.result) != nullptr);
    }
    if ((differ[0] | differ[1]) != 0)
        return false;
    // A layer result without pending children or children holds no item.
    if (layerItems && mayHoldItems != 0)
        for (const HygroLayer& layer : known.layers)
            if (layer.result != nullptr && FindsLayerItems(lists.keys, layer.result, loading))
                return false;

    // The zeros of each load type, owed in the order of their calls.
    OwedLayerDifferences owed;
    owed.count = 4;
    owed.differences[0] = {down.atTop, down.atTop, down.zeroMean};
    for (int s = 0; s < 3; ++s)
        owed.differences[1 + s] = otherZeros[s];
    std::copy(ResponseLoadTypes, ResponseLoadTypes + 4, owed.loadTypes);
    // Each list holds the zeros at every layer with a result, and the
    // layers' results are those of the walk: lists that are the walk's,
    // with the same zeros bit for bit, hold them already.
    std::array<double, 3>* lists4[4];
    static_assert(sizeof(kept.zeros) == sizeof(owed.differences));
    bool written = SameBits(kept.zeros, owed.differences);
    for (int s = 0; s < 4; ++s) {
        std::vector<std::array<double, 3>>& list =
            known.responseDifferences[ResponseSlots[s].first][ResponseSlots[s].second].layers;
        list.resize(n);
        lists4[s] = list.data();
        written = written && kept.differences[s] == list.data();
    }
    if (!written) {
        constexpr std::array<double, 3> none = {DBL_MAX, DBL_MAX, DBL_MAX};
        for (int s = 0; s < 4; ++s)
            for (size_t i = 0; i < n; ++i)
                lists4[s][i] = known.layers[i].result != nullptr ? owed.differences[s] : none;
        ZeroWalk& held = zeroWalk;
        for (int s = 0; s < 4; ++s) {
            held.differences[s] = lists4[s];
            held.zeros[s] = owed.differences[s];
        }
    }
    for (size_t i = kept.firstCurrent; i < n; ++i) {
        HygroLayer& layer = known.layers[i];
        if (layer.becomesCurrent) {
            SetCurrentItem(layer.layer);
            if (layer.result != nullptr)
                SetCurrentItem(layer.result);
        }
    }
    for (int s = 0; s < 3; ++s) {
        HygroTermsShared::WalkedSlot& slot = known.walked[ResponseSlots[1 + s].first][ResponseSlots[1 + s].second];
        slot.top = values[s][0];
        slot.bottom = values[s][1];
        slot.reference = values[s][2];
        slot.zero = true;
        std::fill(slot.resultants, slot.resultants + 6, 0.0);
        slot.walked = true;
    }
    known.walkedAll = true;
    // The item slots of the pending layers hold the stand-ins of the
    // deferred items, as the walk left them.
    if (layerItems)
        DeferOwedDifferencesOfLayers(known.layers.data(), known.layers.size(), loading, owed);
    return true;
}

} // namespace

int PlaceOfTerms(const int (&thermal)[9], const int (&moisture)[9])
{
    const int first = DirectPlace(IT_LAYRES, moisture[0], SK_DOUBLE);
    constexpr int size = static_cast<int>(sizeof(double));
    for (int i = 0; i < 9 && first >= 0; ++i) {
        const int row = i / 3 * 6 + i % 3;
        if (DirectPlace(IT_LAYRES, moisture[i], SK_DOUBLE) != first + row * size ||
            DirectPlace(IT_LAYRES, thermal[i], SK_DOUBLE) != first + (row + 3) * size)
            return -1;
    }
    return first;
}

void WriteLayerDifferences(Handle item, int loadType, const LayerResponseInputs& inputs)
{
    int part = 0, quantity = 0;
    if (!DifferencesSlot(loadType, part, quantity))
        return;
    const HygroLists& lists = ForStoreLayout<HygroLists>();
    const std::array<double, 3>& differences = inputs.differences[part][quantity]; // top, bottom, mean
    const double values[3] = {differences[2], differences[0], differences[1]};
    (quantity == 0 ? lists.thermalValues : lists.moistureValues).Write(item, values);
}

double LayerThermalResistance(Handle layer)
{
    if (layer == nullptr)
        return 0.0;
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    double lambda = ply != nullptr ? GetItemDoubleVar(VRP_lambda_3, ply) : DBL_MAX;
    double zt = GetItemDoubleVar(VRY_Lzt, layer);
    double zb = GetItemDoubleVar(VRY_Lzb, layer);
    if (!IsDefined(lambda) || lambda == 0.0 || !IsDefined(zt) || !IsDefined(zb))
        return 0.0;
    return (zb - zt) / lambda;
}

void RenewHygroTermsShared(HygroTermsShared& shared)
{
    // Member by member as a new one has them, the lists emptied in place
    // (a copy of new terms would copy each list from an empty one, a call
    // each, and every value of the terms). A member added to the terms is
    // added here: the size tells of one.
    static_assert(sizeof(void*) != 8 || sizeof(HygroTermsShared) == 904, "a member of HygroTermsShared not renewed");
    using Shared = HygroTermsShared;
    shared.inPlane = -1;
    shared.expansion[0] = shared.expansion[1] = -1;
    shared.layersRead = false;
    shared.laminate = nullptr;
    shared.loading = nullptr;
    shared.theta = 0.0;
    shared.stack.clear();
    shared.profiles.clear();
    shared.zeroResponseKnown = false;
    shared.zeroResponseOf[0] = shared.zeroResponseOf[1] = nullptr;
    shared.zeroResponse = ComputedLamResponse{};
    shared.zeroImageStamp = 0;
    std::fill(&shared.zeroImageWritten[0][0], &shared.zeroImageWritten[0][0] + 4, uint64_t{0});
    shared.stackChecked = false;
    shared.checkedLaminate = nullptr;
    shared.checkedStack.clear();
    shared.plies.clear();
    shared.checkedPlies = nullptr;
    shared.resistanceKnown = false;
    shared.resistance = 0.0;
    shared.resistances.clear();
    shared.toDefer.clear();
    shared.responseDifferences = nullptr;
    std::fill(&shared.walked[0][0], &shared.walked[0][0] + 4, Shared::WalkedSlot{});
    shared.walkedAll = false;
}

void LamForgetKeptHygroWalks()
{
    keptPlyChecks.held = false;
    keptPlyChecks.laminate = nullptr;
    zeroWalk.held = false;
}

double LamThermalResistance(int n)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || n <= 0)
        return 0.0;
    return SumOfResistances(FirstLayers(laminate, n));
}

int LamCalcLayerHygroTerms(int quantity, double theta, LayerDifferences* differences, HygroTermsShared* shared)
{
    if (shared == nullptr) {
        HygroTermsShared own;
        return LamCalcLayerHygroTerms(quantity, theta, differences, &own);
    }
    HygroTermsShared& known = *shared;
    const bool thermal = quantity == QC_TEMPERATURE;
    const HygroLoad& load = thermal ? ThermalLoad : MoistureLoad;
    // The differences are emptied when not computed; the walk below writes
    // them all, and the first call of the response may have taken them
    // already.
    auto clearDifferences = [differences] {
        ++layerWalks;
        if (differences != nullptr)
            differences->layers.clear();
    };

    // What the first call reads of the layers and plies is counted before
    // it reads anything (see KeptPlyChecks, ZeroWalk). The checks build a
    // missing stack, which drops the laminate's responses, so the item is
    // looked up only afterwards.
    LayersRead layersRead;
    if (known.inPlane < 0) {
        layersRead.layout = StoreLayoutGeneration();
        layersRead.changes = KeptPlyChecks::Changes();
        CheckPliesOnce(known, layersRead.layout, layersRead.changes);
    }
    auto check = [](int& result, PlyPredicate predicate) {
        if (result < 0)
            result = CheckLaminatePlies(predicate);
        return result != 0;
    };
    bool dataComplete =
        check(known.inPlane, CheckPlyInPlaneConstants) && check(known.expansion[thermal ? 0 : 1], load.expansionCheck);
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    Handle laminate = CurrentLaminate();
    Handle part = CurrentOrNull(IT_LOADPART);
    if (item == nullptr) {
        clearDifferences();
        return 1;
    }
    const HygroLists& lists = ForStoreLayout<HygroLists>();
    const int kind = thermal ? 0 : 1;
    double top = part != nullptr ? lists.top[kind].Of(part) : DBL_MAX;
    double bottom = part != nullptr ? lists.bottom[kind].Of(part) : DBL_MAX;
    double reference = laminate != nullptr ? lists.reference[kind].Of(laminate) : DBL_MAX;
    if (!dataComplete || !IsDefined(top) || !IsDefined(bottom) || !IsDefined(reference)) {
        clearDifferences();
        WriteZeroResponse(item);
        return 1;
    }

    int loadType = lists.loadType.Of(item);
    Handle loading = CurrentOrNull(IT_LOADING);
    // The layers are read by the first call, in its walk over them.
    const bool read = known.layersRead && known.laminate == laminate && known.loading == loading && known.theta == theta;
    // The first call took this call's differences along with its own and
    // left each layer as this call's walk would: only the item is written.
    // The layers that become current in the walk became current in the
    // first call, and the steps of the response between the calls make no
    // layer, layer result or layer item current.
    int slotPart = 0, slotKind = 0;
    if (read && known.walkedAll && known.responseDifferences != nullptr &&
        DifferencesSlot(loadType, slotPart, slotKind) && slotKind == (thermal ? 0 : 1) &&
        differences == &known.responseDifferences[slotPart][slotKind]) {
        const HygroTermsShared::WalkedSlot& slot = known.walked[slotPart][slotKind];
        auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
        if (slot.walked && same(slot.top, top) && same(slot.bottom, bottom) && same(slot.reference, reference)) {
            // The item is the current one of its type, read above, and
            // nothing since has made an item current: making it current
            // again changes nothing where its type has no child types.
            if (HasChildTypes(item))
                SetCurrentItem(item);
            if (!slot.zero) {
                LamSetResultantsWithStresses(item, slot.resultants);
                return 1;
            }
            known.zeroImageWritten[slotPart][slotKind] = WriteZeroResponseOf(known, laminate, item);
            return 1;
        }
    }
    const bool layerItems = !LamStoresFailureItemsOnly(laminate);
    // Whether the layers' items pend, asked by the first call only.
    bool laminatePends = false, lastMayPend = false;
    // The plies of the stack when the ply checks walked it.
    const std::vector<Handle>* plies = nullptr;
    if (!read) {
        laminatePends = layerItems && LaminateResponsesMayPend(laminate);
        lastMayPend = LastLayerResponsesMayPend();
        layersRead.laminate = laminate;
        layersRead.laminatePends = laminatePends;
        layersRead.lastMayPend = lastMayPend;
        if (known.stackChecked && known.checkedLaminate == laminate) {
            // Taken once: a later first read walks the stack again.
            known.stack.swap(known.checkedStack);
            known.stackChecked = false;
            plies = known.checkedPlies;
        } else {
            known.stack = FirstLayers(laminate, GetItemIntVar(laminate, VRL_n));
        }
        // The layers of an earlier first call are made unread in place.
        known.layers.resize(known.stack.size());
        known.layersRead = true;
        known.laminate = laminate;
        known.loading = loading;
        known.theta = theta;
        known.resistanceKnown = false;
        known.walkedAll = false;
        for (auto& slots : known.walked)
            for (HygroTermsShared::WalkedSlot& slot : slots)
                slot.walked = false;
    }
    const std::vector<Handle>& layers = known.stack;
    int n = static_cast<int>(layers.size());
    // Every layer's differences are written in the walk below, over what
    // the list held (so that a list of the length is not emptied and grown).
    std::array<double, 3>* layerDifferences = nullptr;
    if (differences != nullptr) {
        differences->layers.resize(n);
        layerDifferences = differences->layers.data();
    }
    PlyPendings plyPendings(plies);

    // The profile of each layer, Delta0 and Delta1; and whether every layer
    // with a result adds only zeros to the resultants (see AddsZeros).
    std::vector<std::array<double, 2>>& profiles = known.profiles;
    bool zeroResultants = true;
    // Whether the layers with a result add only zeros of each kind under
    // zero differences, found by the first call's walk (see
    // DifferencesDown::AddsZerosOfZeroDifferences).
    bool zerosOfZeroDifferences[2] = {true, true};

    const DoubleVarList<3>& valueVars = thermal ? lists.thermalValues : lists.moistureValues;
    const bool knownType = loadType >= 0 && loadType < LOAD_TYPE_COUNT;
    const Handle standIn = DifferencesStandIn(loadType);
    // A later call defers its layers' differences after its walk: their
    // blocks are kept from the first call's, and nothing in the walk touches
    // a pending layer's result.
    int differencesPart = 0, differencesKind = 0;
    const bool differencesType = DifferencesSlot(loadType, differencesPart, differencesKind);
    std::vector<LayerDifferencesToDefer>& toDefer = known.toDefer;
    toDefer.clear();
    if (read)
        toDefer.reserve(n);

    DifferencesDown down(top, bottom, reference);
    // The first call of a full response takes a walk of the layers read as
    // the last one read them again without walking.
    const bool firstOfResponse = !read && thermal && loadType == LLR_VAR_TEMP &&
                                 known.responseDifferences != nullptr &&
                                 differences == &known.responseDifferences[LOAD_PART_VARIABLE][0];
    if (firstOfResponse && down.zeroDifferences && zeroWalk.held && plies != nullptr &&
        RetakeZeroWalk(lists, known, down, part, laminate, loading, theta, layerItems, laminatePends, lastMayPend,
                       *plies)) {
        SetCurrentItem(item);
        known.zeroImageWritten[LOAD_PART_VARIABLE][0] = WriteZeroResponseOf(known, laminate, item);
        return 1;
    }
    ++layerWalks;
    const double h = GetItemDoubleVar(VRL_h, laminate);
    // Whether every layer with a result and items pends with none of the
    // loading (see ZeroWalk).
    bool retakable = plies != nullptr && lists.termsPlace >= 0;
    // Zero differences take no profile unless their resultants need them.
    if (!down.zeroDifferences)
        profiles.resize(n);
    for (int i = 0; i < n; ++i) {
        HygroLayer& layer = known.layers[i];
        if (!read) {
            // The layer's values, its result (found among its children as
            // FindItemByDoubleVar finds it under the current layer) and the
            // result's terms are read without making them current; the
            // layers that become current in the later calls become current
            // here too, before their items are looked up, and the last one
            // last.
            MakeUnread(layer);
            layer.layer = layers[i];
            layer.zt = lists.zt.Of(layer.layer);
            layer.t = lists.t.Of(layer.layer);
            layer.result = FindChildByKey(layer.layer, IT_LAYRES, lists.theta, theta);
            layer.hasThickness = IsDefined(layer.t) && layer.t > 0.0 && IsDefined(layer.zt);
            if (layer.result != nullptr) {
                layer.pending = laminatePends && (lastMayPend || i + 1 < n) && plyPendings.MayPend(i, layer.layer);
                ReadTerms(lists, layer);
            }
            layer.becomesCurrent = i + 1 == n || (layerItems && layer.result != nullptr && !layer.pending);
            if (layer.becomesCurrent) {
                SetCurrentItem(layer.layer);
                if (layer.result != nullptr)
                    SetCurrentItem(layer.result);
            }
            if (layer.result != nullptr) {
                // The last layer's items are created, so that one is current
                // on return as ever, unless nothing needs it current.
                if (layerItems)
                    CollectLayerItems(lists.keys, layer, loading, layer.pending);
                if (layerItems && layer.pending && (layer.result->flags & ITEM_CHILDREN_PENDING) != 0)
                    DeferredLayerDifferences(layer.result, loading, layer.items.data());
                if (layerItems &&
                    (!layer.pending || layer.otherItems != 0 || layer.items[LLR_VAR_TEMP] != nullptr ||
                     layer.items[LLR_VAR_MOIST] != nullptr || layer.items[LLR_CONST_TEMP] != nullptr ||
                     layer.items[LLR_CONST_MOIST] != nullptr))
                    retakable = false;
            }
        } else if (layer.becomesCurrent) {
            // A layer whose item is created under it, and the last, become
            // current as in the first call; the others' current items are
            // replaced by the last layer's.
            SetCurrentItem(layer.layer);
            if (layer.result != nullptr)
                SetCurrentItem(layer.result);
        }
        // The differences at the top and bottom of the layer.
        const double Q = down.Bottom(i, layer.t, h, thermal ? &known : nullptr);
        const double P = down.P;

        if (layer.result != nullptr) {
            if (!down.zeroDifferences)
                profiles[i] = ProfileOf(layer, P, Q);
            // Whether the layer's depth gives zero differences a profile of
            // zeros, as DifferencesDown::AddsZerosOfZeroDifferences asks.
            const bool depth = !layer.hasThickness | static_cast<bool>(std::isfinite(layer.zt));
            if (down.zeroDifferences)
                zeroResultants = zeroResultants & layer.termsFinite[kind] & depth;
            else
                zeroResultants = zeroResultants && down.AddsOnlyZeros(layer, kind, profiles[i]);
            if (!read) {
                zerosOfZeroDifferences[0] = zerosOfZeroDifferences[0] & layer.termsFinite[0] & depth;
                zerosOfZeroDifferences[1] = zerosOfZeroDifferences[1] & layer.termsFinite[1] & depth;
            }
            const double mean = down.Mean(Q);
            // A pending layer's item that is still to be made, or that is
            // deferred already, is deferred with its differences.
            bool deferred = false;
            // The item slot of a pending layer, whose item when missing or
            // deferred (the load type's stand-in) is deferred.
            Handle* slot = layerItems && knownType && layer.pending ? &ItemSlot(layer, loadType) : nullptr;
            if (slot != nullptr && (*slot == nullptr || *slot == standIn)) {
                Handle& item = *slot;
                if (item != nullptr)
                    deferred = DeferLayerDifferences(layer.result, loading, loadType, {P, Q, mean}, true);
                else if (!read) {
                    // Deferred once the walks of the call are done (see
                    // DeferOwedOf).
                    if ((deferred = differencesType))
                        layer.owed.Add(loadType, {P, Q, mean});
                }
                else if ((deferred = differencesType))
                    toDefer.push_back({layer.result, &layer.deferred, {P, Q, mean}});
                item = deferred ? standIn : nullptr;
            }
            if (layerItems && !deferred) {
                const double values[3] = {mean, P, Q};
                valueVars.Write(knownType ? LayerItem(layer, loading, loadType)
                                          : FindOrCreateLayerItem(lists.keys, layer.result, loading, loadType,
                                                                  layer.pending),
                                values);
            }
            if (layerDifferences != nullptr)
                layerDifferences[i] = {P, Q, mean};
        } else if (layerDifferences != nullptr) {
            layerDifferences[i] = {DBL_MAX, DBL_MAX, DBL_MAX};
        }
        down.P = Q;
    }
    if (!toDefer.empty())
        DeferEachLayerDifferences(loading, loadType, toDefer.data(), static_cast<int>(toDefer.size()));
    // The profiles of the zero differences are needed only for resultants
    // that are not all zeros.
    if (down.zeroDifferences && !zeroResultants) {
        profiles.resize(n);
        for (int i = 0; i < n; ++i)
            if (known.layers[i].result != nullptr)
                profiles[i] = ProfileOf(known.layers[i], down.atTop, down.atTop);
    }

    // Contributions that are all zeros sum to +0 (see SumOfTerms).
    double resultants[6] = {};
    if (!zeroResultants)
        SumResultants(known.layers, kind, load.scale, profiles, resultants);

    if (!read && thermal && loadType == LLR_VAR_TEMP && known.responseDifferences != nullptr &&
        differences == &known.responseDifferences[LOAD_PART_VARIABLE][0])
        WalkOtherLoadTypes(lists, known, part, laminate, loading, h, layerItems, zerosOfZeroDifferences);
    if (!read)
        DeferOwedOf(known.layers, loading);
    if (firstOfResponse) {
        // A walk of zeros in all four load types, with only zeros added, is
        // kept to be taken again (see RetakeZeroWalk).
        zeroWalk.held = false;
        if (retakable && down.zeroDifferences && zeroResultants && zerosOfZeroDifferences[0] &&
            zerosOfZeroDifferences[1] && known.walkedAll)
            KeepZeroWalk(known, down, layerItems, layersRead);
    }

    SetCurrentItem(item);
    if (!zeroResultants) {
        LamSetResultantsWithStresses(item, resultants);
        return 1;
    }
    // The calls of one load response share the laminate and its result, and
    // so the response of zero resultants.
    const Handle zeroResponseOf[2] = {laminate, CurrentOrNull(IT_LAMRES)};
    if (!known.zeroResponseKnown || !SameHandles(zeroResponseOf, known.zeroResponseOf)) {
        known.zeroResponse = LamComputeResultantsWithStresses(resultants);
        known.zeroImageStamp = 0;
        known.zeroResponseKnown = true;
        std::copy(zeroResponseOf, zeroResponseOf + 2, known.zeroResponseOf);
    }
    WriteKnownZeroResponse(known, item);
    return 1;
}
