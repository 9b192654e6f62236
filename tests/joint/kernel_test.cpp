// The bonded joint kernel: its work records from the input, and its solutions
// against closed forms (shear lag of single and double lap joints, statics of
// the free adherends).
#include "joint/kernel_internal.h"

#include "analysis/analysis.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace jk;

namespace {

// Stands for an input that was not given and for a result that was not computed. It is a fixed
// value, so tests compare with it exactly.
constexpr double kUndefined = DBL_MAX;

// An isotropic laminate block (SI): modulus E, Poisson 0.3, thickness t; the
// bending stiffness multiplied by `bending` (large values suppress bending).
void SetBlock(JointKernelInput& in, int k, double E, double t, double bending = 1.0)
{
    const double nu = 0.3;
    double* b = in.LamBlock(k);
    // Plane stress stiffnesses. For E = 70 GPa, Q11 is 70 / 0.91 = 76.9 GPa, so a 2 mm block has
    // an extensional stiffness of about 1.54e8 N/m.
    double Q11 = E / (1 - nu * nu), Q12 = nu * Q11, Q66 = E / (2 * (1 + nu));
    // The block holds 3x3 matrices row by row: extension from index 0 and bending from index 18,
    // with the same offsets 0, 1, 4 and 8 in each. Entries 9 to 17 are not written here.
    b[0] = Q11 * t, b[1] = Q12 * t, b[4] = Q11 * t, b[8] = Q66 * t;
    double d = t * t * t / 12.0 * bending;
    b[18] = Q11 * d, b[19] = Q12 * d, b[22] = Q11 * d, b[26] = Q66 * d;
    in.LamThickness(k) = t;
}

// The few values the tests vary, in SI units, with defaults that describe a runnable single lap
// joint. MakeJoint expands them into the full kernel input, and tests that need unequal adherends
// overwrite single blocks afterwards.
struct JointSpec {
    int type = JT_SINGLELAP;
    int adherendModel = 1; // beam
    int support = JLT_BC1;
    double overlap = 0.025;
    double L1 = 0.05, L2 = 0.05;
    double N = 1e5, M = 0, Q = 0;
    // Passed to SetBlock as the factor on the bending stiffness; 1e6 makes the adherends
    // practically rigid in bending, as the shear lag formulas assume.
    double bending = 1.0;
    // 1 is the load response, 0 a failure run that also scales the load.
    int analysisType = 1;
    // 0 is a linear adhesive, 1 a nonlinear one.
    int adhesiveModel = 0;
};

JointKernelInput MakeJoint(const JointSpec& s)
{
    JointKernelInput in;
    // All nine blocks are filled whatever the joint type, so the same input serves types with two
    // structures and with seven.
    for (int k = 1; k <= 9; k++)
        SetBlock(in, k, 70e9, 0.002, s.bending);
    in.d[JI_Adh1Thickness] = in.d[JI_Adh2Thickness] = 0.0002;
    in.d[JI_Adh1Modulus] = in.d[JI_Adh2Modulus] = 3e9;
    in.d[JI_Adh1Poisson] = in.d[JI_Adh2Poisson] = 0.35;
    in.d[JI_LoadNx] = s.N;
    in.d[JI_LoadNxy] = 0;
    in.d[JI_LoadMx] = in.d[JI_LoadMxOpposite] = s.M;
    in.d[JI_LoadQx] = s.Q;
    in.d[JI_OverlapLength] = s.overlap;
    in.d[JI_LengthL1] = s.L1;
    in.d[JI_LengthL2] = s.L2;
    // With L1 and L2 given, the other two lengths are marked undefined.
    in.d[JI_LengthLc] = kUndefined;
    in.d[JI_LengthLtot] = kUndefined;
    // Tension stress, compression stress and tension strain of a stress point; the rest is
    // undefined. Compression is twice tension at both points (60/30 and 240/120), the ratio 2.0
    // used by the linear failure test.
    const double first[6] = {30e6, 60e6, 0.01, kUndefined, kUndefined, kUndefined};
    const double final[6] = {120e6, 240e6, 0.05, kUndefined, kUndefined, kUndefined};
    for (int j = 0; j < 6; j++) {
        in.Adh1First()[j] = in.Adh2First()[j] = first[j];
        in.Adh1Final()[j] = in.Adh2Final()[j] = final[j];
    }
    in.i[JI_SupportCase] = s.support;
    in.i[JI_AnalysisType] = s.analysisType;
    in.i[JI_AdhesiveModel] = s.adhesiveModel;
    in.i[JI_AdherendModel] = s.adherendModel;
    in.i[JI_JointType] = s.type;
    return in;
}

// Batch mode keeps a cancel flag from stopping a run, as the last test shows. RunMode is global,
// so the earlier value is restored.
class BatchMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = RunMode;
        RunMode = RUN_BATCH;
    }
    void TearDown() override { RunMode = saved_; }
    int saved_ = 0;
};

// Trapezoid integral of a layer's shear stress over its points.
double ShearIntegral(const JointKernelResult& r, int layer, int from, int to)
{
    // Both limits are station indices and `to` is the last point read; equal limits give 0.
    double sum = 0;
    for (int i = from; i < to; i++) {
        double x0 = r.at(JointKernelResult::AdhX(layer, i)), x1 = r.at(JointKernelResult::AdhX(layer, i + 1));
        sum += 0.5 * (r.at(JointKernelResult::AdhTauX(layer, i)) + r.at(JointKernelResult::AdhTauX(layer, i + 1))) *
               (x1 - x0);
    }
    return sum;
}

} // namespace

// Several joint types share a kernel case, so the case number alone does not identify the joint:
// double lap and double strap both use 3 and differ only in the strap flag, as do bonded doubler
// and single strap with 2.
TEST(JointModelRecords, JointTypeSelectsKernelCase)
{
    struct Case {
        int type, kernelCase, structures, segments, layers;
        bool strap;
    };
    const Case cases[] = {
        {JT_SINGLELAP, 1, 2, 3, 1, false},   {JT_SINGLESTRAP, 2, 2, 2, 1, true},
        {JT_DOUBLELAP, 3, 3, 3, 2, false},   {JT_DOUBLESTRAP, 3, 3, 3, 2, true},
        {JT_SINGLESCARF, 5, 4, 3, 1, false}, {JT_DOUBLESCARF, 7, 7, 3, 2, false},
        {JT_BONDEDDOUBLER, 2, 2, 2, 1, false},
    };
    for (const Case& c : cases) {
        JointSpec s;
        s.type = c.type;
        JointModel m = BuildJointModel(MakeJoint(s));
        EXPECT_EQ(m.kernelCase, c.kernelCase) << c.type;
        EXPECT_EQ(static_cast<int>(m.structures.size()), c.structures) << c.type;
        EXPECT_EQ(m.segments, c.segments) << c.type;
        EXPECT_EQ(m.adhesiveLayers, c.layers) << c.type;
        EXPECT_EQ(m.strap, c.strap) << c.type;
    }
    JointSpec s;
    // A type outside the seven above must be refused rather than fall into some default case.
    s.type = 9;
    EXPECT_THROW(BuildJointModel(MakeJoint(s)), KernelFailure);
}

// Checks how finely each segment is divided. For a single lap, a 10 mm overlap gives 50 intervals
// of 0.2 mm, and a 200 mm free length gives 40 of 5 mm. The scarf step is not fixed: 5 mm gives
// 100 intervals, but 10 mm gives 133 instead of 200.
TEST(JointModelRecords, IntervalCounts)
{
    struct Case {
        int type;
        double overlap, L1;
        // Expected intervals of segments 1 to 3. The 0 for the strap is a filler, since that joint
        // has two segments and M3 is then not compared.
        int M1, M2, M3;
    };
    const Case cases[] = {
        {JT_SINGLELAP, 0.010, 0.05, 10, 50, 10},
        {JT_SINGLELAP, 0.003, 0.05, 10, 25, 10},    // 15 intervals become 25
        {JT_SINGLELAP, 0.010, 0.2, 40, 50, 10},     // g1 = 200 mm in 5 mm steps
        {JT_SINGLESTRAP, 0.040, 0.05, 50, 100, 0},  // half the overlap
        {JT_DOUBLELAP, 0.030, 0.05, 10, 100, 20},
        {JT_SINGLESCARF, 0.005, 0.05, 10, 100, 10},
        {JT_SINGLESCARF, 0.010, 0.05, 10, 133, 10},
        {JT_SINGLESCARF, 0.0023, 0.05, 10, 46, 10}, // 45.99999999999999 read as 46
        {JT_SINGLESCARF, 0.030, 0.05, 10, 200, 10},
        {JT_DOUBLESCARF, 0.050, 0.05, 10, 1000, 10},
    };
    for (const Case& c : cases) {
        JointSpec s;
        s.type = c.type;
        // The strap row lists the whole overlap but the input takes half of it: 40 mm becomes 20
        // mm and so 100 intervals.
        s.overlap = c.type == JT_SINGLESTRAP ? c.overlap / 2 : c.overlap;
        s.L1 = c.L1;
        JointModel m = BuildJointModel(MakeJoint(s));
        // Despite its name, segmentPoints counts intervals; the points along a joint are the sum
        // of these plus one.
        EXPECT_EQ(m.segmentPoints[1], c.M1) << c.type << " " << c.overlap;
        EXPECT_EQ(m.segmentPoints[2], c.M2) << c.type << " " << c.overlap;
        if (m.segments == 3) {
            EXPECT_EQ(m.segmentPoints[3], c.M3) << c.type << " " << c.overlap;
        }
    }
}

// The kernel works in mm, kN, GPa and MPa while its input is SI, so the expected numbers here are
// converted ones. A stiffness in N/m is divided by 1e6 to give kN/mm, and lengths are multiplied
// by 1000.
TEST(JointModelRecords, EndPositionsAndConversions)
{
    JointSpec s;
    // Leaves L1 out so that the end position has to come from Lc, set two lines below.
    s.L1 = kUndefined;
    JointKernelInput in = MakeJoint(s);
    in.d[JI_LengthLc] = 0.03;
    JointModel m = BuildJointModel(in);
    EXPECT_DOUBLE_EQ(m.structures[0][19], 30.0 + 12.5); // Lc·1000 + L/2
    EXPECT_DOUBLE_EQ(m.structures[1][19], 50.0 + 25.0);
    // 70e9 / 0.91 * 0.002 is 1.538e8 N/m, or 153.8 kN/mm.
    EXPECT_NEAR(m.structures[0][0], 70e9 / 0.91 * 0.002 / 1e6, 1e-9);
    EXPECT_DOUBLE_EQ(m.structures[0][18], 2.0);
    EXPECT_DOUBLE_EQ(m.adhesives[0][2], 3.0);
    EXPECT_DOUBLE_EQ(m.adhesives[0][0], 0.2);

    // The linear load response builds no adhesive curve.
    EXPECT_EQ(m.adhesives[0][5], 0.0);
    // A failure run does, from the uniaxial stress points.
    s.analysisType = 0;
    // L1 is given again because MakeJoint marks Lc undefined, and without either the left end
    // would have no length.
    s.L1 = 0.05;
    JointModel f = BuildJointModel(MakeJoint(s));
    EXPECT_NEAR(f.adhesives[0][5], 30.0, 1e-12);
    EXPECT_NEAR(f.adhesives[0][6], 120.0, 1e-12);
    EXPECT_NEAR(f.adhesives[0][7], 0.05, 1e-15);
    // This slot holds an integer inside an array of doubles, so it is read through GetSlotInt and
    // not compared as a double.
    EXPECT_EQ(GetSlotInt(f.adhesives[0][8]), 3);
    // ... and refuses an adhesive without its first stress point.
    JointKernelInput missing = MakeJoint(s);
    missing.Adh1First()[0] = kUndefined;
    EXPECT_THROW(BuildJointModel(missing), KernelFailure);

    // Double scarf: a soft step laminate gets the single-ply floor.
    JointSpec scarf;
    scarf.type = JT_DOUBLESCARF;
    JointKernelInput ds = MakeJoint(scarf);
    // Block 6 is only 0.1 mm thick, which gives 76.9 * 0.1 = 7.7 kN/mm. That is below the floor,
    // so structure 2 gets 20.62 kN/mm and 0.125 mm instead, while structure 4 keeps a larger
    // stiffness of its own.
    SetBlock(ds, 1, 70e9, 0.004);
    SetBlock(ds, 6, 70e9, 0.0001);
    JointModel dm = BuildJointModel(ds);
    EXPECT_DOUBLE_EQ(dm.structures[2][0], 20.62);
    EXPECT_DOUBLE_EQ(dm.structures[2][18], 0.125);
    EXPECT_DOUBLE_EQ(dm.structures[2][19], 25.0);
    EXPECT_GT(dm.structures[4][0], 21.0);
}

// Compares which components of the end state are fixed for a combination of joint type, adherend
// model, support case and load. The doubler under JLT_BC3 fixes nothing at record 0; the last test
// shows such a joint ending in a singular matrix.
TEST(JointModelRecords, EndConditionsOfTheLoadCase)
{
    struct Case {
        int type, model, support;
        double N;
        // Index into the model's `ends`, counted from 0, while the components listed after it are
        // counted from 1.
        int record;
        std::vector<int> prescribed; // components in increasing order
    };
    const Case cases[] = {
        {JT_SINGLELAP, 0, JLT_BC1, 1e5, 0, {1, 2, 3, 4}},
        {JT_SINGLELAP, 0, JLT_BC2, 1e5, 0, {1, 2, 4, 6}},
        {JT_SINGLELAP, 1, JLT_BC2, 1e5, 0, {1, 2, 5}},
        {JT_SINGLELAP, 1, JLT_BC3, 1e5, 1, {4, 5, 6}},
        {JT_SINGLESTRAP, 1, JLT_BC1, 1e5, 1, {4, 5, 6}},
        {JT_SINGLESTRAP, 1, JLT_BC1, 0.0, 1, {1, 5, 6}},   // the gap closes
        {JT_BONDEDDOUBLER, 1, JLT_BC1, 1e5, 1, {1, 3, 6}},
        {JT_BONDEDDOUBLER, 1, JLT_BC3, 1e5, 0, {}},
        {JT_DOUBLELAP, 1, JLT_BC2, 1e5, 2, {1, 2, 5}},
        {JT_DOUBLESTRAP, 0, JLT_BC3, 1e5, 0, {2, 3, 5, 8}},
    };
    for (const Case& c : cases) {
        JointSpec s;
        s.type = c.type;
        s.adherendModel = c.model;
        s.support = c.support;
        // The load can decide which component is fixed and not just its value: the strap row with
        // N = 0 fixes component 1 where the loaded one fixes 4.
        s.N = c.N;
        s.M = 50.0;
        JointModel m = BuildJointModel(MakeJoint(s));
        std::vector<int> got;
        // The flags are indexed from 1 to n, so entry 0 is not looked at. n depends on the
        // adherend model; the plate rows name components up to 8.
        for (int j = 1; j <= m.n; j++)
            if (m.ends[static_cast<size_t>(c.record)].flags[j] == 1)
                got.push_back(j);
        EXPECT_EQ(got, c.prescribed) << "type " << c.type << " model " << c.model << " support " << c.support;
    }
    JointSpec plate;
    plate.adherendModel = 0;
    plate.support = JLT_BC2;
    plate.M = 50.0;
    JointModel m = BuildJointModel(MakeJoint(plate));
    // 50 N·m per metre of width is 0.05 kN·mm per mm, and the 1e5 N/m below is 0.1 kN/mm.
    EXPECT_DOUBLE_EQ(m.ends[0].values[6], 0.05); // M' at the other end, kN·mm/mm
    EXPECT_DOUBLE_EQ(m.ends[1].values[5], 0.1);  // N_x in kN/mm
}

// Checks the step pattern through differences of neighbouring coordinates, so an error in one step
// cannot hide behind a correct total length.
TEST(JointSegmentGrid, OverlapGradingAndIntegratedIntervals)
{
    auto steps = [](const std::vector<double>& c) {
        std::vector<double> s;
        for (size_t i = 1; i < c.size(); i++)
            s.push_back(c[i] - c[i - 1]);
        return s;
    };
    std::vector<double> uniform = steps(OverlapCoordinates(1, 13, 13.0));
    for (double s : uniform)
        EXPECT_NEAR(s, 1.0, 1e-12);
    // Four steps of 1, two of 2, eight of 4, two of 2 and four of 1 add up to 8 + 8 + 32 = 48,
    // finest at both ends of the overlap.
    std::vector<double> graded = steps(OverlapCoordinates(1, 20, 48.0));
    for (int i = 1; i <= 20; i++) {
        // The conditions are read from the outside inwards: the second one also matches the end
        // steps, but those have already been taken by the first.
        double expected = (i <= 4 || i >= 17) ? 1.0 : (i <= 6 || i >= 15) ? 2.0 : 4.0;
        EXPECT_NEAR(graded[static_cast<size_t>(i - 1)], expected, 1e-12) << i;
    }
    EXPECT_NEAR(OverlapCoordinates(2, 20, 48.0).back(), 48.0, 1e-12);
    // Kernel case 7 is graded at 100 intervals, with steps of 1 at both ends, but evenly spaced at
    // 70 intervals, as checked last.
    std::vector<double> scarf = steps(OverlapCoordinates(7, 100, 1152.0));
    EXPECT_NEAR(scarf[0], 1.0, 1e-12);
    EXPECT_NEAR(scarf[99], 1.0, 1e-12);
    EXPECT_NEAR(OverlapCoordinates(7, 100, 1152.0).back(), 1152.0, 1e-9);
    for (double s : steps(OverlapCoordinates(7, 70, 7.0)))
        EXPECT_NEAR(s, 0.1, 1e-12);
}

// Integrates the six beam equations over a free length of 7 mm and compares the resulting matrix
// with beam theory. Components 1 to 3 are the displacements and the slope, 4 to 6 the normal
// force, moment and shear force.
TEST(JointSegmentGrid, FreeBeamTransferMatrixIsTheExactCubic)
{
    JointSpec s;
    JointModel m = BuildJointModel(MakeJoint(s));
    const double A = m.structures[0][0], D = m.structures[0][12], L = 7.0;
    KernelRun run;
    OdeIntegrationControl ctl;
    // The length lies to the left of the origin, like the free part of adherend 1, which ends
    // where the overlap begins.
    ctl.x1 = -L;
    ctl.x2 = 0.0;
    ctl.eps = 1e-9;
    ctl.h1 = L / 10;
    ctl.hmin = 1e-12;
    Mat Y(6, 6), P(6, 1);
    Vec E(kMaxStations + 1);
    IntegrateOde(
        run, 6, [&](Mat& a, double x) { BuildJointOdeMatrix(m, 1, 1, 6, E, E, IterationInput{}, a, -L, 0.0, x); },
        ctl, Y, P, false, nullptr);
    // One row and column larger than needed, so that the indices run from 1 to 6 as in Y.
    double exact[7][7] = {};
    for (int i = 1; i <= 6; i++)
        exact[i][i] = 1.0;
    // A normal force stretches the length by L / A per unit: 7 / 153.8 = 0.0455 mm for 1 kN/mm.
    exact[1][4] = L / A;
    exact[2][3] = -L;
    // A constant moment bends the strip with the square of the length; the shear force in the next
    // line, whose moment grows along x, bends it with the cube.
    exact[2][5] = -L * L / (2 * D);
    exact[2][6] = -L * L * L / (6 * D);
    exact[3][5] = L / D;
    exact[3][6] = L * L / (2 * D);
    exact[5][6] = L;
    // The tolerance is absolute for the entries that must be zero and grows with the size of the
    // others.
    for (int i = 1; i <= 6; i++)
        for (int j = 1; j <= 6; j++)
            EXPECT_NEAR(Y[i][j], exact[i][j], 1e-7 * (1 + std::fabs(exact[i][j]))) << i << j;
}

// Compares the kernel with the closed shear lag solution for two equal adherends. The formula
// knows no bending, so the bending stiffness is raised until the eccentric load can no longer
// rotate the joint noticeably.
TEST_F(BatchMode, BalancedSingleLapMatchesShearLag)
{
    JointSpec s;
    s.bending = 1e6; // bending suppressed
    JointKernelInput in = MakeJoint(s);
    JointKernelResult r;
    std::string error;
    ASSERT_EQ(RunBondedJointModule(in, r, &error), 1) << error;

    const double A = in.LamBlock(1)[0], G = 3e9 / (2 * 1.35), ta = 0.0002, L = s.overlap, N = s.N;
    // With G = 1.11 GPa this is about 269 per metre, so lambda * L is 6.7 and the shear stress is
    // concentrated at the two ends of the overlap.
    const double lambda = std::sqrt(G / ta * 2.0 / A);
    // The force in adherend 1 is N/2 + C1 cosh(lambda x) + C2 sinh(lambda x). These constants make
    // it N at x = 0 and zero at x = L, and tau is minus its derivative.
    const double C1 = N / 2, C2 = -(N / 2) * (1 + std::cosh(lambda * L)) / std::sinh(lambda * L);
    auto tau = [&](double x) { return -(C1 * lambda * std::sinh(lambda * x) + C2 * lambda * std::cosh(lambda * x)); };

    const int M1 = 10, M2 = 125;
    ASSERT_EQ(r.AdhPointCount(1), M2 + 1);
    ASSERT_EQ(r.PointCount(1), M1 + M2 + 10 + 1);
    // By symmetry both ends carry this maximum, about 13.5 MPa. The tolerances are taken from it,
    // since a relative one would be too tight in the nearly unloaded middle.
    const double peak = tau(0.0);
    for (int i = M1; i <= M1 + M2; i++) {
        double x = r.at(JointKernelResult::AdhX(1, i));
        EXPECT_NEAR(r.at(JointKernelResult::AdhTauX(1, i)), tau(x), 2e-3 * peak) << "x " << x;
    }
    EXPECT_NEAR(r.at(JointKernelResult::AdhX(1, M1)), 0.0, 1e-15);
    EXPECT_NEAR(r.at(JointKernelResult::AdhX(1, M1 + M2)), L, 1e-12);
    EXPECT_NEAR(ShearIntegral(r, 1, M1, M1 + M2), N, 1e-3 * N);
    EXPECT_NEAR(r.at(JointKernelResult::AdhTauXMax(1)), peak, 2e-3 * peak);
    // The load passes from adherend 1 to adherend 2.
    EXPECT_NEAR(r.at(JointKernelResult::Adherend(1, AC_Nx, 0)), N, 1e-6 * N);
    EXPECT_NEAR(r.at(JointKernelResult::Adherend(2, AC_Nx, M1 + M2 + 10)), N, 1e-6 * N);
    // A load response has no reserve factor, and beam adherends leave the AC_V component
    // undefined.
    EXPECT_EQ(r.at(JointKernelResult::kRFAdh), kUndefined);
    EXPECT_EQ(r.at(JointKernelResult::Adherend(1, AC_V, 0)), kUndefined);
}

// Same comparison for a middle adherend between two outer ones. Here the stations of set 1 start
// at the end away from the load, so coordinates have to be mirrored before they enter the formula.
TEST_F(BatchMode, DoubleLapMatchesShearLag)
{
    JointSpec s;
    s.type = JT_DOUBLELAP;
    s.bending = 1e6;
    s.overlap = 0.03;
    JointKernelInput in = MakeJoint(s);
    SetBlock(in, 1, 70e9, 0.004, s.bending); // middle adherend twice as thick
    JointKernelResult r;
    std::string error;
    ASSERT_EQ(RunBondedJointModule(in, r, &error), 1) << error;

    const double A1 = in.LamBlock(1)[0], A2 = in.LamBlock(2)[0];
    const double G = 3e9 / (2 * 1.35), ta = 0.0002, L = s.overlap, N = s.N;
    // Compliance of the middle adherend plus that of the two outer ones acting together. With 4 mm
    // in the middle and 2 mm outside, both terms are equal.
    const double k = 1.0 / A1 + 1.0 / (2 * A2);
    const double lambda = std::sqrt(2 * G / ta * k);
    // Force in the middle adherend where all three strain alike, far from the ends. With these
    // thicknesses it is N/2.
    const double Np = N / (2 * A2) / k;
    const double C1 = N - Np, C2 = (-Np - C1 * std::cosh(lambda * L)) / std::sinh(lambda * L);
    // Shear of each layer at overlap coordinate x (the inner adherend enters at 0).
    auto tau = [&](double x) { return -(C1 * lambda * std::sinh(lambda * x) + C2 * lambda * std::cosh(lambda * x)) / 2; };

    const int M1 = 10, M2 = 100, M3 = 20;
    // Takes the larger of both ends so that the tolerance stays right if the thicknesses above are
    // made unequal.
    const double peak = std::max(std::fabs(tau(0)), std::fabs(tau(L)));
    for (int layer = 1; layer <= 2; layer++) {
        for (int i = M3; i <= M3 + M2; i++) {
            double xFromFarEnd = r.at(JointKernelResult::AdhX(1, i));
            EXPECT_NEAR(r.at(JointKernelResult::AdhTauX(layer, i)), tau(L - xFromFarEnd), 2e-3 * peak)
                << "layer " << layer << " x " << xFromFarEnd;
        }
        EXPECT_NEAR(ShearIntegral(r, 1, M3, M3 + M2), N / 2, 1e-3 * N);
    }
    // The first M3 points of set 1 carry only their coordinate.
    EXPECT_EQ(r.PointCount(1), M3 + M1 + M2 + 1);
    EXPECT_EQ(r.at(JointKernelResult::Adherend(1, AC_Nx, 0)), kUndefined);
    EXPECT_NE(r.at(JointKernelResult::Adherend(1, AC_X, 0)), kUndefined);
    // The loaded end (last point of set 1) carries N.
    EXPECT_NEAR(r.at(JointKernelResult::Adherend(1, AC_Nx, M3 + M1 + M2)), N, 1e-6 * N);
}

// Uses equilibrium alone, so the expected values hold for beam and plate adherends alike and do
// not depend on stiffness or on the adhesive.
TEST_F(BatchMode, FreeAdherendsMatchStatics)
{
    // Single lap, clamped left end, N, M and Q at the right end.
    for (int model : {1, 0}) {
        JointSpec s;
        s.adherendModel = model;
        s.support = JLT_BC3;
        s.N = 2e5;
        s.M = 30.0;
        s.Q = 1e3;
        JointKernelInput in = MakeJoint(s);
        JointKernelResult r;
        std::string error;
        ASSERT_EQ(RunBondedJointModule(in, r, &error), 1) << error;
        const int count = r.PointCount(2);
        const double xEnd = r.at(JointKernelResult::Adherend(2, AC_X, count - 1));
        EXPECT_NEAR(xEnd, 0.075, 1e-12);
        // Starts at the end of the overlap, from where adherend 2 is on its own. Shear stays at Q
        // and the moment falls linearly from the loaded end: at x = 0.025 it is 30 - 1000 * 0.05 =
        // -20 N·m/m.
        for (int i = 10 + 125; i < count; i++) {
            double x = r.at(JointKernelResult::Adherend(2, AC_X, i));
            EXPECT_NEAR(r.at(JointKernelResult::Adherend(2, AC_Qx, i)), s.Q, 1e-6 * s.Q) << model;
            EXPECT_NEAR(r.at(JointKernelResult::Adherend(2, AC_Mx, i)), s.M - s.Q * (xEnd - x), 1e-5 * s.M) << model;
        }
        // Clamped end: the reactions carry N, Q and the moment of the whole
        // joint with the eccentricity of the two adherends' mid-planes.
        const double eccentricity = 0.002 + 0.0002;
        // Lever arm of Q at the clamp, 0.125 m. The moment there is 30 - 125 - 0.0022 * 2e5 = -535
        // N·m/m.
        const double total = 0.05 + 0.025 + 0.05;
        EXPECT_NEAR(r.at(JointKernelResult::Adherend(1, AC_Nx, 0)), s.N, 1e-6 * s.N);
        EXPECT_NEAR(r.at(JointKernelResult::Adherend(1, AC_Qx, 0)), s.Q, 1e-6 * s.Q);
        EXPECT_NEAR(r.at(JointKernelResult::Adherend(1, AC_Mx, 0)), s.M - s.Q * total - eccentricity * s.N,
                    1e-4 * s.N * eccentricity)
            << model;
        EXPECT_NEAR(r.at(JointKernelResult::Adherend(1, AC_X, 0)), -0.05, 1e-12);
    }
}

namespace {

// Largest equivalent stress (MPa) of the layer-1 curve of a beam joint, from
// the principal stresses of (sigma, tau) and the curve's strength ratio S.
double LargestEquivalentStress(const JointKernelResult& r, int from, int to, double S)
{
    // Scaled so that tension and compression at the same stress point give one value. With S = 2,
    // c1 is 1.299 and c2 is 0.25: 30 MPa tension gives 22.5 + 7.5, 60 MPa compression gives 45 -
    // 15, both 30.
    const double c1 = std::sqrt(3.0) * (S + 1) / (2 * S), c2 = (S - 1) / (2 * S);
    double largest = 0;
    for (int i = from; i <= to; i++) {
        double sigma = r.at(JointKernelResult::AdhSigma(1, i)) / 1e6, tau = r.at(JointKernelResult::AdhTauX(1, i)) / 1e6;
        // Principal stresses of a normal stress with one shear stress; the third principal stress
        // is zero.
        double root = std::sqrt(sigma * sigma / 4 + tau * tau);
        double s1 = sigma / 2 + root, s2 = sigma / 2 - root, s3 = 0;
        double J2D = ((s1 - s2) * (s1 - s2) + (s2 - s3) * (s2 - s3) + (s3 - s1) * (s3 - s1)) / 6;
        largest = std::max(largest, std::fabs(c1 * std::sqrt(J2D) + c2 * (s1 + s2 + s3)));
    }
    return largest;
}

} // namespace

// Recomputes the equivalent stress from the stored results, independently of the kernel. After a
// linear failure run the load has been scaled so that the highest stress in the layer just reaches
// the 30 MPa of the first point.
TEST_F(BatchMode, LinearFailurePutsTheLargestEquivalentStressAtTheFirstPoint)
{
    JointSpec s;
    s.analysisType = 0;
    // Ten times the default load, enough to push the reserve factor below 1.
    s.N = 1e6;
    JointKernelResult r;
    std::string error;
    ASSERT_EQ(RunBondedJointModule(MakeJoint(s), r, &error), 1) << error;
    double rf = r.at(JointKernelResult::kRFAdh);
    EXPECT_LT(rf, 1.0);
    EXPECT_GT(rf, 0.0);
    EXPECT_EQ(r.at(JointKernelResult::kRFAdhProp), kUndefined);
    // Strength ratio of the final point: 240/120.
    EXPECT_NEAR(LargestEquivalentStress(r, 10, 10 + 125, 2.0), 30.0, 1e-9 * 30.0);
    // The load was scaled by the reserve factor.
    EXPECT_NEAR(r.at(JointKernelResult::Adherend(1, AC_Nx, 0)), rf * s.N, 1e-6 * s.N);
}

// Two runs of each kind on the same joint, differing only in the adhesive model: first a load too
// small to leave the linear range, then a failure run that goes past it.
TEST_F(BatchMode, NonlinearAdhesiveBelowAndBeyondItsFirstPoint)
{
    JointSpec s;
    s.adhesiveModel = 1;
    s.N = 1e4; // far below the first point
    JointKernelResult linear, nonlinear;
    std::string error;
    JointSpec l = s;
    l.adhesiveModel = 0;
    ASSERT_EQ(RunBondedJointModule(MakeJoint(l), linear, &error), 1) << error;
    ASSERT_EQ(RunBondedJointModule(MakeJoint(s), nonlinear, &error), 1) << error;
    EXPECT_EQ(nonlinear.at(JointKernelResult::kRFAdhProp), kUndefined);
    EXPECT_EQ(nonlinear.at(JointKernelResult::kRFAdh), kUndefined);
    // Compared for exact equality: below the first point the nonlinear model must return the very
    // same numbers as the linear one. Every fifth station is enough.
    for (int i = 10; i <= 135; i += 5)
        EXPECT_EQ(nonlinear.at(JointKernelResult::AdhTauX(1, i)), linear.at(JointKernelResult::AdhTauX(1, i)));

    // Failure: the nonlinear adhesive carries more than the linear first-point
    // load, and its first-point ratio is the linear reserve factor.
    JointSpec lf = l, nf = s;
    lf.analysisType = nf.analysisType = 0;
    lf.N = nf.N = 1e6;
    lf.overlap = nf.overlap = 0.01;
    lf.L1 = lf.L2 = nf.L1 = nf.L2 = 0.02;
    ASSERT_EQ(RunBondedJointModule(MakeJoint(lf), linear, &error), 1) << error;
    ASSERT_EQ(RunBondedJointModule(MakeJoint(nf), nonlinear, &error), 1) << error;
    double linearRF = linear.at(JointKernelResult::kRFAdh);
    // The load at which the nonlinear adhesive reaches its first point is the linear reserve
    // factor, so both runs must agree almost to rounding.
    EXPECT_NEAR(nonlinear.at(JointKernelResult::kRFAdhProp), linearRF, 1e-12 * linearRF);
    EXPECT_GT(nonlinear.at(JointKernelResult::kRFAdh), linearRF);
    // Without this bound an undefined factor, which is DBL_MAX, would satisfy the check above.
    EXPECT_LT(nonlinear.at(JointKernelResult::kRFAdh), kUndefined);
}

// Runs one joint with both adherend models. With bending suppressed the plate's shear stresses
// must follow the beam's to within 1e-4 of the peak.
TEST_F(BatchMode, PlateAdherendsMatchTheBeamShearLag)
{
    JointSpec s;
    s.bending = 1e6;
    JointKernelResult beam, plate;
    std::string error;
    ASSERT_EQ(RunBondedJointModule(MakeJoint(s), beam, &error), 1) << error;
    s.adherendModel = 0;
    ASSERT_EQ(RunBondedJointModule(MakeJoint(s), plate, &error), 1) << error;
    const double peak = beam.at(JointKernelResult::AdhTauXMax(1));
    for (int i = 10; i <= 135; i++)
        EXPECT_NEAR(plate.at(JointKernelResult::AdhTauX(1, i)), beam.at(JointKernelResult::AdhTauX(1, i)), 1e-4 * peak);
    // No in-plane shear load: no transverse shear in the adhesive, and the
    // plate strip's N_y is the Poisson share of N_x at the loaded end.
    EXPECT_NEAR(plate.at(JointKernelResult::AdhTauYMax(1)), 0.0, 1e-9 * peak);
    const int last = plate.PointCount(2) - 1;
    // Sideways strain is held at zero, so N_y is nu times N_x, here 3e4 N/m.
    EXPECT_NEAR(plate.at(JointKernelResult::Adherend(2, AC_Ny, last)), 0.3 * s.N, 1e-6 * s.N);
}

// RunMode changes in the middle, so it is saved by hand instead of by the fixture. All checks are
// EXPECTs, so a failed one still reaches the lines at the end that restore the globals.
TEST(JointKernelFailures, RefusalsCancelAndSingularEnds)
{
    const int savedMode = RunMode;
    std::string error;
    JointKernelResult r;

    RunMode = RUN_BATCH;
    JointSpec doubler;
    doubler.type = JT_BONDEDDOUBLER;
    doubler.support = JLT_BC3; // prescribes nothing
    EXPECT_EQ(RunBondedJointModule(MakeJoint(doubler), r, &error), 0);
    // The text is compared whole, including the line breaks at both ends.
    EXPECT_EQ(error, "\nERROR: Singular matrix in function LUDCMP\n");

    JointSpec far;
    // 60 m in steps of 5 mm exceeds the limit of 10000 intervals, so the run is refused with a
    // message.
    far.L1 = 60.0; // 12000 intervals in segment 1
    EXPECT_EQ(RunBondedJointModule(MakeJoint(far), r, &error), 0);
    EXPECT_NE(error.find("at most 10000"), std::string::npos) << error;

    // A set cancel flag stops a windowed run and is ignored in batch mode.
    AnalysisRunState.cancel.store(1);
    JointSpec s;
    EXPECT_EQ(RunBondedJointModule(MakeJoint(s), r, &error), 1);
    RunMode = RUN_WINDOWED;
    // Filled beforehand so that the check below proves the run emptied it. A cancelled run returns
    // 0 without any text, which is how a caller tells it from the failures above.
    error = "x";
    EXPECT_EQ(RunBondedJointModule(MakeJoint(s), r, &error), 0);
    EXPECT_TRUE(error.empty());
    // The flag is shared by the whole process and would stop later windowed runs.
    AnalysisRunState.cancel.store(0);
    RunMode = savedMode;
}
