// Tests of the envelope tools written in rules: each loads its rule file once
// per program run and starts its rules with its own fact.
#include "rules/script_support.h"

#include "analysis/analysis.h"
#include "rules/rules.h"

namespace {

class EnvelopeToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetClipsOutputSink(CaptureLine);
        SetClipsPathSource(TestFolderEntry);
        ASSERT_EQ(CreateClipsEnvironment(), 0);
    }
    static void TearDownTestSuite()
    {
        SetClipsOutputSink(nullptr);
        SetClipsPathSource(nullptr);
    }
    void SetUp() override
    {
        CapturedLines().clear();
        TestFolders() = {folder_.path()};
    }
    void TearDown() override { TestFolders().clear(); }

    // A tool file whose rule answers the start fact with the text.
    std::string Tool(const char* fact, const char* text)
    {
        return std::string("(defrule envelope-start (tool-is ") + fact + ") => (printout t \"" + text +
               "\" crlf))\n";
    }

    ScratchFolder folder_;
};

TEST_F(EnvelopeToolTest, EachToolLoadsItsRuleFileOnceAndStartsWithItsFact)
{
    folder_.Write("envfdctr.clp", Tool("fd-envelope", "fd envelope"));
    EXPECT_EQ(RunFdEnvelopeTool(), 1);
    EXPECT_EQ(CapturedLines(), std::vector<std::string>{"fd envelope"});

    // A changed file is not read again: the rules of the first load run.
    folder_.Write("envfdctr.clp", Tool("fd-envelope", "changed"));
    CapturedLines().clear();
    EXPECT_EQ(RunFdEnvelopeTool(), 1);
    EXPECT_EQ(CapturedLines(), std::vector<std::string>{"fd envelope"});

    // The carpet-value tool has its own file; its fact does not start the
    // rule of the other tool.
    folder_.Write("envcvctr.clp", "(defrule cv-start (tool-is cv-envelope) => (printout t \"cv envelope\" crlf))\n");
    CapturedLines().clear();
    EXPECT_EQ(RunCvEnvelopeTool(), 1);
    EXPECT_EQ(CapturedLines(), std::vector<std::string>{"cv envelope"});
}

// The program ships both tools' rule files; after the globals and the
// object definitions that start-up loads, they load without errors.
TEST_F(EnvelopeToolTest, TheShippedToolFilesLoad)
{
    TestFolders() = {std::string(KORVAN_BIN_DIR) + "/rules"};
    for (const char* name : {"variable.clp", "envfdobj.clp", "envcvobj.clp"})
        EXPECT_EQ(LoadFromClipsPath(name), 1) << name;
    EXPECT_EQ(LoadFromClipsPath("envfdctr.clp"), 1);
    EXPECT_EQ(LoadFromClipsPath("envcvctr.clp"), 1);
    EXPECT_TRUE(CapturedLines().empty());
}

} // namespace
