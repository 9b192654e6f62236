// The I-DEAS export: the defaults of each item type and when they come again,
// the two parameter dialogs (the laminate one keeps its edits on Cancel as on
// OK), the macro lookup's own messages, and the shipped universal files read
// back by the dataset checker in FE units.
#include "feexchange_support.h"
#include "unv_checker.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace fe_test;
using namespace unv_checker;

constexpr int CardList = 224;
constexpr int ParametersButton = 353;

class IdeasExportTest : public FeExchangeTest {
protected:
    void TearDown() override
    {
        ExportFileNameSlots[1] = "Korvan export.unv";
        FeExchangeTest::TearDown();
    }

    int RunExport(int type, Driver driver, Drivers more = {}, const std::string& chosen = "", int count = 1)
    {
        return RunExportDialog(
            FeExportIdeasDlgProc, type,
            [this, driver](kvDialog* dialog) {
                entries = DlgGetListStrings(AppGetControl(dialog, CardList));
                title = AppGetWindowTitle(AnyWidget(dialog));
                driver(dialog);
            },
            std::move(more), chosen, count);
    }

    // Opens the parameters of `type` and runs `params` in them; `endCode`
    // is the code they closed with (0 while still open after `params`).
    void OpenParams(int type, Driver params)
    {
        RunExport(
            type,
            [](kvDialog* dialog) {
                Click(dialog, ParametersButton);
                Click(dialog, DLG_CANCEL);
            },
            {{type == IT_PLY ? "IDEASPLY" : "IDEASLAM", [this, params](kvDialog* dialog) {
                  paramTitle = AppGetWindowTitle(AnyWidget(dialog));
                  params(dialog);
                  endCode = dialog->endCode;
                  if (endCode == 0)
                      AppSetEndCode(dialog, DLG_CANCEL);
              }}});
    }

    Handle Options() { return GetCurrentItem(IT_FEXPORT); }
    double Double(int var) { return GetItemDoubleVar(var, Options()); }
    int Int(int var) { return GetItemIntVar(Options(), var); }

    std::vector<std::string> entries;
    std::string title, paramTitle;
    int endCode = 0;
};

// The item type fixes the one entry and the defaults; the defaults of the
// other item type come again at Parameters and at OK, not on opening.
TEST_F(IdeasExportTest, EachItemTypeHasItsDefaults)
{
    SetDoubleVar(VRG_fescale_force, DBL_MAX);
    SetDoubleVar(VRG_fescale_heatPower, DBL_MAX);
    RunExport(IT_LAMINATE, [](kvDialog* dialog) { Click(dialog, DLG_CANCEL); });
    EXPECT_EQ(title, "FE Export - I-DEAS");
    EXPECT_EQ(GetDoubleVar(VRG_fescale_force), 1.0) << "undefined scales become 1";
    EXPECT_EQ(GetDoubleVar(VRG_fescale_heatPower), DBL_MAX) << "but not the heat-power scale";
    EXPECT_EQ(entries, std::vector<std::string>{GetItemTypeCaption(IT_LAMINATE, 1)});
    EXPECT_STREQ(GetItemStringVar(VRX_FileName, Options()), "Korvan export.unv");
    struct Default {
        int var;
        double value; // DBL_MAX: undefined
    };
    const Default laminateDefaults[] = {{VRX_id_lamdef, 10}, {VRX_id_tbot, DBL_MAX}, {VRX_id_nsm, 0},
                                        {VRX_id_sbond, DBL_MAX}, {VRX_id_damp, 0},   {VRX_id_mid, 10},
                                        {VRX_id_matref, 10}, {VRX_orientation, 0},  {VRX_id_defaults, 1}};
    for (const Default& d : laminateDefaults) {
        const bool number = GetVarStorageKind(d.var) == SK_DOUBLE;
        EXPECT_EQ(number ? Double(d.var) : Int(d.var), d.value) << d.var;
    }

    OpenParams(IT_LAMINATE, [](kvDialog* dialog) {
        Type(dialog, 181, "55");
        Type(dialog, 292, "0.02");
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(paramTitle, "FE Export I-DEAS laminate parameters");
    EXPECT_EQ(Int(VRX_id_lamdef), 55);
    // The ply export opens without its defaults; Parameters bring them.
    RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_CANCEL); });
    EXPECT_EQ(entries, std::vector<std::string>{GetItemTypeCaption(IT_PLY, 1)});
    EXPECT_EQ(Double(VRX_id_damp), 0.02);
    OpenParams(IT_PLY, [](kvDialog* dialog) {
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 184)), "0.000");
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 187)), "10");
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(paramTitle, "FE Export I-DEAS ply parameters");
    EXPECT_EQ(Int(VRX_id_lamdef), 55) << "not a ply field";
    // A laminate export after the ply one applies the laminate defaults at OK.
    LoadShippedMacros({"fxid_laminate"});
    ASSERT_EQ(RunExport(IT_LAMINATE, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, scratch / "l.unv"),
              DLG_OK);
    EXPECT_EQ(Int(VRX_id_lamdef), 10);
    EXPECT_TRUE(std::filesystem::exists(scratch / "l.unv"));
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

// The laminate parameters: Cancel keeps the edits as OK does; an empty bottom
// distance becomes undefined and shows blank, an empty orientation keeps its
// value; a malformed field names its label and keeps the dialog open. The ply
// parameters' Cancel stores nothing.
TEST_F(IdeasExportTest, TheLaminateParametersKeepTheirEditsOnCancel)
{
    OpenParams(IT_LAMINATE, [](kvDialog* dialog) {
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 184)), "") << "undefined bottom distance";
        EXPECT_EQ(AppCombo_Count(AppGetControl(dialog, 160)), 6);
        Type(dialog, 184, "-0.5");
        Type(dialog, 290, "20");
        Type(dialog, 294, "300");
        Type(dialog, 333, "15");
        AppCombo_SetIndex(AppGetControl(dialog, 160), 2);
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(endCode, DLG_CANCEL);
    EXPECT_EQ(Double(VRX_id_tbot), -0.5);
    EXPECT_EQ(Double(VRX_id_sbond), 20.0);
    EXPECT_EQ(Int(VRX_id_mid), 300);
    EXPECT_EQ(Double(VRX_orientation), 15.0);
    EXPECT_EQ(Int(VRX_id_ft), 2);

    OpenParams(IT_LAMINATE, [](kvDialog* dialog) {
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 184)), "-0.500");
        EXPECT_EQ(AppCombo_GetText(AppGetControl(dialog, 160)).value_or(""), "Tsai-Wu");
        Type(dialog, 184, "");
        Type(dialog, 333, "");
        Type(dialog, 294, "");
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(endCode, DLG_OK);
    EXPECT_EQ(Double(VRX_id_tbot), DBL_MAX);
    EXPECT_EQ(Double(VRX_orientation), 15.0);
    EXPECT_EQ(Int(VRX_id_mid), 300);
    OpenParams(IT_LAMINATE, [](kvDialog* dialog) {
        EXPECT_EQ(AppGetText(AppGetControl(dialog, 184)), "");
        Type(dialog, 181, "77");
        Type(dialog, 187, "x");
        Click(dialog, DLG_CANCEL);
        EXPECT_EQ(AppGetFocusControl(dialog), AppGetControl(dialog, 187));
    });
    EXPECT_EQ(endCode, 0) << "stays open";
    EXPECT_EQ(Int(VRX_id_lamdef), 77) << "the field before the refused one is stored";
    ASSERT_EQ(messages.Lines().size(), 1u) << ::testing::PrintToString(messages.Lines());
    EXPECT_EQ(messages.Lines()[0].rfind("Non structural mass: ", 0), 0u) << messages.Lines()[0];
    RecordedMessages().clear();

    OpenParams(IT_PLY, [](kvDialog* dialog) {
        Type(dialog, 187, "5");
        Type(dialog, 292, "45");
        Click(dialog, DLG_CANCEL);
    });
    EXPECT_EQ(Int(VRX_id_mid), 10) << "the ply defaults, untouched by Cancel";
    EXPECT_EQ(Double(VRX_orientation), 0.0);
    OpenParams(IT_PLY, [](kvDialog* dialog) {
        Type(dialog, 187, "5");
        Type(dialog, 181, "");
        Click(dialog, DLG_OK);
    });
    EXPECT_EQ(Int(VRX_id_mid), 5);
    EXPECT_EQ(Double(VRX_id_nsm), 0.0) << "an empty ply field keeps its value";
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

TEST_F(IdeasExportTest, AMissingMacroNamesTheItemType)
{
    LoadShippedMacros({"fxid_laminate"});
    const std::string path = scratch / "x.unv";
    RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path);
    EXPECT_EQ(messages.Lines(), (std::vector<std::string>{"No output macro for I-DEAS plies", "Error running macro"}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The preview takes the orientation as the laminate angle, for plies as well.
TEST_F(IdeasExportTest, ThePreviewTakesTheOrientationAsTheLaminateAngle)
{
    LoadShippedMacros({"fxid_ply"});
    SetDoubleVar(VRG_LamAngle, 0.0);
    RunExport(
        IT_PLY,
        [](kvDialog* dialog) {
            Click(dialog, ParametersButton);
            Click(dialog, 394);
            Click(dialog, DLG_CANCEL);
        },
        {{"IDEASPLY", [](kvDialog* dialog) {
              Type(dialog, 292, "-60");
              Click(dialog, DLG_OK);
          }}});
    EXPECT_EQ(GetDoubleVar(VRG_LamAngle), -60.0);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Result page of macro 'I-DEAS plies' not shown (no window)"});
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ExpectValue(double expected, const std::string& field, const std::string& what)
{
    ASSERT_TRUE(IsNumber(field)) << what << ": '" << field << "'";
    EXPECT_NEAR(std::strtod(field.c_str(), nullptr), expected, std::fabs(expected) * 1e-14) << what;
}

// The material records of `plies` in datasets from `first` on, ids from `id`,
// with the failure stresses of the fixture (`carbon` has the CFRP ones).
void ExpectMaterials(const std::vector<Dataset>& file, size_t first, const std::vector<Handle>& plies, int id,
                     double length, Handle carbon)
{
    const double modulus = 1.0 / (length * length);
    for (size_t k = 0; k < plies.size(); ++k) {
        SCOPED_TRACE("material " + std::to_string(k));
        const Dataset& material = file.at(first + k);
        ASSERT_EQ(material.number, 1710);
        EXPECT_EQ(Field(material.records[0], 0, 10), std::to_string(id + static_cast<int>(k)));
        EXPECT_EQ(Field(material.records[0], 10, 10), "10");
        EXPECT_EQ(material.records[1], std::string("NAME ") + GetItemStringVar(VRP_Name, plies[k]));
        const int vars[] = {VRP_E_1, VRP_E_2, VRP_nu_12, VRP_G_12, VRP_G_31, VRP_G_23};
        for (int n = 0; n < 6; ++n)
            ExpectValue(GetItemDoubleVar(vars[n], plies[k]) * (n == 2 ? 1.0 : modulus),
                        Field(material.records[2 + n / 3], 25 * (n % 3), 25), "constant " + std::to_string(n));
        // The mass unit is length / force: kg/m^3 become t/mm^3 at millimetres.
        ExpectValue(GetItemDoubleVar(VRP_rho, plies[k]) / std::pow(length, 4), Field(material.records[4], 0, 25),
                    "rho");
        // Xt Xc Yt, Yc S and a blank field.
        const Limits& limits = plies[k] == carbon ? CfrpLimits : GfrpLimits;
        for (int n = 0; n < 5; ++n)
            ExpectValue(limits.stress[n] * modulus, Field(material.records[5 + n / 3], 25 * (n % 3), 25),
                        "limit " + std::to_string(n));
        EXPECT_EQ(Field(material.records[6], 50, 25), "");
    }
}

// Both files pass the dataset checker and hold the store's values in FE
// units, metres and newtons as well as millimetres and newtons.
TEST_F(IdeasExportTest, ShippedFilesReadBackInFeUnits)
{
    LoadShippedMacros({"fxid_laminate", "fxid_ply"});
    const Handle plies[] = {cfrp, gfrp, gfrp, cfrp};
    const double angles[] = {0.0, 45.0, -45.0, 90.0};
    for (double length : {1.0, 1000.0}) {
        SCOPED_TRACE(length);
        SetFeUnitScales(length, 1.0, 1.0, 0.0, 1.0);
        const std::string path = scratch / "l.unv";
        ASSERT_EQ(RunExport(
                      IT_LAMINATE,
                      [](kvDialog* dialog) {
                          Click(dialog, ParametersButton);
                          Click(dialog, DLG_OK);
                      },
                      {{"IDEASLAM",
                        [](kvDialog* dialog) {
                            Type(dialog, 181, "3");
                            Type(dialog, 184, "-0.25");
                            Type(dialog, 294, "500");
                            Type(dialog, 333, "30");
                            AppCombo_SetIndex(AppGetControl(dialog, 160), 3);
                            Click(dialog, DLG_OK);
                        }}},
                      path),
                  DLG_OK);
        std::vector<std::string> faults;
        const std::vector<Dataset> file = ReadUniversalFile(ReadFile(path), faults);
        EXPECT_EQ(faults, std::vector<std::string>{});
        ASSERT_EQ(file.size(), 5u);
        const Dataset& definition = file[0];
        ASSERT_EQ(definition.number, 2430);
        ASSERT_EQ(definition.records.size(), 8u);
        EXPECT_EQ(Field(definition.records[0], 0, 10), "3");
        EXPECT_EQ(definition.records[1], "NAME L");
        ExpectValue(-0.25, Field(definition.records[2], 0, 25), "bottom distance");
        ExpectValue(0.0, Field(definition.records[2], 25, 25), "mass");
        EXPECT_EQ(Field(definition.records[2], 50, 25), "") << "undefined shear stress";
        EXPECT_EQ(Field(definition.records[3], 0, 10), "3") << "Max Stress";
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const std::string& layer = definition.records[4 + k];
            EXPECT_EQ(Field(layer, 0, 10), std::to_string(500 + k));
            ExpectValue(GetItemDoubleVar(VRP_t, plies[k]) * length, Field(layer, 10, 25), "thickness");
            ExpectValue(angles[k] + 30.0, Field(layer, 35, 25), "angle");
        }
        ExpectMaterials(file, 1, {cfrp, gfrp, gfrp, cfrp}, 500, length, cfrp);
    }

    const std::string path = scratch / "p.unv";
    SetItemDoubleVar(DBL_MAX, VRP_G_23, gfrp);
    // A name that reads as a delimiter stays inside its name record.
    SetItemStringVar(VRP_Name, gfrp, "    -1");
    ASSERT_EQ(RunExport(IT_PLY, [](kvDialog* dialog) { Click(dialog, DLG_OK); }, {}, path, 2), DLG_OK);
    std::vector<std::string> faults;
    const std::vector<Dataset> file = ReadUniversalFile(ReadFile(path), faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(Field(file[0].records[0], 0, 10), "10");
    EXPECT_EQ(Field(file[1].records[3], 50, 25), "") << "GFRP's undefined G23";
    SetItemDoubleVar(3e9, VRP_G_23, gfrp);
    ExpectMaterials(file, 0, {cfrp}, 10, 1000.0, cfrp);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

} // namespace
