// Laminate thermal and moisture terms: the resultants per unit temperature or
// moisture change that the free expansion of the plies produces, the layers'
// shares of them, and the laminate's expansion and curvature coefficients.
//
// With z growing downward and layer k between zt and zb (Jones, Mechanics of
// Composite Materials, 2nd ed., section 4.4), per unit change:
//   N = sum gamma_k (zb - zt),  M = 1/2 sum gamma_k (zb^2 - zt^2),
//   D = 1/3 sum gamma_k (zb^3 - zt^3),
// where gamma_k = Qbar_k alpha_k are the ply's stress coefficients at the
// layer's angle. The free laminate deforms by [[a, b], [b^T, d]] (N, M); with
// the curvature held at zero the strains are A^-1 N.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/layerterms_internal.h"
#include "laminate/plyangle_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// The variables of one family, each as (x, y, s).
struct HygroFamily {
    int (PlyResultContext::*plyAt)(double theta);
    int plyStress[3];             // gamma at the layer's angle (IT_PLYRES)
    int layerA[3], layerB[3], layerD[3]; // IT_LAYRES
    int lamA[3], lamB[3], lamD[3];       // IT_LAMRES
    int strain[3], curvature[3], zeroCurvatureStrain[3];
    int computedBit;
};

constexpr HygroFamily Thermal = {
    &PlyResultContext::ThermalAt,
    {VRP_gamma_t_x, VRP_gamma_t_y, VRP_gamma_t_s},
    {VRY_At0, VRY_At1, VRY_At2},
    {VRY_Bt0, VRY_Bt1, VRY_Bt2},
    {VRY_Dt0, VRY_Dt1, VRY_Dt2},
    {VRL_At_1, VRL_At_2, VRL_At_3},
    {VRL_Bt_1, VRL_Bt_2, VRL_Bt_3},
    {VRL_Dt_1, VRL_Dt_2, VRL_Dt_3},
    {VRL_alpha_x, VRL_alpha_y, VRL_alpha_s},
    {VRL_delta_x, VRL_delta_y, VRL_delta_s},
    {VRL_alpha_k_0_x, VRL_alpha_k_0_y, VRL_alpha_k_0_s},
    4,
};

constexpr HygroFamily Moisture = {
    &PlyResultContext::MoistureAt,
    {VRP_gamma_m_x, VRP_gamma_m_y, VRP_gamma_m_s},
    {VRY_Am0, VRY_Am1, VRY_Am2},
    {VRY_Bm0, VRY_Bm1, VRY_Bm2},
    {VRY_Dm0, VRY_Dm1, VRY_Dm2},
    {VRL_Am_1, VRL_Am_2, VRL_Am_3},
    {VRL_Bm_1, VRL_Bm_2, VRL_Bm_3},
    {VRL_Dm_1, VRL_Dm_2, VRL_Dm_3},
    {VRL_beta_x, VRL_beta_y, VRL_beta_s},
    {VRL_phi_x, VRL_phi_y, VRL_phi_s},
    {VRL_beta_k_0_x, VRL_beta_k_0_y, VRL_beta_k_0_s},
    8,
};

// The values of a family's laminate result variables, in the order of
// FamilyLists::laminate.
constexpr int LaminateValueCount = 18;

// The lists of one family's variables and the sums' term orders kept from
// the previous computation, which mostly had the same laminate.
struct FamilyLists {
    explicit FamilyLists(const HygroFamily& family)
        : plyStress{family.plyStress}, layer{Concatenated<9>({family.layerA, family.layerB, family.layerD}).data()},
          laminate{Concatenated<LaminateValueCount>({family.lamA, family.lamB, family.lamD, family.strain,
                                                     family.curvature, family.zeroCurvatureStrain})
                       .data()}
    {
    }

    template <int N>
    static std::array<int, N> Concatenated(std::initializer_list<const int*> triples)
    {
        std::array<int, N> vars{};
        int i = 0;
        for (const int* triple : triples)
            for (int c = 0; c < 3; ++c)
                vars[i++] = triple[c];
        return vars;
    }

    DoubleVarList<3> plyStress;
    DoubleVarList<9> layer;                         // A, B, D of a layer result
    DoubleVarList<LaminateValueCount> laminate;     // A, B, D, strain, curvature, zero-curvature strain
};

constexpr int LayerVars[4] = {VRY_Ltheta, VRY_Lt, VRY_Lzt, VRY_Lzb};

// PlaceOfTerms of the families' layer-result variables A, B, D.
int LayerTermsPlace()
{
    int vars[2][9];
    const HygroFamily* families[2] = {&Thermal, &Moisture};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c) {
            vars[f][c] = families[f]->layerA[c];
            vars[f][3 + c] = families[f]->layerB[c];
            vars[f][6 + c] = families[f]->layerD[c];
        }
    return PlaceOfTerms(vars[0], vars[1]);
}

struct HygroLists {
    DoubleVarList<4> layer{LayerVars};
    FamilyLists thermal{Thermal};
    FamilyLists moisture{Moisture};
    // The place of both families' layer terms in a layer result, as one
    // block of rows (see PlaceOfTerms); -1 when they do not sit so.
    int termsPlace = LayerTermsPlace();

    const FamilyLists& Of(const HygroFamily& family) const { return &family == &Thermal ? thermal : moisture; }
};

// The family's variables of the laminate result made undefined.
void SetFamilyUndefined(Handle result, const FamilyLists& lists)
{
    double undefined[LaminateValueCount];
    std::fill(undefined, undefined + LaminateValueCount, DBL_MAX);
    lists.laminate.Write(result, undefined);
}

// What one family's pass found of a layer.
struct LayerLookup {
    Handle layer;
    Handle ply;
    Handle result; // the layer's result at theta
    double angle;  // of the ply results: theta plus the layer's angle
    double t, zt, zb;
};

// The lookups of a thermal pass that found every layer's data, for the
// moisture pass that follows it; complete only then.
struct PassLookups {
    std::vector<LayerLookup> layers;
    bool complete = false;
};

// A ply's stress coefficients of a family at an angle, as a layer of one pass
// found them, with the ply result that holds them.
struct PlyStress {
    Handle ply;
    double angle;
    Handle plyResult;
    double gamma[3];
};

// The entry of known for the layer's ply and angle, null without one.
const PlyStress* KnownStress(const std::vector<PlyStress>& known, const LayerLookup& found)
{
    for (const PlyStress& entry : known)
        if (entry.ply == found.ply && entry.angle == found.angle)
            return &entry;
    return nullptr;
}

// The current-item steps of the last layer of a pass whose ply and angle an
// earlier layer had, held back until a later layer takes steps of its own or
// fails: those of the ply (the ply, the transformation angle, the ply result)
// and, when withLayer, those of the layer (the layer and its result) around
// them. Taken then, in their order, they leave what taking them at once
// leaves: the steps of a layer and those of a ply change current items of
// disjoint types, a ply step that runs sets its own angle first, and nothing
// else reads them in between.
class DeferredLayerSteps {
public:
    void Defer(const LayerLookup& found, Handle plyResult, bool withLayer)
    {
        found_ = found;
        plyResult_ = plyResult;
        withLayer_ = withLayer;
        pending_ = true;
    }

    void Take()
    {
        if (!pending_)
            return;
        pending_ = false;
        if (withLayer_)
            SetCurrentItem(found_.layer);
        SetCurrentItem(found_.ply);
        if (withLayer_)
            SetCurrentItem(found_.result);
        SetTransformationAngle(found_.angle);
        SetCurrentItem(plyResult_);
    }

private:
    LayerLookup found_{};
    Handle plyResult_ = nullptr;
    bool withLayer_ = false;
    bool pending_ = false;
};

// The family's stress coefficients of the layer's ply at its angle into
// gamma, after the ply's in-plane results when withInPlane, with the ply
// result current. For the ply and angle of an earlier layer of the pass (in
// known) the ply steps would find that layer's ply result again and only
// set the angle and select it: they are taken from there; else the steps run
// and what they give is added to known. False when the steps fail or give an
// undefined coefficient.
bool PlyStressCoefficients(const HygroFamily& family, const FamilyLists& lists, const LayerLookup& found,
                           bool withInPlane, PlyResultContext& plyResults, std::vector<PlyStress>& known,
                           double gamma[3])
{
    if (const PlyStress* entry = KnownStress(known, found)) {
        SetTransformationAngle(found.angle);
        SetCurrentItem(entry->plyResult);
        std::copy_n(entry->gamma, 3, gamma);
        return true;
    }
    if ((withInPlane && !plyResults.InPlaneAt(found.angle)) || !(plyResults.*family.plyAt)(found.angle))
        return false;
    Handle plyResult = GetCurrentItem(IT_PLYRES);
    lists.plyStress.Read(plyResult, gamma);
    if (!IsDefined(gamma[0]) || !IsDefined(gamma[1]) || !IsDefined(gamma[2]))
        return false;
    known.push_back({found.ply, found.angle, plyResult, {gamma[0], gamma[1], gamma[2]}});
    return true;
}

// The stress coefficients of the family at the layer's angle, with the layer,
// its ply, the layer result and the ply result current; found is filled as
// far as they are found. False when the layer's data or its ply are missing
// or the ply lacks in-plane or expansion constants. When mayDefer, the ply's
// current-item steps of a ply and angle an earlier layer had are held back in
// deferred; else (and before a failure) steps held back are taken first.
bool LayerStressCoefficients(const HygroFamily& family, const FamilyLists& lists, Handle layer, double theta,
                             PlyResultContext& plyResults, std::vector<PlyStress>& known, LayerLookup& found,
                             double gamma[3], bool mayDefer, DeferredLayerSteps& deferred)
{
    double layerValues[4];
    ForStoreLayout<HygroLists>().layer.Read(layer, layerValues);
    auto [layerAngle, t, zt, zb] = layerValues;
    found = {layer, GetItemPtrVar(VRY_LhPly, layer), nullptr, theta + layerAngle, t, zt, zb};
    const bool usable = IsDefined(layerAngle) && IsDefined(t) && IsDefined(zt) && IsDefined(zb) && found.ply != nullptr;
    const PlyStress* entry = usable && mayDefer ? KnownStress(known, found) : nullptr;
    if (entry == nullptr)
        deferred.Take();
    SetCurrentItem(layer);
    if (!usable)
        return false;
    if (entry == nullptr)
        SetCurrentItem(found.ply);
    if ((found.result = FindOrCreateLayerResult(theta)) == nullptr) {
        if (entry != nullptr) {
            deferred.Take();
            SetCurrentItem(found.ply);
        }
        return false;
    }
    if (entry == nullptr)
        return PlyStressCoefficients(family, lists, found, true, plyResults, known, gamma);
    std::copy_n(entry->gamma, 3, gamma);
    deferred.Defer(found, entry->plyResult, false);
    return true;
}

// LayerStressCoefficients of a layer that a complete earlier pass found: its
// data are the same, its result is found again and its ply's in-plane results
// at the angle are computed, so that they need not be looked up; the family's
// ply step sets the angle and the current ply result as the in-plane step
// would have before it. When mayDefer, all current-item steps of a ply and
// angle an earlier layer had are held back in deferred; else steps held back
// are taken first.
bool FoundLayerStressCoefficients(const HygroFamily& family, const FamilyLists& lists, const LayerLookup& found,
                                  PlyResultContext& plyResults, std::vector<PlyStress>& known, double gamma[3],
                                  bool mayDefer, DeferredLayerSteps& deferred)
{
    if (const PlyStress* entry = mayDefer ? KnownStress(known, found) : nullptr) {
        std::copy_n(entry->gamma, 3, gamma);
        deferred.Defer(found, entry->plyResult, true);
        return true;
    }
    deferred.Take();
    SetCurrentItem(found.layer);
    SetCurrentItem(found.ply);
    SetCurrentItem(found.result);
    return PlyStressCoefficients(family, lists, found, false, plyResults, known, gamma);
}

// The family at theta, computed into the laminate result item (current).
// False when a layer's data are missing; the laminate-level family is then
// left for the caller to make undefined. With earlier lookups the layers are
// taken from them, else what the pass finds is recorded in lookups (when
// given).
bool ComputeFamily(const HygroFamily& family, const FamilyLists& lists, Handle laminate, Handle result,
                   double theta, PlyResultContext& plyResults, PassLookups* lookups, const PassLookups* earlier)
{
    int layerCount = GetItemIntVar(laminate, VRL_n);
    if (layerCount < 0 || (layerCount > 0 && NthChildOfType(laminate, IT_LAYER, layerCount - 1) == nullptr))
        return false;
    if (lookups != nullptr) {
        lookups->layers.resize(layerCount);
        lookups->complete = false;
    }

    // One term per layer for each component of the three sums, at
    // terms[s * layerCount + k] for sum s (A x, y, s, B x, y, s, D x, y, s);
    // kept between calls with the orders that sort them, per family.
    thread_local std::vector<double> termBuffer;
    thread_local std::vector<int> orders[2][9];
    thread_local std::vector<PlyStress> known;
    termBuffer.assign(9 * static_cast<size_t>(layerCount), 0.0);
    known.clear();
    double* terms = termBuffer.data();
    // Layers before the last one hold back the current-item steps of a ply
    // and angle an earlier layer had; the last one takes its own.
    DeferredLayerSteps deferred;
    Handle layer = NthChildOfType(laminate, IT_LAYER, 0);
    for (int k = 0; k < layerCount; ++k, layer = layer->next) {
        while (layer->type != IT_LAYER)
            layer = layer->next;
        LayerLookup own;
        LayerLookup& found = lookups != nullptr ? lookups->layers[k] : own;
        double gamma[3];
        const bool mayDefer = k + 1 < layerCount;
        bool ok;
        if (earlier != nullptr) {
            found = earlier->layers[k];
            ok = FoundLayerStressCoefficients(family, lists, found, plyResults, known, gamma, mayDefer, deferred);
        } else {
            ok = LayerStressCoefficients(family, lists, layer, theta, plyResults, known, found, gamma, mayDefer,
                                         deferred);
        }
        if (!ok)
            return false;
        const auto [layerItem, ply, layerResult, angle, t, zt, zb] = found;
        double layerTerms[9];
        for (int c = 0; c < 3; ++c) {
            layerTerms[c] = t * gamma[c];
            layerTerms[3 + c] = gamma[c] * (zb * zb - zt * zt) / 2.0;
            layerTerms[6 + c] = gamma[c] * (zb * zb * zb - zt * zt * zt) / 3.0;
        }
        for (int s = 0; s < 9; ++s)
            terms[s * layerCount + k] = layerTerms[s];
        lists.layer.Write(found.result, layerTerms);
    }
    if (lookups != nullptr)
        lookups->complete = true;

    std::vector<int>* familyOrders = orders[&family == &Thermal ? 0 : 1];
    double sums[9]; // N, M, third
    // Terms that are all zeros (a family without expansion) sum to +0 from
    // +0, whatever their signs.
    const bool zeroTerms = std::all_of(terms, terms + 9 * layerCount, [](double term) { return term == 0.0; });
    for (int s = 0; s < 9; ++s)
        sums[s] = zeroTerms ? 0.0 : SortedSumInOrder(terms + s * layerCount, layerCount, familyOrders[s]);
    double compliance[36];
    SetCurrentItem(result);
    const double* A0 = ItemMatrixToRead(result, VRL_CA0);
    if (!BuildLamCompliance6(compliance) || A0 == nullptr || !IsDefined(A0[0]))
        return false;
    double values[LaminateValueCount];
    std::copy(sums, sums + 9, values);
    MatVec6Sorted(compliance, sums, values + 9);
    MatVec3Sorted(A0, sums, values + 15);
    lists.laminate.Write(result, values);
    return true;
}

// The family at theta into the current laminate's result. A pass over the
// layers records its lookups when given; the lookups of an earlier pass
// replace the layer lookups when complete and when the stiffness was known
// before (so that nothing computed since could have changed the layers).
int LamCalc2DHygro(const HygroFamily& family, double theta, PlyResultContext& plyResults, PassLookups* lookups,
                   const PassLookups* earlier)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return 0;
    Handle result = FindOrCreateLamResult(theta);
    if (result == nullptr)
        return 0;
    auto setComputed = [&] {
        SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | family.computedBit, result);
    };
    if (IsDefined(GetItemDoubleVar(family.lamA[0], result))) {
        setComputed();
        return 1;
    }
    const FamilyLists& lists = ForStoreLayout<HygroLists>().Of(family);
    if (GetItemIntVar(laminate, VRL_n) == 0) {
        // No layers: no resultants, and no stiffness to give coefficients.
        double values[LaminateValueCount];
        std::fill(values, values + 9, 0.0);
        std::fill(values + 9, values + LaminateValueCount, DBL_MAX);
        lists.laminate.Write(result, values);
        setComputed();
        return 1;
    }
    bool stiffnessKnownBefore = (GetItemIntVar(result, VRL_EgnCalcStat) & 1) != 0;
    bool stiffnessKnown = stiffnessKnownBefore || LamCalc2DStiff(theta) != 0;
    if (earlier != nullptr && (!earlier->complete || !stiffnessKnownBefore))
        earlier = nullptr;
    bool ok = stiffnessKnown && ComputeFamily(family, lists, laminate, result, theta, plyResults, lookups, earlier);
    SetCurrentItem(result);
    if (!ok) {
        SetFamilyUndefined(result, lists);
        return 0;
    }
    setComputed();
    return 1;
}

// Both families of a laminate whose plies expand neither with temperature
// nor with moisture (every expansion coefficient an exact zero of either
// sign), written as the two passes of LamCalc2DHygro write them, without
// their lookups and rotations. It applies when both families are missing
// from a result whose stiffness is known, every layer is usable and every
// ply result at a layer's angle holds the in-plane family and neither
// expansion family, as after a stiffness computation on new ply results.
//
// Such a pass writes, per ply, on axis (at the ply's first result at 0) the
// expansion coefficients (a1, a2, 0) and the stress coefficients Q a; at any
// other angle it rotates these zero vectors by finite transformations, which
// gives +0 throughout; the layers' terms are the products of these with
// their thicknesses and z factors, zeros that sum to +0. The laminate values
// are those of the zero sums: the same for both families.
struct ZeroPassLists;

class ZeroExpansionPass {
public:
    // True when the families were written (or the general passes ran after
    // the layer results could not all be made); false, with nothing changed
    // but the laminate result made current, when the shortcut does not apply.
    // With a walk (complete, of the current laminate at theta), the layers,
    // plies and ply results it holds are not looked up again.
    bool Run(double theta, const StiffnessWalk* walk);

private:
    struct PlyEntry {
        Handle ply;
        Handle zero; // the ply's first result at 0
        double expansion[2][3]; // thermal, moisture on axis
        double stress[2][3];
        bool stressPlusZero; // every stress coefficient +0
    };
    struct AngleEntry {
        Handle ply;
        double angle;
        Handle result;
        int plyIndex;
    };
    // A layer with the factors of its terms: t, zb^2 - zt^2 and
    // zb^3 - zt^3.
    struct LayerEntry {
        Handle layer;
        Handle ply;
        int angleIndex;
        double t, squares, cubes;
        Handle result;
    };

    bool Collect(Handle laminate, Handle result, double theta, const StiffnessWalk* walk);
    // The entry of the ply in plies_, added when missing; zero, when not
    // null, is the ply's first result at 0. -1 when the shortcut does not
    // apply to the ply.
    int PlyIndex(Handle ply, Handle zero);
    // The stress coefficients of the family that the passes find for the
    // layer: the on-axis ones at the ply's result at 0, else the rotated
    // zeros; null for those (+0 throughout).
    const double* Gamma(const LayerEntry& layer, int family) const;
    // True when every stress coefficient of both families that the passes
    // find for the layer is +0.
    bool StressPlusZero(const LayerEntry& layer) const;

    std::vector<PlyEntry> plies_;
    std::vector<AngleEntry> angles_;
    std::vector<LayerEntry> layers_;
    // The lists of the store's layout, found at the start of a run.
    const ZeroPassLists* lists_ = nullptr;
    const HygroLists* hygro_ = nullptr;
    const PlyResultContext::Rows* rows_ = nullptr;
};

// The lists the shortcut reads besides those of the passes.
struct ZeroPassLists {
    VarAtPlace<double> lamKey{VRL_theta};
    VarAtPlace<double> layerKey{VRY_theta};
    VarAtPlace<int> layerCount{VRL_n};
    VarAtPlace<int> calculationStatus{VRL_EgnCalcStat};
    VarAtPlace<Handle> layerPly{VRY_LhPly};
    VarAtPlace<double> qBar11{VRP_Q_bar_11};
    VarAtPlace<double> alphaX{VRP_alpha_x};
    VarAtPlace<double> betaX{VRP_beta_x};
    // The expansion and stress coefficients of both families in a ply
    // result, in the order the passes write them: thermal alpha, gamma_t,
    // moisture beta, gamma_m, each (x, y, s).
    static constexpr int PlyFamilyVars[12] = {VRP_alpha_x, VRP_alpha_y, VRP_alpha_s, VRP_gamma_t_x,
                                              VRP_gamma_t_y, VRP_gamma_t_s, VRP_beta_x, VRP_beta_y,
                                              VRP_beta_s, VRP_gamma_m_x, VRP_gamma_m_y, VRP_gamma_m_s};
    DoubleVarList<12> plyFamilies{PlyFamilyVars};
    // The compliances a, b, d and A0 of a laminate result.
    MatrixAtPlace compliance[4] = {{VRL_CA, SK_MAT3}, {VRL_CB, SK_MAT3}, {VRL_CD, SK_MAT3}, {VRL_CA0, SK_MAT3}};
    // The in-plane transformation and its inverse of the options item.
    MatrixAtPlace transformation[2] = {{VRG_T3, SK_MAT3}, {VRG_T3_inv, SK_MAT3}};
    // The first laminate value of each family, and whether the accessors
    // write the calculation status of laminate results at its place.
    VarAtPlace<double> thermalFirst{Thermal.lamA[0]};
    VarAtPlace<double> moistureFirst{Moisture.lamA[0]};
    bool statusAtPlace = DirectPlace(IT_LAMRES, VRL_EgnCalcStat, SK_INT) >= 0;
};

int ZeroExpansionPass::PlyIndex(Handle ply, Handle zero)
{
    for (size_t i = 0; i < plies_.size(); ++i)
        if (plies_[i].ply == ply)
            return static_cast<int>(i);
    const ZeroPassLists& lists = *lists_;
    const PlyResultContext::Rows& rows = *rows_;
    if (zero == nullptr)
        zero = FindChildByKey(ply, IT_PLYRES, rows.theta, 0.0);
    if (zero == nullptr || !IsDefined(lists.qBar11.Of(zero)) || IsDefined(lists.alphaX.Of(zero)) ||
        IsDefined(lists.betaX.Of(zero)))
        return -1;
    const double* Q = rows.qBar.Of(zero);
    PlyEntry entry{ply, zero, {}, {}, false};
    const int coefficientVars[2][2] = {{VRP_alpha_1, VRP_alpha_2}, {VRP_beta_1, VRP_beta_2}};
    for (int f = 0; f < 2; ++f) {
        const double a1 = GetPlyDoubleVar(coefficientVars[f][0], ply);
        const double a2 = GetPlyDoubleVar(coefficientVars[f][1], ply);
        if (!(a1 == 0.0 && a2 == 0.0))
            return -1;
        const double expansion[3] = {a1, a2, 0.0};
        const double stress[3] = {Q[0] * a1 + Q[1] * a2, Q[1] * a1 + Q[4] * a2, 0.0};
        if (!(stress[0] == 0.0 && stress[1] == 0.0))
            return -1;
        std::copy_n(expansion, 3, entry.expansion[f]);
        std::copy_n(stress, 3, entry.stress[f]);
    }
    uint64_t stressBits = 0;
    for (const double* stress : entry.stress)
        stressBits |= std::bit_cast<uint64_t>(stress[0]) | std::bit_cast<uint64_t>(stress[1]) |
                      std::bit_cast<uint64_t>(stress[2]);
    entry.stressPlusZero = stressBits == 0;
    plies_.push_back(entry);
    return static_cast<int>(plies_.size()) - 1;
}

const double* ZeroExpansionPass::Gamma(const LayerEntry& layer, int family) const
{
    const AngleEntry& at = angles_[layer.angleIndex];
    const PlyEntry& ply = plies_[at.plyIndex];
    return at.result == ply.zero ? ply.stress[family] : nullptr;
}

bool ZeroExpansionPass::StressPlusZero(const LayerEntry& layer) const
{
    const AngleEntry& at = angles_[layer.angleIndex];
    const PlyEntry& ply = plies_[at.plyIndex];
    return at.result != ply.zero || ply.stressPlusZero;
}

// The terms of a layer as ComputeFamily forms them.
void LayerTerms(double t, double squares, double cubes, const double gamma[3], double terms[9])
{
    for (int c = 0; c < 3; ++c) {
        terms[c] = t * gamma[c];
        terms[3 + c] = gamma[c] * squares / 2.0;
        terms[6 + c] = gamma[c] * cubes / 3.0;
    }
}

// The block of both families' layer terms in the layer result, row by row
// (A, B, D) the moisture terms and then the thermal ones (see
// PlaceOfTerms); null where they do not sit so.
double* TermRows(const HygroLists& lists, Handle result)
{
    if (lists.termsPlace < 0 || result->type != IT_LAYRES)
        return nullptr;
    return reinterpret_cast<double*>(reinterpret_cast<char*>(result) + lists.termsPlace);
}

// The layer terms of both families (thermal, moisture) into the layer
// result: into its block of rows where they sit so, else list by list.
void WriteLayerTerms(const HygroLists& lists, Handle result, const double (&terms)[2][9])
{
    double* rows = TermRows(lists, result);
    if (rows == nullptr) {
        lists.thermal.layer.Write(result, terms[0]);
        lists.moisture.layer.Write(result, terms[1]);
        return;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            rows[6 * r + c] = terms[1][3 * r + c];
            rows[6 * r + 3 + c] = terms[0][3 * r + c];
        }
}

bool ZeroExpansionPass::Collect(Handle laminate, Handle result, double theta, const StiffnessWalk* walk)
{
    const ZeroPassLists& lists = *lists_;
    const HygroLists& hygro = *hygro_;
    if (IsDefined(GetItemDoubleVar(Moisture.lamA[0], result)))
        return false;
    const int layerCount = lists.layerCount.Of(laminate);
    if (walk != nullptr && static_cast<int>(walk->layers.size()) != layerCount)
        walk = nullptr;
    // The stiffness that recorded a walk found as many layers.
    if (layerCount <= 0 || (lists.calculationStatus.Of(result) & 1) == 0 ||
        (walk == nullptr && NthChildOfType(laminate, IT_LAYER, layerCount - 1) == nullptr))
        return false;
    // The rotations of zero vectors give +0 only with finite transformations;
    // those the passes set are finite for finite angles.
    Handle options = GetCurrentItem(IT_GENERAL);
    const double* T = lists.transformation[0].Of(options);
    const double* Tinv = lists.transformation[1].Of(options);
    if (T == nullptr || Tinv == nullptr || !AllFinite(T, 9) || !AllFinite(Tinv, 9))
        return false;
    const PlyResultContext::Rows& rows = *rows_;
    plies_.clear();
    angles_.clear();
    layers_.clear();
    // While every layer so far is the walk's, the entries of angles_ are
    // those of the walk's plies and angles, in the same order.
    bool inStep = walk != nullptr;
    Handle layer = NthChildOfType(laminate, IT_LAYER, 0);
    for (int k = 0; k < layerCount; ++k, layer = layer->next) {
        while (layer->type != IT_LAYER)
            layer = layer->next;
        // The walk's record of the layer: its data as the stiffness read
        // them, and its ply's results when the layer's ply is the one the
        // stiffness found by name.
        const StiffnessWalk::Layer* walked = walk != nullptr ? &walk->layers[k] : nullptr;
        if (walked != nullptr && walked->layer != layer)
            walked = nullptr;
        double layerValues[4];
        if (walked != nullptr)
            std::copy_n(walked->values, 4, layerValues);
        else
            hygro.layer.Read(layer, layerValues);
        auto [layerAngle, t, zt, zb] = layerValues;
        Handle ply = lists.layerPly.Of(layer);
        if (walked != nullptr && (walked->ply != ply || walked->plyResult == nullptr))
            walked = nullptr;
        inStep = inStep && walked != nullptr;
        // The stiffness found the data of a walked layer defined and its ply.
        if (walked == nullptr &&
            (!IsDefined(layerAngle) || !IsDefined(t) || !IsDefined(zt) || !IsDefined(zb) || ply == nullptr))
            return false;
        const double angle = theta + layerAngle;
        if (!std::isfinite(angle))
            return false;
        int angleIndex = inStep && walked->entry < static_cast<int>(angles_.size()) ? walked->entry : -1;
        for (size_t i = 0; i < angles_.size() && angleIndex < 0; ++i)
            if (angles_[i].ply == ply && angles_[i].angle == angle)
                angleIndex = static_cast<int>(i);
        if (angleIndex < 0) {
            const int plyIndex = PlyIndex(ply, walked != nullptr ? walked->plyZero : nullptr);
            Handle plyResult = plyIndex < 0          ? nullptr
                               : walked != nullptr ? walked->plyResult
                                                   : FindChildByKey(ply, IT_PLYRES, rows.theta, angle);
            if (plyResult == nullptr || !IsDefined(lists.qBar11.Of(plyResult)) ||
                IsDefined(lists.alphaX.Of(plyResult)) || IsDefined(lists.betaX.Of(plyResult)))
                return false;
            angles_.push_back({ply, angle, plyResult, plyIndex});
            angleIndex = static_cast<int>(angles_.size()) - 1;
        }
        // Zero coefficients give zero terms with finite factors only.
        const double factors[3] = {t, zb * zb - zt * zt, zb * zb * zb - zt * zt * zt};
        if (!AllFinite(factors, 3))
            return false;
        layers_.push_back({layer, ply, angleIndex, factors[0], factors[1], factors[2], nullptr});
    }
    return true;
}

// The laminate values of a family whose sums are zeros, as ComputeFamily
// forms them from the result (current): the sums (+0), the compliance and
// A0 times them. The products of finite matrices with a zero vector are +0
// (MatVec6Sorted, MatVec3Sorted); other matrices are multiplied. False when
// ComputeFamily fails for want of the matrices.
bool ZeroSumValues(const ZeroPassLists& lists, Handle result, double values[LaminateValueCount])
{
    const double* matrices[4];
    for (int i = 0; i < 4; ++i) {
        matrices[i] = lists.compliance[i].Of(result);
        if (matrices[i] == nullptr || !IsDefined(matrices[i][0]))
            return false;
    }
    std::fill(values, values + LaminateValueCount, 0.0);
    if (AllFinite(matrices[0], 9) && AllFinite(matrices[1], 9) && AllFinite(matrices[2], 9) &&
        AllFinite(matrices[3], 9))
        return true;
    double compliance[36];
    if (!BuildLamCompliance6(compliance))
        return false;
    MatVec6Sorted(compliance, values, values + 9);
    MatVec3Sorted(matrices[3], values, values + 15);
    return true;
}

bool ZeroExpansionPass::Run(double theta, const StiffnessWalk* walk)
{
    Handle laminate = CurrentLaminate();
    if (laminate == nullptr)
        return false;
    lists_ = &ForStoreLayout<ZeroPassLists>();
    hygro_ = &ForStoreLayout<HygroLists>();
    rows_ = &ForStoreLayout<PlyResultContext::Rows>();
    const ZeroPassLists& lists = *lists_;
    if (walk != nullptr && !(walk->complete && walk->laminate == laminate && walk->result != nullptr &&
                             walk->result->parent == laminate &&
                             walk->thetaBits == std::bit_cast<uint64_t>(theta)))
        walk = nullptr;
    // The walk's result is the one the stiffness found, or made when none
    // was there, among the laminate's children: the first one at theta.
    Handle result = walk != nullptr ? walk->result : KeptLamResultAt(laminate, theta);
    if (result == nullptr)
        result = FindChildByKey(laminate, IT_LAMRES, lists.lamKey, theta);
    if (result == nullptr)
        return false;
    // As the first pass finds the result.
    SetCurrentItem(result);
    const bool thermalKnown = IsDefined(lists.thermalFirst.Of(result));
    if (thermalKnown && IsDefined(lists.moistureFirst.Of(result))) {
        // What the passes do with families they find computed: their bits
        // set in the status. Where it holds both already and the accessor
        // writes it at its place, that would leave it as it is.
        const int both = Thermal.computedBit | Moisture.computedBit;
        if (lists.statusAtPlace && result->type == IT_LAMRES &&
            (lists.calculationStatus.Of(result) & both) == both)
            return true;
        SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | Thermal.computedBit, result);
        SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | Moisture.computedBit, result);
        return true;
    }
    if (thermalKnown || !Collect(laminate, result, theta, walk))
        return false;
    double values[LaminateValueCount];
    if (!ZeroSumValues(lists, result, values))
        return false;

    // The layer results, found or made as FindOrCreateLayerResult finds or
    // makes them (the key read at its place); should one fail, the passes
    // run and find those made. The current items that the passes leave are
    // those the last layer makes current: the layer, its ply and its result
    // are made current for it, and before it only a ply that changes (which
    // makes IT_PLY the strength items' parent type); the other layers'
    // results are made at the end of their layers' children as
    // CreateStoreItem makes them when it stamps no creation time, without
    // making current what the last layer's steps make current again.
    const bool linkOnly = GetItemIdentVar(IT_LAYRES, IDENT_TIME) == 0;
    Handle currentPly = GetCurrentItem(IT_PLY);
    for (LayerEntry& entry : layers_) {
        const bool last = &entry == &layers_.back();
        if (last || !linkOnly)
            SetCurrentItem(entry.layer);
        if (last || currentPly != entry.ply)
            SetCurrentItem(currentPly = entry.ply);
        entry.result = FindChildByKey(entry.layer, IT_LAYRES, lists.layerKey, theta);
        if (entry.result != nullptr) {
            if (last || !linkOnly)
                SetCurrentItem(entry.result);
            continue;
        }
        if (last || !linkOnly) {
            entry.result = CreateStoreItem(IT_LAYRES);
        } else if ((entry.result = AllocItem(IT_LAYRES)) != nullptr && AppendChildItem(entry.layer, entry.result) != 0) {
            FreeItem(entry.result);
            entry.result = nullptr;
        }
        if (entry.result != nullptr) {
            lists.layerKey.Set(entry.result, theta);
        } else {
            PlyResultContext plyResults;
            LamCalc2DHygro(Thermal, theta, plyResults, nullptr, nullptr);
            LamCalc2DHygro(Moisture, theta, plyResults, nullptr, nullptr);
            return true;
        }
    }
    const HygroLists& hygro = *hygro_;
    for (const PlyEntry& ply : plies_) {
        double values[12];
        for (int f = 0; f < 2; ++f) {
            std::copy_n(ply.expansion[f], 3, values + 6 * f);
            std::copy_n(ply.stress[f], 3, values + 6 * f + 3);
        }
        lists.plyFamilies.Write(ply.zero, values);
    }
    const double zeros[12] = {};
    for (const AngleEntry& at : angles_)
        if (at.result != plies_[at.plyIndex].zero)
            lists.plyFamilies.Write(at.result, zeros);
    for (const LayerEntry& entry : layers_) {
        // The terms of +0 coefficients: each factor times +0, which halving
        // or dividing by 3 leaves as it is (the factors are finite); the
        // same for both families.
        const double z[3] = {entry.t * 0.0, entry.squares * 0.0, entry.cubes * 0.0};
        double* rows = TermRows(hygro, entry.result);
        if (rows != nullptr && StressPlusZero(entry)) {
            // Unrolled, so that the values go in pairs.
#pragma GCC unroll 3
            for (int r = 0; r < 3; ++r)
#pragma GCC unroll 6
                for (int i = 0; i < 6; ++i)
                    rows[6 * r + i] = z[r];
            continue;
        }
        double layerTerms[2][9];
        for (int f = 0; f < 2; ++f) {
            const double* gamma = Gamma(entry, f);
            if (gamma != nullptr) {
                LayerTerms(entry.t, entry.squares, entry.cubes, gamma, layerTerms[f]);
            } else if (f == 0) {
                for (int c = 0; c < 3; ++c) {
                    layerTerms[0][c] = z[0];
                    layerTerms[0][3 + c] = z[1];
                    layerTerms[0][6 + c] = z[2];
                }
            } else {
                std::copy_n(layerTerms[0], 9, layerTerms[1]);
            }
        }
        WriteLayerTerms(hygro, entry.result, layerTerms);
    }
    // Where the values and the status lie at their places (no accessor
    // runs), both families' values are written before both bits at once.
    hygro.thermal.laminate.Write(result, values);
    if (lists.statusAtPlace && result->type == IT_LAMRES && hygro.thermal.laminate.AllDirect() &&
        hygro.moisture.laminate.AllDirect()) {
        hygro.moisture.laminate.Write(result, values);
        lists.calculationStatus.Set(result, lists.calculationStatus.Of(result) | Thermal.computedBit |
                                                Moisture.computedBit);
    } else {
        SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | Thermal.computedBit, result);
        hygro.moisture.laminate.Write(result, values);
        SetItemIntVar(VRL_EgnCalcStat, GetItemIntVar(result, VRL_EgnCalcStat) | Moisture.computedBit, result);
    }

    // The current items and the transformation that the last layer of the
    // moisture pass leaves: its layer, ply and layer result (current after
    // the loop above), the angle and ply result at its angle, then the
    // laminate result.
    const LayerEntry& last = layers_.back();
    SetTransformationAngle(angles_[last.angleIndex].angle);
    SetCurrentItem(angles_[last.angleIndex].result);
    SetCurrentItem(result);
    return true;
}

} // namespace

int LamCalc2DThermal(double theta)
{
    PlyResultContext plyResults;
    return LamCalc2DHygro(Thermal, theta, plyResults, nullptr, nullptr);
}

int LamCalc2DMoisture(double theta)
{
    PlyResultContext plyResults;
    return LamCalc2DHygro(Moisture, theta, plyResults, nullptr, nullptr);
}

namespace {

void ThermalAndMoisture(double theta, const StiffnessWalk* walk)
{
    thread_local ZeroExpansionPass zeroPass;
    if (zeroPass.Run(theta, walk))
        return;
    thread_local PassLookups lookups;
    lookups.complete = false;
    PlyResultContext plyResults;
    LamCalc2DHygro(Thermal, theta, plyResults, &lookups, nullptr);
    LamCalc2DHygro(Moisture, theta, plyResults, nullptr, &lookups);
}

} // namespace

void LamCalc2DThermalAndMoisture(double theta)
{
    ThermalAndMoisture(theta, nullptr);
}

void LamCalc2DThermalAndMoistureAfter(double theta, const StiffnessWalk& walk)
{
    ThermalAndMoisture(theta, &walk);
}
