// The solver input and start file as the solver reads them: the one place
// that knows the keywords the analyses write and the solver acts on.
#include "elmer/elmer.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Interprets solver text held in memory: it decides which analysis an input asks for and takes the
// input name from a start file. Classification cleans each line, follows one open section at a
// time and raises flags from the settings inside it; the flags are ranked into one SIF_ code only
// after the last line. Nothing is kept between calls.
std::string Lowered(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can give, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The line without its comment, line end and surrounding blanks, lower-cased.
std::string CleanLine(std::string line)
{
    // The comment goes before the trimming, so the blanks in front of it go too: "  End ! done"
    // becomes "end".
    const size_t comment = line.find('!');
    if (comment != std::string::npos)
        line.erase(comment);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = line.find_last_not_of(" \t\r");
    return Lowered(line.substr(first, last - first + 1));
}

// The words of "key = value" with the blanks around '=' taken away: "key=value".
std::string Setting(const std::string& line)
{
    std::string compact;
    for (char c : line)
        if (c != ' ' && c != '\t')
            compact += c;
    return compact;
}

} // namespace

int ClassifyElmerSif(const std::string& text)
{
    std::istringstream lines(text);
    bool simulation = false, eigen = false, stability = false, nonlinear = false;
    std::string section;
    for (std::string raw; std::getline(lines, raw);) {
        const std::string line = CleanLine(raw);
        if (line.empty())
            continue;
        // Outside a section the first word names the new one and the rest is dropped, so "Solver
        // 2" opens "solver".
        if (section.empty()) {
            section = line.substr(0, line.find_first_of(" \t"));
            if (section == "simulation")
                simulation = true;
            // A stray "end" must not open a section of that name.
            if (section == "end")
                section.clear();
            continue;
        }
        // Only a bare "end" closes; a setting that merely starts with that word stays a setting.
        if (line == "end") {
            section.clear();
            continue;
        }
        const std::string setting = Setting(line);
        if (section == "simulation" && setting == "simulationtype=scanning")
            nonlinear = true;
        if (section == "solver") {
            // Flags are only ever raised, so a later solver section without the setting does not
            // undo an earlier one.
            eigen = eigen || setting == "eigenanalysis=true" || setting == "eigenanalysis=logicaltrue";
            stability = stability || setting == "stabilityanalysis=true" ||
                        setting == "stabilityanalysis=logicaltrue";
            nonlinear = nonlinear || setting == "largedeflection=true" || setting == "largedeflection=logicaltrue";
        }
    }
    if (!simulation)
        return SIF_NO_SIMULATION;
    // The order is the ranking: an input with both eigen and stability analysis counts as
    // buckling, and nonlinear beats both.
    if (nonlinear)
        return SIF_NONLINEAR;
    if (stability)
        return SIF_BUCKLING;
    return eigen ? SIF_FREQUENCIES : SIF_LINEAR;
}

// Unlike CleanLine, this keeps upper and lower case and any '!', since the result is a file name;
// empty text gives an empty string.
std::string ElmerStartInfoInput(const std::string& text)
{
    std::istringstream lines(text);
    std::string first;
    std::getline(lines, first);
    const size_t start = first.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return std::string();
    const size_t end = first.find_last_not_of(" \t\r");
    return first.substr(start, end - start + 1);
}
