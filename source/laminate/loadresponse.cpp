// The laminate load response: the resultants, strains and curvatures of the
// current laminate under the current loading for every load type, stored as
// result items keyed by the loading and the exact angle and reused until
// something deletes them.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "editors/editors.h"
#include "special/special.h"

#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace {

Handle CurrentLoading()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_LOADING) : nullptr;
}

// The laminate that LamLoadCalcFailureItemsOnly named.
NamedLaminate failureItemsLaminate;

// Set while LamLoadCalcLayerItemsUncurrent runs.
bool lastLayerMayPend = false;

// The load-response items of one response, by load type.
using ResponseItems = std::array<Handle, LOAD_TYPE_COUNT>;

// The next load-response item of the load type under the response, right
// after NewResponseItem or an earlier NextResponseItem with nothing in
// between that changes the current items: the response is still current, and
// making it current again would only clear the last new item, which the new
// one replaces as the current one. It is current on return.
Handle NextResponseItem(int loadType, ResponseItems& items)
{
    Handle item = CreateStoreItem(IT_LAMLRSXX);
    if (item != nullptr)
        SetItemIntVar(VRL_loadtype, loadType, item);
    items[loadType] = item;
    return item;
}

// A new load-response item of the load type under the response; it is
// current on return.
Handle NewResponseItem(Handle response, int loadType, ResponseItems& items)
{
    SetCurrentItem(response);
    return NextResponseItem(loadType, items);
}

// The metal-sandwich results of the actual load types of both parts; the
// result of the whole load becomes current.
void ComputeMetalSandwichResponse()
{
    ComputeMetalSandwichLoadResponse(LLR_VAR_ACT);
    ComputeMetalSandwichLoadResponse(LLR_CONST_ACT);
    Handle result = GetMetalSandwichLoadResult();
    if (result != nullptr)
        SetCurrentItem(result);
}

// The parts of the load responses that LamLoadCalc computes one after the
// other: each response starts from parts as new, but for the room of their
// lists, which they keep from response to response. A response computed
// while another one is (from within its passes) takes parts of its own.
class PartsRoom {
public:
    // Parts as new for one response, until the returned guard goes.
    class Lease {
    public:
        explicit Lease(PartsRoom& room) : room_(room), shared_(!room.inUse_)
        {
            if (shared_) {
                room_.inUse_ = true;
                Renew(room_.parts_);
                parts_ = &room_.parts_;
            } else {
                parts_ = &own_.emplace();
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease()
        {
            if (shared_)
                room_.inUse_ = false;
        }
        ResponseParts& Parts() { return *parts_; }

    private:
        PartsRoom& room_;
        bool shared_;
        std::optional<ResponseParts> own_;
        ResponseParts* parts_ = nullptr;
    };

private:
    // The parts made as new, their lists emptied but keeping their room. The
    // layers' differences are kept as they are: each response's thermal and
    // moisture terms set every one of the four lists before anything reads
    // it (LamComputeResponseParts), so that a list of the same length is not
    // emptied and grown again. The shared terms are made as new with the
    // room of their lists (RenewHygroTermsShared).
    static void Renew(ResponseParts& parts)
    {
        parts.response = nullptr;
        parts.items = {};
        RenewHygroTermsShared(parts.hygro);
    }

    ResponseParts parts_;
    bool inUse_ = false;
};

PartsRoom partsRoom;

// The place of VRD_Part in load parts (-1: not at a place).
struct LoadPartPlace {
    int part = DirectPlace(IT_LOADPART, VRD_Part, SK_INT);
};

// The loading's first load part of the part, as FindChildItemByIntVar finds
// it; read in place where the part number is at a place.
Handle FindLoadPart(Handle loading, int part)
{
    const int place = ForStoreLayout<LoadPartPlace>().part;
    if (place < 0)
        return FindChildItemByIntVar(loading, VRD_Part, IT_LOADPART, part);
    return FirstChildWhere(loading, IT_LOADPART, [place, part](Handle child) {
        return *reinterpret_cast<const int*>(reinterpret_cast<const char*>(child) + place) == part;
    });
}

// The places of a load response's keys, the angle and the loading (-1
// where the accessors do more than read and write them there).
struct ResponseKeyPlaces {
    int theta = DirectPlace(IT_LAMLRSP, VRL_Ltheta, SK_DOUBLE);
    int loading = DirectPlace(IT_LAMLRSP, VRL_hLoading, SK_HANDLE);
};

// The value written at its place in the item as the setters write it there:
// only when its bits differ from those held, the item's type then counted
// as changed.
template <typename T>
void StoreKeyAt(Handle item, int place, T value)
{
    char* at = reinterpret_cast<char*>(item) + place;
    if (std::memcmp(at, &value, sizeof value) != 0) {
        std::memcpy(at, &value, sizeof value);
        NoteItemTypeChanged(item->type);
    }
}

} // namespace

void LamLoadCalcFailureItemsOnly(Handle laminate)
{
    failureItemsLaminate.Name(laminate);
}

bool LamStoresFailureItemsOnly(Handle laminate)
{
    constexpr int SandwichBits = LT_SANDWICH | LT_SANDW_HC | LT_SANDW_HM | LT_SANDW_METAL;
    return failureItemsLaminate.Is(laminate) && (GetItemIntVar(laminate, VRL_iLaminateType) & SandwichBits) == 0;
}

Handle LamSelectLoadPart(int part)
{
    Handle loading = CurrentLoading();
    if (loading == nullptr) {
        if (CurrentCase != nullptr)
            ClearCurrentItemTree(IT_LOADPART);
        return nullptr;
    }
    Handle loadPart = FindLoadPart(loading, part);
    if (loadPart != nullptr) {
        SetCurrentItem(loadPart);
        return loadPart;
    }
    loadPart = CreateStoreItem(IT_LOADPART);
    if (loadPart == nullptr)
        return nullptr;
    SetItemIntVar(VRD_Part, part, loadPart);
    ZeroLoadPartComponents();
    return loadPart;
}

void LamFindLoadParts(Handle loading, Handle parts[2])
{
    parts[0] = parts[1] = nullptr;
    const int place = ForStoreLayout<LoadPartPlace>().part;
    if (place < 0) {
        parts[0] = FindLoadPart(loading, LOAD_PART_VARIABLE);
        parts[1] = FindLoadPart(loading, LOAD_PART_CONSTANT);
        return;
    }
    for (Handle child = FirstChild(loading); child != nullptr; child = child->next) {
        if (child->type != IT_LOADPART)
            continue;
        const int part = *reinterpret_cast<const int*>(reinterpret_cast<const char*>(child) + place);
        if (part != LOAD_PART_VARIABLE && part != LOAD_PART_CONSTANT)
            continue;
        Handle& slot = parts[part == LOAD_PART_VARIABLE ? 0 : 1];
        if (slot != nullptr)
            continue;
        slot = child;
        if (parts[0] != nullptr && parts[1] != nullptr)
            return;
    }
}

int LamReuseLoadResponse(double theta)
{
    Handle loading = CurrentLoading();
    if (loading == nullptr)
        return 0;
    Handle response = LamFindLoadResponse(loading, theta);
    if (response == nullptr)
        return 0;
    SetCurrentItem(response);
    return 1;
}

Handle LamCreateLoadResponse(double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return nullptr;
    Handle loading = CurrentLoading();
    SetCurrentItem(laminate);
    const uint64_t laminateChanges = StoreChangeCount(IT_LAMINATE);
    Handle response = CreateStoreItem(IT_LAMLRSP);
    if (response == nullptr)
        return nullptr;
    const ResponseKeyPlaces& places = ForStoreLayout<ResponseKeyPlaces>();
    if (response->type == IT_LAMLRSP && places.theta >= 0 && places.loading >= 0) {
        StoreKeyAt(response, places.theta, theta);
        StoreKeyAt(response, places.loading, loading);
    } else {
        SetItemDoubleVar(theta, VRL_Ltheta, response);
        SetItemHandleVar(VRL_hLoading, response, loading);
    }
    LamNoteNewLoadResponse(laminate, response, loading, theta, laminateChanges);
    return response;
}

int LamLoadCalc(double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || CurrentLoading() == nullptr)
        return 1;
    // The stack is built before anything is stored: building it later (the
    // ply checks do when it is missing) would delete the response under
    // construction. A lay-up without layers has nothing to respond, and its
    // empty stack would be built again by every check.
    RebuildLaminateLayers(0, 0);
    if (FirstChildWhere(laminate, IT_LAYER, [](Handle) { return true; }) == nullptr)
        return 1;
    if (!IsDefined(GetItemDoubleVar(VRL_h_t, laminate)))
        LamClassify(nullptr);
    if (LamReuseLoadResponse(theta))
        return 1;

    Handle response = LamCreateLoadResponse(theta);
    if (response == nullptr)
        return 1;
    int laminateType = GetItemIntVar(laminate, VRL_iLaminateType);
    LamCalc2DStiff(theta);
    LamCalc2DThermalAndMoisture(theta);
    Handle laminateResult = GetCurrentItem(IT_LAMRES);

    PartsRoom::Lease lease(partsRoom);
    ResponseParts& parts = lease.Parts();
    parts.response = response;
    LamComputeResponseParts(laminateResult, theta, parts);

    LamCalcLayerResponses(theta, parts);
    LamCalcTransverseShearStresses();
    SetCurrentItem(response);
    if ((laminateType & LT_SANDW_METAL) != 0)
        ComputeMetalSandwichResponse();
    return 1;
}

int LamLoadCalcLayerItemsUncurrent(double theta)
{
    const bool earlier = std::exchange(lastLayerMayPend, true);
    const int result = LamLoadCalc(theta);
    lastLayerMayPend = earlier;
    return result;
}

bool LastLayerResponsesMayPend()
{
    return lastLayerMayPend;
}

void LamLoadCalcMechanical(double theta)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || CurrentLoading() == nullptr)
        return;
    RebuildLaminateLayers(0, 0);
    Handle response = LamCreateLoadResponse(theta);
    if (response == nullptr)
        return;
    LamCalc2DStiff(theta);
    LamSelectLoadPart(LOAD_PART_VARIABLE);

    ResponseItems items{};
    ZeroLamResponse(NewResponseItem(response, LLR_VAR_INT, items));
    Handle mechanical = NewResponseItem(response, LLR_VAR_MECH, items);
    Handle actual = NewResponseItem(response, LLR_VAR_ACT, items);
    LamApplyLoadDefinition();

    Handle loading = GetItemPtrVar(VRL_hLoading, response);
    SetCurrentItem(response);
    SetCurrentItem(mechanical);
    LayerCalcStrainsAndStresses(loading, GetItemIntVar(laminate, VRL_n), LLR_VAR_MECH, theta);
    SetCurrentItem(response);
    LayerSetMechanicalTotals(theta);
    LamCalcFaceStresses(theta);
    LamCalcSandwichCoreShear(actual);
    LamCalcTransverseShearStresses();
    SetCurrentItem(response);
}
