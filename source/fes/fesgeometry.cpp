// Planar geometry tests of the FE solver: a point in a polygon, a point's
// distance from a segment.
#include "fes/fes.h"

#include <algorithm>
#include <cmath>

// Counts how often a ray from the point towards larger x crosses the outline; an odd count means
// inside. DistancePointToSegment projects the point onto the segment and covers points on or near
// an edge, where the crossing count depends on the side.
int PointInPolygon(double x, double y, int count, const double* corners)
{
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        const double* a = corners + 3 * ((i + count - 1) % count);
        const double* b = corners + 3 * i;
        double ax = a[0], ay = a[1], bx = b[0], by = b[1];
        // The range open below and closed above counts a corner shared by two rising edges once.
        if (ay == by || y <= std::min(ay, by) || y > std::max(ay, by) || x > std::max(ax, bx)) {
            continue;
        }
        if (ax == bx || x <= ax + (y - ay) * (bx - ax) / (by - ay)) {
            ++crossings;
        }
    }
    return crossings % 2;
}

int DistancePointToSegment(const double* point, const double* start, const double* end,
                           double* distance)
{
    double along[3], toPoint[3];
    double length2 = 0.0, projection = 0.0;
    for (int k = 0; k < 3; ++k) {
        along[k] = end[k] - start[k];
        toPoint[k] = point[k] - start[k];
        length2 += along[k] * along[k];
        projection += along[k] * toPoint[k];
    }
    // A segment without length, or with NaN coordinates, has no direction to project on.
    if (!(length2 > 0.0)) {
        return 0;
    }
    double t = projection / length2;
    // When the foot lies beyond an end, distance stays unset, so callers test the end points
    // themselves.
    if (t < 0.0 || t > 1.0) {
        return 0;
    }
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        double gap = toPoint[k] - t * along[k];
        squared += gap * gap;
    }
    *distance = std::sqrt(squared);
    return 1;
}
