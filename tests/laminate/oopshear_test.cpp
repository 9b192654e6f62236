// Tests of the out-of-plane shear stiffness of a laminate against the
// thickness sums of the ply moduli written out here: A44 = sum G_yz t,
// A55 = sum G_xz t, A45 = sum G_45 t with the 2 x 2 rotation of each ply
// (G_yz = c^2 G23 + s^2 G31, G_xz = s^2 G23 + c^2 G31, G_45 = cs (G31 - G23)).
#include "laminate/laminate_fixture.h"

#include "special/special.h"

#include <cfloat>
#include <iterator>
#include <string>

namespace {

constexpr double G23 = 3.0e9;
constexpr double G31 = 5.0e9;
constexpr double T = 0.125e-3;

struct OopCase {
    const char* label;
    std::vector<double> angles;
    double rotation;
};

class OopShearTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        Handle ply = MakePly("CE");
        SetItemDoubleVar(G23, VRP_G_23, ply);
        SetItemDoubleVar(G31, VRP_G_31, ply);
        laminate = MakeLaminate();
    }

    void Build(const std::vector<double>& angles)
    {
        SetCurrentItem(laminate);
        for (double angle : angles)
            Layer("CE", angle, T);
        RebuildLaminateLayers(1, 0);
    }

    Handle laminate = nullptr;
};

TEST_F(OopShearTest, StiffnessIsTheRotatedThicknessSum)
{
    const OopCase cases[] = {
        {"0", {0}, 0.0},
        {"90", {90}, 0.0},
        {"cross-ply", {0, 90, 90, 0}, 0.0},
        {"cross-ply at 30", {0, 90, 90, 0}, 30.0},
        {"45", {45}, 0.0},
    };
    for (const OopCase& c : cases) {
        laminate = MakeLaminate(c.label);
        Build(c.angles);
        double A44 = 0, A45 = 0, A55 = 0;
        for (double angle : c.angles) {
            double a = (angle + c.rotation) * PI / 180.0;
            double cs = std::cos(a), sn = std::sin(a);
            A44 += (cs * cs * G23 + sn * sn * G31) * T;
            A55 += (sn * sn * G23 + cs * cs * G31) * T;
            A45 += cs * sn * (G31 - G23) * T;
        }
        LamCalcOopShear(c.rotation);
        Handle result = GetCurrentItem(IT_LAMRES);
        ASSERT_NE(result, nullptr) << c.label;
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRL_theta, result), c.rotation) << c.label;
        double scale = A44 + A55;
        EXPECT_NEAR(GetItemDoubleVar(VRL_SA_44, result), A44, 1e-12 * scale) << c.label;
        EXPECT_NEAR(GetItemDoubleVar(VRL_SA_45, result), A45, 1e-12 * scale) << c.label;
        EXPECT_NEAR(GetItemDoubleVar(VRL_SA_55, result), A55, 1e-12 * scale) << c.label;
        double det = A44 * A55 - A45 * A45;
        EXPECT_NEAR(GetItemDoubleVar(VRL_CA_44, result) * det, A55, 1e-9 * scale) << c.label;
        EXPECT_NEAR(GetItemDoubleVar(VRL_CA_45, result) * det, -A45, 1e-9 * scale) << c.label;
        EXPECT_NEAR(GetItemDoubleVar(VRL_CA_55, result) * det, A44, 1e-9 * scale) << c.label;
        EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 2, 2) << c.label;
    }
}

TEST_F(OopShearTest, SecondCallComputesNothing)
{
    Build({0, 90});
    LamCalcOopShear(0.0);
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    // A marker value survives the second call: nothing was recomputed.
    SetItemDoubleVar(1.0, VRL_SA_55, result);
    SetItemIntVar(VRL_EgnCalcStat, 0, result);
    LamCalcOopShear(0.0);
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
    EXPECT_EQ(GetItemDoubleVar(VRL_SA_55, result), 1.0);
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 2, 2);
}

// Plies and angles that come back in later layers: the sums take every layer,
// and the last layer's ply, its in-plane result at the layer's angle and the
// rotation of that angle are left current, also when an earlier layer had the
// same ply and angle.
TEST_F(OopShearTest, RepeatedPliesAndAnglesLeaveTheLastLayersPlyResultCurrent)
{
    constexpr double OtherG23 = 2.0e9;
    constexpr double OtherG31 = 4.0e9;
    Handle other = MakePly("GL");
    SetItemDoubleVar(OtherG23, VRP_G_23, other);
    SetItemDoubleVar(OtherG31, VRP_G_31, other);
    struct LayerRow {
        const char* ply;
        double angle;
    };
    const LayerRow layers[] = {{"CE", 0}, {"GL", 45}, {"CE", 0}, {"GL", 45}, {"CE", 90}, {"CE", 0}};
    SetCurrentItem(laminate);
    for (const LayerRow& row : layers)
        Layer(row.ply, row.angle, T);
    RebuildLaminateLayers(1, 0);
    double A44 = 0, A45 = 0, A55 = 0;
    for (const LayerRow& row : layers) {
        const bool ce = std::string(row.ply) == "CE";
        const double g23 = ce ? G23 : OtherG23;
        const double g31 = ce ? G31 : OtherG31;
        const double a = row.angle * PI / 180.0;
        const double cs = std::cos(a), sn = std::sin(a);
        A44 += (cs * cs * g23 + sn * sn * g31) * T;
        A55 += (sn * sn * g23 + cs * cs * g31) * T;
        A45 += cs * sn * (g31 - g23) * T;
    }
    LamCalcOopShear(0.0);
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    const double scale = A44 + A55;
    EXPECT_NEAR(GetItemDoubleVar(VRL_SA_44, result), A44, 1e-12 * scale);
    EXPECT_NEAR(GetItemDoubleVar(VRL_SA_45, result), A45, 1e-12 * scale);
    EXPECT_NEAR(GetItemDoubleVar(VRL_SA_55, result), A55, 1e-12 * scale);

    Handle ce = FindItemByName("CE", VRP_Name, IT_PLY);
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAYER), ChildrenOf(laminate, IT_LAYER).back());
    EXPECT_EQ(GetCurrentItem(IT_PLY), ce);
    Handle plyResult = GetCurrentItem(IT_PLYRES);
    ASSERT_NE(plyResult, nullptr);
    EXPECT_EQ(plyResult->parent, ce);
    EXPECT_EQ(GetItemDoubleVar(VRP_theta, plyResult), 0.0);
    EXPECT_EQ(GetDoubleVar(VRG_CurrentTable), 0.0);
}

TEST_F(OopShearTest, MissingShearModulusLeavesStiffnessUndefined)
{
    Build({0});
    SetItemDoubleVar(DBL_MAX, VRP_G_31, SetItemByName(IT_PLY, "CE"));
    SetCurrentItem(laminate);
    LamCalcOopShear(0.0);
    Handle result = GetCurrentItem(IT_LAMRES);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRL_SA_44, result), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRL_CA_44, result), DBL_MAX);
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & 2, 0);
}

} // namespace

namespace {

// The core term of a metal sandwich: VRL_h times G23 of the case's ply named
// by VRL_MS_core, found without making the ply current.
TEST_F(OopShearTest, MetalSandwichCoreTermIsThicknessTimesTheCorePlysG23)
{
    Handle other = MakePly("Other");
    Handle core = MakePly("Core");
    SetItemDoubleVar(2.0e8, VRP_G_23, core);
    SetCurrentItem(other);
    SetCurrentItem(laminate);
    SetItemDoubleVar(0.02, VRL_h, laminate);
    SetItemStringVar(VRL_MS_core, laminate, "Core");
    EXPECT_DOUBLE_EQ(GetMetalSandwichCoreShearTerm(), 0.02 * 2.0e8);
    EXPECT_EQ(GetCurrentItem(IT_PLY), other);

    SetItemStringVar(VRL_MS_core, laminate, "Missing");
    EXPECT_EQ(GetMetalSandwichCoreShearTerm(), DBL_MAX);
}

} // namespace
