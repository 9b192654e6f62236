// Tests of the checked number formats and of the fixed FE fields.
#include "macro/macro.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Accepts a format only when the whole string holds exactly one conversion that takes a double.
// Plain text and "%%" may stand around it, but a string with no conversion at all is refused, as
// is a null pointer.
TEST(MacroNumberFormat, OnlyOneFloatingConversionPasses)
{
    struct Case {
        const char* format;
        int ok;
    };
    // Flags, width, precision and the "l" modifier pass. The "*" forms would need an extra int
    // argument, and "%s", "%n" and "%d" would read the double as another type. "%9999f" and
    // "%.1000f" are well-formed but refused for their size.
    const Case cases[] = {
        {"%g", 1}, {"%.2f", 1}, {"x = %+08.3e mm", 1}, {"%lf %%", 1}, {"%-10G", 1}, {"%#.0F", 1},
        {"%s", 0}, {"%n", 0}, {"%d", 0}, {"%f%f", 0}, {"%f %s", 0}, {"no conversion", 0}, {"%%", 0},
        {"%*f", 0}, {"%.*f", 0}, {"%9999f", 0}, {"%.1000f", 0}, {"%", 0}, {"%Lf", 0}, {"%hf", 0},
        {"%1$f", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMacroNumberFormat(c.format), c.ok) << c.format;
    EXPECT_EQ(CheckMacroNumberFormat(nullptr), 0);
}

// Page formats are chosen by name, and other strings are taken as a number format of the checked
// kind. The text must match exactly, since the blanks count in fixed fields.
TEST(MacroNumberFormat, FormatsByPageFormatAndFixedFields)
{
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // Each "nastran" text is eight characters long, so a longer exponent costs mantissa digits: "
    // 1.23E+5", " 1.5E+11", " 7.E+123". For -9.996e9 the rounding carries to 10, the exponent
    // becomes +10 and takes one more place, and "-1.0E+10" is left.
    const Case cases[] = {
        {"nastran", 1.23456e5, " 1.23E+5"},
        {"nastran", 0.0, " 0.00E+0"},
        {"nastran", -2.5e-12, "-2.5E-12"},
        {"nastran", 7.0e123, " 7.E+123"},
        // Rounded to the digits the field holds, a carry included.
        {"nastran", 1.49e11, " 1.5E+11"},
        {"nastran", 1.117309e4, " 1.12E+4"},
        {"nastran", -9.996e9, "-1.0E+10"},
        {"dyna", 1.2345678e6, " 1.2346E+6"},
        {"dyna", 2.5e2, " 250"},
        {"dyna", -0.125, "-0.125"},
        {"%.2f", 2.5, "2.50"},
        {"[%8.3e]", 1234.5, "[1.234e+03]"},
        // Id fields: whole numbers, left-justified, filling at most the field.
        {"nastranid", 7.0, "7       "},
        {"nastranid", 12345678.0, "12345678"},
        {"nastranid", -1234567.0, "-1234567"},
        {"dynaid", 1234567890.0, "1234567890"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_TRUE(FormatMacroNumber(c.format, c.value, text)) << c.format;
        EXPECT_EQ(text, c.text) << c.format << " " << c.value;
    }
    // The text starts as "old" so that the check shows a refused format empties the output and
    // does not just leave it as it was.
    std::string text = "old";
    EXPECT_FALSE(FormatMacroNumber("%s", 1.0, text));
    EXPECT_EQ(text, "");
    // An id that would spill into the next field, or is no whole number, is
    // refused.
    const std::pair<const char*, double> refused[] = {
        {"nastranid", 123456789.0}, {"nastranid", -12345678.0}, {"nastranid", 1.5},
        {"nastranid", DBL_MAX},     {"dynaid", 12345678901.0},   {"nastranid", std::nan("")},
    };
    // The sign counts as a character: -12345678 has eight digits but needs nine places, one more
    // than "nastranid" holds. "dynaid" holds ten, so the eleven digits of 12345678901 are refused.
    for (const auto& [format, value] : refused) {
        text = "old";
        EXPECT_FALSE(FormatMacroNumber(format, value, text)) << format << " " << value;
        EXPECT_EQ(text, "");
    }
}

// Storing takes the column first, recalling takes the row first: the value stored with (2, 3) is
// read back with (3, 2).
TEST(MacroStores, RowsGrowOnDemandAndMissingCellsAreUndefined)
{
    // The store outlives the calls that fill it, so it is emptied first for the sizes to start
    // from 0.
    FreeDoubleStore();
    int rows = -1;
    int columns = -1;
    MacroStoreSize(&rows, &columns);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(MacroRecallDouble(0, 0), DBL_MAX);

    // Column 2 of row 3 makes four rows and three columns. Cells before it in the same row read as
    // 0.0, while a column past the row's end and the untouched row 2 read as DBL_MAX.
    EXPECT_EQ(MacroStoreDouble(2, 3, 4.5), 0);
    MacroStoreSize(&rows, &columns);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(MacroRecallDouble(3, 2), 4.5);
    EXPECT_EQ(MacroRecallDouble(3, 0), 0.0);
    EXPECT_EQ(MacroRecallDouble(3, 3), DBL_MAX);
    EXPECT_EQ(MacroRecallDouble(2, 0), DBL_MAX);

    // A refused index on either axis must leave the store as it was, so the size is read again
    // after the loop and is still 4 by 3.
    for (const auto& [column, row] : {std::pair{-1, 0}, {0, -1}, {MacroStoreLimit + 1, 0}, {0, MacroStoreLimit + 1}})
        EXPECT_EQ(MacroStoreDouble(column, row, 1.0), -1);
    MacroStoreSize(&rows, &columns);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 3);
    FreeDoubleStore();
    EXPECT_EQ(MacroRecallDouble(3, 2), DBL_MAX);

    // Strings are kept under a single index. Index 1, skipped on the way to 2, reads as null.
    EXPECT_EQ(MacroStoreString("abc", 2), 0);
    EXPECT_STREQ(MacroRecallString(2), "abc");
    EXPECT_EQ(MacroRecallString(1), nullptr);
    EXPECT_EQ(MacroStoreString("x", -1), -1);
    FreeStringStore();
    EXPECT_EQ(MacroRecallString(2), nullptr);
}

// The expected numbers are written out, so an enumerator inserted before one of the markers shows
// up here as a changed value. Lower case or a trailing underscore makes the lookup fail.
TEST(MacroConstants, NamesAreExactAndBoundsComeFromTheVariableMarkers)
{
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"PLY_ACU", 9}, {"LOADING_B", 1}, {"PLY_RO", 12}, {"MOD_MULTIPLIER", 6}, {"LLR_VAR_ACT", 0},
        {"LLR_CONST_ACT", 12}, {"LLR_RES_ACT", 24}, {"LLR_RES_TEMP_RES", 35}, {"VR_DOUBLE_FIRST", 38},
        {"VR_DOUBLE_LAST", 1886}, {"VR_STRING_LAST", 2860}, {"VR_TIME_LAST", 3617}, {"LT_SANDW_METAL", 32},
        {"FEI_IDEAS", 3}, {"DPID_E", 4}, {"LAM_TYPE_MS", 3}, {"VALUE_UNDEFINED", DBL_MAX},
        {"VALUE_INFINITY", DBL_INF}, {"VALUE_RF_CRIT", RF_CRIT},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a lookup that reports success without writing the value is caught.
        double value = -1;
        EXPECT_TRUE(FindMacroConstant(c.name, &value)) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    double value = 0;
    EXPECT_FALSE(FindMacroConstant("st_first", &value));
    EXPECT_FALSE(FindMacroConstant("ST_FIRST_", &value));
}

} // namespace
