// Helpers of the rule-engine and Python tests: a temporary folder removed
// afterwards, file writing, a folder list to hand to the engines, and an output
// sink that records the lines it receives.
#pragma once

#include "support/scratch.h"

#include "rules/rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>


// The folders a FolderEntrySource of the tests hands out.
inline std::vector<std::string>& TestFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

inline std::optional<std::string> TestFolderEntry(int index)
{
    const std::vector<std::string>& folders = TestFolders();
    if (index < 0 || index >= static_cast<int>(folders.size()))
        return std::nullopt;
    return folders[static_cast<size_t>(index)];
}

// The lines an output sink of the tests received.
inline std::vector<std::string>& CapturedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLine(const char* line)
{
    CapturedLines().emplace_back(line);
}

// The path of a fixture file under tests/data.
inline std::string TestDataPath(const std::string& name)
{
    return std::string(KORVAN_TEST_DATA_DIR) + "/" + name;
}
