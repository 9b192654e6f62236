// Tests of the report macro registry: the scan of the macro folders and the
// order of the entries.
#include "macro/macro_internal.h"

#include "gui/app.h"
#include "startup/startup.h"
#include "support/messages.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Gives each test a scratch folder that serves as HOME, so that the korvanrc read is the one the
// test wrote. HOME, the working folder and the registry belong to the whole process, which is why
// TearDown puts them back or frees them.
class MacroRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's in this buffer, so the pattern must be a
        // writable string and is copied to folder_ only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-macro-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // The value is copied before setenv runs, because the pointer from getenv may not outlive
        // a change of the variable.
        savedHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        savedCurrent_ = AppGetCurrentDir();
        ::setenv("HOME", folder_.c_str(), 1);
        ApplicationFolder = folder_ + "/none";
    }
    void TearDown() override
    {
        FreeMacroData();
        AppChangeDir(savedCurrent_.c_str());
        ::setenv("HOME", savedHome_.c_str(), 1);
        // With an error code passed in, a failed removal does not throw out of TearDown.
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    // Writes the user's korvanrc with the line and reads the settings.
    void Settings(const std::string& line)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read. Opening it truncates the file: a second call replaces the earlier line and
        // does not add to it.
        std::ofstream(folder_ + "/korvanrc") << line << "\n";
        ReadSettingsFile();
    }

    // Writes a small macro file with the menuid, title and type keys and a one-line body. The name
    // may hold a subfolder, as in "one/b.kmf", which is created first.
    void Touch(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(folder_ + "/" + name).parent_path());
        std::ofstream(folder_ + "/" + name) << "menuid none\ntitle " << name << "\ntype Vnone\n\"body\"\n";
    }

    std::string folder_;
    std::string savedHome_;
    std::string savedCurrent_;
};

// Only the spellings ".kmf" and ".KMF" count, so c.Kmf is left out along with notes.txt.
TEST_F(MacroRegistryTest, ScanKeepsFilesEndingInLowerOrUpperCaseExtensionFolderByFolder)
{
    Touch("one/b.kmf");
    Touch("one/A.KMF");
    Touch("one/c.Kmf");
    Touch("one/notes.txt");
    Touch("two/z.kmf");
    // The missing folder stands between the two real ones to show that it neither ends the scan
    // nor makes the reload return an error.
    Settings("MacroPath=\"" + folder_ + "/one\" \"" + folder_ + "/missing\" \"" + folder_ + "/two\"");

    EXPECT_EQ(ReloadMacroFiles(1, "MacroPath"), 0);

    ASSERT_TRUE(MacroRegistryExists);
    std::vector<std::string> paths;
    for (const MacroFileEntry& entry : MacroRegistry)
        paths.push_back(entry.path);
    // A.KMF comes before b.kmf although it was written later, so the order is not that of
    // creation. The files of folder "two" follow those of "one".
    EXPECT_EQ(paths, (std::vector<std::string>{folder_ + "/one/A.KMF", folder_ + "/one/b.kmf",
                                               folder_ + "/two/z.kmf"}));
}

// The two failures leave different states: an undefined path leaves no registry, while a path
// without macro files leaves one that exists and is empty.
TEST_F(MacroRegistryTest, UndefinedMacroPathOrNoFileIsReported)
{
    Settings("TempDir=\"" + folder_ + "\"");
    // The messages are read from stderr, so the log sink is taken away before the capture starts.
    AppSetBatchLogSink(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ScanMacroPath("MacroPath", 0), 0);
    EXPECT_FALSE(MacroRegistryExists);

    Settings("MacroPath=\"" + folder_ + "\"");
    EXPECT_EQ(ReloadMacroFiles(0, "MacroPath"), 1);
    EXPECT_TRUE(MacroRegistryExists);
    EXPECT_TRUE(MacroRegistry.empty());
    EXPECT_EQ(ReloadMacroFiles(1, "MacroPath"), 1);
    // The two reloads that find nothing leave one "No macro files" message between them, not two.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "macropath not defined\n"
              "No macro files found in directory '" + folder_ + " '\n"
              "Please check 'macropath' in file 'korvanrc'.\n");
}

// The sort is stable: "first" and "fifth" share the key "b" and keep their order after "third"
// with "a". Entries with an empty key go to the end and are not sorted as the smallest key.
TEST_F(MacroRegistryTest, EntriesWithSortKeysComeFirstInKeyOrderTheOthersKeepTheirOrder)
{
    MacroRegistry = {
        {0, -1, "first", "", "b"}, {0, -1, "second", "", ""}, {0, -1, "third", "", "a"},
        {0, -1, "fourth", "", ""}, {0, -1, "fifth", "", "b"},
    };
    SortMacroRegistry(5);
    std::vector<std::string> order;
    for (const MacroFileEntry& entry : MacroRegistry)
        order.push_back(entry.path);
    EXPECT_EQ(order, (std::vector<std::string>{"third", "first", "fifth", "second", "fourth"}));
}

} // namespace

namespace {

// Adds files with a chosen text to the fixture, all in the subfolder "m". Load scans that folder,
// so files must be Put before it to be seen.
class MacroHeaderTest : public MacroRegistryTest {
protected:
    void Put(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(folder_ + "/m");
        std::ofstream(folder_ + "/m/" + name) << text;
    }
    void Load()
    {
        Settings("MacroPath=\"" + folder_ + "/m\"");
        ReloadMacroFiles(1, "MacroPath");
    }
    // Compares the whole path and returns null for a file the scan left out. The pointer leads
    // into MacroRegistry and holds only until the registry changes.
    const MacroFileEntry* Entry(const std::string& name) const
    {
        for (const MacroFileEntry& entry : MacroRegistry)
            if (entry.path == folder_ + "/m/" + name)
                return &entry;
        return nullptr;
    }
};

TEST_F(MacroHeaderTest, HeadersAreKeptOrLeftOutByTheirKeys)
{
    struct Case {
        const char* name;
        const char* text;
        bool kept;
        const char* title;
        int viewType;
    };
    // Keys are read in either case and may share a line, and a missing closing quote is accepted.
    // The refused files have no body (d), a repeated title (e) or sortkey (g), an unknown type (f)
    // or an unknown menuid (h).
    const Case cases[] = {
        {"a.kmf", "# comment first\nmenuid lamfpf\ntitle Laminate failure\ntype VlamPload\n\"body\"\n", true,
         "Laminate failure", 20},
        {"b.kmf", "MENUID LamFPF\nTITLE \"Quoted title\"\nTYPE VIEW_1LAM\n( 1 )\n", true, "Quoted title", 43},
        {"c.kmf", "menuid none title \"Open quote\ntype Vnone\nsortkey \"k1\"\n\"x\"\n", true, "Open quote", 1},
        {"d.kmf", "menuid none\ntitle Only header\ntype Vnone\n", false, "", 0},
        {"e.kmf", "menuid none\ntitle One\ntitle Two\ntype Vnone\n\"x\"\n", false, "", 0},
        {"f.kmf", "menuid none\ntitle One\ntype nosuchview\n\"x\"\n", false, "", 0},
        {"g.kmf", "menuid none\ntitle One\ntype Vnone\nsortkey a\nsortkey b\n\"x\"\n", false, "", 0},
        {"h.kmf", "menuid nosuchanalysis\ntitle One\ntype Vnone\n\"x\"\n", false, "", 0},
    };
    for (const Case& c : cases)
        Put(c.name, c.text);
    // The recorder must exist before Load, since the messages it is asked for come during the
    // scan.
    MessageRecorder recorder;
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MacroFileEntry* entry = Entry(c.name);
        ASSERT_EQ(entry != nullptr, c.kept);
        if (entry == nullptr) {
            // Each refused file is named in its own message, so the user can tell which one to
            // mend.
            EXPECT_NE(std::find(recorder.Lines().begin(), recorder.Lines().end(),
                                "Bad macro file: " + folder_ + "/m/" + c.name),
                      recorder.Lines().end());
            continue;
        }
        EXPECT_EQ(entry->title, c.title);
        EXPECT_EQ(entry->viewType, c.viewType);
    }
    // Entry is used without a null check here because the loop above has already asserted that
    // a.kmf and c.kmf were kept.
    EXPECT_EQ(Entry("a.kmf")->menuSlot, 41);
    EXPECT_EQ(Entry("c.kmf")->sortKey, "k1");
    // An unknown menuid gets this message in addition to the general "Bad macro file" line.
    EXPECT_NE(std::find(recorder.Lines().begin(), recorder.Lines().end(),
                        "Bad menuid 'nosuchanalysis' in file \n" + folder_ + "/m/h.kmf"),
              recorder.Lines().end());
    // Catches entries the loop would not ask for, such as a file registered twice.
    EXPECT_EQ(MacroRegistry.size(), 3u);
}

// Files 1 and 2 agree in menuid, title and type, and 2.kmf ends up with view type -1 but stays in
// the registry. Sorting then gives key "a" (3.kmf), key "b" (2.kmf), and the files without a key,
// 1 and 4, in scan order.
TEST_F(MacroHeaderTest, DuplicatesStayWithoutViewTypeAndTheRegistryIsSortedAndLookedUp)
{
    Put("1.kmf", "menuid lamfpf\ntitle Same\ntype VlamPload\n\"x\"\n");
    Put("2.kmf", "menuid lamfpf\ntitle Same\ntype VlamPload\nsortkey \"b\"\n\"x\"\n");
    Put("3.kmf", "menuid lamfpf\ntitle Other\ntype VlamPload\nsortkey \"a\"\n\"x\"\n");
    Put("4.kmf", "menuid lamloadrsp\ntitle Response\ntype view_1lam\n\"x\"\n");
    Load();
    std::vector<std::string> order;
    for (const MacroFileEntry& entry : MacroRegistry)
        order.push_back(entry.path.substr(entry.path.rfind('/') + 1) + ":" + std::to_string(entry.viewType));
    EXPECT_EQ(order, (std::vector<std::string>{"3.kmf:20", "2.kmf:-1", "1.kmf:20", "4.kmf:43"}));

    // The results are positions in the sorted order above. A search by slot alone still finds the
    // duplicate: after 0 in slot 41 comes 1, which is 2.kmf. Searches and counts that use the view
    // type pass over it, so view type 20 is counted twice although three files have slot 41.
    EXPECT_EQ(FindMacroByViewType(20), 0);
    EXPECT_EQ(FindMacroBySlotType(34, 43), 3);
    EXPECT_EQ(FindMacroBySlotType(34, 20), -1);
    EXPECT_EQ(FindNextMacroForSlot(0, 41), 1);
    EXPECT_EQ(FindNextMacroForSlot(2, 41), -1);
    EXPECT_EQ(CountMacrosOfViewType(20), 2);
    EXPECT_EQ(CountMacrosForSlot(20, 41), 2);
    EXPECT_EQ(CountLamFpfMacros(), 2);
    // An emptied registry answers with 0 and -1; these lookups do not scan the folders again.
    FreeMacroRegistry();
    EXPECT_EQ(CountLamFpfMacros(), 0);
    EXPECT_EQ(LookupMacroBySlotType(34, 43), -1);
}

// The first file lacks title and type and is dropped. Titles and paths are checked together,
// because a path taken by file position and not by entry would be off by one from here on.
TEST_F(MacroHeaderTest, AfterABadFirstFileTheOthersKeepTheirOwnPaths)
{
    Put("0.kmf", "menuid none\n\"x\"\n");
    Put("1.kmf", "menuid none\ntitle One\ntype Vnone\n\"x\"\n");
    Put("2.kmf", "menuid none\ntitle Two\ntype Vnone\n\"x\"\n");
    MessageRecorder recorder;
    Load();
    ASSERT_EQ(MacroRegistry.size(), 2u);
    EXPECT_EQ(MacroRegistry[0].title, "One");
    EXPECT_EQ(MacroRegistry[0].path, folder_ + "/m/1.kmf");
    EXPECT_EQ(MacroRegistry[1].path, folder_ + "/m/2.kmf");
}

} // namespace

namespace {

// A reload during a run returns 0 but leaves the registry alone, so the second file does not show
// up until the same call is made after the run.
TEST_F(MacroHeaderTest, NoRescanWhileAMacroRuns)
{
    Put("1.kmf", "menuid none\ntitle One\ntype Vnone\n\"x\"\n");
    Load();
    ASSERT_EQ(MacroRegistry.size(), 1u);
    Put("2.kmf", "menuid none\ntitle Two\ntype Vnone\n\"x\"\n");
    CurrentMacroRun().running = true;
    EXPECT_EQ(ReloadMacroFiles(1, "MacroPath"), 0);
    // The flag lives in the run state shared by the whole process. Left set, it would keep later
    // tests from loading their files.
    CurrentMacroRun().running = false;
    EXPECT_EQ(MacroRegistry.size(), 1u);
    EXPECT_EQ(ReloadMacroFiles(1, "MacroPath"), 0);
    EXPECT_EQ(MacroRegistry.size(), 2u);
}

} // namespace
