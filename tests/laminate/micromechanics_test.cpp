// Tests of the micromechanics results: the shipped micromechanical models
// against the closed-form estimates they implement, and the evaluator that
// makes the result item, calls the model once per set of inputs and adds the
// fractions, density, thickness and areal mass.
#include "laminate/micromechanics_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

// Closed forms of the estimates (Jones, Mechanics of Composite Materials, 2nd
// ed., eqs. 3.23, 3.27, 3.33, 3.40 and 3.73), written out here on their own.
double Mixture(double vf, double fiber, double matrix)
{
    return vf * fiber + (1.0 - vf) * matrix;
}

double InverseRule(double vf, double fiber, double matrix)
{
    return 1.0 / (vf / fiber + (1.0 - vf) / matrix);
}

double HalpinTsai(double vf, double fiber, double matrix, double ksi)
{
    double eta = (fiber / matrix - 1.0) / (fiber / matrix + ksi);
    return matrix * (1.0 + ksi * eta * vf) / (1.0 - eta * vf);
}

int CallsOfCountingModel()
{
    const auto& lines = CapturedLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), "counting model called"));
}

class MicromechanicsResultTest : public MicromechanicsTest {
protected:
    // Declares a model that reports each call and sets only E2, and selects it.
    void UseCountingModel()
    {
        RunRules("(deffunction test-counting-model ()\n"
                 "   (printout t \"counting model called\" crlf)\n"
                 "   (set-ply-eng-const E2 7.0e9))\n");
        MicMecDefineModel("Counting", "test-counting-model", MICMEC_RULES);
        ASSERT_EQ(MicMecBuildModelTable(), 3);
        SetItemIntVar(VRG_MicroMechFuncN, 2, Options());
        CapturedLines().clear();
    }
};

struct EstimateCase {
    const char* what;
    const FiberData* fiber;
    int modelRow;
    double fraction; // percent
    double ksi;      // VRG_HalpinTsaiKsi
    double ksiUsed;  // the parameter the model takes for E2
};

TEST_F(MicromechanicsResultTest, ShippedModelsMatchTheClosedForms)
{
    const EstimateCase cases[] = {
        {"glass, rule of mixtures, 30 %", &EGlass, RuleOfMixturesRow, 30, 2, 0},
        {"glass, rule of mixtures, 60 %", &EGlass, RuleOfMixturesRow, 60, 2, 0},
        {"carbon, rule of mixtures, 45 %", &Carbon, RuleOfMixturesRow, 45, 2, 0},
        {"glass, Halpin-Tsai, 60 %", &EGlass, HalpinTsaiRow, 60, 2, 2},
        {"carbon, Halpin-Tsai, 30 %", &Carbon, HalpinTsaiRow, 30, 2, 2},
        {"carbon, Halpin-Tsai ksi 1, 60 %", &Carbon, HalpinTsaiRow, 60, 1, 1},
        {"carbon, Halpin-Tsai ksi undefined, 60 %", &Carbon, HalpinTsaiRow, 60, DBL_MAX, 2},
    };
    for (const EstimateCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FiberData& f = *c.fiber;
        // A result is kept for the same fibre, matrix and fractions; the
        // specification drops it when the model or its parameter changes.
        DeleteStoreItemsOfType(IT_MICRES);
        MakeFiber(f);
        MakeMatrix(Epoxy);
        SetAnalysis(c.fraction, 100, c.modelRow, c.ksi);
        const double vf = c.fraction / 100.0;
        const bool inverse = c.modelRow == RuleOfMixturesRow;
        const double E2 = inverse ? InverseRule(vf, f.E_t, Epoxy.E) : HalpinTsai(vf, f.E_t, Epoxy.E, c.ksiUsed);
        const double G12 = inverse ? InverseRule(vf, f.G_lt, Epoxy.G) : HalpinTsai(vf, f.G_lt, Epoxy.G, 1.0);
        const double nu23 = Mixture(vf, f.nu_tt, Epoxy.nu);

        ExpectRelative(Result(VRMR_E1), Mixture(vf, f.E_l, Epoxy.E), 1e-13, 0, "E1");
        ExpectRelative(Result(VRMR_nu12), Mixture(vf, f.nu_lt, Epoxy.nu), 1e-13, 0, "nu12");
        ExpectRelative(Result(VRMR_E2), E2, 1e-13, 0, "E2");
        ExpectRelative(Result(VRMR_G12), G12, 1e-13, 0, "G12");
        ExpectRelative(Result(VRMR_E3), E2, 1e-13, 0, "E3");
        ExpectRelative(Result(VRMR_G31), G12, 1e-13, 0, "G31");
        ExpectRelative(Result(VRMR_nu13), Mixture(vf, f.nu_lt, Epoxy.nu), 1e-13, 0, "nu13");
        ExpectRelative(Result(VRMR_nu23), nu23, 1e-13, 0, "nu23");
        ExpectRelative(Result(VRMR_G23), E2 / (2.0 * (1.0 + nu23)), 1e-13, 0, "G23");
    }
}

// Two values worked out by hand for glass/epoxy at 60 %: E1 = 0.6 * 72 + 0.4 *
// 3.5 = 44.6 GPa; the inverse rule gives 1 / (0.6 / 72 + 0.4 / 3.5) = 8.1553
// GPa, Halpin-Tsai with ksi 2 gives 14.8865 GPa.
TEST_F(MicromechanicsResultTest, HandValuesOfGlassEpoxy)
{
    MakeFiber(EGlass);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, RuleOfMixturesRow);
    EXPECT_NEAR(Result(VRMR_E1), 44.6e9, 1e3);
    EXPECT_NEAR(Result(VRMR_E2), 8.15534e9, 1e4);
    SetAnalysis(60, 100, HalpinTsaiRow);
    DeleteStoreItemsOfType(IT_MICRES);
    EXPECT_NEAR(Result(VRMR_E2), 14.88654e9, 1e4);
}

// Without fibres the ply is the matrix, with nothing but fibres it is the
// fibre, in both models.
TEST_F(MicromechanicsResultTest, FractionsZeroAndOneGiveTheConstituents)
{
    struct Case {
        int modelRow;
        double fraction;
        double E1, E2, G12, nu12;
    };
    const Case cases[] = {
        {RuleOfMixturesRow, 0, Epoxy.E, Epoxy.E, Epoxy.G, Epoxy.nu},
        {HalpinTsaiRow, 0, Epoxy.E, Epoxy.E, Epoxy.G, Epoxy.nu},
        {RuleOfMixturesRow, 100, Carbon.E_l, Carbon.E_t, Carbon.G_lt, Carbon.nu_lt},
        {HalpinTsaiRow, 100, Carbon.E_l, Carbon.E_t, Carbon.G_lt, Carbon.nu_lt},
    };
    MakeFiber(Carbon);
    MakeMatrix(Epoxy);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.modelRow << ", " << c.fraction << " %");
        SetAnalysis(c.fraction, 100, c.modelRow);
        DeleteStoreItemsOfType(IT_MICRES);
        ExpectRelative(Result(VRMR_E1), c.E1, 1e-14, 0, "E1");
        ExpectRelative(Result(VRMR_E2), c.E2, 1e-14, 0, "E2");
        ExpectRelative(Result(VRMR_G12), c.G12, 1e-14, 0, "G12");
        ExpectRelative(Result(VRMR_nu12), c.nu12, 1e-14, 0, "nu12");
    }
}

// The expansion coefficients of Schapery's estimate (Jones eqs. 4.90, 4.93
// with the fibre's transverse values).
TEST_F(MicromechanicsResultTest, ExpansionCoefficients)
{
    MakeFiber(Carbon);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, HalpinTsaiRow);
    const double vf = 0.6, vm = 0.4;
    const double E1 = Mixture(vf, Carbon.E_l, Epoxy.E);
    const double nu12 = Mixture(vf, Carbon.nu_lt, Epoxy.nu);
    const double alpha1 = (Carbon.E_l * Carbon.alpha_l * vf + Epoxy.E * Epoxy.alpha * vm) / E1;
    const double alpha2 = (1 + Carbon.nu_lt) * Carbon.alpha_t * vf + (1 + Epoxy.nu) * Epoxy.alpha * vm - alpha1 * nu12;
    const double beta1 = Epoxy.E * Epoxy.beta * vm / E1;
    const double beta2 = (1 + Epoxy.nu) * Epoxy.beta * vm - beta1 * nu12;
    ExpectRelative(Result(VRMR_alpha1), alpha1, 1e-12, 0, "alpha1");
    ExpectRelative(Result(VRMR_alpha2), alpha2, 1e-12, 0, "alpha2");
    ExpectRelative(Result(VRMR_alpha3), alpha2, 1e-12, 0, "alpha3");
    ExpectRelative(Result(VRMR_beta1), beta1, 1e-12, 0, "beta1");
    ExpectRelative(Result(VRMR_beta2), beta2, 1e-12, 0, "beta2");
}

// With half of the fibres in each direction the in-plane constants are those
// of a cross-ply of the unidirectional ply, E1 and E2 scaled by the correction
// factors.
TEST_F(MicromechanicsResultTest, DirectionalityGivesTheCrossPlyConstants)
{
    MakeFiber(Carbon);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 50, HalpinTsaiRow);
    SetSpecification(0, DBL_MAX, 0.9, 0.8);
    const double vf = 0.6;
    const PlyConstants ud = {Mixture(vf, Carbon.E_l, Epoxy.E), HalpinTsai(vf, Carbon.E_t, Epoxy.E, 2.0),
                             HalpinTsai(vf, Carbon.G_lt, Epoxy.G, 1.0), Mixture(vf, Carbon.nu_lt, Epoxy.nu),
                             0.0};
    const std::array<double, 9> Q0 = QbarAt(ud, 0.0);
    const std::array<double, 9> Q90 = QbarAt(ud, 90.0);
    const double A11 = (Q0[0] + Q90[0]) / 2, A12 = (Q0[1] + Q90[1]) / 2, A22 = (Q0[4] + Q90[4]) / 2;
    const double Ex = (A11 * A22 - A12 * A12) / A22;
    const double Ey = (A11 * A22 - A12 * A12) / A11;

    ExpectRelative(Result(VRMR_E1), 0.9 * Ex, 1e-12, 0, "E1");
    ExpectRelative(Result(VRMR_E2), 0.8 * Ey, 1e-12, 0, "E2");
    ExpectRelative(Result(VRMR_nu12), A12 / A22, 1e-12, 0, "nu12");
    ExpectRelative(Result(VRMR_G12), ud.G12, 1e-12, 0, "G12");
    ExpectRelative(Result(VRMR_E3), ud.E2, 1e-12, 0, "E3 of the unidirectional ply");
}

TEST_F(MicromechanicsResultTest, MissingFibreConstantsLeaveTheirResultsUndefined)
{
    Handle fiber = MakeFiber(Carbon);
    SetItemDoubleVar(DBL_MAX, VRFI_E_t, fiber);
    SetItemDoubleVar(DBL_MAX, VRFI_alpha_l, fiber);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, HalpinTsaiRow);
    for (int var : {VRMR_E2, VRMR_E3, VRMR_G23, VRMR_alpha1, VRMR_alpha2, VRMR_alpha3})
        EXPECT_EQ(Result(var), DBL_MAX) << GetVarName(var);
    ExpectRelative(Result(VRMR_E1), Mixture(0.6, Carbon.E_l, Epoxy.E), 1e-13, 0, "E1");
    ExpectRelative(Result(VRMR_G12), HalpinTsai(0.6, Carbon.G_lt, Epoxy.G, 1.0), 1e-13, 0, "G12");
}

TEST_F(MicromechanicsResultTest, WithoutFibreTheResultBelongsToNoFibre)
{
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, RuleOfMixturesRow);
    EXPECT_EQ(Result(VRMR_E1), DBL_MAX);
    EXPECT_EQ(Result(VRMR_E2), DBL_MAX);
    Handle result = GetCurrentItem(IT_MICRES);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(Text(result, VRMR_Fiber), "(NULL)");
    EXPECT_STREQ(Text(result, VRMR_Matrix), "EP");
}

// Reading an undefined result runs the evaluator; the model runs once for one
// set of inputs, also when a constant it left undefined is read again.
TEST_F(MicromechanicsResultTest, UnchangedInputsCallTheModelOnce)
{
    MakeFiber(Carbon);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, RuleOfMixturesRow);
    UseCountingModel();

    EXPECT_EQ(Evaluated(VRMR_E2), 7.0e9);
    EXPECT_EQ(Evaluated(VRMR_E2), 7.0e9);
    EXPECT_EQ(Evaluated(VRMR_E1), DBL_MAX) << "a constant the model left alone stays undefined";
    EXPECT_EQ(Result(VRMR_E2), 7.0e9);
    EXPECT_EQ(CallsOfCountingModel(), 1);
    EXPECT_EQ(CountChildItemsOfType(CurrentCase, IT_MICRES), 1);
    EXPECT_EQ(GetDoubleVar(VRMR_V_f), 60.0);

    SetItemDoubleVar(90.0, VRG_Direction, Options());
    EXPECT_EQ(Evaluated(VRMR_E1), DBL_MAX);
    EXPECT_EQ(CallsOfCountingModel(), 2) << "another directionality is another result";
    EXPECT_EQ(CountChildItemsOfType(CurrentCase, IT_MICRES), 1);
    EXPECT_EQ(GetDoubleVar(VRMR_Direction), 90.0);
    EXPECT_EQ(GetDoubleVar(VRMR_E2), 7.0e9);

    SetItemStringVar(VRMA_Name, GetCurrentItem(IT_MATRIX), "EP2");
    Result(VRMR_E2);
    EXPECT_EQ(CallsOfCountingModel(), 3) << "another matrix name is another result";
    EXPECT_STREQ(Text(GetCurrentItem(IT_MICRES), VRMR_Matrix), "EP2");
}

TEST_F(MicromechanicsResultTest, ModelRowOutsideTheTableCallsNothing)
{
    MakeFiber(Carbon);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, 5);
    EXPECT_EQ(Result(VRMR_E1), DBL_MAX);
    EXPECT_EQ(GetDoubleVar(VRMR_V_f), 60.0) << "the program's own results are there all the same";
}

// Fraction 60 % by volume, rho_f 1800 and rho_m 1200 kg/m^3, fibre areal mass
// 0.3 kg/m^2: W_f = 0.6 * 1800 / (0.6 * 1800 + 0.4 * 1200) = 900 / 13 %,
// rho = 1560 kg/m^3, t = 0.3 / (1800 * 0.6) m, m_A = 1560 t = 1.3 / 3 kg/m^2.
TEST_F(MicromechanicsResultTest, FractionsDensityThicknessAndArealMass)
{
    FiberData fiber = Carbon;
    fiber.rho = 1800.0;
    MakeFiber(fiber);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, RuleOfMixturesRow);
    SetSpecification(0, 0.3);
    EXPECT_NEAR(Result(VRMR_rho), 1560.0, 1e-9);
    EXPECT_EQ(GetDoubleVar(VRMR_V_f), 60.0);
    EXPECT_NEAR(GetDoubleVar(VRMR_W_f), 900.0 / 13.0, 1e-12);
    EXPECT_NEAR(GetDoubleVar(VRMR_t), 0.3 / 1080.0, 1e-18);
    EXPECT_NEAR(GetDoubleVar(VRMR_m_A), 1.3 / 3.0, 1e-14);
    EXPECT_EQ(GetDoubleVar(VRMR_Fraction), 60.0);

    // The same ply given by its weight fraction.
    SetSpecification(1, 0.3);
    SetAnalysis(900.0 / 13.0, 100, RuleOfMixturesRow);
    EXPECT_NEAR(Result(VRMR_rho), 1560.0, 1e-9);
    EXPECT_NEAR(GetDoubleVar(VRMR_V_f), 60.0, 1e-12);
    EXPECT_EQ(GetDoubleVar(VRMR_W_f), 900.0 / 13.0);
    EXPECT_NEAR(GetDoubleVar(VRMR_t), 0.3 / 1080.0, 1e-18);
}

TEST_F(MicromechanicsResultTest, UndefinedInputsLeaveTheirQuantitiesUndefined)
{
    MakeFiber(Carbon);
    MakeMatrix(Epoxy);
    SetAnalysis(60, 100, RuleOfMixturesRow);

    // No areal mass: no thickness, no areal mass, but a density.
    SetSpecification(0, DBL_MAX);
    EXPECT_EQ(Result(VRMR_t), DBL_MAX);
    EXPECT_EQ(GetDoubleVar(VRMR_m_A), DBL_MAX);
    EXPECT_NEAR(GetDoubleVar(VRMR_rho), 0.6 * Carbon.rho + 0.4 * Epoxy.rho, 1e-9);

    // No fibre density on the weight basis: only the given weight fraction.
    SetSpecification(1, 0.3);
    SetItemDoubleVar(DBL_MAX, VRFI_rho, GetCurrentItem(IT_FIBER));
    DeleteStoreItemsOfType(IT_MICRES);
    Result(VRMR_E1);
    for (int var : {VRMR_V_f, VRMR_t, VRMR_rho, VRMR_m_A})
        EXPECT_EQ(GetDoubleVar(var), DBL_MAX) << GetVarName(var);
    EXPECT_EQ(GetDoubleVar(VRMR_W_f), 60.0);

    // No fraction at all.
    SetAnalysis(DBL_MAX, 100, RuleOfMixturesRow);
    SetSpecification(0, 0.3);
    Result(VRMR_E1);
    for (int var : {VRMR_V_f, VRMR_W_f, VRMR_t, VRMR_rho, VRMR_m_A})
        EXPECT_EQ(GetDoubleVar(var), DBL_MAX) << GetVarName(var);
}

} // namespace
