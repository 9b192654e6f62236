// Inner kernels shared by the files of the dense matrix library (matrix*.cpp);
// only this folder includes it.
//
// Layout of a DenseMatrix made here (store.h):
//   NewDenseMatrix      record | row table (rows pointers) | row 0 | row 1 | ...
//                       (four kinds of counted block, one per row)
//   CompactDenseMatrix  record | one block: row table, then row 0, row 1, ...
//                       (data == row table + rows, marks the compact layout)
//   DM_ELEMENT_BLOCK    record | row table | one block of all elements at data
// Every block is counted in MatrixLiveBlocks.
#pragma once

#include "store/store.h"

#include <cmath>
#include <complex>

namespace matrix_detail {

// y[k] += a * x[k] for k < n, four elements per step. x and y do not overlap.
inline void RowAxpy(double a, const double* __restrict x, int n, double* __restrict y)
{
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        y[k] += a * x[k];
        y[k + 1] += a * x[k + 1];
        y[k + 2] += a * x[k + 2];
        y[k + 3] += a * x[k + 3];
    }
    for (; k < n; ++k) {
        y[k] += a * x[k];
    }
}

// True when a band solution must stop: the FE run's status word is non-zero,
// or the user cancelled the analysis run (not heeded in a pure batch run), in
// which case the status word and the stopped-by-user flag are set and the stop
// is reported once through the progress text.
bool BandSolveMustStop();

// True when m (a DenseMatrix or a ComplexDenseMatrix) has a row table.
template <class Matrix>
inline bool HasRows(const Matrix* m)
{
    return m != nullptr && m->row != nullptr;
}

// True when A is a square matrix with a row table and every row.
template <class Matrix>
inline bool IsCompleteSquare(const Matrix* A)
{
    if (!HasRows(A) || A->rows != A->cols)
        return false;
    for (int i = 0; i < A->rows; ++i) {
        if (A->row[i] == nullptr)
            return false;
    }
    return true;
}

inline bool IsFiniteElement(double x) { return std::isfinite(x); }
inline bool IsFiniteElement(const std::complex<double>& z)
{
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// True when every element of the first n rows of B is finite (missing rows
// are skipped).
template <class Matrix>
inline bool RowsAreFinite(const Matrix* B, int n)
{
    for (int i = 0; i < n; ++i) {
        if (const auto* r = B->row[i]) {
            for (int k = 0; k < B->cols; ++k) {
                if (!IsFiniteElement(r[k]))
                    return false;
            }
        }
    }
    return true;
}

} // namespace matrix_detail
