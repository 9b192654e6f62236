// Tests of the macro language through whole runs: blocks and conditions, the
// compile error reports, the value stack, the operators and stack words, the
// named constants and the runtime error reports, as the page shows them.
#include "macro_support.h"
#include "macro/macro_internal.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::string>;

// A macro body and the rows its page must show. Texts printed on the same row are joined by a bar,
// so ( 1e3 ) ( 12abc ) gives the single row 1000|12. In error reports the rows carry $F in the
// place of the macro file.
struct Snippet {
    const char* body;
    Rows rows;
};

class MacroLanguageTest : public ::testing::Test {
protected:
    // Gives every snippet a run of its own and names the body on a mismatch. EXPECT rather than
    // ASSERT lets the rest of the table run on after a failure.
    void Check(const Snippet* begin, const Snippet* end)
    {
        for (const Snippet* s = begin; s != end; ++s)
            EXPECT_EQ(macros_.Run(s->body), s->rows) << s->body;
    }
    MacroFolder macros_;
};

// Builds the page of a run that fails before printing anything: the dump heading, the given lines
// and the closing error row. The caller lists the stack from the top down and the message last. A
// run that has already printed something needs its rows written out in full.
const Rows Runtime(std::initializer_list<const char*> report)
{
    Rows rows{"Stack dumped."};
    rows.insert(rows.end(), report.begin(), report.end());
    rows.push_back("RUNTIME ERROR");
    return rows;
}

TEST_F(MacroLanguageTest, ConditionsRunOneBranch)
{
    // An empty string counts as false and any other string here as true. An else outside an if
    // skips what follows it, so only A is left. In the last case the header lines print nothing,
    // blank lines add no rows, and the semicolon keeps C on the row of B.
    const Snippet cases[] = {
        {"if ( 1 ) then \"A\" else \"B\" endif\n", {"A"}},
        {"if ( 0 ) then \"A\" else \"B\" endif\n", {"B"}},
        {"if ( 0 ) then \"A\" endif \"C\"\n", {"C"}},
        {"if ( \"\" ) then \"A\" else \"B\" endif\n", {"B"}},
        {"if ( \"x\" ) then \"A\" else \"B\" endif\n", {"A"}},
        {"if ( 1 ) then if ( 0 ) then \"A\" else \"B\" endif \"C\" endif \"D\"\n", {"B|C|D"}},
        {"\"A\" else \"B\"\n", {"A"}},
        {"menuid none\ntitle \"T\"\ntype Vnone\n\"A\"\n\n\n\"B\";\n\"C\"\n", {"A", "B|C"}},
    };
    Check(std::begin(cases), std::end(cases));
}

TEST_F(MacroLanguageTest, CompileErrorsAreReportedWithFileLineAndCaret)
{
    // The dashes before the caret count the characters ahead of the faulty word: two for the
    // indented bogus, nine for the else after if ( 1 ). Blocks that are never closed are noticed
    // only at the end of the text, so those reports name no line. Constant names depend on case,
    // so st_first is unknown although ST_FIRST is a constant.
    const Snippet cases[] = {
        {"\"A\"\n  bogus\n", {"PARSE file $F: unknown string >bogus< in line 2", "Error in file $F on line 2:",
                               "  bogus", "--^"}},
        {"if ( 1 ) then \"A\" else \"B\" else \"C\" endif\n",
         {"Error in file $F on line 1:", "if ( 1 ) then \"A\" else \"B\" else \"C\" endif", "---------------------------^"}},
        {"if ( 1 ) else\n", {"IF without THEN", "Error in file $F on line 1:", "if ( 1 ) else", "---------^"}},
        {"if ( 1 ) then for.ply \"x\"\n", {"If(s) without endif(s)."}},
        {"for.ply \"x\"\n", {"For(s) without forend(s)."}},
        {"( ( 1 ) )\n", {"PARSE file $F: unknown string >(< in line 1", "Error in file $F on line 1:", "( ( 1 ) )",
                          "--^"}},
        {"\"abc\n", {"Error in file $F on line 1:", "\"abc", "^"}},
        {"st_first\n", {"PARSE file $F: unknown string >st_first< in line 1", "Error in file $F on line 1:",
                        "st_first", "^"}},
        {"conversion.m\n", {"Error in file $F on line 1:", "conversion.m", "^"}},
    };
    Check(std::begin(cases), std::end(cases));
}

// A word of 10000 characters must not overrun the parser: the message quotes its first 128
// characters and the compile fails. The page then has just the message, the place, the source line
// and the caret. The A of the first line is not among them, because nothing runs after a failed
// compile.
TEST_F(MacroLanguageTest, AnOverlongTokenIsCutAndFailsTheCompileWithItsLine)
{
    const std::string token(10000, 'x');
    const Rows rows = macros_.Run("\"A\"\n" + token + " \"B\"\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "PARSE file $F: unknown string >" + std::string(128, 'x') + "< in line 2");
    EXPECT_EQ(rows[1], "Error in file $F on line 2:");
}

TEST_F(MacroLanguageTest, NumbersAndConstants)
{
    // A bare number prints with six decimals, the same number in parentheses in the short form, so
    // 1e3 appears as 1000.000000 or as 1000. Reading stops at the first character that is no part
    // of a number, which turns 12abc into 12. The undefined value prints as a dash.
    const Snippet cases[] = {
        {"1e3 2.5 12abc\n", {"1000.000000|2.500000|12.000000"}},
        {"( 1e3 ) ( 12abc )\n", {"1000|12"}},
        {"( ST_FIRST ) ( LLR_CONST_TEMP ) ( LLR_RES_TEMP_RES ) ( LT_SOLID LT_MIXED + )\n", {"1|21|35|3"}},
        {"( VR_INT_FIRST ) ( FEI_ONDRAVELIX ) ( BLT_MOMENT )\n", {"1917|11|8"}},
        {"VALUE_UNDEFINED\n", {"-"}},
        {"( conversion.psi ) ( CONVERSION.in )\n", {"6894.76|0.0254"}},
    };
    Check(std::begin(cases), std::end(cases));
}

TEST_F(MacroLanguageTest, OperatorsAndStackWords)
{
    // Operands come before their operator, and the closing parenthesis prints the one value left,
    // or nothing if the stack is empty. mod keeps the sign of the first operand, so -7 2 mod is
    // -1. 1 2 swap - computes 2 - 1. sin and cos take degrees, & works on the bits of whole
    // numbers (6 & 3 = 2), and an undefined operand leaves the result undefined.
    const Snippet cases[] = {
        {"( 1 2 + ) ( 7 2 mod ) ( -7 2 mod ) ( 7 2 / ) ( 2 3 * ) ( 5 chs ) ( 1 2 swap - )\n", {"3|1|-1|3.5|6|-5|1"}},
        {"( 30 sin ) ( 60 cos )\n", {"0.5|0.5"}},
        {"( \"ab\" \"cd\" + )\n", {"abcd"}},
        {"( 1 2 < ) ( 2 1 < ) ( 2 1 > ) ( \"x\" \"x\" = ) ( \"x\" \"X\" = ) ( 1 1 = )\n", {"1|0|1|1|0|1"}},
        {"( 0 not ) ( 3 not ) ( 1 0 or ) ( 1 0 and ) ( \"\" not ) ( 6 3 & ) ( -1 3 & )\n", {"1|0|1|0|0|2|3"}},
        {"( 1 2 drop ) \"next\"\n", {"1|next"}},
        {"( ) \"x\"\n", {"x"}},
        {"( VALUE_UNDEFINED 1 * VALUE_UNDEFINED = ) ( VALUE_UNDEFINED 1 - VALUE_UNDEFINED = )\n", {"1|1"}},
        {"( 2 \"abc\" dump drop drop )\n", {" string stack[1] = abc", " double stack[0] = 2"}},
        {"( dump )\n", {"Empty stack."}},
    };
    Check(std::begin(cases), std::end(cases));
}

// A failing word leaves its operands on the stack, so the dump shows what it was given: 1 0 /
// lists both the 0 and the 1. The run ends there, and only output printed before the error, such
// as the A below, stays on the page.
TEST_F(MacroLanguageTest, RuntimeErrorsDumpTheStackAndEndTheRun)
{
    // mod works on whole numbers, so a divisor of 0.5 becomes 0 and is reported as a division by
    // zero. The value 1e300 fits no integer and is refused before any conversion. Two values left
    // at the closing parenthesis are an error as well, since a group prints one value at most.
    const Snippet cases[] = {
        {"( 1 + ) \"not printed\"\n", Runtime({" double stack[0] = 1", "Stack underflow."})},
        {"( drop )\n", Runtime({"Empty stack.", "Stack underflow."})},
        {"( 7 0.5 mod )\n", Runtime({" double stack[1] = 0.5", " double stack[0] = 7", "Division by zero."})},
        {"( 1 0 / )\n", Runtime({" double stack[1] = 0", " double stack[0] = 1", "Division by zero."})},
        {"( 1 \"cd\" + )\n", Runtime({" string stack[1] = cd", " double stack[0] = 1", "Incorrect stack item type."})},
        {"( 1 \"a\" - )\n", Runtime({" string stack[1] = a", " double stack[0] = 1", "Incorrect stack item type."})},
        {"( 1 2 )\n", Runtime({" double stack[1] = 2", " double stack[0] = 1", "Extra items on stack."})},
        {"\"A\" ( 1e300 3 & )\n",
         {"A", "Stack dumped.", " double stack[1] = 3", " double stack[0] = 1e+300",
          "Value out of allowed range for this operation.", "RUNTIME ERROR"}},
        {"( 5 2 1e300 mod )\n", Runtime({" double stack[2] = 1e+300", " double stack[1] = 2", " double stack[0] = 5",
                                       "Value out of allowed range for this operation."})},
    };
    Check(std::begin(cases), std::end(cases));
}

// Pins the depth of the stack at 19 values, from both sides of the limit.
TEST_F(MacroLanguageTest, NineteenValuesFitTheTwentiethOverflows)
{
    std::string pushes;
    for (int n = 1; n <= 19; ++n)
        pushes += std::to_string(n) + " ";
    // The dump prints one row per value. The nineteen drops then empty the stack, since leftover
    // values would end the run with an error and add rows.
    EXPECT_EQ(macros_.Run("( " + pushes + "dump drop drop drop drop drop drop drop drop drop drop drop drop drop drop "
                                         "drop drop drop drop drop )\n")
                  .size(),
              19u);
    const Rows rows = macros_.Run("( " + pushes + "20 )\n");
    // One heading, nineteen values, the message and the closing row make 22. The value 20 never
    // reached the stack, so the dump starts with 19 at position 18.
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows[0], "Stack dumped.");
    EXPECT_EQ(rows[1], " double stack[18] = 19");
    EXPECT_EQ(rows[19], " double stack[0] = 1");
    EXPECT_EQ(rows[20], "Stack overflow.");
    EXPECT_EQ(rows[21], "RUNTIME ERROR");
}

TEST_F(MacroLanguageTest, StoreWordsAndTheirIndexes)
{
    // sto takes the value and two indexes, rcl the two indexes: 7.5 3 2 sto is read back by 3 2
    // rcl. Reading a cell that was never set gives the undefined value and is no error, even
    // beyond the cells in use. A negative, undefined or huge index ends the run instead.
    const Snippet cases[] = {
        {"( 7.5 3 2 sto ) ( 3 2 rcl ) ( 2 2 rcl VALUE_UNDEFINED = ) ( 3 9 rcl VALUE_UNDEFINED = )\n", {"7.5|1|1"}},
        {"( 1 0 5 sto ) matrix.clear ( 0 5 rcl VALUE_UNDEFINED = )\n", {"1"}},
        {"( 1 0 -1 sto )\n", Runtime({" double stack[2] = -1", " double stack[1] = 0", " double stack[0] = 1",
                                    "Store index out of range."})},
        {"( 0 VALUE_UNDEFINED rcl )\n", Runtime({" double stack[1] = 1.79769e+308", " double stack[0] = 0",
                                               "Store index out of range."})},
        {"( 1 2e6 0 sto )\n", Runtime({" double stack[2] = 0", " double stack[1] = 2e+06", " double stack[0] = 1",
                                     "Store index out of range."})},
        {"( 1 0 sto )\n", Runtime({" double stack[1] = 0", " double stack[0] = 1", "Stack underflow."})},
    };
    Check(std::begin(cases), std::end(cases));
}

TEST_F(MacroLanguageTest, TheNextRunStartsWithAnEmptyStackAndStore)
{
    // The first run stores a value at 0 0 and then fails with 5 and x still on the stack, so it
    // never gets to tidy up. The second must find neither the stack nor the store filled.
    macros_.Run("( 1 0 0 sto ) ( 5 \"x\" - )\n");
    EXPECT_EQ(macros_.Run("( dump ) ( 0 0 rcl VALUE_UNDEFINED = )\n"), (Rows{"Empty stack.|1"}));
}

TEST_F(MacroLanguageTest, IncludedFilesCompileIntoTheIncludingMacro)
{
    // part.kmf has a header line of its own, which must not show in the including macro's output.
    // self.kmf includes itself, while loop_a.kmf and loop_b.kmf include each other, so the repeat
    // appears only at the second level.
    macros_.folder().Write("part.kmf", "menuid none\n\"in part\" ( 2 3 * )\n");
    macros_.folder().Write("self.kmf", "\"self\"\ninclude self.kmf\n");
    macros_.folder().Write("loop_a.kmf", "include loop_b.kmf\n");
    macros_.folder().Write("loop_b.kmf", "include loop_a.kmf\n");
    EXPECT_EQ(macros_.Run("\"before\"\ninclude part.kmf\n\"after\"\n"), (Rows{"before", "in part|6", "after"}));

    const Rows self = macros_.Run("include self.kmf\n");
    // The run must yield at least one row before the first one is read.
    ASSERT_FALSE(self.empty());
    EXPECT_NE(self[0].find("already being compiled"), std::string::npos) << self[0];
    // The failure inside the included file is also reported against the line of the macro that
    // included it.
    EXPECT_NE(std::find(self.begin(), self.end(), "Error in file $F on line 1:"), self.end());

    const Rows loop = macros_.Run("include loop_a.kmf\n");
    ASSERT_FALSE(loop.empty());
    EXPECT_NE(loop[0].find("already being compiled"), std::string::npos) << loop[0];

    const Rows missing = macros_.Run("include nothere.kmf\n");
    ASSERT_GE(missing.size(), 2u);
    EXPECT_EQ(missing[0], "Error: |No nothere.kmf in");
    EXPECT_EQ(missing[1], macros_.folder().path());
}

// Put makes the macro known and the file is then deleted, so the run fails on opening it. The
// caller still gets a page, which carries the error text and has to be freed like any other.
TEST_F(MacroLanguageTest, AMacroFileThatCannotBeOpenedGivesAnErrorPage)
{
    macros_.Put("gone.kmf", "");
    std::filesystem::remove(macros_.folder() / "gone.kmf");
    ResultPage* page = ExecuteMacro(0, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->macroTitle, "ExecuteMacro");
    EXPECT_EQ(PageRows(page), (Rows{"Error: |No such file or directory|: |" + (macros_.folder() / "gone.kmf")}));
    FreeResultPage(page);
}

} // namespace
