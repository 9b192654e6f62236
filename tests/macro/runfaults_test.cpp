// End-to-end tests of the faults a user meets through batch files, rule
// batches and scripts: reports over pipes and past the file-size limit, the
// rule engine's (exit), report macros that fail inside rules and scripts,
// batch files run from macros (one log, no endless cycles), and a batch run
// that would read its own log.
#include "batchrun_support.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

// Each test gets a fresh set of input files, runs the program on a short batch through `RunBatch`,
// then judges the exit code, the log and the files left in the work folder. `MacroPath` names the
// work folder, so macros written there can be called by title or by file name.
class RunFaultTest : public ProgramBatchRun {
protected:
    void SetUp() override
    {
        home_.Write("korvanrc", "MacroPath=\"" + work_.path() + "\"\n");
        work_.Write("parts.kmf", "menuid none\ntitle Parts\ntype Vnone\n\"a line\"\n");
        work_.Write("broken.kmf", "menuid none\ntitle Broken\ntype Vnone\n\"before\"\n  nonsense\n");
        work_.Write("ply.txt", "name CFRP\nphys unidirectional\nmech orthotropic\nt 0.125\n"
                               "E_1 1.4e5\nE_2 9000\nG_12 4600\nnu_12 0.3\n");
    }

    bool LogHolds(const std::string& text) const { return Log().find(text) != std::string::npos; }

    // The files of the work folder whose names begin with `prefix`.
    int FilesBeginningWith(const std::string& prefix) const
    {
        int count = 0;
        // With a start position of 0, `rfind` can match only at the beginning of the name, which
        // makes it a prefix test: `report.txt` counts the report itself as well as
        // `report.txt.abc`, while `report.txt.` counts only the latter.
        for (const auto& entry : std::filesystem::directory_iterator(work_.path()))
            count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(RunFaultTest, AReportIsNeverWrittenOverAPipe)
{
    const std::string pipe = work_ / "report.txt";
    // No process reads this pipe, so an ordinary blocking open for writing would wait forever; the
    // program must look at the file type before it opens the report.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    EXPECT_EQ(RunBatch("do Parts report.txt\n"), 1);

    struct stat status {};
    ASSERT_EQ(::stat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe stays a pipe";
    EXPECT_TRUE(LogHolds("Error: Failed to open file '" + pipe + "' (not a regular file)")) << Log();
    // The trailing dot leaves the pipe itself out of the count, so only leftovers with a longer
    // name are found.
    EXPECT_EQ(FilesBeginningWith("report.txt."), 0);
}

TEST_F(RunFaultTest, AReportPastTheFileSizeLimitIsAnErrorLineAndLeavesNoTemporaryFile)
{
    // Every printed line is 60 letters and a newline, so 400 of them make 24 400 bytes, above the
    // limit of 40 x 512 = 20 480.
    std::string lines;
    for (int n = 0; n < 400; ++n)
        lines += "\"" + std::string(60, 'x') + "\"\n";
    work_.Write("long.kmf", "menuid none\ntitle Long\ntype Vnone\n" + lines);
    work_.Write("run.kba", "do Long report.txt\n");
    // 40 blocks of 512 bytes: room for the log, not for the 25 kB report.
    const std::string command = "cd '" + work_.path() + "' && ulimit -f 40 && HOME='" + home_.path() + "' '" +
                                KORVAN_BIN_DIR + "/korvan' -b run.kba >/dev/null 2>&1";
    // The limit is set in the shell that `std::system` starts, so it binds the program but not the
    // test process.
    const int status = std::system(command.c_str());
    // A write past the limit raises SIGXFSZ, which ends a process by default; the program has to
    // survive it to log the error. If the shell outlives a killed program it returns 128 plus the
    // signal number, which the check for 1 catches.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(LogHolds("Error: Failed to open file '" + (work_ / "report.txt") + "' (File too large)")) << Log();
    EXPECT_TRUE(LogHolds("1 error")) << Log();
    // Without the trailing dot, a cut-off report under its final name counts too.
    EXPECT_EQ(FilesBeginningWith("report.txt"), 0);
}

TEST_F(RunFaultTest, ExitInARuleBatchEndsTheProgramCleanly)
{
    EXPECT_EQ(RunBatch("(printout t \"before\" crlf)\n(exit)\n(printout t \"after\" crlf)\n", "run.kvb"), 0);
    EXPECT_TRUE(LogHolds("before")) << Log();
    // The word also stands in the batch text, so this holds only if commands behind the exit are
    // neither run nor echoed.
    EXPECT_FALSE(LogHolds("after")) << Log();
    EXPECT_TRUE(LogHolds("(No errors or warnings:)")) << Log();

    EXPECT_EQ(RunBatch("(exit 3)\n", "run.kvb"), 1) << "a code other than 0 interrupts the run";
}

TEST_F(RunFaultTest, MacroRunsFromRulesReportTheirFailuresAndInterrupt)
{
    struct Case {
        const char* call;
        std::string error;
    };
    // The third error text stops at the parenthesis because the reason after it is left open.
    const Case cases[] = {
        {"(run-macro \"broken.kmf\" \"out.txt\")",
         "Error: Macro 'broken.kmf' not run (compile error in file '" + (work_ / "broken.kmf") + "' on line 5)"},
        {"(run-macro \"missing.kmf\" \"out.txt\")", "Error: Macro not run (macro 'missing.kmf' not found)"},
        {"(run-macro \"parts.kmf\" \"nowhere/out.txt\")", "Error: Failed to open file 'nowhere/out.txt' ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(RunBatch(std::string(c.call) + "\n(printout t \"after\" crlf)\n", "run.kvb"), 1);
        EXPECT_TRUE(LogHolds(c.error)) << Log();
        EXPECT_FALSE(LogHolds("after")) << Log();
    }
}

TEST_F(RunFaultTest, MacroRunsFromScriptsRaise)
{
    // The loop catches three failures and goes on; the last call is outside any `try`, so its
    // exception ends the script, gives the exit code 1 and keeps `after` from being printed.
    EXPECT_EQ(RunBatch("import korvan as k\n"
                       "for macro, output in (('broken.kmf', 'out.txt'), ('missing.kmf', 'out.txt'),\n"
                       "                      ('parts.kmf', 'nowhere/out.txt')):\n"
                       "    try:\n"
                       "        k.RunMacro(macro, output)\n"
                       "        print('no error')\n"
                       "    except k.error as e:\n"
                       "        print('raised', e)\n"
                       "k.RunMacro('broken.kmf', 'out.txt')\n"
                       "print('after')\n",
                       "run.py"),
              1);
    EXPECT_TRUE(LogHolds("raised Macro 'broken.kmf' not run (compile error")) << Log();
    EXPECT_TRUE(LogHolds("raised Cannot locate macro file 'missing.kmf'")) << Log();
    EXPECT_TRUE(LogHolds("raised Failed to open file")) << Log();
    EXPECT_FALSE(LogHolds("no error")) << Log();
    // The newlines on both sides match a printed line only, not the word inside a quoted source
    // line.
    EXPECT_FALSE(LogHolds("\nafter\n")) << Log();
}

TEST_F(RunFaultTest, ABatchFileThatAMacroRunsWritesIntoTheOneLog)
{
    // The missing ply file makes the inner batch fail, and that failure must reach the outer run:
    // exit code 1 and an interrupted `run.kba`.
    work_.Write("inner.kba", "read ply missing.txt\n");
    work_.Write("outer.kmf", "menuid none\ntitle Outer\ntype Vnone\n\"before\"\nrunbatch inner.kba\n\"after\"\n");

    EXPECT_EQ(RunBatch("read ply ply.txt\ndo Outer out.txt\n"), 1);

    const std::string log = Log();
    // This line was logged before the macro started, so it would be gone if the inner batch had
    // begun the log anew.
    EXPECT_NE(log.find("read ply ply.txt"), std::string::npos) << "earlier lines stay\n" << log;
    EXPECT_NE(log.find("Reading batch file 'inner.kba'"), std::string::npos) << log;
    EXPECT_EQ(log.find("(No errors or warnings:)"), std::string::npos) << log;
    EXPECT_NE(log.find("Interrupted batch file 'run.kba'"), std::string::npos) << log;
}

TEST_F(RunFaultTest, ACycleThroughMacrosAndBatchFilesStops)
{
    // The macro calls the batch file twice, so without a guard the runs would double at every
    // level instead of merely nesting.
    work_.Write("loop.kmf", "menuid none\ntitle Loop\ntype Vnone\nrunbatch run.kba\nrunbatch run.kba\n");

    EXPECT_EQ(RunBatch("do Loop out.txt\n"), 1);

    EXPECT_TRUE(LogHolds("Error: Batch file 'run.kba' not run: it is already running")) << Log();
    // The size bound catches a cycle that does stop, but only after many rounds.
    EXPECT_LT(Log().size(), 20000u);
}

TEST_F(RunFaultTest, ABatchRunDoesNotReadItsOwnLog)
{
    // The log is tried both as ply data and as batch commands; a reader whose own output lengthens
    // its input might never reach the end.
    for (const char* line : {"read ply batch_log.txt\n", "include batch_log.txt\n"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(RunBatch(std::string("read ply ply.txt\n") + line), 1);
        EXPECT_TRUE(LogHolds("Input file '" + (work_ / "batch_log.txt") + "' not read: it is the batch log being written"))
            << Log();
        EXPECT_LT(Log().size(), 20000u);
    }
}


TEST_F(RunFaultTest, ARuleFunctionThatCallsItselfStopsWithAnEngineError)
{
    // The function has no end condition, so only the engine's nesting limit can stop it.
    EXPECT_EQ(RunBatch("(deffunction down (?n) (down (+ ?n 1)))\n(down 0)\n(printout t \"goes on\" crlf)\n",
                       "run.kvb"),
              1);
    EXPECT_TRUE(LogHolds("Rule function calls nested deeper than 1000")) << Log();
    // Unlike a failed `run-macro`, this error does not interrupt the batch: the next command still
    // runs, and the error shows in the count and the exit code.
    EXPECT_TRUE(LogHolds("goes on")) << Log();
    EXPECT_TRUE(LogHolds("1 error")) << Log();
}

TEST_F(RunFaultTest, ARuleBatchCommandRunsWhereverItsLineEnds)
{
    // Commands over several lines, strings and comments holding parentheses,
    // and one long command (a text of 200 000 letters).
    const std::string text(200000, 'x');
    EXPECT_EQ(RunBatch("(printout t\n  \"first ) (\" crlf) ; a remark (\n(printout t \"second\" crlf)\n"
                       "(printout t (str-length \"" + text + "\") crlf)\n",
                       "run.kvb"),
              0)
        << Log().substr(0, 2000);
    const std::string log = Log();
    // The three outputs must follow each other directly; 200000 proves that the long text arrived
    // uncut.
    EXPECT_NE(log.find("first ) (\nsecond\n200000\n"), std::string::npos) << log.substr(0, 2000);
}

} // namespace
