// The cost of searching case files against reading the same files: 200 case
// files of fibres, matrices and plies in ten folders are written once; the
// search walks the folders, reads every file into a case of its own and keeps
// the plies whose thickness lies in a range, and the reference reads every
// file with the case-file reader alone. The walk, the matching and the value
// texts may add to the reading, but no more than a fifth; the ratio is
// printed after the table.
#include "casefile/casefile.h"
#include "gui/gui.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Folders = 10;
constexpr int FilesPerFolder = 20;
constexpr int PliesPerCase = 12;

// The case files in a temporary folder, removed at the end.
class CaseTree {
public:
    CaseTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        for (int folder = 0; folder < Folders; ++folder) {
            const std::string dir = root_ + "/folder" + std::to_string(folder);
            std::filesystem::create_directories(dir);
            for (int file = 0; file < FilesPerFolder; ++file) {
                const std::string name = "case" + std::to_string(file) + ".kdf";
                Write(dir, name, folder * FilesPerFolder + file);
                files_.push_back({dir, name});
            }
        }
    }
    ~CaseTree()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    const std::string& root() const { return root_; }
    const std::vector<std::pair<std::string, std::string>>& files() const { return files_; }

private:
    static void Write(const std::string& dir, const std::string& name, int serial)
    {
        Handle caseItem = AllocItem(IT_CASE);
        SetCurrentItem(caseItem);
        SetItemStringVar(VRC_Name, caseItem, name.c_str());
        for (int i = 0; i < 2; ++i) {
            Handle fibre = CreateStoreItem(IT_FIBER);
            SetItemStringVar(VRFI_Name, fibre, ("Fibre " + std::to_string(i)).c_str());
            SetItemDoubleVar(230e9 + i * 1e9, VRFI_E_l, fibre);
            SetItemDoubleVar(1780.0, VRFI_rho, fibre);
            Handle matrix = CreateStoreItem(IT_MATRIX);
            SetItemStringVar(VRMA_Name, matrix, ("Matrix " + std::to_string(i)).c_str());
            SetItemDoubleVar(3.5e9, VRMA_E, matrix);
            SetItemDoubleVar(0.35, VRMA_nu, matrix);
        }
        for (int i = 0; i < PliesPerCase; ++i) {
            Handle ply = CreateStoreItem(IT_PLY);
            SetItemStringVar(VRP_Name, ply, ("Ply " + std::to_string(serial) + "-" + std::to_string(i)).c_str());
            SetItemDoubleVar(1e-4 * (1 + (serial + i) % 5), VRP_t, ply);
            SetItemDoubleVar(135e9, VRP_E_1, ply);
            SetItemDoubleVar(9e9, VRP_E_2, ply);
            SetItemDoubleVar(5e9, VRP_G_12, ply);
            SetItemDoubleVar(0.3, VRP_nu_12, ply);
            SetItemDoubleVar(1600.0, VRP_rho, ply);
        }
        if (WriteCaseFile((dir + "/" + name).c_str()) != 1)
            std::abort();
        DeleteStoreItem(caseItem);
    }

    std::string root_;
    std::vector<std::pair<std::string, std::string>> files_;
};

CaseTree* TheTree = nullptr;

void BM_ReadCaseFiles(benchmark::State& state)
{
    Handle active = CurrentCase;
    for (auto _ : state) {
        for (const auto& [folder, name] : TheTree->files()) {
            Handle caseItem = AllocItem(IT_CASE);
            SetItemByHandle(caseItem);
            SetItemStringVar(VRC_CaseDir, caseItem, folder.c_str());
            SetItemStringVar(VRC_CaseFile, caseItem, name.c_str());
            CaseReadContext = CRC_LISTED;
            if (ReadCaseFile(1, 0) != 1)
                state.SkipWithError("a case file was not read");
            DeleteStoreItem(CurrentCase);
            SetCurrentItemOnly(active);
        }
    }
}
BENCHMARK(BM_ReadCaseFiles)->Unit(benchmark::kMillisecond);

void BM_SearchCaseFiles(benchmark::State& state)
{
    SearchCriteria criteria;
    InitSearchCriteria(criteria);
    AppendSearchCriterion(VRP_t, nullptr, 2e-4, 3e-4, IT_PLY, criteria);
    AppendSearchCriterion(VRP_Name, "ply", DBL_MAX, DBL_MAX, IT_PLY, criteria);
    for (auto _ : state) {
        std::unique_ptr<CaseSearchResult> result = RunCaseSearch({TheTree->root()}, criteria);
        if (result->cases.size() != TheTree->files().size())
            state.SkipWithError("the search did not find a ply in every case");
    }
}
BENCHMARK(BM_SearchCaseFiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InitStore();
    int result = 0;
    {
        CaseTree tree;
        TheTree = &tree;
        result = RunWithRatios(argc, argv, {{"BM_SearchCaseFiles", "BM_ReadCaseFiles"}});
        TheTree = nullptr;
    }
    FreeStore();
    return result;
}
