// Tests of the GDS data spaces, the int row lists, the one-block 2-D arrays
// and the two-dimensional Gauss–Legendre integration.
#include "store/store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs body and returns what it printed on the standard output.
template <typename Body>
std::string Printed(Body body)
{
    ::testing::internal::CaptureStdout();
    // The capture is global to the process and allows one capturer at a time, so calls to Printed
    // must not be nested. Results leave the body through variables that the lambda captures by
    // reference.
    body();
    return ::testing::internal::GetCapturedStdout();
}

// The printed text is compared as a whole, line end included, so a message printed twice or
// followed by another one fails as well.
const std::string OUT_OF_BOUNDS = "GDS: Index out of bounds\n";
const std::string TYPE_ERROR = "GDS: Table type error\n";

// GdsFreeDataSpace releases what the record holds but not the record itself, which is why it also
// serves for records on the stack. The contents must go first, then the record; delete requires
// that GdsCreateDataSpace made it with new.
struct DataSpaceDeleter {
    void operator()(GdsDataSpace* ds) const
    {
        GdsFreeDataSpace(ds);
        delete ds;
    }
};
using DataSpacePtr = std::unique_ptr<GdsDataSpace, DataSpaceDeleter>;

// ---------------------------------------------------------------------------
// The metal sandwich context
// ---------------------------------------------------------------------------

TEST(GdsCreateDataSpace, BuildsTheZeroedMetalSandwichContext)
{
    // The owning pointer also releases the data space when an ASSERT leaves the test early.
    DataSpacePtr ds(GdsCreateDataSpace());
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->kind, 16);
    EXPECT_EQ(ds->doubleCount, 63);
    EXPECT_EQ(ds->intCount, 5);
    EXPECT_EQ(ds->stringCount, 6);
    EXPECT_EQ(ds->handleCount, 12);
    // The count includes the empty slot at the end: 21 tables of doubles and one without data.
    EXPECT_EQ(ds->tableCount, 22);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(ds->doubles[i], 0.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ds->ints[i], 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ds->strings[i], nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ds->handles[i], nullptr);
}

TEST(GdsCreateDataSpace, DescriptorTablesNameEachEntryAtItsIndex)
{
    DataSpacePtr ds(GdsCreateDataSpace());
    ASSERT_NE(ds, nullptr);
    struct Case {
        const GdsNameRow* names;
        int count;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {ds->doubleNames, 63, 0, "eMS_P"},
        {ds->doubleNames, 63, 15, "eMS_Theta"},
        {ds->doubleNames, 63, 62, "eMS_LamAng"},
        {ds->intNames, 5, 2, "eMS_PlateLT"},
        {ds->stringNames, 6, 5, "eMS_LAM_NAME"},
        {ds->handleNames, 12, 11, "eMS_HPLATELD"},
    };
    // Each name table has two rows more than its count. For the 63 doubles, row 62 is the last
    // name, row 63 holds {63, null} and row 64 holds {-1, null}, so both ways of finding the end
    // work.
    for (const Case& c : cases) {
        ASSERT_NE(c.names, nullptr);
        EXPECT_EQ(c.names[c.index].index, c.index);
        EXPECT_STREQ(c.names[c.index].name, c.name);
        // The table ends with {count, null} and {-1, null}.
        EXPECT_EQ(c.names[c.count].index, c.count);
        EXPECT_EQ(c.names[c.count].name, nullptr);
        EXPECT_EQ(c.names[c.count + 1].index, -1);
        EXPECT_EQ(c.names[c.count + 1].name, nullptr);
    }
}

TEST(GdsCreateDataSpace, TablesHaveTheirSizesAndTheLastSlotIsEmpty)
{
    DataSpacePtr ds(GdsCreateDataSpace());
    ASSERT_NE(ds, nullptr);
    // One table of 9, four of 2, ten of 18, two of 6 and four of 7 elements. Callers address the
    // tables by position, so the order matters as much as the sizes.
    const int expectedCounts[21] = {9, 2, 2, 2, 2, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18,
                                    6, 6, 7, 7, 7, 7};
    for (int t = 0; t < 21; ++t) {
        const GdsTable& table = ds->tables[t];
        EXPECT_EQ(table.type, GDS_TABLE_DOUBLE) << "table " << t;
        EXPECT_EQ(table.count, expectedCounts[t]) << "table " << t;
        EXPECT_EQ(table.owned, 1) << "table " << t;
        ASSERT_NE(table.data, nullptr) << "table " << t;
        ASSERT_NE(table.note, nullptr);
        EXPECT_STREQ(table.note, "");
    }
    // The count of -1 makes every index fail the bounds check, so the null data is never reached
    // through the accessors.
    const GdsTable& slot = ds->tables[eMS_EMPTY_SLOT];
    EXPECT_EQ(slot.type, -1);
    EXPECT_EQ(slot.count, -1);
    EXPECT_EQ(slot.owned, -1);
    EXPECT_EQ(slot.data, nullptr);
}

TEST(GdsDoubles, EveryTableElementStartsAtZeroAndKeepsWhatIsSet)
{
    DataSpacePtr ds(GdsCreateDataSpace());
    ASSERT_NE(ds, nullptr);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(GdsGetDouble(eMS_HSTRESS_TOP_C, i, ds.get()), 0.0);

    // Fill every element of every table with a value of its own, then read all back.
    const std::string printed = Printed([&] {
        // The value encodes its place: table 5, element 3 gets 5003.5. No table has more than 18
        // elements, so no two values coincide, and since everything is written before anything is
        // read, overlapping tables would show up. The numbers are exact in a double, so plain
        // equality is enough.
        for (int t = 0; t < eMS_EMPTY_SLOT; ++t)
            for (int i = 0; i < ds->tables[t].count; ++i)
                GdsSetDouble(t, i, ds.get(), 1000.0 * t + i + 0.5);
    });
    EXPECT_EQ(printed, "");
    for (int t = 0; t < eMS_EMPTY_SLOT; ++t)
        for (int i = 0; i < ds->tables[t].count; ++i)
            EXPECT_EQ(GdsGetDouble(t, i, ds.get()), 1000.0 * t + i + 0.5);
}

TEST(GdsDoubles, BadAccessesPrintTheirReasonAndChangeNothing)
{
    DataSpacePtr ds(GdsCreateDataSpace());
    ASSERT_NE(ds, nullptr);
    struct Case {
        int table;
        int index;
    };
    const Case outOfBounds[] = {
        {eMS_HSTRESS_TOP_C, 18},   // one past the end
        {eMS_HSTRESS_TOP_C, -1},
        {eMS_EMPTY_SLOT, 0},       // count -1
        {-1, 0},                   // no such table
        {eMS_TABLE_COUNT, 0},
    };
    for (const Case& c : outOfBounds) {
        // The value starts at 0.0, so the 1.5e300 checked below must have been returned by the
        // rejected read and cannot be left over.
        double value = 0.0;
        EXPECT_EQ(Printed([&] { value = GdsGetDouble(c.table, c.index, ds.get()); }), OUT_OF_BOUNDS)
            << "table " << c.table << " index " << c.index;
        EXPECT_EQ(value, 1.5e300);
        EXPECT_EQ(Printed([&] { GdsSetDouble(c.table, c.index, ds.get(), 9.0); }), OUT_OF_BOUNDS);
    }
    // The neighbours of the rejected writes are untouched.
    for (int t = 0; t < eMS_EMPTY_SLOT; ++t)
        for (int i = 0; i < ds->tables[t].count; ++i)
            EXPECT_EQ(GdsGetDouble(t, i, ds.get()), 0.0);
    // A rejected write to the empty slot must not create data for it either.
    EXPECT_EQ(ds->tables[eMS_EMPTY_SLOT].data, nullptr);

    // A null data space is reported like a bad index, with the same message and the same return
    // value.
    double value = 0.0;
    EXPECT_EQ(Printed([&] { value = GdsGetDouble(0, 0, nullptr); }), OUT_OF_BOUNDS);
    EXPECT_EQ(value, 1.5e300);
}

TEST(GdsDoubles, TablesOfOtherTypesAreRejected)
{
    // GdsInitDataSpace makes no tables, so the test attaches one of its own. It comes from malloc
    // and its data from calloc, because GdsFreeDataSpace takes both over.
    GdsDataSpace ds = GdsInitDataSpace(1, 0, 0, 0, 0);
    ds.tables = static_cast<GdsTable*>(std::malloc(sizeof(GdsTable)));
    ds.tableCount = 1;
    // Three 32-bit integers under a type that is not GDS_TABLE_DOUBLE, marked as owned. Treated as
    // doubles, element 1 would cover bytes 8 to 15 of a block of only 12, so the type has to be
    // checked before the data is touched.
    ds.tables[0] = {24, 3, 1, std::calloc(3, sizeof(int32_t)), nullptr};

    double value = 0.0;
    EXPECT_EQ(Printed([&] { value = GdsGetDouble(0, 1, &ds); }), TYPE_ERROR);
    EXPECT_EQ(value, 1.5e300);
    EXPECT_EQ(Printed([&] { GdsSetDouble(0, 1, &ds, 2.0); }), TYPE_ERROR);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<int32_t*>(ds.tables[0].data)[i], 0);
    // The index is checked before the type.
    EXPECT_EQ(Printed([&] { GdsGetDouble(0, 3, &ds); }), OUT_OF_BOUNDS);
    GdsFreeDataSpace(&ds);
}

// ---------------------------------------------------------------------------
// Creation and release
// ---------------------------------------------------------------------------

TEST(GdsInitDataSpace, ZeroedArraysOfTheGivenSizes)
{
    // After the kind come the counts of doubles, ints, strings and handles, here 3, 0, -2 and 11.
    // Zero and a negative count are both accepted and leave a null pointer.
    GdsDataSpace ds = GdsInitDataSpace(1, 3, 0, -2, 11);
    EXPECT_EQ(ds.kind, 1);
    ASSERT_NE(ds.doubles, nullptr);
    EXPECT_EQ(ds.doubleCount, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ds.doubles[i], 0.0);
    EXPECT_EQ(ds.ints, nullptr);       // a count below 1 gives no array
    EXPECT_EQ(ds.strings, nullptr);
    ASSERT_NE(ds.handles, nullptr);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ds.handles[i], nullptr);
    // Tables and name tables are not part of this call; a caller that needs them attaches them
    // afterwards.
    EXPECT_EQ(ds.tableCount, 0);
    EXPECT_EQ(ds.tables, nullptr);
    EXPECT_EQ(ds.doubleNames, nullptr);
    GdsFreeDataSpace(&ds);
}

TEST(GdsInitDataSpace, NegativeKindGivesTheEmptyDataSpace)
{
    // Any negative kind becomes -1, and the counts of 3 are ignored. Nothing is allocated, so this
    // record needs no release.
    const GdsDataSpace ds = GdsInitDataSpace(-4, 3, 3, 3, 3);
    EXPECT_EQ(ds.kind, -1);
    EXPECT_EQ(ds.doubleCount + ds.intCount + ds.stringCount + ds.handleCount + ds.tableCount, 0);
    EXPECT_EQ(ds.doubles, nullptr);
    EXPECT_EQ(ds.handles, nullptr);
    EXPECT_EQ(ds.tables, nullptr);
}

TEST(GdsFreeDataSpace, ReleasesOwnedTextsMatricesAndTablesAndEmptiesTheRecord)
{
    // Run under the leak checker: everything handed to the data space is released.
    DataSpacePtr ds(GdsCreateDataSpace());
    ASSERT_NE(ds, nullptr);
    // The texts are copies from strdup because the data space owns its strings and frees them; a
    // literal here would be an invalid free.
    ds->strings[eMS_LAM_NAME] = strdup("L-1");
    ds->strings[eMS_PLY_NAME_TOP] = strdup("Alu 2024");

    // An owned text table and an owned matrix table, in a data space of their own.
    GdsDataSpace extra = GdsInitDataSpace(1, 1, 1, 1, 1);
    extra.tables = static_cast<GdsTable*>(std::malloc(2 * sizeof(GdsTable)));
    extra.tableCount = 2;
    // Entry 1 stays null, as does matrix 0 below: the release has to skip gaps inside an owned
    // table and still reach the entries after them.
    auto** texts = static_cast<char**>(std::calloc(3, sizeof(char*)));
    texts[0] = strdup("a");
    texts[2] = strdup("c");
    extra.tables[0] = {GDS_TABLE_TEXT, 3, 1, texts, nullptr};
    auto** matrices = static_cast<DenseMatrix**>(std::calloc(2, sizeof(DenseMatrix*)));
    matrices[1] = NewDenseMatrix(2, 3);
    ASSERT_NE(matrices[1], nullptr);
    extra.tables[1] = {GDS_TABLE_MATRIX, 2, 1, matrices, nullptr};
    GdsFreeDataSpace(&extra);
    EXPECT_EQ(extra.kind, -1);
    EXPECT_EQ(extra.tables, nullptr);

    // The owning pointer will free this record once more when the test ends, so the release must
    // reset every pointer and count, not just give the memory back.
    GdsFreeDataSpace(ds.get());
    EXPECT_EQ(ds->kind, -1);
    EXPECT_EQ(ds->tableCount, 0);
    EXPECT_EQ(ds->doubles, nullptr);
    EXPECT_EQ(ds->strings, nullptr);
    EXPECT_EQ(ds->tables, nullptr);
    EXPECT_EQ(ds->doubleNames, nullptr);
    // Freeing the emptied record again, or null, is harmless.
    GdsFreeDataSpace(ds.get());
    GdsFreeDataSpace(nullptr);
    // A table that does not own its data leaves it alone.
    double kept[2] = {1.0, 2.0};
    // The data is an array on the stack, so freeing it would be an error. The third field, 0, says
    // that it is not owned; the table record itself comes from malloc and is still released.
    GdsDataSpace borrowed = GdsInitDataSpace(1, 0, 0, 0, 0);
    borrowed.tables = static_cast<GdsTable*>(std::malloc(sizeof(GdsTable)));
    borrowed.tableCount = 1;
    borrowed.tables[0] = {GDS_TABLE_DOUBLE, 2, 0, kept, nullptr};
    EXPECT_EQ(GdsGetDouble(0, 1, &borrowed), 2.0);
    GdsFreeDataSpace(&borrowed);
    EXPECT_EQ(kept[1], 2.0);
}

// ---------------------------------------------------------------------------
// Int row lists
// ---------------------------------------------------------------------------

TEST(SplitIntListRows, RowsStartAfterEachRunOfSeparators)
{
    struct Case {
        std::vector<int> list;
        std::vector<int> rowStarts;  // positions in the list
    };
    // In these lists -1 separates rows and -99 ends the list. In the first one, rows start at 1
    // (position 0), at 3 (position 3) and at 4 (position 6), since the two separators at 4 and 5
    // count as one. Only a separator at the very start leaves an empty row, at position 0.
    const Case cases[] = {
        {{1, 2, -1, 3, -1, -1, 4, 5, -99}, {0, 3, 6}},
        {{-99}, {}},
        {{7, -99}, {0}},
        {{0, -1, -1, -1, 0, -99}, {0, 4}},  // 0 is an ordinary value
        {{5, -1, -99}, {0}},                // no empty row at the end
        {{-1, 7, -99}, {0, 1}},             // an empty row at the start
    };
    // The row pointers point into the list and are no copies of its values, so the expected
    // addresses are taken from the same local copy that was split.
    for (Case c : cases) {
        int** rows = SplitIntListRows(c.list.data());
        ASSERT_NE(rows, nullptr);
        size_t r = 0;
        // A null pointer ends the row table. The check inside the loop stops before rowStarts is
        // read past its end; the comparison after the loop catches rows that are missing.
        for (; rows[r] != nullptr; ++r) {
            ASSERT_LT(r, c.rowStarts.size());
            EXPECT_EQ(rows[r], &c.list[c.rowStarts[r]]);
        }
        EXPECT_EQ(r, c.rowStarts.size());
        // Only the table of pointers is freed; the integers still belong to the vector.
        FreeBlock(rows);
    }
    EXPECT_EQ(SplitIntListRows(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// One-block 2-D arrays and text arrays
// ---------------------------------------------------------------------------

TEST(AllocRowArray, OneZeroedBlockOfRowsAfterTheRowTable)
{
    // The length of a row comes first, then the number of rows: two rows of three. The row
    // pointers sit at the start of the block and the values follow directly, so a single FreeBlock
    // releases everything.
    double** rows = AllocRowArray(3, 2);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[1], rows[0] + 3);
    EXPECT_EQ(reinterpret_cast<char*>(rows[0]), reinterpret_cast<char*>(rows) + 2 * sizeof(double*));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(rows[i][j], 0.0);
            rows[i][j] = i * 10 + j;
        }
    // Rows lie without gaps, so element 5 counted from row 0 is row 1, column 2, which was set to
    // 1 * 10 + 2 = 12.
    EXPECT_EQ(rows[0][5], 12.0);  // row after row
    FreeBlock(rows);

    int** ints = AllocIntRowArray(4, 3);
    ASSERT_NE(ints, nullptr);
    // Row 2 starts after two rows of four, at offset 8.
    EXPECT_EQ(ints[2], ints[0] + 8);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(ints[i][j], 0);
    ints[2][3] = 5;
    FreeBlock(ints);

    EXPECT_EQ(AllocRowArray(0, 2), nullptr);
    EXPECT_EQ(AllocRowArray(3, 0), nullptr);
    EXPECT_EQ(AllocIntRowArray(-1, 2), nullptr);
}

TEST(FreeStringArray, FreesTheTextsButNotTheArray)
{
    // The array is on the stack, so only the texts may be freed. The null in the middle must not
    // stop the loop before "three", and each freed entry is set to null.
    char* texts[3] = {strdup("one"), nullptr, strdup("three")};
    FreeStringArray(texts, 3);
    for (char* text : texts)
        EXPECT_EQ(text, nullptr);
    // A null array is accepted even with a count above zero.
    FreeStringArray(nullptr, 4);
    FreeBlock(nullptr);
}

// ---------------------------------------------------------------------------
// Gauss–Legendre integration
// ---------------------------------------------------------------------------

double ProductXY(double x, double y, void*)
{
    return x * y;
}

// x^p y^q with the exponents in the context.
struct Monomial {
    int p;
    int q;
};

double MonomialAt(double x, double y, void* context)
{
    // The context must point to a Monomial, as nothing checks its type. An exponent of 0 gives the
    // factor 1, which reduces the function to a single variable.
    const auto* m = static_cast<const Monomial*>(context);
    return std::pow(x, m->p) * std::pow(y, m->q);
}

// The exact integral of x^p over [a, b].
double PowerIntegral(int p, double a, double b)
{
    // Valid for p of 0 and above; p = -1 would divide by zero. For p = 2 over [0, 1] it gives 1/3.
    return (std::pow(b, p + 1) - std::pow(a, p + 1)) / (p + 1);
}

TEST(GaussLegendre2D, ProductXYOverARectangle)
{
    // The exact value is 1/2 * 2 = 1. A single point already reaches it: the middle (0.5, 1) gives
    // 0.5, times the area 2.
    EXPECT_DOUBLE_EQ(GaussLegendre2D(ProductXY, nullptr, 2, 0, 1, 0, 2), 1.0);
    EXPECT_DOUBLE_EQ(GaussLegendre2D(ProductXY, nullptr, 1, 0, 1, 0, 2), 1.0);
}

TEST(GaussLegendre2D, ExactForDegreeUpTo2nMinus1InEachVariable)
{
    // Neither interval is symmetric about zero, so odd powers do not cancel, and the two differ,
    // so exchanged x and y limits would be noticed.
    const double x0 = -0.7, x1 = 1.9, y0 = 0.25, y1 = 3.0;
    for (int n = 1; n <= 6; ++n)
        for (int p = 0; p <= 2 * n - 1; ++p)
            for (int q = 0; q <= 2 * n - 1; ++q) {
                Monomial m{p, q};
                const double exact = PowerIntegral(p, x0, x1) * PowerIntegral(q, y0, y1);
                // The tolerance is relative for integrals above 1 and absolute below, where a
                // relative one could become smaller than the rounding error of the sum.
                EXPECT_NEAR(GaussLegendre2D(MonomialAt, &m, n, x0, x1, y0, y1), exact,
                            1e-13 * std::max(1.0, std::fabs(exact)))
                    << "n " << n << " x^" << p << " y^" << q;
            }
}

TEST(GaussLegendre2D, NotExactForDegree2n)
{
    // Shows the rule has n points and no more: x^(2n) is integrated with an error.
    for (int n = 1; n <= 6; ++n) {
        // For n = 1 the midpoint gives 0.25 where x^2 integrates to 1/3. The error shrinks
        // quickly, but at n = 6 it is still about 9e-8, far above the limit of about 8e-11 and
        // above rounding. The exponent 0 for y keeps that direction exact.
        Monomial m{2 * n, 0};
        const double exact = PowerIntegral(2 * n, 0.0, 1.0);
        EXPECT_GT(std::fabs(GaussLegendre2D(MonomialAt, &m, n, 0, 1, 0, 1) - exact), 1e-9 * exact)
            << "n " << n;
    }
}

TEST(GaussLegendre2D, PointCountsOutsideOneToSixGiveZero)
{
    // The true integral is 1, so a result of 0 can only mean that the point count was refused.
    for (int n : {0, -1, 7})
        EXPECT_EQ(GaussLegendre2D(ProductXY, nullptr, n, 0, 1, 0, 2), 0.0) << n;
}

} // namespace
