// Small numeric helpers of the matrix library: sorting and comparing doubles, the
// lowest set bit of a word, and planar tests of a point against an outline.
#include "store/matrix_internal.h"

#include "fes/fes.h"

#include <bit>
#include <cmath>
#include <utility>

void SortDoublesAscending(double* values, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (values[j] < values[i]) {
                std::swap(values[i], values[j]);
            }
        }
    }
}

int CompareDoubles(const void* a, const void* b)
{
    double x = *static_cast<const double*>(a);
    double y = *static_cast<const double*>(b);
    // NaNs go last, equal among themselves, so that the order stays a strict
    // weak ordering (which qsort and std::sort rely on).
    bool xNaN = std::isnan(x), yNaN = std::isnan(y);
    if (xNaN || yNaN) {
        return int(xNaN) - int(yNaN);
    }
    return (x > y) - (x < y);
}

int LowestSetBitIndex(uint32_t word)
{
    uint32_t low = word & 0x7fffffffu;
    return low == 0 ? 0 : std::countr_zero(low) + 1;
}

int IsPointInsideOutline(double x, double y, const Outline* outline)
{
    if (outline == nullptr || outline->nodes == nullptr || outline->count < 3) {
        return 0;
    }
    int count = outline->count;
    auto* corners = static_cast<double*>(AllocCountedBlock(sizeof(double) * 3 * std::size_t(count)));
    if (corners == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        corners[3 * i] = outline->nodes[i].x;
        corners[3 * i + 1] = outline->nodes[i].y;
        corners[3 * i + 2] = 0.0;
    }
    int inside = PointInPolygon(x, y, count, corners);
    FreeCountedBlock(corners);
    return inside;
}

int IsPointNearSegment(const OutlineNode* node, const OutlineNode* previous, double x, double y,
                       double tolerance)
{
    double point[3] = {x, y, 0.0};
    double start[3] = {previous->x, previous->y, 0.0};
    double end[3] = {node->x, node->y, 0.0};
    double distance = 0.0;
    return DistancePointToSegment(point, start, end, &distance) && distance < tolerance ? 1 : 0;
}

int IsPointNearPolyline(const Outline* outline, double x, double y, double tolerance)
{
    if (outline == nullptr || outline->nodes == nullptr || outline->count < 1) {
        return 0;
    }
    if (IsPointInsideOutline(x, y, outline)) {
        return 1;
    }
    const OutlineNode* nodes = outline->nodes;
    int count = outline->count;
    auto nearNode = [&](const OutlineNode& node) {
        return std::hypot(node.x - x, node.y - y) <= tolerance;
    };
    if (nearNode(nodes[0])) {
        return 1;
    }
    for (int i = 1; i < count; ++i) {
        if (nearNode(nodes[i]) || IsPointNearSegment(&nodes[i], &nodes[i - 1], x, y, tolerance)) {
            return 1;
        }
    }
    // The outline is closed: its last node joins the first.
    return count > 2 && IsPointNearSegment(&nodes[0], &nodes[count - 1], x, y, tolerance) ? 1 : 0;
}
