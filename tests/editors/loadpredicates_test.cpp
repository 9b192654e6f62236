// Tests of the load predicates (external, thermal and moisture loads,
// gradients and transverse shear of the load parts of the current loading)
// and of the reset of a load part's components.
#include "editors/editors.h"

#include "laminate/laminate.h"
#include "store/store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class LoadPredicatesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        loading = CreateStoreItem(IT_LOADING);
        ASSERT_NE(loading, nullptr);
    }

    // A new load part of the current loading with VRD_Part = which.
    Handle AddPart(int which)
    {
        // The part is created under the current loading, so that is set first. The new part is
        // current afterwards, which ZeroingComponents relies on when it calls
        // ZeroLoadPartComponents without a handle.
        SetCurrentItem(loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, which, part);
        return part;
    }

    Handle loading = nullptr;
};

TEST_F(LoadPredicatesTest, PartTests)
{
    // values are the variables written to a fresh part. The five numbers are the expected answers
    // of the PartHas functions, in the order in which the loop calls them.
    struct Case {
        const char* label;
        std::vector<std::pair<int, double>> values;
        int external, thermal, moisture, gradient, shear;
    };
    // Forces and moments count only when they are not zero, but a temperature or moisture counts
    // as soon as it is defined, so 0 degrees is a load. A gradient needs top and bottom to differ,
    // and an undefined side differs from a defined one: 80 and 80 give 0, 20 on one side alone
    // gives 1.
    const Case cases[] = {
        {"nothing given", {}, 0, 0, 0, 0, 0},
        {"a zero force is no load", {{VRD_f1, 0.0}}, 0, 0, 0, 0, 0},
        {"an offset alone is a load", {{VRD_dz, 0.001}}, 1, 0, 0, 0, 0},
        {"a reference thickness alone is a load", {{VRD_h, 0.005}}, 1, 0, 0, 0, 0},
        {"a bending moment", {{VRD_m3, -2.0}}, 1, 0, 0, 0, 0},
        {"transverse shear", {{VRD_q2, -5.0}}, 1, 0, 0, 0, 1},
        {"zero degrees at the top is a thermal load", {{VRD_tt, 0.0}}, 0, 1, 0, 1, 0},
        {"only the bottom temperature", {{VRD_tb, 20.0}}, 0, 1, 0, 1, 0},
        {"uniform temperature", {{VRD_tt, 80.0}, {VRD_tb, 80.0}}, 0, 1, 0, 0, 0},
        {"zero moisture at the bottom", {{VRD_mb, 0.0}}, 0, 0, 1, 0, 0},
        {"a zero shear force", {{VRD_q1, 0.0}, {VRD_q2, 0.0}}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Handle part = AddPart(LOAD_PART_VARIABLE);
        for (const auto& [var, value] : c.values)
            SetItemDoubleVar(value, var, part);
        EXPECT_EQ(PartHasExternalLoad(part), c.external) << c.label;
        EXPECT_EQ(PartHasThermalLoad(part), c.thermal) << c.label;
        EXPECT_EQ(PartHasMoistureLoad(part), c.moisture) << c.label;
        EXPECT_EQ(PartHasThermalGradient(part), c.gradient) << c.label;
        EXPECT_EQ(PartHasTransverseShear(part), c.shear) << c.label;
        // The part is deleted so that the next case does not find the values of this one in the
        // loading.
        DeleteStoreItem(part);
    }
    for (int (*test)(Handle) : {PartHasExternalLoad, PartHasThermalLoad, PartHasMoistureLoad, PartHasThermalGradient,
                                PartHasTransverseShear})
        EXPECT_EQ(test(nullptr), 0);
}

TEST_F(LoadPredicatesTest, ConstantAndVariablePartsAreToldApart)
{
    Handle constant = AddPart(LOAD_PART_CONSTANT);
    Handle variable = AddPart(LOAD_PART_VARIABLE);
    SetItemDoubleVar(10.0, VRD_f1, variable);
    SetItemDoubleVar(20.0, VRD_tt, constant);
    SetItemDoubleVar(0.5, VRD_mt, variable);
    EXPECT_EQ(HasVarExternalLoad(), 1);
    EXPECT_EQ(HasConstExternalLoad(), 0);
    EXPECT_EQ(HasConstThermalLoad(), 1);
    EXPECT_EQ(HasVarThermalLoad(), 0);
    EXPECT_EQ(HasVarMoistureLoad(), 1);
    EXPECT_EQ(HasConstMoistureLoad(), 0);
    EXPECT_EQ(HasThermalGradientLoad(), 1) << "20 against an undefined bottom";
    EXPECT_EQ(HasTransverseShearLoad(), 0);

    // Top and bottom are compared within one part: 20/20 in the constant part and 80/80 in the
    // variable part give no gradient, although the two parts differ from each other.
    SetItemDoubleVar(20.0, VRD_tb, constant);
    SetItemDoubleVar(80.0, VRD_tt, variable);
    SetItemDoubleVar(80.0, VRD_tb, variable);
    EXPECT_EQ(HasThermalGradientLoad(), 0);
    SetItemDoubleVar(60.0, VRD_tb, constant);
    EXPECT_EQ(HasThermalGradientLoad(), 1) << "from the constant part";
    SetItemDoubleVar(-5.0, VRD_q2, constant);
    EXPECT_EQ(HasTransverseShearLoad(), 1);
}

TEST_F(LoadPredicatesTest, OnlyTheFirstPartOfEachKindCounts)
{
    AddPart(LOAD_PART_VARIABLE);
    Handle second = AddPart(LOAD_PART_VARIABLE);
    // The force and the distribution are on the second variable part. The first one has neither
    // and decides the answers, so both are 0.
    SetItemDoubleVar(10.0, VRD_f1, second);
    SetItemIntVar(VRD_Distribution, 1, second);
    AddPart(LOAD_PART_CONSTANT);
    EXPECT_EQ(HasVarExternalLoad(), 0);
    EXPECT_EQ(HasLoadDistribution(), 0);
}

TEST_F(LoadPredicatesTest, LoadingLevelAnswers)
{
    // Without parts each function must answer 0 instead of failing on a part it cannot find.
    for (int (*test)() : {HasConstExternalLoad, HasVarExternalLoad, HasConstThermalLoad, HasVarThermalLoad,
                          HasConstMoistureLoad, HasVarMoistureLoad, HasThermalGradientLoad, HasTransverseShearLoad,
                          IsCurrentLoadingStressType, HasLoadDistribution})
        EXPECT_EQ(test(), 0) << "a loading without parts";

    AddPart(LOAD_PART_CONSTANT);
    Handle variable = AddPart(LOAD_PART_VARIABLE);
    EXPECT_EQ(HasLoadDistribution(), 0);
    SetItemIntVar(VRD_Distribution, 2, variable);
    // The answer is 1, not the stored 2: the function tells whether there is a distribution, not
    // which one.
    EXPECT_EQ(HasLoadDistribution(), 1);

    SetItemIntVar(VRD_Type, LOAD_NORMALIZED, loading);
    EXPECT_EQ(IsCurrentLoadingStressType(), 1);
    SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
    EXPECT_EQ(IsCurrentLoadingStressType(), 0);

    // This force would make HasVarExternalLoad answer 1, so the 0 after the clearing can come only
    // from the missing current loading.
    SetItemDoubleVar(1.0, VRD_f2, variable);
    ClearCurrentItemTree(IT_LOADING);
    EXPECT_EQ(HasVarExternalLoad(), 0) << "no current loading";
    EXPECT_EQ(HasLoadDistribution(), 0);
}

TEST_F(LoadPredicatesTest, ZeroingComponents)
{
    Handle part = AddPart(LOAD_PART_VARIABLE);
    SetItemDoubleVar(3.0, VRD_dz, part);
    SetItemDoubleVar(4.0, VRD_h, part);
    SetItemDoubleVar(25.0, VRD_tt, part);
    ZeroLoadPartComponents();
    for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3})
        EXPECT_EQ(GetItemDoubleVar(var, part), 0.0) << GetVarName(var);
    // The reset is not the same for all components: forces and moments become 0, while VRD_dz and
    // VRD_h become undefined. With both, PartHasExternalLoad finds nothing left.
    EXPECT_EQ(GetItemDoubleVar(VRD_dz, part), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRD_h, part), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRD_tt, part), 25.0) << "temperatures are not components";
    EXPECT_EQ(PartHasExternalLoad(part), 0);

    SetItemDoubleVar(7.0, VRD_m2, part);
    // ZeroLoadPartComponents works on the current load part and does nothing without one.
    // ResetLoadPartComponents takes the part as an argument, so it still reaches it, and it must
    // accept null.
    ClearCurrentItem(IT_LOADPART);
    ZeroLoadPartComponents();
    EXPECT_EQ(GetItemDoubleVar(VRD_m2, part), 7.0) << "no current load part";
    ResetLoadPartComponents(part);
    EXPECT_EQ(GetItemDoubleVar(VRD_m2, part), 0.0);
    ResetLoadPartComponents(nullptr);
}

} // namespace
