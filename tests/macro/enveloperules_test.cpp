// Tests of the shipped envelope rule files and report macro on the cross-ply
// of the failure tests: the failure envelope points are the first-ply-failure reserve
// factors of the load directions times the directions (maximum stress
// criterion written out by hand), the loading comes back unchanged, a
// load-parameter step that could not end the loop is refused, and the
// carpet-value envelope is the box of the laminate's strength allowables.
#include "failure/crossply_fixture.h"
#include "macro_support.h"
#include "rules/script_support.h"
#include "support/messages.h"

#include "analysis/analysis.h"
#include "laminate/laminate.h"
#include "rules/rules.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

class EnvelopeRulesTest : public CrossPlyFailureTest {
protected:
    static void SetUpTestSuite()
    {
        SetClipsOutputSink(CaptureLine);
        SetClipsPathSource(TestFolderEntry);
        ASSERT_EQ(CreateClipsEnvironment(), 0);
        TestFolders() = {std::string(KORVAN_BIN_DIR) + "/rules"};
        for (const char* name : {"variable.clp", "envfdobj.clp", "envcvobj.clp"})
            ASSERT_EQ(LoadFromClipsPath(name), 1) << name;
    }
    static void TearDownTestSuite()
    {
        TestFolders().clear();
        SetClipsOutputSink(nullptr);
        SetClipsPathSource(nullptr);
    }

    void SetUp() override
    {
        CrossPlyFailureTest::SetUp();
        CapturedLines().clear();
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        envelope = CreateStoreItem(IT_ENV);
        SetItemIntVar(VRE_ExtLoadType, LOAD_FORCEM, envelope);
        SetItemIntVar(VRE_XComponent, 1, envelope);
        SetItemIntVar(VRE_YComponent, 2, envelope);
        SetItemIntVar(VRE_EnvType, 0, envelope);
        SetItemIntVar(VRE_EnvPara, 0, envelope);
    }

    std::vector<Handle> Envelopes() const { return GetItemsOfType(IT_ENVRES); }

    // The envelope point on the ray of direction (cx, cy), or NaN.
    static std::array<double, 2> PointOnRay(Handle result, double cx, double cy)
    {
        for (int k = 0; k < GetItemTblCount(VRE_XRes, result); ++k) {
            const double x = GetItemDoubleTblVar(VRE_XRes, result, k), y = GetItemDoubleTblVar(VRE_YRes, result, k);
            if (std::fabs(x * cy - y * cx) <= 1e-9 * std::hypot(x, y) && x * cx + y * cy > 0.0)
                return {x, y};
        }
        return {NAN, NAN};
    }

    // The load parameter N_xy from 0 to 20 kN/m in steps of 10 kN/m.
    void ShearLoadParameter()
    {
        SetItemIntVar(VRE_EnvLoadPara, 2, envelope);
        SetItemStringVar(VRE_EnvParaComp, envelope, "N_xy");
        SetItemDoubleVar(0.0, VRE_EnvParaFrom, envelope);
        SetItemDoubleVar(20e3, VRE_EnvParaTo, envelope);
        SetItemDoubleVar(10e3, VRE_EnvParaStep, envelope);
    }

    // The laminate's first-ply-failure reserve factor under N_x = 1 alone, by a
    // direct failure run with the criterion as the plies' criterion.
    double UniaxialFirstPlyFailure(int criterion)
    {
        SetLoads({1.0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
        SetItemIntVar(VRG_FFuncNUD, criterion, options);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        LamDeleteResults();
        ApplyFailureSettings();
        return GetItemDoubleVar(VRL_RF, GetCurrentItem(IT_LAMRESRF));
    }

    std::vector<HandLayer> layers = HandLayers({0, 90, 90, 0}, CarbonEpoxy);
    Handle envelope = nullptr;
};

TEST_F(EnvelopeRulesTest, FirstPlyFailurePointsAreTheReserveFactorTimesTheDirection)
{
    SetLoads({7.0, -3.0, 2.0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(RunFdEnvelopeTool(), 1);
    const std::vector<Handle> results = Envelopes();
    ASSERT_EQ(results.size(), 1u) << ::testing::PrintToString(CapturedLines());
    EXPECT_GE(GetItemTblCount(VRE_XRes, results[0]), 60);
    const double s = std::sqrt(0.5);
    const std::array<double, 2> rays[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {s, s}, {-s, s}, {s, -s}};
    for (const auto& [cx, cy] : rays) {
        const double rf = LaminateMaxStressRF(layers, {cx, cy, 0.0});
        const std::array<double, 2> point = PointOnRay(results[0], cx, cy);
        EXPECT_NEAR(point[0], rf * cx, 1e-9 * rf) << cx << " " << cy;
        EXPECT_NEAR(point[1], rf * cy, 1e-9 * rf) << cx << " " << cy;
    }
    // The loading is as it was.
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, variablePart), 7.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_f2, variablePart), -3.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_f3, variablePart), 2.0);
    EXPECT_EQ(GetItemIntVar(loading, VRD_Type), LOAD_FORCEM);
}

// The shipped report macro runs the tool and lists the points: its first row
// is the ray along +N_x, the laminate's first-ply-failure allowable N_x.
TEST_F(EnvelopeRulesTest, TheShippedReportListsTheEnvelopeFromTheAllowableOnTheHorizontalAxis)
{
    MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/lamenv_fd.kmf", "Envelope", ""}};
    MacroRegistryExists = true;
    ResultPage* page = ExecuteMacro(0, nullptr);
    const std::vector<std::string> rows = PageRows(page);
    FreeResultPage(page);
    FreeMacroRegistry();
    const auto header = std::find(rows.begin(), rows.end(), "Horizontal|Vertical");
    ASSERT_TRUE(header != rows.end() && header + 1 != rows.end()) << ::testing::PrintToString(rows);
    std::istringstream first(header[1]);
    double x = 0.0, y = 1.0;
    char bar = 0;
    ASSERT_TRUE(first >> x >> bar >> y) << header[1];
    const double allowable = LaminateMaxStressRF(layers, {1.0, 0.0, 0.0});
    EXPECT_NEAR(x, allowable, 1e-5 * allowable);
    EXPECT_NEAR(y, 0.0, 1e-9 * allowable);
    EXPECT_EQ(rows.end() - header - 1, GetItemTblCount(VRE_XRes, Envelopes().at(0)));
}

// The report of a family lists every envelope of it, in the family's order:
// the first row of each list is the ray along +N_x, read back against the
// allowable of that member computed directly (hand maximum stress per layer
// and per load-parameter value, a first-ply-failure run per criterion).
TEST_F(EnvelopeRulesTest, TheShippedReportListsEveryEnvelopeOfAFamily)
{
    SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, options);
    const int savedCriterion = GetItemIntVar(options, VRG_FFuncNUD);
    const double maxStress = UniaxialFirstPlyFailure(CRIT_MAX_STRESS);
    const double tsaiWu = UniaxialFirstPlyFailure(CRIT_TSAI_WU);
    SetItemIntVar(VRG_FFuncNUD, savedCriterion, options);
    ASSERT_NEAR(maxStress, LaminateMaxStressRF(layers, {1, 0, 0}), 1e-9 * maxStress);
    ASSERT_GT(std::fabs(tsaiWu - maxStress), 1e-3 * maxStress);

    struct Case {
        const char* family;
        int parameter;
        std::vector<double> allowables;
    };
    const Case cases[] = {
        {"criteria", 3, {maxStress, tsaiWu}},
        {"layers", 1,
         {LayerMaxStressRF(layers, 0, {1, 0, 0}), LayerMaxStressRF(layers, 1, {1, 0, 0}),
          LayerMaxStressRF(layers, 2, {1, 0, 0}), LayerMaxStressRF(layers, 3, {1, 0, 0})}},
        {"load parameter", 2,
         {LaminateMaxStressRF(layers, {1, 0, 0}), LaminateMaxStressRF(layers, {1, 0, 0}, {0, 0, 10e3}),
          LaminateMaxStressRF(layers, {1, 0, 0}, {0, 0, 20e3})}},
    };
    SetItemIntTblVar(VRG_FailureFunctionsI, 0, options, CRIT_MAX_STRESS);
    SetItemIntTblVar(VRG_FailureFunctionsI, 1, options, CRIT_TSAI_WU);
    SetItemIntVar(VRG_MultiFFPlyType, 1, options);
    ShearLoadParameter();
    MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/lamenv_fd.kmf", "Envelope", ""}};
    MacroRegistryExists = true;
    // The envelope report's rows after a fresh drawing of the current
    // laminate's envelopes, and the first point of each envelope listed.
    std::vector<std::string> rows;
    const auto firstRowsOfReport = [&]() {
        SetLoads({1.0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        DeleteStoreItemsOfType(IT_ENVRES);
        ResultPage* page = ExecuteMacro(0, nullptr);
        rows = PageRows(page);
        FreeResultPage(page);
        std::vector<double> firstRows;
        for (auto row = rows.begin(); row != rows.end(); ++row)
            if (*row == "Horizontal|Vertical" && row + 1 != rows.end())
                firstRows.push_back(std::atof(row[1].c_str()));
        return firstRows;
    };
    for (const Case& c : cases) {
        SetItemIntVar(VRE_EnvPara, c.parameter, envelope);
        const std::vector<double> firstRows = firstRowsOfReport();
        ASSERT_EQ(firstRows.size(), c.allowables.size()) << c.family << ::testing::PrintToString(rows);
        for (size_t k = 0; k < firstRows.size(); ++k)
            EXPECT_NEAR(firstRows[k], c.allowables[k], 1e-5 * c.allowables[k]) << c.family << " " << k;
    }

    // A range of more values than the rules draw (0 to 100 kN/m by 10): the
    // report lists the six envelopes drawn, the sixth once.
    SetItemIntVar(VRE_EnvPara, 2, envelope);
    SetItemDoubleVar(100e3, VRE_EnvParaTo, envelope);
    EXPECT_EQ(firstRowsOfReport().size(), 6u) << ::testing::PrintToString(rows);
    FreeMacroRegistry();
}

// In a multiple-criteria run the criteria loop names, pass by pass, the
// criterion at that position of the chosen list.
TEST_F(EnvelopeRulesTest, TheCriteriaLoopNamesEachChosenCriterion)
{
    SetItemIntTblVar(VRG_FailureFunctionsI, 0, options, CRIT_TSAI_WU);
    SetItemIntTblVar(VRG_FailureFunctionsI, 1, options, CRIT_MAX_STRESS);
    SetItemIntVar(VRG_MultipleCrit, 1, options);
    SetItemIntVar(VRG_MultiFFPlyType, 1, options);
    MacroFolder macros;
    const std::vector<std::string> rows = macros.Run("for.failurefunc\ngen.FailureFunc\nforend.failurefunc\n");
    std::vector<std::string> names;
    for (const std::string& row : rows)
        names.push_back(row.substr(0, row.find(';')));
    EXPECT_EQ(names, (std::vector<std::string>{FailureCriterionName(CRIT_TSAI_WU), FailureCriterionName(CRIT_MAX_STRESS)}));
}

// A report that only reads the envelope points draws the envelope: with no
// envelope in the case, reading VRE_XRes runs the envelope rules. The four
// axis rays (0, 90, 180 and 270 degrees of the 72) meet the axes at the
// laminate's first-ply-failure allowables of N_x and N_y alone.
TEST_F(EnvelopeRulesTest, ReadingThePointsDrawsTheEnvelopeThroughTheUniaxialAllowables)
{
    ASSERT_TRUE(Envelopes().empty());
    MacroFolder macros;
    const std::vector<std::string> rows = macros.Run(
        "format %.12g ( 0 envelope.XRes ) ( 18 envelope.YRes ) ( 36 envelope.XRes ) ( 54 envelope.YRes )\n");
    ASSERT_EQ(Envelopes().size(), 1u) << ::testing::PrintToString(CapturedLines());
    ASSERT_EQ(GetItemTblCount(VRE_XRes, Envelopes()[0]), 72);
    ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(rows);
    std::istringstream printed(rows[0]);
    const struct {
        std::array<double, 3> load;
        double sign;
    } axes[] = {{{1, 0, 0}, 1.0}, {{0, 1, 0}, 1.0}, {{-1, 0, 0}, -1.0}, {{0, -1, 0}, -1.0}};
    for (const auto& axis : axes) {
        std::string cell;
        ASSERT_TRUE(std::getline(printed, cell, '|')) << rows[0];
        const double allowable = axis.sign * LaminateMaxStressRF(layers, axis.load);
        EXPECT_NEAR(std::atof(cell.c_str()), allowable, 1e-9 * std::fabs(allowable)) << cell;
    }
    // Points already drawn are read, not drawn again.
    Handle first = Envelopes()[0];
    EvaluateVar(VRE_YRes);
    EXPECT_EQ(Envelopes(), std::vector<Handle>{first});
}

// A report that a running rule tool runs may read an envelope: the envelope
// tool cannot start inside the running rules and says so, and the rules that
// run keep their facts and go on.
TEST_F(EnvelopeRulesTest, AnEnvelopeReadInsideARunningToolLeavesThatToolAlone)
{
    RunFdEnvelopeTool(); // its rule file is loaded before the tool runs
    DeleteStoreItemsOfType(IT_ENVRES);
    MacroFolder macros;
    const std::string page = macros.folder() / "page.txt";
    macros.Put("nested.kmf", "( 0 envelope.XRes )\n");
    const std::string rules = "(defrule outer-start ?f <- (tool-is outer) => (retract ?f)\n"
                              "   (assert (step two)) (run-macro \"nested.kmf\" \"" +
                              page + "\"))\n(defrule outer-second (step two) => (printout t \"second step\" crlf))\n";
    std::ofstream(macros.folder() / "outer.clp") << rules;
    TestFolders().push_back(macros.folder().path());
    ASSERT_EQ(LoadFromClipsPath("outer.clp"), 1);
    TestFolders().pop_back();
    CapturedLines().clear();
    MessageRecorder recorder;
    EXPECT_EQ(RunClipsTool("(tool-is outer)"), 2);
    EXPECT_EQ(CapturedLines(), std::vector<std::string>{"second step"});
    EXPECT_EQ(MessageRecorder::Lines(),
              std::vector<std::string>{"A rule tool cannot start while another rule tool runs."});
    EXPECT_TRUE(Envelopes().empty());
}

// A constant N_xy as the load parameter moves every point: the point of a
// ray is the reserve factor of the ray's load on top of the fixed shear.
TEST_F(EnvelopeRulesTest, LoadParameterValuesEachGiveAnEnvelopeOnTopOfTheirLoad)
{
    SetItemIntVar(VRE_EnvPara, 2, envelope);
    ShearLoadParameter();
    EXPECT_EQ(RunFdEnvelopeTool(), 1);
    const std::vector<Handle> results = Envelopes();
    ASSERT_EQ(results.size(), 3u) << ::testing::PrintToString(CapturedLines());
    for (int i = 0; i < 3; ++i) {
        const double rf = LaminateMaxStressRF(layers, {0.0, 1.0, 0.0}, {0.0, 0.0, 10e3 * i});
        EXPECT_NEAR(PointOnRay(results[static_cast<size_t>(i)], 0, 1)[1], rf, 1e-9 * rf) << i;
    }
    EXPECT_EQ(GetItemDoubleVar(VRD_f3, constantPart), 0.0);

    // As in the report's loop over the values, the last value is the first
    // that reaches or passes To (0, 10 and 20 kN/m for To = 15 kN/m); a range
    // of more values than the dialog allows draws the first six and says so.
    const struct {
        double to;
        size_t count;
        std::vector<std::string> lines;
    } ranges[] = {{15e3, 3, {}},
                  {100e3, 6, {"Envelope: only the first 6 load-parameter values are drawn"}}};
    for (const auto& range : ranges) {
        SetItemDoubleVar(range.to, VRE_EnvParaTo, envelope);
        CapturedLines().clear();
        EXPECT_EQ(RunFdEnvelopeTool(), 1);
        EXPECT_EQ(Envelopes().size(), range.count) << range.to;
        EXPECT_EQ(CapturedLines(), range.lines) << range.to;
    }
}

// The envelope parameter "failure criterion" draws one envelope per
// criterion of the multiple-criteria list: each meets the N_x axis at the
// laminate's first-ply-failure allowable under that criterion alone.
TEST_F(EnvelopeRulesTest, EachChosenCriterionGivesItsOwnEnvelope)
{
    SetItemIntVar(VRE_EnvPara, 3, envelope);
    SetItemIntTblVar(VRG_FailureFunctionsI, 0, options, CRIT_MAX_STRESS);
    SetItemIntTblVar(VRG_FailureFunctionsI, 1, options, CRIT_TSAI_WU);
    SetItemIntVar(VRG_MultiFFPlyType, 1, options);
    SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, options);
    EXPECT_EQ(RunFdEnvelopeTool(), 1);
    const std::vector<Handle> results = Envelopes();
    ASSERT_EQ(results.size(), 2u) << ::testing::PrintToString(CapturedLines());
    EXPECT_EQ(GetItemIntVar(options, VRG_MultipleCrit), 0);
    // Under N_x alone, directly: the hand maximum stress allowable, and a
    // first-ply-failure run with Tsai-Wu as the criterion of the plies.
    const double tsaiWu = UniaxialFirstPlyFailure(CRIT_TSAI_WU);
    const double maxStress = LaminateMaxStressRF(layers, {1.0, 0.0, 0.0});
    ASSERT_GT(std::fabs(tsaiWu - maxStress), 1e-3 * maxStress);
    EXPECT_NEAR(PointOnRay(results[0], 1, 0)[0], maxStress, 1e-9 * maxStress);
    EXPECT_NEAR(PointOnRay(results[1], 1, 0)[0], tsaiWu, 1e-9 * tsaiWu);
}

// The envelope parameter "layer" draws one envelope per layer, top first:
// each point is the load in the ray's direction at which that layer alone
// reaches its maximum stress allowable (hand laminate theory), so the 0 and
// 90 degree layers meet the N_x axis at their own failure loads, and the
// laminate's envelope is the innermost of them.
TEST_F(EnvelopeRulesTest, EachLayerGetsTheEnvelopeOfTheLoadThatFailsIt)
{
    SetItemIntVar(VRE_EnvPara, 1, envelope);
    SetLoads({7.0, -3.0, 2.0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(RunFdEnvelopeTool(), 1);
    const std::vector<Handle> results = Envelopes();
    ASSERT_EQ(results.size(), layers.size()) << ::testing::PrintToString(CapturedLines());
    const double s = std::sqrt(0.5);
    const std::array<double, 2> rays[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {s, s}, {-s, s}};
    for (size_t k = 0; k < layers.size(); ++k) {
        EXPECT_EQ(GetItemTblCount(VRE_XRes, results[k]), 72) << k;
        for (const auto& [cx, cy] : rays) {
            const double rf = LayerMaxStressRF(layers, static_cast<int>(k), {cx, cy, 0.0});
            const std::array<double, 2> point = PointOnRay(results[k], cx, cy);
            EXPECT_NEAR(point[0], rf * cx, 1e-9 * rf) << k << ": " << cx << " " << cy;
            EXPECT_NEAR(point[1], rf * cy, 1e-9 * rf) << k << ": " << cx << " " << cy;
        }
    }
    // Under N_x the 90 degree layers fail first, at the laminate's allowable.
    const double fail0 = LayerMaxStressRF(layers, 0, {1, 0, 0}), fail90 = LayerMaxStressRF(layers, 1, {1, 0, 0});
    ASSERT_GT(fail0, 1.5 * fail90);
    EXPECT_NEAR(fail90, LaminateMaxStressRF(layers, {1, 0, 0}), 1e-12 * fail90);
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, variablePart), 7.0);
    EXPECT_EQ(GetItemDoubleVar(VRD_f3, variablePart), 2.0);
}

// The report of several laminates draws and lists each laminate's envelope:
// the first row of each list is that laminate's N_x allowable.
TEST_F(EnvelopeRulesTest, TheReportOfSeveralLaminatesListsEachEnvelope)
{
    const std::vector<HandLayer> angled = HandLayers({45, -45, -45, 45}, CarbonEpoxy);
    Handle crossPly = laminate;
    Handle second = Build(HandLaminate{{45, -45, -45, 45}}, "AP");
    laminate = crossPly;
    SetItemStringVar(VRL_Name, laminate, "XP");
    AnalysisSelection.laminates = Handles({laminate, second});
    SetCurrentItem(laminate);
    // Filed under the envelope's menu slot for several laminates.
    MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/lamenv_fd_vlam.kmf", {}, {}}};
    MacroRegistryExists = true;
    ASSERT_EQ(LoadMacroHeaders(1), 1);
    EXPECT_EQ(MacroRegistry[0].menuSlot, 45);
    EXPECT_EQ(MacroRegistry[0].viewType, 18);
    ResultPage* page = ExecuteMacro(0, nullptr);
    const std::vector<std::string> rows = PageRows(page);
    FreeResultPage(page);
    FreeMacroRegistry();
    DeleteArray(&AnalysisSelection.laminates);
    const struct {
        const char* name;
        double allowable;
    } cases[] = {{"XP", LaminateMaxStressRF(layers, {1, 0, 0})}, {"AP", LaminateMaxStressRF(angled, {1, 0, 0})}};
    for (const auto& c : cases) {
        const auto title = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.rfind(std::string("Laminate |") + c.name + "|", 0) == 0;
        });
        ASSERT_TRUE(title != rows.end() && rows.end() - title > 2) << ::testing::PrintToString(rows);
        ASSERT_EQ(title[1], "Horizontal|Vertical");
        EXPECT_NEAR(std::atof(title[2].c_str()), c.allowable, 1e-5 * c.allowable) << c.name << " " << title[2];
    }
}

TEST_F(EnvelopeRulesTest, AStepThatCannotEndTheLoopIsRefused)
{
    SetItemIntVar(VRE_EnvPara, 2, envelope);
    SetItemIntVar(VRE_EnvLoadPara, 2, envelope);
    SetItemDoubleVar(0.0, VRE_EnvParaFrom, envelope);
    SetItemDoubleVar(20e3, VRE_EnvParaTo, envelope);
    for (double step : {0.0, -5.0, DBL_MAX, static_cast<double>(NAN)}) {
        SetItemDoubleVar(step, VRE_EnvParaStep, envelope);
        CapturedLines().clear();
        EXPECT_EQ(RunFdEnvelopeTool(), 1);
        EXPECT_TRUE(Envelopes().empty()) << step;
        EXPECT_EQ(CapturedLines(),
                  std::vector<std::string>{"Envelope: the load-parameter step must be positive and finite"});
    }
}

TEST_F(EnvelopeRulesTest, CarpetValueEnvelopeIsTheBoxOfTheStrengthAllowables)
{
    SetItemIntVar(VRE_XComponent, 1, envelope);
    SetItemIntVar(VRE_YComponent, 3, envelope);
    EXPECT_EQ(RunCvEnvelopeTool(), 1);
    const std::vector<Handle> results = Envelopes();
    ASSERT_EQ(results.size(), 1u) << ::testing::PrintToString(CapturedLines());
    ASSERT_EQ(GetItemTblCount(VRE_XRes, results[0]), 5);
    // Allowable stresses: the failing laminate stress N/h in each direction.
    const double h = TotalThickness(layers);
    const double xt = LaminateMaxStressRF(layers, {1, 0, 0}) / h, xc = LaminateMaxStressRF(layers, {-1, 0, 0}) / h;
    const double sp = LaminateMaxStressRF(layers, {0, 0, 1}) / h, sn = LaminateMaxStressRF(layers, {0, 0, -1}) / h;
    const double corners[5][2] = {{xt, sp}, {-xc, sp}, {-xc, -sn}, {xt, -sn}, {xt, sp}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(GetItemDoubleTblVar(VRE_XRes, results[0], k), corners[k][0], 1e-6 * xt) << k;
        EXPECT_NEAR(GetItemDoubleTblVar(VRE_YRes, results[0], k), corners[k][1], 1e-6 * xt) << k;
    }
}

} // namespace
