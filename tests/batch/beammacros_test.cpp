// A batch run of the beam report macros: a cross section, a beam and its
// load read from definition files and selected, then each shipped beam macro
// done into a text file without an error line.
#include "batch/batch_support.h"

#include "batch/batch.h"
#include "gui/app.h"
#include "macro/macro.h"
#include "startup/startup.h"
#include "store/store.h"

#include <filesystem>
#include <sstream>

namespace {

class BeamMacroBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder_ = AppGetCurrentDir();
        CloseBatchLog();
        RunMode = 0;
        BatchVariables = {};
        BatchLengthScale = BatchForceScale = BatchMassScale = 1;
        AppSetResource("WorkBatchPath", folder_.path().c_str());
        AppChangeDir(folder_.path().c_str());
        if (CurrentCase != nullptr)
            DeleteStoreItem(CurrentCase);
        SetCurrentItem(AllocItem(IT_CASE));
        SetStringVar(VRC_CaseDir, folder_.path().c_str());
        MacroRegistry.clear();
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVAN_BIN_DIR) + "/macros")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("beam_", 0) == 0 || name.rfind("crossec_prop", 0) == 0) {
                MacroRegistry.push_back(MacroFileEntry{0, -1, entry.path().string(), {}, {}});
                macros_.push_back(name);
            }
        }
        const int files = static_cast<int>(MacroRegistry.size());
        ASSERT_EQ(LoadMacroHeaders(files), files);
        MacroRegistryExists = true;
    }
    void TearDown() override
    {
        CloseBatchLog();
        FreeMacroRegistry();
        AppChangeDir(savedFolder_.c_str());
    }

    // Runs the lines as a batch file; the log's text afterwards.
    std::string RunLines(const std::string& lines)
    {
        CloseBatchLog();
        std::filesystem::remove(folder_ / "batch_log.txt");
        std::istringstream file(lines);
        for (int number = 1; file.peek() != EOF; ++number)
            RunBatchLine(file, number);
        CloseBatchLog();
        return ReadWholeFile(folder_ / "batch_log.txt");
    }

    ScratchFolder folder_;
    std::string savedFolder_;
    std::vector<std::string> macros_;
};

} // namespace

TEST_F(BeamMacroBatchTest, EveryShippedBeamMacroRunsOnASectionAndABeamReadFromFiles)
{
    ASSERT_EQ(macros_.size(), 21u);
    folder_.Write("alu.txt", "name Alu\nphys homogenous\nmech isotropic\nE_1 70000\nnu_12 0.3\nt 0.5\n");
    folder_.Write("wall.txt", "name Wall\nAlu 0\nAlu 0\nS\n");
    folder_.Write("section.txt", "name Strip\nlaminate1 Wall\ntype laminate\na_o 0.02\n");
    folder_.Write("beam.txt", "name B\nendsupport SS\nL 1\nP_z 100\na 0.5\ntype transverse\n");
    std::string lines = "read ply alu.txt\nread laminate wall.txt\nread beamcrosssec section.txt\n"
                        "read beamload beam.txt\nselect crossec Strip\nselect beam B\n";
    for (const std::string& macro : macros_)
        lines += "do " + macro + " +report.txt\n";
    const std::string log = RunLines(lines);
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    const std::string report = ReadWholeFile(folder_ / "report.txt");
    for (const char* heading : {"Beam cross section properties", "Beam under transverse load - load response",
                                "Beam under axial load - buckling", "Beam natural frequencies"})
        EXPECT_NE(report.find(heading), std::string::npos) << heading << "\n" << report;
    EXPECT_NE(report.find("Strip"), std::string::npos);
}
