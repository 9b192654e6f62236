// Load definition modes and conversions: the conversions of a load part
// between its input forms, the response operations on load-response items
// (resultants from deformations and back, nominal stresses, sums and
// differences of whole responses) and the load definition that turns a load
// part into the actual and mechanical responses of a laminate.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "laminate/plyangle_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

constexpr int LamResponseVarList[] = {
    VRL_N_x,     VRL_N_y,     VRL_N_xy,    VRL_M_x,     VRL_M_y,     VRL_M_xy,    VRL_sig_x,
    VRL_sig_y,   VRL_sig_s,   VRL_sig_f_x, VRL_sig_f_y, VRL_sig_f_s, VRL_eps_x,   VRL_eps_y,
    VRL_eps_s,   VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s, VRL_kappa_x, VRL_kappa_y, VRL_kappa_s,
    VRL_cs_zx_t, VRL_cs_zx_b, VRL_cs_zx_m, VRL_cs_yz_t, VRL_cs_yz_b, VRL_cs_yz_m, -1,
};

const int LayerResponseVarList[] = {
    VRY_eps_xt,  VRY_eps_xb,  VRY_eps_xm,  VRY_eps_yt,  VRY_eps_yb,  VRY_eps_ym,  VRY_eps_st,
    VRY_eps_sb,  VRY_eps_sm,  VRY_eps_1t,  VRY_eps_1b,  VRY_eps_1m,  VRY_eps_2t,  VRY_eps_2b,
    VRY_eps_2m,  VRY_eps_6t,  VRY_eps_6b,  VRY_eps_6m,  VRY_sig_xt,  VRY_sig_xb,  VRY_sig_xm,
    VRY_sig_yt,  VRY_sig_yb,  VRY_sig_ym,  VRY_sig_st,  VRY_sig_sb,  VRY_sig_sm,  VRY_sig_1t,
    VRY_sig_1b,  VRY_sig_1m,  VRY_sig_2t,  VRY_sig_2b,  VRY_sig_2m,  VRY_sig_6t,  VRY_sig_6b,
    VRY_sig_6m,  VRY_sig_yzt, VRY_sig_yzb, VRY_sig_yzm, VRY_sig_zxt, VRY_sig_zxb, VRY_sig_zxm,
    VRY_sig_4t,  VRY_sig_4b,  VRY_sig_4m,  VRY_sig_5t,  VRY_sig_5b,  VRY_sig_5m,  -1,
};

static_assert(sizeof(LamResponseVarList) / sizeof(int) == LAM_RESPONSE_VALUE_COUNT + 1);
static_assert(sizeof(LayerResponseVarList) / sizeof(int) == LAYER_RESPONSE_VALUE_COUNT + 1);

namespace {

// The position of each value of LamResponseVarList in the block of its
// places when they ascend with the variables' numbers, as the store lays out
// an item type's variables: the block order for which the copies between a
// response and its item are compiled with fixed offsets.
constexpr std::array<int, LAM_RESPONSE_VALUE_COUNT> AscendingBlockIndex()
{
    std::array<int, LAM_RESPONSE_VALUE_COUNT> index{};
    for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
        for (int j = 0; j < LAM_RESPONSE_VALUE_COUNT; ++j)
            index[i] += LamResponseVarList[j] < LamResponseVarList[i] ? 1 : 0;
    return index;
}

constexpr std::array<int, LAM_RESPONSE_VALUE_COUNT> AscendingIndex = AscendingBlockIndex();

// The groups (x, y, s) of a load-response item's values, which follow
// LamResponseVarList: the positions of their first values.
constexpr int Forces = 0;
constexpr int Moments = 3;
constexpr int MembraneStresses = 6;
constexpr int BendingStresses = 9;
constexpr int Strains = 12;
constexpr int SurfaceStrains = 15;
constexpr int Curvatures = 18;
// The values other than the transverse shear ones: the groups above.
constexpr uint64_t InPlaneValues = (uint64_t{1} << (Curvatures + 3)) - 1;

// The in-plane components of a load part.
constexpr int ForceComponents[3] = {VRD_f1, VRD_f2, VRD_f3};
constexpr int MomentComponents[3] = {VRD_m1, VRD_m2, VRD_m3};
constexpr int LoadPartComponents[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};

// The places of the values of LamResponseVarList in load-response items,
// when every one is at its place (else none), for writing a set of values
// given by a mask: the positions and places of the values of the last mask
// are kept for the next.
class LamResponsePlaces {
public:
    LamResponsePlaces()
    {
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            places_[i] = DirectPlace(IT_LAMLRSXX, LamResponseVarList[i], SK_DOUBLE);
            known_ = known_ && places_[i] >= 0;
        }
    }

    // Writes the values whose bit is set in the mask into the item, of type
    // IT_LAMLRSXX, at their places; false (nothing written) when the places
    // are not known.
    bool WriteSome(Handle item, const double* values, uint64_t mask) const
    {
        if (!known_)
            return false;
        if (mask != mask_) {
            count_ = 0;
            for (uint64_t bits = mask; bits != 0; bits &= bits - 1) {
                const int i = __builtin_ctzll(bits);
                positions_[count_] = i;
                maskPlaces_[count_++] = places_[i];
            }
            mask_ = mask;
        }
#pragma GCC unroll 4
        for (int k = 0; k < count_; ++k)
            DoubleAt(item, maskPlaces_[k]) = values[positions_[k]];
        return true;
    }

private:
    int places_[LAM_RESPONSE_VALUE_COUNT];
    bool known_ = true;
    mutable uint64_t mask_ = 0;
    mutable int count_ = 0;
    mutable int positions_[LAM_RESPONSE_VALUE_COUNT];
    mutable int maskPlaces_[LAM_RESPONSE_VALUE_COUNT];
};

// The lists of whole laminate and layer load responses and of the in-plane
// components of a load part.
struct ResponseLists {
    DoubleVarList<LAM_RESPONSE_VALUE_COUNT> laminate{LamResponseVarList};
    DoubleVarList<LAYER_RESPONSE_VALUE_COUNT> layer{LayerResponseVarList};
    DoubleVarList<6> loadPart{LoadPartComponents};
    DoubleVarList<std::size(LamShearMaximaVars)> shearMaxima{LamShearMaximaVars};
    // The place of VRL_loadtype in load-response items (-1: not at a place).
    int loadTypePlace = DirectPlace(IT_LAMLRSXX, VRL_loadtype, SK_INT);
    // The place of the first shear maximum in load-response items where
    // the others follow it one after another in the order of
    // LamShearMaximaVars, each at its place (-1: not so).
    int maximaPlace = MaximaPlace();
    // The places of the values of LamResponseVarList in load-response
    // items, when every one is at its place (direct), for reading and
    // writing them inline as the list's Read and Write do.
    std::array<int, LAM_RESPONSE_VALUE_COUNT> places = ResponsePlaces();
    bool direct = std::all_of(places.begin(), places.end(), [](int place) { return place >= 0; });
    // Whether those places fill one block of LAM_RESPONSE_VALUE_COUNT
    // doubles (blocked): the block's place and the position in it of each
    // value; and the layout generation they were found at.
    int blockPlace = -1;
    std::array<int, LAM_RESPONSE_VALUE_COUNT> blockIndex{};
    bool blocked = FindBlock();
    // Whether the block holds the values in AscendingIndex order.
    bool ascending = blocked && blockIndex == AscendingIndex;
    uint64_t layout = StoreLayoutGeneration();

    // The block of the item's values, for blocked lists.
    static const double* Block(const Item* item, int place)
    {
        return reinterpret_cast<const double*>(reinterpret_cast<const char*>(item) + place);
    }
    static double* Block(Handle item, int place)
    {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(item) + place);
    }

    bool FindBlock()
    {
        if (!direct)
            return false;
        const int first = *std::min_element(places.begin(), places.end());
        bool taken[LAM_RESPONSE_VALUE_COUNT] = {};
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            const int offset = places[i] - first;
            const int k = offset / static_cast<int>(sizeof(double));
            if (offset % static_cast<int>(sizeof(double)) != 0 || k >= LAM_RESPONSE_VALUE_COUNT || taken[k])
                return false;
            taken[k] = true;
            blockIndex[i] = k;
        }
        blockPlace = first;
        return true;
    }

    static int MaximaPlace()
    {
        const int first = DirectPlace(IT_LAMLRSXX, LamShearMaximaVars[0], SK_DOUBLE);
        for (size_t i = 1; i < std::size(LamShearMaximaVars) && first >= 0; ++i)
            if (DirectPlace(IT_LAMLRSXX, LamShearMaximaVars[i], SK_DOUBLE) !=
                first + static_cast<int>(i * sizeof(double)))
                return -1;
        return first;
    }

    // The same for the six components of load parts.
    std::array<int, 6> partPlaces = PartPlaces();
    bool partDirect = std::all_of(partPlaces.begin(), partPlaces.end(), [](int place) { return place >= 0; });

    static std::array<int, 6> PartPlaces()
    {
        std::array<int, 6> places;
        for (int i = 0; i < 6; ++i)
            places[i] = DirectPlace(IT_LOADPART, LoadPartComponents[i], SK_DOUBLE);
        return places;
    }

    // The list's Read of a load part's components, inline for an item of
    // its type whose components are all at their places.
    [[gnu::always_inline]] void ReadLoadPart(Handle part, double* values) const
    {
        if (partDirect && part != nullptr && part->type == IT_LOADPART) {
            for (int i = 0; i < 6; ++i)
                values[i] = DoubleAt(part, partPlaces[i]);
            return;
        }
        loadPart.Read(part, values);
    }

    static std::array<int, LAM_RESPONSE_VALUE_COUNT> ResponsePlaces()
    {
        std::array<int, LAM_RESPONSE_VALUE_COUNT> places;
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            places[i] = DirectPlace(IT_LAMLRSXX, LamResponseVarList[i], SK_DOUBLE);
        return places;
    }

    // The list's Read and WriteChanged of a load response, inline for an
    // item of its type whose values are all at their places.
    [[gnu::always_inline]] void ReadResponse(Handle item, double* values) const
    {
        if (ascending && item != nullptr && item->type == IT_LAMLRSXX) {
            const double* block = Block(static_cast<const Item*>(item), blockPlace);
#pragma GCC unroll 27
            for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
                values[i] = block[AscendingIndex[i]];
            return;
        }
        if (direct && item != nullptr && item->type == IT_LAMLRSXX) {
#pragma GCC unroll 27
            for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
                values[i] = DoubleAt(item, places[i]);
            return;
        }
        laminate.Read(item, values);
    }
    [[gnu::always_inline]] void WriteResponse(Handle item, const double* values, uint64_t written) const
    {
        if (ascending && item != nullptr && item->type == IT_LAMLRSXX) {
            double* block = Block(item, blockPlace);
#pragma GCC unroll 27
            for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
                block[AscendingIndex[i]] = values[i];
            return;
        }
        if (direct && item != nullptr && item->type == IT_LAMLRSXX) {
#pragma GCC unroll 27
            for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
                DoubleAt(item, places[i]) = values[i];
            return;
        }
        laminate.WriteChanged(item, values, written);
    }
};

// The lists for the store's layout while a ListsInScope lives, else null.
thread_local const ResponseLists* listsInScope = nullptr;

const ResponseLists& Lists()
{
    if (const ResponseLists* lists = listsInScope)
        return *lists;
    return ForStoreLayout<ResponseLists>();
}

// While it lives, Lists gives the lists it found at its start, without
// looking at the layout again: for steps that change no variable's place or
// callbacks.
class ListsInScope {
public:
    ListsInScope() : outer_(listsInScope) { listsInScope = &ForStoreLayout<ResponseLists>(); }
    ListsInScope(const ListsInScope&) = delete;
    ListsInScope& operator=(const ListsInScope&) = delete;
    ~ListsInScope() { listsInScope = outer_; }

private:
    const ResponseLists* outer_;
};

double ZeroIfUndefined(double value)
{
    return IsDefined(value) ? value : 0.0;
}

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

double DifferenceWithCut(double a, double b)
{
    return SumWithCut(a, 0.0 - ZeroIfUndefined(b));
}

// Two response values at once. Each lane of an operation on pairs gets what
// the scalar expression gives the value alone (the arithmetic is IEEE per
// lane).
using Pair = double __attribute__((vector_size(16)));
using PairBits = int64_t __attribute__((vector_size(16)));

Pair PairAt(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Pair Splat(double x)
{
    return Pair{x, x};
}

// ZeroIfUndefined of each lane.
Pair ZeroIfUndefinedPair(Pair v)
{
    return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & ~(v == Splat(DBL_MAX)));
}

// SumWithCut of each lane.
Pair SumWithCutPair(Pair a, Pair b)
{
    constexpr double Cancellation = 1e-13;
    const PairBits magnitude = {INT64_MAX, INT64_MAX};
    a = ZeroIfUndefinedPair(a);
    b = ZeroIfUndefinedPair(b);
    const Pair sum = a + b;
    const Pair absSum = reinterpret_cast<Pair>(reinterpret_cast<PairBits>(sum) & magnitude);
    const Pair absA = reinterpret_cast<Pair>(reinterpret_cast<PairBits>(a) & magnitude);
    return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(sum) & ~(absSum < absA * Splat(Cancellation)));
}

// values[i] := op(values[i], others[i]) for the values of two load
// responses, two by two (op takes pairs; the last value goes as a pair with
// a copy of itself).
// With to, the results go to to(i, pair) (to(i, Splat(last)) for the last
// value) instead of back into values.
template <typename Op, typename To>
[[gnu::always_inline]] inline void CombinePairsTo(const double* values, const double* others, Op op, To to)
{
    constexpr int N = LAM_RESPONSE_VALUE_COUNT;
    int i = 0;
#pragma GCC unroll 16
    for (; i + 2 <= N; i += 2)
        to(i, op(PairAt(values + i), PairAt(others + i)));
    if constexpr (N % 2 != 0)
        to(i, op(Splat(values[i]), Splat(others[i])));
}

template <typename Op>
void CombinePairs(double* values, const double* others, Op op)
{
    CombinePairsTo(values, others, op, [values](int i, Pair result) {
        if (i + 2 <= LAM_RESPONSE_VALUE_COUNT)
            std::memcpy(values + i, &result, sizeof result);
        else
            values[i] = result[0];
    });
}

// Whether every one of the values of a load response (any order) is 0 of
// either sign or undefined, the values whose bits, undefined ones taken as
// +0, are 0 but for the sign: the first two, then blocks of eight, then the
// last one, up to the first of them with another value.
bool ZeroOrUndefinedValues(const double* values)
{
    static_assert(LAM_RESPONSE_VALUE_COUNT == 2 + 3 * 8 + 1);
    auto bits = [values](int i) { return reinterpret_cast<PairBits>(ZeroIfUndefinedPair(PairAt(values + i))); };
    auto zeros = [](PairBits b) {
        b <<= 1;
        return (b[0] | b[1]) == 0;
    };
    if (!zeros(bits(0)))
        return false;
    for (int i = 2; i < 26; i += 8)
        if (!zeros(bits(i) | bits(i + 2) | bits(i + 4) | bits(i + 6)))
            return false;
    return ZeroIfUndefined(values[26]) == 0.0;
}

// The values of a load response as the block of a load-response item holds
// them where the lists are blocked: what Store of the response writes there.
struct ResponseImage {
    double values[LAM_RESPONSE_VALUE_COUNT];
};

// Whether the item, of type IT_LAMLRSXX, holds the image bit for bit, for
// blocked lists.
bool HoldsImage(Handle item, const ResponseImage& image, const ResponseLists& lists)
{
    return std::memcmp(reinterpret_cast<const char*>(item) + lists.blockPlace, image.values, sizeof image.values) == 0;
}

// Writes the image into the item, of type IT_LAMLRSXX, for blocked lists.
void StoreImage(Handle item, const ResponseImage& image, const ResponseLists& lists)
{
    double* block = ResponseLists::Block(item, lists.blockPlace);
    int i = 0;
#pragma GCC unroll 16
    for (; i + 2 <= LAM_RESPONSE_VALUE_COUNT; i += 2) {
        const Pair pair = PairAt(image.values + i);
        std::memcpy(block + i, &pair, sizeof pair);
    }
    if constexpr (LAM_RESPONSE_VALUE_COUNT % 2 != 0)
        block[i] = image.values[i];
}

// Whether the item is one whose block the blocked lists' images cover.
bool ImagedItem(Handle item)
{
    return item != nullptr && item->type == IT_LAMLRSXX;
}

class LaminateTerms;

// The values of a load-response item, read once into a local array; Store
// writes back to the item the values set since.
class LamResponse {
public:
    explicit LamResponse(Handle item) : item_(item) { Lists().ReadResponse(item, values_.data()); }

    // The response of the item set to all zeros (Zero) without reading it.
    static LamResponse Zeros(Handle item)
    {
        LamResponse response;
        response.item_ = item;
        response.Zero();
        return response;
    }

    // A response to make in place (ReadFrom, ZerosFor) before any use.
    LamResponse() = default;

    // The same, for a response that may stay unused: nothing is set.
    struct Unmade {};
    explicit LamResponse(Unmade) {}

    // In place, what LamResponse(item) and Zeros(item) make.
    void ReadFrom(Handle item)
    {
        item_ = item;
        Lists().ReadResponse(item, values_.data());
        written_ = 0;
        zero_ = false;
        zeroOrUndefined_ = -1;
    }
    void ZerosFor(Handle item)
    {
        item_ = item;
        Zero();
    }

    Handle Item() const { return item_; }

    // The same values for the item.
    void Rebind(Handle item) { item_ = item; }

    // The image of the values, for blocked lists: what Store writes into
    // the block of an item whose values are all at their places.
    void ImageTo(ResponseImage& image, const ResponseLists& lists) const
    {
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            image.values[lists.blockIndex[i]] = values_[i];
    }

    // The response of no item whose values, every one set, are those of an
    // image (values in the order of AscendingIndex); ToImage gives the image
    // of the values.
    static LamResponse OfImage(const double* image)
    {
        LamResponse response;
#pragma GCC unroll 27
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            response.values_[i] = image[AscendingIndex[i]];
        response.written_ = AllValues;
        return response;
    }
    void ToImage(double* image) const
    {
#pragma GCC unroll 27
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            image[AscendingIndex[i]] = values_[i];
    }

    // A response of no item whose values are all unset, for computing the
    // values that operations set (Computed) without reading any.
    static LamResponse Unread()
    {
        LamResponse response;
        response.values_.fill(0.0);
        return response;
    }

    // The values set since the response was made, and which they are.
    ComputedLamResponse Computed() const { return {written_, values_}; }

    // Whether the forces and moments, undefined ones as 0, are all zeros
    // (of either sign): the resultants that StrainsFromResultants
    // multiplies.
    bool ZeroResultants() const
    {
        for (int i = Forces; i < Moments + 3; ++i)
            if (ZeroIfUndefined(values_[i]) != 0.0)
                return false;
        return true;
    }

    // Whether the values equal those of the other bit for bit.
    bool SameValues(const LamResponse& other) const
    {
        return std::memcmp(values_.data(), other.values_.data(), sizeof values_) == 0;
    }

    // Whether the forces and moments equal those of the other bit for bit:
    // the values that the deformations and nominal stresses are made of.
    bool SameResultants(const LamResponse& other) const
    {
        return std::memcmp(values_.data() + Forces, other.values_.data() + Forces, 6 * sizeof(double)) == 0;
    }

    // The nominal stresses, strains, surface strains and curvatures of the
    // other set here, as Set of each group sets them.
    void SetDeformationsOf(const LamResponse& other)
    {
        static_assert(BendingStresses == MembraneStresses + 3 && Strains == BendingStresses + 3 &&
                      SurfaceStrains == Strains + 3 && Curvatures == SurfaceStrains + 3);
        constexpr int First = MembraneStresses, Count = Curvatures + 3 - MembraneStresses;
        uint64_t bits = 0;
        for (int i = First; i < First + Count; ++i) {
            values_[i] = other.values_[i];
            bits |= std::bit_cast<uint64_t>(other.values_[i]);
        }
        written_ |= ((uint64_t{1} << Count) - 1) << First;
        zero_ &= bits == 0; // all +0
        zeroOrUndefined_ = -1;
    }

    // The other response (its values, which of them are set and what is
    // known of them) for the item.
    void CopyFor(const LamResponse& other, Handle item)
    {
        Keep(other);
        item_ = item;
    }

    // this := other, its values copied two by two.
    void Keep(const LamResponse& other)
    {
        item_ = other.item_;
        double* to = values_.data();
        const double* from = other.values_.data();
        int i = 0;
#pragma GCC unroll 16
        for (; i + 2 <= LAM_RESPONSE_VALUE_COUNT; i += 2) {
            const Pair pair = PairAt(from + i);
            std::memcpy(to + i, &pair, sizeof pair);
        }
        if constexpr (LAM_RESPONSE_VALUE_COUNT % 2 != 0)
            to[i] = from[i];
        written_ = other.written_;
        zero_ = other.zero_;
        zeroOrUndefined_ = other.zeroOrUndefined_;
    }

    // Sets the computed values as the operations that computed them would.
    void Set(const ComputedLamResponse& computed)
    {
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            if (((computed.written >> i) & 1) != 0)
                values_[i] = computed.values[i];
        written_ |= computed.written;
        zero_ = false;
        zeroOrUndefined_ = -1;
    }

    // The value at the position as the item holds it (may be undefined).
    double Raw(int position) const { return values_[position]; }

    // The group's values, undefined ones as 0.
    void Get(int group, double out[3]) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = ZeroIfUndefined(values_[group + c]);
    }

    void Set(int group, const double values[3])
    {
        uint64_t bits = 0;
        for (int c = 0; c < 3; ++c) {
            values_[group + c] = values[c];
            bits |= std::bit_cast<uint64_t>(values[c]);
        }
        written_ |= uint64_t{7} << group;
        zero_ &= bits == 0; // all three +0
        zeroOrUndefined_ = -1;
    }

    void SetUndefined(int group)
    {
        const double undefined[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        Set(group, undefined);
    }

    void Zero()
    {
        values_.fill(0.0);
        written_ = AllValues;
        zero_ = true;
        zeroOrUndefined_ = 1;
    }

    // this := this + sign * other, as Combine, for a this made by Zero and
    // one Combine since: its values are then neither -0 nor undefined (each
    // is 0 + a term, or +0), so that adding sign times terms that are all
    // +0 leaves each as it is, and such terms are not added.
    void CombineAfterFirst(const LamResponse& other, double sign)
    {
        if (!other.zero_)
            Combine(other, sign);
    }

    // What CopyFor(*this, item), Combine(other, sign) and Store give the
    // item, of type IT_LAMLRSXX, for ascending lists: each sum written at
    // its place in the item as Combine computes it, without keeping them.
    void StoreCombined(const LamResponse& other, double sign, Handle item, const ResponseLists& lists) const
    {
        double* block = ResponseLists::Block(item, lists.blockPlace);
        auto to = [block](int i, Pair result) {
            block[AscendingIndex[i]] = result[0];
            if (i + 1 < LAM_RESPONSE_VALUE_COUNT)
                block[AscendingIndex[i + 1]] = result[1];
        };
        const Pair signs = Splat(sign);
        if (zero_) {
            if (other.zero_ || other.AllZeroOrUndefined()) {
                CombinePairsTo(values_.data(), other.values_.data(), [](Pair a, Pair) { return a; }, to);
                return;
            }
            CombinePairsTo(values_.data(), other.values_.data(), [&](Pair, Pair b) {
                return Splat(0.0) + ZeroIfUndefinedPair(signs * ZeroIfUndefinedPair(b));
            }, to);
        } else if (other.zero_) {
            const Pair term = Splat(sign * 0.0);
            CombinePairsTo(values_.data(), other.values_.data(),
                           [&](Pair a, Pair) { return ZeroIfUndefinedPair(a) + term; }, to);
        } else {
            CombinePairsTo(values_.data(), other.values_.data(), [&](Pair a, Pair b) {
                return SumWithCutPair(a, signs * ZeroIfUndefinedPair(b));
            }, to);
        }
    }

    // this := this + sign * other, as AddLamResponse and SubtractLamResponse.
    // Added to exact zeros (+0, as Zero leaves them), each value is 0 + its
    // term: the cut never applies to a sum with 0, and terms that are all
    // zeros of either sign or undefined leave the +0. (The general sum gives
    // the same for +0 values, so leaving the zero path is always exact.)
    // Terms that are all +0 add sign * +0 to each value (undefined as 0),
    // which the cut never takes either: |a + 0| is |a|.
    // The values go two by two, each as the scalar sums give it.
    void Combine(const LamResponse& other, double sign)
    {
        written_ = AllValues;
        zeroOrUndefined_ = -1;
        const Pair signs = Splat(sign);
        if (zero_) {
            if (other.zero_ || other.AllZeroOrUndefined())
                return;
            CombinePairs(values_.data(), other.values_.data(), [&](Pair, Pair b) {
                return Splat(0.0) + ZeroIfUndefinedPair(signs * ZeroIfUndefinedPair(b));
            });
            zero_ = false;
        } else if (other.zero_) {
            const Pair term = Splat(sign * 0.0);
            CombinePairs(values_.data(), other.values_.data(),
                         [&](Pair a, Pair) { return ZeroIfUndefinedPair(a) + term; });
        } else {
            CombinePairs(values_.data(), other.values_.data(),
                         [&](Pair a, Pair b) { return SumWithCutPair(a, signs * ZeroIfUndefinedPair(b)); });
        }
    }

    // Whether every value is +0 as Zero, sums of zeros and +0s set since
    // leave it (what CombineAfterFirst leaves out).
    bool IsZero() const { return zero_; }

    // DefineForcesAndMoments of this, the mechanical response as read from
    // its item, and of actual, for the actual item, from the part's
    // components and an internal response that is all +0 (IsZero), where
    // the definition takes its usual course: the mechanical response holds
    // values other than zeros and undefined ones once it takes the
    // components, the actual response's resultants, 0 + them, are the
    // mechanical ones bit for bit, the compliance is defined and the
    // thickness defined and not 0. Every value, and what is known of them,
    // as the operations one by one leave them; the values of the actual
    // response that its deformations replace are not summed. False
    // (nothing set) otherwise.
    bool DefineFromComponents(LamResponse& actual, Handle actualItem, const double components[6],
                              LaminateTerms& terms);

    // The values not set since hold what the item held when read.
    void Store() const { Lists().WriteResponse(item_, values_.data(), written_); }

    // What CopyFor(*this, item) and then Store give the item.
    void StoreTo(Handle item) const { Lists().WriteResponse(item, values_.data(), written_); }

private:

    // True when every value is 0 of either sign or undefined; found once
    // until a value changes.
    bool AllZeroOrUndefined() const
    {
        if (zeroOrUndefined_ < 0)
            zeroOrUndefined_ = ZeroOrUndefinedValues(values_.data()) ? 1 : 0;
        return zeroOrUndefined_ != 0;
    }

    static constexpr uint64_t AllValues = (uint64_t{1} << LAM_RESPONSE_VALUE_COUNT) - 1;

    Handle item_ = nullptr;
    std::array<double, LAM_RESPONSE_VALUE_COUNT> values_;
    uint64_t written_ = 0;
    bool zero_ = false; // every value is +0: from Zero, sums of zeros and +0s set since
    mutable int8_t zeroOrUndefined_ = -1; // AllZeroOrUndefined when known, else -1
};

// VRL_h of the current laminate; 0 without one (may be undefined).
double CurrentLaminateThickness()
{
    Handle laminate = CurrentLaminate();
    return laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : 0.0;
}

// A 3 x 3 matrix of the current laminate result item; null when there is
// none or the matrix is undefined.
const double* CurrentLamMatrix(int var)
{
    const double* M = ItemMatrixToRead(CurrentOrNull(IT_LAMRES), var);
    return M != nullptr && IsDefined(M[0]) ? M : nullptr;
}

// [[P, Q], [Q^T, R]] of three 3 x 3 matrices.
void Assemble6(const double* P, const double* Q, const double* R, double out[36])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            out[r * 6 + c] = P[r * 3 + c];
            out[r * 6 + c + 3] = Q[r * 3 + c];
            out[(r + 3) * 6 + c] = Q[c * 3 + r];
            out[(r + 3) * 6 + c + 3] = R[r * 3 + c];
        }
}

// [[P, Q], [Q^T, R]] of the current laminate result item, or all DBL_MAX.
int AssembleLamMatrix6(int varP, int varQ, int varR, double out[36])
{
    const double* P = CurrentLamMatrix(varP);
    const double* Q = CurrentLamMatrix(varQ);
    const double* R = CurrentLamMatrix(varR);
    if (P == nullptr || Q == nullptr || R == nullptr) {
        for (int i = 0; i < 36; ++i)
            out[i] = DBL_MAX;
        return 0;
    }
    Assemble6(P, Q, R, out);
    return 1;
}

// What the products with one 6 x 6 laminate matrix know of it, kept from
// response to response (a load edit leaves the laminate's matrices as they
// were): the bits of the three 3 x 3 matrices it is made of (inputs), whether
// all their elements are finite (-1 before), its assembly and its last
// product of a non-zero x. Each use first compares the matrices it reads with
// the inputs, and whatever else is kept goes when they differ in any bit.
// Each thread keeps its own.
struct KnownMatrix6 {
    uint64_t generation = 0; // a new number whenever the inputs change, 0 before any
    double inputs[27];
    int finite = -1;
    bool assembled = false;
    double values[36];
    bool multiplied = false;
    double lastX[6];
    double lastY[6];
};

thread_local KnownMatrix6 knownStiffness;
thread_local KnownMatrix6 knownCompliance;
thread_local uint64_t knownMatrixGenerations = 0;

// What the response operations read of the current laminate and its current
// result, each looked up at its first use and then kept: the thickness and
// the 6 x 6 stiffness and compliance (with what is known of their products
// from earlier responses, for matrices of the same bits).
class LaminateTerms {
public:
    double Thickness()
    {
        if (!thicknessRead_) {
            thickness_ = CurrentLaminateThickness();
            thicknessRead_ = true;
        }
        return thickness_;
    }

    // y := K x with K the stiffness [[SA, SB], [SB^T, SD]] or the compliance
    // [[CA, CB], [CB^T, CD]], as MatVec6Sorted gives it; false (y unchanged)
    // when the matrices are undefined.
    bool Stiffness(const double x[6], double y[6]) { return Multiply(stiffness_, x, y); }
    bool Compliance(const double x[6], double y[6]) { return Multiply(compliance_, x, y); }

    // Whether the compliance is defined and, when it is, the generation of
    // what is kept of it: equal generations mean equal elements, bit for
    // bit.
    [[gnu::always_inline]] bool ComplianceGeneration(uint64_t& generation)
    {
        // Known and resolved: what the first use found.
        if (compliance_.known > 0 && compliance_.generation != 0 &&
            compliance_.generation == compliance_.kept.generation) {
            generation = compliance_.generation;
            return true;
        }
        return ComplianceGenerationFound(generation);
    }

    // Whether the compliance is defined with every element finite: its
    // products with zero resultants are then +0, whatever its elements
    // are (see Multiply).
    bool ComplianceFinite()
    {
        Resolve(compliance_);
        if (compliance_.known == 0)
            return false;
        KnownMatrix6& kept = Known(compliance_);
        return FiniteInputs(kept);
    }

private:
    struct Matrix6 {
        Matrix6(int varP, int varQ, int varR, KnownMatrix6& known) : vars{varP, varQ, varR}, kept(known) {}
        int vars[3];
        int known = -1; // 1 when all three matrices are defined, 0 when not, -1 before
        const double* parts[3];
        KnownMatrix6& kept;
        // The generation of kept when its inputs were found to be the
        // parts' elements; 0 before.
        uint64_t generation = 0;
    };

    // What is kept of the matrix, for its elements as they were at its
    // first use: the same as before when they equal the inputs bit for bit,
    // else taken as the new inputs with nothing known of them.
    static KnownMatrix6& Known(Matrix6& matrix)
    {
        KnownMatrix6& kept = matrix.kept;
        if (matrix.generation != 0 && matrix.generation == kept.generation)
            return kept;
        bool same = kept.generation != 0;
        for (int k = 0; k < 3 && same; ++k)
            same = std::memcmp(kept.inputs + 9 * k, matrix.parts[k], 9 * sizeof(double)) == 0;
        if (!same) {
            for (int k = 0; k < 3; ++k)
                std::memcpy(kept.inputs + 9 * k, matrix.parts[k], 9 * sizeof(double));
            kept.finite = -1;
            kept.assembled = false;
            kept.multiplied = false;
            kept.generation = ++knownMatrixGenerations;
        }
        matrix.generation = kept.generation;
        return kept;
    }

    // ComplianceGeneration at the compliance's first use, or once another
    // matrix has been kept in its place.
    [[gnu::noinline]] bool ComplianceGenerationFound(uint64_t& generation)
    {
        Resolve(compliance_);
        if (compliance_.known == 0)
            return false;
        generation = Known(compliance_).generation;
        return true;
    }

    // Whether every element of the kept matrix is finite, found at the
    // first ask.
    static bool FiniteInputs(KnownMatrix6& kept)
    {
        if (kept.finite < 0)
            kept.finite = AllFinite(kept.inputs, 27) ? 1 : 0;
        return kept.finite != 0;
    }

    // The matrices looked up at their first use.
    static void Resolve(Matrix6& matrix)
    {
        if (matrix.known >= 0)
            return;
        Handle result = CurrentOrNull(IT_LAMRES);
        matrix.known = 1;
        for (int k = 0; k < 3; ++k) {
            const double* M = ItemMatrixToRead(result, matrix.vars[k]);
            matrix.parts[k] = M;
            if (M == nullptr || !IsDefined(M[0]))
                matrix.known = 0;
        }
    }

    bool Multiply(Matrix6& matrix, const double x[6], double y[6])
    {
        Resolve(matrix);
        if (matrix.known == 0)
            return false;
        KnownMatrix6& kept = Known(matrix);
        // MatVec6Sorted gives +0 for a zero x and a finite matrix; that
        // needs no assembly.
        if (std::all_of(x, x + 6, [](double v) { return v == 0.0; })) {
            if (FiniteInputs(kept)) {
                std::fill(y, y + 6, 0.0);
                return true;
            }
        }
        if (kept.multiplied && std::memcmp(kept.lastX, x, sizeof kept.lastX) == 0) {
            std::copy(kept.lastY, kept.lastY + 6, y);
            return true;
        }
        if (!kept.assembled) {
            Assemble6(kept.inputs, kept.inputs + 9, kept.inputs + 18, kept.values);
            kept.assembled = true;
        }
        MatVec6Sorted(kept.values, x, y);
        std::copy(x, x + 6, kept.lastX);
        std::copy(y, y + 6, kept.lastY);
        kept.multiplied = true;
        return true;
    }

    double thickness_ = 0.0;
    bool thicknessRead_ = false;
    Matrix6 stiffness_{VRL_SA, VRL_SB, VRL_SD, knownStiffness};
    Matrix6 compliance_{VRL_CA, VRL_CB, VRL_CD, knownCompliance};
};

bool LamResponse::DefineFromComponents(LamResponse& actual, Handle actualItem, const double components[6],
                                       LaminateTerms& terms)
{
    // The resultants as CopyLoadPartTo sets them, and Combine's test of the
    // mechanical response as it then stands.
    double N[6];
    bool zeroOrUndefined = true;
    for (int i = 0; i < 6; ++i) {
        N[i] = ZeroIfUndefined(components[i]);
        zeroOrUndefined = zeroOrUndefined && N[i] == 0.0;
    }
    for (int i = MembraneStresses; i < LAM_RESPONSE_VALUE_COUNT && zeroOrUndefined; ++i)
        zeroOrUndefined = values_[i] == 0.0 || values_[i] == DBL_MAX;
    if (zeroOrUndefined)
        return false;
    // 0 + each value, as Combine sums it into the zeros of the actual
    // response: its resultants, which are then the mechanical ones, and the
    // transverse shear values, which nothing sets after.
    auto started = [](Pair b) { return Splat(0.0) + ZeroIfUndefinedPair(Splat(1.0) * ZeroIfUndefinedPair(b)); };
    double sums[6];
    for (int i = 0; i < 6; i += 2) {
        const Pair pair = started(PairAt(N + i));
        std::memcpy(sums + i, &pair, sizeof pair);
    }
    const double h = terms.Thickness();
    double deformation[6];
    if (std::memcmp(sums, N, sizeof N) != 0 || !IsDefined(h) || h == 0.0 || !terms.Compliance(N, deformation))
        return false;

    // The mechanical response: StrainsFromResultants and then
    // NominalStressesFromResultants of the resultants.
    std::memcpy(values_.data() + Forces, N, sizeof N);
    for (int c = 0; c < 3; ++c) {
        values_[Strains + c] = deformation[c];
        values_[Curvatures + c] = deformation[3 + c];
        values_[SurfaceStrains + c] = h / 2.0 * deformation[3 + c];
        values_[MembraneStresses + c] = N[c] / h;
        values_[BendingStresses + c] = 6.0 * N[3 + c] / (h * h);
    }
    written_ |= InPlaneValues;
    zero_ = false;
    zeroOrUndefined_ = -1;

    // The actual response: the sums, with the mechanical deformations and
    // nominal stresses (SetDeformationsOf, as the resultants are the same).
    actual.item_ = actualItem;
    static_assert(Forces == 0 && MembraneStresses == 6);
    std::memcpy(actual.values_.data() + Forces, sums, sizeof sums);
    std::memcpy(actual.values_.data() + MembraneStresses, values_.data() + MembraneStresses,
                (Curvatures + 3 - MembraneStresses) * sizeof(double));
    for (int i = Curvatures + 3; i < LAM_RESPONSE_VALUE_COUNT; i += 2) {
        const Pair pair = started(PairAt(values_.data() + i));
        std::memcpy(actual.values_.data() + i, &pair, sizeof pair);
    }
    actual.written_ = AllValues;
    actual.zero_ = false;
    actual.zeroOrUndefined_ = -1;
    return true;
}

// group := M x for a 3 x 3 matrix of the current result item, or undefined.
void SetProduct3(LamResponse& r, int matrixVar, const double x[3], int group)
{
    const double* M = CurrentLamMatrix(matrixVar);
    if (M == nullptr) {
        r.SetUndefined(group);
        return;
    }
    double y[3];
    MatVec3Sorted(M, x, y);
    r.Set(group, y);
}

// ---- the response operations on local values ----

void ResultantsFromStrains(LamResponse& r, LaminateTerms& terms)
{
    double deformation[6];
    r.Get(Strains, deformation);
    r.Get(Curvatures, deformation + 3);
    double resultants[6];
    if (!terms.Stiffness(deformation, resultants)) {
        r.SetUndefined(Forces);
        r.SetUndefined(Moments);
        return;
    }
    r.Set(Forces, resultants);
    r.Set(Moments, resultants + 3);
}

void StrainsFromResultants(LamResponse& r, LaminateTerms& terms)
{
    double resultants[6];
    r.Get(Forces, resultants);
    r.Get(Moments, resultants + 3);
    double deformation[6];
    if (!terms.Compliance(resultants, deformation)) {
        for (int group : {Strains, Curvatures, SurfaceStrains})
            r.SetUndefined(group);
        return;
    }
    r.Set(Strains, deformation);
    r.Set(Curvatures, deformation + 3);
    double h = terms.Thickness();
    if (!IsDefined(h)) {
        r.SetUndefined(SurfaceStrains);
        return;
    }
    const double surface[3] = {h / 2.0 * deformation[3], h / 2.0 * deformation[4], h / 2.0 * deformation[5]};
    r.Set(SurfaceStrains, surface);
}

void StrainsCurvatureSuppressed(LamResponse& r, LaminateTerms&)
{
    double N[3];
    r.Get(Forces, N);
    SetProduct3(r, VRL_CA0, N, Strains);
    const double zero[3] = {0.0, 0.0, 0.0};
    r.Set(Curvatures, zero);
    r.Set(SurfaceStrains, zero);
}

void RestraintMoments(LamResponse& r, LaminateTerms&)
{
    double strain[3];
    r.Get(Strains, strain);
    SetProduct3(r, VRL_SB, strain, Moments);
}

void NominalStressesFromResultants(LamResponse& r, LaminateTerms& terms)
{
    double h = terms.Thickness();
    if (!IsDefined(h) || h == 0.0) {
        r.SetUndefined(MembraneStresses);
        r.SetUndefined(BendingStresses);
        return;
    }
    double N[3], M[3], membrane[3], bending[3];
    r.Get(Forces, N);
    r.Get(Moments, M);
    for (int c = 0; c < 3; ++c) {
        membrane[c] = N[c] / h;
        bending[c] = 6.0 * M[c] / (h * h);
    }
    r.Set(MembraneStresses, membrane);
    r.Set(BendingStresses, bending);
}

void ResultantsFromNominalStresses(LamResponse& r, LaminateTerms& terms)
{
    double h = terms.Thickness();
    if (!IsDefined(h)) {
        r.SetUndefined(Forces);
        r.SetUndefined(Moments);
        return;
    }
    double membrane[3], bending[3], N[3], M[3];
    r.Get(MembraneStresses, membrane);
    r.Get(BendingStresses, bending);
    for (int c = 0; c < 3; ++c) {
        N[c] = membrane[c] * h;
        M[c] = bending[c] * h * h / 6.0;
    }
    r.Set(Forces, N);
    r.Set(Moments, M);
}

// target.N := first.N + second.N; target.M := second.M.
void CombineMembraneResultants(const LamResponse& first, const LamResponse& second, LamResponse& target)
{
    double N[3], M[3];
    for (int c = 0; c < 3; ++c) {
        N[c] = SumWithCut(first.Raw(Forces + c), second.Raw(Forces + c));
        M[c] = ZeroIfUndefined(second.Raw(Moments + c));
    }
    target.Set(Forces, N);
    target.Set(Moments, M);
}

// target.M := first.M - second.M.
void SubtractMoments(const LamResponse& first, const LamResponse& second, LamResponse& target)
{
    double M[3];
    for (int c = 0; c < 3; ++c)
        M[c] = DifferenceWithCut(first.Raw(Moments + c), second.Raw(Moments + c));
    target.Set(Moments, M);
}

// The six in-plane components of the current load part into two groups;
// undefined ones (or all, without a part, whose getters give 0) as 0. With
// read, the components as read from the current load part.
void CopyLoadPartTo(LamResponse& r, int forceGroup, int momentGroup, const double* read = nullptr)
{
    double components[6];
    if (read != nullptr)
        std::copy(read, read + 6, components);
    else
        Lists().ReadLoadPart(CurrentOrNull(IT_LOADPART), components);
    for (double& value : components)
        value = ZeroIfUndefined(value);
    r.Set(forceGroup, components);
    r.Set(momentGroup, components + 3);
}

void CopyLoadPartToStrains(LamResponse& r, LaminateTerms& terms)
{
    CopyLoadPartTo(r, Strains, Curvatures);
    double h = terms.Thickness();
    if (!IsDefined(h)) {
        r.SetUndefined(SurfaceStrains);
        return;
    }
    double kappa[3];
    r.Get(Curvatures, kappa);
    const double surface[3] = {kappa[0] * h / 2.0, kappa[1] * h / 2.0, kappa[2] * h / 2.0};
    r.Set(SurfaceStrains, surface);
}

// Runs the operation on the values of the current load-response item and
// writes them back; nothing without a current item.
void OnCurrentResponse(void (*operation)(LamResponse&, LaminateTerms&))
{
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    if (item == nullptr)
        return;
    LamResponse response(item);
    LaminateTerms terms;
    operation(response, terms);
    response.Store();
}

// ---- conversions of the current load part ----

// The current load part and the value of its variable that a conversion
// needs; null when there is no part, the value is undefined or, for a
// thickness, zero.
Handle ConversionPart(int var, bool nonZero, double* value)
{
    Handle part = CurrentOrNull(IT_LOADPART);
    if (part == nullptr)
        return nullptr;
    *value = GetItemDoubleVar(var, part);
    if (!IsDefined(*value) || (nonZero && *value == 0.0))
        return nullptr;
    return part;
}

// Multiplies each defined component of the group by the factor.
void ScaleComponents(Handle part, const int vars[3], double factor)
{
    for (int c = 0; c < 3; ++c) {
        double value = GetItemDoubleVar(vars[c], part);
        if (IsDefined(value))
            SetItemDoubleVar(value * factor, vars[c], part);
    }
}

// m_i += sign dz f_i where both are defined.
int ShiftMoments(double sign)
{
    double dz;
    Handle part = ConversionPart(VRD_dz, false, &dz);
    if (part == nullptr)
        return 0;
    for (int c = 0; c < 3; ++c) {
        double f = GetItemDoubleVar(ForceComponents[c], part);
        double m = GetItemDoubleVar(MomentComponents[c], part);
        if (IsDefined(f) && IsDefined(m))
            SetItemDoubleVar(m + sign * dz * f, MomentComponents[c], part);
    }
    return 1;
}

// Scales forces and moments by factors of the reference thickness VRD_h.
int ScaleByThickness(double (*forceFactor)(double h), double (*momentFactor)(double h))
{
    double h;
    Handle part = ConversionPart(VRD_h, true, &h);
    if (part == nullptr)
        return 0;
    if (forceFactor != nullptr)
        ScaleComponents(part, ForceComponents, forceFactor(h));
    ScaleComponents(part, MomentComponents, momentFactor(h));
    return 1;
}

// ---- the load definition ----

// The values of the three load-response items of one load part, with the
// laminate terms the definition reads and, when not null, the six
// components of the current load part as read.
struct PartResponses {
    LamResponse& actual;
    LamResponse& mechanical;
    const LamResponse& internal;
    LaminateTerms& terms;
    const double* components = nullptr;
};

void DefineForcesZeroCurvature(PartResponses& r)
{
    CopyLoadPartTo(r.mechanical, Forces, Moments);
    CombineMembraneResultants(r.mechanical, r.internal, r.actual);
    StrainsCurvatureSuppressed(r.actual, r.terms);
    RestraintMoments(r.actual, r.terms);
    NominalStressesFromResultants(r.actual, r.terms);
    SubtractMoments(r.actual, r.internal, r.mechanical);
    StrainsFromResultants(r.mechanical, r.terms);
    NominalStressesFromResultants(r.mechanical, r.terms);
    SetCurrentItem(r.mechanical.Item());
}

// ACT = MECH + INT, then the deformations and nominal stresses of both; ACT
// is current afterwards. The deformations and nominal stresses are made of
// the forces and moments and the laminate terms alone: those of ACT are
// those of MECH when its forces and moments are the same.
void CompleteFromMechanicalResultants(PartResponses& r)
{
    r.actual.Zero();
    r.actual.Combine(r.mechanical, 1.0);
    r.actual.CombineAfterFirst(r.internal, 1.0);
    StrainsFromResultants(r.mechanical, r.terms);
    NominalStressesFromResultants(r.mechanical, r.terms);
    if (r.actual.SameResultants(r.mechanical)) {
        r.actual.SetDeformationsOf(r.mechanical);
    } else {
        StrainsFromResultants(r.actual, r.terms);
        NominalStressesFromResultants(r.actual, r.terms);
    }
    SetCurrentItem(r.actual.Item());
}

void DefineForcesAndMoments(PartResponses& r)
{
    CopyLoadPartTo(r.mechanical, Forces, Moments, r.components);
    CompleteFromMechanicalResultants(r);
}

void DefineNominalStresses(PartResponses& r)
{
    CopyLoadPartTo(r.mechanical, MembraneStresses, BendingStresses, r.components);
    ResultantsFromNominalStresses(r.mechanical, r.terms);
    CompleteFromMechanicalResultants(r);
}

void DefineStrains(PartResponses& r)
{
    CopyLoadPartToStrains(r.actual, r.terms);
    ResultantsFromStrains(r.actual, r.terms);
    NominalStressesFromResultants(r.actual, r.terms);
    r.mechanical.Zero();
    r.mechanical.Combine(r.actual, 1.0);
    r.mechanical.CombineAfterFirst(r.internal, -1.0);
    SetCurrentItem(r.actual.Item());
}

// One load definition type: the conversions that turn a form-B part into the
// type's natural form (in order, null-ended), the definition itself, and
// whether it sets the actual or the mechanical response to zeros before it
// reads any of its values (so that the item's values need not be read).
// A definition that may be kept reads nothing but the current load part's
// six components, the internal response, the values of the mechanical item,
// the compliance and the thickness, and leaves the actual item current.
struct LoadDefinition {
    int type;
    int (*formB[3])();
    void (*define)(PartResponses&);
    bool zeroesActual;
    bool zeroesMechanical;
    bool mayBeKept;
};

constexpr LoadDefinition LoadDefinitions[] = {
    {LOAD_FORCE0, {LoadPartFromNominalStresses, LoadPartMomentsAddOffset, nullptr}, DefineForcesZeroCurvature, false,
     false, false},
    {LOAD_FORCEM, {LoadPartFromNominalStresses, LoadPartMomentsAddOffset, nullptr}, DefineForcesAndMoments, true,
     false, true},
    {LOAD_NORMALIZED, {LoadPartToNominalStresses, nullptr, nullptr}, DefineNominalStresses, true, false, true},
    {LOAD_STRAINS, {LoadPartScaleInvHalfHeight, nullptr, nullptr}, DefineStrains, false, true, false},
};

// The definition of the loading type, or null for a type without one.
const LoadDefinition* LoadDefinitionOf(int type)
{
    for (const LoadDefinition& row : LoadDefinitions)
        if (row.type == type)
            return &row;
    return nullptr;
}

// What one load part's responses (the variable part's, the constant part's)
// were made of and came to at the last response that computed them, kept
// from response to response; each thread keeps its own. A kept response is
// taken only where everything it was made of is the same bit for bit:
// - the internal response (generation): the thermal and moisture responses
//   as read, whether the compliance is defined and its generation, and the
//   thickness; once another compliance or thickness has been noted, it is
//   kept from the second response in a row with the same ones on;
// - the mechanical and actual responses of a definition that may be kept
//   (defined): the definition type, the part's six components, the values
//   the mechanical item held, the internal response by its generation
//   (which stands for its values, the thickness and whether the compliance
//   is defined) and the generation of the compliance; once other
//   components have been noted, they are kept from the second response in
//   a row with the same components on.
// The compliance enters a response only through its products with the
// resultants: where all of them were products of zero resultants with a
// finite compliance (zeroProducts), which are +0, any finite compliance
// gives the same response.
struct KeptPart {
    uint64_t generation = 0; // a new number whenever the inputs of the internal response change, 0: none kept
    bool matricesNoted = false; // compliance and thickness noted since the part was last forgotten
    bool complianceKnown = false;
    bool complianceFinite = false;
    bool zeroProducts = false;
    uint64_t compliance = 0;
    double thickness = 0.0;
    LamResponse temperature;
    LamResponse moisture;
    LamResponse internal;
    // Their images, when termImages (made for blocked lists).
    bool termImages = false;
    ResponseImage temperatureImage;
    ResponseImage moistureImage;
    ResponseImage internalImage;
    // The stamps of the images of the thermal terms' zero response (see
    // HygroTermsShared::zeroImageWritten) whose copy into a new item of the
    // load type makes it hold the thermal image (termImageStamps[0]) or the
    // moisture image bit for bit: a new item holds the template's values,
    // which the copy writes its runs over, and a stamp stands for the bits
    // of its image. 0: none known. Forgotten with the images.
    uint64_t termImageStamps[2] = {};

    bool noted = false; // components noted since the part was last forgotten
    bool defined = false;
    bool definedFinite = false;
    bool definedZeroProducts = false;
    int type = 0;
    uint64_t internalGeneration = 0;
    uint64_t definedCompliance = 0;
    double components[6] = {};
    LamResponse mechanicalRead;
    LamResponse mechanical;
    LamResponse actual;
    // Their images, when definedImages (made for blocked lists).
    bool definedImages = false;
    ResponseImage mechanicalReadImage;
    ResponseImage mechanicalImage;
    ResponseImage actualImage;

    // Whether the present response took its mechanical and actual responses
    // from here, and the sums 0 + actual and 0 + mechanical that the sums of
    // the parts begin with (startsHeld once made for them).
    bool taken = false;
    // Whether the compliance and thickness of the present response are
    // those noted (compliance, thickness), the compliance known; else
    // whether they served for the kept internal response by its zero
    // products (matricesServed), the compliance's generation then.
    bool matricesSeen = false;
    bool matricesServed = false;
    uint64_t servedCompliance = 0;
    bool startsHeld = false;
    LamResponse starts[2];
};

// The sums LLR_RES_INT, LLR_RES_MOIST and LLR_RES_TEMP of the last response
// whose parts both had a kept internal response, by the generations of the
// two internal responses, which stand for every value the sums read.
struct KeptSums {
    uint64_t generations[2] = {};
    bool held[3] = {};
    LamResponse sums[3];
    // The images of the held sums that have them (made for blocked lists).
    bool imaged[3] = {};
    ResponseImage images[3];
    // Whether the last response wrote its sums from these and its parts'
    // kept responses.
    bool lastTaken = false;
    // Whether both parts of the last response were offered their kept
    // responses (TakeKeptPart), its items made at once and the lists
    // ascending.
    bool partsOffered = false;
};

thread_local KeptPart keptParts[2];
thread_local KeptSums keptSums;
thread_local uint64_t keptPartGenerations = 0;
// The layout generation of the lists that the kept images were made for.
thread_local uint64_t keptImagesLayout = 0;

// The images of the part's kept thermal, moisture and internal responses,
// and those of its kept mechanical response as read and its kept mechanical
// and actual responses, for blocked lists.
void MakeTermImages(KeptPart& keep, const ResponseLists& lists)
{
    keep.temperature.ImageTo(keep.temperatureImage, lists);
    keep.moisture.ImageTo(keep.moistureImage, lists);
    keep.internal.ImageTo(keep.internalImage, lists);
    keep.termImages = true;
    std::fill(std::begin(keep.termImageStamps), std::end(keep.termImageStamps), 0);
}

void MakeDefinedImages(KeptPart& keep, const ResponseLists& lists)
{
    keep.mechanicalRead.ImageTo(keep.mechanicalReadImage, lists);
    keep.mechanical.ImageTo(keep.mechanicalImage, lists);
    keep.actual.ImageTo(keep.actualImage, lists);
    keep.definedImages = true;
}

// Forgets the kept images when the lists are not those they were made for:
// another layout may put the values at other places.
void ForgetImagesOfOtherLayouts(const ResponseLists& lists)
{
    if (lists.layout == keptImagesLayout)
        return;
    for (KeptPart& part : keptParts) {
        part.termImages = part.definedImages = false;
        std::fill(std::begin(part.termImageStamps), std::end(part.termImageStamps), 0);
    }
    std::fill(std::begin(keptSums.imaged), std::end(keptSums.imaged), false);
    keptImagesLayout = lists.layout;
}

// While it lives, a copy of the load part is the current load part; then the
// part is current again and the copy is freed.
class LoadPartWorkCopy {
public:
    explicit LoadPartWorkCopy(Handle part) : part_(part), copy_(CopyItem(part))
    {
        SetCurrentItem(copy_);
    }
    LoadPartWorkCopy(const LoadPartWorkCopy&) = delete;
    LoadPartWorkCopy& operator=(const LoadPartWorkCopy&) = delete;
    ~LoadPartWorkCopy()
    {
        if (copy_ == nullptr)
            return;
        SetCurrentItem(part_);
        FreeItem(copy_);
    }
    bool Made() const { return copy_ != nullptr; }

private:
    Handle part_;
    Handle copy_;
};

// The sum 0 + first + second of the items' values for the target (written
// by Store), as ZeroLamResponse and AddLamResponse of each term give it; a
// null term counts as all zeros.
LamResponse SumOf(Handle target, Handle first, Handle second)
{
    LamResponse sum = LamResponse::Zeros(target);
    for (Handle term : {first, second})
        if (term != nullptr)
            sum.Combine(LamResponse(term), 1.0);
    return sum;
}

// The values of the load-response items of one load response's parts as
// they were written, by load type, kept where the items hold exactly these
// values (their variables are memory), so that the sums of the parts read
// no item back.
class KeptResponses {
public:
    explicit KeptResponses(const ResponseLists& lists) : direct_(lists.direct) {}

    // Where the response of the item of the load type is made and computed:
    // the load type's slot, in place of any kept before for it, when the
    // values of the item may be kept (Of then finds them there), else
    // other.
    LamResponse& Place(int loadType, Handle item, LamResponse& other)
    {
        if (static_cast<unsigned>(loadType) >= static_cast<unsigned>(LLR_RES_ACT))
            return other;
        const uint32_t bit = uint32_t{1} << loadType;
        held_ &= ~bit;
        if (item == nullptr || item->type != IT_LAMLRSXX || !direct_)
            return other;
        held_ |= bit;
        of_[loadType] = &slots_.responses[loadType];
        return slots_.responses[loadType];
    }

    // The response, of the item of the load type, which its item holds:
    // found by Of in place of any kept before for the load type, as long
    // as it stays unchanged.
    [[gnu::always_inline]] void Refer(int loadType, const LamResponse& response)
    {
        if (static_cast<unsigned>(loadType) >= static_cast<unsigned>(LLR_RES_ACT))
            return;
        const uint32_t bit = uint32_t{1} << loadType;
        held_ &= ~bit;
        Handle item = response.Item();
        if (item == nullptr || item->type != IT_LAMLRSXX || !direct_)
            return;
        held_ |= bit;
        of_[loadType] = &response;
    }

    // Refer for a load type below LLR_RES_ACT whose response is of an item
    // of type IT_LAMLRSXX, with every value of a load response at its place
    // (as the caller knows).
    [[gnu::always_inline]] void Hold(int loadType, const LamResponse& response)
    {
        held_ |= uint32_t{1} << loadType;
        of_[loadType] = &response;
    }

    // The values kept for the item of the load type, or null.
    const LamResponse* Of(int loadType, Handle item) const
    {
        if (static_cast<unsigned>(loadType) >= static_cast<unsigned>(LLR_RES_ACT) || ((held_ >> loadType) & 1) == 0)
            return nullptr;
        const LamResponse* kept = of_[loadType];
        return kept->Item() == item ? kept : nullptr;
    }

private:
    // The responses by load type, of the parts' thermal, moisture,
    // internal, mechanical and actual items (held_ has their bits): each
    // made in place (ReadFrom, ZerosFor, CopyFor) by the caller of Place
    // that takes it, so that they need no construction before; of_ points
    // at the slot or at the response given to Refer.
    union Slots {
        Slots() {}
        LamResponse responses[LLR_RES_ACT];
    } slots_;
    const LamResponse* of_[LLR_RES_ACT];
    static_assert(LLR_RES_ACT <= 32);
    uint32_t held_ = 0;
    bool direct_; // every value of a load response at its place in the item
};

// LamApplyLoadDefinition with the part's items taken from the items by load
// type when given (else found under the current load response) and the
// values of its internal item from internalValues when that holds them (else
// read).
// With keptPart, the mechanical and actual responses of a definition that
// may be kept come from it where everything they are made of is the same,
// and are kept there otherwise; the part's internal response must be the
// one kept there, by its generation, for either.
int ApplyLoadDefinition(const std::array<Handle, LOAD_TYPE_COUNT>* items, const LamResponse* internalValues,
                        LaminateTerms& terms, KeptResponses* kept = nullptr, KeptPart* keptPart = nullptr)
{
    Handle part = CurrentOrNull(IT_LOADPART);
    Handle loading = CurrentOrNull(IT_LOADING);
    int type = loading != nullptr ? GetItemIntVar(loading, VRD_Type) : LOAD_AXIAL;
    const LoadDefinition* definition = LoadDefinitionOf(type);
    if (definition == nullptr)
        return 1;

    int base = part != nullptr && GetItemIntVar(part, VRD_Part) != LOAD_PART_VARIABLE ? LLR_CONST_ACT : LLR_VAR_ACT;
    auto item = [&](int loadType) {
        if (items != nullptr)
            return (*items)[base + loadType];
        return FindChildItemByIntVar(CurrentOrNull(IT_LAMLRSP), VRL_loadtype, IT_LAMLRSXX, base + loadType);
    };
    Handle actual = item(LLR_VAR_ACT);
    Handle mechanical = item(LLR_VAR_MECH);
    Handle internal = item(LLR_VAR_INT);
    if (actual == nullptr || mechanical == nullptr || internal == nullptr)
        return 0;
    auto define = [&](bool mayKeep) __attribute__((always_inline)) {
        const bool given = internalValues != nullptr && internalValues->Item() == internal;
        LamResponse read{LamResponse::Unmade{}};
        if (!given)
            read.ReadFrom(internal);
        const LamResponse& internalResponse = given ? *internalValues : read;
        KeptPart* keep = mayKeep && given && definition->mayBeKept && keptPart != nullptr &&
                                 keptPart->generation != 0 && part != nullptr
                             ? keptPart
                             : nullptr;
        const ResponseLists& lists = Lists();
        double components[6];
        uint64_t compliance = 0;
        if (keep != nullptr) {
            lists.ReadLoadPart(part, components);
            terms.ComplianceGeneration(compliance);
        }
        auto sameCompliance = [&] {
            return keep->definedCompliance == compliance ||
                   (keep->definedZeroProducts && keep->definedFinite && terms.ComplianceFinite());
        };
        // The kept responses written as their images where the mechanical
        // item holds the image of what it held when they were computed.
        if (keep != nullptr && kept != nullptr && keep->defined && keep->definedImages && lists.blocked &&
            definition->zeroesActual && !definition->zeroesMechanical && ImagedItem(actual) &&
            ImagedItem(mechanical) && keep->type == definition->type &&
            keep->internalGeneration == keep->generation &&
            std::memcmp(keep->components, components, sizeof components) == 0 &&
            HoldsImage(mechanical, keep->mechanicalReadImage, lists) && sameCompliance()) {
            keep->actual.Rebind(actual);
            keep->mechanical.Rebind(mechanical);
            kept->Refer(base + LLR_VAR_ACT, keep->actual);
            kept->Refer(base + LLR_VAR_MECH, keep->mechanical);
            keep->taken = true;
            SetCurrentItem(actual);
            StoreImage(actual, keep->actualImage, lists);
            StoreImage(mechanical, keep->mechanicalImage, lists);
            return;
        }
        // Made where their values are kept, when they are.
        LamResponse actualHere{LamResponse::Unmade{}}, mechanicalHere{LamResponse::Unmade{}};
        LamResponse& actualResponse =
            kept != nullptr ? kept->Place(base + LLR_VAR_ACT, actual, actualHere) : actualHere;
        LamResponse& mechanicalResponse =
            kept != nullptr ? kept->Place(base + LLR_VAR_MECH, mechanical, mechanicalHere) : mechanicalHere;
        if (definition->zeroesActual)
            actualResponse.ZerosFor(actual);
        else
            actualResponse.ReadFrom(actual);
        if (definition->zeroesMechanical)
            mechanicalResponse.ZerosFor(mechanical);
        else
            mechanicalResponse.ReadFrom(mechanical);
        PartResponses responses{actualResponse, mechanicalResponse, internalResponse, terms};
        if (keep == nullptr) {
            definition->define(responses);
        } else {
            responses.components = components;
            const bool sameComponents = std::memcmp(keep->components, components, sizeof components) == 0;
            if (keep->defined && sameComponents && keep->type == definition->type &&
                keep->internalGeneration == keep->generation && keep->mechanicalRead.SameValues(mechanicalResponse) &&
                sameCompliance()) {
                actualResponse.CopyFor(keep->actual, actual);
                mechanicalResponse.CopyFor(keep->mechanical, mechanical);
                if (lists.blocked && !keep->definedImages)
                    MakeDefinedImages(*keep, lists);
                keep->taken = true;
                SetCurrentItem(actual);
            } else if (!sameComponents && keep->noted) {
                // Components that change from response to response (as a
                // varied load's do) are only noted: the responses are kept
                // once the same components come again.
                std::memcpy(keep->components, components, sizeof components);
                keep->defined = false;
                definition->define(responses);
            } else {
                keep->mechanicalRead.Keep(mechanicalResponse);
                definition->define(responses);
                std::memcpy(keep->components, components, sizeof components);
                keep->noted = true;
                keep->defined = true;
                keep->type = definition->type;
                keep->internalGeneration = keep->generation;
                keep->definedCompliance = compliance;
                keep->definedFinite = terms.ComplianceFinite();
                keep->definedZeroProducts = mechanicalResponse.ZeroResultants() && actualResponse.ZeroResultants();
                keep->mechanical.Keep(mechanicalResponse);
                keep->actual.Keep(actualResponse);
                keep->definedImages = false;
                if (lists.blocked)
                    MakeDefinedImages(*keep, lists);
                keep->startsHeld = false;
            }
        }
        responses.actual.Store();
        responses.mechanical.Store();
    };
    if (part == nullptr || GetItemIntVar(part, VRD_Choice) == LOADING_A) {
        define(true);
        return 1;
    }
    LoadPartWorkCopy copy(part);
    if (!copy.Made())
        return 0;
    for (int (*convert)() : definition->formB)
        if (convert != nullptr)
            convert();
    define(false);
    return 1;
}

} // namespace

int LoadPartMomentsAddOffset()
{
    return ShiftMoments(1.0);
}

int LoadPartMomentsSubOffset()
{
    return ShiftMoments(-1.0);
}

int LoadPartToNominalStresses()
{
    return ScaleByThickness([](double h) { return 1.0 / h; }, [](double h) { return 6.0 / (h * h); });
}

int LoadPartFromNominalStresses()
{
    return ScaleByThickness([](double h) { return h; }, [](double h) { return h * h / 6.0; });
}

int LoadPartScaleHalfHeight()
{
    return ScaleByThickness(nullptr, [](double h) { return h / 2.0; });
}

int LoadPartScaleInvHalfHeight()
{
    return ScaleByThickness(nullptr, [](double h) { return 2.0 / h; });
}

int BuildLamStiffness6(double out[36])
{
    return AssembleLamMatrix6(VRL_SA, VRL_SB, VRL_SD, out);
}

int BuildLamCompliance6(double out[36])
{
    return AssembleLamMatrix6(VRL_CA, VRL_CB, VRL_CD, out);
}

int GetTransposedT3(double out[9])
{
    const double* T3 = ItemMatrixToRead(CurrentOrNull(IT_GENERAL), VRG_T3);
    if (T3 == nullptr)
        return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = T3[j * 3 + i];
    return 1;
}

void LamResultantsFromStrains()
{
    OnCurrentResponse(ResultantsFromStrains);
}

void LamStrainsFromResultants()
{
    OnCurrentResponse(StrainsFromResultants);
}

void LamStrainsCurvatureSuppressed()
{
    OnCurrentResponse(StrainsCurvatureSuppressed);
}

void LamRestraintMoments()
{
    OnCurrentResponse(RestraintMoments);
}

void LamNominalStressesFromResultants()
{
    OnCurrentResponse(NominalStressesFromResultants);
}

void LamResultantsFromNominalStresses()
{
    OnCurrentResponse(ResultantsFromNominalStresses);
}

// Each value of the target depends only on the values at its own position,
// so that reading all three items before writing the target gives what
// reading and writing value by value gives when items coincide.
void LamCombineMembraneResultants(Handle first, Handle second, Handle target)
{
    if (first == nullptr || second == nullptr || target == nullptr)
        return;
    LamResponse result(target);
    CombineMembraneResultants(LamResponse(first), LamResponse(second), result);
    result.Store();
}

void LamSubtractMoments(Handle first, Handle second, Handle target)
{
    if (first == nullptr || second == nullptr || target == nullptr)
        return;
    LamResponse result(target);
    SubtractMoments(LamResponse(first), LamResponse(second), result);
    result.Store();
}

void AddLamResponse(Handle first, Handle second)
{
    if (second != nullptr)
        CombineResponses(first, second, 1.0, Lists().laminate);
}

void SubtractLamResponse(Handle first, Handle second)
{
    if (second != nullptr)
        CombineResponses(first, second, -1.0, Lists().laminate);
}

void LamSumResponses(Handle target, Handle first, Handle second, bool withDeformations)
{
    if (target == nullptr)
        return;
    LamResponse sum = SumOf(target, first, second);
    if (withDeformations) {
        LaminateTerms terms;
        StrainsFromResultants(sum, terms);
    }
    sum.Store();
}

void LamSetResultantsWithStresses(Handle item, const double resultants[6])
{
    if (item == nullptr)
        return;
    LamResponse response(item);
    LaminateTerms terms;
    response.Set(Forces, resultants);
    response.Set(Moments, resultants + 3);
    NominalStressesFromResultants(response, terms);
    StrainsFromResultants(response, terms);
    response.Store();
}

namespace {

// LamComputeResultantsWithStresses with the laminate terms given.
ComputedLamResponse ComputeResultantsWithStresses(const double resultants[6], LaminateTerms& terms)
{
    LamResponse response = LamResponse::Unread();
    response.Set(Forces, resultants);
    response.Set(Moments, resultants + 3);
    NominalStressesFromResultants(response, terms);
    StrainsFromResultants(response, terms);
    return response.Computed();
}

} // namespace

namespace {

// The response of zero resultants, kept from response to response with
// whether the compliance was defined, the generation of what is kept of it
// and the bits of the thickness, which are all it reads; its products with
// the zero resultants are +0 for any finite compliance, so that a finite
// one (finite) takes the response of another.
struct KeptZeroResponse {
    bool held = false;
    bool known = false;
    bool finite = false;
    uint64_t generation = 0;
    double thickness = 0.0;
    ComputedLamResponse response;
};

thread_local KeptZeroResponse keptZeroResponse;

// ComputeResultantsWithStresses of zero resultants, as kept until the next
// call.
const ComputedLamResponse& ZeroResponse(LaminateTerms& terms)
{
    uint64_t generation = 0;
    const bool known = terms.ComplianceGeneration(generation);
    const double thickness = terms.Thickness();
    KeptZeroResponse& kept = keptZeroResponse;
    if (kept.held && kept.known == known && std::memcmp(&kept.thickness, &thickness, sizeof thickness) == 0 &&
        (kept.generation == generation || (kept.finite && known && terms.ComplianceFinite())))
        return kept.response;
    const double zeros[6] = {};
    kept.response = ComputeResultantsWithStresses(zeros, terms);
    kept.held = true;
    kept.known = known;
    kept.finite = known && terms.ComplianceFinite();
    kept.generation = generation;
    kept.thickness = thickness;
    return kept.response;
}

} // namespace

ComputedLamResponse LamComputeResultantsWithStresses(const double resultants[6])
{
    LaminateTerms terms;
    return ComputeResultantsWithStresses(resultants, terms);
}

void LamSetComputedResponse(Handle item, const ComputedLamResponse& computed)
{
    if (item == nullptr)
        return;
    // Items whose values are memory keep the others as they are, which
    // reading and writing them back leaves them.
    if (item->type == IT_LAMLRSXX && computed.written == InPlaneValues) {
        // The values of resultants with their stresses and deformations
        // (ComputeResultantsWithStresses), at fixed places in the block.
        const ResponseLists& lists = Lists();
        if (lists.ascending) {
            double* block = ResponseLists::Block(item, lists.blockPlace);
#pragma GCC unroll 27
            for (int i = 0; i < Curvatures + 3; ++i)
                block[AscendingIndex[i]] = computed.values[i];
            return;
        }
    }
    if (item->type == IT_LAMLRSXX &&
        ForStoreLayout<LamResponsePlaces>().WriteSome(item, computed.values.data(), computed.written))
        return;
    LamResponse response(item);
    response.Set(computed);
    response.Store();
}

void ZeroLamResponse(Handle item)
{
    if (item == nullptr)
        item = CurrentOrNull(IT_LAMLRSXX);
    const double zeros[LAM_RESPONSE_VALUE_COUNT] = {};
    Lists().laminate.Write(item, zeros);
}

void ZeroLayerResponse(Handle item)
{
    if (item == nullptr)
        item = CurrentOrNull(IT_LAYRESXX);
    const double zeros[LAYER_RESPONSE_VALUE_COUNT] = {};
    Lists().layer.Write(item, zeros);
}

void CopyLoadPartToResultants()
{
    OnCurrentResponse([](LamResponse& r, LaminateTerms&) { CopyLoadPartTo(r, Forces, Moments); });
}

void CopyLoadPartToStresses()
{
    OnCurrentResponse([](LamResponse& r, LaminateTerms&) { CopyLoadPartTo(r, MembraneStresses, BendingStresses); });
}

void CopyLoadPartToStrains()
{
    OnCurrentResponse(CopyLoadPartToStrains);
}

int LamApplyLoadDefinition()
{
    LaminateTerms terms;
    return ApplyLoadDefinition(nullptr, nullptr, terms);
}

namespace {

// LamCompletePartResponse with the laminate terms given, keeping the values
// of the part's items; with keptPart, the part's responses come from it
// where everything they are made of is the same (see KeptPart), and are
// kept there otherwise. The generation of the internal response kept there
// when it is this one, else 0.
uint64_t CompletePartResponse(const std::array<Handle, LOAD_TYPE_COUNT>& items, int internalType,
                              LaminateTerms& terms, KeptResponses* kept, KeptPart* keptPart = nullptr)
{
    const int base = internalType - LLR_VAR_INT;
    // Each response is made where its values are kept, when they are.
    LamResponse internalHere{LamResponse::Unmade{}};
    LamResponse termsHere[2] = {LamResponse{LamResponse::Unmade{}}, LamResponse{LamResponse::Unmade{}}};
    auto place = [&](int loadType, LamResponse& other) -> LamResponse& {
        return kept != nullptr ? kept->Place(loadType, items[loadType], other) : other;
    };
    LamResponse& internal = place(internalType, internalHere);
    const int termTypes[2] = {base + LLR_VAR_TEMP, base + LLR_VAR_MOIST};
    if (keptPart != nullptr)
        keptPart->taken = keptPart->matricesSeen = keptPart->matricesServed = false;
    if (keptPart != nullptr && items[termTypes[0]] != nullptr && items[termTypes[1]] != nullptr) {
        uint64_t compliance = 0;
        const bool complianceKnown = terms.ComplianceGeneration(compliance);
        const double thickness = terms.Thickness();
        KeptPart& keep = *keptPart;
        const bool sameThickness = std::memcmp(&keep.thickness, &thickness, sizeof thickness) == 0;
        const bool sameMatrices =
            keep.complianceKnown == complianceKnown && (!complianceKnown || keep.compliance == compliance) && sameThickness;
        auto matricesServe = [&] {
            return sameMatrices || (keep.zeroProducts && keep.complianceFinite && complianceKnown && sameThickness &&
                                    terms.ComplianceFinite());
        };
        // The kept responses taken, and the internal one written as its
        // image, where the thermal and moisture items hold the images of
        // the kept ones.
        const ResponseLists& lists = Lists();
        Handle internalItem = items[internalType];
        if (keep.generation != 0 && keep.termImages && lists.blocked && kept != nullptr &&
            ImagedItem(items[termTypes[0]]) && ImagedItem(items[termTypes[1]]) && ImagedItem(internalItem) &&
            HoldsImage(items[termTypes[0]], keep.temperatureImage, lists) &&
            HoldsImage(items[termTypes[1]], keep.moistureImage, lists) && matricesServe()) {
            keep.temperature.Rebind(items[termTypes[0]]);
            keep.moisture.Rebind(items[termTypes[1]]);
            keep.internal.Rebind(internalItem);
            kept->Refer(termTypes[0], keep.temperature);
            kept->Refer(termTypes[1], keep.moisture);
            kept->Refer(internalType, keep.internal);
            keep.matricesSeen = sameMatrices && complianceKnown;
            keep.matricesServed = !sameMatrices;
            keep.servedCompliance = compliance;
            StoreImage(internalItem, keep.internalImage, lists);
            ApplyLoadDefinition(&items, &keep.internal, terms, kept, keptPart);
            return keep.generation;
        }
        // The thermal and moisture responses are read first; nothing else
        // reads or writes them in between.
        LamResponse& temperature = place(termTypes[0], termsHere[0]);
        LamResponse& moisture = place(termTypes[1], termsHere[1]);
        temperature.ReadFrom(items[termTypes[0]]);
        moisture.ReadFrom(items[termTypes[1]]);
        if (keep.generation != 0 && keep.temperature.SameValues(temperature) && keep.moisture.SameValues(moisture) &&
            matricesServe()) {
            internal.CopyFor(keep.internal, items[internalType]);
            keep.matricesSeen = sameMatrices && complianceKnown;
            keep.matricesServed = !sameMatrices;
            keep.servedCompliance = compliance;
            if (lists.blocked && !keep.termImages)
                MakeTermImages(keep, lists);
        } else {
            internal.ZerosFor(items[internalType]);
            internal.Combine(temperature, 1.0);
            internal.Combine(moisture, 1.0);
            StrainsFromResultants(internal, terms);
            // A compliance or thickness that changes from response to
            // response (as in a run of samples) is only noted: the
            // responses are kept once the same ones come again. Responses
            // of zero products are kept all the same, as they serve every
            // finite compliance of that thickness.
            if (!sameMatrices && keep.matricesNoted &&
                !(internal.ZeroResultants() && complianceKnown && terms.ComplianceFinite())) {
                keep.generation = 0;
                keep.complianceKnown = complianceKnown;
                keep.compliance = compliance;
                keep.thickness = thickness;
                internal.Store();
                ApplyLoadDefinition(&items, &internal, terms, kept);
                return 0;
            }
            keep.generation = ++keptPartGenerations;
            keep.matricesNoted = true;
            keep.complianceFinite = complianceKnown && terms.ComplianceFinite();
            keep.zeroProducts = internal.ZeroResultants();
            keep.complianceKnown = complianceKnown;
            keep.compliance = compliance;
            keep.thickness = thickness;
            keep.temperature.Keep(temperature);
            keep.moisture.Keep(moisture);
            keep.internal.Keep(internal);
            keep.termImages = false;
            keep.matricesSeen = complianceKnown;
            if (lists.blocked)
                MakeTermImages(keep, lists);
        }
        internal.Store();
        ApplyLoadDefinition(&items, &internal, terms, kept, keptPart);
        return keep.generation;
    }
    internal.ZerosFor(items[internalType]);
    for (int k = 0; k < 2; ++k) {
        const int loadType = termTypes[k];
        Handle term = items[loadType];
        if (term == nullptr)
            continue;
        LamResponse& values = place(loadType, termsHere[k]);
        values.ReadFrom(term);
        internal.Combine(values, 1.0);
    }
    StrainsFromResultants(internal, terms);
    internal.Store();
    ApplyLoadDefinition(&items, &internal, terms, kept);
    return 0;
}

// CompletePartResponse with the part's kept responses, for the load part
// (current, of form A) under a definition that may be kept, where its
// thermal and moisture items hold the images of the kept ones and the
// compliance and thickness are those they were kept for, bit for bit: the
// internal response is written as its image, and so are the mechanical and
// actual responses where everything they are made of is the same (as
// ApplyLoadDefinition takes them); else, for components only noted, those
// two are defined from the part's components and the kept internal
// response. The generation of the internal response, or 0 with nothing
// done (for CompletePartResponse to do) in any other case. termStamps: the
// stamps of the zero images that the part's thermal and moisture calls
// copied into its term items, made new for the response (0 for an item
// written otherwise; see HygroTermsShared::zeroImageWritten).
uint64_t TakeKeptPart(const std::array<Handle, LOAD_TYPE_COUNT>& items, int base, Handle part,
                      const LoadDefinition& definition, LaminateTerms& terms, KeptResponses& kept, KeptPart& keep,
                      const ResponseLists& lists, const uint64_t (&termStamps)[2])
{
    Handle temperature = items[base + LLR_VAR_TEMP];
    Handle moisture = items[base + LLR_VAR_MOIST];
    Handle internal = items[base + LLR_VAR_INT];
    Handle mechanical = items[base + LLR_VAR_MECH];
    Handle actual = items[base + LLR_VAR_ACT];
    if (!lists.blocked || keep.generation == 0 || !keep.termImages || !definition.mayBeKept ||
        !definition.zeroesActual || definition.zeroesMechanical || !ImagedItem(temperature) ||
        !ImagedItem(moisture) || !ImagedItem(internal) || !ImagedItem(mechanical) || !ImagedItem(actual))
        return 0;
    uint64_t compliance = 0;
    if (!terms.ComplianceGeneration(compliance) || !keep.complianceKnown || keep.compliance != compliance)
        return 0;
    const double thickness = terms.Thickness();
    // The term items were made new for the response: one that its call
    // wrote as a copy of a zero image holds the kept image where a copy of
    // the same image held it before (the stamp noted then).
    auto holdsTermImage = [&](Handle item, const ResponseImage& image, int k) {
        const uint64_t stamp = termStamps[k];
        if (stamp != 0 && keep.termImageStamps[k] == stamp)
            return true;
        if (!HoldsImage(item, image, lists))
            return false;
        keep.termImageStamps[k] = stamp;
        return true;
    };
    if (std::memcmp(&keep.thickness, &thickness, sizeof thickness) != 0 ||
        !holdsTermImage(temperature, keep.temperatureImage, 0) || !holdsTermImage(moisture, keep.moistureImage, 1))
        return 0;
    keep.matricesSeen = true;
    double components[6];
    lists.ReadLoadPart(part, components);
    const bool sameComponents = std::memcmp(keep.components, components, sizeof components) == 0;
    const bool definedKept =
        sameComponents && keep.defined && keep.definedImages && keep.type == definition.type &&
        keep.internalGeneration == keep.generation &&
        (keep.definedCompliance == compliance ||
         (keep.definedZeroProducts && keep.definedFinite && terms.ComplianceFinite())) &&
        HoldsImage(mechanical, keep.mechanicalReadImage, lists);
    if (!definedKept && (sameComponents || !keep.noted))
        return 0;

    // The items are all of their type, and the lists direct (blocked).
    keep.temperature.Rebind(temperature);
    keep.moisture.Rebind(moisture);
    keep.internal.Rebind(internal);
    kept.Hold(base + LLR_VAR_TEMP, keep.temperature);
    kept.Hold(base + LLR_VAR_MOIST, keep.moisture);
    kept.Hold(base + LLR_VAR_INT, keep.internal);
    StoreImage(internal, keep.internalImage, lists);
    if (definedKept) {
        keep.actual.Rebind(actual);
        keep.mechanical.Rebind(mechanical);
        kept.Hold(base + LLR_VAR_ACT, keep.actual);
        kept.Hold(base + LLR_VAR_MECH, keep.mechanical);
        keep.taken = true;
        SetCurrentItem(actual);
        StoreImage(actual, keep.actualImage, lists);
        StoreImage(mechanical, keep.mechanicalImage, lists);
        return keep.generation;
    }
    // Components that change from response to response are only noted, as
    // ApplyLoadDefinition notes them.
    std::memcpy(keep.components, components, sizeof components);
    keep.defined = false;
    LamResponse actualHere{LamResponse::Unmade{}}, mechanicalHere{LamResponse::Unmade{}};
    LamResponse& actualResponse = kept.Place(base + LLR_VAR_ACT, actual, actualHere);
    LamResponse& mechanicalResponse = kept.Place(base + LLR_VAR_MECH, mechanical, mechanicalHere);
    mechanicalResponse.ReadFrom(mechanical);
    if (definition.define == DefineForcesAndMoments && keep.internal.IsZero() &&
        mechanicalResponse.DefineFromComponents(actualResponse, actual, components, terms)) {
        SetCurrentItem(actual);
    } else {
        actualResponse.ZerosFor(actual);
        PartResponses responses{actualResponse, mechanicalResponse, keep.internal, terms, components};
        definition.define(responses);
    }
    actualResponse.Store();
    mechanicalResponse.Store();
    return keep.generation;
}

// The sum 0 + the part's kept actual (k LLR_VAR_ACT - LLR_VAR_ACT) or
// mechanical (LLR_VAR_MECH - LLR_VAR_ACT) response, as a sum of the parts
// begins, when the present response took them from the part (else null):
// made once for the kept responses.
const LamResponse* KeptSumStart(KeptPart& keep, int k)
{
    const int i = k == 0 ? 0 : k == LLR_VAR_MECH - LLR_VAR_ACT ? 1 : -1;
    if (!keep.taken || i < 0)
        return nullptr;
    if (!keep.startsHeld) {
        for (int j = 0; j < 2; ++j) {
            keep.starts[j].Zero();
            keep.starts[j].Combine(j == 0 ? keep.actual : keep.mechanical, 1.0);
        }
        keep.startsHeld = true;
    }
    return &keep.starts[i];
}

// A new load-response item of the load type under the current load
// response, current on return (null when it cannot be made); its load type
// written at the place (ResponseLists::loadTypePlace) when there is one.
Handle NewPartItem(int loadType, std::array<Handle, LOAD_TYPE_COUNT>& items, int place)
{
    Handle item = CreateStoreItem(IT_LAMLRSXX);
    if (item != nullptr && item->type == IT_LAMLRSXX && place >= 0)
        *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + place) = loadType;
    else if (item != nullptr)
        SetItemIntVar(VRL_loadtype, loadType, item);
    items[loadType] = item;
    return item;
}

// Whether LamComputeResponseParts may leave the last sums pending.
bool loadResponseItemsPendingOn = true;

// NewPartItem for each of the load types in turn, the items made by one
// store call when their load types are written at the place; made[k] gets
// the item of loadTypes[k].
template <int N>
void NewPartItems(const int (&loadTypes)[N], std::array<Handle, LOAD_TYPE_COUNT>& items, int place,
                  Handle (&made)[N])
{
    if (place < 0) {
        for (int k = 0; k < N; ++k)
            made[k] = NewPartItem(loadTypes[k], items, place);
        return;
    }
    CreateStoreItems(IT_LAMLRSXX, N, made);
    for (int k = 0; k < N; ++k) {
        Handle item = made[k];
        if (item != nullptr && item->type == IT_LAMLRSXX)
            *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + place) = loadTypes[k];
        else if (item != nullptr)
            SetItemIntVar(VRL_loadtype, loadTypes[k], item);
        items[loadTypes[k]] = item;
    }
}

} // namespace

void LamForgetKeptLaminateMatrices()
{
    knownStiffness = KnownMatrix6{};
    knownCompliance = KnownMatrix6{};
    keptZeroResponse = KeptZeroResponse{};
    for (KeptPart& part : keptParts)
        part = KeptPart{};
    keptSums = KeptSums{};
}

void SetLoadResponseItemsPendingOn(bool on)
{
    loadResponseItemsPendingOn = on;
}

void LamCreateResponseItemsOfImages(Handle response, const int* loadTypes,
                                    const double (*images)[LAM_RESPONSE_VALUE_COUNT], int count,
                                    uint64_t maximaZeroTypes)
{
    count = std::min(count, LAM_RESPONSE_ITEM_COUNT);
    if (count <= 0)
        return;
    const ResponseLists& lists = Lists();
    SetCurrentItem(response);
    // Made at once where the load types are written at their place, else
    // one by one with their load types; every one of the first count set.
    Handle made[LAM_RESPONSE_ITEM_COUNT];
    const int loadTypePlace = lists.loadTypePlace;
    if (loadTypePlace >= 0) {
        CreateStoreItems(IT_LAMLRSXX, count, made);
    } else {
        std::array<Handle, LOAD_TYPE_COUNT> items{};
        for (int k = 0; k < count; ++k)
            made[k] = NewPartItem(loadTypes[k], items, loadTypePlace);
    }
    static constexpr double zeros[std::size(LamShearMaximaVars)] = {};
    // Where the load type, the values (the block of ascending lists takes
    // the image, whose values are in the order of AscendingIndex, as it is)
    // and the shear maxima lie at their places, each item is written there.
    const int blockPlace = lists.blockPlace;
    const int maximaPlace = lists.maximaPlace;
    const bool atPlaces = loadTypePlace >= 0 && lists.ascending && maximaPlace >= 0;
    for (int k = 0; k < count; ++k) {
        Handle item = made[k];
        if (item == nullptr)
            continue;
        const int loadType = loadTypes[k];
        const bool maximaZero = (maximaZeroTypes >> loadType & 1) != 0;
        if (atPlaces && ImagedItem(item)) {
            char* const bytes = reinterpret_cast<char*>(item);
            std::memcpy(bytes + loadTypePlace, &loadType, sizeof loadType);
            std::memcpy(bytes + blockPlace, images[k], sizeof images[k]);
            if (maximaZero)
                std::memcpy(bytes + maximaPlace, zeros, sizeof zeros);
            continue;
        }
        if (loadTypePlace >= 0 && ImagedItem(item))
            *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + loadTypePlace) = loadType;
        else if (loadTypePlace >= 0)
            SetItemIntVar(VRL_loadtype, loadType, item);
        if (lists.ascending && ImagedItem(item)) {
            std::memcpy(ResponseLists::Block(item, blockPlace), images[k], sizeof images[k]);
        } else {
            double values[LAM_RESPONSE_VALUE_COUNT];
            for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
                values[i] = images[k][AscendingIndex[i]];
            lists.WriteResponse(item, values, (uint64_t{1} << LAM_RESPONSE_VALUE_COUNT) - 1);
        }
        if (maximaZero)
            lists.shearMaxima.Write(item, zeros);
    }
}

void LamCompletePartResponse(const std::array<Handle, LOAD_TYPE_COUNT>& items, int internalType)
{
    LaminateTerms terms;
    CompletePartResponse(items, internalType, terms, nullptr, nullptr);
}

void LamComputeResponseParts(Handle laminateResult, double theta, ResponseParts& parts)
{
    Handle response = parts.response;
    std::array<Handle, LOAD_TYPE_COUNT>& items = parts.items;
    // Nothing the response runs changes a variable's place or callbacks.
    ListsInScope scope;
    const ResponseLists& layoutLists = Lists();
    ForgetImagesOfOtherLayouts(layoutLists);
    KeptResponses kept(layoutLists);
    const int loadTypePlace = layoutLists.loadTypePlace;
    // The first thermal term takes the layers' differences of all four.
    parts.hygro.responseDifferences = parts.differences;
    // Both parts read the terms of the laminate and its result at theta,
    // which stay current (and unchanged) through the parts' thermal and
    // moisture terms; the constant part reads its own should either differ.
    LaminateTerms variableTerms;
    LaminateTerms constantTerms;
    Handle termsOf[2][2] = {};
    uint64_t internalGenerations[2] = {};
    // Whether each part took its kept responses (TakeKeptPart).
    bool tookKept[2] = {};
    // Whether each part was offered them.
    bool offered[2] = {};
    // Both load parts found at once; a part selected as LamSelectLoadPart
    // selects it (which creates a missing one) while the loading stays.
    Handle loading = CurrentOrNull(IT_LOADING);
    Handle loadParts[2] = {};
    if (loading != nullptr)
        LamFindLoadParts(loading, loadParts);
    // Where the load types are written at their place and the values at
    // theirs, with no other step of the store, the fifteen items are made at
    // once, in the order the steps one by one make them; each is made
    // current for the step that writes it as its making would leave it.
    constexpr int resultingTypes[] = {LLR_RES_ACT, LLR_RES_MECH, LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP};
    constexpr const int (&allTypes)[LAM_RESPONSE_ITEM_COUNT] = LamResponseItemTypes;
    // The last three, the sums that no later step of the run reads, may be
    // left pending where they end the response's children
    // (PendLoadResponseItems) when the sums are written from the kept ones.
    // Where the last response wrote them so and they are held with their
    // images, they are made where the sums are written unless left pending;
    // else with the others.
    constexpr int lateTypes[] = {LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP};
    constexpr size_t earlyCount = std::size(allTypes) - std::size(lateTypes);
    static_assert(std::equal(std::begin(lateTypes), std::end(lateTypes), std::begin(allTypes) + earlyCount));
    auto all = [](const bool (&flags)[3]) { return flags[0] && flags[1] && flags[2]; };
    const bool madeFirst = layoutLists.direct && loadTypePlace >= 0;
    KeptSums& keptSumsHere = keptSums;
    const bool lateMadeFirst = !(loadResponseItemsPendingOn && keptSumsHere.lastTaken && all(keptSumsHere.held) &&
                                 all(keptSumsHere.imaged));
    // The first count of allTypes made at once, the count known to the
    // compiler.
    auto makeFirst = [&]<size_t count>(std::integral_constant<size_t, count>) {
        Handle made[count] = {};
        SetCurrentItem(response);
        CreateStoreItems(IT_LAMLRSXX, static_cast<int>(count), made);
#pragma GCC unroll 15
        for (size_t k = 0; k < count; ++k) {
            Handle item = made[k];
            if (item != nullptr && item->type == IT_LAMLRSXX)
                *reinterpret_cast<int*>(reinterpret_cast<char*>(item) + loadTypePlace) = allTypes[k];
            else if (item != nullptr)
                SetItemIntVar(VRL_loadtype, allTypes[k], item);
            items[allTypes[k]] = item;
        }
    };
    if (madeFirst && lateMadeFirst)
        makeFirst(std::integral_constant<size_t, std::size(allTypes)>{});
    else if (madeFirst)
        makeFirst(std::integral_constant<size_t, earlyCount>{});
    // The last made item of the load types made current, as making them
    // leaves it; none current when none was made.
    auto makeCurrent = [&](std::initializer_list<int> loadTypes) {
        Handle last = nullptr;
        for (int loadType : loadTypes)
            last = items[loadType] != nullptr ? items[loadType] : last;
        SetCurrentItem(last != nullptr ? last : response);
    };
    // The definition of the loading's type, which both parts read.
    const LoadDefinition* definition =
        loading != nullptr ? LoadDefinitionOf(GetItemIntVar(loading, VRD_Type)) : nullptr;
    for (int part : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
        const int base = part == LOAD_PART_VARIABLE ? LLR_VAR_ACT : LLR_CONST_ACT;
        Handle loadPart = loadParts[part == LOAD_PART_VARIABLE ? 0 : 1];
        const bool selected = loadPart != nullptr && CurrentOrNull(IT_LOADING) == loading;
        if (selected)
            SetCurrentItem(loadPart);
        else
            LamSelectLoadPart(part);
        SetCurrentItem(laminateResult);
        if (part == LOAD_PART_VARIABLE) {
            // The thermal and moisture terms without resultants take the
            // response of zero resultants, which the variable part's terms
            // give from the laminate and its result current now, as the
            // terms find them.
            HygroTermsShared& hygro = parts.hygro;
            hygro.zeroResponseOf[0] = CurrentLaminate();
            hygro.zeroResponseOf[1] = CurrentOrNull(IT_LAMRES);
            hygro.zeroResponse = ZeroResponse(variableTerms);
            hygro.zeroResponseKnown = true;
        }

        if (madeFirst) {
            makeCurrent({base + LLR_VAR_TEMP});
        } else {
            SetCurrentItem(response);
            NewPartItem(base + LLR_VAR_TEMP, items, loadTypePlace);
        }
        // What each call writes of its item, which TakeKeptPart reads.
        uint64_t (&zeroImages)[2] = parts.hygro.zeroImageWritten[part];
        zeroImages[0] = 0;
        LamCalcLayerHygroTerms(QC_TEMPERATURE, theta, &parts.differences[part][0], &parts.hygro);
        if (madeFirst) {
            makeCurrent({base + LLR_VAR_MOIST});
        } else {
            SetCurrentItem(response);
            NewPartItem(base + LLR_VAR_MOIST, items, loadTypePlace);
        }
        zeroImages[1] = 0;
        LamCalcLayerHygroTerms(QC_MOISTURE, theta, &parts.differences[part][1], &parts.hygro);

        // Made one by one, each new item follows the last one under the
        // still current response, so that the response need not be made
        // current again.
        if (!madeFirst) {
            SetCurrentItem(response);
            Handle three[3];
            NewPartItems({base + LLR_VAR_INT, base + LLR_VAR_MECH, base + LLR_VAR_ACT}, items, loadTypePlace, three);
        }

        const int p = part == LOAD_PART_VARIABLE ? 0 : 1;
        termsOf[p][0] = CurrentLaminate();
        termsOf[p][1] = CurrentCase != nullptr ? GetCurrentItem(IT_LAMRES) : nullptr;
        const bool shared = p == 1 && std::equal(termsOf[1], termsOf[1] + 2, termsOf[0]);
        LaminateTerms& terms = p == 0 || shared ? variableTerms : constantTerms;
        // A part selected in place, of form A, under a definition found
        // once for both, may take its kept responses, which leave the actual
        // item current as the part's items made one by one and the
        // definition leave it.
        if (madeFirst && selected && definition != nullptr && CurrentOrNull(IT_LOADING) == loading &&
            CurrentOrNull(IT_LOADPART) == loadPart && GetItemIntVar(loadPart, VRD_Choice) == LOADING_A) {
            keptParts[p].taken = false;
            offered[p] = true;
            internalGenerations[p] =
                TakeKeptPart(items, base, loadPart, *definition, terms, kept, keptParts[p], layoutLists, zeroImages);
            tookKept[p] = internalGenerations[p] != 0;
            if (tookKept[p])
                continue;
        }
        if (madeFirst)
            makeCurrent({base + LLR_VAR_INT, base + LLR_VAR_MECH, base + LLR_VAR_ACT});
        internalGenerations[p] = CompletePartResponse(items, base + LLR_VAR_INT, terms, &kept, &keptParts[p]);
    }

    // Each sum is CONST + VAR, the constant part added first because the
    // cancellation cut is relative to the first operand. The sums change no
    // current item.
    // The sums of the internal, moisture and thermal responses read only
    // what the parts' kept internal responses stand for: where both parts
    // have the generations of the kept sums, they are those sums.
    constexpr int partStride = LLR_CONST_ACT - LLR_VAR_ACT;
    const ResponseLists& sumLists = layoutLists;
    const bool sumsMayBeKept = internalGenerations[0] != 0 && internalGenerations[1] != 0;
    if (sumsMayBeKept && !std::equal(internalGenerations, internalGenerations + 2, keptSumsHere.generations)) {
        std::copy(internalGenerations, internalGenerations + 2, keptSumsHere.generations);
        std::fill(std::begin(keptSumsHere.held), std::end(keptSumsHere.held), false);
    }
    // Where both parts took their kept responses, the constant part all of
    // them, and the sums of the internal, moisture and thermal responses
    // are held with their images, those are written as their images and
    // the other two are the kept sums 0 + the constant part's responses
    // plus the variable part's.
    constexpr int sumTypes[2] = {LLR_RES_ACT, LLR_RES_MECH};
    const LamResponse* variableResponses[2] = {};
    const LamResponse* starts[2] = {};
    bool fromKept = madeFirst && tookKept[0] && tookKept[1] && keptParts[1].taken && sumsMayBeKept &&
                    sumLists.ascending && all(keptSumsHere.held) && all(keptSumsHere.imaged) &&
                    ImagedItem(items[LLR_RES_ACT]) && ImagedItem(items[LLR_RES_MECH]);
    if (fromKept) {
        for (int t = 0; t < 2; ++t) {
            const int k = sumTypes[t] - 2 * partStride;
            variableResponses[t] = kept.Of(LLR_VAR_ACT + k, items[LLR_VAR_ACT + k]);
            starts[t] = KeptSumStart(keptParts[1], k);
            fromKept = fromKept && variableResponses[t] != nullptr && starts[t] != nullptr;
        }
    }
    keptSumsHere.lastTaken = fromKept;
    keptSumsHere.partsOffered = madeFirst && offered[0] && offered[1] && sumLists.ascending;
    // The images of the last three sums, which nothing of the run reads, are
    // left pending at the end of the response's children, where making them
    // would have put them. The current item of their type is cleared before
    // anything reads it (LamCalcLayerResponses and LamLoadCalc make the
    // response current).
    static_assert(std::size(lateTypes) <= MAX_PENDING_RESPONSE_ITEMS);
    const double* const lateImages[] = {keptSumsHere.images[0].values, keptSumsHere.images[1].values,
                                        keptSumsHere.images[2].values};
    if (fromKept && !lateMadeFirst &&
        PendLoadResponseItems(response, lateTypes, lateImages, static_cast<int>(std::size(lateTypes)))) {
        makeCurrent({LLR_RES_ACT, LLR_RES_MECH});
        for (int t = 0; t < 2; ++t)
            starts[t]->StoreCombined(*variableResponses[t], 1.0, items[sumTypes[t]], sumLists);
        return;
    }
    if (madeFirst && !lateMadeFirst) {
        SetCurrentItem(response);
        Handle late[std::size(lateTypes)];
        NewPartItems(lateTypes, items, loadTypePlace, late);
    }
    // The last of the sums' items made is current, as making them leaves
    // it: the sums change no current item.
    if (madeFirst)
        makeCurrent({LLR_RES_ACT, LLR_RES_MECH, LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP});
    else
        SetCurrentItem(response);
    if (fromKept && std::all_of(std::begin(lateTypes), std::end(lateTypes),
                                [&](int type) { return ImagedItem(items[type]); })) {
        for (int t = 0; t < 2; ++t)
            starts[t]->StoreCombined(*variableResponses[t], 1.0, items[sumTypes[t]], sumLists);
        StoreImage(items[LLR_RES_INT], keptSumsHere.images[0], sumLists);
        StoreImage(items[LLR_RES_MOIST], keptSumsHere.images[1], sumLists);
        StoreImage(items[LLR_RES_TEMP], keptSumsHere.images[2], sumLists);
        return;
    }
    for (int type : resultingTypes) {
        Handle target = madeFirst ? items[type] : NewPartItem(type, items, loadTypePlace);
        if (target == nullptr)
            continue;
        const int k = type - 2 * partStride;
        const int s = type == LLR_RES_INT ? 0 : type == LLR_RES_MOIST ? 1 : type == LLR_RES_TEMP ? 2 : -1;
        const int terms[2] = {LLR_CONST_ACT + k, LLR_VAR_ACT + k};
        const LamResponse* keptTerms[2] = {kept.Of(terms[0], items[terms[0]]), kept.Of(terms[1], items[terms[1]])};
        const bool mayKeep = sumsMayBeKept && s >= 0 && keptTerms[0] != nullptr && keptTerms[1] != nullptr;
        if (mayKeep && keptSumsHere.held[s]) {
            if (sumLists.blocked && !keptSumsHere.imaged[s]) {
                keptSumsHere.sums[s].ImageTo(keptSumsHere.images[s], sumLists);
                keptSumsHere.imaged[s] = true;
            }
            if (keptSumsHere.imaged[s] && ImagedItem(target))
                StoreImage(target, keptSumsHere.images[s], sumLists);
            else
                keptSumsHere.sums[s].StoreTo(target);
            continue;
        }
        LamResponse sum;
        // A constant part whose responses are the kept ones (its values
        // here) begins the sum with the kept sum 0 + them.
        const LamResponse* start =
            s < 0 && keptTerms[0] != nullptr ? KeptSumStart(keptParts[1], k) : nullptr;
        if (start != nullptr && !mayKeep && items[terms[1]] != nullptr && keptTerms[1] != nullptr &&
            sumLists.ascending && ImagedItem(target)) {
            start->StoreCombined(*keptTerms[1], 1.0, target, sumLists);
            continue;
        }
        int t = 0;
        if (start != nullptr) {
            sum.CopyFor(*start, target);
            t = 1;
        } else {
            sum.ZerosFor(target);
        }
        for (; t < 2; ++t) {
            if (items[terms[t]] == nullptr)
                continue;
            if (keptTerms[t] != nullptr)
                sum.Combine(*keptTerms[t], 1.0);
            else
                sum.Combine(LamResponse(items[terms[t]]), 1.0);
        }
        if (mayKeep) {
            keptSumsHere.sums[s].Keep(sum);
            keptSumsHere.held[s] = true;
            keptSumsHere.imaged[s] = false;
        }
        sum.Store();
    }
}

int LamLoadOnlyKeptStep(int loadingType, const double (&components)[2][6], LoadOnlyKeptStep& step)
{
    // Only what the last response left decides: a load-only response reads
    // the same terms, thickness and compliance and makes its items as that
    // one made them, so that each part goes the same way to its kept
    // internal response (TakeKeptPart where it was offered its kept
    // responses with the matrices they were noted for, else
    // CompletePartResponse) and then decides on its mechanical and actual
    // responses by its components alone.
    const KeptSums& sums = keptSums;
    const LoadDefinition* definition = LoadDefinitionOf(loadingType);
    if (definition == nullptr || !definition->mayBeKept || !definition->zeroesActual ||
        definition->zeroesMechanical || !sums.partsOffered || !(sums.held[0] && sums.held[1] && sums.held[2]))
        return -1;
    bool tookKept[2] = {};
    step.type = definition->type;
    for (int p = 0; p < 2; ++p) {
        const KeptPart& keep = keptParts[p];
        if (keep.generation == 0 || !keep.termImages || !keep.noted || sums.generations[p] != keep.generation ||
            !(keep.matricesSeen ? keep.complianceKnown : keep.matricesServed))
            return -1;
        // The compliance of the response, and whether it is finite.
        const uint64_t compliance = keep.matricesSeen ? keep.compliance : keep.servedCompliance;
        const bool finite = keep.matricesSeen ? keep.complianceFinite : true;
        const bool sameComponents = std::memcmp(keep.components, components[p], sizeof components[p]) == 0;
        const bool sameDefinition = keep.defined && keep.type == definition->type &&
                                    keep.internalGeneration == keep.generation &&
                                    (keep.definedCompliance == compliance ||
                                     (keep.definedZeroProducts && keep.definedFinite && finite));
        // The mechanical item, new, holds the image of the new item that
        // the kept mechanical response was read from.
        if (sameComponents && sameDefinition) {
            if (!keep.definedImages)
                return -1;
            step.parts[p] = LoadOnlyKeptStep::Taken;
        } else if (!sameComponents) {
            step.parts[p] = LoadOnlyKeptStep::Noted;
        } else {
            step.parts[p] = LoadOnlyKeptStep::Defined;
            step.definedCompliance[p] = compliance;
            step.definedFinite[p] = finite;
        }
        // TakeKeptPart takes all but newly defined responses with the
        // matrices noted.
        tookKept[p] = keep.matricesSeen && step.parts[p] != LoadOnlyKeptStep::Defined;
    }
    const bool imaged = sums.imaged[0] && sums.imaged[1] && sums.imaged[2];
    step.sumsTaken = tookKept[0] && tookKept[1] && step.parts[1] == LoadOnlyKeptStep::Taken && imaged;
    // The last three sums left pending where the last response wrote its
    // sums from the kept ones too.
    return loadResponseItemsPendingOn && sums.lastTaken && imaged && step.sumsTaken ? 1 : 0;
}

void LamTakeLoadOnlyKeptStep(const double (&components)[2][6], const LoadOnlyKeptStep& step,
                             const double (*mechanical[2])[LAM_RESPONSE_VALUE_COUNT],
                             const double (*actual[2])[LAM_RESPONSE_VALUE_COUNT])
{
    for (int p = 0; p < 2; ++p) {
        KeptPart& keep = keptParts[p];
        keep.taken = step.parts[p] == LoadOnlyKeptStep::Taken;
        if (step.parts[p] == LoadOnlyKeptStep::Noted) {
            std::memcpy(keep.components, components[p], sizeof components[p]);
            keep.defined = false;
        } else if (step.parts[p] == LoadOnlyKeptStep::Defined) {
            // As the definition keeps them, the values of the responses
            // from their images (what is known of them besides the values
            // changes no result of theirs), the mechanical response as read
            // the same as before (that of a new item).
            keep.mechanical = LamResponse::OfImage(*mechanical[p]);
            keep.actual = LamResponse::OfImage(*actual[p]);
            std::memcpy(keep.components, components[p], sizeof components[p]);
            keep.defined = true;
            keep.type = step.type;
            keep.internalGeneration = keep.generation;
            keep.definedCompliance = step.definedCompliance[p];
            keep.definedFinite = step.definedFinite[p];
            keep.definedZeroProducts = keep.mechanical.ZeroResultants() && keep.actual.ZeroResultants();
            // Images of ascending lists hold the values in their order.
            std::memcpy(keep.mechanicalImage.values, *mechanical[p], sizeof keep.mechanicalImage.values);
            std::memcpy(keep.actualImage.values, *actual[p], sizeof keep.actualImage.values);
            keep.mechanicalRead.ToImage(keep.mechanicalReadImage.values);
            keep.definedImages = true;
            keep.startsHeld = false;
        }
    }
    // The held sums' images made where the sums were not written from them.
    for (int s = 0; s < 3; ++s)
        if (!keptSums.imaged[s]) {
            keptSums.sums[s].ToImage(keptSums.images[s].values);
            keptSums.imaged[s] = true;
        }
    keptSums.lastTaken = step.sumsTaken;
}

namespace {

// The images of the part's kept mechanical and actual responses into the
// part's images, where the response takes them (LoadOnlyKeptStep::Taken):
// kept for ascending lists of the present layout, of the part's internal
// response and of a mechanical item that held mechanicalHeld, bit for bit.
// False (nothing written) otherwise.
bool TakeKeptPartImages(const KeptPart& keep, const PartImages& part, const double* mechanicalHeld)
{
    const ResponseLists& lists = Lists();
    constexpr size_t bytes = sizeof(ResponseImage::values);
    if (!keep.termImages || !keep.definedImages || !lists.ascending || lists.layout != keptImagesLayout ||
        std::memcmp(keep.internalImage.values, part.internal, bytes) != 0 ||
        std::memcmp(keep.mechanicalReadImage.values, mechanicalHeld, bytes) != 0)
        return false;
    std::memcpy(part.mechanical, keep.mechanicalImage.values, bytes);
    std::memcpy(part.actual, keep.actualImage.values, bytes);
    return true;
}

} // namespace

bool LamDefinePartImages(int loadingType, const double* mechanicalHeld, const PartImages* parts, int count,
                         const LoadOnlyKeptStep* step)
{
    const LoadDefinition* definition = LoadDefinitionOf(loadingType);
    if (definition == nullptr || !definition->mayBeKept || !definition->zeroesActual ||
        definition->zeroesMechanical)
        return false;
    // Both parts read the same terms, as the parts of a response read them.
    LaminateTerms terms;
    for (int p = 0; p < count; ++p) {
        const PartImages& part = parts[p];
        // The part's kept responses, as the response of the step takes them.
        if (step != nullptr && p < 2 && step->parts[p] == LoadOnlyKeptStep::Taken &&
            TakeKeptPartImages(keptParts[p], part, mechanicalHeld))
            continue;
        // An internal response of +0 values only is the one of Zero, as a
        // response makes it where the thermal and moisture ones add nothing.
        uint64_t internalBits = 0;
#pragma GCC unroll 27
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
            internalBits |= std::bit_cast<uint64_t>(part.internal[i]);
        const bool zeroInternal = internalBits == 0;
        LamResponse internal;
        if (zeroInternal)
            internal.Zero();
        else
            internal = LamResponse::OfImage(part.internal);
        LamResponse mechanical = LamResponse::OfImage(mechanicalHeld);
        LamResponse actual;
        if (!(definition->define == DefineForcesAndMoments && internal.IsZero() &&
              mechanical.DefineFromComponents(actual, nullptr, part.components, terms))) {
            actual.Zero();
            PartResponses responses{actual, mechanical, internal, terms, part.components};
            definition->define(responses);
        }
        mechanical.ToImage(part.mechanical);
        actual.ToImage(part.actual);
    }
    return true;
}

void LamSumPartImages(const double* constantImage, const double* variableImage, double* sumImage)
{
    // The operations of Zero and Combine of each term with the sign 1, value
    // by value: the sums take each value alone, so that they are made in the
    // images' order without reordering. Terms all zeros or undefined leave
    // the +0 of Zero; the first term added to it is 0 + each of its values,
    // which for a variable term of such values is +0 at each, as Zero left
    // it.
    const Pair one = Splat(1.0);
    auto started = [one](Pair b) { return Splat(0.0) + ZeroIfUndefinedPair(one * ZeroIfUndefinedPair(b)); };
    auto to = [sumImage](int i, Pair result) {
        sumImage[i] = result[0];
        if (i + 1 < LAM_RESPONSE_VALUE_COUNT)
            sumImage[i + 1] = result[1];
    };
    if (ZeroOrUndefinedValues(constantImage)) {
        CombinePairsTo(variableImage, variableImage, [&](Pair b, Pair) { return started(b); }, to);
        return;
    }
    CombinePairsTo(constantImage, variableImage, [&](Pair a, Pair b) {
        return SumWithCutPair(started(a), one * ZeroIfUndefinedPair(b));
    }, to);
}
