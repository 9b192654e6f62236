// The failure set-up of a load-only run: the point values of its actual-load
// images, its per-layer point table, the capture of the first-ply state's
// lists after a complete run and the state's set-up on the run's images.
#include "failure/evalstate_internal.h"

#include "failure/criteria_internal.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// NoPartValues (+0 throughout) written over the values two at a time.
[[gnu::always_inline]] inline void WriteNoPartValues(PartPointValues* values)
{
    static_assert(sizeof(PartPointValues) % sizeof(DoublePair) == 0);
    const DoublePair zeros = {0.0, 0.0};
    char* bytes = reinterpret_cast<char*>(values);
#pragma GCC unroll 12
    for (size_t at = 0; at < sizeof(PartPointValues); at += sizeof zeros)
        std::memcpy(bytes + at, &zeros, sizeof zeros);
}

} // namespace

// On x86-64 a clone for AVX, which reads four values at a time where the
// processor has it, and one for any other processor.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("avx", "default")]]
#endif
void ReadActualLoadPointValues(const Handle* images, const uint8_t* zeroParts, size_t n, LayerPointValues* values)
{
    const PointResponsePlaces& places = ForStoreLayout<PointResponsePlaces>();
    for (size_t i = 0; i < n; ++i) {
        if ((zeroParts[i] & 2u) != 0)
            WriteNoPartValues(&values[i].constant);
        else
            ReadPartPointValuesAt<4>(places, images[2 * i + 1], &values[i].constant);
        if ((zeroParts[i] & 1u) != 0)
            WriteNoPartValues(&values[i].variable);
        else
            ReadPartPointValuesAt<4>(places, images[2 * i], &values[i].variable);
    }
}

LayerPointTable::~LayerPointTable()
{
    std::free(rows_);
    std::free(allowables_);
}

bool LayerPointTable::Resize(size_t n)
{
    // Never while the state holds the rows.
    if (rows_ != nullptr && rows_ == lentPointValues)
        return false;
    if (n > static_cast<size_t>(room_)) {
        std::free(std::exchange(rows_, nullptr));
        std::free(std::exchange(allowables_, nullptr));
        size_ = 0;
        room_ = 0;
        if (n > static_cast<size_t>(INT_MAX))
            return false;
        const int room = static_cast<int>(n);
        rows_ = static_cast<LayerPointValues*>(std::malloc(LayerTableBytes(room)));
        allowables_ = static_cast<LayerAllowables*>(std::malloc(n * sizeof(LayerAllowables)));
        if (rows_ == nullptr || allowables_ == nullptr) {
            std::free(std::exchange(rows_, nullptr));
            std::free(std::exchange(allowables_, nullptr));
            return false;
        }
        room_ = room;
        ForgetConstantPartBits(rows_, room_);
        for (int i = 0; i < room_; ++i)
            for (StrengthValues& set : allowables_[i].sets)
                set.item = nullptr;
    }
    size_ = n;
    return true;
}

void LoadOnlyFailure::FreeImages()
{
    for (Handle image : layerImages) {
        ForgetPendingLayerModes(image);
        FreeLoadOnlyImage(image, layout);
    }
    layerImages.clear();
}

bool CaptureLoadOnlyFailure(const LoadOnlyArrays& arrays, LoadOnlyFailureSetUp& setUp)
{
    setUp = LoadOnlyFailureSetUp{};
    FailureEvalState* state = &FirstPlyFailureState;
    const int n = static_cast<int>(arrays.layers.size());
    const SpareLayerTables* spare = SpareTablesOf(state);
    if (n < 1 || IsFailureEvalActive() || state->laminate != arrays.laminate || state->layerCount != n ||
        state->loading != arrays.loading || state->hasILSS != 0 || state->wrinkling != 0 ||
        state->degradedLaminate != 0 || state->metalSandwich != 0 || extRequest != 0 ||
        (resultKindCount != 3 && resultKindCount != 5))
        return false;
    // The lists the run's set-up filled, given back as its spare ones.
    std::array<Array*, STATE_LIST_COUNT> lists = spare->lists;
    for (int l : {0, 3, 4, 5, 6})
        if (lists[l] == nullptr || lists[l]->count < n)
            return false;
    setUp.laminate = arrays.laminate;
    setUp.loading = arrays.loading;
    setUp.theta = arrays.theta;
    std::copy_n(state->classDefaults, 6, setUp.classDefaults);
    setUp.kinds = resultKindCount;
    int criterion = CRIT_NONE;
    for (int i = 0; i < n; ++i) {
        Handle layer = GetHandleArrayElem(lists[4], i);
        Handle result = GetHandleArrayElem(lists[3], i);
        if (layer == nullptr || result == nullptr || GetHandleArrayElem(lists[5], i) == nullptr)
            return false;
        const int key = GetItemIntVar(result, VRY_FailureFunc);
        if (i == 0)
            criterion = key;
        if (key != criterion || FailureCriteriaCreated() == 0 || IsFailureCriterionIndex(key) == 0 ||
            !PlainRegisteredCriterion(key))
            return false;
        setUp.layers.push_back(layer);
        setUp.layerResults.push_back(GetHandleArrayElem(lists[0], i));
        setUp.firstFailure.push_back(GetHandleArrayElem(lists[5], i));
        setUp.inUse.push_back(GetHandleArrayElem(lists[6], i));
        setUp.criteria.push_back(key);
    }
    static uint64_t generations = 0;
    setUp.generation = ++generations;
    return true;
}

bool LoadOnlyFailureEvalInit(const LoadOnlyFailureSetUp& setUp, const LoadOnlyRun& run, LoadOnlyFailure& failure)
{
    FailureEvalState* state = &FirstPlyFailureState;
    ClaimFailureEvalState(state);
    activeFailureState = state;
    const int n = static_cast<int>(setUp.layers.size());
    state->laminate = state->sourceLaminate = setUp.laminate;
    state->loading = setUp.loading;
    state->layer = state->ply = nullptr;
    state->lamConstPart = state->lamVarPart = nullptr;
    state->lamLoadResponse = state->lamResult = nullptr;
    state->layerRFRecords = nullptr;
    state->layerCount = n;
    state->stopFlag = 1;
    static_assert(sizeof setUp.classDefaults == sizeof state->classDefaults);
    std::memcpy(state->classDefaults, setUp.classDefaults, sizeof state->classDefaults);
    if (n < 1 || run.points.size() != static_cast<size_t>(n) || run.actualImages.size() != 2 * run.points.size() ||
        run.points.Room() < n || lentPointValues != nullptr)
        return false;
    // The state reads the run's point values where the run wrote them: the
    // run's tables are lent to it (given back by FailureEvalRelease), no
    // strength item read yet.
    state->pointValues = run.points.data();
    state->allowables = run.points.Allowables();
    state->layerTableRoom = run.points.Room();
    lentPointValues = state->pointValues;
    // Each set of the table takes the strength items read front first
    // (CurrentLayerStrengthValues), and the table has none when it is made:
    // the entries read by earlier runs are those before the first empty one.
    for (size_t s = 0; s < std::extent_v<decltype(LayerAllowables::sets)>; ++s)
        for (int i = 0; i < state->layerTableRoom && state->allowables[i].sets[s].item != nullptr; ++i)
            state->allowables[i].sets[s].item = nullptr;
    // The lists kept from the last set-up while they hold this one's items;
    // else those lists go back as spare ones and the state takes its own.
    const bool kept = keptLists.Hold(setUp, n);
    if (kept) {
        std::array<Array**, STATE_LIST_COUNT> lists = StateLists(state);
        for (int l = 0; l < STATE_LIST_COUNT; ++l)
            *lists[l] = std::exchange(keptLists.lists[l], nullptr);
    } else {
        SpareLayerTables* spare = SpareTablesOf(state);
        for (Array*& list : keptLists.lists) {
            const size_t l = static_cast<size_t>(&list - keptLists.lists.data());
            if (list != nullptr && spare->lists[l] == nullptr)
                spare->lists[l] = std::exchange(list, nullptr);
            else if (list != nullptr)
                DeleteArray(&list);
        }
        keptLists.setUp = 0;
    }
    keptLists.lent = true;
    if (!kept && TakeStateLists(state, n) == 0)
        return false;
    // The ILSS lists of a kept set-up that the last run left zeros are
    // zeros still: nothing writes them while they are kept, and a run
    // writes them only when a strength is given. Whether these lists hold
    // zeros when they go back to the set-up is noted for the next run.
    if (kept && std::exchange(keptLists.ilssZeros, false)) {
        state->hasILSS = 0;
        ReadInterfaceStrengths(state);
    } else {
        InitIlssLists(state);
    }
    keptLists.ilssZeros = state->hasILSS == 0;
    ReadFailureSettings(state);
    // No shear lists: only the shear stations read them, which no layer of
    // the plain loop reaches.
    std::fill_n(state->shearTables, 4, nullptr);
    state->shearProfile31 = state->shearProfile23 = nullptr;
    if (state->hasILSS != 0 || state->wrinkling != 0 || state->degradedLaminate != 0 || state->metalSandwich != 0)
        return false;

    // The failure results' images: made once for the store's layout, keyed
    // as the run's new results are, their minima undefined again each run.
    const NewLayerResultPlaces* places = NewLayerResultPlacesIfDirect();
    if (places == nullptr)
        return false;
    if (failure.layout != StoreLayoutGeneration() || failure.layerImages.size() != static_cast<size_t>(n)) {
        failure.FreeImages();
        failure.layout = StoreLayoutGeneration();
        for (int i = 0; i < n; ++i) {
            // Made as the sources' images are, with which they change
            // places (TryLoadOnlyRun).
            Handle image = NewLoadOnlyFailureImage();
            if (image == nullptr)
                return false;
            failure.layerImages.push_back(image);
        }
    }
    // Each image keyed and its minima undefined as KeyNewLayerFailureResult
    // and LayerMinimaList write them into a layer failure result: at their
    // places, taken once (a write into an image cannot change them). Where
    // they are at their places, the minima of the run's kinds are left to
    // the evaluation, which writes them at every layer (its rows fresh, it
    // takes them undefined without reading them); a run that stops before
    // its last layer gives its images to no result.
    const NewLayerResultPlaces keying = *places;
    const Handle loading = setUp.loading;
    const int* criteria = setUp.criteria.data();
    Handle* images = failure.layerImages.data();
    constexpr int resType = FR_FPF_ONLY;
    constexpr double undefined = DBL_MAX;
    const bool minimaDirect = keying.minimaDirect && std::all_of(images, images + n, [](Handle image) {
                                  return image->type == IT_LAYRESRF;
                              });
    // With every kind evaluated, no direct minimum is left to mark undefined.
    const bool everyKind = minimaDirect && setUp.kinds >= MAX_RESULT_KINDS;
    for (int i = 0; i < n; ++i) {
        char* bytes = reinterpret_cast<char*>(images[i]);
        std::memcpy(bytes + keying.criterionPlace, criteria + i, sizeof criteria[i]);
        std::memcpy(bytes + keying.resTypePlace, &resType, sizeof resType);
        std::memcpy(bytes + keying.loadingPlace, &loading, sizeof loading);
        if (everyKind)
            continue;
        if (minimaDirect) {
            for (int k = setUp.kinds; k < MAX_RESULT_KINDS; ++k)
                std::memcpy(bytes + keying.minimaPlaces[k], &undefined, sizeof undefined);
        } else {
            double minima[MAX_RESULT_KINDS];
            std::fill_n(minima, MAX_RESULT_KINDS, undefined);
            ForStoreLayout<LayerMinimaList>().Write(images[i], minima);
        }
    }
    // The parts are the run's images of the layers' actual-load items. A
    // kept set-up's lists hold its layers, layer results and strength items
    // still: only the parts and failure results are written again, in place
    // where their lists have room for every layer.
    const Handle* actual = run.actualImages.data();
    Handle* constParts = kept ? RoomyStateList(state->layerConstParts, n) : nullptr;
    Handle* varParts = kept ? RoomyStateList(state->layerVarParts, n) : nullptr;
    Handle* rfResults = kept ? RoomyStateList(state->layerRFResults, n) : nullptr;
    if (constParts != nullptr && varParts != nullptr && rfResults != nullptr) {
        for (int i = 0; i < n; ++i) {
            constParts[i] = actual[2 * i + 1];
            varParts[i] = actual[2 * i];
            rfResults[i] = images[i];
        }
        for (Array* list : {state->layerConstParts, state->layerVarParts, state->layerRFResults})
            list->count = std::max(list->count, n);
    } else {
        LayerListFill lists(state, n);
        for (int i = 0; i < n; ++i) {
            if (!kept) {
                lists.Set(LayerListFill::LayerResults, i, setUp.layerResults[static_cast<size_t>(i)]);
                lists.Set(LayerListFill::Layers, i, setUp.layers[static_cast<size_t>(i)]);
                lists.Set(LayerListFill::FirstFailure, i, setUp.firstFailure[static_cast<size_t>(i)]);
                lists.Set(LayerListFill::InUse, i, setUp.inUse[static_cast<size_t>(i)]);
            }
            lists.Set(LayerListFill::ConstParts, i, actual[2 * i + 1]);
            lists.Set(LayerListFill::VarParts, i, actual[2 * i]);
            lists.Set(LayerListFill::RFResults, i, images[i]);
        }
        lists.Finish(n);
    }
    if (!kept) {
        keptLists.setUp = setUp.generation;
        keptLists.count = n;
        keptLists.layout = StoreLayoutGeneration();
    }
    // The table's point values are none that a walk read from items.
    ForgetConstantPartBits(state->pointValues, state->layerTableRoom);
    // A run of five kinds has the load response's constant part; the
    // evaluation asks only whether there is one.
    resultKindCount = setUp.kinds;
    state->lamConstPart = setUp.kinds == 5 ? run.actualImages[1] : nullptr;
    if (AllocResultTables(state) == 0)
        return false;
    state->stopFlag = 0;
    return true;
}
