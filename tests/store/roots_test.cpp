// Tests of the complex power, the complex point pool and the polynomial root
// finders against polynomials built from known roots.
#include "store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Expects the two lists of roots to match as multisets, within tol relative to
// the larger of 1 and the root's magnitude.
void ExpectSameRoots(std::vector<Complex> found, std::vector<Complex> expected, double tol)
{
    // The counts must match before pairing starts. With fewer found roots than expected ones, the
    // search below would run out of unused entries and leave best at -1, an invalid index. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(found.size(), expected.size());
    // Pair each expected root with the nearest unused found root.
    std::vector<bool> used(found.size(), false);
    // The pairing is greedy, in the order of the expected roots. That is enough here because
    // expected roots are either equal or much farther apart than the tolerance. The used flags
    // make a double root claim two separate found roots: for 1, 1, -4 a single found value near 1
    // cannot serve twice.
    for (const Complex& root : expected) {
        int best = -1;
        for (int i = 0; i < int(found.size()); ++i)
            if (!used[i] && (best < 0 || std::abs(found[i] - root) < std::abs(found[best] - root)))
                best = i;
        used[best] = true;
        // The bound is absolute for roots inside the unit circle and relative outside it. With tol
        // 1e-12, a root of 1e3 may be off by 1e-9, but a root of 1e-3 still by 1e-12.
        EXPECT_LE(std::abs(found[best] - root), tol * std::max(1.0, std::abs(root)))
            << "expected root (" << root.real() << ", " << root.imag() << "), nearest found ("
            << found[best].real() << ", " << found[best].imag() << ")";
    }
}

// The coefficients of scale * prod (z - r_k), constant term first.
std::vector<Complex> ExpandAscending(const std::vector<Complex>& roots, Complex scale)
{
    // Starts from the constant polynomial and multiplies by one factor (z - r) per pass. For scale
    // 1 and roots 1 and 2 the list goes {1}, {-1, 1}, {2, -3, 1}, which is z² - 3z + 2.
    std::vector<Complex> c{scale};
    for (const Complex& r : roots) {
        std::vector<Complex> next(c.size() + 1, Complex{});
        for (size_t i = 0; i < c.size(); ++i) {
            // The term c[i] z^i times z moves up to position i + 1, and times -r it stays at i.
            // Both read the old coefficients, so the result is built in a separate list.
            next[i + 1] += c[i];
            next[i] -= r * c[i];
        }
        c = next;
    }
    return c;
}

// ---------------------------------------------------------------------------
// Complex power
// ---------------------------------------------------------------------------

TEST(ComplexPower, MatchesPolarValues)
{
    struct Case {
        Complex z;
        double p;
        Complex expected;
    };
    const double sqrt3 = std::sqrt(3.0);
    // The expected values follow from raising the magnitude to p and multiplying the principal
    // angle by p. For -4i and p = 0.5 the magnitude 4 becomes 2 and the angle -90° becomes -45°,
    // giving √2 - √2 i. The zero base and the zero exponent are the edge cases.
    const Case cases[] = {
        {{0.0, 0.0}, 2.0, {0.0, 0.0}},
        {{-1.0, 0.0}, 0.5, {0.0, 1.0}},
        {{3.0, 4.0}, 2.0, {-7.0, 24.0}},
        {{0.0, 2.0}, 0.5, {1.0, 1.0}},
        {{1.0, 1.0}, -1.0, {0.5, -0.5}},
        {{2.0, 0.0}, 3.0, {8.0, 0.0}},
        {{-8.0, 0.0}, 1.0 / 3.0, {1.0, sqrt3}},   // principal cube root
        {{0.0, -4.0}, 0.5, {std::sqrt(2.0), -std::sqrt(2.0)}},
        {{5.0, -12.0}, 0.0, {1.0, 0.0}},
    };
    for (const Case& c : cases) {
        const Complex w = ComplexPower(c.z, c.p);
        // The tolerance is scaled by the magnitude of the whole result, not of the part compared.
        // For -7 + 24i, of magnitude 25, each part may be off by 2.5e-13.
        EXPECT_NEAR(w.real(), c.expected.real(), 1e-14 * std::max(1.0, std::abs(c.expected)))
            << c.z.real() << "+" << c.z.imag() << "i ^ " << c.p;
        EXPECT_NEAR(w.imag(), c.expected.imag(), 1e-14 * std::max(1.0, std::abs(c.expected)))
            << c.z.real() << "+" << c.z.imag() << "i ^ " << c.p;
    }
}

TEST(ComplexPower, SquareRootSquaredGivesBack)
{
    const Complex values[] = {{2.5, -1.25}, {-3.0, 0.5}, {1e-3, 7e2}, {-0.2, -0.9}};
    for (const Complex& z : values) {
        const Complex root = ComplexPower(z, 0.5);
        // Squaring cannot tell a root from its negative, so this check is what pins the branch.
        // Halving an angle between -180° and 180° keeps it within ±90°, where the real part is not
        // negative.
        EXPECT_GE(root.real(), 0.0);  // principal branch
        EXPECT_LT(std::abs(root * root - z), 1e-13 * std::abs(z));
    }
}

// ---------------------------------------------------------------------------
// The complex point pool
// ---------------------------------------------------------------------------

class ComplexPointPoolTest : public ::testing::Test {
protected:
    // The pool is shared state that outlives a single test, so each test begins from a fresh
    // reset. A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(ResetComplexPoints(), 1); }
    void TearDown() override { FreeComplexPoints(); }
};

TEST_F(ComplexPointPoolTest, ResetGivesAnEmptyPoolOf256Points)
{
    // Puts 40 points in use first, so that the zero count after the reset shows they were really
    // dropped.
    ASSERT_NE(ReserveComplexPoints(40), nullptr);
    EXPECT_EQ(ResetComplexPoints(), 1);
    EXPECT_EQ(ComplexPointCapacity(), 256);
    EXPECT_EQ(ComplexPointsInUse(), 0);
}

TEST_F(ComplexPointPoolTest, CapacityGrowsInSteps)
{
    // 300 points do not fit in the first 256, so the capacity goes up by one step of 256 to 512.
    ASSERT_NE(ReserveComplexPoints(300), nullptr);
    EXPECT_EQ(ComplexPointCapacity(), 512);
    EXPECT_EQ(ComplexPointsInUse(), 300);
    // 300 + 212 fills the 512 points exactly, which must not trigger growth. The single point
    // reserved next does, and takes the capacity to 768.
    ASSERT_NE(ReserveComplexPoints(212), nullptr);
    EXPECT_EQ(ComplexPointCapacity(), 512);
    ASSERT_NE(ReserveComplexPoints(1), nullptr);
    EXPECT_EQ(ComplexPointCapacity(), 768);
}

TEST_F(ComplexPointPoolTest, NeverMoreThan9999PointsInUse)
{
    // A request over the limit is refused as a whole and takes no points.
    EXPECT_EQ(ReserveComplexPoints(10000), nullptr);
    EXPECT_EQ(ComplexPointsInUse(), 0);

    Complex* all = ReserveComplexPoints(9999);
    ASSERT_NE(all, nullptr);
    all[0] = {1.0, 2.0};
    all[9998] = {3.0, 4.0};  // the last point is usable
    EXPECT_EQ(ReserveComplexPoints(1), nullptr);
    EXPECT_EQ(ComplexPointsInUse(), 9999);
    EXPECT_EQ(all[9998], Complex(3.0, 4.0));

    // With 9998 in use there is room for exactly one point. The request for two must fail without
    // using up that place, or the request for one after it would fail too.
    RestoreComplexPoints(9998);
    EXPECT_EQ(ReserveComplexPoints(2), nullptr);
    EXPECT_NE(ReserveComplexPoints(1), nullptr);
    // The pool is full again here, but a plain sum would let -1 pass, as 9999 - 1 is under the
    // limit. A negative count has to be refused for its own sake.
    EXPECT_EQ(ReserveComplexPoints(-1), nullptr);
}

TEST_F(ComplexPointPoolTest, HandedOutPointsStayWhereTheyAreWhileThePoolGrows)
{
    Complex* first = ReserveComplexPoints(10);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 10; ++i)
        first[i] = {double(i), -double(i)};

    // Grow the capacity many times over.
    Complex* second = ReserveComplexPoints(5000);
    ASSERT_NE(second, nullptr);
    // Callers keep raw pointers into the pool, so growth may not move points already handed out.
    // The new run starting right behind the first one shows that the storage is still in one piece
    // at its old address.
    EXPECT_EQ(second, first + 10);  // consecutive runs at the top
    // Fills the second run completely, so that any overlap with the first ten points would spoil
    // the values compared at the end.
    for (int i = 0; i < 5000; ++i)
        second[i] = {7.0, 7.0};
    Complex* third = ReserveComplexPoints(4000);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third, second + 5000);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(first[i], Complex(double(i), -double(i)));
}

TEST_F(ComplexPointPoolTest, RestoreGivesBackTheTopOfTheStack)
{
    Complex* first = ReserveComplexPoints(10);
    // The number in use serves as a mark: take it before reserving scratch points and pass it to
    // RestoreComplexPoints to release whatever was reserved since.
    const int mark = ComplexPointsInUse();
    ASSERT_NE(ReserveComplexPoints(50), nullptr);
    RestoreComplexPoints(mark);
    EXPECT_EQ(ComplexPointsInUse(), 10);
    // The next reservation starts at the released place, directly after the ten points kept.
    EXPECT_EQ(ReserveComplexPoints(3), first + 10);

    // Levels outside 0 .. in use change nothing.
    RestoreComplexPoints(-1);
    // 10 kept points and 3 new ones make 13, so the level 14 tried next is the first one above the
    // valid range.
    EXPECT_EQ(ComplexPointsInUse(), 13);
    RestoreComplexPoints(14);
    EXPECT_EQ(ComplexPointsInUse(), 13);
}

TEST_F(ComplexPointPoolTest, FreedPoolIsCreatedAgainOnDemand)
{
    FreeComplexPoints();
    EXPECT_EQ(ComplexPointCapacity(), 0);
    EXPECT_EQ(ComplexPointsInUse(), 0);
    // Reserving works without a reset in between: the pool comes back with its first step of 256
    // points.
    ASSERT_NE(ReserveComplexPoints(5), nullptr);
    EXPECT_EQ(ComplexPointCapacity(), 256);
    EXPECT_EQ(ComplexPointsInUse(), 5);
}

TEST_F(ComplexPointPoolTest, QuarticSolverLeavesThePoolAlone)
{
    // Seven points are held by the caller during the solves. If a call kept even one point, the
    // count after 200 calls would be 207 instead of 7.
    ASSERT_NE(ReserveComplexPoints(7), nullptr);
    const Complex c[5] = {{-1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}};
    Complex roots[5];
    // Far more calls than the pool could serve if each kept points.
    for (int i = 0; i < 200; ++i)
        SolveComplexQuartic(c, roots);
    EXPECT_EQ(ComplexPointsInUse(), 7);
    EXPECT_EQ(ComplexPointCapacity(), 256);
}

// ---------------------------------------------------------------------------
// Laguerre's method and the complex quartic
// ---------------------------------------------------------------------------

TEST(LaguerreRoot, ConvergesToTheNearbyRoot)
{
    const Complex a[3] = {{1, 0}, {0, 0}, {1, 0}};  // z² + 1
    Complex x{0.1, 0.9};
    // x is both the starting guess and the result. The guess lies much closer to i than to -i,
    // which decides the root expected here.
    EXPECT_EQ(LaguerreRoot(a, 2, &x), 1);
    EXPECT_LT(std::abs(x - Complex(0, 1)), 1e-14);
}

TEST(LaguerreRoot, SolvesALinearPolynomialInOneStep)
{
    // The root is -(3 - i) / (2 + i) = -(5 - 5i) / 5 = -1 + i.
    const Complex a[2] = {{3, -1}, {2, 1}};  // (2 + i) z + 3 - i
    Complex x{0, 0};
    EXPECT_EQ(LaguerreRoot(a, 1, &x), 1);
    EXPECT_LT(std::abs(x - Complex(-1, 1)), 1e-15);
}

TEST(LaguerreRoot, RejectsDegreeZero)
{
    // A constant has no root to move to, so the call reports 0 and must leave the guess as it was.
    const Complex a[1] = {{1, 0}};
    Complex x{0.5, 0.5};
    EXPECT_EQ(LaguerreRoot(a, 0, &x), 0);
    EXPECT_EQ(x, Complex(0.5, 0.5));
}

// Laguerre's method stops once |p(x)| is below 1e-7 times the bound on its
// rounding error, so well separated roots come out to about 1e-9, roots that
// lie close together relative to their size to a few 1e-6, and double roots to
// about the square root of the stopping rule.
constexpr double SIMPLE_ROOT_TOL = 1e-8;
// Used for the random quartics, whose roots may be as close as 0.2 while their parts reach up to
// 5.
constexpr double CLOSE_ROOT_TOL = 2e-5;
// Near a double root the polynomial behaves like the square of the distance to it, so a remainder
// of 1e-7 still allows a distance of about 3e-4.
constexpr double DOUBLE_ROOT_TOL = 1e-3;

TEST(SolveComplexQuartic, FourthRootsOfUnityInOrderOfRealParts)
{
    const Complex c[5] = {{-1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}};
    Complex roots[5];
    roots[0] = {42, 42};
    SolveComplexQuartic(c, roots);
    EXPECT_EQ(roots[0], Complex(42, 42));  // position 0 is not written
    EXPECT_NEAR(roots[1].real(), -1.0, SIMPLE_ROOT_TOL);
    EXPECT_NEAR(roots[1].imag(), 0.0, SIMPLE_ROOT_TOL);
    EXPECT_NEAR(roots[4].real(), 1.0, SIMPLE_ROOT_TOL);
    EXPECT_NEAR(roots[4].imag(), 0.0, SIMPLE_ROOT_TOL);
    // The roots i and -i have the same real part, so rounding alone decides which comes first. The
    // imaginary parts are therefore compared through their minimum and maximum, not by position.
    for (int i : {2, 3})
        EXPECT_NEAR(roots[i].real(), 0.0, SIMPLE_ROOT_TOL);
    EXPECT_NEAR(std::min(roots[2].imag(), roots[3].imag()), -1.0, SIMPLE_ROOT_TOL);
    EXPECT_NEAR(std::max(roots[2].imag(), roots[3].imag()), 1.0, SIMPLE_ROOT_TOL);
}

TEST(SolveComplexQuartic, RecoversKnownRoots)
{
    struct Case {
        std::vector<Complex> roots;
        Complex leading;
        double tol;
    };
    const Case cases[] = {
        // Real coefficients: a conjugate pair and two real roots.
        {{{1, 2}, {1, -2}, {3, 0}, {-0.5, 0}}, {2, 0}, SIMPLE_ROOT_TOL},
        // Complex coefficients.
        {{{0, 1}, {-2, 0.5}, {0.3, -1}, {4, 4}}, {1, -0.5}, SIMPLE_ROOT_TOL},
        // Roots of very different size.
        {{{1e-3, 0}, {-2, 0}, {50, 10}, {0, -300}}, {0.25, 0}, SIMPLE_ROOT_TOL},
        // An isotropic plate: (mu² + 1)², double roots at ±i.
        {{{0, 1}, {0, 1}, {0, -1}, {0, -1}}, {1, 0}, DOUBLE_ROOT_TOL},
    };
    for (const Case& c : cases) {
        const std::vector<Complex> coefficients = ExpandAscending(c.roots, c.leading);
        Complex roots[5];
        SolveComplexQuartic(coefficients.data(), roots);
        // The two pointers form a range, so the list passed holds roots[1] to roots[4] and leaves
        // out the unwritten position 0.
        ExpectSameRoots({roots + 1, roots + 5}, c.roots, c.tol);
        // ExpectSameRoots ignores the order, so the ascending real parts are checked separately.
        for (int i = 2; i <= 4; ++i)
            EXPECT_LE(roots[i - 1].real(), roots[i].real());
    }
}

TEST(SolveComplexQuartic, RandomQuarticsWithSeparatedRoots)
{
    // The fixed seed repeats the same random sequence on each run, so a failing trial can be
    // reproduced.
    std::mt19937 random(7031);
    std::uniform_real_distribution<double> part(-5.0, 5.0);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<Complex> roots;
        while (roots.size() < 4) {
            const Complex r{part(random), part(random)};
            // A candidate closer than 0.2 to a root already taken is drawn again, since nearly
            // equal roots would need a wider tolerance.
            bool separated = true;
            for (const Complex& other : roots)
                separated = separated && std::abs(other - r) >= 0.2;
            if (separated)
                roots.push_back(r);
        }
        // The real part of the leading coefficient lies between 1 and 11, so it cannot vanish and
        // the polynomial keeps its degree of four.
        const std::vector<Complex> coefficients =
            ExpandAscending(roots, {part(random) + 6.0, part(random)});
        Complex found[5];
        SolveComplexQuartic(coefficients.data(), found);
        ExpectSameRoots({found + 1, found + 5}, roots, CLOSE_ROOT_TOL);
        for (int i = 2; i <= 4; ++i)
            EXPECT_LE(found[i - 1].real(), found[i].real());
    }
}

// ---------------------------------------------------------------------------
// The real cubic (Jenkins–Traub)
// ---------------------------------------------------------------------------

TEST(SolveRealPolynomial, RecoversKnownRoots)
{
    // The coefficients run from the highest power down, the reverse of the order the quartic
    // solver takes: {1, -6, 11, -6} is z³ - 6z² + 11z - 6.
    struct Case {
        double c[4];
        std::vector<Complex> roots;
        double tol;
    };
    const Case cases[] = {
        {{1, -6, 11, -6}, {{1, 0}, {2, 0}, {3, 0}}, 1e-13},
        {{1, 0, 1, 0}, {{0, 0}, {0, 1}, {0, -1}}, 1e-14},
        {{1, 5, 0, 0}, {{0, 0}, {0, 0}, {-5, 0}}, 1e-14},
        // (z - 2)(z² + 2z + 5): one real root and a complex pair.
        {{1, 0, 1, -10}, {{2, 0}, {-1, 2}, {-1, -2}}, 1e-13},
        // -2 (z - 1)(z + 2)(z - 3): a negative leading coefficient.
        {{-2, 4, 10, -12}, {{1, 0}, {-2, 0}, {3, 0}}, 1e-13},
        // Huge and tiny coefficients (the scaling paths).
        {{1e30, -6e30, 11e30, -6e30}, {{1, 0}, {2, 0}, {3, 0}}, 1e-13},
        {{1e-30, -6e-30, 11e-30, -6e-30}, {{1, 0}, {2, 0}, {3, 0}}, 1e-13},
        // Roots six orders of magnitude apart: (z - 1e-3)(z - 1)(z - 1e3).
        {{1, -1001.001, 1001.001, -1}, {{1e-3, 0}, {1, 0}, {1e3, 0}}, 1e-12},
        // A double root: (z - 1)²(z + 4).
        {{1, 2, -7, 4}, {{1, 0}, {1, 0}, {-4, 0}}, 1e-7},
        // Principal stresses of a tensor with eigenvalues 5, -1, 0.5.
        {{1, -4.5, -3, 2.5}, {{5, 0}, {-1, 0}, {0.5, 0}}, 1e-13},
    };
    for (const Case& c : cases) {
        // No case has a root at -7 - 7i, so an entry the solver failed to write would show up as a
        // mismatch.
        double re[3] = {-7, -7, -7};
        double im[3] = {-7, -7, -7};
        EXPECT_EQ(SolveRealPolynomial(c.c, re, im), 3) << c.c[0] << " " << c.c[1];
        ExpectSameRoots({{re[0], im[0]}, {re[1], im[1]}, {re[2], im[2]}}, c.roots, c.tol);
    }
}

TEST(SolveRealPolynomial, RandomCubicsWithSeparatedRoots)
{
    std::mt19937 random(20240607);
    std::uniform_real_distribution<double> part(-10.0, 10.0);
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<Complex> roots;
        if (trial % 2 == 0) {
            // Three real roots at least 0.1 apart.
            while (roots.size() < 3) {
                const double r = part(random);
                bool separated = true;
                for (const Complex& other : roots)
                    separated = separated && std::fabs(other.real() - r) >= 0.1;
                if (separated)
                    roots.push_back({r, 0.0});
            }
        } else {
            // One real root and a conjugate pair.
            const Complex pair{part(random), 0.1 + std::fabs(part(random))};
            // The imaginary part is at least 0.1, which keeps the pair at least 0.2 apart and
            // stops it from merging into a double real root.
            roots = {{part(random), 0.0}, pair, std::conj(pair)};
        }
        // The sign changes with a period of three and the kind of roots with a period of two, so
        // both kinds meet the negative scale: trial 0 with three real roots, trial 3 with a
        // conjugate pair.
        const double scale = trial % 3 == 0 ? -0.5 : 3.0;
        const std::vector<Complex> ascending = ExpandAscending(roots, {scale, 0.0});
        // Reverses the order for the cubic solver. Taking the real parts loses nothing but
        // rounding, because the roots are real or come in conjugate pairs.
        const double c[4] = {ascending[3].real(), ascending[2].real(), ascending[1].real(),
                             ascending[0].real()};
        double re[3];
        double im[3];
        // re and im are not initialized, so the test must stop here if the solver did not deliver
        // all three roots.
        ASSERT_EQ(SolveRealPolynomial(c, re, im), 3) << "trial " << trial;
        ExpectSameRoots({{re[0], im[0]}, {re[1], im[1]}, {re[2], im[2]}}, roots, 1e-9);
    }
}

TEST(SolveRealPolynomial, ZeroRootsComeFirst)
{
    // This is z²(z + 5). The two zero roots are compared exactly, while -5 is computed and may
    // differ by a few units in the last place.
    const double c[4] = {1, 5, 0, 0};
    double re[3];
    double im[3];
    ASSERT_EQ(SolveRealPolynomial(c, re, im), 3);
    EXPECT_EQ(re[0], 0.0);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_EQ(re[1], 0.0);
    EXPECT_EQ(im[1], 0.0);
    EXPECT_DOUBLE_EQ(re[2], -5.0);
    EXPECT_EQ(im[2], 0.0);
}

TEST(SolveRealPolynomial, RealRootsHaveZeroImaginaryParts)
{
    // The roots are 1, 2 and 3. The comparison is exact, so a tiny imaginary remainder on a real
    // root would count as a failure.
    const double c[4] = {1, -6, 11, -6};
    double re[3];
    double im[3];
    ASSERT_EQ(SolveRealPolynomial(c, re, im), 3);
    for (double part : im)
        EXPECT_EQ(part, 0.0);
}

TEST(SolveRealPolynomial, DegenerateLeadingCoefficients)
{
    double re[3] = {42, 42, 42};
    double im[3] = {42, 42, 42};
    const double zeroLeading[4] = {0, 1, 2, 3};
    EXPECT_EQ(SolveRealPolynomial(zeroLeading, re, im), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(re[i], 42.0);  // nothing written
        EXPECT_EQ(im[i], 42.0);
    }

    // z³ has a triple root at zero. The result is -1 here as well, but this time the outputs are
    // written: the 42s left from the first call must turn into zeros. The return value alone
    // therefore does not tell whether the arrays were touched.
    const double onlyLeading[4] = {1, 0, 0, 0};
    EXPECT_EQ(SolveRealPolynomial(onlyLeading, re, im), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(re[i], 0.0);
        EXPECT_EQ(im[i], 0.0);
    }
}

} // namespace
