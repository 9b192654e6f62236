// The symmetric band solver: an LDL^T factorisation in place without pivoting,
// then forward and back substitution, stopping when the FE run fails or the user
// cancels the analysis run.
//
// K holds the upper band of a symmetric n x n matrix in b columns: K(i, d) is the
// term (i, i + d), the diagonal in column 0; terms with i + d >= n lie outside
// the matrix and are neither read nor written. After the factorisation K(i, 0)
// holds the pivot D(i) and K(i, d) the factor L(i + d, i) (Golub and Van Loan,
// Matrix Computations, 4th ed., section 4.3 on banded systems).
#include "store/matrix_internal.h"

#include "analysis/analysis.h"
#include "fes/fes.h"
#include "startup/startup.h"

#include <algorithm>
#include <cstdio>

using matrix_detail::HasRows;
using matrix_detail::RowAxpy;
using matrix_detail::BandSolveMustStop;

// The check made once per row: true when the solution must stop because the FE
// run's status word is non-zero, or because the user cancelled the analysis run
// (not heeded in a pure batch run). A cancel is turned into the status word 512
// and the stopped-by-user flag, and reported once through the progress text.
bool matrix_detail::BandSolveMustStop()
{
    if (FesRunStatus.load(std::memory_order_relaxed) != 0) {
        return true;
    }
    if (RunMode == RUN_BATCH || AnalysisRunState.cancel.load(std::memory_order_relaxed) == 0) {
        return false;
    }
    FesRunStatus.store(FES_STATUS_STOPPED_BY_USER, std::memory_order_relaxed);
    FesUserStopped.store(1, std::memory_order_relaxed);
    char text[64];
    std::snprintf(text, sizeof text, " FES: %s\n", "Analysis stopped by user");
    ShowAnalysisProgress(text);
    return true;
}

namespace {

// True when the first n row pointers of the table are all set.
bool RowsPresent(double* const* rows, int n)
{
    return std::find(rows, rows + n, nullptr) == rows + n;
}

} // namespace

int FactorBandedDenseMatrix(double* const* K, double* const* F, int n, int b, int r)
{
    for (int i = 0; i < n; ++i) {
        if (BandSolveMustStop()) {
            return 0;
        }
        double* Ki = K[i];
        double pivot = Ki[0];
        if (pivot == 0.0) {
            return 0;
        }
        int width = std::min(b, n - i);
        for (int d = 1; d < width; ++d) {
            // Row i + d loses c times row i: K(i + d, k - d) -= c K(i, k), k = d .. width - 1.
            double c = Ki[d] / pivot;
            RowAxpy(-c, Ki + d, width - d, K[i + d]);
            Ki[d] = c;
        }
    }
    if (BandSolveMustStop()) {
        return 0;
    }
    if (F == nullptr) {
        return 1;
    }
    // Forward substitution L z = F.
    for (int i = 1; i < n; ++i) {
        int reach = std::min(i, b - 1);
        for (int m = 1; m <= reach; ++m) {
            RowAxpy(-K[i - m][m], F[i - m], r, F[i]);
        }
    }
    return 1;
}

int BackSubstituteBandedDenseMatrix(double* const* K, double* const* F, int n, int b, int r)
{
    // D y = z, then L^T x = y, from the last equation up.
    for (int i = n - 1; i >= 0; --i) {
        if (BandSolveMustStop()) {
            return 0;
        }
        const double* Ki = K[i];
        double* Fi = F[i];
        for (int k = 0; k < r; ++k) {
            Fi[k] /= Ki[0];
        }
        int width = std::min(b, n - i);
        for (int m = 1; m < width; ++m) {
            RowAxpy(-Ki[m], F[i + m], r, Fi);
        }
    }
    return 1;
}

int SolveBandedDenseMatrix(DenseMatrix* K, DenseMatrix* F)
{
    if (!HasRows(K) || !HasRows(F) || K->cols < 1 || F->rows < K->rows
        || !RowsPresent(K->row, K->rows) || !RowsPresent(F->row, K->rows)) {
        return 0;
    }
    int n = K->rows, b = K->cols, r = F->cols;
    if (!FactorBandedDenseMatrix(K->row, F->row, n, b, r)) {
        return 0;
    }
    return BackSubstituteBandedDenseMatrix(K->row, F->row, n, b, r);
}
