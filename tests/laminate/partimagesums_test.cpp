// The sum of the two load parts' response images, as a load response sums
// its parts into the items of both: 0 + constant + variable value by value,
// an undefined value counting as 0 and a sum below 1e-13 times the first
// term in magnitude (cancellation) exactly +0.
#include "laminate/laminate_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <string>

namespace {

using Image = std::array<double, LAM_RESPONSE_VALUE_COUNT>;

struct SumCase {
    const char* name;
    double constant, variable, sum; // at every value; at value i times i + 1 when scaled
    bool scaled = false;
    bool lastOne = false; // the variable part's last value 1 (to a constant part of zeros: the sum's 1)
};

// 1 - 2^-52 and 1 differ by far less than 1e-13 of 1.
const double JustBelowOne = 1.0 - std::ldexp(1.0, -52);

const SumCase Cases[] = {
    {"plain values, each at its place", 1.5, 2.25, 3.75, true},
    {"opposite values that do not cancel", 1.0, -0.5, 0.5},
    {"a cancellation is exactly +0", 1.0, -JustBelowOne, 0.0},
    {"negative zeros sum to +0", -0.0, -0.0, 0.0},
    {"a constant part of negative zeros and a variable one", -0.0, -2.5, -2.5},
    {"an undefined constant part counts as 0", DBL_MAX, -4.0, -4.0},
    {"an undefined variable part counts as 0", 3.0, DBL_MAX, 3.0},
    {"both undefined give +0", DBL_MAX, DBL_MAX, 0.0},
    {"a constant part of zeros and a variable one of negative zeros", 0.0, -0.0, 0.0},
    {"a constant part of zeros, a variable one of negative zeros but one", 0.0, -0.0, 0.0, false, true},
    {"an undefined constant part, a variable one undefined but one", DBL_MAX, DBL_MAX, 0.0, false, true},
};

TEST(PartImageSums, EachValueIsZeroPlusConstantPlusVariable)
{
    for (const SumCase& row : Cases) {
        SCOPED_TRACE(row.name);
        Image constant, variable, sum;
        sum.fill(std::nan(""));
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            const double scale = row.scaled ? i + 1.0 : 1.0;
            constant[i] = row.constant * scale;
            variable[i] = row.variable * scale;
        }
        const int last = LAM_RESPONSE_VALUE_COUNT - 1;
        if (row.lastOne)
            variable[last] = 1.0;
        LamSumPartImages(constant.data(), variable.data(), sum.data());
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            const double expected = row.lastOne && i == last ? 1.0 : row.sum * (row.scaled ? i + 1.0 : 1.0);
            EXPECT_EQ(std::bit_cast<uint64_t>(sum[i]), std::bit_cast<uint64_t>(expected))
                << "value " << i << ": " << sum[i] << ", expected " << expected;
        }
    }
}

// A constant part with one value that counts, wherever it lies, its other
// values zeros of either sign and undefined ones: that value enters the sum
// at its place, every other value is the variable part's alone.
TEST(PartImageSums, ASingleConstantValueAnywhereCounts)
{
    for (int at = 0; at < LAM_RESPONSE_VALUE_COUNT; ++at) {
        SCOPED_TRACE("constant value at " + std::to_string(at));
        Image constant, variable, sum;
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            constant[i] = i % 3 == 0 ? -0.0 : i % 3 == 1 ? DBL_MAX : 0.0;
            variable[i] = 0.25 * (i + 1);
        }
        constant[at] = 1.5;
        LamSumPartImages(constant.data(), variable.data(), sum.data());
        for (int i = 0; i < LAM_RESPONSE_VALUE_COUNT; ++i) {
            const double expected = 0.25 * (i + 1) + (i == at ? 1.5 : 0.0);
            EXPECT_EQ(std::bit_cast<uint64_t>(sum[i]), std::bit_cast<uint64_t>(expected))
                << "value " << i << ": " << sum[i] << ", expected " << expected;
        }
    }
}

} // namespace
