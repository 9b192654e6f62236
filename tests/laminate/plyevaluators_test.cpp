// Tests of the ply property evaluators: reading an undefined ply result
// variable through EvaluateVar computes its family at the ply angle of the
// options item and leaves the result of that angle current. Expected values
// are the textbook transformations (Jones, Mechanics of Composite Materials,
// eqs. 2.85, 4.95) written out in the fixture and here.
#include "laminate/laminate_fixture.h"

#include <cfloat>
#include <functional>

namespace {

constexpr double G23 = 3.5e9;
constexpr double G31 = 7.17e9;
constexpr double E3 = 10.3e9;
constexpr double Nu23 = 0.45;
constexpr double Nu13 = 0.28;

class PlyEvaluatorTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        ply = MakePly("CE");
        // A ply from MakePly has the in-plane constants but no 3D, transverse shear or expansion
        // data, so these are added here. Without them the 3D, thermal and moisture families would
        // stay undefined and the closed-form comparisons below could not be made.
        SetItemDoubleVar(G23, VRP_G_23, ply);
        SetItemDoubleVar(G31, VRP_G_31, ply);
        SetItemDoubleVar(E3, VRP_E_3, ply);
        SetItemDoubleVar(Nu23, VRP_nu_23, ply);
        SetItemDoubleVar(Nu13, VRP_nu_13, ply);
        SetItemDoubleVar(0.02e-6, VRP_alpha_1, ply);
        SetItemDoubleVar(22.5e-6, VRP_alpha_2, ply);
        SetItemDoubleVar(0.0, VRP_beta_1, ply);
        SetItemDoubleVar(0.6, VRP_beta_2, ply);
        options = GetCurrentItem(IT_GENERAL);
        ASSERT_NE(options, nullptr);
    }

    void SetPlyAngle(double angle) const
    {
        SetItemDoubleVar(angle, VRG_PlyAngle, options);
    }

    // EvaluateVar on the variable, then its value on the current ply result.
    static double Read(int var)
    {
        // The evaluation has to come first: it makes the ply result at the options' angle current,
        // and the next line reads from whatever ply result is current at that moment.
        EvaluateVar(var);
        return GetItemDoubleVar(var, GetCurrentItem(IT_PLYRES));
    }

    Handle ply = nullptr;
    Handle options = nullptr;
};

TEST_F(PlyEvaluatorTest, ReadingAVariableComputesItsFamilyAtThePlyAngle)
{
    const double theta = 30.0;
    const double c = std::cos(theta * PI / 180.0), s = std::sin(theta * PI / 180.0);
    // The matrix is stored row by row (11, 12, 16, and so on), so Qbar[2] is the 16 term, and
    // element 0 of Sbar is the 11 term whose inverse is E_x.
    const std::array<double, 9> Qbar = QbarAt(CarbonEpoxy, theta);
    // beta_1 is zero, so its term is left out of beta_y. At 30 degrees c^2 = 0.75 and s^2 = 0.25,
    // which gives alpha_x = 0.015e-6 + 5.625e-6 = 5.64e-6, beta_y = 0.45 and C_bar_44 = 2.625e9 +
    // 1.7925e9 = 4.4175e9.
    const double alpha1 = 0.02e-6, alpha2 = 22.5e-6, beta2 = 0.6;
    struct Case {
        int var;
        double expected;
    };
    // One variable of each evaluator's family, plus the matrix elements.
    const Case cases[] = {
        {VRP_Q_bar_16, Qbar[2]},
        {VRP_E_x, 1.0 / SbarAt(CarbonEpoxy, theta)[0]},
        {VRP_alpha_x, alpha1 * c * c + alpha2 * s * s},
        {VRP_alpha_s, 2.0 * (alpha1 - alpha2) * c * s},
        {VRP_beta_y, beta2 * c * c},
        {VRP_S6_bar_33, 1.0 / E3},
        {VRP_C_bar_44, c * c * G23 + s * s * G31},
        {VRP_G_yz, G23 * G31 / (c * c * G31 + s * s * G23)},
    };
    SetPlyAngle(theta);
    for (const Case& k : cases) {
        SetCurrentItem(ply);
        double value = Read(k.var);
        std::string name = GetVarName(k.var);
        ExpectRelative(value, k.expected, 1e-9, 0, name);
        Handle result = GetCurrentItem(IT_PLYRES);
        ASSERT_NE(result, nullptr) << name;
        EXPECT_EQ(GetItemDoubleVar(VRP_theta, result), theta) << name;
        EXPECT_EQ(result->parent, ply) << name;
    }
}

TEST_F(PlyEvaluatorTest, ASecondReadComputesNothing)
{
    SetPlyAngle(45.0);
    SetCurrentItem(ply);
    Read(VRP_E_x);
    Handle result = GetCurrentItem(IT_PLYRES);
    ASSERT_NE(result, nullptr);
    // 123 is no value the evaluator could arrive at, so getting it back shows that a defined
    // variable is returned as stored. A second computation would overwrite it with the real
    // modulus.
    SetItemDoubleVar(123.0, VRP_E_x, result);
    EXPECT_EQ(Read(VRP_E_x), 123.0);
    EXPECT_EQ(ChildrenOf(ply, IT_PLYRES).size(), 2u) << "the item at 45 and the on-axis item";
}

TEST_F(PlyEvaluatorTest, AnglesOutsideTheHalfTurnSelectTheOnAxisResult)
{
    struct Case {
        double plyAngle;
        double selected;
    };
    // The range is closed at both ends: 180 and -180 are kept as they stand and are not folded
    // into one another or into 0. 200 and -180.5 lie outside and select 0, and so does the
    // undefined value DBL_MAX. Five angles therefore give three result items.
    const Case cases[] = {{200.0, 0.0}, {-180.0, -180.0}, {180.0, 180.0}, {-180.5, 0.0}, {DBL_MAX, 0.0}};
    for (const Case& c : cases) {
        SetPlyAngle(c.plyAngle);
        SetCurrentItem(ply);
        EvalPlyStiffness2D();
        Handle result = GetCurrentItem(IT_PLYRES);
        ASSERT_NE(result, nullptr) << c.plyAngle;
        EXPECT_EQ(GetItemDoubleVar(VRP_theta, result), c.selected) << c.plyAngle;
        ExpectRelative(GetItemDoubleVar(VRP_Q_bar_11, result), QbarAt(CarbonEpoxy, c.selected)[0], 1e-12, 0,
                       "Q11");
    }
    // 180 and -180 are two result items; the out-of-range angles share 0.
    EXPECT_EQ(ChildrenOf(ply, IT_PLYRES).size(), 3u);
}

TEST_F(PlyEvaluatorTest, MissingConstantsLeaveTheFamilyUndefined)
{
    // DBL_MAX marks a value as undefined. Dropping alpha_2 takes the thermal family away, and
    // dropping E_3 and nu_13 the 3D ones, while the in-plane constants stay complete.
    SetItemDoubleVar(DBL_MAX, VRP_alpha_2, ply);
    SetItemDoubleVar(DBL_MAX, VRP_E_3, ply);
    SetItemDoubleVar(DBL_MAX, VRP_nu_13, ply);
    SetPlyAngle(10.0);
    struct Case {
        int var;
        std::function<void()> evaluator;
        bool withInPlane;
    };
    const Case cases[] = {{VRP_alpha_x, EvalPlyThermal, false},
                          {VRP_C_bar_11, EvalPlyStiffness3D, true},
                          {VRP_nu_xz, EvalPlyEngConstants3D, true}};
    for (const Case& c : cases) {
        SetCurrentItem(ply);
        c.evaluator();
        Handle result = GetCurrentItem(IT_PLYRES);
        ASSERT_NE(result, nullptr) << GetVarName(c.var);
        // The result item at 10 degrees is made and left current even though the family asked for
        // cannot be computed, so callers have to test the variable and not the handle.
        EXPECT_EQ(GetItemDoubleVar(VRP_theta, result), 10.0);
        EXPECT_EQ(GetItemDoubleVar(c.var, result), DBL_MAX) << GetVarName(c.var);
        if (c.withInPlane) {
            EXPECT_NE(GetItemDoubleVar(VRP_E_x, result), DBL_MAX) << "the in-plane family comes first";
        }
    }
}

TEST_F(PlyEvaluatorTest, WithoutCurrentPlyNothingHappens)
{
    // The ply itself still exists in the case. The last check makes sure that the evaluators do
    // not fall back on it when no ply is current.
    ClearCurrentItemTree(IT_PLY);
    for (void (*evaluator)() : {EvalPlyStiffness2D, EvalPlyThermal, EvalPlyMoisture, EvalPlyStiffness3D,
                                EvalPlyEngConstants3D})
        evaluator();
    EXPECT_EQ(GetCurrentItem(IT_PLYRES), nullptr);
    EXPECT_TRUE(ChildrenOf(ply, IT_PLYRES).empty());
}

} // namespace
