// Tests of filter configurations and of the FE unit system conversions.
#include "store_fixture.h"

#include "casefile/casefile.h"

#include <cmath>
#include <vector>

namespace {

// Builds filter configurations by hand. A criterion is spread over three parallel tables, where
// the same index holds its item type, its variable and its text.
class FilterConfigTest : public StoreTest {
protected:
    static void Append(Handle config, int var, int value)
    {
        // The count is the first free index, so writing there extends the table by one.
        SetItemIntTblVar(var, GetItemTblCount(var, config), config, value);
    }
    static void Criterion(Handle config, int type, int var, const char* text)
    {
        // Read once before the writes: the first of them raises this count, and reading it again
        // would put the variable and text one index too far.
        const int n = GetItemTblCount(VRFC_itemType, config);
        SetItemIntTblVar(VRFC_itemType, n, config, type);
        SetItemIntTblVar(VRFC_variable, n, config, var);
        SetItemStrTblVar(VRFC_critVal, config, n, text);
    }
};

TEST_F(FilterConfigTest, CriteriaAreAlternativesAndASecondApplyChangesNothing)
{
    Handle config = CreateStoreItem(IT_FILTERCONF);
    Append(config, VRFC_filterObjects, IT_LAMINATE);
    Append(config, VRFC_filterVars, VRL_h);
    Criterion(config, IT_LAMINATE, VRL_Name, "A");
    Criterion(config, IT_LAMINATE, VRL_Name, "B");
    Criterion(config, IT_PLY, VRP_t, "0.1");
    Handle a = Create(IT_LAMINATE, "A", VRL_Name);
    Handle b = Create(IT_LAMINATE, "B", VRL_Name);
    Handle c = Create(IT_LAMINATE, "C", VRL_Name);
    Handle fibre = Create(IT_FIBER, "F", VRFI_Name);
    Handle exact = CreateStoreItem(IT_PLY);
    SetItemDoubleVar(0.1, VRP_t, exact);
    Handle rounded = CreateStoreItem(IT_PLY);
    // In double arithmetic 0.3 - 0.2 gives 0.09999999999999998, so this ply tells an exact
    // comparison from one with a tolerance.
    SetItemDoubleVar(0.3 - 0.2, VRP_t, rounded);

    // The queries take no configuration and answer from the filter applied last. The second pass
    // shows that applying replaces that filter and does not add to it.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(ApplyFilterConfig(config), 1);
        EXPECT_EQ(ItemPassesFilter(a), 1);
        EXPECT_EQ(ItemPassesFilter(b), 1);
        EXPECT_EQ(ItemPassesFilter(c), 0);
        EXPECT_EQ(ItemMatchesFilterCriteria(fibre), 1) << "no criteria for fibres";
        EXPECT_EQ(ItemPassesFilter(fibre), 0) << "fibres are not selected";
        // The ply meets its criterion although IT_PLY is not among the selected types.
        // ItemMatchesFilterCriteria looks at criteria only, while ItemPassesFilter also requires
        // the type to be selected.
        EXPECT_EQ(ItemMatchesFilterCriteria(exact), 1);
        EXPECT_EQ(ItemMatchesFilterCriteria(rounded), 0) << "0.3 - 0.2 is not the double 0.1";
        EXPECT_EQ(IsFilterVar(VRL_h), 1);
        EXPECT_EQ(IsFilterVar(VRL_t), 0);
        EXPECT_EQ(IsFilterVar(VRP_t), 0) << "no ply variable is selected";
    }
    EXPECT_EQ(ApplyFilterConfig(nullptr), 0);
    // An item of another type is refused like null, with 0.
    EXPECT_EQ(ApplyFilterConfig(a), 0);
    EXPECT_EQ(IsFilterVar(VRL_h), 1) << "a refused apply keeps the filter";
}

TEST_F(FilterConfigTest, TheDefaultConfigurationSelectsTheExchangedTypes)
{
    // ApplyFilterConfig is not called in this test, so the filter must already be in force when
    // this returns.
    Handle config = CreateDefaultFilterConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(GetItemIntTblVar(VRFC_filterObjects, config, 0), IT_LAMINATE);
    for (int type : {IT_PLY, IT_PLYENVIRON, IT_STRESS, IT_STRESSSET, IT_CYL_SPEC})
        EXPECT_EQ(ItemPassesFilter(CreateStoreItem(type)), 1) << type;
    EXPECT_EQ(ItemPassesFilter(CreateStoreItem(IT_DESSPEC)), 0);
    for (int var : {VRL_Keys, VRP_Keys, VRPV_E_1, VRSS_s1t, VRIM_RF, VRY_Ftheta, VRFI_Name})
        EXPECT_EQ(IsFilterVar(var), 1) << GetVarName(var);
    EXPECT_EQ(IsFilterVar(VRP_E_1), 0) << "a ply's moduli travel in its environments";

    // The cross-section list is added twice.
    int sections = 0;
    // Counts how often the type occurs. Two entries are expected, so code that reads this table
    // has to cope with duplicates.
    for (int i = 0, n = GetItemTblCount(VRFC_filterObjects, config); i < n; ++i)
        sections += GetItemIntTblVar(VRFC_filterObjects, config, i) == IT_CROSSEC ? 1 : 0;
    EXPECT_EQ(sections, 2);
}

TEST_F(FilterConfigTest, AllFilterVarsTakesTheVariablesWrittenToCaseFiles)
{
    Handle config = CreateStoreItem(IT_FILTERCONF);
    AddAllFilterVars(config, IT_FIBER);
    ApplyFilterConfig(config);
    int previous = -1;
    for (int i = 0, n = GetItemTblCount(VRFC_filterVars, config); i < n; ++i) {
        const int var = GetItemIntTblVar(VRFC_filterVars, config, i);
        // Strictly rising numbers also rule out duplicates. Starting from -1 lets the first entry
        // be any valid number.
        EXPECT_GT(var, previous);
        EXPECT_EQ(GetVarDef(var)->ownerType, IT_FIBER);
        EXPECT_EQ(GetVarDef(var)->keywordFlag, 1);
        previous = var;
    }
    EXPECT_EQ(IsFilterVar(VRFI_Name), 1);
    // The test appends no type itself, so AddAllFilterVars must have selected the type along with
    // its variables.
    EXPECT_EQ(GetItemIntTblVar(VRFC_filterObjects, config, 0), IT_FIBER);
}

class FeUnitTest : public StoreTest {
protected:
    static void Scale(int var, double value) { SetItemDoubleVar(value, var, GetCurrentItem(IT_GENERAL)); }
    static void Scales(double force, double length, double mass, double modulus, double tScale, double tOffset,
                       double heat)
    {
        Scale(VRG_fescale_force, force);
        Scale(VRG_fescale_length, length);
        Scale(VRG_fescale_mass, mass);
        Scale(VRG_fescale_modulus, modulus);
        Scale(VRG_fescale_Tscale, tScale);
        Scale(VRG_fescale_Toffset, tOffset);
        Scale(VRG_fescale_heatPower, heat);
        // Comes last so that the conversions are set up from all seven new values; setting a scale
        // alone is not enough.
        SetupFEUnitScales();
    }
};

// Each row with its factor from independent hand values: force in kN (F =
// 1e-3), length in mm (L = 1e-3), mass in t (M = 1000), modulus in MPa (E =
// 1e6), temperature in K from °C (T = 1, T0 = -273.15), heat power 2.
TEST_F(FeUnitTest, EveryRowFollowsTheScalesAndRoundTrips)
{
    Scales(1000.0, 1000.0, 1000.0, 1e-6, 1.0, -273.15, 2.0);
    // F, L and E are the reciprocals of the scales passed above, while M equals the mass scale.
    // For example, quantity 2 takes L * L, so 2.5 becomes 2.5e-6.
    const double F = 1e-3, L = 1e-3, M = 1000.0, E = 1e6;
    struct Row {
        int quantity;
        double factor;
    } rows[] = {
        {2, L * L},   {3, F},           {4, F * L * L}, {5, F},          {8, 1 / L},       {10, L},
        {12, M / (L * L * L)}, {13, L * L}, {17, 1},    {20, F},         {21, F / L},      {28, L / F},
        {29, L / F},  {30, F / L},      {31, F / L},    {32, L},         {36, F / (L * L)}, {39, M},
        {40, M / (L * L)}, {41, M / L}, {42, E},        {46, 1 / L},     {48, F * L},      {49, F},
        {52, 1},      {53, L * L / F},  {54, F / (L * L)}, {57, F / (L * L)}, {58, F / (L * L)}, {61, 1},
        {64, F / (L * L)}, {70, 1055.05585 / L}, {71, 1}, {72, 1 / L}, {73, 1 / (F / (L * L))}, {74, L},
        {76, F / (L * L)}, {77, L * L * L}, {78, 1 / (L * L)}, {79, 1 / M}, {80, 1 / (L * L * L)},
        {1, 1},       {0, 1},           {80 + 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quantity);
        const double x = 2.5;
        const double converted = ConvertQuantityValue(row.quantity, x);
        EXPECT_NEAR(converted, x * row.factor, 1e-12 * std::fabs(x * row.factor));
        // Back through a variable of the quantity where one exists.
        for (int var = 1; var < BUILTIN_VAR_COUNT; ++var)
            if (GetVarQuantity(var) == row.quantity && GetVarStorageKind(var) == SK_DOUBLE) {
                EXPECT_NEAR(ConvertVarFEValue(var, 2, converted), x, 1e-12 * x);
                break;
            }
    }
    // Temperature is checked apart because its offset is added, which a plain factor cannot
    // express: 20 becomes -253.15.
    EXPECT_NEAR(ConvertQuantityValue(QC_TEMPERATURE, 20.0), 20.0 - 273.15, 1e-12);
    EXPECT_NEAR(ConvertVarFEValue(VRP_temp, 2, 20.0 - 273.15), 20.0, 1e-12);
    EXPECT_EQ(ConvertQuantityValue(-1, 3.0), 3.0);
}

TEST_F(FeUnitTest, UndefinedScalesCountAsOneAndTheOffsetAsZero)
{
    SetupFEUnitScales();
    for (int quantity = 0; quantity <= 80; ++quantity)
        EXPECT_EQ(ConvertQuantityValue(quantity, 7.0), 7.0) << quantity;
    // Only the length is really set. Its scale of 1000 turns 2.0 into 0.002 for a length and 2e-6
    // for an area. The heat scale differs from 1 by just 1e-6, so quantity 70 ignores even the
    // length.
    Scales(DBL_MAX, 1000.0, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, 1.000001);
    EXPECT_DOUBLE_EQ(ConvertQuantityValue(32, 2.0), 0.002);
    EXPECT_DOUBLE_EQ(ConvertQuantityValue(2, 2.0), 2e-6);
    EXPECT_EQ(ConvertQuantityValue(70, 5.0), 5.0) << "heat power within 1e-5 of 1 leaves conductivities";
}

TEST_F(FeUnitTest, NamedUnitsAndMarkers)
{
    Scales(1000.0, 1000.0, 1.0, 1.0, 1.0, 0.0, 1.0);
    // Infinity of either sign and DBL_MAX are markers, not measurements, and must come through
    // unscaled.
    EXPECT_EQ(ConvertVarValue(2, DBL_INF, VRP_t, nullptr), DBL_INF);
    EXPECT_EQ(ConvertVarValue(2, -DBL_INF, VRP_t, nullptr), -DBL_INF);
    EXPECT_EQ(ConvertVarValue(2, DBL_MAX, VRP_t, nullptr), DBL_MAX);
    EXPECT_NE(ConvertVarValue(2, RF_CRIT, VRP_t, nullptr), RF_CRIT) << "RF_CRIT converts like a number";
    // Without a unit name the FE scales apply, and direction 2 divides by the factor: 0.002 / 1e-3
    // is 2.0.
    EXPECT_DOUBLE_EQ(ConvertVarValue(2, 0.002, VRP_t, nullptr), 2.0);
    EXPECT_DOUBLE_EQ(ConvertVarValue(1, 5.0, VRP_t, "mm"), 0.005);
    EXPECT_DOUBLE_EQ(ConvertVarValue(2, 0.005, VRP_t, "mm"), 5.0);
    // An unknown unit leaves the value alone and does not fall back to the FE length scale.
    EXPECT_EQ(ConvertVarValue(1, 5.0, VRP_t, "furlong"), 5.0);
    EXPECT_EQ(ConvertVarValue(1, 20.0, VRP_temp, "°C"), 20.0);
    // The temperature offset is 0 here, so the shift by 273.15 comes from the unit name alone. The
    // tolerance absorbs rounding in the subtraction.
    EXPECT_NEAR(ConvertVarValue(1, 293.15, VRP_temp, "K"), 20.0, 1e-12);
}

} // namespace
