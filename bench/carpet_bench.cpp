// The cost of a strength carpet plot at the finest steps of its dialog
// (curves every 10 % of 0-degree and of 90-degree plies, points every 2.5 %
// of +-45 plies): the whole plot against as many first-ply-failure runs of a
// fixed 1 mm [0/45/-45/90] laminate of the same ply under the same unit load
// as the plot has grid points, each run starting from a laminate without
// results as every grid laminate does. Each grid point builds its laminate
// anew; the plot should take at most 1.5 times the failure runs alone.
#include "analysis/analysis.h"
#include "failure/failure.h"
#include "laminate/laminate.h"
#include "macro/macro.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

constexpr double Step0 = 10.0, Step90 = 10.0, StepTheta = 2.5;

// The grid points of the curves: per family the curves c = 0, step, ...
// below 100, each with the points x = 0, x step, ... up to 100 - c.
int GridPoints()
{
    int points = 0;
    for (double step : {Step0, Step90})
        for (double c = 0.0; c < 100.01 - step; c += step)
            for (double x = 0.0; x < 100.01 - c; x += StepTheta)
                ++points;
    return points;
}

struct CarpetCase {
    Handle options = nullptr;
    Handle laminate = nullptr;
    Handle loading = nullptr;

    CarpetCase()
    {
        InitStore();
        options = GetCurrentItem(IT_GENERAL);
        const std::pair<int, int> settings[] = {{VRG_FFuncNUD, CRIT_TSAI_WU}, {VRG_MultipleCrit, 0},
                                                {VRG_Wrinkling, 0},          {VRG_DLF, 0},
                                                {VRG_DDF, 0},                {VRG_StressPlaneM, 0},
                                                {VRG_ResType, 0},            {VRG_crp_resitem, VRG_crp_sigxt}};
        for (const auto& [var, value] : settings)
            SetItemIntVar(var, value, options);
        for (int var : {VRG_FoSv, VRG_FoSc})
            SetItemDoubleVar(1.0, var, options);
        SetItemDoubleVar(-0.5, VRG_Tsai_Wu_F_12, options);
        SetItemStringVar(VRG_crp_PlyName, options, "CE");
        SetItemDoubleVar(Step0, VRG_crp_delta0, options);
        SetItemDoubleVar(Step90, VRG_crp_delta90, options);
        SetItemDoubleVar(StepTheta, VRG_crp_deltath, options);
        ResetSpecValueList(45.0);

        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        SetItemIntVar(VRP_Physical, 4, ply);
        SetItemIntVar(VRP_Reinforcement, 1, ply);
        SetItemIntVar(VRP_Mechanical, 4, ply);
        const std::pair<int, double> constants[] = {{VRP_E_1, 181e9},   {VRP_E_2, 10.3e9},  {VRP_G_12, 7.17e9},
                                                    {VRP_nu_12, 0.28},  {VRP_t, 0.125e-3},  {VRP_alpha_1, 0.0},
                                                    {VRP_alpha_2, 0.0}, {VRP_beta_1, 0.0},  {VRP_beta_2, 0.0}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        Handle strength = CreateStoreItem(IT_STRESS);
        SetItemIntVar(VRS_Type, 1, strength);
        const std::pair<int, double> strengths[] = {
            {VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 40e6}, {VRS_s2c, 246e6}, {VRS_s6, 68e6}};
        for (const auto& [var, value] : strengths)
            SetItemDoubleVar(value, var, strength);

        // The reference: the fixed 1 mm laminate under the unit N_x of the
        // plot's virtual loading.
        laminate = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, laminate, "fixed");
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.25e-3, angle);
        NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);
        RebuildLaminateLayers(1, 0);
        LamAssignFailureFuncs();
        loading = CreateStoreItem(IT_LOADING);
        SetItemIntVar(VRD_Type, 1, loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, 0, part);
        SetItemDoubleVar(1.0, VRD_f1, part);
    }
    ~CarpetCase()
    {
        DeleteArray(&AnalysisSelection.values);
        FreeDoubleStore();
        MacroSelectionList().clear();
        FreeFailureCriteria();
        FreeStore();
    }
};

CarpetCase* TheCase = nullptr;

CarpetCase& Case()
{
    if (TheCase == nullptr)
        TheCase = new CarpetCase;
    return *TheCase;
}

void BM_StrengthCarpetPlot(benchmark::State& state)
{
    CarpetCase& carpet = Case();
    for (auto _ : state) {
        FreeDoubleStore();
        CarpetPlotCalcResult();
        benchmark::DoNotOptimize(MacroRecallDouble(1, 1));
    }
    state.counters["grid points"] = GridPoints();
    (void)carpet;
}
BENCHMARK(BM_StrengthCarpetPlot)->Unit(benchmark::kMillisecond);

// One first-ply failure run per grid point. Each grid laminate of the plot
// starts without results, so the reference runs do too: the laminate's
// results, its stiffness at every angle included, go before each run. A
// second reference keeps the stiffness and drops only the load results.
void FailureRuns(benchmark::State& state, bool keepStiffness)
{
    CarpetCase& carpet = Case();
    const int points = GridPoints();
    for (auto _ : state) {
        for (int n = 0; n < points; ++n) {
            SetCurrentItem(carpet.laminate);
            SetCurrentItem(carpet.loading);
            SetItemDoubleVar(0.0, VRG_LamAngle, carpet.options);
            LamDeleteResults();
            if (!keepStiffness)
                LamDeleteAllAngleResults();
            SetCurrentItem(carpet.laminate);
            ApplyFailureSettings();
            benchmark::DoNotOptimize(GetItemDoubleVar(VRL_RF, GetCurrentItem(IT_LAMRESRF)));
        }
    }
}
void BM_FixedLaminateFailureRuns(benchmark::State& state)
{
    FailureRuns(state, false);
}
BENCHMARK(BM_FixedLaminateFailureRuns)->Unit(benchmark::kMillisecond);

void BM_FixedLaminateFailureRunsStiffnessKept(benchmark::State& state)
{
    FailureRuns(state, true);
}
BENCHMARK(BM_FixedLaminateFailureRunsStiffnessKept)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunWithRatios(argc, argv, {{"BM_StrengthCarpetPlot", "BM_FixedLaminateFailureRuns"},
                                                   {"BM_StrengthCarpetPlot", "BM_FixedLaminateFailureRunsStiffnessKept"}});
    delete TheCase;
    return result;
}
