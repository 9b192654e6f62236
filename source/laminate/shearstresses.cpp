// The transverse shear stresses of a laminate load response: through the
// thickness of every layer by the layered equilibrium pass (mode 1 of the
// through-thickness passes), and in the core of a sandwich by beam theory.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"
#include "laminate/results_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

// The load types whose shear stresses the pass computes, in this order.
constexpr int ShearLoadTypes[] = {LLR_VAR_MECH, LLR_VAR_ACT, LLR_CONST_MECH, LLR_CONST_ACT, LLR_RES_MECH, LLR_RES_ACT};

// The laminate-wide maxima of one load type and their depths.
struct ShearMaxima {
    double tauXz = 0.0, zXz = DBL_MAX;
    double tauYz = 0.0, zYz = DBL_MAX;
    double resultant = 0.0, zResultant = DBL_MAX;
};

// One stress component of a layer: its variables at the top, middle and
// bottom point and its 11-station table.
struct LayerComponentVars {
    int point[3];
    int table;
};

constexpr LayerComponentVars TauXzVars = {{VRY_sig_zxt, VRY_sig_zxm, VRY_sig_zxb}, VRY_sig_zx};
constexpr LayerComponentVars TauYzVars = {{VRY_sig_yzt, VRY_sig_yzm, VRY_sig_yzb}, VRY_sig_yz};
constexpr LayerComponentVars Tau13Vars = {{VRY_sig_5t, VRY_sig_5m, VRY_sig_5b}, VRY_sig_31};
constexpr LayerComponentVars Tau23Vars = {{VRY_sig_4t, VRY_sig_4m, VRY_sig_4b}, VRY_sig_23};

// The core values of a laminate load-response item at the top, middle and
// bottom of the core.
constexpr int CoreShearXzVars[3] = {VRL_cs_zx_t, VRL_cs_zx_m, VRL_cs_zx_b};
constexpr int CoreShearYzVars[3] = {VRL_cs_yz_t, VRL_cs_yz_m, VRL_cs_yz_b};

constexpr int MaximaVars[6] = {VRL_sig_zx_max,   VRL_sig_yz_max,   VRL_sig_prns_max,
                               VRL_sig_z_zx_max, VRL_sig_z_yz_max, VRL_sig_z_prns_max};

// The twelve point values of a layer item in the order of their variables:
// tau_23, tau_13, tau_xz and tau_yz, each at the top, middle and bottom.
constexpr int LayerPointVars[12] = {Tau23Vars.point[0], Tau23Vars.point[1], Tau23Vars.point[2], Tau13Vars.point[0],
                                    Tau13Vars.point[1], Tau13Vars.point[2], TauXzVars.point[0], TauXzVars.point[1],
                                    TauXzVars.point[2], TauYzVars.point[0], TauYzVars.point[1], TauYzVars.point[2]};

// The core values of a laminate load-response item, top to bottom, each
// tau_xz before tau_yz.
constexpr int CoreShearVars[6] = {CoreShearXzVars[0], CoreShearYzVars[0], CoreShearXzVars[1],
                                  CoreShearYzVars[1], CoreShearXzVars[2], CoreShearYzVars[2]};

// N double variables of one item type that the accessors read and write at
// their places, which follow each other in the type's layout (in any order):
// zeros go to them as one block of bytes. Else the block is unusable.
template <int N>
class ZeroBlock {
public:
    explicit ZeroBlock(const int (&vars)[N])
    {
        owner_ = vars[0] >= 0 && vars[0] < BUILTIN_VAR_COUNT ? GetVarDef(vars[0])->ownerType : -1;
        int places[N];
        for (int i = 0; i < N; ++i)
            if ((places[i] = DirectPlace(owner_, vars[i], SK_DOUBLE)) < 0)
                return;
        std::sort(places, places + N);
        for (int i = 1; i < N; ++i)
            if (places[i] != places[0] + i * static_cast<int>(sizeof(double)))
                return;
        first_ = places[0];
    }

    // Writes +0 to every variable of an item of the type; false (nothing
    // written) for another item or an unusable block.
    bool Clear(Handle item) const
    {
        if (first_ < 0 || item == nullptr || item->type != owner_)
            return false;
        // Copied from zeros rather than set with memset, which the compiler
        // turns into a string store for a block at a place it does not know.
        std::memcpy(reinterpret_cast<char*>(item) + first_, Zeros, sizeof(Zeros));
        return true;
    }

    // The place of the block in items of the type, or -1 (for another type
    // or an unusable block).
    int PlaceIn(int type) const { return type == owner_ ? first_ : -1; }

    // Writes +0 to the variables of an item of the block's type at the
    // block's place (PlaceIn).
    static void ClearAt(Handle item, int place)
    {
        // A pair of values a store: a copy of the block of zeros may become
        // a string move, which costs an instruction a word.
        static_assert(N % 2 == 0, "whole pairs");
        using Pair = double __attribute__((vector_size(2 * sizeof(double))));
        const Pair zero = {0.0, 0.0};
        char* at = reinterpret_cast<char*>(item) + place;
#pragma GCC unroll 6
        for (int i = 0; i < N / 2; ++i)
            std::memcpy(at + i * sizeof(Pair), &zero, sizeof(Pair));
    }

private:
    static constexpr double Zeros[N] = {};

    int owner_ = -1;
    int first_ = -1;
};

// The lists of the pass's result variables for the store's layout, their
// blocks of zeros, and the variables by which the pass finds its items.
struct ShearVarLists {
    DoubleVarList<12> layerPoints{LayerPointVars};
    DoubleVarList<6> core{CoreShearVars};
    DoubleVarList<6> maxima{MaximaVars};
    ZeroBlock<12> layerPointZeros{LayerPointVars};
    ZeroBlock<6> coreZeros{CoreShearVars};
    ZeroBlock<6> maximaZeros{MaximaVars};
    LayerResponseKeys keys;
    VarAtPlace<double> layerResultTheta{VRY_theta};
    int layerResultThetaPlace = DirectPlace(IT_LAYRES, VRY_theta, SK_DOUBLE);
    // The places of the keys in layer load-response items, where the
    // accessors read them there (else -1).
    int loadTypePlace = DirectPlace(IT_LAYRESXX, VRY_loadtype, SK_INT);
    int loadingPlace = DirectPlace(IT_LAYRESXX, VRY_hLoading, SK_HANDLE);
    // The loading of a response and its load parts' shear forces.
    VarAtPlace<Handle> responseLoading{VRL_hLoading};
    VarAtPlace<int> loadingType{VRD_Type};
    VarAtPlace<double> q1{VRD_q1};
    VarAtPlace<double> q2{VRD_q2};
    int loadPartPlace = DirectPlace(IT_LOADPART, VRD_Part, SK_INT);
    // The key of the response's items.
    VarAtPlace<int> partLoadType{VRL_loadtype};
    int partLoadTypePlace = DirectPlace(IT_LAMLRSXX, VRL_loadtype, SK_INT);
    // The layers' plies and angles and the plies' kinds at their places
    // where the accessors read them there (else -1); the key and the first
    // stiffness value of the ply results, and the ply angle.
    int layerPlyPlace = DirectPlace(IT_LAYER, VRY_LhPly, SK_HANDLE);
    int layerThetaPlace = DirectPlace(IT_LAYER, VRY_Ltheta, SK_DOUBLE);
    int plyKindPlace = DirectPlace(IT_PLY, VRP_Physical, SK_INT);
    VarAtPlace<double> plyResultTheta{VRP_theta};
    VarAtPlace<double> qBar11{VRP_Q_bar_11};
    VarAtPlace<double> plyAngle{VRG_PlyAngle};
    // The place of the ply angle in options items, where the accessors read
    // and write it there (else -1).
    int plyAnglePlace = DirectPlace(IT_GENERAL, VRG_PlyAngle, SK_DOUBLE);
};

constexpr int SHEAR_LOAD_TYPE_COUNT = static_cast<int>(std::size(ShearLoadTypes));

// A layer's result at phi and, for each of ShearLoadTypes, the result's
// first layer item of the pass's loading and that load type (null where
// there is none yet); with pending, records among them, and a missing one is
// left pending as well.
struct LayerPassItems {
    Handle result = nullptr;
    bool pending = false;
    Handle responses[SHEAR_LOAD_TYPE_COUNT] = {};
};

// The shear forces of the pass's loading: its factor and, for its variable
// and constant load part (LOAD_PART_VARIABLE, LOAD_PART_CONSTANT), whether it
// has the part and the part's VRD_q1 and VRD_q2 (undefined as 0).
struct LoadingForces {
    bool hasLoading = false;
    double factor = 1.0;
    bool hasPart[2] = {};
    double q1[2] = {};
    double q2[2] = {};
};

// What every load type of a stresses pass shares: the current loading and
// its laminate response at phi (null when either is missing), whether the
// laminate stores only the failure items, the response's first item of each
// of ShearLoadTypes, the index of the last load type whose item was looked
// up (-1 before), the loading's shear forces and, with a response, the items
// of each layer (in stack order), and whether each layer with a result had
// its items of every load type whose layer items the pass writes.
struct PassLoading {
    Handle loading = nullptr;
    Handle response = nullptr;
    bool failureItemsOnly = false;
    Handle parts[SHEAR_LOAD_TYPE_COUNT] = {};
    int lastLookedUp = -1;
    LoadingForces forces;
    LayerPassItems* layers = nullptr;
    bool layerItemsComplete = false;
    // Every item of layers, in any order.
    const std::vector<Handle>* layerItems = nullptr;
    // True when the look-up cleared the twelve point values of every layer
    // item it found of a load type that has its item in parts, and left the
    // list empty: what a pass without shear forces writes into them.
    bool layerItemsCleared = false;
};

Handle CurrentOf(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// A defined value, or 0.
double DefinedOrZero(double value)
{
    return IsDefined(value) ? value : 0.0;
}

// The value of type T at a place of the item.
template <typename T>
T ValueAtPlace(Handle item, int place)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(item) + place);
}

// The position of point i of n: 1 top, 2 middle, 3 bottom, else 0.
int PointPosition(int i, int n)
{
    if (i == 0)
        return 1;
    if (i == (n - 1) / 2)
        return 2;
    return i == n - 1 ? 3 : 0;
}

// Places the record's points from index first with the shape matrix of each.
// The next free index.
int LayerSetupShearPoints(ShearPassContext& context, const LayerShearRecord& record, ShearStressPoint* points,
                          int first)
{
    int n = record.pointCount;
    double step = std::fabs(record.zTop - record.zBottom) / (n - 1);
    for (int i = 0; i < n; ++i) {
        ShearStressPoint& point = points[first + i];
        point.position = PointPosition(i, n);
        point.z = record.zTop + i * step;
        CalcShearStressShape(context, context.T, record.A, record.B, context.b, context.d, record.Qbar, point.z,
                             record.zBottom);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                point.shape[r][c] = context.T->row[r][c];
    }
    return first + n;
}

// The slot in ShearLoadTypes of each load type, -1 for the others.
constexpr auto ShearSlots = [] {
    std::array<int8_t, LLR_RES_TEMP_RES + 1> slots{};
    slots.fill(-1);
    for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t)
        slots[ShearLoadTypes[t]] = static_cast<int8_t>(t);
    return slots;
}();

// The slot of the load type in ShearLoadTypes, or -1.
int ShearSlotOf(int loadType)
{
    return loadType >= 0 && loadType < static_cast<int>(ShearSlots.size()) ? ShearSlots[loadType] : -1;
}

// The number of load types of ShearLoadTypes whose layer items the pass
// writes: the failure load types alone for a laminate that stores only the
// failure items (index 1), else every one.
const auto LayerShearTypeCounts = [] {
    std::array<int, 2> counts{SHEAR_LOAD_TYPE_COUNT, 0};
    for (int loadType : ShearLoadTypes)
        counts[1] += IsFailureLoadType(loadType) ? 1 : 0;
    return counts;
}();

// The slot in ShearLoadTypes of each load type whose layer items the pass
// writes (LayerShearTypeCounts), -1 for the others: index 1 for a laminate
// that stores only the failure items.
const auto LayerShearSlots = [] {
    std::array<std::array<int8_t, LLR_RES_TEMP_RES + 1>, 2> slots{};
    for (int failureItemsOnly = 0; failureItemsOnly < 2; ++failureItemsOnly) {
        slots[failureItemsOnly].fill(-1);
        for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t)
            if (failureItemsOnly == 0 || IsFailureLoadType(ShearLoadTypes[t]))
                slots[failureItemsOnly][ShearLoadTypes[t]] = static_cast<int8_t>(t);
    }
    return slots;
}();

// The slots of LayerShearSlots (a bit a slot).
const auto LayerShearSlotBits = [] {
    std::array<unsigned, 2> bits{};
    for (int failureItemsOnly = 0; failureItemsOnly < 2; ++failureItemsOnly)
        for (int8_t slot : LayerShearSlots[failureItemsOnly])
            bits[failureItemsOnly] |= slot >= 0 ? 1u << slot : 0u;
    return bits;
}();

// The load types of LayerShearSlots (a bit a load type).
const auto LayerShearLoadTypeBits = [] {
    std::array<uint64_t, 2> bits{};
    for (int failureItemsOnly = 0; failureItemsOnly < 2; ++failureItemsOnly)
        for (int loadType = 0; loadType < static_cast<int>(LayerShearSlots[failureItemsOnly].size()); ++loadType)
            bits[failureItemsOnly] |= LayerShearSlots[failureItemsOnly][loadType] >= 0 ? uint64_t{1} << loadType : 0;
    return bits;
}();

// The slot of the load type in the table, or -1 (also for a load type out
// of its range).
inline int SlotIn(const std::array<int8_t, LLR_RES_TEMP_RES + 1>& slots, int loadType)
{
    return static_cast<unsigned>(loadType) < slots.size() ? slots[loadType] : -1;
}

// For each load type that has a slot in the table (LayerShearSlots), the
// first layer load-response item of the loading among the layer result's
// children, with pending its pending records among them (as
// ForEachChildOrRecordIf visits them), else pending children created first;
// null where there is none, and for the other load types. One walk, which
// ends once every such load type (typeCount of them) has its item and takes
// each child's slot from its load type; records of other load types, by the
// load type their entries hold, are passed over. Each item found is
// handed to take (item, slot) as well. True when every such load type has
// its item.
template <bool KeysAtPlaces, typename Take>
bool FindLayerShearItemsOf(const ShearVarLists& lists, Handle result, Handle loading, bool pending,
                           const std::array<int8_t, LLR_RES_TEMP_RES + 1>& slots, int typeCount,
                           Handle (&found)[SHEAR_LOAD_TYPE_COUNT], Take take)
{
    // The keys of a layer load-response item.
    auto loadTypeOf = [&lists](Handle child) __attribute__((always_inline)) {
        if constexpr (KeysAtPlaces)
            return *reinterpret_cast<const int*>(reinterpret_cast<const char*>(child) + lists.loadTypePlace);
        else
            return lists.keys.loadType.Of(child);
    };
    auto loadingOf = [&lists](Handle child) __attribute__((always_inline)) {
        if constexpr (KeysAtPlaces)
            return *reinterpret_cast<const Handle*>(reinterpret_cast<const char*>(child) + lists.loadingPlace);
        else
            return lists.keys.loading.Of(child);
    };
    int missing = typeCount;
    // True once every load type has its item.
    auto visit = [&](Handle child) __attribute__((always_inline)) {
        if (child->type != IT_LAYRESXX)
            return false;
        const int t = SlotIn(slots, loadTypeOf(child));
        if (t < 0 || found[t] != nullptr || loadingOf(child) != loading)
            return false;
        found[t] = child;
        take(child, t);
        return --missing == 0;
    };
    if (result == nullptr || missing == 0)
        return missing == 0;
    if (!pending) {
        for (Handle child = FirstChild(result); child != nullptr; child = child->next)
            if (visit(child))
                return true;
        return false;
    }
    // ForEachChildOrRecord: the created children before the pending block,
    // the block's records, then the created children after it.
    Handle child = FirstCreatedChild(result);
    if ((result->flags & ITEM_CHILDREN_PENDING) != 0) {
        const Handle before = child != nullptr ? PendingBlockBefore(result) : nullptr;
        for (; child != before; child = child->next)
            if (visit(child))
                return true;
        for (const PendingLayerEntry& entry : PendingLayerRecords(result))
            if (entry.record != nullptr && SlotIn(slots, entry.loadType) >= 0 && visit(entry.record))
                return true;
    }
    for (; child != nullptr; child = child->next)
        if (visit(child))
            return true;
    return false;
}

template <typename Take>
bool FindLayerShearItems(const ShearVarLists& lists, Handle result, Handle loading, bool pending,
                         const std::array<int8_t, LLR_RES_TEMP_RES + 1>& slots, int typeCount,
                         Handle (&found)[SHEAR_LOAD_TYPE_COUNT], Take take)
{
    if (lists.loadTypePlace >= 0 && lists.loadingPlace >= 0)
        return FindLayerShearItemsOf<true>(lists, result, loading, pending, slots, typeCount, found, take);
    return FindLayerShearItemsOf<false>(lists, result, loading, pending, slots, typeCount, found, take);
}

// The response's first item of each of ShearLoadTypes among the children
// from first on into parts, which hold none yet (null where there is none).
// The slots of the items found (a bit a slot).
unsigned FindResponseParts(const ShearVarLists& lists, Handle first, Handle (&parts)[SHEAR_LOAD_TYPE_COUNT])
{
    constexpr unsigned EverySlot = (1u << SHEAR_LOAD_TYPE_COUNT) - 1;
    // The walk, with the load type read at its place where it has one.
    auto walk = [&](auto loadTypeOf) __attribute__((always_inline)) {
        unsigned found = 0;
        for (Handle child = first; child != nullptr; child = child->next) {
            if (child->type != IT_LAMLRSXX)
                continue;
            const int t = ShearSlotOf(loadTypeOf(child));
            if (t < 0 || (found >> t & 1u) != 0)
                continue;
            parts[t] = child;
            if ((found |= 1u << t) == EverySlot)
                return found;
        }
        return found;
    };
    if (const int place = lists.partLoadTypePlace; place >= 0)
        return walk([place](Handle child) {
            return *reinterpret_cast<const int*>(reinterpret_cast<const char*>(child) + place);
        });
    return walk([&lists](Handle child) { return lists.partLoadType.Of(child); });
}

// The loading's load part of the kind (FindChildItemByIntVar).
Handle FindLoadPart(const ShearVarLists& lists, Handle loading, int which)
{
    if (lists.loadPartPlace < 0)
        return FindChildItemByIntVar(loading, VRD_Part, IT_LOADPART, which);
    for (Handle child = FirstChild(loading); child != nullptr; child = child->next)
        if (child->type == IT_LOADPART &&
            *reinterpret_cast<const int*>(reinterpret_cast<const char*>(child) + lists.loadPartPlace) == which)
            return child;
    return nullptr;
}

// The loading that the response names, its factor (VRL_h of the current
// laminate for a normalized loading) and its load parts' shear forces.
void ReadLoadingForces(const ShearVarLists& lists, LoadingForces& forces, Handle response)
{
    Handle loading = lists.responseLoading.Of(response);
    forces.hasLoading = loading != nullptr;
    if (loading == nullptr)
        return;
    if (lists.loadingType.Of(loading) == LOAD_NORMALIZED)
        forces.factor = GetItemDoubleVar(VRL_h, CurrentLaminate());
    for (int which : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
        Handle loadPart = FindLoadPart(lists, loading, which);
        forces.hasPart[which] = loadPart != nullptr;
        if (loadPart == nullptr)
            continue;
        forces.q1[which] = DefinedOrZero(lists.q1.Of(loadPart));
        forces.q2[which] = DefinedOrZero(lists.q2.Of(loadPart));
    }
}

// True when a load part of the loading has a shear force other than 0: else
// no load type has shear forces (LamGetTransverseShearForces).
bool AnyShearForces(const LoadingForces& forces)
{
    auto partForces = [&forces](int which) {
        return forces.hasPart[which] && (forces.q1[which] != 0.0 || forces.q2[which] != 0.0);
    };
    return forces.hasLoading && (partForces(LOAD_PART_VARIABLE) || partForces(LOAD_PART_CONSTANT));
}

// The pass's loading, its response at phi and, with a response, the shear
// forces of the loading that the response names (ReadLoadingForces); looks
// up and changes nothing else.
PassLoading FindPassResponse(const ShearPassContext& context, const ShearVarLists& lists)
{
    PassLoading found;
    found.loading = CurrentOf(IT_LOADING);
    found.response = found.loading != nullptr ? LamFindLoadResponse(found.loading, context.phi) : nullptr;
    found.failureItemsOnly = LamStoresFailureItemsOnly(CurrentLaminate());
    if (found.response != nullptr)
        ReadLoadingForces(lists, found.forces, found.response);
    return found;
}

// Of the records of a pending block's list (each entry has its record, an
// item of IT_LAYRESXX that holds the load type of its entry), the first of
// the loading of each load type of the slots that found has none of, into
// found and handed to take (item, slot), until typeCount of them are found:
// as FindLayerShearItems walks them. The number of load types still without
// an item.
template <typename Take>
[[gnu::always_inline]] inline int FindRecordsOf(const LayerRecordList& list, Handle loading, ptrdiff_t loadingPlace,
                                                const std::array<int8_t, LLR_RES_TEMP_RES + 1>& slots, int typeCount,
                                                Handle (&found)[SHEAR_LOAD_TYPE_COUNT], Take take)
{
    int missing = typeCount;
    for (const PendingLayerEntry* entry = list.first; entry != list.last && missing > 0; ++entry) {
        const Handle record = entry->record;
        const int t = SlotIn(slots, entry->loadType);
        if (t < 0 || found[t] != nullptr ||
            *reinterpret_cast<const Handle*>(reinterpret_cast<const char*>(record) + loadingPlace) != loading)
            continue;
        found[t] = record;
        take(record, t);
        --missing;
    }
    return missing;
}

// The layer items of a pass whose look-up clears (FindPassItems), as its walk
// of the layers finds them: for each record the layer's result at phi (into
// items[k].result) and, as FindLayerShearItems finds them, its items of the
// load types of slots (items[k].responses), each item found of a load type
// in clearedSlots (a bit a slot; EveryCleared when it holds every slot of
// the table) cleared at the place. A layer result whose children are all
// pending is walked in one run of its block's records, each of which holds
// the load type of its entry (so that the entry gives the slot). Keys at the
// places of the lists. True when every layer with a result has its items of
// every such load type.
//
// A block whose records of the loading of those load types are those the
// layer pass just left (LastLayerPassRecords), one of each, is not walked:
// the combined ones hold +0 at the cleared places (the layer pass writes
// them so), the two mechanical ones are cleared here. Their items stay
// unfound unless a layer misses an item, when those blocks are walked too.
template <bool EveryCleared>
[[gnu::noinline]] bool FindAndClearLayerItems(const ShearPassContext& context, const LayerShearRecord* records,
                                              LayerPassItems* layers, Handle loading, const ShearVarLists& lists,
                                              const std::array<int8_t, LLR_RES_TEMP_RES + 1>& slots, int typeCount,
                                              unsigned clearedSlots, int place, bool laminatePends, bool lastMayPend)
{
    const VarAtPlace<double>& theta = lists.layerResultTheta;
    const double phi = context.phi;
    const int layerCount = context.layerCount;
    const ptrdiff_t loadingPlace = lists.loadingPlace;
    auto take = [clearedSlots, place](Handle item, int t) __attribute__((always_inline)) {
        if ((clearedSlots >> t & 1u) != 0)
            ZeroBlock<12>::ClearAt(item, place);
    };
    auto clear = [place](Handle item, int) __attribute__((always_inline)) { ZeroBlock<12>::ClearAt(item, place); };
    // The angle of layer results at its place there, where the accessor
    // reads it there (else -1).
    const int thetaPlace = lists.layerResultThetaPlace;
    const uint64_t slotTypes = LayerShearLoadTypeBits[&slots == &LayerShearSlots[1] ? 1 : 0];
    // Whether a layer's block was not walked.
    bool anyUnwalked = false;
    bool complete = true;
    for (int k = 0; k < layerCount; ++k) {
        LayerPassItems& items = layers[k];
        // The layer's result at phi (LayerResultAt).
        Handle result = nullptr;
        for (Handle child = records[k].layer != nullptr ? FirstChild(records[k].layer) : nullptr; child != nullptr;
             child = child->next) {
            if (child->type != IT_LAYRES)
                continue;
            const double angle = thetaPlace >= 0 ? DoubleAt(child, thetaPlace) : theta.Of(child);
            if (angle == phi) {
                result = child;
                break;
            }
        }
        items.result = result;
        // The last layer's items are created where they become current; a
        // layer's ply is no core (LayerPlyMayPend) by the kind its record
        // holds.
        items.pending = laminatePends && (lastMayPend || k + 1 < layerCount) && !IsCorePlyKind(records[k].kind);
        if (result == nullptr)
            continue;
        Handle(&found)[SHEAR_LOAD_TYPE_COUNT] = items.responses;
        if (!items.pending || (result->flags & ITEM_CHILDREN_PENDING) == 0 || FirstCreatedChild(result) != nullptr) {
            complete = FindLayerShearItemsOf<true>(lists, result, loading, items.pending, slots, typeCount, found,
                                                   take) &&
                       complete;
            continue;
        }
        if (LayerPassRecords passRecords;
            LastLayerPassRecords(result, loading, passRecords) && (slotTypes & ~passRecords.types) == 0) {
            constexpr int MechanicalTypes[2] = {LLR_VAR_MECH, LLR_CONST_MECH};
            for (int m = 0; m < 2; ++m) {
                const int t = SlotIn(slots, MechanicalTypes[m]);
                if (t >= 0 && passRecords.mechanical[m] != nullptr) {
                    if constexpr (EveryCleared)
                        clear(passRecords.mechanical[m], t);
                    else
                        take(passRecords.mechanical[m], t);
                }
            }
            anyUnwalked = true;
            continue;
        }
        const LayerRecordList list = PendingLayerRecords(result);
        int missing;
        if constexpr (EveryCleared)
            missing = FindRecordsOf(list, loading, loadingPlace, slots, typeCount, found, clear);
        else
            missing = FindRecordsOf(list, loading, loadingPlace, slots, typeCount, found, take);
        complete = complete && missing == 0;
    }
    // A layer misses an item: the items of every layer are found, the walk
    // clearing again what is cleared already. The blocks not walked are
    // found as the walk above found them (nothing changed them since).
    if (!complete && anyUnwalked)
        for (int k = 0; k < layerCount; ++k) {
            Handle result = layers[k].result;
            LayerPassRecords passRecords;
            if (result == nullptr || !layers[k].pending || (result->flags & ITEM_CHILDREN_PENDING) == 0 ||
                FirstCreatedChild(result) != nullptr || !LastLayerPassRecords(result, loading, passRecords) ||
                (slotTypes & ~passRecords.types) != 0)
                continue;
            const LayerRecordList list = PendingLayerRecords(result);
            if constexpr (EveryCleared)
                FindRecordsOf(list, loading, loadingPlace, slots, typeCount, layers[k].responses, clear);
            else
                FindRecordsOf(list, loading, loadingPlace, slots, typeCount, layers[k].responses, take);
        }
    return complete;
}

// With a response, the pass's layer items, in layers and, all of them, in
// list (buffers kept from pass to pass), and then the response's items,
// looked up in one walk of its children, the response made current as
// looking up one of them makes it.
//
// With clear (a pass without shear forces) and where the response's items
// can be read before the layers without creating any, its items are found
// first and each layer item found of a load type that has its item is
// cleared as the pass clears it (layerItemsCleared), the list left empty:
// the walk of the layers changes no child of the response, and a pass that
// finds a layer item missing (ClearPassWithoutShearForces) clears every one
// of those again.
void FindPassItems(const ShearPassContext& context, const LayerShearRecord* records, PassLoading& pass,
                   std::vector<LayerPassItems>& layers, std::vector<Handle>& list, const ShearVarLists& lists,
                   bool clear)
{
    if (pass.response == nullptr)
        return;
    layers.assign(context.layerCount, LayerPassItems{});
    list.clear();
    pass.layers = layers.data();
    pass.layerItems = &list;
    pass.layerItemsComplete = true;
    const int place = lists.layerPointZeros.PlaceIn(IT_LAYRESXX);
    // Load-response items left pending are of none of the pass's load types.
    pass.layerItemsCleared = clear && place >= 0 &&
                             ((pass.response->flags & ITEM_CHILDREN_PENDING) == 0 ||
                              OnlyLoadResponseItemsPending(pass.response));
    const unsigned partSlots =
        pass.layerItemsCleared ? FindResponseParts(lists, LoadResponseItemsFrom(pass.response), pass.parts) : 0u;
    const bool cleared = pass.layerItemsCleared;
    const Handle(&parts)[SHEAR_LOAD_TYPE_COUNT] = pass.parts;
    auto take = [&list, &parts, cleared, place](Handle item, int t) __attribute__((always_inline)) {
        if (!cleared)
            list.push_back(item);
        else if (parts[t] != nullptr)
            ZeroBlock<12>::ClearAt(item, place);
    };
    const VarAtPlace<double>& theta = lists.layerResultTheta;
    const bool laminatePends = LaminateResponsesMayPend(CurrentLaminate());
    const bool lastMayPend = LastLayerResponsesMayPend();
    const auto& slots = LayerShearSlots[pass.failureItemsOnly ? 1 : 0];
    const int typeCount = LayerShearTypeCounts[pass.failureItemsOnly ? 1 : 0];
    const bool clearedAtPlaces = cleared && lists.loadTypePlace >= 0 && lists.loadingPlace >= 0;
    if (clearedAtPlaces) {
        const unsigned clearedSlots = partSlots;
        // Every load type of the slots has its laminate item.
        const bool everyCleared = (LayerShearSlotBits[pass.failureItemsOnly ? 1 : 0] & ~clearedSlots) == 0;
        pass.layerItemsComplete =
            everyCleared ? FindAndClearLayerItems<true>(context, records, pass.layers, pass.loading, lists, slots,
                                                        typeCount, clearedSlots, place, laminatePends, lastMayPend)
                         : FindAndClearLayerItems<false>(context, records, pass.layers, pass.loading, lists, slots,
                                                         typeCount, clearedSlots, place, laminatePends, lastMayPend);
    } else {
        for (int k = 0; k < context.layerCount; ++k) {
            LayerPassItems& items = pass.layers[k];
            // The layer's result at phi (LayerResultAt).
            for (Handle child = records[k].layer != nullptr ? FirstChild(records[k].layer) : nullptr;
                 child != nullptr && items.result == nullptr;
                 child = child->next)
                if (child->type == IT_LAYRES && theta.Of(child) == context.phi)
                    items.result = child;
            // The last layer's items are created where they become current; a
            // layer's ply is no core (LayerPlyMayPend) by the kind its record
            // holds.
            items.pending =
                laminatePends && (lastMayPend || k + 1 < context.layerCount) && !IsCorePlyKind(records[k].kind);
            const bool complete = FindLayerShearItems(lists, items.result, pass.loading, items.pending, slots,
                                                      typeCount, items.responses, take);
            pass.layerItemsComplete = pass.layerItemsComplete && (complete || items.result == nullptr);
        }
    }
    Handle parent = EnterParent(pass.response, IT_LAMLRSP);
    // The items found before the layers are those of the response.
    if (pass.layerItemsCleared && parent == pass.response)
        return;
    std::fill(std::begin(pass.parts), std::end(pass.parts), nullptr);
    FindResponseParts(lists, LoadResponseItemsFrom(parent), pass.parts);
}

// The laminate's response item of load type ShearLoadTypes[t] in the pass's
// response, with each record's layer item of the load type (none for a load
// type that a laminate storing only the failure items does not get); null
// when the response or the item is missing. A missing layer item is created
// with LayerGetLoadResponse, its layer made current before. The current
// items that LayerGetLoadResponse leaves for the last layer are set by
// SetLastLayerItemsCurrent.
Handle LamFindShearResultItems(ShearPassContext& context, LayerShearRecord* records, PassLoading& pass, int t)
{
    const int loadType = ShearLoadTypes[t];
    if (pass.response == nullptr)
        return nullptr;
    Handle part = pass.parts[t];
    if (part == nullptr)
        return nullptr;
    pass.lastLookedUp = t;
    context.loadType = loadType;
    const bool layerItems = IsFailureLoadType(loadType) || !pass.failureItemsOnly;
    for (int k = 0; k < context.layerCount; ++k) {
        LayerPassItems& items = pass.layers[k];
        if (layerItems && items.result != nullptr && items.responses[t] == nullptr) {
            SetCurrentItem(records[k].layer);
            if (items.pending) {
                items.responses[t] = NewLayerResponseItem(items.result, pass.loading, loadType, true);
                ZeroLayerResponse(items.responses[t]);
            } else {
                items.responses[t] = LayerGetLoadResponse(context.phi, pass.loading, loadType);
            }
        }
        records[k].layerResult = layerItems ? items.responses[t] : nullptr;
    }
    return part;
}

// Leaves current, as looking up the items of each load type in turn would:
// the last layer and, where the last load type looked up has layer items, its
// result and its item of that load type. Each look-up makes the last layer
// current again, which clears its result and item: the last one decides.
// With LastLayerResponsesMayPend no layer item is made current.
void SetLastLayerItemsCurrent(const ShearPassContext& context, const LayerShearRecord* records,
                              const PassLoading& pass)
{
    if (pass.lastLookedUp < 0 || context.layerCount == 0)
        return;
    const int t = pass.lastLookedUp;
    const bool layerItems = IsFailureLoadType(ShearLoadTypes[t]) || !pass.failureItemsOnly;
    const LayerPassItems& last = pass.layers[context.layerCount - 1];
    SetCurrentItem(records[context.layerCount - 1].layer);
    if (layerItems && last.result != nullptr) {
        SetCurrentItem(last.result);
        if (!LastLayerResponsesMayPend())
            SetCurrentItem(last.responses[t]);
    }
}

bool IsOneOf(int value, std::initializer_list<int> values)
{
    for (int candidate : values)
        if (candidate == value)
            return true;
    return false;
}

// The shear forces of the context's load type from the load parts of the
// loading that the response names. 1 with Qx and Qy in the context; 0 when
// every contributing component is 0.
int LamGetTransverseShearForces(ShearPassContext& context, const LoadingForces& forces)
{
    if (!forces.hasLoading)
        return 0;
    const bool counts[2] = {IsOneOf(context.loadType, {LLR_VAR_ACT, LLR_VAR_MECH, LLR_RES_ACT, LLR_RES_MECH}),
                            IsOneOf(context.loadType, {LLR_CONST_ACT, LLR_CONST_MECH, LLR_RES_ACT, LLR_RES_MECH})};
    double q1 = 0.0;
    double q2 = 0.0;
    bool any = false;
    for (int which : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
        if (!counts[which] || !forces.hasPart[which])
            continue;
        double partQ1 = forces.q1[which];
        double partQ2 = forces.q2[which];
        any = any || partQ1 != 0.0 || partQ2 != 0.0;
        q1 += partQ1;
        q2 += partQ2;
    }
    if (!any)
        return 0;
    context.Qx = forces.factor * q1;
    context.Qy = forces.factor * q2;
    return 1;
}

// (tau_yz, tau_xz) = T (Qy, Qx) at each point of the record, each element
// summed from +0. The next index.
int LayerCalcShearStresses(const ShearPassContext& context, const LayerShearRecord& record, ShearStressPoint* points,
                           int first)
{
    for (int i = first; i < first + record.pointCount; ++i) {
        const double(&T)[2][2] = points[i].shape;
        points[i].tauYz = (0.0 + T[0][0] * context.Qy) + T[0][1] * context.Qx;
        points[i].tauXz = (0.0 + T[1][0] * context.Qy) + T[1][1] * context.Qx;
    }
    return first + record.pointCount;
}

void TrackTransverseShearMaxima(ShearMaxima& maxima, int count, const ShearStressPoint* points, int first)
{
    for (int i = first; i < first + count; ++i) {
        const ShearStressPoint& point = points[i];
        if (std::fabs(point.tauXz) > std::fabs(maxima.tauXz)) {
            maxima.tauXz = point.tauXz;
            maxima.zXz = point.z;
        }
        if (std::fabs(point.tauYz) > std::fabs(maxima.tauYz)) {
            maxima.tauYz = point.tauYz;
            maxima.zYz = point.z;
        }
        double resultant = std::sqrt(point.tauXz * point.tauXz + point.tauYz * point.tauYz);
        if (resultant > maxima.resultant) {
            maxima.resultant = resultant;
            maxima.zResultant = point.z;
        }
    }
}

// The cosine and sine of a ply angle (degrees, taken into [-90, 90]).
struct PlyAxesRotation {
    double c;
    double s;
};

PlyAxesRotation PlyAxesRotationAt(double angle)
{
    if (angle > 90.0)
        angle -= 180.0;
    if (angle < -90.0)
        angle += 180.0;
    return {std::cos(angle * DEGREES_TO_RADIANS), std::sin(angle * DEGREES_TO_RADIANS)};
}

// The point's laminate-axis stresses turned into the ply axes by the
// rotation [[c, -s], [s, c]], each element summed from +0: tau_23 and
// tau_13.
void RotateShearToPlyAxes(const ShearStressPoint& point, const PlyAxesRotation& rotation, double& tau23,
                          double& tau13)
{
    const double c = rotation.c;
    const double s = rotation.s;
    tau23 = (0.0 + c * point.tauYz) + (-s) * point.tauXz;
    tau13 = (0.0 + s * point.tauYz) + c * point.tauXz;
}

// Elements 0 to 10 of each component's table: the parabola through its
// three values at the depths z, at 11 evenly spaced depths from z[0] to
// z[2]. The laminate-axes components tau_xz, tau_yz, or else tau_13, tau_23.
void StoreShearParabolaTable(const double z[3], bool laminateAxes, Handle item, const double values1[3],
                             const double values2[3])
{
    const int tables[2] = {laminateAxes ? TauXzVars.table : Tau13Vars.table,
                           laminateAxes ? TauYzVars.table : Tau23Vars.table};
    const double* values[2] = {values1, values2};
    for (int component = 0; component < 2; ++component) {
        double c[3];
        FitQuadraticThreePoints(z, values[component], c);
        for (int j = 0; j <= 10; ++j) {
            double depth = z[0] + j * (z[2] - z[0]) / 10.0;
            SetItemDoubleTblVar(j, (c[0] * depth + c[1]) * depth + c[2], tables[component], item);
        }
    }
}

// The top, middle and bottom values of the record's points first .. end - 1
// (each of the three positions among them) in laminate and ply axes (the
// rotation of the layer's angle plus phi) into its layer item; the tables of
// a core layer.
void LayerStoreShearStresses(const ShearVarLists& lists, const LayerShearRecord& record,
                             const PlyAxesRotation& rotation, int first, const ShearStressPoint* points, int end)
{
    Handle item = record.layerResult;
    if (item == nullptr)
        return;
    double z[3] = {};
    double xz[3] = {}, yz[3] = {}, tau13[3] = {}, tau23[3] = {};
    for (int i = first; i < end; ++i) {
        const ShearStressPoint& point = points[i];
        if (point.position < 1 || point.position > 3)
            continue;
        int p = point.position - 1;
        RotateShearToPlyAxes(point, rotation, tau23[p], tau13[p]);
        z[p] = point.z;
        xz[p] = point.tauXz;
        yz[p] = point.tauYz;
    }
    const double values[12] = {tau23[0], tau23[1], tau23[2], tau13[0], tau13[1], tau13[2],
                               xz[0],    xz[1],    xz[2],    yz[0],    yz[1],    yz[2]};
    lists.layerPoints.Write(item, values);
    if (record.pointCount == SHEAR_CORE_POINTS) {
        StoreShearParabolaTable(z, true, item, xz, yz);
        StoreShearParabolaTable(z, false, item, tau13, tau23);
    }
}

// The core values at the core's points of position 1, 2 and 3.
void LamStoreCoreShearPoints(const ShearVarLists& lists, int first, const ShearStressPoint* points, Handle part)
{
    double values[6] = {};
    for (int i = first; i < first + SHEAR_CORE_POINTS; ++i) {
        int position = points[i].position;
        if (position < 1 || position > 3)
            continue;
        values[2 * (position - 1)] = points[i].tauXz;
        values[2 * (position - 1) + 1] = points[i].tauYz;
    }
    lists.core.Write(part, values);
}

// The maxima into the laminate's item, and the stations of the first core
// layer.
void LamStoreTransverseShearResults(const ShearPassContext& context, const ShearVarLists& lists,
                                    const ShearMaxima& maxima, Handle part, const LayerShearRecord* records,
                                    const ShearStressPoint* points)
{
    const double values[6] = {maxima.tauXz, maxima.tauYz, maxima.resultant,
                              maxima.zXz,   maxima.zYz,   maxima.zResultant};
    lists.maxima.Write(part, values);
    int first = 0;
    int k = 0;
    while (k < context.layerCount && records[k].pointCount != SHEAR_CORE_POINTS)
        first += records[k++].pointCount;
    if (k == context.layerCount)
        return;
    for (int j = 0; j < SHEAR_CORE_POINTS; ++j) {
        const ShearStressPoint& point = points[first + j];
        SetItemDoubleTblVar(j, point.tauXz, VRL_core_sig_zx, part);
        SetItemDoubleTblVar(j, point.tauYz, VRL_core_sig_yz, part);
        SetItemDoubleTblVar(j, std::sqrt(point.tauXz * point.tauXz + point.tauYz * point.tauYz), VRL_core_prns, part);
        SetItemDoubleTblVar(j, point.z, VRL_core_zscalc, part);
    }
    LamStoreCoreShearPoints(lists, first, points, part);
}

// Zeros for a load type without shear forces: the core values, maxima and
// depths of the laminate's item and the twelve point values of every layer
// item.
void LamClearTransverseShearResults(const ShearPassContext& context, const ShearVarLists& lists, Handle part,
                                    const LayerShearRecord* records)
{
    const double zeros[12] = {};
    lists.core.Write(part, zeros);
    lists.maxima.Write(part, zeros);
    for (int k = 0; k < context.layerCount; ++k)
        lists.layerPoints.Write(records[k].layerResult, zeros);
}

// The results of every load type of a pass whose loading has no shear
// forces, as LamCalcLoadTypeShear of each in turn gives them, once every
// layer item that they write exists: each load type only clears its results
// (LamClearTransverseShearResults), the items are distinct and the order of
// the writes is not seen, so each layer's items are cleared together, or
// all of them in one run of the pass's list when the response has an item
// of every load type that has layer items. The context is left as the last
// load type with an item in the response leaves it (the records' layer
// items are not read again). False, with nothing written (but for what the
// look-up cleared, which the load types clear again), when a layer item is
// missing: the load types create those in turn.
bool ClearPassWithoutShearForces(ShearPassContext& context, PassLoading& pass, const ShearVarLists& lists)
{
    if (pass.response == nullptr)
        return true;
    static constexpr double zeros[12] = {};
    // Every layer item was found and the look-up cleared them: the laminate
    // items take their zeros in one run.
    if (pass.layerItemsCleared && pass.layerItemsComplete) {
        int last = -1;
        // The items were found as IT_LAMLRSXX items: they take the zeros at
        // the blocks' places where both have one.
        const int corePlace = lists.coreZeros.PlaceIn(IT_LAMLRSXX);
        const int maximaPlace = lists.maximaZeros.PlaceIn(IT_LAMLRSXX);
        if (corePlace >= 0 && maximaPlace >= 0) {
            for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t) {
                const Handle part = pass.parts[t];
                if (part == nullptr)
                    continue;
                last = t;
                ZeroBlock<6>::ClearAt(part, corePlace);
                ZeroBlock<6>::ClearAt(part, maximaPlace);
            }
        } else {
            for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t) {
                const Handle part = pass.parts[t];
                if (part == nullptr)
                    continue;
                last = t;
                if (!lists.coreZeros.Clear(part))
                    lists.core.Write(part, zeros);
                if (!lists.maximaZeros.Clear(part))
                    lists.maxima.Write(part, zeros);
            }
        }
        if (last >= 0) {
            pass.lastLookedUp = last;
            context.loadType = ShearLoadTypes[last];
        }
        return true;
    }
    bool layerItems[SHEAR_LOAD_TYPE_COUNT] = {};
    int last = -1;
    for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t) {
        if (pass.parts[t] == nullptr)
            continue;
        last = t;
        layerItems[t] = IsFailureLoadType(ShearLoadTypes[t]) || !pass.failureItemsOnly;
        // Those are the load types whose layer items were looked up.
        if (!layerItems[t] || pass.layerItemsComplete)
            continue;
        for (int k = 0; k < context.layerCount; ++k)
            if (pass.layers[k].result != nullptr && pass.layers[k].responses[t] == nullptr)
                return false;
    }
    if (last < 0)
        return true;
    for (int t = 0; t <= last; ++t) {
        if (pass.parts[t] == nullptr)
            continue;
        if (!lists.coreZeros.Clear(pass.parts[t]))
            lists.core.Write(pass.parts[t], zeros);
        if (!lists.maximaZeros.Clear(pass.parts[t]))
            lists.maxima.Write(pass.parts[t], zeros);
    }
    // The layer items, found as IT_LAYRESXX items, take the zeros at the
    // block's place where it has one; those the look-up cleared have them.
    const int place = lists.layerPointZeros.PlaceIn(IT_LAYRESXX);
    if (pass.layerItemsCleared) {
        pass.lastLookedUp = last;
        context.loadType = ShearLoadTypes[last];
        return true;
    }
    // The list holds the layer items of the load types that have them: when
    // each of those has its laminate item, each clears its layer items.
    bool listCleared = true;
    for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t)
        listCleared = listCleared && (pass.parts[t] != nullptr ||
                                      !(IsFailureLoadType(ShearLoadTypes[t]) || !pass.failureItemsOnly));
    if (listCleared && place >= 0) {
        for (Handle item : *pass.layerItems)
            ZeroBlock<12>::ClearAt(item, place);
    } else {
        for (int k = 0; k < context.layerCount; ++k) {
            const LayerPassItems& items = pass.layers[k];
            for (int t = 0; t <= last; ++t) {
                Handle item = items.responses[t];
                if (!layerItems[t] || item == nullptr)
                    continue;
                if (place >= 0)
                    ZeroBlock<12>::ClearAt(item, place);
                else
                    lists.layerPoints.Write(item, zeros);
            }
        }
    }
    pass.lastLookedUp = last;
    context.loadType = ShearLoadTypes[last];
    return true;
}

// The usual stack as the pass without shear forces reads it
// (ClearPassOfUsualStack), kept from pass to pass for the laminate, its
// layer count and the angle phi (bit for bit) it was read for, while the
// store's layout and the change counts of what it was read from stay: the
// layers (their order under the laminate, their plies and angles, their
// children), the plies (their kinds, their children) and the items a ply
// variable may be read from (KeptStackChanges). It holds the first
// layerCount layers and whether each one's ply is a core, how many of them
// the walk of the layers takes before a layer is missing or has a ply that
// is no IT_PLY item, and the plies as a run of PlyQbarRun over the layers
// without matrices (BuildLayerShearRecordsWithoutDepths) meets them: the
// distinct plies and angles (the layer's angle plus phi, taken into
// [-180, 180]) in the order the run meets them, which it stands in for
// where each has a result holding the family; whether a rotation is left to
// set at the end, and its angle. The plies are usable unless the run would
// keep fewer than it meets or an angle is no number.
class KeptStack {
public:
    struct Met {
        Handle ply;
        double angle;
    };

    struct Layer {
        Handle layer;
        bool core;
        // VRP_Physical of the layer's ply, 0 without one.
        int kind;
    };

    // True when it was read for the laminate, its layer count and phi with
    // the layout and the change counts (changes) as they are, and no child
    // of the laminate is left to create (the walk would create it).
    bool Holds(Handle laminate, int layerCount, double phi, uint64_t changes) const
    {
        return read_ && laminate_ == laminate && layerCount_ == layerCount &&
               phi_ == std::bit_cast<uint64_t>(phi) && changes_ == changes && layout_ == StoreLayoutGeneration() &&
               (laminate->flags & ITEM_CHILDREN_PENDING) == 0;
    }

    // Reads the stack of the laminate for its layer count and phi; changes
    // the change counts taken before.
    void Read(Handle laminate, int layerCount, double phi, uint64_t changes, const ShearVarLists& lists)
    {
        read_ = true;
        laminate_ = laminate;
        layerCount_ = layerCount;
        phi_ = std::bit_cast<uint64_t>(phi);
        changes_ = changes;
        layout_ = StoreLayoutGeneration();
        const size_t count = static_cast<size_t>(std::max(layerCount, 0));
        // The plies and angles met are made from the layers' plies and
        // angles and phi alone: they stay while those are the same (bit for
        // bit) as when they were made.
        bool sameMet = metMade_ && metPhi_ == phi_ && plies_.size() == count;
        layers_.resize(count);
        plies_.resize(count);
        walked_ = 0;
        Handle layer = FirstChild(laminate);
        for (int k = 0; k < layerCount; ++k, layer = layer->next) {
            while (layer != nullptr && layer->type != IT_LAYER)
                layer = layer->next;
            if (layer == nullptr)
                break;
            const Handle ply = ValueAtPlace<Handle>(layer, lists.layerPlyPlace);
            if (ply != nullptr && ply->type != IT_PLY)
                break;
            const int kind = ply != nullptr ? ValueAtPlace<int>(ply, lists.plyKindPlace) : 0;
            layers_[k] = {layer, ply != nullptr && IsCorePlyKind(kind), kind};
            const double theta = ValueAtPlace<double>(layer, lists.layerThetaPlace);
            sameMet = sameMet && plies_[k].ply == ply &&
                      std::bit_cast<uint64_t>(plies_[k].theta) == std::bit_cast<uint64_t>(theta);
            plies_[k] = {ply, theta};
            walked_ = k + 1;
        }
        seen_.clear();
        if (walked_ < layerCount) {
            usable_ = false;
            anyPly_ = false;
            metMade_ = false;
            return;
        }
        if (!sameMet) {
            MeetPlies(phi);
            metMade_ = true;
            metPhi_ = phi_;
        }
    }

    const Layer* Layers() const { return layers_.data(); }
    // The ply and the angle (VRY_Ltheta) of layer k of those walked.
    Handle PlyOf(int k) const { return plies_[k].ply; }
    double ThetaOf(int k) const { return plies_[k].theta; }
    // The layers the walk takes: layerCount where every one is there with a
    // ply that is none or an IT_PLY item.
    int Walked() const { return walked_; }

    // True when each ply and angle has a result (the first child of the
    // ply of IT_PLYRES whose key is within DOUBLE_KEY_TOLERANCE of the angle,
    // as FindChildByKey finds it) whose in-plane stiffness is defined, so
    // that the run stands in for its evaluation. A true answer keeps the
    // results the walks of the plies' children met, with their keys: the
    // children of the plies stay while the stack holds, so while none of
    // those has another key, the walks would find the same results, of which
    // only the stiffness is read again.
    bool StandsInForEach(const ShearVarLists& lists)
    {
        if (!seen_.empty() && StandsInAsSeen(lists))
            return true;
        seen_.clear();
        if (WalkPlyResults(lists))
            return true;
        seen_.clear();
        return false;
    }

    bool Usable() const { return usable_; }
    bool AnyPly() const { return anyPly_; }
    // The plies in the order the run meets them, each one once for each run
    // of plies and angles of it that it meets in a row (making each one
    // current where it is not leaves what the run does).
    const std::vector<Handle>& PlyRuns() const { return plyRuns_; }
    // Whether an angle of 0 is met (one at most: -0 is met as +0), and which
    // zero that is.
    bool ZeroMet() const { return zeroMet_; }
    double ZeroAngle() const { return zeroAngle_; }
    bool RotationPending() const { return rotationPending_; }
    double PendingAngle() const { return pendingAngle_; }

private:
    // A ply result met by a walk, the bits of its key, and whether the walk
    // took it as the result of a ply and angle.
    struct Seen {
        Handle result;
        uint64_t key;
        bool taken;
    };

    // The run's plies and angles for the layers read.
    void MeetPlies(double phi)
    {
        usable_ = true;
        anyPly_ = false;
        metCount_ = 0;
        zeroMet_ = false;
        zeroAngle_ = 0.0;
        rotationPending_ = false;
        pendingAngle_ = 0.0;
        plyRuns_.clear();
        walkedPlies_.clear();
        for (const PlyAngle& layer : plies_) {
            const Handle ply = layer.ply;
            if (ply == nullptr)
                continue;
            anyPly_ = true;
            const double angle = WithinHalfTurn(layer.theta + phi);
            rotationPending_ = true;
            pendingAngle_ = angle;
            if (IsMet(metCount_, ply, angle))
                continue;
            if (metCount_ == CAPACITY || !(angle >= -180.0 && angle <= 180.0)) {
                usable_ = false;
                return;
            }
            met_[metCount_++] = {ply, angle};
            if (angle == 0.0) {
                rotationPending_ = false;
                zeroMet_ = true;
                zeroAngle_ = angle;
            }
        }
        // The plies' results are looked for ply by ply, the angles of each
        // in one walk of its children.
        for (int i = 0; i < metCount_; ++i) {
            low_[i] = met_[i].angle - DOUBLE_KEY_TOLERANCE;
            high_[i] = met_[i].angle + DOUBLE_KEY_TOLERANCE;
            samePly_[i] = 0;
            bool first = true;
            for (int e = 0; e < metCount_; ++e) {
                if (met_[e].ply != met_[i].ply)
                    continue;
                first = first && e >= i;
                samePly_[i] |= 1u << e;
            }
            if (!first)
                samePly_[i] = 0;
        }
        plyRuns_.clear();
        for (int i = 0; i < metCount_; ++i)
            if (i == 0 || met_[i].ply != met_[i - 1].ply)
                plyRuns_.push_back(met_[i].ply);
        walkedPlies_.clear();
        for (int i = 0; i < metCount_; ++i)
            if (samePly_[i] != 0)
                walkedPlies_.push_back(met_[i].ply);
    }

    // StandsInForEach by a walk of each ply's children, the results met kept
    // in seen_ (as many as SEEN_CAPACITY; more leave it empty).
    bool WalkPlyResults(const ShearVarLists& lists)
    {
        const VarAtPlace<double>& key = lists.plyResultTheta;
        bool keep = true;
        for (int i = 0; i < metCount_; ++i) {
            uint32_t missing = samePly_[i];
            for (Handle child = missing != 0 ? FirstChild(met_[i].ply) : nullptr; child != nullptr && missing != 0;
                 child = child->next) {
                if (child->type != IT_PLYRES)
                    continue;
                const double x = key.Of(child);
                bool taken = false;
                for (uint32_t left = missing; left != 0; left &= left - 1) {
                    const int e = std::countr_zero(left);
                    if (low_[e] <= x && x <= high_[e]) {
                        if (!IsDefined(lists.qBar11.Of(child)))
                            return false;
                        missing &= ~(1u << e);
                        taken = true;
                    }
                }
                keep = keep && seen_.size() < SEEN_CAPACITY;
                if (keep)
                    seen_.push_back({child, std::bit_cast<uint64_t>(x), taken});
            }
            if (missing != 0)
                return false;
        }
        if (!keep)
            seen_.clear();
        return true;
    }

    // True when the results of the last walks still hold the keys they held
    // then and those taken a defined stiffness, and no ply has children
    // left to create (the walk would create them).
    bool StandsInAsSeen(const ShearVarLists& lists) const
    {
        for (Handle ply : walkedPlies_)
            if ((ply->flags & ITEM_CHILDREN_PENDING) != 0)
                return false;
        for (const Seen& seen : seen_)
            if (std::bit_cast<uint64_t>(lists.plyResultTheta.Of(seen.result)) != seen.key ||
                (seen.taken && !IsDefined(lists.qBar11.Of(seen.result))))
                return false;
        return true;
    }

    bool IsMet(int count, Handle ply, double angle) const
    {
        for (int e = 0; e < count; ++e)
            if (met_[e].ply == ply && met_[e].angle == angle)
                return true;
        return false;
    }

    // A layer's ply and angle.
    struct PlyAngle {
        Handle ply;
        double theta;
    };

    // As many as a run keeps.
    static constexpr int CAPACITY = 16;
    static constexpr size_t SEEN_CAPACITY = 64;
    bool read_ = false;
    // Whether the plies and angles met were made from plies_ and the phi
    // metPhi_ (its bits).
    bool metMade_ = false;
    uint64_t metPhi_ = 0;
    Handle laminate_ = nullptr;
    int layerCount_ = 0;
    uint64_t phi_ = 0;
    uint64_t changes_ = 0;
    uint64_t layout_ = 0;
    std::vector<Layer> layers_;
    std::vector<PlyAngle> plies_;
    int walked_ = 0;
    bool usable_ = false;
    bool anyPly_ = false;
    Met met_[CAPACITY];
    int metCount_ = 0;
    // The bounds of each angle's key, and for the first of each ply the
    // ones of that ply (a bit each; 0 for the others).
    double low_[CAPACITY];
    double high_[CAPACITY];
    uint32_t samePly_[CAPACITY];
    // The plies whose children the walks go through, in their order.
    std::vector<Handle> walkedPlies_;
    std::vector<Handle> plyRuns_;
    bool zeroMet_ = false;
    double zeroAngle_ = 0.0;
    bool rotationPending_ = false;
    double pendingAngle_ = 0.0;
    std::vector<Seen> seen_;
};

// The sum of the change counts of what a kept stack is read from: the
// layers, the plies, and the environment and strength sets that a ply
// variable may be read from.
uint64_t KeptStackChanges()
{
    return StoreChangeCount({IT_LAYER, IT_PLY, IT_PLYENVIRON, IT_STRESSSET});
}

// The stack of the laminate for its layer count and phi, kept from pass to
// pass (a pass of the mode runs alone) and read again unless it holds.
KeptStack& HeldStack(Handle laminate, int layerCount, double phi, const ShearVarLists& lists)
{
    thread_local KeptStack stack;
    if (const uint64_t changes = KeptStackChanges(); !stack.Holds(laminate, layerCount, phi, changes))
        stack.Read(laminate, layerCount, phi, changes, lists);
    return stack;
}

// What the run of the plies stores and leaves current when it stands in for
// every evaluation: each ply made current where it is not, in the order the
// run meets them; the rotation of the angle of 0 met set (the current
// items and the rotation lie apart, so it may follow the plies), then the
// one left set at the end, unless the zero just set is of an angle equal to
// it (setting it again would leave everything as it is); the ply of the
// start and the ply angle put back (the accessor would write the bits read
// back where it writes the ply angle at its place: that is left alone). The
// run makes the last layer current before it puts them back, which its
// caller does instead (the types of the plies lie apart from those of the
// layers). False, with nothing changed, when a ply and angle would be
// evaluated.
bool SettleStackPlies(KeptStack& run, const ShearVarLists& lists)
{
    const Handle options = CurrentOf(IT_GENERAL);
    if (options == nullptr || !run.AnyPly())
        return true;
    if (!run.Usable())
        return false;
    if (!run.StandsInForEach(lists))
        return false;
    const Handle previousPly = GetCurrentItem(IT_PLY);
    const bool angleAtPlace = options->type == IT_GENERAL && lists.plyAnglePlace >= 0;
    const double previousAngle = angleAtPlace ? 0.0 : lists.plyAngle.Of(options);
    Handle currentPly = previousPly;
    for (Handle ply : run.PlyRuns()) {
        if (currentPly != ply) {
            SetCurrentItem(ply);
            currentPly = ply;
        }
    }
    const bool zeroSet = run.ZeroMet() && SetTransformationAngle(run.ZeroAngle()) == 0;
    if (run.RotationPending() && !(zeroSet && run.PendingAngle() == 0.0))
        SetTransformationAngle(run.PendingAngle());
    RestoreCurrentItem(previousPly, IT_PLY);
    if (!angleAtPlace)
        SetItemDoubleVar(previousAngle, VRG_PlyAngle, options);
    return true;
}

// The pass without shear forces, as building the records, the look-up of
// the items that clears them (FindPassItems), ClearPassWithoutShearForces and
// SetLastLayerItemsCurrent give it, for the usual stack: the response holds
// an item of every load type, and every layer with a result at phi has its
// items of the loading in the records the layer pass just left there
// (LastLayerPassRecords), of which the mechanical ones are cleared (the
// others hold +0 at those places), and the plies stand in for their
// evaluations. No records are built: one walk of the layers (kept from pass
// to pass) finds what the pass writes. False for any other stack or
// response, with nothing changed but mechanical records cleared as the
// look-up clears them, which then finds them again.
bool ClearPassOfUsualStack(ShearPassContext& context, PassLoading& pass, const ShearVarLists& lists)
{
    if (pass.response == nullptr || pass.failureItemsOnly)
        return false;
    // Load-response items left pending are of none of the pass's load types.
    if ((pass.response->flags & ITEM_CHILDREN_PENDING) != 0 && !OnlyLoadResponseItemsPending(pass.response))
        return false;
    const int place = lists.layerPointZeros.PlaceIn(IT_LAYRESXX);
    const int corePlace = lists.coreZeros.PlaceIn(IT_LAMLRSXX);
    const int maximaPlace = lists.maximaZeros.PlaceIn(IT_LAMLRSXX);
    const int thetaPlace = lists.layerResultThetaPlace;
    if (place < 0 || corePlace < 0 || maximaPlace < 0 || thetaPlace < 0 || lists.layerPlyPlace < 0 ||
        lists.layerThetaPlace < 0 || lists.plyKindPlace < 0 || lists.loadTypePlace < 0 || lists.loadingPlace < 0)
        return false;
    Handle parts[SHEAR_LOAD_TYPE_COUNT] = {};
    if ((LayerShearSlotBits[0] & ~FindResponseParts(lists, LoadResponseItemsFrom(pass.response), parts)) != 0)
        return false;
    const Handle laminate = CurrentLaminate();
    // A layer with a result at phi has its items pending, but for the last
    // one where its items are created and a core layer (LayerPlyMayPend by
    // the kind of its ply).
    if (!LaminateResponsesMayPend(laminate))
        return false;
    const int layerCount = context.layerCount;
    const double phi = context.phi;
    KeptStack& stack = HeldStack(laminate, layerCount, phi, lists);
    const int pendingCount = LastLayerResponsesMayPend() ? layerCount : layerCount - 1;
    const uint64_t slotTypes = LayerShearLoadTypeBits[0];
    const Handle loading = pass.loading;
    const KeptStack::Layer* const layers = stack.Layers();
    const int walked = stack.Walked();
    Handle lastLayer = nullptr;
    Handle lastResult = nullptr;
    for (int k = 0; k < walked; ++k) {
        const Handle layer = layers[k].layer;
        lastLayer = layer;
        // The layer's result at phi (LayerResultAt).
        Handle result = FirstChild(layer);
        while (result != nullptr && (result->type != IT_LAYRES || ValueAtPlace<double>(result, thetaPlace) != phi))
            result = result->next;
        lastResult = result;
        if (result == nullptr)
            continue;
        // Mechanical records left unmade are noted as cleared.
        LayerPassRecords passRecords;
        if (k >= pendingCount || layers[k].core || (result->flags & ITEM_CHILDREN_PENDING) == 0 ||
            FirstCreatedChild(result) != nullptr || !ClearLayerPassRecords(result, loading, slotTypes, passRecords))
            return false;
        for (Handle record : passRecords.mechanical)
            if (record != nullptr)
                ZeroBlock<12>::ClearAt(record, place);
    }
    if (walked < layerCount || !SettleStackPlies(stack, lists))
        return false;
    Handle parent = EnterParent(pass.response, IT_LAMLRSP);
    if (parent != pass.response) {
        std::fill(std::begin(parts), std::end(parts), nullptr);
        FindResponseParts(lists, LoadResponseItemsFrom(parent), parts);
    }
    int last = -1;
    for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t) {
        if (parts[t] == nullptr)
            continue;
        last = t;
        ZeroBlock<6>::ClearAt(parts[t], corePlace);
        ZeroBlock<6>::ClearAt(parts[t], maximaPlace);
    }
    // The last layer made current as the build of the records makes it
    // and, with a load type looked up, SetLastLayerItemsCurrent: the last
    // layer's items are records.
    SetCurrentItem(lastLayer);
    if (last < 0)
        return true;
    context.loadType = ShearLoadTypes[last];
    if (lastResult != nullptr)
        SetCurrentItem(lastResult);
    return true;
}

// BuildLayerShearRecordsWithoutDepths of a pass without shear forces, from
// the kept stack (HeldStack) where every layer is there with a ply that is
// none or an IT_PLY item and the run of the plies stands in for every
// evaluation: the plies settle as the run leaves them (SettleStackPlies),
// each record gets its layer, the layer's ply and angle and the ply's kind
// (0 without ply) and no layer item, and the last layer is made current.
// False, with nothing changed, for any other stack or where a variable is
// not at its place: the build runs then.
bool BuildPlainRecordsOfStack(const ShearPassContext& context, const ShearVarLists& lists, LayerShearRecord* records)
{
    const int layerCount = context.layerCount;
    if (layerCount < 1 || lists.layerPlyPlace < 0 || lists.layerThetaPlace < 0 || lists.plyKindPlace < 0)
        return false;
    KeptStack& stack = HeldStack(CurrentLaminate(), layerCount, context.phi, lists);
    if (stack.Walked() < layerCount || !SettleStackPlies(stack, lists))
        return false;
    const KeptStack::Layer* const layers = stack.Layers();
    for (int k = 0; k < layerCount; ++k) {
        LayerShearRecord& record = records[k];
        record.layer = layers[k].layer;
        record.ply = stack.PlyOf(k);
        record.theta = stack.ThetaOf(k);
        record.kind = layers[k].kind;
        record.layerResult = nullptr;
    }
    SetCurrentItem(layers[layerCount - 1].layer);
    return true;
}

// Places every record's points with the shape matrix of each.
void SetupShearPoints(ShearPassContext& context, const LayerShearRecord* records, ShearStressPoint* points)
{
    int next = 0;
    for (int k = 0; k < context.layerCount; ++k)
        next = LayerSetupShearPoints(context, records[k], points, next);
}

// The stresses of load type ShearLoadTypes[t]. The stiffness integrals of
// the records and the points are made and set up for the first load type
// with shear forces, as the others only clear their results; false when the
// points cannot be had.
bool LamCalcLoadTypeShear(ShearPassContext& context, LayerShearRecord* records, PassLoading& pass,
                          const ShearVarLists& lists, ShearStressPoint*& points, int t)
{
    Handle part = LamFindShearResultItems(context, records, pass, t);
    if (part == nullptr)
        return true;
    if (!LamGetTransverseShearForces(context, pass.forces)) {
        LamClearTransverseShearResults(context, lists, part, records);
        return true;
    }
    // The rotation of each layer into its ply axes, the same for every load
    // type: made with the points, kept from pass to pass (a pass of the mode
    // runs alone).
    thread_local std::vector<PlyAxesRotation> rotations;
    if (points == nullptr) {
        if ((points = NewShearStressPoints(context.totalPointCount)) == nullptr)
            return false;
        AccumulateLayerStiffnessIntegrals(context, records);
        SetupShearPoints(context, records, points);
        rotations.resize(context.layerCount);
        for (int k = 0; k < context.layerCount; ++k)
            rotations[k] = PlyAxesRotationAt(records[k].theta + context.phi);
    }
    ShearMaxima maxima;
    int first = 0;
    for (int k = 0; k < context.layerCount; ++k) {
        int end = LayerCalcShearStresses(context, records[k], points, first);
        TrackTransverseShearMaxima(maxima, records[k].pointCount, points, first);
        LayerStoreShearStresses(lists, records[k], rotations[k], first, points, end);
        first = end;
    }
    LamStoreTransverseShearResults(context, lists, maxima, part, records, points);
    return true;
}

// The stored tau_xz and tau_yz of a layer item at top, middle and bottom;
// false when one is undefined.
bool LayerGetShearStressTMB(Handle item, double tauXz[3], double tauYz[3])
{
    bool defined = true;
    for (int p = 0; p < 3; ++p) {
        tauXz[p] = GetItemDoubleVar(TauXzVars.point[p], item);
        tauYz[p] = GetItemDoubleVar(TauYzVars.point[p], item);
        defined = defined && IsDefined(tauXz[p]) && IsDefined(tauYz[p]);
    }
    return defined;
}

void FitLayerShearParabolas(const double z[3], const double tauXz[3], const double tauYz[3], double values[3],
                            double where[3])
{
    double cXz[3];
    double cYz[3];
    FitQuadraticThreePoints(z, tauXz, cXz);
    FitQuadraticThreePoints(z, tauYz, cYz);
    values[0] = QuadraticPeak(cXz, z, &where[0]);
    values[1] = QuadraticPeak(cYz, z, &where[1]);
    values[2] = 0.0;
    where[2] = 0.0;
    double step = std::fabs(z[0] - z[2]) / 10.0;
    for (int j = 0; j <= 10; ++j) {
        double depth = z[0] + j * step;
        double xz = (cXz[0] * depth + cXz[1]) * depth + cXz[2];
        double yz = (cYz[0] * depth + cYz[1]) * depth + cYz[2];
        double resultant = std::sqrt(xz * xz + yz * yz);
        if (resultant > values[2]) {
            values[2] = resultant;
            where[2] = depth;
        }
    }
}

// E_x (direction 0) or E_y of the ply of the core layer at its angle plus
// the laminate angle, through the ply evaluator; DBL_MAX without layer or
// ply. Changes VRG_PlyAngle and the current ply.
double CorePlyModulus(Handle core, int direction, double laminateAngle)
{
    Handle ply = core != nullptr ? GetItemPtrVar(VRY_LhPly, core) : nullptr;
    Handle options = CurrentOf(IT_GENERAL);
    if (ply == nullptr || options == nullptr)
        return DBL_MAX;
    SetItemDoubleVar(WithinHalfTurn(GetItemDoubleVar(VRY_Ltheta, core) + laminateAngle), VRG_PlyAngle, options);
    SetCurrentItem(ply);
    EvalPlyStiffness2D();
    return GetItemDoubleVar(direction == 0 ? VRP_E_x : VRP_E_y, CurrentOf(IT_PLYRES));
}

// The beam-theory stress from the strips: faces (Et, ht) on top and (Eb, hb)
// below a core (Ec, hc); DBL_MAX when the section has no finite bending
// stiffness or the result is not a finite number.
double SandwichStripStress(int position, double Q, double Et, double ht, double Eb, double hb, double Ec, double hc)
{
    double St = Et * ht;
    double Sc = Ec * hc;
    double Sb = Eb * hb;
    // s upward from the mid-plane of the bottom face.
    double sn = (Sc * (hc / 2.0 + hb / 2.0) + St * (ht / 2.0 + hc + hb / 2.0)) / (Sb + St + Sc);
    double dt = ht / 2.0 + hc + hb / 2.0 - sn;
    double dc = (hc + hb) / 2.0 - sn;
    double EI = Sb * sn * sn + Sb * hb * hb / 12.0 + Sc * hc * hc / 12.0 + St * ht * ht / 12.0 + St * dt * dt +
                Sc * dc * dc;
    double firstMoment = 0.0;
    if (position == 0 || position == 1) {
        double coreTop = dt - ht / 2.0;
        double u = position == 0 ? coreTop : 0.0;
        firstMoment = St * dt + Ec / 2.0 * (coreTop * coreTop - u * u);
    } else {
        firstMoment = Sb * sn;
    }
    double stress = Q / EI * firstMoment;
    return std::isfinite(stress) && std::isfinite(EI) && EI > 0.0 ? stress : DBL_MAX;
}

// The current items and angles that the core shear stress puts back.
class SandwichStateGuard {
public:
    SandwichStateGuard()
        : options_(CurrentOf(IT_GENERAL)), result_(CurrentOf(IT_LAMRES)), response_(CurrentOf(IT_LAMLRSP)),
          responseItem_(CurrentOf(IT_LAMLRSXX)), ply_(CurrentOf(IT_PLY))
    {
        if (options_ != nullptr) {
            plyAngle_ = GetItemDoubleVar(VRG_PlyAngle, options_);
            lamAngle_ = GetItemDoubleVar(VRG_LamAngle, options_);
        }
    }
    SandwichStateGuard(const SandwichStateGuard&) = delete;
    SandwichStateGuard& operator=(const SandwichStateGuard&) = delete;
    ~SandwichStateGuard()
    {
        if (options_ != nullptr) {
            SetItemDoubleVar(plyAngle_, VRG_PlyAngle, options_);
            SetItemDoubleVar(lamAngle_, VRG_LamAngle, options_);
        }
        RestoreCurrentItem(ply_, IT_PLY);
        for (Handle item : {result_, response_, responseItem_})
            if (item != nullptr)
                SetCurrentItem(item);
    }

private:
    Handle options_;
    Handle result_;
    Handle response_;
    Handle responseItem_;
    Handle ply_;
    double plyAngle_ = DBL_MAX;
    double lamAngle_ = DBL_MAX;
};

} // namespace

void LamCalcTransverseShearStresses()
{
    // The layer pass's records are written from here on as any others.
    struct EndRecords {
        ~EndRecords() { EndLayerPassRecords(); }
    } endRecords;
    if (CurrentLaminate() == nullptr)
        return;
    ShearPassContext& context = ShearPassContextOf(SHEAR_PASS_STRESSES);
    // The records of NewLayerShearRecords, which EndShearPass gives back.
    LayerShearRecord* passRecords = nullptr;
    LayerShearRecord* records = nullptr;
    ShearStressPoint* points = nullptr;
    // The context's matrices are made once the loading is known to have
    // shear forces (the look-up of the response changes no result).
    if (PrepareShearPassWithoutMatrices(context)) {
        const ShearVarLists& lists = ForStoreLayout<ShearVarLists>();
        PassLoading pass = FindPassResponse(context, lists);
        // Without shear forces every load type only clears its results: the
        // records need no matrices, and are kept from pass to pass here (a
        // pass of the mode runs alone); the usual stack needs none at all.
        const bool anyForces = AnyShearForces(pass.forces);
        if (anyForces)
            CopyShearPassMatrices(context);
        // Their matrices stay null, and the prepared pass has its layers, so
        // the build writes every other value that the pass reads.
        thread_local std::vector<LayerShearRecord> plainRecords;
        if (anyForces) {
            records = passRecords = NewLayerShearRecords(context.layerCount);
        } else if (!ClearPassOfUsualStack(context, pass, lists)) {
            if (plainRecords.size() < static_cast<size_t>(context.layerCount))
                plainRecords.resize(context.layerCount);
            records = plainRecords.data();
        }
        if (records != nullptr) {
            if (anyForces)
                BuildLayerShearRecords(records, context, context.layerCount);
            else if (!BuildPlainRecordsOfStack(context, lists, records))
                BuildLayerShearRecordsWithoutDepths(records, context, context.layerCount);
            // The layers' items of the pass, kept from pass to pass (a pass
            // of the mode runs alone).
            thread_local std::vector<LayerPassItems> layers;
            thread_local std::vector<Handle> layerItems;
            FindPassItems(context, records, pass, layers, layerItems, lists, !anyForces);
            if (anyForces || !ClearPassWithoutShearForces(context, pass, lists))
                for (int t = 0; t < SHEAR_LOAD_TYPE_COUNT; ++t)
                    if (!LamCalcLoadTypeShear(context, records, pass, lists, points, t))
                        break;
            SetLastLayerItemsCurrent(context, records, pass);
        }
    }
    EndShearPass(passRecords, context, points);
}

void LayerMaxTransverseShear(Handle layer, Handle loading, double phi, double values[3], double z[3])
{
    for (int i = 0; i < 3; ++i)
        values[i] = z[i] = DBL_MAX;
    if (layer == nullptr)
        return;
    double zTop = GetItemDoubleVar(VRY_Lzt, layer);
    double zBottom = GetItemDoubleVar(VRY_Lzb, layer);
    const double depths[3] = {zTop, (zTop + zBottom) / 2.0, zBottom};
    SetCurrentItem(layer);
    Handle result = LayerFindResult(phi);
    Handle item = result != nullptr ? LayerFindLoadResponse(result, loading, LLR_RES_ACT) : nullptr;
    double tauXz[3];
    double tauYz[3];
    if (item == nullptr || !IsDefined(zTop) || !IsDefined(zBottom) || !LayerGetShearStressTMB(item, tauXz, tauYz))
        return;
    FitLayerShearParabolas(depths, tauXz, tauYz, values, z);
}

double SandwichCoreShearStress(int direction, int position, double Q)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || direction < 0 || direction > 1 || position < 0 || position > 2)
        return DBL_MAX;
    SandwichStateGuard restore;
    LamCreateFaceLaminates();
    Handle result = CurrentOf(IT_LAMRES);
    double Et = GetItemDoubleVar(direction == 0 ? VRL_E_k_0_x_ts : VRL_E_k_0_y_ts, result);
    double Eb = GetItemDoubleVar(direction == 0 ? VRL_E_k_0_x_bs : VRL_E_k_0_y_bs, result);
    double ht = GetItemDoubleVar(VRL_h_t, laminate);
    double hb = GetItemDoubleVar(VRL_h_b, laminate);
    double hc = GetItemDoubleVar(VRL_h_c, laminate);
    Handle core = NthChildOfType(laminate, IT_LAYER, GetItemIntVar(laminate, VRL_iLastFaceT) + 1);
    double Ec = CorePlyModulus(core, direction, LaminateAnalysisAngle());
    for (double value : {Q, Et, Eb, ht, hb, hc, Ec})
        if (!IsDefined(value))
            return DBL_MAX;
    return SandwichStripStress(position, Q, Et, ht, Eb, hb, Ec, hc);
}

void LamCalcSandwichCoreShear(Handle item)
{
    Handle laminate = CurrentLaminate();
    if (item == nullptr || laminate == nullptr)
        return;
    Handle loading = CurrentOf(IT_LOADING);
    double factor = 1.0;
    if (loading != nullptr && GetItemIntVar(loading, VRD_Type) == LOAD_NORMALIZED)
        factor = GetItemDoubleVar(VRL_h, laminate);
    Handle loadPart = CurrentOf(IT_LOADPART);
    auto force = [&](int var) {
        double q = loadPart != nullptr ? GetItemDoubleVar(var, loadPart) : 0.0;
        return q > DBL_INF ? 0.0 : factor * q;
    };
    const struct {
        int direction;
        double Q;
        const int* vars;
    } directions[2] = {{0, force(VRD_q1), CoreShearXzVars}, {1, force(VRD_q2), CoreShearYzVars}};
    // Top, bottom, then the neutral axis.
    constexpr int positions[3] = {0, 2, 1};
    for (const auto& d : directions)
        for (int position : positions)
            SetItemDoubleVar(SandwichCoreShearStress(d.direction, position, d.Q), d.vars[position], item);
}
