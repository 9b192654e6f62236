// The kernel's numerical library, constant matrices and stiff integrator.
#include "joint/kernel_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace jk;

namespace {

// Tests the kernel's linear algebra, state-ordering matrices and stiff integrator against answers
// known in advance or found by a second method. Mat, Vec and IVec are indexed from 1, so Dense
// shifts ordinary zero-based rows by one; it takes the width from the first row, which must exist
// and be the longest. LUDCMP and BandLuDecompose overwrite their matrix with the factors, and the
// matching back substitution needs those factors together with the same pivot index. Several tests
// leave matrix or vector entries unset and count on them starting at zero.
Mat Dense(const std::vector<std::vector<double>>& rows)
{
    Mat m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (size_t i = 0; i < rows.size(); i++)
        for (size_t j = 0; j < rows[i].size(); j++)
            m[static_cast<int>(i + 1)][static_cast<int>(j + 1)] = rows[i][j];
    return m;
}

} // namespace

// Solves the same random system with the dense and the band routines and compares solutions and
// determinants. The sizes cover a single equation without side bands and bands that are wider
// below or wider above the diagonal.
TEST(JointNumerics, BandLuSolvesAsDenseLuOnRandomBandSystems)
{
    // The fixed seed gives the same systems on every run with a given standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    struct Case {
        int n, m1, m2;
    };
    for (Case c : {Case{1, 0, 0}, Case{12, 3, 2}, Case{40, 17, 6}, Case{30, 1, 5}}) {
        Mat dense(c.n, c.n), band(c.n, c.m1 + c.m2 + 1);
        Vec b(c.n);
        for (int i = 1; i <= c.n; i++) {
            b[i] = value(rng);
            // The limits clip the band at the matrix edges, so row 1 has no entries left of the
            // diagonal.
            for (int j = std::max(1, i - c.m1); j <= std::min(c.n, i + c.m2); j++) {
                double v = value(rng);
                dense[i][j] = v;
                // Band storage keeps the diagonal in column m1 + 1. With m1 = 3, the element in
                // row 5, column 4 goes to column 3 + 1 + 4 - 5 = 3.
                band[i][c.m1 + 1 + j - i] = v;
            }
        }
        IVec indx(c.n), bandIndx(c.n);
        double d, bandD;
        // Each solver replaces its right-hand side by the solution, so each gets its own copy.
        Vec x = b, y = b;
        LUDCMP(dense, c.n, indx, d);
        LuBackSubstitute(dense, c.n, indx, x);
        // With no lower band m1 is 0, and the multiplier matrix still gets one column.
        Mat al(c.n, std::max(c.m1, 1));
        BandLuDecompose(band, c.n, c.m1, c.m2, al, bandIndx, bandD);
        BandLuBackSubstitute(band, c.n, c.m1, c.m2, al, bandIndx, y);
        for (int i = 1; i <= c.n; i++)
            EXPECT_NEAR(x[i], y[i], 1e-9 * (1.0 + std::fabs(x[i]))) << "n " << c.n << " row " << i;
        // Both factorisations give the same determinant.
        double det = d, bandDet = bandD;
        // The determinant is the sign from the row swaps times the product of the pivots. The
        // dense factors hold the pivots on the diagonal, the band factors in column 1, because
        // elimination shifts each row to the left.
        for (int i = 1; i <= c.n; i++) {
            det *= dense[i][i];
            bandDet *= band[i][1];
        }
        EXPECT_NEAR(bandDet, det, 1e-9 * std::fabs(det)) << "n " << c.n;
    }
}

TEST(JointNumerics, PivotTiesAndZeroPivots)
{
    // Equal scaled candidates: the dense LU takes the lower row.
    Mat a = Dense({{2, 1}, {2, 1.5}});
    IVec indx(2);
    double d;
    // Scaled by the largest entry of its row, each candidate in column 1 is 2 / 2 = 1. Taking the
    // lower row costs one swap, which turns d to -1.
    LUDCMP(a, 2, indx, d);
    EXPECT_EQ(indx[1], 2);
    EXPECT_EQ(d, -1.0);

    // Equal magnitudes: the band LU keeps the upper row.
    Mat band = Dense({{0, 2, 1}, {2, 3, 0}});
    Mat al(2, 1);
    IVec bandIndx(2);
    // In band storage these rows stand for the full matrix 2 1 / 2 3, so both candidates in column
    // 1 are 2 and no swap happens.
    BandLuDecompose(band, 2, 1, 1, al, bandIndx, d);
    EXPECT_EQ(bandIndx[1], 1);
    EXPECT_EQ(d, 1.0);

    // A column that is zero below the diagonal after elimination completes
    // with the pivot 1e-20 in the last row.
    Mat z = Dense({{1, 1, 0}, {1, 1, 0}, {0, 0, 1}});
    IVec zi(3);
    // Column 1 ties between rows 1 and 2, and row 2 is taken. Column 2 is then zero in both
    // remaining rows, and the tie at zero takes row 3. Two swaps bring d back to 1, and both
    // vanishing pivots are replaced by 1e-20.
    LUDCMP(z, 3, zi, d);
    EXPECT_EQ(zi[1], 2);
    EXPECT_EQ(zi[2], 3);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(z[2][2], 1e-20);
    EXPECT_EQ(z[3][3], 1e-20);
}

TEST(JointNumerics, SingularRowAndBackSubstitutionWithLeadingZeros)
{
    Mat singular = Dense({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}});
    IVec indx(3);
    double d;
    try {
        // Row 2 has no non-zero entry to scale by, so the call must throw; reaching the next line
        // is a failure.
        LUDCMP(singular, 3, indx, d);
        FAIL() << "no error for a zero row";
    } catch (const KernelFailure& failure) {
        EXPECT_STREQ(failure.what(), "\nERROR: Singular matrix in function LUDCMP\n");
    }

    Mat a = Dense({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}});
    // The factorisation works on a copy, since the untouched matrix is needed to multiply the
    // solution back.
    Mat lu = a;
    LUDCMP(lu, 3, indx, d);
    Vec b(3);
    // Only the last entry is non-zero and this matrix needs no row swaps, so forward substitution
    // passes two leading zeros first.
    b[3] = 1.0;
    LuBackSubstitute(lu, 3, indx, b);
    // A·x = e3
    for (int i = 1; i <= 3; i++)
        EXPECT_NEAR(a[i][1] * b[1] + a[i][2] * b[2] + a[i][3] * b[3], i == 3 ? 1.0 : 0.0, 1e-14);

    Mat identity = Dense({{1, 0}, {0, 1}}), inverse(2, 2);
    IVec ii(2);
    InvertMatrixLU(2, identity, ii, d, inverse);
    EXPECT_EQ(inverse[1][1], 1.0);
    EXPECT_EQ(inverse[1][2], 0.0);
    EXPECT_EQ(identity[2][2], 1.0);
}

// A left end puts the flagged components in the first rows and the others after them; a right end
// does the reverse, so flags on 1 to 3 give 4, 5, 6, 1, 2, 3. With four flags at a left end the
// fourth flagged component gets no row: the rows read 1, 2, 3, 5, 6 and the last stays empty.
TEST(JointMatrices, EndSelections)
{
    struct Case {
        std::vector<int> flags;
        bool left;
        std::vector<int> selected; // column of the 1 in rows 1..6, 0 for an empty row
    };
    const Case cases[] = {
        {{1, 1, 1, 0, 0, 0}, true, {1, 2, 3, 4, 5, 6}},
        {{0, 0, 0, 1, 1, 1}, true, {4, 5, 6, 1, 2, 3}},
        {{1, 1, 1, 0, 0, 0}, false, {4, 5, 6, 1, 2, 3}},
        {{1, 1, 0, 0, 0, 0}, true, {1, 2, 3, 4, 5, 6}},
        {{1, 1, 1, 1, 0, 0}, true, {1, 2, 3, 5, 6, 0}},
    };
    for (const Case& c : cases) {
        // Entry 0 is unused, as the flags are numbered from 1 like the matrix rows.
        int flags[10] = {};
        for (int i = 0; i < 6; i++)
            flags[i + 1] = c.flags[static_cast<size_t>(i)];
        Mat S(6, 6);
        if (c.left)
            LeftEndSelectionMatrix(6, flags, S);
        else
            RightEndSelectionMatrix(6, flags, S);
        for (int r = 1; r <= 6; r++) {
            int column = 0;
            for (int k = 1; k <= 6; k++)
                if (S[r][k] == 1.0)
                    column = k;
            EXPECT_EQ(column, c.selected[static_cast<size_t>(r - 1)]) << "row " << r;
        }
    }
}

TEST(JointMatrices, OverlapPermutationsReorderStates)
{
    // Multiplies the matrix by the vector 1, 2, ..., size, so each result entry is the number of
    // the state moved into that row.
    auto apply = [](const Mat& P, int size) {
        std::vector<int> out;
        for (int i = 1; i <= size; i++) {
            double v = 0;
            for (int j = 1; j <= size; j++)
                v += P[i][j] * j;
            out.push_back(static_cast<int>(v));
        }
        return out;
    };
    Mat P(12, 12);
    OverlapStartPermutation(6, P);
    EXPECT_EQ(apply(P, 12), (std::vector<int>{10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The matrix still holds the first permutation, so the builder must also clear the old ones; a
    // leftover would add to the sum of its row.
    OverlapEndPermutation(6, P);
    EXPECT_EQ(apply(P, 12), (std::vector<int>{1, 2, 3, 7, 8, 9, 10, 11, 12, 4, 5, 6}));
    Mat Q(18, 18);
    DoubleOverlapStartPermutation(Q, 6);
    EXPECT_EQ(apply(Q, 18), (std::vector<int>{10, 11, 12, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15}));
    DoubleOverlapEndPermutation(Q, 6);
    EXPECT_EQ(apply(Q, 18), (std::vector<int>{1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 4, 5, 6}));
}

TEST(JointMatrices, DoubleScarfJunctionReadsCompatibilityAndEquilibrium)
{
    // Seven records make the indices 1 to 6 usable, with record 0 left idle.
    std::vector<StructureRecord> s(7, StructureRecord{});
    s[3][18] = 1.0;
    s[5][18] = 2.0;
    s[6][18] = 4.0; // d1 = 1.5, d2 = 1
    Mat J(9, 18);
    DoubleScarfJunctionMatrix(6, s, J);
    // Top part (1), bottom part (2) and laminate 2 (3) in a consistent state:
    // laminate 2 with u3, beta3; the parts offset by d1 and d2.
    double beta = 0.01, u3 = 0.2, N1 = 3, N2 = 5, M1 = 7, M2 = 11;
    double y[19] = {};
    y[1] = u3 - 1.5 * beta, y[3] = beta, y[4] = N1, y[5] = M1;
    y[7] = u3 + 1.0 * beta, y[9] = beta, y[10] = N2, y[11] = M2;
    // With these numbers the parts move by 0.2 - 0.015 = 0.185 and 0.2 + 0.01 = 0.21. Laminate 2
    // carries the force 3 + 5 = 8 and the moment 7 - 4.5 + 11 + 5 = 18.5.
    y[13] = u3, y[15] = beta, y[16] = N1 + N2, y[17] = M1 - 1.5 * N1 + M2 + 1.0 * N2;
    // Each of the nine rows is a condition written as a sum that must vanish for a consistent
    // state.
    for (int r = 1; r <= 9; r++) {
        double sum = 0;
        for (int c = 1; c <= 18; c++)
            sum += J[r][c] * y[c];
        EXPECT_NEAR(sum, 0.0, 1e-14) << "row " << r;
    }
}

// The exact solution over a span is P times the diagonal of exp(lambda * span) times the inverse
// of P. Forwards the -50 term decays almost to nothing; backwards it grows to exp(35), about
// 1.6e15, which is why the tolerance scales with the exact value.
TEST(JointStiffIntegration, ConstantSystemGivesItsExponentialForwardsAndBackwards)
{
    // A = P diag(-50, -1, 2) P^-1, a stiff system with a known exponential.
    Mat P = Dense({{1, 1, 0}, {0, 1, 1}, {0, 0, 1}});
    Mat Pinv = Dense({{1, -1, 1}, {0, 1, -1}, {0, 0, 1}});
    const double lambda[3] = {-50, -1, 2};
    Mat A(3, 3);
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            for (int k = 1; k <= 3; k++)
                A[i][j] += P[i][k] * lambda[k - 1] * Pinv[k][j];
    for (double span : {0.7, -0.7}) {
        KernelRun run;
        OdeIntegrationControl ctl;
        ctl.x1 = 1.0;
        ctl.x2 = 1.0 + span;
        ctl.eps = 1e-8;
        ctl.h1 = 0.05;
        ctl.hmin = 1e-12;
        Mat Y(3, 3), Pp(3, 1);
        IntegrateOde(run, 3, [&](Mat& out, double) { out = A; }, ctl, Y, Pp, false, nullptr);
        EXPECT_EQ(ctl.stepTooSmall, 0);
        for (int i = 1; i <= 3; i++) {
            // The callback supplies only the system matrix, with no load term, so the particular
            // solution has to stay exactly zero.
            EXPECT_EQ(Pp[i][1], 0.0);
            for (int j = 1; j <= 3; j++) {
                double exact = 0;
                for (int k = 1; k <= 3; k++)
                    exact += P[i][k] * std::exp(lambda[k - 1] * span) * Pinv[k][j];
                EXPECT_NEAR(Y[i][j], exact, 1e-6 * (1 + std::fabs(exact))) << "span " << span << " " << i << j;
            }
        }
    }
}

// The minimum step of 10 exceeds the whole interval of 1, so the first column already fails. The
// value 42 is a marker: the failing column must not be written back, and the second must not be
// started.
TEST(JointStiffIntegration, TooSmallStepLeavesLaterColumnsUntouched)
{
    KernelRun run;
    OdeIntegrationControl ctl;
    ctl.x1 = 0.0;
    ctl.x2 = 1.0;
    ctl.eps = 1e-6;
    ctl.h1 = 0.1;
    ctl.hmin = 10.0; // every proposed step is below it
    Mat Y(2, 2), Pp(2, 1);
    Y[1][2] = Y[2][2] = 42.0;
    Y[1][1] = 42.0;
    // Only the two off-diagonal entries are set, so the callback relies on receiving a matrix
    // whose diagonal is already zero.
    IntegrateOde(run, 2, [](Mat& A, double) { A[1][2] = 1.0; A[2][1] = -1.0; }, ctl, Y, Pp, false, nullptr);
    EXPECT_EQ(ctl.stepTooSmall, 1);
    EXPECT_EQ(Y[1][1], 42.0);
    EXPECT_EQ(Y[2][2], 42.0);
}
