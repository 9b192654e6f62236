// Naming the failure mode of a layer: the dominant stress and strain
// components at the failure load and the texts of their mode bits.
#include "failure/fpf_internal.h"

#include "special/special.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The mode bits and their texts, in the order the texts are joined.
struct ModeText {
    uint32_t bit;
    int text;
};
constexpr ModeText ModeTable[] = {
    {0x1, TXI_FMODE_TENS_1},     {0x2, TXI_FMODE_COMP_1},   {0x4, TXI_FMODE_TENS_2},
    {0x8, TXI_FMODE_COMP_2},     {0x10, TXI_FMODE_SHEAR},   {0x100, TXI_FMODE_TENS},
    {0x200, TXI_FMODE_COMP},     {0x20, TXI_FMODE_WR_TOP},  {0x40, TXI_FMODE_WR_BOT},
    {0x80, TXI_FMODE_WR_NO},     {0x1000, TXI_FMODE_MS_CYT}, {0x2000, TXI_FMODE_MS_CYM},
    {0x4000, TXI_FMODE_MS_CYB},  {0x8000, TXI_FMODE_MS_BFT}, {0x10000, TXI_FMODE_MS_BFB},
    {0x20000, TXI_FMODE_MS_WB},  {0x40000, TXI_FMODE_MS_YT}, {0x80000, TXI_FMODE_MS_YB},
    {0x100000, TXI_FMODE_ILS},   {0x200000, TXI_FMODE_ILS},
};

// Every bit of the mode table.
constexpr uint32_t TableBits()
{
    uint32_t bits = 0;
    for (const ModeText& mode : ModeTable)
        bits |= mode.bit;
    return bits;
}

constexpr bool DistinctTableBits()
{
    uint32_t seen = 0;
    for (const ModeText& mode : ModeTable) {
        if ((seen & mode.bit) != 0)
            return false;
        seen |= mode.bit;
    }
    return true;
}
static_assert(DistinctTableBits());

// The bit of each allowable index: tension 1, compression 1, tension 2,
// compression 2, shear.
constexpr int AllowableBits[5] = {0x1, 0x2, 0x4, 0x8, 0x10};
constexpr int ISOTROPIC_TENSION = 0x100;
constexpr int ISOTROPIC_COMPRESSION = 0x200;
constexpr int SHEAR_BIT = 0x10;

bool IsUsableAllowable(double allowable)
{
    return allowable != 0.0 && allowable < RF_CRIT && allowable > -RF_CRIT;
}

// Keeps the largest ratio m and the bits of every ratio within 0.1 % of it
// (within 0.001 while m itself is that small).
void KeepDominant(double ratio, int bit, double& m, int& bits)
{
    double t = std::fabs(m) <= 0.001 ? 0.001 : 0.001 * m;
    if (ratio > m + std::fabs(t)) {
        m = ratio;
        bits = bit;
    } else if (std::fabs(ratio - m) <= std::fabs(t)) {
        bits |= bit;
    }
}

// The text of a metal-sandwich mode into the cell.
void CopyMetalSandwichModeName(char (&cell)[FAILURE_MODE_TEXT_SIZE], int bits)
{
    char* text = FormatMetalSandwichModeName(bits);
    CopyModeText(cell, text != nullptr ? text : "-");
    std::free(text);
}

// DominantModeBits, inline for the naming of a layer.
inline int InlineDominantModeBits(const double v[3], const double allow[5], double* ratio)
{
    double m = 0.0;
    int bits = 0;
    *ratio = 0.0;
    for (int j = 0; j < 3; ++j) {
        int index = j < 2 ? 2 * j + (v[j] < 0.0 ? 1 : 0) : 4;
        if (!IsUsableAllowable(allow[index]))
            return 0;
        KeepDominant(std::fabs(v[j] / allow[index]), AllowableBits[index], m, bits);
    }
    *ratio = m;
    return bits;
}

// The stresses and strains at the failure load of a naming (failureStress
// and failureStrain of the state).
struct FailureValues {
    double stress[3];
    double strain[3];
};

// The bits (1 << index) of the allowables that IsUsableAllowable takes.
int UsableAllowables(const double allow[5])
{
    int usable = 0;
    for (int index = 0; index < 5; ++index)
        usable |= IsUsableAllowable(allow[index]) ? 1 << index : 0;
    return usable;
}

// InlineDominantModeBits with the usable allowables of allow given
// (UsableAllowables): the components' allowables are picked first, and no
// ratio is worked out when one of them is not usable (a ratio has no effect
// of its own). The first component finds m at 0, so that its ratio becomes m
// when it is above 0.001 and its bit is set unless it is NaN.
[[gnu::always_inline]] inline int UsableDominantModeBits(const double v[3], const double allow[5], int usable,
                                                         double* ratio)
{
    static_assert(AllowableBits[0] == 1 << 0 && AllowableBits[1] == 1 << 1 && AllowableBits[2] == 1 << 2 &&
                  AllowableBits[3] == 1 << 3 && AllowableBits[4] == 1 << 4);
    const int first = v[0] < 0.0 ? 1 : 0;
    const int second = v[1] < 0.0 ? 3 : 2;
    *ratio = 0.0;
    if ((((1 << first) | (1 << second) | (1 << 4)) & ~usable) != 0)
        return 0;
    const double r = std::fabs(v[0] / allow[first]);
    double m = r > 0.001 ? r : 0.0;
    int bits = std::isnan(r) ? 0 : 1 << first;
    KeepDominant(std::fabs(v[1] / allow[second]), 1 << second, m, bits);
    KeepDominant(std::fabs(v[2] / allow[4]), 1 << 4, m, bits);
    *ratio = m;
    return bits;
}

// The mode bits of the layer, whose ply has the mechanical class of the
// cache, at its failure stresses and strains against the allowables (whose
// usable ones the cache holds for an ordinary class); 0 when no component
// gives a ratio.
[[gnu::always_inline]] inline int LayerModeBits(const FailureEvalState* state, const FailureValues& v,
                                                const ModeNamingCache& c, const StrengthValues& allowables)
{
    double stressRatio = 0.0, strainRatio = 0.0;
    int stressBits, strainBits;
    if (c.mechanical == 1 || c.mechanical == 2) {
        double E = GetItemDoubleVar(VRP_E_1, state->ply);
        double nu = GetItemDoubleVar(VRP_nu_12, state->ply);
        stressBits = DominantModeBitsIsotropic(v.stress, allowables.strengths, 0, E, nu, &stressRatio);
        strainBits = DominantModeBitsIsotropic(v.stress, allowables.strains, 1, E, nu, &strainRatio);
    } else {
        stressBits = UsableDominantModeBits(v.stress, allowables.strengths, c.usableStrengths, &stressRatio);
        strainBits = UsableDominantModeBits(v.strain, allowables.strains, c.usableStrains, &strainRatio);
    }
    return stressRatio != 0.0 || strainRatio != 0.0 ? stressBits | strainBits : 0;
}

// The text of the mode bits in a mode-text cell, put together once per
// evaluation of the state.
const char (&NamedModeText(FailureEvalState* state, uint32_t bits))[FAILURE_MODE_TEXT_SIZE]
{
    NamedModeTexts& named = state->namedModes;
    for (int n = 0; n < named.count; ++n)
        if (named.bits[n] == bits)
            return named.texts[n];
    int n = named.count < NAMED_MODE_TEXTS ? named.count++ : NAMED_MODE_TEXTS - 1;
    named.bits[n] = bits;
    CopyModeBitsText(named.texts[n], bits);
    return named.texts[n];
}

} // namespace

int FailureModeBitText(uint32_t bits)
{
    for (const ModeText& mode : ModeTable)
        if ((bits & mode.bit) != 0)
            return mode.text;
    return -1;
}

int DominantModeBits(const double v[3], const double allow[5], double* ratio)
{
    return InlineDominantModeBits(v, allow, ratio);
}

int DominantModeBitsIsotropic(const double v[3], const double allow[5], int strains, double E, double nu,
                              double* ratio)
{
    *ratio = 0.0;
    if (!IsUsableAllowable(allow[0]) || !IsUsableAllowable(allow[1]))
        return 0;
    double mean = 0.5 * (v[0] + v[1]);
    double R = std::sqrt(0.25 * (v[0] - v[1]) * (v[0] - v[1]) + v[2] * v[2]);
    double principal[2] = {mean + R, mean - R};
    double shear = R;
    if (strains) {
        if (!IsUsableAllowable(E))
            return 0;
        // Principal strains of a plane stress state in an isotropic
        // material: e = ((s1 + s2)(1 - nu)/2 +- (1 + nu) R) / E, and the
        // largest engineering shear strain 2 R (1 + nu) / E.
        principal[0] = (mean * (1.0 - nu) + (1.0 + nu) * R) / E;
        principal[1] = (mean * (1.0 - nu) - (1.0 + nu) * R) / E;
        shear = 2.0 * R * (1.0 + nu) / E;
    }
    double m = 0.0;
    int bits = 0;
    for (double p : principal) {
        if (p < 0.0)
            KeepDominant(std::fabs(p / allow[1]), ISOTROPIC_COMPRESSION, m, bits);
        else
            KeepDominant(std::fabs(p / allow[0]), ISOTROPIC_TENSION, m, bits);
    }
    if (IsUsableAllowable(allow[4]))
        KeepDominant(std::fabs(shear / allow[4]), SHEAR_BIT, m, bits);
    *ratio = m;
    return bits;
}

namespace {

// The place in the mode table of the entry of each bit (-1 for a bit of
// none), and for each entry the places of the entries before it with the
// same text, as bits.
struct ModeTableOrder {
    int placeOfBit[32];
    uint32_t sameTextBefore[std::size(ModeTable)];
};

constexpr ModeTableOrder MakeModeTableOrder()
{
    ModeTableOrder order{};
    for (int& place : order.placeOfBit)
        place = -1;
    for (size_t n = 0; n < std::size(ModeTable); ++n) {
        order.placeOfBit[std::countr_zero(ModeTable[n].bit)] = static_cast<int>(n);
        for (size_t before = 0; before < n; ++before)
            if (ModeTable[before].text == ModeTable[n].text)
                order.sameTextBefore[n] |= 1u << before;
    }
    return order;
}

static_assert(std::size(ModeTable) <= 32);
constexpr ModeTableOrder TableOrder = MakeModeTableOrder();

// Calls part(text) for each part of the text of the mode bits in turn: the
// texts of the bits (textOf(n) that of entry n of the mode table), in
// mode-table order, each once, with separator() for the "/" between two
// parts when the text so far is not empty.
template <class Part, class Separator, class TextOf>
void ForEachModeTextPart(uint32_t bits, Part&& part, Separator&& separator, TextOf&& textOf)
{
    // The places of the entries whose bits are set, as bits.
    uint32_t places = 0;
    for (uint32_t remaining = bits & TableBits(); remaining != 0; remaining &= remaining - 1)
        places |= 1u << TableOrder.placeOfBit[std::countr_zero(remaining)];
    const uint32_t set = places;
    bool empty = true;
    for (; places != 0; places &= places - 1) {
        const int n = std::countr_zero(places);
        // The text of an entry is added at the first entry set that has it.
        if ((set & TableOrder.sameTextBefore[n]) != 0)
            continue;
        const char* text = textOf(n);
        if (!empty)
            separator();
        part(text);
        empty = empty && text[0] == '\0';
    }
}

// The text of entry n of the mode table in the text table.
const char* TableModeText(size_t n)
{
    return GetTxiText(ModeTable[n].text);
}

// CopyModeBitsText with the texts of the mode table's entries given by
// textOf(n).
template <class TextOf>
void CopyModeBitsTextOf(char (&cell)[FAILURE_MODE_TEXT_SIZE], uint32_t bits, TextOf&& textOf)
{
    size_t length = 0;
    ForEachModeTextPart(
        bits,
        [&cell, &length](const char* part) {
            // As much of the part as fits before the terminating null.
            const size_t n = strnlen(part, sizeof cell - 1 - length);
            std::memcpy(cell + length, part, n);
            length += n;
        },
        [&cell, &length] {
            if (length < sizeof cell - 1)
                cell[length++] = '/';
        },
        textOf);
    cell[length] = '\0';
}

} // namespace

std::string ModeBitsText(uint32_t bits)
{
    std::string text;
    ForEachModeTextPart(bits, [&text](const char* part) { text += part; }, [&text] { text += '/'; }, TableModeText);
    return text;
}

void CopyModeBitsText(char (&cell)[FAILURE_MODE_TEXT_SIZE], uint32_t bits)
{
    CopyModeBitsTextOf(cell, bits, TableModeText);
}

namespace {

// The failure stresses and strains of the parts' row at the constant and
// variable load factors Kc and Kv, set in the state as well.
[[gnu::always_inline]] inline FailureValues SetFailureValues(FailureEvalState* state, const PointPartValues& parts,
                                                             double Kc, double Kv)
{
    FailureValues v;
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
        v.stress[j] = Kc * parts.constant.stress[parts.p][j] + Kv * parts.variable.stress[parts.p][j];
        v.strain[j] = Kc * parts.constant.strain[parts.p][j] + Kv * parts.variable.strain[parts.p][j];
    }
    std::memcpy(state->failureStress, v.stress, sizeof v.stress);
    std::memcpy(state->failureStrain, v.strain, sizeof v.strain);
    return v;
}

// SetFailureValues at the constant load factor +0 for a row whose constant
// part is +0 (IsZeroConstantRow): each product with it is +0, and adding +0
// to the product with the variable part gives that product, -0 made +0.
[[gnu::always_inline]] inline FailureValues SetVariableFailureValues(FailureEvalState* state,
                                                                     const PointPartValues& parts, double Kv)
{
    FailureValues v;
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
        v.stress[j] = Kv * parts.variable.stress[parts.p][j] + 0.0;
        v.strain[j] = Kv * parts.variable.strain[parts.p][j] + 0.0;
    }
    std::memcpy(state->failureStress, v.stress, sizeof v.stress);
    std::memcpy(state->failureStrain, v.strain, sizeof v.strain);
    return v;
}

// The mode bits of the failure stresses and strains v, the state's (0 for
// negligible stresses or a layer without allowables, which allowables ()
// gives, called when the bits are worked out). They depend on nothing else
// that changes between the namings of a layer, or of layers of the cache's
// ply and allowables: failure values equal to those of the last naming take
// its bits (kinds that differ only in a constant load part the layer does
// not have fail at the same stresses and strains).
template <class AllowablesOf>
int CachedModeBits(const FailureEvalState* state, const FailureValues& v, AllowablesOf&& allowablesOf,
                   ModeNamingCache& c)
{
    static_assert(sizeof c.lastStress == sizeof v.stress && sizeof c.lastStrain == sizeof v.strain);
    if (c.hasLast && std::memcmp(v.stress, c.lastStress, sizeof c.lastStress) == 0 &&
        std::memcmp(v.strain, c.lastStrain, sizeof c.lastStrain) == 0)
        return c.lastBits;
    bool loaded = std::fabs(v.stress[0]) >= 1.0 || std::fabs(v.stress[1]) >= 1.0 || std::fabs(v.stress[2]) >= 1.0;
    const StrengthValues* allowables = allowablesOf();
    int bits = 0;
    if (allowables != nullptr && loaded) {
        if (c.mechanical < 0) {
            c.mechanical = GetItemIntVar(state->ply, VRP_Mechanical);
            c.usableStrengths = UsableAllowables(allowables->strengths);
            c.usableStrains = UsableAllowables(allowables->strains);
        }
        bits = LayerModeBits(state, v, c, *allowables);
    }
    std::memcpy(c.lastStress, v.stress, sizeof c.lastStress);
    std::memcpy(c.lastStrain, v.strain, sizeof c.lastStrain);
    c.lastBits = bits;
    c.hasLast = true;
    return bits;
}

// LayerModeBits of a loaded layer of an ordinary class, whose usable
// allowables are given: of one whose strain allowables are none of them
// usable, the strains give no bits and no ratio, so that the stresses alone
// name the mode.
[[gnu::always_inline]] inline int OrdinaryModeBits(const FailureValues& v, const double strengths[5],
                                                   const double strains[5], int usableStrengths, int usableStrains)
{
    double stressRatio = 0.0, strainRatio = 0.0;
    const int stressBits = UsableDominantModeBits(v.stress, strengths, usableStrengths, &stressRatio);
    if (usableStrains == 0)
        return stressRatio != 0.0 ? stressBits : 0;
    const int strainBits = UsableDominantModeBits(v.strain, strains, usableStrains, &strainRatio);
    return stressRatio != 0.0 || strainRatio != 0.0 ? stressBits | strainBits : 0;
}

// CachedModeBits of the failure values of a layer's variable part alone,
// worked out without the cache's last values (layers named this way seldom
// fail at the same values): the bits depend on nothing else.
int VariableModeBits(const FailureEvalState* state, const FailureValues& v, const StrengthValues* allowables,
                     ModeNamingCache& c)
{
    bool loaded = std::fabs(v.stress[0]) >= 1.0 || std::fabs(v.stress[1]) >= 1.0 || std::fabs(v.stress[2]) >= 1.0;
    if (allowables == nullptr || !loaded)
        return 0;
    if (c.mechanical < 0) {
        c.mechanical = GetItemIntVar(state->ply, VRP_Mechanical);
        c.usableStrengths = UsableAllowables(allowables->strengths);
        c.usableStrains = UsableAllowables(allowables->strains);
    }
    if (c.mechanical == 1 || c.mechanical == 2)
        return LayerModeBits(state, v, c, *allowables);
    return OrdinaryModeBits(v, allowables->strengths, allowables->strains, c.usableStrengths, c.usableStrains);
}

// ResultKindLoadFactors of kind k for a load factor d that is none of 0 and
// the markers, for which it reads nothing but the factors of safety; false
// for any other.
bool IsOrdinaryLoadFactor(double d)
{
    return !(d == 0.0 || d == DBL_MAX || d == DBL_INF || d == RF_CRIT);
}

// OrdinaryLoadFactors for a load factor that IsOrdinaryLoadFactor accepts.
bool KindLoadFactors(int k, double d, double fv, double fc, double* Kc, double* Kv)
{
    *Kc = *Kv = 0.0;
    switch (k) {
    case 0:
        *Kv = d * fv;
        return true;
    case 1:
        *Kc = d * fc;
        return true;
    case 2:
        *Kc = fc;
        *Kv = d * fv;
        return true;
    case 3:
        *Kc = d * fc;
        *Kv = fv;
        return true;
    case 4:
        *Kc = d * fc;
        *Kv = d * fv;
        return true;
    default:
        return false;
    }
}

bool OrdinaryLoadFactors(int k, double d, double fv, double fc, double* Kc, double* Kv)
{
    return IsOrdinaryLoadFactor(d) && KindLoadFactors(k, d, fv, fc, Kc, Kv);
}

bool SameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Whether factor times +0 is +0 (factor neither negative, infinite nor NaN).
bool ZeroTimesZero(double factor)
{
    return std::bit_cast<uint64_t>(factor * 0.0) == 0;
}

// Whether the constant part's stresses and strains at the point are +0, bit
// for bit: each product with a factor that ZeroTimesZero accepts is then +0,
// so that the failure values do not depend on which such factor it is.
bool IsZeroConstantRow(const PointPartValues& parts)
{
    uint64_t bits = 0;
    for (int j = 0; j < 3; ++j)
        bits |= std::bit_cast<uint64_t>(parts.constant.stress[parts.p][j]) |
                std::bit_cast<uint64_t>(parts.constant.strain[parts.p][j]);
    return bits == 0;
}

// IsZeroConstantRow of the points of a layer, each worked out once.
class ZeroConstantRows {
public:
    // For the point (1 to 3) whose parts are given.
    bool Of(int point, const PointPartValues& parts)
    {
        if (point < 1 || point > 3)
            return IsZeroConstantRow(parts);
        int& known = known_[point - 1];
        if (known == 0)
            known = IsZeroConstantRow(parts) ? 1 : -1;
        return known > 0;
    }

private:
    int known_[3] = {};
};

// Names the failure modes of the state's current layer. What naming reads of
// the layer besides the load factor, the allowables of its strength item and
// the mechanical class of its ply, is read at the first naming that needs it
// and kept for the next: nothing a naming does changes them.
class LayerModeNamer {
public:
    explicit LayerModeNamer(FailureEvalState* state) : state_(state) {}

    // NameFailureMode at the state's current kind.
    void Name(double x)
    {
        FailureEvalState* state = state_;
        if (!HasLayerCell(state))
            return;
        char(&cell)[FAILURE_MODE_TEXT_SIZE] = state->modeTexts[state->resultKind][state->layerIndex];
        if (state->metalSandwich) {
            if (GetItemIntVar(state->ply, VRP_Physical) == 6)
                CopyMetalSandwichModeName(cell, EvalMetalSandwichModeRow(state->resultKind, state->layerIndex));
            else if (state->layerIndex == 0)
                CopyMetalSandwichModeName(cell, 0x40000);
            else if (state->layerIndex == 2)
                CopyMetalSandwichModeName(cell, 0x80000);
            else
                CopyModeText(cell, "-");
            return;
        }
        if (state->criterion == CRIT_NONE || x >= RF_CRIT) {
            CopyModeText(cell, "-");
            return;
        }
        int bits = FailureModeBits(CombineFailureValues(x));
        if (bits != 0)
            std::memcpy(cell, NamedModeText(state, static_cast<uint32_t>(bits)), sizeof cell);
        else
            CopyModeText(cell, "-");
    }

private:
    // CombineLayerPointResponse at load factor x, with the point values of
    // the layer looked up at the first naming.
    FailureValues CombineFailureValues(double x)
    {
        FailureEvalState* state = state_;
        double Kc, Kv;
        ResultKindLoadFactors(state, x, &Kc, &Kv);
        if (values_ == nullptr)
            values_ = &CurrentLayerPointValues(state, valuesScratch_);
        PointPartValues parts = PointParts(*values_, state->point);
        return SetFailureValues(state, parts, Kc, Kv);
    }

    // The mode bits of the state's failure stresses and strains (0 for
    // negligible stresses or a layer without allowables). They depend on
    // nothing else that changes between the namings of a layer, or of layers
    // of one ply and allowables: kinds that fail at the same stresses and
    // strains (kinds that differ only in a constant load part the layer does
    // not have) take the bits of the last naming.
    int FailureModeBits(const FailureValues& v)
    {
        return CachedModeBits(state_, v, [this] { return Allowables(); }, cache_);
    }

    const StrengthValues* Allowables()
    {
        if (!allowablesRead_) {
            allowables_ = CurrentLayerStrengthValues(state_, state_->degradedPass ? 0 : 1, scratch_);
            allowablesRead_ = true;
        }
        return allowables_;
    }

    FailureEvalState* state_;
    bool allowablesRead_ = false;
    const StrengthValues* allowables_ = nullptr;
    StrengthValues scratch_; // filled by CurrentLayerStrengthValues when it returns it
    ModeNamingCache cache_; // the class of the ply and the last failure values with their bits
    const LayerPointValues* values_ = nullptr; // not looked up yet
    LayerPointValues valuesScratch_;           // filled by CurrentLayerPointValues when it returns it
};

// Names the pending modes with the namer, keeping the state's point and kind.
void NamePending(FailureEvalState* state, LayerModeNamer& namer)
{
    int point = state->point;
    int kind = state->resultKind;
    for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
        if (state->pendingNamePoint[k] == 0)
            continue;
        state->point = state->pendingNamePoint[k];
        state->resultKind = k;
        namer.Name(state->pendingNameValue[k]);
    }
    state->point = point;
    state->resultKind = kind;
}

bool HasPendingNames(const FailureEvalState* state)
{
    const int* pending = state->pendingNamePoint;
    return std::any_of(pending, pending + MAX_RESULT_KINDS, [](int p) { return p != 0; });
}

// The text of mode bits into a cell, as a naming writes it: the named text,
// or "-" for none. Returns the named text (null for none).
using ModeCell = char[FAILURE_MODE_TEXT_SIZE];
[[gnu::always_inline]] inline const ModeCell* CopyNamedModeText(FailureEvalState* state, int bits, ModeCell& cell)
{
    const ModeCell* text = bits != 0 ? &NamedModeText(state, static_cast<uint32_t>(bits)) : nullptr;
    if (text != nullptr)
        std::memcpy(cell, *text, sizeof cell);
    else
        CopyModeText(cell, "-");
    return text;
}

// NamePlainLayerModes for a layer whose kinds 0, 2 and 4 are left to name
// at one point and load factor x, bit for bit, and kinds 1 and 3 are not:
// kind 0 named, and kinds 2 and 4 given its text where the loop would give
// it to them (an ordinary load factor gives all three the variable load
// factor x FoS^v, and their constant load factors, 0, FoS^c and x FoS^c,
// the same failure values where the constant part's row is +0 and its
// products +0; a load factor at or beyond the critical marker gives all
// three "-"). False, with nothing named, for a load factor that is not
// ordinary or kinds that would not all take the text: the loop names them.
bool NameAlikeKinds(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                    const LayerPointValues& values)
{
    const int i = state->layerIndex;
    const int point = state->pendingNamePoint[0];
    const double x = state->pendingNameValue[0];
    constexpr int Alike[] = {0, 2, 4};
    if (x >= RF_CRIT) {
        for (int k : Alike)
            CopyModeText(state->modeTexts[k][i], "-");
        return true;
    }
    // Below the critical marker, every load factor but 0 is ordinary.
    static_assert(RF_CRIT < DBL_INF && DBL_INF < DBL_MAX);
    if (x == 0.0)
        return false;
    const double fv = state->fosVariable;
    const double fc = state->fosConstant;
    PointPartValues parts = PointParts(values, point);
    // Kind 2's constant load factor FoS^c, kind 4's x FoS^c, against kind
    // 0's 0 (ZeroTimesZero).
    const double Kc2 = fc, Kc4 = x * fc;
    const bool zeroRow = IsZeroConstantRow(parts);
    auto alike = [zeroRow](double Kc) { return SameBits(Kc, 0.0) || (ZeroTimesZero(Kc) && zeroRow); };
    if (!alike(Kc2) || !alike(Kc4))
        return false;
    double Kc, Kv;
    KindLoadFactors(0, x, fv, fc, &Kc, &Kv);
    // Kind 0's constant load factor is +0.
    const FailureValues v =
        zeroRow ? SetVariableFailureValues(state, parts, Kv) : SetFailureValues(state, parts, Kc, Kv);
    int bits = CachedModeBits(state, v, [allowables] { return allowables; }, cache);
    const char(*text)[FAILURE_MODE_TEXT_SIZE] = CopyNamedModeText(state, bits, state->modeTexts[0][i]);
    for (int k = 2; k <= 4; k += 2) {
        if (text != nullptr)
            std::memcpy(state->modeTexts[k][i], *text, FAILURE_MODE_TEXT_SIZE);
        else
            CopyModeText(state->modeTexts[k][i], "-");
    }
    return true;
}

// Whether kinds 0, 2 and 4 are left to name at one point and load factor,
// bit for bit, and kinds 1 and 3 are not.
bool KindsLeftAlike(const FailureEvalState* state)
{
    static_assert(MAX_RESULT_KINDS == 5);
    const int* p = state->pendingNamePoint;
    const double* v = state->pendingNameValue;
    return p[0] != 0 && p[1] == 0 && p[3] == 0 && p[2] == p[0] && p[4] == p[0] && SameBits(v[2], v[0]) &&
           SameBits(v[4], v[0]);
}

} // namespace

void NameFailureMode(double x)
{
    LayerModeNamer(activeFailureState).Name(x);
}

void NamePendingFailureModes(FailureEvalState* state)
{
    if (!HasPendingNames(state))
        return;
    LayerModeNamer namer(state);
    NamePending(state, namer);
}

namespace {

// The cache for the state's ply and the allowables, emptied when it held
// what the naming read of others.
inline void KeepNamingCacheFor(const FailureEvalState* state, const StrengthValues* allowables,
                               ModeNamingCache& cache)
{
    if (cache.ply != state->ply || cache.allowables != allowables) {
        cache = ModeNamingCache{};
        cache.ply = state->ply;
        cache.allowables = allowables;
    }
}

// NamePlainLayerModes for a layer with a kind left to name, the cache kept
// for its ply and allowables: each kind in turn.
[[gnu::noinline]] void NamePlainLayerKinds(FailureEvalState* state, const StrengthValues* allowables,
                                           ModeNamingCache& cache, const LayerPointValues& values)
{
    const int i = state->layerIndex;
    const double fv = state->fosVariable;
    const double fc = state->fosConstant;
    // The last kind named from failure values: its point, load factors and
    // text (null for "-"). A kind at the same point whose failure values come
    // out the same, bit for bit, takes that text (the naming depends on
    // nothing else).
    bool named = false;
    const char(*lastText)[FAILURE_MODE_TEXT_SIZE] = nullptr;
    int lastPoint = 0;
    double lastKc = 0.0, lastKv = 0.0, lastX = 0.0;
    bool lastOrdinary = false; // whether OrdinaryLoadFactors took lastX
    bool lastKcZero = false;   // ZeroTimesZero(lastKc)
    ZeroConstantRows zeroRow;
    for (int k = 0; k < MAX_RESULT_KINDS; ++k) {
        const int point = state->pendingNamePoint[k];
        if (point == 0)
            continue;
        // LayerModeNamer::Name at the point and kind.
        const double x = state->pendingNameValue[k];
        char(&cell)[FAILURE_MODE_TEXT_SIZE] = state->modeTexts[k][i];
        if (x >= RF_CRIT) {
            CopyModeText(cell, "-");
            continue;
        }
        double Kc, Kv;
        // The load factor of the last kind named at the point, ordinary as
        // that was, gives the load factors without the check.
        const bool again = named && point == lastPoint && SameBits(x, lastX);
        bool ordinary = true;
        if (again && lastOrdinary) {
            KindLoadFactors(k, x, fv, fc, &Kc, &Kv);
        } else if (!OrdinaryLoadFactors(k, x, fv, fc, &Kc, &Kv)) {
            const int kind = state->resultKind;
            state->resultKind = k;
            ResultKindLoadFactors(state, x, &Kc, &Kv);
            state->resultKind = kind;
            ordinary = false;
        }
        PointPartValues parts = PointParts(values, point);
        if (named && point == lastPoint && SameBits(Kv, lastKv) &&
            (SameBits(Kc, lastKc) || (ZeroTimesZero(Kc) && lastKcZero && zeroRow.Of(point, parts)))) {
            if (lastText != nullptr)
                std::memcpy(cell, *lastText, sizeof cell);
            else
                CopyModeText(cell, "-");
            continue;
        }
        const FailureValues v = SetFailureValues(state, parts, Kc, Kv);
        int bits = CachedModeBits(state, v, [allowables] { return allowables; }, cache);
        lastText = CopyNamedModeText(state, bits, cell);
        named = true;
        lastPoint = point;
        lastKc = Kc;
        lastKcZero = ZeroTimesZero(Kc);
        lastKv = Kv;
        lastX = x;
        lastOrdinary = ordinary;
    }
}

} // namespace

void NamePlainLayerModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                         const LayerPointValues& values)
{
    if (!HasPendingNames(state))
        return;
    KeepNamingCacheFor(state, allowables, cache);
    if (!KindsLeftAlike(state) || !NameAlikeKinds(state, allowables, cache, values))
        NamePlainLayerKinds(state, allowables, cache, values);
}

void NameVariableAlikeModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                            const PartPointValues& variable, int point, double x)
{
    KeepNamingCacheFor(state, allowables, cache);
    const int i = state->layerIndex;
    // NameAlikeKinds with the constant load factor +0 of kind 0 on a row
    // whose constant part is +0.
    const PointPartValues parts{NoPartValues, variable, point - 1};
    const FailureValues v = SetVariableFailureValues(state, parts, x * state->fosVariable);
    int bits = VariableModeBits(state, v, allowables, cache);
    char(*const* cells)[FAILURE_MODE_TEXT_SIZE] = state->modeTexts;
    const char(*text)[FAILURE_MODE_TEXT_SIZE] = CopyNamedModeText(state, bits, cells[0][i]);
    if (text != nullptr) {
        // The text read once for the three cells.
        char copy[FAILURE_MODE_TEXT_SIZE];
        std::memcpy(copy, *text, sizeof copy);
        std::memcpy(cells[2][i], copy, sizeof copy);
        std::memcpy(cells[4][i], copy, sizeof copy);
    } else {
        CopyModeText(cells[2][i], "-");
        CopyModeText(cells[4][i], "-");
    }
}

void NamePlainLayerAlikeModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                              const LayerPointValues& values)
{
    KeepNamingCacheFor(state, allowables, cache);
    if (!NameAlikeKinds(state, allowables, cache, values))
        NamePlainLayerKinds(state, allowables, cache, values);
}

// ---- namings owed to the mode cells of a load-only evaluation ----
//
// A layer of a load-only evaluation whose kinds 0, 2 and 4 NameVariableAlikeModes
// would name may leave them owed instead: what the naming reads (the variable
// part's stresses and strains at the point, the load factor times FoS^v, the
// allowables, the ply's class and the texts of the modes) is kept as it is
// during the evaluation, and the cells are written from it when something
// reads them: the critical layers right after the critical-layer step, a
// pending layer result at its creation, the rows before anything copies or
// rewrites them. The texts written are those the evaluation would have
// written, whatever changed since.

namespace {

// The allowables of a naming as the evaluation read them, for an ordinary
// class.
struct OwedAllowables {
    double strengths[5];
    double strains[5];
    int usableStrengths;
    int usableStrains;
};

// A layer's naming owed to its cells of kinds 0, 2 and 4.
struct OwedNaming {
    uint64_t evaluation = 0; // the evaluation that owes it (0: none)
    int allowables = 0;      // in OwedModeNamings::allowables
    double Kv;               // the variable load factor x FoS^v
    double stress[3];        // the variable part's at the point
    double strain[3];
};

// The mode texts an ordinary class names: the first entries of the mode
// table.
constexpr int OrdinaryModeTexts = 5;
static_assert(TableOrder.placeOfBit[0] == 0 && TableOrder.placeOfBit[1] == 1 && TableOrder.placeOfBit[2] == 2 &&
              TableOrder.placeOfBit[3] == 3 && TableOrder.placeOfBit[4] == 4);

struct OwedModeNamings {
    uint64_t evaluation = 0; // the evaluation whose namings are owed (0: none)
    uint64_t evaluations = 0;
    const FailureEvalState* state = nullptr;
    ModeCell* rows[MAX_RESULT_KINDS] = {};
    int count = 0;
    bool owed = false; // whether a naming may be owed
    OwedNaming* layers = nullptr; // count of them, in room
    std::vector<OwedNaming> room;
    std::vector<OwedAllowables> allowables;
    // The ply and allowables whose namings the last entry of allowables
    // serves, with the naming cache kept for them (null for none).
    Handle readyPly = nullptr;
    const StrengthValues* readyFrom = nullptr;
    int readyIndex = 0;
    bool textsTaken = false;
    char texts[OrdinaryModeTexts][FAILURE_MODE_TEXT_SIZE];
};

OwedModeNamings& owedModeNamings = *new OwedModeNamings;

// Writes the owed naming of layer i into its cells, as NameVariableAlikeModes
// writes them.
void PayOwedNaming(OwedModeNamings& owed, int i)
{
    OwedNaming& naming = owed.layers[i];
    naming.evaluation = 0;
    const OwedAllowables& allowables = owed.allowables[static_cast<size_t>(naming.allowables)];
    FailureValues v;
    for (int j = 0; j < 3; ++j) {
        v.stress[j] = naming.Kv * naming.stress[j] + 0.0;
        v.strain[j] = naming.Kv * naming.strain[j] + 0.0;
    }
    const bool loaded = std::fabs(v.stress[0]) >= 1.0 || std::fabs(v.stress[1]) >= 1.0 || std::fabs(v.stress[2]) >= 1.0;
    const int bits = loaded ? OrdinaryModeBits(v, allowables.strengths, allowables.strains,
                                               allowables.usableStrengths, allowables.usableStrains)
                            : 0;
    ModeCell& cell = owed.rows[0][i];
    if (bits != 0)
        CopyModeBitsTextOf(cell, static_cast<uint32_t>(bits), [&owed](size_t n) { return owed.texts[n]; });
    else
        CopyModeText(cell, "-");
    std::memcpy(owed.rows[2][i], cell, sizeof cell);
    std::memcpy(owed.rows[4][i], cell, sizeof cell);
}

// Whether layer i owes a naming.
bool Owes(const OwedModeNamings& owed, int i)
{
    return owed.owed && i >= 0 && i < owed.count && owed.layers[i].evaluation == owed.evaluation;
}

// Takes what the namings of the state's ply and allowables read, with the
// cache kept for them: false where they are named at once (a class other
// than an ordinary one).
[[gnu::noinline]] bool TakeOwedAllowables(OwedModeNamings& owed, const FailureEvalState* state,
                                          const StrengthValues* allowables, ModeNamingCache& cache)
{
    owed.readyPly = nullptr;
    owed.readyFrom = nullptr;
    KeepNamingCacheFor(state, allowables, cache);
    if (cache.mechanical < 0) {
        cache.mechanical = GetItemIntVar(state->ply, VRP_Mechanical);
        cache.usableStrengths = UsableAllowables(allowables->strengths);
        cache.usableStrains = UsableAllowables(allowables->strains);
    }
    if (cache.mechanical == 1 || cache.mechanical == 2)
        return false;
    if (!owed.textsTaken) {
        for (size_t n = 0; n < OrdinaryModeTexts; ++n) {
            const char* text = TableModeText(n);
            const size_t length = strnlen(text, FAILURE_MODE_TEXT_SIZE - 1);
            std::memcpy(owed.texts[n], text, length);
            owed.texts[n][length] = '\0';
        }
        owed.textsTaken = true;
    }
    OwedAllowables& taken = owed.allowables.emplace_back();
    std::copy_n(allowables->strengths, 5, taken.strengths);
    std::copy_n(allowables->strains, 5, taken.strains);
    taken.usableStrengths = cache.usableStrengths;
    taken.usableStrains = cache.usableStrains;
    owed.readyPly = state->ply;
    owed.readyFrom = allowables;
    owed.readyIndex = static_cast<int>(owed.allowables.size()) - 1;
    owed.owed = true;
    return true;
}

} // namespace

void StartOwedModeNamings(const FailureEvalState* state)
{
    OwedModeNamings& owed = owedModeNamings;
    owed.evaluation = 0;
    owed.owed = false;
    owed.state = nullptr;
    owed.readyPly = nullptr;
    owed.readyFrom = nullptr;
    if (state->modeTexts == nullptr || resultKindCount != MAX_RESULT_KINDS || state->layerCount < 1)
        return;
    owed.evaluation = ++owed.evaluations;
    owed.state = state;
    std::copy_n(state->modeTexts, MAX_RESULT_KINDS, owed.rows);
    owed.count = state->layerCount;
    if (owed.room.size() < static_cast<size_t>(owed.count))
        owed.room.resize(static_cast<size_t>(owed.count));
    owed.layers = owed.room.data();
    owed.allowables.clear();
    owed.textsTaken = false;
}

namespace {

// Notes the naming owed by the state's current layer i, whose allowables are
// ready.
[[gnu::always_inline]] inline void NoteOwedNaming(OwedModeNamings& owed, const FailureEvalState* state, int i,
                                                  const PartPointValues& variable, int point, double x)
{
    OwedNaming& naming = owed.layers[i];
    naming.evaluation = owed.evaluation;
    naming.allowables = owed.readyIndex;
    naming.Kv = x * state->fosVariable;
    std::memcpy(naming.stress, variable.stress[point - 1], sizeof naming.stress);
    std::memcpy(naming.strain, variable.strain[point - 1], sizeof naming.strain);
}

// OweVariableAlikeModes where the allowables are not ready for the layer.
[[gnu::noinline]] bool OweWithAllowablesTaken(FailureEvalState* state, const StrengthValues* allowables,
                                              ModeNamingCache& cache, const PartPointValues& variable, int point,
                                              double x)
{
    OwedModeNamings& owed = owedModeNamings;
    const int i = state->layerIndex;
    if (owed.state != state || allowables == nullptr || static_cast<unsigned>(i) >= static_cast<unsigned>(owed.count) ||
        !TakeOwedAllowables(owed, state, allowables, cache))
        return false;
    NoteOwedNaming(owed, state, i, variable, point, x);
    return true;
}

} // namespace

bool OweVariableAlikeModes(FailureEvalState* state, const StrengthValues* allowables, ModeNamingCache& cache,
                           const PartPointValues& variable, int point, double x)
{
    OwedModeNamings& owed = owedModeNamings;
    const int i = state->layerIndex;
    // The allowables taken last serve the layers of their ply while the
    // cache is kept for them.
    if (owed.readyPly != state->ply || owed.readyFrom != allowables || cache.ply != state->ply ||
        cache.allowables != allowables || owed.state != state ||
        static_cast<unsigned>(i) >= static_cast<unsigned>(owed.count)) [[unlikely]]
        return OweWithAllowablesTaken(state, allowables, cache, variable, point, x);
    NoteOwedNaming(owed, state, i, variable, point, x);
    return true;
}

void PayOwedModeNaming(const ModeCell* const* rows, int layer)
{
    OwedModeNamings& owed = owedModeNamings;
    if (rows[0] == owed.rows[0] && Owes(owed, layer))
        PayOwedNaming(owed, layer);
}

void PayOwedModeNamings()
{
    OwedModeNamings& owed = owedModeNamings;
    if (!owed.owed)
        return;
    for (int i = 0; i < owed.count; ++i)
        if (owed.layers[i].evaluation == owed.evaluation)
            PayOwedNaming(owed, i);
    // A naming owed after these takes its allowables again.
    owed.owed = false;
    owed.readyPly = nullptr;
}

void PayOwedCriticalModeNamings(const FailureEvalState* state)
{
    OwedModeNamings& owed = owedModeNamings;
    if (!owed.owed || owed.state != state || state->criticality == nullptr || state->layerCount != owed.count)
        return;
    // The last critical layer of each kind (LastCriticalMode).
    for (int k = 0; k < MAX_RESULT_KINDS; k += 2) {
        const int* ranks = state->criticality[k];
        int last = owed.count - 1;
        while (last >= 0 && ranks[last] != 0)
            --last;
        if (Owes(owed, last))
            PayOwedNaming(owed, last);
    }
}

void ForgetOwedModeNamings()
{
    OwedModeNamings& owed = owedModeNamings;
    owed.evaluation = 0;
    owed.owed = false;
    owed.state = nullptr;
    owed.readyPly = nullptr;
}
