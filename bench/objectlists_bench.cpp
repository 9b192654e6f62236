// The object lists of the laminate scenario with 2,000 plies and 2,000
// laminates of four plies each: a plain fill of the ply and laminate lists
// against a refresh with the relation marks of one selected ply. The refresh
// should cost at most three times the plain fill.
#include "gui/gui.h"
#include "gui/app_qt.h"
#include "gui/mainwindow_internal.h"
#include "store/store.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int Plies = 2000;
constexpr int Laminates = 2000;

// Fills the store first and opens the window afterwards, so the views meet a complete case. The
// selection comes last because it needs both the views and the ply.
struct LaminateScenario {
    Handle selectedPly = nullptr;
    LaminateScenario()
    {
        InitStore();
        for (int i = 0; i < TXI_COUNT; ++i)
            TxiTexts[i].text = GetTxiDefaultText(i);
        TxiValidCount = TXI_COUNT;
        SetCurrentItem(AllocItem(IT_CASE));
        std::vector<Handle> plies;
        for (int i = 0; i < Plies; ++i) {
            Handle ply = CreateStoreItem(IT_PLY);
            SetItemStringVar(VRP_Name, ply, ("ply-" + std::to_string(i)).c_str());
            plies.push_back(ply);
        }
        for (int i = 0; i < Laminates; ++i) {
            Handle laminate = CreateStoreItem(IT_LAMINATE);
            SetItemStringVar(VRL_Name, laminate, ("laminate-" + std::to_string(i)).c_str());
            // Laminate 0 refers to plies 0, 7, 14 and 21; the remainder wraps laminate 1999 to
            // 1999, 6, 13 and 20. Each ply is thus used by exactly four laminates.
            for (int k = 0; k < 4; ++k)
                SetItemHandleTblVar(VRL_PlyRefList, k, laminate, plies[static_cast<size_t>((i + k * 7) % Plies)]);
        }
        selectedPly = plies.front();
        CreateMainWindow();
        SelectScenario(206);
        SetItemViewSelection({selectedPly}, IT_PLY);
    }
};

// Built on the first call and shared by both benchmarks. It creates widgets, so the first call
// must come after the QApplication exists.
LaminateScenario& Scenario()
{
    static LaminateScenario scenario;
    return scenario;
}

kvWidget* View(int type)
{
    return FindItemViewColumns(type)->widget;
}

void BM_PlainFill(benchmark::State& state)
{
    // Called ahead of the loop so that building the scenario is not timed.
    Scenario();
    for (auto _ : state) {
        FillItemView(View(IT_PLY));
        FillItemView(View(IT_LAMINATE));
    }
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);

void BM_RefreshWithMarks(benchmark::State& state)
{
    LaminateScenario& scenario = Scenario();
    for (auto _ : state) {
        ItemViewProc(View(IT_PLY), MSG_REFRESH, 0);
        ItemViewProc(View(IT_LAMINATE), MSG_REFRESH, 0);
        // Selects the ply again after the refreshes, so that every pass marks relations from the
        // same selection.
        SetItemViewSelection({scenario.selectedPly}, IT_PLY);
        MarkRelatedItems(View(IT_PLY));
    }
}
BENCHMARK(BM_RefreshWithMarks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which reads it to choose the platform; a
    // value already set by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Deletes the widgets while the QApplication is still alive.
    DeleteMainWindowAndSplash();
    benchmark::Shutdown();
    return 0;
}
