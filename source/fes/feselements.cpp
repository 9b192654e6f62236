// The element library of the FE solver: the table of element types, the
// 8-node generalised plane-strain element of the free-edge model, and the
// plate, shell and stiffener beam elements of the plate model.
//
// The free-edge element lies in the y-z plane with the displacements u, v, w
// (along x, y, z) at every node; the strain along x is imposed per sub-layer
// and the other five strains (y, z, xy, yz, xz) come from the displacements
// (Pipes and Pagano, J. Composite Materials 4 (1970) 538, generalised plane
// strain of a laminate's free edge).
#include "fes/fes_internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Gauss-Legendre points and weights of the 2- and 3-point rules, in the order
// in which the element visits them.
const double kGauss2[2] = {0.5773502691896258, -0.5773502691896258};
const double kWeight2[2] = {1.0, 1.0};
const double kGauss3[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
const double kWeight3[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};

// Natural coordinates of the eight nodes.
const double kNodeXi[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
const double kNodeEta[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// Fills the strain-displacement matrix B (5 x 24, strain order y, z, xy, yz,
// xz) from the shape function derivatives along y and z.
void FillFreeEdgeB(const double* Ny, const double* Nz, double B[5][24])
{
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 24; ++c) {
            B[r][c] = 0.0;
        }
    }
    for (int n = 0; n < 8; ++n) {
        int u = 3 * n, v = 3 * n + 1, w = 3 * n + 2;
        B[0][v] = Ny[n];
        B[1][w] = Nz[n];
        B[2][u] = Ny[n];
        B[3][v] = Nz[n];
        B[3][w] = Ny[n];
        B[4][u] = Nz[n];
    }
}

// The free-edge element: stiffness, load of the imposed strains, Gauss-point
// stresses and their extrapolation to the nodes.
int ComputeFreeEdgeElement(const FesContext& ctx, const FesElement& e, FesSlots& slots, int bits)
{
    const std::array<double, 36>& S = ctx.materials[e.material].S;
    double D[5][5], c[5];
    for (int i = 0; i < 5; ++i) {
        c[i] = S[6 * (i + 1)];
        for (int j = 0; j < 5; ++j) {
            D[i][j] = S[6 * (i + 1) + j + 1];
        }
    }
    double S11 = S[0];
    double y[8], z[8];
    for (int n = 0; n < 8; ++n) {
        y[n] = ctx.nodes[e.nodes[n]].y;
        z[n] = ctx.nodes[e.nodes[n]].z;
    }
    if (bits & FES_REQ_STIFFNESS) {
        slots.K.fill(0.0);
    }
    if (bits & FES_REQ_LOAD) {
        slots.F.fill(0.0);
    }
    bool recovery = (bits & FES_REQ_GAUSS) != 0;
    if (recovery) {
        slots.gauss.fill(0.0);
    }
    int pointCount = recovery ? 2 : 3;
    const double* points = recovery ? kGauss2 : kGauss3;
    const double* weights = recovery ? kWeight2 : kWeight3;
    int p = 0;
    for (int a = 0; a < pointCount; ++a) {
        for (int b = 0; b < pointCount; ++b, ++p) {
            double xi = points[a], eta = points[b];
            double N[8], Nxi[8], Neta[8];
            FesSerendipityShape(xi, eta, N, Nxi, Neta);
            double yXi = 0, zXi = 0, yEta = 0, zEta = 0;
            for (int n = 0; n < 8; ++n) {
                yXi += Nxi[n] * y[n];
                zXi += Nxi[n] * z[n];
                yEta += Neta[n] * y[n];
                zEta += Neta[n] * z[n];
            }
            double det = yXi * zEta - zXi * yEta;
            if (det <= 0.0) {
                continue;
            }
            double Ny[8], Nz[8];
            for (int n = 0; n < 8; ++n) {
                Ny[n] = (zEta * Nxi[n] - zXi * Neta[n]) / det;
                Nz[n] = (-yEta * Nxi[n] + yXi * Neta[n]) / det;
            }
            double B[5][24];
            FillFreeEdgeB(Ny, Nz, B);
            double share = (eta + 1.0) / 2.0;
            double imposed[6];
            for (int k = 0; k < 6; ++k) {
                imposed[k] = slots.strain[k] + share * (slots.strain[6 + k] - slots.strain[k]);
            }
            double ex = imposed[0];
            const double* er = imposed + 1;
            double weight = det * weights[a] * weights[b];
            if (bits & FES_REQ_STIFFNESS) {
                double DB[5][24];
                for (int i = 0; i < 5; ++i) {
                    for (int col = 0; col < 24; ++col) {
                        double sum = 0.0;
                        for (int k = 0; k < 5; ++k) {
                            sum += D[i][k] * B[k][col];
                        }
                        DB[i][col] = sum;
                    }
                }
                for (int r = 0; r < 24; ++r) {
                    for (int col = 0; col < 24; ++col) {
                        double sum = 0.0;
                        for (int k = 0; k < 5; ++k) {
                            sum += B[k][r] * DB[k][col];
                        }
                        slots.K[24 * r + col] += weight * sum;
                    }
                }
            }
            if (bits & FES_REQ_LOAD) {
                double s[5];
                for (int i = 0; i < 5; ++i) {
                    s[i] = c[i] * ex;
                    for (int k = 0; k < 5; ++k) {
                        s[i] += D[i][k] * er[k];
                    }
                }
                for (int r = 0; r < 24; ++r) {
                    double sum = 0.0;
                    for (int k = 0; k < 5; ++k) {
                        sum += B[k][r] * s[k];
                    }
                    slots.F[r] -= weight * sum;
                }
            }
            if (recovery) {
                double strain[5];
                for (int i = 0; i < 5; ++i) {
                    strain[i] = er[i];
                    for (int col = 0; col < 24; ++col) {
                        strain[i] += B[i][col] * slots.displacement[col];
                    }
                }
                double* row = &slots.gauss[8 * p];
                row[0] = y[0] + (xi + 1.0) / 2.0 * (y[7] - y[0]);
                row[1] = z[0] + (eta + 1.0) / 2.0 * (z[7] - z[0]);
                row[2] = S11 * ex;
                for (int i = 0; i < 5; ++i) {
                    row[2] += c[i] * strain[i];
                    row[3 + i] = c[i] * ex;
                    for (int k = 0; k < 5; ++k) {
                        row[3 + i] += D[i][k] * strain[k];
                    }
                }
            }
        }
    }
    if ((bits & FES_REQ_NODAL) && recovery) {
        // Bilinear extrapolation from the points at +-1/sqrt(3) to the nodes.
        const double root3 = std::sqrt(3.0);
        for (int n = 0; n < 8; ++n) {
            for (int k = 0; k < 6; ++k) {
                double sum = 0.0;
                for (int q = 0; q < 4; ++q) {
                    double sXi = q < 2 ? 1.0 : -1.0, sEta = q % 2 == 0 ? 1.0 : -1.0;
                    double E = (1.0 + kNodeXi[n] * sXi * root3) * (1.0 + kNodeEta[n] * sEta * root3) / 4.0;
                    sum += E * slots.gauss[8 * q + 2 + k];
                }
                slots.nodal[6 * n + k] = sum;
            }
        }
    }
    return 1;
}

// ---- plate-mode elements -------------------------------------------------
//
// The plate (type 1) and shell (type 2) elements are bilinear Reissner-Mindlin
// quadrilaterals on axis-aligned rectangles, with the transverse shear strains
// tied at the edge midpoints (MITC4: Bathe and Dvorkin, Int. J. Numer. Meth.
// Eng. 21 (1985) 367). A point at height z moves in x by z times rotation 3
// (beta_x) and in y by z times rotation 4 (beta_y): curvatures kx = bx,x,
// ky = by,y, kxy = bx,y + by,x; shear strains gyz = w,y + by, gxz = w,x + bx.
// Node slots: 0 (+1, +1), 1 (-1, +1), 2 (-1, -1), 3 (+1, -1).

const double kCornerXi[4] = {1, -1, -1, 1};
const double kCornerEta[4] = {1, 1, -1, -1};

// The rectangle of a four-node element: half side lengths along x and y.
struct Rectangle {
    double hx, hy;
};

Rectangle ElementRectangle(const FesContext& ctx, const FesElement& e)
{
    const FesNode& n0 = ctx.nodes[e.nodes[0]];
    return {(n0.x - ctx.nodes[e.nodes[1]].x) / 2.0, (n0.y - ctx.nodes[e.nodes[3]].y) / 2.0};
}

// Bilinear shape functions and their x and y derivatives at (xi, eta).
struct Bilinear {
    double N[4], Nx[4], Ny[4];
};

Bilinear BilinearAt(const Rectangle& r, double xi, double eta)
{
    Bilinear f;
    for (int i = 0; i < 4; ++i) {
        f.N[i] = (1 + xi * kCornerXi[i]) * (1 + eta * kCornerEta[i]) / 4.0;
        f.Nx[i] = kCornerXi[i] * (1 + eta * kCornerEta[i]) / (4.0 * r.hx);
        f.Ny[i] = kCornerEta[i] * (1 + xi * kCornerXi[i]) / (4.0 * r.hy);
    }
    return f;
}

// Column offsets of one node's fields in an element vector of `perNode`
// degrees of freedom per node; -1 for a field the element lacks.
struct FieldColumns {
    int u, v, w, bx, by;
};

// Fills the five bending and shear rows (kx, ky, kxy, gyz, gxz) of B, whose
// rows are `stride` columns wide, starting at row `first`.
void FillPlateRows(const Rectangle& r, const Bilinear& f, double xi, double eta, const FieldColumns& c,
                   int perNode, double* B, int stride, int first)
{
    double* kx = B + stride * first;
    double* ky = kx + stride;
    double* kxy = ky + stride;
    double* gyz = kxy + stride;
    double* gxz = gyz + stride;
    for (int i = 0; i < 4; ++i) {
        int o = perNode * i;
        kx[o + c.bx] += f.Nx[i];
        ky[o + c.by] += f.Ny[i];
        kxy[o + c.bx] += f.Ny[i];
        kxy[o + c.by] += f.Nx[i];
    }
    // Tied shear strains: gxz along the edges eta = +1 (nodes 0, 1) and
    // eta = -1 (nodes 3, 2); gyz along xi = +1 (nodes 0, 3) and xi = -1
    // (nodes 1, 2).
    struct Edge {
        int plus, minus;
        double weight;
    };
    const Edge xEdges[2] = {{0, 1, (1 + eta) / 2}, {3, 2, (1 - eta) / 2}};
    for (const Edge& edge : xEdges) {
        gxz[perNode * edge.plus + c.w] += edge.weight / (2 * r.hx);
        gxz[perNode * edge.minus + c.w] -= edge.weight / (2 * r.hx);
        gxz[perNode * edge.plus + c.bx] += edge.weight / 2;
        gxz[perNode * edge.minus + c.bx] += edge.weight / 2;
    }
    const Edge yEdges[2] = {{0, 3, (1 + xi) / 2}, {1, 2, (1 - xi) / 2}};
    for (const Edge& edge : yEdges) {
        gyz[perNode * edge.plus + c.w] += edge.weight / (2 * r.hy);
        gyz[perNode * edge.minus + c.w] -= edge.weight / (2 * r.hy);
        gyz[perNode * edge.plus + c.by] += edge.weight / 2;
        gyz[perNode * edge.minus + c.by] += edge.weight / 2;
    }
}

// Fills the three membrane rows (ex, ey, gxy) at row 0.
void FillMembraneRows(const Bilinear& f, const FieldColumns& c, int perNode, double* B, int stride)
{
    for (int i = 0; i < 4; ++i) {
        int o = perNode * i;
        B[o + c.u] += f.Nx[i];
        B[stride + o + c.v] += f.Ny[i];
        B[2 * stride + o + c.u] += f.Ny[i];
        B[2 * stride + o + c.v] += f.Nx[i];
    }
}

// K += weight Bt D B for B of `rows` x n.
void AddBtDB(const double* B, const double* D, int rows, int n, double weight, double* K)
{
    std::vector<double> DB(static_cast<std::size_t>(rows) * n, 0.0);
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < rows; ++k) {
            double d = D[rows * i + k];
            if (d == 0.0) {
                continue;
            }
            for (int col = 0; col < n; ++col) {
                DB[n * i + col] += d * B[n * k + col];
            }
        }
    }
    for (int k = 0; k < rows; ++k) {
        for (int a = 0; a < n; ++a) {
            double bka = B[n * k + a];
            if (bka == 0.0) {
                continue;
            }
            for (int col = 0; col < n; ++col) {
                K[n * a + col] += weight * bka * DB[n * k + col];
            }
        }
    }
}

// s = D B d for B of `rows` x n.
void ResultantsOf(const double* B, const double* D, int rows, int n, const double* d, double* s)
{
    std::vector<double> strain(rows, 0.0);
    for (int k = 0; k < rows; ++k) {
        for (int col = 0; col < n; ++col) {
            strain[k] += B[n * k + col] * d[col];
        }
    }
    for (int i = 0; i < rows; ++i) {
        s[i] = 0.0;
        for (int k = 0; k < rows; ++k) {
            s[i] += D[rows * i + k] * strain[k];
        }
    }
}

// The geometric stiffness of the in-plane resultants N = [[Nx, Nxy], [Nxy, Ny]]
// on the w columns, 2 x 2 points.
void AddPlateGeometric(const Rectangle& r, const FieldColumns& c, int perNode, double Nx, double Ny, double Nxy,
                       double* KG)
{
    int n = 4 * perNode;
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            Bilinear f = BilinearAt(r, kGauss2[a], kGauss2[b]);
            double weight = r.hx * r.hy * kWeight2[a] * kWeight2[b];
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    double g = f.Nx[i] * (Nx * f.Nx[j] + Nxy * f.Ny[j]) + f.Ny[i] * (Nxy * f.Nx[j] + Ny * f.Ny[j]);
                    KG[n * (perNode * i + c.w) + perNode * j + c.w] += weight * g;
                }
            }
        }
    }
}

// Consistent z forces of the bilinear node pressures (column 0 of the plate's
// node load table), 2 x 2 points.
void AddPressureLoad(const FesContext& ctx, const FesElement& e, const Rectangle& r, const FieldColumns& c,
                     int perNode, double* F)
{
    double p[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        p[i] = ctx.plate.nodeLoads.empty() ? 0.0 : ctx.plate.nodeLoads[e.nodes[i]][0];
        any = any || p[i] != 0.0;
    }
    if (!any) {
        return;
    }
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            Bilinear f = BilinearAt(r, kGauss2[a], kGauss2[b]);
            double weight = r.hx * r.hy * kWeight2[a] * kWeight2[b];
            double pressure = 0.0;
            for (int j = 0; j < 4; ++j) {
                pressure += f.N[j] * p[j];
            }
            for (int i = 0; i < 4; ++i) {
                F[perNode * i + c.w] += weight * f.N[i] * pressure;
            }
        }
    }
}

// Consistent mass with the per-field densities, points x points Gauss rule.
void AddFieldMass(const Rectangle& r, int perNode, const double* density, int points, double* M)
{
    const double* xs = points == 2 ? kGauss2 : kGauss3;
    const double* ws = points == 2 ? kWeight2 : kWeight3;
    int n = 4 * perNode;
    for (int a = 0; a < points; ++a) {
        for (int b = 0; b < points; ++b) {
            Bilinear f = BilinearAt(r, xs[a], xs[b]);
            double weight = r.hx * r.hy * ws[a] * ws[b];
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    for (int k = 0; k < perNode; ++k) {
                        M[n * (perNode * i + k) + perNode * j + k] += weight * f.N[i] * f.N[j] * density[k];
                    }
                }
            }
        }
    }
}

// Type 1: the plate bending element, (w, beta_x, beta_y) at every node.
int ComputePlateElement(const FesContext& ctx, const FesElement& e, FesSlots& slots, int bits)
{
    const FieldColumns c = {-1, -1, 0, 1, 2};
    const int n = 12;
    Rectangle r = ElementRectangle(ctx, e);
    if (!(r.hx > 0.0) || !(r.hy > 0.0)) {
        return 0;
    }
    const double* D = ctx.plate.plateD.data();
    if (bits & FES_REQ_STIFFNESS) {
        std::fill_n(slots.K.begin(), n * n, 0.0);
        for (int a = 0; a < 2; ++a) {
            for (int b = 0; b < 2; ++b) {
                double B[5 * 12] = {};
                FillPlateRows(r, BilinearAt(r, kGauss2[a], kGauss2[b]), kGauss2[a], kGauss2[b], c, 3, B, n, 0);
                AddBtDB(B, D, 5, n, r.hx * r.hy * kWeight2[a] * kWeight2[b], slots.K.data());
            }
        }
    }
    if (bits & FES_REQ_LOAD) {
        std::fill_n(slots.F.begin(), n, 0.0);
        AddPressureLoad(ctx, e, r, c, 3, slots.F.data());
    }
    if (bits & FES_REQ_MASS) {
        std::fill_n(slots.M.begin(), n * n, 0.0);
        double t = ctx.plate.thickness, rho = ctx.plate.density;
        const double density[3] = {rho * t, rho * t * t * t / 12.0, rho * t * t * t / 12.0};
        AddFieldMass(r, 3, density, 2, slots.M.data());
    }
    if (bits & FES_REQ_GEOMETRIC) {
        std::fill_n(slots.KG.begin(), n * n, 0.0);
        AddPlateGeometric(r, c, 3, ctx.plate.Nx, ctx.plate.Ny, ctx.plate.Nxy, slots.KG.data());
    }
    if (bits & FES_REQ_PRESTRESS) {
        double B[5 * 12] = {};
        FillPlateRows(r, BilinearAt(r, 0.0, 0.0), 0.0, 0.0, c, 3, B, n, 0);
        ResultantsOf(B, D, 5, n, slots.displacement.data(), slots.prestress.data());
    }
    return 1;
}

// Type 2: the laminated shell element, (u, v, w, beta_x, beta_y) at every node;
// strains (ex, ey, gxy, kx, ky, kxy, gyz, gxz).
void FillShellB(const Rectangle& r, double xi, double eta, double* B)
{
    const FieldColumns c = {0, 1, 2, 3, 4};
    std::fill_n(B, 8 * 20, 0.0);
    Bilinear f = BilinearAt(r, xi, eta);
    FillMembraneRows(f, c, 5, B, 20);
    FillPlateRows(r, f, xi, eta, c, 5, B, 20, 3);
}

int ComputeShellElement(const FesContext& ctx, const FesElement& e, FesSlots& slots, int bits)
{
    const FieldColumns c = {0, 1, 2, 3, 4};
    const int n = 20;
    Rectangle r = ElementRectangle(ctx, e);
    if (!(r.hx > 0.0) || !(r.hy > 0.0)) {
        return 0;
    }
    const double* D = ctx.plate.shellD.data();
    double B[8 * 20];
    if (bits & FES_REQ_STIFFNESS) {
        std::fill_n(slots.K.begin(), n * n, 0.0);
        for (int a = 0; a < 2; ++a) {
            for (int b = 0; b < 2; ++b) {
                FillShellB(r, kGauss2[a], kGauss2[b], B);
                AddBtDB(B, D, 8, n, r.hx * r.hy * kWeight2[a] * kWeight2[b], slots.K.data());
            }
        }
    }
    if (bits & FES_REQ_LOAD) {
        std::fill_n(slots.F.begin(), n, 0.0);
        AddPressureLoad(ctx, e, r, c, 5, slots.F.data());
    }
    if (bits & (FES_REQ_PRESTRESS | FES_REQ_GEOMETRIC)) {
        FillShellB(r, 0.0, 0.0, B);
        ResultantsOf(B, D, 8, n, slots.displacement.data(), slots.prestress.data());
    }
    if (bits & FES_REQ_GEOMETRIC) {
        std::fill_n(slots.KG.begin(), n * n, 0.0);
        const double* s = slots.prestress.data();
        AddPlateGeometric(r, c, 5, s[0], s[1], s[2], slots.KG.data());
    }
    if (bits & FES_REQ_MASS) {
        std::fill_n(slots.M.begin(), n * n, 0.0);
        double t = ctx.plate.thickness, rho = ctx.plate.density;
        const double density[5] = {rho * t, rho * t, rho * t, rho * t * t * t / 12.0, rho * t * t * t / 12.0};
        AddFieldMass(r, 5, density, 3, slots.M.data());
    }
    return 1;
}

// Type 3: the stiffener beam along x on the plate's upper side at the
// eccentricity e: axial displacement u + e beta_x, bending rotation beta_x,
// twist beta_y, transverse displacement w; section strains (axial strain,
// curvature, twist rate, shear strain), one point at the centre. Slot 0 holds
// the node with the larger x.
void FillBeamB(double L, double e, double* B)
{
    std::fill_n(B, 4 * 10, 0.0);
    for (int node = 0; node < 2; ++node) {
        double sign = node == 0 ? 1.0 : -1.0;
        int o = 5 * node;
        B[o + 0] = sign / L;
        B[o + 3] = sign * e / L;
        B[10 + o + 3] = sign / L;
        B[20 + o + 4] = sign / L;
        B[30 + o + 2] = sign / L;
        B[30 + o + 3] = 0.5;
    }
}

int ComputeBeamElement(const FesContext& ctx, const FesElement& e, FesSlots& slots, int bits)
{
    const int n = 10;
    double L = ctx.nodes[e.nodes[0]].x - ctx.nodes[e.nodes[1]].x;
    if (!(L > 0.0)) {
        return 0;
    }
    const FesPlateModel& plate = ctx.plate;
    double D[16] = {};
    for (int k = 0; k < 4; ++k) {
        D[5 * k] = plate.beamD[k];
    }
    double B[4 * 10];
    FillBeamB(L, plate.beamEccentricity, B);
    if (bits & FES_REQ_STIFFNESS) {
        std::fill_n(slots.K.begin(), n * n, 0.0);
        AddBtDB(B, D, 4, n, L, slots.K.data());
    }
    if (bits & FES_REQ_LOAD) {
        std::fill_n(slots.F.begin(), n, 0.0);
    }
    if (bits & (FES_REQ_PRESTRESS | FES_REQ_GEOMETRIC)) {
        ResultantsOf(B, D, 4, n, slots.displacement.data(), slots.prestress.data());
    }
    if (bits & FES_REQ_GEOMETRIC) {
        std::fill_n(slots.KG.begin(), n * n, 0.0);
        double N = slots.prestress[0] / L;
        slots.KG[n * 2 + 2] = N;
        slots.KG[n * 7 + 7] = N;
        slots.KG[n * 2 + 7] = -N;
        slots.KG[n * 7 + 2] = -N;
    }
    if (bits & FES_REQ_MASS) {
        std::fill_n(slots.M.begin(), n * n, 0.0);
        const double density[5] = {plate.beamMass, plate.beamMass, plate.beamMass, plate.beamRotaryI,
                                   plate.beamRotaryJ};
        for (int a = 0; a < 2; ++a) {
            double N[2] = {(1 + kGauss2[a]) / 2, (1 - kGauss2[a]) / 2};
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    for (int k = 0; k < 5; ++k) {
                        slots.M[n * (5 * i + k) + 5 * j + k] += L / 2 * kWeight2[a] * N[i] * N[j] * density[k];
                    }
                }
            }
        }
    }
    return 1;
}

// The empty type: answers nothing.
int EmptyElement(const FesContext&, const FesElement&, FesSlots&, int)
{
    return 1;
}

const FesElementType kElementTypes[5] = {
    {0, 8, 24, {0, 1, 2, -1, -1, -1}, ComputeFreeEdgeElement},
    {1, 4, 12, {2, 3, 4, -1, -1, -1}, ComputePlateElement},
    {2, 4, 20, {0, 1, 2, 3, 4, -1}, ComputeShellElement},
    {3, 2, 10, {0, 1, 2, 3, 4, -1}, ComputeBeamElement},
    {4, 3, 12, {-1, -1, -1, -1, -1, -1}, EmptyElement},
};

} // namespace

const FesElementType& FesElementTypeRow(int type)
{
    return kElementTypes[type];
}

void FesSerendipityShape(double xi, double eta, double* N, double* dNdxi, double* dNdeta)
{
    N[0] = (1 - xi) * (1 - eta) * (-xi - eta - 1) / 4;
    N[1] = (1 - xi * xi) * (1 - eta) / 2;
    N[2] = (1 + xi) * (1 - eta) * (xi - eta - 1) / 4;
    N[3] = (1 - xi) * (1 - eta * eta) / 2;
    N[4] = (1 + xi) * (1 - eta * eta) / 2;
    N[5] = (1 - xi) * (1 + eta) * (eta - xi - 1) / 4;
    N[6] = (1 - xi * xi) * (1 + eta) / 2;
    N[7] = (1 + xi) * (1 + eta) * (xi + eta - 1) / 4;
    dNdxi[0] = (1 - eta) * (2 * xi + eta) / 4;
    dNdxi[1] = -xi * (1 - eta);
    dNdxi[2] = (1 - eta) * (2 * xi - eta) / 4;
    dNdxi[3] = -(1 - eta * eta) / 2;
    dNdxi[4] = (1 - eta * eta) / 2;
    dNdxi[5] = (1 + eta) * (2 * xi - eta) / 4;
    dNdxi[6] = -xi * (1 + eta);
    dNdxi[7] = (1 + eta) * (2 * xi + eta) / 4;
    dNdeta[0] = (1 - xi) * (xi + 2 * eta) / 4;
    dNdeta[1] = -(1 - xi * xi) / 2;
    dNdeta[2] = (1 + xi) * (2 * eta - xi) / 4;
    dNdeta[3] = -eta * (1 - xi);
    dNdeta[4] = -eta * (1 + xi);
    dNdeta[5] = (1 - xi) * (2 * eta - xi) / 4;
    dNdeta[6] = (1 - xi * xi) / 2;
    dNdeta[7] = (1 + xi) * (xi + 2 * eta) / 4;
}
