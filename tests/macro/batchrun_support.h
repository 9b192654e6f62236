// The program run with -b in a scratch work folder with a scratch home folder,
// as the end-to-end macro tests use it.
#pragma once

#include "batch/batch_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

class ProgramBatchRun : public ::testing::Test {
protected:
    // Writes the batch file (named `name`, which chooses its language) into
    // the work folder and runs the program on it there; returns the exit code
    // (-1 when the program did not exit).
    int RunBatch(const std::string& batch, const std::string& name = "run.kba")
    {
        work_.Write(name, batch);
        const std::string command = "cd '" + work_.path() + "' && HOME='" + home_.path() + "' '" + KORVAN_BIN_DIR +
                                    "/korvan' -b " + name + " >'" + (home_ / "output.txt") + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Log() const { return ReadWholeFile(work_ / "batch_log.txt"); }

    ScratchFolder home_;
    ScratchFolder work_;
};
