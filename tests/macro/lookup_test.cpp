// Tests of finding report macros of the registry by title and by file name.
#include "macro/macro.h"

#include <gtest/gtest.h>

namespace {

class MacroLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entries 0 and 2 share their title and end in the same file name, so the lookups must
        // settle which one wins. The file name of entry 1 ends in report.kmf too, but not after a
        // separator.
        MacroRegistry = {{0, -1, "/macros/report.kmf", "Laminate report", ""},
                         {0, -1, "/macros/xreport.kmf", "Ply report", ""},
                         {0, -1, "sub/report.kmf", "Laminate report", ""}};
        MacroRegistryExists = true;
    }
    void TearDown() override { FreeMacroRegistry(); }
};

TEST_F(MacroLookupTest, FileNameMatchesAtTheStartOrAfterAFolderSeparator)
{
    struct Case {
        const char* name;
        int index;
    };
    // report.kmf fits entries 0 and 2, and the lower index is returned. port.kmf begins in the
    // middle of a name and finds nothing. /macros matches although it is only the start of a path,
    // and an empty name matches no entry.
    const Case cases[] = {
        {"report.kmf", 0}, {"xreport.kmf", 1}, {"sub/report.kmf", 2}, {"port.kmf", -1}, {"", -1},
        {"/macros", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindMacroByFileName(c.name), c.index) << c.name;
}

TEST_F(MacroLookupTest, TitleMatchesExactlyAndTheFirstEntryWins)
{
    EXPECT_EQ(FindMacroByTitle("Laminate report"), 0);
    EXPECT_EQ(FindMacroByTitle("Ply report"), 1);
    EXPECT_EQ(FindMacroByTitle("ply report"), -1);
}

TEST_F(MacroLookupTest, NothingIsFoundWithoutRegistry)
{
    // Frees the registry that SetUp made, after which both lookups must report -1.
    FreeMacroRegistry();
    EXPECT_EQ(FindMacroByTitle("Laminate report"), -1);
    EXPECT_EQ(FindMacroByFileName("report.kmf"), -1);
}

} // namespace
