// Tests of the FE solver's planar geometry: a point in a polygon and a point's
// distance from a segment.
#include "fes/fes.h"

#include <gtest/gtest.h>

namespace {

TEST(FesGeometry, PointInPolygon)
{
    // A square and an L-shaped hexagon (the notch is the square 5..10 x 5..10).
    const double square[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const double ell[] = {0, 0, 0, 10, 0, 0, 10, 5, 0, 5, 5, 0, 5, 10, 0, 0, 10, 0};
    struct Case {
        const char* name;
        const double* corners;
        int count;
        double x, y;
        int inside;
    } cases[] = {
        {"square centre", square, 4, 5, 5, 1},
        {"right of the square", square, 4, 11, 5, 0},
        {"left of the square", square, 4, -1, 5, 0},
        {"above the square", square, 4, 5, 10.5, 0},
        {"L, lower arm", ell, 6, 8, 2, 1},
        {"L, upper arm", ell, 6, 2, 8, 1},
        {"L, in the notch", ell, 6, 8, 8, 0},
        {"no corners", square, 0, 5, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygon(c.x, c.y, c.count, c.corners), c.inside) << c.name;
    }
}

TEST(FesGeometry, DistancePointToSegment)
{
    const double start[] = {0, 0, 0};
    const double end[] = {4, 0, 0};
    struct Case {
        const char* name;
        double point[3];
        int onSegment;
        double distance;
    } cases[] = {
        {"above the middle", {2, 3, 0}, 1, 3.0},
        {"off the plane", {1, 3, 4}, 1, 5.0},
        {"on the segment", {3, 0, 0}, 1, 0.0},
        {"over an end", {4, 2, 0}, 1, 2.0},
        {"beyond the end", {4.5, 1, 0}, 0, -1.0},
        {"before the start", {-0.1, 1, 0}, 0, -1.0},
    };
    for (const auto& c : cases) {
        double distance = -1.0;
        EXPECT_EQ(DistancePointToSegment(c.point, start, end, &distance), c.onSegment) << c.name;
        EXPECT_DOUBLE_EQ(distance, c.distance) << c.name;
    }
    // A segment without length has no foot of the perpendicular.
    double distance = -1.0;
    const double point[] = {1, 1, 0};
    EXPECT_EQ(DistancePointToSegment(point, start, start, &distance), 0);
    EXPECT_EQ(distance, -1.0);
}

} // namespace
