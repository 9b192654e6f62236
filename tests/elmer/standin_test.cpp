// The Korvan solver's linear analyses on hand-written run directories: patch
// tests on distorted quadrilaterals, rigid motions, and a simply supported
// specially orthotropic plate against Navier's series and the closed forms of
// its frequencies and buckling load, in any node order and turned in space.
#include "standinrun.h"

namespace fs = std::filesystem;
using namespace standin_test;

namespace {

// A specially orthotropic laminate: no B, no A12, no D16, D26.
Laminate Orthotropic()
{
    Laminate lam;
    lam.A = {1e8, 0, 0, 0, 5e7, 0, 0, 0, 2e7};
    lam.D = {20, 2, 0, 2, 8, 0, 0, 0, 3};
    lam.S44 = 5e6;
    lam.S55 = 6e6;
    lam.areaMass = 3.2;
    lam.h = 0.002;
    return lam;
}

// ---- the simply supported plate -------------------------------------------

constexpr double kA = 0.4, kB = 0.3;
constexpr int kNx = 20, kNy = 16;

int GridNode(int i, int j)
{
    return j * (kNx + 1) + i;
}

// D_mn of Navier's solution: D11 (m/a)^4 + 2 (D12 + 2 D66) (m/a)^2 (n/b)^2 + D22 (n/b)^4.
double Dmn(const Laminate& lam, int m, int n)
{
    const double p = m / kA, q = n / kB;
    return lam.D[0] * std::pow(p, 4) + 2 * (lam.D[1] + 2 * lam.D[8]) * p * p * q * q + lam.D[4] * std::pow(q, 4);
}

// The plate on the grid: every edge node holds v and w (the plane of the
// plate's y and normal when it is turned about x), the edge x = 0 also u.
TestModel SupportedPlate()
{
    TestModel m;
    m.lam = Orthotropic();
    AddGrid(m, kA, kB, kNx, kNy);
    m.boundaries.resize(2);
    for (int j = 0; j <= kNy; ++j)
        m.boundaries[1].push_back(GridNode(0, j));
    m.holds = {{1, 2, 0.0}, {1, 3, 0.0}, {2, 1, 0.0}};
    m.loads.assign(m.nodes.size(), {});
    return m;
}

struct PlateCase {
    const char* name;
    bool clockwise;
    Placement place;
};

const PlateCase kPlateCases[] = {
    {"flat, counter-clockwise", false, TurnedAboutX(0, 0, 0)},
    {"flat, clockwise, nodes numbered backwards", true, TurnedAboutX(0, 0, 0)},
    {"turned 35 degrees about x and moved", false, TurnedAboutX(35, -0.2, 0.7)},
    {"turned 120 degrees, clockwise", true, TurnedAboutX(120, 0.4, -0.1)},
};

class StandinPlateTest : public StandinRunTest {
protected:
    void Run(const TestModel& m, const PlateCase& c, const std::string& templateName, bool buckling = false)
    {
        StandinRunTest::Run(m, c.place, c.clockwise, templateName, buckling, c.name);
    }
};

TEST_F(StandinPlateTest, UniformPressureGivesNaviersCentreDeflection)
{
    const double q = 1000.0; // N/m^2
    TestModel m = SupportedPlate();
    double navier = 0.0;
    for (int i = 1; i < 200; i += 2)
        for (int j = 1; j < 200; j += 2)
            navier += 16 * q / (std::pow(kPi, 6) * i * j * Dmn(m.lam, i, j)) * std::sin(i * kPi / 2) *
                      std::sin(j * kPi / 2);
    for (const PlateCase& c : kPlateCases) {
        SCOPED_TRACE(c.name);
        const std::array<double, 3> normal = Turn(c.place, {0, 0, 1});
        for (int j = 0; j <= kNy; ++j)
            for (int i = 0; i <= kNx; ++i) {
                const double force = q * kA / kNx * kB / kNy * EdgeShare(i, kNx) * EdgeShare(j, kNy);
                for (int k = 0; k < 3; ++k)
                    m.loads[GridNode(i, j)][k] = force * normal[k];
            }
        Run(m, c, "linear.sif");
        const std::array<std::vector<double>, 3> d = ReadDisplacements(data());
        ASSERT_EQ(d[0].size(), m.nodes.size());
        const int centre = GridNode(kNx / 2, kNy / 2);
        const size_t row = c.clockwise ? m.nodes.size() - 1 - centre : centre;
        const double w = d[0][row] * normal[0] + d[1][row] * normal[1] + d[2][row] * normal[2];
        // Within 1 % of the series (thin plate, 20 x 16 elements).
        EXPECT_NEAR(w, navier, 0.01 * navier);
        // The centre element's moments: Mx = -(D11 w,xx + D12 w,yy) of the
        // series at the centre, within 3 % (taken at the element's centre).
        double mx = 0.0;
        for (int i = 1; i < 200; i += 2)
            for (int j = 1; j < 200; j += 2) {
                const double wmn = 16 * q / (std::pow(kPi, 6) * i * j * Dmn(m.lam, i, j)) *
                                   std::sin(i * kPi / 2) * std::sin(j * kPi / 2);
                const double kx = std::pow(i * kPi / kA, 2), ky = std::pow(j * kPi / kB, 2);
                mx += (m.lam.D[0] * kx + m.lam.D[1] * ky) * wmn *
                      std::cos(i * kPi / (2 * kNx)) * std::cos(j * kPi / (2 * kNy));
            }
        // The laminate's normal points away from the global x axis, so the
        // plate turned upside down reports its moments with the other sign.
        const std::array<double, 3> middlePoint = Turn(c.place, {kA / 2, kB / 2, 0});
        const double outward = normal[1] * (middlePoint[1] + c.place.shift[1]) +
                               normal[2] * (middlePoint[2] + c.place.shift[2]);
        const double sign = outward < 0.0 ? -1.0 : 1.0;
        const std::vector<std::array<double, 8>> s = ReadElementForces(data());
        ASSERT_EQ(s.size(), m.quads.size());
        const std::array<double, 8>& middle = s[(kNy / 2) * kNx + kNx / 2];
        EXPECT_NEAR(sign * middle[3], mx, 0.03 * mx);
        // No membrane force: below what a strain of 1e-9 would give.
        EXPECT_NEAR(middle[0], 0.0, 1e-9 * m.lam.A[0]);
    }
}

TEST_F(StandinPlateTest, TheLowestFrequenciesAreTheClosedForms)
{
    TestModel m = SupportedPlate();
    // omega^2 = pi^4 D_mn / (rho h), the three lowest (m, n).
    std::vector<double> expected;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            expected.push_back(std::pow(kPi, 4) * Dmn(m.lam, i, j) / m.lam.areaMass);
    std::sort(expected.begin(), expected.end());
    for (const PlateCase& c : kPlateCases) {
        SCOPED_TRACE(c.name);
        Run(m, c, "natfreq.sif");
        const std::vector<double> lambda = ReadEigenvalues(data() + "/nfreq.txt", 1);
        ASSERT_EQ(lambda.size(), 10u);
        // The first within 1 %; the next two, with fewer elements per half
        // wave, within 2.5 %.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::sqrt(lambda[k]), std::sqrt(expected[k]), (k == 0 ? 0.01 : 0.025) * std::sqrt(expected[k]))
                << k;
        // One mode shape per eigenvalue, scaled to a largest translation of 1.
        const std::array<std::vector<double>, 3> d = ReadDisplacements(data());
        ASSERT_EQ(d[2].size(), 10 * m.nodes.size());
    }
}

TEST_F(StandinPlateTest, UniaxialCompressionBucklesAtTheClosedFormLoad)
{
    const double N = 1000.0; // N/m, compressive, on the edge x = a
    TestModel m = SupportedPlate();
    // N_cr = pi^2 min over m of (D11 (m/a)^2 + 2 (D12 + 2 D66) / b^2 + D22 (a/m)^2 / b^4).
    double critical = 1e300;
    for (int half = 1; half < 6; ++half)
        critical = std::min(critical, kPi * kPi * (m.lam.D[0] * std::pow(half / kA, 2) +
                                                   2 * (m.lam.D[1] + 2 * m.lam.D[8]) / (kB * kB) +
                                                   m.lam.D[4] * std::pow(kA / half, 2) / std::pow(kB, 4)));
    for (const PlateCase& c : kPlateCases) {
        SCOPED_TRACE(c.name);
        for (int j = 0; j <= kNy; ++j)
            m.loads[GridNode(kNx, j)][0] = -N * kB / kNy * EdgeShare(j, kNy);
        Run(m, c, "linstab.sif", true);
        const std::vector<double> factors = ReadEigenvalues(data() + "/stabres.txt", 2);
        ASSERT_FALSE(factors.empty());
        EXPECT_NEAR(factors[0] * N, critical, 0.02 * critical);
        for (size_t k = 1; k < factors.size(); ++k)
            EXPECT_GE(factors[k], factors[k - 1]);
    }
}

// A plate strip clamped at x = 0 and loaded at a node tied to its tip corners
// by two equal rigid links (an end-beam body), with D12 = 0 so that it bends
// as a beam. With the tip moment P e, the loaded node at the offset e beyond
// the tip moves w = P ((L + e)^3 - e^3) / (3 D11 b) + P L / (S55 b)
// (Timoshenko's shear term over the strip only).
TEST_F(StandinPlateTest, ACantileverStripLoadedThroughRigidLinksBendsAsATimoshenkoBeam)
{
    constexpr double L = 0.4, b = 0.05, e = 0.02, P = 1.0;
    constexpr int n = 40;
    TestModel m;
    m.lam = Orthotropic();
    m.lam.D = {20, 0, 0, 0, 8, 0, 0, 0, 3};
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= n; ++i)
            m.nodes.push_back({L * i / n, b * j, 0.0});
    for (int i = 0; i < n; ++i)
        m.quads.push_back({i, i + 1, n + 2 + i, n + 1 + i});
    const int loaded = static_cast<int>(m.nodes.size());
    m.nodes.push_back({L + e, b / 2, 0.0});
    m.links = {{n, loaded}, {2 * n + 1, loaded}};
    // The frame element of length l with EA = 1e10 N, EI = GJ = 1e6 N m^2 on
    // (u, v, w, rx, ry, rz) of both ends: stiff beside the strip's D11 b = 1.
    const double l = std::hypot(e, b / 2), EA = 1e10, EI = 1e6, GJ = 1e6;
    auto set = [&](int r, int c, double value) {
        m.linkStiffness[12 * r + c] = value;
        m.linkStiffness[12 * c + r] = value;
    };
    for (int end = 0; end < 2; ++end) {
        const int o = 6 * end;
        set(o, o, EA / l);
        set(o + 3, o + 3, GJ / l);
        set(o + 1, o + 1, 12 * EI / std::pow(l, 3));
        set(o + 2, o + 2, 12 * EI / std::pow(l, 3));
        set(o + 4, o + 4, 4 * EI / l);
        set(o + 5, o + 5, 4 * EI / l);
    }
    set(0, 6, -EA / l);
    set(3, 9, -GJ / l);
    set(1, 7, -12 * EI / std::pow(l, 3));
    set(2, 8, -12 * EI / std::pow(l, 3));
    set(4, 10, 2 * EI / l);
    set(5, 11, 2 * EI / l);
    const double c = 6 * EI / (l * l);
    set(1, 5, c);
    set(1, 11, c);
    set(5, 7, -c);
    set(7, 11, -c);
    set(2, 4, -c);
    set(2, 10, -c);
    set(4, 8, c);
    set(8, 10, c);
    m.boundaries = {{0, n + 1}};
    for (int dof = 1; dof <= 6; ++dof)
        m.holds.push_back({1, dof, 0.0});
    m.loads.assign(m.nodes.size(), {});
    m.loads[loaded][2] = P;
    Run(m, kPlateCases[0], "linear.sif");
    const double D11 = m.lam.D[0];
    const double expected = P * (std::pow(L + e, 3) - std::pow(e, 3)) / (3 * D11 * b) + P * L / (m.lam.S55 * b);
    const std::array<std::vector<double>, 3> d = ReadDisplacements(data());
    ASSERT_EQ(d[2].size(), m.nodes.size());
    EXPECT_NEAR(d[2][loaded], expected, 0.005 * expected);
    // The root moment P (L + e) over the width.
    const std::vector<std::array<double, 8>> s = ReadElementForces(data());
    ASSERT_EQ(s.size(), m.quads.size());
    EXPECT_NEAR(s[0][3], -P * (L + e - L / (2 * n)) / b, 0.005 * P * L / b);
}

// ---- patch tests and rigid motions ---------------------------------------

// The distorted five-element patch of a 0.24 x 0.12 rectangle.
TestModel DistortedPatch()
{
    TestModel m;
    m.nodes = {{0, 0, 0},        {0.24, 0, 0},     {0.24, 0.12, 0},  {0, 0.12, 0},
               {0.04, 0.02, 0}, {0.18, 0.03, 0}, {0.16, 0.08, 0}, {0.08, 0.08, 0}};
    m.quads = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
    for (int corner = 0; corner < 4; ++corner)
        m.boundaries.push_back({corner});
    m.lam.A = {2e8, 4e7, 1e7, 4e7, 1e8, 5e6, 1e7, 5e6, 5e7};
    m.lam.B = {3e3, -1e3, 0, -1e3, 2e3, 5e2, 0, 5e2, 1e3};
    m.lam.D = {30, 6, 2, 6, 20, 1, 2, 1, 8};
    m.lam.S44 = 4e6;
    m.lam.S55 = 5e6;
    m.lam.S45 = 1e5;
    m.lam.areaMass = 3.0;
    m.lam.h = 0.002;
    return m;
}

// Holds every corner of the patch at a field given in the patch's plane:
// (u, v, w, beta_x, beta_y) at (x, y), turned into the global axes.
using PlaneField = std::array<double, 5> (*)(double x, double y);

void HoldCorners(TestModel& m, const Placement& p, PlaneField field)
{
    for (int corner = 0; corner < 4; ++corner) {
        const std::array<double, 5> f = field(m.nodes[corner][0], m.nodes[corner][1]);
        // Local rotations: about x = -beta_y, about y = beta_x, about z = 0.
        const std::array<double, 3> t = Turn(p, {f[0], f[1], f[2]}), r = Turn(p, {-f[4], f[3], 0.0});
        for (int k = 0; k < 3; ++k) {
            m.holds.push_back({corner + 1, k + 1, t[k]});
            m.holds.push_back({corner + 1, k + 4, r[k]});
        }
    }
}

class StandinPatchTest : public StandinPlateTest {};

TEST_F(StandinPatchTest, DistortedElementsTakeConstantStrainAndCurvatureExactly)
{
    // Membrane strains (ex, ey, gxy) = (1, 2, 1.5) e-3; w = (x^2 + xy + y^2) e-3 / 2
    // with beta = -grad w: curvatures (kx, ky, kxy) = (-1, -1, -1) e-3, no shear.
    const PlaneField field = [](double x, double y) -> std::array<double, 5> {
        return {1e-3 * (x + 0.75 * y), 1e-3 * (2 * y + 0.75 * x), 1e-3 * (x * x + x * y + y * y) / 2,
                -1e-3 * (x + y / 2), -1e-3 * (x / 2 + y)};
    };
    const double strain[6] = {1e-3, 2e-3, 1.5e-3, -1e-3, -1e-3, -1e-3};
    for (const PlateCase& c : {kPlateCases[0], kPlateCases[1], kPlateCases[2]}) {
        SCOPED_TRACE(c.name);
        TestModel m = DistortedPatch();
        HoldCorners(m, c.place, field);
        Run(m, c, "linear.sif");
        const std::array<std::vector<double>, 3> d = ReadDisplacements(data());
        ASSERT_EQ(d[0].size(), m.nodes.size());
        for (int node = 4; node < 8; ++node) {
            const std::array<double, 5> f = field(m.nodes[node][0], m.nodes[node][1]);
            const std::array<double, 3> t = Turn(c.place, {f[0], f[1], f[2]});
            const size_t row = c.clockwise ? m.nodes.size() - 1 - node : node;
            // Exact up to rounding: 1e-6 of the field's size.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(d[k][row], t[k], 1e-6 * 3e-4) << "node " << node << " component " << k;
        }
        // N = A e + B k, M = B e + D k in every element; no shear force.
        double expected[6] = {};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                expected[r] += m.lam.A[3 * r + k] * strain[k] + m.lam.B[3 * r + k] * strain[3 + k];
                expected[3 + r] += m.lam.B[3 * r + k] * strain[k] + m.lam.D[3 * r + k] * strain[3 + k];
            }
        const std::vector<std::array<double, 8>> s = ReadElementForces(data());
        ASSERT_EQ(s.size(), m.quads.size());
        for (size_t e = 0; e < s.size(); ++e) {
            for (int r = 0; r < 6; ++r)
                EXPECT_NEAR(s[e][r], expected[r], 1e-6 * std::fabs(expected[r])) << "element " << e << " row " << r;
            EXPECT_NEAR(s[e][6], 0.0, 1e-9 * m.lam.S44);
            EXPECT_NEAR(s[e][7], 0.0, 1e-9 * m.lam.S55);
        }
    }
}

TEST_F(StandinPatchTest, ARigidMotionOfTheSupportsGivesNoElementForces)
{
    // A translation and a rotation about (1, 2, 3) e-3 of the whole patch.
    const PlateCase c = kPlateCases[2];
    TestModel m = DistortedPatch();
    const double omega[3] = {1e-3, 2e-3, 3e-3}, move[3] = {0.01, -0.02, 0.005};
    for (int corner = 0; corner < 4; ++corner) {
        std::array<double, 3> x = Turn(c.place, m.nodes[corner]);
        for (int k = 0; k < 3; ++k)
            x[k] += c.place.shift[k];
        const double u[3] = {move[0] + omega[1] * x[2] - omega[2] * x[1],
                             move[1] + omega[2] * x[0] - omega[0] * x[2],
                             move[2] + omega[0] * x[1] - omega[1] * x[0]};
        for (int k = 0; k < 3; ++k) {
            m.holds.push_back({corner + 1, k + 1, u[k]});
            m.holds.push_back({corner + 1, k + 4, omega[k]});
        }
    }
    Run(m, c, "linear.sif");
    const std::vector<std::array<double, 8>> s = ReadElementForces(data());
    ASSERT_EQ(s.size(), m.quads.size());
    // Below what strains and curvatures of 1e-9 would give (the motion's
    // rotation is 3e-3).
    for (const std::array<double, 8>& element : s) {
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(element[r], 0.0, 1e-9 * m.lam.A[0]) << r;
        for (int r = 3; r < 6; ++r)
            EXPECT_NEAR(element[r], 0.0, 1e-9 * m.lam.D[0]) << r;
        EXPECT_NEAR(element[6], 0.0, 1e-9 * m.lam.S55);
        EXPECT_NEAR(element[7], 0.0, 1e-9 * m.lam.S55);
    }
}

TEST_F(StandinPatchTest, AModelFreeToMoveAndABadMeshEndWithOneRefusalLineAndNoResult)
{
    struct Case {
        const char* name;
        void (*spoil)(TestModel& m, const std::string& run);
        const char* line;
    };
    const Case cases[] = {
        {"no support", [](TestModel& m, const std::string&) { m.holds.clear(); },
         "ERROR:: Korvan solver: a model free to move as a rigid body is not supported"},
        {"corners on one point",
         [](TestModel& m, const std::string&) {
             for (int node = 4; node < 8; ++node)
                 m.nodes[node] = {0.1, 0.05, 0.0};
         },
         "ERROR:: Korvan solver: a shell element without area or folded over itself is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestModel m = DistortedPatch();
        HoldCorners(m, kPlateCases[0].place, [](double, double) { return std::array<double, 5>{}; });
        c.spoil(m, data());
        WriteRun(data(), m, kPlateCases[0].place, false, "linear.sif", false);
        fs::remove(data() + "/mesh/Shell.result");
        EXPECT_EQ(RunElmerSolver(), 1);
        {
            std::lock_guard<std::mutex> lock(ElmerProgressMutex);
            EXPECT_EQ(ElmerRunFailureText.value_or(""), c.line);
        }
        EXPECT_FALSE(fs::exists(data() + "/mesh/Shell.result"));
    }
}

} // namespace
