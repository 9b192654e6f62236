// The Korvan solver: the program the Elmer-based analyses run as
// bin/ElmerSolver when no Elmer installation is configured. It runs in the run
// directory, reads the start file and the solver input there and writes its
// console lines to standard output.
//
// The file korvan/standin.cfg under ELMER_HOME, absent in the shipped tree,
// lets tests select what it does instead of solving:
//   mode echo        writes standin_echo.txt: its arguments, folder, environment
//   mode replay      writes the lines of `transcript <file>` one by one, pausing
//                    `delay <ms>` after each (`split 1`: also in mid-line), then
//                    copies the files of `results <folder>` into the run directory
//   mode oom         writes the solver's memory failure line and ends
//   mode crash       is killed by a signal
//   mode solve       (the default) solves the model of the solver input
// It never makes up a number: what it cannot compute ends with one line
// "ERROR:: Korvan solver: <what> is not supported" and no result file.
#include "elmer/elmer.h"
#include "elmer/standin/standin_internal.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The settings of standin.cfg: "key value" lines; "#" starts a comment.
std::map<std::string, std::string> ReadControl()
{
    std::map<std::string, std::string> settings;
    const char* home = std::getenv("ELMER_HOME");
    if (home == nullptr)
        return settings;
    std::istringstream lines(ReadText(fs::path(home) / "korvan" / "standin.cfg"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t blank = line.find(' ');
        settings[line.substr(0, blank)] = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    return settings;
}


int Echo(int argc, char** argv)
{
    std::ofstream out("standin_echo.txt", std::ios::binary);
    out << "arguments " << argc - 1 << "\n";
    for (int i = 1; i < argc; ++i)
        out << "argument " << argv[i] << "\n";
    out << "folder " << fs::current_path().string() << "\n";
    for (char** entry = environ; *entry != nullptr; ++entry)
        out << "environment " << *entry << "\n";
    return 0;
}

int Replay(std::map<std::string, std::string>& settings)
{
    const int delay = std::atoi(settings["delay"].c_str());
    const bool split = settings["split"] == "1";
    auto pause = [delay] { std::this_thread::sleep_for(std::chrono::milliseconds(delay)); };
    std::istringstream lines(ReadText(settings["transcript"]));
    for (std::string line; std::getline(lines, line);) {
        line += '\n';
        if (split) {
            const std::string half = line.substr(0, line.size() / 2);
            std::fwrite(half.data(), 1, half.size(), stdout);
            std::fflush(stdout);
            pause();
            line.erase(0, half.size());
        }
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        pause();
    }
    const std::string results = settings["results"];
    if (!results.empty()) {
        std::error_code error;
        fs::copy(results, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 error);
        if (error)
            return StandinRefuse("a replay without its result files");
    }
    return 0;
}

// The solver input named by the start file: a plain file name in the run
// directory, nothing else.
bool ReadSolverInput(std::string& text)
{
    const std::string name = ElmerStartInfoInput(ReadText("ELMERSOLVER_STARTINFO"));
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

int Solve()
{
    std::string input;
    if (!ReadSolverInput(input))
        return StandinRefuse("a run without a readable solver input");
    switch (ClassifyElmerSif(input)) {
    case SIF_NO_SIMULATION:
        return StandinRefuse("a solver input without simulation section");
    case SIF_NONLINEAR:
        return StandinRefuse("a nonlinear analysis");
    default:
        return RunStandinAnalysis(input, ClassifyElmerSif(input));
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> settings = ReadControl();
    const std::string mode = settings.count("mode") ? settings["mode"] : "solve";
    std::printf("Korvan solver (run folder %s)\n", fs::current_path().string().c_str());
    std::fflush(stdout);
    if (mode == "echo")
        return Echo(argc, argv);
    if (mode == "replay")
        return Replay(settings);
    if (mode == "oom") {
        std::printf("ERROR:: CreateMatrix: Memory allocation error.\n");
        return 1;
    }
    if (mode == "crash") {
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    }
    return Solve();
}
