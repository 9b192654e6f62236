// Tests of the analysis menu identifier table and its two lookups.
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Checks the rows of AnalysisMenuIdTable directly, then the lookup from a name to a row and the
// lookup from a class and position to an entry. The expected row numbers are written out, so
// inserting, removing or moving a table row means updating them here. The tests only read the
// table and need no fixture.
TEST(AnalysisMenuIdTest, RowsAreWellFormedAndEndWithTheEndRow)
{
    for (int row = 0; row < AnalysisMenuIdCount; ++row) {
        const AnalysisMenuId& entry = AnalysisMenuIdTable[row];
        SCOPED_TRACE(row);
        // Fatal, because the loop below dereferences the name.
        ASSERT_NE(entry.name, nullptr);
        for (const char* c = entry.name; *c; ++c)
            EXPECT_FALSE(std::isupper(static_cast<unsigned char>(*c))) << entry.name;
        EXPECT_GE(entry.kind, 0);
        EXPECT_LE(entry.kind, 105);
        EXPECT_TRUE(entry.menuText == -1 || (entry.menuText >= 0 && entry.menuText < TXI_COUNT));
        if (entry.menuText == TXI_MENU_SEPARATOR) {
            EXPECT_EQ(entry.kind, 0);
        }
        // Class 0 is kept for the end row; loops over a class's entries stop on it.
        EXPECT_GT(entry.itemClass, 0);
    }
    // The count leaves out the end row, so this index is still inside the table.
    const AnalysisMenuId& end = AnalysisMenuIdTable[AnalysisMenuIdCount];
    EXPECT_EQ(end.itemClass, 0);
    EXPECT_EQ(end.kind, 0);
    EXPECT_EQ(end.name, nullptr);
}

// Names resolve to their first row in table order.
TEST(AnalysisMenuIdTest, NamesResolveToTheirFirstRow)
{
    struct Case {
        const char* name;
        int row;
        int itemClass;
        int kind;
    };
    // Row and kind are separate numbers that agree only by chance: "lam2d" has 26 for both,
    // "cylnonlinfpf" is row 87 with kind 69.
    const Case cases[] = {
        {"none", 0, IT_CASE, 0},
        {"lam2d", 26, IT_THETA_LAMINATE, 26},
        {"cylnonlinfpf", 87, IT_CYLSHELL, 69},
        {"lamstrength", 29, IT_MS_LAMINATE, 49},
        {"micromechanics", 5, IT_FIBER, 61},
        {"lamenv_fd", 34, IT_LAMINATE, 45},
        {"batch", 68, IT_CASE, 1},
        {"delamination_preview", 106, IT_DELAM, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = FindAnalysisMenuId(c.name);
        ASSERT_EQ(row, c.row);
        EXPECT_EQ(AnalysisMenuIdTable[row].itemClass, c.itemClass);
        EXPECT_EQ(AnalysisMenuIdTable[row].kind, c.kind);
    }
    // The match is case-sensitive and on the whole name, so the prefix "lam" finds nothing; empty
    // and null names also give -1.
    EXPECT_EQ(FindAnalysisMenuId("LAM2D"), -1);
    EXPECT_EQ(FindAnalysisMenuId("lam"), -1);
    EXPECT_EQ(FindAnalysisMenuId(""), -1);
    EXPECT_EQ(FindAnalysisMenuId(nullptr), -1);
}

// The ply menu lists its two entries and the view row in table order; past
// the last row comes the end row with index 0.
TEST(AnalysisMenuIdTest, EntriesOfAClassInTableOrder)
{
    int index = -1;
    AnalysisMenuId entry = GetMenuIdEntry(IT_PLY, 0, &index);
    EXPECT_EQ(index, 24);
    EXPECT_STREQ(entry.name, "ply2d");
    EXPECT_EQ(entry.menuText, TXI_MENU_PLY_2D_BEHAVIOR);
    entry = GetMenuIdEntry(IT_PLY, 1, &index);
    EXPECT_EQ(index, 25);
    EXPECT_EQ(entry.kind, 63);
    entry = GetMenuIdEntry(IT_PLY, 2, &index);
    EXPECT_EQ(index, 71);
    EXPECT_STREQ(entry.name, "viewply");
    // Index 0 is also the row of "none", so a caller must detect the end by itemClass or name, not
    // by the index.
    entry = GetMenuIdEntry(IT_PLY, 3, &index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(entry.itemClass, 0);
    EXPECT_EQ(entry.name, nullptr);

    // The laminate menu: 2.5D behaviour first, its fifth row a separator.
    entry = GetMenuIdEntry(IT_LAMINATE, 4, &index);
    EXPECT_EQ(index, 35);
    EXPECT_EQ(entry.menuText, TXI_MENU_SEPARATOR);
    std::string laminateKinds;
    for (int n = 0;; ++n) {
        // The index pointer may be null when only the entry is wanted.
        entry = GetMenuIdEntry(IT_LAMINATE, n, nullptr);
        if (entry.itemClass == 0)
            break;
        laminateKinds += std::to_string(entry.kind) + " ";
    }
    // Each 0 is a separator; the first stands fifth, matching row 35 above.
    EXPECT_EQ(laminateKinds, "26 49 34 45 0 38 40 39 30 33 29 32 0 55 54 0 36 37 27 35 43 53 41 42 "
                             "51 52 47 48 56 57 58 59 0 60 96 ");
    // A negative position gives the end row too, rather than reading before the table.
    EXPECT_EQ(GetMenuIdEntry(IT_PLY, -1, &index).itemClass, 0);
    EXPECT_EQ(index, 0);
}

} // namespace
