// Checks the built-in variable catalogue (groups, names, kinds, quantity
// codes, aliases) and the text-code tables attached to it.

#include "store/store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace {

// One line of the variable catalogue. An owner of -1 means that no item type has the variable,
// which holds for markers and reserved slots.
struct Row {
    int number;
    const char* name;
    int owner;
    int kind;
    int quantity;
};

// Builds the table by including the catalogue with VAR defined to emit one initializer per entry.
// The name becomes a string through #name, and the evaluator is accepted but dropped, since
// nothing here needs it.
constexpr Row kRows[] = {
#define VAR(number, name, owner, kind, quantity, evaluator) {number, #name, owner, kind, quantity},
#include "store/variables.def"
#undef VAR
};
// A missing or extra entry stops the build. Together with the check that each row's number equals
// its position, this lets the tests index kRows by variable number.
static_assert(std::size(kRows) == BUILTIN_VAR_COUNT);

// Both conditions are needed: a reserved slot has no owner either, but it carries the storage kind
// of its group.
bool IsMarker(const Row& row)
{
    return row.owner == -1 && row.kind == SK_NONE;
}

bool IsReserved(const Row& row)
{
    // 12 is the length of the prefix, so whatever follows it is ignored.
    return std::strncmp(row.name, "VR_RESERVED_", 12) == 0;
}

// A storage-kind group: the rows strictly between two marker rows.
struct Group {
    // Both bounds are exclusive, so a group holds lastMarker - firstMarker - 1 slots.
    int firstMarker;
    int lastMarker;
    int kind;
    int names;  // owned variables; the rest of the slots are reserved
};

// VR_MAT_DBL_FIRST appears twice because it ends the plain doubles and starts the matrix element
// aliases, which are doubles too. The long group is empty, and its expected kind is SK_INT.
constexpr Group kGroups[] = {
    {VR_MAT3_FIRST, VR_MAT3_LAST, SK_MAT3, 30},
    {VR_MAT6_FIRST, VR_MAT6_LAST, SK_MAT6, 4},
    {VR_DOUBLE_FIRST, VR_MAT_DBL_FIRST, SK_DOUBLE, 1557},
    {VR_MAT_DBL_FIRST, VR_MAT_DBL_LAST, SK_DOUBLE, 288},
    {VR_HANDLE_FIRST, VR_HANDLE_LAST, SK_HANDLE, 28},
    {VR_INT_FIRST, VR_INT_LAST, SK_INT, 554},
    {VR_LONG_FIRST, VR_LONG_LAST, SK_INT, 0},
    {VR_STRING_FIRST, VR_STRING_LAST, SK_STRING, 381},
    {VR_DBL_TBL_FIRST, VR_DBL_TBL_LAST, SK_DBL_TBL, 516},
    {VR_HND_TBL_FIRST, VR_HND_TBL_LAST, SK_HND_TBL, 13},
    {VR_INT_TBL_FIRST, VR_INT_TBL_LAST, SK_INT_TBL, 81},
    {VR_LONG_TBL_FIRST, VR_LONG_TBL_LAST, SK_LONG_TBL, 1},
    {VR_STR_TBL_FIRST, VR_STR_TBL_LAST, SK_STR_TBL, 73},
    {VR_TIME_FIRST, VR_TIME_LAST, SK_TIME, 49},
};

// Slots per group, from the enum values alone.
constexpr int kSlots[] = {30, 4, 1557, 288, 28, 554, 0, 384, 516, 13, 81, 1, 73, 49};
// The two arrays are matched by index, so a group added to one needs an entry at the same place in
// the other.
static_assert(std::size(kSlots) == std::size(kGroups));

TEST(Catalogue, GroupsBetweenMarkersHoldTheirKindAndCount)
{
    for (size_t g = 0; g < std::size(kGroups); ++g) {
        const Group& group = kGroups[g];
        SCOPED_TRACE(kRows[group.firstMarker].name);
        EXPECT_EQ(group.lastMarker - group.firstMarker - 1, kSlots[g]);
        EXPECT_TRUE(IsMarker(kRows[group.firstMarker]));
        EXPECT_TRUE(IsMarker(kRows[group.lastMarker]));
        int owned = 0;
        for (int n = group.firstMarker + 1; n < group.lastMarker; ++n) {
            const Row& row = kRows[n];
            EXPECT_EQ(row.kind, group.kind) << row.name;
            // A slot without an owner is accepted only under a reserved name. In the string group,
            // 384 slots with 381 owned variables leave 3 such slots.
            if (row.owner != -1)
                ++owned;
            else
                EXPECT_TRUE(IsReserved(row)) << row.name;
        }
        EXPECT_EQ(owned, group.names);
    }
}

TEST(Catalogue, EveryRowIsAMarkerOrInsideOneGroup)
{
    std::set<int> inGroup;
    for (const Group& group : kGroups) {
        for (int n = group.firstMarker + 1; n < group.lastMarker; ++n)
            EXPECT_TRUE(inGroup.insert(n).second) << kRows[n].name;
    }
    int markers = 0;
    for (const Row& row : kRows) {
        // The pointer difference is the row's position in the table. If an entry stood out of
        // order, every lookup of the form kRows[number] would read the wrong row.
        EXPECT_EQ(row.number, &row - kRows);
        if (IsMarker(row))
            ++markers;
        else
            EXPECT_TRUE(inGroup.count(row.number)) << row.name << " outside every group";
        // Checks the other direction as well: a marker inside a group is as wrong as a variable
        // outside all of them.
        EXPECT_EQ(IsMarker(row), inGroup.count(row.number) == 0) << row.name;
    }
    EXPECT_EQ(markers, 40);
    // These markers enclose wider ranges than one group: the doubles end right after the aliases,
    // and the table kinds run from VR_TBL_FIRST to VR_TBL_LAST. The time group closes the
    // catalogue.
    EXPECT_EQ(VR_DOUBLE_LAST, VR_MAT_DBL_LAST + 1);
    EXPECT_EQ(VR_TBL_FIRST + 1, VR_DBL_TBL_FIRST);
    EXPECT_EQ(VR_STR_TBL_LAST + 1, VR_TBL_LAST);
    EXPECT_EQ(VR_TIME_LAST, BUILTIN_VAR_COUNT - 1);
}

TEST(Catalogue, NamesAreUniqueIgnoringCase)
{
    std::set<std::string> names;
    for (const Row& row : kRows) {
        std::string upper = row.name;
        // Upper case makes names such as "ab" and "AB" collide in the set. The cast to unsigned
        // char is required because toupper is undefined for negative values other than EOF.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(upper).second) << row.name;
    }
}

TEST(Catalogue, AliasesNameAnElementOfAnExistingMatrix)
{
    // An alias is the matrix name followed by an underscore, a row digit and a column digit:
    // "X_16" would be split into "X", 1 and 6. Its owner and quantity must equal those of the
    // matrix it points into.
    for (int n = VR_MAT_DBL_FIRST + 1; n < VR_MAT_DBL_LAST; ++n) {
        const Row& row = kRows[n];
        const std::string name = row.name;
        const size_t size = name.size();
        // Has to stop the test, since the indexes size - 3 to size - 1 below would wrap around on
        // a shorter name.
        ASSERT_GT(size, 3u) << name;
        const char rowDigit = name[size - 2];
        const char columnDigit = name[size - 1];
        ASSERT_EQ(name[size - 3], '_') << name;
        ASSERT_TRUE(rowDigit >= '1' && rowDigit <= '6') << name;
        ASSERT_TRUE(columnDigit >= '1' && columnDigit <= '6') << name;
        const std::string matrixName = name.substr(0, size - 3);
        const Row* matrix = nullptr;
        // One scan runs across both matrix groups, from the first 3 x 3 to the last 6 x 6 matrix.
        for (int m = VR_MAT3_FIRST + 1; m < VR_MAT6_LAST; ++m) {
            if (matrixName == kRows[m].name)
                matrix = &kRows[m];
        }
        // Fatal because the pointer is dereferenced right after.
        ASSERT_NE(matrix, nullptr) << name;
        EXPECT_EQ(row.owner, matrix->owner) << name;
        EXPECT_EQ(row.quantity, matrix->quantity) << name;
        if (matrix->kind == SK_MAT3) {
            // 3 x 3 matrices number their rows and columns 1, 2, 6.
            EXPECT_NE(std::strchr("126", rowDigit), nullptr) << name;
            EXPECT_NE(std::strchr("126", columnDigit), nullptr) << name;
        }
    }
}

// The quantity code that a non-numeric kind must carry, or -1 for numbers.
int FixedQuantity(const Row& row)
{
    // Serves the default branch of the quantity test. Kinds with a choice of codes are handled
    // there directly, so an owned row of an unexpected kind ends up compared with -1.
    switch (row.kind) {
    case SK_HANDLE: return QC_HANDLE;
    case SK_HND_TBL: return QC_HANDLE_TABLE;
    case SK_LONG_TBL: return QC_INT_TABLE;
    case SK_STR_TBL: return QC_STRING_TABLE;
    case SK_TIME: return QC_TIME_STAMP;
    default: return -1;
    }
}

TEST(Catalogue, QuantityCodesFitTheStorageKind)
{
    const std::set<int> nonNumeric = {QC_COMMENT, QC_HANDLE, QC_HANDLE_TABLE, QC_INT,
                                      QC_INT_TABLE, QC_STRING, QC_STRING_TABLE,
                                      QC_TEXT_CODE, QC_TEXT_CODE_TABLE, QC_TIME_STAMP};
    for (const Row& row : kRows) {
        // Markers and reserved slots hold no value, so they must have no quantity, and the rules
        // by kind do not apply to them.
        if (row.owner == -1) {
            EXPECT_EQ(row.quantity, QC_NONE) << row.name;
            continue;
        }
        switch (row.kind) {
        case SK_INT:
            EXPECT_TRUE(row.quantity == QC_INT || row.quantity == QC_TEXT_CODE) << row.name;
            break;
        case SK_INT_TBL:
            // A table of integers may carry either of the two text code quantities, so the kind
            // alone does not tell which one to expect.
            EXPECT_TRUE(row.quantity == QC_INT_TABLE || row.quantity == QC_TEXT_CODE ||
                        row.quantity == QC_TEXT_CODE_TABLE)
                << row.name;
            break;
        case SK_STRING:
            EXPECT_TRUE(row.quantity == QC_STRING || row.quantity == QC_COMMENT) << row.name;
            break;
        case SK_DOUBLE:
        case SK_DBL_TBL:
        case SK_MAT3:
        case SK_MAT6:
            EXPECT_EQ(nonNumeric.count(row.quantity), 0u) << row.name;
            break;
        default:
            EXPECT_EQ(row.quantity, FixedQuantity(row)) << row.name;
        }
    }
    // The loop accepts any numeric code for a floating-point variable, so a wrong one would pass
    // it; these samples pin the exact codes. The last two show that variables with similar names
    // can differ in quantity.
    EXPECT_EQ(kRows[VRP_E_1].quantity, QC_MODULUS);
    EXPECT_EQ(kRows[VRL_sig_x].quantity, QC_LSTRESS);
    EXPECT_EQ(kRows[VRL_SA].quantity, QC_LAMSTIFF);
    EXPECT_EQ(kRows[VRL_CA].quantity, QC_LAMCOMPL);
    EXPECT_EQ(kRows[VRC_Comment].quantity, QC_COMMENT);
    EXPECT_EQ(kRows[VRLC_Comment].quantity, QC_STRING);
}

// Ints with a code table that case files and reports treat as plain numbers.
const std::set<int> kPlainIntsWithTable = {VRYS_Type, VRPS_Type, VRES_Type, VRSH_Type,
                                           VRIM_LoadType};

TEST(TextCodes, TextCodeVariablesAndTablesGoTogether)
{
    int tables = 0;
    for (const Row& row : kRows) {
        bool textCode = row.quantity == QC_TEXT_CODE || row.quantity == QC_TEXT_CODE_TABLE;
        const TextCode* table = GetTCTable(row.number);
        // No table is a normal result for a numeric variable and an error only for one with a text
        // code quantity.
        if (table == nullptr) {
            EXPECT_FALSE(textCode) << row.name << " has no table";
            continue;
        }
        ++tables;
        EXPECT_TRUE(row.kind == SK_INT || row.kind == SK_INT_TBL) << row.name;
        EXPECT_TRUE(textCode || kPlainIntsWithTable.count(row.number)) << row.name;
        // Holds in this direction only: an integer table may also have the quantity QC_TEXT_CODE.
        if (row.quantity == QC_TEXT_CODE_TABLE) {
            EXPECT_EQ(row.kind, SK_INT_TBL) << row.name;
        }
    }
    // A fixed total, so that a table added or lost without notice is caught even if its row passes
    // the checks above.
    EXPECT_EQ(tables, 68);
}

TEST(TextCodes, RowsStandInCodeOrderWithKnownTexts)
{
    for (const Row& row : kRows) {
        const TextCode* table = GetTCTable(row.number);
        if (table == nullptr)
            continue;
        std::set<std::string> words;
        // Declared outside the loop because it ends as the number of entries before the -1
        // terminator, which is checked at the end: a table needs at least two.
        int code = 0;
        for (; table[code].code != -1; ++code) {
            const TextCode& entry = table[code];
            // The code must equal the index, so that an entry can be reached directly as
            // table[code].
            EXPECT_EQ(entry.code, code) << row.name;
            // Fatal, because building a std::string from a null pointer in the insertion below is
            // undefined.
            ASSERT_NE(entry.word, nullptr) << row.name;
            EXPECT_TRUE(entry.text == -1 || (entry.text >= 0 && entry.text < TXI_COUNT))
                << row.name;
            // Words must read back as their own code; the plate type keeps an
            // unused code 0 that shares the word of code 1.
            bool fresh = words.insert(entry.word).second;
            EXPECT_TRUE(fresh || (row.number == VRT_Type && code == 1))
                << row.name << " repeats \"" << entry.word << "\"";
        }
        EXPECT_GT(code, 1) << row.name;
    }
}

TEST(TextCodes, WeibullIsWrittenAsItsOwnWord)
{
    // Each of these tables holds the codes 0 to 4 and ends at index 5.
    for (int var : {VRP_Distribution, VRPV_Distribution, VRD_Distribution, VRPB_ResDistrib}) {
        const TextCode* table = GetTCTable(var);
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(table[1].word, "NORMAL");
        EXPECT_STREQ(table[3].word, "WEIBULL");
        EXPECT_EQ(table[3].text, TXI_WEIBULL);
        EXPECT_EQ(table[5].code, -1);
    }
}

// A global because the hook is a plain function and cannot capture a local counter.
int missingTableReports = 0;

void CountMissingTableReports(void*, const char* format, ...)
{
    // Compares the format and not the finished message, so the variable arguments are never read
    // and other diagnostics are not counted.
    if (std::strcmp(format, "GetTCTable: No text code table for %s") == 0)
        ++missingTableReports;
}

TEST(TextCodes, VariableWithoutTableReportsAndReturnsNull)
{
    missingTableReports = 0;
    // The hook is shared by the whole program and is put back before the count is checked. The
    // check in between does not abort the test on failure, so the restore is still reached.
    DiagnosticHookFn saved = StoreDiagnosticHook;
    StoreDiagnosticHook = CountMissingTableReports;
    EXPECT_EQ(GetTCTable(VRP_E_1), nullptr);
    StoreDiagnosticHook = saved;
    EXPECT_EQ(missingTableReports, 1);
}

TEST(TextIdentifiers, KeepTheirTableNumbers)
{
    // Samples spread from 0 to 739: if identifiers shift somewhere, the samples below that place
    // still pass and those above it fail, which narrows down where it happened.
    EXPECT_EQ(TXI_CODE_AP_A0, 0);
    EXPECT_EQ(TXI_GEN_UNTITLED, 211);
    EXPECT_EQ(TXI_VIEW_LOADS, 665);
    EXPECT_EQ(TXI_WEIBULL, 686);
    EXPECT_EQ(TXI_CUR_ZAR, 739);
}

}  // namespace
