// Helpers of the batch tests: a scratch folder removed afterwards, whole-file
// reading and writing, and the check of the date line of a batch log.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-batch-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes `text` to the file `name` (folders created) and returns its path.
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

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The fixture file `name` of tests/data/batch.
inline std::string BatchFixture(const std::string& name)
{
    return ReadWholeFile(std::string(KORVAN_TEST_DATA_DIR) + "/batch/" + name);
}

// True when `line` is a local time in the classic 24-character form, as
// "Mon Dec 14 09:19:51 2026": letters, digits, blanks and colons in their
// places.
inline bool IsClassicTimeLine(const std::string& line)
{
    const std::string pattern = "Aaa Aaa _9 99:99:99 9999";
    if (line.size() != pattern.size())
        return false;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        bool fits = false;
        switch (pattern[i]) {
        case 'A': fits = std::isupper(c); break;
        case 'a': fits = std::islower(c); break;
        case '9': fits = std::isdigit(c); break;
        case '_': fits = c == ' ' || std::isdigit(c); break;
        default: fits = c == static_cast<unsigned char>(pattern[i]);
        }
        if (!fits)
            return false;
    }
    return true;
}

// The log with every line that holds a local time replaced by "<date>", so
// that logs compare exactly.
inline std::string WithDatesMarked(const std::string& log)
{
    std::string marked;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
        marked += IsClassicTimeLine(line) ? "<date>" : line;
        if (end == std::string::npos)
            break;
        marked += '\n';
        start = end + 1;
    }
    return marked;
}
