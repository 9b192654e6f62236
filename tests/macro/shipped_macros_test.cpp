// The report macros shipped in the macro folder: every one has a good header,
// compiles and runs on a small case without error lines, and the quick start
// batch file writes its report.
#include "batchrun_support.h"

#include "macro/macro.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

const std::string ShippedMacroFolder = std::string(KORVAN_BIN_DIR) + "/macros";
const std::string ExamplesFolder = std::string(KORVAN_TEST_DATA_DIR) + "/../../examples";

std::vector<std::string> ShippedMacroFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedMacroFolder))
        if (entry.path().extension() == ".kmf")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ShippedMacros : public ProgramBatchRun {
protected:
    void SetUp() override
    {
        home_.Write("korvanrc", "MacroPath=\"" + ShippedMacroFolder + "\"\n");
        for (const char* name : {"quickstart_ply.txt", "quickstart_laminate.txt", "quickstart_load.txt"})
            work_.Write(name, ReadWholeFile(ExamplesFolder + "/" + name));
    }
};

TEST_F(ShippedMacros, EveryMacroHasAGoodHeader)
{
    const std::vector<std::string> names = ShippedMacroFiles();
    ASSERT_GE(names.size(), 11u);
    ScratchFolder home;
    home.Write("korvanrc", "MacroPath=\"" + ShippedMacroFolder + "\"\n");
    for (const std::string& name : names) {
        MacroRegistry.clear();
        MacroRegistry.push_back(MacroFileEntry{0, -1, ShippedMacroFolder + "/" + name, {}, {}});
        EXPECT_EQ(LoadMacroHeaders(1), 1) << name;
        EXPECT_FALSE(MacroRegistry.empty() || MacroRegistry[0].title.empty()) << name;
    }
    FreeMacroRegistry();
}

// The reports of analyses that need an object a small case of plies,
// laminates and loads cannot hold (the layer drop-off of the drop-off
// dialog, the bonded joints), tested with their analyses.
bool NeedsAnalysisObject(const std::string& name)
{
    return name == "layerdropoff.kmf" || name.rfind("bjoint_", 0) == 0;
}

TEST_F(ShippedMacros, EveryMacroRunsOnASmallCaseWithoutErrorLines)
{
    std::string batch = "read ply quickstart_ply.txt\nread laminate quickstart_laminate.txt\n"
                        "read load quickstart_load.txt\nselect laminate QI-8\nselect load Biaxial\n";
    std::vector<std::string> names = ShippedMacroFiles();
    std::erase_if(names, NeedsAnalysisObject);
    for (const std::string& name : names)
        batch += "do " + name + " " + name + ".txt\n";
    ASSERT_EQ(RunBatch(batch), 0) << Log();
    for (const std::string& name : names) {
        const std::string page = ReadWholeFile(work_ / (name + ".txt"));
        EXPECT_FALSE(page.empty()) << name;
        for (const char* error : {"Error in file", "RUNTIME ERROR", "PARSE file", "Error: "})
            EXPECT_EQ(page.find(error), std::string::npos) << name << ":\n" << page;
    }
}

TEST_F(ShippedMacros, AMisspeltKeywordStopsTheBatchRunWithItsFileAndLine)
{
    work_.Write("misspelt.kmf", "menuid none\ntitle Misspelt\ntype Vnone\nfont.normal\nlaminat.h\n");
    EXPECT_EQ(RunBatch("do Misspelt out.txt\ndo lam2d.kmf never.txt\n"), 1);
    const std::string macro = work_ / "misspelt.kmf";
    EXPECT_NE(ReadWholeFile(work_ / "out.txt").find("Error in file " + macro + " on line 5:"), std::string::npos);
    EXPECT_NE(Log().find(macro + "' on line 5"), std::string::npos) << Log();
    EXPECT_FALSE(std::filesystem::exists(work_ / "never.txt"));
}

TEST_F(ShippedMacros, ABatchFolderMacroWinsOverAShippedOneOfTheSameTitle)
{
    work_.Write("own.kmf", "menuid lam2d\ntitle \"Laminate properties\"\ntype Vnone\n\"own report\"\n");
    ASSERT_EQ(RunBatch("do \"Laminate properties\" out.txt\ndo lam2d.kmf shipped.txt\n"), 0) << Log();
    EXPECT_EQ(ReadWholeFile(work_ / "out.txt"), "own report\n");
    EXPECT_NE(ReadWholeFile(work_ / "shipped.txt").find("Properties of laminate"), std::string::npos);
}

} // namespace

namespace {

// The membrane stiffness of the quick start's [0/45/-45/90]s laminate of
// 0.125 mm plies, from the ply constants by classical laminate theory.
struct QuickStartLaminate {
    double A[3][3] = {};

    QuickStartLaminate()
    {
        const double E1 = 1.4e11, E2 = 9e9, G12 = 4.6e9, nu12 = 0.3, t = 0.000125;
        const double nu21 = nu12 * E2 / E1;
        const double Q11 = E1 / (1 - nu12 * nu21), Q22 = E2 / (1 - nu12 * nu21);
        const double Q12 = nu12 * E2 / (1 - nu12 * nu21), Q66 = G12;
        for (double degrees : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0}) {
            const double theta = degrees * M_PI / 180.0;
            const double c = std::cos(theta), s = std::sin(theta);
            const double Qbar11 = Q11 * c * c * c * c + 2 * (Q12 + 2 * Q66) * s * s * c * c + Q22 * s * s * s * s;
            const double Qbar22 = Q11 * s * s * s * s + 2 * (Q12 + 2 * Q66) * s * s * c * c + Q22 * c * c * c * c;
            const double Qbar12 = (Q11 + Q22 - 4 * Q66) * s * s * c * c + Q12 * (s * s * s * s + c * c * c * c);
            const double Qbar66 = (Q11 + Q22 - 2 * Q12 - 2 * Q66) * s * s * c * c + Q66 * (s * s * s * s + c * c * c * c);
            const double Qbar16 = (Q11 - Q12 - 2 * Q66) * s * c * c * c + (Q12 - Q22 + 2 * Q66) * s * s * s * c;
            const double Qbar26 = (Q11 - Q12 - 2 * Q66) * s * s * s * c + (Q12 - Q22 + 2 * Q66) * s * c * c * c;
            const double Qbar[3][3] = {{Qbar11, Qbar12, Qbar16}, {Qbar12, Qbar22, Qbar26}, {Qbar16, Qbar26, Qbar66}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    A[i][j] += Qbar[i][j] * t;
        }
    }
};

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST_F(ShippedMacros, TheQuickStartReportHoldsTheStiffnessAndStrainsOfClassicalLaminateTheory)
{
    for (const char* name : {"quickstart.kba", "quickstart_steps.kba"})
        work_.Write(name, ReadWholeFile(ExamplesFolder + "/" + name));
    ASSERT_EQ(RunBatch(ReadWholeFile(ExamplesFolder + "/quickstart.kba")), 0) << Log();
    const std::string report = ReadWholeFile(work_ / "report.txt");
    const QuickStartLaminate laminate;
    EXPECT_NE(report.find(Printed("%g", laminate.A[0][0])), std::string::npos) << report;
    EXPECT_NE(report.find(Printed("%g", laminate.A[0][1])), std::string::npos) << report;
    EXPECT_NE(report.find(Printed("%g", laminate.A[2][2])), std::string::npos) << report;

    // Mid-plane strains of the in-plane load: eps = A^-1 N (the laminate is
    // balanced and symmetric, so A16 = A26 = 0 and B = 0).
    const double N[2] = {1e5, 5e4};
    const double det = laminate.A[0][0] * laminate.A[1][1] - laminate.A[0][1] * laminate.A[0][1];
    const double epsX = (laminate.A[1][1] * N[0] - laminate.A[0][1] * N[1]) / det;
    const double epsY = (laminate.A[0][0] * N[1] - laminate.A[0][1] * N[0]) / det;
    const double gammaXY = 2e4 / laminate.A[2][2];
    EXPECT_NE(report.find("eps_x     " + Printed("%.4f", 100 * epsX) + " %"), std::string::npos) << report;
    EXPECT_NE(report.find("eps_y     " + Printed("%.4f", 100 * epsY) + " %"), std::string::npos) << report;
    EXPECT_NE(report.find("gamma_xy  " + Printed("%.4f", 100 * gammaXY) + " %"), std::string::npos) << report;

    // The 90 degree layers in ply axes: eps_1 = eps_y, eps_2 = eps_x,
    // gamma_12 = -gamma_xy; their stresses are Q eps.
    const double E1 = 1.4e11, E2 = 9e9, G12 = 4.6e9, nu12 = 0.3;
    const double denominator = 1 - nu12 * nu12 * E2 / E1;
    const double sigma1 = (E1 * epsY + nu12 * E2 * epsX) / denominator;
    const double sigma2 = (nu12 * E2 * epsY + E2 * epsX) / denominator;
    const double tau12 = -G12 * gammaXY;
    const std::string plyStresses = report.substr(report.find("Layer stresses in ply axes"));
    for (double stress : {sigma1, sigma2, tau12})
        EXPECT_NE(plyStresses.find(Printed("%.2f", stress / 1e6)), std::string::npos) << stress << "\n" << report;

    // They fail first, by Puck's inter-fibre mode A (sigma_2 >= 0) with the
    // p_TII+ of 0.3 of plies not marked carbon, Y_t 50 MPa and S 80 MPa; the
    // fibre stress is too small to weaken them (|sigma_1| / F < 0.5 X_t).
    const double Yt = 5e7, S = 8e7, p = 0.3;
    const double F = std::sqrt(std::pow(tau12 / S, 2) + std::pow((1 - p * Yt / S) * sigma2 / Yt, 2)) + p * sigma2 / S;
    ASSERT_LT(std::fabs(sigma1) / F, 0.5 * 2e9);
    EXPECT_NE(report.find("Reserve factor    " + Printed("%.2f", 1 / F)), std::string::npos) << report;
    const std::string layerFactors = report.substr(report.find("Reserve factors of the layers"));
    EXPECT_NE(layerFactors.find("RF top  RF bottom"), std::string::npos) << report;
    EXPECT_EQ(report.find("Undefined"), std::string::npos) << report;
    EXPECT_NE(report.find("0.125"), std::string::npos) << report; // the lay-up keeps the ply thickness
    for (const char* negativeZero : {" -0 ", " -0\n"}) // the zeros of the B matrix and its inverse
        EXPECT_EQ(report.find(negativeZero), std::string::npos) << report;
}

TEST_F(ShippedMacros, MidPlaneStressesGiveTheLayerMiddleReserveFactors)
{
    ASSERT_EQ(RunBatch("read ply quickstart_ply.txt\nread laminate quickstart_laminate.txt\n"
                       "read load quickstart_load.txt\nselect laminate QI-8\nselect load Biaxial\n"
                       "set VRG_StressPlaneM 1\ndo \"First-ply failure\" mid.txt\n"),
              0)
        << Log();
    const std::string report = ReadWholeFile(work_ / "mid.txt");
    EXPECT_NE(report.find("RF middle"), std::string::npos) << report;
    EXPECT_EQ(report.find("RF top"), std::string::npos) << report;
    EXPECT_EQ(report.find("Undefined"), std::string::npos) << report;
}

// A batch report that reads a laminate's reserve factor where no load brings
// failure (a load of zeros) warns as the analyses do: once, counted, naming
// the laminate, the load and the reason; the log ended "(No errors or
// warnings:)" before.
TEST_F(ShippedMacros, AReportReadingAnUnboundedReserveFactorWarnsOnce)
{
    work_.Write("zero.txt", "name Zero\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n");
    ASSERT_EQ(RunBatch("read ply quickstart_ply.txt\nread laminate quickstart_laminate.txt\n"
                       "read load zero.txt\nselect laminate QI-8\nselect load Zero\n"
                       "do \"First-ply failure\" fpf.txt\n"),
              0)
        << Log();
    const std::string log = Log();
    const std::string warning = "Warning: Laminate QI-8, laminate load Zero: the reserve factor is ";
    const size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << log;
    EXPECT_NE(log.find("(the forces and moments of the load's variable part are all zero)", at), std::string::npos)
        << log;
    EXPECT_NE(log.find("1 warning"), std::string::npos) << log;
    EXPECT_EQ(log.find("(No errors or warnings:)"), std::string::npos) << log;
}

} // namespace
