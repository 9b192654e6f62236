// Running the Elmer solver of a run directory: its environment, its output
// copied to the console and the log file, the progress records the result
// tracker shows, the failure texts, and cancelling.
#include "elmer/elmer.h"
#include "elmer/elmer_internal.h"

#include "gui/app.h"

#include <cstdlib>
#include <sstream>

// Runs the solver as a child process and turns its console output into progress records and
// failure texts. RunElmerSolver claims ElmerSolverRunning, resets the records and starts the
// child; OutputFollower cuts the arriving chunks into lines, and ParseElmerProgressLine sorts each
// line into the histories, the step or the failure text. ElmerProgressMutex guards the failure
// text and the three vectors, while step, running and cancel flags are atomics used without it.
// The run directory and its start file have to be ready before the run.
std::mutex ElmerProgressMutex;
std::optional<std::string> ElmerRunFailureText;
std::vector<double> ElmerLambdaHistory;
std::vector<double> ElmerMaxDefHistory;
std::vector<int> ElmerNewtonIterations;
std::atomic<int> ElmerCurrentStep{0};
std::atomic<int> ElmerSolverRunning{0};
std::atomic<int> ElmerCancelRequested{0};

const char* const ElmerMemoryFailureText =
    "The FE solution failed.\nThis was due to the large size of the model and limited memory available.\n"
    "Change mesh parameters under 'Analysis options' and re-run the analysis.";

namespace {

// The output texts of the solver's memory failures.
const char* const MemoryFailureMarks[] = {
    "Error occurred in umf4num:  -1.00000000000000000",
    "ERROR:: CreateMatrix: Memory allocation error.",
    "Out of memory",
};

const char SolverBusyText[] = "Another FE solver run is still going on: wait until it has finished.";

// The start of the line the solver writes for what it cannot do.
const char RefusalMark[] = "ERROR:: Korvan solver:";

// The number after the first 22 characters from `mark` in the line, appended
// to `history` (0 when no number follows).
void AppendEquilibriumValue(const std::string& line, const char* mark, std::vector<double>& history)
{
    const size_t at = line.find(mark);
    if (at == std::string::npos)
        return;
    // Both marks have 19 characters, so 22 also skips three more, such as " = ": "Equilibrium:
    // Lambda = 0.5" appends 0.5. The length test keeps substr from throwing on a line that ends
    // early.
    const std::string rest = line.size() > at + 22 ? line.substr(at + 22) : std::string();
    const double value = std::strtod(rest.c_str(), nullptr);
    std::lock_guard<std::mutex> lock(ElmerProgressMutex);
    history.push_back(value);
}

// Splits the line at blanks from the mark on and takes word 2 as the iteration and word 7 as the
// step, counted from 0. "Newton iter 3 a b c d 2" sets entry 1, for step 2, to 3. A later line for
// the same step overwrites it, so the last iteration remains. A step outside the vector still
// becomes the current step.
void ParseNewtonLine(const std::string& line)
{
    const size_t at = line.find("Newton iter");
    if (at == std::string::npos)
        return;
    std::istringstream words(line.substr(at));
    std::vector<std::string> fields;
    for (std::string word; words >> word;)
        fields.push_back(word);
    if (fields.size() < 8)
        return;
    const int step = std::atoi(fields[7].c_str());
    ElmerCurrentStep = step;
    std::lock_guard<std::mutex> lock(ElmerProgressMutex);
    if (step >= 1 && step <= static_cast<int>(ElmerNewtonIterations.size()))
        ElmerNewtonIterations[step - 1] = std::atoi(fields[2].c_str());
}

void SetFailureText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(ElmerProgressMutex);
    ElmerRunFailureText = text;
}

} // namespace

// The text is stored on whichever thread calls; the message box appears only on the GUI thread.
void ReportRunFailure(const char* text)
{
    SetFailureText(text);
    if (AppOnGuiThread())
        AppMessage(nullptr, "%s", text);
}

namespace {

// Collects the solver's output into complete lines for the progress parser,
// and copies every chunk to the console and the log file.
class OutputFollower {
public:
    explicit OutputFollower(FILE* log) : log_(log) {}

    // A chunk may end in mid-line. After "Newton it" nothing is parsed yet; "er 3" with a line end
    // and "Equ" completes one line and leaves "Equ" waiting in pending_. Flushing each time keeps
    // console and log up to date during the run.
    void Chunk(std::string_view chunk)
    {
        std::fwrite(chunk.data(), 1, chunk.size(), stdout);
        std::fflush(stdout);
        if (log_ != nullptr) {
            std::fwrite(chunk.data(), 1, chunk.size(), log_);
            std::fflush(log_);
        }
        pending_.append(chunk);
        size_t start = 0;
        for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
            Line(pending_.substr(start, end - start));
        pending_.erase(0, start);
    }

    // The last line, when the output did not end with a line end.
    void Finish()
    {
        if (!pending_.empty())
            Line(pending_);
        pending_.clear();
    }

private:
    static void Line(std::string line)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ParseElmerProgressLine(line);
    }

    // Not owned, and may be null; RunElmerSolver closes it.
    FILE* log_;
    std::string pending_;
};

} // namespace

void ParseElmerProgressLine(const std::string& line)
{
    AppendEquilibriumValue(line, "Equilibrium: Lambda", ElmerLambdaHistory);
    AppendEquilibriumValue(line, "Equilibrium: MaxDef", ElmerMaxDefHistory);
    ParseNewtonLine(line);
    for (const char* mark : MemoryFailureMarks)
        if (line.find(mark) != std::string::npos)
            SetFailureText(ElmerMemoryFailureText);
    // Tested last, so a refusal replaces a memory text from the same line. Whatever stands before
    // the mark is dropped.
    const size_t refusal = line.find(RefusalMark);
    if (refusal != std::string::npos)
        SetFailureText(line.substr(refusal));
}

int RunElmerSolver()
{
    int idle = 0;
    // Test and claim are one atomic step, so of two simultaneous calls only one goes on. The
    // failure text is reset only after the claim, which leaves the running solver's records
    // untouched.
    if (!ElmerSolverRunning.compare_exchange_strong(idle, 1)) {
        // The running one keeps its records; this one only says why it stops.
        if (AppOnGuiThread())
            AppMessage(nullptr, "%s", SolverBusyText);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(ElmerProgressMutex);
        ElmerRunFailureText.reset();
    }
    const std::string home = AppGetResource("ElmerHome", 0).value_or(std::string());
    const std::string data = AppGetResource("ElmerData", 0).value_or(std::string());
    if (data.empty()) {
        ReportRunFailure("The FE analysis was not started: its run directory could not be made.");
        ElmerCancelRequested = 0;
        // Given back on this early return too; otherwise every later run would be refused as busy.
        ElmerSolverRunning = 0;
        return 0;
    }

    AppChildProcess child;
    child.program = home + "/bin/ElmerSolver";
    child.folder = data;
    child.environment = {
        "ELMER_HOME=" + home,
        "ELMER_LIB=" + home + "/lib",
        "ELMER_DATA=" + data,
        "PATH=" + home + "/bin:" + home + "/lib:" + home + "/korvan",
        "LD_LIBRARY_PATH=" + home + "/lib",
    };
    for (size_t entry : {0, 1, 3})
        std::printf("%s\n", child.environment[entry].c_str());
    std::fflush(stdout);

    // A log that cannot be opened does not stop the run; the follower then writes to the console
    // only.
    FILE* log = std::fopen((data + "/elmer_output.txt").c_str(), "w");
    {
        std::lock_guard<std::mutex> lock(ElmerProgressMutex);
        ElmerLambdaHistory.clear();
        ElmerMaxDefHistory.clear();
        // Sized before the child starts because ParseNewtonLine ignores steps beyond the end: 5
        // substeps make room for 50 steps.
        ElmerNewtonIterations.assign(10 * static_cast<size_t>(GetNonlinearSubsteps()), 0);
    }
    ElmerCurrentStep = 0;

    OutputFollower follower(log);
    // Holds a reference to the local follower, which is alive until AppRunChildProcess has
    // returned.
    child.output = [&follower](std::string_view chunk) { follower.Chunk(chunk); };
    child.cancel = &ElmerCancelRequested;
    const int end = AppRunChildProcess(child);
    follower.Finish();
    ElmerSolverRunning = 0;

    int result = 0;
    switch (end) {
    case CHILD_FINISHED:
        // Tells only that the process finished. A failure text found in the output does not change
        // the result and stays in ElmerRunFailureText.
        result = 1;
        break;
    case CHILD_FAILED_TO_START:
        ReportRunFailure("Elmer process failed to start");
        break;
    case CHILD_CRASHED:
        ReportRunFailure("Elmer process crashed");
        break;
    case CHILD_BUSY:
        ReportRunFailure(SolverBusyText);
        break;
    default:
        break;
    }
    // Cleared so that a cancel meant for this run does not stop the next one.
    ElmerCancelRequested = 0;
    if (log != nullptr)
        std::fclose(log);
    return result;
}

int RunCylinderElmerSolver()
{
    return RunElmerSolver();
}

int RunOpenCellElmerSolver()
{
    // The start file has to name this input before the solver starts and reads it.
    WriteElmerStartFile("opencell.sif");
    return RunElmerSolver();
}
