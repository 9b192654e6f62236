// The dense matrix library's storage: counted heap blocks, and the making and
// releasing of dense matrices, integer row tables and counted strings.
#include "store/matrix_internal.h"

#include "fes/fes.h"

#include <cstdlib>
#include <cstring>

using matrix_detail::HasRows;

namespace {

void* HeapAlloc(std::size_t bytes)
{
    return std::malloc(bytes);
}

// Releases the first `count` rows of a row table, the table and the record.
void ReleasePartialMatrix(DenseMatrix* m, int count)
{
    for (int i = 0; i < count; ++i) {
        FreeCountedBlock(m->row[i]);
    }
    FreeCountedBlock(m->row);
    FreeCountedBlock(m);
}

} // namespace

std::atomic<int32_t> MatrixLiveBlocks{0};
void* (*CountedBlockAllocator)(std::size_t bytes) = HeapAlloc;

void* AllocCountedBlock(std::size_t bytes)
{
    void* block = CountedBlockAllocator(bytes > 0 ? bytes : 1);
    if (block != nullptr) {
        MatrixLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void FreeCountedBlock(void* block)
{
    if (block == nullptr) {
        return;
    }
    std::free(block);
    MatrixLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

DenseMatrix* NewDenseMatrix(int rows, int cols)
{
    if (rows < 1 || cols < 1) {
        return nullptr;
    }
    auto* m = static_cast<DenseMatrix*>(AllocCountedBlock(sizeof(DenseMatrix)));
    if (m == nullptr) {
        return nullptr;
    }
    m->rows = rows;
    m->cols = cols;
    m->flags = DM_OWNS_STORAGE;
    m->data = nullptr;
    m->row = static_cast<double**>(AllocCountedBlock(sizeof(double*) * std::size_t(rows)));
    if (m->row == nullptr) {
        FreeCountedBlock(m);
        return nullptr;
    }
    for (int i = 0; i < rows; ++i) {
        m->row[i] = static_cast<double*>(AllocCountedBlock(sizeof(double) * std::size_t(cols)));
        if (m->row[i] == nullptr) {
            ReleasePartialMatrix(m, i);
            return nullptr;
        }
    }
    return m;
}

void FreeDenseMatrix(DenseMatrix* m)
{
    if (m == nullptr || (m->flags & DM_OWNS_STORAGE) == 0 || m->row == nullptr) {
        return;
    }
    if (m->flags & DM_ELEMENT_BLOCK) {
        FreeCountedBlock(m->data);
    } else if (m->data == reinterpret_cast<double*>(m->row + m->rows)) {
        // Compacted: the row table heads the one block that holds the elements.
        FreeCountedBlock(m->row);
        FreeCountedBlock(m);
        return;
    } else {
        for (int i = 0; i < m->rows; ++i) {
            FreeCountedBlock(m->row[i]);
        }
    }
    FreeCountedBlock(m->row);
    FreeCountedBlock(m);
}

DenseMatrix* NewIdentityDenseMatrix(int n)
{
    DenseMatrix* m = ZeroDenseMatrix(NewDenseMatrix(n, n));
    if (m != nullptr) {
        for (int i = 0; i < n; ++i) {
            m->row[i][i] = 1.0;
        }
    }
    return m;
}

DenseMatrix* CloneDenseMatrix(const DenseMatrix* m)
{
    if (!HasRows(m)) {
        return nullptr;
    }
    DenseMatrix* copy = ZeroDenseMatrix(NewDenseMatrix(m->rows, m->cols));
    CopyDenseMatrix(m, copy);
    return copy;
}

DenseMatrix* TransposeDenseMatrix(const DenseMatrix* m)
{
    if (!HasRows(m)) {
        return nullptr;
    }
    DenseMatrix* t = ZeroDenseMatrix(NewDenseMatrix(m->cols, m->rows));
    TransposeDenseMatrixInto(m, t);
    return t;
}

DenseMatrix* MultiplyDenseMatrices(const DenseMatrix* A, const DenseMatrix* B)
{
    if (!HasRows(A) || !HasRows(B) || A->cols != B->rows) {
        return nullptr;
    }
    DenseMatrix* R = NewDenseMatrix(A->rows, B->cols);
    if (R != nullptr) {
        MultiplyDenseMatrixRows(A->rows, R->row, A->row, B->row, B->cols, A->cols);
    }
    return R;
}

DenseMatrix* CompactDenseMatrix(DenseMatrix* m)
{
    if (!HasRows(m) || m->rows < 1 || m->cols < 1) {
        return nullptr;
    }
    std::size_t rows = std::size_t(m->rows), cols = std::size_t(m->cols);
    std::size_t elementBytes = 0, blockBytes = 0;
    if (__builtin_mul_overflow(rows * cols, sizeof(double), &elementBytes)
        || __builtin_add_overflow(elementBytes, rows * sizeof(double*), &blockBytes)) {
        return nullptr;
    }
    void* block = AllocCountedBlock(blockBytes);
    if (block == nullptr) {
        return nullptr;
    }
    auto* compact = static_cast<DenseMatrix*>(AllocCountedBlock(sizeof(DenseMatrix)));
    if (compact == nullptr) {
        FreeCountedBlock(block);
        return nullptr;
    }
    std::memset(block, 0, blockBytes);
    compact->rows = m->rows;
    compact->cols = m->cols;
    compact->flags = DM_OWNS_STORAGE;
    compact->row = static_cast<double**>(block);
    compact->data = reinterpret_cast<double*>(compact->row + rows);
    for (std::size_t i = 0; i < rows; ++i) {
        compact->row[i] = compact->data + i * cols;
        if (m->row[i] != nullptr) {
            std::memcpy(compact->row[i], m->row[i], cols * sizeof(double));
        }
    }
    FreeDenseMatrix(m);
    return compact;
}

int32_t** AllocZeroIntRows(int rows, int cols)
{
    int rowCount = rows > 0 ? rows : 0;
    std::size_t rowBytes = sizeof(int32_t) * std::size_t(cols > 0 ? cols : 0);
    auto** table = static_cast<int32_t**>(AllocCountedBlock(sizeof(int32_t*) * std::size_t(rowCount)));
    if (table == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < rowCount; ++i) {
        table[i] = static_cast<int32_t*>(AllocCountedBlock(rowBytes));
        if (table[i] == nullptr) {
            FreeIntRows(table, i);
            return nullptr;
        }
        std::memset(table[i], 0, rowBytes);
    }
    return table;
}

void FreeIntRows(int32_t** table, int rows)
{
    if (table == nullptr) {
        return;
    }
    for (int i = 0; i < rows; ++i) {
        FreeCountedBlock(table[i]);
    }
    FreeCountedBlock(table);
}

char* DuplicateCountedString(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    std::size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(AllocCountedBlock(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, text, bytes);
    }
    return copy;
}

void FreeFesScratchMatrices()
{
    FreeDenseMatrix(FesScratchMatrices.jacobian);
    FreeDenseMatrix(FesScratchMatrices.work);
    FreeCountedBlock(FesScratchMatrices.elementEquations);
    FesScratchMatrices = {};
}
