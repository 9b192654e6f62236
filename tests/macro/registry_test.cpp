// Tests of the report macro registry: the scan of the macro folders and the
// order of the entries.
#include "macro/macro.h"

#include "gui/app.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class MacroRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvan-macro-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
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
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    // Writes the user's korvanrc with the line and reads the settings.
    void Settings(const std::string& line)
    {
        std::ofstream(folder_ + "/korvanrc") << line << "\n";
        ReadSettingsFile();
    }

    void Touch(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(folder_ + "/" + name).parent_path());
        std::ofstream(folder_ + "/" + name) << "menuid none\ntitle " << name << "\ntype Vnone\n\"body\"\n";
    }

    std::string folder_;
    std::string savedHome_;
    std::string savedCurrent_;
};

TEST_F(MacroRegistryTest, ScanKeepsFilesEndingInLowerOrUpperCaseExtensionFolderByFolder)
{
    Touch("one/b.kmf");
    Touch("one/A.KMF");
    Touch("one/c.Kmf");
    Touch("one/notes.txt");
    Touch("two/z.kmf");
    Settings("MacroPath=\"" + folder_ + "/one\" \"" + folder_ + "/missing\" \"" + folder_ + "/two\"");

    EXPECT_EQ(ReloadMacroFiles(1, "MacroPath"), 0);

    ASSERT_TRUE(MacroRegistryExists);
    std::vector<std::string> paths;
    for (const MacroFileEntry& entry : MacroRegistry)
        paths.push_back(entry.path);
    EXPECT_EQ(paths, (std::vector<std::string>{folder_ + "/one/A.KMF", folder_ + "/one/b.kmf",
                                               folder_ + "/two/z.kmf"}));
}

TEST_F(MacroRegistryTest, UndefinedMacroPathOrNoFileIsReported)
{
    Settings("TempDir=\"" + folder_ + "\"");
    AppSetBatchLogSink(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ScanMacroPath("MacroPath", 0), 0);
    EXPECT_FALSE(MacroRegistryExists);

    Settings("MacroPath=\"" + folder_ + "\"");
    EXPECT_EQ(ReloadMacroFiles(0, "MacroPath"), 1);
    EXPECT_TRUE(MacroRegistryExists);
    EXPECT_TRUE(MacroRegistry.empty());
    EXPECT_EQ(ReloadMacroFiles(1, "MacroPath"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "macropath not defined\n"
              "No macro files found in directory '" + folder_ + " '\n"
              "Please check 'macropath' in file 'korvanrc'.\n");
}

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
