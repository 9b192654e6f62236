// Tests of the laminate stiffness against classical laminate theory written out
// here (Jones, Mechanics of Composite Materials, section 4.2) for textbook
// laminates, the class codes, the exact zeros of the cancellation-safe sums,
// the failure of a singular stiffness and the result cache.
#include "laminate/laminate_fixture.h"
#include "laminate/laminate_internal.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// One layer of a laminate for the expected values.
struct Ply {
    double theta;
    double t;
};

// Each matrix is 3 x 3 and row by row, in the order 11, 12, 16, 21, 22, 26, 61, 62, 66, so index 2
// is the 16 term and index 8 the 66 term. The empty braces set them to zero, which the running
// sums below depend on.
struct ABD {
    std::array<double, 9> A{}, B{}, D{};
};

// A = sum Qbar t, B = 1/2 sum Qbar (zb^2 - zt^2), D = 1/3 sum Qbar (zb^3 - zt^3)
// with z growing downward from -h/2 (plus the offset) at the top surface;
// the laminate is turned by rotation degrees.
ABD ClassicalLaminate(const std::vector<Ply>& layers, double rotation = 0.0, double offset = 0.0)
{
    double h = 0;
    for (const Ply& layer : layers)
        h += layer.t;
    ABD m;
    // Two layers of 0.125 mm give h = 0.25 mm and a start at -0.125 mm, so the mid-plane lies at z
    // = 0. An offset moves all the interfaces by the same amount.
    double zTop = -h / 2 + offset;
    for (const Ply& layer : layers) {
        double zBottom = zTop + layer.t;
        std::array<double, 9> Qbar = QbarAt(CarbonEpoxy, layer.theta + rotation);
        for (int i = 0; i < 9; ++i) {
            // A uses just the difference of the two z values, so an offset leaves it unchanged
            // apart from rounding, while the squares and cubes of B and D do feel it.
            m.A[i] += Qbar[i] * (zBottom - zTop);
            m.B[i] += Qbar[i] * (zBottom * zBottom - zTop * zTop) / 2;
            m.D[i] += Qbar[i] * (zBottom * zBottom * zBottom - zTop * zTop * zTop) / 3;
        }
        zTop = zBottom;
    }
    return m;
}

// The inverse of an n x n matrix by Gauss-Jordan elimination with partial
// pivoting.
std::vector<double> Inverse(std::vector<double> a, int n)
{
    // x starts as the identity and receives every row operation that a receives, so when a has
    // become the identity, x is the inverse. Since a is passed by value, the caller's matrix is
    // left as it was.
    std::vector<double> x(n * n, 0.0);
    for (int i = 0; i < n; ++i)
        x[i * n + i] = 1;
    for (int col = 0; col < n; ++col) {
        // The row with the largest magnitude in this column, at or below the diagonal, becomes the
        // pivot row. This avoids dividing by a zero or tiny diagonal element when a better one is
        // available, and keeps rounding small.
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        for (int j = 0; j < n; ++j) {
            std::swap(a[col * n + j], a[pivot * n + j]);
            std::swap(x[col * n + j], x[pivot * n + j]);
        }
        // The pivot is copied first because the loop overwrites it when j reaches col; dividing by
        // the element itself would leave the later columns unscaled.
        double p = a[col * n + col];
        for (int j = 0; j < n; ++j) {
            a[col * n + j] /= p;
            x[col * n + j] /= p;
        }
        // The column is cleared above the pivot as well as below it, so no back substitution is
        // needed at the end.
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            // As with the pivot, the factor is saved before the loop sets this very element to
            // zero at j == col.
            double f = a[r * n + col];
            for (int j = 0; j < n; ++j) {
                a[r * n + j] -= f * a[col * n + j];
                x[r * n + j] -= f * x[col * n + j];
            }
        }
    }
    return x;
}

// Gives the size of a matrix as the scale for its tolerances. It is 0 for a zero matrix, and fmax
// passes over a NaN element instead of returning it.
double MaxAbs(const std::array<double, 9>& m)
{
    double largest = 0;
    for (double value : m)
        largest = std::fmax(largest, std::fabs(value));
    return largest;
}

// The common layer thickness, 0.125 mm in metres. With moduli in pascals, A comes out in N/m, B in
// N and D in N m.
constexpr double T = 0.125e-3;

// Gives every layer the thickness T, listed from the top surface down; cases with mixed
// thicknesses spell out their Ply lists instead.
std::vector<Ply> Layers(std::initializer_list<double> angles)
{
    std::vector<Ply> layers;
    for (double angle : angles)
        layers.push_back({angle, T});
    return layers;
}

// Each test starts with one ply named "CE" and one laminate. Build fills the laminate, the test
// calls LamCalc2DStiff, and the static helpers then read whichever result that call left current.
class StiffnessTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ply = MakePly("CE");
        laminate = MakeLaminate();
    }

    // Replaces the lay-up by the layers and rebuilds the stack.
    void Build(const std::vector<Ply>& layers)
    {
        // The old layer records go first, since otherwise the new layers would be added to the
        // previous lay-up when a test calls Build more than once.
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        // Layer is given no laminate, so the one to fill has to be the current item before the
        // first layer is made.
        SetCurrentItem(laminate);
        for (const Ply& layer : layers)
            Layer("CE", layer.theta, layer.t);
        RebuildLaminateLayers(1, 0);
    }

    // The answer changes with each LamCalc2DStiff call, so values to be compared across two calls
    // have to be read before the second one.
    static Handle Result()
    {
        return GetCurrentItem(IT_LAMRES);
    }

    // Looks the current result up afresh at each use, so it follows the latest computation rather
    // than holding on to a result that may have been dropped.
    static const double* Matrix(int var)
    {
        return static_cast<const double*>(GetItemVarPtr(var, Result()));
    }

    // The scale goes along with each element because a tolerance relative to an expected value of
    // 0 would leave no room for rounding.
    static void ExpectMatrix(int var, const std::array<double, 9>& expected, double scale, const std::string& what)
    {
        for (int i = 0; i < 9; ++i)
            ExpectRelative(Matrix(var)[i], expected[i], 1e-6, scale, what + " element " + std::to_string(i));
    }

    // The handle of the ply "CE". A test that replaces the ply has to look it up again by name.
    Handle ply = nullptr;
    Handle laminate = nullptr;
};

// ---------------------------------------------------------------------------
// Textbook laminates
// ---------------------------------------------------------------------------

TEST_F(StiffnessTest, TextbookLaminatesMatchClassicalLaminateTheory)
{
    struct Case {
        const char* label;
        std::vector<Ply> layers;
        // Asks for a B that is exactly 0, not merely small.
        bool symmetric;
        // Asks for exact zeros in A16 and A26. [0/90] counts as balanced here because neither 0
        // nor 90 degrees has a 16 or 26 term.
        bool balanced;
        // The letters after A, B and D are the codes of the three blocks. [0/90]s gives AseBoDs:
        // A11 equals A22 (se), B is zero (o), and the outer 0 degree layers make D11 differ from
        // D22 (s). A null pointer skips the comparison.
        const char* classCode;
    };
    const Case cases[] = {
        {"cross-ply [0/90]s", Layers({0, 90, 90, 0}), true, true, "AseBoDs"},
        {"quasi-isotropic [0/45/-45/90]s", Layers({0, 45, -45, 90, 90, -45, 45, 0}), true, true, "AqBoDf"},
        {"angle-ply [45/-45]2", Layers({45, -45, 45, -45}), false, true, "AseBtDse"},
        {"unsymmetric [0/90]", Layers({0, 90}), false, true, "AseBlDse"},
        {"single layer", Layers({0}), true, true, "AsBoDs"},
        {"unbalanced [30/-60/10]", {{30, T}, {-60, 2 * T}, {10, T}}, false, false, nullptr},
    };
    for (const Case& c : cases) {
        Build(c.layers);
        ASSERT_EQ(LamCalc2DStiff(0.0), 1) << c.label;
        ABD expected = ClassicalLaminate(c.layers);
        double h = 0.0;
        for (const Ply& layer : c.layers)
            h += layer.t;
        ExpectMatrix(VRL_SA, expected.A, MaxAbs(expected.A), std::string(c.label) + " A");
        // For the symmetric cases the expected B is at most rounding residue and gives no usable
        // scale. A times a length has the units of B, so max|A| h is used instead.
        ExpectMatrix(VRL_SB, expected.B, MaxAbs(expected.A) * h, std::string(c.label) + " B");
        ExpectMatrix(VRL_SD, expected.D, MaxAbs(expected.D), std::string(c.label) + " D");
        // Dividing by h, and D by h^3/12, turns the stiffnesses into moduli. For the single layer
        // D11 = Q11 h^3/12, so both this line and the next give Q11.
        ExpectRelative(Matrix(VRL_NSA)[0], expected.A[0] / h, 1e-6, 0, std::string(c.label) + " A/h");
        ExpectRelative(Matrix(VRL_NSD)[0], 12 * expected.D[0] / (h * h * h), 1e-6, 0, std::string(c.label) + " 12D/h3");
        if (c.symmetric) {
            // Compared without a tolerance, because the sums in the code under test must cancel
            // completely; a residue of 1e-20 would already fail.
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(Matrix(VRL_SB)[i], 0.0) << c.label << " B element " << i << " is exactly 0";
        }
        if (c.balanced) {
            EXPECT_EQ(Matrix(VRL_SA)[2], 0.0) << c.label << " A16 is exactly 0";
            EXPECT_EQ(Matrix(VRL_SA)[5], 0.0) << c.label << " A26 is exactly 0";
        }
        if (c.classCode != nullptr) {
            EXPECT_STREQ(Text(laminate, VRL_SMClassif), c.classCode) << c.label;
        }

        // The compliance is the inverse of [[A, B], [B, D]].
        std::vector<double> ABDmatrix(36);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Row i of A goes to the top left and row i of D to the bottom right. B is
                // symmetric, so it fills both off-diagonal blocks without being transposed: for i
                // = 0, j = 2 the B16 term lands at indices 5 and 20.
                ABDmatrix[i * 6 + j] = expected.A[i * 3 + j];
                ABDmatrix[i * 6 + j + 3] = ABDmatrix[(i + 3) * 6 + j] = expected.B[i * 3 + j];
                ABDmatrix[(i + 3) * 6 + j + 3] = expected.D[i * 3 + j];
            }
        std::vector<double> inverse = Inverse(ABDmatrix, 6);
        std::array<double, 9> a, b, d;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // The blocks are read back at the same positions. The lower left block is the
                // transpose of b and is not compared.
                a[i * 3 + j] = inverse[i * 6 + j];
                b[i * 3 + j] = inverse[i * 6 + j + 3];
                d[i * 3 + j] = inverse[(i + 3) * 6 + j + 3];
            }
        ExpectMatrix(VRL_CA, a, MaxAbs(a), std::string(c.label) + " a");
        // For a symmetric laminate b is zero or rounding residue, so its own maximum cannot serve
        // as the scale. a/h has the units of b, and 1e-9 of it sets the floor.
        ExpectMatrix(VRL_CB, b, std::fmax(MaxAbs(b), 1e-9 * MaxAbs(a) / h), std::string(c.label) + " b");
        ExpectMatrix(VRL_CD, d, MaxAbs(d), std::string(c.label) + " d");
        // a11 comes from the full 6 x 6 inverse, so this is the modulus of a laminate that is free
        // to bend while it is stretched.
        ExpectRelative(GetItemDoubleVar(VRL_E_x, Result()), 1 / (h * a[0]), 1e-6, 0, std::string(c.label) + " E_x");
        ExpectRelative(GetItemDoubleVar(VRL_nu_xy, Result()), -a[1] / a[0], 1e-6, 0, std::string(c.label) + " nu_xy");
        ExpectRelative(GetItemDoubleVar(VRL_E_f_x, Result()), 12 / (h * h * h * d[0]), 1e-6, 0,
                       std::string(c.label) + " E_f_x");
        // Under a moment Mx the strain at height z is (b11 + z d11) Mx, which vanishes at z =
        // -b11/d11. The value is 0 for symmetric laminates, hence the small scale in terms of h.
        ExpectRelative(GetItemDoubleVar(VRL_zn_x, Result()), -b[0] / d[0], 1e-6, h * 1e-9,
                       std::string(c.label) + " zn_x");
        // Inverting A alone means that the curvatures are held at zero. The result differs from
        // E_x where B is not zero, as in [0/90], and agrees with it for the symmetric cases.
        std::vector<double> A0 = Inverse(std::vector<double>(expected.A.begin(), expected.A.end()), 3);
        ExpectRelative(GetItemDoubleVar(VRL_E_k_0_x, Result()), 1 / (h * A0[0]), 1e-6, 0,
                       std::string(c.label) + " E_k_0_x");
        // Bit 1 of the status marks the constants as computed; other bits may be set beside it.
        EXPECT_EQ(GetItemIntVar(Result(), VRL_EgnCalcStat) & 1, 1);
    }
}

TEST_F(StiffnessTest, UnsymmetricTwoPlyHasNegativeB11WithZDownward)
{
    Build(Layers({0, 90}));
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    // Layer 0 degrees from z = -t to 0 on top, 90 degrees from 0 to t below:
    // B11 = 1/2 t^2 (Q22 - Q11), B22 = -B11, about -1339 N for this ply.
    ReducedQ q = ReducedStiffness(CarbonEpoxy);
    double B11 = T * T / 2 * (q.Q22 - q.Q11);
    EXPECT_LT(Matrix(VRL_SB)[0], 0.0);
    ExpectRelative(Matrix(VRL_SB)[0], B11, 1e-6, 0, "B11");
    ExpectRelative(Matrix(VRL_SB)[4], -B11, 1e-6, 0, "B22");
    // A fixed number does not depend on ReducedStiffness, so an error in that helper could not
    // hide here. It is given to five digits, hence the wider tolerance.
    ExpectRelative(Matrix(VRL_SB)[0], -1339.5, 1e-3, 0, "B11 hand value");
    // Q12 and Q66 are the same at 0 and 90 degrees, and the two layers weigh them with -t^2/2 and
    // +t^2/2, so B12 and B66 cancel completely.
    EXPECT_EQ(Matrix(VRL_SB)[1], 0.0);
    EXPECT_EQ(Matrix(VRL_SB)[8], 0.0);
    // The 0 degree layer on top: a positive x-curvature moves the neutral
    // plane of x-stretching towards the stiff top layer (negative z).
    EXPECT_LT(GetItemDoubleVar(VRL_zn_x, Result()), 0.0);
}

// Lay-ups that mirror about the mid-plane only in part: the plies, the
// angles or the thicknesses of a layer and its mirror image differ, so B is
// not zero and each of its elements is summed.
TEST_F(StiffnessTest, LayUpsThatMirrorOnlyInPartKeepTheirB)
{
    constexpr PlyConstants Glass = {38.6e9, 8.27e9, 4.14e9, 0.26, T};
    MakePly("Glass", Glass);
    struct Case {
        const char* label;
        // One ply name for each entry of layers, matched by index.
        std::vector<const char*> plies;
        std::vector<Ply> layers;
    };
    // The first case differs in the ply, the third in the angle, the second and fourth in the
    // thickness of the bottom layer. In [45/0/0/-45] the outer layers share Q11, Q12, Q22 and Q66,
    // so just the 16 and 26 terms of B remain. The last case also has a middle layer with no
    // partner.
    const Case cases[] = {
        {"CE over Glass at 0", {"CE", "Glass"}, {{0, T}, {0, T}}},
        {"[0/90]s thick at the bottom", {"CE", "CE", "CE", "CE"}, {{0, T}, {90, T}, {90, T}, {0, 2 * T}}},
        {"[45/0/0/-45]", {"CE", "CE", "CE", "CE"}, Layers({45, 0, 0, -45})},
        {"[0/90/0] thick at the bottom", {"CE", "CE", "CE"}, {{0, T}, {90, T}, {0, 2 * T}}},
    };
    for (const Case& c : cases) {
        // Build would name the ply "CE" for every layer, so its steps are repeated here with a ply
        // name for each layer.
        for (Handle record : ChildrenOf(laminate, IT_FLAYER))
            DeleteStoreItem(record);
        SetCurrentItem(laminate);
        for (std::size_t k = 0; k < c.layers.size(); ++k)
            Layer(c.plies[k], c.layers[k].theta, c.layers[k].t);
        RebuildLaminateLayers(1, 0);
        ASSERT_EQ(LamCalc2DStiff(0.0), 1) << c.label;
        double h = 0.0;
        for (const Ply& layer : c.layers)
            h += layer.t;
        std::array<double, 9> B{};
        double zTop = -h / 2;
        for (std::size_t k = 0; k < c.layers.size(); ++k) {
            const double zBottom = zTop + c.layers[k].t;
            // The names are compared by content, since equal string literals need not share one
            // address.
            const auto Qbar = QbarAt(std::strcmp(c.plies[k], "CE") == 0 ? CarbonEpoxy : Glass, c.layers[k].theta);
            for (int i = 0; i < 9; ++i)
                B[i] += Qbar[i] * (zBottom * zBottom - zTop * zTop) / 2;
            zTop = zBottom;
        }
        // Guards the case itself: with a zero B the comparison below would have no scale and would
        // show nothing about the summing.
        ASSERT_GT(MaxAbs(B), 0.0) << c.label;
        ExpectMatrix(VRL_SB, B, MaxAbs(B), std::string(c.label) + " B");
    }
}

TEST_F(StiffnessTest, SymmetricCrossPlyEngineeringConstantsByHand)
{
    Build(Layers({0, 90, 90, 0}));
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    ABD m = ClassicalLaminate(Layers({0, 90, 90, 0}));
    double h = 4 * T;
    double A11 = m.A[0], A12 = m.A[1], A22 = m.A[4], A66 = m.A[8];
    double D11 = m.D[0], D12 = m.D[1], D22 = m.D[4];
    // With B = 0 and A16 = A26 = 0 the inverse reduces to that of a 2 x 2 block, so a11 = A22 /
    // (A11 A22 - A12^2), and 1/(h a11) becomes this expression.
    ExpectRelative(GetItemDoubleVar(VRL_E_x, Result()), (A11 * A22 - A12 * A12) / (A22 * h), 1e-6, 0, "E_x");
    ExpectRelative(GetItemDoubleVar(VRL_E_y, Result()), (A11 * A22 - A12 * A12) / (A11 * h), 1e-6, 0, "E_y");
    ExpectRelative(GetItemDoubleVar(VRL_G_xy, Result()), A66 / h, 1e-6, 0, "G_xy");
    // The same as -a12/a11 of the compliance, because the determinant cancels.
    ExpectRelative(GetItemDoubleVar(VRL_nu_xy, Result()), A12 / A22, 1e-6, 0, "nu_xy");
    ExpectRelative(GetItemDoubleVar(VRL_E_f_x, Result()), 12 * (D11 * D22 - D12 * D12) / (D22 * h * h * h), 1e-6, 0,
                   "E_f_x");
    EXPECT_EQ(GetItemDoubleVar(VRL_eta_xy_x, Result()), 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRL_zn_x, Result()), 0.0);
}

TEST_F(StiffnessTest, LaminateAngleTurnsEveryLayer)
{
    Build(Layers({0, 90, 90, 0}));
    // The laminate angle is added to every layer angle, so the layers lie at 30, 120, 120 and 30
    // degrees.
    ASSERT_EQ(LamCalc2DStiff(30.0), 1);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, Result()), 30.0);
    ABD expected = ClassicalLaminate(Layers({0, 90, 90, 0}), 30.0);
    ExpectMatrix(VRL_SA, expected.A, MaxAbs(expected.A), "A at 30");
    ExpectMatrix(VRL_SD, expected.D, MaxAbs(expected.D), "D at 30");

    Build(Layers({0}));
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    // Read before the next call, which leaves another result current.
    double Ex = GetItemDoubleVar(VRL_E_x, Result());
    double Ey = GetItemDoubleVar(VRL_E_y, Result());
    ASSERT_EQ(LamCalc2DStiff(90.0), 1);
    // Turning a single layer by 90 degrees exchanges x and y. Both sides come from the code under
    // test, so the tolerance can be much tighter than against the theory written out above.
    ExpectRelative(GetItemDoubleVar(VRL_E_x, Result()), Ey, 1e-12, 0, "E_x at 90");
    ExpectRelative(GetItemDoubleVar(VRL_E_y, Result()), Ex, 1e-12, 0, "E_y at 90");
    // Copied into a string because the laminate's class code is written again by the computation
    // below, with which it is compared.
    std::string turned = Text(laminate, VRL_SMClassif);
    Build(Layers({90}));
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    EXPECT_EQ(turned, Text(laminate, VRL_SMClassif));
}

TEST_F(StiffnessTest, ReferencePlaneOffsetChangesBAndDButNotA)
{
    Build(Layers({0, 90, 90, 0}));
    Handle options = GetCurrentItem(IT_GENERAL);
    // DBL_MAX is the mark for an undefined value; added to z as a number it would swamp the layer
    // positions.
    SetItemDoubleVar(DBL_MAX, VRG_LamOff_z, options);
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Matrix(VRL_SB)[i], 0.0) << "an undefined offset acts as 0";

    SetItemDoubleVar(0.1e-3, VRG_LamOff_z, options);
    // The offset belongs to the options item, not to the laminate. Marking the laminate as changed
    // drops the result kept for 0 degrees, which was computed with the offset acting as 0.
    SetCurrentItem(laminate);
    MarkItemChanged(IT_LAMINATE);
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    // The layers now run from -0.15 mm to 0.35 mm. For a laminate with B = 0 the shift makes B
    // equal to the offset times A, here 0.1e-3 A.
    ABD shifted = ClassicalLaminate(Layers({0, 90, 90, 0}), 0.0, 0.1e-3);
    ABD plain = ClassicalLaminate(Layers({0, 90, 90, 0}));
    ExpectMatrix(VRL_SA, plain.A, MaxAbs(plain.A), "A");
    ExpectMatrix(VRL_SB, shifted.B, MaxAbs(shifted.B), "B");
    ExpectMatrix(VRL_SD, shifted.D, MaxAbs(shifted.D), "D");
    EXPECT_NE(Matrix(VRL_SB)[0], 0.0);
}

TEST_F(StiffnessTest, LastLayerItsPlyAndItsPlyResultAreLeftCurrent)
{
    Handle second = MakePly("Second");
    SetCurrentItem(laminate);
    Layer("CE", 0);
    Layer("Second", 45);
    Layer("CE", 0);
    RebuildLaminateLayers(1, 0);
    // The ply angles become 10, 55 and 10. The third layer repeats the ply and angle of the first,
    // so its ply result already exists, yet it has to end up current in place of that of "Second".
    ASSERT_EQ(LamCalc2DStiff(10.0), 1);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), Stack(laminate)[2]);
    EXPECT_EQ(GetCurrentItem(IT_PLY), ply);
    EXPECT_EQ(GetItemDoubleVar(VRP_theta, GetCurrentItem(IT_PLYRES)), 10.0);
    EXPECT_EQ(GetCurrentItem(IT_PLYRES)->parent, ply);
    EXPECT_EQ(GetItemDoubleVar(VRL_theta, Result()), 10.0);
    EXPECT_EQ(CountChildItemsOfType(second, IT_PLYRES), 2) << "0 and 55 degrees";
}

// Layers alternate between two plies of different constants and
// conductivities: each ply's results, made while the laminate's stiffness
// is computed, are in the order and hold the values, to the bit, of the
// ply's own computation at the same angles in the same order.
TEST_F(StiffnessTest, PlyResultsOfAlternatingPliesEqualEachPlysOwnComputation)
{
    Handle glass = MakePly("Glass", {38.6e9, 8.27e9, 4.14e9, 0.26, 0.2e-3});
    // The two plies have different conductivities, so a value carried over from the other ply
    // would show in the comparison.
    const std::pair<Handle, std::array<double, 3>> conductivities[] = {{ply, {7.0, 0.6, 0.6}},
                                                                       {glass, {1.2, 0.4, 0.35}}};
    for (const auto& [item, lambda] : conductivities) {
        SetItemDoubleVar(lambda[0], VRP_lambda_1, item);
        SetItemDoubleVar(lambda[1], VRP_lambda_2, item);
        SetItemDoubleVar(lambda[2], VRP_lambda_3, item);
    }
    SetCurrentItem(laminate);
    // Each ply is left and then returned to, so anything held from the layer before must be
    // exchanged at every layer.
    const std::pair<const char*, double> layers[] = {{"Glass", 45}, {"CE", 0}, {"Glass", -45}, {"CE", 30}};
    for (const auto& [name, angle] : layers)
        Layer(name, angle);
    RebuildLaminateLayers(1, 0);
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);

    const int vars[] = {VRP_theta,    VRP_Q_bar_11, VRP_Q_bar_12, VRP_Q_bar_16, VRP_Q_bar_22, VRP_Q_bar_26,
                        VRP_Q_bar_66, VRP_S_bar_11, VRP_S_bar_16, VRP_E_x,      VRP_nu_xy,    VRP_eta_xy_x,
                        VRP_U_1,      VRP_nu_iso,   VRP_lambda_x, VRP_lambda_y, VRP_lambda_xy, VRP_lambda_z};
    // Copies the values out in child order, because the result items are deleted further down and
    // their order is part of what is compared.
    auto snapshot = [&vars](Handle item) {
        std::vector<std::vector<double>> results;
        for (Handle result : ChildrenOf(item, IT_PLYRES)) {
            results.emplace_back();
            for (int var : vars)
                results.back().push_back(GetItemDoubleVar(var, result));
        }
        return results;
    };
    const std::vector<std::vector<double>> inLaminate[] = {snapshot(ply), snapshot(glass)};
    // The angles stand in the order in which the laminate meets them for each ply, and the plies
    // in the order of inLaminate, so the index p fits both arrays.
    const std::pair<Handle, std::vector<double>> alone[] = {{ply, {0, 30}}, {glass, {45, -45}}};
    for (int p = 0; p < 2; ++p) {
        const auto& [item, angles] = alone[p];
        for (Handle result : ChildrenOf(item, IT_PLYRES))
            DeleteStoreItem(result);
        SetCurrentItem(item);
        for (double angle : angles)
            ASSERT_EQ(PlyCalc2DEng(angle), 1);
        const std::vector<std::vector<double>> own = snapshot(item);
        ASSERT_EQ(own.size(), inLaminate[p].size());
        for (std::size_t r = 0; r < own.size(); ++r)
            for (std::size_t v = 0; v < own[r].size(); ++v)
                EXPECT_EQ(std::memcmp(&own[r][v], &inLaminate[p][r][v], sizeof(double)), 0)
                    << "ply " << p << ", result " << r << ", variable " << v;
    }
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

TEST_F(StiffnessTest, LaminateWithoutLayersAnswersZero)
{
    // A code is planted first, so that the null text below shows that the failed call cleared it.
    SetItemStringVar(VRL_SMClassif, laminate, "old");
    RebuildLaminateLayers(1, 0);
    EXPECT_EQ(LamCalc2DStiff(0.0), 0);
    EXPECT_EQ(Text(laminate, VRL_SMClassif), nullptr);
    EXPECT_EQ(GetItemIntVar(Result(), VRL_EgnCalcStat), 0);
}

TEST_F(StiffnessTest, ZeroThicknessIsSingularAndNothingIsReportedAsComputed)
{
    SetItemDoubleVar(0.0, VRP_t, ply);
    Build({{0, 0.0}, {90, 0.0}});
    // Makes sure that the total thickness is really zero, so that the failure below comes from the
    // singular stiffness and not from the lay-up.
    ASSERT_EQ(GetItemDoubleVar(VRL_h, laminate), 0.0);
    SetItemStringVar(VRL_SMClassif, laminate, "old");
    EXPECT_EQ(LamCalc2DStiff(0.0), 0);
    Handle result = Result();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 1, 0);
    // The stiffness matrices are expected to be undefined too, although with zero thickness their
    // sums would simply be 0.
    for (int var : {VRL_SA, VRL_SB, VRL_SD, VRL_CA, VRL_CB, VRL_CD, VRL_NCA, VRL_CA0, VRL_NCA0})
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(static_cast<const double*>(GetItemVarPtr(var, result))[i], DBL_MAX) << GetVarName(var);
    for (int var : {VRL_E_x, VRL_E_f_x, VRL_E_k_0_x, VRL_zn_x})
        EXPECT_EQ(GetItemDoubleVar(var, result), DBL_MAX) << GetVarName(var);
    EXPECT_EQ(Text(laminate, VRL_SMClassif), nullptr);
    // The second call meets the result item that the first one left, and must not take its
    // presence for a success.
    EXPECT_EQ(LamCalc2DStiff(0.0), 0) << "and it stays a failure";
}

TEST_F(StiffnessTest, PlyWithoutInPlaneConstantsLeavesTheFamilyUndefined)
{
    Build(Layers({0, 90}));
    // The constant is removed after the stack is built, so the layers and their thicknesses are in
    // order and just the ply's stiffness cannot be found.
    SetItemDoubleVar(DBL_MAX, VRP_nu_12, ply);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamCalc2DStiff(0.0), 0);
    EXPECT_EQ(GetItemDoubleVar(VRL_SA_11, Result()), DBL_MAX);
    EXPECT_EQ(GetItemIntVar(Result(), VRL_EgnCalcStat), 0);
}

TEST_F(StiffnessTest, LayerWhosePlyIsGoneFails)
{
    Build(Layers({0, 90}));
    // A layer refers to its ply by name, so after this its name leads to no ply.
    DeleteStoreItem(ply);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamCalc2DStiff(0.0), 0);
}

TEST_F(StiffnessTest, LayerGoneAfterAStepFailsTheNext)
{
    Build(Layers({0, 90, 90, 0}));
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    const int layerCount = GetItemIntVar(laminate, VRL_n);
    // The layer is deleted without rebuilding the stack, so the count stays at 4 while three
    // layers are left.
    DeleteStoreItem(Stack(laminate).back());
    ASSERT_EQ(GetItemIntVar(laminate, VRL_n), layerCount) << "the count still names the deleted layer";
    // With the result for 0 degrees still in place, the next call could answer from it without
    // reading the layers.
    DeleteChildItems(laminate, IT_LAMRES);
    SetCurrentItem(laminate);
    EXPECT_EQ(LamCalc2DStiff(0.0), 0);
    EXPECT_EQ(Text(laminate, VRL_SMClassif), nullptr);
}

// ---------------------------------------------------------------------------
// The result cache
// ---------------------------------------------------------------------------

TEST_F(StiffnessTest, SecondCallComputesNothing)
{
    Build(Layers({0, 45, -45, 90}));
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    Handle first = Result();
    // Clears bit 1 and sets another one. The call must still find the result by its angle and add
    // bit 1 to what is there: 4 | 1 = 5.
    SetItemIntVar(VRL_EgnCalcStat, 4, first);
    // The ply results serve as a tracer: if the layers were worked through again, new ones would
    // appear under the ply.
    DeleteChildItems(ply, IT_PLYRES);
    SetCurrentItem(laminate);
    // An angle that differs from the stored one by mere rounding has to find the same result
    // instead of adding a second.
    ASSERT_EQ(LamCalc2DStiff(1e-16), 1);
    EXPECT_EQ(Result(), first);
    EXPECT_EQ(GetItemIntVar(first, VRL_EgnCalcStat), 5) << "only bit 1 is set";
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYRES), 0) << "no ply result was computed again";
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1);
}

TEST_F(StiffnessTest, AnyChangeDropsTheResults)
{
    Build(Layers({0, 90, 90, 0}));
    struct Change {
        const char* label;
        // Lambdas without captures convert to this plain function pointer, so the laminate and the
        // ply are handed in as arguments.
        void (*apply)(Handle laminate, Handle ply);
    };
    const Change changes[] = {
        {"laminate changed",
         [](Handle laminate, Handle) {
             SetCurrentItem(laminate);
             MarkItemChanged(IT_LAMINATE);
         }},
        {"ply changed",
         [](Handle, Handle ply) {
             SetCurrentItem(ply);
             MarkItemChanged(IT_PLY);
         }},
        {"stack rebuilt",
         [](Handle laminate, Handle) {
             SetCurrentItem(laminate);
             RebuildLaminateLayers(1, 0);
         }},
        {"ply replaced",
         [](Handle, Handle ply) {
             SetCurrentItem(ply);
             ReplaceItem(CopyItem(ply), ply);
         }},
    };
    for (const Change& change : changes) {
        // Each round computes afresh, since the change of the round before dropped the results.
        SetCurrentItem(laminate);
        ASSERT_EQ(LamCalc2DStiff(0.0), 1) << change.label;
        // Put there by hand so that the later count of 0 proves a deletion; the stiffness result
        // gets the same check through the count of 1 below.
        CreateStoreItem(IT_LAMLRSP);
        ASSERT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1);
        change.apply(laminate, ply);
        EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 0) << change.label;
        EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMLRSP), 0) << change.label;
        // The last change puts a copy in place of the ply, so the handle is looked up again by
        // name.
        ply = FindItemByName("CE", VRP_Name, IT_PLY);
    }
}

TEST_F(StiffnessTest, ChangingAnotherPlyKeepsTheResults)
{
    Handle other = MakePly("Other");
    Build(Layers({0, 90}));
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    // No layer of the laminate names this ply, so its change must not reach the laminate's
    // results.
    SetCurrentItem(other);
    MarkItemChanged(IT_PLY);
    EXPECT_EQ(CountChildItemsOfType(laminate, IT_LAMRES), 1);
}

// A layer whose ply name is written between two steps takes the stiffness of
// its new ply, whether it now shares its ply with the layer before it or
// stops sharing it.
TEST_F(StiffnessTest, ALayerRenamedToAnotherPlyTakesItsStiffness)
{
    constexpr PlyConstants Glass = {38.6e9, 8.27e9, 4.14e9, 0.26, T};
    MakePly("Glass", Glass);
    const std::vector<Ply> stack = Layers({0, 90, 45, 0});
    Build(stack);
    // The handles stay in use through all the namings because the names are written into the
    // existing layers and the stack is not rebuilt.
    const std::vector<Handle> layers = Stack(laminate);
    ASSERT_EQ(layers.size(), stack.size());
    ASSERT_EQ(LamCalc2DStiff(0.0), 1);
    using Naming = std::array<const char*, 4>;
    // Starting from CE in all layers, neighbours come to share a ply, stop sharing it (the third
    // naming alternates) and share it again in the last, which also returns to the first
    // stiffness.
    const Naming namings[] = {{"CE", "Glass", "Glass", "CE"},
                              {"CE", "CE", "Glass", "Glass"},
                              {"Glass", "CE", "Glass", "CE"},
                              {"CE", "CE", "CE", "CE"}};
    for (const Naming& naming : namings) {
        const std::string label = std::string(naming[0]) + "/" + naming[1] + "/" + naming[2] + "/" + naming[3];
        for (std::size_t k = 0; k < layers.size(); ++k)
            SetItemStringVar(VRY_LPly, layers[k], naming[k]);
        // The names are written without marking anything as changed, so the kept results are
        // removed here to force a new computation.
        DeleteChildItems(laminate, IT_LAMRES);
        SetCurrentItem(laminate);
        ASSERT_EQ(LamCalc2DStiff(0.0), 1) << label;
        ABD expected;
        // Four layers of thickness T put the top surface at -2T.
        double zTop = -2 * T;
        for (std::size_t k = 0; k < stack.size(); ++k) {
            const double zBottom = zTop + T;
            const auto Qbar = QbarAt(std::strcmp(naming[k], "CE") == 0 ? CarbonEpoxy : Glass, stack[k].theta);
            for (int i = 0; i < 9; ++i) {
                expected.A[i] += Qbar[i] * T;
                expected.D[i] += Qbar[i] * (zBottom * zBottom * zBottom - zTop * zTop * zTop) / 3;
            }
            zTop = zBottom;
        }
        ExpectMatrix(VRL_SA, expected.A, MaxAbs(expected.A), label + " A");
        ExpectMatrix(VRL_SD, expected.D, MaxAbs(expected.D), label + " D");
    }
}

// ---------------------------------------------------------------------------
// The transformation the step leaves
// ---------------------------------------------------------------------------

// The bits of the options item's transformation: the angle, then T, T3,
// T_inv and T3_inv.
std::vector<uint64_t> TransformationBits()
{
    Handle options = GetCurrentItem(IT_GENERAL);
    // The list holds 91 entries: the angle at 0, T from 1, T3 from 37, T_inv from 46 and T3_inv
    // from 82. Bits are kept instead of doubles so that the sign of a zero counts and a NaN can
    // equal itself.
    std::vector<uint64_t> bits{std::bit_cast<uint64_t>(GetItemDoubleVar(VRG_CurrentTable, options))};
    for (auto [var, n] : {std::pair{VRG_T, 36}, {VRG_T3, 9}, {VRG_T_inv, 36}, {VRG_T3_inv, 9}}) {
        const double* m = static_cast<const double*>(GetItemVarPtr(var, options));
        for (int k = 0; k < n; ++k)
            bits.push_back(std::bit_cast<uint64_t>(m[k]));
    }
    return bits;
}

// A deferred run of angles leaves the options item, to the bit, as
// SetTransformationAngle of each angle in turn leaves it, and shows after
// each angle the in-plane matrices those calls would have written; it
// writes nothing before it settles. The held angle is written to the options
// item over the matrices of another, so that a zero of the other sign is
// held there (which the calls keep) and a call that finds its angle held
// shows that it writes nothing.
TEST_F(StiffnessTest, DeferredTransformationLeavesWhatEachAngleInTurnLeaves)
{
    const double nan = std::nan("");
    struct Case {
        double held;
        std::vector<double> angles;
    };
    // 0.0 and -0.0 compare equal but differ in their bits, so both orders are tried. 30 over 30
    // asks for the angle already held, NaN compares unequal even to itself, and the empty list
    // settles a run in which no angle was set.
    const Case cases[] = {
        {90.0, {0.0, 45.0, -45.0, 90.0, 0.0}},
        {-0.0, {45.0, 0.0}},
        {0.0, {-0.0, 30.0, -0.0}},
        {30.0, {30.0}},
        {45.0, {nan, 60.0, nan}},
        {60.0, {}},
    };
    for (const Case& c : cases) {
        // The same kept terms for both ways: those of the held angle and 17.
        auto prepare = [&c] {
            FreeRotationNodes();
            ASSERT_EQ(SetTransformationAngle(c.held), 0);
            ASSERT_EQ(SetTransformationAngle(17.0), 0);
            // The matrices are now those of 17 degrees under the label of the held angle. A call
            // that finds its angle held leaves these in place, whereas one that recomputes
            // replaces them.
            SetItemDoubleVar(c.held, VRG_CurrentTable, GetCurrentItem(IT_GENERAL));
        };
        prepare();
        const std::vector<uint64_t> start = TransformationBits();
        std::vector<std::vector<uint64_t>> expected;
        for (double angle : c.angles) {
            ASSERT_EQ(SetTransformationAngle(angle), 0);
            // Taken after every angle, because the deferred run has to show the matrices of each
            // step and not just those of the last.
            expected.push_back(TransformationBits());
        }
        // The calls above changed both the options item and the kept terms, so the deferred run
        // gets the same start again.
        prepare();
        DeferredTransformation run;
        ASSERT_TRUE(run.Begin());
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            ASSERT_EQ(run.Set(c.angles[i]), 0);
            for (int k = 0; k < 9; ++k) {
                // Skips the angle and the 36 elements of T to reach T3 at index 37; the inverse
                // below starts at 1 + 36 + 9 + 36 = 82.
                EXPECT_EQ(std::bit_cast<uint64_t>(run.InPlane()[k]), expected[i][1 + 36 + k])
                    << "held " << c.held << ", angle " << i << ", T3 " << k;
                EXPECT_EQ(std::bit_cast<uint64_t>(run.InPlaneInverse()[k]), expected[i][1 + 36 + 9 + 36 + k])
                    << "held " << c.held << ", angle " << i << ", T3_inv " << k;
            }
        }
        EXPECT_EQ(TransformationBits(), start) << "held " << c.held;
        run.Settle();
        // With no angles set, settling must leave the starting state, including the matrices that
        // do not belong to the held angle.
        EXPECT_EQ(TransformationBits(), expected.empty() ? start : expected.back()) << "held " << c.held;
    }
}

// The stiffness leaves the options item as the angles of its ply results
// in the order it asks for them leave it: each new ply and angle, then the
// last layer's again.
TEST_F(StiffnessTest, StepLeavesTheTransformationOfItsAnglesInTurn)
{
    Build(Layers({45, 0, 45}));
    auto prepare = [] {
        FreeRotationNodes();
        SetTransformationAngle(45.0);
        // Labels the matrices of 45 degrees with an angle that none of the layers has, so the step
        // cannot find its first angle already held.
        SetItemDoubleVar(-0.0, VRG_CurrentTable, GetCurrentItem(IT_GENERAL));
    };
    prepare();
    // With the laminate at 10 degrees the layers 45, 0, 45 lie at 55, 10 and 55. The third angle
    // counts although its ply result already exists, since the options item must end at 55.
    for (double angle : {55.0, 10.0, 55.0})
        SetTransformationAngle(angle);
    const std::vector<uint64_t> expected = TransformationBits();
    prepare();
    SetCurrentItem(laminate);
    ASSERT_EQ(LamCalc2DStiff(10.0), 1);
    EXPECT_EQ(TransformationBits(), expected);
    const std::array<double, 9> Qbar = QbarAt(CarbonEpoxy, 55.0);
    Handle rotated = FindItemByDoubleVar(55.0, VRP_theta, IT_PLYRES);
    ASSERT_NE(rotated, nullptr);
    for (int k = 0; k < 9; ++k)
        ExpectRelative(static_cast<const double*>(GetItemVarPtr(VRP_Q_bar, rotated))[k], Qbar[k], 1e-12, 1e9,
                       "Qbar element " + std::to_string(k));
}

// ---------------------------------------------------------------------------
// Class codes
// ---------------------------------------------------------------------------

TEST(ClassifyStiffnessBlock, CodesOfTheNonZeroPatterns)
{
    // Blocks given as the nine elements 11, 12, 16, 21, 22, 26, 61, 62, 66.
    struct Case {
        std::array<double, 9> block;
        const char* code;
    };
    // The code depends on which elements are non-zero and on equalities. With 11 = 22 = 5 and 12 =
    // 1, a 66 of (5 - 1)/2 = 2 gives q and any other value se, as 1 does; unequal 11 and 22 give
    // s. A pattern outside the known ones, such as 11 and 66 alone, gives an empty code.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, "o"},
        {{3, 0, 0, 0, 2, 0, 0, 0, 0}, "l"},
        {{3, 0, 0, 0, 0, 0, 0, 0, 2}, ""},
        {{0, 0, 1, 0, 0, 2, 1, 2, 0}, "t"},
        {{5, 1, 0, 1, 5, 0, 0, 0, 2}, "q"},
        {{5, 1, 0, 1, 5, 0, 0, 0, 1}, "se"},
        {{5, 1, 0, 1, 4, 0, 0, 0, 1}, "s"},
        {{5, 0, 1, 0, 4, 2, 1, 2, 0}, "lt"},
        {{5, 1, 1, 1, 5, 1, 1, 1, 1}, "e"},
        {{5, 1, 1, 1, 4, 1, 1, 1, 1}, "f"},
        {{5, 1, 1, 1, 4, 1, 1, 1, 0}, ""},
    };
    for (const Case& c : cases) {
        // The block begins at column 3 of the 6 x 6 matrix: row 0 is the place of B and row 3 that
        // of D. The code must not depend on the place.
        for (int row : {0, 3}) {
            double m[36] = {};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    m[(row + i) * 6 + 3 + j] = c.block[i * 3 + j];
            // Two characters hold the longest code and no terminator, so the text is formed from
            // the returned length. The filler makes characters that were counted but not written
            // show up in the comparison.
            char out[2] = {'#', '#'};
            int n = ClassifyStiffnessBlock(m, row, 3, out);
            EXPECT_EQ(std::string(out, n), c.code) << "block at row " << row;
        }
    }
}

} // namespace
