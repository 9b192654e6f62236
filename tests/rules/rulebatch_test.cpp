// End-to-end tests of rule-engine batch files: the program run with -b on a
// .kvb whose rule functions run report macros into the batch folder.
#include "macro/batchrun_support.h"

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

} // namespace
