// Units, quantities and number formats: conversions of every category checked
// against values worked out by hand from the unit definitions, round trips,
// number formats, value limits, and the unit settings of the options item
// (corrupt values from a file included).
#include "store_fixture.h"

#include <climits>
#include <cmath>
#include <set>
#include <string>

namespace {

// Unit definitions the hand values below are built from.
constexpr double kPi = 3.14159265358979323846;
constexpr double kInch = 0.0254;                   // m
constexpr double kFoot = 0.3048;                   // m
constexpr double kPound = 0.45359237;              // kg
// Pound-force is the pound mass times standard gravity, about 4.44822 N.
constexpr double kPoundForce = kPound * 9.80665;   // N
// Deriving this from kPoundForce and kInch would give about 6894.75729, a relative difference near
// 4e-8. That is far above the 1e-12 tolerance of the hand values, so the rounded constant has to
// stay.
constexpr double kPsi = 6894.757;                  // Pa, as the program defines it (1 ksi = 6.894757 MPa)
constexpr double kBtu = 1055.05585;                // J (international table)

// Selects the unit with the label (exact bytes) in the category; false when the
// category or the label is unknown.
bool SelectUnit(const char* keyword, const char* label)
{
    int row = FindUnitCategory(keyword);
    if (row < 0)
        return false;
    // The reference matters: the selection is written into the global table and takes effect at
    // once for the conversions that follow. It lasts until ResetUnitCategories runs.
    UnitCategory& category = UnitCategories[row];
    for (int index = 0; index < category.unitCount; ++index) {
        if (std::string(category.units[index].label) == label) {
            category.selected = index;
            return true;
        }
    }
    return false;
}

int RowOf(const char* keyword)
{
    // An unknown keyword gives -1, and callers use the result directly as an index, so pass only
    // keywords the table holds.
    return FindUnitCategory(keyword);
}

void ExpectRelativelyNear(double expected, double actual, double tolerance, const std::string& what)
{
    // The allowed error scales with the expected value: 2700 at 1e-12 allows 2.7e-9. For an
    // expected 0 the floor of 1e-300 leaves practically no room, so the result then has to be
    // exactly 0.
    EXPECT_NEAR(actual, expected, tolerance * std::max(std::fabs(expected), 1e-300)) << what;
}

// The category table is global and the tests change its selections, notations and digits, so it is
// reset both before and after each test.
class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetUnitCategories(); }
    void TearDown() override { ResetUnitCategories(); }
};

TEST_F(UnitsTest, TheCategoryTableHas56RowsOnePerQuantityAndKeyword)
{
    // The table has one row past the count, an end marker whose name text is -1.
    EXPECT_EQ(UnitCategories[UNIT_CATEGORY_COUNT].nameText, -1);
    std::set<int> quantities;
    std::set<std::string> keywords;
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        const UnitCategory& category = UnitCategories[row];
        ASSERT_NE(category.keyword, nullptr) << "row " << row;
        SCOPED_TRACE(category.keyword);
        EXPECT_GE(category.nameText, TXI_UNIT_AREA);
        EXPECT_LE(category.nameText, TXI_UNIT_VOLUMEPRICE);
        // insert reports false in second when the value is already present, so a quantity or
        // keyword used by two rows fails here. That uniqueness is what lets the lookups below lead
        // back to the same row.
        EXPECT_TRUE(quantities.insert(category.quantity).second);
        EXPECT_TRUE(keywords.insert(category.keyword).second);
        EXPECT_EQ(FindUnitCategoryByQuantity(category.quantity), row);
        EXPECT_EQ(FindUnitCategory(category.keyword), row);
        EXPECT_EQ(GetQuantityByKeyword(category.keyword), category.quantity);
        int listed = 0;
        if (category.units != nullptr) {
            // A unit list ends with a null label. Counting up to it checks the stored count; a
            // category without units has a null list and has to store 0.
            while (category.units[listed].label != nullptr)
                ++listed;
        }
        EXPECT_EQ(listed, category.unitCount);
        EXPECT_EQ(category.pending, category.selected);
        // Selection 0 needs its own condition, because 0 is not below a unit count of 0 in
        // categories without units.
        EXPECT_TRUE(category.selected == 0 || category.selected < category.unitCount);
    }
}

TEST_F(UnitsTest, InitialUnitsLabelsAndFormats)
{
    // Labels are expected as UTF-8 bytes. The literal for °C is split in two because the letter C
    // would otherwise be read as a further digit of the hex escape. Quantity -1 shows the answer
    // for an unknown quantity: an empty label and %g.
    struct Case {
        int quantity;
        const char* label;
        const char* format;
    } cases[] = {
        {QC_STRESS, "MPa", "%.2f"},
        {QC_MODULUS, "GPa", "%.2f"},
        {QC_LENGTH, "mm", "%.2f"},
        {QC_DISPLACEMENT, "\xC2\xB5m", "%.3g"}, // µm, U+00B5
        {QC_AREA, "mm\xC2\xB2", "%.2f"},        // mm²
        {QC_DENSITY, "kg/m\xC2\xB3", "%.0f"},   // kg/m³
        {QC_TEMPERATURE, "\xC2\xB0" "C", "%.0f"}, // °C
        {QC_FREQUENCY, "Hz", "%.0f"},
        {QC_CURVATURE, "1/m", "%.4f"},
        {QC_PRESSURE, "bar", "%.6g"},
        {QC_STRAIN, "%", "%.4f"},
        {QC_INPUT, "", "%.6g"},
        {QC_POISSON, "", "%.3g"},
        {QC_PLAIN, "", "%g"},
        {QC_PLY_ANGLE, "", "%g"},
        {-1, "", "%g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        EXPECT_STREQ(GetUnitLabel(c.quantity), c.label);
        EXPECT_STREQ(GetUnitFormat(c.quantity), c.format);
    }
    EXPECT_EQ(GetUnitFactor(QC_STRESS), 1e6);
    // The factor multiplies on the way in: 250 MPa times 1e6 gives 2.5e8 Pa.
    EXPECT_EQ(ConvertFromUnit(QC_STRESS, 250), 2.5e8);
}

TEST_F(UnitsTest, QuantitiesWithoutUnitPassValuesUnchanged)
{
    // Besides quantities without units, the list holds plain numbers such as -3 and 999. They too
    // get factor 1, so a conversion with an unknown quantity hands the value back.
    const int quantities[] = {QC_PLAIN, QC_PLY_ANGLE, QC_POISSON, QC_CURRENCY, QC_INPUT, QC_RF, 0, -3, 999};
    for (int quantity : quantities) {
        SCOPED_TRACE(quantity);
        EXPECT_EQ(GetUnitFactor(quantity), 1.0);
        EXPECT_EQ(ConvertFromUnit(quantity, 12.5), 12.5);
        EXPECT_EQ(ConvertToUnit(quantity, -7.25), -7.25);
    }
}

// One value in a named unit of a category and its internal value, worked out
// from the unit definitions (not taken from the program's table).
struct HandConversion {
    const char* keyword;
    const char* label;
    double value;
    // Internal values are in SI base units, with some exceptions the rows show: temperatures are
    // in °C, and percentages of directionality and fiber volume content stay as they are (50 % is
    // 50), whereas 25 % in the category ms becomes 0.25.
    double internal;
    double tolerance; // relative
};

const HandConversion kHandConversions[] = {
    {"area", "in²", 2, 2 * kInch * kInch, 1e-12},
    {"area", "ft²", 1, kFoot * kFoot, 1e-12},
    {"beam-axial-stiffness", "GPa mm²", 3, 3 * 1e9 * 1e-6, 1e-12},
    {"beam-axial-stiffness", "ksi in²", 1, 1000 * kPsi * kInch * kInch, 1e-12},
    {"beam-bending-stiffness", "GPa mm4", 2, 2 * 1e9 * 1e-12, 1e-12},
    {"beam-bending-stiffness", "psi in4", 1, kPsi * std::pow(kInch, 4), 1e-12},
    {"beam-shear-stiffness", "GPa m²", 1.5, 1.5e9, 1e-12},
    {"curvature", "°/m", 180, kPi, 1e-12},
    {"curvature", "1/in", 1, 1 / kInch, 1e-12},
    {"density", "g/cm³", 2.7, 2700, 1e-12},
    {"density", "lbm/ft³", 1, kPound / (kFoot * kFoot * kFoot), 1e-12},
    {"density", "lbm/in³", 1, kPound / (kInch * kInch * kInch), 1e-12},
    {"directionality", "%", 50, 50, 1e-12},
    {"displacement", "mil", 1000, kInch, 1e-12},
    {"fiber-volume-content", "%", 60, 60, 1e-12},
    {"force", "kip", 1, 1000 * kPoundForce, 1e-12},
    {"forcelam", "lbf/in", 1, kPoundForce / kInch, 1e-12},
    {"forcelam", "kip/ft", 1, 1000 * kPoundForce / kFoot, 1e-12},
    {"frequency", "Hz", 1, 2 * kPi, 1e-12},
    {"frequency", "MHz", 1, 6283185.307179586, 1e-15},
    {"frequency", "GHz", 1, 6283185307.179586, 1e-15},
    {"frequency", "rad/s", 4, 4, 1e-15},
    {"lamcompl", "in/lbf", 1, kInch / kPoundForce, 1e-12},
    {"lamcompln", "1/psi", 1, 1 / kPsi, 1e-12},
    {"lamcompln", "1/msi", 1, 1 / (1e6 * kPsi), 1e-12},
    {"lamstiffn", "msi", 1, 1e6 * kPsi, 1e-12},
    {"lamstiff", "lbf/in", 1, kPoundForce / kInch, 1e-12},
    {"length", "ft", 3, 3 * kFoot, 1e-12},
    {"length", "mm", 25.4, kInch, 1e-12},
    {"ms", "%", 25, 0.25, 1e-12},
    {"mass", "lbm", 1, kPound, 1e-15},
    {"mass", "g", 500, 0.5, 1e-15},
    {"mass-per-length", "lbm/ft", 1, kPound / kFoot, 1e-12},
    {"mass-per-length", "lbm/in", 1, kPound / kInch, 1e-12},
    {"massunit", "lbm/ft²", 1, kPound / (kFoot * kFoot), 1e-12},
    {"massunit", "lbm/in²", 1, kPound / (kInch * kInch), 1e-12},
    {"modulus", "GPa", 70, 7e10, 1e-15},
    {"modulus", "msi", 1, 1e6 * kPsi, 1e-12},
    {"moisture", "w%", 1.5, 0.015, 1e-12},
    {"moistureexc", "(1/in)/w%", 1, 1 / kInch, 1e-12},
    {"moistureexc", "(°/m)/w%", 90, kPi / 2, 1e-12},
    {"moist-diffusion-D", "in^2/h", 1, kInch * kInch / 3600, 1e-12},
    {"moist-diffusion-D", "mm²/s", 3, 3e-6, 1e-12},
    {"moist-diffusion-E", "cal/mol", 1000, 4186.8, 1e-12},
    {"moist-diffusion-E", "kJ/mol", 2, 2000, 1e-15},
    {"moistureex", "e-2/w%", 0.5, 0.005, 1e-12},
    {"moisturestr", "ksi/w%", 1, 1000 * kPsi, 1e-12},
    {"moment", "lbf ft", 1, kPoundForce * kFoot, 1e-12},
    {"moment", "kip in", 1, 1000 * kPoundForce * kInch, 1e-12},
    {"momentlam", "lbf in/in", 1, kPoundForce, 1e-12},
    {"plycompl", "1/ksi", 1, 1 / (1000 * kPsi), 1e-12},
    {"plystiff", "ksi", 1, 1000 * kPsi, 1e-12},
    {"pressure", "bar", 1, 1e5, 1e-15},
    {"pressure", "hPa", 1013.25, 101325, 1e-12},
    {"pressure-load", "psi", 1, kPsi, 1e-12},
    {"rotation", "°", 90, kPi / 2, 1e-12},
    {"strain", "e-6", 1500, 0.0015, 1e-12},
    {"lstrain", "%", 0.2, 0.002, 1e-12},
    {"stress", "ksi", 1, 6.894757e6, 1e-12},
    {"stress", "MPa", 250, 2.5e8, 1e-15},
    {"lstress", "psi", 1000, 1000 * kPsi, 1e-12},
    {"temperature", "°F", 100, (100 - 32) / 1.8, 1e-12},
    {"temperature", "°F", 32, 0, 1e-12},
    {"temperature", "°F", -40, -40, 1e-12},
    {"temperature", "K", 0, -273.15, 1e-12},
    {"temperature", "K", 373.15, 100, 1e-12},
    {"temperature", "°R", 491.67, 0, 1e-12},
    {"temperature", "°R", 671.67, 100, 1e-12},
    {"temperature", "°C", 20, 20, 1e-15},
    // The BTU units are given to 7 significant digits.
    {"thermal-conductivity", "(BTU in)/(h ft^2 F)", 1, kBtu * kInch * 1.8 / (3600 * kFoot * kFoot), 1e-5},
    {"thermal-conductivity", "(BTU ft)/(h ft^2 F)", 1, kBtu * kFoot * 1.8 / (3600 * kFoot * kFoot), 1e-5},
    {"thermal-conductivity", "(BTU in)/(s in^2 F)", 1, kBtu * kInch * 1.8 / (kInch * kInch), 1e-5},
    {"thermalexc", "(1/ft)/°F", 1, 1.8 / kFoot, 1e-12},
    {"thermalex", "e-6/°F", 10, 1.8e-5, 1e-12},
    {"thermalstr", "psi/°F", 1, kPsi * 1.8, 1e-12},
    {"thickness", "µm", 125, 1.25e-4, 1e-12},
    {"time", "weeks", 2, 14 * 86400, 1e-15},
    {"time", "months", 1, 30 * 86400, 1e-15},
    {"vacuum", "kPa", 101.3, 101300, 1e-12},
    {"area-price", "/ft²", 1, 1 / (kFoot * kFoot), 1e-12},
    {"mass-price", "/lbm", 1, 1 / kPound, 1e-12},
    {"volume-price", "/in³", 1, 1 / (kInch * kInch * kInch), 1e-12},
};

TEST_F(UnitsTest, EveryCategoryConvertsToHandValuesAndBack)
{
    std::set<std::string> covered;
    for (const HandConversion& c : kHandConversions) {
        std::string what = std::string(c.keyword) + " in " + c.label;
        // Starting from the defaults keeps the selection of the previous row from influencing this
        // one.
        ResetUnitCategories();
        ASSERT_TRUE(SelectUnit(c.keyword, c.label)) << what;
        int quantity = GetQuantityByKeyword(c.keyword);
        EXPECT_STREQ(GetUnitLabel(quantity), c.label) << what;
        EXPECT_STREQ(GetUnitLabelByKeyword(c.keyword), c.label) << what;
        double internal = ConvertFromUnit(quantity, c.value);
        // A relative tolerance means nothing around 0, which 32 °F and 491.67 °R both convert to,
        // so an absolute bound is used.
        if (c.internal == 0) {
            EXPECT_NEAR(internal, 0, 1e-12) << what;
        } else {
            ExpectRelativelyNear(c.internal, internal, c.tolerance, what);
        }
        // The way back starts from the hand value and not from the result above, so an error in
        // one direction cannot be cancelled by the same error in the other.
        ExpectRelativelyNear(c.value, ConvertToUnit(quantity, c.internal), c.tolerance, what + " back");
        covered.insert(c.keyword);
    }
    // A category with units but no row in the hand table fails here, so a newly added category
    // needs a hand value as well.
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        if (UnitCategories[row].unitCount > 0) {
            EXPECT_EQ(covered.count(UnitCategories[row].keyword), 1u) << UnitCategories[row].keyword;
        }
    }
}

TEST_F(UnitsTest, EveryUnitOfEveryCategoryRoundTrips)
{
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        UnitCategory& category = UnitCategories[row];
        // A category without units still gets one pass with index 0, which checks that its values
        // come through unchanged.
        for (int index = 0; index < std::max(category.unitCount, 1); ++index) {
            category.selected = index;
            for (double value : {-3.5, 0.0, 1.0, 123.456, 1e-3, 7.5e9}) {
                double back = ConvertToUnit(category.quantity, ConvertFromUnit(category.quantity, value));
                // Below 1 the bound is absolute. Doubles near 273.15 lie about 6e-14 apart, so
                // adding and removing that offset can cost 1e-3 more than the 1e-15 a relative
                // bound would allow.
                EXPECT_NEAR(back, value, 1e-12 * std::max(std::fabs(value), 1.0))
                    << category.keyword << " unit " << index << " value " << value;
            }
        }
    }
}

TEST_F(UnitsTest, TemperatureOffsetsInBothDirections)
{
    ASSERT_TRUE(SelectUnit("temperature", "°F"));
    EXPECT_DOUBLE_EQ(ConvertFromUnit(QC_TEMPERATURE, 32), 0);
    // Going out, the scale comes before the offset: 100 * 1.8 + 32 = 212.
    EXPECT_DOUBLE_EQ(ConvertToUnit(QC_TEMPERATURE, 100), 212);
    EXPECT_EQ(GetUnitFactor(QC_TEMPERATURE), -32); // the factor of a temperature is its offset
    ASSERT_TRUE(SelectUnit("temperature", "K"));
    EXPECT_DOUBLE_EQ(ConvertToUnit(QC_TEMPERATURE, 0), 273.15);
    ASSERT_TRUE(SelectUnit("temperature", "°R"));
    EXPECT_DOUBLE_EQ(ConvertToUnit(QC_TEMPERATURE, 100), 671.67);

    const UnitCategory& temperature = UnitCategories[RowOf("temperature")];
    // These two functions take the unit itself and ignore the selection. °R is still selected at
    // this point, yet index 2 converts as °F and index 0 as K.
    EXPECT_DOUBLE_EQ(TemperatureFromUnit(&temperature.units[2], 212), 100);
    EXPECT_DOUBLE_EQ(TemperatureToUnit(&temperature.units[0], -273.15), 0);
    // Without a unit the value is returned as it is.
    EXPECT_EQ(TemperatureFromUnit(nullptr, 5), 5);
}

TEST_F(UnitsTest, MarkerValuesPassConversionsAsDocumented)
{
    for (int quantity : {QC_STRESS, QC_TEMPERATURE, QC_LENGTH}) {
        SCOPED_TRACE(quantity);
        // These markers stand for special states and not for amounts, so scaling or shifting them
        // would make them unrecognizable when a result is shown.
        EXPECT_EQ(ConvertToUnit(quantity, DBL_MAX), DBL_MAX);
        EXPECT_EQ(ConvertToUnit(quantity, DBL_INF), DBL_INF);
        EXPECT_EQ(ConvertToUnit(quantity, RF_CRIT), RF_CRIT);
        EXPECT_EQ(ConvertFromUnit(quantity, DBL_MAX), DBL_MAX);
    }
    // Only the undefined value passes the conversion from the user's unit.
    EXPECT_NE(ConvertFromUnit(QC_STRESS, RF_CRIT), RF_CRIT);
    // Length is selected in mm here, so the value is multiplied by 0.001. The check also relies on
    // DBL_INF being finite, since a true infinity would stay equal after scaling.
    EXPECT_NE(ConvertFromUnit(QC_LENGTH, DBL_INF), DBL_INF);
}

TEST_F(UnitsTest, LabelLookupsByKeywordAndCurrency)
{
    EXPECT_STREQ(GetUnitLabelByKeyword("temperature"), "°C");
    EXPECT_STREQ(GetUnitLabelByKeyword("currency"), "");
    EXPECT_STREQ(GetUnitLabelByKeyword("Temperature"), ""); // keywords are case-sensitive
    EXPECT_STREQ(GetUnitLabelByKeyword(nullptr), "");
    // The row number is also the index into the unit tables of the options item. Moving rows would
    // attach stored settings to other categories, which is why the number is fixed here.
    EXPECT_EQ(FindUnitCategory("stress"), 43);
    EXPECT_EQ(FindUnitCategory("Stress"), -1);
    EXPECT_EQ(FindUnitCategory(nullptr), -1);
    EXPECT_EQ(GetQuantityByKeyword("moist-diffusion-D"), QC_MOIST_DIFFUSION_D);
    EXPECT_EQ(GetQuantityByKeyword("nothing"), -1);
    // The currency label is empty for each of these indexes, the negative one included.
    for (int index : {-1, 0, 1, 40})
        EXPECT_STREQ(GetCurrencyUnitLabel(index), "") << index;
}

TEST_F(UnitsTest, FormatsFollowNotationAndDigits)
{
    int row = RowOf("stress");
    UnitCategory& stress = UnitCategories[row];
    // Digits are limited to 0 through 15: 400 becomes 15 and -2 becomes 0. The last case leaves
    // %.0g in the cache, which the checks after the loop build on.
    struct Case {
        int notation;
        int digits;
        const char* format;
    } cases[] = {
        {UNIT_NOTATION_GENERAL, 6, "%.6g"},
        {UNIT_NOTATION_FIXED, 2, "%.2f"},
        {UNIT_NOTATION_SCIENTIFIC, 3, "%.3e"},
        {UNIT_NOTATION_FIXED, 0, "%.0f"},
        {UNIT_NOTATION_FIXED, 15, "%.15f"},
        {UNIT_NOTATION_SCIENTIFIC, 400, "%.15e"}, // digits are bounded
        {UNIT_NOTATION_GENERAL, -2, "%.0g"},
    };
    for (const Case& c : cases) {
        stress.notation = c.notation;
        stress.digits = c.digits;
        // Changing the fields does not touch the cached format, so the rebuild has to follow both
        // assignments.
        RebuildUnitFormat(row);
        EXPECT_STREQ(GetUnitFormat(QC_STRESS), c.format) << c.notation << " " << c.digits;
    }

    // The cache is built once; only a rebuild follows later changes.
    stress.digits = 4;
    EXPECT_STREQ(GetUnitFormat(QC_STRESS), "%.0g");
    // A notation outside 0 to 2 leaves the cache as it is, and an empty one empty.
    stress.notation = 3;
    RebuildUnitFormat(row);
    EXPECT_STREQ(GetUnitFormat(QC_STRESS), "%.0g");
    // The notation is still 3, so the emptied cache cannot be filled when the format is asked for.
    stress.format[0] = '\0';
    EXPECT_STREQ(GetUnitFormat(QC_STRESS), "");

    // Rows outside the table, the end marker included, have to be ignored. There is no value to
    // compare; returning normally is the check.
    RebuildUnitFormat(-1);
    RebuildUnitFormat(UNIT_CATEGORY_COUNT);
}

TEST_F(UnitsTest, LimitsOfQuantities)
{
    // Values are in internal units: lengths in m, stresses in Pa, moisture as a fraction, so 0.015
    // passes and 1.5 is too high. The result is -1 below the range, 0 inside it and 1 above it.
    struct Case {
        int quantity;
        double value;
        int expected;
    } cases[] = {
        {QC_LENGTH, 1e-6, 0},  // the bound itself is allowed
        {QC_LENGTH, 0, -1},
        {QC_LENGTH, 1000, 0},
        {QC_LENGTH, 1000.5, 1},
        {QC_STRESS, 2e10, 1},
        {QC_STRESS, 0.5, -1},
        {QC_TEMPERATURE, -273.15, 0},
        {QC_TEMPERATURE, -274, -1},
        {QC_PLY_ANGLE, 90, 0},
        {QC_PLY_ANGLE, -90.001, -1},
        {QC_MOISTURE, 0.015, 0},
        {QC_MOISTURE, 1.5, 1},
        {QC_DENSITY, DBL_MAX, 1}, // undefined lies above every range
        {QC_CURVATURE, 20 * kPi, 0},
        {QC_CURVATURE, -20 * kPi - 1e-9, -1},
        {QC_VACUUM, 101300, 0},
        {QC_PLAIN, -1e300, 0}, // no limits
        {QC_FREQUENCY, 1e300, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckQuantityLimits(c.quantity, c.value), c.expected) << c.quantity << " " << c.value;

    double minimum = 0;
    double maximum = 0;
    GetQuantityLimits(QC_FORCE, &minimum, &maximum);
    EXPECT_EQ(minimum, -1e10);
    EXPECT_EQ(maximum, 1e10);
    // Two bounds of DBL_MAX mean that there are no limits. They cannot be compared like ordinary
    // bounds, since -1e300 would then count as too low, although the case above expects 0 for it.
    GetQuantityLimits(QC_PLAIN, &minimum, &maximum);
    EXPECT_EQ(minimum, DBL_MAX);
    EXPECT_EQ(maximum, DBL_MAX);
    // A caller interested in one bound may pass null for the other.
    GetQuantityLimits(QC_THICKNESS, nullptr, &maximum);
    EXPECT_EQ(maximum, 1);
}

// The unit tables of the options item: a store with its start-up case.
class UnitSettingsTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The store has to exist before its current options item can be fetched. The category
        // table is global and lives outside the store, so it is reset separately.
        StoreTest::SetUp();
        ResetUnitCategories();
        options = GetCurrentItem(IT_GENERAL);
        ASSERT_NE(options, nullptr);
        // With the three tables emptied, a test applies exactly the entries it writes itself.
        for (int var : {VRG_Units, VRG_Formats, VRG_Accuracies})
            ClearItemTblVar(var, options);
    }

    void TearDown() override
    {
        ResetUnitCategories();
        StoreTest::TearDown();
    }

    // Writes every row's current unit, notation and digits into the tables.
    void WriteCurrentSettings()
    {
        for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
            // The setter takes the row before the item, while the getter GetItemIntTblVar takes
            // the item before the row.
            SetItemIntTblVar(VRG_Units, row, options, UnitCategories[row].selected);
            SetItemIntTblVar(VRG_Formats, row, options, UnitCategories[row].notation);
            SetItemIntTblVar(VRG_Accuracies, row, options, UnitCategories[row].digits);
        }
    }

    // Belongs to the store and is no longer valid once TearDown has freed it.
    Handle options = nullptr;
};

TEST_F(UnitSettingsTest, AppliedUnitsChangeOnlyTheRowsTheTableHolds)
{
    ApplyUnitSettings();
    EXPECT_STREQ(GetUnitLabel(QC_STRESS), "MPa"); // empty tables change nothing

    // Ten entries make the table shorter than the category table, as a file with fewer categories
    // would.
    for (int row = 0; row < 10; ++row)
        SetItemIntTblVar(VRG_Units, row, options, 1);
    ApplyUnitSettings();
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        const UnitCategory& category = UnitCategories[row];
        // Index 1 is cut back to the last unit the category has: 0 with no unit or a single one, 1
        // with two or more. Rows from 10 on keep their default.
        int expected = row < 10 ? std::min(1, std::max(category.unitCount - 1, 0)) : category.defaultUnit;
        EXPECT_EQ(category.selected, expected) << category.keyword;
    }
    EXPECT_STREQ(GetUnitLabel(QC_AREA), "cm²");
    EXPECT_STREQ(GetUnitLabel(QC_DISPLACEMENT), "mm");
    EXPECT_STREQ(GetUnitLabel(QC_LENGTH), "mm"); // row 18: untouched
}

TEST_F(UnitSettingsTest, CorruptSettingsAreClampedToTheTables)
{
    WriteCurrentSettings();
    // Too large a unit becomes the last one and a negative one the first, so 99 gives msi and -4
    // gives K. Notation is clamped to 0 through 2 and digits to 0 through 15, which turns 7 and
    // 1000000 into %.15e.
    struct Case {
        const char* keyword;
        int unit, notation, digits;          // as a foreign file holds them
        const char* label;                   // then in effect
        const char* format;
    } cases[] = {
        {"stress", 99, 7, 1000000, "msi", "%.15e"},
        {"temperature", -4, -1, -3, "K", "%.0g"},
        {"length", INT_MAX, INT_MIN, INT_MAX, "ft", "%.15g"},
        {"poisson", 5, 1, 2, "", "%.2f"},    // a category without units
        {"directionality", 1, 2, 16, "%", "%.15e"},
    };
    for (const Case& c : cases) {
        int row = RowOf(c.keyword);
        SetItemIntTblVar(VRG_Units, row, options, c.unit);
        SetItemIntTblVar(VRG_Formats, row, options, c.notation);
        SetItemIntTblVar(VRG_Accuracies, row, options, c.digits);
    }
    ApplyUnitSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        int quantity = GetQuantityByKeyword(c.keyword);
        const UnitCategory& category = UnitCategories[RowOf(c.keyword)];
        EXPECT_GE(category.selected, 0);
        // The minimum of 1 admits selection 0 for poisson, which has no units.
        EXPECT_LT(category.selected, std::max(category.unitCount, 1));
        EXPECT_EQ(category.pending, category.selected);
        EXPECT_STREQ(GetUnitLabel(quantity), c.label);
        EXPECT_STREQ(GetUnitFormat(quantity), c.format);
        char text[64];
        // snprintf returns the length the full text would need, so an unlimited digit count would
        // show even though the buffer is small. With %.15e one third takes 21 characters.
        EXPECT_LT(snprintf(text, sizeof text, GetUnitFormat(quantity), 1.0 / 3.0), 32);
    }
    // The conversions have to agree with the clamped labels: msi for stress, K for temperature and
    // ft for length.
    EXPECT_DOUBLE_EQ(ConvertFromUnit(QC_STRESS, 1), 1e6 * kPsi);
    EXPECT_DOUBLE_EQ(ConvertFromUnit(QC_TEMPERATURE, 0), -273.15);
    EXPECT_DOUBLE_EQ(ConvertFromUnit(QC_LENGTH, 1), kFoot);
    EXPECT_EQ(GetUnitFactor(QC_POISSON), 1.0);
}

TEST_F(UnitSettingsTest, ANotationTableWithoutDigitsStillRebuildsTheFormat)
{
    // Asking for the format first fills the cache, so the check after applying proves that the old
    // text was replaced.
    EXPECT_STREQ(GetUnitFormat(QC_STRESS), "%.2f");
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row)
        SetItemIntTblVar(VRG_Formats, row, options, UNIT_NOTATION_SCIENTIFIC);
    // The digits table is empty, so each category keeps its own digits: 2 for stress and 0 for
    // temperature.
    ApplyUnitSettings();
    EXPECT_STREQ(GetUnitFormat(QC_STRESS), "%.2e");
    EXPECT_STREQ(GetUnitFormat(QC_TEMPERATURE), "%.0e");
}

TEST_F(UnitSettingsTest, CommittedSettingsComeBackThroughTheOptionsItem)
{
    UnitCategory& stress = UnitCategories[RowOf("stress")];
    UnitCategory& temperature = UnitCategories[RowOf("temperature")];
    // The unit choice goes through the pending field, while notation and digits are written
    // directly to the fields the format is built from.
    stress.pending = 5; // ksi
    temperature.pending = 2; // °F
    temperature.notation = UNIT_NOTATION_SCIENTIFIC;
    temperature.digits = 3;
    EXPECT_STREQ(GetUnitLabel(QC_STRESS), "MPa"); // pending until committed

    // Committing makes the pending units the selected ones and writes units, notations and digits
    // to the options item, one entry per category.
    CommitUnitSettings();
    EXPECT_STREQ(GetUnitLabel(QC_STRESS), "ksi");
    ASSERT_EQ(GetItemTblCount(VRG_Units, options), UNIT_CATEGORY_COUNT);
    ASSERT_EQ(GetItemTblCount(VRG_Formats, options), UNIT_CATEGORY_COUNT);
    ASSERT_EQ(GetItemTblCount(VRG_Accuracies, options), UNIT_CATEGORY_COUNT);
    EXPECT_EQ(GetItemIntTblVar(VRG_Units, options, RowOf("stress")), 5);
    EXPECT_EQ(GetItemIntTblVar(VRG_Formats, options, RowOf("temperature")), 2);
    EXPECT_EQ(GetItemIntTblVar(VRG_Accuracies, options, RowOf("temperature")), 3);

    // The reset clears the settings from the category table, so whatever returns after applying
    // must have come from the options item.
    ResetUnitCategories();
    ApplyUnitSettings();
    EXPECT_STREQ(GetUnitLabel(QC_STRESS), "ksi");
    EXPECT_STREQ(GetUnitLabel(QC_TEMPERATURE), "°F");
    EXPECT_STREQ(GetUnitFormat(QC_TEMPERATURE), "%.3e");
    EXPECT_STREQ(GetUnitLabel(QC_LENGTH), "mm");
    EXPECT_DOUBLE_EQ(ConvertFromUnit(QC_TEMPERATURE, 212), 100);
}

TEST_F(UnitSettingsTest, CommitAfterApplyKeepsTheAppliedUnits)
{
    WriteCurrentSettings();
    SetItemIntTblVar(VRG_Units, RowOf("stress"), options, 5);
    // Applying has to set the pending unit along with the selected one. Otherwise the commit below
    // would copy the default MPa back over unit 5 in both the category table and the options item.
    ApplyUnitSettings();
    // The option-defaults dialog commits without the units dialog in between.
    CommitUnitSettings();
    EXPECT_STREQ(GetUnitLabel(QC_STRESS), "ksi");
    EXPECT_EQ(GetItemIntTblVar(VRG_Units, options, RowOf("stress")), 5);
}

} // namespace
