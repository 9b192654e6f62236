// The cost of the laminate stiffness: a 64-layer quasi-isotropic laminate
// [0/45/-45/90]8s at 1,000 laminate angles, computed from nothing (ply and
// laminate results dropped first) and read again from the result cache.
#include "laminate/laminate.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ANGLES = 1000;

// Builds the store once with one carbon/epoxy ply and the current laminate.
struct StoreWithLaminate {
    Handle ply;
    Handle laminate;
    StoreWithLaminate()
    {
        InitStore();
        ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        SetItemDoubleVar(181e9, VRP_E_1, ply);
        SetItemDoubleVar(10.3e9, VRP_E_2, ply);
        SetItemDoubleVar(7.17e9, VRP_G_12, ply);
        SetItemDoubleVar(0.28, VRP_nu_12, ply);
        SetItemDoubleVar(0.125e-3, VRP_t, ply);
        laminate = CreateStoreItem(IT_LAMINATE);
        NewItemWithValues(nullptr, MOD_BLOCK, 0, 0.0, 0.0);
        for (int repeat = 0; repeat < 8; ++repeat)
            for (double angle : {0.0, 45.0, -45.0, 90.0})
                NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, angle);
        NewItemWithValues(nullptr, MOD_SYMM_EVEN, 0, 0.0, 0.0);
        RebuildLaminateLayers(1, 0);
    }
    ~StoreWithLaminate() { FreeStore(); }

    // Drops every angle result of the laminate and the ply.
    void DropResults() const
    {
        DeleteChildItems(laminate, IT_LAMRES);
        DeleteChildItems(ply, IT_PLYRES);
        SetCurrentItem(laminate);
    }
};

StoreWithLaminate& Store()
{
    static StoreWithLaminate store;
    return store;
}

double Angle(int k)
{
    return -180.0 + 360.0 * k / ANGLES;
}

void BM_Stiffness64LayersAt1000Angles(benchmark::State& state)
{
    StoreWithLaminate& store = Store();
    for (auto _ : state) {
        state.PauseTiming();
        store.DropResults();
        state.ResumeTiming();
        for (int k = 0; k < ANGLES; ++k)
            benchmark::DoNotOptimize(LamCalc2DStiff(Angle(k)));
    }
    state.SetItemsProcessed(state.iterations() * ANGLES);
}
BENCHMARK(BM_Stiffness64LayersAt1000Angles)->Unit(benchmark::kMillisecond);

void BM_Stiffness64LayersAt1000AnglesCached(benchmark::State& state)
{
    StoreWithLaminate& store = Store();
    store.DropResults();
    for (int k = 0; k < ANGLES; ++k)
        LamCalc2DStiff(Angle(k));
    for (auto _ : state)
        for (int k = 0; k < ANGLES; ++k)
            benchmark::DoNotOptimize(LamCalc2DStiff(Angle(k)));
    state.SetItemsProcessed(state.iterations() * ANGLES);
}
BENCHMARK(BM_Stiffness64LayersAt1000AnglesCached)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
