// End-to-end tests: the built program run with -b on batch files, its exit
// code and the log it leaves.
#include "batch/batch_support.h"

#include <sys/wait.h>

namespace {

// googletest builds a new fixture object for each test, so home_ and work_ start out fresh and no
// settings file or log carries over between tests.
class ProgramTest : public ::testing::Test {
protected:
    // Runs the program in `workFolder` with the arguments (already quoted for
    // the shell), $HOME being the scratch folder; returns its exit code.
    int RunProgram(const std::string& arguments, const std::string& workFolder)
    {
        // The && keeps the program from starting in the wrong folder when cd fails. Paths stand in
        // single quotes, so they must not contain one; the arguments are left bare for the shell
        // to split. Output goes to the home folder, which keeps the work folder free of it.
        const std::string command = "cd '" + workFolder + "' && HOME='" + home_.path() + "' '"
            + KORVAN_BIN_DIR + "/korvan' " + arguments + " >'" + (home_ / "output.txt") + "' 2>&1";
        int status = std::system(command.c_str());
        output_ = ReadWholeFile(home_ / "output.txt");
        // std::system returns a wait status, not an exit code, hence the unpacking. -1 means the
        // shell itself did not exit normally; a program killed by a signal usually shows as 128
        // plus the signal number, for example 139 for signal 11.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Log(const std::string& folder) const
    {
        return WithDatesMarked(ReadWholeFile(folder + "/batch_log.txt"));
    }

    ScratchFolder home_;
    ScratchFolder work_;
    std::string output_;
};

TEST_F(ProgramTest, BatchFileThatRunsToItsEndExitsWithZeroAndLogsItsRun)
{
    // The file lies below the start folder, so the test also shows that the log and the working
    // directory follow the batch file, not the place the program was started from.
    work_.Write("jobs/good.kba", "# fine\nCD .\n");

    EXPECT_EQ(RunProgram("-b jobs/good.kba -p 'first value' second", work_.path()), 0) << output_;

    const std::string folder = work_ / "jobs";
    EXPECT_EQ(Log(folder), "Korvan 2020.0.0.22\n"
                           "\n"
                           "<date>\n"
                           "\n"
                           "Working directory: " + folder + "\n"
                           "Reading result macros\n"
                           "\n"
                           "Batch file variables:\n"
                           "$0 = 'first value'\n"
                           "$1 = 'second'\n"
                           "\n"
                           "Reading batch file 'good.kba'\n"
                           "(  1) # fine \n"
                           "(  2) CD . \n"
                           "End of batch file 'good.kba'\n"
                           "\n"
                           "(No errors or warnings:)\n"
                           "\n");
}

TEST_F(ProgramTest, ExitCodeTellsWhetherTheBatchFileRanToItsEnd)
{
    // The cd fails at run time, whereas missing.kba below is never written and so fails on
    // opening.
    work_.Write("interrupted.kba", "cd /nonexistent/folder\n");
    work_.Write("print.py", BatchFixture("print.py"));
    work_.Write("raise.py", BatchFixture("raise.py"));
    work_.Write("hello.kvb", BatchFixture("hello.kvb"));
    // The engine carries on after the unknown function and prints its text, yet the counted error
    // still makes the exit code 1.
    work_.Write("broken.kvb", "(no-such-function 1)\n(printout t \"went on\" crlf)\n");
    struct Case {
        const char* file;
        int exitCode;
        const char* logEnd;
    };
    const Case cases[] = {
        {"interrupted.kba", 1, "Interrupted batch file 'interrupted.kba'\n\n1 error \n0 warnings\n\n"},
        {"missing.kba", 1, "Interrupted batch file 'missing.kba'\n\n1 error \n0 warnings\n\n"},
        {"print.py", 0, "100% done\nEnd of batch file 'print.py'\n\n(No errors or warnings:)\n\n"},
        {"raise.py", 1, "Interrupted batch file 'raise.py'\n\n1 error \n0 warnings\n\n"},
        {"hello.kvb", 0, "sum 3\nEnd of batch file 'hello.kvb'\n\n(No errors or warnings:)\n\n"},
        {"broken.kvb", 1, "went on\nInterrupted batch file 'broken.kvb'\n\n1 error \n0 warnings\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(RunProgram(std::string("-b ") + c.file, work_.path()), c.exitCode) << output_;
        std::string log = Log(work_.path());
        const std::string end = c.logEnd;
        // Without this check a log shorter than the expected end would wrap the unsigned
        // subtraction below, and substr would throw.
        ASSERT_GE(log.size(), end.size()) << log;
        EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
    }
}

TEST_F(ProgramTest, FailedStartUpEndsTheBatchRunWithExitCodeOneAndALog)
{
    // An empty rule folder makes start-up fail while good.kba itself is valid, so exit code 1 can
    // only come from the start-up.
    std::filesystem::create_directory(home_ / "norules");
    home_.Write("korvanrc", "ClpPath=\"" + (home_ / "norules") + "\"\n");
    work_.Write("good.kba", "cd .\n");

    EXPECT_EQ(RunProgram("-b good.kba", work_.path()), 1) << output_;

    std::string log = Log(work_.path());
    EXPECT_NE(log.find("Error initializing Clips.\nPlease check 'clppath' in file 'korvanrc'.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error: Start-up failed; batch file 'good.kba' not run\n"
                       "Interrupted batch file 'good.kba'\n\n1 error \n0 warnings\n\n"),
              std::string::npos)
        << log;
}

} // namespace
