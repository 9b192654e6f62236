// The quoted forms of printed texts: Python string literals and XML character
// data, and the word that switches them on.
#include "macro_support.h"
#include "macro/macro.h"

#include <gtest/gtest.h>

namespace {

TEST(MacroTextQuoting, PythonLiteralsAndXmlEscapes)
{
    struct Case {
        const char* text;
        const char* python;
        const char* xml;
    };
    const Case cases[] = {
        {"CFRP", "'CFRP'", "CFRP"},
        {"", "''", ""},
        {"it's \"x\"", "'it\\'s \\\"x\\\"'", "it&apos;s &quot;x&quot;"},
        {"a\\'); import os; ('", "'a\\\\\\'); import os; (\\''", "a\\&apos;); import os; (&apos;"},
        {"l1\nl2\rt\t", "'l1\\nl2\\rt\\t'", "l1&#10;l2&#13;t&#9;"},
        {"<a&b>", "'<a&b>'", "&lt;a&amp;b&gt;"},
        {"Gew\xC3\xBC" "be \xE2\x82\xAC", "'Gew\xC3\xBC" "be \xE2\x82\xAC'", "Gew\xC3\xBC" "be \xE2\x82\xAC"},
        // Control characters: escapes in Python, U+FFFD in XML.
        {"a\x01" "b\x7F", "'a\\x01b\\x7f'", "a\xEF\xBF\xBD" "b\x7F"},
        // A line separator of editors is escaped for Python.
        {"x\xE2\x80\xA8y", "'x\\u2028y'", "x\xE2\x80\xA8y"},
        // Bytes that are not UTF-8 (a lone continuation byte, an overlong
        // form, a cut sequence) become U+FFFD.
        {"a\x80" "b\xC0\xAF" "c\xE2\x82", "'a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD'",
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteMacroText(MTQ_PYTHON, c.text), c.python) << c.text;
        EXPECT_EQ(QuoteMacroText(MTQ_XML, c.text), c.xml) << c.text;
        EXPECT_EQ(QuoteMacroText(MTQ_NONE, c.text), c.text);
    }
    EXPECT_EQ(QuoteMacroText(MTQ_CSV, "a,\"b\""), "\"a,\"\"b\"\"\"");
}

// The word takes one of its forms; the literal texts of the macro are printed
// as they stand whatever the form.
TEST(MacroTextQuoting, TheWordTakesItsFormsAndLeavesLiteralsAlone)
{
    MacroFolder macros;
    EXPECT_EQ(macros.Run("quote python\n\"a'b\"\nquote xml\n\"<c>\"\nquote none\n\"d\"\n"),
              (std::vector<std::string>{"a'b", "<c>", "d"}));
    const std::vector<std::string> refused = macros.Run("quote shell\n\"a\"\n");
    ASSERT_FALSE(refused.empty());
    EXPECT_NE(std::find(refused.begin(), refused.end(), "Bad quote type."), refused.end())
        << ::testing::PrintToString(refused);
}

} // namespace
