// Tests of the option defaults files: the options item written with the
// case-file writer and read back with one call of the section parser.
#include "casefile_support.h"

namespace {

// Points the global folder setting at the test folder, so that the defaults file of the person
// running the tests is neither read nor replaced. The old value is put back in TearDown, because
// AppSettings outlives the test.
class OptionFileTest : public CaseFileTest {
protected:
    void SetUp() override
    {
        CaseFileTest::SetUp();
        savedUserCaseDir_ = AppSettings.UserCaseDir;
        AppSettings.UserCaseDir = folder_.path();
    }
    void TearDown() override
    {
        AppSettings.UserCaseDir = savedUserCaseDir_;
        CaseFileTest::TearDown();
    }

    std::string savedUserCaseDir_;
};

// A full round trip: set values, write them, change them, read the file and compare. The values
// are changed in between because otherwise the checks would pass even if the read did nothing.
TEST_F(OptionFileTest, TheUserDefaultsAreWrittenAndReadBack)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(1.75, VRG_FoSv, options);
    SetItemIntVar(VRG_ROI_Width, 61, options);
    // The line break in the text has to survive a file format that is read line by line.
    SetItemStringVar(VRG_FailureFunc, options, "Puck\n2D");
    for (int n = 0; n < 4; ++n)
        SetItemIntTblVar(VRG_Units, n, options, n);
    ASSERT_EQ(WriteUserDefaultOptions(), 1);
    std::vector<std::string> lines = FileLines(folder_ / "user_defaults.opt");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# Default values for Korvan Options (user defaults)");
    EXPECT_EQ(lines[1], "[options]");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  FoSv=1.75"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  FileFormat=450"), lines.end());
    ASSERT_NE(OptionsDefaultsItem, nullptr);
    // Writing left a defaults item behind. It is freed so that the item found after the read can
    // come from the read alone.
    FreeOptionDefaults();

    SetItemDoubleVar(3.0, VRG_FoSv, options);
    SetItemIntTblVar(VRG_Units, 9, options, 1);
    // The text is set to null, and the pointer that the setter returns is freed by the caller.
    free(SetItemStringVar(VRG_FailureFunc, options, nullptr));
    ASSERT_EQ(ReadUserDefaultOptions(1), 1);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, options), 1.75);
    EXPECT_EQ(GetItemIntVar(options, VRG_ROI_Width), 61);
    EXPECT_EQ(TextOf(VRG_FailureFunc, options), "Puck\n2D");
    // The table still held entries when the file was read, so appending would give more than four.
    ASSERT_EQ(GetItemTblCount(VRG_Units, options), 4);
    EXPECT_EQ(GetItemIntTblVar(VRG_Units, options, 3), 3);
    ASSERT_NE(OptionsDefaultsItem, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRG_FoSv, OptionsDefaultsItem), 1.75);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(OptionFileTest, AnOptionFileMustBeginWithItsOptionsSection)
{
    const std::string path = folder_.Write("user_defaults.opt", "# c\n[ply]\n  name=sneaked in\n[options]\n  FoSv=8\n");
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(2.0, VRG_FoSv, options);
    EXPECT_EQ(ReadUserDefaultOptions(1), 0);
    EXPECT_EQ(FirstOfType(GetCurrentItem(IT_CASE), IT_PLY), nullptr);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages()[0], path + ":2: an options file begins with the section [options]; nothing was read");
}

TEST_F(OptionFileTest, AFailedWriteLeavesTheOldDefaults)
{
    const std::string path = folder_.Write("user_defaults.opt", "[options]\n  FoSv=2\n");
    // With the rename failing, the old file can keep its content just if the new text was first
    // written under another name.
    FileIo.rename = [](const char*, const char*) { return -1; };
    EXPECT_EQ(WriteUserDefaultOptions(), 0);
    EXPECT_EQ(ReadWholeFile(path), "[options]\n  FoSv=2\n");
    // The defaults item is not set by a write that failed.
    EXPECT_EQ(OptionsDefaultsItem, nullptr);
    // Without a folder there is no place to write to, and the call reports failure.
    AppSettings.UserCaseDir.clear();
    EXPECT_EQ(WriteUserDefaultOptions(), 0);
}

} // namespace
