// The Korvan solver's linear analyses on hand-written run directories: patch
// tests on distorted quadrilaterals, rigid motions, and a simply supported
// specially orthotropic plate against Navier's series and the closed forms of
// its frequencies and buckling load, in any node order and turned in space.
#include "elmerfixture.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A laminate as the side file holds it: A, B, D (row-major), the transverse
// shear stiffnesses, areal mass (kg/m^2) and thickness (m).
struct Laminate {
    std::array<double, 9> A{}, B{}, D{};
    double S44 = 0.0, S55 = 0.0, S45 = 0.0;
    double areaMass = 0.0, h = 0.0;
};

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

// Where the model lies: global = R local + shift.
struct Placement {
    double R[3][3];
    double shift[3];
};

Placement TurnedAboutX(double degrees, double dy, double dz)
{
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}, {0.3, dy, dz}};
}

std::array<double, 3> Turn(const Placement& p, const std::array<double, 3>& local)
{
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r)
        out[r] = p.R[r][0] * local[0] + p.R[r][1] * local[1] + p.R[r][2] * local[2];
    return out;
}

// A hand-written model in its own plane (local coordinates); holds and loads
// in global degrees of freedom (u, v, w, rx, ry, rz).
struct TestModel {
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::array<int, 4>> quads; // counter-clockwise seen from +z
    std::vector<std::vector<int>> boundaries;
    struct Hold {
        int boundary; // counted from 1
        int dof;      // 1 .. 6
        double value;
    };
    std::vector<Hold> holds;
    std::vector<std::array<double, 6>> loads; // per node, global
    Laminate lam;
};

// Writes the run directory's mesh, side files and solver input as the
// analyses do. `clockwise` lists every element's corners the other way round
// and numbers the nodes backwards.
void WriteRun(const std::string& run, const TestModel& m, const Placement& place, bool clockwise,
              const std::string& templateName, bool buckling)
{
    const int n = static_cast<int>(m.nodes.size());
    auto number = [&](int node) { return clockwise ? n - node : node + 1; };
    std::FILE* f = std::fopen((run + "/mesh/mesh.nodes").c_str(), "w");
    for (int i = 0; i < n; ++i) {
        const int node = clockwise ? n - 1 - i : i;
        const std::array<double, 3> x = Turn(place, m.nodes[node]);
        std::fprintf(f, "%9d %9d %16.10le %16.10le %16.10le\n", number(node), -1, x[0] + place.shift[0],
                     x[1] + place.shift[1], x[2] + place.shift[2]);
    }
    std::fclose(f);
    f = std::fopen((run + "/mesh/mesh.elements").c_str(), "w");
    for (size_t e = 0; e < m.quads.size(); ++e) {
        const std::array<int, 4>& q = m.quads[e];
        const std::array<int, 4> listed = clockwise ? std::array<int, 4>{q[3], q[2], q[1], q[0]} : q;
        std::fprintf(f, "%9d %9d %9d %9d %9d %9d %9d\n", static_cast<int>(e) + 1, 1, 404, number(listed[0]),
                     number(listed[1]), number(listed[2]), number(listed[3]));
    }
    std::fclose(f);
    f = std::fopen((run + "/mesh/mesh.boundary").c_str(), "w");
    int element = static_cast<int>(m.quads.size());
    int boundaryElements = 0;
    for (size_t b = 0; b < m.boundaries.size(); ++b)
        for (int node : m.boundaries[b]) {
            std::fprintf(f, "%9d %9d %9d %9d %9d %9d\n", ++element, static_cast<int>(b) + 1, -1, -1, 101,
                         number(node));
            ++boundaryElements;
        }
    std::fclose(f);
    f = std::fopen((run + "/mesh/mesh.header").c_str(), "w");
    std::fprintf(f, "%9d %9d %9d\n%9d\n%9d %9d \n%9d %9d \n%9d %9d \n", n, static_cast<int>(m.quads.size()),
                 boundaryElements, 2, 101, boundaryElements, 202, 0, 404, static_cast<int>(m.quads.size()));
    std::fclose(f);

    std::array<double, 36> record{};
    std::copy(m.lam.A.begin(), m.lam.A.end(), record.begin());
    std::copy(m.lam.B.begin(), m.lam.B.end(), record.begin() + 9);
    std::copy(m.lam.D.begin(), m.lam.D.end(), record.begin() + 18);
    record[27] = m.lam.S55;
    record[28] = record[29] = m.lam.S45;
    record[30] = m.lam.S44;
    record[32] = m.lam.areaMass / m.lam.h;
    record[33] = m.lam.h;
    std::ofstream(run + "/mesh/kvtoelmm.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), sizeof record);

    std::ofstream loads(run + "/mesh/kvpointld.bin", std::ios::binary);
    for (int node = 0; node < n; ++node) {
        char bytes[80] = {};
        const int32_t id = number(node);
        std::memcpy(bytes, &id, 4);
        const std::array<double, 3> x = Turn(place, m.nodes[node]);
        std::memcpy(bytes + 8, x.data(), 24);
        std::array<double, 6> load = m.loads.empty() ? std::array<double, 6>{} : m.loads[node];
        for (double& value : load)
            value *= buckling ? -1.0 : 1.0;
        std::memcpy(bytes + 32, load.data(), 48);
        loads.write(bytes, 80);
    }
    loads.close();

    std::ostringstream sif;
    sif << ReadWholeFile(run + "/mesh/template/" + templateName);
    sif << "\nBody 1\n  Equation = 1\n  Material = 1\n  Body Force =1\nEnd\n";
    sif << "\nMaterial 1\n  Material Type = String composite\n  Youngs Modulus = 0\n  Density = 1600\n"
           "  Thickness = 0.002\n  Poisson Ratio = 0\n  Material Principal Direction(3) = Real 1 0 0\nEnd\n";
    for (size_t b = 0; b < m.boundaries.size(); ++b) {
        sif << "\nBoundary Condition " << b + 1 << "\n  Target Boundaries(1) = Integer " << b + 1 << "\n";
        for (const TestModel::Hold& hold : m.holds)
            if (hold.boundary == static_cast<int>(b) + 1) {
                char line[80];
                std::snprintf(line, sizeof line, "  Deflection %d = Real %.17g\n", hold.dof, hold.value);
                sif << line;
            }
        sif << " End\n";
    }
    std::ofstream(run + "/korvan.sif", std::ios::binary) << sif.str();
}

// The three displacement components of every node (first shape), from
// Shell.result, by node number - 1.
std::array<std::vector<double>, 3> ReadDisplacements(const std::string& run)
{
    std::array<std::vector<double>, 3> out;
    std::istringstream lines(ReadWholeFile(run + "/mesh/Shell.result"));
    int component = -1;
    bool values = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("deflection") != std::string::npos) {
            component = std::atoi(line.c_str() + 11) - 1;
            values = false;
        } else if (line.find("Perm: use previous") != std::string::npos) {
            values = true;
        } else if (values && component >= 0 && component < 3) {
            out[component].push_back(std::atof(line.c_str()));
        }
    }
    return out;
}

std::vector<std::array<double, 8>> ReadElementForces(const std::string& run)
{
    std::vector<std::array<double, 8>> out;
    std::istringstream lines(ReadWholeFile(run + "/result/elmforce.txt"));
    int index;
    std::array<double, 8> s;
    while (lines >> index >> s[0] >> s[1] >> s[2] >> s[3] >> s[4] >> s[5] >> s[6] >> s[7]) {
        out.resize(std::max<size_t>(out.size(), index + 1));
        out[index] = s;
    }
    return out;
}

// The real parts of the eigenvalue lines "k (re , im )" after `skip` header
// numbers.
std::vector<double> ReadEigenvalues(const std::string& path, int skip)
{
    std::FILE* f = std::fopen(path.c_str(), "r");
    std::vector<double> out;
    if (f == nullptr)
        return out;
    double header;
    for (int k = 0; k < skip; ++k)
        if (std::fscanf(f, "%lf", &header) != 1)
            break;
    int mode;
    double re, im;
    while (std::fscanf(f, "%d (%lf , %lf )", &mode, &re, &im) == 3)
        out.push_back(re);
    std::fclose(f);
    return out;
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
    for (int j = 0; j <= kNy; ++j)
        for (int i = 0; i <= kNx; ++i)
            m.nodes.push_back({kA * i / kNx, kB * j / kNy, 0.0});
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i)
            m.quads.push_back({GridNode(i, j), GridNode(i + 1, j), GridNode(i + 1, j + 1), GridNode(i, j + 1)});
    m.boundaries.resize(2);
    for (int j = 0; j <= kNy; ++j)
        for (int i = 0; i <= kNx; ++i) {
            if (i == 0 || j == 0 || i == kNx || j == kNy)
                m.boundaries[0].push_back(GridNode(i, j));
            if (i == 0)
                m.boundaries[1].push_back(GridNode(i, j));
        }
    m.holds = {{1, 2, 0.0}, {1, 3, 0.0}, {2, 1, 0.0}};
    m.loads.assign(m.nodes.size(), {});
    return m;
}

// Share of the node's row and column in the trapezoidal rule.
double EdgeShare(int k, int count)
{
    return k == 0 || k == count ? 0.5 : 1.0;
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

class StandinPlateTest : public ElmerRunTest {
protected:
    StandinPlateTest() { EXPECT_EQ(PrepareElmerRunDirectory(), 1); }

    void Run(const TestModel& m, const PlateCase& c, const std::string& templateName, bool buckling = false)
    {
        WriteRun(data(), m, c.place, c.clockwise, templateName, buckling);
        EXPECT_EQ(RunElmerSolver(), 1) << c.name;
        std::lock_guard<std::mutex> lock(ElmerProgressMutex);
        EXPECT_FALSE(ElmerRunFailureText.has_value()) << c.name << ": " << ElmerRunFailureText.value_or("");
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
