// The point values of a layer: from the laminate-axis strains of its top,
// bottom and middle (eps0 + z kappa of a mid-plane at the layer's depths)
// the ply-axis strains (T^-1)^T eps, the ply stresses Q eps_ply and the
// laminate-axis stresses T^-1 sigma_ply, each product taken as the sorted
// sums of MatVec3Sorted give it, with the shortcuts that give the same bits
// (LayerOptics). Used by the layer pass (layerstress.cpp) alone.
#pragma once

#include "laminate/laminate_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

// Quads pass only between functions inlined into one another, whose calling
// convention is none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace layerpoints {

inline double ZeroIfUndefined(double value)
{
    return IsDefined(value) ? value : 0.0;
}

// The laminate-to-ply rotations for phi degrees; c is taken as sin(90 - phi)
// as the options item's matrices do, so that it is exactly 0 at 90 degrees.
struct PlyRotation {
    double TinvT[9]; // (T^-1)^T: laminate strains to ply strains
    double Tinv[9];  // T^-1: ply stresses to laminate stresses

    explicit PlyRotation(double phi)
    {
        constexpr double DEG = 0.017453292519943295;
        double s = std::sin(phi * DEG);
        double c = std::sin((90.0 - phi) * DEG);
        double c2 = c * c, s2 = s * s, cs = c * s, d = c2 - s2;
        const double strain[9] = {c2, s2, cs, s2, c2, -cs, -2.0 * cs, 2.0 * cs, d};
        const double stress[9] = {c2, s2, -2.0 * cs, s2, c2, 2.0 * cs, cs, -cs, d};
        for (int k = 0; k < 9; ++k) {
            TinvT[k] = strain[k];
            Tinv[k] = stress[k];
        }
    }
};

// The variables of the three points in one list, in the order of the
// variables, in which items lay them out one after another: the strains, then
// the stresses, each in ply axes (1, 2, 6) and laminate axes (s, x, y), each
// component at the bottom, middle and top. The list writes them in two runs.
constexpr int POINT_VALUE_COUNT = 36;
constexpr int PointVarList[POINT_VALUE_COUNT] = {
    VRY_eps_1b, VRY_eps_1m, VRY_eps_1t, VRY_eps_2b, VRY_eps_2m, VRY_eps_2t, VRY_eps_6b, VRY_eps_6m, VRY_eps_6t,
    VRY_eps_sb, VRY_eps_sm, VRY_eps_st, VRY_eps_xb, VRY_eps_xm, VRY_eps_xt, VRY_eps_yb, VRY_eps_ym, VRY_eps_yt,
    VRY_sig_1b, VRY_sig_1m, VRY_sig_1t, VRY_sig_2b, VRY_sig_2m, VRY_sig_2t, VRY_sig_6b, VRY_sig_6m, VRY_sig_6t,
    VRY_sig_sb, VRY_sig_sm, VRY_sig_st, VRY_sig_xb, VRY_sig_xm, VRY_sig_xt, VRY_sig_yb, VRY_sig_ym, VRY_sig_yt,
};
using PointValues = std::array<double, POINT_VALUE_COUNT>;
using PointVars = DoubleVarList<POINT_VALUE_COUNT>;

// The components of PointVarList in ply axes (1, 2, 6) and in laminate axes
// (x, y, s).
constexpr int PlyAxes[3] = {0, 1, 2};
constexpr int LaminateAxes[3] = {4, 5, 3};

// The index in PointVarList of a strain (quantity 0) or stress (1) component
// at a point (0 top, 1 bottom, 2 middle).
constexpr int PointSlot(int quantity, int component, int point)
{
    constexpr int Position[3] = {2, 0, 1};
    return 18 * quantity + 3 * component + Position[point];
}

// Where point values go: the strains (the first half of PointVarList) and
// the stresses in two runs, one after another (PointValues) or apart (those
// of an item's values).
struct PointRuns {
    static constexpr int HALF = POINT_VALUE_COUNT / 2;
    static_assert(HALF % 2 == 0, "each run holds pairs of values");
    double* strains;
    double* stresses;

    explicit PointRuns(double* values) : strains(values), stresses(values + HALF) {}
    PointRuns(double* strainRun, double* stressRun) : strains(strainRun), stresses(stressRun) {}

    [[gnu::always_inline]] double& operator[](int slot) const
    {
        return slot < HALF ? strains[slot] : stresses[slot - HALF];
    }
};

// A combined item's values: its point values followed by its transverse
// shear values at top, middle and bottom, which together are the variables of
// LayerResponseVarList; the list writes them in two runs as well.
constexpr int COMBINED_VALUE_COUNT = LAYER_RESPONSE_VALUE_COUNT;
constexpr std::array<int, COMBINED_VALUE_COUNT> CombinedVarList = [] {
    const int shearVars[COMBINED_VALUE_COUNT - POINT_VALUE_COUNT] = {
        VRY_sig_4t,  VRY_sig_4m,  VRY_sig_4b,  VRY_sig_5t,  VRY_sig_5m,  VRY_sig_5b,
        VRY_sig_zxt, VRY_sig_zxm, VRY_sig_zxb, VRY_sig_yzt, VRY_sig_yzm, VRY_sig_yzb,
    };
    std::array<int, COMBINED_VALUE_COUNT> vars{};
    std::copy(PointVarList, PointVarList + POINT_VALUE_COUNT, vars.begin());
    std::copy(std::begin(shearVars), std::end(shearVars), vars.begin() + POINT_VALUE_COUNT);
    return vars;
}();
using CombinedValues = std::array<double, COMBINED_VALUE_COUNT>;
constexpr CombinedValues ZeroValues{};

// Two doubles taken at once: each lane is computed as the double alone.
using Pair = double __attribute__((vector_size(16)));

// What a load type's point values hold: zero when every value is 0 (of either
// sign) or undefined, defined when none is undefined. Zero is known from how
// the values were computed: values that a product happens to make 0 leave it
// false, which only costs the shortcuts it allows.
struct PointSummary {
    bool zero = true;
    bool defined = true;
};

// A 3 x 3 matrix (or null) with whether all its elements are finite and
// whether each row has at most one element that is not 0 (of either sign),
// checked once.
struct PointMatrix {
    const double* m;
    bool finite;
    // Every row has at most one element that is not 0 (single), whose
    // place in the matrix is in place (any of a row of zeros).
    bool single = false;
    std::array<int, 3> place{0, 3, 6};
    // Every row has at most two elements that are not 0 (two), row i's
    // among the places pairs[2 i] and pairs[2 i + 1].
    bool two = false;
    std::array<int, 6> pairs{0, 1, 3, 4, 6, 7};

    explicit PointMatrix(const double* elements) : m(elements), finite(false)
    {
        if (elements == nullptr)
            return;
        // Every element times 0 is a zero, and so is their sum, when all are
        // finite; an infinity or a NaN makes it a NaN. An element is not 0
        // when its bits but the sign are not 0.
        auto notZero = [](double x) { return static_cast<int>((std::bit_cast<uint64_t>(x) << 1) != 0); };
        double probe = 0.0;
        int most = 0;
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i) {
            const double x = elements[3 * i], y = elements[3 * i + 1], z = elements[3 * i + 2];
            probe = probe + x * 0.0 + y * 0.0 + z * 0.0;
            const int a = notZero(x), b = notZero(y), c = notZero(z);
            most = std::max(most, a + b + c);
            place[i] = 3 * i + (c != 0 ? 2 : b);
            // Without a or b, the other two; else a and b, or with c the one
            // of them that is not 0.
            pairs[2 * i] = 3 * i + (a == 0 ? 1 : 0);
            pairs[2 * i + 1] = 3 * i + (a == 0 || b == 0 ? 2 : 1);
        }
        finite = probe == 0.0;
        single = most <= 1;
        two = most <= 2;
    }

    // The same checks for a copy of the elements at another address.
    PointMatrix At(const double* elements) const
    {
        PointMatrix copy = *this;
        copy.m = elements;
        return copy;
    }
};

// m v as MatVec3Sorted gives it. A zero v (of either sign) times a finite m
// is +0 in every row, as the sorted sum of zero products is, and is taken
// without the sums: the thermal and moisture responses of a laminate without
// expansion, or without a temperature or moisture load, are zero throughout.
// True when it was taken.
// A finite v times a matrix whose rows have at most one element that is not
// 0 (the rotations of the angles that are multiples of 90 degrees) is taken
// without the sorting as well: the other products of a row are zeros, whose
// keys sort them first, so the sorted sum is +0 + (+-0) + (+-0) + p, which
// is +0 + p, and +0 + (+-0) = +0 for a row of zeros (any of its products).
// With finite, v is known to be finite (and its checks are left out).
// Each value it gives is a sum from +0 (or +0 itself), which is never -0.
// Without zeroShortcut a zero v goes through the products, which give the
// same +0 for a finite matrix (each product and sum below is +0 + (+-0)),
// and the result is false.
template <bool Finite = false, bool ZeroShortcut = true>
[[gnu::always_inline]] inline bool MultiplyPointVector(const PointMatrix& matrix, const double v[3], double out[3])
{
    // x == 0 (of either sign) when its bits but the sign are 0.
    if constexpr (ZeroShortcut) {
        const uint64_t valueBits =
            (std::bit_cast<uint64_t>(v[0]) | std::bit_cast<uint64_t>(v[1]) | std::bit_cast<uint64_t>(v[2])) << 1;
        if (valueBits == 0 && matrix.finite) {
            out[0] = out[1] = out[2] = 0.0;
            return true;
        }
    }
    if (matrix.single && (Finite || (std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])))) {
        const double* m = matrix.m;
        const int* place = matrix.place.data();
        const double products[3] = {0.0 + m[place[0]] * v[place[0]], 0.0 + m[place[1]] * v[place[1] - 3],
                                    0.0 + m[place[2]] * v[place[2] - 6]};
        out[0] = products[0];
        out[1] = products[1];
        out[2] = products[2];
        return false;
    }
    // Rows with zeros (those of the on-axis stiffness) sum only their other
    // products, as the sorted sum comes to the same.
    if (matrix.two && (Finite || (std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])))) {
        MatVec3SortedTwoPerRowInline(matrix.m, matrix.pairs.data(), v, out);
        return false;
    }
    MatVec3SortedInline(matrix.m, v, out);
    return false;
}

// A matrix's elements laid out for MultiplyPointVector<true, false> of a
// finite v with its first two rows at once: each of their products a lane
// of a Pair, computed as the row's product alone; the third row as ever.
using LaneMask = int64_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Pair LaneAbs(Pair x)
{
    const LaneMask magnitude = {INT64_MAX, INT64_MAX};
    return reinterpret_cast<Pair>(reinterpret_cast<LaneMask>(x) & magnitude);
}

// The magnitudes of the lanes of a vector of doubles (a Pair or a Quad).
template <typename V>
[[gnu::always_inline]] inline V Magnitudes(const V& x)
{
    using Mask = decltype(x < x);
    return reinterpret_cast<V>(reinterpret_cast<Mask>(x) & INT64_MAX);
}

// In each lane, the sorted sum of three products of a finite matrix and a
// finite vector as MatVec3SortedInline takes a row: the two of the smaller
// magnitudes from +0, then the largest, with its checks anded into kept:
// no magnitude ties with the largest one (the products are no NaNs, so that
// a key is the greater of two when its magnitude is, unless they are equal),
// the sum is finite and each partial sum surely passes the cancellation cut
// (1e-13) against the one before, the first against the smaller of the two
// magnitudes. A lane kept is the sorted sum (MatVec3Sorted).
template <typename V, typename Mask>
[[gnu::always_inline]] inline V SortedSumOfThree(const V& first, const V& second, const V& third, Mask& kept)
{
    constexpr double SurelyKeptScale = 0.5 / 1e-13;
    const V zero = {};
    V a = first, b = second, c = third;
    V fa = Magnitudes(a), fb = Magnitudes(b), fc = Magnitudes(c);
    const Mask ac = fa > fc;
    kept &= fa != fc;
    V low = ac ? c : a;
    c = ac ? a : c;
    a = low;
    const V lowAbs = fc < fa ? fc : fa;
    fc = fa > fc ? fa : fc;
    fa = lowAbs;
    const Mask bc = fb > fc;
    kept &= fb != fc;
    low = bc ? c : b;
    c = bc ? b : c;
    b = low;
    fb = fc < fb ? fc : fb;
    const V firsts = (zero + a) + b;
    const V sums = firsts + c;
    const V firstAbs = Magnitudes(firsts), sumAbs = Magnitudes(sums);
    kept &= (sumAbs <= DBL_MAX) & (firstAbs * SurelyKeptScale >= (fb < fa ? fb : fa)) &
            (sumAbs * SurelyKeptScale >= firstAbs);
    return sums;
}

struct RowLanes {
    // Other takes MultiplyPointVector itself: a matrix that is not finite.
    enum Kind : uint8_t { Single, Two, Three, Other };
    Kind kind = Other;
    // Single: the elements of rows 0 and 1 at their places (first), with
    // the places of the components of v they multiply (firstAt), and the
    // third row's place thirdAt.
    // Two: the elements of rows 0 and 1 at their pairs' places (first and
    // second), with the places of the components of v they multiply.
    // Three: the columns of rows 0 and 1.
    Pair first{}, second{}, third{};
    int firstAt[2]{}, secondAt[2]{};
    // Two: the third row has at most one element that is not 0, at
    // thirdAt; its product summed from +0 is the sum of its pair's products
    // from +0, which its check always takes (the smaller product is 0).
    bool thirdSingle = false;
    int thirdAt = 6;
    // Three: the third row has at most two elements that are not 0, at the
    // places thirdPair (those of a 45 degree rotation's third row, whose
    // c^2 - s^2 is exactly 0).
    bool thirdTwo = false;
    int thirdPair[2] = {6, 7};

    RowLanes() = default;

    // How many elements of the third row are not 0 (of either sign): their
    // bits but the sign are not 0.
    static int ThirdRowNotZeros(const double* m)
    {
        auto notZero = [](double x) { return static_cast<int>((std::bit_cast<uint64_t>(x) << 1) != 0); };
        return notZero(m[6]) + notZero(m[7]) + notZero(m[8]);
    }

    explicit RowLanes(const PointMatrix& matrix)
    {
        const double* m = matrix.m;
        if (m == nullptr || !matrix.finite)
            return;
        if (matrix.single) {
            kind = Single;
            const int* place = matrix.place.data();
            first = Pair{m[place[0]], m[place[1]]};
            firstAt[0] = place[0];
            firstAt[1] = place[1] - 3;
            thirdAt = place[2];
        } else if (matrix.two) {
            kind = Two;
            const int* pairs = matrix.pairs.data();
            first = Pair{m[pairs[0]], m[pairs[2]]};
            second = Pair{m[pairs[1]], m[pairs[3]]};
            firstAt[0] = pairs[0];
            firstAt[1] = pairs[2] - 3;
            secondAt[0] = pairs[1];
            secondAt[1] = pairs[3] - 3;
            thirdSingle = ThirdRowNotZeros(m) <= 1;
            thirdAt = matrix.place[2];
        } else {
            kind = Three;
            first = Pair{m[0], m[3]};
            second = Pair{m[1], m[4]};
            third = Pair{m[2], m[5]};
            thirdTwo = ThirdRowNotZeros(m) <= 2;
            thirdPair[0] = matrix.pairs[4];
            thirdPair[1] = matrix.pairs[5];
        }
    }
};

// MultiplyPointVector<true, false>, with the first two rows taken as lanes
// of the matrix's RowLanes where their checks hold, as the inline sorted
// sums check theirs: a lane whose check fails, or a tie of the keys of a
// row of three (whose order the magnitudes alone do not tell), leaves the
// product to MultiplyPointVector. out's components are Stride apart.
template <int Stride = 1>
[[gnu::always_inline]] inline void MultiplyFinite(const PointMatrix& matrix, const RowLanes& lanes, const double v[3],
                                                  double* out)
{
    constexpr double SurelyKeptScale = 0.5 / 1e-13;
    const double* m = matrix.m;
    const Pair zero = {0.0, 0.0};
    if (lanes.kind == RowLanes::Single) {
        // As MultiplyPointVector takes a finite v: each row's one product
        // from +0.
        const Pair products = zero + lanes.first * Pair{v[lanes.firstAt[0]], v[lanes.firstAt[1]]};
        out[0] = products[0];
        out[Stride] = products[1];
        out[2 * Stride] = 0.0 + m[lanes.thirdAt] * v[lanes.thirdAt - 6];
        return;
    }
    if (lanes.kind == RowLanes::Two) {
        // As MatVec3SortedTwoPerRowInline.
        const Pair a = lanes.first * Pair{v[lanes.firstAt[0]], v[lanes.firstAt[1]]};
        const Pair b = lanes.second * Pair{v[lanes.secondAt[0]], v[lanes.secondAt[1]]};
        const Pair sums = (zero + a) + b;
        const Pair fa = LaneAbs(a), fb = LaneAbs(b);
        const LaneMask kept = LaneAbs(sums) * SurelyKeptScale >= (fb < fa ? fb : fa);
        if (lanes.thirdSingle && (kept[0] & kept[1]) != 0) [[likely]] {
            out[0] = sums[0];
            out[Stride] = sums[1];
            out[2 * Stride] = 0.0 + m[lanes.thirdAt] * v[lanes.thirdAt - 6];
            return;
        }
        const int p = matrix.pairs[4], q = matrix.pairs[5];
        const double a2 = m[p] * v[p - 6], b2 = m[q] * v[q - 6];
        const double sum2 = (0.0 + a2) + b2;
        const double fa2 = std::fabs(a2), fb2 = std::fabs(b2);
        if ((kept[0] & kept[1]) != 0 && std::fabs(sum2) * SurelyKeptScale >= (fb2 < fa2 ? fb2 : fa2)) [[likely]] {
            out[0] = sums[0];
            out[Stride] = sums[1];
            out[2 * Stride] = sum2;
            return;
        }
    } else if (lanes.kind == RowLanes::Three) {
        // As MatVec3SortedInline, each lane a row.
        LaneMask kept = {-1, -1};
        const Pair sums = SortedSumOfThree(lanes.first * v[0], lanes.second * v[1], lanes.third * v[2], kept);
        if ((kept[0] & kept[1]) != 0) [[likely]] {
            // The third row as MatVec3SortedInline takes it. Of a row with
            // a zero, the zero product (+-0) sorts before the other two or
            // all three are zeros: the sorted sum is then the other two
            // products' sum from +0, in either order, which is kept when it
            // is finite and passes the cut against the smaller of them, as
            // SortedRowSumKept finds it.
            double sum2;
            bool thirdKept;
            if (lanes.thirdTwo) {
                const int p = lanes.thirdPair[0], q = lanes.thirdPair[1];
                const double a2 = m[p] * v[p - 6], b2 = m[q] * v[q - 6];
                sum2 = (0.0 + a2) + b2;
                const double fa2 = std::fabs(a2), fb2 = std::fabs(b2);
                thirdKept = std::isfinite(sum2) && std::fabs(sum2) * SurelyKeptScale >= (fb2 < fa2 ? fb2 : fa2);
            } else {
                thirdKept = SortedRowSumKept(m + 6, v, sum2);
            }
            if (thirdKept) [[likely]] {
                out[0] = sums[0];
                out[Stride] = sums[1];
                out[2 * Stride] = sum2;
                return;
            }
        }
    }
    if constexpr (Stride == 1) {
        MultiplyPointVector<true, false>(matrix, v, out);
    } else {
        double product[3];
        MultiplyPointVector<true, false>(matrix, v, product);
        out[0] = product[0];
        out[Stride] = product[1];
        out[2 * Stride] = product[2];
    }
}

// Four doubles taken at once, each lane computed as the double alone: the
// values of a layer's bottom, middle and top (and the top again, which
// changes nothing of the checks of the three), one component of them.
using Quad = double __attribute__((vector_size(32)));
using QuadMask = int64_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Quad QuadOf(double x)
{
    return Quad{x, x, x, x};
}

[[gnu::always_inline]] inline Quad QuadAbs(const Quad& x)
{
    const QuadMask magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    return reinterpret_cast<Quad>(reinterpret_cast<QuadMask>(x) & magnitude);
}

[[gnu::always_inline]] inline bool AllLanes(const QuadMask& mask)
{
    return ((mask[0] & mask[1]) & (mask[2] & mask[3])) != 0;
}

// The rows of a finite matrix as MultiplyFinite takes them, for the
// products of the three points at once (RowAcrossPoints): each row the
// sorted sum of one, two or three of its products (terms), the others being
// zeros that the sorted sum adds first, with their elements (elements, in
// the order MultiplyFinite adds them) and the components of the vector they
// multiply (columns). Not usable for a matrix that is not finite. Its terms
// and columns are those of one of the patterns (Pattern) or others (Other):
// the rotations of 0 and of 90 degrees, an on-axis stiffness without
// coupling of its shear, the rotations of plus or minus 45 degrees.
struct RowsAcrossPoints {
    enum Pattern : uint8_t { Straight, Crossed, Orthotropic, Diagonal, Other };
    bool usable = false;
    Pattern pattern = Other;
    uint8_t terms[3] = {3, 3, 3};
    uint8_t columns[3][3] = {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}};
    double elements[3][3] = {};

    RowsAcrossPoints() = default;

    RowsAcrossPoints(const PointMatrix& matrix, const RowLanes& lanes)
    {
        auto take = [this, &matrix](int row, std::initializer_list<int> places) {
            terms[row] = static_cast<uint8_t>(places.size());
            int k = 0;
            for (int place : places) {
                columns[row][k] = static_cast<uint8_t>(place - 3 * row);
                elements[row][k++] = matrix.m[place];
            }
        };
        switch (lanes.kind) {
        case RowLanes::Single:
            for (int row = 0; row < 3; ++row)
                take(row, {matrix.place[row]});
            break;
        case RowLanes::Two:
            for (int row = 0; row < 2; ++row)
                take(row, {matrix.pairs[2 * row], matrix.pairs[2 * row + 1]});
            if (lanes.thirdSingle)
                take(2, {lanes.thirdAt});
            else
                take(2, {matrix.pairs[4], matrix.pairs[5]});
            break;
        case RowLanes::Three:
            take(0, {0, 1, 2});
            take(1, {3, 4, 5});
            if (lanes.thirdTwo)
                take(2, {lanes.thirdPair[0], lanes.thirdPair[1]});
            else
                take(2, {6, 7, 8});
            break;
        case RowLanes::Other:
            return;
        }
        usable = true;
        auto are = [this](int a, int b, int c) { return terms[0] == a && terms[1] == b && terms[2] == c; };
        auto from = [this](int row, int a, int b) { return columns[row][0] == a && columns[row][1] == b; };
        if (are(1, 1, 1) && columns[2][0] == 2 && from(0, 0, 1) && columns[1][0] == 1)
            pattern = Straight;
        else if (are(1, 1, 1) && columns[2][0] == 2 && columns[0][0] == 1 && columns[1][0] == 0)
            pattern = Crossed;
        else if (are(2, 2, 1) && from(0, 0, 1) && from(1, 0, 1) && columns[2][0] == 2)
            pattern = Orthotropic;
        else if (are(3, 3, 2) && from(2, 0, 1))
            pattern = Diagonal;
    }
};

// Row row of m v for the three points at once, v[c] component c of their
// vectors (finite): each lane as MultiplyFinite takes that row of the
// point's product, the checks it makes of it anded into kept. A row of one
// product is that product from +0; of two, their sum from +0, kept when it
// is finite and surely passes the cancellation cut (1e-13) against the
// smaller of them; of three, the two of the smaller magnitudes from +0, then
// the largest, kept when no magnitude ties with the largest one, the sum is
// finite and each partial sum surely passes the cut. A lane kept is the
// sorted sum of the row's products (MatVec3Sorted).
// Terms is the row's number of terms and A and B the columns of its first
// two when they are known beforehand, else 0 and -1.
template <int Terms = 0, int A = -1, int B = -1>
[[gnu::always_inline]] inline Quad RowAcrossPoints(const RowsAcrossPoints& rows, int row, const Quad (&v)[3],
                                                  QuadMask& kept)
{
    constexpr double SurelyKeptScale = 0.5 / 1e-13;
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    const double* e = rows.elements[row];
    const int terms = Terms != 0 ? Terms : rows.terms[row];
    const int a = A >= 0 ? A : rows.columns[row][0];
    if (terms == 1)
        return zero + QuadOf(e[0]) * v[a];
    if (terms == 2) {
        const int b = B >= 0 ? B : rows.columns[row][1];
        const Quad first = QuadOf(e[0]) * v[a], second = QuadOf(e[1]) * v[b];
        const Quad sum = (zero + first) + second;
        const Quad fa = QuadAbs(first), fb = QuadAbs(second), magnitude = QuadAbs(sum);
        kept &= (magnitude <= QuadOf(DBL_MAX)) & (magnitude * SurelyKeptScale >= (fb < fa ? fb : fa));
        return sum;
    }
    return SortedSumOfThree(QuadOf(e[0]) * v[0], QuadOf(e[1]) * v[1], QuadOf(e[2]) * v[2], kept);
}

// m v of the three points at once (RowAcrossPoints), the rows of the
// pattern's terms and columns, or of any (Other).
template <RowsAcrossPoints::Pattern P>
[[gnu::always_inline]] inline void ProductAcrossPoints(const RowsAcrossPoints& rows, const Quad (&v)[3],
                                                       Quad (&out)[3], QuadMask& kept)
{
    using R = RowsAcrossPoints;
    if constexpr (P == R::Straight) {
        out[0] = RowAcrossPoints<1, 0>(rows, 0, v, kept);
        out[1] = RowAcrossPoints<1, 1>(rows, 1, v, kept);
        out[2] = RowAcrossPoints<1, 2>(rows, 2, v, kept);
    } else if constexpr (P == R::Crossed) {
        out[0] = RowAcrossPoints<1, 1>(rows, 0, v, kept);
        out[1] = RowAcrossPoints<1, 0>(rows, 1, v, kept);
        out[2] = RowAcrossPoints<1, 2>(rows, 2, v, kept);
    } else if constexpr (P == R::Orthotropic) {
        out[0] = RowAcrossPoints<2, 0, 1>(rows, 0, v, kept);
        out[1] = RowAcrossPoints<2, 0, 1>(rows, 1, v, kept);
        out[2] = RowAcrossPoints<1, 2>(rows, 2, v, kept);
    } else if constexpr (P == R::Diagonal) {
        out[0] = RowAcrossPoints<3>(rows, 0, v, kept);
        out[1] = RowAcrossPoints<3>(rows, 1, v, kept);
        out[2] = RowAcrossPoints<2, 0, 1>(rows, 2, v, kept);
    } else {
        out[0] = RowAcrossPoints(rows, 0, v, kept);
        out[1] = RowAcrossPoints(rows, 1, v, kept);
        out[2] = RowAcrossPoints(rows, 2, v, kept);
    }
}

// Stores the three values of a Quad (its first three lanes) at p.
[[gnu::always_inline]] inline void StoreThree(double* p, const Quad& values)
{
    const Pair first = {values[0], values[1]};
    std::memcpy(p, &first, sizeof first);
    p[2] = values[2];
}

// Stores all four lanes of a Quad at p: the fourth into a place that a
// later store writes again.
[[gnu::always_inline]] inline void StoreFour(double* p, const Quad& values)
{
    std::memcpy(p, &values, sizeof values);
}

// All three are defined: compared without a branch for each.
inline bool AllDefined(const double v[3])
{
    return static_cast<int>(IsDefined(v[0])) & static_cast<int>(IsDefined(v[1])) & static_cast<int>(IsDefined(v[2]));
}


// The laminate-axis strains of the three points of a layer, [point][x, y, s].
using PointStrains = std::array<std::array<double, 3>, 3>;

// True when every strain is 0 (of either sign): the bits but the sign are 0.
inline bool AllZero(const PointStrains& strains)
{
    uint64_t bits = 0;
#pragma GCC unroll 3
    for (int p = 0; p < 3; ++p)
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c)
            bits |= std::bit_cast<uint64_t>(strains[p][c]) << 1;
    return bits == 0;
}

// True when the strains of two points are equal bit for bit.
inline bool SameBits(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return ((std::bit_cast<uint64_t>(a[0]) ^ std::bit_cast<uint64_t>(b[0])) |
            (std::bit_cast<uint64_t>(a[1]) ^ std::bit_cast<uint64_t>(b[1])) |
            (std::bit_cast<uint64_t>(a[2]) ^ std::bit_cast<uint64_t>(b[2]))) == 0;
}

// The mid-plane strains and curvatures of a load response item.
constexpr int MidPlaneVars[6] = {VRL_eps_x, VRL_eps_y, VRL_eps_s, VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};

// The laminate's mid-plane strains and curvatures of one load type.
struct MidPlane {
    double eps0[3];
    double kappa[3];
    bool zero; // every value is 0 (of either sign)

    MidPlane() = default;
    explicit MidPlane(const std::array<double, 6>& values)
    {
        Take(values.data());
    }

    // Takes the six values as they are.
    [[gnu::always_inline]] void Take(const double* values)
    {
        uint64_t bits = 0;
        for (int c = 0; c < 3; ++c) {
            eps0[c] = values[c];
            kappa[c] = values[3 + c];
            bits |= (std::bit_cast<uint64_t>(eps0[c]) | std::bit_cast<uint64_t>(kappa[c])) << 1;
        }
        zero = bits == 0;
    }

    // True when the strains At gives are all 0 (of either sign): those of a
    // zero mid-plane at defined, finite depths whose middle is finite too.
    bool ZeroAt(double zt, double zb) const { return zero && ZeroStrainsAt(zt, zb); }

    // True when a zero mid-plane gives strains that are all 0 at the depths:
    // they are defined and finite, and their middle is finite too.
    // A finite sum has finite terms (an infinity or a NaN in either makes
    // the sum one), so the sum's finiteness is theirs as well.
    static bool ZeroStrainsAt(double zt, double zb)
    {
        return IsDefined(zt) && IsDefined(zb) && std::isfinite(zt + zb);
    }

    // eps0 + z kappa at the layer's top, bottom and middle; undefined
    // without both depths.
    PointStrains At(double zt, double zb) const
    {
        PointStrains strains;
        if (!IsDefined(zt) || !IsDefined(zb)) {
            for (std::array<double, 3>& point : strains)
                point.fill(DBL_MAX);
            return strains;
        }
        return AtDefinedDepths(zt, zb);
    }

    // At for depths both defined (as where ZeroStrainsAt holds).
    [[gnu::always_inline]] PointStrains AtDefinedDepths(double zt, double zb) const
    {
        PointStrains strains;
        const double z[3] = {zt, zb, (zt + zb) / 2.0};
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p)
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c)
                strains[p][c] = eps0[c] + z[p] * kappa[c];
        return strains;
    }
};

// What a layer's point values are computed with: the rotations for its
// angle phi and a copy of the on-axis reduced stiffness Q of its ply
// (ReadLayerOptics). Everything it holds follows from the angle and the
// stiffness alone, so layers with the same ones share it (OpticsCache).
class LayerOptics {
public:
    explicit LayerOptics(const LayerResponseInputs& inputs)
        : phi_(inputs.phi), hasStiffness_(inputs.hasStiffness), stiffnessValues_(inputs.stiffness),
          rotation_(inputs.phi), toPly_(rotation_.TinvT), toLaminate_(rotation_.Tinv),
          stiffness_(inputs.hasStiffness ? stiffnessValues_.data() : nullptr)
    {
        TakeRotations();
        TakeStiffness();
    }

    // Optics of the inputs whose angle is that of sameAngle (bit for bit),
    // which lends its rotations and what follows from them alone instead of
    // their being made again.
    LayerOptics(const LayerResponseInputs& inputs, const LayerOptics& sameAngle)
        : phi_(inputs.phi), hasStiffness_(inputs.hasStiffness), stiffnessValues_(inputs.stiffness),
          plyStrainScale_(sameAngle.plyStrainScale_), rotation_(sameAngle.rotation_),
          toPly_(sameAngle.toPly_.At(rotation_.TinvT)), toLaminate_(sameAngle.toLaminate_.At(rotation_.Tinv)),
          stiffness_(inputs.hasStiffness ? stiffnessValues_.data() : nullptr),
          toPlyLanes_(sameAngle.toPlyLanes_), toLaminateLanes_(sameAngle.toLaminateLanes_),
          toPlyRows_(sameAngle.toPlyRows_)
    {
        std::fill(zeroValues_.begin(), zeroValues_.begin() + POINT_VALUE_COUNT / 2, 0.0);
        TakeStiffness();
    }

    // Makes it the optics of the inputs, whose angle is its own (AtAngle):
    // as they would be made, with what follows from the angle alone kept.
    void Retake(const LayerResponseInputs& inputs)
    {
        hasStiffness_ = inputs.hasStiffness;
        stiffnessValues_ = inputs.stiffness;
        stiffness_ = PointMatrix{inputs.hasStiffness ? stiffnessValues_.data() : nullptr};
        TakeStiffness();
    }

    // Retake of inputs whose stiffness (and whether they have one) is that
    // of sameStiffness, bit for bit, another entry: what follows from the
    // stiffness alone is taken from it instead of being made again.
    void Retake(const LayerResponseInputs& inputs, const LayerOptics& sameStiffness)
    {
        hasStiffness_ = inputs.hasStiffness;
        stiffnessValues_ = inputs.stiffness;
        stiffness_ = sameStiffness.stiffness_.At(inputs.hasStiffness ? stiffnessValues_.data() : nullptr);
        stiffnessKnown_ = sameStiffness.stiffnessKnown_;
        stiffnessLanes_ = sameStiffness.stiffnessLanes_;
        stiffnessRows_ = sameStiffness.stiffnessRows_;
        TakeScales();
    }

    // True when it was made for the angle, bit for bit.
    bool AtAngle(double phi) const { return std::bit_cast<uint64_t>(phi) == std::bit_cast<uint64_t>(phi_); }

    LayerOptics(const LayerOptics&) = delete;
    LayerOptics& operator=(const LayerOptics&) = delete;

private:
    // What follows from the rotations alone: their lanes and scale, and the
    // strains' half of the zero values.
    void TakeRotations()
    {
        std::fill(zeroValues_.begin(), zeroValues_.begin() + POINT_VALUE_COUNT / 2, 0.0);
        toPlyLanes_ = RowLanes{toPly_};
        toPlyRows_ = RowsAcrossPoints{toPly_, toPlyLanes_};
        toLaminateLanes_ = RowLanes{toLaminate_};
        plyStrainScale_ = RotationBound(toPly_);
    }

    // What follows from the stiffness and the rotations' checks, those of
    // TakeRotations taken.
    void TakeStiffness()
    {
        bool known = stiffness_.m != nullptr;
        if (known)
#pragma GCC unroll 9
            for (int k = 0; k < 9; ++k)
                known = IsDefined(stiffness_.m[k]) && known;
        stiffnessKnown_ = known;
        stiffnessLanes_ = RowLanes{stiffness_};
        stiffnessRows_ = RowsAcrossPoints{stiffness_, stiffnessLanes_};
        TakeScales();
    }

    // What follows from the stiffness's checks and those of the rotations,
    // the stiffness's lanes taken.
    void TakeScales()
    {
        acrossPoints_ = stiffnessKnown_ && toPlyRows_.usable && stiffnessRows_.usable;
        zeroKept_ = toPly_.finite && (!stiffnessKnown_ || (stiffness_.finite && toLaminate_.finite));
        // The stresses' half is filled again only when it holds the other
        // value: that of a stiffness known or not.
        if (!zeroStressesFilled_ || zeroStressesKnown_ != stiffnessKnown_) {
            const double stress = stiffnessKnown_ ? 0.0 : DBL_MAX;
            std::fill(zeroValues_.begin() + POINT_VALUE_COUNT / 2, zeroValues_.end(), stress);
            zeroStressesFilled_ = true;
            zeroStressesKnown_ = stiffnessKnown_;
        }
        plyStressScale_ = plyStrainScale_ * RowMagnitudeBound(stiffness_);
        lamStressScale_ = plyStressScale_ * RotationBound(toLaminate_);
    }

    // The largest sum of the magnitudes of a row of the matrix: what the
    // magnitudes of its products with a vector are below, the vector's
    // largest magnitude times it, but for their rounding. Infinite for a
    // null matrix or one that is not finite.
    static double RowMagnitudeBound(const PointMatrix& matrix)
    {
        if (matrix.m == nullptr || !matrix.finite)
            return HUGE_VAL;
        // The first two rows as lanes.
        const double* m = matrix.m;
        const Pair firstRows = (LaneAbs(Pair{m[0], m[3]}) + LaneAbs(Pair{m[1], m[4]})) + LaneAbs(Pair{m[2], m[5]});
        const double third = (std::fabs(m[6]) + std::fabs(m[7])) + std::fabs(m[8]);
        return std::max(std::max(firstRows[0], firstRows[1]), third);
    }

    // A RowMagnitudeBound of a rotation (PlyRotation) that is finite, without
    // summing its rows: its elements are c^2, s^2, c s, c^2 - s^2 and twice
    // c s of a sine and a cosine of at most 1 in magnitude, so that no row
    // sums to more than 5. Infinite for one that is not finite.
    static double RotationBound(const PointMatrix& rotation) { return rotation.finite ? 8.0 : HUGE_VAL; }

public:
    // True when it was made from inputs with the same angle and stiffness,
    // bit for bit.
    bool MadeFrom(const LayerResponseInputs& inputs) const
    {
        return std::bit_cast<uint64_t>(inputs.phi) == std::bit_cast<uint64_t>(phi_) && HasStiffnessOf(inputs);
    }

    // True when it was made from inputs with the same stiffness (and whether
    // they have one), bit for bit, at any angle.
    bool HasStiffnessOf(const LayerResponseInputs& inputs) const
    {
        if (inputs.hasStiffness != hasStiffness_)
            return false;
        if (!hasStiffness_)
            return true;
        // A stiffness of another ply, or of the ply changed since, mostly
        // differs at once.
        if (std::bit_cast<uint64_t>(inputs.stiffness[0]) != std::bit_cast<uint64_t>(stiffnessValues_[0]))
            return false;
        uint64_t differentBits = 0;
#pragma GCC unroll 8
        for (int k = 1; k < 9; ++k)
            differentBits |= std::bit_cast<uint64_t>(inputs.stiffness[k]) ^ std::bit_cast<uint64_t>(stiffnessValues_[k]);
        return differentBits == 0;
    }

    // True when the strains are all 0 and their values are +0 or undefined
    // but for the strains themselves.
    bool KeepsZero(const PointStrains& lamStrains) const { return zeroKept_ && AllZero(lamStrains); }

    // KeepsZero for the strains of the mid-plane at the depths, without them.
    bool KeepsZero(const MidPlane& midPlane, double zt, double zb) const
    {
        return zeroKept_ && midPlane.ZeroAt(zt, zb);
    }

    // True when zero strains give values known beforehand (see KeepsZero).
    bool KeepsZeroStrains() const { return zeroKept_; }

    // The values of the three points (PointVarList): their laminate-axis
    // strains, the ply-axis strains, the ply stresses Q eps_ply and the
    // laminate-axis stresses rotated back; a point with an undefined strain,
    // or a ply without on-axis stiffness, gets undefined values. Without
    // laminateStresses the laminate-axis stresses are left out (undefined
    // where they are computed), and the summary tells of the other values.
    PointSummary Values(const PointStrains& lamStrains, PointValues& values, bool laminateStresses = true) const
    {
        // Zero strains (of either sign), those of most thermal and moisture
        // loads, give +0 or undefined values that are known beforehand when
        // the products take their shortcut (MultiplyPointVector).
        const uint64_t largest = LargestMagnitudeBits(lamStrains);
        if (zeroKept_ && largest == 0) { // KeepsZero
            values = zeroValues_;
#pragma GCC unroll 3
            for (int p = 0; p < 3; ++p)
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c)
                    values[PointSlot(0, LaminateAxes[c], p)] = lamStrains[p][c];
            return {true, stiffnessKnown_};
        }
        PointSummary summary;
        if (stiffnessKnown_ && largest < FiniteLimit && // FiniteAndDefined
            (laminateStresses
                 ? ValuesOfFiniteStrains<true, false>(lamStrains, largest, PointRuns{values.data()}, summary)
                 : ValuesOfFiniteStrains<false, false>(lamStrains, largest, PointRuns{values.data()}, summary)))
            return summary;
        double plyStrain[3];
        double plyStress[3];
        double lamStress[3];
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            const double* lamStrain = lamStrains[p].data();
            // A point with the strains of the point before it, bit for bit
            // (those of a load without curvature), has its values: the
            // products are those of the same vectors.
            if (p == 0 || !SameBits(lamStrains[p], lamStrains[p - 1])) {
                // The products write each of their values (their matrices
                // are not null here); the values not computed are undefined.
                bool zero = true;
                bool defined = false;
                bool stresses = false, laminate = false;
                if (AllDefined(lamStrain)) {
                    zero = MultiplyPointVector(toPly_, lamStrain, plyStrain);
                    if (stiffnessKnown_ && AllDefined(plyStrain)) {
                        stresses = true;
                        zero = MultiplyPointVector(stiffness_, plyStrain, plyStress) && zero;
                        if (laminateStresses) {
                            laminate = true;
                            zero = MultiplyPointVector(toLaminate_, plyStress, lamStress) && zero;
                            defined = AllDefined(plyStress) && AllDefined(lamStress);
                        } else {
                            defined = AllDefined(plyStress);
                        }
                    }
                } else {
                    std::fill(plyStrain, plyStrain + 3, DBL_MAX);
                    for (int c = 0; c < 3; ++c)
                        zero = zero && (lamStrain[c] == 0.0 || !IsDefined(lamStrain[c]));
                }
                if (!stresses)
                    std::fill(plyStress, plyStress + 3, DBL_MAX);
                if (!laminate)
                    std::fill(lamStress, lamStress + 3, DBL_MAX);
                summary.zero = summary.zero && zero;
                summary.defined = summary.defined && defined;
            }
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) {
                values[PointSlot(0, LaminateAxes[c], p)] = lamStrain[c];
                values[PointSlot(0, PlyAxes[c], p)] = plyStrain[c];
                values[PointSlot(1, LaminateAxes[c], p)] = lamStress[c];
                values[PointSlot(1, PlyAxes[c], p)] = plyStress[c];
            }
        }
        return summary;
    }

    // The bits but the sign of the strains' largest magnitude when all are
    // finite and defined (FiniteAndDefined), which are below FiniteLimit and
    // 0 when all are 0 (of either sign, AllZero), else FiniteLimit. Taken two
    // at a time.
    static uint64_t LargestMagnitudeBits(const PointStrains& lamStrains)
    {
        static_assert(sizeof(PointStrains) == 9 * sizeof(double), "nine values one after another");
        const double* v = lamStrains[0].data();
        Pair pairs[4];
        std::memcpy(pairs, v, sizeof pairs);
        return LargestMagnitudeBits(pairs, v[8]);
    }

    // LargestMagnitudeBits of nine values: four pairs and the last.
    [[gnu::always_inline]] static uint64_t LargestMagnitudeBits(const Pair (&pairs)[4], double lastValue)
    {
        const Pair limit = {DBL_MAX, DBL_MAX};
        LaneMask finite = {-1, -1};
        Pair most = {0.0, 0.0};
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const Pair magnitude = LaneAbs(pairs[k]);
            finite &= magnitude < limit;
            most = magnitude > most ? magnitude : most;
        }
        const double last = std::fabs(lastValue);
        if ((finite[0] & finite[1]) == 0 || !(last < DBL_MAX))
            return FiniteLimit;
        // Magnitudes below DBL_MAX compare as their bits do.
        const double largest = std::max(std::max(most[0], most[1]), last);
        return std::bit_cast<uint64_t>(largest) << 1;
    }
    static constexpr uint64_t FiniteLimit = std::bit_cast<uint64_t>(DBL_MAX) << 1;

    // LargestMagnitudeBits of a layer's strains (StrainsAt) that are known
    // finite and below DBL_MAX in magnitude (no NaN among them), from the
    // top's and the bottom's alone, the first three pairs: each strain of
    // the middle lies between the top's and the bottom's, as its depth
    // (zt + zb) / 2 does (rounding keeps the order of z kappa and of
    // eps0 + z kappa), and so does its magnitude below theirs.
    [[gnu::always_inline]] static uint64_t LargestMagnitudeBitsOfBounded(const Pair (&pairs)[4])
    {
        auto larger = [](Pair x, Pair y) { return x > y ? x : y; };
        const Pair most = larger(larger(LaneAbs(pairs[0]), LaneAbs(pairs[1])), LaneAbs(pairs[2]));
        return std::bit_cast<uint64_t>(std::max(most[0], most[1])) << 1;
    }

    // The bound of the magnitudes of a mid-plane's strains and curvatures
    // and of a layer's depths under which the strains eps0 + z kappa are
    // finite and below DBL_MAX in magnitude: |z kappa| <= 2^1000 (rounding
    // keeps a product of bounded factors at most the bound's square, which is
    // a double), and |eps0 + z kappa| < 2^1001. The middle (zt + zb) / 2 of
    // two bounded depths is bounded as well. A NaN is not bounded.
    static constexpr double StrainFactorBound = 0x1p500;

    // Of nine values: whether all are 0 (of either sign), whether all are
    // finite and strictly between -DBL_MAX and DBL_MAX, whether none is
    // DBL_MAX (IsDefined).
    struct ThreeByThree {
        bool zero, finite, defined;
    };
    static ThreeByThree BoundsOf(const PointStrains& values)
    {
        static_assert(sizeof(PointStrains) == 9 * sizeof(double), "nine values one after another");
        return BoundsOf(values[0].data());
    }

    // BoundsOf of nine values one after another.
    static ThreeByThree BoundsOf(const double* v)
    {
        const Pair limit = {DBL_MAX, DBL_MAX};
        LaneMask zero = {-1, -1}, finite = {-1, -1}, defined = {-1, -1};
#pragma GCC unroll 4
        for (int k = 0; k < 8; k += 2) {
            Pair pair;
            std::memcpy(&pair, v + k, sizeof pair);
            zero &= pair == 0.0;
            finite &= LaneAbs(pair) < limit;
            defined &= pair != limit;
        }
        return {(zero[0] & zero[1]) != 0 && v[8] == 0.0, (finite[0] & finite[1]) != 0 && std::fabs(v[8]) < DBL_MAX,
                (defined[0] & defined[1]) != 0 && v[8] != DBL_MAX};
    }

    // Values' point values of strains that KeepsZero does not keep, whose
    // LargestMagnitudeBits are given, each written as 0 + the value into the
    // places of sum, with Values' summary.
    [[gnu::always_inline]] PointSummary PlusZeroValues(const PointStrains& lamStrains, uint64_t largest,
                                                       PointRuns sum, bool laminateStresses) const
    {
        PointSummary summary;
        if (stiffnessKnown_ && largest < FiniteLimit &&
            (laminateStresses ? ValuesOfFiniteStrains<true, true>(lamStrains, largest, sum, summary)
                              : ValuesOfFiniteStrains<false, true>(lamStrains, largest, sum, summary)))
            return summary;
        PointValues values;
        summary = Values(lamStrains, values, laminateStresses);
        // Two values at a time: each lane is added as the double alone.
        const Pair zero = {0.0, 0.0};
#pragma GCC unroll 18
        for (int v = 0; v < POINT_VALUE_COUNT; v += 2) {
            Pair pair;
            std::memcpy(&pair, values.data() + v, sizeof pair);
            pair = zero + pair;
            std::memcpy(&sum[v], &pair, sizeof pair);
        }
        return summary;
    }

    // PlusZeroValues without the laminate-axis stresses of strains that are
    // all finite and below StrainFactorBound squared in magnitude, not all 0,
    // their largest magnitude's bits given, taken for the three points at
    // once: strains[c] holds component c (x, y, s) of the bottom, middle and
    // top (and the top again). The values are those of ValuesOfFiniteStrains,
    // each lane's products those MultiplyFinite takes. False, with nothing
    // of it to be used, where a check of a lane fails or a matrix is not
    // finite: PlusZeroValues takes the strains then.
    [[gnu::always_inline]] bool PlusZeroPlyValuesAcrossPoints(const Quad (&strains)[3], uint64_t largest,
                                                              PointRuns sum, PointSummary& summary) const
    {
        if (!acrossPoints_)
            return false;
        // The checks of both products are taken at the end: the stiffness
        // times ply strains that a check fails is computed for nothing, and
        // harmlessly, as every product and sum of doubles is.
        QuadMask kept = {-1, -1, -1, -1};
        Quad ply[3];
        switch (toPlyRows_.pattern) {
        case RowsAcrossPoints::Straight:
            ProductAcrossPoints<RowsAcrossPoints::Straight>(toPlyRows_, strains, ply, kept);
            break;
        case RowsAcrossPoints::Crossed:
            ProductAcrossPoints<RowsAcrossPoints::Crossed>(toPlyRows_, strains, ply, kept);
            break;
        case RowsAcrossPoints::Diagonal:
            ProductAcrossPoints<RowsAcrossPoints::Diagonal>(toPlyRows_, strains, ply, kept);
            break;
        default:
            ProductAcrossPoints<RowsAcrossPoints::Other>(toPlyRows_, strains, ply, kept);
            break;
        }
        const double largestStrain = std::bit_cast<double>(largest >> 1);
        if (!SurelyFinite(largestStrain, plyStrainScale_)) {
            const Quad limit = QuadOf(DBL_MAX);
            kept &= (QuadAbs(ply[0]) < limit) & (QuadAbs(ply[1]) < limit) & (QuadAbs(ply[2]) < limit);
        }
        Quad stress[3];
        if (stiffnessRows_.pattern == RowsAcrossPoints::Orthotropic)
            ProductAcrossPoints<RowsAcrossPoints::Orthotropic>(stiffnessRows_, ply, stress, kept);
        else
            ProductAcrossPoints<RowsAcrossPoints::Other>(stiffnessRows_, ply, stress, kept);
        if (!AllLanes(kept))
            return false;
        summary.zero = largest == 0 && toPly_.finite && stiffness_.finite;
        if (SurelyFinite(largestStrain, plyStressScale_)) {
            summary.defined = true;
        } else {
            const Quad undefined = QuadOf(DBL_MAX);
            summary.defined = AllLanes((stress[0] != undefined) & (stress[1] != undefined) & (stress[2] != undefined));
        }
        // Each component's values of the bottom, middle and top lie one after
        // another (PointSlot): the ply-axis strains and stresses first in
        // their runs, the laminate-axis strains after them, the laminate-axis
        // stresses after the ply stresses. A store of four lanes writes into
        // the next component's first place, which a later store writes again.
        static_assert(PointSlot(0, 0, 1) == 0 && PointSlot(0, 0, 2) == 1 && PointSlot(0, 0, 0) == 2 &&
                          PointSlot(0, 1, 1) == 3 && PointSlot(0, 2, 1) == 6 && PointSlot(1, 0, 1) == PointRuns::HALF,
                      "the points bottom, middle, top one after another; ply axes first");
        static_assert(LaminateAxes[2] == 3 && LaminateAxes[0] == 4 && LaminateAxes[1] == 5,
                      "the laminate axes s, x, y after the ply axes");
        const Quad zero = {0.0, 0.0, 0.0, 0.0};
        StoreFour(sum.strains, ply[0]);
        StoreFour(sum.strains + 3, ply[1]);
        StoreFour(sum.strains + 6, ply[2]);
        StoreFour(sum.strains + 9, zero + strains[2]);
        StoreFour(sum.strains + 12, zero + strains[0]);
        StoreThree(sum.strains + 15, zero + strains[1]);
        StoreFour(sum.stresses, stress[0]);
        StoreFour(sum.stresses + 3, stress[1]);
        StoreFour(sum.stresses + 6, stress[2]);
        const Quad undefined = QuadOf(DBL_MAX);
        StoreFour(sum.stresses + 9, undefined);
        StoreFour(sum.stresses + 13, undefined);
        sum.stresses[17] = DBL_MAX;
        return true;
    }

private:
    // True when the products of strains whose largest magnitude is given,
    // through matrices whose RowMagnitudeBound (multiplied in turn) is the
    // scale, are surely finite and defined (FiniteAndDefined): their scaled
    // bound is at most DBL_MAX / 4. Each value of a product is a sum from +0
    // of at most three rounded products, each within a factor 1 + 2^-53 of
    // its magnitude, as each sum is, or 0 (the cut), and the scale is below
    // the exact one by such factors at most: the products' magnitudes stay
    // below twice the bound, far from DBL_MAX (and underflow only moves
    // them by less than the smallest normal double). A scale that is not
    // finite, or a bound that is not, checks nothing.
    static bool SurelyFinite(double largestStrain, double scale)
    {
        return largestStrain * scale <= DBL_MAX / 4.0;
    }

    // The products of a matrix and each point's vector into out: a point
    // whose vector is that of the point before it, bit for bit (same), takes
    // that point's product.
    [[gnu::always_inline]] static void PointProducts(const PointMatrix& matrix, const RowLanes& lanes,
                                                     const PointStrains& in, const bool (&same)[3], PointStrains& out)
    {
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            if (same[p])
                out[p] = out[p - 1];
            else
                MultiplyFinite(matrix, lanes, in[p].data(), out[p].data());
        }
    }

    // True when every strain is finite and defined; -DBL_MAX, which is
    // both, counts as neither here.
    static bool FiniteAndDefined(const PointStrains& lamStrains)
    {
        // Strictly between -DBL_MAX and DBL_MAX, which an infinity and a NaN
        // are not.
        return BoundsOf(lamStrains).finite;
    }

    // Values of strains that are all finite and defined, with the stiffness
    // known, when their ply-axis strains and, with laminateStresses, their
    // ply stresses are all finite and defined as well: the products of
    // Values, whose checks of each point's vectors hold throughout, into the
    // summary. Without laminateStresses the laminate-axis stresses are
    // undefined. False, with nothing of it to be used, for other values.
    // With PlusZero each value is written as 0 + it (see PlusZeroValues).
    // largest is LargestMagnitudeBits of the strains.
    template <bool LaminateStresses, bool PlusZero>
    [[gnu::always_inline]] bool ValuesOfFiniteStrains(const PointStrains& lamStrains, uint64_t largest,
                                                      PointRuns values, PointSummary& summary) const
    {
        // 0 + x is x for the products: each is a sum from +0 (see
        // MultiplyPointVector), never -0, with a NaN only as its sums
        // leave it, quiet. The laminate-axis strains are sums that may be -0.
        auto put = [](double x) { return PlusZero ? 0.0 + x : x; };
        // A point with the strains of the point before it, bit for bit, has
        // its products.
        const bool same[3] = {false, SameBits(lamStrains[1], lamStrains[0]), SameBits(lamStrains[2], lamStrains[1])};
        // The products that the strains' largest magnitude and the scales
        // show finite and defined are not checked.
        const double largestStrain = std::bit_cast<double>(largest >> 1);
        PointStrains plyStrains, plyStresses, lamStresses;
        PointProducts(toPly_, toPlyLanes_, lamStrains, same, plyStrains);
        if (!SurelyFinite(largestStrain, plyStrainScale_) && !FiniteAndDefined(plyStrains))
            return false;
        const bool plyStressesFinite = SurelyFinite(largestStrain, plyStressScale_);
        if constexpr (!LaminateStresses) {
            // The ply stresses go straight to their places, the first nine
            // of the stresses' run, those of a point's components three
            // apart.
            constexpr int Apart = PointSlot(1, PlyAxes[1], 0) - PointSlot(1, PlyAxes[0], 0);
            static_assert(Apart == 3 && PointSlot(1, PlyAxes[2], 0) - PointSlot(1, PlyAxes[1], 0) == Apart &&
                              PointSlot(1, PlyAxes[0], 1) == PointRuns::HALF,
                          "a point's ply stresses three apart, first of their run");
#pragma GCC unroll 3
            for (int p = 0; p < 3; ++p) {
                double* at = &values[PointSlot(1, PlyAxes[0], p)];
                if (same[p]) {
                    const double* before = &values[PointSlot(1, PlyAxes[0], p - 1)];
                    at[0] = before[0];
                    at[Apart] = before[Apart];
                    at[2 * Apart] = before[2 * Apart];
                } else {
                    MultiplyFinite<Apart>(stiffness_, stiffnessLanes_, plyStrains[p].data(), at);
                }
            }
            summary.defined = plyStressesFinite || BoundsOf(values.stresses).defined;
        } else {
            PointProducts(stiffness_, stiffnessLanes_, plyStrains, same, plyStresses);
            if (!plyStressesFinite && !FiniteAndDefined(plyStresses))
                return false;
            PointProducts(toLaminate_, toLaminateLanes_, plyStresses, same, lamStresses);
            summary.defined = SurelyFinite(largestStrain, lamStressScale_) || BoundsOf(lamStresses).defined;
        }
        // Values takes the shortcut of a zero vector for every product
        // when the strains are all 0 and each matrix is finite: the ply
        // strains and stresses are +0 then. Else some product of nonzero
        // strains, or of a matrix that is not finite, takes none.
        summary.zero = largest == 0 && toPly_.finite && stiffness_.finite && (!LaminateStresses || toLaminate_.finite);
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p)
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) {
                values[PointSlot(0, LaminateAxes[c], p)] = put(lamStrains[p][c]);
                values[PointSlot(0, PlyAxes[c], p)] = plyStrains[p][c];
                values[PointSlot(1, LaminateAxes[c], p)] = LaminateStresses ? lamStresses[p][c] : DBL_MAX;
                if constexpr (LaminateStresses)
                    values[PointSlot(1, PlyAxes[c], p)] = plyStresses[p][c];
            }
        return true;
    }

    double phi_;
    bool hasStiffness_;
    std::array<double, 9> stiffnessValues_;
    // RowMagnitudeBound of the rotation to the ply, of it and the stiffness
    // in turn, and of those and the rotation back (see SurelyFinite).
    double plyStrainScale_ = HUGE_VAL, plyStressScale_ = HUGE_VAL, lamStressScale_ = HUGE_VAL;
    PlyRotation rotation_;
    PointMatrix toPly_, toLaminate_;
    PointMatrix stiffness_;
    bool stiffnessKnown_ = false;
    bool zeroKept_ = false;  // zero strains give zeroValues_
    PointValues zeroValues_; // but for the laminate-axis strains
    // Whether the stresses' half of zeroValues_ is filled, and for a
    // stiffness known (+0) or not (undefined).
    bool zeroStressesFilled_ = false;
    bool zeroStressesKnown_ = false;
    RowLanes toPlyLanes_, toLaminateLanes_, stiffnessLanes_;
    RowsAcrossPoints toPlyRows_, stiffnessRows_;
    // The stiffness is known and both matrices' rows usable.
    bool acrossPoints_ = false;
};

static_assert(std::is_trivially_destructible_v<LayerOptics>, "optics are made over each other");

// A mid-plane's strains and curvatures paired as the strains of a layer's
// three points pair them when taken two at a time one after another
// ([point][x, y, s]): the top's x and y, the top's s and the bottom's x, the
// bottom's y and s, the middle's x and y, and the middle's s alone.
struct MidPlaneLanes {
    Pair eps01, eps20, eps12;
    Pair kappa01, kappa20, kappa12;

    explicit MidPlaneLanes(const MidPlane& midPlane)
        : eps01{midPlane.eps0[0], midPlane.eps0[1]}, eps20{midPlane.eps0[2], midPlane.eps0[0]},
          eps12{midPlane.eps0[1], midPlane.eps0[2]}, kappa01{midPlane.kappa[0], midPlane.kappa[1]},
          kappa20{midPlane.kappa[2], midPlane.kappa[0]}, kappa12{midPlane.kappa[1], midPlane.kappa[2]}
    {
    }
};

// A layer's depths paired as MidPlaneLanes: the top twice, the top and the
// bottom, the bottom twice, the middle (zt + zb) / 2 twice.
// With whether both depths are within LayerOptics::StrainFactorBound.
// With the bottom, middle and top (and the top again) one after another,
// the lanes of a Quad.
struct PointDepths {
    Pair top, topBottom, bottom, middle;
    bool bounded;
    double points[4];

    PointDepths(double zt, double zb)
    {
        const double zm = (zt + zb) / 2.0;
        points[0] = zb;
        points[1] = zm;
        points[2] = zt;
        points[3] = zt;
        top = Pair{zt, zt};
        topBottom = Pair{zt, zb};
        bottom = Pair{zb, zb};
        middle = Pair{zm, zm};
        const Pair bound = {LayerOptics::StrainFactorBound, LayerOptics::StrainFactorBound};
        const LaneMask within = LaneAbs(topBottom) <= bound;
        bounded = (within[0] & within[1]) != 0;
    }
};

// MidPlane::AtDefinedDepths of the mid-plane at the depths into strains, two
// at a time (each lane is eps0 + z kappa as the double alone), with their
// LayerOptics::LargestMagnitudeBits. With boundedMidPlane, the mid-plane's
// values are within LayerOptics::StrainFactorBound: with bounded depths too,
// the strains need no check of their finiteness.
[[gnu::always_inline]] inline uint64_t StrainsAt(const MidPlaneLanes& midPlane, const PointDepths& z,
                                                 PointStrains& strains, bool boundedMidPlane)
{
    static_assert(sizeof(PointStrains) == 9 * sizeof(double), "nine values one after another");
    const Pair pairs[4] = {
        midPlane.eps01 + z.top * midPlane.kappa01,
        midPlane.eps20 + z.topBottom * midPlane.kappa20,
        midPlane.eps12 + z.bottom * midPlane.kappa12,
        midPlane.eps01 + z.middle * midPlane.kappa01,
    };
    const double last = midPlane.eps20[0] + z.middle[0] * midPlane.kappa20[0];
    double* v = strains[0].data();
    std::memcpy(v, pairs, sizeof pairs);
    v[8] = last;
    if (boundedMidPlane && z.bounded)
        return LayerOptics::LargestMagnitudeBitsOfBounded(pairs);
    return LayerOptics::LargestMagnitudeBits(pairs, last);
}

// The mid-planes of both parts' mechanical loads (steps 2 and 5) as the
// actual loads alone take them, with whether each is zero.
// With whether each one's values are within LayerOptics::StrainFactorBound.
// With each one's strains and curvatures as they are (x, y, s).
struct ActualLoadMidPlanes {
    MidPlaneLanes lanes[2];
    bool zero[2];
    bool bounded[2];
    double eps0[2][3], kappa[2][3];
    // Bounded and not zero: the strains at bounded depths may be taken
    // across the points (StrainsAcrossPoints).
    bool acrossPoints[2];

    ActualLoadMidPlanes(const MidPlane& variable, const MidPlane& constant)
        : lanes{MidPlaneLanes{variable}, MidPlaneLanes{constant}}, zero{variable.zero, constant.zero},
          bounded{Bounded(lanes[0]), Bounded(lanes[1])},
          acrossPoints{bounded[0] && !zero[0], bounded[1] && !zero[1]}
    {
        for (int c = 0; c < 3; ++c) {
            eps0[0][c] = variable.eps0[c];
            eps0[1][c] = constant.eps0[c];
            kappa[0][c] = variable.kappa[c];
            kappa[1][c] = constant.kappa[c];
        }
    }

    // The part's strains at the depths' points, as Quads of each component
    // (each lane eps0 + z kappa as the double alone, as StrainsAt), with
    // their LayerOptics::LargestMagnitudeBits. Both the mid-plane and the
    // depths are bounded (see StrainsAt).
    [[gnu::always_inline]] uint64_t StrainsAcrossPoints(int part, const PointDepths& depths, Quad (&strains)[3]) const
    {
        Quad z;
        std::memcpy(&z, depths.points, sizeof z);
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c)
            strains[c] = QuadOf(eps0[part][c]) + z * QuadOf(kappa[part][c]);
        // Bounded strains are finite and below DBL_MAX in magnitude: their
        // largest magnitude's bits order as the magnitudes do.
        const Quad a = QuadAbs(strains[0]), b = QuadAbs(strains[1]), c = QuadAbs(strains[2]);
        const Quad ab = a > b ? a : b;
        const Quad most = ab > c ? ab : c;
        return std::bit_cast<uint64_t>(std::max(std::max(most[0], most[1]), std::max(most[2], most[3]))) << 1;
    }

private:
    // Its pairs eps01 and eps20 hold every strain, kappa01 and kappa20
    // every curvature.
    static bool Bounded(const MidPlaneLanes& midPlane)
    {
        const Pair bound = {LayerOptics::StrainFactorBound, LayerOptics::StrainFactorBound};
        const LaneMask within = (LaneAbs(midPlane.eps01) <= bound) & (LaneAbs(midPlane.eps20) <= bound) &
                                (LaneAbs(midPlane.kappa01) <= bound) & (LaneAbs(midPlane.kappa20) <= bound);
        return (within[0] & within[1]) != 0;
    }
};

// The optics of a pass's layers, one for each angle and stiffness met (the
// last few of them kept), each made on first use in storage that is left
// uninitialised until then.
// Entries are made over earlier ones without destroying them.
static_assert(std::is_trivially_destructible_v<LayerOptics>);

class OpticsCache {
public:
    OpticsCache() {}
    OpticsCache(const OpticsCache&) = delete;
    OpticsCache& operator=(const OpticsCache&) = delete;
    ~OpticsCache() {}

    // The optics of the inputs, valid until the next call. The entry that
    // served the layer at the place (of a pass's layers) last is tried
    // first: a pass mostly meets its layers' inputs again. A stiffness mark
    // other than 0 is given only to inputs with the same stiffness, bit for
    // bit (and whether they have one); an entry made from or found for
    // inputs of a mark takes inputs of that mark at its angle without a
    // look at their stiffness.
    // The entry of the hint taken at once is looked at in line.
    // So is the entry made in place of the hint's for the layer that it
    // served when that one missed (a layer of the angle met before it in
    // the pass, with the new stiffness).
    [[gnu::always_inline]] const LayerOptics& For(const LayerResponseInputs& inputs, size_t layer,
                                                  uint64_t stiffnessMark = 0)
    {
        uint8_t& hint = layer < HINTS ? hints_[layer] : spareHint_;
        if (hint < count_ && stiffnessMark != 0) {
            if (marks_[hint] == stiffnessMark && entries_[hint].AtAngle(inputs.phi))
                return entries_[hint];
            const uint8_t renewed = renewed_[hint];
            if (renewed < count_ && marks_[renewed] == stiffnessMark && entries_[renewed].AtAngle(inputs.phi)) {
                hint = renewed;
                return entries_[renewed];
            }
        }
        return Find(inputs, layer, stiffnessMark);
    }

private:
    // For, but for the entry of the hint taken at once.
    [[gnu::noinline]] const LayerOptics& Find(const LayerResponseInputs& inputs, size_t layer, uint64_t stiffnessMark)
    {
        uint8_t& hint = layer < HINTS ? hints_[layer] : spareHint_;
        // An entry of the mark at the angle, where the hint is not (a layer
        // of a stiffness met first at another layer); else one of the mark
        // at another angle, which has the stiffness.
        // Of the entries, only those given the newest mark (newestMarked_)
        // may carry it, and none a newer one.
        const LayerOptics* sameStiffness = nullptr;
        unsigned candidates = 0;
        if (stiffnessMark == newestMark_)
            candidates = newestMarked_;
        else if (stiffnessMark < newestMark_)
            candidates = (1u << count_) - 1;
        if (stiffnessMark != 0)
            for (; candidates != 0; candidates &= candidates - 1)
                if (const int k = std::countr_zero(candidates); marks_[k] == stiffnessMark) {
                    if (entries_[k].AtAngle(inputs.phi)) {
                        hint = static_cast<uint8_t>(k);
                        return entries_[k];
                    }
                    sameStiffness = &entries_[k];
                }
        // An entry made from the inputs, unless the mark is fresh: then one
        // would carry it and have been found.
        if (stiffnessMark == 0 || stiffnessMark != freshMark_) {
            if (hint < count_ && entries_[hint].MadeFrom(inputs)) {
                Mark(hint, stiffnessMark);
                return entries_[hint];
            }
            bool stiffnessHeld = false;
            for (int k = 0; k < count_; ++k)
                if (entries_[k].HasStiffnessOf(inputs)) {
                    if (entries_[k].AtAngle(inputs.phi)) {
                        hint = static_cast<uint8_t>(k);
                        Mark(k, stiffnessMark);
                        return entries_[k];
                    }
                    stiffnessHeld = true;
                }
            // No entry holds the stiffness: the one made now carries the
            // mark, and so does every one that takes it while it stays
            // fresh.
            if (!stiffnessHeld && stiffnessMark != 0)
                freshMark_ = stiffnessMark;
        }
        if (hint < CAPACITY)
            renewed_[hint] = static_cast<uint8_t>(next_);
        hint = static_cast<uint8_t>(next_);
        Mark(next_, stiffnessMark);
        // Optics of the angle with another stiffness (a ply's, changed since)
        // keep or lend their rotations: the entry the new one takes the place
        // of takes the stiffness alone when it is of the angle.
        LayerOptics* entry = &entries_[next_];
        const LayerOptics* sameAngle = nullptr;
        if (next_ < count_ && entry->AtAngle(inputs.phi)) {
            // The entry is not of the mark: it would have been found.
            if (sameStiffness != nullptr)
                entry->Retake(inputs, *sameStiffness);
            else
                entry->Retake(inputs);
        } else {
            for (int k = 0; k < count_ && sameAngle == nullptr; ++k)
                if (entries_[k].AtAngle(inputs.phi))
                    sameAngle = &entries_[k];
            if (sameAngle != nullptr)
                entry = new (entry) LayerOptics(inputs, *sameAngle);
            else
                entry = new (entry) LayerOptics(inputs);
        }
        next_ = (next_ + 1) % CAPACITY;
        count_ = std::min(count_ + 1, CAPACITY);
        return *entry;
    }

public:
    // Forgets every entry.
    void Clear()
    {
        count_ = 0;
        next_ = 0;
        freshMark_ = 0;
        newestMarked_ = 0;
    }

private:
    // Gives the entry the mark: a mark other than the fresh one may be that
    // of inputs with the fresh mark's stiffness (a mark of 0 is of any),
    // which no longer is fresh then.
    void Mark(int k, uint64_t stiffnessMark)
    {
        marks_[k] = stiffnessMark;
        if (stiffnessMark != freshMark_)
            freshMark_ = 0;
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        if (stiffnessMark > newestMark_) {
            newestMark_ = stiffnessMark;
            newestMarked_ = bit;
        } else if (stiffnessMark == newestMark_) {
            newestMarked_ |= bit;
        } else {
            newestMarked_ &= static_cast<uint8_t>(~bit);
        }
    }

    static constexpr int CAPACITY = 8;
    static constexpr size_t HINTS = 64;
    union {
        LayerOptics entries_[CAPACITY]; // the first count_ are made
    };
    int count_ = 0;
    int next_ = 0;
    std::array<uint8_t, HINTS> hints_{};
    uint8_t spareHint_ = 0;
    std::array<uint64_t, CAPACITY> marks_{}; // the stiffness marks of the entries
    // Of each entry, the one made last for a layer that it was the hint of.
    std::array<uint8_t, CAPACITY> renewed_{};
    // A mark (not 0) whose stiffness no entry without the mark holds, else 0.
    uint64_t freshMark_ = 0;
    // The newest mark given to an entry, and the entries that carry it, a
    // bit each (marks only grow: see StiffnessMarks).
    uint64_t newestMark_ = 0;
    uint8_t newestMarked_ = 0;
    static_assert(CAPACITY <= 8, "a bit an entry");
};

} // namespace layerpoints

#pragma GCC diagnostic pop
