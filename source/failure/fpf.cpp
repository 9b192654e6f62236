// The first-ply-failure analysis of the current laminate under the current
// loading: the layer, point and result-kind loops over the evaluation state,
// the stresses each criterion sees and the reserve factors it leaves.
#include "failure/fpf_internal.h"

#include "failure/criteria_internal.h"

#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "special/special.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

Handle CurrentOrNull(int type)
{
    return CurrentCase != nullptr ? GetCurrentItem(type) : nullptr;
}

// The elements of a state list as GetHandleArrayElem reads them, the list
// looked at once: valid while its buffer, count and elements stay, as they
// do in the layer loop (only the set-up fills the lists of the
// first-ply-failure state).
class ListView {
public:
    ListView() = default;
    explicit ListView(const Array* list)
    {
        if (list != nullptr && list->kind == SK_HND_TBL && list->data != nullptr && list->count > 0) {
            data_ = static_cast<const Handle*>(list->data);
            count_ = list->count;
        }
    }

    // Null past the list's ends (one unsigned test takes both).
    Handle operator[](int i) const
    {
        return static_cast<unsigned>(i) < static_cast<unsigned>(count_) ? data_[i] : nullptr;
    }

private:
    const Handle* data_ = nullptr;
    int count_ = 0;
};

// The registry flags of the criterion; 0 without a registry.
uint32_t CriterionFlags(int criterion)
{
    const FailureCriterion* entry = FailureCriterionAt(criterion);
    return entry != nullptr ? entry->flags : 0;
}

// The evaluate function of the criterion; null without one (no registry).
FailureCriterionFunc CriterionEvaluate(int criterion)
{
    const FailureCriterion* entry = FailureCriterionAt(criterion);
    return entry != nullptr ? entry->evaluate : nullptr;
}

// Calls the evaluate function of the state's criterion; without one the value
// of the current kind is undefined, as for None.
void EvaluateCriterion(FailureEvalState* state, FailureCriterionFunc evaluate)
{
    if (evaluate != nullptr)
        evaluate(state);
    else
        state->kindValue[state->resultKind] = DBL_MAX;
}

// SetFailureFuncValue on the given state (the active one); small enough to
// go inline into the point loop, the naming out of line.
inline void ReportKindValue(FailureEvalState* state, const char* text, int fixedMode, double value)
{
    int k = state->resultKind;
    if (k < 0 || k >= MAX_RESULT_KINDS)
        return;
    state->kindValue[k] = value;
    if (!HasLayerCell(state))
        return;
    int i = state->layerIndex;
    if (fixedMode == 0) {
        double minimum = state->layerMinRF[k][i];
        if (minimum == 0.0)
            minimum = DBL_MAX;
        if (!IsMoreCriticalRF(value, minimum))
            return;
        state->layerMinRF[k][i] = value;
        if (state->namingDeferred) {
            state->pendingNamePoint[k] = state->point;
            state->pendingNameValue[k] = value;
            return;
        }
    } else {
        // A mode set now replaces one still to be named.
        state->pendingNamePoint[k] = 0;
        if (text != nullptr) {
            CopyModeText(state->modeTexts[k][i], text);
            return;
        }
    }
    NameFailureMode(value);
}

// The scaled and fixed stresses and strains of the parts' row under the
// coefficients of a kind into the state; the out-of-plane shear stresses when
// outOfPlane is set.
void SetPointStresses(FailureEvalState* state, const PointPartValues& parts, const KindCoefficients& f)
{
    const PartPointValues& constant = parts.constant;
    const PartPointValues& variable = parts.variable;
    int p = parts.p;
    for (int j = 0; j < 3; ++j) {
        double C = constant.stress[p][j];
        double V = variable.stress[p][j];
        state->stressScaled[j] = f.c * V + f.d * C;
        state->stressFixed[j] = f.b * V + f.a * C;
        C = constant.strain[p][j];
        V = variable.strain[p][j];
        state->strainScaled[j] = f.c * V + f.d * C;
        state->strainFixed[j] = f.b * V + f.a * C;
    }
    for (int j = 0; j < 2; ++j) {
        double scaled = 0.0;
        if (outOfPlane)
            scaled = f.c * variable.shear[p][j] + f.d * constant.shear[p][j];
        state->shearScaled[j] = scaled;
        state->shearFixed[j] = 0.0;
        state->shearStrains[j] = 0.0;
    }
}

// Whether the constant part of a point is zero in every component that
// PointIsLoaded weighs. The kinds 1 and 3 scale the constant part alone (their
// scaled stresses are 0 V + FoS^c C), so that there PointIsLoaded finds them
// unloaded, whatever the criterion but None, and makes them infinite.
inline bool HasNoScaledConstant(const PointPartValues& parts)
{
    const double* stress = parts.constant.stress[parts.p];
    const double* shear = parts.constant.shear[parts.p];
    return stress[0] == 0.0 && stress[1] == 0.0 && stress[2] == 0.0 &&
           (!outOfPlane || (shear[0] == 0.0 && shear[1] == 0.0));
}

// Whether the loading and the state's current layer have a constant load
// part.
bool LayerHasConstantPart(const FailureEvalState* state)
{
    return state->lamConstPart != nullptr && GetHandleArrayElem(state->layerConstParts, state->layerIndex) != nullptr;
}

// AdjustCombinedKinds for the current kind of a layer with or without a
// constant load part.
inline void AdjustKindValue(double* value, int k, bool hasConstant)
{
    // A load alone that fails (RF below 1, or critical) makes the combined
    // kind that leaves it fixed critical, even when the other load adds
    // nothing.
    auto fails = [](double rf) { return rf < 1.0 || rf == RF_CRIT; };
    if (hasConstant) {
        if (k == 2 && value[2] == DBL_INF && fails(value[1]))
            value[2] = RF_CRIT;
        if (k == 3 && value[3] == DBL_INF && fails(value[0]))
            value[3] = RF_CRIT;
    } else if (k == 1 || k == 3) {
        value[k] = DBL_MAX;
    }
}

inline void AdjustKindValues(FailureEvalState* state, bool hasConstant)
{
    AdjustKindValue(state->kindValue, state->resultKind, hasConstant);
}

// The variables of a layer failure result that a point loop sets: the RF,
// MS and 1/RF of each kind and point and the layer minimum of each kind.
constexpr int LAYER_MARGIN_VALUES = MAX_RESULT_KINDS * 3 * 3 + MAX_RESULT_KINDS;

// Those variables in the order of their numbers, which is the order of their
// places in the item, so that the list reads and writes them in a few runs,
// and the position in the list of each (for the store's layout).
struct MarginVarLists {
    int marginAt[MAX_RESULT_KINDS][3][3]; // [kind][point - 1][RF, MS, 1/RF]
    int minimumAt[MAX_RESULT_KINDS];
    DoubleVarList<LAYER_MARGIN_VALUES> all{Vars().data()};

    MarginVarLists()
    {
        const std::array<int, LAYER_MARGIN_VALUES> vars = Vars();
        auto positionOf = [&vars](int var) { return static_cast<int>(std::find(vars.begin(), vars.end(), var) - vars.begin()); };
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            for (int p = 0; p < 3; ++p) {
                const MarginVars& point = KindResult[k].points[p];
                marginAt[k][p][0] = positionOf(point.rf);
                marginAt[k][p][1] = positionOf(point.ms);
                marginAt[k][p][2] = positionOf(point.invRf);
            }
            minimumAt[k] = positionOf(KindResult[k].layerRF);
        }
    }

    static std::array<int, LAYER_MARGIN_VALUES> Vars()
    {
        std::array<int, LAYER_MARGIN_VALUES> vars;
        int* next = vars.data();
        for (const KindResultVars& kind : KindResult) {
            for (const MarginVars& point : kind.points) {
                *next++ = point.rf;
                *next++ = point.ms;
                *next++ = point.invRf;
            }
            *next++ = kind.layerRF;
        }
        std::sort(vars.begin(), vars.end());
        return vars;
    }
};

// The point margins and layer minima of one layer failure result while a
// point loop sets them: read from the result at the start and written back
// in one pass (Flush), those the loop left as they were read. Nothing for a
// null result.
class LayerMargins {
public:
    LayerMargins(Handle result, const MarginVarLists& lists) : result_(result), lists_(lists)
    {
        if (result_ != nullptr)
            lists_.all.Read(result_, values_);
    }

    // StorePointRF for the state's current layer, point and kind into the
    // kept values.
    void Store(FailureEvalState* state)
    {
        int i = state->layerIndex;
        int k = state->resultKind;
        int p = state->point;
        if (result_ == nullptr || p < EVAL_POINT_TOP || p > EVAL_POINT_BOTTOM)
            return;
        const int* at = lists_.marginAt[k][p - 1];
        double rf = state->kindValue[k];
        values_[at[0]] = rf;
        RFToMargins(rf, &values_[at[1]], &values_[at[2]]);
        double& minimum = values_[lists_.minimumAt[k]];
        if (!IsMoreCriticalRF(minimum, rf)) {
            minimum = rf;
            state->layerMinRF[k][i] = rf;
            state->criticalPoint[k][i] = p;
        }
    }

    void Flush() const
    {
        if (result_ != nullptr)
            lists_.all.Write(result_, values_);
    }

private:
    Handle result_;
    const MarginVarLists& lists_;
    double values_[LAYER_MARGIN_VALUES];
};

// The scaled and fixed values of a point and kind that a prepared criterion
// reads (its stresses, or its strains), and whether the point is loaded as
// PointIsLoaded finds it from the scaled stresses and, with outOfPlane, the
// scaled out-of-plane shear stresses.
struct ScaledPointValues {
    double scaled[3];
    double fixed[3];
    bool loaded;
};

// The values of the parts' row under the coefficients of a kind, with the
// arithmetic of SetPointStresses.
ScaledPointValues ScalePointValues(const PointPartValues& parts, const KindCoefficients& f, bool strains)
{
    constexpr double Negligible = 0.001; // as PointIsLoaded
    const PartPointValues& constant = parts.constant;
    const PartPointValues& variable = parts.variable;
    int p = parts.p;
    ScaledPointValues v;
    bool loaded = false;
    for (int j = 0; j < 3; ++j) {
        double C = constant.stress[p][j];
        double V = variable.stress[p][j];
        v.scaled[j] = f.c * V + f.d * C;
        v.fixed[j] = f.b * V + f.a * C;
        loaded = loaded || std::fabs(v.scaled[j]) > Negligible;
    }
    if (strains) {
        for (int j = 0; j < 3; ++j) {
            double C = constant.strain[p][j];
            double V = variable.strain[p][j];
            v.scaled[j] = f.c * V + f.d * C;
            v.fixed[j] = f.b * V + f.a * C;
        }
    }
    for (int j = 0; j < 2 && outOfPlane && !loaded; ++j)
        loaded = std::fabs(f.c * variable.shear[p][j] + f.d * constant.shear[p][j]) > Negligible;
    v.loaded = loaded;
    return v;
}

// The products of one array of a point's load parts (its stresses, strains or
// out-of-plane shear stresses) with the factors of safety and with zero. Each
// load coefficient of a result kind (KindLoadCoefficients) is FoS^v, FoS^c or
// 0, so that the values of every kind are sums of these products, in the
// order ScalePointValues adds them.
template <int N>
struct PartProducts {
    double vF[N], v0[N], cF[N], c0[N]; // FoS^v V, 0 V, FoS^c C, 0 C

    PartProducts(const double* V, const double* C, double fosVariable, double fosConstant)
    {
        for (int j = 0; j < N; ++j) {
            vF[j] = fosVariable * V[j];
            v0[j] = 0.0 * V[j];
            cF[j] = fosConstant * C[j];
            c0[j] = 0.0 * C[j];
        }
    }

    // The scaled values c V + d C of kind k (0 to 4).
    void Scaled(int k, double* out) const
    {
        const double* a = k == 1 || k == 3 ? v0 : vF;
        const double* b = k == 4 || k == 1 || k == 3 ? cF : c0;
        for (int j = 0; j < N; ++j)
            out[j] = a[j] + b[j];
    }

    // The fixed values b V + a C of kind k (0 to 4).
    void Fixed(int k, double* out) const
    {
        const double* a = k == 3 ? vF : v0;
        const double* b = k == 2 ? cF : c0;
        for (int j = 0; j < N; ++j)
            out[j] = a[j] + b[j];
    }
};

// ScalePointValues for every result kind of one point: the products of its
// parts are formed once.
class PointKindScaler {
public:
    PointKindScaler(const PointPartValues& parts, double fosVariable, double fosConstant, bool strains)
        : strains_(strains),
          stress_(parts.variable.stress[parts.p], parts.constant.stress[parts.p], fosVariable, fosConstant),
          strain_(strains ? parts.variable.strain[parts.p] : NoPartValues.strain[0],
                  strains ? parts.constant.strain[parts.p] : NoPartValues.strain[0], fosVariable, fosConstant),
          shear_(outOfPlane ? parts.variable.shear[parts.p] : NoPartValues.shear[0],
                 outOfPlane ? parts.constant.shear[parts.p] : NoPartValues.shear[0], fosVariable, fosConstant)
    {
    }

    // ScalePointValues with the coefficients of kind k (0 to 4).
    [[gnu::always_inline]] ScaledPointValues Values(int k) const
    {
        constexpr double Negligible = 0.001; // as PointIsLoaded
        ScaledPointValues v;
        stress_.Scaled(k, v.scaled);
        bool loaded = std::fabs(v.scaled[0]) > Negligible || std::fabs(v.scaled[1]) > Negligible ||
                      std::fabs(v.scaled[2]) > Negligible;
        if (strains_) {
            strain_.Scaled(k, v.scaled);
            strain_.Fixed(k, v.fixed);
        } else {
            stress_.Fixed(k, v.fixed);
        }
        if (outOfPlane && !loaded) {
            double shear[2];
            shear_.Scaled(k, shear);
            loaded = std::fabs(shear[0]) > Negligible || std::fabs(shear[1]) > Negligible;
        }
        v.loaded = loaded;
        return v;
    }

private:
    bool strains_;
    PartProducts<3> stress_;
    PartProducts<3> strain_;
    PartProducts<2> shear_;
};

// Whether two kinds of a point give a prepared criterion the same values,
// bit for bit, and so the same report.
bool SameScaledValues(const ScaledPointValues& a, const ScaledPointValues& b)
{
    auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
    bool equal = true;
    for (int j = 0; j < 3; ++j)
        equal = equal && same(a.scaled[j], b.scaled[j]) && same(a.fixed[j], b.fixed[j]);
    return equal;
}

// The point loop: every point of the list and the result kinds firstKind to
// endKind - 1. In the degraded pass each value goes to the layer's RF records.
// A mode is named once per kind, for the point that left the layer minimum:
// naming reads only what the loop does not change. The criterion, the point
// values of the layer's load parts, the load coefficients of the kinds, the
// layer's failure result and the margin lists are looked up once: nothing the
// loop calls changes them (the lists stay in place when the store's layout
// changes). The margins go to the result in one pass after the loop: nothing
// the loop calls reads them.
// A criterion that PreparedPlaneCriterion knows is prepared once for the
// layer and evaluated on local values; a kind whose values equal those of the
// point's previous kind takes its report. Nothing after the loop reads the
// state's point stresses before setting them (FetchPointStresses,
// FetchShearStation), so they are left as they were.
void FailureEvalPoints(FailureEvalState* state, const int* points, int pointCount, int firstKind, int endKind)
{
    FailureCriterionFunc evaluate = CriterionEvaluate(state->criterion);
    PreparedPlaneCriterion prepared;
    bool direct = state->criterion != CRIT_NONE && evaluate != nullptr && prepared.Prepare(state, evaluate);
    bool hasConstant = LayerHasConstantPart(state);
    LayerPointValues scratch;
    const LayerPointValues& values = CurrentLayerPointValues(state, scratch);
    KindCoefficients coefficients[MAX_RESULT_KINDS];
    for (int k = firstKind; k < endKind; ++k)
        coefficients[k] = KindLoadCoefficients(k, state->fosVariable, state->fosConstant);
    Handle result = state->degradedPass ? nullptr : GetHandleArrayElem(state->layerRFResults, state->layerIndex);
    LayerMargins margins(result, ForStoreLayout<MarginVarLists>());
    state->namingDeferred = 1;
    std::fill(std::begin(state->pendingNamePoint), std::end(state->pendingNamePoint), 0);
    for (int n = 0; n < pointCount; ++n) {
        state->point = points[n];
        PointPartValues parts = PointParts(values, state->point);
        bool constantUnloaded = state->criterion != CRIT_NONE && HasNoScaledConstant(parts);
        ScaledPointValues previous;
        PlanePointReport previousReport{0.0, nullptr};
        bool hasPrevious = false;
        for (int k = firstKind; k < endKind; ++k) {
            state->resultKind = k;
            if (constantUnloaded && (k == 1 || k == 3)) {
                state->kindValue[k] = DBL_INF;
            } else if (direct) {
                ScaledPointValues v = ScalePointValues(parts, coefficients[k], prepared.ReadsStrains());
                if (v.loaded) {
                    PlanePointReport report = hasPrevious && SameScaledValues(v, previous)
                                                  ? previousReport
                                                  : prepared.Report(v.scaled, v.fixed);
                    ReportKindValue(state, report.text, report.text != nullptr ? 1 : 0, report.rf);
                    previous = v;
                    previousReport = report;
                    hasPrevious = true;
                } else {
                    state->kindValue[k] = DBL_INF;
                }
            } else {
                SetPointStresses(state, parts, coefficients[k]);
                if (PointIsLoaded(-1))
                    EvaluateCriterion(state, evaluate);
            }
            AdjustKindValues(state, hasConstant);
            if (state->degradedPass)
                StoreLayerPointRF(state);
            else
                margins.Store(state);
        }
    }
    margins.Flush();
    state->namingDeferred = 0;
    NamePendingFailureModes(state);
}

// The station loop of the out-of-plane shear criteria, for the result kinds
// firstKind to endKind - 1.
void FailureEvalShearStations(FailureEvalState* state, int firstKind, int endKind)
{
    for (int s = 0; s < SHEAR_STATION_COUNT; ++s) {
        state->point = ShearStationPoint(s);
        for (int k = firstKind; k < endKind; ++k) {
            state->resultKind = k;
            FetchShearStation(s);
            if (PointIsLoaded(s))
                EvaluateCriterion(state, CriterionEvaluate(state->criterion));
            AdjustCombinedKinds();
            StoreShearStationRF(s);
        }
    }
}

// Whether the ply's class needs the out-of-plane shear stresses: foam and
// honeycomb cores and metal-sandwich cores.
bool PlyNeedsOutOfPlane(Handle ply)
{
    int physical = GetItemIntVar(ply, VRP_Physical);
    return physical == 1 || physical == 2 || physical == 6;
}

constexpr int TopAndBottom[] = {EVAL_POINT_TOP, EVAL_POINT_BOTTOM};
constexpr int MiddleOnly[] = {EVAL_POINT_MIDDLE};
constexpr int AllPoints[] = {EVAL_POINT_TOP, EVAL_POINT_MIDDLE, EVAL_POINT_BOTTOM};

// The places of the point margins and layer minima in a layer failure result,
// for a loop that writes them as memory; direct only when every one of them
// is at its place in items of the owner type. With them the places of a
// layer's criterion and ply, which the loop reads of each layer.
struct MarginPlaces {
    int point[MAX_RESULT_KINDS][3][3]; // [kind][point - 1][RF, MS, 1/RF]
    int minimum[MAX_RESULT_KINDS];
    int owner = -1;
    bool direct = true;
    const VarAtPlace<int> failureFunc{VRY_FFunc}; // the criterion of a layer
    const VarAtPlace<Handle> layerPly{VRY_LhPly}; // the ply of a layer

    MarginPlaces()
    {
        const int first = KindResult[0].layerRF;
        owner = first >= 0 && first < BUILTIN_VAR_COUNT ? GetVarDef(first)->ownerType : -1;
        auto place = [this](int var) {
            int at = DirectPlace(owner, var, SK_DOUBLE);
            direct = direct && at >= 0;
            return at;
        };
        for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
            for (int p = 0; p < 3; ++p) {
                const MarginVars& vars = KindResult[k].points[p];
                point[k][p][0] = place(vars.rf);
                point[k][p][1] = place(vars.ms);
                point[k][p][2] = place(vars.invRf);
            }
            minimum[k] = place(KindResult[k].layerRF);
        }
    }
};

// The value at a place of a layer failure result, which the plain layer loop
// reads and writes only through this.
inline double& LayerResultValue(Handle result, int place)
{
    return DoubleAt(result, place);
}

// Whether the built-in criterion at the index is one that
// PreparedPlaneCriterion prepares (maximum strain and stress, Tsai-Hill,
// Tsai-Wu, Hoffman, maximum fibre stress).
bool IsPlaneCriterionIndex(int index)
{
    return (index >= CRIT_MAX_STRAIN && index <= CRIT_HOFFMAN) || index == CRIT_MAX_FIBER_STRESS;
}

// What LoadStrengthValues completed of a strength item's allowables for a
// ply, kept from run to run with all it was worked out of: the allowables as
// read and, when the completion may have read them, the ply's E1, E2 and
// G12. Inputs equal to those bit for bit give the same completion.
struct KeptCompletion {
    bool valid = false;
    bool withModuli = false;
    double strengths[7];
    double strains[5];
    double moduli[3];
    double completedStrengths[7];
    double completedStrains[7];
};

// The completions of the last few strength items completed, the next one
// kept in place of the oldest.
struct KeptCompletions {
    static constexpr int Count = 4;
    KeptCompletion entries[Count];
    int next = 0;
};

thread_local KeptCompletions keptCompletions;

// The rows of a ply's E1, E2 and G12 for the store's layout: their places
// and getter callbacks, for reads that take the value as GetItemDoubleVar
// does (the address the getter gives, else the place) without looking the
// rows up. The owner is -1 when a row is not a double at a place of one type.
struct PlyModuliRows {
    static constexpr int Vars[3] = {VRP_E_1, VRP_E_2, VRP_G_12};
    int owner = -1;
    int places[3] = {};
    VarAddressCallback getters[3] = {};

    PlyModuliRows()
    {
        const VarDef* first = GetVarDef(Vars[0]);
        const int type = first != nullptr ? first->ownerType : -1;
        for (int j = 0; j < 3; ++j) {
            const VarDef* def = GetVarDef(Vars[j]);
            if (def == nullptr || def->kind != SK_DOUBLE || def->place < 0 || def->ownerType != type)
                return;
            places[j] = def->place;
            getters[j] = def->getter;
        }
        owner = type;
    }

    // The modulus j of the ply.
    double Read(Handle ply, int j) const
    {
        if (ply == nullptr || ply->type != owner)
            return GetItemDoubleVar(Vars[j], ply);
        void* address = nullptr;
        if (getters[j] != nullptr) {
            Handle cell = ply;
            address = getters[j](&cell);
        }
        if (address == nullptr)
            address = reinterpret_cast<char*>(ply) + places[j];
        return *static_cast<const double*>(address);
    }
};

// E1, E2 and G12 of the state's ply (not null), read once per ply while the
// state is claimed, as the completion of allowables reads them.
const double* StatePlyModuli(FailureEvalState* state)
{
    if (state->moduliPly != state->ply) {
        const PlyModuliRows& rows = ForStoreLayout<PlyModuliRows>();
        for (int j = 0; j < 3; ++j)
            state->plyModuli[j] = rows.Read(state->ply, j);
        state->moduliPly = state->ply;
    }
    return state->plyModuli;
}

// Gives allowables not completed for the state's ply (not null) a kept
// completion when they, and the ply's moduli where it read them, are those it
// was worked out of, so that LoadStrengthValues takes it as its own: took
// then set. Else the kept completion of the same allowables with other
// moduli, which the completion worked out now replaces; null for none.
KeptCompletion* TakeKeptCompletion(FailureEvalState* state, StrengthValues* values, bool& took)
{
    took = false;
    KeptCompletion* sameAllowables = nullptr;
    for (KeptCompletion& kept : keptCompletions.entries) {
        if (!kept.valid || std::memcmp(values->strengths, kept.strengths, sizeof kept.strengths) != 0 ||
            std::memcmp(values->strains, kept.strains, sizeof kept.strains) != 0)
            continue;
        if (kept.withModuli && std::memcmp(StatePlyModuli(state), kept.moduli, sizeof kept.moduli) != 0) {
            sameAllowables = &kept;
            continue;
        }
        std::memcpy(values->completedStrengths, kept.completedStrengths, sizeof kept.completedStrengths);
        std::memcpy(values->completedStrains, kept.completedStrains, sizeof kept.completedStrains);
        values->completedPly = state->ply;
        values->completed = true;
        took = true;
        return &kept;
    }
    return sameAllowables;
}

// Keeps the completion of the allowables for the state's ply (not null)
// that LoadStrengthValues has just worked out, with what it was worked out
// of: the moduli the state holds for the ply when the completion read them
// (one that reads none may leave the state's moduli of another ply). It
// replaces the given kept completion, else the oldest one.
void KeepCompletion(const FailureEvalState* state, const StrengthValues& values, KeptCompletion* replaced)
{
    if (!values.completed || values.completedPly != state->ply)
        return;
    KeptCompletions& all = keptCompletions;
    if (replaced == nullptr) {
        replaced = &all.entries[all.next];
        all.next = (all.next + 1) % KeptCompletions::Count;
    }
    KeptCompletion& kept = *replaced;
    std::memcpy(kept.strengths, values.strengths, sizeof kept.strengths);
    std::memcpy(kept.strains, values.strains, sizeof kept.strains);
    kept.withModuli = state->moduliPly == state->ply;
    if (kept.withModuli)
        std::memcpy(kept.moduli, state->plyModuli, sizeof kept.moduli);
    std::memcpy(kept.completedStrengths, values.completedStrengths, sizeof kept.completedStrengths);
    std::memcpy(kept.completedStrains, values.completedStrains, sizeof kept.completedStrains);
    kept.valid = true;
}

// What the plain layer loop works out for the first strength item of a run
// (its allowables completed for the ply, the criterion prepared for them and
// what that left in the state, what the naming read of them), kept for the
// next run: valid while the store's change count of the types those were
// read of stays (the ply and its environments, the strength items and sets,
// the options) with the store's layout, for the same state, strength item,
// ply and evaluate function, taken up by a run whose loop has set up nothing
// yet, as the run that kept it had not.
struct KeptPlaneSetUp {
    bool valid = false;
    // The change count and layout of the last set-up worked out: a set-up is
    // kept only when they are those of the one before, so that runs whose
    // inputs change every time (samples of a probabilistic run) copy nothing.
    bool seen = false;
    uint64_t seenChanges = 0;
    uint64_t seenLayout = 0;
    const FailureEvalState* state = nullptr;
    uint64_t changes = 0;
    uint64_t layout = 0;
    Handle strengthItem = nullptr;
    Handle ply = nullptr;
    FailureCriterionFunc evaluate = nullptr;
    StrengthValues values;
    PreparedPlaneCriterion prepared;
    double preparedStrengths[5];
    double preparedStrains[5];
    bool withNaming = false;
    ModeNamingCache naming;
    // What the set-up left in the state.
    double quadCoeffs[7];
    double tsaiWuInteraction;
    int tsaiWuRead;
    Handle moduliPly;
    double plyModuli[3];

    // The change count of the types the set-up reads.
    static uint64_t Changes()
    {
        return StoreChangeCount({IT_PLY, IT_PLYENVIRON, IT_STRESS, IT_STRESSSET, IT_GENERAL});
    }
};

thread_local KeptPlaneSetUp keptPlaneSetUp;

// The layers of the first-ply-failure pass that FailureEvalLayer would
// evaluate with a prepared plane criterion at their points, evaluated on
// local values with what layers share kept from layer to layer: the
// allowables of the last strength item, the criterion prepared for the last
// allowables, what the naming read of the last ply and allowables, the
// out-of-plane need of the last ply. Each such layer leaves the state, its
// failure result and its tables as FailureEvalLayer does, except the current
// items, which the caller sets (DeferredLayerFocus).
class PlainLayerLoop {
public:
    // With freshRows, until the loop reaches a layer its failure result holds
    // the minima the set-up wrote there (SetUpLayerResultItems: undefined,
    // at the places the loop reads, which hold them without callbacks; the
    // load-only set-up leaves them to the loop, which takes them undefined
    // without reading them) and its cells of the state's minima and critical
    // points what AllocResultTables put there (undefined, no point): every
    // writer of them during the loop writes those of the layer it is at.
    // With oweNamings, the namings NameVariableAlikeModes would do may be
    // left owed (OweVariableAlikeModes).
    PlainLayerLoop(FailureEvalState* state, bool freshRows, bool oweNamings = false)
        : state_(state), freshRows_(freshRows), oweNamings_(oweNamings), places_(ForStoreLayout<MarginPlaces>()),
          firstFailureStrengths_(state->firstFailureStrengths), rfResults_(state->layerRFResults),
          constParts_(state->layerConstParts)
    {
    }

    // The ply of a layer (not null), as GetItemPtrVar reads it.
    Handle PlyOf(Handle layer) const { return places_.layerPly.Of(layer); }

    // Whether the ply needs the out-of-plane shear stresses (PlyNeedsOutOfPlane).
    bool PlyNeedsOutOfPlaneStresses(Handle ply)
    {
        if (ply != needsPly_) {
            needsPly_ = ply;
            needs_ = PlyNeedsOutOfPlane(ply);
        }
        return needs_;
    }

    // Evaluates layer i, the state's current layer with its ply (not null)
    // and outOfPlane set for the ply, when it is such a layer: true, with the
    // strength item and failure result it would have made current; else
    // false, and nothing changed.
    bool Evaluate(int i, Handle& strengthItem, Handle& result)
    {
        FailureEvalState* state = state_;
        int criterion = places_.failureFunc.Of(state->layer);
        // A layer with the criterion, ply and strength item of the last
        // layer the loop evaluated finds everything set up as that layer
        // left it: the registry entry, the allowables loaded for the ply,
        // the criterion prepared for them.
        if (criterion == setUp_.criterion && state->ply == setUp_.ply && i < state->layerTableRoom) {
            strengthItem = firstFailureStrengths_[i];
            result = rfResults_[i];
            if (strengthItem == setUp_.strengthItem && result != nullptr && result->type == places_.owner) {
                msStressFlag = 0;
                state->criterion = criterion;
                if (setUp_.outOfPlane)
                    outOfPlane = 1;
                EvaluateAndName(i, result);
                return true;
            }
        }
        if (!IsPlaneCriterionIndex(criterion) || i >= state->layerTableRoom || !StateReady())
            return false;
        // The registry's entries keep their places and functions, and the
        // registry stays while the loop evaluates layers.
        if (criterion != entryIndex_) {
            if (FailureCriteriaCreated() == 0)
                return false;
            const FailureCriterion* found = FailureCriterionAt(criterion);
            if (found == nullptr || !PreparedPlaneCriterion::Prepares(found->evaluate))
                return false;
            entry_ = found;
            entryIndex_ = criterion;
        }
        const FailureCriterion* entry = entry_;
        strengthItem = firstFailureStrengths_[i];
        result = rfResults_[i];
        if (strengthItem == nullptr || result == nullptr || result->type != places_.owner)
            return false;
        // FailureEvalLayer and PrepareLayerCriterion.
        msStressFlag = 0;
        state->criterion = criterion;
        if ((entry->flags & FCF_OUT_OF_PLANE) != 0)
            outOfPlane = 1;
        // LoadLayerStrengths: the allowables of the first-failure strength
        // item, found once while the layers share the item.
        // A set-up kept by the run before is taken instead when it holds.
        if (strengthItem != strengthItem_ && !TakeKeptSetUp(strengthItem, entry->evaluate)) {
            strengthValues_ = CurrentLayerStrengthValues(state, 1, strengthScratch_);
            // Values read into the scratch are not kept for another layer,
            // nor is what the naming read of them.
            bool kept = strengthValues_ != &strengthScratch_;
            strengthItem_ = kept ? strengthItem : nullptr;
            if (!kept)
                naming_ = ModeNamingCache{};
        }
        // The state's strengths are those of the last layer when it was a
        // layer of the loop with the same allowables and ply (a layer
        // evaluated otherwise forgets them).
        if (strengthValues_ != loadedValues_ || state->ply != loadedPly_ || strengthValues_ == &strengthScratch_) {
            // A completion LoadStrengthValues works out now is kept for the
            // next run.
            const bool completes = !strengthValues_->completed || strengthValues_->completedPly != state->ply;
            bool took = false;
            KeptCompletion* kept = completes ? TakeKeptCompletion(state, strengthValues_, took) : nullptr;
            LoadStrengthValues(state, strengthValues_);
            if (completes && !took)
                KeepCompletion(state, *strengthValues_, kept);
            loadedValues_ = strengthValues_;
            loadedPly_ = state->ply;
            strengthsLoaded_ = true;
        }
        Prepare(entry->evaluate);
        if (keepSetUp_)
            KeepSetUp(strengthItem, entry->evaluate);
        // The next layer with the same criterion, ply and strength item
        // loads and prepares nothing, unless the allowables are the
        // scratch's, read again for every layer.
        setUp_ = strengthItem_ == strengthItem
                     ? LayerSetUp{criterion, state->ply, strengthItem, (entry->flags & FCF_OUT_OF_PLANE) != 0}
                     : LayerSetUp{};
        EvaluateAndName(i, result);
        return true;
    }

    // At the end of the loop: the naming cache kept with the set-up kept by
    // this run, while it holds what the naming read of its ply and
    // allowables and nothing the set-up read has changed since.
    void KeepNaming()
    {
        KeptPlaneSetUp& kept = keptPlaneSetUp;
        if (!kept.valid || keptBy_ != &kept)
            return;
        if (KeptPlaneSetUp::Changes() != kept.changes) {
            kept.valid = false;
            return;
        }
        if (naming_.ply == kept.ply && naming_.allowables == keptValues_) {
            kept.naming = naming_;
            kept.naming.allowables = &kept.values;
            kept.withNaming = true;
        }
    }

    // Forgets what the loop kept of the state and the registry: a layer
    // evaluated otherwise may change what the preparation and the strengths
    // left in the state, or run code that changes the registry.
    void ForgetStateCopies()
    {
        setUp_ = LayerSetUp{};
        keepSetUp_ = false;
        stateReady_ = 0;
        preparedFor_ = nullptr;
        loadedValues_ = nullptr;
        entryIndex_ = -1;
    }

private:
    // The reports a point loop works out inline: none (Report), those of a
    // quadratic criterion (QuadraticReport) or of three components
    // (ComponentsReport).
    enum class InlineReport { None, Quadratic, Components };

    // What an evaluation of a layer's points leaves to name: no kind (texts
    // reported), kinds 0, 2 and 4 of five alike at one point and load
    // factor, bit for bit, and not 1 and 3, or the kinds the state's pending
    // name points say (any).
    enum class Naming { None, Alike, Pending };

    // An evaluation of the points of layer i into its failure result
    // (EvaluatePoints).
    using Evaluation = Naming (*)(PlainLayerLoop& loop, int i, Handle result);

    // The points of layer i evaluated with the criterion as prepared, and
    // the modes left to name named.
    [[gnu::always_inline]] void EvaluateAndName(int i, Handle result)
    {
        FailureEvalState* state = state_;
        static_assert(MAX_RESULT_KINDS == 5);
        const int* pending = state->pendingNamePoint;
        const Naming naming = EvaluatePoints(i, result);
        if (naming == Naming::Alike)
            NameAlikeModes(i);
        else if (naming == Naming::Pending && (pending[0] | pending[1] | pending[2] | pending[3] | pending[4]) != 0)
            NamePlainLayerModes(state, strengthValues_, naming_, state->pointValues[i]);
    }

    // Whether nothing was set up yet by this loop, with the state as claimed
    // (no moduli and no interaction term read), as the set-up kept is made
    // and taken.
    bool Untouched() const
    {
        return strengthItem_ == nullptr && loadedValues_ == nullptr && preparedFor_ == nullptr &&
               state_->moduliPly == nullptr && state_->tsaiWuRead == 0;
    }

    // The set-up kept by an earlier run for the strength item, the state's
    // ply and the evaluate function, taken as its own by a loop that has set
    // up nothing yet: true when taken.
    bool TakeKeptSetUp(Handle strengthItem, FailureCriterionFunc evaluate)
    {
        FailureEvalState* state = state_;
        KeptPlaneSetUp& kept = keptPlaneSetUp;
        if (!kept.valid || kept.state != state || kept.strengthItem != strengthItem || kept.ply != state->ply ||
            kept.evaluate != evaluate || kept.layout != StoreLayoutGeneration() || !Untouched() ||
            kept.changes != KeptPlaneSetUp::Changes())
            return false;
        keepSetUp_ = false;
        strengthItem_ = strengthItem;
        strengthValues_ = &kept.values;
        LoadStrengthValues(state, strengthValues_);
        loadedValues_ = strengthValues_;
        loadedPly_ = state->ply;
        strengthsLoaded_ = false;
        prepared_ = kept.prepared;
        ChooseEvaluation();
        preparedFor_ = evaluate;
        std::memcpy(preparedStrengths_, kept.preparedStrengths, sizeof preparedStrengths_);
        std::memcpy(preparedStrains_, kept.preparedStrains, sizeof preparedStrains_);
        if (kept.withNaming)
            naming_ = kept.naming;
        std::memcpy(state->quadCoeffs, kept.quadCoeffs, sizeof kept.quadCoeffs);
        state->tsaiWuInteraction = kept.tsaiWuInteraction;
        state->tsaiWuRead = kept.tsaiWuRead;
        state->moduliPly = kept.moduliPly;
        std::memcpy(state->plyModuli, kept.plyModuli, sizeof kept.plyModuli);
        return true;
    }

    // Keeps the set-up the loop has just worked out at its first layer for
    // the next run, when the allowables it completed are kept in the state's
    // table.
    void KeepSetUp(Handle strengthItem, FailureCriterionFunc evaluate)
    {
        keepSetUp_ = false;
        const FailureEvalState* state = state_;
        KeptPlaneSetUp& kept = keptPlaneSetUp;
        kept.valid = false;
        const uint64_t changes = KeptPlaneSetUp::Changes();
        const uint64_t layout = StoreLayoutGeneration();
        const bool again = kept.seen && kept.seenChanges == changes && kept.seenLayout == layout;
        kept.seen = true;
        kept.seenChanges = changes;
        kept.seenLayout = layout;
        if (!again || strengthValues_ == &strengthScratch_ || strengthItem_ != strengthItem ||
            loadedValues_ != strengthValues_ || loadedPly_ != state->ply || preparedFor_ != evaluate ||
            !strengthValues_->completed || strengthValues_->completedPly != state->ply)
            return;
        kept.state = state;
        kept.strengthItem = strengthItem;
        kept.ply = state->ply;
        kept.evaluate = evaluate;
        kept.values = *strengthValues_;
        kept.prepared = prepared_;
        std::memcpy(kept.preparedStrengths, preparedStrengths_, sizeof preparedStrengths_);
        std::memcpy(kept.preparedStrains, preparedStrains_, sizeof preparedStrains_);
        kept.withNaming = false;
        std::memcpy(kept.quadCoeffs, state->quadCoeffs, sizeof kept.quadCoeffs);
        kept.tsaiWuInteraction = state->tsaiWuInteraction;
        kept.tsaiWuRead = state->tsaiWuRead;
        kept.moduliPly = state->moduliPly;
        std::memcpy(kept.plyModuli, state->plyModuli, sizeof kept.plyModuli);
        kept.layout = layout;
        kept.changes = changes;
        kept.valid = true;
        keptBy_ = &kept;
        keptValues_ = strengthValues_;
    }

    // Whether the state has the tables the loop writes, and the loop the
    // places of the margins and the state's kind count: what every layer of
    // the loop needs, worked out at its first layer (only a layer evaluated
    // otherwise may change the state's tables).
    bool StateReady()
    {
        if (stateReady_ == 0) {
            const FailureEvalState* state = state_;
            const bool ready = places_.direct && state->layerMinRF != nullptr && state->modeTexts != nullptr &&
                               state->criticalPoint != nullptr && state->pointValues != nullptr &&
                               state->allowables != nullptr && (resultKindCount == 3 || resultKindCount == 5);
            stateReady_ = ready ? 1 : -1;
        }
        return stateReady_ > 0;
    }

    // NamePlainLayerAlikeModes for layer i, whose kinds 0, 2 and 4 are left
    // alike to name by EvaluatePoints: from the variable part alone where the
    // constant part adds nothing to the failure values (NameVariableAlikeModes).
    // HasZeroConstantRows found the constant part's stresses +0 at the
    // layer's points and FoS^c times +0 +0.
    void NameAlikeModes(int i)
    {
        FailureEvalState* state = state_;
        const LayerPointValues& values = state->pointValues[i];
        const int point = state->pendingNamePoint[0];
        const double x = state->pendingNameValue[0];
        const double* strain = values.constant.strain[point - 1];
        static_assert(MiddleOnly[0] == 2 && TopAndBottom[0] == 1 && TopAndBottom[1] == 3);
        if (x < RF_CRIT && x != 0.0 &&
            (std::bit_cast<uint64_t>((x * state->fosConstant) * 0.0) | std::bit_cast<uint64_t>(strain[0]) |
             std::bit_cast<uint64_t>(strain[1]) | std::bit_cast<uint64_t>(strain[2])) == 0) {
            // Allowables read into the scratch change from layer to layer.
            if (!oweNamings_ || strengthValues_ == &strengthScratch_ ||
                !OweVariableAlikeModes(state, strengthValues_, naming_, values.variable, point, x))
                NameVariableAlikeModes(state, strengthValues_, naming_, values.variable, point, x);
        } else {
            NamePlainLayerAlikeModes(state, strengthValues_, naming_, values);
        }
    }

    // PreparedPlaneCriterion::Prepare, unless the criterion was prepared last
    // for the same allowables: that preparation holds, and the state holds
    // what it left there.
    void Prepare(FailureCriterionFunc evaluate)
    {
        const FailureEvalState* state = state_;
        // Only LoadStrengthValues changes the state's allowables between two
        // layers of the loop.
        const bool loaded = std::exchange(strengthsLoaded_, false);
        if (evaluate == preparedFor_ &&
            (!loaded || (std::memcmp(preparedStrengths_, state->strengths, sizeof preparedStrengths_) == 0 &&
                         std::memcmp(preparedStrains_, state->strainAllowables, sizeof preparedStrains_) == 0)))
            return;
        prepared_.Prepare(state_, evaluate);
        ChooseEvaluation();
        preparedFor_ = evaluate;
        std::memcpy(preparedStrengths_, state->strengths, sizeof preparedStrengths_);
        std::memcpy(preparedStrains_, state->strainAllowables, sizeof preparedStrains_);
    }

    // FailureEvalPoints of the first-ply-failure pass with the prepared
    // criterion at the layer's points and every result kind, the margins
    // written to the layer's failure result at their places and a reported
    // mode text copied to its cell once, the last one: the evaluation chosen
    // for the prepared criterion (ChooseEvaluation).
    Naming EvaluatePoints(int i, Handle result) { return evaluation_(*this, i, result); }

    // EvaluatePoints for the kind count, the values the criterion reads, the
    // point count (Count, as in EvaluateWithoutConstantAt), the report worked
    // out inline and whether the rows are fresh: EvaluateWithoutConstantAt
    // where HasZeroConstantRows, else EvaluatePointsOf.
    template <int Kinds, bool Strains, int Count, InlineReport Form, bool Fresh>
    static Naming EvaluatePointsAt(PlainLayerLoop& loop, int i, Handle result)
    {
        if (loop.constantScalesToZero_ && loop.HasZeroConstantRows<Strains, Count>(i))
            return loop.EvaluateWithoutConstantAt<Kinds, Strains, Count, Form, Fresh>(i, result);
        loop.EvaluatePointsOf<Kinds, Strains>(i, result);
        return Naming::Pending;
    }

    // Whether the constant part of layer i is +0, bit for bit, in every value
    // the points of the layer read (the stresses, the strains when strains
    // is set, the out-of-plane shear stresses with outOfPlane), at its Count
    // points (the middle one, else the top and the bottom), when FoS^c times
    // +0 is +0 as well (constantScalesToZero_): then every product with the
    // constant part is +0, which adds nothing to a sum but turns -0 into +0.
    template <bool Strains, int Count>
    [[gnu::always_inline]] bool HasZeroConstantRows(int i) const
    {
        constexpr bool strains = Strains;
        const PartPointValues& constant = state_->pointValues[i].constant;
        auto bitsOf = [](const double* row) {
            return std::bit_cast<uint64_t>(row[0]) | std::bit_cast<uint64_t>(row[1]) | std::bit_cast<uint64_t>(row[2]);
        };
        // The values of the point p - 1 that the points read.
        auto pointBits = [&](int p) {
            uint64_t bits = bitsOf(constant.stress[p]);
            if (strains)
                bits |= bitsOf(constant.strain[p]);
            if (outOfPlane)
                bits |= std::bit_cast<uint64_t>(constant.shear[p][0]) | std::bit_cast<uint64_t>(constant.shear[p][1]);
            return bits;
        };
        static_assert(MiddleOnly[0] == 2 && TopAndBottom[0] == 1 && TopAndBottom[1] == 3);
        return (Count == 1 ? pointBits(1) : pointBits(0) | pointBits(2)) == 0;
    }

    // EvaluatePointsAt for the kind count and the values the criterion
    // reads. On a layer whose constant part HasZeroConstantRows finds +0
    // (EvaluateWithoutConstantAt), every product with it being +0, the
    // variable load alone (0), with the constant fixed (2) and both together
    // (4) give the criterion the same values, FoS^v V + 0 scaled and 0 V + 0
    // fixed, and so one report, which AdjustKindValue leaves (kind 2 changes
    // only after a failing kind 1); the constant load alone (1) and with the
    // variable fixed (3) scale nothing and are infinite before
    // AdjustKindValue. The report is worked out once per point. Kinds 0, 2
    // and 4 that start from the same minima and critical point stay alike,
    // so that the bookkeeping of kind 0 serves them all; the margins are
    // written at their places as they are worked out (nothing reads them
    // during the loop); when kinds 0, 2 and 4 of five are left to name, they
    // are left alike, which leaves 1 and 3 none.
    template <int Kinds, bool Strains>
    Evaluation EvaluationOf() const
    {
        // A quadratic criterion and one of three components report inline,
        // each in a loop of its own.
        if (!Strains && prepared_.Quadratic())
            return EvaluationIn<Kinds, Strains, InlineReport::Quadratic>();
        if (prepared_.ThreeComponents())
            return EvaluationIn<Kinds, Strains, InlineReport::Components>();
        return EvaluationIn<Kinds, Strains, InlineReport::None>();
    }

    // EvaluationOf the prepared criterion, chosen once for each preparation:
    // the kind count, the middle plane, whether the rows are fresh and FoS^c
    // stay through the loop.
    void ChooseEvaluation()
    {
        const bool strains = prepared_.ReadsStrains();
        if (resultKindCount == 5)
            evaluation_ = strains ? EvaluationOf<5, true>() : EvaluationOf<5, false>();
        else
            evaluation_ = strains ? EvaluationOf<3, true>() : EvaluationOf<3, false>();
        constantScalesToZero_ = std::bit_cast<uint64_t>(state_->fosConstant * 0.0) == 0;
    }

    // The report of the prepared criterion at a point, as the loop of Form
    // works it out.
    template <InlineReport Form>
    [[gnu::always_inline]] PlanePointReport ReportOf(const double scaled[3], const double fixed[3]) const
    {
        if constexpr (Form == InlineReport::Quadratic)
            return prepared_.QuadraticReport(scaled, fixed);
        else if constexpr (Form == InlineReport::Components)
            return prepared_.ComponentsReport(scaled, fixed);
        else
            return prepared_.Report(scaled, fixed);
    }

    // EvaluationOf at the layer's points, for layers that start as the
    // set-up left them (freshRows_) or not.
    template <int Kinds, bool Strains, InlineReport Form>
    Evaluation EvaluationIn() const
    {
        if (freshRows_)
            return state_->midPlane ? &PlainLayerLoop::EvaluatePointsAt<Kinds, Strains, 1, Form, true>
                                    : &PlainLayerLoop::EvaluatePointsAt<Kinds, Strains, 2, Form, true>;
        return state_->midPlane ? &PlainLayerLoop::EvaluatePointsAt<Kinds, Strains, 1, Form, false>
                                : &PlainLayerLoop::EvaluatePointsAt<Kinds, Strains, 2, Form, false>;
    }

    // Where the kinds of a layer start: the layer minima in its failure
    // result and the state, and the critical points.
    struct KindStart {
        double minimum[MAX_RESULT_KINDS];
        double layerMin[MAX_RESULT_KINDS];
        int criticalPoint[MAX_RESULT_KINDS];
    };

    // EvaluationOf at the Count points of a layer whose constant part is +0
    // (HasZeroConstantRows): the middle one (1), else the top and the bottom
    // (2). The criterion reports at the points first, on their own: none
    // reads what the bookkeeping of a point writes. The bookkeeping is the
    // one for kinds that start alike when 2 and 4 (of Kinds) start where 0
    // does, bit for bit. Form says which report is worked out inline
    // (ReportOf). Fresh for a layer whose failure result and cells of the
    // state's tables hold what the set-up left there (freshRows_): the minima
    // undefined, no point.
    template <int Kinds, bool Strains, int Count, InlineReport Form, bool Fresh>
    [[gnu::always_inline]] Naming EvaluateWithoutConstantAt(int i, Handle result)
    {
        constexpr double Negligible = 0.001; // as PointIsLoaded
        FailureEvalState* state = state_;
        const MarginPlaces& places = places_;
        constexpr int kinds = Kinds;
        const PartPointValues& variable = state->pointValues[i].variable;
        const double fv = state->fosVariable;
        static_assert(Count == 1 || Count == 2);
        constexpr int count = Count;
        const int* points = Count == 1 ? MiddleOnly : TopAndBottom;
        PlanePointReport reports[Count];
        bool loadedAt[Count];
        const bool shearLoads = outOfPlane != 0; // no report changes it
#pragma GCC unroll 2
        for (int n = 0; n < count; ++n) {
            const int p = points[n] - 1;
            double scaled[3], fixed[3];
            // The three tests of each point taken together (no test has an
            // effect).
            for (int j = 0; j < 3; ++j)
                scaled[j] = fv * variable.stress[p][j] + 0.0;
            bool loaded = (std::fabs(scaled[0]) > Negligible) | (std::fabs(scaled[1]) > Negligible) |
                          (std::fabs(scaled[2]) > Negligible);
            // A quadratic criterion at a loaded point whose fixed values are
            // +0, as 0 s + 0 gives them for finite stresses, which scaled
            // values within their bound have (QuadraticReportOnZeros).
            if constexpr (Form == InlineReport::Quadratic && !Strains) {
                if (loaded && prepared_.QuadraticReportOnZeros(scaled, reports[n])) {
                    loadedAt[n] = true;
                    continue;
                }
            }
            if (Strains) {
                for (int j = 0; j < 3; ++j) {
                    scaled[j] = fv * variable.strain[p][j] + 0.0;
                    fixed[j] = 0.0 * variable.strain[p][j] + 0.0;
                }
            } else {
                for (int j = 0; j < 3; ++j)
                    fixed[j] = 0.0 * variable.stress[p][j] + 0.0;
            }
            if (shearLoads && !loaded)
                loaded = std::fabs(fv * variable.shear[p][0] + 0.0) > Negligible ||
                         std::fabs(fv * variable.shear[p][1] + 0.0) > Negligible;
            reports[n] = PlanePointReport{DBL_INF, nullptr};
            if (loaded)
                reports[n] = ReportOf<Form>(scaled, fixed);
            loadedAt[n] = loaded;
        }
        KindStart start;
        auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
        bool alike = true;
        if (Fresh) {
            // Kinds that start alike.
#pragma GCC unroll 5
            for (int k = 0; k < kinds; ++k) {
                start.minimum[k] = DBL_MAX;
                start.layerMin[k] = DBL_MAX;
                start.criticalPoint[k] = 0;
            }
        } else {
#pragma GCC unroll 5
            for (int k = 0; k < kinds; ++k) {
                start.minimum[k] = LayerResultValue(result, places.minimum[k]);
                start.layerMin[k] = state->layerMinRF[k][i];
                start.criticalPoint[k] = state->criticalPoint[k][i];
            }
            for (int k = 2; k < kinds; k += 2)
                alike = alike && same(start.minimum[k], start.minimum[0]) &&
                        same(start.layerMin[k], start.layerMin[0]) &&
                        start.criticalPoint[k] == start.criticalPoint[0];
        }
        return alike ? KeepPointValues<Kinds, Count, true>(i, result, reports, loadedAt, start)
                     : KeepPointValues<Kinds, Count, false>(i, result, reports, loadedAt, start);
    }

    // The bookkeeping of EvaluateWithoutConstantAt with the reports at the
    // points, kinds 0, 2 and 4 alike or not.
    template <int Kinds, int Count, bool Alike>
    [[gnu::always_inline]] Naming KeepPointValues(int i, Handle result, const PlanePointReport* reports,
                                                const bool* loadedAt, const KindStart& start)
    {
        FailureEvalState* state = state_;
        const MarginPlaces& places = places_;
        constexpr int kinds = Kinds;
        constexpr int count = Count;
        const int* points = Count == 1 ? MiddleOnly : TopAndBottom;
        const bool hasConstant = state->lamConstPart != nullptr && constParts_[i] != nullptr;
        double value[MAX_RESULT_KINDS];
        double minimum[MAX_RESULT_KINDS];
        double layerMin[MAX_RESULT_KINDS];
        int criticalPoint[MAX_RESULT_KINDS];
        int namePoint[MAX_RESULT_KINDS] = {};
        bool nameSet[MAX_RESULT_KINDS] = {};
        const char* text[MAX_RESULT_KINDS] = {};
#pragma GCC unroll 5
        for (int k = 0; k < kinds; ++k) {
            minimum[k] = start.minimum[k];
            layerMin[k] = start.layerMin[k];
            criticalPoint[k] = start.criticalPoint[k];
        }
        constexpr bool alike = Alike;
        // The margins of kind k at point p.
        auto store = [&](int k, int p, double rf, double ms, double invRf) {
            const int* at = places.point[k][p];
            LayerResultValue(result, at[0]) = rf;
            LayerResultValue(result, at[1]) = ms;
            LayerResultValue(result, at[2]) = invRf;
        };
        int point = 0;
#pragma GCC unroll 2
        for (int n = 0; n < count; ++n) {
            point = points[n];
            const int p = point - 1;
            const PlanePointReport report = reports[n];
            const bool loaded = loadedAt[n];
            const double rf = report.rf;
            // A reserve factor below the critical marker is none of the
            // markers: RFToMargins gives RF - 1 and 1 / RF, and
            // IsMoreCriticalRF of it and another value needs no test for a
            // marker but the critical one of the other value.
            const bool ordinary = rf < RF_CRIT;
            double ms, invRf;
            if (ordinary) {
                ms = rf - 1.0;
                invRf = 1.0 / rf;
            } else {
                RFToMargins(rf, &ms, &invRf);
            }
#pragma GCC unroll 3
            for (int k = 0; k < kinds; k += 2) {
                value[k] = rf;
                store(k, p, rf, ms, invRf);
                if (alike && k > 0)
                    continue;
                // ReportKindValue with its naming deferred.
                if (report.text != nullptr) {
                    namePoint[k] = 0;
                    text[k] = report.text;
                } else if (loaded) {
                    const double l = layerMin[k];
                    if (ordinary ? l == 0.0 || (l != RF_CRIT && rf < l)
                                 : IsMoreCriticalRF(rf, l == 0.0 ? DBL_MAX : l) != 0) {
                        layerMin[k] = rf;
                        namePoint[k] = point;
                        nameSet[k] = true;
                        state->pendingNameValue[k] = rf;
                    }
                }
                // LayerMargins::Store of the minimum.
                const double m = minimum[k];
                const bool moreCritical = ordinary ? m < rf || m == RF_CRIT : IsMoreCriticalRF(m, rf) != 0;
                if (!moreCritical) {
                    minimum[k] = rf;
                    layerMin[k] = rf;
                    criticalPoint[k] = point;
                }
            }
            // AdjustKindValue of kinds 1 and 3: undefined without a constant
            // part; else infinite, or critical for kind 3 when kind 0 fails.
            // RFToMargins of those markers: undefined and critical give
            // themselves, infinite gives MS infinite and 1/RF 0.
#pragma GCC unroll 2
            for (int k = 1; k < kinds; k += 2) {
                double rfk = DBL_MAX, msk = DBL_MAX, invRfk = DBL_MAX;
                bool critical = false;
                if (hasConstant) {
                    if (k == 3 && (ordinary ? rf < 1.0 : rf == RF_CRIT)) {
                        rfk = msk = invRfk = RF_CRIT;
                        critical = true;
                    } else {
                        rfk = msk = DBL_INF;
                        invRfk = 0.0;
                    }
                }
                value[k] = rfk;
                store(k, p, rfk, msk, invRfk);
                // LayerMargins::Store of the minimum at a marker: none is more
                // critical than the critical one; of the others, a minimum
                // below the infinite one is more critical than the infinite
                // one, and one below the undefined one, but the infinite
                // one, than the undefined one (IsMoreCriticalRF).
                const double m = minimum[k];
                const bool replaced =
                    critical || (hasConstant ? !(m < DBL_INF) : !(m < DBL_MAX) || m == DBL_INF);
                if (replaced) {
                    minimum[k] = rfk;
                    layerMin[k] = rfk;
                    criticalPoint[k] = point;
                }
            }
        }
        for (int k = 2; k < kinds && alike; k += 2) {
            minimum[k] = minimum[0];
            layerMin[k] = layerMin[0];
            criticalPoint[k] = criticalPoint[0];
            namePoint[k] = namePoint[0];
            text[k] = text[0];
            if (nameSet[0])
                state->pendingNameValue[k] = state->pendingNameValue[0];
        }
#pragma GCC unroll 5
        for (int k = 0; k < kinds; ++k) {
            LayerResultValue(result, places.minimum[k]) = minimum[k];
            state->kindValue[k] = value[k];
            state->layerMinRF[k][i] = layerMin[k];
            state->criticalPoint[k][i] = criticalPoint[k];
        }
        std::copy(std::begin(namePoint), std::end(namePoint), state->pendingNamePoint);
        state->point = point;
        state->resultKind = kinds - 1;
        state->namingDeferred = 0;
        // The texts last, once every value is stored (nothing reads them in
        // between), so that no value waits across a text copy.
#pragma GCC unroll 5
        for (int k = 0; k < kinds; ++k) {
            // A text reported after the last mode left to name stays; kinds
            // alike take the text of kind 0 from its cell (the texts are
            // read up to their ends).
            if (text[k] != nullptr && namePoint[k] == 0) {
                if (alike && k > 0 && k % 2 == 0)
                    std::memcpy(state->modeTexts[k][i], state->modeTexts[0][i], FAILURE_MODE_TEXT_SIZE);
                else
                    CopyModeText(state->modeTexts[k][i], text[k]);
            }
        }
        if (kinds == 5 && alike && namePoint[0] != 0)
            return Naming::Alike;
        // The name points just copied to the state's.
        int named = 0;
#pragma GCC unroll 5
        for (int k = 0; k < MAX_RESULT_KINDS; ++k)
            named |= namePoint[k];
        return named != 0 ? Naming::Pending : Naming::None;
    }

    // EvaluatePoints for the kind count and the values the criterion reads
    // (one copy for each, not one for each evaluation of EvaluatePointsAt).
    template <int Kinds, bool Strains>
    [[gnu::noinline]] void EvaluatePointsOf(int i, Handle result)
    {
        FailureEvalState* state = state_;
        const MarginPlaces& places = places_;
        constexpr int kinds = Kinds;
        const bool hasConstant = state->lamConstPart != nullptr && constParts_[i] != nullptr;
        const LayerPointValues& values = state->pointValues[i];
        // The loop works on copies of what it changes in the state and the
        // result, written back after it: nothing it calls reads them.
        double value[MAX_RESULT_KINDS];      // kindValue
        double minimum[MAX_RESULT_KINDS];    // the result's layer minima
        double layerMin[MAX_RESULT_KINDS];   // layerMinRF[k][i]
        int criticalPoint[MAX_RESULT_KINDS]; // criticalPoint[k][i]
        int namePoint[MAX_RESULT_KINDS] = {};
        double nameValue[MAX_RESULT_KINDS] = {};
        bool nameValueSet[MAX_RESULT_KINDS] = {};
        const char* text[MAX_RESULT_KINDS];
        double margins[MAX_RESULT_KINDS][3][3]; // [kind][point - 1][RF, MS, 1/RF]
#pragma GCC unroll 5
        for (int k = 0; k < kinds; ++k) {
            minimum[k] = freshRows_ ? DBL_MAX : LayerResultValue(result, places.minimum[k]);
            layerMin[k] = freshRows_ ? DBL_MAX : state->layerMinRF[k][i];
            criticalPoint[k] = freshRows_ ? 0 : state->criticalPoint[k][i];
            text[k] = nullptr;
        }
        const int count = state->midPlane ? 1 : 2;
        const int* points = state->midPlane ? MiddleOnly : TopAndBottom;
        int point = 0;
        for (int n = 0; n < count; ++n) {
            point = points[n];
            PointPartValues parts = PointParts(values, point);
            const bool constantUnloaded = HasNoScaledConstant(parts);
            const PointKindScaler scaler(parts, state->fosVariable, state->fosConstant, Strains);
            ScaledPointValues previous;
            PlanePointReport previousReport{0.0, nullptr};
            bool hasPrevious = false;
#pragma GCC unroll 5
            for (int k = 0; k < kinds; ++k) {
                if (constantUnloaded && (k == 1 || k == 3)) {
                    value[k] = DBL_INF;
                } else {
                    ScaledPointValues v = scaler.Values(k);
                    if (v.loaded) {
                        PlanePointReport report = hasPrevious && SameScaledValues(v, previous)
                                                      ? previousReport
                                                      : prepared_.Report(v.scaled, v.fixed);
                        // ReportKindValue with its naming deferred.
                        value[k] = report.rf;
                        if (report.text != nullptr) {
                            namePoint[k] = 0;
                            text[k] = report.text;
                        } else {
                            double least = layerMin[k] == 0.0 ? DBL_MAX : layerMin[k];
                            if (IsMoreCriticalRF(report.rf, least)) {
                                layerMin[k] = report.rf;
                                namePoint[k] = point;
                                nameValue[k] = report.rf;
                                nameValueSet[k] = true;
                            }
                        }
                        previous = v;
                        previousReport = report;
                        hasPrevious = true;
                    } else {
                        value[k] = DBL_INF;
                    }
                }
                AdjustKindValue(value, k, hasConstant);
                // LayerMargins::Store.
                double rf = value[k];
                double* margin = margins[k][point - 1];
                margin[0] = rf;
                RFToMargins(rf, &margin[1], &margin[2]);
                if (!IsMoreCriticalRF(minimum[k], rf)) {
                    minimum[k] = rf;
                    layerMin[k] = rf;
                    criticalPoint[k] = point;
                }
            }
        }
#pragma GCC unroll 5
        for (int k = 0; k < kinds; ++k) {
            for (int n = 0; n < count; ++n) {
                int p = points[n];
                const int* at = places.point[k][p - 1];
                const double* margin = margins[k][p - 1];
                LayerResultValue(result, at[0]) = margin[0];
                LayerResultValue(result, at[1]) = margin[1];
                LayerResultValue(result, at[2]) = margin[2];
            }
            LayerResultValue(result, places.minimum[k]) = minimum[k];
            state->kindValue[k] = value[k];
            state->layerMinRF[k][i] = layerMin[k];
            state->criticalPoint[k][i] = criticalPoint[k];
            if (nameValueSet[k])
                state->pendingNameValue[k] = nameValue[k];
            // A text reported after the last mode left to name stays.
            if (text[k] != nullptr && namePoint[k] == 0)
                CopyModeText(state->modeTexts[k][i], text[k]);
        }
        std::copy(std::begin(namePoint), std::end(namePoint), state->pendingNamePoint);
        state->point = point;
        state->resultKind = kinds - 1;
        state->namingDeferred = 0;
    }

    // What the last layer evaluated left set up for a layer of the same
    // criterion, ply and strength item (none: criterion -1).
    struct LayerSetUp {
        int criterion = -1;
        Handle ply = nullptr;
        Handle strengthItem = nullptr;
        bool outOfPlane = false; // the criterion's registry entry needs the out-of-plane stresses
    };

    FailureEvalState* state_;
    const bool freshRows_;
    const bool oweNamings_;
    LayerSetUp setUp_;
    Evaluation evaluation_ = nullptr;   // ChooseEvaluation for prepared_
    bool constantScalesToZero_ = false; // FoS^c times +0 is +0
    int stateReady_ = 0; // StateReady: 0 not worked out, 1 ready, -1 not
    const MarginPlaces& places_;
    // The state's lists that the loop reads, filled by the set-up before it.
    const ListView firstFailureStrengths_;
    const ListView rfResults_;
    const ListView constParts_;
    Handle needsPly_ = nullptr;
    bool needs_ = false;
    Handle strengthItem_ = nullptr; // the item strengthValues_ were found for, when kept
    StrengthValues* strengthValues_ = nullptr;
    StrengthValues strengthScratch_; // filled by CurrentLayerStrengthValues when it returns it
    const StrengthValues* loadedValues_ = nullptr; // the allowables the state's strengths hold, for loadedPly_
    Handle loadedPly_ = nullptr;
    int entryIndex_ = -1; // the criterion whose registry entry entry_ is
    const FailureCriterion* entry_ = nullptr;
    FailureCriterionFunc preparedFor_ = nullptr;
    bool strengthsLoaded_ = false; // LoadStrengthValues called since the last Prepare
    double preparedStrengths_[5];
    double preparedStrains_[5];
    PreparedPlaneCriterion prepared_;
    ModeNamingCache naming_;
    // Whether the set-up of the first layer is to be kept (KeepSetUp): the
    // loop has set up nothing, with the state as claimed, when it starts.
    bool keepSetUp_ = Untouched();
    const KeptPlaneSetUp* keptBy_ = nullptr;    // the set-up this loop kept
    const StrengthValues* keptValues_ = nullptr; // the allowables it kept a copy of
};

// The current items that the layer loop leaves to the last of a run of layers
// evaluated by PlainLayerLoop: each would make its ply, itself, its strength
// item and its failure result current in turn, and nothing reads current
// items before the next layer does the same. Every layer of the run has all
// four, so that the last one sets every current item the others set; only
// the parent type of the strength items follows the changes of the current
// ply: a ply of the run other than the last is made current first when there
// is one, so that the current ply changes when it would have.
class DeferredLayerFocus {
public:
    void Defer(Handle ply, Handle layer, Handle strengthItem, Handle result)
    {
        if (pending_ && ply_ != ply)
            otherPly_ = ply_;
        pending_ = true;
        ply_ = ply;
        layer_ = layer;
        strengthItem_ = strengthItem;
        result_ = result;
    }

    // Sets the current items of the run's layers (none without one).
    void Flush()
    {
        if (!pending_)
            return;
        if (otherPly_ != nullptr)
            SetCurrentItem(otherPly_);
        SetCurrentItem(ply_);
        SetCurrentItem(layer_);
        SetCurrentItemOnly(strengthItem_);
        SetCurrentItem(result_);
        pending_ = false;
        otherPly_ = nullptr;
    }

private:
    bool pending_ = false;
    Handle otherPly_ = nullptr; // a ply of the run other than the last one's
    Handle ply_ = nullptr;
    Handle layer_ = nullptr;
    Handle strengthItem_ = nullptr;
    Handle result_ = nullptr;
};

// The criterion of the state's current layer, with the Puck parameters of
// its ply for the Puck criteria; outOfPlane is set for a criterion that needs
// the out-of-plane shear stresses, unless the layer belongs to a metal
// sandwich (mode not 0).
void PrepareLayerCriterion(FailureEvalState* state, int mode)
{
    state->criterion = CheckedFailureCriterionIndex(GetItemIntVar(state->layer, VRY_FFunc));
    if (state->criterion == CRIT_PUCK_2D || state->criterion == CRIT_PUCK_3D)
        SetPuckParameters();
    if (mode == 0 && (CriterionFlags(state->criterion) & FCF_OUT_OF_PLANE) != 0)
        outOfPlane = 1;
}


// A layer of a metal-sandwich laminate: mode 1 its own criterion at top and
// bottom; mode 2 the face buckling criterion at top and bottom, modes 3 to 5
// the web and core criteria at all three points on the metal-sandwich
// stresses, their values kept in the metal-sandwich record.
void FailureEvalMetalSandwichLayer(FailureEvalState* state, int mode)
{
    const int* points = TopAndBottom;
    int pointCount = 2;
    if (mode >= 2)
        state->criterion = CRIT_MS_FACE_BUCKLING + (mode - 2);
    if (mode >= 3) {
        points = AllPoints;
        pointCount = 3;
        outOfPlane = 1;
        msStressFlag = 1;
    }
    LoadLayerStrengths(state->criterion);
    SetCurrentItem(GetHandleArrayElem(state->layerRFResults, state->layerIndex));
    int c = state->criterion;
    if (c != CRIT_MS_FACE_BUCKLING && c != CRIT_MS_WEB_BUCKLING && c != CRIT_MS_WEB_COLLAPSE)
        for (int k = 0; k < resultKindCount; ++k)
            state->layerMinRF[k][state->layerIndex] = DBL_MAX;
    for (int n = 0; n < pointCount; ++n) {
        state->point = points[n];
        for (int k = 0; k < resultKindCount; ++k) {
            state->resultKind = k;
            FetchPointStresses();
            if (PointIsLoaded(-1))
                EvaluateCriterion(state, CriterionEvaluate(state->criterion));
            if (mode == 1) {
                AdjustCombinedKinds();
                StorePointRF();
            } else {
                KeepMostCriticalValue(mode, k, state->point - 1, state->layerIndex, state->kindValue[k]);
            }
        }
    }
}

// FailureEvalLayers; with freshRows the layers' failure results and the
// state's minima and critical points hold what FailureEvalInit, just ended,
// left there (PlainLayerLoop). The layers the plain loop evaluated, and
// their criterion, go to the note when there is one. With plainOnly every
// layer is one of the plain loop, else the evaluation stops, and no current
// item is set (the failure results are images).
void EvaluateLayers(double theta, bool freshRows, PlainRunNote* note = nullptr, bool plainOnly = false)
{
    FailureEvalState* state = activeFailureState;
    // The layers' failure results of a run of plain layers alone are images,
    // whose mode cells are read at their creation.
    if (plainOnly)
        StartOwedModeNamings(state);
    PlainLayerLoop plain(state, freshRows, plainOnly);
    DeferredLayerFocus focus;
    const ListView layers(state->layers);
    for (int i = 0; i < state->layerCount; ++i) {
        outOfPlane = 0;
        Handle layer = state->metalSandwich ? nullptr : layers[i];
        Handle ply = layer != nullptr ? plain.PlyOf(layer) : nullptr;
        if (ply != nullptr) {
            state->layer = layer;
            state->ply = ply;
            state->layerIndex = i;
            if (plain.PlyNeedsOutOfPlaneStresses(ply))
                outOfPlane = 1;
            Handle strengthItem, result;
            if (plain.Evaluate(i, strengthItem, result)) {
                if (note != nullptr && note->plainLayers++ == 0)
                    note->criterion = state->criterion;
                else if (note != nullptr && state->criterion != note->criterion)
                    note->oneCriterion = false;
                if (!plainOnly)
                    focus.Defer(ply, layer, strengthItem, result);
                continue;
            }
        }
        if (plainOnly) {
            state->stopFlag = 1;
            return;
        }
        focus.Flush();
        plain.ForgetStateCopies();
        if (FocusStateLayer(state, i) == nullptr) {
            state->stopFlag = 1;
            return;
        }
        if (PlyNeedsOutOfPlane(state->ply))
            outOfPlane = 1;
        FailureEvalLayer(state->metalSandwich ? 1 : 0);
        if (state->stopFlag)
            return;
    }
    focus.Flush();
    plain.KeepNaming();
    if (state->metalSandwich)
        RunMetalSandwichFailureLoads();
    if (!state->stopFlag && state->wrinkling)
        LamWrinklingStep(theta);
}

} // namespace

void RunFirstPlyFailure(double theta, FirstPlyEntry entry)
{
    Handle loading = CurrentOrNull(IT_LOADING);
    if (CurrentOrNull(IT_LAMINATE) == nullptr || loading == nullptr)
        return;
    if (LoadOnlyRunsOn() && entry == FirstPlyEntry::Laminate) [[unlikely]] {
        if (TryLoadOnlyRun(theta, loading))
            return;
        NoteLoadOnlyRunStart();
    }
    FailureEvalState* state = &FirstPlyFailureState;
    activeFailureState = state;
    // FailureEvalInit makes each layer current, which clears the current
    // layer load-response item that LamLoadCalc leaves.
    if (LamFindLoadResponse(loading, theta) == nullptr) {
        if (entry == FirstPlyEntry::AtLoad)
            LamLoadCalcMechanical(theta);
        else
            LamLoadCalcLayerItemsUncurrent(theta);
    }
    state->degradedPass = 0;
    FailureEvalInit(theta);
    // Nothing writes the state's tables or the layers' results between the
    // two.
    PlainRunNote plainRun;
    if (!state->stopFlag)
        EvaluateLayers(theta, true, LoadOnlyRunsOn() ? &plainRun : nullptr);
    if (!state->stopFlag)
        CriticalLayersStep(state);
    if (!state->stopFlag)
        LaminateRFStep(state);
    if (!state->stopFlag)
        IlssStep();
    if (!state->stopFlag)
        LamStoreWrinklingResult(state, theta);
    if (!state->stopFlag && state->degradedLaminate) {
        LamCalcDegradedFailure(theta);
        activeFailureState = state;
        SetCurrentItem(state->laminate);
        if (Handle laminateResult = FindItemByDoubleVar(theta, VRL_theta, IT_LAMRES))
            SetCurrentItem(laminateResult);
        SetCurrentItem(state->lamLoadResponse);
    }
    CombineResultTypes(theta);
    if (state->metalSandwich)
        CalcMetalSandwichFailureModes();
    if (LoadOnlyRunsOn())
        KeepLoadOnlyTemplate(state, theta, entry == FirstPlyEntry::Laminate, plainRun);
    FailureEvalRelease(state);
    if (LoadOnlyRunsOn() && entry == FirstPlyEntry::Laminate)
        CaptureLoadOnlyRun(theta);
}

bool ComputeLoadOnlyFailure(const LoadOnlyFailureSetUp& setUp, const LoadOnlyRun& run, LoadOnlyFailure& failure)
{
    FailureEvalState* state = &FirstPlyFailureState;
    if (IsFailureEvalActive())
        return false;
    bool done = LoadOnlyFailureEvalInit(setUp, run, failure) && PendLoadOnlyFirstPlyResult(state, failure);
    if (done)
        EvaluateLayers(setUp.theta, true, nullptr, true);
    if (done && !state->stopFlag) {
        LoadOnlyCriticalLayersStep(state);
        // The laminate results read the modes of the critical layers.
        PayOwedCriticalModeNamings(state);
    }
    if (done && !state->stopFlag)
        LaminateRFStep(state);
    done = done && !state->stopFlag;
    if (done)
        CombineLoadOnlyResultTypes(state, failure);
    FailureEvalRelease(state);
    state->lamConstPart = nullptr;
    return done;
}

int LamCalcFPF(double theta)
{
    RunFirstPlyFailure(theta, FirstPlyEntry::Laminate);
    return 1;
}

void FailureEvalLayers(double theta)
{
    EvaluateLayers(theta, false);
}

void FailureEvalLayer(int mode)
{
    FailureEvalState* state = activeFailureState;
    state->stopFlag = 1;
    msStressFlag = 0;
    PrepareLayerCriterion(state, mode);
    const int* points = TopAndBottom;
    int pointCount = 2;
    if (mode == 0 && state->midPlane) {
        points = MiddleOnly;
        pointCount = 1;
    }
    LoadLayerStrengths(state->criterion);
    SetCurrentItem(GetHandleArrayElem(state->layerRFResults, state->layerIndex));
    if (state->metalSandwich)
        FailureEvalMetalSandwichLayer(state, mode);
    else if (state->criterion == CRIT_OOP_SHEAR_MAX || state->criterion == CRIT_OOP_SHEAR_ROOT)
        FailureEvalShearStations(state, 0, resultKindCount);
    else if (state->criterion != CRIT_WRINKLING)
        FailureEvalPoints(state, points, pointCount, 0, resultKindCount);
    state->stopFlag = 0;
}

void DlfEvalLayer(int k)
{
    FailureEvalState* state = activeFailureState;
    state->stopFlag = 1;
    msStressFlag = 0;
    outOfPlane = PlyNeedsOutOfPlane(state->ply) ? 1 : 0;
    PrepareLayerCriterion(state, 0);
    if (ReadLayerAllowables(state, 0) == 0)
        ReadLayerAllowables(state, 1);
    SetCurrentItem(GetHandleArrayElem(state->layerRFResults, state->layerIndex));
    if (state->criterion == CRIT_OOP_SHEAR_MAX || state->criterion == CRIT_OOP_SHEAR_ROOT)
        FailureEvalShearStations(state, k, k + 1);
    else if (state->criterion != CRIT_WRINKLING)
        FailureEvalPoints(state, state->midPlane ? MiddleOnly : TopAndBottom, state->midPlane ? 1 : 2, k, k + 1);
    state->stopFlag = 0;
}

void FetchPointStresses()
{
    FailureEvalState* state = activeFailureState;
    LayerPointValues scratch;
    SetPointStresses(state, CurrentPointParts(state, scratch),
                     KindLoadCoefficients(state->resultKind, state->fosVariable, state->fosConstant));
}

int ShearStationPoint(int station)
{
    if (station <= 3)
        return EVAL_POINT_TOP;
    return station <= 6 ? EVAL_POINT_MIDDLE : EVAL_POINT_BOTTOM;
}

void FetchShearStation(int station)
{
    FailureEvalState* state = activeFailureState;
    int i = state->layerIndex;
    int k = state->resultKind;
    double variableFactor = k == 1 ? 0.0 : state->fosVariable;
    double constantFactor = k == 0 ? 0.0 : state->fosConstant;
    auto element = [&](int table) {
        const double* data = state->shearTables[table] != nullptr ? state->shearTables[table][i] : nullptr;
        return data != nullptr ? data[station] : 0.0;
    };
    double tau31 = variableFactor * element(1) + constantFactor * element(0);
    double tau23 = variableFactor * element(3) + constantFactor * element(2);
    state->shearProfile31[station] = tau31;
    state->shearProfile23[station] = tau23;
    state->shearScaled[0] = tau31;
    state->shearScaled[1] = tau23;
    for (int j = 0; j < 3; ++j)
        state->stressScaled[j] = state->stressFixed[j] = state->strainScaled[j] = state->strainFixed[j] = 0.0;
    for (int j = 0; j < 2; ++j)
        state->shearFixed[j] = state->shearStrains[j] = 0.0;
}

int PointIsLoaded(int station)
{
    constexpr double Negligible = 0.001;
    FailureEvalState* state = activeFailureState;
    if (state->criterion == CRIT_NONE)
        return 1;
    for (double s : state->stressScaled)
        if (std::fabs(s) > Negligible)
            return 1;
    if (outOfPlane) {
        if (std::fabs(state->shearScaled[0]) > Negligible || std::fabs(state->shearScaled[1]) > Negligible)
            return 1;
        if (station >= 0 && station < SHEAR_STATION_COUNT &&
            (std::fabs(state->shearProfile23[station]) > Negligible ||
             std::fabs(state->shearProfile31[station]) > Negligible))
            return 1;
    }
    state->kindValue[state->resultKind] = DBL_INF;
    return 0;
}

void AdjustCombinedKinds()
{
    FailureEvalState* state = activeFailureState;
    AdjustKindValues(state, LayerHasConstantPart(state));
}

void StorePointRF()
{
    FailureEvalState* state = activeFailureState;
    LayerMargins margins(GetHandleArrayElem(state->layerRFResults, state->layerIndex),
                         ForStoreLayout<MarginVarLists>());
    margins.Store(state);
    margins.Flush();
}

void StoreShearStationRF(int station)
{
    FailureEvalState* state = activeFailureState;
    int i = state->layerIndex;
    int k = state->resultKind;
    Handle result = GetHandleArrayElem(state->layerRFResults, i);
    if (result == nullptr || station < 0 || station >= SHEAR_STATION_COUNT)
        return;
    const KindResultVars& vars = KindResult[k];
    double rf = state->kindValue[k];
    double ms, invRf;
    RFToMargins(rf, &ms, &invRf);
    // In the degraded pass the layer minimum and the point values are kept in
    // the layer's RF records, which outlive this kind's result item.
    if (!IsMoreCriticalRF(GetItemDoubleVar(vars.layerRF, result), rf)) {
        SetItemDoubleVar(rf, vars.layerRF, result);
        SetItemStringVar(vars.mode, result, "cs");
        if (state->degradedPass)
            SetRecordRF(LayerRFRecord(state, i, k, 0), rf);
        else
            state->layerMinRF[k][i] = rf;
        state->criticalPoint[k][i] = ShearStationPoint(station);
        CopyModeText(state->modeTexts[k][i], "cs");
    }
    SetItemDoubleTblVar(station, rf, vars.stations.rf, result);
    SetItemDoubleTblVar(station, ms, vars.stations.ms, result);
    SetItemDoubleTblVar(station, invRf, vars.stations.invRf, result);
    if (station % 5 == 0) {
        const MarginVars& point = vars.points[station / 5];
        SetItemDoubleVar(rf, point.rf, result);
        SetItemDoubleVar(ms, point.ms, result);
        SetItemDoubleVar(invRf, point.invRf, result);
        if (state->degradedPass)
            SetRecordRF(LayerRFRecord(state, i, k, station / 5 + 1), rf);
    }
}

void SetFailureFuncValue(const char* text, int fixedMode, double value)
{
    ReportKindValue(activeFailureState, text, fixedMode, value);
}
