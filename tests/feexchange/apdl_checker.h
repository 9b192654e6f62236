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
// constant layer uses must be defined before.
inline std::vector<Command> ReadCommands(const std::string& text, std::vector<std::string>& faults)
{
    static const std::set<std::string> known = {"/PREP7", "ET", "KEYOPT", "MP", "SECTYPE",
                                                "SECDATA", "SECOFFSET", "R", "RMODIF"};
    static const std::set<std::string> properties = {"EX", "EY", "EZ", "PRXY", "PRXZ",
                                                     "PRYZ", "GXY", "GXZ", "GYZ", "DENS"};
    std::vector<Command> commands;
    std::set<int> materials;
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
