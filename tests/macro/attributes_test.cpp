// Tests of the attribute keywords, the object-prefixed names and the word
// lists of the choice keywords, and of the text form of printed values.
#include "macro/words_fixture.h"

namespace {

// The keyword carries its trailing dot. Two keywords may lead to one variable, as `bload.` and
// `beam.` both do to VRB_Name; an unknown keyword, an unknown attribute and an empty one all give
// -1.
TEST(MacroAttributes, KeywordAndAttributeNameTheVariableWithoutLetterCase)
{
    ASSERT_EQ(InitStore(), 0);
    struct Case {
        const char* keyword;
        const char* attribute;
        int var;
    };
    const Case cases[] = {
        {"laminate.", "h", VRL_h},      {"LAMINATE.", "H", VRL_h},     {"ply.", "E_1", VRP_E_1},
        {"bload.", "Name", VRB_Name},   {"beam.", "name", VRB_Name},   {"layer.", "Ltheta", VRY_Ltheta},
        {"ply.", "E_99", -1},           {"ply.", "", -1},              {"laminat.", "h", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttributeVariable(c.keyword, c.attribute), c.var) << c.keyword << c.attribute;
    FreeStore();
}

// Keyword and attribute come as one string here, and the prefix keeps its letter case:
// `LAMINATE.h` gives -1, although AttributeVariable accepts `LAMINATE.`. `plystress.Type` must
// reach VRS_Type even though it also begins with `ply`.
TEST(MacroAttributes, ObjectPrefixedNamesTakeTheFirstPrefixThatFits)
{
    ASSERT_EQ(InitStore(), 0);
    struct Case {
        const char* text;
        int var;
    };
    const Case cases[] = {
        {"laminate.h", VRL_h},      {"ply.E_1", VRP_E_1},           {"plystress.Type", VRS_Type},
        {"plateload.Type", VRTL_Type}, {"gen.LamAngle", VRG_LamAngle}, {"LAMINATE.h", -1},
        {"crossec.Name", -1},        {"laminate.nothing", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttributeToVariable(c.text), c.var) << c.text;
    FreeStore();
}

TEST(MacroAttributes, ChoiceWordsMatchTheirListInTheListsLetterCase)
{
    struct Case {
        const char* keyword;
        const char* word;
        int code;
    };
    // A code has meaning only within its own list: 21 is `const_temp`, `laminate3` or `web`
    // depending on the keyword. Code 0 is a valid result (`VAR_ACT`), so a failed lookup must be
    // tested against -1, not 0.
    const Case cases[] = {
        {"adhesive.", "layer2", 17},        {"adhesive.", "Layer1", -1},     {"loadres.", "VAR_ACT", 0},
        {"loadres.", "res_temp_res", 35},   {"loadres.", "const_temp", 21},  {"failureres.", "ILSS", 7},
        {"loadpart.", "Constant", 1},       {"mjointselect.", "laminate3", 21}, {"feimportsort.", "e", -1},
        {"feimportsort.", "descending", 14}, {"stiffenerselect.", "web", 21}, {"select.", "unit", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupMacroWord(FindMacroWordList(c.keyword), c.word), c.code) << c.keyword << c.word;
    EXPECT_TRUE(FindMacroWordList("feimportselect.")->otherWordsPass);
    EXPECT_EQ(FindMacroWordList("loadres.")->argKind, MWA_INT0_DOUBLE);
    // `ply.` is an attribute keyword without a word list, so a caller has to check for null before
    // it reads a list's fields.
    EXPECT_EQ(FindMacroWordList("ply."), nullptr);
}

// A number format that writes with "<" and ">" around "%g", to see that the
// page's format is used.
bool Bracketed(const char*, double value, std::string& text)
{
    // `%g` writes at most 13 characters for a double, such as -1.79769e+308, so the buffer has
    // ample room for the brackets.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<%g>", value);
    text = buffer;
    return true;
}

TEST_F(MacroWordsTest, ValuesPrintInTheUsersUnitAndFormat)
{
    // MacroVariableText gets no item as argument; the values below come from the item made current
    // here.
    SetCurrentItem(first);
    std::string text;
    // Three layers of 0.125, 0.25 and 0.125 mm; lengths print in mm with two decimals.
    ASSERT_EQ(MacroVariableText(VRL_h, nullptr, nullptr, nullptr, text), 1);
    EXPECT_EQ(text, "0.50");
    // Bracketed ignores the `%e` handed to it, so `<0.5>` shows that the function wrote the text,
    // from a value already in millimetres.
    ASSERT_EQ(MacroVariableText(VRL_h, "%e", nullptr, Bracketed, text), 1);
    EXPECT_EQ(text, "<0.5>");

    // DBL_MAX marks an undefined value: the third argument replaces it when given, otherwise the
    // program's own text for undefined appears.
    SetItemDoubleVar(DBL_MAX, VRL_zOffset, first);
    ASSERT_EQ(MacroVariableText(VRL_zOffset, nullptr, "-", nullptr, text), 1);
    EXPECT_EQ(text, "-");
    ASSERT_EQ(MacroVariableText(VRL_zOffset, nullptr, nullptr, nullptr, text), 1);
    EXPECT_EQ(text, GetTxiText(TXI_RCLA_UNDEFINED));
    // Infinity is not undefined, so the `-` passed for undefined values must not appear.
    SetItemDoubleVar(DBL_INF, VRL_zOffset, first);
    ASSERT_EQ(MacroVariableText(VRL_zOffset, nullptr, "-", nullptr, text), 1);
    EXPECT_EQ(text, GetTxiText(TXI_RCLA_INFINITE));

    ASSERT_EQ(MacroVariableText(VRL_Name, nullptr, nullptr, nullptr, text), 1);
    EXPECT_EQ(text, "L1");
    SetCurrentItem(loadB);
    ASSERT_EQ(MacroVariableText(VRD_Type, nullptr, nullptr, nullptr, text), 1);
    // A type prints as its name from the text table, not as the number 2.
    EXPECT_EQ(text, GetTextN(VRD_Type, 2));
    // The result is 0 where the calls above gave 1, so callers must check it before they use
    // `text`.
    EXPECT_EQ(MacroVariableText(VRL_CA, nullptr, nullptr, nullptr, text), 0);
}

} // namespace
