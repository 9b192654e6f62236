// Tests of the laminate load response: mid-plane strains and curvatures
// against classical laminate theory written out in the test, the thermal and
// moisture resultants, the items a response creates, and the reuse of a
// stored response.
#include "laminate/response_fixture.h"

#include "laminate/laminate_internal.h"
#include "failure/failure.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Every item of the subtree below item (item itself not counted).
int CountDescendants(Handle item)
{
    int count = 0;
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        count += 1 + CountDescendants(child);
    return count;
}

double MaxAbs(const std::array<double, 6>& v, int first, int count)
{
    double m = 0.0;
    for (int i = first; i < first + count; ++i)
        m = std::fmax(m, std::fabs(v[i]));
    return m;
}

// The bits of every value of the laminate's load-response items and of its
// stack layers' load-response items (which reading creates), in tree order,
// each item's load type first.
std::vector<uint64_t> ResponseBits(Handle laminate, const std::vector<Handle>& stack)
{
    std::vector<uint64_t> bits;
    auto add = [&](Handle item, const int* vars) {
        for (const int* var = vars; *var != -1; ++var)
            bits.push_back(std::bit_cast<uint64_t>(GetItemDoubleVar(*var, item)));
    };
    const int differences[] = {VRY_ta, VRY_tt, VRY_tb, VRY_ma, VRY_mt, VRY_mb, -1};
    for (Handle response = FirstChild(laminate); response != nullptr; response = response->next)
        if (response->type == IT_LAMLRSP)
            for (Handle item = FirstChild(response); item != nullptr; item = item->next)
                if (item->type == IT_LAMLRSXX) {
                    bits.push_back(static_cast<uint64_t>(GetItemIntVar(item, VRL_loadtype)));
                    add(item, LamResponseVarList);
                }
    for (Handle layer : stack)
        for (Handle result = FirstChild(layer); result != nullptr; result = result->next)
            if (result->type == IT_LAYRES)
                for (Handle item = FirstChild(result); item != nullptr; item = item->next)
                    if (item->type == IT_LAYRESXX) {
                        bits.push_back(static_cast<uint64_t>(GetItemIntVar(item, VRY_loadtype)));
                        add(item, LayerResponseVarList);
                        add(item, differences);
                    }
    return bits;
}

using LoadResponseTest = ResponseTest;

// A symmetric cross-ply under in-plane forces only stretches: the strains are
// A^-1 N and there is no curvature; the actual state equals the mechanical one
// (no thermal or moisture load) and so does the sum of both parts.
TEST_F(LoadResponseTest, SymmetricCrossPlyUnderInPlaneForcesGivesTheHandStrainsWithoutCurvature)
{
    HandLaminate hand{{0, 90, 90, 0}};
    Build(hand);
    SetItemDoubleVar(1000.0, VRD_f1, variablePart);
    SetItemDoubleVar(-250.0, VRD_f2, variablePart);
    SetItemDoubleVar(120.0, VRD_f3, variablePart);

    ASSERT_EQ(LamLoadCalc(0.0), 1);
    std::array<double, 6> expected = hand.Deformation({1000.0, -250.0, 120.0, 0, 0, 0});
    double strainScale = MaxAbs(expected, 0, 3);
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    for (int type : {LLR_VAR_MECH, LLR_VAR_ACT, LLR_RES_MECH, LLR_RES_ACT}) {
        std::string what = "load type " + std::to_string(type);
        Handle item = Part(response, type);
        ExpectTriple(item, LamStrains, {expected[0], expected[1], expected[2]}, strainScale, what + " strains");
        ExpectTriple(item, LamCurvatures, {0, 0, 0}, strainScale / hand.Thickness(), what + " curvatures");
        ExpectTriple(item, LamForces, {1000.0, -250.0, 120.0}, 1000.0, what + " forces");
    }
    for (int type : {LLR_VAR_INT, LLR_CONST_ACT, LLR_CONST_MECH, LLR_RES_INT})
        ExpectTriple(Part(response, type), LamStrains, {0, 0, 0}, strainScale,
                     "load type " + std::to_string(type) + " strains");
}

// An unsymmetric cross-ply couples stretching and bending: a force alone
// curves it, with (eps0, kappa) from the full [[A, B], [B, D]] system.
TEST_F(LoadResponseTest, UnsymmetricLaminateUnderAForceGivesTheCoupledCurvature)
{
    struct Case {
        std::vector<double> angles;
        std::array<double, 6> load;
    };
    const Case cases[] = {
        {{0, 90}, {1000.0, 0, 0, 0, 0, 0}},
        {{0, 0, 90}, {0, 500.0, 0, 0, 0, 0}},
        {{45, -45}, {200.0, 0, 300.0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        HandLaminate hand{c.angles};
        Build(hand);
        SetItemDoubleVar(c.load[0], VRD_f1, variablePart);
        SetItemDoubleVar(c.load[1], VRD_f2, variablePart);
        SetItemDoubleVar(c.load[2], VRD_f3, variablePart);
        SetCurrentItem(laminate);
        LamLoadCalc(0.0);

        std::array<double, 6> expected = hand.Deformation(c.load);
        ASSERT_GT(MaxAbs(expected, 3, 3), 0.0) << "the case must couple";
        Handle item = Part(Response(loading, 0.0), LLR_VAR_ACT);
        std::string what = "lay-up of " + std::to_string(c.angles.size()) + " layers from " +
                           std::to_string(c.angles[0]);
        ExpectTriple(item, LamStrains, {expected[0], expected[1], expected[2]}, MaxAbs(expected, 0, 3),
                     what + " strains");
        ExpectTriple(item, LamCurvatures, {expected[3], expected[4], expected[5]}, MaxAbs(expected, 3, 3),
                     what + " curvatures");
        // The surface bending strains are the curvatures times h/2.
        const int surface[3] = {VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s};
        double half = hand.Thickness() / 2.0;
        ExpectTriple(item, surface, {expected[3] * half, expected[4] * half, expected[5] * half},
                     MaxAbs(expected, 3, 3) * half, what + " surface strains");
    }
}

// A uniform temperature change of the constant part: the thermal resultants
// are sum Qbar alpha dT t, the laminate deforms freely by the compliance times
// them, the mechanical items stay zero and the actual state is the thermal
// one. The variable part has no load at all.
TEST_F(LoadResponseTest, UniformCoolingOfTheConstantPartGivesTheFreeThermalDeformation)
{
    HandLaminate hand{{0, 90, 45, -45}};
    Build(hand);
    constexpr double dT = -120.0;
    SetSurfaceValues(constantPart, ReferenceTemperature + dT, ReferenceTemperature + dT, ReferenceMoisture,
                     ReferenceMoisture);

    LamLoadCalc(0.0);
    std::array<double, 6> N = hand.ExpansionResultants([&](double theta) {
        std::array<double, 3> a = RotatedExpansion(Alpha1, Alpha2, theta);
        return std::array<double, 3>{a[0] * dT, a[1] * dT, a[2] * dT};
    });
    std::array<double, 6> expected = hand.Deformation(N);
    Handle response = Response(loading, 0.0);
    double strainScale = MaxAbs(expected, 0, 3);
    for (int type : {LLR_CONST_TEMP, LLR_CONST_INT, LLR_CONST_ACT, LLR_RES_TEMP, LLR_RES_ACT}) {
        std::string what = "load type " + std::to_string(type);
        Handle item = Part(response, type);
        ExpectTriple(item, LamForces, {N[0], N[1], N[2]}, MaxAbs(N, 0, 3), what + " forces");
        ExpectTriple(item, LamMoments, {N[3], N[4], N[5]}, MaxAbs(N, 0, 3) * hand.Thickness(), what + " moments");
        ExpectTriple(item, LamStrains, {expected[0], expected[1], expected[2]}, strainScale, what + " strains");
        ExpectTriple(item, LamCurvatures, {expected[3], expected[4], expected[5]},
                     std::fmax(MaxAbs(expected, 3, 3), strainScale / hand.Thickness()), what + " curvatures");
    }
    for (int type : {LLR_CONST_MECH, LLR_RES_MECH, LLR_VAR_TEMP, LLR_VAR_ACT, LLR_CONST_MOIST})
        ExpectTriple(Part(response, type), LamStrains, {0, 0, 0}, strainScale,
                     "load type " + std::to_string(type) + " strains");
}

// The moisture resultants are 100 times the integral of the moisture stress
// terms over the moisture profile; here a linear profile from the top to the
// bottom surface, so a symmetric laminate also gets moments.
TEST_F(LoadResponseTest, MoistureResultantsAreAHundredTimesTheIntegralOverTheProfile)
{
    HandLaminate hand{{0, 90, 90, 0}};
    Build(hand);
    constexpr double mTop = 0.2, mBottom = 0.8;
    SetSurfaceValues(variablePart, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture + mTop,
                     ReferenceMoisture + mBottom);

    LamLoadCalc(0.0);
    // Delta m(z) = a + b z through the whole thickness: N = sum 100 Qbar beta
    // (a t + b (zb^2 - zt^2)/2), M = sum 100 Qbar beta (a (zb^2 - zt^2)/2 +
    // b (zb^3 - zt^3)/3).
    double h = hand.Thickness();
    double b = (mBottom - mTop) / h, a = mTop + b * h / 2.0;
    std::array<double, 6> expected{};
    for (int k = 0; k < hand.Count(); ++k) {
        std::array<double, 9> Q = QbarAt(hand.ply, hand.angles[k]);
        std::array<double, 3> beta = RotatedExpansion(Beta1, Beta2, hand.angles[k]);
        double zt = hand.Top(k), zb = hand.Bottom(k);
        double i0 = zb - zt, i1 = (zb * zb - zt * zt) / 2.0, i2 = (zb * zb * zb - zt * zt * zt) / 3.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                expected[i] += 100.0 * Q[i * 3 + j] * beta[j] * (a * i0 + b * i1);
                expected[i + 3] += 100.0 * Q[i * 3 + j] * beta[j] * (a * i1 + b * i2);
            }
    }
    Handle item = Part(Response(loading, 0.0), LLR_VAR_MOIST);
    ExpectTriple(item, LamForces, {expected[0], expected[1], expected[2]}, MaxAbs(expected, 0, 3), "forces");
    ExpectTriple(item, LamMoments, {expected[3], expected[4], expected[5]}, MaxAbs(expected, 3, 3), "moments");
    // The layers keep the plain moisture differences, continuous from layer
    // to layer.
    for (int k = 0; k < hand.Count(); ++k) {
        Handle layerItem = LayerItem(k, LLR_VAR_MOIST);
        ASSERT_NE(layerItem, nullptr);
        double top = a + b * hand.Top(k), bottom = a + b * hand.Bottom(k);
        ExpectTriple(layerItem, std::array<int, 3>{VRY_mt, VRY_mb, VRY_ma}.data(), {top, bottom, (top + bottom) / 2},
                     mBottom, "layer " + std::to_string(k) + " moisture");
    }
}

// Steady conduction: with every conductivity known each layer takes a share
// of the temperature drop proportional to t / lambda_3; the more conductive of
// two equal layers takes a fifth of it. One unknown conductivity makes the
// profile linear in z.
TEST_F(LoadResponseTest, TheTemperatureDropIsSharedByThermalResistance)
{
    Handle conductive = MakePly("K");
    SetItemDoubleVar(Alpha1, VRP_alpha_1, conductive);
    SetItemDoubleVar(Alpha2, VRP_alpha_2, conductive);
    SetItemDoubleVar(4.0, VRP_lambda_3, conductive);
    SetItemDoubleVar(1.0, VRP_lambda_3, ply);
    SetSurfaceValues(variablePart, ReferenceTemperature + 100.0, ReferenceTemperature, ReferenceMoisture,
                     ReferenceMoisture);
    struct Case {
        const char* top;
        const char* bottom;
        double interface;
    };
    const Case cases[] = {{"K", "CE", 80.0}, {"CE", "K", 20.0}, {"CE", "CE", 50.0}};
    for (const Case& c : cases) {
        laminate = MakeLaminate(c.top);
        Layer(c.top, 0.0);
        Layer(c.bottom, 90.0);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        LamLoadCalc(0.0);
        std::string what = std::string(c.top) + " over " + c.bottom;
        ExpectTriple(LayerItem(0, LLR_VAR_TEMP), std::array<int, 3>{VRY_tt, VRY_tb, VRY_ta}.data(),
                     {100.0, c.interface, (100.0 + c.interface) / 2}, 100.0, what + " top layer");
        ExpectTriple(LayerItem(1, LLR_VAR_TEMP), std::array<int, 3>{VRY_tt, VRY_tb, VRY_ta}.data(),
                     {c.interface, 0.0, c.interface / 2}, 100.0, what + " bottom layer");
    }
    SetItemDoubleVar(DBL_MAX, VRP_lambda_3, conductive);
    laminate = MakeLaminate("unknown");
    Layer("K", 0.0);
    Layer("CE", 0.0);
    Layer("CE", 0.0);
    Layer("CE", 0.0);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
    LamLoadCalc(0.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRY_tb, LayerItem(0, LLR_VAR_TEMP)), 75.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRY_tb, LayerItem(2, LLR_VAR_TEMP)), 25.0);
}

// A load kind has a load only when every ply of the stack has its expansion
// coefficients: a ply lacking one kind's, anywhere in the stack, leaves that
// kind's items at zero and the other kind's loaded.
TEST_F(LoadResponseTest, APlyWithoutExpansionCoefficientsAnywhereInTheStackUnloadsOnlyItsKind)
{
    Handle noMoisture = MakePly("NB");
    Handle noThermal = MakePly("NA");
    for (auto [target, var, value] : {std::tuple{noMoisture, VRP_alpha_1, Alpha1}, {noMoisture, VRP_alpha_2, Alpha2},
                                      {noMoisture, VRP_beta_1, DBL_MAX}, {noMoisture, VRP_beta_2, DBL_MAX},
                                      {noThermal, VRP_alpha_1, DBL_MAX}, {noThermal, VRP_alpha_2, DBL_MAX},
                                      {noThermal, VRP_beta_1, Beta1}, {noThermal, VRP_beta_2, Beta2}})
        SetItemDoubleVar(value, var, target);
    SetSurfaceValues(variablePart, ReferenceTemperature + 50.0, ReferenceTemperature + 50.0, 0.5, 0.5);
    struct Case {
        std::vector<const char*> plies;
        bool thermal;
        bool moisture;
    };
    const Case cases[] = {
        {{"CE", "CE", "CE"}, true, true},
        {{"CE", "CE", "NB"}, true, false},
        {{"NA", "CE", "CE"}, false, true},
        {{"CE", "NB", "NA"}, false, false},
        {{"NB", "CE", "NB"}, true, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "S" + std::to_string(index++);
        laminate = MakeLaminate(name.c_str());
        double angle = 0.0;
        for (const char* plyName : c.plies) {
            Layer(plyName, angle);
            angle = 90.0 - angle;
        }
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        ASSERT_EQ(LamLoadCalc(0.0), 1) << name;
        Handle response = Response(loading, 0.0);
        ASSERT_NE(response, nullptr) << name;
        for (auto [type, loaded] : {std::pair{LLR_VAR_TEMP, c.thermal}, {LLR_VAR_MOIST, c.moisture}}) {
            Handle item = Part(response, type);
            ASSERT_NE(item, nullptr) << name;
            const double forces = std::fabs(GetItemDoubleVar(VRL_N_x, item)) + std::fabs(GetItemDoubleVar(VRL_N_y, item));
            EXPECT_EQ(forces != 0.0, loaded) << name << " load type " << type << ": " << forces;
        }
    }
}

// A load part without temperature or moisture differences, or plies that do
// not expand, add no thermal or moisture load: the items' resultants,
// nominal stresses and deformations are +0, also where terms are negative
// (a negative coefficient, the -45 layer's shear term), whose products with
// a zero difference are -0. A surface value of -0 against a reference of +0
// is a difference of -0, which the layers keep.
TEST_F(LoadResponseTest, ThermalAndMoistureItemsWithoutLoadAreExactPositiveZeros)
{
    const int laminateValues[] = {VRL_N_x,   VRL_N_y,     VRL_N_xy,    VRL_M_x,     VRL_M_y,     VRL_M_xy,
                                  VRL_sig_x, VRL_sig_y,   VRL_sig_s,   VRL_sig_f_x, VRL_sig_f_y, VRL_sig_f_s,
                                  VRL_eps_x, VRL_eps_y,   VRL_eps_s,   VRL_eps_f_x, VRL_eps_f_y, VRL_eps_f_s,
                                  VRL_kappa_x, VRL_kappa_y, VRL_kappa_s};
    auto expectPositiveZeros = [&](Handle item, const std::string& what) {
        ASSERT_NE(item, nullptr) << what;
        for (int var : laminateValues) {
            const double value = GetItemDoubleVar(var, item);
            EXPECT_TRUE(value == 0.0 && !std::signbit(value)) << what << " variable " << var << ": " << value;
        }
    };
    SetItemDoubleVar(-0.5e-6, VRP_alpha_1, ply);
    SetItemDoubleVar(-0.1, VRP_beta_1, ply);
    HandLaminate hand{{0, 45, -45, 90}};
    Build(hand);
    SetSurfaceValues(variablePart, ReferenceTemperature, ReferenceTemperature, -0.0, -0.0);
    SetSurfaceValues(constantPart, ReferenceTemperature - 50.0, ReferenceTemperature + 10.0, 0.3, 0.1);
    LamLoadCalc(0.0);
    Handle response = Response(loading, 0.0);
    expectPositiveZeros(Part(response, LLR_VAR_TEMP), "variable temperature");
    expectPositiveZeros(Part(response, LLR_VAR_MOIST), "variable moisture");
    EXPECT_NE(GetItemDoubleVar(VRL_N_x, Part(response, LLR_CONST_TEMP)), 0.0);
    for (int k = 0; k < hand.Count(); ++k)
        for (int var : {VRY_mt, VRY_mb, VRY_ma}) {
            const double value = GetItemDoubleVar(var, LayerItem(k, LLR_VAR_MOIST));
            EXPECT_TRUE(value == 0.0 && std::signbit(value)) << "layer " << k << " variable " << var;
        }

    Handle still = MakePly("Z");
    for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
        SetItemDoubleVar(0.0, var, still);
    laminate = MakeLaminate("still");
    for (double angle : hand.angles)
        Layer("Z", angle);
    RebuildLaminateLayers(1, 0);
    SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
    SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
    LamLoadCalc(0.0);
    response = Response(loading, 0.0);
    expectPositiveZeros(Part(response, LLR_CONST_TEMP), "constant temperature without expansion");
    expectPositiveZeros(Part(response, LLR_CONST_MOIST), "constant moisture without expansion");
    EXPECT_EQ(GetItemDoubleVar(VRY_tt, LayerItem(0, LLR_CONST_TEMP)), -50.0);
}

// With no difference in any of the four thermal and moisture load types
// (references +0), each type's layers keep the sign of its own zero: a
// surface value of -0 gives -0 at the top, the bottom and the mean of every
// layer, one of +0 gives +0, whichever of the types has the -0; in a load
// response on its own and in a failure run (whose layer items pend until
// read).
TEST_F(LoadResponseTest, ZeroDifferencesOfEachLoadTypeKeepTheirOwnSignInEveryLayer)
{
    struct Type {
        int loadType;
        bool variable;
        bool temperature;
    };
    constexpr Type types[] = {{LLR_VAR_TEMP, true, true},
                              {LLR_VAR_MOIST, true, false},
                              {LLR_CONST_TEMP, false, true},
                              {LLR_CONST_MOIST, false, false}};
    HandLaminate hand{{0, 45, -45, 90}};
    // Every run (failure run or not, which type has -0) in turn.
    for (int run = 0; run < 2 * static_cast<int>(std::size(types) + 1); ++run) {
        const bool failureRun = run % 2 != 0;
        const int negative = run / 2 - 1;
        SCOPED_TRACE(failureRun ? "a failure run" : "a load response");
        if (failureRun)
            NewFailureCase();
        const std::string name = "L" + std::to_string(run);
        Build(hand, name.c_str());
        SetItemDoubleVar(0.0, VRL_Tr, laminate);
        SetItemDoubleVar(0.0, VRL_mr, laminate);
        auto zero = [negative](int k) { return k == negative ? -0.0 : 0.0; };
        SetSurfaceValues(variablePart, zero(0), zero(0), zero(1), zero(1));
        SetSurfaceValues(constantPart, zero(2), zero(2), zero(3), zero(3));
        if (failureRun) {
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            ASSERT_EQ(LamCalcFPF(0.0), 1);
        } else {
            ASSERT_EQ(LamLoadCalc(0.0), 1);
        }
        for (int t = 0; t < static_cast<int>(std::size(types)); ++t) {
            const Type& type = types[t];
            const int vars[3] = {type.temperature ? VRY_tt : VRY_mt, type.temperature ? VRY_tb : VRY_mb,
                                 type.temperature ? VRY_ta : VRY_ma};
            for (int k = 0; k < hand.Count(); ++k) {
                Handle item = LayerItem(k, type.loadType);
                ASSERT_NE(item, nullptr) << "-0 in type " << negative << ", layer " << k;
                for (int var : vars) {
                    const double value = GetItemDoubleVar(var, item);
                    EXPECT_TRUE(value == 0.0 && std::signbit(value) == (t == negative))
                        << "-0 in type " << negative << ", load type " << type.loadType << ", layer " << k
                        << ", variable " << var << ": " << value;
                }
            }
        }
    }
}

// The thermal terms and depths of the layers decide whether they load the
// laminate: with no temperature difference an infinite or NaN term, or an
// infinite depth, still gives NaN resultants (a product with a zero), an
// undefined term counts as 0, and a term that is not quite zero loads the
// laminate under a difference. Without a drop every layer keeps the
// difference at the top, -0 included, and its mean.
TEST_F(LoadResponseTest, LayerTermsAndDepthsThatAreNotFiniteOrNotZeroLoadTheThermalItem)
{
    HandLaminate hand{{0, 90, 45}};
    Build(hand);
    ASSERT_EQ(LamLoadCalc(0.0), 1);
    Handle response = Response(loading, 0.0);
    ASSERT_NE(response, nullptr);
    Handle item = Part(response, LLR_VAR_TEMP);
    ASSERT_NE(item, nullptr);
    auto resultOf = [&](int k) {
        for (Handle result : ChildrenOf(Stack(laminate)[k], IT_LAYRES))
            if (GetItemDoubleVar(VRY_theta, result) == 0.0)
                return result;
        return Handle{nullptr};
    };
    const int terms[] = {VRY_At0, VRY_At1, VRY_At2, VRY_Bt0, VRY_Bt1, VRY_Bt2, VRY_Dt0, VRY_Dt1, VRY_Dt2};
    Handle middle = Stack(laminate)[1];
    const double depth = GetItemDoubleVar(VRY_Lzt, middle);
    enum Expect { PositiveZero, NaN, NonZero };
    struct Case {
        const char* what;
        double others; // every other term of every layer
        double term;   // A_t0 of the middle layer
        double zt;     // of the middle layer
        double reference, top, bottom;
        Expect nx;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"infinite term, no difference", 1.0, inf, depth, 20.0, 20.0, 20.0, NaN},
        {"NaN term, no difference", -1.0, nan, depth, 20.0, 20.0, 20.0, NaN},
        {"undefined term, no difference", 1.0, DBL_MAX, depth, 20.0, 20.0, 20.0, PositiveZero},
        {"undefined and -0 terms, a difference", -0.0, DBL_MAX, depth, 20.0, 50.0, 50.0, PositiveZero},
        {"smallest term among zeros, a difference", 0.0, 5e-324, depth, 20.0, 50.0, 50.0, NonZero},
        {"negative terms, a difference of -0", -2.0, -3.0, depth, 0.0, -0.0, -0.0, PositiveZero},
        {"negative terms, a difference of +0 from -0", -2.0, -3.0, depth, -0.0, -0.0, -0.0, PositiveZero},
        {"infinite depth, no difference", 1.0, 1.0, inf, 20.0, 20.0, 20.0, NaN},
        {"infinite depth, a difference of -0", 1.0, 1.0, -inf, 0.0, -0.0, -0.0, NaN},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < hand.Count(); ++k) {
            Handle result = resultOf(k);
            ASSERT_NE(result, nullptr) << c.what;
            for (int var : terms)
                SetItemDoubleVar(c.others, var, result);
        }
        SetItemDoubleVar(c.term, VRY_At0, resultOf(1));
        SetItemDoubleVar(c.zt, VRY_Lzt, middle);
        SetItemDoubleVar(c.reference, VRL_Tr, laminate);
        SetSurfaceValues(variablePart, c.top, c.bottom, ReferenceMoisture, ReferenceMoisture);
        SetCurrentItem(variablePart);
        SetCurrentItem(item);
        ASSERT_EQ(LamCalcLayerHygroTerms(QC_TEMPERATURE, 0.0), 1) << c.what;
        const double nx = GetItemDoubleVar(VRL_N_x, item);
        switch (c.nx) {
        case PositiveZero:
            EXPECT_TRUE(nx == 0.0 && !std::signbit(nx)) << c.what << ": " << nx;
            break;
        case NaN:
            EXPECT_TRUE(std::isnan(nx)) << c.what << ": " << nx;
            break;
        case NonZero:
            EXPECT_NE(nx, 0.0) << c.what;
            break;
        }
        const double atTop = c.top - c.reference;
        const double mean = (atTop + atTop) / 2.0;
        for (int k = 0; k < hand.Count(); ++k) {
            Handle layerItem = LayerItem(k, LLR_VAR_TEMP);
            ASSERT_NE(layerItem, nullptr) << c.what << " layer " << k;
            for (auto [var, expected] : {std::pair{VRY_tt, atTop}, {VRY_tb, atTop}, {VRY_ta, mean}}) {
                const double value = GetItemDoubleVar(var, layerItem);
                EXPECT_EQ(std::memcmp(&value, &expected, sizeof(double)), 0)
                    << c.what << " layer " << k << " variable " << var << ": " << value;
            }
        }
    }
    SetItemDoubleVar(depth, VRY_Lzt, middle);
}

// A full response holds the 15 laminate items in their order and, in every
// layer's result at the angle, exactly one item of each of the 36 load types.
TEST_F(LoadResponseTest, AFullResponseCreatesFifteenLaminateItemsAndThirtySixPerLayer)
{
    HandLaminate hand{{0, 45, -45, 90, 30}};
    Build(hand);
    SetItemDoubleVar(100.0, VRD_f1, variablePart);

    LamLoadCalc(10.0);
    ASSERT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 1u);
    Handle response = Response(loading, 10.0);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
    std::vector<int> types;
    for (Handle item : ChildrenOf(response, IT_LAMLRSXX))
        types.push_back(GetItemIntVar(item, VRL_loadtype));
    EXPECT_EQ(types, (std::vector<int>{9, 6, 2, 5, 0, 21, 18, 14, 17, 12, 24, 29, 26, 30, 33}));

    for (Handle layer : Stack(laminate)) {
        std::vector<Handle> results = ChildrenOf(layer, IT_LAYRES);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(GetItemDoubleVar(VRY_theta, results[0]), 10.0);
        std::vector<int> count(36, 0);
        for (Handle item : ChildrenOf(results[0], IT_LAYRESXX)) {
            EXPECT_EQ(GetItemPtrVar(VRY_hLoading, item), loading);
            int type = GetItemIntVar(item, VRY_loadtype);
            ASSERT_TRUE(type >= 0 && type < 36) << type;
            ++count[type];
        }
        EXPECT_EQ(count, std::vector<int>(36, 1));
    }
}

// A second call with the same loading and angle creates nothing and
// recomputes nothing: a value written into the stored response survives.
// Another angle, even one differing in the last bit, or another loading gets
// a response of its own.
TEST_F(LoadResponseTest, ASecondCallReusesTheStoredResponse)
{
    HandLaminate hand{{0, 90, 0}};
    Build(hand);
    SetItemDoubleVar(100.0, VRD_f1, variablePart);
    LamLoadCalc(30.0);
    Handle response = Response(loading, 30.0);
    ASSERT_NE(response, nullptr);
    Handle actual = Part(response, LLR_RES_ACT);
    SetItemDoubleVar(12345.0, VRL_N_x, actual);
    Handle layerActual = LayerItem(1, LLR_VAR_ACT, 30.0);
    SetItemDoubleVar(-6789.0, VRY_sig_xt, layerActual);
    int items = CountDescendants(CurrentCase);

    SetCurrentItem(loading);
    EXPECT_EQ(LamLoadCalc(30.0), 1);
    EXPECT_EQ(CountDescendants(CurrentCase), items);
    EXPECT_EQ(GetCurrentItem(IT_LAMLRSP), response);
    EXPECT_EQ(GetItemDoubleVar(VRL_N_x, actual), 12345.0);
    EXPECT_EQ(GetItemDoubleVar(VRY_sig_xt, layerActual), -6789.0);

    double nextAngle = std::nextafter(30.0, 31.0);
    LamLoadCalc(nextAngle);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 2u);
    EXPECT_NE(Response(loading, nextAngle), nullptr);

    Handle second = CreateStoreItem(IT_LOADING);
    SetItemIntVar(VRD_Type, LOAD_FORCEM, second);
    SetCurrentItem(laminate);
    LamLoadCalc(30.0);
    EXPECT_EQ(ChildrenOf(laminate, IT_LAMLRSP).size(), 3u);
    EXPECT_NE(Response(second, 30.0), nullptr);
    // The new loading gained its two load parts, with zero components.
    std::vector<Handle> parts = ChildrenOf(second, IT_LOADPART);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(GetItemIntVar(parts[0], VRD_Part), LOAD_PART_VARIABLE);
    EXPECT_EQ(GetItemIntVar(parts[1], VRD_Part), LOAD_PART_CONSTANT);
    EXPECT_EQ(GetItemDoubleVar(VRD_f1, parts[0]), 0.0);
}

// Each part's mechanical response is made of the loading's first load part
// with the part's number, whatever load parts (repeats, other numbers) come
// before or after it; a loading left without a constant part gains one.
TEST_F(LoadResponseTest, EachPartTakesTheLoadingsFirstLoadPartOfItsNumber)
{
    Build(HandLaminate{{0, 45, 90}});
    SetItemDoubleVar(1.0e4, VRD_f1, variablePart);
    SetItemDoubleVar(2.0, VRD_m1, constantPart);
    auto addPart = [&](int part, int var, double value, Handle before) {
        SetCurrentItem(loading);
        Handle item = MakeLoadPart(part);
        SetItemDoubleVar(value, var, item);
        UnlinkChildItem(item);
        InsertChildItem(loading, item, before);
    };
    auto first = [&](int part) {
        for (Handle item : ChildrenOf(loading, IT_LOADPART))
            if (GetItemIntVar(item, VRD_Part) == part)
                return item;
        return Handle{};
    };
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"as made", [] {}},
        {"another number first", [&] { addPart(7, VRD_m1, 9.0, variablePart); }},
        {"repeats after",
         [&] {
             addPart(LOAD_PART_VARIABLE, VRD_f1, 3.0e4, nullptr);
             addPart(LOAD_PART_CONSTANT, VRD_m1, 4.0, nullptr);
         }},
        {"a constant part first", [&] { addPart(LOAD_PART_CONSTANT, VRD_m1, 6.0, first(7)); }},
        {"constant parts deleted",
         [&] {
             for (Handle item : ChildrenOf(loading, IT_LOADPART))
                 if (GetItemIntVar(item, VRD_Part) == LOAD_PART_CONSTANT)
                     DeleteStoreItem(item);
         }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        ASSERT_EQ(LamLoadCalc(0.0), 1) << name;
        Handle response = Response(loading, 0.0);
        Handle constant = first(LOAD_PART_CONSTANT);
        ASSERT_NE(response, nullptr) << name;
        ASSERT_NE(constant, nullptr) << name;
        EXPECT_EQ(GetItemDoubleVar(VRL_N_x, Part(response, LLR_VAR_MECH)),
                  GetItemDoubleVar(VRD_f1, first(LOAD_PART_VARIABLE)))
            << name;
        EXPECT_EQ(GetItemDoubleVar(VRL_M_x, Part(response, LLR_CONST_MECH)), GetItemDoubleVar(VRD_m1, constant))
            << name;
        Handle found[2];
        LamFindLoadParts(loading, found);
        EXPECT_EQ(found[0], first(LOAD_PART_VARIABLE)) << name;
        EXPECT_EQ(found[1], constant) << name;
    }
}

// A metal-core sandwich gets its metal-sandwich results of the actual types
// of both parts and of their sum, the last one current; another laminate gets
// none.
TEST_F(LoadResponseTest, OnlyAMetalCoreSandwichGetsMetalSandwichResults)
{
    auto metalResults = [] {
        std::vector<Handle> results;
        for (Handle item = FirstChild(CurrentCase); item != nullptr; item = item->next)
            if (item->type == IT_MSWRES)
                results.push_back(item);
        return results;
    };
    Build(HandLaminate{{0, 90, 0}});
    LamLoadCalc(0.0);
    EXPECT_TRUE(metalResults().empty());

    SetItemIntVar(VRP_Physical, 4, ply);
    Handle metal = MakePly("M", {70e9, 70e9, 26e9, 0.33, 2e-3});
    SetItemIntVar(VRP_Physical, 6, metal);
    laminate = MakeLaminate("metal");
    Layer("CE", 0.0);
    Layer("M", 0.0);
    Layer("CE", 0.0);
    RebuildLaminateLayers(1, 0);
    LamLoadCalc(0.0);
    ASSERT_NE(GetItemIntVar(laminate, VRL_iLaminateType) & LT_SANDW_METAL, 0);
    std::vector<Handle> results = metalResults();
    ASSERT_EQ(results.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(GetItemPtrVar(VRMS_hLam, results[k]), laminate);
        EXPECT_EQ(GetItemPtrVar(VRMS_hLoading, results[k]), loading);
        EXPECT_EQ(GetItemIntVar(results[k], VRMS_loadtype), (std::array<int, 3>{0, 12, 24}[k]));
    }
    EXPECT_EQ(GetCurrentItem(IT_MSWRES), results[2]);
    EXPECT_NE(GetCurrentItem(IT_LAMLRSP), nullptr);
}

// Without a current loading nothing is stored and no load part is made.
TEST_F(LoadResponseTest, WithoutALoadingNothingIsCreated)
{
    Build(HandLaminate{{0, 90}});
    ClearCurrentItemTree(IT_LOADING);
    int items = CountDescendants(CurrentCase);
    EXPECT_EQ(LamLoadCalc(0.0), 1);
    LamLoadCalcMechanical(0.0);
    EXPECT_EQ(CountDescendants(CurrentCase), items);
    EXPECT_TRUE(ChildrenOf(laminate, IT_LAMLRSP).empty());
}

// A lay-up without layers has nothing to respond: no response is stored (the
// checks of its plies would rebuild its empty stack and with it drop a
// response under construction).
TEST_F(LoadResponseTest, ALaminateWithoutLayersGetsNoResponse)
{
    laminate = MakeLaminate("Empty");
    SetCurrentItem(loading);
    EXPECT_EQ(LamLoadCalc(0.0), 1);
    EXPECT_TRUE(ChildrenOf(laminate, IT_LAMLRSP).empty());
}

// The laminate items of a full response get the bits that the response
// operations give one item at a time on the same items: each part's internal
// item as the sum of its thermal and moisture items with the strains of its
// resultants, its mechanical and actual items by the load definition, and
// each sum as the constant item added to zeros, then the variable one. The
// cases load both parts, one part, with temperatures and moisture or none,
// with -0 components, in every load definition.
TEST_F(LoadResponseTest, TheLaminateItemsAreThoseOfTheOperationsOneItemAtATime)
{
    struct PartLoad {
        std::array<double, 6> load; // f1 f2 f3 m1 m2 m3
        double tTop, tBottom, moisture;
    };
    struct Case {
        const char* what;
        int type;
        PartLoad variable, constant;
    };
    constexpr double Tr = ReferenceTemperature, Mr = ReferenceMoisture;
    const PartLoad none{{0, 0, 0, 0, 0, 0}, Tr, Tr, Mr};
    const PartLoad forces{{1000.0, -250.0, 120.0, 5.0, 0.0, -2.0}, Tr, Tr, Mr};
    const PartLoad heated{{-300.0, 40.0, 0.0, 0.0, 1.0, 0.0}, Tr + 30.0, Tr + 10.0, Mr};
    const PartLoad moist{{200.0, 0.0, 0.0, 0.0, 0.0, 0.0}, Tr, Tr, Mr + 0.3};
    const PartLoad negativeZeros{{-0.0, 0.0, 800.0, -0.0, -0.0, 0.0}, Tr, Tr, Mr};
    const PartLoad strains{{1e-3, -4e-4, 2e-4, 0.5, 0.0, -0.2}, Tr - 20.0, Tr - 20.0, Mr};
    const Case cases[] = {
        {"forces and moments, both parts", LOAD_FORCEM, forces, heated},
        {"forces and moments, variable part only", LOAD_FORCEM, forces, none},
        {"forces and moments, constant part only", LOAD_FORCEM, none, heated},
        {"forces and moments, -0 components", LOAD_FORCEM, negativeZeros, negativeZeros},
        {"zero curvature", LOAD_FORCE0, moist, heated},
        {"nominal stresses", LOAD_NORMALIZED, heated, moist},
        {"strains", LOAD_STRAINS, strains, moist},
    };
    constexpr int resultingTypes[] = {LLR_RES_ACT, LLR_RES_MECH, LLR_RES_INT, LLR_RES_MOIST, LLR_RES_TEMP};
    constexpr int partStride = LLR_CONST_ACT - LLR_VAR_ACT;
    for (const Case& c : cases) {
        HandLaminate hand{{0, 45, 90, 30}};
        Build(hand);
        SetItemIntVar(VRD_Type, c.type, loading);
        for (auto [part, values] : {std::pair{variablePart, c.variable}, std::pair{constantPart, c.constant}}) {
            const int components[6] = {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3};
            for (int i = 0; i < 6; ++i)
                SetItemDoubleVar(values.load[i], components[i], part);
            SetSurfaceValues(part, values.tTop, values.tBottom, values.moisture, values.moisture);
        }
        ASSERT_EQ(LamLoadCalc(0.0), 1) << c.what;
        Handle response = Response(loading, 0.0);
        ASSERT_NE(response, nullptr) << c.what;
        const std::vector<Handle> items = ChildrenOf(response, IT_LAMLRSXX);
        ASSERT_EQ(items.size(), 15u) << c.what;
        std::vector<double> once;
        for (Handle item : items)
            for (const int* var = LamResponseVarList; *var != -1; ++var)
                once.push_back(GetItemDoubleVar(*var, item));

        for (int part : {LOAD_PART_VARIABLE, LOAD_PART_CONSTANT}) {
            const int base = part == LOAD_PART_VARIABLE ? LLR_VAR_ACT : LLR_CONST_ACT;
            LamGetResultAtAngle(0.0);
            SetCurrentItem(response);
            Handle internal = Part(response, base + LLR_VAR_INT);
            ZeroLamResponse(internal);
            AddLamResponse(internal, Part(response, base + LLR_VAR_TEMP));
            AddLamResponse(internal, Part(response, base + LLR_VAR_MOIST));
            SetCurrentItem(internal);
            LamStrainsFromResultants();
            SetCurrentItem(response);
            SetCurrentItem(part == LOAD_PART_VARIABLE ? variablePart : constantPart);
            ASSERT_EQ(LamApplyLoadDefinition(), 1) << c.what;
        }
        for (int type : resultingTypes) {
            const int k = type - 2 * partStride;
            Handle sum = Part(response, type);
            ZeroLamResponse(sum);
            AddLamResponse(sum, Part(response, LLR_CONST_ACT + k));
            AddLamResponse(sum, Part(response, LLR_VAR_ACT + k));
        }

        size_t n = 0;
        for (Handle item : items)
            for (const int* var = LamResponseVarList; *var != -1; ++var, ++n) {
                const double stepwise = GetItemDoubleVar(*var, item);
                EXPECT_EQ(std::memcmp(&once[n], &stepwise, sizeof(double)), 0)
                    << c.what << ": load type " << GetItemIntVar(item, VRL_loadtype) << " " << GetVarName(*var)
                    << " " << once[n] << " against " << stepwise;
            }
    }
}

// The mechanical-only response: always a new response with the internal,
// mechanical and actual items of the variable part; each layer gets its
// mechanical item and the totals derived from it.
TEST_F(LoadResponseTest, MechanicalOnlyResponseAddsAResponseEveryCall)
{
    HandLaminate hand{{0, 90, 90, 0}};
    Build(hand);
    SetItemDoubleVar(500.0, VRD_f1, variablePart);
    SetItemDoubleVar(10.0, VRD_tt, variablePart);

    LamLoadCalcMechanical(0.0);
    LamLoadCalcMechanical(0.0);
    std::vector<Handle> responses = ChildrenOf(laminate, IT_LAMLRSP);
    ASSERT_EQ(responses.size(), 2u);
    std::vector<int> types;
    for (Handle item : ChildrenOf(responses[0], IT_LAMLRSXX))
        types.push_back(GetItemIntVar(item, VRL_loadtype));
    EXPECT_EQ(types, (std::vector<int>{LLR_VAR_INT, LLR_VAR_MECH, LLR_VAR_ACT}));

    std::array<double, 6> expected = hand.Deformation({500.0, 0, 0, 0, 0, 0});
    ExpectTriple(Part(responses[0], LLR_VAR_ACT), LamStrains, {expected[0], expected[1], expected[2]},
                 MaxAbs(expected, 0, 3), "actual strains (the temperature is ignored)");
    Handle mechanical = LayerItem(0, LLR_VAR_MECH);
    Handle actual = LayerItem(0, LLR_VAR_ACT);
    ASSERT_NE(mechanical, nullptr);
    ASSERT_NE(actual, nullptr);
    EXPECT_NE(LayerItem(0, LLR_RES_ACT), nullptr);
    EXPECT_NE(LayerItem(0, LLR_CONST_ACT), nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRY_sig_1m, actual), GetItemDoubleVar(VRY_sig_1m, mechanical));
}

// Runs the responses of the loads one after another, so that each may take
// what the one before kept, then each again with the kept laminate matrices
// forgotten: every response equals the one computed with nothing kept.
template <class Run, size_t N>
void ExpectKeptResponsesEqualFreshOnes(Run& run, const double (&loads)[N], const char* name)
{
    std::vector<std::vector<uint64_t>> kept;
    for (double f1 : loads)
        kept.push_back(run(f1));
    for (size_t k = 0; k < kept.size(); ++k) {
        LamForgetKeptLaminateMatrices();
        EXPECT_EQ(run(loads[k]), kept[k]) << name << ", response " << k;
    }
}

} // namespace

// The first thermal term of a response takes the layers' differences of
// every load part and kind in one walk and defers the layers' items of all
// four; the other terms then only write their laminate items. Whatever the
// plies expand and the parts load, the response and every layer item, read
// after the run, hold the bits of a run whose layers do not pend (where each
// term walks the layers and writes the items at once). Without a pending
// last layer the later terms walk again over the items deferred for them.
TEST_F(LoadResponseTest, TheTermsOfAResponseTakenInOneWalkAreThoseOfOneWalkEach)
{
    Handle still = MakePly("Z");
    for (int var : {VRP_alpha_1, VRP_alpha_2, VRP_beta_1, VRP_beta_2})
        SetItemDoubleVar(0.0, var, still);
    struct Surfaces {
        double tt, tb, mt, mb;
    };
    constexpr double Tr = ReferenceTemperature, Mr = ReferenceMoisture;
    const Surfaces none{Tr, Tr, Mr, Mr};
    const Surfaces drop{Tr - 40.0, Tr + 15.0, Mr + 0.4, Mr + 0.1};
    const Surfaces uniform{Tr + 30.0, Tr + 30.0, -0.0, -0.0};
    struct Case {
        const char* what;
        std::vector<const char*> plies;
        Surfaces variable, constant;
        bool lastPends;
    };
    const Case cases[] = {
        {"no differences, expanding plies", {"CE", "CE", "CE", "CE"}, none, none, true},
        {"no differences, still plies", {"Z", "Z", "Z"}, none, none, true},
        {"drops in the constant part, mixed plies", {"CE", "Z", "CE", "Z", "CE"}, none, drop, true},
        {"uniform and -0 differences, still plies", {"Z", "Z", "Z", "Z"}, uniform, drop, true},
        {"drops in both parts, last layer written", {"CE", "Z", "CE"}, drop, uniform, false},
        {"no differences, last layer written", {"Z", "CE", "Z", "CE"}, none, none, false},
    };
    // Records are switched on again whatever the test meets.
    struct RecordsOnAtEnd {
        ~RecordsOnAtEnd() { SetLayerResponsesPending(true); }
    } recordsOnAtEnd;
    int index = 0;
    for (const Case& c : cases) {
        SetSurfaceValues(variablePart, c.variable.tt, c.variable.tb, c.variable.mt, c.variable.mb);
        SetSurfaceValues(constantPart, c.constant.tt, c.constant.tb, c.constant.mt, c.constant.mb);
        SetItemDoubleVar(2.0e4, VRD_f1, variablePart);
        std::vector<uint64_t> read[2];
        for (bool pending : {true, false}) {
            SetLayerResponsesPending(pending);
            const std::string name = "T" + std::to_string(index++);
            laminate = MakeLaminate(name.c_str());
            double angle = 0.0;
            for (const char* plyName : c.plies) {
                Layer(plyName, angle);
                angle = angle == 0.0 ? 45.0 : angle == 45.0 ? -45.0 : 0.0;
            }
            RebuildLaminateLayers(1, 0);
            SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
            SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
            ASSERT_EQ(c.lastPends ? LamLoadCalcLayerItemsUncurrent(0.0) : LamLoadCalc(0.0), 1) << c.what;
            read[pending ? 0 : 1] = ResponseBits(laminate, Stack(laminate));
        }
        EXPECT_FALSE(read[0].empty()) << c.what;
        EXPECT_EQ(read[0], read[1]) << c.what;
    }
}

// Responses computed one after the other share the room of their parts:
// the response of a laminate after a load edit, right after its own or
// after one of a larger stack under other loads, holds the bits it held
// when computed first.
TEST_F(LoadResponseTest, AResponseAfterOthersIsTheOneComputedFirst)
{
    Build(HandLaminate{{0, 45, 90}}, "B");
    Handle first = laminate;
    SetSurfaceValues(constantPart, ReferenceTemperature - 30.0, ReferenceTemperature + 5.0, 0.2, 0.6);
    auto run = [&](Handle of, double tt, double f1) {
        SetSurfaceValues(variablePart, tt, ReferenceTemperature, ReferenceMoisture, ReferenceMoisture);
        SetItemDoubleVar(f1, VRD_f1, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        SetCurrentItem(loading);
        SetCurrentItem(of);
        laminate = of;
        EXPECT_EQ(LamLoadCalcLayerItemsUncurrent(0.0), 1);
        return ResponseBits(of, Stack(of));
    };
    const std::vector<uint64_t> once = run(first, ReferenceTemperature, 1.5e4);
    EXPECT_NE(run(first, ReferenceTemperature + 20.0, 1.5e4), once);
    EXPECT_EQ(run(first, ReferenceTemperature, 1.5e4), once);
    Handle larger = Build(HandLaminate{{0, 30, 60, 90, -60, -30}}, "C");
    run(larger, ReferenceTemperature + 60.0, -2.0e4);
    EXPECT_EQ(run(first, ReferenceTemperature, 1.5e4), once);
}

// While the variable part's load changes from response to response, the
// constant part's kept responses and the sums begun with them serve each
// response; after each edit of what the constant part's responses are made
// of, the responses that follow (first, second and later) hold what they
// hold when computed with nothing kept.
TEST_F(LoadResponseTest, ResponsesOfAVariedLoadAfterAnEditOfTheConstantPartEqualOnesComputedWithNothingKept)
{
    Build(HandLaminate{{0, 45, -45, 90}});
    SetItemDoubleVar(1.0e4, VRD_f1, constantPart);
    SetItemDoubleVar(5.0, VRD_m1, constantPart);
    auto changed = [](Handle item, int type) {
        SetCurrentItem(item);
        MarkItemChanged(type);
    };
    auto run = [&](double f1) {
        SetItemDoubleVar(f1, VRD_f1, variablePart);
        changed(variablePart, IT_LOADPART);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        return ResponseBits(laminate, Stack(laminate));
    };
    auto setConstant = [&](int var, double value) {
        SetItemDoubleVar(value, var, constantPart);
        changed(constantPart, IT_LOADPART);
    };
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"constant force", [&] { setConstant(VRD_f2, -2.0e4); }},
        {"constant moment", [&] { setConstant(VRD_m3, 7.5); }},
        {"constant moment -0", [&] { setConstant(VRD_m2, -0.0); }},
        {"constant temperature", [&] { setConstant(VRD_tt, ReferenceTemperature + 40.0); }},
        {"E2",
         [&] {
             SetItemDoubleVar(9.0e9, VRP_E_2, ply);
             changed(ply, IT_PLY);
         }},
        {"nominal stresses",
         [&] {
             SetItemIntVar(VRD_Type, LOAD_NORMALIZED, loading);
             changed(constantPart, IT_LOADPART);
         }},
    };
    const double loads[] = {3.0e4, 3.5e4, 3.0e4, 3.5e4};
    for (const auto& [name, edit] : edits) {
        edit();
        ExpectKeptResponsesEqualFreshOnes(run, loads, name);
    }
}

// The response operations keep the laminate's 6 x 6 matrices, their last
// products and the response of zero resultants from response to response
// while the matrices stay the same bit for bit, and the parts' responses
// while all they are made of stays so. After each edit in turn (each
// changes what the matrices are made of, the load of either part, the load
// type or form, only the sign of an angle's zero, or an element of the
// compliance written in place) the next response, and the one after it
// with the same inputs, hold what they hold when computed again with
// nothing kept.
TEST_F(LoadResponseTest, AResponseAfterAnEditEqualsOneComputedWithNothingKept)
{
    Build(HandLaminate{{0, 45, -30, 90}});
    SetSurfaceValues(constantPart, ReferenceTemperature - 40.0, ReferenceTemperature + 10.0, 0.3, 0.1);
    SetItemDoubleVar(2.0e4, VRD_f1, variablePart);
    SetItemDoubleVar(15.0, VRD_m2, variablePart);
    auto changed = [](Handle item, int type) {
        SetCurrentItem(item);
        MarkItemChanged(type);
    };
    auto setPly = [&](int var, double value) {
        SetItemDoubleVar(value, var, ply);
        changed(ply, IT_PLY);
    };
    auto setLayer = [&](int var, double value) {
        SetItemDoubleVar(value, var, ChildrenOf(laminate, IT_FLAYER)[0]);
        SetCurrentItem(laminate);
        RebuildLaminateLayers(1, 0);
    };
    auto setLoad = [&](Handle part, int var, double value) {
        SetItemDoubleVar(value, var, part);
        changed(part, IT_LOADPART);
    };
    auto run = [&] {
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        return ResponseBits(laminate, Stack(laminate));
    };
    auto infiniteCompliance = [&] {
        for (Handle result : ChildrenOf(laminate, IT_LAMRES))
            if (GetItemDoubleVar(VRL_theta, result) == 0.0)
                ItemMatrix(result, VRL_CA)[1] = std::numeric_limits<double>::infinity();
        changed(variablePart, IT_LOADPART);
    };
    const struct {
        const char* name;
        std::function<void()> edit;
        bool changes; // whether the response surely changes
    } edits[] = {
        {"E2", [&] { setPly(VRP_E_2, 9.5e9); }, true},
        {"layer thickness", [&] { setLayer(VRY_Ft, 0.15e-3); }, true},
        {"layer angle", [&] { setLayer(VRY_Ftheta, 20.0); }, true},
        {"angle 0", [&] { setLayer(VRY_Ftheta, 0.0); }, true},
        {"angle -0", [&] { setLayer(VRY_Ftheta, -0.0); }, false},
        {"E2 back", [&] { setPly(VRP_E_2, CarbonEpoxy.E2); }, true},
        {"variable force", [&] { setLoad(variablePart, VRD_f1, -3.0e4); }, true},
        {"constant moment", [&] { setLoad(constantPart, VRD_m1, 40.0); }, true},
        {"constant temperature", [&] { setLoad(constantPart, VRD_tt, ReferenceTemperature + 70.0); }, true},
        {"constant force", [&] { setLoad(constantPart, VRD_f2, -1.2e4); }, true},
        {"constant moisture", [&] { setLoad(constantPart, VRD_mb, 0.4); }, true},
        {"variable temperature", [&] { setLoad(variablePart, VRD_tb, ReferenceTemperature - 25.0); }, true},
        {"nominal stresses",
         [&] {
             SetItemIntVar(VRD_Type, LOAD_NORMALIZED, loading);
             changed(variablePart, IT_LOADPART);
         },
         true},
        {"constant part in form B",
         [&] {
             SetItemDoubleVar(2.0e-3, VRD_h, constantPart);
             SetItemIntVar(VRD_Choice, LOADING_B, constantPart);
             changed(constantPart, IT_LOADPART);
         },
         true},
        {"forces and moments",
         [&] {
             SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
             changed(variablePart, IT_LOADPART);
         },
         true},
        {"constant part in form A",
         [&] {
             SetItemIntVar(VRD_Choice, LOADING_A, constantPart);
             changed(constantPart, IT_LOADPART);
         },
         true},
        {"compliance element infinite", infiniteCompliance, true},
        {"constant part unloaded",
         [&] {
             for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
                 SetItemDoubleVar(0.0, var, constantPart);
             SetSurfaceValues(constantPart, ReferenceTemperature, ReferenceTemperature, ReferenceMoisture,
                              ReferenceMoisture);
             changed(constantPart, IT_LOADPART);
         },
         true},
        {"E2 with a part unloaded", [&] { setPly(VRP_E_2, 9.0e9); }, true},
        {"compliance element infinite with a part unloaded", infiniteCompliance, true},
    };
    std::vector<uint64_t> last = run();
    for (const auto& [name, edit, changes] : edits) {
        edit();
        const std::vector<uint64_t> next = run();
        if (changes) {
            EXPECT_NE(next, last) << name;
        }
        changed(variablePart, IT_LOADPART);
        EXPECT_EQ(run(), next) << name << ", once more";
        LamForgetKeptLaminateMatrices();
        changed(variablePart, IT_LOADPART);
        EXPECT_EQ(run(), next) << name;
        last = next;
    }
}

// A reader may write what the parts' responses are made of in place between
// responses of a varied load, without marking anything changed: the
// laminate's thickness, an element of its compliance, either part's
// components (a zero's sign among them, an unloaded variable part) and the
// constant part's form, the load type. The responses after each write, made
// as the variable part's load changes, hold what they hold when computed
// with nothing kept.
TEST_F(LoadResponseTest, WritesInPlaceBetweenResponsesOfAVariedLoadGiveWhatNothingKeptGives)
{
    Build(HandLaminate{{0, 45, -45, 90}});
    SetItemDoubleVar(1.0e4, VRD_f1, constantPart);
    SetItemDoubleVar(5.0, VRD_m1, constantPart);
    auto run = [&](double f1) {
        SetItemDoubleVar(f1, VRD_f1, variablePart);
        SetCurrentItem(variablePart);
        MarkItemChanged(IT_LOADPART);
        SetCurrentItem(loading);
        SetCurrentItem(laminate);
        EXPECT_EQ(LamLoadCalc(0.0), 1);
        return ResponseBits(laminate, Stack(laminate));
    };
    auto compliance = [&]() -> double* {
        for (Handle result : ChildrenOf(laminate, IT_LAMRES))
            if (GetItemDoubleVar(VRL_theta, result) == 0.0)
                return ItemMatrix(result, VRL_CA);
        return nullptr;
    };
    const struct {
        const char* name;
        std::function<void()> write;
        double loads[2]; // the variable force of the responses after the write
    } writes[] = {
        {"thickness",
         [&] { SetItemDoubleVar(GetItemDoubleVar(VRL_h, laminate) * 1.5, VRL_h, laminate); },
         {3.0e4, 3.5e4}},
        {"compliance element", [&] { compliance()[4] *= 1.25; }, {3.0e4, 3.5e4}},
        {"constant force", [&] { SetItemDoubleVar(-2.0e4, VRD_f2, constantPart); }, {3.0e4, 3.5e4}},
        {"constant moment -0", [&] { SetItemDoubleVar(-0.0, VRD_m3, constantPart); }, {3.0e4, 3.5e4}},
        {"variable moment -0", [&] { SetItemDoubleVar(-0.0, VRD_m2, variablePart); }, {3.0e4, 3.5e4}},
        {"variable force -0", [&] {}, {-0.0, 0.0}},
        {"variable part unloaded",
         [&] {
             for (int var : {VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3})
                 SetItemDoubleVar(0.0, var, variablePart);
         },
         {0.0, 0.0}},
        {"constant part in form B",
         [&] {
             SetItemDoubleVar(2.0e-3, VRD_h, constantPart);
             SetItemIntVar(VRD_Choice, LOADING_B, constantPart);
         },
         {3.0e4, 3.5e4}},
        {"constant part in form A", [&] { SetItemIntVar(VRD_Choice, LOADING_A, constantPart); }, {3.0e4, 3.5e4}},
        {"nominal stresses", [&] { SetItemIntVar(VRD_Type, LOAD_NORMALIZED, loading); }, {3.0e4, 3.5e4}},
    };
    for (const auto& [name, write, loads] : writes) {
        run(3.0e4);
        run(3.5e4);
        ASSERT_NE(compliance(), nullptr) << name;
        write();
        ExpectKeptResponsesEqualFreshOnes(run, loads, name);
    }
}
