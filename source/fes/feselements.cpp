// The element library of the FE solver: the table of element types and the
// 8-node generalised plane-strain element of the free-edge model.
//
// The free-edge element lies in the y-z plane with the displacements u, v, w
// (along x, y, z) at every node; the strain along x is imposed per sub-layer
// and the other five strains (y, z, xy, yz, xz) come from the displacements
// (Pipes and Pagano, J. Composite Materials 4 (1970) 538, generalised plane
// strain of a laminate's free edge).
#include "fes/fes_internal.h"

#include <cmath>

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

// The plate, shell and stiffener elements of the plate model.
// provisional: not built yet; they refuse every request, so an assembly that
// meets them stops with "Error at assembly phase".
int RefuseElement(const FesContext&, const FesElement&, FesSlots&, int)
{
    return 0;
}

// The empty type: answers nothing.
int EmptyElement(const FesContext&, const FesElement&, FesSlots&, int)
{
    return 1;
}

const FesElementType kElementTypes[5] = {
    {0, 8, 24, {0, 1, 2, -1, -1, -1}, ComputeFreeEdgeElement},
    {1, 4, 12, {2, 3, 4, -1, -1, -1}, RefuseElement},
    {2, 4, 20, {0, 1, 2, 3, 4, -1}, RefuseElement},
    {3, 2, 10, {0, 1, 2, 3, 4, -1}, RefuseElement},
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
