// Tests of the statistical distributions and the uniform generator of the
// probabilistic analyses: densities, distribution functions and inverses
// against closed forms, parameter conversions against hand values, the
// approximations, estimators and sample count, and the generator against its
// recurrence worked in exact 64-bit integers.
#include "failure/failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the statistics functions against independent values: closed forms, the standard library's
// erfc and tgamma, and numbers worked by hand. Most tests of the distributions go from a file word
// through DistributionOfWord and Row to a table row and call its density, cdf and inverse, so the
// codes, the table and the functions are checked together. Tolerances are tight where the code
// uses a closed form and wider where it approximates. The uniform generator is compared with
// ReferenceGenerator, which is itself checked against hand numbers; a seed of 0 or less starts a
// sequence, and the seed cell is updated by each call.
constexpr double SqrtTwoPi = 2.5066282746310002;

// The standard normal distribution function from the complementary error
// function.
double Phi(double z)
{
    // Using erfc of the negated argument keeps the lower tail accurate. At z = -6 the form 1 + erf
    // would subtract two nearly equal numbers.
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// The distribution identifier that VRP_Distribution stores for a file word.
int DistributionOfWord(const char* word)
{
    const TextCode* table = GetTCTable(VRP_Distribution);
    // The table ends with a row of code -1. The same value is returned for an unknown word, and no
    // distribution has that id.
    for (const TextCode* row = table; row != nullptr && row->code != -1; ++row)
        if (std::strcmp(row->word, word) == 0)
            return row->code;
    return -1;
}

const ProbDistribution& Row(const char* word)
{
    const ProbDistribution* row = FindProbDistribution(DistributionOfWord(word));
    // EXPECT records a missing row but does not leave the function, so a reference still has to be
    // returned. The empty row is static because that reference outlives the call.
    EXPECT_NE(row, nullptr) << word;
    static const ProbDistribution none = {-1, nullptr, nullptr, nullptr};
    return row != nullptr ? *row : none;
}

// ---------------------------------------------------------------------------
// The distribution table
// ---------------------------------------------------------------------------

TEST(DistributionTable, HasOneRowPerDistributionFileWordAndNoneForTheOthers)
{
    struct Expected {
        const char* word;
        ProbDistFn inverse;
    } expected[] = {
        {"NORMAL", NormalInverse},
        {"LOGNORMAL", LogNormalInverse},
        {"WEIBULL", WeibullInverse},
        {"EVD", ExtremeValueInverse},
    };
    for (const Expected& e : expected) {
        int id = DistributionOfWord(e.word);
        const ProbDistribution* row = FindProbDistribution(id);
        ASSERT_NE(row, nullptr) << e.word;
        EXPECT_EQ(row->id, id);
        // Compares function addresses, so a row holding another distribution's inverse is caught
        // without evaluating anything.
        EXPECT_EQ(row->inverse, e.inverse) << e.word;
    }
    // NONE is a word of the file format but has no row, so a caller must be ready for null.
    EXPECT_EQ(FindProbDistribution(DistributionOfWord("NONE")), nullptr);
    EXPECT_EQ(FindProbDistribution(5), nullptr);
    EXPECT_EQ(FindProbDistribution(-1), nullptr);
}

// ---------------------------------------------------------------------------
// Densities, distribution functions and inverses
// ---------------------------------------------------------------------------

TEST(Distributions, DensityAndDistributionFunctionAtKnownPoints)
{
    // p1 and p2 are mean and deviation for NORMAL, the same two of ln x for LOGNORMAL, scale and
    // shape for WEIBULL, and location u and alpha for EVD. Alpha divides: a larger one means less
    // spread.
    struct Case {
        const char* word;
        double p1, p2, x;
        double density, cdf;  // hand values
    } cases[] = {
        // Phi(1.96) = 0.9750021, phi(1.96) / 10.
        {"NORMAL", 100.0, 10.0, 119.6, 0.005844094433345147, 0.9750021048517795},
        {"NORMAL", 0.0, 1.0, 0.0, 1.0 / SqrtTwoPi, 0.5},
        {"NORMAL", 5.0, 2.0, 3.0, std::exp(-0.5) / (2.0 * SqrtTwoPi), 0.15865525393145707},
        // z = (ln 3 - 1) / 0.5.
        {"LOGNORMAL", 1.0, 0.5, 3.0, 0.26083887270192596, 0.5781741008028732},
        {"LOGNORMAL", 0.0, 1.0, 1.0, 1.0 / SqrtTwoPi, 0.5},
        // F = 1 - exp(-(1/2)^1.5).
        {"WEIBULL", 2.0, 1.5, 1.0, 0.37239168821942203, 0.29781149867344037},
        {"WEIBULL", 3.0, 1.0, 3.0, std::exp(-1.0) / 3.0, 1.0 - std::exp(-1.0)},
        {"WEIBULL", 2.0, 3.0, 0.0, 0.0, 0.0},
        // F = exp(-exp(-alpha (x - u))).
        {"EVD", 0.0, 1.0, 0.0, std::exp(-1.0), std::exp(-1.0)},
        {"EVD", 10.0, 0.5, 12.0, 0.12732319002179124, 0.6922006275553464},
    };
    for (const Case& c : cases) {
        const ProbDistribution& row = Row(c.word);
        std::string label = std::string(c.word) + " at " + std::to_string(c.x);
        // The tolerance is relative but never below 1e-12. Without that floor the Weibull density
        // of 0 at x = 0 would be allowed no error at all.
        EXPECT_NEAR(row.density(c.x, c.p1, c.p2), c.density, 1e-9 * std::fmax(c.density, 1e-3)) << label;
        // An absolute 1e-7, because the normal forms use an approximation with an error of that
        // order.
        EXPECT_NEAR(row.cdf(c.x, c.p1, c.p2), c.cdf, 1e-7) << label;
    }
}

TEST(Distributions, NormalDistributionFunctionFollowsTheErrorFunctionWithinItsApproximation)
{
    // The steps add up rounding errors, so the point next to 0 may fall on either side of it. The
    // test on the sign below decides whether the half for non-negative arguments applies.
    for (double z = -6.0; z <= 6.0; z += 0.05) {
        EXPECT_NEAR(StdNormalCdf(z), Phi(z), 7.5e-8) << z;
        if (z >= 0.0) {
            EXPECT_NEAR(StdNormalCdfAbs(z), Phi(z), 7.5e-8) << z;
        }
    }
}

TEST(Distributions, StandardNormalQuantilesAtKnownPoints)
{
    // The points cover both signs, the centre and a far tail. 0.8413447 is the distribution
    // function at 1, so its quantile is 1.
    struct Case {
        double p, z;
    } cases[] = {
        {0.975, 1.959963984540054}, {0.05, -1.6448536269514729}, {0.5, 0.0},
        {0.8413447460685429, 1.0},  {1e-6, -4.753424308822899},  {0.999, 3.090232306167813},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(StdNormalInverse(c.p), c.z, 1e-6) << c.p;
}

TEST(Distributions, InverseUndoesTheDistributionFunction)
{
    // The normal forms go through two approximations: an error e of the
    // distribution function moves the quantile by e / phi(z), so the round
    // trip is held to (1e-7 / phi(z) + 1e-6) in units of z.
    struct Case {
        const char* word;
        double p1, p2;
    } cases[] = {
        {"NORMAL", 100.0, 10.0},  {"NORMAL", -3.0, 0.25}, {"LOGNORMAL", 4.6, 0.1}, {"LOGNORMAL", 0.0, 1.5},
        {"WEIBULL", 104.3, 12.0}, {"WEIBULL", 2.0, 0.7},  {"EVD", 95.5, 0.1283},   {"EVD", -4.0, 3.0},
    };
    const double probabilities[] = {1e-4, 0.01, 0.3, 0.5, 0.9, 0.999};
    for (const Case& c : cases) {
        const ProbDistribution& row = Row(c.word);
        bool normalForm = row.id == PD_NORMAL || row.id == PD_LOGNORMAL;
        for (double p : probabilities) {
            std::string label = std::string(c.word) + " p " + std::to_string(p);
            double x = row.inverse(p, c.p1, c.p2);
            ASSERT_TRUE(std::isfinite(x)) << label;
            // First direction: the quantile of p must lead back to p. The second direction below
            // compares x values and needs a tolerance that depends on the slope.
            EXPECT_NEAR(row.cdf(x, c.p1, c.p2), p, 2e-7) << label;
            double back = row.inverse(row.cdf(x, c.p1, c.p2), c.p1, c.p2);
            // Weibull and extreme value have closed forms both ways, so only rounding is allowed,
            // relative to x but at least 1e-12.
            double tolerance = 1e-12 * std::fmax(std::fabs(x), 1.0);
            if (normalForm) {
                // Brings x back to standard units; the log-normal does this on ln x.
                double z = row.id == PD_NORMAL ? (x - c.p1) / c.p2 : (std::log(x) - c.p1) / c.p2;
                double phi = std::exp(-z * z / 2.0) / SqrtTwoPi;
                // The flat tails need more room: at p = 0.5 phi is 0.399 and the tolerance about
                // 1.25e-6, at p = 1e-4 phi is about 4e-4 and the tolerance about 2.5e-4.
                double zTolerance = 1e-7 / phi + 1e-6;
                // Turns the tolerance in z into one in x. For the normal dx = sigma dz; for the
                // log-normal x = exp(mu + sigma z), so dx has the further factor x.
                tolerance = c.p2 * zTolerance * (row.id == PD_NORMAL ? 1.0 : x);
            }
            EXPECT_NEAR(back, x, tolerance) << label;
        }
    }
}

TEST(Distributions, ArgumentsOutsideTheDomainGiveNaN)
{
    for (const char* word : {"NORMAL", "LOGNORMAL", "WEIBULL", "EVD"}) {
        const ProbDistribution& row = Row(word);
        // The ends 0 and 1 are refused too, since the quantile there need not be finite.
        for (double p : {0.0, 1.0, -0.1, 1.5, std::nan("")})
            EXPECT_TRUE(std::isnan(row.inverse(p, 1.0, 1.0))) << word << " p " << p;
        // The second parameter must be positive in all four distributions, whether it is a
        // deviation, a shape or alpha.
        for (double scale : {0.0, -1.0}) {
            EXPECT_TRUE(std::isnan(row.density(1.0, 1.0, scale))) << word;
            EXPECT_TRUE(std::isnan(row.cdf(1.0, 1.0, scale))) << word;
            EXPECT_TRUE(std::isnan(row.inverse(0.5, 1.0, scale))) << word;
        }
    }
    // The Weibull scale is the first parameter and must be positive as well. The others accept a
    // first parameter of 0 or less, as the round trips with -3, 0 and -4 show.
    EXPECT_TRUE(std::isnan(WeibullPdf(1.0, 0.0, 2.0)));
    EXPECT_TRUE(std::isnan(WeibullInverse(0.5, -1.0, 2.0)));
    // Below 0 for the distributions of positive variables, whatever the shape.
    EXPECT_TRUE(std::isnan(WeibullCdf(-1.0, 1.0, 2.0)));
    // With shape 1 the bare formula would give exp(1) at x = -1, a finite number, so NaN here
    // needs a check of x itself.
    EXPECT_TRUE(std::isnan(WeibullPdf(-1.0, 1.0, 1.0)));
    EXPECT_TRUE(std::isnan(LogNormalCdf(-1.0, 0.0, 1.0)));
    // The log-normal density already refuses x = 0, whereas the Weibull density with shape 3 is 0
    // there.
    EXPECT_TRUE(std::isnan(LogNormalPdf(0.0, 0.0, 1.0)));
    EXPECT_TRUE(std::isnan(StdNormalInverse(0.0)));
    EXPECT_TRUE(std::isnan(StdNormalInverse(1.0)));
}

// ---------------------------------------------------------------------------
// Mean and standard deviation to parameters
// ---------------------------------------------------------------------------

TEST(MomentsToParams, HandValuesForMean100AndDeviation10)
{
    struct Case {
        const char* word;
        double p1, p2, tolerance;
    } cases[] = {
        {"NORMAL", 100.0, 10.0, 1e-12},
        // sigma = sqrt(ln 1.01), mu = ln(100 / sqrt 1.01).
        {"LOGNORMAL", 4.600195020561507, 0.0997513451195927, 1e-12},
        // k = 0.1^-1.08, lambda = 100 / Gamma(1 + 1/k) within the gamma
        // approximation.
        {"WEIBULL", 104.34567702507593, 12.02264434617413, 3e-7},
        // alpha = 1.283 / 10, u = 100 - 0.577 / alpha.
        {"EVD", 95.50272798129384, 0.1283, 1e-12},
    };
    for (const Case& c : cases) {
        double p1 = 0.0, p2 = 0.0;
        // ASSERT, because after a refused conversion p1 and p2 would still be 0 and the
        // comparisons would say nothing.
        ASSERT_EQ(ProbMomentsToParams(DistributionOfWord(c.word), 100.0, 10.0, &p1, &p2), 1) << c.word;
        EXPECT_NEAR(p1, c.p1, c.tolerance * std::fabs(c.p1)) << c.word;
        EXPECT_NEAR(p2, c.p2, c.tolerance * std::fabs(c.p2)) << c.word;
    }
    double p1 = 0.0, p2 = 0.0;
    ProbMomentsToParams(PD_NORMAL, 100.0, 10.0, &p1, &p2);
    // The median of a normal distribution is its mean, so the converted parameters must lead back
    // to 100. The tolerance is that of the quantile approximation.
    EXPECT_NEAR(NormalInverse(0.5, p1, p2), 100.0, 1e-6);
}

TEST(MomentsToParams, ParametersReproduceTheMomentsOfTheDistribution)
{
    // Closed-form moments: log-normal exp(mu + s^2/2) and mean sqrt(e^(s^2) - 1);
    // Weibull lambda Gamma(1 + 1/k); Gumbel u + 0.5772157 / alpha and
    // pi / (alpha sqrt 6).
    const double means[] = {100.0, 15.0, 2.5e9};
    // From 2.5e9 down to 15, so the tolerances below are relative to the mean or the deviation.
    for (double m : means) {
        double s = 0.08 * m;
        double mu = 0.0, sigma = 0.0;
        ASSERT_EQ(ProbMomentsToParams(PD_LOGNORMAL, m, s, &mu, &sigma), 1);
        double lnMean = std::exp(mu + sigma * sigma / 2.0);
        EXPECT_NEAR(lnMean, m, 1e-12 * m);
        EXPECT_NEAR(lnMean * std::sqrt(std::exp(sigma * sigma) - 1.0), s, 1e-9 * s);

        double lambda = 0.0, k = 0.0;
        ASSERT_EQ(ProbMomentsToParams(PD_WEIBULL, m, s, &lambda, &k), 1);
        // The shape follows from the coefficient of variation alone: 0.08 to the power -1.08 is
        // about 15.3 for each mean. That power is an approximation, so the deviation it implies is
        // not tested, only the mean.
        EXPECT_NEAR(k, std::pow(0.08, -1.08), 1e-12 * k);
        EXPECT_NEAR(lambda * std::tgamma(1.0 + 1.0 / k), m, 3e-7 * m);

        double u = 0.0, alpha = 0.0;
        ASSERT_EQ(ProbMomentsToParams(PD_EXTREME_VALUE, m, s, &u, &alpha), 1);
        // The conversion uses 0.577 for 0.5772157. The difference over alpha = 1.283 / s is about
        // 1.7e-4 s, just inside the tolerance.
        EXPECT_NEAR(u + 0.5772156649 / alpha, m, 2e-4 * s);
        // Likewise 1.283 stands for pi / sqrt 6 = 1.28255, which makes the deviation about 3.5e-4
        // s too small.
        EXPECT_NEAR(3.14159265358979 / (alpha * std::sqrt(6.0)), s, 5e-4 * s);
    }
}

TEST(MomentsToParams, RefusesANonPositiveMomentOrAnUnknownDistributionAndChangesNothing)
{
    // The mean must be positive even for the normal distribution, which could do without that. NaN
    // is refused like a value that is not positive.
    struct Case {
        int id;
        double mean, sd;
    } cases[] = {
        {PD_NORMAL, 0.0, 1.0},    {PD_NORMAL, -5.0, 1.0}, {PD_LOGNORMAL, 10.0, 0.0},
        {PD_WEIBULL, 10.0, -1.0}, {PD_EXTREME_VALUE, -1.0, -1.0}, {PD_NONE, 10.0, 1.0},
        {5, 10.0, 1.0},           {PD_NORMAL, std::nan(""), 1.0},
    };
    for (const Case& c : cases) {
        // Marker values no conversion here would produce, so a refused call that still writes its
        // outputs is noticed.
        double p1 = 7.0, p2 = 8.0;
        EXPECT_EQ(ProbMomentsToParams(c.id, c.mean, c.sd, &p1, &p2), 0) << c.id << " " << c.mean << " " << c.sd;
        EXPECT_EQ(p1, 7.0);
        EXPECT_EQ(p2, 8.0);
    }
}

// ---------------------------------------------------------------------------
// Gamma function, estimators, deviation completion, sample count
// ---------------------------------------------------------------------------

TEST(GammaFunction, FollowsTheGammaFunctionWithinItsApproximation)
{
    // 1.08318 is 1 + 1/k for the shape 12.0226 of the Weibull hand value above, the range the
    // conversion really uses.
    for (double x : {1.0, 1.08318, 1.5, 2.0, 2.5, 3.7, 7.25, 12.0, 30.5})
        EXPECT_NEAR(GammaFunction(x), std::tgamma(x), 3e-7 * std::tgamma(x)) << x;
    // Exact at 1 and 2, where the approximation has no error to excuse.
    EXPECT_EQ(GammaFunction(1.0), 1.0);
    EXPECT_EQ(GammaFunction(2.0), 1.0);
}

TEST(GammaFunction, AHugeArgumentEndsAtInfinity)
{
    // The result overflows a double long before this, so infinity is right, but the call must also
    // come to an end. Stepping the argument down by 1 would never get there: doubles near 1e18 lie
    // 128 apart.
    EXPECT_TRUE(std::isinf(GammaFunction(1e18)));
    EXPECT_TRUE(std::isinf(GammaFunction(INFINITY)));
}

TEST(Estimators, MeanAndSampleStandardDeviation)
{
    const double values[] = {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0};
    // The sum is 40 over 8 values. The mean is computed first and handed to SampleStdDev, which
    // takes the count first, unlike RunningMean.
    double mean = RunningMean(values, 8);
    EXPECT_NEAR(mean, 5.0, 1e-15);
    // Sum of squared deviations 32, divisor 7.
    EXPECT_NEAR(SampleStdDev(8, values, mean), std::sqrt(32.0 / 7.0), 1e-14);
    const double pair[] = {-1.0, 3.0};
    // The mean is 1 and both deviations are 2, so the sum 8 is divided by 1.
    EXPECT_NEAR(SampleStdDev(2, pair, RunningMean(pair, 2)), std::sqrt(8.0), 1e-14);
}

TEST(Estimators, ASingleValueHasNoSpread)
{
    const double one[] = {42.0};
    EXPECT_EQ(RunningMean(one, 1), 42.0);
    // The divisor n - 1 would be 0 here, so one value gives 0 and not NaN. An empty sample gives 0
    // for both estimators.
    EXPECT_EQ(SampleStdDev(1, one, 42.0), 0.0);
    EXPECT_EQ(RunningMean(one, 0), 0.0);
    EXPECT_EQ(SampleStdDev(0, one, 0.0), 0.0);
}

TEST(CompleteDeviation, FillsEachFromTheOther)
{
    // a is the mean, sd the deviation and cov the coefficient sd / a. A value of 0 means not
    // given, and ok is the expected return value.
    struct Case {
        double a, sd, cov;
        int ok;
        double sdAfter, covAfter;
    } cases[] = {
        {100.0, 0.0, 0.1, 1, 10.0, 0.1},   // deviation from the coefficient
        {100.0, 5.0, 0.0, 1, 5.0, 0.05},   // coefficient from the deviation
        {100.0, 5.0, 0.3, 1, 5.0, 0.3},    // both given: kept as they are
        {0.0, 0.0, 0.3, 1, 0.3, 0.3},      // mean 0: the coefficient stands in
        {0.0, 2.0, 0.0, 1, 2.0, 2.0},
        {100.0, 0.0, 0.0, 0, 0.0, 0.0},    // nothing given
        {100.0, -4.0, 0.0, 0, 0.0, 0.0},   // a negative deviation is not given either
        {100.0, 5e-8, 0.0, 0, 0.0, 0.0},   // below 1e-7 counts as not given
    };
    for (const Case& c : cases) {
        // Worked on copies, because the function writes its results through the pointers.
        double sd = c.sd, cov = c.cov;
        EXPECT_EQ(ProbCompleteDeviation(c.a, &sd, &cov), c.ok) << c.a << " " << c.sd << " " << c.cov;
        // After a refusal both values are 0 and not the inputs: -4.0 and 5e-8 are cleared. The
        // tolerance of 1e-12 is small enough to notice a 5e-8 left behind.
        EXPECT_NEAR(sd, c.sdAfter, 1e-12);
        EXPECT_NEAR(cov, c.covAfter, 1e-12);
    }
}

TEST(SampleCount, FromConfidenceAndError)
{
    // The count is (200 / error)^2 c / (1 - c), with c the confidence as a fraction, cut to an
    // integer plus 1. For 90 and 10 this is 400 times 9 = 3600, so 3601; for 50 and 100 it is 4,
    // so 5. At 99.9999 and 1e-4 it is near 4e18, too large for an int, and gives 0.
    struct Case {
        double confidence, error;
        int count;
    } cases[] = {
        {50.0, 100.0, 5},
        {90.0, 10.0, 3601},
        // (200 / 5)^2 0.95 / 0.05 evaluates just below 30400.
        {95.0, 5.0, 30400},
        {0.0, 5.0, 1},
        // Not a valid number of samples.
        {100.0, 5.0, 0},
        {120.0, 5.0, 0},
        {-1.0, 5.0, 0},
        {95.0, 0.0, 0},
        {95.0, -5.0, 0},
        {99.9999, 1e-4, 0},
        {std::nan(""), 5.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProbSampleCount(c.confidence, c.error), c.count) << c.confidence << " " << c.error;
}

// ---------------------------------------------------------------------------
// The uniform generator
// ---------------------------------------------------------------------------

// The generator's recurrence worked in 64-bit integers (a x mod m directly,
// no Schrage decomposition): m1 = 2147483563, a1 = 40014, m2 = 2147483399,
// a2 = 40692, a shuffle table of 32 filled after 8 warm-up steps, divisor
// 67108862, scale 1 / m1.
struct ReferenceGenerator {
    // x1 and x2 are the two recurrences, and y is the last output, which also picks the next table
    // slot.
    int64_t x1 = 0, x2 = 0, y = 0;
    int64_t table[32] = {};

    explicit ReferenceGenerator(int64_t seed)
    {
        // Seeds 0 and -1 both start at 1, because a recurrence started at 0 would stay at 0.
        x1 = seed < -1 ? -seed : 1;
        x2 = x1;
        // Runs 39 down to 0: the steps with j of 32 and more are thrown away, the rest fill the
        // table from slot 31 down to slot 0.
        for (int j = 39; j >= 0; --j) {
            // The product stays below about 8.6e13, so 64 bits hold it without overflow.
            x1 = 40014 * x1 % 2147483563;
            if (j < 32)
                table[j] = x1;
        }
        y = table[0];
    }

    int64_t NextInteger()
    {
        x1 = 40014 * x1 % 2147483563;
        x2 = 40692 * x2 % 2147483399;
        // y is at most 2147483562, which is less than 32 times the divisor, so j stays within 0 to
        // 31.
        int j = static_cast<int>(y / 67108862);
        // The slot must be read before x1 replaces it; the other way round the shuffle would have
        // no effect.
        y = table[j] - x2;
        table[j] = x1;
        // Brings the difference back into 1 to 2147483562. The smallest difference, 1 -
        // 2147483398, becomes 165, and 0 becomes the upper end.
        if (y < 1)
            y += 2147483562;
        return y;
    }

    // The largest integer would give a value within 1e-9 of 1, so the result is capped. Since y is
    // at least 1, the deviates stay strictly between 0 and 1.
    double Next() { return std::fmin(NextInteger() * 4.656613057391769e-10, 0.99999988); }
};

TEST(UniformGenerator, FirstDeviatesOfSeedMinusOneByHand)
{
    // Seed -1: x1 = x2 = 1; forty steps of x1 = 40014 x1 mod m1 fill the
    // table; the shuffled outputs are the integers 612850790, 544082547 and
    // 200722134, times 1 / m1; x1 is then 1113702789.
    int32_t seed = -1;
    double u[3];
    ProbRandomUniform(u, &seed, 3);
    EXPECT_DOUBLE_EQ(u[0], 612850790 * 4.656613057391769e-10);
    EXPECT_NEAR(u[0], 0.2853808990946861, 1e-15);
    EXPECT_NEAR(u[1], 0.2533581892659171, 1e-15);
    EXPECT_NEAR(u[2], 0.09346853100919404, 1e-15);
    // After the call the seed cell holds x1, now positive, which makes the next call continue
    // instead of starting afresh.
    EXPECT_EQ(seed, 1113702789);

    // Ties the reference to the same hand numbers, so the long comparisons below do not rest on an
    // unchecked model.
    ReferenceGenerator reference(-1);
    EXPECT_EQ(reference.NextInteger(), 612850790);
    EXPECT_EQ(reference.NextInteger(), 544082547);
    EXPECT_EQ(reference.NextInteger(), 200722134);
}

TEST(UniformGenerator, FollowsItsRecurrenceForLongRuns)
{
    // From the smallest start up to 2147483562, the largest value x1 can take, where an overflow
    // in 32-bit arithmetic would show.
    for (int32_t start : {-12345, -1, -1700000000, -2147483562}) {
        ReferenceGenerator reference(start);
        int32_t seed = start;
        std::vector<double> u(20000);
        ProbRandomUniform(u.data(), &seed, static_cast<int>(u.size()));
        // Compared exactly, as both sides scale the same integers. ASSERT stops at the first
        // difference, because the deviates after it would probably differ as well.
        for (size_t i = 0; i < u.size(); ++i)
            ASSERT_EQ(u[i], reference.Next()) << "seed " << start << " deviate " << i;
        EXPECT_EQ(seed, reference.x1);
    }
}

TEST(UniformGenerator, TheSameSeedGivesTheSameDeviatesWhateverCameBefore)
{
    int32_t seed = -4242;
    double first[50];
    ProbRandomUniform(first, &seed, 50);

    // A run from another seed in between changes whatever the generator keeps, so the next start
    // must rebuild it completely.
    int32_t other = -99;
    double scratch[7];
    ProbRandomUniform(scratch, &other, 7);

    // One at a time from the same seed: the seed cell carries the state.
    seed = -4242;
    // Only the first call starts a sequence; the other 49 find a positive cell and continue. The
    // cell has room for x1 alone, so x2, y and the table must be kept elsewhere between calls.
    for (int i = 0; i < 50; ++i) {
        double u = 0.0;
        ProbRandomUniform(&u, &seed, 1);
        EXPECT_EQ(u, first[i]) << i;
    }
}

TEST(UniformGenerator, SeedZeroBehavesAsOne)
{
    int32_t zero = 0, one = -1;
    double a[10], b[10];
    ProbRandomUniform(a, &zero, 10);
    ProbRandomUniform(b, &one, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
    // The cells must agree too, or the two sequences could part at the next call.
    EXPECT_EQ(zero, one);
}

TEST(UniformGenerator, TheMostNegativeSeedStartsInsideTheGenerator)
{
    // This value cannot be negated in 32 bits, and its magnitude lies above the modulus. The
    // generator is expected to start from 2147483562, one below the modulus, like the reference
    // here.
    int32_t seed = INT32_MIN;
    double u[100];
    ProbRandomUniform(u, &seed, 100);
    ReferenceGenerator reference(-2147483562);
    for (double value : u)
        EXPECT_EQ(value, reference.Next());
}

TEST(UniformGenerator, LargeSampleIsUniformOnTheUnitInterval)
{
    // Mean 1/2 and variance 1/12; the standard errors for n = 200000 are
    // 6.5e-4 and 1.7e-4, the tolerances five of them.
    const int n = 200000;
    std::vector<double> u(n);
    // A fixed seed makes the statistical checks repeatable: they give the same result on every
    // run.
    int32_t seed = -20240611;
    ProbRandomUniform(u.data(), &seed, n);
    double mean = RunningMean(u.data(), n);
    double sd = SampleStdDev(n, u.data(), mean);
    EXPECT_NEAR(mean, 0.5, 5.0 * std::sqrt(1.0 / 12.0 / n));
    // The variance of a sample variance is about (m4 - var^2) / n. For the unit interval the
    // fourth central moment m4 is 1/80 and var^2 is 1/144.
    EXPECT_NEAR(sd * sd, 1.0 / 12.0, 5.0 * std::sqrt((1.0 / 80.0 - 1.0 / 144.0) / n));
    int tenths[10] = {};
    for (double value : u) {
        ASSERT_GT(value, 0.0);
        // The cap also keeps the index below in range: ten times the largest value is still less
        // than 10.
        ASSERT_LE(value, 0.99999988);
        ++tenths[static_cast<int>(value * 10.0)];
    }
    // Each tenth expects 20000 values with a binomial deviation of sqrt(200000 x 0.1 x 0.9), about
    // 134, so a count may be off by about 671.
    for (int count : tenths)
        EXPECT_NEAR(count, n / 10, 5.0 * std::sqrt(n * 0.1 * 0.9));
}

}  // namespace
