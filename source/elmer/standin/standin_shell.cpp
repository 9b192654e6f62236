// The Korvan solver's elements: the flat four-node laminated shell of any
// shape in space, the rigid end-beam link and the stiffener beam.
//
// The shell is the plate and shell element of the plate analyses made
// isoparametric: bilinear membrane, Reissner-Mindlin bending with the
// transverse shear strains tied at the edge midpoints in the natural
// directions (MITC4: Bathe and Dvorkin, Int. J. Numer. Meth. Eng. 21 (1985)
// 367), and a small drilling stiffness that ties the rotation about the normal
// to the in-plane rotation of the membrane field at each corner (zero for any
// rigid motion). A point at height z moves along the laminate x by z beta_x and
// along y by z beta_y; curvatures kx = bx,x, ky = by,y, kxy = bx,y + by,x; shear
// strains gyz = w,y + by, gxz = w,x + bx. Warped corners are projected on the
// element's mean plane.
//
// The frame comes from the geometry and the laminate direction, never from
// the node order: the normal is the corners' diagonal cross product turned
// outward from the global x axis (upward for a panel that the x axis lies in),
// laminate x is the global x projected on the element plane (the global y
// when x is nearly normal to it), laminate y = normal x laminate x.
#include "elmer/standin/standin_internal.h"
#include "elmer/elmer.h"

#include <algorithm>
#include <cmath>

namespace {

const double kGauss[2] = {-0.5773502691896258, 0.5773502691896258};
// Natural coordinates of the corners, counter-clockwise.
const double kXi[4] = {-1, 1, 1, -1};
const double kEta[4] = {-1, -1, 1, 1};

// Share of the drilling stiffness: of A66 times the element area per corner.
constexpr double kDrillingShare = 1e-4;
// Rotary inertia about the normal, as a share of the bending one.
constexpr double kDrillingInertiaShare = 1e-3;

double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross3(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

bool Normalise3(double* a)
{
    const double length = std::sqrt(Dot3(a, a));
    if (!(length > 0.0))
        return false;
    for (int k = 0; k < 3; ++k)
        a[k] /= length;
    return true;
}

// Shape functions, their x and y derivatives and the Jacobian terms at (xi, eta).
struct Shape {
    double N[4], Nx[4], Ny[4];
    double xXi, yXi, xEta, yEta, det;
};

Shape ShapeAt(const StandinShellFrame& f, double xi, double eta)
{
    Shape s{};
    double Nxi[4], Neta[4];
    for (int i = 0; i < 4; ++i) {
        s.N[i] = (1 + xi * kXi[i]) * (1 + eta * kEta[i]) / 4;
        Nxi[i] = kXi[i] * (1 + eta * kEta[i]) / 4;
        Neta[i] = kEta[i] * (1 + xi * kXi[i]) / 4;
        s.xXi += Nxi[i] * f.xy[i][0];
        s.yXi += Nxi[i] * f.xy[i][1];
        s.xEta += Neta[i] * f.xy[i][0];
        s.yEta += Neta[i] * f.xy[i][1];
    }
    s.det = s.xXi * s.yEta - s.yXi * s.xEta;
    for (int i = 0; i < 4; ++i) {
        s.Nx[i] = (s.yEta * Nxi[i] - s.yXi * Neta[i]) / s.det;
        s.Ny[i] = (-s.xEta * Nxi[i] + s.xXi * Neta[i]) / s.det;
    }
    return s;
}

// Local degrees of freedom per corner (counter-clockwise order): u, v, w,
// beta_x, beta_y, theta_z.
constexpr int U = 0, V = 1, W = 2, BX = 3, BY = 4, TZ = 5;

// The eight strain rows (ex, ey, gxy, kx, ky, kxy, gyz, gxz) of B (8 x 24) at
// (xi, eta), with the tied shear strains.
void FillB(const StandinShellFrame& f, double xi, double eta, double* B)
{
    std::fill_n(B, 8 * 24, 0.0);
    const Shape s = ShapeAt(f, xi, eta);
    for (int i = 0; i < 4; ++i) {
        const int o = 6 * i;
        B[0 * 24 + o + U] = s.Nx[i];
        B[1 * 24 + o + V] = s.Ny[i];
        B[2 * 24 + o + U] = s.Ny[i];
        B[2 * 24 + o + V] = s.Nx[i];
        B[3 * 24 + o + BX] = s.Nx[i];
        B[4 * 24 + o + BY] = s.Ny[i];
        B[5 * 24 + o + BX] = s.Ny[i];
        B[5 * 24 + o + BY] = s.Nx[i];
    }
    // Covariant shear strains at the edge midpoints: e_xi on the edges
    // eta = -1 (corners 0, 1) and eta = +1 (3, 2); e_eta on xi = -1 (0, 3) and
    // xi = +1 (1, 2). Each is (w_b - w_a) / 2 + the edge's half tangent times
    // the mean rotation.
    double exi[24] = {}, eeta[24] = {};
    auto addEdge = [&](double* e, int a, int b, double weight) {
        const double tx = (f.xy[b][0] - f.xy[a][0]) / 2, ty = (f.xy[b][1] - f.xy[a][1]) / 2;
        e[6 * b + W] += weight / 2;
        e[6 * a + W] -= weight / 2;
        for (int corner : {a, b}) {
            e[6 * corner + BX] += weight * tx / 2;
            e[6 * corner + BY] += weight * ty / 2;
        }
    };
    addEdge(exi, 0, 1, (1 - eta) / 2);
    addEdge(exi, 3, 2, (1 + eta) / 2);
    addEdge(eeta, 0, 3, (1 - xi) / 2);
    addEdge(eeta, 1, 2, (1 + xi) / 2);
    // [e_xi, e_eta] = J [gxz, gyz] with J rows (x,xi, y,xi) and (x,eta, y,eta).
    for (int c = 0; c < 24; ++c) {
        B[6 * 24 + c] = (-s.xEta * exi[c] + s.xXi * eeta[c]) / s.det;
        B[7 * 24 + c] = (s.yEta * exi[c] - s.yXi * eeta[c]) / s.det;
    }
}

// K += weight B^T D B for B of `rows` x 24.
void AddBtDB(const double* B, const double* D, int rows, double weight, double* K)
{
    double DB[8 * 24] = {};
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < rows; ++k)
            if (D[rows * i + k] != 0.0)
                for (int c = 0; c < 24; ++c)
                    DB[24 * i + c] += D[rows * i + k] * B[24 * k + c];
    for (int k = 0; k < rows; ++k)
        for (int a = 0; a < 24; ++a)
            if (B[24 * k + a] != 0.0)
                for (int c = 0; c < 24; ++c)
                    K[24 * a + c] += weight * B[24 * k + a] * DB[24 * k + c];
}

// The transformation of one corner's global (u, v, w, rx, ry, rz) into its
// local (u, v, w, beta_x, beta_y, theta_z): beta_x is the rotation about the
// laminate y, beta_y minus the rotation about the laminate x.
void CornerTransform(const StandinShellFrame& f, double T[6][6])
{
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            T[r][c] = 0.0;
    for (int c = 0; c < 3; ++c) {
        T[U][c] = f.R[0][c];
        T[V][c] = f.R[1][c];
        T[W][c] = f.R[2][c];
        T[BX][3 + c] = f.R[1][c];
        T[BY][3 + c] = -f.R[0][c];
        T[TZ][3 + c] = f.R[2][c];
    }
}

// Kg = T^T Kl T with T block-diagonal, the local corner order mapped to the
// element's node slots.
void ToGlobal(const StandinShellFrame& f, const double* Kl, double* Kg)
{
    double T[6][6];
    CornerTransform(f, T);
    std::fill_n(Kg, 24 * 24, 0.0);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            double block[6][6] = {};
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) {
                    double sum = 0.0;
                    for (int k = 0; k < 6; ++k)
                        sum += Kl[24 * (6 * a + i) + 6 * b + k] * T[k][j];
                    block[i][j] = sum;
                }
            const int ga = f.order[a], gb = f.order[b];
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) {
                    double sum = 0.0;
                    for (int k = 0; k < 6; ++k)
                        sum += T[k][i] * block[k][j];
                    Kg[24 * (6 * ga + i) + 6 * gb + j] = sum;
                }
        }
}

} // namespace

bool StandinShellFrameOf(const StandinModel& model, const StandinElement& e, StandinShellFrame& frame)
{
    const double* P[4];
    double centre[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        P[i] = model.nodes[e.nodes[i]].data();
        for (int k = 0; k < 3; ++k)
            centre[k] += P[i][k] / 4;
    }
    double d1[3], d2[3], n[3];
    for (int k = 0; k < 3; ++k) {
        d1[k] = P[2][k] - P[0][k];
        d2[k] = P[3][k] - P[1][k];
    }
    Cross3(d1, d2, n);
    if (!Normalise3(n))
        return false;
    const double radial[3] = {0.0, centre[1], centre[2]};
    const double radialLength = std::sqrt(Dot3(radial, radial));
    double turn = radialLength > 0.0 ? Dot3(n, radial) / radialLength : 0.0;
    if (std::fabs(turn) < 1e-3)
        turn = std::fabs(n[2]) > 1e-3 ? n[2] : (std::fabs(n[1]) > 1e-3 ? n[1] : n[0]);
    if (turn < 0.0)
        for (double& value : n)
            value = -value;
    double x[3] = {1, 0, 0};
    if (std::fabs(n[0]) > 0.99) {
        x[0] = 0.0;
        x[1] = 1.0;
    }
    const double along = Dot3(x, n);
    for (int k = 0; k < 3; ++k)
        x[k] -= along * n[k];
    Normalise3(x);
    double y[3];
    Cross3(n, x, y);
    for (int k = 0; k < 3; ++k) {
        frame.R[0][k] = x[k];
        frame.R[1][k] = y[k];
        frame.R[2][k] = n[k];
    }
    double xy[4][2], signedArea = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double r[3] = {P[i][0] - centre[0], P[i][1] - centre[1], P[i][2] - centre[2]};
        xy[i][0] = Dot3(r, x);
        xy[i][1] = Dot3(r, y);
    }
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        signedArea += (xy[i][0] * xy[j][1] - xy[j][0] * xy[i][1]) / 2;
    }
    frame.order = signedArea >= 0.0 ? std::array<int, 4>{0, 1, 2, 3} : std::array<int, 4>{0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        frame.xy[i][0] = xy[frame.order[i]][0];
        frame.xy[i][1] = xy[frame.order[i]][1];
    }
    frame.area = 0.0;
    for (double xi : kGauss)
        for (double eta : kGauss) {
            const Shape s = ShapeAt(frame, xi, eta);
            if (!(s.det > 0.0))
                return false;
            frame.area += s.det;
        }
    return true;
}

void StandinShellStiffness(const StandinShellFrame& f, const StandinShellSection& s, double* K)
{
    double Kl[24 * 24] = {}, B[8 * 24];
    for (double xi : kGauss)
        for (double eta : kGauss) {
            FillB(f, xi, eta, B);
            AddBtDB(B, s.D.data(), 8, ShapeAt(f, xi, eta).det, Kl);
        }
    // Drilling: k (theta_z - (v,x - u,y) / 2)^2 / 2 at every corner.
    const double k = kDrillingShare * s.D[8 * 2 + 2] * f.area / 4;
    for (int corner = 0; corner < 4; ++corner) {
        const Shape at = ShapeAt(f, kXi[corner], kEta[corner]);
        double g[24] = {};
        g[6 * corner + TZ] = 1.0;
        for (int i = 0; i < 4; ++i) {
            g[6 * i + V] -= at.Nx[i] / 2;
            g[6 * i + U] += at.Ny[i] / 2;
        }
        for (int a = 0; a < 24; ++a)
            for (int b = 0; b < 24; ++b)
                Kl[24 * a + b] += k * g[a] * g[b];
    }
    ToGlobal(f, Kl, K);
}

void StandinShellMass(const StandinShellFrame& f, const StandinShellSection& s, double* M)
{
    const double rotary = s.areaMass * s.thickness * s.thickness / 12;
    const double density[6] = {s.areaMass, s.areaMass, s.areaMass, rotary, rotary, kDrillingInertiaShare * rotary};
    double Ml[24 * 24] = {};
    for (double xi : kGauss)
        for (double eta : kGauss) {
            const Shape sh = ShapeAt(f, xi, eta);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    for (int k = 0; k < 6; ++k)
                        Ml[24 * (6 * i + k) + 6 * j + k] += sh.det * sh.N[i] * sh.N[j] * density[k];
        }
    ToGlobal(f, Ml, M);
}

void StandinShellGeometric(const StandinShellFrame& f, const double N[3], double* KG)
{
    double Kl[24 * 24] = {};
    for (double xi : kGauss)
        for (double eta : kGauss) {
            const Shape s = ShapeAt(f, xi, eta);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const double g = s.Nx[i] * (N[0] * s.Nx[j] + N[2] * s.Ny[j]) +
                                     s.Ny[i] * (N[2] * s.Nx[j] + N[1] * s.Ny[j]);
                    for (int k = U; k <= W; ++k)
                        Kl[24 * (6 * i + k) + 6 * j + k] += s.det * g;
                }
        }
    ToGlobal(f, Kl, KG);
}

void StandinShellResultants(const StandinShellFrame& f, const StandinShellSection& s, const double* d,
                            double* resultants)
{
    double T[6][6], local[24];
    CornerTransform(f, T);
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 6; ++i) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k)
                sum += T[i][k] * d[6 * f.order[a] + k];
            local[6 * a + i] = sum;
        }
    double B[8 * 24], strain[8] = {};
    FillB(f, 0.0, 0.0, B);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 24; ++c)
            strain[r] += B[24 * r + c] * local[c];
    double stress[8] = {};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            stress[r] += s.D[8 * r + c] * strain[c];
    // Out: Nx, Ny, Nxy, Mx, My, Mxy, then Qx (xz) and Qy (yz).
    for (int r = 0; r < 6; ++r)
        resultants[r] = stress[r];
    resultants[6] = stress[7];
    resultants[7] = stress[6];
}

void StandinLinkStiffness(const StandinElement& e, const std::array<double, 144>& local, double* K)
{
    // Global = T^T local T with T four blocks of the axes matrix.
    double TK[12 * 12] = {};
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            double sum = 0.0;
            const int block = c / 3;
            for (int k = 0; k < 3; ++k)
                sum += local[12 * r + 3 * block + k] * e.axes[3 * k + c % 3];
            TK[12 * r + c] = sum;
        }
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            double sum = 0.0;
            const int block = r / 3;
            for (int k = 0; k < 3; ++k)
                sum += e.axes[3 * k + r % 3] * TK[12 * (3 * block + k) + c];
            K[12 * r + c] = sum;
        }
}

double StandinBeamLength(const StandinModel& model, const StandinElement& e)
{
    const std::array<double, 3>& a = model.nodes[e.nodes[0]];
    const std::array<double, 3>& b = model.nodes[e.nodes[1]];
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
}

namespace {

std::array<double, 144> BeamLocalMatrix(const StandinModel& model, const StandinElement& e, bool mass)
{
    std::array<double, 14> values = model.beams[e.section];
    values[11] = StandinBeamLength(model, e);
    std::array<double, 144> local{};
    if (mass)
        BuildBeamMassMatrix(values.data(), local.data());
    else
        BuildBeamStiffnessMatrix(local.data(), 0, values.data());
    return local;
}

} // namespace

void StandinBeamMatrix(const StandinModel& model, const StandinElement& e, bool mass, double* K)
{
    StandinLinkStiffness(e, BeamLocalMatrix(model, e, mass), K);
}

void StandinBeamEndForces(const StandinModel& model, const StandinElement& e, const double* d, double* forces)
{
    // Local displacements T d, then the local stiffness times them.
    double local[12];
    for (int block = 0; block < 4; ++block)
        for (int r = 0; r < 3; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += e.axes[3 * r + k] * d[3 * block + k];
            local[3 * block + r] = sum;
        }
    const std::array<double, 144> K = BeamLocalMatrix(model, e, false);
    for (int r = 0; r < 12; ++r) {
        double sum = 0.0;
        for (int c = 0; c < 12; ++c)
            sum += K[12 * r + c] * local[c];
        forces[r] = sum;
    }
}
