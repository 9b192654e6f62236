// Running the solver: environment, output, progress by complete lines,
// failures, cancel, and the Korvan solver's control modes that test them.
#include "elmerfixture.h"
#include "support/messages.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Copies of the progress records, taken under their lock.
struct Progress {
    // One value for each converged load step, in the order of the output.
    std::vector<double> lambda, maxDef;
    // The length is fixed before the run, and step n stands at index n - 1; 0 means that the step
    // has not converged yet.
    std::vector<int> newton;
    std::optional<std::string> failure;
};
Progress TakeProgress()
{
    // The four records are copied while the lock is held, so they belong to the same moment even
    // when a run is adding to them.
    std::lock_guard<std::mutex> lock(ElmerProgressMutex);
    return {ElmerLambdaHistory, ElmerMaxDefHistory, ElmerNewtonIterations, ElmerRunFailureText};
}

// Picks the lines of the solver's echo file that start with the prefix and returns them without
// it. The callers include the space after the word, so only the value is left.
std::vector<std::string> EchoLines(const std::string& folder, const std::string& prefix)
{
    std::istringstream text(ReadWholeFile(folder + "/standin_echo.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

class SolverRunTest : public ElmerRunTest {
protected:
    // An ASSERT macro returns from its function, which a constructor does not allow, so this is an
    // EXPECT.
    SolverRunTest() { EXPECT_EQ(PrepareElmerRunDirectory(), 1); }

    // A replay of `transcript` with the pause after each line (or half line).
    void Replay(const std::string& transcript, int delayMs, bool split, const std::string& results = "")
    {
        const std::string file = scratch.Write("transcript.txt", transcript);
        Control("mode replay\ntranscript " + file + "\ndelay " + std::to_string(delayMs) + "\nsplit " +
                (split ? "1" : "0") + "\n" + (results.empty() ? "" : "results " + results + "\n"));
    }
};

TEST_F(SolverRunTest, TheSolverGetsNoArgumentsTheRunFolderAndExactlyFiveEnvironmentEntries)
{
    Control("mode echo\n");
    EXPECT_EQ(RunElmerSolver(), 1);
    EXPECT_EQ(EchoLines(data(), "arguments "), std::vector<std::string>{"0"});
    // The solver reports its folder with symbolic links resolved, so the expected path is resolved
    // as well.
    EXPECT_EQ(EchoLines(data(), "folder "), std::vector<std::string>{fs::canonical(data()).string()});
    std::vector<std::string> environment = EchoLines(data(), "environment ");
    // The order of the environment entries is not fixed; the expected list has to stay in
    // alphabetical order to match the sorted one.
    std::sort(environment.begin(), environment.end());
    const std::vector<std::string> expected = {
        "ELMER_DATA=" + data(),
        "ELMER_HOME=" + home(),
        "ELMER_LIB=" + home() + "/lib",
        "LD_LIBRARY_PATH=" + home() + "/lib",
        "PATH=" + home() + "/bin:" + home() + "/lib:" + home() + "/korvan",
    };
    // Comparing the whole list shows that nothing of the test's own environment is passed on.
    EXPECT_EQ(environment, expected);
    EXPECT_NE(ReadWholeFile(data() + "/elmer_output.txt").find("Korvan solver"), std::string::npos);
    EXPECT_EQ(ElmerSolverRunning.load(), 0);
}

// The last line has no line end, so its value is lost unless the rest of the output is read as a
// line when the solver ends.
const char ThreeSteps[] = "Newton iter 4 converged in load step 1\n"
                          "Equilibrium: Lambda = 0.333333\n"
                          "Equilibrium: MaxDef = 0.0012\n"
                          "Newton iter 5 converged in load step 2\n"
                          "Equilibrium: Lambda = 0.666667\n"
                          "Equilibrium: MaxDef = 0.0025\n"
                          "Newton iter 6 converged in load step 3\n"
                          "Equilibrium: Lambda = 1\n"
                          "Equilibrium: MaxDef = 0.0041";

TEST_F(SolverRunTest, AReplayFillsTheThreeHistoriesHoweverTheOutputIsCut)
{
    scratch.Write("results/nfreq.txt", "replayed\n");
    // The output comes all at once, then line by line, then in half lines. A reader that took each
    // piece for a line would lose or cut numbers in the third case.
    for (auto [delay, split] : {std::pair{0, false}, {20, false}, {20, true}}) {
        Replay(ThreeSteps, delay, split, scratch / "results");
        EXPECT_EQ(RunElmerSolver(), 1);
        const Progress p = TakeProgress();
        EXPECT_EQ(p.lambda, (std::vector<double>{0.333333, 0.666667, 1.0})) << delay << split;
        EXPECT_EQ(p.maxDef, (std::vector<double>{0.0012, 0.0025, 0.0041})) << delay << split;
        ASSERT_EQ(p.newton.size(), 10u); // ten per load sub-step, one sub-step without options
        // Steps 1, 2 and 3 fill indices 0 to 2, and the fourth is still 0.
        EXPECT_EQ(std::vector<int>(p.newton.begin(), p.newton.begin() + 4), (std::vector<int>{4, 5, 6, 0}));
        EXPECT_EQ(ElmerCurrentStep.load(), 3);
        EXPECT_FALSE(p.failure);
        EXPECT_EQ(ReadWholeFile(data() + "/nfreq.txt"), "replayed\n");
        EXPECT_NE(ReadWholeFile(data() + "/elmer_output.txt").find(ThreeSteps), std::string::npos);
    }
}

TEST(ElmerProgressLine, TheNumberStartsTwentyTwoCharactersAfterTheMarkAndStepsOutsideTheTableAreOnlyNoted)
{
    {
        // The braces release the lock before the lines are parsed. TakeProgress below takes the
        // same mutex, and a thread that locked it twice would hang.
        std::lock_guard<std::mutex> lock(ElmerProgressMutex);
        ElmerLambdaHistory.clear();
        ElmerNewtonIterations.assign(10, 0);
    }
    // The mark may stand anywhere in the line and the equals sign is not needed: 19 characters of
    // mark and three spaces make 22, and the number follows.
    ParseElmerProgressLine("  Equilibrium: Lambda   0.25");
    ParseElmerProgressLine("Equilibrium: Lambda =1.25"); // two characters: the first digit is lost
    // Text without a number still adds an entry, with the value 0.
    ParseElmerProgressLine("Equilibrium: Lambda = none");
    // Step 0 would be index -1 and step 11 index 10 of a table of ten, so neither may be stored;
    // the current step is set all the same.
    ParseElmerProgressLine("Newton iter 7 converged in load step 0");
    EXPECT_EQ(ElmerCurrentStep.load(), 0);
    ParseElmerProgressLine("Newton iter 7 converged in load step 11");
    EXPECT_EQ(ElmerCurrentStep.load(), 11);
    const Progress p = TakeProgress();
    EXPECT_EQ(p.lambda, (std::vector<double>{0.25, 0.25, 0.0}));
    EXPECT_EQ(p.newton, std::vector<int>(10, 0));
}

TEST_F(SolverRunTest, MemoryFailuresCrashesAndAMissingSolverAreReported)
{
    MessageRecorder messages;
    Control("mode oom\n");
    EXPECT_EQ(RunElmerSolver(), 1); // the solver ended by itself; the driver finds no results
    // The failure is known from the solver's output alone, as its exit counts as a normal one and
    // no message is shown.
    EXPECT_EQ(TakeProgress().failure, std::string(ElmerMemoryFailureText));
    EXPECT_TRUE(messages.Lines().empty());

    Control("mode crash\n");
    EXPECT_EQ(RunElmerSolver(), 0);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Elmer process crashed"});
    EXPECT_EQ(TakeProgress().failure, std::string("Elmer process crashed"));

    fs::remove(home() + "/bin/ElmerSolver");
    EXPECT_EQ(RunElmerSolver(), 0);
    // The recorder still holds the message of the crash, so only the last line is compared.
    EXPECT_EQ(messages.Lines().back(), "Elmer process failed to start");
    // The running flag must be cleared on this path too, or every later run would be refused.
    EXPECT_EQ(ElmerSolverRunning.load(), 0);
}

// Messages are shown only from the main thread. A worker leaves the text in the shared record,
// where the main thread can pick it up.
TEST_F(SolverRunTest, OnAWorkerTheFailureIsOnlyRecorded)
{
    MessageRecorder messages;
    Control("mode crash\n");
    int result = -1;
    std::thread worker([&result] { result = RunElmerSolver(); });
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(messages.Lines().empty());
    EXPECT_EQ(TakeProgress().failure, std::string("Elmer process crashed"));
}

TEST_F(SolverRunTest, ACancelStopsTheSolverOrKeepsItFromStarting)
{
    MessageRecorder messages;
    // Three pauses of 3 seconds: without the cancel the run would last about 9.
    Replay("Equilibrium: Lambda = 0.1\nEquilibrium: Lambda = 0.2\nEquilibrium: Lambda = 0.3\n", 3000, false);
    const auto start = std::chrono::steady_clock::now();
    std::thread canceller([] {
        // The request is made only once the solver is running, so that this part does not turn
        // into a cancel before the start, which is tried below.
        while (ElmerSolverRunning.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ElmerCancelRequested = 1;
    });
    EXPECT_EQ(RunElmerSolver(), 0);
    canceller.join();
    // The limit is shorter than the first pause, so the solver has to be stopped while it is
    // silent; a check made only when a line arrives would be too late.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // The request is used up by the run that it stopped, otherwise the next run would be cancelled
    // as well.
    EXPECT_EQ(ElmerCancelRequested.load(), 0);
    EXPECT_EQ(ElmerSolverRunning.load(), 0);
    EXPECT_TRUE(messages.Lines().empty());

    Control("mode echo\n");
    ElmerCancelRequested = 1;
    EXPECT_EQ(RunElmerSolver(), 0);
    // The echo file is the first thing to look for if the solver had run; without it the solver
    // was never started.
    EXPECT_FALSE(fs::exists(data() + "/standin_echo.txt"));
    EXPECT_EQ(ElmerCancelRequested.load(), 0);
}

TEST_F(SolverRunTest, ASecondRunWhileOneRunsIsRefused)
{
    MessageRecorder messages;
    Replay("Equilibrium: Lambda = 0.1\n", 1000, false);
    std::thread first([] { RunElmerSolver(); });
    // Without this wait either of the two calls could be the first, and the refused one might be
    // on the worker.
    while (ElmerSolverRunning.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(RunElmerSolver(), 0);
    // The cancel only shortens the test. It shows no message, so the single line expected below is
    // that of the refusal.
    ElmerCancelRequested = 1;
    first.join();
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_NE(messages.Lines()[0].find("still going on"), std::string::npos);
}

TEST_F(SolverRunTest, WhatTheSolverCannotDoEndsWithOneLineThatTheRunKeeps)
{
    const struct {
        const char* input;
        const char* line;
    } cases[] = {
        {"Header\nEnd\nBody 1\n  Equation = 1\nEnd\n",
         "ERROR:: Korvan solver: a solver input without simulation section is not supported"},
        {"Simulation\n  Simulation Type = Scanning\n  Timestep Intervals = 3\nEnd\n",
         "ERROR:: Korvan solver: a nonlinear analysis is not supported"},
    };
    for (const auto& c : cases) {
        scratch.Write(data().substr(scratch.path().size() + 1) + "/korvan.sif", c.input);
        // The solver ends by itself, so the run returns 1; the reason is found only in the failure
        // text taken from its output.
        EXPECT_EQ(RunElmerSolver(), 1);
        EXPECT_EQ(TakeProgress().failure, std::string(c.line));
        EXPECT_FALSE(fs::exists(data() + "/mesh/Shell.result"));
    }
}

TEST(ElmerSif, TheInputKindComesFromTheSimulationAndSolverSections)
{
    std::string linear = ReadWholeFile(BuiltTree() + "/korvan/mesh/template/linear.sif");
    EXPECT_EQ(ClassifyElmerSif(linear), SIF_LINEAR);
    EXPECT_EQ(ClassifyElmerSif(ReadWholeFile(BuiltTree() + "/korvan/mesh/template/natfreq.sif")),
              SIF_FREQUENCIES);
    EXPECT_EQ(ClassifyElmerSif(ReadWholeFile(BuiltTree() + "/korvan/mesh/template/linstab.sif")),
              SIF_BUCKLING);
    for (const char* n : {"1", "3", "5", "10", "20"})
        EXPECT_EQ(ClassifyElmerSif(ReadWholeFile(BuiltTree() + "/korvan/mesh/template/nonlinear_" +
                                                 n + ".sif")),
                  SIF_NONLINEAR)
            << n;
    // A line starting with an exclamation mark is a comment, so there is no simulation section
    // here, and the eigen analysis in the solver section does not count.
    EXPECT_EQ(ClassifyElmerSif("! Simulation\r\nSOLVER 1\r\n  eigen analysis = true\r\nEND\r\n"), SIF_NO_SIMULATION);
    // Section names and keys match in any case, with or without spaces around the equals sign and
    // with CRLF line ends.
    EXPECT_EQ(ClassifyElmerSif("simulation\r\nend\r\nSOLVER 1\r\n  Eigen Analysis=True\r\nEND\r\n"), SIF_FREQUENCIES);
    // Only the first line names the input, and its carriage return must not stay in the file name.
    EXPECT_EQ(ElmerStartInfoInput("korvan.sif\r\n1\r\n"), "korvan.sif");
    EXPECT_EQ(ElmerStartInfoInput(""), "");
}

} // namespace
