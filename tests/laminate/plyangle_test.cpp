// Tests of ply properties at an angle against the textbook transformation
// formulas (Jones, Mechanics of Composite Materials, eqs. 2.80-2.88; Kaw,
// Mechanics of Composite Materials, examples 2.3-2.6), written out here
// independently of the matrix products of the code.
#include "laminate/laminate_fixture.h"
#include "laminate/plyangle_internal.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Relative tolerance for values that follow from a few products and sums. Checks on the inverted
// compliance use 1e-10 instead, since an inversion adds rounding, and figures copied from a book
// use 1e-3, as they carry about four digits.
constexpr double TOL = 1e-12;

// Each test starts with one ply and reads what the calculations leave as the current ply result.
// The calculations return 1 or 0 and hand back no result themselves, so a test has to read the
// item before it asks for another angle.
class PlyAngleTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ply = MakePly("T300/5208");
    }

    // The current ply result item.
    static Handle Result()
    {
        return GetCurrentItem(IT_PLYRES);
    }

    // Points into the current result item, row by row. In the 3x3 matrices index 0 is 11, 1 is 12,
    // 2 is 16, 4 is 22, 5 is 26 and 8 is 66; in the 6x6 ones entry (i, j), counted from 1, is at
    // (i - 1) * 6 + j - 1. Call it again after another angle is selected, as an earlier pointer
    // stays with the earlier item.
    static const double* Matrix(int var)
    {
        return static_cast<const double*>(GetItemVarPtr(var, Result()));
    }

    Handle ply = nullptr;
};

// ---------------------------------------------------------------------------
// In-plane family
// ---------------------------------------------------------------------------

TEST_F(PlyAngleTest, OnAxisStiffnessMatchesTheTextbook)
{
    ASSERT_EQ(PlyCalc2DEng(0.0), 1);
    EXPECT_EQ(GetItemDoubleVar(VRP_theta, Result()), 0.0);
    // Kaw, example 2.3: Q11 181.8, Q12 2.897, Q22 10.35, Q66 7.17 GPa.
    const double* Qbar = Matrix(VRP_Q_bar);
    ExpectRelative(Qbar[0], 181.8e9, 1e-3, 0, "Q11 hand value");
    ExpectRelative(Qbar[1], 2.897e9, 1e-3, 0, "Q12 hand value");
    ExpectRelative(Qbar[4], 10.35e9, 1e-3, 0, "Q22 hand value");
    // With no coupling on axis, Q66 is G12 itself, so it is compared exactly.
    EXPECT_EQ(Qbar[8], 7.17e9);
    ReducedQ q = ReducedStiffness(CarbonEpoxy);
    ExpectRelative(Qbar[0], q.Q11, TOL, 0, "Q11");
    ExpectRelative(Qbar[1], q.Q12, TOL, 0, "Q12");
    ExpectRelative(Qbar[4], q.Q22, TOL, 0, "Q22");
    EXPECT_EQ(Qbar[2], 0.0);
    EXPECT_EQ(Qbar[5], 0.0);
    const double* Sbar = Matrix(VRP_S_bar);
    ExpectRelative(Sbar[0], 1.0 / CarbonEpoxy.E1, TOL, 0, "S11");
    ExpectRelative(Sbar[1], -CarbonEpoxy.nu12 / CarbonEpoxy.E1, TOL, 0, "S12");
    ExpectRelative(GetItemDoubleVar(VRP_E_x, Result()), CarbonEpoxy.E1, TOL, 0, "E_x");
    ExpectRelative(GetItemDoubleVar(VRP_E_y, Result()), CarbonEpoxy.E2, TOL, 0, "E_y");
    ExpectRelative(GetItemDoubleVar(VRP_nu_xy, Result()), CarbonEpoxy.nu12, TOL, 0, "nu_xy");
    // Reciprocity, nu_yx / E_y = nu_xy / E_x, fixes the minor Poisson's ratio from the other three
    // constants.
    ExpectRelative(GetItemDoubleVar(VRP_nu_yx, Result()), CarbonEpoxy.nu12 * CarbonEpoxy.E2 / CarbonEpoxy.E1,
                   TOL, 0, "nu_yx");
    EXPECT_EQ(GetItemDoubleVar(VRP_eta_x_xy, Result()), 0.0);

    // Invariants (Tsai and Pagano): the quasi-isotropic modulus and shear
    // modulus from U1, U4 and U5.
    double U1 = (3 * q.Q11 + 3 * q.Q22 + 2 * q.Q12 + 4 * q.Q66) / 8;
    double U4 = (q.Q11 + q.Q22 + 6 * q.Q12 - 4 * q.Q66) / 8;
    double U5 = (U1 - U4) / 2;
    // With the rounded hand values above in GPa, U1 is about 76.4 and U4 about 22.6. That gives U5
    // = 26.9 for G_iso, 76.4 - 22.6^2 / 76.4 = 69.7 for E_iso and 0.296 for nu_iso.
    ExpectRelative(GetItemDoubleVar(VRP_U_1, Result()), U1, TOL, 0, "U1");
    ExpectRelative(GetItemDoubleVar(VRP_G_iso, Result()), U5, TOL, 0, "G_iso");
    ExpectRelative(GetItemDoubleVar(VRP_E_iso, Result()), (U1 * U1 - U4 * U4) / U1, TOL, 0, "E_iso");
    ExpectRelative(GetItemDoubleVar(VRP_nu_iso, Result()), U4 / U1, TOL, 0, "nu_iso");
}

TEST_F(PlyAngleTest, RotatedStiffnessAndComplianceMatchTheTextbook)
{
    // 200 degrees has the stiffness of 20, because cosine and sine both change sign and enter only
    // in even products. The item must still keep 200 as its key, so the angle is not reduced to a
    // half turn.
    for (double theta : {60.0, 30.0, -30.0, 15.0, -75.0, 200.0}) {
        ASSERT_EQ(PlyCalc2DEng(theta), 1) << theta;
        EXPECT_EQ(GetItemDoubleVar(VRP_theta, Result()), theta);
        std::array<double, 9> Qbar = QbarAt(CarbonEpoxy, theta);
        std::array<double, 9> Sbar = SbarAt(CarbonEpoxy, theta);
        for (int i = 0; i < 9; ++i) {
            ExpectRelative(Matrix(VRP_Q_bar)[i], Qbar[i], TOL, Qbar[0], "Qbar " + std::to_string(i));
            ExpectRelative(Matrix(VRP_S_bar)[i], Sbar[i], 1e-10, Sbar[8], "Sbar " + std::to_string(i));
        }
        ExpectRelative(GetItemDoubleVar(VRP_E_x, Result()), 1.0 / Sbar[0], 1e-10, 0, "E_x");
        ExpectRelative(GetItemDoubleVar(VRP_G_xy, Result()), 1.0 / Sbar[8], 1e-10, 0, "G_xy");
        ExpectRelative(GetItemDoubleVar(VRP_nu_xy, Result()), -Sbar[1] / Sbar[0], 1e-10, 0, "nu_xy");
        // The coupling ratios differ in their divisor: eta_x_xy is S16 / S11, while eta_xy_y is
        // S26 / S66.
        ExpectRelative(GetItemDoubleVar(VRP_eta_x_xy, Result()), Sbar[2] / Sbar[0], 1e-10, 0, "eta_x_xy");
        ExpectRelative(GetItemDoubleVar(VRP_eta_xy_y, Result()), Sbar[5] / Sbar[8], 1e-10, 0, "eta_xy_y");
        // U1 does not change with rotation, so the value must equal the on-axis one to the last
        // bit. The lookup also relies on the result at 0 existing, which the calculation at the
        // first off-axis angle makes on its way.
        EXPECT_EQ(GetItemDoubleVar(VRP_U_1, Result()), GetItemDoubleVar(VRP_U_1, FindItemByDoubleVar(0.0, VRP_theta, IT_PLYRES)));
    }
    // Kaw, example 2.6 at 60 degrees: Qbar 23.65, 32.46, 20.05, 109.4, 54.19, 36.74 GPa.
    PlyCalc2DEng(60.0);
    // Pairs of matrix index and value. The index is held as a double beside the value, hence the
    // cast below. The loop above ended at 200 degrees, so 60 had to be selected again before the
    // matrix is read.
    const double kaw[6][2] = {{0, 23.65e9}, {1, 32.46e9}, {2, 20.05e9}, {4, 109.4e9}, {5, 54.19e9}, {8, 36.74e9}};
    for (const auto& [i, value] : kaw)
        ExpectRelative(Matrix(VRP_Q_bar)[static_cast<int>(i)], value, 1e-3, 0, "Kaw hand value");
}

TEST_F(PlyAngleTest, NinetyDegreesSwapsTheAxesExactly)
{
    ASSERT_EQ(PlyCalc2DEng(0.0), 1);
    std::array<double, 9> onAxis;
    // The on-axis values are copied out because Matrix reads whatever result is current, and the
    // next call makes the one at 90 current.
    std::copy(Matrix(VRP_Q_bar), Matrix(VRP_Q_bar) + 9, onAxis.begin());
    ASSERT_EQ(PlyCalc2DEng(90.0), 1);
    EXPECT_EQ(Matrix(VRP_Q_bar)[0], onAxis[4]);
    EXPECT_EQ(Matrix(VRP_Q_bar)[4], onAxis[0]);
    // An exact zero needs the cosine of 90 degrees to be exactly 0. std::cos(PI / 2) gives about
    // 6e-17, which times a stiffness of order 1e11 would leave a small but nonzero Q16.
    EXPECT_EQ(Matrix(VRP_Q_bar)[2], 0.0);
    EXPECT_EQ(Matrix(VRP_Q_bar)[5], 0.0);
    ASSERT_EQ(PlyCalc2DEng(45.0), 1);
    // At 45 degrees c^3 s and c s^3 are both 1/4, so the Q12 and Q66 terms cancel and Q16 and Q26
    // are both (Q11 - Q22) / 4. With the hand values that is (181.8 - 10.35) / 4 = 42.9 GPa.
    ExpectRelative(Matrix(VRP_Q_bar)[2], (onAxis[0] - onAxis[4]) / 4.0, TOL, 0, "Q16 at 45");
    ExpectRelative(Matrix(VRP_Q_bar)[5], (onAxis[0] - onAxis[4]) / 4.0, TOL, 0, "Q26 at 45");
}

// The stored Qbar is T^-1 (Q T^-T) formed with MatMul3 from the options
// item's T^-1 and the on-axis Q, bit for bit, and Sbar its inverse, for
// angles whose rotations hold exact zeros and signed terms as well as
// general ones, and for a ply whose constants give a negative Q12.
TEST_F(PlyAngleTest, RotatedStiffnessIsTheProductOfTheTransformations)
{
    const double angles[] = {90.0, -90.0, 180.0, 45.0, -45.0, 30.0, -60.0, 1e-9, 89.999, 271.5};
    for (const double nu12 : {0.28, -0.2}) {
        SetCurrentItem(ply);
        SetItemDoubleVar(nu12, VRP_nu_12, ply);
        // Writing a constant does not drop results already computed. Without this call the second
        // nu12 would be tested against results of the first.
        MarkItemChanged(IT_PLY);
        ASSERT_EQ(PlyCalc2DEng(0.0), 1);
        std::array<double, 9> Q;
        std::copy(Matrix(VRP_Q_bar), Matrix(VRP_Q_bar) + 9, Q.begin());
        for (const double theta : angles) {
            SCOPED_TRACE(testing::Message() << "nu12 " << nu12 << ", theta " << theta);
            SetCurrentItem(ply);
            ASSERT_EQ(PlyCalc2DEng(theta), 1);
            // Read after the calculation, which leaves the rotation of theta on the options item.
            // Read earlier, it would be the rotation of the previous angle.
            const double* Tinv =
                static_cast<const double*>(GetItemVarPtr(VRG_T3_inv, GetCurrentItem(IT_GENERAL)));
            double TinvT[9], QTinvT[9], Qbar[9], Sbar[9];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    TinvT[j * 3 + i] = Tinv[i * 3 + j];
            // The grouping matters, since floating-point products are not associative: Q T^-T is
            // formed first and then multiplied by T^-1 from the left. The other grouping could
            // differ in the last bits and fail the comparison below.
            MatMul3(QTinvT, Q.data(), TinvT);
            MatMul3(Qbar, Tinv, QTinvT);
            ASSERT_EQ(InvertMatrix3(Qbar, Sbar), 1);
            // memcmp compares bits, so it also tells -0.0 from 0.0, which EXPECT_EQ on doubles
            // would take as equal.
            EXPECT_EQ(std::memcmp(Matrix(VRP_Q_bar), Qbar, sizeof Qbar), 0);
            EXPECT_EQ(std::memcmp(Matrix(VRP_S_bar), Sbar, sizeof Sbar), 0);
        }
    }
}

TEST_F(PlyAngleTest, RotationMatricesAreLeftForTheAngle)
{
    PlyCalc2DEng(30.0);
    Handle options = GetCurrentItem(IT_GENERAL);
    // The calculation at 30 also needs the on-axis family, yet the options item must end up
    // holding 30 and its matrices, not those of 0. The first row of T is c^2, s^2, 2cs, here 0.75,
    // 0.25 and 0.866.
    EXPECT_EQ(GetItemDoubleVar(VRG_CurrentTable, options), 30.0);
    const double* T3 = static_cast<const double*>(GetItemVarPtr(VRG_T3, options));
    ExpectRelative(T3[0], 0.75, TOL, 0, "c^2");
    ExpectRelative(T3[2], 2 * std::sqrt(3.0) / 4, TOL, 0, "2cs");
}

TEST_F(PlyAngleTest, MissingConstantsLeaveTheFamilyUndefinedUntilTheyAreSet)
{
    // DBL_MAX marks a value as undefined.
    SetItemDoubleVar(DBL_MAX, VRP_E_1, ply);
    EXPECT_EQ(PlyCalc2DEng(30.0), 0);
    Handle result = FindItemByDoubleVar(30.0, VRP_theta, IT_PLYRES);
    ASSERT_NE(result, nullptr) << "the item keeps its key";
    EXPECT_EQ(GetItemDoubleVar(VRP_Q_bar_11, result), DBL_MAX);
    SetItemDoubleVar(CarbonEpoxy.E1, VRP_E_1, ply);
    // A failed family is tried again on the next call without MarkItemChanged, unlike a finished
    // one, which is only selected. It is written to the same item, so the handle found above stays
    // good and is read again below.
    EXPECT_EQ(PlyCalc2DEng(30.0), 1);
    ExpectRelative(GetItemDoubleVar(VRP_Q_bar_11, result), QbarAt(CarbonEpoxy, 30.0)[0], TOL, 0, "Q11");
}

TEST_F(PlyAngleTest, ZeroModulusIsAFailureNotAnInfinity)
{
    // Zero is a defined value, so a test for DBL_MAX alone would let it through, and 1 / G12 would
    // then be infinite. The call has to fail, and the values checked must read as undefined in
    // each of the ply's results, including one at 0.
    SetItemDoubleVar(0.0, VRP_G_12, ply);
    EXPECT_EQ(PlyCalc2DEng(30.0), 0);
    for (Handle result : ChildrenOf(ply, IT_PLYRES))
        for (int var : {VRP_Q_bar_11, VRP_S_bar_66, VRP_G_xy, VRP_E_x})
            EXPECT_EQ(GetItemDoubleVar(var, result), DBL_MAX);
}

TEST_F(PlyAngleTest, NearlyEqualAnglesShareOneItem)
{
    PlyCalc2DEng(0.5);
    // Doubles just above 0.5 are about 1.1e-16 apart, so this sum is the next double after 0.5 and
    // not 0.5 itself. It still finds the same item, so keys match within a tolerance, while a
    // difference of 1e-14 makes an item of its own.
    PlyCalc2DEng(0.5 + 1e-16);
    PlyCalc2DEng(0.5 + 1e-14);
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYRES), 3) << "0, 0.5 and 0.5 + 1e-14";
}

// A family computed at a new angle leaves the items and current items that
// making each result current as it is made leaves: the result at the angle
// after the ply's other results, the one at 0 made after it when missing, and
// current the result at the angle, or the one at 0 when the on-axis family
// fails there.
TEST_F(PlyAngleTest, ResultsMadeAtANewAngleEndCurrentAsWhenMadeCurrent)
{
    // One starting state and the state expected after a single call. The order of the keys
    // matters, as the whole vector is compared.
    struct Case {
        const char* label;
        double theta;
        bool withE1;
        bool zeroBefore; // a result at 0 there before, holding the family
        int returned;
        std::vector<double> keys; // of the ply's results, in order
        double currentKey;
    };
    const Case cases[] = {
        {"off axis", 30.0, true, false, 1, {30.0, 0.0}, 30.0},
        {"off axis, on-axis family missing", 30.0, false, false, 0, {30.0, 0.0}, 0.0},
        {"on axis", 0.0, true, false, 1, {0.0}, 0.0},
        {"on axis, family missing", 0.0, false, false, 0, {0.0}, 0.0},
        {"off axis after the result at 0", -45.0, true, true, 1, {0.0, -45.0}, -45.0},
    };
    for (const Case& c : cases) {
        // Each row needs an empty store, so the fixture is run down and set up again by hand. The
        // framework's own SetUp before the body and TearDown after it keep the calls paired, and
        // ply is a new handle from here on.
        TearDown();
        SetUp();
        if (c.zeroBefore) {
            ASSERT_EQ(PlyCalc2DEng(0.0), 1) << c.label;
        }
        if (!c.withE1)
            SetItemDoubleVar(DBL_MAX, VRP_E_1, ply);
        // Making the ply current leaves no current result, even where the row has already computed
        // one at 0. The next assertion makes sure of that, so the current result seen later comes
        // from the call under test.
        SetCurrentItem(ply);
        ASSERT_EQ(GetCurrentItem(IT_PLYRES), nullptr) << c.label;
        EXPECT_EQ(PlyCalc2DEng(c.theta), c.returned) << c.label;
        std::vector<double> keys;
        for (Handle result : ChildrenOf(ply, IT_PLYRES))
            keys.push_back(GetItemDoubleVar(VRP_theta, result));
        EXPECT_EQ(keys, c.keys) << c.label;
        ASSERT_NE(Result(), nullptr) << c.label;
        EXPECT_EQ(Result()->parent, ply) << c.label;
        EXPECT_EQ(GetItemDoubleVar(VRP_theta, Result()), c.currentKey) << c.label;
    }
}

TEST_F(PlyAngleTest, ASecondCallOnlySelectsAndAChangeDropsTheResults)
{
    PlyCalc2DEng(30.0);
    double before = GetItemDoubleVar(VRP_Q_bar_11, Result());
    // The ply is changed without being marked, so the finished result stays as it is.
    SetItemDoubleVar(2 * CarbonEpoxy.E1, VRP_E_1, ply);
    PlyCalc2DEng(30.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_Q_bar_11, Result()), before) << "cached";
    // MarkItemChanged is given a type and no handle, so the ply has to be the current item of that
    // type first.
    SetCurrentItem(ply);
    MarkItemChanged(IT_PLY);
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYRES), 0);
    PlyCalc2DEng(30.0);
    PlyConstants doubled = CarbonEpoxy;
    doubled.E1 *= 2;
    ExpectRelative(GetItemDoubleVar(VRP_Q_bar_11, Result()), QbarAt(doubled, 30.0)[0], TOL, 0, "recomputed");
}

TEST_F(PlyAngleTest, AnEnvironmentSetAnswersForThePly)
{
    Handle environment = CreateStoreItem(IT_PLYENVIRON);
    ASSERT_EQ(environment->parent, ply);
    // The ply's environment and the set's key are both undefined, so they match.
    SetItemDoubleVarDirect(100e9, VRPV_E_1, environment);
    SetItemDoubleVarDirect(CarbonEpoxy.E2, VRPV_E_2, environment);
    SetItemDoubleVarDirect(CarbonEpoxy.G12, VRPV_G_12, environment);
    SetItemDoubleVarDirect(CarbonEpoxy.nu12, VRPV_nu_12, environment);
    SetCurrentItem(ply);
    ASSERT_EQ(PlyCalc2DEng(0.0), 1);
    PlyConstants redirected = CarbonEpoxy;
    redirected.E1 = 100e9;
    ExpectRelative(Matrix(VRP_Q_bar)[0], ReducedStiffness(redirected).Q11, TOL, 0, "Q11 from the set");
}

// ---------------------------------------------------------------------------
// Thermal and moisture families
// ---------------------------------------------------------------------------

TEST_F(PlyAngleTest, ExpansionCoefficientsRotateAsStrains)
{
    const double alpha1 = 0.02e-6, alpha2 = 22.5e-6; // Kaw, table 2.1
    SetItemDoubleVar(alpha1, VRP_alpha_1, ply);
    SetItemDoubleVar(alpha2, VRP_alpha_2, ply);
    SetItemDoubleVar(0.0, VRP_beta_1, ply);
    SetItemDoubleVar(0.6, VRP_beta_2, ply);
    for (double theta : {0.0, 90.0, 45.0, 30.0, -60.0}) {
        double c = std::cos(theta * PI / 180.0), s = std::sin(theta * PI / 180.0);
        // Expansions are engineering strains, so the shear term has the factor 2. At 30 degrees
        // alpha_x is 0.75 * 0.02e-6 + 0.25 * 22.5e-6 = 5.64e-6 and alpha_s is 0.866 * (0.02 -
        // 22.5) * 1e-6 = -19.5e-6.
        const double alpha[3] = {c * c * alpha1 + s * s * alpha2, s * s * alpha1 + c * c * alpha2,
                                 2 * c * s * (alpha1 - alpha2)};
        ASSERT_EQ(PlyCalc2DThermal(theta), 1) << theta;
        Handle result = Result();
        ExpectRelative(GetItemDoubleVar(VRP_alpha_x, result), alpha[0], TOL, alpha2, "alpha_x");
        ExpectRelative(GetItemDoubleVar(VRP_alpha_y, result), alpha[1], TOL, alpha2, "alpha_y");
        ExpectRelative(GetItemDoubleVar(VRP_alpha_s, result), alpha[2], TOL, alpha2, "alpha_s");
        // The stress coefficients are Qbar alpha.
        std::array<double, 9> Qbar = QbarAt(CarbonEpoxy, theta);
        const int gammaVars[3] = {VRP_gamma_t_x, VRP_gamma_t_y, VRP_gamma_t_s};
        for (int i = 0; i < 3; ++i) {
            double expected = Qbar[i * 3] * alpha[0] + Qbar[i * 3 + 1] * alpha[1] + Qbar[i * 3 + 2] * alpha[2];
            ExpectRelative(GetItemDoubleVar(gammaVars[i], result), expected, 1e-9, 1e5, "gamma_t");
        }
        ASSERT_EQ(PlyCalc2DMoisture(theta), 1);
        // beta_1 is zero, so its s^2 term drops out; at 30 degrees 0.75 * 0.6 = 0.45 is left.
        ExpectRelative(GetItemDoubleVar(VRP_beta_y, Result()), c * c * 0.6, TOL, 0.6, "beta_y");
    }
    PlyCalc2DThermal(0.0);
    // The loop allows a small error around zero. Here and at 90 degrees the shear expansion has to
    // be exactly zero.
    EXPECT_EQ(GetItemDoubleVar(VRP_alpha_s, Result()), 0.0);
    PlyCalc2DThermal(90.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_alpha_s, Result()), 0.0);
    PlyCalc2DThermal(45.0);
    // 2cs is 1 at 45 degrees, so the shear expansion is the plain difference of the two
    // coefficients.
    ExpectRelative(GetItemDoubleVar(VRP_alpha_s, Result()), alpha1 - alpha2, TOL, 0, "alpha_s at 45");
}

TEST_F(PlyAngleTest, ExpansionWithoutStiffnessKeepsItsStressCoefficientsUndefined)
{
    SetItemDoubleVar(1e-6, VRP_alpha_1, ply);
    SetItemDoubleVar(DBL_MAX, VRP_alpha_2, ply);
    EXPECT_EQ(PlyCalc2DThermal(30.0), 0);
    SetItemDoubleVar(20e-6, VRP_alpha_2, ply);
    SetItemDoubleVar(DBL_MAX, VRP_E_2, ply);
    // Rotating the expansions takes no stiffness, so the call succeeds without E2. Only the stress
    // coefficients, which are Qbar times alpha, stay undefined, and a return of 1 does not promise
    // them.
    EXPECT_EQ(PlyCalc2DThermal(30.0), 1);
    EXPECT_NE(GetItemDoubleVar(VRP_alpha_x, Result()), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_gamma_t_x, Result()), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_gamma_t_s, Result()), DBL_MAX);
}

// ---------------------------------------------------------------------------
// 3D family, off-axis constants, transverse shear
// ---------------------------------------------------------------------------

class Ply3DTest : public PlyAngleTest {
protected:
    // Adds the through-thickness constants to the ply of the base fixture, which therefore has to
    // be set up first.
    void SetUp() override
    {
        PlyAngleTest::SetUp();
        SetItemDoubleVar(E3, VRP_E_3, ply);
        SetItemDoubleVar(G23, VRP_G_23, ply);
        SetItemDoubleVar(G31, VRP_G_31, ply);
        SetItemDoubleVar(nu13, VRP_nu_13, ply);
        SetItemDoubleVar(nu23, VRP_nu_23, ply);
    }

    // The on-axis stiffness of an orthotropic material (Jones, eq. 2.20).
    std::array<double, 36> OnAxisC() const
    {
        const PlyConstants& k = CarbonEpoxy;
        // The minor ratios follow from symmetry of the compliance, nu_ji = nu_ij * Ej / Ei.
        double nu21 = k.nu12 * k.E2 / k.E1, nu31 = nu13 * E3 / k.E1, nu32 = nu23 * E3 / k.E2;
        // delta is already divided by the three moduli. An entry of C is then its numerator over
        // two moduli times delta, which leaves the unit of a stiffness.
        double delta = (1 - k.nu12 * nu21 - nu23 * nu32 - nu31 * nu13 - 2 * nu21 * nu32 * nu13) / (k.E1 * k.E2 * E3);
        std::array<double, 36> C{};
        // Takes indices counted from 1, as in the formulas, and returns a reference, so the
        // chained assignments below fill both symmetric entries. at(2, 3), for example, is C[8].
        auto at = [&C](int i, int j) -> double& { return C[(i - 1) * 6 + j - 1]; };
        at(1, 1) = (1 - nu23 * nu32) / (k.E2 * E3 * delta);
        at(1, 2) = at(2, 1) = (nu21 + nu31 * nu23) / (k.E2 * E3 * delta);
        at(1, 3) = at(3, 1) = (nu31 + nu21 * nu32) / (k.E2 * E3 * delta);
        at(2, 2) = (1 - nu13 * nu31) / (k.E1 * E3 * delta);
        at(2, 3) = at(3, 2) = (nu32 + k.nu12 * nu31) / (k.E1 * E3 * delta);
        at(3, 3) = (1 - k.nu12 * nu21) / (k.E1 * k.E2 * delta);
        // Shear entries are in the order 23, 31, 12, so G23 belongs to index 4 and G31 to index 5.
        at(4, 4) = G23;
        at(5, 5) = G31;
        at(6, 6) = k.G12;
        return C;
    }

    static constexpr double E3 = 10.3e9, G23 = 3.5e9, G31 = 7.17e9, nu13 = 0.28, nu23 = 0.47;
};

TEST_F(Ply3DTest, OnAxisStiffnessIsTheOrthotropicClosedForm)
{
    ASSERT_EQ(PlyCalc2DEng(0.0), 1);
    ASSERT_EQ(PlyCalc3DEng(0.0), 1);
    std::array<double, 36> C = OnAxisC();
    for (int i = 0; i < 36; ++i)
        ExpectRelative(Matrix(VRP_C_bar)[i], C[i], 1e-10, C[0], "C " + std::to_string(i));
    ExpectRelative(Matrix(VRP_S6_bar)[2], -nu13 / CarbonEpoxy.E1, TOL, 0, "S13");
    // Index 21 is 3 * 6 + 3, the entry S44.
    ExpectRelative(Matrix(VRP_S6_bar)[21], 1 / G23, TOL, 0, "S44");
}

TEST_F(Ply3DTest, RotatedStiffnessFollowsTheTransformation)
{
    const double theta = 30.0;
    double c = std::cos(theta * PI / 180.0), s = std::sin(theta * PI / 180.0);
    // Unlike the off-axis constants tested further down, the 3D family needs no earlier call for
    // the in-plane one.
    ASSERT_EQ(PlyCalc3DEng(theta), 1) << "the on-axis in-plane family is computed first";
    std::array<double, 36> C = OnAxisC();
    auto on = [&C](int i, int j) { return C[(i - 1) * 6 + j - 1]; };
    auto bar = [this](int i, int j) { return Matrix(VRP_C_bar)[(i - 1) * 6 + j - 1]; };
    double c2 = c * c, s2 = s * s;
    ExpectRelative(bar(1, 1), on(1, 1) * c2 * c2 + 2 * (on(1, 2) + 2 * on(6, 6)) * s2 * c2 + on(2, 2) * s2 * s2,
                   1e-10, 0, "C11");
    ExpectRelative(bar(3, 3), on(3, 3), 1e-10, 0, "C33");
    ExpectRelative(bar(1, 3), c2 * on(1, 3) + s2 * on(2, 3), 1e-10, 0, "C13");
    ExpectRelative(bar(3, 6), c * s * (on(1, 3) - on(2, 3)), 1e-10, on(1, 3), "C36");
    // With c^2 = 0.75 this is 0.75 * 3.5 + 0.25 * 7.17 = 4.42 GPa, and C45 below is 0.433 * (7.17
    // - 3.5) = 1.59 GPa.
    ExpectRelative(bar(4, 4), c2 * on(4, 4) + s2 * on(5, 5), 1e-10, 0, "C44");
    ExpectRelative(bar(4, 5), c * s * (on(5, 5) - on(4, 4)), 1e-10, on(4, 4), "C45");
    // The compliance is the inverse.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double product = 0;
            for (int k = 0; k < 6; ++k)
                product += Matrix(VRP_C_bar)[i * 6 + k] * Matrix(VRP_S6_bar)[k * 6 + j];
            // The large stiffnesses and small compliances cancel to terms of order 1, so one
            // absolute bound serves for the whole identity matrix.
            EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-10) << i << j;
        }
}

TEST_F(Ply3DTest, MissingThroughThicknessConstantFails)
{
    SetItemDoubleVar(DBL_MAX, VRP_nu_23, ply);
    EXPECT_EQ(PlyCalc3DEng(0.0), 0);
}

TEST_F(Ply3DTest, OffAxisTransverseConstants)
{
    const PlyConstants& k = CarbonEpoxy;
    ASSERT_EQ(PlyCalc2DEng(0.0), 1);
    ASSERT_EQ(PlyCalcOffAxisEng(0.0), 1);
    ExpectRelative(GetItemDoubleVar(VRP_G_yz, Result()), G23, TOL, 0, "G_yz at 0");
    ExpectRelative(GetItemDoubleVar(VRP_nu_xz, Result()), nu13, TOL, 0, "nu_xz at 0");
    ExpectRelative(GetItemDoubleVar(VRP_nu_yz, Result()), nu23, TOL, 0, "nu_yz at 0");
    ExpectRelative(GetItemDoubleVar(VRP_nu_zx, Result()), nu13 * k.E2 / k.E1, TOL, 0, "nu_zx at 0");

    const double theta = 30.0;
    // This calculation does not make the in-plane family itself but returns 0 until PlyCalc2DEng
    // has been called for the angle. Callers have to keep that order.
    EXPECT_EQ(PlyCalcOffAxisEng(theta), 0) << "needs the in-plane family at the angle";
    ASSERT_EQ(PlyCalc2DEng(theta), 1);
    ASSERT_EQ(PlyCalcOffAxisEng(theta), 1);
    double m = 0.75, n = 0.25;
    // The compliances are averaged here, 1 / G_yz = m / G23 + n / G31, which gives 25.1 / 6.25 =
    // 4.01 GPa. The stiffness C44 at the same angle averages the moduli and is 4.42 GPa, so the
    // two must not be exchanged.
    ExpectRelative(GetItemDoubleVar(VRP_G_yz, Result()), G23 * G31 / (m * G31 + n * G23), 1e-12, 0, "G_yz");
    ExpectRelative(GetItemDoubleVar(VRP_G_zx, Result()), G23 * G31 / (n * G31 + m * G23), 1e-12, 0, "G_zx");
    // This is -S13 / S11 of the rotated compliance with numerator and denominator multiplied by E1
    // * E2 * G12.
    double nuxz = (m * k.E2 * nu13 + n * k.E1 * nu23) * k.G12 /
                  ((m * m - 2 * n * m * k.nu12) * k.G12 * k.E2 + (n * n * k.G12 + n * m * k.E2) * k.E1);
    ExpectRelative(GetItemDoubleVar(VRP_nu_xz, Result()), nuxz, 1e-12, 0, "nu_xz");
    ExpectRelative(GetItemDoubleVar(VRP_nu_zx, Result()), nuxz * k.E2 / (1 / SbarAt(k, theta)[0]), 1e-10, 0, "nu_zx");
}

TEST_F(Ply3DTest, TransverseShearStiffnessAtAnAngle)
{
    // Given a null matrix the function makes one, which the caller has to free. Given a matrix it
    // fills that one and returns the same pointer.
    DenseMatrix* G = PlyTransverseShearAtAngle(nullptr, 90.0);
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->row[0][0], G31);
    EXPECT_EQ(G->row[1][1], G23);
    EXPECT_EQ(G->row[0][1], 0.0);
    EXPECT_EQ(G->row[1][0], 0.0);
    double c = std::cos(PI / 6), s = std::sin(PI / 6);
    ASSERT_EQ(PlyTransverseShearAtAngle(G, 30.0), G);
    ExpectRelative(G->row[0][0], c * c * G23 + s * s * G31, TOL, 0, "G44");
    ExpectRelative(G->row[0][1], c * s * (G31 - G23), TOL, 0, "G45");
    ExpectRelative(G->row[1][1], s * s * G23 + c * c * G31, TOL, 0, "G55");
    // The matrix still holds the coupling terms of 30 degrees, so the zero checked below shows
    // that each call writes the off-diagonal entry anew.
    ASSERT_EQ(PlyTransverseShearAtAngle(G, 0.0), G);
    EXPECT_EQ(G->row[0][0], G23);
    EXPECT_EQ(G->row[0][1], 0.0);
    FreeDenseMatrix(G);
    SetItemDoubleVar(DBL_MAX, VRP_G_31, ply);
    // With a modulus missing, null comes back and there is nothing to free.
    EXPECT_EQ(PlyTransverseShearAtAngle(nullptr, 30.0), nullptr);
}

TEST_F(Ply3DTest, LayerShearOfPliesReadsTheModuliOfEachNewPly)
{
    Handle other = MakePly("Other");
    SetItemDoubleVar(2 * G23, VRP_G_23, other);
    SetItemDoubleVar(2 * G31, VRP_G_31, other);
    // One object serves all the rows. Moduli kept from an earlier ply would show when the ply
    // changes to the other one, and again when it changes back.
    PlyTransverseShear shear;
    DenseMatrix* G = NewDenseMatrix(2, 2);
    // Each row: the ply made current and the G44 and G55 the stiffness at 0 has.
    const struct {
        Handle ply;
        double G44, G55;
    } rows[] = {{ply, G23, G31}, {ply, G23, G31}, {other, 2 * G23, 2 * G31}, {ply, G23, G31}};
    for (const auto& row : rows) {
        SetCurrentItem(row.ply);
        ASSERT_EQ(shear.At(G, 0.0), G);
        EXPECT_EQ(G->row[0][0], row.G44);
        EXPECT_EQ(G->row[1][1], row.G55);
    }
    FreeDenseMatrix(G);
}

TEST_F(PlyAngleTest, WithoutAPlyNothingIsComputed)
{
    ClearCurrentItem(IT_PLY);
    EXPECT_EQ(PlyCalc2DEng(0.0), 0);
    EXPECT_EQ(PlyCalc3DEng(0.0), 0);
    // The ply still exists and is merely not current, so a failed call must not leave an empty
    // result under it either.
    EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYRES), 0);
}

// One computation asks for the in-plane and then the thermal family at the
// same angle, with the rotation of another angle set or not in between: the
// thermal family goes to the same item, which is left current, and the
// rotation matrices are those of the angle again.
TEST_F(PlyAngleTest, FamiliesAtOneAngleShareTheItemAndTheRotation)
{
    const double alpha1 = 0.02e-6, alpha2 = 22.5e-6;
    SetItemDoubleVar(alpha1, VRP_alpha_1, ply);
    SetItemDoubleVar(alpha2, VRP_alpha_2, ply);
    const double c2 = 0.75, s2 = 0.25, cs = std::sqrt(3.0) / 4; // 30 degrees
    Handle options = GetCurrentItem(IT_GENERAL);
    // DBL_MAX stands for no rotation in between. -30 differs from 30 only in the sign of the 2cs
    // terms, so T3[2] and T3inv[2] are the entries that would give away matrices left from it.
    for (double between : {DBL_MAX, 45.0, 30.0, -30.0}) {
        SetCurrentItem(ply);
        // Drops the results of the previous pass, so both families are computed anew under a new
        // context.
        MarkItemChanged(IT_PLY);
        PlyResultContext context;
        ASSERT_EQ(context.InPlaneAt(30.0), 1) << between;
        Handle inPlane = context.Result();
        if (between != DBL_MAX)
            SetTransformationAngle(between);
        ASSERT_EQ(context.ThermalAt(30.0), 1) << between;
        EXPECT_EQ(context.Result(), inPlane) << between;
        EXPECT_EQ(Result(), inPlane) << between;
        EXPECT_EQ(CountChildItemsOfType(ply, IT_PLYRES), 2) << "0 and 30";
        EXPECT_EQ(GetItemDoubleVar(VRG_CurrentTable, options), 30.0) << between;
        const double* T3 = static_cast<const double*>(GetItemVarPtr(VRG_T3, options));
        const double* T3inv = static_cast<const double*>(GetItemVarPtr(VRG_T3_inv, options));
        ExpectRelative(T3[0], c2, TOL, 0, "c^2");
        ExpectRelative(T3[1], s2, TOL, 0, "s^2");
        ExpectRelative(T3[2], 2 * cs, TOL, 0, "2cs");
        // The inverse rotation is the one by the opposite angle, which turns the sign of the shear
        // terms.
        ExpectRelative(T3inv[2], -2 * cs, TOL, 0, "-2cs");
        ExpectRelative(GetItemDoubleVar(VRP_alpha_x, inPlane), c2 * alpha1 + s2 * alpha2, TOL, alpha2, "alpha_x");
        ExpectRelative(GetItemDoubleVar(VRP_alpha_s, inPlane), 2 * cs * (alpha1 - alpha2), TOL, alpha2, "alpha_s");
        ExpectRelative(GetItemDoubleVar(VRP_Q_bar_11, inPlane), QbarAt(CarbonEpoxy, 30.0)[0], TOL, 0, "Q11");
    }
}

TEST_F(PlyAngleTest, ConductivitiesRotateWithTheAngle)
{
    SetItemDoubleVar(5.0, VRP_lambda_1, ply);
    SetItemDoubleVar(1.0, VRP_lambda_2, ply);
    SetItemDoubleVar(0.7, VRP_lambda_3, ply);
    ASSERT_EQ(PlyCalc2DEng(60.0), 1);
    // Conductivity rotates as a tensor, without the factor 2 of the shear strain. At 60 degrees x
    // is 1.25 + 0.75 = 2, y is 3.75 + 0.25 = 4 and xy is 0.433 * (5 - 1) = 1.73; x and y still add
    // up to 5 + 1.
    ExpectRelative(GetItemDoubleVar(VRP_lambda_x, Result()), 0.25 * 5 + 0.75 * 1, TOL, 0, "lambda_x");
    ExpectRelative(GetItemDoubleVar(VRP_lambda_y, Result()), 0.75 * 5 + 0.25 * 1, TOL, 0, "lambda_y");
    ExpectRelative(GetItemDoubleVar(VRP_lambda_xy, Result()), 0.5 * std::sqrt(3.0) / 2 * 4, TOL, 0, "lambda_xy");
    EXPECT_EQ(GetItemDoubleVar(VRP_lambda_z, Result()), 0.7);

    SetItemDoubleVar(DBL_MAX, VRP_lambda_2, ply);
    // Called directly on the item, since PlyCalc2DEng would only select the finished result. The x
    // and xy values from before have to be replaced by the undefined mark, not left standing.
    PlyCalcConductivity(Result(), 60.0);
    EXPECT_EQ(GetItemDoubleVar(VRP_lambda_x, Result()), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_lambda_xy, Result()), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRP_lambda_z, Result()), 0.7);
}

// New results of one computation at 0 and 60 degrees, each conductivity of
// the ply defined or not: x, y and xy need lambda_1 and lambda_2, z needs
// lambda_3 alone.
TEST_F(PlyAngleTest, NewResultsHoldTheConductivitiesThatAreDefined)
{
    const double U = DBL_MAX;
    const double root3 = std::sqrt(3.0);
    const struct {
        const char* name;
        double lambda1, lambda2, lambda3;
        double at60[4]; // x, y, xy, z
    } cases[] = {
        {"all", 5.0, 1.0, 0.7, {0.25 * 5 + 0.75 * 1, 0.75 * 5 + 0.25 * 1, 0.5 * root3 / 2 * 4, 0.7}},
        {"z alone", 5.0, U, 0.7, {U, U, U, 0.7}},
        {"in-plane alone", 5.0, 1.0, U, {0.25 * 5 + 0.75 * 1, 0.75 * 5 + 0.25 * 1, 0.5 * root3 / 2 * 4, U}},
        {"none", U, U, U, {U, U, U, U}},
    };
    const int vars[4] = {VRP_lambda_x, VRP_lambda_y, VRP_lambda_xy, VRP_lambda_z};
    for (const auto& c : cases) {
        Handle casePly = MakePly(c.name);
        SetItemDoubleVar(c.lambda1, VRP_lambda_1, casePly);
        SetItemDoubleVar(c.lambda2, VRP_lambda_2, casePly);
        SetItemDoubleVar(c.lambda3, VRP_lambda_3, casePly);
        PlyResultContext context;
        ASSERT_EQ(context.InPlaneAt(0.0), 1) << c.name;
        Handle zero = context.Result();
        ASSERT_EQ(context.InPlaneAt(60.0), 1) << c.name;
        Handle at60 = context.Result();
        ASSERT_NE(zero, at60) << c.name;
        // On axis x and y are the ply's own values, but only if both are defined. In the case "z
        // alone" lambda_1 is 5 and x is still undefined, because lambda_2 is missing.
        const double at0[4] = {c.lambda1 != U && c.lambda2 != U ? c.lambda1 : U,
                               c.lambda1 != U && c.lambda2 != U ? c.lambda2 : U,
                               c.lambda1 != U && c.lambda2 != U ? 0.0 : U, c.lambda3};
        for (int i = 0; i < 4; ++i) {
            ExpectRelative(GetItemDoubleVar(vars[i], zero), at0[i], TOL, 1e-12, c.name);
            ExpectRelative(GetItemDoubleVar(vars[i], at60), c.at60[i], TOL, 1e-12, c.name);
        }
    }
}

TEST(AllFiniteTest, AnyInfinityOrNaNAtAnyPlaceIsFound)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // The bad values stand first, in the middle and last, in lists of up to nine, so a scan
        // that skips a place at either end is caught. DBL_MAX counts as finite, so this check does
        // not find undefined values.
        std::vector<double> values;
        bool finite;
    } cases[] = {
        {{}, true},
        {{-0.0}, true},
        {{DBL_MAX, -DBL_MAX, 5e-324, -0.0}, true},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}, true},
        {{inf}, false},
        {{1.0, -inf}, false},
        {{1.0, 2.0, nan}, false},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, -inf}, false},
        {{nan, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}, false},
        {{1.0, 2.0, 3.0, 4.0, inf, 6.0, 7.0, 8.0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllFinite(c.values.data(), static_cast<int>(c.values.size())), c.finite)
            << "case of " << c.values.size() << " values";
}

} // namespace
