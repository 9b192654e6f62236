// The report macros shipped in the macro folder: every one has a good header,
// compiles and runs on a small case without error lines, and the quick start
// batch file writes its report.
#include "batch/batch_support.h"

#include "macro/macro.h"

#include <sys/wait.h>

#include <filesystem>

namespace {

const std::string ShippedMacroFolder = std::string(KORVAN_BIN_DIR) + "/macros";
const std::string ExamplesFolder = std::string(KORVAN_TEST_DATA_DIR) + "/../../examples";

std::vector<std::string> ShippedMacroFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedMacroFolder))
        if (entry.path().extension() == ".kmf")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ShippedMacros : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.Write("korvanrc", "MacroPath=\"" + ShippedMacroFolder + "\"\n");
        for (const char* name : {"quickstart_ply.txt", "quickstart_laminate.txt", "quickstart_load.txt"})
            work_.Write(name, ReadWholeFile(ExamplesFolder + "/" + name));
    }

    int RunBatch(const std::string& batch)
    {
        work_.Write("run.kba", batch);
        const std::string command = "cd '" + work_.path() + "' && HOME='" + home_.path() + "' '" + KORVAN_BIN_DIR +
                                    "/korvan' -b run.kba >'" + (home_ / "output.txt") + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Log() const { return ReadWholeFile(work_ / "batch_log.txt"); }

    ScratchFolder home_;
    ScratchFolder work_;
};

TEST_F(ShippedMacros, EveryMacroHasAGoodHeader)
{
    const std::vector<std::string> names = ShippedMacroFiles();
    ASSERT_GE(names.size(), 11u);
    ScratchFolder home;
    home.Write("korvanrc", "MacroPath=\"" + ShippedMacroFolder + "\"\n");
    for (const std::string& name : names) {
        MacroRegistry.clear();
        MacroRegistry.push_back(MacroFileEntry{0, -1, ShippedMacroFolder + "/" + name, {}, {}});
        EXPECT_EQ(LoadMacroHeaders(1), 1) << name;
        EXPECT_FALSE(MacroRegistry.empty() || MacroRegistry[0].title.empty()) << name;
    }
    FreeMacroRegistry();
}

TEST_F(ShippedMacros, EveryMacroRunsOnASmallCaseWithoutErrorLines)
{
    std::string batch = "read ply quickstart_ply.txt\nread laminate quickstart_laminate.txt\n"
                        "read load quickstart_load.txt\nselect laminate QI-8\nselect load Biaxial\n";
    for (const std::string& name : ShippedMacroFiles())
        batch += "do " + name + " " + name + ".txt\n";
    ASSERT_EQ(RunBatch(batch), 0) << Log();
    for (const std::string& name : ShippedMacroFiles()) {
        const std::string page = ReadWholeFile(work_ / (name + ".txt"));
        EXPECT_FALSE(page.empty()) << name;
        for (const char* error : {"Error in file", "RUNTIME ERROR", "PARSE file", "Error: "})
            EXPECT_EQ(page.find(error), std::string::npos) << name << ":\n" << page;
    }
}

TEST_F(ShippedMacros, AMisspeltKeywordStopsTheBatchRunWithItsFileAndLine)
{
    work_.Write("misspelt.kmf", "menuid none\ntitle Misspelt\ntype Vnone\nfont.normal\nlaminat.h\n");
    EXPECT_EQ(RunBatch("do Misspelt out.txt\ndo lam2d.kmf never.txt\n"), 1);
    const std::string macro = work_ / "misspelt.kmf";
    EXPECT_NE(ReadWholeFile(work_ / "out.txt").find("Error in file " + macro + " on line 5:"), std::string::npos);
    EXPECT_NE(Log().find(macro + "' on line 5"), std::string::npos) << Log();
    EXPECT_FALSE(std::filesystem::exists(work_ / "never.txt"));
}

TEST_F(ShippedMacros, ABatchFolderMacroWinsOverAShippedOneOfTheSameTitle)
{
    work_.Write("own.kmf", "menuid lam2d\ntitle \"Laminate properties\"\ntype Vnone\n\"own report\"\n");
    ASSERT_EQ(RunBatch("do \"Laminate properties\" out.txt\ndo lam2d.kmf shipped.txt\n"), 0) << Log();
    EXPECT_EQ(ReadWholeFile(work_ / "out.txt"), "own report\n");
    EXPECT_NE(ReadWholeFile(work_ / "shipped.txt").find("Properties of laminate"), std::string::npos);
}

} // namespace
