// A checker of the ASKA input files the export writes: comment lines start
// with "C ", every other line is a record "KEYWORD, field, ..." of a known
// keyword with its exact number of fields (a line starting with a blank
// continues the record before), and the file ends with END. Ids are positive
// integers, numbers parse in full, every layer's material, every strength
// record's material and every element group's property or material is
// defined. Faults come with their line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace aska_checker {

struct Record {
    std::string keyword;
    std::vector<std::string> fields;
    int line = 0;
};

inline std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline bool IsNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

inline bool IsId(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value > 0;
}

inline std::vector<Record> ReadAska(const std::string& text, std::vector<std::string>& faults)
{
    // keyword: number of fields, which are ids, which hold a word
    struct Layout {
        size_t count;
        std::set<size_t> ids;
        std::set<size_t> words;
    };
    const std::map<std::string, Layout> layouts = {
        {"ELGROUP", {4, {0, 2, 3}, {1}}}, {"PROPERTY", {3, {0, 1}, {}}}, {"LAYER", {3, {0}, {}}},
        {"MATERIAL", {8, {0}, {}}},       {"MATSOLID", {11, {0}, {}}},   {"STRENGTH", {6, {0}, {}}},
        {"END", {0, {}, {}}},
    };
    std::vector<Record> records;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.size() > 80)
            faults.push_back(where + "longer than 80 columns");
        if (line.find('\t') != std::string::npos || line.find('\r') != std::string::npos)
            faults.push_back(where + "tab or carriage return");
        if (line == "C" || line.rfind("C ", 0) == 0)
            continue;
        if (!records.empty() && records.back().keyword == "END")
            faults.push_back(where + "after END");
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, ',');)
            fields.push_back(Trim(field));
        if (!line.empty() && line.back() == ',')
            fields.push_back("");
        if (!line.empty() && line[0] == ' ') {
            if (records.empty())
                faults.push_back(where + "continuation without record");
            else
                records.back().fields.insert(records.back().fields.end(), fields.begin(), fields.end());
            continue;
        }
        records.push_back({fields.empty() ? "" : fields[0], {}, number});
        if (fields.size() > 1)
            records.back().fields.assign(fields.begin() + 1, fields.end());
    }
    std::set<std::string> properties, materials;
    for (const Record& record : records) {
        if (record.keyword == "PROPERTY" && !record.fields.empty())
            properties.insert(record.fields[0]);
        if ((record.keyword == "MATERIAL" || record.keyword == "MATSOLID") && !record.fields.empty())
            materials.insert(record.fields[0]);
    }
    for (const Record& record : records) {
        const std::string where = "line " + std::to_string(record.line) + ": ";
        const auto layout = layouts.find(record.keyword);
        if (layout == layouts.end()) {
            faults.push_back(where + "unknown keyword '" + record.keyword + "'");
            continue;
        }
        if (record.fields.size() != layout->second.count) {
            faults.push_back(where + record.keyword + " with " + std::to_string(record.fields.size()) + " fields");
            continue;
        }
        for (size_t n = 0; n < record.fields.size(); ++n) {
            const std::string& field = record.fields[n];
            if (layout->second.ids.count(n) != 0 ? !IsId(field)
                : layout->second.words.count(n) != 0 ? field.empty() || field.find(' ') != std::string::npos
                                                      : !field.empty() && !IsNumber(field))
                faults.push_back(where + record.keyword + " field " + std::to_string(n + 1) + " '" + field + "'");
        }
        if (record.keyword == "LAYER" && materials.count(record.fields[0]) == 0)
            faults.push_back(where + "layer of undefined material " + record.fields[0]);
        if (record.keyword == "STRENGTH" && materials.count(record.fields[0]) == 0)
            faults.push_back(where + "strength of undefined material " + record.fields[0]);
        if (record.keyword == "ELGROUP" && properties.count(record.fields[3]) == 0 &&
            materials.count(record.fields[3]) == 0)
            faults.push_back(where + "element group of undefined property " + record.fields[3]);
    }
    if (records.empty() || records.back().keyword != "END")
        faults.push_back("no END at the end");
    return records;
}

} // namespace aska_checker
