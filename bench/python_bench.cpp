// The cost of scripts reaching the store through the module korvan: an
// attribute read through an item object must not grow with the size of the
// case (the liveness check is one lookup, not a walk of the case), and listing
// the children of an item grows linearly with their number.
#include "python/python.h"
#include "store/store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The interpreter and a store, built once; the scripts live in a temporary
// folder.
struct ScriptBench {
    std::string folder;
    ScriptBench()
    {
        char pattern[] = "/tmp/korvan-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        InitStore();
        std::string reason;
        InitPython("", reason);
    }
    ~ScriptBench()
    {
        ShutDownPython();
        FreeStore();
        std::remove((folder + "/bench.py").c_str());
        rmdir(folder.c_str());
    }

    // Writes the script once; RunScript runs it.
    std::string Write(const std::string& text) const
    {
        const std::string path = folder + "/bench.py";
        if (std::FILE* file = std::fopen(path.c_str(), "w")) {
            std::fputs(text.c_str(), file);
            std::fclose(file);
        }
        return path;
    }
};

ScriptBench& Bench()
{
    static ScriptBench bench;
    return bench;
}

void RunScript(const std::string& path, benchmark::State& state)
{
    std::string reason;
    if (!RunPythonFile(path.c_str(), reason))
        state.SkipWithError(reason.c_str());
}

// A new current case holding `count` plies; the first one has E_1 set.
void FillCase(int count)
{
    const Handle caseItem = CreateStoreItem(IT_CASE);
    // Linked in one pass: appending one by one walks the children each time.
    Handle last = FirstChild(caseItem);
    while (last && last->next)
        last = last->next;
    for (int n = 0; n < count; ++n) {
        const Handle ply = AllocItem(IT_PLY);
        ply->parent = caseItem;
        (last ? last->next : caseItem->firstChild) = ply;
        last = ply;
    }
    SetItemDoubleVar(181e9, VRP_E_1, GetNthItem(0, IT_PLY));
}

// 1000 reads of E_1 through one item object, in a case of range(0) plies.
void BM_AttributeReadInCaseOf(benchmark::State& state)
{
    const std::string path = Bench().Write("import korvan\n"
                                           "p = korvan.GetPly(0)\n"
                                           "for i in range(1000):\n"
                                           "    p.E_1\n");
    FillCase(static_cast<int>(state.range(0)));
    for (auto _ : state)
        RunScript(path, state);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AttributeReadInCaseOf)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

// ListChildren of a laminate with range(0) formal layers.
void BM_ListChildren(benchmark::State& state)
{
    const std::string path = Bench().Write("import korvan\n"
                                           "korvan.GetLaminate().ListChildren(16)\n");
    FillCase(1);
    const Handle laminate = CreateStoreItem(IT_LAMINATE);
    for (int n = 0; n < state.range(0); ++n)
        AppendChildItem(laminate, AllocItem(IT_FLAYER));
    for (auto _ : state)
        RunScript(path, state);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListChildren)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
