// The cost of the variable accessors that analyses call in their inner loops:
// a double of the current item, a double of a given item and a table element.
#include "store/store.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the store once with a current laminate holding a table of 64 doubles.
struct StoreWithLaminate {
    Handle laminate;
    StoreWithLaminate()
    {
        InitStore();
        laminate = CreateStoreItem(IT_LAMINATE);
        SetDoubleVar(VRL_h, 1.0);
        for (int i = 0; i < 64; ++i)
            SetDoubleTblVar(VRL_DoubleTbl, i, i);
    }
    ~StoreWithLaminate() { FreeStore(); }
};

StoreWithLaminate& Store()
{
    static StoreWithLaminate store;
    return store;
}

void BM_GetDoubleVar(benchmark::State& state)
{
    Store();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetDoubleVar(VRL_h));
}
BENCHMARK(BM_GetDoubleVar);

void BM_GetItemDoubleVar(benchmark::State& state)
{
    Handle laminate = Store().laminate;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetItemDoubleVar(VRL_h, laminate));
}
BENCHMARK(BM_GetItemDoubleVar);

void BM_GetItemDoubleTblVar(benchmark::State& state)
{
    Handle laminate = Store().laminate;
    int position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetItemDoubleTblVar(VRL_DoubleTbl, laminate, position));
        position = (position + 1) & 63;
    }
}
BENCHMARK(BM_GetItemDoubleTblVar);

void BM_SetDoubleTblVar(benchmark::State& state)
{
    Store();
    int position = 0;
    for (auto _ : state) {
        SetDoubleTblVar(VRL_DoubleTbl, position, 0.5);
        position = (position + 1) & 63;
    }
}
BENCHMARK(BM_SetDoubleTblVar);

} // namespace

BENCHMARK_MAIN();
