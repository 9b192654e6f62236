// Completion of a ply's elastic constants: the symmetry class and material code
// that the given constants describe, the missing constants of that class, the
// ply's physical class and carbon marking, and the environment-set questions
// about the plies of a case.

#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "editors/editors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

// ---- the constant vector ----

// Positions of the twelve elastic constants in the vector.
enum Constant : int { E1, E2, E3, G23, G31, G12, Nu12, Nu13, Nu23, Nu21, Nu31, Nu32, CONSTANT_COUNT };

// The ply variable of each position (ORDER Constant).
constexpr std::array<int, CONSTANT_COUNT> ConstantIndexTable = {
    VRP_E_1, VRP_E_2, VRP_E_3, VRP_G_23, VRP_G_31, VRP_G_12,
    VRP_nu_12, VRP_nu_13, VRP_nu_23, VRP_nu_21, VRP_nu_31, VRP_nu_32,
};

// The order in which completed constants are written back into the ply.
constexpr std::array<int, CONSTANT_COUNT> WriteBackOrder = {E1, E2, E3, G12, G23, G31,
                                                            Nu12, Nu23, Nu13, Nu21, Nu31, Nu32};

// A working copy of a ply's constants and which of them were given.
struct Constants {
    std::array<double, CONSTANT_COUNT> value{};
    std::array<bool, CONSTANT_COUNT> given{};

    double& operator[](int i) { return value[i]; }
    double operator[](int i) const { return value[i]; }
};

// A value is given when it lies within the first limits row of the constant's
// quantity, both bounds included (a modulus 1 to 5e12 Pa, a Poisson ratio 0 to
// 5). The undefined value and anything that is not a number never are.
bool IsGivenConstant(int index, double value)
{
    double minimum = 0.0;
    double maximum = 0.0;
    GetQuantityLimits(GetVarDef(ConstantIndexTable[index])->quantity, &minimum, &maximum);
    return IsDefined(value) && value >= minimum && value <= maximum;
}

void MarkGivenConstants(Constants& c)
{
    for (int i = 0; i < CONSTANT_COUNT; ++i)
        c.given[i] = IsGivenConstant(i, c[i]);
}

// The ply's constants through their getters (so from its selected environment
// set when it has one) with their given flags.
Constants ReadConstants(Handle ply)
{
    Constants c;
    for (int i = 0; i < CONSTANT_COUNT; ++i)
        c[i] = GetItemDoubleVar(ConstantIndexTable[i], ply);
    MarkGivenConstants(c);
    return c;
}

// The first given position of the list in list order, or -1.
int FirstGivenConstant(const Constants& c, std::initializer_list<int> list)
{
    for (int i : list)
        if (c.given[i])
            return i;
    return -1;
}

// The value of a group of equivalent constants: that of its first given
// member, 0 when none is given.
double GroupValue(const Constants& c, std::initializer_list<int> list)
{
    const int i = FirstGivenConstant(c, list);
    return i >= 0 ? c[i] : 0.0;
}

// Gives every position of the list that is not given the value x.
void FillUngivenConstants(Constants& c, double x, std::initializer_list<int> list)
{
    for (int i : list)
        if (!c.given[i])
            c[i] = x;
}

// Two values agree within 1 % when the larger over the smaller is below 1.01;
// equal values always agree and so does an undefined operand.
bool Within1Percent(double a, double b)
{
    if (!IsDefined(a) || !IsDefined(b))
        return true;
    const double larger = std::max(a, b);
    const double smaller = std::min(a, b);
    return larger == smaller || larger / smaller < 1.01;
}

// Positive definiteness of the compliance of an orthotropic material, written
// with the major Poisson ratios (Jones, Mechanics of Composite Materials, eqs.
// 2.47 to 2.49): the in-plane condition alone, or all of them.
bool InPlaneConstantsValid(const Constants& c)
{
    return c[E1] / c[E2] > c[Nu12] * c[Nu12];
}

bool OrthotropicConstantsValid(const Constants& c)
{
    return InPlaneConstantsValid(c) && c[E1] / c[E3] > c[Nu13] * c[Nu13] &&
           c[E2] / c[E3] > c[Nu23] * c[Nu23] &&
           c[E2] * c[Nu12] * c[Nu12] / c[E1] + c[E3] * c[Nu23] * c[Nu23] / c[E2] +
                   c[E3] * c[Nu13] * (c[Nu13] + 2.0 * c[Nu12] * c[Nu23]) / c[E1] <
               1.0;
}

// ---- material code tables ----

constexpr unsigned Bits(std::initializer_list<int> indices)
{
    unsigned mask = 0;
    for (int i : indices)
        mask |= 1u << i;
    return mask;
}

// The shear moduli and major Poisson ratios that the orthotropic codes 35 to 40
// need besides their moduli and minor ratios.
constexpr unsigned AllShear = Bits({G12, G23, G31, Nu12, Nu23, Nu13});

// A row of a code table: its code and the constants it needs.
struct CodeRow {
    int code;
    unsigned needed;
};

// Constants that stand in for one another: the first member counts as
// present when any member is given.
struct EquivalenceGroup {
    int first;
    unsigned members;
};

struct MaterialCodeTable {
    std::vector<EquivalenceGroup> groups;
    std::vector<CodeRow> rows; // in the order they are tried
};

const std::vector<MaterialCodeTable> IsotropicTables = {
    {{{E1, Bits({E1, E2, E3})}, {G12, Bits({G12, G23, G31})}, {Nu12, Bits({Nu12, Nu23, Nu13, Nu21, Nu32, Nu31})}},
     {{4, Bits({E1, G12, Nu12})}, {1, Bits({E1, G12})}, {2, Bits({E1, Nu12})}, {3, Bits({G12, Nu12})}}},
};

const std::vector<MaterialCodeTable> InPlaneIsotropicTables = {
    {{{E1, Bits({E1, E2})}},
     {{6, Bits({E1, G12, Nu12})}, {7, Bits({E1, G12})}, {8, Bits({E1, Nu12})}, {9, Bits({G12, Nu12})}}},
};

const std::vector<MaterialCodeTable> Transverse12Tables = {
    {{{E1, Bits({E1, E2})}, {G12, Bits({G12, G31})}, {Nu12, Bits({Nu12, Nu21})}, {Nu13, Bits({Nu13, Nu23, Nu31, Nu32})}},
     {{14, Bits({E1, E3, G12, G23, Nu12, Nu13})},
      {11, Bits({E1, E3, G12, G23, Nu13})},
      {12, Bits({E1, E3, G23, Nu12, Nu13})},
      {13, Bits({E3, G12, G23, Nu12, Nu13})}}},
    {{{Nu13, Bits({Nu13, Nu23})}, {Nu31, Bits({Nu31, Nu32})}},
     {{18, Bits({E1, Nu31, G12, G23, Nu12, Nu13})},
      {15, Bits({E1, Nu31, G12, G23, Nu13})},
      {16, Bits({E1, Nu31, G23, Nu12, Nu13})},
      {17, Bits({Nu31, G12, G23, Nu12, Nu13})}}},
};

const std::vector<MaterialCodeTable> Transverse23Tables = {
    {{{E2, Bits({E2, E3})}, {G12, Bits({G12, G31})}, {Nu12, Bits({Nu12, Nu13, Nu21, Nu31})}, {Nu23, Bits({Nu23, Nu32})}},
     {{23, Bits({E1, E2, G12, G23, Nu23, Nu12})},
      {20, Bits({E1, E2, G12, G23, Nu12})},
      {21, Bits({E1, E2, G12, Nu23, Nu12})},
      {22, Bits({E1, G12, G23, Nu23, Nu12})}}},
    {{{Nu12, Bits({Nu12, Nu21})}, {Nu21, Bits({Nu21, Nu31})}},
     {{27, Bits({Nu21, E2, G12, G23, Nu23, Nu12})},
      {24, Bits({Nu21, E2, G12, G23, Nu12})},
      {25, Bits({Nu21, E2, G12, Nu23, Nu12})},
      {26, Bits({Nu21, G12, G23, Nu23, Nu12})}}},
};

const std::vector<MaterialCodeTable> OrthotropicTables = {
    {{{Nu12, Bits({Nu12, Nu21})}, {Nu23, Bits({Nu23, Nu32})}, {Nu13, Bits({Nu13, Nu31})}},
     {{28, Bits({E1, E2, E3, G12, G23, G31, Nu12, Nu23, Nu13})}}},
    {{},
     {{35, Bits({E1, E2, Nu32}) | AllShear},
      {35, Bits({E1, E2, Nu31}) | AllShear},
      {36, Bits({E2, E3, Nu21}) | AllShear},
      {36, Bits({E2, E3, Nu31}) | AllShear},
      {37, Bits({E1, E3, Nu21}) | AllShear},
      {37, Bits({E1, E3, Nu32}) | AllShear},
      {38, Bits({E1, Nu21, Nu31}) | AllShear},
      {39, Bits({E2, Nu21, Nu32}) | AllShear},
      {40, Bits({E3, Nu32, Nu31}) | AllShear}}},
    {{},
     {{30, Bits({E1, E2, G12, Nu12, Nu21})},
      {31, Bits({E1, E2, G12, Nu12})},
      {32, Bits({E1, E2, G12, Nu21})},
      {33, Bits({E1, G12, Nu12, Nu21})},
      {34, Bits({E2, G12, Nu12, Nu21})}}},
};

// The code of the first row, over the tables in order, whose needed constants
// are all present; -1 when none matches.
int FindMaterialCode(const std::vector<MaterialCodeTable>& tables, const Constants& c)
{
    unsigned given = 0;
    for (int i = 0; i < CONSTANT_COUNT; ++i)
        if (c.given[i])
            given |= 1u << i;
    for (const MaterialCodeTable& table : tables) {
        unsigned present = given;
        for (const EquivalenceGroup& group : table.groups)
            if ((given & group.members) != 0)
                present |= 1u << group.first;
        for (const CodeRow& row : table.rows)
            if ((row.needed & present) == row.needed)
                return row.code;
    }
    return -1;
}

// ---- completion by class ----

// Isotropic (codes 0 to 4): one modulus, one shear modulus and one Poisson
// ratio, each from the other two when missing, copied to every direction.
void CompleteIsotropic(Constants& c, int)
{
    const int e = FirstGivenConstant(c, {E1, E2, E3});
    const int g = FirstGivenConstant(c, {G12, G23, G31});
    const int n = FirstGivenConstant(c, {Nu12, Nu23, Nu13, Nu21, Nu32, Nu31});
    bool haveE = e >= 0, haveG = g >= 0, haveNu = n >= 0;
    double E = haveE ? c[e] : 0.0;
    double G = haveG ? c[g] : 0.0;
    double nu = haveNu ? c[n] : 0.0;
    if (!haveE && haveG && haveNu) {
        E = 2.0 * G * (1.0 + nu);
        haveE = true;
    }
    if (!haveG && haveE && haveNu) {
        G = E / (2.0 * nu + 2.0);
        haveG = true;
    }
    if (!haveNu && haveE && haveG) {
        nu = E / (2.0 * G) - 1.0;
        haveNu = true;
    }
    if (haveE)
        FillUngivenConstants(c, E, {E1, E2, E3});
    if (haveG)
        FillUngivenConstants(c, G, {G12, G23, G31});
    if (haveNu)
        FillUngivenConstants(c, nu, {Nu12, Nu23, Nu13});
}

// Isotropic in the 1-2 plane, in-plane constants only (codes 6 to 9).
void CompleteInPlaneIsotropic(Constants& c, int code)
{
    const double E = GroupValue(c, {E1, E2});
    switch (code) {
    case 6: c[E1] = c[E2] = E; break;
    case 9: c[E1] = c[E2] = 2.0 * c[G12] * (1.0 + c[Nu12]); break;
    case 8: c[G12] = E / (2.0 * c[Nu12] + 2.0); break;
    case 7: c[Nu12] = E / (2.0 * c[G12]) - 1.0; break;
    default: break;
    }
}

// Transversely isotropic with the 1-2 plane of isotropy (codes 11 to 18):
// G31 = G23, nu13 = nu23 and G12 = E / (2 (1 + nu12)). Codes 15 to 18 give
// nu31 in place of E3 and are codes 11 to 14 once E3 = E nu31 / nu13.
void CompleteTransverse12(Constants& c, int code)
{
    if (code >= 15 && code <= 18) {
        const double E = code == 17 ? 2.0 * GroupValue(c, {G12, G31}) * (GroupValue(c, {Nu12, Nu21}) + 1.0)
                                    : GroupValue(c, {E1, E2});
        c[E3] = E * c[Nu31] / c[Nu13];
        code -= 4;
    }
    double E = GroupValue(c, {E1, E2});
    double G = GroupValue(c, {G12, G31});
    double nu = GroupValue(c, {Nu12, Nu21});
    const int n3 = FirstGivenConstant(c, {Nu13, Nu23, Nu31, Nu32});
    double nu3 = n3 >= 0 ? c[n3] : 0.0;
    switch (code) {
    case 12: G = E / (2.0 * nu + 2.0); break;
    case 13: E = 2.0 * G * (nu + 1.0); break;
    case 11: nu = E / (2.0 * G) - 1.0; break;
    default: break;
    }
    // A minor ratio becomes the major one with the in-plane modulus, which
    // code 13 has only now.
    if (n3 == Nu31 || n3 == Nu32)
        nu3 = E * nu3 / c[E3];
    FillUngivenConstants(c, E, {E1, E2});
    FillUngivenConstants(c, c[G23], {G23, G31});
    FillUngivenConstants(c, nu3, {Nu13, Nu23});
    c[Nu12] = nu;
    c[G12] = G;
}

// Transversely isotropic with the 2-3 plane of isotropy (codes 20 to 27):
// E3 = E2, G31 = G12, nu13 = nu12 and G23 = E2 / (2 (1 + nu23)). Codes 24 to
// 27 give nu21 in place of E1 and are codes 20 to 23 once E1 = E nu12 / nu21.
void CompleteTransverse23(Constants& c, int code)
{
    if (code >= 24 && code <= 27) {
        const double E = code == 26 ? 2.0 * c[G23] * (c[Nu23] + 1.0) : GroupValue(c, {E2, E3});
        c[E1] = E * c[Nu12] / c[Nu21];
        code -= 4;
    }
    double E = GroupValue(c, {E2, E3});
    const double G = GroupValue(c, {G12, G31});
    const int n = FirstGivenConstant(c, {Nu12, Nu13, Nu21, Nu31});
    double nu = n >= 0 ? c[n] : 0.0;
    double nu23 = GroupValue(c, {Nu23, Nu32});
    double g23 = c[G23];
    switch (code) {
    case 21: g23 = E / (2.0 * nu23 + 2.0); break;
    case 22: E = 2.0 * g23 * (nu23 + 1.0); break;
    case 20: nu23 = E / (2.0 * g23) - 1.0; break;
    default: break;
    }
    if (n == Nu21 || n == Nu31)
        nu = c[E1] * nu / E;
    FillUngivenConstants(c, E, {E2, E3});
    FillUngivenConstants(c, G, {G12, G31});
    FillUngivenConstants(c, nu, {Nu12, Nu13});
    c[G23] = g23;
    c[Nu23] = nu23;
}

// A reciprocal relation nu_ij / E_i = nu_ji / E_j solved for a modulus:
// result = multiplier * factor / divisor. A row with a condition applies
// when that constant is given, and the first such row of a code wins; the
// rows without a condition apply together when none with one did.
struct ReciprocalRule {
    int code;
    int result;
    int condition; // -1: none
    int factor;
    int divisor;
    int multiplier;
};

constexpr ReciprocalRule ReciprocalRuleTable[] = {
    {35, E3, Nu32, E2, Nu23, Nu32}, {35, E3, Nu31, E1, Nu13, Nu31},
    {36, E1, Nu21, E2, Nu21, Nu12}, {36, E1, Nu31, E3, Nu31, Nu13},
    {37, E2, Nu21, E1, Nu12, Nu21}, {37, E2, Nu32, E3, Nu32, Nu23},
    {38, E2, -1, E1, Nu12, Nu21},   {38, E3, -1, E1, Nu13, Nu31},
    {39, E1, -1, E2, Nu21, Nu12},   {39, E3, -1, E2, Nu23, Nu32},
    {40, E1, -1, E3, Nu31, Nu13},   {40, E2, -1, E3, Nu32, Nu23},
};

void ApplyReciprocalRules(Constants& c, int code)
{
    auto apply = [&c](const ReciprocalRule& rule) {
        c[rule.result] = c[rule.multiplier] * c[rule.factor] / c[rule.divisor];
    };
    for (const ReciprocalRule& rule : ReciprocalRuleTable)
        if (rule.code == code && rule.condition >= 0 && c.given[rule.condition]) {
            apply(rule);
            return;
        }
    for (const ReciprocalRule& rule : ReciprocalRuleTable)
        if (rule.code == code && rule.condition < 0)
            apply(rule);
}

// Orthotropic (codes 28 to 40): the missing one of a reciprocal pair from the
// other, or a missing modulus from a pair of Poisson ratios.
void CompleteOrthotropic(Constants& c, int code)
{
    if (code >= 35 && code <= 40) {
        ApplyReciprocalRules(c, code);
        return;
    }
    switch (code) {
    case 32: c[Nu12] = c[Nu21] * c[E1] / c[E2]; return;
    case 33: c[E2] = c[Nu21] * c[E1] / c[Nu12]; return;
    case 34: c[E1] = c[Nu12] * c[E2] / c[Nu21]; return;
    case 29:
    case 30:
    case 31: return;
    default: break;
    }
    struct PoissonPair {
        int major, minor, numerator, denominator;
    };
    constexpr PoissonPair Pairs[] = {{Nu12, Nu21, E1, E2}, {Nu23, Nu32, E2, E3}, {Nu13, Nu31, E1, E3}};
    for (const PoissonPair& pair : Pairs)
        if (!c.given[pair.major] && !c.given[pair.minor])
            return;
    for (const PoissonPair& pair : Pairs)
        if (!c.given[pair.major])
            c[pair.major] = c[pair.minor] * c[pair.numerator] / c[pair.denominator];
}

// ---- checks by class: the code when the completed constants fit the class ----

int CheckIsotropic(const Constants& c, int code)
{
    const bool fits = Within1Percent(c[E1], c[E3]) && Within1Percent(c[G23], c[G12]) &&
                      Within1Percent(c[G12], c[G31]) && Within1Percent(c[Nu23], c[Nu12]) &&
                      Within1Percent(c[Nu13], c[Nu12]) && Within1Percent(c[E1], c[E2]) &&
                      Within1Percent(c[G12], c[E1] / (2.0 * c[Nu12] + 2.0));
    return fits ? code : -1;
}

int CheckInPlaneIsotropic(const Constants& c, int code)
{
    const bool fits = Within1Percent(c[E1], c[E2]) && Within1Percent(c[G12], c[E1] / (2.0 * c[Nu12] + 2.0));
    return fits ? code : -1;
}

int CheckTransverse12(const Constants& c, int code)
{
    const bool fits = OrthotropicConstantsValid(c) && Within1Percent(c[E1], c[E2]) &&
                      Within1Percent(c[G31], c[G23]) && Within1Percent(c[Nu23], c[Nu13]) &&
                      Within1Percent(c[G12], c[E1] / (2.0 * c[Nu12] + 2.0));
    return fits ? code : -1;
}

int CheckTransverse23(const Constants& c, int code)
{
    const bool fits = OrthotropicConstantsValid(c) && Within1Percent(c[E2], c[E3]) &&
                      Within1Percent(c[G31], c[G12]) && Within1Percent(c[Nu13], c[Nu12]) &&
                      Within1Percent(c[G23], c[E2] / (2.0 * c[Nu23] + 2.0));
    return fits ? code : -1;
}

int CheckOrthotropic(const Constants& c, int code)
{
    const bool inPlaneOnly = code >= 29 && code <= 34;
    const bool fits = inPlaneOnly ? InPlaneConstantsValid(c) : OrthotropicConstantsValid(c);
    return fits ? code : -1;
}

// One material class: the first code of its range, the tables that find its
// code, its completion and its check.
struct MaterialClass {
    int start;
    const std::vector<MaterialCodeTable>* tables;
    void (*complete)(Constants& c, int code);
    int (*check)(const Constants& c, int code);
};

// In the order the classes are tried.
const MaterialClass MaterialClassTable[] = {
    {19, &Transverse23Tables, CompleteTransverse23, CheckTransverse23},
    {10, &Transverse12Tables, CompleteTransverse12, CheckTransverse12},
    {0, &IsotropicTables, CompleteIsotropic, CheckIsotropic},
    {5, &InPlaneIsotropicTables, CompleteInPlaneIsotropic, CheckInPlaneIsotropic},
    {28, &OrthotropicTables, CompleteOrthotropic, CheckOrthotropic},
};
constexpr int CLASS_COUNT = static_cast<int>(std::size(MaterialClassTable));

// The first code of the class a material code belongs to, -1 for none.
int ClassStartOfCode(int code)
{
    if (code < 0 || code > 40)
        return -1;
    if (code >= 28)
        return 28;
    if (code >= 19)
        return 19;
    if (code >= 10)
        return 10;
    return code >= 5 ? 5 : 0;
}

// The material code of the constants: every class allowed by classStart (-1:
// all; 10 also allows 5) finds its code, completes the working vector (the
// completions accumulate) and checks it. Constants that pass as isotropic and
// as transversely isotropic in both planes are isotropic; otherwise the first
// passing class in table order decides (a passing 1-2 plane class thus always
// wins over the in-plane isotropic one). -1 when none passes.
int DetermineMaterialCode(Constants& c, int classStart)
{
    std::array<int, CLASS_COUNT> result{};
    for (int k = 0; k < CLASS_COUNT; ++k) {
        const MaterialClass& cls = MaterialClassTable[k];
        result[k] = -1;
        const bool tried = classStart == -1 || classStart == cls.start || (classStart == 10 && cls.start == 5);
        const int code = tried ? FindMaterialCode(*cls.tables, c) : -1;
        if (code < 0)
            continue;
        cls.complete(c, code);
        result[k] = cls.check(c, code);
    }
    auto resultOf = [&result](int start) {
        int k = 0;
        while (MaterialClassTable[k].start != start)
            ++k;
        return result[k];
    };
    if (resultOf(10) >= 0 && resultOf(19) >= 0 && resultOf(0) >= 0)
        return resultOf(0);
    for (int code : result)
        if (code >= 0)
            return code;
    return -1;
}

// ---- physical type ----

// Material type flag bits.
constexpr int MTF_SOFT = 0x01;
constexpr int MTF_STIFF = 0x02;
constexpr int MTF_VERY_SOFT = 0x04;
constexpr int MTF_FIRM = 0x10;
constexpr int MTF_VERY_STIFF = 0x20;
constexpr int MTF_ANISOTROPIC = 0x40;
constexpr int MTF_NEAR_ISOTROPIC = 0x80;
// The flags of a firm core, among them one stiffer through the thickness than
// in the plane.
constexpr int MTF_FIRM_CORE = MTF_SOFT | MTF_FIRM;

// Stiffer through the thickness than in the plane, within the range of cores.
bool HoneycombCoreTest(const Constants& c)
{
    if (!c.given[E1] && !c.given[E2])
        return false;
    const double inPlane = std::max(c.given[E1] ? c[E1] : 0.0, c.given[E2] ? c[E2] : 0.0);
    return c[E3] > inPlane && inPlane > 1e7 && c[E3] < 2.9e9;
}

// The flags of a material whose largest modulus reaches 1e9 Pa. The in-plane
// anisotropy is judged only when E1 and E2 are both given.
int StiffMaterialFlags(const Constants& c, int flags)
{
    if (c.given[E3] && HoneycombCoreTest(c))
        return MTF_FIRM_CORE;
    if (!c.given[E1] || !c.given[E2])
        return flags;
    const double larger = std::max(c[E1], c[E2]);
    const double smaller = std::min(c[E1], c[E2]);
    if (larger / smaller > 3.0) {
        flags |= MTF_ANISOTROPIC;
        if (larger > 8e10)
            flags |= MTF_VERY_STIFF;
    } else if (larger > 4e10) {
        flags |= MTF_VERY_STIFF;
    }
    return flags;
}

int MaterialTypeFlags(const Constants& c)
{
    double eMax = 0.0;
    double eMin = 1e308;
    for (int i : {E1, E2, E3})
        if (c.given[i]) {
            eMax = std::max(eMax, c[i]);
            eMin = std::min(eMin, c[i]);
        }
    if (eMax < 1.0)
        for (int i : {G12, G23, G31})
            if (c.given[i]) {
                if (3.0 * c[i] > eMax)
                    eMax = 3.0 * c[i];
                if (c[i] < eMin / 3.0)
                    eMin = 3.0 * c[i];
            }
    const int flags = std::max(eMax, eMin) / std::min(eMax, eMin) < 1.01 ? MTF_NEAR_ISOTROPIC : 0;
    if (eMax >= 1e9)
        return StiffMaterialFlags(c, flags | MTF_STIFF);
    if ((flags & MTF_NEAR_ISOTROPIC) != 0)
        return flags | MTF_SOFT;
    if (c.given[E3] && HoneycombCoreTest(c))
        return MTF_FIRM_CORE;
    const int inPlane = FirstGivenConstant(c, {E1, E2});
    return inPlane < 0 || c[inPlane] < 1e7 ? flags | MTF_SOFT | MTF_VERY_SOFT : flags | MTF_FIRM_CORE;
}

// The physical class of type flags: the first row whose mask bits are all set.
struct PhysicalClassRow {
    int physicalClass;
    int mask;
};

constexpr PhysicalClassRow PhysicalClassTable[] = {
    {2, 0x005}, {1, 0x001}, {3, 0x082}, {4, 0x002}, {5, 0x200}, {6, 0x100},
};

constexpr int PHYSICAL_REINFORCED = 4;
constexpr int REINFORCEMENT_UNIDIRECTIONAL = 1;

// ---- carbon ----

// Whether the text, lower-cased, contains "carbon"; false for no text.
bool MentionsCarbon(const char* text)
{
    if (text == nullptr)
        return false;
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower.find("carbon") != std::string::npos;
}

// Whether the text is set and differs from "Nominal" (exact comparison).
bool NamesOtherThanNominal(const char* text)
{
    return text != nullptr && std::strcmp(text, "Nominal") != 0;
}

} // namespace

int MatClassifyConstants(Handle ply, int* code, int* typeFlags)
{
    int materialCode = -1;
    int flags = -1;
    if (ply != nullptr) {
        Constants c = ReadConstants(ply);
        int classStart = -1;
        switch (GetItemIntVar(ply, VRP_Mechanical)) {
        case 1: classStart = 0; break;
        case 2: classStart = 10; break;
        case 3: classStart = 19; break;
        case 4: classStart = 28; break;
        default: break;
        }
        flags = MaterialTypeFlags(c);
        materialCode = DetermineMaterialCode(c, classStart);
    }
    if (code != nullptr)
        *code = materialCode;
    if (typeFlags != nullptr)
        *typeFlags = flags;
    return materialCode;
}

int MatCompleteByClass(Handle ply, int materialCode)
{
    const int start = ClassStartOfCode(materialCode);
    if (ply == nullptr || start < 0)
        return 0;
    for (const MaterialClass& cls : MaterialClassTable) {
        if (cls.start != start)
            continue;
        Constants c = ReadConstants(ply);
        cls.complete(c, materialCode);
        MarkGivenConstants(c);
        for (int i : WriteBackOrder)
            if (c.given[i])
                SetItemDoubleVar(c[i], ConstantIndexTable[i], ply);
        return 1;
    }
    return 0;
}

int PlySetMechanicalClass(int materialCode, Handle ply)
{
    int mechanical = -1;
    switch (ClassStartOfCode(materialCode)) {
    case 0: mechanical = 1; break;
    case 5:
    case 10: mechanical = 2; break;
    case 19: mechanical = 3; break;
    case 28: mechanical = 4; break;
    default: return -1;
    }
    if (ply != nullptr)
        SetItemIntVar(VRP_Mechanical, mechanical, ply);
    return mechanical;
}

int PlySetPhysicalClass(int typeFlags, Handle ply)
{
    const int judged = typeFlags & ~(MTF_VERY_STIFF | MTF_ANISOTROPIC);
    int physical = 0;
    for (const PhysicalClassRow& row : PhysicalClassTable)
        if ((judged & row.mask) == row.mask) {
            physical = row.physicalClass;
            break;
        }
    if (ply == nullptr)
        return physical;
    if ((typeFlags & MTF_VERY_STIFF) != 0 && physical == PHYSICAL_REINFORCED)
        MarkPlyCarbon(ply);
    SetItemIntVar(VRP_Physical, physical, ply);
    if ((typeFlags & MTF_ANISOTROPIC) != 0)
        SetItemIntVar(VRP_Reinforcement, REINFORCEMENT_UNIDIRECTIONAL, ply);
    return physical;
}

int PlyIsCarbon(Handle ply)
{
    if (ply == nullptr)
        return 0;
    return MentionsCarbon(ItemTextOrNull(VRP_Comment, ply)) || MentionsCarbon(ItemTextOrNull(VRP_Keys, ply)) ? 1 : 0;
}

void MarkPlyCarbon(Handle ply)
{
    if (ply == nullptr)
        return;
    for (int var : {VRP_Comment, VRP_Keys}) {
        const char* text = ItemTextOrNull(var, ply);
        if (MentionsCarbon(text))
            continue;
        const std::string marked = std::string(text != nullptr ? text : "") + " Carbon";
        SetItemStringVar(var, ply, marked.c_str());
    }
}

int PlyEnvironmentsActive()
{
    for (Handle ply : ChildrenOfType(CurrentCase, IT_PLY)) {
        Handle environment = FindPlyEnvironment(ply, GetItemDoubleVar(VRP_Env_Temp, ply),
                                                GetItemDoubleVar(VRP_Env_Moist, ply));
        if (environment != nullptr && NamesOtherThanNominal(ItemTextOrNull(VRPV_Name, environment)))
            return 1;
    }
    return 0;
}

int PlyStrengthSetsActive()
{
    for (Handle ply : ChildrenOfType(CurrentCase, IT_PLY))
        for (Handle environment : ChildrenOfType(ply, IT_PLYENVIRON))
            if (NamesOtherThanNominal(ItemTextOrNull(VRPV_StrengthSetName, environment)))
                return 1;
    return 0;
}
