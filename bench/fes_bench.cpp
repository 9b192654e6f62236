// Times the solution of a free-edge model of about 20,000 equations (eight
// plies of 10 sub-layers, 27 elements across the half width) with the solver's
// banded LDL^T next to LAPACK's dpbsv on the same band, and prints the ratio.
#include "fes/fes_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

extern "C" void dpbsv_(const char* uplo, const int* n, const int* kd, const int* nrhs, double* ab,
                       const int* ldab, double* b, const int* ldb, int* info, std::size_t uploLength);

namespace {

// The assembled band and load column of the model, copied out of the solver.
struct AssembledModel {
    int n = 0;
    int b = 0;
    std::vector<double> band; // row i, column d: term (i, i + d)
    std::vector<double> load;

    AssembledModel()
    {
        char pattern[] = "/tmp/fesbenchXXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        std::string dir = pattern;
        std::ofstream in(dir + "/fes.in");
        in << "[CASE]\nBench\nfree edge\ninfo\n1\n0\n[FEA]\n1\n[MODEL]\n1 10\n";
        for (int k = 0; k < 10; ++k) {
            in << "10 ";
        }
        in << "\n1 27\n0 0 20.0\n[MADA]\n1\n1\nCarbon\n140 4 4 12 4 12 4 5 5\n"
           << "[LODA]\n1\nTension\nt\n1\n0 0.001 0 0 0 0 0\n0.001 0 0 0 0 0\n[LAMINATE]\nLam\nt\n[LAYUPDEF]\n8\n";
        const int angles[8] = {45, -45, 0, 90, 90, 0, -45, 45};
        for (int p = 0; p < 8; ++p) {
            in << p + 1 << " 0 " << angles[p] << " 0.125 0\n";
        }
        in.close();
        FesContext ctx;
        ctx.files.runDirectory = dir;
        ctx.files.inputPath = dir + "/fes.in";
        ReadFesCaseSection(ctx);
        ReadFesAnalysisType(ctx);
        ReadFesModelData(ctx);
        CreateFesFreeEdgeModel(ctx);
        BuildFesGlobalArrays(ctx);
        n = ctx.kase.equationCount;
        b = ctx.kase.bandWidth;
        band.resize(std::size_t(n) * b);
        load.resize(n);
        for (int i = 0; i < n; ++i) {
            std::copy_n(ctx.system.K->row[i], b, &band[std::size_t(i) * b]);
            load[i] = ctx.system.F->row[i][0];
        }
        std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0) {
            std::abort();
        }
    }
};

const AssembledModel& Model()
{
    static const AssembledModel model;
    return model;
}

// Seconds of one solve with the solver's banded LDL^T.
double SolveWithKorvan()
{
    const AssembledModel& m = Model();
    DenseMatrix* K = NewDenseMatrix(m.n, m.b);
    DenseMatrix* F = NewDenseMatrix(m.n, 1);
    for (int i = 0; i < m.n; ++i) {
        std::copy_n(&m.band[std::size_t(i) * m.b], m.b, K->row[i]);
        F->row[i][0] = m.load[i];
    }
    auto start = std::chrono::steady_clock::now();
    int ok = SolveBandedDenseMatrix(K, F);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FreeDenseMatrix(K);
    FreeDenseMatrix(F);
    return ok == 1 ? seconds : -1.0;
}

// Seconds of one solve with dpbsv on the lower band of the same matrix.
double SolveWithLapack()
{
    const AssembledModel& m = Model();
    const int kd = m.b - 1, ldab = m.b, nrhs = 1;
    std::vector<double> ab = m.band, x = m.load;
    int info = 0;
    auto start = std::chrono::steady_clock::now();
    dpbsv_("L", &m.n, &kd, &nrhs, ab.data(), &ldab, x.data(), &m.n, &info, 1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (info != 0) {
        std::printf("dpbsv failed with info %d\n", info);
    }
    return info == 0 ? seconds : -1.0;
}

void BM_FreeEdgeSolveVersusDpbsv(benchmark::State& state)
{
    double korvan = 0.0, lapack = 0.0;
    for (auto _ : state) {
        korvan += SolveWithKorvan();
        lapack += SolveWithLapack();
    }
    state.counters["equations"] = Model().n;
    state.counters["bandwidth"] = Model().b;
    state.counters["ratioToDpbsv"] = korvan / lapack;
    std::printf("free-edge solve / dpbsv: %.3f (target at most 1.5)\n", korvan / lapack);
}

} // namespace

BENCHMARK(BM_FreeEdgeSolveVersusDpbsv)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
