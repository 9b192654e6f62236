// The process-wide failure-evaluation states: the reserve-factor rules, the
// lists and tables a state holds during an evaluation (shared with the
// degraded pass), and filling and releasing a state for one first-ply-failure
// evaluation.
#include "failure/evalstate_internal.h"

#include "failure/criteria_internal.h"
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "special/special.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr FailureEvalState MakeEmptyState()
{
    FailureEvalState state{};
    state.pointCount = 3;
    return state;
}

// 1 while a state is claimed by an evaluation, per state.
std::atomic<bool> FirstPlyStateInUse{false};
std::atomic<bool> DegradedStateInUse{false};

std::atomic<bool>* InUseFlag(const FailureEvalState* state)
{
    if (state == &FirstPlyFailureState)
        return &FirstPlyStateInUse;
    if (state == &DegradedFailureState)
        return &DegradedStateInUse;
    return nullptr;
}

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// The keys of a layer failure result: its loading, result type and
// criterion.
struct LayerFailureKeys {
    VarAtPlace<Handle> loading{VRY_fLoading};
    VarAtPlace<int> resType{VRY_ResType};
    VarAtPlace<int> criterion{VRY_FailureFunc};
};

// What the evaluation of a loading looks for among a layer result's
// children: its first constant and first variable load response and its
// first layer failure result of the criterion and result type.
// The parts may be the images of records left unmade (images, see
// LayerActingRecords).
struct LayerResultChildren {
    Handle constant = nullptr;
    Handle variable = nullptr;
    Handle failureResult = nullptr;
    bool images = false;
};

// The pending records that can be a layer result's constant or variable
// load response: a record's entry carries the load type of its record.
struct ActingLoadTypes {
    bool operator()(int loadType) const { return loadType == LLR_CONST_ACT || loadType == LLR_VAR_ACT; }
};

// Finds the children of a layer result that the evaluation of a loading
// uses in one walk; the places of their keys are looked up once per store
// layout (ForStoreLayout). Load responses still pending are read from their
// records, which the evaluation only reads; records of the other load types
// are passed over without reading them.
struct LayerResultChildFinder {
    LayerResponseKeys responseKeys;
    LayerFailureKeys failureKeys;
    VarAtPlace<Handle> ply{VRY_LhPly};
    VarAtPlace<double> theta{VRY_theta};

    // The layer's result at the angle, as LayerResultAt finds it.
    Handle ResultAt(Handle layer, double angle) const
    {
        for (Handle child = FirstChild(layer); child != nullptr; child = child->next)
            if (child->type == IT_LAYRES && theta.Of(child) == angle)
                return child;
        return nullptr;
    }

    // As ForEachChildOrRecord walks the children and records: the records,
    // all load responses, are passed over once both parts are found.
    [[gnu::always_inline]] LayerResultChildren Find(Handle layerResult, Handle loading, int criterion,
                                                    int resType) const
    {
        LayerResultChildren found;
        auto visit = [&](Handle child) __attribute__((always_inline)) {
            if (child->type == IT_LAYRESXX && responseKeys.loading.Of(child) == loading) {
                int loadType = responseKeys.loadType.Of(child);
                if (loadType == LLR_CONST_ACT && found.constant == nullptr)
                    found.constant = child;
                else if (loadType == LLR_VAR_ACT && found.variable == nullptr)
                    found.variable = child;
            } else if (child->type == IT_LAYRESRF && found.failureResult == nullptr &&
                       failureKeys.loading.Of(child) == loading && failureKeys.resType.Of(child) == resType &&
                       failureKeys.criterion.Of(child) == criterion) {
                found.failureResult = child;
            }
        };
        Handle child = FirstCreatedChild(layerResult);
        if ((layerResult->flags & ITEM_CHILDREN_PENDING) != 0) {
            // The block precedes a created child, or sits at the end of none.
            const Handle before = child != nullptr ? PendingBlockBefore(layerResult) : nullptr;
            for (; child != before; child = child->next)
                visit(child);
            const ActingLoadTypes acting;
            LayerActingRecords noted;
            const LayerRecordList pending = PendingLayerRecords(layerResult, loading, noted);
            // The records the layer pass noted are those the walk of the
            // records finds, each of the loading and its load type.
            if (noted.noted) {
                if (found.constant == nullptr)
                    found.constant = noted.constant;
                if (found.variable == nullptr)
                    found.variable = noted.variable;
                found.images = noted.images;
            }
            // Most entries are of other load types: their type alone passes
            // them over.
            else if (found.constant == nullptr || found.variable == nullptr) {
                for (const PendingLayerEntry& entry : pending) {
                    if (!acting(entry.loadType) || entry.record == nullptr)
                        continue;
                    visit(entry.record);
                    if (found.constant != nullptr && found.variable != nullptr)
                        break;
                }
            }
            // The block's failure result follows its load responses.
            if (pending.failure != nullptr)
                visit(pending.failure);
        }
        for (; child != nullptr; child = child->next)
            visit(child);
        return found;
    }
};

// The strength items of a ply as a layer uses them: the first-failure item
// and the one in use.
struct PlyStrengthItems {
    Handle firstFailure = nullptr;
    Handle inUse = nullptr;
};

// The place of a strength item's type, where the accessors read it there.
struct StrengthTypePlace {
    int place = DirectPlace(IT_STRESS, VRS_Type, SK_INT);
};

PlyStrengthItems LayerStrengthItems(Handle ply)
{
    PlyStrengthItems items;
    if (ply == nullptr)
        return items;
    int mechanical = GetItemIntVar(ply, VRP_Mechanical);
    const bool sameItem = mechanical == 1 || mechanical == 2;
    // As LayerResStressItem finds them for a layer of the ply (the ply made
    // current, then its first strength item of the type looked for): the ply
    // made current once, as making it current again changes nothing, and
    // both found in one walk over its children where the type is read at
    // its place.
    SetCurrentItem(ply);
    const int place = ForStoreLayout<StrengthTypePlace>().place;
    if (place < 0) {
        items.firstFailure = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
        items.inUse = sameItem ? items.firstFailure : FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 0);
        return items;
    }
    Handle inUse = nullptr;
    for (Handle child = FirstChild(ply); child != nullptr; child = child->next) {
        if (child->type != IT_STRESS)
            continue;
        const int type = *reinterpret_cast<const int*>(reinterpret_cast<const char*>(child) + place);
        if (type == 1 && items.firstFailure == nullptr)
            items.firstFailure = child;
        else if (type == 0 && inUse == nullptr)
            inUse = child;
        if (items.firstFailure != nullptr && (sameItem || inUse != nullptr))
            break;
    }
    items.inUse = sameItem ? items.firstFailure : inUse;
    return items;
}

// The layer after previous among the laminate's children, the first one for
// a null previous; null past the last and without a laminate.
Handle NextLayer(Handle laminate, Handle previous)
{
    Handle layer = previous != nullptr ? previous->next : laminate != nullptr ? FirstChild(laminate) : nullptr;
    while (layer != nullptr && layer->type != IT_LAYER)
        layer = layer->next;
    return layer;
}

// Where the walk over the layers ended: the last layer reached, its layer
// result and the failure result created for it.
struct LayerWalkEnd {
    Handle layer = nullptr;
    Handle layerResult = nullptr;
    Handle createdResult = nullptr;

    // Sets the current items as making the layer current, then its layer
    // result and then its created failure result (those there are) leaves
    // them.
    void MakeCurrent() const
    {
        SetCurrentItem(layer);
        SetCurrentItem(layerResult);
        SetCurrentItem(createdResult);
    }
};

// The class criteria keys of a laminate failure result in the order of the
// state's classDefaults.
constexpr int LamResultClassVars[6] = {VRL_FFuncN, VRL_FFuncNUD, VRL_FFuncNC, VRL_FFuncNCH, VRL_FFuncNH, VRL_FFuncNADH};

// Whether the keys of a laminate failure result (its class criteria and
// result type) are read and written at their places, without callbacks.
struct LamResultKeyPlaces {
    int owner = -1;

    LamResultKeyPlaces()
    {
        int type = GetVarDef(VRL_ResType)->ownerType;
        bool direct = DirectPlace(type, VRL_ResType, SK_INT) >= 0;
        for (int var : LamResultClassVars)
            direct = direct && DirectPlace(type, var, SK_INT) >= 0;
        owner = direct ? type : -1;
    }

    bool AllAtPlaceIn(Handle item) const { return item->type == owner; }
};

bool HasLayerEntry(const FailureEvalState* state, const void* table, int i);
void ReadLayerPointValues(Handle constantPart, Handle variablePart, LayerPointValues* values);
const PointResponsePlaces& PointResponsePlacesOfLayout();
struct ConstantPartBits;
ConstantPartBits* KeptConstantPartBits(FailureEvalState* state, const PointResponsePlaces& places);
[[gnu::always_inline]] inline void ReadWalkedPointValues(const PointResponsePlaces& places,
                                                         ConstantPartBits* keptBits, int i, Handle constantPart,
                                                         Handle variablePart, LayerPointValues* values);
Handle NewLayerFailureResult(const NewLayerResultPlaces& places, Handle layerResult, Handle loading, int criterion,
                             int resType, bool pending);

// What the set-up looks for among the laminate load response's children:
// its first constant and first variable load-response part
// (LamFindLoadResponsePart) and its first failure result of the class
// criteria and result type (LamFindResRF).
struct LamResponseChildren {
    Handle constant = nullptr;
    Handle variable = nullptr;
    Handle failureResult = nullptr;
    bool anyFailureResult = false; // a failure result of any keys among them
};

// Finds the children of a laminate load response that the set-up uses in
// one walk, the response made current as each of those look-ups makes it
// before walking (nothing in the walk changes the current items or the
// children); the keys compared as LamFindResRF compares them.
struct LamResponseChildFinder {
    VarAtPlace<int> loadType{VRL_loadtype};
    // In the order of LamFindResRF's comparisons.
    VarAtPlace<int> keys[7] = {VarAtPlace<int>{VRL_FFuncN},  VarAtPlace<int>{VRL_FFuncNUD},
                               VarAtPlace<int>{VRL_FFuncNH}, VarAtPlace<int>{VRL_FFuncNC},
                               VarAtPlace<int>{VRL_FFuncNCH}, VarAtPlace<int>{VRL_FFuncNADH},
                               VarAtPlace<int>{VRL_ResType}};

    // classDefaults the class criteria in the order of the state's.
    LamResponseChildren Find(Handle response, const int* classDefaults, int resType) const
    {
        const int* c = classDefaults;
        const int values[7] = {c[0], c[1], c[4], c[2], c[3], c[5], resType};
        LamResponseChildren found;
        SetCurrentItem(response);
        // Load-response items left pending are neither of the two load
        // types nor failure results.
        for (Handle child = LoadResponseItemsFrom(response); child != nullptr; child = child->next) {
            if (child->type == IT_LAMLRSXX) {
                int type = loadType.Of(child);
                if (type == LLR_CONST_ACT && found.constant == nullptr)
                    found.constant = child;
                else if (type == LLR_VAR_ACT && found.variable == nullptr)
                    found.variable = child;
            } else if (child->type == IT_LAMRESRF && found.failureResult == nullptr) {
                found.anyFailureResult = true;
                bool match = true;
                for (int k = 0; k < 7 && match; ++k)
                    match = keys[k].Of(child) == values[k];
                if (match)
                    found.failureResult = child;
            }
        }
        return found;
    }
};

// The criterion of the plies of the layers as the walk over the layers finds
// it (PlyFailureFunc), while the plies have one and it is registered.
struct LayerCriteria {
    bool oneRegistered = true;
    bool any = false;
    int criterion = CRIT_NONE;

    void Note(int plyCriterion, bool registered)
    {
        oneRegistered = oneRegistered && registered && (!any || plyCriterion == criterion);
        any = true;
        criterion = plyCriterion;
    }
};

// The layer variable that AssignStateFailureFuncs writes.
struct LayerCriterionVar {
    VarAtPlace<int> failureFunc{VRY_FFunc};
};

// AssignStateFailureFuncs for a walk over all layers whose plies have one
// registered criterion: that criterion, as the walk found it (the layers'
// plies and their settings are those of the walk, nothing in between
// changing them), written to each layer, with the external request of its
// entry, the last layer made current. Returns false, having done nothing,
// for any other walk.
bool AssignWalkedFailureFuncs(FailureEvalState* state, const LayerCriteria& criteria)
{
    const int n = state->layerCount;
    const Array* list = state->layers;
    if (!criteria.oneRegistered || !criteria.any || n < 1 || list == nullptr || list->kind != SK_HND_TBL ||
        list->data == nullptr || list->count < n)
        return false;
    const Handle* layers = static_cast<const Handle*>(list->data);
    for (int i = 0; i < n; ++i)
        if (layers[i] == nullptr)
            return false;
    const int criterion = criteria.criterion;
    const FailureCriterion* entry = FailureCriterionAt(criterion);
    if (entry == nullptr)
        return false;
    const VarAtPlace<int>& failureFunc = ForStoreLayout<LayerCriterionVar>().failureFunc;
    for (int i = 0; i < n; ++i)
        failureFunc.Set(layers[i], criterion);
    extRequest |= entry->flags & FCF_EXT_REQUEST;
    SetCurrentItem(layers[n - 1]);
    return true;
}

// The children as the finder finds them once the layer result's records
// left unmade are made: records in place of their images.
[[gnu::noinline]] LayerResultChildren ChildrenWithRecordsMade(const LayerResultChildFinder& finder, Handle layerResult,
                                                              Handle loading, int criterion)
{
    PendingLayerRecords(layerResult);
    return finder.Find(layerResult, loading, criterion, FR_FPF_ONLY);
}

// The parts of the first n layers in the state's lists as items
// (LayerResponsePartItems).
[[gnu::noinline]] void MakeLayerPartItems(FailureEvalState* state, int n)
{
    Handle parts[2];
    for (int i = 0; i < n; ++i)
        LayerResponsePartItems(state, i, parts);
}

// Finds the result items, load responses and strength items of every layer
// and the laminate's load response and failure result at theta, and copies
// the shear tables of the layers whose criterion may read them. Returns 1;
// 0 at the first layer without its layer result, layer failure result or
// first-failure strength item, or without a laminate load response (the
// lists then stop short).
int SetUpLayerResultItems(FailureEvalState* state, double theta, LayerCriteria* criteria)
{
    Handle loading = CurrentOrNull(IT_LOADING);
    state->loading = loading;
    int n = state->layerCount;
    if (AllocShearLists(state) == 0)
        return 0;

    const LayerResultChildFinder& finder = ForStoreLayout<LayerResultChildFinder>();
    Handle laminate = GetCurrentItem(IT_LAMINATE);
    // The walk makes no layer and no layer result current (nothing in it
    // reads them); where it ends, they are made current as making each layer
    // current in turn leaves them.
    LayerWalkEnd end;
    LayerListFill lists(state, n);
    // Where new failure results are appended within the walk, the places of
    // their keys, looked up once for the walk.
    const NewLayerResultPlaces* newResults = CurrentCase != nullptr ? NewLayerResultPlacesIfDirect() : nullptr;
    const PointResponsePlaces& pointPlaces = PointResponsePlacesOfLayout();
    ConstantPartBits* keptBits = KeptConstantPartBits(state, pointPlaces);
    // Layers of one ply in a row share its strength items and criterion; the
    // ply stays current from the first of them, so that looking them up again
    // would change nothing.
    Handle previousPly = nullptr;
    PlyStrengthItems strengthItems;
    int criterion = CRIT_NONE;
    bool readsStations = false;
    // Whether the images of records left unmade are left in the lists
    // (imagesLeft): only while every layer's criterion is one plain one,
    // which reads the layers' point values alone, from the state's table;
    // else they are made items once the walk ends. A criterion that reads
    // the stations of the shear tables reads them from items.
    bool imagesLeft = false;
    for (int i = 0; i < n; ++i) {
        Handle layer = NextLayer(laminate, end.layer);
        if (layer == nullptr) {
            lists.Finish(i);
            end.MakeCurrent();
            return 0;
        }
        Handle ply = finder.ply.Of(layer);
        Handle layerResult = finder.ResultAt(layer, theta);
        end = {layer, layerResult, nullptr};
        if (i == 0 || ply != previousPly) {
            strengthItems = LayerStrengthItems(ply);
            criterion = PlyFailureFunc(ply);
            // Only the out-of-plane shear criteria read the stations of the
            // shear tables. A registered criterion is the layer's as
            // LamAssignFailureFuncs assigns it; another one, or any before
            // the registry exists (asking would create it), may become any.
            const bool registered = FailureCriteriaCreated() != 0 && IsFailureCriterionIndex(criterion) != 0;
            readsStations = criterion == CRIT_OOP_SHEAR_MAX || criterion == CRIT_OOP_SHEAR_ROOT || !registered;
            criteria->Note(criterion, registered);
        }
        previousPly = ply;
        Handle firstFailure = strengthItems.firstFailure;
        Handle inUse = strengthItems.inUse;
        if (layerResult == nullptr || firstFailure == nullptr) {
            lists.Finish(i);
            end.MakeCurrent();
            return 0;
        }
        LayerResultChildren children = finder.Find(layerResult, loading, criterion, FR_FPF_ONLY);
        if (children.images) {
            if (readsStations) [[unlikely]]
                children = ChildrenWithRecordsMade(finder, layerResult, loading, criterion);
            else
                imagesLeft = true;
        }
        // A pending result of an earlier run is written again by this one.
        if (children.failureResult != nullptr && children.failureResult->parent == nullptr)
            WritePendingLayerModes(children.failureResult);
        Handle constantPart = children.constant;
        Handle variablePart = children.variable;
        if (readsStations) {
            SetShearTable(state, 0, i, constantPart, VRY_sig_31);
            SetShearTable(state, 1, i, variablePart, VRY_sig_31);
            SetShearTable(state, 2, i, constantPart, VRY_sig_23);
            SetShearTable(state, 3, i, variablePart, VRY_sig_23);
        }
        // The last layer's result is left current by the run: it is
        // created; the others may be left pending.
        Handle failureResult =
            children.failureResult == nullptr && newResults != nullptr
                ? NewLayerFailureResult(*newResults, layerResult, loading, criterion, FR_FPF_ONLY, i + 1 < n)
                : LayerFailureResultFor(layerResult, children.failureResult, loading, criterion, FR_FPF_ONLY);
        if (failureResult == nullptr) {
            lists.Finish(i);
            end.MakeCurrent();
            return 0;
        }
        if (children.failureResult == nullptr)
            end.createdResult = failureResult;
        lists.Set(LayerListFill::LayerResults, i, layerResult);
        lists.Set(LayerListFill::Layers, i, layer);
        lists.Set(LayerListFill::ConstParts, i, constantPart);
        lists.Set(LayerListFill::VarParts, i, variablePart);
        if (HasLayerEntry(state, state->pointValues, i))
            ReadWalkedPointValues(pointPlaces, keptBits, i, constantPart, variablePart, &state->pointValues[i]);
        lists.Set(LayerListFill::RFResults, i, failureResult);
        lists.Set(LayerListFill::FirstFailure, i, firstFailure);
        lists.Set(LayerListFill::InUse, i, inUse);
    }
    lists.Finish(n);
    end.MakeCurrent();
    if (imagesLeft && !(criteria->oneRegistered && PlainRegisteredCriterion(criteria->criterion))) [[unlikely]]
        MakeLayerPartItems(state, n);

    LamGetResultAtAngle(theta);
    Handle response = LamFindLoadResponse(loading, theta);
    if (response == nullptr)
        return 0;
    const int* c = state->classDefaults;
    LamResponseChildren found = ForStoreLayout<LamResponseChildFinder>().Find(response, c, FR_FPF_ONLY);
    state->lamConstPart = found.constant;
    state->lamVarPart = found.variable;
    Handle result = found.failureResult;
    // The first-ply result of a response without failure results, which no
    // step but the critical-layer and laminate RF steps and the combination
    // of result types reads or writes (no interface strengths, wrinkling,
    // degraded pass or metal sandwich), is left pending.
    if (result == nullptr && !found.anyFailureResult && state == &FirstPlyFailureState && state->hasILSS == 0 &&
        state->wrinkling == 0 && state->degradedLaminate == 0 && state->metalSandwich == 0 &&
        ForStoreLayout<LamResultKeyPlaces>().owner == IT_LAMRESRF && PendFirstPlyResult(state, response)) {
        state->lamLoadResponse = response;
        state->lamResult = nullptr;
        return 1;
    }
    if (result == nullptr)
        result = LamResRFCreate(response, c[0], c[1], c[4], c[2], c[3], c[5], FR_FPF_ONLY);
    if (result == nullptr)
        return 0;
    // Found by these keys or created with them: written again only where a
    // callback stands between a key's reads and writes.
    if (!ForStoreLayout<LamResultKeyPlaces>().AllAtPlaceIn(result)) {
        SetItemIntVar(VRL_ResType, FR_FPF_ONLY, result);
        for (int j = 0; j < 6; ++j)
            SetItemIntVar(LamResultClassVars[j], c[j], result);
    }
    state->lamLoadResponse = response;
    state->lamResult = result;
    return 1;
}

// The point values of both parts at the places looked up for them.
[[gnu::always_inline]] inline void ReadLayerPointValuesAt(const PointResponsePlaces& places, Handle constantPart,
                                                          Handle variablePart, LayerPointValues* values)
{
    ReadPartPointValuesAt(places, constantPart, &values->constant);
    ReadPartPointValuesAt(places, variablePart, &values->variable);
}

// The places looked up once for both parts.
void ReadLayerPointValues(Handle constantPart, Handle variablePart, LayerPointValues* values)
{
    ReadLayerPointValuesAt(ForStoreLayout<PointResponsePlaces>(), constantPart, variablePart, values);
}

const PointResponsePlaces& PointResponsePlacesOfLayout()
{
    return ForStoreLayout<PointResponsePlaces>();
}

// The bits of a layer's constant part that the walk over the layers read its
// point values from into the layer's row of the state's point-value table,
// kept with the table (after its rows, see LayerTableBytes) for the next
// walk: a part that holds the same bits at the same places gives the same
// point values, which the row holds still, so they are not read again. A
// row written otherwise is no longer kept (SetLayerResponseParts).
struct ConstantPartBits {
    // The stress, strain and shear runs in turn, as pairs of doubles.
    alignas(16) DoublePairBits runs[POINT_RESPONSE_VALUES / 2];
    bool kept;
};
static_assert(POINT_STRESS_VALUES == 9 && POINT_SHEAR_VALUES == 6, "RunsDiffer pairs the runs so");

// The places and owner type the kept bits of a table were read at.
struct alignas(16) ConstantPartBitsHead {
    int owner;
    PointResponseRuns runs;
};

ConstantPartBitsHead* ConstantBitsHeadOf(LayerPointValues* table, int room)
{
    static_assert(sizeof(LayerPointValues) % alignof(ConstantPartBitsHead) == 0 &&
                  sizeof(ConstantPartBitsHead) % alignof(ConstantPartBits) == 0 &&
                  alignof(ConstantPartBits) <= alignof(std::max_align_t));
    return reinterpret_cast<ConstantPartBitsHead*>(table + room);
}

ConstantPartBits* ConstantBitsOf(LayerPointValues* table, int room)
{
    return reinterpret_cast<ConstantPartBits*>(ConstantBitsHeadOf(table, room) + 1);
}

// The kept bits of the state's table for a walk that reads at the places:
// those kept at other places are forgotten first. Null without a table or
// without runs of places.
ConstantPartBits* KeptConstantPartBits(FailureEvalState* state, const PointResponsePlaces& places)
{
    const PointResponseRuns& runs = places.runs;
    if (state->pointValues == nullptr || runs.stress < 0)
        return nullptr;
    const int room = state->layerTableRoom;
    ConstantPartBitsHead* head = ConstantBitsHeadOf(state->pointValues, room);
    if (head->owner != places.owner || head->runs.stress != runs.stress || head->runs.strain != runs.strain ||
        head->runs.shear != runs.shear) {
        ForgetConstantPartBits(state->pointValues, room);
        head->owner = places.owner;
        head->runs = runs;
    }
    return ConstantBitsOf(state->pointValues, room);
}

// The bits of the runs of the item that differ from the kept ones (none when
// all are the same), pair by pair: the stress and strain runs of nine
// doubles each, their last doubles together, then the shear run.
[[gnu::always_inline]] inline DoublePairBits RunsDiffer(const char* item, const PointResponseRuns& runs,
                                                        const DoublePairBits* kept)
{
    DoublePairBits differ = {0, 0};
    auto pairs = [&differ](const char* first, const DoublePairBits* then, int count)
                     __attribute__((always_inline)) {
#pragma GCC unroll 4
                         for (int k = 0; k < count; ++k) {
                             DoublePairBits now;
                             std::memcpy(&now, first + sizeof now * k, sizeof now);
                             differ |= now ^ then[k];
                         }
                     };
    pairs(item + runs.stress, kept, 4);
    pairs(item + runs.strain, kept + 4, 4);
    DoublePairBits lasts;
    std::memcpy(&lasts[0], item + runs.stress + 8 * sizeof(double), sizeof(double));
    std::memcpy(&lasts[1], item + runs.strain + 8 * sizeof(double), sizeof(double));
    differ |= lasts ^ kept[8];
    pairs(item + runs.shear, kept + 9, 3);
    return differ;
}

// Keeps the bits of the runs of the item in the order RunsDiffer compares
// them.
void KeepRuns(const char* item, const PointResponseRuns& runs, DoublePairBits* kept)
{
    std::memcpy(kept, item + runs.stress, 8 * sizeof(double));
    std::memcpy(kept + 4, item + runs.strain, 8 * sizeof(double));
    std::memcpy(&kept[8][0], item + runs.stress + 8 * sizeof(double), sizeof(double));
    std::memcpy(&kept[8][1], item + runs.strain + 8 * sizeof(double), sizeof(double));
    std::memcpy(kept + 9, item + runs.shear, POINT_SHEAR_VALUES * sizeof(double));
}

// The point values of layer i's parts as ReadLayerPointValuesAt reads them;
// those of the constant part taken from the row when its bits are kept
// (keptBits, null for none) and the part holds them still, and kept when
// read.
[[gnu::always_inline]] inline void ReadWalkedPointValues(const PointResponsePlaces& places,
                                                         ConstantPartBits* keptBits, int i, Handle constantPart,
                                                         Handle variablePart, LayerPointValues* values)
{
    ConstantPartBits* kept = keptBits != nullptr ? &keptBits[i] : nullptr;
    if (kept != nullptr && constantPart != nullptr && constantPart->type == places.owner) {
        // The places lie in runs (KeptConstantPartBits).
        const char* item = reinterpret_cast<const char*>(constantPart);
        bool same = kept->kept;
        if (same) {
            const DoublePairBits differ = RunsDiffer(item, places.runs, kept->runs);
            same = (differ[0] | differ[1]) == 0;
        }
        if (!same) {
            ReadPartPointValuesAt(places, constantPart, &values->constant);
            KeepRuns(item, places.runs, kept->runs);
            kept->kept = true;
        }
    } else {
        ReadPartPointValuesAt(places, constantPart, &values->constant);
        if (kept != nullptr)
            kept->kept = false;
    }
    ReadPartPointValuesAt(places, variablePart, &values->variable);
}

// The strengths of a strength item, then its strains, in the order of
// StrengthValues, read in one pass: the rows are looked up once per store
// layout and the item's type once per item. Each value is read where
// GetItemDoubleVar reads it: at the address its getter callback gives (the
// strength set its ply selects, looked up once per item when the getters
// are the strength-set callbacks), else at its place in the item. An item of
// another type, a null item, or a variable that is not a laid-out double
// of the first variable's type go through GetItemDoubleVar.
constexpr int STRENGTH_VALUES = 7;
constexpr int STRAIN_VALUES = 5;
constexpr int ALLOWABLE_VALUES = STRENGTH_VALUES + STRAIN_VALUES;

class StrengthValueList {
public:
    StrengthValueList()
    {
        const VarDef* first = GetVarDef(vars_[0]);
        owner_ = first != nullptr ? first->ownerType : -1;
        for (int i = 0; i < ALLOWABLE_VALUES; ++i) {
            const VarDef* def = GetVarDef(vars_[i]);
            if (def == nullptr || def->kind != SK_DOUBLE || def->ownerType != owner_ || def->place < 0) {
                owner_ = -1;
                return;
            }
            places_[i] = def->place;
            getters_[i] = def->getter;
            targets_[i] = GetRedirectionTarget(vars_[i]);
            viaSet_ = viaSet_ && IsStrengthSetGetter(vars_[i], def->getter) && targets_[i] >= 0;
        }
    }

    void Read(Handle item, double* values) const
    {
        if (item == nullptr || item->type != owner_) {
            for (int i = 0; i < ALLOWABLE_VALUES; ++i)
                values[i] = GetItemDoubleVar(vars_[i], item);
            return;
        }
        if (viaSet_) {
            // Every getter sends its value to the one selected strength set:
            // the set is looked up once for all of them.
            Handle set = SelectedStrengthSet(item);
            if (set == nullptr) {
                // Without a set every value lies at its place in the item.
                const char* bytes = reinterpret_cast<const char*>(item);
                for (int i = 0; i < ALLOWABLE_VALUES; ++i)
                    std::memcpy(&values[i], bytes + places_[i], sizeof values[i]);
                return;
            }
            for (int i = 0; i < ALLOWABLE_VALUES; ++i) {
                const void* address = GetItemVarPtrToRead(targets_[i], set);
                if (address == nullptr)
                    address = reinterpret_cast<char*>(item) + places_[i];
                values[i] = *static_cast<const double*>(address);
            }
            return;
        }
        for (int i = 0; i < ALLOWABLE_VALUES; ++i) {
            void* address = nullptr;
            if (getters_[i] != nullptr) {
                Handle cell = item;
                address = getters_[i](&cell);
            }
            if (address == nullptr)
                address = reinterpret_cast<char*>(item) + places_[i];
            values[i] = *static_cast<const double*>(address);
        }
    }

private:
    static constexpr int vars_[ALLOWABLE_VALUES] = {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s6, VRS_s5,
                                                    VRS_s4,  VRS_e1t, VRS_e1c, VRS_e2t, VRS_e2c, VRS_e6};
    int owner_ = -1;
    int places_[ALLOWABLE_VALUES] = {};
    VarAddressCallback getters_[ALLOWABLE_VALUES] = {};
    int targets_[ALLOWABLE_VALUES] = {};
    bool viaSet_ = true; // all getters are the strength-set callbacks
};

void ReadStrengthValues(Handle item, StrengthValues* values)
{
    static_assert(sizeof(StrengthValues::strengths) == STRENGTH_VALUES * sizeof(double) &&
                  sizeof(StrengthValues::strains) == STRAIN_VALUES * sizeof(double));
    values->item = item;
    values->completed = false;
    double read[ALLOWABLE_VALUES];
    ForStoreLayout<StrengthValueList>().Read(item, read);
    std::copy_n(read, STRENGTH_VALUES, values->strengths);
    std::copy_n(read + STRENGTH_VALUES, STRAIN_VALUES, values->strains);
}

} // namespace

// Whether the registered criterion is one of the plain loop's, which the
// state's point values give, without a request for the extended data: a
// layer of it needs no parts as items.
[[gnu::noinline]] bool PlainRegisteredCriterion(int criterion)
{
    const FailureCriterion& entry = GetFailureCriteria()[criterion];
    return (entry.flags & FCF_EXT_REQUEST) == 0 && PreparedPlaneCriterion::Prepares(entry.evaluate);
}

// The bytes of a per-layer point-value table for room layers with its kept
// bits.
size_t LayerTableBytes(int room)
{
    const size_t rows = static_cast<size_t>(room);
    return rows * sizeof(LayerPointValues) + sizeof(ConstantPartBitsHead) + rows * sizeof(ConstantPartBits);
}

// A new table's kept bits: none.
void ForgetConstantPartBits(LayerPointValues* table, int room)
{
    ConstantPartBitsHead* head = ConstantBitsHeadOf(table, room);
    head->owner = -1;
    head->runs = PointResponseRuns();
    ConstantPartBits* bits = ConstantBitsOf(table, room);
    for (int i = 0; i < room; ++i)
        bits[i].kept = false;
}

// The storage of a state's result tables (AllocResultTables) and shear tables
// (AllocShearLists), kept with the state's spare tables between evaluations:
// for `room` layers MAX_RESULT_KINDS rows of each result table, and four
// shear lists with a station table for each entry.
struct EvalTables {
    using ModeCell = char[FAILURE_MODE_TEXT_SIZE];
    int room = 0;
    std::vector<double> minima;
    std::vector<int> ranks, points;
    std::unique_ptr<ModeCell[]> texts;
    double* minimaRows[MAX_RESULT_KINDS] = {};
    int* rankRows[MAX_RESULT_KINDS] = {};
    int* pointRows[MAX_RESULT_KINDS] = {};
    ModeCell* textRows[MAX_RESULT_KINDS] = {};
    std::vector<double*> shearLists;
    std::vector<std::array<double, SHEAR_STATION_COUNT>> shearData;
    std::array<double, SHEAR_STATION_COUNT> profile31{}, profile23{};
    // False while every element of shearLists is null: AllocShearLists
    // nulls them all, SetShearTable sets it with the first table it gives.
    bool shearListsSet = false;

    // Makes room for the layers, the rows of every kind at their places;
    // false when it cannot be allocated.
    bool Reserve(int layers)
    {
        if (layers <= room)
            return true;
        try {
            size_t cells = static_cast<size_t>(MAX_RESULT_KINDS) * static_cast<size_t>(layers);
            minima.resize(cells);
            ranks.resize(cells);
            points.resize(cells);
            texts = std::make_unique<ModeCell[]>(cells);
            shearLists.resize(4 * static_cast<size_t>(layers));
            shearData.resize(4 * static_cast<size_t>(layers));
        } catch (const std::bad_alloc&) {
            return false;
        }
        room = layers;
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            size_t row = static_cast<size_t>(k) * room;
            minimaRows[k] = minima.data() + row;
            rankRows[k] = ranks.data() + row;
            pointRows[k] = points.data() + row;
            textRows[k] = texts.get() + row;
        }
        return true;
    }
};

namespace {

// Gives the state per-layer tables with room for room layers, no allowables
// read yet: its spare ones when they are large enough, else new ones. The
// point values of a layer are set with its parts (SetLayerResponseParts)
// before anything reads them, and allowables only once their item is set.
// Returns 1; 0 when they cannot be allocated.
int TakeLayerTables(FailureEvalState* state, int room)
{
    SpareLayerTables* spare = SpareTablesOf(state);
    if (spare != nullptr && spare->room >= room) {
        state->pointValues = std::exchange(spare->pointValues, nullptr);
        state->allowables = std::exchange(spare->allowables, nullptr);
        state->layerTableRoom = std::exchange(spare->room, 0);
    } else {
        state->pointValues = static_cast<LayerPointValues*>(std::malloc(LayerTableBytes(room)));
        state->allowables = static_cast<LayerAllowables*>(std::malloc(room * sizeof(LayerAllowables)));
        state->layerTableRoom = room;
        if (state->pointValues == nullptr || state->allowables == nullptr)
            return 0;
        ForgetConstantPartBits(state->pointValues, room);
    }
    for (int i = 0; i < room; ++i)
        for (StrengthValues& set : state->allowables[i].sets)
            set.item = nullptr;
    return 1;
}

// Takes the per-layer tables and the table storage from the state, keeping
// them as its spare ones (the earlier spare ones freed), or freeing them for a
// state without; tables lent to the state go back to their owner.
void GiveBackLayerTables(FailureEvalState* state)
{
    SpareLayerTables* spare = SpareTablesOf(state);
    if (state->pointValues != nullptr && state->pointValues == lentPointValues) {
        lentPointValues = nullptr;
    } else if (spare != nullptr && state->pointValues != nullptr && state->allowables != nullptr) {
        std::free(spare->pointValues);
        std::free(spare->allowables);
        spare->pointValues = state->pointValues;
        spare->allowables = state->allowables;
        spare->room = state->layerTableRoom;
    } else {
        std::free(state->pointValues);
        std::free(state->allowables);
    }
    state->pointValues = nullptr;
    state->allowables = nullptr;
    state->layerTableRoom = 0;
    EvalTables* tables = std::exchange(state->evalTables, nullptr);
    if (spare != nullptr && tables != nullptr)
        std::swap(spare->evalTables, tables);
    if (tables != nullptr)
        SettleKeptModeRows();
    delete tables;
}

// The state's table storage with room for its layers (at least one): its own,
// else its spare one, else a new one. Null when it cannot be allocated.
EvalTables* StateEvalTables(FailureEvalState* state)
{
    // Notes that read the rows of the tables in place take copies of them
    // first: the tables are taken to be written, or to grow.
    SettleKeptModeRows();
    if (state->evalTables == nullptr) {
        SpareLayerTables* spare = SpareTablesOf(state);
        state->evalTables = spare != nullptr ? std::exchange(spare->evalTables, nullptr) : nullptr;
        if (state->evalTables == nullptr)
            state->evalTables = new (std::nothrow) EvalTables;
    }
    EvalTables* tables = state->evalTables;
    return tables != nullptr && tables->Reserve(std::max(state->layerCount, 1)) ? tables : nullptr;
}

bool HasLayerEntry(const FailureEvalState* state, const void* table, int i)
{
    return table != nullptr && i >= 0 && i < state->layerCount;
}

} // namespace

// The spare tables of one of the two process-wide states; null for another.
SpareLayerTables* SpareTablesOf(const FailureEvalState* state)
{
    static SpareLayerTables spares[2];
    if (state == &FirstPlyFailureState)
        return &spares[0];
    if (state == &DegradedFailureState)
        return &spares[1];
    return nullptr;
}

// The point values of a run's table (LayerPointTable) while the first-ply
// state holds them, lent by LoadOnlyFailureEvalInit; null while none is.
const LayerPointValues* lentPointValues = nullptr;

LoadOnlyKeptLists keptLists;

bool StateRowsInTables(const FailureEvalState* state)
{
    const EvalTables* tables = state->evalTables;
    return tables != nullptr && state->modeTexts == tables->textRows && state->criticality == tables->rankRows;
}

constinit FailureEvalState FirstPlyFailureState = MakeEmptyState();
constinit FailureEvalState DegradedFailureState = MakeEmptyState();

FailureEvalState* activeFailureState = &FirstPlyFailureState;

int resultKindCount = 3;
int outOfPlane = 0;
uint32_t extRequest = 0;

int IsFailureEvalActive()
{
    const std::atomic<bool>* inUse = InUseFlag(activeFailureState);
    return inUse != nullptr && inUse->load() ? 1 : 0;
}

Handle SetNextLayer(Handle previous, int n)
{
    if (previous == nullptr || CurrentCase == nullptr || previous->parent != GetCurrentItem(IT_LAMINATE))
        return SetNthItem(IT_LAYER, n);
    Handle layer = previous->next;
    while (layer != nullptr && layer->type != IT_LAYER)
        layer = layer->next;
    SetCurrentItem(layer);
    return layer;
}

Handle FocusStateLayer(FailureEvalState* state, int i)
{
    Handle layer = GetHandleArrayElem(state->layers, i);
    if (layer == nullptr)
        return nullptr;
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    SetCurrentItem(ply);
    SetCurrentItem(layer);
    state->layer = layer;
    state->ply = ply;
    state->layerIndex = i;
    return layer;
}

void CopyModeText(char (&cell)[FAILURE_MODE_TEXT_SIZE], const char* text)
{
    // Mode texts are a few characters: copied character by character, not
    // measured first.
    const char* source = text != nullptr ? text : "-";
    size_t length = 0;
    for (; length < sizeof cell - 1 && source[length] != '\0'; ++length)
        cell[length] = source[length];
    cell[length] = '\0';
}

void SetShearTable(FailureEvalState* state, int table, int i, Handle response, int var)
{
    double* copy = nullptr;
    int count = response != nullptr ? GetItemTblCount(var, response) : 0;
    if (count > 0) {
        copy = state->evalTables->shearData[static_cast<size_t>(table) * state->evalTables->room + i].data();
        for (int s = 0; s < SHEAR_STATION_COUNT; ++s)
            copy[s] = s < count ? ResponseValue(GetItemDoubleTblVar(var, response, s)) : 0.0;
        state->evalTables->shearListsSet = true;
    }
    state->shearTables[table][i] = copy;
}

int AllocShearLists(FailureEvalState* state)
{
    EvalTables* tables = StateEvalTables(state);
    if (tables == nullptr)
        return 0;
    // Null from the start of each list for its layers, as every list is
    // while no table has been given since they were all nulled.
    if (tables->shearListsSet) {
        std::fill(tables->shearLists.begin(), tables->shearLists.end(), nullptr);
        tables->shearListsSet = false;
    }
    for (int t = 0; t < 4; ++t)
        state->shearTables[t] = tables->shearLists.data() + static_cast<size_t>(t) * tables->room;
    tables->profile31.fill(0.0);
    tables->profile23.fill(0.0);
    state->shearProfile31 = tables->profile31.data();
    state->shearProfile23 = tables->profile23.data();
    return 1;
}

namespace {

// Writes the keys and the undefined layer minima of a new layer failure
// result as LayerFailureResultFor does.
[[gnu::always_inline]] inline void KeyNewLayerFailureResult(const NewLayerResultPlaces& places, Handle result,
                                                            Handle loading, int criterion, int resType)
{
    // The result is a layer failure result and its keys lie at their places.
    char* bytes = reinterpret_cast<char*>(result);
    std::memcpy(bytes + places.criterionPlace, &criterion, sizeof criterion);
    std::memcpy(bytes + places.resTypePlace, &resType, sizeof resType);
    std::memcpy(bytes + places.loadingPlace, &loading, sizeof loading);
    if (!places.undefined) {
        double undefined[MAX_RESULT_KINDS];
        std::fill_n(undefined, MAX_RESULT_KINDS, DBL_MAX);
        ForStoreLayout<LayerMinimaList>().Write(result, undefined);
    }
}

// LayerFailureResultFor for a result not found, within the walk over the
// layers, which makes the layers and their layer results current where it
// ends: the new result is appended to its layer result without making that
// current first, nor is it made current: the walk's end decides the current
// items of its type and of the layer's other descendants (making the last
// layer current clears them, then its created result is made current), and
// nothing in the walk reads them.
// With pending, a layer result whose pending block ends its children gets
// it at the end of the block instead (PendLayerFailureResult), not current:
// the walk's end, and the run after it, make the results of its layers
// current in turn. Only for keys written at their places
// (NewLayerResultPlaces).
Handle NewLayerFailureResult(const NewLayerResultPlaces& places, Handle layerResult, Handle loading, int criterion,
                             int resType, bool pending)
{
    // A layer result without a pending block takes no pending result
    // (PendLayerFailureResult gives none): asked only with one.
    const bool block = pending && (layerResult->flags & ITEM_CHILDREN_PENDING) != 0;
    if (Handle result = block ? PendLayerFailureResult(layerResult, loading) : nullptr) {
        KeyNewLayerFailureResult(places, result, loading, criterion, resType);
        return result;
    }
    Handle result = AllocItem(IT_LAYRESRF);
    if (result == nullptr)
        return nullptr;
    if (AppendChildItem(layerResult, result) != 0) {
        FreeItem(result);
        return nullptr;
    }
    KeyNewLayerFailureResult(places, result, loading, criterion, resType);
    return result;
}

} // namespace

const NewLayerResultPlaces* NewLayerResultPlacesIfDirect()
{
    const NewLayerResultPlaces& places = ForStoreLayout<NewLayerResultPlaces>();
    return places.keysDirect ? &places : nullptr;
}

Handle LayerFailureResultFor(Handle layerResult, Handle found, Handle loading, int criterion, int resType)
{
    Handle result = found;
    if (result == nullptr) {
        SetCurrentItem(layerResult);
        result = CreateStoreItem(IT_LAYRESRF);
        if (result == nullptr || result->parent != layerResult)
            return nullptr;
        const LayerFailureKeys& keys = ForStoreLayout<LayerFailureKeys>();
        keys.criterion.Set(result, criterion);
        keys.resType.Set(result, resType);
        keys.loading.Set(result, loading);
    }
    double undefined[MAX_RESULT_KINDS];
    std::fill_n(undefined, MAX_RESULT_KINDS, DBL_MAX);
    ForStoreLayout<LayerMinimaList>().Write(result, undefined);
    return result;
}

void ForgetKeptConstantPartBits()
{
    for (FailureEvalState* state : {&FirstPlyFailureState, &DegradedFailureState}) {
        if (state->pointValues != nullptr)
            ForgetConstantPartBits(state->pointValues, state->layerTableRoom);
        SpareLayerTables* spare = SpareTablesOf(state);
        if (spare->pointValues != nullptr)
            ForgetConstantPartBits(spare->pointValues, spare->room);
    }
}

void SetLayerResponseParts(FailureEvalState* state, int i, Handle constantPart, Handle variablePart)
{
    SetStateListElem(state->layerConstParts, i, constantPart);
    SetStateListElem(state->layerVarParts, i, variablePart);
    if (HasLayerEntry(state, state->pointValues, i)) {
        ReadLayerPointValues(constantPart, variablePart, &state->pointValues[i]);
        if (i < state->layerTableRoom)
            ConstantBitsOf(state->pointValues, state->layerTableRoom)[i].kept = false;
    }
}

void LayerResponsePartItems(const FailureEvalState* state, int i, Handle parts[2])
{
    parts[0] = GetHandleArrayElem(state->layerConstParts, i);
    parts[1] = GetHandleArrayElem(state->layerVarParts, i);
    if (!IsActualLoadImage(parts[0]) && !IsActualLoadImage(parts[1]))
        return;
    // Images are left in the lists by the walk over the layers alone, for a
    // layer result with a pending block: its records, made, are found as
    // the walk finds them (the note of the layer pass now gives them).
    Handle layerResult = GetHandleArrayElem(state->layerResults, i);
    PendingLayerRecords(layerResult);
    const LayerResultChildren children =
        ForStoreLayout<LayerResultChildFinder>().Find(layerResult, state->loading, CRIT_NONE, FR_FPF_ONLY);
    parts[0] = children.constant;
    parts[1] = children.variable;
    SetStateListElem(state->layerConstParts, i, parts[0]);
    SetStateListElem(state->layerVarParts, i, parts[1]);
}

const LayerPointValues& CurrentLayerPointValues(const FailureEvalState* state, LayerPointValues& scratch)
{
    int i = state->layerIndex;
    if (HasLayerEntry(state, state->pointValues, i))
        return state->pointValues[i];
    ReadLayerPointValues(GetHandleArrayElem(state->layerConstParts, i), GetHandleArrayElem(state->layerVarParts, i),
                         &scratch);
    return scratch;
}

StrengthValues* CurrentLayerStrengthValues(FailureEvalState* state, int which, StrengthValues& scratch)
{
    int i = state->layerIndex;
    Handle item = GetHandleArrayElem(which == 1 ? state->firstFailureStrengths : state->strengthsInUse, i);
    if (item == nullptr)
        return nullptr;
    int set = which == 1 ? 1 : 0;
    if (HasLayerEntry(state, state->allowables, i)) {
        // Layers of one ply share their strength items and nothing changes an
        // item's values during the evaluation: each item is read once, into
        // the first free entry, and its layers find it among the items read.
        for (int j = 0; j < state->layerTableRoom; ++j) {
            StrengthValues& values = state->allowables[j].sets[set];
            if (values.item == nullptr)
                ReadStrengthValues(item, &values);
            if (values.item == item)
                return &values;
        }
    }
    ReadStrengthValues(item, &scratch);
    return &scratch;
}

namespace {

// ClearArray for a state list: the elements past the count are zero already
// (an array keeps them so), so only those before it are zeroed.
void EmptyStateList(Array* list)
{
    if ((list->kind != SK_HND_TBL && list->kind != SK_DBL_TBL) || list->count < 0 || list->count > list->capacity) {
        ClearArray(list);
        return;
    }
    static_assert(sizeof(Handle) == sizeof(double));
    if (list->data != nullptr)
        std::memset(list->data, 0, static_cast<size_t>(list->count) * sizeof(double));
    list->count = 0;
}

} // namespace

// The state's lists, each its spare one emptied or a new one with room for
// room elements; 0 when one cannot be allocated.
int TakeStateLists(FailureEvalState* state, int room)
{
    SpareLayerTables* spare = SpareTablesOf(state);
    std::array<Array**, STATE_LIST_COUNT> lists = StateLists(state);
    for (int n = 0; n < STATE_LIST_COUNT; ++n) {
        // A spare list emptied is as a new one: its elements past the count
        // read as null or 0 and grow as they do.
        Array* kept = spare != nullptr ? std::exchange(spare->lists[n], nullptr) : nullptr;
        if (kept != nullptr)
            EmptyStateList(kept);
        else
            kept = CreateArray(room, n < 7 ? SK_HND_TBL : SK_DBL_TBL);
        *lists[n] = kept;
        if (kept == nullptr)
            return 0;
    }
    return 1;
}

int CreateLayerLists(FailureEvalState* state)
{
    int room = state->layerCount > 0 ? state->layerCount : 64;
    if (TakeLayerTables(state, room) == 0)
        return 0;
    return TakeStateLists(state, room);
}

namespace {

using UndefinedPair = double __attribute__((vector_size(2 * sizeof(double))));

} // namespace

int AllocResultTables(FailureEvalState* state)
{
    int kinds = resultKindCount;
    int n = state->layerCount;
    EvalTables* tables = n > 0 && kinds > 0 && kinds <= MAX_RESULT_KINDS ? StateEvalTables(state) : nullptr;
    if (tables == nullptr)
        return 0;
    // The rows lie where Reserve put them.
    // Rows of a table follow each other: with room for just the layers, the
    // rows in use are one run.
    const bool oneRun = tables->room == n;
    const int runs = oneRun ? 1 : kinds;
    const int length = oneRun ? kinds * n : n;
    for (int k = 0; k < runs; ++k) {
        // Two minima at a time, then the one left.
        double* minima = tables->minimaRows[k];
        const UndefinedPair undefined = {DBL_MAX, DBL_MAX};
        int i = 0;
#pragma GCC unroll 4
        for (; i + 2 <= length; i += 2)
            std::memcpy(minima + i, &undefined, sizeof undefined);
        if (i < length)
            minima[i] = DBL_MAX;
        std::fill_n(tables->rankRows[k], length, 0);
        std::fill_n(tables->pointRows[k], length, 0);
        EvalTables::ModeCell* cells = tables->textRows[k];
#pragma GCC unroll 4
        for (int c = 0; c < length; ++c) {
            cells[c][0] = '-';
            cells[c][1] = '\0';
        }
    }
    state->layerMinRF = tables->minimaRows;
    state->criticality = tables->rankRows;
    state->criticalPoint = tables->pointRows;
    state->modeTexts = tables->textRows;
    return 1;
}

int AllocLayerRFRecords(FailureEvalState* state)
{
    int n = state->layerCount;
    if (n < 1)
        return 0;
    state->layerRFRecords = static_cast<FailureResultRecord**>(std::calloc(n, sizeof(FailureResultRecord*)));
    if (state->layerRFRecords == nullptr)
        return 0;
    for (int i = 0; i < n; ++i) {
        auto* row = static_cast<FailureResultRecord*>(std::calloc(LAYER_RF_RECORDS, sizeof(FailureResultRecord)));
        if (row == nullptr)
            return 0;
        for (int r = 0; r < LAYER_RF_RECORDS; ++r) {
            CopyModeText(row[r].modeText, "-");
            row[r].rf = row[r].ms = row[r].invRf = DBL_MAX;
        }
        state->layerRFRecords[i] = row;
    }
    return 1;
}

void SetRecordRF(FailureResultRecord* record, double rf)
{
    if (record == nullptr)
        return;
    record->rf = rf;
    RFToMargins(rf, &record->ms, &record->invRf);
}

FailureResultRecord* LayerRFRecord(const FailureEvalState* state, int layer, int kind, int slot)
{
    if (state->layerRFRecords == nullptr || layer < 0 || layer >= state->layerCount || kind < 0 ||
        kind >= MAX_RESULT_KINDS || slot < 0 || slot >= LAYER_RF_SLOTS || state->layerRFRecords[layer] == nullptr)
        return nullptr;
    return &state->layerRFRecords[layer][kind * LAYER_RF_SLOTS + slot];
}

void ClaimFailureEvalState(FailureEvalState* state)
{
    std::atomic<bool>* inUse = InUseFlag(state);
    bool wasInUse = inUse != nullptr && inUse->exchange(true);
    assert(!wasInUse && "the failure evaluation state is already in use");
    (void)wasInUse;
    state->namedModes.count = 0;
    state->moduliPly = nullptr;
    state->tsaiWuRead = 0;
}

namespace {

// A laminate that the last walk over its children found without a ply
// interface among them (none pending), with the change count of ply
// interfaces and the store layout then: while they stay, no ply interface
// was created, linked or unlinked since, so that the laminate has none
// still.
struct KeptNoInterfaces {
    Handle laminate = nullptr;
    uint64_t changes = 0;
    uint64_t layout = 0;

    bool Holds(Handle item) const
    {
        return item == laminate && (item->flags & ITEM_CHILDREN_PENDING) == 0 &&
               changes == StoreChangeCount(IT_PLYINTERFACE) && layout == StoreLayoutGeneration();
    }
};
KeptNoInterfaces keptNoInterfaces;

} // namespace

// The interface strengths of the laminate's ply interfaces into the state's
// ILSS lists, which hold zeros for every layer; hasILSS set when one is
// given.
void ReadInterfaceStrengths(FailureEvalState* state)
{
    const int n = state->layerCount;
    if (state->laminate == nullptr || keptNoInterfaces.Holds(state->laminate))
        return;
    bool interfaces = false;
    for (Handle item = FirstChild(state->laminate); item != nullptr; item = item->next) {
        if (item->type != IT_PLYINTERFACE)
            continue;
        interfaces = true;
        double ilss = GetItemDoubleVar(VRPI_ILSS, item);
        if (!(ilss > 0.0 && ilss < RF_CRIT))
            continue;
        int top = GetItemIntVar(item, VRPI_TopLayerIndex);
        int bottom = GetItemIntVar(item, VRPI_BottomLayerIndex);
        if (top < 0 || top >= n || bottom < 0 || bottom >= n)
            continue;
        state->hasILSS = 1;
        SetDoubleArrayElem(top, state->ilssByTop, ilss);
        SetDoubleArrayElem(bottom, state->ilssByBottom, ilss);
    }
    if (!interfaces && (state->laminate->flags & ITEM_CHILDREN_PENDING) == 0)
        keptNoInterfaces = {state->laminate, StoreChangeCount(IT_PLYINTERFACE), StoreLayoutGeneration()};
}

void InitIlssLists(FailureEvalState* state)
{
    state->hasILSS = 0;
    int n = state->layerCount;
    // Zeros for every layer: in one pass where the list has room for them,
    // which are zeros already past its count (an array keeps them so).
    for (Array* list : {state->ilssByTop, state->ilssByBottom}) {
        if (n > 0 && list != nullptr && list->data != nullptr && list->capacity >= n) {
            std::fill_n(static_cast<double*>(list->data), std::clamp(list->count, 0, n), 0.0);
            if (list->count < n)
                list->count = n;
        } else {
            for (int i = 0; i < n; ++i)
                SetStateListElem(list, i, 0.0);
        }
    }
    ReadInterfaceStrengths(state);
}

namespace {

// The options and the laminate variable that ReadFailureSettings reads.
struct FailureSettingVars {
    VarAtPlace<int> midPlane{VRG_StressPlaneM};
    VarAtPlace<double> fosConstant{VRG_FoSc};
    VarAtPlace<double> fosVariable{VRG_FoSv};
    VarAtPlace<int> degradedLaminate{VRG_DLF};
    VarAtPlace<int> dlfBasis{VRG_DLFBase};
    VarAtPlace<int> wrinkling{VRG_Wrinkling};
    VarAtPlace<int> laminateType{VRL_iLaminateType};
};

} // namespace

void ReadFailureSettings(FailureEvalState* state)
{
    Handle options = CurrentOrNull(IT_GENERAL);
    state->metalSandwich = 0;
    extRequest = 0;
    const FailureSettingVars& vars = ForStoreLayout<FailureSettingVars>();
    state->midPlane = vars.midPlane.Of(options);
    state->fosConstant = vars.fosConstant.Of(options);
    state->fosVariable = vars.fosVariable.Of(options);
    state->degradedLaminate = vars.degradedLaminate.Of(options);
    state->dlfBasis = vars.dlfBasis.Of(options);
    state->wrinkling = vars.wrinkling.Of(options);
    if ((vars.laminateType.Of(state->laminate) & LT_SANDW_METAL) != 0 && CreateMetalSandwichFailureRecord() != 0) {
        state->degradedLaminate = 0;
        state->wrinkling = 0;
        state->metalSandwich = 1;
    }
}

namespace {

// A layer failure result left pending that the run leaves current (a run
// that stops early) is created in its place, so that the current items
// hold created items only.
void CreateCurrentPendingFailureResult(const FailureEvalState* state)
{
    Handle current = CurrentOrNull(IT_LAYRESRF);
    if (current == nullptr || current->parent != nullptr)
        return;
    for (int i = 0; i < state->layerCount; ++i)
        if (GetHandleArrayElem(state->layerRFResults, i) == current) {
            Handle layerResult = GetHandleArrayElem(state->layerResults, i);
            if (layerResult != nullptr)
                MaterializePendingChildren(layerResult);
            return;
        }
}

} // namespace

void FailureEvalInit(double theta)
{
    FailureEvalState* state = &FirstPlyFailureState;
    ClaimFailureEvalState(state);

    state->laminate = state->sourceLaminate = CurrentOrNull(IT_LAMINATE);
    state->layer = state->ply = nullptr;
    state->lamConstPart = state->lamVarPart = nullptr;
    state->lamLoadResponse = state->lamResult = nullptr;
    state->layerRFRecords = nullptr;
    state->layerCount = state->laminate != nullptr ? GetItemIntVar(state->laminate, VRL_n) : 0;
    state->stopFlag = 0;

    LamFailureKeys keys = CurrentLamFailureKeys(0);
    const int defaults[6] = {keys.fN, keys.fNUD, keys.fNC, keys.fNCH, keys.fNH, keys.fNADH};
    std::memcpy(state->classDefaults, defaults, sizeof defaults);

    // The run makes the layers' failure results current in turn, those left
    // pending among them.
    SetPendingFailuresMayBeCurrent(true);
    if (CreateLayerLists(state) == 0) {
        state->stopFlag = 1;
        return;
    }
    InitIlssLists(state);
    ReadFailureSettings(state);
    LayerCriteria criteria;
    if (state->laminate == nullptr || SetUpLayerResultItems(state, theta, &criteria) == 0) {
        state->stopFlag = 1;
        return;
    }
    resultKindCount = state->lamConstPart != nullptr ? 5 : 3;
    if (state->metalSandwich != 0)
        PrepareMetalSandwichFailureContext();
    if (AllocResultTables(state) == 0) {
        state->stopFlag = 1;
        return;
    }
    // The metal-sandwich set-up may change what the walk found.
    if (state->metalSandwich != 0 || !AssignWalkedFailureFuncs(state, criteria))
        AssignStateFailureFuncs(state);
    state->stopFlag = 0;
    if (extRequest != 0)
        PrepareExtEvalData();
}

int FailureEvalRelease(FailureEvalState* state)
{
    ForgetCriticalStepFindings(state);
    if (state == &FirstPlyFailureState) {
        CreateCurrentPendingFailureResult(state);
        SetPendingFailuresMayBeCurrent(false);
    }
    if (state->metalSandwich != 0)
        FreeMetalSandwichFailureRecord();
    if (state->layerRFRecords != nullptr) {
        for (int i = 0; i < state->layerCount; ++i)
            std::free(state->layerRFRecords[i]);
        std::free(state->layerRFRecords);
        state->layerRFRecords = nullptr;
    }
    state->layerMinRF = nullptr;
    for (double**& list : state->shearTables)
        list = nullptr;
    state->shearProfile31 = state->shearProfile23 = nullptr;
    state->criticality = state->criticalPoint = nullptr;
    state->modeTexts = nullptr;
    GiveBackLayerTables(state);
    SpareLayerTables* spare = SpareTablesOf(state);
    std::array<Array**, STATE_LIST_COUNT> lists = StateLists(state);
    const bool keep = state == &FirstPlyFailureState && std::exchange(keptLists.lent, false);
    for (int n = 0; n < STATE_LIST_COUNT && keep; ++n) {
        // The lists a load-only set-up filled go back to it.
        if (keptLists.lists[n] != nullptr && keptLists.lists[n] != *lists[n])
            DeleteArray(&keptLists.lists[n]);
        keptLists.lists[n] = std::exchange(*lists[n], nullptr);
    }
    for (int n = 0; n < STATE_LIST_COUNT && !keep; ++n) {
        if (spare != nullptr && *lists[n] != nullptr) {
            // The spare list was taken by CreateLayerLists, unless that
            // stopped short.
            if (spare->lists[n] != nullptr)
                DeleteArray(&spare->lists[n]);
            spare->lists[n] = std::exchange(*lists[n], nullptr);
        } else {
            DeleteArray(lists[n]);
        }
    }
    FreeExtEvalData(state);
    EndFirstPlyResultWrites(state);
    if (std::atomic<bool>* inUse = InUseFlag(state))
        inUse->store(false);
    return 1;
}

void ReadPartsPointValues(Handle constantPart, Handle variablePart, LayerPointValues* values)
{
    ReadLayerPointValues(constantPart, variablePart, values);
}

