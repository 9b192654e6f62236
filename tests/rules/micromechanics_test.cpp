// Tests of the rule functions of the micromechanical models, the loading of
// the model rule file and the call of a model of either kind's rule half.
#include "rules/script_support.h"
#include "store/store_fixture.h"
#include "support/messages.h"

#include "laminate/laminate.h"
#include "rules/rules.h"

namespace {

// Runs the micromechanics rule functions on a store with one current result item. Two scratch
// folders keep the batches apart from the model files: folder_ is the one searched for rule files,
// scratch_ merely holds the text of the current batch. Rules, model table and search folders
// outlive a test, so they are cleared on both sides of it.
class MicromechanicsRulesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ClearClipsEnvironment();
        MicMecFreeModels();
        CapturedLines().clear();
        TestFolders() = {folder_.path()};
        // Created after the base set-up, which prepares the store. Rules write to the current
        // result, so this item has to stay the current one for Evaluate to read the right place.
        result_ = CreateStoreItem(IT_MICRES);
    }

    void TearDown() override
    {
        ClearClipsEnvironment();
        MicMecFreeModels();
        TestFolders().clear();
        StoreTest::TearDown();
    }

    // Runs engine commands as a batch.
    void Run(const std::string& text)
    {
        std::string reason;
        // On failure this returns to the test, which then continues; it does not end the test.
        ASSERT_EQ(RunClipsBatchFile(scratch_.Write("batch.kvb", text).c_str(), reason), 1) << reason;
    }

    // The value of a rule expression, stored by the rules in VRMR_E1 of the
    // current result.
    double Evaluate(const std::string& expression)
    {
        // The marker makes a rule that stored nothing visible: the call then returns -1, not the
        // value of an earlier one.
        SetItemDoubleVar(-1.0, VRMR_E1, result_);
        Run("(set-ply-eng-const E1 " + expression + ")\n");
        return GetItemDoubleVar(VRMR_E1, result_);
    }

    static Handle Options() { return GetCurrentItem(IT_GENERAL); }

    ScratchFolder folder_;
    ScratchFolder scratch_;
    Handle result_ = nullptr;
};

TEST_F(MicromechanicsRulesTest, VolumeFractionOnBothBases)
{
    // The option is a percentage: 60 gives 0.6. Argument 1 asks for the fraction itself and 0 for
    // the rest, 0.4.
    SetItemDoubleVar(60.0, VRG_Fraction, Options());
    EXPECT_DOUBLE_EQ(Evaluate("(get-volume-fraction 1)"), 0.6);
    EXPECT_DOUBLE_EQ(Evaluate("(get-volume-fraction 0)"), 0.4);

    // A weight fraction of 60 % with 1800 and 1200 kg/m^3 is half by volume.
    SetItemDoubleVar(1800.0, VRFI_rho, CreateStoreItem(IT_FIBER));
    // Volume is weight over density: 0.6 / 1800 and 0.4 / 1200 are both 1/3000, so the fibre share
    // is 0.5.
    SetItemDoubleVar(1200.0, VRMA_rho, CreateStoreItem(IT_MATRIX));
    // This selector makes the same 60 % count as a weight fraction; without the item it was taken
    // by volume above.
    SetItemDoubleVar(1.0, VRPM_FSel, CreateStoreItem(IT_PLYMIC));
    EXPECT_NEAR(Evaluate("(get-volume-fraction 1)"), 0.5, 1e-15);
}

TEST_F(MicromechanicsRulesTest, CorrectionsAndDirectionality)
{
    // Without a specification item the result is 0, while an item with the factor undefined gives
    // the neutral 1. Callers can tell the two apart.
    EXPECT_EQ(Evaluate("(get-correction 1)"), 0.0) << "no specification item";
    Handle specification = CreateStoreItem(IT_PLYMIC);
    SetItemDoubleVar(0.85, VRPM_c_2, specification);
    EXPECT_EQ(Evaluate("(get-correction 1)"), 1.0) << "c_1 undefined";
    EXPECT_EQ(Evaluate("(get-correction 2)"), 0.85);
    // A number without a factor is treated like an undefined one.
    EXPECT_EQ(Evaluate("(get-correction 7)"), 1.0);

    SetItemDoubleVar(75.0, VRG_Direction, Options());
    EXPECT_EQ(Evaluate("(get-f-1)"), 0.75);
}

TEST_F(MicromechanicsRulesTest, ConstituentConstantsByKey)
{
    Handle fiber = CreateStoreItem(IT_FIBER);
    SetItemDoubleVar(230e9, VRFI_E_l, fiber);
    SetItemDoubleVar(5e9, VRFI_G_tt, fiber);
    SetItemDoubleVar(-0.5e-6, VRFI_alpha_l, fiber);
    Handle matrix = CreateStoreItem(IT_MATRIX);
    SetItemDoubleVar(0.35, VRMA_nu, matrix);

    // Keys may be given as symbols or, as in the next check, as strings.
    EXPECT_EQ(Evaluate("(get-fiber-eng-const Efl)"), 230e9);
    EXPECT_EQ(Evaluate("(get-fiber-eng-const \"Gftt\")"), 5e9);
    EXPECT_EQ(Evaluate("(get-fiber-eng-const alphafl)"), -0.5e-6);
    EXPECT_EQ(Evaluate("(get-fiber-eng-const Eft)"), DBL_MAX) << "not given";
    // A key of the other constituent gives the same DBL_MAX as a value that was not given. No
    // error is raised for either.
    EXPECT_EQ(Evaluate("(get-fiber-eng-const Em)"), DBL_MAX) << "a matrix key";
    EXPECT_EQ(Evaluate("(get-matrix-eng-const num)"), 0.35);
    EXPECT_EQ(Evaluate("(get-matrix-eng-const 12)"), DBL_MAX);
}

TEST_F(MicromechanicsRulesTest, SetPlyEngConstNamesResultsInAnyCase)
{
    MessageRecorder messages;
    // Names match in any case, and the integer 1 is accepted and stored as 1.0.
    Run("(set-ply-eng-const e2 7.5e9)\n(set-ply-eng-const nu12 1)\n");
    EXPECT_EQ(GetItemDoubleVar(VRMR_E2, result_), 7.5e9);
    EXPECT_EQ(GetItemDoubleVar(VRMR_nu12, result_), 1.0);
    EXPECT_TRUE(messages.Lines().empty());

    // The last command has a valid name but a symbol where the number belongs. It gets the same
    // message as an unknown name, and G12 stays undefined.
    Run("(set-ply-eng-const E9 1.0)\n(set-ply-eng-const \"\" 1.0)\n(set-ply-eng-const G12 high)\n");
    EXPECT_EQ(messages.Lines(), (std::vector<std::string>{
                                    "Invalid parameter in CLIPS code 'set-ply-eng-const E9'",
                                    "Invalid parameter in CLIPS code 'set-ply-eng-const <empty>'",
                                    "Invalid parameter in CLIPS code 'set-ply-eng-const G12'",
                                }));
    EXPECT_EQ(GetItemDoubleVar(VRMR_G12, result_), DBL_MAX);
}

TEST_F(MicromechanicsRulesTest, GetDoubleVarRunsTheEvaluatorOfAnUndefinedResult)
{
    SetItemDoubleVar(1800.0, VRFI_rho, CreateStoreItem(IT_FIBER));
    SetItemDoubleVar(1200.0, VRMA_rho, CreateStoreItem(IT_MATRIX));
    SetItemDoubleVar(60.0, VRG_Fraction, Options());
    // Removes the fixture's result too, so result_ must not be used after this line. The getter
    // then has to create an item of its own and run the evaluator on it.
    DeleteStoreItemsOfType(IT_MICRES);
    Run("(printout t (get-double-var " + std::to_string(VRMR_rho) + ") crlf)\n");
    ASSERT_EQ(CapturedLines().size(), 1u);
    // The density follows the mixture by volume: 0.6 * 1800 + 0.4 * 1200 = 1080 + 480 = 1560.
    EXPECT_NEAR(std::stod(CapturedLines()[0]), 1560.0, 1e-9);
    EXPECT_EQ(CountChildItemsOfType(CurrentCase, IT_MICRES), 1);
}

TEST_F(MicromechanicsRulesTest, ModelsDeclaredByRulesAreCalledInTheMainModule)
{
    // The defmodule at the end leaves OTHER as the current module, where the function defined in
    // MAIN is not visible. The model call has to switch to MAIN, or the rule would not be found.
    Run("(deffunction micromechanics (?model)\n"
        "   (printout t \"model \" ?model crlf)\n"
        "   (set-ply-eng-const E1 1.5e9))\n"
        "(define-micmec-model \"Mine\" \"my-model\")\n"
        "(defmodule OTHER)\n");
    ASSERT_EQ(MicMecBuildModelTable(), 1);
    EXPECT_STREQ(MicMecModelTable()[0].name, "Mine");
    EXPECT_EQ(MicMecModelTable()[0].kind, MICMEC_RULES);

    CapturedLines().clear();
    // The index selects the table entry, and the rule receives the entry's function name,
    // "my-model", not the display name "Mine".
    CallMicromechanicsModel(0);
    EXPECT_EQ(CapturedLines(), std::vector<std::string>{"model my-model"});
    EXPECT_EQ(GetItemDoubleVar(VRMR_E1, result_), 1.5e9);

    CapturedLines().clear();
    // One past the end and a negative index are ignored without calling the rule.
    CallMicromechanicsModel(1);
    CallMicromechanicsModel(-1);
    EXPECT_TRUE(CapturedLines().empty());
}

// The pending list keeps the first declaration of a function; a declaration
// after the list became the table starts a new list that the next build adds.
TEST_F(MicromechanicsRulesTest, PendingModelsKeepTheFirstDeclarationAndStartAfreshAfterABuild)
{
    // The function name identifies a model, not the display name, so the second declaration is
    // dropped.
    Run("(define-micmec-model \"First\" \"shared-model\")\n"
        "(define-micmec-model \"Second\" \"shared-model\")\n");
    ASSERT_EQ(MicMecBuildModelTable(), 1);
    EXPECT_STREQ(MicMecModelTable()[0].name, "First");

    Run("(define-micmec-model \"Later\" \"later-model\")\n");
    // The new build adds to the table: "First" keeps index 0 and "Later" follows at 1.
    ASSERT_EQ(MicMecBuildModelTable(), 2);
    EXPECT_STREQ(MicMecModelTable()[0].name, "First");
    EXPECT_STREQ(MicMecModelTable()[1].name, "Later");
}

TEST_F(MicromechanicsRulesTest, ModelFileIsLoadedOnlyBesideTheFailureModeFile)
{
    // Two functions each declare one model, so the finished table shows which of them were called
    // and in what order.
    const std::string models = "(deffunction init-micmec-models ()\n"
                               "   (define-micmec-model \"Mine\" \"my-model\"))\n"
                               "(deffunction load-micromechanic-clp ()\n"
                               "   (define-micmec-model \"Loaded\" \"loaded-model\"))\n";
    EXPECT_EQ(InitMicromechanicsExtension(), 0) << "no model file";
    EXPECT_EQ(InitExtendedFailureModes(), 0) << "no failure-mode file";

    folder_.Write("extmmmod.clp", models);
    EXPECT_EQ(InitExtendedFailureModes(), 0);
    // extmmmod.clp is there, but without extffmod.clp it is not read, so no model is pending.
    EXPECT_EQ(MicMecBuildModelTable(), 0) << "the model file is only looked for beside extffmod.clp";

    // The two functions do nothing here; they stand in for the ones called after the failure-mode
    // file is loaded.
    folder_.Write("extffmod.clp", "(deffunction init-ffmode-ext () TRUE)\n"
                                  "(deffunction init-extended-data-ffunc () TRUE)\n");
    EXPECT_EQ(InitExtendedFailureModes(), 1);
    ASSERT_EQ(MicMecBuildModelTable(), 2);
    // The order of the entries shows that init-micmec-models ran before load-micromechanic-clp.
    EXPECT_STREQ(MicMecModelTable()[0].function, "my-model");
    EXPECT_STREQ(MicMecModelTable()[1].function, "loaded-model");
}

} // namespace
