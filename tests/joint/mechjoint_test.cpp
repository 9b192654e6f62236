// Tests of the mechanical joint analysis: the fastener flexibility against
// the beam on an elastic foundation (Hetenyi), the load distribution against
// the closed form of the spring model of a row of fasteners, the joint
// flexibility, the bearing stresses against the cosine distribution, the
// open-hole and finite-width factors, the critical tracker, and the run on the
// store with its up-to-date key and the failure load.
#include "joint/joint.h"
#include "joint/mechjoint_internal.h"

#include "analysis/analysis.h"
#include "batch/batch.h"
#include "macro/macro.h"
#include "joint/mechjoint_fixture.h"
#include "special/special.h"
#include "support/messages.h"
#include "support/scratch.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// ---- closed forms on the model alone ----

TEST(MechJointModelTest, AThickLaminateAndARigidShankGiveTheBeamOnElasticFoundation)
{
    // A semi-infinite beam on a Winkler foundation loaded at its free end:
    // w = 2 P beta / k with beta = (k / (4 E I))^(1/4) (Hetenyi, Beams on
    // Elastic Foundation, 1946).
    for (double d : {4e-3, 6e-3, 8e-3}) {
        MechJointModel model;
        model.n = 1;
        model.Ef = 200e9;
        model.Gf = 1e30; // no shear deformation
        model.nuf = 0.3;
        // The Timoshenko shear coefficient of a solid round section, 6 (1 + nu) / (7 + 6 nu) = 7.8
        // / 8.8 = 0.886. With Gf at 1e30 the shear term it belongs to vanishes, leaving the pure
        // bending solution that the closed form describes.
        model.ks = 6.0 * 1.3 / (7.0 + 6.0 * 0.3);
        model.AsD2 = 0.0;
        model.k = 1.0;
        model.Cr = 0.0;
        model.fastener[0].d = d;
        model.fastener[0].A = PI / 4.0 * d * d;
        model.fastener[0].I = PI / 64.0 * std::pow(d, 4);
        model.laminate[0].Ex = E_AL;
        // The closed form is for a semi-infinite beam, so the far end must not be felt. The
        // thickest shank has the smallest beta, about 144 per metre at d = 8 mm, and 144 * 0.2 =
        // 29; the deflection has long decayed there.
        model.laminate[0].h = 0.2; // beta L well above 10
        model.laminate[0].cs = 1.0;
        const double kf = E_AL * model.k;
        const double beta = std::pow(kf / (4.0 * model.Ef * model.fastener[0].I), 0.25);
        EXPECT_NEAR(FastenerFlexibilityInLaminate(model, 0, 0), 2.0 * beta / kf, 1e-6 * 2.0 * beta / kf) << d;
    }
}

// Fixes the order of the roots as well as their values: the larger real root or the one with the
// positive imaginary part comes first. With a = 0 the single root -c / b = -4 / 2 = -2 goes to r1,
// and a root that does not exist is DBL_MAX.
TEST(MechJointModelTest, QuadraticRootsCoverRealComplexAndLinearCases)
{
    struct Case {
        double a, b, c;
        Complex r1, r2;
    } cases[] = {
        {1.0, -3.0, 2.0, {2.0, 0.0}, {1.0, 0.0}},
        {1.0, 0.0, 4.0, {0.0, 2.0}, {0.0, -2.0}},
        {2.0, 4.0, 10.0, {-1.0, 2.0}, {-1.0, -2.0}},
        {0.0, 2.0, 4.0, {-2.0, 0.0}, {DBL_MAX, 0.0}},
        {0.0, 0.0, 4.0, {DBL_MAX, 0.0}, {DBL_MAX, 0.0}},
    };
    for (const Case& c : cases) {
        Complex r1, r2;
        QuadraticRoots(c.a, c.b, c.c, r1, r2);
        // A missing root passes only if it is exactly DBL_MAX, since neighbouring doubles at that
        // size lie much further apart than the tolerance.
        EXPECT_NEAR(r1.real(), c.r1.real(), 1e-12) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(r1.imag(), c.r1.imag(), 1e-12);
        EXPECT_NEAR(r2.real(), c.r2.real(), 1e-12);
        EXPECT_NEAR(r2.imag(), c.r2.imag(), 1e-12);
    }
}

// Loads of n equal fasteners of flexibility f between two bars whose pitch
// compliance is a each: the spring model's closed forms.
TEST(MechJointModelTest, EqualFastenersShareTheLoadAsTheSpringModelGives)
{
    const double P = 1000.0, f = 2e-8, pitch = 0.02, EA = E_AL * 4e-3 * 0.03;
    // With EA = 70e9 * 4e-3 * 0.03 = 8.4e6 N one pitch of one bar stretches by a = 0.02 / 8.4e6 =
    // 2.38e-9 m/N, about an eighth of the fastener flexibility. The two are close enough for the
    // bars to shift the load visibly.
    const double a = pitch / EA;
    for (int n = 1; n <= 3; ++n) {
        MechJointModel model;
        model.n = n;
        model.P = P;
        for (int i = 0; i < 2; ++i) {
            model.laminate[i].Ex = E_AL;
            model.laminate[i].A = 4e-3 * 0.03;
        }
        for (int j = 0; j < n; ++j) {
            model.fastener[j].f = f;
            // A pitch belongs to the gap after its fastener, so the last one has none.
            model.fastener[j].pitch = j < n - 1 ? pitch : 0.0;
        }
        ASSERT_EQ(SolveFastenerLoads(model), 1);
        if (n == 1) {
            EXPECT_DOUBLE_EQ(model.fastener[0].F, P);
        } else if (n == 2) {
            // By symmetry two equal fasteners between equal bars take half each, whatever f and a
            // are.
            EXPECT_NEAR(model.fastener[0].F, P / 2.0, 1e-9);
            EXPECT_NEAR(model.fastener[1].F, P / 2.0, 1e-9);
        } else {
            // Symmetry and the first compatibility row: F_end = (a + f) P / (3 f + 2 a).
            const double end = (a + f) * P / (3.0 * f + 2.0 * a);
            // Between the first two fasteners bar 1 carries P - F1 and bar 2 carries F1, so (f +
            // a) F1 = f F2 + a (P - F1). With F2 = P - 2 F1 this gives the form above: 345.6 N at
            // each end and 308.8 N in the middle.
            EXPECT_NEAR(model.fastener[0].F, end, 1e-9);
            EXPECT_NEAR(model.fastener[2].F, end, 1e-9);
            EXPECT_NEAR(model.fastener[1].F, P - 2.0 * end, 1e-9);
            // The stretch of the bars loads the end fasteners more; rigid bars, a = 0, would give
            // three equal shares.
            EXPECT_GT(model.fastener[0].F, model.fastener[1].F);
        }
    }
}

TEST(MechJointModelTest, AZeroPivotInTheDistributionFails)
{
    // The flexibilities and pitches are left at their initial values on purpose. The moduli and
    // areas are set, so the bar stiffness is not zero and the failure comes from the singular row
    // alone.
    MechJointModel model;
    model.n = 2;
    model.P = 1000.0;
    for (int i = 0; i < 2; ++i) {
        model.laminate[i].Ex = E_AL;
        model.laminate[i].A = 1e-4;
    }
    // Zero flexibility and zero pitch: the first row is all zero.
    EXPECT_EQ(SolveFastenerLoads(model), 0);
}

// ---- bearing stresses and factors ----

MechJointLaminate IsotropicLaminate(double nu)
{
    // Sets the thickness and the engineering constants only. A test that needs the SA terms has to
    // fill them in itself, as the open-hole test does.
    MechJointLaminate laminate;
    laminate.h = 4e-3;
    laminate.Ex = laminate.Ey = E_AL;
    laminate.nuxy = laminate.nuyx = nu;
    laminate.Gxy = E_AL / (2.0 * (1.0 + nu));
    return laminate;
}

TEST(MechJointBearingTest, AnIsotropicPlateAndAFrictionlessPinGiveTheCosineDistribution)
{
    const double P = 1500.0, d = 6e-3, d0 = 0.5e-3;
    const double rd = d / 2.0 + d0;
    for (double nu : {0.0, 0.25, 0.33}) {
        BearingModelState state;
        SetBearingLaminate(state, IsotropicLaminate(nu), 0.0);
        // The values are independent of nu because it cancels in the isotropic case: sqrt(Ex / Ey)
        // = 1, and 2 (1 - nu) + Ex / Gxy = 2 (1 - nu) + 2 (1 + nu) = 4, whose root is 2.
        EXPECT_NEAR(state.s1, 1.0, 1e-15) << nu;
        EXPECT_NEAR(state.s2, 2.0, 1e-15) << nu;
        // The load goes in with a negative sign and the expected radial load is negative too, that
        // is, pressure on the hole edge.
        SetBearingFastener(state, d, d0, -P);
        for (double theta : {-90.0, -60.0, -22.5, 0.0, 35.0, 87.5}) {
            const BearingLoads loads = BearingRunningLoads(state, theta, E_AL);
            // The pressure acts on the hole radius, clearance included: 3 mm + 0.5 mm = 3.5 mm. At
            // 0 degrees this is -2 * 1500 / (PI * 3.5e-3) = -272.8e3 N/m. The factor 2 / PI makes
            // the components along the load add up to P over the half circle.
            const double cosine = -2.0 * P * std::cos(theta * PI / 180.0) / (PI * rd);
            // The tolerance is scaled by P / rd and not by the expected value, which is nearly
            // zero at -90 degrees and would leave no room for rounding.
            EXPECT_NEAR(loads.Nr, cosine, 1e-9 * P / rd) << nu << " at " << theta;
            EXPECT_NEAR(loads.Nrt, 0.0, 1e-9 * P / rd) << nu << " at " << theta;
        }
    }
}

TEST(MechJointBearingTest, TheOpenHoleFactorAndTheFiniteWidthFactorsMatchTheirClosedForms)
{
    // The A-terms of an orthotropic plate against Lekhnitskii's compliance
    // form 1 + sqrt(2 (sqrt(Ex/Ey) - nu_xy) + Ex/Gxy), and 3 for isotropy.
    for (const PlyConstants& k : {CarbonEpoxy, Isotropic}) {
        // The minor Poisson's ratio follows from the symmetry of the compliance, nu21 / E2 = nu12
        // / E1. The A-terms are then the plane-stress stiffnesses times h, and h cancels in the
        // factor.
        const double nu21 = k.nu12 * k.E2 / k.E1, h = 1e-3;
        const double A11 = k.E1 * h / (1.0 - k.nu12 * nu21), A22 = k.E2 * h / (1.0 - k.nu12 * nu21);
        const double A12 = k.nu12 * A22, A66 = k.G12 * h;
        // For the isotropic ply this is 1 + sqrt(2 (1 - 0.3) + 2.6) = 1 + 2 = 3, the classic hole
        // factor.
        const double compliance = 1.0 + std::sqrt(2.0 * (std::sqrt(k.E1 / k.E2) - k.nu12) + k.E1 / k.G12);
        EXPECT_NEAR(OpenHoleFactor(A11, A12, A22, A66), compliance, 1e-12 * compliance) << k.E1 / k.E2;
    }
    MechJointLaminate iso = IsotropicLaminate(0.3);
    iso.SA11 = iso.SA22 = 1.0e8;
    iso.SA12 = 0.3e8;
    // The isotropy condition on the A-terms, here (1.0e8 - 0.3e8) / 2 = 0.35e8; any other value
    // would move the factor away from 3.
    iso.SA66 = (iso.SA11 - iso.SA12) / 2.0;
    EXPECT_NEAR(OpenHoleFactor(iso.SA11, iso.SA12, iso.SA22, iso.SA66), 3.0, 1e-12);
    double wf = 0.0, wb = 0.0;
    ASSERT_EQ(FiniteWidthFactors(3e-3, 10e-3, iso, wf, wb), 1);
    EXPECT_NEAR(wb, 1.1157, 5e-5);
    // The hole takes 3 mm of 10 mm, so 1 - d / W = 0.7 and the factor is (0.343 + 2) / 2.1 =
    // 1.1157. The line before holds the rounded number, this one the formula to full precision.
    EXPECT_NEAR(wb, (std::pow(0.7, 3) + 2.0) / (3.0 * 0.7), 1e-12);
    // A hole of 1e-9 of the width is the limit of a very wide plate, where wb has to tend to 1.
    ASSERT_EQ(FiniteWidthFactors(1e-9, 1.0, iso, wf, wb), 1);
    EXPECT_NEAR(wf, 0.288, 1e-7);
    EXPECT_NEAR(wb, 1.0, 1e-7);
    // Presetting the outputs to -1 shows that a zero width is refused without writing wf.
    wf = wb = -1.0;
    EXPECT_EQ(FiniteWidthFactors(3e-3, 0.0, iso, wf, wb), 0);
    EXPECT_EQ(wf, -1.0);
}

// ---- tracker, progress and failure modes ----

CriticalTracker FreshTracker()
{
    // Start values for a maximum search: each real inverse reserve factor exceeds -DBL_MAX, and
    // DBL_MAX as an angle means that none has been recorded.
    CriticalTracker t;
    for (int k = 0; k < 10; ++k) {
        t.maxInvRF[k] = -DBL_MAX;
        t.thetaCrit[k] = DBL_MAX;
    }
    return t;
}

TEST(MechJointTrackerTest, ALaterNearlyEqualMaximumBecomesCriticalAndTheEarlierCoCritical)
{
    struct Case {
        double second;      // the maximum of laminate 2, fastener 3
        const char* crit;   // critical; co-critical
    } cases[] = {
        {0.5 * (1.0 + 5e-6), "2/3 co 1/2"}, // above by less than the tolerance
        {0.5, "1/2"},                        // exactly equal: nothing changes
        {0.6, "2/3"},                        // clearly above: no co-critical
    };
    for (const Case& c : cases) {
        // The calls follow the order of a run: the angles of one fastener, then one call with the
        // angle DBL_MAX that closes it, then the next fastener. The arguments after the angle are
        // the inverse reserve factor, the reserve factor and the margin.
        CriticalTracker t = FreshTracker();
        TrackCriticalAngle(t, 0, 0, 10.0, 0.3, 1 / 0.3, 0.0);
        TrackCriticalAngle(t, 0, 0, DBL_MAX, 0, 0, 0);
        TrackCriticalAngle(t, 0, 1, 10.0, 0.5, 2.0, 1.0);
        TrackCriticalAngle(t, 0, 1, DBL_MAX, 0, 0, 0);
        // The first case compares 0.5000025 with the 0.5 of laminate 1, fastener 2. The excess of
        // 2.5e-6 is enough to take over as critical, but small enough to keep the earlier place as
        // co-critical.
        TrackCriticalAngle(t, 1, 2, 20.0, c.second, 1 / c.second, 0.0);
        TrackCriticalAngle(t, 1, 2, DBL_MAX, 0, 0, 0);
        std::string text = std::to_string(t.critLam + 1) + "/" + std::to_string(t.critFast + 1);
        // A negative coLam means that there is no co-critical place. The indices count from zero
        // and the texts from one.
        if (t.coLam >= 0)
            text += " co " + std::to_string(t.coLam + 1) + "/" + std::to_string(t.coFast + 1);
        EXPECT_EQ(text, c.crit) << c.second;
    }
}

TEST(MechJointTrackerTest, AnEqualValueAtTheMirrorAngleReportsThePositiveAngle)
{
    CriticalTracker t = FreshTracker();
    // -30 is the maximum; +30 repeats it exactly: the later angle wins.
    for (auto [theta, x] : {std::pair{-40.0, 0.2}, {-30.0, 0.7}, {0.0, 0.1}, {30.0, 0.7}, {40.0, 0.2}})
        TrackCriticalAngle(t, 0, 0, theta, x, 1 / x, 1 / x - 1);
    TrackCriticalAngle(t, 0, 0, DBL_MAX, 0, 0, 0);
    EXPECT_EQ(t.thetaCrit[0], 30.0);
    // Only -30 is critical: it stays negative.
    CriticalTracker u = FreshTracker();
    for (auto [theta, x] : {std::pair{-30.0, 0.7}, {30.0, 0.5}})
        TrackCriticalAngle(u, 0, 0, theta, x, 1 / x, 1 / x - 1);
    // The value at +30 is 0.5, below the 0.7 at -30, so the mirror angle is no tie and the sign
    // must be kept.
    TrackCriticalAngle(u, 0, 0, DBL_MAX, 0, 0, 0);
    EXPECT_EQ(u.thetaCrit[0], -30.0);
}

TEST(MechJointTrackerTest, ProgressBarsAndFailureModesFollowTheAngle)
{
    // One mark stands for ten degrees. From -90 to -10 the dots grow from one to nine; from 0 on
    // colons replace them from the right, one at 0 and nine at 80. At 90 the bar is empty.
    struct Bar {
        double theta;
        const char* bar;
    } bars[] = {{-90.0, ". "}, {-10.0, "......... "}, {0.0, "........: "}, {80.0, "::::::::: "}, {90.0, ""}};
    for (const Bar& b : bars)
        EXPECT_EQ(MechJointProgressBar(b.theta), b.bar) << b.theta;
    // The sign of the angle does not count: -70 gives 3 just as 75 does. The sign of the load
    // does: 45 degrees gives 2 under a positive load and 6 under a negative one. A load of zero
    // falls in with the negative ones, as 60 degrees shows, and small angles give 0 either way.
    struct Mode {
        double theta, P;
        int mode;
    } modes[] = {{90.0, 1.0, 4},  {-70.0, 1.0, 3}, {45.0, 1.0, 2},  {20.0, 1.0, 1}, {15.0, 1.0, 0},
                 {-80.0, -1.0, 5}, {45.0, -1.0, 6}, {10.0, -1.0, 0}, {75.0, 1.0, 3}, {60.0, 0.0, 6}};
    for (const Mode& m : modes)
        EXPECT_EQ(FailureModeFromAngle(m.theta, m.P), m.mode) << m.theta << " " << m.P;
}

// ---- the run on the store ----

TEST_F(MechJointRunTest, TheModelStoresLoadsFlexibilitiesAndTheJointStiffness)
{
    const double h = 4e-3, W = 0.03, EA = E_AL * h * W;
    for (int n : {1, 3}) {
        // The row is rebuilt and a fresh run is used for each n, so nothing of the single fastener
        // reaches the row of three.
        SetFasteners(n);
        MechJointRun run;
        Handle loads = SetUpModel(run);
        EXPECT_EQ(GetItemDoubleVar(VRCL_Load, loads), 1000.0);
        const double f = GetItemDoubleTblVar(VRCL_j_flex, loads, 0);
        ASSERT_TRUE(f > 0.0 && f < 1e-5) << f;
        EXPECT_DOUBLE_EQ(GetItemDoubleTblVar(VRCL_j_stiff, loads, 0), 1.0 / f);
        const double flex = GetItemDoubleVar(VRCL_Flexibility, loads);
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRCL_Stiffness, loads), 1.0 / flex);
        if (n == 1) {
            // Three springs in series: the edge length of laminate 1, the fastener, and the edge
            // length of laminate 2. Each edge adds 0.01 / 8.4e6 = 1.19e-9 m/N.
            EXPECT_NEAR(flex, 0.01 / EA + f + 0.01 / EA, 1e-12 * flex);
            EXPECT_DOUBLE_EQ(FastenerValue(0, 0, VRCF_P), 1000.0);
            EXPECT_EQ(FastenerValue(0, 0, VRCF_P_by), 0.0);
            EXPECT_EQ(FastenerValue(1, 0, VRCF_P_by), 0.0);
            // The nominal bearing stress is the load over diameter times thickness, 1000 / (6e-3 *
            // 4e-3) = 41.7 MPa.
            EXPECT_NEAR(FastenerValue(0, 0, VRCF_sig_bearing), 1000.0 / (6e-3 * h), 1e-6);
        } else {
            const double a = 0.024 / EA;
            const double end = (a + f) * 1000.0 / (3.0 * f + 2.0 * a);
            EXPECT_NEAR(FastenerValue(0, 0, VRCF_P), end, 1e-9);
            EXPECT_NEAR(FastenerValue(1, 2, VRCF_P), end, 1e-9);
            EXPECT_NEAR(FastenerValue(0, 1, VRCF_P), 1000.0 - 2.0 * end, 1e-9);
            // Laminate 1 passes on what its first fasteners have not taken.
            EXPECT_NEAR(FastenerValue(0, 0, VRCF_P_by), 1000.0 - end, 1e-9);
            // Laminate 2 picks up load along the row while laminate 1 gives it off, so its largest
            // bypass is at the last fastener, the mirror image of laminate 1 at the first.
            EXPECT_NEAR(FastenerValue(1, 2, VRCF_P_by), 1000.0 - end, 1e-9);
            EXPECT_NEAR(FastenerValue(0, 0, VRCF_Pr), end / 1000.0, 1e-12);
        }
    }
}

TEST_F(MechJointRunTest, ADoubleLapCarriesHalfTheLoadPerShearPlane)
{
    SetItemIntVar(VRMJ_Type, JT_DOUBLELAP, joint);
    SetItemDoubleVar(2000.0, VRG_mjLoad_p, options);
    SetFasteners(2);
    MechJointRun run;
    Handle loads = SetUpModel(run);
    // The 2000 N are halved, and the model is solved for one shear plane.
    EXPECT_EQ(GetItemDoubleVar(VRCL_Load, loads), 1000.0);
    for (int j = 0; j < 2; ++j) {
        // Laminate 2 is loaded from both shear planes, so its fastener loads are doubled, and its
        // share is taken of the full 2000 N and not of the 1000 N per plane.
        EXPECT_NEAR(FastenerValue(1, j, VRCF_P), 2.0 * FastenerValue(0, j, VRCF_P), 1e-9) << j;
        EXPECT_NEAR(FastenerValue(1, j, VRCF_Pr), FastenerValue(1, j, VRCF_P) / 2000.0, 1e-12) << j;
    }
    EXPECT_NEAR(FastenerValue(0, 0, VRCF_P) + FastenerValue(0, 1, VRCF_P), 1000.0, 1e-9);
}

TEST_F(MechJointRunTest, AMissingLaminateIsRefusedByName)
{
    SetItemStringVar(VRMJ_Lam2, joint, "gone");
    SetCurrentItem(joint);
    // The recorder has to exist before the run to catch its message.
    MessageRecorder recorder;
    EXPECT_EQ(RunMechJointAnalysis(), 0);
    ASSERT_EQ(MessageRecorder::Lines().size(), 1u);
    EXPECT_EQ(MessageRecorder::Lines()[0], "Laminate 'gone' of joint 'J' not found");
    // The joint-load item is there even after a refusal, but without fastener results, so a reader
    // must not take its presence for a finished run.
    Handle loads = GetNthItem(0, IT_MJLOADS);
    ASSERT_NE(loads, nullptr);
    EXPECT_TRUE(ChildrenOf(loads, IT_MJFRES).empty());
}

TEST_F(MechJointRunTest, ALoadResponseGivesTheCosineBearingStressesAtEveryAngle)
{
    SetCurrentItem(joint);
    ASSERT_EQ(RunMechJointAnalysis(), 1);
    Handle loads = GetNthItem(0, IT_MJLOADS);
    // One result for each pair of laminate and fastener: two laminates times one fastener.
    ASSERT_EQ(ChildrenOf(loads, IT_MJFRES).size(), 2u);
    Handle result = GetFastenerResultItem(0, 0);
    const std::vector<Handle> angles = Angles(result);
    // Steps of 2.5 degrees from -90 to 90, both ends included: 180 / 2.5 + 1 = 73.
    ASSERT_EQ(angles.size(), 73u);
    const double rd = 3e-3, h = 4e-3;
    for (Handle angle : angles) {
        const double theta = GetItemDoubleVar(VRCR_theta, angle);
        // At 0 degrees this is -2000 / (PI * 3e-3 * 4e-3) = -53.1 MPa, which is 4 / PI times the
        // nominal bearing stress of 41.7 MPa.
        EXPECT_NEAR(GetItemDoubleVar(VRCR_sig_r_f, angle), -2.0 * 1000.0 * std::cos(theta * PI / 180.0) / (PI * rd * h),
                    1e-6 * 1000.0 / (rd * h))
            << theta;
        // n = 1: no bypass, so the sums are the bearing stresses.
        EXPECT_EQ(GetItemDoubleVar(VRCR_sig_r_b, angle), 0.0);
        EXPECT_EQ(GetItemDoubleVar(VRCR_sig_t_s, angle), GetItemDoubleVar(VRCR_sig_t_f, angle));
    }
    EXPECT_EQ(GetItemDoubleVar(VRCR_theta, angles.front()), -90.0);
    EXPECT_EQ(GetItemDoubleVar(VRCR_theta, angles.back()), 90.0);
    // The run must take its temporary items out of the store again. Leftover loadings are reported
    // by name, so a failure shows which one stayed.
    EXPECT_TRUE(GetItemsOfType(IT_NTCRES).empty());
    for (Handle loading : GetItemsOfType(IT_LOADING))
        ADD_FAILURE() << "left behind: " << GetItemStringVar(VRD_Name, loading);
}

TEST_F(MechJointRunTest, TheBypassLoadGivesTheOpenHoleStressesAtTheNetSection)
{
    // Two fasteners: laminate 1 passes half the load by its first hole; at
    // the hole edge (d0 = 0) of an isotropic plate the hoop stress at +-90
    // degrees is three times the bypass stress (Kirsch).
    SetFasteners(2);
    SetCurrentItem(joint);
    ASSERT_EQ(RunMechJointAnalysis(), 1);
    const double bypass = FastenerValue(0, 0, VRCF_P_by);
    EXPECT_NEAR(bypass, 500.0, 1e-9);
    // The bypass stress refers to the full width without the hole: 500 / (0.03 * 4e-3) = 4.17 MPa,
    // so the hoop stress expected at +-90 degrees is 12.5 MPa.
    const double sigma = bypass / (0.03 * 4e-3);
    for (Handle angle : Angles(GetFastenerResultItem(0, 0))) {
        const double theta = GetItemDoubleVar(VRCR_theta, angle);
        // The exact comparison is sound because the sweep ends at exactly -90 and 90.
        if (std::fabs(theta) != 90.0)
            continue;
        EXPECT_NEAR(GetItemDoubleVar(VRCR_sig_t_b, angle), 3.0 * sigma, 1e-9 * sigma) << theta;
        EXPECT_NEAR(GetItemDoubleVar(VRCR_sig_t_s, angle),
                    GetItemDoubleVar(VRCR_sig_t_f, angle) + GetItemDoubleVar(VRCR_sig_t_b, angle), 1e-9 * sigma);
    }
    // The last fastener of laminate 1 bypasses nothing.
    EXPECT_EQ(Angles(GetFastenerResultItem(0, 1)).size(), 73u);
    EXPECT_EQ(GetItemDoubleVar(VRCR_sig_t_b, Angles(GetFastenerResultItem(0, 1))[0]), 0.0);
}

TEST_F(MechJointRunTest, AFailureRunIsReadOnceThroughTheEvaluatorsAndRunsAgainOnlyAfterAnInputChanges)
{
    SetFasteners(2);
    SetItemIntVar(VRG_mjAnalysisType, 0, options);
    SetCurrentItem(joint);
    // Kind 11 is only selected here. The run itself is started by the first EvaluateVar, which
    // finds no results to read.
    SetAnalysisRunState(nullptr, 11, 0);
    SetIntVar(VRG_ResType, 2);
    // Chooses the angle to be read; the check on the current angle item below shows that the
    // evaluator moved to it.
    SetDoubleVar(VRG_ntc_phi, 90.0);
    EvaluateVar(VRCR_RF);
    ASSERT_EQ(RunsOfStep, 1);
    Handle loads = GetNthItem(0, IT_MJLOADS);
    ASSERT_NE(loads, nullptr);
    EXPECT_NE(GetItemDoubleVar(VRCL_Flexibility, loads), DBL_MAX);
    const std::string criticals = GetItemStringVar(VRCL_Criticals, loads);
    EXPECT_FALSE(criticals.empty());
    const std::vector<Handle> results = ChildrenOf(loads, IT_MJFRES);
    // Two laminates times two fasteners.
    ASSERT_EQ(results.size(), 4u);
    for (Handle result : results) {
        EXPECT_EQ(Angles(result).size(), 73u);
        EXPECT_GT(GetItemDoubleVar(VRCF_invRF_crit, result), 0.0);
    }
    const double rf = GetItemDoubleVar(VRCL_RF_crit, loads);
    EXPECT_NEAR(rf * GetItemDoubleVar(VRCL_invRF_crit, loads), 1.0, 1e-9);
    Handle angle = GetCurrentItem(IT_MJLRSPRES);
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(GetItemDoubleVar(VRCR_theta, angle), 90.0);

    // A second read runs nothing.
    ClearCurrentItemTree(IT_MJFRES);
    EvaluateVar(VRCR_RF);
    EXPECT_EQ(RunsOfStep, 1);
    // Each input change makes the results stale.
    struct Edit {
        const char* what;
        std::function<void()> apply;
    } edits[] = {
        {"friction", [&] { SetItemDoubleVar(0.2, VRG_mjMu, options); }},
        {"pitch", [&] { SetItemDoubleTblVar(0, 0.03, VRMJ_p_n, joint); }},
        {"diameter", [&] { SetItemDoubleTblVar(1, 5e-3, VRMJ_d, joint); }},
        {"ply stiffness", [&] {
             SetItemDoubleVar(60e9, VRP_E_1, ply);
             SetCurrentItem(ply);
             // The stiffness edit reports the change for the current item, which is why the ply is
             // made current first.
             MarkItemChanged(IT_PLY);
         }},
        {"ply strength", [&] {
             for (Handle strength = FirstChild(ply); strength != nullptr; strength = strength->next)
                 if (strength->type == IT_STRESS)
                     SetItemDoubleVar(0.8 * GetItemDoubleVar(VRS_s1t, strength), VRS_s1t, strength);
         }},
    };
    int expected = 1;
    for (const Edit& edit : edits) {
        edit.apply();
        SetCurrentItem(joint);
        ClearCurrentItemTree(IT_MJLOADS);
        EvaluateVar(VRCL_RF_crit);
        // Exactly one more run for each edit; the repeated read after it must leave the count
        // alone, which proves that the new key was stored.
        EXPECT_EQ(RunsOfStep, ++expected) << edit.what;
        EvaluateVar(VRCL_RF_crit);
        EXPECT_EQ(RunsOfStep, expected) << edit.what << ": once";
    }
}

TEST_F(MechJointRunTest, AUnitLoadIsScaledToTheFailureLoad)
{
    // The reference: the failure run at 1000 N.
    SetItemIntVar(VRG_mjAnalysisType, 0, options);
    SetItemIntVar(VRMJ_Type, JT_DOUBLELAP, joint);
    SetItemDoubleVar(1000.0, VRG_mjLoad_p, options);
    SetCurrentItem(joint);
    ASSERT_EQ(RunMechJointAnalysis(), 1);
    Handle loads = GetNthItem(0, IT_MJLOADS);
    const double invRF = GetItemDoubleVar(VRCL_invRF_crit, loads);
    ASSERT_GT(invRF, 0.0);
    // The reserve factors are copied as numbers because the second run replaces the results they
    // come from.
    std::vector<double> rf;
    for (Handle angle : Angles(GetFastenerResultItem(0, 0)))
        rf.push_back(GetItemDoubleVar(VRCR_RF, angle));

    // The unit load of a double lap is 500 N per plane, scaled by 1 / invRF and doubled.
    SetItemIntVar(VRG_mjLoadType, 2, options);
    ASSERT_EQ(RunMechJointAnalysis(), 1);
    loads = GetNthItem(0, IT_MJLOADS);
    // The failure load is the reference load over its inverse reserve factor: with an invRF of
    // 0.5, 1000 N would become 2000 N. At that load the critical reserve factor is 1 by
    // definition.
    const double Pf = 1000.0 / invRF;
    EXPECT_NEAR(GetItemDoubleVar(VRCL_Load, loads), Pf, 1e-9 * Pf);
    // The failure load is also written back to the options, as a force and as a load per width
    // over the 30 mm strip, replacing the 1000 N set above.
    EXPECT_NEAR(GetItemDoubleVar(VRG_mjLoad_p, options), Pf, 1e-9 * Pf);
    EXPECT_NEAR(GetItemDoubleVar(VRG_mjLoad_n, options), Pf / 0.03, 1e-9 * Pf);
    EXPECT_NEAR(GetItemDoubleVar(VRCL_RF_crit, loads), 1.0, 1e-9);
    const std::vector<Handle> angles = Angles(GetFastenerResultItem(0, 0));
    ASSERT_EQ(angles.size(), rf.size());
    for (size_t k = 0; k < angles.size(); ++k) {
        // Linear failure: the reserve at Pf is that at 1000 N times 1000 / Pf.
        const double scaled = GetItemDoubleVar(VRCR_RF, angles[k]);
        // Since 1000 / Pf = invRF, a reserve of 3 with an invRF of 0.5 would become 1.5. The
        // margin has to be recomputed from the scaled reserve and not scaled itself.
        EXPECT_NEAR(scaled, rf[k] * invRF, 1e-9 * rf[k]) << k;
        EXPECT_NEAR(GetItemDoubleVar(VRCR_MS, angles[k]), scaled - 1.0, 1e-12) << k;
    }
}

TEST_F(MechJointRunTest, ACriticalInverseReserveFactorOfZeroLeavesTheFailureLoadUndefined)
{
    // The run is filled by hand with a critical place whose inverse reserve factor is zero, so
    // scaling would divide by zero. DBL_MAX then marks the load as undefined, both in the result
    // and in the options.
    MechJointRun run;
    run.model.n = 1;
    run.model.P = 1000.0;
    run.model.W = 0.03;
    run.tracker.critLam = run.tracker.critFast = 0;
    run.tracker.maxInvRF[0] = 0.0;
    Handle loads = CreateStoreItem(IT_MJLOADS);
    SetItemStringVar(VRCL_Name, loads, "J");
    SetItemDoubleVar(1000.0, VRCL_Load, loads);
    MessageRecorder messages;
    ScaleToFailureLoad(run, loads);
    EXPECT_EQ(GetItemDoubleVar(VRCL_Load, loads), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRG_mjLoad_p, options), DBL_MAX);
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{"Joint 'J' is not critical: no failure load"});
}

TEST_F(MechJointRunTest, TheShippedReportsRunTheAnalysisAndListEveryFastenerAndAngle)
{
    MacroRegistry = {MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/mjoint_lrsp.kmf", {}, {}},
                     MacroFileEntry{0, -1, std::string(KORVAN_BIN_DIR) + "/macros/mjoint_failure.kmf", {}, {}}};
    // The headers of both files have to be read before a macro can be run by its title.
    ASSERT_EQ(LoadMacroHeaders(2), 2);
    MacroRegistryExists = true;
    SetFasteners(2);
    Array* laminates = EnsureSelectionList(&AnalysisSelection.laminates);
    // The list is emptied first, then holds just the two laminates of the joint in its own order.
    ClearArray(laminates);
    SetHandleArrayElem(0, laminates, FindItemByName("skin", VRL_Name, IT_LAMINATE));
    SetHandleArrayElem(1, laminates, FindItemByName("doubler", VRL_Name, IT_LAMINATE));
    ScratchFolder folder;
    struct Case {
        int kind;
        const char* title;
        const char* expected;
    } cases[] = {{10, "Mechanical joint load response", "Bypass load"},
                 {11, "Mechanical joint failure", "Critical laminate"}};
    for (const Case& c : cases) {
        // As the specification dialog does after a change of the analysis type.
        DeleteStoreItemsOfType(IT_MJLOADS);
        SetItemIntVar(VRG_mjAnalysisType, c.kind == 11 ? 0 : 1, options);
        SetCurrentItem(joint);
        SetAnalysisRunState(nullptr, c.kind, 0);
        RunsOfStep = 0;
        EXPECT_EQ(RunMacroIntoFile(c.title, folder / "report.txt", false), "") << c.title;
        const std::string report = ReadWholeFile(folder / "report.txt");
        EXPECT_EQ(RunsOfStep, 1) << c.title;
        EXPECT_NE(report.find("Mechanical joint J"), std::string::npos) << report;
        EXPECT_NE(report.find(c.expected), std::string::npos) << report;
        if (c.kind == 11)
            EXPECT_NE(report.find(std::string("(co-critical;critical)  ") + GetItemStringVar(VRCL_Criticals, GetNthItem(0, IT_MJLOADS))), std::string::npos) << report;
        EXPECT_NE(report.find("Laminate doubler, fastener 2"), std::string::npos) << report;
        // Besides the empty return value the text itself is searched for error words, and the
        // whole report is printed if one turns up.
        for (const char* error : {"RUNTIME ERROR", "Error"})
            EXPECT_EQ(report.find(error), std::string::npos) << error << "\n" << report;
    }
    // The registry is global and was replaced for this test, so its entries are released at the
    // end.
    FreeMacroRegistry();
}

} // namespace
