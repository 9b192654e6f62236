// The ASKA export: the families of each item type and the defaults a family
// brings, the family parameter dialogs, the macro lookup's own message, and
// the shipped files read back by the ASKA checker in FE units.
#include "aska_checker.h"
#include "feexchange_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace fe_test;
using namespace aska_checker;

constexpr int CardList = 224;
constexpr int ParametersButton = 353;

class AskaExportTest : public FeExchangeTest {
protected:
    void TearDown() override
    {
        ExportFileNameSlots[3] = "Korvan export.ask";
        FeExchangeTest::TearDown();
    }

    // Runs the export of `type` with the first `count` candidates selected;
    // `driver` works the export dialog, `more` drives the dialogs it opens.
    int RunExport(int type, Driver driver, Drivers more = {}, const std::string& chosen = "", int count = 1)
    {
        return RunExportDialog(
            FeExportAskaDlgProc, type,
            [this, driver](kvDialog* dialog) {
                entries = DlgGetListStrings(AppGetControl(dialog, CardList));
                selected = DlgGetListSelectionText(dialog, CardList).value_or("");
                title = AppGetWindowTitle(AnyWidget(dialog));
                driver(dialog);
            },
            std::move(more), chosen, count);
    }

    // Opens the parameters of entry `row` and runs `params` in them.
    void OpenParams(int type, int row, const char* templateName, Driver params)
    {
        RunExport(
            type,
            [row](kvDialog* dialog) {
                AppListBox_Select(row, AppGetControl(dialog, CardList));
                Click(dialog, ParametersButton);
                Click(dialog, DLG_CANCEL);
            },
            {{templateName, [this, params](kvDialog* dialog) {
                  paramTitle = AppGetWindowTitle(AnyWidget(dialog));
                  params(dialog);
                  stayedOpen = dialog->endCode == 0;
                  if (stayedOpen)
                      Click(dialog, DLG_CANCEL);
              }}});
    }

    Handle Options() { return GetCurrentItem(IT_FEXPORT); }
    std::string EType() { return GetItemStringVar(VRX_as_etype, Options()); }

    std::vector<std::string> entries;
    std::string selected, title, paramTitle;
    bool stayedOpen = false;
};

// Plies offer the solid family, laminates the three shell families with
// LAYERED selected; the first opening applies the selected family's defaults.
TEST_F(AskaExportTest, FamiliesAndTheDefaultsOfTheFirstOpening)
{
    struct Case {
        int type;
        std::vector<std::string> entries;
        const char* selected;
        const char* etype;
        int elementDataKind, propertyKind;
    };
    const Case cases[] = {
        {IT_PLY, {"SOLID"}, "SOLID", "HEXE8", 3, 0},
        {IT_LAMINATE, {"SHELL", "LAYERED", "SANDWICH"}, "LAYERED", "QUAD4L", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        DeleteStoreItem(GetNthItem(0, IT_FEXPORT));
        SetDoubleVar(VRG_fescale_length, DBL_MAX);
        SetDoubleVar(VRG_fescale_heatPower, DBL_MAX);
        RunExport(c.type, [](kvDialog* dialog) { Click(dialog, DLG_CANCEL); });
        EXPECT_EQ(GetDoubleVar(VRG_fescale_length), 1.0) << "undefined scales become 1";
        EXPECT_EQ(GetDoubleVar(VRG_fescale_heatPower), DBL_MAX) << "but not the heat-power scale";
        EXPECT_EQ(title, "FE Export - ASKA");
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(EType(), c.etype);
        for (int var : {VRX_as_eid, VRX_as_pid, VRX_as_mid, VRX_as_defaults})
            EXPECT_EQ(GetItemIntVar(Options(), var), 1) << var;
        EXPECT_EQ(GetItemIntVar(Options(), VRX_as_edat_k), c.elementDataKind);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_as_prop_k), c.propertyKind);
        EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), 0.0);
        EXPECT_STREQ(GetItemStringVar(VRX_FileName, Options()), "Korvan export.ask");
    }
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// Parameters at once show the layered defaults; switching to SHELL brings
// the shell family's element type and kinds and replaces the ids; staying on
// a family keeps what the user stored; no family selected is told.
TEST_F(AskaExportTest, SwitchingFamiliesBringsTheirDefaults)
{
    OpenParams(IT_LAMINATE, 1, "ASKALAYEREDDLG", [](kvDialog* dialog) {
        EXPECT_EQ(DlgIsChecked(dialog, 736), 1) << "QUAD4L";
        EXPECT_EQ(DlgIsChecked(dialog, 737), 0);
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 736)), "QUAD4L");
        Type(dialog, 739, "40");
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(paramTitle, "FE Export ASKA layered element parameters");
    EXPECT_EQ(GetItemIntVar(Options(), VRX_as_mid), 40);
    OpenParams(IT_LAMINATE, 1, "ASKALAYEREDDLG", [](kvDialog* dialog) {
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 739)), "40") << "the same family keeps the user's values";
        Click(dialog, DLG_CANCEL);
    });
    OpenParams(IT_LAMINATE, 0, "ASKASHELLDLG", [](kvDialog* dialog) {
        EXPECT_EQ(DlgIsChecked(dialog, 736), 1) << "QUAD8";
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 738)), "TRUMP");
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(EType(), "QUAD8");
    EXPECT_EQ(GetItemIntVar(Options(), VRX_as_edat_k), 1);
    EXPECT_EQ(GetItemIntVar(Options(), VRX_as_prop_k), 2);
    EXPECT_EQ(GetItemIntVar(Options(), VRX_as_mid), 1);

    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        AppListBox_Clear(AppGetControl(dialog, CardList));
        Click(dialog, ParametersButton);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Select element/property"});
}

// Each family's dialog stores what it shows: the ids, the orientation and the
// element type; an empty field keeps its value, a malformed one names its
// label and keeps the dialog open with the fields before it stored; Cancel
// stores nothing.
TEST_F(AskaExportTest, ParameterDialogsShowAndStore)
{
    struct Case {
        int type, row;
        const char* templateName;
        int typeControl; // radio button or combo row to choose
        const char* etype;
    };
    const Case cases[] = {
        {IT_LAMINATE, 0, "ASKASHELLDLG", 738, "TRUMP"},
        {IT_LAMINATE, 1, "ASKALAYEREDDLG", 737, "TRUMPL"},
        {IT_LAMINATE, 2, "ASKASANDWICHDLG", 737, "TRIB3"},
        {IT_PLY, 0, "ASKASOLIDDLG", 9, "TET4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        const bool solid = c.type == IT_PLY;
        OpenParams(c.type, c.row, c.templateName, [&](kvDialog* dialog) {
            Type(dialog, 734, "12");
            if (!solid)
                Type(dialog, 735, "13");
            Type(dialog, 739, "");
            Type(dialog, 740, "-22.5");
            if (solid) {
                EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 160)), 11);
                AppCombo_SetIndex(AppGetControl(dialog, 160), c.typeControl);
            } else {
                for (int id : {736, 737, 738})
                    AppSetCheck(dialog, id, id == c.typeControl);
            }
            if (c.row == 1 && !solid)
                AppSetCheck(dialog, 298, 1);
            Click(dialog, DLG_OK);
        });
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_as_eid), 12);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_as_pid), solid ? 1 : 13);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_as_mid), 1) << "an empty field keeps the value";
        EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), -22.5);
        EXPECT_EQ(EType(), c.etype);
        if (c.row == 1 && !solid) {
            EXPECT_EQ(GetItemIntVar(Options(), VRX_as_sym), 1);
        }

        // Shown again as stored; a malformed orientation is refused after
        // the ids were stored; Cancel afterwards stores nothing more.
        OpenParams(c.type, c.row, c.templateName, [&](kvDialog* dialog) {
            EXPECT_EQ(AppGetText(AppGetControl(dialog, 740)), "-22.50");
            if (solid) {
                EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 160)).value_or(""), c.etype);
            } else {
                EXPECT_EQ(DlgIsChecked(dialog, c.typeControl), 1);
            }
            Type(dialog, 734, "30");
            Type(dialog, 740, "1,5");
            Click(dialog, DLG_OK);
            EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 740));
            Type(dialog, 739, "99");
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_as_eid), 30);
        EXPECT_EQ(GetItemIntVar(Options(), VRX_as_mid), 1);
        EXPECT_EQ(GetItemDoubleVar(VRX_orientation, Options()), -22.5);
        ASSERT_EQ(messages.Lines().size(), 1u) << ::testing::PrintToString(messages.Lines());
        EXPECT_EQ(messages.Lines()[0].rfind("Laminate orientation (°): ", 0), 0u) << messages.Lines()[0];
        RecordedMessages().clear();
    }
}

// A family without its macro is told by the family's name before the writer's
// message, and nothing is written.
TEST_F(AskaExportTest, AMissingMacroNamesTheFamily)
{
    LoadShippedMacros({"fxas_layer"});
    const std::string path = scratch / "x.ask";
    RunExport(IT_LAMINATE, [](kvDialog* dialog) {
        AppListBox_Select(2, AppGetControl(dialog, CardList));
        Click(dialog, DLG_OK);
    }, {}, path);
    RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path);
    EXPECT_EQ(messages.Lines(), (std::vector<std::string>{"No output macro for ASKA SANDWICH", "Error running macro",
                                                          "No output macro for ASKA SOLID", "Error running macro"}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The orientation is the angle of the exported items when the preview's macro
// runs: the ply angle for plies, the laminate angle for laminates.
TEST_F(AskaExportTest, TheOrientationReachesTheItemAngleBeforeThePreview)
{
    LoadShippedMacros({"fxas_layer", "fxas_solid"});
    struct Case {
        int type;
        const char* paramDialog;
        int angleVar;
        const char* note;
    };
    const Case cases[] = {
        {IT_LAMINATE, "ASKALAYEREDDLG", VRG_LamAngle, "Result page of macro 'ASKA LAYERED' not shown (no window)"},
        {IT_PLY, "ASKASOLIDDLG", VRG_PlyAngle, "Result page of macro 'ASKA SOLID' not shown (no window)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paramDialog);
        RecordedMessages().clear();
        SetDoubleVar(c.angleVar, 0.0);
        RunExport(
            c.type,
            [](kvDialog* dialog) {
                Click(dialog, ParametersButton);
                Click(dialog, 394);
                Click(dialog, DLG_CANCEL);
            },
            {{c.paramDialog, [](kvDialog* dialog) {
                  Type(dialog, 740, "35");
                  Click(dialog, DLG_OK);
              }}});
        EXPECT_EQ(GetDoubleVar(c.angleVar), 35.0);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{c.note});
    }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double Number(const std::string& field)
{
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: '" << field << "'";
    return value;
}

void ExpectValue(double expected, const std::string& field, const std::string& what)
{
    EXPECT_NEAR(Number(field), expected, std::fabs(expected) * 1e-11) << what;
}

// The layered file of two laminates and the solid file of two plies pass the
// checker and hold the store's values (a STRENGTH record after each material)
// in FE units, metres and newtons as well as millimetres and newtons, with the
// orientation added to the angles.
TEST_F(AskaExportTest, ShippedFilesReadBackInFeUnits)
{
    LoadShippedMacros({"fxas_shell", "fxas_layer", "fxas_sandw", "fxas_solid"});
    // A second laminate whose name holds a comma and a line end.
    Handle second = MakeLaminate("B, \"2\"\nEND");
    Layer("GFRP", 30.0);
    SetCurrentItem(second);
    LamRebuildPlyRefs();
    RebuildLaminateLayers(1, 0);
    const Handle plies[] = {cfrp, gfrp, gfrp, cfrp};
    const double angles[] = {0.0, 45.0, -45.0, 90.0};
    for (double length : {1.0, 1000.0}) {
        SCOPED_TRACE(length);
        SetFeUnitScales(length, 1.0, 1.0, 0.0, 1.0);
        const double modulus = 1.0 / (length * length);
        const std::string path = scratch / "layered.ask";
        ASSERT_EQ(RunExport(
                      IT_LAMINATE,
                      [](kvDialog* dialog) {
                          Click(dialog, ParametersButton);
                          Click(dialog, DLG_OK);
                      },
                      {{"ASKALAYEREDDLG",
                        [](kvDialog* dialog) {
                            Type(dialog, 734, "5");
                            Type(dialog, 735, "7");
                            Type(dialog, 739, "100");
                            Type(dialog, 740, "10");
                            Click(dialog, DLG_OK);
                        }}},
                      path, 2),
                  DLG_OK);
        std::vector<std::string> faults;
        const std::vector<aska_checker::Record> file = ReadAska(ReadFile(path), faults);
        EXPECT_EQ(faults, std::vector<std::string>{});
        // Laminate L: group, property, 4 layers, 4 materials with their
        // strengths; B: 1 + 1 + 1 + 2; END.
        ASSERT_EQ(file.size(), 14u + 5u + 1u);
        EXPECT_EQ(file[0].fields, (std::vector<std::string>{"5", "QUAD4L", "1", "7"}));
        EXPECT_EQ(file[1].fields, (std::vector<std::string>{"7", "1", "0"}));
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const aska_checker::Record& layer = file[2 + k];
            ASSERT_EQ(layer.keyword, "LAYER");
            EXPECT_EQ(layer.fields[0], std::to_string(100 + k));
            ExpectValue(GetItemDoubleVar(VRP_t, plies[k]) * length, layer.fields[1], "thickness");
            ExpectValue(angles[k] + 10.0, layer.fields[2], "angle");
            const aska_checker::Record& material = file[6 + 2 * k];
            ASSERT_EQ(material.keyword, "MATERIAL");
            EXPECT_EQ(material.fields[0], std::to_string(100 + k));
            const int vars[] = {VRP_E_1, VRP_E_2, VRP_nu_12, VRP_G_12, VRP_G_31, VRP_G_23};
            for (int n = 0; n < 6; ++n)
                ExpectValue(GetItemDoubleVar(vars[n], plies[k]) * (n == 2 ? 1.0 : modulus), material.fields[1 + n],
                            "constant " + std::to_string(n));
            // The mass unit is length / force: kg/m^3 become t/mm^3 at millimetres.
            ExpectValue(GetItemDoubleVar(VRP_rho, plies[k]) / (length * length * length * length), material.fields[7],
                        "rho");
            const aska_checker::Record& strength = file[7 + 2 * k];
            ASSERT_EQ(strength.keyword, "STRENGTH");
            EXPECT_EQ(strength.fields[0], std::to_string(100 + k));
            for (int n = 0; n < 5; ++n)
                ExpectValue(LimitsOf(plies[k]).stress[n] * modulus, strength.fields[1 + n], "limit " + std::to_string(n));
        }
        EXPECT_EQ(file[14].fields, (std::vector<std::string>{"6", "QUAD4L", "1", "8"}));
        EXPECT_EQ(file[16].fields[0], "1100");
        ExpectValue(40.0, file[16].fields[2], "second laminate's angle");
    }

    SetFeUnitScales(1000.0, 1.0, 1.0, 0.0, 1.0);
    SetItemDoubleVar(9e9, VRP_E_3, cfrp);
    SetItemDoubleVar(0.3, VRP_nu_13, cfrp);
    SetItemDoubleVar(0.45, VRP_nu_23, cfrp);
    const std::string path = scratch / "solid.ask";
    ASSERT_EQ(RunExport(
                  IT_PLY,
                  [](kvDialog* dialog) {
                      Click(dialog, ParametersButton);
                      Click(dialog, DLG_OK);
                  },
                  {{"ASKASOLIDDLG",
                    [](kvDialog* dialog) {
                        AppCombo_SetIndex(AppGetControl(dialog, 160), 1);
                        Click(dialog, DLG_OK);
                    }}},
                  path, 2),
              DLG_OK);
    std::vector<std::string> faults;
    const std::vector<aska_checker::Record> file = ReadAska(ReadFile(path), faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    ASSERT_EQ(file.size(), 7u);
    EXPECT_EQ(file[0].fields, (std::vector<std::string>{"1", "HEXE20", "3", "1"}));
    // CFRP: E1 E2 E3 NU12 NU13 NU23 G12 G13 G23 RHO in N/mm^2 and t/mm^3
    const double expected[] = {140e3, 10e3, 9e3, 0.3, 0.3, 0.45, 5e3, 4e3, 3e3, 1.6e-9};
    for (int n = 0; n < 10; ++n)
        ExpectValue(expected[n], file[1].fields[1 + n], "field " + std::to_string(n + 1));
    EXPECT_EQ(file[2].fields, (std::vector<std::string>{"1", "2000", "1500", "50", "200", "70"}));
    EXPECT_EQ(file[4].fields[3], "") << "GFRP has no E3";
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

} // namespace
