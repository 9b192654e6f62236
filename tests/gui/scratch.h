// Helpers of the gui tests: a scratch folder that is removed afterwards, an
// environment variable set for one test, whole-file reading and writing, and a
// batch-log sink that records what it receives.
#pragma once

#include "support/scratch.h"

#include "gui/app.h"
#include "gui/app_internal.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>


// Sets (or, with a null value, removes) an environment variable until the
// object goes, then puts the old state back.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvSetting()
    {
        if (hadOld_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Lines handed to the batch-log sink, with their levels.
inline std::vector<std::pair<int, std::string>>& SinkLines()
{
    static std::vector<std::pair<int, std::string>> lines;
    return lines;
}

inline void RecordingSink(int level, const char* text)
{
    SinkLines().emplace_back(level, text);
}

// Runs a test as a batch run whose log lines are recorded, so that the texts of
// AppMessage can be checked; puts the run mode and the sink back afterwards.
class RecordedMessages {
public:
    RecordedMessages() : oldRunMode_(RunMode)
    {
        SinkLines().clear();
        RunMode = RUN_BATCH;
        AppSetBatchLogSink(RecordingSink);
    }
    ~RecordedMessages()
    {
        AppSetBatchLogSink(nullptr);
        RunMode = oldRunMode_;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : SinkLines())
            texts.push_back(line.second);
        return texts;
    }

private:
    int oldRunMode_;
};
