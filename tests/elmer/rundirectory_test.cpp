// The Elmer run directory: its making, start file, templates, named files and
// the clean-up at the end of the program.
#include "elmerfixture.h"
#include "support/messages.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using RunDirectoryTest = ElmerRunTest;

// The first test compares each of these with the built tree and then counts 8 files in the folder,
// so a template added here needs that count changed too.
const char* const Templates[] = {"linear.sif",      "nonlinear_1.sif",  "nonlinear_3.sif", "nonlinear_5.sif",
                                 "nonlinear_10.sif", "nonlinear_20.sif", "linstab.sif",     "natfreq.sif"};

TEST_F(RunDirectoryTest, TwoPreparationsMakeNumberedDirectoriesWithTheirFoldersTemplatesAndStartFile)
{
    // The name holds the process id, so two programs running at once do not share a directory; the
    // number in brackets tells the runs of one program apart.
    const std::string base = tempPath() + "/Elmer-" + std::to_string(::getpid());
    ASSERT_EQ(PrepareElmerRunDirectory(), 1);
    EXPECT_EQ(data(), base + "(0)");
    ASSERT_EQ(PrepareElmerRunDirectory(), 1);
    EXPECT_EQ(data(), base + "(1)");

    for (const char* folder : {"mesh", "mesh/template", "result"})
        EXPECT_TRUE(fs::is_directory(data() + "/" + folder)) << folder;
    EXPECT_EQ(ReadWholeFile(data() + "/ELMERSOLVER_STARTINFO"), "korvan.sif\n1\n");
    EXPECT_EQ(ReadWholeFile(data() + "/mesh/shell.sif"), ReadWholeFile(BuiltTree() + "/korvan/mesh/shell.sif"));
    for (const char* name : Templates) {
        const std::string copy = ReadWholeFile(data() + "/mesh/template/" + name);
        EXPECT_FALSE(copy.empty()) << name;
        EXPECT_EQ(copy, ReadWholeFile(BuiltTree() + "/korvan/mesh/template/" + name)) << name;
    }
    // A default directory_iterator is the end, so this counts the entries and shows that nothing
    // else was copied.
    EXPECT_EQ(std::distance(fs::directory_iterator(data() + "/mesh/template"), fs::directory_iterator()), 8);
}

TEST_F(RunDirectoryTest, ALeftOverDirectoryIsSkipped)
{
    // An earlier process with the same id may have left this behind. It must be passed over, since
    // its old results could be taken for new ones.
    fs::create_directory(tempPath() + "/Elmer-" + std::to_string(::getpid()) + "(0)");
    ASSERT_EQ(CreateElmerRunDirectory(), 1);
    EXPECT_EQ(data(), tempPath() + "/Elmer-" + std::to_string(::getpid()) + "(1)");
}

TEST_F(RunDirectoryTest, TheOtherAnalysesGetTheirOwnStartFilesAndCopies)
{
    ASSERT_EQ(PrepareOpenCellRunDirectory(), 1);
    EXPECT_EQ(ReadWholeFile(data() + "/ELMERSOLVER_STARTINFO"), "opencell.sif\n1\n");
    // The open cell run got a directory of its own: the one made before it would have a mesh
    // folder.
    EXPECT_FALSE(fs::exists(data() + "/mesh"));

    ASSERT_EQ(PrepareDelaminationRunDirectory(), 1);
    EXPECT_EQ(ReadWholeFile(data() + "/Shell_nonlin.dll"), ReadWholeFile(BuiltTree() + "/korvan/Shell_nonlin.dll"));
    EXPECT_TRUE(fs::is_directory(data() + "/result"));
    EXPECT_FALSE(fs::exists(data() + "/mesh/template/linear.sif"));
    EXPECT_EQ(ReadWholeFile(data() + "/ELMERSOLVER_STARTINFO"), "korvan.sif\n1\n");

    // The template is put into the scratch installation, from where the preparation has to take
    // it. The copy lands at the top of the run directory and not under mesh/template, because the
    // start file names it without a folder.
    scratch.Write("elmer/korvan/mesh/template/tirvodanex.sif", "vessel template\n");
    ASSERT_EQ(PrepareVesselRunDirectory(), 1);
    EXPECT_EQ(ReadWholeFile(data() + "/ELMERSOLVER_STARTINFO"), "tirvodanex.sif\n1\n");
    EXPECT_EQ(ReadWholeFile(data() + "/tirvodanex.sif"), "vessel template\n");

    // The start file in the current run directory is replaced, not added to.
    WriteElmerStartInfo();
    EXPECT_EQ(ReadWholeFile(data() + "/ELMERSOLVER_STARTINFO"), "korvan.sif\n1\n");
}

TEST_F(RunDirectoryTest, ADirectoryThatCannotBeMadeStopsThePreparationAndForgetsThePreviousRun)
{
    ASSERT_EQ(PrepareElmerRunDirectory(), 1);
    const std::string previous = data();
    // With the start file gone, one that is there again at the end can only have been written into
    // the previous run's directory.
    fs::remove(previous + "/ELMERSOLVER_STARTINFO");
    // The temporary path lies under a file: no directory can be made there.
    scratch.Write("blocker", "not a folder");
    ::setenv("TMPDIR", (scratch / "blocker/tmp").c_str(), 1);
    // The changed TMPDIR takes effect when the settings are read again.
    ReadSettingsFile();
    AppSetResource("ElmerHome", home().c_str());
    MessageRecorder messages;
    EXPECT_EQ(PrepareElmerRunDirectory(), 0);
    EXPECT_EQ(data(), "");
    EXPECT_FALSE(messages.Lines().empty());
    // Everything that needs a run directory has to give up now. With the old path still in use,
    // these calls would write into the previous run or start the solver on its input.
    EXPECT_EQ(PrepareOpenCellRunDirectory(), 0);
    EXPECT_EQ(OpenElmerFile("korvan.sif", "w"), nullptr);
    WriteElmerStartInfo();
    EXPECT_EQ(RunElmerSolver(), 0);
    EXPECT_FALSE(fs::exists(previous + "/ELMERSOLVER_STARTINFO"));
    EXPECT_FALSE(fs::exists(previous + "/elmer_output.txt"));
}

TEST_F(RunDirectoryTest, NamedFilesOpenInTheirFoldersAndOtherNamesTouchNothing)
{
    ASSERT_EQ(PrepareElmerRunDirectory(), 1);
    // Names are matched exactly, with their case: "shell.result" is refused where "Shell.result"
    // opens. A template that exists in the directory may be refused as well.
    const struct {
        const char* name;
        const char* path; // relative to the run directory; null: refused
    } cases[] = {
        {"mesh.nodes", "mesh/mesh.nodes"},
        {"kvpointld.bin", "mesh/kvpointld.bin"},
        {"Shell.result", "mesh/Shell.result"},
        {"template/linear.sif", "mesh/template/linear.sif"},
        {"korvan.sif", "korvan.sif"},
        {"stabres.txt", "stabres.txt"},
        {"elmforce.txt", "result/elmforce.txt"},
        {"shell.result", nullptr},
        {"template/nonlinear_1.sif", nullptr},
        {"../escape.txt", nullptr},
        {"elmer_output.txt", nullptr},
    };
    for (const auto& c : cases) {
        // Mode "w" would create a file, so the entries are counted before and after a refused
        // name.
        const auto before = std::distance(fs::recursive_directory_iterator(data()), fs::recursive_directory_iterator());
        FILE* file = OpenElmerFile(c.name, "w");
        if (c.path == nullptr) {
            EXPECT_EQ(file, nullptr) << c.name;
            EXPECT_EQ(std::distance(fs::recursive_directory_iterator(data()), fs::recursive_directory_iterator()),
                      before)
                << c.name;
            continue;
        }
        ASSERT_NE(file, nullptr) << c.name;
        std::fputs("x", file);
        std::fclose(file);
        EXPECT_EQ(ReadWholeFile(data() + "/" + c.path), "x") << c.name;
    }
}

TEST_F(RunDirectoryTest, TheCleanUpRemovesEveryRunDirectoryWithWhatTheRunsLeftInIt)
{
    ASSERT_EQ(PrepareElmerRunDirectory(), 1);
    const std::string first = data();
    // Write takes a path relative to the scratch folder, so the folder's own path and the slash
    // after it are cut off.
    scratch.Write(first.substr(scratch.path().size() + 1) + "/mesh/mesh.nodes", "1 -1 0 0 0\n");
    scratch.Write(first.substr(scratch.path().size() + 1) + "/opencell.sif", "left by an open cell run\n");
    ASSERT_EQ(PrepareVesselRunDirectory(), 1);
    const std::string second = data();
    // Both directories have to go, not just the current one. Files that the preparation did not
    // make must not stop the removal.
    DeleteSolverRunFiles();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(TempDirList.empty());
}

} // namespace
