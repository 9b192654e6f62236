// Small helpers shared by the files of source/laminate only: undefined values,
// matrix variables of result items, walks over a laminate's children and the
// layer copies that virtual laminates are built from.
#pragma once

#include "laminate/laminate.h"
#include "store/store.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A stored double is undefined when it holds DBL_MAX.
inline bool IsDefined(double value)
{
    return value != DBL_MAX;
}

// A conductivity is valid strictly inside the limits of the thermal
// conductivity quantity (a fixed table, looked up once); the undefined value
// never is.
inline bool IsValidConductivity(double lambda)
{
    struct Limits {
        double minimum = 0.0;
        double maximum = 0.0;
        Limits() { GetQuantityLimits(QC_THERMAL_CONDUCTIVITY, &minimum, &maximum); }
    };
    static const Limits limits;
    return IsDefined(lambda) && lambda > limits.minimum && lambda < limits.maximum;
}

// The elements of a 3 x 3 or 6 x 6 matrix variable of an item (row by row), or
// null for a null item or a variable the item does not hold.
inline double* ItemMatrix(Handle item, int var)
{
    return static_cast<double*>(GetItemVarPtr(var, item));
}
// The same elements for a reader, counting no change of the item
// (GetItemVarPtrToRead).
inline const double* ItemMatrixToRead(Handle item, int var)
{
    return static_cast<const double*>(GetItemVarPtrToRead(var, item));
}

// The place in items of the type at which the accessors read and write the
// built-in variable of the storage kind: its place when it is laid out in that
// type without a getter or setter callback; -1 when they do anything else.
inline int DirectPlace(int type, int var, int kind)
{
    if (var < 0 || var >= BUILTIN_VAR_COUNT)
        return -1;
    const VarDef* def = GetVarDef(var);
    bool direct = def->kind == kind && def->ownerType == type && def->place >= 0 && def->getter == nullptr &&
                  def->setter == nullptr;
    return direct ? def->place : -1;
}

// The double at a place that DirectPlace gave for the item's type.
inline double& DoubleAt(Handle item, int place)
{
    return *reinterpret_cast<double*>(reinterpret_cast<char*>(item) + place);
}

// Empties a text variable of the item, freeing the text it held.
inline void ClearItemText(int var, Handle item)
{
    free(SetItemStringVar(var, item, nullptr));
}

// The text of a text variable of the item, or null when it is unset or the
// item is null.
inline const char* ItemTextOrNull(int var, Handle item)
{
    const char* text = GetItemStringVar(var, item);
    return text == NullText ? nullptr : text;
}

// One double, int or handle variable read and written at its place in items
// of its owner type: the row is looked up once, not once per item. A variable
// with a callback, an item of another type or a null item go through the
// checked accessor.
template <typename T>
class VarAtPlace {
public:
    explicit VarAtPlace(int var) : var_(var)
    {
        constexpr int kind = std::is_same_v<T, double> ? SK_DOUBLE : std::is_same_v<T, int> ? SK_INT : SK_HANDLE;
        const int owner = var >= 0 && var < BUILTIN_VAR_COUNT ? GetVarDef(var)->ownerType : -1;
        place_ = DirectPlace(owner, var, kind);
        owner_ = place_ >= 0 ? owner : -1;
    }

    T Of(Handle item) const
    {
        if (item != nullptr && item->type == owner_)
            return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(item) + place_);
        if constexpr (std::is_same_v<T, double>)
            return GetItemDoubleVar(var_, item);
        else if constexpr (std::is_same_v<T, int>)
            return GetItemIntVar(item, var_);
        else
            return GetItemPtrVar(var_, item);
    }

    void Set(Handle item, T value) const
    {
        if (item != nullptr && item->type == owner_)
            *reinterpret_cast<T*>(reinterpret_cast<char*>(item) + place_) = value;
        else if constexpr (std::is_same_v<T, double>)
            SetItemDoubleVar(value, var_, item);
        else if constexpr (std::is_same_v<T, int>)
            SetItemIntVar(var_, value, item);
        else
            SetItemHandleVar(var_, item, value);
    }

private:
    int var_;
    int owner_;
    int place_;
};

// ---- ply data checks (plychecks.cpp) ----

// CheckLaminatePlies for several predicates in one walk over the stack:
// pass[k] is whether CheckLaminatePlies(predicates[k]) holds. The plies are
// only read, so a ply that fails one predicate is still checked against the
// others. True when the walk met a stack layer.
bool CheckLaminatePliesAll(const PlyPredicate* predicates, int count, bool* pass);

// CheckLaminatePliesAll that also gives the stack layers it walked, in
// order, and their plies: when the walk met a stack layer and some pass[k]
// holds, the first VRL_n stack layers of the current laminate.
bool CheckLaminatePliesOfStack(const PlyPredicate* predicates, int count, bool* pass, std::vector<Handle>& layers,
                               std::vector<Handle>& plies);

// ---- layer load responses left pending ----
//
// The load response of a laminate may leave the load-response items of a
// layer result (IT_LAYRESXX) pending (see MarkChildrenPending): it writes
// each into a record instead, an image of the item outside the store with
// the item's type and layout, which the accessors read and write as they
// would the item. The records of a layer result sit, in the order the items
// would have been created, as its one pending block; the first reader of the
// result's children has them created from the records, each with the values
// of its record (WriteLayerRecord). A record is never linked, made current or
// stored anywhere: only the run's own writers and readers see it, through
// ForEachChildOrRecord. An item that no pass of the run reads or writes gets
// no record but a deferred entry: its keys and the inputs of its layer's
// values, from which its values are computed when it is created; a record
// whose point values no pass of the run reads (an elementary load type's, or
// a result's, of which the run writes only the transverse shear values)
// leaves them to its creation likewise.

// True for the physical kinds (VRP_Physical) of core plies, whose layers the
// shear passes treat as cores.
inline bool IsCorePlyKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 6;
}

// True when the item is a record of a pending layer load response.
inline bool IsLayerRecord(Handle item)
{
    return item->type == IT_LAYRESXX && item->parent == nullptr;
}

// True when the load-response items of the laminate's layers may be left
// pending: the records are switched on and the laminate is no sandwich and
// stores more than the failure items (see LayerPlyMayPend).
bool LaminateResponsesMayPend(Handle laminate);

// True when the layer's ply is no core, whose items get tables: its items
// may be left pending when its laminate's may.
bool LayerPlyMayPend(Handle layer);

// True while LamLoadCalcLayerItemsUncurrent runs: the last layer's
// load-response items may be left pending too, as nothing needs them current.
bool LastLayerResponsesMayPend();

// Switches the records on (the default) or off, for comparing both.
void SetLayerResponsesPending(bool on);

// The laminate's mid-plane strains and curvatures (x, y, s strains, then x,
// y, s curvatures; undefined ones as 0) of each elementary load of a load
// response in the order of the layer pass's steps, shared by its layers.
using ResponseMidPlanes = std::array<std::array<double, 6>, 6>;

// What the layer pass computes a layer's point values of every load type
// from, as it took them from the store: the run's mid-plane strains (held
// by a pending layer's inputs only, else null), the layer's depths and
// angle, the on-axis reduced stiffness of its ply (when the ply has an
// on-axis result), whether the ply has a result at the angle and then its
// thermal and moisture expansion coefficients (laminate axes, scaled,
// undefined ones as 0), and the layer's temperature and moisture
// differences of each load part at its top, bottom and middle.
struct LayerResponseInputs {
    std::shared_ptr<const ResponseMidPlanes> midPlanes;
    double zt = DBL_MAX;
    double zb = DBL_MAX;
    double phi = 0.0;
    bool hasStiffness = false;
    std::array<double, 9> stiffness{};
    bool hasPlyResult = false;
    std::array<double, 3> expansions[2]{};     // [0 thermal, 1 moisture]
    std::array<double, 3> differences[2][2]{}; // [load part][0 temperature, 1 moisture]
};

// Forgets the layer optics (rotations at a layer's angle with its ply's
// on-axis stiffness) that the layer pass keeps from pass to pass, so that the
// next pass makes them afresh.
void ForgetKeptLayerOptics();

// One item of a pending block: its record (null for a deferred item), its
// load type, and, for a deferred item or a record whose point values are
// left to its creation, the place among the block's inputs of those its
// values are computed from (else -1).
struct PendingLayerEntry {
    Handle record = nullptr;
    int loadType = -1;
    int inputs = -1;
};

// How a layer pass leaves an item pending: deferred, as a record whose point
// values are computed when it is created (the pass writes its other values,
// if any), as a record that the pass writes but for its laminate-axis
// stresses, whose point values are computed again when it is created or
// completed (CompleteLayerRecord), or as a record that the pass writes.
// PendLayerResponses leaves the point values of the records it makes to
// their writers: the pass writes those of a record of the last two kinds
// right after it, and those of a record of later values are computed when
// it is created or completed, which a reader of them calls first
// (CompleteLayerRecord). A record of later values left unmade is one that
// PendLayerResponses makes only when a reader asks for the block's records
// (see UnmadeRecordShearPlace). A record of an actual load left unmade is
// one of the kind RecordOfLaterLaminateStresses whose values the pass writes
// into an image of it that its block keeps (given in its place among the
// records of PendLayerResponses; IsActualLoadImage), from which it is made
// when a reader asks for the block's records as those left unmade are.
enum class PendingLayerKind {
    Deferred,
    RecordOfLaterValues,
    RecordOfLaterLaminateStresses,
    Record,
    UnmadeRecordOfLaterValues,
    UnmadeRecordOfActualLoad
};

// True for the image of a record of an actual load left unmade
// (PendingLayerKind::UnmadeRecordOfActualLoad): a layer load-response item
// of no parent and no keys, which is no record and no item, holding what the
// record is made with but for its keys.
inline bool IsActualLoadImage(Handle item)
{
    return item != nullptr && item->previous == item;
}

// The place of the twelve transverse shear values of a layer load-response
// item (tau_23, tau_13, tau_xz and tau_yz at the top, middle and bottom),
// when they follow each other at their places, else -1. A record of later
// values left unmade (PendingLayerKind::UnmadeRecordOfLaterValues) is made
// when a reader asks for its block's records (PendingLayerRecords,
// LastLayerPassRecords, LayerPassBlockOf, a walk of the children) with +0
// there, as the layer pass writes them into a combined record, or as the
// transverse shear pass clears them in a mechanical one
// (ClearLayerPassRecords), else with the template's values there; nothing
// else of the record is written before its point values. A layer pass
// leaves such records only where its own writes of them are those.
int UnmadeRecordShearPlace();

// One item that a layer pass leaves pending and how.
struct PendingLayerItem {
    int loadType;
    PendingLayerKind kind;
};

// Appends the count items, in order, at the end of the layer result's
// pending block (see NewLayerResponseItem), the deferred ones and records of
// later values with the loading and a copy of the inputs, from which their
// values are computed when they are created (WriteLayerResponseValues); a
// record gets its keys. Records holds at each item's place its record (kinds
// every kind but Deferred), else null, also for one that cannot be
// made and for a null layer result (nothing appended). The earlier records of the
// block (of elementary load types), made by an earlier pass of the run, get
// their point values from the inputs likewise.
void PendLayerResponses(Handle layerResult, Handle loading, const LayerResponseInputs& inputs,
                        const PendingLayerItem* items, int count, Handle* records, const Handle* earlierRecords,
                        int earlierCount);

// True when the layer result's pending block holds a deferred item of the
// loading.
bool HasDeferredLayerResponses(Handle layerResult, Handle loading);

// A new item whose values are left to its creation, before it is linked,
// its load type and whether it is made from a record, whose other values the
// run wrote (only its point values are left to its creation).
struct DeferredLayerItem {
    Handle item;
    int loadType;
    bool fromRecord = false;
};

// Computes the load types' values of a layer from the inputs as the layer
// pass does and writes each item's: the point values of an elementary load
// type or of an item made from a record, the point and transverse shear
// values of another combined one. Reads nothing from the store.
void WriteLayerResponseValues(const LayerResponseInputs& inputs, const DeferredLayerItem* first,
                              const DeferredLayerItem* last);

// A new load-response item of the loading and load type under the layer
// result: with pending a record at the end of the result's pending block
// (nothing becomes current), else an item created under the current layer
// result, current on return. Null when it cannot be made.
Handle NewLayerResponseItem(Handle layerResult, Handle loading, int loadType, bool pending);

// The entries of the layer result's pending block that have a record, in
// order (none when it has none), and the block's pending layer failure
// result, which follows them (null without one).
struct LayerRecordList {
    const PendingLayerEntry* first = nullptr;
    const PendingLayerEntry* last = nullptr;
    Handle failure = nullptr;
    const PendingLayerEntry* begin() const { return first; }
    const PendingLayerEntry* end() const { return last; }
};
LayerRecordList PendingLayerRecords(Handle layerResult);

// The records that the last layer pass left in a layer result's pending
// block for a loading, while nothing else has changed the block's records
// since and no transverse shear pass has ended since (EndLayerPassRecords):
// of the load types whose items the shear pass writes (LLR_VAR_MECH,
// LLR_VAR_ACT, LLR_CONST_MECH, LLR_CONST_ACT, LLR_RES_MECH, LLR_RES_ACT),
// the block's records of the loading are those of that pass, one a load
// type, of the load types in types (a bit a load type); the records of
// LLR_VAR_MECH and LLR_CONST_MECH among them in mechanical[0] and [1] (null
// where there is none). False when the block has no such records.
struct LayerPassRecords {
    uint64_t types = 0;
    Handle mechanical[2] = {nullptr, nullptr};
};
bool LastLayerPassRecords(Handle layerResult, Handle loading, LayerPassRecords& out);
// LastLayerPassRecords for a pass that clears the transverse shear values of
// the mechanical records (+0 at UnmadeRecordShearPlace) and needs records of
// every load type of types (a bit a load type): false, nothing changed, when
// it gives none or they miss one; else the mechanical records left unmade
// stay so (null in out), noted as cleared.
bool ClearLayerPassRecords(Handle layerResult, Handle loading, uint64_t types, LayerPassRecords& out);
// The layer result's acting load responses of a loading among its pending
// records, as the last layer pass noted them: with noted, the block's
// records of the loading of LLR_VAR_ACT and LLR_CONST_ACT are variable and
// constant (null where it has none). The pass's records keep their keys
// until the block changes, so this outlasts EndLayerPassRecords.
// With images, variable and constant are the images of records left unmade
// (IsActualLoadImage), which hold their values while the block leaves them
// unmade: a reader that needs the records has the block's records made
// (PendingLayerRecords of the layer result alone) and asks again.
struct LayerActingRecords {
    bool noted = false;
    bool images = false;
    Handle variable = nullptr;
    Handle constant = nullptr;
};
// PendingLayerRecords, with the acting records noted for the loading, when
// there is such a note; with a note, records left unmade stay so and are
// missing from the list (a reader that takes the noted records needs none).
LayerRecordList PendingLayerRecords(Handle layerResult, Handle loading, LayerActingRecords& acting);
// Ends what LastLayerPassRecords gives for every block.
void EndLayerPassRecords();

// Leaves a new layer failure result (IT_LAYRESRF) of the loading pending at
// the end of the layer result's pending block, which must be at the end of
// its children: an item as AllocItem makes it, linked nowhere, which its
// caller keys and writes and which is appended in its place, after the
// block's other items, when they are created; a given-up one is kept for a
// next one. The block takes no more entries. Null (nothing changed) without
// such a block or when it holds a failure result already.
Handle PendLayerFailureResult(Handle layerResult, Handle loading);

// Sets the writer of the pending layer failure results: called with created
// true for one about to be appended in its place (it may write the result's
// values first), with false for one given up instead.
void SetPendingFailureWriter(void (*writer)(Handle failure, bool created));

// Raised while a run may make pending layer failure results current: one
// given up then is freed rather than kept.
void SetPendingFailuresMayBeCurrent(bool on);

// Completes the point values of the item when it is a pending record of the
// layer result whose point values, or some of them, are left to its
// creation: they are computed from its inputs as its creation does, and the
// creation takes them from the record then. Nothing for any other item. A
// reader of a record's values that the layer pass may leave out (the
// laminate-axis stresses) calls it first.
void CompleteLayerRecord(Handle layerResult, Handle item);

// Gives up the layer result's pending records and deferred items of the
// loading without creating them, and its pending block when none is left.
void DropPendingLayerResponses(Handle layerResult, Handle loading);

// The part and kind (0 temperature, 1 moisture) of the load types whose
// layer items the thermal and moisture terms write, the index pair of
// LayerResponseInputs::differences; false for any other load type.
inline bool DifferencesSlot(int loadType, int& part, int& quantity)
{
    switch (loadType) {
    case LLR_VAR_TEMP: part = LOAD_PART_VARIABLE, quantity = 0; return true;
    case LLR_VAR_MOIST: part = LOAD_PART_VARIABLE, quantity = 1; return true;
    case LLR_CONST_TEMP: part = LOAD_PART_CONSTANT, quantity = 0; return true;
    case LLR_CONST_MOIST: part = LOAD_PART_CONSTANT, quantity = 1; return true;
    default: return false;
    }
}

// Writes the mean, top and bottom differences of the load type's slot of
// the inputs (see DifferencesSlot) into the layer item, as the thermal and
// moisture terms write them into their items.
void WriteLayerDifferences(Handle item, int loadType, const LayerResponseInputs& inputs);

// Leaves the layer item of the loading and load type (one of
// DifferencesSlot's) that the thermal and moisture terms write with the
// differences (top, bottom, mean) pending as a deferred item at the end of
// the layer result's pending block: its differences are kept with it, and
// its point values are computed from the inputs of the layer pass that finds
// it (see DeferredLayerDifferences), none without one. With earlier, the
// deferred item of the terms of the loading and load type that the block
// holds already (DeferredLayerDifferences found its stand-in) takes the
// differences instead. False (nothing changed) for a null layer result,
// another load type or, with earlier, no such item.
bool DeferLayerDifferences(Handle layerResult, Handle loading, int loadType, const std::array<double, 3>& differences,
                           bool earlier);

// The pending block of a layer result that DeferLayerDifferencesAt appended
// to last, kept by the caller for its next call for the same layer result.
struct DeferredDifferencesPlace {
    Handle parent = nullptr;
    void* block = nullptr;
    Handle lastChild = nullptr;
    uint64_t generation = 0;
    // The loading and the place of the inputs appended to, and the block's
    // count of inputs then.
    Handle loading = nullptr;
    int inputs = -1;
    size_t inputsCount = 0;
};

// DeferLayerDifferences without earlier, which takes the block kept in place
// without looking it up while nothing has been appended to the layer result
// and no pending block has gone since, and keeps there the block it appended
// to.
bool DeferLayerDifferencesAt(Handle layerResult, Handle loading, int loadType,
                             const std::array<double, 3>& differences, DeferredDifferencesPlace& place);

// One layer's differences (top, bottom, mean) for DeferEachLayerDifferences.
struct LayerDifferencesToDefer {
    Handle layerResult = nullptr;
    DeferredDifferencesPlace* place = nullptr;
    std::array<double, 3> differences{};
};

// DeferLayerDifferencesAt of the loading and load type for each of the
// count layers in turn.
void DeferEachLayerDifferences(Handle loading, int loadType, const LayerDifferencesToDefer* layers, int count);

// The differences (top, bottom, mean) of a layer's load types of
// DifferencesSlot still to be deferred, in the order of their calls: each
// of the four load types at most once.
struct OwedLayerDifferences {
    int count = 0;
    int loadTypes[4];
    std::array<double, 3> differences[4];

    void Add(int loadType, const std::array<double, 3>& layerDifferences)
    {
        loadTypes[count] = loadType;
        differences[count++] = layerDifferences;
    }
};

// DeferLayerDifferencesAt of the loading for each of the owed load types in
// turn, with one look for the block: the later ones go into the entries and
// inputs the first went to.
void DeferOwedLayerDifferences(Handle layerResult, Handle loading, const OwedLayerDifferences& owed,
                               DeferredDifferencesPlace& place);

// DeferOwedLayerDifferences of the same owed differences for each of the
// count layers with a result, each from a fresh place (deferred): one look
// for each block, and the entries of each appended as one copy.
struct HygroLayer;
void DeferOwedDifferencesOfLayers(HygroLayer* layers, size_t count, Handle loading, const OwedLayerDifferences& owed);

// For each load type whose slot in items (one a load type) is null, the
// stand-in (DifferencesStandIn) of the deferred item that
// DeferLayerDifferences left of the loading and load type in the layer
// result's pending block, if any.
void DeferredLayerDifferences(Handle layerResult, Handle loading, Handle* items);

// The stand-in of the load type's deferred items of DeferLayerDifferences:
// it counts as a layer record (IsLayerRecord) and is no item. Given among
// the earlier records to PendLayerResponses, it has the deferred item of the
// pass's loading and load type compute its point values from the pass's
// inputs. Nothing reads or writes it.
Handle DifferencesStandIn(int loadType);

// What a layer pass reads of a layer result's pending block, found with one
// look for the block (LayerPassBlockOf): whether it holds a deferred item of
// the loading (HasDeferredLayerResponses), its records (PendingLayerRecords),
// the stand-ins that DeferredLayerDifferences gives for the load types of
// the thermal and moisture terms (LLR_VAR_TEMP, LLR_VAR_MOIST,
// LLR_CONST_TEMP, LLR_CONST_MOIST, in that order; null where it gives none),
// and the block to append to while it is still the one that BlockAtEnd
// gives (PendLayerResponses with the view). Its members are those that
// LayerPassBlockOf writes, each once; termTypes has a bit (1 << load type)
// for each stand-in given.
struct LayerPassBlock {
    bool deferred;
    LayerRecordList records;
    std::array<Handle, 4> termStandIns;
    uint64_t termTypes;
    void* appendTo;
    Handle lastChild;
    uint64_t generation;
};
LayerPassBlock LayerPassBlockOf(Handle layerResult, Handle loading);

// PendLayerResponses that appends to the view's block while nothing has
// been appended to the layer result and no pending block has gone since the
// view was taken. The stand-ins of the load types of standInTypes (a bit a
// load type, of the view's termTypes) count among the earlier records, as if
// given there. An items mark other than 0 names the list of items: a caller
// gives it to no other list (NewPendingItemsMark).
void PendLayerResponses(Handle layerResult, Handle loading, const LayerResponseInputs& inputs,
                        const PendingLayerItem* items, int count, Handle* records, const Handle* earlierRecords,
                        int earlierCount, const LayerPassBlock& view, uint64_t standInTypes = 0,
                        uint64_t itemsMark = 0);

// A new mark for a list of items of PendLayerResponses, never given before
// (nor 0).
uint64_t NewPendingItemsMark();

// Takes every pending layer record (see ForEachChildOrRecord).
struct EveryLayerRecord {
    bool operator()(int) const { return true; }
};

// Calls visit (child) on the parent's children and, at their place among
// them, on its pending layer records (not its deferred items) for whose
// load type wanted (load type of the record's entry) is true, in order,
// until it returns true. Creates nothing; visit must not change the parent's
// children. The records are those records() gives, asked for only when
// the parent has pending children.
template <typename Records, typename Visit, typename Wanted>
void ForEachChildOrRecordFrom(Handle parent, Records records, Visit visit, Wanted wanted)
{
    if (parent == nullptr)
        return;
    Handle child = FirstCreatedChild(parent);
    if ((parent->flags & ITEM_CHILDREN_PENDING) != 0) {
        // The block precedes a created child, or sits at the end of none.
        const Handle before = child != nullptr ? PendingBlockBefore(parent) : nullptr;
        for (; child != before; child = child->next)
            if (visit(child))
                return;
        for (const PendingLayerEntry& entry : records())
            if (entry.record != nullptr && wanted(entry.loadType) && visit(entry.record))
                return;
    }
    for (; child != nullptr; child = child->next)
        if (visit(child))
            return;
}

// ForEachChildOrRecordFrom with the parent's pending layer records.
template <typename Visit, typename Wanted = EveryLayerRecord>
void ForEachChildOrRecord(Handle parent, Visit visit, Wanted wanted = {})
{
    ForEachChildOrRecordFrom(
        parent, [parent] { return PendingLayerRecords(parent); }, visit, wanted);
}

// ForEachChildOrRecord with the parent's pending layer records given
// (records, as PendingLayerRecords gives them now).
template <typename Visit>
void ForEachChildOrRecordOf(Handle parent, const LayerRecordList& records, Visit visit)
{
    ForEachChildOrRecordFrom(
        parent, [&records]() -> const LayerRecordList& { return records; }, visit, EveryLayerRecord{});
}

// Calls visit for each child of the parent as ForEachChildOrRecord does when
// records count, the pending records among them (those that wanted takes);
// else for its children, pending ones created first.
template <typename Visit, typename Wanted = EveryLayerRecord>
void ForEachChildOrRecordIf(bool records, Handle parent, Visit visit, Wanted wanted = {})
{
    if (records) {
        ForEachChildOrRecord(parent, visit, wanted);
        return;
    }
    for (Handle child = parent != nullptr ? FirstChild(parent) : nullptr; child != nullptr; child = child->next)
        if (visit(child))
            return;
}

// The keys of layer load-response items: the loading and the load type.
struct LayerResponseKeys {
    VarAtPlace<Handle> loading{VRY_hLoading};
    VarAtPlace<int> loadType{VRY_loadtype};

    // The first layer load-response item of the loading and load type among
    // the parent's children, or null (also for a null parent); with records
    // the pending records count among them (ForEachChildOrRecord), else
    // pending children are created first.
    Handle FirstAmongChildren(Handle parent, Handle itemLoading, int itemLoadType, bool records = false) const
    {
        Handle found[1];
        FirstOfEachAmongChildren(parent, itemLoading, {itemLoadType}, found, records);
        return found[0];
    }

    // For each of the distinct load types, the first layer load-response item
    // of the loading and that load type among the parent's children (null
    // where there is none, and for a null parent), in one walk that ends once
    // every load type has its item; records as for FirstAmongChildren.
    template <int N>
    void FirstOfEachAmongChildren(Handle parent, Handle itemLoading, const int (&itemLoadTypes)[N],
                                  Handle (&found)[N], bool records = false) const
    {
        for (Handle& item : found)
            item = nullptr;
        int missing = N;
        auto visit = [&](Handle child) __attribute__((always_inline)) {
            if (child->type != IT_LAYRESXX || loading.Of(child) != itemLoading)
                return false;
            const int childLoadType = loadType.Of(child);
            for (int i = 0; i < N; ++i)
                if (itemLoadTypes[i] == childLoadType) {
                    if (found[i] == nullptr) {
                        found[i] = child;
                        --missing;
                    }
                    break;
                }
            return missing == 0;
        };
        ForEachChildOrRecordIf(records, parent, visit);
    }
};

// A fixed list of double variables of one item type (the owner of the first),
// read and written in one pass: the rows are looked up once per list and the
// item's type once per item, and each value goes straight to its place when
// the accessors would do nothing else for it (no getter or setter callback).
// Variables that follow each other in the list and in the item's layout are
// copied as one run when the list falls into a few such runs. An item of
// another type goes through the checked accessors (which report it); a null
// item reads through them too and takes no writes.
template <int N>
class DoubleVarList {
public:
    explicit DoubleVarList(const int* vars)
    {
        owner_ = vars[0] >= 0 && vars[0] < BUILTIN_VAR_COUNT ? GetVarDef(vars[0])->ownerType : -1;
        for (int i = 0; i < N; ++i) {
            vars_[i] = vars[i];
            places_[i] = DirectPlace(owner_, vars[i], SK_DOUBLE);
            allDirect_ = allDirect_ && places_[i] >= 0;
            if (i > 0 && places_[i] == places_[i - 1] + static_cast<int>(sizeof(double)))
                ++runLength_[runCount_ - 1];
            else {
                runStart_[runCount_] = i;
                runLength_[runCount_++] = 1;
            }
        }
        if (!allDirect_ || runCount_ > N / RUN_LENGTH)
            runCount_ = 0;
    }

    void Write(Handle item, const double* values) const
    {
        if (item == nullptr)
            return;
        const bool own = item->type == owner_;
        if (own && runCount_ > 0) {
            for (int r = 0; r < runCount_; ++r)
                std::memcpy(&DoubleAt(item, places_[runStart_[r]]), values + runStart_[r],
                            sizeof(double) * runLength_[r]);
            return;
        }
        if (own && allDirect_) {
#pragma GCC unroll 16
            for (int i = 0; i < N; ++i)
                DoubleAt(item, places_[i]) = values[i];
            return;
        }
        for (int i = 0; i < N; ++i) {
            if (own && places_[i] >= 0)
                DoubleAt(item, places_[i]) = values[i];
            else
                SetItemDoubleVar(values[i], vars_[i], item);
        }
    }

    // True when every variable of the list is at its place in items of
    // the list's type, which the accessors read and write as memory.
    bool AllDirect() const { return allDirect_; }

    // Writes only the values whose bit is set in the mask (bit i for value
    // i), each as Write would.
    void WriteSome(Handle item, const double* values, uint64_t mask) const
    {
        if (item == nullptr)
            return;
        const bool own = item->type == owner_;
        for (; mask != 0; mask &= mask - 1) {
            const int i = __builtin_ctzll(mask);
            if (own && places_[i] >= 0)
                DoubleAt(item, places_[i]) = values[i];
            else
                SetItemDoubleVar(values[i], vars_[i], item);
        }
    }

    // Writes the values whose bit is set in the mask as WriteSome; where every
    // variable is at its place in the item, writes all of them in one pass
    // instead, so the others must hold what the item holds.
    void WriteChanged(Handle item, const double* values, uint64_t mask) const
    {
        if (mask == (uint64_t{1} << N) - 1 || (allDirect_ && item != nullptr && item->type == owner_))
            Write(item, values);
        else
            WriteSome(item, values, mask);
    }

    void Read(Handle item, double* values) const
    {
        const bool own = item != nullptr && item->type == owner_;
        if (own && runCount_ > 0) {
            for (int r = 0; r < runCount_; ++r)
                std::memcpy(values + runStart_[r], &DoubleAt(item, places_[runStart_[r]]),
                            sizeof(double) * runLength_[r]);
            return;
        }
        if (own && allDirect_) {
#pragma GCC unroll 16
            for (int i = 0; i < N; ++i)
                values[i] = DoubleAt(item, places_[i]);
            return;
        }
        for (int i = 0; i < N; ++i)
            values[i] = own && places_[i] >= 0 ? DoubleAt(item, places_[i]) : GetItemDoubleVar(vars_[i], item);
    }

private:
    // The shortest mean run that is copied run by run.
    static constexpr int RUN_LENGTH = 4;

    int vars_[N];
    int places_[N];
    int owner_;
    bool allDirect_ = true; // every variable at its place
    int runCount_ = 0;      // runs of consecutive places, 0 when not copied by runs
    int runStart_[N];       // the list index of each run's first variable
    int runLength_[N];
};

// The first child of the type for which match (child) is true, or null.
template <typename Match>
Handle FirstChildWhere(Handle parent, int type, Match match)
{
    for (Handle child = parent != nullptr ? FirstChild(parent) : nullptr; child != nullptr; child = child->next)
        if (child->type == type && match(child))
            return child;
    return nullptr;
}

// The lists of variables (a struct of DoubleVarList members that builds them
// from their variable numbers) for the store's layout: built at the first use
// and again after the places or callbacks of variables may have changed
// (StoreLayoutGeneration), so that a computation does not look up each row.
template <typename Lists>
[[gnu::noinline, gnu::cold]] void BuildForStoreLayout(std::optional<Lists>& lists, uint64_t& generation, uint64_t now)
{
    lists.emplace();
    generation = now;
}

template <typename Lists>
const Lists& ForStoreLayout()
{
    static std::optional<Lists> lists;
    static uint64_t generation = 0;
    const uint64_t now = StoreLayoutGeneration();
    if (!lists || generation != now) [[unlikely]]
        BuildForStoreLayout(lists, generation, now);
    return *lists;
}

// The children of the item that have the type, in child order; counted
// first, so that the list is allocated once.
inline std::vector<Handle> ChildrenOfType(Handle item, int type)
{
    Handle first = item != nullptr ? FirstChild(item) : nullptr;
    size_t count = 0;
    for (Handle child = first; child != nullptr; child = child->next)
        count += child->type == type ? 1 : 0;
    std::vector<Handle> children;
    children.reserve(count);
    for (Handle child = first; child != nullptr; child = child->next)
        if (child->type == type)
            children.push_back(child);
    return children;
}

// The n-th child of the type (from 0), or null.
inline Handle NthChildOfType(Handle item, int type, int n)
{
    for (Handle child = item != nullptr ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        if (child->type == type && n-- == 0)
            return child;
    return nullptr;
}

// The current laminate of the current case, or null, without any report.
inline Handle CurrentLaminate()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_LAMINATE) : nullptr;
}

// a + b of two response values, undefined values as 0; a sum smaller in
// magnitude than 1e-13 times |a| (cancellation) is exactly 0.
inline double SumWithCut(double a, double b)
{
    constexpr double Cancellation = 1e-13;
    a = IsDefined(a) ? a : 0.0;
    b = IsDefined(b) ? b : 0.0;
    double sum = a + b;
    return std::fabs(sum) < std::fabs(a) * Cancellation ? 0.0 : sum;
}

// The number of values of LamResponseVarList and LayerResponseVarList.
constexpr int LAM_RESPONSE_VALUE_COUNT = 27;
constexpr int LAYER_RESPONSE_VALUE_COUNT = 48;

// a[i] := a[i] + sign * b[i] for the N values of two responses as
// CombineResponses combines them; a null b counts as all zeros.
template <int N>
void CombineResponseValues(double* a, const double* b, double sign)
{
    for (int i = 0; i < N; ++i) {
        double term = b != nullptr && IsDefined(b[i]) ? b[i] : 0.0;
        a[i] = SumWithCut(a[i], sign * term);
    }
}

// first.v := first.v + sign * second.v for every variable of the list,
// undefined values counting as 0 and a result below 1e-13 times |first.v|
// stored as exactly 0; a null second item counts as all zeros, a null first
// item does nothing. The sums and differences of whole responses.
template <int N>
void CombineResponses(Handle first, Handle second, double sign, const DoubleVarList<N>& vars)
{
    if (first == nullptr)
        return;
    double a[N], b[N];
    vars.Read(first, a);
    if (second != nullptr)
        vars.Read(second, b);
    CombineResponseValues<N>(a, second != nullptr ? b : nullptr, sign);
    vars.Write(first, a);
}

// target.v := 0 + first.v + second.v over LamResponseVarList, as
// ZeroLamResponse and AddLamResponse of each term give it, and with
// deformations then the strains, curvatures and surface strains from the
// sum's resultants as LamStrainsFromResultants gives them; written once. A
// null term counts as all zeros, a null target does nothing.
void LamSumResponses(Handle target, Handle first, Handle second, bool withDeformations = false);

// The item's resultants N_x ... M_xy set to the six values, then its
// nominal stresses, strains, curvatures and surface strains from them: what
// setting each resultant and then LamNominalStressesFromResultants and
// LamStrainsFromResultants with the item current give, the item read and
// written once. A null item does nothing.
void LamSetResultantsWithStresses(Handle item, const double resultants[6]);

// The values that LamSetResultantsWithStresses sets for the resultants, by
// their place in LamResponseVarList (written, bit i for place i; the others
// are 0), computed from the current laminate and laminate result without an
// item; LamSetComputedResponse sets them in the item as it does. The
// computation reads nothing of the item.
struct ComputedLamResponse {
    uint64_t written = 0;
    std::array<double, LAM_RESPONSE_VALUE_COUNT> values{};
};
ComputedLamResponse LamComputeResultantsWithStresses(const double resultants[6]);
void LamSetComputedResponse(Handle item, const ComputedLamResponse& computed);

// LamCalc2DThermal and then LamCalc2DMoisture at theta, with the same
// results; the moisture pass over the layers takes the layers, their ply
// and result items and the angles from the thermal pass that found them.
void LamCalc2DThermalAndMoisture(double theta);

// What a stiffness computation found of the laminate's layers, for the
// thermal and moisture step that its caller runs right after it, with
// nothing in between: per layer its item, its data as read (angle, t, zt,
// zb, without the reference-plane offset), its ply (found by name), the ply's
// result at the layer's angle, when the computation knew it the ply's first
// result at 0, and the number of the layer's ply and angle among the pairs of
// ply and angle (equal angles are one) in the order the layers meet them.
// Complete only when the computation computed the stiffness into the
// laminate result; every layer's data are then defined and its ply found.
struct StiffnessWalk {
    struct Layer {
        Handle layer;
        Handle ply;
        Handle plyResult;
        Handle plyZero; // null when not known
        int entry;
        double values[4];
    };
    Handle laminate = nullptr;
    Handle result = nullptr;
    uint64_t thetaBits = 0;
    std::vector<Layer> layers;
    bool complete = false;
    // Set by the caller when it knows it: the current laminate's first
    // result at the computation's angle, which the computation then takes
    // instead of looking it up; cleared by the computation.
    Handle knownResult = nullptr;
};

// LamCalc2DStiff, recording into walk what it found.
int LamCalc2DStiffWithWalk(double theta, StiffnessWalk& walk);

// The laminate's first result at theta (its first IT_LAMRES child whose key
// lies within DOUBLE_KEY_TOLERANCE of theta) as the last stiffness step
// found or made it by looking it up, while that step's answer stands: the
// same laminate and theta (bit for bit), the store's layout and the change
// count of laminate results as they were after the look-up (a result made,
// linked, unlinked, moved, sorted or freed, or its key written, counts), and
// no child of the laminate left to create. Null when no such answer stands.
Handle KeptLamResultAt(Handle laminate, double theta);

// SetTransformationAngle for a run of calls between which nothing reads the
// options item's transformation but through InPlane and InPlaneInverse
// (rotation.cpp): the calls write nothing, and Settle writes the options item
// once, as the calls would have left it.
class DeferredTransformation {
public:
    // Starts a run on the current options item; false without one (the calls
    // then go to SetTransformationAngle).
    bool Begin();
    // SetTransformationAngle(angle) as the run's next call, and what it
    // returns.
    int Set(double angle);
    // VRG_T3 and VRG_T3_inv as the calls so far would have left them.
    const double* InPlane() const { return inPlane_; }
    const double* InPlaneInverse() const { return inPlaneInverse_; }
    // Writes what the calls so far would have written; the run goes on
    // from there.
    void Settle();

private:
    Handle options_ = nullptr;
    double table_ = 0.0;
    const void* written_ = nullptr; // the terms the last writing call wrote
    bool tableChanged_ = false;
    const double* inPlane_ = nullptr;
    const double* inPlaneInverse_ = nullptr;
};

// LamCalc2DThermalAndMoisture right after LamCalc2DStiffWithWalk at the same
// angle: the layers, plies and ply results that the walk holds are not looked
// up again.
void LamCalc2DThermalAndMoistureAfter(double theta, const StiffnessWalk& walk);

// One laminate named for a private run, kept with its serial so that an item
// later allocated at its address is not taken for it; null names none.
class NamedLaminate {
public:
    void Name(Handle laminate)
    {
        laminate_ = laminate;
        serial_ = GetItemSerial(laminate);
    }
    bool Is(Handle laminate) const
    {
        return laminate != nullptr && laminate == laminate_ && IsLiveItem(laminate, serial_);
    }

private:
    Handle laminate_ = nullptr;
    uint64_t serial_ = 0;
};

// True when LamLoadCalc stores for the laminate only the items the
// first-ply-failure evaluation reads (LamLoadCalcFailureItemsOnly): the
// laminate is the one named there, still alive, and no sandwich.
bool LamStoresFailureItemsOnly(Handle laminate);

// True for the layer load types whose items a laminate that stores only the
// failure items gets (LLR_VAR_ACT, LLR_CONST_ACT).
inline bool IsFailureLoadType(int loadType)
{
    return loadType == LLR_VAR_ACT || loadType == LLR_CONST_ACT;
}

// The number of load types of load-response items.
constexpr int LOAD_TYPE_COUNT = LLR_RES_TEMP_RES + 1;

// The internal, mechanical and actual load-response items of the current
// load part, given the part's items by load type (those of the variable part
// too when the current load part is the constant one) with its thermal and
// moisture items written: the internal item of the type (LLR_VAR_INT or
// LLR_CONST_INT) as LamSumResponses of the thermal and moisture items with
// deformations, then LamApplyLoadDefinition on the items of the current load
// part, with the same values and current items; the laminate's matrices and
// thickness are read once for both.
void LamCompletePartResponse(const std::array<Handle, LOAD_TYPE_COUNT>& items, int internalType);

// True for the load types whose layer items the passes of a load response
// after the layer pass read or write: the transverse shear stresses of the
// mechanical and actual loads of each part and of their results, and the
// failure evaluation of the actual loads. The layer pass gives pending
// layers records of these.
constexpr bool IsLaterPassLoadType(int loadType)
{
    return loadType == LLR_VAR_MECH || loadType == LLR_VAR_ACT || loadType == LLR_CONST_MECH ||
           loadType == LLR_CONST_ACT || loadType == LLR_RES_MECH || loadType == LLR_RES_ACT;
}

// The temperature or moisture differences to the reference of each stack
// layer at its top, bottom and middle (LamCalcLayerHygroTerms); a layer
// beyond the list has none.
struct LayerDifferences {
    std::vector<std::array<double, 3>> layers;
};

// A stack layer as the thermal and moisture terms read it: its depth and
// thickness, its result at the response's angle (null without one) with the
// result's thermal (0) and moisture (1) terms At, Bt, Dt or Am, Bm, Dm
// (undefined ones as 0) and whether those are all finite and all zeros,
// whether its load-response items are left pending, and per
// load type the first load-response item of the loading among the result's
// children (the records with pending ones, else the stand-in of a deferred
// item of the terms, see DeferredLayerDifferences), which a call that
// creates one keeps here. The slots of the four thermal and moisture load
// types (HygroLayerItemTypes) are null when the layer is made; any other
// one holds something only once its bit in otherItems is set, and is null
// until the terms set it.
constexpr uint64_t HygroLayerItemTypes = (uint64_t{1} << LLR_VAR_TEMP) | (uint64_t{1} << LLR_VAR_MOIST) |
                                         (uint64_t{1} << LLR_CONST_TEMP) | (uint64_t{1} << LLR_CONST_MOIST);
struct HygroLayer {
    Handle layer = nullptr;
    Handle result = nullptr;
    double zt = DBL_MAX;
    double t = DBL_MAX;
    std::array<double, 9> terms[2];
    bool termsFinite[2] = {};
    bool termsZero[2] = {};
    bool pending = false;
    std::array<Handle, LOAD_TYPE_COUNT> items;
    uint64_t otherItems = 0;
    // Whether the layer has a thickness (t > 0) and depth to take a profile.
    bool hasThickness = false;
    // Whether the layer becomes current in each call: its item is created
    // under it, or it is the last.
    bool becomesCurrent = false;
    // Whether terms[k] holds its undefined terms as 0 and termsZero[k] is
    // known; until then terms[k] is as read (termsFinite[k] is known).
    bool termsDefined[2] = {};
    // Where the layer's differences were deferred last.
    DeferredDifferencesPlace deferred;
    // The differences that the first call of a response defers once its
    // walks are done.
    OwedLayerDifferences owed;
    // The result's thermal and moisture terms as they sat together at their
    // place when last read there (rawHeld), which terms, termsFinite and,
    // once termsDefined, termsZero were taken from: the same bytes give the
    // same of these, which are kept while the layer is unread again.
    bool rawHeld = false;
    std::array<double, 18> raw;

    // A layer as yet unread: its terms, read before use, and the item slots
    // of other load types are not zeroed first (as a vector's
    // value-initialization would).
    HygroLayer()
    {
        static_assert(LOAD_TYPE_COUNT <= 64);
        items[LLR_VAR_TEMP] = nullptr;
        items[LLR_VAR_MOIST] = nullptr;
        items[LLR_CONST_TEMP] = nullptr;
        items[LLR_CONST_MOIST] = nullptr;
    }
};

// What the thermal and moisture terms of one load response share, each
// read by the first call that needs it: whether the current laminate's plies
// all have their in-plane constants and their thermal (0) and moisture (1)
// expansion coefficients (-1 until checked), and the first VRL_n stack
// layers (layersRead once they are) of the laminate, with their results at
// theta and items of the loading; room for a call's layer profiles; and
// the response of zero resultants.
// The plies, the stack and the layers' results do not change while one load
// response is computed, and only the terms create layer load-response items
// until its layer pass.
struct HygroTermsShared {
    int inPlane = -1;
    int expansion[2] = {-1, -1};
    bool layersRead = false;
    Handle laminate = nullptr;
    Handle loading = nullptr;
    double theta = 0.0;
    std::vector<Handle> stack;
    std::vector<HygroLayer> layers;
    std::vector<std::array<double, 2>> profiles;
    // The response of zero resultants, computed with the laminate and the
    // laminate result (zeroResponseOf) by the first call that needs it.
    bool zeroResponseKnown = false;
    Handle zeroResponseOf[2] = {};
    ComputedLamResponse zeroResponse;
    // The stamp of the image of zeroResponse that the calls copy into their
    // items, once a call has looked for it (0 before): zeroResponse is set
    // before the first call or by a call, which then sets this to 0.
    uint64_t zeroImageStamp = 0;
    // The stamp of the image whose copy a call wrote into its item, by the
    // slot of its differences (see responseDifferences): the item holds what
    // it held before with the image's runs written over it. 0 for an item
    // written otherwise; the response sets a slot to 0 before its call.
    uint64_t zeroImageWritten[2][2] = {};
    // The stack layers and their plies as the ply checks walked them
    // (stackChecked when the walk gave the first VRL_n of checkedLaminate).
    bool stackChecked = false;
    Handle checkedLaminate = nullptr;
    std::vector<Handle> checkedStack;
    std::vector<Handle> plies;
    // The plies of checkedStack: plies, or the list of the checks kept from
    // an earlier response, which stays as it is through the response.
    const std::vector<Handle>* checkedPlies = nullptr;
    // The sum of the layers' thermal resistances (resistanceKnown once
    // summed) and, when that is not 0, the resistance of each layer.
    bool resistanceKnown = false;
    double resistance = 0.0;
    std::vector<double> resistances;
    // Room for the differences a call defers after its walk over the layers.
    std::vector<LayerDifferencesToDefer> toDefer;
    // The differences of a whole load response by load part and kind, when
    // its calls fill them: the first call (the variable part's temperature)
    // then walks the layers for the other three load types as well, when
    // their calls would find all they read defined, and each of those
    // calls only writes its load-response item. Null for calls on their own.
    LayerDifferences (*responseDifferences)[2] = nullptr;
    // What the first call found for each load part and kind: its surface
    // and reference values and its resultants (zero when all zeros).
    struct WalkedSlot {
        bool walked = false;
        double top = 0.0;
        double bottom = 0.0;
        double reference = 0.0;
        bool zero = true;
        double resultants[6] = {};
    };
    WalkedSlot walked[2][2];
    // Whether the first call took every layer's differences of all four load
    // types as the later calls would (else they walk the layers again).
    bool walkedAll = false;
};

// What the layer pass of a full load response reads: the response, its
// laminate items by load type and the layers' differences per load part
// (LOAD_PART_VARIABLE, LOAD_PART_CONSTANT) and kind (0 temperature, 1
// moisture); and what its thermal and moisture terms share.
struct ResponseParts {
    Handle response = nullptr;
    std::array<Handle, LOAD_TYPE_COUNT> items{};
    LayerDifferences differences[2][2];
    HygroTermsShared hygro;
};

// The layer pass of a full load response at theta, for the first VRL_n stack
// layers of the current laminate: per layer (with its result at theta found
// or created) the thermal, moisture and mechanical items of both parts, the
// free and stress-producing parts of the thermal and moisture loads (layers
// with a ply result at their angle), each with its point strains and
// stresses, and the 22 combined items; then the sandwich face stresses.
// Every value is computed on local arrays and each item written once; a
// laminate that stores only the failure items gets of these only the
// combined LLR_VAR_ACT and LLR_CONST_ACT items. 1 when done; 0 without a
// loading of the response or without layers.
int LamCalcLayerResponses(double theta, const ResponseParts& parts);

// The laminate items of a full load response under parts.response (current
// on entry), with the laminate result at theta: per load part (the variable
// one, then the constant one, each selected) its thermal and moisture items
// (LamCalcLayerHygroTerms, with the part's differences) and its internal,
// mechanical and actual items (LamCompletePartResponse); then the five sums
// LLR_RES_ACT, LLR_RES_MECH, LLR_RES_INT, LLR_RES_MOIST and LLR_RES_TEMP,
// each LamSumResponses of the constant and the variable item. The items are
// kept in parts.items. Each item is written once and the sums take the
// parts' values as written instead of reading them back; items, values,
// order and current items are those of the steps one by one. The last three
// sums may be left pending (PendLoadResponseItems), their places in
// parts.items null then.
void LamComputeResponseParts(Handle laminateResult, double theta, ResponseParts& parts);

// What a response whose only change since the last one is the load of its
// parts does with the responses kept from response to response (see
// LamComputeResponseParts): whether each part takes its kept mechanical and
// actual responses, only notes its new components or defines and keeps them
// again (with the compliance by its generation, and whether it is finite),
// and whether the sums are written from the kept ones.
struct LoadOnlyKeptStep {
    enum Part { Taken, Noted, Defined };
    Part parts[2] = {};
    uint64_t definedCompliance[2] = {};
    bool definedFinite[2] = {};
    int type = 0; // of the loading
    bool sumsTaken = false;
};

// For a response of a loading of the type, its parts' new components given
// (the variable part's, then the constant part's), made where the last
// response was made with only the load changed since: 1 when that response
// leaves its last three sums pending (PendLoadResponseItems), 0 when it
// makes all of its items, -1 when what it does cannot be told from what is
// kept; the step it takes. Changes nothing.
int LamLoadOnlyKeptStep(int loadingType, const double (&components)[2][6], LoadOnlyKeptStep& step);

// Leaves what is kept from response to response as the response of the
// step (LamLoadOnlyKeptStep, with the same components) leaves it, given the
// images of its parts' mechanical and actual responses (the variable
// part's, then the constant part's).
void LamTakeLoadOnlyKeptStep(const double (&components)[2][6], const LoadOnlyKeptStep& step,
                             const double (*mechanical[2])[LAM_RESPONSE_VALUE_COUNT],
                             const double (*actual[2])[LAM_RESPONSE_VALUE_COUNT]);

// The load types of the items of a full load response, in the order a run
// makes them (LamComputeResponseParts): the thermal, moisture, internal,
// mechanical and actual items of the variable part, the same of the constant
// part, then the sums.
constexpr int LAM_RESPONSE_ITEM_COUNT = 15;
constexpr int LamResponseItemTypes[LAM_RESPONSE_ITEM_COUNT] = {
    LLR_VAR_TEMP,   LLR_VAR_MOIST,   LLR_VAR_INT,   LLR_VAR_MECH,   LLR_VAR_ACT,
    LLR_CONST_TEMP, LLR_CONST_MOIST, LLR_CONST_INT, LLR_CONST_MECH, LLR_CONST_ACT,
    LLR_RES_ACT,    LLR_RES_MECH,    LLR_RES_INT,   LLR_RES_MOIST,  LLR_RES_TEMP};

// Load-response items may be left pending at the end of the response's
// children (MarkChildrenPending), in the block that its pending failure
// results join (lamresults.cpp): the sums of the internal, moisture and
// thermal responses (LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP), which its run
// writes but no step of the run reads, copied into the block
// (PendLoadResponseItems), or every item of a response made without created
// ones, named in shared images (PendLoadResponse). Each is kept as its load
// type and image, the values as the block of an item of blocked lists in the
// order of ascending variable numbers holds them, and created from it by
// LamCreateResponseItemsOfImages when the response's children are read.
constexpr int MAX_PENDING_RESPONSE_ITEMS = 3;

// Leaves the items pending (count of them, of those load types only, in
// that order, images[i] the image of loadTypes[i], copied), for a response
// without pending children in the current case; the current item of their
// type is the caller's to clear, as making the response current does. False
// (nothing done) otherwise, or for a count out of 1 to
// MAX_PENDING_RESPONSE_ITEMS.
bool PendLoadResponseItems(Handle response, const int* loadTypes, const double* const* images, int count);

// The shear maxima of a laminate load-response item (the signed largest
// tau_xz and tau_yz, the largest resultant and their depths), which the
// transverse shear pass writes, +0 for a loading without shear forces, into
// the items of the load types of IsLaterPassLoadType.
constexpr int LamShearMaximaVars[6] = {VRL_sig_zx_max,   VRL_sig_yz_max,   VRL_sig_prns_max,
                                       VRL_sig_z_zx_max, VRL_sig_z_yz_max, VRL_sig_z_prns_max};

// The bits (1 << load type) of the load types that IsLaterPassLoadType
// gives, each of them the load type of an item of a full response.
constexpr uint64_t LaterPassLoadTypeBits = [] {
    uint64_t bits = 0;
    for (int loadType : LamResponseItemTypes)
        bits |= IsLaterPassLoadType(loadType) ? uint64_t{1} << loadType : 0;
    return bits;
}();
static_assert([] {
    int count = 0;
    for (int loadType = 0; loadType < LOAD_TYPE_COUNT; ++loadType)
        count += IsLaterPassLoadType(loadType) ? 1 : 0;
    return count == std::popcount(LaterPassLoadTypeBits);
}());

// The images of a full response's items, images[i] that of
// LamResponseItemTypes[i], which the blocks of responses name instead of
// copying them (PendLoadResponse): holders counts the blocks that name them,
// each until its items are created or given up. Their owner must neither
// change nor free them while holders is not 0.
struct SharedResponseImages {
    double images[LAM_RESPONSE_ITEM_COUNT][LAM_RESPONSE_VALUE_COUNT];
    int holders = 0;
};

// PendLoadResponseItems of every item of a full response from the shared
// images, which the response's block names (holders counts it), the items of
// the load types of maximaZeroTypes (bits 1 << load type) with +0 at their
// shear maxima (LamShearMaximaVars; LaterPassLoadTypeBits for a loading
// without shear forces, as the shear pass leaves them), the others' maxima
// as a new item holds them: for a response made without created children
// by a run that computes its items elsewhere; its first-ply result may pend
// after them (PendFirstPlyResult). The items stand for items made: given up
// uncreated (the response deleted), they move the count of IT_LAMLRSXX as
// deleting made ones does. False as PendLoadResponseItems, the images not
// named then.
bool PendLoadResponse(Handle response, SharedResponseImages& images, uint64_t maximaZeroTypes);

// PendLoadResponse from images kept by the caller, images[i] that of
// LamResponseItemTypes[i]: the block names them and counts itself in
// holders until its items are created or given up; the caller must neither
// change nor free the images, nor holders, while holders is not 0. False
// (nothing named) as PendLoadResponse, or for null images.
bool PendLoadResponseOfImages(Handle response, const double (*images)[LAM_RESPONSE_VALUE_COUNT], int& holders,
                              uint64_t maximaZeroTypes);

// Has every block that names the images with holders
// (PendLoadResponseOfImages) take its own copy of them and leave holders:
// holders is 0 after it, and the caller may write the images. Nothing for
// null images or holders 0.
void LamUnshareResponseImages(const double (*images)[LAM_RESPONSE_VALUE_COUNT], int& holders);

// Whether the response's only pending children are load-response items left
// by PendLoadResponseItems (none of its failure results pending), and none
// of those of a load type that a later pass of a run reads
// (IsLaterPassLoadType): a walk of the created children then finds every
// failure result and every item of those load types that a walk of all of
// them finds first.
bool OnlyLoadResponseItemsPending(Handle response);

// The first child of the response (null for null) for a walk that looks for
// load-response items of the load types of IsLaterPassLoadType or for
// failure results: the first created child while OnlyLoadResponseItemsPending
// holds (no pending child is looked for), else FirstChild.
Handle LoadResponseItemsFrom(Handle response);

// Whether LamComputeResponseParts may leave the sums pending (on by
// default); off, every load-response item of a run is created at once.
void SetLoadResponseItemsPendingOn(bool on);

// Creates the count load-response items of the load types under the response
// (loadTypes[i] with the values of images[i], PendLoadResponseItems), in that
// order, as the run would have made them: appended by one store call where
// their load type has its place, the last one current; those of the load
// types of maximaZeroTypes with +0 at their shear maxima (PendLoadResponse).
// Nothing for a count of 0 or less; at most LAM_RESPONSE_ITEM_COUNT are
// made.
void LamCreateResponseItemsOfImages(Handle response, const int* loadTypes,
                                    const double (*images)[LAM_RESPONSE_VALUE_COUNT], int count,
                                    uint64_t maximaZeroTypes);

// Forgets what the response operations keep of the laminate's 6 x 6
// stiffness and compliance from response to response (their assembly and
// last products, for matrices of the same bits, and the response of zero
// resultants, for a compliance and thickness of the same bits) and the load
// parts' responses that LamComputeResponseParts keeps (for inputs of the
// same bits): the next response computes them from the matrices alone.
void LamForgetKeptLaminateMatrices();

// Forgets what the thermal and moisture terms keep from response to response
// (the ply checks with the stack they walked, and the last walk of zero
// differences): the next response walks the plies and layers afresh.
void LamForgetKeptHygroWalks();

// Makes the shared terms as new for the next response, but for the room of
// their lists: every list is emptied keeping its room, but the layers, which
// are kept as they are (the first call that reads them makes them unread).
void RenewHygroTermsShared(HygroTermsShared& shared);

// The loading's first load parts with VRD_Part LOAD_PART_VARIABLE (parts[0])
// and LOAD_PART_CONSTANT (parts[1]), those that LamSelectLoadPart selects,
// found by one walk over its children; null where there is none.
void LamFindLoadParts(Handle loading, Handle parts[2]);

// Tell LamFindLoadResponse that the laminate has no load response at all
// (with nothing changed among its children since), or of a load response
// just made under the laminate with the loading and theta as its keys, whose
// making the change count of the laminates changesBefore preceded.
void LamNoteNoLoadResponses(Handle laminate);
void LamNoteNewLoadResponse(Handle laminate, Handle response, Handle loading, double theta, uint64_t changesBefore);

// Tell LamFindLoadResponse that its kept answer for the laminate, given when
// the change count of the laminates was changesBefore, still stands: only
// the count has moved since (a run noting its result types changed), no
// child of the laminate. Nothing when the answer kept is not of that count.
void LamNoteLoadResponsesStand(Handle laminate, uint64_t changesBefore);

// The laminate's first load response (IT_LAMLRSP child), or null when it has
// none: from LamFindLoadResponse's kept answer while that stands, else by a
// walk over the children.
Handle LamFirstLoadResponse(Handle laminate);

// The current laminate's result at theta (IT_LAMRES keyed by VRL_theta),
// created with VRL_EgnCalcStat 0 when missing; current on return. Null when it
// cannot be made. Computes nothing.
Handle FindOrCreateLamResult(double theta);

// MatVec3Sorted of a finite v for an m whose row i has no element other
// than 0 (of either sign) but m[places[2 i]] and m[places[2 i + 1]], two
// places of the row. The same bits as MatVec3Sorted; out may be v.
void MatVec3SortedTwoPerRow(const double* m, const int places[6], const double v[3], double out[3]);

// The same for a 6 x 6 m (places[2 i], places[2 i + 1] in row i), as
// MatVec6Sorted gives it.
void MatVec6SortedTwoPerRow(const double* m, const int places[12], const double v[6], double out[6]);

// MatVec3SortedTwoPerRow for out other than v, inline: each row's two
// products summed from +0 where every row's sum surely passes the
// cancellation cut of the sorted sums (1e-13) against the smaller of its
// products, as MatVec3SortedTwoPerRow takes them then; else that function.
[[gnu::always_inline]] inline void MatVec3SortedTwoPerRowInline(const double* m, const int places[6],
                                                                const double v[3], double out[3])
{
    constexpr double SurelyKeptScale = 0.5 / 1e-13;
    double sums[3];
    bool kept = true;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const int p = places[2 * i], q = places[2 * i + 1];
        const double a = m[p] * v[p - 3 * i], b = m[q] * v[q - 3 * i];
        sums[i] = (0.0 + a) + b;
        const double fa = std::fabs(a), fb = std::fabs(b);
        kept = kept & (std::fabs(sums[i]) * SurelyKeptScale >= (fb < fa ? fb : fa));
    }
    if (kept) [[likely]] {
        out[0] = sums[0];
        out[1] = sums[1];
        out[2] = sums[2];
        return;
    }
    MatVec3SortedTwoPerRow(m, places, v, out);
}

// MatVec3Sorted of a non-null m for out other than v, inline. A row's sorted
// sum adds its two products of the smaller keys from +0, then the one of the
// largest key (the order of the other two does not change their sum from +0
// when they are finite); it is taken as it is when the row's sum is finite
// and each partial sum surely passes the cancellation cut (1e-13) against
// the one before, the first against the smaller of the two magnitudes, as
// the sorted sum takes it then. Else MatVec3Sorted takes the product.
// One row of MatVec3SortedInline: the row's sum in sum, and whether it is
// taken as it is.
[[gnu::always_inline]] inline bool SortedRowSumKept(const double* row, const double v[3], double& sum)
{
    constexpr double SurelyKeptScale = 0.5 / 1e-13;
    // The sorted sums' key of a term: ascending magnitude, a negative term
    // before a positive one of the same magnitude.
    auto key = [](double x) { return std::rotl(std::bit_cast<uint64_t>(x), 1) ^ 1; };
    double a = row[0] * v[0], b = row[1] * v[1], c = row[2] * v[2];
    uint64_t ka = key(a), kb = key(b), kc = key(c);
    if (ka > kc) {
        std::swap(a, c);
        std::swap(ka, kc);
    }
    if (kb > kc) {
        std::swap(b, c);
        std::swap(kb, kc);
    }
    const double first = (0.0 + a) + b;
    sum = first + c;
    const double fa = std::fabs(a), fb = std::fabs(b);
    return static_cast<bool>(static_cast<int>(std::isfinite(sum)) &
                             static_cast<int>(std::fabs(first) * SurelyKeptScale >= (fb < fa ? fb : fa)) &
                             static_cast<int>(std::fabs(sum) * SurelyKeptScale >= std::fabs(first)));
}

[[gnu::always_inline]] inline void MatVec3SortedInline(const double* m, const double v[3], double out[3])
{
    double sums[3];
    bool kept = true;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        kept = kept & SortedRowSumKept(m + 3 * i, v, sums[i]);
    if (kept) [[likely]] {
        out[0] = sums[0];
        out[1] = sums[1];
        out[2] = sums[2];
        return;
    }
    MatVec3Sorted(m, v, out);
}

// The current layer's result at theta (IT_LAYRES keyed by VRY_theta), created
// with its key when missing; current on return. Null when it cannot be made.
Handle FindOrCreateLayerResult(double theta);

// The layer's result at theta as FindOrCreateLayerResult finds it with the
// layer current (its key within DOUBLE_KEY_TOLERANCE), without making
// anything current; null when it has none.
Handle LayerResultNear(Handle layer, double theta);

// The angle (degrees) in [-180, 180]: unchanged inside the range, else
// reduced by whole turns, so that it names the same direction and the ply
// evaluators take it as it is.
double WithinHalfTurn(double angle);

// Makes the remembered item current again or, when none was remembered,
// clears the current item of the type and those below it (nothing without a
// current case).
void RestoreCurrentItem(Handle remembered, int type);

// What a virtual laminate takes over from one stack layer.
struct LayerCopy {
    std::string plyName; // "(NULL)" for a layer without ply
    Handle ply;
    double theta;
    double t;
};

// Appends the copies of the laminate's stack layers first .. last (clipped to
// its VRL_n and its stack) to the list.
void CollectLayers(Handle laminate, int first, int last, std::vector<LayerCopy>& copies);

// A new laminate of the current case with the name and one layer record per
// copy (the record keeps the copy's own ply, so that plies sharing a name are
// not confused), its lay-up finished and its stack rebuilt; current on
// return. The caller deletes it (TemporaryItem). Null when it cannot be made
// or linked.
Handle CreateVirtualLaminate(const char* name, const std::vector<LayerCopy>& copies);

// ---- through-thickness shear passes on local arrays (shearpass.cpp) ----

// The laminate result at phi that PrepareShearPass found for the context's
// pass, made current there (LamGetResultAtAngle); null when it found none.
Handle ShearPassResult(const ShearPassContext& context);

// PrepareShearPass with the same answer and what it stores and leaves
// current, but the context's b, d and T left null (b and d only checked),
// for a pass that may not read them; CopyShearPassMatrices, after a
// preparation that answered 1 and before anything changes the result, makes
// them as PrepareShearPass does.
int PrepareShearPassWithoutMatrices(ShearPassContext& context);
void CopyShearPassMatrices(ShearPassContext& context);

// BuildLayerShearRecords for a pass that reads of the records only their
// layers, plies, angles, kinds and layer items (a stresses pass without
// shear forces): the same plies evaluated in the same order, so that it
// stores and leaves current what BuildLayerShearRecords does, with the
// records' depths and point counts and the context's point count left as
// they were.
void BuildLayerShearRecordsWithoutDepths(LayerShearRecord* records, ShearPassContext& context, int layerCount);

// A layer's Qbar and its integrals A and B as AccumulateLayerStiffnessIntegrals
// makes them, on local arrays laid out for ShearStressShapesAt: column k of
// each at the rows (1, 2, 2, 0) of the four elements of R that a shape
// matrix takes.
struct LayerStiffnessIntegrals {
    double Qbar[3][4];
    double A[3][4];
    double B[3][4];
};

// The integrals of 3 x 3 matrices (row by row) of a layer.
LayerStiffnessIntegrals LayerIntegralsOf(const DenseMatrix* Qbar, const DenseMatrix* A, const DenseMatrix* B);

// The running integrals of AccumulateLayerStiffnessIntegrals down to the
// bottom of the layer before (zeros above the first), in row order.
struct LayerIntegralSums {
    double A[9] = {};
    double B[9] = {};
};

// The record's layer onto the sums, as AccumulateLayerStiffnessIntegrals
// adds it: its Qbar and integrals into layer.
void AccumulateLayerIntegrals(const ShearPassContext& context, const LayerShearRecord& record,
                              LayerIntegralSums& sums, LayerStiffnessIntegrals& layer);

// The columns 0 and 1 of the pass's b and d, which every shape matrix reads,
// laid out for ShearStressShapesAt.
struct ShearShapeColumns {
    double b[3][4];
    double d[3][4];
};
ShearShapeColumns ShearShapeColumnsOf(const DenseMatrix* b, const DenseMatrix* d);

// CalcShearStressShape on local arrays at count depths of the layer: the
// shape matrices, element for element as that computes them.
void ShearStressShapesAt(const ShearShapeColumns& columns, double zOffset, const LayerStiffnessIntegrals& layer,
                         const double* depths, int count, double zBottom, double (*shapes)[2][2]);

// AccumulateLayerIntegrals of the record onto the sums and ShearStressShapesAt
// of the layer's integrals (the pass's z offset) at count depths in one step,
// on the same values in the same order.
void AccumulateLayerShapesAt(const ShearShapeColumns& columns, double zOffset, const LayerShearRecord& record,
                             LayerIntegralSums& sums, const double* depths, int count, double (*shapes)[2][2]);

// The running integrals of AccumulateLayerShapes down to the bottom of the
// layer before (zeros above the first), column k at the rows of the four
// elements of a shape matrix (1, 2, 2, 0), and the columns of the pass's b
// and d (ShearShapeColumnsOf).
struct LayerShapeRun {
    double A[3][4] = {};
    double B[3][4] = {};
    ShearShapeColumns columns;
};

// AccumulateLayerShapesAt on the run's integrals: the same values in the
// same order.
void AccumulateLayerShapes(LayerShapeRun& run, double zOffset, const LayerShearRecord& record, const double* depths,
                           int count, double (*shapes)[2][2]);

// Switches on (the default) or off the inverses of the plies' transverse
// shear stiffness that the moduli passes keep from pass to pass, for
// comparing a pass with a computation from scratch.
void SetShearInversesKept(bool on);

// InvertMatrix6(a, x), and InvertMatrix3 of a's upper left 3 x 3 block into
// upper with its result in upperVerdict (upper may not overlap a or x).
int InvertMatrix6AndUpper3(const double a[36], double x[36], double upper[9], int& upperVerdict);

// A load part's response images for LamDefinePartImages (each the 27
// values in the order of their variables' numbers, as
// LamCreateResponseItemOfImage takes them): its six components (f1, f2, f3,
// m1, m2, m3 as read, undefined ones as 0) and internal response given, its
// mechanical and actual responses set.
struct PartImages {
    const double* components;
    const double* internal;
    double* mechanical;
    double* actual;
};

// The mechanical and actual responses of count load parts of form A under
// the definition of the loading type, each from its components, its
// internal response and the values its new mechanical item holds
// (mechanicalHeld), with the current laminate's thickness and its current
// result's matrices: what a load response stores in the parts' items, bit
// for bit. False (nothing written) for a type whose definition reads more
// than these. With the step of a response whose only change is the load
// (LamLoadOnlyKeptStep of the parts' components, nothing kept changed
// since; parts[0] the variable part, parts[1] the constant one), a part that
// takes its kept responses (LoadOnlyKeptStep::Taken) gets the images kept of
// them where they were kept for its internal response and mechanicalHeld,
// as that response writes them; the others are defined as without it.
bool LamDefinePartImages(int loadingType, const double* mechanicalHeld, const PartImages* parts, int count,
                         const LoadOnlyKeptStep* step = nullptr);

// The sum 0 + constant + variable of two response images, as a load
// response sums its parts into the items of both parts (LLR_RES_*).
void LamSumPartImages(const double* constantImage, const double* variableImage, double* sumImage);

// The inputs of the last layer pass of the loading whose items the layer
// result's pending block holds, their mid-planes with them; null without
// such a block or pass.
const LayerResponseInputs* PendingLayerPassInputs(Handle layerResult, Handle loading);

// The optics (rotations at the angle, the ply's stiffness) of a list of
// layers' inputs, made once for computing their values again with other
// mid-planes; shared, never changed.
struct LayerOpticsList;
std::shared_ptr<const LayerOpticsList> MakeLayerOpticsList(const std::vector<LayerResponseInputs>& layers);

// Writes the actual loads of each layer i of the list (its inputs layers[i]
// but for their mid-planes, which are midPlanes; layers are those the list
// was made of, whose depths and plies it keeps) into its two items or
// images, of type IT_LAYRESXX: LLR_VAR_ACT into images[2 i], LLR_CONST_ACT
// into images[2 i + 1], every value as WriteLayerResponseValues writes them,
// bit for bit, with the layer pass's writing of the actual loads alone where
// it serves. Without laminateStresses the laminate-axis stresses are left
// out as the pass leaves them out of the records of a pending layer that
// found no items (PendingLayerKind::RecordOfLaterLaminateStresses): every
// other value is the same, and the record's point values are computed again
// from its block's inputs when it is created or completed. Reads nothing
// from the store. With zeroParts, zeroParts[i] tells which of layer i's
// images were written as zeros (every value +0, as WriteZeros writes them)
// where the pass knows it without looking: bit 0 images[2 i], bit 1
// images[2 i + 1]; a clear bit says nothing of the values.
void WriteActualLoadsOfLayers(const LayerOpticsList& list, const std::vector<LayerResponseInputs>& layers,
                              const ResponseMidPlanes& midPlanes, const Handle* images,
                              bool laminateStresses = true, uint8_t* zeroParts = nullptr);

// ---- load-only layer blocks ----
//
// A run whose only change since the last complete run is the load leaves
// each layer result's load-response items and failure result pending with
// one call a layer (PendLoadOnlyLayerResponses), from what that run kept and
// what this run computed on arrays. The items are created on first read as a
// layer pass's pending block creates them: the same items in the same order,
// of the same values, none made current.
//
// What a load-only pend takes, in two parts:
//
//   LoadOnlyLayerPattern (kept from a complete run, shared by every pend of
//   the same layer while the lay-up, plies and temperatures stay):
//     entries  the block's entries in order: load type and place of their
//              inputs (record always null: every item is deferred, or a
//              record left unmade, see below)
//     inputs   per place: the LayerResponseInputs without mid-planes
//              (midPlanes null), whether they are differences of the
//              thermal and moisture terms, the place of the pass's inputs
//              those take their point values from (pass, else -1), and
//              whether they take the run's mid-planes (takesMidPlanes)
//     unmade   the entries whose records are left unmade: how many, the
//              place of the first, the places after it a byte each,
//              which of them are records of the actual loads (bit 0
//              LLR_VAR_ACT, bit 1 LLR_CONST_ACT, made from the source's
//              images) and whether the shear pass cleared the mechanical
//              ones (+0 at UnmadeRecordShearPlace)
//     notes    the differences' load types (a bit a load type), the count
//              of differences inputs and the place of the last, and
//              whether the pass noted its records (LayerActingRecords) with
//              the load types of the shear pass among them (passTypes)
//
//   LoadOnlyLayerSource (one a layer and run, held by the pend's block until
//   its items are created or dropped; the caller keeps its own reference to
//   reuse it):
//     pattern       the above
//     midPlanes     the run's mid-plane strains, shared by every layer
//                   (unused by a pend given them, which may leave it null)
//     actualImages  the images of the records of LLR_VAR_ACT and
//                   LLR_CONST_ACT (IsActualLoadImage): layer load-response
//                   items of the layout, holding every value the layer pass
//                   writes into those records (NewLoadOnlyActualImage)
//     failure       the layer failure result image (NewLoadOnlyFailureImage):
//                   an IT_LAYRESRF of the layout, linked nowhere, holding the
//                   values, texts and keys of the run's failure result; the
//                   pend writes its loading into the image's loading key.
//                   Null for a layer whose failure result the run creates
//                   itself (appended after the pend, as the last layer's).
//     layout        StoreLayoutGeneration() of the images
// The images belong to the source and are freed with it (a caller frees its
// sources while the store lives; those of blocks left at exit are set aside).
// While pending, the failure image stands for the block's failure result
// (PendingLayerRecords gives it): a run that finds it writes into it as into
// a pending result. When the block's items are created, the writer of
// pending failure results (SetPendingFailureWriter) is called with the
// image, which takes the texts noted for it, and the failure result made
// is a new item holding a copy of the image, texts and tables of its own:
// nothing written into the one reaches the other. A source is pended into
// one block at a time.
struct LoadOnlyLayerInputs {
    LayerResponseInputs inputs;
    bool differences = false;
    int pass = -1;
    bool takesMidPlanes = false;
};

struct LoadOnlyLayerPattern {
    std::vector<PendingLayerEntry> entries;
    std::vector<LoadOnlyLayerInputs> inputs;
    int unmadeCount = 0;
    size_t unmadeFirst = 0;
    uint64_t unmadeOffsets = 0;
    unsigned unmadeActual = 0;
    bool unmadeMechanicalCleared = false;
    uint64_t differencesTypes = 0;
    int differencesInputsCount = 0;
    int lastDifferencesInputs = -1;
    bool passNoted = false;
    uint64_t passTypes = 0;
};

struct LoadOnlyLayerSource {
    std::shared_ptr<const LoadOnlyLayerPattern> pattern;
    std::shared_ptr<const ResponseMidPlanes> midPlanes;
    Handle actualImages[2] = {nullptr, nullptr};
    Handle failure = nullptr;
    uint64_t layout = 0;
    // The pending block of its last pend, which the next pend of the source
    // takes up again while it is still the layer result's, released in
    // place; only PendLoadOnlyLayerResponses reads it (blocks stay where
    // they are until exit).
    void* block = nullptr;
    // Held by that block, released in place as parked by
    // DropLoadOnlyLayerPends (which lets the block keep its source): only
    // the block and PendLoadOnlyLayerResponses write it.
    bool parked = false;

    LoadOnlyLayerSource() = default;
    LoadOnlyLayerSource(const LoadOnlyLayerSource&) = delete;
    LoadOnlyLayerSource& operator=(const LoadOnlyLayerSource&) = delete;
    // Frees the images (FreeLoadOnlyImage).
    ~LoadOnlyLayerSource();
};

// A new image of a record of an actual load: a copy of the layer
// load-response item or record from (its values, its header marking it an
// image), else of the template of the store's layout. Null when the type has
// no layout or the allocation fails.
Handle NewLoadOnlyActualImage(Handle from = nullptr);

// A new layer failure result image: a copy of the layer failure result from
// (its values, with texts and tables of its own), else of the template of
// the store's layout, linked nowhere. Null when the type has no layout, its
// results own storage other than texts and tables, or the allocation fails.
Handle NewLoadOnlyFailureImage(Handle from = nullptr);

// A new layer failure result, linked nowhere, holding a failure image's
// values with texts and tables of its own, as a pending block creates its
// failure result of the image; null when none can be made.
Handle NewFailureResultOfImage(Handle image);

// Frees an image of NewLoadOnlyActualImage or NewLoadOnlyFailureImage made
// for the layout (StoreLayoutGeneration then), with the texts and tables a
// failure image holds (a note of the writer of pending failure results for
// it forgotten); a failure image of an earlier layout is set aside until
// exit instead. Null does nothing.
void FreeLoadOnlyImage(Handle image, uint64_t layout);

// The source of a load-only pend that stands for the layer result's pending
// block of the loading as it is now, its failure image null: the block's
// pattern, mid-planes and copies of its actual-load images. Null (nothing
// changed) when the layer result has no such block or its block holds
// anything a load-only pend cannot give: a record, items of another loading,
// inputs of other mid-planes, records of actual loads without images.
std::shared_ptr<LoadOnlyLayerSource> LoadOnlyLayerSourceOf(Handle layerResult, Handle loading);

// Leaves the layer result's load-response items of the loading and its
// failure result pending as the source gives them, in one block after its
// created children, as the layer pass and the failure set-up of a complete
// run leave them (the block holds a reference to the source until its items
// are created or dropped). The layer result must have no pending children: a
// block of it released in place is taken up, with its entries and inputs as
// they are when they are those of the source's pattern. False (nothing
// changed) for a null layer result or source, pending children, images of
// another layout or a missing image of a record of an actual load. The
// images are those of NewLoadOnlyActualImage and NewLoadOnlyFailureImage.
//
// DropPendingLayerResponses of such a block, all of one loading, clears the
// mark and releases the block in place, its entries and inputs kept for the
// next load-only pend of the same pattern; the failure image is let go with
// the block's reference to the source, nothing given up.
bool PendLoadOnlyLayerResponses(Handle layerResult, Handle loading, const std::shared_ptr<LoadOnlyLayerSource>& source);
// The same for count layer results in turn, the k-th with sources[k], with
// the run's mid-plane strains given in place of the sources' (a run that
// pends every layer of one set hands them over once): how many were pended
// (each refused one left as it was).
int PendLoadOnlyLayerResponsesOfLayers(const Handle* layerResults, const std::shared_ptr<LoadOnlyLayerSource>* sources,
                                       size_t count, Handle loading,
                                       const std::shared_ptr<const ResponseMidPlanes>& midPlanes);

// Drops the layer results' pending responses of the loading that the last
// PendLoadOnlyLayerResponsesOfLayers left under the layers of the laminate,
// as DropPendingLayerResponses drops each of them whole (a block of that
// loading alone, still as that call left it), in one pass: the last blocks
// forgotten and the released blocks swept once for all. Any other pending
// block stays for DropPendingLayerResponses.
void DropLoadOnlyLayerPends(Handle laminate, Handle loading);
// Whether the source is held by the caller's reference and, beside it, only
// by the block of its last pend, which DropLoadOnlyLayerPends released
// there still holding the pend's entries and notes (the block reads nothing
// of the source until the source's next pend into it, which gives it the
// source's images and failure image as they are then).
inline bool LoadOnlySourceOnlyParked(const std::shared_ptr<LoadOnlyLayerSource>& source)
{
    return source->parked && source.use_count() == 2;
}
