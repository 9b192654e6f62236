// The FE unit system dialog: the scales the unit choices give, the derived
// mass and heat power units, the inch/pound-force coupling, Cancel, and the
// scales kept in the case file.
#include "feexchange_support.h"

#include "casefile/casefile.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

namespace {

using namespace fe_test;

constexpr int LengthCombo = 523;
constexpr int ForceCombo = 524;
constexpr int TemperatureCombo = 1230;
constexpr int MassLabel = 154;
constexpr int HeatPowerLabel = 1302;

// Rows of the unit lists.
enum { M = 0, MM = 1, IN = 2 };
enum { MN = 0, KN = 1, N = 2, LBF = 4 };
enum { KELVIN = 0, CELSIUS = 1, FAHRENHEIT = 2 };

class FeUnitsTest : public FeExchangeTest {
protected:
    double Scale(int var) { return GetItemDoubleVar(var, GetCurrentItem(IT_GENERAL)); }

    // Runs the dialog with the driver, which ends it; returns the end code.
    int Run(const Driver& driver)
    {
        return RunDriven({{"FEXPORTUNITS", driver}},
                         [] { return AppRunDialog(nullptr, "FEXPORTUNITS", FeUnitsDlgProc, 0); });
    }
};

TEST_F(FeUnitsTest, ChoicesGiveTheScalesAndDerivedUnits)
{
    struct Case {
        int length, force, temperature;
        double L, F, modulus, heatPower;
        const char* mass;
        const char* heat;
    };
    // Mass unit = L / F kg, modulus scale = F / L^2, heat power scale = 1 / L
    // (Celsius, kelvin) or 0.000947813 / (1.8 L) (Fahrenheit: BTU/s).
    const Case cases[] = {
        {MM, N, CELSIUS, 1000.0, 1.0, 1e-6, 0.001, "10^3 kg", "W"},
        {M, KN, KELVIN, 1.0, 0.001, 0.001, 1.0, "10^3 kg", "W"},
        {MM, MN, CELSIUS, 1000.0, 1e-6, 1e-12, 0.001, "10^9 kg", "W"},
        {M, N, CELSIUS, 1.0, 1.0, 1.0, 1.0, "kg", "W"},
        {IN, LBF, FAHRENHEIT, 39.37007874015748, 0.22480894311287594, 0.22480894311287594 / (39.37007874015748 * 39.37007874015748),
         0.000947813 / (39.37007874015748 * 1.8), "(lbf s^2)/in", "BTU/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        std::string mass, heat;
        EXPECT_EQ(Run([&](kvDialog* dialog) {
                      Pick(dialog, TemperatureCombo, c.temperature);
                      Pick(dialog, c.force == LBF ? ForceCombo : LengthCombo, c.force == LBF ? LBF : c.length);
                      if (c.force != LBF)
                          Pick(dialog, ForceCombo, c.force);
                      mass = Text(dialog, MassLabel);
                      heat = Text(dialog, HeatPowerLabel);
                      Click(dialog, DLG_OK);
                  }),
                  DLG_OK);
        EXPECT_EQ(mass, c.mass);
        EXPECT_EQ(heat, c.heat);
        EXPECT_DOUBLE_EQ(Scale(VRG_fescale_length), c.L);
        EXPECT_DOUBLE_EQ(Scale(VRG_fescale_force), c.F);
        EXPECT_DOUBLE_EQ(Scale(VRG_fescale_mass), c.L / c.F);
        EXPECT_NEAR(Scale(VRG_fescale_modulus), c.modulus, c.modulus * 1e-12);
        EXPECT_NEAR(Scale(VRG_fescale_heatPower), c.heatPower, c.heatPower * 1e-12);
    }
}

TEST_F(FeUnitsTest, InchAndPoundForceGoTogether)
{
    Run([](kvDialog* dialog) {
        Pick(dialog, LengthCombo, MM);
        Pick(dialog, ForceCombo, LBF);
        EXPECT_EQ(DlgGetComboIndex(dialog, LengthCombo), IN);
        EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, LengthCombo)));
        Pick(dialog, ForceCombo, KN);
        EXPECT_EQ(DlgGetComboIndex(dialog, LengthCombo), M);
        EXPECT_TRUE(AppIsWidgetEnabled(AppGetControl(dialog, LengthCombo)));
        Pick(dialog, LengthCombo, IN);
        EXPECT_EQ(DlgGetComboIndex(dialog, ForceCombo), LBF);
        EXPECT_FALSE(AppIsWidgetEnabled(AppGetControl(dialog, ForceCombo)));
        Pick(dialog, ForceCombo, LBF);
        Click(dialog, DLG_CANCEL);
    });
}

TEST_F(FeUnitsTest, CancelRestoresTheScalesExactly)
{
    SetFeUnitScales(1000.0, 0.001, 1.0, -273.15, 0.001);
    const int vars[] = {VRG_fescale_length, VRG_fescale_force, VRG_fescale_mass, VRG_fescale_modulus,
                        VRG_fescale_Tscale, VRG_fescale_Toffset, VRG_fescale_heatPower};
    std::vector<double> before;
    for (int var : vars)
        before.push_back(Scale(var));
    for (int end : {int(DLG_CANCEL), int(MSG_CLOSE)}) {
        Run([end](kvDialog* dialog) {
            EXPECT_EQ(DlgGetComboIndex(dialog, LengthCombo), MM);
            EXPECT_EQ(DlgGetComboIndex(dialog, ForceCombo), KN);
            EXPECT_EQ(DlgGetComboIndex(dialog, TemperatureCombo), KELVIN);
            Pick(dialog, LengthCombo, IN);
            Pick(dialog, TemperatureCombo, FAHRENHEIT);
            AppDispatchMessage(AnyWidget(dialog), end, 0);
        });
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(Scale(vars[i]), before[i]) << i;
    }
}

TEST_F(FeUnitsTest, ScalesSurviveSavingAndOpeningTheCase)
{
    SetIntVar(VRG_SaveCaseOpt, 1);
    Run([](kvDialog* dialog) {
        Pick(dialog, LengthCombo, MM);
        Pick(dialog, ForceCombo, KN);
        Click(dialog, DLG_OK);
    });
    const std::string path = scratch / "units.kdf";
    ASSERT_EQ(WriteCaseFile(path.c_str()), 1) << path;
    SetFeUnitScales(1.0, 1.0, 1.0, 0.0, 1.0);
    const std::string saved = StartCasePath;
    StartCasePath = path;
    ASSERT_EQ(OpenCaseFromPath(), 1);
    StartCasePath = saved;
    EXPECT_DOUBLE_EQ(Scale(VRG_fescale_length), 1000.0);
    EXPECT_DOUBLE_EQ(Scale(VRG_fescale_force), 0.001);
    EXPECT_DOUBLE_EQ(Scale(VRG_fescale_modulus), 1e-9);
}

TEST_F(FeUnitsTest, UndefinedOrZeroScalesCountAsOne)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    SetItemDoubleVar(DBL_MAX, VRG_fescale_length, options);
    SetItemDoubleVar(0.0, VRG_fescale_force, options);
    SetItemDoubleVar(DBL_MAX, VRG_fescale_Toffset, options);
    EXPECT_EQ(GetFeScale(VRG_fescale_length), 1.0);
    EXPECT_EQ(GetFeScale(VRG_fescale_force), 1.0);
    EXPECT_EQ(GetFeScale(VRG_fescale_Toffset), 0.0);
}

} // namespace
