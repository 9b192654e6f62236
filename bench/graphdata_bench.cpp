// Loading a surface graph's table from FE result points: a 100 by 100 grid of
// plate points stored in shuffled order, read into a table over the two
// coordinate lists, against one walk over the same points reading their
// coordinates and value. The load should cost at most 3 times the walk; the
// ratio is printed after the table.
#include "macro/macro.h"
#include "macro/words_internal.h"
#include "results/results.h"
#include "store/store.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kGrid = 100;

// The case's plate results with kGrid x kGrid points in shuffled order and
// the coordinate lists over them.
Handle MakeShuffledGrid()
{
    Handle caseItem = AllocItem(IT_CASE);
    SetCurrentItem(caseItem);
    Handle results = CreateStoreItem(IT_PFEARES);
    std::vector<int> order(kGrid * kGrid);
    for (int n = 0; n < kGrid * kGrid; ++n)
        order[static_cast<size_t>(n)] = n;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    for (int n : order) {
        SetCurrentItem(results);
        Handle point = CreateStoreItem(IT_PFEARESXY);
        SetItemDoubleVar(0.01 * (n / kGrid), VRT_x, point);
        SetItemDoubleVar(0.02 * (n % kGrid), VRT_y, point);
        SetItemDoubleVar(1.0 * n, VRT_w, point);
    }
    SetCurrentItem(results);
    for (int list = 0; list < 2; ++list) {
        DeleteArray(&MacroCoordinateLists[list]);
        MacroCoordinateLists[list] = CreateArray(kGrid, SK_DBL_TBL);
        for (int i = 0; i < kGrid; ++i)
            SetDoubleArrayElem(i, MacroCoordinateLists[list], (list == 0 ? 0.01 : 0.02) * i);
    }
    return caseItem;
}

void BM_LoadFePointTable(benchmark::State& state)
{
    InitStore();
    Handle caseItem = MakeShuffledGrid();
    for (auto _ : state) {
        ResultPage* page = CreateResultPage();
        LoadFePointSeries(page, "surface", VRT_w, IT_PFEARESXY);
        benchmark::DoNotOptimize(FindGraphSeries(page, "surface"));
        FreeResultPage(page);
    }
    DeleteStoreItem(caseItem);
    FreeStore();
}

void BM_WalkFePoints(benchmark::State& state)
{
    InitStore();
    Handle caseItem = MakeShuffledGrid();
    Handle results = GetCurrentItem(IT_PFEARES);
    for (auto _ : state) {
        double sum = 0.0;
        for (Handle point = FirstChild(results); point != nullptr; point = point->next)
            sum += GetItemDoubleVarDirect(VRT_x, point) + GetItemDoubleVarDirect(VRT_y, point) +
                   GetItemDoubleVarDirect(VRT_w, point);
        benchmark::DoNotOptimize(sum);
    }
    DeleteStoreItem(caseItem);
    FreeStore();
}

} // namespace

BENCHMARK(BM_LoadFePointTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkFePoints)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_LoadFePointTable", "BM_WalkFePoints"}});
}
