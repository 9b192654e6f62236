// Gaussian elimination without row exchanges on real dense matrices, and the
// inverse built on it.
#include "store/matrix_internal.h"

#include <cmath>

using matrix_detail::HasRows;
using matrix_detail::IsCompleteSquare;
using matrix_detail::RowsAreFinite;
using matrix_detail::RowAxpy;

namespace {



} // namespace

// Works on A and B in place. With A = [2 1; 4 5] and B = [3; 9], f is -2, so the second row
// becomes [0 3] and B becomes [3; 3].
int ForwardEliminateDenseMatrix(DenseMatrix* A, DenseMatrix* B)
{
    if (!IsCompleteSquare(A) || (B != nullptr && (!HasRows(B) || B->rows < A->rows))) {
        return 0;
    }
    int n = A->rows;
    int r = B != nullptr ? B->cols : 0;
    for (int i = 0; i < n; ++i) {
        const double* Ai = A->row[i];
        // The last pivot is tested too: back substitution divides by it.
        if (Ai[i] == 0.0) {
            // Rows are never exchanged, so even an invertible matrix such as [0 1; 1 0] stops
            // here.
            return 0;
        }
        for (int j = i + 1; j < n; ++j) {
            double* Aj = A->row[j];
            double f = -Aj[i] / Ai[i];
            // Columns left of i are zero in both rows.
            RowAxpy(f, Ai + i + 1, n - i - 1, Aj + i + 1);
            Aj[i] = 0.0;
            // A is known to have every row, but B may lack some; r is 0 when B is null, which
            // keeps B from being read.
            if (r > 0 && B->row[i] != nullptr && B->row[j] != nullptr) {
                RowAxpy(f, B->row[i], r, B->row[j]);
            }
        }
    }
    return 1;
}

int BackSubstituteDenseMatrix(DenseMatrix* A, DenseMatrix* B)
{
    if (!IsCompleteSquare(A) || !HasRows(B) || B->rows < A->rows) {
        return 0;
    }
    int n = A->rows;
    int r = B->cols;
    for (int i = 0; i < n; ++i) {
        if (A->row[i][i] == 0.0) {
            return 0;
        }
    }
    // Clears the columns above the pivots from the last to the first. Continuing with [2 1; 0 3]
    // and B = [3; 3], f is -1/3 and B becomes [2; 3]; dividing by the pivots below then gives [1;
    // 1].
    for (int i = n - 1; i >= 1; --i) {
        double pivot = A->row[i][i];
        for (int j = 0; j < i; ++j) {
            double f = -A->row[j][i] / pivot;
            A->row[j][i] = 0.0;
            if (B->row[i] != nullptr && B->row[j] != nullptr) {
                RowAxpy(f, B->row[i], r, B->row[j]);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        double q = 1.0 / A->row[i][i];
        A->row[i][i] *= q;
        if (double* b = B->row[i]) {
            for (int k = 0; k < r; ++k) {
                b[k] *= q;
            }
        }
    }
    return RowsAreFinite(B, n) ? 1 : 0;
}

// Uses A as working space, so its contents are lost even when the inversion fails; pass a copy if
// A is still needed. The caller owns the returned matrix and releases it with FreeDenseMatrix.
DenseMatrix* InvertDenseMatrix(DenseMatrix* A)
{
    if (!HasRows(A) || A->rows != A->cols) {
        return nullptr;
    }
    DenseMatrix* inverse = NewIdentityDenseMatrix(A->rows);
    if (inverse == nullptr) {
        return nullptr;
    }
    if (ForwardEliminateDenseMatrix(A, inverse) && BackSubstituteDenseMatrix(A, inverse)) {
        return inverse;
    }
    FreeDenseMatrix(inverse);
    return nullptr;
}
