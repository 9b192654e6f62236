// Helpers of the rule-engine and Python tests: a temporary folder removed
// afterwards, file writing, a folder list to hand to the engines, and an output
// sink that records the lines it receives.
#pragma once

#include "rules/rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvan-script-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes `text` to the file `name` of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string file = *this / name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::string path_;
};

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
