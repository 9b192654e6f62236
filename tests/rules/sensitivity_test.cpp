// The shipped rules of the laminate sensitivity to a ply property: every
// toleranced ply's property is set to its corner values, the extremes of the
// laminate's engineering constants equal laminate theory at those property
// values, and the plies get their values back.
#include "laminate/laminate_fixture.h"
#include "rules/script_support.h"

#include "analysis/analysis.h"
#include "rules/rules.h"

#include <cfloat>

namespace {

class PlyPropertySensitivityTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ASSERT_EQ(CreateClipsEnvironment(), 0);
        // Other tests load rule files of these names from their own folders.
        ClearClipsEnvironment();
        TestFolders() = {KORVAN_TEST_DATA_DIR "/../../data/rules"};
    }
    void TearDown() override
    {
        TestFolders().clear();
        DeleteArray(&AnalysisSelection.laminates);
        LaminateTest::TearDown();
    }
};

// E_x of the symmetric laminate [plies at angles]s: A = sum 2 Qbar t,
// E_x = 1 / (h a11) with a = A^-1.
double SymmetricEx(const std::vector<std::pair<PlyConstants, double>>& half)
{
    std::array<double, 9> A{};
    double h = 0.0;
    for (const auto& [k, angle] : half) {
        const std::array<double, 9> q = QbarAt(k, angle);
        for (int i = 0; i < 9; ++i)
            A[i] += 2.0 * q[i] * k.t;
        h += 2.0 * k.t;
    }
    const double det = A[0] * (A[4] * A[8] - A[5] * A[7]) - A[1] * (A[3] * A[8] - A[5] * A[6]) +
                       A[2] * (A[3] * A[7] - A[4] * A[6]);
    return det / (h * (A[4] * A[8] - A[5] * A[7]));
}

TEST_F(PlyPropertySensitivityTest, TheExtremesOfE1TolerancesGiveTheExtremesOfEx)
{
    const PlyConstants glass = {40e9, 8e9, 4e9, 0.25, 0.25e-3};
    Handle carbon = MakePly("C");
    Handle fibreGlass = MakePly("G", glass);
    Handle laminate = MakeLaminate("L");
    Layer("C", 0.0);
    Layer("G", 90.0);
    Layer("G", 90.0);
    Layer("C", 0.0);
    Mark(MOD_STOP);
    SetItemIntVar(VRL_Variable, VRP_E_1, laminate);
    // The ply list shows a code before the name of the second ply.
    SetItemStrTblVar(VRL_PlyName, laminate, 0, "C");
    SetItemStrTblVar(VRL_PlyName, laminate, 1, "b G");
    const double minusC = 10e9, plusC = 20e9, tolG = 5e9;
    SetItemDoubleTblVar(0, minusC, VRL_TolMin, laminate);
    SetItemDoubleTblVar(0, plusC, VRL_TolMax, laminate);
    SetItemDoubleTblVar(1, tolG, VRL_TolMin, laminate);
    SetItemDoubleTblVar(1, tolG, VRL_TolMax, laminate);
    Array* selection = CreateArray(1, SK_HND_TBL);
    SetHandleArrayElem(0, selection, laminate);
    AnalysisSelection.laminates = selection;

    EXPECT_GT(RunSensitivity25dPlyPropertyTool(), 0);

    auto withE1 = [](PlyConstants k, double e1) {
        k.E1 = e1;
        return k;
    };
    const double low = SymmetricEx({{withE1(CarbonEpoxy, CarbonEpoxy.E1 - minusC), 0.0},
                                    {withE1(glass, glass.E1 - tolG), 90.0}});
    const double high = SymmetricEx({{withE1(CarbonEpoxy, CarbonEpoxy.E1 + plusC), 0.0},
                                     {withE1(glass, glass.E1 + tolG), 90.0}});
    const double nominal = SymmetricEx({{CarbonEpoxy, 0.0}, {glass, 90.0}});
    const std::vector<Handle> results = ChildrenOf(laminate, IT_LAMSEN);
    ASSERT_EQ(results.size(), 1u);
    Handle result = results[0];
    EXPECT_EQ(GetItemIntVar(result, VRLS_Owner), 2);
    EXPECT_EQ(GetItemTblCount(VRLS_LaminateCodes, result), 5);
    ExpectRelative(GetItemDoubleTblVar(VRLS_Values, result, 0), nominal, 1e-9, 0.0, "nominal E_x");
    ExpectRelative(GetItemDoubleTblVar(VRLS_Min_Eng, result, 0), low, 1e-9, 0.0, "smallest E_x");
    ExpectRelative(GetItemDoubleTblVar(VRLS_Max_Eng, result, 0), high, 1e-9, 0.0, "largest E_x");
    EXPECT_EQ(GetItemDoubleTblVar(VRLS_Min_PlyProperties, result, 0), CarbonEpoxy.E1 - minusC);
    EXPECT_EQ(GetItemDoubleTblVar(VRLS_Min_PlyProperties, result, 1), glass.E1 - tolG);
    EXPECT_EQ(GetItemDoubleTblVar(VRLS_Max_PlyProperties, result, 0), CarbonEpoxy.E1 + plusC);
    EXPECT_EQ(GetItemStrTblVar(VRLS_Max_LaminateCode, result, 0), std::string("++"));
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, carbon), CarbonEpoxy.E1);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, fibreGlass), glass.E1);
}

} // namespace
