// Tests of the failure-criterion description texts of the options item.
#include "store/store_fixture.h"

#include "analysis/analysis.h"
#include "failure/failure.h"

namespace {

class FailureParamsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        ASSERT_EQ(ResetFailureCriterionSelection(), 1);
        const std::pair<int, double> parameters[] = {
            {VRG_pTIIt_c, 0.35}, {VRG_pTIIc_c, 0.3}, {VRG_pTTc_c, 0.275}, {VRG_p_s_c, 0.5}, {VRG_p_M_c, 0.5},
            {VRG_pTIIt_g, 0.3},  {VRG_pTIIc_g, 0.25}, {VRG_pTTc_g, 0.225}, {VRG_p_s_g, 0.4}, {VRG_p_M_g, 0.6},
            {VRG_Tsai_Wu_F_12, -0.5},
        };
        for (const auto& [var, value] : parameters)
            SetItemDoubleVar(value, var, options);
    }

    const char* Text(int var) const { return GetItemStringVar(var, options); }

    Handle options = nullptr;
};

TEST_F(FailureParamsTest, CriteriaTextNamesEveryClassAndParametersFollowTheCriteriaInUse)
{
    SetItemIntVar(VRG_FFuncN, CRIT_TSAI_WU, options);
    FormatFailureParamsText();
    EXPECT_STREQ(Text(VRG_FailureFuncDesc), "Puck 2D; Tsai-Wu; Von Mises; None; None; None");
    EXPECT_STREQ(Text(VRG_FailureFuncCritDesc), "p_TII+/TII-/TT-/s/M(carbon)=0.35/0.3/0.275/0.5/0.5;"
                                                "(other)=0.3/0.25/0.225/0.4/0.6;Tsai-Wu F_12*=-0.5");

    SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRESS, options);
    SetItemIntVar(VRG_FFuncN, CRIT_TSAI_HILL, options);
    FormatFailureParamsText();
    EXPECT_STREQ(Text(VRG_FailureFuncCritDesc), "") << "neither Puck nor Tsai-Wu in use";
}

TEST_F(FailureParamsTest, AMultipleRunCountsTheListedCriteriaAsInUse)
{
    SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRESS, options);
    SetItemIntVar(VRG_MultipleCrit, 1, options);
    SetItemIntVar(VRG_MultiFFPlyType, 12, options);
    SetItemIntTblVar(VRG_FailureFunctionsI, 0, options, CRIT_HOFFMAN);
    SetItemIntTblVar(VRG_FailureFunctionsI, 1, options, CRIT_PUCK_3D);
    EXPECT_EQ(IsFailureCriterionInUse(CRIT_PUCK_3D), 1);
    EXPECT_EQ(IsFailureCriterionInUse(CRIT_TSAI_HILL), 0) << "the listed criteria replace VRG_FFuncN";
    EXPECT_EQ(IsFailureCriterionInUse(CRIT_VON_MISES), 1);
    FormatFailureParamsText();
    EXPECT_STREQ(Text(VRG_FailureFuncDesc), "Puck 2D; Multiple; Von Mises; None; None; None");
    EXPECT_EQ(std::string(Text(VRG_FailureFuncCritDesc)).rfind("p_TII+/TII-/TT-/s/M(carbon)=", 0), 0u);

    SetItemIntVar(VRG_MultiFFPlyType, 1, options);
    FormatFailureParamsText();
    EXPECT_EQ(std::string(Text(VRG_FailureFuncDesc)).rfind("Multiple; Tsai-Hill;", 0), 0u);
}

} // namespace
