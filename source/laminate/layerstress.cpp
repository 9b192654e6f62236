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

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int LOAD_TYPE_COUNT = LLR_RES_TEMP_RES + 1;

// The layer load-response items of one loading, by load type.
using LayerItems = std::array<Handle, LOAD_TYPE_COUNT>;

// The variables of one point of a layer, each (x, y, s) or (1, 2, 6).
struct PointVars {
    int lamStrain[3];
    int plyStrain[3];
    int lamStress[3];
    int plyStress[3];
};

// The points top, bottom, middle.
constexpr PointVars Points[3] = {
    {{VRY_eps_xt, VRY_eps_yt, VRY_eps_st},
     {VRY_eps_1t, VRY_eps_2t, VRY_eps_6t},
     {VRY_sig_xt, VRY_sig_yt, VRY_sig_st},
     {VRY_sig_1t, VRY_sig_2t, VRY_sig_6t}},
    {{VRY_eps_xb, VRY_eps_yb, VRY_eps_sb},
     {VRY_eps_1b, VRY_eps_2b, VRY_eps_6b},
     {VRY_sig_xb, VRY_sig_yb, VRY_sig_sb},
     {VRY_sig_1b, VRY_sig_2b, VRY_sig_6b}},
    {{VRY_eps_xm, VRY_eps_ym, VRY_eps_sm},
     {VRY_eps_1m, VRY_eps_2m, VRY_eps_6m},
     {VRY_sig_xm, VRY_sig_ym, VRY_sig_sm},
     {VRY_sig_1m, VRY_sig_2m, VRY_sig_6m}},
};
constexpr int TOP = 0, BOTTOM = 1, MIDDLE = 2;

// The thermal and moisture variables of a load kind.
struct HygroSplit {
    int total, free, residual; // load types of the variable part
    int values[3];             // layer differences at top, bottom, middle
    int coefficients[3];       // expansion coefficients of the ply result, laminate axes
    double scale;
};

constexpr HygroSplit ThermalSplit = {
    LLR_VAR_TEMP, LLR_VAR_TEMP_FREE, LLR_VAR_TEMP_RES,
    {VRY_tt, VRY_tb, VRY_ta}, {VRP_alpha_x, VRP_alpha_y, VRP_alpha_s}, 1.0,
};

constexpr HygroSplit MoistureSplit = {
    LLR_VAR_MOIST, LLR_VAR_MOIST_FREE, LLR_VAR_MOIST_RES,
    {VRY_mt, VRY_mb, VRY_ma}, {VRP_beta_x, VRP_beta_y, VRP_beta_s}, 100.0,
};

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
static_assert(sizeof(ResponseSums) / sizeof(ResponseSums[0]) == 22, "22 combined layer items");

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

double ZeroIfUndefined(double value)
{
    return IsDefined(value) ? value : 0.0;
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

// The laminate-to-ply rotations for phi degrees; c is taken as sin(90 - phi)
// as the options item's matrices do, so that it is exactly 0 at 90 degrees.
struct PlyRotation {
    double TinvT[9]; // (T^-1)^T: laminate strains to ply strains
    double Tinv[9];  // T^-1: ply stresses to laminate stresses

    explicit PlyRotation(double phi)
    {
        constexpr double DEG = 0.017453292519943295;
        double s = std::sin(phi * DEG);
        double c = std::sin((90.0 - phi) * DEG);
        double c2 = c * c, s2 = s * s, cs = c * s, d = c2 - s2;
        const double strain[9] = {c2, s2, cs, s2, c2, -cs, -2.0 * cs, 2.0 * cs, d};
        const double stress[9] = {c2, s2, -2.0 * cs, s2, c2, 2.0 * cs, cs, -cs, d};
        for (int k = 0; k < 9; ++k) {
            TinvT[k] = strain[k];
            Tinv[k] = stress[k];
        }
    }
};

// The current ply's result at exactly theta (within the finder's 1e-15).
Handle PlyResultAt(double theta)
{
    return CurrentOrNull(IT_PLY) != nullptr ? FindItemByDoubleVar(theta, VRP_theta, IT_PLYRES) : nullptr;
}

// Makes the layer's ply current; a layer without ply leaves no ply current,
// so that no other layer's ply answers for it.
Handle SelectLayerPly(Handle layer)
{
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    if (ply != nullptr)
        SetCurrentItem(ply);
    else
        ClearCurrentItemTree(IT_PLY);
    return ply;
}


// A new layer load-response item of the loading and load type under the
// current layer result; current on return.
Handle NewLayerItem(Handle loading, int loadType)
{
    Handle item = CreateStoreItem(IT_LAYRESXX);
    if (item == nullptr)
        return nullptr;
    SetItemHandleVar(VRY_hLoading, item, loading);
    SetItemIntVar(VRY_loadtype, loadType, item);
    return item;
}

// The first load-response item of each load type for the loading among the
// layer result's children, in one pass.
LayerItems CollectLayerItems(Handle layerResult, Handle loading)
{
    LayerItems items{};
    const LayerResponseKeys keys;
    for (Handle child = layerResult->child; child != nullptr; child = child->next) {
        if (child->type != IT_LAYRESXX || keys.loading.Of(child) != loading)
            continue;
        int loadType = keys.loadType.Of(child);
        if (loadType >= 0 && loadType < LOAD_TYPE_COUNT && items[loadType] == nullptr)
            items[loadType] = child;
    }
    return items;
}

constexpr int RESPONSE_VALUE_COUNT = LAYER_RESPONSE_VALUE_COUNT;

// The values of LayerResponseVarList of one layer load-response item, an
// undefined value as 0 (as the response sums read them).
using ResponseValues = std::array<double, RESPONSE_VALUE_COUNT>;
using ResponseVars = DoubleVarList<RESPONSE_VALUE_COUNT>;

// The values of a layer's load-response items by load type, each read from
// its item once, on first use, and the combined items computed from them. A
// load type without item reads as all zeros.
class LayerValueCache {
public:
    LayerValueCache(LayerItems& items, const ResponseVars& vars) : items_(items), vars_(vars) {}

    // The values of the load type's item; null when there is no item.
    const ResponseValues* Values(int loadType)
    {
        if (items_[loadType] == nullptr)
            return nullptr;
        if (!read_[loadType]) {
            vars_.Read(items_[loadType], values_[loadType].data());
            Settle(loadType);
        }
        return &values_[loadType];
    }

    // Makes the item the created load type's and gives the values to write
    // to it: first + sign * second as SumWithCut(SumWithCut(0, a), sign * b).
    // With b = +-0 that is 0 + a (x + +-0 is x, and the cut never takes a
    // finite x != 0 or +0), and with a = +-0 as well it is +0, so all-zero
    // operands skip the sums.
    const ResponseValues& Combine(const ResponseSum& sum, Handle item)
    {
        ResponseValues& created = values_[sum.created];
        items_[sum.created] = item;
        read_[sum.created] = true;
        if (AllZero(sum.first) && AllZero(sum.second)) {
            created.fill(0.0);
            zero_[sum.created] = true;
            return created;
        }
        const ResponseValues* first = Values(sum.first);
        if (AllZero(sum.second)) {
            for (int v = 0; v < RESPONSE_VALUE_COUNT; ++v)
                created[v] = 0.0 + (*first)[v];
            zero_[sum.created] = false;
            return created;
        }
        const ResponseValues& second = *Values(sum.second);
        const double sign = sum.subtract ? -1.0 : 1.0;
        for (int v = 0; v < RESPONSE_VALUE_COUNT; ++v) {
            double a = first != nullptr ? (*first)[v] : 0.0;
            created[v] = SumWithCut(SumWithCut(0.0, a), sign * second[v]);
        }
        Settle(sum.created);
        return created;
    }

private:
    // True when every value of the load type is 0 (of either sign).
    bool AllZero(int loadType) { return Values(loadType) == nullptr || zero_[loadType]; }

    // Undefined values become 0; notes whether all values are 0.
    void Settle(int loadType)
    {
        bool zero = true;
        for (double& value : values_[loadType]) {
            value = ZeroIfUndefined(value);
            zero &= value == 0.0;
        }
        zero_[loadType] = zero;
        read_[loadType] = true;
    }

    LayerItems& items_;
    const ResponseVars& vars_;
    std::array<ResponseValues, LOAD_TYPE_COUNT> values_;
    std::array<bool, LOAD_TYPE_COUNT> read_{};
    std::array<bool, LOAD_TYPE_COUNT> zero_{};
};

// The item of the load type from the collected ones, created when missing.
Handle FindOrCreateLayerItem(LayerItems& items, Handle loading, int loadType)
{
    if (items[loadType] == nullptr)
        items[loadType] = NewLayerItem(loading, loadType);
    return items[loadType];
}

// A 3 x 3 matrix (or null) with whether all its elements are finite, checked
// once.
struct PointMatrix {
    const double* m;
    bool finite;

    explicit PointMatrix(const double* elements)
        : m(elements), finite(elements != nullptr &&
                              std::all_of(elements, elements + 9, [](double x) { return std::isfinite(x); }))
    {
    }
};

// m v as MatVec3Sorted gives it. A zero v (of either sign) times a finite m
// is +0 in every row, as the sorted sum of zero products is, and is taken
// without the sums: the thermal and moisture responses of a laminate without
// expansion, or without a temperature or moisture load, are zero throughout.
void MultiplyPointVector(const PointMatrix& matrix, const double v[3], double out[3])
{
    if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0 && matrix.finite) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    MatVec3Sorted(matrix.m, v, out);
}

// The laminate-axis strains of the three points of a layer item, [point][x, y, s].
using PointStrains = std::array<std::array<double, 3>, 3>;

// The variables of the three points in one list: per point its laminate
// strains, ply strains, laminate stresses and ply stresses, each (x, y, s)
// or (1, 2, 6).
constexpr int POINT_VALUE_COUNT = 36;
constexpr std::array<int, POINT_VALUE_COUNT> PointVarList = [] {
    std::array<int, POINT_VALUE_COUNT> vars{};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c) {
            vars[12 * p + c] = Points[p].lamStrain[c];
            vars[12 * p + 3 + c] = Points[p].plyStrain[c];
            vars[12 * p + 6 + c] = Points[p].lamStress[c];
            vars[12 * p + 9 + c] = Points[p].plyStress[c];
        }
    return vars;
}();
using PointVars36 = DoubleVarList<POINT_VALUE_COUNT>;

// Writes the laminate-axis strains of the three points to the item, then
// their ply-axis strains rotated by the layer's angle phi, the ply stresses
// Q eps_ply (Q the on-axis reduced stiffness of the current ply) and the
// laminate-axis stresses rotated back; a point with an undefined strain, or
// a ply without on-axis stiffness, gets undefined values. Computes the
// current ply's result at phi when missing.
void WriteLayerPointResponse(Handle item, double phi, const PointStrains& lamStrains, const PointVars36& vars)
{
    SetTransformationAngle(phi);
    if (CurrentOrNull(IT_PLY) != nullptr && PlyResultAt(phi) == nullptr)
        PlyCalc2DEng(phi);
    const double* Q = ItemMatrix(PlyResultAt(0.0), VRP_Q_bar);
    bool stiffnessKnown = Q != nullptr;
    for (int k = 0; stiffnessKnown && k < 9; ++k)
        stiffnessKnown = IsDefined(Q[k]);
    PlyRotation rotation(phi);
    const PointMatrix toPly{rotation.TinvT}, toLaminate{rotation.Tinv};
    const PointMatrix stiffness{Q};
    double values[POINT_VALUE_COUNT];
    std::fill(values, values + POINT_VALUE_COUNT, DBL_MAX);
    for (int p : {TOP, BOTTOM, MIDDLE}) {
        const double* lamStrain = lamStrains[p].data();
        double* lamStrainOut = values + 12 * p;
        double* plyStrain = lamStrainOut + 3;
        double* lamStress = lamStrainOut + 6;
        double* plyStress = lamStrainOut + 9;
        std::copy(lamStrain, lamStrain + 3, lamStrainOut);
        if (!IsDefined(lamStrain[0]) || !IsDefined(lamStrain[1]) || !IsDefined(lamStrain[2]))
            continue;
        MultiplyPointVector(toPly, lamStrain, plyStrain);
        if (!stiffnessKnown || !IsDefined(plyStrain[0]) || !IsDefined(plyStrain[1]) || !IsDefined(plyStrain[2]))
            continue;
        MultiplyPointVector(stiffness, plyStrain, plyStress);
        MultiplyPointVector(toLaminate, plyStress, lamStress);
    }
    vars.Write(item, values);
}

} // namespace

int LayerCalcStrainsAndStresses(Handle loading, int n, int loadType, double theta)
{
    Handle laminateItem = CurrentOrNull(IT_LAMLRSXX);
    double eps0[3], kappa[3];
    const int strainVars[3] = {VRL_eps_x, VRL_eps_y, VRL_eps_s};
    const int curvatureVars[3] = {VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
    for (int c = 0; c < 3; ++c) {
        eps0[c] = ZeroIfUndefined(GetItemDoubleVar(strainVars[c], laminateItem));
        kappa[c] = ZeroIfUndefined(GetItemDoubleVar(curvatureVars[c], laminateItem));
    }

    const PointVars36 pointVars{PointVarList.data()};
    for (Handle layer : FirstLayers(CurrentLaminate(), n)) {
        SetCurrentItem(layer);
        double zt = GetItemDoubleVar(VRY_Lzt, layer);
        double zb = GetItemDoubleVar(VRY_Lzb, layer);
        double phi = GetItemDoubleVar(VRY_Ltheta, layer) + theta;
        if (SelectLayerPly(layer) != nullptr) {
            Handle onAxis = PlyResultAt(0.0);
            if (onAxis != nullptr)
                SetCurrentItem(onAxis);
        }
        // The layer result is current: its items are searched without making
        // it current again.
        if (FindOrCreateLayerResult(theta) == nullptr)
            continue;
        Handle item = LayerResponseOfType(loading, loadType);
        if (item != nullptr)
            SetCurrentItem(item);
        else if ((item = NewLayerItem(loading, loadType)) == nullptr)
            continue;

        const double z[3] = {zt, zb, (zt + zb) / 2.0};
        const bool known = IsDefined(zt) && IsDefined(zb);
        PointStrains strains;
        for (int p : {TOP, BOTTOM, MIDDLE})
            for (int c = 0; c < 3; ++c)
                strains[p][c] = known ? eps0[c] + z[p] * kappa[c] : DBL_MAX;
        WriteLayerPointResponse(item, phi, strains, pointVars);
    }
    return 1;
}

int LayerSplitHygroStrains(int part, Handle loading, int n, int quantity, double theta)
{
    const HygroSplit& split = quantity == QC_TEMPERATURE ? ThermalSplit : MoistureSplit;
    const int base = part == LOAD_PART_VARIABLE ? 0 : LLR_CONST_ACT;
    const int totalType = base + split.total, freeType = base + split.free, residualType = base + split.residual;

    const PointVars36 pointVars{PointVarList.data()};
    // The total item's values at top, bottom, middle, then its laminate
    // strains point by point.
    int totalVarList[12];
    for (int p : {TOP, BOTTOM, MIDDLE}) {
        totalVarList[p] = split.values[p];
        std::copy(Points[p].lamStrain, Points[p].lamStrain + 3, totalVarList + 3 + 3 * p);
    }
    const DoubleVarList<12> totalVars{totalVarList};
    for (Handle layer : FirstLayers(CurrentLaminate(), n)) {
        SetCurrentItem(layer);
        double phi = GetItemDoubleVar(VRY_Ltheta, layer) + theta;
        if (SelectLayerPly(layer) == nullptr)
            continue;
        Handle plyResult = PlyResultAt(phi);
        if (plyResult == nullptr)
            continue;
        SetCurrentItem(plyResult);
        Handle layerResult = FindItemByDoubleVar(theta, VRY_theta, IT_LAYRES);
        if (layerResult == nullptr)
            continue;
        SetCurrentItem(layerResult);

        LayerItems items = CollectLayerItems(layerResult, loading);
        Handle total = FindOrCreateLayerItem(items, loading, totalType);
        Handle free = FindOrCreateLayerItem(items, loading, freeType);
        Handle residual = FindOrCreateLayerItem(items, loading, residualType);
        if (total == nullptr || free == nullptr || residual == nullptr)
            continue;

        double a[3];
        for (int c = 0; c < 3; ++c) {
            double coefficient = GetItemDoubleVar(split.coefficients[c], plyResult);
            a[c] = IsDefined(coefficient) ? split.scale * coefficient : 0.0;
        }
        double totals[12];
        totalVars.Read(total, totals);
        PointStrains freeStrains, residualStrains;
        for (int p : {TOP, BOTTOM, MIDDLE}) {
            double v = ZeroIfUndefined(totals[p]);
            for (int c = 0; c < 3; ++c) {
                freeStrains[p][c] = a[c] * v;
                residualStrains[p][c] = ZeroIfUndefined(totals[3 + 3 * p + c]) - a[c] * v;
            }
        }

        SetCurrentItem(free);
        WriteLayerPointResponse(free, phi, freeStrains, pointVars);
        SetCurrentItem(residual);
        WriteLayerPointResponse(residual, phi, residualStrains, pointVars);
    }
    return 1;
}

void LayerCalcResponseSums(double theta)
{
    Handle laminate = CurrentLaminate();
    Handle loading = GetItemPtrVar(VRL_hLoading, CurrentOrNull(IT_LAMLRSP));
    if (laminate == nullptr)
        return;
    const ResponseVars vars{LayerResponseVarList};
    for (Handle layer : FirstLayers(laminate, GetItemIntVar(laminate, VRL_n))) {
        SetCurrentItem(layer);
        Handle layerResult = FindItemByDoubleVar(theta, VRY_theta, IT_LAYRES);
        if (layerResult == nullptr)
            continue;
        SetCurrentItem(layerResult);
        LayerItems items = CollectLayerItems(layerResult, loading);
        LayerValueCache cache{items, vars};
        for (const ResponseSum& sum : ResponseSums) {
            Handle item = NewLayerItem(loading, sum.created);
            if (item == nullptr)
                continue;
            vars.Write(item, cache.Combine(sum, item).data());
        }
    }
}

int LamCalcLayerResponses(double theta)
{
    Handle loading = GetItemPtrVar(VRL_hLoading, CurrentOrNull(IT_LAMLRSP));
    if (loading == nullptr)
        return 0;
    Handle response = LamFindLoadResponse(loading, theta);
    if (response == nullptr)
        return 0;
    SetCurrentItem(response);
    int n = GetItemIntVar(CurrentLaminate(), VRL_n);
    if (n <= 0)
        return 0;

    struct LayerStep {
        int loadType;
        int splitPart; // the load part split afterwards, or -1
        int quantity;
    };
    constexpr LayerStep steps[] = {
        {LLR_VAR_TEMP, LOAD_PART_VARIABLE, QC_TEMPERATURE},  {LLR_VAR_MOIST, LOAD_PART_VARIABLE, QC_MOISTURE},
        {LLR_VAR_MECH, -1, 0},                               {LLR_CONST_TEMP, LOAD_PART_CONSTANT, QC_TEMPERATURE},
        {LLR_CONST_MOIST, LOAD_PART_CONSTANT, QC_MOISTURE}, {LLR_CONST_MECH, -1, 0},
    };
    for (const LayerStep& step : steps) {
        Handle part = FindChildItemByIntVar(response, VRL_loadtype, IT_LAMLRSXX, step.loadType);
        if (part != nullptr)
            SetCurrentItem(part);
        LayerCalcStrainsAndStresses(loading, n, step.loadType, theta);
        if (step.splitPart >= 0)
            LayerSplitHygroStrains(step.splitPart, loading, n, step.quantity, theta);
    }
    LayerCalcResponseSums(theta);
    LamCalcFaceStresses(theta);
    return 1;
}
