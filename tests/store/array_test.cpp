// Typed arrays: the growth rule, element access with its fall-backs and kind
// checks, whole-array operations, insertion and removal, unique insertion and
// the matrix and record-grid allocators.
#include "store_fixture.h"

#include "failure/failure.h"

namespace {

// Exercises the typed array functions through a GoogleTest fixture, followed by plain tests of the
// matrix, row and record-grid allocators. While a fixture test runs, the global diagnostic hook
// points at a capturing function, so a test can compare the exact messages or assert that there
// were none. Arrays obtained through Make are remembered and deleted in TearDown. A test that
// deletes an array itself must therefore get it elsewhere, or the fixture would delete it a second
// time. Tests that check diagnostics after earlier array calls clear the captured list first,
// since it accumulates within a test.
class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old hook has to be read before it is overwritten, because TearDown puts it back for
        // tests outside this fixture.
        savedHook = StoreDiagnosticHook;
        StoreDiagnosticHook = CaptureDiagnostics;
        CapturedDiagnostics.clear();
    }
    void TearDown() override
    {
        // Iterates by reference because DeleteArray takes the address of the pointer and sets it
        // to null.
        for (Array*& array : arrays)
            DeleteArray(&array);
        StoreDiagnosticHook = savedHook;
    }
    Array* Make(int capacity, int kind)
    {
        // The pointer is recorded even when creation fails; a null entry does no harm in TearDown,
        // as DeleteArray accepts a pointer that is already null.
        arrays.push_back(CreateArray(capacity, kind));
        return arrays.back();
    }

private:
    DiagnosticHookFn savedHook = nullptr;
    std::vector<Array*> arrays;
};

TEST_F(ArrayTest, CreateArrayReservesOneMoreThanAsked)
{
    // A positive request gets one extra slot, so 10 gives 11. Zero or a negative request falls
    // back to 64 plus that slot, which is 65.
    struct Case {
        int capacity, kind, expected;
    } cases[] = {{0, SK_INT_TBL, 65}, {-3, SK_DBL_TBL, 65}, {10, SK_STR_TBL, 11}, {1, SK_LONG_TBL, 2}};
    for (const Case& c : cases) {
        Array* array = Make(c.capacity, c.kind);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->capacity, c.expected);
        EXPECT_EQ(array->count, 0);
        EXPECT_EQ(array->kind, c.kind);
    }
    // SK_INT is not one of the table kinds, so no array is created. The call bypasses Make as
    // there is nothing to clean up.
    EXPECT_EQ(CreateArray(0, SK_INT), nullptr);
}

TEST_F(ArrayTest, GrowthIsExactFirstThenInStepsOf64)
{
    // position set -> capacity afterwards, starting from a header without buffer
    struct Step {
        // The first allocation is exactly position + 1, so 10 gives 11. After that, capacity rises
        // by 64 until the position fits: 11 needs 12 slots and gets 11 + 64 = 75, while 300 needs
        // 301 and goes from 139 through 203 and 267 to 331. Positions already inside the buffer,
        // such as 74 in 75 slots, leave it alone.
        int position, capacity;
    } steps[] = {{10, 11}, {10, 11}, {11, 75}, {74, 75}, {75, 139}, {300, 331}, {331, 395}};
    Array array{nullptr, 0, 0, SK_DBL_TBL};
    for (const Step& step : steps) {
        ASSERT_EQ(SetDoubleArrayElem(step.position, &array, 1.5), 1);
        EXPECT_EQ(array.capacity, step.capacity) << "position " << step.position;
    }
    // The count follows the highest position set, 331 + 1, and not the number of calls.
    EXPECT_EQ(array.count, 332);
    // The header is a local variable, so only its buffer is released here.
    ReleaseStringArray(&array);

    Array* created = Make(0, SK_INT_TBL);
    // Position 64 is the last slot of the initial 65, so the buffer grows only with the next call,
    // to 65 + 64 = 129.
    SetIntArrayElem(64, created, 7);
    EXPECT_EQ(created->capacity, 65);
    SetIntArrayElem(65, created, 8);
    EXPECT_EQ(created->capacity, 129);
    // New elements past the count are zero, also in the grown part.
    for (int i = 66; i < created->capacity; ++i)
        ASSERT_EQ(static_cast<int*>(created->data)[i], 0);
}

TEST_F(ArrayTest, SettingPastTheCountFillsTheGapWithZeros)
{
    Array* ints = Make(0, SK_INT_TBL);
    SetIntArrayElem(10, ints, 42);
    EXPECT_EQ(ints->count, 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(GetIntArrayElem(ints, i), 0);
    EXPECT_EQ(GetIntArrayElem(ints, 10), 42);

    Array* texts = Make(0, SK_STR_TBL);
    SetStringArrayElem(3, texts, "d");
    EXPECT_EQ(texts->count, 4);
    // A gap in a string array reads as a null pointer, unlike a read outside the count or of
    // another kind, which yields NullText.
    EXPECT_EQ(GetStringArrayElem(texts, 0), nullptr);
    EXPECT_STREQ(GetStringArrayElem(texts, 3), "d");
}

TEST_F(ArrayTest, GettersFallBackSilentlyOutsideTheCountOrKind)
{
    Array* doubles = Make(0, SK_DBL_TBL);
    SetDoubleArrayElem(0, doubles, 2.5);
    CapturedDiagnostics.clear();
    EXPECT_EQ(GetDoubleArrayElem(doubles, 1), 0.0);
    EXPECT_EQ(GetDoubleArrayElem(doubles, -1), 0.0);
    EXPECT_EQ(GetIntArrayElem(doubles, 0), 0);
    EXPECT_EQ(GetHandleArrayElem(doubles, 0), nullptr);
    EXPECT_EQ(GetLongArrayElem(doubles, 0), 0);
    EXPECT_EQ(GetDoubleArrayElem(nullptr, 0), 0.0);
    const char* past = GetStringArrayElem(doubles, 0);
    // Compares addresses: the fall-back is the shared NullText constant itself, so callers can
    // recognise it without comparing characters.
    EXPECT_EQ(past, NullText);
    EXPECT_STREQ(past, "(NULL)");
    EXPECT_TRUE(CapturedDiagnostics.empty());
}

TEST_F(ArrayTest, SettersOfAnotherKindReportAndChangeNothing)
{
    Array* texts = Make(0, SK_STR_TBL);
    Array* ints = Make(0, SK_INT_TBL);
    // Each entry pairs a call with the message it must produce. The lambdas capture nothing, which
    // lets them convert to plain function pointers, and all of them run against the string array.
    struct Case {
        const char* expected;
        int (*set)(Array*);
    } cases[] = {
        {"Not a double array", [](Array* a) { return SetDoubleArrayElem(0, a, 1.0); }},
        {"Not a handle array", [](Array* a) { return SetHandleArrayElem(0, a, nullptr); }},
        {"Not an integer array", [](Array* a) { return SetIntArrayElem(0, a, 1); }},
        {"Not an integer array", [](Array* a) { return OrIntArrayElem(0, a, 1); }},
        {"Not an integer array", [](Array* a) { return IncrementIntArrayElem(a, 0); }},
        {"Not a double array", [](Array* a) { return InsertDoubleArrayElem(a, 0, 1.0); }},
    };
    for (const Case& c : cases) {
        CapturedDiagnostics.clear();
        EXPECT_EQ(c.set(texts), 0);
        EXPECT_EQ(CapturedDiagnostics, std::vector<std::string>{c.expected});
        EXPECT_EQ(texts->count, 0);
    }
    CapturedDiagnostics.clear();
    // The long and string setters and the string insertion also refuse a wrong kind with 0, but
    // without a diagnostic.
    EXPECT_EQ(SetLongArrayElem(0, ints, 5), 0);
    EXPECT_EQ(SetStringArrayElem(0, ints, "x"), 0);
    EXPECT_EQ(InsertStringArrayElem(ints, 0, "x"), 0);
    EXPECT_EQ(ints->count, 0);
    EXPECT_TRUE(CapturedDiagnostics.empty());
}

TEST_F(ArrayTest, NegativePositionsAreNeverStored)
{
    Array* ints = Make(0, SK_INT_TBL);
    EXPECT_EQ(SetIntArrayElem(-1, ints, 3), 0);
    EXPECT_EQ(ReserveArray(SK_INT_TBL, -1, ints), 0);
    EXPECT_EQ(InsertStringArrayElem(Make(0, SK_STR_TBL), -2, "x"), 0);
    EXPECT_EQ(ints->count, 0);
}

TEST_F(ArrayTest, IntElementBitsAndIncrements)
{
    Array* ints = Make(0, SK_INT_TBL);
    // Slot 2 does not exist yet and starts from zero, so the two calls give 0x5 | 0x3 = 0x7. The
    // increments at slot 4 likewise start from zero and raise the count to 5.
    OrIntArrayElem(2, ints, 0x5);
    OrIntArrayElem(2, ints, 0x3);
    IncrementIntArrayElem(ints, 4);
    IncrementIntArrayElem(ints, 4);
    EXPECT_EQ(GetIntArrayElem(ints, 2), 0x7);
    EXPECT_EQ(GetIntArrayElem(ints, 4), 2);
    EXPECT_EQ(ints->count, 5);
}

TEST_F(ArrayTest, ClearArrayFreesTextsAndKeepsTheBuffer)
{
    Array* texts = Make(0, SK_STR_TBL);
    for (int i = 0; i < 5; ++i)
        SetStringArrayElem(i, texts, "text");
    void* buffer = texts->data;
    EXPECT_EQ(ClearArray(texts), 0);
    EXPECT_EQ(texts->count, 0);
    EXPECT_EQ(texts->capacity, 65);
    EXPECT_EQ(texts->data, buffer);
    // Looks at the raw buffer up to the capacity, because the getters would hide stale pointers
    // beyond the count.
    for (int i = 0; i < texts->capacity; ++i)
        ASSERT_EQ(static_cast<char**>(texts->data)[i], nullptr);
    EXPECT_EQ(ClearArray(nullptr), -1);
    Array odd{nullptr, 0, 0, SK_INT};
    EXPECT_EQ(ClearArray(&odd), -1);
}

TEST_F(ArrayTest, ReleaseAndDeleteFreeEverything)
{
    Array* texts = Make(0, SK_STR_TBL);
    SetStringArrayElem(0, texts, "a");
    SetStringArrayElem(1, texts, "b");
    ReleaseStringArray(texts);
    EXPECT_EQ(texts->data, nullptr);
    EXPECT_EQ(texts->capacity, 0);
    EXPECT_EQ(texts->count, 0);
    EXPECT_EQ(texts->kind, SK_STR_TBL);

    // Created without Make since the test deletes it; the fixture's own copy of the pointer would
    // otherwise dangle.
    Array* doomed = CreateArray(0, SK_STR_TBL);
    SetStringArrayElem(0, doomed, "owned");
    DeleteArray(&doomed);
    EXPECT_EQ(doomed, nullptr);
    // The first call nulled the pointer, so repeating it does nothing; a null address is accepted
    // too.
    DeleteArray(&doomed);
    DeleteArray(nullptr);
}

TEST_F(ArrayTest, CopiesCompareEqualAndOwnTheirTexts)
{
    Array* texts = Make(0, SK_STR_TBL);
    SetStringArrayElem(0, texts, "alpha");
    // Slot 1 stays null, so the copy and the comparison also have to cope with a missing text.
    SetStringArrayElem(2, texts, "gamma");
    Array* copy = CopyArray(nullptr, texts);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ArraysEqual(texts, copy), 1);
    // Different addresses show that the texts are duplicated, which is why changing or deleting
    // the copy leaves the source intact.
    EXPECT_NE(GetStringArrayElem(copy, 0), GetStringArrayElem(texts, 0));
    SetStringArrayElem(2, copy, "Gamma");
    EXPECT_EQ(ArraysEqual(texts, copy), 0);
    DeleteArray(&copy);
    EXPECT_STREQ(GetStringArrayElem(texts, 2), "gamma");

    Array* target = Make(0, SK_STR_TBL);
    // Gives the target six elements, so the later count of 3 proves that copying replaces the old
    // contents instead of merging.
    SetStringArrayElem(5, target, "old");
    EXPECT_EQ(CopyArray(target, texts), target);
    EXPECT_EQ(target->count, 3);
    EXPECT_EQ(ArraysEqual(texts, target), 1);
    // Copying an array onto itself must not clear it first, or the source would be lost.
    EXPECT_EQ(CopyArray(texts, texts), texts);
    EXPECT_EQ(texts->count, 3);
    EXPECT_EQ(CopyArray(target, nullptr), nullptr);
}

TEST_F(ArrayTest, CopyIntoAnotherKindLeavesTheTargetEmpty)
{
    Array* doubles = Make(0, SK_DBL_TBL);
    SetDoubleArrayElem(0, doubles, 1.0);
    SetDoubleArrayElem(1, doubles, 2.0);
    Array* ints = Make(0, SK_INT_TBL);
    SetIntArrayElem(0, ints, 9);
    // The target is returned as usual although nothing was copied, so the return value alone does
    // not reveal a kind mismatch.
    EXPECT_EQ(CopyArray(ints, doubles), ints);
    EXPECT_EQ(ints->count, 0);
}

TEST_F(ArrayTest, ArraysEqualNeedsSameKindCountAndElements)
{
    Array* a = Make(0, SK_LONG_TBL);
    Array* b = Make(0, SK_LONG_TBL);
    SetLongArrayElem(0, a, 1);
    SetLongArrayElem(0, b, 2);
    EXPECT_EQ(ArraysEqual(a, b), 0);
    SetLongArrayElem(0, b, 1);
    EXPECT_EQ(ArraysEqual(a, b), 1);
    Array* ints = Make(0, SK_INT_TBL);
    SetIntArrayElem(0, ints, 1);
    EXPECT_EQ(ArraysEqual(a, ints), 0);
    EXPECT_EQ(ArraysEqual(a, nullptr), 0);
    Array* x = Make(0, SK_STR_TBL);
    Array* y = Make(0, SK_STR_TBL);
    // Slot 0 is null in both arrays and counts as equal; a null against "u" does not.
    SetStringArrayElem(1, x, "t");
    SetStringArrayElem(1, y, "t");
    EXPECT_EQ(ArraysEqual(x, y), 1);
    SetStringArrayElem(0, y, "u");
    EXPECT_EQ(ArraysEqual(x, y), 0);
}

TEST_F(ArrayTest, InsertAndRemoveShiftTheElements)
{
    Array* doubles = Make(0, SK_DBL_TBL);
    for (int i = 0; i < 3; ++i)
        SetDoubleArrayElem(i, doubles, i + 1.0);
    InsertDoubleArrayElem(doubles, 1, 9.0);
    // Position 4 equals the count after the first insertion, so this one appends.
    InsertDoubleArrayElem(doubles, 4, 7.0);
    const double expected[] = {1.0, 9.0, 2.0, 3.0, 7.0};
    ASSERT_EQ(doubles->count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetDoubleArrayElem(doubles, i), expected[i]);

    Array* ints = Make(0, SK_INT_TBL);
    for (int i = 0; i < 4; ++i)
        SetIntArrayElem(i, ints, 10 + i);
    // Removing slot 1 turns 10, 11, 12, 13 into 10, 12, 13 and zeroes the vacated slot 3. Position
    // 3 then equals the count and is rejected with -1.
    EXPECT_EQ(RemoveIntArrayElem(1, ints), 1);
    EXPECT_EQ(ints->count, 3);
    EXPECT_EQ(GetIntArrayElem(ints, 1), 12);
    EXPECT_EQ(static_cast<int*>(ints->data)[3], 0);
    EXPECT_EQ(RemoveIntArrayElem(3, ints), -1);

    Array* texts = Make(0, SK_STR_TBL);
    InsertStringArrayElem(texts, 0, "b");
    InsertStringArrayElem(texts, 0, "a");
    InsertStringArrayElem(texts, 2, nullptr);
    ASSERT_EQ(texts->count, 3);
    EXPECT_STREQ(GetStringArrayElem(texts, 0), "a");
    EXPECT_STREQ(GetStringArrayElem(texts, 1), "b");
    EXPECT_EQ(GetStringArrayElem(texts, 2), nullptr);
    EXPECT_EQ(RemoveStringArrayElem(0, texts), 0);
    EXPECT_EQ(texts->count, 2);
    EXPECT_STREQ(GetStringArrayElem(texts, 0), "b");
    EXPECT_EQ(static_cast<char**>(texts->data)[2], nullptr);
}

TEST_F(ArrayTest, UniqueInsertion)
{
    Array* texts = Make(0, SK_STR_TBL);
    SetStringArrayElem(1, texts, "x");
    EXPECT_EQ(FindStringArrayElem(texts, "x"), 1);
    EXPECT_EQ(FindStringArrayElem(texts, "X"), -1);
    EXPECT_EQ(FindStringArrayElem(texts, nullptr), -1);
    const char* stored = GetStringArrayElem(texts, 1);
    EXPECT_EQ(AddUniqueString(texts, "x", texts->count), 0);
    EXPECT_EQ(texts->count, 2);
    // The unchanged address shows that a duplicate leaves the stored text in place and does not
    // replace it with a new copy.
    EXPECT_EQ(GetStringArrayElem(texts, 1), stored);
    EXPECT_EQ(AddUniqueString(texts, "y", texts->count), 1);
    EXPECT_STREQ(GetStringArrayElem(texts, 2), "y");

    Array* handles = Make(0, SK_HND_TBL);
    // Only the address matters here. The item is gone before TearDown deletes the array, so the
    // array must not own what its handles point to.
    Item item{};
    EXPECT_EQ(AddUniqueHandle(handles, &item), 1);
    EXPECT_EQ(AddUniqueHandle(handles, &item), 0);
    EXPECT_EQ(handles->count, 1);
    CapturedDiagnostics.clear();
    // The result is 1 even for an array of another kind, so it does not by itself prove that the
    // handle was stored.
    EXPECT_EQ(AddUniqueHandle(texts, &item), 1);
    EXPECT_EQ(CapturedDiagnostics, std::vector<std::string>{"Not a handle array"});

    Array* ints = Make(0, SK_INT_TBL);
    EXPECT_EQ(AddUniqueInt(ints, 4), 1);
    EXPECT_EQ(AddUniqueInt(ints, 4), 0);
    EXPECT_EQ(AddUniqueInt(ints, 5), 1);
    EXPECT_EQ(ints->count, 2);
}

TEST(ArrayAllocators, DoubleMatrixRowsShareOneZeroedBlock)
{
    double** matrix = AllocDoubleMatrix(2, 3);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix[1], matrix[0] + 3);
    // Indexing past the first row is intended: the 2 x 3 cells are contiguous, so matrix[0][0] to
    // matrix[0][5] covers both rows.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(matrix[0][i], 0.0);
    matrix[1][2] = 4.0;
    // One free releases the row pointers and the cells together; the rows must not be freed
    // separately.
    free(matrix);
    EXPECT_EQ(AllocDoubleMatrix(0, 3), nullptr);
    EXPECT_EQ(AllocDoubleMatrix(3, 0), nullptr);
}

TEST(ArrayAllocators, IntRowsAreSeparateBlocks)
{
    int** rows = AllocIntRows(3, 4);
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            rows[i][j] = i * j;
        // Here each row is its own allocation and has to be freed before the table that holds its
        // pointer.
        free(rows[i]);
    }
    free(rows);
    EXPECT_EQ(AllocIntRows(0, 4), nullptr);
}

TEST(ArrayAllocators, RecordGridHasOneRowPerEvaluationPoint)
{
    int savedCount = activeFailureState->pointCount;
    for (int points : {3, 5}) {
        // The row count comes from this global and not from an argument; AllocRecordGrid receives
        // only the number of columns.
        activeFailureState->pointCount = points;
        FailureResultRecord*** grid = AllocRecordGrid(4);
        ASSERT_NE(grid, nullptr);
        for (int i = 0; i < points; ++i) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_STREQ(grid[i][j]->modeText, "-");
                EXPECT_EQ(grid[i][j]->rf, 0.0);
                EXPECT_EQ(grid[i][j]->invRf, 0.0);
            }
        }
        // Called while pointCount still has the value used for the allocation, since the call
        // passes only the column count.
        FreeRecordGrid(grid, 4);
    }
    FreeRecordGrid(nullptr, 4);
    activeFailureState->pointCount = savedCount;
}

} // namespace
