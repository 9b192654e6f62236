// Tests of the numbering of a ply's environment and strength sets and of the
// test whether a ply carries more than its nominal data.
#include "support/plyenvironments.h"
#include "editors/editors.h"

#include "store/store_fixture.h"

#include <gtest/gtest.h>

namespace {

// These tests exercise the numbering of environment and strength sets and the check for data
// beyond the nominal set. The fixture creates one empty ply; each test hangs child sets under it,
// makes the call and reads back the numbers or the 0 or 1 returned. Numbering writes into the
// items themselves, so the handles taken while building the ply serve for the checks too.
class PlyEnvironmentCountTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ply = CreateStoreItem(IT_PLY);
        ASSERT_NE(ply, nullptr);
    }

    Handle ply = nullptr;
};

TEST_F(PlyEnvironmentCountTest, SetsAreNumberedInChildOrderAndStrengthSetsAcrossThePly)
{
    Handle stress = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
    Handle cold = AddPlyEnvironment(ply, -20.0, 0.0);
    Handle coldA = AddStrengthSet(cold, "Nominal", 1);
    Handle coldB = AddStrengthSet(cold, "Nominal", 0);
    Handle hot = AddPlyEnvironment(ply, 80.0, 0.0);
    Handle hotA = AddStrengthSet(hot, "B-values", 1);
    // The planted 7 shows that an existing number is overwritten. This is the second environment
    // and counting starts at 0, so it must become 1.
    SetItemIntVar(VRPV_ID, 7, hot);

    NumberPlyEnvironments(ply);

    EXPECT_EQ(GetItemIntVar(cold, VRPV_ID), 0);
    EXPECT_EQ(GetItemIntVar(hot, VRPV_ID), 1);
    EXPECT_EQ(GetItemIntVar(coldA, VRSS_ID), 0);
    EXPECT_EQ(GetItemIntVar(coldB, VRSS_ID), 1);
    EXPECT_EQ(GetItemIntVar(hotA, VRSS_ID), 2);
    EXPECT_EQ(GetItemIntVar(stress, VRS_Type), 1) << "other children untouched";

    NumberPlyEnvironments(cold);
    EXPECT_EQ(GetItemIntVar(cold, VRPV_ID), 0) << "not a ply: nothing changes";
}

TEST_F(PlyEnvironmentCountTest, OnlySeveralSetsOrEnteredValuesBeyondTheNominalOnesCount)
{
    EXPECT_EQ(PlyHasExtraEnvironments(ply), 0);
    Handle environment = AddPlyEnvironment(ply, DBL_MAX, DBL_MAX, "Nominal");
    Handle nominal = AddStrengthSet(environment, "Nominal", 1);
    SetItemDoubleVar(50e6, VRSS_is1t, nominal);
    Handle aValues = AddStrengthSet(environment, "A-values", 1);
    SetItemDoubleVar(40e6, VRSS_s1t, aValues);
    EXPECT_EQ(PlyHasExtraEnvironments(ply), 0) << "only completed values beyond the nominal set";

    SetItemDoubleVar(40e6, VRSS_is6, aValues);
    EXPECT_EQ(PlyHasExtraEnvironments(ply), 1);

    // Back to DBL_MAX, the mark of an undefined value, so that the second environment added next
    // is the sole reason for the following 1.
    SetItemDoubleVar(DBL_MAX, VRSS_is6, aValues);
    AddPlyEnvironment(ply, 80.0, 0.0);
    EXPECT_EQ(PlyHasExtraEnvironments(ply), 1);
    EXPECT_EQ(PlyHasExtraEnvironments(environment), 0);
}

} // namespace
