// The cost of reading a rule batch file: one long command (a sum of range(0)
// terms) is found and run in time linear in its length, not quadratic as
// when the whole command so far is scanned again at every character.
#include "rules/rules.h"
#include "store/store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The engine and a store, built once; the batch file lives in a temporary
// folder.
struct RuleBench {
    std::string folder;
    RuleBench()
    {
        char pattern[] = "/tmp/korvan-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        InitStore();
        CreateClipsEnvironment();
    }
    ~RuleBench()
    {
        std::remove((folder + "/bench.kvb").c_str());
        rmdir(folder.c_str());
        FreeStore();
    }
};

RuleBench& Bench()
{
    static RuleBench bench;
    return bench;
}

void BM_LongRuleCommand(benchmark::State& state)
{
    std::string command = "(bind ?sum (+ 0";
    for (int64_t n = 0; n < state.range(0); ++n)
        command += " 1";
    command += "))\n";
    const std::string path = Bench().folder + "/bench.kvb";
    if (std::FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs(command.c_str(), file);
        std::fclose(file);
    }
    for (auto _ : state) {
        std::string reason;
        if (!RunClipsBatchFile(path.c_str(), reason))
            state.SkipWithError(reason.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(command.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongRuleCommand)->RangeMultiplier(4)->Range(1 << 12, 1 << 16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
