// Tests of the laminate matrix numerics against hand-computed values.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"

#include "store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Equal bits, or both NaN.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

void ExpectMatrixNear(const double* actual, const double* expected, int size, double tol)
{
    for (int i = 0; i < size; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "element " << i;
}

// ---------------------------------------------------------------------------
// 3 x 3 and 6 x 6 inverses and products
// ---------------------------------------------------------------------------

TEST(InvertMatrix3, HandComputedInverses)
{
    struct Case {
        double a[9];
        double inverse[9];
        double tol;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0},
        {{2, 0, 0, 0, 4, 0, 0, 0, 8}, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125}, 0.0},
        // det 18; inverse = adjugate / 18.
        {{4, 1, 0, 1, 3, 1, 0, 1, 2},
         {5.0 / 18, -2.0 / 18, 1.0 / 18, -2.0 / 18, 8.0 / 18, -4.0 / 18, 1.0 / 18, -4.0 / 18,
          11.0 / 18},
         1e-15},
        // An orthotropic ply stiffness Q [GPa] (E1 140, E2 10, nu12 0.3, G12 5):
        // its inverse is the compliance S, S11 = 1/E1, S12 = -nu12/E1, S22 = 1/E2, S66 = 1/G12.
        {{140.0 / (1 - 0.3 * 0.3 * 10 / 140), 3.0 / (1 - 0.3 * 0.3 * 10 / 140), 0,
          3.0 / (1 - 0.3 * 0.3 * 10 / 140), 10.0 / (1 - 0.3 * 0.3 * 10 / 140), 0, 0, 0, 5},
         {1.0 / 140, -0.3 / 140, 0, -0.3 / 140, 1.0 / 10, 0, 0, 0, 1.0 / 5},
         1e-16},
    };
    for (const Case& c : cases) {
        double x[9];
        EXPECT_EQ(InvertMatrix3(c.a, x), 1);
        if (c.tol == 0.0)
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(x[i], c.inverse[i]) << "element " << i;
        else
            ExpectMatrixNear(x, c.inverse, 9, c.tol);
    }
}

TEST(InvertMatrix3, LeavesTheInputAloneAndWorksInPlace)
{
    const double original[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2};
    double a[9];
    std::copy(original, original + 9, a);
    double x[9];
    InvertMatrix3(a, x);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], original[i]);
    EXPECT_EQ(InvertMatrix3(a, a), 1);
    ExpectMatrixNear(a, x, 9, 0.0);
}

TEST(InvertMatrix3, SingularMatricesAreReported)
{
    const double singular[9] = {1, 2, 3, 2, 4, 6, 1, 1, 1};
    const double zeroDiagonal[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};  // invertible, but no row exchanges
    for (const double* a : {singular, zeroDiagonal}) {
        double x[9];
        EXPECT_EQ(InvertMatrix3(a, x), 0);
        EXPECT_FALSE(std::all_of(x, x + 9, [](double v) { return std::isfinite(v); }));
    }
}

TEST(InvertMatrix6, BlockDiagonalMatrix)
{
    // diag blocks: the 3 x 3 above and diag(2, 4, 8).
    double a[36] = {};
    const double block[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i * 6 + j] = block[i * 3 + j];
    a[3 * 6 + 3] = 2;
    a[4 * 6 + 4] = 4;
    a[5 * 6 + 5] = 8;
    double expected[36] = {};
    const double blockInverse[9] = {5, -2, 1, -2, 8, -4, 1, -4, 11};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            expected[i * 6 + j] = blockInverse[i * 3 + j] / 18.0;
    expected[3 * 6 + 3] = 0.5;
    expected[4 * 6 + 4] = 0.25;
    expected[5 * 6 + 5] = 0.125;
    double x[36];
    EXPECT_EQ(InvertMatrix6(a, x), 1);
    ExpectMatrixNear(x, expected, 36, 1e-15);
}

TEST(InvertMatrix6, InverseOfAFullPositiveDefiniteMatrix)
{
    // a = M Mᵀ + 6 I for a fixed M: symmetric positive definite and full.
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    double m[36];
    for (double& v : m)
        v = entry(random);
    double a[36];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double sum = i == j ? 6.0 : 0.0;
            for (int k = 0; k < 6; ++k)
                sum += m[i * 6 + k] * m[j * 6 + k];
            a[i * 6 + j] = sum;
        }
    double x[36];
    ASSERT_EQ(InvertMatrix6(a, x), 1);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k)
                sum += a[i * 6 + k] * x[k * 6 + j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14) << i << ", " << j;
        }
}

// The 6 x 6 elimination written out plainly: Gauss-Jordan without row
// exchanges on (W | X), each row first divided by its diagonal element (the
// zeros off the diagonal of X taking its sign), the lower row scaled in each
// step; 1 when the inverse is finite.
int PlainInverse6(const double* a, double* x)
{
    double W[6][6], X[6][6];
    for (int i = 0; i < 6; ++i) {
        const double d = a[i * 6 + i];
        const double zero = d != 0.0 && !std::isnan(d) ? std::copysign(0.0, d) : 0.0 / d;
        for (int j = 0; j < 6; ++j) {
            W[i][j] = a[i * 6 + j] / d;
            X[i][j] = i == j ? 1.0 / d : zero;
        }
    }
    auto combine = [&](int k, int i, double f) {
        for (int j = 0; j < 6; ++j) {
            W[k][j] = f * W[k][j] + W[i][j];
            X[k][j] = f * X[k][j] + X[i][j];
        }
    };
    for (int i = 0; i < 5; ++i)
        for (int k = i + 1; k < 6; ++k)
            if (W[k][i] != 0.0)
                combine(k, i, -W[i][i] / W[k][i]);
    for (int i = 5; i >= 0; --i) {
        const double q = 1.0 / W[i][i];
        for (int j = 0; j < 6; ++j) {
            W[i][j] *= q;
            X[i][j] *= q;
        }
        for (int k = 0; k < i; ++k)
            if (W[k][i] != 0.0)
                combine(k, i, -1.0 / W[k][i]);
    }
    bool finite = true;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            x[i * 6 + j] = X[i][j];
            finite = finite && std::isfinite(X[i][j]);
        }
    return finite ? 1 : 0;
}

// Matrices whose off-diagonal blocks are zeros of either sign (and a few that
// are not): the inverse, its zeros' signs and the verdict are those of the
// plain elimination bit for bit, also in place.
TEST(InvertMatrix6, ZeroCoupledBlocksEqualThePlainEliminationBitForBit)
{
    const double spd[9] = {4, 1, 0.5, 1, 3, 1, 0.5, 1, 2};
    const double full[9] = {7, -2, 3, 1, 5, -1, 2, 0.25, -6};
    const double diagonal[9] = {2, 0, -0.0, 0, -4, 0, -0.0, 0, 8};
    const double singular[9] = {1, 2, 3, 2, 4, 6, 1, 1, 1};
    const double zeroPivot[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    const double overflowing[9] = {1, 1, 0, 1e-300, 1e10, 0, 0, 0, 1};
    const double withNaN[9] = {1, NaN, 0, 0, 1, 0, 0, 0, 1};
    const double withInf[9] = {INF, 1, 0, 1, 2, 0, 0, 0, 1};
    const double negated[9] = {-4, -1, -0.5, -1, -3, -1, -0.5, -1, -2};
    struct Case {
        const double* A;
        const double* D;
        double coupling[2]; // the upper and lower off-diagonal blocks' value
    };
    const Case cases[] = {
        {spd, spd, {0.0, 0.0}},          {negated, spd, {-0.0, 0.0}},   {full, negated, {0.0, -0.0}},
        {diagonal, full, {-0.0, -0.0}},  {spd, singular, {0.0, 0.0}},   {zeroPivot, spd, {0.0, 0.0}},
        {overflowing, spd, {0.0, 0.0}},  {spd, overflowing, {-0.0, 0.0}}, {withNaN, spd, {0.0, 0.0}},
        {spd, withInf, {0.0, 0.0}},      {spd, full, {0.0, 1e-300}},    {full, spd, {0.5, 0.0}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        double a[36];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                a[i * 6 + j] = cases[c].A[i * 3 + j];
                a[(i + 3) * 6 + j + 3] = cases[c].D[i * 3 + j];
                // Mixed signs of zero within a block too.
                a[i * 6 + j + 3] = (i + j) % 2 == 0 ? cases[c].coupling[0] : -cases[c].coupling[0];
                a[(i + 3) * 6 + j] = cases[c].coupling[1];
            }
        double expected[36];
        const int verdict = PlainInverse6(a, expected);
        double x[36];
        EXPECT_EQ(InvertMatrix6(a, x), verdict) << "case " << c;
        double inPlace[36];
        std::copy_n(a, 36, inPlace);
        EXPECT_EQ(InvertMatrix6(inPlace, inPlace), verdict) << "case " << c;
        // With the upper block's 3 x 3 inverse alongside.
        double block[9], expectedUpper[9], upper[9], withUpper[36];
        for (int k = 0; k < 9; ++k)
            block[k] = a[k / 3 * 6 + k % 3];
        const int upperExpected = InvertMatrix3(block, expectedUpper);
        int upperVerdict = -1;
        EXPECT_EQ(InvertMatrix6AndUpper3(a, withUpper, upper, upperVerdict), verdict) << "case " << c;
        EXPECT_EQ(upperVerdict, upperExpected) << "case " << c;
        for (int k = 0; k < 9; ++k)
            EXPECT_TRUE(SameBits(upper[k], expectedUpper[k])) << "case " << c << ", upper element " << k;
        for (int k = 0; k < 36; ++k) {
            EXPECT_TRUE(SameBits(x[k], expected[k])) << "case " << c << ", element " << k;
            EXPECT_TRUE(SameBits(inPlace[k], expected[k])) << "case " << c << ", element " << k;
            EXPECT_TRUE(SameBits(withUpper[k], expected[k])) << "case " << c << ", element " << k;
        }
    }
}

TEST(MatMul3, HandComputedProductAlsoInPlace)
{
    const double b[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    const double expected[9] = {30, 24, 18, 84, 69, 54, 138, 114, 90};
    double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    double c[9];
    MatMul3(c, a, b);
    ExpectMatrixNear(c, expected, 9, 0.0);
    MatMul3(a, a, b);  // the output may be an input
    ExpectMatrixNear(a, expected, 9, 0.0);
}

TEST(MatMul6AndTranspose6, PermutationAndIndexMatrices)
{
    double a[36];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            a[i * 6 + j] = 10 * i + j;

    double t[36];
    Transpose6(a, t);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(t[i * 6 + j], 10 * j + i);
    Transpose6(t, t);  // in place
    ExpectMatrixNear(t, a, 36, 0.0);

    // P swaps rows 0 and 5: P a swaps the rows of a, a P its columns.
    double p[36] = {};
    for (int i = 1; i < 5; ++i)
        p[i * 6 + i] = 1;
    p[0 * 6 + 5] = 1;
    p[5 * 6 + 0] = 1;
    double pa[36];
    MatMul6(pa, p, a);
    double ap[36];
    MatMul6(ap, a, p);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const int si = i == 0 ? 5 : i == 5 ? 0 : i;
            const int sj = j == 0 ? 5 : j == 5 ? 0 : j;
            EXPECT_EQ(pa[i * 6 + j], 10 * si + j);
            EXPECT_EQ(ap[i * 6 + j], 10 * i + sj);
        }
}

// ---------------------------------------------------------------------------
// The order of the cancellation-safe sums
// ---------------------------------------------------------------------------

TEST(CompareAbsAscending, OrdersByMagnitudeThenByValue)
{
    struct Case {
        double a;
        double b;
        int expected;
    };
    const Case cases[] = {
        {1, 2, -1},     {2, 1, 1},       {-2, 2, -1},   {2, -2, 1},   {-3, 1, 1},
        {1e-20, -1, -1}, {5, 5, 0},      {0.0, -0.0, 0}, {-INF, INF, -1}, {INF, 1e308, 1},
        {NaN, 1, 1},    {1, NaN, -1},    {NaN, NaN, 0}, {NaN, INF, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareAbsAscending(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(CompareAbsAscending, IsAStrictWeakOrdering)
{
    // Equal magnitudes of opposite sign are where a plain magnitude comparison
    // breaks antisymmetry.
    const double values[] = {-2, 2, -2, 0.5, -0.5, 0.0, -0.0, 1e-17, -1e-17, 3, INF, -INF, NaN};
    for (double a : values) {
        EXPECT_EQ(CompareAbsAscending(a, a), 0);
        for (double b : values) {
            EXPECT_EQ(CompareAbsAscending(a, b), -CompareAbsAscending(b, a)) << a << ", " << b;
            for (double c : values) {
                if (CompareAbsAscending(a, b) < 0 && CompareAbsAscending(b, c) < 0) {
                    EXPECT_LT(CompareAbsAscending(a, c), 0) << a << " < " << b << " < " << c;
                }
                // Equivalence is transitive as well.
                if (CompareAbsAscending(a, b) == 0 && CompareAbsAscending(b, c) == 0) {
                    EXPECT_EQ(CompareAbsAscending(a, c), 0) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Cancellation-safe sums
// ---------------------------------------------------------------------------

TEST(SortedSum, CancellingTermsSumToExactlyZero)
{
    struct Case {
        std::vector<double> terms;
        double expected;
    };
    const Case cases[] = {
        {{1, 1e-20, -1}, 0.0},
        {{3, -3 + 1e-15}, 0.0},       // the residue is cut
        {{0.1, 0.2, -0.3}, 0.0},      // 5.55e-17 in any plain order
        {{1e10 / 3, 0.1, -1e10 / 3, -0.1}, 0.0},
        {{}, 0.0},
        {{7.5}, 7.5},
        {{-2, 2, -2, 2}, 0.0},
    };
    for (Case c : cases) {
        const double sum = SortedSum(c.terms.data(), int(c.terms.size()));
        EXPECT_EQ(sum, c.expected);
    }
    // The plain sums of the two cases above really leave a residue.
    EXPECT_NE(0.1 + 0.2 - 0.3, 0.0);
    EXPECT_NE(1e10 / 3 + 0.1 - 1e10 / 3 - 0.1, 0.0);
}

TEST(SortedSum, KeepsSumsThatDoNotCancel)
{
    double terms[] = {3, -2.9};
    const double sum = SortedSum(terms, 2);
    EXPECT_NE(sum, 0.0);
    EXPECT_NEAR(sum, 0.1, 1e-15);

    // A small but genuine result stays: 1e-12 of the previous partial sum.
    double small[] = {1.0, -1.0 + 1e-12};
    EXPECT_NEAR(SortedSum(small, 2), 1e-12, 1e-16);
}

TEST(SortedSum, SortsTheCallersTermsInPlace)
{
    double terms[] = {3, -1, 2, -2, 1e-3};
    EXPECT_DOUBLE_EQ(SortedSum(terms, 5), 2.001);
    const double expected[] = {1e-3, -1, -2, 2, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(terms[i], expected[i]);
}

TEST(SortedSum, ManyOppositePairsInAnyOrder)
{
    // Many equal magnitudes of both signs: the case a plain magnitude
    // comparison makes undefined for std::sort.
    std::vector<double> terms;
    for (double magnitude : {1e-3, 1.5, 2.0, 500.0, 0.1})
        for (int k = 0; k < 120; ++k) {
            terms.push_back(magnitude);
            terms.push_back(-magnitude);
        }
    std::mt19937 random(99);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(terms.begin(), terms.end(), random);
        EXPECT_EQ(SortedSum(terms.data(), int(terms.size())), 0.0);
        for (size_t i = 1; i < terms.size(); ++i)
            EXPECT_LE(CompareAbsAscending(terms[i - 1], terms[i]), 0) << "position " << i;
    }
}

// The order SortedSum leaves is the order CompareAbsAscending gives, for
// terms of every sign and size, zeros of both signs, infinities and a NaN at
// the end.
TEST(SortedSum, OrdersTheTermsAsTheComparisonDoes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int n : {1, 2, 7, 64, 300}) {
        std::vector<double> terms;
        for (int k = 0; k < n; ++k)
            terms.push_back(std::ldexp(mantissa(random), exponent(random) % (k % 3 == 0 ? 2 : 300)));
        if (n > 2) {
            terms[0] = -0.0;
            terms[1] = INF;
            terms[2] = -terms[n - 1];
        }
        std::vector<double> expected = terms;
        std::sort(expected.begin(), expected.end(), [](double a, double b) { return CompareAbsAscending(a, b) < 0; });
        SortedSum(terms.data(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(terms[k], expected[k]) << n << " at " << k;
    }
    double withNaN[] = {2.0, NaN, -1.0};
    SortedSum(withNaN, 3);
    EXPECT_EQ(withNaN[0], -1.0);
    EXPECT_EQ(withNaN[1], 2.0);
    EXPECT_TRUE(std::isnan(withNaN[2]));
}

// One order kept across a series of sums, as over the layers of a laminate
// recomputed after edits: every sum is SortedSum's to the bit, whether the
// kept order still sorts the terms, nearly does, or does not at all.
// Residues near the cut (1e-13 of the previous partial sum) and tiny
// magnitudes check the cut itself.
TEST(SortedSumInOrder, EqualsSortedSumBitForBitWithAKeptOrder)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<std::vector<double>> series = {
        {1, 1e-20, -1},
        {3, -3 + 1e-15},
        {1.0, -1.0 + 0.9e-13},
        {1.0, -1.0 + 1.1e-13},
        {1.0, -1.0 + 2.0e-13},
        {1e-300, -1e-300 * (1 - 1e-14), 3e-310},
        {-0.0, 0.0, -0.0},
        {2.0, INF, -1.0},
        {NaN, 1.0, -1.0},
    };
    std::vector<double> layers(64);
    for (double& term : layers)
        term = uniform(random);
    for (int edit = 0; edit < 4; ++edit) {
        series.push_back(layers);
        for (double& term : layers)
            term *= 1.0 + 1e-3 * uniform(random); // a small edit: mostly the same order
    }
    std::shuffle(layers.begin(), layers.end(), random);
    series.push_back(layers);
    series.push_back(std::vector<double>(layers.begin(), layers.begin() + 8));

    std::vector<int> order;
    for (const std::vector<double>& terms : series) {
        std::vector<double> sorted = terms;
        const double expected = SortedSum(sorted.data(), int(sorted.size()));
        const double sum = SortedSumInOrder(terms.data(), int(terms.size()), order);
        EXPECT_TRUE(std::memcmp(&sum, &expected, sizeof sum) == 0 || (std::isnan(sum) && std::isnan(expected)))
            << terms.size() << " terms: " << sum << " against " << expected;
    }
}

TEST(MatVecSorted, RowsSummedByTheCancellationSafeRule)
{
    const double m3[9] = {0.1, 0.2, -0.3, 1, 2, 3, 2, 0, -1};
    const double ones[3] = {1, 1, 1};
    double out3[3];
    MatVec3Sorted(m3, ones, out3);
    EXPECT_EQ(out3[0], 0.0);
    EXPECT_EQ(out3[1], 6.0);
    EXPECT_EQ(out3[2], 1.0);

    double v[3] = {1, 1, 1};
    MatVec3Sorted(m3, v, v);  // the output may be the input
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 6.0);
    EXPECT_EQ(v[2], 1.0);

    // Row 0 cancels; rows 1 to 5 are diagonal.
    double m6[36] = {0.1, 0.2, -0.3};
    for (int i = 1; i < 6; ++i)
        m6[i * 6 + i] = i + 1;
    const double v6[6] = {1, 1, 1, -1, 1, -1};
    double out6[6];
    MatVec6Sorted(m6, v6, out6);
    const double expected[6] = {0, 2, 3, -4, 5, -6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out6[i], expected[i]) << "row " << i;

    double untouched[3] = {7, 8, 9};
    MatVec3Sorted(nullptr, ones, untouched);
    EXPECT_EQ(untouched[0], 7.0);
    EXPECT_EQ(untouched[2], 9.0);
}

// The cancellation-safe sum written out plainly: the terms stably sorted by
// CompareAbsAscending, added in that order from 0, a partial sum whose
// quotient by the previous one is below 1e-13 in magnitude becoming 0.
double PlainSortedSum(std::vector<double> terms)
{
    std::stable_sort(terms.begin(), terms.end(), [](double a, double b) { return CompareAbsAscending(a, b) < 0; });
    double sum = 0.0;
    for (double term : terms) {
        double next = sum + term;
        if (sum != 0.0 && std::fabs(next / sum) < 1e-13)
            next = 0.0;
        sum = next;
    }
    return sum;
}

// Equal bits, or both NaN: which NaN two NaN operands give is the compiler's
// choice of operand order.
bool SameSum(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The plain sorted sum of the products of row i of the 6 x 6 m with v.
double PlainSortedRowSum(const std::vector<double>& m, const std::vector<double>& v, int i)
{
    std::vector<double> products;
    for (int j = 0; j < 6; ++j)
        products.push_back(m[6 * i + j] * v[j]);
    return PlainSortedSum(products);
}

// Short series of random and special terms: zeros of both signs, subnormal,
// huge and infinite values, a NaN, repeated values and values that (nearly)
// cancel an earlier one, around the cut and around twice the cut.
class SeriesMaker {
public:
    std::vector<double> Make(int n)
    {
        static constexpr double SPECIAL[] = {0.0, -0.0, 1.0, -1.0, INF, -INF, NaN, 4.9e-324, -4.9e-324,
                                             DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, 1e-300, -3e-310};
        static constexpr double NEAR_CUT[] = {0.0, 0.5e-13, 0.99e-13, 1e-13, 1.01e-13, 1.99e-13, 2e-13, 2.01e-13,
                                              -1e-13, -2e-13, 1e-12, 1e-16};
        std::vector<double> terms;
        for (int k = 0; k < n; ++k) {
            const int kind = terms.empty() ? int(random() % 2) : int(random() % 5);
            double term = 0.0;
            if (kind == 0)
                term = SPECIAL[random() % std::size(SPECIAL)];
            else if (kind == 1)
                term = std::ldexp(mantissa(random), int(random() % 2110) - 1080);
            else if (kind == 2)
                term = terms[random() % terms.size()];
            else
                term = -terms[random() % terms.size()] * (1.0 + NEAR_CUT[random() % std::size(NEAR_CUT)]);
            terms.push_back(term);
        }
        return terms;
    }

private:
    std::mt19937 random{2718};
    std::uniform_real_distribution<double> mantissa{-1.0, 1.0};
};

// SortedSum and SortedSumInOrder (with a fresh and with a kept order) of 1 to
// 10 terms against the plain stable sort and sum, and MatVec3Sorted and
// MatVec6Sorted against rows summed so.
TEST(SortedSum, ShortSeriesEqualThePlainStableSortedSumBitForBit)
{
    SeriesMaker maker;
    for (int n = 1; n <= 10; ++n) {
        std::vector<int> keptOrder;
        for (int round = 0; round < 3000; ++round) {
            const std::vector<double> terms = maker.Make(n);
            const double expected = PlainSortedSum(terms);
            std::vector<double> sorted = terms;
            EXPECT_TRUE(SameSum(SortedSum(sorted.data(), n), expected)) << n << " terms, round " << round;
            std::vector<double> plainOrder = terms;
            std::stable_sort(plainOrder.begin(), plainOrder.end(),
                             [](double a, double b) { return CompareAbsAscending(a, b) < 0; });
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(CompareAbsAscending(sorted[k], plainOrder[k]), 0) << n << " terms, at " << k;
            std::vector<int> freshOrder;
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, freshOrder), expected)) << n << " terms";
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, keptOrder), expected)) << n << " terms";
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, keptOrder), expected)) << n << " terms";
        }
    }
    for (int size : {3, 6}) {
        for (int round = 0; round < 3000; ++round) {
            const std::vector<double> m = maker.Make(size * size);
            const std::vector<double> v = maker.Make(size);
            double out[6];
            (size == 3 ? MatVec3Sorted : MatVec6Sorted)(m.data(), v.data(), out);
            for (int i = 0; i < size; ++i) {
                std::vector<double> products;
                for (int j = 0; j < size; ++j)
                    products.push_back(m[i * size + j] * v[j]);
                EXPECT_TRUE(SameSum(out[i], PlainSortedSum(products))) << size << " rows, round " << round;
            }
        }
    }
}

// MatVec6Sorted on rows of which none to all of the products are zeros of
// either sign (zeros put into the matrix and the vector among the series'
// special and random terms): each element equals the plain sorted sum of
// its row's products, also with the vector as the output.
TEST(MatVecSorted, SixBySixRowsWithZeroProductsEqualThePlainSortedSumBitForBit)
{
    SeriesMaker maker;
    std::mt19937 pick{1618};
    for (int round = 0; round < 3000; ++round) {
        std::vector<double> m = maker.Make(36);
        std::vector<double> v = maker.Make(6);
        const unsigned inMatrix = pick() % 4; // of 4 elements, that many zeros
        for (double& element : m)
            if (pick() % 4 < inMatrix)
                element = pick() % 2 == 0 ? 0.0 : -0.0;
        for (int k = round % 3; k > 0; --k)
            v[pick() % 6] = pick() % 2 == 0 ? 0.0 : -0.0;
        double out[6];
        MatVec6Sorted(m.data(), v.data(), out);
        std::vector<double> inPlace = v;
        MatVec6Sorted(m.data(), inPlace.data(), inPlace.data());
        for (int i = 0; i < 6; ++i) {
            const double expected = PlainSortedRowSum(m, v, i);
            EXPECT_TRUE(SameSum(out[i], expected)) << "round " << round << " row " << i << ": " << out[i];
            EXPECT_TRUE(SameSum(inPlace[i], expected)) << "round " << round << " row " << i << " in place";
        }
    }
}

// MatVec3Sorted on rows that tie, hold signed zeros, cancel in the first or
// the last step of their sum (or nearly so), overflow or hold infinities and
// NaNs, times vectors that flip signs, are zero of either sign or are the
// output: each element equals the plain sorted sum of its row's products, and
// so does MatVec3SortedInline's.
TEST(MatVecSorted, SpecialRowsEqualThePlainSortedSumBitForBit)
{
    const double rows[][3] = {
        {0.1, 0.2, -0.3},         {1.0, -1.0, 1e-14},   {-1.0, 1.0 + 0x1p-52, 5.0}, {1e-13, -1.0, 1.0},
        {0.3, -1.0, 1.0},         {2.0, -2.0, 2.0},     {3.0, 3.0, -3.0},           {0.0, -0.0, -0.0},
        {-0.0, -0.0, -0.0},       {-0.0, 1.0, -1.0},    {INF, -INF, 1.0},           {NaN, 1.0, 2.0},
        {INF, 1.0, -2.0},         {DBL_MAX, DBL_MAX, -DBL_MAX}, {-DBL_MAX, -DBL_MAX, 1.0},
        {4.9e-324, -4.9e-324, 1e-320}, {DBL_MIN, -DBL_MIN, 0.5 * DBL_MIN}, {1.0, 1e-13, -1.0},
    };
    const double vectors[][3] = {{1, 1, 1}, {1, -1, -1}, {-0.5, 2, 1}, {0.0, -0.0, 0.0}, {-0.0, -0.0, -0.0}};
    constexpr int ROWS = int(std::size(rows));
    for (int first = 0; first < ROWS; ++first) {
        double m[9];
        for (int i = 0; i < 3; ++i)
            std::copy(rows[(first + i) % ROWS], rows[(first + i) % ROWS] + 3, m + 3 * i);
        for (const auto& vector : vectors) {
            double out[3];
            MatVec3Sorted(m, vector, out);
            double inPlace[3] = {vector[0], vector[1], vector[2]};
            MatVec3Sorted(m, inPlace, inPlace);
            double inlined[3];
            MatVec3SortedInline(m, vector, inlined);
            for (int i = 0; i < 3; ++i) {
                std::vector<double> products;
                for (int j = 0; j < 3; ++j)
                    products.push_back(m[3 * i + j] * vector[j]);
                const double expected = PlainSortedSum(products);
                EXPECT_TRUE(SameSum(out[i], expected)) << "row " << (first + i) % ROWS << ": " << out[i];
                EXPECT_TRUE(SameSum(inPlace[i], expected)) << "row " << (first + i) % ROWS << " in place";
                EXPECT_EQ(std::memcmp(&inlined[i], &out[i], sizeof(double)), 0)
                    << "row " << (first + i) % ROWS << " inline: " << inlined[i];
            }
        }
    }
}

// MatVec3SortedTwoPerRow (and its inline form) equals MatVec3Sorted bit for
// bit for finite vectors and matrices whose rows have at most two elements
// that are not 0, given any two places of each row that hold those: rows of
// an on-axis stiffness and rows with zeros of either sign among terms that
// tie, cancel (nearly), overflow, are subnormal, infinite or NaN, in every
// order of their places; then random rows with a zero put in, which
// MatVec3SortedInline takes as well.
TEST(MatVecSorted, RowsOfTwoProductsEqualTheFullSortedSumBitForBit)
{
    const double rows[][3] = {
        {1.4e5, 3.1e3, 0.0},   {3.1e3, 9.8e3, -0.0}, {0.0, 0.0, 5.2e3},    {-0.0, 0.0, -0.0},     {0.0, 1.0, -1.0},
        {-0.0, 1e-13, -1.0},   {2.0, -2.0, 0.0},     {-3.0, 0.0, -3.0},    {1.0, -1.0 - 0x1p-52, -0.0},
        {INF, 0.0, 1.0},       {NaN, -0.0, 2.0},     {INF, -INF, 0.0},     {DBL_MAX, -0.0, DBL_MAX},
        {4.9e-324, 0.0, -4.9e-324}, {DBL_MIN, -0.5 * DBL_MIN, 0.0}, {1.0, 0.0, -1.0 + 1e-13},
    };
    const double vectors[][3] = {{1, 1, 1},      {1, -1, -1},  {-0.5, 2, 1},           {0.0, -0.0, 0.0},
                                 {-0.0, -0.0, -0.0}, {1e-3, -0.0, 2e-4}, {DBL_MAX, 2.0, -DBL_MAX}, {4.9e-324, -1.0, 0.5},
                                 {1.0, 1e-13, -1.0}};
    const int rowPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    int checked = 0;
    auto expectSame = [&](const double* m, const double* v, const char* what) {
        double expected[3];
        MatVec3Sorted(m, v, expected);
        // Every choice of two places a row that hold its elements other than 0.
        for (int choice = 0; choice < 27; ++choice) {
            int places[6];
            bool valid = true;
            for (int i = 0, rest = choice; i < 3; ++i, rest /= 3) {
                const int* pair = rowPairs[rest % 3];
                places[2 * i] = 3 * i + pair[0];
                places[2 * i + 1] = 3 * i + pair[1];
                for (int j = 0; j < 3; ++j)
                    valid = valid && (j == pair[0] || j == pair[1] || m[3 * i + j] == 0.0);
            }
            if (!valid)
                continue;
            ++checked;
            double out[3];
            MatVec3SortedTwoPerRow(m, places, v, out);
            double inPlace[3] = {v[0], v[1], v[2]};
            MatVec3SortedTwoPerRow(m, places, inPlace, inPlace);
            double inlined[3];
            MatVec3SortedTwoPerRowInline(m, places, v, inlined);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(std::memcmp(&out[i], &expected[i], sizeof(double)), 0)
                    << what << ", row " << i << ": " << out[i] << " vs " << expected[i] << ", choice " << choice;
                EXPECT_EQ(std::memcmp(&inPlace[i], &expected[i], sizeof(double)), 0) << what << " in place";
                EXPECT_EQ(std::memcmp(&inlined[i], &expected[i], sizeof(double)), 0) << what << " inline";
            }
        }
        double inlined[3];
        MatVec3SortedInline(m, v, inlined);
        EXPECT_EQ(std::memcmp(inlined, expected, sizeof inlined), 0) << what << ", three per row inline";
    };
    constexpr int ROWS = int(std::size(rows));
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int first = 0; first < ROWS; ++first)
        for (const auto& order : orders) {
            double m[9];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    m[3 * i + j] = rows[(first + i) % ROWS][order[j]];
            for (const auto& vector : vectors)
                expectSame(m, vector, "table");
        }
    SeriesMaker maker;
    std::mt19937 pick{31};
    for (int round = 0; round < 3000; ++round) {
        std::vector<double> m = maker.Make(9);
        const std::vector<double> v = maker.Make(3);
        for (int i = 0; i < 3; ++i)
            m[3 * i + pick() % 3] = pick() % 2 == 0 ? 0.0 : -0.0;
        if (std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); }))
            expectSame(m.data(), v.data(), "random");
    }
    EXPECT_GT(checked, 1000);
}

// MatVec6SortedTwoPerRow equals the plain sorted sum of each row's products
// (and MatVec6Sorted) bit for bit, also in place, where every product but
// those of the two places of its row is a zero of either sign: rows with at
// most two elements other than 0 (of either sign) among the series' random
// and special terms, times finite vectors; and finite full rows times
// finite vectors whose components 0 leave at most two other products in a
// row (as a symmetric, balanced laminate's compliance times resultants
// without the moments about two axes), the places those two columns.
TEST(MatVecSorted, SixBySixRowsOfTwoProductsEqualThePlainSortedSumBitForBit)
{
    SeriesMaker maker;
    std::mt19937 pick{4142};
    auto finite = [&maker](int n) {
        std::vector<double> values = maker.Make(n);
        for (double& value : values)
            if (!std::isfinite(value))
                value = 0.75;
        return values;
    };
    for (int round = 0; round < 4000; ++round) {
        const bool zeroColumns = round % 2 == 1;
        std::vector<double> m = zeroColumns ? finite(36) : maker.Make(36);
        std::vector<double> v = finite(6);
        int places[12];
        if (zeroColumns) {
            // Two columns of v kept, the others zeros of either sign.
            const int first = int(pick() % 6), second = (first + 1 + int(pick() % 5)) % 6;
            for (int j = 0; j < 6; ++j)
                if (j != first && j != second)
                    v[j] = pick() % 2 == 0 ? 0.0 : -0.0;
            for (int i = 0; i < 6; ++i) {
                places[2 * i] = 6 * i + (pick() % 2 == 0 ? first : second);
                places[2 * i + 1] = 6 * i + (places[2 * i] == 6 * i + first ? second : first);
            }
        } else {
            // Each row's two places, the row's other elements zeros.
            for (int i = 0; i < 6; ++i) {
                const int p = int(pick() % 6), q = (p + 1 + int(pick() % 5)) % 6;
                places[2 * i] = 6 * i + p;
                places[2 * i + 1] = 6 * i + q;
                for (int j = 0; j < 6; ++j)
                    if (j != p && j != q)
                        m[6 * i + j] = pick() % 2 == 0 ? 0.0 : -0.0;
            }
        }
        double out[6], full[6];
        MatVec6SortedTwoPerRow(m.data(), places, v.data(), out);
        MatVec6Sorted(m.data(), v.data(), full);
        std::vector<double> inPlace = v;
        MatVec6SortedTwoPerRow(m.data(), places, inPlace.data(), inPlace.data());
        for (int i = 0; i < 6; ++i) {
            const double expected = PlainSortedRowSum(m, v, i);
            EXPECT_TRUE(SameSum(out[i], expected)) << "round " << round << " row " << i << ": " << out[i];
            EXPECT_TRUE(SameSum(inPlace[i], expected)) << "round " << round << " row " << i << " in place";
            EXPECT_TRUE(SameSum(full[i], expected)) << "round " << round << " row " << i << " full";
        }
    }
}

// Terms that cancel in mirrored pairs (term n-1-k the negation of term k, as
// the B terms of a symmetric lay-up), with many terms of one magnitude, odd
// mantissas whose multiples round, subnormals, a middle zero of either sign
// and magnitudes around the largest whose n-fold sum stays finite: the
// ordered sum is the plain stable sorted sum bit for bit, whether the pairs
// are exact or a term breaks them.
TEST(SortedSumInOrder, MirroredCancellingTermsEqualThePlainSortedSumBitForBit)
{
    std::mt19937 random(31);
    const double oddMantissa = 1.0 - 0x1p-52;
    for (int n = 1; n <= 64; ++n) {
        std::vector<int> keptOrder;
        for (int round = 0; round < 200; ++round) {
            const double shared = std::ldexp(oddMantissa, int(random() % 40) - 20);
            const double huge = DBL_MAX / n * (round % 2 == 0 ? 1.0 : 1.0 + 0x1p-52);
            std::vector<double> terms(n);
            for (int k = 0; k < n / 2; ++k) {
                const int kind = int(random() % 5);
                double term = kind == 0   ? shared
                              : kind == 1 ? std::ldexp(double(random() % 1000 + 1), -1074)
                              : kind == 2 ? huge * (round % 3 == 0 ? 1.0 : 0.5)
                                          : std::ldexp(1.0 + double(random()) / 4294967296.0, int(random() % 60) - 30);
                if (round % 4 == 1 && kind != 2)
                    term = shared;
                terms[k] = random() % 2 == 0 ? term : -term;
                terms[n - 1 - k] = -terms[k];
            }
            if (n % 2 == 1)
                terms[n / 2] = round % 3 == 0 ? -0.0 : 0.0;
            if (round % 10 == 9)
                terms[random() % n] *= 1.0 + 0x1p-52; // a broken pair
            const double expected = PlainSortedSum(terms);
            std::vector<int> freshOrder;
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, freshOrder), expected)) << n << " terms, round "
                                                                                          << round;
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, keptOrder), expected)) << n << " terms, round "
                                                                                         << round;
        }
    }
}

// Series whose terms share one sign bit, and near misses that do not: in
// each rotation of the terms, with a fresh order, with the order kept from
// the same terms and with one kept from other terms that it no longer sorts,
// the ordered sum is the plain stable sorted sum bit for bit.
TEST(SortedSumInOrder, OneSignSeriesEqualThePlainSortedSumBitForBit)
{
    const double big = 0x1.fffffffffffffp+1022;
    const double third = 1.0 / 3.0;
    const std::vector<std::vector<double>> cases = {
        {3.0, 1.0, 2.0, 2.0, 1.0, 3.0},                  // mirrored ties
        {third, 1e16, third, 7.0, 0.1, 0.1, 1e-3},        // rounding sums
        {0x1p-53, 1.0, 0x1p-53},                          // 1 + 2^-52 only sorted
        {-0x1p-53, -1.0, -0x1p-53},                       // and negated
        {0.0, 0.0, 0.0},                                  // +0 only
        {-0.0, -0.0, -0.0, -0.0},                         // -0 only
        {0.0, 2.5, 0.0, 1.5},                             // +0 among positives
        {-0.0, -2.5, -0.0, -1.5},                         // -0 among negatives
        {-third, -1e16, -7.0, -0.1, -0.1},                // negatives
        {4.9e-324, 1e-310, 4.9e-324, DBL_MIN},            // subnormals
        {big, big, 1.0, big},                             // sum overflowing
        {INF, 1.0, 2.0},                                  // infinity
        {-INF, -1.0, -INF},                               // infinities
        {1.0, NaN, 2.0},                                  // NaN of sign bit 0
        {-1.0, -NaN, -2.0},                               // NaN of sign bit 1
        {-0.0, 1.0, 2.0},                                 // -0 with positives
        {0.0, -1.0, -2.0},                                // +0 with negatives
        {2.0, -2.0, 1.0, 3.0},                            // a tie of both signs
        {1.0, -1.0 + 0x1p-52, 1e-20, 5.0},                // cancelling below the cut
        {1.0, 2.0, -4.0, 8.0, -NaN},                      // mixed with a NaN
        {INF, -INF, 1.0},                                 // infinities of both signs
        {0x1p-60, 1.0, -(1.0 + 0x1p-52)},                 // a run of one sign, then a cut
        {0.0, 0.0, 3.0, -3.0, 2.0, -0.0},                 // zeros, then cancelling pairs
        {-0.0, -1.0, 1.0 - 0x1p-53, 0x1p-60},             // a negative run, then a cut
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const std::vector<double>& base = cases[c];
        const int n = int(base.size());
        std::vector<double> other; // sorted by the reversed order
        for (int k = n; k > 0; --k)
            other.push_back(k);
        for (int rotation = 0; rotation < n; ++rotation) {
            std::vector<double> terms = base;
            std::rotate(terms.begin(), terms.begin() + rotation, terms.end());
            const double expected = PlainSortedSum(terms);
            std::vector<int> fresh, kept, stale;
            SortedSumInOrder(other.data(), n, stale);
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, fresh), expected)) << "case " << c;
            SortedSumInOrder(terms.data(), n, kept);
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, kept), expected)) << "case " << c;
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, stale), expected)) << "case " << c;
            EXPECT_TRUE(SameSum(SortedSumInOrder(terms.data(), n, stale), expected)) << "case " << c;
        }
    }
    // A kept order in which the bits of terms of both signs ascend but their
    // magnitudes do not: 2 - 2^-53 rounds to 2 twice, while the sorted sum
    // adds -2^-52 exactly.
    std::vector<int> order;
    const double ascending[] = {1.0, 2.0, 3.0};
    SortedSumInOrder(ascending, 3, order);
    const double terms[] = {2.0, -0x1p-53, -0x1p-53};
    EXPECT_TRUE(SameSum(SortedSumInOrder(terms, 3, order), 2.0 - 0x1p-52));
}

// ---------------------------------------------------------------------------
// 2 x 2 inverse, quadratic fit and peak, value tests
// ---------------------------------------------------------------------------

// A DenseMatrix record around storage the test keeps.
struct Matrix2 {
    double rows[2][2];
    double* rowTable[2] = {rows[0], rows[1]};
    DenseMatrix m{};
    Matrix2(double a11, double a12, double a21, double a22) : rows{{a11, a12}, {a21, a22}}
    {
        m.rows = 2;
        m.cols = 2;
        m.row = rowTable;
    }
};

TEST(Invert2x2, HandComputedInverse)
{
    Matrix2 src(4, 7, 2, 6);
    Matrix2 dst(0, 0, 0, 0);
    EXPECT_EQ(Invert2x2(&src.m, &dst.m), 1);
    EXPECT_NEAR(dst.rows[0][0], 0.6, 1e-16);
    EXPECT_NEAR(dst.rows[0][1], -0.7, 1e-16);
    EXPECT_NEAR(dst.rows[1][0], -0.2, 1e-16);
    EXPECT_NEAR(dst.rows[1][1], 0.4, 1e-16);

    Matrix2 shear(2, 0.5, 0.5, 1);  // det 1.75, in place
    EXPECT_EQ(Invert2x2(&shear.m, &shear.m), 1);
    EXPECT_NEAR(shear.rows[0][0], 1 / 1.75, 1e-16);
    EXPECT_NEAR(shear.rows[0][1], -0.5 / 1.75, 1e-16);
    EXPECT_NEAR(shear.rows[1][0], -0.5 / 1.75, 1e-16);
    EXPECT_NEAR(shear.rows[1][1], 2 / 1.75, 1e-16);
}

TEST(Invert2x2, SingularMatrixLeavesTheDestinationAlone)
{
    Matrix2 src(1, 2, 2, 4);
    Matrix2 dst(9, 9, 9, 9);
    EXPECT_EQ(Invert2x2(&src.m, &dst.m), 0);
    EXPECT_EQ(dst.rows[0][0], 9.0);
    EXPECT_EQ(dst.rows[1][1], 9.0);
    EXPECT_EQ(Invert2x2(nullptr, &dst.m), 0);
    DenseMatrix noRows{};
    EXPECT_EQ(Invert2x2(&noRows, &dst.m), 0);
}

TEST(FitQuadraticThreePoints, RecoversTheParabola)
{
    struct Case {
        double x[3];
        double y[3];
        double coef[3];
    };
    const Case cases[] = {
        {{0, 1, 2}, {1, 2, 5}, {1, 0, 1}},
        {{0, 1, 2}, {1, 3, 5}, {0, 2, 1}},          // a straight line
        {{-1, 0.5, 3}, {-9, -3, -13}, {-2, 3, -4}},
        {{2, -3, 0.5}, {4, 9, 0.25}, {1, 0, 0}},    // abscissae in any order
    };
    for (const Case& c : cases) {
        double coef[3];
        EXPECT_EQ(FitQuadraticThreePoints(c.x, c.y, coef), 1);
        ExpectMatrixNear(coef, c.coef, 3, 1e-14);
    }
}

TEST(FitQuadraticThreePoints, CoincidingAbscissaeAreSingular)
{
    const double sameX12[3] = {0, 1, 1};
    const double sameX02[3] = {2, 1, 2};
    const double sameX01[3] = {1, 1, 2};
    const double y[3] = {1, 2, 3};
    for (const double* x : {sameX12, sameX02, sameX01}) {
        double coef[3] = {5, 5, 5};
        EXPECT_EQ(FitQuadraticThreePoints(x, y, coef), 0);
        EXPECT_EQ(coef[0], 0.0);
        EXPECT_EQ(coef[1], 0.0);
        EXPECT_EQ(coef[2], 0.0);
    }
}

TEST(QuadraticPeak, LargestMagnitudeAmongStationaryPointAndAbscissae)
{
    struct Case {
        double coef[3];
        double x[3];
        double value;
        double where;
    };
    const Case cases[] = {
        {{1, -2, 0}, {0, 1, 3}, 3, 3},              // f(1) = -1 loses to f(3) = 3
        {{-1, 2, 0}, {0, 0.5, 1.5}, 1, 1},          // the stationary point wins
        {{1, 0, 0}, {1, 2, 3}, 9, 3},               // stationary point 0 outside
        {{1, 0, 0}, {-2, 0, 2}, 4, -2},             // a tie keeps the earlier one
        {{0, 1, 0}, {-5, 1, 2}, -5, -5},            // linear: no stationary point
        {{1, -2, 0}, {0, 1, 2}, -1, 1},             // f(0) = f(2) = 0 do not beat f(1) = -1
        {{RF_CRIT * 1.01, 0, 0}, {0, 1, 2}, DBL_MAX, DBL_MAX},
        {{1, -2, 0}, {0, 1, DBL_MAX}, -1, 1},       // huge abscissa: the stationary point
        {{0, 1, 0}, {0, 1, DBL_MAX}, DBL_MAX, DBL_MAX},
    };
    for (const Case& c : cases) {
        double where = 0.0;
        EXPECT_EQ(QuadraticPeak(c.coef, c.x, &where), c.value)
            << c.coef[0] << " " << c.coef[1] << " " << c.coef[2];
        EXPECT_EQ(where, c.where);
    }
}

TEST(ValueTests, LessThanAndAllBelowLimit)
{
    EXPECT_EQ(IsLessThan(1, 2), 1);
    EXPECT_EQ(IsLessThan(2, 1), 0);
    EXPECT_EQ(IsLessThan(1, 1), 0);
    EXPECT_EQ(IsLessThan(NaN, 1), 0);
    EXPECT_EQ(IsLessThan(1, NaN), 0);

    const double v[3] = {1, -2, 3};
    EXPECT_EQ(AllAbsLessThan3(v, 3), 0);
    EXPECT_EQ(AllAbsLessThan3(v, 3.5), 1);
    const double withNaN[3] = {0, NaN, 0};
    EXPECT_EQ(AllAbsLessThan3(withNaN, 10), 0);
}

// ---------------------------------------------------------------------------
// Row matrices
// ---------------------------------------------------------------------------

TEST(FillMatrixRows, FillsEveryRowThatIsThere)
{
    double r0[4] = {};
    double r2[4] = {};
    double* rows[3] = {r0, nullptr, r2};
    FillMatrixRows(rows, 3, 4, 2.5);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(r0[j], 2.5);
        EXPECT_EQ(r2[j], 2.5);
    }
    FillMatrixRows(rows, 3, 0, 7.0);
    EXPECT_EQ(r0[0], 2.5);
    FillMatrixRows(nullptr, 3, 4, 7.0);
}

TEST(AllocIntMatrix, ZeroedRowsOrNullRows)
{
    int** m = AllocIntMatrix(3, 4);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(m[i], nullptr);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m[i][j], 0);
        m[i][3] = i;
    }
    FreeIntMatrix(m, 3);

    int** empty = AllocIntMatrix(3, 0);
    ASSERT_NE(empty, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(empty[i], nullptr);
    FreeIntMatrix(empty, 3);

    EXPECT_EQ(AllocIntMatrix(0, 4), nullptr);
    FreeIntMatrix(nullptr, 2);
}

TEST(FreePtrMatrix, FreesCellsRowsAndTable)
{
    // Run under the leak checker: every block below is released exactly once.
    const int nrows = 3;
    const int ncols = 2;
    auto*** rows = static_cast<void***>(std::calloc(nrows, sizeof(void**)));
    rows[0] = static_cast<void**>(std::calloc(ncols, sizeof(void*)));
    rows[0][0] = std::malloc(16);
    rows[0][1] = nullptr;
    rows[2] = static_cast<void**>(std::calloc(ncols, sizeof(void*)));
    rows[2][1] = std::malloc(8);
    FreePtrMatrix(rows, nrows, ncols);
    FreePtrMatrix(nullptr, 2, 2);
}

} // namespace
