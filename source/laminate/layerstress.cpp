// Layer strains and stresses of a laminate load response: per layer and load
// type the strains at the layer's top, bottom and middle in laminate and ply
// axes and the stresses of the ply, the free and stress-producing parts of
// the thermal and moisture loads, and the combined load types.
//
// With z growing downward, eps(z) = eps0 + z kappa. Ply axes: eps_ply =
// (T^-1)^T eps_lam, sigma_ply = Q eps_ply, sigma_lam = T^-1 sigma_ply, with T
// the stress transformation for the layer's angle phi (Jones, Mechanics of
// Composite Materials, 2nd ed., section 2.6).
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/layeritems_internal.h"
#include "laminate/layerpoints_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// The Quads of the layer point values pass only between functions inlined
// into one another, whose calling convention is none.
#pragma GCC diagnostic ignored "-Wpsabi"

using namespace layerpoints;

namespace {

// The thermal and moisture splits of a load part: the load types of the
// total, free and stress-producing parts and the expansion coefficients of
// the ply result (laminate axes) with their scale.
struct HygroSplit {
    int total, free, residual; // load types of the variable part
    int coefficients[3];
    double scale;
};

constexpr HygroSplit ThermalSplit = {
    LLR_VAR_TEMP, LLR_VAR_TEMP_FREE, LLR_VAR_TEMP_RES, {VRP_alpha_x, VRP_alpha_y, VRP_alpha_s}, 1.0,
};

constexpr HygroSplit MoistureSplit = {
    LLR_VAR_MOIST, LLR_VAR_MOIST_FREE, LLR_VAR_MOIST_RES, {VRP_beta_x, VRP_beta_y, VRP_beta_s}, 100.0,
};

// The elementary load types of a layer in the order their items are made:
// each part's thermal, moisture and mechanical load, the first two followed
// by their free and stress-producing parts.
struct LayerStep {
    int part;     // LOAD_PART_VARIABLE or LOAD_PART_CONSTANT
    int loadType;
    const HygroSplit* split; // null for the mechanical load
    int quantity; // index of ResponseParts::differences: 0 temperature, 1 moisture
};

constexpr LayerStep LayerSteps[] = {
    {LOAD_PART_VARIABLE, LLR_VAR_TEMP, &ThermalSplit, 0},    {LOAD_PART_VARIABLE, LLR_VAR_MOIST, &MoistureSplit, 1},
    {LOAD_PART_VARIABLE, LLR_VAR_MECH, nullptr, 0},          {LOAD_PART_CONSTANT, LLR_CONST_TEMP, &ThermalSplit, 0},
    {LOAD_PART_CONSTANT, LLR_CONST_MOIST, &MoistureSplit, 1}, {LOAD_PART_CONSTANT, LLR_CONST_MECH, nullptr, 0},
};
constexpr int STEP_COUNT = sizeof(LayerSteps) / sizeof(LayerSteps[0]);
static_assert(STEP_COUNT == std::tuple_size_v<ResponseMidPlanes>, "one mid-plane per step");

// The load types of a step's free and stress-producing parts are offset by
// this from those of the variable part.
constexpr int PartBase(const LayerStep& step)
{
    return step.part == LOAD_PART_VARIABLE ? 0 : LLR_CONST_ACT;
}

// One combined item: created = first + second (or first - second).
struct ResponseSum {
    int created;
    int first;
    int second;
    bool subtract;
};

constexpr ResponseSum ResponseSums[] = {
    {LLR_VAR_INT, LLR_VAR_TEMP, LLR_VAR_MOIST, false},
    {LLR_VAR_ACTSTRAIN, LLR_VAR_MECH, LLR_VAR_INT, false},
    {LLR_CONST_INT, LLR_CONST_TEMP, LLR_CONST_MOIST, false},
    {LLR_CONST_ACTSTRAIN, LLR_CONST_MECH, LLR_CONST_INT, false},
    {LLR_VAR_INT_FREE, LLR_VAR_TEMP_FREE, LLR_VAR_MOIST_FREE, false},
    {LLR_VAR_ACT, LLR_VAR_ACTSTRAIN, LLR_VAR_INT_FREE, true},
    {LLR_CONST_INT_FREE, LLR_CONST_TEMP_FREE, LLR_CONST_MOIST_FREE, false},
    {LLR_CONST_ACT, LLR_CONST_ACTSTRAIN, LLR_CONST_INT_FREE, true},
    {LLR_VAR_INT_RES, LLR_VAR_TEMP_RES, LLR_VAR_MOIST_RES, false},
    {LLR_CONST_INT_RES, LLR_CONST_TEMP_RES, LLR_CONST_MOIST_RES, false},
    {LLR_RES_INT, LLR_VAR_INT, LLR_CONST_INT, false},
    {LLR_RES_ACTSTRAIN, LLR_VAR_ACTSTRAIN, LLR_CONST_ACTSTRAIN, false},
    {LLR_RES_INT_FREE, LLR_VAR_INT_FREE, LLR_CONST_INT_FREE, false},
    {LLR_RES_ACT, LLR_VAR_ACT, LLR_CONST_ACT, false},
    {LLR_RES_INT_RES, LLR_VAR_INT_RES, LLR_CONST_INT_RES, false},
    {LLR_RES_TEMP_RES, LLR_VAR_TEMP_RES, LLR_CONST_TEMP_RES, false},
    {LLR_RES_TEMP_FREE, LLR_VAR_TEMP_FREE, LLR_CONST_TEMP_FREE, false},
    {LLR_RES_MOIST_RES, LLR_VAR_MOIST_RES, LLR_CONST_MOIST_RES, false},
    {LLR_RES_MOIST_FREE, LLR_VAR_MOIST_FREE, LLR_CONST_MOIST_FREE, false},
    {LLR_RES_TEMP, LLR_VAR_TEMP, LLR_CONST_TEMP, false},
    {LLR_RES_MOIST, LLR_VAR_MOIST, LLR_CONST_MOIST, false},
    {LLR_RES_MECH, LLR_VAR_MECH, LLR_CONST_MECH, false},
};
constexpr int SUM_COUNT = sizeof(ResponseSums) / sizeof(ResponseSums[0]);
static_assert(SUM_COUNT == 22, "22 combined layer items");
static_assert(
    [] {
        // Each load type is made once at most: by a step or by one sum.
        uint64_t made = 0;
        auto make = [&made](int loadType) {
            const uint64_t bit = uint64_t{1} << loadType;
            const bool first = (made & bit) == 0;
            made |= bit;
            return first;
        };
        for (const LayerStep& step : LayerSteps)
            if (!make(step.loadType) || (step.split != nullptr && (!make(PartBase(step) + step.split->free) ||
                                                                   !make(PartBase(step) + step.split->residual))))
                return false;
        for (const ResponseSum& sum : ResponseSums)
            if (!make(sum.created))
                return false;
        return true;
    }(),
    "each load type of a layer is made once");

// Sets of load types, one bit each.
using LoadTypeSet = uint64_t;
static_assert(LOAD_TYPE_COUNT <= 64, "a load type set holds every load type");

constexpr LoadTypeSet TypeBit(int loadType)
{
    return LoadTypeSet{1} << loadType;
}

constexpr LoadTypeSet EveryLoadType = (LoadTypeSet{1} << LOAD_TYPE_COUNT) - 1;
constexpr LoadTypeSet CombinedLoadTypes = [] {
    LoadTypeSet set = 0;
    for (const ResponseSum& sum : ResponseSums)
        set |= TypeBit(sum.created);
    return set;
}();
constexpr LoadTypeSet FailureLoadTypes = TypeBit(LLR_VAR_ACT) | TypeBit(LLR_CONST_ACT);
// The load types whose point values a pass of the run after the layer pass
// reads: the failure evaluation's actual loads. The other items of those
// passes only get their transverse shear values written.
constexpr LoadTypeSet PointReadLoadTypes = FailureLoadTypes;
constexpr LoadTypeSet LaterPassLoadTypes = [] {
    LoadTypeSet set = 0;
    for (int loadType = 0; loadType < LOAD_TYPE_COUNT; ++loadType)
        if (IsLaterPassLoadType(loadType))
            set |= TypeBit(loadType);
    return set;
}();

// A layer pass leaves at most eight records unmade (MAX_UNMADE of the
// pending blocks): those of the later passes' load types.
static_assert(std::popcount(LaterPassLoadTypes) <= 8, "at most eight records left unmade");

// The load types and those their combined types are summed from, in turn.
constexpr LoadTypeSet NeededLoadTypes(LoadTypeSet wanted)
{
    for (int k = SUM_COUNT - 1; k >= 0; --k)
        if ((wanted & TypeBit(ResponseSums[k].created)) != 0)
            wanted |= TypeBit(ResponseSums[k].first) | TypeBit(ResponseSums[k].second);
    return wanted;
}

constexpr LoadTypeSet StressProducingParts = TypeBit(LLR_VAR_TEMP_RES) | TypeBit(LLR_VAR_MOIST_RES) |
                                             TypeBit(LLR_CONST_TEMP_RES) | TypeBit(LLR_CONST_MOIST_RES);
static_assert((NeededLoadTypes(FailureLoadTypes) & StressProducingParts) == 0,
              "the actual loads need no stress-producing part");

// The wanted load types of a layer, those their sums need (NeededLoadTypes)
// and the sums that make the needed combined types, in their order.
struct LoadTypeNeeds {
    // Of each step: whether its load type and its free part are wanted and
    // whether its stress-producing part is needed (for a split step), with
    // the load types of the parts.
    struct Step {
        bool wanted = false;
        bool freeWanted = false;
        bool residualNeeded = false;
        int freeType = -1;
        int residualType = -1;
    };

    // A sum with the bits of its load types.
    struct Sum {
        const ResponseSum* sum = nullptr;
        LoadTypeSet created = 0, first = 0, second = 0;
    };

    LoadTypeSet wanted;
    LoadTypeSet needed;
    std::array<Sum, SUM_COUNT> sums{};
    int sumCount = 0;
    LoadTypeSet combined = 0; // the load types the sums make

    std::array<Step, STEP_COUNT> steps{};

    constexpr explicit LoadTypeNeeds(LoadTypeSet wantedTypes)
        : wanted(wantedTypes), needed(NeededLoadTypes(wantedTypes))
    {
        for (const ResponseSum& sum : ResponseSums)
            if ((needed & TypeBit(sum.created)) != 0) {
                sums[sumCount++] = {&sum, TypeBit(sum.created), TypeBit(sum.first), TypeBit(sum.second)};
                combined |= TypeBit(sum.created);
            }
        for (int s = 0; s < STEP_COUNT; ++s) {
            const LayerStep& step = LayerSteps[s];
            steps[s].wanted = (wanted & TypeBit(step.loadType)) != 0;
            if (step.split == nullptr)
                continue;
            steps[s].freeType = PartBase(step) + step.split->free;
            steps[s].residualType = PartBase(step) + step.split->residual;
            steps[s].freeWanted = (wanted & TypeBit(steps[s].freeType)) != 0;
            steps[s].residualNeeded = (needed & TypeBit(steps[s].residualType)) != 0;
        }
    }
};

constexpr LoadTypeNeeds EveryLoadTypeNeeds{EveryLoadType};
constexpr LoadTypeNeeds FailureLoadTypeNeeds{FailureLoadTypes};

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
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

// FirstLayers into the list, which is cleared first.
void FirstLayersInto(std::vector<Handle>& layers, Handle laminate, int n)
{
    layers.clear();
    int count = 0;
    for (Handle child = laminate != nullptr ? FirstChild(laminate) : nullptr; child != nullptr && count < n;
         child = child->next)
        if (child->type == IT_LAYER) {
            layers.push_back(child);
            ++count;
        }
}

// The current ply's result at exactly theta (within the finder's 1e-15).
Handle PlyResultAt(double theta)
{
    return CurrentOrNull(IT_PLY) != nullptr ? FindItemByDoubleVar(theta, VRP_theta, IT_PLYRES) : nullptr;
}

// The first child of the type of the parent whose key is within
// DOUBLE_KEY_TOLERANCE of the value, as FindChildByKey finds it, inline; null
// without one (and for a null parent).
[[gnu::always_inline]] inline Handle ChildByKey(Handle parent, int type, const VarAtPlace<double>& key, double value)
{
    const double low = value - DOUBLE_KEY_TOLERANCE;
    const double high = value + DOUBLE_KEY_TOLERANCE;
    for (Handle child = parent != nullptr ? FirstChild(parent) : nullptr; child != nullptr; child = child->next)
        if (child->type == type) {
            const double x = key.Of(child);
            if (low <= x && x <= high)
                return child;
        }
    return nullptr;
}

// PlyResultAt with the key of the ply results read at its place.
Handle PlyResultAt(double theta, const VarAtPlace<double>& key)
{
    Handle ply = CurrentOrNull(IT_PLY);
    return ply != nullptr ? ChildByKey(ply, IT_PLYRES, key, theta) : nullptr;
}

// Makes the layer's ply current, and its on-axis result when it has one; a
// layer without ply leaves no ply current, so that no other layer's ply
// answers for it. The on-axis result (PlyResultAt(0.0)), or null.
Handle SelectLayerPly(Handle layer)
{
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    if (ply == nullptr) {
        ClearCurrentItemTree(IT_PLY);
        return nullptr;
    }
    SetCurrentItem(ply);
    Handle onAxis = PlyResultAt(0.0);
    if (onAxis != nullptr)
        SetCurrentItem(onAxis);
    return onAxis;
}

// The layer load-response items of one loading, by load type.
using LayerItems = std::array<Handle, LOAD_TYPE_COUNT>;

// The load types of the stand-ins of a pending block's view
// (LayerPassBlock::termStandIns).
constexpr int TermTypes[4] = {LLR_VAR_TEMP, LLR_VAR_MOIST, LLR_CONST_TEMP, LLR_CONST_MOIST};

// The first load-response item of each load type for the loading among the
// layer result's children, in one pass; with a view of the layer result's
// pending block (pending), records among them and the stand-ins of the
// deferred items of the thermal and moisture terms.
// With walked (and pending), the load types found among the children and
// records go there, and when there are none the stand-ins are left to the
// caller: nothing is set then, and present is 0.
LayerItems CollectLayerItems(const LayerResponseKeys& keys, Handle layerResult, Handle loading,
                             const LayerPassBlock* pending, LoadTypeSet* present = nullptr,
                             LoadTypeSet* walked = nullptr)
{
    // With pending, only the items of the load types found are set (the
    // callers read no other), else every other one is null.
    LayerItems items;
    if (pending == nullptr)
        items.fill(nullptr);
    LoadTypeSet found = 0;
    auto visit = [&](Handle child) __attribute__((always_inline)) {
        if (child->type != IT_LAYRESXX || keys.loading.Of(child) != loading)
            return false;
        int loadType = keys.loadType.Of(child);
        if (loadType >= 0 && loadType < LOAD_TYPE_COUNT && (found & TypeBit(loadType)) == 0) {
            items[loadType] = child;
            found |= TypeBit(loadType);
        }
        return false;
    };
    if (pending == nullptr) {
        ForEachChildOrRecordIf(false, layerResult, visit);
    } else {
        ForEachChildOrRecordOf(layerResult, pending->records, visit);
        if (walked != nullptr && (*walked = found) == 0) {
            if (present != nullptr)
                *present = 0;
            return items;
        }
        // The stand-ins are of the load types of the thermal and moisture
        // terms alone (those of DifferencesSlot), set where those are null.
        const LoadTypeSet walkedTypes = found;
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            if ((walkedTypes & TypeBit(TermTypes[k])) == 0) {
                items[TermTypes[k]] = pending->termStandIns[k];
                if (pending->termStandIns[k] != nullptr)
                    found |= TypeBit(TermTypes[k]);
            }
    }
    if (present != nullptr)
        *present = found;
    return items;
}

// The item of the load type from the collected ones, made under the layer
// result when missing.
Handle FindOrCreateLayerItem(Handle layerResult, LayerItems& items, Handle loading, int loadType)
{
    if (items[loadType] == nullptr)
        items[loadType] = NewLayerResponseItem(layerResult, loading, loadType, false);
    return items[loadType];
}

// The point values of a layer's load types as the combined items take them
// (undefined values as 0), from the elementary load types' values and, in
// turn, the combined items computed from them. A load type without values
// counts as all zeros. The elementary items are new, so their shear values
// are undefined and count as +0; every sum of them is +0 as well (see
// Combine), so the combined items' shear values are +0.
class LayerValueCache {
public:
    // Every load type counts as zeros until its values are set or made,
    // each once at most.
    LayerValueCache() = default;
    LayerValueCache(const LayerValueCache&) = delete;
    LayerValueCache& operator=(const LayerValueCache&) = delete;

    // The elementary load type's point values, which stay in place while the
    // cache is used; only values with undefined ones among them are copied.
    void Set(int loadType, const PointValues& point, PointSummary summary)
    {
        zero_ = summary.zero ? zero_ | TypeBit(loadType) : zero_ & ~TypeBit(loadType);
        set_ |= TypeBit(loadType);
        if (summary.defined) {
            values_[loadType] = point.data();
            return;
        }
        double* values = own_[loadType].data();
        for (int v = 0; v < POINT_VALUE_COUNT; ++v)
            values[v] = ZeroIfUndefined(point[v]);
        values_[loadType] = values;
    }

    // The created load type's values (CombinedValues): first + sign * second
    // as SumWithCut(SumWithCut(0, a), sign * b). With b = +-0 that is 0 + a
    // (x + +-0 is x, and the cut never takes a finite x != 0 or +0), and with
    // a = +-0 as well it is +0, so zero operands skip the sums.
    const double* Combine(const LoadTypeNeeds::Sum& prepared)
    {
        const ResponseSum& sum = *prepared.sum;
        const LoadTypeSet created = prepared.created, first = prepared.first, second = prepared.second;
        if ((zero_ & (first | second)) == (first | second))
            return ZeroValues.data(); // the created type stays zeros

        set_ |= created;
        if ((zero_ & second) != 0) {
            zero_ &= ~created;
            summed_ |= created;
            return values_[sum.created] = PlusZero(sum.created, sum.first);
        }
        summed_ |= created;
        const double* firstValues = ValuesOf(sum.first);
        double* createdValues = own_[sum.created].data();
        const double* secondValues = ValuesOf(sum.second);
        const double sign = sum.subtract ? -1.0 : 1.0;
        bool zero = true;
        for (int v = 0; v < POINT_VALUE_COUNT; ++v) {
            createdValues[v] = SumWithCut(SumWithCut(0.0, firstValues[v]), sign * secondValues[v]);
            zero &= createdValues[v] == 0.0;
        }
        std::fill(createdValues + POINT_VALUE_COUNT, createdValues + COMBINED_VALUE_COUNT, 0.0);
        zero_ = zero ? zero_ | created : zero_ & ~created;
        return values_[sum.created] = createdValues;
    }

private:
    // The load type's values: those set or made, else zeros.
    const double* ValuesOf(int loadType) const
    {
        return (set_ & TypeBit(loadType)) != 0 ? values_[loadType] : ZeroValues.data();
    }

    // CombinedValues of 0 + a for each value a of the first load type. The
    // values of a sum are themselves: a sum from +0 is never -0 (x + y is -0
    // only for two -0, and the cut gives +0), its NaNs are quiet, and 0 + a
    // is a then. Other values are copied, once for each place they are in.
    const double* PlusZero(int created, int firstType)
    {
        const double* first = ValuesOf(firstType);
        if ((summed_ & TypeBit(firstType)) != 0)
            return first;
        for (int k = 0; k < copyCount_; ++k)
            if (copies_[k].first == first)
                return copies_[k].copy;
        double* copy = own_[created].data();
        // Two values at a time: each lane is added as the double alone.
        static_assert(POINT_VALUE_COUNT % 2 == 0, "the point values come in pairs");
        const Pair zero = {0.0, 0.0};
#pragma GCC unroll 18
        for (int v = 0; v < POINT_VALUE_COUNT; v += 2) {
            Pair pair;
            std::memcpy(&pair, first + v, sizeof pair);
            pair = zero + pair;
            std::memcpy(copy + v, &pair, sizeof pair);
        }
        std::fill(copy + POINT_VALUE_COUNT, copy + COMBINED_VALUE_COUNT, 0.0);
        copies_[copyCount_++] = {first, copy};
        return copy;
    }

    struct Copy {
        const double* first;
        const double* copy;
    };

    // Of each load type, one bit each: whether its values are all 0,
    // whether they were set or made (values_ holds them; else they are
    // zeros) and whether they were made by Combine.
    LoadTypeSet zero_ = EveryLoadType;
    LoadTypeSet set_ = 0;
    LoadTypeSet summed_ = 0;
    std::array<const double*, LOAD_TYPE_COUNT> values_;
    std::array<CombinedValues, LOAD_TYPE_COUNT> own_; // the values kept here
    std::array<Copy, LOAD_TYPE_COUNT> copies_;
    int copyCount_ = 0;
};

// The laminate's mid-plane strains and curvatures of one load type as
// ResponseMidPlanes holds them, undefined ones as 0.
std::array<double, 6> MidPlaneOf(Handle item)
{
    std::array<double, 6> values;
    for (int c = 0; c < 6; ++c)
        values[c] = ZeroIfUndefined(GetItemDoubleVar(MidPlaneVars[c], item));
    return values;
}

// The mid-planes of a load response's elementary loads in the order of the
// layer pass's steps, made once for all its layers.
// With whether the thermal and moisture loads' mid-planes are all zero
// (of both parts).
struct StepMidPlanes : std::array<MidPlane, std::tuple_size_v<ResponseMidPlanes>> {
    bool hygroZero = false;
};

// Sets hygroZero from the steps' mid-planes.
inline void FindHygroZero(StepMidPlanes& steps)
{
    static_assert(LayerSteps[2].split == nullptr && LayerSteps[5].split == nullptr,
                  "the mechanical steps are the third of each part, the others split");
    steps.hygroZero = steps[0].zero && steps[1].zero && steps[3].zero && steps[4].zero;
}

StepMidPlanes StepMidPlanesOf(const ResponseMidPlanes& midPlanes)
{
    StepMidPlanes steps;
    for (size_t s = 0; s < steps.size(); ++s)
        steps[s] = MidPlane{midPlanes[s]};
    FindHygroZero(steps);
    return steps;
}

// Takes a layer's angle phi and its ply's on-axis reduced stiffness Q into
// the inputs: stores the transformation at phi and computes the current
// ply's result at phi when missing. onAxis is the current ply's on-axis
// result as SelectLayerPly found it, which stands while no result is
// computed. The result at phi, or null.
Handle ReadLayerOptics(LayerResponseInputs& inputs, double phi, Handle onAxis)
{
    inputs.phi = phi;
    SetTransformationAngle(phi);
    Handle plyResult = nullptr;
    if (CurrentOrNull(IT_PLY) != nullptr && (plyResult = PlyResultAt(phi)) == nullptr) {
        PlyCalc2DEng(phi);
        plyResult = PlyResultAt(phi);
        onAxis = PlyResultAt(0.0);
    }
    const double* Q = ItemMatrix(onAxis, VRP_Q_bar);
    inputs.hasStiffness = Q != nullptr;
    if (Q != nullptr)
        std::copy(Q, Q + 9, inputs.stiffness.begin());
    inputs.hasPlyResult = plyResult != nullptr;
    return plyResult;
}

// The stiffness marks (see OpticsCache::For): the last one given, with the
// stiffness it was given to (and whether there was one), which a reading of
// the same stiffness, bit for bit, takes again; any other reading takes a
// new one.
struct StiffnessMarks {
    uint64_t last = 0;
    bool has = false;
    std::array<double, 9> stiffness{};

    uint64_t For(const double* Q)
    {
        if (last != 0 && has == (Q != nullptr) && (Q == nullptr || std::memcmp(Q, stiffness.data(), sizeof stiffness) == 0))
            return last;
        has = Q != nullptr;
        if (has)
            std::memcpy(stiffness.data(), Q, sizeof stiffness);
        return ++last;
    }
};
thread_local StiffnessMarks stiffnessMarks;

// The optics made by earlier passes, kept from pass to pass: each entry is
// checked against the inputs bit for bit.
thread_local OpticsCache keptOptics;

// The expansion coefficients of a split in laminate axes, from the ply's
// result at the layer's angle, scaled; undefined ones as 0.
using Expansion = std::array<double, 3>;

using ThreeVars = std::array<VarAtPlace<double>, 3>;

// The three variables of the list, read one by one as DoubleVarList reads
// them.
inline std::array<double, 3> ReadThree(const ThreeVars& vars, Handle item)
{
    return {vars[0].Of(item), vars[1].Of(item), vars[2].Of(item)};
}

[[gnu::always_inline]] inline Expansion ExpansionOf(const HygroSplit& split, const ThreeVars& coefficients,
                                                    Handle plyResult)
{
    const Expansion a = ReadThree(coefficients, plyResult);
    const double scale = split.scale;
    return {IsDefined(a[0]) ? scale * a[0] : 0.0, IsDefined(a[1]) ? scale * a[1] : 0.0,
            IsDefined(a[2]) ? scale * a[2] : 0.0};
}

// The free part of a layer's thermal or moisture strains: the free
// expansion a v at each point (v the layer's difference at the point,
// undefined as 0).
PointStrains FreeHygroStrains(const Expansion& expansion, const std::array<double, 3>& differences)
{
    const double* a = expansion.data();
    PointStrains freeStrains;
    for (int p = 0; p < 3; ++p) {
        double v = ZeroIfUndefined(differences[p]);
        for (int c = 0; c < 3; ++c)
            freeStrains[p][c] = a[c] * v;
    }
    return freeStrains;
}

// True when every free strain FreeHygroStrains gives is 0 (of either sign)
// without computing them: the coefficients are all 0 and the differences
// (undefined as 0) finite.
bool FreeHygroStrainsZero(const Expansion& expansion, const std::array<double, 3>& differences)
{
    const uint64_t coefficientBits = (std::bit_cast<uint64_t>(expansion[0]) | std::bit_cast<uint64_t>(expansion[1]) |
                                      std::bit_cast<uint64_t>(expansion[2]))
                                     << 1;
    return coefficientBits == 0 && std::isfinite(ZeroIfUndefined(differences[0])) &&
           std::isfinite(ZeroIfUndefined(differences[1])) && std::isfinite(ZeroIfUndefined(differences[2]));
}

// The stress-producing part of a layer's thermal or moisture strains: the
// total strain (undefined as 0) minus the free part.
PointStrains ResidualHygroStrains(const PointStrains& total, const PointStrains& freeStrains)
{
    PointStrains residualStrains;
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c)
            residualStrains[p][c] = ZeroIfUndefined(total[p][c]) - freeStrains[p][c];
    return residualStrains;
}

// The layer's differences of a load kind: those LamCalcLayerHygroTerms gave
// it, else undefined.
std::array<double, 3> DifferencesOf(const LayerDifferences& differences, size_t layer)
{
    return layer < differences.layers.size() ? differences.layers[layer] : std::array{DBL_MAX, DBL_MAX, DBL_MAX};
}

// The variable lists of the layer items' values and of the ply result's
// expansion coefficients.
// The depths and angle of a stack layer.
constexpr int LayerVars[3] = {VRY_Lzt, VRY_Lzb, VRY_Ltheta};

struct LayerValueLists {
    ThreeVars layer{VarAtPlace<double>{LayerVars[0]}, VarAtPlace<double>{LayerVars[1]},
                    VarAtPlace<double>{LayerVars[2]}};
    DoubleVarList<6> midPlane{MidPlaneVars};
    DoubleVarList<POINT_VALUE_COUNT> point{PointVarList};
    DoubleVarList<COMBINED_VALUE_COUNT> combined{CombinedVarList.data()};
    DoubleVarList<COMBINED_VALUE_COUNT - POINT_VALUE_COUNT> shear{CombinedVarList.data() + POINT_VALUE_COUNT};
    ThreeVars thermalCoefficients{VarAtPlace<double>{ThermalSplit.coefficients[0]},
                                  VarAtPlace<double>{ThermalSplit.coefficients[1]},
                                  VarAtPlace<double>{ThermalSplit.coefficients[2]}};
    ThreeVars moistureCoefficients{VarAtPlace<double>{MoistureSplit.coefficients[0]},
                                   VarAtPlace<double>{MoistureSplit.coefficients[1]},
                                   VarAtPlace<double>{MoistureSplit.coefficients[2]}};
    // The keys of the layer results and of the ply results: their angles.
    VarAtPlace<double> layerResultTheta{VRY_theta};
    VarAtPlace<double> plyResultTheta{VRP_theta};
    // The places of the first strain and of the first stress of the combined
    // values in layer load-response items when those lie in two runs at
    // their places, the strains (STRAIN_COUNT of them) and the stresses with
    // the transverse shear values after them; -1 when they lie otherwise.
    static constexpr int STRAIN_COUNT = POINT_VALUE_COUNT / 2;
    int strainRun = -1;
    int stressRun = -1;

    // The places of the mid-plane values (MidPlaneVars) in items of their
    // type, when all are at their places (midPlaneDirect).
    int midPlaneOwner = GetVarDef(MidPlaneVars[0])->ownerType;
    std::array<int, 6> midPlanePlaces{};
    bool midPlaneDirect = true;

    // The places of the depths and angle (LayerVars) in stack layers, when
    // all are at their places (layerDirect).
    std::array<int, 3> layerPlaces{};
    bool layerDirect = true;

    LayerValueLists()
    {
        for (int c = 0; c < 3; ++c)
            layerDirect = (layerPlaces[c] = DirectPlace(IT_LAYER, LayerVars[c], SK_DOUBLE)) >= 0 && layerDirect;
        for (int c = 0; c < 6; ++c)
            midPlaneDirect = (midPlanePlaces[c] = DirectPlace(midPlaneOwner, MidPlaneVars[c], SK_DOUBLE)) >= 0 &&
                             midPlaneDirect;
        int places[COMBINED_VALUE_COUNT];
        for (int v = 0; v < COMBINED_VALUE_COUNT; ++v)
            if ((places[v] = DirectPlace(IT_LAYRESXX, CombinedVarList[v], SK_DOUBLE)) < 0)
                return;
        for (int v = 1; v < COMBINED_VALUE_COUNT; ++v)
            if (v != STRAIN_COUNT && places[v] != places[v - 1] + static_cast<int>(sizeof(double)))
                return;
        strainRun = places[0];
        stressRun = places[STRAIN_COUNT];
    }

    // midPlane.Read, the values read one by one at their places when they
    // are there.
    [[gnu::always_inline]] void ReadMidPlane(Handle item, double* values) const
    {
        if (midPlaneDirect && item != nullptr && item->type == midPlaneOwner) {
#pragma GCC unroll 6
            for (int c = 0; c < 6; ++c)
                values[c] = DoubleAt(item, midPlanePlaces[c]);
            return;
        }
        midPlane.Read(item, values);
    }

    // ReadThree of the layer values of a stack layer (of type IT_LAYER),
    // read at their places when they are there.
    [[gnu::always_inline]] std::array<double, 3> ReadLayer(Handle stackLayer) const
    {
        if (layerDirect)
            return {DoubleAt(stackLayer, layerPlaces[0]), DoubleAt(stackLayer, layerPlaces[1]),
                    DoubleAt(stackLayer, layerPlaces[2])};
        return ReadThree(layer, stackLayer);
    }
};

// +0 into each of the n values from p.
// Four at a time, and the pair left over.
template <int N>
[[gnu::always_inline]] inline void FillPlusZeros(double* p)
{
    static_assert(N % 2 == 0, "the values come in pairs");
    const Quad zeros = {0.0, 0.0, 0.0, 0.0};
#pragma GCC unroll 8
    for (int k = 0; k + 4 <= N; k += 4)
        std::memcpy(p + k, &zeros, sizeof zeros);
    if constexpr (N % 4 != 0) {
        const Pair zero = {0.0, 0.0};
        std::memcpy(p + N - 2, &zero, sizeof zero);
    }
}

// Writes ZeroValues into a layer load-response item through lists.combined
// (whole) or lists.shear (the transverse shear values alone).
[[gnu::noinline]] void WriteZerosThroughLists(Handle item, const LayerValueLists& lists, bool whole)
{
    if (whole)
        lists.combined.Write(item, ZeroValues.data());
    else
        lists.shear.Write(item, ZeroValues.data() + POINT_VALUE_COUNT);
}

// WriteZerosThroughLists into a layer load-response item whose lists' runs
// are found, at the values' places.
[[gnu::always_inline]] inline void WriteZerosInRuns(Handle item, const LayerValueLists& lists, bool whole)
{
    constexpr int StressCount = COMBINED_VALUE_COUNT - LayerValueLists::STRAIN_COUNT;
    constexpr int ShearCount = COMBINED_VALUE_COUNT - POINT_VALUE_COUNT;
    double* stresses = &DoubleAt(item, lists.stressRun);
    if (whole) {
        FillPlusZeros<LayerValueLists::STRAIN_COUNT>(&DoubleAt(item, lists.strainRun));
        FillPlusZeros<StressCount>(stresses);
    } else {
        FillPlusZeros<ShearCount>(stresses + (StressCount - ShearCount));
    }
}

// WriteZerosThroughLists, at the values' places when the lists' runs allow.
[[gnu::always_inline]] inline void WriteZeros(Handle item, const LayerValueLists& lists, bool whole)
{
    if (item != nullptr && item->type == IT_LAYRESXX && lists.stressRun >= 0) {
        WriteZerosInRuns(item, lists, whole);
        return;
    }
    WriteZerosThroughLists(item, lists, whole);
}

// Writes the combined values into a layer load-response item as
// lists.combined writes them: at their places, in their two runs, when the
// lists' runs allow.
[[gnu::always_inline]] inline void WriteCombined(Handle item, const double* values, const LayerValueLists& lists)
{
    if (item != nullptr && item->type == IT_LAYRESXX && lists.stressRun >= 0) {
        constexpr int StrainCount = LayerValueLists::STRAIN_COUNT;
        std::memcpy(&DoubleAt(item, lists.strainRun), values, sizeof(double) * StrainCount);
        std::memcpy(&DoubleAt(item, lists.stressRun), values + StrainCount,
                    sizeof(double) * (COMBINED_VALUE_COUNT - StrainCount));
        return;
    }
    lists.combined.Write(item, values);
}

// The look-ups of a layer pass in the plies of its layers, kept from layer
// to layer while they find the same: of the ply selected last, its on-axis
// result, whether its layers may pend and its results at the angles met
// (exactly) with their expansion coefficients. Nothing the pass does between
// its layers changes a ply's results but computing one (PlyCalc2DEng),
// after which the results at the angles are looked up again. They are kept
// from pass to pass as well (BeginPass).
class PassPlies {
public:
    PassPlies() = default;
    PassPlies(const PassPlies&) = delete;
    PassPlies& operator=(const PassPlies&) = delete;

    // Starts a pass whose ply results are found by their key in the lists.
    // What the passes before found is kept while no item of the types it
    // was read from has changed since the last pass ended (their change
    // count, in the same store layout) and the on-axis stiffness read holds
    // the same bits: the ply results are computed straight into their items
    // (not counted), from the ply's values, which are. Else it is forgotten.
    // Nothing is current as a pass before left it, nor does any inputs hold
    // the stiffness yet.
    void BeginPass(const LayerValueLists& lists)
    {
        if (theta_ != &lists.plyResultTheta || changes_ != ChangeCount() || layout_ != StoreLayoutGeneration() ||
            (stiffnessRead_ && !StiffnessHolds()))
            Forget();
        theta_ = &lists.plyResultTheta;
        selected_ = false;
        stiffnessInputs_ = nullptr;
        anglePending_ = false;
    }

    // Ends the pass: SettleAngle, and what it found is kept for the next.
    void EndPass()
    {
        SettleAngle();
        changes_ = ChangeCount();
        layout_ = StoreLayoutGeneration();
    }

    // SelectLayerPly. The ply selected last, with its on-axis result, is
    // left current as it is: nothing of a pass makes an item below a ply
    // current but a ply computation (ReadOptics), after which it is made
    // current again.
    Handle Select(Handle layer)
    {
        Handle ply = GetItemPtrVar(VRY_LhPly, layer);
        if (ply == nullptr) {
            ClearCurrentItemTree(IT_PLY);
            Forget();
            return nullptr;
        }
        if (ply == ply_ && selected_)
            return onAxis_;
        SetCurrentItem(ply);
        if (ply != ply_) {
            Forget();
            ply_ = ply;
            onAxis_ = PlyResultAt(0.0, *theta_);
            stiffnessRead_ = false;
        }
        if (onAxis_ != nullptr)
            SetCurrentItem(onAxis_);
        selected_ = onAxis_ != nullptr;
        return onAxis_;
    }

    // LayerPlyMayPend of the layer selected last.
    bool MayPend(Handle layer)
    {
        if (ply_ == nullptr)
            return LayerPlyMayPend(layer);
        if (!mayPendKnown_) {
            mayPend_ = LayerPlyMayPend(layer);
            mayPendKnown_ = true;
        }
        return mayPend_;
    }

    // ReadLayerOptics for the layer selected last, with the expansion
    // coefficients of its result at phi in the inputs (zeros without one, as
    // the stiffness without on-axis result, as in new inputs). That result,
    // or null.
    // The transformation angle is set to phi when a ply result is computed
    // and else by SettleAngle: nothing else of a pass reads it.
    // beforeComputing is called before a ply result is computed.
    // An angle met before whose stiffness the inputs hold already is taken
    // in line.
    template <typename BeforeComputing>
    [[gnu::always_inline]] Handle ReadOptics(LayerResponseInputs& inputs, double phi, const LayerValueLists& lists,
                                             BeforeComputing beforeComputing)
    {
        if (stiffnessRead_ && stiffnessInputs_ == &inputs && inputsMark_ == stiffnessMark_) {
            const uint64_t bits = std::bit_cast<uint64_t>(phi);
            for (int k = 0; k < angleCount_; ++k)
                if (angles_[k].phi == bits) {
                    // An angle's entry has a result (see ReadOpticsLooked).
                    const AtAngle& known = angles_[k];
                    inputs.phi = phi;
                    angle_ = phi;
                    anglePending_ = true;
                    inputs.hasPlyResult = true;
                    inputs.expansions[0] = known.expansions[0];
                    inputs.expansions[1] = known.expansions[1];
                    return known.result;
                }
        }
        return ReadOpticsLooked(inputs, phi, lists, beforeComputing);
    }

    // ReadOptics for inputs whose angle or stiffness is not taken in line.
    template <typename BeforeComputing>
    [[gnu::noinline]] Handle ReadOpticsLooked(LayerResponseInputs& inputs, double phi, const LayerValueLists& lists,
                                              BeforeComputing beforeComputing)
    {
        inputs.phi = phi;
        angle_ = phi;
        anglePending_ = true;
        const uint64_t bits = std::bit_cast<uint64_t>(phi);
        const AtAngle* known = nullptr;
        for (int k = 0; k < angleCount_ && known == nullptr; ++k)
            if (angles_[k].phi == bits)
                known = &angles_[k];
        Handle plyResult = known != nullptr ? known->result : nullptr;
        if (known == nullptr && CurrentOrNull(IT_PLY) != nullptr &&
            (plyResult = PlyResultAt(phi, *theta_)) == nullptr) {
            beforeComputing();
            SettleAngle();
            selected_ = false;
            PlyCalc2DEng(phi);
            plyResult = PlyResultAt(phi, *theta_);
            onAxis_ = PlyResultAt(0.0, *theta_);
            angleCount_ = 0;
            stiffnessRead_ = false;
        }
        // The on-axis stiffness of the result, read once for it, with its
        // mark: nothing of a pass changes it while it is read.
        if (!stiffnessRead_) {
            stiffness_ = ItemMatrix(onAxis_, VRP_Q_bar);
            stiffnessRead_ = true;
            if (stiffness_ != nullptr)
                std::memcpy(stiffnessBits_.data(), stiffness_, sizeof stiffnessBits_);
            stiffnessMark_ = stiffnessMarks.For(stiffness_);
        }
        // Inputs that took the stiffness of the mark last hold it still.
        if (stiffnessInputs_ != &inputs || inputsMark_ != stiffnessMark_) {
            const double* Q = stiffness_;
            inputs.hasStiffness = Q != nullptr;
            if (Q != nullptr)
                std::memcpy(inputs.stiffness.data(), Q, sizeof inputs.stiffness);
            else
                inputs.stiffness.fill(0.0);
            stiffnessInputs_ = &inputs;
            inputsMark_ = stiffnessMark_;
        }
        inputs.hasPlyResult = plyResult != nullptr;
        if (plyResult == nullptr) {
            inputs.expansions[0].fill(0.0);
            inputs.expansions[1].fill(0.0);
            return nullptr;
        }
        if (known != nullptr) {
            inputs.expansions[0] = known->expansions[0];
            inputs.expansions[1] = known->expansions[1];
            return plyResult;
        }
        inputs.expansions[0] = ExpansionOf(ThermalSplit, lists.thermalCoefficients, plyResult);
        inputs.expansions[1] = ExpansionOf(MoistureSplit, lists.moistureCoefficients, plyResult);
        if (ply_ != nullptr && angleCount_ < ANGLE_CAPACITY)
            angles_[angleCount_++] = {bits, plyResult, {inputs.expansions[0], inputs.expansions[1]}};
        return plyResult;
    }

    // The stiffness mark of the inputs ReadOptics gave last: the same for
    // inputs with the stiffness of one reading (see OpticsCache::For).
    uint64_t StiffnessMark() const { return stiffnessMark_; }

    // Sets the transformation angle to the angle ReadOptics took last, if
    // it is not set yet, as ReadLayerOptics sets it.
    void SettleAngle()
    {
        if (anglePending_)
            SetTransformationAngle(angle_);
        anglePending_ = false;
    }

    // Forgets every look-up.
    void Forget()
    {
        ply_ = onAxis_ = nullptr;
        stiffnessRead_ = false;
        selected_ = false;
        mayPendKnown_ = false;
        angleCount_ = 0;
    }

private:
    // The change count of the types the look-ups read: the plies and their
    // results, environments and strength sets (which a ply's values may be
    // read from).
    static uint64_t ChangeCount() { return StoreChangeCount({IT_PLY, IT_PLYRES, IT_PLYENVIRON, IT_STRESS}); }

    // True when the on-axis stiffness read holds the bits it held then.
    bool StiffnessHolds() const
    {
        if (stiffness_ == nullptr)
            return true;
        return std::memcmp(stiffness_, stiffnessBits_.data(), sizeof stiffnessBits_) == 0;
    }

    struct AtAngle {
        uint64_t phi; // the bits of the angle
        Handle result;
        Expansion expansions[2];
    };
    static constexpr int ANGLE_CAPACITY = 8;

    const VarAtPlace<double>* theta_ = nullptr; // the key of the ply results
    // The change count and store layout when the last pass ended.
    uint64_t changes_ = 0;
    uint64_t layout_ = 0;
    Handle ply_ = nullptr;
    Handle onAxis_ = nullptr;
    // ItemMatrix of onAxis_'s on-axis stiffness, when read since onAxis_
    // was found.
    const double* stiffness_ = nullptr;
    std::array<double, 9> stiffnessBits_{}; // the values read there
    bool stiffnessRead_ = false;
    uint64_t stiffnessMark_ = 0;
    // The inputs that took the stiffness of inputsMark_ last (nothing but
    // ReadOptics writes their stiffness).
    const LayerResponseInputs* stiffnessInputs_ = nullptr;
    uint64_t inputsMark_ = 0;
    bool selected_ = false; // ply_ and onAxis_ are current as Select left them
    bool mayPendKnown_ = false;
    bool mayPend_ = true;
    std::array<AtAngle, ANGLE_CAPACITY> angles_;
    int angleCount_ = 0;
    double angle_ = 0.0;
    bool anglePending_ = false;
};

// The ply look-ups of the passes, kept from pass to pass (see
// PassPlies::BeginPass).
thread_local PassPlies keptPlies;

// A layer's values on local arrays, from the run's mid-planes and the
// layer's inputs and optics: the point values of the elementary load types
// and the combined values of the combined types, of the wanted load types
// and of what their sums need. A load type that is not wanted and whose
// strains are all 0 counts as zeros without its values (only the sums read
// it, and take it so). Without laminateStresses the laminate-axis stresses
// of every load type are left out: a combined value comes from the values at
// its place alone, and the shortcuts that values all 0 or all defined allow
// are exact at every place whose values are, so the other values are those
// computed with them.
class LayerValues {
public:
    LayerValues(const StepMidPlanes& midPlanes, const LayerResponseInputs& inputs, const LayerOptics& optics,
                const LoadTypeNeeds& needs, bool laminateStresses = true)
    {
        // Each elementary load type is set once at most: one that is not set
        // counts as zeros in the cache (see LayerValueCache).
        auto setValues = [&](int loadType, const PointStrains& strains) {
            PointValues& values = point_[loadType];
            if ((needs.wanted & TypeBit(loadType)) != 0 || !optics.KeepsZero(strains))
                cache_.Set(loadType, values, optics.Values(strains, values, laminateStresses));
        };
        // Whether the zero mid-planes give zero strains at the layer's depths
        // that keep their values zero (LayerOptics::KeepsZero).
        const bool zeroMidPlanesKept = optics.KeepsZeroStrains() && MidPlane::ZeroStrainsAt(inputs.zt, inputs.zb);
        if (needs.wanted == FailureLoadTypes && zeroMidPlanesKept &&
            ThermalAndMoisturePartsSkipped(midPlanes, inputs)) {
            TakeActualLoads(midPlanes, inputs, optics, laminateStresses);
            return;
        }
#pragma GCC unroll 6
        for (int s = 0; s < STEP_COUNT; ++s) {
            const LayerStep& step = LayerSteps[s];
            const LoadTypeNeeds::Step& stepNeeds = needs.steps[s];
            const bool split = step.split != nullptr && inputs.hasPlyResult;
            const bool residualNeeded = split && stepNeeds.residualNeeded;
            // A load type that is not wanted takes the zero strains of a zero
            // mid-plane as zeros without computing them, unless the
            // stress-producing part needs them.
            const MidPlane& midPlane = midPlanes[s];
            const bool zeroUnwanted = !stepNeeds.wanted && midPlane.zero && zeroMidPlanesKept;
            PointStrains strains;
            if (!zeroUnwanted || residualNeeded)
                strains = midPlane.At(inputs.zt, inputs.zb);
            if (!zeroUnwanted)
                setValues(step.loadType, strains);
            if (!split)
                continue;
            const Expansion& expansion = inputs.expansions[step.quantity];
            const std::array<double, 3>& differences = inputs.differences[step.part][step.quantity];
            // Free strains that are all 0 of a part that is not wanted are
            // zeros, as setValues would take them, unless the
            // stress-producing part needs them.
            if (!residualNeeded && !stepNeeds.freeWanted && optics.KeepsZeroStrains() &&
                FreeHygroStrainsZero(expansion, differences))
                continue;
            const PointStrains freeStrains = FreeHygroStrains(expansion, differences);
            setValues(stepNeeds.freeType, freeStrains);
            if (residualNeeded)
                setValues(stepNeeds.residualType, ResidualHygroStrains(strains, freeStrains));
        }
        for (int k = 0; k < needs.sumCount; ++k)
            combined_[needs.sums[k].sum->created] = cache_.Combine(needs.sums[k]);
        combinedTypes_ = needs.combined;
    }
    LayerValues(const LayerValues&) = delete;
    LayerValues& operator=(const LayerValues&) = delete;

    // True when the values of the needs are the actual loads alone that
    // TakeActualLoads computes, as the constructor finds it.
    // With depthsBounded, the inputs' depths are known within
    // LayerOptics::StrainFactorBound (PointDepths::bounded): defined, and
    // finite with their sum.
    static bool ActualLoadsAlone(const StepMidPlanes& midPlanes, const LayerResponseInputs& inputs,
                                 const LayerOptics& optics, const LoadTypeNeeds& needs, bool depthsBounded = false)
    {
        return needs.wanted == FailureLoadTypes && midPlanes.hygroZero &&
               ActualLoadsAloneOfLayer(inputs, optics, depthsBounded);
    }

    // ActualLoadsAlone of the failure's load types (FailureLoadTypeNeeds)
    // for mid-planes whose thermal and moisture ones are zero (hygroZero):
    // what of it the layer alone settles. Mid-planes whose hygroZero is not
    // set never give the actual loads alone.
    static bool ActualLoadsAloneOfLayer(const LayerResponseInputs& inputs, const LayerOptics& optics,
                                        bool depthsBounded = false)
    {
        return optics.KeepsZeroStrains() && (depthsBounded || MidPlane::ZeroStrainsAt(inputs.zt, inputs.zb)) &&
               FreeHygroPartsSkipped(inputs);
    }

    // For the values of ActualLoadsAlone: writes the actual loads of the
    // variable and the constant part into their items (items[0], [1]) whole,
    // as Write writes them, without making them on local arrays. Each item
    // is a layer load-response item, and the lists' runs are found. Returns
    // the parts written as zeros (ZeroValues): bit 0 the variable part's,
    // bit 1 the constant part's.
    // The mid-planes are those of both parts' mechanical loads and the
    // depths the layer's (PointDepths of its zt and zb).
    [[gnu::always_inline]] static unsigned WriteActualLoads(const ActualLoadMidPlanes& midPlanes,
                                                            const PointDepths& depths, const LayerOptics& optics,
                                                            bool laminateStresses, const Handle items[2],
                                                            const LayerValueLists& lists)
    {
        unsigned zeros = 0;
#pragma GCC unroll 2
        for (int part = 0; part < 2; ++part) {
            Handle item = items[part];
            const PointRuns runs{&DoubleAt(item, lists.strainRun), &DoubleAt(item, lists.stressRun)};
            if (!laminateStresses && midPlanes.acrossPoints[part] && depths.bounded) {
                const int written = ActualLoadAcrossPoints(midPlanes, part, depths, optics, runs);
                if (written > 0)
                    continue;
                if (written == 0) {
                    WriteZerosInRuns(item, lists, true);
                    zeros |= 1u << part;
                    continue;
                }
            }
            if (!ActualLoadInto(midPlanes, part, depths, optics, laminateStresses, runs)) {
                WriteZerosInRuns(item, lists, true);
                zeros |= 1u << part;
            }
        }
        return zeros;
    }

private:
    // Of each part, its actual load.
    static constexpr int ActualLoadTypes[2] = {LLR_VAR_ACT, LLR_CONST_ACT};

    // A part's actual load as TakeActualLoads takes it, from the mid-plane of
    // its mechanical load (midPlanes' of the part) at the depths: its point
    // values followed by the transverse shear values after the stresses,
    // written into the runs. False, with nothing of it to be used, when it is
    // zeros (ZeroValues).
    [[gnu::always_inline]] static bool ActualLoadInto(const ActualLoadMidPlanes& midPlanes, int part,
                                                      const PointDepths& depths, const LayerOptics& optics,
                                                      bool laminateStresses, PointRuns sum)
    {
        if (midPlanes.zero[part])
            return false;
        // Every caller has found ZeroStrainsAt the layer's depths.
        PointStrains strains;
        const uint64_t largest = StrainsAt(midPlanes.lanes[part], depths, strains, midPlanes.bounded[part]);
        // Strains all 0 (of either sign) are kept zero (KeepsZero).
        if (largest == 0 && optics.KeepsZeroStrains())
            return false;
        // 0 + an undefined value's mark is the mark, and 0 + any other
        // value is no mark: undefined values as 0 after the sum from +0
        // are those before it, summed from +0.
        const PointSummary summary = optics.PlusZeroValues(strains, largest, sum, laminateStresses);
        if (summary.zero)
            return false;
        if (!summary.defined)
            for (int v = 0; v < POINT_VALUE_COUNT; ++v)
                sum[v] = ZeroIfUndefined(sum[v]);
        // The transverse shear values follow the stresses in both runs.
        FillPlusZeros<COMBINED_VALUE_COUNT - POINT_VALUE_COUNT>(sum.stresses + PointRuns::HALF);
        return true;
    }

    // ActualLoadInto without the laminate-axis stresses of a part whose
    // mid-plane is not zero and, with the depths, bounded, its products taken
    // for the three points at once where their checks allow: 1 when it wrote
    // the part's values, 0 when they are zeros, -1 when it took nothing, with
    // nothing of it to be used (ActualLoadInto takes the part then).
    [[gnu::always_inline]] static int ActualLoadAcrossPoints(const ActualLoadMidPlanes& midPlanes, int part,
                                                             const PointDepths& depths, const LayerOptics& optics,
                                                             PointRuns sum)
    {
        Quad strains[3];
        const uint64_t largest = midPlanes.StrainsAcrossPoints(part, depths, strains);
        // Strains all 0 (of either sign) are kept zero (KeepsZero).
        if (largest == 0)
            return optics.KeepsZeroStrains() ? 0 : -1;
        PointSummary summary;
        if (!optics.PlusZeroPlyValuesAcrossPoints(strains, largest, sum, summary))
            return -1;
        // As ActualLoadInto takes the summary.
        if (summary.zero)
            return 0;
        if (!summary.defined)
            for (int v = 0; v < POINT_VALUE_COUNT; ++v)
                sum[v] = ZeroIfUndefined(sum[v]);
        FillPlusZeros<COMBINED_VALUE_COUNT - POINT_VALUE_COUNT>(sum.stresses + PointRuns::HALF);
        return 1;
    }

    // True when the loop over the steps would set none of the thermal and
    // moisture load types nor their free parts (zero mid-planes kept at the
    // layer's depths given): their mid-planes are zero and, with a ply result,
    // their free strains are zeros (FreeHygroStrainsZero of every part and
    // quantity).
    static bool ThermalAndMoisturePartsSkipped(const StepMidPlanes& midPlanes, const LayerResponseInputs& inputs)
    {
        return midPlanes.hygroZero && FreeHygroPartsSkipped(inputs);
    }

    // ThermalAndMoisturePartsSkipped of mid-planes whose thermal and
    // moisture ones are zero: the free strains' part of it.
    static bool FreeHygroPartsSkipped(const LayerResponseInputs& inputs)
    {
        static_assert(LayerSteps[0].loadType == LLR_VAR_TEMP && LayerSteps[1].loadType == LLR_VAR_MOIST &&
                          LayerSteps[2].loadType == LLR_VAR_MECH && LayerSteps[3].loadType == LLR_CONST_TEMP &&
                          LayerSteps[4].loadType == LLR_CONST_MOIST && LayerSteps[5].loadType == LLR_CONST_MECH,
                      "the mechanical steps are the third of each part, the others split");
        if (!inputs.hasPlyResult)
            return true;
        const Expansion* expansions = inputs.expansions;
        const uint64_t coefficientBits =
            (std::bit_cast<uint64_t>(expansions[0][0]) | std::bit_cast<uint64_t>(expansions[0][1]) |
             std::bit_cast<uint64_t>(expansions[0][2]) | std::bit_cast<uint64_t>(expansions[1][0]) |
             std::bit_cast<uint64_t>(expansions[1][1]) | std::bit_cast<uint64_t>(expansions[1][2]))
            << 1;
        if (coefficientBits != 0)
            return FreeStrainsOfZeroDifferences(expansions, inputs.differences);
        // An undefined difference counts as 0, which is finite as its mark
        // is. The differences are finite when every one times 0 is 0 (an
        // infinity or a NaN gives a NaN), two at a time.
        static_assert(sizeof(inputs.differences) == 12 * sizeof(double), "12 differences one after another");
        const double* differences = inputs.differences[0][0].data();
        Pair products = {0.0, 0.0};
        const Pair zero = {0.0, 0.0};
#pragma GCC unroll 6
        for (int k = 0; k < 12; k += 2) {
            Pair pair;
            std::memcpy(&pair, differences + k, sizeof pair);
            products += pair * zero;
        }
        return products[0] == 0.0 && products[1] == 0.0;
    }

    // True when the free strains are 0 (of either sign) for coefficients that
    // are not all 0: every difference is 0 (of either sign) or undefined,
    // which counts as 0, and every coefficient is finite, so that each
    // product is 0. The loop then computes them and sets none of them, as
    // their values are kept zero (KeepsZero), nor the stress-producing
    // parts, the total strains of the zero mid-planes less zeros.
    static bool FreeStrainsOfZeroDifferences(const Expansion* expansions,
                                             const std::array<double, 3> (&differences)[2][2])
    {
        static_assert(sizeof(differences) == 12 * sizeof(double), "12 differences one after another");
        const double* d = differences[0][0].data();
        for (int k = 0; k < 12; ++k)
            if (ZeroIfUndefined(d[k]) != 0.0)
                return false;
        for (int q = 0; q < 2; ++q)
            for (int c = 0; c < 3; ++c)
                if (!std::isfinite(expansions[q][c]))
                    return false;
        return true;
    }

    // The values of the actual loads alone (FailureLoadTypeNeeds) when the
    // thermal and moisture parts are skipped: the sums of each part then take
    // the actual load as 0 + the mechanical load's values, from the point
    // values as the cache holds them, or as zeros when the mechanical load
    // is left out or its values are all 0 (see LayerValueCache::Combine).
    void TakeActualLoads(const StepMidPlanes& midPlanes, const LayerResponseInputs& inputs, const LayerOptics& optics,
                         bool laminateStresses)
    {
        const ActualLoadMidPlanes mechanical{midPlanes[2], midPlanes[5]};
        const PointDepths depths{inputs.zt, inputs.zb};
#pragma GCC unroll 2
        for (int part = 0; part < 2; ++part) {
            double* sum = actual_[part].data();
            combined_[ActualLoadTypes[part]] =
                ActualLoadInto(mechanical, part, depths, optics, laminateStresses, PointRuns{sum}) ? sum
                                                                                                  : ZeroValues.data();
        }
        combinedTypes_ = FailureLoadTypes;
    }

public:
    // Writes the load type's values into the item: the combined values of a
    // combined type, else the point values.
    [[gnu::always_inline]] void Write(Handle item, int loadType, const LayerValueLists& lists) const
    {
        if ((combinedTypes_ & TypeBit(loadType)) != 0) {
            if (combined_[loadType] == ZeroValues.data())
                WriteZeros(item, lists, true);
            else
                WriteCombined(item, combined_[loadType], lists);
        } else
            lists.point.Write(item, point_[loadType].data());
    }

    // Writes the load type's point values alone into the item.
    void WritePoints(Handle item, int loadType, const LayerValueLists& lists) const
    {
        lists.point.Write(item, (combinedTypes_ & TypeBit(loadType)) != 0 ? combined_[loadType]
                                                                            : point_[loadType].data());
    }

private:
    std::array<PointValues, LOAD_TYPE_COUNT> point_;
    LayerValueCache cache_;
    // The combined values of the combined load types made (combinedTypes_).
    std::array<const double*, LOAD_TYPE_COUNT> combined_;
    LoadTypeSet combinedTypes_ = 0;
    std::array<CombinedValues, 2> actual_; // of TakeActualLoads, by part
};

// The load types of a layer's items in their order, without and with a ply
// result at the layer's angle (withResult[0], [1]): the elementary ones (with
// the free and stress-producing parts where the ply has a result at the
// layer's angle), then the combined ones (combined), of a laminate that
// stores every item or only the failure items (which have no elementary
// ones).
struct LayerItemOrder {
    std::array<int, LOAD_TYPE_COUNT> loadTypes{};
    int elementaryCount = 0;
    LoadTypeSet elementaryTypes = 0;
};

struct LayerItemOrders {
    std::array<int, SUM_COUNT> combined{};
    int combinedCount = 0;
    LayerItemOrder withResult[2];

    constexpr explicit LayerItemOrders(bool failureItemsOnly)
    {
        for (const ResponseSum& sum : ResponseSums)
            if (!failureItemsOnly || (FailureLoadTypes & TypeBit(sum.created)) != 0)
                combined[combinedCount++] = sum.created;
        for (int result = 0; result < 2; ++result) {
            LayerItemOrder& order = withResult[result];
            if (!failureItemsOnly)
                for (const LayerStep& step : LayerSteps) {
                    order.loadTypes[order.elementaryCount++] = step.loadType;
                    if (step.split == nullptr || result == 0)
                        continue;
                    order.loadTypes[order.elementaryCount++] = PartBase(step) + step.split->free;
                    order.loadTypes[order.elementaryCount++] = PartBase(step) + step.split->residual;
                }
            for (int k = 0; k < order.elementaryCount; ++k)
                order.elementaryTypes |= TypeBit(order.loadTypes[k]);
            for (int k = 0; k < combinedCount; ++k)
                order.loadTypes[order.elementaryCount + k] = combined[k];
        }
    }
};

// Of a laminate that stores every item (0) or only the failure items (1).
constexpr LayerItemOrders ItemOrdersOf[2] = {LayerItemOrders{false}, LayerItemOrders{true}};

// How a pending layer's items are left pending and which values the pass
// computes, from the elementary load types found among its children as
// records (of an earlier pass of the run) and as items: a found record gets
// its values when it is created, a found item is written; of the others, in
// the order of the layer's items (elementaryCount elementary ones, then the
// combined ones), the items that the later passes of the run read get
// records, those whose point values are read (PointReadLoadTypes) with their
// values, the others with theirs left to their creation; the rest is
// deferred. The later passes read no laminate-axis stresses: without found
// items, which are written whole, the pass leaves them out (the records
// get them when they are created or completed).
struct PendingLayerPlan {
    LoadTypeSet foundRecords;
    LoadTypeSet foundItems;
    int elementaryCount;
    int itemCount;
    // Whether the records whose point values are left to their creation
    // are left unmade (UnmadeRecordsUsable): the pass writes none of them.
    bool unmadeRecords;
    std::array<PendingLayerItem, LOAD_TYPE_COUNT> newItems;
    int newCount = 0;
    // The records the pass writes, in the order of newItems: those of the
    // point-read kinds whole, the other combined ones their transverse shear
    // values.
    struct RecordWrite {
        int place; // among newItems
        int loadType;
        bool whole;
    };
    std::array<RecordWrite, LOAD_TYPE_COUNT> writes;
    int writeCount = 0;
    // The places among newItems of the records of the actual loads of the
    // variable and the constant part written whole, else -1, and whether
    // those are the records written whole, of a layer without found items
    // (whose needs are the actual loads alone).
    std::array<int, 2> actualPlaces{-1, -1};
    bool actualLoadsAlone = false;
    // The places of the records whose transverse shear values alone are
    // written.
    std::array<int, LOAD_TYPE_COUNT> shearPlaces;
    int shearCount = 0;
    LoadTypeNeeds needs;
    bool laminateStresses;
    // The mark of the list newItems (see PendLayerResponses).
    uint64_t itemsMark = NewPendingItemsMark();

    PendingLayerPlan(LoadTypeSet records, LoadTypeSet items, const std::array<int, LOAD_TYPE_COUNT>& order,
                     int elementary, int count, bool unmade)
        : foundRecords(records), foundItems(items), elementaryCount(elementary), itemCount(count),
          unmadeRecords(unmade), needs((LaterPassLoadTypes & PointReadLoadTypes) | items),
          laminateStresses(items != 0)
    {
        const PendingLayerKind pointRead =
            laminateStresses ? PendingLayerKind::Record : PendingLayerKind::RecordOfLaterLaminateStresses;
        for (int k = 0; k < count; ++k) {
            const int loadType = order[k];
            if (k < elementaryCount && ((records | items) & TypeBit(loadType)) != 0)
                continue;
            if (!IsLaterPassLoadType(loadType)) {
                newItems[newCount++] = {loadType, PendingLayerKind::Deferred};
            } else if ((PointReadLoadTypes & TypeBit(loadType)) != 0) {
                if (loadType == LLR_VAR_ACT || loadType == LLR_CONST_ACT)
                    actualPlaces[loadType == LLR_VAR_ACT ? 0 : 1] = newCount;
                writes[writeCount++] = {newCount, loadType, true};
                newItems[newCount++] = {loadType, pointRead};
            } else if (unmadeRecords) {
                // Made by their first reader with what the pass would write.
                newItems[newCount++] = {loadType, PendingLayerKind::UnmadeRecordOfLaterValues};
            } else {
                if ((CombinedLoadTypes & TypeBit(loadType)) != 0) {
                    shearPlaces[shearCount++] = newCount;
                    writes[writeCount++] = {newCount, loadType, false};
                }
                newItems[newCount++] = {loadType, PendingLayerKind::RecordOfLaterValues};
            }
        }
        actualLoadsAlone = items == 0 && needs.wanted == FailureLoadTypes && actualPlaces[0] >= 0 &&
                           actualPlaces[1] >= 0 && writeCount == shearCount + 2;
        // Where the other records are left unmade, those of the actual
        // loads alone are as well: the pass writes their images, whose
        // values the failure evaluation reads (LayerActingRecords).
        if (unmadeRecords && actualLoadsAlone)
            for (int place : actualPlaces)
                newItems[place].kind = PendingLayerKind::UnmadeRecordOfActualLoad;
    }

    // True when it is the plan of a layer with these found load types,
    // elementary count and count of items (which fix the layer's order).
    bool For(LoadTypeSet records, LoadTypeSet items, int elementary, int count, bool unmade) const
    {
        return records == foundRecords && items == foundItems && elementary == elementaryCount &&
               count == itemCount && unmade == unmadeRecords;
    }
};

// Whether a pending layer's records of later values may be left unmade:
// the transverse shear values that their first reader makes +0 in a
// combined one (UnmadeRecordShearPlace) are those that WriteZeros writes
// there at the places of the lists' runs, which the pass would write.
bool UnmadeRecordsUsable(const LayerValueLists& lists)
{
    constexpr int StressCount = COMBINED_VALUE_COUNT - LayerValueLists::STRAIN_COUNT;
    constexpr int ShearCount = COMBINED_VALUE_COUNT - POINT_VALUE_COUNT;
    static_assert(ShearCount == 12, "the twelve transverse shear values");
    const int place = UnmadeRecordShearPlace();
    return place >= 0 && lists.stressRun >= 0 &&
           place == lists.stressRun + (StressCount - ShearCount) * static_cast<int>(sizeof(double));
}

} // namespace

void ForgetKeptLayerOptics()
{
    keptOptics.Clear();
    keptPlies.Forget();
}

void WriteLayerResponseValues(const LayerResponseInputs& inputs, const DeferredLayerItem* first,
                              const DeferredLayerItem* last)
{
    LoadTypeSet wanted = 0;
    for (const DeferredLayerItem* deferred = first; deferred != last; ++deferred)
        wanted |= TypeBit(deferred->loadType);
    const LayerOptics optics{inputs};
    const LayerValues values{StepMidPlanesOf(*inputs.midPlanes), inputs, optics, LoadTypeNeeds{wanted}};
    const LayerValueLists& lists = ForStoreLayout<LayerValueLists>();
    for (; first != last; ++first)
        if (first->fromRecord)
            values.WritePoints(first->item, first->loadType, lists);
        else
            values.Write(first->item, first->loadType, lists);
}

int LayerCalcStrainsAndStresses(Handle loading, int n, int loadType, double theta)
{
    const MidPlane midPlane{MidPlaneOf(CurrentOrNull(IT_LAMLRSXX))};
    const PointVars pointVars{PointVarList};
    for (Handle layer : FirstLayers(CurrentLaminate(), n)) {
        SetCurrentItem(layer);
        double zt = GetItemDoubleVar(VRY_Lzt, layer);
        double zb = GetItemDoubleVar(VRY_Lzb, layer);
        double phi = GetItemDoubleVar(VRY_Ltheta, layer) + theta;
        Handle onAxis = SelectLayerPly(layer);
        // The layer result is current: its items are searched without making
        // it current again.
        Handle layerResult = FindOrCreateLayerResult(theta);
        if (layerResult == nullptr)
            continue;
        Handle item = LayerResponseOfType(loading, loadType);
        if (item != nullptr)
            SetCurrentItem(item);
        else if ((item = NewLayerResponseItem(layerResult, loading, loadType, false)) == nullptr)
            continue;
        LayerResponseInputs inputs;
        ReadLayerOptics(inputs, phi, onAxis);
        const LayerOptics optics{inputs};
        PointValues values;
        optics.Values(midPlane.At(zt, zb), values);
        pointVars.Write(item, values.data());
    }
    return 1;
}

int LamCalcLayerResponses(double theta, const ResponseParts& parts)
{
    Handle laminate = CurrentLaminate();
    Handle loading = GetItemPtrVar(VRL_hLoading, parts.response);
    if (laminate == nullptr || loading == nullptr)
        return 0;
    SetCurrentItem(parts.response);
    const int n = GetItemIntVar(laminate, VRL_n);
    if (n <= 0)
        return 0;

    // A laminate that stores only the failure items needs neither the
    // stress-producing parts of the thermal and moisture loads nor any
    // combined type but the actual loads of both parts.
    const bool failureItemsOnly = LamStoresFailureItemsOnly(laminate);
    const LoadTypeNeeds& needs = failureItemsOnly ? FailureLoadTypeNeeds : EveryLoadTypeNeeds;
    const LayerValueLists& lists = ForStoreLayout<LayerValueLists>();
    // The mid-planes read, with undefined values as 0, and taken by the
    // steps in one walk (StepMidPlanesOf).
    ResponseMidPlanes midPlanes;
    StepMidPlanes stepMidPlanes;
    static_assert(StepMidPlanes{}.size() == STEP_COUNT, "a mid-plane per step");
#pragma GCC unroll 6
    for (int s = 0; s < STEP_COUNT; ++s) {
        double* values = midPlanes[s].data();
        lists.ReadMidPlane(parts.items[LayerSteps[s].loadType], values);
        // Undefined values as +0, two at a time.
        const Pair undefined = {DBL_MAX, DBL_MAX}, zero = {0.0, 0.0};
#pragma GCC unroll 3
        for (int c = 0; c < 6; c += 2) {
            Pair pair;
            std::memcpy(&pair, values + c, sizeof pair);
            pair = pair == undefined ? zero : pair;
            std::memcpy(values + c, &pair, sizeof pair);
        }
        stepMidPlanes[s].Take(values);
    }
    FindHygroZero(stepMidPlanes);
    // The inputs of pending layers share a copy of the mid-planes, made for
    // the first of them.
    std::shared_ptr<const ResponseMidPlanes> sharedMidPlanes;
    const LayerResponseKeys& keys = ForStoreLayout<LayerResponseKeys>();
    // The list of the layers keeps its storage from pass to pass.
    thread_local std::vector<Handle> spareLayers;
    std::vector<Handle> layers = std::move(spareLayers);
    FirstLayersInto(layers, laminate, n);
    const bool laminatePends = LaminateResponsesMayPend(laminate);
    const bool unmadeRecords = laminatePends && UnmadeRecordsUsable(lists);
    const bool lastMayPend = LastLayerResponsesMayPend();
    const bool resultsUnderLayers = ItemTypes[IT_LAYRES].parentType == IT_LAYER;
    const LayerItemOrders& orders = ItemOrdersOf[failureItemsOnly ? 1 : 0];
    const int combinedCount = orders.combinedCount;
    const std::array<int, SUM_COUNT>& combinedOrder = orders.combined;
    const LayerItemOrder* itemOrders = orders.withResult;
    // The mid-planes of the mechanical loads as the actual loads alone take
    // them, the same for every layer.
    const ActualLoadMidPlanes mechanicalMidPlanes{stepMidPlanes[2], stepMidPlanes[5]};
    // The items of each layer are those of the actual loads alone, both
    // in their runs.
    const bool actualItemsOnly = itemOrders[0].elementaryCount == 0 && itemOrders[1].elementaryCount == 0 &&
                                 combinedCount == 2 && combinedOrder[0] == LLR_VAR_ACT &&
                                 combinedOrder[1] == LLR_CONST_ACT && lists.stressRun >= 0;
    OpticsCache& optics = keptOptics;
    // The plan of the last pending layer, which mostly serves the next, kept
    // from pass to pass.
    thread_local std::optional<PendingLayerPlan> plan;
    PassPlies& plies = keptPlies;
    plies.BeginPass(lists);
    // The differences of the layers that all four load kinds have
    // (DifferencesOf), by part and quantity.
    const std::array<double, 3>* differenceLists[4];
    size_t differencesCount = layers.size();
    for (int k = 0; k < 4; ++k) {
        const std::vector<std::array<double, 3>>& list = parts.differences[k / 2][k % 2].layers;
        differenceLists[k] = list.data();
        differencesCount = std::min(differencesCount, list.size());
    }
    // The inputs of each layer in turn: every member is set for the layer
    // (the mid-planes are those of the pending layers).
    LayerResponseInputs inputs;
    for (size_t i = 0; i < layers.size(); ++i) {
        Handle layer = layers[i];
        const bool last = i + 1 == layers.size();
        const std::array<double, 3> layerValues = lists.ReadLayer(layer);
        inputs.zt = layerValues[0];
        inputs.zb = layerValues[1];
        const double phi = layerValues[2] + theta;
        plies.Select(layer);
        // The last layer's items are created, so that the current items are
        // those of its last item as ever, unless nothing needs them current;
        // the others may be left pending.
        const bool pending = laminatePends && (lastMayPend || !last) && plies.MayPend(layer);
        // A layer that is not the last and has its result is not made
        // current, nor, when it is pending, its result: nothing of its pass
        // reads the current layer but a ply computation (made current for
        // it), nor the current result but that and the creation of the
        // items of a layer that is not pending (made current for them), and
        // the last layer makes itself and its result current, which clears
        // whatever the layers before it left current below the layer. The
        // layer and the ply types lie apart, so the layer may be made
        // current after the ply. Its result is found as LayerResultNear
        // finds it, with the key of the pass's lists (as
        // FindOrCreateLayerResult finds it under the current layer when
        // that is the parent type of the results).
        Handle layerResult = (pending || resultsUnderLayers) && !last
                                 ? ChildByKey(layer, IT_LAYRES, lists.layerResultTheta, theta)
                                 : nullptr;
        bool layerCurrent = layerResult == nullptr;
        if (layerCurrent) {
            SetCurrentItem(layer);
            if ((layerResult = FindOrCreateLayerResult(theta)) == nullptr)
                continue;
        } else if (!pending) {
            SetCurrentItem(layerResult);
        }
        auto makeCurrent = [&] {
            if (!layerCurrent) {
                SetCurrentItem(layer);
                SetCurrentItem(layerResult);
                layerCurrent = true;
            }
        };
        // The split needs the ply's result at the layer's angle.
        Handle plyResult = plies.ReadOptics(inputs, phi, lists, makeCurrent);
        if (i < differencesCount) {
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                inputs.differences[k / 2][k % 2] = differenceLists[k][i];
        } else {
            for (int part = 0; part < 2; ++part)
                for (int quantity = 0; quantity < 2; ++quantity)
                    inputs.differences[part][quantity] = DifferencesOf(parts.differences[part][quantity], i);
        }

        const LayerItemOrder& itemOrder = itemOrders[plyResult != nullptr ? 1 : 0];
        const std::array<int, LOAD_TYPE_COUNT>& order = itemOrder.loadTypes;
        const int elementaryCount = itemOrder.elementaryCount;

        if (!pending) {
            if (inputs.midPlanes != nullptr)
                inputs.midPlanes.reset();
            const LayerOptics& layerOptics = optics.For(inputs, i, plies.StiffnessMark());
            // The items of the actual loads alone (a laminate that stores
            // only the failure items) are made first and their values
            // written straight into them: nothing the values are made from
            // is in the store.
            const PointDepths depths{inputs.zt, inputs.zb};
            if (actualItemsOnly &&
                LayerValues::ActualLoadsAlone(stepMidPlanes, inputs, layerOptics, needs, depths.bounded)) {
                const Handle actualItems[2] = {NewLayerResponseItemOf(keys, loading, LLR_VAR_ACT),
                                               NewLayerResponseItemOf(keys, loading, LLR_CONST_ACT)};
                if (actualItems[0] != nullptr && actualItems[1] != nullptr) {
                    LayerValues::WriteActualLoads(mechanicalMidPlanes, depths, layerOptics, true, actualItems, lists);
                } else {
                    const LayerValues values{stepMidPlanes, inputs, layerOptics, needs};
                    values.Write(actualItems[0], LLR_VAR_ACT, lists);
                    values.Write(actualItems[1], LLR_CONST_ACT, lists);
                }
                continue;
            }
            // Each item written once: an elementary one found or made, a
            // combined one made.
            const LayerValues values{stepMidPlanes, inputs, layerOptics, needs};
            if (elementaryCount > 0) {
                LayerItems items = CollectLayerItems(keys, layerResult, loading, nullptr);
                for (int k = 0; k < elementaryCount; ++k)
                    values.Write(FindOrCreateLayerItem(layerResult, items, loading, order[k]), order[k], lists);
            }
            for (int k = 0; k < combinedCount; ++k)
                values.Write(NewLayerResponseItem(layerResult, loading, combinedOrder[k], false), combinedOrder[k],
                             lists);
            continue;
        }
        const int count = elementaryCount + combinedCount;

        // A pending layer computes the values that the later passes of the
        // run read: the items whose point values they read get records with
        // their values. Their other items and those that the thermal and
        // moisture terms made before get records as well, whose point values
        // are left to their creation like the values of every other item,
        // which is deferred. Deferred items of the loading from an earlier
        // pass are created first, so that this pass finds them. One look at
        // the layer result's pending block gives what the pass reads of it
        // and the block its records are appended to.
        LayerPassBlock block = LayerPassBlockOf(layerResult, loading);
        if (block.deferred) {
            FirstChild(layerResult);
            block = LayerPassBlockOf(layerResult, loading);
        }
        LoadTypeSet present = 0, walked = 0;
        const LayerItems found = CollectLayerItems(keys, layerResult, loading, &block, &present, &walked);
        std::array<Handle, LOAD_TYPE_COUNT> earlierRecords;
        int earlierCount = 0;
        LoadTypeSet foundRecords = 0, foundItems = 0;
        // The stand-ins alone, each a record (IsLayerRecord), given to the
        // pend by their load types.
        static_assert(TypeBit(LLR_VAR_TEMP) == uint64_t{1} << LLR_VAR_TEMP, "a load type set is a bit a load type");
        const LoadTypeSet standInTypes = walked == 0 ? block.termTypes & itemOrder.elementaryTypes : 0;
        foundRecords = standInTypes;
        for (LoadTypeSet rest = present & itemOrder.elementaryTypes; rest != 0; rest &= rest - 1) {
            const int loadType = std::countr_zero(rest);
            if (IsLayerRecord(found[loadType])) {
                earlierRecords[earlierCount++] = found[loadType];
                foundRecords |= TypeBit(loadType);
            } else {
                foundItems |= TypeBit(loadType);
            }
        }
        if (!plan.has_value() || !plan->For(foundRecords, foundItems, elementaryCount, count, unmadeRecords))
            plan.emplace(foundRecords, foundItems, order, elementaryCount, count, unmadeRecords);
        if (sharedMidPlanes == nullptr)
            sharedMidPlanes = std::make_shared<const ResponseMidPlanes>(midPlanes);
        if (inputs.midPlanes != sharedMidPlanes)
            inputs.midPlanes = sharedMidPlanes;
        std::array<Handle, LOAD_TYPE_COUNT> records;
        PendLayerResponses(layerResult, loading, inputs, plan->newItems.data(), plan->newCount, records.data(),
                           earlierRecords.data(), earlierCount, block, standInTypes, plan->itemsMark);
        // The values are made once the records are, so that those of the
        // actual loads go straight into theirs: the pend reads none of what
        // they are made from but the inputs, which it leaves as they are.
        const PendingLayerPlan& layerPlan = *plan;
        const LayerOptics& layerOptics = optics.For(inputs, i, plies.StiffnessMark());
        if (layerPlan.actualLoadsAlone && lists.stressRun >= 0) {
            const Handle actualItems[2] = {records[layerPlan.actualPlaces[0]], records[layerPlan.actualPlaces[1]]};
            if (actualItems[0] != nullptr && actualItems[0]->type == IT_LAYRESXX && actualItems[1] != nullptr &&
                actualItems[1]->type == IT_LAYRESXX &&
                LayerValues::ActualLoadsAlone(stepMidPlanes, inputs, layerOptics, layerPlan.needs)) {
                LayerValues::WriteActualLoads(mechanicalMidPlanes, PointDepths{inputs.zt, inputs.zb}, layerOptics,
                                              layerPlan.laminateStresses, actualItems, lists);
                for (int w = 0; w < layerPlan.shearCount; ++w)
                    WriteZeros(records[layerPlan.shearPlaces[w]], lists, false);
                continue;
            }
        }
        const LayerValues values{stepMidPlanes, inputs, layerOptics, layerPlan.needs, layerPlan.laminateStresses};
        for (int k = 0; k < elementaryCount && foundItems != 0; ++k)
            if ((foundItems & TypeBit(order[k])) != 0)
                values.Write(found[order[k]], order[k], lists);
        // A combined record whose point values are left to its creation
        // gets its transverse shear values, +0 as in every combined item.
        for (int w = 0; w < layerPlan.writeCount; ++w) {
            const PendingLayerPlan::RecordWrite& write = layerPlan.writes[w];
            if (write.whole)
                values.Write(records[write.place], write.loadType, lists);
            else
                WriteZeros(records[write.place], lists, false);
        }
    }
    plies.EndPass();
    spareLayers = std::move(layers);
    if (parts.items[LLR_CONST_MECH] != nullptr)
        SetCurrentItem(parts.items[LLR_CONST_MECH]);
    LamCalcFaceStresses(theta);
    return 1;
}

// What a layer of a list computes its actual loads with: its optics, its
// depths and whether its inputs and optics give the actual loads alone of
// mid-planes whose thermal and moisture ones are zero
// (LayerValues::ActualLoadsAloneOfLayer).
struct ActualLoadLayer {
    const LayerOptics* optics;
    PointDepths depths;
    bool alone;
};

// The optics of each layer of a list: of[i] the place among optics of layer
// i's; layers of the same angle and stiffness (bit for bit) share theirs.
// layers[i] is what layer i's actual loads are computed with, its optics
// among those.
struct LayerOpticsList {
    std::deque<LayerOptics> optics;
    std::vector<size_t> of;
    std::vector<ActualLoadLayer> layers;
};

std::shared_ptr<const LayerOpticsList> MakeLayerOpticsList(const std::vector<LayerResponseInputs>& layers)
{
    auto list = std::make_shared<LayerOpticsList>();
    for (const LayerResponseInputs& inputs : layers) {
        size_t k = 0;
        while (k < list->optics.size() && !list->optics[k].MadeFrom(inputs))
            ++k;
        if (k == list->optics.size())
            list->optics.emplace_back(inputs);
        list->of.push_back(k);
    }
    // The optics stay where they are made: a deque's elements do when it
    // grows at its end.
    list->layers.reserve(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const LayerOptics& optics = list->optics[list->of[i]];
        list->layers.push_back({&optics, PointDepths{layers[i].zt, layers[i].zb},
                                LayerValues::ActualLoadsAloneOfLayer(layers[i], optics)});
    }
    return list;
}

// True when the mid-planes of the thermal and moisture loads of both parts
// are all 0 (of either sign), as StepMidPlanes' hygroZero finds it.
bool HygroMidPlanesZero(const ResponseMidPlanes& midPlanes)
{
    static_assert(LayerSteps[2].split == nullptr && LayerSteps[5].split == nullptr,
                  "the mechanical steps are the third of each part, the others split");
    uint64_t bits = 0;
    for (int s : {0, 1, 3, 4})
#pragma GCC unroll 6
        for (int c = 0; c < 6; ++c)
            bits |= std::bit_cast<uint64_t>(midPlanes[s][c]);
    return bits << 1 == 0;
}

// The actual loads of a layer (its inputs and optics) that are not its
// actual loads alone, from all its load types' values, written into its two
// items as WriteActualLoadsOfLayers writes them.
[[gnu::noinline]] void WriteActualLoadsOfLayer(const ResponseMidPlanes& midPlanes, const LayerResponseInputs& inputs,
                                               const LayerOptics& optics, bool laminateStresses, const Handle items[2],
                                               const LayerValueLists& lists)
{
    const LayerValues values{StepMidPlanesOf(midPlanes), inputs, optics, FailureLoadTypeNeeds, laminateStresses};
    values.Write(items[0], LLR_VAR_ACT, lists);
    values.Write(items[1], LLR_CONST_ACT, lists);
}

// On x86-64 a clone for AVX, whose three-operand forms save the copies of
// the products' lanes where the processor has it, and one for any other
// processor; neither contracts a product and a sum, so both give the same
// bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx", "default")]]
#endif
void WriteActualLoadsOfLayers(const LayerOpticsList& list, const std::vector<LayerResponseInputs>& layers,
                              const ResponseMidPlanes& midPlanes, const Handle* images, bool laminateStresses,
                              uint8_t* zeroParts)
{
    const LayerValueLists& lists = ForStoreLayout<LayerValueLists>();
    // The actual loads alone need the mechanical mid-planes and whether the
    // others are zero.
    const bool alone = lists.stressRun >= 0 && HygroMidPlanesZero(midPlanes);
    const ActualLoadMidPlanes mechanical{MidPlane{midPlanes[2]}, MidPlane{midPlanes[5]}};
    const size_t n = std::min(layers.size(), list.layers.size());
    for (size_t i = 0; i < n; ++i) {
        const ActualLoadLayer& layer = list.layers[i];
        unsigned zeros = 0;
        if (alone && layer.alone)
            zeros = LayerValues::WriteActualLoads(mechanical, layer.depths, *layer.optics, laminateStresses,
                                                  images + 2 * i, lists);
        else
            WriteActualLoadsOfLayer(midPlanes, layers[i], *layer.optics, laminateStresses, images + 2 * i, lists);
        if (zeroParts != nullptr)
            zeroParts[i] = static_cast<uint8_t>(zeros);
    }
}
