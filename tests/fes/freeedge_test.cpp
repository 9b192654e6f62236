// The free-edge analysis of the FE solver: reading fes.in, the mesh counts, the
// element, the solution against closed-form stresses, and fes.rfe.
#include "fes/fes_internal.h"

#include "analysis/analysis.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Isotropic 3-D stiffness terms C11 C12 C13 C22 C23 C33 C44 C55 C66.
std::string IsotropicTerms(double E, double nu)
{
    double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
    std::ostringstream out;
    out.precision(17);
    double a = lambda + 2 * mu;
    out << a << ' ' << lambda << ' ' << lambda << ' ' << a << ' ' << lambda << ' ' << a << ' ' << mu << ' '
        << mu << ' ' << mu;
    return out.str();
}

struct FesInput {
    std::string model = "1 1\n100\n1 4\n0 0 10.0\n";
    std::string materials = "1\n7\nIso\n" + IsotropicTerms(100.0, 0.25) + "\n";
    std::string loads = "1\nTension\nload-time\n1\n0 0.001 0 0 0 0 0\n0.001 0 0 0 0 0\n";
    std::string layup = "2\n1 0 0 0.5 0\n2 0 0 0.5 0\n";
    std::string eol = "\n";

    std::string Text() const
    {
        std::string text = "header line\nsome [CASE] here\nCase A\nfirst case\ninfo\n1\n0\n[FEA]\n1\n[MODEL]\n" +
                           model + "[MADA]\n" + materials + "[LODA]\n" + loads +
                           "[LAMINATE]\nLam-1\nlam-time\n[LAYUPDEF]\n" + layup;
        std::string out;
        for (char c : text) {
            out += c == '\n' ? eol : std::string(1, c);
        }
        return out;
    }
};

class FreeEdgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        FesRunDirectory = dir;
        FesRunStatus = 0;
        FesUserStopped = 0;
        FesModelTooLarge = 0;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void Write(const FesInput& input)
    {
        std::ofstream(dir + "/fes.in", std::ios::binary) << input.Text();
    }
    std::string ReadFile(const char* name)
    {
        std::ifstream in(dir + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs the free-edge steps on `ctx` up to and including the solution.
    void Solve(FesContext& ctx)
    {
        ctx.files.runDirectory = dir;
        ctx.files.inputPath = dir + "/fes.in";
        ReadFesCaseSection(ctx);
        ReadFesAnalysisType(ctx);
        ReadFesModelData(ctx);
        CreateFesFreeEdgeModel(ctx);
        BuildFesGlobalArrays(ctx);
        SolveFesStatic(ctx);
    }
    std::string dir;
};

TEST_F(FreeEdgeTest, MeshCountsFollowThePlySubLayerAndSectionCounts)
{
    struct Case {
        const char* model;
        const char* layup;
        int symmetry;
    };
    const Case cases[] = {
        {"1 1\n100\n1 1\n0 0 2.0\n", "1\n1 0 0 0.5 0\n", 0},
        {"2 2\n40 60\n30 3 70 2\n1 0 8.0\n", "3\n1 0 0 0.2 0\n2 0 0 0.3 0\n3 0 0 0.1 0\n", 1},
        {"1 3\n20 50 30\n1 4\n0 1 8.0\n", "2\n1 0 0 0.2 0\n2 0 0 0.2 0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FesInput input;
        input.model = c.model;
        input.layup = c.layup;
        Write(input);
        FesRunStatus = 0;
        FesContext ctx;
        Solve(ctx);
        ASSERT_EQ(FesRunStatus, 0);
        const FesMesh& mesh = ctx.laminate.mesh;
        int B = 0;
        for (int s = 0; s < mesh.NYSEC; ++s) {
            B += static_cast<int>(mesh.ySections[2 * s + 1]);
        }
        int D = static_cast<int>(ctx.laminate.layup.size()) * mesh.NZE;
        int nodes = (2 * B + 1) * (D + 1) + D * (B + 1);
        EXPECT_EQ(ctx.kase.nodeCount, nodes);
        EXPECT_EQ(ctx.kase.elementCount, D * B);
        // Centre-line nodes hold x and y; the z-held nodes are the whole mid-plane
        // row or the single centre node.
        bool midplaneHeld = c.symmetry == 1 || mesh.midplaneFixed != 0;
        int zHeld = midplaneHeld ? 2 * B + 1 : 1;
        EXPECT_EQ(ctx.kase.equationCount, 3 * nodes - 2 * (2 * D + 1) - zHeld);
        EXPECT_DOUBLE_EQ(mesh.y.back(), mesh.width / 2);
        EXPECT_NEAR(mesh.z.back(), c.symmetry == 1 ? 0.0 : mesh.totalThickness / 2, 1e-15);
    }
}

TEST_F(FreeEdgeTest, IsotropicPlyUnderAxialStrainHasUniaxialStressOnly)
{
    Write(FesInput{});
    FesContext ctx;
    Solve(ctx);
    ASSERT_EQ(FesRunStatus, 0);
    RecoverFesStressStep(ctx);
    ASSERT_EQ(FesRunStatus, 0);
    const double E = 100.0, strain = 0.001;
    for (std::size_t row = 0; row < ctx.laminate.gaussStresses.size() / 8; ++row) {
        const double* s = &ctx.laminate.gaussStresses[8 * row];
        EXPECT_NEAR(s[2], E * strain, 1e-9);
        for (int k = 3; k < 8; ++k) {
            EXPECT_NEAR(s[k], 0.0, 1e-9);
        }
    }
    for (const std::array<double, 7>& node : ctx.system.nodalStress) {
        EXPECT_NEAR(node[1], E * strain, 1e-9);
        EXPECT_NEAR(node[3], 0.0, 1e-9);
        EXPECT_NEAR(node[6], 0.0, 1e-9);
    }
}

TEST_F(FreeEdgeTest, ElementStiffnessHasNoForcesUnderRigidMotion)
{
    FesContext ctx;
    ctx.materials.push_back(FesMaterial{});
    ctx.materials[0].S = RotateFesStiffness(
        {140, 5, 5, 0, 0, 0, 5, 12, 6, 0, 0, 0, 5, 6, 12, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 6},
        30.0);
    const double yz[8][2] = {{0, 0}, {0.5, 0}, {1, 0}, {0, 0.1}, {1, 0.1}, {0, 0.2}, {0.5, 0.2}, {1, 0.2}};
    FesElement e;
    for (int n = 0; n < 8; ++n) {
        ctx.nodes.push_back(FesNode{56, 0.0, yz[n][0], yz[n][1]});
        e.nodes[n] = n;
    }
    FesSlots slots;
    ASSERT_EQ(FesElementTypeRow(0).compute(ctx, e, slots, FES_REQ_STIFFNESS), 1);
    // Translations along x, y, z and the rotation about x.
    for (int motion = 0; motion < 4; ++motion) {
        double d[24];
        for (int n = 0; n < 8; ++n) {
            d[3 * n] = motion == 0 ? 1.0 : 0.0;
            d[3 * n + 1] = motion == 1 ? 1.0 : motion == 3 ? -yz[n][1] : 0.0;
            d[3 * n + 2] = motion == 2 ? 1.0 : motion == 3 ? yz[n][0] : 0.0;
        }
        for (int r = 0; r < 24; ++r) {
            double force = 0.0;
            for (int c = 0; c < 24; ++c) {
                force += slots.K[24 * r + c] * d[c];
            }
            EXPECT_NEAR(force, 0.0, 1e-9) << "motion " << motion << " row " << r;
        }
    }
}

TEST_F(FreeEdgeTest, InterfaceShearBalancesThePlyStressBelow)
{
    // Half models under the laminate's axial strain. Equilibrium of the strip
    // between the centre line and the free edge, below the first interface:
    // the interface shear integrated to the edge equals the ply stress at the
    // centre line times the ply thickness (sig_yz against sig_y for the
    // cross-ply, sig_xz against sig_xy for the angle-ply lay-up), and the
    // interface normal stress has no resultant.
    struct Case {
        const char* layup;
        int shearColumn; // nodal column of the interface shear
        int plyColumn;   // Gauss-row column of the balancing ply stress
    };
    const Case cases[] = {
        {"2\n1 0 0 0.25 0\n2 0 90 0.25 0\n", 5, 3},
        {"2\n1 0 45 0.25 0\n2 0 -45 0.25 0\n", 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layup);
        FesInput input;
        input.model = "2 2\n50 50\n70 20 30 40\n1 0 20.0\n";
        input.materials = "1\n1\nCarbon\n140 4 4 12 4 12 4 5 5\n";
        input.layup = c.layup;
        Write(input);
        FesRunStatus = 0;
        FesContext ctx;
        Solve(ctx);
        ASSERT_EQ(FesRunStatus, 0);
        RecoverFesStressStep(ctx);
        ASSERT_EQ(FesRunStatus, 0);
        const FesLayupRow& below = ctx.laminate.layup[0];
        std::vector<int32_t> row = FindFesNodes(ctx, 4, 0, 0, below.zLow + below.thickness);
        ASSERT_GT(row.size(), 2u);
        double shear = 0.0, normal = 0.0;
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            const std::array<double, 7>& a = ctx.system.nodalStress[row[i]];
            const std::array<double, 7>& b = ctx.system.nodalStress[row[i + 1]];
            double dy = ctx.nodes[row[i + 1]].y - ctx.nodes[row[i]].y;
            shear += dy * (a[c.shearColumn] + b[c.shearColumn]) / 2;
            normal += dy * (a[3] + b[3]) / 2;
        }
        // The ply stress at the centre line: the Gauss rows of the first
        // element of each of the ply's two sub-layers.
        double plyStress = 0.0;
        std::size_t perSubLayer = ctx.elements.size() / 4;
        for (std::size_t element : {std::size_t(0), perSubLayer}) {
            for (int p = 0; p < 4; ++p) {
                plyStress += ctx.laminate.gaussStresses[32 * element + 8 * p + c.plyColumn] / 8;
            }
        }
        double resultant = plyStress * below.thickness;
        EXPECT_GT(std::fabs(plyStress), 1e-3);
        EXPECT_NEAR(shear, resultant, 0.05 * std::fabs(resultant));
        EXPECT_NEAR(normal, 0.0, 0.05 * std::fabs(resultant));
    }
}

TEST_F(FreeEdgeTest, RunWritesTheResultFileForTheLastLoadCase)
{
    FesInput input;
    input.eol = "\r\n";
    input.loads = "2\nFirst\nt1\n1\n0 0.001 0 0 0 0 0\n0.001 0 0 0 0 0\n"
                  "Second\nt2\n1\n0 0.002 0 0 0 0 0\n0.002 0 0 0 0 0\n";
    input.layup = "3\n1 0 0 0.5 0\n2 0 0 0.5 0\n3 0 0 0.5 0\n";
    Write(input);
    ASSERT_EQ(RunFesAnalysis(), 1);
    std::string rfe = ReadFile("fes.rfe");
    EXPECT_EQ(rfe.rfind("[FES result file]\n   type = straight\n   time = ", 0), 0u);
    EXPECT_NE(rfe.find("[case]\n   name = Case A\n[laminate]\n   name = Lam-1\n   time = lam-time\n"
                       "[load]\n   name = Second\n   time = t2\n[mesh]\n   NZE = 1\n   Z-BIAS = 100.000000\n"
                       "   NYSEC = 1\n   Y-SEC = 1.000000 4.000000\n\n[interface stresses]\n   type = unsymm\n"
                       "-y = 0.000000\n   sig_z = "),
              std::string::npos);
    // Two interfaces of an unsymmetric three-ply lay-up, nine nodes each.
    std::size_t sections = 0, rows = 0;
    for (std::size_t at = rfe.find("[interface stresses]"); at != std::string::npos;
         at = rfe.find("[interface stresses]", at + 1)) {
        ++sections;
    }
    for (std::size_t at = rfe.find("\n-y = "); at != std::string::npos; at = rfe.find("\n-y = ", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(sections, 2u);
    EXPECT_EQ(rows, 18u);
    EXPECT_EQ(rfe.substr(rfe.size() - 2), "\n\n");
    EXPECT_NE(rfe.find("-y = 5.000000\n"), std::string::npos);
}

TEST_F(FreeEdgeTest, InputAndSolverErrorsGoToTheLogAndFailTheRun)
{
    struct Case {
        void (*spoil)(FesInput&);
        const char* message;
    };
    const Case cases[] = {
        {[](FesInput& in) { in.model = "1 1\n100\n0 4\n0 0 10.0\n"; }, "Error: Missing/invalid MODEL data"},
        {[](FesInput& in) { in.model = "1 1\n100\n1 4\n2 0 10.0\n"; }, "Error: Missing/invalid MODEL data"},
        {[](FesInput& in) { in.model = "1 2\n40 40\n1 4\n0 0 10.0\n"; },
         "Z-BIAS shares sum to 80 percent instead of 100"},
        {[](FesInput& in) { in.model = "1 2\n60 60\n1 4\n0 0 10.0\n"; }, "Error: Missing/invalid MODEL data"},
        {[](FesInput& in) { in.materials = "1\nseven\nIso\n1 2\n"; }, "Error: Missing/invalid MATERIAL data"},
        {[](FesInput& in) { in.loads = "1\nTension\nt\nrows\n"; }, "Error: Missing/invalid LOAD data"},
        {[](FesInput& in) { in.layup = "1\n1 3 0 0.5 0\n"; }, "Error: Missing/invalid PLY data"},
        {[](FesInput& in) { in.materials = "1\n7\nVoid\n0 0 0 0 0 0 0 0 0\n"; }, "Error: Solver error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FesInput input;
        c.spoil(input);
        Write(input);
        EXPECT_EQ(RunFesAnalysis(), 0);
        EXPECT_NE(ReadFile("fes.log").find(c.message), std::string::npos);
    }
    std::ofstream(dir + "/fes.in") << "[CASE]\nCase\ndescription\ninfo\nnone\n0\n";
    EXPECT_EQ(RunFesAnalysis(), 0);
    EXPECT_NE(ReadFile("fes.log").find("Error: Missing/invalid CASE data"), std::string::npos);
    std::ofstream(dir + "/fes.in") << "[CASE]\nCase\ndescription\ninfo\n0\n0\n";
    EXPECT_EQ(RunFesAnalysis(), 1);
}

TEST_F(FreeEdgeTest, AModelBeyondTheBandLimitIsRefusedBeforeAssembly)
{
    // Two plies of ten sub-layers over 8000 elements across: the nodes are
    // numbered across the width row by row, so the band spans a node row and
    // the stiffness would take some 8.6e11 bytes.
    FesInput input;
    input.model = "1 10\n10 10 10 10 10 10 10 10 10 10\n1 8000\n0 0 10.0\n";
    Write(input);
    EXPECT_EQ(RunFesAnalysis(), 0);
    EXPECT_EQ(FesModelTooLarge, 1);
    EXPECT_NE(ReadFile("fes.log").find("Error: Error at assembly phase"), std::string::npos);
}

TEST_F(FreeEdgeTest, UserStopEndsTheRunWithoutResultYetReportsItsEnd)
{
    Write(FesInput{});
    int savedMode = RunMode;
    RunMode = 0;
    SetAnalysisRunState(nullptr, 1, 0);
    AnalysisRunState.cancel = 1;
    EXPECT_EQ(RunFesAnalysis(), 1);
    EXPECT_EQ(FesUserStopped, 1);
    std::ifstream rfe(dir + "/fes.rfe");
    EXPECT_FALSE(rfe.is_open());
    // A pure batch run never heeds the cancel flag.
    RunMode = RUN_BATCH;
    EXPECT_EQ(RunFesAnalysis(), 1);
    EXPECT_EQ(FesUserStopped, 0);
    EXPECT_NE(ReadFile("fes.rfe").find("[interface stresses]"), std::string::npos);
    RunMode = savedMode;
    SetAnalysisRunState(nullptr, 1, 0);
}

TEST_F(FreeEdgeTest, PlyMaterialsAreSharedByMaterialAndAngle)
{
    FesInput input;
    input.layup = "4\n1 0 0 0.5 0\n2 0 90 0.5 0\n3 0 0 0.5 0\n4 0 90 0.5 0\n";
    Write(input);
    FesContext ctx;
    Solve(ctx);
    ASSERT_EQ(FesRunStatus, 0);
    ASSERT_EQ(ctx.materials.size(), 2u);
    EXPECT_EQ(ctx.laminate.layup[2].plyMaterial, 0);
    EXPECT_EQ(ctx.laminate.layup[3].plyMaterial, 1);
    // 90 degrees exchanges the x and y terms.
    std::array<double, 36> S{};
    S[0] = 140;
    S[7] = 12;
    std::array<double, 36> R = RotateFesStiffness(S, 90.0);
    EXPECT_NEAR(R[0], 12, 1e-12);
    EXPECT_NEAR(R[7], 140, 1e-12);
}

TEST(FesBandLimit, ExactlyTheLimitFits)
{
    EXPECT_TRUE(FesBandStorageFits(225, 1000000));
    EXPECT_FALSE(FesBandStorageFits(225, 1000001));
    EXPECT_FALSE(FesBandStorageFits(100000, 100000));
}

} // namespace
