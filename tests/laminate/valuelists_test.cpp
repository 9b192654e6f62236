// Tests of the value lists of parameter ranges.
#include "laminate/laminate_fixture.h"

#include <vector>

namespace {

// Copies the first `count` elements, so an empty array gives an empty vector and the tests can
// compare sizes before they index.
std::vector<double> Values(const Array* values)
{
    std::vector<double> list;
    for (int n = 0; n < values->count; ++n)
        list.push_back(GetDoubleArrayElem(values, n));
    return list;
}

// `range` goes in; `values` is the list expected out and `normalised` what the same range must
// hold afterwards, since the call writes back through its pointer.
struct RangeCase {
    const char* what;
    ParameterRange range;
    std::vector<double> values;
    ParameterRange normalised;
};

TEST(FillRangeValues, ListsOfRanges)
{
    // The step count is the span over the step, rounded: 100 / 30 = 3.33 gives 3 steps and ends at
    // 90, while 100 / 40 = 2.5 gives 3 and ends at 120. DBL_MAX stands for a number not given: as
    // step it yields both ends and becomes the span, as `to` it leaves `from` alone.
    const RangeCase cases[] = {
        {"steps that fit", {30, 70, 10, 1}, {30, 40, 50, 60, 70}, {30, 70, 10, 1}},
        {"reversed range and negative step", {70, 30, -10, 1}, {30, 40, 50, 60, 70}, {30, 70, 10, 1}},
        {"last step rounded down", {0, 100, 30, 2}, {0, 30, 60, 90}, {0, 100, 30, 2}},
        {"last step rounded up, beyond to", {0, 100, 40, 2}, {0, 40, 80, 120}, {0, 100, 40, 2}},
        {"half a step rounds up", {0, 10, 4, 1}, {0, 4, 8, 12}, {0, 10, 4, 1}},
        {"no step", {0, 100, DBL_MAX, 2}, {0, 100}, {0, 100, 100, 2}},
        {"no to", {50, DBL_MAX, 10, 1}, {50}, {50, DBL_MAX, 10, 1}},
        {"to equal to from", {50, 50, 10, 1}, {50}, {50, 50, 10, 1}},
        {"step 0", {30, 70, 0, 1}, {30}, {30, 70, 0, 1}},
        {"a value that cancels becomes 0", {-0.3, 0.3, 0.1, 2}, {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}, {-0.3, 0.3, 0.1, 2}},
    };
    Array* values = CreateArray(0, SK_DBL_TBL);
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One array serves all cases; an element at index 20, past the longest expected list of
        // seven, makes each call start from an array already in use.
        SetDoubleArrayElem(20, values, 5.0);
        ParameterRange range = c.range;
        FillRangeValues(values, &range);
        const std::vector<double> list = Values(values);
        // Stops here on a different length, because the loop below indexes both lists by the size
        // of the first.
        ASSERT_EQ(list.size(), c.values.size());
        for (size_t n = 0; n < list.size(); ++n)
            EXPECT_NEAR(list[n], c.values[n], 1e-12) << n;
        EXPECT_EQ(range.from, c.normalised.from);
        EXPECT_EQ(range.to, c.normalised.to);
        EXPECT_EQ(range.step, c.normalised.step);
        EXPECT_EQ(range.kind, c.normalised.kind);
    }
    DeleteArray(&values);
}

// -0.3 + 3 * 0.1 is not exactly 0 in binary; the list holds exactly 0 there
// and takes the later values from it.
TEST(FillRangeValues, CancellationGivesExactZero)
{
    Array* values = CreateArray(0, SK_DBL_TBL);
    ParameterRange range = {-0.3, 0.3, 0.1, 2};
    FillRangeValues(values, &range);
    ASSERT_EQ(values->count, 7);
    EXPECT_EQ(GetDoubleArrayElem(values, 3), 0.0);
    // Counted from the start, -0.3 + 4 * 0.1 gives 0.10000000000000003, so this exact comparison
    // holds only if the value is taken from the zero before it.
    EXPECT_EQ(GetDoubleArrayElem(values, 4), 0.1);
    DeleteArray(&values);
}

// A step far too fine for the range, as a damaged case file may hold, ends the
// list at its limit instead of exhausting memory.
TEST(FillRangeValues, TinyStepIsBounded)
{
    Array* values = CreateArray(0, SK_DBL_TBL);
    // 100 / 1e-300 is about 1e302 steps, more than an int can hold, so the limit has to act before
    // the count becomes an int.
    ParameterRange range = {0, 100, 1e-300, 1};
    FillRangeValues(values, &range);
    EXPECT_EQ(values->count, MaxRangeValues);
    EXPECT_EQ(GetDoubleArrayElem(values, 0), 0.0);
    DeleteArray(&values);
}

TEST(FillRangeValues, NullListOnlyNormalisesTheRange)
{
    ParameterRange range = {70, 30, -10, 1};
    // The range is put in order even without a list to fill: the ends swap and the step turns
    // positive.
    FillRangeValues(nullptr, &range);
    EXPECT_EQ(range.from, 30);
    EXPECT_EQ(range.to, 70);
    EXPECT_EQ(range.step, 10);
}

} // namespace
