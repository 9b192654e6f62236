// Tests of the laminate computations called from rules: on the cross-ply of
// the failure tests they give what the same C++ calls give, and leave the
// store as the rule functions promise.
#include "failure/crossply_fixture.h"
#include "rules/script_support.h"

#include "rules/rules.h"

#include <array>
#include <cmath>
#include <sstream>

namespace {

class RuleLaminateCalcTest : public CrossPlyFailureTest {
protected:
    void SetUp() override
    {
        CrossPlyFailureTest::SetUp();
        ClearClipsEnvironment();
        SetItemDoubleVar(150e3, VRD_f1, variablePart);
        SetItemDoubleVar(20e3, VRD_f3, variablePart);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
    }

    void TearDown() override
    {
        ClearClipsEnvironment();
        CrossPlyFailureTest::TearDown();
    }

    // The values a rule expression prints.
    std::string Print(const std::string& expression)
    {
        CapturedLines().clear();
        std::string reason;
        EXPECT_EQ(RunClipsBatchFile(scratch_.Write("calc.kvb", "(printout t " + expression + " crlf)\n").c_str(), reason),
                  1)
            << reason;
        return CapturedLines().empty() ? std::string("<none>") : CapturedLines().back();
    }

    ScratchFolder scratch_;
};

TEST_F(RuleLaminateCalcTest, FirstPlyFailureAndLoadResponseEqualTheCppCalls)
{
    RunFirstPlyFailure();
    std::vector<Handle> results = LamResults(FR_FPF_ONLY);
    ASSERT_EQ(results.size(), 1u);
    const double cppRF = GetItemDoubleVar(VRL_RF, results[0]);
    LamDeleteResults();

    EXPECT_EQ(Print("(calc-lam-fpf 0.0)"), "1");
    results = LamResults(FR_FPF_ONLY);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_RF, results[0]), cppRF);

    EXPECT_EQ(Print("(calc-lam-lr 30.0)"), std::to_string(LamLoadCalc(30.0)));
}

// The allowables come back as six floats; the degraded flag stays set and no
// strength item is left under the laminate.
TEST_F(RuleLaminateCalcTest, StrengthAllowablesEqualTheCppCallAndLeaveNoItem)
{
    SetItemIntVar(VRG_DLF, 1, options);
    LamCalcStrengthAllowables();
    Handle strength = GetCurrentItem(IT_STRENGTH);
    ASSERT_NE(strength, nullptr);
    const int vars[] = {VRSA_sig_xt_FPF, VRSA_sig_xc_FPF, VRSA_sig_yt_FPF,
                        VRSA_sig_yc_FPF, VRSA_sig_sp_FPF, VRSA_sig_sn_FPF};
    std::array<double, 6> expected{};
    for (int i = 0; i < 6; ++i)
        expected[static_cast<size_t>(i)] = GetItemDoubleVar(vars[i], strength);
    DeleteStoreItem(strength);
    SetItemIntVar(VRG_DLF, 0, options);

    const std::string printed = Print("(implode$ (calc-lam-strength \"" +
                                      std::string(GetItemStringVar(VRL_Name, laminate)) + "\" 1))");
    std::istringstream values(printed);
    for (double value : expected) {
        double read = 0.0;
        ASSERT_TRUE(values >> read) << printed;
        EXPECT_NEAR(read, value, 1e-9 * std::fabs(value)) << printed;
    }
    EXPECT_EQ(GetItemIntVar(options, VRG_DLF), 1);
    EXPECT_TRUE(ChildrenOf(laminate, IT_STRENGTH).empty());
}

} // namespace
