// Tests of the command line: the arguments joined into one line and the line
// parsed into run-mode bits, the batch file and folder, the batch variables and
// the case to open.
#include "support/scratch.h"
#include "batch/batch.h"
#include "gui/app.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {


// Joins the arguments as the program's entry does (a program name first).
std::optional<std::string> Joined(const std::vector<std::string>& arguments)
{
    // JoinArguments passes over the first entry, so the list starts with a program name. The
    // pointers refer to the caller's strings, which outlive the call.
    std::vector<const char*> argv = {"korvan"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return JoinArguments(static_cast<int>(argv.size()), argv.data());
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is written to the launch folder, so one left open by an earlier test is closed
        // before the path moves to this test's scratch folder.
        CloseBatchLog();
        AppSetResource("LaunchPath", launch_.path().c_str());
    }
    void TearDown() override
    {
        // Runs before the scratch folder member is destroyed, so the log is not still open in a
        // folder that is going away.
        CloseBatchLog();
        BatchVariables = {};
    }

    // An empty argument list yields no line at all and is passed on as a null pointer, which the
    // parser must accept.
    int Parse(const std::vector<std::string>& arguments)
    {
        std::optional<std::string> line = Joined(arguments);
        return ParseCommandLine(line ? line->c_str() : nullptr);
    }

    // An unset resource reads as an empty string, so a missing path fails a comparison instead of
    // throwing.
    std::string WorkBatchPath() const { return AppGetResource("WorkBatchPath", 0).value_or(""); }

    ScratchFolder launch_;
};

TEST(JoinArgumentsTest, JoinsWithBlanksAndQuotesArgumentsHoldingBlanks)
{
    // No arguments give no value, which is distinct from an empty line.
    EXPECT_EQ(Joined({}), std::nullopt);
    EXPECT_EQ(Joined({"-w"}), "-w");
    EXPECT_EQ(Joined({"-b", "my jobs/run one.kba", "-p", "a"}), "-b \"my jobs/run one.kba\" -p a");
}

TEST_F(CommandLineTest, OptionsGiveRunModeBatchFileAndBatchVariables)
{
    const std::string launch = launch_.path();
    const std::vector<std::string> tenValues = {"sub", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // One command line with the state expected after it; the parser leaves its results in globals,
    // which the loop below reads.
    struct Case {
        std::vector<std::string> arguments;
        int runMode;
        std::string batchFileName;
        std::string batchFolder; // also WorkBatchPath; the launch folder when empty
        std::vector<std::string> variables; // $0, $1, ... defined, the rest undefined
    };
    std::vector<std::string> tenThenBatch = {"-p"};
    tenThenBatch.insert(tenThenBatch.end(), tenValues.begin(), tenValues.end());
    // The option -p takes at most ten values. The ten fill $0 to $9, "spare" is dropped, and -b
    // counts as an option again. $0 is "sub", so "$0/run.kba" resolves to run.kba in the folder
    // sub.
    tenThenBatch.insert(tenThenBatch.end(), {"spare", "-b", "$0/run.kba"});
    // The rows fix how options combine. After -p, "-b" is swallowed as a value while fewer than
    // ten are filled. -w adds its bit to batch or service mode, but -s replaces the batch bit and
    // leaves the batch file name set. An option lacking its value, or an unknown one such as -ox,
    // falls back to the windowed mode.
    const Case cases[] = {
        {{}, RUN_WINDOWED, "", "", {}},
        {{"-b", "run.kba"}, RUN_BATCH, "run.kba", launch, {}},
        {{"-b", "jobs/run.kba"}, RUN_BATCH, "run.kba", launch + "/jobs", {}},
        {{"-b", "./jobs/../jobs/run.kba"}, RUN_BATCH, "run.kba", launch + "/jobs", {}},
        {{"-b", "/srv/korvan/run.kba"}, RUN_BATCH, "run.kba", "/srv/korvan", {}},
        {{"-batch", "run.kba"}, RUN_BATCH, "run.kba", launch, {}},
        {{"-b"}, RUN_WINDOWED, "", "", {}},
        {{"-b", launch + "/my jobs/run one.kba"}, RUN_BATCH, "run one.kba", launch + "/my jobs", {}},
        {{"-p", "a", "b", "c"}, RUN_WINDOWED, "", "", {"a", "b", "c"}},
        {{"-p", "a", "-b", "run.kba"}, RUN_WINDOWED, "", "", {"a", "-b", "run.kba"}},
        {{"-p", "two words", "x"}, RUN_WINDOWED, "", "", {"two words", "x"}},
        {tenThenBatch, RUN_BATCH, "run.kba", launch + "/sub", tenValues},
        {{"-w"}, RUN_WINDOWED, "", "", {}},
        {{"-b", "run.kba", "-w"}, RUN_BATCH | RUN_WINDOWED, "run.kba", launch, {}},
        {{"-w", "-b", "run.kba"}, RUN_BATCH | RUN_WINDOWED, "run.kba", launch, {}},
        {{"-s", "service"}, RUN_SERVICE, "", "", {}},
        {{"-s", "service", "-w"}, RUN_SERVICE | RUN_WINDOWED, "", "", {}},
        {{"-b", "run.kba", "-s", "service"}, RUN_SERVICE, "run.kba", launch, {}},
        {{"-od", "results.csv"}, RUN_IMPORT | RUN_WINDOWED, "results.csv", launch, {}},
        {{"-odb", "out/results.csv"}, RUN_IMPORT, "results.csv", launch + "/out", {}},
        {{"-ox", "results.csv"}, RUN_WINDOWED, "", "", {}},
        {{"-odbx", "results.csv"}, RUN_WINDOWED, "", "", {}},
        {{"hello", "-q", "-b", "run.kba"}, RUN_BATCH, "run.kba", launch, {}},
    };
    // The cases share one process, so a row expecting empty results also shows that the parser
    // clears what the row before it left.
    for (const Case& c : cases) {
        std::ostringstream trace;
        for (const std::string& argument : c.arguments)
            trace << '[' << argument << ']';
        SCOPED_TRACE(trace.str());

        EXPECT_EQ(Parse(c.arguments), c.runMode);
        EXPECT_EQ(BatchFileName, c.batchFileName);
        // Without a batch file the folder is empty, whereas WorkBatchPath falls back to the launch
        // folder.
        EXPECT_EQ(BatchFolder, c.batchFileName.empty() ? "" : c.batchFolder);
        EXPECT_EQ(WorkBatchPath(), c.batchFolder.empty() ? launch : c.batchFolder);
        EXPECT_EQ(StartCasePath, "");
        // Runs over the whole array, not just the expected values, so a variable left over from an
        // earlier case is caught.
        for (size_t k = 0; k < BatchVariables.size(); ++k) {
            if (k < c.variables.size())
                EXPECT_EQ(BatchVariables[k], c.variables[k]) << "$" << k;
            else
                EXPECT_EQ(BatchVariables[k], std::nullopt) << "$" << k;
        }
    }
}

TEST_F(CommandLineTest, SingleExistingCaseFileIsOpenedInTheWindow)
{
    // The blank makes Joined() quote the path, and the capital extension shows that its case
    // doesn't matter.
    const std::string withBlanks = launch_ / "My Case.KDF";
    const std::string plain = launch_ / "plain.kdf";
    std::ofstream(withBlanks) << "[Korvan casefile]\n";
    std::ofstream(plain) << "[Korvan casefile]\n";
    // A folder with the extension of a case file: existing is not enough, it has to be a file.
    std::filesystem::create_directory(launch_ / "folder.kdf");
    struct Case {
        std::vector<std::string> arguments;
        std::string startCasePath;
    };
    // The case is opened only when it is the sole argument; with -w behind it the path stays
    // empty.
    const Case cases[] = {
        {{withBlanks}, withBlanks},
        {{plain}, plain},
        {{launch_ / "absent.kdf"}, ""},
        {{launch_ / "folder.kdf"}, ""},
        {{plain, "-w"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(Parse(c.arguments), RUN_WINDOWED);
        EXPECT_EQ(StartCasePath, c.startCasePath);
        EXPECT_EQ(BatchFileName, "");
    }
    // Passed to the parser directly, since Joined() quotes with double quotes and would never
    // produce this single-quoted form.
    EXPECT_EQ(ParseCommandLine(("'" + plain + "'").c_str()), RUN_WINDOWED);
    EXPECT_EQ(StartCasePath, plain);
}

TEST_F(CommandLineTest, ServiceModeWithoutPathSaysSoAndChangesNothing)
{
    ::testing::internal::CaptureStdout();
    int runMode = Parse({"-b", "run.kba", "-s"});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Service mode requires path parameter\n");
    // The incomplete -s adds no mode, and the batch mode set by the earlier -b stays.
    EXPECT_EQ(runMode, RUN_BATCH);
}

TEST_F(CommandLineTest, UndefinedVariableOnTheCommandLineIsLoggedAndLosesItsToken)
{
    // No -p was given, so $3 has no value. The -b then loses its file and sets no batch bit, which
    // leaves just the mode from -w.
    EXPECT_EQ(Parse({"-b", "$3.kba", "-w"}), RUN_WINDOWED);
    EXPECT_EQ(BatchFileName, "");
    // Closing first makes sure the whole text has reached the file before it is read back.
    CloseBatchLog();

    std::ifstream log(launch_ / "batch_log.txt");
    std::stringstream text;
    text << log.rdbuf();
    // Comparing the whole file also shows that the error is logged just once.
    EXPECT_EQ(text.str(), "Korvan 2020.0.0.22\n\nError: Variable $3 is undefined (use command line option -p)\n");
}

} // namespace
