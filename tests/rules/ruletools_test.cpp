// Tests of starting a tool written in rules: the reset, the start fact, the
// breadth-first order of the agenda and the count of rules fired.
#include "rules/script_support.h"

#include "rules/rules.h"

namespace {

class RuleToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CapturedLines().clear();
        TestFolders() = {folder_.path()};
    }
    void TearDown() override { TestFolders().clear(); }

    ScratchFolder folder_;
};

// The start rule asserts two facts at once; breadth first fires their
// activations in the order they were made (depth first would reverse them).
TEST_F(RuleToolTest, TheStartFactRunsTheToolBreadthFirstAfterAReset)
{
    folder_.Write("tool-order.clp", "(deftemplate step (slot n))\n"
                                    "(defrule order-start (tool-is order-test) =>\n"
                                    "  (assert (step (n 1))) (assert (step (n 2))))\n"
                                    "(defrule order-step (step (n ?n)) => (printout t \"step \" ?n crlf))\n");
    ASSERT_EQ(LoadClipsFile("tool-order.clp"), 1);

    EXPECT_EQ(RunClipsTool("(tool-is order-test)"), 3);
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"step 1", "step 2"}));
    // The reset clears the facts of the last run: it runs the same again.
    CapturedLines().clear();
    EXPECT_EQ(RunClipsTool("(tool-is order-test)"), 3);
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"step 1", "step 2"}));
    // A fact no rule waits for fires nothing.
    EXPECT_EQ(RunClipsTool("(tool-is nothing)"), 0);
}

TEST_F(RuleToolTest, AFactTheEngineRefusesRunsNothing)
{
    EXPECT_EQ(RunClipsTool("(tool-is"), -1);
    EXPECT_EQ(RunClipsTool(nullptr), -1);
}

} // namespace
