// Whole-matrix operations on existing dense matrices and the real product kernel.
#include "store/matrix_internal.h"

#include <cmath>
#include <cstring>

using matrix_detail::HasRows;
using matrix_detail::RowAxpy;

namespace {

// True when src and dst have row tables and src fits into dst at the offsets.
bool FitsInto(const DenseMatrix* src, const DenseMatrix* dst, int rowOffset, int colOffset)
{
    // The sums are taken in 64 bits, so a large offset cannot overflow int and slip past the
    // comparison.
    return HasRows(src) && HasRows(dst) && rowOffset >= 0 && colOffset >= 0
        && int64_t(rowOffset) + src->rows <= dst->rows && int64_t(colOffset) + src->cols <= dst->cols;
}

// Calls visit(value) on every element of m, row by row, skipping null rows.
template <typename Visit>
void ForEachElement(const DenseMatrix* m, Visit visit)
{
    for (int i = 0; i < m->rows; ++i) {
        if (const double* r = m->row[i]) {
            for (int j = 0; j < m->cols; ++j) {
                visit(r[j]);
            }
        }
    }
}

// The first element of m, scanning row by row; false when m has none.
bool FirstElement(const DenseMatrix* m, double* first)
{
    if (!HasRows(m) || m->cols < 1) {
        return false;
    }
    for (int i = 0; i < m->rows; ++i) {
        if (m->row[i] != nullptr) {
            *first = m->row[i][0];
            return true;
        }
    }
    return false;
}

} // namespace

// Returns its argument, null included, so the call can be used inside an expression.
DenseMatrix* ZeroDenseMatrix(DenseMatrix* m)
{
    if (HasRows(m)) {
        for (int i = 0; i < m->rows; ++i) {
            if (m->row[i] != nullptr) {
                std::memset(m->row[i], 0, sizeof(double) * std::size_t(m->cols));
            }
        }
    }
    return m;
}

void ScaleDenseMatrix(DenseMatrix* m, double x)
{
    if (!HasRows(m)) {
        return;
    }
    for (int i = 0; i < m->rows; ++i) {
        if (double* r = m->row[i]) {
            for (int j = 0; j < m->cols; ++j) {
                r[j] *= x;
            }
        }
    }
}

// dst may be larger than src: the copy fills its top left corner and leaves the rest as it was. If
// src does not fit, nothing is copied.
void CopyDenseMatrix(const DenseMatrix* src, DenseMatrix* dst)
{
    CopyDenseMatrixBlock(src, dst, 0, 0);
}

void AddDenseMatrix(const DenseMatrix* src, DenseMatrix* dst)
{
    AddScaledDenseMatrix(src, 1.0, dst);
}

// Adds x times src to the top left corner of dst, which may be larger; when src does not fit, dst
// stays unchanged.
void AddScaledDenseMatrix(const DenseMatrix* src, double x, DenseMatrix* dst)
{
    if (!FitsInto(src, dst, 0, 0)) {
        return;
    }
    for (int i = 0; i < src->rows; ++i) {
        const double* from = src->row[i];
        double* to = dst->row[i];
        if (from == nullptr || to == nullptr) {
            continue;
        }
        // RowAxpy requires rows that do not overlap, so a row shared by both matrices is updated
        // in its own loop. With x = 1, an element 3 becomes 6.
        if (from == to) {
            for (int j = 0; j < src->cols; ++j) {
                to[j] += x * to[j];
            }
        } else {
            RowAxpy(x, from, src->cols, to);
        }
    }
}

void CopyDenseMatrixBlock(const DenseMatrix* src, DenseMatrix* dst, int rowOffset, int colOffset)
{
    // A matrix fits into itself only at offsets 0, where the copy would change nothing; returning
    // also avoids memcpy on overlapping memory.
    if (!FitsInto(src, dst, rowOffset, colOffset) || src == dst) {
        return;
    }
    for (int i = 0; i < src->rows; ++i) {
        if (src->row[i] != nullptr && dst->row[rowOffset + i] != nullptr) {
            std::memcpy(dst->row[rowOffset + i] + colOffset, src->row[i],
                        sizeof(double) * std::size_t(src->cols));
        }
    }
}

// The size of dst sets the size of the block, and reading starts at row 1 of src, not row 0. A 2 x
// 2 dst with colOffset 1 receives rows 1 and 2, columns 1 and 2. src therefore needs at least one
// row more than dst.
void ExtractDenseMatrixBlock(const DenseMatrix* src, DenseMatrix* dst, int colOffset)
{
    if (!HasRows(src) || !HasRows(dst) || colOffset < 0 || int64_t(dst->rows) + 1 > src->rows
        || int64_t(colOffset) + dst->cols > src->cols) {
        return;
    }
    for (int i = 0; i < dst->rows; ++i) {
        const double* from = src->row[i + 1];
        double* to = dst->row[i];
        if (from != nullptr && to != nullptr) {
            for (int j = 0; j < dst->cols; ++j) {
                to[j] = from[colOffset + j];
            }
        }
    }
}

void TransposeDenseMatrixInto(const DenseMatrix* src, DenseMatrix* dst)
{
    // Transposing in place is refused, because writes would overwrite elements not yet read. The
    // columns of dst must match the rows of src exactly, while surplus rows of dst are allowed and
    // left alone.
    if (!HasRows(src) || !HasRows(dst) || src == dst || dst->cols != src->rows
        || dst->rows < src->cols) {
        return;
    }
    for (int i = 0; i < src->rows; ++i) {
        if (const double* r = src->row[i]) {
            for (int j = 0; j < src->cols; ++j) {
                if (dst->row[j] != nullptr) {
                    dst->row[j][i] = r[j];
                }
            }
        }
    }
}

// Each element is read before it is written, so passing the same matrix twice squares its
// elements.
void MultiplyDenseMatrixElementwise(DenseMatrix* dst, const DenseMatrix* src)
{
    if (!HasRows(dst) || !HasRows(src) || dst->rows != src->rows || dst->cols != src->cols) {
        return;
    }
    for (int i = 0; i < dst->rows; ++i) {
        if (dst->row[i] != nullptr && src->row[i] != nullptr) {
            for (int j = 0; j < dst->cols; ++j) {
                dst->row[i][j] = src->row[i][j] * dst->row[i][j];
            }
        }
    }
}

void SymmetrizeDenseMatrixFromUpper(DenseMatrix* m)
{
    if (!HasRows(m) || m->rows != m->cols) {
        return;
    }
    for (int i = 0; i < m->rows; ++i) {
        if (m->row[i] == nullptr) {
            continue;
        }
        // Reads only above the diagonal and writes only below it, so no copied value is ever read
        // back.
        for (int j = i + 1; j < m->cols; ++j) {
            if (m->row[j] != nullptr) {
                m->row[j][i] = m->row[i][j];
            }
        }
    }
}

// Starting from a real element rather than 0 gives the right answer when all elements are
// negative. DBL_MAX is returned when there is no element at all.
double MaxDenseMatrixElement(const DenseMatrix* m)
{
    double largest = 0.0;
    if (!FirstElement(m, &largest)) {
        return DBL_MAX;
    }
    ForEachElement(m, [&](double value) {
        if (value > largest) {
            largest = value;
        }
    });
    return largest;
}

// Shares the DBL_MAX result for a matrix without elements with MaxDenseMatrixElement.
double MinDenseMatrixElement(const DenseMatrix* m)
{
    double smallest = 0.0;
    if (!FirstElement(m, &smallest)) {
        return DBL_MAX;
    }
    ForEachElement(m, [&](double value) {
        if (value < smallest) {
            smallest = value;
        }
    });
    return smallest;
}

void ClearSmallDenseMatrixElements(DenseMatrix* m)
{
    double probe = 0.0;
    // Leaves early when there are no elements, so that DBL_MAX from the two searches below is not
    // taken as a scale.
    if (!FirstElement(m, &probe)) {
        return;
    }
    double hi = MaxDenseMatrixElement(m);
    double lo = MinDenseMatrixElement(m);
    // The scale is the largest magnitude: hi = 5 and lo = -2000 give 2000 and a threshold of 2e-9.
    // It is negative only when all elements are the same negative number, and then nothing is
    // cleared.
    double scale = std::fabs(hi) >= std::fabs(lo) ? hi : std::fabs(lo);
    double threshold = scale * 1e-12;
    for (int i = 0; i < m->rows; ++i) {
        if (double* r = m->row[i]) {
            for (int j = 0; j < m->cols; ++j) {
                if (std::fabs(r[j]) < threshold) {
                    r[j] = 0.0;
                }
            }
        }
    }
}

// Returns 1 when no element lies outside the range around v, which includes a matrix without a row
// table.
int DenseMatrixElementsWithin(const DenseMatrix* m, double v, double t)
{
    if (!HasRows(m)) {
        return 1;
    }
    // The tolerance is relative to v: v = 200 and t = 0.01 allow 198 to 202. For v = 0 that width
    // vanishes, so t serves as an absolute bound, -0.01 to 0.01.
    double halfWidth = std::fabs(v) * t;
    double lower = halfWidth != 0.0 ? v - halfWidth : -t;
    double upper = halfWidth != 0.0 ? v + halfWidth : t;
    for (int i = 0; i < m->rows; ++i) {
        if (const double* r = m->row[i]) {
            for (int j = 0; j < m->cols; ++j) {
                if (r[j] < lower || r[j] > upper) {
                    return 0;
                }
            }
        }
    }
    return 1;
}

// Writes element (i, j) of E to (index[i], index[j]) of G, replacing the old value rather than
// adding to it; when an index repeats, the later element wins. index must hold one entry for each
// row of E.
void ScatterDenseMatrixByIndex(const DenseMatrix* E, DenseMatrix* G, const int32_t* index)
{
    if (!HasRows(E) || !HasRows(G) || index == nullptr) {
        return;
    }
    int n = E->rows;
    for (int i = 0; i < n; ++i) {
        int gi = index[i];
        // An index outside G drops that row or column: with index {4, -1, 0}, E(0, 2) goes to G(4,
        // 0), and row 1 and column 1 of E are left out.
        if (gi < 0 || gi >= G->rows || E->row[i] == nullptr || G->row[gi] == nullptr) {
            continue;
        }
        for (int j = 0; j < n && j < E->cols; ++j) {
            int gj = index[j];
            if (gj >= 0 && gj < G->cols) {
                G->row[gi][gj] = E->row[i][j];
            }
        }
    }
}

// Handles column 0 only, under the same index rules as the matrix version: values replace those in
// G, and indices outside G are skipped.
void ScatterDenseVectorByIndex(const DenseMatrix* V, DenseMatrix* G, const int32_t* index)
{
    if (!HasRows(V) || !HasRows(G) || index == nullptr || V->cols < 1 || G->cols < 1) {
        return;
    }
    for (int i = 0; i < V->rows; ++i) {
        int gi = index[i];
        if (gi >= 0 && gi < G->rows && V->row[i] != nullptr && G->row[gi] != nullptr) {
            G->row[gi][0] = V->row[i][0];
        }
    }
}

// Overwrites R with the m x p product of A and B, n being the inner size. R must not share rows
// with A or B, because each row is cleared before the factors are read.
void MultiplyDenseMatrixRows(int m, double* const* R, const double* const* A,
                             const double* const* B, int p, int n)
{
    for (int i = 0; i < m; ++i) {
        double* r = R[i];
        if (r == nullptr) {
            continue;
        }
        // A negative p is taken as 0, since converting it to size_t would give a huge length.
        // Clearing before the test of A[i] makes a missing row of A yield a zero row.
        std::memset(r, 0, sizeof(double) * std::size_t(p > 0 ? p : 0));
        if (A[i] == nullptr) {
            continue;
        }
        for (int k = 0; k < n; ++k) {
            if (B[k] != nullptr) {
                RowAxpy(A[i][k], B[k], p, r);
            }
        }
    }
}

// Inverts in place only when the determinant is positive, and returns the determinant either way;
// the caller must test it, since otherwise a is unchanged. [2 1; 1 2] returns 3 and becomes [2/3
// -1/3; -1/3 2/3].
double InvertPositive2x2(double* const* a)
{
    double d = a[1][1] * a[0][0] - a[1][0] * a[0][1];
    if (d > 0.0) {
        // Saved because a[0][0] is overwritten before a[1][1] needs its old value.
        double a00 = a[0][0];
        a[0][0] = a[1][1] / d;
        a[0][1] = -a[0][1] / d;
        a[1][0] = -a[1][0] / d;
        a[1][1] = a00 / d;
    }
    return d;
}
