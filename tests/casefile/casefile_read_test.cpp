// Tests of the case-file section parser: tags, keys and values, tables, text
// codes, times, the options section, header-only reading and lines of any
// length.
#include "casefile_support.h"

#include <ctime>

namespace {

// Parses text into a fresh case and looks at the items as the parser leaves them. The parser
// returns 0 when it reaches the end of the file, -1 when it stops at an unknown keyword, and 1
// when it stops after the one section it was asked for.
class CaseFileParseTest : public CaseFileTest {
protected:
    // Parses the text as a whole file into a new current case.
    int Parse(const std::string& text, int quiet = 0)
    {
        return ParseIntoNewCase(folder_.Write("p.kdf", text), quiet);
    }

    Handle Case() const { return GetCurrentItem(IT_CASE); }
};

// A section with a dash goes under the latest parent of its kind, here the stress under P1 and the
// layers under L. The text mixes both kinds of line ending on purpose, since both must be accepted
// within one file.
TEST_F(CaseFileParseTest, SectionsCreateTheirItemsUnderTheCurrentParents)
{
    ASSERT_EQ(Parse("[Korvan casefile]\r\n"
                    "name=C\r\n"
                    "[ply]\r\n"
                    "  name=P1\r\n"
                    "  keys=carbon;\r\n"
                    "  -stress\r\n"
                    "    type=SF1 # first failure\r\n"
                    "[laminate]\r\n"
                    "  name=L\r\n"
                    "  -layer\r\n"
                    "    ply=P1\r\n"
                    "    modifier=LY # whatever the text says\n"
                    "  -layer\n"
                    "    modifier=NOSUCHWORD\n"
                    "[ply]\n"
                    "  name=P2\n"),
              0);
    EXPECT_EQ(TextOf(VRC_Name, Case()), "C");
    std::vector<Handle> plies = ChildrenOfType(Case(), IT_PLY);
    ASSERT_EQ(plies.size(), 2u);
    EXPECT_EQ(TextOf(VRP_Name, plies[0]), "P1");
    EXPECT_EQ(TextOf(VRP_Keys, plies[0]), "carbon;");
    // The second ply gives no keys, so nothing may carry over from the first.
    EXPECT_EQ(TextOf(VRP_Keys, plies[1]), "");
    std::vector<Handle> stress = ChildrenOfType(plies[0], IT_STRESS);
    ASSERT_EQ(stress.size(), 1u);
    EXPECT_EQ(GetItemIntVar(stress[0], VRS_Type), 1);
    Handle laminate = FirstOfType(Case(), IT_LAMINATE);
    std::vector<Handle> layers = ChildrenOfType(laminate, IT_FLAYER);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(TextOf(VRY_FPly, layers[0]), "P1");
    // The word LY alone decides the code 2; the text after the # is ignored. A word that is not in
    // the table gives 0 and does not end the parse.
    EXPECT_EQ(GetItemIntVar(layers[0], VRY_FModifier), 2);
    EXPECT_EQ(GetItemIntVar(layers[1], VRY_FModifier), 0);
}

// The key "thickness" exists for plies and for laminates and must reach the right one. Keys are
// compared exactly, so "Thickness" and "thicknes" are ignored, as are keys that the current
// section does not have, and none of them causes a message.
TEST_F(CaseFileParseTest, AKeyGoesToTheVariableOfItsOwnSectionOnly)
{
    ASSERT_EQ(Parse("[Korvan casefile]\n"
                    "thickness=9\n"
                    "[ply]\n"
                    "  thickness=0.25\n"
                    "  Thickness=7\n"
                    "  thicknes=8\n"
                    "[laminate]\n"
                    "  thickness=2.5\n"
                    "  E1=7\n"),
              0);
    Handle ply = FirstOfType(Case(), IT_PLY);
    Handle laminate = FirstOfType(Case(), IT_LAMINATE);
    EXPECT_EQ(GetItemDoubleVar(VRP_t, ply), 0.25);
    EXPECT_EQ(GetItemDoubleVar(VRL_h, laminate), 2.5);
    EXPECT_EQ(GetItemDoubleVar(VRP_E_1, ply), DBL_MAX);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CaseFileParseTest, ValuesAreReadByTheirStorageKind)
{
    ASSERT_EQ(Parse("[Korvan casefile]\n"
                    "[ply]\n"
                    "  name=  a = b  \n"
                    "  density=12.5kg\n"
                    "  PMax=abc\n"
                    "  PMin=\n"
                    "  environment_forced=99999999999\n"
                    "  environment_locked=-17xyz\n"
                    "  std.deviation=1e-3\n"
                    "  std.deviation=DBL_INF\n"
                    "  std.deviation=\n"
                    "  std.deviation=RF_CRIT\n"
                    "  distribution=2\n"
                    "  distribution=  3\n"
                    "  var.name=VRP_E_1\n"
                    "  var.name=\n"
                    "  time=1700000000\n"
                    "  physical=   \n"),
              0);
    Handle ply = FirstOfType(Case(), IT_PLY);
    // Text is kept from the first equals sign to the end of the line, with its blanks and any
    // further equals sign.
    EXPECT_EQ(TextOf(VRP_Name, ply), "  a = b  ");
    // A number is read as far as it goes, so the unit behind 12.5 is dropped. Text without a
    // number gives 0, but an empty value gives DBL_MAX, which means unset.
    EXPECT_EQ(GetItemDoubleVar(VRP_rho, ply), 12.5);
    EXPECT_EQ(GetItemDoubleVar(VRP_p, ply), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_p_vac, ply), DBL_MAX);
    // 99999999999 does not fit in 32 bits and is held at the largest int instead of wrapping
    // round.
    EXPECT_EQ(GetItemIntVar(ply, VRP_EnvForced), 2147483647);
    EXPECT_EQ(GetItemIntVar(ply, VRP_EnvLocked), -17);
    // Four lines give three entries, because an empty value adds nothing to a table of numbers.
    // DBL_INF and RF_CRIT are read as names of special values.
    ASSERT_EQ(GetItemTblCount(VRP_StdDev, ply), 3);
    EXPECT_EQ(GetItemDoubleTblVar(VRP_StdDev, ply, 0), 1e-3);
    EXPECT_EQ(GetItemDoubleTblVar(VRP_StdDev, ply, 1), DBL_INF);
    EXPECT_EQ(GetItemDoubleTblVar(VRP_StdDev, ply, 2), RF_CRIT);
    ASSERT_EQ(GetItemTblCount(VRP_Distribution, ply), 2);
    EXPECT_EQ(GetItemIntTblVar(VRP_Distribution, ply, 1), 3);
    // In a table of texts an empty value does count as an entry, unlike in a table of numbers.
    ASSERT_EQ(GetItemTblCount(VRP_StatVarName, ply), 2);
    EXPECT_STREQ(GetItemStrTblVar(VRP_StatVarName, ply, 1), "");
    EXPECT_EQ(GetItemTimeVar(VRP_Time, ply), 1700000000);
    EXPECT_EQ(GetItemIntVar(ply, VRP_Physical), 0);
}

// A tag must match exactly. The parse ends with -1 at the first unknown one, since the keys after
// it could not be assigned to an item.
TEST_F(CaseFileParseTest, AMisspeltTagEndsTheReadWithItsLineNumber)
{
    std::string text = "[Korvan casefile]\n";
    for (int n = 2; n <= 11; ++n)
        text += "# line " + std::to_string(n) + "\n";
    text += "[plyy]\nname=x\n";
    EXPECT_EQ(Parse(text), -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unknown keyword at line 12 : [plyy]"});
    RecordedMessages().clear();
    // The quiet flag suppresses the message but not the failure.
    EXPECT_EQ(Parse(text, 1), -1);
    EXPECT_TRUE(Messages().empty());
    // A different letter case, a blank inside the brackets or a blank behind them is enough to
    // make a tag unknown.
    for (const char* tag : {"[Ply]", "[ply] ", "[ ply]", "-Stress", "[Korvan casefile] "}) {
        RecordedMessages().clear();
        EXPECT_EQ(Parse(std::string("[Korvan casefile]\n") + tag + "\n"), -1) << tag;
        EXPECT_EQ(Messages().size(), 1u) << tag;
    }
    // A tab ends the tag and the rest of the line is ignored, whereas a blank in the same place is
    // an error.
    EXPECT_EQ(Parse("[Korvan casefile]\n[ply]\tcomment after a tab\n  name=Tabbed\n"), 0);
    EXPECT_EQ(TextOf(VRP_Name, FirstOfType(Case(), IT_PLY)), "Tabbed");
}

TEST_F(CaseFileParseTest, TheLegacyHeaderReadsLikeTheCaseHeader)
{
    EXPECT_EQ(Parse("[Korvan datafile]\nname=Old\nformat=300\n"), 0);
    EXPECT_EQ(TextOf(VRC_Name, Case()), "Old");
    EXPECT_EQ(GetItemIntVar(Case(), VRC_FileFormat), 300);
}

// The three bytes EF BB BF are the UTF-8 byte order mark that some editors put at the start of a
// file. If they stayed, the first line would not match the header tag.
TEST_F(CaseFileParseTest, AByteOrderMarkBeforeTheHeaderIsDropped)
{
    EXPECT_EQ(Parse("\xEF\xBB\xBF[Korvan casefile]\r\nname=Edited\r\n"), 0);
    EXPECT_EQ(TextOf(VRC_Name, Case()), "Edited");
    EXPECT_TRUE(Messages().empty());
}

// Unlike an unknown tag, a known section in the wrong place does not end the parse. It is passed
// over with its keys, and reading goes on with the next section.
TEST_F(CaseFileParseTest, ASectionWithoutItsParentIsSkippedWithAWarning)
{
    EXPECT_EQ(Parse("[Korvan casefile]\n-layer\n  ply=orphan\n-stressset\n  name=S\n[ply]\n  name=P\n"), 0);
    EXPECT_EQ(FirstOfType(Case(), IT_FLAYER), nullptr);
    EXPECT_EQ(FirstOfType(Case(), IT_STRESSSET), nullptr);
    EXPECT_EQ(TextOf(VRP_Name, FirstOfType(Case(), IT_PLY)), "P");
    // One warning per skipped section; the keys inside them add none.
    ASSERT_EQ(lastWarnings_.size(), 2u);
    EXPECT_EQ(lastWarnings_[0], folder_ / "p.kdf" + ":2: section '-layer' stands where it has no parent object; it is skipped");
}

// Lines that begin with a plus continue the text above them. The first piece joins directly to the
// value of the key. After that a piece is followed by a line break, unless it ends in a backslash,
// which joins it to the next.
TEST_F(CaseFileParseTest, LongTextsJoinTheirPiecesAndStopAtAnyOtherLine)
{
    ASSERT_EQ(Parse("[Korvan casefile]\n"
                    "comment=start\n"
                    "  +one \\\n"
                    "  +two\n"
                    "  +\n"
                    "  +three\n"
                    "# a comment ends the text\n"
                    "  +ignored\n"
                    "name=N\n"),
              0);
    // "start" and "one " join directly, the backslash adds "two" to the same line, and the lone
    // plus makes the empty line before "three". The piece after the comment line is lost, because
    // the text had already ended.
    EXPECT_EQ(TextOf(VRC_Comment, Case()), "startone two\r\n\r\nthree");
    EXPECT_EQ(TextOf(VRC_Name, Case()), "N");
}

// Repeated keys fill a table in file order, and equal values are not merged: 1, 4, 1 stays three
// entries.
TEST_F(CaseFileParseTest, TablesAppendToWhatTheItemHolds)
{
    ASSERT_EQ(Parse("[Korvan casefile]\n[ply]\n  distribution=1\n  distribution=4\n  distribution=1\n"), 0);
    Handle ply = FirstOfType(Case(), IT_PLY);
    ASSERT_EQ(GetItemTblCount(VRP_Distribution, ply), 3);
    EXPECT_EQ(GetItemIntTblVar(VRP_Distribution, ply, 1), 4);
}

// Ordinary tables append, but the unit table already has entries when an options file is read. It
// is therefore replaced, and the two values of the file must be all that is left.
TEST_F(CaseFileParseTest, TheOptionsSectionReplacesTheUnitTablesAndKeepsTheDefaultsWhenAsked)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    for (int n = 0; n < 5; ++n)
        SetItemIntTblVar(VRG_Units, n, options, 1);
    std::string path = folder_.Write("o.opt", "# comment\n[options]\n  Units=0\n  Units=1\n  FoSv=1.5\n"
                                             "  FileFormat=450\n[ply]\n  name=not read\n");
    CaseFileReader reader;
    ASSERT_TRUE(OpenCaseFileReader(reader, path));
    // Returns 1 because the parser stops after the options section; the [ply] that follows must
    // not create an item.
    EXPECT_EQ(ParseCaseSections(reader, 0, 1, 1), 1);
    EXPECT_TRUE(reader.optionsRead);
    ASSERT_EQ(GetItemTblCount(VRG_Units, options), 2);
    EXPECT_EQ(GetItemIntTblVar(VRG_Units, options, 1), 1);
    ASSERT_NE(OptionsDefaultsItem, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, OptionsDefaultsItem), 1.5);
    EXPECT_EQ(FirstOfType(GetCurrentItem(IT_CASE), IT_PLY), nullptr);

    // Freed so that the null check below tells something about the second file alone.
    FreeOptionDefaults();
    // With format 399 the values still reach the options item, but no defaults item is kept, in
    // contrast to format 450 above.
    path = folder_.Write("old.opt", "[options]\n  FoSv=2.5\n  FileFormat=399\n");
    ASSERT_TRUE(OpenCaseFileReader(reader, path));
    EXPECT_EQ(ParseCaseSections(reader, 0, 1, 1), 1);
    EXPECT_EQ(OptionsDefaultsItem, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), 2.5);
}

// This mode serves to read the case's own keys without the objects. It stops at the second bracket
// line, so the name "Listed" is not replaced by that of the ply.
TEST_F(CaseFileParseTest, HeaderOnlyModeReadsAnyBracketLineAsTheCaseSection)
{
    std::string path = folder_.Write("h.kdf", "[anything]\nname=Listed\n[ply]\nname=Ply\n");
    NewCurrentCase();
    CaseFileReader reader;
    ASSERT_TRUE(OpenCaseFileReader(reader, path));
    EXPECT_EQ(ParseCaseSections(reader, 1, 0, 0), 1);
    EXPECT_EQ(TextOf(VRC_Name, Case()), "Listed");
    EXPECT_EQ(FirstOfType(Case(), IT_PLY), nullptr);
    // A line that is not in brackets is still an error in this mode when no section has begun.
    path = folder_.Write("k.kdf", "name=no section\n");
    ASSERT_TRUE(OpenCaseFileReader(reader, path));
    EXPECT_EQ(ParseCaseSections(reader, 1, 0, 0), -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unknown keyword at line 1 : name=no section"});
}

TEST_F(CaseFileParseTest, LinesOfAnyLengthAreReadWholeAndQuotedShortInMessages)
{
    std::string longName(100000, 'n');
    // A different last letter shows that the end of the line was read, and not just the right
    // number of letters.
    longName[99999] = 'z';
    ASSERT_EQ(Parse("[Korvan casefile]\n[ply]\n  name=" + longName + "\n  thickness=0.5\n"), 0);
    Handle ply = FirstOfType(Case(), IT_PLY);
    EXPECT_EQ(TextOf(VRP_Name, ply), longName);
    // The key after the long line must be read as a line of its own.
    EXPECT_EQ(GetItemDoubleVar(VRP_t, ply), 0.5);

    EXPECT_EQ(Parse("[Korvan casefile]\n[" + std::string(100000, 'x') + "\n"), -1);
    // The quote holds the first 60 characters, the bracket and 59 letters, followed by three dots.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unknown keyword at line 2 : [" + std::string(59, 'x') + "..."});
}

TEST_F(CaseFileParseTest, BytesThatAreNotUtf8AreReadAsQuestionMarksWithOneWarning)
{
    ASSERT_EQ(Parse("[Korvan casefile]\nname=M\xfcller \xc3\xa4\n[ply]\n  name=\xe9t\xe9\n"), 0);
    EXPECT_EQ(TextOf(VRC_Name, Case()), "M?ller \xc3\xa4");
    EXPECT_EQ(TextOf(VRP_Name, FirstOfType(Case(), IT_PLY)), "?t?");
    ASSERT_EQ(lastWarnings_.size(), 1u);
    EXPECT_NE(lastWarnings_[0].find("p.kdf:2: bytes that are not UTF-8"), std::string::npos);
}

TEST_F(CaseFileParseTest, MalformedTimesStoreZeroWithAWarningNamingFileAndLine)
{
    ASSERT_EQ(Parse("[Korvan casefile]\n"
                    "[ply]\n"
                    "  time=Mon Jan\n"
                    "[ply]\n"
                    "  time=\n"
                    "[ply]\n"
                    "  time=Mon Foo  1 10:00:00 2024\n"),
              0);
    for (Handle ply : ChildrenOfType(Case(), IT_PLY))
        EXPECT_EQ(GetItemTimeVar(VRP_Time, ply), 0);
    ASSERT_EQ(lastWarnings_.size(), 2u);
    EXPECT_EQ(lastWarnings_[0], folder_ / "p.kdf"
                                    + ":3: time 'Mon Jan' is not in the layout 'Www Mmm dd hh:mm:ss yyyy'; 0 is stored");
    EXPECT_NE(lastWarnings_[1].find("p.kdf:7: time 'Mon Foo  1"), std::string::npos);
}

// One text for ParseTimeString and the local time it stands for (year 0: the
// text does not have the layout).
struct TimeCase {
    const char* text;
    // The month counts from 0 as in struct tm, so March is 2; the year is the full one.
    int year, month, day, hour, minute, second;
};

// The weekday has to be letters but is not checked, so "Xyz" passes and "1ue" does not. The day
// may be padded with a blank or a zero, and blanks may follow the year. Cut-off text, other
// separators, a month in small letters and an hour of 24 are refused.
TEST_F(CaseFileParseTest, TimesNeedTheWholeAsctimeLayout)
{
    const TimeCase cases[] = {
        {"Tue Mar  5 14:03:09 2024", 2024, 2, 5, 14, 3, 9},
        {"Sun Dec 31 23:59:59 1999  ", 1999, 11, 31, 23, 59, 59},
        {"Xyz Jan 01 00:00:00 2001", 2001, 0, 1, 0, 0, 0},
        {"Tue Mar  5 14:03:09", 0, 0, 0, 0, 0, 0}, {"Tue Mar  5", 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0}, {"Tue mar  5 14:03:09 2024", 0, 0, 0, 0, 0, 0},
        {"Tue Mar  5 24:03:09 2024", 0, 0, 0, 0, 0, 0}, {"Tue Mar 32 14:03:09 2024", 0, 0, 0, 0, 0, 0},
        {"Tue Mar  5 14-03-09 2024", 0, 0, 0, 0, 0, 0}, {"Tue Mar  5 14:03:09 2024x", 0, 0, 0, 0, 0, 0},
        {"1ue Mar  5 14:03:09 2024", 0, 0, 0, 0, 0, 0}, {"Tue Mar  0 14:03:09 2024", 0, 0, 0, 0, 0, 0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value that no row yields, which shows that a refused text leaves the output
        // untouched.
        int64_t seconds = -1;
        bool read = ParseTimeString(c.text, &seconds);
        ASSERT_EQ(read, c.year != 0);
        if (!read) {
            EXPECT_EQ(seconds, -1);
            continue;
        }
        struct tm expected = {};
        expected.tm_year = c.year - 1900;
        expected.tm_mon = c.month;
        expected.tm_mday = c.day;
        expected.tm_hour = c.hour;
        expected.tm_min = c.minute;
        expected.tm_sec = c.second;
        // A negative value lets mktime find out whether daylight saving time applies, so the test
        // holds in any time zone setting.
        expected.tm_isdst = -1;
        EXPECT_EQ(seconds, static_cast<int64_t>(std::mktime(&expected)));
    }
}

// Writes a ply's time and parses the file again; the seconds must come back unchanged.
TEST_F(CaseFileParseTest, AWrittenTimeReadsBackToTheSameSeconds)
{
    Handle ply = CreateStoreItem(IT_PLY);
    for (int64_t seconds : {int64_t{1}, int64_t{951782400}, int64_t{1700000000}, int64_t{2000000000}}) {
        SetItemTimeVar(VRP_Time, ply, seconds);
        ASSERT_EQ(WriteCaseFile((folder_ / "t.kdf").c_str()), 1);
        // Parsing makes a new case current. The written case is remembered and made current again
        // at the end of the loop, because the ply that the next round changes belongs to it.
        Handle written = GetCurrentItem(IT_CASE);
        ASSERT_EQ(ParseIntoNewCase(folder_ / "t.kdf"), 0);
        EXPECT_EQ(GetItemTimeVar(VRP_Time, FirstOfType(Case(), IT_PLY)), seconds);
        SetCurrentItem(written);
    }
}

// The two lookups fail differently: an unknown word gives 0, which is also what a real code can
// be, while an unknown label gives -1. Words are matched with their letter case, after leading
// blanks and up to the comment.
TEST_F(CaseFileParseTest, TextCodesAreFoundByWordOrByLabel)
{
    EXPECT_EQ(TextCodeFromWord(VRY_FModifier, "LY # anything"), 2);
    EXPECT_EQ(TextCodeFromWord(VRY_FModifier, "  MU"), 6);
    EXPECT_EQ(TextCodeFromWord(VRY_FModifier, "ly"), 0);
    EXPECT_EQ(TextCodeFromWord(VRY_FModifier, ""), 0);
    const TextCode* rows = GetTCTable(VRD_Part);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(TextCodeFromLabel(VRD_Part, GetTxiText(rows[1].text)), 1);
    EXPECT_EQ(TextCodeFromLabel(VRD_Part, "no such label"), -1);
}

} // namespace
