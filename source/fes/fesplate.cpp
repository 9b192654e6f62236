// The plate model of the FE solver: a structured mesh of one rectangular plate
// (side a along x, side b along y), optionally stiffened by beams along x,
// built from the current plate, its plate load, laminate and stiffener cross
// section; its supports, element groups, materials and loads.
#include "fes/fes_internal.h"

#include "beam/beam.h"
#include "gui/app.h"
#include "laminate/laminate.h"
#include "panel/panel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

std::atomic<int> FesPlateMode{0};
std::atomic<int> PlateAnalysisKind{0};
// CollectPlateMeshLines refills this for a stiffened plate only, after sorting, so the positions
// ascend and a stiffener merged with another line appears once.
std::vector<double> PlateStiffenerYArray;

namespace {

// Store values whose magnitude lies above this limit are markers rather than numbers. It sits a
// little below DBL_MAX, so DBL_MAX and infinity both exceed it.
constexpr double kNotGiven = 0.98 * DBL_MAX;

// A value read from the store as a load: the undefined, infinite and critical
// markers count as 0.
double LoadValue(double value)
{
    return std::fabs(value) > kNotGiven ? 0.0 : value;
}

double PlateValue(int var)
{
    return GetItemDoubleVar(var, GetCurrentItem(IT_PLATE));
}

// Adds the coordinate to the line list, or ORs the flags (0x20, 0x80) into an
// equal line's word.
void AddPlateMeshLine(std::vector<double>& lines, std::vector<int32_t>& flags, double value, int32_t lineFlags)
{
    // The tolerance is relative, with 1e-7 used for lines at or next to zero: a line at 500
    // absorbs values within 5e-5. The coordinate entered first stays and the later one is dropped,
    // so two lines never enclose a sliver of an interval.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double c = lines[i];
        double e = std::fabs(c) < 1e-7 ? 1e-7 : std::fabs(c) * 1e-7;
        if (std::fabs(value - c) <= e) {
            flags[i] |= lineFlags & 0xA0;
            return;
        }
    }
    lines.push_back(value);
    flags.push_back(lineFlags & 0xA0);
}

void AddStiffenerMeshLines(FesPlateModel& plate, int32_t edgeFlags, double b_s, double b_el, double b_er)
{
    // The spacing sets how close a stiffener must lie to count as on an edge. With b_s = 100, t is
    // 1e-5: the edge y = 0 accepts a distance of 1e-5, and an edge at y = 500 accepts 500 * 1e-5 =
    // 0.005.
    double t = b_s > 0.0 ? b_s * 1e-7 : 1e-7;
    // The first call, without an array, only yields the count; the second fills the array sized
    // from it. The minimum size of 1 keeps a real buffer behind data() when the count is 0.
    int count = LayOutStiffenerPositions(nullptr, plate.b, b_el, b_er, b_s);
    std::vector<double> positions(std::max(count, 1));
    LayOutStiffenerPositions(positions.data(), plate.b, b_el, b_er, b_s);
    for (int k = 0; k < count; ++k) {
        double y = positions[k];
        int32_t flags = 0x20;
        auto near = [t](double value, double target) {
            double e = std::fabs(value) < t ? t : std::fabs(value) * t;
            return std::fabs(value - target) <= e;
        };
        // 0x20 marks a line that carries a stiffener, and 0x80 is added for one on an edge when
        // the edge stiffness option is set. The edge lines already exist at this point, so
        // AddPlateMeshLine merges the bits into them, and GeneratePlateElements later copies them
        // to the beam elements.
        if ((edgeFlags & 0x80) && (near(y, 0.0) || near(y, plate.b))) {
            flags |= 0x80;
        }
        AddPlateMeshLine(plate.yLines, plate.yFlags, y, flags);
    }
    plate.stiffenerCount = count;
}

// Sorts the lines ascending, each flag word moving with its coordinate.
void SortPlateLines(std::vector<double>& lines, std::vector<int32_t>& flags)
{
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return lines[i] < lines[j]; });
    std::vector<double> sortedLines;
    std::vector<int32_t> sortedFlags;
    for (std::size_t i : order) {
        sortedLines.push_back(lines[i]);
        sortedFlags.push_back(flags[i]);
    }
    lines.swap(sortedLines);
    flags.swap(sortedFlags);
}

// Gathers each coordinate at which the mesh must have a node line: the edges, interior line loads
// and stiffeners. Lines are entered unsorted and merged as they come; both lists are sorted at the
// end, because SubdividePlateMeshLines takes differences of neighbours.
void CollectPlateMeshLines(FesContext& ctx)
{
    FesPlateModel& plate = ctx.plate;
    // Beyond answering 2 (stiffened) or 1 (plain), this call makes the stiffener's cross section
    // current and computes its properties.
    plate.stiffened = QueryPlateStiffener();
    plate.xLines.assign(1, 0.0);
    plate.xFlags.assign(1, 0);
    plate.yLines.assign(1, 0.0);
    plate.yFlags.assign(1, 0);
    plate.a = PlateValue(VRT_a);
    plate.b = PlateValue(VRT_b);
    // A length tolerance scaled to side a: a = 290 gives 1e-11. GroupPlateElements and
    // ApplyPlateTransverseLoads work out the same value for their own comparisons.
    ctx.nodeTolerance = 1e-12 * std::fabs(plate.a) / 29.0;
    Handle load = GetCurrentItem(IT_PLATELOAD);
    plate.loadBits = 0;
    // For kinds 2, 3 and 4 the plate load is ignored: the bits stay 0 and each later load step
    // tests them.
    if (GetItemCount(IT_PLATELOAD) > 0 && load != nullptr && plate.kind != 2 && plate.kind != 3 && plate.kind != 4) {
        plate.loadBits = GetItemIntVar(load, VRTL_Type);
    }
    // Bit 2 is a line load along x at height yq, which the store holds as a fraction of b: 0.25
    // with b = 800 gives 200. A line is added only strictly inside the plate, since the edges get
    // theirs below. When both end intensities are 0 the bit is cleared, so no later step looks for
    // the line.
    if (plate.loadBits & 2) {
        plate.qxA = LoadValue(GetItemDoubleVar(VRTL_qxA, load));
        plate.qxB = LoadValue(GetItemDoubleVar(VRTL_qxB, load));
        if (plate.qxA != 0.0 || plate.qxB != 0.0) {
            plate.yq = GetItemDoubleVar(VRTL_yq, load) * plate.b;
            if (plate.yq > 0.0 && plate.yq < plate.b) {
                AddPlateMeshLine(plate.yLines, plate.yFlags, plate.yq, 0);
            }
        } else {
            plate.loadBits &= ~2;
        }
    }
    // Bit 4 mirrors this for a line load along y at xq, a fraction of a, which adds to the x
    // lines.
    if (plate.loadBits & 4) {
        plate.qyA = LoadValue(GetItemDoubleVar(VRTL_qyA, load));
        plate.qyB = LoadValue(GetItemDoubleVar(VRTL_qyB, load));
        if (plate.qyA != 0.0 || plate.qyB != 0.0) {
            plate.xq = GetItemDoubleVar(VRTL_xq, load) * plate.a;
            if (plate.xq > 0.0 && plate.xq < plate.a) {
                AddPlateMeshLine(plate.xLines, plate.xFlags, plate.xq, 0);
            }
        } else {
            plate.loadBits &= ~4;
        }
    }
    if (plate.loadBits & 8) {
        plate.p00 = LoadValue(GetItemDoubleVar(VRTL_p00, load));
        plate.pa0 = LoadValue(GetItemDoubleVar(VRTL_pa0, load));
        plate.p0b = LoadValue(GetItemDoubleVar(VRTL_p0b, load));
        plate.pab = LoadValue(GetItemDoubleVar(VRTL_pab, load));
    }
    AddPlateMeshLine(plate.xLines, plate.xFlags, plate.a, 0);
    AddPlateMeshLine(plate.yLines, plate.yFlags, plate.b, 0);
    plate.stiffenerCount = 0;
    if (plate.stiffened == 2) {
        double b_s = PlateValue(VRT_b_s), b_el = PlateValue(VRT_b_el), b_er = PlateValue(VRT_b_er);
        // One undefined spacing is enough to leave out the stiffener lines. The count then stays 0
        // and no beam elements arise, though the plate keeps the shell formulation of stiffened ==
        // 2.
        if (b_s <= kNotGiven && b_el <= kNotGiven && b_er <= kNotGiven) {
            int32_t edgeFlags = PlateValue(VRT_EdgeStStiffness) != 0.0 ? 0x80 : 0;
            AddStiffenerMeshLines(plate, edgeFlags, b_s, b_el, b_er);
        }
    }
    SortPlateLines(plate.xLines, plate.xFlags);
    SortPlateLines(plate.yLines, plate.yFlags);
    if (plate.stiffened == 2) {
        PlateStiffenerYArray.clear();
        for (std::size_t i = 0; i < plate.yLines.size(); ++i) {
            if (plate.yFlags[i] & 0x20) {
                PlateStiffenerYArray.push_back(plate.yLines[i]);
            }
        }
    }
}

// Divides every interval between mesh lines into pieces no longer than
// max(a, b) / meshDivisions (at least two across y); false for a plate without
// size.
bool SubdividePlateMeshLines(FesPlateModel& plate)
{
    double h = std::max(plate.a, plate.b) / plate.meshDivisions;
    // Written as negated comparisons so that a NaN size is refused together with zero and negative
    // ones.
    if (!(h > 0.0) || !(plate.a > 0.0) || !(plate.b > 0.0)) {
        return false;
    }
    auto subdivide = [h](const std::vector<double>& lines, int minimum, std::vector<double>& out) {
        out.assign(1, 0.0);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            double d = lines[i] - lines[i - 1];
            // The +1 makes pieces strictly shorter than h, even when h divides the interval. With
            // sides 1000 and 600 and 20 divisions h is 50, and an interval of 600 gets floor(12) +
            // 1 = 13 pieces of about 46.2.
            int n = std::max(static_cast<int>(std::floor(d / h)) + 1, minimum);
            double start = out.back();
            for (int k = 1; k <= n; ++k) {
                out.push_back(start + d * k / n);
            }
        }
        return static_cast<int32_t>(out.size() - 1);
    };
    plate.nx = subdivide(plate.xLines, 1, plate.xs);
    plate.ny = subdivide(plate.yLines, 2, plate.ys);
    return true;
}

// The node number of column i and row j.
int32_t PlateNode(const FesPlateModel& plate, int i, int j)
{
    // Numbers run fastest along the side with fewer divisions, so the nodes of one element differ
    // by at most that count plus 2, which keeps the equations narrowly banded. With nx = 4 and ny
    // = 10, node (2, 3) is 3 * 5 + 2 = 17 and node (3, 4) is 23. Code that needs a node by column
    // and row must go through here.
    return plate.ny > plate.nx ? j * (plate.nx + 1) + i : i * (plate.ny + 1) + j;
}

void GeneratePlateNodes(FesContext& ctx)
{
    FesPlateModel& plate = ctx.plate;
    // Every node starts with these bits, and the edge supports are ORed on top. A plain plate has
    // bits 1 and 2 set everywhere; a stiffened one leaves them open and gets them at two corners
    // from ApplyPlateEdgeSupports.
    int32_t mask = plate.stiffened == 2 ? 0x20 : 0x23;
    std::size_t count = static_cast<std::size_t>(plate.nx + 1) * (plate.ny + 1);
    ctx.nodes.assign(count, FesNode{});
    for (int i = 0; i <= plate.nx; ++i) {
        for (int j = 0; j <= plate.ny; ++j) {
            ctx.nodes[PlateNode(plate, i, j)] = FesNode{mask, plate.xs[i], plate.ys[j], 0.0};
        }
    }
    ctx.kase.nodeCount = static_cast<int32_t>(count);
    // One row per node, with the same index as ctx.nodes: column 0 collects the pressure, column 1
    // the line load along x and column 2 the one along y.
    plate.nodeLoads.assign(count, std::array<double, 4>{});
}

// Support masks by edge (0 y = 0, 1 y = b, 2 x = 0, 3 x = a) and code (0
// clamped, 1 simply supported, 2 free), for plain plates and for stiffened
// ones.
const int32_t kPlainSupport[4][3] = {{0x7F, 0x6F, 0x23}, {0x7F, 0x6F, 0x23}, {0x7F, 0x77, 0x23}, {0x7F, 0x77, 0x23}};
// In both tables the simply supported code is the clamped one with a single bit removed: 0x10 on
// the edges y = 0 and y = b, 0x8 on the edges x = 0 and x = a.
const int32_t kShellSupport[4][3] = {{0x3C, 0x2C, 0x20}, {0x3C, 0x2C, 0x20}, {0x3C, 0x34, 0x20}, {0x3C, 0x34, 0x20}};
// The order must match the edge numbers of PlateEdgeNodes and of the support tables: up is y = 0,
// down is y = b.
const int kEdgeVars[4] = {VRT_edge_up, VRT_edge_down, VRT_edge_left, VRT_edge_right};

std::vector<int32_t> PlateEdgeNodes(const FesContext& ctx, int edge)
{
    // The second argument of FindFesNodes selects the coordinates to match: 1 for x, 2 for y, both
    // for a single point. Supports and in-plane edge forces both come through here, so they share
    // one edge numbering.
    const FesPlateModel& plate = ctx.plate;
    switch (edge) {
    case 0:
        return FindFesNodes(ctx, 2, 0.0, 0.0, 0.0);
    case 1:
        return FindFesNodes(ctx, 2, 0.0, plate.b, 0.0);
    case 2:
        return FindFesNodes(ctx, 1, 0.0, 0.0, 0.0);
    default:
        return FindFesNodes(ctx, 1, plate.a, 0.0, 0.0);
    }
}

void ApplyPlateEdgeSupports(FesContext& ctx)
{
    const FesPlateModel& plate = ctx.plate;
    // Kind 4 takes the plain support table even when stiffened, and therefore also skips the
    // corner supports below.
    int stiffened = plate.kind == 4 ? 1 : plate.stiffened;
    Handle current = GetCurrentItem(IT_PLATE);
    int firstSupported = -1;
    for (int edge = 0; edge < 4; ++edge) {
        int code = GetItemIntVar(current, kEdgeVars[edge]);
        // A code outside 0 to 2 counts as free.
        code = code < 0 || code > 2 ? 2 : code;
        int32_t mask = stiffened == 2 ? kShellSupport[edge][code] : kPlainSupport[edge][code];
        for (int32_t n : PlateEdgeNodes(ctx, edge)) {
            // ORing gives a corner node the supports of both its edges: 0x2C from a simply
            // supported y = 0 and 0x34 from a simply supported x = 0 make 0x3C.
            ctx.nodes[n].mask |= mask;
        }
        if (code != 2 && firstSupported < 0) {
            firstSupported = edge;
        }
    }
    if (stiffened != 2 || firstSupported < 0) {
        return;
    }
    struct Corner {
        double x, y;
        int32_t mask;
    };
    const double a = plate.a, b = plate.b;
    // The shell masks leave the plate free to move in its own plane, which would make the
    // stiffness singular. One corner of the first supported edge gets two bits and the other
    // corner one: the fewest conditions that stop sliding and turning without hindering the plate
    // from stretching.
    const Corner corners[4][2] = {{{0, 0, 0x3}, {a, 0, 0x2}},
                                  {{0, b, 0x3}, {a, b, 0x2}},
                                  {{0, 0, 0x3}, {0, b, 0x1}},
                                  {{a, 0, 0x3}, {a, b, 0x1}}};
    for (const Corner& corner : corners[firstSupported]) {
        std::vector<int32_t> found = FindFesNodes(ctx, 1 | 2, corner.x, corner.y, 0.0);
        if (!found.empty()) {
            ctx.nodes[found.front()].mask |= corner.mask;
        }
    }
}

void GeneratePlateElements(FesContext& ctx)
{
    const FesPlateModel& plate = ctx.plate;
    int type = plate.stiffened == 2 ? 2 : 1;
    ctx.elements.clear();
    for (int i = 0; i < plate.nx; ++i) {
        for (int j = 0; j < plate.ny; ++j) {
            FesElement e;
            e.type = type;
            // The order is fixed: far corner first, then the node at lower x, the near corner, and
            // the node at lower y. GroupPlateElements relies on it, taking the width from nodes 0
            // and 1 and the height from nodes 0 and 3.
            e.nodes = {PlateNode(plate, i + 1, j + 1), PlateNode(plate, i, j + 1), PlateNode(plate, i, j),
                       PlateNode(plate, i + 1, j)};
            ctx.elements.push_back(e);
        }
    }
    if (plate.stiffened == 2) {
        for (std::size_t line = 0; line < plate.yLines.size(); ++line) {
            if ((plate.yFlags[line] & 0x20) == 0) {
                continue;
            }
            // Beams share the nodes of the plate along their line, which works because every
            // stiffener position became a mesh line. The list must run along x, as each beam joins
            // two neighbours in it.
            std::vector<int32_t> row = FindFesNodes(ctx, 2, 0.0, plate.yLines[line], 0.0);
            for (std::size_t k = 1; k < row.size(); ++k) {
                FesElement e;
                e.type = 3;
                // The line's word passes to the beam, so it carries the stiffener bit and, on a
                // stiff edge, 0x80 as well.
                e.flags = plate.yFlags[line];
                e.nodes[0] = row[k];
                e.nodes[1] = row[k - 1];
                ctx.elements.push_back(e);
            }
        }
    }
    ctx.kase.elementCount = static_cast<int32_t>(ctx.elements.size());
}

// Elements of equal size (within 1e-12 a / 29) share their matrices.
void GroupPlateElements(FesContext& ctx)
{
    double tolerance = 1e-12 * std::fabs(ctx.plate.a) / 29.0;
    struct Size {
        double dx, dy;
    };
    std::vector<Size> sizes;
    ctx.groups.clear();
    for (std::size_t index = 0; index < ctx.elements.size(); ++index) {
        FesElement& e = ctx.elements[index];
        double dx = ctx.nodes[e.nodes[0]].x - ctx.nodes[e.nodes[1]].x;
        // A beam has only nodes 0 and 1, so its height is set to 0 rather than read from node 3.
        // This also keeps beams apart from plate elements of equal width: sizes (50, 40) and (50,
        // 0) form two groups.
        double dy = (e.flags & FES_ELEM_STIFFENER) ? 0.0 : ctx.nodes[e.nodes[0]].y - ctx.nodes[e.nodes[3]].y;
        std::size_t g = 0;
        while (g < sizes.size() &&
               !(std::fabs(sizes[g].dx - dx) < tolerance && std::fabs(sizes[g].dy - dy) < tolerance)) {
            ++g;
        }
        if (g == sizes.size()) {
            sizes.push_back({dx, dy});
            // The first element of a new size becomes the key of its group, and later members
            // store that index as groupMaster. Sizes that rounding pushes beyond the tolerance
            // merely open another group.
            ctx.groups.push_back(FesGroup{static_cast<int32_t>(index), {}, {}, {}});
        }
        e.group = static_cast<int32_t>(g);
        e.groupMaster = ctx.groups[g].key;
    }
}

void ApplyPlateTransverseLoads(FesContext& ctx)
{
    FesPlateModel& plate = ctx.plate;
    // At least one row is allocated, so a model with no free equation still has a valid load
    // vector.
    ctx.system.F = ZeroDenseMatrix(NewDenseMatrix(std::max(ctx.kase.equationCount, 1), 1));
    ctx.kase.loadCaseCount = 1;
    if (ctx.system.F == nullptr) {
        FesReportError(ctx, FES_ERR_OUT_OF_MEMORY, FES_PLACE_LOADS);
        return;
    }
    double tolerance = 1e-12 * std::fabs(plate.a) / 29.0;
    // This pass fills the intensity table node by node, and ApplyPlateLineLoads turns columns 1
    // and 2 into forces afterwards. As an example of the pressure field, corner values 1, 2, 3 and
    // 4 give 2.5 at the centre, where each weight is 1/4.
    for (std::size_t n = 0; n < ctx.nodes.size(); ++n) {
        const FesNode& node = ctx.nodes[n];
        std::array<double, 4>& row = plate.nodeLoads[n];
        if (plate.loadBits & 8) {
            // The bilinear field through the four corner pressures.
            double s = node.x / plate.a, t = node.y / plate.b;
            row[0] += plate.p00 * (1 - s) * (1 - t) + plate.pa0 * s * (1 - t) + plate.p0b * (1 - s) * t +
                      plate.pab * s * t;
        }
        if ((plate.loadBits & 2) && std::fabs(node.y - plate.yq) < tolerance) {
            // The intensity runs linearly from qxA at x = 0 to qxB at x = a: 10 and 4 over a = 300
            // give 10 - 100 * 6 / 300 = 8 at x = 100.
            row[1] += plate.qxA - node.x * (plate.qxA - plate.qxB) / plate.a;
        }
        if ((plate.loadBits & 4) && std::fabs(node.x - plate.xq) < tolerance) {
            row[2] += plate.qyA - node.y * (plate.qyA - plate.qyB) / plate.b;
        }
    }
    Handle load = GetCurrentItem(IT_PLATELOAD);
    Handle current = GetCurrentItem(IT_PLATE);
    if (load != nullptr) {
        ApplyFesPlatePointLoads(load, current, ctx);
        ApplyFesPlatePatchLoads(load, current, ctx);
    }
}

// Consistent z forces of a line intensity that varies linearly between the
// consecutive nodes of the list (column 1 or 2 of the node load table);
// `along` picks the coordinate (0 x, 1 y).
void DistributePlateLineLoad(FesContext& ctx, const std::vector<int32_t>& nodes, int column, int along)
{
    // The nodes must follow each other along the line. An inner node collects a share from both of
    // its segments, and a list of fewer than two nodes adds nothing.
    for (std::size_t k = 1; k < nodes.size(); ++k) {
        int32_t i = nodes[k - 1], j = nodes[k];
        double L = along == 0 ? ctx.nodes[j].x - ctx.nodes[i].x : ctx.nodes[j].y - ctx.nodes[i].y;
        double c = ctx.plate.nodeLoads[i][column], d = ctx.plate.nodeLoads[j][column];
        // For L = 6 with intensities 1 and 4, Fj = 6 * (1 + 8) / 6 = 9 and Fi = 6 * 5 / 2 - 9 = 6.
        // Their sum, 15, is the whole load on the segment, and the larger share goes to the more
        // heavily loaded end.
        double Fj = L * (c + 2 * d) / 6.0;
        double Fi = L * (c + d) / 2.0 - Fj;
        const double toI[6] = {0, 0, Fi, 0, 0, 0};
        const double toJ[6] = {0, 0, Fj, 0, 0, 0};
        AddFesNodeLoad(toI, ctx, i);
        AddFesNodeLoad(toJ, ctx, j);
    }
}

void ApplyPlateLineLoads(FesContext& ctx)
{
    // Needs ApplyPlateTransverseLoads to have run, which creates the load vector and fills the two
    // columns read here.
    const FesPlateModel& plate = ctx.plate;
    if (plate.loadBits & 2) {
        DistributePlateLineLoad(ctx, FindFesNodes(ctx, 2, 0.0, plate.yq, 0.0), 1, 0);
    }
    if (plate.loadBits & 4) {
        DistributePlateLineLoad(ctx, FindFesNodes(ctx, 1, plate.xq, 0.0, 0.0), 2, 1);
    }
}

void ReadPlateInPlaneResultants(FesContext& ctx)
{
    // The plate's laminate and in-plane loading are made current before the strain evaluation
    // below. If either is missing, or no response results, the resultants keep the values from the
    // reset in BuildPlateFeModel.
    MakePlateLaminateCurrent();
    Handle loading = MakePlateInPlaneLoadCurrent();
    SetDoubleVar(VRG_LamAngle, 0.0);
    if (GetCurrentItem(IT_LAMINATE) == nullptr || loading == nullptr) {
        return;
    }
    Handle response = LamFindLoadResponse(loading, 0.0);
    // A response that already exists for this loading is reused; only without one are the strains
    // evaluated and the search repeated.
    if (response == nullptr) {
        EvalLaminateStrains();
        response = LamFindLoadResponse(loading, 0.0);
    }
    Handle part = response != nullptr ? LamFindLoadResponsePart(response, 0) : nullptr;
    if (part == nullptr) {
        return;
    }
    ctx.plate.Nx = LoadValue(GetItemDoubleVar(VRL_N_x, part));
    ctx.plate.Ny = LoadValue(GetItemDoubleVar(VRL_N_y, part));
    ctx.plate.Nxy = LoadValue(GetItemDoubleVar(VRL_N_xy, part));
}

// The in-plane resultants as consistent forces on the edge nodes.
void ApplyPlateEdgeInPlaneLoads(FesContext& ctx)
{
    const FesPlateModel& plate = ctx.plate;
    // The columns are Nx in the x force, Ny in the y force, Nxy in the x force and Nxy in the y
    // force. The signs follow the outward normal: on y = 0 the force is (-Nxy, -Ny), on x = a it
    // is (Nx, Nxy).
    const double factors[4][4] = {{0, -1, -1, 0}, {0, 1, 1, 0}, {-1, 0, 0, -1}, {1, 0, 0, 1}};
    for (int edge = 0; edge < 4; ++edge) {
        std::vector<int32_t> nodes = PlateEdgeNodes(ctx, edge);
        const double* c = factors[edge];
        for (std::size_t k = 1; k < nodes.size(); ++k) {
            const FesNode& p = ctx.nodes[nodes[k - 1]];
            const FesNode& q = ctx.nodes[nodes[k]];
            // Each segment gives half its force to either end. With Nx = 100 and segments of 50 on
            // x = a, inner nodes total 5000 and the end nodes 2500; a corner also receives the
            // share of its other edge.
            double L = edge < 2 ? q.x - p.x : q.y - p.y;
            double force[6] = {L / 2 * (c[0] * plate.Nx + c[2] * plate.Nxy), L / 2 * (c[1] * plate.Ny + c[3] * plate.Nxy),
                               0, 0, 0, 0};
            AddFesNodeLoad(force, ctx, nodes[k - 1]);
            AddFesNodeLoad(force, ctx, nodes[k]);
        }
    }
}

// The shear correction factors k44, k55, k45 and the bits (1, 2, 4) of those
// the options gave.
int GetPlateShearFactors(double& k44, double& k55, double& k45)
{
    const int vars[3] = {VRG_plate_k44, VRG_plate_k55, VRG_plate_k45};
    double* out[3] = {&k44, &k55, &k45};
    int given = 0;
    for (int i = 0; i < 3; ++i) {
        *out[i] = 1.0;
        // Zero and the undefined marker both mean not given. With only k44 and k45 set, the
        // returned bits are 1 | 4 = 5.
        double value = GetDoubleVar(vars[i]);
        if (value != 0.0 && value <= kNotGiven) {
            *out[i] = value;
            given |= 1 << i;
        }
    }
    // The laminate's own factors are used only if no option is given; a single given option leaves
    // the others at 1.
    if (given == 0) {
        double k[3][3] = {};
        LamGetFEStiffness(k, VRL_k_44, 0.0);
        k44 = k[0][0];
        k45 = k[0][1];
        k55 = k[1][1];
    }
    for (double* k : out) {
        if (*k == 0.0 || std::fabs(*k) > kNotGiven) {
            *k = 1.0;
        }
    }
    return given;
}

// False, and the run stopped, when the laminate left its transverse shear
// stiffness undefined (its stack could not give it).
bool CheckPlateShearStiffness(FesContext& ctx, const double (&S)[3][3])
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (!(std::fabs(S[i][j]) <= kNotGiven)) {
                FesReportNote(ctx, "The laminate has no transverse shear stiffness");
                FesReportError(ctx, FES_ERR_LAMINATE);
                return false;
            }
    return true;
}

void SetPlateMaterials(FesContext& ctx)
{
    FesPlateModel& plate = ctx.plate;
    Handle laminate = MakePlateLaminateCurrent();
    if (laminate == nullptr) {
        FesReportError(ctx, FES_ERR_MATERIAL);
        return;
    }
    double k44 = 1.0, k55 = 1.0, k45 = 1.0;
    // The returned bits matter for the stiffened plate only: they decide below whether the factors
    // are applied to its shear stiffness.
    int given = GetPlateShearFactors(k44, k55, k45);
    plate.thickness = GetItemDoubleVar(VRL_h, laminate);
    plate.density = GetItemDoubleVar(VRL_rho, laminate);
    // Natural frequencies need the mass: a laminate without density cannot
    // give them.
    if (plate.kind == 4 && !(plate.density > 0.0 && plate.density <= kNotGiven && plate.thickness > 0.0 &&
                             plate.thickness <= kNotGiven)) {
        FesReportError(ctx, FES_ERR_MATERIAL);
        return;
    }
    // The laminate leaves its transverse shear stiffness undefined when a
    // ply has no transverse shear moduli: no element can be built then.
    if (Handle ply = PlateLaminatePlyWithoutShearModuli()) {
        std::string text = std::string("Ply ") + GetItemStringVar(VRP_Name, ply) +
                           " has no transverse shear moduli G_23 and G_31";
        FesReportNote(ctx, text.c_str());
        FesReportError(ctx, FES_ERR_PLY);
        return;
    }
    double D[3][3] = {}, S[3][3] = {};
    LamGetFEStiffness(D, VRL_SD, 0.0);
    if (plate.stiffened != 2) {
        LamGetFEStiffness(S, VRL_SA_44, 0.0);
        // A 5 by 5 matrix stored by rows: bending fills rows and columns 0 to 2, transverse shear
        // 3 and 4, and the coupling between them stays 0. Entry (4, 3) is thus at index 5 * 4 + 3
        // = 23.
        plate.plateD.fill(0.0);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                plate.plateD[5 * i + j] = D[i][j];
            }
        }
        plate.plateD[5 * 3 + 3] = S[0][0] * k44;
        plate.plateD[5 * 3 + 4] = S[0][1] * k45;
        plate.plateD[5 * 4 + 3] = S[1][0] * k45;
        plate.plateD[5 * 4 + 4] = S[1][1] * k55;
        CheckPlateShearStiffness(ctx, S);
        return;
    }
    double A[3][3] = {}, B[3][3] = {};
    LamGetFEStiffness(A, VRL_SA, 0.0);
    LamGetFEStiffness(B, VRL_SB, 0.0);
    // Given factors scale the uncorrected shear stiffness. Otherwise VRL_kSA_44 is used as it
    // comes, without multiplying by the k values, unlike the plain plate above, which applies them
    // in either case.
    if (given != 0) {
        LamGetFEStiffness(S, VRL_SA_44, 0.0);
        S[0][0] *= k44;
        S[0][1] *= k45;
        S[1][0] *= k45;
        S[1][1] *= k55;
    } else {
        LamGetFEStiffness(S, VRL_kSA_44, 0.0);
    }
    if (!CheckPlateShearStiffness(ctx, S))
        return;
    // An 8 by 8 matrix stored by rows: membrane 0 to 2, bending 3 to 5, shear 6 and 7. The lower
    // left block is B transposed to match the upper right one: B[0][2] stands at index 5 and again
    // at 8 * 5 + 0 = 40.
    plate.shellD.fill(0.0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            plate.shellD[8 * i + j] = A[i][j];
            plate.shellD[8 * i + j + 3] = B[i][j];
            plate.shellD[8 * (i + 3) + j] = B[j][i];
            plate.shellD[8 * (i + 3) + j + 3] = D[i][j];
        }
    }
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            plate.shellD[8 * (6 + i) + 6 + j] = S[i][j];
        }
    }
    Handle section = FindItemByTypeName(IT_CROSSEC, GetItemStringVar(VRT_Stiffener, GetCurrentItem(IT_PLATE)));
    if (section == nullptr) {
        return;
    }
    SetCurrentItem(section);
    auto value = [section](int var) {
        double v = GetItemDoubleVar(var, section);
        return std::fabs(v) > kNotGiven ? 0.0 : v;
    };
    // An axial stiffness of 0, or an undefined one that value() turned into 0, shows that the
    // section has not been evaluated yet, so its properties are computed before they are read.
    if (value(VRCS_ExA) == 0.0) {
        ComputeCrossSectionProperties();
    }
    plate.beamD = {value(VRCS_ExA), value(VRCS_EIy), value(VRCS_GJx), value(VRCS_GzA) * value(VRCS_kz)};
    // Half the plate thickness plus the section's Csw: a thickness of 4 and a Csw of 15 give 17.
    plate.beamEccentricity = plate.thickness / 2.0 + value(VRCS_Csw);
    plate.beamMass = value(VRCS_RAb);
    plate.beamRotaryI = value(VRCS_RIb);
    plate.beamRotaryJ = value(VRCS_RJb);
}

} // namespace

// A plate without a stiffener name and a name that matches no cross section both count as plain.
// On the answer 2 the current cross section has changed, which callers must expect.
int QueryPlateStiffener()
{
    Handle current = GetCurrentItem(IT_PLATE);
    const char* name = current != nullptr ? GetItemStringVar(VRT_Stiffener, current) : nullptr;
    Handle section = name != nullptr ? FindItemByTypeName(IT_CROSSEC, name) : nullptr;
    if (section == nullptr) {
        return 1;
    }
    SetCurrentItem(section);
    ComputeCrossSectionProperties();
    return 2;
}

// On failure the result is null and the current laminate stays as it was, so callers must test the
// result rather than rely on the current item.
Handle MakePlateLaminateCurrent()
{
    Handle current = GetCurrentItem(IT_PLATE);
    Handle laminate = current != nullptr ? FindItemByTypeName(IT_LAMINATE, GetItemStringVar(VRT_Lam, current)) : nullptr;
    if (laminate != nullptr) {
        SetCurrentItem(laminate);
    }
    return laminate;
}

namespace {

// The list goes to CheckPlyVarsDefined without a length, so -1 has to remain its last entry.
constexpr int ShearModuli[] = {VRP_G_23, VRP_G_31, -1};

int HasShearModuli(Handle ply)
{
    return CheckPlyVarsDefined(ShearModuli, ply);
}

} // namespace

Handle PlateLaminatePlyWithoutShearModuli()
{
    Handle laminate = MakePlateLaminateCurrent();
    // The laminate-wide check comes first, and the layers are walked only after it fails, to find
    // the ply to name. Null also results when there is no laminate, which is why SetPlateMaterials
    // tests for the laminate beforehand.
    if (laminate == nullptr || CheckLaminatePlies(HasShearModuli) != 0)
        return nullptr;
    // Only direct children that are layers count. Layers refer to their ply by name, and the first
    // one whose ply lacks the moduli decides the answer.
    for (Handle child = FirstChild(laminate); child != nullptr; child = child->next) {
        if (child->type != IT_LAYER)
            continue;
        const char* plyName = GetItemStringVar(VRY_LPly, child);
        Handle ply = plyName != nullptr ? FindItemByTypeName(IT_PLY, plyName) : nullptr;
        if (ply != nullptr && HasShearModuli(ply) == 0)
            return ply;
    }
    return nullptr;
}

int CheckPlateTransverseShearModuli()
{
    // The answer is 1 to go on and 0 after the message. A plate without a laminate also gives 1
    // here; SetPlateMaterials reports that case itself.
    Handle ply = PlateLaminatePlyWithoutShearModuli();
    if (ply == nullptr)
        return 1;
    AppMessage(nullptr,
               "Ply %s has no transverse shear moduli G_23 and G_31, which the plate analysis needs. "
               "The plate analysis is not run.",
               GetItemStringVar(VRP_Name, ply));
    return 0;
}

Handle MakePlateInPlaneLoadCurrent()
{
    Handle current = GetCurrentItem(IT_PLATE);
    Handle loading =
        current != nullptr ? FindItemByTypeName(IT_LOADING, GetItemStringVar(VRT_IP_Load, current)) : nullptr;
    if (loading != nullptr) {
        SetCurrentItem(loading);
    }
    return loading;
}

void BuildPlateFeModel(FesContext& ctx)
{
    FesProgress("Creating FE model...");
    FesPlateModel& plate = ctx.plate;
    // The kind and the mesh divisions are inputs set before this call, so they are carried across
    // the reset that clears all other data of an earlier model.
    int kind = plate.kind, divisions = plate.meshDivisions;
    plate = FesPlateModel{};
    plate.kind = kind;
    plate.meshDivisions = divisions;
    CollectPlateMeshLines(ctx);
    if (!SubdividePlateMeshLines(plate)) {
        FesReportError(ctx, FES_ERR_MODEL);
        return;
    }
    // The order is binding: supports need the nodes, equation numbering needs the final support
    // masks, grouping needs the elements, and the load vector is sized by the equation count.
    GeneratePlateNodes(ctx);
    ApplyPlateEdgeSupports(ctx);
    NumberFesEquations(ctx);
    GeneratePlateElements(ctx);
    GroupPlateElements(ctx);
    // Type 2 gets transverse loads. Type 3 only reads the in-plane resultants, while 5 and 6 also
    // turn them into edge forces. Other types get no load here.
    switch (ctx.kase.fesType) {
    case 2:
        ApplyPlateTransverseLoads(ctx);
        ApplyPlateLineLoads(ctx);
        break;
    case 3:
        ReadPlateInPlaneResultants(ctx);
        break;
    case 5:
    case 6:
        ReadPlateInPlaneResultants(ctx);
        ApplyPlateEdgeInPlaneLoads(ctx);
        break;
    default:
        break;
    }
    // Material data come last and are skipped once an earlier step has stopped the run, so the
    // first error is the one that stands.
    if (FesRunOk()) {
        SetPlateMaterials(ctx);
    }
}
