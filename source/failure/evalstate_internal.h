// What the failure-evaluation state (evalstate.cpp) shares with the set-up of
// a load-only evaluation (loadonlyeval.cpp): writing the state's lists, the
// point values of a layer load response read at their places, the spare and
// lent tables and lists of the process-wide states, and the places of a new
// layer failure result. Used only in this folder.
#pragma once

#include "failure/fpf_internal.h"

#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct EvalTables;

// Sets element i of one of the state's lists as SetHandleArrayElem or
// SetDoubleArrayElem would: written in place when the list has room for it
// (CreateLayerLists gives every layer room). A state list is no case's
// current-item list, so a handle in it is nobody's current item.
template <typename T>
[[gnu::always_inline]] inline void SetStateListElem(Array* list, int i, T value)
{
    if (list != nullptr && list->data != nullptr && i >= 0 && i < list->capacity) {
        static_cast<T*>(list->data)[i] = value;
        if (list->count <= i)
            list->count = i + 1;
    } else if constexpr (std::is_same_v<T, Handle>) {
        SetHandleArrayElem(i, list, value);
    } else {
        SetDoubleArrayElem(i, list, value);
    }
}

// The state's seven handle lists as the walk over the layers fills them:
// where every list has room for all layers (CreateLayerLists gives it), a
// layer's elements are written at their places and the counts are raised
// once where the walk ends, as setting the elements one by one leaves them;
// else each element is set as SetStateListElem sets it.
class LayerListFill {
public:
    enum List { LayerResults, Layers, ConstParts, VarParts, RFResults, FirstFailure, InUse, Count };

    LayerListFill(FailureEvalState* state, int n)
        : lists_{state->layerResults,  state->layers,          state->layerConstParts, state->layerVarParts,
                 state->layerRFResults, state->firstFailureStrengths, state->strengthsInUse}
    {
        // The elements of each list are taken as it is found roomy; they are
        // read only when all are.
        bool roomy = n > 0;
        for (int l = 0; l < Count && roomy; ++l) {
            const Array* list = lists_[l];
            roomy = list != nullptr && list->data != nullptr && list->capacity >= n;
            data_[l] = roomy ? static_cast<Handle*>(list->data) : nullptr;
        }
        roomy_ = roomy;
    }

    bool Roomy() const { return roomy_; }

    // Element i of list l.
    void Set(List l, int i, Handle value)
    {
        if (roomy_)
            data_[l][i] = value;
        else
            SetStateListElem(lists_[l], i, value);
    }

    // The walk ends with `done` layers set in every list.
    void Finish(int done) const
    {
        if (!roomy_)
            return;
        for (Array* list : lists_)
            if (list->count < done)
                list->count = done;
    }

private:
    Array* lists_[Count];
    Handle* data_[Count];
    bool roomy_ = false;
};

// The elements of a state list that has room for n layers (as LayerListFill
// finds it roomy), else null.
inline Handle* RoomyStateList(Array* list, int n)
{
    return list != nullptr && list->data != nullptr && list->capacity >= n ? static_cast<Handle*>(list->data) : nullptr;
}

// The point variables of a layer load response in the order of
// PartPointValues: the stresses of the three points, their strains, their
// out-of-plane shear stresses.
constexpr int POINT_STRESS_VALUES = 9;
constexpr int POINT_SHEAR_VALUES = 6;
constexpr int POINT_RESPONSE_VALUES = 2 * POINT_STRESS_VALUES + POINT_SHEAR_VALUES;
static_assert(sizeof(PartPointValues) == POINT_RESPONSE_VALUES * sizeof(double));

struct PointResponseList : DoubleVarList<POINT_RESPONSE_VALUES> {
    PointResponseList() : DoubleVarList<POINT_RESPONSE_VALUES>(Vars().data()) {}

    static std::array<int, POINT_RESPONSE_VALUES> Vars()
    {
        std::array<int, POINT_RESPONSE_VALUES> vars;
        for (int p = 0; p < 3; ++p) {
            std::copy_n(PointResponse[p].stress, 3, vars.data() + 3 * p);
            std::copy_n(PointResponse[p].strain, 3, vars.data() + POINT_STRESS_VALUES + 3 * p);
            std::copy_n(PointResponse[p].shear, 2, vars.data() + 2 * POINT_STRESS_VALUES + 2 * p);
        }
        return vars;
    }
};

// Where the point variables lie as three runs in a layer load response:
// the stresses of each direction j (1, 2, 6) in turn at the points bottom,
// middle, top (stress[p][j] the (3 j + 2 - p)-th of its run), the strains
// likewise, and the shear stresses tau23 then tau13 each at the points top,
// middle, bottom (shear[p][1] the p-th, shear[p][0] the (3 + p)-th).
struct PointResponseRuns {
    int stress = -1; // place of the first of each run
    int strain = -1;
    int shear = -1;

    PointResponseRuns() = default;

    // The runs of the places in the order of PointResponseList, or none
    // (stress -1) when they do not lie so.
    explicit PointResponseRuns(const int* places)
    {
        const int stressBase = places[3 * 2];
        const int strainBase = places[POINT_STRESS_VALUES + 3 * 2];
        const int shearBase = places[2 * POINT_STRESS_VALUES + 1];
        bool runs = true;
        for (int p = 0; p < 3; ++p) {
            for (int j = 0; j < 3; ++j) {
                const int offset = static_cast<int>(sizeof(double)) * (3 * j + 2 - p);
                runs = runs && places[3 * p + j] == stressBase + offset &&
                       places[POINT_STRESS_VALUES + 3 * p + j] == strainBase + offset;
            }
            runs = runs && places[2 * POINT_STRESS_VALUES + 2 * p] ==
                               shearBase + static_cast<int>(sizeof(double)) * (3 + p) &&
                   places[2 * POINT_STRESS_VALUES + 2 * p + 1] == shearBase + static_cast<int>(sizeof(double)) * p;
        }
        if (runs) {
            stress = stressBase;
            strain = strainBase;
            shear = shearBase;
        }
    }
};

// The places of the point variables in a layer load response, in the order
// of PointResponseList, when every one of them is read at its place
// (DirectPlace), and their runs when they lie so; else the list reads them.
struct PointResponsePlaces {
    PointResponseList list;
    int owner = -1;
    bool direct = true;
    int places[POINT_RESPONSE_VALUES];
    PointResponseRuns runs;

    PointResponsePlaces()
    {
        const std::array<int, POINT_RESPONSE_VALUES> vars = PointResponseList::Vars();
        owner = vars[0] >= 0 && vars[0] < BUILTIN_VAR_COUNT ? GetVarDef(vars[0])->ownerType : -1;
        for (int i = 0; i < POINT_RESPONSE_VALUES; ++i) {
            places[i] = DirectPlace(owner, vars[i], SK_DOUBLE);
            direct = direct && places[i] >= 0;
        }
        if (direct)
            runs = PointResponseRuns(places);
    }
};

// Two doubles, and their bits, as one vector.
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));
using DoublePairBits = int64_t __attribute__((vector_size(2 * sizeof(double))));

// Lanes (2 or 4) doubles, and their bits, as one vector.
template <int Lanes> struct DoubleLanes;
template <> struct DoubleLanes<2> {
    using Values = DoublePair;
    using Bits = DoublePairBits;
};
template <> struct DoubleLanes<4> {
    using Values = double __attribute__((vector_size(4 * sizeof(double))));
    using Bits = int64_t __attribute__((vector_size(4 * sizeof(double))));
};

// The Lanes values from the k-th of a run at first, as the evaluation reads
// them (ResponseValue), each put where put(k, value) puts the k-th: a value
// whose magnitude reaches RF_CRIT becomes +0, every other (NaN too) keeps its
// bits.
template <int Lanes, typename Put>
[[gnu::always_inline]] inline void ReadResponseLanes(const char* first, int k, Put& put)
{
    using Values = typename DoubleLanes<Lanes>::Values;
    using Bits = typename DoubleLanes<Lanes>::Bits;
    Bits bits;
    std::memcpy(&bits, first + sizeof(double) * k, sizeof bits);
    const Bits magnitudeOnly = bits & INT64_MAX;
    Values magnitude;
    std::memcpy(&magnitude, &magnitudeOnly, sizeof magnitude);
    const Bits keptBits = bits & ~(magnitude >= RF_CRIT);
    Values kept;
    std::memcpy(&kept, &keptBits, sizeof kept);
#pragma GCC unroll 4
    for (int l = 0; l < Lanes; ++l)
        put(k + l, kept[l]);
}

// The values of a run of Count doubles at the place in the item, as
// ReadResponseLanes reads them, each put as soon as it is read: Lanes (2 or
// 4) at a time, then two, then one.
template <int Count, int Lanes, typename Put>
[[gnu::always_inline]] inline void ReadResponseRunInto(Handle item, int place, Put put)
{
    static_assert(Lanes == 2 || Lanes == 4);
    const char* first = reinterpret_cast<const char*>(item) + place;
    int k = 0;
    if constexpr (Lanes == 4) {
#pragma GCC unroll 4
        for (; k + 4 <= Count; k += 4)
            ReadResponseLanes<4>(first, k, put);
    }
#pragma GCC unroll 8
    for (; k + 2 <= Count; k += 2)
        ReadResponseLanes<2>(first, k, put);
    for (; k < Count; ++k) {
        double value;
        std::memcpy(&value, first + sizeof(double) * k, sizeof value);
        put(k, ResponseValue(value));
    }
}

static_assert(std::is_trivially_copyable_v<PartPointValues>);

// The point values of a load-response part; zeros for none. The values of
// PartPointValues lie in the order of PointResponseList.
template <int Lanes = 2>
[[gnu::always_inline]] inline void ReadPartPointValuesAt(const PointResponsePlaces& places, Handle part,
                                                         PartPointValues* values)
{
    if (part == nullptr) {
        *values = NoPartValues;
        return;
    }
    if (places.runs.stress >= 0 && part->type == places.owner) {
        // Each run read Lanes values at a time, each put in its place as it
        // is read: the k-th of a stress or strain run is [2 - k % 3][k / 3],
        // the k-th of the shear run [k % 3][k < 3 ? 1 : 0].
        ReadResponseRunInto<9, Lanes>(part, places.runs.stress,
                               [values](int k, double value) __attribute__((always_inline)) {
                                   values->stress[2 - k % 3][k / 3] = value;
                               });
        ReadResponseRunInto<9, Lanes>(part, places.runs.strain,
                               [values](int k, double value) __attribute__((always_inline)) {
                                   values->strain[2 - k % 3][k / 3] = value;
                               });
        ReadResponseRunInto<6, Lanes>(part, places.runs.shear,
                               [values](int k, double value) __attribute__((always_inline)) {
                                   values->shear[k % 3][k < 3 ? 1 : 0] = value;
                               });
        return;
    }
    double read[POINT_RESPONSE_VALUES];
    if (places.direct && part->type == places.owner) {
        for (int i = 0; i < POINT_RESPONSE_VALUES; ++i)
            read[i] = ResponseValue(DoubleAt(part, places.places[i]));
    } else {
        places.list.Read(part, read);
        for (double& value : read)
            value = ResponseValue(value);
    }
    std::memcpy(values, read, sizeof *values);
}

// The state's handle lists and ILSS lists, in the order CreateLayerLists
// creates them.
inline constexpr int STATE_LIST_COUNT = 9;
inline std::array<Array**, STATE_LIST_COUNT> StateLists(FailureEvalState* state)
{
    return {&state->layerResults,  &state->layerConstParts,       &state->layerVarParts,
            &state->layerRFResults, &state->layers,                &state->firstFailureStrengths,
            &state->strengthsInUse, &state->ilssByBottom,          &state->ilssByTop};
}

// Per-layer tables and lists that FailureEvalRelease gave back, kept for the
// next evaluation of the same state instead of being allocated again.
struct SpareLayerTables {
    LayerPointValues* pointValues = nullptr;
    LayerAllowables* allowables = nullptr;
    int room = 0;
    std::array<Array*, STATE_LIST_COUNT> lists{};
    EvalTables* evalTables = nullptr;
};

// The first-ply state's lists as a load-only set-up filled them, kept out of
// the spare lists for the next set-up of the same capture: while the stamp
// holds (the set-up's generation, the layer count and the store's layout)
// the lists of the set-up's items hold them still, and only the parts and
// failure results, the run's images, are set again. lent while the state
// holds them, from LoadOnlyFailureEvalInit to FailureEvalRelease.
struct LoadOnlyKeptLists {
    std::array<Array*, STATE_LIST_COUNT> lists{};
    uint64_t setUp = 0; // 0: the lists hold no set-up
    int count = 0;
    uint64_t layout = 0;
    bool lent = false;
    // The ILSS lists among them hold zeros for every layer, as InitIlssLists
    // leaves them for a laminate without interface strengths.
    bool ilssZeros = false;

    bool Hold(const LoadOnlyFailureSetUp& from, int n) const
    {
        if (setUp == 0 || from.generation != setUp || count != n || layout != StoreLayoutGeneration())
            return false;
        for (const Array* list : lists)
            if (list == nullptr)
                return false;
        return true;
    }
};
// The layer minima of every kind on a layer failure result.
struct LayerMinimaList : DoubleVarList<MAX_RESULT_KINDS> {
    LayerMinimaList() : DoubleVarList<MAX_RESULT_KINDS>(Vars().data()) {}

    static std::array<int, MAX_RESULT_KINDS> Vars()
    {
        std::array<int, MAX_RESULT_KINDS> vars;
        for (int k = 0; k < MAX_RESULT_KINDS; ++k)
            vars[k] = KindResult[k].layerRF;
        return vars;
    }
};

// Whether the keys of a layer failure result are written at their places,
// without callbacks (NewLayerFailureResult writes them before the current
// items are those of the walk's end), and whether a new result holds its
// layer minima undefined, bit for bit, at their places (its type's template
// item does), so that writing them undefined again changes nothing. The
// places of the minima (LayerMinimaList's order) when every one of them is
// at its place in a layer failure result, which LayerMinimaList then writes
// as memory.
struct NewLayerResultPlaces {
    bool keysDirect = false;
    bool undefined = false;
    bool minimaDirect = false;
    int loadingPlace = DirectPlace(IT_LAYRESRF, VRY_fLoading, SK_HANDLE);
    int resTypePlace = DirectPlace(IT_LAYRESRF, VRY_ResType, SK_INT);
    int criterionPlace = DirectPlace(IT_LAYRESRF, VRY_FailureFunc, SK_INT);
    int minimaPlaces[MAX_RESULT_KINDS];

    NewLayerResultPlaces()
    {
        keysDirect = loadingPlace >= 0 && resTypePlace >= 0 && criterionPlace >= 0;
        const std::array<int, MAX_RESULT_KINDS> minima = LayerMinimaList::Vars();
        minimaDirect = true;
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            minimaPlaces[k] = DirectPlace(IT_LAYRESRF, minima[static_cast<size_t>(k)], SK_DOUBLE);
            minimaDirect = minimaDirect && minimaPlaces[k] >= 0;
        }
        const LayerMinimaList& list = ForStoreLayout<LayerMinimaList>();
        Handle image = ItemTypes[IT_LAYRESRF].templateItem;
        if (!list.AllDirect() || image == nullptr || image->type != IT_LAYRESRF)
            return;
        double values[MAX_RESULT_KINDS];
        list.Read(image, values);
        const double none = DBL_MAX;
        undefined = std::all_of(std::begin(values), std::end(values),
                                [&](double value) { return std::memcmp(&value, &none, sizeof none) == 0; });
    }
};

// The spare tables of one of the two process-wide states; null for another.
SpareLayerTables* SpareTablesOf(const FailureEvalState* state);

// The bytes of a per-layer point-value table for room layers with its kept
// bits, and a new table's kept bits set to none.
size_t LayerTableBytes(int room);
void ForgetConstantPartBits(LayerPointValues* table, int room);

// The point values of a run's table (LayerPointTable) while the first-ply
// state holds them, lent by LoadOnlyFailureEvalInit; null while none is.
extern const LayerPointValues* lentPointValues;
extern LoadOnlyKeptLists keptLists;

// Whether the registered criterion is one of the plain loop's, which the
// state's point values give, without a request for the extended data.
bool PlainRegisteredCriterion(int criterion);

// NewLayerResultPlaces when the keys of a layer failure result lie at their
// places, else null.
const NewLayerResultPlaces* NewLayerResultPlacesIfDirect();

// The state's lists, each its spare one emptied or a new one with room for
// room elements; 0 when one cannot be allocated.
int TakeStateLists(FailureEvalState* state, int room);

// The interface strengths of the laminate's ply interfaces into the state's
// ILSS lists, which hold zeros for every layer; hasILSS set when one is
// given.
void ReadInterfaceStrengths(FailureEvalState* state);
