// Nodal load distribution: the point, line and pressure load records of a
// panel's FE work model become forces and moments at the corner nodes of the
// flat shell mesh, statically equivalent to the loads they stand for.
//
// Each load is first shared among an element's corners by inverse distance
// (pressures in proportion to the corner pressures). Those shares keep the
// resultant but not, in general, its moment: a point load a third of the way
// across an element would act at a quarter. So the shares get the smallest
// correction (least squares) that makes their sum and their first moments in
// x and y those of the load; shares that already have them (a load on a node,
// at the centre of a square, a uniform pressure on a rectangle) stay as they
// are. Elements are found through a uniform grid over their bounding boxes,
// in element index order, so a load on a shared edge goes to the same element
// as a scan in index order would give it to.
#include "elmer/elmer.h"

#include "fes/fes.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double LineTolerance = 1e-8;

// A value the records use for "not given" (or a product of it).
bool Undefined(double value)
{
    return !(std::fabs(value) < RF_CRIT);
}

// The corners of one shell element, read from the model.
struct ElementCorners {
    int count = 0;
    int nodes[4] = {0, 0, 0, 0};
    double xyz[12] = {};
    bool flat = false; // every corner exactly at z = 0
};

ElementCorners ReadCorners(const FeWorkModel& model, int element)
{
    ElementCorners corners;
    corners.count = std::clamp(GetIntArrayElem(model.elemNodeCount, element), 0, 4);
    Array* const nodeLists[4] = {model.elemN1, model.elemN2, model.elemN3, model.elemN4};
    corners.flat = corners.count == 4;
    for (int k = 0; k < corners.count; ++k) {
        const int node = GetIntArrayElem(nodeLists[k], element);
        corners.nodes[k] = node;
        corners.xyz[3 * k] = GetDoubleArrayElem(model.nodeX, node);
        corners.xyz[3 * k + 1] = GetDoubleArrayElem(model.nodeY, node);
        corners.xyz[3 * k + 2] = GetDoubleArrayElem(model.nodeZ, node);
        corners.flat = corners.flat && corners.xyz[3 * k + 2] == 0.0;
    }
    return corners;
}

// A uniform grid of cells over the bounding boxes of the flat shell elements;
// each cell lists, ascending, the elements whose box (widened by the line
// tolerance) reaches into it.
class ElementGrid {
public:
    explicit ElementGrid(const FeWorkModel& model)
    {
        const int elementCount = model.shellElementCount;
        std::vector<std::array<double, 4>> boxes(static_cast<size_t>(std::max(elementCount, 0)));
        std::vector<int> flatElements;
        x0_ = y0_ = DBL_MAX;
        double x1 = -DBL_MAX, y1 = -DBL_MAX;
        for (int e = 0; e < elementCount; ++e) {
            const ElementCorners corners = ReadCorners(model, e);
            if (!corners.flat)
                continue;
            std::array<double, 4> box = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
            for (int k = 0; k < corners.count; ++k) {
                box[0] = std::min(box[0], corners.xyz[3 * k]);
                box[1] = std::min(box[1], corners.xyz[3 * k + 1]);
                box[2] = std::max(box[2], corners.xyz[3 * k]);
                box[3] = std::max(box[3], corners.xyz[3 * k + 1]);
            }
            boxes[static_cast<size_t>(e)] = box;
            flatElements.push_back(e);
            x0_ = std::min(x0_, box[0]);
            y0_ = std::min(y0_, box[1]);
            x1 = std::max(x1, box[2]);
            y1 = std::max(y1, box[3]);
        }
        if (flatElements.empty())
            return;
        const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(flatElements.size()))));
        nx_ = ny_ = side;
        dx_ = (x1 - x0_) / nx_;
        dy_ = (y1 - y0_) / ny_;
        cells_.resize(static_cast<size_t>(nx_) * ny_);
        for (int e : flatElements) {
            const auto& box = boxes[static_cast<size_t>(e)];
            const int i0 = CellX(box[0] - LineTolerance), i1 = CellX(box[2] + LineTolerance);
            const int j0 = CellY(box[1] - LineTolerance), j1 = CellY(box[3] + LineTolerance);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    cells_[static_cast<size_t>(j) * nx_ + i].push_back(e);
        }
    }

    // The flat elements whose boxes may reach the box (xa, ya) - (xb, yb),
    // ascending and each once, into `elements`.
    void Candidates(double xa, double ya, double xb, double yb, std::vector<int>& elements) const
    {
        elements.clear();
        if (cells_.empty())
            return;
        const int i0 = CellX(std::min(xa, xb)), i1 = CellX(std::max(xa, xb));
        const int j0 = CellY(std::min(ya, yb)), j1 = CellY(std::max(ya, yb));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const auto& cell = cells_[static_cast<size_t>(j) * nx_ + i];
                elements.insert(elements.end(), cell.begin(), cell.end());
            }
        if (i0 != i1 || j0 != j1) {
            std::sort(elements.begin(), elements.end());
            elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
        }
    }

private:
    int CellX(double x) const { return Cell(x, x0_, dx_, nx_); }
    int CellY(double y) const { return Cell(y, y0_, dy_, ny_); }
    static int Cell(double value, double origin, double width, int count)
    {
        if (!(width > 0.0))
            return 0;
        const double index = std::floor((value - origin) / width);
        return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
    }

    double x0_ = 0.0, y0_ = 0.0, dx_ = 0.0, dy_ = 0.0;
    int nx_ = 0, ny_ = 0;
    std::vector<std::vector<int>> cells_;
};

// Corrects values[0..m-1] at the corner offsets (dx, dy) by the least-squares
// smallest change that makes sum v, sum v dx and sum v dy equal target[0..2].
// Returns false (values unchanged) when the corners lie on one line, so no
// such change exists. Offsets are best taken from a point near the element.
bool KeepResultantAndMoments(int m, const double* dx, const double* dy, double* values, const double target[3])
{
    double scale = 0.0;
    for (int k = 0; k < m; ++k)
        scale = std::max({scale, std::fabs(dx[k]), std::fabs(dy[k])});
    if (!(scale > 0.0))
        return false;
    // Constraint rows 1, dx / scale, dy / scale; G = C C^T.
    double C[3][4];
    for (int k = 0; k < m; ++k) {
        C[0][k] = 1.0;
        C[1][k] = dx[k] / scale;
        C[2][k] = dy[k] / scale;
    }
    double G[3][3], r[3];
    for (int i = 0; i < 3; ++i) {
        double current = 0.0;
        for (int k = 0; k < m; ++k)
            current += C[i][k] * values[k];
        r[i] = (i == 0 ? target[0] : target[i] / scale) - current;
        for (int j = 0; j < 3; ++j) {
            G[i][j] = 0.0;
            for (int k = 0; k < m; ++k)
                G[i][j] += C[i][k] * C[j][k];
        }
    }
    const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) -
                       G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                       G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
    if (!(std::fabs(det) > 1e-12))
        return false;
    // lambda = G^-1 r by Cramer's rule; values += C^T lambda.
    double lambda[3];
    for (int col = 0; col < 3; ++col) {
        double M[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                M[i][j] = j == col ? r[i] : G[i][j];
        lambda[col] = (M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                       M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                       M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0])) /
                      det;
    }
    for (int k = 0; k < m; ++k)
        values[k] += C[0][k] * lambda[0] + C[1][k] * lambda[1] + C[2][k] * lambda[2];
    return true;
}

// Adds value to the nodal entry (an entry still at the largest double takes
// the value itself).
void Accumulate(Array* nodal, int node, double value)
{
    const double stored = GetDoubleArrayElem(nodal, node);
    SetDoubleArrayElem(node, nodal, stored == DBL_MAX ? value : stored + value);
}

void AddRecordProblem(std::string* report, const char* kind, int record, const char* what)
{
    if (report == nullptr)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "%s %d of the panel load %s.\n", kind, record + 1, what);
    *report += line;
}

// The first flat element in index order whose outline holds (x, y), or -1.
int FindElementHolding(const FeWorkModel& model, const ElementGrid& grid, double x, double y,
                       std::vector<int>& candidates)
{
    grid.Candidates(x, y, x, y, candidates);
    for (int e : candidates) {
        const ElementCorners corners = ReadCorners(model, e);
        if (PointInPolygon(x, y, corners.count, corners.xyz))
            return e;
    }
    return -1;
}

// Point loads; returns the records that reached no node.
int DistributePointLoadsOnGrid(FeWorkModel& model, const ElementGrid& grid, std::string* report)
{
    int lost = 0;
    std::vector<int> candidates;
    for (int i = 0; i < model.pointLoadCount; ++i) {
        const double P[3] = {GetDoubleArrayElem(model.pointX, i), GetDoubleArrayElem(model.pointY, i),
                             GetDoubleArrayElem(model.pointZ, i)};
        const double load[6] = {GetDoubleArrayElem(model.pointFx, i), GetDoubleArrayElem(model.pointFy, i),
                                GetDoubleArrayElem(model.pointFz, i), 0.0, 0.0, 0.0};
        if (Undefined(load[0]) || Undefined(load[1]) || Undefined(load[2]) || Undefined(P[0]) ||
            Undefined(P[1])) {
            AddRecordProblem(report, "Point load", i, "has no value or position and is not applied");
            ++lost;
            continue;
        }
        const int element = FindElementHolding(model, grid, P[0], P[1], candidates);
        if (element < 0) {
            AddRecordProblem(report, "Point load", i, "lies on no element of the mesh and is not applied");
            ++lost;
            continue;
        }
        const ElementCorners corners = ReadCorners(model, element);
        DistributeNodalLoad(model, P, corners.xyz, corners.nodes, corners.count, load, 1.0);
    }
    return lost;
}

// Line and edge loads; returns the records that reached no node.
int DistributeLineLoadsOnGrid(FeWorkModel& model, const ElementGrid& grid, std::string* report)
{
    int lost = 0;
    std::vector<int> candidates;
    for (int i = 0; i < model.lineLoadCount; ++i) {
        const double line[4] = {GetDoubleArrayElem(model.lineX0, i), GetDoubleArrayElem(model.lineY0, i),
                                GetDoubleArrayElem(model.lineX1, i), GetDoubleArrayElem(model.lineY1, i)};
        const double load[6] = {GetDoubleArrayElem(model.lineDirFx, i), GetDoubleArrayElem(model.lineDirFy, i),
                                GetDoubleArrayElem(model.lineDirFz, i), GetDoubleArrayElem(model.lineDirMx, i),
                                GetDoubleArrayElem(model.lineDirMy, i), GetDoubleArrayElem(model.lineDirMz, i)};
        const bool onEdge = GetIntArrayElem(model.lineOnEdge, i) != 0;
        bool undefined = Undefined(GetDoubleArrayElem(model.lineValueA, i)) ||
                         Undefined(GetDoubleArrayElem(model.lineValueB, i)) ||
                         Undefined(GetDoubleArrayElem(model.lineSlope, i));
        for (double value : line)
            undefined = undefined || Undefined(value);
        if (undefined) {
            AddRecordProblem(report, "Line load", i,
                             "has no value at one of its ends or no position and is not applied");
            ++lost;
            continue;
        }
        grid.Candidates(line[0] - LineTolerance, line[1] - LineTolerance, line[2] + LineTolerance,
                        line[3] + LineTolerance, candidates);
        bool reached = false;
        for (int e : candidates) {
            if (GetIntArrayElem(model.elemType, e) != 1)
                continue;
            const ElementCorners corners = ReadCorners(model, e);
            double Q0[3], Q1[3];
            int indicator = 0;
            if (ClipLoadLineToElement(corners.count, line, corners.xyz, Q0, Q1, &indicator) != 2)
                continue;
            const double scale = indicator == 16 && !onEdge ? 0.5 : 1.0;
            double f0 = 0.0, f1 = 0.0;
            ComputeLineLoadEndForces(model, i, Q0, Q1, f0, f1);
            DistributeNodalLoad(model, Q0, corners.xyz, corners.nodes, corners.count, load, f0 * scale);
            DistributeNodalLoad(model, Q1, corners.xyz, corners.nodes, corners.count, load, f1 * scale);
            reached = true;
        }
        if (!reached) {
            AddRecordProblem(report, "Line load", i, "lies on no element of the mesh and is not applied");
            ++lost;
        }
    }
    return lost;
}

// The pressure of record i at (x, y): bilinear between its four corner
// pressures over its rectangle, or the reference pressure and gradients
// when the rectangle has no area.
double PressureAt(const FeWorkModel& model, int i, double x, double y)
{
    const double x1 = GetDoubleArrayElem(model.pressX1, i), y1 = GetDoubleArrayElem(model.pressY1, i);
    const double width = GetDoubleArrayElem(model.pressX3, i) - x1;
    const double height = GetDoubleArrayElem(model.pressY3, i) - y1;
    const double p00 = GetDoubleArrayElem(model.pressP00, i);
    if (!(width > 0.0) || !(height > 0.0))
        return p00 + GetDoubleArrayElem(model.pressGradX, i) * (x - x1) +
               GetDoubleArrayElem(model.pressGradY, i) * (y - y1);
    const double xi = (x - x1) / width, eta = (y - y1) / height;
    return p00 * (1.0 - xi) * (1.0 - eta) + GetDoubleArrayElem(model.pressPa0, i) * xi * (1.0 - eta) +
           GetDoubleArrayElem(model.pressPab, i) * xi * eta + GetDoubleArrayElem(model.pressP0b, i) * (1.0 - xi) * eta;
}

// The exact resultant of the pressure over the four-node element and its
// first moments about corner 0 (3 x 3 Gauss points on the bilinear map:
// the integrands are polynomials of degree at most 4 in each direction).
void PressureResultant(const FeWorkModel& model, int i, const double* xyz, double out[3])
{
    static const double point[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
    static const double weight[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    out[0] = out[1] = out[2] = 0.0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const double s = point[a], t = point[b];
            const double N[4] = {(1 - s) * (1 - t) / 4, (1 + s) * (1 - t) / 4, (1 + s) * (1 + t) / 4,
                                 (1 - s) * (1 + t) / 4};
            const double dNs[4] = {-(1 - t) / 4, (1 - t) / 4, (1 + t) / 4, -(1 + t) / 4};
            const double dNt[4] = {-(1 - s) / 4, -(1 + s) / 4, (1 + s) / 4, (1 - s) / 4};
            double x = 0, y = 0, xs = 0, xt = 0, ys = 0, yt = 0;
            for (int k = 0; k < 4; ++k) {
                x += N[k] * xyz[3 * k];
                y += N[k] * xyz[3 * k + 1];
                xs += dNs[k] * xyz[3 * k];
                xt += dNt[k] * xyz[3 * k];
                ys += dNs[k] * xyz[3 * k + 1];
                yt += dNt[k] * xyz[3 * k + 1];
            }
            const double dA = std::fabs(xs * yt - xt * ys) * weight[a] * weight[b];
            const double p = PressureAt(model, i, x, y) * dA;
            out[0] += p;
            out[1] += p * (x - xyz[0]);
            out[2] += p * (y - xyz[1]);
        }
}

} // namespace

void DistributeNodalLoad(FeWorkModel& model, const double P[3], const double* corners, const int* nodes, int m,
                         const double load[6], double scale)
{
    if (m <= 0)
        return;
    double distance[4], dmax = 0.0;
    for (int i = 0; i < m; ++i) {
        const double* c = corners + 3 * i;
        distance[i] = std::sqrt((c[0] - P[0]) * (c[0] - P[0]) + (c[1] - P[1]) * (c[1] - P[1]) +
                                (c[2] - P[2]) * (c[2] - P[2]));
        dmax = std::max(dmax, distance[i]);
    }
    double weight[4] = {0.0, 0.0, 0.0, 0.0};
    int onNode = -1;
    for (int i = 0; i < m && onNode < 0; ++i)
        if (distance[i] < 1e-7 * dmax || dmax == 0.0)
            onNode = i;
    if (onNode >= 0) {
        weight[onNode] = 1.0;
    } else {
        double inverseSum = 0.0;
        for (int i = 0; i < m; ++i)
            inverseSum += 1.0 / distance[i];
        double dx[4], dy[4];
        for (int i = 0; i < m; ++i) {
            weight[i] = (1.0 / distance[i]) / inverseSum;
            dx[i] = corners[3 * i] - P[0];
            dy[i] = corners[3 * i + 1] - P[1];
        }
        const double target[3] = {1.0, 0.0, 0.0};
        if (!KeepResultantAndMoments(m, dx, dy, weight, target)) {
            // Corners on one line: the nearest takes the whole load.
            const int nearest = static_cast<int>(std::min_element(distance, distance + m) - distance);
            std::fill(weight, weight + m, 0.0);
            weight[nearest] = 1.0;
        }
    }
    Array* const nodal[6] = {model.nodeFx, model.nodeFy, model.nodeFz, model.nodeMx, model.nodeMy, model.nodeMz};
    for (int i = 0; i < m; ++i) {
        if (weight[i] == 0.0)
            continue;
        for (int k = 0; k < 6; ++k)
            if (load[k] != 0.0)
                Accumulate(nodal[k], nodes[i], weight[i] * scale * load[k]);
    }
}

int ClipLoadLineToElement(int m, const double line[4], const double* corners, double Q0[3], double Q1[3],
                          int* indicator)
{
    if (indicator != nullptr)
        *indicator = 0;
    const double x0 = line[0], y0 = line[1], x1 = line[2], y1 = line[3];
    int onLine[4], onCount = 0;
    for (int k = 0; k < m && k < 4; ++k) {
        const double x = corners[3 * k], y = corners[3 * k + 1];
        const bool along = (std::fabs(x - x0) <= LineTolerance && std::fabs(x - x1) <= LineTolerance) ||
                           (std::fabs(y - y0) <= LineTolerance && std::fabs(y - y1) <= LineTolerance);
        if (along)
            onLine[onCount++] = k;
    }
    if (onCount == 2) {
        for (int j = 0; j < 3; ++j) {
            Q0[j] = corners[3 * onLine[0] + j];
            Q1[j] = corners[3 * onLine[1] + j];
        }
        if (indicator != nullptr)
            *indicator = 16;
        return 2;
    }
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (int k = 0; k < m; ++k) {
        xmin = std::min(xmin, corners[3 * k]);
        xmax = std::max(xmax, corners[3 * k]);
        ymin = std::min(ymin, corners[3 * k + 1]);
        ymax = std::max(ymax, corners[3 * k + 1]);
    }
    if (xmin < x0 && x0 < xmax) {
        Q0[0] = Q1[0] = x0;
        Q0[1] = ymin;
        Q1[1] = ymax;
    } else if (ymin < y0 && y0 < ymax) {
        Q0[1] = Q1[1] = y0;
        Q0[0] = xmin;
        Q1[0] = xmax;
    } else {
        return 0;
    }
    Q0[2] = Q1[2] = 0.0;
    return 2;
}

void ComputeLineLoadEndForces(const FeWorkModel& model, int record, const double Q0[3], const double Q1[3],
                              double& f0, double& f1)
{
    const double Sx = GetDoubleArrayElem(model.lineX0, record), Sy = GetDoubleArrayElem(model.lineY0, record);
    const double A = GetDoubleArrayElem(model.lineValueA, record);
    const double g = GetDoubleArrayElem(model.lineSlope, record);
    const double d0 = std::hypot(Q0[0] - Sx, Q0[1] - Sy, Q0[2]);
    const double d1 = std::hypot(Q1[0] - Sx, Q1[1] - Sy, Q1[2]);
    const double s1 = std::min(d0, d1);
    const double L = std::max(d0, d1) - s1;
    const double u = L * (A + s1 * g) / 2.0;
    // Of a trapezoid q(t) = q0 + g t on [0, L], end forces u + g L^2 / 6 at
    // t = 0 and u + g L^2 / 3 at t = L have its resultant and its moment.
    const double nearEnd = u + g * L * L / 6.0, farEnd = u + g * L * L / 3.0;
    f0 = d0 <= d1 ? nearEnd : farEnd;
    f1 = d0 <= d1 ? farEnd : nearEnd;
}

int DistributePointLoads(FeWorkModel& model, std::string* report)
{
    return DistributePointLoadsOnGrid(model, ElementGrid(model), report);
}

int DistributeLineLoads(FeWorkModel& model, std::string* report)
{
    return DistributeLineLoadsOnGrid(model, ElementGrid(model), report);
}

void DistributePressureLoads(FeWorkModel& model)
{
    for (int i = 0; i < model.pressureLoadCount; ++i) {
        for (int e = 0; e < model.shellElementCount; ++e) {
            if (GetIntArrayElem(model.elemType, e) != 1)
                continue;
            const ElementCorners corners = ReadCorners(model, e);
            if (!corners.flat)
                continue;
            const double* c = corners.xyz;
            const double area = (ComputeTriangleNormal(c, c + 3, c + 6, nullptr) +
                                 ComputeTriangleNormal(c + 3, c + 6, c + 9, nullptr) +
                                 ComputeTriangleNormal(c + 6, c + 9, c, nullptr) +
                                 ComputeTriangleNormal(c + 9, c, c + 3, nullptr)) /
                                4.0;
            double force[4], dx[4], dy[4];
            for (int k = 0; k < 4; ++k) {
                force[k] = area * PressureAt(model, i, c[3 * k], c[3 * k + 1]) / 4.0;
                dx[k] = c[3 * k] - c[0];
                dy[k] = c[3 * k + 1] - c[1];
            }
            double resultant[3];
            PressureResultant(model, i, c, resultant);
            KeepResultantAndMoments(4, dx, dy, force, resultant);
            for (int k = 0; k < 4; ++k)
                Accumulate(model.nodeFz, corners.nodes[k], force[k]);
        }
    }
}

int DistributeLoadsToNodes(FeWorkModel& model, std::string* report)
{
    const int capacity = model.loadNodeCount > 0 ? model.loadNodeCount : 64;
    for (Array** nodal : {&model.nodeFx, &model.nodeFy, &model.nodeFz, &model.nodeMx, &model.nodeMy, &model.nodeMz}) {
        DeleteArray(nodal);
        *nodal = CreateArray(capacity, SK_DBL_TBL);
        if (model.loadNodeCount > 0)
            SetDoubleArrayElem(model.loadNodeCount - 1, *nodal, 0.0);
    }
    const ElementGrid grid(model);
    int lost = DistributePointLoadsOnGrid(model, grid, report);
    lost += DistributeLineLoadsOnGrid(model, grid, report);
    DistributePressureLoads(model);
    return lost;
}
