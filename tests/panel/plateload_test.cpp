// The plate load's load-kind mask, its point-load table, and the stiffener
// lay-out across a plate.
#include "store/store_fixture.h"

#include "panel/panel.h"

#include <cfloat>
#include <vector>

namespace {

// Drives the plate load's derived data and the stiffener lay-out arithmetic with small
// hand-checked inputs. The fixture gives each test a fresh plate load in the store, and its helper
// recomputes the kind mask before reading it back. The point-load tests write the single-load
// variables, run the conversion, then read the table, the source variable and the sum. The
// stiffener test needs no store: it passes plain numbers and compares the positions that come
// back.
class PlateLoadTest : public StoreTest {
protected:
    Handle load = nullptr;
    void SetUp() override
    {
        StoreTest::SetUp();
        load = CreateStoreItem(IT_PLATELOAD);
        ASSERT_NE(load, nullptr);
    }
    int Kinds()
    {
        // The mask is a stored variable, so it is brought up to date before the read; otherwise
        // writes made since the last update could be missing from it.
        UpdatePlateLoadKinds(load);
        return GetItemIntVar(load, VRTL_Type);
    }
};

TEST_F(PlateLoadTest, LineAndPressureCountOnlyWhenNonZeroEdgeLoadsAsSoonAsGiven)
{
    EXPECT_EQ(Kinds(), 0);
    SetItemDoubleVar(0.0, VRTL_qxA, load);
    SetItemDoubleVar(0.0, VRTL_qxB, load);
    EXPECT_EQ(Kinds(), 0);
    // A zero edge load already sets bit 32, while the two zero line loads above left the mask at
    // 0: an edge load counts once a value is given.
    SetItemDoubleVar(0.0, VRTL_e2_nxB, load);
    EXPECT_EQ(Kinds(), 32);
    SetItemDoubleVar(3.0, VRTL_qyB, load);
    SetItemDoubleVar(-1.0, VRTL_pab, load);
    SetItemDoubleVar(0.0, VRTL_e4_mxA, load);
    SetItemDoubleVar(0.0, VRTL_e1_nxyA, load);
    SetItemDoubleVar(0.0, VRTL_e3_mxyB, load);
    // The five writes since the last check add 4, 8, 64, 128 and 256; bit 32 stays. The pressure
    // of -1.0 counts because the rule is non-zero, not positive.
    EXPECT_EQ(Kinds(), 4 | 8 | 32 | 64 | 128 | 256);
    SetItemDoubleTblVar(0, 1.0, VRTL_aP, load);
    SetItemDoubleTblVar(0, 2.0, VRTL_patch_P, load);
    EXPECT_EQ(Kinds(), 1 | 4 | 8 | 16 | 32 | 64 | 128 | 256);
    UpdatePlateLoadKinds(nullptr);
}

TEST_F(PlateLoadTest, SinglePointLoadMovesOnceIntoAnEmptyTable)
{
    SetItemDoubleVar(5000.0, VRTL_P, load);
    SetItemDoubleVar(0.5, VRTL_xp, load);
    SetItemDoubleVar(0.25, VRTL_yp, load);
    EXPECT_EQ(ConvertPlatePointLoadToTable(load), 1);
    EXPECT_EQ(GetItemTblCount(VRTL_aP, load), 1);
    EXPECT_EQ(GetItemDoubleTblVar(VRTL_aP, load, 0), 5000.0);
    EXPECT_EQ(GetItemDoubleTblVar(VRTL_axp, load, 0), 0.5);
    EXPECT_EQ(GetItemDoubleTblVar(VRTL_ayp, load, 0), 0.25);
    // DBL_MAX is the unset value. Clearing the source is what makes the second call below return 0
    // and leave the table at one row instead of appending the load again.
    EXPECT_EQ(GetItemDoubleVar(VRTL_P, load), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRTL_PSum, load), 5000.0);
    EXPECT_EQ(ConvertPlatePointLoadToTable(load), 0);
    EXPECT_EQ(GetItemTblCount(VRTL_aP, load), 1);
    EXPECT_EQ(ConvertPlatePointLoadToTable(nullptr), 0);
}

TEST_F(PlateLoadTest, OutOfRangeOrBlockedPointLoadStaysButTheSumIsRenewed)
{
    struct Case {
        double P, xp;
        bool tableRow;
        double sum;
    };
    // The three reasons to stay: xp 1.2 is out of range, P is zero, and the table already has a
    // row. The sum covers table rows only, so the last case gives 7.0, not 12.0.
    const Case cases[] = {{5.0, 1.2, false, 0.0}, {0.0, 0.5, false, 0.0}, {5.0, 0.5, true, 7.0}};
    for (const Case& c : cases) {
        Handle item = CreateStoreItem(IT_PLATELOAD);
        SetItemDoubleVar(c.P, VRTL_P, item);
        SetItemDoubleVar(c.xp, VRTL_xp, item);
        SetItemDoubleVar(0.5, VRTL_yp, item);
        if (c.tableRow) {
            SetItemDoubleTblVar(0, 7.0, VRTL_aP, item);
            SetItemDoubleTblVar(0, 0.1, VRTL_axp, item);
            SetItemDoubleTblVar(0, 0.1, VRTL_ayp, item);
        }
        EXPECT_EQ(ConvertPlatePointLoadToTable(item), 0);
        EXPECT_EQ(GetItemDoubleVar(VRTL_P, item), c.P);
        EXPECT_EQ(GetItemDoubleVar(VRTL_PSum, item), c.sum);
    }
}

TEST(StiffenerLayout, PositionsFollowTheEdgeDistancesAndTheSpacing)
{
    struct Case {
        double b, el, er, s;
        std::vector<double> expected;
    };
    // The two edge positions come first, then the inner ones from the left: 0.1 and 0.9, then 0.3,
    // 0.5, 0.7. Edge distances meeting at 0.5 give one stiffener, 0.6 + 0.5 > 1.0 gives none, and
    // spacing 0 leaves just the edge pair.
    const Case cases[] = {
        {1.0, 0.1, 0.1, 0.2, {0.1, 0.9, 0.3, 0.5, 0.7}},
        {1.0, 0.5, 0.5, 0.2, {0.5}},
        {1.0, 0.6, 0.5, 0.2, {}},
        {1.0, 0.0, 0.0, 0.0, {0.0, 1.0}},
        {1.0, 0.0, 0.0, 0.5, {0.0, 1.0, 0.5}},
    };
    for (const Case& c : cases) {
        double positions[16];
        int count = LayOutStiffenerPositions(positions, c.b, c.el, c.er, c.s);
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        // With a null array the function only counts, so a caller can learn the size it needs
        // before providing storage.
        EXPECT_EQ(LayOutStiffenerPositions(nullptr, c.b, c.el, c.er, c.s), count);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(positions[i], c.expected[i], 1e-12);
    }
}

} // namespace
