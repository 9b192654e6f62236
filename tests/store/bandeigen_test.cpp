// Tests of the lowest eigenpairs of the band problem K x = lambda M x against
// LAPACK's full band solution, with repeated eigenvalues, a singular K, a
// problem smaller than the modes asked for, bad arguments and a cancel.
#include "store/store.h"

#include "analysis/analysis.h"
#include "fes/fes.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

extern "C" void dsbgv_(const char* jobz, const char* uplo, const int* n, const int* ka, const int* kb, double* ab,
                       const int* ldab, double* bb, const int* ldbb, double* w, double* z, const int* ldz,
                       double* work, int* info, std::size_t jobzLength, std::size_t uploLength);

namespace {

struct MatrixDeleter {
    void operator()(DenseMatrix* m) const { FreeDenseMatrix(m); }
};
using Matrix = std::unique_ptr<DenseMatrix, MatrixDeleter>;

// A band matrix of n rows and b columns whose term (i, i + d) is term(i, i + d).
Matrix Band(int n, int b, const std::function<double(int, int)>& term)
{
    Matrix m(NewDenseMatrix(n, b));
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < b; ++d)
            m->row[i][d] = i + d < n ? term(i, i + d) : 0.0;
    return m;
}

// Every eigenvalue of the pair by LAPACK's band reduction, ascending.
std::vector<double> AllEigenvalues(const DenseMatrix* K, const DenseMatrix* M)
{
    int n = K->rows, b = K->cols, k = b - 1, ldz = 1, info = 0;
    std::vector<double> AB(std::size_t(n) * b), BB(AB.size()), w(n), work(3 * std::size_t(n));
    for (int i = 0; i < n; ++i) {
        std::copy_n(K->row[i], b, &AB[std::size_t(i) * b]);
        std::copy_n(M->row[i], b, &BB[std::size_t(i) * b]);
    }
    double z = 0.0;
    dsbgv_("N", "L", &n, &k, &k, AB.data(), &b, BB.data(), &b, w.data(), &z, &ldz, work.data(), &info, 1, 1);
    EXPECT_EQ(info, 0);
    return w;
}

class BandEigenTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        RunMode = RUN_WINDOWED;
        FesRunStatus = 0;
        FesUserStopped = 0;
        SetAnalysisRunState(nullptr, 0, 0);
    }

    // The lowest `wanted` values equal LAPACK's to `tolerance` relative, and the
    // vectors are M-orthonormal eigenvectors.
    static void ExpectLowestModes(const DenseMatrix* K, const DenseMatrix* M, int wanted, double tolerance)
    {
        std::vector<double> lambda, x;
        int n = K->rows;
        int count = LowestBandEigenvalues(K, M, wanted, lambda, &x);
        std::vector<double> all = AllEigenvalues(K, M);
        ASSERT_EQ(count, std::min(wanted, n));
        ASSERT_EQ(lambda.size(), std::size_t(count));
        ASSERT_EQ(x.size(), std::size_t(count) * n);
        double scale = std::fabs(all.back());
        for (int k = 0; k < count; ++k)
            EXPECT_NEAR(lambda[k], all[k], std::max(tolerance * std::fabs(all[k]), 1e-13 * scale)) << k;
        auto multiply = [&](const DenseMatrix* A, const double* v, std::vector<double>& y) {
            y.assign(n, 0.0);
            for (int i = 0; i < n; ++i)
                for (int d = 0; d < A->cols && i + d < n; ++d) {
                    y[i] += A->row[i][d] * v[i + d];
                    if (d > 0)
                        y[i + d] += A->row[i][d] * v[i];
                }
        };
        std::vector<double> Kx, Mx;
        for (int k = 0; k < count; ++k) {
            const double* v = &x[std::size_t(k) * n];
            multiply(K, v, Kx);
            multiply(M, v, Mx);
            // A zero mode's residual is measured against the size of K.
            double residual = 0.0, size = 1e-6 * scale;
            for (int i = 0; i < n; ++i) {
                residual = std::max(residual, std::fabs(Kx[i] - lambda[k] * Mx[i]));
                size = std::max(size, std::fabs(Kx[i]) + std::fabs(lambda[k] * Mx[i]));
            }
            EXPECT_LT(residual, 1e-7 * size) << "mode " << k;
            for (int l = 0; l <= k; ++l) {
                double product = 0.0;
                for (int i = 0; i < n; ++i)
                    product += x[std::size_t(l) * n + i] * Mx[i];
                EXPECT_NEAR(product, l == k ? 1.0 : 0.0, 1e-8) << k << ", " << l;
            }
        }
    }
};

TEST_F(BandEigenTest, LowestModesEqualTheFullBandSolution)
{
    struct Case {
        int n, b, wanted;
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (const Case& c : {Case{40, 4, 5}, Case{300, 12, 5}, Case{120, 1, 8}, Case{3, 2, 5}}) {
        SCOPED_TRACE(c.n);
        std::vector<double> off(std::size_t(c.n) * c.b), mass(off.size());
        for (double& v : off)
            v = value(random);
        for (double& v : mass)
            v = 0.1 * value(random);
        // Diagonally dominant, so both are positive definite.
        Matrix K = Band(c.n, c.b, [&](int i, int j) { return i == j ? 2.0 * c.b + i : off[std::size_t(i) * c.b + j - i]; });
        Matrix M = Band(c.n, c.b, [&](int i, int j) { return i == j ? 1.0 : mass[std::size_t(i) * c.b + j - i]; });
        ExpectLowestModes(K.get(), M.get(), c.wanted, 1e-10);
    }
}

TEST_F(BandEigenTest, RepeatedAndZeroEigenvaluesAreAllFound)
{
    // A diagonal K with the value 2 three times below the rest, M = I: every
    // copy of the repeated value is returned.
    const double diagonal[] = {7, 2, 9, 2, 11, 5, 2, 13, 8, 6, 15, 17};
    Matrix K = Band(12, 1, [&](int i, int) { return diagonal[i]; });
    Matrix M = Band(12, 1, [](int, int) { return 1.0; });
    std::vector<double> lambda;
    ASSERT_EQ(LowestBandEigenvalues(K.get(), M.get(), 5, lambda), 5);
    const double expected[] = {2, 2, 2, 5, 6};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(lambda[k], expected[k], 1e-12) << k;

    // A free chain of springs: K singular (a rigid mode at 0), a lumped M.
    const int n = 30;
    Matrix chain = Band(n, 2, [&](int i, int j) { return i == j ? (i == 0 || i == n - 1 ? 1.0 : 2.0) : -1.0; });
    Matrix lumped = Band(n, 2, [](int i, int j) { return i == j ? 1.0 + 0.01 * i : 0.0; });
    ExpectLowestModes(chain.get(), lumped.get(), 4, 1e-9);
    ASSERT_EQ(LowestBandEigenvalues(chain.get(), lumped.get(), 1, lambda), 1);
    EXPECT_NEAR(lambda[0], 0.0, 1e-10);
}

TEST_F(BandEigenTest, BadArgumentsAndACancelGiveNoValues)
{
    Matrix K = Band(4, 2, [](int i, int j) { return i == j ? 4.0 : 1.0; });
    Matrix M = Band(4, 2, [](int i, int j) { return i == j ? 1.0 : 0.0; });
    Matrix wide = Band(4, 3, [](int i, int j) { return i == j ? 1.0 : 0.0; });
    std::vector<double> lambda{1.0}, x{1.0};
    EXPECT_EQ(LowestBandEigenvalues(nullptr, M.get(), 2, lambda, &x), -1);
    EXPECT_EQ(LowestBandEigenvalues(K.get(), wide.get(), 2, lambda, &x), -1);
    EXPECT_EQ(LowestBandEigenvalues(K.get(), M.get(), 0, lambda, &x), -1);
    EXPECT_TRUE(lambda.empty());
    EXPECT_TRUE(x.empty());

    CancelAnalysisRun();
    EXPECT_EQ(LowestBandEigenvalues(K.get(), M.get(), 2, lambda), -1);
    EXPECT_EQ(FesUserStopped, 1);
    EXPECT_TRUE(lambda.empty());
}

} // namespace
