// A checker of small-field bulk data decks (the NASTRAN and Draventis
// exports): the cards of a deck with their fields, every format fault with its
// line, and the readers of the fields' numbers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace deck_checker {

// One card: its name and data fields (field 2 on; continuation lines add
// fields 2 to 9 of theirs), and the line it starts on.
struct Card {
    std::string name;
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

// Reads a deck of 8-column fields: lines of at most 80 characters, no tabs,
// '$' lines are comments, a line whose first field is blank continues the
// card before. Every data field must hold one word that fills no more than
// its 8 columns. Each fault goes into `faults` with its line.
inline std::vector<Card> ReadDeck(const std::string& text, std::vector<std::string>& faults)
{
    std::vector<Card> cards;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '$')
            continue;
        if (line.size() > 80)
            faults.push_back(where + "longer than 80 columns");
        if (line.find('\t') != std::string::npos)
            faults.push_back(where + "tab");
        const std::string name = Trim(line.substr(0, 8));
        if (name.empty() || name[0] == '+') {
            if (cards.empty()) {
                faults.push_back(where + "continuation without card");
                continue;
            }
        } else {
            cards.push_back({name, {}, number});
        }
        for (size_t column = 8; column < line.size() && column < 72; column += 8) {
            const std::string field = line.substr(column, 8);
            const std::string word = Trim(field);
            if (word.find(' ') != std::string::npos)
                faults.push_back(where + "field '" + field + "' holds two words");
            cards.back().fields.push_back(word);
        }
    }
    return cards;
}

inline double Number(const std::string& field)
{
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: '" << field << "'";
    return value;
}

inline int Integer(const std::string& field)
{
    char* end = nullptr;
    const long value = std::strtol(field.c_str(), &end, 10);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not an integer: '" << field << "'";
    return static_cast<int>(value);
}

inline std::string ReadDeckFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Equal to within a part in 10^9: the 8-column fields hold the test's values
// exactly, so anything coarser than that is a wrong value.
inline void ExpectValue(double expected, const std::string& field, const std::string& what)
{
    EXPECT_NEAR(Number(field), expected, std::fabs(expected) * 1e-9) << what;
}

// The failure limits of a MAT8 card: A1 A2 TREF blank, then Xt Xc Yt Yc S as
// `expected`; strain allowables also set STRN (after GE and F12) to 1.
inline void ExpectMat8Limits(const Card& card, const double (&expected)[5], bool strains)
{
    ASSERT_EQ(card.name, "MAT8");
    ASSERT_EQ(card.fields.size(), strains ? 19u : 16u);
    EXPECT_EQ(std::vector<std::string>(card.fields.begin() + 8, card.fields.begin() + 11), std::vector<std::string>(3));
    const char* names[] = {"Xt", "Xc", "Yt", "Yc", "S"};
    for (int k = 0; k < 5; ++k)
        ExpectValue(expected[k], card.fields[11 + static_cast<size_t>(k)], names[k]);
    if (strains) {
        EXPECT_EQ(std::vector<std::string>(card.fields.begin() + 16, card.fields.begin() + 18), std::vector<std::string>(2));
        ExpectValue(1.0, card.fields[18], "STRN");
    }
}

} // namespace deck_checker
