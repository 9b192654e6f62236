// The cost of the bonded joint and layer drop-off kernels: whole runs of
// typical joints and drop-offs (time, transfer matrices and column
// integrations per run, and the share of a run spent outside the stiff
// integrator), and one interval's transfer matrix against a plain matrix
// exponential of the same coefficients.
#include "joint/kernel_internal.h"

#include "startup/startup.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <chrono>
#include <cmath>

using namespace jk;

namespace {

// Fills the stiffness block of an isotropic plate: entries 0 to 8 are the 3 x 3 membrane matrix
// and 18 to 26 the bending matrix, both row by row. Only the diagonal and the 1-2 term are
// written. For E = 70e9 and t = 0.002, Q11 is 76.9e9 and b[0] is 1.54e8.
void SetBlock(JointKernelInput& in, int k, double E, double t)
{
    const double nu = 0.3;
    double* b = in.LamBlock(k);
    double Q11 = E / (1 - nu * nu), Q12 = nu * Q11, Q66 = E / (2 * (1 + nu));
    b[0] = Q11 * t, b[1] = Q12 * t, b[4] = Q11 * t, b[8] = Q66 * t;
    // Second moment of area per unit width about the laminate's own mid-plane: 6.67e-10 for t =
    // 0.002.
    double d = t * t * t / 12.0;
    b[18] = Q11 * d, b[19] = Q12 * d, b[22] = Q11 * d, b[26] = Q66 * d;
    in.LamThickness(k) = t;
}

// Input for one joint; the arguments select the variant, and all nine laminates share one
// material.
JointKernelInput Joint(int type, int adherendModel, double overlap, int analysisType, int adhesiveModel)
{
    JointKernelInput in;
    // Laminates 6 and 7 are 0.5 mm thick, 8 and 9 are 1 mm, and the others 2 mm.
    for (int k = 1; k <= 9; k++)
        SetBlock(in, k, 70e9, k == 6 || k == 7 ? 0.0005 : (k == 8 || k == 9 ? 0.001 : 0.002));
    in.d[JI_Adh1Thickness] = in.d[JI_Adh2Thickness] = 0.0002;
    in.d[JI_Adh1Modulus] = in.d[JI_Adh2Modulus] = 3e9;
    in.d[JI_Adh1Poisson] = in.d[JI_Adh2Poisson] = 0.35;
    // Analysis type 0 gets ten times the load of the other types.
    in.d[JI_LoadNx] = analysisType == 0 ? 1e6 : 1e5;
    in.d[JI_OverlapLength] = overlap;
    in.d[JI_LengthL1] = in.d[JI_LengthL2] = 0.05;
    in.d[JI_LengthLc] = in.d[JI_LengthLtot] = DBL_MAX;
    const double first[6] = {30e6, 60e6, 0.01, DBL_MAX, DBL_MAX, DBL_MAX};
    const double final[6] = {120e6, 240e6, 0.05, DBL_MAX, DBL_MAX, DBL_MAX};
    for (int j = 0; j < 6; j++) {
        in.Adh1First()[j] = first[j];
        in.Adh1Final()[j] = final[j];
    }
    in.i[JI_AnalysisType] = analysisType;
    in.i[JI_AdhesiveModel] = adhesiveModel;
    in.i[JI_AdherendModel] = adherendModel;
    in.i[JI_JointType] = type;
    return in;
}

// Each laminate gets only its axial stiffness E t and bending stiffness E t^3 / 12, without
// Poisson coupling.
JointKernelInput DropOff(bool embedded)
{
    JointKernelInput in;
    const double E = 100e9;
    // Laminates count from 1, so entry 0 is a filler that keeps index and laminate number equal.
    const double t[4] = {0.0, 0.001, 0.0005, 0.001};
    for (int k = 1; k <= 3; k++) {
        in.LamBlock(k)[0] = E * t[k];
        in.LamBlock(k)[18] = E * t[k] * t[k] * t[k] / 12.0;
        in.LamThickness(k) = t[k];
    }
    // 8e-9 is 0.002 cubed, so block 0 bends like a single 2 mm laminate: 66.7, against 8.33 for
    // the 1 mm ones.
    in.LamBlock(0)[18] = E * 8e-9 / 12.0;
    for (int e : {JI_Adh1Thickness, JI_Adh2Thickness, JI_Adh3Thickness})
        in.d[e] = 0.00002;
    for (int e : {JI_Adh1Modulus, JI_Adh2Modulus, JI_Adh3Modulus})
        in.d[e] = 3e9;
    for (int e : {JI_Adh1Poisson, JI_Adh2Poisson, JI_Adh3Poisson})
        in.d[e] = 0.35;
    in.d[JI_TransitionLength] = 0.0015;
    in.d[JI_LoadNx] = 1e5;
    in.i[JI_Embedded] = embedded ? 1 : 0;
    in.i[JI_IsTopBase] = 1;
    return in;
}

// Times complete kernel runs; run must return 1 on success. The two count values are those left in
// stats by the last run, whereas the integration time is summed over the runs.
template <typename Run>
void Report(benchmark::State& state, Run run)
{
    JointKernelStatistics stats;
    double total = 0.0, integration = 0.0;
    long runs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (run(stats) != 1)
            state.SkipWithError("kernel run failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Added after each run, so this sum relies on the kernel setting the field afresh for each
        // run instead of accumulating it.
        integration += stats.integrationSeconds;
        runs++;
    }
    state.counters["transfer_matrices"] = static_cast<double>(stats.transferMatrices);
    state.counters["column_integrations"] = static_cast<double>(stats.columnIntegrations);
    // With 10 ms in total and 8 ms in the integrator this gives 20 percent; the test avoids
    // dividing by zero when no run was timed.
    state.counters["outside_stepper_pct"] = runs > 0 && total > 0 ? 100.0 * (total - integration) / total : 0.0;
}

void BM_Joint(benchmark::State& state, int type, int model, double overlap, int analysisType, int adhesiveModel)
{
    RunMode = RUN_BATCH;
    // The input is built once, outside the timed loop, and reused by each run.
    JointKernelInput in = Joint(type, model, overlap, analysisType, adhesiveModel);
    JointKernelResult result;
    Report(state, [&](JointKernelStatistics& stats) { return RunBondedJointModule(in, result, nullptr, &stats); });
}

void BM_DropOff(benchmark::State& state, bool embedded)
{
    JointKernelInput in = DropOff(embedded);
    DropOffKernelResult result;
    Report(state, [&](JointKernelStatistics& stats) { return RunLayerDropOffModule(in, result, nullptr, &stats); });
}

// After the name come joint type, adherend model, overlap in metres, analysis type and adhesive
// model, in the order of BM_Joint's parameters.
BENCHMARK_CAPTURE(BM_Joint, single_lap_beam, JT_SINGLELAP, 1, 0.025, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Joint, double_lap_beam, JT_DOUBLELAP, 1, 0.025, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Joint, double_scarf_plate_50mm, JT_DOUBLESCARF, 0, 0.05, 1, 0)->Unit(benchmark::kMillisecond);
// The one joint case with analysis type 0, and therefore with the larger load, and with adhesive
// model 1.
BENCHMARK_CAPTURE(BM_Joint, nonlinear_single_lap_failure, JT_SINGLELAP, 1, 0.01, 0, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DropOff, surface, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DropOff, embedded, true)->Unit(benchmark::kMillisecond);

// exp(A h) by scaling and squaring of a 12-term Taylor series.
Mat MatrixExponential(const Mat& A, int n, double h)
{
    int squarings = 0;
    // The largest row sum of |A h|, which bounds the size of the terms in the series.
    double norm = 0.0;
    for (int i = 1; i <= n; i++) {
        double row = 0.0;
        for (int j = 1; j <= n; j++)
            row += std::fabs(A[i][j] * h);
        norm = std::max(norm, row);
    }
    // Halves until the norm is at most 0.5. A norm of 6 goes through 3, 1.5 and 0.75 to 0.375:
    // four squarings, and a scale of h / 16.
    while (norm > 0.5) {
        norm /= 2;
        squarings++;
    }
    const double scale = h / std::ldexp(1.0, squarings);
    Mat E(n, n), term(n, n), next(n, n);
    for (int i = 1; i <= n; i++)
        E[i][i] = term[i][i] = 1.0;
    // Each term is the previous one times A * scale / k. With a norm of at most 0.5, the first
    // omitted term is below 0.5^13 / 13!, about 2e-14.
    for (int k = 1; k <= 12; k++) {
        for (int i = 1; i <= n; i++)
            for (int j = 1; j <= n; j++) {
                double sum = 0.0;
                for (int m = 1; m <= n; m++)
                    sum += term[i][m] * A[m][j];
                next[i][j] = sum * scale / k;
            }
        // The product goes into next first, because its sums still read the old term.
        term = next;
        for (int i = 1; i <= n; i++)
            for (int j = 1; j <= n; j++)
                E[i][j] += term[i][j];
    }
    // Squaring undoes the halving, since exp(2X) = exp(X)^2. The result needs its own matrix, as E
    // is both factors.
    for (int s = 0; s < squarings; s++) {
        MatMatProduct(n, n, E, E, next);
        E = next;
    }
    return E;
}

// One overlap interval of a single lap beam joint: the stiff integrator and the
// plain exponential of the same coefficient matrix, timed alternately.
void BM_IntervalMatrix(benchmark::State& state)
{
    RunMode = RUN_BATCH;
    JointModel model = BuildJointModel(Joint(JT_SINGLELAP, 1, 0.025, 1, 0));
    // Stations count from 1, hence the extra element. All stations get the same adhesive value, so
    // the coefficients do not vary along the overlap.
    Vec E(kMaxStations + 1);
    for (int k = 1; k <= kMaxStations; k++)
        E[k] = model.adhesives[0][2];
    const int d = 12;
    const double h = 0.2;
    Mat A(d, d);
    // Built once before the loop; both methods then work from this same matrix.
    BuildJointOdeMatrix(model, 2, 1, d, E, E, IterationInput{}, A, 0.0, h, 0.0);
    double integrator = 0.0, exponential = 0.0;
    for (auto _ : state) {
        KernelRun run;
        // Integrates up to h with a first step of a tenth of it, 0.02.
        OdeIntegrationControl ctl;
        ctl.x2 = h;
        ctl.eps = 1e-5;
        ctl.h1 = h / 10;
        ctl.hmin = 2.9e-8;
        Mat Y(d, d), P(d, 1);
        auto t0 = std::chrono::steady_clock::now();
        // The callback returns the same matrix at every position. For constant coefficients the
        // transfer matrix is exp(A h), which makes the exponential a fair comparison.
        IntegrateOde(run, d, [&](Mat& out, double) { out = A; }, ctl, Y, P, false, nullptr);
        auto t1 = std::chrono::steady_clock::now();
        Mat X = MatrixExponential(A, d, h);
        auto t2 = std::chrono::steady_clock::now();
        // Using an element of both results keeps the compiler from dropping either calculation.
        benchmark::DoNotOptimize(Y[1][1] + X[1][1]);
        integrator += std::chrono::duration<double>(t1 - t0).count();
        exponential += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["integrator_over_exponential"] = exponential > 0 ? integrator / exponential : 0.0;
}

BENCHMARK(BM_IntervalMatrix)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
