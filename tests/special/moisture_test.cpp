// Tests of the moisture diffusion analysis: the time to 99.9 % saturation of
// one ply against the closed-form Fickian series (Crank, The Mathematics of
// Diffusion, eq. 4.18) and its scaling with h^2, a saturated start, the
// humidity condition between plies, the steady temperature profile, the grid
// and item counts, the banded against the dense solution, when the
// diffusion data count as varying, and bad input.
#include "laminate/laminate_fixture.h"

#include "macro/macro.h"
#include "special/moisture_internal.h"
#include "support/messages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double Ta = 5000.0;  // activation temperature, K
constexpr double D0 = 5e-7;    // m^2/s: about 1e-13 m^2/s at 50 degrees C
constexpr double Rho = 1500.0; // kg/m^3

// The diffusivity at T degrees C.
double D(double T)
{
    // Arrhenius law; the shift by 273.15 turns degrees C into kelvin.
    return D0 * std::exp(-Ta / (T + 273.15));
}

// The time at which a plate of thickness h, exposed on both faces, reaches
// 99.9 % of its saturation content: 1 - sum 8 / ((2k+1)^2 pi^2)
// exp(-(2k+1)^2 pi^2 D t / h^2) = 0.999, by bisection.
double FickTime999(double h, double diffusivity)
{
    // The saturated fraction at time t. Close to 0.999 the first term dominates and 200 terms are
    // far more than enough; only near t = 0 does the cut-off show.
    auto fraction = [&](double t) {
        double sum = 0.0;
        for (int k = 0; k < 200; ++k) {
            const double m = 2.0 * k + 1.0;
            sum += 8.0 / (m * m * PI * PI) * std::exp(-m * m * PI * PI * diffusivity * t / (h * h));
        }
        return 1.0 - sum;
    };
    // The root lies near 0.68 h^2 / D, well inside the bracket: 8 / pi^2 exp(-pi^2 x) = 0.001
    // gives x = 0.679. For 2 mm at 50 degrees C that is about 2.9e7 s.
    double lo = 0.0, hi = 10.0 * h * h / diffusivity;
    // The fraction rises with time, so a midpoint below 0.999 becomes the lower bound. 200
    // halvings take the interval down to the resolution of a double.
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2.0;
        (fraction(mid) < 0.999 ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}

class MoistureTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        // The specification is global, so it is reset before and after each test. The solver
        // switch is reset in TearDown, which also runs when an ASSERT ends a test early.
        MoistureSpec = MoistureDiffusionSpec();
    }
    void TearDown() override
    {
        MoistureSpec = MoistureDiffusionSpec();
        MoistureUseDenseSolver = false;
        LaminateTest::TearDown();
    }

    static Handle DiffusingPly(const char* name, double a, double b, double lambda3, double t)
    {
        PlyConstants k = CarbonEpoxy;
        k.t = t;
        Handle ply = MakePly(name, k);
        SetItemDoubleVar(Rho, VRP_rho, ply);
        SetItemDoubleVar(lambda3, VRP_lambda_3, ply);
        // The ply stores the activation temperature in degrees C, 4726.85, while D() uses the same
        // quantity as 5000 K.
        SetItemDoubleVar(Ta - 273.15, VRP_diffus_c, ply);
        SetItemDoubleVar(D0, VRP_diffus_d, ply);
        // a and b define the saturation content a phi^b rho.
        SetItemDoubleVar(a, VRP_moist_max_a, ply);
        SetItemDoubleVar(b, VRP_moist_max_b, ply);
        return ply;
    }

    // A laminate of the plies, one layer each, current.
    static Handle LaminateOf(std::initializer_list<const char*> plies)
    {
        Handle laminate = MakeLaminate("M");
        for (const char* ply : plies)
            Layer(ply, 0.0);
        // The layers are rebuilt once all of them are added; tests that build a laminate by hand
        // do the same.
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(Rho, VRL_rho, laminate);
        return laminate;
    }

    static void FinalEnvironment(double Tt, double Tb, double phi)
    {
        // Without this flag the final environment is ignored. Both faces get the same humidity,
        // the temperatures may differ.
        MoistureSpec.finalState = 1;
        MoistureSpec.final = {Tt, Tb, phi, phi};
    }

    // Tests that run the analysis repeatedly read item 0 each time, which relies on a successful
    // run replacing the earlier result.
    static Handle Result() { return GetNthItem(0, IT_MOISTRES); }

    static std::vector<Handle> ChildrenOfType(Handle parent, int type)
    {
        // Collects direct children in sibling order. The profile tests depend on that order, as
        // they address grid nodes by index.
        std::vector<Handle> items;
        for (Handle child = FirstChild(parent); child != nullptr; child = child->next)
            if (child->type == type)
                items.push_back(child);
        return items;
    }

    // The environment item of the phase.
    static Handle Phase(int phase)
    {
        // Phases count from 1 with the cycles first: with one cycle, 1 is the cycle and 2 the
        // final environment; without cycles the final environment is 1.
        for (Handle environment : ChildrenOfType(Result(), IT_ENVIRON))
            if (GetItemIntVar(environment, VRTM_cycle) == phase)
                return environment;
        return nullptr;
    }
};

TEST_F(MoistureTest, OnePlyReachesSaturationInTheFickianTimeWhichScalesWithTheSquareOfTheThickness)
{
    double times[2];
    for (int k = 0; k < 2; ++k) {
        const double h = k == 0 ? 2e-3 : 4e-3;
        DiffusingPly(k == 0 ? "thin" : "thick", 0.015, 1.0, 0.5, h);
        LaminateOf({k == 0 ? "thin" : "thick"});
        FinalEnvironment(50.0, 50.0, 0.85);
        ASSERT_EQ(RunMoistureDiffusion(), 1);
        times[k] = GetItemDoubleVar(VRMO_time999, Result());
        // The 1 % tolerance leaves room for the error of the grid and the time steps against the
        // exact series.
        ExpectRelative(times[k], FickTime999(h, D(50.0)), 0.01, 0.0, "time to 99.9 %");
    }
    ExpectRelative(times[1] / times[0], 4.0, 0.01, 0.0, "h^2 scaling");
    // The last average is 99.9 % of the saturation content a phi^b rho.
    std::vector<Handle> history = ChildrenOfType(Result(), IT_MOISTDIFF);
    ASSERT_FALSE(history.empty());
    // With b = 1 this is 0.999 * 0.015 * 0.85 * 1500 = 19.1 kg/m^3.
    ExpectRelative(GetItemDoubleVar(VRMT_c, history.back()), 0.999 * 0.015 * 0.85 * Rho, 2e-3, 0.0, "last average");
    ExpectRelative(GetItemDoubleVar(VRMT_m_rel, history.back()), 0.999, 2e-3, 0.0, "relative content");
    EXPECT_EQ(MacroCoordinateLists[0]->count, static_cast<int>(history.size()));
    // Before the final phase computes its saturation there is no reference.
    EXPECT_EQ(GetItemDoubleVar(VRMT_m_rel, history.front()), DBL_MAX);
}

TEST_F(MoistureTest, AStepThatCannotBeSolvedIsReportedInEveryRunAndLeavesTheTimeUndefined)
{
    // Exponents of 0 on both sides leave the humidity condition without
    // terms: neither saturation nor step can be solved.
    DiffusingPly("A", 0.010, 0.0, 0.5, 1e-3);
    DiffusingPly("B", 0.010, 0.0, 0.5, 1e-3);
    LaminateOf({"A", "B"});
    FinalEnvironment(50.0, 50.0, 0.5);
    // The second run makes sure that a failure in the first neither silences the message nor
    // leaves a time behind.
    for (int run = 0; run < 2; ++run) {
        MessageRecorder messages;
        // The run still counts as done and returns 1; the failure shows in the undefined time and
        // the message.
        ASSERT_EQ(RunMoistureDiffusion(), 1);
        EXPECT_EQ(GetItemDoubleVar(VRMO_time999, Result()), DBL_MAX);
        EXPECT_NE(std::find(messages.Lines().begin(), messages.Lines().end(),
                            "Internal error in iteration (no inverse matrix)"),
                  messages.Lines().end())
            << "run " << run;
    }
}

TEST_F(MoistureTest, ASaturatedStartInTheFinalEnvironmentNeedsNoTime)
{
    DiffusingPly("P", 0.015, 1.5, 0.5, 2e-3);
    LaminateOf({"P"});
    FinalEnvironment(40.0, 40.0, 0.7);
    MoistureSpec.initialState = 1;
    // Start and end are the same state, so the 99.9 % level is met at once and the time is exactly
    // 0.
    MoistureSpec.initial = MoistureSpec.final;
    ASSERT_EQ(RunMoistureDiffusion(), 1);
    EXPECT_EQ(GetItemDoubleVar(VRMO_time999, Result()), 0.0);
}

TEST_F(MoistureTest, TwoPliesOfExponentOneKeepTheirRelativeHumidityEqualAtTheInterface)
{
    DiffusingPly("A", 0.010, 1.0, 0.5, 1e-3);
    DiffusingPly("B", 0.030, 1.0, 0.5, 1e-3);
    LaminateOf({"A", "B"});
    FinalEnvironment(60.0, 60.0, 0.9);
    MoistureSpec.cyclesInUse = 1;
    MoistureSpec.cycleCount = 1;
    // One day at 60 degrees C with humidity 0.9 on one face and 0 on the other, so that moisture
    // flows through the interface.
    MoistureSpec.cycles[0] = {1, 1, 86400.0, 60.0, 60.0, 0.9, 0.0};
    ASSERT_EQ(RunMoistureDiffusion(), 1);
    for (int phase : {1, 2}) {
        std::vector<Handle> profile = ChildrenOfType(Phase(phase), IT_MOISTDIST);
        // Two runs of 20 intervals: 42 nodes and one repeating the last.
        ASSERT_EQ(profile.size(), 43u);
        // Nodes 20 and 21 are the two sides of the interface. With exponent 1 the relative
        // humidity is c / (rho a), so c itself jumps by the ratio of the a values, 3, while this
        // quotient stays equal.
        const double above = GetItemDoubleVar(VRMD_c, profile[20]) / (Rho * 0.010);
        const double below = GetItemDoubleVar(VRMD_c, profile[21]) / (Rho * 0.030);
        ExpectRelative(below, above, 1e-9, 1e-12, "c / (rho a) at the interface in phase " + std::to_string(phase));
        EXPECT_NEAR(GetItemDoubleVar(VRMD_z, profile[21]) - GetItemDoubleVar(VRMD_z, profile[20]), 1e-9, 1e-15);
        // Guards against a dry interface, where the comparison of 0 with 0 would pass.
        EXPECT_GT(above, 0.0);
    }
}

TEST_F(MoistureTest, TheTemperatureDropsAcrossEachPlyInProportionToItsResistance)
{
    DiffusingPly("A", 0.010, 1.0, 0.2, 1e-3);
    DiffusingPly("B", 0.010, 1.0, 0.6, 3e-3);
    LaminateOf({"A", "B"});
    FinalEnvironment(20.0, 100.0, 0.5);
    ASSERT_EQ(RunMoistureDiffusion(), 1);
    std::vector<Handle> profile = ChildrenOfType(Phase(1), IT_TEMPDIST);
    // Run A: 1 mm of 4 mm, 20 intervals; run B: 30 intervals.
    ASSERT_EQ(profile.size(), 21u + 31u + 1u);
    // Thickness over conductivity gives 0.005 for both plies, so each takes half of the 80
    // degrees: the interface is at 60 and the middle of ply A, node 10, at 40.
    const double rA = 1e-3 / 0.2, rB = 3e-3 / 0.6;
    const double interface = 20.0 + rA / (rA + rB) * 80.0;
    EXPECT_NEAR(GetItemDoubleVar(VRTD_T, profile[20]), interface, 1e-9);
    EXPECT_NEAR(GetItemDoubleVar(VRTD_T, profile[21]), interface, 1e-9);
    EXPECT_NEAR(GetItemDoubleVar(VRTD_T, profile[10]), 20.0 + (interface - 20.0) / 2.0, 1e-9);
    EXPECT_NEAR(GetItemDoubleVar(VRTD_T, profile.back()), 100.0, 1e-9);
    // The coordinate list holds 21 + 31 = 52 values, without the repeated last node that the
    // profile items include.
    EXPECT_EQ(MacroCoordinateLists[1]->count, 52);
}

TEST_F(MoistureTest, TheBandedAndTheDenseSolutionsAgree)
{
    // Different exponents make the humidity condition nonlinear, and the three runs give two
    // interfaces, so both solvers face more than plain diffusion.
    DiffusingPly("A", 0.010, 1.3, 0.3, 1e-3);
    DiffusingPly("B", 0.020, 1.0, 0.6, 1e-3);
    LaminateOf({"A", "B", "A"});
    FinalEnvironment(70.0, 30.0, 0.8);
    MoistureSpec.cyclesInUse = 1;
    MoistureSpec.cycleCount = 1;
    MoistureSpec.cycles[0] = {1, 0, 3 * 86400.0, 40.0, 60.0, 0.6, 0.3};
    std::vector<double> results[2];
    for (bool dense : {false, true}) {
        MoistureUseDenseSolver = dense;
        ASSERT_EQ(RunMoistureDiffusion(), 1);
        std::vector<double>& values = results[dense ? 1 : 0];
        values.push_back(GetItemDoubleVar(VRMO_time999, Result()));
        // Phase 2 is the final environment, which follows the single cycle.
        for (Handle item : ChildrenOfType(Phase(2), IT_MOISTDIST))
            values.push_back(GetItemDoubleVar(VRMD_c, item));
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    // Two runs that both failed would agree as well, so the time must be positive and defined.
    EXPECT_TRUE(results[0][0] > 0.0 && results[0][0] != DBL_MAX);
    for (size_t k = 0; k < results[0].size(); ++k)
        ExpectRelative(results[0][k], results[1][k], 1e-10, 1e-12, "value " + std::to_string(k));
}

TEST_F(MoistureTest, DiffusionDataVaryWhenAUsedEnvironmentHasATemperatureGradientAcrossTwoRuns)
{
    DiffusingPly("A", 0.010, 1.0, 0.5, 1e-3);
    DiffusingPly("B", 0.010, 1.0, 0.5, 1e-3);
    // A single material run does not count as varying, even with 20 and 80 degrees on its faces.
    LaminateOf({"A"});
    MoistureSpec.final = {20.0, 80.0, 0.5, 0.5};
    MoistureSpec.finalState = 1;
    EXPECT_EQ(HasVaryingDiffusionData(), 0) << "one run";
    // The plies have equal data but different names, and that is enough for two runs.
    LaminateOf({"A", "B"});
    EXPECT_EQ(HasVaryingDiffusionData(), 1) << "final environment with a gradient";
    MoistureSpec.finalState = 0;
    EXPECT_EQ(HasVaryingDiffusionData(), 0) << "final environment not used";
    MoistureSpec.initial = {30.0, 40.0, 0.5, 0.5};
    EXPECT_EQ(HasVaryingDiffusionData(), 0) << "dry start";
    MoistureSpec.initialState = 1;
    EXPECT_EQ(HasVaryingDiffusionData(), 1) << "saturated start";
    MoistureSpec.initialState = 0;
    // Neither cycleCount nor cyclesInUse is set, yet the entry is examined, as the last
    // expectation shows.
    MoistureSpec.cycles[3] = {1, 0, 100.0, 30.0, 30.0, 0.5, 0.5};
    EXPECT_EQ(HasVaryingDiffusionData(), 0) << "uniform cycle";
    MoistureSpec.cycles[3].Tb = 35.0;
    EXPECT_EQ(HasVaryingDiffusionData(), 1) << "cycle with a gradient, not in use";
}

TEST_F(MoistureTest, BadInputGivesAMessageAndKeepsTheOldResults)
{
    DiffusingPly("A", 0.010, 1.0, 0.5, 1e-5);
    DiffusingPly("B", 0.010, 1.0, 0.5, 1e-5);
    LaminateOf({"A"});
    FinalEnvironment(20.0, 20.0, 0.5);
    ASSERT_EQ(RunMoistureDiffusion(), 1);
    Handle old = Result();

    Handle many = MakeLaminate("many");
    // The plies alternate because each change of ply starts a new material run: 150 layers give
    // 150 runs. They are only 0.01 mm thick.
    for (int k = 0; k < 150; ++k)
        Layer(k % 2 == 0 ? "A" : "B", 0.0);
    RebuildLaminateLayers(1, 0);
    struct BadCase {
        const char* what;
        Handle laminate;
        double Tt;
    };
    // A null laminate means the first one, except in the last case, which clears the current
    // laminate; it comes last so that no later case has to restore it.
    for (const BadCase& bad : {BadCase{"150 material runs", many, 20.0}, BadCase{"absolute zero", nullptr, -273.15},
                               BadCase{"no laminate", nullptr, 20.0}}) {
        MessageRecorder messages;
        if (bad.laminate != nullptr)
            SetCurrentItem(bad.laminate);
        else if (std::string(bad.what) == "no laminate")
            ClearCurrentItemTree(IT_LAMINATE);
        else
            SetCurrentItem(GetNthItem(0, IT_LAMINATE));
        // Set in every case, so the absolute zero, where T + 273.15 vanishes, does not carry over
        // into the next one.
        MoistureSpec.final.Tt = bad.Tt;
        EXPECT_EQ(RunMoistureDiffusion(), 0) << bad.what;
        EXPECT_EQ(messages.Lines().size(), 1u) << bad.what;
        // A refused run must leave the earlier result item itself in place, neither deleted nor
        // joined by a second.
        EXPECT_EQ(Result(), old) << bad.what;
        EXPECT_EQ(GetItemCount(IT_MOISTRES), 1) << bad.what;
    }
    // Confirms that the large lay-up was really built, so its refusal came from the number of
    // runs.
    EXPECT_EQ(GetItemIntVar(many, VRL_n), 150);
}

} // namespace
