// The kernel's numerical library: 1-based vectors and matrices, products,
// dense LU (Crout, implicit partial pivoting), inversion, compact band LU, and
// the fatal exits (Numerical Recipes in C, 2nd ed., sections 2.3, 2.4).
#include "joint/kernel_internal.h"

#include <cmath>
#include <cstring>
#include <new>

namespace jk {

// Supplies linear algebra on 1-based vectors and matrices, and reports errors by throwing
// KernelFailure. Storage has one spare element per dimension, so indices 1 to n are valid and
// index 0 is padding. A dense system is factored once by LUDCMP and then solved by
// LuBackSubstitute for each right-hand side, with the same matrix and indx. The band pair works
// the same way but keeps its multipliers in the separate matrix al. Both factorisations overwrite
// their input, which is why InvertMatrixLU works on a copy.
void KernelError(const char* message)
{
    throw KernelFailure(std::string("\nERROR: ") + message + "\n");
}

// The tag goes behind a fixed ZAV_ prefix, so the tag "ZAV" passed by InvertMatrixLU gives a
// message that starts with ZAV_ZAV.
void KernelAllocError(const char* tag, const char* module, const char* what)
{
    throw KernelFailure(std::string("\nZAV_") + tag + ": " + module + ": ERROR: Allocation of " + what +
                        " failed\n");
}

Vec::Vec(int n) : n_(n)
{
    try {
        v_.assign(static_cast<size_t>(n) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        KernelError("allocation failure in vector()");
    }
}

void Vec::clear()
{
    std::fill(v_.begin(), v_.end(), 0.0);
}

IVec::IVec(int n) : n_(n)
{
    try {
        v_.assign(static_cast<size_t>(n) + 1, 0);
    } catch (const std::bad_alloc&) {
        KernelError("allocation failure in ivector()");
    }
}

Mat::Mat(int rows, int cols) : rows_(rows), cols_(cols)
{
    try {
        // Row 0 and column 0 are padding, so a 3 by 4 matrix takes 4 * 5 = 20 doubles.
        a_.assign(static_cast<size_t>(rows + 1) * static_cast<size_t>(cols + 1), 0.0);
    } catch (const std::bad_alloc&) {
        KernelError("allocation failure 2 in matrix()");
    }
}

void Mat::clear()
{
    std::fill(a_.begin(), a_.end(), 0.0);
}

// Exchanges the full stored width, not just the order of a system, because the band solver needs
// all its band columns moved. Column 0 stays put.
void Mat::swapRows(int i, int j)
{
    double* ri = (*this)[i];
    double* rj = (*this)[j];
    for (int k = 1; k <= cols_; k++)
        std::swap(ri[k], rj[k]);
}

// An 8-byte record slot can carry two 32-bit integers: which = 0 reads bytes 0 to 3, which = 1
// bytes 4 to 7. Copying bytes avoids the aliasing rules that a pointer cast would break.
int32_t GetSlotInt(const double& slot, int which)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(&slot) + 4 * which, sizeof value);
    return value;
}

void SetSlotInt(double& slot, int32_t value, int which)
{
    std::memcpy(reinterpret_cast<char*>(&slot) + 4 * which, &value, sizeof value);
}

// y must not be x, since y[i] is stored while later rows still read x.
void MatVecProduct(Vec& y, int n, const Mat& A, const Vec& x)
{
    for (int i = 1; i <= n; i++) {
        double sum = 0.0;
        const double* row = A[i];
        for (int j = 1; j <= n; j++)
            sum += row[j] * x[j];
        y[i] = sum;
    }
}

// A is m by m and B is m by n. R must be a separate matrix, because its entries are written while
// A and B are still being read.
void MatMatProduct(int m, int n, const Mat& A, const Mat& B, Mat& R)
{
    for (int i = 1; i <= m; i++)
        for (int j = 1; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= m; k++)
                sum += A[i][k] * B[k][j];
            R[i][j] = sum;
        }
}

// On return U stands on and above the diagonal and L below it, with L's unit diagonal not stored.
// indx records the row exchanged at each column, and d is +1 or -1 for an even or odd number of
// exchanges.
void LUDCMP(Mat& a, int n, IVec& indx, double& d)
{
    Vec scale(n);
    d = 1.0;
    for (int i = 1; i <= n; i++) {
        double big = 0.0;
        for (int j = 1; j <= n; j++)
            big = std::max(big, std::fabs(a[i][j]));
        if (big == 0.0)
            KernelError("Singular matrix in function LUDCMP");
        scale[i] = 1.0 / big;
    }
    for (int j = 1; j <= n; j++) {
        for (int i = 1; i < j; i++) {
            double sum = a[i][j];
            for (int k = 1; k < i; k++)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = n;
        for (int i = j; i <= n; i++) {
            double sum = a[i][j];
            for (int k = 1; k < j; k++)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            double candidate = scale[i] * std::fabs(sum);
            // With >= a tie goes to the later row: equal candidates in rows 2 and 3 select row 3.
            if (candidate >= big) {
                big = candidate;
                imax = i;
            }
        }
        if (j != imax) {
            a.swapRows(imax, j);
            d = -d;
            // Row j's old scale must follow it to its new place. scale[j] itself is not read
            // again, so it needs no update.
            scale[imax] = scale[j];
        }
        indx[j] = imax;
        // An exactly zero pivot becomes tiny instead of stopping the run, so the divisions here
        // and in LuBackSubstitute stay defined.
        if (a[j][j] == 0.0)
            a[j][j] = 1.0e-20;
        if (j != n) {
            double pivotInverse = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; i++)
                a[i][j] *= pivotInverse;
        }
    }
}

void LuBackSubstitute(const Mat& a, int n, const IVec& indx, Vec& b)
{
    int ii = 0;
    for (int i = 1; i <= n; i++) {
        int ip = indx[i];
        double sum = b[ip];
        b[ip] = b[i];
        // ii is the first row with a nonzero right-hand side. Until it is found there is nothing
        // to subtract, which saves work on the unit columns from InvertMatrixLU.
        if (ii != 0)
            for (int k = ii; k < i; k++)
                sum -= a[i][k] * b[k];
        else if (sum != 0.0)
            ii = i;
        b[i] = sum;
    }
    for (int i = n; i >= 1; i--) {
        double sum = b[i];
        for (int k = i + 1; k <= n; k++)
            sum -= a[i][k] * b[k];
        b[i] = sum / a[i][i];
    }
}

void InvertMatrixLU(int n, const Mat& A, IVec& indx, double& d, Mat& Ainv)
{
    Mat copy(n, n);
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= n; j++)
            copy[i][j] = A[i][j];
    Vec column;
    try {
        column = Vec(n);
    } catch (const KernelFailure&) {
        KernelAllocError("ZAV", kJointModule, "M number of segment");
    }
    LUDCMP(copy, n, indx, d);
    for (int i = 1; i <= n; i++) {
        // The previous solve left its solution in column, so the unit vector has to be rebuilt
        // each time.
        column.clear();
        column[i] = 1.0;
        LuBackSubstitute(copy, n, indx, column);
        for (int j = 1; j <= n; j++)
            Ainv[j][i] = column[j];
    }
}

// On entry row i holds its band in columns 1 to m1 + m2 + 1, with the diagonal in column m1 + 1.
// On return U's rows start with their diagonal in column 1.
void BandLuDecompose(Mat& a, int n, int m1, int m2, Mat& al, IVec& indx, double& d)
{
    int mm = m1 + m2 + 1;
    int l = m1;
    // Shifts the first m1 rows left past their unused leading slots and zeroes the freed tail.
    // With m1 = 2 and m2 = 1, row 1 moves columns 3-4 to 1-2, and row 2 moves columns 2-4 to 1-3.
    for (int i = 1; i <= std::min(m1, n); i++) {
        for (int j = m1 + 2 - i; j <= mm; j++)
            a[i][j - l] = a[i][j];
        l--;
        for (int j = mm - l; j <= mm; j++)
            a[i][j] = 0.0;
    }
    d = 1.0;
    l = m1;
    for (int k = 1; k <= n; k++) {
        double pivot = a[k][1];
        int pivotRow = k;
        if (l < n)
            l++;
        for (int j = k + 1; j <= l; j++)
            if (std::fabs(a[j][1]) > std::fabs(pivot)) {
                pivot = a[j][1];
                pivotRow = j;
            }
        indx[k] = pivotRow;
        if (pivot == 0.0)
            a[k][1] = 1.0e-20;
        if (pivotRow != k) {
            d = -d;
            a.swapRows(k, pivotRow);
        }
        for (int i = k + 1; i <= l; i++) {
            double factor = a[i][1] / a[k][1];
            al[k][i - k] = factor;
            // Storing one column to the left drops the eliminated entry and keeps the next pivot
            // candidate of every such row in column 1.
            for (int j = 2; j <= mm; j++)
                a[i][j - 1] = a[i][j] - factor * a[k][j];
            a[i][mm] = 0.0;
        }
    }
}

void BandLuBackSubstitute(const Mat& a, int n, int m1, int m2, const Mat& al, const IVec& indx, Vec& b)
{
    int mm = m1 + m2 + 1;
    int l = m1;
    // Exchanges and eliminations must alternate as in the factorisation, because al keeps the
    // multipliers of step k as they were then, not rearranged by later exchanges.
    for (int k = 1; k <= n; k++) {
        int i = indx[k];
        if (i != k)
            std::swap(b[k], b[i]);
        if (l < n)
            l++;
        for (int r = k + 1; r <= l; r++)
            b[r] -= al[k][r - k] * b[k];
    }
    // Row n has only its diagonal to use; each row above has one more entry, up to the full width
    // mm.
    l = 1;
    for (int i = n; i >= 1; i--) {
        double sum = b[i];
        for (int k = 2; k <= l; k++)
            sum -= a[i][k] * b[k + i - 1];
        b[i] = sum / a[i][1];
        if (l < mm)
            l++;
    }
}

} // namespace jk
