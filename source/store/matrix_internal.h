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

// True when m is a matrix with a row table.
inline bool HasRows(const DenseMatrix* m)
{
    return m != nullptr && m->row != nullptr;
}

} // namespace matrix_detail
