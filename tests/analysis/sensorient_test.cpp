// The laminate sensitivity to layer orientations driven headless: the
// orientation list, the tolerances and their checks, the analysis-type
// switch without loads, and the change check between runs.
#include "report_lines.h"
#include "spec_fixture.h"

#include "rules/rules.h"
#include "support/failuresetup.h"
#include "support/scratch.h"

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

const std::string ShippedRuleFolder = KORVAN_TEST_DATA_DIR "/../../data/rules";
const std::string ShippedMacroFolder = KORVAN_TEST_DATA_DIR "/../../data/macros";

std::optional<std::string> ShippedRules(int index)
{
    return index == 0 ? std::optional<std::string>(ShippedRuleFolder) : std::nullopt;
}

// The in-plane engineering constants {E_x, E_y, G_xy} of a symmetric
// laminate of equal plies at the angles (one half listed), by laminate
// theory: A = sum Qbar t, a = A^-1, E_x = 1 / (h a11), E_y = 1 / (h a22),
// G_xy = 1 / (h a66).
std::array<double, 3> SymmetricConstants(const PlyConstants& k, const std::vector<double>& half)
{
    std::array<double, 9> A{};
    for (double angle : half) {
        const std::array<double, 9> q = QbarAt(k, angle);
        for (int i = 0; i < 9; ++i)
            A[i] += 2.0 * q[i] * k.t;
    }
    const double h = 2.0 * k.t * static_cast<double>(half.size());
    const double det = A[0] * (A[4] * A[8] - A[5] * A[7]) - A[1] * (A[3] * A[8] - A[5] * A[6]) +
                       A[2] * (A[3] * A[7] - A[4] * A[6]);
    const double a11 = (A[4] * A[8] - A[5] * A[7]) / det;
    const double a22 = (A[0] * A[8] - A[2] * A[6]) / det;
    const double a66 = (A[0] * A[4] - A[1] * A[3]) / det;
    return {1.0 / (h * a11), 1.0 / (h * a22), 1.0 / (h * a66)};
}

class SensOrientTest : public SpecDialogTest {
protected:
    void TearDown() override
    {
        for (int kind : {32, 33})
            RegisterAnalysisSpecOpener(kind, nullptr);
        SpecDialogTest::TearDown();
    }
    // A laminate of ply A at the angles.
    static Handle Angles(const char* name, std::initializer_list<double> angles)
    {
        Handle item = MakeLaminate(name);
        for (double angle : angles)
            Layer("A", angle);
        Mark(MOD_STOP);
        return item;
    }
    static void PickRow(int row)
    {
        AppListBox_Select(row, AppGetControl(Opened(), 135));
        AppDispatchMessage(AnyWidget(Opened()), 135, EV_SELECTION);
    }
    static std::vector<double> Table(Handle item, int var)
    {
        std::vector<double> values;
        for (int i = 0; i < GetItemTblCount(var, item); ++i)
            values.push_back(GetItemDoubleTblVar(var, item, i));
        return values;
    }
    // Runs OK with the shipped rules and the report written to the file;
    // returns the page, with no message shown on the way.
    std::string RunShippedStudy(const char* file)
    {
        ForcedMacroOutputFile = folder.path() + "/" + file;
        RecordedMessages().clear();
        Click(DLG_OK);
        ForcedMacroOutputFile.clear();
        SetClipsPathSource(nullptr);
        EXPECT_TRUE(MessageRecorder::Lines().empty()) << ::testing::PrintToString(MessageRecorder::Lines());
        std::ifstream report(folder.path() + "/" + file);
        std::stringstream text;
        text << report.rdbuf();
        return text.str();
    }
    // The laminate's one sensitivity result.
    static Handle SensitivityResult(Handle laminate)
    {
        const std::vector<Handle> results = ChildrenOf(laminate, IT_LAMSEN);
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? nullptr : results[0];
    }
    ScratchFolder folder;
};

// The list shows the laminate's own orientations, by absolute value with
// each positive before its negative.
TEST_F(SensOrientTest, TheListShowsTheLaminatesOwnOrientations)
{
    const struct {
        std::initializer_list<double> angles;
        std::vector<std::string> rows;
    } cases[] = {
        {{0, 45, -45, 90, 90, -45, 45, 0}, {"0", "45", "-45", "90"}},
        {{30, -30, -30, 30}, {"30", "-30"}},
        {{-60, 0, 15}, {"0", "15", "-60"}},
    };
    for (const auto& c : cases) {
        Handle item = Angles("S", c.angles);
        Select(&AnalysisSelection.laminates, {item});
        Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
        EXPECT_EQ(ListRows(135), c.rows);
        EXPECT_EQ(DlgGetListSelectionText(Opened(), 135).value_or(""), c.rows.front());
        Click(DLG_CANCEL);
        Opened() = nullptr;
        DeleteStoreItem(item);
    }
}

// Tolerances follow the selected entry, are written into the laminate at
// every apply, and OK refuses none given and one outside 0 to 90.
TEST_F(SensOrientTest, TolerancesAreWrittenAndChecked)
{
    Handle quasi = Angles("Q", {0, 45, -45, 90, 90, -45, 45, 0});
    Select(&AnalysisSelection.laminates, {quasi});
    AddMacro(32, 1, "orientation study", folder.Write("m.kmf", "\"study\"\n"));
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    EXPECT_EQ(Text(569), "0");
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{"No tolerances given"});

    Type(569, "2");
    PickRow(2);
    Type(569, "95");
    PickRow(3);
    Type(569, "1.5");
    EXPECT_EQ(Table(quasi, VRL_ThetaSen), (std::vector<double>{0, 45, -45, 90}));
    EXPECT_EQ(Table(quasi, VRL_Tolerance), (std::vector<double>{2, 0, 95, 1.5}));
    RecordedMessages().clear();
    Click(DLG_OK);
    EXPECT_EQ(MessageRecorder::Lines(), std::vector<std::string>{Txi(TXI_GEN_INVALID_PLYANGLE1)});
    EXPECT_EQ(DlgGetListSelectionText(Opened(), 135).value_or(""), "-45");
    EXPECT_EQ(Text(569), "95");

    // Back to the first entry: its tolerance shows again.
    Type(569, "3");
    PickRow(0);
    EXPECT_EQ(Text(569), "2");
    EXPECT_EQ(Table(quasi, VRL_Tolerance), (std::vector<double>{2, 0, 3, 1.5}));
}

// In a case without loads OK follows the analysis type: enabled for the
// 2.5D behaviour, disabled for failure.
TEST_F(SensOrientTest, WithoutLoadsOkFollowsTheAnalysisType)
{
    DeleteStoreItem(loading);
    DeleteArray(&AnalysisSelection.loadings);
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    EXPECT_EQ(MacroTitles().size(), 0u);
    kvWidget* loads = AppGetControl(Opened(), 214);
    EXPECT_EQ(AppCombo_GetText(loads).value_or(""), "No loads in the active case");
    EXPECT_FALSE(Enabled(DLG_OK));
    EXPECT_FALSE(Enabled(214));
    Press(347);
    EXPECT_FALSE(Enabled(DLG_OK));
    EXPECT_TRUE(Enabled(357));
    Press(571);
    EXPECT_TRUE(Enabled(DLG_OK));
    EXPECT_FALSE(Enabled(357));
}

// A second run without change keeps the computed flag; a changed tolerance
// or analysis type clears it.
TEST_F(SensOrientTest, AChangeSinceTheLastRunClearsTheComputedFlag)
{
    Handle cross = Angles("X", {0, 90, 90, 0});
    Select(&AnalysisSelection.laminates, {cross});
    AddMacro(32, 1, "behaviour", folder.Write("b.kmf", "\"b\"\n"));
    AddMacro(33, 1, "failure", folder.Write("f.kmf", "\"f\"\n"));
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    Type(569, "5");
    Click(DLG_OK);
    SetItemIntVar(VRG_IsComputed, 1, options);
    Click(DLG_OK);
    EXPECT_EQ(OptionInt(VRG_IsComputed), 1);
    Type(569, "4");
    EXPECT_EQ(OptionInt(VRG_IsComputed), 0);
    Click(DLG_OK);
    SetItemIntVar(VRG_IsComputed, 1, options);
    Press(347);
    EXPECT_EQ(OptionInt(VRG_IsComputed), 0);
    EXPECT_EQ(MacroTitles(), std::vector<std::string>{"failure"});
}

// OK runs the shipped orientation rules and report: the extremes of the
// engineering constants over the nominal laminate and every tolerance corner
// equal those of the laminates at those angles by laminate theory, the
// stack gets its angles back and the page shows the study.
TEST_F(SensOrientTest, TheShippedRulesReportTheExtremesOverTheToleranceCorners)
{
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    ClearClipsEnvironment();
    SetClipsPathSource(ShippedRules);
    const std::vector<double> nominal = {0, 45, -45, 90, 90, -45, 45, 0};
    Handle quasi = Angles("Q", {0, 45, -45, 90, 90, -45, 45, 0});
    Select(&AnalysisSelection.laminates, {quasi});
    AddMacro(32, 1, "Sensitivity to layer orientations", ShippedMacroFolder + "/lamsen_orient25d.kmf");
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    const double tolerance0 = 3.0, tolerance45 = 5.0, tolerance90 = 2.0;
    Type(569, "3");
    PickRow(1);
    Type(569, "5");
    PickRow(3);
    Type(569, "2");

    const std::string page = RunShippedStudy("study.txt");

    std::vector<std::array<double, 3>> laminates = {SymmetricConstants(CarbonEpoxy, {0, 45, -45, 90})};
    for (double d0 : {-tolerance0, tolerance0})
        for (double d45 : {-tolerance45, tolerance45})
            for (double d90 : {-tolerance90, tolerance90})
                laminates.push_back(SymmetricConstants(CarbonEpoxy, {d0, 45 + d45, -45, 90 + d90}));
    Handle result = SensitivityResult(quasi);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemIntVar(result, VRLS_Owner), 1);
    EXPECT_EQ(GetItemTblCount(VRLS_LaminateCodes, result), 9);
    for (int q = 0; q < 3; ++q) {
        double low = DBL_MAX, high = -DBL_MAX;
        for (const auto& values : laminates) {
            low = std::min(low, values[q]);
            high = std::max(high, values[q]);
        }
        EXPECT_NEAR(GetItemDoubleTblVar(VRLS_Values, result, q), laminates[0][q], 1e-9 * laminates[0][q]) << q;
        EXPECT_NEAR(GetItemDoubleTblVar(VRLS_Min_Eng, result, q), low, 1e-9 * low) << q;
        EXPECT_NEAR(GetItemDoubleTblVar(VRLS_Max_Eng, result, q), high, 1e-9 * high) << q;
        EXPECT_LT(low, high) << q;
    }
    // The orientations of the laminate of smallest E_x, one per varied
    // orientation in list order: 0 turned either way, 45 and 90 each to the
    // side that gives the smaller E_x among the corners.
    std::vector<double> turned = Table(result, VRLS_Min_LayerOrientations);
    ASSERT_EQ(turned.size(), 3u);
    const double lowest = GetItemDoubleTblVar(VRLS_Min_Eng, result, 0);
    EXPECT_NEAR(SymmetricConstants(CarbonEpoxy, {turned[0], turned[1], -45, turned[2]})[0], lowest, 1e-9 * lowest);

    std::vector<double> angles;
    for (Handle layer : Stack(quasi))
        angles.push_back(GetItemDoubleVar(VRY_Ltheta, layer));
    EXPECT_EQ(angles, nominal);

    EXPECT_NE(page.find("Sensitivity to layer orientations, 2.5D behavior Q"), std::string::npos) << page;
    // The page prints the extremes of E_x in the display unit and the
    // orientations of the laminate of smallest E_x.
    const std::vector<std::string> ex = RowWords(page, "E_x");
    ASSERT_EQ(ex.size(), 7u) << page;
    EXPECT_EQ(ex[1], GetUnitLabel(QC_MODULUS));
    ExpectRelative(RowNumber(ex, 3), ConvertToUnit(QC_MODULUS, lowest), 1e-5, 0.0, "printed smallest E_x");
    ExpectRelative(RowNumber(ex, 4), ConvertToUnit(QC_MODULUS, GetItemDoubleTblVar(VRLS_Max_Eng, result, 0)), 1e-5,
                   0.0, "printed largest E_x");
    const std::vector<std::string> first = RowWords(page, "1");
    ASSERT_EQ(first.size(), 3u) << page;
    EXPECT_EQ(RowNumber(first, 1), turned[0]) << page;
}

// For failure the shipped rules give the smallest and largest first-ply
// failure reserve factor of the cross-ply [0/90]s under the load over its
// tolerance corners: those of the laminates built at those angles.
TEST_F(SensOrientTest, TheShippedFailureRulesGiveTheReserveFactorsOfTheCornerLaminates)
{
    ASSERT_EQ(CreateClipsEnvironment(), 0);
    ClearClipsEnvironment();
    SetClipsPathSource(ShippedRules);
    AddCarbonStrengthSets(plyA);
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    AddVariableForces(loading, 100e3, 50e3);
    Handle cross = Angles("X", {0, 90, 90, 0});
    Select(&AnalysisSelection.laminates, {cross});
    AddMacro(33, 1, "Failure sensitivity to layer orientations", ShippedMacroFolder + "/lamsen_orientfpf.kmf");
    Open<LamSensOrientDlgProc>("DEFLAMSENLOR", 0);
    Press(347);
    Type(569, "4");
    PickRow(1);
    Type(569, "6");

    const std::string page = RunShippedStudy("failure.txt");

    Handle result = SensitivityResult(cross);
    ASSERT_NE(result, nullptr);
    auto directRF = [&](double d0, double d90) { return DirectRF(Angles("Direct", {d0, 90 + d90, 90 + d90, d0})); };
    double low = directRF(0, 0), high = low;
    ExpectRelative(GetItemDoubleTblVar(VRLS_Values, result, 0), low, 1e-9, 0.0, "nominal RF");
    for (double d0 : {-4.0, 4.0})
        for (double d90 : {-6.0, 6.0}) {
            const double rf = directRF(d0, d90);
            low = std::min(low, rf);
            high = std::max(high, rf);
        }
    EXPECT_LT(low, high);
    EXPECT_LT(high, 1e6);
    ExpectRelative(GetItemDoubleTblVar(VRLS_Min_RF, result, 0), low, 1e-9, 0.0, "smallest RF");
    ExpectRelative(GetItemDoubleTblVar(VRLS_Max_RF, result, 0), high, 1e-9, 0.0, "largest RF");
    ExpectRelative(GetItemDoubleTblVar(VRLS_Max_invRF, result, 0), 1.0 / low, 1e-9, 0.0, "largest 1/RF");
    ExpectRelative(GetItemDoubleTblVar(VRLS_Min_MS, result, 0), low - 1.0, 1e-9, 0.0, "smallest MS");

    EXPECT_NE(page.find("Load P1"), std::string::npos) << page;
    const std::vector<std::string> rf = RowWords(page, "Reserve");
    ASSERT_EQ(rf.size(), 6u) << page;
    ExpectRelative(RowNumber(rf, 4), low, 1e-5, 0.0, "printed smallest RF");
    ExpectRelative(RowNumber(rf, 5), high, 1e-5, 0.0, "printed largest RF");
}

} // namespace
