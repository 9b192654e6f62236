// The cost of reading a case file whose laminate has many layers: the file is
// written once by the program itself (lay-up, two plies alternating with
// varying angles, and one ply interface per layer pair), then read into a new
// case again and again. Reading 2,000 layers should cost about four times
// reading 500 (the work per layer is constant); the ratio is printed after
// the table.
#include "casefile/casefile.h"
#include "editors/editors.h"
#include "laminate/laminate.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A case file with an n-layer laminate in a temporary folder, removed at the
// end.
class LayeredCaseFile {
public:
    explicit LayeredCaseFile(int layers)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder_ = pattern;
        Handle caseItem = AllocItem(IT_CASE);
        SetCurrentItem(caseItem);
        SetItemStringVar(VRC_CaseDir, caseItem, folder_.c_str());
        SetItemStringVar(VRC_CaseFile, caseItem, "layers.kdf");
        for (const char* name : {"P", "Q"}) {
            Handle ply = CreateStoreItem(IT_PLY);
            SetItemStringVar(VRP_Name, ply, name);
            SetItemDoubleVar(140000.0, VRP_E_1, ply);
            SetItemDoubleVar(9000.0, VRP_E_2, ply);
            SetItemDoubleVar(4600.0, VRP_G_12, ply);
            SetItemDoubleVar(0.3, VRP_nu_12, ply);
            SetItemDoubleVar(0.125, VRP_t, ply);
        }
        Handle laminate = CreateStoreItem(IT_LAMINATE);
        SetItemStringVar(VRL_Name, laminate, "Thick");
        NewItemWithValues(nullptr, MOD_BLOCK, 0, 0.0, 0.0);
        for (int n = 0; n < layers; ++n)
            NewItemWithValues(n % 3 == 0 ? "Q" : "P", MOD_REAL_LAYER, 0, 0.0, (n * 15) % 180 - 75.0);
        NewItemWithValues(nullptr, MOD_STOP, 0, 0.0, 0.0);
        RebuildPlyInterfaces();
        if (WriteCaseFile((folder_ + "/layers.kdf").c_str()) != 1)
            std::abort();
        DeleteStoreItem(caseItem);
    }
    ~LayeredCaseFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

void BM_ReadLayeredCaseFile(benchmark::State& state)
{
    InitStore();
    {
        LayeredCaseFile file(static_cast<int>(state.range(0)));
        CaseReadContext = CRC_SCRIPT_OPEN;
        for (auto _ : state) {
            Handle caseItem = AllocItem(IT_CASE);
            SetCurrentItem(caseItem);
            SetItemStringVar(VRC_CaseDir, caseItem, file.folder().c_str());
            SetItemStringVar(VRC_CaseFile, caseItem, "layers.kdf");
            if (ReadCaseFile(1, 0) != 1)
                state.SkipWithError("the case file was not read");
            DeleteStoreItem(caseItem);
        }
    }
    FreeStore();
}
BENCHMARK(BM_ReadLayeredCaseFile)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_ReadLayeredCaseFile/2000", "BM_ReadLayeredCaseFile/500"}});
}
