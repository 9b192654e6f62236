// Point and patch loads of the plate model onto its nodes: a point force goes
// to the nodes of the element that holds the point; a patch pressure is
// integrated over its overlap with each quadrilateral element and applied at
// the overlap's centre of pressure.
#include "fes/fes_internal.h"

#include "panel/panel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Turns plate loads into nodal forces along the third degree of freedom and adds them to the first
// column of F. Point loads are located in an element and then shared among its nodes; a patch is
// cut against the elements, and each usable overlap with a net force is reduced to one resultant
// that takes the same sharing route. The equation numbers must exist beforehand, because
// AddFesNodeLoad uses them to find the rows of F and to size it. Loads on held degrees of freedom
// are dropped.
const double kGauss2[2] = {-0.5773502691896258, 0.5773502691896258};
const double kGauss3[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
// These weights sum to 2, the length of the interval -1..1. The two-point rule has both weights
// equal to 1, so its loop leaves them out.
const double kWeight3[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};

// A patch: the corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) with their
// pressures p[0..3].
struct Patch {
    // x1 may be smaller than x0, and y1 than y0. The corners are not sorted, so that each pressure
    // stays with its own corner.
    double x0, y0, x1, y1;
    double p[4];
};

int ElementNodeCount(const FesElement& e)
{
    return FesElementTypeRow(e.type).nodeCount;
}

void NodePoint(const FesContext& ctx, int32_t node, double* point)
{
    point[0] = ctx.nodes[node].x;
    point[1] = ctx.nodes[node].y;
    point[2] = ctx.nodes[node].z;
}

// True when the point lies inside the element's outline or within the
// tolerance of one of its nodes or edges.
bool ElementHoldsPoint(const FesContext& ctx, const FesElement& e, double x, double y, double tolerance)
{
    int count = ElementNodeCount(e);
    // Holds x, y, z of at most eight nodes; an element type with more would need a larger buffer
    // here and in DistributeFesPointLoad.
    double corners[3 * 8];
    for (int i = 0; i < count; ++i) {
        NodePoint(ctx, e.nodes[i], corners + 3 * i);
    }
    if (count > 2 && PointInPolygon(x, y, count, corners) != 0) {
        return true;
    }
    const double point[3] = {x, y, 0.0};
    for (int i = 0; i < count; ++i) {
        double dx = corners[3 * i] - x, dy = corners[3 * i + 1] - y;
        // The segment test gives no distance when the foot falls just beyond an end, so a point
        // slightly outside a corner is caught by this node test.
        if (std::sqrt(dx * dx + dy * dy) <= tolerance) {
            return true;
        }
        double distance = 0.0;
        int next = (i + 1) % count;
        // A two-node element has one edge; without this condition it would be tested a second time
        // in reverse.
        if ((count > 2 || i == 0) &&
            DistancePointToSegment(point, corners + 3 * i, corners + 3 * next, &distance) != 0 &&
            distance <= tolerance) {
            return true;
        }
    }
    return false;
}

void AddZForce(FesContext& ctx, int32_t node, double force)
{
    const double load[6] = {0, 0, force, 0, 0, 0};
    AddFesNodeLoad(load, ctx, node);
}

// Bilinear pressure of the patch at (x, y).
double PatchPressure(const Patch& patch, double x, double y)
{
    // Needs x1 != x0 and y1 != y0, which ApplyFesPatchLoad checks first. Reversed corners work
    // too, as numerator and denominator change sign together. With p = {0, 10, 10, 0} and s = 0.5
    // the result is 5 for any t.
    double s = (x - patch.x0) / (patch.x1 - patch.x0), t = (y - patch.y0) / (patch.y1 - patch.y0);
    return patch.p[0] * (1 - s) * (1 - t) + patch.p[1] * s * (1 - t) + patch.p[2] * s * t + patch.p[3] * (1 - s) * t;
}

// The overlap's side is long enough to carry load.
bool OverlapUsable(double lo, double hi)
{
    double scale = std::max(std::fabs(lo), std::fabs(hi));
    // A negative length means that patch and element do not meet. The limit is relative to the
    // larger coordinate: 1000 to 1000.0005 gives 5e-7 and is dropped, 1000 to 1000.01 gives 1e-5
    // and is kept.
    return hi > lo && scale > 0.0 && (hi - lo) / scale > 1e-6;
}

} // namespace

void AddFesNodeLoad(const double* load, FesContext& ctx, int32_t node)
{
    // The first load creates F with a single column, hence the load case count of 1.
    // BuildFesGlobalArrays keeps an existing F and adds the element loads to it.
    if (ctx.system.F == nullptr) {
        ctx.system.F = ZeroDenseMatrix(NewDenseMatrix(std::max(ctx.kase.equationCount, 1), 1));
        ctx.kase.loadCaseCount = 1;
        if (ctx.system.F == nullptr) {
            return;
        }
    }
    for (int k = 0; k < 6; ++k) {
        int32_t eq = ctx.system.equations[6 * static_cast<std::size_t>(node) + k];
        // A held degree of freedom has equation -1 and no row in F.
        if (eq >= 0) {
            ctx.system.F->row[eq][0] += load[k];
        }
    }
}

void DistributeFesPointLoad(const FesElement& e, FesContext& ctx, double force, double x, double y)
{
    int count = ElementNodeCount(e);
    // Closer than t counts as being on the node, which also keeps the reciprocal distances below
    // from growing without bound.
    double t = 1e-6 * std::fabs(ctx.plate.a) / 29.0;
    const double point[3] = {x, y, 0.0};
    double corners[3 * 8];
    for (int i = 0; i < count; ++i) {
        NodePoint(ctx, e.nodes[i], corners + 3 * i);
    }
    auto distanceTo = [&](int i) {
        double dx = corners[3 * i] - x, dy = corners[3 * i + 1] - y;
        return std::sqrt(dx * dx + dy * dy);
    };
    int edges = count == 2 ? 1 : count;
    for (int i = 0; i < edges; ++i) {
        int j = (i + 1) % count;
        double distance = 0.0;
        // The first edge that holds the point takes the whole force and the function returns, so a
        // point at a corner shared by two edges is not loaded twice.
        if (DistancePointToSegment(point, corners + 3 * i, corners + 3 * j, &distance) == 0 || !(distance < 1e-9)) {
            continue;
        }
        double d1 = distanceTo(i), d2 = distanceTo(j);
        if (d1 < t) {
            AddZForce(ctx, e.nodes[i], force);
        } else if (d2 < t) {
            AddZForce(ctx, e.nodes[j], force);
        } else {
            // On an edge this is the lever rule: with d1 = 1 and d2 = 3 the sum is 4/3, and the
            // nodes get 3/4 and 1/4 of the force.
            double sum = 1.0 / d1 + 1.0 / d2;
            AddZForce(ctx, e.nodes[i], force * (1.0 / d1) / sum);
            AddZForce(ctx, e.nodes[j], force * (1.0 / d2) / sum);
        }
        return;
    }
    // Away from the edges, all nodes share the force by reciprocal distance, scaled so that the
    // shares add up to it; at the centre of a square each corner gets a quarter. Nothing has been
    // added yet when a node hit returns early.
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        double d = distanceTo(i);
        if (d < t) {
            AddZForce(ctx, e.nodes[i], force);
            return;
        }
        sum += 1.0 / d;
    }
    for (int i = 0; i < count; ++i) {
        AddZForce(ctx, e.nodes[i], force * (1.0 / distanceTo(i)) / sum);
    }
}

std::vector<FesPlatePointLoad> LocateFesPlatePointLoads(Handle load, Handle plate, const FesContext& ctx)
{
    double a = GetItemDoubleVar(VRT_a, plate), b = GetItemDoubleVar(VRT_b, plate);
    // DBL_MAX is treated like a missing size, and no load can be located without both sizes.
    if (!(a > 0.0) || !(b > 0.0) || a == DBL_MAX || b == DBL_MAX) {
        return {};
    }
    std::vector<FesPlatePointLoad> points(std::max(GetItemTblCount(VRTL_aP, load), 0));
    double tolerance = (a + b) / 2000000.0;
    for (std::size_t r = 0; r < points.size(); ++r) {
        FesPlatePointLoad& p = points[r];
        int row = static_cast<int>(r);
        p.force = GetItemDoubleTblVar(VRTL_aP, load, row);
        // The table holds positions as fractions of a and b; 0.5 with a = 800 gives x = 400.
        p.x = GetItemDoubleTblVar(VRTL_axp, load, row) * a;
        p.y = GetItemDoubleTblVar(VRTL_ayp, load, row) * b;
        // The search stops at the first match, so a point on an edge between elements loads the
        // one with the lowest index and is not counted twice.
        for (std::size_t index = 0; index < ctx.elements.size(); ++index) {
            if (ElementHoldsPoint(ctx, ctx.elements[index], p.x, p.y, tolerance)) {
                p.element = static_cast<int32_t>(index);
                break;
            }
        }
    }
    return points;
}

int ApplyFesPlatePointLoads(Handle load, Handle plate, FesContext& ctx)
{
    // Has to come before the lookup, which reads nothing but table rows.
    ConvertPlatePointLoadToTable(load);
    std::vector<FesPlatePointLoad> points = LocateFesPlatePointLoads(load, plate, ctx);
    for (const FesPlatePointLoad& p : points) {
        if (p.element >= 0 && std::fabs(p.force) < 0.98 * DBL_MAX) {
            DistributeFesPointLoad(ctx.elements[p.element], ctx, p.force, p.x, p.y);
        }
    }
    // Counts the table rows, including those skipped for want of an element or a usable force.
    return static_cast<int>(points.size());
}

int ApplyFesPatchLoad(FesContext& ctx, const double* corners)
{
    // The rectangle takes x0 and y0 from the first corner, x1 from the second and y1 from the
    // third; the remaining coordinates are not read.
    Patch patch = {corners[0], corners[1], corners[3], corners[7],
                   {corners[2], corners[5], corners[8], corners[11]}};
    // A patch without area carries no force and counts as success. Going on would divide by zero
    // in PatchPressure.
    if (patch.x1 == patch.x0 || patch.y1 == patch.y0) {
        return 1;
    }
    double px0 = std::min(patch.x0, patch.x1), px1 = std::max(patch.x0, patch.x1);
    double py0 = std::min(patch.y0, patch.y1), py1 = std::max(patch.y0, patch.y1);
    for (const FesElement& e : ctx.elements) {
        if (ElementNodeCount(e) != 4) {
            continue;
        }
        // The element is represented by its bounding box, which equals its area only for a
        // rectangle with sides along x and y.
        double ex0 = DBL_MAX, ex1 = -DBL_MAX, ey0 = DBL_MAX, ey1 = -DBL_MAX;
        for (int i = 0; i < 4; ++i) {
            const FesNode& node = ctx.nodes[e.nodes[i]];
            ex0 = std::min(ex0, node.x);
            ex1 = std::max(ex1, node.x);
            ey0 = std::min(ey0, node.y);
            ey1 = std::max(ey1, node.y);
        }
        double xa = std::max(px0, ex0), xb = std::min(px1, ex1);
        double ya = std::max(py0, ey0), yb = std::min(py1, ey1);
        if (!OverlapUsable(xa, xb) || !OverlapUsable(ya, yb)) {
            continue;
        }
        double hx = (xb - xa) / 2, hy = (yb - ya) / 2, cx = (xa + xb) / 2, cy = (ya + yb) / 2;
        double W = 0.0, Mx = 0.0, My = 0.0;
        for (double gx : kGauss2) {
            for (double gy : kGauss2) {
                W += hx * hy * PatchPressure(patch, cx + gx * hx, cy + gy * hy);
            }
        }
        // The moments are taken about the overlap's low corner (xa, ya), so Mx / W and My / W are
        // offsets from it.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                double x = cx + kGauss3[i] * hx, y = cy + kGauss3[j] * hy;
                double weight = hx * hy * kWeight3[i] * kWeight3[j] * PatchPressure(patch, x, y);
                Mx += (x - xa) * weight;
                My += (y - ya) * weight;
            }
        }
        // Without a net force there is no centre of pressure to divide out.
        if (W == 0.0) {
            continue;
        }
        // For an overlap of 2 by 1 from the origin with pressure rising from 0 to 6 along x, W = 6
        // and Mx = 8, so the force acts at x = 1.333.
        DistributeFesPointLoad(e, ctx, W, xa + Mx / W, ya + My / W);
    }
    return 1;
}

int ApplyFesPlatePatchLoads(Handle load, Handle plate, FesContext& ctx)
{
    double a = GetItemDoubleVar(VRT_a, plate), b = GetItemDoubleVar(VRT_b, plate);
    const int vars[4][3] = {{VRTL_pcx00, VRTL_pcy00, VRTL_pc00},
                            {VRTL_pcxa0, VRTL_pcya0, VRTL_pca0},
                            {VRTL_pcxab, VRTL_pcyab, VRTL_pcab},
                            {VRTL_pcx0b, VRTL_pcy0b, VRTL_pc0b}};
    int patches = GetItemTblCount(VRTL_pc00, load);
    for (int r = 0; r < patches; ++r) {
        double corners[12];
        for (int c = 0; c < 4; ++c) {
            corners[3 * c] = GetItemDoubleTblVar(vars[c][0], load, r) * a;
            corners[3 * c + 1] = GetItemDoubleTblVar(vars[c][1], load, r) * b;
            double p = GetItemDoubleTblVar(vars[c][2], load, r);
            // Values near DBL_MAX stand for an empty entry and count as no pressure at that
            // corner.
            corners[3 * c + 2] = std::fabs(p) > 0.98 * DBL_MAX ? 0.0 : p;
        }
        if (ApplyFesPatchLoad(ctx, corners) == 0) {
            return 0;
        }
    }
    return 1;
}
