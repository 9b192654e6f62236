// Tests of the work folder: its case files listed with their case sections,
// folders that cannot be entered, and listed cases read in full.
#include "casefile_support.h"

#include <filesystem>

namespace {

// Enters a scratch folder with SetWorkDirectory and compares the cases then listed with the files
// written there: two cases, a .kdf of plain text, an empty .kdf, a .txt and a subfolder named like
// a case file. ReadListedCase picks a case by its index, so the last test depends on the order
// that the first one checks. The current directory is saved in SetUp and put back in TearDown.
class WorkFolderTest : public CaseFileTest {
protected:
    void SetUp() override
    {
        CaseFileTest::SetUp();
        savedFolder_ = AppGetCurrentDir();
        folder_.Write("b wing.kdf", "[Korvan casefile]\r\nname=B wing\r\ncomment=\r\n  +notes\r\n[ply]\r\n  name=P\r\n");
        folder_.Write("A-fuselage.KDF", "[Korvan casefile]\r\nname=a fuselage\r\nformat=450\r\n");
        folder_.Write("no case.kdf", "just text\r\n");
        folder_.Write("empty.kdf", "");
        folder_.Write("notes.txt", "[Korvan casefile]\r\nname=not listed\r\n");
        std::filesystem::create_directory(folder_ / "sub.kdf");
    }
    void TearDown() override
    {
        // Leaves the scratch folder before the base class tears down.
        AppChangeDir(savedFolder_.c_str());
        CaseFileTest::TearDown();
    }

    static std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        for (Handle listed : ListedCases())
            names.push_back(TextOf(VRC_Name, listed) + " | " + TextOf(VRC_CaseFile, listed));
        return names;
    }

    std::string savedFolder_;
};

TEST_F(WorkFolderTest, TheCaseFilesOfTheFolderAreListedByName)
{
    Handle current = GetCurrentItem(IT_CASE);
    EXPECT_EQ(SetWorkDirectory(folder_.path().c_str(), nullptr), 1);
    EXPECT_EQ(GetCurrentItem(IT_CASE), current);
    EXPECT_EQ(TextOf(VRG_CurrentDir, GetCurrentItem(IT_GENERAL)), folder_.path());
    // The order ignores case: by plain character codes "B wing" would come before "a fuselage".
    // The text file is listed without a name, while empty.kdf, notes.txt and the subfolder are
    // left out.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"<none> | no case.kdf", "a fuselage | A-fuselage.KDF",
                                                       "B wing | b wing.kdf"}));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unknown keyword at line 1 : just text"});
    for (Handle listed : ListedCases()) {
        EXPECT_EQ(TextOf(VRC_CaseDir, listed), folder_.path());
        // Listing stops short of the objects: b wing.kdf has a [ply] section, yet no ply appears
        // until the case is read in full.
        EXPECT_EQ(FirstOfType(listed, IT_PLY), nullptr);
    }
    EXPECT_EQ(TextOf(VRC_Comment, ListedCases()[2]), "notes");
}

TEST_F(WorkFolderTest, AFolderThatCannotBeEnteredChangesNothing)
{
    ASSERT_EQ(SetWorkDirectory(folder_.path().c_str(), nullptr), 1);
    // Entering the folder recorded the unknown keyword of no case.kdf, which would spoil the exact
    // comparison below.
    RecordedMessages().clear();
    const std::string missing = folder_ / "missing";
    EXPECT_EQ(SetWorkDirectory(missing.c_str(), nullptr), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid directory " + missing});
    EXPECT_EQ(ListedCases().size(), 3u);
    EXPECT_EQ(TextOf(VRG_CurrentDir, GetCurrentItem(IT_GENERAL)), folder_.path());
    // A null folder counts as success and empties the list, unlike a missing one.
    EXPECT_EQ(SetWorkDirectory(nullptr, nullptr), 1);
    EXPECT_TRUE(ListedCases().empty());
}

TEST_F(WorkFolderTest, AListedCaseIsReadInFullIntoTheCurrentCase)
{
    ASSERT_EQ(SetWorkDirectory(folder_.path().c_str(), nullptr), 1);
    Handle target = NewCurrentCase();
    CaseReadContext = CRC_LISTED;
    // Indices start at 0, so 2 is B wing, and 7 lies beyond the three cases.
    EXPECT_EQ(ReadListedCase(2), 1);
    EXPECT_EQ(GetCurrentItem(IT_CASE), target);
    EXPECT_EQ(TextOf(VRC_CaseFile, target), "b wing.kdf");
    EXPECT_EQ(TextOf(VRP_Name, FirstOfType(target, IT_PLY)), "P");
    EXPECT_NE(GetItemTimeVar(VRC_OpenTime, target), 0);
    EXPECT_EQ(ReadListedCase(7), 0);
    EXPECT_EQ(GetCurrentItem(IT_CASE), target);
}

} // namespace
