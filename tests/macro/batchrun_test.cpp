// End-to-end tests: the program run with -b on a batch file whose `do` lines
// run report macros of the batch folder and write their pages as text.
#include "batchrun_support.h"

#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>

namespace {

class MacroBatchRunTest : public ProgramBatchRun {
protected:
    void SetUp() override
    {
        home_.Write("korvanrc", "MacroPath=\"" + work_.path() + "\"\n");
        work_.Write("parts.kmf", "menuid none\ntitle Parts\ntype Vnone\n"
                                 "\"included\" ( 0 1 rcl ) \n");
    }
};

TEST_F(MacroBatchRunTest, DoWritesTheReportOfAMacroAndAppendsWithPlus)
{
    work_.Write("report.kmf",
                "menuid none\n"
                "title \"Test report\"\n"
                "type Vnone\n"
                "# constants, conditions, expressions and the value stores\n"
                "\"Stress group\" ( ST_FIRST ) \n"
                "if ( LT_SOLID LT_MIXED + 3 = ) then \"sum ok\" else \"sum wrong\" endif\n"
                "( 2.5 4 * ) ( 7 2 mod ) ( 30 sin ) \n"
                "( 42 0 1 sto ) ( 0 1 rcl ) \n"
                "include parts.kmf\n");

    ASSERT_EQ(RunBatch("do \"Test report\" out.txt\ndo report.kmf +out.txt\n"), 0) << Log();

    const std::string page = "Stress group1\nsum ok\n1010.5\n42\nincluded42\n";
    EXPECT_EQ(ReadWholeFile(work_ / "out.txt"), page + page);
}

TEST_F(MacroBatchRunTest, AMacroThatFailsWritesItsReportAndInterruptsTheBatchFile)
{
    work_.Write("broken.kmf", "menuid none\ntitle Broken\ntype Vnone\n\"before\"\n  nonsense\n");
    work_.Write("stops.kmf", "menuid none\ntitle Stops\ntype Vnone\n\"before\" ( 1 0 / )\n");

    EXPECT_EQ(RunBatch("do Broken out.txt\n"), 1);
    const std::string broken = work_ / "broken.kmf";
    EXPECT_EQ(ReadWholeFile(work_ / "out.txt"),
              "PARSE file " + broken + ": unknown string >nonsense< in line 5\n"
              "Error in file " + broken + " on line 5:\n  nonsense\n--^\n");
    EXPECT_NE(Log().find("Error: Macro 'Broken' not run (compile error in file '" + broken + "' on line 5)"),
              std::string::npos)
        << Log();

    EXPECT_EQ(RunBatch("do Stops out.txt\n"), 1);
    EXPECT_NE(ReadWholeFile(work_ / "out.txt").find("Division by zero.\nRUNTIME ERROR"), std::string::npos);
    EXPECT_NE(Log().find("Error: Macro 'Stops' stopped by a runtime error (file '" + work_ / "stops.kmf" + "')"),
              std::string::npos)
        << Log();

    // An error in an included file names that file and the macro that includes it.
    work_.Write("bad.kmi", "\"inside\"\n  nonsense\n");
    work_.Write("includes.kmf", "menuid none\ntitle Includes\ntype Vnone\ninclude bad.kmi\n");
    EXPECT_EQ(RunBatch("do Includes out.txt\n"), 1);
    EXPECT_NE(Log().find("Error: Macro 'Includes' not run (compile error in file '" + work_ / "bad.kmi"
                         + "' on line 2, included by '" + work_ / "includes.kmf" + "')"),
              std::string::npos)
        << Log();
}

// Nobody answers in a batch run: a selection takes the entries `def`
// preselected; without one the macro makes no page and the batch file stops.
TEST_F(MacroBatchRunTest, ASelectionTakesThePreselectedEntriesOrStopsTheBatchFile)
{
    const std::string entries = "select \"Values\"\nlaminate.h \"first\"\nlaminate.Name \"second\"\n";
    const std::string body = "selectend\nfor.select\nselect.text\nforend.select\n";
    work_.Write("chosen.kmf", "menuid none\ntitle Chosen\ntype Vnone\n" + entries + "def\n" + body);
    work_.Write("open.kmf", "menuid none\ntitle Open\ntype Vnone\n" + entries + body);

    ASSERT_EQ(RunBatch("do Chosen out.txt\n"), 0) << Log();
    EXPECT_EQ(ReadWholeFile(work_ / "out.txt"), "second\n");
    EXPECT_NE(Log().find("takes the preselected entries"), std::string::npos) << Log();

    EXPECT_EQ(RunBatch("do Open open.txt\ndo Chosen after.txt\n"), 1);
    EXPECT_FALSE(std::filesystem::exists(work_ / "open.txt"));
    EXPECT_FALSE(std::filesystem::exists(work_ / "after.txt")) << "the batch file stopped";
    EXPECT_NE(Log().find("no entry preselected"), std::string::npos) << Log();
}

// A batch file that a macro runs works in its own folder; the macro and the
// outer batch file then go on in theirs.
TEST_F(MacroBatchRunTest, RunbatchRunsTheFileInItsFolderAndPutsTheFolderBack)
{
    work_.Write("sub/inner.kba", "do Parts inner.txt\n");
    work_.Write("nested.kmf", "menuid none\ntitle Nested\ntype Vnone\n\"before\"\nrunbatch sub/inner.kba\n\"after\"\n");

    ASSERT_EQ(RunBatch("do Nested out.txt\ndo Parts second.txt\n"), 0) << ReadWholeFile(home_ / "output.txt");
    EXPECT_EQ(ReadWholeFile(work_ / "out.txt"), "before\nafter\n");
    EXPECT_TRUE(std::filesystem::exists(work_ / "sub/inner.txt"));
    EXPECT_TRUE(std::filesystem::exists(work_ / "second.txt"));
}

} // namespace

namespace {

// A plate result read by a report macro after initanalysis: the first read
// runs the plate analysis (each run states its memory requirement once), the
// further reads take its result item.
TEST_F(MacroBatchRunTest, APlateResultReadTwiceRunsThePlateOnce)
{
    work_.Write("ply.txt", "name CFRP\nphys unidirectional\nmech orthotropic\nt 0.125\n"
                           "E_1 1.4e5\nE_2 9000\nG_12 4600\nG_23 3500\nG_31 4600\nnu_12 0.3\n");
    work_.Write("lam.txt", "name T\nCFRP 0\nCFRP 90\nCFRP 90\nCFRP 0\n");
    // Plate sides and pressures are read as given (metres, pascals); only the
    // ply thickness is scaled by the batch length unit.
    work_.Write("plate.txt", "name P1\nlaminate T\nedgesupport ssss\na 0.4\nb 0.3\n");
    work_.Write("pload.txt", "name L1\np00 1e4\np0b 1e4\npa0 1e4\npab 1e4\n");
    work_.Write("deflection.kmf", "menuid none\ntitle Deflection\ntype Vnone\n"
                                  "\"w \" plate.w_max\n\"w \" plate.w_max\n\"x \" plate.x_max_w\n");
    ASSERT_EQ(RunBatch("read ply ply.txt\nread laminate lam.txt\nread plate plate.txt\nread plateload pload.txt\n"
                       "initanalysis plate_tload_lrsp P1 L1\ndo Deflection out.txt\n"),
              0)
        << Log();
    std::istringstream page(ReadWholeFile(work_ / "out.txt"));
    std::string first, second, position;
    std::getline(page, first);
    std::getline(page, second);
    std::getline(page, position);
    EXPECT_EQ(first.rfind("w ", 0), 0u);
    EXPECT_NE(first, "w ");
    EXPECT_EQ(second, first);
    EXPECT_EQ(position, "x 200.00") << "the centre of the 400 mm side, in millimetres";
    const std::string output = ReadWholeFile(home_ / "output.txt");
    size_t runs = 0;
    for (size_t at = output.find("FES memory requirement"); at != std::string::npos;
         at = output.find("FES memory requirement", at + 1))
        ++runs;
    EXPECT_EQ(runs, 1u) << output;
}


// A plate result shown after a new run or an edit is computed anew, however
// soon after the last run: a linear plate under one pressure, twice it, the
// first again and the second again, then the second load edited to three
// times the first. The deflection follows the pressure.
TEST_F(MacroBatchRunTest, APlateResultAfterANewRunOrAnEditIsComputedAnew)
{
    work_.Write("ply.txt", "name CFRP\nphys unidirectional\nmech orthotropic\nt 0.125\n"
                           "E_1 1.4e5\nE_2 9000\nG_12 4600\nG_23 3500\nG_31 4600\nnu_12 0.3\n");
    work_.Write("lam.txt", "name T\nCFRP 0\nCFRP 90\nCFRP 90\nCFRP 0\n");
    work_.Write("plate.txt", "name P1\nlaminate T\nedgesupport ssss\na 0.4\nb 0.3\n");
    work_.Write("one.txt", "name L1\np00 1e4\np0b 1e4\npa0 1e4\npab 1e4\n");
    work_.Write("two.txt", "name L2\np00 2e4\np0b 2e4\npa0 2e4\npab 2e4\n");
    work_.Write("deflection.kmf", "menuid none\ntitle Deflection\ntype Vnone\nplate.w_max\n");
    std::string runs;
    for (const char* step : {"L1 w1", "L2 w2", "L1 w3", "L2 w4"}) {
        const std::string words(step);
        runs += "initanalysis plate_tload_lrsp P1 " + words.substr(0, 2) + "\ndo Deflection " + words.substr(3) +
                ".txt\n";
    }
    ASSERT_EQ(RunBatch("read ply ply.txt\nread laminate lam.txt\nread plate plate.txt\nread plateload one.txt\n"
                       "read plateload two.txt\n" + runs +
                       "set VRTL_p00 3e4\nset VRTL_p0b 3e4\nset VRTL_pa0 3e4\nset VRTL_pab 3e4\n"
                       "do Deflection w5.txt\n"),
              0)
        << Log();
    auto w = [&](const char* name) { return std::strtod(ReadWholeFile(work_ / name).c_str(), nullptr); };
    ASSERT_GT(w("w1.txt"), 0.0) << ReadWholeFile(work_ / "w1.txt");
    EXPECT_NEAR(w("w2.txt") / w("w1.txt"), 2.0, 0.02);
    EXPECT_EQ(ReadWholeFile(work_ / "w3.txt"), ReadWholeFile(work_ / "w1.txt"));
    EXPECT_EQ(ReadWholeFile(work_ / "w4.txt"), ReadWholeFile(work_ / "w2.txt"));
    EXPECT_NEAR(w("w5.txt") / w("w1.txt"), 3.0, 0.03);
}

// The same for buckling under in-plane loads: a square simply supported plate
// of an isotropic material under uniaxial and equal biaxial compression in
// turn, then the plate made twice as wide. The factors follow the closed
// forms lambda = k pi^2 D / (b^2 N) with k = 4 (uniaxial) and k = 2 (equal
// biaxial), D = E t^3 / (12 (1 - nu^2)).
TEST_F(MacroBatchRunTest, ABucklingFactorAfterANewRunOrAnEditIsComputedAnew)
{
    const double E = 70e9, nu = 0.3, t = 8 * 0.25e-3, b = 0.3, N = 1e4;
    work_.Write("ply.txt", "name Alu\nphys unidirectional\nmech orthotropic\nt 0.25\n"
                           "E_1 70000\nE_2 70000\nG_12 26923.0769\nG_23 26923.0769\nG_31 26923.0769\nnu_12 0.3\n");
    work_.Write("lam.txt", "name T\nAlu 0\nAlu 0\nAlu 0\nAlu 0\nAlu 0\nAlu 0\nAlu 0\nAlu 0\n");
    work_.Write("plate.txt", "name P1\nlaminate T\nedgesupport ssss\na 0.3\nb 0.3\n");
    work_.Write("uni.txt", "name Uni\n-10000 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n");
    work_.Write("bi.txt", "name Bi\n-10000 0\n-10000 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n");
    work_.Write("factor.kmf", "menuid none\ntitle Factor\ntype Vnone\nplate.lambda\n");
    std::string runs;
    for (const char* step : {"Uni f1", "Bi f2", "Uni f3", "Bi f4"}) {
        const std::string words(step);
        const size_t blank = words.find(' ');
        runs += "initanalysis plate_iload_buckling P1 " + words.substr(0, blank) + "\ndo Factor " +
                words.substr(blank + 1) + ".txt\n";
    }
    ASSERT_EQ(RunBatch("read ply ply.txt\nread laminate lam.txt\nread plate plate.txt\nread load uni.txt\n"
                       "read load bi.txt\n" + runs + "set VRT_b 0.6\ndo Factor f5.txt\n"),
              0)
        << Log();
    auto factor = [&](const char* name) { return std::strtod(ReadWholeFile(work_ / name).c_str(), nullptr); };
    const double D = E * t * t * t / (12.0 * (1.0 - nu * nu));
    const double pi2 = std::numbers::pi * std::numbers::pi;
    ASSERT_GT(factor("f1.txt"), 0.0) << ReadWholeFile(work_ / "f1.txt");
    EXPECT_NEAR(factor("f1.txt"), 4.0 * pi2 * D / (b * b * N), 0.03 * factor("f1.txt"));
    EXPECT_NEAR(factor("f2.txt"), 2.0 * pi2 * D / (b * b * N), 0.03 * factor("f2.txt"));
    EXPECT_EQ(ReadWholeFile(work_ / "f3.txt"), ReadWholeFile(work_ / "f1.txt"));
    EXPECT_EQ(ReadWholeFile(work_ / "f4.txt"), ReadWholeFile(work_ / "f2.txt"));
    // Twice as wide under equal biaxial compression: lambda = pi^2 D (m^2 / a^2
    // + n^2 / (2 b)^2) / N, least for m = n = 1 at 1.25 pi^2 D / (b^2 N).
    EXPECT_NEAR(factor("f5.txt"), 1.25 * pi2 * D / (b * b * N), 0.03 * factor("f5.txt"));
}

} // namespace
