// Tests of the default failure criterion of a ply class from the failure
// settings, with the substitutions between the homogeneous-material and
// orthotropic forms of a criterion.
#include "store/store_fixture.h"

#include "failure/failure.h"

namespace {

class CriteriaTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        const std::pair<int, int> settings[] = {
            {VRG_FFuncN, 2}, {VRG_FFuncNUD, 5}, {VRG_FFuncNH, 6},  {VRG_FFuncNC, 8},
            {VRG_FFuncNCH, 7}, {VRG_FFuncNADH, 7}, {VRG_MultipleCrit, 0}, {VRG_MultipleCritInd, 2},
        };
        for (const auto& [var, value] : settings)
            SetItemIntVar(var, value, options);
        SetItemIntTblVar(VRG_FailureFunctionsI, 2, options, 1);
    }

    Handle options = nullptr;
};

TEST_F(CriteriaTest, EachClassTakesItsSettingInTheFormItsMechanicalBehaviourNeeds)
{
    struct Case {
        int classIndex;
        int mechanical;
        int reinforcement;
        int expected;
    } cases[] = {
        {0, 4, 0, 1},  // core: 8 in the orthotropic form
        {0, 1, 0, 8},  // isotropic core: as set
        {1, 4, 0, 7},  // honeycomb: as set
        {2, 3, 0, 2},  // homogeneous: 6 in the orthotropic form
        {2, 2, 0, 6},  // isotropic homogeneous: as set
        {3, 4, 1, 5},  // unidirectional
        {3, 1, 3, 5},  // unidirectional, isotropic: still as set
        {3, 4, 4, 2},  // other reinforced
        {4, 4, 0, 0},  // adhesive: 7 in the orthotropic form
        {4, 1, 0, 7},  // isotropic adhesive
        {5, 4, 0, 24}, // metal sandwich
        {6, 4, 0, 23}, // no such class
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDefaultFailureFunc(c.classIndex, c.mechanical, c.reinforcement), c.expected)
            << c.classIndex << " " << c.mechanical << " " << c.reinforcement;
}

TEST_F(CriteriaTest, MultipleCriteriaRunReplacesTheCriterionOfItsReinforcedClass)
{
    SetItemIntVar(VRG_MultipleCrit, 1, options);
    SetItemIntVar(VRG_MultiFFPlyType, 12, options);
    EXPECT_EQ(GetDefaultFailureFunc(3, 4, 4), 1);
    EXPECT_EQ(GetDefaultFailureFunc(3, 1, 4), 8) << "isotropic: the homogeneous form of 1";
    EXPECT_EQ(GetDefaultFailureFunc(3, 4, 1), 5);
    SetItemIntVar(VRG_MultiFFPlyType, 1, options);
    EXPECT_EQ(GetDefaultFailureFunc(3, 4, 1), 1);
    EXPECT_EQ(GetDefaultFailureFunc(3, 4, 4), 2);
}

TEST(CriterionSubstitutions, OnlyTheListedCriteriaChange)
{
    const std::pair<int, int> orthotropic[] = {{6, 2}, {8, 1}, {7, 0}, {23, 23}, {2, 2}, {0, 0}, {24, 24}};
    for (const auto& [from, to] : orthotropic)
        EXPECT_EQ(ToOrthotropicCriterion(from), to) << from;
    const std::pair<int, int> homogeneous[] = {{1, 8}, {0, 7}, {6, 6}, {2, 2}};
    for (const auto& [from, to] : homogeneous)
        EXPECT_EQ(ToHomogeneousCriterion(from), to) << from;
}

} // namespace
