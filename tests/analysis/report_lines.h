// Reading numbers back from a printed report page: the page of a report
// macro written to a file, and the numbers of the row that starts with a
// given label.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole text of a file; empty when it cannot be read.
inline std::string ReadPage(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The blank-separated words of the first line of the page whose first word
// is the label; empty when no line starts so.
inline std::vector<std::string> RowWords(const std::string& page, const std::string& label)
{
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        if (!row.empty() && row[0] == label)
            return row;
    }
    return {};
}

// Word n (from 0) of the row as a number; NaN when it is missing or no
// number.
inline double RowNumber(const std::vector<std::string>& row, size_t n)
{
    if (n >= row.size())
        return std::nan("");
    char* end = nullptr;
    const double value = std::strtod(row[n].c_str(), &end);
    return end != nullptr && *end == '\0' && end != row[n].c_str() ? value : std::nan("");
}
