// The small fixed-size linear algebra of the laminate computations: 3 x 3 and
// 6 x 6 inverses and products, cancellation-safe sums, and the helpers of the
// through-thickness passes and the failure analysis.
#include "laminate/laminate.h"
#include "laminate/laminate_internal.h"
#include "laminate/sums_internal.h"

#include "store/store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A partial sum whose magnitude drops below this fraction of the previous
// partial sum is the residue of cancelling terms and becomes exactly 0.
constexpr double CANCELLATION_CUT = 1e-13;

// The elimination of InvertGaussJordan on (W | X) once W and X hold the
// rows scaled by their diagonal elements: each lower row is combined with
// the pivot row, then the rows are scaled and combined upwards. X may carry
// columns beyond those of the inverse (M > N); they take the same steps.
template <int N, int M>
[[gnu::always_inline]] inline void GaussJordanSteps(double (&W)[N][N], double (&X)[N][M])
{
    // Row k <- f row k + row i, with f chosen so that W_ki becomes 0.
    auto combine = [&](int k, int i, double f) {
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j)
            W[k][j] = f * W[k][j] + W[i][j];
#pragma GCC unroll 6
        for (int j = 0; j < M; ++j)
            X[k][j] = f * X[k][j] + X[i][j];
    };
#pragma GCC unroll 6
    for (int i = 0; i < N - 1; ++i)
#pragma GCC unroll 6
        for (int k = i + 1; k < N; ++k)
            if (W[k][i] != 0.0)
                combine(k, i, -W[i][i] / W[k][i]);
#pragma GCC unroll 6
    for (int i = N - 1; i >= 0; --i) {
        const double q = 1.0 / W[i][i];
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j)
            W[i][j] *= q;
#pragma GCC unroll 6
        for (int j = 0; j < M; ++j)
            X[i][j] *= q;
#pragma GCC unroll 6
        for (int k = 0; k < i; ++k)
            if (W[k][i] != 0.0)
                combine(k, i, -1.0 / W[k][i]);
    }
}

// x = a⁻¹ by Gauss–Jordan elimination without row exchanges on (W | X), where
// the lower row (not the pivot row) is scaled in each elimination step.
template <int N>
int InvertGaussJordan(const double* a, double* x)
{
    double W[N][N];
    double X[N][N];
    // Scale each row by its diagonal element: W_ii = 1, X = diag(1 / a_ii).
    // Off the diagonal X holds 0 / a_ii, which is a zero of the sign of a_ii
    // unless a_ii is zero or NaN.
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i) {
        const double diagonal = a[i * N + i];
        const bool signedZero = diagonal != 0.0 && !std::isnan(diagonal);
        const double offDiagonal = signedZero ? std::copysign(0.0, diagonal) : 0.0 / diagonal;
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j) {
            W[i][j] = a[i * N + j] / diagonal;
            X[i][j] = i == j ? 1.0 / diagonal : offDiagonal;
        }
    }
    GaussJordanSteps(W, X);
    bool finite = true;
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i)
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j) {
            x[i * N + j] = X[i][j];
            finite = finite & std::isfinite(X[i][j]);
        }
    return finite ? 1 : 0;
}

// InvertGaussJordan<6> of a matrix whose off-diagonal 3 x 3 blocks are zeros
// does on each diagonal block what InvertGaussJordan<3> does on it, as long
// as every diagonal element is finite and non-zero and every elimination
// factor and row scale is finite: the off-diagonal elements of W are then
// zeros throughout, so no step combines rows of different blocks, and the
// off-diagonal elements of X are zeros that the block's row steps carry, the
// same in each column. A factor or scale that is not finite turns the zero of
// its row into a NaN, which stays. The elimination of the block at (o, o) of
// the 6 x 6 matrix a into inverse and the rows' zeros into zeros; false when
// it is not vouched for. finite tells whether the inverse is finite.
[[gnu::always_inline]] inline bool InvertZeroCoupledBlock(const double* a, int o, double inverse[9], double zeros[3],
                                                          bool& finite)
{
    constexpr int N = 3;
    double W[N][N];
    double X[N][N + 1];
    bool usable = true;
#pragma GCC unroll 3
    for (int i = 0; i < N; ++i) {
        const double diagonal = a[(o + i) * 6 + o + i];
        usable = usable & (diagonal != 0.0) & (std::fabs(diagonal) <= DBL_MAX);
        const double offDiagonal = std::copysign(0.0, diagonal);
#pragma GCC unroll 3
        for (int j = 0; j < N; ++j) {
            W[i][j] = a[(o + i) * 6 + o + j] / diagonal;
            X[i][j] = i == j ? 1.0 / diagonal : offDiagonal;
        }
        X[i][N] = offDiagonal;
    }
    if (!usable)
        return false;
    GaussJordanSteps(W, X);
#pragma GCC unroll 3
    for (int i = 0; i < N; ++i) {
        usable = usable & (X[i][N] == 0.0);
        zeros[i] = X[i][N];
#pragma GCC unroll 3
        for (int j = 0; j < N; ++j) {
            inverse[i * N + j] = X[i][j];
            finite = finite & std::isfinite(X[i][j]);
        }
    }
    return usable;
}

// InvertGaussJordan<6>(a, x) for a matrix whose off-diagonal blocks are zeros
// of either sign, by its diagonal blocks; -1 (x untouched) when that is not
// vouched for. The upper block's inverse is InvertGaussJordan<3> of that
// block, whose verdict goes to upperVerdict.
int InvertZeroCoupled6(const double* a, double* x, int& upperVerdict)
{
    uint64_t couplingBits = 0;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
            couplingBits |= std::bit_cast<uint64_t>(a[i * 6 + j + 3]) | std::bit_cast<uint64_t>(a[(i + 3) * 6 + j]);
    if ((couplingBits << 1) != 0)
        return -1;
    double blocks[2][9];
    double zeros[2][3];
    bool finite[2] = {true, true};
    if (!InvertZeroCoupledBlock(a, 0, blocks[0], zeros[0], finite[0]) ||
        !InvertZeroCoupledBlock(a, 3, blocks[1], zeros[1], finite[1]))
        return -1;
#pragma GCC unroll 2
    for (int b = 0; b < 2; ++b)
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
            for (int j = 0; j < 3; ++j) {
                x[(3 * b + i) * 6 + 3 * b + j] = blocks[b][i * 3 + j];
                x[(3 * b + i) * 6 + 3 - 3 * b + j] = zeros[b][i];
            }
    upperVerdict = finite[0] ? 1 : 0;
    return finite[0] && finite[1] ? 1 : 0;
}

template <int N>
void Multiply(double* c, const double* a, const double* b)
{
    std::array<double, N * N> product;
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i)
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j) {
            double sum = 0.0;
#pragma GCC unroll 6
            for (int k = 0; k < N; ++k)
                sum += a[i * N + k] * b[k * N + j];
            product[i * N + j] = sum;
        }
    std::copy(product.begin(), product.end(), c);
}

// The integer key that orders a term as CompareAbsAscending does (ascending
// magnitude, a negative term before a positive one of the same magnitude,
// NaNs last): the bits of |x| order magnitudes as integers, and a low bit
// below them orders the signs. Terms with equal keys are equal values, so
// any order that sorts the keys adds the same values in the same order.
uint64_t MagnitudeKey(double x)
{
    // (|x| bits << 1) | (x negative ? 0 : 1), as one rotation and a flip.
    return std::rotl(std::bit_cast<uint64_t>(x), 1) ^ 1;
}

// The term of a key.
double TermOfKey(uint64_t key)
{
    return std::bit_cast<double>(std::rotr(key ^ 1, 1));
}

// Puts a and b in ascending order (written for conditional moves).
inline void OrderPair(uint64_t& a, uint64_t& b)
{
    const uint64_t low = b < a ? b : a;
    const uint64_t high = b < a ? a : b;
    a = low;
    b = high;
}

// Sorts n keys ascending: 3 and 6 keys (the rows of the matrix-vector
// products) by sorting networks, other short series by insertion, longer
// ones by std::sort.
[[gnu::always_inline]] inline void SortKeys(uint64_t keys[], int n)
{
    constexpr int BY_INSERTION = 16;
    if (n == 3) {
        OrderPair(keys[0], keys[1]);
        OrderPair(keys[1], keys[2]);
        OrderPair(keys[0], keys[1]);
    } else if (n == 6) {
        OrderPair(keys[0], keys[5]);
        OrderPair(keys[1], keys[3]);
        OrderPair(keys[2], keys[4]);
        OrderPair(keys[1], keys[2]);
        OrderPair(keys[3], keys[4]);
        OrderPair(keys[0], keys[3]);
        OrderPair(keys[2], keys[5]);
        OrderPair(keys[0], keys[1]);
        OrderPair(keys[2], keys[3]);
        OrderPair(keys[4], keys[5]);
        OrderPair(keys[1], keys[2]);
        OrderPair(keys[3], keys[4]);
    } else if (n <= BY_INSERTION) {
        for (int i = 1; i < n; ++i) {
            const uint64_t key = keys[i];
            int j = i;
            for (; j > 0 && key < keys[j - 1]; --j)
                keys[j] = keys[j - 1];
            keys[j] = key;
        }
    } else {
        std::sort(keys, keys + n);
    }
}

// The keys of n terms, on the stack for a short series.
class MagnitudeKeys {
public:
    MagnitudeKeys(const double terms[], int n) : heap(n > ON_STACK ? n : 0), keys(n > ON_STACK ? heap.data() : stack)
    {
        for (int i = 0; i < n; ++i)
            keys[i] = MagnitudeKey(terms[i]);
    }
    MagnitudeKeys(const MagnitudeKeys&) = delete;
    MagnitudeKeys& operator=(const MagnitudeKeys&) = delete;

    uint64_t* data() { return keys; }

private:
    static constexpr int ON_STACK = 128;
    uint64_t stack[ON_STACK];
    std::vector<uint64_t> heap;
    uint64_t* keys;
};

// The sum of the n >= 1 terms termAt(0), termAt(1), ... in that order, a
// partial sum cancelling below CANCELLATION_CUT of the previous one becoming
// 0. A partial sum whose magnitude times 1 / (2 CANCELLATION_CUT) is at least
// the previous one's passes the test for certain, and the quotient is formed
// only when that fails: scaling the smaller magnitude up keeps its rounding
// far below the factor 2, subnormal or not, and a product that overflows
// stands for a magnitude that passes anyway. After a zero partial sum the
// next one always passes.
template <typename TermAt>
double AddCancellationSafe(int n, TermAt termAt)
{
    constexpr double SURELY_KEPT_SCALE = 0.5 / CANCELLATION_CUT;
    double sum = 0.0 + termAt(0);
    double previous = std::fabs(sum);
    for (int i = 1; i < n; ++i) {
        double next = sum + termAt(i);
        double magnitude = std::fabs(next);
        if (!(magnitude * SURELY_KEPT_SCALE >= previous) && sum != 0.0 && std::fabs(next / sum) < CANCELLATION_CUT)
            [[unlikely]] {
            next = 0.0;
            magnitude = 0.0;
        }
        sum = next;
        previous = magnitude;
    }
    return sum;
}

// The cancellation-safe sum of the terms of N sorted keys. Mostly no partial
// sum comes near cancelling: the plain partial sums are taken with the
// surely-kept test of AddCancellationSafe on each, and only when one of them
// fails it is the sum redone with the cut. A sum whose partial sums all pass
// is the plain sum there too.
template <int N>
double AddKeyedTerms(const uint64_t keys[])
{
    constexpr double SURELY_KEPT_SCALE = 0.5 / CANCELLATION_CUT;
    double sum = 0.0 + TermOfKey(keys[0]);
    double previous = std::fabs(sum);
    bool kept = true;
#pragma GCC unroll 6
    for (int j = 1; j < N; ++j) {
        sum += TermOfKey(keys[j]);
        const double magnitude = std::fabs(sum);
        kept = kept & (magnitude * SURELY_KEPT_SCALE >= previous);
        previous = magnitude;
    }
    if (kept) [[likely]]
        return sum;
    return AddCancellationSafe(N, [keys](int j) { return TermOfKey(keys[j]); });
}

// The cancellation-safe sum of the terms of the count (at most 6) keys,
// sorted here; +0 for none.
double AddSortedKeysOf(uint64_t keys[], int count)
{
    switch (count) {
    case 0:
        return 0.0;
    case 1:
        return AddKeyedTerms<1>(keys);
    case 2:
        OrderPair(keys[0], keys[1]);
        return AddKeyedTerms<2>(keys);
    case 3:
        SortKeys(keys, 3);
        return AddKeyedTerms<3>(keys);
    case 4:
        SortKeys(keys, 4);
        return AddKeyedTerms<4>(keys);
    case 5:
        SortKeys(keys, 5);
        return AddKeyedTerms<5>(keys);
    default:
        SortKeys(keys, 6);
        return AddKeyedTerms<6>(keys);
    }
}

// m v for an N x N matrix m (N = 3 or 6), each element the cancellation-safe
// sum of its row's products, sorted by their keys. out may be v (not m).
template <int N>
void MultiplyVectorSorted(const double* m, const double* v, double* out)
{
    if (m == nullptr)
        return;
    // A zero vector and a finite matrix make every product a zero of either
    // sign, and a sum of zeros from +0 is +0. The bits of a zero but its sign
    // are 0.
    uint64_t vectorBits = 0;
    double x[N];
#pragma GCC unroll 6
    for (int j = 0; j < N; ++j) {
        x[j] = v[j];
        vectorBits |= std::bit_cast<uint64_t>(x[j]) << 1;
    }
    if (vectorBits == 0 && std::all_of(m, m + N * N, [](double e) { return std::isfinite(e); })) {
        std::fill(out, out + N, 0.0);
        return;
    }
    // x holds v, as out may be v.
    if constexpr (N == 6) {
        // The products of a row that are zeros (of either sign, keys 0 and
        // 1, below every other key) sort first, and their sum from +0 is +0,
        // which passes every test of the cut and leaves the sum of the
        // other products as it is from +0: the row is summed from its other
        // products alone, +0 without any.
        for (int i = 0; i < N; ++i) {
            uint64_t keys[N];
            int count = 0;
#pragma GCC unroll 6
            for (int j = 0; j < N; ++j) {
                const uint64_t key = MagnitudeKey(m[i * N + j] * x[j]);
                keys[count] = key;
                count += key > 1;
            }
            out[i] = AddSortedKeysOf(keys, count);
        }
        return;
    }
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i) {
        uint64_t keys[N];
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j)
            keys[j] = MagnitudeKey(m[i * N + j] * x[j]);
        SortKeys(keys, N);
        out[i] = AddKeyedTerms<N>(keys);
    }
}

// The sum of two terms as AddKeyedTerms<2> gives it for their sorted keys.
inline double AddTwoSorted(double a, double b)
{
    constexpr double SURELY_KEPT_SCALE = 0.5 / CANCELLATION_CUT;
    uint64_t low = MagnitudeKey(a), high = MagnitudeKey(b);
    OrderPair(low, high);
    const double first = 0.0 + TermOfKey(low);
    double sum = first + TermOfKey(high);
    if (!(std::fabs(sum) * SURELY_KEPT_SCALE >= std::fabs(first))) [[unlikely]]
        if (first != 0.0 && std::fabs(sum / first) < CANCELLATION_CUT)
            sum = 0.0;
    return sum;
}

double QuadraticAt(const double coef[3], double x)
{
    return coef[0] * x * x + coef[1] * x + coef[2];
}

} // namespace

int InvertMatrix3(const double a[9], double x[9])
{
    return InvertGaussJordan<3>(a, x);
}

int InvertMatrix6(const double a[36], double x[36])
{
    int upperVerdict = 0;
    const int zeroCoupled = InvertZeroCoupled6(a, x, upperVerdict);
    if (zeroCoupled >= 0)
        return zeroCoupled;
    return InvertGaussJordan<6>(a, x);
}

int InvertMatrix6AndUpper3(const double a[36], double x[36], double upper[9], int& upperVerdict)
{
    double block[9];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
            block[i * 3 + j] = a[i * 6 + j];
    const int zeroCoupled = InvertZeroCoupled6(a, x, upperVerdict);
    if (zeroCoupled >= 0) {
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
            for (int j = 0; j < 3; ++j)
                upper[i * 3 + j] = x[i * 6 + j];
        return zeroCoupled;
    }
    const int verdict = InvertGaussJordan<6>(a, x);
    upperVerdict = InvertGaussJordan<3>(block, upper);
    return verdict;
}

void MatMul3(double c[9], const double a[9], const double b[9])
{
    Multiply<3>(c, a, b);
}

void MatMul6(double c[36], const double a[36], const double b[36])
{
    Multiply<6>(c, a, b);
}

void Transpose6(const double a[36], double t[36])
{
    std::array<double, 36> transposed;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            transposed[j * 6 + i] = a[i * 6 + j];
    std::copy(transposed.begin(), transposed.end(), t);
}

int CompareAbsAscending(double a, double b)
{
    const bool aIsNaN = std::isnan(a);
    const bool bIsNaN = std::isnan(b);
    if (aIsNaN || bIsNaN)
        return aIsNaN == bIsNaN ? 0 : (aIsNaN ? 1 : -1);
    const double magnitudeA = std::fabs(a);
    const double magnitudeB = std::fabs(b);
    if (magnitudeA != magnitudeB)
        return magnitudeA < magnitudeB ? -1 : 1;
    if (a != b)
        return a < b ? -1 : 1;
    return 0;
}

double SortedSum(double terms[], int n)
{
    if (n < 1)
        return 0.0;
    MagnitudeKeys magnitudeKeys(terms, n);
    uint64_t* keys = magnitudeKeys.data();
    SortKeys(keys, n);
    // Each term goes back to the caller's array in its sorted place as it is
    // added.
    return AddCancellationSafe(n, [terms, keys](int i) { return terms[i] = TermOfKey(keys[i]); });
}

namespace {

// Puts into order the indices that sort the terms (from the order a previous
// call left when that nearly sorts them, else from scratch) and adds the terms
// in that order. Kept out of line, so that the common call, which finds the
// order still sorting, needs no frame.
[[gnu::noinline]] double SortOrderAndAdd(const double terms[], int n, std::vector<int>& order)
{
    MagnitudeKeys magnitudeKeys(terms, n);
    const uint64_t* keys = magnitudeKeys.data();
    auto byKey = [keys](int a, int b) { return keys[a] < keys[b]; };
    // An order that nearly sorts the terms is finished by insertion sort in a
    // few steps; a full sort takes over from one far from it (or from none).
    bool sorted = false;
    if (static_cast<int>(order.size()) == n) {
        int moves = 0;
        int budget = 4 * n;
        for (int i = 1; i < n && moves <= budget; ++i) {
            int index = order[i];
            int j = i;
            for (; j > 0 && byKey(index, order[j - 1]) && moves <= budget; --j, ++moves)
                order[j] = order[j - 1];
            order[j] = index;
        }
        sorted = moves <= budget;
    }
    if (!sorted) {
        order.resize(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), byKey);
    }
    const int* index = order.data();
    return AddCancellationSafe(n, [terms, index](int i) { return terms[index[i]]; });
}

} // namespace

namespace {

// True when the terms cancel in mirrored pairs, as the B terms of a symmetric
// lay-up do: term n-1-k is the negation of term k, a middle term is zero, n is
// at most MIRRORED_TERMS_MAX and n times any magnitude is finite. Sorted by
// their keys, such terms come in groups of one magnitude m, the p negative
// ones first: the partial sums of a group, starting from +0, run down to
// about -p m and back, each rounding by at most 2^-53 of its magnitude, so the
// group ends at a residue below p^2 2^-53 m < 1e-13 m (p <= 24), which is
// either an exact +0 or cut to +0 against the partial sum of about -m before
// it; no partial sum inside a group cancels below half the previous one. So
// the sum is +0, bit for bit, in whichever order sorts the keys.
bool MirroredPairsCancel(const double terms[], int n)
{
    if (n > MIRRORED_TERMS_MAX)
        return false;
    const double factor = n;
    for (int k = 0, mirror = n - 1; k < mirror; ++k, --mirror)
        if (!(terms[mirror] == -terms[k]) || !(std::fabs(terms[k]) * factor <= DBL_MAX))
            return false;
    return n % 2 == 0 || terms[n / 2] == 0.0;
}

} // namespace

namespace {

// The cancellation-safe sum of the terms in the order index (of n terms)
// when it sorts them; false when it does not. The longest leading run of
// terms of one sign bit whose bits ascend is sorted: as unsigned integers the
// bits of such terms order as their keys do (MagnitudeKey rotates the same
// sign bit down into each). Its partial sums from +0 never fall in magnitude
// (rounding is monotonic), so none is cut, up to a NaN, which the cut leaves
// as it is: it is summed plainly, and only the terms after it with the cut
// and a check of their keys. (Terms that MirroredPairsCancel vouches for
// sum to +0 so in a sorting order too.)
bool AddInKeptOrder(const double terms[], int n, const int index[], double& result)
{
    double term = terms[index[0]];
    uint64_t previous = std::bit_cast<uint64_t>(term);
    const uint64_t last = (previous >> 63) != 0 ? ~uint64_t{0} : ~uint64_t{0} >> 1;
    double sum = 0.0 + term;
    int i = 1;
    for (; i < n; ++i) {
        term = terms[index[i]];
        const uint64_t bits = std::bit_cast<uint64_t>(term);
        if (bits < previous || bits > last)
            break;
        previous = bits;
        sum += term;
    }
    if (i == n) {
        result = sum;
        return true;
    }
    constexpr double SURELY_KEPT_SCALE = 0.5 / CANCELLATION_CUT;
    uint64_t previousKey = MagnitudeKey(std::bit_cast<double>(previous));
    double previousMagnitude = std::fabs(sum);
    bool sorted = true;
    for (; i < n; ++i) {
        term = terms[index[i]];
        const uint64_t key = MagnitudeKey(term);
        sorted = sorted & (previousKey <= key);
        previousKey = key;
        double next = sum + term;
        double magnitude = std::fabs(next);
        if (!(magnitude * SURELY_KEPT_SCALE >= previousMagnitude) && sum != 0.0 &&
            std::fabs(next / sum) < CANCELLATION_CUT) [[unlikely]] {
            next = 0.0;
            magnitude = 0.0;
        }
        sum = next;
        previousMagnitude = magnitude;
    }
    result = sum;
    return sorted;
}

} // namespace

double SortedSumInOrder(const double terms[], int n, std::vector<int>& order)
{
    if (n < 1)
        return 0.0;
    // Mostly the previous order still sorts the terms: it is checked while
    // they are added.
    double sum;
    if (static_cast<int>(order.size()) == n) {
        if (AddInKeptOrder(terms, n, order.data(), sum))
            return sum;
    } else if (MirroredPairsCancel(terms, n)) {
        return 0.0;
    }
    return SortOrderAndAdd(terms, n, order);
}

void MatVec3Sorted(const double* m, const double v[3], double out[3])
{
    MultiplyVectorSorted<3>(m, v, out);
}

namespace {

// MatVec3SortedTwoPerRow and MatVec6SortedTwoPerRow for an N x N matrix.
template <int N>
void MultiplyVectorSortedTwoPerRow(const double* m, const int places[2 * N], const double v[N], double out[N])
{
    // The products of the other elements are zeros of either sign, as v is
    // finite: their keys sort them first, and their sum from +0 is +0, which
    // passes every test of the cancellation cut, and +0 plus the first of the
    // two products is that product's sum from +0. So the sum is that of the
    // two products alone.
    double x[N];
    std::copy(v, v + N, x);
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i) {
        const int p = places[2 * i], q = places[2 * i + 1];
        const double a = m[p] * x[p - N * i], b = m[q] * x[q - N * i];
        // Without a NaN among the terms or the sum (which fails the test),
        // adding them from +0 in either order gives the same sum, and the
        // smaller magnitude is that of the first sorted term: the sum that
        // surely passes the cut is the sorted one.
        const double sum = (0.0 + a) + b;
        if (std::fabs(sum) * (0.5 / CANCELLATION_CUT) >= std::min(std::fabs(a), std::fabs(b))) [[likely]]
            out[i] = sum;
        else
            out[i] = AddTwoSorted(a, b);
    }
}

} // namespace

void MatVec3SortedTwoPerRow(const double* m, const int places[6], const double v[3], double out[3])
{
    MultiplyVectorSortedTwoPerRow<3>(m, places, v, out);
}

void MatVec6SortedTwoPerRow(const double* m, const int places[12], const double v[6], double out[6])
{
    MultiplyVectorSortedTwoPerRow<6>(m, places, v, out);
}

void MatVec6Sorted(const double* m, const double v[6], double out[6])
{
    MultiplyVectorSorted<6>(m, v, out);
}

int Invert2x2(const DenseMatrix* src, DenseMatrix* dst)
{
    auto usable = [](const DenseMatrix* m) {
        return m != nullptr && m->rows >= 2 && m->cols >= 2 && m->row != nullptr
               && m->row[0] != nullptr && m->row[1] != nullptr;
    };
    if (!usable(src) || !usable(dst))
        return 0;
    const double a11 = src->row[0][0];
    const double a12 = src->row[0][1];
    const double a21 = src->row[1][0];
    const double a22 = src->row[1][1];
    const double det = a11 * a22 - a21 * a12;
    if (det == 0.0)
        return 0;
    dst->row[0][0] = a22 / det;
    dst->row[0][1] = -a12 / det;
    dst->row[1][0] = -a21 / det;
    dst->row[1][1] = a11 / det;
    return 1;
}

int FitQuadraticThreePoints(const double x[3], const double y[3], double coef[3])
{
    coef[0] = coef[1] = coef[2] = 0.0;
    // Eliminate c between the points 1 and 2 (slope r, q = x1 + x2), then
    // between 0 and 2.
    const double d = x[1] - x[2];
    if (d == 0.0)
        return 0;
    const double e = x[1] * x[1] - x[2] * x[2];
    const double r = (y[1] - y[2]) / d;
    const double q = e / d;
    const double den = q * x[2] + x[0] * x[0] - x[2] * x[2] - q * x[0];
    if (den == 0.0)
        return 0;
    const double a = (r * x[2] + y[0] - y[2] - r * x[0]) / den;
    const double b = (y[1] - y[2] - e * a) / d;
    coef[0] = a;
    coef[1] = b;
    coef[2] = y[2] - a * x[2] * x[2] - b * x[2];
    return 1;
}

double QuadraticPeak(const double coef[3], const double x[3], double* where)
{
    double result = DBL_MAX;
    double at = DBL_MAX;
    auto answer = [&]() {
        if (where != nullptr)
            *where = at;
        return result;
    };
    if (std::fabs(coef[0]) > RF_CRIT || std::fabs(coef[1]) > RF_CRIT
        || std::fabs(coef[2]) > RF_CRIT)
        return answer();

    bool haveCandidate = false;
    if (coef[0] != 0.0) {
        const double stationary = -coef[1] / (2.0 * coef[0]);
        if (x[0] < stationary && stationary < x[2]) {
            result = QuadraticAt(coef, stationary);
            at = stationary;
            haveCandidate = true;
        }
    }
    if (std::fabs(x[0]) > RF_CRIT || std::fabs(x[1]) > RF_CRIT || std::fabs(x[2]) > RF_CRIT)
        return answer();
    for (int i = 0; i < 3; ++i) {
        const double value = QuadraticAt(coef, x[i]);
        if (!haveCandidate || std::fabs(value) > std::fabs(result)) {
            result = value;
            at = x[i];
            haveCandidate = true;
        }
    }
    return answer();
}

int IsLessThan(double a, double b)
{
    return a < b ? 1 : 0;
}

int AllAbsLessThan3(const double v[3], double limit)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(v[i]) < limit))
            return 0;
    return 1;
}

void FillMatrixRows(double** rows, int nrows, int ncols, double value)
{
    if (rows == nullptr || ncols <= 0)
        return;
    for (int i = 0; i < nrows; ++i)
        if (rows[i] != nullptr)
            std::fill(rows[i], rows[i] + ncols, value);
}

int** AllocIntMatrix(int nrows, int ncols)
{
    if (nrows < 1)
        return nullptr;
    auto** rows = static_cast<int**>(std::calloc(std::size_t(nrows), sizeof(int*)));
    if (rows == nullptr || ncols <= 0)
        return rows;
    for (int i = 0; i < nrows; ++i) {
        rows[i] = static_cast<int*>(std::calloc(std::size_t(ncols), sizeof(int)));
        if (rows[i] == nullptr)
            break;
    }
    return rows;
}

void FreeIntMatrix(int** rows, int nrows)
{
    if (rows == nullptr)
        return;
    for (int i = 0; i < nrows; ++i)
        std::free(rows[i]);
    std::free(rows);
}

void FreePtrMatrix(void*** rows, int nrows, int ncols)
{
    if (rows == nullptr)
        return;
    for (int i = 0; i < nrows; ++i) {
        if (rows[i] == nullptr)
            continue;
        for (int j = 0; j < ncols; ++j)
            std::free(rows[i][j]);
        std::free(rows[i]);
    }
    std::free(rows);
}
