// The Korvan solver against CalculiX on the same cross-ply plate: the test
// writes the plate once as the analyses write it for the Korvan solver and
// once as a CalculiX deck (S8R shells with a composite section of the plies),
// and compares the centre deflection under pressure, the lowest natural
// frequency and the buckling factor under uniaxial compression.
#include "standinrun.h"

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace standin_test;

namespace {

// The ply: carbon/epoxy, 0.5 mm; the lay-up [0/90/90/0].
constexpr double kE1 = 140e9, kE2 = 10e9, kNu12 = 0.3, kG12 = 5e9, kG13 = 5e9, kG23 = 3.5e9;
constexpr double kPly = 0.0005, kDensity = 1600.0;
const double kAngles[4] = {0, 90, 90, 0};

// The laminate of the lay-up by classical lamination theory, with the
// transverse shear stiffnesses 5/6 sum(G t).
Laminate CrossPly()
{
    const double nu21 = kNu12 * kE2 / kE1, q = 1 - kNu12 * nu21;
    const double Q0[9] = {kE1 / q, kNu12 * kE2 / q, 0, kNu12 * kE2 / q, kE2 / q, 0, 0, 0, kG12};
    const double Q90[9] = {kE2 / q, kNu12 * kE2 / q, 0, kNu12 * kE2 / q, kE1 / q, 0, 0, 0, kG12};
    Laminate lam;
    lam.h = 4 * kPly;
    for (int k = 0; k < 4; ++k) {
        const double* Q = kAngles[k] == 0 ? Q0 : Q90;
        const double zLow = -lam.h / 2 + k * kPly, zHigh = zLow + kPly;
        for (int i = 0; i < 9; ++i) {
            lam.A[i] += Q[i] * kPly;
            lam.D[i] += Q[i] * (std::pow(zHigh, 3) - std::pow(zLow, 3)) / 3;
        }
        lam.S55 += 5.0 / 6.0 * (kAngles[k] == 0 ? kG13 : kG23) * kPly;
        lam.S44 += 5.0 / 6.0 * (kAngles[k] == 0 ? kG23 : kG13) * kPly;
    }
    lam.areaMass = kDensity * lam.h;
    return lam;
}

constexpr double kA = 0.4, kB = 0.3;
constexpr double kPressure = 1000.0; // N/m^2
constexpr double kEdgeLoad = 1000.0; // N/m, on both edges x = 0 and x = a

// The Korvan solver's model: 20 x 16 four-node shells; w held on every edge,
// in-plane motion held at the middles of the edges x = 0 (u, v) and x = a (v).
constexpr int kNx = 20, kNy = 16;

int Node(int i, int j)
{
    return j * (kNx + 1) + i;
}

enum Load { PRESSURE, COMPRESSION, NONE };

TestModel KorvanPlate(Load load)
{
    TestModel m;
    m.lam = CrossPly();
    AddGrid(m, kA, kB, kNx, kNy);
    m.boundaries.resize(3);
    m.boundaries[1] = {Node(0, kNy / 2)};
    m.boundaries[2] = {Node(kNx, kNy / 2)};
    m.holds = {{1, 3, 0.0}, {2, 1, 0.0}, {2, 2, 0.0}, {3, 2, 0.0}};
    m.loads.assign(m.nodes.size(), {});
    for (int j = 0; j <= kNy; ++j)
        for (int i = 0; i <= kNx; ++i) {
            if (load == PRESSURE)
                m.loads[Node(i, j)][2] = kPressure * kA / kNx * kB / kNy * EdgeShare(i, kNx) * EdgeShare(j, kNy);
            if (load == COMPRESSION && (i == 0 || i == kNx))
                m.loads[Node(i, j)][0] = (i == 0 ? 1 : -1) * kEdgeLoad * kB / kNy * EdgeShare(j, kNy);
        }
    return m;
}

// The CalculiX deck of the same plate: 10 x 8 S8R elements, nodes on the
// (2 nx + 1) x (2 ny + 1) grid without the element centres.
constexpr int kEx = 10, kEy = 8;

int DeckNode(int i, int j)
{
    return j * (2 * kEx + 1) + i + 1;
}

std::string CalculixDeck(Load load, const std::string& step)
{
    std::ostringstream deck;
    deck.precision(12);
    deck << "*NODE\n";
    for (int j = 0; j <= 2 * kEy; ++j)
        for (int i = 0; i <= 2 * kEx; ++i)
            if (i % 2 == 0 || j % 2 == 0)
                deck << DeckNode(i, j) << ", " << kA * i / (2 * kEx) << ", " << kB * j / (2 * kEy) << ", 0.\n";
    deck << "*ELEMENT, TYPE=S8R, ELSET=EALL\n";
    for (int ej = 0; ej < kEy; ++ej)
        for (int ei = 0; ei < kEx; ++ei) {
            const int i = 2 * ei, j = 2 * ej;
            deck << ej * kEx + ei + 1 << ", " << DeckNode(i, j) << ", " << DeckNode(i + 2, j) << ", "
                 << DeckNode(i + 2, j + 2) << ", " << DeckNode(i, j + 2) << ", " << DeckNode(i + 1, j) << ", "
                 << DeckNode(i + 2, j + 1) << ", " << DeckNode(i + 1, j + 2) << ", " << DeckNode(i, j + 1) << "\n";
        }
    deck << "*NSET, NSET=NEDGE\n";
    for (int j = 0; j <= 2 * kEy; ++j)
        for (int i = 0; i <= 2 * kEx; ++i)
            if (i == 0 || j == 0 || i == 2 * kEx || j == 2 * kEy)
                deck << DeckNode(i, j) << ",\n";
    deck << "*NSET, NSET=NCENTRE\n" << DeckNode(kEx, kEy) << ",\n";
    deck << "*MATERIAL, NAME=PLY\n*ELASTIC, TYPE=ENGINEERING CONSTANTS\n"
         << kE1 << ", " << kE2 << ", " << kE2 << ", " << kNu12 << ", " << kNu12 << ", 0.4, " << kG12 << ", " << kG13
         << ",\n" << kG23 << ", 0.\n*DENSITY\n" << kDensity << "\n";
    deck << "*ORIENTATION, NAME=OR0\n1., 0., 0., 0., 1., 0.\n*ORIENTATION, NAME=OR90\n0., 1., 0., -1., 0., 0.\n";
    deck << "*SHELL SECTION, ELSET=EALL, COMPOSITE\n";
    for (double angle : kAngles)
        deck << kPly << ",, PLY, " << (angle == 0 ? "OR0" : "OR90") << "\n";
    deck << "*BOUNDARY\nNEDGE, 3, 3\n" << DeckNode(0, kEy) << ", 1, 2\n" << DeckNode(2 * kEx, kEy) << ", 2, 2\n";
    deck << "*STEP\n" << step;
    if (load == PRESSURE)
        deck << "*DLOAD\nEALL, P, " << kPressure << "\n";
    if (load == COMPRESSION) {
        // Consistent loads of the quadratic edges: 1/6, 2/3, 1/6 of each edge's share.
        deck << "*CLOAD\n";
        const double edge = kEdgeLoad * kB / kEy;
        for (int j = 0; j <= 2 * kEy; ++j) {
            const double share = j % 2 == 1 ? 2.0 / 3.0 : (j == 0 || j == 2 * kEy ? 1.0 / 6.0 : 1.0 / 3.0);
            deck << DeckNode(0, j) << ", 1, " << share * edge << "\n";
            deck << DeckNode(2 * kEx, j) << ", 1, " << -share * edge << "\n";
        }
    }
    deck << "*NODE PRINT, NSET=NCENTRE\nU\n*END STEP\n";
    return deck.str();
}

// The rows of the first block of numeric lines after `heading` in a CalculiX
// .dat file: the numbers of each line.
std::vector<std::vector<double>> DatBlock(const std::string& dat, const std::string& heading)
{
    std::vector<std::vector<double>> rows;
    const size_t at = dat.find(heading);
    if (at == std::string::npos)
        return rows;
    std::istringstream lines(dat.substr(at + heading.size()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<double> numbers;
        for (std::string word; words >> word;) {
            char* end = nullptr;
            const double value = std::strtod(word.c_str(), &end);
            if (end == word.c_str() || *end != '\0') {
                numbers.clear();
                break;
            }
            numbers.push_back(value);
        }
        if (!numbers.empty())
            rows.push_back(numbers);
        else if (!rows.empty() && line.find_first_not_of(" \t\r") != std::string::npos)
            break;
    }
    return rows;
}

// The ccx program on the search path; empty when there is none.
std::string FindCcx()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/ccx").c_str(), X_OK) == 0)
            return folder + "/ccx";
    return std::string();
}

class StandinCalculixTest : public StandinRunTest {
protected:
    // Runs the deck in a folder of its own and returns its .dat text.
    std::string RunCalculix(const std::string& name, const std::string& deck)
    {
        const std::string ccx = FindCcx();
        if (ccx.empty()) {
            ADD_FAILURE() << "CalculiX (ccx) is missing: run scripts/install-deps.sh";
            return std::string();
        }
        const std::string folder = scratch / ("ccx-" + name);
        fs::create_directories(folder);
        std::ofstream(folder + "/" + name + ".inp") << deck;
        const std::string command = "cd '" + folder + "' && OMP_NUM_THREADS=1 '" + ccx + "' -i " + name +
                                    " > ccx.log 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder + "/ccx.log");
        return ReadWholeFile(folder + "/" + name + ".dat");
    }
};

TEST_F(StandinCalculixTest, DeflectionFrequencyAndBucklingFactorAgree)
{
    const Placement flat = TurnedAboutX(0, 0, 0);

    // Centre deflection under the pressure, within 2 %.
    Run(KorvanPlate(PRESSURE), flat, false, "linear.sif", false, "pressure");
    const double korvanW = ReadDisplacements(data())[2].at(Node(kNx / 2, kNy / 2));
    const auto displacement = DatBlock(RunCalculix("pressure", CalculixDeck(PRESSURE, "*STATIC\n")), "for set NCENTRE");
    ASSERT_EQ(displacement.size(), 1u);
    ASSERT_EQ(displacement[0].size(), 4u);
    EXPECT_NEAR(std::fabs(korvanW), std::fabs(displacement[0][3]), 0.02 * std::fabs(displacement[0][3]));
    EXPECT_GT(std::fabs(korvanW), 0.0);

    // The lowest natural frequency (eigenvalue omega^2), within 2 % in omega.
    Run(KorvanPlate(NONE), flat, false, "natfreq.sif", false, "frequencies");
    const std::vector<double> korvanModes = ReadEigenvalues(data() + "/nfreq.txt", 1);
    const auto modes = DatBlock(RunCalculix("modes", CalculixDeck(NONE, "*FREQUENCY\n3\n")),
                                "E I G E N V A L U E   O U T P U T");
    ASSERT_FALSE(korvanModes.empty());
    ASSERT_FALSE(modes.empty());
    ASSERT_GE(modes[0].size(), 2u);
    EXPECT_NEAR(std::sqrt(korvanModes[0]), std::sqrt(modes[0][1]), 0.02 * std::sqrt(modes[0][1]));

    // The first buckling factor under the compression, within 2 %.
    Run(KorvanPlate(COMPRESSION), flat, false, "linstab.sif", true, "buckling");
    const std::vector<double> korvanFactors = ReadEigenvalues(data() + "/stabres.txt", 2);
    const auto factors = DatBlock(RunCalculix("buckling", CalculixDeck(COMPRESSION, "*BUCKLE\n3\n")),
                                  "B U C K L I N G   F A C T O R   O U T P U T");
    ASSERT_FALSE(korvanFactors.empty());
    ASSERT_FALSE(factors.empty());
    ASSERT_GE(factors[0].size(), 2u);
    EXPECT_NEAR(korvanFactors[0], factors[0][1], 0.02 * factors[0][1]);
}

} // namespace
