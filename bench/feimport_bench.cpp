// The cost of reading ABAQUS results files of 10^5 and 10^6 section force
// records (one element set, each record on its own lines as the solver writes
// them at 80 columns). The reader is linear in the file: the large file may
// take at most 12 times the small one; the ratio is printed after the table.
#include "feexchange/feexchange.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A results file of `records` records in a temporary folder, removed at the
// end.
class AbaqusFile {
public:
    explicit AbaqusFile(int records)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder_ = pattern;
        path_ = folder_ + "/results.fil";
        std::ofstream out(path_, std::ios::binary);
        std::string pending = "*I 15I 41911I 10APANEL   AS4R     ";
        char record[200];
        for (int k = 0; k < records; ++k) {
            std::snprintf(record, sizeof record,
                          "*I 211I 11I 8%07dI 11I 11*I 210I 213D %.6fD+01D 2.000000D+01D 3.000000D+00"
                          "D 4.000000D-01D 5.000000D-02D-3.000000D+00D 5.000000D-01D 4.000000D-02",
                          k + 1, 1.0 + k % 7);
            pending += record;
            WriteLines(out, pending);
        }
        pending += "*I 15I 42001";
        WriteLines(out, pending);
        out << pending << '\n';
    }
    ~AbaqusFile() { std::filesystem::remove_all(folder_); }
    const std::string& path() const { return path_; }

private:
    // Writes the full lines of 80 columns of the text and keeps the rest.
    static void WriteLines(std::ofstream& out, std::string& text)
    {
        size_t at = 0;
        for (; at + 80 <= text.size(); at += 80)
            out.write(text.data() + at, 80).put('\n');
        text.erase(0, at);
    }

    std::string folder_, path_;
};

AbaqusFile* Small = nullptr;
AbaqusFile* Large = nullptr;

void ReadFile(benchmark::State& state, const AbaqusFile* file, int expected)
{
    for (auto _ : state) {
        const int records = ReadAbaqusResultsFile(file->path(), nullptr);
        if (records != expected)
            state.SkipWithError("wrong record count");
        FreeAbaqusElementSets();
    }
}

void BM_ReadAbaqus100k(benchmark::State& state)
{
    ReadFile(state, Small, 100000);
}
BENCHMARK(BM_ReadAbaqus100k)->Unit(benchmark::kMillisecond);

void BM_ReadAbaqus1M(benchmark::State& state)
{
    ReadFile(state, Large, 1000000);
}
BENCHMARK(BM_ReadAbaqus1M)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InitStore();
    int result = 0;
    {
        AbaqusFile small(100000), large(1000000);
        Small = &small;
        Large = &large;
        result = RunWithRatios(argc, argv, {{"BM_ReadAbaqus1M", "BM_ReadAbaqus100k"}});
        Small = Large = nullptr;
    }
    FreeStore();
    return result;
}
