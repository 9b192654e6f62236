// The LS-DYNA export: its defaults while the orientation is undefined, the
// laminate results a preview or an export clears, the parameter dialog, the
// failures, and the shipped keyword file read back in FE units.
#include "feexchange_support.h"
#include "keyword_checker.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace fe_test;

constexpr int EntryList = 224;
constexpr int ParametersButton = 353;
constexpr int PreviewButton = 394;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LsDynaExportTest : public FeExchangeTest {
protected:
    int RunExport(int type, Driver driver, Drivers more = {}, const std::string& chosen = "")
    {
        AppHooks.fileDialog = [chosen](const std::string&, const std::string&, const std::string&,
                                       const std::string&) { return chosen; };
        Drivers drivers = {
            {"SELECTDLG",
             [](kvDialog* dialog) {
                 AppListBox_Select(0, AppGetControl(dialog, 106));
                 Click(dialog, 220);
                 Click(dialog, DLG_OK);
             }},
            {"FEXPORTNASTRANDLG", [this, driver](kvDialog* dialog) {
                 AppDeliverPostedMessages();
                 entries = DlgGetListStrings(AppGetControl(dialog, EntryList));
                 items = DlgGetListStrings(AppGetControl(dialog, 106));
                 title = AppGetWindowTitle(AnyWidget(dialog));
                 driver(dialog);
             }}};
        for (auto& [name, more_driver] : more)
            drivers[name] = more_driver;
        return RunDriven(drivers, [&] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportLsDynaDlgProc, type); });
    }

    static void Cancel(kvDialog* dialog) { Click(dialog, DLG_CANCEL); }
    Handle Options() { return GetCurrentItem(IT_FEXPORT); }
    int Var(int var) { return GetItemIntVar(Options(), var); }

    std::vector<std::string> entries, items;
    std::string title;
};

// The defaults come while the orientation is undefined, whatever item type
// the main window hands over; an orientation another target gave keeps them
// off.
TEST_F(LsDynaExportTest, DefaultsOnlyWhileTheOrientationIsUndefined)
{
    struct Case {
        int type;
        double orientation; // DBL_MAX: undefined
        int partId;
    };
    const Case cases[] = {{IT_PLY, DBL_MAX, 1}, {IT_LAMINATE, DBL_MAX, 1}, {IT_LAMINATE, 5.0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
        Handle options = CreateStoreItem(IT_FEXPORT);
        SetItemIntVar(VRX_ls_pid, 9, options);
        SetItemDoubleVar(c.orientation, VRX_orientation, options);
        EXPECT_EQ(RunExport(c.type, Cancel), DLG_CANCEL);
        EXPECT_EQ(title, "FE Export - LS-DYNA");
        EXPECT_EQ(entries, std::vector<std::string>{"PART_COMP"});
        EXPECT_EQ(items, std::vector<std::string>{"L"});
        EXPECT_EQ(Var(VRX_ls_pid), c.partId);
        const bool defaults = c.partId == 1;
        EXPECT_EQ(Var(VRX_ls_mid), defaults ? 1 : 0);
        EXPECT_EQ(Var(VRX_ls_shrf), defaults ? 2 : 0);
        EXPECT_EQ(Var(VRX_ls_nloc), defaults ? 1 : 0);
        EXPECT_EQ(Var(VRX_ls_elform), defaults ? 2 : 0);
        EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), defaults ? 0.0 : c.orientation);
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// Preview deletes the current laminate's results and makes the orientation
// the laminate angle, with no applicability check; without a macro it says so.
TEST_F(LsDynaExportTest, PreviewClearsTheLaminateResults)
{
    MacroRegistry.clear();
    MacroRegistryExists = true;
    RunExport(IT_LAMINATE, Cancel);
    SetItemDoubleVar(12.0, VRX_orientation, Options());
    SetCurrentItem(laminate);
    ASSERT_NE(CreateStoreItem(IT_LAMRES), nullptr);
    ASSERT_NE(GetNthItem(0, IT_LAMRES), nullptr);
    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        Click(dialog, PreviewButton);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(GetNthItem(0, IT_LAMRES), nullptr);
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), 12.0);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"No output macro for LS-DYNA Part Composite"});

    // OK with a file writes nothing and adds the writer's message.
    RecordedMessages().clear();
    const std::string path = scratch / "x.k";
    RunExport(IT_LAMINATE, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path);
    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string>{"No output macro for LS-DYNA Part Composite", "Error running macro"}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LsDynaExportTest, ParameterDialogShowsStoresAndRefuses)
{
    RunExport(IT_LAMINATE, Cancel);
    SetItemIntVar(VRX_ls_hgid, 4, Options());
    Drivers params = {{"LSDYNADLG", [](kvDialog* dialog) {
                           EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "FE Export LS-DYNA Parameters");
                           EXPECT_EQ(*AppCombo_GetText(AppGetControl(dialog, 1322)), "2-Belytschko-Tsai");
                           EXPECT_EQ(*AppCombo_GetText(AppGetControl(dialog, 1320)), "isotropic");
                           EXPECT_EQ(*AppCombo_GetText(AppGetControl(dialog, 1323)), "mid-surface");
                           EXPECT_EQ(Text(dialog, 1324), "4");
                           EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 622)));
                           EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 624)));
                           Pick(dialog, 627, 1); // "58" for the UD row only
                           EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 622)));
                           EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 624)));
                           EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 629)));
                           Pick(dialog, 1322, 4);
                           Type(dialog, 1220, "30");
                           Type(dialog, 1321, "5");
                           Type(dialog, 1324, "");
                           Click(dialog, DLG_OK);
                           EXPECT_EQ(dialog->endCode, 0);
                           Type(dialog, 1324, "x");
                           Click(dialog, DLG_OK);
                           EXPECT_EQ(dialog->endCode, 0);
                           Type(dialog, 1324, "3");
                           Click(dialog, DLG_OK);
                       }}};
    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        Click(dialog, ParametersButton);
        Click(dialog, DLG_CANCEL);
    }, params);
    const std::vector<std::string> lines = messages.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Hgid: Value must be given");
    EXPECT_EQ(lines[1].rfind("Hgid: ", 0), 0u) << lines[1];
    EXPECT_EQ(Var(VRX_ls_pid), 5);
    EXPECT_EQ(Var(VRX_ls_hgid), 3);
    EXPECT_EQ(Var(VRX_ls_elform), 6);
    EXPECT_EQ(Var(VRX_ls_RU_mm), 1);
    EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), 30.0);
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), 30.0);

    // Cancel changes nothing.
    params["LSDYNADLG"] = [](kvDialog* dialog) {
        Type(dialog, 1321, "8");
        Click(dialog, DLG_CANCEL);
    };
    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        Click(dialog, ParametersButton);
        Click(dialog, DLG_CANCEL);
    }, params);
    EXPECT_EQ(Var(VRX_ls_pid), 5);
}

// The keyword file passes the checker and reads back the plies' constants and
// failure limits and the lay-up's thicknesses and angles (turned by the
// orientation) in FE units, millimetres and newtons, for both material models:
// 54 ends with XC XT YC YT SC and CRIT 54; 58 has TAU1 GAMMA1 where 54 has
// its minor Poisson's ratios (those go to its fourth card) and ends with the
// failure strains and then XC XT YC YT SC.
TEST_F(LsDynaExportTest, ShippedKeywordFileReadsBackInFeUnits)
{
    LoadShippedMacros({"fxls_part_composite"});
    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001);
    RunExport(IT_LAMINATE, Cancel);
    SetItemDoubleVar(10.0, VRX_orientation, Options());
    SetItemIntVar(VRX_ls_hgid, 3, Options());
    for (int model : {54, 58}) {
        SCOPED_TRACE(model);
        SetItemIntVar(VRX_ls_RU_mm, model == 58 ? 1 : 0, Options());
        const std::string path = scratch / "plate.k";
        ASSERT_EQ(RunExport(IT_LAMINATE, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path), DLG_OK);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
        const std::string text = ReadText(path);
        std::vector<std::string> faults;
        const auto blocks = keyword_checker::ReadKeywords(text, faults);
        EXPECT_EQ(faults, std::vector<std::string>{}) << text;
        ASSERT_EQ(blocks.size(), 7u) << text; // keyword, part, four materials, end
        keyword_checker::Block part = blocks[1];
        EXPECT_EQ(part.keyword, "*PART_COMPOSITE");
        EXPECT_EQ(part.title, "laminate L");
        ASSERT_EQ(part.lines.size(), 5u);
        ASSERT_EQ(part.lines[0].size(), 8u);
        EXPECT_NEAR(part.lines[0][2], 5.0 / 6.0, 1e-4); // the shear factor
        part.lines[0][2] = 0;
        EXPECT_EQ(part.lines[0], (std::vector<double>{1, 2, 0, 0, 0, 3, 0, 0})) << text;
        const double t[] = {0.125, 0.25, 0.25, 0.125}, angle[] = {0, 45, -45, 90};
        const Handle plies[] = {cfrp, gfrp, gfrp, cfrp};
        // Four digits a field.
        auto near = [](double field, double value) { EXPECT_NEAR(field, value, 1e-4 * std::fabs(value)); };
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const std::vector<double>& layer = part.lines[k + 1];
            ASSERT_EQ(layer.size(), 4u);
            EXPECT_EQ(layer[0], 1 + k);
            EXPECT_NEAR(layer[1], t[k], 1e-9);
            EXPECT_NEAR(layer[2], angle[k] + 10.0, 1e-9);
            const keyword_checker::Block& material = blocks[2 + k];
            EXPECT_EQ(material.keyword,
                      model == 54 ? "*MAT_ENHANCED_COMPOSITE_DAMAGE" : "*MAT_LAMINATED_COMPOSITE_FABRIC");
            ASSERT_EQ(material.lines.size(), model == 54 ? 6u : 7u);
            const std::vector<double>& c1 = material.lines[0];
            const std::vector<double>& c2 = material.lines[1];
            const double E1 = GetItemDoubleVar(VRP_E_1, plies[k]) * 1e-6, E2 = GetItemDoubleVar(VRP_E_2, plies[k]) * 1e-6;
            const double nu12 = GetItemDoubleVar(VRP_nu_12, plies[k]);
            EXPECT_EQ(c1[0], 1 + k);
            EXPECT_NEAR(c1[1], GetItemDoubleVar(VRP_rho, plies[k]) * 1e-12, 1e-4 * 1e-9);
            near(c1[2], E1);
            near(c1[3], E2);
            near(c1[5], nu12 * E2 / E1); // the minor Poisson's ratio
            // PRCA: nu13 taken as nu12, E3 as E2.
            near(model == 54 ? c1[6] : material.lines[3][6], nu12 * E2 / E1);
            if (model == 58)
                EXPECT_EQ((std::vector<double>{c1[6], c1[7]}), (std::vector<double>{0, 0}));
            EXPECT_NEAR(c2[0], GetItemDoubleVar(VRP_G_12, plies[k]) * 1e-6, 1e-3);
            EXPECT_NEAR(c2[1], 3e3, 1e-3);
            EXPECT_NEAR(c2[2], 4e3, 1e-3);
            // XC XT YC YT SC in MPa.
            const Limits& limits = LimitsOf(plies[k]);
            const std::vector<double>& strengths = material.lines.back();
            ASSERT_EQ(strengths.size(), model == 54 ? 7u : 5u);
            const int order[] = {1, 0, 3, 2, 4};
            for (int j = 0; j < 5; ++j) {
                near(strengths[j], limits.stress[order[j]] * 1e-6);
                if (model == 58)
                    near(material.lines[5][j], limits.strain[order[j]]);
            }
            if (model == 54)
                EXPECT_EQ(strengths[5], 54);
        }
    }
}

} // namespace
