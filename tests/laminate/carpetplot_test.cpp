// Tests of the carpet plot: the layout of the curves in the macro double
// store, their labels, and values of grid laminates against classical
// lamination theory and the maximum stress criterion worked by hand (Jones,
// Mechanics of Composite Materials, 4.2 and 2.9).
#include "laminate_fixture.h"

#include "analysis/analysis.h"
#include "failure/failure.h"
#include "gui/gui.h"
#include "macro/macro.h"
#include "support/failuresetup.h"
#include "support/messages.h"

#include <utility>

namespace {

constexpr double Xt = 1500e6, Yt = 40e6;

class CarpetPlotTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        options = GetCurrentItem(IT_GENERAL);
        if (options == nullptr)
            options = CreateStoreItem(IT_GENERAL);
        ResetAnalysisOptions();
        ply = MakePly("CE");
        SetItemStringVar(VRG_crp_PlyName, options, "CE");
        SetItemDoubleVar(10.0, VRG_crp_deltath, options);
        SetItemDoubleVar(25.0, VRG_crp_delta0, options);
        SetItemDoubleVar(25.0, VRG_crp_delta90, options);
        AnalysisSelection.values = Doubles({45.0});
        FreeDoubleStore();
    }
    void TearDown() override
    {
        DeleteArray(&AnalysisSelection.values);
        FreeDoubleStore();
        MacroSelectionList().clear();
        LaminateTest::TearDown();
    }

    // The number of columns a store row holds after column 0.
    static int RowLength(int row)
    {
        int columns = 0;
        while (MacroRecallDouble(row, columns + 1) != DBL_MAX)
            ++columns;
        return columns;
    }

    static bool HasItemNamed(int type, int nameVar, const char* name)
    {
        for (int n = 0; n < GetItemCount(type); ++n)
            if (std::string(GetItemStringVar(nameVar, GetNthItem(n, type))) == name)
                return true;
        return false;
    }

    static double Shown(int var, double value) { return ConvertToUnit(GetVarQuantity(var), value); }

    Handle options = nullptr;
    Handle ply = nullptr;
};

// E_x of a symmetric cross-ply with the share of 0-degree plies:
// (A11 - A12^2 / A22) / h with A = h * sum(share * Q).
double CrossPlyEx(double share0)
{
    ReducedQ q = ReducedStiffness(CarbonEpoxy);
    double a11 = share0 * q.Q11 + (1 - share0) * q.Q22;
    double a22 = share0 * q.Q22 + (1 - share0) * q.Q11;
    return a11 - q.Q12 * q.Q12 / a22;
}

TEST_F(CarpetPlotTest, StiffnessCurvesFillTheStoreFamilyByFamily)
{
    SetItemIntVar(VRG_crp_resitem, VRL_E_k_0_x, options);
    CarpetPlotCalcResult();
    int rows = 0, columns = 0;
    MacroStoreSize(&rows, &columns);
    ASSERT_EQ(rows, 9);
    EXPECT_EQ(RowLength(0), 11);
    for (int column = 1; column <= 11; ++column)
        EXPECT_DOUBLE_EQ(MacroRecallDouble(0, column), 10.0 * (column - 1));
    const int lengths[] = {11, 8, 6, 3, 11, 8, 6, 3};
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(RowLength(row), lengths[row - 1]) << row;
    for (int row = 0; row <= 8; ++row)
        EXPECT_EQ(MacroRecallDouble(row, 0), VRL_E_k_0_x);
    EXPECT_EQ(MacroSelectionList(), (std::vector<std::string>{"   0%  0\xC2\xB0", "  25%  0\xC2\xB0", "  50%  0\xC2\xB0",
                                                              "  75%  0\xC2\xB0", "   0% 90\xC2\xB0", "  25% 90\xC2\xB0",
                                                              "  50% 90\xC2\xB0", "  75% 90\xC2\xB0"}));
    // At no +-45 share the curves are cross-plies: 75 % 0 degrees on row 4,
    // 75 % 90 degrees on row 8.
    ExpectRelative(MacroRecallDouble(4, 1), Shown(VRL_E_k_0_x, CrossPlyEx(0.75)), 1e-6, 0.0, "75 % 0");
    ExpectRelative(MacroRecallDouble(8, 1), Shown(VRL_E_k_0_x, CrossPlyEx(0.25)), 1e-6, 0.0, "75 % 90");
    // The pure laminates: 0 degrees gives E1, 90 degrees E2.
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_0100, options), Shown(VRL_E_k_0_x, CarbonEpoxy.E1), 1e-9, 0.0, "0");
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_90100, options), Shown(VRL_E_k_0_x, CarbonEpoxy.E2), 1e-9, 0.0, "90");
    EXPECT_FALSE(HasItemNamed(IT_LAMINATE, VRL_Name, "VirtCplLam"));
}

TEST_F(CarpetPlotTest, TheMacroWordComputesThePlotOfTheOptions)
{
    SetItemIntVar(VRG_crp_resitem, VRL_E_k_0_x, options);
    const int row = LookupMacroKeyword(MacroStatementTable, "carpetplot");
    ASSERT_GE(row, 0);
    ASSERT_NE(MacroStatementTable[row].run, nullptr);
    EXPECT_EQ(MacroStatementTable[row].run(nullptr), 0);
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_0100, options), Shown(VRL_E_k_0_x, CarbonEpoxy.E1), 1e-9, 0.0, "0");
}

TEST_F(CarpetPlotTest, StrengthIsTheLaminateStressAtFirstPlyFailure)
{
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    MakeUnidirectionalPly(ply);
    AddStrengthSets(ply, {{VRS_s1t, Xt}, {VRS_s1c, Xt}, {VRS_s2t, Yt}, {VRS_s2c, 4 * Yt}, {VRS_s6, 2 * Yt}});
    SetItemIntVar(VRG_crp_resitem, VRG_crp_sigxt, options);
    SetItemDoubleVar(50.0, VRG_crp_delta0, options);
    SetItemDoubleVar(50.0, VRG_crp_delta90, options);
    SetItemDoubleVar(50.0, VRG_crp_deltath, options);
    SetItemIntVar(VRG_ResType, 2, options);
    SetItemIntVar(VRG_DLF, 1, options);
    CarpetPlotCalcResult();
    // A unidirectional laminate under x tension fails when sigma_x reaches
    // the ply's tensile strength along its axis.
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_0100, options), Shown(VRG_crp_sigxt, Xt), 1e-9, 0.0, "0");
    ExpectRelative(GetItemDoubleVar(VRG_crp_RF_90100, options), Shown(VRG_crp_sigxt, Yt), 1e-9, 0.0, "90");
    EXPECT_EQ(MacroSelectionList().size(), 4u); // the curves at 0 and 50 % of each family
    // The user's result type and degraded-laminate flag are given back.
    EXPECT_EQ(GetItemIntVar(options, VRG_ResType), 2);
    EXPECT_EQ(GetItemIntVar(options, VRG_DLF), 1);
    EXPECT_FALSE(HasItemNamed(IT_LAMINATE, VRL_Name, "VirtCplLam"));
    EXPECT_FALSE(HasItemNamed(IT_LOADING, VRD_Name, "VirtCplLoading"));
}

// A step not above 0 (or past 100 %), as a case file or a rule may set it,
// computes nothing and says so instead of never ending.
TEST_F(CarpetPlotTest, AStepThatDoesNotAdvanceGivesAMessage)
{
    SetItemIntVar(VRG_crp_resitem, VRL_E_k_0_x, options);
    for (const auto& [var, step] : {std::pair{VRG_crp_delta0, 0.0}, std::pair{VRG_crp_delta90, -5.0},
                                    std::pair{VRG_crp_deltath, 0.0}, std::pair{VRG_crp_delta0, 150.0}}) {
        SetItemDoubleVar(step, var, options);
        MessageRecorder recorder;
        CarpetPlotCalcResult();
        EXPECT_EQ(MessageRecorder::Lines().size(), 1u) << step;
        EXPECT_EQ(MacroRecallDouble(0, 1), DBL_MAX) << step;
        EXPECT_EQ(MacroSelectionList().size(), 0u);
        SetItemDoubleVar(25.0, var, options);
    }
}

} // namespace
