// A checker of LS-DYNA keyword files (the LS-DYNA export): the keyword blocks
// of a file with the numbers of their data lines, every format fault with its
// line.
#pragma once

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace keyword_checker {

// One keyword with its title (for keywords that have one) and the numbers of
// each data line, field by field.
struct Block {
    std::string keyword;
    std::string title;
    std::vector<std::vector<double>> lines;
    int line = 0;
};

// Reads the file: '$' lines are comments; '*' lines start a keyword of the
// known set; a *PART_COMPOSITE takes its next line as its title; every other
// line is a data line of 10-column fields, at most 80 columns, without tabs,
// each field one number (a blank field is a fault).
inline std::vector<Block> ReadKeywords(const std::string& text, std::vector<std::string>& faults)
{
    static const std::set<std::string> known = {"*KEYWORD", "*PART_COMPOSITE", "*MAT_ENHANCED_COMPOSITE_DAMAGE",
                                                "*MAT_LAMINATED_COMPOSITE_FABRIC", "*END"};
    std::vector<Block> blocks;
    bool titleNext = false, ended = false;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.size() > 80)
            faults.push_back(where + "longer than 80 columns");
        if (line.find('\t') != std::string::npos)
            faults.push_back(where + "tab");
        if (ended)
            faults.push_back(where + "after *END");
        if (titleNext) {
            blocks.back().title = line;
            titleNext = false;
            continue;
        }
        if (!line.empty() && line[0] == '$')
            continue;
        if (!line.empty() && line[0] == '*') {
            if (!known.count(line))
                faults.push_back(where + "unknown keyword " + line);
            blocks.push_back({line, {}, {}, number});
            titleNext = line == "*PART_COMPOSITE";
            ended = line == "*END";
            continue;
        }
        if (blocks.empty()) {
            faults.push_back(where + "data before a keyword");
            continue;
        }
        std::vector<double> numbers;
        for (size_t column = 0; column < line.size(); column += 10) {
            const std::string field = line.substr(column, 10);
            const size_t first = field.find_first_not_of(' ');
            char* end = nullptr;
            const std::string word = first == std::string::npos ? "" : field.substr(first);
            const double value = std::strtod(word.c_str(), &end);
            if (word.empty() || *end != '\0')
                faults.push_back(where + "field " + std::to_string(column / 10 + 1) + " not a number: '" + field + "'");
            numbers.push_back(value);
        }
        blocks.back().lines.push_back(numbers);
    }
    return blocks;
}

} // namespace keyword_checker
