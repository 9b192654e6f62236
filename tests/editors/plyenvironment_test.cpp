// Tests of the ply environments and strength sets: finding a ply's environment
// set, the nominal environment set made from the ply's own values and the
// default strength sets filled from its allowables.
#include "support/plyenvironments.h"
#include "editors/editors.h"

#include "store/store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// These tests cover how a ply gets its environment sets and how strength sets are created and
// filled below them. A ply reaches a set by its own temperature and moisture, with DBL_MAX in both
// meaning the nominal set, and the set's strength-set name then picks the allowables. Once a set
// is selected, the plain accessors of the ply and its strength items read and write that set,
// while the Direct accessors still reach the items' own fields. The tests use both kinds side by
// side to tell a copied value from a redirected one.
class PlyEnvironmentTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ply = CreateStoreItem(IT_PLY);
        ASSERT_NE(ply, nullptr);
    }




    // The (name, type) pairs of the environment's strength sets in child order.
    static std::vector<std::pair<std::string, int>> StrengthSets(Handle environment)
    {
        std::vector<std::pair<std::string, int>> sets;
        for (Handle set = FirstChild(environment); set != nullptr; set = set->next)
            sets.emplace_back(GetItemStringVar(VRSS_Name, set), GetItemIntVar(set, VRSS_Type));
        return sets;
    }

    Handle ply = nullptr;
};

using SetList = std::vector<std::pair<std::string, int>>;
// The order matters as well as the content: type 1 comes before type 0 under each name, so the
// first two children are the nominal sets that later tests address as [0] and [1].
const SetList DefaultSets = {{"Nominal", 1},  {"Nominal", 0},  {"A-values", 1}, {"A-values", 0},
                             {"B-values", 1}, {"B-values", 0}, {"Minimum", 1},  {"Minimum", 0}};

TEST_F(PlyEnvironmentTest, FindsTheFirstSetWithExactlyEqualConditions)
{
    Handle nominal = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX);
    Handle warm = AddPlyEnvironment(ply, 50.0, 0.005);
    Handle warmAgain = AddPlyEnvironment(ply, 50.0, 0.005);
    AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    EXPECT_EQ(FindPlyEnvironment(ply, DBL_MAX, DBL_MAX), nominal);
    EXPECT_EQ(FindPlyEnvironment(ply, 50.0, 0.005), warm);
    EXPECT_NE(FindPlyEnvironment(ply, 50.0, 0.005), warmAgain);
    // Conditions are compared without a tolerance: 50.0 and 50.0 + 1e-12 are different doubles, so
    // the lookup misses. A caller has to pass the stored condition, not one computed again with
    // rounding.
    EXPECT_EQ(FindPlyEnvironment(ply, 50.0 + 1e-12, 0.005), nullptr);
    EXPECT_EQ(FindPlyEnvironment(ply, 50.0, DBL_MAX), nullptr);
    EXPECT_EQ(FindPlyEnvironment(nullptr, DBL_MAX, DBL_MAX), nullptr);
}

TEST_F(PlyEnvironmentTest, NominalSetTakesACopyOfThePlysOwnValuesAndIsSelected)
{
    SetItemDoubleVar(140e9, VRP_E_1, ply);
    SetItemDoubleVar(-0.3e-6, VRP_alpha_1, ply);
    SetItemDoubleVar(0.6, VRP_lambda_3, ply);
    SetItemDoubleVar(20.0, VRP_Env_Temp, ply);
    SetItemDoubleVar(0.0, VRP_Env_Moist, ply);
    // Index 1 is written and index 0 is not, so the copied table must have two entries, 0.0
    // followed by 7e9.
    SetItemDoubleTblVar(1, 7e9, VRP_StdDev, ply);
    SetItemIntTblVar(VRP_Distribution, 1, ply, 3);
    SetItemStrTblVar(VRP_StatVarName, ply, 0, "VRP_E_1");
    SetItemStrTblVar(VRP_StatVarName, ply, 1, "VRP_E_2");

    Handle environment = EnsureDefaultPlyEnvironment(ply);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->parent, ply);
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYENVIRON), 1);
    EXPECT_STREQ(GetItemStringVar(VRPV_Name, environment), "Nominal");
    EXPECT_EQ(GetItemDoubleVar(VRPV_temperature, environment), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRPV_moisture, environment), DBL_MAX);
    // The ply stood at 20.0 and 0.0 before the call. Its condition is reset to match the new
    // nominal set; without that the ply would not select the set it has just been given.
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, ply), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Moist, ply), DBL_MAX);

    EXPECT_EQ(GetItemDoubleVar(VRPV_E_1, environment), 140e9);
    EXPECT_EQ(GetItemDoubleVar(VRPV_alpha_1, environment), -0.3e-6);
    EXPECT_EQ(GetItemDoubleVar(VRPV_lambda_3, environment), 0.6);
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_2, environment), DBL_MAX);
    EXPECT_EQ(GetItemTblCount(VRPV_StdDev, environment), 2);
    EXPECT_EQ(GetItemDoubleTblVar(VRPV_StdDev, environment, 0), 0.0);
    EXPECT_EQ(GetItemDoubleTblVar(VRPV_StdDev, environment, 1), 7e9);
    EXPECT_EQ(GetItemTblCount(VRPV_Distribution, environment), 2);
    EXPECT_EQ(GetItemIntTblVar(VRPV_Distribution, environment, 1), 3);
    EXPECT_STREQ(GetItemStrTblVar(VRPV_StatVarName, environment, 1), "VRP_E_2");
    // This compares addresses, not text: the set must hold its own copy of the string, so that
    // changing or freeing one item's names cannot affect the other.
    EXPECT_NE(GetItemStrTblVar(VRPV_StatVarName, environment, 1), GetItemStrTblVarDirect(VRP_StatVarName, ply, 1));

    // The ply's own fields keep their values; the accessors now reach the set.
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_1, ply), 140e9);
    SetItemDoubleVar(150e9, VRP_E_1, ply);
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_1, environment), 150e9);
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_1, ply), 140e9);
}

TEST_F(PlyEnvironmentTest, NominalSetIsMadeOnlyForAPlyWithoutSets)
{
    Handle existing = AddPlyEnvironment(ply, 20.0, 0.0);
    // The value goes into the ply's own field, so the later DBL_MAX in the existing set shows that
    // nothing was copied there. The condition of 30.0 matches no set and must also survive the
    // refused call.
    SetItemDoubleVarDirect(140e9, VRP_E_1, ply);
    SetItemDoubleVar(30.0, VRP_Env_Temp, ply);
    EXPECT_EQ(EnsureDefaultPlyEnvironment(ply), nullptr);
    EXPECT_EQ(Children(ply), std::vector<Handle>{existing});
    EXPECT_EQ(GetItemDoubleVar(VRP_Env_Temp, ply), 30.0);
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_1, existing), DBL_MAX);

    Handle laminate = CreateStoreItem(IT_LAMINATE);
    EXPECT_EQ(EnsureDefaultPlyEnvironment(laminate), nullptr);
    EXPECT_EQ(EnsureDefaultPlyEnvironment(nullptr), nullptr);
}

TEST_F(PlyEnvironmentTest, DefaultStrengthSetsAreAddedOnceInTheirOrder)
{
    Handle environment = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX);
    CreateDefaultStrengthSets(environment);
    EXPECT_EQ(StrengthSets(environment), DefaultSets);
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, environment), "Nominal");
    CreateDefaultStrengthSets(environment);
    EXPECT_EQ(StrengthSets(environment), DefaultSets);

    // An environment that has ("A-values", 1) gets the other seven after it,
    // and the existing set keeps its values.
    Handle other = AddPlyEnvironment(ply, 20.0, 0.0);
    Handle aValues = AddStrengthSet(other, "A-values", 1);
    SetItemDoubleVar(90e6, VRSS_s1t, aValues);
    CreateDefaultStrengthSets(other);
    // The existing set stays first and the missing pairs follow in default order, giving A-values
    // 1, Nominal 1, Nominal 0, A-values 0 and so on. A pair counts as present only if both name
    // and type match, so A-values 0 is still added.
    SetList expected = {{"A-values", 1}};
    for (const auto& set : DefaultSets)
        if (set != std::pair<std::string, int>{"A-values", 1})
            expected.push_back(set);
    EXPECT_EQ(StrengthSets(other), expected);
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, aValues), 90e6);
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, other), "Nominal");

    // Existing nominal sets leave the selected strength-set name alone.
    Handle third = AddPlyEnvironment(ply, 30.0, 0.0);
    AddStrengthSet(third, "Nominal", 1);
    AddStrengthSet(third, "Nominal", 0);
    SetItemStringVar(VRPV_StrengthSetName, third, "B-values");
    CreateDefaultStrengthSets(third);
    EXPECT_STREQ(GetItemStringVar(VRPV_StrengthSetName, third), "B-values");
}

TEST_F(PlyEnvironmentTest, NominalStrengthSetsReceiveThePlysAllowables)
{
    Handle firstFailure = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    Handle ultimate = AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
    // The ply has no environment yet, so these writes land in the strength items' own fields.
    // Adding the variable number to 1000 or 2000 makes every value distinct, so a swapped variable
    // or a swapped failure type shows up.
    for (int var = VRS_e1c; var <= VRS_is6; ++var) {
        SetItemDoubleVar(1000.0 + var, var, firstFailure);
        SetItemDoubleVar(2000.0 + var, var, ultimate);
    }
    Handle environment = EnsureDefaultPlyEnvironment(ply);
    ASSERT_NE(environment, nullptr);
    SetNominalStrengthSetFromPly(environment);
    EXPECT_EQ(StrengthSets(environment), DefaultSets);

    std::vector<Handle> sets = Children(environment);
    for (int var = VRS_e1c; var <= VRS_is6; ++var) {
        // Both groups of variables must run in the same order for this to hold: the same offset
        // from e1c has to lead to the same allowable.
        int setVar = VRSS_e1c + (var - VRS_e1c);
        EXPECT_EQ(GetItemDoubleVar(setVar, sets[0]), 1000.0 + var) << GetVarName(setVar);
        EXPECT_EQ(GetItemDoubleVar(setVar, sets[1]), 2000.0 + var) << GetVarName(setVar);
        for (size_t k = 2; k < sets.size(); ++k)
            EXPECT_EQ(GetItemDoubleVar(setVar, sets[k]), DBL_MAX) << GetVarName(setVar);
        // The strength items now read the nominal sets.
        EXPECT_EQ(GetItemDoubleVar(var, firstFailure), 1000.0 + var);
    }
    SetItemDoubleVar(5.0, VRS_s1t, firstFailure);
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, sets[0]), 5.0);
    EXPECT_EQ(GetItemDoubleVarDirect(VRS_s1t, firstFailure), 1000.0 + static_cast<int>(VRS_s1t));
}

TEST_F(PlyEnvironmentTest, NominalStrengthSetsTakeThePlysOwnValuesWhateverIsSelected)
{
    Handle firstFailure = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    SetItemDoubleVarDirect(50e6, VRS_s1t, firstFailure);
    Handle selected = AddPlyEnvironment(ply, 20.0, 0.0);
    Handle aValues = AddStrengthSet(selected, "A-values", 1);
    SetItemDoubleVar(40e6, VRSS_s1t, aValues);
    SetItemStringVar(VRPV_StrengthSetName, selected, "A-values");
    // The ply now selects the environment at 20.0 with its A-values, where s1t is 40e6, while the
    // strength item's own field holds 50e6. Finding 50e6 in the other environment proves that the
    // filling bypasses the selection, and the last two checks that neither source was altered.
    SetItemDoubleVar(20.0, VRP_Env_Temp, ply);
    SetItemDoubleVar(0.0, VRP_Env_Moist, ply);

    Handle hot = AddPlyEnvironment(ply, 80.0, 0.0);
    SetNominalStrengthSetFromPly(hot);
    ASSERT_EQ(StrengthSets(hot), DefaultSets);
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, Children(hot)[0]), 50e6);
    // The ply has no strength item of type 0, so that nominal set is created but has nothing to
    // receive.
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, Children(hot)[1]), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, aValues), 40e6);
    EXPECT_EQ(GetItemDoubleVarDirect(VRS_s1t, firstFailure), 50e6);
}

TEST_F(PlyEnvironmentTest, AnExistingNominalSetOfEitherTypeStopsTheFilling)
{
    Handle firstFailure = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    SetItemDoubleVarDirect(50e6, VRS_s1t, firstFailure);
    Handle environment = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX);
    // Only the type 0 set exists, yet the call neither adds the missing type 1 set nor copies the
    // 50e6. This differs from CreateDefaultStrengthSets, which completes a partial list.
    Handle nominal = AddStrengthSet(environment, "Nominal", 0);
    SetNominalStrengthSetFromPly(environment);
    EXPECT_EQ(Children(environment), std::vector<Handle>{nominal});
    EXPECT_EQ(GetItemDoubleVar(VRSS_s1t, nominal), DBL_MAX);
}

} // namespace
