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

// The thermal and moisture splits of a load part: the load types of the
// total, free and stress-producing parts and the expansion coefficients of
// the ply result (laminate axes) with their scale.
struct HygroSplit {
    int total, free, residual; // load types of the variable part
    int coefficients[3];
    double scale;
};

constexpr HygroSplit ThermalSplit = {
    LLR_VAR_TEMP, LLR_VAR_TEMP_FREE, LLR_VAR_TEMP_RES, {VRP_alpha_x, VRP_alpha_y, VRP_alpha_s}, 1.0,
};

constexpr HygroSplit MoistureSplit = {
    LLR_VAR_MOIST, LLR_VAR_MOIST_FREE, LLR_VAR_MOIST_RES, {VRP_beta_x, VRP_beta_y, VRP_beta_s}, 100.0,
};

// The elementary load types of a layer in the order their items are made:
// each part's thermal, moisture and mechanical load, the first two followed
// by their free and stress-producing parts.
struct LayerStep {
    int part;     // LOAD_PART_VARIABLE or LOAD_PART_CONSTANT
    int loadType;
    const HygroSplit* split; // null for the mechanical load
    int quantity; // index of ResponseParts::differences: 0 temperature, 1 moisture
};

constexpr LayerStep LayerSteps[] = {
    {LOAD_PART_VARIABLE, LLR_VAR_TEMP, &ThermalSplit, 0},    {LOAD_PART_VARIABLE, LLR_VAR_MOIST, &MoistureSplit, 1},
    {LOAD_PART_VARIABLE, LLR_VAR_MECH, nullptr, 0},          {LOAD_PART_CONSTANT, LLR_CONST_TEMP, &ThermalSplit, 0},
    {LOAD_PART_CONSTANT, LLR_CONST_MOIST, &MoistureSplit, 1}, {LOAD_PART_CONSTANT, LLR_CONST_MECH, nullptr, 0},
};
constexpr int STEP_COUNT = sizeof(LayerSteps) / sizeof(LayerSteps[0]);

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
constexpr int SUM_COUNT = sizeof(ResponseSums) / sizeof(ResponseSums[0]);
static_assert(SUM_COUNT == 22, "22 combined layer items");

// The actual loads of both parts are the first FAILURE_SUM_COUNT combined
// types and depend on no later one (nor on a stress-producing part).
constexpr int FAILURE_SUM_COUNT = 8;
static_assert(ResponseSums[5].created == LLR_VAR_ACT && ResponseSums[7].created == LLR_CONST_ACT,
              "the actual loads are among the first combined types");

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

// Makes the layer's ply current, and its on-axis result when it has one; a
// layer without ply leaves no ply current, so that no other layer's ply
// answers for it.
Handle SelectLayerPly(Handle layer)
{
    Handle ply = GetItemPtrVar(VRY_LhPly, layer);
    if (ply == nullptr) {
        ClearCurrentItemTree(IT_PLY);
        return nullptr;
    }
    SetCurrentItem(ply);
    Handle onAxis = PlyResultAt(0.0);
    if (onAxis != nullptr)
        SetCurrentItem(onAxis);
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

// The layer load-response items of one loading, by load type.
using LayerItems = std::array<Handle, LOAD_TYPE_COUNT>;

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

// The item of the load type from the collected ones, created when missing.
Handle FindOrCreateLayerItem(LayerItems& items, Handle loading, int loadType)
{
    if (items[loadType] == nullptr)
        items[loadType] = NewLayerItem(loading, loadType);
    return items[loadType];
}

// The variables of the three points in one list: per point (top, bottom,
// middle) its laminate strains, ply strains, laminate stresses and ply
// stresses, each (x, y, s) or (1, 2, 6).
constexpr int POINT_VALUE_COUNT = 36;
constexpr int PointVarList[POINT_VALUE_COUNT] = {
    VRY_eps_xt, VRY_eps_yt, VRY_eps_st, VRY_eps_1t, VRY_eps_2t, VRY_eps_6t,
    VRY_sig_xt, VRY_sig_yt, VRY_sig_st, VRY_sig_1t, VRY_sig_2t, VRY_sig_6t,
    VRY_eps_xb, VRY_eps_yb, VRY_eps_sb, VRY_eps_1b, VRY_eps_2b, VRY_eps_6b,
    VRY_sig_xb, VRY_sig_yb, VRY_sig_sb, VRY_sig_1b, VRY_sig_2b, VRY_sig_6b,
    VRY_eps_xm, VRY_eps_ym, VRY_eps_sm, VRY_eps_1m, VRY_eps_2m, VRY_eps_6m,
    VRY_sig_xm, VRY_sig_ym, VRY_sig_sm, VRY_sig_1m, VRY_sig_2m, VRY_sig_6m,
};
using PointValues = std::array<double, POINT_VALUE_COUNT>;
using PointVars = DoubleVarList<POINT_VALUE_COUNT>;

// The transverse shear values of a layer load-response item at top, bottom
// and middle: with the point values the variables of LayerResponseVarList,
// which the combined items take as sums.
constexpr int SHEAR_VALUE_COUNT = LAYER_RESPONSE_VALUE_COUNT - POINT_VALUE_COUNT;
constexpr int ShearVarList[SHEAR_VALUE_COUNT] = {
    VRY_sig_yzt, VRY_sig_yzb, VRY_sig_yzm, VRY_sig_zxt, VRY_sig_zxb, VRY_sig_zxm,
    VRY_sig_4t,  VRY_sig_4b,  VRY_sig_4m,  VRY_sig_5t,  VRY_sig_5b,  VRY_sig_5m,
};

// The point values of a layer's load types as the combined items take them
// (undefined values as 0), from the elementary load types' values and, in
// turn, the combined items computed from them. A load type without values
// counts as all zeros. The elementary items are new, so their shear values
// are undefined and count as +0; every sum of them is +0 as well (see
// Combine), so the combined items' shear values are +0 and are not kept.
class LayerValueCache {
public:
    // The elementary load type's point values.
    void Set(int loadType, const PointValues& point)
    {
        PointValues& values = values_[loadType];
        bool zero = true;
        for (int v = 0; v < POINT_VALUE_COUNT; ++v) {
            values[v] = ZeroIfUndefined(point[v]);
            zero &= values[v] == 0.0;
        }
        present_[loadType] = true;
        zero_[loadType] = zero;
    }

    // The created load type's values: first + sign * second as
    // SumWithCut(SumWithCut(0, a), sign * b). With b = +-0 that is 0 + a
    // (x + +-0 is x, and the cut never takes a finite x != 0 or +0), and with
    // a = +-0 as well it is +0, so all-zero operands skip the sums.
    const PointValues& Combine(const ResponseSum& sum)
    {
        PointValues& created = values_[sum.created];
        present_[sum.created] = true;
        if (AllZero(sum.first) && AllZero(sum.second)) {
            created.fill(0.0);
            zero_[sum.created] = true;
            return created;
        }
        const PointValues& first = values_[sum.first];
        if (AllZero(sum.second)) {
            for (int v = 0; v < POINT_VALUE_COUNT; ++v)
                created[v] = 0.0 + first[v];
            zero_[sum.created] = false;
            return created;
        }
        const PointValues& second = values_[sum.second];
        const double sign = sum.subtract ? -1.0 : 1.0;
        bool zero = true;
        for (int v = 0; v < POINT_VALUE_COUNT; ++v) {
            double a = present_[sum.first] ? first[v] : 0.0;
            created[v] = SumWithCut(SumWithCut(0.0, a), sign * second[v]);
            zero &= created[v] == 0.0;
        }
        zero_[sum.created] = zero;
        return created;
    }

private:
    // True when every value of the load type is 0 (of either sign).
    bool AllZero(int loadType) const { return !present_[loadType] || zero_[loadType]; }

    std::array<PointValues, LOAD_TYPE_COUNT> values_;
    std::array<bool, LOAD_TYPE_COUNT> present_{};
    std::array<bool, LOAD_TYPE_COUNT> zero_{};
};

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

// The laminate-axis strains of the three points of a layer, [point][x, y, s].
using PointStrains = std::array<std::array<double, 3>, 3>;

// The laminate's mid-plane strains and curvatures of one load type,
// undefined ones as 0.
struct MidPlane {
    double eps0[3];
    double kappa[3];

    explicit MidPlane(Handle item)
    {
        const int strainVars[3] = {VRL_eps_x, VRL_eps_y, VRL_eps_s};
        const int curvatureVars[3] = {VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
        for (int c = 0; c < 3; ++c) {
            eps0[c] = ZeroIfUndefined(GetItemDoubleVar(strainVars[c], item));
            kappa[c] = ZeroIfUndefined(GetItemDoubleVar(curvatureVars[c], item));
        }
    }

    // eps0 + z kappa at the layer's top, bottom and middle; undefined
    // without both depths.
    PointStrains At(double zt, double zb) const
    {
        const double z[3] = {zt, zb, (zt + zb) / 2.0};
        const bool known = IsDefined(zt) && IsDefined(zb);
        PointStrains strains;
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 3; ++c)
                strains[p][c] = known ? eps0[c] + z[p] * kappa[c] : DBL_MAX;
        return strains;
    }
};

// What a layer's point values are computed with: the rotations for its
// angle phi and the on-axis reduced stiffness Q of its ply. Setting it up
// stores the transformation at phi and computes the current ply's result at
// phi when missing.
class LayerOptics {
public:
    explicit LayerOptics(double phi) : rotation_(phi), toPly_(rotation_.TinvT), toLaminate_(rotation_.Tinv)
    {
        SetTransformationAngle(phi);
        if (CurrentOrNull(IT_PLY) != nullptr && PlyResultAt(phi) == nullptr)
            PlyCalc2DEng(phi);
        stiffness_ = PointMatrix{ItemMatrix(PlyResultAt(0.0), VRP_Q_bar)};
        stiffnessKnown_ = stiffness_.m != nullptr;
        for (int k = 0; stiffnessKnown_ && k < 9; ++k)
            stiffnessKnown_ = IsDefined(stiffness_.m[k]);
    }
    LayerOptics(const LayerOptics&) = delete;
    LayerOptics& operator=(const LayerOptics&) = delete;

    // The values of the three points: their laminate-axis strains, the
    // ply-axis strains, the ply stresses Q eps_ply and the laminate-axis
    // stresses rotated back; a point with an undefined strain, or a ply
    // without on-axis stiffness, gets undefined values.
    void Values(const PointStrains& lamStrains, PointValues& values) const
    {
        values.fill(DBL_MAX);
        for (int p = 0; p < 3; ++p) {
            const double* lamStrain = lamStrains[p].data();
            double* lamStrainOut = values.data() + 12 * p;
            double* plyStrain = lamStrainOut + 3;
            double* lamStress = lamStrainOut + 6;
            double* plyStress = lamStrainOut + 9;
            std::copy(lamStrain, lamStrain + 3, lamStrainOut);
            if (!IsDefined(lamStrain[0]) || !IsDefined(lamStrain[1]) || !IsDefined(lamStrain[2]))
                continue;
            MultiplyPointVector(toPly_, lamStrain, plyStrain);
            if (!stiffnessKnown_ || !IsDefined(plyStrain[0]) || !IsDefined(plyStrain[1]) ||
                !IsDefined(plyStrain[2]))
                continue;
            MultiplyPointVector(stiffness_, plyStrain, plyStress);
            MultiplyPointVector(toLaminate_, plyStress, lamStress);
        }
    }

private:
    PlyRotation rotation_;
    PointMatrix toPly_, toLaminate_;
    PointMatrix stiffness_{nullptr};
    bool stiffnessKnown_ = false;
};

// The free and stress-producing parts of a layer's thermal or moisture
// strains: the free expansion a v at each point (a the ply's coefficients at
// the layer's angle, scaled; v the layer's difference at the point,
// undefined as 0) and the total strain (undefined as 0) minus it.
void SplitHygroStrains(const HygroSplit& split, Handle plyResult, const std::array<double, 3>& differences,
                       const PointStrains& total, PointStrains& freeStrains, PointStrains& residualStrains)
{
    double a[3];
    for (int c = 0; c < 3; ++c) {
        double coefficient = GetItemDoubleVar(split.coefficients[c], plyResult);
        a[c] = IsDefined(coefficient) ? split.scale * coefficient : 0.0;
    }
    for (int p = 0; p < 3; ++p) {
        double v = ZeroIfUndefined(differences[p]);
        for (int c = 0; c < 3; ++c) {
            freeStrains[p][c] = a[c] * v;
            residualStrains[p][c] = ZeroIfUndefined(total[p][c]) - a[c] * v;
        }
    }
}

// The layer's differences of a load kind: those LamCalcLayerHygroTerms gave
// it, else undefined.
std::array<double, 3> DifferencesOf(const LayerDifferences& differences, size_t layer)
{
    return layer < differences.layers.size() ? differences.layers[layer] : std::array{DBL_MAX, DBL_MAX, DBL_MAX};
}

} // namespace

int LayerCalcStrainsAndStresses(Handle loading, int n, int loadType, double theta)
{
    const MidPlane midPlane{CurrentOrNull(IT_LAMLRSXX)};
    const PointVars pointVars{PointVarList};
    for (Handle layer : FirstLayers(CurrentLaminate(), n)) {
        SetCurrentItem(layer);
        double zt = GetItemDoubleVar(VRY_Lzt, layer);
        double zb = GetItemDoubleVar(VRY_Lzb, layer);
        double phi = GetItemDoubleVar(VRY_Ltheta, layer) + theta;
        SelectLayerPly(layer);
        // The layer result is current: its items are searched without making
        // it current again.
        if (FindOrCreateLayerResult(theta) == nullptr)
            continue;
        Handle item = LayerResponseOfType(loading, loadType);
        if (item != nullptr)
            SetCurrentItem(item);
        else if ((item = NewLayerItem(loading, loadType)) == nullptr)
            continue;
        const LayerOptics optics{phi};
        PointValues values;
        optics.Values(midPlane.At(zt, zb), values);
        pointVars.Write(item, values.data());
    }
    return 1;
}

int LamCalcLayerResponses(double theta, const ResponseParts& parts)
{
    Handle laminate = CurrentLaminate();
    Handle loading = GetItemPtrVar(VRL_hLoading, parts.response);
    if (laminate == nullptr || loading == nullptr)
        return 0;
    SetCurrentItem(parts.response);
    const int n = GetItemIntVar(laminate, VRL_n);
    if (n <= 0)
        return 0;

    // A laminate that stores only the failure items needs neither the
    // stress-producing parts of the thermal and moisture loads nor any
    // combined type after the actual loads of both parts.
    const bool failureItemsOnly = LamStoresFailureItemsOnly(laminate);
    const int sumCount = failureItemsOnly ? FAILURE_SUM_COUNT : SUM_COUNT;
    std::vector<MidPlane> midPlanes;
    for (const LayerStep& step : LayerSteps)
        midPlanes.emplace_back(parts.items[step.loadType]);
    const PointVars pointVars{PointVarList};
    const DoubleVarList<SHEAR_VALUE_COUNT> shearVars{ShearVarList};
    const double shearZeros[SHEAR_VALUE_COUNT] = {};
    const std::vector<Handle> layers = FirstLayers(laminate, n);
    for (size_t i = 0; i < layers.size(); ++i) {
        Handle layer = layers[i];
        SetCurrentItem(layer);
        double zt = GetItemDoubleVar(VRY_Lzt, layer);
        double zb = GetItemDoubleVar(VRY_Lzb, layer);
        double phi = GetItemDoubleVar(VRY_Ltheta, layer) + theta;
        Handle ply = SelectLayerPly(layer);
        Handle layerResult = FindOrCreateLayerResult(theta);
        if (layerResult == nullptr)
            continue;
        const LayerOptics optics{phi};
        // The split needs the ply's result at the layer's angle.
        Handle plyResult = ply != nullptr ? PlyResultAt(phi) : nullptr;

        // Every elementary load type of the layer on local arrays: the
        // point values of each load and of the free and stress-producing
        // parts of its thermal and moisture loads.
        struct StepValues {
            PointValues total, free, residual;
            bool split = false;
        };
        std::array<StepValues, STEP_COUNT> steps;
        LayerValueCache cache;
        for (int s = 0; s < STEP_COUNT; ++s) {
            const LayerStep& step = LayerSteps[s];
            const PointStrains strains = midPlanes[s].At(zt, zb);
            optics.Values(strains, steps[s].total);
            cache.Set(step.loadType, steps[s].total);
            if (step.split == nullptr || plyResult == nullptr)
                continue;
            const int base = step.part == LOAD_PART_VARIABLE ? 0 : LLR_CONST_ACT;
            PointStrains freeStrains, residualStrains;
            SplitHygroStrains(*step.split, plyResult, DifferencesOf(parts.differences[step.part][step.quantity], i),
                              strains, freeStrains, residualStrains);
            optics.Values(freeStrains, steps[s].free);
            cache.Set(base + step.split->free, steps[s].free);
            if (failureItemsOnly)
                continue;
            optics.Values(residualStrains, steps[s].residual);
            cache.Set(base + step.split->residual, steps[s].residual);
            steps[s].split = true;
        }

        // The items, each written once, in the order of the load types.
        if (!failureItemsOnly) {
            LayerItems items = CollectLayerItems(layerResult, loading);
            for (int s = 0; s < STEP_COUNT; ++s) {
                const LayerStep& step = LayerSteps[s];
                pointVars.Write(FindOrCreateLayerItem(items, loading, step.loadType), steps[s].total.data());
                if (!steps[s].split)
                    continue;
                const int base = step.part == LOAD_PART_VARIABLE ? 0 : LLR_CONST_ACT;
                pointVars.Write(FindOrCreateLayerItem(items, loading, base + step.split->free),
                                steps[s].free.data());
                pointVars.Write(FindOrCreateLayerItem(items, loading, base + step.split->residual),
                                steps[s].residual.data());
            }
        }
        for (int k = 0; k < sumCount; ++k) {
            const ResponseSum& sum = ResponseSums[k];
            const PointValues& values = cache.Combine(sum);
            if (failureItemsOnly && !IsFailureLoadType(sum.created))
                continue;
            Handle item = NewLayerItem(loading, sum.created);
            pointVars.Write(item, values.data());
            shearVars.Write(item, shearZeros);
        }
    }
    if (parts.items[LLR_CONST_MECH] != nullptr)
        SetCurrentItem(parts.items[LLR_CONST_MECH]);
    LamCalcFaceStresses(theta);
    return 1;
}
