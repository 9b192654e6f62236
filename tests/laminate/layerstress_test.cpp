// Tests of the layer strains and stresses of a load response: ply stresses
// under in-plane forces, residual stresses of a uniform temperature change,
// free moisture strains, strains through an unsymmetric laminate, layers of
// one angle and different plies, plies that alternate at repeated angles,
// and the face stresses of a sandwich; expected values come from classical
// laminate theory written out in the test.
#include "laminate/response_fixture.h"

#include "laminate/laminate_internal.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using LayerStressTest = ResponseTest;

const LayerPointVars* const AllPoints[3] = {&LayerTop, &LayerBottom, &LayerMiddle};
const char* const PointNames[3] = {"top", "bottom", "middle"};

double MaxAbs3(const std::array<double, 3>& v)
{
    return std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
}

std::array<double, 3> Minus(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

std::array<double, 3> QbarTimes(const PlyConstants& k, double theta, const std::array<double, 3>& e)
{
    std::array<double, 9> Q = QbarAt(k, theta);
    return {Q[0] * e[0] + Q[1] * e[1] + Q[2] * e[2], Q[3] * e[0] + Q[4] * e[1] + Q[5] * e[2],
            Q[6] * e[0] + Q[7] * e[1] + Q[8] * e[2]};
}

// The stiffness matrix of the ply's (last) on-axis result, or null without one.
const double* OnAxisStiffness(Handle ply)
{
    Handle onAxis = nullptr;
    for (Handle result = FirstChild(ply); result != nullptr; result = result->next)
        if (result->type == IT_PLYRES && GetItemDoubleVar(VRP_theta, result) == 0.0)
            onAxis = result;
    return onAxis != nullptr ? ItemMatrix(onAxis, VRP_Q_bar) : nullptr;
}

// Expects the ply strains, ply stresses and laminate stresses at each point of
// the layer item to be the sorted products (MatVec3Sorted) of its laminate
// strains with the rotations at the angle and the on-axis stiffness Q, bit for
// bit. The number of non-zero values compared.
int ExpectSortedProducts(Handle item, const double* Q, double angle, const std::string& what)
{
    auto bits = [](double x) { return std::bit_cast<uint64_t>(x); };
    auto Read = [item](const int vars[3]) {
        return std::array<double, 3>{GetItemDoubleVar(vars[0], item), GetItemDoubleVar(vars[1], item),
                                     GetItemDoubleVar(vars[2], item)};
    };
    constexpr double DEG = 0.017453292519943295;
    const double s = std::sin(angle * DEG), c = std::sin((90.0 - angle) * DEG);
    const double c2 = c * c, s2 = s * s, cs = c * s, d = c2 - s2;
    const double toPly[9] = {c2, s2, cs, s2, c2, -cs, -2.0 * cs, 2.0 * cs, d};
    const double toLaminate[9] = {c2, s2, -2.0 * cs, s2, c2, 2.0 * cs, cs, -cs, d};
    int products = 0;
    for (int p = 0; p < 3; ++p) {
        const std::array<double, 3> strain = Read(AllPoints[p]->lamStrain);
        std::array<double, 3> plyStrain, plyStress, lamStress;
        MatVec3Sorted(toPly, strain.data(), plyStrain.data());
        MatVec3Sorted(Q, plyStrain.data(), plyStress.data());
        MatVec3Sorted(toLaminate, plyStress.data(), lamStress.data());
        const std::array<double, 3> stored[3] = {Read(AllPoints[p]->plyStrain), Read(AllPoints[p]->plyStress),
                                                 Read(AllPoints[p]->lamStress)};
        const std::array<double, 3>* expected[3] = {&plyStrain, &plyStress, &lamStress};
        for (int v = 0; v < 3; ++v)
            for (int component = 0; component < 3; ++component) {
                EXPECT_EQ(bits(stored[v][component]), bits((*expected[v])[component]))
                    << what << " " << PointNames[p] << " value " << v << " component " << component;
                products += stored[v][component] != 0.0;
            }
    }
    return products;
}

// Under in-plane forces every point of every layer has the mid-plane
// strains; the ply-axis strains and stresses follow from the rotation and the
// on-axis stiffness, the laminate-axis stresses equal Qbar eps, and the layer
// stresses add up to the applied forces.
TEST_F(LayerStressTest, InPlaneForcesGiveTheHandPlyStresses)
{
    const std::vector<double> layUps[] = {{0, 90, 90, 0}, {30, -30, -30, 30}};
    for (const std::vector<double>& angles : layUps) {
        HandLaminate hand{angles};
        Build(hand);
        const std::array<double, 6> load = {1000.0, 400.0, -150.0, 0, 0, 0};
        SetItemDoubleVar(load[0], VRD_f1, variablePart);
        SetItemDoubleVar(load[1], VRD_f2, variablePart);
        SetItemDoubleVar(load[2], VRD_f3, variablePart);
        LamLoadCalc(0.0);

        std::array<double, 6> d = hand.Deformation(load);
        std::array<double, 3> eps = {d[0], d[1], d[2]};
        std::array<double, 3> sum{};
        for (int k = 0; k < hand.Count(); ++k) {
            double theta = angles[k];
            std::array<double, 3> plyStrain = StrainToPlyAxes(eps, theta);
            std::array<double, 3> plyStress = PlyStress(hand.ply, plyStrain);
            std::array<double, 3> lamStress = StressToLaminateAxes(plyStress, theta);
            std::array<double, 3> viaQbar = QbarTimes(hand.ply, theta, eps);
            for (int c = 0; c < 3; ++c)
                ExpectRelative(lamStress[c], viaQbar[c], 1e-9, MaxAbs3(viaQbar), "hand check");
            for (int type : {LLR_VAR_MECH, LLR_VAR_ACTSTRAIN, LLR_VAR_ACT, LLR_RES_ACT}) {
                Handle item = LayerItem(k, type);
                for (int p = 0; p < 3; ++p) {
                    std::string what = "angle " + std::to_string(angles[0]) + " layer " + std::to_string(k) +
                                       " type " + std::to_string(type) + " " + PointNames[p];
                    ExpectTriple(item, AllPoints[p]->lamStrain, eps, MaxAbs3(eps), what + " strain");
                    ExpectTriple(item, AllPoints[p]->plyStrain, plyStrain, MaxAbs3(eps), what + " ply strain");
                    ExpectTriple(item, AllPoints[p]->plyStress, plyStress, MaxAbs3(plyStress), what + " ply stress");
                    ExpectTriple(item, AllPoints[p]->lamStress, lamStress, MaxAbs3(lamStress), what + " stress");
                }
            }
            std::array<double, 3> stress = Read(LayerItem(k, LLR_VAR_ACT), LayerMiddle.lamStress);
            for (int c = 0; c < 3; ++c)
                sum[c] += stress[c] * hand.ply.t;
        }
        for (int c = 0; c < 3; ++c)
            ExpectRelative(sum[c], load[c], 1e-6, 1000.0, "equilibrium component " + std::to_string(c));
    }
}

// A symmetric cross-ply cooled uniformly: the laminate shrinks by A^-1 N_T,
// each layer's free shrinkage is alpha dT, and the residual ply stresses are Q
// (eps_ply - alpha_ply dT). The mechanical part is zero, the actual state is
// the residual one, and the residual stresses are self-equilibrated.
TEST_F(LayerStressTest, UniformCoolingGivesTheHandResidualStressesWithZeroMechanicalPart)
{
    HandLaminate hand{{0, 90, 90, 0}};
    Build(hand);
    constexpr double dT = -150.0;
    SetSurfaceValues(variablePart, ReferenceTemperature + dT, ReferenceTemperature + dT, ReferenceMoisture,
                     ReferenceMoisture);
    LamLoadCalc(0.0);

    std::array<double, 6> N = hand.ExpansionResultants([&](double theta) {
        std::array<double, 3> a = RotatedExpansion(Alpha1, Alpha2, theta);
        return std::array<double, 3>{a[0] * dT, a[1] * dT, a[2] * dT};
    });
    std::array<double, 6> d = hand.Deformation(N);
    std::array<double, 3> eps = {d[0], d[1], d[2]};
    double strainScale = std::fabs(Alpha2 * dT);
    std::array<double, 3> sum{};
    for (int k = 0; k < hand.Count(); ++k) {
        double theta = hand.angles[k];
        std::array<double, 3> free = RotatedExpansion(Alpha1 * dT, Alpha2 * dT, theta);
        std::array<double, 3> residualPlyStrain = Minus(StrainToPlyAxes(eps, theta), {Alpha1 * dT, Alpha2 * dT, 0});
        std::array<double, 3> residualPlyStress = PlyStress(hand.ply, residualPlyStrain);
        std::array<double, 3> residualStress = StressToLaminateAxes(residualPlyStress, theta);
        double stressScale = MaxAbs3(residualPlyStress);
        std::string layer = "layer " + std::to_string(k);
        for (int p = 0; p < 3; ++p) {
            std::string what = layer + " " + PointNames[p];
            ExpectTriple(LayerItem(k, LLR_VAR_TEMP), AllPoints[p]->lamStrain, eps, strainScale, what + " total strain");
            ExpectTriple(LayerItem(k, LLR_VAR_TEMP_FREE), AllPoints[p]->lamStrain, free, strainScale,
                         what + " free strain");
            ExpectTriple(LayerItem(k, LLR_VAR_TEMP_RES), AllPoints[p]->lamStrain, Minus(eps, free), strainScale,
                         what + " residual strain");
            for (int type : {LLR_VAR_TEMP_RES, LLR_VAR_INT_RES, LLR_VAR_ACT, LLR_RES_ACT}) {
                std::string typed = what + " type " + std::to_string(type);
                ExpectTriple(LayerItem(k, type), AllPoints[p]->plyStress, residualPlyStress, stressScale,
                             typed + " ply stress");
                ExpectTriple(LayerItem(k, type), AllPoints[p]->lamStress, residualStress, stressScale,
                             typed + " stress");
            }
            for (int type : {LLR_VAR_MECH, LLR_CONST_ACT, LLR_RES_MECH}) {
                std::string typed = what + " type " + std::to_string(type);
                ExpectTriple(LayerItem(k, type), AllPoints[p]->lamStrain, {0, 0, 0}, strainScale, typed + " strain");
                ExpectTriple(LayerItem(k, type), AllPoints[p]->lamStress, {0, 0, 0}, stressScale, typed + " stress");
            }
        }
        std::array<double, 3> actual = Read(LayerItem(k, LLR_VAR_ACT), LayerMiddle.lamStress);
        for (int c = 0; c < 3; ++c)
            sum[c] += actual[c] * hand.ply.t;
        // The layer carries the temperature difference of the load.
        Handle thermal = LayerItem(k, LLR_VAR_TEMP);
        EXPECT_EQ(GetItemDoubleVar(VRY_ta, thermal), dT) << layer;
        EXPECT_EQ(GetItemDoubleVar(VRY_tt, thermal), dT) << layer;
        EXPECT_EQ(GetItemDoubleVar(VRY_tb, thermal), dT) << layer;
    }
    double forceScale = std::fabs(N[0]);
    for (int c = 0; c < 3; ++c)
        ExpectRelative(sum[c], 0.0, 1e-6, forceScale, "self-equilibrium component " + std::to_string(c));
}

// A uniform moisture change: each layer's free moisture strains are 100 beta
// dm in laminate axes and 100 (beta1, beta2, 0) dm in ply axes, at every
// point; the moisture item keeps the plain difference.
TEST_F(LayerStressTest, UniformMoistureChangeGivesTheFreeMoistureStrains)
{
    HandLaminate hand{{0, 45, -45, 90, 90, -45, 45, 0}};
    Build(hand);
    constexpr double dm = 0.35;
    SetSurfaceValues(constantPart, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture + dm,
                     ReferenceMoisture + dm);
    LamLoadCalc(0.0);

    for (int k = 0; k < hand.Count(); ++k) {
        double theta = hand.angles[k];
        std::array<double, 3> free = RotatedExpansion(100.0 * Beta1 * dm, 100.0 * Beta2 * dm, theta);
        double scale = 100.0 * Beta2 * dm;
        for (int p = 0; p < 3; ++p) {
            std::string what = "layer " + std::to_string(k) + " " + PointNames[p];
            for (int type : {LLR_CONST_MOIST_FREE, LLR_CONST_INT_FREE, LLR_RES_MOIST_FREE}) {
                ExpectTriple(LayerItem(k, type), AllPoints[p]->lamStrain, free, scale,
                             what + " type " + std::to_string(type) + " strain");
                ExpectTriple(LayerItem(k, type), AllPoints[p]->plyStrain, {100.0 * Beta1 * dm, 100.0 * Beta2 * dm, 0},
                             scale, what + " type " + std::to_string(type) + " ply strain");
            }
            ExpectTriple(LayerItem(k, LLR_VAR_MOIST_FREE), AllPoints[p]->lamStrain, {0, 0, 0}, scale,
                         what + " variable part");
        }
        EXPECT_EQ(GetItemDoubleVar(VRY_ma, LayerItem(k, LLR_CONST_MOIST)), dm);
    }
}

// Through an unsymmetric laminate the strains vary linearly with z growing
// downward: eps = eps0 + z kappa at each layer's top, bottom and middle.
TEST_F(LayerStressTest, StrainsThroughAnUnsymmetricLaminateFollowTheCurvature)
{
    HandLaminate hand{{0, 0, 90, 90, 90}};
    Build(hand);
    const std::array<double, 6> load = {0.0, 800.0, 0.0, 0.0, 0.0, 0.0};
    SetItemDoubleVar(load[1], VRD_f2, variablePart);
    LamLoadCalc(0.0);

    std::array<double, 6> d = hand.Deformation(load);
    ASSERT_NE(d[3], 0.0);
    double scale = std::fmax(std::fabs(d[1]), std::fabs(d[4]) * hand.Thickness() / 2.0);
    for (int k = 0; k < hand.Count(); ++k) {
        const double z[3] = {hand.Top(k), hand.Bottom(k), (hand.Top(k) + hand.Bottom(k)) / 2.0};
        for (int p = 0; p < 3; ++p) {
            std::array<double, 3> eps = {d[0] + z[p] * d[3], d[1] + z[p] * d[4], d[2] + z[p] * d[5]};
            std::string what = "layer " + std::to_string(k) + " " + PointNames[p];
            ExpectTriple(LayerItem(k, LLR_VAR_ACT), AllPoints[p]->lamStrain, eps, scale, what + " strain");
            std::array<double, 3> stress = QbarTimes(hand.ply, hand.angles[k], eps);
            ExpectTriple(LayerItem(k, LLR_VAR_ACT), AllPoints[p]->lamStress, stress, MaxAbs3(stress),
                         what + " stress");
        }
    }
}

// Layers of one angle but of plies of different stiffness each take their
// own ply's stiffness, whether their items are made at once or left pending
// and created when read: the ply stresses at every point are Q of the
// layer's ply times the strains.
TEST_F(LayerStressTest, LayersOfOneAngleTakeTheStiffnessOfTheirOwnPly)
{
    PlyConstants soft = CarbonEpoxy;
    soft.E2 *= 0.5;
    soft.nu12 *= 0.8;
    Handle softPly = MakePly("SOFT", soft);
    for (auto [var, value] : {std::pair{VRP_alpha_1, Alpha1}, {VRP_alpha_2, Alpha2}, {VRP_beta_1, Beta1},
                              {VRP_beta_2, Beta2}})
        SetItemDoubleVar(value, var, softPly);
    const char* const plies[4] = {"CE", "SOFT", "SOFT", "CE"};
    const PlyConstants* const constants[4] = {&CarbonEpoxy, &soft, &soft, &CarbonEpoxy};
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    SetItemDoubleVar(300.0, VRD_f2, variablePart);
    for (bool pending : {false, true}) {
        SetLayerResponsesPending(pending);
        laminate = MakeLaminate(pending ? "pending" : "at once");
        for (const char* name : plies)
            Layer(name, 0.0);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        LamLoadCalc(0.0);
        for (int k = 0; k < 4; ++k)
            for (int p = 0; p < 3; ++p) {
                Handle item = LayerItem(k, LLR_VAR_ACT);
                std::array<double, 3> stress = PlyStress(*constants[k], Read(item, AllPoints[p]->plyStrain));
                ExpectTriple(item, AllPoints[p]->plyStress, stress, MaxAbs3(stress),
                             std::string(pending ? "pending" : "at once") + " layer " + std::to_string(k) + " " +
                                 PointNames[p]);
            }
    }
    SetLayerResponsesPending(true);
}

// Plies of different stiffness and expansion alternate at repeated angles:
// each layer's free thermal and moisture strains are those of its own ply at
// its angle, and its ply stresses are Q of its own ply times its ply
// strains, whether the items are made at once or left pending.
TEST_F(LayerStressTest, LayersOfPliesThatAlternateTakeTheExpansionAndStiffnessOfTheirOwnPly)
{
    PlyConstants soft = CarbonEpoxy;
    soft.E2 *= 0.5;
    Handle softPly = MakePly("SOFT", soft);
    struct Expansions {
        double alpha1, alpha2, beta1, beta2;
    };
    const Expansions own[2] = {{Alpha1, Alpha2, Beta1, Beta2}, {3.0 * Alpha1, 1.5 * Alpha2, 2.0 * Beta1, 0.5 * Beta2}};
    SetItemDoubleVar(own[1].alpha1, VRP_alpha_1, softPly);
    SetItemDoubleVar(own[1].alpha2, VRP_alpha_2, softPly);
    SetItemDoubleVar(own[1].beta1, VRP_beta_1, softPly);
    SetItemDoubleVar(own[1].beta2, VRP_beta_2, softPly);
    const char* const names[2] = {"CE", "SOFT"};
    const PlyConstants* const constants[2] = {&CarbonEpoxy, &soft};
    const std::pair<int, double> layers[] = {{0, 30.0}, {0, -30.0}, {1, 30.0}, {1, 30.0}, {0, 30.0}, {1, -30.0}};
    constexpr double dT = -120.0, dm = 0.4;
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    SetItemDoubleVar(-300.0, VRD_f2, variablePart);
    SetSurfaceValues(constantPart, ReferenceTemperature + dT, ReferenceTemperature + dT, ReferenceMoisture + dm,
                     ReferenceMoisture + dm);
    for (bool pending : {false, true}) {
        SetLayerResponsesPending(pending);
        laminate = MakeLaminate(pending ? "pending" : "at once");
        for (const auto& [plyIndex, angle] : layers)
            Layer(names[plyIndex], angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        ASSERT_EQ(LamLoadCalc(0.0), 1);
        for (int k = 0; k < static_cast<int>(std::size(layers)); ++k) {
            const auto& [plyIndex, angle] = layers[k];
            const Expansions& e = own[plyIndex];
            const std::array<double, 3> thermal = RotatedExpansion(e.alpha1 * dT, e.alpha2 * dT, angle);
            const std::array<double, 3> moisture = RotatedExpansion(100.0 * e.beta1 * dm, 100.0 * e.beta2 * dm, angle);
            for (int p = 0; p < 3; ++p) {
                const std::string what =
                    std::string(pending ? "pending" : "at once") + " layer " + std::to_string(k) + " " + PointNames[p];
                ExpectTriple(LayerItem(k, LLR_CONST_TEMP_FREE), AllPoints[p]->lamStrain, thermal, MaxAbs3(thermal),
                             what + " thermal");
                ExpectTriple(LayerItem(k, LLR_CONST_MOIST_FREE), AllPoints[p]->lamStrain, moisture, MaxAbs3(moisture),
                             what + " moisture");
                Handle item = LayerItem(k, LLR_VAR_ACT);
                const std::array<double, 3> stress = PlyStress(*constants[plyIndex], Read(item, AllPoints[p]->plyStrain));
                ExpectTriple(item, AllPoints[p]->plyStress, stress, MaxAbs3(stress), what + " stress");
            }
        }
    }
    SetLayerResponsesPending(true);
}

// The faces of a sandwich: the thickness averages of the layer stresses of
// each face and the principal value of larger magnitude; a solid laminate
// gets no face stresses.
TEST_F(LayerStressTest, SandwichFaceStressesAreTheThicknessAveragesOfTheFaceLayers)
{
    SetItemIntVar(VRP_Physical, 4, ply);
    Handle core = MakePly("C", {120e6, 120e6, 45e6, 0.3, 8e-3});
    SetItemIntVar(VRP_Physical, 1, core);
    laminate = MakeLaminate("S");
    for (double angle : {0.0, 90.0})
        Layer("CE", angle);
    Layer("C", 0.0);
    for (double angle : {45.0, 0.0, -45.0})
        Layer("CE", angle);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
    SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
    SetItemDoubleVar(2000.0, VRD_f1, variablePart);
    SetItemDoubleVar(300.0, VRD_f3, variablePart);
    SetItemDoubleVar(15.0, VRD_m1, variablePart);
    SetItemDoubleVar(-400.0, VRD_f2, constantPart);

    LamLoadCalc(0.0);
    ASSERT_EQ(GetItemIntVar(laminate, VRL_iLastFaceT), 1);
    ASSERT_EQ(GetItemIntVar(laminate, VRL_iFirstFaceB), 3);
    struct Face {
        int first, last;
        int vars[3];
        int principal;
    };
    const Face faces[] = {
        {0, 1, {VRL_sig_ft_x, VRL_sig_ft_y, VRL_sig_ft_s}, VRL_sig_ft_pr},
        {3, 5, {VRL_sig_fb_x, VRL_sig_fb_y, VRL_sig_fb_s}, VRL_sig_fb_pr},
    };
    Handle response = Response(loading, 0.0);
    std::vector<Handle> layers = Stack(laminate);
    for (const Face& face : faces)
        for (int type : {LLR_VAR_ACT, LLR_VAR_MECH, LLR_CONST_ACT, LLR_CONST_MECH, LLR_RES_ACT, LLR_RES_MECH}) {
            double T = 0.0;
            std::array<double, 3> S{};
            for (int k = face.first; k <= face.last; ++k) {
                Handle item = LayerItem(k, type);
                double t = GetItemDoubleVar(VRY_Lt, layers[k]);
                std::array<double, 3> top = Read(item, LayerTop.lamStress);
                std::array<double, 3> bottom = Read(item, LayerBottom.lamStress);
                T += t;
                for (int c = 0; c < 3; ++c)
                    S[c] += (top[c] + bottom[c]) * t / 2.0;
            }
            std::array<double, 3> average = {S[0] / T, S[1] / T, S[2] / T};
            double centre = (average[0] + average[1]) / 2.0;
            double radius = std::sqrt((average[0] - average[1]) * (average[0] - average[1]) / 4.0 +
                                      average[2] * average[2]);
            double principal = std::fabs(centre - radius) > std::fabs(centre + radius) ? centre - radius
                                                                                         : centre + radius;
            std::string what = "face from " + std::to_string(face.first) + " type " + std::to_string(type);
            Handle item = Part(response, type);
            ExpectTriple(item, face.vars, average, MaxAbs3(average), what, 1e-9);
            ExpectRelative(GetItemDoubleVar(face.principal, item), principal, 1e-9, MaxAbs3(average),
                           what + " principal");
        }
    EXPECT_GT(std::fabs(GetItemDoubleVar(VRL_sig_ft_x, Part(response, LLR_VAR_ACT))), 0.0);

    Build(HandLaminate{{0, 90, 0}}, "solid");
    LamLoadCalc(0.0);
    for (Handle item : ChildrenOf(Response(loading, 0.0), IT_LAMLRSXX))
        EXPECT_EQ(GetItemDoubleVar(VRL_sig_ft_x, item), DBL_MAX) << GetItemIntVar(item, VRL_loadtype);
}

// Layers at multiples of 90 degrees, whose rotations have one element that
// is not 0 in a row, and at other angles: at every point of the elementary
// load types the ply strains, the ply stresses and the
// laminate-axis stresses are the sorted products of the rotations and the
// ply's on-axis stiffness with the strains before them, bit for bit, whether
// the items are made at once or left pending and created when read.
TEST_F(LayerStressTest, PointValuesAreTheSortedProductsBitForBit)
{
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    SetItemDoubleVar(-300.0, VRD_f2, variablePart);
    SetItemDoubleVar(2.0, VRD_m1, variablePart);
    SetSurfaceValues(variablePart, ReferenceTemperature - 90.0, ReferenceTemperature - 40.0, ReferenceMoisture,
                     ReferenceMoisture);
    const std::vector<double> angles = {0, 90, -90, 45, 180, 0};
    // A pass after the first at the same angles has the ply's stiffness
    // changed before it.
    const std::pair<bool, const char*> passes[] = {{false, "at once"}, {false, "at once, stiffer"},
                                                   {true, "pending, stiffer again"}};
    double previousQ22 = 0.0;
    for (const auto& [pending, name] : passes) {
        SetLayerResponsesPending(pending);
        if (previousQ22 != 0.0) {
            SetItemDoubleVar(1.3 * GetItemDoubleVar(VRP_E_2, ply), VRP_E_2, ply);
            SetCurrentItem(ply);
            MarkItemChanged(IT_PLY);
        }
        laminate = MakeLaminate(name);
        for (double angle : angles)
            Layer("CE", angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        ASSERT_EQ(LamLoadCalc(0.0), 1);
        const double* Q = OnAxisStiffness(ply);
        ASSERT_NE(Q, nullptr);
        EXPECT_NE(Q[4], previousQ22) << name;
        previousQ22 = Q[4];
        int products = 0;
        for (size_t k = 0; k < angles.size(); ++k)
            for (int type : {LLR_VAR_MECH, LLR_VAR_TEMP, LLR_VAR_TEMP_FREE, LLR_VAR_TEMP_RES}) {
                Handle item = LayerItem(static_cast<int>(k), type);
                ASSERT_NE(item, nullptr);
                products += ExpectSortedProducts(item, Q, angles[k],
                                                 std::string(name) + " layer " + std::to_string(k) + " type " +
                                                     std::to_string(type));
            }
        EXPECT_GT(products, 0);
    }
    SetLayerResponsesPending(true);
}

// The point values of mid-planes whose products tie, cancel, are zeros of
// either sign, come near overflowing or overflow are the sorted products as
// well, bit for bit, at
// angles whose rotations have one, two and three elements a row.
TEST_F(LayerStressTest, PointValuesOfTyingAndCancellingStrainsAreTheSortedProducts)
{
    struct MidPlaneCase {
        const char* name;
        std::array<double, 3> strains, curvatures;
    };
    const MidPlaneCase cases[] = {
        {"general", {1e-3, -4e-4, 2e-4}, {0.5, -0.2, 0.1}},
        {"equal magnitudes", {1e-3, 1e-3, -1e-3}, {}},
        // At 45 degrees the rotations' first rows take the negative of the
        // tie first: summed the other way round the last bit differs.
        {"equal magnitudes of either sign", {-1e-3, 1e-3, 2e-4}, {}},
        {"cancelling", {1e-3, 1e-3, 0.0}, {0.2, 0.2, 0.0}},
        {"nearly cancelling", {1e-3, 1e-3 * (1.0 + 1e-15), 2e-4}, {}},
        {"zeros of either sign", {-0.0, 0.0, 1e-3}, {0.0, -0.0, -0.0}},
        {"overflowing", {1e300, -1e300, 1e300}, {}},
        {"large but finite", {3e296, -1e296, 2e296}, {}},
        {"larger but finite", {3e297, -1e297, 2e297}, {}},
        {"cancelling in the rotations' first rows", {1e-3, 1e-3, -2e-3 * (1.0 + 4e-16)}, {}},
        {"cancelling in the stiffness' first row", {}, {}}, // made from the stiffness below
    };
    SetLayerResponsesPending(false);
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    const std::vector<double> angles = {0, 45, -45, 90, 30, -60};
    laminate = MakeLaminate("ties");
    for (double angle : angles)
        Layer("CE", angle);
    RebuildLaminateLayers(1, 0);
    ASSERT_EQ(LamLoadCalc(0.0), 1);
    Handle mechanical = Part(Response(loading, 0.0), LLR_VAR_MECH);
    ASSERT_NE(mechanical, nullptr);
    const double* Q = OnAxisStiffness(ply);
    ASSERT_NE(Q, nullptr);
    for (MidPlaneCase c : cases) {
        if (c.strains == std::array<double, 3>{} && c.curvatures == std::array<double, 3>{})
            c.strains = {1e-4, -1e-4 * Q[0] / Q[1] * (1.0 + 2e-16), 0.0};
        for (int k = 0; k < 3; ++k) {
            SetItemDoubleVar(c.strains[k], LamStrains[k], mechanical);
            SetItemDoubleVar(c.curvatures[k], LamCurvatures[k], mechanical);
        }
        SetCurrentItem(mechanical);
        ASSERT_EQ(LayerCalcStrainsAndStresses(loading, static_cast<int>(angles.size()), LLR_VAR_MECH, 0.0), 1);
        int products = 0;
        for (size_t k = 0; k < angles.size(); ++k) {
            Handle item = LayerItem(static_cast<int>(k), LLR_VAR_MECH);
            ASSERT_NE(item, nullptr) << c.name;
            products += ExpectSortedProducts(item, Q, angles[k], std::string(c.name) + " layer " + std::to_string(k));
        }
        EXPECT_GT(products, 0) << c.name;
    }
    SetLayerResponsesPending(true);
}

// The layer pass keeps the optics of a layer (the rotations at its angle with
// its ply's on-axis stiffness) from pass to pass. After an input they are made
// from changes (a ply constant, a layer's angle, the response angle), the
// next pass stores what a pass without kept optics stores, bit
// for bit, made at once or pending.
TEST_F(LayerStressTest, KeptLayerOpticsFollowEveryInputTheyAreMadeFrom)
{
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    SetItemDoubleVar(-300.0, VRD_f2, variablePart);
    SetItemDoubleVar(150.0, VRD_f3, variablePart);
    SetItemDoubleVar(2.0, VRD_m1, variablePart);
    SetSurfaceValues(constantPart, ReferenceTemperature - 60.0, ReferenceTemperature - 40.0, ReferenceMoisture,
                     ReferenceMoisture);
    const LayerPointVars* const points[3] = {&LayerTop, &LayerBottom, &LayerMiddle};
    // Every point value of every layer item at theta, as bits: those of the
    // pending records as the later passes of the run read them, then those
    // of the items (created on this read).
    auto snapshot = [&](double theta) {
        std::vector<uint64_t> bits;
        auto take = [&](Handle item) {
            bits.push_back(static_cast<uint64_t>(GetItemIntVar(item, VRY_loadtype)));
            for (const LayerPointVars* point : points)
                for (const int* vars : {point->lamStrain, point->plyStrain, point->lamStress, point->plyStress})
                    for (int c = 0; c < 3; ++c)
                        bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(vars[c], item)));
        };
        for (Handle layer : Stack(laminate))
            for (Handle result = FirstCreatedChild(layer); result != nullptr; result = result->next) {
                if (result->type != IT_LAYRES || GetItemDoubleVar(VRY_theta, result) != theta)
                    continue;
                for (const PendingLayerEntry& entry : PendingLayerRecords(result))
                    take(entry.record);
                for (Handle item : ChildrenOf(result, IT_LAYRESXX))
                    take(item);
            }
        return bits;
    };
    struct Edit {
        const char* name;
        std::function<void()> apply;
        double theta; // of the pass after the edit
    };
    const Edit edits[] = {
        {"ply constant",
         [&] {
             SetItemDoubleVar(1.07 * GetItemDoubleVar(VRP_E_1, ply), VRP_E_1, ply);
             SetCurrentItem(ply);
             MarkItemChanged(IT_PLY);
         },
         0.0},
        {"layer angle",
         [&] {
             SetItemDoubleVar(52.0, VRY_Ftheta, ChildrenOf(laminate, IT_FLAYER)[1]);
             SetCurrentItem(laminate);
             RebuildLaminateLayers(1, 0);
         },
         0.0},
        {"response angle", [] {}, 15.0},
    };
    for (bool pending : {true, false}) {
        SetLayerResponsesPending(pending);
        for (const Edit& edit : edits) {
            const std::string what = std::string(edit.name) + (pending ? ", pending" : ", at once");
            Build({{0, 45, -30, 90}}, edit.name);
            ASSERT_EQ(LamLoadCalc(0.0), 1) << what;
            const std::vector<uint64_t> before = snapshot(0.0);
            edit.apply();
            SetCurrentItem(laminate);
            ASSERT_EQ(LamLoadCalc(edit.theta), 1) << what;
            const std::vector<uint64_t> kept = snapshot(edit.theta);
            // The loading's results dropped, as a load edit drops them, so
            // that the pass runs again.
            ForgetKeptLayerOptics();
            SetCurrentItem(variablePart);
            MarkItemChanged(IT_LOADPART);
            SetCurrentItem(laminate);
            ASSERT_EQ(LamLoadCalc(edit.theta), 1) << what;
            const std::vector<uint64_t> afresh = snapshot(edit.theta);
            EXPECT_GT(kept.size(), 100u) << what;
            EXPECT_TRUE(kept == afresh) << what;
            EXPECT_FALSE(kept == before) << what;
        }
    }
    SetLayerResponsesPending(true);
}

// Zero strains (here those of the variable part's temperature, which stays
// at the reference) give +0 ply stresses with an on-axis stiffness whose
// elements are all defined, and undefined ones with an element undefined,
// pass after pass: the kept optics of the layers' angles take each new
// stiffness in turn, over optics made for the other kind before them.
TEST_F(LayerStressTest, ZeroStrainStressesFollowWhetherTheStiffnessIsDefined)
{
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    SetItemDoubleVar(2.0, VRD_m1, variablePart);
    SetLayerResponsesPending(false);
    // Four angles and no layer on the ply's axes: the laminate's stiffness
    // does not read the on-axis one.
    Build({{45, -30, 90, 60}}, "L");
    ASSERT_EQ(LamLoadCalc(0.0), 1);
    double* Q = const_cast<double*>(OnAxisStiffness(ply));
    ASSERT_NE(Q, nullptr);
    const double q12 = Q[1];
    for (int pass = 1; pass <= 8; ++pass) {
        // Each pass a new stiffness, its Q12 undefined in two passes of
        // four: optics kept from two passes before are of the other kind.
        const bool defined = pass % 4 < 2;
        Q[4] *= 1.01;
        Q[1] = defined ? q12 : DBL_MAX;
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        SetCurrentItem(laminate);
        ASSERT_EQ(LamLoadCalc(0.0), 1) << "pass " << pass;
        int checked = 0;
        for (Handle layer : Stack(laminate))
            for (Handle result : ChildrenOf(layer, IT_LAYRES))
                for (Handle item : ChildrenOf(result, IT_LAYRESXX)) {
                    if (GetItemIntVar(item, VRY_loadtype) != LLR_VAR_TEMP)
                        continue;
                    for (const LayerPointVars* point : AllPoints)
                        for (int c = 0; c < 3; ++c)
                            EXPECT_EQ(std::bit_cast<uint64_t>(GetItemDoubleVar(point->plyStress[c], item)),
                                      std::bit_cast<uint64_t>(defined ? 0.0 : DBL_MAX))
                                << "pass " << pass << " component " << c;
                    ++checked;
                }
        EXPECT_EQ(checked, 4) << "pass " << pass;
    }
    SetLayerResponsesPending(true);
}

// The actual loads of a laminate that stores only the failure items, and of
// pending layers, are those of a full pass made at once, bit for bit: with
// and without expansion, temperature difference, mechanical load of either
// part, with loads of zeros of either sign and with loads whose stresses come
// near overflowing or overflow.
TEST_F(LayerStressTest, ActualLoadsEqualThoseOfAFullPassMadeAtOnce)
{
    constexpr int ShearVars[12] = {VRY_sig_4t,  VRY_sig_4m,  VRY_sig_4b,  VRY_sig_5t,  VRY_sig_5m,  VRY_sig_5b,
                                   VRY_sig_zxt, VRY_sig_zxm, VRY_sig_zxb, VRY_sig_yzt, VRY_sig_yzm, VRY_sig_yzb};
    constexpr int ForceVars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
    struct Case {
        const char* name;
        bool expansion;
        double coolingOfVariablePart;
        std::array<double, 6> variableForces, constantForces;
    };
    const Case cases[] = {
        {"both parts", false, 0.0, {1000.0, -300.0, 150.0, 2.0, 0.5, -1.0}, {200.0, 0.0, 0.0, -0.3, 0.0, 0.0}},
        {"variable part, in plane", false, 0.0, {1000.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {}},
        {"constant part, bending", false, 0.0, {}, {0.0, 0.0, 0.0, 0.0, -1.5, 0.0}},
        {"zeros of either sign", false, 0.0, {-0.0, 0.0, -0.0, -0.0, 0.0, -0.0}, {-0.0, -0.0, 0.0, 0.0, -0.0, 0.0}},
        {"expansion without difference", true, 0.0, {1000.0, -300.0, 0.0, 2.0, 0.0, 0.0}, {}},
        {"expansion and cooling", true, 60.0, {1000.0, -300.0, 0.0, 2.0, 0.0, 0.0}, {}},
        {"near overflowing", false, 0.0, {1e297, -3e296, 0.0, 2e294, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0, 1e294}},
        {"overflowing", false, 0.0, {1e306, -3e305, 1e305, 0.0, 0.0, 0.0}, {}},
    };
    // Every value of the actual-load items of each layer, as bits; with
    // records, those of the pending records where there are some, as the
    // later passes of the run read them, but for the laminate-axis stresses
    // (of the items alone).
    auto actualLoads = [&](bool records) {
        std::vector<uint64_t> bits;
        for (int k = 0; k < 4; ++k)
            for (int loadType : {LLR_VAR_ACT, LLR_CONST_ACT}) {
                Handle item = nullptr;
                for (Handle result = FirstCreatedChild(Stack(laminate)[k]); records && result != nullptr;
                     result = result->next)
                    if (result->type == IT_LAYRES && GetItemDoubleVar(VRY_theta, result) == 0.0)
                        for (const PendingLayerEntry& entry : PendingLayerRecords(result))
                            if (entry.loadType == loadType && entry.record != nullptr)
                                item = entry.record;
                if (item == nullptr)
                    item = LayerItem(k, loadType);
                EXPECT_NE(item, nullptr) << "layer " << k << " type " << loadType;
                if (item == nullptr)
                    continue;
                for (const LayerPointVars* point : AllPoints)
                    for (const int* vars : {point->lamStrain, point->plyStrain, point->lamStress, point->plyStress})
                        for (int c = 0; c < 3 && !(records && vars == point->lamStress); ++c)
                            bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(vars[c], item)));
                for (int var : ShearVars)
                    bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(var, item)));
            }
        return bits;
    };
    for (const Case& c : cases) {
        for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
            SetItemDoubleVar(0.0, var, ply);
        if (c.expansion) {
            SetItemDoubleVar(Alpha1, VRP_alpha_1, ply);
            SetItemDoubleVar(Alpha2, VRP_alpha_2, ply);
            SetItemDoubleVar(Beta2, VRP_beta_2, ply);
        }
        SetCurrentItem(ply);
        MarkItemChanged(IT_PLY);
        for (int i = 0; i < 6; ++i) {
            SetItemDoubleVar(c.variableForces[i], ForceVars[i], variablePart);
            SetItemDoubleVar(c.constantForces[i], ForceVars[i], constantPart);
        }
        const double cooled = ReferenceTemperature - c.coolingOfVariablePart;
        SetSurfaceValues(variablePart, cooled, cooled, ReferenceMoisture, ReferenceMoisture);
        std::vector<uint64_t> full, fullWithoutLaminateStresses;
        // The full pass made at once first, then each other way.
        const std::pair<bool, bool> ways[] = {{false, false}, {false, true}, {true, false}, {true, true}};
        for (const auto& [pending, failureItemsOnly] : ways) {
            const std::string what = std::string(c.name) + (pending ? ", pending" : ", at once") +
                                     (failureItemsOnly ? ", failure items only" : ", every item");
            SetLayerResponsesPending(pending);
            Build({{0, 45, -30, 90}}, what.c_str());
            LamLoadCalcFailureItemsOnly(failureItemsOnly ? laminate : nullptr);
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            ASSERT_EQ(LamLoadCalc(0.0), 1) << what;
            const std::vector<uint64_t> recordBits = actualLoads(true);
            const std::vector<uint64_t> bits = actualLoads(false);
            if (full.empty()) {
                full = bits;
                fullWithoutLaminateStresses = recordBits;
            }
            EXPECT_EQ(bits.size(), 4u * 2u * 48u) << what;
            EXPECT_TRUE(recordBits == fullWithoutLaminateStresses) << what << ", records";
            EXPECT_TRUE(bits == full) << what;
        }
    }
    LamLoadCalcFailureItemsOnly(nullptr);
    SetLayerResponsesPending(true);
}

// The actual loads of layers whose depths are undefined, not finite or whose
// sum is not finite (the middle of the layer) are those of a full pass made
// at once, with the zero part as the products of its zero mid-plane with
// those depths give it.
TEST_F(LayerStressTest, ActualLoadsAtDepthsNotFiniteEqualThoseOfAFullPassMadeAtOnce)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr int ShearVars[12] = {VRY_sig_4t,  VRY_sig_4m,  VRY_sig_4b,  VRY_sig_5t,  VRY_sig_5m,  VRY_sig_5b,
                                   VRY_sig_zxt, VRY_sig_zxm, VRY_sig_zxb, VRY_sig_yzt, VRY_sig_yzm, VRY_sig_yzb};
    constexpr int ForceVars[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
    struct Case {
        const char* name;
        double zt, zb;
    };
    const Case cases[] = {
        {"finite", -1e-4, 1e-4},
        {"sum overflowing", 1e308, 1.5e308},
        {"sum overflowing below", -1.5e308, -1e308},
        {"top infinite", -Inf, 1e-4},
        {"bottom infinite", -1e-4, Inf},
        {"top NaN", NaN, 1e-4},
        {"bottom undefined", -1e-4, DBL_MAX},
        {"top the lowest", -DBL_MAX, 0.0},
    };
    // Every value of the actual-load items of each layer, as bits.
    auto actualLoads = [&](const std::string& what) {
        std::vector<uint64_t> bits;
        for (int k = 0; k < 4; ++k)
            for (int loadType : {LLR_VAR_ACT, LLR_CONST_ACT}) {
                Handle item = LayerItem(k, loadType);
                EXPECT_NE(item, nullptr) << what << " layer " << k << " type " << loadType;
                if (item == nullptr)
                    continue;
                for (const LayerPointVars* point : AllPoints)
                    for (const int* vars : {point->lamStrain, point->plyStrain, point->lamStress, point->plyStress})
                        for (int c = 0; c < 3; ++c)
                            bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(vars[c], item)));
                for (int var : ShearVars)
                    bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(var, item)));
            }
        return bits;
    };
    for (const Case& c : cases) {
        // A variable part only: the constant part's mid-plane is zero.
        for (int i = 0; i < 6; ++i) {
            SetItemDoubleVar(i == 0 ? 1000.0 : i == 3 ? 2.0 : 0.0, ForceVars[i], variablePart);
            SetItemDoubleVar(0.0, ForceVars[i], constantPart);
        }
        std::vector<uint64_t> full;
        const std::pair<bool, bool> ways[] = {{false, false}, {true, true}, {true, false}};
        for (const auto& [pending, failureItemsOnly] : ways) {
            const std::string what = std::string(c.name) + (pending ? ", pending" : ", at once") +
                                     (failureItemsOnly ? ", failure items only" : ", every item");
            SetLayerResponsesPending(pending);
            Build({{0, 45, -30, 90}}, what.c_str());
            SetItemDoubleVar(c.zt, VRY_Lzt, Stack(laminate)[1]);
            SetItemDoubleVar(c.zb, VRY_Lzb, Stack(laminate)[1]);
            LamLoadCalcFailureItemsOnly(failureItemsOnly ? laminate : nullptr);
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            ASSERT_EQ(LamLoadCalc(0.0), 1) << what;
            const std::vector<uint64_t> bits = actualLoads(what);
            if (full.empty())
                full = bits;
            EXPECT_EQ(bits.size(), 4u * 2u * 48u) << what;
            EXPECT_TRUE(bits == full) << what;
        }
    }
    LamLoadCalcFailureItemsOnly(nullptr);
    SetLayerResponsesPending(true);
}

} // namespace
