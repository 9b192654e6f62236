// Tests of the random variables of the probabilistic analyses: which ply
// properties, strengths, layer angles and load components become random,
// their distribution parameters, and the samples drawn into plies, strength
// items, layers and load parts, checked against the distributions' closed
// forms and the isotropy relations of the ply classes.
#include "laminate/laminate_fixture.h"

#include "failure/failure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Kept at full precision, while the built extreme value parameters use 0.577. The mean taken back
// from them is therefore off by about 0.0002157 / 1.283, or 1.7e-4 deviations, just inside the
// 2e-4 that the drawing test allows.
constexpr double EulerGamma = 0.5772156649015329;
constexpr double Pi = 3.14159265358979323846;

// One entry of a ply's statistics tables.
struct StatEntry {
    // Only a pointer is held, so the string behind it must live at least until StatPly has filled
    // the tables.
    const char* name;
    int distribution;
    double sd;
};

// The 15 ply properties in PlyPropertyVars order.
using Props = std::array<double, PLY_PROPERTY_COUNT>;
// Unscoped, so that the names index a Props array directly. The order must stay that of
// PlyPropertyVars, in which G31 follows G23 but NU13 follows NU23.
enum : int { E1, E2, E3, G12, G23, G31, NU12, NU23, NU13, ALPHA1, ALPHA2, ALPHA3, BETA1, BETA2, BETA3 };

// An orthotropic set of constants, all different, and an isotropic one.
constexpr Props Orthotropic = {140e9, 10e9,    10.5e9, 5e9,    3.5e9,  5.2e9, 0.3, 0.45,
                               0.31,  -0.3e-6, 28e-6,  29e-6, 0.0,    0.4,   0.41};
// IsoG is derived, about 26.92e9, so that the nominal constants already obey E = 2 G (1 + nu). The
// isotropic checks recompute one constant from the others and need this starting point.
constexpr double IsoE = 70e9, IsoNu = 0.3, IsoG = IsoE / (2.0 * (1.0 + IsoNu));
constexpr Props Isotropic = {IsoE, IsoE, IsoE, IsoG, IsoG, IsoG, IsoNu, IsoNu, IsoNu, 23e-6, 23e-6, 23e-6, 1e-3, 1e-3, 1e-3};

// The mean and standard deviation of a distribution with its parameters,
// from the closed forms of its moments.
struct Moments {
    // Both belong to the distribution as built, thus before the shift and the sign are taken back.
    double mean, sd;
};

// Works on prepared parameters, not on the mean and deviation a variable starts with. Any value
// other than the three named ones is treated as the extreme value distribution, so callers must
// pass one of the four real distributions.
Moments DistributionMoments(int distribution, double p1, double p2)
{
    switch (distribution) {
    case PD_NORMAL:
        return {p1, p2};
    case PD_LOGNORMAL: {
        // p1 and p2 are the mean and deviation of the logarithm, which is why the mean gains the
        // factor exp(p2 * p2 / 2).
        double mean = std::exp(p1 + p2 * p2 / 2.0);
        return {mean, mean * std::sqrt(std::exp(p2 * p2) - 1.0)};
    }
    case PD_WEIBULL: {
        // p1 is the scale and p2 the shape. The k-th moment is p1^k * gamma(1 + k / p2), so the
        // variance is p1 * p1 * (g2 - g1 * g1).
        double g1 = std::tgamma(1.0 + 1.0 / p2), g2 = std::tgamma(1.0 + 2.0 / p2);
        return {p1 * g1, p1 * std::sqrt(g2 - g1 * g1)};
    }
    default:
        // p1 is the mode and p2 the inverse scale. With p1 = 95.503 and p2 = 0.1283 this gives a
        // mean of about 100.002 and a deviation of about 9.997.
        return {p1 + EulerGamma / p2, Pi / (p2 * std::sqrt(6.0))};
    }
}

// The helpers write nominal values into items and read samples back from the same items, because a
// draw overwrites the item itself. A test that needs fresh nominal values therefore builds a new
// item.
class RandomVarsTest : public LaminateTest {
protected:
    // A ply with the constants, the mechanical class and statistics entries.
    static Handle StatPly(const char* name, int mechanical, const Props& props, const std::vector<StatEntry>& entries)
    {
        // The order of variable, value, row and item differs between the integer, double and table
        // setters, so check each call against its neighbours when adding one.
        Handle ply = MakePly(name);
        SetItemIntVar(VRP_Mechanical, mechanical, ply);
        // Every property is written, so the ply's nominal constants equal props exactly and later
        // checks can compare without a tolerance.
        for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
            SetItemDoubleVar(props[p], PlyPropertyVars[p], ply);
        // The three tables are parallel: row j of each together describes one variable. An entry
        // with a name but no other rows is possible and is tested separately.
        for (int j = 0; j < static_cast<int>(entries.size()); ++j) {
            SetItemStrTblVar(VRP_StatVarName, ply, j, entries[j].name);
            SetItemIntTblVar(VRP_Distribution, j, ply, entries[j].distribution);
            SetItemDoubleTblVar(j, entries[j].sd, VRP_StdDev, ply);
        }
        return ply;
    }

    static Props ReadProps(Handle ply)
    {
        Props props{};
        for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
            props[p] = GetItemDoubleVar(PlyPropertyVars[p], ply);
        return props;
    }

    // Keeps the order of the set, so comparing the result also checks the order in which the
    // variables were taken.
    static std::vector<int> VarsOf(const RandomVarSet& set)
    {
        std::vector<int> vars;
        for (const RandomVar& v : set.vars)
            vars.push_back(v.var);
        return vars;
    }

    // A load part of a new loading with the components (all others 0).
    static Handle LoadPart(int partNumber, int distribution, double cov, const std::vector<std::pair<int, double>>& values)
    {
        // Only the first call in a test creates the loading. Later calls add their part to the
        // same one, which the test of the load sets needs for its two parts.
        if (GetCurrentItem(IT_LOADING) == nullptr)
            CreateStoreItem(IT_LOADING);
        SetCurrentItem(GetCurrentItem(IT_LOADING));
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, partNumber, part);
        SetItemIntVar(VRD_Distribution, distribution, part);
        SetItemDoubleVar(cov, VRD_CoeffOfVar, part);
        // A component left at 0 does not become a random variable, so only those given in values
        // can show up in the part's set. The zeros must be written before the values, or they
        // would erase them.
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_q1, VRD_q2, VRD_m1, VRD_m2, VRD_m3, VRD_mb, VRD_mt, VRD_tb, VRD_tt})
            SetItemDoubleVar(0.0, var, part);
        for (const auto& [var, value] : values)
            SetItemDoubleVar(value, var, part);
        return part;
    }
};

// ---------------------------------------------------------------------------
// Which variables can be random
// ---------------------------------------------------------------------------

TEST_F(RandomVarsTest, FilterBitsSelectTheirPlyProperties)
{
    // The filter bit that accepts each property, 0 for none.
    const int acceptingBit[PLY_PROPERTY_COUNT] = {PF_ELASTIC, PF_ELASTIC, 0, PF_ELASTIC, PF_ELASTIC,
                                                  PF_ELASTIC, PF_ELASTIC, PF_ELASTIC, PF_ELASTIC, PF_THERMAL,
                                                  PF_THERMAL, 0,          PF_MOISTURE, PF_MOISTURE, 0};
    // Each bit is tried alone against each property, so a property accepted by a second, wrong bit
    // is noticed as well. The last three bits accept no ply property at all.
    const int bits[] = {PF_ELASTIC, PF_THERMAL, PF_MOISTURE, PF_LAYER_ANGLES, PF_STRENGTHS, PF_LOADS};
    for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
        for (int bit : bits)
            EXPECT_EQ(ProbVarFilterAccepts(PlyPropertyVars[p], bit), bit == acceptingBit[p] ? 1 : 0)
                << GetVarName(PlyPropertyVars[p]) << " bit " << bit;
    // 63 sets the six lowest bits together. Even then a strength and VRP_t are refused, since
    // strengths are recognised by ProbIsStrengthVar and not by this filter.
    EXPECT_EQ(ProbVarFilterAccepts(VRS_s1t, 63), 0);
    EXPECT_EQ(ProbVarFilterAccepts(VRP_t, 63), 0);

    // The 3-direction strengths are missing here because they cannot be drawn themselves. In
    // classes 1 and 3 they follow a drawn strength as copies.
    for (int var : {VRS_s1c, VRS_s1t, VRS_s2c, VRS_s2t, VRS_s4, VRS_s5, VRS_s6})
        EXPECT_EQ(ProbIsStrengthVar(var), 1) << GetVarName(var);
    // A loop over a braced list needs a single element type, hence int{} around the names that
    // stand beside the plain -1.
    for (int var : {int{VRS_s3c}, int{VRS_s3t}, int{VRP_E_1}, -1})
        EXPECT_EQ(ProbIsStrengthVar(var), 0) << var;
}

// Names are matched without regard to case, unknown ones and E_3 are skipped without an error, and
// those left keep their table order.
TEST_F(RandomVarsTest, PlySetTakesTheNamedEntriesTheFilterAccepts)
{
    Handle ply = StatPly("P", 4, Orthotropic,
                         {{"VRP_E_1", PD_NORMAL, 7e9},
                          {"", PD_NORMAL, 1.0},
                          {"VRP_E_3", PD_NORMAL, 1e9},
                          {"no_such_variable", PD_NORMAL, 1.0},
                          {"vrp_alpha_2", PD_WEIBULL, 1.4e-6}});
    // A sixth name without distribution and deviation entries.
    SetItemStrTblVar(VRP_StatVarName, ply, 5, "VRP_nu_12");

    RandomVarSet set;
    ASSERT_EQ(ProbPlyVarSet(ply, &set, PF_ELASTIC | PF_THERMAL), 1);
    EXPECT_EQ(set.item, ply);
    EXPECT_EQ(set.itemType, IT_PLY);
    // The sixth name is taken although it has no distribution: selection goes by name and filter
    // alone, and only the preparation of the parameters sorts out what can be drawn.
    ASSERT_EQ(VarsOf(set), (std::vector<int>{VRP_E_1, VRP_alpha_2, VRP_nu_12}));
    EXPECT_EQ(set.vars[0].mean, 140e9);
    EXPECT_EQ(set.vars[0].distribution, PD_NORMAL);
    // Until ProbPrepareDistParams runs, parameter2 holds the standard deviation. Afterwards it is
    // the second parameter of the distribution.
    EXPECT_EQ(set.vars[0].parameter2, 7e9);
    // The coefficient is the deviation over the mean: 7e9 / 140e9 = 0.05, and for alpha_2 below
    // 1.4e-6 / 28e-6 = 0.05.
    EXPECT_DOUBLE_EQ(set.vars[0].cov, 0.05);
    EXPECT_EQ(set.vars[1].distribution, PD_WEIBULL);
    EXPECT_DOUBLE_EQ(set.vars[1].cov, 0.05);
    EXPECT_EQ(set.vars[2].distribution, PD_NONE);
    // A deviation that was never entered reads as DBL_MAX, the mark of an undefined value, and not
    // as 0.
    EXPECT_EQ(set.vars[2].parameter2, DBL_MAX);
    // The set keeps all 15 constants, not just those of its random variables, because the isotropy
    // relations start from them at each draw.
    for (int p = 0; p < PLY_PROPERTY_COUNT; ++p)
        EXPECT_EQ(set.plyNominal[p], Orthotropic[p]) << p;

    // The entry without distribution cannot be drawn.
    EXPECT_EQ(ProbPrepareDistParams(&set), 2);
    // The preparation returned 2, the number of variables that can be drawn, and the third stays
    // in the set with random off.
    EXPECT_TRUE(set.vars[0].random);
    EXPECT_TRUE(set.vars[1].random);
    EXPECT_FALSE(set.vars[2].random);

    // The same set is filled again, so nothing of its earlier contents may remain.
    ASSERT_EQ(ProbPlyVarSet(ply, &set, PF_ELASTIC), 1);
    EXPECT_EQ(VarsOf(set), (std::vector<int>{VRP_E_1, VRP_nu_12}));
    // A filter that accepts none of the names still gives 1 with an empty set. A ply without first
    // failure strengths differs, as its strength set returns 0.
    ASSERT_EQ(ProbPlyVarSet(ply, &set, PF_MOISTURE), 1);
    EXPECT_TRUE(set.vars.empty());
}

TEST_F(RandomVarsTest, APlySetHoldsAtMostTwentyVariables)
{
    // All 25 entries name the same variable, which also shows that duplicates are not merged: each
    // one takes a place until the limit is reached.
    std::vector<StatEntry> entries(25, StatEntry{"VRP_G_12", PD_NORMAL, 1e8});
    Handle ply = StatPly("P", 4, Orthotropic, entries);
    RandomVarSet set;
    ASSERT_EQ(ProbPlyVarSet(ply, &set, PF_ELASTIC), 1);
    EXPECT_EQ(set.vars.size(), static_cast<size_t>(PROB_MAX_SET_VARS));
    // Asking for one variable too many is refused with 0, and the set is left empty rather than
    // with its old contents.
    EXPECT_EQ(ProbAllocVarSet(&set, PROB_MAX_SET_VARS + 1), 0);
    EXPECT_TRUE(set.vars.empty());
}

// ---------------------------------------------------------------------------
// Distribution parameters
// ---------------------------------------------------------------------------

TEST_F(RandomVarsTest, PreparedParametersCarryShiftAndSign)
{
    // The first values are the input and those from random on the expected result. A sample is
    // (draw - shift) * sign. Mean 5 with deviation 1 gets shift 10 and is built around 15. Mean 0
    // with coefficient 2 gets deviation 2 and shift 20. The log-normal row works on the shifted
    // mean too: p1 is about 2.7058 and p2 squared about 0.004435.
    struct Case {
        const char* label;
        int distribution;
        double mean, sd, cov;
        bool random;
        double sign, shift, p1, p2;
    } cases[] = {
        {"normal, positive mean", PD_NORMAL, 100.0, 10.0, 0.1, true, 1.0, 0.0, 100.0, 10.0},
        {"negative mean: built for its magnitude", PD_NORMAL, -200.0, 10.0, 0.05, true, -1.0, 0.0, 200.0, 10.0},
        {"mean 5, deviation 1: shifted by 10", PD_NORMAL, 5.0, 1.0, 0.2, true, 1.0, 10.0, 15.0, 1.0},
        {"deviation from the coefficient", PD_NORMAL, 100.0, 0.0, 0.1, true, 1.0, 0.0, 100.0, 10.0},
        {"mean 0: the coefficient is the deviation", PD_NORMAL, 0.0, 0.0, 2.0, true, 1.0, 20.0, 20.0, 2.0},
        {"log-normal after the shift", PD_LOGNORMAL, 5.0, 1.0, 0.2, true, 1.0, 10.0,
         std::log(15.0 / std::sqrt(1.0 + 1.0 / 225.0)), std::sqrt(std::log(1.0 + 1.0 / 225.0))},
        {"extreme value", PD_EXTREME_VALUE, 100.0, 10.0, 0.1, true, 1.0, 0.0, 100.0 - 0.577 / 0.1283, 0.1283},
        {"no distribution", PD_NONE, 100.0, 10.0, 0.1, false, 1.0, 0.0, 0.0, 0.0},
        {"unknown distribution", 7, 100.0, 10.0, 0.1, false, 1.0, 0.0, 0.0, 0.0},
        {"no deviation and no coefficient", PD_NORMAL, 100.0, 0.0, 0.0, false, 1.0, 0.0, 0.0, 0.0},
        {"undefined deviation", PD_NORMAL, 100.0, DBL_MAX, DBL_MAX / 100.0, false, 1.0, 0.0, 0.0, 0.0},
        {"undefined mean", PD_NORMAL, DBL_MAX, 10.0, 10.0 / DBL_MAX, false, 1.0, 0.0, 0.0, 0.0},
        {"negative deviation", PD_WEIBULL, 100.0, -10.0, -0.1, false, 1.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        RandomVarSet set;
        ASSERT_EQ(ProbAllocVarSet(&set, 1), 1);
        // The reference stays valid only while the vector is not resized, so the set must get its
        // size before this line.
        RandomVar& v = set.vars[0];
        // The variable matters, since a layer angle gets a different shift, one that moves its
        // mean to 720.
        v.var = VRD_f1;
        v.distribution = c.distribution;
        v.mean = c.mean;
        // The deviation goes in through the same field that later returns the second parameter, so
        // it cannot be read back after the preparation.
        v.parameter2 = c.sd;
        v.cov = c.cov;
        EXPECT_EQ(ProbPrepareDistParams(&set), c.random ? 1 : 0) << c.label;
        EXPECT_EQ(v.random, c.random) << c.label;
        // Parameters of a variable that cannot be drawn have no meaning, and the zeros in those
        // rows are only fillers.
        if (!c.random)
            continue;
        EXPECT_EQ(v.sign, c.sign) << c.label;
        EXPECT_NEAR(v.shift, c.shift, 1e-12) << c.label;
        EXPECT_NEAR(v.parameter1, c.p1, 1e-12 * std::fabs(c.p1)) << c.label;
        EXPECT_NEAR(v.parameter2, c.p2, 1e-12 * std::fabs(c.p2)) << c.label;
    }
}

// ---------------------------------------------------------------------------
// Drawn values
// ---------------------------------------------------------------------------

TEST_F(RandomVarsTest, DrawnValuesHaveTheNominalMeanAndDeviation)
{
    // One case for each path of the preparation: a plain mean, a negative one that is mirrored,
    // and one so close to 0 that it is shifted.
    struct Case {
        double mean, cov;
    } cases[] = {{100.0, 0.1}, {-200.0, 0.05}, {5.0, 0.2}};
    const int n = 40000;
    for (int distribution : {PD_NORMAL, PD_LOGNORMAL, PD_WEIBULL, PD_EXTREME_VALUE}) {
        for (const Case& c : cases) {
            std::string label = "distribution " + std::to_string(distribution) + " mean " + std::to_string(c.mean);
            // Each combination needs its own part, because the draws overwrite the component that
            // served as the mean.
            Handle part = LoadPart(1, distribution, c.cov, {{VRD_f1, c.mean}});
            RandomVarSet set;
            // The set of a load part comes back with its parameters already prepared. For a ply
            // set the caller has to run ProbPrepareDistParams first.
            ASSERT_EQ(ProbLoadPartVarSet(&set, part), 1) << label;
            const RandomVar& v = set.vars[0];
            ASSERT_TRUE(v.random) << label;

            // The distribution as built, moved back by the shift and sign,
            // has the nominal mean (the Gumbel constant is rounded to 0.577).
            Moments built = DistributionMoments(distribution, v.parameter1, v.parameter2);
            // For the mean of -200 the built mean is 200 and the sign turns it back. For the mean
            // of 5 the built mean is 15 and the shift of 10 is taken off.
            double expectedMean = (built.mean - v.shift) * v.sign;
            double sd = c.cov * std::fabs(c.mean);
            EXPECT_NEAR(expectedMean, c.mean, 2e-4 * sd) << label;

            std::vector<double> values(n);
            // The state of the generator lives in this variable and moves on with each draw.
            // Resetting it inside the loop would give the same value each time.
            int32_t seed = -31415;
            for (double& value : values) {
                ProbDrawSample(&set, &seed, 1);
                value = GetItemDoubleVar(VRD_f1, part);
            }
            double mean = RunningMean(values.data(), n);
            double sampleSd = SampleStdDev(n, values.data(), mean);
            // Five standard errors; the error of a deviation is taken for a
            // kurtosis up to 6.
            EXPECT_NEAR(mean, expectedMean, 5.0 * built.sd / std::sqrt(n)) << label;
            // The standard error of a deviation is sd * sqrt((kurtosis - 1) / (4 n)). With
            // kurtosis 6 and n = 40000 the limit of five errors is about 2.8 percent.
            EXPECT_NEAR(sampleSd, built.sd, 5.0 * built.sd * std::sqrt(5.0 / (4.0 * n))) << label;
            // The sample is held against the built deviation above, and only this looser limit of
            // 4 percent ties the built deviation to the requested one.
            EXPECT_NEAR(built.sd, sd, 0.04 * sd) << label;
        }
    }
}

TEST_F(RandomVarsTest, ALoadPartDrawsOneDeviateForAllItsComponents)
{
    // The coefficient of 0.1 gives deviations of 100, 50 and 200 for f1, f2 and m1. The other
    // three components hold values outside the accepted range and must not become random.
    Handle part = LoadPart(0, PD_NORMAL, 0.1,
                           {{VRD_f1, 1000.0}, {VRD_f2, -500.0}, {VRD_f3, 0.5}, {VRD_m1, 2000.0}, {VRD_tb, 1e11},
                            {VRD_q1, DBL_MAX}});
    RandomVarSet set;
    ASSERT_EQ(ProbLoadPartVarSet(&set, part), 3);
    EXPECT_EQ(set.itemType, IT_LOADPART);
    EXPECT_EQ(VarsOf(set), (std::vector<int>{VRD_f1, VRD_f2, VRD_m1}));
    EXPECT_DOUBLE_EQ(set.vars[1].parameter2, 50.0);
    // The deviation above is taken from the magnitude, 0.1 * 500 = 50, and the direction is kept
    // in the sign alone.
    EXPECT_EQ(set.vars[1].sign, -1.0);

    const int draws = 20;
    std::vector<std::array<double, 3>> z(draws);
    int32_t seed = -777;
    for (auto& row : z) {
        ProbDrawSample(&set, &seed, 1);
        // Each component is reduced to standard units. For f2 a sample is -(500 + 50 z), so
        // (sample + 500) / 50 gives -z, which is the mirrored deviate checked below.
        row = {(GetItemDoubleVar(VRD_f1, part) - 1000.0) / 100.0, (GetItemDoubleVar(VRD_f2, part) + 500.0) / 50.0,
               (GetItemDoubleVar(VRD_m1, part) - 2000.0) / 200.0};
        EXPECT_EQ(GetItemDoubleVar(VRD_f3, part), 0.5);
        EXPECT_EQ(GetItemDoubleVar(VRD_tb, part), 1e11);
        EXPECT_EQ(GetItemDoubleVar(VRD_q1, part), DBL_MAX);
    }
    // Replayed: one deviate per draw, its normal quantile in every component
    // (the negative one mirrored).
    int32_t replay = -777;
    double u[draws];
    ProbRandomUniform(u, &replay, draws);
    // Equal seeds show that 20 draws used exactly 20 deviates. One deviate for each component
    // would have used 60.
    EXPECT_EQ(replay, seed);
    for (int i = 0; i < draws; ++i) {
        double expected = StdNormalInverse(u[i]);
        EXPECT_NEAR(z[i][0], expected, 1e-9) << i;
        EXPECT_NEAR(z[i][1], -expected, 1e-9) << i;
        EXPECT_NEAR(z[i][2], expected, 1e-9) << i;
    }
    // A missing part is answered with 0 instead of a distribution.
    EXPECT_EQ(ProbLoadPartDistribution(nullptr), 0);
    EXPECT_EQ(ProbLoadPartDistribution(part), PD_NORMAL);
}

TEST_F(RandomVarsTest, LoadSetsComeFromThePartsWithADistributionVariablePartFirst)
{
    // This part is created first but has part number 0, so the order of the sets below must come
    // from the part number and not from the order of creation.
    Handle constant = LoadPart(0, PD_NORMAL, 0.1, {{VRD_f1, 100.0}});
    Handle variable = LoadPart(1, PD_WEIBULL, 0.05, {{VRD_f1, 200.0}, {VRD_m2, 300.0}});
    ProbAnalysisContext context;
    context.settings[PS_VAR_FILTER] = PF_LOADS;
    // The result counts variables and not sets: one from the constant part and two from the
    // variable part.
    EXPECT_EQ(ProbLoadVarSets(&context), 3);
    // The reference is kept across the later calls, which refill this same vector inside the
    // context.
    std::vector<RandomVarSet>& sets = *ProbVarSets(&context, PT_LOAD_SETS);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].item, variable);
    EXPECT_EQ(sets[1].item, constant);
    EXPECT_EQ(context.settings[PS_LOAD_SETS], 2);
    EXPECT_EQ(context.settings[PS_LOAD_VARS], 3);

    // Taking the distribution away drops the whole part, leaving one set with its two variables.
    SetItemIntVar(VRD_Distribution, PD_NONE, constant);
    EXPECT_EQ(ProbLoadVarSets(&context), 2);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].item, variable);

    // Without PF_LOADS the sets of the earlier call must be cleared, or the analysis would go on
    // drawing loads that were filtered out.
    context.settings[PS_VAR_FILTER] = PF_STRENGTHS | PF_ELASTIC;
    EXPECT_EQ(ProbLoadVarSets(&context), 0);
    EXPECT_TRUE(sets.empty());
    EXPECT_EQ(context.settings[PS_LOAD_SETS], 0);
}

TEST_F(RandomVarsTest, LayerAnglesAreNormalAroundTheirAngleAndStayWithinNinetyDegrees)
{
    MakeLaminate();
    Handle layer = CreateStoreItem(IT_LAYER);
    SetItemDoubleVar(89.0, VRY_Ltheta, layer);
    const double sigma = 6.0;
    RandomVarSet set;
    ASSERT_EQ(ProbLayerAngleVarSet(layer, &set, sigma), 1);
    ASSERT_EQ(VarsOf(set), std::vector<int>{VRY_Ltheta});
    EXPECT_EQ(set.vars[0].distribution, PD_NORMAL);
    // The shift puts the mean at 720 degrees, four full turns, so that the built normal
    // distribution lies far from 0.
    EXPECT_DOUBLE_EQ(set.vars[0].shift, 720.0 - 89.0);

    const int draws = 400;
    std::vector<double> angles(draws);
    int32_t seed = -2024;
    for (double& angle : angles) {
        ProbDrawSample(&set, &seed, 1);
        angle = GetItemDoubleVar(VRY_Ltheta, layer);
    }
    int32_t replay = -2024;
    std::vector<double> u(draws);
    ProbRandomUniform(u.data(), &replay, draws);
    int wrapped = 0;
    for (int i = 0; i < draws; ++i) {
        // Every expected angle is measured from 89, not from the previous sample, so the replay
        // also shows that the set keeps the nominal angle while the layer is overwritten.
        double raw = 89.0 + sigma * StdNormalInverse(u[i]);
        // A draw of 93 degrees is the layer at -87.
        double expected = raw > 90.0 ? raw - 180.0 : raw;
        wrapped += raw > 90.0 ? 1 : 0;
        EXPECT_NEAR(angles[i], expected, 1e-9) << i;
        // There is no wrap from below in the expected value, since passing -90 from 89 would take
        // a deviate under -29.
        EXPECT_GE(angles[i], -90.0);
        EXPECT_LE(angles[i], 90.0);
    }
    // Guards the test itself: a draw passes 90 when its deviate exceeds 1/6, so a good part of the
    // 400 draws should do so.
    EXPECT_GT(wrapped, 0);

    // Without an angle error the layers keep their angles.
    SetItemDoubleVar(30.0, VRY_Ltheta, layer);
    // A zero deviation still gives a set with its one variable, but as it is not random the draw
    // leaves the angle exactly as it was.
    ASSERT_EQ(ProbLayerAngleVarSet(layer, &set, 0.0), 1);
    EXPECT_FALSE(set.vars[0].random);
    ProbDrawSample(&set, &seed, 1);
    EXPECT_EQ(GetItemDoubleVar(VRY_Ltheta, layer), 30.0);
}

// ---------------------------------------------------------------------------
// Ply samples and the isotropy relations
// ---------------------------------------------------------------------------

TEST_F(RandomVarsTest, PlySamplesKeepTheRelationsOfTheirClass)
{
    using Check = std::function<void(const Props& v, const Props& nominal, const std::string& label)>;
    // The tolerance is relative, so values as far apart as a modulus near 1e11 and a ratio near
    // 0.3 are held to the same number of digits.
    auto Near = [](double actual, double expected, const std::string& label) {
        EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected)) << label;
    };
    // Finds a variable that was silently left at its nominal value, which the relation checks
    // alone would accept.
    auto Drawn = [](double actual, double nominal, const std::string& label) {
        EXPECT_NE(actual, nominal) << label << ": not drawn";
    };
    // check runs after each sample and gets the values read from the ply together with the nominal
    // ones. The lambdas refer to Near and Drawn, so these must be declared before the table.
    struct Case {
        const char* label;
        int mechanical;
        Props props;
        std::vector<StatEntry> entries;
        Check check;
    };
    const Case cases[] = {
        {"isotropic, only E_1 random (E_3 is named but not selectable)", 1, Isotropic,
         {{"VRP_E_1", PD_NORMAL, 3.5e9}, {"VRP_E_3", PD_NORMAL, 3.5e9}},
         [&](const Props& v, const Props& n, const std::string& l) {
             Drawn(v[E1], n[E1], l);
             for (int p : {E2, E3})
                 EXPECT_EQ(v[p], v[E1]) << l;
             // With the ratio fixed at its nominal value, G follows the drawn E: a modulus of 78e9
             // would give 30e9.
             Near(v[G12], v[E1] / (2.0 * (1.0 + n[NU12])), l);
             for (int p : {G23, G31})
                 EXPECT_EQ(v[p], v[G12]) << l;
             for (int p : {NU12, NU23, NU13})
                 EXPECT_EQ(v[p], n[NU12]) << l;
             for (int p : {ALPHA1, ALPHA2, ALPHA3, BETA1, BETA2, BETA3})
                 EXPECT_EQ(v[p], n[p]) << l;
         }},
        {"isotropic, E_1 and G_12 random: nu from both", 1, Isotropic,
         {{"VRP_E_1", PD_NORMAL, 3.5e9}, {"VRP_G_12", PD_LOGNORMAL, 1.3e9}},
         [&](const Props& v, const Props& n, const std::string& l) {
             Drawn(v[E1], n[E1], l);
             Drawn(v[G12], n[G12], l);
             // With both moduli drawn only the ratio is left to adapt. The nominal values give 70
             // / (2 * 26.92) - 1 = 0.3.
             Near(v[NU12], v[E1] / (2.0 * v[G12]) - 1.0, l);
             for (int p : {NU23, NU13})
                 EXPECT_EQ(v[p], v[NU12]) << l;
             EXPECT_EQ(v[G31], v[G12]) << l;
         }},
        {"isotropic, only nu_12 random: E and G share the change", 1, Isotropic,
         {{"VRP_nu_12", PD_NORMAL, 0.015}},
         [&](const Props& v, const Props& n, const std::string& l) {
             Drawn(v[NU12], n[NU12], l);
             // From the ply's nominal E and G, whatever earlier samples wrote.
             double E = (n[E1] + 2.0 * n[G12] * (1.0 + v[NU12])) / 2.0;
             // For a ratio of 0.33 the nominal G asks for E = 71.615e9. Averaged with the nominal
             // 70e9 this gives 70.808e9, and G then becomes 26.62e9.
             Near(v[E1], E, l);
             Near(v[G12], E / (2.0 * (1.0 + v[NU12])), l);
             EXPECT_EQ(v[E3], v[E1]) << l;
             EXPECT_EQ(v[NU13], v[NU12]) << l;
         }},
        {"isotropic, E, nu and G random: nu follows E and G", 1, Isotropic,
         {{"VRP_G_12", PD_NORMAL, 1.3e9}, {"VRP_nu_12", PD_NORMAL, 0.015}, {"VRP_E_1", PD_NORMAL, 3.5e9}},
         [&](const Props& v, const Props& n, const std::string& l) {
             // Three drawn constants are one too many for the relation, so the drawn ratio is
             // given up and replaced. The order of the entries in the table plays no part.
             Drawn(v[E1], n[E1], l);
             Drawn(v[G12], n[G12], l);
             Near(v[NU12], v[E1] / (2.0 * v[G12]) - 1.0, l);
             Near(v[G12], v[E1] / (2.0 * (1.0 + v[NU12])), l);
         }},
        {"isotropic in 1-2, G_12 and nu_12 random: E from both", 2, Orthotropic,
         {{"VRP_G_12", PD_WEIBULL, 0.25e9}, {"VRP_nu_12", PD_NORMAL, 0.015}, {"VRP_alpha_1", PD_NORMAL, 0.01e-6}},
         [&](const Props& v, const Props& n, const std::string& l) {
             // The nominal constants do not obey the relation here, so E_1 falls from 140e9 to
             // about 2 * 5e9 * 1.3 = 13e9. The result depends on the two drawn values alone.
             Near(v[E1], 2.0 * v[G12] * (1.0 + v[NU12]), l);
             EXPECT_EQ(v[E2], v[E1]) << l;
             // G23 takes the value of G31, 5.2e9, in place of its own 3.5e9: members of a group
             // are made equal even when none of them is random.
             EXPECT_EQ(v[G23], n[G31]) << l;
             EXPECT_EQ(v[G31], n[G31]) << l;
             EXPECT_EQ(v[NU23], n[NU13]) << l;
             Drawn(v[ALPHA1], n[ALPHA1], l);
             EXPECT_EQ(v[ALPHA2], v[ALPHA1]) << l;
             EXPECT_EQ(v[ALPHA3], n[ALPHA3]) << l;
             // The same copying in the moisture group: beta_2 becomes 0.0, the value of beta_1,
             // although it was entered as 0.4.
             EXPECT_EQ(v[BETA2], n[BETA1]) << l;
             EXPECT_EQ(v[E3], n[E3]) << l;
         }},
        {"isotropic in 2-3, only E_2 random", 3, Orthotropic,
         {{"VRP_E_2", PD_EXTREME_VALUE, 0.5e9}},
         [&](const Props& v, const Props& n, const std::string& l) {
             Drawn(v[E2], n[E2], l);
             // The relation now holds in the 2-3 plane: E_2 = 10e9 with the ratio 0.45 gives G23 =
             // 3.45e9, not the entered 3.5e9.
             Near(v[G23], v[E2] / (2.0 * (1.0 + n[NU23])), l);
             EXPECT_EQ(v[NU23], n[NU23]) << l;
             EXPECT_EQ(v[E3], v[E2]) << l;
             // In this class the 1-2 constants lead and the 3-1 ones follow, so G31 becomes 5e9
             // instead of 5.2e9 and NU13 becomes 0.3 instead of 0.31.
             EXPECT_EQ(v[G31], n[G12]) << l;
             EXPECT_EQ(v[NU13], n[NU12]) << l;
             EXPECT_EQ(v[ALPHA3], n[ALPHA2]) << l;
             EXPECT_EQ(v[BETA3], n[BETA2]) << l;
             for (int p : {E1, G12, NU12, ALPHA1, ALPHA2, BETA1, BETA2})
                 EXPECT_EQ(v[p], n[p]) << l;
         }},
        {"orthotropic, E_1 and beta_2 random: nothing else moves", 4, Orthotropic,
         {{"VRP_E_1", PD_NORMAL, 7e9}, {"VRP_beta_2", PD_NORMAL, 0.02}},
         [&](const Props& v, const Props& n, const std::string& l) {
             Drawn(v[E1], n[E1], l);
             Drawn(v[BETA2], n[BETA2], l);
             for (int p = 0; p < PLY_PROPERTY_COUNT; ++p) {
                 // The comparison is exact, because in the orthotropic class no constant may be
                 // rewritten through a relation, not even with a rounding error.
                 if (p != E1 && p != BETA2) {
                     EXPECT_EQ(v[p], n[p]) << l << " property " << p;
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        Handle ply = StatPly("P", c.mechanical, c.props, c.entries);
        RandomVarSet set;
        ASSERT_EQ(ProbPlyVarSet(ply, &set, PF_ELASTIC | PF_THERMAL | PF_MOISTURE), 1) << c.label;
        // Must come before the first draw, as the ply set still holds means and deviations and not
        // the parameters of its distributions.
        ProbPrepareDistParams(&set);
        int32_t seed = -5;
        for (int i = 0; i < 200; ++i) {
            ProbDrawSample(&set, &seed, 1);
            // The check gets the entered constants and not the previous sample, so a relation that
            // built on earlier results would fail after a few of the 200 draws.
            c.check(ReadProps(ply), c.props, std::string(c.label) + ", sample " + std::to_string(i));
        }
    }
}

TEST_F(RandomVarsTest, APoissonRatioAloneDoesNotWalkTheModulusAway)
{
    // Each sample starts from the ply's nominal constants, so the modulus
    // scatters around its nominal value over a long run instead of drifting.
    Handle ply = StatPly("P", 1, Isotropic, {{"VRP_nu_12", PD_NORMAL, 0.03}});
    RandomVarSet set;
    ASSERT_EQ(ProbPlyVarSet(ply, &set, PF_ELASTIC), 1);
    ProbPrepareDistParams(&set);
    const int n = 20000;
    std::vector<double> moduli(n);
    int32_t seed = -8;
    for (double& E : moduli) {
        ProbDrawSample(&set, &seed, 1);
        E = GetItemDoubleVar(VRP_E_1, ply);
    }
    // E = E0 (1 + (1 + nu) / (1 + nu0)) / 2: mean E0, deviation E0 0.03 / 2.6.
    double sd = IsoE * 0.03 / (2.0 * (1.0 + IsoNu));
    EXPECT_NEAR(RunningMean(moduli.data(), n), IsoE, 5.0 * sd / std::sqrt(n));
    // If the changes added up from sample to sample, the last value would typically be off by
    // sqrt(20000), about 141 deviations. Six are enough to tell the two apart.
    EXPECT_NEAR(moduli.back(), IsoE, 6.0 * sd);
}

TEST_F(RandomVarsTest, TheSameSeedDrawsTheSameSamples)
{
    Handle ply = StatPly("P", 4, Orthotropic,
                         {{"VRP_E_1", PD_NORMAL, 7e9}, {"VRP_E_2", PD_WEIBULL, 0.5e9}, {"VRP_nu_12", PD_LOGNORMAL, 0.02}});
    RandomVarSet set;
    ASSERT_EQ(ProbPlyVarSet(ply, &set, PF_ELASTIC), 1);
    ProbPrepareDistParams(&set);
    // The ply is not reset between the runs. The second starts with the last sample of the first
    // still in it, so equal results also show that no draw depends on what the ply holds.
    auto Run = [&] {
        std::vector<Props> samples;
        int32_t seed = -123;
        for (int i = 0; i < 30; ++i) {
            ProbDrawSample(&set, &seed, 1);
            samples.push_back(ReadProps(ply));
        }
        return samples;
    };
    std::vector<Props> first = Run();
    std::vector<Props> second = Run();
    EXPECT_EQ(first, second);
    // Keeps the comparison above meaningful, since a generator that returned one constant would
    // pass it as well.
    EXPECT_NE(first[0][E1], first[1][E1]);
}

// ---------------------------------------------------------------------------
// Strength sets and samples
// ---------------------------------------------------------------------------

class StrengthVarsTest : public RandomVarsTest {
protected:
    // All nine values differ, so a strength copied from another one can always be told from one
    // left alone.
    static constexpr std::pair<int, double> Nominal[] = {
        {VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 50e6}, {VRS_s2c, 200e6}, {VRS_s3t, 55e6},
        {VRS_s3c, 210e6},  {VRS_s4, 60e6},    {VRS_s5, 70e6},  {VRS_s6, 75e6},
    };

    static Handle AddStrength(Handle ply, int type)
    {
        // The item is attached to the given ply explicitly, so the helper works whichever ply is
        // current.
        Handle strength = AllocItem(IT_STRESS);
        AppendChildItem(ply, strength);
        SetItemIntVar(VRS_Type, type, strength);
        for (const auto& [var, value] : Nominal)
            SetItemDoubleVar(value, var, strength);
        return strength;
    }

    static double NominalOf(int var)
    {
        for (const auto& [v, value] : Nominal)
            if (v == var)
                return value;
        // No nominal strength is 0, so this result cannot be mistaken for one.
        return 0.0;
    }
};

TEST_F(StrengthVarsTest, DrawnStrengthsDriveTheirGroupInTheClass)
{
    // A strength missing from copies must stay nominal unless it is drawn itself. In class 1 no
    // compressive strength is drawn, so s2c and s3c stay as entered along with s1c.
    struct Case {
        int mechanical;
        std::vector<StatEntry> entries;
        std::vector<std::pair<int, int>> copies;  // (member, driver)
    } cases[] = {
        {1,
         {{"VRS_s1t", PD_NORMAL, 75e6}, {"VRS_s6", PD_LOGNORMAL, 3.5e6}, {"VRP_E_1", PD_NORMAL, 1e9}},
         {{VRS_s2t, VRS_s1t}, {VRS_s3t, VRS_s1t}, {VRS_s4, VRS_s6}, {VRS_s5, VRS_s6}}},
        {2,
         {{"VRS_s1t", PD_NORMAL, 75e6}, {"VRS_s4", PD_WEIBULL, 3e6}, {"VRS_s1c", PD_NORMAL, 60e6}},
         {{VRS_s2t, VRS_s1t}, {VRS_s5, VRS_s4}, {VRS_s2c, VRS_s1c}}},
        {3,
         {{"VRS_s2t", PD_NORMAL, 2.5e6}, {"VRS_s6", PD_EXTREME_VALUE, 3.5e6}, {"VRS_s2c", PD_NORMAL, 1e7}},
         {{VRS_s3t, VRS_s2t}, {VRS_s5, VRS_s6}, {VRS_s3c, VRS_s2c}}},
        {4, {{"VRS_s1t", PD_NORMAL, 75e6}, {"VRS_s6", PD_NORMAL, 3.5e6}}, {}},
    };
    const int allStrengths[] = {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s3t, VRS_s3c, VRS_s4, VRS_s5, VRS_s6};
    for (const Case& c : cases) {
        std::string label = "class " + std::to_string(c.mechanical);
        Handle ply = StatPly("P", c.mechanical, Orthotropic, c.entries);
        // The type 0 strengths are attached first, so taking simply the first strength item of the
        // ply would pick the wrong one.
        Handle inUse = AddStrength(ply, 0);
        Handle firstFailure = AddStrength(ply, 1);
        RandomVarSet set;
        int strengthCount = 0;
        // The expected count comes from the names, because the first case also has an elastic
        // modulus, which a strength set must pass over.
        for (const StatEntry& e : c.entries)
            strengthCount += ProbIsStrengthVar(GetVarId(e.name));
        ASSERT_EQ(ProbStrengthVarSet(ply, &set), strengthCount) << label;
        EXPECT_EQ(set.item, firstFailure) << label;
        EXPECT_EQ(set.itemType, IT_STRESS) << label;
        EXPECT_EQ(GetCurrentItem(IT_PLY), ply) << label;

        std::vector<int> drawn = VarsOf(set);
        int32_t seed = -99;
        for (int i = 0; i < 20; ++i) {
            ProbDrawSample(&set, &seed, 1);
            for (int var : allStrengths) {
                double value = GetItemDoubleVar(var, firstFailure);
                // Checked after each draw: the samples go into the type 1 item only and must never
                // reach the strengths of type 0.
                EXPECT_EQ(GetItemDoubleVar(var, inUse), NominalOf(var)) << label;
                int driver = -1;
                for (const auto& [member, d] : c.copies)
                    if (member == var)
                        driver = d;
                // Membership in a group is looked at first, and the copy must equal its driver
                // exactly. Only then does it matter whether the strength was drawn or has to be
                // nominal.
                if (driver >= 0) {
                    EXPECT_EQ(value, GetItemDoubleVar(driver, firstFailure)) << label << " " << GetVarName(var);
                } else if (std::find(drawn.begin(), drawn.end(), var) != drawn.end()) {
                    EXPECT_NE(value, NominalOf(var)) << label << " " << GetVarName(var);
                } else {
                    EXPECT_EQ(value, NominalOf(var)) << label << " " << GetVarName(var);
                }
            }
        }
    }
}

TEST_F(StrengthVarsTest, SetsTakeTheEntriesWhoseVariableByNameTheyAccept)
{
    // Names in other cases, of variables that no set takes or that the
    // other kind of set takes, unknown, with a blank or too long: a ply set
    // and a strength set take, in table order, the entries whose variable
    // as GetVarId gives it they accept.
    const std::string tooLong = "VRP_E_1" + std::string(60, '_');
    // The entries built below point into these strings, so the vector must stay unchanged for as
    // long as they are used.
    const std::vector<std::string> names = {"vrp_e_2", "VRP_G_12", "Vrs_S1T", "VRP_t",      "VRL_E_x",
                                            "VRP_E_3", "vrs_s3t",  "VRP_BETA_1", "VRP_E_1 ", "VRS_s6",
                                            tooLong,   "VRP_nu_23", "VRP_alpha_1", "VRS_S2C", "E_1"};
    std::vector<StatEntry> entries;
    for (const std::string& name : names)
        entries.push_back({name.c_str(), PD_NORMAL, 1.0});
    Handle ply = StatPly("P", 4, Orthotropic, entries);
    AddStrength(ply, 1);
    // The last filter includes PF_STRENGTHS on purpose: it must not bring any strength into a ply
    // set.
    const int filters[] = {PF_ELASTIC, PF_THERMAL | PF_MOISTURE, PF_ELASTIC | PF_THERMAL | PF_MOISTURE | PF_STRENGTHS};
    for (int filter : filters) {
        SCOPED_TRACE(filter);
        std::vector<int> expected;
        // The expectation is built from GetVarId and the filter function, so the set must agree
        // with these two on every odd name, whatever they decide.
        for (const std::string& name : names)
            if (int var = GetVarId(name.c_str()); var >= 0 && ProbVarFilterAccepts(var, filter))
                expected.push_back(var);
        RandomVarSet set;
        ASSERT_EQ(ProbPlyVarSet(ply, &set, filter), 1);
        EXPECT_EQ(VarsOf(set), expected);
    }
    std::vector<int> strengths;
    for (const std::string& name : names)
        if (int var = GetVarId(name.c_str()); var >= 0 && ProbIsStrengthVar(var))
            strengths.push_back(var);
    RandomVarSet set;
    ASSERT_EQ(ProbStrengthVarSet(ply, &set), static_cast<int>(strengths.size()));
    EXPECT_EQ(VarsOf(set), strengths);
    EXPECT_EQ(ProbPlyHasStrengthVars(ply), 1);
}

TEST_F(StrengthVarsTest, APlyWithoutFirstFailureStrengthsGivesNoSet)
{
    Handle ply = StatPly("P", 4, Orthotropic, {{"VRS_s1t", PD_NORMAL, 75e6}});
    AddStrength(ply, 0);
    // This query looks at the statistics table only. It says yes here although there is no type 1
    // item to draw into, so a caller cannot conclude from it that a set will exist.
    EXPECT_EQ(ProbPlyHasStrengthVars(ply), 1);
    RandomVarSet set;
    EXPECT_EQ(ProbStrengthVarSet(ply, &set), 0);
    EXPECT_EQ(set.item, nullptr);
    EXPECT_TRUE(set.vars.empty());

    // Drawing an empty set writes nothing and uses no deviate.
    int32_t seed = 17;
    ProbDrawSample(&set, &seed, 1);
    // An unchanged seed matters because a ply without a set would otherwise shift the random
    // sequence of everything drawn after it.
    EXPECT_EQ(seed, 17);

    // Neither an elastic modulus nor s3t counts as a drawable strength, and a missing ply is
    // answered with 0 too.
    Handle plain = StatPly("Q", 4, Orthotropic, {{"VRP_E_1", PD_NORMAL, 7e9}, {"VRS_s3t", PD_NORMAL, 1e6}});
    EXPECT_EQ(ProbPlyHasStrengthVars(plain), 0);
    EXPECT_EQ(ProbPlyHasStrengthVars(nullptr), 0);
}

}  // namespace
