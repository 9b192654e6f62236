// Path resources, the current folder and its listing, folder creation,
// temporary folders, file copies, processes and the small text helpers.
#include "scratch.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exercises the path, folder, copy, process and text helpers against real files in scratch
// folders. The first fixture points HOME and TMPDIR into its scratch folder, so that settings
// files are read from there and not from the user's home. The second moves the whole process into
// a folder and back again, since the working folder is shared by all tests of the run. Failures
// are checked by return value, by recorded message and by what is left on disk. The last tests
// need no fixture and mostly walk tables of cases.
class ResourceTest : public testing::Test {
protected:
    ResourceTest() : home_("HOME", (scratch / "home").c_str()), tmpdir_("TMPDIR", scratch.path().c_str())
    {
        fs::create_directory(scratch / "home");
    }
    // Writes the text as the settings file in the scratch HOME and reads it at once, so a test can
    // set list resources, which AppSetResource refuses.
    void ReadSettings(const std::string& text)
    {
        WriteFile(scratch / "home/korvanrc", text);
        ReadSettingsFile();
    }

    // Must stay the first member: the two environment settings are built from its path and are
    // undone before the folder goes.
    ScratchFolder scratch;
    EnvSetting home_;
    EnvSetting tmpdir_;
};

TEST_F(ResourceTest, SingleResourcesGiveTheirValueForIndexesBelowOne)
{
    AppSetResource("WorkBatchPath", "/runs/batch one");
    EXPECT_EQ(*AppGetResource("WorkBatchPath", 0), "/runs/batch one");
    EXPECT_EQ(*AppGetResource("WorkBatchPath", -1), "/runs/batch one");
    EXPECT_FALSE(AppGetResource("WorkBatchPath", 1));
    // An empty value counts as not set, so even index 0 then gives nothing.
    AppSetResource("WorkBatchPath", "");
    EXPECT_FALSE(AppGetResource("WorkBatchPath", 0));

    AppSetResource("LaunchPath", "/launch");
    AppSetResource("ElmerData", "/elmer/run");
    EXPECT_EQ(*AppGetResource("LaunchPath", 0), "/launch");
    EXPECT_EQ(*AppGetResource("ElmerData", 0), "/elmer/run");
}

TEST_F(ResourceTest, ListResourcesByIndex)
{
    ReadSettings("MacroPath=\"/m/one\" \"/m/two\"\nTempDir=\"/t\"\n");
    // Index -1 joins all entries of a list with a blank after each one, hence the trailing blank
    // in the first row. Indexes from 0 pick one entry, and an index past the end, one below -1 or
    // an empty list gives nothing.
    struct Case {
        const char* name;
        int index;
        std::optional<std::string> expected;
    } cases[] = {
        {"MacroPath", -1, "/m/one /m/two "},
        {"MacroPath", 0, "/m/one"},
        {"MacroPath", 1, "/m/two"},
        {"MacroPath", 2, std::nullopt},
        {"MacroPath", -2, std::nullopt},
        {"ClipsPath", -1, std::nullopt},
        {"ClipsPath", 0, std::nullopt},
        {"TempPath", 0, "/t"},
        {"TempPath", 5, std::nullopt},
        {"ElmerHome", 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppGetResource(c.name, c.index), c.expected) << c.name << " " << c.index;
}

TEST_F(ResourceTest, UnknownNamesAreReportedAndChangeNothing)
{
    ReadSettings("MacroPath=\"/m\"\n");
    RecordedMessages messages;
    EXPECT_FALSE(AppGetResource("macropath", 0)); // names are compared exactly
    AppSetResource("Nowhere", "/x");
    // MacroPath can be read, but as a list it cannot be set this way; it is reported like an
    // unknown name and keeps its value.
    AppSetResource("MacroPath", "/other");
    EXPECT_EQ(*AppGetResource("MacroPath", -1), "/m ");
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"AppGetResource: unknown resource macropath",
                                                          "AppSetResource: unknown resource Nowhere",
                                                          "AppSetResource: unknown resource MacroPath"}));
}

TEST_F(ResourceTest, TemporaryFoldersAreNumberedFromZeroAndRecorded)
{
    // The configured folder does not exist yet, so creating the first temporary folder has to make
    // its parents too.
    ReadSettings("TempDir=\"" + (scratch / "not/yet") + "\"\n");
    // The list is global; emptied here so that the comparison below sees only the two folders of
    // this test.
    TempDirList.clear();
    std::string first = AppCreateTempDir("run");
    std::string second = AppCreateTempDir("run");
    EXPECT_EQ(first, scratch / "not/yet/run(0)");
    EXPECT_EQ(second, scratch / "not/yet/run(1)");
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_EQ(TempDirList, (std::vector<std::string>{first, second}));
}

TEST_F(ResourceTest, CreateDirMakesEveryMissingParent)
{
    std::string deep = scratch / "a/b/c";
    EXPECT_EQ(AppCreateDir(deep.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(AppCreateDir(deep.c_str()), 1); // all there: nothing to do

    // Backslashes are taken as separators, so this makes the folder d with e in it and not one
    // folder with an odd name.
    std::string backslashed = scratch.path() + "\\d\\e";
    EXPECT_EQ(AppCreateDir(backslashed.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(scratch / "d/e"));
}

TEST_F(ResourceTest, CreateDirStopsAtTheFirstFolderItCannotMake)
{
    WriteFile(scratch / "file", "x");
    // The first part below the scratch folder is a plain file, so the message names that part and
    // not the whole path that was asked for.
    std::string blocked = scratch / "file/sub/more";
    RecordedMessages messages;
    EXPECT_EQ(AppCreateDir(blocked.c_str()), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not create directory: " + (scratch / "file")});
}

TEST_F(ResourceTest, CopyFileCopiesAllBytesAndReplacesTheTarget)
{
    // The bytes run from 0 to 250 and start over, so the data holds zero bytes, and the period of
    // 251 fits no power-of-two block. A copy that stopped at a zero or repeated a block would
    // differ.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += static_cast<char>(i % 251);
    // The last case has a target longer than the source; without truncation or replacement the end
    // of the old text would remain after "short".
    struct Case {
        std::string content;
        std::string oldTarget; // empty: no target yet
    } cases[] = {{"", ""}, {big, ""}, {"short", "a much longer old target"}};
    for (const Case& c : cases) {
        std::string source = scratch / "source.bin", target = scratch / "target.bin";
        fs::remove(target);
        WriteFile(source, c.content);
        if (!c.oldTarget.empty())
            WriteFile(target, c.oldTarget);
        EXPECT_EQ(AppCopyFile(source.c_str(), target.c_str()), 1);
        EXPECT_EQ(ReadFile(target), c.content);
    }
}

TEST_F(ResourceTest, CopyFileOntoItselfKeepsTheContents)
{
    std::string file = scratch / "self.txt";
    WriteFile(file, "keep me");
    // Source and target are one file; a copy that emptied the target before reading would lose the
    // contents.
    EXPECT_EQ(AppCopyFile(file.c_str(), file.c_str()), 1);
    EXPECT_EQ(ReadFile(file), "keep me");
}

TEST_F(ResourceTest, FailedCopiesLeaveTheTargetAsItWas)
{
    std::string source = scratch / "source.txt", target = scratch / "target.txt";
    std::string missing = scratch / "missing.txt";
    WriteFile(source, "new");
    WriteFile(target, "old");
    RecordedMessages messages;
    EXPECT_EQ(AppCopyFile(missing.c_str(), target.c_str()), 0);
    // The file calls go through a table of functions, so a failing write can be forced without a
    // full or broken disk. The table is reset before the next failure is set, so each copy fails
    // for one cause only.
    FileIo.write = [](int, const void*, size_t) -> ssize_t { errno = EIO; return -1; };
    EXPECT_EQ(AppCopyFile(source.c_str(), target.c_str()), 0);
    FileIo = SystemFileIo;
    FileIo.makeTemp = [](char*) { errno = EACCES; return -1; };
    EXPECT_EQ(AppCopyFile(source.c_str(), target.c_str()), 0);
    FileIo = SystemFileIo;
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Could not open file " + missing + " for reading.",
                                                          "Could not write file " + target + ".",
                                                          "Could not open file " + target + " for writing."}));
    // The folder must hold just the files made by the test: a failed copy leaves no temporary file
    // behind. The names are sorted because the order of a folder listing is not fixed.
    std::vector<std::string> names = FolderNames(scratch.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"home", "source.txt", "target.txt"}));
}

// Runs a test in a folder of its own and goes back to the old working folder.
class CurrentFolderTest : public testing::Test {
protected:
    CurrentFolderTest() : old_(fs::current_path()) {}
    ~CurrentFolderTest() override
    {
        // Leaves the scratch folder before the member that owns it is destroyed. The listing
        // filter is global as well and goes back to showing everything.
        AppChangeDir(old_.c_str());
        AppSetDirFilter(DIR_ALL);
    }
    // Collects names from index 0 upwards until AppListDir returns 0, which marks the end.
    std::vector<std::string> Listing()
    {
        std::vector<std::string> names;
        std::string name;
        for (int i = 0; AppListDir(i, name); ++i)
            names.push_back(name);
        return names;
    }

    ScratchFolder scratch;
    std::string old_;
};

TEST_F(CurrentFolderTest, ChangeDirMovesTheProcessAndTheListing)
{
    ASSERT_EQ(AppChangeDir(scratch.path().c_str()), 0);
    // Compared with the canonical path because the temporary folder may be reached through a
    // symbolic link, which the system resolves.
    EXPECT_EQ(AppGetCurrentDir(), fs::canonical(scratch.path()).string());
    EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path()));

    std::string missing = scratch / "missing";
    // Here 0 means success and 1 failure, the reverse of AppCreateDir; after a failure the current
    // folder stays where it was.
    EXPECT_EQ(AppChangeDir(missing.c_str()), 1);
    EXPECT_EQ(AppGetCurrentDir(), fs::canonical(scratch.path()).string());
    EXPECT_EQ(AppIsCurrentDirWritable(), 1);
}

TEST_F(CurrentFolderTest, TheAbsoluteFolderOfAQuotedPathLosesItsQuotes)
{
    ASSERT_EQ(AppChangeDir(scratch.path().c_str()), 0);
    const std::string here = fs::canonical(scratch.path()).string();
    struct Row {
        std::string path;
        std::string folder;
    };
    // Single and double quotes are both dropped, ".." is folded away (/data/cases/../lib becomes
    // /data/lib) and relative paths start from the current folder. None of these files has to
    // exist.
    const Row rows[] = {
        {"\"/data/cases/plate.kdf\"", "/data/cases"},
        {"'/data/my cases/plate.kdf'", "/data/my cases"},
        {"/data/cases/../lib/plate.kdf", "/data/lib"},
        {"plate.kdf", here},
        {"\"sub/plate.kdf\"", here + "/sub"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppAbsoluteFolder(row.path), row.folder) << row.path;
}

TEST_F(CurrentFolderTest, ListingIsFilteredAndSortedWithoutRegardToCase)
{
    WriteFile(scratch / "b.txt", "");
    WriteFile(scratch / "A.txt", "");
    fs::create_directory(scratch / "c");
    fs::create_directory(scratch / "D");
    ASSERT_EQ(AppChangeDir(scratch.path().c_str()), 0);
    // Names sort as if in one case: plain byte order would put D before b. The entries "." and
    // ".." count as folders.
    struct Case {
        int filter;
        std::vector<std::string> names;
    } cases[] = {
        {DIR_ALL, {".", "..", "A.txt", "b.txt", "c", "D"}},
        {DIR_FILES, {"A.txt", "b.txt"}},
        {DIR_FOLDERS, {".", "..", "c", "D"}},
    };
    for (const Case& c : cases) {
        AppSetDirFilter(c.filter);
        EXPECT_EQ(Listing(), c.names) << "filter " << c.filter;
    }
    AppSetDirFilter(DIR_FILES);
    std::string name = "untouched";
    // Two files match, so index 2 is the first one past the end; the name passed in must not be
    // changed.
    EXPECT_EQ(AppListDir(2, name), 0);
    EXPECT_EQ(name, "untouched");

    WriteFile(scratch / "a0.txt", ""); // a new listing from index 0 sees new files
    // A.txt precedes a0.txt because, with case ignored, the dot sorts before the digit 0.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"A.txt", "a0.txt", "b.txt"}));
}

TEST(Drives, OneRootDrive)
{
    EXPECT_EQ(AppGetDrive(0), "/");
    EXPECT_FALSE(AppGetDrive(1));
    EXPECT_EQ(AppDirSeparator(), '/');
}

TEST(StartProcess, ArgumentsWithBlanksArriveWhole)
{
    ScratchFolder scratch;
    std::string script = scratch / "write it.sh", marker = scratch / "Korvan export.csv";
    WriteFile(script, "echo \"$1\" > \"$2\"\n");
    // The script path, the text and the marker path all contain blanks. Had the arguments been
    // joined and split again, the script would receive the wrong words.
    EXPECT_EQ(AppStartProcess("/bin/sh", {script, "two words", marker}), 0);
    // The process runs on its own after the call returns, so the result is polled: at most 200
    // waits of 50 ms, about 10 seconds. Waiting for the full text avoids stopping at a file that
    // is created but not yet written.
    for (int i = 0; i < 200 && ReadFile(marker) != "two words\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(marker), "two words\n");
}

TEST(StartProcess, AProgramThatCannotStartIsReported)
{
    RecordedMessages messages;
    // The return value is 0 here as for the script that did start above, so the message is what
    // tells the two apart.
    EXPECT_EQ(AppStartProcess("/no/such/program", {}), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not start /no/such/program"});
}

TEST(TextHelpers, CommaFields)
{
    // Fields count from 0 and lose the blanks around them. An empty field, a number past the last
    // field and a negative number all give empty text.
    struct Case {
        int n;
        const char* text;
        const char* field;
    } cases[] = {
        {1, " a , b , c", "b"}, {0, " a , b , c", "a"}, {2, " a , b , c ", "c"},
        {3, "a,b,c", ""},       {1, "a,,c", ""},        {0, "", ""},
        {-1, "a,b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCommaField(c.n, c.text), c.field) << c.n << " '" << c.text << "'";
}

TEST(TextHelpers, Utf8ToLocalKeepsValidTextAndMarksBadBytes)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"plain", "plain"},
        {"Faser \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "Faser \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"latin1 \xE9 text", "latin1 ? text"},
        {"overlong \xC0\xAF", "overlong ??"},
        {"cut \xE2\x82", "cut ??"},
        {"surrogate \xED\xA0\x80", "surrogate ???"},
        {"beyond \xF4\x90\x80\x80", "beyond ????"},
        {"stray \x80", "stray ?"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        Utf8ToLocal(text.data());
        EXPECT_EQ(text, c.expected);
    }
    // A null pointer is accepted and does nothing.
    Utf8ToLocal(nullptr);
}

TEST(TextHelpers, StrCopyCutsToTheTarget)
{
    // Room for five characters and the closing zero: "fibre" just fits and "laminate" is cut to
    // "lamin".
    char target[6];
    EXPECT_EQ(StrCopy(target, sizeof target, "fibre"), target);
    EXPECT_STREQ(target, "fibre");
    StrCopy(target, sizeof target, "laminate");
    EXPECT_STREQ(target, "lamin");
}

TEST(TextHelpers, PythonBatchRunByExtension)
{
    // Only a name ending in ".py" counts, in either case; a longer extension or "py" without a dot
    // does not.
    struct Case {
        const char* name;
        int expected;
    } cases[] = {{"RUN.PY", 1}, {"run.py", 1}, {"run.kba", 0}, {"run.pyc", 0}, {"py", 0}, {"", 0}};
    for (const Case& c : cases) {
        BatchFileName = c.name;
        EXPECT_EQ(IsPythonBatchRun(), c.expected) << c.name;
    }
    BatchFileName.clear();
}

} // namespace
