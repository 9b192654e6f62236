// Hand-written run directories for the Korvan solver: a shell model in its own
// plane, placed in space, written as the analyses write their mesh, side files
// and solver input, and the readers of the result files the solver leaves.
#pragma once

#include "elmerfixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace standin_test {

inline constexpr double kPi = 3.14159265358979323846;

// A laminate as the side file holds it: A, B, D (row-major), the transverse
// shear stiffnesses, areal mass (kg/m^2) and thickness (m).
struct Laminate {
    std::array<double, 9> A{}, B{}, D{};
    double S44 = 0.0, S55 = 0.0, S45 = 0.0;
    double areaMass = 0.0, h = 0.0;
};


// Where the model lies: global = R local + shift.
struct Placement {
    double R[3][3];
    double shift[3];
};

inline Placement TurnedAboutX(double degrees, double dy, double dz)
{
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}, {0.3, dy, dz}};
}

inline std::array<double, 3> Turn(const Placement& p, const std::array<double, 3>& local)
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
    // Rigid links (an end-beam body): node pairs, and their 12 x 12 stiffness
    // in the link's axes (x from the first node to the second, z the placed
    // plate's normal).
    std::vector<std::array<int, 2>> links;
    std::array<double, 144> linkStiffness{};
};

// Writes the run directory's mesh, side files and solver input as the
// analyses do. `clockwise` lists every element's corners the other way round
// and numbers the nodes backwards.
inline void WriteRun(const std::string& run, const TestModel& m, const Placement& place, bool clockwise,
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
    const int elementCount = static_cast<int>(m.quads.size() + m.links.size());
    for (size_t k = 0; k < m.links.size(); ++k)
        std::fprintf(f, "%9d %9d %9d %9d %9d\n", static_cast<int>(m.quads.size() + k) + 1, 2, 202,
                     number(m.links[k][0]), number(m.links[k][1]));
    std::fclose(f);
    f = std::fopen((run + "/mesh/mesh.elements.data").c_str(), "w");
    const std::array<double, 3> normal = Turn(place, {0, 0, 1});
    for (size_t k = 0; k < m.links.size(); ++k) {
        const std::array<double, 3> p1 = m.nodes[m.links[k][0]], p2 = m.nodes[m.links[k][1]];
        std::array<double, 3> x = Turn(place, {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]});
        const double length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        for (double& value : x)
            value /= length;
        const std::array<double, 3> y = {normal[1] * x[2] - normal[2] * x[1], normal[2] * x[0] - normal[0] * x[2],
                                         normal[0] * x[1] - normal[1] * x[0]};
        std::fprintf(f, "\nElement: %d\n  %s: ", static_cast<int>(m.quads.size() + k) + 1, "b3d-mtrans33");
        for (const std::array<double, 3>& axis : {x, y, normal})
            for (double value : axis)
                std::fprintf(f, " %16.10le", value);
        std::fprintf(f, "\nEnd\n");
    }
    std::fclose(f);
    std::ofstream(run + "/mesh/boundbmk.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(m.linkStiffness.data()), sizeof m.linkStiffness);
    f = std::fopen((run + "/mesh/mesh.boundary").c_str(), "w");
    int element = elementCount;
    int boundaryElements = 0;
    for (size_t b = 0; b < m.boundaries.size(); ++b)
        for (int node : m.boundaries[b]) {
            std::fprintf(f, "%9d %9d %9d %9d %9d %9d\n", ++element, static_cast<int>(b) + 1, -1, -1, 101,
                         number(node));
            ++boundaryElements;
        }
    std::fclose(f);
    f = std::fopen((run + "/mesh/mesh.header").c_str(), "w");
    std::fprintf(f, "%9d %9d %9d\n%9d\n%9d %9d \n%9d %9d \n%9d %9d \n", n, elementCount, boundaryElements,
                 m.links.empty() ? 2 : 3, 101, boundaryElements, 202, static_cast<int>(m.links.size()), 404,
                 static_cast<int>(m.quads.size()));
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
    if (!m.links.empty())
        sif << "\nBody 2\n  Equation = 1\n  Material = 2\nEnd\n\nMaterial 2\n  Material Type = String boundbm\n"
               "  Youngs Modulus = 0\n  Density = 0\n  Thickness = 0\n  Poisson Ratio = 0\nEnd\n";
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
inline std::array<std::vector<double>, 3> ReadDisplacements(const std::string& run)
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

inline std::vector<std::array<double, 8>> ReadElementForces(const std::string& run)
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
inline std::vector<double> ReadEigenvalues(const std::string& path, int skip)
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

// Adds the nodes of an a x b rectangle meshed with nx x ny elements, row after
// row (node i + (nx + 1) j at x = a i / nx, y = b j / ny), and its elements;
// the edge nodes form the model's first boundary.
inline void AddGrid(TestModel& m, double a, double b, int nx, int ny)
{
    auto node = [nx](int i, int j) { return j * (nx + 1) + i; };
    m.boundaries.resize(std::max<size_t>(m.boundaries.size(), 1));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            m.nodes.push_back({a * i / nx, b * j / ny, 0.0});
            if (i == 0 || j == 0 || i == nx || j == ny)
                m.boundaries[0].push_back(node(i, j));
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            m.quads.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)});
}

// Share of the node's row and column in the trapezoidal rule.
inline double EdgeShare(int k, int count)
{
    return k == 0 || k == count ? 0.5 : 1.0;
}

// A run directory prepared for each test; Run writes the model and runs the
// solver, which must end without a refusal.
class StandinRunTest : public ElmerRunTest {
protected:
    StandinRunTest() { EXPECT_EQ(PrepareElmerRunDirectory(), 1); }

    void Run(const TestModel& m, const Placement& place, bool clockwise, const std::string& templateName,
             bool buckling, const std::string& name)
    {
        WriteRun(data(), m, place, clockwise, templateName, buckling);
        EXPECT_EQ(RunElmerSolver(), 1) << name;
        std::lock_guard<std::mutex> lock(ElmerProgressMutex);
        EXPECT_FALSE(ElmerRunFailureText.has_value()) << name << ": " << ElmerRunFailureText.value_or("");
    }
};

} // namespace standin_test
