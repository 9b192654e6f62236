// Units, quantities and number formats: conversion between the internal unit
// of a quantity and the unit the user selected, unit labels and number formats
// per category, value limits, and the unit settings kept in the options item.
#include "store/store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Guards a row number passed in from outside; rows found by a search need no such check.
bool IsTableRow(int row)
{
    return row >= 0 && row < UNIT_CATEGORY_COUNT;
}

// The pointer leads into the shared UnitCategories table, so writing through it changes the
// setting for the whole program.
UnitCategory* CategoryOfQuantity(int quantity)
{
    int row = FindUnitCategoryByQuantity(quantity);
    return row >= 0 ? &UnitCategories[row] : nullptr;
}

// The unit at an index of the category, or null when the index names none.
const UnitEntry* UnitAt(const UnitCategory* category, int index)
{
    // An index equal to unitCount is already out of range.
    if (category == nullptr || category->units == nullptr || index < 0
        || index >= category->unitCount)
        return nullptr;
    return &category->units[index];
}

// Null when the quantity has no category or its selected index names no unit; the callers then
// fall back to a neutral factor or an empty label.
const UnitEntry* SelectedUnit(int quantity)
{
    const UnitCategory* category = CategoryOfQuantity(quantity);
    return category != nullptr ? UnitAt(category, category->selected) : nullptr;
}

// Fahrenheit and Rankine degrees are 1/1.8 of a Celsius degree; the label's
// last byte tells them ("°F", "°R").
bool IsFahrenheitScale(const UnitEntry* unit)
{
    // Needs a unit with a non-null label, which both temperature functions check beforehand.
    size_t length = std::strlen(unit->label);
    return length > 0 && (unit->label[length - 1] == 'F' || unit->label[length - 1] == 'R');
}

// The last valid unit index of a category; 0 for one without units.
int LastUnitIndex(const UnitCategory& category)
{
    // Never negative, so the bounds given to std::clamp stay in order even for a category without
    // units.
    return std::max(category.unitCount - 1, 0);
}

// The element of an int table of the options item, clamped to [low, high].
int ClampedElement(int var, Handle options, int position, int low, int high)
{
    return std::clamp(GetItemIntTblVar(var, options, position), low, high);
}

} // namespace

// Restores the shared state that the conversions, labels and formats read.
void ResetUnitCategories()
{
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        UnitCategory& category = UnitCategories[row];
        category.selected = category.defaultUnit;
        category.pending = category.defaultUnit;
        category.notation = category.defaultNotation;
        category.digits = category.defaultDigits;
        // An empty format makes GetUnitFormat build it anew from the restored notation and digits.
        category.format[0] = '\0';
    }
}

int FindUnitCategoryByQuantity(int quantity)
{
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        if (UnitCategories[row].quantity == quantity)
            return row;
    }
    return -1;
}

// The match is exact, including case; a null or unknown keyword gives -1.
int FindUnitCategory(const char* keyword)
{
    if (keyword == nullptr)
        return -1;
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        if (std::strcmp(UnitCategories[row].keyword, keyword) == 0)
            return row;
    }
    return -1;
}

int GetQuantityByKeyword(const char* keyword)
{
    int row = FindUnitCategory(keyword);
    return row >= 0 ? UnitCategories[row].quantity : -1;
}

// The factor of a temperature unit is an offset, added before the degrees are rescaled. With a °F
// factor of 459.67, 32 becomes 491.67 / 1.8 = 273.15.
double TemperatureFromUnit(const UnitEntry* unit, double value)
{
    if (unit == nullptr || unit->label == nullptr)
        return value;
    double shifted = value + unit->factor;
    return IsFahrenheitScale(unit) ? shifted / 1.8 : shifted;
}

// Undoes TemperatureFromUnit in reverse order: 273.15 * 1.8 - 459.67 = 32. Subtracting first would
// give another result.
double TemperatureToUnit(const UnitEntry* unit, double value)
{
    if (unit == nullptr || unit->label == nullptr)
        return value;
    return IsFahrenheitScale(unit) ? value * 1.8 - unit->factor : value - unit->factor;
}

double ConvertFromUnit(int quantity, double value)
{
    // DBL_MAX is a marker here and must come through unchanged; scaling would turn it into
    // infinity or an ordinary number.
    if (value == DBL_MAX)
        return value;
    if (quantity == QC_TEMPERATURE)
        return TemperatureFromUnit(SelectedUnit(quantity), value);
    return value * GetUnitFactor(quantity);
}

double ConvertToUnit(int quantity, double value)
{
    // These three markers must stay recognisable after conversion, so they skip the division.
    if (value == DBL_MAX || value == DBL_INF || value == RF_CRIT)
        return value;
    if (quantity == QC_TEMPERATURE)
        return TemperatureToUnit(SelectedUnit(quantity), value);
    return value / GetUnitFactor(quantity);
}

double GetUnitFactor(int quantity)
{
    const UnitEntry* unit = SelectedUnit(quantity);
    // A factor of 1.0 leaves the value as it is when there is no usable unit. For temperatures the
    // factor is an offset, hence their separate branch in the conversions.
    return unit != nullptr && unit->label != nullptr ? unit->factor : 1.0;
}

const char* GetUnitLabel(int quantity)
{
    const UnitEntry* unit = SelectedUnit(quantity);
    return unit != nullptr && unit->label != nullptr ? unit->label : "";
}

const char* GetUnitLabelByKeyword(const char* keyword)
{
    int row = FindUnitCategory(keyword);
    return row >= 0 ? GetUnitLabel(UnitCategories[row].quantity) : "";
}

// Takes an explicit index into the currency units, independent of the selected one; an index
// outside them gives an empty string.
const char* GetCurrencyUnitLabel(int index)
{
    const UnitEntry* unit = UnitAt(CategoryOfQuantity(QC_CURRENCY), index);
    return unit != nullptr && unit->label != nullptr ? unit->label : "";
}

void RebuildUnitFormat(int row)
{
    if (!IsTableRow(row))
        return;
    UnitCategory& category = UnitCategories[row];
    static constexpr const char* kPatterns[] = {"%%.%dg", "%%.%df", "%%.%de"};
    // The notation indexes kPatterns, so a value outside the range leaves the format untouched.
    if (category.notation < UNIT_NOTATION_GENERAL || category.notation > UNIT_NOTATION_SCIENTIFIC)
        return;
    int digits = std::clamp(category.digits, 0, UNIT_MAX_DIGITS);
    // The doubled percent signs survive as one: "%%.%df" with 3 digits writes "%.3f", itself a
    // printf format.
    snprintf(category.format, sizeof category.format, kPatterns[category.notation], digits);
}

// Returns the category's own buffer, whose content changes at the next rebuild; an unknown
// quantity gets "%g".
const char* GetUnitFormat(int quantity)
{
    int row = FindUnitCategoryByQuantity(quantity);
    if (row < 0)
        return "%g";
    if (UnitCategories[row].format[0] == '\0')
        RebuildUnitFormat(row);
    return UnitCategories[row].format;
}

// DBL_MAX in both results means that the quantity has no limits. Either pointer may be null.
void GetQuantityLimits(int quantity, double* minimum, double* maximum)
{
    double low = DBL_MAX;
    double high = DBL_MAX;
    // The row with quantity 0 ends the list, so 0 cannot have limits of its own.
    for (const QuantityLimit* limit = QuantityLimits; limit->quantity != 0; ++limit) {
        if (limit->quantity == quantity) {
            low = limit->minimum;
            high = limit->maximum;
            break;
        }
    }
    if (minimum != nullptr)
        *minimum = low;
    if (maximum != nullptr)
        *maximum = high;
}

// Returns -1 below, 1 above and 0 within the limits. Flag bit 1 admits the minimum itself and bit
// 2 the maximum: with limits 0 to 10 and flags 2, 10 gives 0 but 0 gives -1.
int CheckQuantityLimits(int quantity, double value)
{
    int result = 0;
    for (const QuantityLimit* limit = QuantityLimits; limit->quantity != 0; ++limit) {
        if (limit->quantity != quantity)
            continue;
        if (value < limit->minimum)
            return -1;
        if (value > limit->maximum)
            return 1;
        // A value on an excluded bound is only noted, and the scan goes on: a later row of the
        // same quantity that the value lies outside decides instead.
        if (value == limit->minimum && (limit->flags & 1) == 0)
            result = -1;
        if (value == limit->maximum && (limit->flags & 2) == 0)
            result = 1;
    }
    return result;
}

void ApplyUnitSettings()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    if (options == nullptr)
        return;
    // The stored tables may be shorter than the category table; rows beyond their counts keep
    // their present settings.
    int units = GetItemTblCount(VRG_Units, options);
    int notations = GetItemTblCount(VRG_Formats, options);
    int digitCounts = GetItemTblCount(VRG_Accuracies, options);
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        UnitCategory& category = UnitCategories[row];
        if (row < units) {
            category.selected = ClampedElement(VRG_Units, options, row, 0, LastUnitIndex(category));
            // Pending follows the selection, so that a later commit does not bring back an older
            // choice.
            category.pending = category.selected;
        }
        if (row < notations)
            category.notation = ClampedElement(VRG_Formats, options, row, UNIT_NOTATION_GENERAL,
                                               UNIT_NOTATION_SCIENTIFIC);
        if (row < digitCounts)
            category.digits = ClampedElement(VRG_Accuracies, options, row, 0, UNIT_MAX_DIGITS);
        // Comes after both notation and digits are set, since the format depends on the two.
        if (row < notations || row < digitCounts)
            RebuildUnitFormat(row);
    }
}

// Makes the pending units current, then stores them with the notation and digits in the options
// item.
void CommitUnitSettings()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    for (int row = 0; row < UNIT_CATEGORY_COUNT; ++row) {
        UnitCategory& category = UnitCategories[row];
        // Takes effect even without an options item; just the storing is skipped then.
        category.selected = std::clamp(category.pending, 0, LastUnitIndex(category));
        if (options == nullptr)
            continue;
        SetItemIntTblVar(VRG_Units, row, options, category.selected);
        SetItemIntTblVar(VRG_Formats, row, options, category.notation);
        SetItemIntTblVar(VRG_Accuracies, row, options, category.digits);
    }
}
