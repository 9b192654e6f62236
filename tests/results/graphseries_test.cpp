// Tests of the named data series of a result page: lookup by name, growth of
// lists and tables, and the ranges over them.
#include "results/results.h"

#include "store/store.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

struct PageDeleter {
    void operator()(ResultPage* page) const { FreeResultPage(page); }
};

TEST(GraphSeries, TheFirstSeriesOfANameIsFoundAndUnnamedOnesNever)
{
    std::unique_ptr<ResultPage, PageDeleter> page(CreateResultPage());
    GraphSeries* unnamed = AddGraphSeries(SK_DBL_TBL, page.get());
    GraphSeries* first = AddGraphSeries(SK_DBL_TBL, page.get());
    GraphSeries* second = AddGraphTableSeries(page.get());
    SetGraphSeriesName(first, "x");
    SetGraphSeriesName(second, "x");
    // Both named series match, and the earlier one wins even though the later one is a table. Case
    // matters, and an empty name finds nothing although an unnamed series is on the page.
    EXPECT_EQ(FindGraphSeries(page.get(), "x"), first);
    EXPECT_EQ(FindGraphSeries(page.get(), "X"), nullptr);
    EXPECT_EQ(FindGraphSeries(page.get(), ""), nullptr);
    EXPECT_EQ(unnamed->quantity, 51);
}

TEST(GraphSeries, ListsGrowWithZerosAndKeepTheirKind)
{
    std::unique_ptr<ResultPage, PageDeleter> page(CreateResultPage());
    GraphSeries* numbers = AddGraphSeries(SK_DBL_TBL, page.get());
    GraphSeries* texts = AddGraphSeries(SK_STR_TBL, page.get());
    // Writing index 2 of an empty list makes three entries, the skipped ones zero.
    SetGraphSeriesValue(numbers, 2, 3.5);
    EXPECT_EQ(numbers->values, (std::vector<double>{0.0, 0.0, 3.5}));
    // A number written to a text list does not turn it into a numeric one: entry 0 still reads as
    // an empty text and as the value 0.
    SetGraphSeriesValue(texts, 0, 1.0);
    SetGraphSeriesText(texts, 1, "b");
    EXPECT_STREQ(GraphSeriesText(texts, 1), "b");
    EXPECT_STREQ(GraphSeriesText(texts, 0), "");
    EXPECT_STREQ(GraphSeriesText(numbers, 0), "(NULL)");
    EXPECT_EQ(GraphSeriesValue(texts, 0), 0.0);
    // Reading past the end gives 0 and does not fail.
    EXPECT_EQ(GraphSeriesValue(numbers, 7), 0.0);
}

TEST(GraphSeries, RangesSkipTheUndefinedValue)
{
    std::unique_ptr<ResultPage, PageDeleter> page(CreateResultPage());
    GraphSeries* series = AddGraphSeries(SK_DBL_TBL, page.get());
    for (double value : {3.0, DBL_MAX, -2.0})
        SetGraphSeriesValue(series, static_cast<int>(series->values.size()), value);
    // Both start as DBL_MAX, which here means not yet set. The first defined value must replace
    // it, since 3.0 would never exceed it as a maximum.
    double maximum = DBL_MAX, minimum = DBL_MAX;
    // The maximum comes first here but second in GraphTableRange; both are pointers to double, so
    // the compiler does not notice a swap.
    GraphSeriesRange(series, &maximum, &minimum);
    EXPECT_EQ(maximum, 3.0);
    EXPECT_EQ(minimum, -2.0);

    GraphSeries* undefined = AddGraphSeries(SK_DBL_TBL, page.get());
    SetGraphSeriesValue(undefined, 0, DBL_MAX);
    maximum = minimum = DBL_MAX;
    GraphSeriesRange(undefined, &maximum, &minimum);
    EXPECT_EQ(maximum, DBL_MAX);
    EXPECT_EQ(minimum, DBL_MAX);
}

TEST(GraphSeries, TablesMakeOnlyTheRowsWrittenAndTakeColumnsFromRowZero)
{
    std::unique_ptr<ResultPage, PageDeleter> page(CreateResultPage());
    GraphSeries* table = AddGraphTableSeries(page.get());
    SetGraphTableValue(table, 5, 1, 4.0);
    ASSERT_EQ(table->rows.size(), 6u);
    // Rows 0 to 4 are empty places without storage, so a row pointer must be tested before use.
    EXPECT_EQ(table->rows[0], nullptr);
    EXPECT_EQ(*table->rows[5], (std::vector<double>{0.0, 4.0}));
    double minimum = DBL_MAX, maximum = DBL_MAX;
    GraphTableRange(table, &minimum, &maximum);
    EXPECT_EQ(minimum, DBL_MAX); // row 0 is missing: no column is read

    // Row 0 now has two columns, {0, -1}, so column 1 is read in all rows, and the 4.0 of row 5
    // counts at last.
    SetGraphTableValue(table, 0, 1, -1.0);
    GraphTableRange(table, &minimum, &maximum);
    EXPECT_EQ(minimum, -1.0); // missing rows read as zeros
    EXPECT_EQ(maximum, 4.0);
}

} // namespace
