// The cost of the laminate load response: a 64-layer quasi-isotropic laminate
// [0/45/-45/90]8s under 1,000 loadings (forces and moments in the variable
// part, a temperature and moisture change in the constant part). Each full
// response creates 15 laminate items and 36 items in each of the 64 layers,
// so the responses are dropped again after each loading (LamDeleteResults,
// inside the timing) instead of keeping some two million items; a second
// benchmark times the reuse of a stored response.
#include "failure/failure.h"
#include "laminate/laminate.h"

#include "loadpart_support.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int LOADINGS = 1000;

// Builds the store once with one carbon/epoxy ply, the laminate and the
// loadings.
struct StoreWithLoadings {
    Handle laminate;
    std::vector<Handle> loadings;

    StoreWithLoadings()
    {
        InitStore();
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        const std::pair<int, double> constants[] = {
            {VRP_E_1, 181e9},     {VRP_E_2, 10.3e9},    {VRP_G_12, 7.17e9}, {VRP_nu_12, 0.28},
            {VRP_t, 0.125e-3},    {VRP_alpha_1, 0.02e-6}, {VRP_alpha_2, 22.5e-6}, {VRP_beta_1, 0.0},
            {VRP_beta_2, 0.6},
        };
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, ply);
        laminate = CreateStoreItem(IT_LAMINATE);
        NewItemWithValues(nullptr, MOD_BLOCK, 0, 0.0, 0.0);
        for (int repeat = 0; repeat < 8; ++repeat)
            for (double angle : {0.0, 45.0, -45.0, 90.0})
                NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, angle);
        NewItemWithValues(nullptr, MOD_SYMM_EVEN, 0, 0.0, 0.0);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(20.0, VRL_Tr, laminate);
        SetItemDoubleVar(0.0, VRL_mr, laminate);

        for (int k = 0; k < LOADINGS; ++k) {
            Handle loading = CreateStoreItem(IT_LOADING);
            SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
            Handle variable = MakeUniformLoadPart(LOAD_PART_VARIABLE, 20.0, 0.0);
            SetItemDoubleVar(1000.0 + k, VRD_f1, variable);
            SetItemDoubleVar(-300.0, VRD_f2, variable);
            SetItemDoubleVar(0.01 * k, VRD_m1, variable);
            MakeUniformLoadPart(LOAD_PART_CONSTANT, -80.0 + 0.01 * k, 0.2);
            loadings.push_back(loading);
        }
    }
    ~StoreWithLoadings() { FreeStore(); }

    // Makes the loading and the laminate current.
    void Select(Handle loading) const
    {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
    }
};

StoreWithLoadings& Store()
{
    static StoreWithLoadings store;
    return store;
}

void BM_LoadResponse64LayersUnder1000Loadings(benchmark::State& state)
{
    StoreWithLoadings& store = Store();
    for (auto _ : state)
        for (Handle loading : store.loadings) {
            store.Select(loading);
            benchmark::DoNotOptimize(LamLoadCalc(0.0));
            LamDeleteResults();
        }
    state.SetItemsProcessed(state.iterations() * LOADINGS);
}
BENCHMARK(BM_LoadResponse64LayersUnder1000Loadings)->Unit(benchmark::kMillisecond);

void BM_LoadResponse64LayersReused1000Times(benchmark::State& state)
{
    StoreWithLoadings& store = Store();
    store.Select(store.loadings[0]);
    LamLoadCalc(0.0);
    for (auto _ : state)
        for (int k = 0; k < LOADINGS; ++k)
            benchmark::DoNotOptimize(LamLoadCalc(0.0));
    LamDeleteResults();
    state.SetItemsProcessed(state.iterations() * LOADINGS);
}
BENCHMARK(BM_LoadResponse64LayersReused1000Times)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
