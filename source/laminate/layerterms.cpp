// The thermal and moisture loads of a load part: the temperature or moisture
// profile through the laminate, the resultants it produces and the surface
// values of every layer.
//
// The difference to the reference value runs piecewise linearly from the top
// surface (z = -h/2) to the bottom surface; in a layer between zt and zb it is
// Delta(z) = Delta0 + Delta1 z, and with the layer's terms per unit difference
// (A, B, D of the thermal step) the layer adds A Delta0 + B Delta1 to the force
// and B Delta0 + D Delta1 to the moment resultants.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/plyangle_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The variables of one load kind.
struct HygroLoad {
    int top;       // surface values of the load part
    int bottom;
    int reference; // of the laminate
    PlyPredicate expansionCheck;
    int terms[9];  // A, B, D of the layer result
    int values[3]; // mean, top, bottom of the layer load-response item
    double scale;  // applied to the moisture resultants
};

constexpr HygroLoad ThermalLoad = {
    VRD_tt, VRD_tb, VRL_Tr, CheckPlyThermalExpansion,
    {VRY_At0, VRY_At1, VRY_At2, VRY_Bt0, VRY_Bt1, VRY_Bt2, VRY_Dt0, VRY_Dt1, VRY_Dt2},
    {VRY_ta, VRY_tt, VRY_tb}, 1.0,
};

constexpr HygroLoad MoistureLoad = {
    VRD_mt, VRD_mb, VRL_mr, CheckPlyMoistureExpansion,
    {VRY_Am0, VRY_Am1, VRY_Am2, VRY_Bm0, VRY_Bm1, VRY_Bm2, VRY_Dm0, VRY_Dm1, VRY_Dm2},
    {VRY_ma, VRY_mt, VRY_mb}, 100.0,
};

// The variable lists of both load kinds and the keys of layer items.
struct HygroLists {
    DoubleVarList<9> thermalTerms{ThermalLoad.terms};
    DoubleVarList<9> moistureTerms{MoistureLoad.terms};
    DoubleVarList<3> thermalValues{ThermalLoad.values};
    DoubleVarList<3> moistureValues{MoistureLoad.values};
    LayerResponseKeys keys;
    VarAtPlace<double> theta{VRY_theta};
};

// A difference smaller than this fraction of the top-to-bottom difference is
// exactly 0.
constexpr double CANCELLATION = 1e-13;

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

double ValueOr(double value, double fallback)
{
    return IsDefined(value) ? value : fallback;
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

double SumOfResistances(const std::vector<Handle>& layers)
{
    double sum = 0.0;
    for (Handle layer : layers) {
        double resistance = LayerThermalResistance(layer);
        if (resistance == 0.0)
            return 0.0;
        sum += resistance;
    }
    return sum;
}

// The layer's load-response item for the loading and load type under the
// layer result, which is current, made with its keys when missing (with
// pending, records among the children and a new one left pending); an item
// is current on return.
Handle FindOrCreateLayerItem(const LayerResponseKeys& keys, Handle layerResult, Handle loading, int loadType,
                             bool pending)
{
    Handle item = keys.FirstAmongChildren(layerResult, loading, loadType, pending);
    if (item == nullptr)
        return NewLayerResponseItem(layerResult, loading, loadType, pending);
    if (!IsLayerRecord(item))
        SetCurrentItem(item);
    return item;
}

// Per load type the first load-response item of the loading among the
// layer result's children into items, in one walk; with records the pending
// records count among them, else pending children are created first.
void CollectLayerItems(const LayerResponseKeys& keys, Handle layerResult, Handle loading, bool records,
                       std::array<Handle, LOAD_TYPE_COUNT>& items)
{
    ForEachChildOrRecordIf(records, layerResult, [&](Handle child) {
        if (child->type != IT_LAYRESXX || keys.loading.Of(child) != loading)
            return false;
        const int loadType = keys.loadType.Of(child);
        if (loadType >= 0 && loadType < LOAD_TYPE_COUNT && items[loadType] == nullptr)
            items[loadType] = child;
        return false;
    });
}

// The layer's load-response item of the loading and load type: the one
// collected, current unless a record, or else a new one (a record when the
// layer's items pend), which the layer keeps.
Handle LayerItem(HygroLayer& layer, Handle loading, int loadType)
{
    Handle& item = layer.items[loadType];
    if (item == nullptr)
        item = NewLayerResponseItem(layer.result, loading, loadType, layer.pending);
    else if (!IsLayerRecord(item))
        SetCurrentItem(item);
    return item;
}

// True when the layer's item of the load type is missing or deferred (the
// load type's stand-in).
bool DefersItem(const HygroLayer& layer, int loadType, Handle standIn)
{
    const Handle item = layer.items[loadType];
    return item == nullptr || item == standIn;
}

// SortedSum of the n terms. Terms that are all 0 (of either sign) sum to +0,
// as SortedSum's sum from +0 does, and are not sorted: a load without
// temperature or moisture differences gives such terms.
double SumOfTerms(double terms[], int n)
{
    bool zero = true;
    for (int i = 0; i < n; ++i)
        zero = zero && terms[i] == 0.0;
    return zero ? 0.0 : SortedSum(terms, n);
}

// True when a layer's contributions scale (A Delta0 + B Delta1) and
// scale (B Delta0 + D Delta1) are zeros (of either sign): profile values
// that are zeros with finite terms A, B, D, or terms that are zeros with a
// finite profile. A load part without a difference to the reference gives
// the first, plies without expansion the second.
bool AddsZeros(const HygroLayer& layer, int kind, double delta0, double delta1)
{
    if (delta0 == 0.0 && delta1 == 0.0 && layer.termsFinite[kind])
        return true;
    return layer.termsZero[kind] && std::isfinite(delta0) && std::isfinite(delta1);
}

// The ply checks of a load response's first call: whether the plies of the
// current laminate's first VRL_n stack layers all have their in-plane
// constants, and their thermal and moisture expansion coefficients, in one
// walk over the stack as CheckLaminatePlies takes it (a missing stack built
// first). The predicates only read the plies, so checking all three where
// the first fails changes nothing. With a stack in place the later checks
// would rebuild nothing and find the same (the plies and the stack do not
// change while one load response is computed), so the expansions are known
// here; without a stack layer they are left to their own checks, which
// rebuild as ever.
void CheckPliesOnce(HygroTermsShared& known)
{
    constexpr PlyPredicate predicates[3] = {CheckPlyInPlaneConstants, CheckPlyThermalExpansion,
                                            CheckPlyMoistureExpansion};
    bool pass[3];
    const bool sawLayer = CheckLaminatePliesAll(predicates, 3, pass);
    known.inPlane = pass[0] ? 1 : 0;
    if (!sawLayer)
        return;
    for (int k = 0; k < 2; ++k)
        known.expansion[k] = pass[1 + k] ? 1 : 0;
}

// The zero response of a load kind that cannot be computed.
void WriteZeroResponse(Handle item)
{
    ZeroLamResponse(item);
    LamStrainsFromResultants();
}

} // namespace

void WriteLayerDifferences(Handle item, int loadType, const LayerResponseInputs& inputs)
{
    int part = 0, quantity = 0;
    if (!DifferencesSlot(loadType, part, quantity))
        return;
    const HygroLists& lists = ForStoreLayout<HygroLists>();
    const std::array<double, 3>& differences = inputs.differences[part][quantity]; // top, bottom, mean
    const double values[3] = {differences[2], differences[0], differences[1]};
    (quantity == 0 ? lists.thermalValues : lists.moistureValues).Write(item, values);
}

double LayerThermalResistance(Handle layer)
{
    if (layer == nullptr)
        return 0.0;
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    double lambda = ply != nullptr ? GetItemDoubleVar(VRP_lambda_3, ply) : DBL_MAX;
    double zt = GetItemDoubleVar(VRY_Lzt, layer);
    double zb = GetItemDoubleVar(VRY_Lzb, layer);
    if (!IsDefined(lambda) || lambda == 0.0 || !IsDefined(zt) || !IsDefined(zb))
        return 0.0;
    return (zb - zt) / lambda;
}

double LamThermalResistance(int n)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr || n <= 0)
        return 0.0;
    return SumOfResistances(FirstLayers(laminate, n));
}

int LamCalcLayerHygroTerms(int quantity, double theta, LayerDifferences* differences, HygroTermsShared* shared)
{
    const bool thermal = quantity == QC_TEMPERATURE;
    const HygroLoad& load = thermal ? ThermalLoad : MoistureLoad;
    if (differences != nullptr)
        differences->layers.clear();

    // The checks build a missing stack, which drops the laminate's responses,
    // so the item is looked up only afterwards.
    HygroTermsShared own;
    HygroTermsShared& known = shared != nullptr ? *shared : own;
    if (known.inPlane < 0)
        CheckPliesOnce(known);
    auto check = [](int& result, PlyPredicate predicate) {
        if (result < 0)
            result = CheckLaminatePlies(predicate);
        return result != 0;
    };
    bool dataComplete =
        check(known.inPlane, CheckPlyInPlaneConstants) && check(known.expansion[thermal ? 0 : 1], load.expansionCheck);
    Handle item = CurrentOrNull(IT_LAMLRSXX);
    Handle laminate = CurrentLaminate();
    Handle part = CurrentOrNull(IT_LOADPART);
    if (item == nullptr)
        return 1;
    double top = part != nullptr ? GetItemDoubleVar(load.top, part) : DBL_MAX;
    double bottom = part != nullptr ? GetItemDoubleVar(load.bottom, part) : DBL_MAX;
    double reference = laminate != nullptr ? GetItemDoubleVar(load.reference, laminate) : DBL_MAX;
    if (!dataComplete || !IsDefined(top) || !IsDefined(bottom) || !IsDefined(reference)) {
        WriteZeroResponse(item);
        return 1;
    }

    int loadType = GetItemIntVar(item, VRL_loadtype);
    Handle loading = CurrentOrNull(IT_LOADING);
    double h = GetItemDoubleVar(VRL_h, laminate);
    const bool layerItems = !LamStoresFailureItemsOnly(laminate);
    const bool laminatePends = layerItems && LaminateResponsesMayPend(laminate);
    const bool lastMayPend = LastLayerResponsesMayPend();
    // The layers are read by the first call, in its walk over them.
    const bool read = known.layersRead && known.laminate == laminate && known.loading == loading && known.theta == theta;
    if (!read) {
        known.stack = FirstLayers(laminate, GetItemIntVar(laminate, VRL_n));
        known.layers.assign(known.stack.size(), HygroLayer{});
        known.layersRead = true;
        known.laminate = laminate;
        known.loading = loading;
        known.theta = theta;
    }
    const std::vector<Handle>& layers = known.stack;
    int n = static_cast<int>(layers.size());
    if (differences != nullptr)
        differences->layers.assign(n, {DBL_MAX, DBL_MAX, DBL_MAX});
    double resistance = thermal ? SumOfResistances(layers) : 0.0;

    // The profile of each layer, Delta0 and Delta1; and whether every layer
    // with a result adds only zeros to the resultants (see AddsZeros).
    std::vector<std::array<double, 2>>& profiles = known.profiles;
    profiles.resize(n);
    bool zeroResultants = true;

    const HygroLists& lists = ForStoreLayout<HygroLists>();
    const DoubleVarList<3>& valueVars = thermal ? lists.thermalValues : lists.moistureValues;
    const bool knownType = loadType >= 0 && loadType < LOAD_TYPE_COUNT;
    const int kind = thermal ? 0 : 1;
    const Handle standIn = DifferencesStandIn(loadType);

    const double drop = bottom - top;
    double P = top - reference; // the difference at the top of the layer
    for (int i = 0; i < n; ++i) {
        HygroLayer& layer = known.layers[i];
        if (!read) {
            // The layer's values, its result (found among its children as
            // FindItemByDoubleVar finds it under the current layer) and the
            // result's terms are read without making them current; the
            // layers that become current in the later calls become current
            // here too, before their items are looked up, and the last one
            // last.
            layer.layer = layers[i];
            layer.zt = GetItemDoubleVar(VRY_Lzt, layer.layer);
            layer.t = GetItemDoubleVar(VRY_Lt, layer.layer);
            layer.result = FindChildByKey(layer.layer, IT_LAYRES, lists.theta, theta);
            if (layer.result != nullptr) {
                layer.pending = laminatePends && (lastMayPend || i + 1 < n) && LayerPlyMayPend(layer.layer);
                lists.thermalTerms.Read(layer.result, layer.terms[0].data());
                lists.moistureTerms.Read(layer.result, layer.terms[1].data());
                for (int k = 0; k < 2; ++k) {
                    bool finite = true, zero = true;
                    for (double& term : layer.terms[k]) {
                        term = ValueOr(term, 0.0);
                        finite &= std::isfinite(term);
                        zero &= term == 0.0;
                    }
                    layer.termsFinite[k] = finite;
                    layer.termsZero[k] = zero;
                }
            }
            if (i + 1 == n || (layerItems && layer.result != nullptr && !layer.pending)) {
                SetCurrentItem(layer.layer);
                if (layer.result != nullptr)
                    SetCurrentItem(layer.result);
            }
            if (layer.result != nullptr) {
                // The last layer's items are created, so that one is current
                // on return as ever, unless nothing needs it current.
                if (layerItems)
                    CollectLayerItems(lists.keys, layer.result, loading, layer.pending, layer.items);
                if (layerItems && layer.pending && (layer.result->flags & ITEM_CHILDREN_PENDING) != 0)
                    DeferredLayerDifferences(layer.result, loading, layer.items.data());
            }
        } else if (i + 1 == n || (layerItems && layer.result != nullptr && !layer.pending)) {
            // A layer whose item is created under it, and the last, become
            // current as in the first call; the others' current items are
            // replaced by the last layer's.
            SetCurrentItem(layer.layer);
            if (layer.result != nullptr)
                SetCurrentItem(layer.result);
        }
        const double zt = layer.zt;
        const double t = layer.t;
        double share = 0.0;
        if (resistance != 0.0)
            share = LayerThermalResistance(layers[i]) / resistance;
        else if (IsDefined(h) && h > 0.0 && IsDefined(t))
            share = t / h;
        double Q = P + drop * share; // the difference at the bottom of the layer
        if (drop == 0.0) {
            P = Q = top - reference;
        } else {
            if (std::fabs(P / drop) < CANCELLATION)
                P = 0.0;
            if (std::fabs(Q / drop) < CANCELLATION)
                Q = 0.0;
        }

        // A layer of zero thickness takes no share of the drop and adds
        // nothing; its profile is the constant P.
        bool hasThickness = IsDefined(t) && t > 0.0 && IsDefined(zt);
        double delta1 = hasThickness ? (Q - P) / t : 0.0;
        double delta0 = hasThickness ? P - delta1 * zt : P;

        if (layer.result != nullptr) {
            profiles[i] = {delta0, delta1};
            zeroResultants = zeroResultants && AddsZeros(layer, kind, delta0, delta1);
            const double mean = (P + Q) / 2.0;
            // A pending layer's item that is still to be made, or that is
            // deferred already, is deferred with its differences.
            bool deferred = false;
            if (layerItems && knownType && layer.pending && DefersItem(layer, loadType, standIn)) {
                Handle& item = layer.items[loadType];
                deferred = DeferLayerDifferences(layer.result, loading, loadType, {P, Q, mean}, item != nullptr);
                item = deferred ? standIn : nullptr;
            }
            if (layerItems && !deferred) {
                const double values[3] = {mean, P, Q};
                valueVars.Write(knownType ? LayerItem(layer, loading, loadType)
                                          : FindOrCreateLayerItem(lists.keys, layer.result, loading, loadType,
                                                                  layer.pending),
                                values);
            }
            if (differences != nullptr)
                differences->layers[i] = {P, Q, mean};
        }
        P = Q;
    }

    // Contributions that are all zeros sum to +0 (see SumOfTerms).
    double resultants[6] = {};
    if (!zeroResultants) {
        // Per resultant N_x, N_y, N_xy, M_x, M_y, M_xy the contribution of
        // each layer.
        std::vector<double> contributions(6 * static_cast<size_t>(n), 0.0);
        for (int i = 0; i < n; ++i) {
            const HygroLayer& layer = known.layers[i];
            if (layer.result == nullptr)
                continue;
            const std::array<double, 9>& terms = layer.terms[kind];
            const auto [delta0, delta1] = profiles[i];
            for (int c = 0; c < 3; ++c) {
                const double A = terms[c], B = terms[3 + c], D = terms[6 + c];
                contributions[c * n + i] = load.scale * (A * delta0 + B * delta1);
                contributions[(3 + c) * n + i] = load.scale * (B * delta0 + D * delta1);
            }
        }
        for (int j = 0; j < 6; ++j)
            resultants[j] = SumOfTerms(contributions.data() + j * n, n);
    }
    SetCurrentItem(item);
    if (!zeroResultants) {
        LamSetResultantsWithStresses(item, resultants);
        return 1;
    }
    // The calls of one load response share the laminate and its result, and
    // so the response of zero resultants.
    const Handle zeroResponseOf[2] = {laminate, CurrentOrNull(IT_LAMRES)};
    if (!known.zeroResponseKnown || !std::equal(zeroResponseOf, zeroResponseOf + 2, known.zeroResponseOf)) {
        known.zeroResponse = LamComputeResultantsWithStresses(resultants);
        known.zeroResponseKnown = true;
        std::copy(zeroResponseOf, zeroResponseOf + 2, known.zeroResponseOf);
    }
    LamSetComputedResponse(item, known.zeroResponse);
    return 1;
}
