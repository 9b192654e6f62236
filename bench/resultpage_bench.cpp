// Result page drawing: the full layout of a page of 100,000 table rows against
// the repaint of the visible region after a scroll, with the recording painter.
// The repaint should take at most 1/100 of the layout; the "ratio" counter of
// the repaint benchmark holds repaint time / layout time of the same run.
#include "results/results.h"
#include "results/results_internal.h"

#include "gui/app.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kRows = 100000;

ResultPage* TablePage()
{
    ResultPage* page = CreateResultPage();
    for (int row = 1; row <= kRows; ++row) {
        const std::string number = std::to_string(row);
        AppendReportText(page, 3, row, 0, 0, TEXT_TABLE_CELL, 0, number.c_str());
        AppendReportText(page, 3, row, 1, 0, TEXT_TABLE_CELL | TEXT_RIGHT, 0, "123.456");
        AppendReportText(page, 3, row, 2, 0, TEXT_TABLE_CELL | TEXT_RIGHT, 0, "-7.5e-3");
    }
    return page;
}

double LayoutSeconds = 0.0;

void BM_LayoutFullPage(benchmark::State& state)
{
    ResultPage* page = TablePage();
    AppRecordingPainter painter;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        LayoutResultPage(&painter, page, 1);
        LayoutSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(page->contentHeight);
    }
    FreeResultPage(page);
}

void BM_RepaintAfterScroll(benchmark::State& state)
{
    ResultPage* page = TablePage();
    AppRecordingPainter painter;
    LayoutResultPage(&painter, page, 1);
    page->visibleWidth = 800;
    page->visibleHeight = 600;
    int origin = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        origin = (origin + 7919 * page->lh) % (page->contentHeight - page->visibleHeight);
        page->originY = origin;
        painter.operations.clear();
        const auto start = std::chrono::steady_clock::now();
        PaintResultPage(page, &painter, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(painter.operations.size());
    }
    if (LayoutSeconds > 0.0 && state.iterations() > 0)
        state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / LayoutSeconds;
    FreeResultPage(page);
}

} // namespace

BENCHMARK(BM_LayoutFullPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAfterScroll)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
