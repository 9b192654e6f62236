// A checker of ANSYS MAPDL command files (the ANSYS export): the commands of
// a file with their fields, every format fault with its line, and the
// materials and sections they define.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace apdl_checker {

struct Command {
    std::string name;
    std::vector<std::string> fields;
    int line = 0;
};

inline bool IsNumber(const std::string& field)
{
    if (field.empty())
        return false;
    char* end = nullptr;
    std::strtod(field.c_str(), &end);
    return *end == '\0';
}

// Reads the commands: '!' lines are comments; every other line is one
// command of the known set followed by comma-separated fields without blanks
// or tabs, at most 640 characters. Each MP label must be a material property
// the export writes and name a number; every material a section or real
// constant layer uses must be defined before. A TB table is a FAIL table of a
// material defined before; TBTEMP and TBDATA belong to the table before them
// and TBDATA fields (from the starting constant on) are numbers.
inline std::vector<Command> ReadCommands(const std::string& text, std::vector<std::string>& faults)
{
    static const std::set<std::string> known = {"/PREP7", "ET", "KEYOPT", "MP", "SECTYPE",
                                                "SECDATA", "SECOFFSET", "R", "RMODIF",
                                                "TB", "TBTEMP", "TBDATA"};
    static const std::set<std::string> properties = {"EX", "EY", "EZ", "PRXY", "PRXZ",
                                                     "PRYZ", "GXY", "GXZ", "GYZ", "DENS"};
    std::vector<Command> commands;
    std::set<int> materials;
    bool inTable = false, temperature = false;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty()) {
            faults.push_back(where + "empty");
            continue;
        }
        if (line[0] == '!')
            continue;
        if (line.size() > 640)
            faults.push_back(where + "longer than 640 characters");
        if (line.find_first_of(" \t\r") != std::string::npos)
            faults.push_back(where + "blank inside a command");
        Command command{{}, {}, number};
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, command.name, ',');
        while (std::getline(fields, field, ','))
            command.fields.push_back(field);
        if (!known.count(command.name)) {
            faults.push_back(where + "unknown command " + command.name);
            continue;
        }
        const auto need = [&](size_t count) {
            if (command.fields.size() < count)
                faults.push_back(where + command.name + " needs " + std::to_string(count) + " fields");
            return command.fields.size() >= count;
        };
        if (command.name == "MP" && need(3)) {
            if (!properties.count(command.fields[0]))
                faults.push_back(where + "unknown property " + command.fields[0]);
            if (!IsNumber(command.fields[1]) || !IsNumber(command.fields[2]))
                faults.push_back(where + "MP needs a material number and a value");
            materials.insert(std::atoi(command.fields[1].c_str()));
        }
        if ((command.name == "KEYOPT" && need(3)) || (command.name == "RMODIF" && need(5)) ||
            (command.name == "SECDATA" && need(4)))
            for (const std::string& value : command.fields)
                if (!IsNumber(value))
                    faults.push_back(where + command.name + " field not a number: " + value);
        if (command.name == "TB" && need(2)) {
            if (command.fields[0] != "FAIL")
                faults.push_back(where + "table not FAIL: " + command.fields[0]);
            if (!materials.count(std::atoi(command.fields[1].c_str())))
                faults.push_back(where + "table of undefined material " + command.fields[1]);
            inTable = true;
            temperature = false;
        } else if (command.name == "TBTEMP") {
            if (!inTable)
                faults.push_back(where + "TBTEMP outside a table");
            temperature = true;
        } else if (command.name == "TBDATA" && need(2)) {
            if (!inTable || !temperature)
                faults.push_back(where + "TBDATA without TB and TBTEMP");
            for (const std::string& value : command.fields)
                if (!IsNumber(value))
                    faults.push_back(where + "TBDATA field not a number: " + value);
        } else if (command.name != "TB") {
            inTable = false;
        }
        const int usedMaterial = command.name == "SECDATA" && command.fields.size() > 1 ? std::atoi(command.fields[1].c_str())
                                 : command.name == "RMODIF" && command.fields.size() > 2 ? std::atoi(command.fields[2].c_str())
                                                                                         : 0;
        if (usedMaterial != 0 && !materials.count(usedMaterial))
            faults.push_back(where + "material " + std::to_string(usedMaterial) + " used before it is defined");
        commands.push_back(command);
    }
    return commands;
}

// The MP values of the file by material number and property label.
inline std::map<int, std::map<std::string, double>> Materials(const std::vector<Command>& commands)
{
    std::map<int, std::map<std::string, double>> materials;
    for (const Command& command : commands)
        if (command.name == "MP" && command.fields.size() >= 3)
            materials[std::atoi(command.fields[1].c_str())][command.fields[0]] = std::atof(command.fields[2].c_str());
    return materials;
}

// The TB,FAIL tables of the file by material number: the criteria keys
// (TBDATA after TBTEMP,,CRIT, by key number) and the limits (TBDATA after a
// temperature, by constant number).
struct FailTable {
    std::map<int, double> criteria, limits;
};
inline std::map<int, FailTable> FailTables(const std::vector<Command>& commands)
{
    std::map<int, FailTable> tables;
    FailTable* table = nullptr;
    bool criteria = false;
    for (const Command& command : commands)
        if (command.name == "TB" && command.fields.size() >= 2) {
            table = &tables[std::atoi(command.fields[1].c_str())];
        } else if (command.name == "TBTEMP" && table != nullptr) {
            criteria = command.fields.size() >= 2 && command.fields[1] == "CRIT";
        } else if (command.name == "TBDATA" && table != nullptr && !command.fields.empty()) {
            const int start = std::atoi(command.fields[0].c_str());
            for (size_t k = 1; k < command.fields.size(); ++k)
                (criteria ? table->criteria : table->limits)[start + static_cast<int>(k) - 1] =
                    std::atof(command.fields[k].c_str());
        } else {
            table = nullptr;
        }
    return tables;
}

// The numbers of every command of the name, in file order.
inline std::vector<std::vector<double>> Numbers(const std::vector<Command>& commands, const std::string& name)
{
    std::vector<std::vector<double>> rows;
    for (const Command& command : commands)
        if (command.name == name) {
            rows.emplace_back();
            for (const std::string& field : command.fields)
                rows.back().push_back(IsNumber(field) ? std::atof(field.c_str()) : 0.0);
        }
    return rows;
}

} // namespace apdl_checker
