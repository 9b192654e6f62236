// The unit categories with their units and the value limits per quantity: the
// compiled tables behind units.cpp.
#include "store/store.h"

namespace {

// Unit lists: label, then the internal value of one unit (temperature: the
// offset that turns the unit into degrees Celsius, see TemperatureFromUnit).
// Several categories share a list.
constexpr UnitEntry kAreaUnits[] = {
    {"mm²", 1e-06},
    {"cm²", 0.0001},
    {"m²", 1},
    {"in²", 0.00064516},
    {"ft²", 0.09290304},
    {nullptr, 0},
};

// A modulus times an area, in N: 1 GPa mm² = 1e9 * 1e-6 = 1000. The axial and shear stiffness of
// beams share this list.
constexpr UnitEntry kBeamStiffnessUnits[] = {
    {"GPa mm²", 1000},
    {"GPa m²", 1e9},
    {"psi in²", 4.448221426119999},
    {"ksi in²", 4448.22142612},
    {nullptr, 0},
};

// A modulus times a length to the fourth power, in N m²: 1 GPa mm4 = 1e9 * 1e-12 = 0.001.
constexpr UnitEntry kBeamBendingStiffnessUnits[] = {
    {"GPa mm4", 0.001},
    {"GPa m4", 1e9},
    {"psi in4", 0.0028698145352755782},
    {"ksi in4", 2.869814535275579},
    {nullptr, 0},
};

// Internally 1/m with angles in radians, so a degree counts pi/180. The curvature category names
// its default by row number (1, 1/m), so a row inserted above it would shift the default.
constexpr UnitEntry kCurvatureUnits[] = {
    {"°/m", 0.017453292519943295},
    {"1/m", 1},
    {"1/ft", 3.280839895013123},
    {"1/in", 39.37007874015748},
    {nullptr, 0},
};

constexpr UnitEntry kDensityUnits[] = {
    {"kg/m³", 1},
    {"g/cm³", 1000},
    {"lbm/ft³", 16.018463373960138},
    {"lbm/in³", 27679.904710203125},
    {nullptr, 0},
};

// Percent figures stay as they are, 60 % as 60, which is why the limits of directionality and
// fiber volume content run from 0 to 100. In kMarginUnits and kStrainUnits a % becomes a fraction
// instead.
constexpr UnitEntry kPercentUnits[] = {
    {"%", 1},
    {nullptr, 0},
};

// Internally metres; a mil is a thousandth of an inch, 0.0254 / 1000. Displacement defaults to row
// 0 (µm), length and thickness to row 1 (mm), so the row order matters to three categories.
constexpr UnitEntry kLengthUnits[] = {
    {"µm", 1e-06},
    {"mm", 0.001},
    {"cm", 0.01},
    {"m", 1},
    {"mil", 2.54e-05},
    {"in", 0.0254},
    {"ft", 0.3048},
    {nullptr, 0},
};

// lbf is the pound mass times standard gravity, 0.45359237 * 9.80665 = 4.4482216152605 N, and a
// kip is 1000 lbf.
constexpr UnitEntry kForceUnits[] = {
    {"N", 1},
    {"kN", 1000},
    {"MN", 1e6},
    {"lbf", 4.4482216152605},
    {"kip", 4448.2216152605},
    {nullptr, 0},
};

// The force factor over the length factor: lbf/ft = 4.4482216152605 / 0.3048 = 14.5939.
constexpr UnitEntry kForcePerLengthUnits[] = {
    {"N/m", 1},
    {"kN/m", 1000},
    {"MN/m", 1e6},
    {"lbf/ft", 14.593902937206362},
    {"lbf/in", 175.12683524647636},
    {"kip/ft", 14593.902937206363},
    {"kip/in", 175126.83524647637},
    {nullptr, 0},
};

// Internally an angular frequency, so one cycle per second counts 2 pi = 6.2832 rad/s. The default
// is row 1, Hz, not the internal unit.
constexpr UnitEntry kFrequencyUnits[] = {
    {"rad/s", 1},
    {"Hz", 6.283185307179586},
    {"kHz", 6283.185307179586},
    {"MHz", 6283185.307179586},
    {"GHz", 6283185307.179586},
    {nullptr, 0},
};

// Reciprocals of kLamStiffnessUnits: in/lbf = 1 / 175.1268 = 0.0057101. The two lists have to
// change together.
constexpr UnitEntry kLamComplianceUnits[] = {
    {"m/N", 1},
    {"in/lbf", 0.0057101471547326465},
    {nullptr, 0},
};

// Reciprocals of the factors in kAreaStiffnessUnits, such as 1/psi = 1 / 6894.757. Shared by
// lamcompln and plycompl.
constexpr UnitEntry kAreaComplianceUnits[] = {
    {"m²/N", 1},
    {"1/msi", 1.450377438972831e-10},
    {"1/ksi", 1.4503774389728312e-07},
    {"1/psi", 0.00014503774389728312},
    {nullptr, 0},
};

// psi has the same rounded 6894.757 here as in the stress and pressure lists, so equal labels
// convert alike across the categories.
constexpr UnitEntry kAreaStiffnessUnits[] = {
    {"N/m²", 1},
    {"psi", 6894.757},
    {"ksi", 6894757},
    {"msi", 6894757000},
    {nullptr, 0},
};

constexpr UnitEntry kLamStiffnessUnits[] = {
    {"N/m", 1},
    {"lbf/in", 175.12683524647636},
    {nullptr, 0},
};

// Internally a plain ratio: 25 % becomes 25 * 0.01 = 0.25.
constexpr UnitEntry kMarginUnits[] = {
    {"%", 0.01},
    {"abs", 1},
    {nullptr, 0},
};

constexpr UnitEntry kMassUnits[] = {
    {"g", 0.001},
    {"kg", 1},
    {"lbm", 0.45359237},
    {nullptr, 0},
};

constexpr UnitEntry kMassPerLengthUnits[] = {
    {"g/m", 0.001},
    {"kg/m", 1},
    {"lbm/ft", 1.4881639435695537},
    {"lbm/in", 17.857967322834646},
    {nullptr, 0},
};

// The mass factor over the area factor: lbm/ft² = 0.45359237 / 0.09290304 = 4.88243.
constexpr UnitEntry kMassPerAreaUnits[] = {
    {"g/m²", 0.001},
    {"kg/m²", 1},
    {"lbm/ft²", 4.88242763638305},
    {"lbm/in²", 703.0695796391593},
    {nullptr, 0},
};

// Modulus defaults to row 3 (GPa), stress and lstress to row 2 (MPa). A unit added just before the
// null row leaves these row numbers valid.
constexpr UnitEntry kStressUnits[] = {
    {"Pa", 1},
    {"kPa", 1000},
    {"MPa", 1e6},
    {"GPa", 1e9},
    {"psi", 6894.757},
    {"ksi", 6894757},
    {"msi", 6894757000},
    {nullptr, 0},
};

// Internally a fraction: 2 w% becomes 0.02, and the moisture limit of 0 to 1 spans 0 to 100 w%.
constexpr UnitEntry kMoistureUnits[] = {
    {"w%", 0.01},
    {nullptr, 0},
};

// The factors are those of kCurvatureUnits; the w% in the denominator adds none of its own.
constexpr UnitEntry kMoistureCurvatureUnits[] = {
    {"(°/m)/w%", 0.017453292519943295},
    {"(1/m)/w%", 1},
    {"(1/ft)/w%", 3.280839895013123},
    {"(1/in)/w%", 39.37007874015748},
    {nullptr, 0},
};

// in^2/h is the square inch over the seconds of an hour: 0.00064516 / 3600 = 1.79211e-07.
constexpr UnitEntry kMoistDiffusionDUnits[] = {
    {"mm²/s", 1e-06},
    {"m²/s", 1},
    {"in^2/h", 1.7921111111111112e-07},
    {nullptr, 0},
};

// The calorie is taken as 4.1868 J.
constexpr UnitEntry kMoistDiffusionEUnits[] = {
    {"J/mol", 1},
    {"kJ/mol", 1000},
    {"MJ/mol", 1e6},
    {"cal/mol", 4.1868},
    {nullptr, 0},
};

// The e-2 in the label is a power of ten: an entry of 3 in that unit is 0.03 per w%.
constexpr UnitEntry kMoistureExpansionUnits[] = {
    {"e-2/w%", 0.01},
    {"1/w%", 1},
    {nullptr, 0},
};

// Stress factors, again with none for the w%. The default is row 1, MPa/w%.
constexpr UnitEntry kMoistureStressUnits[] = {
    {"Pa/w%", 1},
    {"MPa/w%", 1e6},
    {"psi/w%", 6894.757},
    {"ksi/w%", 6894757},
    {"msi/w%", 6894757000},
    {nullptr, 0},
};

// lbf in = 4.4482216152605 * 0.0254 = 0.112985 Nm, and the foot rows are 12 times the inch rows.
constexpr UnitEntry kMomentUnits[] = {
    {"Nm", 1},
    {"kNm", 1000},
    {"MNm", 1e6},
    {"lbf in", 0.11298482902761668},
    {"lbf ft", 1.3558179483314003},
    {"kip in", 112.98482902761668},
    {"kip ft", 1355.8179483314004},
    {nullptr, 0},
};

// A moment per width has the dimension of a force: in "lbf in/in" the inches cancel, which leaves
// the lbf factor of kForceUnits.
constexpr UnitEntry kMomentPerLengthUnits[] = {
    {"Nm/m", 1},
    {"kNm/m", 1000},
    {"MNm/m", 1e6},
    {"lbf in/in", 4.4482216152605},
    {"kip in/in", 4448.2216152605},
    {nullptr, 0},
};

// Pressure, pressure-load and vacuum all default to row 3, bar, in which the vacuum limit of
// 101300 Pa reads 1.013.
constexpr UnitEntry kPressureUnits[] = {
    {"Pa", 1},
    {"hPa", 100},
    {"kPa", 1000},
    {"bar", 100000},
    {"MPa", 1e6},
    {"psi", 6894.757},
    {"ksi", 6894757},
    {"msi", 6894757000},
    {nullptr, 0},
};

constexpr UnitEntry kRotationUnits[] = {
    {"°", 0.017453292519943295},
    {"rad", 1},
    {nullptr, 0},
};

// Internally a plain ratio: 0.5 % is 0.005, or 5000 in units of e-6. Both strain categories
// default to row 1, %.
constexpr UnitEntry kStrainUnits[] = {
    {"e-6", 1e-06},
    {"%", 0.01},
    {"abs", 1},
    {nullptr, 0},
};

// These values are added, not multiplied: 293.15 K - 273.15 = 20 °C. For °F and °R they only shift
// the zero point: 212 - 32 and 671.67 - 491.67 both give 180, which still needs the factor 5/9 to
// become 100 °C. The 0 of °C is a real entry, so the null label marks the end of the list, not a
// zero value.
constexpr UnitEntry kTemperatureUnits[] = {
    {"K", -273.15},
    {"°C", 0},
    {"°F", -32},
    {"°R", -491.67},
    {nullptr, 0},
};

// Rounded factors: a foot in place of an inch multiplies by 12 (0.1442279 to 1.730735), a second
// in place of an hour by 3600 (0.1442279 to 519.2204).
constexpr UnitEntry kThermalConductivityUnits[] = {
    {"W/mK", 1},
    {"(BTU in)/(h ft^2 F)", 0.1442279},
    {"(BTU ft)/(h ft^2 F)", 1.730735},
    {"(BTU in)/(s ft^2 F)", 519.2204},
    {"(BTU in)/(s in^2 F)", 74768},
    {"(BTU ft)/(s ft^2 F)", 6230.67},
    {nullptr, 0},
};

// A step of 1 °F is 5/9 of a step of 1 °C, so the rows per °F carry an extra 1.8: 3.280839895 *
// 1.8 = 5.905511811.
constexpr UnitEntry kThermalCurvatureUnits[] = {
    {"(°/m)/°C", 0.017453292519943295},
    {"(1/m)/°C", 1},
    {"(1/ft)/°F", 5.905511811023622},
    {"(1/in)/°F", 70.86614173228347},
    {nullptr, 0},
};

// The limits of -0.001 to 0.001 per °C read as -1000 to 1000 in the default unit, row 0.
constexpr UnitEntry kThermalExpansionUnits[] = {
    {"e-6/°C", 1e-06},
    {"1/°C", 1},
    {"e-6/°F", 1.8e-06},
    {"1/°F", 1.8},
    {nullptr, 0},
};

// The stress factor times 1.8 for the rows per °F: psi/°F = 6894.757 * 1.8 = 12410.5626.
constexpr UnitEntry kThermalStressUnits[] = {
    {"Pa/°C", 1},
    {"MPa/°C", 1e6},
    {"psi/°F", 12410.5626},
    {"ksi/°F", 12410562.6},
    {"msi/°F", 12410562600},
    {nullptr, 0},
};

// A month counts as 30 days: 30 * 86400 = 2592000 s. The default is row 1, min.
constexpr UnitEntry kTimeUnits[] = {
    {"s", 1},
    {"min", 60},
    {"h", 3600},
    {"d", 86400},
    {"weeks", 604800},
    {"months", 2592000},
    {nullptr, 0},
};

// A price is per unit, so the factors are the reciprocals of those in kAreaUnits: 1 per ft² = 1 /
// 0.09290304 = 10.7639 per m². The labels leave out the currency.
constexpr UnitEntry kAreaPriceUnits[] = {
    {"/m²", 1},
    {"/ft²", 10.763910416709722},
    {"/in²", 1550.0031000062002},
    {nullptr, 0},
};

// The reciprocal of the pound in kg: a price of 10 per lbm is about 22.05 per kg.
constexpr UnitEntry kMassPriceUnits[] = {
    {"/kg", 1},
    {"/lbm", 2.2046226218487757},
    {nullptr, 0},
};

// The reciprocal of the cubed length: 1 / (0.3048 * 0.3048 * 0.3048) = 35.3147 for the cubic foot.
constexpr UnitEntry kVolumePriceUnits[] = {
    {"/m³", 1},
    {"/ft³", 35.314666721488585},
    {"/in³", 61023.74409473229},
    {nullptr, 0},
};

// Takes the array by reference so that the compiler deduces N, and a count cannot get out of step
// with its list. A plain pointer or nullptr does not match.
template <int N>
constexpr int CountUnits(const UnitEntry (&)[N])
{
    // Leaves out the closing null row: kAreaUnits has 6 rows and gives 5.
    return N - 1;
}

// The second field of each QuantityLimits row except the closing one, which is all zeros.
constexpr int kBothBoundsAllowed = 3;

} // namespace

// keyword, quantity, name text, units, default unit, notation, digits
#define CATEGORY(keyword, quantity, nameText, units, unit, notation, digits)                  \
    {nameText, quantity, keyword, units, CountUnits(units), unit, unit, notation, digits, "", \
     unit, notation, digits}
// A separate macro because CountUnits cannot take nullptr: the list is null and its count 0. In
// both macros unit fills three fields, notation and digits two each, so these start out equal in a
// row. The values are positional and must follow the field order of UnitCategory.
#define CATEGORY_WITHOUT_UNITS(keyword, quantity, nameText, unit, notation, digits) \
    {nameText, quantity, keyword, nullptr, 0, unit, unit, notation, digits, "", unit, notation, digits}

// An extra row does not compile; the tests check that the end row is row
// UNIT_CATEGORY_COUNT.
UnitCategory UnitCategories[UNIT_CATEGORY_COUNT + 1] = {
    CATEGORY_WITHOUT_UNITS("input", QC_INPUT, TXI_UNIT_INPUT, 0, 0, 6),
    CATEGORY("area", QC_AREA, TXI_UNIT_AREA, kAreaUnits, 0, 1, 2),
    CATEGORY("beam-axial-stiffness", QC_BEAM_AXIAL_STIFFNESS, TXI_UNIT_BEAMAXSTF, kBeamStiffnessUnits, 0, 1, 0),
    CATEGORY("beam-bending-stiffness", QC_BEAM_BENDING_STIFFNESS, TXI_UNIT_BEAMBENDSTF, kBeamBendingStiffnessUnits, 0, 1, 0),
    CATEGORY("beam-shear-stiffness", QC_BEAM_SHEAR_STIFFNESS, TXI_UNIT_BEAMSHEARSTF, kBeamStiffnessUnits, 0, 1, 0),
    CATEGORY_WITHOUT_UNITS("currency", QC_CURRENCY, TXI_UNIT_CURRENCY, 0, 1, 2),
    CATEGORY("curvature", QC_CURVATURE, TXI_UNIT_CURVATURE, kCurvatureUnits, 1, 1, 4),
    CATEGORY("density", QC_DENSITY, TXI_UNIT_DENSITY, kDensityUnits, 0, 1, 0),
    CATEGORY("directionality", QC_DIRECTIONALITY, TXI_UNIT_DIRECTION, kPercentUnits, 0, 0, 6),
    CATEGORY("displacement", QC_DISPLACEMENT, TXI_UNIT_DISPLACEMENT, kLengthUnits, 0, 0, 3),
    CATEGORY("fiber-volume-content", QC_FIBER_VOLUME_CONTENT, TXI_UNIT_FIBERVOL, kPercentUnits, 0, 0, 6),
    CATEGORY("force", QC_FORCE, TXI_UNIT_FORCE, kForceUnits, 0, 1, 2),
    CATEGORY("forcelam", QC_FORCELAM, TXI_UNIT_FORCE_LAM, kForcePerLengthUnits, 0, 1, 2),
    CATEGORY("frequency", QC_FREQUENCY, TXI_UNIT_FREQUENCY, kFrequencyUnits, 1, 1, 0),
    CATEGORY("lamcompl", QC_LAMCOMPL, TXI_UNIT_LAMCOMPL, kLamComplianceUnits, 0, 0, 6),
    CATEGORY("lamcompln", QC_LAMCOMPLN, TXI_UNIT_LAMCOMPLN, kAreaComplianceUnits, 0, 0, 6),
    CATEGORY("lamstiffn", QC_LAMSTIFFN, TXI_UNIT_LAMSTIFFN, kAreaStiffnessUnits, 0, 0, 6),
    CATEGORY("lamstiff", QC_LAMSTIFF, TXI_UNIT_LAMSTIFF, kLamStiffnessUnits, 0, 0, 6),
    CATEGORY("length", QC_LENGTH, TXI_UNIT_LENGTH, kLengthUnits, 1, 1, 2),
    CATEGORY("ms", QC_MS, TXI_UNIT_MS, kMarginUnits, 0, 1, 0),
    CATEGORY("mass", QC_MASS, TXI_UNIT_MASS, kMassUnits, 0, 1, 0),
    CATEGORY("mass-per-length", QC_MASS_PER_LENGTH, TXI_UNIT_MASSULEN, kMassPerLengthUnits, 0, 1, 0),
    CATEGORY("massunit", QC_MASSUNIT, TXI_UNIT_MASSUNIT, kMassPerAreaUnits, 0, 1, 0),
    CATEGORY("modulus", QC_MODULUS, TXI_UNIT_MODULUS, kStressUnits, 3, 1, 2),
    CATEGORY("moisture", QC_MOISTURE, TXI_UNIT_MOISTURE, kMoistureUnits, 0, 0, 6),
    CATEGORY("moistureexc", QC_MOISTUREEXC, TXI_UNIT_MOISTUREEX_C, kMoistureCurvatureUnits, 1, 0, 3),
    CATEGORY("moist-diffusion-D", QC_MOIST_DIFFUSION_D, TXI_UNIT_DIFFUS_D, kMoistDiffusionDUnits, 0, 1, 0),
    CATEGORY("moist-diffusion-E", QC_MOIST_DIFFUSION_E, TXI_UNIT_DIFFUS_E, kMoistDiffusionEUnits, 0, 1, 0),
    CATEGORY("moistureex", QC_MOISTUREEX, TXI_UNIT_MOISTUREEX, kMoistureExpansionUnits, 0, 0, 3),
    CATEGORY("moisturestr", QC_MOISTURESTR, TXI_UNIT_MOISTURESTR, kMoistureStressUnits, 1, 1, 2),
    CATEGORY("moment", QC_MOMENT, TXI_UNIT_MOMENT, kMomentUnits, 0, 1, 2),
    CATEGORY("momentlam", QC_MOMENTLAM, TXI_UNIT_MOMENT_LAM, kMomentPerLengthUnits, 0, 1, 2),
    CATEGORY("plycompl", QC_PLYCOMPL, TXI_UNIT_PLYCOMPL, kAreaComplianceUnits, 0, 0, 6),
    CATEGORY("plystiff", QC_PLYSTIFF, TXI_UNIT_PLYSTIFF, kAreaStiffnessUnits, 0, 0, 6),
    CATEGORY_WITHOUT_UNITS("poisson", QC_POISSON, TXI_UNIT_POISSON, 0, 0, 3),
    CATEGORY_WITHOUT_UNITS("preference", QC_PREFERENCE, TXI_UNIT_PREFERENCE, 0, 1, 2),
    CATEGORY("pressure", QC_PRESSURE, TXI_UNIT_PRESSURE, kPressureUnits, 3, 0, 6),
    CATEGORY("pressure-load", QC_PRESSURE_LOAD, TXI_UNIT_PRESSURELOAD, kPressureUnits, 3, 0, 6),
    CATEGORY_WITHOUT_UNITS("rf", QC_RF, TXI_UNIT_RF, 0, 1, 2),
    CATEGORY("rotation", QC_ROTATION, TXI_UNIT_ROTATION, kRotationUnits, 0, 0, 3),
    CATEGORY_WITHOUT_UNITS("shear-correction-factor", QC_SHEAR_CORRECTION_FACTOR, TXI_UNIT_SHEARCF, 0, 0, 4),
    CATEGORY("strain", QC_STRAIN, TXI_UNIT_STRAIN, kStrainUnits, 1, 1, 4),
    CATEGORY("lstrain", QC_LSTRAIN, TXI_UNIT_LSTRAIN, kStrainUnits, 1, 1, 4),
    CATEGORY("stress", QC_STRESS, TXI_UNIT_STRESS, kStressUnits, 2, 1, 2),
    CATEGORY("lstress", QC_LSTRESS, TXI_UNIT_LSTRESS, kStressUnits, 2, 1, 2),
    CATEGORY("temperature", QC_TEMPERATURE, TXI_UNIT_TEMPERATURE, kTemperatureUnits, 1, 1, 0),
    CATEGORY("thermal-conductivity", QC_THERMAL_CONDUCTIVITY, TXI_UNIT_THERMAL_CON, kThermalConductivityUnits, 0, 1, 0),
    CATEGORY("thermalexc", QC_THERMALEXC, TXI_UNIT_THERMALEX_C, kThermalCurvatureUnits, 1, 0, 3),
    CATEGORY("thermalex", QC_THERMALEX, TXI_UNIT_THERMALEX, kThermalExpansionUnits, 0, 0, 3),
    CATEGORY("thermalstr", QC_THERMALSTR, TXI_UNIT_THERMALSTR, kThermalStressUnits, 1, 1, 4),
    CATEGORY("thickness", QC_THICKNESS, TXI_UNIT_THICKNESS, kLengthUnits, 1, 1, 2),
    CATEGORY("time", QC_TIME, TXI_UNIT_TIME, kTimeUnits, 1, 1, 0),
    CATEGORY("vacuum", QC_VACUUM, TXI_UNIT_VACUUM, kPressureUnits, 3, 0, 6),
    CATEGORY("area-price", QC_AREA_PRICE, TXI_UNIT_AREAPRICE, kAreaPriceUnits, 0, 1, 2),
    CATEGORY("mass-price", QC_MASS_PRICE, TXI_UNIT_MASSPRICE, kMassPriceUnits, 0, 1, 2),
    CATEGORY("volume-price", QC_VOLUME_PRICE, TXI_UNIT_VOLUMEPRICE, kVolumePriceUnits, 0, 1, 2),
    {-1, QC_NONE, nullptr, nullptr, 0, 0, 0, 0, 0, "", 0, 0, 0},
};

#undef CATEGORY
#undef CATEGORY_WITHOUT_UNITS

// The allowed ranges of the limited quantities, in internal units.
const QuantityLimit QuantityLimits[] = {
    {QC_CURRENCY, kBothBoundsAllowed, 0, 1e10},
    {QC_CURVATURE, kBothBoundsAllowed, -62.83185307179586, 62.83185307179586},
    {QC_DENSITY, kBothBoundsAllowed, 1, 5e6},
    {QC_MOIST_DIFFUSION_D, kBothBoundsAllowed, 1e-09, 1e10},
    {QC_MOIST_DIFFUSION_E, kBothBoundsAllowed, 0, 1e10},
    {QC_DIRECTIONALITY, kBothBoundsAllowed, 0, 100},
    {QC_DISPLACEMENT, kBothBoundsAllowed, -1000, 1000},
    {QC_FIBER_VOLUME_CONTENT, kBothBoundsAllowed, 0, 100},
    {QC_FORCE, kBothBoundsAllowed, -1e10, 1e10},
    {QC_FORCELAM, kBothBoundsAllowed, -1e10, 1e10},
    {QC_LENGTH, kBothBoundsAllowed, 1e-06, 1000},
    {QC_LSTRAIN, kBothBoundsAllowed, -1, 1},
    {QC_LSTRESS, kBothBoundsAllowed, -1e10, 1e10},
    {QC_MODULUS, kBothBoundsAllowed, 1, 5e12},
    {QC_MASS, kBothBoundsAllowed, 0.001, 1e6},
    {QC_MASSUNIT, kBothBoundsAllowed, 0.001, 1e6},
    {QC_MOISTURE, kBothBoundsAllowed, 0, 1},
    {QC_MOISTUREEX, kBothBoundsAllowed, 0, 0.1},
    {QC_MOMENT, kBothBoundsAllowed, -1e10, 1e10},
    {QC_MOMENTLAM, kBothBoundsAllowed, -1e10, 1e10},
    {QC_PLY_ANGLE, kBothBoundsAllowed, -90, 90},
    {QC_POISSON, kBothBoundsAllowed, 0, 5},
    {QC_PRESSURE, kBothBoundsAllowed, 0, 1e7},
    {QC_PRESSURE_LOAD, kBothBoundsAllowed, -1e10, 1e10},
    {QC_ROTATION, kBothBoundsAllowed, -180, 180},
    {QC_STRAIN, kBothBoundsAllowed, 1e-08, 3},
    {QC_STRESS, kBothBoundsAllowed, 1, 1e10},
    {QC_TEMPERATURE, kBothBoundsAllowed, -273.15, 20000},
    {QC_THERMAL_CONDUCTIVITY, kBothBoundsAllowed, 0, 1e10},
    {QC_THERMALEX, kBothBoundsAllowed, -0.001, 0.001},
    {QC_THICKNESS, kBothBoundsAllowed, 1e-06, 1},
    {QC_TIME, kBothBoundsAllowed, 1e-06, 1e12},
    {QC_VACUUM, kBothBoundsAllowed, 0, 101300},
    {0, 0, 0, 0},
};
