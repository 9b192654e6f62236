// Tests of the probabilistic run: the cross-ply laminate under a normally
// distributed in-plane force, whose reserve factor is the hand first-ply
// failure value over the load ratio; runs without spread equal to the
// deterministic values; the statistics against hand values on small samples;
// progress steps, sample lines, cancel and the removal of the sample files
// and sample objects; whole runs of each kind pinned byte for byte.
#include "failure/crossply_fixture.h"
#include "failure/fpf_internal.h"
#include "failure/prob_internal.h"

#include "analysis/analysis.h"
#include "editors/editors.h"
#include "startup/startup.h"
#include "support/scratch.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class ProbRunTest : public CrossPlyFailureTest {
protected:
    void SetUp() override
    {
        CrossPlyFailureTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        savedTmpdir = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", scratch.path().c_str(), 1);
        ProbFixedSeed = 4711;
        SetAnalysisRunState(nullptr, 13, 0);
        // No expansion: the random surface temperature of the load part
        // then adds no stresses and the reserve factor stays c / N_x.
        for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
            SetItemDoubleVar(0.0, var, ply);
        SetItemStringVar(VRD_Name, loading, "Load 1");
        SetItemDoubleVar(Nx, VRD_f1, variablePart);
        SetItemIntVar(VRD_Distribution, PD_NORMAL, variablePart);
        SetCurrentItem(laminate);
        LamRebuildPlyRefs();
        SetCurrentItem(loading);
    }

    // Runs the statistics of the laminate result variables list, whose
    // samples are the columns, into a new analysis item and expects each
    // stored row to be the row of its own column's samples, bit for bit.
    void ExpectStatisticsOfOwnSamples(const std::vector<std::vector<double>>& columns, std::vector<int> list)
    {
        const int n = static_cast<int>(columns.front().size());
        const int count = static_cast<int>(columns.size());
        analysis = CreateStoreItem(IT_PROPABSA);
        ProbAnalysisContext* context = ProbNewContext();
        context->runObjects[PO_ANALYSIS] = analysis;
        context->settings[PS_SAMPLES] = n;
        context->settings[PS_LAM_RESULTS] = count;
        context->reals[PR_CONFIDENCE] = 90.0;
        *ProbResultList(context, PT_LAM_RESULTS) = std::move(list);
        for (int i = 0; i < n; ++i)
            for (const std::vector<double>& values : columns)
                context->sampleValues[0].push_back(values[static_cast<size_t>(i)]);
        ASSERT_EQ(ProbStatistics(PS_LAM_RESULTS, context, PT_LAM_RESULTS, 0, 0, count), count);
        ProbFreeContext(context);
        for (int j = 0; j < count; ++j) {
            SCOPED_TRACE(j);
            std::vector<double> values = columns[static_cast<size_t>(j)];
            double row[PROB_STATS_ROW_SIZE] = {};
            int distribution = -1;
            ProbEstimateRow(row, values.data(), &distribution, n, 90.0);
            EXPECT_EQ(GetItemIntTblVar(VRPB_ResDistrib, analysis, j), distribution);
            const std::pair<int, int> stored[] = {{VRPB_ResAvg, PSR_MEAN},     {VRPB_ResStdDev, PSR_STD_DEV},
                                                  {VRPB_ADTest, PSR_FIT},      {VRPB_Median, PSR_MEDIAN},
                                                  {VRPB_ResMin, PSR_MIN},      {VRPB_ResMax, PSR_MAX},
                                                  {VRPB_ConfValp, PSR_CONF_P}, {VRPB_ConfValn, PSR_CONF_N}};
            for (const auto& [table, slot] : stored)
                EXPECT_EQ(std::bit_cast<uint64_t>(GetItemDoubleTblVar(table, analysis, j)),
                          std::bit_cast<uint64_t>(row[slot]))
                    << table;
        }
    }

    void TearDown() override
    {
        ProbFixedSeed = 0;
        if (savedTmpdir)
            setenv("TMPDIR", savedTmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        CrossPlyFailureTest::TearDown();
    }

    // Gives the ply statistics entries of the variables, all normal with
    // deviation sd.
    void RandomPlyEntries(const std::vector<const char*>& names, double sd) const
    {
        for (int j = 0; j < static_cast<int>(names.size()); ++j) {
            SetItemStrTblVar(VRP_StatVarName, ply, j, names[j]);
            SetItemIntTblVar(VRP_Distribution, j, ply, PD_NORMAL);
            SetItemDoubleTblVar(j, sd, VRP_StdDev, ply);
        }
    }

    // The context of the analysis item (made when there is none) set for the
    // kind, with the analysis, laminate and loading current; *reported the
    // kind the item gives. Null when no run takes place.
    ProbAnalysisContext* NewContext(int kind, int filter, double confidence, double error, double layerAngleError,
                                    int* reported)
    {
        if (analysis == nullptr)
            analysis = CreateStoreItem(IT_PROPABSA);
        SetItemDoubleVar(confidence, VRPB_Confidence, analysis);
        SetItemDoubleVar(error, VRPB_ErrorProc, analysis);
        SetItemDoubleVar(layerAngleError, VRPB_LayAngErr, analysis);
        SetItemIntVar(VRPB_Analysis, kind, analysis);
        SetItemIntVar(VRPB_VarFilter, filter, analysis);
        SetItemStringVar(VRPB_LaminateName, analysis, "L");
        SetCurrentItem(analysis);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        ProbAnalysisContext* context = ProbCreateContext();
        if (context == nullptr || ProbReadAnalysisItem(context, reported) == nullptr) {
            ProbFreeContext(context);
            return nullptr;
        }
        return context;
    }

    // Runs the analysis of the kind as the run functions do; -1 when no run
    // takes place.
    int Run(int kind, int filter, double confidence, double error, double layerAngleError = 0.0)
    {
        int reported = -1;
        ProbAnalysisContext* context = NewContext(kind, filter, confidence, error, layerAngleError, &reported);
        return context != nullptr ? ProbAnalysisRun(context, reported) : -1;
    }

    // The row of the result variable in the analysis item, -1 when none.
    int Row(int var) const
    {
        for (int r = 0; r < GetItemTblCount(VRPB_ResVars, analysis); ++r)
            if (GetItemIntTblVar(VRPB_ResVars, analysis, r) == var)
                return r;
        return -1;
    }

    double Stat(int table, int var) const { return GetItemDoubleTblVar(table, analysis, Row(var)); }

    // The deterministic first-ply-failure reserve factor under N_x.
    double HandRF() const { return LaminateMaxStressRF(HandLayers(hand.angles, CarbonEpoxy), {Nx, 0, 0}); }

    // eps_x per unit N_x: a11 of the in-plane compliance.
    double HandA11() const { return InPlaneCompliance(HandLayers(hand.angles, CarbonEpoxy))[0]; }

    // Names of the files in the temporary folder.
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // 1 when an item of the current case carries a name of the sample
    // objects.
    bool SampleObjectsLeft() const
    {
        for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next) {
            int nameVar = item->type == IT_LAMINATE ? VRL_Name : item->type == IT_PLY ? VRP_Name : -1;
            const char* name = nameVar >= 0 ? GetItemStringVar(nameVar, item) : nullptr;
            if (name != nullptr && std::string(name).rfind("__pro_", 0) == 0)
                return true;
        }
        return false;
    }

    static constexpr double Nx = 150e3;
    ScratchFolder scratch;
    std::optional<std::string> savedTmpdir;
    Handle analysis = nullptr;
};

// ---------------------------------------------------------------------------
// Whole runs
// ---------------------------------------------------------------------------

TEST_F(ProbRunTest, WithoutSpreadEverySampleIsTheDeterministicResult)
{
    const std::array<double, 3> moduli = InPlaneModuli(HandLayers(hand.angles, CarbonEpoxy));
    struct Case {
        const char* what;
        int kind;
        int filter;
        bool expansionOnly; // the property list holds only the expansion coefficients
    } cases[] = {
        {"properties, elastic constants and angles", 0, PF_ELASTIC | PF_LAYER_ANGLES, false},
        {"load response, every source", 1, PF_ELASTIC | PF_LAYER_ANGLES | PF_STRENGTHS | PF_LOADS, false},
        {"load response, nothing random", 1, 0, true},
        {"strength", 2, PF_ELASTIC | PF_STRENGTHS, false},
    };
    RandomPlyEntries({"VRP_E_1", "VRP_E_2", "VRP_G_12", "VRS_s1t", "VRS_s2t"}, 0.0);
    SetItemDoubleVar(0.0, VRD_CoeffOfVar, variablePart);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(c.kind, c.filter, 50.0, 20.0), 1) << ProbLastRunError();
        EXPECT_EQ(GetItemIntVar(analysis, VRPB_NumSamples), 101);
        if (c.expansionOnly) {
            EXPECT_EQ(Row(VRL_E_x), -1);
            EXPECT_EQ(Row(VRL_alpha_x), 0);
            EXPECT_EQ(Row(VRL_beta_y), 3);
        } else {
            ASSERT_GE(Row(VRL_E_x), 0);
            for (int table : {VRPB_ResAvg, VRPB_ResMin, VRPB_ResMax, VRPB_Median, VRPB_Nominal})
                ExpectRelative(Stat(table, VRL_E_x), moduli[0], 1e-6, 0.0, "E_x");
            // The running mean of equal values may differ from them in the
            // last bit; the spread stays at rounding level.
            EXPECT_LE(Stat(VRPB_ResStdDev, VRL_E_x), 1e-12 * moduli[0]);
            EXPECT_LT(Stat(VRPB_CofVar, VRL_E_x), 1e-7);
            EXPECT_EQ(Stat(VRPB_ADTest, VRL_E_x), DBL_MAX);
            EXPECT_EQ(GetItemIntTblVar(VRPB_ResDistrib, analysis, Row(VRL_E_x)), PD_NONE);
        }
        if (c.kind == 1) {
            ASSERT_GE(Row(VRL_RF), 0);
            for (int table : {VRPB_ResAvg, VRPB_ResMin, VRPB_ResMax, VRPB_ConfValp, VRPB_ConfValn, VRPB_Nominal})
                ExpectRelative(Stat(table, VRL_RF), HandRF(), 1e-6, 0.0, "RF");
            EXPECT_LE(Stat(VRPB_ResStdDev, VRL_RF), 1e-12 * HandRF());
            EXPECT_EQ(Stat(VRPB_ADTest, VRL_RF), DBL_MAX);
        }
        EXPECT_EQ(GetItemIntVar(analysis, VRPB_NumResVars), GetItemTblCount(VRPB_ResVars, analysis));
        EXPECT_EQ(GetItemTblCount(VRPB_Nominal, analysis), GetItemTblCount(VRPB_ResVars, analysis));
        if (c.kind == 2) {
            // Every sample's allowables equal the nominal ones (to the
            // precision of the sample files).
            for (int var : {VRSA_nxt_FPF, VRSA_nxc_FPF, VRSA_nyt_FPF, VRSA_nxyp_FPF, VRSA_mxp_FPF, VRSA_mxyn_FPF}) {
                ASSERT_GE(Row(var), 0) << var;
                double nominal = Stat(VRPB_Nominal, var);
                ASSERT_LT(std::fabs(nominal), RF_CRIT) << var;
                for (int table : {VRPB_ResAvg, VRPB_ResMin, VRPB_ResMax, VRPB_Median})
                    ExpectRelative(Stat(table, var), nominal, 1e-6, 0.0, "allowable");
            }
        }
        EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
        EXPECT_FALSE(SampleObjectsLeft());
        EXPECT_TRUE(TemporaryFiles().empty());
    }
}

TEST_F(ProbRunTest, ANormalLoadGivesTheMomentsOfTheStrainAndTheReserveFactor)
{
    const double cov = 0.05;
    SetItemDoubleVar(cov, VRD_CoeffOfVar, variablePart);
    // ProbSampleCount (50, 5) = 1601 samples.
    ASSERT_EQ(Run(1, PF_LOADS, 50.0, 5.0), 1) << ProbLastRunError();
    const int n = GetItemIntVar(analysis, VRPB_NumSamples);
    ASSERT_EQ(n, 1601);
    ASSERT_GE(Row(VRL_eps_x), 0);
    ASSERT_GE(Row(VRL_RF), 0);

    // eps_x = a11 N_x is normal with mean a11 Nx and deviation a11 Nx cov;
    // four standard errors of the mean and of the deviation.
    const double eps0 = HandA11() * Nx;
    const double se = cov / std::sqrt(static_cast<double>(n));
    ExpectRelative(Stat(VRPB_ResAvg, VRL_eps_x), eps0, 4.0 * se, 0.0, "mean eps_x");
    ExpectRelative(Stat(VRPB_ResStdDev, VRL_eps_x), eps0 * cov, 4.0 / std::sqrt(2.0 * n), 0.0, "sd eps_x");
    ExpectRelative(Stat(VRPB_CofVar, VRL_eps_x), cov, 4.0 / std::sqrt(2.0 * n), 0.0, "cov eps_x");

    // RF = RF0 / (1 + cov Z): expanding 1 / (1 + x) in powers of x = cov Z,
    // E[RF] = RF0 (1 + cov^2 + 3 cov^4) and Var[RF] = RF0^2 cov^2 (1 + 8
    // cov^2) up to the fourth power of cov.
    const double rf0 = HandRF();
    ExpectRelative(Stat(VRPB_ResAvg, VRL_RF), rf0 * (1.0 + cov * cov + 3.0 * std::pow(cov, 4)), 4.0 * se, 0.0,
                   "mean RF");
    ExpectRelative(Stat(VRPB_ResStdDev, VRL_RF), rf0 * cov * std::sqrt(1.0 + 8.0 * cov * cov),
                   4.0 / std::sqrt(2.0 * n), 0.0, "sd RF");
    ExpectRelative(Stat(VRPB_Nominal, VRL_RF), rf0, 1e-9, 0.0, "nominal RF");

    // Per sample RF eps_x = RF0 eps0: the extremes belong to the same samples.
    ExpectRelative(Stat(VRPB_ResMin, VRL_RF) * Stat(VRPB_ResMax, VRL_eps_x), rf0 * eps0, 2e-6, 0.0, "min RF");
    ExpectRelative(Stat(VRPB_ResMax, VRL_RF) * Stat(VRPB_ResMin, VRL_eps_x), rf0 * eps0, 2e-6, 0.0, "max RF");
    // The strain is normal: the fit selects the normal distribution.
    EXPECT_EQ(GetItemIntTblVar(VRPB_ResDistrib, analysis, Row(VRL_eps_x)), PD_NORMAL);
    EXPECT_LT(Stat(VRPB_ADTest, VRL_eps_x), 0.752);

    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    EXPECT_FALSE(SampleObjectsLeft());
    EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(ProbRunTest, ARandomPlyModulusReachesEverySample)
{
    // E_1 normal with 5 % deviation: in the cross-ply E_x follows E_1 at
    // about half its weight, so its spread is well above zero and below
    // that of E_1.
    RandomPlyEntries({"VRP_E_1"}, 0.05 * CarbonEpoxy.E1);
    ASSERT_EQ(Run(0, PF_ELASTIC, 50.0, 10.0), 1) << ProbLastRunError();
    EXPECT_GT(Stat(VRPB_CofVar, VRL_E_x), 0.01);
    EXPECT_LT(Stat(VRPB_CofVar, VRL_E_x), 0.05);
    ExpectRelative(Stat(VRPB_Nominal, VRL_E_x), InPlaneModuli(HandLayers(hand.angles, CarbonEpoxy))[0], 1e-6, 0.0,
                   "nominal E_x");
    EXPECT_FALSE(SampleObjectsLeft());
}

TEST_F(ProbRunTest, AFixedSeedRepeatsTheRun)
{
    SetItemDoubleVar(0.1, VRD_CoeffOfVar, variablePart);
    std::vector<double> first;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run(1, PF_LOADS, 50.0, 20.0), 1);
        std::vector<double> stats;
        for (int table : {VRPB_ResAvg, VRPB_ResStdDev, VRPB_ResMin, VRPB_ResMax})
            stats.push_back(Stat(table, VRL_RF));
        EXPECT_GT(stats[1], 0.0);
        if (run == 0)
            first = stats;
        else
            EXPECT_EQ(stats, first);
    }
}

TEST_F(ProbRunTest, APlySampleLandsWhereThePlysSetterWritesIt)
{
    // E_2 normal: drawn with the same seed, a ply without environment sets
    // takes the value at its own place; one that selects a set sends it
    // there and keeps its own value.
    RandomPlyEntries({"VRP_E_2"}, 0.05 * CarbonEpoxy.E2);
    auto draw = [this] {
        RandomVarSet set;
        EXPECT_EQ(ProbPlyVarSet(ply, &set, PF_ELASTIC), 1);
        EXPECT_EQ(ProbPrepareDistParams(&set), 1);
        int32_t seed = -4711;
        ProbDrawSample(&set, &seed, 1);
        return GetItemDoubleVar(VRP_E_2, ply);
    };
    double plain = draw();
    EXPECT_NE(plain, CarbonEpoxy.E2);
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_2, ply), plain);

    SetItemDoubleVar(CarbonEpoxy.E2, VRP_E_2, ply);
    Handle environment = EnsureDefaultPlyEnvironment(ply);
    ASSERT_NE(environment, nullptr);
    SetItemDoubleVarDirect(-1.0, VRP_E_2, ply);
    EXPECT_EQ(draw(), plain);
    EXPECT_EQ(GetItemDoubleVar(VRPV_E_2, environment), plain);
    EXPECT_EQ(GetItemDoubleVarDirect(VRP_E_2, ply), -1.0);
}

TEST_F(ProbRunTest, CancelAndFailedPreparationLeaveNothingBehind)
{
    SetItemDoubleVar(0.1, VRD_CoeffOfVar, variablePart);
    CancelAnalysisRun();
    EXPECT_EQ(Run(1, PF_LOADS, 50.0, 20.0), 0);
    EXPECT_STREQ(ProbLastRunError(), "");
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_FALSE(SampleObjectsLeft());
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_LOADING), loading);
    EXPECT_EQ(GetItemTblCount(VRPB_ResVars, analysis), 0);

    // A batch run does not consult the cancel flag.
    const int savedMode = RunMode;
    RunMode = RUN_BATCH;
    EXPECT_EQ(Run(1, PF_LOADS, 50.0, 20.0), 1);
    RunMode = savedMode;
    EXPECT_GT(GetItemTblCount(VRPB_ResVars, analysis), 0);

    SetAnalysisRunState(nullptr, 13, 0);
    SetItemStringVar(VRL_Name, laminate, "renamed");
    EXPECT_EQ(Run(0, PF_ELASTIC, 50.0, 20.0), 0);
    EXPECT_STREQ(ProbLastRunError(), "Failure to init propabilistic analysis");
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_FALSE(SampleObjectsLeft());
}

TEST_F(ProbRunTest, TheLoopLeavesTheLoadOnlyWayAsItFoundIt)
{
    // The samples run without the load-only way; a finished and a cancelled
    // run give it back as it was, on or off.
    SetItemDoubleVar(0.1, VRD_CoeffOfVar, variablePart);
    for (bool on : {true, false}) {
        SetLoadOnlyRunsOn(on);
        EXPECT_EQ(Run(1, PF_LOADS, 50.0, 20.0), 1);
        EXPECT_EQ(LoadOnlyRunsOn(), on);
        CancelAnalysisRun();
        EXPECT_EQ(Run(1, PF_LOADS, 50.0, 20.0), 0);
        EXPECT_EQ(LoadOnlyRunsOn(), on);
        SetAnalysisRunState(nullptr, 13, 0);
    }
    SetLoadOnlyRunsOn(true);
}

TEST_F(ProbRunTest, ACancelledLoopClosesItsFileAndTheContextRemovesIt)
{
    // A context prepared by hand, cancelled before the loop: the loop
    // closes its file and the context removes it.
    ProbAnalysisContext* context = ProbNewContext();
    context->names[PN_LAMINATE] = "L";
    context->settings[PS_VAR_FILTER] = PF_ELASTIC;
    context->settings[PS_SAMPLES] = 50;
    ASSERT_EQ(ProbPrepare(context), 1);
    std::string path = context->sampleFilePaths[0];
    ASSERT_TRUE(std::filesystem::exists(path));
    CancelAnalysisRun();
    EXPECT_EQ(ProbRunSamples(context, 0), 0);
    EXPECT_EQ(context->sampleFiles[0], nullptr);
    ProbDeleteSampleObjects(context);
    ProbFreeContext(context);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(SampleObjectsLeft());
}

TEST_F(ProbRunTest, TheSampleLaminateUsesCopiesOfThePlies)
{
    // A second ply in the middle: [0/90/90/0] of CE with a 45 layer of GL.
    Handle glass = MakePly("GL");
    MakeReinforcedClass(glass);
    for (int type : {1, 0})
        SetAllowables(AddStrengthItem(glass, type), CrossPlyAllowables);
    SetCurrentItem(laminate);
    Layer("GL", 45.0);
    RebuildLaminateLayers(1, 0);
    LamRebuildPlyRefs();
    ASSERT_EQ(GetItemTblCount(VRL_PlyRefList, laminate), 2);
    SetCurrentItem(ply);

    Handle sample = ProbLamCreatePlies(laminate);
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(GetItemStringVar(VRL_Name, sample), "__pro_lam_");
    EXPECT_EQ(sample->parent, CurrentCase);
    EXPECT_EQ(GetCurrentItem(IT_LAMINATE), laminate);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    const Handle originals[] = {ply, glass};
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        Handle copy = GetItemHandleTblVar(VRL_PlyRefList, sample, j);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, originals[j]);
        std::string name = "__pro_lam_ply" + std::to_string(j);
        EXPECT_STREQ(GetItemStringVar(VRP_Name, copy), name.c_str());
        EXPECT_STREQ(GetItemStrTblVar(VRL_PlyNameList, sample, j), name.c_str());
        EXPECT_EQ(copy->parent, CurrentCase);
        // The deep copy's two strength items and one more of each type.
        EXPECT_EQ(ChildrenOf(copy, IT_STRESS).size(), 4u);
    }
    std::vector<Handle> stack = Stack(sample);
    ASSERT_EQ(stack.size(), 5u);
    for (Handle layer : stack) {
        Handle layerPly = GetItemPtrVar(VRY_LhPly, layer);
        EXPECT_TRUE(layerPly == GetItemHandleTblVar(VRL_PlyRefList, sample, 0) ||
                    layerPly == GetItemHandleTblVar(VRL_PlyRefList, sample, 1));
    }
    EXPECT_EQ(GetItemPtrVar(VRY_LhPly, stack[4]), GetItemHandleTblVar(VRL_PlyRefList, sample, 1));

    LamDeleteWithPlies(sample);
    EXPECT_FALSE(SampleObjectsLeft());
}

TEST_F(ProbRunTest, ClearingSampleResultsKeepsLayerResultsOnlyForPlyPropertyRuns)
{
    struct Case {
        int setBits, kind;
        bool layerResultsCleared;
    } cases[] = {{2, 0, false}, {1, 0, true}, {0, 1, true}, {0, 2, true}};
    for (const Case& c : cases) {
        RunFirstPlyFailure();
        SetCurrentItem(laminate);
        EvalLaminateProperties();
        ASSERT_FALSE(ChildrenOf(laminate, IT_LAMRES).empty());
        ASSERT_FALSE(ChildrenOf(Stack(laminate)[0], IT_LAYRES).empty());
        ProbClearSampleResults(laminate, c.setBits, c.kind);
        EXPECT_TRUE(ChildrenOf(laminate, IT_LAMRES).empty()) << c.setBits << " " << c.kind;
        EXPECT_EQ(ChildrenOf(Stack(laminate)[0], IT_LAYRES).empty(), c.layerResultsCleared)
            << c.setBits << " " << c.kind;
    }
}

// The item types of a subtree in order, children in brackets.
std::string Shape(Handle item)
{
    std::string shape = std::to_string(item->type);
    if (FirstChild(item) == nullptr)
        return shape;
    shape += "(";
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        shape += Shape(child) + " ";
    return shape + ")";
}

// Clearing walks the laminate once for its own and its layers' results: it
// leaves the items that a search for the laminate results below every child
// and then for the layer results below each of the first VRL_n layers
// leaves, results in odd places included; clearing a load sample's results
// also leaves what a search for the load responses below every child leaves
// after them.
TEST_F(ProbRunTest, ClearingSampleResultsLeavesWhatSeparateSearchesLeave)
{
    RunFirstPlyFailure();
    SetCurrentItem(laminate);
    EvalLaminateProperties();
    const std::vector<Handle> layers = Stack(laminate);
    ASSERT_GE(layers.size(), 3u);
    // A laminate result right below a layer and, below the last layer
    // (outside VRL_n), one inside its layer result; a formal layer below a
    // layer holding both kinds of results.
    AppendChildItem(layers[0], AllocItem(IT_LAMRES));
    ASSERT_FALSE(ChildrenOf(layers.back(), IT_LAYRES).empty());
    AppendChildItem(ChildrenOf(layers.back(), IT_LAYRES)[0], AllocItem(IT_LAMRES));
    const Handle odd = AllocItem(IT_FLAYER);
    AppendChildItem(layers[1], odd);
    for (int type : {IT_LAMRES, IT_LAYRES, IT_FLAYER, IT_LAMLRSP})
        AppendChildItem(odd, AllocItem(type));
    // Load responses below a layer, in a layer's result and below the
    // last layer, besides those of the laminate.
    ASSERT_FALSE(ChildrenOf(laminate, IT_LAMLRSP).empty());
    AppendChildItem(layers[2], AllocItem(IT_LAMLRSP));
    AppendChildItem(ChildrenOf(layers[0], IT_LAYRES)[0], AllocItem(IT_LAMLRSP));
    AppendChildItem(layers.back(), AllocItem(IT_LAMLRSP));
    SetItemIntVar(VRL_n, static_cast<int>(layers.size()) - 1, laminate);
    struct Case {
        int setBits, kind;
        bool responses;
    } cases[] = {{0, 1, false}, {2, 0, false}, {0, 1, true}, {1, 1, true}};
    for (const Case& c : cases) {
        const Handle cleared = CopyItem(laminate);
        const Handle searched = CopyItem(laminate);
        ASSERT_NE(cleared, nullptr);
        ASSERT_NE(searched, nullptr);
        AppendChildItem(CurrentCase, cleared);
        AppendChildItem(CurrentCase, searched);
        if (c.responses)
            ProbClearLoadSampleResults(cleared, c.setBits);
        else
            ProbClearSampleResults(cleared, c.setBits, c.kind);
        DeleteChildItems(searched, IT_LAMRES);
        if ((c.setBits & 1) != 0 || c.kind == 1 || c.kind == 2)
            for (size_t k = 0; k + 1 < layers.size(); ++k)
                DeleteChildItems(Stack(searched)[k], IT_LAYRES);
        if (c.responses)
            DeleteChildItems(searched, IT_LAMLRSP);
        EXPECT_EQ(Shape(cleared), Shape(searched)) << c.setBits << " " << c.kind << " " << c.responses;
        EXPECT_EQ(ChildrenOf(cleared, IT_LAMLRSP).empty(), c.responses);
        EXPECT_TRUE(ChildrenOf(cleared, IT_LAMRES).empty());
        EXPECT_FALSE(ChildrenOf(Stack(cleared).back(), IT_LAYRES).empty()) << "a layer outside VRL_n keeps them";
        DeleteStoreItem(cleared);
        DeleteStoreItem(searched);
    }
}

// ---------------------------------------------------------------------------
// Pinned runs
// ---------------------------------------------------------------------------

// The 8-layer [0/45/-45/90]s laminate under forces, a moment and a
// hygrothermal load, with random ply constants, strengths, layer angles and
// loads. Each run's sample files, the values of its last sample at full
// precision and its statistics are compared byte for byte with a fixture of
// tests/data/probsample, so that a faster sample path that changes any
// number, or leaves a result of the previous sample behind, fails. Set
// KORVAN_PROBSAMPLE_WRITE to write the fixtures instead.
class ProbPinnedRunTest : public ProbRunTest {
protected:
    ProbPinnedRunTest() { hand = HandLaminate{{0, 45, -45, 90, 90, -45, 45, 0}}; }

    void SetUp() override
    {
        ProbRunTest::SetUp();
        const std::pair<int, double> constants[] = {{VRP_alpha_1, Alpha1}, {VRP_alpha_2, Alpha2},
                                                    {VRP_beta_1, Beta1},   {VRP_beta_2, Beta2},
                                                    {VRP_G_23, 3.5e9},     {VRP_G_31, CarbonEpoxy.G12}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        const std::tuple<const char*, double> entries[] = {
            {"VRP_E_2", 0.05 * CarbonEpoxy.E2}, {"VRP_G_12", 0.05 * CarbonEpoxy.G12}, {"VRP_nu_12", 0.01},
            {"VRP_alpha_2", 0.1 * Alpha2},      {"VRP_beta_2", 0.1 * Beta2},          {"VRS_s2t", 0.05 * Yt},
            {"VRS_s6", 0.05 * S12}};
        for (int j = 0; j < static_cast<int>(std::size(entries)); ++j) {
            SetItemStrTblVar(VRP_StatVarName, ply, j, std::get<0>(entries[j]));
            SetItemIntTblVar(VRP_Distribution, j, ply, PD_NORMAL);
            SetItemDoubleTblVar(j, std::get<1>(entries[j]), VRP_StdDev, ply);
        }
        SetItemDoubleVar(-0.4 * Nx, VRD_f2, variablePart);
        SetItemDoubleVar(0.2 * Nx, VRD_f3, variablePart);
        SetItemDoubleVar(15.0, VRD_m1, variablePart);
        SetItemDoubleVar(0.1, VRD_CoeffOfVar, variablePart);
        SetSurfaceValues(constantPart, -20.0, 0.0, 0.0001, 0.0);
        SetItemDoubleVar(0.02 * Nx, VRD_f1, constantPart);
    }

    // The analysis's statistics tables, one line per result variable, doubles
    // in hexadecimal.
    std::string Statistics() const
    {
        const int tables[] = {VRPB_ResAvg,  VRPB_ResStdDev, VRPB_CofVar, VRPB_ResMin,   VRPB_ResMax,
                              VRPB_Median,  VRPB_ConfValp,  VRPB_ConfValn, VRPB_Nominal, VRPB_ADTest,
                              VRPB_skewness, VRPB_kurtosis};
        std::string text = "samples " + std::to_string(GetItemIntVar(analysis, VRPB_NumSamples)) + "\n";
        for (int r = 0; r < GetItemTblCount(VRPB_ResVars, analysis); ++r) {
            const char* name = GetItemStrTblVar(VRPB_ResVarName, analysis, r);
            text += std::to_string(GetItemIntTblVar(VRPB_ResVars, analysis, r)) + " " +
                    (name != nullptr ? name : "(null)") + " " +
                    std::to_string(GetItemIntTblVar(VRPB_ResDistrib, analysis, r));
            for (int table : tables)
                text += " " + Hex(GetItemDoubleTblVar(table, analysis, r));
            text += "\n";
        }
        return text;
    }

    // The variables of each result list of the context read from the last
    // sample's result item, doubles in hexadecimal.
    static std::string LastSample(ProbAnalysisContext* context)
    {
        const std::pair<int, int> lists[] = {{PT_LAM_RESULTS, PO_LAM_RESULT},
                                             {PT_ALLOWABLE_RESULTS, PO_STRENGTH},
                                             {PT_LOAD_RESULTS, PO_LOAD_RESPONSE_PART},
                                             {PT_FAILURE_RESULTS, PO_FAILURE_RESULT}};
        std::string text;
        for (const auto& [tag, runObject] : lists) {
            Handle item = context->runObjects[runObject];
            for (int var : *ProbResultList(context, tag))
                if (item != nullptr)
                    text += std::to_string(var) + " " + Hex(GetItemDoubleVar(var, item)) + "\n";
        }
        return text;
    }

    static std::string Hex(double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%a", value);
        return text;
    }

    // Runs the analysis as ProbAnalysisRun does and returns its sample files,
    // the last sample's values and the statistics as one text; empty when a
    // step fails.
    std::string PinnedRun(int kind, int filter, double layerAngleError)
    {
        analysis = nullptr; // a new analysis item for each run
        int reported = -1;
        ProbAnalysisContext* context = NewContext(kind, filter, 50.0, 20.0, layerAngleError, &reported);
        if (context == nullptr)
            return "";
        if (reported != kind || !ProbPrepare(context) || (kind >= 1 && ProbPrepareStrengths(context) < 0) ||
            (kind == 1 && ProbPrepareLoading(context) <= 0) || !ProbRunSamples(context, kind)) {
            ProbDeleteSampleObjects(context);
            ProbFreeContext(context);
            return "";
        }
        std::string text;
        for (int k = 0; k < PROB_SAMPLE_FILE_COUNT; ++k)
            if (!context->sampleFilePaths[k].empty())
                text += "file " + std::to_string(k) + "\n" + ReadWholeFile(context->sampleFilePaths[k]);
        text += "last sample\n" + LastSample(context);
        if (ProbStatsForKind(context, kind) < 0) {
            ProbDeleteSampleObjects(context);
            ProbFreeContext(context);
            return "";
        }
        ProbFinish(context, kind);
        ProbFreeContext(context);
        return text + "statistics\n" + Statistics();
    }
};

TEST_F(ProbPinnedRunTest, SampleFilesAndStatisticsStayTheSame)
{
    struct Case {
        const char* fixture;
        int kind;
        int filter;
        double layerAngleError;
        int criterion;
    } cases[] = {
        {"properties_plies_layers", 0, PF_ELASTIC | PF_THERMAL | PF_MOISTURE | PF_LAYER_ANGLES, 2.0, CRIT_TSAI_WU},
        {"properties_plies", 0, PF_ELASTIC | PF_THERMAL, 0.0, CRIT_TSAI_WU},
        {"properties_expansions", 0, PF_THERMAL | PF_MOISTURE, 0.0, CRIT_TSAI_WU},
        {"load_tsaiwu_every_source", 1,
         PF_ELASTIC | PF_THERMAL | PF_MOISTURE | PF_LAYER_ANGLES | PF_STRENGTHS | PF_LOADS, 2.0, CRIT_TSAI_WU},
        {"load_maxstress_loads_strengths", 1, PF_STRENGTHS | PF_LOADS, 0.0, CRIT_MAX_STRESS},
        {"strength", 2, PF_ELASTIC | PF_STRENGTHS, 0.0, CRIT_TSAI_WU},
    };
    const char* write = std::getenv("KORVAN_PROBSAMPLE_WRITE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        SetItemIntVar(VRG_FFuncNUD, c.criterion, options);
        std::string text = PinnedRun(c.kind, c.filter, c.layerAngleError);
        ASSERT_FALSE(text.empty()) << ProbLastRunError();
        std::string path = std::string(KORVAN_TEST_DATA_DIR) + "/probsample/" + c.fixture + ".txt";
        if (write != nullptr && *write != '\0') {
            std::ofstream(path, std::ios::binary) << text;
            continue;
        }
        EXPECT_EQ(text, ReadWholeFile(path));
        EXPECT_FALSE(SampleObjectsLeft());
        EXPECT_TRUE(TemporaryFiles().empty());
    }
}

TEST_F(ProbPinnedRunTest, AWholeRunGivesTheStatisticsOfTheStepsWithTheirSampleFiles)
{
    // ProbAnalysisRun, which removes its sample files, stores the statistics
    // that the steps store after writing the files in full.
    struct Case {
        int kind;
        int filter;
        double layerAngleError;
    } cases[] = {
        {0, PF_ELASTIC | PF_THERMAL | PF_MOISTURE | PF_LAYER_ANGLES, 2.0},
        {1, PF_ELASTIC | PF_THERMAL | PF_MOISTURE | PF_LAYER_ANGLES | PF_STRENGTHS | PF_LOADS, 2.0},
        {2, PF_ELASTIC | PF_STRENGTHS, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string steps = PinnedRun(c.kind, c.filter, c.layerAngleError);
        size_t at = steps.find("statistics\n");
        ASSERT_NE(at, std::string::npos);
        analysis = nullptr;
        ASSERT_EQ(Run(c.kind, c.filter, 50.0, 20.0, c.layerAngleError), 1) << ProbLastRunError();
        EXPECT_EQ(Statistics(), steps.substr(at + std::string("statistics\n").size()));
        EXPECT_TRUE(TemporaryFiles().empty());
    }
}

// ---------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------

TEST_F(ProbRunTest, ResultListsAndSampleFilesReadBack)
{
    // Filtering keeps the defined values in list order.
    Handle result = AllocItem(IT_LAMRESRF);
    SetItemDoubleVar(2.0, VRL_RF, result);
    SetItemDoubleVar(DBL_MAX, VRL_MS, result);
    SetItemDoubleVar(0.5, VRL_invRF, result);
    std::vector<int> list = {VRL_RF, VRL_MS, VRL_invRF};
    EXPECT_EQ(ProbFilterResultVars(&list, result), 2);
    EXPECT_EQ(list, (std::vector<int>{VRL_RF, VRL_invRF}));

    // Three samples written and read back by variable; a file with fewer
    // values than samples is refused rather than read as zeros.
    ProbAnalysisContext* context = ProbNewContext();
    ASSERT_EQ(ProbOpenSampleFile(context, 3), 1);
    for (double rf : {2.0, 4.0, 1.0}) {
        SetItemDoubleVar(rf, VRL_RF, result);
        SetItemDoubleVar(1.0 / rf, VRL_invRF, result);
        ASSERT_EQ(ProbWriteSampleLine(context->sampleFiles[3], list, result), 1);
    }
    ProbCloseSampleFiles(context);
    double matrix[8] = {}; // room for 2 x 4
    ASSERT_EQ(ProbReadSampleFile(context, 3, matrix, 2, 3), 1);
    const double expected[6] = {2.0, 4.0, 1.0, 0.5, 0.25, 1.0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(matrix[k], expected[k]) << k;
    EXPECT_EQ(ProbReadSampleFile(context, 3, matrix, 2, 4), 0);
    EXPECT_EQ(ProbReadSampleFile(context, 2, matrix, 2, 3), 0);
    ProbFreeContext(context);
    FreeItem(result);
}

TEST_F(ProbRunTest, PlyClassesFollowTheGivenConstants)
{
    // Only E_1 and nu_12 given: an isotropic material, whatever the class
    // said before; a constant completed from them.
    Handle metal = MakePly("AL");
    SetItemIntVar(VRP_Mechanical, 0, metal);
    SetItemDoubleVar(DBL_MAX, VRP_E_2, metal);
    SetItemDoubleVar(DBL_MAX, VRP_G_12, metal);
    SetItemDoubleVar(70e9, VRP_E_1, metal);
    SetItemDoubleVar(0.3, VRP_nu_12, metal);
    Handle holder = AllocItem(IT_LAMINATE);
    SetItemHandleTblVar(VRL_PlyRefList, 0, holder, metal);
    ProbSetPlyClasses(holder);
    EXPECT_EQ(GetItemIntVar(metal, VRP_Mechanical), 1);
    ExpectRelative(GetItemDoubleVar(VRP_G_12, metal), 70e9 / 2.6, 1e-9, 0.0, "G_12");
    FreeItem(holder);
}

TEST(ProbProgressTest, StepsBySampleCount)
{
    struct Case {
        int n, step, perStep;
    } cases[] = {{10, 10, 1}, {10000, 10, 1000}, {10001, 5, 500}, {20001, 2, 400}, {100001, 1, 1000}};
    for (const Case& c : cases) {
        int step = 0, perStep = 0;
        ProbProgressStep(c.n, &step, &perStep);
        EXPECT_EQ(step, c.step) << c.n;
        EXPECT_EQ(perStep, c.perStep) << c.n;
    }
}

TEST_F(ProbRunTest, ASampleLineWritesMarkersAsZero)
{
    Handle result = AllocItem(IT_LAMRESRF);
    SetItemDoubleVar(DBL_MAX, VRL_RF, result);
    SetItemDoubleVar(-2.5, VRL_MS, result);
    SetItemDoubleVar(1234.5, VRL_invRF, result);
    std::string path = scratch / "line.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ProbWriteSampleLine(file, {VRL_RF, VRL_MS, VRL_invRF}, result), 1);
    std::fclose(file);
    EXPECT_EQ(ReadWholeFile(path), " 0.000000e+00   -2.500000e+00  1.234500e+03  \n");
    FreeItem(result);
}

// Runs the check in the C numeric locale, then, where it is installed, in
// one with a comma as the decimal point, and restores the locale.
template <typename Check>
void InCAndCommaLocales(const Check& check)
{
    check("C");
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        check("de_DE.UTF-8");
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
}

// The sample files hold what printf's " %-14.6e" gives, in the process's
// numeric locale: rounding at the sixth digit (ties, carries into the
// exponent), subnormals, signed zeros and a comma as the decimal point.
TEST_F(ProbRunTest, ASampleLineFormatsEachValueAsPrintfDoes)
{
    std::vector<double> values = {0.0,      -0.0,     1.0,        -1.0,        9.9999995,  9.99999949999,
                                  1.0000005, 0.1234565, 2.5e-7,   -1.7e308,    1.7e308,    4.9e-324,
                                  2.2250738585072014e-308, 123456789012345.0, -9.9999996e-100, 1e100};
    std::mt19937_64 random(4711);
    for (int i = 0; i < 500; ++i) {
        std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
        std::uniform_int_distribution<int> exponent(-300, 300);
        values.push_back(std::ldexp(mantissa(random), exponent(random)));
    }
    Handle result = AllocItem(IT_LAMRESRF);
    auto check = [&](const char* localeName) {
        std::string path = scratch / "lines.txt";
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::string expected;
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            SetItemDoubleVar(values[i], VRL_RF, result);
            SetItemDoubleVar(values[i + 1], VRL_MS, result);
            ASSERT_EQ(ProbWriteSampleLine(file, {VRL_RF, VRL_MS}, result), 1);
            char line[128];
            std::snprintf(line, sizeof line, " %-14.6e %-14.6e\n", values[i], values[i + 1]);
            expected += line;
        }
        std::fclose(file);
        EXPECT_EQ(ReadWholeFile(path), expected) << localeName;
    };
    InCAndCommaLocales(check);
    FreeItem(result);
}

// Values of every decimal exponent around the range the sample lines format
// without to_chars, at, just below and just above ties of the seventh digit
// and at the carries into the next exponent, format as printf's " %-14.6e".
TEST_F(ProbRunTest, ASampleLineFormatsTiesOfEveryExponentAsPrintfDoes)
{
    std::vector<double> values;
    std::mt19937_64 random(815);
    std::uniform_int_distribution<int> digits(1000000, 9999999);
    for (int exponent = -18; exponent <= 30; ++exponent) {
        const double scale = std::pow(10.0, exponent - 6);
        for (double seven : {digits(random) + 0.5, 9999999.5, 1000000.5, 9999999.0, 1000000.0})
            for (double value : {seven * scale, -seven * scale}) {
                values.push_back(std::nextafter(value, 0.0));
                values.push_back(value);
                values.push_back(std::nextafter(value, 2.0 * value));
            }
    }
    Handle result = AllocItem(IT_LAMRESRF);
    std::string path = scratch / "ties.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::string expected;
    for (double value : values) {
        SetItemDoubleVar(value, VRL_RF, result);
        ASSERT_EQ(ProbWriteSampleLine(file, {VRL_RF}, result), 1);
        char line[64];
        std::snprintf(line, sizeof line, " %-14.6e\n", value);
        expected += line;
    }
    std::fclose(file);
    EXPECT_EQ(ReadWholeFile(path), expected);
    FreeItem(result);
}

// The values a run keeps as it writes the sample lines are, bit for bit,
// those the statistics would read back from the file, in the C locale and
// with a comma as the decimal point: values formatted directly, through
// to_chars (ties, the ends of the direct range), signed zeros and the
// markers written as 0.
TEST_F(ProbRunTest, KeptSampleValuesEqualTheFileReadBack)
{
    std::vector<double> values = {0.0, -0.0, 1.0, -2.5, 9.9999995, 1.0000005, 0.1234565, 2.5e-7, 1e-16, 9.99e-17,
                                  1e29, 9.9999994e28, -1.7e308, 1.7e308, 4.9e-324, 1e100, -9.9999996e-100};
    std::mt19937_64 random(4711);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-80, 120);
    for (int i = 0; i < 400; ++i)
        values.push_back(std::ldexp(mantissa(random), exponent(random)));
    Handle result = AllocItem(IT_LAMRESRF);
    auto check = [&](const char* localeName) {
        ProbAnalysisContext* context = ProbNewContext();
        ASSERT_EQ(ProbOpenSampleFile(context, 0), 1);
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            SetItemDoubleVar(values[i], VRL_RF, result);
            SetItemDoubleVar(values[i + 1], VRL_MS, result);
            ASSERT_EQ(ProbWriteSampleLine(context->sampleFiles[0], {VRL_RF, VRL_MS}, result, &context->sampleValues[0]),
                      1);
        }
        ProbCloseSampleFiles(context);
        // The same values kept without writing the lines.
        std::vector<double> keptOnly;
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            SetItemDoubleVar(values[i], VRL_RF, result);
            SetItemDoubleVar(values[i + 1], VRL_MS, result);
            ProbKeepSampleLine({VRL_RF, VRL_MS}, result, &keptOnly);
        }
        const int n = static_cast<int>(values.size() / 2);
        std::vector<double> read(values.size());
        ASSERT_EQ(ProbReadSampleFile(context, 0, read.data(), 2, n), 1);
        ASSERT_EQ(context->sampleValues[0].size(), values.size() / 2 * 2);
        ASSERT_EQ(keptOnly.size(), values.size() / 2 * 2);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < 2; ++j) {
                EXPECT_EQ(std::bit_cast<uint64_t>(context->sampleValues[0][2 * i + j]),
                          std::bit_cast<uint64_t>(read[static_cast<size_t>(j) * n + i]))
                    << localeName << " " << values[2 * i + j];
                EXPECT_EQ(std::bit_cast<uint64_t>(keptOnly[2 * i + j]),
                          std::bit_cast<uint64_t>(read[static_cast<size_t>(j) * n + i]))
                    << localeName << " " << values[2 * i + j];
            }
        ProbFreeContext(context);
    };
    InCAndCommaLocales(check);
    FreeItem(result);
}

TEST_F(ProbRunTest, EachResultVariableGetsTheStatisticsOfItsOwnSamples)
{
    // Six variables: the second's samples repeat the first's, the fourth's
    // differ from the third's in the last sample only, the fifth's repeat
    // the third's and the sixth's the fourth's, after others. Each stored
    // row is the row of its own samples.
    constexpr int n = 200;
    constexpr int count = 6;
    std::mt19937_64 random(5);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::vector<double>> columns(count, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        columns[0][i] = columns[1][i] = 3.0 + 0.1 * normal(random);
        columns[2][i] = columns[3][i] = std::exp(0.3 * normal(random));
    }
    columns[3][n - 1] = 100.0;
    columns[4] = columns[2];
    columns[5] = columns[3];
    ExpectStatisticsOfOwnSamples(columns, {VRL_E_x, VRL_E_y, VRL_G_xy, VRL_nu_xy, VRL_nu_yx, VRL_E_f_x});
    EXPECT_NE(GetItemDoubleTblVar(VRPB_ResMax, analysis, 3), GetItemDoubleTblVar(VRPB_ResMax, analysis, 2));
}

TEST_F(ProbRunTest, VariablesThatMoveTogetherGetTheStatisticsOfTheirOwnSamples)
{
    // The first variable's samples (rounded, so that some repeat) and
    // others that rise or fall with them, some with equal values or with
    // values in another order where the first's repeat, and some that only
    // nearly follow them: a zero, two samples swapped, one sample far off.
    constexpr int n = 200;
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> base(n);
    for (double& v : base)
        v = std::round((3.0 + 0.1 * normal(random)) * 1000.0) / 1000.0;
    auto column = [&](auto f) {
        std::vector<double> values(n);
        for (int i = 0; i < n; ++i)
            values[static_cast<size_t>(i)] = f(i, base[static_cast<size_t>(i)]);
        return values;
    };
    std::vector<std::vector<double>> columns = {
        base,
        column([](int, double x) { return std::exp(x); }),
        column([](int, double x) { return 10.0 - 2.0 * x; }),
        column([](int, double x) { return std::round(x * 20.0) / 20.0; }),
        column([&](int, double x) { return x + 1e-6 * normal(random); }),
        column([&](int, double x) { return -x - 1e-6 * normal(random); }),
        column([](int i, double x) { return i == 17 ? 0.0 : std::exp(x); }),
        column([](int, double x) { return 2.0 * x; }),
        column([](int i, double x) { return i == 90 ? 100.0 : x; }),
    };
    ASSERT_NE(base[3], base[150]);
    std::swap(columns[7][3], columns[7][150]);
    ExpectStatisticsOfOwnSamples(columns, {VRL_E_x, VRL_E_y, VRL_G_xy, VRL_nu_xy, VRL_nu_yx, VRL_E_f_x, VRL_E_f_y,
                                           VRL_G_f_xy, VRL_h_t});
}

TEST(ProbStatisticsTest, SampleQuantilesWithoutADistribution)
{
    struct Case {
        std::vector<double> values;
        double low, high, median;
    } cases[] = {
        {{1, 2, 3, 4, 5}, 1.0, 5.0, 3.0},
        {{1, 2, 3, 4}, 1.0, 3.5, 2.5},
        {{7}, 7.0, 7.0, 7.0},
    };
    for (const Case& c : cases) {
        double row[PROB_STATS_ROW_SIZE] = {};
        row[PSR_CONF_P] = 0.05;
        row[PSR_CONF_N] = 0.95;
        row[PSR_MEDIAN] = 0.5;
        int distribution = PD_NONE, status = 0;
        int n = static_cast<int>(c.values.size());
        ProbEstQuantiles(row, c.values.data(), &distribution, n, &status);
        EXPECT_EQ(row[PSR_CONF_P], c.low) << n;
        EXPECT_EQ(row[PSR_CONF_N], c.high) << n;
        EXPECT_EQ(row[PSR_MEDIAN], c.median) << n;
        EXPECT_EQ(row[PSR_MIN], c.values.front()) << n;
        EXPECT_EQ(row[PSR_MAX], c.values.back()) << n;
    }
}

TEST(ProbStatisticsTest, WholeRowsOfSmallSamples)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        double mean, sd, cov;
        int distribution;
        double confP, confN, median;
    } cases[] = {
        // Mean 5, sum of squares 32, sample sd sqrt(32 / 7).
        {"spread", {9, 2, 4, 4, 5, 4, 7, 5}, 5.0, std::sqrt(32.0 / 7.0), std::sqrt(32.0 / 7.0) / 5.0, -1, 0, 0, 0},
        {"constant", {3, 3, 3}, 3.0, 0.0, 0.0, PD_NONE, 3.0, 3.0, 3.0},
        {"degenerate", {0, 0}, 0.0, 0.0, 0.0, PD_NONE, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> values = c.values;
        double row[PROB_STATS_ROW_SIZE] = {};
        int distribution = -7;
        ProbEstimateRow(row, values.data(), &distribution, static_cast<int>(values.size()), 95.0);
        EXPECT_NEAR(row[PSR_MEAN], c.mean, 1e-12);
        EXPECT_NEAR(row[PSR_STD_DEV], c.sd, 1e-12);
        EXPECT_NEAR(row[PSR_COV], c.cov, 1e-12);
        if (c.distribution >= 0) {
            EXPECT_EQ(distribution, c.distribution);
            EXPECT_EQ(row[PSR_CONF_P], c.confP);
            EXPECT_EQ(row[PSR_CONF_N], c.confN);
            EXPECT_EQ(row[PSR_MEDIAN], c.median);
        }
    }
}

TEST(ProbStatisticsTest, QuantilesOfASelectedDistribution)
{
    // Normal (mean 5, sd 2): mean -+ 1.644854 sd; Weibull (lambda 2, k 1.5):
    // lambda (-ln(1 - q))^(1 / k).
    auto weibull = [](double q) { return 2.0 * std::pow(-std::log(1.0 - q), 1.0 / 1.5); };
    struct Case {
        int distribution;
        int slot1, slot2;
        double parameter1, parameter2;
        double low, high, median;
    } cases[] = {
        {PD_NORMAL, PSR_MEAN, PSR_STD_DEV, 5.0, 2.0, 5.0 - 1.644854 * 2.0, 5.0 + 1.644854 * 2.0, 5.0},
        {PD_WEIBULL, PSR_WEIBULL_LAMBDA, PSR_WEIBULL_K, 2.0, 1.5, weibull(0.05), weibull(0.95), weibull(0.5)},
    };
    const double sorted[] = {1.0, 2.0, 3.0};
    for (const Case& c : cases) {
        double row[PROB_STATS_ROW_SIZE] = {};
        row[c.slot1] = c.parameter1;
        row[c.slot2] = c.parameter2;
        row[PSR_CONF_P] = 0.05;
        row[PSR_CONF_N] = 0.95;
        row[PSR_MEDIAN] = 0.5;
        int distribution = c.distribution, status = 0;
        ProbEstQuantiles(row, sorted, &distribution, 3, &status);
        EXPECT_NEAR(row[PSR_CONF_P], c.low, 1e-5) << c.distribution;
        EXPECT_NEAR(row[PSR_CONF_N], c.high, 1e-5) << c.distribution;
        EXPECT_NEAR(row[PSR_MEDIAN], c.median, 1e-5) << c.distribution;
        EXPECT_EQ(row[PSR_MIN], 1.0);
        EXPECT_EQ(row[PSR_MAX], 3.0);
    }
}

TEST(ProbStatisticsTest, AndersonDarlingAgainstHandSums)
{
    // Values -1 and 1 against the standard normal: S = 2 ln Phi(-1) + 6 ln
    // Phi(1), A^2 = -2 - S / 2, times 1 + 0.75 / 2 + 2.25 / 4.
    auto Phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
    const double values[] = {-1.0, 1.0};
    double S = 2.0 * std::log(Phi(-1.0)) + 6.0 * std::log(Phi(1.0));
    EXPECT_NEAR(AndersonDarlingNormal(2, values, 0.0, 1.0, 0), (-2.0 - S / 2.0) * 1.9375, 1e-6);

    // The logarithms of e^-1 and e^1 give the same sum.
    const double exponentials[] = {std::exp(-1.0), std::exp(1.0)};
    EXPECT_NEAR(AndersonDarlingNormal(2, exponentials, 0.0, 1.0, 1), (-2.0 - S / 2.0) * 1.9375, 1e-6);

    // Weibull k = 1, lambda = 1 (exponential): F(x) = 1 - e^-x.
    const double w[] = {0.5, 2.0};
    auto F = [](double x) { return 1.0 - std::exp(-x); };
    double Sw = 1.0 * (std::log(F(0.5)) + std::log(1.0 - F(2.0))) + 3.0 * (std::log(F(2.0)) + std::log(1.0 - F(0.5)));
    EXPECT_NEAR(AndersonDarlingWeibull(2, w, 1.0, 1.0), (-2.0 - Sw / 2.0) * (1.0 + 0.2 / std::sqrt(2.0)), 1e-12);

    // Repeated values: -1, -1, 1 give S = 1 (ln Phi(-1) + ln(1 - Phi(1)))
    // + 3 (ln Phi(-1) + ln(1 - Phi(-1))) + 5 (ln Phi(1) + ln(1 - Phi(-1))).
    const double repeated[] = {-1.0, -1.0, 1.0};
    double Sr = 1.0 * (std::log(Phi(-1.0)) + std::log(1.0 - Phi(1.0))) +
                3.0 * (std::log(Phi(-1.0)) + std::log(1.0 - Phi(-1.0))) +
                5.0 * (std::log(Phi(1.0)) + std::log(1.0 - Phi(-1.0)));
    EXPECT_NEAR(AndersonDarlingNormal(3, repeated, 0.0, 1.0, 0), (-3.0 - Sr / 3.0) * (1.0 + 0.25 + 0.25), 1e-6);

    EXPECT_EQ(AndersonDarlingNormal(2, values, 0.0, 0.0, 0), DBL_MAX);

    // A value at F = 1 or F = 0 (1 - F or F rounds to 0, its logarithm is
    // -infinity) leaves the statistic undefined, wherever it stands.
    const double beyondOne[] = {0.99, 1.0, 1.05}; // 1.05^1000 = e^48.8
    EXPECT_EQ(AndersonDarlingWeibull(3, beyondOne, 1000.0, 1.0), DBL_MAX);
    const double farOut[][4] = {{-1.0, 0.0, 0.5, 40.0}, {-40.0, 0.0, 0.5, 1.0}, {-1.0, 0.0, 40.0, 40.0}};
    for (const auto& sample : farOut)
        EXPECT_EQ(AndersonDarlingNormal(4, sample, 0.0, 1.0, 0), DBL_MAX) << sample[0] << " " << sample[3];
}

TEST(ProbStatisticsTest, SortedSamplesAreThoseOfStdSort)
{
    // The same bits in the same order as std::sort, for samples that take
    // the buckets and for those that must not: signed zeros, infinities,
    // crowded values, a range beyond the largest double.
    std::mt19937_64 random(17);
    std::normal_distribution<double> normal(3.0e-3, 0.2e-3);
    auto sample = [&](int n, double scale) {
        std::vector<double> values(static_cast<size_t>(n));
        for (double& v : values)
            v = scale * normal(random);
        return values;
    };
    std::vector<std::pair<const char*, std::vector<double>>> cases = {
        {"normal", sample(1000, 1.0)},
        {"negative", sample(999, -1e6)},
        {"short", sample(7, 1.0)},
        {"two values", {}},
        {"repeated", {}},
        {"an outlier", sample(500, 1.0)},
        {"signed zeros", sample(300, 1.0)},
        {"infinity", sample(300, 1.0)},
        {"whole range", sample(300, 1.0)},
        {"subnormal spread", {}},
        {"equal", std::vector<double>(100, 2.5)},
    };
    for (int i = 0; i < 400; ++i) {
        cases[3].second.push_back(i % 2 == 0 ? 1.0 : 1.0 + 0x1p-52);
        cases[4].second.push_back(std::round(normal(random) * 1e6) / 1e6);
        cases[9].second.push_back((i % 7 + 1) * 0x1p-1070);
    }
    cases[5].second[250] = 1e6;
    for (int i = 0; i < 300; i += 10)
        cases[6].second[static_cast<size_t>(i)] = i % 20 == 0 ? -0.0 : 0.0;
    cases[7].second[10] = -HUGE_VAL;
    cases[8].second[0] = -DBL_MAX;
    cases[8].second[1] = DBL_MAX;
    for (const auto& [what, values] : cases) {
        SCOPED_TRACE(what);
        std::vector<double> expected = values, sorted = values;
        std::sort(expected.begin(), expected.end());
        ProbSortSample(sorted.data(), static_cast<int>(sorted.size()));
        ASSERT_EQ(sorted.size(), expected.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(sorted[i]), std::bit_cast<uint64_t>(expected[i])) << i;
    }
}

TEST(ProbStatisticsTest, TheFitOfARowIsTheBestOfTheThreeWholeStatistics)
{
    // Whatever the row's estimators skip, its fit and distribution are those
    // that the three statistics computed over the whole sample select.
    std::mt19937_64 random(29);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    struct Case {
        const char* what;
        int n;
        std::function<double()> draw;
    } cases[] = {
        {"normal", 1000, [&] { return 10.0 + normal(random); }},
        {"narrow normal", 1000, [&] { return 3.0 * (1.0 + 0.002 * normal(random)); }},
        {"log-normal", 1000, [&] { return std::exp(0.5 * normal(random)); }},
        {"wide log-normal", 300, [&] { return std::exp(1.5 * normal(random)); }},
        {"Weibull k = 3", 1000, [&] { return 2.0 * std::pow(-std::log(1.0 - uniform(random)), 1.0 / 3.0); }},
        {"Weibull k = 30", 500, [&] { return 2.0 * std::pow(-std::log(1.0 - uniform(random)), 1.0 / 30.0); }},
        {"uniform", 1000, [&] { return 1.0 + uniform(random); }},
        {"small normal", 12, [&] { return 5.0 + normal(random); }},
        {"small Weibull", 40, [&] { return std::pow(-std::log(1.0 - uniform(random)), 0.5); }},
    };
    std::set<int> picked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> values(static_cast<size_t>(c.n));
        for (double& v : values)
            v = c.draw();
        double row[PROB_STATS_ROW_SIZE] = {};
        int distribution = -1;
        ProbEstimateRow(row, values.data(), &distribution, c.n, 90.0);
        const double* sorted = values.data();
        double A[3] = {AndersonDarlingNormal(c.n, sorted, row[PSR_MEAN], row[PSR_STD_DEV], 0), DBL_MAX, DBL_MAX};
        if (sorted[0] > 0.0) {
            A[1] = AndersonDarlingNormal(c.n, sorted, row[PSR_LOG_MU], row[PSR_LOG_SIGMA], 1);
            A[2] = AndersonDarlingWeibull(c.n, sorted, row[PSR_WEIBULL_K], row[PSR_WEIBULL_LAMBDA]);
        }
        int expected = -1;
        double fit = ProbSelectBestFit(&expected, A);
        EXPECT_EQ(distribution, expected);
        EXPECT_EQ(std::bit_cast<uint64_t>(row[PSR_FIT]), std::bit_cast<uint64_t>(fit)) << fit;
        picked.insert(expected);
    }
    // The table reaches each choice.
    EXPECT_EQ(picked, (std::set<int>{PD_NONE, PD_NORMAL, PD_LOGNORMAL, PD_WEIBULL}));
}

TEST(ProbStatisticsTest, TheFitOfEveryShapeAndSizeIsThatOfTheWholeStatistics)
{
    // Samples where the candidates run close (a normal of small spread fits
    // the log-normal almost as well), where any of them leads by far, where
    // the log-normal spread is tiny, and where none fits: whichever
    // candidate is computed first and however early the others stop, the
    // fit and distribution are those of the three whole statistics.
    std::mt19937_64 random(41);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    auto weibull = [&](double k) { return std::pow(-std::log(1.0 - uniform(random)), 1.0 / k); };
    const std::vector<std::pair<const char*, std::function<double()>>> shapes = {
        {"normal, 5 %", [&] { return 1.0 + 0.05 * normal(random); }},
        {"log-normal, 5 %", [&] { return std::exp(0.05 * normal(random)); }},
        {"log-normal, 40 %", [&] { return std::exp(0.4 * normal(random)); }},
        {"log-normal, 1e-6", [&] { return 7.0 * std::exp(1e-6 * normal(random)); }},
        {"Weibull k = 5", [&] { return 3.0 * weibull(5.0); }},
        {"Weibull k = 25", [&] { return weibull(25.0); }},
        {"two modes", [&] { return (uniform(random) < 0.5 ? 1.0 : 1.3) + 0.02 * normal(random); }},
        {"uniform", [&] { return 2.0 + uniform(random); }},
        {"negative normal", [&] { return -1.0 + 0.3 * normal(random); }},
    };
    for (const auto& [what, draw] : shapes)
        for (int n : {16, 100, 1000})
            for (int repeat = 0; repeat < 4; ++repeat) {
                SCOPED_TRACE(testing::Message() << what << ", n = " << n << ", sample " << repeat);
                std::vector<double> values(static_cast<size_t>(n));
                for (double& v : values)
                    v = draw();
                double row[PROB_STATS_ROW_SIZE] = {};
                int distribution = -1;
                ProbEstimateRow(row, values.data(), &distribution, n, 90.0);
                const double* sorted = values.data();
                double A[3] = {AndersonDarlingNormal(n, sorted, row[PSR_MEAN], row[PSR_STD_DEV], 0), DBL_MAX,
                               DBL_MAX};
                if (sorted[0] > 0.0) {
                    A[1] = AndersonDarlingNormal(n, sorted, row[PSR_LOG_MU], row[PSR_LOG_SIGMA], 1);
                    A[2] = AndersonDarlingWeibull(n, sorted, row[PSR_WEIBULL_K], row[PSR_WEIBULL_LAMBDA]);
                }
                int expected = -1;
                const double fit = ProbSelectBestFit(&expected, A);
                ASSERT_EQ(distribution, expected);
                ASSERT_EQ(std::bit_cast<uint64_t>(row[PSR_FIT]), std::bit_cast<uint64_t>(fit)) << fit;
            }
}

TEST(ProbStatisticsTest, TheBestFitIsTheSmallestRatioToItsCriticalValue)
{
    struct Case {
        double A[3];
        int distribution;
        double statistic;
    } cases[] = {
        {{0.5, 0.8, 0.9}, PD_NORMAL, 0.5},
        {{0.9, 0.5, 0.4}, PD_WEIBULL, 0.4},
        {{1.0, 0.76, 2.0}, PD_NONE, 0.76},   // the winner fails its test
        {{0.6, 0.6, DBL_MAX}, PD_NORMAL, 0.6}, // a tie goes to the earlier
    };
    for (const Case& c : cases) {
        int distribution = -1;
        EXPECT_EQ(ProbSelectBestFit(&distribution, c.A), c.statistic);
        EXPECT_EQ(distribution, c.distribution);
    }
}

}  // namespace
