// Times the Korvan solver's runs on a simply supported 40 x 40 element panel
// next to the band work they cannot avoid: the linear static run against
// LAPACK's dpbsv on a band of the same shape, the ten lowest natural
// frequencies with their modes against one banded factorisation.
// Expected: static run / dpbsv at most 1.5, ten modes / factorisation at most 30.
#include "ratio_reporter.h"
#include "elmer/elmer.h"
#include "elmer/standin/standin_internal.h"
#include "store/store.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" void dpbsv_(const char* uplo, const int* n, const int* kd, const int* nrhs, double* ab,
                       const int* ldab, double* b, const int* ldb, int* info, std::size_t uploLength);

namespace {

constexpr int kElements = 40;
constexpr double kSide = 0.5; // m

// The panel's run directory (made once, the current folder of the runs) and
// its solver input without template.
struct Panel {
    std::string folder;
    std::string sif;
    int equations = 0, band = 0;

    Panel()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder + "/mesh");
        std::filesystem::create_directories(folder + "/result");
        if (::chdir(folder.c_str()) != 0)
            std::abort();
        const int side = kElements + 1, nodes = side * side;
        std::FILE* f = std::fopen("mesh/mesh.nodes", "w");
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                std::fprintf(f, "%9d %9d %16.10le %16.10le %16.10le\n", j * side + i + 1, -1, kSide * i / kElements,
                             kSide * j / kElements, 0.0);
        std::fclose(f);
        f = std::fopen("mesh/mesh.elements", "w");
        for (int j = 0; j < kElements; ++j)
            for (int i = 0; i < kElements; ++i) {
                const int n1 = j * side + i + 1;
                std::fprintf(f, "%9d %9d %9d %9d %9d %9d %9d\n", j * kElements + i + 1, 1, 404, n1 + side, n1, n1 + 1,
                             n1 + side + 1);
            }
        std::fclose(f);
        // Boundary 1: the edges (v and w held); boundary 2: the edge x = 0 (u held).
        f = std::fopen("mesh/mesh.boundary", "w");
        int element = kElements * kElements;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                if (i == 0 || j == 0 || i == kElements || j == kElements)
                    std::fprintf(f, "%9d %9d %9d %9d %9d %9d\n", ++element, 1, -1, -1, 101, j * side + i + 1);
                if (i == 0)
                    std::fprintf(f, "%9d %9d %9d %9d %9d %9d\n", ++element, 2, -1, -1, 101, j * side + i + 1);
            }
        std::fclose(f);
        double record[36] = {1e8, 3e7, 0, 3e7, 5e7, 0, 0, 0, 2e7};
        const double D[9] = {20, 6, 0, 6, 8, 0, 0, 0, 3};
        std::memcpy(record + 18, D, sizeof D);
        record[27] = 6e6;
        record[30] = 5e6;
        record[32] = 1600.0;
        record[33] = 0.002;
        std::ofstream("mesh/kvtoelmm.bin", std::ios::binary).write(reinterpret_cast<const char*>(record), sizeof record);
        std::ofstream loads("mesh/kvpointld.bin", std::ios::binary);
        for (int node = 0; node < nodes; ++node) {
            char bytes[80] = {};
            const int32_t number = node + 1;
            const double fz = 1000.0 * (kSide / kElements) * (kSide / kElements);
            std::memcpy(bytes, &number, 4);
            std::memcpy(bytes + 48, &fz, 8);
            loads.write(bytes, 80);
        }
        loads.close();
        sif = "Body 1\n  Material = 1\nEnd\nMaterial 1\n  Material Type = String composite\nEnd\n"
              "Boundary Condition 1\n  Target Boundaries(1) = Integer 1\n  Deflection 2 = Real 0\n"
              "  Deflection 3 = Real 0\nEnd\nBoundary Condition 2\n  Target Boundaries(1) = Integer 2\n"
              "  Deflection 1 = Real 0\nEnd\n";
        StandinModel model;
        if (!ReadStandinModel(sif, SIF_LINEAR, model).empty())
            std::abort();
        StandinEquationShape(model, equations, band);
    }
    ~Panel()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

Panel& ThePanel()
{
    static Panel panel;
    return panel;
}

// A symmetric, diagonally dominant band of the panel's shape, in the
// solver's rows (term (i, i + d) at d).
std::vector<double> RandomBand(int n, int b)
{
    std::vector<double> band(static_cast<size_t>(n) * b, 0.0);
    std::mt19937 random(40);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> rowSum(n, 1.0);
    for (int i = 0; i < n; ++i)
        for (int d = 1; d < b && i + d < n; ++d) {
            const double a = value(random);
            band[static_cast<size_t>(i) * b + d] = a;
            rowSum[i] += std::fabs(a);
            rowSum[i + d] += std::fabs(a);
        }
    for (int i = 0; i < n; ++i)
        band[static_cast<size_t>(i) * b] = rowSum[i];
    return band;
}

void BM_StandinStaticRun(benchmark::State& state)
{
    Panel& panel = ThePanel();
    for (auto _ : state)
        if (RunStandinAnalysis(panel.sif, SIF_LINEAR) != 0)
            state.SkipWithError("the static run failed");
    state.counters["equations"] = panel.equations;
    state.counters["band"] = panel.band;
}

void BM_StandinTenModes(benchmark::State& state)
{
    Panel& panel = ThePanel();
    for (auto _ : state)
        if (RunStandinAnalysis(panel.sif, SIF_FREQUENCIES) != 0)
            state.SkipWithError("the frequency run failed");
}

void BM_LapackDpbsvSameBand(benchmark::State& state)
{
    Panel& panel = ThePanel();
    const int n = panel.equations, kd = panel.band - 1, ldab = panel.band, nrhs = 1;
    const std::vector<double> band = RandomBand(n, panel.band);
    std::vector<double> ab, rhs;
    for (auto _ : state) {
        state.PauseTiming();
        ab = band;
        rhs.assign(n, 1.0);
        state.ResumeTiming();
        int info = 0;
        dpbsv_("L", &n, &kd, &nrhs, ab.data(), &ldab, rhs.data(), &n, &info, 1);
        if (info != 0)
            state.SkipWithError("dpbsv failed");
    }
}

void BM_OneBandFactorisation(benchmark::State& state)
{
    Panel& panel = ThePanel();
    const int n = panel.equations, b = panel.band;
    const std::vector<double> band = RandomBand(n, b);
    DenseMatrix* K = NewDenseMatrix(n, b);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i)
            std::copy_n(&band[static_cast<size_t>(i) * b], b, K->row[i]);
        state.ResumeTiming();
        if (FactorBandedDenseMatrix(K->row, nullptr, n, b, 0) == 0)
            state.SkipWithError("the factorisation failed");
    }
    FreeDenseMatrix(K);
}

} // namespace

BENCHMARK(BM_StandinStaticRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LapackDpbsvSameBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandinTenModes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBandFactorisation)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv,
                         {{"BM_StandinStaticRun", "BM_LapackDpbsvSameBand"},
                          {"BM_StandinTenModes", "BM_OneBandFactorisation"}});
}
