// Tests of the equilibrium transverse shear stiffness K, the shear
// correction factors and the transverse shear moduli. For a laminate whose
// layers share one in-plane stiffness the shear stresses follow the parabola
// f (z) of a homogeneous plate, so the flexibility is the integral of f^2 / G
// through the thickness (Whitney, Shear correction factors for orthotropic
// laminates under static load, J. Appl. Mech. 40, 1973), written out here; a
// single isotropic layer gives K = 5/6 G h.
#include "laminate/shear_fixture.h"

#include "laminate/laminate_internal.h"
#include "laminate/results_internal.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace {

constexpr double G23 = 3.0e9;
constexpr double G31 = 5.0e9;
constexpr double T = 1 * MM;

// An in-plane isotropic ply with different transverse shear moduli.
constexpr PlyConstants InPlaneIsotropic = {IsoE, IsoE, IsoG, IsoNu, T};

class ShearStiffnessTest : public ShearTest {
protected:
    void SetUp() override
    {
        ShearTest::SetUp();
        MakeShearPly("ISO", Isotropic, IsoG, IsoG, Homogeneous);
        MakeShearPly("TI", InPlaneIsotropic, G23, G31, Homogeneous);
        MakeShearPly("R", CarbonEpoxy, G23, G31, Reinforced);
    }

    // The current laminate's result at the angle.
    Handle ResultAt(double theta) const
    {
        for (Handle result : ChildrenOf(laminate, IT_LAMRES))
            if (GetItemDoubleVar(VRL_theta, result) == theta)
                return result;
        return nullptr;
    }

    static double Value(Handle item, int var)
    {
        return GetItemDoubleVar(var, item);
    }
};

TEST_F(ShearStiffnessTest, LayersOfOneInPlaneStiffnessFollowTheParabolicEnergy)
{
    struct Case {
        const char* label;
        const char* ply;
        std::vector<double> angles;
        double offset;
    };
    const Case cases[] = {
        {"isotropic", "ISO", {0}, 0.0},
        {"one layer", "TI", {0}, 0.0},
        {"cross-ply", "TI", {0, 90}, 0.0},
        {"symmetric cross-ply", "TI", {0, 90, 90, 0}, 0.0},
        {"unsymmetric", "TI", {90, 0, 0, 0}, 0.0},
        {"cross-ply, offset reference plane", "TI", {0, 90}, 0.7 * MM},
    };
    for (const Case& c : cases) {
        SetItemDoubleVar(c.offset, VRG_LamOff_z, Options());
        const bool isotropic = std::string(c.ply) == "ISO";
        const double t = isotropic ? Isotropic.t : T;
        std::vector<ShearLayer> layers;
        for (double angle : c.angles)
            layers.push_back({c.ply, angle, t});
        BuildLayers(layers, c.label);
        const double h = t * static_cast<double>(c.angles.size());
        double F44 = 0.0, F55 = 0.0, SA44 = 0.0, SA55 = 0.0;
        for (size_t k = 0; k < c.angles.size(); ++k) {
            bool turned = c.angles[k] == 90.0;
            double gyz = isotropic ? IsoG : turned ? G31 : G23;
            double gxz = isotropic ? IsoG : turned ? G23 : G31;
            double zt = -h / 2.0 + static_cast<double>(k) * t;
            double J = ParabolicShapeSquaredIntegral(h, zt, zt + t);
            F44 += J / gyz;
            F55 += J / gxz;
            SA44 += gyz * t;
            SA55 += gxz * t;
        }
        const double K44 = 1.0 / F44, K55 = 1.0 / F55;

        EXPECT_EQ(LamCalcTransverseShearModuli(0.0), 1) << c.label;
        Handle result = ResultAt(0.0);
        ASSERT_NE(result, nullptr) << c.label;
        EXPECT_EQ(GetCurrentItem(IT_LAMRES), result) << c.label;
        const std::string what = c.label;
        ExpectRelative(Value(result, VRL_kSA_44), K44, 1e-8, 0, what + " kSA_44");
        ExpectRelative(Value(result, VRL_kSA_55), K55, 1e-8, 0, what + " kSA_55");
        EXPECT_EQ(Value(result, VRL_kSA_45), 0.0) << what;
        ExpectRelative(Value(result, VRL_kCA_44), 1.0 / K44, 1e-8, 0, what + " kCA_44");
        ExpectRelative(Value(result, VRL_kCA_55), 1.0 / K55, 1e-8, 0, what + " kCA_55");
        ExpectRelative(Value(result, VRL_kNSA_44), K44 / h, 1e-8, 0, what + " kNSA_44");
        ExpectRelative(Value(result, VRL_kNCA_55), h / K55, 1e-8, 0, what + " kNCA_55");
        ExpectRelative(Value(result, VRL_G_yz), K44 / h, 1e-8, 0, what + " G_yz");
        ExpectRelative(Value(result, VRL_G_zx), K55 / h, 1e-8, 0, what + " G_zx");
        EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & CALC_SHEAR_STIFFNESS, CALC_SHEAR_STIFFNESS) << what;

        // The correction factors through the FE stiffness terms.
        double k[3][3] = {};
        LamGetFEStiffness(k, VRL_k_44, 0.0);
        ExpectRelative(Value(result, VRL_SA_44), SA44, 1e-12, 0, what + " plain stiffness");
        ExpectRelative(k[0][0], K44 / SA44, 1e-8, 0, what + " k_44");
        ExpectRelative(k[1][1], K55 / SA55, 1e-8, 0, what + " k_55");
        EXPECT_EQ(k[0][1], 1.0) << what << ": both 45 terms are zero";
        if (isotropic) {
            ExpectRelative(k[0][0], 5.0 / 6.0, 1e-9, 0, "isotropic k_44");
            ExpectRelative(k[1][1], 5.0 / 6.0, 1e-9, 0, "isotropic k_55");
        }
    }
}

// A single layer's shear stresses have the shape f (z) whatever its angle,
// so K = 5/6 h G (angle) with the coupling term of the turned ply, and every
// correction factor, the 45 one included, is 5/6.
// Plies of one in-plane stiffness but other transverse shear moduli, in
// turn at one angle and at two: each layer's flexibility takes its own ply's
// moduli, whichever layers before had the same ply or angle.
TEST_F(ShearStiffnessTest, EachLayerTakesTheModuliOfItsOwnPlyAndAngle)
{
    constexpr double otherG23 = 1.2e9, otherG31 = 2.1e9;
    MakeShearPly("TI2", InPlaneIsotropic, otherG23, otherG31, Homogeneous);
    struct Layer {
        const char* ply;
        double angle;
    };
    const std::vector<std::vector<Layer>> cases = {
        {{"TI", 0}, {"TI2", 0}, {"TI", 0}},
        {{"TI2", 90}, {"TI", 0}, {"TI2", 0}, {"TI", 90}, {"TI2", 90}},
    };
    int n = 0;
    for (const std::vector<Layer>& layers : cases) {
        std::vector<ShearLayer> stack;
        for (const Layer& layer : layers)
            stack.push_back({layer.ply, layer.angle, T});
        const std::string what = "case " + std::to_string(n);
        BuildLayers(stack, what.c_str());
        ++n;
        const double h = T * static_cast<double>(layers.size());
        double F44 = 0.0, F55 = 0.0;
        for (size_t k = 0; k < layers.size(); ++k) {
            const bool other = std::string(layers[k].ply) == "TI2";
            const double g23 = other ? otherG23 : G23, g31 = other ? otherG31 : G31;
            const bool turned = layers[k].angle == 90.0;
            const double zt = -h / 2.0 + static_cast<double>(k) * T;
            const double J = ParabolicShapeSquaredIntegral(h, zt, zt + T);
            F44 += J / (turned ? g31 : g23);
            F55 += J / (turned ? g23 : g31);
        }
        EXPECT_EQ(LamCalcTransverseShearModuli(0.0), 1) << what;
        Handle result = ResultAt(0.0);
        ASSERT_NE(result, nullptr) << what;
        ExpectRelative(Value(result, VRL_kSA_44), 1.0 / F44, 1e-8, 0, what + " kSA_44");
        ExpectRelative(Value(result, VRL_kSA_55), 1.0 / F55, 1e-8, 0, what + " kSA_55");
    }
}

TEST_F(ShearStiffnessTest, AnOffAxisLayerKeepsItsCoupling)
{
    for (double angle : {30.0, -60.0}) {
        BuildLayers({{"R", angle, T}});
        double a = angle * PI / 180.0, c = std::cos(a), s = std::sin(a);
        const double G44 = c * c * G23 + s * s * G31, G55 = s * s * G23 + c * c * G31, G45 = c * s * (G31 - G23);
        LamCalcTransverseShearModuli(0.0);
        LamCalcShearCorrection();
        Handle result = ResultAt(0.0);
        ASSERT_NE(result, nullptr);
        const std::string what = "angle " + std::to_string(angle);
        ExpectRelative(Value(result, VRL_kSA_44), 5.0 / 6.0 * T * G44, 1e-9, 0, what + " kSA_44");
        ExpectRelative(Value(result, VRL_kSA_45), 5.0 / 6.0 * T * G45, 1e-9, 0, what + " kSA_45");
        ExpectRelative(Value(result, VRL_kSA_55), 5.0 / 6.0 * T * G55, 1e-9, 0, what + " kSA_55");
        for (int var : {VRL_k_44, VRL_k_55, VRL_k_45})
            ExpectRelative(Value(result, var), 5.0 / 6.0, 1e-9, 0, what + " " + GetVarName(var));
    }
}

// Without a thickness (VRL_h undefined or 0 when the moduli are stored) the
// moduli per unit thickness and G_zx, G_yz are undefined, while K and its
// inverse stay those of the layer (5/6 G t).
TEST_F(ShearStiffnessTest, WithoutAThicknessOnlyTheModuliPerThicknessAreUndefined)
{
    for (double h : {DBL_MAX, 0.0}) {
        BuildLayers({{"ISO", 0, T}});
        ASSERT_EQ(LamCalc2DStiff(0.0), 1);
        SetItemDoubleVar(h, VRL_h, laminate);
        EXPECT_EQ(LamCalcTransverseShearModuli(0.0), 1);
        Handle result = ResultAt(0.0);
        ASSERT_NE(result, nullptr);
        const std::string what = "h " + std::to_string(h);
        const double K = 5.0 / 6.0 * IsoG * T;
        ExpectRelative(Value(result, VRL_kSA_44), K, 1e-9, 0, what + " kSA_44");
        ExpectRelative(Value(result, VRL_kCA_55), 1.0 / K, 1e-9, 0, what + " kCA_55");
        EXPECT_EQ(Value(result, VRL_kCA_45), 0.0) << what;
        for (int var : {VRL_kNSA_44, VRL_kNSA_45, VRL_kNSA_55, VRL_kNCA_44, VRL_kNCA_45, VRL_kNCA_55, VRL_G_zx,
                        VRL_G_yz})
            EXPECT_EQ(Value(result, var), DBL_MAX) << what << " " << GetVarName(var);
    }
}

TEST_F(ShearStiffnessTest, EachPassRunsOncePerResult)
{
    BuildLayers({{"TI", 0, T}, {"TI", 90, T}});
    EXPECT_EQ(LamCalcTransverseShearModuli(0.0), 1);
    EXPECT_EQ(LamCalcTransverseShearModuli(0.0), 0);
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, Options()), 0.0);
    EXPECT_EQ(LamCalcTransverseShearModuli(15.0), 1) << "a new angle has a new result";
    EXPECT_EQ(GetItemDoubleVar(VRG_LamAngle, Options()), 15.0);

    SetItemDoubleVar(0.0, VRG_LamAngle, Options());
    LamCalcShearCorrection();
    Handle result = ResultAt(0.0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetItemIntVar(result, VRL_EgnCalcStat) & CALC_SHEAR_CORRECTION, CALC_SHEAR_CORRECTION);
    SetItemDoubleVar(0.25, VRL_k_44, result);
    LamCalcShearCorrection();
    EXPECT_EQ(Value(result, VRL_k_44), 0.25) << "the second pass changes nothing";
    EXPECT_EQ(GetCurrentItem(IT_LAMRES), result);
}

// A kept stiffness serves only the result it was integrated for: after
// another laminate, or after a ply edit that replaces the result, the
// correction factors are those of a computation without sharing.
TEST_F(ShearStiffnessTest, ASharedStiffnessServesOnlyItsOwnResult)
{
    const Handle ply = FindItemByName("R", VRP_Name, IT_PLY);
    auto factors = [this] {
        LamCalcShearCorrection();
        Handle result = ResultAt(0.0);
        return std::vector<double>{Value(result, VRL_k_44), Value(result, VRL_k_55), Value(result, VRL_k_45)};
    };
    struct Case {
        const char* what;
        bool editPly; // else another laminate
    } cases[] = {{"another laminate", false}, {"ply edited", true}};
    for (const Case& c : cases) {
        SetItemDoubleVar(G23, VRP_G_23, ply);
        Handle first = BuildLayers({{"R", 30, T}, {"R", 90, T}}, "first");
        std::vector<double> shared;
        {
            ShearStiffnessSharing sharing;
            ASSERT_EQ(LamCalcTransverseShearModuli(0.0), 1);
            if (c.editPly) {
                SetItemDoubleVar(2.0 * G23, VRP_G_23, ply);
                SetCurrentItem(ply);
                MarkItemChanged(IT_PLY);
                SetCurrentItem(first);
            } else {
                BuildLayers({{"R", -45, T}, {"R", 0, T}}, "second");
            }
            shared = factors();
        }
        // The same result again, from scratch without sharing.
        SetCurrentItem(ply);
        MarkItemChanged(IT_PLY);
        SetCurrentItem(laminate);
        std::vector<double> expected = factors();
        EXPECT_EQ(shared, expected) << c.what;
        EXPECT_NE(expected[2], 0.0) << c.what << ": the coupling term is exercised";
    }
}

TEST_F(ShearStiffnessTest, AMetalCoreSandwichHasUnitFactorsInTheCoreDirection)
{
    MakeShearPly("Metal", {3e9, 3e9, 1.1e9, 0.3, 6 * MM}, 0.2e9, 0.3e9, MetalCore);
    BuildLayers({{"R", 0, 0.5 * MM}, {"Metal", 0, 6 * MM}, {"R", 0, 0.5 * MM}});
    LamClassify(nullptr);
    ASSERT_NE(GetItemIntVar(laminate, VRL_iLaminateType) & LT_SANDW_METAL, 0);
    LamCalcShearCorrection();
    Handle result = ResultAt(0.0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Value(result, VRL_k_44), 1.0);
    EXPECT_EQ(Value(result, VRL_k_45), 0.0);
    double k55 = Value(result, VRL_k_55);
    EXPECT_GT(k55, 0.0);
    EXPECT_LT(k55, 1.0);
}

TEST_F(ShearStiffnessTest, PliesWithoutTransverseModuliGiveNoStiffness)
{
    MakeShearPly("NoG", InPlaneIsotropic, DBL_MAX, G31, Homogeneous);
    BuildLayers({{"TI", 0, T}, {"NoG", 0, T}});
    EXPECT_EQ(LamCalcTransverseShearModuli(0.0), 1);
    LamCalcShearCorrection();
    Handle result = ResultAt(0.0);
    ASSERT_NE(result, nullptr);
    for (int var : {VRL_kSA_44, VRL_kSA_45, VRL_kSA_55, VRL_kCA_44, VRL_kCA_45, VRL_kCA_55, VRL_kNSA_44, VRL_kNSA_45,
                    VRL_kNSA_55, VRL_kNCA_44, VRL_kNCA_45, VRL_kNCA_55, VRL_G_zx, VRL_G_yz, VRL_k_44, VRL_k_55,
                    VRL_k_45})
        EXPECT_EQ(Value(result, var), DBL_MAX) << GetVarName(var);
}

// The inverses of the plies' transverse shear stiffness kept from pass to
// pass serve only the moduli and angles they were made from: after each
// change of a ply's G23 or G31 (written in place, as a sample writes them)
// or of the laminate angle (also to -0, whose layer angles are -0 where the
// layer's is), and back, the moduli are those of a computation from
// scratch, bit for bit.
TEST_F(ShearStiffnessTest, KeptInversesServeOnlyTheModuliAndAnglesTheyWereMadeFrom)
{
    const Handle ply = FindItemByName("R", VRP_Name, IT_PLY);
    BuildLayers({{"R", 30, T}, {"R", -0.0, T}, {"TI", 90, T}, {"R", -0.0, T}});
    constexpr int moduliVars[] = {VRL_kSA_44,  VRL_kSA_45,  VRL_kSA_55,  VRL_kCA_44,  VRL_kCA_45,
                                  VRL_kCA_55,  VRL_kNSA_44, VRL_kNSA_45, VRL_kNSA_55, VRL_kNCA_44,
                                  VRL_kNCA_45, VRL_kNCA_55, VRL_G_zx,    VRL_G_yz};
    auto moduli = [&](double angle, bool kept) {
        // The results dropped, so that the pass runs.
        SetCurrentItem(ply);
        MarkItemChanged(IT_PLY);
        SetCurrentItem(laminate);
        SetShearInversesKept(kept);
        EXPECT_EQ(LamCalcTransverseShearModuli(angle), 1);
        SetShearInversesKept(true);
        std::vector<uint64_t> bits;
        Handle result = ResultAt(angle);
        for (int var : moduliVars)
            bits.push_back(std::bit_cast<uint64_t>(Value(result, var)));
        return bits;
    };
    const struct {
        const char* what;
        double g23, g31, angle;
    } cases[] = {
        {"start", G23, G31, 0.0},
        {"G23 of the ply", 1.5 * G23, G31, 0.0},
        {"G31 of the ply", 1.5 * G23, 0.7 * G31, 0.0},
        {"laminate angle", 1.5 * G23, 0.7 * G31, 30.0},
        {"laminate angle -0", 1.5 * G23, 0.7 * G31, -0.0},
        {"laminate angle +0", 1.5 * G23, 0.7 * G31, 0.0},
        {"back to the start", G23, G31, 0.0},
    };
    for (const auto& c : cases) {
        SetItemDoubleVar(c.g23, VRP_G_23, ply);
        SetItemDoubleVar(c.g31, VRP_G_31, ply);
        const std::vector<uint64_t> next = moduli(c.angle, true);
        EXPECT_EQ(next, moduli(c.angle, false)) << c.what;
        EXPECT_NE(std::bit_cast<double>(next[1]), 0.0) << c.what << ": the coupling term is exercised";
    }
}

} // namespace
