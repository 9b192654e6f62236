// The cost of importing an XML exchange file against reading the same case
// from its case file: a case holding one FE import of 100,000 data rows (node
// coordinates in three double tables) is written once both ways, then read
// into a new case again and again. The import builds its objects apart from
// the case and converts every value from the document's units, so it may cost
// more than the case-file reader, but no more than three times; the ratio is
// printed after the table.
#include "casefile/casefile.h"
#include "gui/gui.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int DataRows = 100000;

// The case written as "rows.kdf" and "rows.xml" in a temporary folder,
// removed at the end.
class FeImportCase {
public:
    FeImportCase()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder_ = pattern;
        Handle caseItem = AllocItem(IT_CASE);
        SetCurrentItem(caseItem);
        SetItemStringVar(VRC_Name, caseItem, "rows");
        Handle import = CreateStoreItem(IT_FEIMPORT);
        SetItemStringVar(VRIM_Name, import, "Wing box");
        SetItemIntVar(VRIM_no_data_pts, DataRows, import);
        for (int row = 0; row < DataRows; ++row) {
            SetItemDoubleTblVar(row, 0.001 * row, VRIM_N_x, import);
            SetItemDoubleTblVar(row, 1.0 / (row + 3.0), VRIM_N_y, import);
            SetItemDoubleTblVar(row, -2.5e-3 * (row % 977), VRIM_N_z, import);
        }
        BuildFullExportFilter();
        if (WriteCaseFile(path("rows.kdf").c_str()) != 1 || ExportItemToXmlFile(caseItem, path("rows.xml").c_str()) != 1)
            std::abort();
        DeleteStoreItem(caseItem);
    }
    ~FeImportCase()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    const std::string& folder() const { return folder_; }
    std::string path(const char* name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

FeImportCase* TheCase = nullptr;

// A new current case named after the file, so both readers start alike.
Handle NewCase(const FeImportCase& file)
{
    Handle caseItem = AllocItem(IT_CASE);
    SetCurrentItem(caseItem);
    SetItemStringVar(VRC_CaseDir, caseItem, file.folder().c_str());
    SetItemStringVar(VRC_CaseFile, caseItem, "rows.kdf");
    return caseItem;
}

void BM_ReadCaseFile(benchmark::State& state)
{
    CaseReadContext = CRC_SCRIPT_OPEN;
    for (auto _ : state) {
        Handle caseItem = NewCase(*TheCase);
        if (ReadCaseFile(1, 0) != 1)
            state.SkipWithError("the case file was not read");
        DeleteStoreItem(caseItem);
    }
}
BENCHMARK(BM_ReadCaseFile)->Unit(benchmark::kMillisecond);

void BM_ImportXmlFile(benchmark::State& state)
{
    const std::string xml = TheCase->path("rows.xml");
    for (auto _ : state) {
        Handle caseItem = NewCase(*TheCase);
        CaseReadContext = CRC_XML_IMPORT;
        if (ImportXmlFile(xml.c_str(), XML_IMPORT_REPLACE) != 1)
            state.SkipWithError("the XML file was not imported");
        DeleteStoreItem(caseItem);
    }
}
BENCHMARK(BM_ImportXmlFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InitStore();
    int result = 0;
    {
        FeImportCase file;
        TheCase = &file;
        result = RunWithRatios(argc, argv, {{"BM_ImportXmlFile", "BM_ReadCaseFile"}});
        TheCase = nullptr;
    }
    FreeStore();
    return result;
}
