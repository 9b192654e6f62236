// The label table of the external load components: its rows against the
// load types and component sets, and the quantity look-up that the load
// dialog and the load definition reader share.
#include "editors/editors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

TEST(LoadFieldLabelTest, EveryTypeAndSetHasItsLabelsOnceAndTheLookUpAgrees)
{
    std::set<std::tuple<int, int, int>> keys;
    int rows = 0;
    // The table ends at a row whose control is 0. That row is not counted, so rows can be compared
    // with LOAD_FIELD_LABEL_ROWS.
    for (const LoadFieldLabelRow* row = LoadFieldLabel; row->control != 0; ++row, ++rows) {
        // insert reports false for a second row with the same control, type and set, the three
        // values that are all the look-up is given.
        EXPECT_TRUE(keys.insert({row->control, row->loadType, row->componentSet}).second)
            << row->control << " " << row->loadType << " " << row->componentSet;
        EXPECT_GE(row->loadType, 1);
        EXPECT_LE(row->loadType, 4);
        // The look-up takes the set before the type, the reverse of the order in keys.
        EXPECT_EQ(GetLoadFieldQuantity(row->control, row->componentSet, row->loadType), row->quantity);
        const bool unitLabel = row->control == 288 || row->control == 289;
        EXPECT_EQ(row->quantity != 0, unitLabel && std::string(row->format) == "(%s)") << row->control;
    }
    EXPECT_EQ(rows, LOAD_FIELD_LABEL_ROWS);
    // 4 types x 2 sets x 8 controls make 64 required keys. Other controls, such as 333 below, may
    // have rows without being demanded for each combination.
    for (int type = 1; type <= 4; ++type)
        for (int set = 0; set <= 1; ++set)
            for (int control : {181, 184, 187, 290, 292, 294, 288, 289})
                EXPECT_TRUE(keys.count({control, type, set})) << control << " " << type << " " << set;
    EXPECT_EQ(GetLoadFieldQuantity(296, 1, 2), 0) << "the shear rows of set 1 keep their text";
    EXPECT_EQ(GetLoadFieldQuantity(288, 0, 0), 0) << "no row for the type LAB";
}

TEST(LoadFieldLabelTest, ColumnsCarryTheQuantitiesOfTheirMeaning)
{
    struct Expected {
        int loadType, componentSet, inPlane, bending;
    };
    // forcelam 21, momentlam 49, lstress 36, lstrain 35, curvature 8
    const Expected expected[] = {
        {1, 0, 21, 0},  {1, 1, 36, 0},  {2, 0, 21, 49}, {2, 1, 36, 36},
        {3, 0, 36, 36}, {3, 1, 21, 49}, {4, 0, 35, 8},  {4, 1, 35, 35},
    };
    // Types 2 and 3 hold the same pairs with the sets exchanged: 21 and 49, 36 and 36. Type 1 has
    // no bending quantity in either set.
    for (const Expected& e : expected) {
        EXPECT_EQ(GetLoadFieldQuantity(288, e.componentSet, e.loadType), e.inPlane) << e.loadType << e.componentSet;
        EXPECT_EQ(GetLoadFieldQuantity(289, e.componentSet, e.loadType), e.bending) << e.loadType << e.componentSet;
    }
    // Returns "-" if no row matches, which tells a missing row from a blank label such as the one
    // of 290.
    const auto label = [](int control, int type, int set) {
        for (const LoadFieldLabelRow* row = LoadFieldLabel; row->control != 0; ++row)
            if (row->control == control && row->loadType == type && row->componentSet == set)
                return std::string(row->format);
        return std::string("-");
    };
    EXPECT_EQ(label(181, 2, 0), "N_x");
    EXPECT_EQ(label(333, 2, 0), "Q_y");
    // C2 B0 is the degree sign in UTF-8. The escape ends at the underscore, which is no hex digit.
    EXPECT_EQ(label(187, 3, 0), "tau\xC2\xB0_xy");
    EXPECT_EQ(label(294, 4, 1), "eps^f_s");
    EXPECT_EQ(label(290, 1, 0), " ");
}

} // namespace
