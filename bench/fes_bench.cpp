// Times the solution of a free-edge model of about 20,000 equations (eight
// plies of 10 sub-layers, 27 elements across the half width) with the solver's
// banded LDL^T next to LAPACK's dpbsv on the same band; one factorisation of
// the buckling search of a stiffened 30 x 30 plate next to LAPACK's dpbtrf;
// the plate's static result phases next to as many plain laminate runs; and
// the plate's five-mode frequency run next to its static run. Prints the
// ratios.
#include "fes/fes_internal.h"

#include "failure/failure.h"
#include "laminate/laminate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <utility>
#include <vector>

// LAPACK is called through its Fortran symbols: each argument goes by address, and the trailing
// size_t is the hidden length of the uplo string, passed by value as 1.
extern "C" void dpbtrf_(const char* uplo, const int* n, const int* kd, double* ab, const int* ldab, int* info,
                        std::size_t uploLength);
// dpbsv factors ab in place and overwrites b with the solution, so a caller that needs its input
// again must pass copies.
extern "C" void dpbsv_(const char* uplo, const int* n, const int* kd, const int* nrhs, double* ab,
                       const int* ldab, double* b, const int* ldb, int* info, std::size_t uploLength);

namespace {

// The assembled band and load column of the model, copied out of the solver.
struct AssembledModel {
    int n = 0;
    int b = 0;
    // Stored row after row, so term (i, i + d) is at i * b + d: with b = 4, term (2, 3) is at 2 *
    // 4 + 1 = 9. The matrix is symmetric, so row i is also column i of LAPACK's lower band with
    // ldab = b, and no transposition is needed.
    std::vector<double> band; // row i, column d: term (i, i + d)
    std::vector<double> load;

    // Writes a solver input file into a temporary folder, runs the solver's own reading and
    // assembly steps on it, and copies the matrices out before the context goes out of scope.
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
        // The list reads the same from both ends, so the laminate is symmetric about its
        // mid-plane.
        const int angles[8] = {45, -45, 0, 90, 90, 0, -45, 45};
        for (int p = 0; p < 8; ++p) {
            in << p + 1 << " 0 " << angles[p] << " 0.125 0\n";
        }
        // Closing flushes the text to disk; the readers below open the file by its path and could
        // otherwise find it incomplete.
        in.close();
        FesContext ctx;
        ctx.files.runDirectory = dir;
        ctx.files.inputPath = dir + "/fes.in";
        // The sections are read in the order in which they stand in the file; the mesh is created
        // from them, and the global arrays from the mesh.
        ReadFesCaseSection(ctx);
        ReadFesAnalysisType(ctx);
        ReadFesModelData(ctx);
        CreateFesFreeEdgeModel(ctx);
        BuildFesGlobalArrays(ctx);
        // The sizes are taken once the arrays are built. The band width counts the diagonal, so a
        // row has b - 1 terms beside it.
        n = ctx.kase.equationCount;
        b = ctx.kase.bandWidth;
        band.resize(std::size_t(n) * b);
        load.resize(n);
        for (int i = 0; i < n; ++i) {
            // Each band row is allocated behind its own pointer, so the rows are copied one at a
            // time into the contiguous array that LAPACK needs.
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
    // Assembled at the first call and then kept. Both solve functions call Model() before they
    // start their clock, so the assembly is not part of a timing.
    static const AssembledModel model;
    return model;
}

// Seconds of one solve with the solver's banded LDL^T.
double SolveWithKorvan()
{
    const AssembledModel& m = Model();
    DenseMatrix* K = NewDenseMatrix(m.n, m.b);
    DenseMatrix* F = NewDenseMatrix(m.n, 1);
    // The solver works on fresh copies, so the shared model stays as assembled for the LAPACK
    // solve and for later runs. The copying is done before the clock starts.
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
    // kd counts the terms beside the diagonal, hence one less than the band width; the leading
    // dimension must be at least kd + 1, which is exactly b.
    const int kd = m.b - 1, ldab = m.b, nrhs = 1;
    // Copies, because dpbsv leaves the factor in ab and the solution in x.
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
        // Both solvers run in the same pass, so the ratio compares times taken under the same
        // conditions on the same matrix.
        korvan += SolveWithKorvan();
        lapack += SolveWithLapack();
    }
    state.counters["equations"] = Model().n;
    state.counters["bandwidth"] = Model().b;
    state.counters["ratioToDpbsv"] = korvan / lapack;
    std::printf("free-edge solve / dpbsv: %.3f (target at most 1.5)\n", korvan / lapack);
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A store with a carbon/epoxy skin, a square plate of 30 x 30 elements with
// three stiffener lines, a uniform pressure and an in-plane loading.
struct StiffenedPlate {
    // Later items refer to earlier ones by name: the layers to ply "CE", the plate to laminate
    // "Skin", section "S" and loading "Nx". A name changed in one place must be changed in the
    // other.
    StiffenedPlate()
    {
        InitStore();
        // The text table is filled from the built-in texts, so no text file is needed; the
        // destructor frees it again.
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        // Kept so that the case can be made current again before the section, the loading, the
        // plate and the plate load are created.
        Handle caseItem = GetCurrentItem(IT_CASE);
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        const std::pair<int, double> constants[] = {{VRP_E_1, 181e9},  {VRP_E_2, 10.3e9}, {VRP_G_12, 7.17e9},
                                                    {VRP_nu_12, 0.28}, {VRP_t, 0.125e-3}, {VRP_G_31, 7.17e9},
                                                    {VRP_G_23, 3.5e9}, {VRP_rho, 1600.0}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        Handle laminate = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, laminate, "Skin");
        // Eight layers of 0.125 mm in a symmetric order give a skin 1 mm thick.
        for (double angle : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
            NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, angle);
        RebuildLaminateLayers(1, 0);
        Handle options = GetCurrentItem(IT_GENERAL);
        for (int var : {VRG_plate_k44, VRG_plate_k55, VRG_plate_k45})
            SetItemDoubleVar(5.0 / 6.0, var, options);
        SetItemIntVar(VRG_plate_lrsp, 1, options);
        SetCurrentItem(caseItem);
        Handle section = CreateStoreItem(IT_CROSSEC);
        SetItemStringVar(VRCS_Name, section, "S");
        SetCurrentItem(caseItem);
        Handle loading = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading, "Nx");
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, 0, part);
        // Sets all eight components explicitly: -1000 for the first and zero for the others.
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3, VRD_q1, VRD_q2})
            SetItemDoubleVar(var == VRD_f1 ? -1000.0 : 0.0, var, part);
        SetCurrentItem(caseItem);
        plate = CreateStoreItem(IT_PLATE);
        SetItemStringVar(VRT_Lam, plate, "Skin");
        SetItemStringVar(VRT_Stiffener, plate, "S");
        SetItemStringVar(VRT_IP_Load, plate, "Nx");
        // With 0.125 left free at either edge and a spacing of 0.125, a width of 0.5 has (0.5 -
        // 0.25) / 0.125 + 1 = 3 stiffener lines.
        const std::pair<int, double> sizes[] = {{VRT_a, 0.5}, {VRT_b, 0.5}, {VRT_b_el, 0.125}, {VRT_b_er, 0.125},
                                                {VRT_b_s, 0.125}};
        for (const auto& [var, value] : sizes)
            SetItemDoubleVar(value, var, plate);
        for (int var : {VRT_edge_up, VRT_edge_down, VRT_edge_left, VRT_edge_right})
            SetItemIntVar(var, 1, plate);
        SetCurrentItem(caseItem);
        load = CreateStoreItem(IT_PLATELOAD);
        // Equal values at the four corners make the pressure uniform.
        for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
            SetItemDoubleVar(1000.0, var, load);
        SetItemIntVar(VRTL_Type, 8, load);
    }
    // Builds the plate model of the kind and FES type and solves its static
    // problem.
    void Solve(FesContext& ctx, int kind, int fesType, int meshDivisions = 29) const
    {
        // The kind, mesh and FES type must be set, and the plate and its load made current, before
        // the model is built. The solution stays in ctx for the caller's next phase.
        ctx.plate.kind = kind;
        ctx.plate.meshDivisions = meshDivisions;
        ctx.kase.fesType = fesType;
        SetCurrentItem(plate);
        SetCurrentItem(load);
        BuildPlateFeModel(ctx);
        BuildFesGlobalArrays(ctx);
        SolveFesStatic(ctx);
    }
    // The store and the text table are global, so only one StiffenedPlate may exist at a time;
    // each benchmark holds its own as a local variable.
    ~StiffenedPlate()
    {
        FreeStore();
        FreeTextTable();
    }
    Handle plate = nullptr;
    Handle load = nullptr;
};

// One trial factorisation of the buckling search against dpbtrf on the same
// band of K + lambda KG.
void BM_PlateSearchFactorisationVersusDpbtrf(benchmark::State& state)
{
    StiffenedPlate model;
    double korvan = 0.0, lapack = 0.0;
    int n = 0, b = 0;
    for (auto _ : state) {
        FesContext ctx;
        // The static solution comes first, because the pre-stress arrays are built from it.
        model.Solve(ctx, 2, 5);
        BuildFesPreStressArrays(ctx);
        n = ctx.system.K->rows;
        b = ctx.system.K->cols;
        DenseMatrix* work = NewDenseMatrix(n, b);
        auto start = std::chrono::steady_clock::now();
        // The call receives K and the second matrix separately, so adding them with factor 1.0
        // falls within the measured time. Allocating the work matrix does not.
        FesPositiveDefinite(ctx.system.K, ctx.system.second, 1.0, work);
        korvan += Seconds(start);
        FreeDenseMatrix(work);
        std::vector<double> ab(std::size_t(n) * b);
        // Forms the same sum, K + 1.0 KG, for LAPACK, before its clock starts.
        for (int i = 0; i < n; ++i)
            for (int d = 0; d < b; ++d)
                ab[std::size_t(i) * b + d] = ctx.system.K->row[i][d] + ctx.system.second->row[i][d];
        const int kd = b - 1;
        int info = 0;
        start = std::chrono::steady_clock::now();
        dpbtrf_("L", &n, &kd, ab.data(), &b, &info, 1);
        lapack += Seconds(start);
    }
    state.counters["equations"] = n;
    state.counters["bandwidth"] = b;
    state.counters["ratioToDpbtrf"] = korvan / lapack;
    std::printf("plate search factorisation / dpbtrf: %.3f (target at most 1.5)\n", korvan / lapack);
}

// The static result phases of the plate against one plain laminate load
// response per node.
void BM_PlateResultPhasesVersusLaminateRuns(benchmark::State& state)
{
    StiffenedPlate model;
    double phases = 0.0, plain = 0.0;
    for (auto _ : state) {
        FesContext ctx;
        // Model and solution are finished before the clock starts, so only the result phases are
        // measured.
        model.Solve(ctx, 1, 2);
        std::size_t nodes = ctx.nodes.size();
        auto start = std::chrono::steady_clock::now();
        RunPlateResultPhases(ctx);
        phases += Seconds(start);
        Handle laminate = MakePlateLaminateCurrent();
        const double resultants[8] = {-1000.0, 200.0, 50.0, 3.0, 1.0, 0.5, 20.0, 10.0};
        start = std::chrono::steady_clock::now();
        // One laminate run per node, all with the same resultants. Each pass deletes its results
        // and its loading, so the store does not grow and the next pass computes anew.
        for (std::size_t k = 0; k < nodes; ++k) {
            Handle loading = CreateVirtualLoading(resultants);
            SetCurrentItem(laminate);
            SetCurrentItem(loading);
            ComputeLaminateStrains();
            SetCurrentItem(laminate);
            LamDeleteResults();
            DeleteStoreItem(loading);
        }
        plain += Seconds(start);
    }
    state.counters["ratioToLaminateRuns"] = phases / plain;
    std::printf("plate result phases / laminate runs: %.3f (target at most 1.5)\n", phases / plain);
}

// The five-mode frequency run of the plate (model, K and M, the lowest modes)
// against its static run (model, K and load, the solution), on the mesh of
// about 30 x 30 and 60 x 60 elements.
void BM_PlateFrequencyRunVersusStaticRun(benchmark::State& state)
{
    StiffenedPlate model;
    // The number of divisions comes from the registration below: 29 or 59.
    int divisions = static_cast<int>(state.range(0));
    double frequency = 0.0, statics = 0.0;
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            // The context lives in an inner block, so its release is counted as well, in this run
            // and in the frequency run alike. The equation count is copied out before that.
            FesContext ctx;
            model.Solve(ctx, 1, 2, divisions);
            n = ctx.kase.equationCount;
        }
        statics += Seconds(start);
        start = std::chrono::steady_clock::now();
        {
            FesContext ctx;
            // Repeats the set-up of Solve by hand, because Solve would go on to the static arrays
            // and solution instead of the frequency ones.
            ctx.plate.kind = 4;
            ctx.kase.fesType = 4;
            ctx.plate.meshDivisions = divisions;
            SetCurrentItem(model.plate);
            SetCurrentItem(model.load);
            BuildPlateFeModel(ctx);
            BuildFesFrequencyArrays(ctx);
            SolveFesFrequencies(ctx);
            // With fewer modes than asked for, the time ratio would not compare the intended work,
            // so this is reported.
            if (ctx.system.eigenvalues.size() != FES_FREQUENCY_MODES) {
                std::printf("the frequency run failed\n");
            }
        }
        frequency += Seconds(start);
    }
    state.counters["equations"] = n;
    state.counters["ratioToStatic"] = frequency / statics;
    std::printf("plate of %d divisions, frequency run / static run: %.3f (target at most 5)\n", divisions,
                frequency / statics);
}

} // namespace

// A fixed count of one keeps the library from repeating the function to find an iteration count,
// so each ratio is printed once per benchmark.
BENCHMARK(BM_PlateSearchFactorisationVersusDpbtrf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateResultPhasesVersusLaminateRuns)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateFrequencyRunVersusStaticRun)->Arg(29)->Arg(59)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeEdgeSolveVersusDpbsv)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
