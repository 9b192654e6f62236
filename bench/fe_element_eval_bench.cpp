// The laminate evaluation of the element results of an Elmer run against the
// same number of plain first-ply-failure runs of the laminate under the same
// resultants, measured in the same run: the element loop may cost at most 1.5
// times the plain runs (KORVAN_ELEMENTS sets the element count, 40000 by
// default).
#include "elmer/elmer.h"
#include "failure/failure.h"
#include "fes/fes.h"
#include "laminate/laminate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int ElementCount()
{
    const char* count = std::getenv("KORVAN_ELEMENTS");
    return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 40000;
}

// A carbon/epoxy cross-ply with strengths, plain first-ply-failure options,
// and a work model of `count` shells of that laminate with resultants that
// differ from element to element.
struct ShellModel {
    Handle laminate = nullptr;
    FeWorkModel model;

    explicit ShellModel(int count)
    {
        InitStore();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        const Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        const std::pair<int, double> constants[] = {{VRP_E_1, 181e9},   {VRP_E_2, 10.3e9}, {VRP_G_12, 7.17e9},
                                                    {VRP_nu_12, 0.28},  {VRP_t, 0.125e-3}, {VRP_G_31, 7.17e9},
                                                    {VRP_G_23, 3.5e9}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        SetItemIntVar(VRP_Physical, 4, ply);
        SetItemIntVar(VRP_Reinforcement, 1, ply);
        SetItemIntVar(VRP_Mechanical, 4, ply);
        for (int type : {1, 0}) {
            Handle strength = AllocItem(IT_STRESS);
            AppendChildItem(ply, strength);
            SetItemIntVar(VRS_Type, type, strength);
            const std::pair<int, double> strengths[] = {{VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 40e6},
                                                        {VRS_s2c, 246e6},  {VRS_s6, 68e6},    {VRS_s5, 60e6},
                                                        {VRS_s4, 50e6}};
            for (const auto& [var, value] : strengths)
                SetItemDoubleVar(value, var, strength);
        }
        laminate = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, laminate, "Skin");
        NewItemWithValues(nullptr, MOD_BLOCK, 0, 0.0, 0.0);
        for (double angle : {0.0, 45.0, -45.0, 90.0})
            NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, angle);
        NewItemWithValues(nullptr, MOD_SYMM_EVEN, 0, 0.0, 0.0);
        RebuildLaminateLayers(1, 0);
        const Handle options = GetCurrentItem(IT_GENERAL);
        for (const auto& [var, value] : {std::pair{VRG_FFuncNUD, int(CRIT_MAX_STRESS)}, {VRG_MultipleCrit, 0},
                                         {VRG_Wrinkling, 0}, {VRG_DLF, 0}, {VRG_DDF, 0}, {VRG_StressPlaneM, 0},
                                         {VRG_ResType, int(FR_FPF)}})
            SetItemIntVar(var, value, options);
        SetItemDoubleVar(1.0, VRG_FoSv, options);
        SetItemDoubleVar(1.0, VRG_FoSc, options);

        model.analysisFlags = 0x101;
        model.laminates = CreateArray(1, SK_HND_TBL);
        SetHandleArrayElem(0, model.laminates, laminate);
        Array** forces[] = {&model.elemF1, &model.elemF2, &model.elemF3, &model.elemM1,
                            &model.elemM2, &model.elemM3, &model.elemQ1, &model.elemQ2};
        for (Array** table : forces)
            *table = CreateArray(count, SK_DBL_TBL);
        for (Array** table : {&model.elemType, &model.elemLaminate, &model.elemNodeCount, &model.elemN1,
                              &model.elemN2, &model.elemN3, &model.elemN4})
            *table = CreateArray(count, SK_INT_TBL);
        for (int i = 0; i < count; ++i) {
            SetIntArrayElem(i, model.elemType, 1);
            SetIntArrayElem(i, model.elemLaminate, 0);
            SetIntArrayElem(i, model.elemNodeCount, 4);
            const double s = 1.0 + 1e-3 * (i % 97);
            const double values[8] = {-1.0e5 * s, 2.0e4 * s, 5.0e3, 3.0 * s, 1.0, 0.5, 200.0, 100.0};
            for (int k = 0; k < 8; ++k)
                SetDoubleArrayElem(i, *forces[k], values[k]);
        }
        model.shellElementCount = count;
        CreateElmerPostImportItem(model);
    }
    ~ShellModel()
    {
        FreeFailureCriteria();
        FreeStore();
        FreeTextTable();
    }
};

void BM_ElementEvaluationVersusPlainFailureRuns(benchmark::State& state)
{
    const int count = ElementCount();
    ShellModel shells(count);
    double elements = 0.0, plain = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        EvaluateFeElementFailures(shells.model);
        elements += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            double resultants[8];
            const Array* forces[] = {shells.model.elemF1, shells.model.elemF2, shells.model.elemF3,
                                     shells.model.elemM1, shells.model.elemM2, shells.model.elemM3,
                                     shells.model.elemQ1, shells.model.elemQ2};
            for (int k = 0; k < 8; ++k)
                resultants[k] = GetDoubleArrayElem(forces[k], i);
            const Handle loading = CreateVirtualLoading(resultants);
            SetCurrentItem(shells.laminate);
            SetCurrentItem(loading);
            LamCalcFailureAtLoad(0.0);
            SetCurrentItem(shells.laminate);
            LamDeleteResults();
            DeleteStoreItem(loading);
        }
        plain += Seconds(start);
    }
    state.counters["elements"] = count;
    state.counters["ratioToPlainRuns"] = elements / plain;
    std::printf("element evaluation / plain failure runs over %d elements: %.3f (target at most 1.5)\n", count,
                elements / plain);
}

} // namespace

BENCHMARK(BM_ElementEvaluationVersusPlainFailureRuns)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
