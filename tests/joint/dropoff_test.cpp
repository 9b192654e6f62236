// The layer drop-off kernel: model lengths and stations, equilibrium of the
// sub-laminates, zero load, mirrored stacks and refused input.
#include "joint/joint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// A beam sub-laminate block (SI): A11 = E t, D11 = E t^3/12, coupling B11.
void SetSubLaminate(JointKernelInput& in, int k, double t, double B = 0.0)
{
    const double E = 100e9;
    in.LamBlock(k)[0] = E * t;
    in.LamBlock(k)[9] = B;
    in.LamBlock(k)[18] = E * t * t * t / 12.0;
    in.LamThickness(k) = t;
}

JointKernelInput MakeDropOff(bool embedded, double Nx, double Mx, double fullD11 = 100e9 * 8e-9 / 12.0)
{
    JointKernelInput in;
    SetSubLaminate(in, 1, 0.001);
    SetSubLaminate(in, 2, 0.0005);
    SetSubLaminate(in, 3, 0.001);
    in.LamBlock(0)[18] = fullD11;
    for (int e : {JI_Adh1Thickness, JI_Adh2Thickness, JI_Adh3Thickness})
        in.d[e] = 0.00002;
    for (int e : {JI_Adh1Modulus, JI_Adh2Modulus, JI_Adh3Modulus})
        in.d[e] = 3e9;
    for (int e : {JI_Adh1Poisson, JI_Adh2Poisson, JI_Adh3Poisson})
        in.d[e] = 0.35;
    in.d[JI_TransitionLength] = 0.0015;
    in.d[JI_LoadNx] = Nx;
    in.d[JI_LoadMx] = Mx;
    in.i[JI_Embedded] = embedded ? 1 : 0;
    in.i[JI_IsTopBase] = 1;
    return in;
}

double N(const DropOffKernelResult& r, int set, int i)
{
    return r.at(DropOffKernelResult::Lam(set, 3, i));
}

} // namespace

TEST(DropOffKernel, SurfaceModelLengthsAndEquilibrium)
{
    const double Nx = 2e5;
    DropOffKernelResult r;
    std::string error;
    // A full-laminate D11 that makes c + d shorter than 100 mm: L = 100, c = 50,
    // 100 stations in each segment.
    ASSERT_EQ(RunLayerDropOffModule(MakeDropOff(false, Nx, 0.0, 1e-6), r, &error), 1) << error;
    ASSERT_EQ(r.PointCount(1), 201);
    ASSERT_EQ(r.PointCount(2), 101);
    EXPECT_EQ(r.PointCount(3), 0);
    EXPECT_EQ(r.AdhPointCount(1), 201);
    EXPECT_EQ(r.AdhPointCount(2), 0);
    EXPECT_NEAR(r.at(DropOffKernelResult::AdhX(1, 0)), -0.05, 1e-12);
    EXPECT_NEAR(r.at(DropOffKernelResult::AdhX(1, 100)), 0.0, 1e-12);
    EXPECT_NEAR(r.at(DropOffKernelResult::Lam(1, 6, 200)), 0.05, 1e-12); // loaded end
    for (int s = 0; s <= 100; s++)
        EXPECT_NEAR(N(r, 1, s) + N(r, 2, s), Nx, 1e-6 * Nx) << s;
    for (int s = 101; s <= 200; s++)
        EXPECT_NEAR(N(r, 1, s), Nx, 1e-6 * Nx) << s;
    // The dropped plies end free of load.
    EXPECT_NEAR(N(r, 2, 100), 0.0, 1e-6 * Nx);
    EXPECT_NEAR(r.at(DropOffKernelResult::Lam(2, 4, 100)), 0.0, 1e-6 * Nx * 0.001);
    EXPECT_EQ(r.at(DropOffKernelResult::CoreSigma(0)), DBL_MAX);

    // A long model is cut at 1000 mm with c = 500.
    DropOffKernelResult longModel;
    ASSERT_EQ(RunLayerDropOffModule(MakeDropOff(false, Nx, 0.0, 1e9), longModel, &error), 1) << error;
    EXPECT_EQ(longModel.PointCount(1), 1001);
    EXPECT_EQ(longModel.PointCount(2), 501);
}

TEST(DropOffKernel, ZeroLoadAndMirroredStack)
{
    DropOffKernelResult zero;
    std::string error;
    ASSERT_EQ(RunLayerDropOffModule(MakeDropOff(false, 0.0, 0.0), zero, &error), 1) << error;
    for (int s = 0; s < zero.PointCount(1); s += 7)
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(zero.at(DropOffKernelResult::Lam(1, k, s)), 0.0);

    // The same stack seen from its other face: base laminate in block 3 with
    // its coupling and the moment of opposite sign.
    JointKernelInput top = MakeDropOff(false, 1e5, 20.0);
    SetSubLaminate(top, 1, 0.001, 40.0);
    JointKernelInput bottom = MakeDropOff(false, 1e5, -20.0);
    SetSubLaminate(bottom, 3, 0.001, -40.0);
    SetSubLaminate(bottom, 1, 0.002);
    bottom.i[JI_IsTopBase] = 0;
    DropOffKernelResult a, b;
    ASSERT_EQ(RunLayerDropOffModule(top, a, &error), 1) << error;
    ASSERT_EQ(RunLayerDropOffModule(bottom, b, &error), 1) << error;
    for (int i = 0; i <= 100; i++) {
        EXPECT_EQ(a.at(DropOffKernelResult::AdhTau(1, i)), b.at(DropOffKernelResult::AdhTau(1, i)));
        EXPECT_EQ(a.at(DropOffKernelResult::AdhSigma(1, i)), b.at(DropOffKernelResult::AdhSigma(1, i)));
    }
    EXPECT_NE(a.at(DropOffKernelResult::AdhTauMax(1)), 0.0);
}

TEST(DropOffKernel, EmbeddedEquilibriumAndRefusals)
{
    const double Nx = 1e5;
    DropOffKernelResult r;
    std::string error;
    ASSERT_EQ(RunLayerDropOffModule(MakeDropOff(true, Nx, 0.0), r, &error), 1) << error;
    const int count = r.PointCount(1);
    const int n1 = r.PointCount(2) - 1;
    ASSERT_EQ(r.PointCount(3), count);
    ASSERT_EQ(r.AdhPointCount(3), count);
    // Segment 1: the dropped plies and both outer laminates carry Nx.
    for (int s = 0; s <= n1; s++)
        EXPECT_NEAR(N(r, 1, s) + N(r, 2, s) + N(r, 3, s), Nx, 1e-6 * Nx) << s;
    // The loaded end: the two outer laminates carry Nx.
    EXPECT_NEAR(N(r, 1, count - 1) + N(r, 3, count - 1), Nx, 1e-6 * Nx);
    EXPECT_NEAR(N(r, 2, n1), 0.0, 1e-6 * Nx);

    // Both loads: the sum of the two load cases.
    DropOffKernelResult force, moment, both;
    ASSERT_EQ(RunLayerDropOffModule(MakeDropOff(true, Nx, 0.0), force, &error), 1);
    ASSERT_EQ(RunLayerDropOffModule(MakeDropOff(true, 0.0, 10.0), moment, &error), 1);
    ASSERT_EQ(RunLayerDropOffModule(MakeDropOff(true, Nx, 10.0), both, &error), 1);
    for (int s = 0; s < count; s += 11) {
        double sum = N(force, 1, s) + N(moment, 1, s);
        EXPECT_NEAR(N(both, 1, s), sum, 1e-9 * Nx) << s;
    }

    EXPECT_EQ(RunLayerDropOffModule(MakeDropOff(true, 0.0, 0.0), r, &error), 0);
    EXPECT_NE(error.find("force or a moment"), std::string::npos) << error;
    JointKernelInput longTransition = MakeDropOff(true, Nx, 0.0);
    longTransition.d[JI_TransitionLength] = 0.07; // over half the 100 mm model
    EXPECT_EQ(RunLayerDropOffModule(longTransition, r, &error), 0);
    EXPECT_NE(error.find("transition"), std::string::npos) << error;
}
