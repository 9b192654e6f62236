// A console reporter that also prints the ratio of the CPU times of pairs of
// benchmarks run in the same program, for benchmarks that measure one path
// against another (the program against a reference, a large case against a
// small one).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0)
                cpuTime_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "ratio <numerator> / <denominator>: <value>" for every pair
    // whose both benchmarks ran.
    void PrintRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        for (const auto& [numerator, denominator] : pairs) {
            auto n = cpuTime_.find(numerator);
            auto d = cpuTime_.find(denominator);
            if (n != cpuTime_.end() && d != cpuTime_.end() && d->second > 0.0)
                printf("ratio %s / %s: %.1f\n", numerator.c_str(), denominator.c_str(), n->second / d->second);
        }
    }

private:
    std::map<std::string, double> cpuTime_;
};

// Runs the benchmarks of the command line with the reporter and prints the
// ratios of the pairs.
inline int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
