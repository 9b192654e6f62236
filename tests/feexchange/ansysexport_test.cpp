// The ANSYS MAPDL export: the element types each item type offers, the KEYOPT
// defaults a new export and a switch of type bring, the KEYOPT dialogs and
// their rules, the failures, and the shipped command files read back in FE
// units.
#include "apdl_checker.h"
#include "feexchange_support.h"

#include "feexchange/feexchange_internal.h"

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

std::vector<std::string> ComboTexts(kvDialog* dialog, int id)
{
    kvWidget* combo = AppGetControl(dialog, id);
    const int chosen = AppCombo_GetIndex(combo);
    std::vector<std::string> texts;
    for (int row = 0; row < AppCombo_Count(combo); ++row) {
        AppCombo_SetIndex(combo, row);
        texts.push_back(*AppCombo_GetText(combo));
    }
    AppCombo_SetIndex(combo, chosen);
    return texts;
}

class AnsysExportTest : public FeExchangeTest {
protected:
    void TearDown() override
    {
        ExportFileNameSlots[2] = "Korvan export.ans";
        FeExchangeTest::TearDown();
    }

    // Runs the export of `type`: the first item is selected, `driver` works
    // the export dialog after its entries were read, the file dialog answers
    // `chosen`.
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
                 title = AppGetWindowTitle(AnyWidget(dialog));
                 driver(dialog);
             }}};
        for (auto& [name, more_driver] : more)
            drivers[name] = more_driver;
        return RunDriven(drivers, [&] { return AppRunDialog(nullptr, "FEXPORTNASTRANDLG", FeExportAnsysDlgProc, type); });
    }

    // Selects the entry `row` of the element type list and presses `button`,
    // then Cancel.
    static Driver Press(int row, int button)
    {
        return [row, button](kvDialog* dialog) {
            AppListBox_Select(row, AppGetControl(dialog, EntryList));
            AppDispatchMessage(AnyWidget(dialog), EntryList, EV_SELECTION);
            Click(dialog, button);
            Click(dialog, DLG_CANCEL);
        };
    }

    static void Cancel(kvDialog* dialog) { Click(dialog, DLG_CANCEL); }

    Handle Options() { return GetCurrentItem(IT_FEXPORT); }
    int Var(int var) { return GetItemIntVar(Options(), var); }

    std::vector<std::string> entries;
    std::string title;
};

TEST_F(AnsysExportTest, EntriesAndDefaultsOfANewExport)
{
    struct Case {
        int type;
        std::vector<std::string> entries;
        int tsaiWuForm; // the first entry's defaults: SHELL91 sets the inverse form
    };
    const Case cases[] = {
        {IT_LAMINATE, {"SHELL91", "SHELL99", "SHELL131", "SHELL181", "SHELL181EXT", "SHELL281", "SOLID46"}, 1},
        {IT_PLY, {"SOLID64"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
        EXPECT_EQ(RunExport(c.type, Cancel), DLG_CANCEL);
        EXPECT_EQ(title, "FE Export - ANSYS MAPDL");
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(Var(VRX_an_defaults), 1);
        EXPECT_EQ(Var(VRX_an_eid), 1);
        EXPECT_EQ(Var(VRX_an_rid), 1);
        EXPECT_EQ(Var(VRX_an_mid), 1);
        EXPECT_EQ(Var(VRX_an_fctsaicom), c.tsaiWuForm);
        EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), 0.0);
        EXPECT_STREQ(GetItemStringVar(VRX_FileName, Options()), "Korvan export.ans");
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// Values edited for one element type stay while the user stays with it;
// Parameters, Preview or OK on another type bring that type's defaults, and
// coming back brings the first type's defaults again.
TEST_F(AnsysExportTest, AnotherElementTypeBringsItsDefaults)
{
    std::string shown;
    Drivers params = {{"ANSYSSHELL91", [&](kvDialog* dialog) {
                           shown = Text(dialog, 491);
                           Type(dialog, 491, "7");
                           Click(dialog, DLG_OK);
                       }}};
    RunExport(IT_LAMINATE, Press(0, ParametersButton), params);
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(Var(VRX_an_eid), 7);

    // Selecting another type without pressing anything keeps the values.
    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        AppListBox_Select(1, AppGetControl(dialog, EntryList));
        AppDispatchMessage(AnyWidget(dialog), EntryList, EV_SELECTION);
        AppListBox_Select(0, AppGetControl(dialog, EntryList));
        AppDispatchMessage(AnyWidget(dialog), EntryList, EV_SELECTION);
        Click(dialog, ParametersButton);
        Click(dialog, DLG_CANCEL);
    }, params);
    EXPECT_EQ(shown, "7");

    // SHELL99's preview (its macro missing) brings its defaults.
    RunExport(IT_LAMINATE, Press(1, PreviewButton));
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"No output macro for ANSYS SHELL99"});
    EXPECT_EQ(Var(VRX_an_eid), 1);
    EXPECT_EQ(Var(VRX_an_fctsaicom), 0); // SHELL99's Tsai-Wu form

    RunExport(IT_LAMINATE, Press(0, ParametersButton), params);
    EXPECT_EQ(shown, "1");
}

// The Tsai-Wu choice: the form chosen counts only while its check is set, and
// the two shell types store their forms as different numbers.
TEST_F(AnsysExportTest, TsaiWuCheckSetsTheCriterionByElementType)
{
    struct Case {
        int row;
        const char* dialog;
        int check;
        bool checked;
        int formRow;
        int criterion;
    };
    const Case cases[] = {
        {0, "ANSYSSHELL91", 495, true, 1, 2},  {0, "ANSYSSHELL91", 495, true, 0, 1},
        {0, "ANSYSSHELL91", 495, false, 1, 0}, {1, "ANSYSSHELL99", 502, true, 1, 1},
        {1, "ANSYSSHELL99", 502, true, 0, 0},  {1, "ANSYSSHELL99", 502, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.formRow) + (c.checked ? " checked" : ""));
        if (Options() != nullptr)
            SetItemIntVar(VRX_an_fctsai, -5, Options());
        RunExport(IT_LAMINATE, Press(c.row, ParametersButton),
                  {{c.dialog, [&](kvDialog* dialog) {
                        AppSetCheck(dialog, c.check, c.checked);
                        Pick(dialog, 160, c.formRow);
                        Click(dialog, DLG_OK);
                    }}});
        EXPECT_EQ(Var(VRX_an_fctsai), c.criterion);
        EXPECT_EQ(Var(VRX_an_fctsaiche), c.checked ? 1 : 0);
    }
}

// A malformed number names its field and keeps the dialog open; Cancel
// changes nothing; the rules of SHELL99, SHELL131 and SHELL181 follow their
// combos.
TEST_F(AnsysExportTest, KeyoptDialogsRefuseMalformedFieldsAndFollowTheirRules)
{
    bool stayedOpen = false;
    RunExport(IT_LAMINATE, Press(0, ParametersButton), {{"ANSYSSHELL91", [&](kvDialog* dialog) {
                  EXPECT_EQ(AppGetWindowTitle(AnyWidget(dialog)), "FE Export ANSYS SHELL91 parameters");
                  EXPECT_EQ(Text(dialog, 619), "K4");
                  Type(dialog, 491, "12");
                  Type(dialog, 492, "x");
                  Click(dialog, DLG_OK);
                  stayedOpen = dialog->endCode == 0;
                  Type(dialog, 337, "9");
                  Click(dialog, DLG_CANCEL);
              }}});
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.Lines().size(), 1u);
    EXPECT_EQ(messages.Lines()[0].rfind("Material id number: ", 0), 0u) << messages.Lines()[0];
    EXPECT_EQ(Var(VRX_an_eid), 12); // read before the refused field
    EXPECT_EQ(Var(VRX_an_rid), 1);  // Cancel stored nothing

    // SHELL99: a matrix input offers three extra outputs and no thick-layer options.
    std::vector<std::string> outputs;
    RunExport(IT_LAMINATE, Press(1, ParametersButton), {{"ANSYSSHELL99", [&](kvDialog* dialog) {
                  Pick(dialog, 622, 4);
                  Pick(dialog, 627, 1);
                  EXPECT_EQ(DlgGetComboIndex(dialog, 622), 0);
                  outputs = ComboTexts(dialog, 622);
                  EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 629)));
                  Click(dialog, DLG_OK);
              }}});
    EXPECT_EQ(outputs, (std::vector<std::string>{"No extra output", "Integration pt strain", "Nodal force and moment"}));
    EXPECT_EQ(Var(VRX_an_key99_2), 2);
    EXPECT_EQ(Var(VRX_an_key99_3), 0);

    // SHELL131: no temperature variation disables the application.
    RunExport(IT_LAMINATE, Press(2, ParametersButton), {{"ANSYSSHELL131", [&](kvDialog* dialog) {
                  EXPECT_EQ(*AppCombo_GetText(AppGetControl(dialog, 629)), "3");
                  Pick(dialog, 622, 2);
                  EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, 626)));
                  Pick(dialog, 622, 1);
                  EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 626)));
                  Pick(dialog, 629, 3);
                  Click(dialog, DLG_OK);
              }}});
    EXPECT_EQ(Var(VRX_an_key131_3), 1);
    EXPECT_EQ(Var(VRX_an_integrpts), 7);

    // SHELL181: the user offset in its length display unit, stored in metres,
    // shown again as typed; cleared, it is undefined.
    for (const char* typed : {"1.5", ""}) {
        std::string shownAgain = "-";
        RunExport(IT_LAMINATE, Press(3, ParametersButton), {{"ANSYSSHELL181", [&](kvDialog* dialog) {
                      // The offset is the user's for "User" only.
                      EXPECT_EQ(AppIsWidgetEnabled(AppGetControl(dialog, 203)), *typed == '\0');
                      Pick(dialog, 160, 3);
                      EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, 203)));
                      Type(dialog, 203, typed);
                      Click(dialog, DLG_OK);
                  }}});
        EXPECT_EQ(Var(VRX_an_offset), 3);
        RunExport(IT_LAMINATE, Press(3, ParametersButton), {{"ANSYSSHELL181", [&](kvDialog* dialog) {
                      shownAgain = Text(dialog, 203);
                      EXPECT_EQ(AppGetText(AppGetControl(dialog, 573)), GetUnitLabel(QC_DISPLACEMENT));
                      Click(dialog, DLG_CANCEL);
                  }}});
        EXPECT_EQ(shownAgain, typed);
        if (*typed != '\0')
            EXPECT_NEAR(GetItemDoubleVar(VRX_an_useroffset, Options()), 1.5 * GetUnitFactor(QC_DISPLACEMENT), 1e-15);
        else
            EXPECT_EQ(GetItemDoubleVar(VRX_an_useroffset, Options()), DBL_MAX);
    }
}

// SHELL281's defaults leave SHELL181's KEYOPT values; SHELL181EXT shares
// SHELL181's dialog and defaults.
TEST_F(AnsysExportTest, DefaultsOfOneTypeLeaveTheOthers)
{
    RunExport(IT_LAMINATE, Cancel);
    SetItemIntVar(VRX_an_key181_8, 2, Options());
    SetAnsysKeyoptDefaults(9);
    EXPECT_EQ(Var(VRX_an_key181_8), 2);
    SetAnsysKeyoptDefaults(8);
    EXPECT_EQ(Var(VRX_an_key181_8), 0);
    std::string dialogName;
    RunExport(IT_LAMINATE, Press(4, ParametersButton), {{"ANSYSSHELL181", [&](kvDialog* dialog) {
                  dialogName = AppGetWindowTitle(AnyWidget(dialog));
                  Click(dialog, DLG_CANCEL);
              }}});
    EXPECT_EQ(dialogName, "FE Export ANSYS SHELL181 parameters");
}

TEST_F(AnsysExportTest, MissingMacroSaysSoAndWritesNothing)
{
    MacroRegistry.clear();
    MacroRegistryExists = true;
    const std::string path = scratch / "x.ans";
    RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path);
    EXPECT_EQ(messages.Lines(), (std::vector<std::string>{"No output macro for ANSYS SOLID64", "Error running macro"}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The shipped command files pass the checker and read back the plies'
// constants, their failure limits (a TB,FAIL table a material: strains, and
// stresses in MPa, compressive ones negative) and the lay-up's thicknesses
// and angles (turned by the export orientation) in FE units, millimetres and
// newtons.
TEST_F(AnsysExportTest, ShippedCommandFilesReadBackInFeUnits)
{
    LoadShippedMacros({"fxan_shell91", "fxan_shell99", "fxan_shell131", "fxan_shell181", "fxan_shell181_ext",
                       "fxan_shell281", "fxan_solid46", "fxan_solid64"});
    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 0.001); // mm, N: moduli in MPa
    const double layerT[] = {0.125, 0.25, 0.25, 0.125};
    const double layerAngle[] = {0.0, 45.0, -45.0, 90.0};
    const Handle layerPly[] = {cfrp, gfrp, gfrp, cfrp};
    const double orientation = 10.0;

    // Strain limits are constants 1 to 4 and 7, stresses 10 to 13 and 16.
    auto checkLimits = [](const apdl_checker::FailTable& table, const Limits& limits) {
        const int strain[] = {1, 2, 3, 4, 7}, stress[] = {10, 11, 12, 13, 16};
        const double sign[] = {1, -1, 1, -1, 1};
        ASSERT_EQ(table.limits.size(), 10u);
        for (int j = 0; j < 5; ++j) {
            EXPECT_NEAR(table.limits.at(strain[j]), sign[j] * limits.strain[j], 1e-12) << j;
            EXPECT_NEAR(table.limits.at(stress[j]), sign[j] * limits.stress[j] * 1e-6, 1e-9) << j;
        }
    };
    auto check = [&](const std::string& text, bool sections, int firstLayer, const std::map<int, double>& criteria) {
        std::vector<std::string> faults;
        const auto commands = apdl_checker::ReadCommands(text, faults);
        EXPECT_EQ(faults, std::vector<std::string>{}) << text;
        const auto materials = apdl_checker::Materials(commands);
        ASSERT_EQ(materials.size(), 4u) << text;
        const auto tables = apdl_checker::FailTables(commands);
        ASSERT_EQ(tables.size(), 4u) << text;
        const auto rows = apdl_checker::Numbers(commands, sections ? "SECDATA" : "RMODIF");
        ASSERT_EQ(rows.size(), 4u) << text;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const int mid = sections ? static_cast<int>(rows[k][1]) : static_cast<int>(rows[k][2]);
            const double t = sections ? rows[k][0] : rows[k][4];
            const double angle = sections ? rows[k][2] : rows[k][3];
            EXPECT_NEAR(t, layerT[k], 1e-12);
            EXPECT_NEAR(angle, layerAngle[k] + orientation, 1e-12);
            if (!sections) {
                EXPECT_EQ(rows[k][1], 13 + 3 * (k + firstLayer - 1));
            }
            const auto& m = materials.at(mid);
            const Handle ply = layerPly[k];
            EXPECT_NEAR(m.at("EX"), GetItemDoubleVar(VRP_E_1, ply) * 1e-6, 1e-6);
            EXPECT_NEAR(m.at("EY"), GetItemDoubleVar(VRP_E_2, ply) * 1e-6, 1e-6);
            EXPECT_NEAR(m.at("GXY"), GetItemDoubleVar(VRP_G_12, ply) * 1e-6, 1e-6);
            EXPECT_NEAR(m.at("GXZ"), 4e3, 1e-6);
            EXPECT_NEAR(m.at("GYZ"), 3e3, 1e-6);
            EXPECT_NEAR(m.at("PRXY"), GetItemDoubleVar(VRP_nu_12, ply), 1e-12);
            // kg/m3 in tonnes per cubic millimetre
            EXPECT_NEAR(m.at("DENS"), GetItemDoubleVar(VRP_rho, ply) * 1e-12, 1e-20);
            // Keys 1 maximum strain, 2 maximum stress, 3 Tsai-Wu.
            EXPECT_EQ(tables.at(mid).criteria, criteria);
            checkLimits(tables.at(mid), LimitsOf(ply));
        }
    };

    struct Case {
        int row;
        const char* element;
        bool sections;
    };
    const Case cases[] = {{0, "SHELL91", false},  {1, "SHELL99", false},     {2, "SHELL131", true},
                          {3, "SHELL181", true},  {4, "SHELL181", true},     {5, "SHELL281", true},
                          {6, "SOLID46", false}};
    int firstLayer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const std::string path = scratch / (std::to_string(c.row) + ".ans");
        RecordedMessages().clear();
        ASSERT_EQ(RunExport(IT_LAMINATE,
                            [&](kvDialog* dialog) {
                                AppListBox_Select(c.row, AppGetControl(dialog, EntryList));
                                AppDispatchMessage(AnyWidget(dialog), EntryList, EV_SELECTION);
                                Click(dialog, ParametersButton); // the type's defaults first
                                SetItemDoubleVar(orientation, VRX_orientation, Options());
                                // SHELL99 with maximum stress and Tsai-Wu checked.
                                SetItemIntVar(VRX_an_fcstress, c.row == 1 ? 1 : 0, Options());
                                SetItemIntVar(VRX_an_fctsaiche, c.row == 1 ? 1 : 0, Options());
                                Click(dialog, DLG_OK);
                            },
                            {{"ANSYSSHELL91", Cancel}, {"ANSYSSHELL99", Cancel}, {"ANSYSSHELL131", Cancel},
                             {"ANSYSSHELL181", Cancel}, {"ANSYSSHELL281", Cancel}, {"ANSYSSOLID46", Cancel}},
                            path),
                  DLG_OK);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
        const std::string text = ReadText(path);
        EXPECT_NE(text.find(std::string("ET,1,") + c.element + "\n"), std::string::npos) << text;
        if (firstLayer == 0 && !c.sections) {
            // The layer index of the macro language: the first RMODIF's place.
            std::vector<std::string> faults;
            firstLayer = (static_cast<int>(apdl_checker::Numbers(apdl_checker::ReadCommands(text, faults), "RMODIF")[0][1]) - 13) / 3 + 1;
        }
        check(text, c.sections, firstLayer,
              c.row == 1 ? std::map<int, double>{{1, 0}, {2, 1}, {3, 1}} : std::map<int, double>{{1, 0}, {2, 0}, {3, 0}});
        EXPECT_EQ(GetDoubleVar(VRG_LamAngle), orientation);
    }

    // Plies as SOLID64 materials.
    const std::string path = scratch / "plies.ans";
    ASSERT_EQ(RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path), DLG_OK);
    std::vector<std::string> faults;
    const auto commands = apdl_checker::ReadCommands(ReadText(path), faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    const auto materials = apdl_checker::Materials(commands);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_NEAR(materials.begin()->second.at("EX"), GetItemDoubleVar(VRP_E_1, GetCurrentItem(IT_PLY)) * 1e-6, 1e-6);
    EXPECT_NEAR(materials.begin()->second.at("EZ"), GetItemDoubleVar(VRP_E_2, GetCurrentItem(IT_PLY)) * 1e-6, 1e-6);
    const auto tables = apdl_checker::FailTables(commands);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables.begin()->first, materials.begin()->first);
    checkLimits(tables.begin()->second, LimitsOf(GetCurrentItem(IT_PLY)));
}

} // namespace
