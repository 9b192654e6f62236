// Times the banded symmetric solver on n = 10,000 equations of bandwidth 60
// (diagonal included) next to LAPACK's dpbsv (Cholesky on the same band), and
// reports how far the two solutions lie apart.
#include "store/store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

extern "C" void dpbsv_(const char* uplo, const int* n, const int* kd, const int* nrhs, double* ab,
                       const int* ldab, double* b, const int* ldb, int* info, std::size_t uploLength);

namespace {

constexpr int equationCount = 10000;
constexpr int bandWidth = 60;

// One random symmetric, strictly diagonally dominant band matrix and one
// right-hand side, in the solver's band rows and in LAPACK's lower band columns.
struct BandProblem {
    std::vector<double> band; // row i, column d: term (i, i + d); zero beyond the matrix
    std::vector<double> rhs;

    BandProblem()
        : band(std::size_t(equationCount) * bandWidth, 0.0), rhs(equationCount)
    {
        std::mt19937 random(60);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::vector<double> rowSum(equationCount, 1.0);
        for (int i = 0; i < equationCount; ++i) {
            for (int d = 1; d < bandWidth && i + d < equationCount; ++d) {
                double a = value(random);
                band[std::size_t(i) * bandWidth + d] = a;
                rowSum[i] += std::fabs(a);
                rowSum[i + d] += std::fabs(a);
            }
            rhs[i] = 10.0 * value(random);
        }
        for (int i = 0; i < equationCount; ++i) {
            band[std::size_t(i) * bandWidth] = rowSum[i];
        }
    }
};

const BandProblem& Problem()
{
    static const BandProblem problem;
    return problem;
}

// Solves with SolveBandedDenseMatrix; returns the solution.
std::vector<double> SolveWithKorvan(benchmark::State* state)
{
    const BandProblem& problem = Problem();
    DenseMatrix* K = NewDenseMatrix(equationCount, bandWidth);
    DenseMatrix* F = NewDenseMatrix(equationCount, 1);
    std::vector<double> x(equationCount);
    auto load = [&] {
        for (int i = 0; i < equationCount; ++i) {
            std::copy_n(&problem.band[std::size_t(i) * bandWidth], bandWidth, K->row[i]);
            F->row[i][0] = problem.rhs[i];
        }
    };
    auto solve = [&] {
        if (SolveBandedDenseMatrix(K, F) != 1 && state != nullptr) {
            state->SkipWithError("SolveBandedDenseMatrix failed");
        }
    };
    if (state == nullptr) {
        load();
        solve();
    } else {
        for (auto _ : *state) {
            state->PauseTiming();
            load();
            state->ResumeTiming();
            solve();
            benchmark::DoNotOptimize(F->row[0][0]);
        }
    }
    for (int i = 0; i < equationCount; ++i) {
        x[i] = F->row[i][0];
    }
    FreeDenseMatrix(K);
    FreeDenseMatrix(F);
    return x;
}

// Solves with LAPACK's dpbsv on the lower band (column j holds the terms
// (j + d, j) = (j, j + d)); returns the solution.
std::vector<double> SolveWithLapack(benchmark::State* state)
{
    const BandProblem& problem = Problem();
    const int n = equationCount, kd = bandWidth - 1, ldab = bandWidth, nrhs = 1;
    std::vector<double> ab, b;
    int info = 0;
    auto solve = [&] {
        dpbsv_("L", &n, &kd, &nrhs, ab.data(), &ldab, b.data(), &n, &info, 1);
        if (info != 0 && state != nullptr) {
            state->SkipWithError("dpbsv failed");
        }
    };
    if (state == nullptr) {
        ab = problem.band;
        b = problem.rhs;
        solve();
    } else {
        for (auto _ : *state) {
            state->PauseTiming();
            ab = problem.band;
            b = problem.rhs;
            state->ResumeTiming();
            solve();
            benchmark::DoNotOptimize(b.data());
        }
    }
    return b;
}

void BM_SolveBandedDenseMatrix(benchmark::State& state)
{
    SolveWithKorvan(&state);
    state.counters["n"] = equationCount;
    state.counters["bandwidth"] = bandWidth;
}

void BM_LapackDpbsv(benchmark::State& state)
{
    SolveWithLapack(&state);
    state.counters["n"] = equationCount;
    state.counters["bandwidth"] = bandWidth;
    // How far apart the two solutions lie: |x_korvan - x_lapack| / |x_lapack|.
    std::vector<double> korvan = SolveWithKorvan(nullptr);
    std::vector<double> lapack = SolveWithLapack(nullptr);
    double difference = 0.0, size = 0.0;
    for (int i = 0; i < equationCount; ++i) {
        difference += (korvan[i] - lapack[i]) * (korvan[i] - lapack[i]);
        size += lapack[i] * lapack[i];
    }
    state.counters["relDiffToKorvan"] = std::sqrt(difference / size);
}

} // namespace

BENCHMARK(BM_SolveBandedDenseMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LapackDpbsv)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
