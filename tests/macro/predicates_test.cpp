// Tests of the calculator built-ins that ask about the current objects or
// compute them at an angle, and of the services they rest on.
#include "macro/words_fixture.h"

#include "laminate/laminate.h"

namespace {

// Finds the word's row in the predicate table and runs its test on the current objects. EXPECT_GE
// does not stop the function, so the return has its own guard against indexing the table with a
// negative row; -1 matches no expected answer.
int Predicate(const char* word)
{
    int row = FindMacroPredicate(word);
    EXPECT_GE(row, 0) << word;
    return row >= 0 ? MacroPredicateRows[row].test() : -1;
}

// Only the type of loadA changes between the rows, so a changed answer comes from the type and not
// from the load's values.
TEST_F(MacroWordsTest, MomentPredicatesFollowTheLoadType)
{
    SetCurrentItem(loadA);
    struct Case {
        int type;
        int constant; // isloadconstnozeronm; the constant part has no external load
        int variable; // isloadvarnozeronm; the variable part has N_x
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 1}, {3, 0, 1}, {4, 1, 1}, {7, 0, 0}};
    for (const Case& c : cases) {
        SetItemIntVar(VRD_Type, c.type, loadA);
        EXPECT_EQ(Predicate("isloadconstnozeronm"), c.constant) << c.type;
        EXPECT_EQ(Predicate("isloadvarnozeronm"), c.variable) << c.type;
    }
    // The load still has type 7 from the last pass of the loop.
    EXPECT_EQ(Predicate("isloadvarexternal"), 1);
    EXPECT_EQ(Predicate("isloadconst"), 0);
    // With no current load the predicate answers 0 and does not fail.
    ClearCurrentItem(IT_LOADING);
    EXPECT_EQ(Predicate("isloadconstnozeronm"), 0);
}

// Setting one coefficient of one ply back to DBL_MAX, the undefined value, is enough to turn the
// thermal answer from 1 to 0.
TEST_F(MacroWordsTest, LaminatePredicatesNeedEveryPly)
{
    SetCurrentItem(first);
    EXPECT_EQ(Predicate("islam2dstiff"), 1);
    EXPECT_EQ(Predicate("islam2dthermal"), 0);
    for (Handle ply : {carbon, glass}) {
        SetItemDoubleVar(1e-6, VRP_alpha_1, ply);
        SetItemDoubleVar(2e-5, VRP_alpha_2, ply);
    }
    EXPECT_EQ(Predicate("islam2dthermal"), 1);
    SetItemDoubleVar(DBL_MAX, VRP_alpha_2, glass);
    EXPECT_EQ(Predicate("islam2dthermal"), 0);
}

// The conversion reports 0 when there is no load part to work on.
TEST_F(MacroWordsTest, LoadPartConversionsNeedACurrentLoadPart)
{
    ClearCurrentItem(IT_LOADPART);
    EXPECT_EQ(Predicate("calc_ssc_1"), 0);
}

// The calculation returns 1 for success and leaves its numbers in an IT_LAMRES item that it makes
// current, which is where later reads find them.
TEST_F(MacroWordsTest, StiffnessAtAnAngleLeavesItsResultForAttributeReads)
{
    SetCurrentItem(first);
    int row = FindMacroAngleCalc("lamcalc2dstiff");
    ASSERT_GE(row, 0);
    EXPECT_EQ(MacroAngleCalcRows[row].calc(0.0), 1);
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    // A11 = sum Qbar11 t over the layers (CE 0, GE 45, CE 90).
    const PlyConstants glassK = {38.6e9, 8.27e9, 4.14e9, 0.26, 0.25e-3};
    // Stiffness times thickness, in Pa and m: the carbon layers are 0.125 mm thick and the glass
    // layer 0.25 mm. The sum is worked out apart from the code under test.
    double A11 = QbarAt(CarbonEpoxy, 0)[0] * 0.125e-3 + QbarAt(glassK, 45)[0] * 0.25e-3 +
                 QbarAt(CarbonEpoxy, 90)[0] * 0.125e-3;
    ExpectRelative(static_cast<const double*>(GetItemVarPtr(VRL_SA, result))[0], A11, 1e-9, 1.0, "A11");
    // The start of a known word is not enough for a match.
    EXPECT_EQ(FindMacroAngleCalc("lamcalc"), -1);
}

// A set that repeats the ply's own temperature and moisture under the name "Nominal" does not
// count as a further environment.
TEST_F(MacroWordsTest, NonNominalEnvironmentsAndStrengthSetsOfTheCase)
{
    EXPECT_EQ(HasNonNominalPlyEnvironment(), 0);
    EXPECT_EQ(HasNonNominalStrengthSet(), 0);
    Handle set = AllocItem(IT_PLYENVIRON);
    AppendChildItem(glass, set);
    SetItemDoubleVar(GetItemDoubleVarDirect(VRP_Env_Temp, glass), VRPV_temperature, set);
    SetItemDoubleVar(GetItemDoubleVarDirect(VRP_Env_Moist, glass), VRPV_moisture, set);
    SetItemStringVar(VRPV_Name, set, "Nominal");
    SetItemStringVar(VRPV_StrengthSetName, set, "Nominal");
    EXPECT_EQ(HasNonNominalPlyEnvironment(), 0);
    EXPECT_EQ(HasNonNominalStrengthSet(), 0);
    // Only the two names change here, the temperature and moisture stay, so it is the names that
    // turn both answers to 1.
    SetItemStringVar(VRPV_Name, set, "Hot/wet");
    SetItemStringVar(VRPV_StrengthSetName, set, "B-basis");
    EXPECT_EQ(HasNonNominalPlyEnvironment(), 1);
    EXPECT_EQ(HasNonNominalStrengthSet(), 1);
}

// The same position means different things for different types: position 3 gives 49 for type 2 and
// 67 for type 1. Positions off either end, -1 and 8, give 0.
TEST(LoadComponentQuantity, PositionsOfEachLoadType)
{
    struct Case {
        int position, type, quantity;
    };
    const Case cases[] = {{0, 2, 21}, {3, 2, 49}, {6, 2, 67}, {7, 2, 44}, {3, 1, 67}, {4, 1, 44}, {5, 1, 0},
                          {2, 3, 36}, {5, 3, 36}, {0, 4, 35}, {4, 4, 8},  {7, 4, 44}, {0, 5, 0},  {8, 2, 0},
                          {-1, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetLoadComponentQuantity(c.position, c.type), c.quantity) << c.position << " " << c.type;
}

} // namespace
