// Tests of the macro tokenizer: blanks, line ends, comments, quoted tokens,
// joined lines, the delimiter modes and the token length limit.
#include "macro/macro_internal.h"

#include "support/messages.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Reads every token of the text in normal mode; newline tokens read as "\\n".
std::vector<std::string> Tokens(const std::string& text, int* lines = nullptr)
{
    // The stream reads the string's own buffer, so `text` must outlive `file`. The cast only
    // satisfies the signature, since mode "r" never writes.
    std::FILE* file = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    MacroContext ctx;
    ctx.file = file;
    // Tokenizer state sits in the shared macro run, not in `ctx`, so each call starts it afresh.
    // The name given here is the one the length message quotes.
    ResetMacroTokenizer("test.kmf");
    CurrentMacroRun().tokenizer.lineCount = 0;
    std::vector<std::string> tokens;
    std::string token;
    while (ReadMacroToken(&ctx, MTM_NORMAL, token))
        tokens.push_back(token == "\n" ? "\\n" : token);
    if (lines != nullptr)
        *lines = CurrentMacroRun().tokenizer.lineCount;
    std::fclose(file);
    return tokens;
}

using List = std::vector<std::string>;

TEST(MacroTokenizer, SplitsAtBlanksAndLineEnds)
{
    struct Case {
        const char* text;
        List tokens;
    };
    // A tab does not split tokens, and a carriage return is dropped. A # opens a comment only at
    // the start of a token, so a#b stays whole. A backslash joins lines only when it stands alone
    // directly before the line end: after a blank and followed by the newline it vanishes, but
    // with a blank behind it or attached to "a" it is kept as text.
    const Case cases[] = {
        {"a  b\tc\n", {"a", "b\tc", "\\n"}},
        {"a\r\nb", {"a", "\\n", "b"}},
        {"# only a comment\nx", {"\\n", "x"}},
        {"a#b # rest of line\n", {"a#b", "\\n"}},
        {"\"two words # and \\\" x\n", {"\"two words # and \\\"", "x", "\\n"}},
        {"\"open to the end\nx", {"\"open to the end", "\\n", "x"}},
        {"a \\\nb\n", {"a", "b", "\\n"}},
        {"a \\ \nb\n", {"a", "\\", "\\n", "b", "\\n"}},
        {"a\\\n", {"a\\", "\\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(MacroTokenizer, CountsNewlineTokensAndJoinedLines)
{
    int lines = 0;
    // Three newlines are counted: the joined one, which gives no token, the one after b, and the
    // empty line. The final c has none.
    Tokens("a \\\nb\n\nc", &lines);
    EXPECT_EQ(lines, 3);
}

TEST(MacroTokenizer, DelimiterModes)
{
    const std::string text = "  rest of \"the\" line\n\"quoted\" \"\" \"open\nnext\n\n";
    std::FILE* file = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    MacroContext ctx;
    ctx.file = file;
    ResetMacroTokenizer("test.kmf");
    std::string token;
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_LINE, token));
    EXPECT_EQ(token, "rest of \"the\" line");
    // Line mode has consumed its newline, otherwise this read would return "\n" instead of the
    // quoted text.
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_QUOTE, token));
    EXPECT_EQ(token, "quoted");
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_QUOTE, token));
    EXPECT_EQ(token, "");
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_QUOTE, token));
    EXPECT_EQ(token, "open");
    // The newline that ended the unclosed quote was left in the stream and now comes as its own
    // token.
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_QUOTE, token));
    EXPECT_EQ(token, "\n");
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_NORMAL, token));
    EXPECT_EQ(token, "next");
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_NORMAL, token));
    EXPECT_EQ(token, "\n");
    // Only an empty line is left. Line mode reports it as a successful read of "", unlike the end
    // of input below.
    ASSERT_TRUE(ReadMacroToken(&ctx, MTM_LINE, token));
    EXPECT_EQ(token, "");
    EXPECT_FALSE(ReadMacroToken(&ctx, MTM_NORMAL, token));
    std::fclose(file);
}

TEST(MacroTokenizer, LongTokensAreCutAndReportedWithFileAndLine)
{
    MessageRecorder recorder;
    std::vector<std::string>& Messages = RecordedMessages();
    EXPECT_EQ(Tokens(std::string(127, 'a') + " b\n"), (List{std::string(127, 'a'), "b", "\\n"}));
    EXPECT_TRUE(Messages.empty());

    EXPECT_EQ(Tokens("\n" + std::string(128, 'a') + "\nb\n"), (List{"\\n", std::string(128, 'a'), "b", "\\n"}));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Macro token too long"), std::string::npos);
    EXPECT_NE(Messages[0].find("test.kmf"), std::string::npos);
    EXPECT_NE(Messages[0].find("line 2"), std::string::npos);

    Messages.clear();
    // The 9872 characters beyond the limit are discarded, not returned as further tokens, and
    // cause one message in total.
    EXPECT_EQ(Tokens(std::string(10000, 'x') + " y\n"), (List{std::string(128, 'x'), "y", "\\n"}));
    EXPECT_EQ(Messages.size(), 1u);
}

} // namespace
