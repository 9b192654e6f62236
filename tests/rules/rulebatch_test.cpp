// End-to-end tests of rule-engine batch files: the program run with -b on a
// .kvb whose rule functions run report macros into the batch folder.
#include "macro/batchrun_support.h"

#include "store/store.h"

#include <filesystem>

namespace {

class RuleBatchRunTest : public ProgramBatchRun {
protected:
    void SetUp() override
    {
        home_.Write("korvanrc", "MacroPath=\"" + work_.path() + "\"\n");
        work_.Write("stored.kmf", "menuid none\ntitle Stored\ntype Vnone\n\"stored\" ( 2.5 3 * ) \n");
    }
};

TEST_F(RuleBatchRunTest, RunMacroAndItsBatchTwinWriteThePageIntoTheBatchFolder)
{
    ASSERT_EQ(RunBatch("(run-macro \"stored.kmf\" \"page.txt\")\n"
                       "(kba-run-macro \"Stored\" \"twin.txt\")\n",
                       "run.kvb"),
              0)
        << Log();
    EXPECT_EQ(ReadWholeFile(work_ / "page.txt"), "stored7.5\n");
    EXPECT_EQ(ReadWholeFile(work_ / "twin.txt"), "stored7.5\n");
}

// The twins of cd, save, scenario and open: the case is saved into the folder
// entered, opened again from there, and the scenario switch is refused as in a
// batch run.
TEST_F(RuleBatchRunTest, TwinsChangeFolderSaveOpenAndSwitchScenario)
{
    std::filesystem::create_directory(work_ / "sub");
    ASSERT_EQ(RunBatch("(kba-cd \"sub\")\n"
                       "(set-str-var " + std::to_string(VRC_Comment) + " \"first\")\n"
                       "(save-file \"Made\")\n"
                       "(set-str-var " + std::to_string(VRC_Comment) + " \"second\")\n"
                       "(open-file \"" + (work_ / "sub/Made.kdf") + "\")\n"
                       "(printout t \"comment \" (get-str-var " + std::to_string(VRC_Comment) + ") crlf)\n"
                       "(kba-scenario \"feimport\")\n"
                       "(kba-cd \"missing\")\n",
                       "twins.kvb"),
              1)
        << Log();
    EXPECT_TRUE(std::filesystem::exists(work_ / "sub/Made.kdf")) << Log();
    EXPECT_NE(Log().find("comment first"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Command 'scenario' ignored"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Could not change path to: missing"), std::string::npos) << Log();
}

} // namespace
