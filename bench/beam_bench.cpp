// The cost of the cross-section and beam analyses, one run each, with the
// ratios printed:
// - the curved-wall shear correction factor of a round and an elliptic tube
//   with the inner shear-flow sum carried along the outer one, against the
//   nested form that restarts the inner sum at every outer step (the values
//   must agree);
// - the wall failure margins of a transversely loaded I-section beam (51
//   sample points times 9 recovery points), against the same number of plain
//   first-ply failure runs of its wall laminates under fixed strains.
#include "beam/beam.h"
#include "failure/failure.h"
#include "gui/gui.h"
#include "laminate/laminate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double OneDegree = 0.017453292519943295;

// A tube wall: outer widths a, b, inner c, d and its wall terms.
struct Tube {
    double a, b, c, d;
    double Ew, Bw, a66, GA, EI;
};

// Aluminium, 2 mm wall.
constexpr double E = 70e9, G = 26.9e9, t = 2e-3;
const Tube RoundTube{
    0.1, 0.1, 0.096, 0.096, E* t, 0.0, 1.0 / (G * t), G* t * 0.098 * Pi / 2.0, E* t* Pi * 0.098 * 0.098 * 0.098 / 8.0};
const Tube EllipticTube{0.12, 0.06, 0.116, 0.056, E* t, 0.0, 1.0 / (G * t), G* t * 0.04, E* t * 2e-4};

struct Nested {
    double A, B, Ew, Bw;
};

double InnerFlow(double phi, void* context)
{
    const auto* n = static_cast<const Nested*>(context);
    return CurvedWallShearFlow(phi, n->A, n->B, n->Ew, n->Bw);
}

double OuterIntegrand(double theta, void* context)
{
    const auto* n = static_cast<const Nested*>(context);
    double J = IntegrateTrapezoid({0.0, theta, OneDegree}, InnerFlow, context);
    double s = std::sin(theta), c = std::cos(theta);
    double q = n->B * n->B * c * c + n->A * n->A * s * s;
    return J * J * n->A * n->A * n->B * n->B * s * s / (2.0 * std::sqrt(q * q * q));
}

// The shear correction factor with the inner sum started anew at each outer
// point.
double NestedShearFactor(const Tube& w)
{
    Nested n{(w.a + w.c) / 2.0, (w.b + w.d) / 2.0, w.Ew, w.Bw};
    double integral = IntegrateTrapezoid({0.0, 2.0 * Pi, OneDegree}, OuterIntegrand, &n);
    return (1.0 / w.a66) * w.EI * w.EI / (w.GA * integral);
}

double RunningShearFactor(const Tube& w)
{
    return CurvedWallShearFactor(w.a, w.b, w.c, w.d, w.GA, w.EI, w.Ew, w.Bw, w.a66);
}

template <typename F> double SecondsOf(int repeats, F f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CompareShearFactors()
{
    for (const auto& [name, tube] : {std::pair{"round", RoundTube}, std::pair{"elliptic", EllipticTube}}) {
        double nested = 0.0, running = 0.0;
        double nestedTime = SecondsOf(3, [&] { nested = NestedShearFactor(tube); });
        double runningTime = SecondsOf(3, [&] { running = RunningShearFactor(tube); });
        std::printf("%s tube shear factor: nested %.15g, running %.15g, relative "
                    "difference %.2g, "
                    "nested/running time %.1f (at least 10)\n",
                    name, nested, running, std::fabs(nested - running) / std::fabs(nested), nestedTime / runningTime);
    }
}

// A store with an aluminium ply judged by maximum stress, a 2 mm flange and a
// 3 mm web laminate, an I section of them and a simply supported 1 m beam
// under a central point load.
struct IBeam {
    Handle section = nullptr, beam = nullptr, flange = nullptr, web = nullptr;

    IBeam()
    {
        InitStore();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        ResetAnalysisOptions();
        Handle options = GetCurrentItem(IT_GENERAL);
        SetItemIntVar(VRG_FFuncNUD, CRIT_MAX_STRESS, options);
        for (int var : {VRG_MultipleCrit, VRG_Wrinkling, VRG_DLF, VRG_DDF, VRG_StressPlaneM, VRG_beam_shear})
            SetItemIntVar(var, 0, options);
        SetItemIntVar(VRG_ResType, FR_FPF, options);
        for (int var : {VRG_FoSv, VRG_FoSc, VRG_SF_g})
            SetItemDoubleVar(1.0, var, options);
        SetItemDoubleVar(0.0, VRG_LamAngle, options);

        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "alu");
        const std::pair<int, double> constants[] = {{VRP_E_1, E},   {VRP_E_2, E},  {VRP_G_12, G}, {VRP_nu_12, 0.3},
                                                    {VRP_t, 25e-5}, {VRP_G_23, G}, {VRP_G_31, G}, {VRP_rho, 2700.0}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        SetItemIntVar(VRP_Physical, 4, ply);
        SetItemIntVar(VRP_Reinforcement, 1, ply);
        SetItemIntVar(VRP_Mechanical, 4, ply);
        for (int type : {1, 0}) {
            Handle strength = AllocItem(IT_STRESS);
            AppendChildItem(ply, strength);
            SetItemIntVar(VRS_Type, type, strength);
            for (int var : {VRS_s1t, VRS_s1c, VRS_s2t, VRS_s2c, VRS_s6})
                SetItemDoubleVar(300e6, var, strength);
        }
        flange = Laminate("F", 8);
        web = Laminate("W", 12);
        section = CreateStoreItem(IT_CROSSEC);
        SetItemStringVar(VRCS_Name, section, "I");
        SetItemIntVar(VRCS_Type, CS_ISECTION, section);
        SetItemStringVar(VRCS_lm1, section, "F");
        SetItemStringVar(VRCS_lm2, section, "W");
        const std::pair<int, double> dims[] = {{VRCS_ao, 0.05}, {VRCS_bo, 0.1}, {VRCS_bi, 0.096}};
        for (const auto& [var, value] : dims)
            SetItemDoubleVar(value, var, section);
    }
    ~IBeam()
    {
        FreeFailureCriteria();
        FreeStore();
        FreeTextTable();
    }

    static Handle Laminate(const char* name, int layers)
    {
        Handle laminate = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, laminate, name);
        for (int i = 0; i < layers; ++i)
            NewItemWithValues("alu", MOD_REAL_LAYER, 0, 0.0, 0.0);
        NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);
        RebuildLaminateLayers(1, 0);
        return laminate;
    }

    // A fresh beam (no results) under a central point load.
    void NewBeam()
    {
        if (beam != nullptr)
            DeleteStoreItem(beam);
        SetCurrentItem(GetCurrentItem(IT_CASE));
        beam = CreateStoreItem(IT_BEAM);
        SetItemDoubleVar(1.0, VRB_Length, beam);
        SetItemIntVar(VRB_BCond, 1, beam);
        Handle part = CreateStoreItem(IT_BEAMLOAD);
        SetItemIntVar(VRB_LdType, 15, part);
        SetItemDoubleTblVar(0, 2000.0, VRB_aP, part);
        SetItemDoubleTblVar(0, 0.4, VRB_aa, part);
        SetCurrentItem(section);
        SetCurrentItem(beam);
        BeamSamplePoints.clear();
    }
};

void CompareBeamFailure()
{
    IBeam store;
    store.NewBeam();
    int points = 0;
    double beamTime = SecondsOf(1, [&] {
        EvaluateVar(VRB_g_RF);
        Handle result = GetCurrentItem(IT_BEAMRES);
        for (Handle row = FirstChild(result); row != nullptr; row = row->next)
            if (row->type == IT_BEAMRESX)
                points += CountChildItemsOfType(row, IT_BEAMFPF) - 1;
    });
    // The same number of plain runs: a strain loading, each wall in turn.
    Handle loading = CreateStoreItem(IT_LOADING);
    SetItemIntVar(VRD_Type, 4, loading);
    Handle part = CreateStoreItem(IT_LOADPART);
    SetItemIntVar(VRD_Part, 0, part);
    double plainTime = SecondsOf(points, [&, n = 0]() mutable {
        SetItemDoubleVar(1e-4 * (1 + n % 7), VRD_f1, part);
        SetItemDoubleVar(-3e-5, VRD_f2, part);
        SetItemDoubleVar(2e-5, VRD_f3, part);
        SetCurrentItem(loading);
        SetCurrentItem(n++ % 3 == 2 ? store.web : store.flange);
        ApplyFailureSettings();
        LamDeleteResults();
    });
    std::printf("I-section beam failure: %d location evaluations in %.3f s, "
                "plain first-ply runs %.3f s, "
                "ratio %.2f (at most 1.5)\n",
                points, beamTime, plainTime, beamTime / plainTime);
}

void BM_RoundTubeShearFactor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RunningShearFactor(RoundTube));
}
BENCHMARK(BM_RoundTubeShearFactor);

void BM_EllipticTubeShearFactor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RunningShearFactor(EllipticTube));
}
BENCHMARK(BM_EllipticTubeShearFactor);

} // namespace

int main(int argc, char** argv)
{
    CompareShearFactors();
    CompareBeamFailure();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
