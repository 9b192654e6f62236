// Session data and the recent cases: the file format, reading rules, the list
// of at most ten cases and the "Recent cases" menu entries.
#include "scratch.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The tests work on two globals, RecentCases and LastSelectedDirectory, and on the file
// "sessiondata". A test fills the globals or writes the file, calls the writer, reader or menu
// builder, and compares the result. The fixture points HOME and TMPDIR at a scratch folder of its
// own and empties both globals first, because they outlive a single test. The destructor puts the
// system calls back in case a test replaced one.
class SessionTest : public testing::Test {
protected:
    SessionTest() : tmpdir_("TMPDIR", scratch.path().c_str()), home_("HOME", scratch.path().c_str())
    {
        ReadSettingsFile(); // TempPath is the scratch folder
        RecentCases.clear();
        LastSelectedDirectory.clear();
    }
    ~SessionTest() override { FileIo = SystemFileIo; }
    std::string SessionFile() const { return scratch / "sessiondata"; }

    // Declared before the two environment settings, because their initialisers use its path.
    ScratchFolder scratch;
    EnvSetting tmpdir_;
    EnvSetting home_;
};

TEST_F(SessionTest, WritesTheFolderThenTheCasesAndReadsThemBack)
{
    LastSelectedDirectory = "/work/last dir";
    RecentCases = {"/c/newest.kdf", "/c/middle.kdf", "/c/oldest.kdf"};
    ASSERT_TRUE(WriteSessionData());
    EXPECT_EQ(ReadFile(SessionFile()), "LastSelectedDirectory=/work/last dir\n"
                                       "RecentCase=/c/newest.kdf\n"
                                       "RecentCase=/c/middle.kdf\n"
                                       "RecentCase=/c/oldest.kdf\n");
    // Stale values show that reading replaces the list and the folder instead of adding to them.
    RecentCases = {"/stale.kdf"};
    LastSelectedDirectory = "/stale";
    ReadSessionData();
    EXPECT_EQ(LastSelectedDirectory, "/work/last dir");
    EXPECT_EQ(RecentCases, (std::vector<std::string>{"/c/newest.kdf", "/c/middle.kdf", "/c/oldest.kdf"}));
}

TEST_F(SessionTest, ReaderStripsValuesIgnoresOtherLinesAndKeepsTenCases)
{
    // The second folder line overrides the first. The key in lower case and the empty case are
    // skipped, so neither takes one of the ten places.
    std::string text = "LastSelectedDirectory= /first \r\n"
                       "recentcase=/lower/case/key.kdf\r\n"
                       "Something else\r\n"
                       "RecentCase=\r\n"
                       "LastSelectedDirectory=  /second\t\r\n";
    for (int i = 0; i < 12; ++i)
        text += "RecentCase=  /c/case" + std::to_string(i) + ".kdf  \r\n";
    WriteFile(SessionFile(), text);
    ReadSessionData();
    EXPECT_EQ(LastSelectedDirectory, "/second");
    ASSERT_EQ(RecentCases.size(), 10u);
    // Cases stay in file order and reading keeps the first ten, so case10 and case11 are dropped.
    EXPECT_EQ(RecentCases.front(), "/c/case0.kdf");
    EXPECT_EQ(RecentCases.back(), "/c/case9.kdf");
}

TEST_F(SessionTest, AMissingFileLeavesBothEmpty)
{
    RecentCases = {"/x.kdf"};
    LastSelectedDirectory = "/x";
    ReadSessionData();
    EXPECT_TRUE(RecentCases.empty());
    EXPECT_TRUE(LastSelectedDirectory.empty());
}

TEST_F(SessionTest, AFailedWriteKeepsTheOldFile)
{
    WriteFile(SessionFile(), "RecentCase=/old.kdf\n");
    RecentCases = {"/new.kdf"};
    FileIo.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; };
    EXPECT_FALSE(WriteSessionData());
    FileIo = SystemFileIo;
    EXPECT_EQ(ReadFile(SessionFile()), "RecentCase=/old.kdf\n");
    // The listing would also show a temporary file left behind by the failed write.
    EXPECT_EQ(FolderNames(scratch.path()), std::vector<std::string>{"sessiondata"});
}

TEST_F(SessionTest, RecentCasesKeepTheTenNewestWithoutDuplicates)
{
    // Eleven additions push out the oldest, case0. The newest stands first.
    for (int i = 0; i < 11; ++i)
        AddRecentCase("/c/case" + std::to_string(i) + ".kdf");
    ASSERT_EQ(RecentCases.size(), 10u);
    EXPECT_EQ(RecentCases.front(), "/c/case10.kdf");
    EXPECT_EQ(RecentCases.back(), "/c/case1.kdf");

    // A case already listed moves to the front, so the size stays ten and case10 shifts to index
    // 1.
    AddRecentCase("/c/case5.kdf");
    ASSERT_EQ(RecentCases.size(), 10u);
    EXPECT_EQ(RecentCases[0], "/c/case5.kdf");
    EXPECT_EQ(RecentCases[1], "/c/case10.kdf");
    EXPECT_EQ(std::count(RecentCases.begin(), RecentCases.end(), "/c/case5.kdf"), 1);
}

TEST_F(SessionTest, MenuEntriesSkipMissingFilesAndKeepTheirPositions)
{
    WriteFile(scratch / "first.kdf", "");
    WriteFile(scratch / "third.kdf", "");
    RecentCases = {scratch / "first.kdf", scratch / "deleted.kdf", scratch / "third.kdf"};
    std::vector<RecentCaseMenuEntry> entries = RecentCasesMenuEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The command is 2147 plus the index in RecentCases, not in the menu: third.kdf has index 2
    // and gets 2149, and 2148 stays unused.
    EXPECT_EQ(entries[0].command, 2147);
    EXPECT_EQ(entries[0].text, "first.kdf");
    EXPECT_EQ(entries[1].command, 2149);
    EXPECT_EQ(entries[1].text, "third.kdf");
    EXPECT_EQ(RecentCases.size(), 3u); // the missing case stays in the list
}

} // namespace
