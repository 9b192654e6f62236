// Cross-section objects: lay-up classes of wall laminates, the outer and inner
// dimensions derived from the entered ones and the wall thicknesses, the
// thin-wall checks and the completeness rules of a lay-out.
#include "beam/beam.h"

#include <cstring>
#include <initializer_list>

namespace {

// Reads a laminate's classification text into a set of class bits and derives, checks and tests
// the dimensions of cross-sections from it and from wall thicknesses. The Update functions combine
// an entered dimension with a wall thickness and store an outer and inner value in the current
// section. The Check functions compare thickness with the stored outer values, so an update has to
// come first for a new thickness to count. DBL_MAX marks an undefined number, and the last
// functions use it to tell a started lay-out from a complete one.
bool Contains(const char* text, int txi)
{
    const char* word = GetTxiText(txi);
    // strstr finds an empty word in any text, so without the test for '\0' a missing class word
    // would set its bit for every laminate.
    return word != nullptr && word[0] != '\0' && std::strstr(text, word) != nullptr;
}

int LaminateClassSet(Handle laminate)
{
    const char* text = laminate != nullptr ? GetItemStringVar(VRL_LayUpClassif, laminate) : nullptr;
    // The undefined text is recognised by its pointer, not by its characters. A laminate without a
    // classification gets the empty set.
    if (text == nullptr || text == NullText)
        return 0;
    int set = 0;
    if (Contains(text, TXI_LAM_CLASS_ASY))
        set |= LC_ANTISYMMETRIC;
    if (Contains(text, TXI_LAM_CLASS_BAL))
        set |= LC_BALANCED;
    if (Contains(text, TXI_LAM_CLASS_CRS))
        set |= LC_CROSSPLY;
    if (Contains(text, TXI_LAM_CLASS_GEN))
        set |= LC_GENERAL;
    // strstr also matches inside longer words, so the symmetric word may be found within the
    // antisymmetric or unsymmetric one. A text with either of those is therefore not counted as
    // symmetric.
    if (Contains(text, TXI_LAM_CLASS_SYM) && !Contains(text, TXI_LAM_CLASS_ASY) && !Contains(text, TXI_LAM_CLASS_USY))
        set |= LC_SYMMETRIC;
    if (Contains(text, TXI_LAM_CLASS_USY))
        set |= LC_UNSYMMETRIC;
    return set;
}

// The type must equal one of the listed types, and then a single mask is enough. Within one mask
// all bits are required, so the list is an OR of ANDs.
bool OfTypeAndAnyClass(Handle laminate, std::initializer_list<int> types, std::initializer_list<int> masks)
{
    if (laminate == nullptr)
        return false;
    // The integer getter takes the item first and the variable second, the reverse of the string
    // and double getters.
    int type = GetItemIntVar(laminate, VRL_Type);
    bool typeFits = false;
    for (int t : types)
        typeFits = typeFits || t == type;
    if (!typeFits)
        return false;
    for (int mask : masks)
        if (TestLaminateClass(laminate, mask))
            return true;
    return false;
}

// Both bits must be present in the same laminate: symmetric and balanced here, symmetric and
// cross-ply in the next mask.
constexpr int ClassSymBalanced = LC_SYMMETRIC | LC_BALANCED;
constexpr int ClassSymCrossPly = LC_SYMMETRIC | LC_CROSSPLY;

// The laminate of the wall named by the variable of the section: the given
// laminate when its name matches, else the case's laminate of that name.
Handle WallLaminate(Handle section, int nameVar, Handle given)
{
    const char* name = section != nullptr ? GetItemStringVar(nameVar, section) : nullptr;
    if (name == nullptr || name == NullText)
        return nullptr;
    // The caller's laminate wins over the lookup, so its own thickness counts even if the case
    // holds another object of that name. With a different name it is ignored, which lets callers
    // pass one laminate for a section with two walls.
    if (given != nullptr) {
        const char* givenName = GetItemStringVar(VRL_Name, given);
        if (givenName != nullptr && std::strcmp(givenName, name) == 0)
            return given;
    }
    return FindItemByName(name, VRL_Name, IT_LAMINATE);
}

// The wall's thickness, or DBL_MAX without a laminate or thickness.
double WallThickness(Handle section, int nameVar, Handle given)
{
    Handle laminate = WallLaminate(section, nameVar, given);
    return laminate != nullptr ? GetItemDoubleVar(VRL_h, laminate) : DBL_MAX;
}

// The outer/inner pair rule.
void DerivePair(Handle section, int outer, int inner, int inputOuter, int inputInner, double t)
{
    // Without a thickness neither value can be derived, and the stored dimensions stay as they
    // were.
    if (t == DBL_MAX)
        return;
    double o = GetItemDoubleVar(inputOuter, section);
    double i = GetItemDoubleVar(inputInner, section);
    // Exactly one of the two inputs must be defined; with both or neither nothing is written. For
    // t = 2 an entered outer value of 50 gives inner 46, and an entered inner value of 46 gives
    // outer 50.
    if (o != DBL_MAX && i == DBL_MAX) {
        SetItemDoubleVar(o, outer, section);
        SetItemDoubleVar(o - 2.0 * t, inner, section);
    } else if (i != DBL_MAX && o == DBL_MAX) {
        SetItemDoubleVar(i, inner, section);
        SetItemDoubleVar(i + 2.0 * t, outer, section);
    }
}

// A thin-wall ratio test: false when the wall has a thickness and t / D
// exceeds the limit (an undefined dimension passes); a ratio at the limit up
// to rounding of the summed layer thicknesses passes.
bool WallPasses(double t, double D, double limit)
{
    if (t == DBL_MAX || D == DBL_MAX)
        return true;
    // Avoids dividing by zero: with no dimension only a wall without thickness passes.
    if (D == 0.0)
        return t <= 0.0;
    // With limit 0.1 and D = 20, t = 2 gives 0.1 and passes, while t = 2.1 gives 0.105 and fails.
    return t / D <= limit * (1.0 + 1e-12);
}

// One row of a check: the variable naming the wall's laminate, the variable of the dimension it is
// compared with, and the largest allowed t / D.
struct WallCheck {
    int laminateVar;
    int dimension;
    double limit;
};

// Returns 0 at the first wall that fails. Walls without a laminate or dimension count as passed,
// so a half-filled section is not rejected here.
int CheckWalls(Handle section, Handle laminate, std::initializer_list<WallCheck> walls)
{
    if (section == nullptr)
        return 1;
    for (const WallCheck& wall : walls)
        if (!WallPasses(WallThickness(section, wall.laminateVar, laminate), GetItemDoubleVar(wall.dimension, section),
                        wall.limit))
            return 0;
    return 1;
}

// Reads the section without a null test, so callers must have checked it.
bool AllDefined(Handle section, std::initializer_list<int> vars)
{
    for (int var : vars)
        if (GetItemDoubleVar(var, section) == DBL_MAX)
            return false;
    return true;
}

bool AnyDefined(Handle section, std::initializer_list<int> vars)
{
    for (int var : vars)
        if (GetItemDoubleVar(var, section) != DBL_MAX)
            return true;
    return false;
}

Handle CurrentSection()
{
    return GetCurrentItem(IT_CROSSEC);
}

// Without a current section the answer is 0, unlike CrossSectionLayoutComplete, which then returns
// 1.
int CurrentDefined(std::initializer_list<int> vars)
{
    Handle section = CurrentSection();
    return section != nullptr && AllDefined(section, vars) ? 1 : 0;
}

bool HasText(Handle section, int var)
{
    const char* text = GetItemStringVar(var, section);
    return text != nullptr && text != NullText;
}

} // namespace

// All bits of the mask must be set. A null laminate has the empty set and fails every mask except
// 0.
int TestLaminateClass(Handle laminate, int mask)
{
    return (LaminateClassSet(laminate) & mask) == mask ? 1 : 0;
}

// One laminate has to meet the whole mask by itself; two laminates that each have one of its bits
// do not count.
int HasLaminateOfClass(int mask)
{
    for (int n = 0, count = GetItemCount(IT_LAMINATE); n < count; ++n)
        if (TestLaminateClass(GetNthItem(n, IT_LAMINATE), mask))
            return 1;
    return 0;
}

int IsLaminateSectionLaminate(Handle laminate)
{
    return OfTypeAndAnyClass(laminate, {0, 3}, {ClassSymBalanced, ClassSymCrossPly}) ? 1 : 0;
}

int IsWallLaminate(Handle laminate)
{
    return OfTypeAndAnyClass(laminate, {0}, {LC_BALANCED, LC_CROSSPLY, LC_ANTISYMMETRIC}) ? 1 : 0;
}

int IsWebLaminate(Handle laminate)
{
    return OfTypeAndAnyClass(laminate, {0}, {ClassSymBalanced, ClassSymCrossPly}) ? 1 : 0;
}

// A null laminate is allowed: the wall's laminate is then looked up by the name stored in the
// section.
void UpdateCircularSectionDims(Handle laminate)
{
    Handle s = CurrentSection();
    if (s != nullptr)
        DerivePair(s, VRCS_ao, VRCS_ai, VRCS_input_ao, VRCS_input_ai, WallThickness(s, VRCS_lm1, laminate));
}

void UpdateEllipticSectionDims(Handle laminate)
{
    Handle s = CurrentSection();
    if (s == nullptr)
        return;
    double t = WallThickness(s, VRCS_lm1, laminate);
    // Both axes share one wall thickness, but each pair is derived on its own, so one axis may be
    // entered as outer and the other as inner.
    DerivePair(s, VRCS_ao, VRCS_ai, VRCS_input_ao, VRCS_input_ai, t);
    DerivePair(s, VRCS_bo, VRCS_bi, VRCS_input_bo, VRCS_input_bi, t);
}

void UpdateRectSectionDims(Handle laminate)
{
    Handle s = CurrentSection();
    if (s == nullptr)
        return;
    double htb = WallThickness(s, VRCS_lm1, laminate);
    // When not square, the lm2 walls reduce the a pair and the lm1 walls the b pair.
    if (GetItemIntVar(s, VRCS_square) == 0) {
        DerivePair(s, VRCS_ao, VRCS_ai, VRCS_input_ao, VRCS_input_ai, WallThickness(s, VRCS_lm2, laminate));
        DerivePair(s, VRCS_bo, VRCS_bi, VRCS_input_bo, VRCS_input_bi, htb);
        return;
    }
    if (htb == DBL_MAX)
        return;
    auto setAll = [s](double outer, double inner) {
        for (int var : {VRCS_ao, VRCS_bo})
            SetItemDoubleVar(outer, var, s);
        for (int var : {VRCS_ai, VRCS_bi})
            SetItemDoubleVar(inner, var, s);
    };
    // A square takes only the a inputs and the lm1 thickness, and writes the result to both
    // directions. An inner value of 40 with htb = 3 stores 46 in ao and bo, and 40 in ai and bi.
    double outer = GetItemDoubleVar(VRCS_input_ao, s);
    double inner = GetItemDoubleVar(VRCS_input_ai, s);
    if (outer != DBL_MAX)
        setAll(outer, outer - 2.0 * htb);
    if (inner != DBL_MAX)
        setAll(inner + 2.0 * htb, inner);
}

void UpdateISectionDims(Handle laminate)
{
    Handle s = CurrentSection();
    // Only the b pair depends on a thickness here; ao is left alone and no inner a value is
    // derived.
    if (s != nullptr)
        DerivePair(s, VRCS_bo, VRCS_bi, VRCS_input_bo, VRCS_input_bi, WallThickness(s, VRCS_lm1, laminate));
}

int CheckCircularSectionLaminate(Handle section, Handle laminate)
{
    return CheckWalls(section, laminate, {{VRCS_lm1, VRCS_ao, 0.1}});
}

int CheckEllipticSectionLaminate(Handle section, Handle laminate)
{
    return CheckWalls(section, laminate, {{VRCS_lm1, VRCS_ao, 0.1}, {VRCS_lm1, VRCS_bo, 0.1}});
}

int CheckRectSectionLaminates(Handle section, Handle laminate)
{
    return CheckWalls(section, laminate, {{VRCS_lm1, VRCS_bo, 0.1}, {VRCS_lm2, VRCS_ao, 0.1}});
}

int CheckISectionLaminates(Handle section, Handle laminate)
{
    // The lm2 wall may reach a fifth of ao, twice the ratio allowed for lm1 against bo.
    return CheckWalls(section, laminate, {{VRCS_lm2, VRCS_ao, 0.2}, {VRCS_lm1, VRCS_bo, 0.1}});
}

int LaminateSectionDimsDefined()
{
    return CurrentDefined({VRCS_ao});
}

int CircularSectionDimsDefined()
{
    return CurrentDefined({VRCS_ao, VRCS_ai});
}

int SectionBoxDimsDefined()
{
    return CurrentDefined({VRCS_ao, VRCS_ai, VRCS_bo, VRCS_bi});
}

int ISectionDimsDefined()
{
    return CurrentDefined({VRCS_ao, VRCS_bo, VRCS_bi});
}

int CrossSectionHasDimensions()
{
    Handle s = CurrentSection();
    if (s == nullptr)
        return 0;
    int type = GetItemIntVar(s, VRCS_Type);
    // The range test relies on the constants from CS_STRIP to CS_STIFF_Z being consecutive, with
    // no hat type between them.
    if (type >= CS_STRIP && type <= CS_STIFF_Z)
        return AnyDefined(s, {VRCS_ao, VRCS_ai, VRCS_bo, VRCS_bi, VRCS_w_b}) ? 1 : 0;
    if (type == CS_HAT_BONDED || type == CS_HAT_INTEGRAL)
        return AnyDefined(s, {VRCS_w_b, VRCS_w_t, VRCS_w_L, VRCS_h_core, VRCS_h_tot, VRCS_alpha}) ? 1 : 0;
    return 0;
}

int CrossSectionLayoutComplete()
{
    Handle s = CurrentSection();
    if (s == nullptr)
        return 1;
    // For the stiffener types a named lm1 laminate makes ai a required dimension; without one ai
    // may stay undefined.
    bool foot = HasText(s, VRCS_lm1);
    switch (GetItemIntVar(s, VRCS_Type)) {
    case CS_STRIP:
        return AllDefined(s, {VRCS_ao});
    case CS_CIRCULAR:
        return AllDefined(s, {VRCS_ao, VRCS_ai});
    case CS_ELLIPTIC:
    case CS_RECTANGULAR:
        return AllDefined(s, {VRCS_ao, VRCS_ai, VRCS_bo, VRCS_bi});
    case CS_ISECTION:
        return AllDefined(s, {VRCS_ao, VRCS_bo, VRCS_bi});
    case CS_STIFF_T:
        return AllDefined(s, {VRCS_bo, VRCS_bi}) && (!foot || AllDefined(s, {VRCS_ai}));
    case CS_STIFF_I:
    case CS_STIFF_C:
    case CS_STIFF_Z:
        return AllDefined(s, {VRCS_ao, VRCS_bo, VRCS_bi}) && (!foot || AllDefined(s, {VRCS_ai}));
    case CS_HAT_BONDED:
        return AllDefined(s, {VRCS_w_b, VRCS_w_t, VRCS_w_L, VRCS_h_core, VRCS_h_tot, VRCS_alpha});
    case CS_HAT_INTEGRAL:
        // The integral hat does not need w_L, although CrossSectionHasDimensions counts it as a
        // started dimension for both hats.
        return AllDefined(s, {VRCS_w_b, VRCS_w_t, VRCS_h_core, VRCS_h_tot, VRCS_alpha});
    default:
        // A type without a case has no required dimensions and counts as complete.
        return 1;
    }
}
