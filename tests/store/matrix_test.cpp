// Tests of the dense matrix library: storage and its counting, inverses and
// determinants against hand values, the banded solver against dense elimination,
// the singular and cancelled cases, the complex family and the small helpers.
#include "store/store.h"

#include "analysis/analysis.h"
#include "fes/fes.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Cx = std::complex<double>;

// The overload is picked by pointer type, so one deleter serves both aliases. FreeDenseMatrix
// leaves a matrix alone while its owner flag is clear, so a test that clears the flag on a held
// matrix must set it again before the holder goes out of scope, or its blocks stay counted.
struct MatrixDeleter {
    void operator()(DenseMatrix* m) const { FreeDenseMatrix(m); }
    void operator()(ComplexDenseMatrix* m) const { FreeComplexDenseMatrix(m); }
};
using Matrix = std::unique_ptr<DenseMatrix, MatrixDeleter>;
using ComplexMatrix = std::unique_ptr<ComplexDenseMatrix, MatrixDeleter>;

// A rows x cols matrix filled row by row from the values.
Matrix MakeMatrix(int rows, int cols, std::initializer_list<double> values)
{
    Matrix m(NewDenseMatrix(rows, cols));
    // An ASSERT macro returns without a value, which a function returning a matrix cannot do, so
    // the checks here are EXPECTs.
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(values.size(), std::size_t(rows) * std::size_t(cols));
    auto value = values.begin();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // The list is consumed in row order: with 3 columns, value number 4 (counting from 0)
            // lands in row 1, column 1.
            m->row[i][j] = *value++;
        }
    }
    return m;
}

// Plain doubles in the list convert to complex values with a zero imaginary part, so real and
// complex entries can be mixed. The list must hold rows * cols values.
ComplexMatrix MakeComplexMatrix(int rows, int cols, std::initializer_list<Cx> values)
{
    ComplexMatrix m(NewComplexDenseMatrix(rows, cols));
    EXPECT_NE(m, nullptr);
    auto value = values.begin();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            m->row[i][j] = *value++;
        }
    }
    return m;
}

// With the default tolerance of 0 the values must be equal, which suits results that are exact in
// binary. The ASSERTs leave only this helper, so the calling test goes on after a null matrix or a
// wrong size.
void ExpectElements(const DenseMatrix* m, std::initializer_list<double> expected, double tolerance = 0.0)
{
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(expected.size(), std::size_t(m->rows) * std::size_t(m->cols));
    auto value = expected.begin();
    for (int i = 0; i < m->rows; ++i) {
        for (int j = 0; j < m->cols; ++j, ++value) {
            EXPECT_NEAR(m->row[i][j], *value, tolerance) << "element (" << i << ", " << j << ")";
        }
    }
}

// Installs an allocator that fails once `allowed` allocations have succeeded.
class FailingAllocator {
public:
    explicit FailingAllocator(int allowed)
    {
        // The member initialiser of saved_ has already run when this body starts, so the previous
        // allocator is kept before the hook is replaced.
        allowed_ = allowed;
        CountedBlockAllocator = Allocate;
    }
    // Restoring in the destructor puts the old allocator back at the end of the scope, even when
    // an ASSERT leaves the test early.
    ~FailingAllocator() { CountedBlockAllocator = saved_; }

private:
    // With allowed 2 the calls see 2, 1 and then 0: two succeed, the third fails, and the count
    // goes on below zero so that later calls fail too.
    static void* Allocate(std::size_t bytes) { return allowed_-- > 0 ? std::malloc(bytes) : nullptr; }
    // The hook is a plain function pointer with no room for an object, so the count has to be
    // static. Two instances alive at once would share it.
    static inline int allowed_ = 0;
    void* (*saved_)(std::size_t) = CountedBlockAllocator;
};

// Every test starts and ends with a quiet FE run, no cancel request, a windowed
// run mode and no counted block left behind.
class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRunState();
        // The baseline is read at the start of each test, so blocks that were already alive in the
        // process do not count against it.
        liveAtStart_ = MatrixLiveBlocks.load();
    }
    void TearDown() override
    {
        // Local matrix holders are destroyed when the test body returns, which is before TearDown,
        // so whatever is still above the baseline was not released by the test.
        EXPECT_EQ(MatrixLiveBlocks.load(), liveAtStart_) << "counted blocks leaked";
        ResetRunState();
    }
    // Static state shared by the solver and the tests goes back to a known start. Tests that run
    // several cancel cases also call this between them, since a pending cancel, a stopped status
    // or a progress count would otherwise carry over into the next case.
    static void ResetRunState()
    {
        RunMode = RUN_WINDOWED;
        FesRunStatus = 0;
        FesUserStopped = 0;
        SetAnalysisRunState(nullptr, 0, 0);
    }
    int32_t liveAtStart_ = 0;
};

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

TEST_F(MatrixTest, ConstructorsRefuseSizesBelowOne)
{
    // Zero and negative sizes are tried in both positions, so neither dimension can be checked at
    // the expense of the other.
    const int sizes[][2] = {{0, 3}, {3, 0}, {-1, 2}, {2, -5}};
    for (const auto& size : sizes) {
        EXPECT_EQ(NewDenseMatrix(size[0], size[1]), nullptr) << size[0] << " x " << size[1];
        EXPECT_EQ(NewComplexDenseMatrix(size[0], size[1]), nullptr) << size[0] << " x " << size[1];
    }
    EXPECT_EQ(NewIdentityDenseMatrix(0), nullptr);
    // The functions that build a matrix from another one pass a null source on as a null result,
    // so a failed constructor can be fed straight into them.
    EXPECT_EQ(CloneDenseMatrix(nullptr), nullptr);
    EXPECT_EQ(TransposeDenseMatrix(nullptr), nullptr);
    EXPECT_EQ(CompactDenseMatrix(nullptr), nullptr);
}

TEST_F(MatrixTest, EveryBlockIsCountedAndReleased)
{
    int32_t before = MatrixLiveBlocks.load();
    DenseMatrix* m = NewDenseMatrix(3, 4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rows, 3);
    EXPECT_EQ(m->cols, 4);
    EXPECT_EQ(m->flags, DM_OWNS_STORAGE);
    // The count depends on the rows alone: rows + 2 blocks, whatever the number of columns.
    EXPECT_EQ(MatrixLiveBlocks.load() - before, 5); // record, row table, three rows
    FreeDenseMatrix(m);
    EXPECT_EQ(MatrixLiveBlocks.load(), before);
}

TEST_F(MatrixTest, FreeLeavesMatricesWithoutOwnershipAlone)
{
    // A record around storage that the caller keeps.
    double row0[2] = {1, 2}, row1[2] = {3, 4};
    double* rows[2] = {row0, row1};
    // With flags 0 the record does not own its storage. These arrays live on the stack, so an
    // attempt to release them would hand the allocator memory it never gave out.
    DenseMatrix wrapped = {2, 2, 0, rows, nullptr};
    FreeDenseMatrix(&wrapped);
    EXPECT_EQ(wrapped.row[1][1], 4.0);

    // A matrix of the library whose owner flag was cleared keeps its blocks.
    DenseMatrix* m = NewDenseMatrix(2, 2);
    int32_t live = MatrixLiveBlocks.load();
    m->flags = 0;
    FreeDenseMatrix(m);
    EXPECT_EQ(MatrixLiveBlocks.load(), live);
    // The flag has to come back before the second call. Without it the matrix would stay allocated
    // and TearDown would report its four blocks.
    m->flags = DM_OWNS_STORAGE;
    FreeDenseMatrix(m);
    FreeDenseMatrix(nullptr);
}

TEST_F(MatrixTest, FailedAllocationsKeepNothing)
{
    // NewDenseMatrix(3, 4) needs 5 blocks, NewComplexDenseMatrix(2, 2) 4 and
    // AllocZeroIntRows(3, 2) 4: fail each of them in turn.
    for (int allowed = 0; allowed < 5; ++allowed) {
        // The allocator is replaced anew in each round, so the count restarts and the failure
        // moves one block further: record, row table and rows are each hit once.
        FailingAllocator failing(allowed);
        EXPECT_EQ(NewDenseMatrix(3, 4), nullptr) << "after " << allowed << " blocks";
        // Blocks obtained before the failing one must have been given back, so the count equals
        // the baseline and not the baseline plus the allowed number.
        EXPECT_EQ(MatrixLiveBlocks.load(), liveAtStart_);
    }
    for (int allowed = 0; allowed < 4; ++allowed) {
        {
            FailingAllocator failing(allowed);
            EXPECT_EQ(NewComplexDenseMatrix(2, 2), nullptr) << "after " << allowed << " blocks";
        }
        {
            FailingAllocator failing(allowed);
            EXPECT_EQ(AllocZeroIntRows(3, 2), nullptr) << "after " << allowed << " blocks";
        }
        EXPECT_EQ(MatrixLiveBlocks.load(), liveAtStart_);
    }
    {
        FailingAllocator failing(0);
        EXPECT_EQ(DuplicateCountedString("text"), nullptr);
        EXPECT_EQ(NewIdentityDenseMatrix(2), nullptr);
    }
    // A compaction that fails leaves the given matrix as it was.
    Matrix m = MakeMatrix(2, 2, {1, 2, 3, 4});
    // Compaction needs two blocks, the combined one and the record, so failing after 0 and after 1
    // covers each point where it can stop.
    for (int allowed = 0; allowed < 2; ++allowed) {
        int32_t live = MatrixLiveBlocks.load();
        FailingAllocator failing(allowed);
        // The holder keeps ownership here because a failed compaction does not take over its
        // argument. After a success the source would already be released and the holder would free
        // it a second time.
        EXPECT_EQ(CompactDenseMatrix(m.get()), nullptr);
        EXPECT_EQ(MatrixLiveBlocks.load(), live);
    }
    ExpectElements(m.get(), {1, 2, 3, 4});
}

TEST_F(MatrixTest, CompactedMatrixHoldsEverythingInOneBlock)
{
    // A raw pointer is used on purpose: a successful compaction releases its source, so no holder
    // may own it.
    DenseMatrix* m = NewDenseMatrix(3, 2);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            // The value encodes its position: row 2, column 1 holds 21, so a misplaced element
            // shows at once.
            m->row[i][j] = 10 * i + j;
        }
    }
    int32_t live = MatrixLiveBlocks.load();
    Matrix compact(CompactDenseMatrix(m));
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(MatrixLiveBlocks.load(), live - 5 + 2); // the old five blocks gone; block and record
    EXPECT_EQ(compact->flags, DM_OWNS_STORAGE);
    EXPECT_EQ(compact->data, &compact->row[0][0]);
    // The row table comes first in the block and the elements follow directly after its three
    // pointers.
    EXPECT_EQ(static_cast<void*>(compact->data), static_cast<void*>(compact->row + 3));
    for (int i = 0; i < 3; ++i) {
        // Rows are packed without gaps, so with 2 columns row 2 starts at data + 4.
        EXPECT_EQ(compact->row[i], compact->data + 2 * i);
    }
    ExpectElements(compact.get(), {0, 1, 10, 11, 20, 21});

    // A null row of the source becomes a zero row.
    Matrix holey = MakeMatrix(2, 2, {1, 2, 3, 4});
    // The row pointer is saved because the matrix still has to release that row at the end.
    double* kept = holey->row[0];
    // Without the owner flag the compaction leaves the source alive, so its row can be put back
    // and the holder can free it normally. With the flag set the source would be gone after the
    // call.
    holey->flags = 0;
    holey->row[0] = nullptr;
    Matrix filled(CompactDenseMatrix(holey.get()));
    ExpectElements(filled.get(), {0, 0, 3, 4});
    // Both the row and the flag must be restored before the holder goes out of scope. A missing
    // row would stay counted, and a clear flag would keep all the blocks.
    holey->row[0] = kept;
    holey->flags = DM_OWNS_STORAGE;
}

TEST_F(MatrixTest, ElementBlockMatrixIsReleasedAsOneBlock)
{
    auto* m = static_cast<DenseMatrix*>(AllocCountedBlock(sizeof(DenseMatrix)));
    m->rows = 2;
    m->cols = 3;
    // DM_ELEMENT_BLOCK tells the release that the rows point into one shared block, so it must
    // free data once and not free each row. Row 1 is no block of its own here, just an address
    // three doubles into data.
    m->flags = DM_OWNS_STORAGE | DM_ELEMENT_BLOCK;
    m->data = static_cast<double*>(AllocCountedBlock(6 * sizeof(double)));
    m->row = static_cast<double**>(AllocCountedBlock(2 * sizeof(double*)));
    m->row[0] = m->data;
    m->row[1] = m->data + 3;
    FreeDenseMatrix(m); // the fixture checks that all three blocks are gone
}

TEST_F(MatrixTest, IntRowsStringsAndSolverScratch)
{
    int32_t** table = AllocZeroIntRows(3, 4);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(table[i][j], 0);
        }
    }
    // The table does not record its length, so the caller has to pass the same row count it was
    // allocated with.
    FreeIntRows(table, 3);
    // Zero rows still yield a table, so a null result always means failure for the caller and
    // never an empty table.
    int32_t** bare = AllocZeroIntRows(0, 4);
    EXPECT_NE(bare, nullptr);
    FreeIntRows(bare, 0);

    char* copy = DuplicateCountedString("Korvan");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Korvan");
    FreeCountedBlock(copy);
    EXPECT_EQ(DuplicateCountedString(nullptr), nullptr);

    // The scratch record is global, and its three pointers are released and cleared together. The
    // clearing is what makes the repeated call further down harmless: it sees nulls instead of
    // freed blocks.
    FesScratchMatrices.jacobian = NewDenseMatrix(2, 2);
    FesScratchMatrices.work = NewDenseMatrix(3, 3);
    FesScratchMatrices.elementEquations = static_cast<int32_t*>(AllocCountedBlock(61 * sizeof(int32_t)));
    FreeFesScratchMatrices();
    EXPECT_EQ(FesScratchMatrices.jacobian, nullptr);
    EXPECT_EQ(FesScratchMatrices.work, nullptr);
    EXPECT_EQ(FesScratchMatrices.elementEquations, nullptr);
    FreeFesScratchMatrices(); // a second call finds nothing to release
}

// ---------------------------------------------------------------------------
// Products, copies and whole-matrix operations
// ---------------------------------------------------------------------------

TEST_F(MatrixTest, ProductsTransposesAndIdentity)
{
    Matrix A = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    Matrix B = MakeMatrix(3, 2, {7, 8, 9, 10, 11, 12});
    // Element (0, 0) is 1*7 + 2*9 + 3*11 = 58. The temporary holder lives to the end of the full
    // statement, so the pointer stays valid for the comparison and the product is freed right
    // after it.
    ExpectElements(Matrix(MultiplyDenseMatrices(A.get(), B.get())).get(), {58, 64, 139, 154});
    ExpectElements(Matrix(TransposeDenseMatrix(A.get())).get(), {1, 4, 2, 5, 3, 6});
    ExpectElements(Matrix(NewIdentityDenseMatrix(3)).get(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    ExpectElements(Matrix(CloneDenseMatrix(B.get())).get(), {7, 8, 9, 10, 11, 12});

    int32_t live = MatrixLiveBlocks.load();
    // The inner sizes are 3 and 2, so the product is refused, and the next check shows that no
    // result matrix was left behind.
    EXPECT_EQ(MultiplyDenseMatrices(A.get(), A.get()), nullptr); // 2 x 3 times 2 x 3
    EXPECT_EQ(MatrixLiveBlocks.load(), live);

    // The kernel overwrites its result rows.
    Matrix R = MakeMatrix(2, 2, {-1, -1, -1, -1});
    // R starts at -1 so that a kernel that added to it would give 57 instead of 58. The last two
    // arguments are the result columns and the inner size.
    MultiplyDenseMatrixRows(2, R->row, A->row, B->row, 2, 3);
    ExpectElements(R.get(), {58, 64, 139, 154});
}

TEST_F(MatrixTest, CopiesAndSumsRespectSizes)
{
    Matrix big = MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Matrix small = MakeMatrix(2, 3, {0, 0, 0, 0, 0, 0});
    // A copy that does not fit is refused as a whole; not even the two rows that would fit are
    // written.
    CopyDenseMatrix(big.get(), small.get()); // 3 x 3 does not fit into 2 x 3
    ExpectElements(small.get(), {0, 0, 0, 0, 0, 0});

    Matrix two = MakeMatrix(2, 2, {1, 2, 3, 4});
    Matrix target = MakeMatrix(3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    // A smaller source fills the upper left corner, and the rest of the target keeps its 9s.
    CopyDenseMatrix(two.get(), target.get());
    ExpectElements(target.get(), {1, 2, 9, 3, 4, 9, 9, 9, 9});
    CopyDenseMatrixBlock(two.get(), target.get(), 1, 1);
    ExpectElements(target.get(), {1, 2, 9, 3, 1, 2, 9, 3, 4});
    CopyDenseMatrixBlock(two.get(), target.get(), 2, 0); // would reach row 3
    ExpectElements(target.get(), {1, 2, 9, 3, 1, 2, 9, 3, 4});

    // Only the corner covered by the source changes: element (1, 1) becomes 1 - 2*4 = -7.
    AddScaledDenseMatrix(two.get(), -2.0, target.get());
    ExpectElements(target.get(), {-1, -2, 9, -3, -7, 2, 9, 3, 4});
    AddDenseMatrix(two.get(), target.get());
    ExpectElements(target.get(), {0, 0, 9, 0, -3, 2, 9, 3, 4});
    // Each element is read and written in one step, so sharing the matrix gives 1.5 times the old
    // value, for example 3 + 0.5*3 = 4.5.
    AddScaledDenseMatrix(two.get(), 0.5, two.get()); // source and destination the same
    ExpectElements(two.get(), {1.5, 3, 4.5, 6});
    ScaleDenseMatrix(two.get(), 2.0);
    ExpectElements(two.get(), {3, 6, 9, 12});
}

TEST_F(MatrixTest, BlocksTransposesAndElementwiseOperations)
{
    Matrix stiffness = MakeMatrix(3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Matrix part = MakeMatrix(2, 2, {0, 0, 0, 0});
    // The last argument is the first column only. Rows are taken from row 1 onwards whatever its
    // value, so row 0 is never part of the block.
    ExtractDenseMatrixBlock(stiffness.get(), part.get(), 1); // rows 1..2, columns 1..2
    ExpectElements(part.get(), {6, 7, 10, 11});
    ExtractDenseMatrixBlock(stiffness.get(), part.get(), 3); // columns 3..4 do not exist
    ExpectElements(part.get(), {6, 7, 10, 11});
    Matrix tall = MakeMatrix(3, 1, {0, 0, 0});
    // Starting at column 0 does not bring row 0 in: three rows counted from row 1 would need row 3
    // of a matrix whose last row is 2.
    ExtractDenseMatrixBlock(stiffness.get(), tall.get(), 0); // rows 1..3 do not exist
    ExpectElements(tall.get(), {0, 0, 0});

    Matrix transposed = MakeMatrix(4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    TransposeDenseMatrixInto(stiffness.get(), transposed.get());
    ExpectElements(transposed.get(), {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12});

    Matrix weights = MakeMatrix(2, 2, {2, 0.5, -1, 3});
    // The product goes into the first argument, element by element: 7 * 0.5 = 3.5 and 10 * -1 =
    // -10.
    MultiplyDenseMatrixElementwise(part.get(), weights.get());
    ExpectElements(part.get(), {12, 3.5, -10, 33});

    Matrix upper = MakeMatrix(3, 3, {1, 2, 3, 0, 4, 5, 0, 0, 6});
    // The lower triangle is overwritten from the upper one: element (2, 0) takes the 3 from (0,
    // 2). The diagonal stays.
    SymmetrizeDenseMatrixFromUpper(upper.get());
    ExpectElements(upper.get(), {1, 2, 3, 2, 4, 5, 3, 5, 6});
}

TEST_F(MatrixTest, ExtremesAndSmallElements)
{
    Matrix m = MakeMatrix(2, 2, {1e6, 1e-7, -5, 0});
    EXPECT_EQ(MaxDenseMatrixElement(m.get()), 1e6);
    EXPECT_EQ(MinDenseMatrixElement(m.get()), -5.0);
    ClearSmallDenseMatrixElements(m.get()); // threshold 1e6 * 1e-12 = 1e-6
    ExpectElements(m.get(), {1e6, 0, -5, 0});

    // The scale is the magnitude of the smallest element when that is larger.
    Matrix negative = MakeMatrix(1, 3, {1, -1e3, 5e-10});
    // The largest element is 1 but the smallest is -1000, so the scale is 1000 and the threshold
    // 1e-9, which clears 5e-10. A scale of 1 would give 1e-12 and keep it.
    ClearSmallDenseMatrixElements(negative.get());
    ExpectElements(negative.get(), {1, -1e3, 0});

    EXPECT_EQ(MaxDenseMatrixElement(nullptr), DBL_MAX);

    struct WithinCase {
        std::initializer_list<double> elements;
        // v is the centre of the band and t its half width relative to |v|. Using the magnitude
        // keeps the bounds in order for a negative centre: -100 with 0.05 gives -105 to -95.
        double v, t;
        int expected;
    } cases[] = {
        {{-0.01, 0.0, 0.01}, 0.0, 0.01, 1},   // v = 0: the band is [-t, t], bounds included
        {{-0.01, 0.0, 0.0101}, 0.0, 0.01, 0},
        {{95.0, 100.0, 105.0}, 100.0, 0.05, 1}, // [v - |v| t, v + |v| t]
        {{94.9, 100.0}, 100.0, 0.05, 0},
        {{-105.0, -95.0}, -100.0, 0.05, 1},
    };
    for (const auto& c : cases) {
        Matrix row(NewDenseMatrix(1, int(c.elements.size())));
        int j = 0;
        for (double e : c.elements) {
            row->row[0][j++] = e;
        }
        EXPECT_EQ(DenseMatrixElementsWithin(row.get(), c.v, c.t), c.expected) << "v " << c.v << " t " << c.t;
    }
    // A missing matrix has no element outside the band, so the answer is 1.
    EXPECT_EQ(DenseMatrixElementsWithin(nullptr, 1.0, 0.1), 1);
}

TEST_F(MatrixTest, ScatterWritesOnlyPlacedTerms)
{
    Matrix element = MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The fill of -1 occurs in no element term, so places the scatter did not write stay
    // recognisable.
    Matrix global = MakeMatrix(3, 3, {-1, -1, -1, -1, -1, -1, -1, -1, -1});
    // Entry i gives the global row and column of element row and column i; -1 means no place. Row
    // and column 1 of the element drop out, which leaves four of its nine terms.
    const int32_t index[3] = {2, -1, 0};
    ScatterDenseMatrixByIndex(element.get(), global.get(), index);
    ScatterDenseMatrixByIndex(element.get(), global.get(), index); // a write: twice is once
    // G(2, 2) = E(0, 0), G(2, 0) = E(0, 2), G(0, 2) = E(2, 0), G(0, 0) = E(2, 2).
    ExpectElements(global.get(), {9, -1, 7, -1, -1, -1, 3, -1, 1});

    // An index past the end is skipped like a negative one. The four placed terms go to the upper
    // left 2 x 2 corner, and the 7 and 3 from the earlier scatter stay at (0, 2) and (2, 0).
    const int32_t outside[3] = {0, 5, 1}; // 5 has no place in a 3 x 3 matrix
    ScatterDenseMatrixByIndex(element.get(), global.get(), outside);
    ExpectElements(global.get(), {1, 3, 7, 7, 9, -1, 3, -1, 1});

    Matrix vector = MakeMatrix(3, 1, {10, 20, 30});
    Matrix column = MakeMatrix(3, 2, {0, 0, 0, 0, 0, 0});
    // The vector goes into column 0 of the target: 10 to row 2, 30 to row 0, while 20 has no place
    // and column 1 stays zero.
    ScatterDenseVectorByIndex(vector.get(), column.get(), index);
    ExpectElements(column.get(), {30, 0, 0, 0, 10, 0});
}

TEST_F(MatrixTest, WholeMatrixOperationsSkipNullRows)
{
    Matrix m = MakeMatrix(3, 2, {1, 2, 3, 4, 5, 6});
    // The row is taken out and kept aside; it must be back before the matrix is freed, since the
    // matrix releases its rows through this table.
    double* middle = m->row[1];
    m->row[1] = nullptr;
    ScaleDenseMatrix(m.get(), 10.0);
    ZeroDenseMatrix(nullptr);
    EXPECT_EQ(MaxDenseMatrixElement(m.get()), 60.0);
    EXPECT_EQ(MinDenseMatrixElement(m.get()), 10.0);
    m->row[1] = middle;
    // The middle row was out of the table during the scaling, so it still holds 3 and 4.
    ExpectElements(m.get(), {10, 20, 3, 4, 50, 60});
    // ZeroDenseMatrix returns the matrix it was given, so the call can be nested; the holder still
    // owns it.
    ExpectElements(ZeroDenseMatrix(m.get()), {0, 0, 0, 0, 0, 0});
}

// ---------------------------------------------------------------------------
// Inverses, determinants and the singular cases
// ---------------------------------------------------------------------------

struct InverseCase {
    const char* name;
    int n;
    std::initializer_list<double> A;
    std::initializer_list<double> inverse;
    // Determinant of A, which equals the product of the pivots because the elimination exchanges
    // no rows.
    double determinant;
};

// The inverse and the elimination tests share this table, so each matrix must have nonzero pivots
// in its given row order. The diagonal case has one negative pivot, which the general elimination
// accepts.
const InverseCase inverseCases[] = {
    {"2x2", 2, {4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}, 10.0},
    {"tridiagonal", 3, {2, -1, 0, -1, 2, -1, 0, -1, 2}, {0.75, 0.5, 0.25, 0.5, 1, 0.5, 0.25, 0.5, 0.75}, 4.0},
    {"unsymmetric", 3, {1, 2, 3, 0, 1, 4, 5, 6, 0}, {-24, 18, 5, 20, -15, -4, -5, 4, 1}, 1.0},
    {"diagonal", 4, {2, 0, 0, 0, 0, -4, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 8},
     {0.5, 0, 0, 0, 0, -0.25, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.125}, -32.0},
    {"4x4 band", 4, {2, 1, 0, 0, 1, 2, 1, 0, 0, 1, 2, 1, 0, 0, 1, 2},
     {0.8, -0.6, 0.4, -0.2, -0.6, 1.2, -0.8, 0.4, 0.4, -0.8, 1.2, -0.6, -0.2, 0.4, -0.6, 0.8}, 5.0},
};

TEST_F(MatrixTest, InverseMatchesHandValuesAndLeavesTheIdentity)
{
    for (const auto& c : inverseCases) {
        SCOPED_TRACE(c.name);
        Matrix A = MakeMatrix(c.n, c.n, c.A);
        // The inversion works in place on its argument and returns the inverse as a new matrix. A
        // no longer holds its input afterwards, only the identity that the loop below checks.
        Matrix inverse(InvertDenseMatrix(A.get()));
        ExpectElements(inverse.get(), c.inverse, 1e-13);
        for (int i = 0; i < c.n; ++i) {
            for (int j = 0; j < c.n; ++j) {
                EXPECT_NEAR(A->row[i][j], i == j ? 1.0 : 0.0, 1e-15);
            }
        }
    }
}

TEST_F(MatrixTest, ForwardEliminationPivotsGiveTheDeterminant)
{
    for (const auto& c : inverseCases) {
        SCOPED_TRACE(c.name);
        Matrix A = MakeMatrix(c.n, c.n, c.A);
        // A null right-hand side is allowed, so the matrix can be reduced alone.
        ASSERT_EQ(ForwardEliminateDenseMatrix(A.get(), nullptr), 1);
        double determinant = 1.0;
        for (int i = 0; i < c.n; ++i) {
            // No rows are exchanged, so no sign has to be tracked. For the 2x2 case the pivots are
            // 4 and 6 - 7*2/4 = 2.5, and their product is 10.
            determinant *= A->row[i][i];
            for (int j = 0; j < i; ++j) {
                // The terms below the diagonal must be exactly zero and not merely small from
                // rounding, hence no tolerance here.
                EXPECT_EQ(A->row[i][j], 0.0);
            }
        }
        EXPECT_NEAR(determinant, c.determinant, 1e-12);
    }
}

TEST_F(MatrixTest, InvertPositive2x2)
{
    Matrix negative = MakeMatrix(2, 2, {1, 2, 3, 4});
    // The return value is the determinant, and the matrix is replaced only when that is positive.
    // A caller has to test the sign before it uses the matrix as an inverse: here 1*4 - 2*3 = -2
    // and the input stays.
    EXPECT_EQ(InvertPositive2x2(negative->row), -2.0);
    ExpectElements(negative.get(), {1, 2, 3, 4});

    Matrix positive = MakeMatrix(2, 2, {4, 7, 2, 6});
    EXPECT_EQ(InvertPositive2x2(positive->row), 10.0);
    // Swapped diagonal and negated off-diagonal terms divided by 10: 6/10, -7/10, -2/10 and 4/10.
    ExpectElements(positive.get(), {0.6, -0.7, -0.2, 0.4}, 1e-15);

    Matrix singular = MakeMatrix(2, 2, {1, 2, 2, 4});
    EXPECT_EQ(InvertPositive2x2(singular->row), 0.0);
    ExpectElements(singular.get(), {1, 2, 2, 4});
}

TEST_F(MatrixTest, SingularMatricesAreReportedNotInverted)
{
    struct SingularCase {
        const char* name;
        int n;
        std::initializer_list<double> A;
        // The overflow case is the one that passes the elimination: 1e300 / 1e-300 exceeds the
        // double range, and the resulting infinite pivot is not zero. The inversion must still
        // refuse it. The first case has determinant -1 and is refused as well, because no rows are
        // exchanged.
        int forwardResult; // of ForwardEliminateDenseMatrix
    } cases[] = {
        {"zero first pivot, needs a row exchange", 2, {0, 1, 1, 0}, 0},
        {"zero last pivot", 2, {2, 1, 4, 2}, 0},
        {"zero middle pivot", 3, {1, 2, 3, 2, 4, 6, 1, 1, 1}, 0},
        {"1x1 zero", 1, {0}, 0},
        {"rank one 3x3", 3, {1, 2, 3, 2, 4, 6, 3, 6, 9}, 0},
        {"overflow to infinity", 2, {1e-300, 1e300, 1e300, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix A = MakeMatrix(c.n, c.n, c.A);
        EXPECT_EQ(ForwardEliminateDenseMatrix(A.get(), nullptr), c.forwardResult);
        // The elimination above has changed A, so the inversion gets a fresh copy.
        Matrix B = MakeMatrix(c.n, c.n, c.A);
        int32_t live = MatrixLiveBlocks.load();
        EXPECT_EQ(InvertDenseMatrix(B.get()), nullptr);
        // A refused inversion must also release the blocks it took for its result.
        EXPECT_EQ(MatrixLiveBlocks.load(), live);
    }

    Matrix wide = MakeMatrix(2, 3, {1, 0, 0, 0, 1, 0});
    Matrix rhs = MakeMatrix(2, 1, {1, 1});
    // The shape is checked before any row is touched, so a matrix that is not square comes back
    // unchanged.
    EXPECT_EQ(ForwardEliminateDenseMatrix(wide.get(), rhs.get()), 0);
    ExpectElements(wide.get(), {1, 0, 0, 0, 1, 0});
    EXPECT_EQ(InvertDenseMatrix(wide.get()), nullptr);

    // Back substitution refuses a zero diagonal before it changes anything.
    Matrix triangular = MakeMatrix(2, 2, {1, 2, 0, 0});
    EXPECT_EQ(BackSubstituteDenseMatrix(triangular.get(), rhs.get()), 0);
    ExpectElements(triangular.get(), {1, 2, 0, 0});
    ExpectElements(rhs.get(), {1, 1});

    // A right-hand side with fewer rows than A is refused.
    Matrix A = MakeMatrix(2, 2, {4, 7, 2, 6});
    Matrix shortRhs = MakeMatrix(1, 1, {1});
    EXPECT_EQ(ForwardEliminateDenseMatrix(A.get(), shortRhs.get()), 0);
    ExpectElements(A.get(), {4, 7, 2, 6});
}

// ---------------------------------------------------------------------------
// Banded solver
// ---------------------------------------------------------------------------

// A random symmetric, strictly diagonally dominant (so positive-definite) band
// matrix of n equations and b band columns, in band and in dense form.
struct BandSystem {
    // Column 0 holds the diagonal and column d the d-th term to its right, so band (i, d) is dense
    // (i, i + d). The lower half is left out because of the symmetry.
    Matrix band;
    Matrix dense;
};

// The generator is passed by reference, so successive calls continue one sequence and give
// different systems.
BandSystem MakeBandSystem(int n, int b, std::mt19937& random)
{
    std::uniform_real_distribution<double> offDiagonal(-1.0, 1.0);
    // Terms outside the band are not written below, so the matrix has to start at zero.
    Matrix dense(ZeroDenseMatrix(NewDenseMatrix(n, n)));
    for (int i = 0; i < n; ++i) {
        // The second condition lets b exceed n, as in the case with 10 equations and 15 band
        // columns.
        for (int d = 1; d < b && i + d < n; ++d) {
            double a = offDiagonal(random);
            dense->row[i][i + d] = a;
            dense->row[i + d][i] = a;
        }
    }
    for (int i = 0; i < n; ++i) {
        // Starting at 1 makes each diagonal exceed the sum of the other magnitudes in its row by
        // 1. The diagonal is still zero while the row is summed. With b = 1 there are no other
        // terms and the matrix is the identity.
        double sum = 1.0;
        for (int j = 0; j < n; ++j) {
            sum += std::fabs(dense->row[i][j]);
        }
        dense->row[i][i] = sum;
    }
    Matrix band(NewDenseMatrix(n, b));
    for (int i = 0; i < n; ++i) {
        // For n = 4 and b = 2 the last row holds the diagonal term (3, 3) and one place beyond the
        // matrix.
        for (int d = 0; d < b; ++d) {
            // Terms beyond the matrix get a poison value the solver must not read.
            band->row[i][d] = i + d < n ? dense->row[i][i + d] : std::numeric_limits<double>::quiet_NaN();
        }
    }
    return {std::move(band), std::move(dense)};
}

Matrix MakeRightHandSides(int n, int r, std::mt19937& random)
{
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    Matrix F(NewDenseMatrix(n, r));
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < r; ++k) {
            F->row[i][k] = value(random);
        }
    }
    return F;
}

// The largest, over the columns, of |x - y| / |y| in the 2-norm.
double RelativeError(const DenseMatrix* x, const DenseMatrix* y)
{
    double worst = 0.0;
    for (int k = 0; k < y->cols; ++k) {
        double difference = 0.0, size = 0.0;
        for (int i = 0; i < y->rows; ++i) {
            difference += std::pow(x->row[i][k] - y->row[i][k], 2);
            size += std::pow(y->row[i][k], 2);
        }
        worst = std::max(worst, std::sqrt(difference / size));
    }
    return worst;
}

TEST_F(MatrixTest, BandedSolveAgreesWithDenseSolve)
{
    struct BandCase {
        // The sizes n, b and r are equations, band columns and right-hand sides. The small cases
        // cover a single equation, a full band, a pure diagonal and a band wider than the matrix.
        int n, b, r;
    } cases[] = {
        {1, 1, 1}, {6, 6, 2}, {50, 1, 1}, {10, 15, 1}, {200, 7, 3}, {300, 25, 2}, {400, 61, 1},
    };
    // A fixed seed gives the same systems on each run, so a failing case can be repeated.
    std::mt19937 random(20240611);
    for (const auto& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " b " + std::to_string(c.b) + " r " + std::to_string(c.r));
        BandSystem system = MakeBandSystem(c.n, c.b, random);
        Matrix F = MakeRightHandSides(c.n, c.r, random);
        // Both solvers replace the right-hand sides by the solution, so each gets its own copy and
        // F stays for the residual.
        Matrix bandSolution(CloneDenseMatrix(F.get()));
        Matrix denseSolution(CloneDenseMatrix(F.get()));
        // The elimination destroys its matrix; the copy keeps system.dense intact for the product
        // below.
        Matrix denseA(CloneDenseMatrix(system.dense.get()));

        // The band is overwritten by its factors, which is acceptable because the same matrix is
        // still held in dense form.
        ASSERT_EQ(SolveBandedDenseMatrix(system.band.get(), bandSolution.get()), 1);
        ASSERT_EQ(ForwardEliminateDenseMatrix(denseA.get(), denseSolution.get()), 1);
        ASSERT_EQ(BackSubstituteDenseMatrix(denseA.get(), denseSolution.get()), 1);
        EXPECT_LT(RelativeError(bandSolution.get(), denseSolution.get()), 1e-10);

        // The residual of the banded solution on the original matrix.
        Matrix product(MultiplyDenseMatrices(system.dense.get(), bandSolution.get()));
        // Multiplying back tests the solution without relying on the dense solver, so an error
        // common to both solvers would still show.
        EXPECT_LT(RelativeError(product.get(), F.get()), 1e-12);
    }
}

TEST_F(MatrixTest, BandedSolverRefusesBadInput)
{
    std::mt19937 random(3);
    // A zero diagonal in the first row: 0, and F untouched.
    Matrix K = MakeMatrix(3, 2, {0, 1, 4, 1, 4, 0});
    Matrix F = MakeMatrix(3, 1, {1, 2, 3});
    EXPECT_EQ(SolveBandedDenseMatrix(K.get(), F.get()), 0);
    ExpectElements(F.get(), {1, 2, 3});

    // A zero pivot reached during the factorisation: [[1, 1], [1, 1]].
    Matrix singular = MakeMatrix(2, 2, {1, 1, 1, 0});
    Matrix G = MakeMatrix(2, 1, {1, 1});
    // The second pivot is 1 - 1*1 = 0. G must still hold 1, 1, although reducing it with row 0
    // would have made it 1, 0.
    EXPECT_EQ(SolveBandedDenseMatrix(singular.get(), G.get()), 0);
    ExpectElements(G.get(), {1, 1});

    // Missing matrices, a missing row, too few right-hand side rows.
    BandSystem system = MakeBandSystem(4, 2, random);
    Matrix shortF = MakeRightHandSides(3, 1, random);
    EXPECT_EQ(SolveBandedDenseMatrix(system.band.get(), shortF.get()), 0);
    EXPECT_EQ(SolveBandedDenseMatrix(nullptr, shortF.get()), 0);
    EXPECT_EQ(SolveBandedDenseMatrix(system.band.get(), nullptr), 0);
    Matrix rhs = MakeRightHandSides(4, 1, random);
    double* kept = rhs->row[2];
    // The row is missing only for this call. It goes back afterwards because the matrix owns it
    // and the later checks read it.
    rhs->row[2] = nullptr;
    EXPECT_EQ(SolveBandedDenseMatrix(system.band.get(), rhs.get()), 0);
    rhs->row[2] = kept;

    // A failed FE run stops the solver before it starts; a pending cancel does
    // not overwrite the failure.
    FesRunStatus = 1;
    CancelAnalysisRun();
    Matrix before(CloneDenseMatrix(rhs.get()));
    EXPECT_EQ(SolveBandedDenseMatrix(system.band.get(), rhs.get()), 0);
    EXPECT_EQ(FesRunStatus, 1);
    EXPECT_EQ(FesUserStopped, 0);
    EXPECT_EQ(AnalysisRunState.progressCalls, 0);
    EXPECT_EQ(RelativeError(rhs.get(), before.get()), 0.0);
}

TEST_F(MatrixTest, BandedSolverHonoursCancel)
{
    std::mt19937 random(11);
    struct CancelCase {
        const char* name;
        // The mode counts as a whole: RUN_BATCH alone ignores a cancel, but together with
        // RUN_IMPORT it obeys one.
        int runMode;
        bool stops;
    } cases[] = {
        {"windowed", RUN_WINDOWED, true},
        {"service", RUN_SERVICE, true},
        {"batch with import", RUN_BATCH | RUN_IMPORT, true},
        {"pure batch ignores the cancel flag", RUN_BATCH, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRunState();
        // This must follow the reset, which sets the windowed mode.
        RunMode = c.runMode;
        BandSystem system = MakeBandSystem(30, 4, random);
        Matrix F = MakeRightHandSides(30, 1, random);
        // On a stop F must still equal this copy. Without a stop F holds the solution, and the
        // copy is the right-hand side for the residual.
        Matrix original(CloneDenseMatrix(F.get()));
        // The request is pending before the solver starts, so its first check has to catch it.
        CancelAnalysisRun();
        EXPECT_EQ(SolveBandedDenseMatrix(system.band.get(), F.get()), c.stops ? 0 : 1);
        if (c.stops) {
            EXPECT_EQ(FesRunStatus, FES_STATUS_STOPPED_BY_USER);
            EXPECT_EQ(FesUserStopped, 1);
            EXPECT_EQ(AnalysisRunState.progressCalls, 1); // the stop is reported once
            EXPECT_EQ(RelativeError(F.get(), original.get()), 0.0);
        } else {
            EXPECT_EQ(FesRunStatus, 0);
            EXPECT_EQ(FesUserStopped, 0);
            Matrix product(MultiplyDenseMatrices(system.dense.get(), F.get()));
            EXPECT_LT(RelativeError(product.get(), original.get()), 1e-12);
        }
    }
}

TEST_F(MatrixTest, CancelBetweenThePhasesStopsTheBackSubstitution)
{
    std::mt19937 random(5);
    BandSystem system = MakeBandSystem(20, 3, random);
    Matrix F = MakeRightHandSides(20, 1, random);
    // The first phase reduces the band and F together and returns 1. The trailing arguments are 20
    // equations, 3 band columns and 1 right-hand side.
    ASSERT_EQ(FactorBandedDenseMatrix(system.band->row, F->row, 20, 3, 1), 1);
    // F is copied after the forward phase and not before, so the comparison isolates what the back
    // substitution does.
    Matrix afterForward(CloneDenseMatrix(F.get()));
    CancelAnalysisRun();
    EXPECT_EQ(BackSubstituteBandedDenseMatrix(system.band->row, F->row, 20, 3, 1), 0);
    EXPECT_EQ(FesRunStatus, FES_STATUS_STOPPED_BY_USER);
    EXPECT_EQ(RelativeError(F.get(), afterForward.get()), 0.0);

    // Factorising alone (no right-hand sides) also stops on a cancel.
    ResetRunState();
    BandSystem other = MakeBandSystem(20, 3, random);
    CancelAnalysisRun();
    EXPECT_EQ(FactorBandedDenseMatrix(other.band->row, nullptr, 20, 3, 0), 0);
    EXPECT_EQ(FesUserStopped, 1);
}

// ---------------------------------------------------------------------------
// Complex matrices
// ---------------------------------------------------------------------------

const Cx I{0.0, 1.0};

// Real and imaginary parts are compared separately, each within the tolerance, in row order.
void ExpectComplexElements(const ComplexDenseMatrix* m, std::initializer_list<Cx> expected, double tolerance)
{
    ASSERT_NE(m, nullptr);
    auto value = expected.begin();
    for (int i = 0; i < m->rows; ++i) {
        for (int j = 0; j < m->cols; ++j, ++value) {
            EXPECT_NEAR(m->row[i][j].real(), value->real(), tolerance) << "element (" << i << ", " << j << ")";
            EXPECT_NEAR(m->row[i][j].imag(), value->imag(), tolerance) << "element (" << i << ", " << j << ")";
        }
    }
}

TEST_F(MatrixTest, ComplexIdentityZeroAndKernels)
{
    ComplexMatrix identity(NewIdentityComplexDenseMatrix(2));
    ExpectComplexElements(identity.get(), {1.0, 0.0, 0.0, 1.0}, 0.0);
    ZeroComplexDenseMatrix(identity.get());
    ExpectComplexElements(identity.get(), {0.0, 0.0, 0.0, 0.0}, 0.0);

    Cx y[2] = {1.0, I};
    const Cx x[2] = {I, 2.0};
    ComplexRowAxpy(Cx(1.0, 1.0), x, 2, y); // y += (1 + i) x
    EXPECT_EQ(y[0], Cx(0.0, 1.0));         // 1 + (i - 1)
    EXPECT_EQ(y[1], Cx(2.0, 3.0));         // i + 2 + 2i
    // A null source row adds nothing, so y keeps the values from the call before.
    ComplexRowAxpy(Cx(1.0, 1.0), nullptr, 2, y);
    EXPECT_EQ(y[0], Cx(0.0, 1.0));

    // The kernel adds A B to what R holds.
    ComplexMatrix A = MakeComplexMatrix(2, 2, {1.0, I, 2.0, -I});
    ComplexMatrix B = MakeComplexMatrix(2, 1, {I, 1.0});
    ComplexMatrix R = MakeComplexMatrix(2, 1, {1.0, 1.0});
    // R starts at 1 to show the difference from the real kernel, which overwrites its result. The
    // last two arguments are again the result columns and the inner size.
    MultiplyComplexDenseMatrixRows(2, R->row, A->row, B->row, 1, 2);
    // Row 0: 1 + (1 i + i 1) = 1 + 2i; row 1: 1 + (2 i - i 1) = 1 + i.
    ExpectComplexElements(R.get(), {Cx(1.0, 2.0), Cx(1.0, 1.0)}, 0.0);
}

TEST_F(MatrixTest, ComplexInverseMatchesHandValues)
{
    // [[2, i], [i, 1]] has determinant 2 - i^2 = 3 and inverse [[1, -i], [-i, 2]] / 3.
    ComplexMatrix A = MakeComplexMatrix(2, 2, {2.0, I, I, 1.0});
    // Solving with the identity as right-hand side turns B into the inverse, while the two phases
    // reduce A to the identity.
    ComplexMatrix B(NewIdentityComplexDenseMatrix(2));
    ASSERT_EQ(ForwardEliminateComplexDenseMatrix(A.get(), B.get()), 1);
    ASSERT_EQ(BackSubstituteComplexDenseMatrix(A.get(), B.get()), 1);
    ExpectComplexElements(B.get(), {1.0 / 3.0, -I / 3.0, -I / 3.0, 2.0 / 3.0}, 1e-15);
    ExpectComplexElements(A.get(), {1.0, 0.0, 0.0, 1.0}, 1e-15);
}

TEST_F(MatrixTest, ComplexSolveRecoversAKnownSolution)
{
    // A Hermitian positive-definite matrix and right-hand sides made from a known X.
    const Cx a[3][3] = {{4.0, I, Cx(1.0, -1.0)}, {-I, 5.0, 2.0}, {Cx(1.0, 1.0), 2.0, 6.0}};
    const Cx x[3][2] = {{1.0, Cx(0.5, -2.0)}, {Cx(2.0, -1.0), I}, {-3.0, Cx(0.0, 0.0)}};
    ComplexMatrix A(NewComplexDenseMatrix(3, 3));
    ComplexMatrix B(NewComplexDenseMatrix(3, 2));
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 2; ++k) {
            // Each sum starts from zero here, before the terms a(i, j) x(j, k) are added.
            B->row[i][k] = 0.0;
            for (int j = 0; j < 3; ++j) {
                // The assignment repeats for each right-hand side k with the same value, which
                // changes nothing.
                A->row[i][j] = a[i][j];
                B->row[i][k] += a[i][j] * x[j][k];
            }
        }
    }
    ASSERT_EQ(ForwardEliminateComplexDenseMatrix(A.get(), B.get()), 1);
    ASSERT_EQ(BackSubstituteComplexDenseMatrix(A.get(), B.get()), 1);
    ExpectComplexElements(B.get(), {x[0][0], x[0][1], x[1][0], x[1][1], x[2][0], x[2][1]}, 1e-14);
}

TEST_F(MatrixTest, ComplexSingularMatricesAreReported)
{
    struct SingularCase {
        const char* name;
        int n;
        std::initializer_list<Cx> A;
    } cases[] = {
        {"zero first pivot", 2, {0.0, 1.0, 1.0, 0.0}},
        {"zero last pivot: determinant (1 + i)(1 - i) - 2 = 0", 2, {Cx(1.0, 1.0), 2.0, 1.0, Cx(1.0, -1.0)}},
        {"1x1 zero", 1, {0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComplexMatrix A = MakeComplexMatrix(c.n, c.n, c.A);
        ComplexMatrix B(NewIdentityComplexDenseMatrix(c.n));
        // The zero pivot has to come out exactly. In the second case 1 / (1 + i) = 0.5 - 0.5i,
        // times 2 gives 1 - i, and subtracting that from the last term 1 - i leaves 0 without
        // rounding.
        EXPECT_EQ(ForwardEliminateComplexDenseMatrix(A.get(), B.get()), 0);
    }
    ComplexMatrix wide(NewComplexDenseMatrix(2, 3));
    // The shape alone decides here, so the elements are never set.
    EXPECT_EQ(ForwardEliminateComplexDenseMatrix(wide.get(), nullptr), 0);
    ComplexMatrix zeroDiagonal = MakeComplexMatrix(2, 2, {1.0, I, 0.0, 0.0});
    ComplexMatrix rhs = MakeComplexMatrix(2, 1, {1.0, 1.0});
    // The zero sits on the last diagonal place, and the refusal must come before the right-hand
    // side changes.
    EXPECT_EQ(BackSubstituteComplexDenseMatrix(zeroDiagonal.get(), rhs.get()), 0);
    ExpectComplexElements(rhs.get(), {1.0, 1.0}, 0.0);
}

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

TEST_F(MatrixTest, SortAndCompareDoubles)
{
    std::vector<double> values = {3.5, -1.0, 7.0, 0.0, -1.0, 2.0};
    SortDoublesAscending(values.data(), int(values.size()));
    EXPECT_EQ(values, (std::vector<double>{-1.0, -1.0, 0.0, 2.0, 3.5, 7.0}));
    // A count of 0 is accepted and sorts nothing.
    SortDoublesAscending(values.data(), 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> withNaN = {2.0, nan, -3.0, nan, 1.0};
    // NaNs go to the end and compare equal to each other. With plain comparisons a NaN would look
    // equal to every number, and qsort would have no consistent order to work with.
    std::qsort(withNaN.data(), withNaN.size(), sizeof(double), CompareDoubles);
    EXPECT_EQ(withNaN[0], -3.0);
    EXPECT_EQ(withNaN[1], 1.0);
    EXPECT_EQ(withNaN[2], 2.0);
    EXPECT_TRUE(std::isnan(withNaN[3]) && std::isnan(withNaN[4]));

    double one = 1.0, two = 2.0;
    EXPECT_EQ(CompareDoubles(&one, &two), -1);
    EXPECT_EQ(CompareDoubles(&two, &one), 1);
    EXPECT_EQ(CompareDoubles(&one, &one), 0);
    EXPECT_EQ(CompareDoubles(&nan, &nan), 0);
}

TEST_F(MatrixTest, LowestSetBitIndex)
{
    // Positions count from 1 and 0 means that none was found: 12 is binary 1100, so the answer is
    // 3. Bit 31 is ignored, so 0x80000000 alone gives 0 and the largest answer is 31.
    const uint32_t words[][2] = {
        {12, 3}, {0, 0}, {1, 1}, {0x40000000u, 31}, {0x80000000u, 0}, {0x80000004u, 3}, {0xffffffffu, 1},
    };
    for (const auto& w : words) {
        EXPECT_EQ(LowestSetBitIndex(w[0]), int(w[1])) << "word " << w[0];
    }
}

TEST_F(MatrixTest, OutlineTests)
{
    // The first node is not repeated at the end; the outline tests close the shape from the last
    // node to the first themselves.
    const OutlineNode square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Outline outline = {4, square};
    // The same array cut after two nodes gives the single edge from (0, 0) to (10, 0).
    const Outline segment = {2, square};
    struct PointCase {
        const char* name;
        double x, y, tolerance;
        // A point inside the outline also counts as near: (5, 5) is 5 away from each edge and
        // still gives 1 with tolerance 0.1. Outside, the vertex distance includes the tolerance,
        // 3-4-5 from (10, 10) to (13, 14), while the edge distance must be strictly smaller.
        int inside, nearPolyline;
    } cases[] = {
        {"inside", 5, 5, 0.1, 1, 1},
        {"far outside", 20, 5, 1, 0, 0},
        {"exactly the tolerance from a vertex", 13, 14, 5, 0, 1},
        {"exactly the tolerance from the middle of an edge", 5, -1, 1, 0, 0},
        {"just within the tolerance of an edge", 5, -0.999, 1, 0, 1},
        {"beside an edge, beyond its ends", 11.5, -1, 1, 0, 0},
        {"near the closing edge from the last node to the first", -0.5, 5, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPointInsideOutline(c.x, c.y, &outline), c.inside);
        EXPECT_EQ(IsPointNearPolyline(&outline, c.x, c.y, c.tolerance), c.nearPolyline);
    }
    // The point lies on the segment itself, but two nodes enclose no area, so the answer is 0.
    EXPECT_EQ(IsPointInsideOutline(5, 0, &segment), 0); // fewer than 3 nodes
    EXPECT_EQ(IsPointNearPolyline(&segment, 5, 0.5, 1), 1);
    // The end points are given in reverse, which must not matter. The distance is 0.5, so
    // tolerance 1 accepts it and a tolerance of exactly 0.5 does not.
    EXPECT_EQ(IsPointNearSegment(&square[1], &square[0], 5, 0.5, 1), 1);
    EXPECT_EQ(IsPointNearSegment(&square[1], &square[0], 5, 0.5, 0.5), 0);
}

} // namespace
