// A console reporter that also prints the ratio of the CPU times of pairs of
// benchmarks run in the same program, for benchmarks that measure one path
// against another (the program against a reference, a large case against a
// small one).
//
// The time of one run drifts with the machine's load and clock by far more
// than the ratios measured, and drifts apart for two benchmarks run one
// after the other. So each benchmark runs several times, in random order
// with the others, and a ratio is that of the fastest run of each: the run
// the machine disturbed least.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Shows each benchmark's aggregates when it is repeated, its run
    // otherwise, and keeps the fastest of its runs.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                if (run.iterations > 0) {
                    const double time = run.GetAdjustedCPUTime();
                    auto [at, added] = fastest_.try_emplace(run.run_name.str(), time);
                    if (!added && time < at->second)
                        at->second = time;
                }
                if (run.repetitions > 1)
                    continue;
            }
            shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // Prints "ratio <numerator> / <denominator>: <value>" for every pair
    // whose both benchmarks ran, of their fastest runs.
    void PrintRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        for (const auto& [numerator, denominator] : pairs) {
            auto n = fastest_.find(numerator);
            auto d = fastest_.find(denominator);
            if (n != fastest_.end() && d != fastest_.end() && d->second > 0.0)
                printf("ratio %s / %s: %.1f\n", numerator.c_str(), denominator.c_str(), n->second / d->second);
        }
    }

private:
    std::map<std::string, double> fastest_;
};

// Runs the benchmarks of the command line with the reporter and prints the
// ratios of the pairs. Unless the command line says otherwise, each
// benchmark runs 7 times, in random order with the others.
inline int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int k = 1; k < argc; ++k)
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[k], "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(interleaving);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
