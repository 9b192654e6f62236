// The plate model of the FE solver against closed-form plate results: a
// simply supported specially orthotropic plate under pressure (Navier's
// series), its buckling load and natural frequencies (Whitney, Structural
// Analysis of Laminated Anisotropic Plates, ch. 3 and 4), the loads on the
// nodes, and the elements' rigid-body motions.
#include "fes/fes_internal.h"

#include "analysis/analysis.h"
#include "laminate/laminate_fixture.h"
#include "failure/failure.h"
#include "support/failuresetup.h"
#include "support/plyenvironments.h"
#include "support/messages.h"
#include "panel/panel.h"
#include "special/special.h"
#include "startup/startup.h"

#include <functional>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

extern "C" void dsbgv_(const char* jobz, const char* uplo, const int* n, const int* ka, const int* kb, double* ab,
                       const int* ldab, double* bb, const int* ldbb, double* w, double* z, const int* ldz,
                       double* work, int* info, std::size_t jobzLength, std::size_t uploLength);

namespace {

constexpr double Pi = 3.14159265358979323846;

// A symmetric cross-ply lay-up: specially orthotropic (B = 0, D16 = D26 = 0).
constexpr double kAngles[8] = {0, 90, 0, 90, 90, 0, 90, 0};

class PlateTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        caseItem = GetCurrentItem(IT_CASE);
        options = GetCurrentItem(IT_GENERAL);
        ASSERT_NE(options, nullptr);
        Handle ply = MakePly("cfrp");
        SetItemDoubleVar(3.5e9, VRP_G_23, ply);
        SetItemDoubleVar(CarbonEpoxy.G12, VRP_G_31, ply);
        SetItemDoubleVar(1600.0, VRP_rho, ply);
        laminate = MakeLaminate("Skin");
        for (double angle : kAngles)
            Layer("cfrp", angle);
        RebuildLaminateLayers(1, 0);
        SetItemDoubleVar(5.0 / 6.0, VRG_plate_k44, options);
        SetItemDoubleVar(5.0 / 6.0, VRG_plate_k55, options);
        SetItemDoubleVar(1.0, VRG_plate_k45, options);
        SetItemDoubleVar(1.0, VRG_SF_g, options);
        SetItemDoubleVar(1.0, VRG_FoSv, options);
        SetCurrentItem(caseItem);
        plate = CreateStoreItem(IT_PLATE);
        SetItemStringVar(VRT_Name, plate, "P");
        SetItemStringVar(VRT_Lam, plate, "Skin");
        SetItemDoubleVar(a, VRT_a, plate);
        SetItemDoubleVar(b, VRT_b, plate);
        for (int var : {VRT_edge_up, VRT_edge_down, VRT_edge_left, VRT_edge_right})
            SetItemIntVar(var, 1, plate);
        SetCurrentItem(caseItem);
        load = CreateStoreItem(IT_PLATELOAD);
        SetItemStringVar(VRTL_Name, load, "Q");
        FesRunStatus = 0;
        FesUserStopped = 0;
        AnalysisRunState.cancel = 0;
        ReadD();
    }

    // The bending stiffness of the laminate from the ply constants
    // (classical lamination theory, independent of the code).
    void ReadD()
    {
        double D[3][3] = {};
        double z = -4 * CarbonEpoxy.t;
        for (int i = 0; i < 8; ++i) {
            auto Q = QbarAt(CarbonEpoxy, kAngles[i]);
            double z1 = z + CarbonEpoxy.t;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    D[r][c] += Q[3 * r + c] * (z1 * z1 * z1 - z * z * z) / 3.0;
            z = z1;
        }
        D11 = D[0][0];
        D12 = D[0][1];
        D22 = D[1][1];
        D66 = D[2][2];
    }

    double Denominator(int m, int n) const
    {
        double am = m / a, bn = n / b;
        return D11 * std::pow(am, 4) + 2 * (D12 + 2 * D66) * am * am * bn * bn + D22 * std::pow(bn, 4);
    }

    // Navier's series of the simply supported plate under the pressure q:
    // centre deflection and centre moment Mx.
    void Navier(double q, double& w, double& Mx) const
    {
        w = Mx = 0.0;
        for (int m = 1; m < 200; m += 2) {
            for (int n = 1; n < 200; n += 2) {
                double Wmn = 16 * q / (std::pow(Pi, 6) * m * n * Denominator(m, n));
                double sign = ((m + n) / 2 - 1) % 2 == 0 ? 1.0 : -1.0;
                w += sign * Wmn;
                Mx += sign * Wmn * Pi * Pi * (D11 * (m / a) * (m / a) + D12 * (n / b) * (n / b));
            }
        }
    }

    // The critical compressive running load Nx of the simply supported plate:
    // the smallest over the half-wave counts m along x.
    double CriticalNx() const
    {
        double Ncr = DBL_MAX;
        for (int m = 1; m < 10; ++m) {
            double k = m / a;
            Ncr = std::min(Ncr, Pi * Pi * Denominator(m, 1) / (k * k));
        }
        return Ncr;
    }

    // A loading "Nx" of the running load Nx alone, named by the plate.
    void UseInPlaneLoading(double Nx)
    {
        SetCurrentItem(caseItem);
        Handle loading = CreateStoreItem(IT_LOADING);
        SetItemStringVar(VRD_Name, loading, "Nx");
        SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
        Handle part = CreateStoreItem(IT_LOADPART);
        SetItemIntVar(VRD_Part, 0, part);
        for (int var : {VRD_f1, VRD_f2, VRD_f3, VRD_m1, VRD_m2, VRD_m3, VRD_q1, VRD_q2})
            SetItemDoubleVar(var == VRD_f1 ? Nx : 0.0, var, part);
        SetItemStringVar(VRT_IP_Load, plate, "Nx");
    }

    int Run(int kind)
    {
        SetCurrentItem(plate);
        SetCurrentItem(load);
        SetCurrentItem(laminate);
        FesPlateMode = 1;
        PlateAnalysisKind = kind;
        int result = RunFesAnalysis();
        FesPlateMode = 0;
        return result;
    }

    Handle Result() const
    {
        for (Handle item = FirstChild(caseItem); item != nullptr; item = item->next)
            if (item->type == IT_PFEARES)
                return item;
        return nullptr;
    }

    Handle caseItem = nullptr, options = nullptr, laminate = nullptr, plate = nullptr, load = nullptr;
    double a = 0.4, b = 0.3;
    double D11 = 0, D12 = 0, D22 = 0, D66 = 0;
};

TEST_F(PlateTest, SimplySupportedPlateUnderPressureFollowsNaviersSeries)
{
    const double q = 2000.0;
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(q, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    ASSERT_EQ(Run(1), 1);
    Handle result = Result();
    ASSERT_NE(result, nullptr);
    double w = 0, Mx = 0;
    Navier(q, w, Mx);
    // A 30 x 22 mesh of bilinear elements: deflection within 1 %, the moment
    // at the element centre next to the plate centre within 2 %.
    EXPECT_NEAR(GetItemDoubleVar(VRT_w_max, result), w, 0.01 * w);
    EXPECT_NEAR(GetItemDoubleVar(VRT_x_max_w, result), a / 2, 1e-9);
    EXPECT_NEAR(GetItemDoubleVar(VRT_Mx_max, result), Mx, 0.02 * Mx);
    EXPECT_EQ(GetItemDoubleVar(VRT_RF_crit, result), DBL_MAX) << "a load response has no reserve factor";
    int nodes = 0;
    for (Handle item = FirstChild(result); item != nullptr; item = item->next)
        nodes += item->type == IT_PFEARESXY;
    EXPECT_EQ(nodes, 31 * 23);
    EXPECT_EQ(PlateGridXArray.size(), 31u);
    EXPECT_EQ(GetItemIntVar(options, VRG_plate_lrsp), 1);
}

TEST_F(PlateTest, WholePlatePatchEqualsTheUniformPressure)
{
    const double q = 1500.0;
    const std::pair<int, double> corners[] = {
        {VRTL_pcx00, 0}, {VRTL_pcy00, 0}, {VRTL_pcxa0, 1}, {VRTL_pcya0, 0},
        {VRTL_pcxab, 1}, {VRTL_pcyab, 1}, {VRTL_pcx0b, 0}, {VRTL_pcy0b, 1}};
    for (const auto& [var, value] : corners)
        SetItemDoubleTblVar(0, value, var, load);
    for (int var : {VRTL_pc00, VRTL_pca0, VRTL_pcab, VRTL_pc0b})
        SetItemDoubleTblVar(0, q, var, load);
    ASSERT_EQ(Run(1), 1);
    double patchW = GetItemDoubleVar(VRT_w_max, Result());
    double w = 0, Mx = 0;
    Navier(q, w, Mx);
    EXPECT_NEAR(patchW, w, 0.01 * w);
}

TEST_F(PlateTest, BucklingFactorMatchesTheClosedForm)
{
    UseInPlaneLoading(-1000.0);
    SetItemDoubleVar(1.25, VRG_SF_g, options);
    ASSERT_EQ(Run(2), 1);
    Handle result = Result();
    ASSERT_NE(result, nullptr);
    double Ncr = CriticalNx();
    double lambda = GetItemDoubleVar(VRT_lambda, result);
    // Mesh and search (steps of half a percent) together within 2 %.
    EXPECT_NEAR(lambda, Ncr / 1000.0, 0.02 * Ncr / 1000.0);
    EXPECT_NEAR(GetItemDoubleVar(VRT_fx, result), -lambda * 1000.0, 1e-9 * lambda * 1000.0);
    EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRT_RFB, result), lambda / 1.25);
    EXPECT_STREQ(GetItemStringVar(VRT_FailMode, result), "Global buckling");
}

TEST_F(PlateTest, NaturalFrequenciesMatchTheClosedForm)
{
    ASSERT_EQ(Run(4), 1);
    Handle result = Result();
    ASSERT_NE(result, nullptr);
    double rhoH = 1600.0 * 8 * CarbonEpoxy.t;
    std::vector<double> omega;
    for (int m = 1; m < 5; ++m)
        for (int n = 1; n < 5; ++n)
            omega.push_back(Pi * Pi * std::sqrt(Denominator(m, n) / rhoH));
    std::sort(omega.begin(), omega.end());
    const int vars[3] = {VRT_fq1, VRT_fq2, VRT_fq3};
    // Rotary inertia and the mesh together within 1.5 %.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(GetItemDoubleVar(vars[k], result), omega[k], 0.015 * omega[k]) << k;
}

TEST_F(PlateTest, FrequencyRunEqualsTheFullBandSolution)
{
    // A square plate: its (1, 2) and (2, 1) modes lie close together.
    SetItemDoubleVar(b, VRT_a, plate);
    SetCurrentItem(plate);
    SetCurrentItem(load);
    SetCurrentItem(laminate);
    FesContext ctx;
    ctx.plate.kind = 4;
    ctx.kase.fesType = 4;
    BuildPlateFeModel(ctx);
    BuildFesFrequencyArrays(ctx);
    ASSERT_TRUE(FesRunOk());
    int n = ctx.kase.equationCount, band = ctx.kase.bandWidth;
    std::vector<double> Kband(std::size_t(n) * band), Mband(Kband.size());
    for (int i = 0; i < n; ++i) {
        std::copy_n(ctx.system.K->row[i], band, &Kband[std::size_t(i) * band]);
        std::copy_n(ctx.system.second->row[i], band, &Mband[std::size_t(i) * band]);
    }
    // Every eigenvalue of the same band pair by LAPACK's full reduction.
    std::vector<double> AB = Kband, BB = Mband, all(n), work(3 * std::size_t(n));
    int k = band - 1, ldz = 1, info = 0;
    double z = 0.0;
    dsbgv_("N", "L", &n, &k, &k, AB.data(), &band, BB.data(), &band, all.data(), &z, &ldz, work.data(), &info, 1, 1);
    ASSERT_EQ(info, 0);
    // The Rayleigh quotients of the modes' vectors in extended precision: the
    // eigenvalues to about the square of the vectors' accuracy.
    std::vector<double> lambda, x;
    ASSERT_EQ(LowestBandEigenvalues(ctx.system.K, ctx.system.second, FES_FREQUENCY_MODES, lambda, &x),
              FES_FREQUENCY_MODES);
    auto quadratic = [&](const std::vector<double>& A, const double* v) {
        long double sum = 0.0L;
        for (int i = 0; i < n; ++i)
            for (int d = 0; d < band && i + d < n; ++d)
                sum += (d == 0 ? 1.0L : 2.0L) * A[std::size_t(i) * band + d] * v[i] * v[i + d];
        return sum;
    };

    SolveFesFrequencies(ctx);
    ASSERT_TRUE(FesRunOk());
    ASSERT_EQ(ctx.system.eigenvalues.size(), std::size_t(FES_FREQUENCY_MODES));
    for (int m = 0; m < FES_FREQUENCY_MODES; ++m) {
        const double* v = &x[std::size_t(m) * n];
        double rayleigh = static_cast<double>(quadratic(Kband, v) / quadratic(Mband, v));
        double f = std::sqrt(ctx.system.eigenvalues[m]);
        EXPECT_NEAR(f, std::sqrt(rayleigh), 1e-10 * f) << m;
        // LAPACK's reduction of the whole band (the solver used before) loses
        // accuracy in the lowest modes in proportion to the largest eigenvalue:
        // about 1e-8 here.
        EXPECT_NEAR(f, std::sqrt(all[m]), 1e-7 * f) << m;
    }
}

// A steel ply has no transverse shear moduli of its own; the plate elements
// need the laminate's transverse shear stiffness, so every plate run stops
// before it builds them instead of filling its result with NaN.
TEST_F(PlateTest, APlyWithoutTransverseShearModuliStopsEveryPlateRunWithAMessage)
{
    SetCurrentItem(caseItem);
    Handle steel = MakePly("steel", {210e9, 210e9, 80.77e9, 0.3, 1e-3});
    SetItemDoubleVar(7850.0, VRP_rho, steel);
    MakeLaminate("Mixed");
    for (const char* ply : {"cfrp", "steel", "cfrp"})
        Layer(ply, 0.0);
    RebuildLaminateLayers(1, 0);
    SetItemStringVar(VRT_Lam, plate, "Mixed");
    UseInPlaneLoading(-1000.0);
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(1000.0, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    for (int kind : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Run(kind), 0);
        EXPECT_EQ(Result(), nullptr);
        FesRunStatus = 0;
    }
    // A run a result read starts says why in the batch log and leaves the
    // result undefined, not NaN.
    MessageRecorder recorder;
    SetCurrentItem(plate);
    SetCurrentItem(load);
    SetAnalysisRunState(nullptr, 4, 0);
    EvalPlateExtremes();
    EXPECT_EQ(Result(), nullptr);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_NE(RecordedMessages()[0].find("Ply steel has no transverse shear moduli G_23 and G_31"),
              std::string::npos)
        << RecordedMessages()[0];
    // With the moduli of an isotropic steel the same plate runs.
    RecordedMessages().clear();
    for (int var : {VRP_G_23, VRP_G_31})
        SetItemDoubleVar(80.77e9, var, steel);
    SetCurrentItem(plate);
    SetCurrentItem(load);
    SetAnalysisRunState(nullptr, 3, 0);
    EvalPlateExtremes();
    EXPECT_TRUE(RecordedMessages().empty());
    ASSERT_NE(Result(), nullptr);
    const double w = GetItemDoubleVar(VRT_w_max, Result());
    EXPECT_GT(w, 0.0);
    EXPECT_LT(w, DBL_MAX);
    FesPlateMode = 0;
}

TEST_F(PlateTest, AStoppedRunLeavesNoResult)
{
    RunMode = RUN_WINDOWED;
    AnalysisRunState.cancel = 1;
    EXPECT_EQ(Run(4), 0);
    EXPECT_EQ(FesUserStopped.load(), 1);
    EXPECT_EQ(Result(), nullptr);
    AnalysisRunState.cancel = 0;
}

// The sum of the z forces on the free w equations.
double TotalZLoad(const FesContext& ctx)
{
    double sum = 0.0;
    for (std::size_t n = 0; n < ctx.nodes.size(); ++n) {
        int32_t eq = ctx.system.equations[6 * n + 2];
        if (eq >= 0)
            sum += ctx.system.F->row[eq][0];
    }
    return sum;
}

TEST_F(PlateTest, LoadsOnAFreePlateSumToTheirResultants)
{
    for (int var : {VRT_edge_up, VRT_edge_down, VRT_edge_left, VRT_edge_right})
        SetItemIntVar(var, 2, plate);
    SetItemDoubleVar(100.0, VRTL_p00, load);
    SetItemDoubleVar(200.0, VRTL_pa0, load);
    SetItemDoubleVar(300.0, VRTL_p0b, load);
    SetItemDoubleVar(700.0, VRTL_pab, load);
    SetItemDoubleVar(50.0, VRTL_qxA, load);
    SetItemDoubleVar(150.0, VRTL_qxB, load);
    SetItemDoubleVar(0.35, VRTL_yq, load);
    SetItemDoubleVar(40.0, VRTL_P, load);
    SetItemDoubleVar(0.3, VRTL_xp, load);
    SetItemDoubleVar(0.7, VRTL_yp, load);
    UpdatePlateLoadKinds(load);
    SetCurrentItem(plate);
    SetCurrentItem(load);
    FesContext ctx;
    ctx.plate.kind = 1;
    ctx.kase.fesType = 2;
    BuildPlateFeModel(ctx);
    ASSERT_TRUE(FesRunOk());
    // The pressure enters through the element load vectors; add them.
    FesSlots slots;
    int32_t eq[60];
    double pressure = 0.0;
    for (const FesElement& e : ctx.elements) {
        ASSERT_EQ(FesElementTypeRow(e.type).compute(ctx, e, slots, FES_REQ_LOAD), 1);
        int count = GetFesElementEquations(ctx, e, eq);
        for (int k = 0; k < count; k += 3)
            pressure += slots.F[k];
    }
    EXPECT_NEAR(pressure, a * b * (100.0 + 200.0 + 300.0 + 700.0) / 4.0, 1e-9);
    EXPECT_NEAR(TotalZLoad(ctx), a * (50.0 + 150.0) / 2.0 + 40.0, 1e-9);
    EXPECT_EQ(GetItemTblCount(VRTL_aP, load), 1) << "the single point load moved into the table";
}

// K d for a rigid-body motion d of the element.
double LargestForce(const FesContext& ctx, const FesElement& e, const std::vector<double>& d)
{
    FesSlots slots;
    EXPECT_EQ(FesElementTypeRow(e.type).compute(ctx, e, slots, FES_REQ_STIFFNESS), 1);
    std::size_t n = d.size();
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double f = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            f += slots.K[n * i + j] * d[j];
        largest = std::max(largest, std::fabs(f));
    }
    return largest;
}

TEST(PlateElements, RigidBodyMotionGivesNoForces)
{
    FesContext ctx;
    ctx.nodes = {{0, 0.3, 0.2, 0}, {0, 0.1, 0.2, 0}, {0, 0.1, 0.05, 0}, {0, 0.3, 0.05, 0}};
    ctx.plate.thickness = 0.002;
    for (int i = 0; i < 3; ++i)
        ctx.plate.plateD[6 * i] = 100.0 + i;
    ctx.plate.plateD[1] = ctx.plate.plateD[5] = 30.0;
    ctx.plate.plateD[18] = ctx.plate.plateD[24] = 1e6;
    for (int i = 0; i < 8; ++i)
        ctx.plate.shellD[9 * i] = i < 3 ? 1e8 : i < 6 ? 100.0 : 1e6;
    ctx.plate.shellD[3] = ctx.plate.shellD[24] = 5e3; // membrane-bending coupling
    ctx.plate.beamD = {1e7, 500.0, 80.0, 1e6};
    ctx.plate.beamEccentricity = 0.01;
    FesElement plate, shell, beam;
    plate.type = 1;
    shell.type = 2;
    beam.type = 3;
    plate.nodes = shell.nodes = {0, 1, 2, 3};
    beam.nodes = {0, 1};
    // w = 1 + 2x + 3y with beta_x = -2, beta_y = -3 (no shear strain).
    std::vector<double> tilt, shellTilt, shellSpin, beamTilt;
    for (int n = 0; n < 4; ++n) {
        double x = ctx.nodes[n].x, y = ctx.nodes[n].y;
        double w = 1 + 2 * x + 3 * y;
        tilt.insert(tilt.end(), {w, -2.0, -3.0});
        shellTilt.insert(shellTilt.end(), {0.0, 0.0, w, -2.0, -3.0});
        shellSpin.insert(shellSpin.end(), {1.0 - 0.5 * y, 2.0 + 0.5 * x, 0.0, 0.0, 0.0});
        if (n < 2)
            beamTilt.insert(beamTilt.end(), {0.5, 0.0, w, -2.0, 0.0});
    }
    EXPECT_LT(LargestForce(ctx, plate, tilt), 1e-6);
    EXPECT_LT(LargestForce(ctx, shell, shellTilt), 1e-6);
    EXPECT_LT(LargestForce(ctx, shell, shellSpin), 1e-6);
    EXPECT_LT(LargestForce(ctx, beam, beamTilt), 1e-6);
}

TEST(BucklingSearch, FindsTheFirstFactorOrReportsNone)
{
    struct Case {
        double kg;
        double expected;
    };
    // K = 3 I: KG = -I fails first at 3, the midpoint of the last step of
    // 0.02 below it is 2.99; KG = -10 I fails already at 1, so the search
    // steps by 0.005 from 0 to the failure at 0.3; KG = 0 never fails.
    const Case cases[] = {{-1.0, 2.99}, {-10.0, 0.2975}, {0.0, FES_NO_RESULT}};
    for (const Case& c : cases) {
        FesContext ctx;
        FesRunStatus = 0;
        FesUserStopped = 0;
        ctx.system.K = NewDenseMatrix(3, 2);
        ctx.system.second = NewDenseMatrix(3, 2);
        for (int i = 0; i < 3; ++i) {
            ctx.system.K->row[i][0] = 3.0;
            ctx.system.K->row[i][1] = 0.0;
            ctx.system.second->row[i][0] = c.kg;
            ctx.system.second->row[i][1] = 0.0;
        }
        SolveFesBuckling(ctx);
        ASSERT_EQ(ctx.system.eigenvalues.size(), 1u);
        EXPECT_NEAR(ctx.system.eigenvalues[0], c.expected, 0.011);
        EXPECT_EQ(ctx.system.K, nullptr);
    }
}

} // namespace

namespace {

class PlateResultTest : public PlateTest {};

TEST_F(PlateResultTest, BucklingReserveFactorAndTheGoverningFailure)
{
    struct Case {
        int fesType;
        double lambda, rfCrit;
        double rfb, rfbFpf;
        const char* mode;
    };
    // lambda 2 with SF_g 1.25, FoSv 1: RFB 1.6. Against a static RF_crit of 2
    // buckling at 1.5 governs, at 2.5 the failure stays.
    const Case cases[] = {{3, 2.0, DBL_MAX, 1.6, 1.6, "Global buckling"},
                          {6, 1.875, 2.0, 1.5, 1.5, "Global buckling"},
                          {6, 3.125, 2.0, 2.5, 2.0, "Fibre"}};
    SetItemDoubleVar(1.25, VRG_SF_g, options);
    for (const Case& c : cases) {
        SetCurrentItem(caseItem);
        DeleteStoreItemsOfType(IT_PFEARES);
        Handle made = CreateStoreItem(IT_PFEARES);
        SetItemDoubleVar(c.rfCrit, VRT_RF_crit, made);
        SetItemStringVar(VRT_FailMode, made, "Fibre");
        FesContext ctx;
        ctx.kase.fesType = c.fesType;
        ctx.plate.Nx = -100.0;
        ctx.system.eigenvalues = {c.lambda};
        StorePlateGlobalBuckling(ctx);
        Handle result = Result();
        ASSERT_NE(result, nullptr);
        EXPECT_NEAR(GetItemDoubleVar(VRT_RFB, result), c.rfb, 1e-12);
        EXPECT_NEAR(GetItemDoubleVar(VRT_RFB_FPF, result), c.rfbFpf, 1e-12);
        EXPECT_STREQ(GetItemStringVar(VRT_FailMode, result), c.mode);
        EXPECT_DOUBLE_EQ(GetItemDoubleVar(VRT_fx, result), -100.0 * c.lambda);
    }
}

TEST_F(PlateResultTest, FrequenciesBeyondTheModelOrNegativeAreUndefined)
{
    FesContext ctx;
    ctx.system.eigenvalues = {-4.0, 9.0, 16.0};
    SetCurrentItem(caseItem);
    StorePlateFrequencies(ctx);
    Handle result = Result();
    ASSERT_NE(result, nullptr);
    const int vars[5] = {VRT_fq1, VRT_fq2, VRT_fq3, VRT_fq4, VRT_fq5};
    const double expected[5] = {DBL_MAX, 3.0, 4.0, DBL_MAX, DBL_MAX};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(GetItemDoubleVar(vars[k], result), expected[k]) << k;
}

TEST_F(PlateResultTest, MultiPlateRowsTakeTheLargerMagnitudeAndTheNames)
{
    SetCurrentItem(caseItem);
    Handle summary = CreateStoreItem(IT_PFEAMULTI);
    SetCurrentItem(caseItem);
    Handle result = CreateStoreItem(IT_PFEARES);
    SetItemDoubleVar(3.0, VRT_Mx_max, result);
    SetItemDoubleVar(-5.0, VRT_Mx_min, result);
    SetItemDoubleVar(0.01, VRT_w_max, result);
    SetItemStringVar(VRT_FailMode, result, "Matrix");
    SetItemDoubleVar(2.5, VRT_lambda, result);
    SetCurrentItem(plate);
    SetCurrentItem(load);
    SetItemIntVar(VRTU_NumPlates, 7, summary);
    AddPlateStaticMultiRow();
    EXPECT_EQ(GetItemIntVar(summary, VRTU_NumPlates), 7) << "the first row leaves the count";
    EXPECT_EQ(GetItemDoubleTblVar(VRTU_Mx, summary, 0), -5.0);
    EXPECT_EQ(GetItemDoubleTblVar(VRTU_w, summary, 0), 0.01);
    EXPECT_STREQ(GetItemStrTblVar(VRTU_Fm, summary, 0), "Matrix");
    EXPECT_STREQ(GetItemStrTblVar(VRTU_Plate, summary, 0), "P");
    EXPECT_STREQ(GetItemStrTblVar(VRTU_Load, summary, 0), "Q");
    AddPlateBucklingMultiRow();
    EXPECT_EQ(GetItemIntVar(summary, VRTU_NumPlates), 2);
    EXPECT_EQ(GetItemDoubleTblVar(VRTU_lambda, summary, 1), 2.5);
    EXPECT_STREQ(GetItemStrTblVar(VRTU_Load, summary, 1), "Q");
}

// Counts the solver runs of the plate run kinds.
int SolverRuns = 0;
int CountingFesStep(int runKind)
{
    ++SolverRuns;
    return RunFesAnalysis() + 0 * runKind;
}

TEST_F(PlateResultTest, ReadingAPlateResultRunsTheAnalysisOnceUntilThePlateChanges)
{
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(1000.0, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    SetCurrentItem(plate);
    SetCurrentItem(load);
    SetAnalysisRunState(nullptr, 3, 0);
    AnalysisSolverStep saved = AnalysisSolverSteps[3];
    AnalysisSolverSteps[3] = CountingFesStep;
    SolverRuns = 0;
    ClearCurrentItem(IT_PFEARES);
    EvaluateVar(VRT_w_max);
    EXPECT_EQ(SolverRuns, 1);
    Handle result = GetCurrentItem(IT_PFEARES);
    ASSERT_NE(result, nullptr);
    double w = GetItemDoubleVar(VRT_w_max, result);
    EXPECT_GT(w, 0.0);
    EXPECT_LT(w, DBL_MAX);
    EvaluateVar(VRT_RF_crit); // undefined in a load response, yet nothing runs
    EXPECT_EQ(SolverRuns, 1);
    SetItemTimeVar(VRT_Time, plate, 12345);
    ClearCurrentItem(IT_PFEARES);
    EvaluateVar(VRT_w_max);
    EXPECT_EQ(SolverRuns, 2) << "an edited plate drops its result";
    int results = 0;
    for (Handle item = FirstChild(caseItem); item != nullptr; item = item->next)
        results += item->type == IT_PFEARES;
    EXPECT_EQ(results, 1);
    AnalysisSolverSteps[3] = saved;
    FesPlateMode = 0;
}

// Every edit of what a plate result depends on makes the result stale, also
// within the second of the run: the judge is the store's change counts, not
// the clock. The result stays current while nothing changes.
TEST_F(PlateResultTest, AnEditOfAnythingTheResultDependsOnMakesItStale)
{
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(1000.0, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    SetCurrentItem(plate);
    SetCurrentItem(load);
    SetAnalysisRunState(nullptr, 3, 0);
    AnalysisSolverStep saved = AnalysisSolverSteps[3];
    AnalysisSolverSteps[3] = CountingFesStep;
    SolverRuns = 0;
    Handle ply = FindItemByTypeName(IT_PLY, "cfrp");
    struct Edit {
        const char* what;
        std::function<void()> change;
    };
    const Edit edits[] = {
        {"plate", [&] { SetItemDoubleVar(GetItemDoubleVar(VRT_a, plate) * 1.01, VRT_a, plate); }},
        {"laminate", [&] { SetItemDoubleVar(21.0, VRL_Tr, laminate); }},
        {"ply", [&] { SetItemDoubleVar(CarbonEpoxy.E1 * 1.01, VRP_E_1, ply); }},
        {"loading", [&] { SetItemDoubleVar(1500.0, VRTL_p00, load); }},
        {"options", [&] { SetItemDoubleVar(0.8, VRG_plate_k44, options); }},
    };
    ClearCurrentItem(IT_PFEARES);
    EvaluateVar(VRT_w_max);
    ASSERT_EQ(SolverRuns, 1);
    EXPECT_EQ(DropStalePlateResults(1), 0) << "nothing changed";
    int runs = 1;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.change();
        EXPECT_EQ(DropStalePlateResults(1), 1);
        EXPECT_EQ(GetCurrentItem(IT_PFEARES), nullptr);
        EvaluateVar(VRT_w_max);
        EXPECT_EQ(SolverRuns, ++runs);
        EXPECT_EQ(DropStalePlateResults(1), 0);
    }
    AnalysisSolverSteps[3] = saved;
    FesPlateMode = 0;
}

} // namespace

namespace {

// A plate that names a stiffener section but places no stiffener line is
// modelled with shell elements: it must give the plate's closed forms too.
class ShellPlateTest : public PlateTest {
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        SetCurrentItem(caseItem);
        Handle section = CreateStoreItem(IT_CROSSEC);
        SetItemStringVar(VRCS_Name, section, "S");
        SetItemStringVar(VRT_Stiffener, plate, "S");
        SetItemDoubleVar(DBL_MAX, VRT_b_s, plate);
    }
};

TEST_F(ShellPlateTest, ShellsUnderPressureFollowNaviersSeries)
{
    const double q = 2000.0;
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(q, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    ASSERT_EQ(Run(1), 1);
    double w = 0, Mx = 0;
    Navier(q, w, Mx);
    EXPECT_NEAR(GetItemDoubleVar(VRT_w_max, Result()), w, 0.01 * w);
    EXPECT_NEAR(GetItemDoubleVar(VRT_Mx_max, Result()), Mx, 0.02 * Mx);
}

TEST_F(ShellPlateTest, PreStressedShellsBuckleAtTheClosedForm)
{
    UseInPlaneLoading(-1000.0);
    ASSERT_EQ(Run(2), 1);
    double Ncr = CriticalNx();
    EXPECT_NEAR(GetItemDoubleVar(VRT_lambda, Result()), Ncr / 1000.0, 0.02 * Ncr / 1000.0);
}

} // namespace

namespace {

TEST_F(PlateTest, FailureRunFindsTheSmallestNodeReserveFactorWhichScalesWithThePressure)
{
    Handle ply = FindItemByTypeName(IT_PLY, "cfrp");
    MakeUnidirectionalPly(ply);
    AddStrengthSets(ply, {{VRS_s1t, 1500e6}, {VRS_s1c, 1200e6}, {VRS_s2t, 40e6}, {VRS_s2c, 246e6}, {VRS_s6, 68e6}});
    SetPlainFailureOptions(options, CRIT_MAX_STRESS);
    double reserve[2] = {};
    for (int run = 0; run < 2; ++run) {
        for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
            SetItemDoubleVar(1000.0 * (run + 1), var, load);
        SetItemIntVar(VRTL_Type, 8, load);
        ASSERT_EQ(Run(0), 1);
        Handle result = Result();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(GetItemIntVar(options, VRG_plate_lrsp), 0);
        reserve[run] = GetItemDoubleVar(VRT_RF_crit, result);
        double smallest = DBL_MAX;
        for (Handle item = FirstChild(result); item != nullptr; item = item->next)
            if (item->type == IT_PFEARESXY && GetItemDoubleVar(VRT_RF, item) != DBL_MAX)
                smallest = std::min(smallest, GetItemDoubleVar(VRT_RF, item));
        EXPECT_EQ(reserve[run], smallest);
        EXPECT_NE(GetItemStringVar(VRT_FailMode, result), nullptr);
    }
    ASSERT_GT(reserve[0], 0.0);
    ASSERT_LT(reserve[0], DBL_MAX);
    // A linear model under the maximum stress criterion: twice the pressure,
    // half the reserve.
    EXPECT_NEAR(reserve[1], reserve[0] / 2.0, 1e-9 * reserve[0]);
}

} // namespace

namespace {

// One stiffener along x at y = b/2, its axis on the plate mid-plane (no
// eccentricity) so that it adds only its bending stiffness EI along that
// line. Closed forms by the Ritz method on the simply supported modes
// sin(m pi x / a) sin(n pi y / b): the stiffener's energy
// EI a / 4 (m pi / a)^4 (sum_n W_mn sin(n pi / 2))^2 couples the odd n of
// each m by one rank-one term, which the Sherman-Morrison formula (static) and
// the secular equation 1 + c sum_n s_n^2 / (k_n - lambda g_n) = 0 (eigenvalues)
// solve exactly; the even n (a nodal line on the stiffener) stay the plate's.
class StiffenedPlateTest : public ShellPlateTest {
protected:
    void SetUp() override
    {
        ShellPlateTest::SetUp();
        SetItemDoubleVar(b, VRT_b_s, plate);
        SetItemDoubleVar(b / 2, VRT_b_el, plate);
        SetItemDoubleVar(b / 2, VRT_b_er, plate);
    }

    // The model of the plate analysis kind and FES type with the stiffener's
    // section: no axial, torsion or mass terms; its shear stiffness, a fair
    // one, hardly acts, the thin plate's shear strains being small.
    void Build(FesContext& ctx, int kind, int fesType)
    {
        ctx.plate.kind = kind;
        ctx.kase.fesType = fesType;
        SetCurrentItem(plate);
        SetCurrentItem(load);
        BuildPlateFeModel(ctx);
        ASSERT_TRUE(FesRunOk());
        ASSERT_EQ(ctx.plate.stiffened, 2);
        ASSERT_EQ(ctx.plate.stiffenerCount, 1);
        ctx.plate.beamD = {0.0, EI, 0.0, 1e5};
        ctx.plate.beamEccentricity = 0.0;
        ctx.plate.beamMass = ctx.plate.beamRotaryI = ctx.plate.beamRotaryJ = 0.0;
    }

    // The plate's modal stiffness of (m, n) and the stiffener's coupling c.
    double K(int m, int n) const { return std::pow(Pi, 4) * a * b / 4 * Denominator(m, n); }
    double C(int m) const { return EI * a / 2 * std::pow(m * Pi / a, 4); }

    // The lowest lambda of (K + c s s^T - lambda g_m I) W = 0 over m < 10,
    // g_m = scale (m pi / a)^power a b / 4.
    double LowestEigenvalue(double scale, int power) const
    {
        double lowest = DBL_MAX;
        for (int m = 1; m < 10; ++m) {
            double gm = scale * std::pow(m * Pi / a, power) * a * b / 4;
            lowest = std::min(lowest, K(m, 2) / gm);
            auto secular = [&](double lambda) {
                double f = 1.0;
                for (int n = 1; n < 400; n += 2)
                    f += C(m) / (K(m, n) - lambda * gm);
                return f;
            };
            double lo = K(m, 1) / gm, hi = K(m, 3) / gm;
            for (int i = 0; i < 200; ++i) {
                double mid = (lo + hi) / 2;
                (secular(mid) < 0.0 ? lo : hi) = mid;
            }
            lowest = std::min(lowest, lo);
        }
        return lowest;
    }

    double EI = 5.0;
};

TEST_F(StiffenedPlateTest, CentreDeflectionUnderPressureMatchesTheRitzSeries)
{
    const double q = 2000.0;
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(q, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    FesContext ctx;
    Build(ctx, 1, 2);
    BuildFesGlobalArrays(ctx);
    SolveFesStatic(ctx);
    ASSERT_TRUE(FesRunOk());
    std::vector<int32_t> centre = FindFesNodes(ctx, 3, a / 2, b / 2, 0.0);
    ASSERT_EQ(centre.size(), 1u);
    double w = ctx.system.F->row[ctx.system.equations[6 * centre[0] + 2]][0];
    double expected = 0.0, plain = 0.0;
    for (int m = 1; m < 200; m += 2) {
        double sk = 0.0, sq = 0.0;
        for (int n = 1; n < 200; n += 2) {
            double s = n % 4 == 1 ? 1.0 : -1.0;
            double Q = 4 * q * a * b / (Pi * Pi * m * n);
            sk += 1.0 / K(m, n);
            sq += s * Q / K(m, n);
        }
        double factor = C(m) * sq / (1.0 + C(m) * sk);
        double sm = m % 4 == 1 ? 1.0 : -1.0;
        for (int n = 1; n < 200; n += 2) {
            double s = n % 4 == 1 ? 1.0 : -1.0;
            double Q = 4 * q * a * b / (Pi * Pi * m * n);
            expected += sm * s * (Q - factor * s) / K(m, n);
            plain += sm * s * Q / K(m, n);
        }
    }
    ASSERT_LT(expected, 0.8 * plain) << "the stiffener carries a good share";
    // The mesh of the plain plate's test: within 1 %.
    EXPECT_NEAR(w, expected, 0.01 * expected);
}

TEST_F(StiffenedPlateTest, BucklingFactorMatchesTheSecularEquation)
{
    UseInPlaneLoading(-1000.0);
    FesContext ctx;
    Build(ctx, 2, 5);
    BuildFesGlobalArrays(ctx);
    SolveFesStatic(ctx);
    BuildFesPreStressArrays(ctx);
    SolveFesBuckling(ctx);
    ASSERT_TRUE(FesRunOk());
    ASSERT_EQ(ctx.system.eigenvalues.size(), 1u);
    double Ncr = LowestEigenvalue(1.0, 2);
    ASSERT_GT(Ncr, 1.2 * CriticalNx()) << "the stiffener raises the buckling load";
    // Mesh and search (steps of half a percent) together within 2 %.
    EXPECT_NEAR(ctx.system.eigenvalues[0], Ncr / 1000.0, 0.02 * Ncr / 1000.0);
}

TEST_F(StiffenedPlateTest, FirstFrequencyMatchesTheSecularEquation)
{
    FesContext ctx;
    Build(ctx, 4, 4);
    BuildFesFrequencyArrays(ctx);
    SolveFesFrequencies(ctx);
    ASSERT_TRUE(FesRunOk());
    ASSERT_FALSE(ctx.system.eigenvalues.empty());
    double omega2 = LowestEigenvalue(1600.0 * 8 * CarbonEpoxy.t, 0);
    // Rotary inertia and the mesh together within 1.5 %.
    EXPECT_NEAR(std::sqrt(ctx.system.eigenvalues[0]), std::sqrt(omega2), 0.015 * std::sqrt(omega2));
}

} // namespace

namespace {

TEST_F(PlateResultTest, MetalSandwichElementStressesAndGoverningRows)
{
    struct Case {
        double coreShear;
        double core[3]; // VRMS_sig_xtc, VRMS_sig_xcc, VRMS_sig_xbc
        double face[3]; // VRMS_sig_eqft, VRMS_sig_eqfm, VRMS_sig_eqfb
        double shear, coreStress, faceStress;
    };
    // The largest magnitude with its sign; beyond the critical marker counts
    // as 0, an undefined shear too.
    const Case cases[] = {
        {-5e6, {3e6, -7e6, DBL_MAX}, {1e8, -2e8, DBL_MAX}, -5e6, -7e6, 2e8},
        {RF_CRIT, {DBL_INF, 2.0, -3.0}, {DBL_MAX, 4.0, -1.0}, 0.0, -3.0, 4.0},
        {DBL_MAX, {DBL_MAX, DBL_MAX, DBL_MAX}, {DBL_MAX, DBL_MAX, DBL_MAX}, 0.0, 0.0, 0.0},
    };
    SetCurrentItem(caseItem);
    Handle loading = CreateStoreItem(IT_LOADING);
    SetCurrentItem(caseItem);
    Handle result = CreateStoreItem(IT_PFEARES);
    Handle node = CreateStoreItem(IT_PFEARESXY);
    Handle core = FindOrCreateMetalSandwichResult(laminate, loading, 0, 0.0);
    const int coreVars[3] = {VRMS_sig_xtc, VRMS_sig_xcc, VRMS_sig_xbc};
    const int faceVars[3] = {VRMS_sig_eqft, VRMS_sig_eqfm, VRMS_sig_eqfb};
    for (const Case& c : cases) {
        SetItemDoubleVar(c.coreShear, VRT_c_sigzx, node);
        for (int k = 0; k < 3; ++k) {
            SetItemDoubleVar(c.core[k], coreVars[k], core);
            SetItemDoubleVar(c.face[k], faceVars[k], core);
        }
        EvaluateMetalSandwichPlateElement(0.0, loading, laminate, node);
        EXPECT_EQ(GetItemDoubleVar(VRT_c_sigzx, node), c.shear);
        EXPECT_EQ(GetItemDoubleVar(VRT_c_sigyz, node), 0.0);
        EXPECT_EQ(GetItemDoubleVar(VRT_c_sigpr, node), std::fabs(c.shear));
        EXPECT_EQ(GetItemDoubleVar(VRT_c_sigx, node), c.coreStress);
        EXPECT_EQ(GetItemDoubleVar(VRT_sig_eq_f, node), c.faceStress);
    }
    for (int row = 0; row < MSFE_ROWS; ++row)
        MetalSandwichFeSummary[row] = {1.5 + row, 0.1 * row, 0.2 * row, 0};
    StoreMetalSandwichFeResults(result);
    const int vars[3][3] = {{VRT_RF_crit_YLD, VRT_x_RF_crit_YLD, VRT_y_RF_crit_YLD},
                            {VRT_RF_crit_FS, VRT_x_RF_crit_FS, VRT_y_RF_crit_FS},
                            {VRT_RF_crit_WB, VRT_x_RF_crit_WB, VRT_y_RF_crit_WB}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(GetItemDoubleVar(vars[row][0], result), 1.5 + row);
        EXPECT_EQ(GetItemDoubleVar(vars[row][1], result), 0.1 * row);
        EXPECT_EQ(GetItemDoubleVar(vars[row][2], result), 0.2 * row);
    }
    EXPECT_EQ(GetItemDoubleVar(VRG_MS_RF_pc, options), 4.5) << "the web collapse row";
}

// A metal-core sandwich plate: every element's core stresses come from the
// metal-sandwich evaluation (no yz core shear, the principal one the zx
// shear's magnitude), and the governing rows start undefined for each run.
TEST_F(PlateResultTest, AMetalSandwichPlateGetsItsCoreStressesAndRows)
{
    SetItemIntVar(VRP_Physical, 4, FindItemByTypeName(IT_PLY, "cfrp"));
    Handle metal = MakePly("M", {70e9, 70e9, 26e9, 0.33, 2e-3});
    SetItemIntVar(VRP_Physical, 6, metal);
    SetItemDoubleVar(26e9, VRP_G_23, metal);
    SetItemDoubleVar(26e9, VRP_G_31, metal);
    SetItemDoubleVar(2700.0, VRP_rho, metal);
    MakeLaminate("MS");
    for (const char* name : {"cfrp", "cfrp", "M", "cfrp", "cfrp"})
        Layer(name, 0.0);
    RebuildLaminateLayers(1, 0);
    SetItemStringVar(VRT_Lam, plate, "MS");
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(5000.0, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    MetalSandwichFeSummary[MSFE_WEB_COLLAPSE].value = 5.0;
    SetItemDoubleVar(7.0, VRG_MS_RF_pc, options);
    ASSERT_EQ(Run(1), 1);
    Handle result = Result();
    ASSERT_NE(result, nullptr);
    int evaluated = 0;
    double largestShear = 0.0;
    for (Handle item = FirstChild(result); item != nullptr; item = item->next) {
        if (item->type != IT_PFEARESXY || GetItemDoubleVar(VRT_xe, item) == DBL_MAX)
            continue;
        ++evaluated;
        double shear = GetItemDoubleVar(VRT_c_sigzx, item);
        ASSERT_LT(std::fabs(shear), DBL_MAX);
        EXPECT_EQ(GetItemDoubleVar(VRT_c_sigyz, item), 0.0);
        EXPECT_EQ(GetItemDoubleVar(VRT_c_sigpr, item), std::fabs(shear));
        largestShear = std::max(largestShear, std::fabs(shear));
    }
    EXPECT_GT(evaluated, 0);
    EXPECT_GT(largestShear, 0.0);
    EXPECT_EQ(GetItemDoubleVar(VRT_RF_crit_YLD, result), DBL_MAX);
    EXPECT_EQ(GetItemDoubleVar(VRG_MS_RF_pc, options), DBL_MAX);
    EXPECT_EQ(MetalSandwichLocalLoad.active, 0);
}

} // namespace

namespace {

// With the case environment at 100 degrees on top and 0 at the bottom every
// element's laminate is evaluated on a copy whose layers carry the ply data of
// their mean temperatures (the fibre modulus falling with the temperature),
// as the laminate's own evaluators do; the same element resultants under a
// uniform environment give other layer strains.
TEST_F(PlateTest, ADistributedEnvironmentEvaluatesEveryLayerAtItsTemperature)
{
    Handle ply = FindItemByTypeName(IT_PLY, "cfrp");
    for (int k = 0; k < 8; ++k) {
        double temperature = 100.0 - 12.5 * (k + 0.5);
        Handle environment = AddPlyEnvironment(ply, temperature, 0.0);
        const std::pair<int, double> constants[] = {{VRPV_E_1, CarbonEpoxy.E1 - 0.5e9 * temperature},
                                                    {VRPV_E_2, CarbonEpoxy.E2},
                                                    {VRPV_G_12, CarbonEpoxy.G12},
                                                    {VRPV_nu_12, CarbonEpoxy.nu12}};
        for (const auto& [var, value] : constants)
            SetItemDoubleVar(value, var, environment);
    }
    for (int var : {VRTL_p00, VRTL_pa0, VRTL_p0b, VRTL_pab})
        SetItemDoubleVar(3000.0, var, load);
    SetItemIntVar(VRTL_Type, 8, load);
    auto run = [&](double top, double bottom) {
        SetCurrentItem(caseItem);
        SetDoubleVar(VRC_Env_Temp_top, top);
        SetDoubleVar(VRC_Env_Temp_bottom, bottom);
        SetDoubleVar(VRC_Env_Moist_top, 0.0);
        SetDoubleVar(VRC_Env_Moist_bottom, 0.0);
        EXPECT_EQ(Run(1), 1);
        // The node reporting the element next to the plate centre.
        for (Handle item = FirstChild(Result()); item != nullptr; item = item->next)
            if (item->type == IT_PFEARESXY && std::fabs(GetItemDoubleVar(VRT_x, item) - a / 2) < 1e-9 &&
                std::fabs(GetItemDoubleVar(VRT_ye, item) - b / 2) < b / 20)
                return item;
        return Handle{nullptr};
    };
    Handle node = run(100.0, 0.0);
    ASSERT_NE(node, nullptr);
    double distributed = GetItemDoubleVar(VRT_eps1_lmax, node);
    const int forces[8] = {VRT_Nx, VRT_Ny, VRT_Nxy, VRT_Mx, VRT_My, VRT_Mxy, VRT_Qx, VRT_Qy};
    double resultants[8];
    for (int k = 0; k < 8; ++k)
        resultants[k] = GetItemDoubleVar(forces[k], node);
    // The laminate's own layer strains under those resultants.
    SetCurrentItem(caseItem);
    Handle loading = CreateVirtualLoading(resultants);
    SetItemIntVar(VRG_LoadResponse, LLR_RES_ACT, options);
    SetItemDoubleVar(0.0, VRG_LamAngle, options);
    double expected = -DBL_MAX;
    for (Handle layer = FirstChild(laminate); layer != nullptr; layer = layer->next) {
        if (layer->type != IT_LAYER)
            continue;
        SetCurrentItem(laminate);
        SetCurrentItem(loading);
        SetCurrentItem(layer);
        for (int var : {VRY_eps_1b, VRY_eps_1m, VRY_eps_1t}) {
            EvaluateVar(var);
            expected = std::max(expected, GetDoubleVar(var));
        }
    }
    EXPECT_NEAR(distributed, expected, 1e-9 * std::fabs(expected));
    double uniform = GetItemDoubleVar(VRT_eps1_lmax, run(50.0, 50.0));
    EXPECT_GT(std::fabs(distributed - uniform), 1e-3 * std::fabs(uniform));
}

} // namespace
