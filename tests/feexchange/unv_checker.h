// A checker of the universal files the I-DEAS export writes: datasets between
// "    -1" delimiter lines, each opened by its number in six columns; the
// material dataset 1710 and the laminate definition dataset 2430 with their
// fixed-width records (I10 ids, E25.16 numbers, a blank field for an
// undefined value) and a name record "NAME <name>". Every fault comes with its line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace unv_checker {

struct Dataset {
    int number = 0;
    std::vector<std::string> records;
    int line = 0;
};

inline std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The field of `width` columns from `start`, trimmed; "" past the record.
inline std::string Field(const std::string& record, size_t start, size_t width)
{
    return start < record.size() ? Trim(record.substr(start, width)) : std::string();
}

inline bool IsInteger(const std::string& field)
{
    char* end = nullptr;
    std::strtol(field.c_str(), &end, 10);
    return !field.empty() && *end == '\0';
}

inline bool IsNumber(const std::string& field)
{
    char* end = nullptr;
    std::strtod(field.c_str(), &end);
    return !field.empty() && *end == '\0';
}

// A record of fixed-width fields: `layout` holds 'I' (I10) and 'E' (E25.16);
// the record is exactly as long as its fields; an I field must hold an
// integer unless `blankIntegers`, an E field a number or blanks.
inline void CheckRecord(const std::string& record, const std::string& layout, bool blankIntegers,
                        const std::string& where, std::vector<std::string>& faults)
{
    size_t start = 0;
    for (char kind : layout) {
        const size_t width = kind == 'I' ? 10 : 25;
        const std::string field = Field(record, start, width);
        const bool ok = kind == 'I' ? IsInteger(field) || (blankIntegers && field.empty())
                                    : field.empty() || IsNumber(field);
        if (!ok || (start + width <= record.size() && record[start + width - 1] == ' ' && !field.empty()))
            faults.push_back(where + "field '" + record.substr(std::min(start, record.size()), width) + "'");
        start += width;
    }
    if (record.size() != start)
        faults.push_back(where + "record of " + std::to_string(record.size()) + " columns for " + layout);
}

inline std::vector<Dataset> ReadUniversalFile(const std::string& text, std::vector<std::string>& faults)
{
    std::vector<Dataset> datasets;
    std::istringstream in(text);
    std::string line;
    bool open = false, numbered = false;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.find('\t') != std::string::npos || line.find('\r') != std::string::npos)
            faults.push_back(where + "tab or carriage return");
        if (line == "    -1") {
            if (open && !numbered)
                faults.push_back(where + "dataset without number");
            open = !open;
            numbered = false;
            continue;
        }
        if (!open) {
            faults.push_back(where + "outside a dataset");
            continue;
        }
        if (!numbered) {
            if (line.size() != 6 || !IsInteger(Trim(line)) || line[5] == ' ')
                faults.push_back(where + "dataset number '" + line + "'");
            datasets.push_back({std::atoi(line.c_str()), {}, number});
            numbered = true;
            continue;
        }
        datasets.back().records.push_back(line);
    }
    if (open)
        faults.push_back("last dataset not closed");
    for (const Dataset& dataset : datasets) {
        const std::string where = "dataset at line " + std::to_string(dataset.line) + ": ";
        const std::vector<std::string>& r = dataset.records;
        if (dataset.number == 1710) {
            if (r.size() != 7) {
                faults.push_back(where + std::to_string(r.size()) + " records");
                continue;
            }
            CheckRecord(r[0], "II", false, where, faults);
            if (r[1].rfind("NAME ", 0) != 0)
                faults.push_back(where + "name record '" + r[1] + "'");
            for (int n = 2; n < 7; ++n)
                CheckRecord(r[n], "EEE", false, where, faults);
        } else if (dataset.number == 2430) {
            if (r.size() < 5) {
                faults.push_back(where + std::to_string(r.size()) + " records");
                continue;
            }
            CheckRecord(r[0], "I", false, where, faults);
            if (r[1].rfind("NAME ", 0) != 0)
                faults.push_back(where + "name record '" + r[1] + "'");
            CheckRecord(r[2], "EEE", false, where, faults);
            CheckRecord(r[3], "I", true, where, faults);
            for (size_t n = 4; n < r.size(); ++n)
                CheckRecord(r[n], "IEE", false, where, faults);
        } else {
            faults.push_back(where + "unknown dataset " + std::to_string(dataset.number));
        }
    }
    return datasets;
}

} // namespace unv_checker
