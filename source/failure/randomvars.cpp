// The random variables of a probabilistic analysis: which ply properties,
// layer angles, ply strengths and load components are random, their sets and
// distribution parameters, and the drawing of one sample into the sample
// objects with the isotropy relations of the plies.
#include "failure/failure.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

constexpr int PlyPropertyVars[PLY_PROPERTY_COUNT] = {
    VRP_E_1,     VRP_E_2,     VRP_E_3,     VRP_G_12,   VRP_G_23,   VRP_G_31,   VRP_nu_12,  VRP_nu_23,
    VRP_nu_13,   VRP_alpha_1, VRP_alpha_2, VRP_alpha_3, VRP_beta_1, VRP_beta_2, VRP_beta_3,
};

namespace {

// Positions in PlyPropertyVars.
enum PlyProperty : int { E1, E2, E3, G12, G23, G31, NU12, NU23, NU13, ALPHA1, ALPHA2, ALPHA3, BETA1, BETA2, BETA3 };

// The ply variables a filter bit makes selectable as random.
struct FilterRow {
    int bit;
    int var;
};

constexpr FilterRow FilterRows[] = {
    {PF_ELASTIC, VRP_E_1},      {PF_ELASTIC, VRP_E_2},      {PF_ELASTIC, VRP_G_12},  {PF_ELASTIC, VRP_G_23},
    {PF_ELASTIC, VRP_G_31},     {PF_ELASTIC, VRP_nu_12},    {PF_ELASTIC, VRP_nu_13}, {PF_ELASTIC, VRP_nu_23},
    {PF_THERMAL, VRP_alpha_1},  {PF_THERMAL, VRP_alpha_2},  {PF_MOISTURE, VRP_beta_1}, {PF_MOISTURE, VRP_beta_2},
};

constexpr std::array<int, 7> StrengthVars = {VRS_s1c, VRS_s1t, VRS_s2c, VRS_s2t, VRS_s4, VRS_s5, VRS_s6};

constexpr int LoadComponents[] = {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1,
                                  VRD_m2, VRD_m3, VRD_mb, VRD_mt, VRD_tb, VRD_tt};

// Mechanical classes of a ply (VRP_Mechanical): 1 isotropic, 2 isotropic in
// the 1-2 plane, 3 isotropic in the 2-3 plane; anything else is orthotropic.
//
// The plane in which a class keeps G = E / (2 (1 + nu)).
struct RelationPlane {
    int mechanical;
    int E, nu, G;
};

constexpr RelationPlane RelationPlanes[] = {
    {1, E1, NU12, G12},
    {2, E1, NU12, G12},
    {3, E2, NU23, G23},
};

// After the relation, the property values a class copies (target = source),
// in this order.
struct ClassCopy {
    int mechanical;
    int target;
    int source;
};

constexpr ClassCopy PropertyCopies[] = {
    {1, E2, E1},        {1, E3, E1},        {1, G23, G12},      {1, G31, G12},    {1, NU23, NU12},
    {1, NU13, NU12},    {1, ALPHA2, ALPHA1}, {1, ALPHA3, ALPHA1}, {1, BETA2, BETA1}, {1, BETA3, BETA1},
    {2, E2, E1},        {2, G23, G31},      {2, NU23, NU13},    {2, ALPHA2, ALPHA1}, {2, BETA2, BETA1},
    {3, E3, E2},        {3, G31, G12},      {3, NU13, NU12},    {3, ALPHA3, ALPHA2}, {3, BETA3, BETA2},
};

// The rows of PropertyCopies of each class, first up to last (exclusive):
// a class's rows lie together, so its copies go in the table's order.
struct ClassCopyRange {
    int first = 0;
    int last = 0;
};

constexpr int MECHANICAL_CLASS_COUNT = 4;

constexpr auto PropertyCopyRanges = [] {
    std::array<ClassCopyRange, MECHANICAL_CLASS_COUNT> ranges{};
    const int rowCount = static_cast<int>(std::size(PropertyCopies));
    for (int k = 0; k < rowCount; ++k) {
        ClassCopyRange& range = ranges[static_cast<size_t>(PropertyCopies[k].mechanical)];
        if (range.last == 0)
            range.first = k;
        range.last = k + 1;
    }
    return ranges;
}();

constexpr bool EachClassCopiesTogether()
{
    for (int mechanical = 0; mechanical < MECHANICAL_CLASS_COUNT; ++mechanical) {
        const ClassCopyRange& range = PropertyCopyRanges[static_cast<size_t>(mechanical)];
        int count = 0;
        for (const ClassCopy& copy : PropertyCopies)
            count += copy.mechanical == mechanical ? 1 : 0;
        if (count != range.last - range.first)
            return false;
    }
    return true;
}
static_assert(EachClassCopiesTogether(), "the rows of a class in PropertyCopies lie together");

// The position in PlyPropertyVars of each variable from the lowest of them
// to the highest, -1 for one not in it.
constexpr int LowestPlyPropertyVar = *std::min_element(std::begin(PlyPropertyVars), std::end(PlyPropertyVars));
constexpr int HighestPlyPropertyVar = *std::max_element(std::begin(PlyPropertyVars), std::end(PlyPropertyVars));

constexpr auto PlyPropertyPositions = [] {
    std::array<int, HighestPlyPropertyVar - LowestPlyPropertyVar + 1> positions{};
    for (int& position : positions)
        position = -1;
    for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
        positions[static_cast<size_t>(PlyPropertyVars[p] - LowestPlyPropertyVar)] = p;
    return positions;
}();

constexpr bool PlyPropertyVarsDiffer()
{
    for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
        for (int q = p + 1; q < PLY_PROPERTY_COUNT; ++q)
            if (PlyPropertyVars[p] == PlyPropertyVars[q])
                return false;
    return true;
}
static_assert(PlyPropertyVarsDiffer(), "a variable has one position in PlyPropertyVars");

// The position of the variable in PlyPropertyVars, -1 when it is none of them.
int PlyPropertyOf(int var)
{
    if (var < LowestPlyPropertyVar || var > HighestPlyPropertyVar)
        return -1;
    return PlyPropertyPositions[static_cast<size_t>(var - LowestPlyPropertyVar)];
}

// A drawn strength also goes to the other members of the group it drives.
struct StrengthGroupRow {
    int mechanical;
    int driver;
    int member;
};

constexpr StrengthGroupRow StrengthGroups[] = {
    {1, VRS_s1t, VRS_s2t}, {1, VRS_s1t, VRS_s3t}, {1, VRS_s1c, VRS_s2c}, {1, VRS_s1c, VRS_s3c},
    {1, VRS_s6, VRS_s4},   {1, VRS_s6, VRS_s5},   {2, VRS_s1t, VRS_s2t}, {2, VRS_s1c, VRS_s2c},
    {2, VRS_s4, VRS_s5},   {3, VRS_s2t, VRS_s3t}, {3, VRS_s2c, VRS_s3c}, {3, VRS_s6, VRS_s5},
};

// Values above this are the undefined, infinite or critical markers.
constexpr double LARGEST_USABLE = 1.7e308;

bool IsUsable(double value)
{
    return std::isfinite(value) && std::fabs(value) <= LARGEST_USABLE;
}

// Fills one variable from its nominal value, distribution and deviation;
// the coefficient of variation is sd / |mean|, sd itself for a mean of 0.
void FillVar(RandomVar* v, int var, double mean, int distribution, double sd)
{
    v->var = var;
    v->mean = mean;
    v->distribution = distribution;
    v->parameter2 = sd;
    v->cov = mean != 0.0 ? sd / std::fabs(mean) : sd;
    v->random = false;
}

// The place at which SetItemDoubleVar writes the built-in double of the item
// when it writes without a setter callback, else null.
double* PlainDoublePlace(int var, Handle item)
{
    if (static_cast<unsigned>(var) >= static_cast<unsigned>(BUILTIN_VAR_COUNT) || item == nullptr)
        return nullptr;
    const VarDef& def = BuiltinVars[var];
    if (def.kind != SK_DOUBLE || def.setter != nullptr || def.ownerType != item->type || def.place < 0)
        return nullptr;
    return reinterpret_cast<double*>(reinterpret_cast<char*>(item) + def.place);
}

// SetItemDoubleVar, written at the place directly when it has no setter;
// the item's type counts as changed, as the accessor counts it.
void WriteDouble(double value, int var, Handle item)
{
    if (double* place = PlainDoublePlace(var, item)) {
        *place = value;
        NoteItemChanged(item);
    } else
        SetItemDoubleVar(value, var, item);
}

// The offsets in the ply at which SetItemDoubleVar writes its properties,
// or null when a write may land elsewhere. A property's setter either writes at its
// place or sends the write, as its getter sends the read, to the environment
// set that the ply selects, and to the place when the ply selects none: the
// same for every property, so when the first one's read comes from its place
// every write goes to its place. The rows are checked once per store layout.
const int* PlyPropertyPlaces(Handle ply)
{
    struct Rows {
        uint64_t generation = 0;
        bool valid = false;
        bool plain = false;     // every property laid out in plies, setter as getter
        bool redirected = false; // the first one has a getter
        int place[PLY_PROPERTY_COUNT] = {};
    };
    thread_local Rows rows;
    uint64_t generation = StoreLayoutGeneration();
    if (!rows.valid || rows.generation != generation) {
        rows = Rows{};
        rows.generation = generation;
        rows.valid = true;
        rows.plain = true;
        for (int p = 0; p < PLY_PROPERTY_COUNT; ++p) {
            const VarDef& def = BuiltinVars[PlyPropertyVars[p]];
            if (def.kind != SK_DOUBLE || !WritesGoWhereReadsGo(PlyPropertyVars[p]) || def.ownerType != IT_PLY ||
                def.place < 0)
                rows.plain = false;
            rows.place[p] = def.place;
        }
        rows.redirected = BuiltinVars[PlyPropertyVars[0]].getter != nullptr;
    }
    if (ply == nullptr || !rows.plain || ply->type != IT_PLY)
        return nullptr;
    if (rows.redirected &&
        GetItemVarAddress(PlyPropertyVars[0], ply) != static_cast<void*>(reinterpret_cast<char*>(ply) + rows.place[0]))
        return nullptr;
    return rows.place;
}

// A value drawn from the variable's distribution at the uniform deviate u.
double DrawnValue(const RandomVar& v, double u)
{
    const ProbDistribution* distribution = FindProbDistribution(v.distribution);
    return (distribution->inverse(u, v.parameter1, v.parameter2) - v.shift) * v.sign;
}

// The distribution and deviation that entry j of the ply's tables gives:
// distribution 0 and the undefined deviation past the end of a table.
int EntryDistribution(Handle ply, int j)
{
    return j < GetItemTblCount(VRP_Distribution, ply) ? GetItemIntTblVar(VRP_Distribution, ply, j) : PD_NONE;
}

double EntryDeviation(Handle ply, int j)
{
    return j < GetItemTblCount(VRP_StdDev, ply) ? GetItemDoubleTblVar(VRP_StdDev, ply, j) : DBL_MAX;
}

// The built-in variables a ply's VRP_StatVarName may name for a set: the
// selectable ply variables and the strengths.
constexpr auto PlyFilterVars = [] {
    std::array<int, std::size(FilterRows)> vars{};
    for (size_t k = 0; k < vars.size(); ++k)
        vars[k] = FilterRows[k].var;
    return vars;
}();

// The names equal ignoring case, as GetVarId compares them.
bool SameNameIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int x = std::tolower(static_cast<unsigned char>(*a));
        const int y = std::tolower(static_cast<unsigned char>(*b));
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// The names of the built-in variables by number.
constexpr const char* BuiltinNames[] = {
#define VAR(number, name, owner, kind, quantity, evaluator) #name,
#include "store/variables.def"
#undef VAR
};

// True when no built-in variable numbered below the candidate has its name
// ignoring case (built-in names are letters, digits and underscores).
constexpr bool LowestWithItsName(int var)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (int other = 0; other < var; ++other) {
        const char* a = BuiltinNames[other];
        const char* b = BuiltinNames[var];
        while (*a != '\0' && lower(*a) == lower(*b)) {
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0')
            return false;
    }
    return true;
}

template <const auto& candidates>
constexpr bool EachLowestWithItsName()
{
    for (int var : candidates)
        if (!LowestWithItsName(var))
            return false;
    return true;
}

static_assert(EachLowestWithItsName<PlyFilterVars>() && EachLowestWithItsName<StrengthVars>(),
              "a selectable variable shares its name with one of a lower number");

// The candidate that GetVarId(name) gives, else -1. GetVarId gives the
// lowest-numbered built-in variable whose name equals the name ignoring
// case, and only when there is none an extension variable; no built-in
// variable below a candidate has its name (checked above), so a name equal
// to a candidate's gives that candidate, and any other name none.
template <const auto& candidates>
int NamedCandidate(const char* name)
{
    for (int var : candidates)
        if (SameNameIgnoringCase(name, BuiltinVars[var].name))
            return var;
    return -1;
}

// The variables named by the ply's VRP_StatVarName among the candidates
// that pass the test, as (entry, variable) pairs in table order, at most
// PROB_MAX_SET_VARS: those of GetVarId(name) that pass.
template <const auto& candidates, typename Accepts>
std::vector<std::pair<int, int>> NamedVars(Handle ply, Accepts accepts)
{
    std::vector<std::pair<int, int>> kept;
    int entries = GetItemTblCount(VRP_StatVarName, ply);
    for (int j = 0; j < entries && static_cast<int>(kept.size()) < PROB_MAX_SET_VARS; ++j) {
        const char* name = GetItemStrTblVar(VRP_StatVarName, ply, j);
        if (name == nullptr || *name == '\0')
            continue;
        int var = NamedCandidate<candidates>(name);
        if (var >= 0 && accepts(var))
            kept.emplace_back(j, var);
    }
    return kept;
}

// Keeps G = E / (2 (1 + nu)) in the class's plane after a ply sample: a pair
// of random members decides the third; a single random member moves the
// others from their nominal values.
void ApplyIsoRelation(const RelationPlane& plane, double* value, const bool* random, const double* nominal)
{
    double& E = value[plane.E];
    double& nu = value[plane.nu];
    double& G = value[plane.G];
    bool randomE = random[plane.E], randomNu = random[plane.nu], randomG = random[plane.G];
    bool paired = false;
    if (randomE && randomG) {
        nu = E / (2.0 * G) - 1.0;
        paired = true;
    }
    if (randomG && randomNu) {
        E = 2.0 * G * (1.0 + nu);
        paired = true;
    }
    if (randomNu && randomE) {
        G = E / (2.0 * (1.0 + nu));
        paired = true;
    }
    if (paired)
        return;
    if (randomNu) {
        E = (nominal[plane.E] + 2.0 * nominal[plane.G] * (1.0 + nu)) / 2.0;
        G = E / (2.0 * (1.0 + nu));
    } else if (randomG) {
        E = 2.0 * G * (1.0 + nominal[plane.nu]);
        nu = nominal[plane.nu];
    } else if (randomE) {
        G = E / (2.0 * (1.0 + nominal[plane.nu]));
        nu = nominal[plane.nu];
    }
}

// Writes one ply sample: every property is its drawn value when random,
// else its nominal value; then the class's relation and copies.
void DrawPlySample(const RandomVarSet& set, const double* u)
{
    double value[PLY_PROPERTY_COUNT];
    bool random[PLY_PROPERTY_COUNT] = {};
    for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
        value[p] = set.plyNominal[p];
    for (size_t i = 0; i < set.vars.size(); ++i) {
        const RandomVar& v = set.vars[i];
        if (!v.random)
            continue;
        if (const int p = PlyPropertyOf(v.var); p >= 0) {
            value[p] = DrawnValue(v, u[i]);
            random[p] = true;
        }
    }
    int mechanical = GetItemIntVar(set.item, VRP_Mechanical);
    for (const RelationPlane& plane : RelationPlanes)
        if (plane.mechanical == mechanical)
            ApplyIsoRelation(plane, value, random, set.plyNominal);
    if (mechanical >= 0 && mechanical < MECHANICAL_CLASS_COUNT) {
        const ClassCopyRange range = PropertyCopyRanges[static_cast<size_t>(mechanical)];
        for (int k = range.first; k < range.last; ++k)
            value[PropertyCopies[k].target] = value[PropertyCopies[k].source];
    }
    if (const int* places = PlyPropertyPlaces(set.item)) {
        char* bytes = reinterpret_cast<char*>(set.item);
        for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
            *reinterpret_cast<double*>(bytes + places[p]) = value[p];
        NoteItemChanged(set.item);
        return;
    }
    for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
        SetItemDoubleVar(value[p], PlyPropertyVars[p], set.item);
}

// Writes one strength sample into the strength item and the members of the
// groups that its drawn variables drive in the parent ply's class.
void DrawStrengthSample(const RandomVarSet& set, const double* u)
{
    int mechanical = set.item->parent != nullptr ? GetItemIntVar(set.item->parent, VRP_Mechanical) : 0;
    for (size_t i = 0; i < set.vars.size(); ++i) {
        const RandomVar& v = set.vars[i];
        if (!v.random)
            continue;
        double value = DrawnValue(v, u[i]);
        SetItemDoubleVar(value, v.var, set.item);
        for (const StrengthGroupRow& row : StrengthGroups)
            if (row.mechanical == mechanical && row.driver == v.var)
                SetItemDoubleVar(value, row.member, set.item);
    }
}

// Writes one sample of a layer or load set; a load set has one deviate for
// all its components.
void DrawPlainSample(const RandomVarSet& set, const double* u)
{
    bool shared = set.itemType == IT_LOADPART;
    // The standard normal quantile of the shared deviate, which NormalInverse
    // forms for each normal variable, taken once.
    bool haveQuantile = false;
    double quantile = 0.0;
    for (size_t i = 0; i < set.vars.size(); ++i) {
        const RandomVar& v = set.vars[i];
        if (!v.random)
            continue;
        double value;
        if (shared && v.distribution == PD_NORMAL && v.parameter2 > 0.0) {
            if (!haveQuantile) {
                quantile = StdNormalInverse(u[0]);
                haveQuantile = true;
            }
            value = (v.parameter1 + v.parameter2 * quantile - v.shift) * v.sign;
        } else {
            value = DrawnValue(v, u[shared ? 0 : i]);
        }
        if (v.var == VRY_Ltheta) {
            if (value < -90.0)
                value += 180.0;
            else if (value > 90.0)
                value -= 180.0;
        }
        WriteDouble(value, v.var, set.item);
    }
}

}  // namespace

int ProbVarFilterAccepts(int var, int filter)
{
    for (const FilterRow& row : FilterRows)
        if (row.var == var && (filter & row.bit) != 0)
            return 1;
    return 0;
}

int ProbIsStrengthVar(int var)
{
    for (int strengthVar : StrengthVars)
        if (strengthVar == var)
            return 1;
    return 0;
}

int ProbAllocVarSet(RandomVarSet* set, int count)
{
    *set = RandomVarSet{};
    if (count < 0 || count > PROB_MAX_SET_VARS)
        return 0;
    try {
        set->vars.resize(count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int ProbPlyVarSet(Handle ply, RandomVarSet* set, int filter)
{
    std::vector<std::pair<int, int>> kept =
        NamedVars<PlyFilterVars>(ply, [filter](int var) { return ProbVarFilterAccepts(var, filter) != 0; });
    if (!ProbAllocVarSet(set, static_cast<int>(kept.size())))
        return 0;
    set->item = ply;
    set->itemType = IT_PLY;
    for (size_t k = 0; k < kept.size(); ++k) {
        auto [j, var] = kept[k];
        FillVar(&set->vars[k], var, GetItemDoubleVar(var, ply), EntryDistribution(ply, j), EntryDeviation(ply, j));
    }
    for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
        set->plyNominal[p] = GetItemDoubleVar(PlyPropertyVars[p], ply);
    return 1;
}

int ProbLayerAngleVarSet(Handle layer, RandomVarSet* set, double sigma)
{
    if (!ProbAllocVarSet(set, 1))
        return 0;
    set->item = layer;
    set->itemType = IT_LAYER;
    double theta = GetItemDoubleVar(VRY_Ltheta, layer);
    RandomVar& v = set->vars[0];
    v.var = VRY_Ltheta;
    v.distribution = PD_NORMAL;
    v.mean = theta;
    v.parameter1 = 720.0;
    v.parameter2 = sigma;
    v.shift = 720.0 - theta;
    v.sign = 1.0;
    v.cov = sigma / 720.0;
    v.random = sigma > 0.0 && IsUsable(sigma) && IsUsable(theta);
    return 1;
}

int ProbPlyHasStrengthVars(Handle ply)
{
    if (ply == nullptr)
        return 0;
    return NamedVars<StrengthVars>(ply, [](int var) { return ProbIsStrengthVar(var) != 0; }).empty() ? 0 : 1;
}

int ProbStrengthVarSet(Handle ply, RandomVarSet* set)
{
    *set = RandomVarSet{};
    SetCurrentItem(ply);
    Handle strength = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1);
    if (strength == nullptr)
        return 0;
    std::vector<std::pair<int, int>> kept =
        NamedVars<StrengthVars>(ply, [](int var) { return ProbIsStrengthVar(var) != 0; });
    if (!ProbAllocVarSet(set, static_cast<int>(kept.size())))
        return 0;
    set->item = strength;
    set->itemType = IT_STRESS;
    for (size_t k = 0; k < kept.size(); ++k) {
        auto [j, var] = kept[k];
        FillVar(&set->vars[k], var, GetItemDoubleVar(var, strength), EntryDistribution(ply, j),
                EntryDeviation(ply, j));
    }
    ProbPrepareDistParams(set);
    return static_cast<int>(set->vars.size());
}

int ProbPrepareStrengths(ProbAnalysisContext* context)
{
    std::vector<RandomVarSet>& sets = context->varSets[PT_STRENGTH_SETS - PT_PROPERTY_SETS];
    sets.clear();
    context->settings[PS_STRENGTH_SETS] = 0;
    context->settings[PS_STRENGTH_VARS] = 0;
    if ((context->settings[PS_VAR_FILTER] & PF_STRENGTHS) != 0) {
        Handle laminate = FindItemByName(context->names[PN_SAMPLE_LAMINATE].c_str(), VRL_Name, IT_LAMINATE);
        std::vector<Handle> plies;
        int entries = laminate != nullptr ? GetItemTblCount(VRL_PlyRefList, laminate) : 0;
        for (int j = 0; j < entries; ++j) {
            Handle ply = GetItemHandleTblVar(VRL_PlyRefList, laminate, j);
            if (ProbPlyHasStrengthVars(ply))
                plies.push_back(ply);
        }
        try {
            sets.resize(plies.size());
        } catch (const std::bad_alloc&) {
            return -1;
        }
        int total = 0;
        for (size_t i = 0; i < plies.size(); ++i)
            total += ProbStrengthVarSet(plies[i], &sets[i]);
        context->settings[PS_STRENGTH_SETS] = static_cast<int>(sets.size());
        context->settings[PS_STRENGTH_VARS] = total;
    }
    if (context->settings[PS_KIND] == 2 && !ProbOpenSampleFile(context, 1))
        return -1;
    ProbAllowableResultList(context);
    return context->settings[PS_STRENGTH_VARS];
}

int ProbLoadPartDistribution(Handle part)
{
    return part != nullptr ? GetItemIntVar(part, VRD_Distribution) : 0;
}

int ProbLoadPartVarSet(RandomVarSet* set, Handle part)
{
    double r = GetItemDoubleVar(VRD_CoeffOfVar, part);
    int distribution = ProbLoadPartDistribution(part);
    double minimum = DBL_MAX, maximum = DBL_MAX;
    GetQuantityLimits(GetVarQuantity(VRD_f1), &minimum, &maximum);
    std::vector<int> kept;
    for (int var : LoadComponents) {
        double v = GetItemDoubleVar(var, part);
        if (std::fabs(v) >= 1.0 && v > minimum && v < maximum)
            kept.push_back(var);
    }
    if (!ProbAllocVarSet(set, static_cast<int>(kept.size())))
        return 0;
    set->item = part;
    set->itemType = IT_LOADPART;
    for (size_t k = 0; k < kept.size(); ++k) {
        double v = GetItemDoubleVar(kept[k], part);
        FillVar(&set->vars[k], kept[k], v, distribution, r * std::fabs(v));
        set->vars[k].cov = r;
    }
    ProbPrepareDistParams(set);
    return static_cast<int>(set->vars.size());
}

int ProbLoadVarSets(ProbAnalysisContext* context)
{
    std::vector<RandomVarSet>& sets = context->varSets[PT_LOAD_SETS - PT_PROPERTY_SETS];
    sets.clear();
    context->settings[PS_LOAD_SETS] = 0;
    context->settings[PS_LOAD_VARS] = 0;
    if ((context->settings[PS_VAR_FILTER] & PF_LOADS) == 0)
        return 0;
    std::vector<Handle> parts;
    for (int partNumber : {1, 0}) {
        Handle part = FindItemByIntVar(partNumber, IT_LOADPART, VRD_Part);
        if (ProbLoadPartDistribution(part) != 0)
            parts.push_back(part);
    }
    try {
        sets.resize(parts.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int total = 0;
    for (size_t i = 0; i < parts.size(); ++i)
        total += ProbLoadPartVarSet(&sets[i], parts[i]);
    context->settings[PS_LOAD_SETS] = static_cast<int>(sets.size());
    context->settings[PS_LOAD_VARS] = total;
    return total;
}

int ProbPrepareDistParams(RandomVarSet* set)
{
    int randomCount = 0;
    for (RandomVar& v : set->vars) {
        v.random = false;
        v.sign = v.mean >= 0.0 ? 1.0 : -1.0;
        double a = std::fabs(v.mean);
        double sd = v.parameter2;
        double cov = v.cov;
        if (FindProbDistribution(v.distribution) == nullptr || !IsUsable(v.mean) || !IsUsable(sd) || !IsUsable(cov))
            continue;
        if (!ProbCompleteDeviation(a, &sd, &cov) || !IsUsable(sd) || !IsUsable(cov))
            continue;
        v.cov = cov;
        v.shift = a / sd < 10.0 ? 10.0 * sd : 0.0;
        double parameter1 = 0.0, parameter2 = 0.0;
        if (!ProbMomentsToParams(v.distribution, a + v.shift, sd, &parameter1, &parameter2))
            continue;
        v.parameter1 = parameter1;
        v.parameter2 = parameter2;
        v.random = true;
        ++randomCount;
    }
    return randomCount;
}

void ProbDrawSample(RandomVarSet* sets, int32_t* seedCell, int setCount)
{
    for (int s = 0; s < setCount; ++s) {
        const RandomVarSet& set = sets[s];
        double u[PROB_MAX_SET_VARS];
        int count = static_cast<int>(set.vars.size());
        int deviates = set.itemType == IT_LOADPART ? 1 : count;
        ProbRandomUniform(u, seedCell, deviates);
        if (set.item == nullptr)
            continue;
        if (set.itemType == IT_PLY)
            DrawPlySample(set, u);
        else if (set.itemType == IT_STRESS)
            DrawStrengthSample(set, u);
        else
            DrawPlainSample(set, u);
    }
}
