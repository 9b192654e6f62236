// Tests of the case-file writer: the layout of the file, what it leaves out,
// long and escaped texts, numbers, and saving through a temporary file.
#include "casefile_support.h"

#include "laminate/laminate.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

// Builds items in the test store, writes them to a scratch folder, then compares the file's raw
// lines or parses the file back and compares values. Creation order and SetCurrentItem calls
// decide where each new item hangs, so their sequence is part of a test's input. The save tests
// extend this fixture: they save once, replace single entries of the global FileIo with failing
// functions, and compare the folder with the bytes saved before. Replaced entries have to be put
// back before the next save that should work; the base fixture also resets them on teardown.
class CaseFileWriteTest : public CaseFileTest {
protected:
    // Writes the current case to `name` in the scratch folder and returns the
    // file's lines.
    std::vector<std::string> Written(const std::string& name = "case.kdf")
    {
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(WriteCaseFile((folder_ / name).c_str()), 1);
        return FileLines(folder_ / name);
    }

    static bool Contains(const std::vector<std::string>& lines, const std::string& line)
    {
        // Matches the whole line with its leading spaces, so a hit also proves the depth: "
        // name=P" is not found by "name=P".
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(CaseFileWriteTest, FirstLineIsTheCaseHeaderFollowedByTheCaseKeysAtColumnZero)
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    SetItemStringVar(VRC_Name, caseItem, "Wing");
    SetItemIntVar(VRC_Scenario, 202, caseItem);
    std::vector<std::string> lines = Written();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[Korvan casefile]");
    EXPECT_TRUE(Contains(lines, "format=450"));
    EXPECT_TRUE(Contains(lines, "version=2020.0.0.22"));
    EXPECT_TRUE(Contains(lines, "scenario=202"));
    EXPECT_TRUE(Contains(lines, "name=Wing"));
    // Checked on the raw text because FileLines drops a last line that has no CR LF.
    EXPECT_EQ(ReadWholeFile(folder_ / "case.kdf").back(), '\n');
    EXPECT_EQ(ReadWholeFile(folder_ / "case.kdf").find("\n\n"), std::string::npos);
}

TEST_F(CaseFileWriteTest, IndentationShowsTheItemTree)
{
    // No SetCurrentItem call is needed here: the stress lands under P, the second ply beside P,
    // and the stress set under the environment. Each level adds two spaces, so a section's keys
    // stand at the same column as the headers of its child sections.
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, ply, "P");
    SetItemStringVar(VRS_Name, CreateStoreItem(IT_STRESS), "S");
    Handle other = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRP_Name, other, "Q");
    Handle environment = CreateStoreItem(IT_PLYENVIRON);
    SetItemStringVar(VRPV_Name, environment, "E");
    SetItemStringVar(VRSS_Name, CreateStoreItem(IT_STRESSSET), "Nominal");
    std::vector<std::string> lines = Written();
    std::vector<std::string> expected = {"[ply]", "  name=P", "  -stress", "    name=S", "[ply]", "  name=Q",
                                         "  -environment", "    name=E", "    -stressset", "      name=Nominal"};
    const std::set<std::string> names = {"name=P", "name=S", "name=Q", "name=E", "name=Nominal"};
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
        // Relies on each line holding something other than spaces; for a blank line
        // find_first_not_of gives npos and substr throws.
        std::string trimmed = line.substr(line.find_first_not_of(' '));
        // Keeps section headers except the case header, and only the names set above, so that
        // other keys the writer emits do not disturb the comparison.
        if (((trimmed[0] == '[' || trimmed[0] == '-') && line != lines[0]) || names.count(trimmed))
            shown.push_back(line);
    }
    EXPECT_EQ(shown, expected);
}

TEST_F(CaseFileWriteTest, LeavesOutStrengthItemsOfPliesWithEnvironmentsGeneratedEnvironmentsAndUnsavedOptions)
{
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemStringVar(VRS_Name, CreateStoreItem(IT_STRESS), "hidden strength");
    // Goes back to the ply, since creating the stress moved the insertion point; the environment
    // has to become a child of the ply for its strength items to be left out.
    SetCurrentItem(ply);
    SetItemStringVar(VRPV_Name, CreateStoreItem(IT_PLYENVIRON), "data environment");
    SetCurrentItem(ply);
    Handle generated = CreateStoreItem(IT_PLYENVIRON);
    SetItemStringVar(VRPV_Name, generated, "generated");
    // Type 1 is what marks the environment as generated. The stress set created next sits below it
    // and has to disappear from the file with its parent.
    SetItemIntVar(VRPV_type, 1, generated);
    SetItemStringVar(VRSS_Name, CreateStoreItem(IT_STRESSSET), "set of generated");
    Handle options = GetCurrentItem(IT_GENERAL);

    std::vector<std::string> lines = Written("a.kdf");
    EXPECT_TRUE(Contains(lines, "    name=data environment"));
    EXPECT_FALSE(Contains(lines, "  -stress"));
    EXPECT_FALSE(Contains(lines, "    name=generated"));
    EXPECT_FALSE(Contains(lines, "      name=set of generated"));
    EXPECT_FALSE(Contains(lines, "[options]"));

    // The same items are written a second time with only this flag changed, so the options section
    // can only come from the flag.
    SetItemIntVar(VRG_SaveCaseOpt, 1, options);
    lines = Written("b.kdf");
    EXPECT_TRUE(Contains(lines, "[options]"));
    EXPECT_TRUE(Contains(lines, "  SaveWithCase=1"));
}

TEST_F(CaseFileWriteTest, TextCodesAreWrittenAsWordAndTextAndMetalSandwichKeysOnlyForMetalSandwiches)
{
    Handle laminate = CreateStoreItem(IT_LAMINATE);
    SetItemDoubleVar(0.002, VRL_MS_h, laminate);
    NewItemWithValues("P", 2, 0, 0.001, 45.0);
    std::vector<std::string> lines = Written("a.kdf");
    // The expected line is the code word, " # " and the user-interface text of row 2, taken from
    // the same table so that the test does not depend on the wording.
    EXPECT_TRUE(Contains(lines, "    modifier=LY # " + std::string(GetTxiText(GetTCTable(VRY_FModifier)[2].text))));
    EXPECT_TRUE(Contains(lines, "    angle=45"));
    EXPECT_FALSE(Contains(lines, "  met.sandw.h=0.002"));
    // The thickness was set before the first write and stays the same; only the laminate type
    // decides whether its key appears.
    SetItemIntVar(VRL_Type, 3, laminate);
    EXPECT_TRUE(Contains(Written("b.kdf"), "  met.sandw.h=0.002"));
}

// Long texts: the text, the continuation lines after "comment=" and whether
// the "+" form is used.
struct LongTextCase {
    const char* name;
    std::string text;
    // Expected lines with the two-space indent and the leading "+" or "|" that tells the two forms
    // apart.
    std::vector<std::string> lines;
};

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

TEST_F(CaseFileWriteTest, LongTextsAreCutIntoContinuationLinesAndComeBackUnchanged)
{
    const std::string a75 = Repeat('a', 75), b75 = Repeat('b', 75), c10 = Repeat('c', 10);
    // In the "+" form a trailing backslash means the paragraph goes on, and a line without one
    // ends it: 160 characters give 75 + 75 + 10, with backslashes on the first two lines. Other
    // backslashes stay as they are. Texts this form cannot express, such as a lone CR or LF, a
    // line end at the very end or a backslash just before a line end, use the "|" form, which
    // escapes backslashes and line ends and starts a new line after each escaped line feed.
    const LongTextCase cases[] = {
        {"160 characters", a75 + b75 + c10, {"  +" + a75 + "\\", "  +" + b75 + "\\", "  +" + c10}},
        {"two paragraphs", "first\r\nsecond", {"  +first", "  +second"}},
        {"exactly 75", a75, {"  +" + a75}},
        {"empty paragraph", "x\r\n\r\ny", {"  +x", "  +", "  +y"}},
        {"backslash inside a line", a75 + "\\" + c10, {"  +" + a75 + "\\", "  +\\" + c10}},
        {"lone line feed", "one\ntwo", {"  |one\\n", "  |two"}},
        {"lone carriage return", "one\rtwo", {"  |one\\rtwo"}},
        {"line end at the end", "one\r\n", {"  |one\\r\\n"}},
        {"backslash at a line end", "one\\\r\ntwo", {"  |one\\\\\\r\\n", "  |two"}},
    };
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Handle caseItem = NewCurrentCase(folder_.path(), "long.kdf");
        SetItemStringVar(VRC_Comment, caseItem, c.text.c_str());
        std::vector<std::string> lines = Written("long.kdf");
        auto at = std::find(lines.begin(), lines.end(), "comment=");
        ASSERT_NE(at, lines.end());
        // Takes only as many lines as expected. A surplus continuation line would not show here
        // but would change the text compared after parsing.
        std::vector<std::string> continuation(at + 1, at + 1 + static_cast<long>(c.lines.size()));
        EXPECT_EQ(continuation, c.lines);
        ASSERT_EQ(ParseIntoNewCase(folder_ / "long.kdf"), 0);
        // Parsing made another case current, so this reads the parsed case and not caseItem.
        EXPECT_EQ(TextOf(VRC_Comment, GetCurrentItem(IT_CASE)), c.text);
    }
}

TEST_F(CaseFileWriteTest, TextsHoldingLineEndsComeBackIdenticalAndEveryLineOfTheFileIsWhole)
{
    const std::string texts[] = {"a\nb", "a\r\nb", "a\rb", "ends\n", "\n", "back\\slash\\n not an escape",
                                 "tab\there", "ü\r\n€\\"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Handle caseItem = NewCurrentCase(folder_.path(), "t.kdf");
        SetItemStringVar(VRC_Keys, caseItem, text.c_str());
        Handle ply = CreateStoreItem(IT_PLY);
        // The text is also stored as a table element, followed by a plain one. If a line end in it
        // split the line, the count of two or the second element would be wrong after reading.
        SetItemStrTblVar(VRP_StatVarName, ply, 0, text.c_str());
        SetItemStrTblVar(VRP_StatVarName, ply, 1, "plain");
        ASSERT_EQ(WriteCaseFile((folder_ / "t.kdf").c_str()), 1);
        std::string file = ReadWholeFile(folder_ / "t.kdf");
        for (size_t i = 0; i < file.size(); ++i) {
            if (file[i] == '\r' || file[i] == '\n') {
                // For a line feed the comparison starts one byte earlier, so both bytes of a pair
                // test the same two positions: a CR at 5 and an LF at 6 each compare bytes 5 and
                // 6. A bare CR or LF copied from the text fails.
                ASSERT_TRUE(file.compare(i - (file[i] == '\n'), 2, "\r\n") == 0) << i;
            }
        }
        ASSERT_EQ(ParseIntoNewCase(folder_ / "t.kdf"), 0);
        Handle read = GetCurrentItem(IT_CASE);
        EXPECT_EQ(TextOf(VRC_Keys, read), text);
        Handle readPly = FirstOfType(read, IT_PLY);
        ASSERT_EQ(GetItemTblCount(VRP_StatVarName, readPly), 2);
        EXPECT_STREQ(GetItemStrTblVar(VRP_StatVarName, readPly, 0), text.c_str());
        EXPECT_STREQ(GetItemStrTblVar(VRP_StatVarName, readPly, 1), "plain");
    }
}

TEST_F(CaseFileWriteTest, DoublesComeBackBitForBitAndMarkersAsWords)
{
    // 0.1 + 0.2 needs 17 significant digits, since 15 would give 0.3; 5e-324 is the smallest
    // denormal, and -0.0 checks that the sign survives.
    const double values[] = {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0 * 1e-300, 5e-324, -123456789.123456789,
                             DBL_INF, RF_CRIT, 1e22, -0.0};
    Handle ply = CreateStoreItem(IT_PLY);
    for (size_t n = 0; n < std::size(values); ++n)
        SetItemDoubleTblVar(static_cast<int>(n), values[n], VRP_StdDev, ply);
    // Placed behind the nine values, at index 9, so the table read back must hold ten elements.
    SetItemDoubleTblVar(static_cast<int>(std::size(values)), DBL_MAX, VRP_StdDev, ply);
    SetItemDoubleVar(0.1 + 0.2, VRP_t, ply);
    SetItemDoubleVar(DBL_INF, VRP_rho, ply);
    std::vector<std::string> lines = Written();
    EXPECT_TRUE(Contains(lines, "  thickness=0.30000000000000004"));
    EXPECT_TRUE(Contains(lines, "  std.deviation=DBL_INF"));
    EXPECT_TRUE(Contains(lines, "  std.deviation=RF_CRIT"));
    EXPECT_TRUE(Contains(lines, "  std.deviation=DBL_MAX"));
    ASSERT_EQ(ParseIntoNewCase(folder_ / "case.kdf"), 0);
    Handle read = FirstOfType(GetCurrentItem(IT_CASE), IT_PLY);
    ASSERT_EQ(GetItemTblCount(VRP_StdDev, read), static_cast<int>(std::size(values)) + 1);
    for (size_t n = 0; n < std::size(values); ++n) {
        double value = GetItemDoubleTblVar(VRP_StdDev, read, static_cast<int>(n));
        // Compares bytes because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&value, &values[n], sizeof value), 0) << n;
    }
    EXPECT_EQ(GetItemDoubleTblVar(VRP_StdDev, read, static_cast<int>(std::size(values))), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_t, read), 0.1 + 0.2);
    EXPECT_EQ(GetItemDoubleVar(VRP_rho, read), DBL_INF);
}

TEST_F(CaseFileWriteTest, NumbersDoNotDependOnTheLocaleOfTheProcess)
{
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    std::string old = std::setlocale(LC_NUMERIC, nullptr);
    const char* found = nullptr;
    for (const char* name : commaLocales)
        if (std::setlocale(LC_NUMERIC, name)) {
            found = name;
            break;
        }
    if (found == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    Handle ply = CreateStoreItem(IT_PLY);
    SetItemDoubleVar(0.125e-3, VRP_t, ply);
    std::vector<std::string> lines = Written();
    // Under a comma locale printf would give "0,000125", and strtod would stop at the point when
    // reading the file.
    EXPECT_TRUE(Contains(lines, "  thickness=0.000125"));
    ASSERT_EQ(ParseIntoNewCase(folder_ / "case.kdf"), 0);
    EXPECT_EQ(GetItemDoubleVar(VRP_t, FirstOfType(GetCurrentItem(IT_CASE), IT_PLY)), 0.125e-3);
    std::setlocale(LC_NUMERIC, old.c_str());
}

// A write that fails at a chosen call, as a full disk would.
int FailingWriteNumber = 0;
// Counts from 1 and has to be reset before each save; the failing call is counted too.
int WriteCalls = 0;

ssize_t WriteFailingAt(int fd, const void* data, size_t size)
{
    // With FailingWriteNumber 2 the first block really reaches the disk and the second fails,
    // which leaves a partly written temporary file to clean up. A number beyond the last call
    // makes no write fail.
    if (++WriteCalls == FailingWriteNumber) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, size);
}

int RenameFailing(const char*, const char*)
{
    errno = EACCES;
    return -1;
}

int SyncFailing(int)
{
    errno = EIO;
    return -1;
}

int MakeTempFailing(char*)
{
    errno = EACCES;
    return -1;
}

class CaseFileSaveTest : public CaseFileWriteTest {
protected:
    // A case large enough to need several writes, saved once; it is then
    // marked modified.
    void SetUp() override
    {
        // Must run first: it creates the store and installs the system file functions that the
        // initial save uses.
        CaseFileWriteTest::SetUp();
        caseItem_ = GetCurrentItem(IT_CASE);
        SetItemStringVar(VRC_CaseDir, caseItem_, folder_.path().c_str());
        SetItemStringVar(VRC_CaseFile, caseItem_, "saved.kdf");
        for (int n = 0; n < 40; ++n) {
            Handle ply = CreateStoreItem(IT_PLY);
            SetItemStringVar(VRP_Name, ply, ("ply " + std::to_string(n)).c_str());
            SetItemStringVar(VRP_Comment, ply, std::string(300, 'x').c_str());
        }
        ASSERT_EQ(SaveCaseFile(), 1);
        saved_ = ReadWholeFile(folder_ / "saved.kdf");
        // Guarantees more than 12288 bytes, so that failures in the middle of the file can be
        // tested and not just on the first write.
        ASSERT_GT(saved_.size(), 3 * 4096u);
        // Makes the next file differ from saved_. Without the extra ply an overwritten file could
        // not be told from an untouched one.
        SetItemStringVar(VRP_Name, CreateStoreItem(IT_PLY), "new ply");
        SetItemIntVar(VRC_Modified, 1, caseItem_);
        RecordedMessages().clear();
    }

    // Expects the failed save to have said so and to have left the old file,
    // no temporary file and the modified mark.
    void ExpectFailedSave(const char* errorText)
    {
        EXPECT_EQ(ReadWholeFile(folder_ / "saved.kdf"), saved_);
        // Counts the folder's entries: 1 is saved.kdf alone, while a leftover temporary file would
        // make it 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_EQ(GetItemIntVar(caseItem_, VRC_Modified), 1);
        // Compares the whole list, so a second message fails as well; callers have to clear the
        // recorded messages between two failed saves.
        EXPECT_EQ(Messages(), std::vector<std::string>{folder_ / "saved.kdf" + " " + errorText});
    }

    Handle caseItem_ = nullptr;
    std::string saved_;
};

TEST_F(CaseFileSaveTest, AFailedWriteAtAnyPointLeavesTheOldFile)
{
    int chunks = 0;
    // Has no upper bound and ends with the first save that succeeds. If a save takes 4 writes,
    // numbers 1 to 4 fail in turn and number 5 is never reached, which is why the final number is
    // chunks + 1.
    for (FailingWriteNumber = 1;; ++FailingWriteNumber) {
        SCOPED_TRACE(FailingWriteNumber);
        WriteCalls = 0;
        RecordedMessages().clear();
        FileIo.write = WriteFailingAt;
        int result = SaveCaseFile();
        // Put back at once, so that neither the checks nor the next round run with the failing
        // function.
        FileIo = SystemFileIo;
        if (result == 1) {
            chunks = WriteCalls;
            break;
        }
        ExpectFailedSave(std::strerror(ENOSPC));
    }
    EXPECT_GE(chunks, 3);
    EXPECT_EQ(FailingWriteNumber, chunks + 1);
    EXPECT_NE(ReadWholeFile(folder_ / "saved.kdf"), saved_);
}

TEST_F(CaseFileSaveTest, AFailedSyncOrRenameLeavesTheOldFile)
{
    FileIo.sync = SyncFailing;
    EXPECT_EQ(SaveCaseFile(), 0);
    ExpectFailedSave(std::strerror(EIO));
    // Restores the working sync first; otherwise the save would fail there and never test the
    // rename.
    FileIo = SystemFileIo;
    FileIo.rename = RenameFailing;
    RecordedMessages().clear();
    EXPECT_EQ(SaveCaseFile(), 0);
    ExpectFailedSave(std::strerror(EACCES));
}

TEST_F(CaseFileSaveTest, AFileThatCannotBeMadeLeavesTheCaseUnstamped)
{
    // Any value other than the current format works: if the save stamped the case before it had a
    // temporary file, 399 would be overwritten.
    SetItemIntVar(VRC_FileFormat, 399, caseItem_);
    FileIo.makeTemp = MakeTempFailing;
    EXPECT_EQ(SaveCaseFile(), 0);
    ExpectFailedSave(std::strerror(EACCES));
    EXPECT_EQ(GetItemIntVar(caseItem_, VRC_FileFormat), 399);
}

TEST_F(CaseFileSaveTest, ASymbolicLinkStaysALinkAndItsTargetIsReplaced)
{
    std::filesystem::create_symlink(folder_ / "saved.kdf", folder_ / "link.kdf");
    SetItemStringVar(VRC_CaseFile, caseItem_, "link.kdf");
    ASSERT_EQ(SaveCaseFile(), 1);
    // Renaming the temporary file onto the link's own path would turn the link into a regular file
    // and leave saved.kdf with its old content, which the next two checks would show.
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.kdf"));
    EXPECT_NE(ReadWholeFile(folder_ / "saved.kdf"), saved_);
    EXPECT_NE(ReadWholeFile(folder_ / "saved.kdf").find("name=new ply"), std::string::npos);
}

} // namespace
