// Dense matrices of complex numbers: making, releasing, the product kernels and
// Gaussian elimination without row exchanges.
#include "store/matrix_internal.h"

#include <cmath>

using matrix_detail::HasRows;
using matrix_detail::IsCompleteSquare;
using matrix_detail::RowsAreFinite;

namespace {

using cplx = std::complex<double>;

constexpr cplx complexZero{0.0, 0.0};
constexpr cplx complexOne{1.0, 0.0};

// The test is exact, with no tolerance: a tiny pivot counts as usable, and -0.0 counts as zero.
bool IsZero(cplx z)
{
    return z.real() == 0.0 && z.imag() == 0.0;
}

// a / p, formed as (a conj(p)) / |p|^2.
cplx Divide(cplx a, cplx p)
{
    // For a = 1 and p = 2i, norm is 4 and the numerator is -2i, which gives -0.5i. The elimination
    // routines test p with IsZero before they come here.
    double norm = p.real() * p.real() + p.imag() * p.imag();
    cplx numerator = a * std::conj(p);
    return {numerator.real() / norm, numerator.imag() / norm};
}



} // namespace

ComplexDenseMatrix* NewComplexDenseMatrix(int rows, int cols)
{
    if (rows < 1 || cols < 1) {
        return nullptr;
    }
    auto* m = static_cast<ComplexDenseMatrix*>(AllocCountedBlock(sizeof(ComplexDenseMatrix)));
    if (m == nullptr) {
        return nullptr;
    }
    m->rows = rows;
    m->cols = cols;
    m->flags = 0;
    m->row = static_cast<cplx**>(AllocCountedBlock(sizeof(cplx*) * std::size_t(rows)));
    if (m->row == nullptr) {
        // FreeComplexDenseMatrix returns early when there is no row table, so the record has to be
        // released directly.
        FreeCountedBlock(m);
        return nullptr;
    }
    for (int i = 0; i < rows; ++i) {
        m->row[i] = static_cast<cplx*>(AllocCountedBlock(sizeof(cplx) * std::size_t(cols)));
        if (m->row[i] == nullptr) {
            // Cutting rows to i makes the release loop stop at the rows already allocated; the
            // table entries after i have not been assigned yet.
            m->rows = i;
            FreeComplexDenseMatrix(m);
            return nullptr;
        }
    }
    return m;
}

ComplexDenseMatrix* NewIdentityComplexDenseMatrix(int n)
{
    ComplexDenseMatrix* m = NewComplexDenseMatrix(n, n);
    // Zeroing accepts null, so a failed allocation passes through here and is returned as null.
    ZeroComplexDenseMatrix(m);
    if (m != nullptr) {
        for (int i = 0; i < n; ++i) {
            m->row[i][i] = complexOne;
        }
    }
    return m;
}

void FreeComplexDenseMatrix(ComplexDenseMatrix* m)
{
    if (!HasRows(m)) {
        return;
    }
    // The rows go first and the table after them, because the row pointers are read from the
    // table.
    for (int i = 0; i < m->rows; ++i) {
        FreeCountedBlock(m->row[i]);
    }
    FreeCountedBlock(m->row);
    FreeCountedBlock(m);
}

void ZeroComplexDenseMatrix(ComplexDenseMatrix* m)
{
    if (!HasRows(m)) {
        return;
    }
    for (int i = 0; i < m->rows; ++i) {
        if (cplx* r = m->row[i]) {
            for (int j = 0; j < m->cols; ++j) {
                r[j] = complexZero;
            }
        }
    }
}

// Missing rows are skipped here, which lets the product and elimination loops pass null rows of B
// unchecked.
void ComplexRowAxpy(cplx a, const cplx* x, int n, cplx* y)
{
    if (x == nullptr || y == nullptr) {
        return;
    }
    for (int k = 0; k < n; ++k) {
        y[k] += a * x[k];
    }
}

// Adds A B onto what R already holds, since R is not cleared here; a caller that wants the plain
// product must pass zeroed rows.
void MultiplyComplexDenseMatrixRows(int m, cplx* const* R, const cplx* const* A,
                                    const cplx* const* B, int p, int n)
{
    for (int i = 0; i < m; ++i) {
        if (R[i] == nullptr || A[i] == nullptr) {
            continue;
        }
        for (int k = 0; k < n; ++k) {
            ComplexRowAxpy(A[i][k], B[k], p, R[i]);
        }
    }
}

// Reduces A to upper triangular form in place and applies the same row steps to B, which may be
// null. A return of 0 at a later pivot leaves both partly reduced.
int ForwardEliminateComplexDenseMatrix(ComplexDenseMatrix* A, ComplexDenseMatrix* B)
{
    if (!IsCompleteSquare(A) || (B != nullptr && (!HasRows(B) || B->rows < A->rows))) {
        return 0;
    }
    int n = A->rows;
    for (int i = 0; i < n; ++i) {
        const cplx* Ai = A->row[i];
        // The last pivot is tested too: back substitution divides by it.
        if (IsZero(Ai[i])) {
            return 0;
        }
        for (int j = i + 1; j < n; ++j) {
            cplx* Aj = A->row[j];
            cplx f = complexZero - Divide(Aj[i], Ai[i]);
            // Columns left of i are zero in both rows.
            ComplexRowAxpy(f, Ai + i + 1, n - i - 1, Aj + i + 1);
            // Stored as an exact zero, because the row update above starts at column i + 1 and
            // leaves this element alone.
            Aj[i] = complexZero;
            if (B != nullptr) {
                ComplexRowAxpy(f, B->row[i], B->cols, B->row[j]);
            }
        }
    }
    return 1;
}

// Expects the upper triangular A left by forward elimination and does not check the part below the
// diagonal. On success A is reduced to the identity, up to rounding, and B holds the solution.
int BackSubstituteComplexDenseMatrix(ComplexDenseMatrix* A, ComplexDenseMatrix* B)
{
    if (!IsCompleteSquare(A) || !HasRows(B) || B->rows < A->rows) {
        return 0;
    }
    int n = A->rows;
    // All pivots are tested before anything is written, so a zero pivot leaves A and B unchanged.
    for (int i = 0; i < n; ++i) {
        if (IsZero(A->row[i][i])) {
            return 0;
        }
    }
    // Going from the last column to the first means row c has only its pivot left when it is used,
    // so in A only the element at (i, c) changes.
    for (int c = n - 1; c >= 1; --c) {
        for (int i = 0; i < c; ++i) {
            cplx f = complexZero - Divide(A->row[i][c], A->row[c][c]);
            A->row[i][c] = complexZero;
            ComplexRowAxpy(f, B->row[c], B->cols, B->row[i]);
        }
    }
    for (int i = 0; i < n; ++i) {
        cplx q = Divide(complexOne, A->row[i][i]);
        A->row[i][i] *= q;
        if (cplx* b = B->row[i]) {
            for (int k = 0; k < B->cols; ++k) {
                b[k] *= q;
            }
        }
    }
    // An overflow or NaN in the solution is reported as failure, though B has already been
    // overwritten.
    return RowsAreFinite(B, n) ? 1 : 0;
}
