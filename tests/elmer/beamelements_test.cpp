// The beam elements of stiffeners and end beams: the stiffness of a cantilever
// against the closed forms of beam theory, end releases, the consistent mass
// matrix and the local axes.
#include "elmer/elmer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<double, 144>;

// Section values of a beam of length L with the given stiffnesses.
std::array<double, 14> Section(double L, double EA, double EIz, double EIy, double GJ)
{
    std::array<double, 14> values{};
    values[0] = 1.0;
    values[1] = EIz;
    values[2] = EIy;
    values[3] = EA;
    values[6] = GJ;
    values[11] = L;
    return values;
}

// The tip displacements of the element held at end 1 under the tip load f
// (six components at end 2): Gauss elimination of the 6 x 6 free block.
std::array<double, 6> TipDisplacements(const Matrix& K, std::array<double, 6> f)
{
    double A[6][6];
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            A[r][c] = K[12 * (r + 6) + c + 6];
    for (int p = 0; p < 6; ++p)
        for (int r = p + 1; r < 6; ++r) {
            const double factor = A[r][p] / A[p][p];
            for (int c = p; c < 6; ++c)
                A[r][c] -= factor * A[p][c];
            f[r] -= factor * f[p];
        }
    std::array<double, 6> d{};
    for (int r = 5; r >= 0; --r) {
        double sum = f[r];
        for (int c = r + 1; c < 6; ++c)
            sum -= A[r][c] * d[c];
        d[r] = sum / A[r][r];
    }
    return d;
}

TEST(BeamStiffness, CantileverMatchesTheClosedFormsOfTipForcesAndMoments)
{
    const double L = 1.7, EA = 3e7, EIz = 2.5e4, EIy = 4e4, GJ = 1.2e4;
    const std::array<double, 14> values = Section(L, EA, EIz, EIy, GJ);
    Matrix K;
    EXPECT_EQ(BuildBeamStiffnessMatrix(K.data(), 0, values.data()), 12);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(K[12 * r + c], K[12 * c + r]) << r << ", " << c;
    const double P = 150.0, M = 80.0;
    const struct {
        const char* name;
        std::array<double, 6> load;
        std::array<double, 6> expected; // u, v, w, rx, ry, rz at the tip
    } cases[] = {
        {"axial force", {P, 0, 0, 0, 0, 0}, {P * L / EA, 0, 0, 0, 0, 0}},
        {"force along y", {0, P, 0, 0, 0, 0}, {0, P * L * L * L / (3 * EIz), 0, 0, 0, P * L * L / (2 * EIz)}},
        {"force along z", {0, 0, P, 0, 0, 0}, {0, 0, P * L * L * L / (3 * EIy), 0, -P * L * L / (2 * EIy), 0}},
        {"torque", {0, 0, 0, M, 0, 0}, {0, 0, 0, M * L / GJ, 0, 0}},
        {"moment about y", {0, 0, 0, 0, M, 0}, {0, 0, -M * L * L / (2 * EIy), 0, M * L / EIy, 0}},
        {"moment about z", {0, 0, 0, 0, 0, M}, {0, M * L * L / (2 * EIz), 0, 0, 0, M * L / EIz}},
    };
    for (const auto& c : cases) {
        const std::array<double, 6> d = TipDisplacements(K, c.load);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(d[k], c.expected[k], 1e-12 + 1e-9 * std::fabs(c.expected[k])) << c.name << " dof " << k;
    }
}

TEST(BeamStiffness, ReleasesZeroTheirEndOrBothEndsAndTheUncoupledFormDropsTheCouplings)
{
    const double L = 2.0, EIy = 8.0;
    const std::array<double, 14> values = Section(L, 1.0, 5.0, EIy, 1.0);
    Matrix K;
    // Rotation about y released at end 2 (degree of freedom 4, bit 10).
    BuildBeamStiffnessMatrix(K.data(), 0x400 | 0x4000, values.data());
    EXPECT_EQ(K[12 * 10 + 10], 0.0);
    EXPECT_EQ(K[12 * 4 + 10], 0.0);
    EXPECT_EQ(K[12 * 10 + 4], 0.0);
    EXPECT_DOUBLE_EQ(K[12 * 4 + 4], 4 * EIy / L);
    EXPECT_DOUBLE_EQ(K[12 * 2 + 4], -6 * EIy / (L * L)); // the coupling of the released row stays
    BuildBeamStiffnessMatrix(K.data(), 0x400, values.data());
    EXPECT_EQ(K[12 * 10 + 10], 0.0);
    EXPECT_EQ(K[12 * 4 + 10], 0.0);
    EXPECT_EQ(K[12 * 4 + 4], 0.0);

    const std::array<double, 14> equal = Section(L, 1.0, 6.0, 6.0, 1.0);
    BuildBeamStiffnessMatrix(K.data(), 0x2000, equal.data());
    for (const auto& [r, c] : {std::pair{1, 5}, {1, 11}, {7, 11}, {5, 7}, {2, 4}, {2, 10}, {8, 10}, {4, 8}}) {
        EXPECT_EQ(K[12 * r + c], 0.0) << r << ", " << c;
        EXPECT_EQ(K[12 * c + r], 0.0) << c << ", " << r;
    }
    EXPECT_DOUBLE_EQ(K[12 * 1 + 1], 12 * 6.0 / (L * L * L));
}

TEST(BeamMass, ConsistentMassOfAUnitBeamHasTheTextbookCoefficients)
{
    std::array<double, 14> values{};
    values[0] = 1.0;    // A
    values[11] = 1.0;   // L
    values[12] = 420.0; // mass per length: m L / 420 = 1
    values[13] = 2.0;   // torsional inertia term
    Matrix M;
    EXPECT_EQ(BuildBeamMassMatrix(values.data(), M.data()), 144);
    const struct {
        int r, c;
        double value;
    } entries[] = {{0, 0, 140}, {0, 6, 70},  {1, 1, 156}, {1, 5, 22},  {4, 4, 4},  {3, 3, 280},
                   {3, 9, 140}, {4, 10, -3}, {2, 4, -22}, {1, 7, 54},  {5, 7, 13}, {1, 11, -13},
                   {0, 1, 0},   {6, 6, 140}, {7, 7, 156}, {11, 11, 4}, {2, 8, 54}, {4, 8, -13}};
    for (const auto& e : entries) {
        EXPECT_DOUBLE_EQ(M[12 * e.r + e.c], e.value) << e.r << ", " << e.c;
        EXPECT_DOUBLE_EQ(M[12 * e.c + e.r], e.value) << e.c << ", " << e.r;
    }
    // The total translational mass m L appears on the u block: 140 + 70 + 70 + 140.
    EXPECT_DOUBLE_EQ(M[0] + M[6] + M[12 * 6] + M[12 * 6 + 6], 420.0);
}

TEST(BeamAxes, AnElementAlongYWithOrientationZ)
{
    const double P1[3] = {1, 2, 3}, P2[3] = {1, 5, 3}, v[3] = {0, 0, 1};
    double e1[3], e2xe1[3], e2[3];
    ComputeBeamLocalAxes(P1, P2, v, e1, e2xe1, e2);
    const double expected[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const double* got[3] = {e1, e2xe1, e2};
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(got[a][k], expected[a][k]) << "axis " << a << " component " << k;
    // An orientation vector off the normal keeps only its part normal to the element.
    const double slanted[3] = {0, 1, 1};
    ComputeBeamLocalAxes(P1, P2, slanted, e1, e2xe1, e2);
    EXPECT_EQ(e2[1], 0.0);
    EXPECT_DOUBLE_EQ(e2[2], 1.0);
}

} // namespace
