// The lowest eigenpairs of the symmetric-definite band problem K x = lambda M x,
// computed without reducing the whole band: shift-and-invert Lanczos on the band
// LDL^T factors of K - sigma M, fully reorthogonalised in the M inner product;
// converged Ritz pairs are locked, and a Sturm count (the negative pivots of
// K - s M just above the last eigenvalue returned) vouches that no eigenvalue
// below it was missed, a repeated one included (Ericsson and Ruhe, "The spectral
// transformation Lanczos method", Math. Comp. 35, 1980; Parlett, The Symmetric
// Eigenvalue Problem, chapter 13).
#include "store/matrix_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

extern "C" void dstev_(const char* jobz, const int* n, double* d, double* e, double* z, const int* ldz,
                       double* work, int* info, std::size_t jobzLength);

using matrix_detail::BandSolveMustStop;

namespace {

using Vector = std::vector<double>;

// A Ritz pair of the shifted, inverted operator: theta = 1 / (lambda - sigma).
struct RitzPair {
    double theta;
    Vector x;
};

double Dot(const Vector& a, const Vector& b)
{
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// y = M x for the upper band M (term (i, i + d) in M(i, d)).
void BandMultiply(const DenseMatrix* M, const Vector& x, Vector& y)
{
    int n = M->rows, b = M->cols;
    std::fill(y.begin(), y.end(), 0.0);
    for (int i = 0; i < n; ++i) {
        const double* Mi = M->row[i];
        double sum = Mi[0] * x[i];
        int width = std::min(b, n - i);
        for (int d = 1; d < width; ++d) {
            sum += Mi[d] * x[i + d];
            y[i + d] += Mi[d] * x[i];
        }
        y[i] += sum;
    }
}

// x = A^-1 x with the factors FactorBandedDenseMatrix left in A.
void SolveFactored(const DenseMatrix* A, Vector& x)
{
    int n = A->rows, b = A->cols;
    for (int i = 1; i < n; ++i) {
        int reach = std::min(i, b - 1);
        double sum = x[i];
        for (int m = 1; m <= reach; ++m) {
            sum -= A->row[i - m][m] * x[i - m];
        }
        x[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        const double* Ai = A->row[i];
        double sum = x[i] / Ai[0];
        int width = std::min(b, n - i);
        for (int m = 1; m < width; ++m) {
            sum -= Ai[m] * x[i + m];
        }
        x[i] = sum;
    }
}

// Factorises A = K - sigma M in place. Returns 1 on success, 0 on a zero
// pivot, -1 when the run must stop.
int FactorShifted(const DenseMatrix* K, const DenseMatrix* M, double sigma, DenseMatrix* A)
{
    for (int i = 0; i < K->rows; ++i) {
        for (int d = 0; d < K->cols; ++d) {
            A->row[i][d] = K->row[i][d] - sigma * M->row[i][d];
        }
    }
    if (FactorBandedDenseMatrix(A->row, nullptr, A->rows, A->cols, 0) != 0) {
        return 1;
    }
    return BandSolveMustStop() ? -1 : 0;
}

int NegativePivots(const DenseMatrix* A)
{
    int count = 0;
    for (int i = 0; i < A->rows; ++i) {
        count += A->row[i][0] < 0.0 ? 1 : 0;
    }
    return count;
}

// A fixed pseudo-random start vector with entries in [-0.5, 0.5): results do
// not depend on the clock or on earlier runs.
Vector StartVector(int n, uint64_t seed)
{
    Vector r(n);
    uint64_t state = 0x9E3779B97F4A7C15ULL ^ (seed * 0xBF58476D1CE4E5B9ULL);
    for (double& value : r) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        value = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
    }
    return r;
}

// The Krylov basis of one Lanczos run and the vectors it is kept M-orthogonal to.
struct LanczosBasis {
    const std::vector<RitzPair>& locked;
    const std::vector<Vector>& lockedM; // M times each locked vector
    std::vector<Vector> Q, MQ;

    // r loses its M-components along every locked and basis vector; classical
    // Gram-Schmidt applied twice keeps the basis orthogonal to working precision.
    void Orthogonalise(Vector& r) const
    {
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t k = 0; k < locked.size(); ++k) {
                matrix_detail::RowAxpy(-Dot(lockedM[k], r), locked[k].x.data(), static_cast<int>(r.size()), r.data());
            }
            for (std::size_t k = 0; k < Q.size(); ++k) {
                matrix_detail::RowAxpy(-Dot(MQ[k], r), Q[k].data(), static_cast<int>(r.size()), r.data());
            }
        }
    }
};

// The eigenvalues (ascending) and eigenvectors (column-major) of the symmetric
// tridiagonal matrix with diagonal alpha and off-diagonal beta[1..m). False when
// LAPACK fails.
bool TridiagonalEigen(const Vector& alpha, const Vector& beta, Vector& theta, Vector& S)
{
    int m = static_cast<int>(alpha.size()), info = 0;
    theta = alpha;
    Vector e(beta.begin() + 1, beta.end());
    e.resize(std::max(m - 1, 1));
    S.assign(static_cast<std::size_t>(m) * m, 0.0);
    Vector work(std::max(1, 2 * m - 2));
    dstev_("V", &m, theta.data(), e.data(), S.data(), &m, work.data(), &info, 1);
    return info == 0;
}

constexpr double kResidualTolerance = 1e-10; // of a Ritz pair, relative to theta
constexpr int kMaxLanczosSteps = 300;

// One Lanczos run on op = A^-1 M in the M-orthogonal complement of the locked
// vectors. Appends up to `count` converged Ritz pairs of the largest theta to
// `out`. Returns 1, 0 when LAPACK failed or no pair converged within the steps,
// -1 when the run must stop.
int LanczosRun(const DenseMatrix* A, const DenseMatrix* M, const std::vector<RitzPair>& locked,
               const std::vector<Vector>& lockedM, int count, uint64_t seed, std::vector<RitzPair>& out)
{
    int n = A->rows;
    int available = n - static_cast<int>(locked.size());
    if (available <= 0 || count <= 0) {
        return 1;
    }
    int maxSteps = std::min(available, kMaxLanczosSteps);
    LanczosBasis basis{locked, lockedM, {}, {}};
    Vector alpha, beta{0.0}, r = StartVector(n, seed), Mr(n), theta, S;
    auto normalise = [&](Vector& v) {
        basis.Orthogonalise(v);
        BandMultiply(M, v, Mr);
        return std::sqrt(std::max(Dot(v, Mr), 0.0));
    };
    double norm = normalise(r);
    if (!(norm > 0.0)) {
        return 0;
    }
    for (int j = 0; j < maxSteps; ++j) {
        if (BandSolveMustStop()) {
            return -1;
        }
        for (int i = 0; i < n; ++i) {
            r[i] /= norm;
            Mr[i] /= norm;
        }
        basis.Q.push_back(r);
        basis.MQ.push_back(Mr);
        r = Mr;
        SolveFactored(A, r);
        alpha.push_back(Dot(basis.MQ.back(), r));
        norm = normalise(r);
        int m = j + 1;
        bool exhausted = m == maxSteps;
        bool invariant = !(norm > 1e-13 * std::fabs(alpha.back()));
        if (m >= count && (m % 4 == 0 || exhausted || invariant)) {
            if (!TridiagonalEigen(alpha, beta, theta, S)) {
                return 0;
            }
            int converged = 0;
            for (int k = m - 1; k >= m - count; --k) {
                double residual = std::fabs(norm * S[static_cast<std::size_t>(k) * m + m - 1]);
                converged += theta[k] > 0.0 && residual <= kResidualTolerance * theta[k] ? 1 : 0;
            }
            if (converged == count || exhausted) {
                for (int k = m - 1; k >= m - count; --k) {
                    double residual = std::fabs(norm * S[static_cast<std::size_t>(k) * m + m - 1]);
                    if (!(theta[k] > 0.0 && residual <= kResidualTolerance * theta[k])) {
                        continue;
                    }
                    Vector x(n, 0.0);
                    for (int q = 0; q < m; ++q) {
                        matrix_detail::RowAxpy(S[static_cast<std::size_t>(k) * m + q], basis.Q[q].data(), n, x.data());
                    }
                    out.push_back({theta[k], std::move(x)});
                }
                return out.empty() && converged == 0 ? 0 : 1;
            }
        }
        if (invariant) {
            // An invariant subspace: go on from a fresh direction, decoupled.
            r = StartVector(n, seed + 7919 * static_cast<uint64_t>(m));
            norm = normalise(r);
            if (!(norm > 0.0)) {
                return 0;
            }
            beta.push_back(0.0);
        } else {
            beta.push_back(norm);
        }
    }
    return 0;
}

} // namespace

int LowestBandEigenvalues(const DenseMatrix* K, const DenseMatrix* M, int wanted, std::vector<double>& lambda,
                          std::vector<double>* vectors)
{
    lambda.clear();
    if (vectors != nullptr) {
        vectors->clear();
    }
    if (!matrix_detail::HasRows(K) || !matrix_detail::HasRows(M) || K->rows != M->rows || K->cols != M->cols
        || K->rows < 1 || K->cols < 1 || wanted < 1) {
        return -1;
    }
    int n = K->rows;
    wanted = std::min(wanted, n);
    DenseMatrix* A = NewDenseMatrix(n, K->cols);
    if (A == nullptr) {
        return -1;
    }
    struct Guard {
        DenseMatrix* A;
        ~Guard() { FreeDenseMatrix(A); }
    } guard{A};

    // Shift 0 when K is positive definite; else (free modes, rounding) a shift
    // below the spectrum, small against its mean.
    double sigma = 0.0;
    int status = FactorShifted(K, M, sigma, A);
    if (status < 0) {
        return -1;
    }
    if (status == 0 || NegativePivots(A) > 0) {
        double traceK = 0.0, traceM = 0.0;
        for (int i = 0; i < n; ++i) {
            traceK += K->row[i][0];
            traceM += M->row[i][0];
        }
        sigma = -1e-6 * traceK / traceM;
        if (!(sigma < 0.0) || !std::isfinite(sigma) || FactorShifted(K, M, sigma, A) != 1 || NegativePivots(A) > 0) {
            return -1;
        }
    }

    std::vector<RitzPair> found;
    std::vector<Vector> foundM;
    int ask = wanted;
    for (int round = 0; round < 8; ++round) {
        std::vector<RitzPair> fresh;
        status = LanczosRun(A, M, found, foundM, ask, 1 + round, fresh);
        if (status <= 0) {
            return -1;
        }
        for (RitzPair& pair : fresh) {
            Vector Mx(n);
            BandMultiply(M, pair.x, Mx);
            foundM.push_back(std::move(Mx));
            found.push_back(std::move(pair));
        }
        if (static_cast<int>(found.size()) < wanted && static_cast<int>(found.size()) < n) {
            ask = wanted - static_cast<int>(found.size());
            continue;
        }
        // The Sturm count just above the wanted-th lowest eigenvalue found.
        std::vector<double> values;
        for (const RitzPair& pair : found) {
            values.push_back(sigma + 1.0 / pair.theta);
        }
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        double top = sorted[std::min(wanted, static_cast<int>(sorted.size())) - 1];
        double s = top + 1e-7 * std::max(std::fabs(top), std::fabs(sigma)) + 1e-300;
        DenseMatrix* B = NewDenseMatrix(n, K->cols);
        if (B == nullptr) {
            return -1;
        }
        int check = FactorShifted(K, M, s, B);
        int below = check == 1 ? NegativePivots(B) : -1;
        FreeDenseMatrix(B);
        if (check < 0) {
            return -1;
        }
        int foundBelow = static_cast<int>(std::count_if(sorted.begin(), sorted.end(), [s](double v) { return v < s; }));
        if (check == 1 && below <= foundBelow) {
            // Every eigenvalue up to the wanted ones is among those found.
            std::vector<int> order(found.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
            order.resize(std::min<std::size_t>(order.size(), static_cast<std::size_t>(wanted)));
            for (int k : order) {
                lambda.push_back(values[k]);
                if (vectors != nullptr) {
                    vectors->insert(vectors->end(), found[k].x.begin(), found[k].x.end());
                }
            }
            return static_cast<int>(lambda.size());
        }
        // Missed eigenvalues (a repeated one's other copies): look again in
        // the complement of those found.
        ask = check == 1 ? below - foundBelow : 1;
    }
    return -1;
}
