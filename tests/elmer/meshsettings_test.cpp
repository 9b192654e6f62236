// The mesh settings tables, the subdivision of a line into nodes and the plane
// helpers of the FE model builders.
#include "elmer/elmer.h"
#include "store/store_fixture.h"

#include <cmath>
#include <memory>

namespace {

// Three double Arrays that the subdivision appends to, deleted afterwards.
struct Points {
    Array* x = CreateArray(0, SK_DBL_TBL);
    Array* y = CreateArray(0, SK_DBL_TBL);
    Array* z = CreateArray(0, SK_DBL_TBL);
    ~Points()
    {
        DeleteArray(&x);
        DeleteArray(&y);
        DeleteArray(&z);
    }
    int Subdivide(int nMin, const double P0[3], const double P1[3], int flags, double h)
    {
        return SubdivideLineIntoNodes(nMin, x, y, z, P0, P1, flags, h);
    }
};

TEST(SubdivideLineIntoNodes, SegmentsRoundToTheNearestCountWithHalvesRoundedDownAndAMinimum)
{
    // The line has length 1, so the ratio r is 1 / h. A line of n segments has n + 1 nodes; flags
    // bit 1 takes away the start and bit 2 the end. h = 0.3 gives 3 segments and 4 nodes, or 3
    // nodes with either bit set.
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0};
    const struct {
        int nMin;
        int flags;
        double h;
        int appended;
    } cases[] = {
        {1, 0, 0.3, 4},  // r = 3.33: 3 segments
        {1, 0, 0.4, 3},  // r = 2.5: 2 segments
        {1, 0, 0.39, 4}, // r = 2.56: 3 segments
        {4, 0, 0.9, 5},  // short line, at least 4 segments
        {1, 1, 0.3, 3},  // start left out
        {1, 2, 0.3, 3},  // end left out
        {1, 3, 0.25, 3}, // 4 segments, both ends left out: the 3 interior points
    };
    for (const auto& c : cases) {
        Points p;
        EXPECT_EQ(p.Subdivide(c.nMin, P0, P1, c.flags, c.h), c.appended) << c.h << " flags " << c.flags;
        EXPECT_EQ(p.x->count, c.appended);
    }
}

TEST(SubdivideLineIntoNodes, PointsAreEvenlySpacedInSpaceAndAppendedAtTheEnds)
{
    Points p;
    // One point stands in each array before the call, so the 6 new ones must go to indices 1 to 6
    // and the count must become 7.
    SetDoubleArrayElem(0, p.x, 9.0);
    SetDoubleArrayElem(0, p.y, 9.0);
    SetDoubleArrayElem(0, p.z, 9.0);
    const double P0[3] = {1, 2, 3}, P1[3] = {1, 5, 7}; // length 5
    ASSERT_EQ(p.Subdivide(1, P0, P1, 0, 1.0), 6);
    ASSERT_EQ(p.x->count, 7);
    // The direction is (0, 3, 4) / 5, so one unit of length moves y by 0.6 and z by 0.8. Index k +
    // 1 steps over the point that was there before.
    for (int k = 0; k <= 5; ++k) {
        EXPECT_DOUBLE_EQ(GetDoubleArrayElem(p.x, k + 1), 1.0);
        EXPECT_NEAR(GetDoubleArrayElem(p.y, k + 1), 2.0 + 0.6 * k, 1e-14);
        EXPECT_NEAR(GetDoubleArrayElem(p.z, k + 1), 3.0 + 0.8 * k, 1e-14);
    }
    EXPECT_DOUBLE_EQ(GetDoubleArrayElem(p.x, 0), 9.0);
}

TEST(SubdivideLineIntoNodes, APointLineGivesTheMinimumCountOfItsPointAndABadSpacingNothing)
{
    const double P[3] = {2, -1, 0.5};
    Points p;
    // With length 0 the ratio is 0 and the minimum of 3 segments decides, which gives 4 nodes. The
    // exact comparisons below would fail on a NaN from a division by the length.
    EXPECT_EQ(p.Subdivide(3, P, P, 0, 0.1), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(GetDoubleArrayElem(p.x, k), 2.0);
        EXPECT_EQ(GetDoubleArrayElem(p.y, k), -1.0);
        EXPECT_EQ(GetDoubleArrayElem(p.z, k), 0.5);
    }
    const double P1[3] = {3, -1, 0.5};
    // NaN compares false with everything, so a test for h <= 0 alone would let it pass.
    for (double h : {0.0, -0.5, std::nan("")}) {
        Points q;
        EXPECT_EQ(q.Subdivide(1, P, P1, 0, h), 0) << h;
        EXPECT_EQ(q.x->count, 0);
    }
    Points r;
    Array* ints = CreateArray(0, SK_INT_TBL);
    // One int table among the three stops the call before x gets a point; otherwise the arrays
    // would differ in length.
    EXPECT_EQ(SubdivideLineIntoNodes(1, r.x, ints, r.z, P, P1, 0, 0.5), 0);
    EXPECT_EQ(r.x->count, 0);
    DeleteArray(&ints);
}

TEST(PlaneHelpers, DirectionsNormalsPlanesAndHeights)
{
    // The fourth number marks a unit direction. It is 0 here, so the vector of length 2 is brought
    // to length 1 before it is scaled to 3.
    const double d[4] = {0, 0, 2, 0};
    double out[3];
    ScaleUnitDirection(3.0, d, out);
    EXPECT_DOUBLE_EQ(out[0], 0.0);
    EXPECT_DOUBLE_EQ(out[2], 3.0);
    const double unit[4] = {0, 2, 0, 1}; // marked unit: taken as it is
    ScaleUnitDirection(3.0, unit, out);
    EXPECT_DOUBLE_EQ(out[1], 6.0);

    const double A[3] = {1, 0, 0}, B[3] = {0, 1, 0}, P[3] = {0, 0, 0};
    double n[4];
    EXPECT_DOUBLE_EQ(ComputeTriangleNormal(A, B, P, n), 1.0);
    EXPECT_DOUBLE_EQ(n[2], -1.0); // (B - P) x (A - P)
    EXPECT_DOUBLE_EQ(n[3], 1.0);

    // The plane z = 1 + x + 2 y through three of its points.
    const double p0[3] = {0, 0, 1}, p1[3] = {1, 0, 2}, p2[3] = {0, 1, 3};
    double plane[4];
    // The plane is kept as a normal and an offset, n . p = plane[3]. Putting a fourth point into
    // that equation holds for either sign and any length of the normal.
    EXPECT_EQ(ComputePlaneThroughPoints(p1, p0, p2, plane), 1);
    EXPECT_NEAR(plane[0] * 2 + plane[1] * 1 + plane[2] * 5, plane[3], 1e-12); // (2, 1, 5) lies on it
    double q[3] = {2, 1, 0};
    EXPECT_NEAR(InterpolateZOnPlane(q, p0, p1, p2), 5.0, 1e-12);
    EXPECT_NEAR(q[2], 5.0, 1e-12);
}

class MeshSettingsTest : public StoreTest {};

TEST_F(MeshSettingsTest, TablesFollowTheOptionsChoiceAndFallBackToTheirFirstValue)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options == nullptr)
        options = CreateStoreItem(IT_GENERAL);
    ASSERT_NE(options, nullptr);
    // The options hold choices, which the getters turn into values: choice 2 is 120 elements and
    // choice 4 is 20 substeps. For the three aspect ratios tried, the value is the choice less 8.
    SetItemIntVar(VRG_PanelNElem, 2, options);
    SetItemIntVar(VRG_PanelAspRatio, 9, options);
    SetItemIntVar(VRG_NL_substeps, 4, options);
    EXPECT_EQ(GetPanelElementsOnLongSide(), 120.0);
    EXPECT_EQ(GetPanelAspectRatio(), 1.0);
    EXPECT_EQ(GetNonlinearSubsteps(), 20);
    SetItemIntVar(VRG_PanelAspRatio, 10, options);
    EXPECT_EQ(GetPanelAspectRatio(), 2.0);
    SetItemIntVar(VRG_PanelAspRatio, 28, options);
    EXPECT_EQ(GetPanelAspectRatio(), 20.0);
    SetItemIntVar(VRG_PanelNElem, 7, options); // outside the table
    EXPECT_EQ(GetPanelElementsOnLongSide(), 40.0);
}

TEST(FeWorkModel, ANewRecordIsEmptyAndDeletesTheTablesItWasGiven)
{
    auto model = std::make_unique<FeWorkModel>();
    EXPECT_EQ(model->nodeCount, 0);
    EXPECT_EQ(model->nodeX, nullptr);
    EXPECT_EQ(model->feItem, nullptr);
    // The record owns these tables from here on, so the test must not delete them itself.
    model->nodeX = CreateArray(10, SK_DBL_TBL);
    model->elemType = CreateArray(10, SK_INT_TBL);
    model->laminates = CreateArray(2, SK_HND_TBL);
    model.reset(); // the leak checker sees the tables go
}

} // namespace
