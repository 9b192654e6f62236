// Checks the user-interface text table: reading the shipped text file, the
// reader's error cases and messages, the placeholder check of texts read from
// the file, and lookups inside and past the valid rows.

#include "store/store.h"

#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line per identifier with its built-in text, in table order.
std::vector<std::string> BuiltInLines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < TXI_COUNT; ++i)
        lines.push_back(std::string(TxiTexts[i].name) + "\t" + GetTxiDefaultText(i));
    return lines;
}

// The reader finds its file through two globals, the application folder and the executable name.
// Each test points them at a private temporary folder, so files written by one test cannot be read
// by another.
class TextTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The globals are saved before the assertion below. A failed ASSERT leaves SetUp at once,
        // but TearDown still runs and would otherwise restore empty strings.
        savedFolder_ = ApplicationFolder;
        savedName_ = ExecutableName;
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/korvan_txi_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ApplicationFolder = folder_;
        ExecutableName = "korvan";
    }

    void TearDown() override
    {
        FreeTextTable();
        // FreeTextTable leaves the valid count as it was, as the test of repeated reading shows,
        // so the count is reset separately to keep it from reaching the next test.
        TxiValidCount = 0;
        ApplicationFolder = savedFolder_;
        ExecutableName = savedName_;
        // A symbolic link in the folder is removed itself, not its target, which matters for the
        // test that links to /dev/zero.
        std::filesystem::remove_all(folder_);
    }

    void WriteFile(const std::string& content, const std::string& name = "korvan.txi")
    {
        // Binary mode keeps the bytes as given, line ends included. The stream closes when the
        // function returns, so the content is on disk before a test calls Read.
        std::ofstream out(folder_ + "/" + name, std::ios::binary);
        out << content;
    }

    void WriteLines(const std::vector<std::string>& lines, const char* lineEnd = "\n")
    {
        std::string content;
        for (const std::string& line : lines)
            content += line + lineEnd;
        WriteFile(content);
    }

    // Reads the table and returns what it reported (one message per line).
    std::string Read(int* result)
    {
        // The capture has to start before the call and be fetched after it, since gtest allows one
        // stderr capture at a time. Callers preset the result to -1, which neither success (0) nor
        // failure (1) can be mistaken for.
        testing::internal::CaptureStderr();
        *result = ReadTextTable();
        return testing::internal::GetCapturedStderr();
    }

    std::string Path() const { return folder_ + "/korvan.txi"; }

    std::string folder_;
    std::string savedFolder_;
    std::string savedName_;
};

TEST_F(TextTableTest, ShippedFileHoldsTheBuiltInTextOfEveryIdentifier)
{
    // Only the folder changes; the executable name from SetUp stays, so the file read is
    // korvan.txi in the build's output folder.
    ApplicationFolder = KORVAN_BIN_DIR;
    int result = -1;
    EXPECT_EQ(Read(&result), "");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(TxiValidCount, TXI_COUNT);
    for (int i = 0; i < TXI_COUNT; ++i)
        ASSERT_STREQ(GetTxiText(i), GetTxiDefaultText(i)) << TxiTexts[i].name;
    EXPECT_STREQ(GetTxiText(TXI_MENU_SEPARATOR), "--");
    // Index -1 stands for no text and gives an empty string, while other indexes outside the valid
    // rows give the overflow message.
    EXPECT_STREQ(GetTxiText(-1), "");
    // Texts handed out earlier stay valid while other indexes overflow.
    const char* first = GetTxiText(TXI_COUNT);
    const char* second = GetTxiText(-2);
    // The literal 740 pins TXI_COUNT. Adding or removing an identifier means changing it here, in
    // the formatting test, and in the duplicate case of the read errors, which inserts at 740.
    EXPECT_STREQ(first, "TXI_index overflow (740)");
    EXPECT_STREQ(second, "TXI_index overflow (-2)");
}

TEST_F(TextTableTest, BuiltInTextsHaveWellFormedPlaceholders)
{
    for (int i = 0; i < TXI_COUNT; ++i) {
        const char* text = GetTxiDefaultText(i);
        ASSERT_NE(text, nullptr);
        // A text compared with itself takes the same arguments by construction, so a false result
        // points to a conversion form the check refuses outright.
        EXPECT_TRUE(FormatConversionsMatch(text, text)) << TxiTexts[i].name << ": " << text;
    }
    // Unlike GetTxiText, the lookup of built-in texts answers an index outside the table with
    // null, so callers have to test for it.
    EXPECT_EQ(GetTxiDefaultText(-1), nullptr);
    EXPECT_EQ(GetTxiDefaultText(TXI_COUNT), nullptr);
}

TEST_F(TextTableTest, FormatsWithTheLoadedText)
{
    std::vector<std::string> lines = BuiltInLines();
    // The built-in text uses %g where this one uses %.1f. Both take a double, so the reader keeps
    // the text, and 0.0 and 100.0 are printed with one decimal.
    lines[TXI_FMT_OUT_OF_RANGE] = "TXI_FMT_OUT_OF_RANGE Allowed: %.1f to %.1f %s";
    WriteLines(lines);
    int result = -1;
    EXPECT_EQ(Read(&result), "");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(FormatTxiText(TXI_FMT_OUT_OF_RANGE, 0.0, 100.0, "(%)"), "Allowed: 0.0 to 100.0 (%)");
    EXPECT_EQ(FormatTxiText(TXI_FMT_DELETEITEM, "Ply", "P1"), "Delete Ply 'P1'?");
    EXPECT_EQ(FormatTxiText(TXI_COUNT), "TXI_index overflow (740)");
    EXPECT_EQ(FormatTxiText(-1), "");
}

TEST_F(TextTableTest, AcceptsCrlfBlanksAByteOrderMarkAndLongTexts)
{
    std::vector<std::string> lines = BuiltInLines();
    const std::string longText(1000, 'x');
    // An identifier followed by nothing but blanks defines an empty text. The blanks are needed:
    // an identifier alone on its line is reported as not found.
    lines[TXI_GEN_UNTITLED] = "TXI_GEN_UNTITLED   \t ";
    // Blanks between identifier and text are dropped, but those at the end of the text belong to
    // it, so two spaces remain after "Nur lesen".
    lines[TXI_GEN_READONLY] = "TXI_GEN_READONLY \t  Nur lesen  ";
    lines[TXI_GEN_COMPANY] = "TXI_GEN_COMPANY " + longText + " %s";
    // These insertions shift the rows by two, so they have to come after the assignments by
    // identifier above. The file then starts with the byte order mark, an empty line and the
    // comment.
    lines.insert(lines.begin(), "# comment line");
    lines.insert(lines.begin(), "");
    std::string content = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        content += line + "\r\n";
    WriteFile(content);

    int result = -1;
    EXPECT_EQ(Read(&result), "");
    ASSERT_EQ(result, 0);
    EXPECT_STREQ(GetTxiText(TXI_GEN_UNTITLED), "");
    EXPECT_STREQ(GetTxiText(TXI_GEN_READONLY), "Nur lesen  ");
    EXPECT_EQ(GetTxiText(TXI_GEN_COMPANY), longText + " %s");
    // TXI_CUR_ZAR is the last row, so a match shows that reading went on to the end after the long
    // text.
    EXPECT_STREQ(GetTxiText(TXI_CUR_ZAR), GetTxiDefaultText(TXI_CUR_ZAR));
}

TEST_F(TextTableTest, FileNameReplacesEverythingFromTheFirstDot)
{
    // Cutting just the last extension would lead to korvan.debug.txi, which does not exist here,
    // and the read would fail.
    ExecutableName = "korvan.debug.bin";
    WriteLines(BuiltInLines());
    int result = -1;
    EXPECT_EQ(Read(&result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(TextTableTest, MissingFileLeavesEveryLookupAtTheOverflowText)
{
    int result = -1;
    EXPECT_EQ(Read(&result), Path() + " No such file or directory\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(TxiValidCount, 0);
    EXPECT_STREQ(GetTxiText(0), "TXI_index overflow (0)");
    EXPECT_STREQ(GetTxiText(-1), "");
}

// A file that stops the reader, the message it gives, and the valid count after it.
struct ReadErrorCase {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    // Lookups below this count give the identifier's own name after the failure; from the count on
    // they give the overflow text.
    int validCount;
};

std::vector<std::string> WithLine(std::vector<std::string> lines, size_t at, const std::string& line)
{
    lines.insert(lines.begin() + static_cast<long>(at), line);
    return lines;
}

std::vector<std::string> WithoutRow(std::vector<std::string> lines, int row)
{
    lines.erase(lines.begin() + row);
    return lines;
}

TEST_F(TextTableTest, ReadErrorsDiscardEveryTextAndSayWhere)
{
    const std::vector<std::string> all = BuiltInLines();
    const ReadErrorCase cases[] = {
        {"empty file", {}, "Item 'TXI_CODE_AP_A0' not defined\n", 1},
        {"unknown identifier after a comment and an empty line",
         WithLine(WithLine(WithLine(all, 0, "TXI_NO_SUCH text"), 0, ""), 0, "# texts"),
         "Item 'TXI_NO_SUCH' at line 3 not found\n", 0},
        {"identifier alone on its line", WithLine(all, 0, "TXI_GEN_UNTITLED"),
         "Item 'TXI_GEN_UNTITLED' at line 1 not found\n", 0},
        {"second line for one identifier", WithLine(all, 740, "TXI_GEN_UNTITLED Again"),
         "Duplicate 'TXI_GEN_UNTITLED' at line 741\n", 0},
        {"identifier names are case-sensitive", WithLine(all, 0, "TXI_Gen_Untitled x"),
         "Item 'TXI_Gen_Untitled' at line 1 not found\n", 0},
        {"row 300 without a line", WithoutRow(all, 300),
         std::string("Item '") + TxiTexts[300].name + "' not defined\n", 301},
    };
    for (const ReadErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLines(c.lines);
        int result = -1;
        EXPECT_EQ(Read(&result), c.message + Path() + ": the texts of this file are not used\n");
        EXPECT_EQ(result, 1);
        EXPECT_EQ(TxiValidCount, c.validCount);
        for (int i = 0; i < c.validCount; ++i)
            ASSERT_STREQ(GetTxiText(i), TxiTexts[i].name);
        EXPECT_EQ(GetTxiText(c.validCount), "TXI_index overflow (" + std::to_string(c.validCount) + ")");
    }
}

TEST_F(TextTableTest, ReadingAgainReplacesTheEarlierTexts)
{
    std::vector<std::string> lines = BuiltInLines();
    WriteLines(lines);
    int result = -1;
    EXPECT_EQ(Read(&result), "");
    lines[TXI_GEN_UNTITLED] = "TXI_GEN_UNTITLED Unbenannt";
    WriteLines(lines);
    // The table is read again without freeing it first. Without clearing the earlier texts, the
    // reader would report duplicates here.
    EXPECT_EQ(Read(&result), "");
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(GetTxiText(TXI_GEN_UNTITLED), "Unbenannt");

    FreeTextTable();
    // Freeing drops the texts but not the valid count, so lookups up to the last row fall back to
    // the identifier's name instead of the overflow text.
    EXPECT_STREQ(GetTxiText(TXI_GEN_UNTITLED), "TXI_GEN_UNTITLED");
    EXPECT_STREQ(GetTxiText(TXI_COUNT - 1), "TXI_CUR_ZAR");
}

// A text for one identifier and whether the reader keeps it; a refused text is
// replaced by the built-in one with the message given (file and line prefixed).
struct PlaceholderCase {
    int id;
    const char* text;
    const char* refusal;  // null: the text is kept
};

TEST_F(TextTableTest, TextsWhosePlaceholdersDoNotFitAreReplacedByTheBuiltInText)
{
    // Width, precision and the choice among %g and %f may differ, but the argument types and their
    // order may not. %% takes no argument and is stored undoubled-up, exactly as written, while a
    // lone % at the end and numbered placeholders such as %1$d are refused.
    const PlaceholderCase cases[] = {
        {TXI_FMT_OUT_OF_RANGE, "Zwischen %.3g und %10g %s", nullptr},
        {TXI_FMT_OUT_OF_RANGE, "Between %d and %d %s",
         "the placeholders of the text do not match those of the built-in text (%g %g %s)"},
        {TXI_FMT_OUT_OF_RANGE, "Between %g and %g", 
         "the placeholders of the text do not match those of the built-in text (%g %g %s)"},
        {TXI_FMT_DELETEITEM, "Delete %s%n '%s'?", "%n is not allowed in a text"},
        {TXI_GEN_UNTITLED, "Untitled %s",
         "the placeholders of the text do not match those of the built-in text (none)"},
        {TXI_GEN_UNTITLED, "100 %", "the placeholders of the text do not match those of the built-in text (none)"},
        {TXI_GEN_UNTITLED, "100%% new", nullptr},
        {TXI_FMODE_INTFDESC, "Grenzfläche %d: %.0f°%s / %.0f°%s", nullptr},
        {TXI_FMODE_INTFDESC, "Interface %1$d",
         "the placeholders of the text do not match those of the built-in text (%d %g %s %g %s)"},
    };
    for (const PlaceholderCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines = BuiltInLines();
        lines[c.id] = std::string(TxiTexts[c.id].name) + " " + c.text;
        WriteLines(lines);
        int result = -1;
        std::string reported = Read(&result);
        // A refused text costs just its own row; the read as a whole still succeeds.
        EXPECT_EQ(result, 0);
        if (c.refusal == nullptr) {
            EXPECT_EQ(reported, "");
            EXPECT_STREQ(GetTxiText(c.id), c.text);
        } else {
            EXPECT_EQ(reported, Path() + ":" + std::to_string(c.id + 1) + ": " + TxiTexts[c.id].name + ": " +
                                    c.refusal + "; the built-in text is used\n");
            EXPECT_STREQ(GetTxiText(c.id), GetTxiDefaultText(c.id));
        }
    }
}

struct ConversionCase {
    const char* format;
    const char* reference;
    bool match;
};

TEST(FormatConversionsMatch, ComparesTheArgumentsThePlaceholdersTake)
{
    // What counts is the list of arguments. %*d takes an int for the width and an int for the
    // value, so it equals %d%d but not %d. %lf equals %e because both take a double, whereas %ld
    // and %Lf take wider types. %m takes no argument and is refused all the same.
    const ConversionCase cases[] = {
        {"plain", "", true},
        {"%%", "", true},
        {"%d", "%i", true},
        {"%x", "%u", true},
        {"%-08.3f", "%g", true},
        {"%lf", "%e", true},
        {"%ld", "%d", false},
        {"%zu", "%lu", false},
        {"%Lf", "%g", false},
        {"%s", "%d", false},
        {"%ls", "%s", false},
        {"%*d", "%d", false},
        {"%*d", "%d%d", true},
        {"%.*f", "%d%f", true},
        {"%d %s", "%s %d", false},
        {"%s", "%s %s", false},
        {"%1$s", "%s", false},
        {"%s%n", "%s", false},
        {"%hhn", "", false},
        {"%m", "", false},
        {"ends with %", "", false},
        {"%Ls", "%s", false},
        {"%p", "%p", true},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(FormatConversionsMatch(c.format, c.reference), c.match) << c.format << " vs " << c.reference;
}

}  // namespace

TEST_F(TextTableTest, AnOverlongLineOrADeviceRefusesTheFileWithoutReadingItWhole)
{
    std::vector<std::string> lines = BuiltInLines();
    lines[3] = std::string(TxiTexts[3].name) + " " + std::string(5000, 'x');
    WriteLines(lines);
    int result = -1;
    EXPECT_EQ(Read(&result), Path() + ":4: line longer than 4096 bytes\n" + Path()
                                 + ": the texts of this file are not used\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(TxiValidCount, 0);

    // create_symlink fails when the path already exists, so the regular file has to go first.
    std::filesystem::remove(Path());
    // /dev/zero delivers bytes without end and without a line break. The reader has to turn it
    // down before reading to the end, and reports it as an invalid argument.
    std::filesystem::create_symlink("/dev/zero", Path());
    EXPECT_EQ(Read(&result), Path() + " Invalid argument\n");
    EXPECT_EQ(result, 1);
}
