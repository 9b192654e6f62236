// The load-response machinery that the load definition (loads.cpp) and the
// making of a response's parts and items (loadparts.cpp) share: the value
// lists and images of load-response items, the response values read into a
// local array (LamResponse), the laminate terms the operations read
// (LaminateTerms), the response operations, the load definitions and what
// is kept of the parts' responses from response to response.
#pragma once

#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace loaddetail {

// The position of each value of LamResponseVarList in the block of its
// places when they ascend with the variables' numbers, as the store lays out
// an item type's variables: the block order for which the copies between a
// response and its item are compiled with fixed offsets.
inline constexpr std::array<int, LAM_RESPONSE_VALUE_COUNT> AscendingBlockIndex()
{
    std::array<int, LAM_RESPONSE_VALUE_COUNT> index{};
    for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i)
        for (int j = 0; j < LAM_RESPONSE_VALUE_COUNT; ++j)
            index[i] += LamResponseVarList[j] < LamResponseVarList[i] ? 1 : 0;
    return index;
}

inline constexpr std::array<int, LAM_RESPONSE_VALUE_COUNT> AscendingIndex = AscendingBlockIndex();

// The groups (x, y, s) of a load-response item's values, which follow
// LamResponseVarList: the positions of their first values.
inline constexpr int Forces = 0;
inline constexpr int Moments = 3;
inline constexpr int MembraneStresses = 6;
inline constexpr int BendingStresses = 9;
inline constexpr int Strains = 12;
inline constexpr int SurfaceStrains = 15;
inline constexpr int Curvatures = 18;
// The values other than the transverse shear ones: the groups above.
inline constexpr uint64_t InPlaneValues = (uint64_t{1} << (Curvatures + 3)) - 1;

// The in-plane components of a load part.
inline constexpr int ForceComponents[3] = {VRD_f1, VRD_f2, VRD_f3};
inline constexpr int MomentComponents[3] = {VRD_m1, VRD_m2, VRD_m3};
inline constexpr int LoadPartComponents[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};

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
inline constinit thread_local const ResponseLists* listsInScope = nullptr;

inline const ResponseLists& Lists()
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

inline double ZeroIfUndefined(double value)
{
    return IsDefined(value) ? value : 0.0;
}

inline Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

inline double DifferenceWithCut(double a, double b)
{
    return SumWithCut(a, 0.0 - ZeroIfUndefined(b));
}

// Two response values at once. Each lane of an operation on pairs gets what
// the scalar expression gives the value alone (the arithmetic is IEEE per
// lane).
using Pair = double __attribute__((vector_size(16)));
using PairBits = int64_t __attribute__((vector_size(16)));

inline Pair PairAt(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Pair Splat(double x)
{
    return Pair{x, x};
}

// ZeroIfUndefined of each lane.
inline Pair ZeroIfUndefinedPair(Pair v)
{
    return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & ~(v == Splat(DBL_MAX)));
}

// SumWithCut of each lane.
inline Pair SumWithCutPair(Pair a, Pair b)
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
inline void CombinePairs(double* values, const double* others, Op op)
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
inline bool ZeroOrUndefinedValues(const double* values)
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
inline bool HoldsImage(Handle item, const ResponseImage& image, const ResponseLists& lists)
{
    return std::memcmp(reinterpret_cast<const char*>(item) + lists.blockPlace, image.values, sizeof image.values) == 0;
}

// Writes the image into the item, of type IT_LAMLRSXX, for blocked lists.
inline void StoreImage(Handle item, const ResponseImage& image, const ResponseLists& lists)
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
inline bool ImagedItem(Handle item)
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
inline double CurrentLaminateThickness()
{
    Handle laminate = CurrentLaminate();
    return laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : 0.0;
}

// A 3 x 3 matrix of the current laminate result item; null when there is
// none or the matrix is undefined.
inline const double* CurrentLamMatrix(int var)
{
    const double* M = ItemMatrixToRead(CurrentOrNull(IT_LAMRES), var);
    return M != nullptr && IsDefined(M[0]) ? M : nullptr;
}

// [[P, Q], [Q^T, R]] of three 3 x 3 matrices.
inline void Assemble6(const double* P, const double* Q, const double* R, double out[36])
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
inline int AssembleLamMatrix6(int varP, int varQ, int varR, double out[36])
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
    double inputs[27] = {};
    int finite = -1;
    bool assembled = false;
    double values[36] = {};
    bool multiplied = false;
    double lastX[6] = {};
    double lastY[6] = {};
    // The elements other than 0 (of either sign) of each row of the
    // assembly, bit j for column j, found with the assembly.
    uint8_t rowElements[6] = {};
    // For the components other than 0 of the last x (bit j for x[j]; -1
    // before any) of a finite matrix: whether no row has more than two
    // elements other than 0 among those columns, and two places of each row
    // that hold them (as MatVec6SortedTwoPerRow takes them).
    int placesColumns = -1;
    bool twoPerRow = false;
    int places[12] = {};
};

// Whether no row has more than two of its elements (rowElements, bit j for
// column j) in the columns; places then gets two places of each row (of a
// 6 x 6 matrix) that hold those.
inline bool FindTwoPerRowPlaces(const uint8_t rowElements[6], unsigned columns, int places[12])
{
    for (int i = 0; i < 6; ++i) {
        const unsigned held = rowElements[i] & columns;
        if (std::popcount(held) > 2)
            return false;
        // The columns of those elements first, then others.
        int count = 0;
        for (int j = 0; j < 6 && count < 2; ++j)
            if ((held >> j & 1) != 0)
                places[2 * i + count++] = 6 * i + j;
        for (int j = 0; j < 6 && count < 2; ++j)
            if ((held >> j & 1) == 0)
                places[2 * i + count++] = 6 * i + j;
    }
    return true;
}

inline constinit thread_local KnownMatrix6 knownStiffness;
inline constinit thread_local KnownMatrix6 knownCompliance;
inline constinit thread_local uint64_t knownMatrixGenerations = 0;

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
            for (int i = 0; i < 6; ++i) {
                kept.rowElements[i] = 0;
                for (int j = 0; j < 6; ++j)
                    kept.rowElements[i] |= !(kept.values[6 * i + j] == 0.0) ? 1u << j : 0u;
            }
            kept.placesColumns = -1;
        }
        // For a finite matrix and x, the products of an element 0 or of a
        // component 0 are zeros of either sign. A laminate whose couplings
        // are zeros (a symmetric lay-up) and whose shear is not coupled to
        // the normal terms (a balanced one) has at most two other products
        // in a row for the usual loads: the sums of those two are the sorted
        // sums of the rows.
        if (AllFinite(x, 6) && FiniteInputs(kept)) {
            unsigned columns = 0;
            for (int j = 0; j < 6; ++j)
                columns |= x[j] != 0.0 ? 1u << j : 0u;
            if (kept.placesColumns != static_cast<int>(columns)) {
                kept.twoPerRow = FindTwoPerRowPlaces(kept.rowElements, columns, kept.places);
                kept.placesColumns = static_cast<int>(columns);
            }
            if (kept.twoPerRow)
                MatVec6SortedTwoPerRow(kept.values, kept.places, x, y);
            else
                MatVec6Sorted(kept.values, x, y);
        } else {
            MatVec6Sorted(kept.values, x, y);
        }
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

inline bool LamResponse::DefineFromComponents(LamResponse& actual, Handle actualItem, const double components[6],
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
inline void SetProduct3(LamResponse& r, int matrixVar, const double x[3], int group)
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

inline void ResultantsFromStrains(LamResponse& r, LaminateTerms& terms)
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

inline void StrainsFromResultants(LamResponse& r, LaminateTerms& terms)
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

inline void StrainsCurvatureSuppressed(LamResponse& r, LaminateTerms&)
{
    double N[3];
    r.Get(Forces, N);
    SetProduct3(r, VRL_CA0, N, Strains);
    const double zero[3] = {0.0, 0.0, 0.0};
    r.Set(Curvatures, zero);
    r.Set(SurfaceStrains, zero);
}

inline void RestraintMoments(LamResponse& r, LaminateTerms&)
{
    double strain[3];
    r.Get(Strains, strain);
    SetProduct3(r, VRL_SB, strain, Moments);
}

inline void NominalStressesFromResultants(LamResponse& r, LaminateTerms& terms)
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

inline void ResultantsFromNominalStresses(LamResponse& r, LaminateTerms& terms)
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
inline void CombineMembraneResultants(const LamResponse& first, const LamResponse& second, LamResponse& target)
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
inline void SubtractMoments(const LamResponse& first, const LamResponse& second, LamResponse& target)
{
    double M[3];
    for (int c = 0; c < 3; ++c)
        M[c] = DifferenceWithCut(first.Raw(Moments + c), second.Raw(Moments + c));
    target.Set(Moments, M);
}

// The six in-plane components of the current load part into two groups;
// undefined ones (or all, without a part, whose getters give 0) as 0. With
// read, the components as read from the current load part.
inline void CopyLoadPartTo(LamResponse& r, int forceGroup, int momentGroup, const double* read = nullptr)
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

inline void CopyLoadPartToStrains(LamResponse& r, LaminateTerms& terms)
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
inline void OnCurrentResponse(void (*operation)(LamResponse&, LaminateTerms&))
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
inline Handle ConversionPart(int var, bool nonZero, double* value)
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
inline void ScaleComponents(Handle part, const int vars[3], double factor)
{
    for (int c = 0; c < 3; ++c) {
        double value = GetItemDoubleVar(vars[c], part);
        if (IsDefined(value))
            SetItemDoubleVar(value * factor, vars[c], part);
    }
}

// m_i += sign dz f_i where both are defined.
inline int ShiftMoments(double sign)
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
inline int ScaleByThickness(double (*forceFactor)(double h), double (*momentFactor)(double h))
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

inline void DefineForcesZeroCurvature(PartResponses& r)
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
inline void CompleteFromMechanicalResultants(PartResponses& r)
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

inline void DefineForcesAndMoments(PartResponses& r)
{
    CopyLoadPartTo(r.mechanical, Forces, Moments, r.components);
    CompleteFromMechanicalResultants(r);
}

inline void DefineNominalStresses(PartResponses& r)
{
    CopyLoadPartTo(r.mechanical, MembraneStresses, BendingStresses, r.components);
    ResultantsFromNominalStresses(r.mechanical, r.terms);
    CompleteFromMechanicalResultants(r);
}

inline void DefineStrains(PartResponses& r)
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

inline constexpr LoadDefinition LoadDefinitions[] = {
    {LOAD_FORCE0, {LoadPartFromNominalStresses, LoadPartMomentsAddOffset, nullptr}, DefineForcesZeroCurvature, false,
     false, false},
    {LOAD_FORCEM, {LoadPartFromNominalStresses, LoadPartMomentsAddOffset, nullptr}, DefineForcesAndMoments, true,
     false, true},
    {LOAD_NORMALIZED, {LoadPartToNominalStresses, nullptr, nullptr}, DefineNominalStresses, true, false, true},
    {LOAD_STRAINS, {LoadPartScaleInvHalfHeight, nullptr, nullptr}, DefineStrains, false, true, false},
};

// The definition of the loading type, or null for a type without one.
inline const LoadDefinition* LoadDefinitionOf(int type)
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

inline thread_local KeptPart keptParts[2];
inline thread_local KeptSums keptSums;
inline constinit thread_local uint64_t keptPartGenerations = 0;
// The layout generation of the lists that the kept images were made for.
inline constinit thread_local uint64_t keptImagesLayout = 0;

// The images of the part's kept thermal, moisture and internal responses,
// and those of its kept mechanical response as read and its kept mechanical
// and actual responses, for blocked lists.
inline void MakeTermImages(KeptPart& keep, const ResponseLists& lists)
{
    keep.temperature.ImageTo(keep.temperatureImage, lists);
    keep.moisture.ImageTo(keep.moistureImage, lists);
    keep.internal.ImageTo(keep.internalImage, lists);
    keep.termImages = true;
    std::fill(std::begin(keep.termImageStamps), std::end(keep.termImageStamps), 0);
}

inline void MakeDefinedImages(KeptPart& keep, const ResponseLists& lists)
{
    keep.mechanicalRead.ImageTo(keep.mechanicalReadImage, lists);
    keep.mechanical.ImageTo(keep.mechanicalImage, lists);
    keep.actual.ImageTo(keep.actualImage, lists);
    keep.definedImages = true;
}

// Forgets the kept images when the lists are not those they were made for:
// another layout may put the values at other places.
inline void ForgetImagesOfOtherLayouts(const ResponseLists& lists)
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
inline LamResponse SumOf(Handle target, Handle first, Handle second)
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
                        LaminateTerms& terms, KeptResponses* kept = nullptr, KeptPart* keptPart = nullptr);

// ComputeResultantsWithStresses of zero resultants, as kept until the next
// call.
const ComputedLamResponse& ZeroResponse(LaminateTerms& terms);

} // namespace loaddetail
