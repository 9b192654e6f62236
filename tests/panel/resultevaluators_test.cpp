// The result evaluators reports trigger through the options item's point
// coordinates: the plate and stiffener point a read selects, and the notch
// normal angle.
#include "store/store_fixture.h"

#include "analysis/analysis.h"
#include "panel/panel.h"
#include "special/special.h"
#include "startup/startup.h"

#include <cfloat>
#include <cmath>

namespace {

class PlatePointTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        savedRunMode_ = RunMode;
        RunMode = RUN_BATCH;
        Handle plate = CreateStoreItem(IT_PLATE);
        SetItemDoubleVar(2.0, VRT_a, plate);
        SetCurrentItem(GetCurrentItem(IT_CASE));
        results = CreateStoreItem(IT_PFEARES);
    }
    void TearDown() override
    {
        RunMode = savedRunMode_;
        StoreTest::TearDown();
    }

    Handle Point(double x, double y, double w)
    {
        SetCurrentItem(results);
        Handle point = CreateStoreItem(IT_PFEARESXY);
        SetItemDoubleVar(x, VRT_x, point);
        SetItemDoubleVar(y, VRT_y, point);
        SetItemDoubleVar(w, VRT_w, point);
        return point;
    }

    Handle Stiffener(double x, double y, double rf)
    {
        SetCurrentItem(results);
        Handle point = CreateStoreItem(IT_PFEARBEAM);
        SetItemDoubleVar(x, VRTB_x, point);
        SetItemDoubleVar(y, VRTB_y, point);
        SetItemDoubleVar(rf, VRTB_RF, point);
        return point;
    }

    // The value a report reads at the point: no point current, then a read.
    static double ReadAt(int var, double x, double y)
    {
        SetDoubleVar(VRG_ntc_phi, x);
        SetDoubleVar(VRG_ntc_n, y);
        ClearCurrentItemTree(IT_PFEARESXY);
        ClearCurrentItemTree(IT_PFEARBEAM);
        EvaluateVar(var);
        Handle point = GetCurrentItem(GetVarOwnerTypeByName(GetVarName(var)));
        return point != nullptr ? GetItemDoubleVar(var, point) : DBL_MAX;
    }

    Handle results = nullptr;

private:
    int savedRunMode_ = 0;
};

TEST_F(PlatePointTest, AReadSelectsThePointWithinTheToleranceOfThePlateLength)
{
    Point(0.0, 0.0, 1.0);
    Point(1.0, 0.5, 2.0);
    Point(1.5, 0.5, 3.0);
    // Tolerance t = 1e-7 * 2: absolute near zero, relative to the coordinate away from it.
    EXPECT_EQ(ReadAt(VRT_w, 0.0, 0.0), 1.0);
    EXPECT_EQ(ReadAt(VRT_w, 1.5e-7, -1.5e-7), 1.0);
    EXPECT_EQ(ReadAt(VRT_w, 1.0 + 1.5e-7, 0.5), 2.0); // within 2e-7 * 1
    EXPECT_EQ(ReadAt(VRT_w, 1.5, 0.5), 3.0);
    // A point that is not there selects none.
    EXPECT_EQ(ReadAt(VRT_w, 0.7, 0.5), DBL_MAX);
}

TEST_F(PlatePointTest, AStiffenerPointTakesItsOwnY)
{
    Stiffener(1.0, 0.25, 1.5);
    Stiffener(1.0, 0.75, 2.5);
    SetDoubleVar(VRG_pstiff_Y, 0.75);
    EXPECT_EQ(ReadAt(VRTB_RF, 1.0, 0.25), 2.5); // the plate point's y plays no part
    SetDoubleVar(VRG_pstiff_Y, 0.25);
    EXPECT_EQ(ReadAt(VRTB_RF, 1.0, 0.75), 1.5);
}

TEST_F(PlatePointTest, NothingIsSelectedAfterACancelledRunOutsideBatch)
{
    Point(0.0, 0.0, 1.0);
    RunMode = 0;
    AnalysisRunState.cancel.store(1);
    EXPECT_EQ(ReadAt(VRT_w, 0.0, 0.0), DBL_MAX);
    AnalysisRunState.cancel.store(0);
    EXPECT_EQ(ReadAt(VRT_w, 0.0, 0.0), 1.0);
}

TEST_F(StoreTest, NotchNormalAngleFollowsTheEllipse)
{
    struct {
        int shape;
        double phi, a, b, delta;
    } const cases[] = {
        {0, 30.0, 2.0, 1.0, 30.0},                    // a circle's normal is the angle itself
        {1, 60.0, 1.5, 1.5, 60.0},                    // a = b: the same
        {1, 45.0, 2.0, 1.0, 75.963756532073521},      // atan(4)
        {1, -45.0, 2.0, 1.0, -75.963756532073521},    // the sign of phi
        {1, 30.0, 1.0, 2.0, 8.213210701738188},      // atan(tan 30 / 4)
    };
    for (const auto& c : cases) {
        SetIntVar(VRG_ntc_shape, c.shape);
        SetDoubleVar(VRG_ntc_phi, c.phi);
        SetDoubleVar(VRG_ntc_a, c.a);
        SetDoubleVar(VRG_ntc_b, c.b);
        SetDoubleVar(VRG_ntc_delta, DBL_MAX);
        EvaluateVar(VRG_ntc_delta);
        EXPECT_NEAR(GetDoubleVar(VRG_ntc_delta), c.delta, 1e-9) << c.shape << " " << c.phi;
    }
    SetDoubleVar(VRG_ntc_b, DBL_MAX);
    SetDoubleVar(VRG_ntc_delta, DBL_MAX);
    EvaluateVar(VRG_ntc_delta);
    EXPECT_EQ(GetDoubleVar(VRG_ntc_delta), DBL_MAX); // no ellipse, no angle
}

} // namespace
