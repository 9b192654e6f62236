// Recording that an item changed: its derived results are dropped by the
// item-changed handler of its type, and the modification times of the item, of
// the current items of its ancestor types and of the case are renewed.
#include "store/store_internal.h"

#include "casefile/casefile.h"
#include "laminate/laminate.h"
#include "panel/panel.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace {

// Deletes, for each result type in order, every item of that type anywhere
// below the item.
void DeleteResultChildren(Handle item, std::initializer_list<int> resultTypes)
{
    for (int type : resultTypes)
        DeleteChildItems(item, type);
}

// The ply loses its angle results and evaluations, and the laminates that use
// it lose theirs.
void PlyChanged(Handle ply)
{
    DeleteResultChildren(ply, {IT_PLYRES, IT_PLYEVAL});
    LamDropResultsUsingPly(ply);
}

// Results are keyed by the loading's handle: a changed loading, or a changed
// load part of it, drops every response computed for it.
void LoadingChanged(Handle loading)
{
    LamDropResultsOfLoading(loading);
}

void LoadPartChanged(Handle loadPart)
{
    if (loadPart->parent != nullptr && loadPart->parent->type == IT_LOADING)
        LamDropResultsOfLoading(loadPart->parent);
}

void LayerChanged(Handle layer)
{
    DeleteResultChildren(layer, {IT_LAYRES});
}

void BeamChanged(Handle beam)
{
    DeleteResultChildren(beam, {IT_BEAMRES});
}

void MechanicalJointLoadsChanged(Handle loads)
{
    DeleteResultChildren(loads, {IT_MJFRES});
}

// The layers named by VRL_n lose their results, then the laminate loses its
// angle results, load responses, sensitivities and strength allowables.
void LaminateChanged(Handle laminate)
{
    int layerCount = GetItemIntVar(laminate, VRL_n);
    Handle layer = FirstChild(laminate);
    for (int i = 0; i < layerCount; ++i) {
        while (layer != nullptr && layer->type != IT_LAYER)
            layer = layer->next;
        if (layer == nullptr)
            break;
        DeleteResultChildren(layer, {IT_LAYRES});
        layer = layer->next;
    }
    DeleteResultChildren(laminate, {IT_LAMRES, IT_LAMLRSP, IT_LAMSEN, IT_STRENGTH});
}

// The derived section properties become undefined.
void CrossSectionChanged(Handle section)
{
    for (int var : {VRCS_ExA, VRCS_EIy, VRCS_EIz, VRCS_GyA, VRCS_GzA, VRCS_BT, VRCS_GJx, VRCS_ky, VRCS_kz, VRCS_A,
                    VRCS_mL, VRCS_Csw, VRCS_RAb, VRCS_RIb, VRCS_RJb})
        if (auto value = static_cast<double*>(GetItemVarAddress(var, section)))
            *value = DBL_MAX;
}

void PlateChanged(Handle plate)
{
    DeleteResultChildren(plate, {IT_PFEARES, IT_PFEARESXY, IT_PFEARBEAM});
    ComputeStiffenedPlateMass(plate);
}

// Calls the item-changed handler of the item's type, if it has one.
void CallItemChangedHandler(Handle item)
{
    switch (item->type) {
    case IT_LAMINATE: LaminateChanged(item); break;
    case IT_PLY: PlyChanged(item); break;
    case IT_LAYER: LayerChanged(item); break;
    case IT_BEAM: BeamChanged(item); break;
    case IT_MJLOADS: MechanicalJointLoadsChanged(item); break;
    case IT_CROSSEC: CrossSectionChanged(item); break;
    case IT_PLATE: PlateChanged(item); break;
    case IT_LOADING: LoadingChanged(item); break;
    case IT_LOADPART: LoadPartChanged(item); break;
    default: break;
    }
}

// The place of the modification time in the items of each type (the time
// variable of the type's object identity, laid out in items of the type),
// -1 where there is none, for the store's layout they were found at.
struct TimePlaces {
    bool found = false;
    uint64_t layout = 0;
    std::array<int, ITEM_TYPE_COUNT> places{};

    [[gnu::noinline, gnu::cold]] void Find(uint64_t now)
    {
        for (int type = 0; type < ITEM_TYPE_COUNT; ++type) {
            places[type] = -1;
            const ObjectIdentity* identity = FindObjectIdentity(type);
            if (identity == nullptr || identity->timeVar == NO_IDENT_VAR)
                continue;
            const VarDef* def = FindVarDef(identity->timeVar);
            if (def != nullptr && def->ownerType == type && def->place >= 0 && def->kind == SK_TIME)
                places[type] = def->place;
        }
        found = true;
        layout = now;
    }
};

const TimePlaces& TimePlacesOfLayout()
{
    static TimePlaces places;
    const uint64_t now = StoreLayoutGeneration();
    if (!places.found || places.layout != now) [[unlikely]]
        places.Find(now);
    return places;
}

} // namespace

void DropDerivedResults(Handle item)
{
    if (item != nullptr)
        CallItemChangedHandler(item);
}

void MarkItemChanged(int type)
{
    Handle item = CurrentItemOf(type);
    if (item == nullptr)
        return;
    // A load-part edit that finds the counts as the chain of load-part edits
    // left them takes the chain on past what it changes itself: its drops of
    // the loading's results and its time stamps (the writes of the load part
    // before this call show in the load parts' count it leaves). An edit of
    // the loading drops the same results and is taken on alike: writes of
    // the loading's own values move its count, which whoever armed the chain
    // compares on its own, and writes of its load parts are those of a
    // load-part edit.
    LoadEditChain& chain = store_changes::loadEditChain;
    const bool chained =
        (type == IT_LOADPART || type == IT_LOADING) && chain.owner != nullptr && chain.sum == chain.Sum();
    const bool watched = chained && (type == IT_LOADING ? item : item->parent) == chain.watched;
    CallItemChangedHandler(item);
    int64_t now = static_cast<int64_t>(time(nullptr));
    const TimePlaces& times = TimePlacesOfLayout();
    for (int stamped = item->type; item != nullptr;) {
        // The time is written at its place in an item of the stamped type;
        // one of another type (as current item of the type) goes through
        // the checked write.
        if (stamped >= 0 && stamped < ITEM_TYPE_COUNT && item->type == stamped) {
            if (const int place = times.places[stamped]; place >= 0)
                std::memcpy(reinterpret_cast<char*>(item) + place, &now, sizeof now);
        } else if (const ObjectIdentity* identity = FindObjectIdentity(stamped);
                   identity != nullptr && identity->timeVar != NO_IDENT_VAR) {
            SetItemTime(item, identity->timeVar, now);
        }
        stamped = stamped >= 0 && stamped < ITEM_TYPE_COUNT ? ItemTypes[stamped].parentType : 0;
        item = stamped > 0 ? CurrentItemOf(stamped) : nullptr;
    }
    SetIntVar(VRC_Modified, 1);
    if (chained) {
        chain.sum = chain.Sum();
        chain.loadParts = StoreChangeCount(IT_LOADPART);
        chain.edits += watched ? 1 : 0;
    }
}
