// Tests of the checks between a ply's first-failure and ultimate allowables:
// which field each reports, against values worked out by hand.
#include "support/plyenvironments.h"
#include "editors/editors.h"

#include "store/store_fixture.h"

#include <gtest/gtest.h>

namespace {

class AllowableChecksTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ply = CreateStoreItem(IT_PLY);
        SetItemDoubleVar(100e9, VRP_E_1, ply);
        SetItemDoubleVar(10e9, VRP_E_2, ply);
        firstFailure = AddTypedChild(ply, IT_STRESS, VRS_Type, 1);
        ultimate = AddTypedChild(ply, IT_STRESS, VRS_Type, 0);
    }

    struct Value {
        int var;
        double value;
    };

    // Enters the values into the item and completes it.
    static void Enter(Handle item, std::initializer_list<Value> values)
    {
        for (const Value& v : values)
            SetItemDoubleVar(v.value, v.var, item);
        ResolvePlyStressType(item);
    }

    Handle ply = nullptr;
    Handle firstFailure = nullptr;
    Handle ultimate = nullptr;
};

TEST_F(AllowableChecksTest, FirstFailureValuesCountOnlyWhenGiven)
{
    EXPECT_EQ(FirstFailureAllowablesGiven(nullptr), 0);
    EXPECT_EQ(FirstFailureAllowablesGiven(firstFailure), 0);
    // Without E_3 the old not-given value stays as it is and counts as none.
    Enter(firstFailure, {{VRS_is3t, 2.2250738585072014e-308}});
    EXPECT_EQ(FirstFailureAllowablesGiven(firstFailure), 0) << "the old not-given value";
    SetItemDoubleVar(DBL_MAX, VRS_is3t, firstFailure);
    SetItemDoubleVar(0.004, VRS_ie2c, firstFailure);
    EXPECT_EQ(FirstFailureAllowablesGiven(firstFailure), 1);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRS_s2c, firstFailure), 40e6) << "completed as 0.004 x 10 GPa";
}

TEST_F(AllowableChecksTest, EachCheckReportsTheFieldOfTheFirstOffendingComponent)
{
    // First failure: X_t 1000 MPa (strain 0.01), Y_c 100 MPa (strain 0.01).
    Enter(firstFailure, {{VRS_is1t, 1000e6}, {VRS_is2c, 100e6}});
    struct Case {
        const char* what;
        std::initializer_list<Value> ultimate;
        int stressBelow, strainBelow, secantTooLarge;
    };
    const Case cases[] = {
        {"ultimate above first failure", {{VRS_is1t, 1100e6}, {VRS_is2c, 120e6}}, 0, 0, 0},
        {"X_t below", {{VRS_is1t, 900e6}}, 181, 0, 0},
        {"Y_c below, X_t above", {{VRS_is1t, 1100e6}, {VRS_is2c, 90e6}}, 193, 0, 0},
        {"only a strain, below", {{VRS_ie1t, 0.005}}, 0, 182, 0},
        // A strain below beside a stress is no strain check's, but 1100 MPa /
        // 0.005 = 220 GPa exceeds E_1.
        {"a strain below beside a stress", {{VRS_is1t, 1100e6}, {VRS_ie1t, 0.005}}, 0, 0, 182},
        // 1200 MPa / 0.01 = 120 GPa above E_1 = 100 GPa; 1200 MPa / 0.02 = 60 GPa.
        {"secant modulus above E_1", {{VRS_is1t, 1200e6}, {VRS_ie1t, 0.01}}, 0, 0, 182},
        {"secant modulus below E_1", {{VRS_is1t, 1200e6}, {VRS_ie1t, 0.02}}, 0, 0, 0},
        {"a component without first-failure value", {{VRS_is3t, 50e6}}, 187, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int var = VRS_e1c; var <= VRS_is6; ++var)
            SetItemDoubleVar(DBL_MAX, var, ultimate);
        Enter(ultimate, c.ultimate);
        EXPECT_EQ(UltimateStressBelowFirstFailure(firstFailure, ultimate), c.stressBelow);
        EXPECT_EQ(UltimateStrainBelowFirstFailure(firstFailure, ultimate), c.strainBelow);
        EXPECT_EQ(UltimateSecantModulusTooLarge(ultimate), c.secantTooLarge);
    }
}

} // namespace
