// Tests of batch runs inside the process: the log's frame, levels and totals,
// the second run of a process, the command language's lines, variables and
// commands, and Python and rule-engine batch files.
//
// The Python interpreter starts once per process, so one test environment
// initialises the program (from the run-time data beside the test program) for
// every test of this program and shuts it down at the end.
#include "batch/batch_support.h"

#include "batch/batch.h"
#include "gui/app.h"
#include "gui/gui.h"
#include "rules/rules.h"
#include "startup/startup.h"
#include "store/store.h"

#include <algorithm>

namespace {

// Owned by ProgramEnvironment: set in SetUp, deleted and nulled in TearDown, so it is valid only
// while tests run.
ScratchFolder* Home = nullptr;

// googletest calls SetUp before the first test and TearDown after the last. A fatal failure in
// SetUp keeps the tests from running, so they may rely on an initialised program.
class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The home folder has to exist and be in the environment before the settings are read, so
        // that the settings of the person running the tests play no part.
        Home = new ScratchFolder;
        ::setenv("HOME", Home->path().c_str(), 1);
        ::setenv("KORVAN_HOME", KORVAN_BIN_DIR, 1);
        ApplicationFolder = KORVAN_BIN_DIR;
        ExecutableName = "korvan";
        AppSetResource("LaunchPath", Home->path().c_str());
        RunMode = 0;
        ConnectOutputRoutes();
        // The two calls report success in opposite ways: reading the settings returns 1,
        // initialising the application returns 0.
        ASSERT_EQ(ReadSettingsFile(), 1);
        ASSERT_EQ(InitApplication(), 0);
    }
    void TearDown() override
    {
        // Shutting down comes before the folder is deleted, because HOME and LaunchPath still
        // point into it.
        ShutDownApplication();
        delete Home;
        Home = nullptr;
    }
};

// Initialising this constant registers the environment before main runs the tests. googletest
// takes ownership of the object, so nothing here deletes it.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

// The log of a first run up to the batch file's own lines.
std::string FirstRunHead(const std::string& folder)
{
    return "Korvan 2020.0.0.22\n\n<date>\n\nWorking directory: " + folder + "\nReading result macros\n";
}

// Batch runs work on process-wide state: the open log, the first-run flag, the variables, the run
// mode and the current folder. This fixture sets that state before each test and clears up after
// it, so tests can run in any order.
class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved first, because a cd command in a batch file moves the whole process and TearDown
        // has to lead it back.
        savedFolder_ = AppGetCurrentDir();
        CloseBatchLog();
        // With the log closed as well, the next run logs the head that FirstRunHead gives; left
        // false, it would begin with the separator line of a later run.
        FirstBatchRun = true;
        BatchVariables = {};
        RunMode = 0;
        // Batch files named without a folder are looked up here, and batch_log.txt is written
        // here.
        AppSetResource("WorkBatchPath", folder_.path().c_str());
    }
    void TearDown() override
    {
        CloseBatchLog();
        BatchVariables = {};
        ConnectOutputRoutes();
        // TearDown runs before folder_ is destroyed, so the process has left the scratch folder by
        // then.
        AppChangeDir(savedFolder_.c_str());
    }

    // Returns non-zero when the batch file ran to its end and 0 when it was interrupted, the
    // reverse of the program's exit code. A non-zero result doesn't mean a log without errors: an
    // undefined variable can be counted while the run still finishes.
    int Run(const std::string& name)
    {
        BatchFileName = name;
        return RunBatchFile(1);
    }

    std::string Log() const { return WithDatesMarked(ReadWholeFile(folder_ / "batch_log.txt")); }

    // The log after the line that names the batch file.
    std::string LogAfterReading() const
    {
        // Takes the first such line in the log, so a test with several runs must start a new log
        // before each one it checks this way. The line is written before the file is opened, so it
        // is there even for a missing file; without it the result is empty.
        std::string log = Log();
        size_t reading = log.find("Reading batch file '");
        return reading == std::string::npos ? std::string() : log.substr(log.find('\n', reading) + 1);
    }

    ScratchFolder folder_;
    std::string savedFolder_;
};

TEST_F(BatchRunTest, FirstRunLogsHeaderEchoedLinesPrefixesAndTotals)
{
    folder_.Write("log.kba", "# remark\n"
                             "   # indented remark\n"
                             "frobnicate now\n"
                             "include part.kba $5\n"
                             "Twiddle\n");
    folder_.Write("part.kba", "cd .\n");

    EXPECT_NE(Run("log.kba"), 0);

    EXPECT_EQ(Log(), FirstRunHead(folder_.path()) +
                         "\nReading batch file 'log.kba'\n"
                         "(  1) # remark \n"
                         "(  2)    # indented remark \n"
                         "(  3) frobnicate now \n"
                         "Warning: Check syntax (unknown command 'frobnicate')\n"
                         "(  4) include part.kba $5 \n"
                         "Error: Variable $5 is undefined (use command line option -p)\n"
                         "\n"
                         "      Reading include file 'part.kba'\n"
                         "(  1) cd . \n"
                         "      End of 'part.kba'\n"
                         "\n"
                         "(  5) Twiddle \n"
                         "Warning: Check syntax (unknown command 'twiddle')\n"
                         "End of batch file 'log.kba'\n"
                         "\n"
                         "1 error \n"
                         "2 warnings\n"
                         "\n");
}

TEST_F(BatchRunTest, SecondRunOfTheProcessAppendsAfterTheSeparator)
{
    folder_.Write("clean.kba", "cd .\n");
    // The part both runs share. The second run puts the separator, the date and the working
    // directory before it, but not the version line, which belongs to the opening of the log.
    const std::string run = "\nReading batch file 'clean.kba'\n"
                            "(  1) cd . \n"
                            "End of batch file 'clean.kba'\n"
                            "\n"
                            "(No errors or warnings:)\n"
                            "\n";

    EXPECT_NE(Run("clean.kba"), 0);
    EXPECT_NE(Run("clean.kba"), 0);

    EXPECT_EQ(Log(), FirstRunHead(folder_.path()) + run + "________________________\n<date>\n\n"
                         + "Working directory: " + folder_.path() + "\nReading result macros\n" + run);
}

TEST_F(BatchRunTest, BatchVariablesAreListedUpToTheFirstUndefinedAndSubstituted)
{
    std::filesystem::create_directory(folder_ / "sub");
    folder_.Write("vars.kba", "cd $1\n");
    BatchVariables[0] = "run7";
    BatchVariables[1] = "sub";
    // Index 2 stays undefined, so the listing stops after $1 and this value must not appear in the
    // log.
    BatchVariables[3] = "late";

    EXPECT_NE(Run("vars.kba"), 0);

    std::string log = Log();
    EXPECT_NE(log.find("Reading result macros\n"
                       "\nBatch file variables:\n"
                       "$0 = 'run7'\n"
                       "$1 = 'sub'\n"
                       "\nReading batch file 'vars.kba'\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("late"), std::string::npos);
    // The line cd $1 became cd sub, taken relative to the batch folder, and it really moved the
    // process.
    EXPECT_EQ(std::filesystem::path(AppGetCurrentDir()), std::filesystem::path(folder_ / "sub"));
}

TEST_F(BatchRunTest, UndefinedVariableLosesTheTokenAndTheCommandReportsItsMissingArgument)
{
    // One line gives two errors: $2 is dropped with the first, which leaves cd without its
    // argument for the second. That failure interrupts the run, so frobnicate is neither echoed
    // nor warned about.
    folder_.Write("undefined.kba", "cd $2\nfrobnicate\n");

    EXPECT_EQ(Run("undefined.kba"), 0);

    EXPECT_EQ(LogAfterReading(), "(  1) cd $2 \n"
                                 "Error: Variable $2 is undefined (use command line option -p)\n"
                                 "Error: Command 'cd' requires path as a parameter\n"
                                 "Interrupted batch file 'undefined.kba'\n"
                                 "\n"
                                 "2 errors\n"
                                 "0 warnings\n"
                                 "\n");
}

TEST_F(BatchRunTest, CommandWordsIgnoreCaseAndAFailingCommandInterrupts)
{
    // The failed open ends the run, so the third line never reaches the log.
    folder_.Write("words.kba", "CD .\nOpen MyCase\ncd .\n");

    EXPECT_EQ(Run("words.kba"), 0);

    EXPECT_EQ(LogAfterReading(), "(  1) CD . \n"
                                 "(  2) Open MyCase \n"
                                 "Error: Failed to open case 'MyCase'\n"
                                 "Interrupted batch file 'words.kba'\n"
                                 "\n"
                                 "1 error \n"
                                 "0 warnings\n"
                                 "\n");
}

TEST_F(BatchRunTest, LongLinesAreReadEchoedAndReportedWhole)
{
    // The line is 3000 + 1 + 2000 = 5001 characters long, and a fixed-size buffer anywhere between
    // reading and logging would cut it.
    const std::string word(3000, 'w');
    folder_.Write("long.kba", word + " " + std::string(2000, 'a') + "\n");

    EXPECT_EQ(Run("long.kba"), 1);

    EXPECT_EQ(LogAfterReading(), "(  1) " + word + " " + std::string(2000, 'a') + " \n"
                                     + "Warning: Check syntax (unknown command '" + word + "')\n"
                                     + "End of batch file 'long.kba'\n\n0 errors\n1 warning \n\n");
}

TEST_F(BatchRunTest, RunnerIsChosenByTheFileNameEnding)
{
    folder_.Write("LOUD.KBA", "frobnicate\n");
    // Holds the same unknown command as LOUD.KBA, but the ending selects no runner: nothing is
    // echoed or warned about, and the run still counts as finished.
    folder_.Write("notes.txt", "frobnicate\n");
    struct Case {
        const char* name;
        int result;
        std::string logAfterReading;
    };
    const Case cases[] = {
        {"LOUD.KBA", 1,
         "(  1) frobnicate \nWarning: Check syntax (unknown command 'frobnicate')\n"
         "End of batch file 'LOUD.KBA'\n\n0 errors\n1 warning \n\n"},
        {"notes.txt", 1, "End of batch file 'notes.txt'\n\n(No errors or warnings:)\n\n"},
        {"missing.kba", 0,
         "Error: Error opening batch file '" + (folder_ / "missing.kba") + "'\n"
             + "Interrupted batch file 'missing.kba'\n\n1 error \n0 warnings\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the log makes the next run start batch_log.txt afresh. Otherwise LogAfterReading
        // would find the first case's lines each time.
        CloseBatchLog();
        FirstBatchRun = true;
        // Compares only zero against non-zero, since that is what tells an interrupted run from a
        // finished one.
        EXPECT_EQ(Run(c.name) != 0, c.result != 0);
        EXPECT_EQ(LogAfterReading(), c.logAfterReading);
    }
}

TEST_F(BatchRunTest, PythonScriptPrintsReachTheLogLineByLine)
{
    folder_.Write("print.py", BatchFixture("print.py"));

    EXPECT_EQ(Run("print.py"), 1);

    // The line with the percent sign shows that printed text is logged as it is and not taken for
    // a format string.
    EXPECT_EQ(LogAfterReading(), "first line\n"
                                 "a 1\n"
                                 "100% done\n"
                                 "End of batch file 'print.py'\n"
                                 "\n"
                                 "(No errors or warnings:)\n"
                                 "\n");
}

TEST_F(BatchRunTest, PythonScriptThatRaisesIsAnErrorWithItsTracebackAndInterrupts)
{
    folder_.Write("raise.py", BatchFixture("raise.py"));

    EXPECT_EQ(Run("raise.py"), 0);

    std::string log = LogAfterReading();
    // rfind with position 0 tests for a prefix. The stack lines between this start and the
    // ValueError line are left out of the comparison, as they depend on paths and the Python
    // version.
    EXPECT_EQ(log.rfind("before the failure\n"
                        "Error: Error reading file 'raise.py'\n"
                        "Traceback (most recent call last):\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("ValueError: batch script failed on purpose\n"
                       "Interrupted batch file 'raise.py'\n"
                       "\n"
                       "1 error \n"
                       "0 warnings\n"
                       "\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("No errors"), std::string::npos);
}

// An error the engine reports (here a call of an undefined function) is a
// counted error line; the engine goes on with the next command.
TEST_F(BatchRunTest, EngineErrorsOfARuleBatchAreCountedErrorLines)
{
    folder_.Write("broken.kvb", "(no-such-function 1)\n(printout t \"went on\" crlf)\n");

    // Zero although the engine went on to the second command: for a rule batch, an error counted
    // along the way is enough to make the run an interrupted one.
    EXPECT_EQ(Run("broken.kvb"), 0);
    EXPECT_EQ(LogAfterReading(), "\n"
                                 "Error: [EXPRNPSR3] Missing function declaration for no-such-function.\n"
                                 "went on\n"
                                 "Interrupted batch file 'broken.kvb'\n"
                                 "\n"
                                 "1 error \n"
                                 "0 warnings\n"
                                 "\n");
}

TEST_F(BatchRunTest, RuleEngineBatchRunsThroughTheEngineAndAMissingOneIsAnError)
{
    folder_.Write("hello.kvb", BatchFixture("hello.kvb"));

    EXPECT_EQ(Run("hello.kvb"), 1);
    EXPECT_EQ(LogAfterReading(), "hello from the rule engine\n"
                                 "sum 3\n"
                                 "End of batch file 'hello.kvb'\n"
                                 "\n"
                                 "(No errors or warnings:)\n"
                                 "\n");

    // A new log is needed here, because LogAfterReading would otherwise return the lines of
    // hello.kvb again.
    CloseBatchLog();
    FirstBatchRun = true;
    EXPECT_EQ(Run("absent.kvb"), 0);
    std::string log = LogAfterReading();
    // The check stops at the closing quote, so whatever the message adds after the path is left
    // open.
    EXPECT_EQ(log.rfind("Error: Cannot open rule batch file '" + (folder_ / "absent.kvb") + "'", 0), 0u) << log;
    EXPECT_NE(log.find("Interrupted batch file 'absent.kvb'\n\n1 error \n0 warnings\n\n"), std::string::npos)
        << log;
}

TEST_F(BatchRunTest, IncludeOfItselfStopsAtTheNestingLimit)
{
    folder_.Write("self.kba", "include self.kba\n");

    // The file never ends the recursion itself. Sixteen includes are announced, the next one is
    // refused with an error, and that failure passes up through the open levels until the batch
    // file itself is interrupted.
    EXPECT_EQ(Run("self.kba"), 0);

    std::string log = Log();
    size_t includes = 0;
    for (size_t at = log.find("Reading include file"); at != std::string::npos;
         at = log.find("Reading include file", at + 1))
        ++includes;
    EXPECT_EQ(includes, 16u);
    EXPECT_NE(log.find("included files nested more than 16 deep"), std::string::npos) << log;
    EXPECT_NE(log.find("Interrupted batch file 'self.kba'"), std::string::npos);
}

// The one rule-file folder of the rule-file include test.
std::string RuleFolder;

// Serves as the list of rule folders: index 0 gives the one folder, and an empty optional for
// other indexes marks the end. The folder comes from RuleFolder because the index is the only
// parameter.
std::optional<std::string> ScratchRuleFolder(int index)
{
    return index == 0 ? std::optional<std::string>(RuleFolder) : std::nullopt;
}

TEST_F(BatchRunTest, IncludeOfARuleFileCallsItsFunctionAndNeedsOne)
{
    RuleFolder = folder_.path();
    SetClipsPathSource(ScratchRuleFolder);
    folder_.Write("greet.clp", "(deffunction greet (?who ?what) (printout t \"hello \" ?who \" \" ?what crlf))\n");
    // For a rule file, include takes the file, then a function, then that function's arguments, so
    // the first line calls greet with composite and laminate. The second line names no function;
    // the error comes only after the file has been announced, and it interrupts both the include
    // and the batch file.
    folder_.Write("rules.kba", "include greet.clp greet composite laminate\ninclude greet.clp\n");

    EXPECT_EQ(Run("rules.kba"), 0);

    EXPECT_EQ(LogAfterReading(), "(  1) include greet.clp greet composite laminate \n"
                                 "\n"
                                 "      Reading include file 'greet.clp'\n"
                                 "hello composite laminate\n"
                                 "      End of 'greet.clp'\n"
                                 "\n"
                                 "(  2) include greet.clp \n"
                                 "\n"
                                 "      Reading include file 'greet.clp'\n"
                                 "Error: 'include' requires two parameters\n"
                                 "\n"
                                 "      Interrupted 'greet.clp'\n"
                                 "\n"
                                 "Interrupted batch file 'rules.kba'\n"
                                 "\n"
                                 "1 error \n"
                                 "0 warnings\n"
                                 "\n");
}

TEST_F(BatchRunTest, MessagesAndQuestionsDuringABatchRunBecomeLogLines)
{
    // Set by hand because no RunBatchFile call is made here. That is also why the expected log has
    // the version line but no date or working directory.
    RunMode = RUN_BATCH;
    // The percent sign is in the argument, not the format, so the test fails if the finished
    // message is formatted a second time on its way to the log.
    AppMessage(nullptr, "%s", "100% sure");
    EXPECT_EQ(AppQuestion(nullptr, 1, 0, "Overwrite %s?", "case.kdf"), ANSWER_NO);
    // Closing writes this last line, then the totals. The messages and the question above count as
    // neither errors nor warnings.
    BatchLog(BL_CLOSE, "done");
    RunMode = 0;

    EXPECT_EQ(Log(), "Korvan 2020.0.0.22\n\n"
                     "100% sure\n"
                     "Question: Overwrite case.kdf? [answered No by default]\n"
                     "done\n"
                     "(No errors or warnings:)\n\n");
}

TEST(BatchLogTest, LogThatCannotBeOpenedIsReportedOnceAndItsLinesGoToStderr)
{
    // An open log would go on being used; only after closing does the next line have to open the
    // file in the new, impossible folder.
    CloseBatchLog();
    AppSetResource("WorkBatchPath", "/nonexistent/korvan/folder");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    BatchLog(BL_PLAIN, "first");
    // The second line must not repeat the report on standard output. It still gets its level
    // prefix, although it goes to standard error.
    BatchLog(BL_ERROR, "second");
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    CloseBatchLog();

    EXPECT_EQ(out, "Error opening log file '/nonexistent/korvan/folder/batch_log.txt'\n");
    EXPECT_EQ(err, "first\nError: second\n");
}

// ---------------------------------------------------------------------------
// Lines and tokens
// ---------------------------------------------------------------------------

TEST(ReadBatchLineTest, JoinsContinuationsAndReadsLinesOfAnyLength)
{
    const std::string longWord(5000, 'x');
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    // A line end becomes one space, with or without a carriage return, and a last line without one
    // gets none. A backslash before the line end also becomes one space and joins the lines: the
    // space after add, that one and the two before b make the four in the third case. A backslash
    // elsewhere stays.
    const Case cases[] = {
        {"open a\nsave\n", {"open a ", "save "}},
        {"open a\r\nsave\r\n", {"open a ", "save "}},
        {"add \\\n  b\nnext\n", {"add    b ", "next "}},
        {"add \\\r\n b\n", {"add   b "}},
        {"a\\b\n", {"a\\b "}},
        {"last", {"last"}},
        {"\n\n", {" ", " "}},
        {"set " + longWord + "\nafter\n", {"set " + longWord + " ", "after "}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        std::istringstream file(c.input);
        std::vector<std::string> lines;
        std::string line;
        // Length 0 means the end of the input. An empty line can't stop the loop early, because
        // its line end leaves a single space and so length 1.
        while (size_t length = ReadBatchLine(line, file)) {
            EXPECT_EQ(length, line.size());
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(NextBatchTokenTest, SplitsQuotesAndSubstitutesTheFirstVariable)
{
    BatchVariables = {};
    BatchVariables[1] = "run7";
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // Only the first dollar sign of a token is looked at. In $a$1 no digit follows it, so the
    // later $1 stays too; in x$1y$1 the first becomes run7 and the second stays. A lone dollar
    // sign is kept.
    const Case cases[] = {
        {"a  b\tc\n", {"a", "b", "c"}},
        {"  \"two words\" x", {"two words", "x"}},
        {"out_$1.txt", {"out_run7.txt"}},
        {"$a$1 x$1y$1 $ $1", {"$a$1", "xrun7y$1", "$", "run7"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        std::vector<std::string> tokens;
        bool first = true;
        // The first call hands over the text and later calls carry on from where the last one
        // stopped, so the position is shared state and two texts can't be split in turns. The text
        // is a copy because the function wants a writable buffer.
        while (std::optional<std::string> token = NextBatchToken(text.data(), first)) {
            first = false;
            tokens.push_back(*token);
        }
        EXPECT_EQ(tokens, c.tokens);
        // An empty result alone doesn't prove the end, since a token lost to an undefined variable
        // gives one too; this call tells the two apart.
        EXPECT_TRUE(BatchTokensExhausted());
    }
    BatchVariables = {};
}

TEST(NextBatchTokenTest, UndefinedVariableLosesOnlyItsTokenAfterAnError)
{
    ScratchFolder folder;
    CloseBatchLog();
    AppSetResource("WorkBatchPath", folder.path().c_str());
    BatchVariables = {};
    std::string text = "$3 next";

    // The lost token gives an empty result while text remains, so a caller that stops at the first
    // empty result would miss the word after it.
    EXPECT_EQ(NextBatchToken(text.data(), 1), std::nullopt);
    EXPECT_FALSE(BatchTokensExhausted());
    // A continuing call doesn't need the text, so null is allowed here.
    EXPECT_EQ(NextBatchToken(nullptr, 0), "next");
    // Closed before reading, so that buffered lines are in the file.
    CloseBatchLog();

    EXPECT_EQ(ReadWholeFile(folder / "batch_log.txt"),
              "Korvan 2020.0.0.22\n\nError: Variable $3 is undefined (use command line option -p)\n");
}

TEST(TrimRightTest, RemovesTrailingWhiteSpaceOnly)
{
    char text[] = "  keep me \t\r\n";
    TrimRight(text);
    EXPECT_STREQ(text, "  keep me");
    // Passes if it returns: a null pointer has to be accepted and left alone.
    TrimRight(nullptr);
}

TEST(BatchCommandTableTest, HoldsTheSixteenCommandsInOrderAndTheEndRow)
{
    // The order is part of the check. A new command needs its name here at the same position as
    // its table row, because the loop below reads one name for each of the BATCH_COMMAND_COUNT
    // rows.
    const char* names[] = {"open",         "save",         "read",    "select",     "do",
                           "initanalysis", "set",          "delete",  "add_layer",  "delete_layer",
                           "modify_layer", "include",      "init_clips", "scenario", "cd",
                           "read_ilss"};
    for (int i = 0; i < BATCH_COMMAND_COUNT; ++i) {
        EXPECT_STREQ(BatchCommandTable[i].name, names[i]);
        EXPECT_NE(BatchCommandTable[i].handler, nullptr);
        EXPECT_EQ(FindBatchCommand(names[i]), &BatchCommandTable[i]);
    }
    // The end row sits just past the counted ones and has no handler.
    EXPECT_STREQ(BatchCommandTable[BATCH_COMMAND_COUNT].name, "dummy-I_am_last!");
    EXPECT_EQ(BatchCommandTable[BATCH_COMMAND_COUNT].handler, nullptr);
    // The lookup itself is case-sensitive. Batch files may still write Open or CD, so the word has
    // to be put in lower case before it gets here.
    EXPECT_EQ(FindBatchCommand("Open"), nullptr);
    // The end row must not be found by its name, or a batch line could reach a null handler.
    EXPECT_EQ(FindBatchCommand("dummy-I_am_last!"), nullptr);
}

// ---------------------------------------------------------------------------
// What start-up read
// ---------------------------------------------------------------------------

TEST(StartUpDataTest, HelpTopicsAndOptionDefaultsComeFromTheShippedFiles)
{
    // No set-up is needed in this test: ProgramEnvironment has already read the run-time files,
    // and changing the shipped values means changing these numbers.
    EXPECT_EQ(HelpTopics[2].file, "userg.htm");
    EXPECT_EQ(HelpTopics[228].file, "notbuilt.htm");
    // Fatal on purpose, since the lines below read through this pointer.
    ASSERT_NE(SystemOptionsSnapshot, nullptr);
    EXPECT_EQ(GetItemIntVar(SystemOptionsSnapshot, VRG_FileFormat), 450);
    EXPECT_EQ(GetItemIntVar(SystemOptionsSnapshot, VRG_ROI_Width), 45);
    // This getter takes the variable first and the item second, the reverse of GetItemIntVar.
    // Exact comparison works because -0.5 has an exact binary form.
    EXPECT_EQ(GetItemDoubleVar(VRG_Tsai_Wu_F_12, SystemOptionsSnapshot), -0.5);
    ASSERT_NE(OptionsDefaultsItem, nullptr);
    EXPECT_EQ(GetItemIntVar(OptionsDefaultsItem, VRG_AO_Autosave), 5);
}

} // namespace
