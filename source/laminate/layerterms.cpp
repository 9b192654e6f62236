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
    int layerA[3], layerB[3], layerD[3]; // terms of the layer result
    int mean, layerTop, layerBottom;     // values of the layer load-response item
    double scale;                        // applied to the moisture resultants
};

constexpr HygroLoad ThermalLoad = {
    VRD_tt, VRD_tb, VRL_Tr, CheckPlyThermalExpansion,
    {VRY_At0, VRY_At1, VRY_At2}, {VRY_Bt0, VRY_Bt1, VRY_Bt2}, {VRY_Dt0, VRY_Dt1, VRY_Dt2},
    VRY_ta, VRY_tt, VRY_tb, 1.0,
};

constexpr HygroLoad MoistureLoad = {
    VRD_mt, VRD_mb, VRL_mr, CheckPlyMoistureExpansion,
    {VRY_Am0, VRY_Am1, VRY_Am2}, {VRY_Bm0, VRY_Bm1, VRY_Bm2}, {VRY_Dm0, VRY_Dm1, VRY_Dm2},
    VRY_ma, VRY_mt, VRY_mb, 100.0,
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

// The zero response of a load kind that cannot be computed.
void WriteZeroResponse(Handle item)
{
    ZeroLamResponse(item);
    LamStrainsFromResultants();
}

} // namespace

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

int LamCalcLayerHygroTerms(int quantity, double theta, LayerDifferences* differences, PlyDataChecks* checks)
{
    const bool thermal = quantity == QC_TEMPERATURE;
    const HygroLoad& load = thermal ? ThermalLoad : MoistureLoad;
    if (differences != nullptr)
        differences->layers.clear();

    // The checks build a missing stack, which drops the laminate's responses,
    // so the item is looked up only afterwards.
    PlyDataChecks ownChecks;
    PlyDataChecks& known = checks != nullptr ? *checks : ownChecks;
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
    std::vector<Handle> layers = FirstLayers(laminate, GetItemIntVar(laminate, VRL_n));
    int n = static_cast<int>(layers.size());
    const bool layerItems = !LamStoresFailureItemsOnly(laminate);
    const bool laminatePends = layerItems && LaminateResponsesMayPend(laminate);
    const bool lastMayPend = LastLayerResponsesMayPend();
    if (differences != nullptr)
        differences->layers.assign(n, {DBL_MAX, DBL_MAX, DBL_MAX});
    double resistance = thermal ? SumOfResistances(layers) : 0.0;

    // Per resultant N_x, N_y, N_xy, M_x, M_y, M_xy the contribution of each
    // layer.
    std::vector<double> contributions(6 * static_cast<size_t>(n), 0.0);
    auto contribution = [&](int resultant, int layer) -> double& { return contributions[resultant * n + layer]; };

    const int termVarList[9] = {load.layerA[0], load.layerA[1], load.layerA[2], load.layerB[0], load.layerB[1],
                                load.layerB[2], load.layerD[0], load.layerD[1], load.layerD[2]};
    const DoubleVarList<9> termVars{termVarList};
    const int valueVarList[3] = {load.mean, load.layerTop, load.layerBottom};
    const DoubleVarList<3> valueVars{valueVarList};
    const LayerResponseKeys keys;

    const double drop = bottom - top;
    double P = top - reference; // the difference at the top of the layer
    for (int i = 0; i < n; ++i) {
        Handle layer = layers[i];
        SetCurrentItem(layer);
        double zt = GetItemDoubleVar(VRY_Lzt, layer);
        double t = GetItemDoubleVar(VRY_Lt, layer);
        double share = 0.0;
        if (resistance != 0.0)
            share = LayerThermalResistance(layer) / resistance;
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

        Handle layerResult = FindItemByDoubleVar(theta, VRY_theta, IT_LAYRES);
        if (layerResult != nullptr) {
            SetCurrentItem(layerResult);
            double terms[9];
            termVars.Read(layerResult, terms);
            for (int c = 0; c < 3; ++c) {
                double A = ValueOr(terms[c], 0.0);
                double B = ValueOr(terms[3 + c], 0.0);
                double D = ValueOr(terms[6 + c], 0.0);
                contribution(c, i) = load.scale * (A * delta0 + B * delta1);
                contribution(3 + c, i) = load.scale * (B * delta0 + D * delta1);
            }
            const double mean = (P + Q) / 2.0;
            if (layerItems) {
                // The last layer's item is created, so that it is current
                // on return as ever, unless nothing needs it current.
                const bool pending = laminatePends && (lastMayPend || i + 1 < n) && LayerPlyMayPend(layer);
                const double values[3] = {mean, P, Q};
                valueVars.Write(FindOrCreateLayerItem(keys, layerResult, loading, loadType, pending), values);
            }
            if (differences != nullptr)
                differences->layers[i] = {P, Q, mean};
        }
        P = Q;
    }

    const int resultants[6] = {VRL_N_x, VRL_N_y, VRL_N_xy, VRL_M_x, VRL_M_y, VRL_M_xy};
    for (int j = 0; j < 6; ++j)
        SetItemDoubleVar(SumOfTerms(contributions.data() + j * n, n), resultants[j], item);
    SetCurrentItem(item);
    LamNominalStressesFromResultants();
    LamStrainsFromResultants();
    return 1;
}
