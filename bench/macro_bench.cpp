// The cost of a report macro loop: `for.layer` printing three layer
// attributes and one expression per layer, run from its compiled tree, against
// a C++ loop doing the same store reads, unit conversions and formatting, for
// laminates of 100 and 1,000 layers.
#include "laminate/laminate.h"
#include "macro/macro.h"
#include "results/results.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* LayerMacro = "for.layer\n"
                                   "layer.Ltheta layer.Lt ply.E_1 ( layer.Lt 2 * )\n"
                                   "forend.layer\n";

// The same table with each row's cells joined by "+" into one text.
constexpr const char* JoinedLayerMacro = "for.layer\n"
                                         "layer.Ltheta + \" \" + layer.Lt + \" \" + ply.E_1 + \" \" + ( layer.Lt 2 * )\n"
                                         "forend.layer\n";

// A store with one ply and a laminate of `layers` layers at 0 degrees, and the
// macro file as the only registry entry.
struct LayerCase {
    explicit LayerCase(int layers, const char* macro = LayerMacro)
    {
        InitStore();
        Handle ply = CreateStoreItem(IT_PLY);
        SetItemStringVar(VRP_Name, ply, "CE");
        SetItemDoubleVar(181e9, VRP_E_1, ply);
        SetItemDoubleVar(10.3e9, VRP_E_2, ply);
        SetItemDoubleVar(7.17e9, VRP_G_12, ply);
        SetItemDoubleVar(0.28, VRP_nu_12, ply);
        SetItemDoubleVar(0.125e-3, VRP_t, ply);
        laminate = CreateStoreItem(IT_LAMINATE);
        for (int n = 0; n < layers; ++n)
            NewItemWithValues("CE", MOD_REAL_LAYER, 0, 0.0, 0.0);
        RebuildLaminateLayers(1, 0);
        char folder[] = "/tmp/korvan-bench-XXXXXX";
        path = std::string(mkdtemp(folder)) + "/layers.kmf";
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(macro, file);
        std::fclose(file);
        MacroRegistry = {MacroFileEntry{0, -1, path, "Layers", ""}};
        MacroRegistryExists = true;
    }
    ~LayerCase()
    {
        FreeMacroRegistry();
        std::remove(path.c_str());
        FreeStore();
    }
    Handle laminate = nullptr;
    std::string path;
};

template <const char* const* Macro>
void BM_MacroLayerLoop(benchmark::State& state)
{
    LayerCase layerCase(static_cast<int>(state.range(0)), *Macro);
    SetCurrentItem(layerCase.laminate);
    ResultPage* page = ExecuteMacro(0, nullptr);
    for (auto _ : state) {
        ResultPage* rerun = RefreshMacroPage(page, nullptr);
        FreeResultPage(page);
        page = rerun;
        benchmark::DoNotOptimize(page);
    }
    FreeResultPage(page);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same work written in C++: the three values and the expression of every
// layer read, converted and formatted.
void BM_CppLayerLoop(benchmark::State& state)
{
    LayerCase layerCase(static_cast<int>(state.range(0)));
    SetCurrentItem(layerCase.laminate);
    std::vector<std::string> cells;
    auto formatted = [](int var, double value) {
        char text[64];
        std::snprintf(text, sizeof text, GetUnitFormat(GetVarQuantity(var)),
                      ConvertToUnit(GetVarQuantity(var), value));
        return std::string(text);
    };
    for (auto _ : state) {
        cells.clear();
        for (Handle layer = FirstChild(layerCase.laminate); layer != nullptr; layer = layer->next) {
            if (layer->type != IT_LAYER)
                continue;
            SetCurrentItem(layer);
            Handle ply = GetItemPtrVar(VRY_LhPly, layer);
            SetCurrentItem(ply);
            cells.push_back(formatted(VRY_Ltheta, GetDoubleVar(VRY_Ltheta)));
            cells.push_back(formatted(VRY_Lt, GetDoubleVar(VRY_Lt)));
            cells.push_back(formatted(VRP_E_1, GetDoubleVar(VRP_E_1)));
            char text[64];
            std::snprintf(text, sizeof text, "%g", GetDoubleVar(VRY_Lt) * 2);
            cells.emplace_back(text);
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_MacroLayerLoop<&LayerMacro>)->Name("BM_MacroLayerLoop")->Arg(100)->Arg(1000);
BENCHMARK(BM_MacroLayerLoop<&JoinedLayerMacro>)->Name("BM_MacroJoinedLayerLoop")->Arg(100)->Arg(1000);
BENCHMARK(BM_CppLayerLoop)->Arg(100)->Arg(1000);

// Targets: the macro at most 3 times the C++ loop, and the 1,000-layer run at
// most 12 times the 100-layer run (with the cells joined by "+" too).
int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv,
                         {{"BM_MacroLayerLoop/1000", "BM_CppLayerLoop/1000"},
                          {"BM_MacroLayerLoop/100", "BM_CppLayerLoop/100"},
                          {"BM_MacroLayerLoop/1000", "BM_MacroLayerLoop/100"},
                          {"BM_MacroJoinedLayerLoop/1000", "BM_MacroJoinedLayerLoop/100"}});
}
