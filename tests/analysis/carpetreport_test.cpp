// The shipped carpet plot report: OK in the specification dialog runs it on
// the chosen ply and the page lists the laminates of one orientation; run as
// a batch macro it draws every curve of the grid with its label. Values are
// checked against laminate theory and the maximum stress criterion worked by
// hand (Jones, Mechanics of Composite Materials, 4.2 and 2.9).
#include "spec_fixture.h"

#include "failure/crossply_fixture.h"
#include "macro/macro_support.h"
#include "support/failuresetup.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

const std::string CarpetMacro = std::string(KORVAN_BIN_DIR) + "/macros/lamcarpet.kmf";

class CarpetReportTest : public SpecDialogTest {
protected:
    void TearDown() override
    {
        RegisterAnalysisSpecDialog(63, nullptr);
        FreeDoubleStore();
        MacroSelectionList().clear();
        SpecDialogTest::TearDown();
    }
    static void Pick(int id, int row)
    {
        AppCombo_SetIndex(AppGetControl(Opened(), id), row);
        AppDispatchMessage(AnyWidget(Opened()), id, EV_COMBO_PICKED);
    }
    // The number printed after the row's first cell (page rows join cells
    // with "|", a page file with blanks or tabs).
    static double Printed(const std::vector<std::string>& rows, const std::string& first)
    {
        for (const std::string& row : rows) {
            const size_t at = row.find(first);
            if (at == std::string::npos)
                continue;
            const size_t number = row.find_first_not_of(" |\t", at + first.size());
            if (number != std::string::npos)
                return std::atof(row.c_str() + number);
        }
        ADD_FAILURE() << "no row " << first << " in " << ::testing::PrintToString(rows);
        return 0.0;
    }
    static double Shown(int var, double value) { return ConvertToUnit(GetVarQuantity(var), value); }
};

std::vector<std::string> LinesOfFile(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// OK in the dialog runs the shipped report on the chosen ply at theta: the
// printed values of the three laminates of one orientation are E1, E2 and the
// E_x of the balanced +-30 laminate.
TEST_F(CarpetReportTest, OkPrintsTheLaminatesOfOneOrientation)
{
    // The macro's own header files it under the carpet plot's menu slot.
    MacroRegistry = {MacroFileEntry{0, -1, CarpetMacro, {}, {}}};
    ASSERT_EQ(LoadMacroHeaders(1), 1);
    EXPECT_EQ(MacroRegistry[0].menuSlot, 63);
    EXPECT_EQ(MacroRegistry[0].viewType, 1);
    SpecDialogTest::Open<CarpetPlotDlgProc>("DEFPLYCARPLOT", IT_PLY);
    Type(136, "30");
    Pick(574, 1);
    Pick(575, 1);
    Pick(576, 2);
    char path[] = "/tmp/korvan-carpet-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ForcedMacroOutputFile = path;
    RecordedMessages().clear();
    Click(DLG_OK);
    ForcedMacroOutputFile.clear();
    const std::vector<std::string> rows = LinesOfFile(path);
    std::remove(path);
    const double e30 = InPlaneModuli(HandLayers({30.0, -30.0}, CarbonEpoxy))[0];
    const struct {
        const char* row;
        double expected;
    } cases[] = {{"100 % 0 deg", CarbonEpoxy.E1}, {"100 % 90 deg", CarbonEpoxy.E2}, {"100 % +-theta", e30}};
    for (const auto& c : cases)
        ExpectRelative(Printed(rows, c.row), Shown(VRL_E_k_0_x, c.expected), 1e-5, 0.0, c.row);
    // The page was written from the dialog's choices, and the options are
    // as the dialog left them.
    EXPECT_EQ(GetItemDoubleVar(VRG_PlyAngle, options), 30.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_crp_delta0, options), 20.0);
    EXPECT_EQ(GetItemDoubleVar(VRG_crp_deltath, options), 10.0);
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 1);
}

// Run as a batch macro from the options alone: the plot holds every curve
// (family by family, each labelled), and a grid point with all four layers
// is the laminate stress at first-ply failure of that lay-up.
TEST_F(CarpetReportTest, TheBatchReportPlotsTheStrengthOfEveryGridLaminate)
{
    MakeUnidirectionalPly(plyA);
    AddStrengthSets(plyA, {{VRS_s1t, Xt}, {VRS_s1c, Xc}, {VRS_s2t, Yt}, {VRS_s2c, Yc}, {VRS_s6, S12}});
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    SetItemStringVar(VRG_crp_PlyName, options, "A");
    SetItemStringVar(VRG_crp_resname, options, "sig_xt,FPF");
    SetItemIntVar(VRG_crp_resitem, VRG_crp_sigxt, options);
    SetItemDoubleVar(20.0, VRG_crp_delta0, options);
    SetItemDoubleVar(20.0, VRG_crp_delta90, options);
    SetItemDoubleVar(10.0, VRG_crp_deltath, options);
    SetItemDoubleVar(30.0, VRG_PlyAngle, options);
    DeleteArray(&AnalysisSelection.values);
    AnalysisSelection.values = Doubles({30.0});
    MacroRegistry = {MacroFileEntry{63, 1, CarpetMacro, "Carpet plot", ""}};
    ResultPage* page = ExecuteMacro(0, nullptr);
    ASSERT_NE(page, nullptr);
    const std::vector<std::vector<double>> plotted = page->plot.rows;
    const std::vector<std::string> legend = page->plot.stringStore;
    const std::vector<std::string> rows = PageRows(page);
    FreeResultPage(page);
    // Rows 1 to 5: 0-degree shares 0 .. 80; rows 6 to 10: 90-degree shares.
    ASSERT_EQ(plotted.size(), 11u) << ::testing::PrintToString(rows);
    ASSERT_EQ(legend.size(), 10u);
    EXPECT_EQ(legend[1], "  20%  0\xC2\xB0");
    EXPECT_EQ(legend[6], "  20% 90\xC2\xB0");
    // 20 % 0 degrees, 20 % +-30 degrees, 60 % 90 degrees: row 2, x = 20.
    const double h = 1e-3;
    std::vector<HandLayer> layers = HandLayers({0.0, 30.0, -30.0, 90.0}, CarbonEpoxy);
    const double shares[] = {0.2, 0.1, 0.1, 0.6};
    for (size_t k = 0; k < layers.size(); ++k)
        layers[k].ply.t = shares[k] * h;
    const double sigma = LaminateMaxStressRF(layers, {1.0, 0.0, 0.0}) / h;
    ASSERT_GT(plotted[9].size(), 3u);
    EXPECT_EQ(plotted[0][3], 20.0);
    ExpectRelative(plotted[2][3], Shown(VRG_crp_sigxt, sigma), 1e-9, 0.0, "20/20/60");
    // The same lay-up on the curve of 60 % 90 degrees (row 9).
    ExpectRelative(plotted[9][3], Shown(VRG_crp_sigxt, sigma), 1e-9, 0.0, "family 2");
    // The printed 0-degree laminate fails at the fibre strength.
    ExpectRelative(Printed(rows, "100 % 0 deg"), Shown(VRG_crp_sigxt, Xt), 1e-5, 0.0, "0");
    EXPECT_EQ(GetItemCount(IT_LAMINATE), 1);
    EXPECT_EQ(GetItemCount(IT_LOADING), 1);
}

} // namespace
