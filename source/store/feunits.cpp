// The unit system of FE models, FE result files and XML exchange files: the
// factors that the options item's FE scale variables give, and the conversion
// of values between the internal units and that system, per quantity code or
// through a unit named in an exchange file.
#include "store/store.h"

#include "casefile/casefile.h"

#include <cmath>
#include <string_view>

namespace {

// The base factors of the FE unit system; zero until the first set-up.
struct FeUnitFactors {
    double force = 0, length = 0, mass = 0, modulus = 0, tScale = 0, tOffset = 0, heatPower = 0;
    double angle = 0, time = 0;
};
FeUnitFactors Fe;

// The value of an FE scale variable of the current options item; `undefined`
// when there is no options item or the value is at or above RF_CRIT.
double ScaleValue(int var, double undefined)
{
    Handle options = GetCurrentItem(IT_GENERAL);
    const double value = options != nullptr ? GetItemDoubleVar(var, options) : DBL_MAX;
    return value >= RF_CRIT ? undefined : value;
}

// The factor c of a row that multiplies in direction 1 and divides otherwise.
using FactorOf = double (*)(const FeUnitFactors& f);

struct FeConversion {
    int quantity;
    FactorOf factor; // null: the row converts by its own rule (temperature, conductivity)
};

// clang-format off
const FeConversion FeConversions[] = {
    {2, [](const FeUnitFactors& f) { return f.length * f.length; }},             // area
    {3, [](const FeUnitFactors& f) { return f.force; }},                         // beam-axial-stiffness
    {4, [](const FeUnitFactors& f) { return f.force * f.length * f.length; }},   // beam-bending-stiffness
    {5, [](const FeUnitFactors& f) { return f.force; }},                         // beam-shear-stiffness
    {8, [](const FeUnitFactors& f) { return f.angle / f.length; }},              // curvature
    {10, [](const FeUnitFactors& f) { return f.length; }},                       // displacement
    {12, [](const FeUnitFactors& f) { return f.mass / (f.length * f.length * f.length); }}, // density
    {13, [](const FeUnitFactors& f) { return f.length * f.length / f.time; }},   // moist-diffusion-D
    {17, [](const FeUnitFactors& f) { return f.time; }},                         // time
    {20, [](const FeUnitFactors& f) { return f.force; }},                        // force
    {21, [](const FeUnitFactors& f) { return f.force / f.length; }},             // forcelam
    {28, [](const FeUnitFactors& f) { return f.length / f.force; }},             // lamcompl
    {29, [](const FeUnitFactors& f) { return f.length / f.force; }},             // lamcompln, as lamcompl
    {30, [](const FeUnitFactors& f) { return f.force / f.length; }},             // lamstiff
    {31, [](const FeUnitFactors& f) { return f.force / f.length; }},             // lamstiffn, as lamstiff
    {32, [](const FeUnitFactors& f) { return f.length; }},                       // length
    {36, [](const FeUnitFactors& f) { return f.force / (f.length * f.length); }}, // lstress
    {39, [](const FeUnitFactors& f) { return f.mass; }},                         // mass
    {40, [](const FeUnitFactors& f) { return f.mass / (f.length * f.length); }}, // massunit
    {41, [](const FeUnitFactors& f) { return f.mass / f.length; }},              // mass-per-length
    {42, [](const FeUnitFactors& f) { return f.modulus; }},                      // modulus
    {46, [](const FeUnitFactors& f) { return 1.0 / f.length; }},                 // moistureexc
    {48, [](const FeUnitFactors& f) { return f.force * f.length; }},             // moment
    {49, [](const FeUnitFactors& f) { return f.force; }},                        // momentlam
    {52, [](const FeUnitFactors& f) { return f.angle; }},                        // angle without category
    {53, [](const FeUnitFactors& f) { return f.length * f.length / f.force; }},  // plycompl
    {54, [](const FeUnitFactors& f) { return f.force / (f.length * f.length); }}, // plystiff
    {57, [](const FeUnitFactors& f) { return f.force / (f.length * f.length); }}, // pressure
    {58, [](const FeUnitFactors& f) { return f.force / (f.length * f.length); }}, // pressure-load
    {61, [](const FeUnitFactors& f) { return f.angle; }},                        // rotation
    {64, [](const FeUnitFactors& f) { return f.force / (f.length * f.length); }}, // stress
    {67, nullptr},                                                               // temperature
    {70, nullptr},                                                               // thermal-conductivity
    {71, [](const FeUnitFactors& f) { return 1.0 / f.tScale; }},                 // thermalex
    {72, [](const FeUnitFactors& f) { return 1.0 / (f.length * f.tScale); }},    // thermalexc
    {73, [](const FeUnitFactors& f) { return 1.0 / ((f.force / (f.length * f.length)) * f.tScale); }}, // thermalstr
    {74, [](const FeUnitFactors& f) { return f.length; }},                       // thickness
    {76, [](const FeUnitFactors& f) { return f.force / (f.length * f.length); }}, // vacuum
    {77, [](const FeUnitFactors& f) { return f.length * f.length * f.length; }}, // liquid volume
    {78, [](const FeUnitFactors& f) { return 1.0 / (f.length * f.length); }},   // area-price
    {79, [](const FeUnitFactors& f) { return 1.0 / f.mass; }},                   // mass-price
    {80, [](const FeUnitFactors& f) { return 1.0 / (f.length * f.length * f.length); }}, // volume-price
};
// clang-format on

constexpr int FeConversionRows = 81; // quantity codes 0 to 80

const FeConversion* FindConversion(int quantity)
{
    if (quantity < 0 || quantity >= FeConversionRows)
        return nullptr;
    for (const FeConversion& row : FeConversions)
        if (row.quantity == quantity)
            return &row;
    return nullptr;
}

double Convert(int quantity, int direction, double x)
{
    const FeConversion* row = FindConversion(quantity);
    if (row == nullptr)
        return x;
    if (row->quantity == QC_TEMPERATURE)
        return direction == 1 ? (x + Fe.tOffset) * Fe.tScale : x / Fe.tScale - Fe.tOffset;
    double c = 0;
    if (row->quantity == 70) {
        if (Fe.heatPower > 0.99999 && Fe.heatPower < 1.00001)
            return x;
        c = 1055.05585 / (Fe.tScale * Fe.length);
    } else {
        c = row->factor(Fe);
    }
    return direction == 1 ? x * c : x / c;
}

} // namespace

void SetupFEUnitScales()
{
    Fe.force = 1.0 / ScaleValue(VRG_fescale_force, 1.0);
    Fe.length = 1.0 / ScaleValue(VRG_fescale_length, 1.0);
    Fe.mass = ScaleValue(VRG_fescale_mass, 1.0);
    Fe.modulus = 1.0 / ScaleValue(VRG_fescale_modulus, 1.0);
    Fe.tScale = 1.0 / ScaleValue(VRG_fescale_Tscale, 1.0);
    Fe.tOffset = ScaleValue(VRG_fescale_Toffset, 0.0);
    Fe.heatPower = ScaleValue(VRG_fescale_heatPower, 1.0);
    Fe.angle = 1.0;
    Fe.time = 1.0;
}

double ConvertVarFEValue(int var, int direction, double value)
{
    return Convert(GetVarQuantity(var), direction, value);
}

double ConvertQuantityValue(int quantity, double value)
{
    return Convert(quantity, 1, value);
}

double ConvertVarValue(int direction, double value, int var, const char* unitName)
{
    if (std::fabs(value) > RF_CRIT)
        return value;
    if (unitName == nullptr)
        return ConvertVarFEValue(var, direction, value);
    const int quantity = GetVarQuantity(var);
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        const UnitCategory& category = UnitCategories[row];
        if (category.quantity != quantity || category.units == nullptr)
            continue;
        for (const UnitEntry* unit = category.units; unit->label != nullptr; ++unit) {
            if (std::string_view(unit->label) != unitName)
                continue;
            if (quantity == QC_TEMPERATURE)
                return direction == 1 ? TemperatureFromUnit(unit, value) : TemperatureToUnit(unit, value);
            return direction == 1 ? value * unit->factor : value / unit->factor;
        }
    }
    return value;
}
