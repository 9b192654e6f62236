// Shared helpers of the micromechanics tests: a store with the rule engine
// holding the shipped micromechanical models, fibres and matrices with given
// constants, and the options and specification values a model reads.
#pragma once

#include "laminate/laminate_fixture.h"
#include "rules/script_support.h"

#include "rules/rules.h"

#include <optional>
#include <string>

// The rule-file folder shipped with the program.
inline const std::string ShippedRuleFolder = KORVAN_TEST_DATA_DIR "/../../data/rules";

inline std::optional<std::string> ShippedRuleFolderEntry(int index)
{
    if (index != 0)
        return std::nullopt;
    return ShippedRuleFolder;
}

// The constants of a fibre (SI units).
struct FiberData {
    const char* name;
    double E_l, E_t, G_lt, nu_lt, nu_tt;
    double alpha_l, alpha_t, beta_l, beta_t;
    double rho;
};

// The constants of a matrix (SI units).
struct MatrixData {
    const char* name;
    double E, G, nu, alpha, beta;
    double rho;
};

// E-glass (isotropic) and an epoxy, values of the kind Jones, Mechanics of
// Composite Materials, table 3-1 lists.
constexpr FiberData EGlass = {"E-glass", 72e9, 72e9, 29.5e9, 0.22, 0.22, 5e-6, 5e-6, 0.0, 0.0, 2540.0};
// A carbon fibre, transversely isotropic.
constexpr FiberData Carbon = {"CF", 230e9, 15e9, 24e9, 0.2, 0.3, -0.5e-6, 10e-6, 0.0, 0.0, 1800.0};
constexpr MatrixData Epoxy = {"EP", 3.5e9, 1.3e9, 0.35, 60e-6, 0.3, 1200.0};

class MicromechanicsTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        SetClipsOutputSink(CaptureLine);
        SetClipsPathSource(ShippedRuleFolderEntry);
        ASSERT_EQ(CreateClipsEnvironment(), 0);
        CapturedLines().clear();
        MicMecFreeModels();
        ASSERT_EQ(InitMicromechanicsExtension(), 1);
        ASSERT_EQ(MicMecBuildModelTable(), 2);
        MicSpecState = MicromechanicsSpecState{};
    }

    void TearDown() override
    {
        MicMecFreeModels();
        MicSpecState = MicromechanicsSpecState{};
        SetClipsPathSource(nullptr);
        SetClipsOutputSink(nullptr);
        LaminateTest::TearDown();
    }

    // The rows of the shipped models.
    static constexpr int RuleOfMixturesRow = 0;
    static constexpr int HalpinTsaiRow = 1;

    // A new fibre of the current case; it becomes the current fibre.
    static Handle MakeFiber(const FiberData& k)
    {
        Handle fiber = CreateStoreItem(IT_FIBER);
        SetItemStringVar(VRFI_Name, fiber, k.name);
        const std::pair<int, double> values[] = {
            {VRFI_E_l, k.E_l},         {VRFI_E_t, k.E_t},         {VRFI_G_lt, k.G_lt},
            {VRFI_nu_lt, k.nu_lt},     {VRFI_nu_tt, k.nu_tt},     {VRFI_alpha_l, k.alpha_l},
            {VRFI_alpha_t, k.alpha_t}, {VRFI_beta_l, k.beta_l},   {VRFI_beta_t, k.beta_t},
            {VRFI_rho, k.rho},
        };
        for (const auto& [var, value] : values)
            SetItemDoubleVar(value, var, fiber);
        return fiber;
    }

    // A new matrix of the current case; it becomes the current matrix.
    static Handle MakeMatrix(const MatrixData& k)
    {
        Handle matrix = CreateStoreItem(IT_MATRIX);
        SetItemStringVar(VRMA_Name, matrix, k.name);
        const std::pair<int, double> values[] = {
            {VRMA_E, k.E},         {VRMA_G, k.G},       {VRMA_nu, k.nu},
            {VRMA_alpha, k.alpha}, {VRMA_beta, k.beta}, {VRMA_rho, k.rho},
        };
        for (const auto& [var, value] : values)
            SetItemDoubleVar(value, var, matrix);
        return matrix;
    }

    static Handle Options() { return GetCurrentItem(IT_GENERAL); }

    // The analysis values of the options item: fibre fraction and
    // directionality (percent), model row and Halpin-Tsai parameter.
    static void SetAnalysis(double fraction, double direction, int modelRow, double ksi = 2.0)
    {
        SetItemDoubleVar(fraction, VRG_Fraction, Options());
        SetItemDoubleVar(direction, VRG_Direction, Options());
        SetItemIntVar(VRG_MicroMechFuncN, modelRow, Options());
        SetItemDoubleVar(ksi, VRG_HalpinTsaiKsi, Options());
    }

    // The specification item of the current case (created when missing):
    // fraction basis (0 volume, 1 weight), fibre areal mass and correction
    // factors.
    static Handle SetSpecification(double weightBasis, double arealMass = DBL_MAX, double c1 = 1.0,
                                   double c2 = 1.0)
    {
        Handle specification = GetCurrentItem(IT_PLYMIC);
        if (specification == nullptr)
            specification = CreateStoreItem(IT_PLYMIC);
        SetItemDoubleVar(weightBasis, VRPM_FSel, specification);
        SetItemDoubleVar(arealMass, VRPM_m_Af, specification);
        SetItemDoubleVar(c1, VRPM_c_1, specification);
        SetItemDoubleVar(c2, VRPM_c_2, specification);
        return specification;
    }

    // Reads a result the way a report macro does: the evaluator makes the
    // result match the current inputs first.
    static double Result(int var)
    {
        EvalMicromechanicsResults();
        return GetDoubleVar(var);
    }

    // Reads a result the way any reader of an undefined variable does: the
    // evaluator runs only when it is undefined on the current result.
    static double Evaluated(int var)
    {
        EvaluateVar(var);
        return GetDoubleVar(var);
    }

    // Runs engine commands (a deffunction, for instance) in the environment.
    void RunRules(const std::string& text)
    {
        std::string reason;
        ASSERT_EQ(RunClipsBatchFile(folder_.Write("rules.kvb", text).c_str(), reason), 1) << reason;
    }

    ScratchFolder folder_;
};
