// The program's laminate path against a plain reference on local arrays, in
// the same run: the stiffness after an edit of a ply constant, and the load
// response with the first-ply failure (Tsai-Wu, maximum stress) after an edit
// of the load, on the 8-layer [0/45/-45/90]s and the 64-layer [0/45/-45/90]8s
// carbon/epoxy laminates. The reference computes the same numbers by
// classical laminate theory (Jones, Mechanics of Composite Materials, 2nd
// ed., sections 2.6 and 4.2) with the Tsai-Wu and maximum-stress reserve
// factors at the top and bottom of every layer. The ratio program / reference
// of each pair is printed after the table. A 1,000-sample probabilistic run
// (load response and failure, a normal E2 of the ply and a normal variable
// load) of the 8-layer laminate is measured against the reference drawing
// the same random values and computing stiffness and Tsai-Wu first-ply
// failure for each sample; both iterate over 1,000 samples, so their ratio
// is the ratio per sample. The study path (an edit of the loading, the
// Tsai-Wu first-ply failure and a read of the laminate's reserve factor) is
// measured against the reference's Tsai-Wu failure after a load edit. By
// callgrind, one study run took about 119,000 instructions on 8 layers and
// 596,000 on 64 while a loading edit sent every run down the complete path;
// with loading edits on the load-only path, about 48,000 and 175,000; with
// the reader's first look writing the pending laminate results' texts all at
// once, about 46,000 and 173,000; with the reader creating the response's
// pending children only up to the result it reads, and those items taking
// the store's pooled creation path, about 39,000 and 165,000. Then, each
// bit for bit: the quadratic criteria skip the terms of zero fixed values
// and the load-only failure set-up is leaner (the failure evaluation 12,700
// -> 11,900 on 8 layers, 69,900 -> 63,700 on 64); the laminate failure
// result's look-up takes the kept load-response look-up, the owed texts of
// the last run's layer failure images are forgotten at once and the copied
// first-ply result takes the texts gathered for it (about 900 and 3,300
// less); the modes of the layers whose results a study does not read are
// named at their first read (about 80 and 7,400 less); the layers' actual
// loads of a load-only run are taken inline (in a clone for AVX) and for the
// bottom, middle and top of a layer at once (the run's arrays 8,600 -> 6,000
// and 47,500 -> 27,200); the edit's drop parks each layer's load-only block
// with its source and the next pend gives it the run's inputs alone (about
// 240 and 2,200 less); the sums of the parts' response images are leaner and
// the product with the laminate's compliance takes only the two products of
// a row that are not zeros where no row has more (about 700 less on both);
// the critical-layer step ranks a kept order of the minima as it checks it,
// finds minima of one marker throughout bit by bit and compares the stack's
// layers at once, and the pending layer modes' notes are held in runs (about
// 600 and 3,600 less). The study run now takes about 34,200 instructions on
// 8 layers and 123,400 on 64.
#include "analysis/analysis.h"
#include "failure/failure.h"
#include "laminate/laminate.h"

#include "loadpart_support.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double E1 = 181e9, E2 = 10.3e9, G12 = 7.17e9, NU12 = 0.28, T = 0.125e-3;
constexpr double Xt = 1500e6, Xc = 1200e6, Yt = 40e6, Yc = 246e6, S = 68e6, F12STAR = -0.5;
constexpr double PI = 3.14159265358979323846;

std::vector<double> Angles(int layers)
{
    std::vector<double> half;
    for (int k = 0; k < layers / 2; ++k)
        half.push_back(std::array<double, 4>{0.0, 45.0, -45.0, 90.0}[k % 4]);
    std::vector<double> angles = half;
    angles.insert(angles.end(), half.rbegin(), half.rend());
    return angles;
}

// ---- the reference ----

using Mat3 = std::array<double, 9>;

Mat3 Qbar(double E2value, double theta)
{
    double nu21 = NU12 * E2value / E1, d = 1.0 - NU12 * nu21;
    double Q11 = E1 / d, Q12 = NU12 * E2value / d, Q22 = E2value / d, Q66 = G12;
    double c = std::cos(theta * PI / 180.0), s = std::sin(theta * PI / 180.0);
    double c2 = c * c, s2 = s * s;
    double q11 = Q11 * c2 * c2 + 2.0 * (Q12 + 2.0 * Q66) * s2 * c2 + Q22 * s2 * s2;
    double q12 = (Q11 + Q22 - 4.0 * Q66) * s2 * c2 + Q12 * (s2 * s2 + c2 * c2);
    double q22 = Q11 * s2 * s2 + 2.0 * (Q12 + 2.0 * Q66) * s2 * c2 + Q22 * c2 * c2;
    double q16 = (Q11 - Q12 - 2.0 * Q66) * s * c2 * c + (Q12 - Q22 + 2.0 * Q66) * s2 * s * c;
    double q26 = (Q11 - Q12 - 2.0 * Q66) * s2 * s * c + (Q12 - Q22 + 2.0 * Q66) * s * c2 * c;
    double q66 = (Q11 + Q22 - 2.0 * Q12 - 2.0 * Q66) * s2 * c2 + Q66 * (s2 * s2 + c2 * c2);
    return {q11, q12, q16, q12, q22, q26, q16, q26, q66};
}

struct Reference {
    explicit Reference(std::vector<double> layerAngles) : angles(std::move(layerAngles)) {}

    std::vector<double> angles;
    std::vector<Mat3> Q;
    std::array<double, 36> ABD{};

    void Stiffness(double E2value)
    {
        int n = static_cast<int>(angles.size());
        Q.resize(n);
        ABD.fill(0.0);
        for (int k = 0; k < n; ++k) {
            Q[k] = Qbar(E2value, angles[k]);
            double zt = -n * T / 2.0 + k * T, zb = zt + T;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    double q = Q[k][i * 3 + j];
                    ABD[i * 6 + j] += q * T;
                    ABD[i * 6 + j + 3] += q * (zb * zb - zt * zt) / 2.0;
                    ABD[(i + 3) * 6 + j + 3] += q * (zb * zb * zb - zt * zt * zt) / 3.0;
                }
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                ABD[(i + 3) * 6 + j] = ABD[i * 6 + j + 3];
    }

    // (eps0, kappa) under the resultants by Gaussian elimination.
    std::array<double, 6> Deformation(std::array<double, 6> x) const
    {
        std::array<double, 36> a = ABD;
        for (int col = 0; col < 6; ++col)
            for (int r = col + 1; r < 6; ++r) {
                double f = a[r * 6 + col] / a[col * 6 + col];
                for (int j = col; j < 6; ++j)
                    a[r * 6 + j] -= f * a[col * 6 + j];
                x[r] -= f * x[col];
            }
        for (int r = 5; r >= 0; --r) {
            for (int j = r + 1; j < 6; ++j)
                x[r] -= a[r * 6 + j] * x[j];
            x[r] /= a[r * 6 + r];
        }
        return x;
    }

    // The least reserve factor over the top and bottom of every layer.
    double FirstPlyFailure(const std::array<double, 6>& loads, bool tsaiWu) const
    {
        std::array<double, 6> e = Deformation(loads);
        int n = static_cast<int>(angles.size());
        double least = DBL_MAX;
        for (int k = 0; k < n; ++k)
            for (double z : {-n * T / 2.0 + k * T, -n * T / 2.0 + (k + 1) * T}) {
                double ex = e[0] + z * e[3], ey = e[1] + z * e[4], es = e[2] + z * e[5];
                const Mat3& q = Q[k];
                double sx = q[0] * ex + q[1] * ey + q[2] * es;
                double sy = q[3] * ex + q[4] * ey + q[5] * es;
                double ss = q[6] * ex + q[7] * ey + q[8] * es;
                double c = std::cos(angles[k] * PI / 180.0), s = std::sin(angles[k] * PI / 180.0);
                double s1 = c * c * sx + s * s * sy + 2.0 * c * s * ss;
                double s2 = s * s * sx + c * c * sy - 2.0 * c * s * ss;
                double s6 = -c * s * sx + c * s * sy + (c * c - s * s) * ss;
                double rf;
                if (tsaiWu) {
                    double F1 = 1 / Xt - 1 / Xc, F2 = 1 / Yt - 1 / Yc, F11 = 1 / (Xt * Xc), F22 = 1 / (Yt * Yc);
                    double F66 = 1 / (S * S), F12 = F12STAR * std::sqrt(F11 * F22);
                    double a = F11 * s1 * s1 + F22 * s2 * s2 + F66 * s6 * s6 + 2 * F12 * s1 * s2;
                    double b = F1 * s1 + F2 * s2;
                    rf = (-b + std::sqrt(b * b + 4 * a)) / (2 * a);
                } else {
                    rf = std::fmin(std::fmin(s1 > 0 ? Xt / s1 : -Xc / s1, s2 > 0 ? Yt / s2 : -Yc / s2),
                                   S / std::fabs(s6));
                }
                least = std::fmin(least, rf);
            }
        return least;
    }
};

// ---- the program's path ----

struct ProgramLaminate {
    Handle ply, laminate, loading, variablePart;

    explicit ProgramLaminate(int layers)
    {
        InitStore();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        const std::pair<int, double> constants[] = {
            {VRP_E_1, E1}, {VRP_E_2, E2}, {VRP_G_12, G12}, {VRP_nu_12, NU12}, {VRP_t, T}, {VRP_G_31, G12},
            {VRP_G_23, 3.5e9}, {VRP_alpha_1, 0.0}, {VRP_alpha_2, 0.0}, {VRP_beta_1, 0.0}, {VRP_beta_2, 0.0}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        SetItemIntVar(VRP_Physical, 4, ply);
        SetItemIntVar(VRP_Mechanical, 4, ply);
        SetItemIntVar(VRP_Reinforcement, 1, ply);
        for (int type : {1, 0}) {
            Handle strength = AllocItem(IT_STRESS);
            AppendChildItem(ply, strength);
            SetItemIntVar(VRS_Type, type, strength);
            const std::pair<int, double> strengths[] = {{VRS_s1t, Xt}, {VRS_s1c, Xc}, {VRS_s2t, Yt}, {VRS_s2c, Yc},
                                                        {VRS_s6, S},   {VRS_s5, S},   {VRS_s4, S}};
            for (const auto& [var, value] : strengths)
                SetItemDoubleVar(value, var, strength);
        }
        laminate = CreateStoreItem(IT_LAMINATE);
        for (double angle : Angles(layers))
            NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(20.0, VRL_Tr, laminate);
        SetItemDoubleVar(0.0, VRL_mr, laminate);
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        variablePart = MakeUniformLoadPart(LOAD_PART_VARIABLE, 20.0, 0.0);
        MakeUniformLoadPart(LOAD_PART_CONSTANT, 20.0, 0.0);
        Handle options = GetCurrentItem(IT_GENERAL);
        const std::pair<int, int> settings[] = {{VRG_MultipleCrit, 0}, {VRG_Wrinkling, 0}, {VRG_DLF, 0},
                                                {VRG_DDF, 0}, {VRG_StressPlaneM, 0}, {VRG_ResType, FR_FPF}};
        for (const auto& [var, value] : settings)
            SetItemIntVar(var, value, options);
        SetItemDoubleVar(1.0, VRG_FoSv, options);
        SetItemDoubleVar(1.0, VRG_FoSc, options);
        SetItemDoubleVar(F12STAR, VRG_Tsai_Wu_F_12, options);
    }
    ~ProgramLaminate()
    {
        FreeFailureCriteria();
        FreeStore();
        FreeTextTable();
    }

    void SetPlyE2(double value)
    {
        SetItemDoubleVar(value, VRP_E_2, ply);
        SetCurrentItem(ply);
        MarkItemChanged(IT_PLY);
    }

    void SetLoad(const std::array<double, 6>& loads)
    {
        const int vars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
        for (int i = 0; i < 6; ++i)
            SetItemDoubleVar(loads[i], vars[i], variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
    }

    void UseCriterion(int criterion) const { SetItemIntVar(VRG_FFuncNUD, criterion, GetCurrentItem(IT_GENERAL)); }
};

// Two values that an edit alternates between, so that every run recomputes.
double Alternate(int64_t k, double a, double b)
{
    return k % 2 == 0 ? a : b;
}

void BM_ProgramStiffnessAfterEdit(benchmark::State& state)
{
    ProgramLaminate program(static_cast<int>(state.range(0)));
    int64_t k = 0;
    for (auto _ : state) {
        program.SetPlyE2(Alternate(k++, E2, 1.01 * E2));
        SetCurrentItem(program.laminate);
        benchmark::DoNotOptimize(LamCalc2DStiff(0.0));
    }
}

void BM_ReferenceStiffnessAfterEdit(benchmark::State& state)
{
    Reference reference{Angles(static_cast<int>(state.range(0)))};
    int64_t k = 0;
    for (auto _ : state) {
        reference.Stiffness(Alternate(k++, E2, 1.01 * E2));
        benchmark::DoNotOptimize(reference.ABD);
    }
}

template <bool TsaiWu>
void BM_ProgramFailureAfterLoadEdit(benchmark::State& state)
{
    ProgramLaminate program(static_cast<int>(state.range(0)));
    program.UseCriterion(TsaiWu ? CRIT_TSAI_WU : CRIT_MAX_STRESS);
    int64_t k = 0;
    for (auto _ : state) {
        program.SetLoad({Alternate(k++, 2.0e5, 2.1e5), -0.5e5, 0.3e5, 20.0, 0.0, 0.0});
        benchmark::DoNotOptimize(LamCalcFPF(0.0));
    }
}

template <bool TsaiWu>
void BM_ReferenceFailureAfterLoadEdit(benchmark::State& state)
{
    Reference reference{Angles(static_cast<int>(state.range(0)))};
    reference.Stiffness(E2);
    int64_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            reference.FirstPlyFailure({Alternate(k++, 2.0e5, 2.1e5), -0.5e5, 0.3e5, 20.0, 0.0, 0.0}, TsaiWu));
}

// The study path of design tools, sweeps and scripts: an edit of the
// loading's values (the loading marked changed, as its dialog's OK or a
// script's write marks it), the first-ply failure (Tsai-Wu) through
// ApplyFailureSettings and a read of the laminate's reserve factor of the
// current laminate failure result. Its reference is the Tsai-Wu first-ply
// failure of the plain reference after the same load edit.
void BM_ProgramStudyAfterLoadingEdit(benchmark::State& state)
{
    ProgramLaminate program(static_cast<int>(state.range(0)));
    program.UseCriterion(CRIT_TSAI_WU);
    const int vars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
    int64_t k = 0;
    double rf = 0.0;
    for (auto _ : state) {
        const std::array<double, 6> loads = {Alternate(k++, 2.0e5, 2.1e5), -0.5e5, 0.3e5, 20.0, 0.0, 0.0};
        for (int i = 0; i < 6; ++i)
            SetItemDoubleVar(loads[i], vars[i], program.variablePart);
        SetCurrentItem(program.loading);
        MarkItemChanged(IT_LOADING);
        SetCurrentItem(program.laminate);
        ApplyFailureSettings();
        Handle result = GetCurrentItem(IT_LAMRESRF);
        rf = result != nullptr ? GetItemDoubleVar(VRL_RF, result) : DBL_MAX;
        benchmark::DoNotOptimize(rf);
    }
    if (!(rf > 0.0 && rf < 1e30))
        state.SkipWithError("the study path gave no reserve factor");
}

constexpr int PROB_SAMPLES = 1000;
constexpr double SAMPLE_COV = 0.05; // coefficient of variation of E2 and of the load

// The 8-layer program laminate with a probabilistic analysis of its load
// response: E2 of the ply and the variable load part normal.
struct ProbabilisticLaminate : ProgramLaminate {
    Handle analysis;

    ProbabilisticLaminate() : ProgramLaminate(8)
    {
        UseCriterion(CRIT_TSAI_WU);
        SetLoad({2.0e5, -0.5e5, 0.3e5, 20.0, 0.0, 0.0});
        SetItemStringVar(VRL_Name, laminate, "L");
        SetItemStringVar(VRD_Name, loading, "Load 1");
        SetItemStrTblVar(VRP_StatVarName, ply, 0, "VRP_E_2");
        SetItemIntTblVar(VRP_Distribution, 0, ply, PD_NORMAL);
        SetItemDoubleTblVar(0, SAMPLE_COV * E2, VRP_StdDev, ply);
        SetItemIntVar(VRD_Distribution, PD_NORMAL, variablePart);
        SetItemDoubleVar(SAMPLE_COV, VRD_CoeffOfVar, variablePart);
        SetCurrentItem(laminate);
        LamRebuildPlyRefs();
        analysis = CreateStoreItem(IT_PROPABSA);
        SetItemDoubleVar(50.0, VRPB_Confidence, analysis);
        SetItemDoubleVar(5.0, VRPB_ErrorProc, analysis);
        SetItemIntVar(VRPB_Analysis, 1, analysis);
        SetItemIntVar(VRPB_VarFilter, PF_ELASTIC | PF_LOADS, analysis);
        SetItemStringVar(VRPB_LaminateName, analysis, "L");
        ProbFixedSeed = 4711;
    }

    // One run of PROB_SAMPLES samples (the run frees its context); 1 when
    // it ran to the end.
    int Run()
    {
        SetAnalysisRunState(nullptr, 13, 0);
        SetCurrentItem(analysis);
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        ProbAnalysisContext* context = ProbCreateContext();
        int kind = -1;
        if (context == nullptr || ProbReadAnalysisItem(context, &kind) == nullptr) {
            ProbFreeContext(context);
            return 0;
        }
        context->settings[PS_SAMPLES] = PROB_SAMPLES;
        return ProbAnalysisRun(context, kind);
    }
};

void BM_ProgramProbabilisticRun(benchmark::State& state)
{
    ProbabilisticLaminate program;
    for (auto _ : state)
        if (program.Run() != 1)
            state.SkipWithError("the probabilistic run failed");
}

void BM_ReferenceProbabilisticRun(benchmark::State& state)
{
    Reference reference{Angles(8)};
    std::mt19937_64 random(4711);
    std::normal_distribution<double> normal(0.0, 1.0);
    const std::array<double, 6> nominal = {2.0e5, -0.5e5, 0.3e5, 20.0, 0.0, 0.0};
    for (auto _ : state)
        for (int i = 0; i < PROB_SAMPLES; ++i) {
            reference.Stiffness(E2 * (1.0 + SAMPLE_COV * normal(random)));
            std::array<double, 6> loads = nominal;
            double factor = 1.0 + SAMPLE_COV * normal(random);
            for (double& load : loads)
                load *= factor;
            benchmark::DoNotOptimize(reference.FirstPlyFailure(loads, true));
        }
}

BENCHMARK(BM_ProgramStiffnessAfterEdit)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceStiffnessAfterEdit)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ProgramFailureAfterLoadEdit, true)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ReferenceFailureAfterLoadEdit, true)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ProgramFailureAfterLoadEdit, false)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ReferenceFailureAfterLoadEdit, false)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgramStudyAfterLoadingEdit)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgramProbabilisticRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceProbabilisticRun)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* kind : {"StiffnessAfterEdit", "FailureAfterLoadEdit<true>", "FailureAfterLoadEdit<false>"})
        for (const char* layers : {"/8", "/64"})
            pairs.emplace_back(std::string("BM_Program") + kind + layers, std::string("BM_Reference") + kind + layers);
    for (const char* layers : {"/8", "/64"})
        pairs.emplace_back(std::string("BM_ProgramStudyAfterLoadingEdit") + layers,
                           std::string("BM_ReferenceFailureAfterLoadEdit<true>") + layers);
    pairs.emplace_back("BM_ProgramProbabilisticRun", "BM_ReferenceProbabilisticRun");
    return RunWithRatios(argc, argv, pairs);
}
