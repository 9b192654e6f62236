// Tests of the rule-engine environment: creation, output routing, batches of
// engine commands, clear and reset.
#include "rules/script_support.h"

#include "rules/rules.h"

#include <algorithm>

namespace {

// One environment for the process, as in the program.
class RuleEngineEnvironment : public ::testing::Environment {
public:
    // The sink and the path source go in before the engine is created, so whatever creation prints
    // or looks up already passes through the tests' own functions. A fatal failure here makes
    // googletest skip the tests, as none of them could run without the engine.
    void SetUp() override
    {
        SetClipsOutputSink(CaptureLine);
        SetClipsPathSource(TestFolderEntry);
        ASSERT_EQ(CreateClipsEnvironment(), 0);
    }
};

// The variable exists for its initializer: registration has to happen during static
// initialization, before the tests are run. Googletest takes ownership of the object and deletes
// it, so nothing here may do so.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new RuleEngineEnvironment);

class ClipsBatchTest : public ::testing::Test {
protected:
    // The captured lines are shared by the whole process, so a test would otherwise see the output
    // of the one before it.
    void SetUp() override { CapturedLines().clear(); }

    // Runs `text` as a batch of engine commands and returns its result.
    int RunBatchText(const std::string& text)
    {
        std::string reason;
        const int ran = RunClipsBatchFile(folder_.Write("batch.kvb", text).c_str(), reason);
        // The reason tells of a file that could not be run, not of errors inside the batch: a
        // command the engine rejects leaves it empty and the result at 1.
        EXPECT_TRUE(reason.empty()) << reason;
        return ran;
    }

    // Compares whole lines, not parts of them: "probe 7" is not found in a line "probe 77".
    bool Captured(const std::string& line) const
    {
        const auto& lines = CapturedLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    ScratchFolder folder_;
};

TEST(ClipsEnvironment, IsCreatedOnceAndStays)
{
    void* environment = GetClipsEnvironment();
    ASSERT_NE(environment, nullptr);
    // A second creation reports success and changes nothing; the pointer taken before it must stay
    // valid, since it is compared again below.
    EXPECT_EQ(CreateClipsEnvironment(), 0);
    EXPECT_EQ(GetClipsEnvironment(), environment);
}

TEST_F(ClipsBatchTest, PrintoutsReachTheSinkLineByLine)
{
    std::string reason;
    ASSERT_EQ(RunClipsBatchFile(TestDataPath("batch/hello.kvb").c_str(), reason), 1) << reason;
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"hello from the rule engine", "sum 3"}));
}

TEST_F(ClipsBatchTest, FileThatCannotBeOpenedFailsWithItsReason)
{
    struct Case {
        std::string path;
        const char* why;
    };
    // On Linux a folder can be opened for reading and fails at the first read, so the second case
    // catches a check that looks at the opening alone.
    const Case cases[] = {
        {folder_ / "missing.kvb", "No such file or directory"},
        {folder_.path(), "Is a directory"},
    };
    for (const Case& failing : cases) {
        SCOPED_TRACE(failing.path);
        std::string reason;
        EXPECT_EQ(RunClipsBatchFile(failing.path.c_str(), reason), 0);
        EXPECT_NE(reason.find("'" + failing.path + "'"), std::string::npos) << reason;
        EXPECT_NE(reason.find(failing.why), std::string::npos) << reason;
    }
    EXPECT_TRUE(CapturedLines().empty()) << "the engine must not report the file a second time";
}

TEST_F(ClipsBatchTest, EngineErrorsAreOutputAndTheBatchGoesOn)
{
    // The unknown function in the middle is the error under test. The result is still 1, and the
    // command after it must run.
    EXPECT_EQ(RunBatchText("(printout t \"before\" crlf)\n(no-such-function)\n"
                           "(printout t \"after\" crlf)\n"),
              1);
    const auto& lines = CapturedLines();
    const auto before = std::find(lines.begin(), lines.end(), "before");
    const auto after = std::find(lines.begin(), lines.end(), "after");
    ASSERT_NE(before, lines.end());
    ASSERT_NE(after, lines.end());
    // Adjacent lines would give a distance of 1, so anything greater proves at least one line of
    // engine output between them.
    EXPECT_GT(after - before, 1) << "the engine's error message lies between the two lines";
}

TEST_F(ClipsBatchTest, UnfinishedLastLineAndLongLinesAreHandedOnWhole)
{
    const std::string longText(3000, 'x');
    // The second printout has no crlf, so its text is still pending when the batch ends and has to
    // be flushed then. The 3000 characters must arrive as one entry, not cut into several.
    EXPECT_EQ(RunBatchText("(printout t \"" + longText + "\" crlf)\n(printout t \"no newline\")\n"), 1);
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{longText, "no newline"}));
}

TEST_F(ClipsBatchTest, ResetKeepsConstructsAndClearRemovesThem)
{
    // Sets up one of each kind: a function, which is a construct and survives a reset, and a fact,
    // which does not.
    RunBatchText("(deffunction probe () 7)\n(assert (marker))\n");
    ResetClipsEnvironment();
    RunBatchText("(printout t \"probe \" (probe) crlf)\n"
                 "(printout t \"facts \" (length$ (find-all-facts ((?f initial-fact)) TRUE))"
                 " \" \" (length$ (find-all-facts ((?f marker)) TRUE)) crlf)\n");
    EXPECT_TRUE(Captured("probe 7"));
    EXPECT_TRUE(Captured("facts 1 0")) << "reset leaves only the initial fact";

    // Without this the "probe 7" captured after the reset would still be in the list and the check
    // below would fail.
    CapturedLines().clear();
    ClearClipsEnvironment();
    RunBatchText("(printout t \"probe \" (probe) crlf)\n");
    EXPECT_FALSE(Captured("probe 7"));
    EXPECT_FALSE(CapturedLines().empty()) << "calling a cleared function is an engine error";
}

TEST_F(ClipsBatchTest, StandardInputIsEmptySoNothingWaits)
{
    // An engine read at the end of input yields the symbol EOF. If standard input were the real
    // one, both calls could block the test run.
    EXPECT_EQ(RunBatchText("(printout t \"read \" (read) crlf)\n"
                           "(printout t \"readline \" (readline) crlf)\n"),
              1);
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"read EOF", "readline EOF"}));
}

TEST(ClipsOutputSink, NullRestoresStderr)
{
    ScratchFolder folder;
    const std::string path = folder.Write("stderr.kvb", "(printout t \"to stderr\" crlf)\n");
    SetClipsOutputSink(nullptr);
    std::string reason;
    ::testing::internal::CaptureStderr();
    RunClipsBatchFile(path.c_str(), reason);
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The sink belongs to the whole process, so it must be put back here, or later tests would
    // find no captured lines.
    SetClipsOutputSink(CaptureLine);
    EXPECT_EQ(written, "to stderr\n");
}

TEST(OutputLineBuffer, AssemblesPiecesIntoLines)
{
    CapturedLines().clear();
    OutputLineBuffer buffer;
    // Three pieces form one line: "a" and " 1" are held back until the newline arrives, which
    // itself is not handed on. In the next call "partial" has no newline and stays in the buffer.
    buffer.Append("a", CaptureLine);
    buffer.Append(" 1", CaptureLine);
    buffer.Append("\n", CaptureLine);
    buffer.Append("two\nlines\npartial", CaptureLine);
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"a 1", "two", "lines"}));
    buffer.Flush(CaptureLine);
    // The second flush finds nothing pending and must not hand on an empty line.
    buffer.Flush(CaptureLine);
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"a 1", "two", "lines", "partial"}));
}

} // namespace
