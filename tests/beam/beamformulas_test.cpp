// The beam formula table against the differential equations of the
// shear-flexible beam and the closed forms printed for it (Timoshenko and
// Gere, Mechanics of Materials, app. G; Wang, Reddy and Lee, Shear Deformable
// Beams and Plates, ch. 2), and the frequency and buckling analyses against
// the classical roots (Blevins, Formulas for Natural Frequency and Mode Shape,
// table 8-1).
#include "beam/beam_fixture.h"

#include "batch/batch.h"
#include "casefile/casefile.h"
#include "support/scratch.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

BeamContext Context(int support, double eta)
{
    BeamContext c;
    c.support = support;
    c.v[BC_L] = 2.0;
    c.v[BC_a] = 0.7;
    c.v[BC_b] = 1.3;
    c.v[BC_P] = 1000.0;
    c.v[BC_qa] = 300.0;
    c.v[BC_qb] = -150.0;
    c.v[BC_ma] = 50.0;
    c.v[BC_mb] = -80.0;
    c.v[BC_EIy] = 1e4;
    c.v[BC_eta] = eta;
    c.v[BC_kz] = eta != 0.0 ? 1.0 : 0.0;
    c.v[BC_GzA] = eta != 0.0 ? 1e4 / eta : 0.0;
    c.v[BC_phi] = 1.0 / (1.0 + 12.0 * eta / 4.0);
    c.v[BC_psi] = 1.0 / (1.0 + 3.0 * eta / 4.0);
    return c;
}

double At(BeamContext c, int slot, double x, int side)
{
    c.v[BC_x] = x;
    return BeamFormulaTable[slot](c, side);
}

struct Case {
    int support;
    double eta;
};

class BeamFormulaProperty : public ::testing::TestWithParam<Case> {};

// Every response entry solves Q = M', EI w_b'' = -M with w_b = w - eta M/EI,
// on both sides of the point load, and meets its support conditions; every
// slope entry is w' at its end.
TEST_P(BeamFormulaProperty, EntriesSolveTheBeamEquations)
{
    const auto [s, eta] = GetParam();
    BeamContext c = Context(s, eta);
    const double L = 2.0, EI = 1e4, h = 1e-4;
    for (int k = 0; k < 3; ++k) {
        int Q = 9 * s + 3 * k, M = Q + 1, W = Q + 2;
        auto wb = [&](double x, int side) { return At(c, W, x, side) - eta * At(c, M, x, side) / EI; };
        for (double x : {0.3, 0.5, 1.1, 1.6}) {
            int side = x <= 0.7 ? 1 : 0;
            double dM = (At(c, M, x + h, side) - At(c, M, x - h, side)) / (2 * h);
            EXPECT_NEAR(At(c, Q, x, side), dM, 1e-6 * 1000) << "Q = M' s" << s << " k" << k << " x" << x;
            double d2w = (wb(x + h, side) - 2 * wb(x, side) + wb(x - h, side)) / (h * h);
            EXPECT_NEAR(EI * d2w, -At(c, M, x, side), 1e-3 * 1000) << "EI w_b'' = -M s" << s << " k" << k;
        }
        // The deflection and the moment are continuous at the point load.
        EXPECT_NEAR(At(c, W, 0.7, 1), At(c, W, 0.7, 0), 1e-12);
        EXPECT_NEAR(At(c, M, 0.7, 1), At(c, M, 0.7, 0), 1e-9);
        // Support conditions at A (left branch) and B (right branch).
        EXPECT_NEAR(At(c, W, 0.0, 1), 0.0, 1e-12);
        auto slopeB = [&](double x, int side) { return (wb(x + h, side) - wb(x - h, side)) / (2 * h); };
        double mEndA = k == 2 ? 50.0 : 0.0, mEndB = k == 2 ? -80.0 : 0.0;
        if (s == BS_SS) {
            EXPECT_NEAR(At(c, M, 0.0, 1), mEndA, 1e-9);
        } else {
            EXPECT_NEAR(slopeB(0.0, 1), 0.0, 1e-9) << "clamped A s" << s << " k" << k;
        }
        if (s == BS_CF) {
            EXPECT_NEAR(At(c, M, L, 0), mEndB, 1e-9);
            EXPECT_NEAR(At(c, Q, L, 0), 0.0, 1e-9);
        } else {
            EXPECT_NEAR(At(c, W, L, 0), 0.0, 1e-12) << "w(L) s" << s << " k" << k;
            if (s == BS_CC)
                EXPECT_NEAR(slopeB(L, 0), 0.0, 1e-9);
            else
                EXPECT_NEAR(At(c, M, L, 0), mEndB, 1e-9);
        }
        // End slopes are the total slope w' at the ends.
        int slope = 36 + 3 * s + k;
        double wA = (-3 * At(c, W, 0.0, 1) + 4 * At(c, W, h, 1) - At(c, W, 2 * h, 1)) / (2 * h);
        EXPECT_NEAR(BeamFormulaTable[slope](c, 0), wA, 1e-6) << "beta A s" << s << " k" << k;
        if (!(s == BS_CS && k == 1 && eta != 0.0)) {
            double wB = (3 * At(c, W, L, 0) - 4 * At(c, W, L - h, 0) + At(c, W, L - 2 * h, 0)) / (2 * h);
            EXPECT_NEAR(BeamFormulaTable[slope](c, 1), wB, 1e-6) << "beta B s" << s << " k" << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllSupports, BeamFormulaProperty,
                         ::testing::Values(Case{BS_CC, 0.0}, Case{BS_SS, 0.0}, Case{BS_CS, 0.0}, Case{BS_CF, 0.0},
                                           Case{BS_CC, 0.05}, Case{BS_SS, 0.05}, Case{BS_CS, 0.05}, Case{BS_CF, 0.05}));

TEST(BeamFormulaTable, PrintedEntriesHoldWithShear)
{
    const double L = 2.0, a = 0.7, b = 1.3, P = 1000.0, qa = 300.0, qb = -150.0, EI = 1e4, eta = 0.05, x = 0.4,
                 xr = 1.5;
    BeamContext ss = Context(BS_SS, eta), cf = Context(BS_CF, eta), cc = Context(BS_CC, eta), cs = Context(BS_CS, eta);
    double phi = 1.0 / (1.0 + 12.0 * eta / (L * L)), psi = 1.0 / (1.0 + 3.0 * eta / (L * L));
    // SS point load, deflection both sides, and distributed deflection.
    EXPECT_NEAR(At(ss, 11, x, 1), P * x * b * (L * L - x * x - b * b + 6 * eta) / (6 * L * EI), 1e-12);
    EXPECT_NEAR(At(ss, 11, xr, 0), P * a * (L - xr) * (L * L - a * a - (L - xr) * (L - xr) + 6 * eta) / (6 * L * EI),
                1e-12);
    EXPECT_NEAR(At(ss, 14, x, 1),
                (qa * (8 * std::pow(L, 4) * x - 20 * L * L * std::pow(x, 3) + 15 * L * std::pow(x, 4) -
                       3 * std::pow(x, 5) + 60 * eta * x * (x * x + 2 * L * L - 3 * L * x)) +
                 qb * (7 * std::pow(L, 4) * x - 10 * L * L * std::pow(x, 3) + 3 * std::pow(x, 5) +
                       60 * eta * x * (L * L - x * x))) /
                    (360 * L * EI),
                1e-12);
    // SS end slopes of the point load and of the end moments.
    EXPECT_NEAR(At(ss, 39, 0, 0), P * b * (L * L - b * b + 6 * eta) / (6 * L * EI), 1e-12);
    EXPECT_NEAR(At(ss, 39, 0, 1), -P * a * (L * L - a * a + 6 * eta) / (6 * L * EI), 1e-12);
    EXPECT_NEAR(At(ss, 41, 0, 0), L * (2 * 50.0 - 80.0) / (6 * EI), 1e-12);
    EXPECT_NEAR(At(ss, 41, 0, 1), -L * (50.0 - 2 * 80.0) / (6 * EI), 1e-12);
    // CF: point load deflection on both sides, slopes.
    EXPECT_NEAR(At(cf, 29, x, 1), P * x * (3 * a * x - x * x + 6 * eta) / (6 * EI), 1e-12);
    EXPECT_NEAR(At(cf, 29, xr, 0), P * a * a * (3 * xr - a + 6 * eta / a) / (6 * EI), 1e-12);
    EXPECT_NEAR(At(cf, 46, 0, 1), (qa + 3 * qb) * L * L * L / (24 * EI), 1e-12);
    EXPECT_NEAR(At(cf, 46, 0, 0), L * (qa + qb) / 2 * eta / EI, 1e-12);
    // CC shear forces.
    EXPECT_NEAR(At(cc, 0, x, 1), P * b * (b * (L + 2 * a) + 12 * eta) * phi / (L * L * L), 1e-9);
    EXPECT_NEAR(At(cc, 0, xr, 0), -P * a * (a * (L + 2 * b) + 12 * eta) * phi / (L * L * L), 1e-9);
    EXPECT_NEAR(
        At(cc, 3, x, 1),
        phi / (20 * L) *
            (qa * (7 * L * L - 20 * L * x + 10 * x * x + 40 * eta * (3 * x * x + 2 * L * L - 6 * L * x) / (L * L)) +
             qb * (3 * L * L - 10 * x * x + 40 * eta * (L * L - 3 * x * x) / (L * L))),
        1e-9);
    // CS shear forces, and the slope at B of the distributed load.
    EXPECT_NEAR(At(cs, 18, x, 1), psi * P * b * (3 * L * L - b * b + 6 * eta) / (2 * L * L * L), 1e-9);
    EXPECT_NEAR(At(cs, 18, xr, 0), -psi * P * a * a * (b + 2 * L + 6 * eta / a) / (2 * L * L * L), 1e-9);
    EXPECT_NEAR(At(cs, 24, x, 1), 3 * (-80.0) * psi / (2 * L), 1e-9);
    double nu = eta / (L * L);
    double betaA = psi * (eta / EI) * (0.4 * L * qa * (1 + 2.5 * nu) + 9.0 / 40.0 * L * qb * (1 + 20 * nu / 9));
    EXPECT_NEAR(At(cs, 43, 0, 0), betaA, 1e-12);
    EXPECT_NEAR(At(cs, 43, 0, 1),
                betaA + psi * (L * L * L / EI) * (qa * (-1.0 / 120 - nu) + qb * (-1.0 / 80 - 0.75 * nu)), 1e-12);
    // Without shear the slope at B is the exact -L^3 (2 qa + 3 qb)/(240 EI).
    EXPECT_NEAR(At(Context(BS_CS, 0.0), 43, 0, 1), -L * L * L * (2 * qa + 3 * qb) / (240 * EI), 1e-12);
}

TEST(BeamFormulaTable, PointLoadsOnTheEnds)
{
    BeamContext c = Context(BS_CS, 0.05);
    c.v[BC_a] = 0.0;
    c.v[BC_b] = 2.0;
    EXPECT_NEAR(At(c, 18, 1.0, 0), 0.0, 1e-9);
    c.support = BS_CF;
    EXPECT_NEAR(At(c, 29, 1.0, 0), 0.0, 1e-15);
    // A load on the free end: the cantilever's tip deflection P L^3/(3 EI)
    // plus the shear part P L eta/EI, and the full shear force at the clamp.
    c.v[BC_a] = 2.0;
    c.v[BC_b] = 0.0;
    const double P = 1000.0, L = 2.0, EI = 1e4, eta = 0.05;
    EXPECT_NEAR(At(c, 29, L, 0), P * L * L * L / (3 * EI) + P * L * eta / EI, 1e-12);
    EXPECT_NEAR(At(c, 27, 0.0, 1), P, 1e-9);
}

TEST(FrequencyRoot, UndefinedMassOrStiffnessGivesNoRootAtOnce)
{
    BeamContext c = Context(BS_CC, 0.0);
    c.v[BC_m] = 0.0;
    EXPECT_EQ(FindFrequencyRoot(0, 0.0, c, BS_CC), DBL_MAX);
    c.v[BC_m] = std::nan("");
    EXPECT_EQ(FindFrequencyRoot(0, 0.0, c, BS_CF), DBL_MAX);
    EXPECT_EQ(SimplySupportedFrequency(c, 0, 1), DBL_MAX);
}

class BeamAnalysisTest : public BeamTest {
protected:
    // A 1 m beam of a 2 mm x 50 mm aluminium strip.
    void SetUp() override
    {
        BeamTest::SetUp();
        Wall("L2", 8);
        section = Section(CS_STRIP, "L2", nullptr, {{VRCS_ao, 0.05}});
        EI = Ealu * 0.05 * 8e-9 / 12.0;
        m = RhoAlu * 0.05 * 2e-3;
        SetItemIntVar(VRG_beam_shear, 0, options);
        SetItemDoubleVar(1.0, VRG_SF_g, options);
        BeamSamplePoints.clear();
    }

    Handle BeamOn(int support)
    {
        Handle beam = Beam(1.0, support, &part);
        SetCurrentItem(section);
        SetCurrentItem(beam);
        return beam;
    }

    double Evaluate(int var, Handle beam)
    {
        SetCurrentItem(beam);
        EvaluateVar(var);
        return GetItemDoubleVar(var, GetCurrentItem(GetVarOwnerTypeByName(GetVarName(var))));
    }

    Handle section = nullptr;
    Handle part = nullptr;
    double EI = 0.0, m = 0.0;
};

TEST_F(BeamAnalysisTest, FrequenciesMatchTheClassicalRoots)
{
    const double roots[4][5] = {{4.730040745, 7.853204624, 10.99560784, 14.13716549, 17.27875966},
                                {Pi, 2 * Pi, 3 * Pi, 4 * Pi, 5 * Pi},
                                {3.926602312, 7.068582745, 10.21017612, 13.35176878, 16.49336143},
                                {1.875104069, 4.694091133, 7.854757438, 10.99554073, 14.13716839}};
    const int vars[5] = {VRB_fqy1, VRB_fqy2, VRB_fqy3, VRB_fqy4, VRB_fqy5};
    for (int s = 0; s < 4; ++s) {
        Handle beam = BeamOn(s);
        double start = Pi * Pi * std::sqrt(EI / m) / 20.0;
        for (int j = 0; j < 5; ++j) {
            double exact = roots[s][j] * roots[s][j] * std::sqrt(EI / m);
            // The search stops within one step (start / 200) of the root.
            double tolerance = s == BS_SS ? 1e-9 * exact : start / 200.0;
            EXPECT_NEAR(Evaluate(vars[j], beam), exact, tolerance) << "support " << s << " root " << j + 1;
            start = 1.2 * exact;
        }
    }
}

TEST_F(BeamAnalysisTest, BucklingLoadsAreEulers)
{
    SetItemDoubleVar(2.0, VRG_SF_g, options);
    Handle beam = BeamOn(BS_CF);
    EXPECT_NEAR(Evaluate(VRB_fby, beam), -Pi * Pi * EI / (4.0 * 2.0), 1e-9 * EI);
    beam = BeamOn(BS_CC);
    EXPECT_NEAR(Evaluate(VRB_fby, beam), -4.0 * Pi * Pi * EI / 2.0, 1e-9 * EI);
    double EIz = Ealu * 2e-3 * std::pow(0.05, 3) / 12.0;
    EXPECT_NEAR(Evaluate(VRB_fbz, beam), -4.0 * Pi * Pi * EIz / 2.0, 1e-9 * EIz);
    EXPECT_EQ(GetItemDoubleVar(VRB_fbcrit, GetCurrentItem(IT_BEAMRES)),
              GetItemDoubleVar(VRB_fby, GetCurrentItem(IT_BEAMRES)));
}

TEST_F(BeamAnalysisTest, SampleListsAddThePointLoadAndTheStepAfterIt)
{
    BeamOn(BS_SS);
    EXPECT_EQ(BuildBeamSamplePoints().size(), 51u);
    PointLoad(part, 0, 10.0, 0.31);
    std::vector<double> points = BuildBeamSamplePoints();
    ASSERT_EQ(points.size(), 53u);
    EXPECT_DOUBLE_EQ(points[16], 0.31);
    EXPECT_DOUBLE_EQ(points[17], 0.312);
    PointLoad(part, 0, 10.0, 0.5);
    points = BuildBeamSamplePoints();
    ASSERT_EQ(points.size(), 52u);
    EXPECT_DOUBLE_EQ(points[26], 0.502);
}

TEST_F(BeamAnalysisTest, CentralPointLoadOnASimplySupportedBeam)
{
    Handle beam = BeamOn(BS_SS);
    const double P = 10.0;
    PointLoad(part, 0, P, 0.5);
    SetItemDoubleVar(0.5, VRG_ntc_n, options);
    EXPECT_NEAR(Evaluate(VRB_wx, beam), P / (48.0 * EI), 1e-12);
    Handle result = GetCurrentItem(IT_BEAMRES);
    EXPECT_NEAR(GetItemDoubleVar(VRB_wxMax, result), P / (48.0 * EI), 1e-12);
    // The next sample point, 0.502, ties within 5e-05 of the maximum: its
    // position is kept negative.
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_x_wxMax, result), -0.502);
    EXPECT_NEAR(GetItemDoubleVar(VRB_betaA, result), P / (16.0 * EI), 1e-12);
    EXPECT_NEAR(GetItemDoubleVar(VRB_betaB, result), -P / (16.0 * EI), 1e-12);
    EXPECT_NEAR(Evaluate(VRB_Qx, beam), P / 2.0, 1e-12) << "the left-side value at the load";
    EXPECT_EQ(CountChildItemsOfType(result, IT_BEAMRESX), 52);

    // A read between the sample points finds no row and adds none.
    SetItemDoubleVar(0.123, VRG_ntc_n, options);
    SetCurrentItem(beam);
    EvaluateVar(VRB_Mx);
    EXPECT_EQ(GetCurrentItem(IT_BEAMRESX), nullptr);
    EXPECT_EQ(CountChildItemsOfType(result, IT_BEAMRESX), 52);
}

// A beam load read from a definition file: its point load acts where the
// file places it, so a load at mid-span of a simply supported beam gives the
// closed forms P L^3/(48 EI), P L/4 and P/2.
TEST_F(BeamAnalysisTest, APointLoadReadFromAFileActsWhereTheFilePlacesIt)
{
    ScratchFolder folder;
    const std::string path = folder.Write("beam.txt", "name B\nendsupport SS\nL 1\nP_z 1000\na 0.5\ntype transverse\n");
    BatchLengthScale = 1.0;
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    SetCurrentItem(caseItem);
    const int read = ReadBeamLoadDefinition(file, nullptr, path.c_str());
    std::fclose(file);
    ASSERT_EQ(read, 1);
    Handle beam = FindItemByTypeName(IT_BEAM, "B");
    ASSERT_NE(beam, nullptr);
    SetCurrentItem(section);
    SetCurrentItem(beam);
    const double P = 1000.0;
    SetItemDoubleVar(0.5, VRG_ntc_n, options);
    EXPECT_NEAR(Evaluate(VRB_wx, beam), P / (48.0 * EI), 1e-9 * P / (48.0 * EI));
    Handle result = GetCurrentItem(IT_BEAMRES);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(GetItemDoubleVar(VRB_wxMax, result), P / (48.0 * EI), 1e-9 * P / (48.0 * EI));
    EXPECT_NEAR(std::fabs(GetItemDoubleVar(VRB_MxMax, result)), P / 4.0, 1e-9 * P);
    EXPECT_NEAR(std::fabs(Evaluate(VRB_Qx, beam)), P / 2.0, 1e-9 * P);

    // An edit of the load in the same second: the result is computed anew.
    Handle loadPart = FirstChild(beam);
    while (loadPart != nullptr && loadPart->type != IT_BEAMLOAD)
        loadPart = loadPart->next;
    ASSERT_NE(loadPart, nullptr);
    SetItemDoubleTblVar(0, 2 * P, VRB_aP, loadPart);
    EXPECT_NEAR(Evaluate(VRB_wx, beam), 2 * P / (48.0 * EI), 1e-9 * P / (48.0 * EI));
    EXPECT_EQ(GetCurrentItem(IT_BEAMRES), result) << "into the same result item";
    EXPECT_NEAR(GetItemDoubleVar(VRB_wxMax, result), 2 * P / (48.0 * EI), 1e-9 * P / (48.0 * EI));
}

TEST_F(BeamAnalysisTest, TwoPointLoadsBothReachTheEndSlopes)
{
    Handle beam = BeamOn(BS_SS);
    PointLoad(part, 0, 10.0, 0.3);
    PointLoad(part, 1, 20.0, 0.6);
    Evaluate(VRB_betaA, beam);
    double expected = 10.0 * 0.7 * (1 - 0.49) / (6 * EI) + 20.0 * 0.4 * (1 - 0.16) / (6 * EI);
    EXPECT_NEAR(GetItemDoubleVar(VRB_betaA, GetCurrentItem(IT_BEAMRES)), expected, 1e-12);
}

TEST_F(BeamAnalysisTest, AConstantMomentReportsItsFirstPlaceAndTheLastTie)
{
    Handle beam = BeamOn(BS_SS);
    SetItemDoubleVar(5.0, VRB_ma, part);
    SetItemDoubleVar(5.0, VRB_mb, part);
    Evaluate(VRB_MxMax, beam);
    Handle result = GetCurrentItem(IT_BEAMRES);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_MxMax, result), 5.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRB_x_MxMax, result), -1.0);
}

TEST_F(BeamAnalysisTest, BeamsThatCannotBeAnalysedGiveUndefinedResults)
{
    Handle beam = BeamOn(BS_CC);
    SetItemDoubleVar(DBL_MAX, VRL_m_A, GetCurrentItem(IT_LAMINATE));
    ClearCrossSectionResults(section);
    EXPECT_EQ(Evaluate(VRB_fqy1, beam), DBL_MAX) << "no mass per length";
    // A wall laminate deleted after the section was computed.
    Handle beam2 = BeamOn(BS_SS);
    PointLoad(part, 0, 10.0, 0.5);
    DeleteStoreItem(FindItemByName("L2", VRL_Name, IT_LAMINATE));
    SetItemDoubleVar(0.5, VRG_ntc_n, options);
    SetCurrentItem(beam2);
    EvaluateVar(VRB_wx);
    EXPECT_EQ(GetCurrentItem(IT_BEAMRESX), nullptr);
    EXPECT_EQ(CountChildItemsOfType(beam2, IT_BEAMRES), 0);
}

} // namespace
