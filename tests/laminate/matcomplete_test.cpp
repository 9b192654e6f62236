// Tests of the completion of a ply's elastic constants: material codes of
// representative inputs, the completed constants against hand values, the
// physical class and carbon marking, and the environment-set questions.
#include "laminate/laminate_fixture.h"

#include "casefile/casefile.h"
#include "support/plyenvironments.h"

#include <cstring>
#include <utility>

namespace {

using Given = std::vector<std::pair<int, double>>;

// The twelve constants, for checks over all of them.
const int AllConstants[] = {VRP_E_1,  VRP_E_2,  VRP_E_3,  VRP_G_12, VRP_G_23, VRP_G_31,
                            VRP_nu_12, VRP_nu_13, VRP_nu_23, VRP_nu_21, VRP_nu_31, VRP_nu_32};

// Hand values used by several cases.
constexpr double Aluminium = 70e9;               // Pa
// About 26.92e9 Pa. The cases that give 26.9e9 instead are deliberately not this value, so their
// Poisson's ratio comes out slightly above 0.3.
constexpr double AluminiumG = 70e9 / 2.6;        // E / (2 (1 + 0.3))
// A transversely isotropic carbon ply (2-3 plane of isotropy).
constexpr double CfE1 = 140e9, CfE2 = 10e9, CfG12 = 5e9, CfNu12 = 0.3, CfNu23 = 0.45;
// The isotropy relation in the 2-3 plane, 10e9 / 2.9, about 3.448e9 Pa. Cases that leave G23 out
// expect exactly this value back from the completion.
constexpr double CfG23 = CfE2 / (2.0 * (1.0 + CfNu23));
// Reciprocity nu21 / E2 = nu12 / E1 gives 0.3 * 10 / 140, about 0.0214. It has to be computed and
// not rounded, because E1 is solved back from it to a relative 1e-12.
constexpr double CfNu21 = CfNu12 * CfE2 / CfE1;
// A ply isotropic in its 1-2 plane (1-2 plane of isotropy).
constexpr double T12E = 70e9, T12E3 = 10e9, T12G23 = 4e9, T12Nu12 = 0.3, T12Nu13 = 0.25;
// About 26.92e9 Pa, from E / (2 (1 + nu)) in the plane of isotropy, so the in-plane modulus can be
// recovered from G12 and nu12 alone.
constexpr double T12G12 = T12E / (2.0 * (1.0 + T12Nu12));
// 0.25 * 10 / 70, about 0.0357. The same number serves to recover E3 when nu13 is given, or nu13
// when E3 is given.
constexpr double T12Nu31 = T12Nu13 * T12E3 / T12E;
// An orthotropic ply.
constexpr double OrE1 = 50e9, OrE2 = 20e9, OrE3 = 15e9;
constexpr double OrG12 = 5e9, OrG23 = 4e9, OrG31 = 4.5e9;
constexpr double OrNu12 = 0.3, OrNu23 = 0.4, OrNu13 = 0.3;
// The minor ratios come to 0.12, 0.3 and 0.09. Each stays consistent with its major ratio and two
// moduli, so a case may give it in place of a modulus and expect that modulus back.
constexpr double OrNu21 = OrNu12 * OrE2 / OrE1, OrNu32 = OrNu23 * OrE3 / OrE2, OrNu31 = OrNu13 * OrE3 / OrE1;

// Everything an orthotropic ply needs except its Young's moduli. Cases add moduli or minor ratios
// to it with Join, which decides what is left to be solved.
const Given OrthotropicShear = {{VRP_G_12, OrG12}, {VRP_G_23, OrG23}, {VRP_G_31, OrG31},
                                {VRP_nu_12, OrNu12}, {VRP_nu_23, OrNu23}, {VRP_nu_13, OrNu13}};

// Takes the first list by value so that a case can pass a braced list and get the extended copy
// back while the shared constant list stays unchanged. Duplicates are not removed; NewPly would
// write both and keep the later one.
Given Join(Given a, const Given& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Helpers that build a ply from a list of constants and read results back. The tests share one
// sequence: create the ply, classify it, pass the resulting code or flags on, then compare what is
// stored.
class MatCompleteTest : public LaminateTest {
protected:
    // A new ply of the current case with only the given constants and the
    // mechanical class.
    static Handle NewPly(const Given& given, int mechanical = 0)
    {
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "P");
        // Constants that are not in the list are never written and so read as DBL_MAX, the
        // undefined marker. Cases rely on this to tell a derived constant from an absent one.
        for (const auto& [var, value] : given)
            SetItemDoubleVar(value, var, ply);
        // Class 0 stands for no stored class and leaves the classification free to try them all; 1
        // to 4 restrict it.
        SetItemIntVar(VRP_Mechanical, mechanical, ply);
        return ply;
    }

    // Returns the material code, or -1 when no class fits. The code comes back twice, as return
    // value and through the pointer, and both must agree, also for a null ply.
    static int Classify(Handle ply)
    {
        // -2 is neither a code nor the -1 for no match, so an output that was left unwritten shows
        // up as a mismatch.
        int code = -2;
        int flags = -2;
        const int result = MatClassifyConstants(ply, &code, &flags);
        EXPECT_EQ(result, code);
        return code;
    }

    // Asks for the type flags alone, with a null code pointer. The flags do not depend on a
    // material code being found: two moduli alone give code -1 but still yield flags.
    static int TypeFlags(Handle ply)
    {
        int flags = -2;
        MatClassifyConstants(ply, nullptr, &flags);
        return flags;
    }

    // The double getter takes the variable first and the item second, the reverse of
    // GetItemIntVar. Keep the order in mind when adding checks.
    static double Get(Handle ply, int var) { return GetItemDoubleVar(var, ply); }
    // An exact comparison is right here because DBL_MAX is stored as a marker and never results
    // from a calculation in these cases.
    static bool Undefined(Handle ply, int var) { return Get(ply, var) == DBL_MAX; }
};

// ---- material codes ----

struct CodeCase {
    const char* what;
    // Stored in the ply before it is classified; 0 for none.
    int mechanical;
    Given given;
    // Expected material code, -1 when the constants are too few, unstable or outside the limits.
    int code;
};

// Runs each set of constants through the classification and then checks that the ply is untouched,
// since storing derived constants and the class is left to MatCompleteByClass and
// PlySetMechanicalClass.
TEST_F(MatCompleteTest, GivenConstantsSelectTheMaterialCodeAndChangeNothing)
{
    // Several rows sit next to a boundary. G23 raised by 5 % to about 3.62e9 breaks the 2-3 plane
    // relation, so code 23 becomes 31. The unstable in-plane row has nu21 = 0.3 * 140 / 9 = 4.67,
    // so 1 - nu12 nu21 = 1 - 1.4 is negative and no code is given. In the last row E1 = 0.5 and
    // nu12 = 6.0 are ignored, which leaves a single shear modulus.
    const CodeCase cases[] = {
        {"isotropic E, nu", 0, {{VRP_E_1, Aluminium}, {VRP_nu_12, 0.3}}, 2},
        {"isotropic E, G", 0, {{VRP_E_1, 70e9}, {VRP_E_2, 70e9}, {VRP_E_3, 70e9}, {VRP_G_12, 26.9e9}}, 1},
        {"isotropic G, nu", 0, {{VRP_G_12, AluminiumG}, {VRP_nu_12, 0.3}}, 3},
        {"isotropic E, G, nu", 0, {{VRP_E_1, Aluminium}, {VRP_G_12, AluminiumG}, {VRP_nu_12, 0.3}}, 4},
        {"isotropic, every constant given (also passes both transverse classes)", 0,
         {{VRP_E_1, Aluminium}, {VRP_E_2, Aluminium}, {VRP_E_3, Aluminium}, {VRP_G_12, AluminiumG},
          {VRP_G_23, AluminiumG}, {VRP_G_31, AluminiumG}, {VRP_nu_12, 0.3}, {VRP_nu_23, 0.3}, {VRP_nu_13, 0.3}},
         4},
        {"isotropic given as E2 and nu21", 0, {{VRP_E_2, Aluminium}, {VRP_nu_21, 0.3}}, 2},
        {"isotropic with nu = 0", 0, {{VRP_E_1, 1e9}, {VRP_nu_12, 0.0}}, 2},
        {"1-2 plane, all", 0,
         {{VRP_E_1, T12E}, {VRP_E_3, T12E3}, {VRP_G_12, T12G12}, {VRP_G_23, T12G23}, {VRP_nu_12, T12Nu12},
          {VRP_nu_13, T12Nu13}},
         14},
        {"1-2 plane, nu31 for E3", 0,
         {{VRP_E_1, T12E}, {VRP_nu_31, T12Nu31}, {VRP_G_12, T12G12}, {VRP_G_23, T12G23}, {VRP_nu_12, T12Nu12},
          {VRP_nu_13, T12Nu13}},
         18},
        {"1-2 plane, no in-plane modulus, nu31 only", 2,
         {{VRP_E_3, T12E3}, {VRP_G_12, T12G12}, {VRP_G_23, T12G23}, {VRP_nu_12, T12Nu12}, {VRP_nu_31, T12Nu31}},
         13},
        {"2-3 plane, all", 0,
         {{VRP_E_1, CfE1}, {VRP_E_2, CfE2}, {VRP_G_12, CfG12}, {VRP_G_23, CfG23}, {VRP_nu_12, CfNu12},
          {VRP_nu_23, CfNu23}},
         23},
        {"2-3 plane, no G23", 0,
         {{VRP_E_1, CfE1}, {VRP_E_2, CfE2}, {VRP_G_12, CfG12}, {VRP_nu_12, CfNu12}, {VRP_nu_23, CfNu23}},
         21},
        {"2-3 plane, nu21 for E1", 0,
         {{VRP_nu_21, CfNu21}, {VRP_E_2, CfE2}, {VRP_G_12, CfG12}, {VRP_G_23, CfG23}, {VRP_nu_12, CfNu12},
          {VRP_nu_23, CfNu23}},
         27},
        {"2-3 plane, G23 5 % off: orthotropic in-plane", 0,
         {{VRP_E_1, CfE1}, {VRP_E_2, CfE2}, {VRP_G_12, CfG12}, {VRP_G_23, 1.05 * CfG23}, {VRP_nu_12, CfNu12},
          {VRP_nu_23, CfNu23}},
         31},
        {"orthotropic, nu21 for nu12", 4,
         {{VRP_E_1, OrE1}, {VRP_E_2, OrE2}, {VRP_E_3, OrE3}, {VRP_G_12, OrG12}, {VRP_G_23, OrG23},
          {VRP_G_31, OrG31}, {VRP_nu_23, OrNu23}, {VRP_nu_13, OrNu13}, {VRP_nu_21, 0.3}},
         28},
        {"orthotropic, in-plane", 0, {{VRP_E_1, 140e9}, {VRP_E_2, 9e9}, {VRP_G_12, 5e9}, {VRP_nu_12, 0.3}}, 31},
        {"orthotropic, in-plane with nu21", 0,
         {{VRP_E_1, 140e9}, {VRP_E_2, 9e9}, {VRP_G_12, 5e9}, {VRP_nu_21, 0.3 * 9.0 / 140.0}}, 32},
        {"orthotropic, in-plane without E2", 0,
         {{VRP_E_1, 140e9}, {VRP_G_12, 5e9}, {VRP_nu_12, 0.3}, {VRP_nu_21, 0.3 * 9.0 / 140.0}}, 33},
        {"orthotropic, nu32 for E3", 4, Join({{VRP_E_1, OrE1}, {VRP_E_2, OrE2}, {VRP_nu_32, OrNu32}}, OrthotropicShear),
         35},
        {"orthotropic, nu21 and nu31 for E2 and E3", 4,
         Join({{VRP_E_1, OrE1}, {VRP_nu_21, OrNu21}, {VRP_nu_31, OrNu31}}, OrthotropicShear), 38},
        {"orthotropic, nu32 and a different nu31 for E3: the first rule decides", 4,
         Join({{VRP_E_1, OrE1}, {VRP_E_2, OrE2}, {VRP_nu_32, OrNu32}, {VRP_nu_31, 0.2}}, OrthotropicShear), 35},
        // E2/E3 > nu23^2 and E1/E3 > nu13^2 hold, but 1 - nu12 nu21 - nu23 nu32
        // - nu13 nu31 - 2 nu21 nu32 nu13 = 1 - 0.036 - 0.6075 - 0.243 - 0.1458 < 0.
        {"unstable through the thickness", 4,
         {{VRP_E_1, OrE1}, {VRP_E_2, OrE2}, {VRP_E_3, OrE3}, {VRP_G_12, OrG12}, {VRP_G_23, OrG23},
          {VRP_G_31, OrG31}, {VRP_nu_12, OrNu12}, {VRP_nu_23, 0.9}, {VRP_nu_13, 0.9}},
         -1},
        {"unstable in-plane constants", 4, {{VRP_E_1, 9e9}, {VRP_E_2, 140e9}, {VRP_G_12, 5e9}, {VRP_nu_12, 0.3}}, -1},
        {"one modulus only", 0, {{VRP_E_1, 70e9}}, -1},
        {"two moduli only", 0, {{VRP_E_1, 140e9}, {VRP_E_2, 9e9}}, -1},
        {"one shear modulus only", 0, {{VRP_G_12, 5e9}}, -1},
        {"nothing given", 0, {}, -1},
        {"values outside the limits are not given", 0, {{VRP_E_1, 0.5}, {VRP_nu_12, 6.0}, {VRP_G_12, 5e9}}, -1},
    };
    for (const CodeCase& c : cases) {
        Handle ply = NewPly(c.given, c.mechanical);
        EXPECT_EQ(Classify(ply), c.code) << c.what;
        // All twelve constants are compared, not just the given ones, so a value derived too early
        // is caught as well as an overwritten one. Even out-of-limit inputs must still be stored
        // as given.
        for (int var : AllConstants) {
            double expected = DBL_MAX;
            for (const auto& [givenVar, value] : c.given)
                if (givenVar == var)
                    expected = value;
            EXPECT_EQ(Get(ply, var), expected) << c.what << ": classifying changed " << GetVarDef(var)->name;
        }
        // The classification only reports a code; the stored class must still be the one the case
        // started with, including 0.
        EXPECT_EQ(GetItemIntVar(ply, VRP_Mechanical), c.mechanical) << c.what;
        DeleteStoreItem(ply);
    }
}

// The same four constants give four different answers depending on the stored class. E, G and nu
// agree with each other here, as 70 / 2.6 = 26.92, so without a restriction the isotropic code 4
// wins.
TEST_F(MatCompleteTest, StoredMechanicalClassRestrictsTheClassesTried)
{
    // Isotropic constants: with class 4 stored only the orthotropic tables are
    // asked, and E, G, nu alone is its in-plane code.
    const Given isotropic = {{VRP_E_1, Aluminium}, {VRP_E_2, Aluminium}, {VRP_G_12, AluminiumG}, {VRP_nu_12, 0.3}};
    EXPECT_EQ(Classify(NewPly(isotropic, 0)), 4);
    EXPECT_EQ(Classify(NewPly(isotropic, 1)), 4);
    EXPECT_EQ(Classify(NewPly(isotropic, 4)), 31);
    // Class 2 asks the 1-2 plane tables and falls back on the in-plane
    // isotropic ones; class 3 has no code for these constants.
    EXPECT_EQ(Classify(NewPly(isotropic, 2)), 6);
    EXPECT_EQ(Classify(NewPly(isotropic, 3)), -1);
    // Besides the return value, this checks through Classify that the code output is set to -1 for
    // a null ply.
    EXPECT_EQ(Classify(nullptr), -1);
}

// ---- completion ----

struct CompletionCase {
    const char* what;
    Given given;
    Given expected; // besides the given constants, which must keep their values
    // Constants that must still be undefined afterwards, mostly the minor ratios. A constant named
    // in none of the three lists is not checked.
    std::vector<int> undefined;
};

// Feeds the code from the classification into the completion and checks three things: given
// constants keep their values, the missing ones are derived, and the rest stay undefined.
TEST_F(MatCompleteTest, CompletionDerivesTheMissingConstantsOfTheClass)
{
    // Solves G = E / (2 (1 + nu)) for nu: 70 / 53.8 - 1, about 0.3011. Expecting 0.3 would fail at
    // the tolerance used below.
    const double nuFromG = 70.0 / (2.0 * 26.9) - 1.0;
    // The orthotropic rows solve reciprocity for the one unknown. E2 = E1 nu21 / nu12 gives 9e9,
    // and nu12 = 0.3 * 50 / 20 gives 0.75. E3 = nu32 E2 / nu23 = 0.3 * 20e9 / 0.4 gives 15e9; in
    // the row with the conflicting nu31 = 0.2, the other route would give 0.2 * 50e9 / 0.3 =
    // 33.3e9, so the result shows which ratio was used.
    const CompletionCase cases[] = {
        {"isotropic E1, nu12",
         {{VRP_E_1, Aluminium}, {VRP_nu_12, 0.3}},
         {{VRP_E_2, Aluminium}, {VRP_E_3, Aluminium}, {VRP_G_12, AluminiumG}, {VRP_G_23, AluminiumG},
          {VRP_G_31, AluminiumG}, {VRP_nu_23, 0.3}, {VRP_nu_13, 0.3}},
         {VRP_nu_21, VRP_nu_31, VRP_nu_32}},
        {"isotropic E and G",
         {{VRP_E_1, 70e9}, {VRP_E_2, 70e9}, {VRP_E_3, 70e9}, {VRP_G_12, 26.9e9}},
         {{VRP_nu_12, nuFromG}, {VRP_nu_23, nuFromG}, {VRP_nu_13, nuFromG}, {VRP_G_23, 26.9e9},
          {VRP_G_31, 26.9e9}},
         {VRP_nu_21}},
        {"isotropic G and nu",
         {{VRP_G_12, AluminiumG}, {VRP_nu_12, 0.3}},
         {{VRP_E_1, Aluminium}, {VRP_E_2, Aluminium}, {VRP_E_3, Aluminium}},
         {VRP_nu_31}},
        {"isotropic with nu = 0",
         {{VRP_E_1, 1e9}, {VRP_nu_12, 0.0}},
         {{VRP_G_12, 0.5e9}, {VRP_nu_13, 0.0}, {VRP_nu_23, 0.0}},
         {}},
        {"2-3 plane without G23",
         {{VRP_E_1, CfE1}, {VRP_E_2, CfE2}, {VRP_G_12, CfG12}, {VRP_nu_12, CfNu12}, {VRP_nu_23, CfNu23}},
         {{VRP_G_23, CfG23}, {VRP_E_3, CfE2}, {VRP_nu_13, CfNu12}, {VRP_G_31, CfG12}},
         {VRP_nu_21, VRP_nu_31, VRP_nu_32}},
        {"2-3 plane, nu21 for E1",
         {{VRP_nu_21, CfNu21}, {VRP_E_2, CfE2}, {VRP_G_12, CfG12}, {VRP_G_23, CfG23}, {VRP_nu_12, CfNu12},
          {VRP_nu_23, CfNu23}},
         {{VRP_E_1, CfE1}, {VRP_E_3, CfE2}, {VRP_nu_13, CfNu12}, {VRP_G_31, CfG12}},
         {VRP_nu_31, VRP_nu_32}},
        {"1-2 plane, all",
         {{VRP_E_1, T12E}, {VRP_E_3, T12E3}, {VRP_G_12, T12G12}, {VRP_G_23, T12G23}, {VRP_nu_12, T12Nu12},
          {VRP_nu_13, T12Nu13}},
         {{VRP_E_2, T12E}, {VRP_G_31, T12G23}, {VRP_nu_23, T12Nu13}},
         {VRP_nu_21, VRP_nu_31, VRP_nu_32}},
        {"1-2 plane, nu31 for E3",
         {{VRP_E_1, T12E}, {VRP_nu_31, T12Nu31}, {VRP_G_12, T12G12}, {VRP_G_23, T12G23}, {VRP_nu_12, T12Nu12},
          {VRP_nu_13, T12Nu13}},
         {{VRP_E_3, T12E3}, {VRP_E_2, T12E}, {VRP_G_31, T12G23}, {VRP_nu_23, T12Nu13}},
         {VRP_nu_21, VRP_nu_32}},
        {"1-2 plane, modulus from G and nu, nu13 from nu31",
         {{VRP_E_3, T12E3}, {VRP_G_12, T12G12}, {VRP_G_23, T12G23}, {VRP_nu_12, T12Nu12}, {VRP_nu_31, T12Nu31}},
         {{VRP_E_1, T12E}, {VRP_E_2, T12E}, {VRP_nu_13, T12Nu13}, {VRP_nu_23, T12Nu13}, {VRP_G_31, T12G23}},
         {VRP_nu_21, VRP_nu_32}},
        {"orthotropic, nu21 for nu12",
         {{VRP_E_1, OrE1}, {VRP_E_2, OrE2}, {VRP_E_3, OrE3}, {VRP_G_12, OrG12}, {VRP_G_23, OrG23},
          {VRP_G_31, OrG31}, {VRP_nu_23, OrNu23}, {VRP_nu_13, OrNu13}, {VRP_nu_21, 0.3}},
         {{VRP_nu_12, 0.3 * OrE1 / OrE2}},
         {VRP_nu_31, VRP_nu_32}},
        {"orthotropic, in-plane without E2",
         {{VRP_E_1, 140e9}, {VRP_G_12, 5e9}, {VRP_nu_12, 0.3}, {VRP_nu_21, 0.3 * 9.0 / 140.0}},
         {{VRP_E_2, 9e9}},
         {VRP_E_3, VRP_G_23, VRP_G_31, VRP_nu_13, VRP_nu_23}},
        {"orthotropic, in-plane with nu21",
         {{VRP_E_1, 140e9}, {VRP_E_2, 9e9}, {VRP_G_12, 5e9}, {VRP_nu_21, 0.3 * 9.0 / 140.0}},
         {{VRP_nu_12, 0.3}},
         {VRP_E_3}},
        {"orthotropic, nu32 for E3",
         Join({{VRP_E_1, OrE1}, {VRP_E_2, OrE2}, {VRP_nu_32, OrNu32}}, OrthotropicShear),
         {{VRP_E_3, OrE3}},
         {VRP_nu_21, VRP_nu_31}},
        {"orthotropic, nu32 and a different nu31: E3 from nu32",
         Join({{VRP_E_1, OrE1}, {VRP_E_2, OrE2}, {VRP_nu_32, OrNu32}, {VRP_nu_31, 0.2}}, OrthotropicShear),
         {{VRP_E_3, OrE3}},
         {VRP_nu_21}},
        {"orthotropic, nu21 and nu31 for E2 and E3",
         Join({{VRP_E_1, OrE1}, {VRP_nu_21, OrNu21}, {VRP_nu_31, OrNu31}}, OrthotropicShear),
         {{VRP_E_2, OrE2}, {VRP_E_3, OrE3}},
         {VRP_nu_32}},
    };
    for (const CompletionCase& c : cases) {
        Handle ply = NewPly(c.given);
        const int code = Classify(ply);
        // A negative code would make the checks below meaningless, so the whole test stops here
        // and later rows are not run.
        ASSERT_GE(code, 0) << c.what;
        EXPECT_EQ(MatCompleteByClass(ply, code), 1) << c.what;
        // Given constants are compared exactly, because even recomputing one from the others could
        // change its last digits.
        for (const auto& [var, value] : c.given)
            EXPECT_EQ(Get(ply, var), value) << c.what << ": given " << GetVarDef(var)->name << " overwritten";
        // Derived values pass through products and quotients, so they are compared with a
        // tolerance rather than bit for bit.
        for (const auto& [var, value] : c.expected)
            ExpectRelative(Get(ply, var), value, 1e-12, 1e-12, std::string(c.what) + " " + GetVarDef(var)->name);
        for (int var : c.undefined)
            EXPECT_TRUE(Undefined(ply, var)) << c.what << ": " << GetVarDef(var)->name << " should stay undefined";
        DeleteStoreItem(ply);
    }
}

// The code is handed in directly instead of being taken from Classify, which allows constants that
// do not lead to a usable quotient.
TEST_F(MatCompleteTest, UndeterminedValuesAreNotWritten)
{
    // Code 36 solves E1 from nu21, but nu21 = 0 makes the quotient infinite:
    // E1 stays undefined and the constants given stay as they were.
    Handle ply = NewPly(Join({{VRP_E_2, OrE2}, {VRP_E_3, OrE3}, {VRP_nu_21, 0.0}}, OrthotropicShear), 4);
    // E1 would be nu12 E2 / nu21 = 0.3 * 20e9 / 0. The return value 1 says that the code was
    // accepted, not that a constant was written.
    EXPECT_EQ(MatCompleteByClass(ply, 36), 1);
    EXPECT_TRUE(Undefined(ply, VRP_E_1));
    EXPECT_EQ(Get(ply, VRP_E_2), OrE2);
    EXPECT_EQ(Get(ply, VRP_nu_21), 0.0);

    // A code outside 0 to 40 completes nothing.
    Handle iso = NewPly({{VRP_E_1, Aluminium}, {VRP_nu_12, 0.3}});
    // 41 lies just past the last code, and -1 is what the classification returns for no match, so
    // an unmatched result can be passed on without changing the ply.
    EXPECT_EQ(MatCompleteByClass(iso, 41), 0);
    EXPECT_EQ(MatCompleteByClass(iso, -1), 0);
    EXPECT_EQ(MatCompleteByClass(nullptr, 2), 0);
    // Code 2 would have filled in both of these from E1 and nu12, so finding them undefined proves
    // that the rejected calls wrote nothing.
    EXPECT_TRUE(Undefined(iso, VRP_E_2));
    EXPECT_TRUE(Undefined(iso, VRP_G_12));
}

// With an environment set selected, the ply's constants are read from and written to that set.
// Classification and completion have to follow the same route, or they would miss the inputs or
// store results in the wrong place.
TEST_F(MatCompleteTest, ConstantsOfTheSelectedEnvironmentSetAreCompletedThere)
{
    Handle ply = NewPly({});
    // A set is selected when its temperature and moisture match these two values. They are set
    // before the constants are written, so that the writes below land in the new set.
    SetItemDoubleVar(80.0, VRP_Env_Temp, ply);
    SetItemDoubleVar(0.01, VRP_Env_Moist, ply);
    Handle hot = AddPlyEnvironment(ply, 80.0, 0.01, "Hot");
    SetItemDoubleVar(Aluminium, VRP_E_1, ply);
    SetItemDoubleVar(0.3, VRP_nu_12, ply);
    // Confirms the premise that writing E1 to the ply reached the set; without it the remaining
    // checks would say nothing about sets.
    ASSERT_EQ(GetItemDoubleVar(VRPV_E_1, hot), Aluminium);

    EXPECT_EQ(Classify(ply), 2);
    EXPECT_EQ(MatCompleteByClass(ply, 2), 1);
    ExpectRelative(GetItemDoubleVar(VRPV_E_2, hot), Aluminium, 1e-12, 0, "E2 of the set");
    ExpectRelative(GetItemDoubleVar(VRPV_G_12, hot), AluminiumG, 1e-12, 0, "G12 of the set");
    // The direct getter reads the ply's own storage instead of the selected set, which is the only
    // way to see that E2 did not end up there too.
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_2, ply), DBL_MAX) << "the ply's own storage is not the target";
}

// ---- classes and the reader of new plies ----

TEST_F(MatCompleteTest, MechanicalClassOfEachCodeRange)
{
    // Both ends of each range are probed: 0 to 4 is class 1, 5 to 18 class 2, 19 to 27 class 3 and
    // 28 to 40 class 4. The last two entries lie just outside.
    const std::pair<int, int> cases[] = {{0, 1},  {4, 1},  {5, 2},  {9, 2},  {10, 2},  {18, 2},
                                         {19, 3}, {27, 3}, {28, 4}, {40, 4}, {-1, -1}, {41, -1}};
    for (const auto& [code, mechanical] : cases) {
        Handle ply = NewPly({}, 0);
        EXPECT_EQ(PlySetMechanicalClass(code, ply), mechanical) << code;
        // A code out of range returns -1 but must not be stored, so the ply keeps its initial 0.
        EXPECT_EQ(GetItemIntVar(ply, VRP_Mechanical), mechanical < 0 ? 0 : mechanical) << code;
        DeleteStoreItem(ply);
    }
    // Without a ply the class is still worked out and returned; there is just nothing to store it
    // in.
    EXPECT_EQ(PlySetMechanicalClass(23, nullptr), 3);
}

struct PhysicalCase {
    const char* what;
    Given given;
    // Expected type flags from the classification, which are also the input for setting the
    // physical class.
    int flags;
    int physical;
    // Expected to be 1 only in the rows whose flags contain 0x40, the unidirectional plies.
    int reinforcement;
    bool carbon;
};

// Follows the flags from the moduli to the stored classes. In this table 0x02 together with 0x80
// gives class 3 and 0x02 without it class 4, while 0x05 gives class 2 and the other flags with
// 0x01 give class 1.
TEST_F(MatCompleteTest, ModuliDecideThePhysicalClass)
{
    const PhysicalCase cases[] = {
        {"soft, equal moduli", {{VRP_E_1, 5e8}, {VRP_E_2, 5e8}, {VRP_E_3, 5e8}}, 0x81, 1, 0, false},
        {"very soft in-plane", {{VRP_E_1, 5e6}, {VRP_E_2, 5e6}, {VRP_E_3, 5e8}}, 0x05, 2, 0, false},
        {"stiffer through the thickness", {{VRP_E_1, 5e7}, {VRP_E_2, 5e7}, {VRP_E_3, 5e8}}, 0x11, 1, 0, false},
        {"firm in-plane", {{VRP_E_1, 2e7}, {VRP_E_2, 5e7}}, 0x11, 1, 0, false},
        {"shear modulus only", {{VRP_G_12, 1e8}}, 0x81, 1, 0, false},
        {"stiff core", {{VRP_E_1, 1e8}, {VRP_E_2, 1e8}, {VRP_E_3, 2e9}}, 0x11, 1, 0, false},
        {"metal", {{VRP_E_1, 200e9}, {VRP_E_2, 200e9}, {VRP_E_3, 200e9}}, 0xA2, 3, 0, false},
        {"metal given E1 only", {{VRP_E_1, Aluminium}, {VRP_nu_12, 0.3}}, 0x82, 3, 0, false},
        {"glass fabric", {{VRP_E_1, 25e9}, {VRP_E_2, 24e9}}, 0x02, 4, 0, false},
        {"carbon fabric", {{VRP_E_1, 70e9}, {VRP_E_2, 68e9}}, 0x22, 4, 0, true},
        {"unidirectional glass", {{VRP_E_1, 45e9}, {VRP_E_2, 12e9}}, 0x42, 4, 1, false},
        {"unidirectional carbon", {{VRP_E_1, 140e9}, {VRP_E_2, 9e9}, {VRP_G_12, 5e9}}, 0x62, 4, 1, true},
        {"stiff reinforced, E2 unknown", {{VRP_E_1, 140e9}, {VRP_E_3, 9e9}}, 0x02, 4, 0, false},
    };
    for (const PhysicalCase& c : cases) {
        Handle ply = NewPly(c.given);
        const int flags = TypeFlags(ply);
        EXPECT_EQ(flags, c.flags) << c.what;
        EXPECT_EQ(PlySetPhysicalClass(flags, ply), c.physical) << c.what;
        EXPECT_EQ(GetItemIntVar(ply, VRP_Physical), c.physical) << c.what;
        EXPECT_EQ(GetItemIntVar(ply, VRP_Reinforcement), c.reinforcement) << c.what;
        // Asked after the physical class is set. The metal row shows that 0x20 alone does not make
        // a ply carbon: its flags 0xA2 contain that bit, yet its class is 3 and the answer is 0.
        EXPECT_EQ(PlyIsCarbon(ply), c.carbon ? 1 : 0) << c.what;
        DeleteStoreItem(ply);
    }
    // Flags that no row above produces. 0x40 on its own gives no class, so it only refines a ply
    // that other bits have already classified. The null ply shows that the result depends on the
    // flags alone.
    const std::pair<int, int> flagsOnly[] = {{0x200, 5}, {0x100, 6}, {0x40, 0}, {0, 0}};
    for (const auto& [flags, physical] : flagsOnly)
        EXPECT_EQ(PlySetPhysicalClass(flags, nullptr), physical) << flags;
}

// Covers the whole sequence for a new ply in one call: classify, store the classes, mark carbon
// and complete. The four plies differ in which of these steps may take effect.
TEST_F(MatCompleteTest, NewPlyIsClassifiedMarkedAndCompleted)
{
    // A stiff unidirectional ply: in-plane code, reinforced, carbon.
    Handle carbon = NewPly({{VRP_E_1, 140e9}, {VRP_E_2, 9e9}, {VRP_G_12, 5e9}, {VRP_nu_12, 0.3}});
    FinalizeNewPly(carbon);
    EXPECT_EQ(GetItemIntVar(carbon, VRP_Mechanical), 4);
    EXPECT_EQ(GetItemIntVar(carbon, VRP_Physical), 4);
    EXPECT_EQ(GetItemIntVar(carbon, VRP_Reinforcement), 1);
    // The word is appended with a leading space even to an unset text, hence the blank at the
    // front. Both comment and keys receive it.
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, carbon), " Carbon");
    EXPECT_STREQ(GetItemStringVar(VRP_Keys, carbon), " Carbon");
    EXPECT_TRUE(Undefined(carbon, VRP_E_3)) << "code 31 completes nothing";
    EXPECT_TRUE(Undefined(carbon, VRP_nu_21));

    // An isotropic ply is completed and its classes set.
    Handle metal = NewPly({{VRP_E_1, Aluminium}, {VRP_nu_12, 0.3}});
    FinalizeNewPly(metal);
    EXPECT_EQ(GetItemIntVar(metal, VRP_Mechanical), 1);
    EXPECT_EQ(GetItemIntVar(metal, VRP_Physical), 3);
    EXPECT_EQ(GetItemIntVar(metal, VRP_Reinforcement), 0);
    ExpectRelative(Get(metal, VRP_G_23), AluminiumG, 1e-12, 0, "G23");
    // The comment must still be unset, a null pointer and not an empty string, so EXPECT_EQ is
    // used in place of a string comparison.
    EXPECT_EQ(GetItemStringVar(VRP_Comment, metal), nullptr) << "not marked";

    // Classes already stored are kept; the stored mechanical class decides
    // the completion: an isotropic-looking ply stored as orthotropic gets
    // its in-plane code and no isotropic completion.
    Handle kept = NewPly({{VRP_E_1, Aluminium}, {VRP_E_2, Aluminium}, {VRP_G_12, AluminiumG}, {VRP_nu_12, 0.3}}, 4);
    // None of the moduli cases above leads to class 5, so finding it afterwards shows that the
    // stored value was kept and not worked out again.
    SetItemIntVar(VRP_Physical, 5, kept);
    FinalizeNewPly(kept);
    EXPECT_EQ(GetItemIntVar(kept, VRP_Mechanical), 4);
    EXPECT_EQ(GetItemIntVar(kept, VRP_Physical), 5);
    EXPECT_TRUE(Undefined(kept, VRP_E_3));

    // Under-determined constants: no class, nothing completed.
    Handle bare = NewPly({{VRP_E_1, 140e9}, {VRP_E_2, 9e9}});
    // Two moduli alone are enough for flags and a physical class in ModuliDecideThePhysicalClass,
    // but without a material code the physical class is not stored either.
    FinalizeNewPly(bare);
    EXPECT_EQ(GetItemIntVar(bare, VRP_Mechanical), 0);
    EXPECT_EQ(GetItemIntVar(bare, VRP_Physical), 0);
    EXPECT_TRUE(Undefined(bare, VRP_E_3));
    EXPECT_TRUE(Undefined(bare, VRP_G_12));
}

// ---- carbon ----

TEST_F(MatCompleteTest, CarbonInCommentOrKeysInAnyLetterCase)
{
    Handle ply = NewPly({});
    EXPECT_EQ(PlyIsCarbon(ply), 0);
    EXPECT_EQ(PlyIsCarbon(nullptr), 0);
    SetItemStringVar(VRP_Keys, ply, "T300 CaRbOn/epoxy");
    EXPECT_EQ(PlyIsCarbon(ply), 1);

    SetItemStringVar(VRP_Comment, ply, "High modulus CARBON fibre");
    // The ply already counts as carbon, so both texts must come through unchanged, in their own
    // letter case.
    MarkPlyCarbon(ply);
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, ply), "High modulus CARBON fibre");
    EXPECT_STREQ(GetItemStringVar(VRP_Keys, ply), "T300 CaRbOn/epoxy");

    Handle glass = NewPly({});
    SetItemStringVar(VRP_Comment, glass, "E-glass");
    MarkPlyCarbon(glass);
    // The second call finds the word added by the first and must leave both texts alone.
    MarkPlyCarbon(glass);
    EXPECT_STREQ(GetItemStringVar(VRP_Comment, glass), "E-glass Carbon") << "marked once";
    EXPECT_STREQ(GetItemStringVar(VRP_Keys, glass), " Carbon");
    EXPECT_EQ(PlyIsCarbon(glass), 1);
}

// ---- environment and strength sets of the case ----

TEST_F(MatCompleteTest, EnvironmentSetsOtherThanNominalAreActive)
{
    // Has to come before the first ply is created, as it covers a case without plies.
    EXPECT_EQ(PlyEnvironmentsActive(), 0) << "no plies";
    Handle ply = NewPly({});
    SetItemDoubleVar(20.0, VRP_Env_Temp, ply);
    SetItemDoubleVar(0.0, VRP_Env_Moist, ply);
    Handle nominal = AddPlyEnvironment(ply, 20.0, 0.0, "Nominal");
    AddPlyEnvironment(ply, 80.0, 0.01, "Hot/wet");
    EXPECT_EQ(PlyEnvironmentsActive(), 0) << "the set other than Nominal is not selected";

    // Renaming the selected set in lower case is enough to make it count as other than Nominal.
    SetItemStringVar(VRPV_Name, nominal, "nominal");
    EXPECT_EQ(PlyEnvironmentsActive(), 1) << "the comparison is exact";

    // The name is restored first, so that the 1 expected below can come only from selecting the
    // hot set.
    SetItemStringVar(VRPV_Name, nominal, "Nominal");
    SetItemDoubleVar(80.0, VRP_Env_Temp, ply);
    SetItemDoubleVar(0.01, VRP_Env_Moist, ply);
    EXPECT_EQ(PlyEnvironmentsActive(), 1);

    // 50 degrees matches neither the set at 20 nor the one at 80, so nothing is selected, although
    // a set with another name exists.
    SetItemDoubleVar(50.0, VRP_Env_Temp, ply);
    EXPECT_EQ(PlyEnvironmentsActive(), 0) << "a ply that selects no set";

    // CurrentCase is global state and must be put back for whatever runs afterwards. The checks in
    // between use EXPECT, not ASSERT, so a failure cannot skip the restore.
    Handle saved = CurrentCase;
    CurrentCase = nullptr;
    EXPECT_EQ(PlyEnvironmentsActive(), 0);
    EXPECT_EQ(PlyStrengthSetsActive(), 0);
    CurrentCase = saved;
}

// Unlike the environment question, this one looks at the strength set names in all environment
// sets of the plies, whether or not temperature and moisture select them.
TEST_F(MatCompleteTest, StrengthSetsOtherThanNominalAreActive)
{
    Handle first = NewPly({});
    Handle second = NewPly({});
    Handle a = AddPlyEnvironment(first, 20.0, 0.0, "Nominal");
    Handle b = AddPlyEnvironment(second, 20.0, 0.0, "Nominal");
    Handle c = AddPlyEnvironment(second, 80.0, 0.01, "Hot");
    // An environment set called Hot is present, but its strength set has no name, and an unnamed
    // one does not count.
    EXPECT_EQ(PlyStrengthSetsActive(), 0) << "no strength set named";
    SetItemStringVar(VRPV_StrengthSetName, a, "Nominal");
    SetItemStringVar(VRPV_StrengthSetName, b, "Nominal");
    EXPECT_EQ(PlyStrengthSetsActive(), 0);
    SetItemStringVar(VRPV_StrengthSetName, c, "B-basis");
    EXPECT_EQ(PlyStrengthSetsActive(), 1) << "any environment set counts, selected or not";
    // Differs from Nominal only in letter case and still counts as another set, so this comparison
    // is exact too.
    SetItemStringVar(VRPV_StrengthSetName, c, "NOMINAL");
    EXPECT_EQ(PlyStrengthSetsActive(), 1);
}

} // namespace
