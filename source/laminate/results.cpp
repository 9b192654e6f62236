// Finding and creating the result items of a laminate, its load responses and
// its layers by their keys, and the sums of layer load responses.
#include "failure/failure.h"
#include "laminate/laminate.h"
#include "laminate/plyangle_internal.h"
#include "laminate/results_internal.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Bit of VRL_EgnCalcStat: the stiffness at the item's angle has been computed.
constexpr int CALC_STIFFNESS = 1;

// The key of the laminate results.
struct LamResultKey {
    VarAtPlace<double> theta{VRL_theta};
};

// What LamGetResultAtAngle reads of a laminate result and of the options.
struct LamResultLookUp {
    VarAtPlace<double> theta{VRL_theta};
    VarAtPlace<int> calcStat{VRL_EgnCalcStat};
    // The type of the items in which VRG_LamAngle is read and written at its
    // place without callbacks; -1 when it is not.
    int plainAngleOwner = PlainOwner(VRG_LamAngle, SK_DOUBLE);
    // The places of the key and the calculation state in laminate results.
    int thetaPlace = DirectPlace(IT_LAMRES, VRL_theta, SK_DOUBLE);
    int calcStatPlace = DirectPlace(IT_LAMRES, VRL_EgnCalcStat, SK_INT);

    static int PlainOwner(int var, int kind)
    {
        const int owner = GetVarDef(var)->ownerType;
        return DirectPlace(owner, var, kind) >= 0 ? owner : -1;
    }
};

// The last answer of LamGetResultAtAngle's usual path (laminate null: none):
// for the laminate, the options item and the bits of theta, the laminate's
// first result whose key was within tolerance of theta, with its stiffness
// computed; with the change count of the laminate results and the layout when
// it was found, and the places of the result's key and calculation state.
// While the count stays, no laminate result was made, linked, unlinked,
// moved, sorted, freed or written through the accessors (the laminate freed
// frees its results), so the result is live and stays the first one whose key
// matches while its key, read again at its place, keeps its bits (the keys of
// laminate results are written through the accessors only); its calculation
// state, which computations write at their place, is read again.
struct FoundLamResult {
    Handle laminate = nullptr;
    Handle options = nullptr;
    uint64_t thetaBits = 0;
    Handle result = nullptr;
    uint64_t keyBits = 0;
    uint64_t changes = 0;
    uint64_t layout = 0;
    int thetaPlace = -1;
    int calcStatPlace = -1;

    // Whether the kept result still stands as the answer for the laminate, the
    // options item and theta.
    bool Stands(Handle current, Handle currentOptions, uint64_t bits) const
    {
        if (laminate != current || options != currentOptions || thetaBits != bits ||
            changes != StoreChangeCount(IT_LAMRES) || layout != StoreLayoutGeneration() ||
            (current->flags & ITEM_CHILDREN_PENDING) != 0)
            return false;
        const char* bytes = reinterpret_cast<const char*>(result);
        return *reinterpret_cast<const uint64_t*>(bytes + thetaPlace) == keyBits &&
               (*reinterpret_cast<const int*>(bytes + calcStatPlace) & CALC_STIFFNESS) != 0;
    }
};
FoundLamResult foundLamResult;

// The key of the laminate load-response items.
struct LamResponseKey {
    VarAtPlace<int> loadType{VRL_loadtype};
};

// The keys of the laminate load responses, and their places in every load
// response (-1 where a key is not at a place).
struct LamLoadResponseKeys {
    VarAtPlace<Handle> loading{VRL_hLoading};
    VarAtPlace<double> theta{VRL_Ltheta};
    int loadingPlace = DirectPlace(IT_LAMLRSP, VRL_hLoading, SK_HANDLE);
    int thetaPlace = DirectPlace(IT_LAMLRSP, VRL_Ltheta, SK_DOUBLE);
};

// The last answer of LamFindLoadResponse that stands without a walk (laminate
// null: none): for the laminate, the loading and the bits of theta, the
// laminate's first load response of all when its keys were equal; or null
// when the laminate had no load response at all, the answer for any keys.
// With it the change count of the laminates and the layout when it was
// found, and the places of the keys. While the count stays, the laminate's
// children stay (a child linked, unlinked, moved, sorted or freed, or the
// laminate freed, counts for IT_LAMINATE), so that a laminate without load
// responses still has none, and the response stays the first one and stays
// the answer while its keys, read again at their places, are still equal.
struct FoundLoadResponse {
    Handle laminate = nullptr;
    Handle loading = nullptr;
    uint64_t thetaBits = 0;
    Handle response = nullptr;
    uint64_t changes = 0;
    uint64_t layout = 0;
    int loadingPlace = -1;
    int thetaPlace = -1;

    // Whether the answer kept holds for the laminate: nothing among its
    // children has changed since, in the same layout. The response kept is
    // then its first load response, or null for none at all.
    bool StandsFor(Handle item) const
    {
        return item != nullptr && laminate == item && changes == StoreChangeCount(IT_LAMINATE) &&
               layout == StoreLayoutGeneration() && (item->flags & ITEM_CHILDREN_PENDING) == 0;
    }

    // Whether the response's keys, at their places, are the loading and theta.
    bool KeysOf(Handle item, Handle key, uint64_t bits) const
    {
        const char* bytes = reinterpret_cast<const char*>(item);
        return *reinterpret_cast<const Handle*>(bytes + loadingPlace) == key &&
               *reinterpret_cast<const double*>(bytes + thetaPlace) == std::bit_cast<double>(bits);
    }
};
FoundLoadResponse foundLoadResponse;

// LamFindLoadResponse's walk over the laminate's children; its answer is kept
// in foundLoadResponse when no other load response comes before it, the walk
// created nothing and the keys are at their places. Out of line, so that a
// kept answer is given without a frame.
[[gnu::noinline]] Handle FindLoadResponseAmongChildren(Handle laminate, Handle loading, double theta)
{
    const LamLoadResponseKeys& keys = ForStoreLayout<LamLoadResponseKeys>();
    const uint64_t changes = StoreChangeCount(IT_LAMINATE);
    const bool pending = (laminate->flags & ITEM_CHILDREN_PENDING) != 0;
    Handle first = nullptr;
    Handle response = FirstChildWhere(laminate, IT_LAMLRSP, [&](Handle candidate) {
        first = first != nullptr ? first : candidate;
        return keys.loading.Of(candidate) == loading && keys.theta.Of(candidate) == theta;
    });
    // The count is read again: the walk may have created children.
    const bool keep = first == response && keys.loadingPlace >= 0 && keys.thetaPlace >= 0 && !pending &&
                      StoreChangeCount(IT_LAMINATE) == changes;
    foundLoadResponse = {keep ? laminate : nullptr,
                         loading,
                         std::bit_cast<uint64_t>(theta),
                         response,
                         changes,
                         StoreLayoutGeneration(),
                         keys.loadingPlace,
                         keys.thetaPlace};
    return response;
}

// The key of the layer results.
struct LayerResultKey {
    VarAtPlace<double> theta{VRY_theta};
};

// The keys that LamResRFCreate gives a laminate failure result, in the order
// of its arguments.
struct LamResRFKeys {
    static constexpr int Count = 7;
    VarAtPlace<int> keys[Count] = {VarAtPlace<int>(VRL_FFuncN),   VarAtPlace<int>(VRL_FFuncNUD),
                                   VarAtPlace<int>(VRL_FFuncNH),  VarAtPlace<int>(VRL_FFuncNC),
                                   VarAtPlace<int>(VRL_FFuncNCH), VarAtPlace<int>(VRL_FFuncNADH),
                                   VarAtPlace<int>(VRL_ResType)};
};

// A new layer load response under the current layer result, keyed by the
// loading and load type, with the layer response list 0; null when it cannot
// be made.
Handle NewLayerResponse(Handle loading, int loadType)
{
    Handle item = CreateStoreItem(IT_LAYRESXX);
    if (item == nullptr)
        return nullptr;
    SetItemHandleVar(VRY_hLoading, item, loading);
    SetItemIntVar(VRY_loadtype, loadType, item);
    ZeroLayerResponse(item);
    return item;
}

// The current item of the type without a report, as the store's finders take
// the parent they search under: null without a current case or when the
// current items do not reach the type.
Handle QuietCurrentItem(int type)
{
    if (CurrentCase == nullptr)
        return nullptr;
    const Array* list = reinterpret_cast<const Array*>(reinterpret_cast<const char*>(CurrentCase) +
                                                       BuiltinVars[VRC_CurrentItemList].place);
    return static_cast<unsigned>(type) < static_cast<unsigned>(list->count) && list->data != nullptr
               ? static_cast<Handle const*>(list->data)[type]
               : nullptr;
}

// The current layer's result at theta, as FindItemByDoubleVar finds it
// under the current item of the parent type of IT_LAYRES; the key read at its
// place when that is the layer.
Handle CurrentLayerResultAt(double theta)
{
    if (ItemTypes[IT_LAYRES].parentType != IT_LAYER)
        return FindItemByDoubleVar(theta, VRY_theta, IT_LAYRES);
    Handle layer = QuietCurrentItem(IT_LAYER);
    return layer != nullptr ? FindChildByKey(layer, IT_LAYRES, ForStoreLayout<LayerResultKey>().theta, theta)
                            : nullptr;
}

} // namespace

Handle LamGetResultAtAngle(double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return nullptr;
    // The look-up reads no option, so it may come before the angle is set;
    // the current laminate is the current item of the parent type that
    // FindItemByDoubleVar searches under.
    const uint64_t thetaBits = std::bit_cast<uint64_t>(theta);
    if (foundLamResult.Stands(laminate, OptionsItem(), thetaBits)) {
        SetCurrentItem(foundLamResult.result);
        return foundLamResult.result;
    }
    const LamResultLookUp& lookUp = ForStoreLayout<LamResultLookUp>();
    const bool amongChildren = ItemTypes[IT_LAMRES].parentType == IT_LAMINATE;
    Handle result = amongChildren ? FindChildByKey(laminate, IT_LAMRES, lookUp.theta, theta)
                                  : FindItemByDoubleVar(theta, VRL_theta, IT_LAMRES);
    // The usual call finds the result with its stiffness computed. Setting
    // the angle and putting it back then writes one cell twice and leaves the
    // bits it held, when the options item holds it at its place. That answer
    // is kept when it was found among the laminate's children with both keys
    // at their places.
    if (result != nullptr && (lookUp.calcStat.Of(result) & CALC_STIFFNESS) != 0) {
        Handle options = OptionsItem();
        if (options == nullptr || options->type == lookUp.plainAngleOwner) {
            const bool keep = amongChildren && lookUp.thetaPlace >= 0 && lookUp.calcStatPlace >= 0 &&
                              (laminate->flags & ITEM_CHILDREN_PENDING) == 0;
            foundLamResult = {keep ? laminate : nullptr,
                              options,
                              thetaBits,
                              result,
                              std::bit_cast<uint64_t>(lookUp.theta.Of(result)),
                              StoreChangeCount(IT_LAMRES),
                              StoreLayoutGeneration(),
                              lookUp.thetaPlace,
                              lookUp.calcStatPlace};
            SetCurrentItem(result);
            return result;
        }
    }
    ScopedLamAngle angle(theta);
    if (result == nullptr) {
        if ((result = CreateStoreItem(IT_LAMRES)) == nullptr)
            return nullptr;
        SetItemDoubleVar(theta, VRL_theta, result);
        SetItemIntVar(VRL_EgnCalcStat, 0, result);
    }
    if ((GetItemIntVar(result, VRL_EgnCalcStat) & CALC_STIFFNESS) == 0)
        LamCalc2DStiff(theta);
    SetCurrentItem(result);
    return result;
}

Handle LamFindLoadResponse(Handle loading, double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return nullptr;
    const FoundLoadResponse& found = foundLoadResponse;
    const uint64_t thetaBits = std::bit_cast<uint64_t>(theta);
    if (found.StandsFor(laminate) &&
        (found.response == nullptr || (found.loading == loading && found.thetaBits == thetaBits &&
                                                 found.KeysOf(found.response, loading, thetaBits))))
        return found.response;
    return FindLoadResponseAmongChildren(laminate, loading, theta);
}

void LamNoteNoLoadResponses(Handle laminate)
{
    const LamLoadResponseKeys& keys = ForStoreLayout<LamLoadResponseKeys>();
    if (laminate == nullptr || (laminate->flags & ITEM_CHILDREN_PENDING) != 0 || keys.loadingPlace < 0 ||
        keys.thetaPlace < 0)
        return;
    foundLoadResponse = {laminate,
                         nullptr,
                         0,
                         nullptr,
                         StoreChangeCount(IT_LAMINATE),
                         StoreLayoutGeneration(),
                         keys.loadingPlace,
                         keys.thetaPlace};
}

void LamNoteLoadResponsesStand(Handle laminate, uint64_t changesBefore)
{
    FoundLoadResponse& found = foundLoadResponse;
    if (laminate != nullptr && found.laminate == laminate && found.changes == changesBefore)
        found.changes = StoreChangeCount(IT_LAMINATE);
}

Handle LamFirstLoadResponse(Handle laminate)
{
    // A kept answer is the first load response, or null for none at all.
    if (foundLoadResponse.StandsFor(laminate))
        return foundLoadResponse.response;
    return NthChildOfType(laminate, IT_LAMLRSP, 0);
}

void LamNoteNewLoadResponse(Handle laminate, Handle response, Handle loading, double theta, uint64_t changesBefore)
{
    // The kept answer said that the laminate had no load response right
    // before the new one was made: the new one is now its only one.
    FoundLoadResponse& found = foundLoadResponse;
    const uint64_t thetaBits = std::bit_cast<uint64_t>(theta);
    if (found.laminate == laminate && found.response == nullptr && found.changes == changesBefore &&
        found.layout == StoreLayoutGeneration() && response != nullptr && response->type == IT_LAMLRSP &&
        response->parent == laminate && (laminate->flags & ITEM_CHILDREN_PENDING) == 0 &&
        found.KeysOf(response, loading, thetaBits)) {
        found.loading = loading;
        found.thetaBits = thetaBits;
        found.response = response;
        found.changes = StoreChangeCount(IT_LAMINATE);
    }
}

Handle LamFindLoadResponsePart(Handle loadResponse, int loadType)
{
    Handle parent = EnterParent(loadResponse, IT_LAMLRSP);
    const VarAtPlace<int>& key = ForStoreLayout<LamResponseKey>().loadType;
    return FirstChildWhere(parent, IT_LAMLRSXX, [&](Handle part) { return key.Of(part) == loadType; });
}

Handle LamResRFCreate(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH, int resType)
{
    if (EnterParent(loadResponse, IT_LAMLRSP) == nullptr)
        return nullptr;
    Handle result = CreateStoreItem(IT_LAMRESRF);
    if (result == nullptr)
        return nullptr;
    const int values[LamResRFKeys::Count] = {fN, fNUD, fNH, fNC, fNCH, fNADH, resType};
    const LamResRFKeys& keys = ForStoreLayout<LamResRFKeys>();
    for (int k = 0; k < LamResRFKeys::Count; ++k)
        keys.keys[k].Set(result, values[k]);
    return result;
}

Handle LamFindResRF(Handle loadResponse, int fN, int fNUD, int fNH, int fNC, int fNCH, int fNADH, int resType)
{
    if (loadResponse == nullptr)
        return nullptr;
    SetCurrentItem(loadResponse);
    if (Handle pending = LamCreatePendingResRFThrough(loadResponse, fN, fNUD, fNH, fNC, fNCH, fNADH, resType))
        return pending;
    return FirstChildWhere(loadResponse, IT_LAMRESRF, [&](Handle result) {
        return GetItemIntVar(result, VRL_FFuncN) == fN && GetItemIntVar(result, VRL_FFuncNUD) == fNUD &&
               GetItemIntVar(result, VRL_FFuncNH) == fNH && GetItemIntVar(result, VRL_FFuncNC) == fNC &&
               GetItemIntVar(result, VRL_FFuncNCH) == fNCH && GetItemIntVar(result, VRL_FFuncNADH) == fNADH &&
               GetItemIntVar(result, VRL_ResType) == resType;
    });
}

Handle LayerResultAt(Handle layer, double theta)
{
    const VarAtPlace<double>& key = ForStoreLayout<LayerResultKey>().theta;
    return FirstChildWhere(layer, IT_LAYRES, [&](Handle result) { return key.Of(result) == theta; });
}

Handle LayerFindResult(double theta)
{
    return LayerResultAt(CurrentCase != nullptr ? GetCurrentItem(IT_LAYER) : nullptr, theta);
}

Handle LayerFindResRF(Handle layerResult, Handle loading, int failureFunc, int resType)
{
    Handle parent = EnterParent(layerResult, IT_LAYRES);
    return FirstChildWhere(parent, IT_LAYRESRF, [&](Handle result) {
        return GetItemPtrVar(VRY_fLoading, result) == loading && GetItemIntVar(result, VRY_ResType) == resType &&
               GetItemIntVar(result, VRY_FailureFunc) == failureFunc;
    });
}

Handle LayerFindLoadResponse(Handle layerResult, Handle loading, int loadType)
{
    Handle parent = EnterParent(layerResult, IT_LAYRES);
    return LayerResponseKeys{}.FirstAmongChildren(parent, loading, loadType);
}

Handle LayerResponseOfType(Handle loading, int loadType)
{
    Handle result = CurrentCase != nullptr ? GetCurrentItem(IT_LAYRES) : nullptr;
    return LayerResponseKeys{}.FirstAmongChildren(result, loading, loadType);
}

Handle LayerGetLoadResponse(double theta, Handle loading, int loadType)
{
    Handle result = LayerFindResult(theta);
    if (result == nullptr)
        return nullptr;
    Handle item = LayerFindLoadResponse(result, loading, loadType);
    if (item == nullptr)
        return NewLayerResponse(loading, loadType);
    SetCurrentItem(item);
    return item;
}

Handle LayerResStressItem(Handle layer, int stressType)
{
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    if (SetItemByHandle(ply) == nullptr)
        return nullptr;
    return FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, stressType);
}

Handle LamEnsureClassified(Handle laminate)
{
    Handle target = laminate != nullptr ? laminate : CurrentLaminate();
    if (target == nullptr)
        return nullptr;
    if (!IsDefined(GetItemDoubleVar(VRL_h_c, target)))
        LamClassify(laminate);
    constexpr int SANDWICH_BITS = LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM | LT_SANDW_METAL;
    if ((GetItemIntVar(target, VRL_iLaminateType) & SANDWICH_BITS) == 0)
        return nullptr;
    if (laminate != nullptr)
        SetCurrentItem(laminate);
    return NthChildOfType(target, IT_LAYER, GetItemIntVar(target, VRL_iLastFaceT) + 1);
}

void LayerSetMechanicalTotals(double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return;
    Handle loading = GetItemPtrVar(VRL_hLoading, GetCurrentItem(IT_LAMLRSP));
    int layerCount = GetItemIntVar(laminate, VRL_n);
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_LAYER);
    for (int i = 0; i < layerCount && i < static_cast<int>(layers.size()); ++i) {
        SetCurrentItem(layers[i]);
        Handle result = FindItemByDoubleVar(theta, VRY_theta, IT_LAYRES);
        if (result == nullptr)
            continue;
        SetCurrentItem(result);
        Handle mechanical = LayerResponseOfType(loading, LLR_VAR_MECH);
        AddLayerResponse(NewLayerResponse(loading, LLR_VAR_ACT), mechanical);
        AddLayerResponse(NewLayerResponse(loading, LLR_RES_ACT), mechanical);
        NewLayerResponse(loading, LLR_CONST_ACT);
    }
}

void AddLayerResponse(Handle first, Handle second)
{
    CombineResponses(first, second, 1.0, DoubleVarList<LAYER_RESPONSE_VALUE_COUNT>{LayerResponseVarList});
}

void SubtractLayerResponse(Handle first, Handle second)
{
    CombineResponses(first, second, -1.0, DoubleVarList<LAYER_RESPONSE_VALUE_COUNT>{LayerResponseVarList});
}

Handle FindOrCreateLamResult(double theta)
{
    Handle result = FindChildByKey(CurrentLaminate(), IT_LAMRES, ForStoreLayout<LamResultKey>().theta, theta);
    if (result != nullptr) {
        SetCurrentItem(result);
        return result;
    }
    return NewLamResult(theta);
}

Handle NewLamResult(double theta)
{
    Handle result = CreateStoreItem(IT_LAMRES);
    if (result != nullptr) {
        SetItemIntVar(VRL_EgnCalcStat, 0, result);
        SetItemDoubleVar(theta, VRL_theta, result);
    }
    return result;
}

Handle FindOrCreateLayerResult(double theta)
{
    Handle result = CurrentLayerResultAt(theta);
    if (result != nullptr) {
        SetCurrentItem(result);
        return result;
    }
    result = CreateStoreItem(IT_LAYRES);
    if (result != nullptr)
        SetItemDoubleVar(theta, VRY_theta, result);
    return result;
}

Handle LayerResultNear(Handle layer, double theta)
{
    return FindChildByKey(layer, IT_LAYRES, ForStoreLayout<LayerResultKey>().theta, theta);
}
