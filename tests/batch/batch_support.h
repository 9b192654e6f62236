// Helpers of the batch tests: a scratch folder removed afterwards, whole-file
// reading and writing, and the check of the date line of a batch log.
#pragma once

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>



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
