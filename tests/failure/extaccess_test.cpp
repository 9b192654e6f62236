// Tests of what external criteria are given of the evaluation: the strength
// limit a letter and kind name, and the lookup of a name in a name list.
#include "failure/failure.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtAccessTest, LetterAndKindNameOneOfTheSevenLimits)
{
    struct Case {
        const char* letter;
        int kind;
        int position;
    };
    // Case does not matter, so T and t with kind 1 both give 0. A null or empty letter gives 4
    // even with kind 1 or 23, whereas x with 23 gives 6. Pairs that name no limit, such as T with
    // 12, give -1.
    const Case cases[] = {
        {nullptr, 1, 4}, {"", 23, 4},  {"T", 1, 0},  {"t", 1, 0},   {"T", 2, 2},   {"C", 1, 1},
        {"c", 2, 3},     {"S", 12, 4}, {"x", 31, 5}, {"x", 23, 6},  {"T", 12, -1}, {"C", 31, -1},
        {"S", 7, -1},    {"S", 3, 3},  {"T", -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStressLimitKind(c.letter, c.kind), c.position)
            << (c.letter != nullptr ? c.letter : "(null)") << " " << c.kind;
}

TEST(ExtAccessTest, NamesAreFoundExactlyInANullEndedList)
{
    const char* const names[] = {"xx", "yy", "xy", "zx", "yz", nullptr};
    EXPECT_EQ(FindStringInList(names, "xy"), 2);
    EXPECT_EQ(FindStringInList(names, "yz"), 4);
    EXPECT_EQ(FindStringInList(names, "zz"), -1);
    EXPECT_EQ(FindStringInList(names, "XY"), -1);
    // A null name must not match the terminator, which would give 5 here.
    EXPECT_EQ(FindStringInList(names, nullptr), -1);
    EXPECT_EQ(FindStringInList(nullptr, "xx"), -1);
}

TEST(ExtAccessTest, OutsideAnEvaluationNothingIsReadOrReported)
{
    ASSERT_EQ(IsFailureEvalActive(), 0);
    EXPECT_EQ(GetExtPointStress(1), 0.0);
    EXPECT_EQ(GetExtPointStrain(12), 0.0);
    EXPECT_EQ(GetExtStressLimit("T", 1, 0), 0.0);
    EXPECT_EQ(GetExtEvalPly(), nullptr);
    // The slot of the active state's current result kind is read first, since both setters must
    // leave it as it was when no evaluation is active.
    const double before = activeFailureState->kindValue[activeFailureState->resultKind];
    SetExtFailureIndex(0.25);
    SetExtFailureIndexWithMode(0.25, "mode");
    EXPECT_EQ(activeFailureState->kindValue[activeFailureState->resultKind], before);
}

} // namespace
